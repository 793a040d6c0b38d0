/*
 * Holds the behaviour the catalogue objects add to their base classes when their rows are
 * scrolled, posted, deleted or edited. Departments and timetables each steer a second object with
 * their dependent rows: scrolling sets its parent ID and filter and reads it again, closing the
 * parent posts and closes it. Deletes that take dependent rows along run in three steps: the
 * before-delete event opens a transaction and removes the dependent rows, the dataset deletes the
 * row itself, and the after-delete event commits. Other objects carry a changed value into student
 * tables or refresh the lookup lists.
 */
#include "masterdata/katalogobjekte.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTimer>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/schoolhooks.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/katalogobjekthilfen.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

TESSIL_KATALOG_KLASSE(TAbteilung);
TESSIL_KATALOG_KLASSE(TAbteilung_Klassen);
TESSIL_KATALOG_KLASSE(TStundentafel);
TESSIL_KATALOG_KLASSE(TStdTafel_Fach);
TESSIL_KATALOG_KLASSE(TKursart);
TESSIL_KATALOG_KLASSE(TVermerkArt);
TESSIL_KATALOG_KLASSE(TErzieherArt);
TESSIL_KATALOG_KLASSE(TFoerderschweRPunkt);
TESSIL_KATALOG_KLASSE(TOrt);
TESSIL_KATALOG_KLASSE(TReligion);
TESSIL_KATALOG_KLASSE(TAnkreuzFloskeln);
TESSIL_KATALOG_KLASSE(TPersonengruppe);

namespace {

using db::Field;

// After its first read the central data module refreshes the lists that show the places.
[[maybe_unused]] const bool katalogOrtEinrichtung =
    KatalogEinrichtungRegistrieren(QStringLiteral("TOrt"), [](TBasisObjekt &objekt) {
        masterdata::LookupListenAktualisieren(objekt.Datenquelle());
    });

// Gives 0 for a missing dataset, a missing ID field and a null ID alike, so callers can take 0 as
// "no row".
qint64 koID(db::Dataset *q)
{
    Field *f = q ? q->findField(QStringLiteral("ID")) : nullptr;
    return f && !f->isNull() ? f->asLargeInt() : 0;
}

void koPostUndSchliessen(TBasisObjekt *liste)
{
    db::Query *q = liste ? liste->Datenquelle() : nullptr;
    if (!q)
        return;
    // A row still being edited or inserted is posted before the dataset closes, so the last entry
    // in a dependent list is saved when its parent goes away.
    if (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert)
        q->post();
    q->close();
}

// The pick dialog keeps the marked rows of the catalogue before its grid lets go of them.
class KursartAuswahlDialog : public TFrm_AuswahlAusListe
{
public:
    QList<QPair<QString, QString>> gewaehlt;
    bool erfasst = false;

    void erfassen()
    {
        // Called from done() and again by the caller after the dialog; the flag makes the first
        // successful call count, so the rows are not added twice. Without a selection model or
        // dataset the flag stays unset and a later call may still succeed.
        if (erfasst || !Grid->selectionModel() || !dataset())
            return;
        erfasst = true;
        db::Dataset *t = dataset();
        const int key = t->fieldIndex(QStringLiteral("schluessel"));
        const int text = t->fieldIndex(QStringLiteral("text"));
        if (key < 0 || text < 0)
            return;
        // The row number of the grid is used directly as the row number of the dataset, so the two
        // must stay in the same order.
        for (const QModelIndex &idx : Grid->selectionModel()->selectedRows())
            gewaehlt.append(
                {t->rowValue(idx.row(), key).toString(), t->rowValue(idx.row(), text).toString()});
    }
    void done(int result) override
    {
        // Has to come before the inherited done(), after which the selection may be gone. A
        // cancelled dialog leaves the list empty.
        if (result == QDialog::Accepted)
            erfassen();
        TFrm_AuswahlAusListe::done(result);
    }
};

} // namespace

// ---------------------------------------------------------------- shared steps

namespace masterdata {

void LookupListenAktualisieren(db::Dataset *dataset)
{
    if (!dataset)
        return;
    // The hook, when set, replaces the central data module; the two never both run.
    if (SchoolHooks().lookupListenAktualisieren)
        SchoolHooks().lookupListenAktualisieren(dataset);
    else if (DM1)
        DM1->LookupListenAktualisieren(dataset);
}

TLoeschTransaktion::TLoeschTransaktion(db::Connection &connection) : m_connection(connection)
{
    // The flag holds whether a transaction was really begun. commit() and rollback() act only
    // while it is set and clear it, so whichever comes first settles the transaction and the
    // destructor then does nothing.
    m_aktiv = m_connection.begin();
}

TLoeschTransaktion::~TLoeschTransaktion()
{
    rollback();
}

bool TLoeschTransaktion::commit()
{
    if (!m_aktiv)
        return false;
    m_aktiv = false;
    // A failed commit is rolled back at once, which keeps the connection from staying in a
    // half-finished transaction, and still reports false.
    return m_connection.commit() || (m_connection.rollback(), false);
}

void TLoeschTransaktion::rollback()
{
    if (m_aktiv)
        m_connection.rollback();
    m_aktiv = false;
}

bool TransaktionBeginnen(db::Query *q, std::shared_ptr<TLoeschTransaktion> &transaktion)
{
    // Drops what an earlier delete may have left open, which rolls it back, before the connection
    // is asked whether it is in a transaction.
    transaktion.reset();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return false;
    // Inside a transaction of the caller the statements simply join it.
    if (!c->inTransaction())
        transaktion = std::make_shared<TLoeschTransaktion>(*c);
    // True with an empty pointer means that the caller's transaction is used; commit and rollback
    // are then left to that caller.
    return true;
}

void LoeschenAbschliessen(TBasisObjekt &objekt, std::shared_ptr<TLoeschTransaktion> &transaktion)
{
    // Moving the pointer out empties the object's member before anything else happens, so the next
    // delete starts fresh. An empty pointer means the delete joined a caller's transaction and
    // there is nothing to commit here.
    std::shared_ptr<TLoeschTransaktion> t = std::move(transaktion);
    if (!t || t->commit())
        return;
    // Nothing was deleted after all: the rows are shown as they are in the database.
    db::Query *q = objekt.Datenquelle();
    util::MessageDialog(QStringLiteral("Der Datensatz konnte nicht gelöscht werden: %1")
                            .arg(q && q->connection() ? q->connection()->lastErrorText() : QString()),
                        util::mtError, util::mbOK);
    objekt.RefreshDatenQuelle();
}

void TransaktionNachLoeschenAbschliessen(const std::shared_ptr<TLoeschTransaktion> &transaktion)
{
    if (!transaktion || !QCoreApplication::instance())
        return;
    // Covers a delete that stops after the dependent rows are gone but before the after-delete
    // event: the next pass of the event loop rolls it back. The weak pointer leaves ownership with
    // the object, so after a normal finish lock() finds nothing. The row itself must therefore be
    // deleted before control returns to the event loop.
    std::weak_ptr<TLoeschTransaktion> offen = transaktion;
    QTimer::singleShot(0, QCoreApplication::instance(), [offen] {
        if (auto t = offen.lock())
            t->rollback();
    });
}

// Each statement must have exactly one placeholder, which takes the ID of the row about to be
// deleted. The statements run in the given order, so rows that depend on others belong first.
void KinderLoeschen(db::Query *q, std::shared_ptr<TLoeschTransaktion> &transaktion,
                    std::initializer_list<const char *> anweisungen, const QVariant &id)
{
    if (!TransaktionBeginnen(q, transaktion))
        return;
    for (const char *sql : anweisungen)
        if (!q->connection()->execute(QString::fromLatin1(sql), {id})) {
            // The text is fetched before the reset, because the reset rolls back on the same
            // connection and could replace the last error. In a caller's transaction the reset
            // undoes nothing, and the caller has to decide about statements already run.
            const QString fehler = q->connection()->lastErrorText();
            transaktion.reset();
            util::MessageDialog(fehler, util::mtError, util::mbOK);
            db::Dataset::abort();
        }
    TransaktionNachLoeschenAbschliessen(transaktion);
}

} // namespace masterdata

// This and the following accessors look the object up by name and may give null; the code here
// that uses the dependent lists checks for that.
TAbteilung *AbteilungObjekt()
{
    return KatalogObjektAls<TAbteilung>(QStringLiteral("AbteilungObjekt"));
}
TAbteilung_Klassen *AbteilungKlassenObjekt()
{
    return KatalogObjektAls<TAbteilung_Klassen>(QStringLiteral("AbteilungKlassenObjekt"));
}
TStundentafel *StundentafelObjekt()
{
    return KatalogObjektAls<TStundentafel>(QStringLiteral("StundentafelObjekt"));
}
TStdTafel_Fach *StdTafelFachObjekt()
{
    return KatalogObjektAls<TStdTafel_Fach>(QStringLiteral("StdTafelFachObjekt"));
}
TKursart *KursartObjekt()
{
    return KatalogObjektAls<TKursart>(QStringLiteral("KursartObjekt"));
}
TVermerkArt *VermerkartObjekt()
{
    return KatalogObjektAls<TVermerkArt>(QStringLiteral("VermerkartObjekt"));
}
TErzieherArt *ErzieherartObjekt()
{
    return KatalogObjektAls<TErzieherArt>(QStringLiteral("ErzieherartObjekt"));
}
TFoerderschweRPunkt *FoerderschwerpunktObjekt()
{
    return KatalogObjektAls<TFoerderschweRPunkt>(QStringLiteral("FoerderschwerpunktObjekt"));
}
TOrt *OrtObjekt()
{
    return KatalogObjektAls<TOrt>(QStringLiteral("OrtObjekt"));
}
TReligion *KonfessionObjekt()
{
    return KatalogObjektAls<TReligion>(QStringLiteral("KonfessionObjekt"));
}
TAnkreuzFloskeln *AnkreuzfloskelnObjekt()
{
    return KatalogObjektAls<TAnkreuzFloskeln>(QStringLiteral("AnkreuzfloskelnObjekt"));
}

// ---------------------------------------------------------------- departments

TAbteilung_Klassen::TAbteilung_Klassen(db::Query *query) : TSchluesselObjekt(query) {}

void TAbteilung_Klassen::DoBeforePost()
{
    TSchluesselObjekt::DoBeforePost();
    // Only new links get the department, and whatever the field held before is overwritten. Abt_ID
    // must therefore match the department on screen, which klassenListeLesen() and
    // TAbteilung::DoBeforePost() see to.
    if (FStateBeforePost == db::DatasetState::Insert)
        if (Field *f = Datenquelle()->findField(QStringLiteral("Abteilung_ID")))
            f->setValue(Abt_ID);
}

TAbteilung::TAbteilung(db::Query *query) : TBasisObjekt(query)
{
    bindEvent(&db::Dataset::afterScroll, &TAbteilung::nachScrollen);
}

TAbteilung::~TAbteilung() = default;

TAbteilung_Klassen *TAbteilung::KlassenListe() const
{
    return AbteilungKlassenObjekt();
}

void TAbteilung::klassenListeLesen()
{
    TAbteilung_Klassen *liste = KlassenListe();
    if (!liste)
        return;
    const qint64 id = koID(Datenquelle());
    // The parent ID for new links and the bound filter value are set together, so a link added
    // next belongs to the same department as the rows shown. For department 12 both are 12.
    liste->Abt_ID = int(id);
    liste->Zusatzbedingung = QStringLiteral("Abteilung_ID=:AbteilungKlassen_ID");
    liste->ZusatzbedingungWerte = {{QStringLiteral("AbteilungKlassen_ID"), id}};
    liste->Lese_Alle_Daten();
}

void TAbteilung::nachScrollen()
{
    klassenListeLesen();
}

void TAbteilung::DoAfterPost()
{
    // Replaces the inherited step: the department is not searched again after an insert.
    klassenListeLesen();
}

void TAbteilung::DoBeforeClose()
{
    TBasisObjekt::DoBeforeClose();
    koPostUndSchliessen(KlassenListe());
}

void TAbteilung::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    // A new department gets its ID only now, so the class list still holds the one from the last
    // scroll and must be given the new ID before links are added.
    if (FStateBeforePost == db::DatasetState::Insert)
        if (TAbteilung_Klassen *liste = KlassenListe())
            liste->Abt_ID = int(NeueID());
    Field *sja = q->findField(QStringLiteral("Schuljahresabschnitts_ID"));
    // Filled only when null, so a section chosen earlier is kept.
    if (sja && sja->isNull() && EigeneSchuleObj)
        sja->setValue(EigeneSchuleObj->AktAbschnittID());
}

void TAbteilung::DoBeforeDelete()
{
    // The inherited before-delete step is not called, so the read-only check is made here. The
    // code below relies on silentStop() leaving the method; otherwise the links would be deleted.
    if (NURLesen()) {
        util::MessageDialog(QStringLiteral("Datensatz kann nicht gelöscht werden"), util::mtError,
                            util::mbOK);
        silentStop();
    }
    db::Query *q = Datenquelle();
    if (!masterdata::TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    if (!execute(QStringLiteral("DELETE FROM EigeneSchule_Abt_Kl WHERE Abteilung_ID=?"), {koID(q)})) {
        // Links and department stay as they were.
        m_loeschTransaktion.reset();
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
        silentStop();
    }
    // The links are gone but the department is not yet, so the transaction stays open in the
    // member until DoAfterDelete() commits it or the timer rolls it back.
    masterdata::TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

void TAbteilung::DoAfterDelete()
{
    // Links and department become permanent together at this point; without this call the pending
    // rollback would bring both back.
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

TPersonengruppe::TPersonengruppe(db::Query *query) : TBasisObjekt(query) {}

TPersonengruppe::~TPersonengruppe() = default;

void TPersonengruppe::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    db::Query *q = Datenquelle();
    const Field *id = q ? q->findField(QStringLiteral("ID")) : nullptr;
    // Left behind, the members would name a group that is no more.
    if (id && !id->isNull())
        masterdata::KinderLoeschen(q, m_loeschTransaktion, {"DELETE FROM Personengruppen_Personen WHERE Gruppe_ID=?"},
                                   id->value());
}

void TPersonengruppe::DoAfterDelete()
{
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

void TAbteilung::OnBeforeEdit()
{
    db::Query *q = Datenquelle();
    // A dataset that is already open is left alone, so its current row survives the start of
    // editing.
    if (q && !q->isActive())
        Lese_Alle_Daten();
}

void TAbteilung::OnAfterEdit()
{
    koPostUndSchliessen(KlassenListe());
}

// ---------------------------------------------------------------- timetables

TStdTafel_Fach::TStdTafel_Fach(db::Query *query) : TSchluesselObjekt(query) {}

void TStdTafel_Fach::DoBeforePost()
{
    TSchluesselObjekt::DoBeforePost();
    if (FStateBeforePost != db::DatasetState::Insert)
        return;
    Field *f = Datenquelle()->findField(QStringLiteral("Stundentafel_ID"));
    // Unlike the class links of a department, a timetable ID already entered is kept; only null or
    // 0 is replaced.
    if (f && (f->isNull() || f->asInteger() == 0))
        f->setValue(Tafel_ID);
}

TStundentafel::TStundentafel(db::Query *query) : TBasisObjekt(query)
{
    bindEvent(&db::Dataset::afterScroll, &TStundentafel::nachScrollen);
}

TStundentafel::~TStundentafel() = default;

TStdTafel_Fach *TStundentafel::FaecherListe() const
{
    return StdTafelFachObjekt();
}

void TStundentafel::nachScrollen()
{
    db::Query *q = Datenquelle();
    TStdTafel_Fach *liste = FaecherListe();
    // While the controls are disabled, as during a pass over many rows, the subjects are not read
    // again for each row.
    if (!q || !liste || q->controlsDisabled())
        return;
    const qint64 id = koID(q);
    // An empty or still unsaved row has no subjects, so the list is closed and does not go on
    // showing those of the previous timetable.
    if (id == 0) {
        if (liste->Datenquelle())
            liste->Datenquelle()->close();
        return;
    }
    liste->Tafel_ID = int(id);
    liste->Zusatzbedingung = QStringLiteral("Stundentafel_ID=:StdTafel_ID");
    liste->ZusatzbedingungWerte = {{QStringLiteral("StdTafel_ID"), id}};
    liste->Lese_Alle_Daten();
}

void TStundentafel::DoBeforeClose()
{
    TBasisObjekt::DoBeforeClose();
    koPostUndSchliessen(FaecherListe());
}

void TStundentafel::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    // Subjects added after this post take their Stundentafel_ID from here, as the new timetable
    // had no ID when it was scrolled to.
    if (FStateBeforePost == db::DatasetState::Insert)
        if (TStdTafel_Fach *liste = FaecherListe())
            liste->Tafel_ID = int(NeueID());
    Field *jg = q->findField(QStringLiteral("Jahrgang_ID"));
    Field *asd = q->findField(QStringLiteral("ASDJahrgang"));
    // The code is derived from the chosen grade level at each post, so a value typed into
    // ASDJahrgang is replaced whenever Jahrgang_ID names a known level.
    if (jg && asd && !jg->isNull() && JahrgangObj) {
        // A grade level that is not there leaves the column as it is.
        const QString wert = JahrgangObj->ASDJahrgangAusID(jg->asInteger());
        if (!wert.isEmpty())
            asd->setValue(wert);
    }
    // Longer names are cut without a message: of 53 characters the first 50 are kept.
    if (Field *bez = q->findField(QStringLiteral("Bezeichnung")); bez && bez->asString().size() > 50)
        bez->setValue(bez->asString().left(50));
}

void TStundentafel::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
    db::Query *q = Datenquelle();
    // Closing and opening runs the query again, so the rows shown are those stored, in the order
    // of the query.
    q->close();
    q->open();
}

void TStundentafel::DoBeforeDelete()
{
    if (NURLesen()) {
        util::MessageDialog(QStringLiteral("Datensatz kann nicht gelöscht werden"), util::mtError,
                            util::mbOK);
        silentStop();
    }
    db::Query *q = Datenquelle();
    if (!masterdata::TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    // The subjects go first, in the same transaction as the timetable. If this fails, the reset
    // rolls back and the timetable is not deleted either.
    if (!execute(QStringLiteral("DELETE FROM Stundentafel_Faecher WHERE Stundentafel_ID=?"), {koID(q)})) {
        m_loeschTransaktion.reset();
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
        silentStop();
    }
    masterdata::TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

void TStundentafel::DoAfterDelete()
{
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

void TStundentafel::OnBeforeEdit()
{
    // The filter is removed before reading so that the editor gets the full list of timetables and
    // not a part chosen elsewhere.
    Zusatzbedingung.clear();
    Lese_Alle_Daten();
}

// Left empty on purpose of the override: the inherited step after editing does not run for
// timetables.
void TStundentafel::OnAfterEdit() {}

// ---------------------------------------------------------------- course kinds

TKursart::TKursart(db::Query *query) : TBasisObjekt(query)
{
    setDarfAnzahlAEndern(true);
}

int TKursart::KursartenEinfuegen(const QList<QPair<QString, QString>> &eintraege)
{
    db::Query *q = Datenquelle();
    int eingefuegt = 0;
    // append() raises the before-insert event, which would open the pick dialog again; the flag
    // lets these inserts pass. It has to be cleared after the loop, or the user's next insert
    // would skip the dialog.
    FInserting = true;
    for (const auto &[schluessel, text] : eintraege) {
        try {
            if (!q->append())
                continue;
            if (Field *f = q->findField(QStringLiteral("Bezeichnung")))
                f->setValue(text);
            if (Field *f = q->findField(QStringLiteral("InternBez")))
                f->setValue(schluessel);
            if (Field *f = q->findField(QStringLiteral("Kursart")))
                f->setValue(schluessel);
            // Each entry stands alone: a failed post is cancelled and the loop goes on. If one of
            // three entries fails, two are saved and the result is 2.
            if (q->post())
                ++eingefuegt;
            else
                q->cancel();
        } catch (...) {
            // Also catches an abort raised by an event during the insert, so one refused entry
            // neither ends the loop nor leaves FInserting set.
            q->cancel();
        }
    }
    FInserting = false;
    return eingefuegt;
}

void TKursart::DoBeforeInsert()
{
    if (FInserting)
        return;
    // The inherited step is called only when the catalogue is read-only or its number of rows is
    // fixed; a permitted insert goes straight to the dialog.
    if (NURLesen() || !DarfAnzahlAEndern())
        TBasisObjekt::DoBeforeInsert();
    db::MemTable *katalog = rest::DM_REST ? rest::DM_REST->mtblASDZulKursarten : nullptr;
    if (katalog) {
        KursartAuswahlDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Kursarten auswählen"));
        dlg.setDataset(katalog);
        dlg.GrIDFields = QStringLiteral("nummer;schluessel;text");
        dlg.GrIDTitles = QStringLiteral("Kursart-Nr.;Kursart-Kürzel;Bezeichnung");
        dlg.MultiSelect = true;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            dlg.MaxHeight = screen->availableGeometry().height() / 2;
        if (ui::execModal(&dlg) == QDialog::Accepted) {
            // Does nothing if done() has already captured the rows.
            dlg.erfassen();
            KursartenEinfuegen(dlg.gewaehlt);
        }
    }
    // The user's own empty row is never shown.
    silentStop();
}

void TKursart::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    Field *kursart = q->findField(QStringLiteral("Kursart"));
    // Recomputed at each post, so KursartAllg follows a changed Kursart and a value set by hand
    // does not last. Rows from KursartenEinfuegen() get theirs here too.
    if (Field *allg = q->findField(QStringLiteral("KursartAllg")); allg && kursart)
        allg->setValue(LKGKVonKursart(kursart->asString()));
}

void TKursart::OnBeforeEdit()
{
    if (db::Query *q = Datenquelle())
        q->close();
    Lese_Alle_Daten();
}

void TKursart::OnAfterEdit()
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // A row that cannot be saved is reported and then cancelled, so that no open edit is left when
    // the dataset closes.
    if (editing() && !q->post()) {
        // A post the user ended at a question has said everything already.
        if (!q->lastError().isEmpty())
            util::MessageDialog(q->lastError(), util::mtError, util::mbOK);
        q->cancel();
    }
    q->close();
    // The value passed is the number of sort fields, for example 3 when there are three. It is set
    // before the read below so that the rows come in that order.
    if (ErzwingeSortierung)
        setSortierArtDirect(int(SortierFelder().size()));
    Lese_Sichtbare_Daten();
}

// ---------------------------------------------------------------- small ones

TVermerkArt::TVermerkArt(db::Query *query) : TBasisObjekt(query) {}

void TVermerkArt::DoBeforeInsert()
{
    TBasisObjekt::DoBeforeInsert();
    // The insert goes on only when the notice returns true; otherwise it ends without a further
    // message.
    if (!DatenschutzHinweisZeigen())
        silentStop();
}

TErzieherArt::TErzieherArt(db::Query *query) : TBasisObjekt(query) {}

void TErzieherArt::OnAfterEdit()
{
    TBasisObjekt::OnAfterEdit();
    if (NURLesen())
        return;
    masterdata::LookupListenAktualisieren(Datenquelle());
    // Only addresses without a sort value are filled, so values already set stay. A kind with
    // Sortierung 3 gives its addresses 3; for a kind with 32000 the subquery finds no row and the
    // address stays null.
    if (!execute(QStringLiteral("UPDATE SchuelerErzAdr SET Sortierung=(SELECT K_ErzieherArt.Sortierung FROM "
                                "K_ErzieherArt WHERE K_ErzieherArt.ID=SchuelerErzAdr.ErzieherArt_ID AND "
                                "K_ErzieherArt.Sortierung<>32000) WHERE SchuelerErzAdr.Sortierung IS NULL"),
                 {}))
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
}

TFoerderschweRPunkt::TFoerderschweRPunkt(db::Query *query) : TSchluesselObjekt(query) {}

TOrt::TOrt(db::Query *query) : TSchluesselObjekt(query) {}

void TOrt::DoBeforePost()
{
    // Cleared first, so a change noted for a post that then failed cannot reach the students
    // through a later one.
    m_landWeitergeben = false;
    TSchluesselObjekt::DoBeforePost();
    if (FStateBeforePost != db::DatasetState::Edit)
        return;
    db::Query *q = Datenquelle();
    Field *land = q->findField(QStringLiteral("Land"));
    // Compared as text, so a change between null and an empty string does not count. The
    // comparison belongs before the post, while oldValue() still tells the earlier country.
    if (!land || land->oldValue().toString() == land->value().toString())
        return;
    m_landWeitergeben = true;
    // An emptied country is passed on as a null value, which sets the students' field to null as
    // well.
    m_neuesLand = land->isNull() ? QVariant() : land->value();
    m_ortID = koID(q);
}

void TOrt::DoAfterPost()
{
    TSchluesselObjekt::DoAfterPost();
    if (!m_landWeitergeben)
        return;
    // Cleared before the update, so the change is passed on once even if the statement fails. The
    // place stays saved in that case, and the students keep their old country.
    m_landWeitergeben = false;
    // Only once the place is saved do its students follow.
    if (!execute(QStringLiteral("UPDATE Schueler SET Land=? WHERE Ort_ID=?"), {m_neuesLand, m_ortID}))
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
}

TReligion::TReligion(db::Query *query) : TSchluesselObjekt(query) {}

void TReligion::DoBeforePost()
{
    TSchluesselObjekt::DoBeforePost();
}

void TReligion::OnAfterEdit()
{
    TSchluesselObjekt::OnAfterEdit();
    // Fills only missing export names, so one entered by hand stays. It runs before the lookup
    // lists are refreshed, and a failure is reported without holding that refresh back.
    if (!execute(QStringLiteral("UPDATE K_Religion SET ExportBez=StatistikKrz WHERE ExportBez IS NULL"), {}))
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
    masterdata::LookupListenAktualisieren(Datenquelle());
}

TAnkreuzFloskeln::TAnkreuzFloskeln(db::Query *query) : TBasisObjekt(query) {}

void TAnkreuzFloskeln::setFach_ID(int value)
{
    // Each setter reads at once. On a fresh object the first one set finds the other value missing
    // and reads nothing; the second then triggers the read. Later, changing both values reads
    // twice.
    m_fachID = value;
    Lese_Sichtbare_Daten();
}

void TAnkreuzFloskeln::setJahrgang(const QString &value)
{
    m_jahrgang = value;
    Lese_Sichtbare_Daten();
}

bool TAnkreuzFloskeln::Lese_Sichtbare_Daten()
{
    // Nothing to read is no failure (the sign-in reads this object before any subject is set).
    if (m_fachID <= 0 || m_jahrgang.isEmpty())
        return true;
    // The grade-level text is bound, never pasted into the statement.
    Zusatzbedingung = QStringLiteral("(Fach_ID=:FloskelFach_ID) AND (Jahrgang=:FloskelJahrgang)");
    ZusatzbedingungWerte = {{QStringLiteral("FloskelFach_ID"), m_fachID},
                            {QStringLiteral("FloskelJahrgang"), m_jahrgang}};
    return TBasisObjekt::Lese_Sichtbare_Daten();
}
