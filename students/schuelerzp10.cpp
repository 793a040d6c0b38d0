/*
 * Fills the SchuelerZP10 rows of a student from the grades of a section and carries the final
 * grades back into SchuelerLeistungsdaten. Both bulk methods do their writing inside a
 * ZP10Transaktion, stop at the first failed statement and report it once at the end. Edits and
 * deletions made through the dataset pass SperrePruefen first. Aktualisiere_Daten and Loeschen
 * write by SQL past the dataset, so they reopen it afterwards with the ID that Lese_Daten stored.
 */
#include "students/schuelerzp10.h"

#include <QProgressBar>
#include <QVariant>
#include <memory>

#include "core/school/notenschreiben.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/schueler.h"
#include "students/schuelerleistung.h"
#include "students/schuelerobjekte.h"

namespace {

const QString zpKGesperrt = QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt");
const QString zpKKeinRecht =
    QStringLiteral("Die Bearbeitung ist nicht möglich, Sie haben kein Recht, Leistungsdaten zu ändern");

// The caller's transaction when one is open, else an own one.
class ZP10Transaktion
{
public:
    // Whoever opened the transaction ends it: if the caller has one open, ok and commit simply
    // report true and the caller still has to commit.
    explicit ZP10Transaktion(db::Connection &c) : m_eigene(!c.inTransaction())
    {
        if (m_eigene)
            m_t = std::make_unique<db::Transaction>(c);
    }
    bool ok() const { return !m_eigene || (m_t && m_t->isActive()); }
    bool commit() { return !m_eigene || m_t->commit(); }

private:
    bool m_eigene;
    std::unique_ptr<db::Transaction> m_t;
};

QVariant zpWert(const db::ResultSet &rs, int zeile, const char *spalte)
{
    const int i = rs.indexOf(QString::fromLatin1(spalte));
    return i < 0 || zeile >= rs.rows.size() ? QVariant() : rs.rows.at(zeile).at(i);
}

// NULL, an unknown column and a missing row all become an empty string, so the flag comparisons
// below need no NULL test of their own.
QString zpText(const db::ResultSet &rs, int zeile, const char *spalte)
{
    const QVariant v = zpWert(rs, zeile, spalte);
    return v.isNull() ? QString() : v.toString();
}

// "2+" and "2-" become "2"; NULL when nothing is left.
QVariant zpNote(QString note)
{
    // At most one plus and one minus are taken out, wherever they stand, so a lone "-" ends as
    // NULL.
    const int plus = note.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        note.remove(plus, 1);
    const int minus = note.indexOf(QLatin1Char('-'));
    if (minus >= 0)
        note.remove(minus, 1);
    note = note.trimmed();
    return note.isEmpty() ? QVariant() : QVariant(note);
}

void zpFehler(const QString &text)
{
    util::MessageDialog(QStringLiteral("Die Daten der ZP 10 konnten nicht geschrieben werden.") +
                            (text.isEmpty() ? QString() : QStringLiteral("\n") + text),
                        util::mtError, util::mbOK);
}

} // namespace

TSchuelerZP10::TSchuelerZP10(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

QString TSchuelerZP10::NotenSpalte(QChar NotenArt)
{
    switch (NotenArt.unicode()) {
    case 'V':
        return QStringLiteral("Vornote");
    case 'K':
        return QStringLiteral("NoteSchriftlich");
    case 'A':
        return QStringLiteral("NoteAbschluss");
    // 'F' lands here as well; Aktualisiere_Daten tells it from an unknown kind with nurFaecher.
    default:
        return {};
    }
}

void TSchuelerZP10::Lese_Daten(qint64 s_ID)
{
    db::Query *q = Datenquelle();
    // A student already on display is not read again. Code that has changed the table must
    // therefore call oeffnenMitID itself, as Loeschen and Aktualisiere_Daten do.
    if (q && q->isActive() && ZeigtID(s_ID))
        return;
    setGeladeneID(s_ID);
    oeffnenMitID(s_ID);
}

bool TSchuelerZP10::SperrePruefen()
{
    return SchuelerSperrePruefen(zpKGesperrt);
}

void TSchuelerZP10::VorBearbeitung()
{
    // The check has already told the user about the lock, so the edit is stopped without a second
    // message.
    if (!SperrePruefen())
        silentStop();
}

void TSchuelerZP10::DoBeforeDelete()
{
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    if (!SperrePruefen())
        silentStop();
}

void TSchuelerZP10::VorSpeichern()
{
    db::Query *q = Datenquelle();
    // Only a row without a section gets the school's current one; a section already set is kept.
    // The value is in place before the base handler runs.
    if (db::Field *f = q ? q->findField(QStringLiteral("Schuljahresabschnitts_ID")) : nullptr;
        f && f->isNull() && EigeneSchuleObj)
        f->setValue(EigeneSchuleObj->AktAbschnittID());
    TSchuelerAbhaengigeDaten::VorSpeichern();
}

void TSchuelerZP10::Loeschen()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty() || !SperrePruefen())
        return;
    // This DELETE does not pass through the dataset, so DoBeforeDelete and its lock check are not
    // triggered; that is why the condition above calls SperrePruefen. The rows are reopened even
    // when the DELETE failed.
    if (!execute(QStringLiteral("DELETE FROM SchuelerZP10 WHERE ID=?"),
                 {q->fieldByName(QStringLiteral("ID"))->value()}))
        zpFehler(LastMessage());
    oeffnenMitID(GeladeneID());
}

bool TSchuelerZP10::AllesLoeschen(qint64 S_ID)
{
    return execute(QStringLiteral("DELETE FROM SchuelerZP10 WHERE Schueler_ID=?"), {S_ID});
}

// Walks the section's grade rows, picks the subjects that count for the exam and stores each in
// SchuelerZP10. With a grade column it tries an UPDATE first and inserts when that reports no row;
// with 'F' it only adds missing subjects and leaves existing rows alone. The flag ok carries a
// failure through to the end: it stops the loop, blocks the commit and becomes the result.
bool TSchuelerZP10::Aktualisiere_Daten(qint64 s_ID, qint64 sja_id, bool leeren, QChar NotenArt,
                                       const QString &pruefungsArt)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    const bool nurFaecher = NotenArt == QLatin1Char('F');
    // The grade column comes from the fixed list only.
    const QString spalte = NotenSpalte(NotenArt);
    if (spalte.isEmpty() && !nurFaecher)
        return false;
    db::Connection &c = *q->connection();
    bool ok = true;
    setLastMessage({});
    {
        ZP10Transaktion t(c);
        ok = t.ok();
        // Clearing removes the student's rows of every section, not just those of sja_id, and
        // belongs to the same transaction as the refill.
        if (ok && leeren)
            ok = AllesLoeschen(s_ID);
        db::ResultSet rs;
        // WechselNr 0 picks the main section of the term. Hochrechnung may be 0 or NULL for a real
        // section or grade, so both are accepted.
        if (ok && !c.select(QStringLiteral(
                                "SELECT L.Fach_ID, L.NotenKrz, L.Fachlehrer_ID, L.Prf10Fach, L.Kursart, "
                                "F.FachKrz, F.IstSprache, F.Sortierung, F.IstSchriftlich, "
                                "F.IstSchriftlichBA FROM SchuelerLernabschnittsdaten A, "
                                "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE A.Schueler_ID=? "
                                "AND A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND (A.Hochrechnung=0 "
                                "OR A.Hochrechnung IS NULL) AND L.Abschnitt_ID=A.ID AND L.AufZeugnis=? AND "
                                "(L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND F.ID=L.Fach_ID ORDER BY "
                                "F.Sortierung, L.ID"),
                            rs, {s_ID, sja_id, QStringLiteral("+")})) {
            ok = false;
            // The select goes straight to the connection, so its error has to be copied to where
            // the report at the end looks for it.
            setLastMessage(c.lastErrorText());
        }
        if (ProgressBar) {
            ProgressBar->setRange(0, int(rs.rows.size()));
            ProgressBar->setValue(0);
            ProgressBar->show();
        }
        const bool zp10 = pruefungsArt == QLatin1String("ZP10");
        for (int i = 0; ok && i < rs.rows.size(); ++i) {
            if (ProgressBar)
                ProgressBar->setValue(i + 1);
            const QVariant lehrer =
                zpText(rs, i, "Fachlehrer_ID").isEmpty() ? QVariant() : zpWert(rs, i, "Fachlehrer_ID");
            const QVariant note = zpNote(zpText(rs, i, "NotenKrz"));
            const bool schriftlich = zpText(rs, i, "IstSchriftlich") == QLatin1String("+");
            const bool p10 = zpText(rs, i, "Prf10Fach") == QLatin1String("+");
            // Anything but "-" counts as a language, so an unset flag keeps a subject out of the
            // selection for other exams than ZP10.
            const bool sprache = zpText(rs, i, "IstSprache") != QLatin1String("-");
            bool nehmen = IstHauptkursart(zpText(rs, i, "Kursart"));
            // For "ZP10" a written subject or one marked Prf10Fach is taken, languages included;
            // otherwise only a written subject that is no language. A row with IstSchriftlich "-"
            // and Prf10Fach "+" thus counts for "ZP10" but not for "ZK".
            nehmen = nehmen && (zp10 ? (schriftlich || p10) : (schriftlich && !sprache));
            if (!nehmen)
                continue;
            const QVariant fach = zpWert(rs, i, "Fach_ID");
            // If a subject has two grade rows in the section, 'F' inserts it at the first and the
            // count finds it at the second.
            bool einfuegen = false;
            if (nurFaecher) {
                // A subject gets one row per section.
                einfuegen =
                    c.scalar(QStringLiteral("select count(*) from SchuelerZP10 where Schueler_ID=? and "
                                            "Schuljahresabschnitts_ID=? and Fach_ID=?"),
                             {s_ID, sja_id, fach})
                        .toInt() == 0;
            } else {
                qint64 geaendert = 0;
                // A placeholder cannot stand for a column name, so the name goes into the text
                // with arg; it must come from NotenSpalte. The values stay bound.
                ok = execute(
                    QStringLiteral("update SchuelerZP10 set %1=? where Fach_ID=? and Schueler_ID=? and "
                                   "Schuljahresabschnitts_ID=?")
                        .arg(spalte),
                    {note, fach, s_ID, sja_id}, &geaendert);
                einfuegen = ok && geaendert == 0;
            }
            if (!einfuegen)
                continue;
            if (nurFaecher)
                ok = execute(QStringLiteral(
                                 "INSERT INTO SchuelerZP10 (Schueler_ID, Schuljahresabschnitts_ID, Fach_ID, "
                                 "MdlPruefung, MdlPruefungFW, Fachlehrer_ID) VALUES (?,?,?,?,?,?)"),
                             {s_ID, sja_id, fach, QStringLiteral("-"), QStringLiteral("-"), lehrer});
            else
                ok = execute(QStringLiteral(
                                 "INSERT INTO SchuelerZP10 (Schueler_ID, Schuljahresabschnitts_ID, Fach_ID, "
                                 "%1, MdlPruefung, MdlPruefungFW, Fachlehrer_ID) VALUES (?,?,?,?,?,?,?)")
                                 .arg(spalte),
                             {s_ID, sja_id, fach, note, QStringLiteral("-"), QStringLiteral("-"), lehrer});
        }
        if (ok)
            ok = t.commit();
        if (!ok)
            zpFehler(LastMessage());
    }
    if (ProgressBar)
        ProgressBar->setValue(0);
    // The rows of the student shown before, read again.
    if (q->isActive())
        q->close();
    if (GeladeneID() > 0)
        oeffnenMitID(GeladeneID());
    return ok;
}

bool TSchuelerZP10::InLeistungsdatenUebernehmen(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    const qint64 akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    // The lock is read from the table by s_id, because the student to be written need not be the
    // one on display.
    if (c.scalar(QStringLiteral("select Gesperrt from Schueler where ID=?"), {s_id}).toString() ==
        QLatin1String("+")) {
        util::MessageDialog(zpKGesperrt, util::mtInformation, util::mbOK);
        return false;
    }
    TSchueler *schueler = Schueler();
    auto *leistung = schueler ? dynamic_cast<TSchuelerLeistung *>(schueler->Leistungen) : nullptr;
    if (!TSchuelerLeistung::LeistungsRechtErfragen(leistung, TSchuelerLeistung::Aenderung::Bearbeiten)) {
        util::MessageDialog(zpKKeinRecht, util::mtInformation, util::mbOK);
        return false;
    }
    // The main section of the term, never a part before a class change or a projection.
    const QVariant abschnitt =
        c.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                "and Schuljahresabschnitts_ID=? and WechselNr=0 and "
                                "(Hochrechnung=0 or Hochrechnung is null)"),
                 {s_id, akt});
    // Without a main section in the current term there is nothing to write to; this counts as
    // success and shows no message.
    if (!abschnitt.isValid() || abschnitt.isNull())
        return true;
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select Fach_ID, NoteAbschluss from SchuelerZP10 where Schueler_ID=? and "
                                 "Schuljahresabschnitts_ID=? order by ID"),
                  rs, {s_id, akt})) {
        zpFehler(c.lastErrorText());
        return false;
    }
    bool ok = true;
    setLastMessage({});
    {
        ZP10Transaktion t(c);
        ok = t.ok();
        for (int i = 0; ok && i < rs.rows.size(); ++i) {
            const QString note = zpText(rs, i, "NoteAbschluss");
            // A subject without a final grade is skipped, so the grade already in
            // SchuelerLeistungsdaten survives.
            if (note.isEmpty())
                continue;
            // The clause from NoteSetzenSql must hold exactly one placeholder, as note is the only
            // value bound ahead of Fach_ID and Abschnitt_ID.
            ok = execute(
                QStringLiteral("update SchuelerLeistungsdaten set %1 where Fach_ID=? and Abschnitt_ID=?")
                    .arg(NoteSetzenSql()),
                {note, zpWert(rs, i, "Fach_ID"), abschnitt});
        }
        if (ok)
            ok = t.commit();
        if (!ok)
            zpFehler(LastMessage());
    }
    return ok;
}

TESSIL_SCHUELER_OBJEKT(ZP10, TSchuelerZP10);
