/*
 * Moves grades between the database and a workbook whose column order is set by Titel(). The
 * export fills the first seven columns, and the import addresses its cells by the same fixed
 * numbers, so a change of order touches all three places. The dataset overload of Exportieren
 * gathers IDs and hands them to the other one, which queries per student and saves at the end.
 * Importieren finds the student's section for each row, then updates or creates the grade record
 * and appends the remark. Callers read Fehler after a false result.
 */
#include "exports/weitere/excelnoten.h"

#include <QDate>
#include <QFile>

#include "core/school/notenschreiben.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/sqlutils.h"
#include "exports/weitere/listenlauf.h"
#include "core/util/gradenotation.h"
#include "ui/spreadsheet.h"

namespace excelnoten_detail {

// Accepts a real date, a date-time or text, since a value may arrive as any of these. An invalid
// QDate stands for "no date", and the callers test it with isValid().
QDate alsDatum(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString s = v.toString().trimmed();
    // Tried in order, the first valid reading wins: "5.3.2010" fails the two-digit pattern and is
    // taken by the second.
    for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // a date-time text: its date part
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return d;
    return {};
}

// Cell text as the sheet shows it; dates as dates.
QString zelle(const SpreadsheetWorkbook &wb, int row, int col)
{
    return wb.displayText(0, row, col).trimmed();
}

QDate zellDatum(const SpreadsheetWorkbook &wb, int row, int col)
{
    const SpreadsheetWorkbook::Cell *c = wb.cell(0, row, col);
    if (!c)
        return {};
    if (c->kind == SpreadsheetWorkbook::DateTime)
        return c->value.toDateTime().date();
    // Counting from 30 December 1899 matches the sheet's serials from 1 March 1900 on: 40242 gives
    // 5 March 2010. The cast drops a time of day held in the fraction.
    if (c->kind == SpreadsheetWorkbook::Number || c->kind == SpreadsheetWorkbook::Integer) {
        // a serial number of the 1900 date system
        return QDate(1899, 12, 30).addDays(qint64(c->value.toDouble()));
    }
    return alsDatum(c->value);
}

} // namespace excelnoten_detail

const QStringList &TExcelNoten::Titel()
{
    static const QStringList t = {"Name", "Vorname", "Geburtsdatum", "Klasse", "Fach",
                                  "Kursart", "Note", "Punkte", "ZeugnisBemerkung"};
    return t;
}

void TExcelNoten::schritt()
{
    // Starts from 0, so the first step reports 1; after 100 the next one is 1 again.
    FPos = FPos >= 100 ? 1 : FPos + 1;
    if (Fortschritt)
        Fortschritt(FPos);
}

bool TExcelNoten::Exportieren(db::Dataset &liste, const QString &datei)
{
    // The IDs are collected first, and the inner block ends the walk before the queries start, so
    // the list's controls are already enabled again by then. An inactive list or one without an ID
    // column leaves the IDs empty, which still gives a workbook with its heading row.
    QList<qint64> ids;
    {
        TListenLauf lauf(liste);
        if (liste.isActive())
            for (liste.first(); !liste.eof(); liste.next())
                if (const db::Field *f = liste.findField(QStringLiteral("ID")))
                    ids << f->asString().toLongLong();
    }
    return Exportieren(ids, datei);
}

bool TExcelNoten::Exportieren(const QList<qint64> &schuelerIDs, const QString &datei)
{
    using namespace excelnoten_detail;
    Fehler.clear();
    Zeilen = 0;
    FPos = 0;
    SpreadsheetWorkbook wb;
    for (int c = 0; c < Titel().size(); ++c)
        wb.writeText(0, 0, c, Titel().at(c));
    // Runs once per student, so the rows follow the order of the given IDs and the ORDER BY sorts
    // only within one student. The joins leave out a student who has no class or no grade record
    // in this section.
    auto st = FConn ? FConn->prepare(
                          QStringLiteral("SELECT S.Name, S.Vorname, S.Geburtsdatum, K.Klasse, F.FachKrz, L.Kursart, "
                                         "L.NotenKrz FROM Schueler S, EigeneSchule_Faecher F, "
                                         "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, Klassen K "
                                         "WHERE S.ID=:SID and A.Schuljahresabschnitts_ID=:SJA and A.Schueler_ID=S.ID "
                                         "and A.WechselNr=0 and L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID and "
                                         "K.ID=A.Klassen_ID ORDER BY K.Klasse, S.Name, S.Vorname, F.FachKrz"))
                    : nullptr;
    // Null has two causes, no connection or a failed prepare, and only the second has an error
    // text to fetch.
    if (!st) {
        Fehler = FConn ? FConn->lastErrorText() : QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    int row = 1;
    for (qint64 id : schuelerIDs) {
        schritt();
        st->reset();
        st->bind(QStringLiteral("SID"), id);
        st->bind(QStringLiteral("SJA"), SJA_ID);
        if (!st->exec()) {
            Fehler = st->error().message;
            return false;
        }
        while (st->next()) {
            // The seven selected columns match the first seven headings by position. Punkte and
            // ZeugnisBemerkung get a heading only and stay free for the import.
            for (int c = 0; c < 7; ++c) {
                const QVariant v = st->value(c);
                if (c == 2) {
                    const QDate d = alsDatum(v);
                    if (d.isValid())
                        wb.writeDateTime(0, row, c, QDateTime(d, QTime(0, 0)));
                    continue;
                }
                // Null and empty values leave the cell unwritten, so a missing grade reads back as
                // empty. The rest is written as text.
                if (!v.isNull() && !v.toString().isEmpty())
                    wb.writeText(0, row, c, v.toString());
            }
            ++row;
            ++Zeilen;
        }
    }
    // The workbook is built in memory up to here, so an earlier database error returns without
    // having written the file.
    if (!wb.saveXlsx(datei, &Fehler))
        return false;
    QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool TExcelNoten::Importieren(const QString &datei, bool anlegen)
{
    using namespace excelnoten_detail;
    Fehler.clear();
    Meldungen.clear();
    Geaendert = 0;
    FPos = 0;
    if (!FConn) {
        Fehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    SpreadsheetWorkbook wb;
    if (!wb.load(datei, &Fehler))
        return false;

    // Needed only to create records; existing ones are found through the join on FachKrz. When two
    // subjects share an abbreviation, the first row returned wins.
    QHash<QString, qint64> faecher; // FachKrz -> ID
    {
        db::ResultSet rs;
        if (!FConn->select(QStringLiteral("select ID,FachKrz from EigeneSchule_Faecher"), rs)) {
            Fehler = FConn->lastErrorText();
            return false;
        }
        for (const auto &r : rs.rows)
            if (!faecher.contains(r.at(1).toString()))
                faecher.insert(r.at(1).toString(), r.at(0).toLongLong());
    }
    const QString grund = QStringLiteral("select L.ID from SchuelerLeistungsdaten L, EigeneSchule_Faecher F "
                                         "where L.Abschnitt_ID=:AID and F.FachKrz=:FK and L.Fach_ID=F.ID");
    // Two statements are needed because in SQL "Kursart=:KA" never matches NULL. A row without
    // course type therefore finds only records that have none either.
    auto ohneKA = FConn->prepare(grund + QStringLiteral(" and L.Kursart is null order by L.ID"));
    auto mitKA = FConn->prepare(grund + QStringLiteral(" and L.Kursart=:KA order by L.ID"));
    // A student is identified by exact name, first name and birth date together. If several
    // sections match, the lowest ID is taken, because only the first row is read.
    auto schueler = FConn->prepare(QStringLiteral(
        "select A.ID from SchuelerLernabschnittsdaten A, Schueler S where A.Schueler_ID=S.ID and "
        "A.Schuljahresabschnitts_ID=:SJA and A.WechselNr=0 and (A.Hochrechnung=0 or A.Hochrechnung is null) and "
        "S.Status=2 and S.Geloescht='-' and S.Name=:N and S.Vorname=:V and S.Geburtsdatum=:G order by A.ID"));
    if (!ohneKA || !mitKA || !schueler) {
        Fehler = FConn->lastErrorText();
        return false;
    }
    if (!FConn->begin()) {
        Fehler = FConn->lastErrorText();
        return false;
    }
    // Common way out once the transaction is open. The error text is passed in before the rollback
    // runs, the counter returns to 0 because nothing stays stored, and the false result lets
    // callers return it directly.
    auto abbruch = [this](const QString &text) {
        Fehler = text;
        FConn->rollback();
        Geaendert = 0;
        return false;
    };
    // Remembers the student of the previous row, so consecutive rows of one student cost a single
    // lookup. A failed lookup is kept as -1 as well, and each of that student's rows is still
    // reported.
    QString lName, lVorname;
    QDate lDatum;
    bool erste = true;
    qint64 abschnitt = -1;
    // Row 0 holds the headings. The first row with an empty name ends the import, so rows below
    // such a gap are not read.
    for (int r = 1;; ++r) {
        const QString name = zelle(wb, r, 0);
        if (name.isEmpty())
            break;
        schritt();
        // Messages count rows as the sheet does, from 1: r = 1 is reported as "Zeile 2".
        const int nr = r + 1;
        const QString vorname = zelle(wb, r, 1);
        const QDate datum = zellDatum(wb, r, 2);
        const QString fach = zelle(wb, r, 4);
        const QString kursart = zelle(wb, r, 5);
        QString note = zelle(wb, r, 6);
        // A grade takes precedence: points are looked at only when the grade cell is empty.
        const QString punkte = note.isEmpty() ? zelle(wb, r, 7) : QString();
        const QString bem = zelle(wb, r, 8);
        if (fach.isEmpty()) {
            Meldungen << QStringLiteral("Zeile %1: kein Fach angegeben").arg(nr);
            continue;
        }
        // This leaves the row before the remark is handled, so a remark is stored only from a row
        // that also has a grade or points.
        if (note.isEmpty() && punkte.isEmpty()) {
            Meldungen << QStringLiteral("Zeile %1: weder Note noch Punkte angegeben").arg(nr);
            continue;
        }
        if (erste || name != lName || vorname != lVorname || datum != lDatum) {
            erste = false;
            lName = name;
            lVorname = vorname;
            lDatum = datum;
            abschnitt = -1;
            // Without a valid birth date no query is made; the section stays -1 and the message
            // below names the missing date.
            if (datum.isValid()) {
                schueler->reset();
                schueler->bind(QStringLiteral("SJA"), SJA_ID);
                schueler->bind(QStringLiteral("N"), name);
                schueler->bind(QStringLiteral("V"), vorname);
                schueler->bind(QStringLiteral("G"), datum);
                if (!schueler->exec())
                    return abbruch(schueler->error().message);
                if (schueler->next())
                    abschnitt = schueler->value(0).toLongLong();
            }
        }
        if (abschnitt < 0) {
            Meldungen << QStringLiteral("Zeile %1: Schüler \"%2, %3\" (%4) mit Lernabschnitt nicht gefunden")
                             .arg(nr)
                             .arg(name, vorname, datum.isValid() ? datum.toString(QStringLiteral("dd.MM.yyyy"))
                                                                 : QStringLiteral("ohne gültiges Geburtsdatum"));
            continue;
        }
        // Points are present only if the grade was empty. Invalid points leave it empty, so the
        // grade step is passed over while the remark is still stored.
        if (!punkte.isEmpty()) {
            if (IstGueltigePunktzahl(punkte))
                note = PunkteZuNote(punkte);
            else
                Meldungen << QStringLiteral("Zeile %1: Punkte \"%2\" ungültig").arg(nr).arg(punkte);
        }
        // Accepted in addition to whatever IstGueltigeNote allows; the comparison is
        // case-sensitive.
        static const QStringList kSonder = {"NE", "NB", "NT", "LM", "AM"};
        if (!note.isEmpty()) {
            if (!IstGueltigeNote(note) && !kSonder.contains(note)) {
                Meldungen << QStringLiteral("Zeile %1: Note \"%2\" ungültig").arg(nr).arg(note);
            } else {
                db::Statement *s = kursart.isEmpty() ? ohneKA.get() : mitKA.get();
                s->reset();
                s->bind(QStringLiteral("AID"), abschnitt);
                s->bind(QStringLiteral("FK"), fach);
                if (!kursart.isEmpty())
                    s->bind(QStringLiteral("KA"), kursart);
                if (!s->exec())
                    return abbruch(s->error().message);
                // Only the first match, the one with the lowest ID, is updated when several
                // records fit.
                if (s->next()) {
                    const qint64 lid = s->value(0).toLongLong();
                    // The fragment from NoteSetzenSql() must hold exactly one placeholder, because
                    // the list binds the grade first and the record ID second.
                    if (!FConn->execute(QStringLiteral("update SchuelerLeistungsdaten set %1 where ID=?")
                                            .arg(NoteSetzenSql()),
                                        QVariantList{note, lid}))
                        return abbruch(FConn->lastErrorText());
                    ++Geaendert;
                } else if (!anlegen) {
                    Meldungen << QStringLiteral("Zeile %1: keine Leistungsdaten für Fach \"%2\"%3")
                                     .arg(nr)
                                     .arg(fach, kursart.isEmpty() ? QString()
                                                                  : QStringLiteral(" mit Kursart \"%1\"").arg(kursart));
                } else if (!faecher.contains(fach)) {
                    Meldungen << QStringLiteral("Zeile %1: Fach \"%2\" unbekannt").arg(nr).arg(fach);
                } else {
                    QString err;
                    // An ID of 0 or less counts as failure and rolls back the whole import, with
                    // the reason in err.
                    const qint64 neu = GetNextID(FConn, QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("ID"), &err);
                    if (neu <= 0)
                        return abbruch(err);
                    // An empty course type is stored as NULL, not as empty text, so that the
                    // statement for rows without course type finds this record next time.
                    if (!FConn->execute(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, "
                                                       "Hochrechnung, Kursart, NotenKrz) values (?, ?, ?, 0, ?, ?)"),
                                        QVariantList{neu, abschnitt, faecher.value(fach),
                                                     kursart.isEmpty() ? QVariant() : QVariant(kursart), note}))
                        return abbruch(FConn->lastErrorText());
                    ++Geaendert;
                }
            }
        }
        if (!bem.isEmpty()) {
            // The remark is read afresh for each row, so several rows of one student add up: "A"
            // in the first and "B" in the second give "A. B".
            const QVariant alt = FConn->scalar(
                QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?"), {abschnitt});
            // A failed read must stop here. Its empty result would otherwise look like "no remark
            // yet", and the update would replace the stored text.
            if (!FConn->lastError().isEmpty())
                return abbruch(FConn->lastErrorText());
            QString text = alt.toString().trimmed();
            if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
                text += QStringLiteral(". ");
            text += bem;
            if (!FConn->execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=? where ID=?"),
                                QVariantList{text, abschnitt}))
                return abbruch(FConn->lastErrorText());
            // Grade and remark count separately, so one row can add 2.
            ++Geaendert;
        }
    }
    // A failed commit takes the same way out as the other errors and resets the counter.
    if (!FConn->commit())
        return abbruch(FConn->lastErrorText());
    return true;
}
