/*
 * Adds demo rows for the current term in three independent steps: tick-box certificates for one
 * class, support measures for some students, and career-orientation steps for the upper grade
 * levels. One writer object holds the connection, the term and a seeded random generator; the
 * queries have a fixed order and dates are computed from the term, so the choices can be repeated.
 * A separate function describes what the demo logins may do.
 */
#include "server/demo/kartenseitendemo.h"

#include <QDate>
#include <QList>
#include <QVariantList>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class CardPageWriter : DemoWriter
{
public:
    // Mixing the seed with a constant gives this writer its own random sequence, different from a
    // generator started with the plain seed.
    CardPageWriter(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0x4b414fu)
    {
    }

    void run()
    {
        tickBoxClass();
        supportMeasures();
        careerOrientation();
    }

private:
    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    QString guid()
    {
        // Builds a random GUID in the version 4 layout. The third group keeps 12 random bits and
        // sets the version digit, so 0x0123 becomes 4123; the fourth keeps 14 bits and sets the
        // variant, so 0x2abc becomes AABC. Drawing from m_rng makes the IDs depend on the seed
        // alone.
        std::uniform_int_distribution<quint32> d;
        return QStringLiteral("{%1-%2-%3-%4-%5%6}")
            .arg(d(m_rng), 8, 16, QLatin1Char('0'))
            .arg(d(m_rng) & 0xffff, 4, 16, QLatin1Char('0'))
            .arg((d(m_rng) & 0x0fff) | 0x4000, 4, 16, QLatin1Char('0'))
            .arg((d(m_rng) & 0x3fff) | 0x8000, 4, 16, QLatin1Char('0'))
            .arg(d(m_rng) & 0xffff, 4, 16, QLatin1Char('0'))
            .arg(d(m_rng), 8, 16, QLatin1Char('0'))
            .toUpper();
    }

    // The first unlocked class of the current term with students gets tick-box certificates.
    void tickBoxClass()
    {
        const QList<QVariantList> k = rows(
            QStringLiteral(
                "SELECT K.ID FROM Klassen K WHERE K.Schuljahresabschnitts_ID=? AND "
                "(K.NotenGesperrt IS NULL OR K.NotenGesperrt<>'+') AND EXISTS (SELECT 1 FROM "
                "SchuelerLernabschnittsdaten A WHERE A.Klassen_ID=K.ID) ORDER BY K.Sortierung, K.Klasse"),
            {m_term});
        if (!k.isEmpty())
            exec(QStringLiteral("UPDATE Klassen SET Ankreuzzeugnisse='+' WHERE ID=?"), {k.first().value(0)});
    }

    // Every fifth active student of the term has a measure of the class teacher; every second of
    // those a completed older one as well.
    void supportMeasures()
    {
        // The subquery settles on one teacher where a class has several, and gives NULL where it
        // has none. The join takes only the student's row for the current term with WechselNr 0,
        // so nobody appears twice after a change within the term.
        const QList<QVariantList> s =
            rows(QStringLiteral(
                     "SELECT A.ID, (SELECT MIN(KL.Lehrer_ID) FROM KlassenLehrer KL WHERE "
                     "KL.Klassen_ID=A.Klassen_ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                     "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                     "A.WechselNr=0 WHERE S.Status=2 AND S.Schuljahresabschnitts_ID=? ORDER BY S.ID"),
                 {m_term});
        static const char *const verhalten[] = {
            "Arbeitet häufig unkonzentriert und lässt sich leicht ablenken.",
            "Hausaufgaben fehlen oft; Arbeitsmaterial ist unvollständig.",
            "Beteiligt sich kaum am Unterricht, wirkt aber interessiert."};
        static const char *const massnahmen[] = {
            "Wochenplan mit täglicher Kontrolle durch die Klassenleitung.",
            "Teilnahme an der Lernzeit am Dienstag und Donnerstag.",
            "Regelmäßige Rückmeldung in einem Gesprächsheft."};
        static const char *const faecher[] = {"D, M", "E", "M", "D, E"};
        // dates within the current term, so the same seed gives the same rows on any day
        const QList<QVariantList> t =
            rows(QStringLiteral("SELECT Jahr, Abschnitt FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        const int jahr = t.isEmpty() ? 2025 : t.first().value(0).toInt();
        const bool zweites = !t.isEmpty() && t.first().value(1).toInt() == 2;
        // For Jahr 2025 the reference day is 15 November 2025 in the first half-year and 15 April
        // 2026 in the second, since that one falls in the next calendar year.
        const QDate heute = zweites ? QDate(jahr + 1, 4, 15) : QDate(jahr, 11, 15);
        for (int i = 0; i < s.size(); i += 5) {
            const QVariant abschnitt = s[i].value(0), lehrer = s[i].value(1);
            // One index serves both lists, so the measure fits the behaviour described; the two
            // arrays must keep the same length and order.
            const int v = pick(3);
            // With 15 November 2025 as the reference day, the measure is created between 27
            // September and 26 October, starts on 1 November and ends on 14 January. The braced
            // list is evaluated from left to right, which fixes the order of the random draws.
            exec(
                QStringLiteral(
                    "INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, DatumAngelegt, Lehrer_ID, "
                    "Abgeschlossen, EingabeFertig, Faecher, Lern_Arbeitsverhalten, "
                    "Massn_Lern_Arbeitsverhalten, "
                    "Zeitrahmen_von_Datum, Zeitrahmen_bis_Datum, DatumAenderungTessil) VALUES "
                    "(?, ?, ?, ?, '-', '+', ?, ?, ?, ?, ?, ?)"),
                {guid(), abschnitt, QDateTime(heute.addDays(-20 - pick(30)), QTime(0, 0)), lehrer,
                 QString::fromUtf8(faecher[pick(4)]), QString::fromUtf8(verhalten[v]),
                 QString::fromUtf8(massnahmen[v]), QDateTime(heute.addDays(-14), QTime(0, 0)),
                 QDateTime(heute.addDays(60), QTime(0, 0)), QDateTime(heute, QTime(0, 0))});
            // True for i = 0, 10, 20 and so on. This entry is created 200 days before the
            // reference day and last changed 100 days before it.
            if ((i / 5) % 2 == 0)
                exec(QStringLiteral(
                         "INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, DatumAngelegt, "
                         "Lehrer_ID, Abgeschlossen, EingabeFertig, Faecher, Lern_Arbeitsverhalten, "
                         "DatumAenderungTessil) VALUES (?, ?, ?, ?, '+', '+', 'M', ?, ?)"),
                     {guid(), abschnitt, QDateTime(heute.addDays(-200), QTime(0, 0)), lehrer,
                      QStringLiteral("Rechenschwäche im Zahlenraum bis 1000 aufgearbeitet."),
                      QDateTime(heute.addDays(-100), QTime(0, 0))});
        }
    }

    // Grade levels 08 to 10: the career-orientation steps of their level.
    void careerOrientation()
    {
        const QList<QVariantList> s = rows(
            QStringLiteral(
                "SELECT A.ID, J.ASDJahrgang FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                "A.WechselNr=0 JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE S.Status=2 AND "
                "S.Schuljahresabschnitts_ID=? AND J.ASDJahrgang IN ('08', '09', '10') ORDER BY S.ID"),
            {m_term});
        struct Schritt
        {
            const char *jahrgang;
            int kategorie, merkmal, berufsfeld;
            const char *bemerkung;
        };
        // A Berufsfeld of 0 and a null remark stand for "none" and are stored as NULL below.
        static const Schritt schritte[] = {
            {"08", 1, 1, 0, "Erstberatung mit den Eltern"},
            {"08", 2, 2, 0, nullptr},
            {"09", 3, 3, 1, "Erkundung in einem Handwerksbetrieb"},
            {"10", 4, 4, 0, "Betriebspraktikum drei Wochen"},
        };
        // IDs are given out here and not by the database: counting goes on from the highest one,
        // and an empty table starts at 1.
        qint64 id =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM SchuelerKAoADaten")).toLongLong();
        // Takes every second student in ID order.
        for (int i = 0; i < s.size(); i += 2) {
            const QString jg = s[i].value(1).toString();
            for (const Schritt &st : schritte) {
                // Comparing as text works because the levels have two digits with a leading zero.
                // Steps add up: a student in 08 gets two rows, in 09 three and in 10 all four,
                // each stored with the student's present level, not the step's.
                if (QString::fromLatin1(st.jahrgang) > jg)
                    continue;
                exec(QStringLiteral("INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, Jahrgang, KategorieID, "
                                    "MerkmalID, BerufsfeldID, Bemerkung) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {++id, s[i].value(0), jg, st.kategorie, st.merkmal,
                      st.berufsfeld > 0 ? QVariant(st.berufsfeld) : QVariant(),
                      st.bemerkung ? QVariant(QString::fromUtf8(st.bemerkung)) : QVariant()});
            }
        }
    }

    int m_term;
    std::mt19937 m_rng;
};

} // namespace

void writeCardPageData(db::Connection &connection, int currentTermId, quint32 seed)
{
    CardPageWriter(connection, currentTermId, seed).run();
}

// Matches the login exactly, including case; an unknown one gives a null string, which callers can
// test for.
QString demoAccountRole(const QString &login)
{
    if (login == QLatin1String("Admin"))
        return QStringLiteral("Administrator, alle Rechte");
    if (login == QLatin1String("Sekretariat"))
        return QStringLiteral("Sekretariat: Schülerdaten, Noten aller Klassen (Recht 23)");
    if (login == QLatin1String("Schulleitung"))
        return QStringLiteral("Schulleitung: Noten aller Klassen (Rechte 22 und 23)");
    if (login == QLatin1String("Klassenlehrer"))
        return QStringLiteral("Lehrkraft mit Klassenleitung: Noten der eigenen Klasse im aktuellen Abschnitt "
                              "(Recht 22, nicht 23)");
    if (login == QLatin1String("Fachlehrer"))
        return QStringLiteral(
            "Fachlehrkraft ohne Klasse: nur die Noten der eigenen Fachzeilen (ohne 22 und 23)");
    return {};
}

} // namespace ovrak::demo
