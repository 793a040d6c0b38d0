/*
 * Writes FHR results with their subjects and, for a few sections, certificate remarks and
 * engagement texts. The entry function runs the FHR part for the Gesamtschule alone and the
 * remarks for every school form. Both parts first read a short, ordered list of sections of the
 * given term, then write rows per section, with new keys counted up from the table's maximum. A
 * failed read or write throws, which ends the run at that statement.
 */
#include "server/demo/exchangedemo.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

namespace {

// The whole result is read before returning, so callers can write to the same tables while looping
// over it.
QList<QVariantList> xdLesen(db::Connection &c, const QString &sql, const QVariantList &params)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
    return rs.rows;
}

// An empty table gives 1, since MAX is NULL there and COALESCE makes it 0. Callers ask once per
// table and count on from this key themselves.
qint64 xdNaechsteId(db::Connection &c, const char *tabelle)
{
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(QLatin1String(tabelle)))
        .toLongLong();
}

// The FHR calculation of the first two Q2 students (Q1 where there is no Q2): the school part of the
// certificate from their current subjects, one of them reached.
void fhrSchreiben(db::Connection &c, int termId)
{
    QList<QVariantList> schueler;
    // Q1 is asked only when Q2 yields nobody; one Q2 student is enough to end the search. Students
    // who already have an FHR row are left out, so a repeated run cannot give them a second one.
    for (const char *stufe : {"Q2", "Q1"}) {
        schueler =
            xdLesen(c,
                    QStringLiteral("SELECT A.Schueler_ID, A.ID FROM SchuelerLernabschnittsdaten A JOIN "
                                   "EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID JOIN Schueler S ON "
                                   "S.ID=A.Schueler_ID WHERE A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 "
                                   "AND J.ASDJahrgang=? AND S.Status=2 AND S.Geloescht=? AND NOT EXISTS "
                                   "(SELECT 1 FROM SchuelerFHR F WHERE F.Schueler_ID=A.Schueler_ID) "
                                   "ORDER BY A.Schueler_ID LIMIT 2"),
                    {termId, QString::fromLatin1(stufe), QStringLiteral("-")});
        if (!schueler.isEmpty())
            break;
    }
    qint64 id = xdNaechsteId(c, "SchuelerFHR");
    qint64 fachId = xdNaechsteId(c, "SchuelerFHRFaecher");
    // Only the first student reaches the certificate; the flag is cleared at the end of each pass.
    bool erreicht = true;
    for (const QVariantList &s : schueler) {
        const QList<QVariantList> faecher = xdLesen(
            c,
            QStringLiteral(
                "SELECT L.Fach_ID, F.FachKrz, L.KursartAllg, F.SortierungS2 FROM SchuelerLeistungsdaten L "
                "JOIN EigeneSchule_Faecher F ON F.ID=L.Fach_ID WHERE L.Abschnitt_ID=? ORDER BY "
                "F.SortierungS2, F.ID LIMIT 6"),
            {s.value(1)});
        int punkte = 0, kurse = 0;
        for (const QVariantList &f : faecher) {
            const bool lk = f.value(2).toString() == QLatin1String("LK");
            // An LK gets 11 points, doubled in the sum; any other course gets 8 to 11 from its
            // subject key. Subject 7 gives 8 + 3 = 11 and subject 8 gives 8, so together with one
            // LK the sum is 22 + 11 + 8 = 41.
            const int p = lk ? 11 : 8 + int(f.value(0).toLongLong() % 4);
            punkte += lk ? 2 * p : p;
            ++kurse;
            // The second value of the points pair is one lower than the first, and from the fifth
            // course on RSII_2_2 holds a minus.
            demoAusfuehren(
                c,
                QStringLiteral("INSERT INTO SchuelerFHRFaecher (ID, Schueler_ID, Fach_ID, FachKrz, "
                               "FSortierung, KursartAllg, PSII_2_1, PSII_2_2, RSII_2_1, RSII_2_2, "
                               "KSII_2_1, KSII_2_2, HSII_2_1, HSII_2_2) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {fachId++, s.value(0), f.value(0), f.value(1), f.value(3),
                 lk ? QStringLiteral("LK") : QStringLiteral("GK"), QString::number(p), QString::number(p - 1),
                 QStringLiteral("+"), kurse <= 4 ? "+" : "-",
                 lk ? QStringLiteral("LK") : QStringLiteral("GK"),
                 lk ? QStringLiteral("LK") : QStringLiteral("GK"), 1, 1});
        }
        // Comes after the subject loop because the sum and the course count are complete only
        // then. Without success the grade and the total are NULL and AnzDefGK is 2; with success a
        // sum of 41 gives a total of 205.
        demoAusfuehren(
            c,
            QStringLiteral("INSERT INTO SchuelerFHR (ID, Schueler_ID, FHRErreicht, Note, GesamtPunktzahl, "
                           "SummeGK, SummeLK, SummenOK, AnzRelGK, AnzRelLK, AnzRelOK, AnzDefGK, AnzDefLK, "
                           "AnzDefOK, JSII_2_1, JSII_2_2, ASII_2_1, ASII_2_2, WSII_2_1, WSII_2_2) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id++,
             s.value(0),
             erreicht ? "+" : "-",
             erreicht ? QStringLiteral("2,7") : QVariant(),
             erreicht ? 5 * punkte : QVariant(),
             punkte,
             0,
             0,
             kurse,
             0,
             0,
             erreicht ? 0 : 2,
             0,
             0,
             QVariant(),
             QVariant(),
             kurse,
             kurse,
             "+",
             "+"});
        erreicht = false;
    }
}

// Certificate remarks and extracurricular engagement for the first three students of the current
// term, so that both remark files have blocks.
void bemerkungenSchreiben(db::Connection &c, int termId)
{
    // The limit of three matches the three texts in each array below, which are picked by the same
    // index; a higher limit needs more texts.
    const QList<QVariantList> abschnitte = xdLesen(
        c,
        QStringLiteral("SELECT A.ID FROM SchuelerLernabschnittsdaten A JOIN Schueler S ON S.ID=A.Schueler_ID "
                       "WHERE A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND S.Status=2 AND "
                       "S.Geloescht=? ORDER BY A.ID LIMIT 3"),
        {termId, QStringLiteral("-")});
    const char *const zeugnis[] = {"Die Schülerin hat an der Mathematik-Olympiade teilgenommen.",
                                   "Der Schüler hat die Schule im Kreisjugendparlament vertreten.\r\nEr war "
                                   "Klassensprecher.",
                                   "Teilnahme am Schüleraustausch mit Lyon."};
    const char *const engagement[] = {
        "Mitglied der Schülervertretung.",
        "Streitschlichter in den Klassen 5 und 6.\r\nMitarbeit im Schulsanitätsdienst.",
        "Leitung der Arbeitsgemeinschaft Schulgarten."};
    qint64 id = xdNaechsteId(c, "SchuelerLD_PSFachBem");
    for (int i = 0; i < abschnitte.size(); ++i) {
        const QVariant abschnitt = abschnitte.at(i).value(0);
        demoAusfuehren(c, QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=? WHERE ID=?"),
                       {QString::fromUtf8(zeugnis[i]), abschnitt});
        // A section may already have its row; then only AUE is changed and the other columns stay.
        // The next key is used up only by an insert.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"),
                     {abschnitt})
                .toInt() > 0)
            demoAusfuehren(c, QStringLiteral("UPDATE SchuelerLD_PSFachBem SET AUE=? WHERE Abschnitt_ID=?"),
                           {QString::fromUtf8(engagement[i]), abschnitt});
        else
            demoAusfuehren(
                c,
                QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, AUE) VALUES (?, ?, ?)"),
                {id++, abschnitt, QString::fromUtf8(engagement[i])});
    }
}

} // namespace

void writeExchangeData(db::Connection &c, SchoolForm form, int currentTermId)
{
    if (form == SchoolForm::GE)
        fhrSchreiben(c, currentTermId);
    bemerkungenSchreiben(c, currentTermId);
}

} // namespace ovrak::demo
