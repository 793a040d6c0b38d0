/*
 * Shows the current student's subject rows in a grid, with a toolbar, footer sums and a panel for
 * partial grades. The constructor builds widgets and signal connections; Einrichten then binds the
 * grids to DM2's data sets and installs the hooks, so it has to run before Zeigen has an effect.
 * From there LeistungsDatenAnpassen is the centre: it works out the rights for the current row,
 * stores them in m_rechte and m_gesperrt, and refreshes field locks, buttons, columns, warning
 * label and footer. The insert and delete commands read those two members, while m_tlModus governs
 * the partial grades. During a student change the rule and the footer go through TWechselArbeit
 * under one key each.
 */
#include "mainwindow/card/notengitter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/datamodule/wechselarbeit.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "mainwindow/card/abschnittanpassen.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/kurs.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerleistung.h"
#include "students/schuelerlernabschnitt.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// A missing, closed or empty data set and an unknown field all give an invalid QVariant. Callers
// can therefore chain toString() or toLongLong() without checks and get an empty text or 0.
QVariant ngWert(db::Dataset *d, const char *name)
{
    if (!d || !d->isActive() || d->isEmpty())
        return {};
    db::Field *f = d->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// Prefers the NachVorname field and builds the text itself if that is absent or empty: Name
// "Muster" and Vorname "Eva" give "Muster, Eva".
QString ngNachVorname()
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    const QVariant nv = ngWert(q, "NachVorname");
    if (nv.isValid() && !nv.toString().isEmpty())
        return nv.toString();
    return (ngWert(q, "Name").toString() + QStringLiteral(", ") + ngWert(q, "Vorname").toString()).trimmed();
}

// The grid's Enter moves to the next row, except on the last.
class TEnterFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        auto *grid = qobject_cast<DataGrid *>(o);
        if (!grid || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter))
            return false;
        const QModelIndex cur = grid->currentIndex();
        // With 5 rows, Enter in row 3 goes to row 4 in the same column; in row 4 the test 4 + 1 <
        // 5 fails and the cursor stays.
        if (cur.isValid() && cur.row() + 1 < grid->model()->rowCount())
            grid->setCurrentIndex(grid->model()->index(cur.row() + 1, cur.column()));
        // The key is swallowed even when the cursor did not move, so the grid's own handling of
        // Enter does not run on the last row or without a current cell.
        return true;
    }
};

// Fields locked together when the row's Struktur right is missing. The stored IDs stand beside the
// lookup fields, so a field added to the grid in both forms belongs here twice.
const char *const kStruktur[] = {"Fach_ID",       "FachKrz",       "SchulNr",        "SchuleKrz",
                                 "Fachlehrer_ID", "Kursart",       "KursartLookup",  "Kurs_ID",
                                 "KursLookup",    "Wochenstunden", "Zusatzkraft_ID", "WochenstdZusatzkraft",
                                 "Umfang",        "AufZeugnis"};
// Fields that follow the Noten right of the row. VorherAbgeschl has a right of its own and AbiFach
// is locked outright, so neither is in these two lists.
const char *const kNoten[] = {"FehlStd", "uFehlStd", "NotenKrz", "Lernentw", "NotenKrzQuartal", "Warnung"};

// Work held during a student change: the rule for the row under the cursor, the footer's sums.
const char *const kRegel = "Regel";
// A key apart from the rule's, because replaced rows ask for new sums without asking for new
// rights.
const char *const kFuss = "Fusszeile";

} // namespace

// Builds the widgets and their connections without touching a data set. The lambdas test DM2 when
// they run, so the page can be created before the data module exists.
TNotenGitterSeite::TNotenGitterSeite(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlNotenGitter"));
    // The card's placeholder gives way; the grid keeps its name.
    if (QWidget *alt = seite ? seite->findChild<QWidget *>(QStringLiteral("grdAktHj")) : nullptr) {
        // The old widget gives up its name before the new grid takes it below; with two children
        // of that name, findChild could return the hidden one.
        alt->setObjectName(QStringLiteral("grdAktHjPlatzhalter"));
        alt->hide();
    }
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *kopf = new QHBoxLayout;
    // The hidden state of this widget counts as well as the radio buttons: while it is hidden,
    // notenListenSetzen works with grades even if rbPunkte is checked.
    layPunkteNoten = new QWidget(this);
    layPunkteNoten->setObjectName(QStringLiteral("layPunkteNoten"));
    auto *pn = new QHBoxLayout(layPunkteNoten);
    pn->setContentsMargins(0, 0, 0, 0);
    rbNoten = new QRadioButton(QStringLiteral("Noten"), layPunkteNoten);
    rbNoten->setObjectName(QStringLiteral("rbNoten"));
    rbPunkte = new QRadioButton(QStringLiteral("Punkte"), layPunkteNoten);
    rbPunkte->setObjectName(QStringLiteral("rbPunkte"));
    // Set before toggled is connected further down. Otherwise the signal would run
    // NotenPunkteUmschalten while pnlTL and grdAktHj are not yet created.
    rbNoten->setChecked(true);
    pn->addWidget(rbNoten);
    pn->addWidget(rbPunkte);
    navFachAktHJ = new QToolBar(this);
    navFachAktHJ->setObjectName(QStringLiteral("navFachAktHJ"));
    navFachAktHJ->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes the member pointer by reference and fills it, so the connects that follow already find
    // their actions.
    const auto knopf = [this](QAction *&a, const char *name, const QString &text, const QString &tipp) {
        a = new QAction(text, navFachAktHJ);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tipp);
        navFachAktHJ->addAction(a);
    };
    knopf(actFachEinfuegen, "Einfuegen", QStringLiteral("+"), QStringLiteral("Fach hinzufügen"));
    knopf(actFachLoeschen, "Loeschen", QStringLiteral("−"), QStringLiteral("Fach löschen"));
    knopf(actFachSpeichern, "Speichern", QStringLiteral("✓"), QStringLiteral("Speichern"));
    knopf(actFachAbbrechen, "Abbrechen", QStringLiteral("✗"), QStringLiteral("Abbrechen"));
    connect(actFachEinfuegen, &QAction::triggered, this, [this] { FachEinfuegen(); });
    connect(actFachLoeschen, &QAction::triggered, this, [this] { FachLoeschen(); });
    connect(actFachSpeichern, &QAction::triggered, this, [this] { FachSpeichern(); });
    connect(actFachAbbrechen, &QAction::triggered, this, [this] { FachAbbrechen(); });
    kopf->addWidget(navFachAktHJ);
    kopf->addWidget(layPunkteNoten);
    lblNoteneingabeGesperrt = new QLabel(QStringLiteral("Noteneingabe gesperrt"), this);
    lblNoteneingabeGesperrt->setObjectName(QStringLiteral("lblNoteneingabeGesperrt"));
    lblNoteneingabeGesperrt->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    lblNoteneingabeGesperrt->hide();
    kopf->addWidget(lblNoteneingabeGesperrt);
    kopf->addStretch(1);
    pnlAktHjMahnung = new QLabel(this);
    pnlAktHjMahnung->setObjectName(QStringLiteral("pnlAktHjMahnung"));
    pnlAktHjMahnung->hide();
    kopf->addWidget(pnlAktHjMahnung);
    btnTeilleistungen = new QPushButton(QStringLiteral("Teilleistungen"), this);
    btnTeilleistungen->setObjectName(QStringLiteral("btnTeilleistungen"));
    btnTeilleistungen->setCheckable(true);
    kopf->addWidget(btnTeilleistungen);
    lay->addLayout(kopf);

    grdAktHj = new DataGrid(this);
    grdAktHj->setObjectName(QStringLiteral("grdAktHj"));
    grdAktHj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdAktHj->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAktHj->setToggleOnClick(false);
    grdAktHj->setContextMenuPolicy(Qt::CustomContextMenu);
    grdAktHj->horizontalHeader()->setDefaultSectionSize(72);
    // The filter is a child of the grid it watches, so Qt deletes the two together.
    grdAktHj->installEventFilter(new TEnterFilter(grdAktHj));
    // Called for a cell about to be painted; zellStil adjusts the style option in place.
    grdAktHj->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        zellStil(row, column, o);
    };
    lay->addWidget(grdAktHj, 1);
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(QStringLiteral("lblAktHjSummen"));
    lay->addWidget(lblFooter);

    pnlTL = new QWidget(this);
    pnlTL->setObjectName(QStringLiteral("pnlTL"));
    pnlTL->setFixedHeight(180);
    auto *tl = new QVBoxLayout(pnlTL);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *tlKopf = new QHBoxLayout;
    navTL = new QWidget(pnlTL);
    navTL->setObjectName(QStringLiteral("navTL"));
    auto *nav = new QHBoxLayout(navTL);
    nav->setContentsMargins(0, 0, 0, 0);
    btnTLNeu = new QPushButton(QStringLiteral("+"), navTL);
    btnTLNeu->setToolTip(QStringLiteral("Teilleistung hinzufügen"));
    btnTLLoeschen = new QPushButton(QStringLiteral("−"), navTL);
    btnTLLoeschen->setToolTip(QStringLiteral("Teilleistung löschen"));
    nav->addWidget(btnTLNeu);
    nav->addWidget(btnTLLoeschen);
    tlKopf->addWidget(navTL);
    lblTLModus = new QLabel(pnlTL);
    lblTLModus->setObjectName(QStringLiteral("lblTLModus"));
    tlKopf->addWidget(lblTLModus, 1);
    tl->addLayout(tlKopf);
    grdTL = new DataGrid(pnlTL);
    grdTL->setObjectName(QStringLiteral("grdTL"));
    tl->addWidget(grdTL, 1);
    // Whether this panel is visible also serves as state: spaltenZeigen and NotenPunkteUmschalten
    // ask for it.
    pnlTL->hide();
    lay->addWidget(pnlTL);

    pumFaecher = new QMenu(this);
    pumFaecher->setObjectName(QStringLiteral("pumFaecher"));
    mniAlleFaecherMarkieren = pumFaecher->addAction(QStringLiteral("Alles auswählen"));
    mniAlleFaecherMarkieren->setObjectName(QStringLiteral("mniAlleFaecherMarkieren"));
    mniAuswahlAufheben = pumFaecher->addAction(QStringLiteral("Auswahl aufheben"));
    mniMarkierteLoeschen = pumFaecher->addAction(QStringLiteral("Markierte Fächer löschen"));
    mniFachFehlzeit = pumFaecher->addAction(QStringLiteral("Fachbezogene Fehlzeit eingeben"));
    mniFachFehlzeit->setObjectName(QStringLiteral("mniFachFehlzeit"));
    mniFoerdermassn = pumFaecher->addAction(QStringLiteral("Fachbezogene Fördermaßnahme anlegen"));
    mniFoerdermassn->setObjectName(QStringLiteral("mniFoerdermassn"));
    // Commands whose dialog comes with a later module stay hidden until it registers.
    mniFachFehlzeit->setVisible(false);
    mniFoerdermassn->setVisible(false);

    // The reminder action is fetched when the menu opens, since the card may not have it yet while
    // this page is built. It lands above the first entry, and contains() skips the insertion on
    // later openings.
    connect(grdAktHj, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // the reminder date belongs to the grade row; the term page owns the command
        if (QAction *mahn = mahnDatumBefehl(); mahn && !pumFaecher->actions().contains(mahn))
            pumFaecher->insertAction(mniAlleFaecherMarkieren, mahn);
        // Asked again at each opening, so a dialog registered after this page was built still gets
        // its entry.
        mniFachFehlzeit->setVisible(StartDialogRegistriert(QStringLiteral("TFrmFachFehlStunden")));
        mniFoerdermassn->setVisible(StartDialogRegistriert(QStringLiteral("TFrm_SchuelerFoerdermassnahme")));
        // For scroll areas Qt reports the position in viewport coordinates, so the viewport has to
        // map it; mapping through the grid would be off by the height of the header.
        pumFaecher->popup(grdAktHj->viewport()->mapToGlobal(p));
    });
    connect(mniAlleFaecherMarkieren, &QAction::triggered, this, [this] { grdAktHj->selectAll(); });
    connect(mniAuswahlAufheben, &QAction::triggered, this, [this] { grdAktHj->clearSelection(); });
    connect(mniMarkierteLoeschen, &QAction::triggered, this,
            [this] { MarkierteFaecherLoeschenAusfuehren(); });
    connect(mniFachFehlzeit, &QAction::triggered, this, [this] { FachFehlzeitEingeben(); });
    connect(mniFoerdermassn, &QAction::triggered, this, [this] { FachFoerdermassnahmeAnlegenAusfuehren(); });
    // One connection is enough for both buttons: they exclude each other, so rbNoten toggles on a
    // switch in either direction. Connecting rbPunkte too would run the switch twice.
    connect(rbNoten, &QRadioButton::toggled, this, [this] { NotenPunkteUmschalten(); });
    connect(grdAktHj, &QAbstractItemView::doubleClicked, this, [this] { Doppelklick(); });
    connect(btnTeilleistungen, &QPushButton::toggled, this, [this](bool an) {
        if (an) {
            TeilleistungenAnzeigen();
        } else if (!TeilleistungenVerbergen()) {
            // The panel stayed open because its row could not be saved, so the button goes back to
            // checked. Without the blocker, toggled would fire again and TeilleistungenAnzeigen
            // would close and reopen the query with the unsaved row in it.
            const QSignalBlocker b(btnTeilleistungen);
            btnTeilleistungen->setChecked(true);
        }
    });
    connect(btnTLNeu, &QPushButton::clicked, this, [this] {
        if (DM2 && !TeilleistungenNurLesen())
            DM2->qryTLzuLeistung->append();
    });
    connect(btnTLLoeschen, &QPushButton::clicked, this, [this] {
        // The question comes last in the chain, so it is asked only if there is a row and the mode
        // is not read-only. The beforeDelete hook is stricter and still has its say inside
        // remove().
        if (DM2 && !TeilleistungenNurLesen() && !DM2->qryTLzuLeistung->isEmpty() &&
            ui::MessageDialog(QStringLiteral("Teilleistung löschen?"), ui::mtConfirmation, ui::mbYesNo) ==
                ui::mrYes)
            DM2->qryTLzuLeistung->remove();
    });
}

TNotenGitterSeite::~TNotenGitterSeite()
{
    // The hooks capture this, and DM2 is a global that can outlive the page; left in place they
    // would call into a destroyed object. If Einrichten stopped early, nothing was installed and
    // nothing is cleared.
    if (DM2 && m_eingerichtet) {
        if (db::Field *kurs = DM2->qrySchuelerLeistungen->findField(QStringLiteral("Kurs_ID")))
            kurs->onChange = nullptr;
        DM2->hooks.leistungsDatenAnpassen = nullptr;
        DM2->qryTLzuLeistung->beforeEdit = nullptr;
        DM2->qryTLzuLeistung->beforeInsert = nullptr;
        DM2->qryTLzuLeistung->beforeDelete = nullptr;
    }
}

// Null without the data module. A non-null result says nothing about the data set being open, so
// callers test isActive() as well.
db::Dataset *TNotenGitterSeite::noten() const
{
    return DM2 ? DM2->qrySchuelerLeistungen : nullptr;
}

// Null without a current student; the commands that need the row's rights return early then.
TSchuelerLeistung *TNotenGitterSeite::leistung() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerLeistung>(AktSchueler->Leistungen) : nullptr;
}

// Binds the page to the card and to DM2. Without DM2 it stops after the card's part and leaves
// m_eingerichtet unset, which turns Zeigen and the clean-up in the destructor into no-ops.
void TNotenGitterSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (kartei.grdAktHj && kartei.grdAktHj != grdAktHj) {
        QWidget *alt = kartei.grdAktHj;
        // The card's pointer moves to the new grid before the old widget is given up, and
        // deleteLater leaves the deletion to the event loop, so code still running on the old
        // widget can finish.
        kartei.grdAktHj = grdAktHj;
        alt->deleteLater();
    }
    LeistungsZeilenRegelInstallieren();
    if (!DM2)
        return;
    m_eingerichtet = true;
    // Within a student change the rule runs once, over the rows the change ends on.
    DM2->hooks.leistungsDatenAnpassen = [this] {
        TWechselArbeit::tun(this, kRegel, [this] { LeistungsDatenAnpassen(); });
    };
    // Partial grades follow the row's grade permission wherever they are written.
    const auto tlWache = [this](db::Dataset &) {
        // The guard sits on the data set and not on the buttons, so typing into the grid is
        // stopped as well.
        if (TeilleistungenNurLesen())
            db::Dataset::abort();
    };
    DM2->qryTLzuLeistung->beforeEdit = tlWache;
    DM2->qryTLzuLeistung->beforeInsert = tlWache;
    // Deleting needs Voll, which is stricter than the guard for edit and insert: in the mode
    // Vorbereitete a row can be changed but not removed.
    DM2->qryTLzuLeistung->beforeDelete = [this](db::Dataset &) {
        if (m_tlModus != TTLModus::Voll)
            db::Dataset::abort();
    };
    grdAktHj->setDataset(DM2->qrySchuelerLeistungen);
    grdTL->setDataset(DM2->qryTLzuLeistung);
    spaltenEinrichten();
    // A reset of the model (the next student's rows) gives the header all columns back and may
    // come after the rule ran for the new rows: columns and footer follow the model itself.
    if (auto *m = grdAktHj->datasetModel()) {
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            // After a reset the column count is often the same as before, and spaltenZeigen would
            // then skip its set-up. The value -1 matches no count and forces it.
            m_spalten = -1;
            spaltenZeigen();
            fussZeileBerechnen();
        });
        // Rows replaced under the same columns: the header kept what the rule gave it; the footer
        // counts the new rows (the rule may have run while the model still held them back).
        connect(m, &db::DatasetModel::rowsReplaced, this, [this] {
            // Usually the count is unchanged and the header is left alone; a differing count means
            // m_spalten describes another set of columns.
            if (m_spalten != grdAktHj->model()->columnCount())
                spaltenZeigen();
            TWechselArbeit::tun(this, kFuss, [this] { fussZeileBerechnen(); });
        });
    }
    // A course chosen in the row brings its subject, teacher and hours; the program's own runs
    // set courses without it.
    if (db::Field *kurs = DM2->qrySchuelerLeistungen->findField(QStringLiteral("Kurs_ID"));
        kurs && !kurs->onChange)
        kurs->onChange = [this](db::Field &f) {
            // A cleared course is skipped too, so emptying the field does not take subject,
            // teacher or hours out of the row.
            if (!(AktSchueler && (AktSchueler->Automatic || AktSchueler->LoescheTotal)) && !f.isNull())
                KursUebernahme(f.asLargeInt());
        };
    // The course list follows the row's subject and term when the course column is entered.
    connect(grdAktHj->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &jetzt, const QModelIndex &vorher) {
                // Moving up or down within the column does not filter again. Without a previous
                // cell vorher.column() is -1, so a first click straight into the course column
                // does.
                db::Field *f = grdAktHj->fieldForColumn(jetzt.column());
                if (f && jetzt.column() != vorher.column() &&
                    f->fieldName().compare(QLatin1String("KursLookup"), Qt::CaseInsensitive) == 0)
                    FachKurseFiltern();
            });
}

// Sets what does not depend on the student: titles, check boxes and value lists for both grids. It
// runs once from Einrichten, so the teacher and kind lists are those read at that time.
void TNotenGitterSeite::spaltenEinrichten()
{
    db::Dataset *d = noten();
    if (!d)
        return;
    grdAktHj->setColumnTitle(QStringLiteral("FachKrz"), QStringLiteral("Fach*"));
    grdAktHj->setColumnTitle(QStringLiteral("AufZeugnis"), QStringLiteral("Auf\nZeugnis"));
    grdAktHj->setColumnTitle(QStringLiteral("KursartLookup"), QStringLiteral("Kursart*"));
    grdAktHj->setColumnTitle(QStringLiteral("KursLookup"), QStringLiteral("Kurs"));
    grdAktHj->setColumnTitle(QStringLiteral("Fachlehrer_ID"), QStringLiteral("Lehrkraft*"));
    grdAktHj->setColumnTitle(QStringLiteral("Wochenstunden"), QStringLiteral("WZE*"));
    grdAktHj->setColumnTitle(QStringLiteral("VorherAbgeschl"), QStringLiteral("Epochen-\nUnterricht"));
    grdAktHj->setColumnTitle(QStringLiteral("NotenKrzQuartal"), QStringLiteral("Quartals-\nnote"));
    grdAktHj->setColumnTitle(QStringLiteral("AbiFach"), QStringLiteral("Abi-\nFach"));
    grdAktHj->setColumnTitle(QStringLiteral("Zusatzkraft_ID"), QStringLiteral("Zusatz-\nkraft*"));
    grdAktHj->setColumnTitle(QStringLiteral("WochenstdZusatzkraft"), QStringLiteral("WZE\nZK*"));
    grdAktHj->setColumnTitle(QStringLiteral("Lernentw"), QStringLiteral("Fachbez.\nLeistungsentw."));
    grdAktHj->setColumnTitle(QStringLiteral("Gewichtung"), QStringLiteral("Gewichtung\nAB / BB"));
    grdAktHj->setColumnTitle(QStringLiteral("SchuleKrz"), QStringLiteral("Unterricht in\next. Schule*"));
    for (const char *cb : {"AufZeugnis", "VorherAbgeschl", "Warnung"})
        grdAktHj->setCheckBoxColumn(QString::fromLatin1(cb));
    // In each pair the stored value comes first and the shown text second: "R" is in the record,
    // "reduziert" on the screen. The other value lists here follow the same order.
    grdAktHj->setValueList(QStringLiteral("Umfang"), {{QStringLiteral("V"), QStringLiteral("voll")},
                                                      {QStringLiteral("R"), QStringLiteral("reduziert")}});
    grdAktHj->setLookupColumn(QStringLiteral("FachKrz"));
    grdAktHj->setLookupColumn(QStringLiteral("KursartLookup"));
    grdAktHj->setLookupColumn(QStringLiteral("KursLookup"));
    grdAktHj->setMemoColumn(QStringLiteral("Lernentw"), false);
    // Teachers by abbreviation.
    if (db::Connection *c = DM2 ? DM2->connection() : nullptr) {
        db::ResultSet rs;
        DataGrid::ValueList lehrer;
        // IDs become text because the list holds strings: a row with ID 17 and Kuerzel "MU" gives
        // the pair "17", "MU". If the query fails, the lists are still set, but empty.
        if (c->select(QStringLiteral("select ID, Kuerzel from K_Lehrer order by Kuerzel"), rs))
            for (const QVariantList &r : std::as_const(rs.rows))
                lehrer.append({r.value(0).toString(), r.value(1).toString()});
        grdAktHj->setValueList(QStringLiteral("Fachlehrer_ID"), lehrer);
        grdAktHj->setValueList(QStringLiteral("Zusatzkraft_ID"), lehrer);
        // This full list holds until TeilleistungenAnzeigen replaces it with the teachers of the
        // row it opens.
        grdTL->setValueList(QStringLiteral("Lehrer_ID"), lehrer);
    }
    notenListenSetzen();

    grdTL->setColumnTitle(QStringLiteral("Lehrer_ID"), QStringLiteral("Lehrkraft"));
    grdTL->setColumnTitle(QStringLiteral("Art_ID"), QStringLiteral("Art der Teilleistung"));
    if (db::Connection *c = DM2 ? DM2->connection() : nullptr) {
        db::ResultSet rs;
        DataGrid::ValueList arten;
        if (c->select(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen order by Sortierung"),
                      rs))
            for (const QVariantList &r : std::as_const(rs.rows))
                arten.append({r.value(0).toString(), r.value(1).toString()});
        grdTL->setValueList(QStringLiteral("Art_ID"), arten);
    }
}

// Works in two parts. Hiding and ordering by name runs only when the model has columns and their
// count differs from m_spalten; the part that depends on the term, the student and the settings
// runs on each call.
void TNotenGitterSeite::spaltenZeigen()
{
    // This list fixes both which columns show and their order from left to right, so moving a name
    // here moves its column.
    static const QStringList sichtbar{"FachKrz",       "AufZeugnis",    "KursartLookup",  "KursLookup",
                                      "Fachlehrer_ID", "Wochenstunden", "VorherAbgeschl", "FehlStd",
                                      "uFehlStd",      "Warnung",       "NotenKrz",       "NotenKrzQuartal",
                                      "SchuleKrz"};
    auto *model = grdAktHj->datasetModel();
    // No columns while the model holds its rows back: the header keeps what it shows.
    if (model && model->columnCount() > 0 && model->columnCount() != m_spalten) {
        // Remembering the count keeps the block from running at each change of row, which would
        // undo columns the user has dragged elsewhere.
        m_spalten = model->columnCount();
        for (int c = 0; c < model->columnCount(); ++c) {
            db::Field *f = model->fieldForColumn(c);
            grdAktHj->setColumnHidden(c, !f || !sichtbar.contains(f->fieldName(), Qt::CaseInsensitive));
        }
        // Visual order as the office knows it.
        QHeaderView *h = grdAktHj->horizontalHeader();
        // Counts only the fields the model really has, so a missing one leaves no gap: without
        // AufZeugnis, FachKrz goes to 0 and KursartLookup to 1. moveSection expects visual
        // positions, hence the visualIndex call for the source.
        int ziel = 0;
        for (const QString &name : sichtbar) {
            const int c = model->columnForField(name);
            if (c >= 0)
                h->moveSection(h->visualIndex(c), ziel++);
        }
    }
    // The term's columns: absences, subject remark, quarter grade, Abitur subject, second teacher.
    TNotenSpaltenEingabe spalten;
    // Without a student or without settings the struct keeps its defaults, and the rule below
    // still gets a complete input.
    if (AktSchueler) {
        spalten.SekStufe = AktSchueler->SekStufe();
        spalten.SekStufeDetail = AktSchueler->SekStufeDetail();
    }
    if (TessilSettings) {
        spalten.FehlzeitenModusS1 = TessilSettings->FFehlzeitenBerechnungsmodus;
        spalten.FehlzeitenModusS2 = TessilSettings->FFehlzeitenBerechnungsmodusS2;
        spalten.ZeigeFachMemo = TessilSettings->FZeigeFachMemo;
        spalten.QuartalsnotenZeigen = TessilSettings->FQuartalsnotenZeigen;
        spalten.TeamTeaching = TessilSettings->FSchulOptionen.TeamTeaching;
        spalten.ErwNotenSI = TessilSettings->FErwNotenSI;
    }
    // Comes after the general hiding by name, so the term's rule has the last word on the columns
    // it covers. It also runs when the block above was skipped, because a new student can bring
    // another level under the same columns.
    LayoutAnwenden(this, NotenSpaltenAnpassen(spalten));
    // the grade list of the term's level; the open partial-grade panel keeps the whole catalogue
    if (rest::DM_REST && !pnlTL->isVisible()) {
        // The filter is set first, since notenListenSetzen reads the catalogue as it stands at
        // that moment.
        rest::DM_REST->FilterNoten(NotenKatalogArt(spalten));
        notenListenSetzen();
    }
    // Learning-report students only have a scope per subject.
    const bool lernstand =
        AktSchueler &&
        ngWert(AktSchueler->Datenquelle(), "Lernstandsbericht").toString() == QLatin1String("+");
    // Umfang is missing from the visible names above, so this line alone brings it up, and only
    // for a student whose Lernstandsbericht is "+".
    if (model && model->columnForField(QStringLiteral("Umfang")) >= 0)
        grdAktHj->setColumnHidden(model->columnForField(QStringLiteral("Umfang")), !lernstand);
    static const QStringList tlSichtbar{"Lehrer_ID", "Datum", "Art_ID", "NotenKrz", "Bemerkung"};
    auto *tlModel = grdTL->datasetModel();
    // No count is remembered here: visibility is set again on each call, which covers the query
    // that TeilleistungenAnzeigen has just reopened. The order stays as the model gives it.
    for (int c = 0; tlModel && c < tlModel->columnCount(); ++c) {
        db::Field *f = tlModel->fieldForColumn(c);
        grdTL->setColumnHidden(c, !f || !tlSichtbar.contains(f->fieldName(), Qt::CaseInsensitive));
    }
}

// Rebuilds the grade choices of both grids from the catalogue. Points apply only if rbPunkte is
// chosen and its group is not hidden. isHidden() asks for the group's own state; isVisible() would
// also be false while the whole page is off screen.
void TNotenGitterSeite::notenListenSetzen()
{
    // Grades only from the server's catalogue: the value list refuses everything else.
    const bool punkte = !rbNoten->isChecked() && !layPunkteNoten->isHidden();
    // Without the server module there is no catalogue; the lists are then set empty instead of
    // keeping old entries.
    db::Dataset *katalog =
        rest::DM_REST ? (punkte ? rest::DM_REST->mtblPunkte : rest::DM_REST->mtblNoten) : nullptr;
    DataGrid::ValueList liste, quartal;
    // the catalogue's own order ("2+", "2", "2-"), not the table's order by text
    struct Eintrag
    {
        // Carries the sort key, the stored abbreviation and the shown text. An entry with kuerzel
        // "2+" and punkte "12" is stored as "2+" in both modes and reads "12" in points mode.
        int sortierung;
        QString krz, gezeigt;
    };
    QList<Eintrag> folge;
    if (katalog && katalog->isActive()) {
        // Walks the shared catalogue with its own cursor, which ends behind the last row. Entries
        // without an abbreviation are left out.
        for (bool ok = katalog->first(); ok && !katalog->eof(); ok = katalog->next()) {
            const QString krz = katalog->fieldByName(QStringLiteral("kuerzel"))->asString();
            if (!krz.isEmpty())
                folge.append({katalog->fieldByName(QStringLiteral("sortierung"))->asInteger(), krz,
                              punkte ? katalog->fieldByName(QStringLiteral("punkte"))->asString() : krz});
        }
    }
    // Points keep the order of their table. For grades the stable sort leaves entries with equal
    // sortierung in table order: keys 20, 10, 10 become the second, the third, then the first
    // entry.
    if (!punkte)
        std::stable_sort(folge.begin(), folge.end(),
                         [](const Eintrag &a, const Eintrag &b) { return a.sortierung < b.sortierung; });
    for (const Eintrag &e : folge) {
        liste.append({e.krz, e.gezeigt});
        // The quarter grade is shown by its abbreviation, so both halves of the pair are the same.
        quartal.append({e.krz, e.krz});
    }
    for (DataGrid *g : {grdAktHj, grdTL}) {
        g->setValueList(QStringLiteral("NotenKrz"), liste);
        g->setColumnTitle(QStringLiteral("NotenKrz"),
                          punkte ? QStringLiteral("Punkte") : QStringLiteral("Note"));
    }
    // In points mode the quarter column keeps the list it got last, because this one would have
    // been built from the points table.
    if (!punkte)
        grdAktHj->setValueList(QStringLiteral("NotenKrzQuartal"), quartal);
    grdAktHj->viewport()->update();
}

// Before Einrichten has bound the data there is nothing to work out, so an early call does
// nothing.
void TNotenGitterSeite::Zeigen()
{
    if (!m_eingerichtet)
        return;
    LeistungsDatenAnpassen();
}

// A field the data set lacks is passed over, so the name lists may contain fields that a given
// query does not deliver.
void TNotenGitterSeite::feldNurLesen(const char *feld, bool nurLesen)
{
    if (db::Field *f = noten() ? noten()->findField(QString::fromLatin1(feld)) : nullptr)
        f->setReadOnly(nurLesen);
}

// Looks the action up in the card by name and keeps it once found. A failed search is not
// remembered, so the next call tries again.
QAction *TNotenGitterSeite::mahnDatumBefehl()
{
    if (!m_mahnDatum && m_kartei)
        m_mahnDatum = m_kartei->findChild<QAction *>(QStringLiteral("mniMahnDatum"));
    return m_mahnDatum;
}

// Turns the current row and user into rights and applies them to the page. It leaves everything as
// it is without an open data set or a student, and during the program's automatic runs.
void TNotenGitterSeite::LeistungsDatenAnpassen()
{
    db::Dataset *d = noten();
    TSchuelerLeistung *l = leistung();
    if (!d || !l || !d->isActive() || (AktSchueler && AktSchueler->Automatic))
        return;
    // Reported behind the guards on purpose: a call that returned early has not done the work, so
    // a held run must stay pending.
    TWechselArbeit::erledigt(this, kRegel);
    const TLeistungsZeilenEingabe e = LeistungsZeilenEingabe(*l, AktuellerLeistungsBenutzer());
    m_rechte = LeistungsZeilenRechte(e);
    m_gesperrt = e.Gesperrt;
    // Locking is set in both directions on each run, because the flags sit on the fields and not
    // on the rows: what one row locked, the next must be able to open again.
    for (const char *f : kStruktur)
        feldNurLesen(f, !m_rechte.Struktur);
    for (const char *f : kNoten)
        feldNurLesen(f, !m_rechte.Noten);
    feldNurLesen("VorherAbgeschl", !m_rechte.VorherAbgeschl);
    feldNurLesen("AbiFach", true);
    // If the rule does not set MenueSetzen, the three commands keep the state of the last run.
    if (m_rechte.MenueSetzen) {
        mniFoerdermassn->setEnabled(m_rechte.Foerdermassn);
        mniFachFehlzeit->setEnabled(m_rechte.FachFehlzeit);
        // the warning date belongs to the row's structure (the term page's command)
        if (QAction *mahnung = mahnDatumBefehl())
            mahnung->setEnabled(m_rechte.MahnDatum);
    }
    mniMarkierteLoeschen->setEnabled(m_rechte.Struktur && !m_gesperrt);
    // Has to follow the assignment of m_rechte and m_gesperrt, which zeilenAendernErlaubt reads
    // from there.
    navigatorSetzen();
    lblNoteneingabeGesperrt->setVisible(m_gesperrt);
    spaltenZeigen();
    mahnungZeigen();
    fussZeileBerechnen();
    grdAktHj->viewport()->update();
}

// A reminder date wins over the flag and is shown in German form. Without a date, Warnung "+"
// gives "Noch nicht gemahnt!", and with neither the label disappears.
void TNotenGitterSeite::mahnungZeigen()
{
    db::Dataset *d = noten();
    const QVariant datum = ngWert(d, "Warndatum");
    QString text;
    if (datum.isNull() || !datum.isValid() || datum.toString().isEmpty()) {
        if (ngWert(d, "Warnung").toString() == QLatin1String("+"))
            text = QStringLiteral("Noch nicht gemahnt!");
    } else {
        text = QStringLiteral("Gemahnt am ") +
               QLocale(QLocale::German).toString(datum.toDate(), QStringLiteral("dd.MM.yyyy"));
    }
    pnlAktHjMahnung->setText(text);
    pnlAktHjMahnung->setVisible(!text.isEmpty());
}

// Adds up the columns over the model's rows. The cursor stays where it is, so no row change is set
// off and an edit in progress is not disturbed.
void TNotenGitterSeite::fussZeileBerechnen()
{
    db::Dataset *d = noten();
    if (!d || !d->isActive())
        return;
    TWechselArbeit::erledigt(this, kFuss);
    // Sums straight from the rows, without moving the data set.
    auto *m = grdAktHj->datasetModel();
    const int zeilen = m ? m->rowCount() : 0;
    double wze = 0, fs = 0, ufs = 0;
    const int cW = m ? m->columnForField(QStringLiteral("Wochenstunden")) : -1;
    const int cF = m ? m->columnForField(QStringLiteral("FehlStd")) : -1;
    const int cU = m ? m->columnForField(QStringLiteral("uFehlStd")) : -1;
    // An empty cell converts to 0 but still counts as a subject: weekly hours 4, 3 and empty give
    // "Fächer: 3" and "WZE: 7". A column the model lacks leaves its sum at 0.
    for (int r = 0; r < zeilen; ++r) {
        if (cW >= 0)
            wze += m->index(r, cW).data(Qt::EditRole).toDouble();
        if (cF >= 0)
            fs += m->index(r, cF).data(Qt::EditRole).toDouble();
        if (cU >= 0)
            ufs += m->index(r, cU).data(Qt::EditRole).toDouble();
    }
    const QLocale de(QLocale::German);
    // Format 'g' with 6 digits drops trailing zeros and uses the German comma: 7.0 reads "7" and
    // 2.5 reads "2,5".
    lblFooter->setText(QStringLiteral("Fächer: %1    WZE: %2    FSG: %3    FSU: %4")
                           .arg(zeilen)
                           .arg(de.toString(wze, 'g', 6), de.toString(fs, 'g', 6), de.toString(ufs, 'g', 6)));
}

// Runs while cells are painted, so it should stay cheap and must not move the data set.
void TNotenGitterSeite::zellStil(int row, int column, QStyleOptionViewItem &o)
{
    auto *m = grdAktHj->datasetModel();
    db::Field *f = m ? m->fieldForColumn(column) : nullptr;
    if (!f)
        return;
    // Only the grade, warning and subject columns have colours of their own.
    const QString &feld = f->fieldName();
    static const QStringList gefaerbt{QStringLiteral("NotenKrz"), QStringLiteral("Punkte"),
                                      QStringLiteral("Warnung"), QStringLiteral("Fach_ID"),
                                      QStringLiteral("FachKrz")};
    // Cleared before the column test, so columns without a style of their own are drawn plain as
    // well.
    o.font.setBold(false);
    o.font.setItalic(false);
    o.font.setUnderline(false);
    if (!gefaerbt.contains(feld, Qt::CaseInsensitive))
        return;
    // Reads from the row being painted. The data set's own fields would give the values of the
    // current row and style all rows alike.
    auto wert = [m, row](const char *name) {
        const int c = m->columnForField(QString::fromLatin1(name));
        return c >= 0 ? m->index(row, c).data(Qt::EditRole) : QVariant();
    };
    const QVariant warndatum = wert("Warndatum");
    const TNotenZellStil s = NotenZellStil(
        feld, wert("NotenKrz").toString(), wert("Hochrechnung").toInt(), wert("Warnung").toString(),
        warndatum.isValid() && !warndatum.isNull() && !warndatum.toString().isEmpty(),
        wert("FaecherFarbe").toLongLong());
    o.font.setBold(s.Fett);
    o.font.setItalic(s.Kursiv);
    o.font.setUnderline(s.Unterstrichen);
    // An invalid colour means that the rule has no opinion, so the colour already in the option,
    // such as that of a selection, stays.
    if (s.Schrift.isValid())
        o.palette.setColor(QPalette::Text, s.Schrift);
    if (s.Hintergrund.isValid())
        o.backgroundBrush = s.Hintergrund;
}

// Answers from the mode TeilleistungenAnzeigen set at its last opening; it does not work out the
// rights again.
bool TNotenGitterSeite::TeilleistungenNurLesen() const
{
    return m_tlModus == TTLModus::NurLesen;
}

// Opens the panel for the current row: works out the grade right, loads the partial grades and the
// teachers allowed for them, derives the mode and sets grid and buttons to match. Without an open
// data set, a row or a student it returns and shows nothing.
void TNotenGitterSeite::TeilleistungenAnzeigen()
{
    db::Dataset *d = noten();
    TSchuelerLeistung *l = leistung();
    if (!DM2 || !d || !l || !d->isActive() || d->isEmpty())
        return;
    const bool punkte = !(rbNoten->isChecked() || layPunkteNoten->isHidden());
    grdTL->setColumnTitle(QStringLiteral("NotenKrz"),
                          punkte ? QStringLiteral("Punkte") : QStringLiteral("Note"));
    if (rest::DM_REST)
        rest::DM_REST->FilterNoten(QString());
    notenListenSetzen();
    // The row's grade permission; further course teachers by teacher ID.
    const TLeistungsBenutzer benutzer = AktuellerLeistungsBenutzer();
    // A copy of the row's input, widened for this panel only; m_rechte keeps the result of the
    // ordinary rule.
    TLeistungsZeilenEingabe e = LeistungsZeilenEingabe(*l, benutzer);
    e.KurslehrerZeigen = true;
    const qint64 kurs = ngWert(d, "Kurs_ID").toLongLong();
    // If the input brought no course teachers but the course passes InKursLehrerListe, the input's
    // Lehrer_ID is added before the rights are worked out. A row without a course gives 0 here and
    // is left out by kurs > 0.
    if (e.NoteneingabeAlle && kurs > 0 && e.KursLehrerIDs.isEmpty() && DM2->InKursLehrerListe(kurs))
        e.KursLehrerIDs << e.Lehrer_ID;
    const bool darf = LeistungsZeilenRechte(e).Noten;

    db::Query *tl = DM2->qryTLzuLeistung;
    tl->close();
    // The join is there for the order by Sortierung. It also means that a partial grade whose
    // Art_ID has no entry in K_Einzelleistungen does not appear.
    tl->setSql(QStringLiteral("select EL.* from SchuelerEinzelleistungen EL, K_Einzelleistungen TL where "
                              "EL.Leistung_ID=:ID and TL.ID=EL.Art_ID order by TL.Sortierung"));
    tl->setParam(QStringLiteral("ID"), ngWert(d, "ID"));
    tl->open();

    QList<qint64> kursLehrer;
    if (kurs > 0) {
        db::ResultSet rs;
        if (DM2->connection()->select(QStringLiteral("select Lehrer_ID from KursLehrer where Kurs_ID=?"), rs,
                                      {kurs}))
            for (const QVariantList &r : std::as_const(rs.rows))
                kursLehrer << r.value(0).toLongLong();
    }
    // Collects the subject teacher, the second teacher and the course's teachers. Empty fields
    // arrive as 0, since ngWert's invalid value converts to that.
    const QList<qint64> lehrer = TeilleistungsLehrer(ngWert(d, "Fachlehrer_ID").toLongLong(),
                                                     ngWert(d, "Zusatzkraft_ID").toLongLong(), kursLehrer);
    db::Query *tlL = DM2->qryTLLehrer;
    tlL->close();
    QString sql = QStringLiteral("select ID, Kuerzel, Nachname, Vorname from K_Lehrer");
    // Without any teacher the where clause is left out and the whole table is offered. For the IDs
    // 7 and 12 the text becomes "where ID in (:L0,:L1)", and the loop after setSql binds L0 to 7
    // and L1 to 12, so both loops must count alike.
    if (!lehrer.isEmpty()) {
        QStringList marken;
        for (int i = 0; i < lehrer.size(); ++i) {
            marken << QStringLiteral(":L%1").arg(i);
        }
        sql += QStringLiteral(" where ID in (%1)").arg(marken.join(QLatin1Char(',')));
    }
    tlL->setSql(sql + QStringLiteral(" order by Kuerzel"));
    for (int i = 0; i < lehrer.size(); ++i)
        tlL->setParam(QStringLiteral("L%1").arg(i), lehrer.at(i));
    tlL->open();
    DataGrid::ValueList liste;
    for (bool ok = tlL->first(); ok && !tlL->eof(); ok = tlL->next())
        liste.append({tlL->fieldByName(QStringLiteral("ID"))->asString(),
                      tlL->fieldByName(QStringLiteral("Kuerzel"))->asString()});
    grdTL->setValueList(QStringLiteral("Lehrer_ID"), liste);

    // Has to come after the teacher list, because an empty list is one of the inputs. Without
    // settings the configured mode counts as 0.
    m_tlModus = TeilleistungenModus(darf, lehrer.isEmpty(), benutzer.Rechte.IstAdmin,
                                    TessilSettings ? TessilSettings->FTL_Modus : 0);
    // Locks the query itself and not just the grid, so code that writes to it directly is held to
    // the mode too.
    tl->setReadOnly(m_tlModus == TTLModus::NurLesen);
    // Each case sets the grid's rights, both buttons and navTL in full, because the panel is
    // reused and the row opened before may have left another mode behind.
    switch (m_tlModus) {
    case TTLModus::NurLesen:
        grdTL->setAllowedOperations(0);
        grdTL->setReadOnly(true);
        btnTLNeu->hide();
        btnTLLoeschen->hide();
        navTL->setEnabled(false);
        break;
    case TTLModus::Voll:
        grdTL->setReadOnly(false);
        grdTL->setAllowedOperations(DataGrid::AllowInsert | DataGrid::AllowUpdate | DataGrid::AllowDelete |
                                    DataGrid::AllowAppend);
        btnTLNeu->show();
        btnTLLoeschen->show();
        navTL->setEnabled(true);
        // Undoes the lock that Vorbereitete puts on this field, should the same field object still
        // carry it.
        if (db::Field *f = tl->findField(QStringLiteral("Art_ID")))
            f->setReadOnly(false);
        break;
    case TTLModus::Vorbereitete:
        grdTL->setReadOnly(false);
        // Entries can be filled in but not added or removed, and their kind is fixed by the lock
        // on Art_ID below.
        grdTL->setAllowedOperations(DataGrid::AllowUpdate);
        btnTLNeu->hide();
        btnTLLoeschen->hide();
        navTL->setEnabled(true);
        if (db::Field *f = tl->findField(QStringLiteral("Art_ID")))
            f->setReadOnly(true);
        break;
    }
    lblTLModus->setText(TeilleistungenModusText(m_tlModus));
    spaltenZeigen();
    pnlTL->show();
    // The panel can also be opened without a click on the button. The check mark is then brought
    // in line silently, since toggled would run this method a second time.
    if (!btnTeilleistungen->isChecked()) {
        const QSignalBlocker b(btnTeilleistungen);
        btnTeilleistungen->setChecked(true);
    }
}

// Saves a row still being edited, puts the catalogue's filter back and hides the panel. If saving
// fails it returns false with the panel still open, so the entry is not lost; the button's handler
// relies on that result.
bool TNotenGitterSeite::TeilleistungenVerbergen()
{
    if (DM2) {
        db::Query *tl = DM2->qryTLzuLeistung;
        if (tl->state() == db::DatasetState::Edit || tl->state() == db::DatasetState::Insert) {
            if (!tl->post()) {
                // An aborted save was stopped on purpose by a hook or the user and needs no
                // message; other failures are shown.
                if (!tl->lastOperationAborted())
                    ui::ErrorMessageBox(tl->lastError());
                return false;
            }
        }
    }
    if (rest::DM_REST) {
        TSchuelerLernAbschnitt *a =
            AktSchueler ? TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt) : nullptr;
        const bool erweitert = TessilSettings && TessilSettings->FErwNotenSI;
        // The conditional binds weaker than &&, so all three tests together choose "N": a term
        // exists, its level is "SI" and the extended grades are off.
        rest::DM_REST->FilterNoten(
            a && a->SekStufeDetail() == QLatin1String("SI") && !erweitert ? QStringLiteral("N") : QString());
    }
    pnlTL->hide();
    if (btnTeilleistungen->isChecked()) {
        const QSignalBlocker b(btnTeilleistungen);
        btnTeilleistungen->setChecked(false);
    }
    return true;
}

void TNotenGitterSeite::NotenPunkteUmschalten()
{
    // Closing comes first because it changes the catalogue's filter, from which the lists are
    // built right after.
    if (pnlTL->isVisible())
        TeilleistungenVerbergen();
    notenListenSetzen();
}

// Returns the marked rows once each, ascending and counted from 0. The selection lists single
// cells, so a marked row turns up once per selected column: cells from rows 4, 4, 2 and 2 give 2,
// 4.
QList<int> TNotenGitterSeite::markierteZeilen() const
{
    QList<int> zeilen;
    if (QItemSelectionModel *s = grdAktHj->selectionModel())
        for (const QModelIndex &i : s->selection().indexes())
            if (!zeilen.contains(i.row()))
                zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end());
    return zeilen;
}

QString TNotenGitterSeite::MarkierteFaecherIDs()
{
    db::Dataset *d = noten();
    const QList<int> zeilen = markierteZeilen();
    if (!d || zeilen.isEmpty())
        return {};
    QList<qint64> faecher;
    // The cursor has to visit each marked row, so the controls are switched off to keep the grid
    // from following. The bookmark restores the position before they come back on.
    d->disableControls();
    const db::Bookmark bm = d->bookmark();
    // Model rows count from 0 and record numbers from 1, hence z + 1. A row that cannot be reached
    // is skipped.
    for (int z : zeilen)
        if (d->setRecNo(z + 1))
            faecher << d->fieldByName(QStringLiteral("Fach_ID"))->asLargeInt();
    d->gotoBookmark(bm);
    d->enableControls();
    // Reading the IDs uses up the selection, so a second call straight afterwards gives an empty
    // text.
    grdAktHj->clearSelection();
    return MarkierteFaecherIDsText(faecher);
}

// Deletes the marked rows after one question and then reloads the data set, even if nothing was
// marked or the deletion failed, so that the grid shows what the database holds.
void TNotenGitterSeite::MarkierteFaecherLoeschenAusfuehren()
{
    db::Dataset *d = noten();
    TSchuelerLeistung *l = leistung();
    if (!d || !l || !DM2)
        return;
    if (ui::MessageDialog(QStringLiteral("Ausgewählte Fächer löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The right is the rule's for the marked rows: each row must allow its structure.
    QList<qint64> ids;
    // Starting values for the loop: one row without the right turns struktur off for the whole
    // selection, and one locked row turns gesperrt on. With three rows of which the second is
    // locked, the deletion is asked for with gesperrt true.
    bool struktur = true, gesperrt = false;
    d->disableControls();
    const db::Bookmark bm = d->bookmark();
    for (int z : markierteZeilen()) {
        if (!d->setRecNo(z + 1))
            continue;
        ids << d->fieldByName(QStringLiteral("ID"))->asLargeInt();
        // The input is taken from the row the cursor stands on, which is why setRecNo comes before
        // it. m_rechte would not do, as it describes only the row that was current at the last
        // run.
        const TLeistungsZeilenEingabe e = LeistungsZeilenEingabe(*l, AktuellerLeistungsBenutzer());
        struktur = struktur && LeistungsZeilenRechte(e).Struktur;
        gesperrt = gesperrt || e.Gesperrt;
    }
    d->gotoBookmark(bm);
    d->enableControls();
    QString fehler;
    if (!ids.isEmpty() && !MarkierteFaecherLoeschen(*DM2->connection(), ids, struktur, gesperrt, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    }
    d->disableControls();
    d->close();
    d->open();
    d->enableControls();
    grdAktHj->clearSelection();
    // The reload may have put the cursor on another row, so the rights are worked out again.
    LeistungsDatenAnpassen();
}

// All conditions for adding or deleting a row in one place: the term allows it, the record object
// allows it, the row's structure is open and grade entry is not locked. isEnabled() is also false
// if a parent widget is disabled.
bool TNotenGitterSeite::zeilenAendernErlaubt() const
{
    TSchuelerLeistung *l = leistung();
    return navFachAktHJ->isEnabled() && l && l->DarfAnzahlAEndern() && m_rechte.Struktur && !m_gesperrt;
}

void TNotenGitterSeite::navigatorSetzen()
{
    bool aktiv = false;
    if (m_kartei) {
        const TAbschnittErgebnis r = AktAbschnittZustand(*m_kartei);
        // A control the term's state does not mention, or mentions without an enabled value,
        // counts as disabled.
        const auto it = r.controls.find(QStringLiteral("navFachAktHJ"));
        aktiv = it != r.controls.end() && it->second.enabled.value_or(false);
    }
    // Must be set before the action lines, since zeilenAendernErlaubt asks this toolbar for its
    // state.
    navFachAktHJ->setEnabled(aktiv);
    db::Dataset *d = noten();
    // Any state other than Browse counts as an open edit, and that is what saving and cancelling
    // depend on.
    const bool bearbeitet = d && d->isActive() && d->state() != db::DatasetState::Browse;
    actFachEinfuegen->setEnabled(zeilenAendernErlaubt());
    actFachLoeschen->setEnabled(zeilenAendernErlaubt() && d && d->isActive() && !d->isEmpty());
    actFachSpeichern->setEnabled(bearbeitet);
    actFachAbbrechen->setEnabled(bearbeitet);
}

bool TNotenGitterSeite::FachEinfuegen()
{
    db::Dataset *d = noten();
    if (!d || !d->isActive() || !zeilenAendernErlaubt())
        return false;
    // A row still being edited is saved first. If that fails or the user stops it, no new row is
    // begun and the entry stays open.
    if (d->state() != db::DatasetState::Browse && !FachSpeichern())
        return false;
    const bool ok = d->append();
    // The new row has left Browse, so saving and cancelling become available.
    navigatorSetzen();
    return ok;
}

bool TNotenGitterSeite::FachLoeschen()
{
    db::Dataset *d = noten();
    if (!d || !d->isActive() || d->isEmpty() || !DM2 || !zeilenAendernErlaubt())
        return false;
    // several marked rows go as the pop-up's "Markierte Fächer löschen"
    if (markierteZeilen().size() > 1) {
        // The other command asks its own question and shows its own errors. The true returned
        // after it means that the command was handed over, not that rows were deleted.
        MarkierteFaecherLoeschenAusfuehren();
        return true;
    }
    if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    // A row just added is not in the database yet, so dropping it is enough and no reload is
    // needed.
    if (d->state() == db::DatasetState::Insert) {
        d->cancel();
        navigatorSetzen();
        return true;
    }
    // Changes to a row about to be deleted are thrown away first; the ID is read after that, from
    // the stored row.
    if (d->state() != db::DatasetState::Browse)
        d->cancel();
    const qint64 id = d->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // with its course membership and partial grades, in one transaction
    QString fehler;
    const bool ok =
        MarkierteFaecherLoeschen(*DM2->connection(), {id}, m_rechte.Struktur, m_gesperrt, &fehler);
    if (!ok)
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    // Reloads after a failure too, so the grid agrees with the database either way; the result
    // returned is still that of the deletion.
    d->disableControls();
    d->close();
    d->open();
    d->enableControls();
    LeistungsDatenAnpassen();
    return ok;
}

// False also means that there was nothing to save, so a caller that must tell this from a failure
// checks for Browse first, as FachEinfuegen does.
bool TNotenGitterSeite::FachSpeichern()
{
    db::Dataset *d = noten();
    if (!d || !d->isActive() || d->state() == db::DatasetState::Browse)
        return false;
    const bool ok = d->post();
    // a post the user stopped himself (the question for missing entries) has said everything
    if (!ok && !d->lastOperationAborted())
        ui::MessageDialog(d->lastError().isEmpty()
                              ? QStringLiteral("Das Fach konnte nicht gespeichert werden.")
                              : d->lastError(),
                          ui::mtError, ui::mbOK);
    navigatorSetzen();
    return ok;
}

void TNotenGitterSeite::FachAbbrechen()
{
    if (db::Dataset *d = noten(); d && d->isActive() && d->state() != db::DatasetState::Browse)
        d->cancel();
    navigatorSetzen();
}

void TNotenGitterSeite::FachFehlzeitEingeben()
{
    db::Dataset *d = noten();
    TSchuelerLeistung *l = leistung();
    if (!d || !l || !DM2 || d->isEmpty())
        return;
    // Works the right out for the row as it is now instead of using m_rechte, because the command
    // acts on the current row.
    if (!LeistungsZeilenRechteVon(*l).Noten) {
        ui::MessageDialog(QStringLiteral("Sie haben kein Recht, Fehlzeiten dieses Fachs einzutragen."),
                          ui::mtInformation, ui::mbOK);
        return;
    }
    QVariantMap ergebnis;
    // The dialog gets the address of the local map under "Ergebnis" and leaves its values there,
    // so the map has to live until the call returns.
    QVariantMap args{
        {QStringLiteral("Caption"), QStringLiteral("Fachbezogene Fehlstunden für %1").arg(ngNachVorname())},
        {QStringLiteral("FachKrz"), ngWert(d, "FachKrz")},
        {QStringLiteral("Ergebnis"), QVariant::fromValue(&ergebnis)}};
    if (!StartDialogAufrufen(QStringLiteral("TFrmFachFehlStunden"), args))
        return; // cancelled or no dialog: nothing is written
    TFachFehlzeit f;
    // A key the dialog left out gives 0, an invalid date or an empty text; checking the values is
    // left to FachFehlzeitEintragen.
    f.VonStd = ergebnis.value(QStringLiteral("VonStd")).toInt();
    f.BisStd = ergebnis.value(QStringLiteral("BisStd")).toInt();
    f.FehlStd = ergebnis.value(QStringLiteral("FehlStd")).toInt();
    f.Datum = ergebnis.value(QStringLiteral("Datum")).toDate();
    f.Entschuldigt = ergebnis.value(QStringLiteral("Entschuldigt")).toString();
    QString fehler;
    if (!FachFehlzeitEintragen(*DM2->connection(), l->A_ID(), ngWert(d, "Fach_ID").toLongLong(), f,
                               &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    DM2->qryFehlStunden->close();
    DM2->qryFehlStunden->open();
}

// Creates the measure in the database first and then leads the user to it: reload, change to the
// support page, find the new record and open its dialog.
void TNotenGitterSeite::FachFoerdermassnahmeAnlegenAusfuehren()
{
    db::Dataset *d = noten();
    TSchuelerLeistung *l = leistung();
    if (!d || !l || !DM2 || d->isEmpty())
        return;
    if (!LeistungsZeilenRechteVon(*l).Noten) {
        ui::MessageDialog(
            QStringLiteral("Sie haben kein Recht, für dieses Fach eine Fördermaßnahme anzulegen."),
            ui::mtInformation, ui::mbOK);
        return;
    }
    const QString krz = ngWert(d, "FachKrz").toString();
    if (ui::MessageDialog(QStringLiteral("Jetzt Fördermaßnahme für Fach \"%1\" anlegen?").arg(krz),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The identifier is made here because the insert returns only success or failure; with it the
    // new record can be found again after the reload.
    const QString guid = NeueGUID();
    const QVariant bez = DM2->connection()->scalar(
        QStringLiteral("select Bezeichnung from EigeneSchule_Faecher where ID=?"), {ngWert(d, "Fach_ID")});
    const QVariant lehrer = ngWert(d, "Fachlehrer_ID");
    QString fehler;
    // A teacher ID of 0 or less is passed on as null, so the record does not point to a teacher
    // that does not exist.
    if (!FachFoerdermassnahmeAnlegen(*DM2->connection(), l->A_ID(),
                                     lehrer.toLongLong() > 0 ? lehrer : QVariant(), bez.toString(), guid,
                                     &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    if (DM1 && DM1->qrySchuelerFoerdermassnahmen) {
        DM1->qrySchuelerFoerdermassnahmen->close();
        DM1->qrySchuelerFoerdermassnahmen->open();
    }
    if (m_kartei) {
        if (QWidget *s = m_kartei->Seite(QStringLiteral("tSFoerderung")))
            m_kartei->Kartei->setCurrentWidget(s);
    }
    if (AktSchueler)
        AktSchueler->setSichtbareDetails({sdFoerderung});
    // Reopening lost the position, so the new record is looked up just before the dialog is
    // opened.
    if (DM1 && DM1->qrySchuelerFoerdermassnahmen)
        DM1->qrySchuelerFoerdermassnahmen->locate(QStringLiteral("GU_ID"), guid);
    FoerdermassnahmeBearbeiten(true);
}

void TNotenGitterSeite::FoerdermassnahmeBearbeiten(bool aendernErlaubt)
{
    QVariantMap args{
        {QStringLiteral("Caption"), QStringLiteral("Fördermaßnahme für \"%1\"").arg(ngNachVorname())},
        {QStringLiteral("AEndernErlaubt"), aendernErlaubt}};
    StartDialogAufrufen(QStringLiteral("TFrm_SchuelerFoerdermassnahme"), args);
    // The dialog's result is not looked at: with editing allowed the data set is read again even
    // after a cancel.
    if (aendernErlaubt && DM1 && DM1->qrySchuelerFoerdermassnahmen) {
        DM1->qrySchuelerFoerdermassnahmen->close();
        DM1->qrySchuelerFoerdermassnahmen->open();
    }
}

void TNotenGitterSeite::FachKurseFiltern()
{
    db::Dataset *d = noten();
    TKurs *kurse = KursObjekt();
    if (!d || !kurse || !AktSchueler)
        return;
    TSchuelerLernAbschnitt *a = TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt);
    // Without a term aq is null, and ngWert then gives an invalid value that turns into 0 for both
    // the term and the year ID.
    db::Query *aq = a ? a->Datenquelle() : nullptr;
    const QVariant fach = ngWert(d, "Fach_ID");
    // The subject goes in as text, 15 as "15", and a row without a subject passes an empty one.
    kurse->SetzeFilter(ngWert(aq, "Schuljahresabschnitts_ID").toInt(),
                       KursJahrgangText(KurseJGUebergreifend, ngWert(aq, "Jahrgang_ID").toLongLong()),
                       fach.isNull() ? QString() : fach.toString(), QString());
}

void TNotenGitterSeite::KursUebernahme(qint64 kursId)
{
    db::Dataset *d = noten();
    TKurs *kurse = KursObjekt();
    db::Query *kq = kurse ? kurse->Datenquelle() : nullptr;
    // The locate moves the course list to the chosen course; the values below are read from that
    // record, so nothing may move it in between.
    if (!d || !kq || kursId <= 0 || !kq->locate(QStringLiteral("ID"), kursId))
        return;
    // Coming from a change in the row, the data set is already being edited and that edit goes on.
    // From Browse it has to be opened first, and a refusal ends the take-over.
    if (d->state() == db::DatasetState::Browse && !d->edit())
        return;
    TKursDaten k;
    k.Fach_ID = ngWert(kq, "Fach_ID").toLongLong();
    // Teacher, hours and school number stay QVariants, which keeps an empty entry apart from 0.
    k.Lehrer_ID = ngWert(kq, "Lehrer_ID");
    k.WochenStd = ngWert(kq, "WochenStd");
    k.Schulnr = ngWert(kq, "SchulNr");
    k.KursartAllg = ngWert(kq, "KursartAllg").toString();
    QString kursart;
    // The query gives back the value it searches for, so kursart repeats KursartAllg if the
    // school's own table has it and is empty otherwise.
    if (DM2 && !k.KursartAllg.isEmpty())
        kursart = DM2->connection()
                      ->scalar(QStringLiteral("select Kursart from EigeneSchule_Kursart where Kursart=?"),
                               {k.KursartAllg})
                      .toString();
    KursUebernehmen(*d, k, kursart);
}

void TNotenGitterSeite::Doppelklick()
{
    db::Dataset *d = noten();
    db::Field *f = grdAktHj->selectedField();
    if (!d || !d->isActive() || d->isEmpty() || !f)
        return;
    const int spalte = grdAktHj->currentIndex().column();
    if (grdAktHj->isCheckBoxColumn(spalte)) {
        // A read-only check box swallows the double click; the return below ends the method either
        // way.
        if (!f->isReadOnly())
            ui::ToggleCheckboxCell(grdAktHj);
        return;
    }
    // The remark is edited in the main window's editor. If the page sits in a different top-level
    // window the cast gives null and the double click does nothing.
    if (f->fieldName().compare(QLatin1String("Lernentw"), Qt::CaseInsensitive) == 0 && !f->isReadOnly()) {
        if (auto *haupt = qobject_cast<Tfrm_Hauptformular *>(window()))
            haupt->ShowEditor(QStringLiteral("Lernentw"));
    }
}

TESSIL_KARTEI_SEITE("tsLD_Faecher", 10, TNotenGitterSeite);

} // namespace mainwindow
