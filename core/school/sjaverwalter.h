#pragma once

// The terms manager: turns a year and section number into a section ID and back, finds the
// previous and next section (creating a missing neighbour) and keeps the chain of
// predecessor and successor links of all sections consistent.

#include <QHash>
#include <QString>
#include <memory>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
class Query;
} // namespace db

class TSJA_Verwalter
{
public:
    TSJA_Verwalter();
    ~TSJA_Verwalter();
    TSJA_Verwalter(const TSJA_Verwalter &) = delete;
    TSJA_Verwalter &operator=(const TSJA_Verwalter &) = delete;

    // Stores the connection and opens the section list and the class counter.
    void setConnection(db::Connection *connection);
    db::Connection *Connection() const { return m_connection; }

    // The section list "order by Jahr, Abschnitt"; the lookups below move its cursor.
    db::Query *Datenquelle() const { return m_list.get(); }

    // The current section, set at sign-in and by the term change; the manager never reads it.
    int Aktuelle_ID = 0;
    // Whether the term change in progress moves students into the next grade level.
    bool Jahrgangswechsel = false;

    // 0 when the list is not open or holds no such ID.
    int JahrAusSJA_ID(int sjaId);
    int AbschnittAusSJA_ID(int sjaId);
    // False (and both 0) when the list is not open or holds no such ID.
    bool JahrUndAbschnittAusSJA_ID(int sjaId, int &jahr, int &abschnitt);
    // Jahr * 10 + Abschnitt; 0 for an unknown ID.
    int J10A_AusSJA_ID(int sjaId);

    // The ID of (jahr, abschnitt); a missing section is created. 0 when that fails.
    int SJA_IDausJahrUndAbschnitt(int jahr, int abschnitt);
    // The previous (step < 0) or next section in list order. At the first or last section the
    // neighbour is created with two sections per year. 0 for an ID the list does not hold or
    // when the creation fails.
    int NachbarSJA_ID(int sjaId, int step);
    // As NachbarSJA_ID, but never creates: 0 when there is no neighbour (for callers that only show).
    int NachbarSJA_IDOhneAnlegen(int sjaId, int step);

    // Inserts (jahr, abschnitt) and relinks VorigerAbschnitt_ID and FolgeAbschnitt_ID of all
    // sections, in one transaction. The new ID, or 0 with MessageText after a failure (then
    // nothing is written).
    int SchuljahresabschnittAnlegen(int jahr, int abschnitt);

    // Number of visible classes of a section (the class counter).
    int SichtbareKlassen(int sjaId);

    // The copies below each run as one transaction, or join one that is already open. False with
    // MessageText (step, row and the database's message) after a failure: an own transaction is
    // then rolled back; a joined one is left to its owner to roll back. Rows are added by name
    // only where the target lacks them, so a second run adds nothing.

    // Copies the classes of the source section into the target when the target has none.
    bool KlassenAnlegen(int quellSJA_ID, int zielSJA_ID);
    // Classes, class teachers, departments, department-class links and teachers' term data.
    bool SchuljahresabschnittsdatenAnlegen(int quellSJA_ID, int zielSJA_ID);
    // A term-data row in the target for every visible teacher, copied with its side rows where
    // the teacher has one in the source.
    bool LehrerAbschnittsdatenAnlegen(int quellSJA_ID, int zielSJA_ID);
    // True when the section has at least one visible class.
    bool AbschnittsdatenVorhanden(int sjaId);

    // Re-reads the section list, e.g. after a rollback took a section created in it away.
    void ListeNeuLesen();

    // Message of the last failure.
    const QString &MessageText() const { return m_message; }

private:
    class Vorgang;
    struct Klassen;

    bool locate(int sjaId);
    bool reopen();
    TSchulForm schulform();
    bool klassenKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID);
    bool klassenLesen(Vorgang &v, int sjaId, Klassen &out);
    bool klassenlehrerKopieren(Vorgang &v, const Klassen &quelle, const Klassen &ziel);
    bool abteilungenKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID, QHash<int, QString> &quellNamen,
                             QHash<QString, int> &zielIds);
    bool abteilungsKlassenKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID, const Klassen &quelle,
                                   const Klassen &ziel, const QHash<int, QString> &quellAbteilungen,
                                   const QHash<QString, int> &zielAbteilungen);
    bool lehrerKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID);

    db::Connection *m_connection = nullptr;
    std::unique_ptr<db::Query> m_list;
    QString m_message;
};

// The program's one terms manager, created at program start and freed at its end.
extern TSJA_Verwalter *SJA_Verwalter;
TSJA_Verwalter *createSJA_Verwalter();
void destroySJA_Verwalter();
