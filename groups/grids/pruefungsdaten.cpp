/*
 * Holds the examination grades of the selected students in memory tables and writes changed rows
 * back to the database. In both classes Laden reads the rows in blocks of student IDs, drops those
 * leistungsdatenErlaubt refuses and fills the table; a posted edit then passes a beforePost hook
 * that marks the row as Modified, and Speichern updates the marked rows only. FAllowModify
 * switches the hooks off while the code itself works on the tables, so that loading and clearing
 * marks do not count as edits. Schueler_IDs and leistungsdatenErlaubt must be set before Laden,
 * since without the rights test no row is taken. The Abitur class also translates between points
 * and notations, for which it needs the active catalogue tables of rest::DM_REST.
 */
#include "groups/grids/pruefungsdaten.h"

#include <algorithm>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "groups/grids/gitterhilfen.h"

namespace groups {

namespace {

// One column of a memory table. The size is given for text columns and is 0 for the numeric and
// boolean ones; a line break in the title makes a two-line column heading.
struct TFeld
{
    const char *name;
    db::FieldType typ;
    int groesse;
    const char *titel;
};

// Builds the table from the column list. The order of the list matters: Laden hands its rows to
// loadRows as plain value lists, so value n belongs to column n. A column added or moved here has
// to be added or moved in Laden as well.
void felder(db::MemTable &t, std::initializer_list<TFeld> liste)
{
    for (const TFeld &f : liste)
        t.addField(QLatin1String(f.name), f.typ, f.groesse)->setDisplayLabel(QString::fromUtf8(f.titel));
    t.createDataset();
}

// Points -> notation and notation -> points, from the server's points table and grade catalogue.
QString notationFuerPunkte(int punkte)
{
    // Without the data module or with a closed points table the answer is an empty string, which
    // the callers turn into a null notation; the points themselves are still shown.
    rest::TDM_REST *dm = rest::DM_REST;
    if (!dm || !dm->mtblPunkte->isActive())
        return QString();
    return dm->mtblPunkte->lookup(QStringLiteral("notenPunkte"), punkte, QStringLiteral("kuerzel"))
        .toString();
}

// Accepts a whole number that occurs in the points table. The number comes back in punkte, so "07"
// yields 7 and the caller can store the plain form. Text that is no number, or a points table that
// is not open, counts as invalid.
bool punkteGueltig(const QString &text, int &punkte)
{
    rest::TDM_REST *dm = rest::DM_REST;
    bool ok = false;
    punkte = text.toInt(&ok);
    if (!ok || !dm || !dm->mtblPunkte->isActive())
        return false;
    return !dm->mtblPunkte->lookup(QStringLiteral("notenPunkte"), punkte, QStringLiteral("kuerzel")).isNull();
}

// Looks the notation up in the grade catalogue and returns its points. The comparison is exact,
// case included, which is why vorPost passes upper-case text.
bool notationGueltig(const QString &text, int &punkte)
{
    rest::TDM_REST *dm = rest::DM_REST;
    if (!dm || !dm->mtblNoten->isActive() || text.isEmpty())
        return false;
    const int iKrz = dm->mtblNoten->fieldIndex(QStringLiteral("kuerzel"));
    const int iPunkte = dm->mtblNoten->fieldIndex(QStringLiteral("punkte"));
    for (int r = 0; r < dm->mtblNoten->recordCount(); ++r)
        if (dm->mtblNoten->rowValue(r, iKrz).toString() == text) {
            // The first entry with this abbreviation decides. If its points are empty, not a
            // number or negative, the notation is refused, because no points could be saved for
            // it.
            bool ok = false;
            punkte = dm->mtblNoten->rowValue(r, iPunkte).toString().toInt(&ok);
            return ok && punkte >= 0;
        }
    return false;
}

// Turns empty text into null. It is used when reading and when writing, so a blank grade is null
// in the table and in the database alike.
QVariant textOderNull(const QVariant &v)
{
    return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
}

} // namespace

// --- Abitur results

TGruppenAbiNotenDaten::TGruppenAbiNotenDaten(db::Connection &c)
    : m_c(c), m_tbl(std::make_unique<db::MemTable>())
{
    using db::FieldType;
    m_tbl->setObjectName(QStringLiteral("mdErg"));
    felder(*m_tbl, {{"ID", FieldType::Integer, 0, "ID"},
                    {"Schueler_ID", FieldType::Integer, 0, "Schueler_ID"},
                    {"Fach_ID", FieldType::Integer, 0, "Fach_ID"},
                    {"Kurs_ID", FieldType::Integer, 0, "Kurs_ID"},
                    {"NameVorname", FieldType::String, 80, "Name"},
                    {"FachKrz", FieldType::String, 20, "Fach"},
                    {"KursartAllg", FieldType::String, 5, "Kursart"},
                    {"AbiFach", FieldType::String, 1, "Abitur-\nFach"},
                    {"AbiPruefErgebnis", FieldType::String, 2, "Punkte im\nAbitur"},
                    {"AbiPruefErgebnisNote", FieldType::String, 2, "Note im\nAbitur"},
                    {"SortierungAbi", FieldType::SmallInt, 0, "SortierungAbi"},
                    {"SortierungS2", FieldType::Integer, 0, "SortierungS2"},
                    {"Modified", FieldType::Boolean, 0, "Modified"}});
    // Runs before a changed record is stored in the table; an exception thrown in vorPost stops
    // the post.
    m_tbl->beforePost = [this](db::Dataset &ds) { vorPost(ds); };
    // Only rejects rows while a course is chosen. With m_kurs at 0 every row passes, including
    // those without a course.
    m_tbl->onFilterRecord = [this](db::Dataset &ds, bool &accept) {
        if (m_kurs > 0 && ds.fieldByName(QStringLiteral("Kurs_ID"))->asInteger() != m_kurs)
            accept = false;
    };
}

TGruppenAbiNotenDaten::~TGruppenAbiNotenDaten() = default;

// Reads the results afresh and resets course filter, sort order and change flag. Returns false if
// the query failed for at least one block of IDs; rows of the other blocks are loaded all the
// same.
bool TGruppenAbiNotenDaten::Laden()
{
    // With all three boxes cleared the list of subject numbers would be empty and "in ()" would be
    // left in the query, so no choice is treated as all subjects. The public flags are changed
    // too, so a window can read back what applies.
    if (!Fach12 && !Fach3 && !Fach4)
        Fach12 = Fach3 = Fach4 = true;
    QVariantList nummern;
    if (Fach12)
        nummern << QStringLiteral("1") << QStringLiteral("2");
    if (Fach3)
        nummern << QStringLiteral("3");
    if (Fach4)
        nummern << QStringLiteral("4");
    // One placeholder for each subject number. With Fach12 and Fach4 set, nummern is 1, 2, 4 and
    // the query gets "?,?,?".
    QStringList p;
    for (int i = 0; i < nummern.size(); ++i)
        p << QStringLiteral("?");
    // Stays off until the end of the load, so that posts in between neither validate nor mark
    // anything.
    FAllowModify = false;
    m_tbl->disableControls();
    m_tbl->setFiltered(false);
    m_tbl->emptyTable();
    FKurs_IDs.clear();
    bool ok = true;
    QList<QVariantList> saetze;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte = b.werte;
        // The values must follow the order of the placeholders in the query: first the student
        // IDs, then the subject numbers, last the "+" for A.Zugelassen.
        werte << nummern << QStringLiteral("+");
        // The query stands to the left of "&& ok", so it still runs for the remaining blocks after
        // one has failed, while the failure is kept in ok.
        ok = m_c.select(
                 QStringLiteral("select AF.ID, AF.Schueler_ID, AF.Fach_ID, AF.Kurs_ID, AF.KursartAllg, "
                                "AF.AbiFach, AF.AbiPruefErgebnis, S.Name, S.Vorname, F.FachKrz, "
                                "F.SortierungS2 from SchuelerAbiFaecher AF, Schueler S, SchuelerAbitur A, "
                                "EigeneSchule_Faecher F where S.ID in (%1) and AF.Schueler_ID=S.ID and "
                                "AF.AbiFach in (%2) and F.ID=AF.Fach_ID and A.Schueler_ID=S.ID and "
                                "A.Zugelassen=? order by F.SortierungS2, AF.KursartAllg DESC, AF.AbiFach, "
                                "S.Name")
                     .arg(b.platzhalter, p.join(QLatin1Char(','))),
                 rs, werte) &&
             ok;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const qint64 s = r.at(1).toLongLong();
            // An unset rights test refuses everyone, so the table then stays empty.
            if (!leistungsdatenErlaubt || !leistungsdatenErlaubt(s))
                continue;
            const QString abiFach = r.at(5).toString();
            // A missing course and an ID of 0 or less both end up as null in Kurs_ID and do not
            // enter FKurs_IDs.
            const int kurs = r.at(3).isNull() ? 0 : r.at(3).toInt();
            // The values are in the column order of the constructor, which differs from the order
            // of the select. Positions 8 and 9, points and notation, start as null and are filled
            // below if a result exists. The rank in SortierungAbi puts subjects 1 and 2 on the
            // same level 1, so within a subject their students are sorted together by name, ahead
            // of those with 3 and 4.
            QVariantList z{r.at(0),
                           s,
                           r.at(2),
                           kurs > 0 ? QVariant(kurs) : QVariant(),
                           gitter::NameVorname(r.at(7), r.at(8)),
                           r.at(9),
                           r.at(4),
                           abiFach,
                           QVariant(),
                           QVariant(),
                           abiFach == QLatin1String("1") || abiFach == QLatin1String("2") ? 1
                           : abiFach == QLatin1String("3")                                ? 3
                           : abiFach == QLatin1String("4")                                ? 4
                                                                                          : 5,
                           r.at(10),
                           false};
            // Only the points come from the database; the notation is derived from them. A result
            // of 0 points is not null and is therefore shown as "0".
            if (!r.at(6).isNull()) {
                z[8] = QString::number(r.at(6).toInt());
                const QString n = notationFuerPunkte(r.at(6).toInt());
                z[9] = n.isEmpty() ? QVariant() : QVariant(n);
            }
            // Collects each course once; the list feeds the course choice below.
            if (kurs > 0 && !FKurs_IDs.contains(kurs))
                FKurs_IDs << kurs;
            saetze << z;
        }
    }
    m_tbl->loadRows(saetze);
    KursListe.clear();
    if (!FKurs_IDs.isEmpty()) {
        QList<qint64> ids(FKurs_IDs.cbegin(), FKurs_IDs.cend());
        for (const gitter::TIdBlock &b : gitter::IdBloecke(ids)) {
            db::ResultSet rs;
            if (m_c.select(QStringLiteral("select ID, KurzBez from Kurse where ID in (%1) order by KurzBez")
                               .arg(b.platzhalter),
                           rs, b.werte))
                for (const QVariantList &r : std::as_const(rs.rows))
                    KursListe.append({r.at(0).toInt(), r.at(1).toString()});
        }
    }
    for (const char *f : {"NameVorname", "FachKrz", "AbiFach", "KursartAllg"})
        m_tbl->fieldByName(QLatin1String(f))->setReadOnly(true);
    // The course chosen before the load may not occur in the new rows, so the filter is cleared
    // before filtering is switched on again.
    m_kurs = 0;
    m_tbl->setFiltered(true);
    // The rows were read block by block and each block is sorted only in itself; this puts the
    // whole table in order.
    Sortieren(false);
    m_tbl->enableControls();
    m_tbl->first();
    FAllowModify = true;
    FModified = false;
    return ok;
}

// An open edit is settled before the rows move. The sort fields are the numeric ranks rather than
// the visible texts.
void TGruppenAbiNotenDaten::Sortieren(bool nachName)
{
    m_tbl->checkBrowseMode();
    m_tbl->setSortOrder(nachName ? QStringLiteral("NameVorname,SortierungAbi,SortierungS2")
                                 : QStringLiteral("SortierungS2,SortierungAbi,NameVorname"));
}

// 0 or a negative ID means all courses: KursFilter(-1) sets m_kurs to 0, and the filter then lets
// every row through.
void TGruppenAbiNotenDaten::KursFilter(int kursId)
{
    m_tbl->checkBrowseMode();
    m_kurs = std::max(kursId, 0);
    m_tbl->refilter();
    m_tbl->first();
}

// Keeps points and notation of a record in step. NotenEingabe tells which of the two columns the
// user typed into; the other one is worked out from it, and whatever it held before is
// overwritten.
void TGruppenAbiNotenDaten::vorPost(db::Dataset &ds)
{
    if (!FAllowModify)
        return;
    if (geaendert)
        geaendert();
    db::Field *punkte = ds.fieldByName(QStringLiteral("AbiPruefErgebnis"));
    db::Field *note = ds.fieldByName(QStringLiteral("AbiPruefErgebnisNote"));
    const QString wert = (NotenEingabe ? note : punkte)->asString().trimmed().toUpper();
    // Clearing the entry column clears the result as a whole, and Speichern then writes null.
    if (wert.isEmpty()) {
        punkte->setValue(QVariant());
        note->setValue(QVariant());
    } else {
        int p = -1;
        // A refused entry leaves here before any field is set, so neither the second column nor
        // the change marks are touched.
        if (NotenEingabe ? !notationGueltig(wert, p) : !punkteGueltig(wert, p)) {
            util::MessageDialog(QStringLiteral("Falscher Eintrag: ") + wert, util::mtError, util::mbOK);
            throw db::AbortException();
        }
        // Stores the number rather than the typed text: " 07 " is trimmed, read as 7 and stored as
        // "7". A typed notation, by contrast, is kept in its upper-case form and not replaced by
        // the one the points table gives for p.
        punkte->setValue(QString::number(p));
        const QString n = notationFuerPunkte(p);
        note->setValue(NotenEingabe ? wert : (n.isEmpty() ? QVariant() : QVariant(n)));
    }
    ds.fieldByName(QStringLiteral("Modified"))->setValue(true);
    FModified = true;
}

// Writes the marked rows. If the open edit cannot be posted, nothing is written and the reason
// from the table is returned in fehler. After a failed write the rows keep their marks, so the
// save can be repeated.
bool TGruppenAbiNotenDaten::Speichern(QString *fehler)
{
    if (!m_tbl->checkBrowseMode()) {
        if (fehler)
            *fehler = m_tbl->lastError();
        return false;
    }
    // Edits may have been made under a different course filter. The filter is lifted so that the
    // loop over the rows also reaches those hidden at the moment.
    m_tbl->setFiltered(false);
    // The function passed in returns an error text, which stays empty when all updates went
    // through.
    const bool ok = gitter::InEinerTransaktion(
        m_c, QStringLiteral("Die Prüfungsergebnisse wurden nicht gespeichert:"), fehler, [this] {
            QString meldung;
            auto st =
                m_c.prepare(QStringLiteral("update SchuelerAbiFaecher set AbiPruefErgebnis=? where ID=?"));
            if (!st)
                meldung = m_c.lastErrorText();
            const int iMod = m_tbl->fieldIndex(QStringLiteral("Modified"));
            // Ends at the first error, as meldung is then no longer empty.
            for (int row = 0; meldung.isEmpty() && row < m_tbl->recordCount(); ++row) {
                if (!m_tbl->rowValue(row, iMod).toBool())
                    continue;
                const QString p =
                    m_tbl->rowValue(row, m_tbl->fieldIndex(QStringLiteral("AbiPruefErgebnis"))).toString();
                // One prepared statement serves all rows, so it is reset before new values are
                // bound. Only the points are written; the notation is derived again at the next
                // load.
                st->reset();
                st->bindAll({p.isEmpty() ? QVariant() : QVariant(p.toInt()),
                             m_tbl->rowValue(row, m_tbl->fieldIndex(QStringLiteral("ID")))});
                if (!st->exec())
                    meldung =
                        QStringLiteral("%1, Fach %2: %3")
                            .arg(
                                m_tbl->rowValue(row, m_tbl->fieldIndex(QStringLiteral("NameVorname")))
                                    .toString(),
                                m_tbl->rowValue(row, m_tbl->fieldIndex(QStringLiteral("FachKrz"))).toString(),
                                st->error().message);
            }
            return meldung;
        });
    // Comes before the test of ok, so the course filter is back in force after a failure as well.
    m_tbl->setFiltered(true);
    if (!ok)
        return false;
    // Clearing the marks changes records too. With FAllowModify off, vorPost returns at once and
    // cannot set them again.
    FAllowModify = false;
    gitter::ModifiedLoeschen(*m_tbl);
    FAllowModify = true;
    FModified = false;
    return true;
}

// --- year-10 and vocational examinations

TGruppenZP10NotenDaten::TGruppenZP10NotenDaten(db::Connection &c, bool berufskolleg)
    : m_c(c), m_bk(berufskolleg), m_erg(std::make_unique<db::MemTable>()),
      m_pp(std::make_unique<db::MemTable>())
{
    using db::FieldType;
    m_erg->setObjectName(QStringLiteral("mdErg"));
    m_pp->setObjectName(QStringLiteral("mdPP"));
    felder(*m_erg, {{"ID", FieldType::Integer, 0, "ID"},
                    {"NameVorname", FieldType::String, 80, "Name"},
                    {"FachKrz", FieldType::String, 20, "Fach"},
                    {"Sortierung", FieldType::Integer, 0, "Sortierung"},
                    {"Vornote", FieldType::String, 2, "Vornote"},
                    {"NoteSchriftlich", FieldType::String, 2, "Schriftl.\nNote"},
                    {"NoteAbschluss", FieldType::String, 2, "Abschluss-\nNote"},
                    {"Modified", FieldType::Boolean, 0, "Modified"}});
    felder(*m_pp, {{"ID", FieldType::Integer, 0, "ID"},
                   {"NameVorname", FieldType::String, 80, "Name"},
                   {"PP_Vorh", FieldType::String, 4, "Praktische\nPrüfung"},
                   {"PP_Note", FieldType::String, 2, "Note prakt.\nPrüfung"},
                   {"Modified", FieldType::Boolean, 0, "Modified"}});
    // Makes the hook for either table; pp is captured and selects the flag. Separate flags let
    // Speichern pass over a table without edits. Unlike the Abitur hook, this one does not check
    // the grades.
    auto vorPost = [this](bool pp) {
        return [this, pp](db::Dataset &ds) {
            if (!FAllowModify)
                return;
            ds.fieldByName(QStringLiteral("Modified"))->setValue(true);
            (pp ? FModifiedPP : FModified) = true;
            if (geaendert)
                geaendert();
        };
    };
    m_erg->beforePost = vorPost(false);
    m_pp->beforePost = vorPost(true);
}

TGruppenZP10NotenDaten::~TGruppenZP10NotenDaten() = default;

// Fills the table of written grades and, where it applies, that of the practical examination. As
// in the Abitur class, a failed block makes the result false but does not stop the others.
bool TGruppenZP10NotenDaten::Laden()
{
    FAllowModify = false;
    // Both tables are emptied, so no practical grades of an earlier selection remain if that page
    // does not apply this time. The columns locked by the previous load are opened until the new
    // rows are in.
    for (db::MemTable *t : {m_erg.get(), m_pp.get()}) {
        t->disableControls();
        t->emptyTable();
        t->fieldByName(QStringLiteral("NameVorname"))->setReadOnly(false);
    }
    m_erg->fieldByName(QStringLiteral("FachKrz"))->setReadOnly(false);
    bool ok = true;
    bool alleMitPraxis = true;
    int zeilen = 0;
    QList<QVariantList> saetze;
    QList<qint64> erlaubte;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte = b.werte;
        QString sql;
        if (m_bk) {
            // Two further values for the two "+" conditions of the vocational query. The other
            // query has placeholders for the student IDs only.
            werte << QStringLiteral("+") << QStringLiteral("+");
            // Both queries return their columns in the same order, so one loop can read either:
            // student ID at 10, class ID at 11, ASDSchulgliederung at 8. A change to one select
            // list must be made in the other too.
            sql = QStringLiteral(
                "select BF.ID, BF.FSortierung, BF.Vornote, BF.NoteSchriftlich, BF.NoteAbschluss, S.Name, "
                "S.Vorname, "
                "K.Klasse, A.ASDSchulgliederung, F.FachKrz, S.ID, A.Klassen_ID from Schueler S, "
                "SchuelerBKFaecher BF, "
                "SchuelerLernabschnittsdaten A, Klassen K, EigeneSchule_Faecher F where S.ID in (%1) and "
                "BF.Schueler_ID=S.ID and (BF.FachSchriftlich=? or BF.FachSchriftlichBA=?) and "
                "A.Schueler_ID=S.ID "
                "and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and K.ID=A.Klassen_ID and "
                "F.ID=BF.Fach_ID order by BF.FSortierung, S.Name");
        } else
            sql = QStringLiteral("select ZP10.ID, F.Sortierung as FSortierung, ZP10.Vornote, "
                                 "ZP10.NoteSchriftlich, ZP10.NoteAbschluss, "
                                 "S.Name, S.Vorname, K.Klasse, A.ASDSchulgliederung, F.FachKrz, S.ID, "
                                 "A.Klassen_ID from Schueler S, "
                                 "SchuelerZP10 ZP10, SchuelerLernabschnittsdaten A, Klassen K, "
                                 "EigeneSchule_Faecher F where S.ID in "
                                 "(%1) and ZP10.Schueler_ID=S.ID and A.Schueler_ID=S.ID and "
                                 "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                                 "K.ID=A.Klassen_ID and F.ID=ZP10.Fach_ID "
                                 "order by F.Sortierung, S.Name");
        ok = m_c.select(sql.arg(b.platzhalter), rs, werte) && ok;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const qint64 s = r.at(10).toLongLong();
            // Skipped rows are not counted either, so students the user may not edit have no say
            // in whether the practical page appears.
            if (!leistungsdatenErlaubt || !leistungsdatenErlaubt(s, r.at(11).toInt()))
                continue;
            ++zeilen;
            const TBKGliederung g = BKGliederungAusText(r.at(8).toString());
            // A single row with another Gliederung switches the practical page off for the whole
            // selection.
            if (g != glA02 && g != glC01 && g != glC02)
                alleMitPraxis = false;
            // A student has a row for each subject but is collected once. A repeated ID could fall
            // into two blocks of the second query and would then give two rows in mdPP.
            if (!erlaubte.contains(s))
                erlaubte << s;
            saetze << QVariantList{r.at(0),
                                   gitter::NameVorname(r.at(5), r.at(6)),
                                   r.at(9),
                                   r.at(1),
                                   textOderNull(r.at(2)),
                                   textOderNull(r.at(3)),
                                   textOderNull(r.at(4)),
                                   false};
        }
    }
    m_erg->loadRows(saetze);
    // alleMitPraxis starts as true and would stay so for an empty result; the row count rules that
    // case out.
    PraktischePruefung = m_bk && zeilen > 0 && alleMitPraxis;
    if (PraktischePruefung) {
        QList<QVariantList> pp;
        for (const gitter::TIdBlock &b : gitter::IdBloecke(erlaubte)) {
            db::ResultSet rs;
            ok = m_c.select(QStringLiteral("select S.ID, S.Name, S.Vorname, K.Klasse, S.Berufsabschluss, "
                                           "BA.PraktPrfNote from SchuelerBKAbschluss BA, Schueler S, "
                                           "SchuelerLernabschnittsdaten A, Klassen K where S.ID in (%1) and "
                                           "BA.Schueler_ID=S.ID and A.Schueler_ID=S.ID and "
                                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                                           "K.ID=A.Klassen_ID order by S.Name, S.Vorname")
                                .arg(b.platzhalter),
                            rs, b.werte) &&
                 ok;
            // The ID of an mdPP row is the student's ID, not that of an examination record as in
            // mdErg. Speichern uses it as the key for both of its updates.
            for (const QVariantList &r : std::as_const(rs.rows))
                pp << QVariantList{r.at(0), gitter::NameVorname(r.at(1), r.at(2)), textOderNull(r.at(4)),
                                   textOderNull(r.at(5)), false};
        }
        m_pp->loadRows(pp);
    }
    m_erg->fieldByName(QStringLiteral("FachKrz"))->setReadOnly(true);
    for (db::MemTable *t : {m_erg.get(), m_pp.get()}) {
        t->fieldByName(QStringLiteral("NameVorname"))->setReadOnly(true);
        t->enableControls();
        t->first();
    }
    Sortieren(false);
    // Edits count from here on; both flags are reset only after the load and the sorting are done.
    FAllowModify = true;
    FModified = FModifiedPP = false;
    return ok;
}

// Affects the written grades only; mdPP keeps the order in which it was loaded, by name.
void TGruppenZP10NotenDaten::Sortieren(bool nachName)
{
    m_erg->checkBrowseMode();
    m_erg->setSortOrder(nachName ? QStringLiteral("NameVorname,Sortierung")
                                 : QStringLiteral("Sortierung,NameVorname"));
}

// Saves both tables in the same transaction, so an error in the practical part also undoes the
// written grades.
bool TGruppenZP10NotenDaten::Speichern(QString *fehler)
{
    // An edit may be open in either table. If the first one cannot be posted, the second is not
    // tried.
    if (!m_erg->checkBrowseMode() || !m_pp->checkBrowseMode()) {
        if (fehler)
            *fehler = m_erg->lastError() + m_pp->lastError();
        return false;
    }
    auto wert = [](db::MemTable &t, int row, const char *feld) {
        return t.rowValue(row, t.fieldIndex(QLatin1String(feld)));
    };
    bool ppGeschrieben = false;
    const bool ok = gitter::InEinerTransaktion(
        m_c, QStringLiteral("Die Prüfungsnoten wurden nicht gespeichert:"), fehler, [&] {
            QString meldung;
            // Without edits in mdErg the loop does not start, since FModified is part of its
            // condition.
            for (int row = 0; FModified && meldung.isEmpty() && row < m_erg->recordCount(); ++row) {
                if (!wert(*m_erg, row, "Modified").toBool())
                    continue;
                // The vocational branch writes the written grade only, while the other one writes
                // all three grades of the row. Blank grades are stored as null.
                const bool ok =
                    m_bk ? m_c.execute(
                               QStringLiteral("update SchuelerBKFaecher set NoteSchriftlich=? where ID=?"),
                               {textOderNull(wert(*m_erg, row, "NoteSchriftlich")), wert(*m_erg, row, "ID")})
                         : m_c.execute(QStringLiteral("update SchuelerZP10 set Vornote=?, NoteSchriftlich=?, "
                                                      "NoteAbschluss=? where ID=?"),
                                       {textOderNull(wert(*m_erg, row, "Vornote")),
                                        textOderNull(wert(*m_erg, row, "NoteSchriftlich")),
                                        textOderNull(wert(*m_erg, row, "NoteAbschluss")),
                                        wert(*m_erg, row, "ID")});
                if (!ok)
                    meldung = QStringLiteral("%1, Fach %2: %3")
                                  .arg(wert(*m_erg, row, "NameVorname").toString(),
                                       wert(*m_erg, row, "FachKrz").toString(), m_c.lastErrorText());
            }
            // Starts only if the loop above left no error, and ends at its own first one.
            for (int row = 0;
                 PraktischePruefung && FModifiedPP && meldung.isEmpty() && row < m_pp->recordCount(); ++row) {
                if (!wert(*m_pp, row, "Modified").toBool())
                    continue;
                const QString vorh = wert(*m_pp, row, "PP_Vorh").toString();
                // Just "+" and "-" are stored; any other content becomes null.
                const QVariant flag =
                    vorh == QLatin1String("+") || vorh == QLatin1String("-") ? QVariant(vorh) : QVariant();
                const QVariant id = wert(*m_pp, row, "ID");
                // The mark belongs to the student record and the grade to the final examination
                // record, hence two updates. If the first fails the second is not run, so the
                // error text read afterwards is that of the failed one.
                if (!m_c.execute(QStringLiteral("update Schueler set Berufsabschluss=? where ID=?"),
                                 {flag, id}) ||
                    !m_c.execute(
                        QStringLiteral("update SchuelerBKAbschluss set PraktPrfNote=? where Schueler_ID=?"),
                        {textOderNull(wert(*m_pp, row, "PP_Note")), id}))
                    meldung = QStringLiteral("%1: %2").arg(wert(*m_pp, row, "NameVorname").toString(),
                                                           m_c.lastErrorText());
                // Looked at only after the transaction has succeeded, so a failed save does not
                // make the student list reload.
                ppGeschrieben = true;
            }
            return meldung;
        });
    if (!ok)
        return false;
    // As in the Abitur class, the hooks must be off here, or clearing the marks would set them
    // again.
    FAllowModify = false;
    for (db::MemTable *t : {m_erg.get(), m_pp.get()})
        gitter::ModifiedLoeschen(*t);
    FAllowModify = true;
    FModified = FModifiedPP = false;
    // Berufsabschluss is a column of the student table, so the list may hold an old value. The
    // call waits until the transaction is over and the change flags are cleared.
    if (ppGeschrieben && schuelerNeuLesen)
        schuelerNeuLesen();
    return true;
}

} // namespace groups
