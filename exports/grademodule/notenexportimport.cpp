/*
 * Writes one teacher's grade file: an encrypted SQLite database filled with rows read from the
 * school database. The constructor prepares the queries, and each call of SetzeLehrer_ID then
 * builds one file: it replays the template into a keyed temporary file, has dateiFuellen run the
 * export steps and renames the result. The steps share qryS for reading and qryExp for writing, so
 * one step must be finished with both before the next begins. leistungsdaten collects the student
 * IDs in slS, and the later steps bkFaecher and sprachenfolgen work from that list. Errors travel
 * as Abbruch and end up in FFehler, unless a step catches them itself.
 */
#include "exports/grademodule/notenexportimport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>

#include "core/db/connection.h"
#include "core/db/datasetutils.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/installpaths.h"
#include "core/util/secrets.h"
#include "core/util/textfunctions.h"

namespace {

// The exported section of a student's section row A (terms are keyed by ID in the school).
const QString kAbschnittA = QStringLiteral(
    "A.Schuljahresabschnitts_ID IN (SELECT ID FROM Schuljahresabschnitte WHERE Jahr=? AND Abschnitt=?)");

// "'5a','5''b'" -> 5a, 5'b: the entries of a list of quoted SQL texts, to be bound one by one.
QStringList zitierteListe(const QString &text)
{
    QStringList out;
    QString cur;
    // drin is true between the quotes, hatte once the current entry has begun. The second flag
    // tells an empty quoted entry from no entry: '' yields one empty text, while the gap in 5a,,5b
    // yields nothing.
    bool drin = false, hatte = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (drin) {
            if (c == QLatin1Char('\'')) {
                // A doubled quote inside an entry stands for one quote: for '5''b' the first of
                // the pair is added to cur and the second skipped, giving 5'b. A quote not
                // followed by another ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                    cur += c;
                    ++i;
                } else {
                    drin = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('\'')) {
            drin = true;
            hatte = true;
        } else if (c == QLatin1Char(',')) {
            if (hatte)
                out << cur;
            cur.clear();
            hatte = false;
        } else if (!c.isSpace()) {
            cur += c;
            hatte = true;
        }
    }
    // The last entry has no comma after it and is added here.
    if (hatte)
        out << cur;
    return out;
}

// Makes the markers for an IN list: 3 gives "?,?,?". For 0 the text is empty, so the callers
// either ask for at least one marker or return before with an empty list.
QString marken(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

} // namespace

// An error that ends a step (and, unless the step catches it, the teacher's file).
struct TNotenExportImport::Abbruch
{
    // Becomes FFehler when it reaches SetzeLehrer_ID.
    QString text;
};

// Prepares the queries once for a whole series of teachers; no file is created yet. The school
// connection belongs to the caller and must outlive this object, while the connection to the grade
// file is owned here.
TNotenExportImport::TNotenExportImport(db::Connection *conTessil, const QString &schulform, int schulnr,
                                       int jahr, int abschnitt, int anz_abschnitte, int anzJGS_jahr,
                                       const QString &dir, const QString &suffix)
    : FConTessil(conTessil), FSchulform(schulform), FSchulnr(schulnr), FJahr(jahr), FAbschnitt(abschnitt),
      FAnzJGS_Jahr(anzJGS_jahr), FAnzahlAbschnitte(anz_abschnitte), FDir(dir), FSuffix(suffix)
{
    FCntRec = 0;
    qryS = NewReadOnlyQuery(FConTessil);
    // qryS gets changing SQL with "?" markers and values by position through oeffneQuelle; the
    // small lookup queries below have fixed SQL with named parameters.
    qryS->setParamCheck(false);
    qryS_L = NewReadOnlyQuery(FConTessil);
    qryS_L->setSql(
        QStringLiteral("select Kuerzel, Nachname, Vorname, Geschlecht from K_Lehrer where ID=:ID"));
    qryS_ZW = NewReadOnlyQuery(FConTessil);
    qryS_ZW->setSql(
        QStringLiteral("select Kursart from SchuelerZuweisungen where Abschnitt_ID=:AID and Fach_ID=:FID"));
    qryS_Kurse = NewReadOnlyQuery(FConTessil);
    qryS_Kurse->setSql(QStringLiteral("select ID, KurzBez from Kurse where ID=:ID"));
    qryS_TL = NewReadOnlyQuery(FConTessil);
    qryS_TL->setSql(QStringLiteral("select ID, Art_ID, Leistung_ID, NotenKrz from SchuelerEinzelleistungen "
                                   "where Leistung_ID=:LID and Art_ID is not null"));
    // Still closed at this point. SetzeLehrer_ID opens it anew for each teacher's file, and the
    // three queries below stay attached to it all the time.
    FConZVQ = std::make_unique<db::Connection>();
    qryExp = NewQuery(FConZVQ.get());
    qryLEx = NewReadOnlyQuery(FConZVQ.get());
    // Answers whether a Leistung_ID is already in the file, so that the class teacher's pass does
    // not repeat rows of the subject teacher's pass. qryBKFEx does the same for a student's
    // subject in bkFaecher.
    qryLEx->setSql(QStringLiteral("select Leistung_ID from SchuelerLeistungsdaten where Leistung_ID=:ID"));
    qryBKFEx = NewReadOnlyQuery(FConZVQ.get());
    qryBKFEx->setSql(
        QStringLiteral("select ID from SchuelerBKFaecher where Schueler_ID=:SID and Fach_ID=:FID"));
}

TNotenExportImport::~TNotenExportImport()
{
    // The file's queries go before their connection.
    qryExp.reset();
    qryLEx.reset();
    qryBKFEx.reset();
    FConZVQ.reset();
}

// Deletes the object and clears the caller's pointer, so a second call has no effect; deleting
// nullptr is allowed.
void TNotenExportImport::Free(TNotenExportImport *&obj)
{
    delete obj;
    obj = nullptr;
}

// Puts the teacher's abbreviation directly before the text, which is why the steps pass texts that
// begin with a colon or a blank: ABC and ": Fächer" show "ABC: Fächer". An empty text clears the
// bar instead of leaving the abbreviation there.
void TNotenExportImport::status(const QString &text)
{
    if (StatusBar)
        StatusBar->showMessage(text.isEmpty() ? QString() : FLehrerKuerzel + text);
}

// A maximum of 0 would turn the bar into a busy animation, so an empty result counts as 1.
void TNotenExportImport::fortschrittStart(int max)
{
    if (!ProgressBar)
        return;
    ProgressBar->setMaximum(qMax(1, max));
    ProgressBar->setValue(0);
}

// Stops at the maximum. Some steps set the maximum to the number of students but advance once per
// row: with 3 students and 5 rows the bar goes 1, 2, 3, 3, 3.
void TNotenExportImport::fortschritt()
{
    if (ProgressBar)
        ProgressBar->setValue(qMin(ProgressBar->maximum(), ProgressBar->value() + 1));
}

void TNotenExportImport::fortschrittEnde()
{
    if (ProgressBar)
        ProgressBar->setValue(0);
}

// Opens a table of the grade file for appending and returns the shared qryExp. The next call
// closes it and loads another table into the same object, so a pointer from an earlier call then
// stands on the new table. The name goes into the SQL as it is; the callers pass fixed names.
db::Query *TNotenExportImport::tabelle(const QString &name)
{
    qryExp->close();
    qryExp->setSql(QStringLiteral("SELECT * FROM ") + name);
    if (!qryExp->open())
        throw Abbruch{QStringLiteral("Die Tabelle \"%1\" der Notendatei kann nicht geöffnet werden: %2")
                          .arg(name, qryExp->lastError())};
    return qryExp.get();
}

// Replaces the current result of qryS. The values must stand in params in the order in which their
// markers occur in the SQL; each caller therefore extends both side by side. On false the error
// text is in qryS.
bool TNotenExportImport::oeffneQuelle(const QString &sql, const QVariantList &params)
{
    qryS->close();
    qryS->setSql(sql);
    qryS->setPositionalParams(params);
    return qryS->open();
}

// " AND S.Jahrgang_ID IN (...)" and " AND S.Klasse IN (...)", one bound value per entry.
QString TNotenExportImport::filterSuffix(QVariantList &params) const
{
    // The caller appends the returned text to its SQL straight away, because the values have just
    // been added at the end of params. Both conditions use the alias S for the student, which the
    // query has to provide. Blank filter texts add nothing.
    QString sql;
    const QStringList jg = Jahrgang_IDs.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!Jahrgang_IDs.trimmed().isEmpty()) {
        // "3,7" gives IN (?,?) with the values 3 and 7. A text that is not blank but holds no
        // entry, such as a single comma, gives one marker bound to NULL. That matches no row, so a
        // malformed filter exports nothing instead of everybody.
        sql += QStringLiteral(" AND S.Jahrgang_ID IN (%1)").arg(marken(qMax<qsizetype>(1, jg.size())));
        if (jg.isEmpty())
            params << QVariant();
        for (const QString &t : jg) {
            bool ok = false;
            const qint64 id = t.trimmed().toLongLong(&ok);
            // An entry that is not a number is bound as text rather than dropped, which keeps the
            // count of values equal to the count of markers.
            params << (ok ? QVariant(id) : QVariant(t.trimmed()));
        }
    }
    if (!Klassen.trimmed().isEmpty()) {
        // Taken apart and bound one by one, so a class name with a quote or comma in it reaches
        // the database unchanged. As above, a text without entries binds NULL and matches no
        // class.
        const QStringList kl = zitierteListe(Klassen);
        sql += QStringLiteral(" AND S.Klasse IN (%1)").arg(marken(qMax<qsizetype>(1, kl.size())));
        if (kl.isEmpty())
            params << QVariant();
        for (const QString &k : kl)
            params << k;
    }
    return sql;
}

// Whose classes: the class teacher's, with the deputies also the deputy's and the section's
// special-needs teacher's (which needs the student's section row A in the query).
QString TNotenExportImport::klassenlehrerBedingung(QVariantList &params, bool mitAbschnitt) const
{
    // Adds one, two or three values, matching the markers of the text returned. The query must
    // have the class table under the alias V.
    if (!StvKlassenlehrerExport) {
        params << FLehrerKuerzel;
        return QStringLiteral(" AND V.KlassenlehrerKrz=?");
    }
    params << FLehrerKuerzel << FLehrerKuerzel;
    // The third condition names A.Sonderpaedagoge_ID and would be an SQL error in a query without
    // the alias A. It compares the teacher's ID, whereas the two others compare the abbreviation.
    if (!mitAbschnitt)
        return QStringLiteral(" AND (V.KlassenlehrerKrz=? OR V.StvKlassenlehrerKrz=?)");
    params << FLehrer_ID;
    return QStringLiteral(" AND (V.KlassenlehrerKrz=? OR V.StvKlassenlehrerKrz=? OR A.Sonderpaedagoge_ID=?)");
}

namespace {

using db::Field;
using db::Query;

// Turns a column that does not exist or refuses its value into an exception, so the steps can set
// many columns in a row without testing each one. The exception type is a template parameter; the
// member functions supply Abbruch.
template <class E> void setzen(Query *q, const QString &name, const QVariant &v)
{
    Field *f = q->findField(name);
    if (!f || !f->setValue(v))
        throw E{QStringLiteral("Die Spalte \"%1\" der Tabelle kann nicht gesetzt werden: %2")
                    .arg(name, f ? q->lastError() : QStringLiteral("nicht vorhanden"))};
}

QString text(Query *q, const char *name)
{
    return q->fieldByName(QLatin1String(name))->asString();
}

// Returns a plain int, which cannot express NULL. Where an absent value must stay absent in the
// file, the steps ask leer first.
int zahl(Query *q, const char *name)
{
    return q->fieldByName(QLatin1String(name))->asInteger();
}

bool leer(Query *q, const char *name)
{
    return q->fieldByName(QLatin1String(name))->isNull();
}

} // namespace

// QStringLiteral needs a literal, so the loops over column names call setzen<Abbruch> directly.
#define SETZEN(q, name, v) setzen<Abbruch>(q, QStringLiteral(name), v)

// Creates the grade file of one teacher from start to finish. FFehler is cleared first and set on
// the ways out that fail, so the caller tests it after the call. Until the rename at the end the
// data sits in a temporary file, which verwerfen deletes on failure.
void TNotenExportImport::SetzeLehrer_ID(int l_id, const QString &pw)
{
    FFehler.clear();
    const QString vorlage =
        Vorlage.isEmpty() ? util::GetExeDir() + QStringLiteral("Vorlagen/ZVQ.sqlite") : Vorlage;
    FLehrer_ID = l_id;
    FPassword = pw;
    // slS holds the students of this one teacher and starts empty; slS_Total goes on over the
    // teachers.
    slS.clear();

    FLehrerKuerzel.clear();
    qryS_L->close();
    qryS_L->setParam(QStringLiteral("ID"), l_id);
    if (qryS_L->open() && !qryS_L->isEmpty())
        FLehrerKuerzel = text(qryS_L.get(), "Kuerzel").trimmed();
    qryS_L->close();

    // Abbreviation and suffix come from data: no separators, and the file stays in the folder.
    const QString name = QStringLiteral("%1_%2_%3%4.zvq")
                             .arg(SanitizeFileName(FLehrerKuerzel))
                             .arg(FJahr)
                             .arg(FAbschnitt)
                             .arg(SanitizeFileName(FSuffix));
    // ABC, 2024, section 2 and the suffix _neu give ABC_2024_2_neu.zvq, provided SanitizeFileName
    // leaves both texts as they are. The suffix follows the section number without a separator.
    FFilename = QDir(FDir).filePath(name);
    // Second barrier after SanitizeFileName: if the name still contained a folder part, the
    // resolved folder would differ from FDir, and nothing is written or deleted.
    if (QFileInfo(FFilename).absolutePath() != QFileInfo(FDir).absoluteFilePath()) {
        FFehler =
            QStringLiteral("Für die Lehrkraft \"%1\" (ID=%2) lässt sich kein gültiger Dateiname bilden; "
                           "bitte Kürzel und Suffix prüfen.")
                .arg(FLehrerKuerzel)
                .arg(l_id);
        return;
    }
    // QFile::rename does not overwrite an existing file, so the old one has to be gone before the
    // finished file can take its name.
    if (QFileInfo::exists(FFilename) && !QFile::remove(FFilename)) {
        FFehler = QStringLiteral("Die vorhandene Datei \"%1\" kann nicht ersetzt werden.")
                      .arg(QDir::toNativeSeparators(FFilename));
        return;
    }

    // The caller's own password goes first, then the program's. With neither, the export is
    // refused, because the file would otherwise be created without a key.
    const QString kennwort = Kennwort.isEmpty() ? util::GradeFilePassword() : Kennwort;
    if (kennwort.isEmpty()) {
        FFehler = util::MissingSecretMessage(QStringLiteral("GradeFilePassword"));
        return;
    }
    const QString kopierFehler =
        QStringLiteral("Fehler beim Kopieren der Export-Vorlage in das Ziel-Verzeichnis");
    if (!QFileInfo(vorlage).isFile() || !QFileInfo(FDir).isDir()) {
        FFehler = kopierFehler;
        return;
    }

    // Filled under a temporary name, owner-only from the start (the journal takes the same rights).
    const QString teil = FFilename + QStringLiteral(".teil");
    // Removes what an interrupted run may have left; otherwise its tables would already exist when
    // the template is replayed.
    QFile::remove(teil);
    {
        // The inner block closes the file before SQLite opens it. SQLite takes an empty file for a
        // new database, so the rights set here are in force before the first byte of data arrives.
        QFile f(teil);
        if (!f.open(QIODevice::WriteOnly) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            FFehler = kopierFehler;
            f.remove();
            return;
        }
    }
    // Undoes a started file. The queries are closed before their connection, and the connection
    // before the deletion, since Windows does not delete a file that is still open. A rollback
    // journal left beside the file goes too.
    auto verwerfen = [&](const QString &grund) {
        qryExp->close();
        qryLEx->close();
        qryBKFEx->close();
        FConZVQ->close();
        QFile::remove(teil);
        QFile::remove(teil + QStringLiteral("-journal"));
        FFehler = grund;
    };

    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = teil;
    p.encryptionKey = kennwort;
    // The connection object is reused, so the previous teacher's file is let go before the next is
    // opened.
    FConZVQ->close();
    if (!FConZVQ->open(p)) {
        verwerfen(FConZVQ->lastErrorText());
        return;
    }
    // The keyed copy: the template's tables replayed into the keyed file, with their rows.
    {
        // The template's own CREATE statements are read in an order that puts tables first, so
        // indexes, views and triggers find theirs. Entries without SQL, such as automatic indexes,
        // and the names excluded by the LIKE are left to SQLite, which makes its internal objects
        // itself.
        db::ResultSet ddl;
        bool ok = FConZVQ->execute(QStringLiteral("ATTACH DATABASE ? AS vorlage KEY ''"), {vorlage}) &&
                  FConZVQ->select(QStringLiteral("SELECT type, name, sql FROM vorlage.sqlite_master "
                                                 "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                                                 "ORDER BY CASE type WHEN 'table' THEN 0 ELSE 1 END, rowid"),
                                  ddl);
        for (int i = 0; ok && i < ddl.rows.size(); ++i) {
            const QVariantList &r = ddl.rows[i];
            // The stored statement names no database and therefore creates the object in main,
            // which is the keyed file.
            ok = FConZVQ->execute(r.value(2).toString());
            if (ok && r.value(0).toString() == QLatin1String("table")) {
                const QString t = r.value(1).toString();
                // SELECT * fits because the target was just created from the same statement and
                // has the same columns in the same order. As triggers are created after the
                // tables, none of them fires during this copy.
                ok = FConZVQ->execute(
                    QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM vorlage.\"%1\"").arg(t));
            }
        }
        // A template without a single object is not usable either: it would give a file without
        // tables, and the first step would fail later with a less clear message.
        if (ok && ddl.rows.isEmpty()) {
            ok = false;
        }
        if (!ok) {
            // Read before verwerfen closes the connection that holds the text.
            const QString grund = FConZVQ->lastErrorText();
            verwerfen(kopierFehler + (grund.isEmpty() ? QString() : QStringLiteral(": ") + grund));
            return;
        }
        FConZVQ->execute(QStringLiteral("DETACH DATABASE vorlage"));
    }

    // Steps that must succeed let Abbruch through to here, and the whole file is dropped. Steps
    // that may fail catch it themselves, so their errors do not arrive.
    try {
        dateiFuellen();
    } catch (const Abbruch &a) {
        verwerfen(a.text);
        status(QString());
        fortschrittEnde();
        return;
    }
    // Queries and connection are closed before the rename: SQLite must have finished with the
    // file, and Windows refuses to rename an open one.
    qryExp->close();
    qryLEx->close();
    qryBKFEx->close();
    FConZVQ->close();
    // The final name appears only after the steps have run, so a half-filled file never carries
    // it.
    if (!QFile::rename(teil, FFilename)) {
        verwerfen(QStringLiteral("Die Notendatei \"%1\" kann nicht angelegt werden.")
                      .arg(QDir::toNativeSeparators(FFilename)));
        return;
    }
    // Taken over after success only; students of a failed file do not enter the total. One taught
    // by several teachers is counted once.
    for (const QString &s : std::as_const(slS))
        if (!slS_Total.contains(s))
            slS_Total << s;
}

// Runs the steps in a fixed order. leistungsdaten has to come before bkFaecher and sprachenfolgen,
// because it fills slS, and these two return at once when slS is empty. The subject teacher's pass
// goes before the class teacher's; the second adds just what the first has not written.
void TNotenExportImport::dateiFuellen()
{
    jahrgaenge();
    floskeln();
    floskelgruppen();
    faecher();
    teilleistungsarten();
    users();
    if (FachlehrerExport) {
        status(QStringLiteral(" als Fachlehrer"));
        leistungsdaten(false);
    }
    if (KlassenlehrerExport) {
        status(QStringLiteral(" als Klassenlehrer"));
        leistungsdaten(true);
    }
    bemerkungen();
    gesamtnoten();
    foerdermassnahmen();
    // Chooses the status text only; the rows exported are the same for each school form.
    const QString zp = FSchulform == QLatin1String("BK")   ? QStringLiteral(": BK-Abschlussdaten exportieren")
                       : FSchulform == QLatin1String("GY") ? QStringLiteral(": ZK-Daten exportieren")
                                                           : QStringLiteral(": ZP10-Daten exportieren");
    // With both roles active, the first call writes the subjects this teacher teaches and the
    // second adds the remaining ones of the same students; qryBKFEx skips those already present.
    if (ZP10_BKA_Export && FachlehrerExport) {
        status(zp);
        bkFaecher(true);
    }
    if (ZP10_BKA_Export && KlassenlehrerExport) {
        status(zp);
        bkFaecher(false);
    }
    status(QStringLiteral(": Sprachenfolgen exportieren"));
    sprachenfolgen();
    status(QString());
}

// Copies the visible grade levels with their IDs, to which the Jahrgang_ID of the student rows
// refers. Unlike the catalogue steps that follow, an error here ends the whole file.
void TNotenExportImport::jahrgaenge()
{
    status(QStringLiteral(": Jahrgänge"));
    if (!oeffneQuelle(QStringLiteral("SELECT * FROM EigeneSchule_Jahrgaenge WHERE Sichtbar=? ORDER BY ID"),
                      {QStringLiteral("+")}))
        throw Abbruch{qryS->lastError()};
    Query *t = tabelle(QStringLiteral("EigeneSchule_Jahrgaenge"));
    for (qryS->first(); !qryS->eof(); qryS->next()) {
        t->append();
        SETZEN(t, "ID", zahl(qryS.get(), "ID"));
        SETZEN(t, "InternKrz", text(qryS.get(), "InternKrz"));
        SETZEN(t, "ASDJahrgang", text(qryS.get(), "ASDJahrgang"));
        SETZEN(t, "Beschreibung", text(qryS.get(), "ASDBezeichnung"));
        SETZEN(t, "SekStufe", text(qryS.get(), "SekStufe"));
        SETZEN(t, "Sortierung", zahl(qryS.get(), "Sortierung"));
        if (!t->post())
            throw Abbruch{t->lastError()};
    }
}

// The catalogue steps below stop at their first error and leave the rest of the file to the others.
void TNotenExportImport::floskeln()
{
    status(QStringLiteral(": Floskeln"));
    try {
        if (!oeffneQuelle(QStringLiteral("SELECT * FROM Floskeln order by Kuerzel"), {}))
            return;
        Query *t = tabelle(QStringLiteral("Floskeln"));
        for (qryS->first(); !qryS->eof(); qryS->next()) {
            t->append();
            for (const char *c : {"Kuerzel", "Floskeltext", "Floskelgruppe", "Floskelfach", "Floskelniveau",
                                  "Floskeljahrgang"})
                setzen<Abbruch>(t, QLatin1String(c), text(qryS.get(), c));
            if (!t->post()) {
                // Drops the refused row and ends the step; rows posted before it stay in the file.
                t->cancel();
                return;
            }
        }
    } catch (const Abbruch &) {
        // setzen may have thrown between append and post. The cancel takes the open row back, so
        // the next step finds qryExp without a pending insert.
        qryExp->cancel();
    }
}

void TNotenExportImport::floskelgruppen()
{
    status(QStringLiteral(": Floskelgruppen"));
    try {
        if (!oeffneQuelle(QStringLiteral("SELECT * FROM Floskelgruppen order by Kuerzel"), {}))
            return;
        Query *t = tabelle(QStringLiteral("Floskelgruppen"));
        for (qryS->first(); !qryS->eof(); qryS->next()) {
            t->append();
            SETZEN(t, "Kuerzel", text(qryS.get(), "Kuerzel"));
            SETZEN(t, "Bezeichnung", text(qryS.get(), "Bezeichnung"));
            SETZEN(t, "Hauptgruppe", text(qryS.get(), "Hauptgruppe"));
            SETZEN(t, "Farbe", zahl(qryS.get(), "Farbe"));
            if (!t->post()) {
                t->cancel();
                return;
            }
        }
    } catch (const Abbruch &) {
        qryExp->cancel();
    }
}

// Takes visible subjects with an ID of 0 or more; negative IDs stay out. The first refused row
// ends the step but not the file.
void TNotenExportImport::faecher()
{
    status(QStringLiteral(": Fächer"));
    try {
        if (!oeffneQuelle(QStringLiteral("SELECT ID, FachKrz, IstSprache, MaxBemZeichen, Bezeichnung FROM "
                                         "EigeneSchule_Faecher WHERE Sichtbar=? and ID>=0 order by FachKrz"),
                          {QStringLiteral("+")}))
            return;
        Query *t = tabelle(QStringLiteral("Faecher"));
        for (qryS->first(); !qryS->eof(); qryS->next()) {
            t->append();
            SETZEN(t, "ID", zahl(qryS.get(), "ID"));
            SETZEN(t, "FachKrz", text(qryS.get(), "FachKrz"));
            SETZEN(t, "Bezeichnung", text(qryS.get(), "Bezeichnung"));
            SETZEN(t, "IstSprache", text(qryS.get(), "IstSprache"));
            SETZEN(t, "MaxBemZeichen", zahl(qryS.get(), "MaxBemZeichen"));
            if (!t->post()) {
                t->cancel();
                return;
            }
        }
    } catch (const Abbruch &) {
        qryExp->cancel();
    }
}

// The ID is kept, so that the Art_ID written by teilleistungen still leads to its kind.
void TNotenExportImport::teilleistungsarten()
{
    status(QStringLiteral(": Teilleistungsarten"));
    try {
        if (!oeffneQuelle(
                QStringLiteral("SELECT ID, Bezeichnung, Sortierung FROM K_Einzelleistungen order by "
                               "Sortierung"),
                {}))
            return;
        Query *t = tabelle(QStringLiteral("Teilleistungsarten"));
        for (qryS->first(); !qryS->eof(); qryS->next()) {
            t->append();
            SETZEN(t, "ID", zahl(qryS.get(), "ID"));
            SETZEN(t, "Bezeichnung", text(qryS.get(), "Bezeichnung"));
            SETZEN(t, "Sortierung", zahl(qryS.get(), "Sortierung"));
            if (!t->post()) {
                t->cancel();
                return;
            }
        }
    } catch (const Abbruch &) {
        qryExp->cancel();
    }
}

// Writes the settings for the receiving program into a single row. If the template brings a row
// along, the first one is overwritten, otherwise one is appended. A column that is lacking or a
// refused row ends the whole file.
void TNotenExportImport::users()
{
    Query *t = tabelle(QStringLiteral("Users"));
    if (t->isEmpty())
        t->append();
    else {
        t->first();
        t->edit();
    }
    // Yes and no are stored as "+" and "-" here; VonJG is the exception and takes 1 or 0.
    auto flag = [](bool b) { return b ? QStringLiteral("+") : QStringLiteral("-"); };
    SETZEN(t, "Schulform", FSchulform);
    SETZEN(t, "VonJG", ErweiterteNotenSI ? 1 : 0);
    SETZEN(t, "ZuweisungErlaubt", flag(ZuweisungExport));
    SETZEN(t, "US_PasswordHash", FPassword);
    SETZEN(t, "ZeigeFachBem", flag(ZeigefachMemo));
    SETZEN(t, "ZeigeFehlStd", flag(FehlstundenModus == 1));
    SETZEN(t, "ZeigeErwNotenSI", flag(ErweiterteNotenSI));
    SETZEN(t, "ZeigeKopfnoten", QStringLiteral("-"));
    SETZEN(t, "MahnungenSperren", flag(MahnungenSperren));
    SETZEN(t, "MaxZB", MaxZB);
    SETZEN(t, "MaxLELS_AUE", MaxLELS);
    SETZEN(t, "MaxASV", MaxASV);
    SETZEN(t, "MaxESF", MaxESF);
    SETZEN(t, "Lehrer_ID", FLehrer_ID);
    SETZEN(t, "FSM_S1", FehlzeitenBerechnungsmodusS1);
    SETZEN(t, "FSM_S2", FehlzeitenBerechnungsmodusS2);
    if (!t->post())
        throw Abbruch{t->lastError()};
    status(QString());
}

// Exports the subject rows with marks, in one of two roles: false selects the rows whose subject
// teacher is this teacher, true those of the students in the teacher's classes. It also records
// the students in slS. A failing query or table ends the file, a single failing row is left out.
void TNotenExportImport::leistungsdaten(bool klassenlehrer)
{
    // Year and section belong to the two markers in kAbschnittA, the first ones in the finished
    // SQL. Each condition added below appends its values after them in the same order.
    QVariantList params{FJahr, FAbschnitt};
    QString sql = QStringLiteral(
        "SELECT S.GU_ID AS GU_ID, S.Name AS Name, S.Vorname AS Vorname, S.Geschlecht AS Geschlecht, S.Klasse "
        "AS Klasse, A.AOSF AS AOSF, S.ZieldifferentesLernen AS ZieldifferentesLernen, "
        "S.ASDSchulform AS ASDSchulform, A.ID AS Abschnitt_ID, A.Schueler_ID AS Schueler_ID, L.ID AS "
        "Leistung_ID, S.ASDJahrgang AS ASDJahrgang, "
        "S.Jahrgang_ID AS Jahrgang_ID, L.Fach_ID AS Fach_ID, L.Kursart AS Kursart, L.NotenKrz AS NotenKrz, "
        "L.Warnung AS Warnung, L.FehlStd AS Fehlstd, "
        "L.uFehlStd AS uFehlstd, L.Lernentw AS Lernentw, L.Kurs_ID AS Kurs_ID, L.Sortierung AS Sortierung, "
        "F.FachKrz AS FachKrz, J.InternKrz AS InternKrz "
        "FROM Schueler S, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, "
        "EigeneSchule_Jahrgaenge J");
    if (klassenlehrer)
        sql += QStringLiteral(", Versetzung V");
    // The joins are inner ones: a row whose subject, or whose student's grade level, is not found
    // drops out. The exported section is picked by year and section number through kAbschnittA.
    sql += QStringLiteral(" WHERE S.Status IN (2,6) AND S.Gesperrt='-' AND A.Schueler_ID=S.ID AND ") +
           kAbschnittA +
           QStringLiteral(
               " AND A.WechselNr=0 AND L.Abschnitt_ID=A.ID AND (L.Hochrechnung=0 OR L.Hochrechnung IS "
               "NULL) AND L.AufZeugnis='+' AND F.ID=L.Fach_ID AND J.ID=S.Jahrgang_ID");
    if (klassenlehrer) {
        // Links the student to the class row V, which klassenlehrerBedingung tests; its third
        // condition can use A, as this query contains the section row.
        sql += QStringLiteral(" AND S.Geloescht='-' AND V.Klasse=S.Klasse");
        sql += klassenlehrerBedingung(params, true);
    } else {
        sql += QStringLiteral(" AND L.Fachlehrer=?");
        params << FLehrerKuerzel;
    }
    // One grade level per school year: subjects completed in an earlier section stay out.
    if (FAnzJGS_Jahr == 1 &&
        ((FAnzahlAbschnitte == 2 && FAbschnitt == 2) || (FAnzahlAbschnitte == 4 && FAbschnitt > 2))) {
        // Applies with two sections in section 2, with four in sections 3 and 4. In section 2 of 4
        // the condition is not added, and completed subjects are exported as well.
        sql += QStringLiteral(" AND L.VorherAbgeschl=?");
        params << QStringLiteral("-");
    }
    sql += filterSuffix(params);
    sql += QStringLiteral(" ORDER BY S.Klasse, S.Name, S.Vorname, F.FachKrz, L.ID");
    if (!oeffneQuelle(sql, params))
        throw Abbruch{qryS->lastError()};

    Query *t = tabelle(QStringLiteral("SchuelerLeistungsdaten"));
    // Asked once before the loop, because templates may lack these two columns. A SETZEN on a
    // column that does not exist would throw and lose each row.
    const bool mitKursId = t->findField(QStringLiteral("Kurs_ID")) != nullptr;
    const bool mitJahrgangIntern = t->findField(QStringLiteral("JahrgangIntern")) != nullptr;
    Query *s = qryS.get();
    fortschrittStart(s->recordCount());
    for (s->first(); !s->eof(); s->next()) {
        fortschritt();
        // Repaints the window during long results. User input stays in the queue, so the dialog
        // cannot start a second export that would use the same queries.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Noted before the duplicate test, so a student counts even if the subject row is already
        // in the file or is refused.
        const QString sid = QString::number(s->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt());
        if (!slS.contains(sid))
            slS << sid;
        const qint64 lid = s->fieldByName(QStringLiteral("Leistung_ID"))->asLargeInt();
        qryLEx->close();
        qryLEx->setParam(QStringLiteral("ID"), lid);
        // A teacher who teaches German in the own class gets that row from the first pass; in the
        // class teacher's pass its Leistung_ID is found here and skipped.
        if (qryLEx->open() && !qryLEx->isEmpty())
            continue;
        qryLEx->close();
        bool gepostet = false;
        // Guards this one row: if a column cannot be set, gepostet stays false and the row is
        // cancelled below, while the loop goes on with the next one.
        try {
            t->append();
            SETZEN(t, "Zeigen", QStringLiteral("+"));
            SETZEN(t, "Name", text(s, "Name") + QStringLiteral(", ") + text(s, "Vorname"));
            SETZEN(t, "Geschlecht", zahl(s, "Geschlecht"));
            SETZEN(t, "Klasse", text(s, "Klasse"));
            SETZEN(t, "AOSF", text(s, "AOSF"));
            SETZEN(t, "ZieldifferentesLernen", text(s, "ZieldifferentesLernen"));
            SETZEN(t, "ASDSchulform", text(s, "ASDSchulform"));
            SETZEN(t, "AktSchuljahr", FJahr);
            SETZEN(t, "AktAbschnitt", FAbschnitt);
            SETZEN(t, "ASDJahrgang", text(s, "ASDJahrgang"));
            SETZEN(t, "Jahrgang_ID", zahl(s, "Jahrgang_ID"));
            SETZEN(t, "Fach_ID", zahl(s, "Fach_ID"));
            SETZEN(t, "FachBez", text(s, "FachKrz"));
            SETZEN(t, "KursartKrz", text(s, "Kursart"));
            SETZEN(t, "NotenKrz", text(s, "NotenKrz"));
            SETZEN(t, "Warnung", text(s, "Warnung"));
            SETZEN(t, "Fehlstd", zahl(s, "Fehlstd"));
            SETZEN(t, "uFehlstd", zahl(s, "uFehlstd"));
            SETZEN(t, "Lernentw", text(s, "Lernentw"));
            SETZEN(t, "Schueler_ID", sid.toLongLong());
            SETZEN(t, "Abschnitt_ID", zahl(s, "Abschnitt_ID"));
            SETZEN(t, "Leistung_ID", lid);
            SETZEN(t, "S_GUID", text(s, "GU_ID"));
            SETZEN(t, "Modifiziert", false);
            // Without a course both course columns stay unset. With one, the short name is looked
            // up, and a course that no longer exists is passed over without losing the row.
            if (!leer(s, "Kurs_ID")) {
                qryS_Kurse->close();
                qryS_Kurse->setParam(QStringLiteral("ID"), zahl(s, "Kurs_ID"));
                if (qryS_Kurse->open() && !qryS_Kurse->isEmpty()) {
                    SETZEN(t, "KurzBez", text(qryS_Kurse.get(), "KurzBez"));
                    if (mitKursId)
                        SETZEN(t, "Kurs_ID", zahl(qryS_Kurse.get(), "ID"));
                }
                qryS_Kurse->close();
            }
            SETZEN(t, "Sortierung", zahl(s, "Sortierung"));
            if (mitJahrgangIntern)
                SETZEN(t, "JahrgangIntern", text(s, "InternKrz"));
            // Looked up by section and subject; without an entry the column stays unset.
            if (ZuweisungExport) {
                qryS_ZW->close();
                qryS_ZW->setParam(QStringLiteral("AID"), zahl(s, "Abschnitt_ID"));
                qryS_ZW->setParam(QStringLiteral("FID"), zahl(s, "Fach_ID"));
                if (qryS_ZW->open() && !qryS_ZW->isEmpty())
                    SETZEN(t, "Zuweisung", text(qryS_ZW.get(), "Kursart"));
                qryS_ZW->close();
            }
            gepostet = t->post();
        } catch (const Abbruch &) {
        }
        // The cancel clears the insert left open by an exception or a refused post, so that the
        // next append starts from a clean state. FCntRec counts the rows actually written.
        if (!gepostet)
            t->cancel();
        else
            ++FCntRec;
        if (Teilleistungen_Export)
            teilleistungen(lid);
    }
    fortschrittEnde();
}

// Runs in the middle of leistungsdaten's loop, where qryS and qryExp are both in use. It therefore
// reads through its own query qryS_TL and inserts straight through the connection.
void TNotenExportImport::teilleistungen(qint64 leistungId)
{
    qryS_TL->close();
    qryS_TL->setParam(QStringLiteral("LID"), leistungId);
    if (!qryS_TL->open())
        return;
    Query *q = qryS_TL.get();
    for (q->first(); !q->eof(); q->next()) {
        // An empty mark is stored as NULL rather than as an empty text.
        const QString note = text(q, "NotenKrz");
        // A row the file refuses (e.g. written before) is skipped alone.
        FConZVQ->execute(
            QStringLiteral("insert into Teilleistungen (ID, Art_ID, Leistung_ID, NotenKrz) values (?,?,?,?)"),
            {q->fieldByName(QStringLiteral("ID"))->asLargeInt(), zahl(q, "Art_ID"), leistungId,
             note.isEmpty() ? QVariant() : QVariant(note)});
    }
    qryS_TL->close();
}

// Exports the remark rows of the teacher's classes, selected by the class teacher condition
// whatever KlassenlehrerExport says. A refused row ends the whole file here, unlike in
// gesamtnoten.
void TNotenExportImport::bemerkungen()
{
    status(QStringLiteral(": Bemerkungen"));
    // The two "-" belong to Geloescht and Gesperrt, which stand before kAbschnittA in this SQL;
    // year and section follow as the third and fourth values.
    QVariantList params{QStringLiteral("-"), QStringLiteral("-"), FJahr, FAbschnitt};
    QString sql =
        QStringLiteral("SELECT B.ID AS ID, B.Abschnitt_ID AS Abschnitt_ID, B.ASV AS ASV, B.LELS AS LELS, "
                       "B.AUE AS AUE, B.ESF AS ESF, B.BemerkungFSP AS BemerkungFSP, "
                       "B.BemerkungVersetzung AS BemerkungVersetzung, A.ZeugnisBem AS ZeugnisBem FROM "
                       "Schueler S, SchuelerLernabschnittsdaten A, "
                       "SchuelerLD_PSFachBem B, Versetzung V WHERE S.Geloescht=? AND S.Gesperrt=? AND "
                       "S.Status IN (2,6) AND A.Schueler_ID=S.ID AND ") +
        kAbschnittA + QStringLiteral(" AND B.Abschnitt_ID=A.ID AND V.Klasse=S.Klasse");
    sql += klassenlehrerBedingung(params, true);
    sql += filterSuffix(params);
    sql += QStringLiteral(" ORDER BY S.Klasse, S.Name, S.Vorname, B.ID");
    if (!oeffneQuelle(sql, params))
        throw Abbruch{qryS->lastError()};
    Query *t = tabelle(QStringLiteral("SchuelerLD_PSFachBem"));
    Query *s = qryS.get();
    fortschrittStart(s->recordCount());
    for (s->first(); !s->eof(); s->next()) {
        fortschritt();
        const qint64 id = s->fieldByName(QStringLiteral("ID"))->asLargeInt();
        // Searches the rows of the file, including those appended in this loop, so an ID that the
        // join returns twice is written once.
        if (t->locate(QStringLiteral("ID"), id))
            continue;
        t->append();
        SETZEN(t, "ID", id);
        SETZEN(t, "Abschnitt_ID", zahl(s, "Abschnitt_ID"));
        SETZEN(t, "ASV", text(s, "ASV"));
        SETZEN(t, "LELS", text(s, "LELS"));
        SETZEN(t, "AUE", text(s, "AUE"));
        SETZEN(t, "ESF", text(s, "ESF"));
        SETZEN(t, "ZeugnisBem", text(s, "ZeugnisBem"));
        if (!t->post())
            throw Abbruch{t->lastError()};
    }
    fortschrittEnde();
}

// Writes one row per student section into Kopfnoten for the teacher's classes. A row that cannot
// be written is left out alone; a failing query or table ends the file.
void TNotenExportImport::gesamtnoten()
{
    status(QStringLiteral(": Gesamtnoten"));
    QVariantList params{FJahr, FAbschnitt};
    QString sql =
        QStringLiteral(
            "SELECT S.GU_ID AS GU_ID, S.Name AS Name, S.Vorname AS Vorname, S.Geschlecht AS Geschlecht, "
            "S.Klasse AS Klasse, S.ASDJahrgang AS ASDJahrgang, S.Jahrgang_ID AS Jahrgang_ID, "
            "S.Uebergangsempfehlung_JG5 AS Uebergangsempfehlung_JG5, A.ID AS Abschnitt_ID, A.Schueler_ID AS "
            "Schueler_ID, A.Gesamtnote_GS AS Gesamtnote_GS, "
            "A.Gesamtnote_NW AS Gesamtnote_NW, A.SumFehlStd AS SumFehlStd, A.SumFehlStdU AS SumFehlStdU FROM "
            "Schueler S, SchuelerLernabschnittsdaten A, "
            "Versetzung V WHERE S.Geloescht='-' AND S.Gesperrt='-' AND S.Status IN (2,6) AND "
            "A.Schueler_ID=S.ID AND ") +
        kAbschnittA + QStringLiteral(" AND A.WechselNr=0 AND V.Klasse=S.Klasse");
    sql += klassenlehrerBedingung(params, true);
    sql += filterSuffix(params);
    sql += QStringLiteral(" ORDER BY S.Klasse, S.Name, S.Vorname");
    if (!oeffneQuelle(sql, params))
        throw Abbruch{qryS->lastError()};
    Query *t = tabelle(QStringLiteral("Kopfnoten"));
    Query *s = qryS.get();
    fortschrittStart(s->recordCount());
    for (s->first(); !s->eof(); s->next()) {
        fortschritt();
        bool gepostet = false;
        try {
            t->append();
            SETZEN(t, "Abschnitt_ID", zahl(s, "Abschnitt_ID"));
            SETZEN(t, "S_GUID", text(s, "GU_ID"));
            SETZEN(t, "Name", text(s, "Name") + QStringLiteral(", ") + text(s, "Vorname"));
            SETZEN(t, "Geschlecht", zahl(s, "Geschlecht"));
            SETZEN(t, "Klasse", text(s, "Klasse"));
            // An empty recommendation leaves the column untouched, so a template without this
            // column loses only the rows that do have a value.
            if (!text(s, "Uebergangsempfehlung_JG5").isEmpty())
                SETZEN(t, "Uebergangsempfehlung_JG5", text(s, "Uebergangsempfehlung_JG5"));
            SETZEN(t, "ASDJahrgang", text(s, "ASDJahrgang"));
            SETZEN(t, "Jahrgang_ID", zahl(s, "Jahrgang_ID"));
            SETZEN(t, "Modifiziert", false);
            // These five in one guard: a column the file lacks leaves the rest unset, the row goes in.
            try {
                SETZEN(t, "IstKlassenlehrer", true);
                // NULL must not become a number: zahl returns an int, so both overall marks are
                // skipped when they have no value, and the column stays unset.
                if (!leer(s, "Gesamtnote_NW"))
                    SETZEN(t, "Gesamtnote_NW", zahl(s, "Gesamtnote_NW"));
                if (!leer(s, "Gesamtnote_GS"))
                    SETZEN(t, "Gesamtnote_GS", zahl(s, "Gesamtnote_GS"));
                SETZEN(t, "SumFehlstd", zahl(s, "SumFehlStd"));
                SETZEN(t, "SumFehlstdU", zahl(s, "SumFehlStdU"));
            } catch (const Abbruch &) {
            }
            gepostet = t->post();
        } catch (const Abbruch &) {
        }
        // Takes back the pending row after an exception or a refused post, before the next append.
        if (!gepostet)
            t->cancel();
    }
    fortschrittEnde();
}

// Exports the support plans not yet closed, for the teacher's classes. The step is optional and
// tolerant: a failing query, column or row ends it, the plans posted so far remain, and the rest
// of the file is still written.
void TNotenExportImport::foerdermassnahmen()
{
    status(QStringLiteral(": Fördermassnahmen"));
    if (!Foerdermassnahmen_Export)
        return;
    // Support plans hang on a section row; joining it also serves the deputy's condition.
    QVariantList params{FJahr, FAbschnitt};
    QString sql =
        QStringLiteral(
            "SELECT S.GU_ID AS S_GUID, S.Name AS Name, S.Vorname AS Vorname, F.GU_ID AS GU_ID, "
            "F.DatumAngelegt AS DatumAngelegt, F.Lehrer_ID AS Lehrer_ID, "
            "F.Inhaltl_Prozessbez_Komp AS Inhaltl_Prozessbez_Komp, F.Methodische_Komp AS Methodische_Komp, "
            "F.Lern_Arbeitsverhalten AS Lern_Arbeitsverhalten, "
            "F.Massn_Inhaltl_Prozessbez_Komp AS Massn_Inhaltl_Prozessbez_Komp, F.Massn_Methodische_Komp AS "
            "Massn_Methodische_Komp, F.Massn_Lern_Arbeitsverhalten AS Massn_Lern_Arbeitsverhalten, "
            "F.Verantwortlichkeit_Eltern AS Verantwortlichkeit_Eltern, F.Verantwortlichkeit_Schueler AS "
            "Verantwortlichkeit_Schueler, F.Zeitrahmen_von_Datum AS Zeitrahmen_von_Datum, "
            "F.Zeitrahmen_bis_Datum AS Zeitrahmen_bis_Datum, F.Ueberpruefung_Datum AS Ueberpruefung_Datum, "
            "F.Naechstes_Beratungsgespraech AS Naechstes_Beratungsgespraech, "
            "F.EingabeFertig AS EingabeFertig, F.Faecher AS Faecher FROM Schueler S, "
            "SchuelerLernabschnittsdaten A, "
            "SchuelerFoerderempfehlungen F, Versetzung V WHERE S.Geloescht='-' AND S.Gesperrt='-' AND "
            "S.Status IN (2,6) AND A.Schueler_ID=S.ID AND ") +
        kAbschnittA +
        QStringLiteral(" AND F.Abschnitt_ID=A.ID AND V.Klasse=S.Klasse AND F.Abgeschlossen='-'");
    sql += klassenlehrerBedingung(params, true);
    sql += filterSuffix(params);
    sql += QStringLiteral(" ORDER BY S.Klasse, S.Name, S.Vorname, F.GU_ID");
    try {
        if (!oeffneQuelle(sql, params))
            return;
        Query *t = tabelle(QStringLiteral("Foerdermassnahmen"));
        Query *s = qryS.get();
        fortschrittStart(s->recordCount());
        for (s->first(); !s->eof(); s->next()) {
            fortschritt();
            t->append();
            SETZEN(t, "S_GUID", text(s, "S_GUID"));
            SETZEN(t, "GU_ID", text(s, "GU_ID"));
            // A date without a value stays unset, as do the four dates further down.
            if (!leer(s, "DatumAngelegt"))
                SETZEN(t, "DatumAngelegt", s->fieldByName(QStringLiteral("DatumAngelegt"))->asDateTime());
            SETZEN(t, "Jahr", FJahr);
            SETZEN(t, "Abschnitt", FAbschnitt);
            SETZEN(t, "Lehrer_ID", zahl(s, "Lehrer_ID"));
            for (const char *c :
                 {"Inhaltl_Prozessbez_Komp", "Methodische_Komp", "Lern_Arbeitsverhalten",
                  "Massn_Inhaltl_Prozessbez_Komp", "Massn_Methodische_Komp", "Massn_Lern_Arbeitsverhalten",
                  "Verantwortlichkeit_Eltern", "Verantwortlichkeit_Schueler"})
                setzen<Abbruch>(t, QLatin1String(c), text(s, c));
            for (const char *c : {"Zeitrahmen_von_Datum", "Zeitrahmen_bis_Datum", "Ueberpruefung_Datum",
                                  "Naechstes_Beratungsgespraech"})
                if (!leer(s, c))
                    setzen<Abbruch>(t, QLatin1String(c), s->fieldByName(QLatin1String(c))->asDateTime());
            SETZEN(t, "EingabeFertig", text(s, "EingabeFertig"));
            SETZEN(t, "Faecher", text(s, "Faecher"));
            if (!t->post()) {
                t->cancel();
                break;
            }
        }
    } catch (const Abbruch &) {
        // Covers a column error after append; the open row is dropped before the next step reuses
        // qryExp.
        qryExp->cancel();
    }
    fortschrittEnde();
}

// Copies examination subjects for the students in slS, so leistungsdaten must have run. With true
// just the rows of this teacher are taken, with false those of any teacher. Rows that name no
// section are included beside those of the exported one.
void TNotenExportImport::bkFaecher(bool nurFachlehrer)
{
    if (slS.isEmpty())
        return;
    QVariantList params;
    for (const QString &s : std::as_const(slS))
        params << s.toLongLong();
    // The order follows the SQL: for 3 students the markers 1 to 3 take their IDs, 4 and 5 year
    // and section, and 6, if added below, the teacher's ID.
    params << FJahr << FAbschnitt;
    QString sql =
        QStringLiteral("select BKF.* from SchuelerBKFaecher BKF where BKF.Schueler_ID in (%1) and "
                       "(BKF.Schuljahresabschnitts_ID IN (SELECT ID FROM Schuljahresabschnitte WHERE "
                       "Jahr=? AND Abschnitt=?) or BKF.Schuljahresabschnitts_ID is null)")
            .arg(marken(slS.size()));
    if (nurFachlehrer) {
        sql += QStringLiteral(" and BKF.Fachlehrer_ID=?");
        params << FLehrer_ID;
    }
    sql += QStringLiteral(" order by BKF.Schueler_ID, BKF.Fach_ID");
    if (!oeffneQuelle(sql, params))
        return;
    // A template without this table just skips the step. Once the table is open, a refused row or
    // a failing duplicate test ends the whole file.
    Query *t = nullptr;
    try {
        t = tabelle(QStringLiteral("SchuelerBKFaecher"));
    } catch (const Abbruch &) {
        return;
    }
    Query *s = qryS.get();
    fortschrittStart(int(slS.size()));
    for (s->first(); !s->eof(); s->next()) {
        fortschritt();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Student and subject together identify a row here. The test runs against the file itself,
        // so it covers the rows of the first call as well as those appended in this loop.
        qryBKFEx->close();
        qryBKFEx->setParam(QStringLiteral("SID"),
                           s->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt());
        qryBKFEx->setParam(QStringLiteral("FID"), s->fieldByName(QStringLiteral("Fach_ID"))->asLargeInt());
        if (!qryBKFEx->open())
            throw Abbruch{qryBKFEx->lastError()};
        const bool da = !qryBKFEx->isEmpty();
        qryBKFEx->close();
        if (da)
            continue;
        t->append();
        CopyRecord(s, t);
        // The school keys terms by ID; the file carries year and section.
        if (!leer(s, "Schuljahresabschnitts_ID")) {
            if (Field *f = t->findField(QStringLiteral("Jahr")))
                f->setValue(FJahr);
            if (Field *f = t->findField(QStringLiteral("Abschnitt")))
                f->setValue(FAbschnitt);
        }
        if (!t->post())
            throw Abbruch{t->lastError()};
    }
    fortschrittEnde();
}

// Copies the language sequences of the students in slS, in the order of student and sequence
// number. It needs no duplicate test: dateiFuellen calls it once per file, and slS holds each ID
// once.
void TNotenExportImport::sprachenfolgen()
{
    if (slS.isEmpty())
        return;
    QVariantList params;
    for (const QString &s : std::as_const(slS))
        params << s.toLongLong();
    if (!oeffneQuelle(QStringLiteral("select * from SchuelerSprachenfolge where Schueler_ID in (%1) order by "
                                     "Schueler_ID, ReihenfolgeNr, ID")
                          .arg(marken(slS.size())),
                      params))
        return;
    // As in bkFaecher, a table that cannot be opened skips the step quietly, while a refused row
    // later on ends the whole file.
    Query *t = nullptr;
    try {
        t = tabelle(QStringLiteral("SchuelerSprachenfolge"));
    } catch (const Abbruch &) {
        return;
    }
    Query *s = qryS.get();
    fortschrittStart(int(slS.size()));
    for (s->first(); !s->eof(); s->next()) {
        fortschritt();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        t->append();
        CopyRecord(s, t);
        if (!t->post())
            throw Abbruch{t->lastError()};
    }
    fortschrittEnde();
}
