#pragma once

// The grade-level cache: the visible grade levels of the school (without "EP") in their order,
// looked up by ID for their short and official names. One global instance exists while the
// program runs (start module "uJahrgangVerwalter"); setting Schulnr loads it.

#include <QList>
#include <QString>

namespace db {
class Connection;
}

struct TJahrgangRecord
{
    int Jahrgang_ID = 0;
    QString InternKrz;
    QString ASDJahrgang;
    int Folgejahrgang_ID = 0;
    QString Gliederung;
    QString SekStufe;
    int Sortierung = 0;
};

class TJahrgangVerwalter
{
public:
    db::Connection *Connection = nullptr;
    bool StufenwechselIgnorieren = false;

    int Schulnr() const { return m_schulnr; }
    // Empties the cache and loads it; false with the database message when the read failed.
    bool setSchulnr(int schulnr, QString *fehler = nullptr);

    QString InternesKuerzel(int jahrgangID) const;
    QString ASDJahrgang(int jahrgangID) const;
    const QList<TJahrgangRecord> &Records() const { return m_records; }

private:
    const TJahrgangRecord *suchen(int jahrgangID) const;
    int m_schulnr = 0;
    QList<TJahrgangRecord> m_records;
};

// The global instance (none before the start module ran).
TJahrgangVerwalter *JahrgangVerwalter();
void JahrgangVerwalterErzeugen();
void JahrgangVerwalterFreigeben();
