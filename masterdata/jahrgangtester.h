#pragma once

// The grade-level tester: knows the school's visible grade levels in their sort order and answers
// which one follows a given one, as a promotion needs it. The entry stages of the primary and the
// upper school follow fixed steps, every other level its configured successor or the next level
// of the same branch.

#include <QString>
#include <QVector>

namespace db {
class Connection;
}

struct TJahrgangRec
{
    int ID = 0;
    QString InternKrz;
    int Folgejahrgang_ID = 0; // 0 or less: none configured
    QString ASDJahrgang;
    QString Gliederung; // SGL
    QString SekStufe;
};

class TJahrgangTester
{
public:
    explicit TJahrgangTester(db::Connection *connection);
    ~TJahrgangTester();
    TJahrgangTester(const TJahrgangTester &) = delete;
    TJahrgangTester &operator=(const TJahrgangTester &) = delete;

    // The school form abbreviation; only "G" changes the steps.
    QString Schulform;

    // The ID of the grade level that follows; -1 when there is none or the ID is not a visible level.
    int NaechsterJahrgangID(int jahrgangId);
    // ASDJahrgang of the level the last call found; empty after a call that found none.
    const QString &NaechsterASDJahrgang() const { return m_naechsterAsd; }

    // The given comma-separated IDs written back as IDs of visible levels; empty as soon as one
    // is not such a level (or not a number).
    QString GueltigeJahrgang_IDs(const QString &ids) const;

    const QVector<TJahrgangRec> &Jahrgaenge() const { return FJahrgaenge; }
    db::Connection *Connection() const { return FCon; }

private:
    int indexOfId(int id) const;
    int searchCode(const QString &asd) const;

    db::Connection *FCon = nullptr;
    QVector<TJahrgangRec> FJahrgaenge;
    QString FGliederung;
    QString m_naechsterAsd;
};

// The program's one tester: made by its users when missing, freed at program end (or by a user).
TJahrgangTester *JahrgangTester();
// Makes the tester on the connection when there is none (or it sits on another connection) and
// sets its school form.
TJahrgangTester *JahrgangTesterErzeugen(db::Connection *connection, const QString &schulform);
void JahrgangTesterFreigeben();
