/*
 * Builds and runs the window in which the office edits teachers: a list page with sorting and
 * filters, and detail pages for one teacher. The decisions lie in m_logik, while list work such as
 * sorting, filtering and saving the teacher's row goes through m_liste, and the rows of the detail
 * pages live in the queries of m_dml. Moving in the list first stores the open detail rows, then
 * reloads the details, and the change signal of the data source refills the pages. FormShow has to
 * run after construction, since it applies rights, value lists and columns. FormClose hands the
 * shared queries back as they were, and the destructor calls it when nobody did.
 */
#include "masterdata/lehrerbearbeiten.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/datenschutz.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/lehrerimportdialog.h"
#include "masterdata/lehrerunterricht.h"
#include "masterdata/statistikfehler.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/formhelpers.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/waitwindow.h"

namespace {

// Passed as the record kind when the errors ticked as done are deleted, so the deletion is asked
// for this kind alone.
const QString kLbFehlerSatzart = QStringLiteral("Lehrkraft");

// A grid's columns: field, title, shown. Fields not named are hidden when `nurDiese` is set.
struct TSpalte
{
    // Read as Latin-1, so field names here must stay free of umlauts; the titles are read as
    // UTF-8.
    const char *feld;
    // An empty or null title leaves the column's present caption alone.
    const char *titel;
    // A field listed as not shown still takes its place in the column order.
    bool sichtbar;
};

// Works in two passes: the first sets captions and labels, the second visibility and order,
// following the order of the list. With nurDiese every column is hidden in between, so only the
// listed ones can come back. With benennen off the dataset's field labels are not touched.
void lbSpalten(DataGrid *g, std::initializer_list<TSpalte> spalten, bool nurDiese, bool benennen = true)
{
    db::DatasetModel *m = g->datasetModel();
    if (!m)
        return;
    db::Dataset *d = g->dataset();
    for (const TSpalte &s : spalten) {
        if (!s.titel || !*s.titel)
            continue;
        const QString titel = QString::fromUtf8(s.titel);
        g->setColumnTitle(QString::fromLatin1(s.feld), titel);
        // a refused row names its field as the column does ("Lehramt", not "LehramtKrz")
        db::Field *f = benennen && d ? d->findField(QString::fromLatin1(s.feld)) : nullptr;
        // The label is replaced only while it still equals the field name, so one set elsewhere or
        // by an earlier call stays. A two-line caption becomes one line: "Einwilligungen\nNutzung"
        // is stored as "Einwilligungen Nutzung".
        if (f && f->displayLabel() == f->fieldName())
            f->setDisplayLabel(QString(titel).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    // Has to come before the second pass, which shows the wanted columns again.
    if (nurDiese)
        for (int c = 0; c < m->columnCount(); ++c)
            g->setColumnHidden(c, true);
    // The next free place from the left; it grows only for fields the grid really has, so a
    // missing field leaves no gap.
    int ziel = 0;
    for (const TSpalte &s : spalten) {
        const int c = m->columnForField(QString::fromLatin1(s.feld));
        if (c < 0)
            continue;
        g->setColumnHidden(c, !s.sichtbar);
        // Must be read anew in each round, because every move shifts other columns. With fields at
        // places 4, 0 and 2, the first moves from 4 to 0, the second now stands at 1 and stays,
        // and the third has slipped to 3 and moves to 2.
        const int von = g->horizontalHeader()->visualIndex(c);
        if (von != ziel)
            g->horizontalHeader()->moveSection(von, ziel);
        ++ziel;
    }
    // Set before the fitting to contents, so that narrow contents can't shrink a column below 70
    // pixels.
    g->horizontalHeader()->setMinimumSectionSize(70);
    g->resizeColumnsToContents();
}

// Why a row was refused, in the office's words: a row the teacher has already (a platform twice)
// rather than the database's text.
void lbAbgelehnt(const db::Dataset &d)
{
    util::MessageDialog(d.lastDbError().isDuplicateKey()
                            ? QStringLiteral("Diesen Eintrag gibt es bei der Lehrkraft schon.")
                            : d.lastError(),
                        util::mtError, util::mbOK);
}

// Gives an empty string as long as no own school is loaded, so callers need no null test.
QString lbSchulNr()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SchulNr() : QString();
}

} // namespace

// The order matters: data sources first, then the pages bound to them, and the signals last, so
// that building the pages doesn't start handlers that expect all controls. Both liste and dml may
// be null; the handlers that use them test for that.
TFrm_LehrerBearbeiten::TFrm_LehrerBearbeiten(TLehrer *liste, TDML *dml, QWidget *parent)
    : QWidget(parent), m_logik(liste, dml), m_liste(liste), m_dml(dml)
{
    setObjectName(QStringLiteral("Frm_LehrerBearbeiten"));
    setWindowTitle(QStringLiteral("Lehrkräfte bearbeiten"));
    if (TessilSettings)
        m_logik.dsgvoZeigen = TessilSettings->FAnzeigeOptionen.DSGVO;
    db::Query *q = m_logik.lehrer();
    dsLehrer = new db::DataSource(q, this);
    dsLehrer->setObjectName(QStringLiteral("dsLehrer"));
    dsLehrerDetails = new db::DataSource(q, this);
    dsLehrerDetails->setObjectName(QStringLiteral("dsLehrerDetails"));
    // Without dml the source exists with no dataset, so the binder and the signal below can still
    // be attached.
    dsAbschnitte = new db::DataSource(dml ? dml->qryAbschnitte : nullptr, this);
    dsAbschnitte->setObjectName(QStringLiteral("dsAbschnitte"));

    auto *layout = new QVBoxLayout(this);
    pcLehrer = new QTabWidget(this);
    pcLehrer->setObjectName(QStringLiteral("pcLehrer"));
    layout->addWidget(pcLehrer);

    // "Alle Lehrkräfte": sort choice, filters and the list grid.
    tsAlle = new QWidget;
    tsAlle->setObjectName(QStringLiteral("tsAlle"));
    auto *alle = new QVBoxLayout(tsAlle);
    auto *kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Sortierung"), tsAlle));
    cbSortierung = new QComboBox(tsAlle);
    cbSortierung->setObjectName(QStringLiteral("cbSortierung"));
    cbSortierung->addItems({QStringLiteral("Nachname"), QStringLiteral("Internes Kürzel")});
    kopf->addWidget(cbSortierung, 1);
    alle->addLayout(kopf);
    cbxStatistikFehler = new QCheckBox(QStringLiteral("Nur Datensätze mit Statistik-Fehlern zeigen"), tsAlle);
    cbxStatistikFehler->setObjectName(QStringLiteral("cbxStatistikFehler"));
    cbxSichtbar = new QCheckBox(QStringLiteral("Nur Sichtbare Datensätze zeigen"), tsAlle);
    cbxSichtbar->setObjectName(QStringLiteral("cbxSichtbar"));
    cbxSichtbar->setChecked(true);
    alle->addWidget(cbxStatistikFehler);
    alle->addWidget(cbxSichtbar);
    grdLehrer = new DataGrid(tsAlle);
    grdLehrer->setObjectName(QStringLiteral("grdLehrer"));
    grdLehrer->setReadOnly(true);
    grdLehrer->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several teachers can be marked at once; MarkierteLehrer counts these rows for the
    // navigator's actions.
    grdLehrer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdLehrer->setCheckBoxColumn(QStringLiteral("Statistik"));
    grdLehrer->setCheckBoxColumn(QStringLiteral("Sichtbar"));
    grdLehrer->setDataset(q);
    alle->addWidget(grdLehrer, 1);
    pcLehrer->addTab(tsAlle, QStringLiteral("Alle Lehrkräfte"));

    // "Details": the inner page control.
    tsDetails = new QWidget;
    tsDetails->setObjectName(QStringLiteral("tsDetails"));
    auto *details = new QVBoxLayout(tsDetails);
    pcDetails = new QTabWidget(tsDetails);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    details->addWidget(pcDetails);
    pcLehrer->addTab(tsDetails, QStringLiteral("Details"));

    // Two binders, because the fields belong to two rows: the teacher's own and that of the chosen
    // term. Their write protection is set separately in rechteAnwenden.
    feldLehrer = new TFeldBinder(dsLehrerDetails, this);
    feldAbschnitt = new TFeldBinder(dsAbschnitte, this);
    seiteBasisdaten();
    seiteSchulbezogen();
    seiteZeitabhaengig();
    seiteEinwilligungen();
    // Chosen before the signals are connected, so pcDetailsChange doesn't run for these two calls.
    pcDetails->setCurrentIndex(0);
    pcStunden->setCurrentIndex(0);

    // Cells of hidden teachers look greyed out, unless selected.
    grdLehrer->OnGetCellParams = [this](int row, int, QStyleOptionViewItem &option) {
        db::Dataset *d = grdLehrer->dataset();
        // Without an open dataset or without the field the index is -1 and the cell keeps its
        // normal look.
        const int sichtbar = d ? d->fieldIndex(QStringLiteral("Sichtbar")) : -1;
        if (sichtbar < 0 || (option.state & QStyle::State_Selected) ||
            (option.state & QStyle::State_HasFocus))
            return;
        // The database keeps the flag as text; only "-" greys the row, so an empty value counts as
        // visible.
        if (d->rowValue(row, sichtbar).toString() == QLatin1String("-"))
            option.backgroundBrush = option.palette.button();
    };

    connect(cbSortierung, &QComboBox::currentIndexChanged, this, &TFrm_LehrerBearbeiten::cbSortierungChange);
    // The check boxes are bound by clicked, which answers the user but not setChecked. Code that
    // changes a tick must therefore call the handler itself, as FormClose does.
    connect(cbxSichtbar, &QCheckBox::clicked, this, &TFrm_LehrerBearbeiten::cbxSichtbarClick);
    connect(cbxStatistikFehler, &QCheckBox::clicked, this, &TFrm_LehrerBearbeiten::cbxStatistikFehlerClick);
    connect(pcDetails, &QTabWidget::currentChanged, this, &TFrm_LehrerBearbeiten::pcDetailsChange);
    connect(pcStunden, &QTabWidget::currentChanged, this, [this] {
        if (m_dml && m_dml->qryAbschnitte->state() != db::DatasetState::Browse)
            m_dml->qryAbschnitte->post();
    });
    // A null field means that the row as a whole changed. A change of one field is passed over, so
    // typing in a page doesn't reload the details under the user's hands.
    connect(dsLehrerDetails, &db::DataSource::dataChanged, this, [this](db::Field *f) {
        if (!f)
            lehrerGeaendert();
    });
    connect(dsAbschnitte, &db::DataSource::dataChanged, this, [this](db::Field *f) {
        if (!f)
            abschnittAnzeigen();
    });
    if (q) {
        // A row of the pages still being typed is kept before another teacher is shown; one that is
        // refused keeps the teacher, with the reason (its rows would be read anew and it be lost).
        m_alterBeforeScroll = q->beforeScroll;
        // The earlier handler is copied into the lambda and runs first; the member copy is kept so
        // that FormClose can put it back.
        q->beforeScroll = [this, vorher = m_alterBeforeScroll](db::Dataset &d) {
            if (vorher)
                vorher(d);
            // With the controls off, as during a walk over the whole list, the check is left out.
            // Otherwise abort stops the move, and the list stays on the teacher whose row was
            // refused.
            if (!d.controlsDisabled() && !detailZeilenBehalten())
                db::Dataset::abort();
        };
        // The qualifications follow the teacher as he scrolls.
        // A handler bound before stays in front and comes back at close.
        m_alterAfterScroll = q->afterScroll;
        q->afterScroll = [this, vorher = m_alterAfterScroll](db::Dataset &d) {
            if (vorher)
                vorher(d);
            if (m_dml)
                m_dml->LehrerAfterScroll(d);
        };
    }
    // The widths are loaded under this name in FormShow and saved in FormClose.
    m_breiten = std::make_unique<TGridColWidthHandler>(QStringLiteral("Lehrer"));
    // The default opens the teaching window; another function can be set in its place. Its result
    // counts: true makes btnUnterrichtZeigenClick recalculate the hours.
    OnUnterrichtZeigen = [](qint64 abschnittId, QWidget *parent) {
        return LehrerUnterrichtZeigen(abschnittId, parent);
    };
    pmLehrerAufbauen();
}

// Child widgets are deleted by the QWidget base, after the members of this class are gone. The
// grids therefore let go of their datasets here, while m_logik still lives.
TFrm_LehrerBearbeiten::~TFrm_LehrerBearbeiten()
{
    if (!m_geschlossen)
        FormClose();
    for (DataGrid *g : findChildren<DataGrid *>())
        g->setDataset(nullptr);
}

// Builds a toolbar of record buttons for one dataset. The object names are more than labels:
// rechteAnwenden uses them to tell moving from changing, and to find the delete button.
QToolBar *TFrm_LehrerBearbeiten::navigator(db::Dataset *daten, const QString &name, bool mitEinfuegen)
{
    auto *nav = new QToolBar(this);
    nav->setObjectName(name);
    nav->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A refused step says why (a missing entry, a text too long); one the user stopped himself
    // by answering a question has said everything.
    const auto melden = [](db::Dataset &d, bool ok) {
        if (!ok && !d.lastOperationAborted() && !d.lastError().isEmpty())
            lbAbgelehnt(d);
        return ok;
    };
    // The toolbar is the receiver of the connection, so the connection ends with it. A press on a
    // null or closed dataset does nothing, which spares the single actions that test.
    const auto knopf = [nav, daten](const QString &text, const QString &objekt, auto &&tun) {
        QAction *a = nav->addAction(text);
        a->setObjectName(objekt);
        QObject::connect(a, &QAction::triggered, nav, [daten, tun] {
            if (daten && daten->isActive())
                tun(*daten);
        });
    };
    // moving on posts the row being typed first, or stays on it with the reason
    knopf(QStringLiteral("◀"), QStringLiteral("actZurueck"),
          [melden](db::Dataset &d) { melden(d, d.prior()); });
    knopf(QStringLiteral("▶"), QStringLiteral("actWeiter"),
          [melden](db::Dataset &d) { melden(d, d.next()); });
    if (mitEinfuegen)
        knopf(QStringLiteral("+"), QStringLiteral("actEinfuegen"),
              [melden](db::Dataset &d) { melden(d, d.append()); });
    knopf(QStringLiteral("−"), QStringLiteral("actLoeschen"), [melden](db::Dataset &d) {
        // The test for an empty dataset comes first, so there is no question when there is nothing
        // to delete.
        if (!d.isEmpty() && util::MessageDialog(QStringLiteral("Datensatz löschen?"), util::mtConfirmation,
                                                util::mbYesNo) == util::mrYes)
            melden(d, d.remove());
    });
    knopf(QStringLiteral("✓"), QStringLiteral("actSpeichern"),
          [melden](db::Dataset &d) { melden(d, d.post()); });
    // Throws away what was typed in the row; with no result to look at, it needs no message.
    knopf(QStringLiteral("✗"), QStringLiteral("actAbbrechen"), [](db::Dataset &d) { d.cancel(); });
    return nav;
}

// ---------------------------------------------------------------- showing and rights

void TFrm_LehrerBearbeiten::FormShow()
{
    // Comes first, because everything below works on the teacher query that m_logik provides.
    m_logik.anzeigen();
    ui::ScaleLabelHeights(pcDetails);
    if (TDatenschutz *ds = KatalogObjektAls<TDatenschutz>(QStringLiteral("DatenschutzObjekt"));
        ds && ds->Datenquelle()) {
        // The consent catalogue is shared with other kinds of persons, so it is narrowed to the
        // teachers' entries here; CanClose switches the filter off again.
        ds->Datenquelle()->setFilter(QStringLiteral("PersonArt='L'"));
        ds->Datenquelle()->setFiltered(true);
    }
    rechteAnwenden();
    werteListenFuellen();
    const qint32 farbe = TessilSettings ? TessilSettings->FPrivateSettings.StatistikFarbe : 0;
    // The setting holds red in the lowest byte, then green, then blue. 255 gives QColor(255, 0,
    // 0), a full red, and 8388608 (0x800000) gives QColor(0, 0, 128). Zero counts as not set and
    // takes dark blue, so black can't be chosen.
    ui::StatistikFelderMarkieren(pcDetails,
                                 farbe ? QColor(farbe & 0xff, (farbe >> 8) & 0xff, (farbe >> 16) & 0xff)
                                       : QColor(Qt::darkBlue));
    if (TessilSettings) {
        // The pages may sit elsewhere by now: the grids are found through them.
        QList<DataGrid *> grids = pcDetails->findChildren<DataGrid *>();
        // The list grid lies on the other page of the window, outside pcDetails, so the search
        // above doesn't find it.
        grids.append(grdLehrer);
        for (DataGrid *g : std::as_const(grids))
            g->setGridLines(TessilSettings->FPrivateSettings.ColLines,
                            TessilSettings->FPrivateSettings.RowLines);
    }
    {
        // Without the blocker, setting the index would run cbSortierungChange, which closes the
        // list and reads it anew.
        const QSignalBlocker block(cbSortierung);
        // The stored sort kind is forced into the box's range: with its two entries a 5 becomes 1
        // and a -1 becomes 0.
        cbSortierung->setCurrentIndex(m_liste ? qBound(0, m_liste->SortierArt(), cbSortierung->count() - 1)
                                              : 0);
    }
    // The last argument leaves the field labels of the teacher query as they are, so only the
    // grid's captions change here.
    lbSpalten(grdLehrer,
              {{"Kuerzel", "Internes Kürzel", true},
               {"LIDKrz", "LID-Kürzel", false},
               {"Anrede", "", false},
               {"Amtsbezeichnung", "", false},
               {"Titel", "Akademischer Grad", false},
               {"Nachname", "", true},
               {"Vorname", "", true},
               {"Statistik", "", false},
               {"Sichtbar", "", false}},
              true, false);
    // Must follow lbSpalten, which ends by fitting the columns to their contents and would
    // overwrite the user's widths.
    grdLehrer->loadColumnWidths(*m_breiten);
    if (db::Query *q = m_logik.lehrer())
        q->first();
    // Called outright, so that the pages are filled even when the move to the first row changed
    // nothing.
    lehrerGeaendert();
}

// Spreads the rights over pages, buttons, datasets, grids and fields. The stunden right governs
// the term data, hours and qualifications, foto governs the photo buttons and the basic data, and
// loeschen the delete button. The rights are kept in m_rechte, where ShowPhoto looks them up;
// other handlers ask m_logik again.
void TFrm_LehrerBearbeiten::rechteAnwenden()
{
    m_rechte = m_logik.rechte();
    const TLehrerRechte &r = m_rechte;
    pmLehrerRechte();
    pcDetails->setTabVisible(pcDetails->indexOf(tsSchulbezogen), r.schulSeiten);
    pcDetails->setTabVisible(pcDetails->indexOf(tsZeitabhaengig), r.schulSeiten);
    pcDetails->setTabVisible(pcDetails->indexOf(tsEinwilligungen), r.einwilligungen);
    for (QPushButton *b : {btnFunktionenKatalog, btnEigeneSchule, btnNeuBerechnen, btnUnterrichtZeigen})
        b->setEnabled(r.stunden);
    for (QPushButton *b : {btnFotoLaden, btnFotoLoeschen, btnFotoBearbeiten})
        b->setVisible(r.foto);
    // Without the right the term data, hours and qualifications can't be changed at all.
    if (m_dml)
        for (db::Dataset *d : {static_cast<db::Dataset *>(m_dml->qryAbschnitte),
                               static_cast<db::Dataset *>(m_dml->qryLehrerMehrleistung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerEntlastung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerAnrechnung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramt),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramtLehrbef),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramtFachr)})
            d->setReadOnly(!r.stunden);
    // The grids are locked along with their datasets, so the cells offer no editing that the
    // dataset would then refuse.
    for (DataGrid *g :
         {grdLehraemter, grdLehrbef, grdFachr, grdMehrleistung, grdMinderleistung, grdAnrechnung})
        g->setReadOnly(!r.stunden);
    // Only the changing buttons vanish; back and forward stay, so someone without the right can
    // still look through the rows.
    for (QToolBar *n : {navAbschnitt, navLehraemter, navLehrbef, navFachr, navMehrleistung, navMinderleistung,
                        navAnrechnung})
        for (QAction *a : n->actions())
            if (a->objectName() != QLatin1String("actZurueck") &&
                a->objectName() != QLatin1String("actWeiter"))
                a->setVisible(r.stunden);
    feldAbschnitt->setReadOnly(!r.stunden);
    // Basic data need the editing right; the school data of the record the hours right.
    for (const char *f :
         {"Nachname",     "Vorname",   "Geschlecht",   "Anrede",          "Titel",   "Amtsbezeichnung",
          "Geburtsdatum", "StaatKrz",  "Strassenname", "HausNr",          "Ort_ID",  "PersonTyp",
          "Tel",          "Handy",     "EMail",        "EMailDienstlich", "Kuerzel", "LIDKrz",
          "Faecher",      "Statistik", "Sichtbar",     "FuerExport"})
        feldLehrer->setReadOnly(QString::fromLatin1(f), !r.foto);
    // These fields sit in the same teacher row as the basic data but follow the hours right, so
    // one part of the row can be open while the other is locked.
    for (const char *f : {"IdentNr1", "SerNr", "PANr", "LBVNr", "VSchluessel", "DatumZugang", "GrundZugang",
                          "DatumAbgang", "GrundAbgang"})
        feldLehrer->setReadOnly(QString::fromLatin1(f), !r.stunden);
    for (QAction *a : navLehrer->actions())
        if (a->objectName() == QLatin1String("actLoeschen"))
            a->setVisible(r.loeschen);
}

// Fills the pick lists that show a text in place of a stored key. Runs at FormShow and again after
// the catalogue of school functions was edited, since the lists are snapshots and don't follow the
// tables.
void TFrm_LehrerBearbeiten::werteListenFuellen()
{
    if (!m_dml)
        return;
    // Looks the catalogue up by the name of its data source; an unknown name gives nullptr instead
    // of a dataset.
    const auto katalog = [this](const char *quelle) -> db::Dataset * {
        db::DataSource *s = m_dml->dataSource(QString::fromLatin1(quelle));
        return s ? s->dataset() : nullptr;
    };
    const auto liste = [](db::Dataset *d, const char *schluessel = "kuerzel") {
        return TFeldBinder::werteAus(d, QString::fromLatin1(schluessel), QStringLiteral("text"));
    };
    grdLehraemter->setValueList(QStringLiteral("LehramtKrz"), liste(katalog("dsLehramtKat")));
    grdLehraemter->setValueList(QStringLiteral("LehramtAnerkennungKrz"),
                                liste(katalog("dsLehramtAnerKennungKat")));
    grdLehrbef->setValueList(QStringLiteral("LehrbefKrz"), liste(katalog("dsLehramtLehrbefKat")));
    grdLehrbef->setValueList(QStringLiteral("LehrbefAnerkennungKrz"),
                             liste(katalog("dsLehramtLehrbefAnerKennungKat")));
    grdFachr->setValueList(QStringLiteral("FachrKrz"), liste(katalog("dsLehramtFachrKat")));
    grdFachr->setValueList(QStringLiteral("FachrAnerkennungKrz"),
                           liste(katalog("dsLehramtFachrAnerKennungKat")));
    grdMehrleistung->setValueList(QStringLiteral("MehrleistungsgrundKrz"),
                                  liste(katalog("dsMehrleistungKat")));
    grdMinderleistung->setValueList(QStringLiteral("EntlastungsgrundKrz"), liste(katalog("dsEntlastungKat")));
    grdAnrechnung->setValueList(QStringLiteral("AnrechnungsgrundKrz"), liste(katalog("dsAnrechnungKat")));
    // The functions are keyed by their numeric ID, not by a short code as the catalogues above.
    TFeldBinder::Werte funktionen;
    for (const auto &[id, text] : TFeldBinder::werteAus(m_dml->qrySchulFunktionenKat, QStringLiteral("ID"),
                                                        QStringLiteral("Bezeichnung")))
        funktionen.append({id, text});
    grdFunktionen->setValueList(QStringLiteral("Funktion_ID"), funktionen);
    db::Connection *c = m_dml->connection();
    if (c) {
        const auto ausTabelle = [c](const QString &sql) {
            TFeldBinder::Werte w;
            db::ResultSet rs;
            // When the select fails the list stays empty and the grid is simply left without texts
            // to offer.
            if (c->select(sql, rs))
                for (const QVariantList &row : std::as_const(rs.rows))
                    w.append({row.value(0).toString(), row.value(1).toString()});
            return w;
        };
        // Sorted by the catalogue's own order; the ID decides between equal entries, so the order
        // stays the same from call to call.
        grdDatenschutz->setValueList(
            QStringLiteral("DatenschutzID"),
            ausTabelle(QStringLiteral("select ID, Bezeichnung from K_Datenschutz order by Sortierung, ID")));
        grdLernplattform->setValueList(
            QStringLiteral("LernplattformID"),
            ausTabelle(QStringLiteral("select ID, Bezeichnung from Lernplattformen order by Bezeichnung")));
    }
}

// ---------------------------------------------------------------- record change

void TFrm_LehrerBearbeiten::lehrerGeaendert()
{
    // The two steps are independent: lehrerWechsel may return early during an edit, and
    // fehlerFolgen then makes its own test of the state.
    lehrerWechsel();
    fehlerFolgen();
}

// Reloads everything that hangs on the current teacher. The queries come first, then columns and
// labels, and the bound fields last.
void TFrm_LehrerBearbeiten::lehrerWechsel()
{
    db::Query *q = m_logik.lehrer();
    if (!q || !m_dml)
        return;
    // While the teacher's row is being edited the pages stay as they are. A newly inserted row is
    // not held back here, so its pages are loaded anew.
    if (q->state() == db::DatasetState::Edit)
        return;
    m_logik.detailsNeuLaden();
    // The consents are reloaded only while their page is in front; otherwise pcDetailsChange does
    // it when the page is opened.
    if (pcDetails->currentWidget() == tsEinwilligungen)
        m_logik.einwilligungenNeuLaden();
    lbSpalten(grdLehraemter,
              {{"LehramtKrz", "Lehramt", true}, {"LehramtAnerkennungKrz", "Anerkennung", true}}, true);
    lbSpalten(grdLehrbef,
              {{"LehrbefKrz", "Lehrbefähigung", true}, {"LehrbefAnerkennungKrz", "Anerkennung", true}}, true);
    lbSpalten(grdFachr, {{"FachrKrz", "Fachrichtung", true}, {"FachrAnerkennungKrz", "Anerkennung", true}},
              true);
    // Both names go into one arg call, which replaces the places in a single pass, so a percent
    // sign in a name does no harm. With the query closed, only the comma is left.
    lblLehrerName->setText(QStringLiteral("%1, %2").arg(
        q->isActive() ? q->fieldByName(QStringLiteral("Nachname"))->asString() : QString(),
        q->isActive() ? q->fieldByName(QStringLiteral("Vorname"))->asString() : QString()));
    abschnittAnzeigen();
    ShowPhoto();
    feldLehrer->anzeigen();
}

void TFrm_LehrerBearbeiten::abschnittAnzeigen()
{
    if (!m_dml)
        return;
    db::Query *a = m_dml->qryAbschnitte;
    // Without an open term row the value is a null variant, which leaves the school-year label
    // empty.
    const QVariant sja = a->isActive() && !a->isEmpty()
                             ? a->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->value()
                             : QVariant();
    lblSchuljahr->setText(
        sja.isNull() || !EigeneSchuleObj ? QString() : EigeneSchuleObj->SchuljahrAbschnittText(sja.toInt()));
    lbSpalten(grdMehrleistung,
              {{"Kuerzel", "Kürzel", true},
               {"MehrleistungsgrundKrz", "Grund", true},
               {"MehrleistungStd", "Wochenstunden", true}},
              true);
    lbSpalten(grdMinderleistung,
              {{"Kuerzel", "Kürzel", true},
               {"EntlastungsgrundKrz", "Grund", true},
               {"EntlastungStd", "Wochenstunden", true}},
              true);
    lbSpalten(grdAnrechnung,
              {{"Kuerzel", "Kürzel", true},
               {"AnrechnungsgrundKrz", "Grund", true},
               {"AnrechnungStd", "Wochenstunden", true}},
              true);
    lbSpalten(grdFunktionen, {{"Funktion_ID", "Funktion", true}}, true);
    // The short code in the three hour grids is there to be read, even for someone who may edit
    // the hours. The lock sits on the field, so it is set again whenever the term is shown.
    for (db::Query *d : {static_cast<db::Query *>(m_dml->qryLehrerMehrleistung),
                         static_cast<db::Query *>(m_dml->qryLehrerEntlastung),
                         static_cast<db::Query *>(m_dml->qryLehrerAnrechnung)})
        if (db::Field *k = d->isActive() ? d->findField(QStringLiteral("Kuerzel")) : nullptr)
            k->setReadOnly(true);
}

// The rows of the detail pages in the order in which they are stored: the term before its hours,
// and the teaching qualification before the two tables that belong to it. The teacher's own row is
// not among them; it is saved through m_liste.
QList<db::Dataset *> TFrm_LehrerBearbeiten::detailDaten() const
{
    if (!m_dml)
        return {};
    return {m_dml->qryAbschnitte,
            m_dml->qryLehrerMehrleistung,
            m_dml->qryLehrerEntlastung,
            m_dml->qryLehrerAnrechnung,
            m_dml->qryLehrerFunktionen,
            m_dml->qryLehrerLehramt,
            m_dml->qryLehrerLehramtLehrbef,
            m_dml->qryLehrerLehramtFachr,
            m_dml->qryLehrerDatenschutzDaten,
            m_dml->qryLehrerLernplattformDaten};
}

// Stores each detail row still being typed and returns false at the first one refused. Rows before
// that one are already stored and stay so. Used where a refusal must stop the step, before
// scrolling and before closing.
bool TFrm_LehrerBearbeiten::detailZeilenBehalten()
{
    for (db::Dataset *d : detailDaten()) {
        if (!d->isActive() || d->state() == db::DatasetState::Browse || d->checkBrowseMode())
            continue;
        // A step the user stopped himself stays without a message, but it still counts as refused.
        if (!d->lastOperationAborted() && !d->lastError().isEmpty())
            lbAbgelehnt(*d);
        return false;
    }
    return true;
}

// Posts the open detail rows without looking at the result. Where a refused row has to hold the
// user back, detailZeilenBehalten is the one to call.
void TFrm_LehrerBearbeiten::aenderungenPosten()
{
    for (db::Dataset *d : detailDaten())
        if (d->isActive() && d->state() != db::DatasetState::Browse)
            d->post();
}

// ---------------------------------------------------------------- pages

void TFrm_LehrerBearbeiten::pcDetailsChange(int index)
{
    // Set while the handler turns the page back itself; without it that step would run the whole
    // check a second time.
    if (m_seitenWechsel)
        return;
    QWidget *seite = pcDetails->widget(index);
    // The signal arrives when the page has already changed, so the page left is known only from
    // m_letzteSeite. Leaving the basic data requires that the teacher's row can be stored.
    if (pcDetails->widget(m_letzteSeite) == tsBasisdaten && seite != tsBasisdaten && m_liste) {
        bool ok = false;
        try {
            // An exception while storing counts as a refusal, just like false, and doesn't leave
            // the signal handler.
            ok = m_liste->ZustandPruefen();
        } catch (const std::exception &) {
            ok = false;
        }
        if (!ok) {
            // A refused post keeps the page.
            m_seitenWechsel = true;
            pcDetails->setCurrentIndex(m_letzteSeite);
            m_seitenWechsel = false;
            return;
        }
    }
    // Remembered only after the check has passed, so a refused change leaves the old page as the
    // one to go back to.
    m_letzteSeite = index;
    m_logik.abschnittSicherstellen();
    if (seite == tsEinwilligungen) {
        // Loaded before the columns are arranged, since lbSpalten skips fields the grid doesn't
        // have.
        m_logik.einwilligungenNeuLaden();
        lbSpalten(grdDatenschutz,
                  {{"DatenschutzID", "Einwilligung", true},
                   {"Abgefragt", "Abgefragt", true},
                   {"Status", "Zustimmung", true}},
                  true);
        lbSpalten(grdLernplattform,
                  {{"LernplattformID", "Lernplattform", true},
                   {"EinwilligungAbgefragt", "Einwilligungen\nAbgefragt", true},
                   {"EinwilligungNutzung", "Einwilligungen\nNutzung", true},
                   {"EinwilligungVideokonferenz", "", false},
                   {"EinwilligungAudiokonferenz", "", false},
                   {"Benutzername", "Benutzername", true},
                   {"Initialkennwort", "Initialkennwort", true}},
                  true);
        // These fields are shown but not typed in: the kind of consent, and the user name and
        // initial password of a platform.
        if (m_dml) {
            if (db::Field *f = m_dml->qryLehrerDatenschutzDaten->findField(QStringLiteral("DatenschutzID")))
                f->setReadOnly(true);
            for (const char *n : {"Benutzername", "Initialkennwort"})
                if (db::Field *f = m_dml->qryLehrerLernplattformDaten->findField(QString::fromLatin1(n)))
                    f->setReadOnly(true);
        }
    }
}

// ---------------------------------------------------------------- record actions, sort, filters

int TFrm_LehrerBearbeiten::MarkierteLehrer() const
{
    // Counts rows, not cells; without a selection model, nothing is marked.
    return grdLehrer->selectionModel() ? int(grdLehrer->selectionModel()->selectedRows().size()) : 0;
}

// The result says whether the navigator may go on. Before an insert by someone with the hours
// right, the basic data come to the front with the cursor in the short code, where the entry of a
// new teacher starts.
bool TFrm_LehrerBearbeiten::NavigatorBeforeAction(TLehrerNavAktion aktion)
{
    if (aktion == TLehrerNavAktion::Einfuegen && m_logik.rechte().stunden) {
        pcDetails->setCurrentWidget(tsBasisdaten);
        if (QWidget *k = feldLehrer->control(QStringLiteral("Kuerzel")))
            k->setFocus();
    }
    return m_logik.navigatorBeforeAction(aktion, MarkierteLehrer());
}

void TFrm_LehrerBearbeiten::cbSortierungChange(int index)
{
    if (!m_liste)
        return;
    // The sort kind is set before the list is read again, so that the reading already follows it.
    m_liste->setSortierArt(index);
    if (db::Query *q = m_logik.lehrer()) {
        // Closed so the rows are fetched in the new order. Filtern may already open the query;
        // only if it is still closed afterwards is everything read.
        q->close();
        m_liste->Filtern(cbxSichtbar->isChecked(), false);
        if (!q->isActive())
            m_liste->Lese_Alle_Daten();
    }
}

void TFrm_LehrerBearbeiten::cbxSichtbarClick()
{
    if (!m_liste)
        return;
    // The teacher's open row is dealt with before the filter changes the rows of the list.
    m_liste->ZustandPruefen();
    m_liste->Filtern(cbxSichtbar->isChecked(), false);
}

// Ticking sets the error filter and opens the error window for the current teacher. Unticking
// offers to delete the errors marked as done, closes the window and lifts the filter.
void TFrm_LehrerBearbeiten::cbxStatistikFehlerClick()
{
    if (cbxStatistikFehler->isChecked()) {
        if (m_logik.fehlerFilterSetzen(DM_SDB, lbSchulNr(), m_logik.Ignorierdatei) !=
            TFehlerFilterErgebnis::Gefiltert) {
            // Any result other than Gefiltert means that no filter is in force, so the tick is
            // taken back to match the list.
            const QSignalBlocker block(cbxStatistikFehler);
            cbxStatistikFehler->setChecked(false);
            return;
        }
        fehlerFolgen();
        return;
    }
    // The question comes only when the error window was open, for only there could errors be
    // marked as done.
    if (frmFehler) {
        if (util::MessageDialog(QStringLiteral("Sollen jetzt die als erledigt markierten Statistik-Fehler "
                                               "gelöscht werden?"),
                                util::mtConfirmation, util::mbYesNo) == util::mrYes &&
            DM_SDB)
            ErledigtePlausiFehlerLoeschen(DM_SDB->conSDB, lbSchulNr(), {kLbFehlerSatzart});
        frmFehler->close();
        frmFehler->deleteLater();
        // deleteLater destroys the window only later in the event loop. Clearing the pointer at
        // once lets fehlerFolgen create a new window instead of using the closing one.
        frmFehler = nullptr;
    }
    m_logik.fehlerFilterAufheben();
}

// Keeps the error window in step with the list: while the filter is ticked it follows the current
// teacher, otherwise it is closed.
void TFrm_LehrerBearbeiten::fehlerFolgen()
{
    db::Query *q = m_logik.lehrer();
    // Outside of browsing nothing happens, so the window doesn't change in the middle of an edit
    // or an insert.
    if (!q || q->state() != db::DatasetState::Browse)
        return;
    if (!cbxStatistikFehler->isChecked()) {
        if (frmFehler) {
            frmFehler->close();
            frmFehler->deleteLater();
            frmFehler = nullptr;
        }
        return;
    }
    if (!frmFehler)
        frmFehler = new TFrm_StatistikFehler(DM_SDB, this);
    // The window has the editor as parent; without this flag Qt would draw it inside the editor
    // instead of as a window of its own.
    frmFehler->setWindowFlag(Qt::Window);
    frmFehler->LehrerZeigen(
        lbSchulNr(), m_logik.lehrerId(),
        QStringLiteral("%1, %2").arg(q->fieldByName(QStringLiteral("Nachname"))->asString(),
                                     q->fieldByName(QStringLiteral("Vorname"))->asString()));
    frmFehler->grdF->resizeColumnsToContents();
    frmFehler->grdF->horizontalHeader()->setStretchLastSection(true);
    if (!frmFehler->isVisible())
        frmFehler->show();
}

void TFrm_LehrerBearbeiten::Search()
{
    m_logik.suchen(cbSortierung->currentIndex(), cbSortierung->currentText());
}

void TFrm_LehrerBearbeiten::ImpOrtData()
{
    if (!m_dml || !m_logik.rechte().stunden) {
        util::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Lehrerdaten zu importieren."),
                            util::mtError, util::mbOK);
        return;
    }
    // Open detail rows are stored before the import, as the list is closed and read again
    // afterwards.
    aenderungenPosten();
    TFrm_LehrerImpOrt dlg(m_dml->connection(), this);
    // The own school number is handed over only when one is set; zero or less leaves the dialog's
    // value untouched.
    if (TessilSettings && TessilSettings->Schulnr() > 0)
        dlg.StammschulNr = QString::number(TessilSettings->Schulnr());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    if (m_liste)
        if (db::Query *q = m_logik.lehrer()) {
            q->close();
            m_liste->Filtern(cbxSichtbar->isChecked(), false);
            if (!q->isActive())
                m_liste->Lese_Alle_Daten();
        }
    // The program-wide teacher list is a second query over the same persons and doesn't notice the
    // import by itself.
    if (DM1 && DM1->qryAlleLehrer && DM1->qryAlleLehrer->isActive())
        DM1->qryAlleLehrer->refresh();
    alleStundenBerechnen();
}

void TFrm_LehrerBearbeiten::UVDErzeugen()
{
    // When no function for checking rights is set, the right counts as missing.
    if (!m_dml || !m_dml->hatRecht || !m_dml->hatRecht(42)) {
        util::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für diese Funktion."), util::mtError,
                            util::mbOK);
        return;
    }
    aenderungenPosten();
    const QString ordner =
        ui::askExistingDirectory(this, QStringLiteral("Verzeichnis für UVD.TXT auswählen"), QString());
    // An empty folder means the user cancelled the choice, so the step ends without a message.
    if (ordner.isEmpty())
        return;
    ui::ShowWaitWindow(QStringLiteral("UVD.TXT erzeugen"));
    m_dml->OnUVDFortschritt = [](int position, int anzahl) {
        // Position 0 opens the count: only then is the total passed to the bar, and later calls
        // just move it.
        if (position == 0)
            ui::WaitProgressStart(anzahl);
        ui::WaitProgressSetPosition(position);
    };
    const bool ok = m_dml->UVDExpOrt(ordner);
    // Taken off before the wait window closes, so that a later export doesn't report to a bar that
    // is gone.
    m_dml->OnUVDFortschritt = {};
    ui::CloseWaitWindow();
    if (!ok) {
        util::MessageDialog(m_dml->UVDFehler, util::mtError, util::mbOK);
        return;
    }
    QString text = QStringLiteral("UVD.TXT wurde in „%1“ geschrieben.").arg(QDir::toNativeSeparators(ordner));
    // Hints don't make the export fail; they are added below the success message, one to a line.
    if (!m_dml->UVDHinweise.isEmpty())
        text += QStringLiteral("\n\n") + m_dml->UVDHinweise.join(u'\n');
    util::MessageDialog(text, util::mtInformation, util::mbOK);
}

void TFrm_LehrerBearbeiten::ExpOrtData()
{
    const QString datei = ui::ExportDataGridToExcelViewer(grdLehrer, QStringLiteral("0.000"),
                                                          m_liste ? m_liste->Name : QString(), false, false);
    // The spreadsheet program starts on the saved file when the setting says so.
    if (!datei.isEmpty() && TessilSettings && TessilSettings->FAutoStartExcel)
        ui::ShellOpenFile(datei);
}

// ---------------------------------------------------------------- hours

void TFrm_LehrerBearbeiten::btnNeuBerechnenClick()
{
    // The list is locked during the calculation, so the user can't move to another teacher while
    // it runs.
    grdLehrer->setEnabled(false);
    m_logik.stundenNeuBerechnen();
    grdLehrer->setEnabled(true);
}

void TFrm_LehrerBearbeiten::RecalculateHours()
{
    // A negative result means that nothing was finished, and there is no message. Zero teachers
    // still count as done.
    if (alleStundenBerechnen() >= 0)
        util::MessageDialog(QStringLiteral("Fertig"), util::mtInformation, util::mbOK);
}

// Recalculates all teachers and returns the count from m_logik, or a negative number, which
// RecalculateHours tests. The progress bar is optional and is tested before each use.
int TFrm_LehrerBearbeiten::alleStundenBerechnen()
{
    if (Fortschritt) {
        Fortschritt->setMaximum(m_logik.lehrer() ? m_logik.lehrer()->recordCount() : 0);
        Fortschritt->setValue(0);
        Fortschritt->show();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grdLehrer->setEnabled(false);
    const int n = m_logik.alleStundenBerechnen([this](int schritt, int) {
        if (Fortschritt)
            Fortschritt->setValue(schritt);
    });
    grdLehrer->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (Fortschritt) {
        Fortschritt->hide();
        Fortschritt->reset();
    }
    return n;
}

void TFrm_LehrerBearbeiten::btnUnterrichtZeigenClick()
{
    if (!m_logik.rechte().stunden || !m_dml)
        return;
    aenderungenPosten();
    db::Query *a = m_dml->qryAbschnitte;
    if (!a->isActive() || a->isEmpty())
        return;
    const qint64 sja = a->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asLargeInt();
    // The hours are calculated again only when the teaching window returns true; without a
    // function set, nothing happens.
    if (OnUnterrichtZeigen && OnUnterrichtZeigen(sja, this))
        btnNeuBerechnenClick();
}

void TFrm_LehrerBearbeiten::btnEigeneSchuleClick()
{
    m_logik.eigeneSchuleSetzen();
}

void TFrm_LehrerBearbeiten::btnFunktionenKatalogClick()
{
    if (!m_logik.rechte().stunden || !m_dml)
        return;
    db::Query *kat = m_dml->qrySchulFunktionenKat;
    // Kept because the catalogue object works directly on this query and may leave another
    // statement in it.
    const QString sql = kat->sql();
    {
        // The inner block ends the object's life before the query is closed and given its old
        // statement, so the two don't work on it at the same time.
        TBasisObjekt objekt(kat);
        objekt.Name = QStringLiteral("schulinterne Funktionen");
        objekt.Felder() = {QStringLiteral("Bezeichnung;schulinterne Funktion;+;+"),
                           QStringLiteral("Sichtbar;Sichtbar;+;+")};
        objekt.SortierFelder() = {QStringLiteral("Bezeichnung;schulinterne Funktion")};
        objekt.setTabellenname(QStringLiteral("K_Schulfunktionen"));
        objekt.IDFeld = QStringLiteral("ID");
        objekt.Bearbeiten();
    }
    // The pick list shows the visible functions again.
    kat->close();
    kat->setSql(sql);
    kat->open();
    // First the lookup lists that depend on the catalogue, then the copies in the grids, so that
    // both show the edited functions.
    m_dml->LookupListenAktualisieren(kat);
    werteListenFuellen();
}

// ---------------------------------------------------------------- photo and contacts

void TFrm_LehrerBearbeiten::ShowPhoto()
{
    // With the photo query closed there is nothing to show, and the buttons that need a photo are
    // switched off.
    if (!m_dml || !m_dml->qryLehrerFotos->isActive()) {
        imgFoto->hide();
        btnFotoLoeschen->setEnabled(false);
        btnFotoBearbeiten->setEnabled(false);
        return;
    }
    QImage bild;
    const bool da = m_logik.fotoHolen(bild);
    // Deleting needs both a photo and the right kept in m_rechte, so rechteAnwenden must have run
    // before.
    btnFotoLoeschen->setEnabled(da && m_rechte.foto);
    btnFotoBearbeiten->setEnabled(da);
    if (!da) {
        imgFoto->clear();
        imgFoto->hide();
        return;
    }
    // Before the first layout the label has no useful size; at 10 pixels or less 120 by 160 is
    // assumed. There a picture of 300 by 200 is scaled to 120 by 80, keeping its proportions.
    const QSize flaeche =
        imgFoto->size().isValid() && imgFoto->width() > 10 ? imgFoto->size() : QSize(120, 160);
    QPixmap pm = QPixmap::fromImage(bild);
    // Wider than the area: fitted; else centred as it is.
    if (pm.width() > flaeche.width())
        pm = pm.scaled(flaeche, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgFoto->setPixmap(pm);
    imgFoto->show();
}

void TFrm_LehrerBearbeiten::btnFotoLadenClick()
{
    if (!m_liste || !m_dml)
        return;
    const QString datei = ui::askOpenFileName(this, QStringLiteral("Foto laden"), QString(),
                                              QStringLiteral("JPG-Dateien (*.jpg *.jpeg)"));
    if (datei.isEmpty())
        return;
    // The teacher's row must be stored first; if that is refused, no photo is loaded.
    if (!m_liste->ZustandPruefen())
        return;
    if (m_liste->FotoLaden(datei)) {
        m_dml->qryLehrerFotos->close();
        // The teacher's ID is set anew before opening, so the photo just stored is fetched for the
        // current teacher.
        m_dml->qryLehrerFotos->setParam(QStringLiteral("ID"), m_logik.lehrerId());
        m_dml->qryLehrerFotos->open();
    }
    ShowPhoto();
}

void TFrm_LehrerBearbeiten::btnFotoLoeschenClick()
{
    m_logik.fotoLoeschen();
    ShowPhoto();
}

void TFrm_LehrerBearbeiten::btnFotoBearbeitenClick()
{
    if (!m_liste || !m_dml)
        return;
    QImage bild;
    if (!m_logik.fotoHolen(bild))
        return;
    m_liste->FotoSeparatZeigen(this);
    // Closed and opened again, since the photo may have been changed in the separate window.
    m_dml->qryLehrerFotos->close();
    m_dml->qryLehrerFotos->open();
    ShowPhoto();
}

// Turns a double-clicked contact field into a link. The field name decides: the mail fields EMail
// and EMailDienstlich give a mail link, all others a phone link with the dialling code from the
// settings.
void TFrm_LehrerBearbeiten::kontaktDoppelklick(const QString &feld)
{
    db::Query *q = m_logik.lehrer();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const QString wert = q->fieldByName(feld)->asString();
    QUrl url;
    if (feld.startsWith(QLatin1String("EMail"), Qt::CaseInsensitive))
        url = TLehrerBearbeitenLogik::mailUrl(wert);
    else
        url = TLehrerBearbeitenLogik::telefonUrl(TessilSettings ? TessilSettings->FTelVorwahl : QString(),
                                                 wert);
    // An empty or unusable entry ends here, so no program is started for it.
    if (!url.isValid() || url.isEmpty())
        return;
    // A function set here takes the link in place of the desktop's own handler.
    if (OnLinkOeffnen)
        OnLinkOeffnen(url);
    else
        QDesktopServices::openUrl(url);
}

// Watches double clicks on the controls. A contact field is known by its property kontaktFeld,
// which is empty on other widgets. A handled click returns true and goes no further; everything
// else passes to the base class.
bool TFrm_LehrerBearbeiten::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QString feld = watched->property("kontaktFeld").toString();
        if (!feld.isEmpty()) {
            kontaktDoppelklick(feld);
            return true;
        }
        if (watched == imgFoto) {
            btnFotoBearbeitenClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

bool TFrm_LehrerBearbeiten::CanClose()
{
    // A page row being typed is stored now or keeps the editor open: the close would drop it.
    if (!detailZeilenBehalten())
        return false;
    bool ok = false;
    try {
        // Comes after the detail rows, and without a list there is no teacher's row to store. As
        // on a page change, an exception counts as a refusal.
        ok = !m_liste || m_liste->ZustandPruefen();
    } catch (const std::exception &) {
        ok = false;
    }
    if (TDatenschutz *ds = KatalogObjektAls<TDatenschutz>(QStringLiteral("DatenschutzObjekt"));
        ds && ds->Datenquelle())
        ds->Datenquelle()->setFiltered(false);
    // Brings the program-wide teacher list up to date with what was edited here.
    if (DM1 && DM1->qryAlleLehrer && DM1->qryAlleLehrer->isActive())
        DM1->qryAlleLehrer->refresh();
    return ok;
}

// Takes the editor off the shared queries. The order is needed: handlers off, rows stored, tables
// closed, and only then the locks and filters undone.
void TFrm_LehrerBearbeiten::FormClose()
{
    if (m_geschlossen)
        return;
    // Set before the work, so a second call, such as the one from the destructor, returns at once.
    m_geschlossen = true;
    if (db::Query *q = m_logik.lehrer()) {
        // The handlers bound here hold a pointer to this window. The query may outlive it, so the
        // earlier handlers go back first.
        q->afterScroll = m_alterAfterScroll;
        q->beforeScroll = m_alterBeforeScroll;
    }
    // From here on, posting and filtering move the query without filling pages that are about to
    // go.
    dsLehrerDetails->disconnect(this);
    aenderungenPosten();
    if (m_dml) {
        m_dml->TabellenSchliessen();
        // The write locks from rechteAnwenden sit on datasets owned by m_dml; they are lifted so
        // the next user of these queries doesn't inherit them.
        for (db::Dataset *d : {static_cast<db::Dataset *>(m_dml->qryAbschnitte),
                               static_cast<db::Dataset *>(m_dml->qryLehrerMehrleistung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerEntlastung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerAnrechnung),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramt),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramtLehrbef),
                               static_cast<db::Dataset *>(m_dml->qryLehrerLehramtFachr)})
            d->setReadOnly(false);
    }
    if (cbxStatistikFehler->isChecked()) {
        // setChecked doesn't send clicked, so the handler is called by hand. It may still ask
        // whether the errors marked as done are to be deleted.
        cbxStatistikFehler->setChecked(false);
        cbxStatistikFehlerClick();
    }
    // Leaves the list as if only the visible teachers were wanted, whatever the check box said
    // last.
    if (m_liste)
        m_liste->Filtern(true, false);
    if (m_breiten)
        grdLehrer->saveColumnWidths(*m_breiten);
}
