/*
 * Prepares the demo database for the export of the grade module, in two independent parts. One
 * part fills a term with partial grades, phrases, remarks, support recommendations and examination
 * rows; the other gives teachers their private mail addresses and stores the download page. The
 * term data build on each other: the marks for completed subjects and the kinds of partial grades
 * must be there before later queries read them. Which student or grade gets a row follows from its
 * position in a sorted result, so equal data lead to the same choice.
 */
#include "server/demo/notenmoduldemo.h"

#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

namespace {

// Gives 1 for an empty table. Callers that write many rows ask once and count up themselves, so
// nothing else may insert into the same table in between. The table name goes into the SQL text
// because a placeholder can stand only for a value; pass fixed names only.
qint64 naechsteId(db::Connection &c, const char *tabelle)
{
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(QLatin1String(tabelle)))
        .toLongLong();
}

qint64 anzahl(db::Connection &c, const char *tabelle)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabelle))).toLongLong();
}

} // namespace

// The order matters: the update of VorherAbgeschl comes first because the examination query
// further down takes only rows with '-', and a NULL there would match nothing. Rows that already
// hold a value are left as they are.
void writeGradeModuleFileData(db::Connection &c, int term)
{
    // One grade level per school year: the second section exports only subjects not completed before,
    // so the term's grades say so (a few stay marked as completed).
    demoAusfuehren(
        c,
        QStringLiteral("UPDATE SchuelerLeistungsdaten SET VorherAbgeschl = CASE WHEN ID % 40 = 0 "
                       "THEN '+' ELSE '-' END WHERE VorherAbgeschl IS NULL AND Abschnitt_ID IN (SELECT "
                       "ID FROM SchuelerLernabschnittsdaten WHERE Schuljahresabschnitts_ID = ?)"),
        {term});
    // Kinds are added only to an empty table, where the first ID is 1 and the three rows get 1, 2
    // and 3. Kinds that exist already are used instead.
    if (anzahl(c, "K_Einzelleistungen") == 0) {
        const qint64 id = naechsteId(c, "K_Einzelleistungen");
        demoAusfuehren(
            c,
            QStringLiteral("INSERT INTO K_Einzelleistungen (ID, Bezeichnung, Sortierung) VALUES "
                           "(?, 'Klassenarbeit', 1), (?, 'Sonstige Mitarbeit', 2), (?, 'Test', 3)"),
            {id, id + 1, id + 2});
    }
    // Read after the insert, so the list holds either the new kinds or the ones found. If it is
    // empty, the loop over the grades does not run.
    db::ResultSet arten;
    c.select(QStringLiteral("SELECT ID FROM K_Einzelleistungen ORDER BY Sortierung, ID"), arten);
    if (anzahl(c, "Floskelgruppen") == 0)
        demoAusfuehren(c,
                       QStringLiteral("INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe, Farbe) "
                                      "VALUES ('ALLG', 'Allgemeine Bemerkungen', 'ALLG', 16777215), "
                                      "('ASV', 'Arbeits- und Sozialverhalten', 'ASV', 13434828)"));
    if (anzahl(c, "Floskeln") == 0)
        demoAusfuehren(
            c, QStringLiteral(
                   "INSERT INTO Floskeln (Kuerzel, Floskeltext, FloskelGruppe, Floskelfach, Floskelniveau, "
                   "Floskeljahrgang) VALUES "
                   "('A1', '$Vorname$ arbeitet im Unterricht aufmerksam mit.', 'ASV', NULL, NULL, NULL), "
                   "('A2', '$Vorname$ hält vereinbarte Regeln zuverlässig ein.', 'ASV', NULL, NULL, NULL), "
                   "('V1', '$Vorname$ wird in die nächste Klasse versetzt.', 'ALLG', NULL, NULL, NULL)"));

    // Grade rows of the term that go on the certificate, in a fixed order.
    db::ResultSet noten;
    if (!c.select(QStringLiteral(
                      "SELECT L.ID, A.ID, A.Schueler_ID, L.Fach_ID, L.Fachlehrer FROM SchuelerLeistungsdaten "
                      "L JOIN SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID WHERE "
                      "A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND L.AufZeugnis = '+' "
                      "ORDER BY A.Schueler_ID, L.ID"),
                  noten, {term}))
        throw std::runtime_error(c.lastErrorText().toStdString());
    // One counter serves both inserts of the loop, so rows with and without kind share one run of
    // IDs.
    qint64 el = naechsteId(c, "SchuelerEinzelleistungen");
    static const char *const teilnoten[] = {"2", "3+", "1-", "4", "2-", "3"};
    // Every third grade row gets two partial grades: rows 0, 3, 6 and so on. The check for an
    // empty list of kinds also protects the modulo below from a division by zero.
    for (int i = 0; i < noten.rows.size() && !arten.rows.isEmpty(); i += 3) {
        const QVariantList &r = noten.rows[i];
        // The two partial grades take the first two kinds; with a single kind, k % 1 gives that
        // one twice. The grades change with the row: row 0 gets 2 and 3+, row 3 gets 4 and 2-, row
        // 6 starts again with 2 and 3+.
        for (int k = 0; k < 2; ++k)
            demoAusfuehren(
                c,
                QStringLiteral("INSERT INTO SchuelerEinzelleistungen (ID, Leistung_ID, Art_ID, NotenKrz) "
                               "VALUES (?, ?, ?, ?)"),
                {el++, r.value(0), arten.rows[k % arten.rows.size()].value(0),
                 QString::fromLatin1(teilnoten[(i + k) % 6])});
        // Now and then one without kind, which the grade module does not take.
        if (i % 30 == 0)
            demoAusfuehren(
                c,
                QStringLiteral("INSERT INTO SchuelerEinzelleistungen (ID, Leistung_ID, Art_ID, NotenKrz) "
                               "VALUES (?, ?, NULL, '3')"),
                {el++, r.value(0)});
    }

    // Certificate remarks, support recommendations and final-examination rows for some students.
    db::ResultSet abschnitte;
    // The fixed order by student makes the index i below a stable choice. The three kinds of rows
    // are picked independently of each other, so one student can have several of them.
    c.select(QStringLiteral(
                 "SELECT A.ID, A.Schueler_ID, S.ASDJahrgang FROM SchuelerLernabschnittsdaten A JOIN "
                 "Schueler S ON S.ID = A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND "
                 "A.WechselNr = 0 AND S.Status IN (2, 6) AND S.Gesperrt = '-' AND S.Geloescht = '-' ORDER BY "
                 "A.Schueler_ID"),
             abschnitte, {term});
    qint64 bem = naechsteId(c, "SchuelerLD_PSFachBem");
    static const char *const asv[] = {"$Vorname$ arbeitet aufmerksam und zuverlässig mit.",
                                      "$Vorname$ bringt sich mit guten Beiträgen in den Unterricht ein.",
                                      "$Vorname$ braucht oft Ermutigung, um sich zu beteiligen."};
    qint64 bkf = naechsteId(c, "SchuelerBKFaecher");
    int foerder = 0, pruefung = 0;
    for (int i = 0; i < abschnitte.rows.size(); ++i) {
        const QVariantList &a = abschnitte.rows[i];
        // Students 0, 4, 8 and so on, but only where the section has no remark yet. Steps of 4
        // against three texts use all of them in turn: student 0 gets text 0, student 4 text 1,
        // student 8 text 2, student 12 text 0 again.
        if (i % 4 == 0 &&
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID = ?"),
                     {a.value(0)})
                    .toLongLong() == 0)
            demoAusfuehren(
                c,
                QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV, LELS, AUE, ESF) "
                               "VALUES (?, ?, ?, ?, NULL, NULL)"),
                {bem++, a.value(0), QString::fromUtf8(asv[i % 3]),
                 QStringLiteral("Die Lernentwicklung ist erfreulich.")});
        // Students 1, 10, 19 and so on, until nine rows are written.
        if (i % 9 == 1 && foerder < 9) {
            // Two of three open, one closed.
            demoAusfuehren(
                c,
                QStringLiteral(
                    "INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, Lehrer_ID, Abgeschlossen, "
                    "DatumAngelegt, Inhaltl_Prozessbez_Komp, Methodische_Komp, Lern_Arbeitsverhalten, "
                    "Massn_Inhaltl_Prozessbez_Komp, Verantwortlichkeit_Eltern, Verantwortlichkeit_Schueler, "
                    "Zeitrahmen_von_Datum, Zeitrahmen_bis_Datum, EingabeFertig, Faecher) VALUES (?, ?, "
                    "(SELECT "
                    "MIN(ID) FROM K_Lehrer), ?, '2024-09-16 00:00:00', 'Leseverständnis', 'Arbeitsplanung', "
                    "'Konzentration', 'Lesetraining zweimal wöchentlich', 'Tägliches Vorlesen', "
                    "'Lesetagebuch führen', '2024-09-16 00:00:00', NULL, '-', 'D')"),
                {QStringLiteral("{B0A0F0E0-0000-4000-8000-%1}").arg(foerder + 1, 12, 10, QLatin1Char('0')),
                 a.value(0), foerder % 3 == 2 ? QStringLiteral("+") : QStringLiteral("-")});
            ++foerder;
        }
        if (a.value(2).toString() == QLatin1String("10") && pruefung < 12) {
            // The central examinations of class 10 in German, Mathematics and English; one row without term.
            db::ResultSet faecher;
            c.select(QStringLiteral(
                         "SELECT L.Fach_ID, F.FachKrz, K.ID FROM SchuelerLeistungsdaten L JOIN "
                         "EigeneSchule_Faecher F ON F.ID = L.Fach_ID LEFT JOIN K_Lehrer K ON "
                         "K.Kuerzel = L.Fachlehrer WHERE L.Abschnitt_ID = ? AND F.FachKrz IN ('D', 'M', "
                         "'E') AND L.AufZeugnis = '+' AND L.VorherAbgeschl = '-' ORDER BY F.FachKrz"),
                     faecher, {a.value(0)});
            // A student without a matching subject is not counted: the limit of twelve and the row
            // without term refer to students who really get examination rows.
            if (faecher.rows.isEmpty())
                continue;
            for (const QVariantList &f : std::as_const(faecher.rows)) {
                // Only the English row of the first counted student loses its term; if that
                // student has no English, no row does.
                const bool ohneAbschnitt = pruefung == 0 && f.value(1).toString() == QLatin1String("E");
                demoAusfuehren(
                    c,
                    QStringLiteral(
                        "INSERT INTO SchuelerBKFaecher (ID, Schueler_ID, Fach_ID, FachKrz, Fachlehrer_ID, "
                        "Schuljahresabschnitts_ID, Vornote, NoteSchriftlich, MdlPruefung, NoteAbschluss) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '-', ?)"),
                    {bkf++, a.value(1), f.value(0), f.value(1), f.value(2),
                     ohneAbschnitt ? QVariant() : QVariant(term), QStringLiteral("3"), QStringLiteral("2"),
                     QStringLiteral("3")});
            }
            ++pruefung;
        }
    }
}

// The last teacher is tested before the fifth-place rule, so the last one ends without an address
// wherever the list stops. With 11 visible teachers, indexes 0 to 3 and 5 to 8 get a private
// address, 4 and 9 keep what they have, and 10 loses both. A single visible teacher counts as the
// last.
void writeGradeModuleData(db::Connection &c)
{
    db::ResultSet rs;
    if (!c.select(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Sichtbar = ? ORDER BY ID"), rs,
                  {QStringLiteral("+")}))
        throw std::runtime_error(c.lastErrorText().toStdString());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVariantList &r = rs.rows[i];
        if (i + 1 == rs.rows.size()) {
            demoAusfuehren(
                c, QStringLiteral("UPDATE K_Lehrer SET Email = NULL, EMailDienstlich = NULL WHERE ID = ?"),
                {r.value(0)});
        } else if (i % 5 != 4) {
            demoAusfuehren(c, QStringLiteral("UPDATE K_Lehrer SET Email = ? WHERE ID = ?"),
                           {r.value(1).toString().toLower() + QStringLiteral("@privat.tessil-demo.example"),
                            r.value(0)});
        }
    }
    // The setting is deleted and written anew, so a second run leaves one row for this key.
    const QString app = QStringLiteral("Tessil3000");
    const QString key = QString::fromLatin1(kNotenmodulDownloadSchluessel);
    demoAusfuehren(
        c, QStringLiteral("DELETE FROM Client_Konfiguration_Global WHERE AppName = ? AND Schluessel = ?"),
        {app, key});
    demoAusfuehren(
        c,
        QStringLiteral(
            "INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES (?, ?, ?)"),
        {app, key, QStringLiteral("https://www.tessil-demo.example/notenmodul")});
}

} // namespace ovrak::demo
