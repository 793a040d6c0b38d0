// Final grades of the central examination of grade level 10: oral examinations, final grades
// and their copy into the term's grade rows.

#include <QVariant>
#include <cmath>

#include "core/db/connection.h"
#include "core/school/notenschreiben.h"
#include "rules/pruefungsalgorithmus.h"

namespace rules {

namespace {

// An empty value and the mark 999 both count as no grade. Calculations have to ask this first,
// otherwise 999 would enter a difference or a mean.
bool hatNote(const std::optional<double> &n)
{
    return n && *n != 999;
}

// Drops trailing zeros for the messages: 2.0 becomes "2" and 2.5 stays "2.5".
QString notenText(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

// Tells in advance whether a run in mode M would wipe oral grades already entered for required
// examinations. It stops at the first student affected, skips IDs that are not numbers and yields
// false without a connection.
bool TPruefungsAlgorithmus::MuendlicheNotenWuerdenGeloescht(const QString &SchuelerIDs)
{
    if (!FConTessil)
        return false;
    for (const QString &s : idsZerlegen(SchuelerIDs)) {
        bool ok = false;
        const int id = s.toInt(&ok);
        if (!ok)
            continue;
        // The NULL test is spelled out because in SQL a comparison with NULL is not true; without
        // it, rows with an empty MdlPruefungFW would be missed.
        const QVariant n = FConTessil->scalar(
            QStringLiteral("SELECT COUNT(*) FROM SchuelerZP10 WHERE Schueler_ID=? AND MdlPruefung=? AND "
                           "(MdlPruefungFW IS NULL OR MdlPruefungFW<>?) AND NoteMuendlich IS NOT NULL AND "
                           "NoteMuendlich<>?"),
            {id, QStringLiteral("+"), QStringLiteral("+"), QString()});
        if (n.toInt() > 0)
            return true;
    }
    return false;
}

// Runs one mode for each student in turn, reloading the student's data every time. False means
// only that another run was active; after a cancelled run the closing steps still happen and the
// result is true. Problems of single students appear as messages, not in Ergebnis.
bool TPruefungsAlgorithmus::AusfuehrenZP10(bool Leeren, const QString &SchuelerIDs, QString &Ergebnis,
                                           QChar Modus)
{
    if (m_laeuft) {
        Ergebnis = QStringLiteral("Eine Berechnung läuft bereits.");
        return false;
    }
    // Lives until the function returns, so it covers the cancelled run as well as the complete
    // one.
    TLaufSperre sperre(m_laeuft);
    Ergebnis.clear();
    const QStringList ids = LaufVorbereiten(Leeren, SchuelerIDs);
    for (const QString &s : ids) {
        int id = 0;
        const bool gueltig = NaechsteSchuelerID(s, &id);
        if (LaufAbgebrochen())
            break;
        if (!gueltig)
            continue;
        FS_ID = id;
        schuelerBeginnen();
        SchuelerLaden(false);
        if (!FIst_BK) {
            fPruefOrdnung = QStringLiteral("ZP10");
            fTeilPruefOrdLang = QStringLiteral("Zentrale Abschlussprüfung Jahrgang 10");
        }
        FIst_BKAbschl_ZP10 = true;
        FaecherLaden();
        // Outside the BK exactly three examination subjects are required. With any other number
        // the student gets a message and nothing is calculated or written.
        if (!FIst_BK && fC0.Anzahl() != 3)
            MeldungHinzu(QStringLiteral("Falsche Anzahl von Prüfungsfächern"));
        else
            zp10Modus(Modus);
        schuelerBeenden();
        MeldungenSammeln();
    }
    if (fProgress)
        fProgress->setPosition(0);
    AnweisungenVergessen();
    MeldungenZeigen();
    return true;
}

// The modes build on each other: M determines the required oral examinations, A calculates final
// grades from the grades entered, U copies these to the term. Any other letter does nothing.
void TPruefungsAlgorithmus::zp10Modus(QChar Modus)
{
    if (Modus == QLatin1Char('M'))
        zp10Muendlich();
    else if (Modus == QLatin1Char('A'))
        zp10Abschluss();
    else if (Modus == QLatin1Char('U'))
        zp10Uebertragen();
}

void TPruefungsAlgorithmus::zp10Muendlich()
{
    // Resetting every subject first removes the requirement from an earlier run when a corrected
    // grade no longer calls for it.
    Schreiben(QStringLiteral("UPDATE SchuelerZP10 SET MdlPruefung=? WHERE Schueler_ID=?"),
              {QStringLiteral("-"), FS_ID});
    // Oral grades of examinations the student chose stay; only those set by the rule are reset.
    Schreiben(QStringLiteral("UPDATE SchuelerZP10 SET NoteMuendlich=NULL WHERE Schueler_ID=? AND "
                             "(MdlPruefungFW IS NULL OR MdlPruefungFW<>?)"),
              {FS_ID, QStringLiteral("+")});
    QString liste;
    int anzahl = 0;
    for (const TFachZeile &z : fC0) {
        // Three whole grades apart make the oral examination compulsory: 2 and 5 do, 2 and 4 do
        // not. Subjects lacking either grade are passed over.
        if (hatNote(z.Note) && hatNote(z.NoteSchr) && std::abs(*z.Note - *z.NoteSchr) >= 3.0) {
            if (!liste.isEmpty())
                liste += QLatin1Char(';');
            liste += QStringLiteral("%1: Vornote=%2, Prüfungsnote=%3")
                         .arg(z.Fachname, notenText(*z.Note), notenText(*z.NoteSchr));
            ++anzahl;
            Schreiben(
                QStringLiteral("UPDATE SchuelerZP10 SET MdlPruefung=? WHERE Schueler_ID=? AND Fach_ID=?"),
                {QStringLiteral("+"), FS_ID, z.Fach_ID});
        }
        zwischendurch();
    }
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Mündliche Prüfung"));
    MeldungHinzu(QString(33, QLatin1Char('-')));
    if (anzahl > 0)
        MeldungenAusListe(QStringLiteral("Abweichung Vornote/Prüfungsnote:"), liste);
    else
        MeldungHinzu(QStringLiteral("Keine mündlichen Prüfungen notwendig"));
    MeldungHinzu(QStringLiteral(" "));
}

void TPruefungsAlgorithmus::zp10Abschluss()
{
    // A separate pass before any writing: one outstanding oral grade stops the whole student, so
    // no subject is updated while another is still open. An empty oral grade means there was no
    // such examination and does not stop anything.
    for (const TFachZeile &z : fC0)
        if (z.NoteMdl && *z.NoteMdl == 999) {
            MeldungHinzu(QStringLiteral("Mündliche Noten unvollständig"));
            return;
        }
    for (const TFachZeile &z : fC0) {
        // Without both grades there is nothing to compute: writing half a pre-grade or a value
        // made from the missing-grade mark would corrupt the final grade.
        if (!hatNote(z.Note) || !hatNote(z.NoteSchr)) {
            MeldungHinzu(QStringLiteral("%1: Vornote oder Prüfungsnote fehlt").arg(z.Fachname));
            zwischendurch();
            continue;
        }
        // Zero stands for no result and keeps the update below from running, so a stored final
        // grade is left untouched.
        int endnote = 0;
        if (!z.NoteMdl) {
            const double e = (*z.Note + *z.NoteSchr) * 0.5;
            // Only a whole mean is decided here: 2 and 4 give 3. For 2 and 3 the mean is 2.5 and
            // the grade must be agreed by the examiners; the message appears while the final grade
            // still carries 999.
            if (e == std::floor(e))
                endnote = int(e);
            else if (z.NoteAbschl && *z.NoteAbschl == 999)
                MeldungHinzu(QStringLiteral(
                                 "%1: Endnote muss noch zwischen Erst- und Zweitkorrektor abgestimmt werden")
                                 .arg(z.Fachname));
        } else {
            // Weights are 5 for the pre-grade, 3 for the written and 2 for the oral examination.
            // Adding 0.499 instead of 0.5 sends an exact half to the better grade: 1, 4 and 4 give
            // 25 / 10 = 2.5, then 2.999, hence 2. A value of 2.6 becomes 3.099 and gives 3.
            endnote = int(std::floor((*z.Note * 5 + *z.NoteSchr * 3 + *z.NoteMdl * 2) / 10.0 + 0.499));
        }
        if (endnote != 0)
            Schreiben(
                QStringLiteral("UPDATE SchuelerZP10 SET NoteAbschluss=? WHERE Schueler_ID=? AND Fach_ID=?"),
                {QString::number(endnote), FS_ID, z.Fach_ID});
        zwischendurch();
    }
}

void TPruefungsAlgorithmus::zp10Uebertragen()
{
    // Affects only the loaded rows, not the database. These subjects are thereby neither copied
    // nor able to trigger the completeness check below.
    std::erase_if(fC0.Zeilen, [](const TFachZeile &z) { return z.NoteKrz == QLatin1String("AT"); });
    // Outside the BK the copy is all or nothing: one final grade of 999 stops it before the first
    // update. In the BK, incomplete subjects are skipped one by one in the loop.
    if (!FIst_BK)
        for (const TFachZeile &z : fC0)
            if (z.NoteAbschl && *z.NoteAbschl == 999) {
                MeldungHinzu(QStringLiteral("Abschlussnoten unvollständig"));
                return;
            }
    for (const TFachZeile &z : fC0) {
        // An empty grade is turned into 999 so that one comparison covers both forms of a missing
        // value.
        QString endnote = z.NoteAbschl ? QString::number(*z.NoteAbschl) : QStringLiteral("999");
        QString ba = z.NoteAbschlBA ? QString::number(*z.NoteAbschlBA) : QStringLiteral("999");
        // Here the grade code of the row replaces the calculated final grade, and NoteAbschlussBA
        // is cleared.
        if (IstBANotenGliederung()) {
            endnote = z.NoteKrz;
            ba = QStringLiteral("999");
        }
        // The inserted assignment must contain exactly one placeholder, since endnote is bound
        // first, ahead of NoteAbschlussBA. The subselect picks the student's term row with
        // WechselNr 0. A ba of 999 is bound as NULL, which overwrites an earlier value.
        if (endnote != QLatin1String("999"))
            Schreiben(
                QStringLiteral("update SchuelerLeistungsdaten set %1, NoteAbschlussBA=? where Fach_ID=? "
                               "and Abschnitt_ID=(select ID from SchuelerLernabschnittsdaten A where "
                               "A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and A.WechselNr=0)")
                    .arg(NoteSetzenSql()),
                {endnote, ba == QLatin1String("999") ? QVariant() : QVariant(ba), z.Fach_ID, FS_ID, FSJA_ID});
        zwischendurch();
    }
}

} // namespace rules
