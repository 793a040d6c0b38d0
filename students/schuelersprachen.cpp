/*
 * Keeps an in-memory mirror table in step with a student query, so that edits made in the mirror
 * reach the query's table. Lese_Daten lets fuellen copy the query rows into the mirror; hooks on
 * the mirror lead back to speichern, spiegelLoeschen and nachBlaettern. A tag on the mirror marks
 * a running fill, which keeps the copied rows from being saved back. The two subclasses fold
 * several 0/1 columns into one mirror column with zusammenfassen and spread it again with
 * aufteilen. Static registrations at the end supply a factory and the matching mirror for each
 * subclass.
 */
#include "students/schuelersprachen.h"

#include <QStringList>
#include <QVariant>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "students/dm2.h"
#include "students/schuelerhost.h"
#include "students/schuelerobjekte.h"

namespace {

const char *const spKTagProperty = "tag";

// Text is handled apart because empty and null count as the same: fuellen skips empty text and
// speichern writes it back as null.
bool spIstText(db::FieldType t)
{
    return t == db::FieldType::String || t == db::FieldType::WideMemo;
}

// Gives null for a missing field; the helpers below then read 0 or empty text, or write nothing,
// instead of failing.
db::Field *spFeld(db::Dataset &d, const char *name)
{
    return d.findField(QString::fromLatin1(name));
}

int spGanz(db::Dataset &d, const char *name)
{
    db::Field *f = spFeld(d, name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

QString spText(db::Dataset &d, const char *name)
{
    db::Field *f = spFeld(d, name);
    return f ? f->asString() : QString();
}

void spSetzen(db::Dataset &d, const char *name, const QVariant &v)
{
    if (db::Field *f = spFeld(d, name))
        f->setValue(v);
}

bool spBearbeitet(const db::Dataset &d)
{
    return d.state() == db::DatasetState::Edit || d.state() == db::DatasetState::Insert;
}

} // namespace

// The tag is a dynamic property of the dataset itself, so it is shared by whoever holds the
// mirror. A property that was never set reads as 0, meaning no fill is running.
int SpiegelTag(const db::Dataset *mirror)
{
    return mirror ? mirror->property(spKTagProperty).toInt() : 0;
}

void setSpiegelTag(db::Dataset *mirror, int tag)
{
    if (mirror)
        mirror->setProperty(spKTagProperty, tag);
}

// ---------------------------------------------------------------- shared mirror handling

TSchuelerSpiegelDaten::TSchuelerSpiegelDaten(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

TSchuelerSpiegelDaten::~TSchuelerSpiegelDaten()
{
    // The mirror belongs to the data module and may outlive this object.
    if (FMemTable) {
        // Only hooks set by this object are cleared. Their lambdas capture this and would
        // otherwise be called on a destroyed object.
        if (m_hookPost)
            FMemTable->beforePost = nullptr;
        if (m_hookDelete)
            FMemTable->beforeDelete = nullptr;
        if (m_hookScroll)
            FMemTable->afterScroll = nullptr;
    }
}

// Takes a hook only if it is free and notes that in a flag for the destructor. Repeated calls from
// fuellen therefore change nothing, and a hook set by others stays.
void TSchuelerSpiegelDaten::hooksSetzen()
{
    db::MemTable *m = FMemTable;
    if (!m->beforePost) {
        // A true result stops the mirror's own post: either the table write did not succeed, or
        // nachSchreiben has already refilled the mirror and the edited row is gone.
        m->beforePost = [this](db::Dataset &) {
            if (speichern())
                db::Dataset::abort();
        };
        m_hookPost = true;
    }
    if (!m->beforeDelete) {
        m->beforeDelete = [this](db::Dataset &) { spiegelLoeschen(); };
        m_hookDelete = true;
    }
    if (!m->afterScroll) {
        m->afterScroll = [this](db::Dataset &) { nachBlaettern(); };
        m_hookScroll = true;
    }
}

void TSchuelerSpiegelDaten::Lese_Daten(qint64 S_ID)
{
    // The base class goes first, because fuellen copies the rows the query holds at that moment.
    TSchuelerAbhaengigeDaten::Lese_Daten(S_ID);
    if (FMemTable)
        fuellen();
}

void TSchuelerSpiegelDaten::DoBeforeClose()
{
    // A pending mirror edit is saved before the rows go (for example on the next student).
    speichern();
    TSchuelerAbhaengigeDaten::DoBeforeClose();
}

void TSchuelerSpiegelDaten::fuellen()
{
    db::Query *q = Datenquelle();
    db::MemTable *m = FMemTable;
    if (!q || !m)
        return;
    hooksSetzen();
    if (!m->isActive())
        m->open();
    // A pending edit is discarded here, not saved; whoever wants to keep it must call speichern
    // beforehand, as DoBeforeClose does.
    if (spBearbeitet(*m))
        m->cancel();
    // Must be set before the first post: each post below runs beforePost, and speichern returns
    // false at once while the tag is not 0. Without it, copied rows would be written back to the
    // table.
    setSpiegelTag(m, kSpiegelFuellen);
    m->disableControls();
    m->emptyTable();
    if (q->isActive()) {
        // The loop moves the query's cursor, so its position is kept and restored afterwards.
        const db::Bookmark merk = q->bookmark();
        q->disableControls();
        for (bool ok = q->first(); ok && !q->eof(); ok = q->next()) {
            m->append();
            for (int i = 0; i < m->fieldCount(); ++i) {
                db::Field *mf = m->field(i);
                if (!mf->isDataField())
                    continue;
                // Fields are paired by name. Mirror columns unknown to the query are left for
                // zusammenfassen.
                db::Field *qf = q->findField(mf->fieldName());
                if (!qf)
                    continue;
                if (spIstText(qf->dataType())) {
                    if (!qf->asString().isEmpty())
                        mf->setValue(qf->asString());
                } else if (!qf->isNull()) {
                    mf->setValue(qf->value());
                }
            }
            // Runs after the plain copy and before the post, so the derived column becomes part of
            // the same row.
            zusammenfassen(*q, *m);
            m->post();
        }
        q->gotoBookmark(merk);
        q->enableControls();
    }
    m->first();
    m->enableControls();
    // Cleared only after first(), so that this last scroll still counts as part of the fill.
    setSpiegelTag(m, 0);
}

// Writes the edited mirror row to the query's table. True tells the beforePost hook to abort the
// mirror's post; false lets it go on, which includes the cases with nothing to save.
bool TSchuelerSpiegelDaten::speichern()
{
    db::Query *q = Datenquelle();
    db::MemTable *m = FMemTable;
    if (!q || !m || !spBearbeitet(*m) || SpiegelTag(m) != 0)
        return false;
    // A row without language is dropped.
    if (spText(*m, "Sprache").isEmpty()) {
        m->cancel();
        return false;
    }
    const bool eingefuegt = m->state() == db::DatasetState::Insert;
    // Kept now, because the refill in nachSchreiben discards the row it is read from.
    const QVariant id = spFeld(*m, "ID") ? spFeld(*m, "ID")->value() : QVariant();
    if (eingefuegt) {
        if (!q->append())
            return true;
    } else {
        // The query's cursor moves independently of the mirror, so the record is found by ID
        // before it is edited.
        if (id.isNull() || !q->locate(QStringLiteral("ID"), id))
            return false; // the table row has vanished: nothing is written
        if (!q->edit())
            return true;
    }
    for (int i = 0; i < m->fieldCount(); ++i) {
        db::Field *mf = m->field(i);
        if (!mf->isDataField())
            continue;
        const QString name = mf->fieldName();
        // An existing row keeps its keys. A new row does receive Schueler_ID from the mirror, but
        // not ID.
        if (!eingefuegt && (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
                            name.compare(QLatin1String("Schueler_ID"), Qt::CaseInsensitive) == 0))
            continue;
        db::Field *qf = q->findField(name);
        if (!qf || !qf->isDataField() || qf->isReadOnly())
            continue;
        if (eingefuegt && name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue; // the table object numbers the new row
        if (spIstText(mf->dataType()))
            qf->setValue(mf->asString().isEmpty() ? QVariant() : QVariant(mf->asString()));
        else
            qf->setValue(mf->isNull() ? QVariant() : mf->value());
    }
    // Must come before the post, so the spread flags are saved together with the other columns.
    aufteilen(*m, *q);
    if (!q->post()) {
        // The table object has shown the database error; the row stays in edit for the user.
        return true;
    }
    return nachSchreiben(eingefuegt, id);
}

void TSchuelerSpiegelDaten::spiegelLoeschen()
{
    db::Query *q = Datenquelle();
    db::MemTable *m = FMemTable;
    if (!q || !m)
        return;
    const QVariant id = spFeld(*m, "ID") ? spFeld(*m, "ID")->value() : QVariant();
    // With no ID or no matching table row there is nothing to delete there, and the mirror row
    // alone goes.
    if (id.isNull() || !q->locate(QStringLiteral("ID"), id))
        return;
    // The table's delete checks decide; a refused delete keeps the mirror row too.
    if (!q->remove())
        db::Dataset::abort();
}

// ---------------------------------------------------------------- language sequence

void TSchuelerSprachenfolge::zusammenfassen(db::Dataset &q, db::Dataset &m)
{
    // A flag counts only under its own language, and KL wins over L: language L with both Latin
    // flags at 1 gives KL. If nothing applies, the mirror field is left as it is.
    const QString sprache = spText(q, "Sprache");
    QString niveau;
    if (sprache == QLatin1String("L")) {
        if (spGanz(q, "KleinesLatinumErreicht") == 1)
            niveau = QStringLiteral("KL");
        else if (spGanz(q, "LatinumErreicht") == 1)
            niveau = QStringLiteral("L");
    } else if (sprache == QLatin1String("G") && spGanz(q, "GraecumErreicht") == 1) {
        niveau = QStringLiteral("G");
    } else if (sprache == QLatin1String("H") && spGanz(q, "HebraicumErreicht") == 1) {
        niveau = QStringLiteral("H");
    }
    if (!niveau.isEmpty())
        spSetzen(m, "Referenzniveau", niveau);
}

void TSchuelerSprachenfolge::aufteilen(db::Dataset &m, db::Dataset &q)
{
    // Both lists share one order, so a new level needs an entry in each and a higher loop bound. G
    // has index 2 and writes 0,0,1,0; an empty or unknown level gives index -1 and clears all
    // four.
    static const char *const spalten[] = {"KleinesLatinumErreicht", "LatinumErreicht", "GraecumErreicht",
                                          "HebraicumErreicht"};
    static const QStringList niveaus{"KL", "L", "G", "H"};
    const int welche = niveaus.indexOf(spText(m, "Referenzniveau"));
    for (int i = 0; i < 4; ++i)
        spSetzen(q, spalten[i], i == welche ? 1 : 0);
}

// The open edit is cancelled first, since the refill replaces all rows. After an edit the cursor
// returns to the same ID; after an insert the old id is of no use and the cursor stays on the
// first row. True then stops the post of the discarded row.
bool TSchuelerSprachenfolge::nachSchreiben(bool eingefuegt, const QVariant &id)
{
    FMemTable->cancel();
    fuellen();
    if (!eingefuegt)
        FMemTable->locate(QStringLiteral("ID"), id);
    return true;
}

// Scrolls caused by fuellen carry a tag other than 0 and are ignored, so the host is not asked
// once per copied row.
void TSchuelerSprachenfolge::nachBlaettern()
{
    // The main window refreshes the reference levels of all languages (ID 0).
    if (SpiegelTag(FMemTable) == 0)
        SchuelerHost().referenzNiveausSetzen(0);
}

// ---------------------------------------------------------------- language assessment exams

void TSchuelerSprachpruefungenFSP::zusammenfassen(db::Dataset &q, db::Dataset &m)
{
    // The first flag set wins: flags 0,1,1 give 2.
    int ersetzt = 0;
    if (spGanz(q, "KannErstePflichtfremdspracheErsetzen") == 1)
        ersetzt = 1;
    else if (spGanz(q, "KannZweitePflichtfremdspracheErsetzen") == 1)
        ersetzt = 2;
    else if (spGanz(q, "KannWahlpflichtfremdspracheErsetzen") == 1)
        ersetzt = 3;
    // No flag gives null rather than 0, so the mirror shows an empty value.
    spSetzen(m, "Ersetzt", ersetzt ? QVariant(ersetzt) : QVariant());
}

void TSchuelerSprachpruefungenFSP::aufteilen(db::Dataset &m, db::Dataset &q)
{
    static const char *const spalten[] = {"KannErstePflichtfremdspracheErsetzen",
                                          "KannZweitePflichtfremdspracheErsetzen",
                                          "KannWahlpflichtfremdspracheErsetzen"};
    db::Field *e = spFeld(m, "Ersetzt");
    const int welche = e && !e->isNull() ? e->asInteger() : 0;
    // Ersetzt counts from 1 and the columns from 0: 2 writes 0,1,0. Null or a number outside 1 to
    // 3 clears all three.
    for (int i = 0; i < 3; ++i)
        spSetzen(q, spalten[i], i + 1 == welche ? 1 : 0);
}

// After an edit the mirror's own post completes and keeps the row. An insert needs the refill,
// because the table object assigns the ID that later edits and deletes look up.
bool TSchuelerSprachpruefungenFSP::nachSchreiben(bool eingefuegt, const QVariant &)
{
    if (!eingefuegt)
        return false;
    FMemTable->cancel();
    fuellen();
    return true;
}

// The grids edit the mirrors of the student detail module.
[[maybe_unused]] static const bool kSprachenfolgeRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("Sprachenfolge"),
    {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
         return std::make_unique<TSchuelerSprachenfolge>(query);
     },
     [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &) {
         // The cast relies on the factory above creating exactly this class. Without DM2 no mirror
         // is attached here, and fuellen has nothing to fill.
         if (DM2)
             static_cast<TSchuelerSprachenfolge &>(objekt).setMemTable(DM2->mtblSchuelerSprachenfolge);
     },
     {}});
// The constant exists only so that its initialisation performs the registration at program start;
// its value is not read here.
[[maybe_unused]] static const bool kSprachpruefungenRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("SprachpruefungenFSP"),
    {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
         return std::make_unique<TSchuelerSprachpruefungenFSP>(query);
     },
     [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &) {
         if (DM2)
             static_cast<TSchuelerSprachpruefungenFSP &>(objekt).setMemTable(DM2->mtblSchuelerSP_FSP);
     },
     {}});
