/*
 * Fills, recalculates and deletes a student's vocational examination data, held in one examination
 * row and a set of subject rows. TSchuelerBKAbschluss owns the outer action: it settles the
 * section, resets the examination row and then has its linked TSchuelerBKFaecher build the subject
 * rows from section grades or Abitur subjects. Both work through BKTransaktion, so the inner call
 * joins the outer transaction and the outer commit decides for both. ZwischenNotenBerechnen is a
 * later step that derives final grades from the stored subject rows. Subject properties and the
 * section choice come from callbacks installed at run time, and the code copes with their absence.
 */
#include "students/schuelerbkabschluss.h"

#include <QProgressBar>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"

namespace {

// Marks a missing grade in the calculation. It is a whole number, so std::trunc leaves it
// unchanged and the exact comparisons in ZwischenNote still recognise it after truncation.
constexpr double kBKKeineNote = 999;

// The function-local static is created on first use, so the source can be installed whatever the
// initialisation order of other units. It holds an empty function until then.
TBKFachEigenschaftenQuelle &bkEigenschaftenQuelle()
{
    static TBKFachEigenschaftenQuelle quelle;
    return quelle;
}

// Shared by all examination objects in the process and empty until setAbschnittWahl is called.
TSchuelerBKAbschluss::TAbschnittWahl &bkAbschnittWahl()
{
    static TSchuelerBKAbschluss::TAbschnittWahl wahl;
    return wahl;
}

// Returns null when no source is installed; callers must test the pointer before they use it.
TBKFachEigenschaften *bkEigenschaften(db::Connection &c)
{
    return bkEigenschaftenQuelle() ? bkEigenschaftenQuelle()(c) : nullptr;
}

bool bkIstBKSchule()
{
    // Without a school object the answer is no, which skips the reset of the examination row and
    // the A02 rule for deleting subject rows.
    if (!EigeneSchuleObj)
        return false;
    const TSchulForm sf = EigeneSchuleObj->SF();
    return sf == sfBK || sf == sfSB;
}

bool bkIn(TBKGliederung g, std::initializer_list<TBKGliederung> liste)
{
    return std::find(liste.begin(), liste.end(), g) != liste.end();
}

// Final grade in the vocational-qualification column.
bool bkBAGliederung(TBKGliederung g)
{
    return bkIn(g, {glA01, glA03, glA05, glA06, glA07, glA12, glA13, glB06, glB07});
}

// The grade also as school final grade.
bool bkAuchAbschlussnote(TBKGliederung g)
{
    return bkIn(g, {glA12, glA13, glB06, glB07});
}

// In these branches written and oral grades are weighted 2 to 1 by ZwischenNote; elsewhere a plain
// average is taken.
bool bkGewichtet(TBKGliederung g)
{
    return bkIn(g, {glB08, glB09, glB10, glE01, glE02, glE03, glE04, glE05, glE06, glE07, glE13});
}

// A range test on the enumeration, so it depends on the declaration order: a new value placed
// between glC01 and glC09 would count as a branch with tendencies.
bool bkMitTendenz(TBKGliederung g)
{
    return g >= glC01 && g <= glC09;
}

// Keeps a missing grade apart from an empty text by passing on a null variant.
QVariant bkTextOderNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Invalid, null and empty values all become a null variant. An id of 0 is not empty as text and
// passes unchanged.
QVariant bkIdOderNull(const QVariant &v)
{
    return (!v.isValid() || v.isNull() || v.toString().isEmpty()) ? QVariant() : v;
}

// "2+" and "2-" become "2".
QString bkNoteOhneTendenz(QString note)
{
    // Only the first plus and the first minus are removed. A text of just "-" ends up empty, which
    // bkTextOderNull then turns into a null grade.
    const int plus = note.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        note.remove(plus, 1);
    const int minus = note.indexOf(QLatin1Char('-'));
    if (minus >= 0)
        note.remove(minus, 1);
    return note.trimmed();
}

// A missing column, a row beyond the end and a null value all give an empty text, so callers may
// read row 0 of an empty result without checking first.
QString bkText(const db::ResultSet &rs, int zeile, const char *spalte)
{
    const int i = rs.indexOf(QString::fromLatin1(spalte));
    if (i < 0 || zeile >= rs.rows.size())
        return {};
    const QVariant v = rs.rows.at(zeile).at(i);
    return v.isNull() ? QString() : v.toString();
}

// Like bkText but keeps the type. A missing column or row gives an invalid variant, whose toInt()
// is 0.
QVariant bkWert(const db::ResultSet &rs, int zeile, const char *spalte)
{
    const int i = rs.indexOf(QString::fromLatin1(spalte));
    return i < 0 || zeile >= rs.rows.size() ? QVariant() : rs.rows.at(zeile).at(i);
}

// The caller's transaction when one is open, else an own one.
class BKTransaktion
{
public:
    // Whether a transaction is already open has to be recorded before an own one is started, since
    // afterwards the connection would report one in either case.
    explicit BKTransaktion(db::Connection &c) : m_eigene(!c.inTransaction())
    {
        if (m_eigene)
            m_t = std::make_unique<db::Transaction>(c);
    }
    bool ok() const { return !m_eigene || (m_t && m_t->isActive()); }
    // In a joined transaction this reports success without committing anything; the data become
    // final only when the owner of the outer transaction commits.
    bool commit() { return !m_eigene || m_t->commit(); }

private:
    bool m_eigene;
    std::unique_ptr<db::Transaction> m_t;
};

void bkFehler(const QString &text)
{
    util::MessageDialog(text.isEmpty()
                            ? QStringLiteral("Die Prüfungsdaten konnten nicht geschrieben werden.")
                            : QStringLiteral("Die Prüfungsdaten konnten nicht geschrieben werden:\n") + text,
                        util::mtError, util::mbOK);
}

} // namespace

void SetBKFachEigenschaften(TBKFachEigenschaftenQuelle quelle)
{
    bkEigenschaftenQuelle() = std::move(quelle);
}

// ---------------------------------------------------------------- subject rows

TSchuelerBKFaecher::TSchuelerBKFaecher(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

// A repeated call for the student already shown costs nothing, but it also does not see changed
// rows. Code that has written rows must use neuOeffnen or close the query first.
void TSchuelerBKFaecher::Lese_Daten(qint64 s_ID)
{
    db::Query *q = Datenquelle();
    if (q && q->isActive() && ZeigtID(s_ID))
        return;
    // The id is stored before opening because neuOeffnen later reopens with exactly this value.
    setGeladeneID(s_ID);
    oeffnenMitID(s_ID);
}

void TSchuelerBKFaecher::neuOeffnen()
{
    oeffnenMitID(GeladeneID());
}

bool TSchuelerBKFaecher::SperrePruefen()
{
    return SchuelerSperrePruefen(
        QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist Gesperrt"));
}

void TSchuelerBKFaecher::VorBearbeitung()
{
    // A refused check stops the edit through silentStop, before the row can be changed.
    if (!SperrePruefen())
        silentStop();
}

void TSchuelerBKFaecher::DoBeforeDelete()
{
    // The base class hook runs first; the lock check can still stop the deletion after it.
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    if (!SperrePruefen())
        silentStop();
}

// Keeps the stored short name FachKrz in step with Fach_ID. Changing the subject from 12 to 15
// looks up the short name of 15, while an unchanged id leaves FachKrz alone.
void TSchuelerBKFaecher::VorSpeichern()
{
    db::Query *q = Datenquelle();
    db::Field *fach = q ? q->findField(QStringLiteral("Fach_ID")) : nullptr;
    if (fach) {
        // A new row has no earlier subject, so its old id counts as 0 and every other id triggers
        // the lookup.
        const qint64 alt = q->state() == db::DatasetState::Insert ? 0 : fach->oldValue().toLongLong();
        if (fach->asLargeInt() != alt) {
            const QVariant krz = q->connection()->scalar(
                QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {fach->value()});
            if (db::Field *f = q->findField(QStringLiteral("FachKrz")))
                f->setValue(krz.isValid() ? krz : QVariant());
        }
    }
    // The base class comes last, so it already finds the updated FachKrz in the row.
    TSchuelerAbhaengigeDaten::VorSpeichern();
}

void TSchuelerBKFaecher::Loeschen()
{
    // The row is removed by a direct SQL statement, so the lock check is made here explicitly. The
    // query is reopened even after a failed delete, so the display matches the table again.
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty() || !SperrePruefen())
        return;
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    if (!execute(QStringLiteral("DELETE FROM SchuelerBKFaecher WHERE ID=?"), {id}))
        bkFehler(LastMessage());
    neuOeffnen();
}

// Makes no lock check, shows no message and does not reopen the query; all three are left to the
// caller, as is the transaction.
bool TSchuelerBKFaecher::AlleZeilenLoeschen(qint64 s_id)
{
    return execute(QStringLiteral("DELETE FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {s_id});
}

// Optionally deletes the old rows, sets up the subject properties, inserts the new rows and
// commits, each step only if the one before succeeded. The query is reopened at the end in either
// case, and since the loaded id was set at the start it then shows s_ID.
bool TSchuelerBKFaecher::Aktualisiere_Daten(qint64 s_ID, qint64 sja_id, int hol_Art, bool leeren)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    setGeladeneID(s_ID);
    bool ok = true;
    // Clears an older message, because the error report below prefers LastMessage over the text of
    // the connection and would otherwise show a stale reason.
    setLastMessage({});
    {
        // The enclosing braces end the transaction object before the query is reopened below.
        BKTransaktion t(c);
        ok = t.ok();
        if (ok && leeren) {
            const QVariant sgl =
                c.scalar(QStringLiteral(
                             "select ASDSchulgliederung from SchuelerLernabschnittsdaten where Schueler_ID=? "
                             "and Schuljahresabschnitts_ID=? and WechselNr=0"),
                         {s_ID, sja_id});
            // Branch A02: the rows of written subjects stay.
            if (bkIstBKSchule() && sgl.toString() == QLatin1String("A02"))
                ok =
                    execute(QStringLiteral("DELETE FROM SchuelerBKFaecher WHERE Schueler_ID=? and Fach_ID in "
                                           "(select ID from EigeneSchule_Faecher where IstSchriftlich=?)"),
                            {s_ID, QStringLiteral("-")});
            else
                ok = AlleZeilenLoeschen(s_ID);
        }
        TBKFachEigenschaften *eigenschaften = bkEigenschaften(c);
        if (ok && eigenschaften) {
            // The branch and class come from the school's current section here, not from sja_id.
            // They stay in force for the Abitur path; the grade path sets them again for each row.
            const qint64 akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : sja_id;
            db::ResultSet rs;
            c.select(QStringLiteral(
                         "select A.ASDSchulgliederung, A.Fachklasse_ID, J.ASDJahrgang from "
                         "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J where A.Schueler_ID=? "
                         "and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and J.ID=A.Jahrgang_ID"),
                     rs, {s_ID, akt});
            eigenschaften->GliederungFachklasseSetzen(bkText(rs, 0, "ASDSchulgliederung"),
                                                      bkWert(rs, 0, "Fachklasse_ID").toInt());
        }
        // The practical grade is set only after all Abitur subjects were inserted; a failure in
        // either step prevents the commit.
        if (ok && hol_Art == 1) {
            ok = abiturFaecherEinfuegen(s_ID, sja_id, eigenschaften) &&
                 noteFachpraxisSetzen(s_ID, eigenschaften);
        } else if (ok) {
            // Only grades marked for the certificate are taken. A section without such grades is
            // no error: no row is inserted, and a deletion made above is still committed.
            db::ResultSet rs;
            ok = c.select(
                QStringLiteral(
                    "SELECT L.Fach_ID, L.NotenKrz, L.Fachlehrer_ID, L.Kursart, F.FachKrz, F.SortierungS2, "
                    "F.IstSchriftlich, F.IstSchriftlichBA, A.Fachklasse_ID, A.ASDSchulgliederung FROM "
                    "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F "
                    "WHERE A.Schueler_ID=? AND A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND "
                    "L.Hochrechnung<=0 AND L.Abschnitt_ID=A.ID AND L.AufZeugnis=? AND F.ID=L.Fach_ID"),
                rs, {s_ID, sja_id, QStringLiteral("+")});
            if (!ok)
                setLastMessage(c.lastErrorText());
            // The branch of the first row holds for all rows when the grade column is chosen,
            // because they belong to the same student and section.
            const TBKGliederung gl = BKGliederungAusText(bkText(rs, 0, "ASDSchulgliederung"));
            // The grade column comes from this fixed pair only.
            const QString spalte =
                bkBAGliederung(gl) ? QStringLiteral("NoteAbschlussBA") : QStringLiteral("Vornote");
            // A column name cannot be bound as a parameter, so it is inserted into the text. In
            // A01 the grade goes to NoteAbschlussBA alone, in A12 to NoteAbschlussBA and
            // NoteAbschluss, and in B08 to Vornote. The value list below must keep the order of
            // these columns.
            const QString sql =
                QStringLiteral(
                    "INSERT INTO SchuelerBKFaecher (Schueler_ID, Fach_ID, FachKrz, %1, FachSchriftlich, "
                    "MdlPruefung, NoteMuendlich, NoteAbschluss, MdlPruefungFW, FachSchriftlichBA, "
                    "FSortierung, Fachlehrer_ID, Kursart, Schuljahresabschnitts_ID) VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                    .arg(spalte);
            if (ProgressBar) {
                ProgressBar->setRange(0, int(rs.rows.size()));
                ProgressBar->setValue(0);
            }
            // The first failed insert ends the loop, so the commit below is not reached.
            for (int i = 0; ok && i < rs.rows.size(); ++i) {
                if (ProgressBar)
                    ProgressBar->setValue(i + 1);
                const QString note = bkNoteOhneTendenz(bkText(rs, i, "NotenKrz"));
                const int fachId = bkWert(rs, i, "Fach_ID").toInt();
                // Both flags stay false without subject properties and are then stored as "-".
                bool schriftlich = false, schriftlichBA = false;
                if (eigenschaften) {
                    eigenschaften->GliederungFachklasseSetzen(bkText(rs, i, "ASDSchulgliederung"),
                                                              bkWert(rs, i, "Fachklasse_ID").toInt());
                    schriftlich = eigenschaften->SchriftlichAB(fachId);
                    schriftlichBA = eigenschaften->SchriftlichBB(fachId);
                }
                const QVariant sortierung = bkWert(rs, i, "SortierungS2");
                ok = execute(
                    sql, {s_ID, fachId, bkText(rs, i, "FachKrz"), bkTextOderNull(note),
                          schriftlich ? QStringLiteral("+") : QStringLiteral("-"), QStringLiteral("-"),
                          QVariant(), bkAuchAbschlussnote(gl) ? bkTextOderNull(note) : QVariant(),
                          QStringLiteral("-"), schriftlichBA ? QStringLiteral("+") : QStringLiteral("-"),
                          sortierung.isNull() ? QVariant(0) : sortierung,
                          bkIdOderNull(bkWert(rs, i, "Fachlehrer_ID")), bkText(rs, i, "Kursart"), sja_id});
            }
            if (ProgressBar)
                ProgressBar->setValue(0);
        }
        if (ok)
            ok = t.commit();
        if (!ok)
            bkFehler(LastMessage().isEmpty() ? c.lastErrorText() : LastMessage());
    }
    neuOeffnen();
    return ok;
}

// Adds rows without deleting existing ones, unlike Aktualisiere_Daten with leeren. The chain of
// conditions stops at the first failure, so the commit runs only after both the subjects and the
// practical grade were written.
bool TSchuelerBKFaecher::AusAbiturFaechernHolen(qint64 s_ID, qint64 sja_id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    bool ok = true;
    setLastMessage({});
    {
        BKTransaktion t(c);
        TBKFachEigenschaften *eigenschaften = bkEigenschaften(c);
        ok = t.ok() && abiturFaecherEinfuegen(s_ID, sja_id, eigenschaften) &&
             noteFachpraxisSetzen(s_ID, eigenschaften) && t.commit();
        if (!ok)
            bkFehler(LastMessage().isEmpty() ? c.lastErrorText() : LastMessage());
    }
    neuOeffnen();
    return ok;
}

QString TSchuelerBKFaecher::VornoteAusPunkten(const QString &p13_1, const QString &p13_2)
{
    // The flags tell an empty field from 0 points, as toInt gives 0 for both. "0" and "9" average
    // to 4.5 and give 5 points, while an empty text and "9" give 9.
    bool ok1 = false, ok2 = false;
    const int p1 = p13_1.trimmed().toInt(&ok1);
    const int p2 = p13_2.trimmed().toInt(&ok2);
    int punkte = 0;
    // With 10 and 11 points this is 10.5 + 0.6 = 11.1, so 11; with 10 and 10 it is 10.6, so 10.
    if (ok1 && ok2)
        punkte = int(std::floor((p1 + p2) * 0.5 + 0.1 + 0.5)); // a half rounds up
    else if (ok1 || ok2)
        punkte = ok1 ? p1 : p2;
    else
        return {};
    // Only the first character is kept, which drops a tendency: "2+" would become "2".
    return PunkteZuNote(QString::number(punkte)).left(1);
}

// Opens no transaction, so the caller must hold one for the rows to be written together. On
// failure it leaves the reason in LastMessage for the caller to report.
bool TSchuelerBKFaecher::abiturFaecherEinfuegen(qint64 s_ID, qint64 sja_id,
                                                TBKFachEigenschaften *eigenschaften)
{
    db::Connection &c = *Datenquelle()->connection();
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select AF.Fach_ID, AF.FachKrz, AF.MdlPruefErgebnis, AF.AbiFach, "
                                 "AF.AbiPruefErgebnis, AF.P13_1, AF.P13_2, AF.Fachlehrer_ID, AF.KursartAllg, "
                                 "F.SortierungS2 from SchuelerAbiFaecher AF, EigeneSchule_Faecher F where "
                                 "AF.Schueler_ID=? and F.ID=AF.Fach_ID order by F.SortierungS2"),
                  rs, {s_ID})) {
        setLastMessage(c.lastErrorText());
        return false;
    }
    // An empty result must stay without a grade. Converting it directly would make it 0 points,
    // and the subject would look as if it had been examined.
    const auto noteAus = [&rs](int i, const char *spalte) -> QString {
        const QVariant v = bkWert(rs, i, spalte);
        if (v.isNull() || !v.isValid() || v.toString().isEmpty())
            return {};
        return PunkteZuNote(QString::number(v.toInt())).left(1);
    };
    for (int i = 0; i < rs.rows.size(); ++i) {
        const int fachId = bkWert(rs, i, "Fach_ID").toInt();
        const QString vornote = VornoteAusPunkten(bkText(rs, i, "P13_1"), bkText(rs, i, "P13_2"));
        const QString abiFach = bkText(rs, i, "AbiFach").trimmed();
        QString schriftlich, muendlich;
        // Subjects without an AbiFach number get no examination grades. For number 4 the main
        // result is the oral grade; for the others it is the written one, and an additional oral
        // result fills the oral grade. Number 2 with results 8 and 10 thus takes its written grade
        // from 8 points and its oral grade from 10.
        if (!abiFach.isEmpty()) {
            const QString pruefung = noteAus(i, "AbiPruefErgebnis");
            if (abiFach == QLatin1String("4"))
                muendlich = pruefung;
            else
                schriftlich = pruefung;
            if (abiFach != QLatin1String("4") && !noteAus(i, "MdlPruefErgebnis").isEmpty())
                muendlich = noteAus(i, "MdlPruefErgebnis");
        }
        // A subject that is written in the vocational part loses the written Abitur grade and
        // carries the FachSchriftlichBA flag instead.
        const bool schriftlichBA = eigenschaften && eigenschaften->SchriftlichBB(fachId);
        if (schriftlichBA)
            schriftlich.clear();
        const QVariant sortierung = bkWert(rs, i, "SortierungS2");
        // MdlPruefung is "+" exactly when an oral grade was found. NoteAbschluss starts as null,
        // since the final grades are worked out in a separate step.
        if (!execute(
                QStringLiteral("INSERT INTO SchuelerBKFaecher (Schueler_ID, Fach_ID, FachKrz, Vornote, "
                               "FachSchriftlich, MdlPruefung, NoteSchriftlich, NoteMuendlich, NoteAbschluss, "
                               "MdlPruefungFW, FachSchriftlichBA, FSortierung, Fachlehrer_ID, Kursart, "
                               "Schuljahresabschnitts_ID) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {s_ID, fachId, bkText(rs, i, "FachKrz"), vornote, QStringLiteral("-"),
                 muendlich.isEmpty() ? QStringLiteral("-") : QStringLiteral("+"), bkTextOderNull(schriftlich),
                 bkTextOderNull(muendlich), QVariant(), QStringLiteral("-"),
                 schriftlichBA ? QStringLiteral("+") : QStringLiteral("-"),
                 sortierung.isNull() ? QVariant(0) : sortierung, bkIdOderNull(bkWert(rs, i, "Fachlehrer_ID")),
                 bkText(rs, i, "KursartAllg"), sja_id}))
            return false;
    }
    return true;
}

bool TSchuelerBKFaecher::noteFachpraxisSetzen(qint64 s_ID, TBKFachEigenschaften *eigenschaften)
{
    // The grade of the branch's practical subject (named so by its certificate name in the
    // subject properties); without one the stored practical grade stays.
    if (!eigenschaften)
        return true;
    db::Connection &c = *Datenquelle()->connection();
    // The grades come from the section stored in the student's row, which may differ from the
    // section passed to the subject import.
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("SELECT L.Fach_ID, L.NotenKrz FROM SchuelerLernabschnittsdaten A, "
                           "SchuelerLeistungsdaten L, Schueler S WHERE S.ID=? and A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 AND "
                           "L.Hochrechnung<=0 AND L.Abschnitt_ID=A.ID ORDER BY L.Sortierung, L.ID"),
            rs, {s_ID})) {
        setLastMessage(c.lastErrorText());
        return false;
    }
    // The first match in the sort order wins and ends the search, so a second practical subject is
    // ignored. Its grade keeps any tendency, and an empty grade overwrites the stored one with
    // null.
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QString name = eigenschaften->ZeugnisBez(bkWert(rs, i, "Fach_ID").toInt()).trimmed();
        if (!name.startsWith(QLatin1String("Fachpraxis"), Qt::CaseInsensitive))
            continue;
        return execute(QStringLiteral("update SchuelerBKAbschluss set NoteFachpraxis=? where Schueler_ID=?"),
                       {bkTextOderNull(bkText(rs, i, "NotenKrz")), s_ID});
    }
    return true;
}

// The lower number is the better grade, hence std::min. With average 3, previous grade 2 and only
// the vocational flag set, F becomes 2 and FB stays 3. With both flags or neither, both results
// are the average. A missing previous grade is 999 and cannot win.
void TSchuelerBKFaecher::ZwischenNotenC01C03(double h, double v, const QString &fachSchriftlich,
                                             const QString &fachSchriftlichBA, double &F, double &FB)
{
    const bool ab = fachSchriftlich == QLatin1String("+");
    const bool ba = fachSchriftlichBA == QLatin1String("+");
    F = FB = h;
    if (ba && !ab)
        F = std::min(h, v);
    else if (ab && !ba)
        FB = std::min(h, v);
}

// Turns the three grades into numbers, then either weights or averages them. No grade at all gives
// Leeren, a usable result gives Setzen, and anything else leaves the stored grades as they are.
TBKZwischenNote TSchuelerBKFaecher::ZwischenNote(const QString &sgl, const QString &vornote,
                                                 const QString &schriftlich, const QString &muendlich,
                                                 const QString &fachSchriftlich,
                                                 const QString &fachSchriftlichBA)
{
    const TBKGliederung gl = BKGliederungAusText(sgl);
    double v = NoteAlsZahl(vornote, sgl);
    double s = NoteAlsZahl(schriftlich, sgl);
    double m = NoteAlsZahl(muendlich, sgl);
    // Outside C01 to C09 the fraction is cut off before the calculation, so a tendency cannot
    // influence the average there.
    if (!bkMitTendenz(gl)) {
        v = std::trunc(v);
        s = std::trunc(s);
        m = std::trunc(m);
    }
    int n = 0;
    double summe = 0;
    for (double x : {v, s, m})
        if (x != kBKKeineNote) {
            ++n;
            summe += x;
        }
    TBKZwischenNote ergebnis;
    if (n == 0) {
        ergebnis.art = TBKZwischenNote::Leeren;
        return ergebnis;
    }
    double F = kBKKeineNote, FB = kBKKeineNote;
    if (bkGewichtet(gl)) {
        double r = kBKKeineNote;
        // Written 3 and oral 2 give (2 + 6) / 3 = 2.667, so 3; written 3 and oral 4 give 3.333, so
        // 3. The previous grade plays no part once both examination grades exist.
        if (s != kBKKeineNote && m != kBKKeineNote)
            r = std::round((m + 2 * s) / 3 - 0.001); // a half goes to the better grade
        else if (s != kBKKeineNote)
            r = std::trunc(s);
        else if (v != kBKKeineNote)
            r = std::trunc(v);
        F = FB = r;
    } else {
        // Cutting off the fraction favours the student: 2 and 3 average to 2.5 and give 2, and 3,
        // 3 and 2 give 2.67 and also 2.
        const double h = std::trunc(summe / n);
        if (gl == glC01 || gl == glC03)
            ZwischenNotenC01C03(h, v, fachSchriftlich, fachSchriftlichBA, F, FB);
        else
            F = FB = h;
    }
    // Reached in a weighted branch when only the oral grade exists. That alone yields no result,
    // so art stays Unveraendert and the row is not touched.
    if (F == kBKKeineNote && FB == kBKKeineNote)
        return ergebnis;
    ergebnis.art = TBKZwischenNote::Setzen;
    // The C01 and C03 rule can pass on a previous grade with a fraction, so both values are
    // rounded to whole grades before they become text.
    ergebnis.NoteAbschluss = QString::number(qint64(RoundToDecimals(0, F)));
    ergebnis.NoteAbschlussBA = QString::number(qint64(RoundToDecimals(0, FB)));
    return ergebnis;
}

// Reads all rows first, then applies ZwischenNote to each and writes the result in one
// transaction. A failed row ends the loop before the commit.
bool TSchuelerBKFaecher::ZwischenNotenBerechnen(qint64 s_ID, const QString &sgl)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    bool ok = true;
    setLastMessage({});
    {
        db::ResultSet rs;
        ok = c.select(
            QStringLiteral("select ID, Vornote, NoteSchriftlich, NoteMuendlich, FachSchriftlich, "
                           "FachSchriftlichBA from SchuelerBKFaecher where Schueler_ID=? order by ID"),
            rs, {s_ID});
        if (!ok)
            setLastMessage(c.lastErrorText());
        BKTransaktion t(c);
        ok = ok && t.ok();
        for (int i = 0; ok && i < rs.rows.size(); ++i) {
            const TBKZwischenNote z =
                ZwischenNote(sgl, bkText(rs, i, "Vornote"), bkText(rs, i, "NoteSchriftlich"),
                             bkText(rs, i, "NoteMuendlich"), bkText(rs, i, "FachSchriftlich"),
                             bkText(rs, i, "FachSchriftlichBA"));
            const QVariant id = bkWert(rs, i, "ID");
            // Unveraendert matches neither case, so no statement is run and the row keeps its
            // grades.
            if (z.art == TBKZwischenNote::Leeren)
                ok = execute(
                    QStringLiteral(
                        "update SchuelerBKFaecher set NoteAbschluss=Null, NoteAbschlussBA=Null where ID=?"),
                    {id});
            else if (z.art == TBKZwischenNote::Setzen)
                ok =
                    execute(QStringLiteral(
                                "update SchuelerBKFaecher set NoteAbschluss=?, NoteAbschlussBA=? where ID=?"),
                            {z.NoteAbschluss, z.NoteAbschlussBA, id});
        }
        if (ok)
            ok = t.commit();
        if (!ok)
            bkFehler(LastMessage().isEmpty() ? c.lastErrorText() : LastMessage());
    }
    // Reopening reloads whichever student is loaded, so it is useful only when that is the student
    // just changed.
    if (GeladeneID() == s_ID)
        neuOeffnen();
    return ok;
}

// Copies NotePrfGesamt into both final grades and clears them where it is empty. A comparison with
// NULL is not true in SQL, so rows with a null grade escape the first update and need the explicit
// "is null" in the second.
bool TSchuelerBKFaecher::ZwischenNotenInAbschlussNoten(qint64 s_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    bool ok = true;
    setLastMessage({});
    {
        BKTransaktion t(c);
        ok = t.ok() &&
             execute(QStringLiteral("update SchuelerBKFaecher set NoteAbschluss=NotePrfGesamt, "
                                    "NoteAbschlussBA=NotePrfGesamt where Schueler_ID=? and NotePrfGesamt<>?"),
                     {s_ID, QString()}) &&
             execute(
                 QStringLiteral("update SchuelerBKFaecher set NoteAbschluss=Null, NoteAbschlussBA=Null where "
                                "Schueler_ID=? and (NotePrfGesamt is null or NotePrfGesamt=?)"),
                 {s_ID, QString()}) &&
             t.commit();
        if (!ok)
            bkFehler(LastMessage());
    }
    if (GeladeneID() == s_ID)
        neuOeffnen();
    return ok;
}

// ---------------------------------------------------------------- the examination row

TSchuelerBKAbschluss::TSchuelerBKAbschluss(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

void TSchuelerBKAbschluss::setAbschnittWahl(TAbschnittWahl wahl)
{
    bkAbschnittWahl() = std::move(wahl);
}

void TSchuelerBKAbschluss::Lese_Daten(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // The examination row is read only when another student is shown, but the call is passed on to
    // the subject rows in either case.
    if (!ZeigtID(s_id)) {
        setGeladeneID(s_id);
        oeffnenMitID(s_id);
        TSchueler *schueler = Schueler();
        // The isActive test matters: a query that failed to open must not be taken for a missing
        // row, which would lead to an insert. During total deletion no row may be created again.
        if (!(schueler && schueler->LoescheTotal) && q->isActive() && q->isEmpty()) {
            db::Connection &c = *q->connection();
            // Falls back to the school's current section when the student has none stored.
            QVariant sja =
                c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {s_id});
            if ((!sja.isValid() || sja.isNull()) && EigeneSchuleObj)
                sja = EigeneSchuleObj->AktAbschnittID();
            // A new row has every flag empty already.
            if (execute(
                    QStringLiteral("INSERT INTO SchuelerBKAbschluss (Schueler_ID, Schuljahresabschnitts_ID) "
                                   "VALUES (?,?)"),
                    {s_id, sja}))
                oeffnenMitID(s_id);
            else if (MeldungenZeigen)
                bkFehler(LastMessage());
        }
    }
    if (fBKFaecher)
        fBKFaecher->Lese_Daten(s_id);
}

// Subject rows go first; if that fails, the examination row is kept. No transaction is opened
// here, so the caller decides whether both deletions belong together.
bool TSchuelerBKAbschluss::AllesLoeschen(qint64 s_id)
{
    if (fBKFaecher && !fBKFaecher->AlleZeilenLoeschen(s_id))
        return false;
    return execute(QStringLiteral("DELETE FROM SchuelerBKAbschluss WHERE Schueler_ID=?"), {s_id});
}

// Settles the section, resets the examination data at BK and SB schools and then rebuilds the
// subject rows. The subject object finds the transaction open and joins it, so the single commit
// here covers both tables.
bool TSchuelerBKAbschluss::Aktualisiere_Daten(qint64 s_id, int hol_Art, bool Jahr_abfragen,
                                              bool Faecher_leeren)
{
    db::Query *q = Datenquelle();
    if (!q || !fBKFaecher)
        return false;
    db::Connection &c = *q->connection();
    qint64 sja = 0;
    if (Jahr_abfragen) {
        // A cancelled choice and a missing choice function both give 0, and the method returns
        // before anything has been written or any message shown.
        sja = bkAbschnittWahl() ? bkAbschnittWahl()(s_id) : 0;
        if (sja <= 0)
            return false;
    } else {
        sja = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {s_id})
                  .toLongLong();
    }
    bool ok = true;
    setLastMessage({});
    {
        BKTransaktion t(c);
        ok = t.ok();
        // Creates the examination row if the student has none, so that the updates below find a
        // row to change.
        Lese_Daten(s_id);
        if (ok && bkIstBKSchule()) {
            // Read before the leaving data are cleared below: the certificate of C03 depends on it.
            const QString entlassart =
                c.scalar(QStringLiteral("select Entlassart from Schueler where ID=?"), {s_id}).toString();
            ok = execute(QStringLiteral(
                             "update Schueler set Entlassart=NULL, Durchschnittsnote=NULL, DSN_Text=NULL, "
                             "DurchschnittsnoteFHR=NULL, DSN_FHR_Text=NULL, Berufsabschluss=NULL where ID=?"),
                         {s_id}) &&
                 execute(QStringLiteral(
                             "UPDATE SchuelerBKAbschluss SET Zulassung=NULL, ZulassungBA=NULL, "
                             "Bestanden=NULL, ZertifikatBK=NULL, ZulassungErwBK=NULL, BestandenErwBK=NULL, "
                             "BestandenBA=NULL, PraktPrfNote=NULL WHERE Schueler_ID=?"),
                         {s_id});
            db::ResultSet rs;
            if (ok)
                ok = c.select(QStringLiteral("select ASDSchulgliederung, FachPraktAnteilAusr from "
                                             "SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                             "Schuljahresabschnitts_ID=? and WechselNr=0"),
                              rs, {s_id, sja});
            // An empty share counts as "-", and B08 is fixed at "+" whatever is stored. The value
            // is written only for C03, B08, B09 and B10. For C03 the certificate is "+" when the
            // leaving type read above was "4A".
            const QString sgl = bkText(rs, 0, "ASDSchulgliederung");
            QString anteil = bkText(rs, 0, "FachPraktAnteilAusr");
            if (anteil.isEmpty())
                anteil = QStringLiteral("-");
            if (sgl == QLatin1String("B08"))
                anteil = QStringLiteral("+");
            if (ok && sgl == QLatin1String("C03"))
                ok = execute(
                    QStringLiteral("update SchuelerBKAbschluss set ZertifikatBK=?, FachPraktAnteilAusr=? "
                                   "where Schueler_ID=?"),
                    {entlassart == QLatin1String("4A") ? QStringLiteral("+") : QStringLiteral("-"), anteil,
                     s_id});
            else if (ok && (sgl == QLatin1String("B08") || sgl == QLatin1String("B09") ||
                            sgl == QLatin1String("B10")))
                ok = execute(QStringLiteral(
                                 "update SchuelerBKAbschluss set FachPraktAnteilAusr=? where Schueler_ID=?"),
                             {anteil, s_id});
        }
        if (ok) {
            // The subject object reports its own failures.
            if (fBKFaecher->Aktualisiere_Daten(s_id, sja, hol_Art, Faecher_leeren)) {
                ok = t.commit();
                if (!ok)
                    bkFehler(c.lastErrorText());
            } else {
                ok = false;
            }
        } else {
            bkFehler(LastMessage().isEmpty() ? c.lastErrorText() : LastMessage());
        }
    }
    // Rows read inside a transaction that was rolled back are read again.
    oeffnenMitID(s_id);
    // Without closing, Lese_Daten would find the student already shown and return early, leaving
    // the rows read inside the transaction on display.
    if (db::Query *fq = fBKFaecher->Datenquelle())
        fq->close();
    fBKFaecher->Lese_Daten(s_id);
    return ok;
}

// The link function below looks this object up as "BKFaecher", so the two names must stay the
// same.
TESSIL_SCHUELER_OBJEKT(BKFaecher, TSchuelerBKFaecher);

namespace {

// The examination row knows its subject object once the graph exists.
[[maybe_unused]] const bool bkAbschlussRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("BKAbschluss"),
    {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
         // The registration runs while namespace-scope objects are initialised; the constant
         // serves only to trigger that call, hence maybe_unused.
         return std::make_unique<TSchuelerBKAbschluss>(query);
     },
     [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &graph) {
         // If the graph has no matching subject object, the pointer stays null. Lese_Daten then
         // loads only the examination row, and Aktualisiere_Daten returns false.
         if (auto *bk = dynamic_cast<TSchuelerBKAbschluss *>(&objekt))
             bk->fBKFaecher = dynamic_cast<TSchuelerBKFaecher *>(graph.value(QStringLiteral("BKFaecher")));
     },
     {}});

} // namespace
