/*
 * Shows the report pipelines and their fields in a modal dialog and renders the same lists as a
 * printable report. The functions at the end set a flag in the report module, open the dialog and
 * clear the flag again. The dialog has the pipeline list built first and turns it into a tree;
 * each tree item carries an index into that list, from which the field grid, and through it the
 * spreadsheet export, gets its content. Printing passes the same two lists through callback
 * pipelines to the report renderer. The tree's width is kept in the user's settings between
 * openings.
 */
#include "reports/pipeinfo.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "reports/skript/skriptlauf.h"
#include "platform/report/templatexml.h"
#include "reports/berichtsausgabe.h"
#include "reports/dmreports.h"
#include "reports/reportmodul.h"
#include "reports/vorlagenpruefung.h"
#include "ui/modalhook.h"
#include "ui/stringgrid.h"
#include "ui/stringgridsorter.h"
#include "ui/xls4viewer.h"

namespace reports {

namespace {

void pipeInfoFehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}

const QString BreitenSchluessel = QStringLiteral("Software\\tessil2000\\repOrting\\Datenquellen\\");
const QString BreitenWert = QStringLiteral("Breite_Datenquellwn");
constexpr int StandardBreite = 220;

// Falls back to StandardBreite when the value is missing, is no number or is not positive: a
// stored 0, as a tree dragged shut leaves behind, opens at 220 again.
int gespeicherteBreite()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, BreitenSchluessel));
    bool ok = false;
    const int w = settings->value(util::RegValueName(*settings, BreitenWert)).toInt(&ok);
    settings->endGroup();
    return ok && w > 0 ? w : StandardBreite;
}

void breiteSpeichern(int breite)
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, BreitenSchluessel));
    settings->setValue(util::RegValueName(*settings, BreitenWert), breite);
    settings->endGroup();
}

// Walks the map instead of calling value(), because a QMap lookup respects case and this one must
// not: "mastersource" finds "MASTERSOURCE". A name that is not in the map gives an invalid
// QVariant.
QVariant wertOhneFall(const QVariantMap &werte, const QString &feld)
{
    for (auto it = werte.begin(); it != werte.end(); ++it) {
        if (it.key().compare(feld, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QVariant();
}

} // namespace

QString TessilRepName()
{
    return QStringLiteral("Tessil-Kelv Formularbearbeitung");
}

QString TessilRepStand()
{
    return QStringLiteral("17.12.2026");
}

QString TessilRepCopyRight()
{
    return QStringLiteral("Tessil-Kelv, Schulverwaltungsprogramm für die Schulen des Landes Kelv");
}

// Places the heads first, then lets each node collect its details depth first. With A without
// master, B under C and C under A, in that list order, the result is root, A, C, B with the
// parents -1, 0, 1, 2. A parent stands before its children in the result, which the dialog needs
// to look up the parent item while it builds the tree.
QList<TPipeBaumKnoten> PipeInfoBaum(const QList<TPipelineNode> &quellen)
{
    QList<TPipeBaumKnoten> knoten{{-1, -1}};
    // Gives each source one place at most. Without the mark a source whose name equals its own
    // master's would be taken as its own detail again and again.
    QList<bool> platziert(quellen.size(), false);
    auto text = [&](int k) {
        return knoten[k].Quelle < 0 ? QStringLiteral("Datenquellen") : quellen[knoten[k].Quelle].Name;
    };
    for (int i = 0; i < quellen.size(); ++i) {
        if (quellen[i].Master.isEmpty()) {
            knoten.append({i, 0});
            platziert[i] = true;
        }
    }
    // Each placed node takes its details at once, so a chain hangs below its head whatever the order.
    std::function<void(int)> besuchen = [&](int k) {
        const QString name = text(k);
        for (int i = 0; i < quellen.size(); ++i) {
            if (platziert[i] || quellen[i].Master.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            knoten.append({i, k});
            platziert[i] = true;
            besuchen(int(knoten.size()) - 1);
        }
    };
    // The loop starts behind the root, so a master called like the root's label does not match it.
    // Nodes appended by the recursion come up here again, find their details placed and add
    // nothing.
    for (int k = 1; k < knoten.size(); ++k)
        besuchen(k);
    return knoten;
}

// Runs the template as a master and detail report: the renderer steps through Datenquellen, each
// step notes the current pipeline's ID, and Feldliste then answers with the fields of that ID. The
// pipelines and the variables they capture by reference are locals, so the run has to finish
// before this function returns. document is written only after a successful run.
bool DatenquellenUebersichtRendern(const QList<TPipelineNode> &quellen, const QList<TFieldNode> &felder,
                                   report::RenderedDocument &document, QString *error)
{
    BerichtsRessourcenLaden();
    QFile datei(QStringLiteral(":/reports/intern/Datenquellenuebersicht.rtm"));
    report::Template tpl;
    if (!datei.open(QIODevice::ReadOnly) || !report::readTemplate(datei.readAll(), tpl, error))
        return false;

    // ID of the source at the current record, or -1 when there is none. It links the two
    // pipelines: written at each move of the first, read when the second counts its records.
    int aktuell = -1;
    report::CallbackPipeline datenquellen(
        QStringLiteral("Datenquellen"), QStringLiteral("ppDatenquellen"),
        {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("MASTERSOURCE"),
         QStringLiteral("FELDZAHL")},
        [&] { return int(quellen.size()); },
        [&](int r, const QString &feld) -> QVariant {
            const TPipelineNode &q = quellen[r];
            return wertOhneFall({{QStringLiteral("ID"), q.ID},
                                 {QStringLiteral("Name"), q.Name},
                                 {QStringLiteral("MASTERSOURCE"), q.Master},
                                 {QStringLiteral("FELDZAHL"), q.FieldCount}},
                                feld);
        });
    datenquellen.onRecordPositionChange = [&](report::Pipeline &p) {
        aktuell = p.recordNo() < quellen.size() ? quellen[p.recordNo()].ID : -1;
    };
    QList<const TFieldNode *> detail;
    report::CallbackPipeline feldliste(
        QStringLiteral("Feldliste"), QStringLiteral("ppFeldliste"),
        {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("PIPEID"), QStringLiteral("DatenTyp"),
         QStringLiteral("Groesse"), QStringLiteral("Feldtyp")},
        [&] {
            // Counting also rebuilds the selection, which the value callback below indexes by row.
            // The pointers go into felder and hold only while the caller's list stays unchanged.
            detail.clear();
            for (const TFieldNode &f : felder) {
                if (f.PipeID == aktuell)
                    detail << &f;
            }
            return int(detail.size());
        },
        [&](int r, const QString &feld) -> QVariant {
            const TFieldNode &f = *detail[r];
            return wertOhneFall({{QStringLiteral("ID"), f.ID},
                                 {QStringLiteral("Name"), f.FieldName},
                                 {QStringLiteral("PIPEID"), f.PipeID},
                                 {QStringLiteral("DatenTyp"), f.DataType},
                                 {QStringLiteral("Groesse"), f.Size},
                                 {QStringLiteral("Feldtyp"), f.FieldKind}},
                                feld);
        });
    report::CallbackPipeline tessilRep(
        QStringLiteral("TessilRep"), QStringLiteral("ppTessilRep"),
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Stand"),
         QStringLiteral("CopyRight")},
        [] { return 1; },
        [](int, const QString &feld) -> QVariant {
            // Exact names here; any other field is empty.
            if (feld == QLatin1String("Name"))
                return TessilRepName();
            if (feld == QLatin1String("Stand"))
                return TessilRepStand();
            if (feld == QLatin1String("CopyRight"))
                return TessilRepCopyRight();
            return QString();
        });

    report::Renderer renderer(tpl, QStringLiteral("Datenquellenübersicht"));
    renderer.addPipeline(&datenquellen);
    renderer.addPipeline(&feldliste);
    renderer.addPipeline(&tessilRep);
    skript::BerichtsLauf lauf(renderer);
    if (!renderer.run()) {
        if (error)
            *error = renderer.errorMessage();
        return false;
    }
    document = renderer.document();
    return true;
}

// --- dialog

TfrmPipeInfo::TfrmPipeInfo(TdmPipelines &pipelines, QWidget *parent) : QDialog(parent), m_pipelines(pipelines)
{
    setObjectName(QStringLiteral("frmPipeInfo"));
    setWindowTitle(QStringLiteral("Information über Datenquellen"));
    auto *layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(Splitter, 1);

    auto *links = new QWidget(Splitter);
    auto *ll = new QVBoxLayout(links);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *lblQuellen = new QLabel(QStringLiteral("  Datenquellen"), links);
    lblQuellen->setFrameShape(QFrame::StyledPanel);
    ll->addWidget(lblQuellen);
    TreeView = new QTreeWidget(links);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    ll->addWidget(TreeView, 1);

    auto *rechts = new QWidget(Splitter);
    auto *rl = new QVBoxLayout(rechts);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *kopf = new QHBoxLayout;
    lblFelder = new QLabel(QStringLiteral("  Feldbeschreibung"), rechts);
    lblFelder->setFrameShape(QFrame::StyledPanel);
    btnExcel = new QPushButton(QStringLiteral("Excel-Export"), rechts);
    kopf->addWidget(lblFelder, 1);
    kopf->addWidget(btnExcel);
    rl->addLayout(kopf);
    Grid = new TJvStringGrid(rechts);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColCount(4);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    const QStringList titel{QStringLiteral("Feldname"), QStringLiteral("DatenTyp"), QStringLiteral("Bytes"),
                            QStringLiteral("Feldtyp")};
    const QStringList muster{QStringLiteral("AllgAdrAusbildungsBetrieb"), QStringLiteral("WIDESTRING"),
                             QStringLiteral("BYTES"), QStringLiteral("BERECHNET")};
    const QFontMetrics fm(Grid->font());
    for (int c = 0; c < 4; ++c) {
        Grid->setCells(c, 0, titel[c]);
        Grid->setColumnWidth(c, fm.horizontalAdvance(muster[c]) + 12);
    }
    Grid->setDefaultRowHeight(fm.height() + 2);
    rl->addWidget(Grid, 1);

    Splitter->addWidget(links);
    Splitter->addWidget(rechts);
    Splitter->setStretchFactor(1, 1);

    lblGesamt = new QLabel(this);
    lblGesamt->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblGesamt);
    // The two buttons centred, 6 pixels apart.
    auto *knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(6);
    btnDrucken = new QPushButton(QStringLiteral("Drucken"), this);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnDrucken);
    knoepfe->addWidget(btnSchliessen);
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);

    // Both signals are needed: currentItemChanged also follows the keyboard, while itemClicked
    // reloads the node that is already current. A click on another node fires both and fills the
    // grid twice with the same fields.
    connect(TreeView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { KnotenGewaehlt(item); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { KnotenGewaehlt(item); });
    connect(btnExcel, &QPushButton::clicked, this, &TfrmPipeInfo::ExcelExport);
    connect(btnDrucken, &QPushButton::clicked, this, &TfrmPipeInfo::Drucken);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto zurueck = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        m_pipelines.CreatePipelineList();
    }
    // The index stored with each tree item below counts in this list, and KnotenGewaehlt looks it
    // up there again, so the list must keep its order while the dialog is open.
    const QList<TPipelineNode> &quellen = m_pipelines.Pipelines();
    const QList<TPipeBaumKnoten> baum = PipeInfoBaum(quellen);
    QList<QTreeWidgetItem *> items;
    for (const TPipeBaumKnoten &k : baum) {
        QTreeWidgetItem *item =
            k.Eltern < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(items[k.Eltern]);
        item->setText(0, k.Quelle < 0 ? QStringLiteral("Datenquellen") : quellen[k.Quelle].Name);
        item->setData(0, Qt::UserRole, k.Quelle);
        items << item;
    }
    items.first()->setExpanded(true);
    // Item 0 is the root. Making the first source current fires currentItemChanged, which fills
    // the grid at once; the signals therefore have to be connected before this point.
    if (items.size() > 1)
        TreeView->setCurrentItem(items[1]);
    lblGesamt->setText(QStringLiteral("Insgesamt %1 Felder in %2 Datenquellen.")
                           .arg(m_pipelines.Fields().size())
                           .arg(quellen.size()));

    const int breite = gespeicherteBreite();
    // With the default width of 220 the panes get 220 and 480 and the window 740 pixels, so a
    // wider tree widens the window rather than narrowing the grid.
    Splitter->setSizes({breite, 480});
    resize(breite + 520, 520);
}

TfrmPipeInfo::~TfrmPipeInfo() = default;

int TfrmPipeInfo::BaumBreite() const
{
    return Splitter->sizes().value(0);
}

// Looks up the source by the index stored at the item and gathers the fields whose PipeID is its
// ID. The root carries -1 and fails the range check, so the grid keeps what it shows. A null item
// arrives when the tree has no current item any more.
void TfrmPipeInfo::KnotenGewaehlt(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    const QList<TPipelineNode> &quellen = m_pipelines.Pipelines();
    if (index < 0 || index >= quellen.size())
        return;
    const TPipelineNode &q = quellen[index];
    QList<const TFieldNode *> felder;
    for (const TFieldNode &f : m_pipelines.Fields()) {
        if (f.PipeID == q.ID)
            felder << &f;
    }
    // With 5 fields the grid gets 6 rows, with none it gets 2: the heading and one blank line.
    // Clearing row 1 below removes what the previous source left there when no field overwrites
    // it.
    Grid->setRowCount(std::max<int>(2, int(felder.size()) + 1));
    for (int c = 0; c < 4; ++c)
        Grid->setCells(c, 1, QString());
    for (int r = 0; r < felder.size(); ++r) {
        const TFieldNode &f = *felder[r];
        Grid->setCells(0, r + 1, f.FieldName);
        Grid->setCells(1, r + 1, f.DataType);
        Grid->setCells(2, r + 1, QString::number(f.Size));
        Grid->setCells(3, r + 1, f.FieldKind);
    }
    ui::SortStringGrid(Grid, 0, QString());
    lblFelder->setText(QStringLiteral(" Datenquelle: %1, %2 Felder").arg(q.Name).arg(q.FieldCount));
}

void TfrmPipeInfo::ExcelExport()
{
    ui::ExportStringGridToExcelViewer(Grid, QStringLiteral("0.00"), QString(), false, false);
}

// Renders first and shows the result on the Screen device. An output that returns false without an
// error text ends silently, so that no empty message box appears.
void TfrmPipeInfo::Drucken()
{
    report::RenderedDocument document;
    QString error;
    if (!DatenquellenUebersichtRendern(m_pipelines.Pipelines(), m_pipelines.Fields(), document, &error)) {
        pipeInfoFehler(error);
        return;
    }
    report::OutputContext context = outputContext(this);
    if (!report::outputDocument(QStringLiteral("Screen"), document, context, &error) && !error.isEmpty())
        pipeInfoFehler(error);
}

// accept() and reject() both end here in QDialog, so the tree's width is stored whichever way the
// dialog is closed.
void TfrmPipeInfo::done(int result)
{
    breiteSpeichern(BaumBreite());
    QDialog::done(result);
}

// The guard stands before the try block, so PipeInfoAktiv is cleared after a normal close as well
// as after an exception. The dialog is built inside the block because its constructor already has
// the pipeline list created; a std::exception from there becomes a message. dm may be null, and
// then no flag is set.
void DatenquellenInfoZeigen(QWidget *parent, TdmPipelines &pipelines, TdmReports *dm)
{
    if (dm)
        dm->PipeInfoAktiv = true;
    const auto aus = qScopeGuard([dm] {
        if (dm)
            dm->PipeInfoAktiv = false;
    });
    try {
        TfrmPipeInfo dlg(pipelines, parent);
        ui::execModal(&dlg);
    } catch (const std::exception &e) {
        pipeInfoFehler(QString::fromUtf8(e.what()));
    }
}

void DatenquellenInfoZeigen(QWidget *parent)
{
    TdmPipelines *pipelines = dmPipelines();
    if (!pipelines) {
        pipeInfoFehler(QStringLiteral("Die Berichtsdaten sind nicht geladen."));
        return;
    }
    DatenquellenInfoZeigen(parent, *pipelines, dmReports());
}

} // namespace reports
