/*
 * Loads partial grades of students into an in-memory table, checks edits there and writes them
 * back in one transaction. The functions in teilleistung fill the choice lists and check the
 * options. AuswahlLaden lists the students of a class or course, with or without a stored partial
 * grade, while FilterLaden lists stored ones for Schueler_IDs. Both keep their choice in Optionen,
 * which Speichern uses for writing and for reloading. IndividuellerModus decides which loader
 * Speichern calls afterwards, so it must match the one that filled the table. While m_laedt is
 * set, the post hook ignores changes.
 */
#include "groups/grids/teilleistungendaten.h"

#include <QHash>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "groups/grids/gitterhilfen.h"

namespace groups {

namespace teilleistung {

namespace {

// Maps columns by position: key, short text, long text. QList::value yields an empty QVariant for
// a missing column, so a two-column query such as the one in Arten leaves the last text empty. A
// failed select gives an empty list.
QList<TTLEintrag> eintraege(db::Connection &c, const QString &sql, const QVariantList &werte)
{
    QList<TTLEintrag> out;
    db::ResultSet rs;
    if (c.select(sql, rs, werte))
        for (const QVariantList &r : std::as_const(rs.rows))
            out.append({r.at(0).toInt(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

QList<TTLEintrag> lehrerListe(db::Connection &c, const QList<qint64> &ids)
{
    QList<TTLEintrag> out;
    if (ids.isEmpty())
        return out;
    // The keys are queried in blocks, each with its own placeholders and values, and the results
    // are appended in block order.
    for (const gitter::TIdBlock &b : gitter::IdBloecke(ids)) {
        db::ResultSet rs;
        if (c.select(QStringLiteral(
                         "select ID, Kuerzel, Nachname, Vorname from K_Lehrer where ID in (%1) order by "
                         "Kuerzel")
                         .arg(b.platzhalter),
                     rs, b.werte))
            for (const QVariantList &r : std::as_const(rs.rows))
                out.append({r.at(0).toInt(), r.at(1).toString(), gitter::NameVorname(r.at(2), r.at(3))});
    }
    return out;
}

// Collects keys in order of first appearance and drops null, zero, negative and repeated ones: 7,
// null, 7, 0, 3 leaves 7 and 3.
void einmal(QList<qint64> &ids, const QVariant &v)
{
    if (v.isNull() || v.toLongLong() <= 0 || ids.contains(v.toLongLong()))
        return;
    ids << v.toLongLong();
}

} // namespace

QList<TTLEintrag> FaecherDerKlasse(db::Connection &c, int sja, int klassenId)
{
    // The exists test returns a subject once however many students of the class have it; a plain
    // join would repeat it per student.
    return eintraege(
        c,
        QStringLiteral("select F.ID, F.FachKrz, F.Bezeichnung from EigeneSchule_Faecher F where exists "
                       "(select L.ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
                       "L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID and A.Schuljahresabschnitts_ID=? and "
                       "A.Klassen_ID=?) order by F.FachKrz"),
        {sja, klassenId});
}

QList<TTLEintrag> FaecherMitKursen(db::Connection &c)
{
    // Any course of the subject counts, whatever its school year section, because the subquery
    // compares only Fach_ID.
    return eintraege(
        c,
        QStringLiteral("select F.ID, F.FachKrz, F.Bezeichnung from EigeneSchule_Faecher F where "
                       "F.Sichtbar=? and exists (select K.ID from Kurse K where K.Fach_ID=F.ID) order by "
                       "F.FachKrz"),
        {QStringLiteral("+")});
}

QList<TTLEintrag> KurseDesFachs(db::Connection &c, int sja, int fachId)
{
    // The teacher code of the course takes the place of the long text in these entries.
    return eintraege(
        c,
        QStringLiteral("select ID, KurzBez, LehrerKrz from Kurse where Schuljahresabschnitts_ID=? and "
                       "Fach_ID=? order by KurzBez"),
        {sja, fachId});
}

QList<TTLEintrag> LehrerFuerKlasseFach(db::Connection &c, int sja, int klassenId, int fachId)
{
    db::ResultSet rs;
    QList<qint64> ids;
    if (c.select(QStringLiteral(
                     "select distinct L.Fachlehrer_ID, L.Zusatzkraft_ID from SchuelerLeistungsdaten L, "
                     "SchuelerLernabschnittsdaten A, Schueler S where L.Fach_ID=? and L.Abschnitt_ID=A.ID "
                     "and A.Schuljahresabschnitts_ID=? and A.Klassen_ID=? and A.WechselNr=0 and "
                     "A.Schueler_ID=S.ID and S.Status in (2,6) and S.Geloescht=?"),
                 rs, {fachId, sja, klassenId, QStringLiteral("-")}))
        for (const QVariantList &r : std::as_const(rs.rows)) {
            // Both teacher columns feed one list. "distinct" works on pairs only, so (7,3) and
            // (7,null) both arrive, and einmal reduces them to 7 and 3.
            einmal(ids, r.at(0));
            einmal(ids, r.at(1));
        }
    return lehrerListe(c, ids);
}

QList<TTLEintrag> LehrerFuerKurs(db::Connection &c, int kursId)
{
    QList<qint64> ids;
    db::ResultSet rs;
    // A course names its teachers in two places: by code in Kurse.LehrerKrz and by key in
    // KursLehrer. The code is first resolved to a key, so that a teacher found in both places
    // appears once.
    if (c.select(
            QStringLiteral("select L.ID from K_Lehrer L, Kurse K where L.Kuerzel=K.LehrerKrz and K.ID=?"), rs,
            {kursId}))
        for (const QVariantList &r : std::as_const(rs.rows))
            einmal(ids, r.at(0));
    if (c.select(QStringLiteral("select Lehrer_ID from KursLehrer where Kurs_ID=?"), rs, {kursId}))
        for (const QVariantList &r : std::as_const(rs.rows))
            einmal(ids, r.at(0));
    return lehrerListe(c, ids);
}

QList<TTLEintrag> Arten(db::Connection &c)
{
    return eintraege(
        c, QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen order by Sortierung, ID"), {});
}

QString OptionenPruefen(const TTLOptionen &o)
{
    // Class and subject are required together, or else a course alone. The first missing choice
    // decides the message, and kind, date and teacher are checked in both cases.
    if (!o.kurs) {
        if (o.TL_Klasse_ID <= 0)
            return QStringLiteral("Keine Klasse ausgewählt");
        if (o.TL_Fach_ID <= 0)
            return QStringLiteral("Kein Fach ausgewählt");
    } else if (o.TL_Kurs_ID <= 0)
        return QStringLiteral("Kein Kurs ausgewählt");
    if (o.TL_Art_ID <= 0)
        return QStringLiteral("Keine Art der Teilleistung ausgewählt");
    if (!o.TL_Datum.isValid())
        return QStringLiteral("Kein Datum ausgewählt");
    if (o.TL_Lehrer_ID <= 0)
        return QStringLiteral("Keine Lehrkraft ausgewählt");
    return QString();
}

} // namespace teilleistung

TGruppenTeilleistungenDaten::TGruppenTeilleistungenDaten(db::Connection &c, int sjaId)
    : FSJA_ID(sjaId), m_c(c), m_tbl(std::make_unique<db::MemTable>())
{
    m_tbl->setObjectName(QStringLiteral("mdTL"));
    felderAnlegen();
    // Runs before each post of the table, including those made by DatumUebernehmen. The lambda
    // holds this object's address, so the object must stay in place while its table lives.
    m_tbl->beforePost = [this](db::Dataset &ds) { vorPost(ds); };
}

TGruppenTeilleistungenDaten::~TGruppenTeilleistungenDaten() = default;

void TGruppenTeilleistungenDaten::felderAnlegen()
{
    using db::FieldType;
    struct F
    {
        const char *name;
        FieldType typ;
        int groesse;
        const char *titel;
    };
    // The order here is the column order of the table. Both loaders fill rows by number, from s[0]
    // for Leistung_ID to s[9] for NotenKrzAlt, so a field added in the middle shifts their
    // indexes. Speichern reads by name and does not depend on the order.
    const F felder[] = {
        {"Leistung_ID", FieldType::Integer, 0, "Leistung_ID"},
        {"NameVorname", FieldType::String, 80, "Name"},
        {"Kursart", FieldType::String, 20, "Kursart"},
        {"Datum", FieldType::DateTime, 0, "Datum"},
        {"NotenKrz", FieldType::String, 2, "Note"},
        {"Bemerkung", FieldType::String, 100, "Bemerkung"},
        {"TL_ID", FieldType::Integer, 0, "TL_ID"},
        {"Fachlehrer_ID", FieldType::Integer, 0, "Fachlehrer_ID"},
        {"Zusatzkraft_ID", FieldType::Integer, 0, "Zusatzkraft_ID"},
        // the stored grade: a cleared one must reach the database
        {"NotenKrzAlt", FieldType::String, 2, "NotenKrzAlt"},
    };
    for (const F &f : felder) {
        db::Field *fld = m_tbl->addField(QLatin1String(f.name), f.typ, f.groesse);
        fld->setDisplayLabel(QString::fromUtf8(f.titel));
    }
    m_tbl->createDataset();
}

// Decides whether a row may be shown. Recht23 admits every row; otherwise Lehrer_ID must be the
// row's subject teacher, its additional teacher or one of m_kursLehrer. With Lehrer_ID 7, a row
// with Fachlehrer_ID 4 and Zusatzkraft_ID 7 is admitted.
bool TGruppenTeilleistungenDaten::erlaubt(const QVariant &fachlehrer, const QVariant &zusatzkraft) const
{
    if (Recht23)
        return true;
    // Without this test an unset Lehrer_ID of 0 could match a 0 in the data or in m_kursLehrer.
    if (Lehrer_ID <= 0)
        return false;
    if ((!fachlehrer.isNull() && fachlehrer.toLongLong() == Lehrer_ID) ||
        (!zusatzkraft.isNull() && zusatzkraft.toLongLong() == Lehrer_ID))
        return true;
    return m_kursLehrer.contains(Lehrer_ID);
}

// Checks the grade before a row is stored and records that there are unsaved changes. An empty
// grade passes, since clearing one is a permitted edit; an invalid one shows a message and ends
// the post by exception, before FModified is touched.
void TGruppenTeilleistungenDaten::vorPost(db::Dataset &ds)
{
    if (m_laedt)
        return;
    const QString note = ds.fieldByName(QStringLiteral("NotenKrz"))->asString().trimmed();
    if (!note.isEmpty() && !IstGueltigeNote(note)) {
        util::MessageDialog(QStringLiteral("Falsche Note"), util::mtError, util::mbOK);
        throw db::AbortException();
    }
    // geaendert is called only on the change from unmodified to modified, so further posts stay
    // quiet until a load or save resets FModified. The flag is set first, so the callback already
    // sees the new state.
    const bool erstes = !FModified;
    FModified = true;
    if (erstes && geaendert)
        geaendert();
}

// Fills the table with one row per matching Leistung_ID and merges in the stored partial grade of
// the chosen kind. The result tells whether the student query succeeded.
bool TGruppenTeilleistungenDaten::AuswahlLaden(const TTLOptionen &o)
{
    // Kept for Speichern, which needs kind and teacher for writing. When Speichern reloads, it
    // passes Optionen itself and this assignment changes nothing.
    Optionen = o;
    m_laedt = true;
    m_tbl->disableControls();
    m_tbl->emptyTable();
    m_kursLehrer.clear();
    const QHash<QString, QString> kursarten = gitter::KursartInternBez(m_c);
    // The marker %1 takes the course or the class condition. It stands behind the placeholders for
    // S.Geloescht and the section, so the values added below must follow those two.
    QString sql = QStringLiteral(
        "select S.Name, S.Vorname, L.Kursart, L.ID as Leistung_ID, L.Fachlehrer_ID, L.Zusatzkraft_ID from "
        "Schueler S, "
        "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L where S.Geloescht=? and S.Status in (2,6) "
        "and "
        "A.Schueler_ID=S.ID and (A.Hochrechnung=0 or A.Hochrechnung is null) and A.WechselNr=0 and "
        "A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID and %1 order by S.Name, S.Vorname");
    QVariantList werte{QStringLiteral("-"), FSJA_ID};
    if (o.kurs) {
        // The course teachers must be known before the row loop, because erlaubt looks them up for
        // each row. For a class the list stays empty.
        db::ResultSet kl;
        if (m_c.select(QStringLiteral("select K.Lehrer_ID from KursLehrer K where K.Kurs_ID=?"), kl,
                       {o.TL_Kurs_ID}))
            for (const QVariantList &r : std::as_const(kl.rows))
                m_kursLehrer << r.at(0).toLongLong();
        sql = sql.arg(QStringLiteral("L.Kurs_ID=?"));
        werte << o.TL_Kurs_ID;
    } else {
        sql = sql.arg(QStringLiteral("A.Klassen_ID=? and L.Fach_ID=?"));
        werte << o.TL_Klasse_ID << o.TL_Fach_ID;
    }
    db::ResultSet rs;
    const bool ok = m_c.select(sql, rs, werte);
    // Prepared once and run again for each student with another Leistung_ID. If preparing fails,
    // the rows still load, but without their stored partial grades.
    auto vorhanden =
        m_c.prepare(QStringLiteral("select TL.ID, TL.Datum, TL.Art_ID, TL.Bemerkung, TL.Leistung_ID, "
                                   "TL.NotenKrz from SchuelerEinzelleistungen TL "
                                   "where TL.Leistung_ID=? and TL.Art_ID=?"));
    QList<QVariantList> saetze;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        if (r.at(0).toString().isEmpty() || !erlaubt(r.at(4), r.at(5)))
            continue;
        // Starts with a null value for every field, so what is not set below stays null. A null
        // TL_ID marks a row without a stored partial grade.
        QVariantList s(m_tbl->fieldCount());
        s[0] = r.at(3);
        s[1] = gitter::NameVorname(r.at(0), r.at(1));
        s[2] = kursarten.value(r.at(2).toString());
        // Date and remark from the options are defaults for rows that have nothing stored yet; a
        // stored record found below replaces them.
        s[3] = o.TL_Datum.isValid() ? QVariant(o.TL_Datum.startOfDay()) : QVariant();
        s[5] = o.TL_Bemerkung.isEmpty() ? QVariant() : QVariant(o.TL_Bemerkung);
        s[7] = r.at(4);
        s[8] = r.at(5);
        if (vorhanden) {
            vorhanden->reset();
            vorhanden->bindAll({r.at(3), o.TL_Art_ID});
            // Takes the first stored record. Its remark counts even when empty, so the default is
            // not slipped into an old record, whereas a missing date keeps the default date.
            if (vorhanden->exec() && vorhanden->next()) {
                s[6] = vorhanden->value(0);
                s[5] = vorhanden->value(3).toString().isEmpty() ? QVariant() : vorhanden->value(3);
                if (!vorhanden->value(1).isNull())
                    s[3] = vorhanden->value(1);
                if (!vorhanden->value(5).toString().isEmpty()) {
                    s[4] = vorhanden->value(5).toString();
                    // Keeps the grade as loaded. Speichern compares with it to tell a cleared
                    // grade from one that was never entered.
                    s[9] = s[4];
                }
            }
        }
        saetze << s;
    }
    m_tbl->loadRows(saetze);
    m_tbl->enableControls();
    m_tbl->first();
    // Released only after the rows are in, so loading does not count as an edit.
    m_laedt = false;
    FModified = false;
    return ok;
}

// Lists subjects for which the students in Schueler_IDs already have a partial grade in this
// section. Without students there is no block and the list is empty.
QList<TTLEintrag> TGruppenTeilleistungenDaten::FilterFaecher()
{
    QList<TTLEintrag> out;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte{FSJA_ID};
        werte << b.werte;
        if (m_c.select(
                QStringLiteral("select distinct F.ID, F.FachKrz, F.Sortierung from EigeneSchule_Faecher F, "
                               "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, "
                               "SchuelerEinzelleistungen T where T.Leistung_ID=L.ID and F.ID=L.Fach_ID and "
                               "L.Abschnitt_ID=A.ID and A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 "
                               "or A.Hochrechnung is null) and A.WechselNr=0 and A.Schueler_ID in (%1) order "
                               "by F.Sortierung")
                    .arg(b.platzhalter),
                rs, werte))
            for (const QVariantList &r : std::as_const(rs.rows))
                if (std::none_of(out.cbegin(), out.cend(),
                                 [&](const TTLEintrag &e) { return e.ID == r.at(0).toInt(); }))
                    out.append({r.at(0).toInt(), r.at(1).toString(), r.at(1).toString()});
    }
    return out;
}

// Works like FilterFaecher, but collects the kinds of partial grades in use, again compared by key
// across the blocks.
QList<TTLEintrag> TGruppenTeilleistungenDaten::FilterArten()
{
    QList<TTLEintrag> out;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte{FSJA_ID};
        werte << b.werte;
        if (m_c.select(
                QStringLiteral("select distinct TA.ID, TA.Bezeichnung, TA.Sortierung from K_Einzelleistungen "
                               "TA, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, "
                               "SchuelerEinzelleistungen T where T.Art_ID=TA.ID and T.Leistung_ID=L.ID and "
                               "L.Abschnitt_ID=A.ID and A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 "
                               "or A.Hochrechnung is null) and A.WechselNr=0 and A.Schueler_ID in (%1) order "
                               "by TA.Sortierung")
                    .arg(b.platzhalter),
                rs, werte))
            for (const QVariantList &r : std::as_const(rs.rows))
                if (std::none_of(out.cbegin(), out.cend(),
                                 [&](const TTLEintrag &e) { return e.ID == r.at(0).toInt(); }))
                    out.append({r.at(0).toInt(), r.at(1).toString(), r.at(1).toString()});
    }
    return out;
}

// Loads stored partial grades of one subject and kind for Schueler_IDs. The query joins
// SchuelerEinzelleistungen, so its rows come with a TL_ID and Speichern updates them instead of
// inserting.
bool TGruppenTeilleistungenDaten::FilterLaden(int fachId, int artId)
{
    m_laedt = true;
    m_tbl->disableControls();
    m_tbl->emptyTable();
    // Course teachers left from an earlier AuswahlLaden would otherwise widen what erlaubt admits
    // here.
    m_kursLehrer.clear();
    Optionen.TL_Fach_ID = fachId;
    Optionen.TL_Art_ID = artId;
    const QHash<QString, QString> kursarten = gitter::KursartInternBez(m_c);
    bool ok = true;
    QList<QVariantList> saetze;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte = b.werte;
        // The block's student keys come first because "S.ID in (%1)" precedes the other
        // placeholders in the text.
        werte << FSJA_ID << fachId << artId;
        // The select stands left of "&& ok", so later blocks are still read after a failure, and
        // one failed block keeps the result false.
        ok = m_c.select(
                 QStringLiteral("select S.Name, S.Vorname, L.Kursart, L.ID as Leistung_ID, L.Fachlehrer_ID, "
                                "L.Zusatzkraft_ID, "
                                "T.ID as TL_ID, T.Datum, T.NotenKrz, T.Bemerkung from Schueler S, "
                                "SchuelerLernabschnittsdaten A, "
                                "SchuelerLeistungsdaten L, SchuelerEinzelleistungen T where S.ID in (%1) and "
                                "A.Schueler_ID=S.ID "
                                "and (A.Hochrechnung=0 or A.Hochrechnung is null) and A.WechselNr=0 and "
                                "A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID and L.Fach_ID=? and "
                                "T.Leistung_ID=L.ID "
                                "and T.Art_ID=? order by S.Name, S.Vorname")
                     .arg(b.platzhalter),
                 rs, werte) &&
             ok;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            if (r.at(0).toString().isEmpty() || !erlaubt(r.at(4), r.at(5)))
                continue;
            QVariantList s(m_tbl->fieldCount());
            s[0] = r.at(3);
            s[1] = gitter::NameVorname(r.at(0), r.at(1));
            if (!r.at(2).toString().isEmpty())
                s[2] = kursarten.value(r.at(2).toString());
            if (!r.at(7).isNull())
                s[3] = r.at(7);
            if (!r.at(8).toString().isEmpty()) {
                s[4] = r.at(8).toString();
                s[9] = s[4];
            }
            s[5] = r.at(9).toString().isEmpty() ? QVariant() : r.at(9);
            s[6] = r.at(6);
            s[7] = r.at(4);
            s[8] = r.at(5);
            saetze << s;
        }
    }
    m_tbl->loadRows(saetze);
    m_tbl->enableControls();
    m_tbl->first();
    m_laedt = false;
    FModified = false;
    return ok;
}

// Enters one date in all rows, or only in those without a date if auchVorhanden is false. An
// invalid date changes nothing. Each change goes through post, so vorPost also checks the row's
// grade and marks the table as modified.
void TGruppenTeilleistungenDaten::DatumUebernehmen(const QDate &datum, bool auchVorhanden)
{
    if (!datum.isValid())
        return;
    // Ends an edit still open in the current row before the loop moves on.
    m_tbl->checkBrowseMode();
    m_tbl->disableControls();
    for (bool ok = m_tbl->first(); ok && !m_tbl->eof(); ok = m_tbl->next()) {
        db::Field *d = m_tbl->fieldByName(QStringLiteral("Datum"));
        if (!d->isNull() && !auchVorhanden)
            continue;
        m_tbl->edit();
        d->setValue(datum.startOfDay());
        m_tbl->post();
    }
    m_tbl->first();
    m_tbl->enableControls();
}

// Writes the rows to the database and reloads the table. The loop ends at the first row that
// fails, and its message goes back to InEinerTransaktion.
bool TGruppenTeilleistungenDaten::Speichern(QString *fehler)
{
    // An edit still open must be posted first, or the loop would miss it. If that fails, for
    // example on an invalid grade, nothing is written.
    if (!m_tbl->checkBrowseMode()) {
        if (fehler)
            *fehler = m_tbl->lastError();
        return false;
    }
    auto wert = [this](int row, const char *feld) {
        return m_tbl->rowValue(row, m_tbl->fieldIndex(QLatin1String(feld)));
    };
    const bool ok = gitter::InEinerTransaktion(
        m_c, QStringLiteral("Die Teilleistungen wurden nicht gespeichert:"), fehler, [&] {
            QString meldung;
            for (int row = 0; meldung.isEmpty() && row < m_tbl->recordCount(); ++row) {
                const QString note = wert(row, "NotenKrz").toString();
                const QVariant datum = wert(row, "Datum");
                const QVariant tlId = wert(row, "TL_ID");
                // A positive TL_ID leads to an update; any other row is inserted, and only if
                // IndividuellerModus is set.
                const bool mitId = !tlId.isNull() && tlId.toLongLong() > 0;
                // A cleared grade of an existing partial grade is written as NULL; a record
                // without grade otherwise writes nothing.
                const bool geleert =
                    mitId && note.isEmpty() && !wert(row, "NotenKrzAlt").toString().isEmpty();
                // A row with TL_ID 15, old grade "2" and an empty grade is written even without a
                // date. A row with a grade but no date is skipped.
                if (!geleert && (note.isEmpty() || datum.isNull()))
                    continue;
                const QVariant bemerkung = wert(row, "Bemerkung").toString().isEmpty()
                                               ? QVariant()
                                               : QVariant(wert(row, "Bemerkung").toString());
                bool ok = false;
                if (mitId) {
                    // In individual mode the teacher chosen in the options is stored. Otherwise it
                    // is Lehrer_ID if that is the row's additional teacher, else the subject
                    // teacher: with Lehrer_ID 7 and Fachlehrer_ID 4, Zusatzkraft_ID 7 gives 7 and
                    // Zusatzkraft_ID 9 gives 4.
                    qint64 lehrer = Optionen.TL_Lehrer_ID;
                    if (!IndividuellerModus) {
                        const QVariant zk = wert(row, "Zusatzkraft_ID");
                        lehrer = (!zk.isNull() && Lehrer_ID > 0 && zk.toLongLong() == Lehrer_ID)
                                     ? Lehrer_ID
                                     : wert(row, "Fachlehrer_ID").toLongLong();
                    }
                    // Date and teacher enter the SET list only when present, so a missing one
                    // leaves the stored value alone. Remark and grade are always set and may
                    // become NULL. The key is bound last, for the WHERE.
                    QStringList set;
                    QVariantList werte;
                    if (!datum.isNull()) {
                        set << QStringLiteral("Datum=?");
                        werte << datum;
                    }
                    if (lehrer > 0) {
                        set << QStringLiteral("Lehrer_ID=?");
                        werte << lehrer;
                    }
                    set << QStringLiteral("Bemerkung=?") << QStringLiteral("NotenKrz=?");
                    werte << bemerkung << (note.isEmpty() ? QVariant() : QVariant(note)) << tlId;
                    ok = m_c.execute(QStringLiteral("update SchuelerEinzelleistungen set %1 where ID=?")
                                         .arg(set.join(QLatin1Char(','))),
                                     werte);
                } else if (IndividuellerModus) {
                    // Columns and values must grow in the same order. The remark is left out when
                    // empty, which gives five placeholders instead of six.
                    QStringList spalten{"Art_ID", "Datum", "Lehrer_ID"};
                    QVariantList werte{Optionen.TL_Art_ID, datum, Optionen.TL_Lehrer_ID};
                    if (!bemerkung.isNull()) {
                        spalten << QStringLiteral("Bemerkung");
                        werte << bemerkung;
                    }
                    spalten << QStringLiteral("Leistung_ID") << QStringLiteral("NotenKrz");
                    werte << wert(row, "Leistung_ID") << note;
                    QStringList p;
                    for (int i = 0; i < werte.size(); ++i)
                        p << QStringLiteral("?");
                    ok = m_c.execute(QStringLiteral("insert into SchuelerEinzelleistungen (%1) values (%2)")
                                         .arg(spalten.join(QLatin1Char(',')), p.join(QLatin1Char(','))),
                                     werte);
                } else
                    continue;
                // The student's name goes in front of the database error, so the message shows
                // which row stopped the save.
                if (!ok)
                    meldung = QStringLiteral("%1: %2").arg(wert(row, "NameVorname").toString(),
                                                           m_c.lastErrorText());
            }
            return meldung;
        });
    // On failure the table is not reloaded and FModified keeps its value, so the entries are still
    // there for another attempt.
    if (!ok)
        return false;
    // Read again: new rows get their keys, so a second save updates instead of inserting twice.
    if (IndividuellerModus)
        AuswahlLaden(Optionen);
    else
        FilterLaden(Optionen.TL_Fach_ID, Optionen.TL_Art_ID);
    FModified = false;
    return true;
}

} // namespace groups
