/*
 * Gives up to four departments of a term a head each, pairing the departments in their sort order
 * with a fixed sequence of gender codes. If there are fewer than four, one more is first split off
 * the largest, and the list is read again so that it takes part. The set of heads chosen so far is
 * passed to each search, which keeps one teacher from getting two departments in a run.
 */
#include "server/demo/abteilungsleiterdemo.h"

#include <QSet>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace abteilungsleiterdemo_detail {

class AbteilungsleiterDemo : DemoWriter
{
public:
    AbteilungsleiterDemo(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        QList<QVariantList> abt = abteilungen();
        if (abt.isEmpty())
            return;
        // One call adds at most one department, so a school with two ends up with three and the
        // last code goes unused.
        if (abt.size() < 4) {
            teilen();
            abt = abteilungen();
        }
        QSet<qint64> vergeben;
        // The position decides the pairing: the first department gets a head with code 4, the
        // second 3, the third 0, the fourth 5. When nobody fits, that department keeps the head it
        // has.
        const char *const codes[] = {"4", "3", "0", "5"};
        for (int i = 0; i < abt.size() && i < 4; ++i) {
            const qint64 leiter = leiterMit(QString::fromLatin1(codes[i]), vergeben);
            if (leiter <= 0)
                continue;
            vergeben.insert(leiter);
            exec(QStringLiteral("UPDATE EigeneSchule_Abteilungen SET AbteilungsLeiter_ID=?, AbteilungsLeiter=(SELECT "
                                "Kuerzel FROM K_Lehrer WHERE ID=?) WHERE ID=?"),
                 {leiter, leiter, abt[i][0]});
        }
    }

private:
    QList<QVariantList> abteilungen()
    {
        return rows(QStringLiteral("SELECT ID FROM EigeneSchule_Abteilungen WHERE Schuljahresabschnitts_ID=? "
                                   "ORDER BY Sortierung, ID"),
                    {m_term});
    }

    // The upper half of the largest department's classes form a department of their own.
    void teilen()
    {
        const QList<QVariantList> groesste = rows(
            QStringLiteral("SELECT A.ID, A.Bezeichnung, COUNT(AK.ID) AS n FROM "
                           "EigeneSchule_Abteilungen A JOIN EigeneSchule_Abt_Kl AK ON AK.Abteilung_ID=A.ID WHERE "
                           "A.Schuljahresabschnitts_ID=? GROUP BY A.ID, A.Bezeichnung ORDER BY n DESC, A.ID"),
            {m_term});
        // With a single class the split would leave one side empty, so nothing is created.
        if (groesste.isEmpty() || groesste[0][2].toInt() < 2)
            return;
        const QList<QVariantList> klassen =
            rows(QStringLiteral("SELECT AK.ID FROM EigeneSchule_Abt_Kl AK JOIN Klassen K ON K.ID=AK.Klassen_ID WHERE "
                                "AK.Abteilung_ID=? ORDER BY K.Sortierung, K.Klasse, AK.ID"),
                 {groesste[0][0]});
        const qint64 neu = nextId("EigeneSchule_Abteilungen");
        const int sortierung =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) + 1 FROM EigeneSchule_Abteilungen"))
                .toInt();
        exec(QStringLiteral("INSERT INTO EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID, Raum, "
                            "Durchwahl, Sichtbar, Sortierung) VALUES (?, ?, ?, 'A120', '219', '+', ?)"),
             {neu, groesste[0][1].toString() + QStringLiteral(" (Abschluss)"), m_term, sortierung});
        // Integer division starts the move at the middle: of five classes, indexes 2, 3 and 4 go
        // to the new department and two stay.
        for (int i = int(klassen.size()) / 2; i < klassen.size(); ++i)
            exec(QStringLiteral("UPDATE EigeneSchule_Abt_Kl SET Abteilung_ID=? WHERE ID=?"), {neu, klassen[i][0]});
    }

    // A visible member of staff with that gender code who heads nothing yet; for "5" (which the
    // demo staff lack) the last such teacher of code 3 or 4 gets it.
    qint64 leiterMit(const QString &code, const QSet<qint64> &vergeben)
    {
        // Code 0 also covers NULL and the empty string and has no placeholder, so a value is bound
        // only for the other codes.
        const QString bedingung = code == u"0" ? QStringLiteral("(L.Geschlecht IS NULL OR L.Geschlecht IN ('', '0'))")
                                               : QStringLiteral("L.Geschlecht=?");
        QVariantList werte;
        if (code != u"0")
            werte << code;
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT L.ID FROM K_Lehrer L WHERE L.Sichtbar='+' AND %1 ORDER BY L.ID").arg(bedingung),
                  werte)) {
            if (!vergeben.contains(r[0].toLongLong()))
                return r[0].toLongLong();
        }
        if (code != u"5")
            return 0;
        // Unlike the search above, this one leaves out teachers who head a department in any term,
        // since the chosen one's gender code is about to be overwritten.
        const QList<QVariantList> l = rows(QStringLiteral(
            "SELECT L.ID FROM K_Lehrer L WHERE L.Sichtbar='+' AND L.Geschlecht IN ('3', '4') AND NOT EXISTS (SELECT 1 "
            "FROM EigeneSchule_Abteilungen A WHERE A.AbteilungsLeiter_ID=L.ID) ORDER BY L.ID DESC"));
        for (const QVariantList &r : l) {
            if (vergeben.contains(r[0].toLongLong()))
                continue;
            // The change is stored in K_Lehrer, so a later run finds this teacher by code 5
            // directly and changes no second one.
            exec(QStringLiteral("UPDATE K_Lehrer SET Geschlecht='5' WHERE ID=?"), {r[0]});
            return r[0].toLongLong();
        }
        return 0;
    }

    int m_term;
};

} // namespace abteilungsleiterdemo_detail

void writeDepartmentHeadData(db::Connection &connection, int currentTermId)
{
    abteilungsleiterdemo_detail::AbteilungsleiterDemo(connection, currentTermId).run();
}

} // namespace ovrak::demo
