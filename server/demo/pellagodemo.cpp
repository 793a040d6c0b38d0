/*
 * Completes the staff and group tables of a demo school through one DemoWriter subclass. It gives
 * teachers their identity numbers, adds a person of each non-teaching kind, then builds person
 * groups out of teachers, students and a guardian that are already in the database. The steps pass
 * nothing to each other in memory; each reads what it needs with its own query, so the teacher,
 * student and guardian rows have to exist before run() is called.
 */
#include "server/demo/pellagodemo.h"

#include "server/demo/demowriter.h"
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace pellagodemo_detail {

class PellagoDemo : public DemoWriter
{
public:
    PellagoDemo(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        identNummern();
        personal();
        gruppen();
    }

private:
    void identNummern()
    {
        // Filtering on an empty IdentNr1 leaves teachers who already have a number untouched, so a
        // repeated run finds nothing to renumber.
        const QList<QVariantList> l =
            rows(QStringLiteral("SELECT ID, SerNr, FuerExport FROM K_Lehrer WHERE PersonTyp='LEHRKRAFT' AND "
                                "IdentNr1 IS NULL ORDER BY ID"));
        // The loop has no break, so the last exportable teacher wins, which is the one with the
        // highest ID. With none to export, ohne stays 0.
        qint64 ohne = 0;
        for (const QVariantList &r : l)
            if (r.value(2).toString() == QLatin1String("+"))
                ohne = r.value(0).toLongLong();
        for (const QVariantList &r : l) {
            const qint64 id = r.value(0).toLongLong();
            const QString serNr = r.value(1).toString();
            // Both numbers derive from the ID: teacher 12 gets 3100444 (3100000 + 12 * 37) and,
            // without a SerNr of their own, 22 (10 + 12 % 90). The teacher picked above is tested
            // first and loses even an existing SerNr.
            exec(QStringLiteral("UPDATE K_Lehrer SET IdentNr1=?, SerNr=? WHERE ID=?"),
                 {QStringLiteral("%1").arg(3100000 + id * 37),
                  id == ohne        ? QVariant()
                  : serNr.isEmpty() ? QVariant(QString::number(10 + id % 90))
                                    : QVariant(serNr),
                  id});
        }
    }

    void personal()
    {
        // A single row of any of these kinds skips the whole step, so the four people are not
        // inserted twice.
        if (!rows(QStringLiteral(
                      "SELECT ID FROM K_Lehrer WHERE PersonTyp IN ('SEKRETARIAT','PERSONAL','EXTERN',"
                      "'SONSTIGE')"))
                 .isEmpty())
            return;
        struct P
        {
            const char *krz, *name, *vorname, *typ, *mail;
        };
        const P personen[] = {
            {"SEKW", "Wagner", "Petra", "SEKRETARIAT", "sekretariat@schule.example.de"},
            {"HMS", "Schulz", "Uwe", "PERSONAL", "hausmeister@schule.example.de"},
            {"EXY", "Yildiz", "Aylin", "EXTERN", "a.yildiz@beratung.example.de"},
            {"SOB", "Becker", "Jonas", "SONSTIGE", ""},
        };
        // The ID is fetched once and counted on locally for the four inserts.
        qint64 id = nextId("K_Lehrer");
        for (const P &p : personen) {
            exec(QStringLiteral(
                     "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, PersonTyp, Email, Sichtbar, "
                     "FuerExport, Aenderbar, Statistik) VALUES (?, ?, ?, ?, ?, ?, '+', '+', '+', '-')"),
                 {id++, QString::fromUtf8(p.krz), QString::fromUtf8(p.name), QString::fromUtf8(p.vorname),
                  QString::fromUtf8(p.typ), *p.mail ? QVariant(QString::fromUtf8(p.mail)) : QVariant()});
        }
    }

    void gruppen()
    {
        const QList<QVariantList> lehrer =
            rows(QStringLiteral("SELECT ID FROM K_Lehrer WHERE PersonTyp='LEHRKRAFT' AND FuerExport='+' AND "
                                "Sichtbar='+' ORDER BY ID"));
        const QList<QVariantList> schueler = rows(
            QStringLiteral(
                "SELECT ID FROM Schueler WHERE Status=2 AND Geloescht='-' AND Schuljahresabschnitts_ID=? "
                "ORDER BY ID"),
            {m_term});
        const QList<QVariantList> erz = rows(QStringLiteral("SELECT MIN(ID) FROM SchuelerErzAdr"));
        // The fixed indexes below reach teacher 3 and student 5, hence at least four and six rows.
        if (lehrer.size() < 4 || schueler.size() < 6)
            return;
        qint64 g = nextId("Personengruppen");
        qint64 m = nextId("Personengruppen_Personen");
        // Returns the ID just used and moves g on, so the caller can hang members on the new
        // group; the same number serves as its sort order.
        const auto gruppe = [&](const char *name, const char *art, const QVariant &mail) {
            exec(QStringLiteral(
                     "INSERT INTO Personengruppen (ID, Gruppenname, Gruppenart, SammelEMail, Sichtbar, "
                     "Sortierung, XMLExport) VALUES (?, ?, ?, ?, '+', ?, '+')"),
                 {g, QString::fromUtf8(name), QString::fromUtf8(art), mail, g});
            return g++;
        };
        // PersonArt tells which table Person_ID refers to: "S" goes with Schueler, "L" with
        // K_Lehrer and "E" with SchuelerErzAdr.
        const auto mitglied = [&](qint64 gruppe, const QVariant &person, const char *art) {
            exec(QStringLiteral("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, "
                                "Sortierung) VALUES (?, ?, ?, ?, ?)"),
                 {m, gruppe, person, QString::fromLatin1(art), m});
            ++m;
        };
        const qint64 sv =
            gruppe("Schülervertretung", "SCHÜLERVERTRETUNG", QStringLiteral("sv@schule.example.de"));
        for (int i = 0; i < 3; ++i)
            mitglied(sv, schueler.at(i).at(0), "S");
        mitglied(sv, lehrer.at(3).at(0), "L");
        const qint64 sl = gruppe("Erweiterte Schulleitung", "SCHULLEITUNG", QVariant());
        mitglied(sl, lehrer.at(0).at(0), "L");
        mitglied(sl, lehrer.at(1).at(0), "L");
        const qint64 ag = gruppe("Theater-AG & Chor", "AG", QStringLiteral("theater@schule.example.de"));
        mitglied(ag, lehrer.at(2).at(0), "L");
        for (int i = 3; i < 6; ++i)
            mitglied(ag, schueler.at(i).at(0), "S");
        // MIN(ID) over an empty table still returns one row holding null, so the null test is what
        // detects missing guardians.
        if (!erz.isEmpty() && !erz.at(0).at(0).isNull())
            mitglied(ag, erz.at(0).at(0), "E");
    }

    int m_term;
};

} // namespace pellagodemo_detail

// The school form is left unnamed because the same rows are written for every form.
void writePellagoData(db::Connection &connection, SchoolForm, int currentTermId)
{
    pellagodemo_detail::PellagoDemo(connection, currentTermId).run();
}

} // namespace ovrak::demo
