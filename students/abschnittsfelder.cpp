/*
 * Answers the rules behind a term's fields and runs their SQL on the connection passed in, keeping
 * no state between calls. The filter functions only build text. The lookups return an empty list
 * or map when a query fails, while the deleting functions return false and put a message into
 * fehler if that pointer is set. AbschnittMitDatenLoeschen works from the outside in: course
 * memberships, dependent tables, then the section row itself. No function opens a transaction, so
 * a caller that wants all or nothing has to hold one.
 */
#include "students/abschnittsfelder.h"

#include <QLocale>

#include "core/db/connection.h"
#include "core/school/abhaengigetabellen.h"
#include "core/db/filterexpression.h"
#include "core/util/germanformat.h"

namespace {

// Turns "05" into the quoted LIKE pattern %-05-%. The dashes mark the ends of an entry, so "1"
// does not match inside "-10-"; the column must therefore enclose its entries in dashes, the first
// and last too.
QString listenMuster(const QString &wert)
{
    return db::FilterExpression::quote(QStringLiteral("%-") + wert + QStringLiteral("-%"));
}

} // namespace

TListenFilter PruefOrdnungFilter(const QString &gliederung, const QString &schulformKrz,
                                 const QString &asdJahrgang)
{
    if (gliederung.trimmed().isEmpty())
        return {false, {}, QStringLiteral("Keine Schulgliederung definiert")};
    // Both values go into one arg call, which replaces the places in a single pass. Chained calls
    // would scan the inserted patterns, with their percent signs, again.
    QString f = QStringLiteral("PO_SGL like %1 and PO_Jahrgaenge like %2")
                    .arg(listenMuster(gliederung), listenMuster(asdJahrgang));
    // The comparison is exact, without trimming. The school form is filled into its own piece
    // before f is joined on, so the percent signs already in f are not taken for places.
    if (gliederung == QLatin1String("***"))
        f = QStringLiteral("PO_Schulform=%1 and ").arg(db::FilterExpression::quote(schulformKrz)) + f;
    return {true, f, {}};
}

TListenFilter AbschlussFilter(const QString &pruefOrdnung, const QString &asdJahrgang,
                              const QString &gliederung, bool berufskolleg, const QString &bildungsgang)
{
    if (pruefOrdnung.trimmed().isEmpty())
        return {false, {}, QStringLiteral("Keine Prüfungsordnung definiert")};
    const QString a = db::FilterExpression::quote(QStringLiteral("A"));
    // The place numbers, not their position in the text, decide what goes where: %3 is the grade
    // level pattern and %4 the course of education, although %4 stands first.
    QString f = QStringLiteral("OP_Art=%1 and OP_POKrz=%2 and OP_Bildungsgang=%4 and OP_Jahrgaenge like %3")
                    .arg(a, db::FilterExpression::quote(pruefOrdnung), listenMuster(asdJahrgang),
                         db::FilterExpression::quote(bildungsgang));
    if (berufskolleg)
        f += QStringLiteral(" and OP_BKAnl_Typ like %1").arg(listenMuster(gliederung));
    return {true, f, {}};
}

QStringList AbschlussArtTexte()
{
    return {QStringLiteral("Jahrgang ohne Abschluss"), QStringLiteral("mit Abschluss"),
            QStringLiteral("ohne Abschluss"), QStringLiteral("ohne Abschluss mit Nachpr.")};
}

// With two terms a year, (2024, 1) gives (2024, 2) and (2024, 2) gives (2025, 1). A count below 1
// is treated as 1, so each call then moves to term 1 of the next year. A term number above the
// count also rolls over.
TJahrAbschnitt FolgenderAbschnitt(int jahr, int abschnitt, int anzahlAbschnitte)
{
    if (anzahlAbschnitte < 1)
        anzahlAbschnitte = 1;
    if (abschnitt < anzahlAbschnitte)
        return {jahr, abschnitt + 1};
    return {jahr + 1, 1};
}

// Reads year and number of the start term, computes the next pair and looks that pair up, so
// nothing depends on IDs being consecutive. An unknown start term and a failed query both give 0.
qint64 FolgeAbschnittID(db::Connection &c, qint64 sjaId, int anzahlAbschnitte)
{
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                  {sjaId}) ||
        rs.rows.isEmpty())
        return 0;
    const TJahrAbschnitt n =
        FolgenderAbschnitt(rs.rows[0].value(0).toInt(), rs.rows[0].value(1).toInt(), anzahlAbschnitte);
    return c
        .scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                {n.Jahr, n.Abschnitt})
        .toLongLong();
}

// The empty list has several meanings the caller can't tell apart: no following term, a failed
// query, or a following term without visible classes.
QList<QPair<qint64, QString>> Folgeklassen(db::Connection &c, qint64 sjaId, int anzahlAbschnitte)
{
    QList<QPair<qint64, QString>> r;
    const qint64 folge = FolgeAbschnittID(c, sjaId, anzahlAbschnitte);
    if (folge == 0)
        return r;
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? and "
                                 "Sichtbar=? order by Sortierung, Klasse"),
                  rs, {folge, QStringLiteral("+")}))
        return r;
    for (const QVariantList &z : rs.rows)
        r.append({z.value(0).toLongLong(), z.value(1).toString()});
    return r;
}

// With the student in term 7, the row for term 7 with WechselNr 0, empty or NULL is refused. A row
// for term 7 with WechselNr 1 may go, as may any row of term 6.
bool AbschnittLoeschbar(qint64 zeileSJA, qint64 schuelerSJA, const QVariant &wechselNr)
{
    // the main row of a term holds 0; older rows may hold nothing
    const bool hauptZeile = wechselNr.isNull() || !wechselNr.isValid() || wechselNr.toString().isEmpty() ||
                            wechselNr.toInt() == 0;
    return !(zeileSJA == schuelerSJA && hauptZeile);
}

QString AbschnittNichtLoeschbarText()
{
    return QStringLiteral("Der ausgewählte Lernabschnitt ist der aktuelle, er kann nicht gelöscht werden");
}

// Empty and unreadable input both give nullopt; a caller that wants to treat them differently has
// to look at the text itself.
std::optional<QDateTime> MahndatumLesen(const QString &text)
{
    QDateTime dt;
    if (!text.trimmed().isEmpty() && util::ParseGermanDateTime(text, &dt))
        return dt;
    return std::nullopt;
}

// A valid date wins over the flag: the text then names the date even when warnung is false.
// Without a date only the flag decides. The time of day is dropped.
QString MahnungText(bool warnung, const QDateTime &warndatum)
{
    if (!warndatum.isValid())
        return warnung ? QStringLiteral("Noch nicht gemahnt!") : QString();
    return QStringLiteral("Gemahnt am ") +
           QLocale(QLocale::German).toString(warndatum.date(), QStringLiteral("dd.MM.yyyy"));
}

// A limit below 1 means no limit. Without that test, a sum of 0 would already reach a limit of 0.
bool FehlstundenGrenzeErreicht(int summe, int grenze)
{
    return grenze >= 1 && summe >= grenze;
}

QString EPJahrFrageText()
{
    return QStringLiteral(
        "Es wurde festgestellt, dass das Kind im Jahrgang 02 ist, aber nur ein \"EP-Jahr\" hat. "
        "Sollen die Kompetenzbeschreibungen für den Jahrgang 01 (statt 02) geholt werden?");
}

// Keeps two kinds of "nothing" apart: an empty text means carry on with the term's own level,
// nullopt means the user cancelled. One EP year in level "02" with the answer Ja gives "01".
// Without a callback the question is skipped as if it did not apply.
std::optional<QString> KompetenzJahrgangWaehlen(const QString &asdJahrgang, int epJahre,
                                                const std::function<TEPAntwort()> &frage)
{
    if (epJahre != 1 || asdJahrgang != QLatin1String("02") || !frage)
        return QString();
    switch (frage()) {
    case TEPAntwort::Ja:
        return QStringLiteral("01");
    case TEPAntwort::Nein:
        return QString();
    case TEPAntwort::Abbrechen:
        break;
    }
    return std::nullopt;
}

bool AnkreuzKompetenzenAlleLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler)
{
    if (c.execute(QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"), {abschnittID}))
        return true;
    if (fehler)
        *fehler = c.lastErrorText();
    return false;
}

namespace {

// The student's memberships of the section's courses: those its grade rows name, and those of its
// term when the student keeps no other section there. A course another of the student's
// sections still names keeps its member.
bool KursMitgliedschaftenLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler)
{
    // Reads the section row for student and term, then removes memberships in two steps. It needs
    // both the section row and its grade rows to be still there.
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("SELECT Schueler_ID, Schuljahresabschnitts_ID FROM SchuelerLernabschnittsdaten "
                           "WHERE ID=?"),
            rs, {abschnittID})) {
        if (fehler)
            *fehler = c.lastErrorText();
        return false;
    }
    // An unknown section counts as success, so the deletion that called this goes on.
    if (rs.rows.isEmpty())
        return true;
    const QVariant schueler = rs.rows.at(0).value(0);
    const QVariant abschnitt = rs.rows.at(0).value(1);
    // The first statement takes the courses named by this section's grade rows: if sections 10 and
    // 11 of one student both name course 5, deleting 10 keeps that membership. The second takes
    // the term's remaining courses, but only when the student has no other section in that term.
    // B.ID<>? leaves the section being deleted out of the check, as it would otherwise protect its
    // own courses. The second runs only if the first succeeded.
    const bool ok =
        c.execute(
            QStringLiteral("DELETE FROM Kurs_Schueler WHERE Schueler_ID=? AND Kurs_ID IN (SELECT L.Kurs_ID "
                           "FROM SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=?) AND NOT EXISTS (SELECT 1 "
                           "FROM SchuelerLeistungsdaten L2 JOIN SchuelerLernabschnittsdaten B ON "
                           "B.ID=L2.Abschnitt_ID WHERE B.Schueler_ID=Kurs_Schueler.Schueler_ID AND B.ID<>? "
                           "AND L2.Kurs_ID=Kurs_Schueler.Kurs_ID)"),
            {schueler, abschnittID, abschnittID}) &&
        c.execute(
            QStringLiteral("DELETE FROM Kurs_Schueler WHERE Schueler_ID=? AND Kurs_ID IN (SELECT K.ID FROM "
                           "Kurse K WHERE K.Schuljahresabschnitts_ID=?) AND NOT EXISTS (SELECT 1 FROM "
                           "SchuelerLernabschnittsdaten B WHERE B.Schueler_ID=Kurs_Schueler.Schueler_ID AND "
                           "B.Schuljahresabschnitts_ID=? AND B.ID<>?)"),
            {schueler, abschnitt, abschnitt, abschnittID});
    if (!ok && fehler)
        *fehler = c.lastErrorText();
    return ok;
}

} // namespace

// Stops at the first failing statement. Deletions done before it stay in effect until the caller
// rolls back its transaction.
bool AbschnittsdatenLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler)
{
    // Before the grade rows go: they tell the section's courses.
    if (!KursMitgliedschaftenLoeschen(c, abschnittID, fehler))
        return false;
    // The tables the student's total deletion knows as hanging on a section or its grade rows,
    // children first: a table added there goes here too.
    using VK = school::TVerknuepfung;
    // The order of the list matters: tables hanging on grade rows are found through a subselect on
    // SchuelerLeistungsdaten, so they must come before that table loses its rows. Entries of other
    // kinds are passed over.
    for (const school::TAbhaengigeTabelle &t : school::SchuelerTabellen()) {
        QString sql;
        if (t.Art == VK::Abschnitt)
            sql = QStringLiteral("DELETE FROM %1 WHERE %2=?");
        else if (t.Art == VK::Leistung)
            sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT L.ID FROM SchuelerLeistungsdaten L WHERE "
                                 "L.Abschnitt_ID=?)");
        else
            continue;
        // Table and column names can't be bound as parameters, so they are put into the text from
        // the table list; the ID is bound.
        if (!c.execute(sql.arg(QLatin1String(t.Tabelle), QLatin1String(t.Spalte)), {abschnittID})) {
            if (fehler)
                *fehler = c.lastErrorText();
            return false;
        }
    }
    return true;
}

// The section row goes last because the step that removes course memberships reads student and
// term from it.
bool AbschnittMitDatenLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler)
{
    if (!AbschnittsdatenLoeschen(c, abschnittID, fehler))
        return false;
    if (c.execute(QStringLiteral("DELETE FROM SchuelerLernabschnittsdaten WHERE ID=?"), {abschnittID}))
        return true;
    if (fehler)
        *fehler = c.lastErrorText();
    return false;
}

bool AnkreuzKompetenzenFachLoeschen(db::Connection &c, qint64 abschnittID, const QVariant &fachID, int istASV,
                                    QString *fehler)
{
    // Null, invalid, 0 and negative IDs all mean the general row. Only that branch looks at
    // istASV; for a real subject the value is ignored and both kinds are deleted.
    const bool allgemein = fachID.isNull() || !fachID.isValid() || fachID.toLongLong() <= 0;
    const bool ok =
        allgemein
            ? c.execute(
                  QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID=? and Floskel_ID in "
                                 "(select AF.ID from K_Ankreuzfloskeln AF where AF.Fach_ID is null and "
                                 "AF.IstASV=?)"),
                  {abschnittID, istASV})
            : c.execute(
                  QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID=? and Floskel_ID in "
                                 "(select AF.ID from K_Ankreuzfloskeln AF where AF.Fach_ID=?)"),
                  {abschnittID, fachID.toLongLong()});
    if (!ok && fehler)
        *fehler = c.lastErrorText();
    return ok;
}

QString KeineKompetenzenText(bool grundschule)
{
    if (grundschule)
        return QStringLiteral(
            "Es wurden keine Kompetenzbeschreibungen für die einzelnen Fächer geladen. Das kann folgende "
            "Gründe "
            "haben:\r\n1) Es wurden noch keine Kompetenzbeschreibungen für den Jahrgang des Kindes "
            "angelegt\r\n2) "
            "Es sind noch keine \"Leistungsdaten\" (Fächer) für das Kind eingetragen\r\nFalls Punkt 2) "
            "zutrifft, "
            "können Sie ganz einfach Standard-Stundentafeln anlegen und über den\r\nGruppenprozess "
            "\"Fächer>>Stundentafeln zuweisen\" den Kindern zuordnen");
    return QStringLiteral(
        "Es wurden keine Kompetenzbeschreibungen für die einzelnen Fächer geladen. Das kann folgende Gründe "
        "haben:\r\n1) Es wurden noch keine Kompetenzbeschreibungen für den betreffenden Jahrgang "
        "angelegt\r\n2) "
        "Es sind noch keine \"Leistungsdaten\" (Fächer) eingetragen\r\nFalls Punkt 2) zutrifft, können Sie "
        "Stundentafeln anlegen und über den\r\nGruppenprozess \"Fächer>>Stundentafeln zuweisen\" den "
        "Schülern "
        "zuordnen");
}

bool AbgeschlossenesFachLoeschen(db::Connection &c, qint64 leistungID, bool notenRecht, QString *fehler)
{
    // The right is tested before any SQL, so a refusal leaves the database untouched and differs
    // from a database error only by its message.
    if (!notenRecht) {
        if (fehler)
            *fehler =
                QStringLiteral("Sie haben nicht das Recht, die Leistungsdaten dieses Schülers zu ändern.");
        return false;
    }
    if (c.execute(QStringLiteral("delete from SchuelerLeistungsdaten where ID=?"), {leistungID}))
        return true;
    if (fehler)
        *fehler = c.lastErrorText();
    return false;
}

QList<QPair<qint64, QString>> AbschnittsKlassen(db::Connection &c, qint64 sjaId)
{
    QList<QPair<qint64, QString>> r;
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? and Sichtbar=? "
                           "order by Sortierung, Klasse"),
            rs, {sjaId, QStringLiteral("+")}))
        return r;
    for (const QVariantList &z : rs.rows)
        r.append({z.value(0).toLongLong(), z.value(1).toString()});
    return r;
}

// Compares trimmed texts. A level without a branch of its own fits only a term that has none
// either.
bool JahrgangPasstZurGliederung(const QString &jahrgangSGL, const QString &abschnittsGliederung)
{
    if (abschnittsGliederung.trimmed().isEmpty())
        return true;
    return jahrgangSGL.trimmed() == abschnittsGliederung.trimmed();
}

// The keys are column names of the term row, not of the class. A missing key means the class gives
// no value for that field.
QVariantMap KlassenDatenFuerAbschnitt(db::Connection &c, qint64 klassenID,
                                      const QString &abschnittsGliederung)
{
    QVariantMap r;
    db::ResultSet rs;
    // The left join keeps the class row even when its grade level no longer exists; J.ID is then
    // NULL while K.Jahrgang_ID still holds the old number.
    if (!c.select(QStringLiteral("select K.ASDSchulformNr, K.OrgFormKrz, K.PruefOrdnung, K.Klassenart, "
                                 "K.Fachklasse_ID, K.Jahrgang_ID, J.ID, J.SGL from Klassen K left join "
                                 "EigeneSchule_Jahrgaenge J on J.ID=K.Jahrgang_ID where K.ID=?"),
                  rs, {klassenID}) ||
        rs.rows.isEmpty())
        return r;
    const QVariantList &z = rs.rows.first();
    // The names follow the first four selected columns in order, so a change to the select list
    // must be made here too. Column 0, ASDSchulformNr, changes its name on the way.
    const char *texte[] = {"ASDSchulgliederung", "OrgFormKrz", "PruefOrdnung", "Klassenart"};
    for (int i = 0; i < 4; ++i)
        if (!z.value(i).toString().isEmpty())
            r.insert(QString::fromLatin1(texte[i]), z.value(i).toString());
    if (!z.value(4).isNull() && z.value(4).isValid())
        r.insert(QStringLiteral("Fachklasse_ID"), z.value(4));
    // Column 6 (J.ID) proves that the level exists, column 7 holds its branch, and column 5 is the
    // value handed over.
    if (!z.value(6).isNull() && z.value(6).isValid() &&
        JahrgangPasstZurGliederung(z.value(7).toString(), abschnittsGliederung))
        r.insert(QStringLiteral("Jahrgang_ID"), z.value(5));
    return r;
}

QList<QPair<qint64, QString>> NachpruefFaecher(db::Connection &c, qint64 abschnittID)
{
    QList<QPair<qint64, QString>> r;
    db::ResultSet rs;
    // distinct keeps a subject with several grade rows in the term from being offered more than
    // once.
    if (!c.select(QStringLiteral("select distinct LD.Fach_ID, F.FachKrz from SchuelerLeistungsdaten LD, "
                                 "EigeneSchule_Faecher F where LD.Abschnitt_ID=? and F.ID=LD.Fach_ID "
                                 "order by F.FachKrz"),
                  rs, {abschnittID}))
        return r;
    for (const QVariantList &z : rs.rows)
        r.append({z.value(0).toLongLong(), z.value(1).toString()});
    return r;
}

// Only "-" refuses, with blanks around it ignored; NULL, an empty text and other marks give the
// empty text that means allowed.
QString NachpruefFachMeldung(const QVariant &nachprErlaubt)
{
    if (nachprErlaubt.toString().trimmed() == QLatin1String("-"))
        return QStringLiteral("Für dieses Fach ist keine Nachprüfung erlaubt");
    return QString();
}

// Looks the mark up and leaves the decision to the overload above. A missing ID and a failed query
// count as allowed, like an unknown subject.
QString NachpruefFachMeldung(db::Connection &c, const QVariant &fachID)
{
    if (fachID.isNull() || !fachID.isValid() || fachID.toString().isEmpty())
        return QString();
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select NachprErlaubt from EigeneSchule_Faecher where ID=?"), rs,
                  {fachID}) ||
        rs.rows.isEmpty())
        return QString();
    return NachpruefFachMeldung(rs.rows.first().value(0));
}
