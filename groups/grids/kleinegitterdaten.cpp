/*
 * Runs small editing grids over a selection of students: language certificates, learning-area
 * grades and absence totals. The base class owns the cycle and the in-memory table, while each
 * derived class supplies the fields, the query, the checks and the update statement. Laden() calls
 * lesen(), drops students that may not be edited and fills the table; posting a row runs pruefen()
 * and marks it in "Modified"; Speichern() asks anweisung() for one statement per marked row.
 * FAllowModify is off while the code itself writes to the table, so that such writes don't count
 * as edits.
 */
#include "groups/grids/kleinegitterdaten.h"

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/util/messagedialog.h"
#include "groups/grids/gitterhilfen.h"

namespace groups {

namespace {

// One column of a grid. The size matters for strings and is 0 for the integer columns; a line
// break in the title splits the heading over two lines.
struct TKgFeld
{
    const char *name;
    db::FieldType typ;
    int groesse;
    const char *titel;
};

// "Modified" is appended after the listed fields, and Laden() relies on that position when it adds
// a false to the end of each row. Fields have to be complete before createDataset() is called. The
// titles are read as UTF-8 because of their umlauts and ß.
void kgFelder(db::MemTable &t, std::initializer_list<TKgFeld> liste)
{
    for (const TKgFeld &f : liste)
        t.addField(QLatin1String(f.name), f.typ, f.groesse)->setDisplayLabel(QString::fromUtf8(f.titel));
    t.addField(QStringLiteral("Modified"), db::FieldType::Boolean);
    t.createDataset();
}

// Keeps "no grade" apart from a number: an empty cell is stored as NULL, "3" as 3.
QVariant zahlOderNull(const QVariant &v)
{
    return v.toString().isEmpty() ? QVariant() : QVariant(v.toInt());
}

} // namespace

TKleinesGitterDaten::TKleinesGitterDaten(db::Connection &c, const QString &tabelle)
    : m_c(c), m_tbl(std::make_unique<db::MemTable>())
{
    m_tbl->setObjectName(tabelle);
    // Runs before a row is posted. pruefen() comes first because it rejects a row by throwing, and
    // a rejected row must be neither marked nor counted as a change. The lambda holds this, which
    // works because the table belongs to the same object.
    m_tbl->beforePost = [this](db::Dataset &ds) {
        if (!FAllowModify)
            return;
        pruefen(ds);
        ds.fieldByName(QStringLiteral("Modified"))->setValue(true);
        // The callback fires for the first change after a load or save and not for later ones.
        // FModified is set before the call, so the callback already sees the changed state.
        const bool erstes = !FModified;
        FModified = true;
        if (erstes && geaendert)
            geaendert();
    };
}

TKleinesGitterDaten::~TKleinesGitterDaten() = default;

QVariant TKleinesGitterDaten::wert(int row, const char *feld) const
{
    return m_tbl->rowValue(row, m_tbl->fieldIndex(QLatin1String(feld)));
}

// Replaces the table's contents and drops unsaved edits. If lesen() reports a failure, the rows it
// did deliver are still shown and false is returned, so a caller has to look at the result.
bool TKleinesGitterDaten::Laden()
{
    FAllowModify = false;
    m_tbl->disableControls();
    m_tbl->emptyTable();
    // The name column is locked for the user but has to be filled here, so the lock is lifted for
    // the load and set again after it.
    m_tbl->fieldByName(QStringLiteral("NameVorname"))->setReadOnly(false);
    QList<std::tuple<qint64, int, QVariantList>> zeilen;
    const bool ok = lesen(zeilen);
    QList<QVariantList> saetze;
    for (const auto &[schueler, klasse, werte] : std::as_const(zeilen)) {
        // Without a permission callback no student is shown. Student and class ID serve this check
        // alone and are not part of the row values.
        if (!erlaubt || !erlaubt(schueler, klasse))
            continue;
        QVariantList s = werte;
        // The value for "Modified", which kgFelder() placed last.
        s << false;
        saetze << s;
    }
    m_tbl->loadRows(saetze);
    m_tbl->fieldByName(QStringLiteral("NameVorname"))->setReadOnly(true);
    m_tbl->enableControls();
    m_tbl->first();
    FAllowModify = true;
    FModified = false;
    return ok;
}

bool TKleinesGitterDaten::Speichern(QString *fehler)
{
    // Has to succeed before the rows are scanned; otherwise its error goes to the caller and
    // nothing is written.
    if (!m_tbl->checkBrowseMode()) {
        if (fehler)
            *fehler = m_tbl->lastError();
        return false;
    }
    const bool ok = gitter::InEinerTransaktion(
        m_c, QStringLiteral("Die Änderungen wurden nicht gespeichert:"), fehler, [this] {
            QString meldung;
            const int iMod = m_tbl->fieldIndex(QStringLiteral("Modified"));
            // The loop ends with the first failing statement, whose message carries the student's
            // name. Returning an empty text tells the helper that everything went through. Marks
            // are not cleared on failure, so the next attempt covers the same rows.
            for (int row = 0; meldung.isEmpty() && row < m_tbl->recordCount(); ++row) {
                if (!m_tbl->rowValue(row, iMod).toBool())
                    continue;
                const TAnweisung a = anweisung(row);
                if (!m_c.execute(a.sql, a.werte))
                    meldung = QStringLiteral("%1: %2").arg(wert(row, "NameVorname").toString(),
                                                           m_c.lastErrorText());
            }
            return meldung;
        });
    if (!ok)
        return false;
    // Clearing the marks writes to the table. With FAllowModify still on, beforePost would set
    // each mark again and report a change.
    FAllowModify = false;
    gitter::ModifiedLoeschen(*m_tbl);
    FAllowModify = true;
    FModified = false;
    return true;
}

// --- Latin, Greek, Hebrew

TGruppenAbiZusatzDaten::TGruppenAbiZusatzDaten(db::Connection &c)
    : TKleinesGitterDaten(c, QStringLiteral("mdErg"))
{
    using db::FieldType;
    // The order must match the value list built in lesen(), since rows are loaded by position.
    // "ID" is the student's ID in this grid.
    kgFelder(*m_tbl, {{"ID", FieldType::Integer, 0, "ID"},
                      {"NameVorname", FieldType::String, 80, "Name"},
                      {"Latinum", FieldType::String, 1, "Großes\nLatinum"},
                      {"KlLatinum", FieldType::String, 1, "Kleines\nLatinum"},
                      {"Graecum", FieldType::String, 1, "Graecum"},
                      {"Hebraicum", FieldType::String, 1, "Hebraicum"}});
}

// Decides which certificates belong to a language: "L" has two, "G" and "H" one each. An empty
// list means there is nothing to load, and anweisung() uses the same mapping to pick the columns
// to write.
QStringList TGruppenAbiZusatzDaten::Spalten(const QString &sprache)
{
    if (sprache == QLatin1String("L"))
        return {QStringLiteral("Latinum"), QStringLiteral("KlLatinum")};
    if (sprache == QLatin1String("G"))
        return {QStringLiteral("Graecum")};
    if (sprache == QLatin1String("H"))
        return {QStringLiteral("Hebraicum")};
    return {};
}

bool TGruppenAbiZusatzDaten::lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen)
{
    m_geladen.clear();
    if (Spalten(Sprache).isEmpty())
        return true;
    bool ok = true;
    // NULL and 0 both become "-", any other number "+". anweisung() reverses this with 1 and 0.
    auto flag = [](const QVariant &v) { return !v.isNull() && v.toInt() != 0 ? "+" : "-"; };
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        // The language goes after the IDs because its placeholder follows theirs in the statement.
        QVariantList werte = b.werte;
        werte << Sprache;
        // The query stands to the left of &&, so later blocks are still read after one has failed,
        // while the overall result stays false.
        ok = m_c.select(QStringLiteral(
                            "select S.ID, S.Name, S.Vorname, SF.KleinesLatinumErreicht, "
                            "SF.LatinumErreicht, SF.GraecumErreicht, SF.HebraicumErreicht, A.Klassen_ID "
                            "from Schueler S, SchuelerSprachenfolge SF, SchuelerLernabschnittsdaten A "
                            "where S.ID in (%1) and SF.Schueler_ID=S.ID and SF.Sprache=? and "
                            "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                            "order by S.Name, S.Vorname")
                            .arg(b.platzhalter),
                        rs, werte) &&
             ok;
        // The query returns the small Latinum before the large one but the grid shows them the
        // other way round, hence index 4 before 3.
        for (const QVariantList &r : std::as_const(rs.rows))
            zeilen.append({r.at(0).toLongLong(), r.at(7).toInt(),
                           QVariantList{r.at(0), gitter::NameVorname(r.at(1), r.at(2)), flag(r.at(4)),
                                        flag(r.at(3)), flag(r.at(5)), flag(r.at(6))}});
    }
    // Remembers the language the rows belong to. Saving uses this copy, so changing Sprache after
    // the load can't redirect the updates to another language.
    m_geladen = Sprache;
    return ok;
}

// Writes just the certificates of the loaded language. For "L" with "+" and "-" the set part is
// "LatinumErreicht=?,KleinesLatinumErreicht=?" with 1 and 0, followed by student ID and "L". The
// set part can't be empty, as a language without columns loads no rows.
TKleinesGitterDaten::TAnweisung TGruppenAbiZusatzDaten::anweisung(int row)
{
    // The columns come from this fixed list, never from the data.
    static const QList<QPair<const char *, const char *>> spalte{{"Latinum", "LatinumErreicht"},
                                                                 {"KlLatinum", "KleinesLatinumErreicht"},
                                                                 {"Graecum", "GraecumErreicht"},
                                                                 {"Hebraicum", "HebraicumErreicht"}};
    QStringList set;
    QVariantList werte;
    const QStringList felder = Spalten(m_geladen);
    for (const auto &[feld, db] : spalte)
        if (felder.contains(QLatin1String(feld))) {
            set << QLatin1String(db) + QStringLiteral("=?");
            werte << (wert(row, feld).toString() == QLatin1String("+") ? 1 : 0);
        }
    werte << wert(row, "ID") << m_geladen;
    return {QStringLiteral("update SchuelerSprachenfolge set %1 where Schueler_ID=? and Sprache=?")
                .arg(set.join(QLatin1Char(','))),
            werte};
}

// --- learning-area grades

TGruppenLernbereichsNotenDaten::TGruppenLernbereichsNotenDaten(db::Connection &c)
    : TKleinesGitterDaten(c, QStringLiteral("mdData"))
{
    using db::FieldType;
    kgFelder(*m_tbl, {{"Abschnitt_ID", FieldType::Integer, 0, "Abschnitt_ID"},
                      {"NameVorname", FieldType::String, 80, "Name"},
                      {"Klasse", FieldType::String, 15, "Klasse"},
                      {"NoteGS", FieldType::String, 1, "Note Gesell-\nschaftswiss."},
                      {"NoteNW", FieldType::String, 1, "Note Natur-\nwissenschaft"}});
}

// The heading for the first grade column depends on the school form; forms outside the list get
// the same text the constructor sets.
QString TGruppenLernbereichsNotenDaten::TitelErsteNote(const QString &schulform)
{
    static const QStringList arbeitslehre{"H", "GE", "SK", "GM", "PS"};
    return arbeitslehre.contains(schulform) ? QStringLiteral("Note Arbeits- Lehre")
                                            : QStringLiteral("Note Gesell-\nschaftswiss.");
}

bool TGruppenLernbereichsNotenDaten::lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen)
{
    bool ok = true;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte = b.werte;
        werte << Schuljahresabschnitts_ID;
        // Takes students whose own current term is the requested one, and from their sections the
        // one with WechselNr 0 that is not a projection. NULL counts as "not a projection" too.
        ok = m_c.select(QStringLiteral(
                            "SELECT S.Name, S.Vorname, K.Klasse, A.Klassen_ID, A.ID, A.Gesamtnote_GS, "
                            "A.Gesamtnote_NW, S.ID FROM Schueler S, SchuelerLernabschnittsdaten A, "
                            "Klassen K WHERE S.ID in (%1) AND S.Schuljahresabschnitts_ID=? AND "
                            "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                            "AND (A.Hochrechnung=0 OR A.Hochrechnung IS NULL) AND A.WechselNr=0 AND "
                            "K.ID=A.Klassen_ID ORDER BY K.Klasse, S.Name, S.Vorname")
                            .arg(b.platzhalter),
                        rs, werte) &&
             ok;
        // Grades become text to suit the one-character fields, and NULL stays NULL so that a
        // missing grade shows as an empty cell.
        for (const QVariantList &r : std::as_const(rs.rows))
            zeilen.append({r.at(7).toLongLong(), r.at(3).toInt(),
                           QVariantList{r.at(4), gitter::NameVorname(r.at(0), r.at(1)), r.at(2),
                                        r.at(5).isNull() ? QVariant() : QVariant(r.at(5).toString()),
                                        r.at(6).isNull() ? QVariant() : QVariant(r.at(6).toString())}});
    }
    return ok;
}

// Accepts an empty grade or a single digit from 1 to 6; "0" or "7" is refused. The exception stops
// the post in beforePost before the row is marked, so the message appears once, for the first bad
// column.
void TGruppenLernbereichsNotenDaten::pruefen(db::Dataset &ds)
{
    static const QStringList noten{"1", "2", "3", "4", "5", "6"};
    for (const char *f : {"NoteGS", "NoteNW"}) {
        const QString n = ds.fieldByName(QLatin1String(f))->asString().trimmed();
        if (!n.isEmpty() && !noten.contains(n)) {
            util::MessageDialog(QStringLiteral("Als Lernbereichsnote sind nur die Noten 1 bis 6 möglich."),
                                util::mtError, util::mbOK);
            throw db::AbortException();
        }
    }
}

// Both grades are written even if one was edited. The key is the term section, not the student.
TKleinesGitterDaten::TAnweisung TGruppenLernbereichsNotenDaten::anweisung(int row)
{
    return {
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Gesamtnote_GS=?, Gesamtnote_NW=? WHERE ID=?"),
        {zahlOderNull(wert(row, "NoteGS")), zahlOderNull(wert(row, "NoteNW")), wert(row, "Abschnitt_ID")}};
}

// --- absence totals

TGruppenFehlStdEnterDaten::TGruppenFehlStdEnterDaten(db::Connection &c)
    : TKleinesGitterDaten(c, QStringLiteral("mdErg"))
{
    using db::FieldType;
    // "ID" holds the section's ID here, unlike in the language grid, because the totals are stored
    // per section. anweisung() relies on it as its key.
    kgFelder(*m_tbl, {{"ID", FieldType::Integer, 0, "ID"},
                      {"NameVorname", FieldType::String, 80, "Name"},
                      {"Klasse", FieldType::String, 15, "Klasse"},
                      {"FehlStd", FieldType::Integer, 0, "Gesamt-\nFehlstd."},
                      {"uFehlStd", FieldType::Integer, 0, "davon\nunentschuldigt"}});
}

bool TGruppenFehlStdEnterDaten::lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen)
{
    bool ok = true;
    for (const gitter::TIdBlock &b : gitter::IdBloecke(Schueler_IDs)) {
        db::ResultSet rs;
        QVariantList werte = b.werte;
        werte << Schuljahresabschnitts_ID;
        // Filters on the section's term alone, not on the student's current one, so totals of
        // students who have since moved on to another term can be edited as well.
        ok = m_c.select(QStringLiteral(
                            "select S.Name, S.Vorname, K.Klasse, A.Klassen_ID, A.ID, A.SumFehlStd, "
                            "A.SumFehlStdU, S.ID from Schueler S, SchuelerLernabschnittsdaten A, Klassen K "
                            "where S.ID in (%1) and A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? "
                            "and A.WechselNr=0 and (A.Hochrechnung=0 or A.Hochrechnung is null) and "
                            "K.ID=A.Klassen_ID order by K.Klasse, S.Name, S.Vorname")
                            .arg(b.platzhalter),
                        rs, werte) &&
             ok;
        for (const QVariantList &r : std::as_const(rs.rows))
            zeilen.append(
                {r.at(7).toLongLong(), r.at(3).toInt(),
                 QVariantList{r.at(4), gitter::NameVorname(r.at(0), r.at(1)), r.at(2), r.at(5), r.at(6)}});
    }
    return ok;
}

// Refuses a negative number in either column; zero is allowed. As with the grades, throwing keeps
// the row from being posted and marked.
void TGruppenFehlStdEnterDaten::pruefen(db::Dataset &ds)
{
    for (const char *f : {"FehlStd", "uFehlStd"})
        if (ds.fieldByName(QLatin1String(f))->asInteger() < 0) {
            util::MessageDialog(QStringLiteral("Fehlstunden können nicht negativ sein."), util::mtError,
                                util::mbOK);
            throw db::AbortException();
        }
}

// An empty cell is saved as 0, not NULL, since toInt() on a null value yields 0. Editing the total
// alone therefore also turns an empty unexcused count into 0.
TKleinesGitterDaten::TAnweisung TGruppenFehlStdEnterDaten::anweisung(int row)
{
    return {QStringLiteral("update SchuelerLernabschnittsdaten set SumFehlStd=?, SumFehlStdU=? where ID=?"),
            {wert(row, "FehlStd").toInt(), wert(row, "uFehlStd").toInt(), wert(row, "ID")}};
}

} // namespace groups
