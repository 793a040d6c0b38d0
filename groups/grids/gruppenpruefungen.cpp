/*
 * Builds and runs two modal grid windows in which examination results are entered for a group of
 * students. A window owns a data object and shows its in-memory tables; edits land in the tables
 * first, and Speichern has the data object write them. Before the window closes, a pending cell
 * edit is posted and the modified flags of the data object decide whether the user is asked. The
 * functions at the end check connection and right, hand over the student list and callbacks, run
 * the window and are registered under its name.
 */
#include "groups/grids/gruppenpruefungen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/pruefungsdaten.h"
#include "groups/gruppenaktion.h"
#include "masterdata/kurs.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

namespace {

const QString kUebertragen = QStringLiteral("Geänderte Daten in Datenbank übertragen?");

// Yes/No/Cancel about unsaved data: true when the caller may go on (saved or discarded).
bool uebertragenFragen(bool geaendert, const std::function<bool()> &speichern)
{
    if (!geaendert)
        return true;
    // A failed save counts like Cancel, because the result of speichern is passed on and the
    // caller stops. No returns true without touching the modified flag; dropping the data is left
    // to the caller's reload or closing.
    switch (TGitterFenster::Frage(kUebertragen, util::mtConfirmation,
                                  util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        return speichern();
    case util::mrNo:
        return true;
    default:
        return false;
    }
}

// Shows the listed fields and hides the rest, whatever their visibility was before. A name the
// table does not have is passed over without a message.
void sichtbarSetzen(db::MemTable &t, const QStringList &sichtbar)
{
    for (int i = 0; i < t.fieldCount(); ++i)
        t.field(i)->setVisible(sichtbar.contains(t.field(i)->fieldName()));
}

DataGrid::ValueList liste(const QStringList &werte)
{
    DataGrid::ValueList l;
    for (const QString &w : werte)
        l.append({w, w});
    return l;
}

// Group actions need right 22 where they run, not only on the button.
bool recht22(TGruppenAktion &engine)
{
    if (engine.Rechte().Darf(22))
        return true;
    TGitterFenster::Fehler(QStringLiteral("Sie haben nicht das Recht, Gruppenprozesse auszuführen."));
    return false;
}

} // namespace

// --- Abitur results

TFrm_GruppenAbiNoten::TFrm_GruppenAbiNoten(std::unique_ptr<TGruppenAbiNotenDaten> daten, QWidget *parent)
    : TGitterFenster(parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenAbiNoten"));
    setWindowTitle(QStringLiteral("Ergebnisse der Abiturprüfungen gruppenweise eingeben"));
    auto *zeile = new QHBoxLayout;
    auto *filter = new QGroupBox(QStringLiteral("Filter auf Abitur-Fächer"), this);
    auto *fl = new QHBoxLayout(filter);
    chb12 = new QCheckBox(QStringLiteral("1. und 2. Fach"), filter);
    chb3 = new QCheckBox(QStringLiteral("3. Fach"), filter);
    chb4 = new QCheckBox(QStringLiteral("4. Fach"), filter);
    // The boxes are ticked before they are connected, so building the window starts no reload.
    // Changes made later by boxenSetzen do reach the slot and are held back by the flag; without
    // it Laden could set a box, the box would ask for a new filter, and that would call Laden
    // again.
    for (QCheckBox *c : {chb12, chb3, chb4}) {
        c->setChecked(true);
        fl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!m_boxenSetzen)
                FaecherFilterGeaendert();
        });
    }
    zeile->addWidget(filter);
    auto *sortierung = new QGroupBox(QStringLiteral("Sortierung"), this);
    auto *sl = new QHBoxLayout(sortierung);
    rbFachName = new QRadioButton(QStringLiteral("Fach, Kursart, Name"), sortierung);
    rbNameFach = new QRadioButton(QStringLiteral("Name, Kursart, Fach"), sortierung);
    rbFachName->setChecked(true);
    sl->addWidget(rbFachName);
    sl->addWidget(rbNameFach);
    // One connection serves both buttons: they exclude each other within the group box, so
    // rbNameFach reports false when rbFachName is picked. The pending edit is posted first, since
    // sorting moves the rows.
    connect(rbNameFach, &QRadioButton::toggled, this, [this](bool an) {
        if (offeneEingabeBuchen())
            m_daten->Sortieren(an);
    });
    zeile->addWidget(sortierung);
    auto *eingabe = new QGroupBox(QStringLiteral("Eingabe"), this);
    auto *el = new QHBoxLayout(eingabe);
    rbPunkte = new QRadioButton(QStringLiteral("Punkte"), eingabe);
    rbNoten = new QRadioButton(QStringLiteral("Noten"), eingabe);
    rbPunkte->setChecked(true);
    el->addWidget(rbPunkte);
    el->addWidget(rbNoten);
    connect(rbNoten, &QRadioButton::toggled, this, [this](bool an) { EingabeUmschalten(an); });
    zeile->addWidget(eingabe);
    grpKurs = new QGroupBox(QStringLiteral("Filter auf Kurs"), this);
    auto *kl = new QHBoxLayout(grpKurs);
    cbKurs = new QComboBox(grpKurs);
    cbKurs->setMinimumWidth(120);
    btnKursLeeren = new QToolButton(grpKurs);
    btnKursLeeren->setText(QStringLiteral("x"));
    kl->addWidget(cbKurs);
    kl->addWidget(btnKursLeeren);
    grpKurs->hide();
    // activated reports choices by the user and not setCurrentIndex from code, so Laden can refill
    // the box without filtering. For the same reason the clear button has to pass 0 itself.
    connect(cbKurs, &QComboBox::activated, this,
            [this] { m_daten->KursFilter(cbKurs->currentIndex() >= 0 ? cbKurs->currentData().toInt() : 0); });
    connect(btnKursLeeren, &QToolButton::clicked, this, [this] {
        cbKurs->setCurrentIndex(-1);
        m_daten->KursFilter(0);
    });
    zeile->addWidget(grpKurs);
    zeile->addStretch();
    oben()->addLayout(zeile);

    m_daten->geaendert = [this] { aenderungMelden(); };
    db::MemTable &t = m_daten->mdErg();
    sichtbarSetzen(t, {"NameVorname", "FachKrz", "KursartAllg", "AbiFach", "AbiPruefErgebnis"});
    QStringList punkte;
    // The bounds are inclusive: 0 to 15 gives sixteen choices, and 0 is a real result, distinct
    // from an empty field.
    for (int p = 0; p <= 15; ++p)
        punkte << QString::number(p);
    grid()->setValueList(QStringLiteral("AbiPruefErgebnis"), liste(punkte));
    grid()->setValueList(QStringLiteral("AbiPruefErgebnisNote"), liste(gitter::Notationen()));
    setDataset(&t);
    grid()->installEventFilter(this);
    uebernehmenSchliesst([this] { return Speichern(); });
    connect(btnAbbrechen(), &QPushButton::clicked, this, [this] { reject(); });
    ladenBeimZeigen([this] { Laden(); });
}

TFrm_GruppenAbiNoten::~TFrm_GruppenAbiNoten()
{
    // The course object's filter as the program expects it after this window.
    if (TKurs *k = KursObjekt(); k && k->Datenquelle())
        k->FilterAus();
}

// Reads the rows and then brings boxes, course list and grid in line with the data object, even if
// the read fails; the caller learns of that from the result. Afterwards no course is chosen in the
// box.
bool TFrm_GruppenAbiNoten::Laden()
{
    const bool ok = m_daten->Laden();
    boxenSetzen();
    cbKurs->clear();
    for (const auto &[id, krz] : std::as_const(m_daten->KursListe))
        cbKurs->addItem(krz, id);
    cbKurs->setCurrentIndex(-1);
    grpKurs->setVisible(!m_daten->KursListe.isEmpty());
    if (TessilSettings && TessilSettings->FDropDownAnzahl > 0)
        cbKurs->setMaxVisibleItems(TessilSettings->FDropDownAnzahl);
    neuAnzeigen(&m_daten->mdErg());
    m_geladen = true;
    return ok;
}

void TFrm_GruppenAbiNoten::boxenSetzen()
{
    m_boxenSetzen = true;
    chb12->setChecked(m_daten->Fach12);
    chb3->setChecked(m_daten->Fach3);
    chb4->setChecked(m_daten->Fach4);
    m_boxenSetzen = false;
}

// The user is asked while the flags still describe the loaded rows; only then are the flags taken
// from the boxes and the rows read again. Example: chb3 is unticked with unsaved results and the
// user cancels. Fach3 is still true, so boxenSetzen ticks the box again.
void TFrm_GruppenAbiNoten::FaecherFilterGeaendert()
{
    offeneEingabeBuchen();
    if (!uebertragenFragen(m_daten->FModified, [this] { return Speichern(); })) {
        boxenSetzen(); // Cancel: the table and the boxes stay as they were
        return;
    }
    m_daten->Fach12 = chb12->isChecked();
    m_daten->Fach3 = chb3->isChecked();
    m_daten->Fach4 = chb4->isChecked();
    Laden();
}

// Shows exactly one of the two result columns and tells the data object which one is in use. An
// edit still open belongs to the column about to be hidden, so it is posted before the switch.
void TFrm_GruppenAbiNoten::EingabeUmschalten(bool noten)
{
    offeneEingabeBuchen();
    m_daten->NotenEingabe = noten;
    db::MemTable &t = m_daten->mdErg();
    t.fieldByName(QStringLiteral("AbiPruefErgebnis"))->setVisible(!noten);
    t.fieldByName(QStringLiteral("AbiPruefErgebnisNote"))->setVisible(noten);
    // Detaching and attaching the table makes the grid build its columns from the changed
    // visibility.
    setDataset(nullptr);
    setDataset(&t);
    // The new model starts with even columns: the names would be cut off.
    grid()->resizeColumnsToContents();
}

// Returns true only when the cleared value was posted. With no selected field, a read-only one,
// another column or a refused edit or post it returns false, and eventFilter then lets the key go
// on.
bool TFrm_GruppenAbiNoten::FeldLoeschen()
{
    db::Field *f = grid()->selectedField();
    if (!f || f->isReadOnly() ||
        (f->fieldName() != QLatin1String("AbiPruefErgebnis") &&
         f->fieldName() != QLatin1String("AbiPruefErgebnisNote")))
        return false;
    db::MemTable &t = m_daten->mdErg();
    if (t.state() == db::DatasetState::Browse && !t.edit())
        return false;
    // An empty value, not 0, which would count as a result of zero points.
    f->setValue(QVariant());
    return t.post();
}

bool TFrm_GruppenAbiNoten::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && FeldLoeschen())
        return true;
    return TGitterFenster::eventFilter(watched, event);
}

bool TFrm_GruppenAbiNoten::Speichern()
{
    return speichernUeber([this](QString *fehler) { return m_daten->Speichern(fehler); });
}

// Decides whether the window may close. m_ohneFrage skips the question; otherwise the open cell is
// posted before FModified is read, so that a value still in the editor can count as a change.
bool TFrm_GruppenAbiNoten::schliessenErlaubt()
{
    if (m_ohneFrage)
        return true;
    offeneEingabeBuchen();
    return uebertragenFragen(m_daten->FModified, [this] { return Speichern(); });
}

// --- year-10 and vocational examinations

TFrm_GruppenZP10Noten::TFrm_GruppenZP10Noten(std::unique_ptr<TGruppenZP10NotenDaten> daten, QWidget *parent)
    : TGitterFenster(parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenZP10Noten"));
    const bool bk = m_daten->Berufskolleg();
    setWindowTitle(bk ? QStringLiteral("Schriftliche Prüfungsnoten")
                      : QStringLiteral("Prüfungsnoten ZP10 eingeben"));
    auto *sortierung = new QGroupBox(QStringLiteral("Sortierung"), this);
    auto *sl = new QHBoxLayout(sortierung);
    rbFachName = new QRadioButton(QStringLiteral("Fach, Name"), sortierung);
    rbNameFach = new QRadioButton(QStringLiteral("Name, Fach"), sortierung);
    rbFachName->setChecked(true);
    sl->addWidget(rbFachName);
    sl->addWidget(rbNameFach);
    sl->addStretch();
    connect(rbNameFach, &QRadioButton::toggled, this, [this](bool an) {
        if (buchen())
            m_daten->Sortieren(an);
    });
    oben()->addWidget(sortierung);

    // The grid of the frame goes onto the first page.
    tabs = new QTabWidget(this);
    auto *lay = static_cast<QVBoxLayout *>(layout());
    // The place is noted before the grid is removed, since indexOf would find nothing afterwards.
    // The tab widget goes into the same place with stretch 1. The cast above relies on the frame
    // having a QVBoxLayout.
    const int pos = lay->indexOf(grid());
    lay->removeWidget(grid());
    tabs->addTab(grid(), QStringLiteral("Fächer"));
    m_gridPP = new DataGrid(tabs);
    m_gridPP->setObjectName(QStringLiteral("grdPP"));
    m_gridPP->setAllowedOperations(DataGrid::AllowUpdate);
    gitter::Gitterlinien(m_gridPP->parentWidget());
    tabs->addTab(m_gridPP, QStringLiteral("Praktische Prüfung"));
    lay->insertWidget(pos, tabs, 1);

    m_daten->geaendert = [this] { aenderungMelden(); };
    db::MemTable &t = m_daten->mdErg();
    sichtbarSetzen(t,
                   bk ? QStringList{"NameVorname", "FachKrz", "NoteSchriftlich"}
                      : QStringList{"NameVorname", "FachKrz", "Vornote", "NoteSchriftlich", "NoteAbschluss"});
    // Only the grades of kind "N" while the window is open; the empty entry first clears a grade.
    DataGrid::ValueList noten = gitter::NotenKatalogListe(QStringLiteral("N"));
    noten.prepend({QString(), QString()});
    for (const char *f : {"Vornote", "NoteSchriftlich"})
        grid()->setValueList(QLatin1String(f), noten);
    grid()->setValueList(QStringLiteral("NoteAbschluss"), liste({"", "1", "2", "3", "4", "5", "6"}));
    setDataset(&t);
    db::MemTable &pp = m_daten->mdPP();
    sichtbarSetzen(pp, {"NameVorname", "PP_Vorh", "PP_Note"});
    m_gridPP->setCheckBoxColumn(QStringLiteral("PP_Vorh"));
    m_gridPP->setValueList(QStringLiteral("PP_Note"), noten);
    m_gridPP->setDataset(&pp);
    // The second page stays hidden until Laden knows from the data object whether there is a
    // practical examination.
    tabs->setTabVisible(1, false);

    uebernehmenSchliesst([this] { return Speichern(); });
    connect(btnAbbrechen(), &QPushButton::clicked, this, [this] { reject(); });
    ladenBeimZeigen([this] { Laden(); });
}

TFrm_GruppenZP10Noten::~TFrm_GruppenZP10Noten() = default;

// Extends offeneEingabeBuchen to the second grid, which needs two steps: its editor is committed
// into the record, then checkBrowseMode posts the record. If posting the first page fails, the
// second table is not posted and the result is false.
bool TFrm_GruppenZP10Noten::buchen()
{
    // A pending edit of either page.
    m_gridPP->commitPendingEditor();
    return offeneEingabeBuchen() && m_daten->mdPP().checkBrowseMode();
}

bool TFrm_GruppenZP10Noten::Laden()
{
    const bool ok = m_daten->Laden();
    tabs->setTabVisible(1, m_daten->PraktischePruefung);
    neuAnzeigen(&m_daten->mdErg());
    m_gridPP->resizeColumnsToContents();
    m_geladen = true;
    return ok;
}

bool TFrm_GruppenZP10Noten::Speichern()
{
    return speichernUeber([this](QString *fehler) { return m_daten->Speichern(fehler); },
                          [this] { return buchen(); });
}

bool TFrm_GruppenZP10Noten::schliessenErlaubt()
{
    if (m_ohneFrage)
        return true;
    buchen();
    return uebertragenFragen(m_daten->FModified || m_daten->FModifiedPP, [this] { return Speichern(); });
}

// Returns true when the window was accepted; a missing connection, a missing right and a cancelled
// window all give false. The connection is tested first, so without one no message about the right
// appears.
bool GruppenAbiNotenZeigen(TGruppenAktion &engine, const QVariantMap &)
{
    db::Connection *c = engine.Verbindung();
    if (!c || !recht22(engine))
        return false;
    auto daten = std::make_unique<TGruppenAbiNotenDaten>(*c);
    daten->Schueler_IDs = engine.SchuelerListe();
    // The engine is held by reference, which works because the window and its data object end with
    // this call.
    daten->leistungsdatenErlaubt = [&engine](qint64 s) { return engine.LeistungsdatenAendernErlaubt(s); };
    TFrm_GruppenAbiNoten f(std::move(daten));
    return ui::execModal(&f) == QDialog::Accepted;
}

bool GruppenZP10NotenZeigen(TGruppenAktion &engine, const QVariantMap &)
{
    db::Connection *c = engine.Verbindung();
    if (!c || !recht22(engine))
        return false;
    // Without a school object the ZP10 variant is used; both school forms named here lead to the
    // vocational one.
    const bool bk = EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB);
    auto daten = std::make_unique<TGruppenZP10NotenDaten>(*c, bk);
    daten->Schueler_IDs = engine.SchuelerListe();
    daten->leistungsdatenErlaubt = [&engine](qint64 s, int k) {
        return engine.LeistungsdatenAendernErlaubt(s, k);
    };
    daten->schuelerNeuLesen = [] {
        if (AktSchueler)
            AktSchueler->RefreshDatenQuelle();
    };
    TFrm_GruppenZP10Noten f(std::move(daten));
    return ui::execModal(&f) == QDialog::Accepted;
}

} // namespace groups

TESSIL_GITTER_FENSTER("TFrm_GruppenAbiNoten", &groups::GruppenAbiNotenZeigen);
TESSIL_GITTER_FENSTER("TFrm_GruppenZP10Noten", &groups::GruppenZP10NotenZeigen);
