/*
 * Builds and runs a panel with a folder tree on the left and the template files of the chosen
 * folder on the right. Choosing a folder goes through knotenGewaehlt, which refills the file list
 * with dateienAnzeigen; most file actions start from AusgewaehlteDateien and refresh the same list
 * afterwards. File work on disk is left to m_dateien, while viewers and dialogs are reached
 * through ExplorerHooks. SetTopdir must have filled the tree before FormShow can return to the
 * remembered folder. Rights are checked twice: AktionenAnpassen hides actions, and the handlers
 * that change something ask again.
 */
#include "reports/explorer/tessilexplorer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QSet>
#include <QGuiApplication>
#include <QUrl>
#include <QVBoxLayout>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/registry.h"
#include "core/util/schoolfunctions.h"
#include "platform/report/devices.h"
#include "platform/report/fontchange.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/explorer/zeichensatzwahl.h"
#include "reports/explorerhooks.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "reports/vorlagendateien.h"
#include "signin/adminini.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports {

namespace {

// Both einstellungenLesen and Save go through this key, so column widths and the last folder are
// lost to users if only one of the two is changed.
const QString kMerkSchluessel = QStringLiteral("Software\\Tessil3000\\Reporting_Neu\\TessilExplorer");
// Marks a drag as coming from the explorer's own file list. Its data is the text "copy" or "move",
// which eventFilter reads again at the drop; a drag without this format is treated as files from
// the desktop.
const QString kDragFormat = QStringLiteral("application/x-tessil-explorer");
// Holds the full path in tree nodes (column 0) and in the name column of the file model. The
// visible text may be edited by the user, so this role is what still knows the old name when a
// rename starts.
constexpr int kPfadRolle = Qt::UserRole + 1;
// Pixels the mouse must travel along one axis, not diagonally, before a press turns into a drag. A
// move of 12 across and 3 down starts one, 7 across and 7 down does not.
constexpr int kDragAbstand = 10;

QPointer<TTessilExplorer> &globalerExplorer()
{
    // The QPointer becomes null by itself when the explorer is destroyed, so TessilExplorer() then
    // returns null and not a dangling pointer. A second explorer replaces the first here.
    static QPointer<TTessilExplorer> e;
    return e;
}

QString keineBerechtigung()
{
    return QStringLiteral("Sie haben keine Berechtigung für diese Funktion.");
}


// Opening the list restores the chooser's normal look.
class TTermBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Undoes the bold font and red colour from termAussehen, as they would also apply to the
        // entries of the list. The mark returns when termAussehen runs again, for example after
        // another entry was chosen; closing the list without a change leaves the normal look.
        QFont f = font();
        f.setBold(false);
        setFont(f);
        setStyleSheet(QString());
        QComboBox::showPopup();
    }
};

struct DesignerMarke
{
    // Keeps the designer flag of the report module set for the length of a scope, so that it is
    // cleared on every way out, including an exception from the editor hook. A null module is
    // allowed and makes both ends do nothing. The module is not owned.
    explicit DesignerMarke(TdmReports *dm) : m_dm(dm)
    {
        if (m_dm)
            m_dm->SetDesignerActive(true);
    }
    ~DesignerMarke()
    {
        if (m_dm)
            m_dm->SetDesignerActive(false);
    }
    TdmReports *m_dm;
};

QIcon dateiIcon(const QString &datei)
{
    QStyle *s = QApplication::style();
    // suffix() takes the part after the last dot and toLower() makes the test independent of case:
    // "Brief.v2.RTF" gives "rtf". Whatever is not listed below, templates included, gets the plain
    // file icon.
    const QString ext = QFileInfo(datei).suffix().toLower();
    if (ext == u"rtf")
        return s->standardIcon(QStyle::SP_FileDialogContentsView);
    if (ext == u"pdf")
        return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (ext == u"ini")
        return s->standardIcon(QStyle::SP_FileDialogInfoView);
    return s->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

TTessilExplorer *TessilExplorer()
{
    return globalerExplorer();
}

QList<TExplorerTerm> ReportTerme()
{
    // An empty list is the answer when the module or the query is missing or the query can't be
    // opened. The query is opened here if needed and stays open, with its cursor behind the last
    // row.
    QList<TExplorerTerm> out;
    TdmReports *dm = dmReports();
    db::Query *q = dm ? dm->QueryByName(QStringLiteral("qrySJA")) : nullptr;
    if (!q || (!q->isActive() && !q->open()))
        return out;
    for (q->first(); !q->eof(); q->next()) {
        const db::Field *text = q->findField(QStringLiteral("SchuljahrText"));
        QString t = text ? text->asString() : QString();
        // Rows without a text of their own, or a query without that field, get a short text built
        // from year and section, so the chooser has no blank entries.
        if (t.isEmpty())
            t = SchuljahrAbschnittKurz(q->fieldByName(QStringLiteral("Jahr"))->asInteger(),
                                       q->fieldByName(QStringLiteral("Abschnitt"))->asInteger());
        out.append({q->fieldByName(QStringLiteral("ID"))->asInteger(), t});
    }
    return out;
}

int ReportSchulTerm()
{
    // Returns 0 when the module, the query or its row is missing. termAussehen compares against
    // this value, so with 0 each chosen term with another ID is shown as differing.
    TdmReports *dm = dmReports();
    db::Query *q = dm ? dm->QueryByName(QStringLiteral("qryEigeneSchule")) : nullptr;
    if (!q || (!q->isActive() && !q->open()) || q->isEmpty())
        return 0;
    return q->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger();
}

TTessilExplorer::TTessilExplorer(QWidget *parent) : QWidget(parent)
{
    // The callbacks below get their working defaults here. Each place that calls one tests first
    // whether it is set, so a callback may be replaced or emptied later; an empty RechtPruefen
    // means that no right is granted.
    globalerExplorer() = this;
    RechtPruefen = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
    TermeLesen = ReportTerme;
    SchulTerm = ReportSchulTerm;
    TermUebernehmen = [](int id) {
        TdmReports *dm = dmReports();
        if (!dm)
            return;
        // The new ID is set before the two queries are closed. Closing drops the rows read for the
        // former term, so they can't be used together with the new one.
        dm->SetSJA_ID_Aktuell(id);
        for (const char *n : {"qrySchuelerLernabschnitte", "qryKlassenSchueler"})
            if (db::Query *q = dm->QueryByName(QString::fromLatin1(n)))
                q->close();
    };
    HauptfensterBreite = [this] {
        // When the explorer is a window of its own, window() returns the explorer itself and the
        // width is reported as 0. einstellungenLesen takes 0 as "no limit" for the column widths.
        const QWidget *w = window();
        return w && w != this ? w->width() : 0;
    };
    FastReportView = [] { return TessilSettings && TessilSettings->FReportOptionen.FastReportView; };
    Drucken = [](const QString &datei, const QString &geraet) {
        TRepOrtPrinter *p = RepOrtPrinter();
        if (!p)
            return;
        // The pupil query is set before the print call, and the current pupil goes along as 0 when
        // the program has not supplied a way to ask for one. The device is "Printer" or "Screen",
        // as passed by the two actions.
        ReportSchuelerAbfrageSetzen();
        p->ReportDruckenImOrdner(datei, ReportProgramm().AktuellerSchueler ? ReportProgramm().AktuellerSchueler() : 0,
                                 geraet);
    };
    OrdnerGewaehlt = [](const QString &ordner) {
        if (TRepOrtPrinter *p = RepOrtPrinter())
            p->CurrRepDir = ordner;
    };
    aufbauen();
    // Only possible after aufbauen, because the actions are looked up in the list that aufbauen
    // fills.
    AktionenAnpassen();
}

TTessilExplorer::~TTessilExplorer()
{
    // Save clears m_speichern, so values already saved by an explicit call are not written a
    // second time here. Save reads the tree and the column widths, so it has to run while these
    // widgets still exist.
    if (m_speichern)
        Save();
    ReportOptionenSpeichern();
}

QAction *TTessilExplorer::neueAktion(const char *name, const QString &caption, void (TTessilExplorer::*slot)())
{
    // The object name is the key under which Aktion, AktionenAnpassen and AktionAusfuehren find
    // the action. Being added to m_aktionen is what makes it known to them; an action created
    // without this method would not be found. The explorer owns it as its parent.
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    m_aktionen << a;
    return a;
}

void TTessilExplorer::aufbauen()
{
    setObjectName(QStringLiteral("TTessilExplorer"));
    setWindowTitle(QStringLiteral("Formularverwaltung"));
    setAcceptDrops(true);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    m_layMain = new QWidget(this);
    m_layMain->setObjectName(QStringLiteral("layMain"));
    m_layMain->setAcceptDrops(true);
    // From here on events can reach eventFilter while the tree and the lists are still to be
    // created; the test at the top of eventFilter covers that time.
    m_layMain->installEventFilter(this);
    aussen->addWidget(m_layMain);
    auto *lay = new QVBoxLayout(m_layMain);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);

    QStyle *st = style();
    using T = TTessilExplorer;
    // The names given here are looked up as text elsewhere. For "actPaste", "actViewDetails" and
    // "actViewList" the result of the lookup is used without a test, so these names must not be
    // changed on one side only.
    QAction *close = neueAktion("actCloseWindow", QStringLiteral("Schließen"), &T::actCloseWindowExecute);
    close->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    QAction *drucken = neueAktion("actRepOrtDrucken", QStringLiteral("Report drucken"), &T::actRepOrtDruckenExecute);
    drucken->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), st->standardIcon(QStyle::SP_DialogSaveButton)));
    QAction *vorschau = neueAktion("actPreview", QStringLiteral("Vorschau"), &T::actPreviewExecute);
    vorschau->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                       st->standardIcon(QStyle::SP_FileDialogContentsView)));
    QAction *neu = neueAktion("actNeuerReport", QStringLiteral("Neuen Report erzeugen"), &T::actNeuerReportExecute);
    neu->setIcon(QIcon::fromTheme(QStringLiteral("document-new"), st->standardIcon(QStyle::SP_FileIcon)));
    QAction *bearb = neueAktion("actRepOrtBearbeiten", QStringLiteral("Report bearbeiten"), &T::actRepOrtBearbeitenExecute);
    bearb->setIcon(QIcon::fromTheme(QStringLiteral("document-edit"), st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    QAction *mail = neueAktion("actEMailRepOrt", QStringLiteral("Report-Vorlage(n) per E-Mail versenden"),
                               &T::actEMailRepOrtExecute);
    mail->setIcon(QIcon::fromTheme(QStringLiteral("mail-send"), st->standardIcon(QStyle::SP_ArrowRight)));
    QAction *font = neueAktion("actNewFont", QStringLiteral("Dem Report einen neuen Zeichensatz zuweisen"),
                               &T::actNewFontExecute);
    font->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-font"), st->standardIcon(QStyle::SP_DesktopIcon)));
    QAction *groesse = neueAktion("actFontSize", QStringLiteral("Zeichengröße verändern"), &T::actFontSizeExecute);
    groesse->setIcon(QIcon::fromTheme(QStringLiteral("format-font-size-more"), st->standardIcon(QStyle::SP_ArrowUp)));
    QAction *kopieren = neueAktion("actRepOrtKopieren", QStringLiteral("Report kopieren"), &T::actRepOrtKopierenExecute);
    kopieren->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), st->standardIcon(QStyle::SP_DirLinkIcon)));
    QAction *cut = neueAktion("actCut", QStringLiteral("Ausschneiden"), &T::actCutExecute);
    cut->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut"), st->standardIcon(QStyle::SP_DialogDiscardButton)));
    QAction *paste = neueAktion("actPaste", QStringLiteral("Einfügen"), &T::actPasteExecute);
    paste->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste"), st->standardIcon(QStyle::SP_DialogApplyButton)));
    QAction *del = neueAktion("actDelete", QStringLiteral("Löschen"), &T::actDeleteExecute);
    del->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"), st->standardIcon(QStyle::SP_TrashIcon)));
    QAction *quelle = neueAktion("actSourceCode", QStringLiteral("Quelltext anzeigen"), &T::actSourceCodeExecute);
    quelle->setIcon(QIcon::fromTheme(QStringLiteral("text-x-generic"), st->standardIcon(QStyle::SP_FileDialogInfoView)));
    QAction *rap = neueAktion("actRAP", QStringLiteral("RAP-Code im Editor anzeigen"), &T::actRAPExecute);
    rap->setIcon(QIcon::fromTheme(QStringLiteral("text-x-script"), st->standardIcon(QStyle::SP_ComputerIcon)));
    QAction *baum = neueAktion("actRefreshFiles", QStringLiteral("Verzeichnisbaum aktualisieren"), &T::actRefreshFilesExecute);
    baum->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    QAction *requery = neueAktion("actRequery", QStringLiteral("Daten aktualisieren"), &T::actRequeryExecute);
    requery->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    QAction *drucker = neueAktion("actRefeshPrinters", QStringLiteral("Druckerliste aktualisieren"),
                                  &T::actRefeshPrintersExecute);
    QAction *settings = neueAktion("actSETTINGS", QStringLiteral("Einstellungen"), &T::actSETTINGSExecute);
    settings->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system"), st->standardIcon(QStyle::SP_FileDialogListView)));
    QAction *info = neueAktion("actInfoDatenquellen", QStringLiteral("Info über Datenquellen"),
                               &T::actInfoDatenquellenExecute);
    info->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
    QAction *std = neueAktion("actInfoStdFormulare", QStringLiteral("Info zu Standardformularen"),
                              &T::actInfoStdFormulareExecute);
    QAction *hilfe = neueAktion("actHilfe", QStringLiteral("Hilfe zum Report-Explorer im Internet"), &T::actHilfeExecute);
    hilfe->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
    QAction *details = neueAktion("actViewDetails", QStringLiteral("Details"), &T::actViewDetailsExecute);
    details->setCheckable(true);
    details->setChecked(true);
    details->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    QAction *liste = neueAktion("actViewList", QStringLiteral("Liste"), &T::actViewListExecute);
    liste->setCheckable(true);
    liste->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    QAction *neuerOrdner = neueAktion("actNeuerOrdner", QStringLiteral("Neuen Ordner erzeugen"), &T::actNeuerOrdnerExecute);
    neuerOrdner->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    QAction *ordnerUmb = neueAktion("actOrdnerUmbenennen", QStringLiteral("Ordner umbenennen"),
                                    &T::actOrdnerUmbenennenExecute);
    QAction *ordnerDel = neueAktion("actOrdnerLoeschen", QStringLiteral("Ordner löschen"), &T::actOrdnerLoeschenExecute);
    QAction *umb = neueAktion("actRepOrtUmbenennen", QStringLiteral("Report umbenennen"), &T::actRepOrtUmbenennenExecute);
    QAction *besch = neueAktion("actBescheinigung", QStringLiteral("Standard-Bescheinigung"), &T::actBescheinigungExecute);
    QAction *stamm = neueAktion("actStammblatt", QStringLiteral("Standard-Stammblatt"), &T::actStammblattExecute);
    m_dateiOeffnen = neueAktion("actDateiOeffnen", QStringLiteral("Datei öffnen"), &T::DateiOeffnenExecute);
    // Nothing has been copied or cut yet. actRepOrtKopierenExecute and actCutExecute enable it,
    // and actPasteExecute disables it again.
    paste->setEnabled(false);

    m_menu = new QMenuBar(m_layMain);
    // Keeps the menu inside the panel on desktops that would move it to a global menu bar. The
    // panel can be shown within another window, where a global menu would not belong to it.
    m_menu->setNativeMenuBar(false);
    m_menu->setObjectName(QStringLiteral("mnuMain"));
    QMenu *datei = m_menu->addMenu(QStringLiteral("Datei"));
    datei->addActions({drucken, vorschau, mail});
    datei->addSeparator();
    datei->addAction(drucker);
    datei->addSeparator();
    datei->addAction(close);
    // Kept as a member because AktionenAnpassen hides the whole menu when changes are not allowed.
    m_mnuBearbeiten = m_menu->addMenu(QStringLiteral("Bearbeiten"));
    m_mnuBearbeiten->addActions({neu, bearb, umb, kopieren, cut, paste, del});
    m_mnuBearbeiten->addSeparator();
    m_mnuBearbeiten->addActions({neuerOrdner, ordnerUmb, ordnerDel});
    m_mnuBearbeiten->addSeparator();
    m_mnuBearbeiten->addActions({font, groesse});
    QMenu *extras = m_menu->addMenu(QStringLiteral("Extras"));
    extras->addActions({quelle, rap});
    extras->addSeparator();
    extras->addActions({baum, requery, settings});
    extras->addSeparator();
    extras->addActions({besch, stamm});
    extras->addSeparator();
    extras->addActions({details, liste});
    QMenu *hilfeMenu = m_menu->addMenu(QStringLiteral("Hilfe"));
    hilfeMenu->addActions({info, std, hilfe});
    lay->addWidget(m_menu);

    m_toolbar = new QToolBar(m_layMain);
    m_toolbar->setObjectName(QStringLiteral("tbMain"));
    m_toolbar->setIconSize(QSize(20, 20));
    m_toolbar->addActions({close, drucken, vorschau});
    m_toolbar->addSeparator();
    m_toolbar->addActions({neu, bearb, mail, font, groesse});
    m_toolbar->addSeparator();
    m_toolbar->addActions({kopieren, cut, paste, del, quelle, rap});
    m_toolbar->addSeparator();
    m_toolbar->addActions({baum, requery, settings, info, hilfe});
    m_toolbar->addSeparator();
    m_toolbar->addActions({details, liste});
    m_toolbar->addSeparator();
    m_terme = new TTermBox(m_toolbar);
    m_terme->setObjectName(QStringLiteral("cbxSJA"));
    m_terme->setMinimumWidth(130);
    m_terme->setToolTip(QStringLiteral("Lernabschnitt, für den die Reports gefüllt werden"));
    m_toolbar->addWidget(m_terme);
    // Fires for changes made by code as well as by the user. TermeNeuLesen therefore blocks the
    // chooser's signals while it refills the list.
    connect(m_terme, &QComboBox::currentIndexChanged, this, &TTessilExplorer::termGewaehlt);
    lay->addWidget(m_toolbar);

    auto *splitter = new QSplitter(Qt::Horizontal, m_layMain);
    auto *links = new QWidget(splitter);
    auto *linksLay = new QVBoxLayout(links);
    linksLay->setContentsMargins(0, 0, 0, 0);
    m_baum = new QTreeWidget(links);
    m_baum->setObjectName(QStringLiteral("tvFolders"));
    m_baum->setHeaderHidden(true);
    m_baum->setAcceptDrops(true);
    m_baum->viewport()->setAcceptDrops(true);
    m_baum->setDropIndicatorShown(true);
    // No click or key opens an editor by itself. A folder name is edited only through editItem,
    // called by the handlers for a new folder and for renaming, so the rights are asked first.
    m_baum->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_baum->setContextMenuPolicy(Qt::CustomContextMenu);
    m_baum->installEventFilter(this);
    // Key events arrive at the tree, mouse and drop events at its viewport, so the filter is
    // needed on both.
    m_baum->viewport()->installEventFilter(this);
    linksLay->addWidget(m_baum);
    m_baumStatus = new QLabel(links);
    m_baumStatus->setObjectName(QStringLiteral("lblDirCount"));
    linksLay->addWidget(m_baumStatus);
    links->setMinimumWidth(180);

    auto *rechts = new QWidget(splitter);
    auto *rechtsLay = new QVBoxLayout(rechts);
    rechtsLay->setContentsMargins(0, 0, 0, 0);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Geändert")});
    // One model and one selection for both views: switching between details and list keeps the
    // marked files. setSelectionModel has to follow setModel for each view, since setModel puts a
    // new selection model of its own in place.
    m_auswahl = new QItemSelectionModel(m_model, this);
    m_ansichten = new QStackedWidget(rechts);
    m_details = new QTreeView(m_ansichten);
    m_details->setObjectName(QStringLiteral("lvFilesDetails"));
    m_details->setRootIsDecorated(false);
    m_details->setModel(m_model);
    m_details->setSelectionModel(m_auswahl);
    m_details->header()->setSectionsClickable(true);
    m_details->header()->setSortIndicatorShown(true);
    m_details->header()->setStretchLastSection(false);
    m_listView = new QListView(m_ansichten);
    m_listView->setObjectName(QStringLiteral("lvFilesList"));
    m_listView->setModel(m_model);
    m_listView->setSelectionModel(m_auswahl);
    m_listView->setViewMode(QListView::ListMode);
    m_listView->setFlow(QListView::TopToBottom);
    m_listView->setWrapping(true);
    m_listView->setResizeMode(QListView::Adjust);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_details), static_cast<QAbstractItemView *>(m_listView)}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // As in the tree, an editor is opened only by code, here by actRepOrtUmbenennenExecute.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        v->viewport()->setAcceptDrops(true);
        connect(v, &QAbstractItemView::doubleClicked, this, [this] { actPreviewExecute(); });
        // PopupFuerAuswahl returns null when nothing is selected or when a template is selected
        // without the permission to change; then no menu appears.
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint &p) {
            if (QMenu *m = PopupFuerAuswahl())
                m->popup(v->viewport()->mapToGlobal(p));
        });
        // Without tracking, the entered signal would come only while a button is held down, and
        // the file name in the second status field would not follow the mouse.
        v->setMouseTracking(true);
        connect(v, &QAbstractItemView::entered, this, [this](const QModelIndex &i) {
            m_status2->setText(m_model->item(i.row(), 0)->text());
        });
    }
    m_ansichten->addWidget(m_details);
    m_ansichten->addWidget(m_listView);
    rechtsLay->addWidget(m_ansichten);
    auto *status = new QWidget(rechts);
    auto *statusLay = new QHBoxLayout(status);
    statusLay->setContentsMargins(2, 0, 2, 0);
    m_status1 = new QLabel(status);
    m_status1->setObjectName(QStringLiteral("sbPanel1"));
    m_status2 = new QLabel(status);
    m_status2->setObjectName(QStringLiteral("sbPanel2"));
    statusLay->addWidget(m_status1, 1);
    statusLay->addWidget(m_status2, 2);
    rechtsLay->addWidget(status);
    splitter->addWidget(links);
    splitter->addWidget(rechts);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    lay->addWidget(splitter, 1);

    m_details->setColumnWidth(0, 175);
    m_details->setColumnWidth(1, 175);
    m_details->setColumnWidth(2, 175);

    connect(m_details->header(), &QHeaderView::sectionClicked, this, &TTessilExplorer::SpalteGeklickt);
    connect(m_baum, &QTreeWidget::currentItemChanged, this, [this] { knotenGewaehlt(); });
    // The signal comes for a change of any role, so the text is compared with the last part of the
    // stored path. With the path ".../Klasse 5" and the text "Klasse 5" nothing happens; the text
    // "Klasse 6" starts the rename. OrdnerUmbenennen rebuilds the tree and deletes this node, so
    // the node must not be used after the call.
    connect(m_baum, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int) {
        const QString alt = it->data(0, kPfadRolle).toString();
        if (!alt.isEmpty() && QFileInfo(alt).fileName() != it->text(0))
            OrdnerUmbenennen(alt, it->text(0));
    });
    // Same test as for folders, limited to the name column, where the path is stored.
    // DateiUmbenennen refills the model and with it deletes this item, so nothing may read the
    // item afterwards. When the rename fails, that refill also brings the old name back.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *it) {
        const QString alt = it->data(kPfadRolle).toString();
        if (it->column() == 0 && !alt.isEmpty() && QFileInfo(alt).fileName() != it->text()) {
            m_dateinameInBearbeitung = false;
            DateiUmbenennen(alt, it->text());
        }
    });
    connect(m_details->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { m_dateinameInBearbeitung = false; });

    // The menus share their actions with the menu bar and the toolbar, so whatever
    // AktionenAnpassen hides or disables is hidden or disabled here too.
    m_popupVorlage = new QMenu(this);
    m_popupVorlage->addActions({drucken, vorschau, bearb, quelle, rap});
    m_popupVorlage->addSeparator();
    m_popupVorlage->addActions({umb, kopieren, cut, del});
    m_popupVorlage->addSeparator();
    m_popupVorlage->addActions({besch, stamm, mail});
    m_popupDatei = new QMenu(this);
    m_popupDatei->addAction(m_dateiOeffnen);
    m_popupOrdner = new QMenu(this);
    m_popupOrdner->addActions({neuerOrdner, ordnerUmb, ordnerDel, paste});
    connect(m_baum, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popupOrdner->popup(m_baum->viewport()->mapToGlobal(p)); });
}

// ---- rights and visibility

bool TTessilExplorer::darf(int recht) const
{
    // Without a callback the answer is no.
    return RechtPruefen && RechtPruefen(recht);
}

bool TTessilExplorer::darfAendern()
{
    // Two conditions: the switch set by the owner of the explorer and right 33 of the user. The
    // message is shown here, so callers simply return on false. They call it before anything else,
    // so that a user without the right is not first asked to select files.
    if (FDarfAEndern && darf(33))
        return true;
    ui::ErrorMessageBox(keineBerechtigung());
    return false;
}

bool TTessilExplorer::darfLoeschen()
{
    // Works like darfAendern with its own switch and right 34. actDeleteExecute needs both
    // methods, actOrdnerLoeschenExecute only this one.
    if (FRepOrtsLoeschen && darf(34))
        return true;
    ui::ErrorMessageBox(keineBerechtigung());
    return false;
}

void TTessilExplorer::SetDarfAEndern(bool on)
{
    // The switch alone changes nothing on screen; the actions follow only through
    // AktionenAnpassen.
    FDarfAEndern = on;
    AktionenAnpassen();
}

void TTessilExplorer::SetRepOrtsLoeschen(bool on)
{
    FRepOrtsLoeschen = on;
    AktionenAnpassen();
}

void TTessilExplorer::AktionenAnpassen()
{
    // Has to run again after each change of the two switches or of the hooks, as nothing here is
    // updated by itself. It looks only at the switches; the user's rights 33 and 34 are asked when
    // an action runs.
    const TExplorerHooks &h = ExplorerHooks();
    auto zeige = [this](const char *name, bool an) {
        if (QAction *a = Aktion(QString::fromLatin1(name)))
            a->setVisible(an);
    };
    // "actDelete" is governed twice: visible with the permission to change, enabled with the
    // permission to delete. The enabled state of "actPaste" is not touched, since it tells whether
    // files are waiting to be pasted.
    for (const char *n : {"actNewFont", "actFontSize", "actRepOrtKopieren", "actCut", "actPaste", "actDelete",
                          "actNeuerOrdner", "actOrdnerUmbenennen", "actRepOrtUmbenennen"})
        zeige(n, FDarfAEndern);
    // An action whose window was not supplied as a hook is hidden, so the user doesn't meet a
    // command that would do nothing.
    zeige("actNeuerReport", FDarfAEndern && bool(h.neuerReport));
    zeige("actRepOrtBearbeiten", FDarfAEndern && bool(h.quelltextZeigen));
    zeige("actSourceCode", FDarfAEndern && bool(h.quelltextZeigen));
    zeige("actRAP", bool(h.codeZeigen));
    zeige("actSETTINGS", bool(h.optionenZeigen));
    zeige("actInfoDatenquellen", bool(h.datenquellenInfoZeigen));
    zeige("actEMailRepOrt", bool(h.vorlagenMailen));
    for (const char *n : {"actDelete", "actOrdnerLoeschen"})
        if (QAction *a = Aktion(QString::fromLatin1(n)))
            a->setEnabled(FRepOrtsLoeschen);
    if (m_mnuBearbeiten)
        m_mnuBearbeiten->menuAction()->setVisible(FDarfAEndern);
}

QAction *TTessilExplorer::Aktion(const QString &name) const
{
    for (QAction *a : m_aktionen)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QList<QAction *> TTessilExplorer::ToolbarAktionen() const
{
    QList<QAction *> out;
    // The term chooser was put into the toolbar with addWidget, which creates an action of its
    // own. The test against m_aktionen leaves that one out, just as isSeparator leaves out the
    // separators.
    for (QAction *a : m_toolbar->actions())
        if (!a->isSeparator() && m_aktionen.contains(a))
            out << a;
    return out;
}

bool TTessilExplorer::AktionAusfuehren(const QString &name)
{
    // The main window's report actions by their names, and the explorer's own ones.
    static const QHash<QString, QString> weiter{
        {QStringLiteral("Act_RepOrts_RepOrtShow"), QStringLiteral("actPreview")},
        {QStringLiteral("Act_RepOrts_RepOrtPrint"), QStringLiteral("actRepOrtDrucken")},
        {QStringLiteral("Act_Reports_ReportCreate"), QStringLiteral("actNeuerReport")},
        {QStringLiteral("Act_Reports_ReportEdit"), QStringLiteral("actRepOrtBearbeiten")},
        {QStringLiteral("Act_Reports_ReportRename"), QStringLiteral("actRepOrtUmbenennen")},
        {QStringLiteral("Act_Reports_ReportCopy"), QStringLiteral("actRepOrtKopieren")},
        {QStringLiteral("Act_Reports_ReportCut"), QStringLiteral("actCut")},
        {QStringLiteral("Act_Reports_ReportPaste"), QStringLiteral("actPaste")},
        {QStringLiteral("Act_Reports_ReportDelete"), QStringLiteral("actDelete")},
        {QStringLiteral("Act_RepOrts_RepOrtShowSource"), QStringLiteral("actSourceCode")},
        {QStringLiteral("Act_RepOrts_SETTINGS"), QStringLiteral("actSETTINGS")},
        {QStringLiteral("Act_RepOrts_RefreshTree"), QStringLiteral("actRefreshFiles")},
        {QStringLiteral("Act_RepOrts_RefreshSQL"), QStringLiteral("actRequery")},
        {QStringLiteral("Act_RepOrts_RefreshPrinters"), QStringLiteral("actRefeshPrinters")},
        {QStringLiteral("Act_RepOrts_InfoStandArt"), QStringLiteral("actInfoStdFormulare")},
        {QStringLiteral("Act_RepOrts_InfoDataSources"), QStringLiteral("actInfoDatenquellen")},
        {QStringLiteral("Act_RepOrts_HelpInInternet"), QStringLiteral("actHilfe")},
        {QStringLiteral("Act_RepOrts_ShowAsDetails"), QStringLiteral("actViewDetails")},
        {QStringLiteral("Act_RepOrts_ShowAsList"), QStringLiteral("actViewList")}};
    // A name missing from the table stands for itself: "Act_Reports_ReportCut" and "actCut" both
    // lead to "actCut". False means only that no such action exists; a known action that is hidden
    // or disabled gives true although nothing was run.
    QAction *a = Aktion(weiter.value(name, name));
    if (!a)
        return false;
    // Hidden or disabled here means not available; the handler checks the rights again anyway.
    if (!a->isVisible() || !a->isEnabled())
        return true;
    a->trigger();
    return true;
}

// ---- top folder and tree

void TTessilExplorer::SetTopdir(const QString &dir)
{
    // Copied first, because knotenGewaehlt further down sets FLastDir to the top folder and the
    // remembered folder would be lost before it can be selected again.
    const QString last = FLastDir;
    // Clearing and filling the tree would otherwise report node changes and a new current node for
    // a tree that is only half built.
    QSignalBlocker block(m_baum);
    m_baum->clear();
    m_dateien.SetTopDir(dir);
    // cleanPath removes a trailing slash: "/srv/Formulare/" becomes "/srv/Formulare" and the name
    // "Formulare". Without it fileName() would return an empty text.
    FTopDirShOrt = QFileInfo(QDir::cleanPath(dir)).fileName();
    if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        // The answer does not stop the method. After a no the tree consists of the root node
        // alone, since the test further down finds no folder to read.
        if (ui::AskYesNo(QStringLiteral("Das Verzeichnis ") + dir + QStringLiteral(" existiert nicht.") +
                         QStringLiteral("\n") + QStringLiteral("Soll das Fehlende Verzeichnis jetzt angelegt werden?")))
            QDir().mkpath(dir);
    }
    auto *root = new QTreeWidgetItem(m_baum, {FTopDirShOrt});
    root->setData(0, kPfadRolle, m_dateien.TopDir());
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // In the fast view only the first level is read here; knotenGewaehlt reads the next level when
    // a folder is chosen. Otherwise the whole tree is read at once.
    const bool schnell = FastReportView && FastReportView();
    if (QFileInfo(dir).isDir())
        ordnerEinlesen(root, m_dateien.TopDir(), !schnell);
    root->setExpanded(true);
    baumStatusSetzen();
    m_baum->setCurrentItem(root);
    block.unblock();
    // The selection of the root was made with signals blocked, so its effects on file list, title
    // and printer are brought about by this direct call.
    knotenGewaehlt();
    // Left out in the fast view, where a deeper folder has no node yet. If the folder no longer
    // exists, OrdnerWaehlen finds nothing and the root stays selected.
    if (!schnell && !last.isEmpty())
        OrdnerWaehlen(last);
}

void TTessilExplorer::ordnerEinlesen(QTreeWidgetItem *knoten, const QString &pfad, bool rekursiv)
{
    // Paths already present are skipped, so the method can run each time a folder is chosen in the
    // fast view without adding a child twice. Links are not among the names from Unterordner, so
    // the recursion can't run in a circle.
    QSet<QString> vorhanden;
    for (int i = 0; i < knoten->childCount(); ++i)
        vorhanden.insert(knoten->child(i)->data(0, kPfadRolle).toString());
    for (const QString &name : TExplorerDateien::Unterordner(pfad)) {
        const QString kind = QDir(pfad).filePath(name);
        if (vorhanden.contains(kind))
            continue;
        auto *it = new QTreeWidgetItem(knoten, {name});
        it->setData(0, kPfadRolle, kind);
        it->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // editItem needs this flag. The root node is created in SetTopdir without it and so can't
        // be edited.
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        if (rekursiv)
            ordnerEinlesen(it, kind, true);
    }
}

void TTessilExplorer::baumStatusSetzen()
{
    // The root counts as well: a top folder with two subfolders gives 3. In the fast view only the
    // folders read so far are counted.
    int n = 0;
    for (QTreeWidgetItemIterator it(m_baum); *it; ++it)
        ++n;
    m_baumStatus->setText(QString::number(n) + QStringLiteral(" Verzeichnisse"));
}

QString TTessilExplorer::BaumStatus() const
{
    return m_baumStatus->text();
}

QTreeWidgetItem *TTessilExplorer::knotenFuer(const QString &path) const
{
    // The stored paths are compared as text, so the path looked for is brought into the same
    // absolute form first: "/srv/a/../b" finds the node of "/srv/b". Links are not resolved, and
    // upper and lower case must match.
    const QString ziel = QDir::cleanPath(QDir(path).absolutePath());
    for (QTreeWidgetItemIterator it(m_baum); *it; ++it)
        if ((*it)->data(0, kPfadRolle).toString() == ziel)
            return *it;
    return nullptr;
}

QStringList TTessilExplorer::OrdnerImBaum() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(m_baum); *it; ++it)
        out << (*it)->data(0, kPfadRolle).toString();
    return out;
}

bool TTessilExplorer::OrdnerWaehlen(const QString &path)
{
    // Returns false and leaves the selection alone when the folder has no node, which in the fast
    // view also happens for folders not read yet.
    QTreeWidgetItem *k = knotenFuer(path);
    if (!k)
        return false;
    for (QTreeWidgetItem *p = k->parent(); p; p = p->parent())
        p->setExpanded(true);
    // A change of the current node leads to knotenGewaehlt by signal. If the node is already
    // current, no signal comes, so callers that changed files call dateienAnzeigen themselves.
    m_baum->setCurrentItem(k);
    return true;
}

QString TTessilExplorer::AktuellerOrdner() const
{
    const QTreeWidgetItem *k = m_baum->currentItem();
    return k ? k->data(0, kPfadRolle).toString() : QString();
}

void TTessilExplorer::knotenGewaehlt()
{
    // The one place where a newly chosen folder takes effect: subfolders in the fast view, file
    // list, the printer's folder, FLastDir and the title. No current node, as in an empty tree,
    // changes nothing.
    QTreeWidgetItem *k = m_baum->currentItem();
    if (!k)
        return;
    const QString pfad = k->data(0, kPfadRolle).toString();
    if (FastReportView && FastReportView()) {
        // Only the signals of the tree widget are held back. Its model still tells the view about
        // the new rows, so no reset is needed here, unlike in dateienAnzeigen.
        const QSignalBlocker block(m_baum);
        ordnerEinlesen(k, pfad, false);
        baumStatusSetzen();
    }
    dateienAnzeigen();
    if (OrdnerGewaehlt)
        OrdnerGewaehlt(pfad);
    FLastDir = pfad;
    const QString top = m_dateien.TopDir();
    // What follows the top folder, with its leading slash: for the top "/srv/Formulare" and the
    // path "/srv/Formulare/Klasse 5" this is "/Klasse 5", and the title reads " > Formulare/Klasse
    // 5". For the top folder itself it is empty.
    QString rel = pfad.mid(top.size());
    setWindowTitle(QStringLiteral(" > ") + FTopDirShOrt + rel);
}

// ---- file list

void TTessilExplorer::dateienAnzeigen()
{
    // The selection is remembered by name before the rows are removed, because the indexes of the
    // old rows end with them. Names that no longer exist are simply not selected again.
    const QStringList gewaehlt = [this] {
        QStringList n;
        for (const QString &p : AusgewaehlteDateien())
            n << QFileInfo(p).fileName();
        return n;
    }();
    const QString ordner = AktuellerOrdner();
    m_liste = ordner.isEmpty() ? QList<TFileRec>() : TExplorerDateien::Dateien(ordner);
    // Each column has its own remembered direction, so the one belonging to the current sort type
    // is fetched here.
    bool asc = Aufsteigend(FSortType);
    TExplorerDateien::Sortieren(m_liste, FSortType, asc);
    // Keeps itemChanged from reporting the new rows as renames, and spares the views a repaint for
    // each row. The price is that views and selection don't learn of the new rows, which the two
    // reset calls below make up for.
    QSignalBlocker block(m_model);
    m_model->removeRows(0, m_model->rowCount());
    qint64 summe = 0;
    const QLocale de(QLocale::German);
    for (const TFileRec &f : m_liste) {
        auto *name = new QStandardItem(dateiIcon(f.path), f.name());
        // Only the name column carries the path; code that needs it must read column 0.
        name->setData(f.path, kPfadRolle);
        name->setEditable(true);
        // German grouping for display only: 1234567 appears as "1.234.567". Sorting has already
        // been done on the numbers in m_liste.
        auto *groesse = new QStandardItem(de.toString(f.size));
        groesse->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        groesse->setEditable(false);
        auto *zeit = new QStandardItem(f.time.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        zeit->setEditable(false);
        m_model->appendRow({name, groesse, zeit});
        summe += f.size;
    }
    // The total is written without grouping: two files of 1500 and 2000 bytes give " 3500 Bytes in
    // 2 Dateien".
    m_status1->setText(QStringLiteral(" %1 Bytes in %2 Dateien").arg(summe).arg(m_liste.size()));
    // The sort type doubles as the column number, since stName, stSize and stDate are 0, 1 and 2
    // in the order of the columns. Reordering either side breaks the arrow. The header only shows
    // the arrow; the rows were sorted by Sortieren.
    m_details->header()->setSortIndicator(int(FSortType), asc ? Qt::AscendingOrder : Qt::DescendingOrder);
    block.unblock();
    // The reset makes each view read the model anew and also clears the shared selection. It must
    // therefore stand after unblock and before DateienWaehlen, or the restored selection would be
    // lost again.
    m_details->reset();
    m_listView->reset();
    DateienWaehlen(gewaehlt);
}

QStringList TTessilExplorer::DateiNamen() const
{
    QStringList out;
    for (const TFileRec &f : m_liste)
        out << f.name();
    return out;
}

QStringList TTessilExplorer::AusgewaehlteDateien() const
{
    // Two tests, because the details view marks whole rows while the list view marks only the cell
    // in column 0, for which isRowSelected says no. The result follows the order of the rows, not
    // of the clicks, so first() in the handlers is the topmost marked file.
    QStringList out;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_auswahl->isRowSelected(r, QModelIndex()) || m_auswahl->isSelected(m_model->index(r, 0)))
            out << m_model->item(r, 0)->data(kPfadRolle).toString();
    return out;
}

void TTessilExplorer::DateienWaehlen(const QStringList &namen)
{
    // Replaces the selection; names not in the list are ignored.
    m_auswahl->clearSelection();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (namen.contains(m_model->item(r, 0)->text())) {
            // Rows marks all three columns, so the line is highlighted in full in the details
            // view.
            m_auswahl->select(m_model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate moves only the keyboard position. Any other flag could alter the selection
            // just built. With several names the last match in the list becomes current.
            m_auswahl->setCurrentIndex(m_model->index(r, 0), QItemSelectionModel::NoUpdate);
        }
}

QMenu *TTessilExplorer::PopupFuerAuswahl() const
{
    // The topmost marked file alone decides which menu appears, even if files of several kinds are
    // marked.
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty())
        return nullptr;
    if (report::isTemplateFile(a.first()))
        return FDarfAEndern ? m_popupVorlage : nullptr;
    return m_popupDatei;
}

bool TTessilExplorer::ListenAnsicht() const
{
    return m_ansichten->currentWidget() == m_listView;
}

bool TTessilExplorer::Aufsteigend(TSortType art) const
{
    switch (art) {
    case stSize:
        return FSizeSortAsc;
    case stDate:
        return FDateSortAsc;
    case stName:
        break;
    }
    return FNameSortAsc;
}

void TTessilExplorer::SpalteGeklickt(int spalte)
{
    const TSortType art = spalte == 1 ? stSize : spalte == 2 ? stDate : stName;
    // Only a click on the column already sorted by turns its direction. Another column is taken
    // over with the direction it had last: size turned to descending is still descending after
    // sorting by name in between.
    if (art == FSortType) {
        bool &asc = art == stSize ? FSizeSortAsc : art == stDate ? FDateSortAsc : FNameSortAsc;
        asc = !asc;
    }
    FSortType = art;
    dateienAnzeigen();
}

int TTessilExplorer::Spaltenbreite(int spalte) const
{
    return m_details->columnWidth(spalte);
}

void TTessilExplorer::SetSpaltenbreite(int spalte, int breite)
{
    m_details->setColumnWidth(spalte, breite);
}

QString TTessilExplorer::StatusText() const
{
    return m_status1->text();
}

QString TTessilExplorer::einzigeVorlage(bool vorlageNoetig)
{
    // An empty result means that the user has already been told why, so callers return without a
    // message of their own. With several files marked, the topmost one is used. vorlageNoetig also
    // refuses files that are not templates.
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Reportvorlage ausgewählt"));
        return {};
    }
    if (vorlageNoetig && !report::isTemplateFile(a.first())) {
        ui::ErrorMessageBox(report::invalidTemplateMessage());
        return {};
    }
    return a.first();
}

// ---- term chooser and remembered values

void TTessilExplorer::TermeNeuLesen()
{
    // Adding the first entry to an empty chooser makes it current and would send a signal;
    // termGewaehlt would then set that term in the report module without the user having chosen
    // it.
    const QSignalBlocker block(m_terme);
    const int alt = m_terme->currentData().toInt();
    m_terme->clear();
    if (TermeLesen)
        for (const TExplorerTerm &t : TermeLesen())
            m_terme->addItem(t.text, t.id);
    TdmReports *dm = dmReports();
    // The term set in the report module wins over the former choice, which counts only when there
    // is no module. An ID not in the list gives index -1 and an empty chooser.
    const int id = dm ? dm->SJA_ID_Aktuell() : alt;
    m_terme->setCurrentIndex(m_terme->findData(id));
    // Needed by hand, since the blocked signals did not reach termGewaehlt.
    termAussehen();
}

void TTessilExplorer::SetSchuljahresabschnitts_ID(int id)
{
    // The list is read anew only when the ID is unknown to it. If it is still unknown after that,
    // the call has no effect.
    if (m_terme->findData(id) < 0)
        TermeNeuLesen();
    const int i = m_terme->findData(id);
    // A changed index reaches termGewaehlt by signal. If TermeNeuLesen has already put the chooser
    // on this entry, or it stood there before, no signal would come, hence the direct call in the
    // other branch. Either way the term is applied once.
    if (i >= 0 && i != m_terme->currentIndex())
        m_terme->setCurrentIndex(i);
    else if (i >= 0)
        termGewaehlt(i);
}

void TTessilExplorer::termGewaehlt(int index)
{
    // An index of -1 is reported when the chooser loses its selection; there is no term to apply
    // then.
    if (index < 0)
        return;
    if (TermUebernehmen)
        TermUebernehmen(m_terme->itemData(index).toInt());
    termAussehen();
}

void TTessilExplorer::termAussehen()
{
    const int id = m_terme->currentData().toInt();
    // Warns the user that reports will be filled for a term other than the school's current one.
    // Without a selection or without the SchulTerm callback the normal look is used.
    const bool anders = m_terme->currentIndex() >= 0 && SchulTerm && id != SchulTerm();
    QFont f = m_terme->font();
    f.setBold(anders);
    m_terme->setFont(f);
    m_terme->setStyleSheet(anders ? QStringLiteral("QComboBox { color: red; }") : QString());
}

void TTessilExplorer::einstellungenLesen()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, kMerkSchluessel));
    auto lesen = [&](const char *name, const QVariant &vorgabe) {
        return settings->value(util::RegValueName(*settings, QString::fromLatin1(name)), vorgabe);
    };
    const int breite = HauptfensterBreite ? HauptfensterBreite() : 0;
    // Limits a stored width to a part of the main window, so that widths saved on a large screen
    // still fit. With a window of 1000 pixels and the default 175, the name column keeps 175
    // (limit 250) and the other two get 100. A window width of 0 switches the limit off.
    auto gekappt = [breite](int w, int teil) { return breite > 0 ? qMin(w, breite / teil) : w; };
    m_details->setColumnWidth(0, gekappt(lesen("BreiteName", 175).toInt(), 4));
    m_details->setColumnWidth(1, gekappt(lesen("BreiteGroesse", 175).toInt(), 10));
    m_details->setColumnWidth(2, gekappt(lesen("BreiteDatum", 175).toInt(), 10));
    const QString last = lesen("LastDir", QString()).toString();
    // An empty stored value must not replace a folder already chosen in this run.
    if (!last.isEmpty())
        FLastDir = last;
    settings->endGroup();
}

void TTessilExplorer::Save()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    // Cleared before the test for a writable store, so the destructor does not try again after a
    // failed attempt either.
    m_speichern = false;
    if (!settings->isWritable())
        return;
    settings->beginGroup(util::RegGroupPath(*settings, kMerkSchluessel));
    auto schreiben = [&](const char *name, const QVariant &wert) {
        settings->setValue(util::RegValueName(*settings, QString::fromLatin1(name)), wert);
    };
    schreiben("BreiteName", m_details->columnWidth(0));
    schreiben("BreiteGroesse", m_details->columnWidth(1));
    schreiben("BreiteDatum", m_details->columnWidth(2));
    // Without a current node, as in a tree never filled, the folder read at the start is written
    // back instead of an empty text.
    schreiben("LastDir", AktuellerOrdner().isEmpty() ? FLastDir : AktuellerOrdner());
    settings->endGroup();
    settings->sync();
}

void TTessilExplorer::FormShow()
{
    // The order matters: the settings supply FLastDir, which the next step selects. In the fast
    // view that step is skipped, because the folder may not have a node yet.
    einstellungenLesen();
    if (!FLastDir.isEmpty() && !(FastReportView && FastReportView()))
        OrdnerWaehlen(FLastDir);
    // Called in each case, since OrdnerWaehlen causes no refill when the folder is missing or
    // already current.
    dateienAnzeigen();
    TermeNeuLesen();
    actRequeryExecute();
}

// ---- keys and drops

void TTessilExplorer::TasteInListe(int key, Qt::KeyboardModifiers mods)
{
    // eventFilter passes on exactly these keys, so a new shortcut has to be entered in both
    // places. Delete does nothing while a file name is being edited.
    const bool strg = mods & Qt::ControlModifier;
    if (key == Qt::Key_Delete && !m_dateinameInBearbeitung)
        actDeleteExecute();
    else if (strg && key == Qt::Key_C)
        actRepOrtKopierenExecute();
    else if (strg && key == Qt::Key_X)
        actCutExecute();
    else if (strg && key == Qt::Key_V)
        actPasteExecute();
}

bool TTessilExplorer::DateienAblegen(const QStringList &dateien, const QString &ziel, bool kopieren)
{
    // Serves a drop from the explorer's own list onto a folder in the tree. Ablegen asks the
    // question below for each name that already exists. When it refuses the drop, neither the tree
    // nor the list is touched.
    if (!darfAendern())
        return false;
    if (!m_dateien.Ablegen(dateien, ziel, kopieren, [](const QString &name) {
            return ui::AskYesNo(name + QStringLiteral(" existiert bereits. Überschreiben (j/n)?"));
        }))
        return false;
    // Shows the user the folder that received the files. The refill that follows is needed for the
    // case that this folder was already the current one.
    OrdnerWaehlen(ziel);
    dateienAnzeigen();
    return true;
}

QStringList TTessilExplorer::DesktopAblegen(const QStringList &dateien)
{
    // Files from the desktop go into the current folder, wherever on the panel they are dropped.
    // The names returned are those that were really written.
    if (!darfAendern())
        return {};
    const QStringList out = m_dateien.VonAussenAblegen(dateien, AktuellerOrdner());
    dateienAnzeigen();
    return out;
}

bool TTessilExplorer::eventFilter(QObject *o, QEvent *e)
{
    // The panel and the tree have this filter installed before the lists exist, so their early
    // events arrive while these pointers are still null.
    if (!m_details || !m_listView || !m_baum)
        return QWidget::eventFilter(o, e);
    // The views receive the keys, their viewports the mouse and the drops, so the two are told
    // apart for the tests below. Returning true keeps an event from the widget; whatever is not
    // handled goes on as usual.
    const bool liste = o == m_details || o == m_listView;
    const bool listenFlaeche = o == m_details->viewport() || o == m_listView->viewport();
    if (liste && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool strg = k->modifiers() & Qt::ControlModifier;
        if ((k->key() == Qt::Key_Delete && !m_dateinameInBearbeitung) ||
            (strg && (k->key() == Qt::Key_C || k->key() == Qt::Key_X || k->key() == Qt::Key_V))) {
            // Reported as handled, or the view would also act on the key itself, for example by
            // copying the cell text on Ctrl+C.
            TasteInListe(k->key(), k->modifiers());
            return true;
        }
    }
    if (o == m_baum && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem *k = m_baum->currentItem())
            k->setExpanded(!k->isExpanded());
        return true;
    }
    if (listenFlaeche && e->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(e);
        // Only the position is noted. The event continues to the view, which still needs it to
        // select the file.
        if (m->button() == Qt::LeftButton)
            m_dragStart = m->position().toPoint();
    }
    if (listenFlaeche && e->type() == QEvent::MouseMove) {
        auto *m = static_cast<QMouseEvent *>(e);
        // Measured from the last left press, not from the previous move, so a slow drag also
        // reaches the distance.
        const QPoint d = m->position().toPoint() - m_dragStart;
        if ((m->buttons() & Qt::LeftButton) && (qAbs(d.x()) >= kDragAbstand || qAbs(d.y()) >= kDragAbstand) &&
            !AusgewaehlteDateien().isEmpty()) {
            FDropFiles = AusgewaehlteDateien();
            // Ctrl is read when the drag begins and its state travels in the data; pressing or
            // releasing it later makes no difference to the drop.
            FCopyFiles = m->modifiers() & Qt::ControlModifier;
            auto *mime = new QMimeData;
            QList<QUrl> urls;
            for (const QString &f : FDropFiles)
                urls << QUrl::fromLocalFile(f);
            // The addresses let other programs take the files as well; the private format beside
            // them is what the explorer recognises as its own drag. The drag object takes over
            // ownership of the data.
            mime->setUrls(urls);
            mime->setData(kDragFormat, FCopyFiles ? "copy" : "move");
            auto *drag = new QDrag(this);
            drag->setMimeData(mime);
            // Returns only when the drag is over. A drop on the tree is handled in the meantime by
            // a nested call of this same method.
            drag->exec(Qt::CopyAction | Qt::MoveAction);
            return true;
        }
    }
    const bool baumFlaeche = o == m_baum->viewport();
    if ((baumFlaeche || listenFlaeche || o == m_layMain) &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop)) {
        // Enter and move events are derived from QDropEvent, so one cast serves all three kinds.
        auto *d = static_cast<QDropEvent *>(e);
        const QMimeData *mime = d->mimeData();
        // Addresses that are not local files are left out; a drag made only of web links ends with
        // an empty list and is refused.
        QStringList dateien;
        for (const QUrl &u : mime->urls())
            if (u.isLocalFile())
                dateien << u.toLocalFile();
        const bool intern = mime->hasFormat(kDragFormat);
        // Only the tree supplies a target for the explorer's own files. Dragged over the file list
        // or the panel they have none and are refused, whereas files from the desktop need no
        // target.
        QString ziel;
        if (baumFlaeche && intern) {
            QTreeWidgetItem *k = m_baum->itemAt(d->position().toPoint());
            ziel = k ? k->data(0, kPfadRolle).toString() : QString();
            // The folder the files come from does not take them.
            if (!dateien.isEmpty() &&
                QFileInfo(QFileInfo(dateien.first()).absolutePath()).canonicalFilePath() ==
                    QFileInfo(ziel).canonicalFilePath())
                ziel.clear();
        }
        const bool annehmen = !dateien.isEmpty() && (intern ? !ziel.isEmpty() : true);
        // While the drag is moving, only the answer is given, which decides the cursor shown.
        // Files are touched at the drop alone, after the same test.
        if (e->type() != QEvent::Drop) {
            if (annehmen)
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        if (!annehmen) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        if (intern)
            DateienAblegen(dateien, ziel, mime->data(kDragFormat) == "copy");
        else
            DesktopAblegen(dateien);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// ---- renaming

namespace {

// The rename's outcome told to the user; true when the name changed.
bool umbenennungMelden(TExplorerDateien::Ergebnis e, const QString &neuerName, bool ordner)
{
    switch (e) {
    case TExplorerDateien::Ergebnis::Ok:
        return true;
    case TExplorerDateien::Ergebnis::Existiert:
        ui::ErrorMessageBox(ordner ? QStringLiteral("Ein Verzeichnis dieses Namens gibt es bereits!")
                                   : QStringLiteral("Eine Datei dieses Namens gibt es bereits!"));
        break;
    case TExplorerDateien::Ergebnis::Ungueltig:
        // Both texts are passed to a single arg call, which replaces the marks in one pass. With
        // two calls in a row, a name containing "%2" would be filled in as well.
        ui::ErrorMessageBox(QStringLiteral("Der Name \"%1\" ist nicht erlaubt: Bitte geben Sie einen %2 ohne "
                                           "Ordnerangabe (\"/\", \"\\\", \"..\") ein.")
                                .arg(neuerName, ordner ? QStringLiteral("Ordnernamen") : QStringLiteral("Dateinamen")));
        break;
    case TExplorerDateien::Ergebnis::Fehler:
        break;
    }
    return false;
}

} // namespace

bool TTessilExplorer::DateiUmbenennen(const QString &pfad, const QString &neuerName)
{
    // The right is asked first, and without it Umbenennen is not called at all.
    const bool ok = darfAendern() && umbenennungMelden(m_dateien.Umbenennen(pfad, neuerName), neuerName, false);
    // Also needed after a failure: the model still holds the name typed by the user, and the
    // refill puts back the name on disk.
    dateienAnzeigen();
    if (ok)
        DateienWaehlen({neuerName});
    return ok;
}

bool TTessilExplorer::OrdnerUmbenennen(const QString &pfad, const QString &neuerName)
{
    QString neu;
    const bool ok = darfAendern() && umbenennungMelden(m_dateien.Umbenennen(pfad, neuerName, &neu), neuerName, true);
    // After a failure the old folder is selected again, since it is still there under its old
    // path.
    const QString ziel = ok ? neu : pfad;
    // Set before SetTopdir, which reads FLastDir to return to this folder. The tree is rebuilt as
    // a whole because the stored paths of all nodes below the folder contain its old name.
    FLastDir = ziel;
    SetTopdir(Topdir());
    OrdnerWaehlen(ziel);
    return ok;
}

// ---- actions

void TTessilExplorer::actCloseWindowExecute()
{
    close();
}

void TTessilExplorer::actRepOrtDruckenExecute()
{
    const QString f = einzigeVorlage(true);
    if (!f.isEmpty() && Drucken)
        Drucken(f, QStringLiteral("Printer"));
}

void TTessilExplorer::actPreviewExecute()
{
    // Takes any file, unlike printing: templates go to the "Screen" device, others to the
    // desktop's program. A double click in either view ends here too.
    const QString f = einzigeVorlage(false);
    if (f.isEmpty())
        return;
    if (report::isTemplateFile(f)) {
        if (Drucken)
            Drucken(f, QStringLiteral("Screen"));
    } else {
        DateiOeffnenExecute();
    }
}

void TTessilExplorer::DateiOeffnenExecute()
{
    const QString f = einzigeVorlage(false);
    // A path outside the top folder is not opened, even if the list should contain one.
    if (f.isEmpty() || !m_dateien.Innerhalb(f))
        return;
    // Every kind through the desktop's own program: no command line is built from a name.
    if (ExplorerHooks().dateiOeffnen)
        ExplorerHooks().dateiOeffnen(f);
    else
        ui::ShellOpenFile(f);
    dateienAnzeigen();
}

void TTessilExplorer::actNeuerReportExecute()
{
    if (!darfAendern() || !ExplorerHooks().neuerReport)
        return;
    const QString ordner = AktuellerOrdner();
    if (ordner.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Sie haben kein Zielverzeichnis gewählt!"));
        return;
    }
    {
        // The inner block ends the designer flag as soon as the hook returns, before the list is
        // refilled.
        DesignerMarke marke(dmReports());
        ExplorerHooks().neuerReport(this, ordner, NeuerReportName(), VorlagenGeruest(NeuerReportName()));
    }
    dateienAnzeigen();
}

void TTessilExplorer::actRepOrtBearbeitenExecute()
{
    if (!darfAendern() || !ExplorerHooks().quelltextZeigen)
        return;
    const QString f = einzigeVorlage(true);
    if (f.isEmpty())
        return;
    {
        DesignerMarke marke(dmReports());
        // The pipelines are opened before the editor starts, and a missing module is passed over
        // without stopping the edit.
        if (TdmPipelines *p = dmPipelines())
            p->OpenPipelines();
        ExplorerHooks().quelltextZeigen(this, f, true);
    }
    // Editing can change size and time, so the list is read again. The edited file is then marked
    // by name and the visible view gets the keyboard back.
    dateienAnzeigen();
    DateienWaehlen({QFileInfo(f).fileName()});
    m_ansichten->currentWidget()->setFocus();
}

void TTessilExplorer::actEMailRepOrtExecute()
{
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Reportvorlage ausgewählt"));
        return;
    }
    if (ExplorerHooks().vorlagenMailen)
        ExplorerHooks().vorlagenMailen(this, a);
}

void TTessilExplorer::actNewFontExecute()
{
    if (!darfAendern())
        return;
    const QStringList a = AusgewaehlteDateien();
    // einzigeVorlage would accept several marked files and take the first, so the count is tested
    // here beforehand.
    if (a.size() != 1) {
        ui::ErrorMessageBox(QStringLiteral("Bitte wählen Sie genau eine Datei zur Zeichensatzanpassung aus!"));
        return;
    }
    const QString f = einzigeVorlage(true);
    if (f.isEmpty())
        return;
    QFile datei(f);
    report::Template tpl;
    QString fehler;
    if (!datei.open(QIODevice::ReadOnly) || !report::readTemplate(datei.readAll(), tpl, &fehler)) {
        ui::ErrorMessageBox(fehler.isEmpty() ? report::invalidTemplateMessage() : fehler);
        return;
    }
    // readTemplate was given the whole content, which leaves the position at the end; without
    // going back the second readAll would return nothing.
    datei.seek(0);
    const QString name = ZeichensatzWaehlen(this, report::firstFontName(datei.readAll()));
    datei.close();
    // No name means that no font was chosen; the file is left unwritten.
    if (name.isEmpty())
        return;
    // A name with a size change of 0. actFontSizeExecute does the reverse and passes an empty name
    // with the change in points. The file was closed above before the same path is written.
    report::applyFontChange(tpl, {name, 0});
    if (!report::saveTemplateFile(f, tpl, &fehler))
        ui::ErrorMessageBox(fehler);
    dateienAnzeigen();
}

void TTessilExplorer::actFontSizeExecute()
{
    if (!darfAendern())
        return;
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Datei zur Zeichensatzanpassung ausgewählt!"));
        return;
    }
    QString wert = QStringLiteral("0");
    if (!ui::askText(this, QStringLiteral("Zeichengröße verändern"), QStringLiteral("Veränderung (in Punkten)"), wert))
        return;
    bool ok = false;
    // Surrounding blanks are allowed and negative values too: " -2 " gives -2. "1,5" or an empty
    // text sets ok to false and ends in the message.
    const int delta = wert.trimmed().toInt(&ok);
    if (!ok) {
        ui::ErrorMessageBox(QStringLiteral("\"%1\" ist keine ganze Zahl.").arg(wert));
        return;
    }
    // Failures are collected, so one unreadable file doesn't keep the others from being changed,
    // and the user gets a single message at the end. Files that are not templates are passed over
    // without a word.
    QStringList fehler;
    for (const QString &f : a) {
        if (!report::isTemplateFile(f))
            continue;
        report::Template tpl;
        QString grund;
        // The condition does the work from left to right: load, then change, then save. If loading
        // fails, the part after || is not entered, so a template that could not be read is never
        // written. grund holds the reason of the step that failed.
        if (!report::loadTemplateFile(f, tpl, &grund) ||
            (report::applyFontChange(tpl, {QString(), double(delta)}), !report::saveTemplateFile(f, tpl, &grund)))
            fehler << QFileInfo(f).fileName() + QStringLiteral(": ") + grund;
    }
    dateienAnzeigen();
    if (!fehler.isEmpty())
        ui::ErrorMessageBox(fehler.join(QLatin1Char('\n')));
}

void TTessilExplorer::actRepOrtKopierenExecute()
{
    if (!darfAendern())
        return;
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty())
        return;
    // Only the paths are remembered; the files are read when they are pasted. A new copy replaces
    // what was waiting before, and FMove tells actPasteExecute that the originals stay.
    FSourceFileNames = a;
    FSourceDirs.clear();
    for (const QString &f : a)
        FSourceDirs << QFileInfo(f).absolutePath();
    FMove = false;
    Aktion(QStringLiteral("actPaste"))->setEnabled(true);
}

void TTessilExplorer::actCutExecute()
{
    if (!darfAendern())
        return;
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty())
        return;
    FSourceFileNames << a.first();
    FSourceDirs << QFileInfo(a.first()).absolutePath();
    FMove = true;
    Aktion(QStringLiteral("actPaste"))->setEnabled(true);
}

void TTessilExplorer::actPasteExecute()
{
    if (!darfAendern())
        return;
    const QString ziel = AktuellerOrdner();
    if (ziel.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Sie haben kein Zielverzeichnis gewählt!"));
        return;
    }
    // The callback refills the list after each file, so the user sees the progress of a long
    // paste.
    const QString meldung = m_dateien.Einfuegen(FSourceFileNames, ziel, FMove, [this] { dateienAnzeigen(); });
    if (!meldung.isEmpty())
        ui::ErrorMessageBox(meldung);
    // The list is used up by one paste, even when a message was returned. To paste once more the
    // files must be copied again.
    Aktion(QStringLiteral("actPaste"))->setEnabled(false);
    FSourceFileNames.clear();
    FSourceDirs.clear();
}

void TTessilExplorer::actDeleteExecute()
{
    // The state of the editor is tested first, so no message about rights appears while a name is
    // being typed. After that both rights are needed, and each method shows its own message.
    if (m_dateinameInBearbeitung || !darfAendern() || !darfLoeschen())
        return;
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Datei zum Löschen ausgewählt!"));
        return;
    }
    if (!ui::AskYesNo(QStringLiteral("Sollen die ausgewählten Dateien tatsächlich gelöscht werden?")))
        return;
    // The trash may refuse single files. Those come back and are named to the user, after the
    // refill has shown them still in the list.
    const QStringList geblieben = m_dateien.InPapierkorb(a);
    dateienAnzeigen();
    if (!geblieben.isEmpty()) {
        QStringList namen;
        for (const QString &p : geblieben)
            namen << QFileInfo(p).fileName();
        ui::ErrorMessageBox(QStringLiteral("Diese Dateien konnten nicht in den Papierkorb verschoben werden und "
                                           "sind geblieben:\n") +
                            namen.join(QLatin1Char('\n')));
    }
}

void TTessilExplorer::actSourceCodeExecute()
{
    if (!darfAendern() || !ExplorerHooks().quelltextZeigen)
        return;
    // Any kind of file may be shown as text. The false in the call opens the viewer without
    // editing, though the permission to change is needed here as well.
    const QString f = einzigeVorlage(false);
    if (!f.isEmpty())
        ExplorerHooks().quelltextZeigen(this, f, false);
}

void TTessilExplorer::actRAPExecute()
{
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty() || !report::isTemplateFile(a.first())) {
        ui::ErrorMessageBox(QStringLiteral("Keine Vorlage ausgewählt"));
        return;
    }
    if (ExplorerHooks().codeZeigen)
        ExplorerHooks().codeZeigen(this, a.first());
}

void TTessilExplorer::actRefreshFilesExecute()
{
    // Taken before the rebuild, because SetTopdir makes the root current in between. Without a
    // current node the last known folder is used.
    const QString ordner = AktuellerOrdner().isEmpty() ? FLastDir : AktuellerOrdner();
    FLastDir = ordner;
    SetTopdir(Topdir());
    // In the full tree SetTopdir has already returned to the folder. In the fast view it has not,
    // and this call finds the folder if it lies on the first level.
    OrdnerWaehlen(ordner);
}

void TTessilExplorer::actRequeryExecute()
{
    TdmReports *dm = dmReports();
    if (!dm)
        return;
    // The cursor calls form a stack in Qt, so each set needs its restore. A return added between
    // them would leave the wait cursor on for the whole program.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    dm->ReQueryAll();
    QGuiApplication::restoreOverrideCursor();
}

void TTessilExplorer::actRefeshPrintersExecute()
{
    // No printer-change notice here: the list is read anew whenever it is asked for.
    report::availablePrinters();
}

void TTessilExplorer::actSETTINGSExecute()
{
    if (ExplorerHooks().optionenZeigen)
        ExplorerHooks().optionenZeigen(this);
}

void TTessilExplorer::actInfoDatenquellenExecute()
{
    if (ExplorerHooks().datenquellenInfoZeigen)
        ExplorerHooks().datenquellenInfoZeigen(this);
}

void TTessilExplorer::actInfoStdFormulareExecute()
{
    TdmReports *dm = dmReports();
    const QString stamm = dm ? dm->StandardStammblatt() : QString();
    const QString besch = dm ? dm->StandardBescheinigung() : QString();
    ui::MessageDialog(QStringLiteral("Standardstammblatt: ") + stamm + QStringLiteral("\n") +
                          QStringLiteral("Standardbescheinigung: ") + besch,
                      ui::mtInformation, ui::mbOK);
}

void TTessilExplorer::actHilfeExecute()
{
    const QUrl url = FunktionsReferenzAdresse();
    // No valid address, no action. The dateiOeffnen hook, if set, receives addresses from here as
    // well as file paths from DateiOeffnenExecute, so it must cope with both.
    if (!url.isValid())
        return;
    if (ExplorerHooks().dateiOeffnen)
        ExplorerHooks().dateiOeffnen(url.toString());
    else
        QDesktopServices::openUrl(url);
}

void TTessilExplorer::actViewDetailsExecute()
{
    m_ansichten->setCurrentWidget(m_details);
    // The two actions are not in an exclusive group, so both checks are set by hand. A click on
    // the entry already checked would uncheck it; this line puts the check back.
    Aktion(QStringLiteral("actViewDetails"))->setChecked(true);
    Aktion(QStringLiteral("actViewList"))->setChecked(false);
}

void TTessilExplorer::actViewListExecute()
{
    m_ansichten->setCurrentWidget(m_listView);
    Aktion(QStringLiteral("actViewDetails"))->setChecked(false);
    Aktion(QStringLiteral("actViewList"))->setChecked(true);
}

void TTessilExplorer::actNeuerOrdnerExecute()
{
    if (!darfAendern())
        return;
    QTreeWidgetItem *k = m_baum->currentItem();
    if (!k)
        return;
    const QString neu = m_dateien.NeuerOrdner(k->data(0, kPfadRolle).toString());
    // When no folder could be created, the tree gets no node either.
    if (neu.isEmpty())
        return;
    QTreeWidgetItem *it;
    {
        // The node is completed in silence. It becomes current only after the block ends, so that
        // knotenGewaehlt runs once and finds its path already set.
        const QSignalBlocker block(m_baum);
        it = new QTreeWidgetItem(k, {QFileInfo(neu).fileName()});
        it->setData(0, kPfadRolle, neu);
        it->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        k->setExpanded(true);
    }
    m_baum->setCurrentItem(it);
    baumStatusSetzen();
    // The main window shows the explorer's panel, not the explorer itself.
    if (m_baum->isVisible())
        m_baum->editItem(it);
}

void TTessilExplorer::actOrdnerUmbenennenExecute()
{
    if (!darfAendern())
        return;
    QTreeWidgetItem *k = m_baum->currentItem();
    // The top folder has no parent node and can't be renamed. This only opens the editor; the
    // rename itself follows from the tree's itemChanged signal when the text was altered.
    if (k && k->parent())
        m_baum->editItem(k);
}

void TTessilExplorer::actOrdnerLoeschenExecute()
{
    if (!darfLoeschen())
        return;
    QTreeWidgetItem *k = m_baum->currentItem();
    // The top folder itself is never deleted.
    if (!k || !k->parent())
        return;
    const QString pfad = k->data(0, kPfadRolle).toString();
    if (!ui::AskYesNo(QStringLiteral("Ordner ") + k->text(0) + QStringLiteral(" und alle Unterordner löschen?")))
        return;
    // An empty result means that the folder is in the trash. Otherwise the node stays, as the
    // folder is still on disk.
    if (!m_dateien.InPapierkorb({pfad}).isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Der Ordner %1 konnte nicht in den Papierkorb verschoben werden und ist "
                                           "geblieben.")
                                .arg(k->text(0)));
        return;
    }
    // Fetched before the delete, after which k is invalid. Deleting the node also removes its
    // children from the tree.
    QTreeWidgetItem *eltern = k->parent();
    delete k;
    m_baum->setCurrentItem(eltern);
    baumStatusSetzen();
}

void TTessilExplorer::actRepOrtUmbenennenExecute()
{
    if (!darfAendern())
        return;
    const QStringList a = AusgewaehlteDateien();
    if (a.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Reportvorlage ausgewählt"));
        return;
    }
    // The row is looked up by path for the topmost marked file. edit() opens the editor although
    // the views have no edit triggers, and the rename then follows from the model's itemChanged
    // signal.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, 0)->data(kPfadRolle).toString() == a.first()) {
            m_dateinameInBearbeitung = true;
            auto *v = static_cast<QAbstractItemView *>(m_ansichten->currentWidget());
            v->edit(m_model->index(r, 0));
        }
}

void TTessilExplorer::actBescheinigungExecute()
{
    // The selection is checked even without a report module, so the user still hears that no
    // template is selected. An empty path is not stored, and the former standard remains.
    const QString f = einzigeVorlage(true);
    if (TdmReports *dm = dmReports(); dm && !f.isEmpty())
        dm->SetStandardBescheinigung(f);
}

void TTessilExplorer::actStammblattExecute()
{
    const QString f = einzigeVorlage(true);
    if (TdmReports *dm = dmReports(); dm && !f.isEmpty())
        dm->SetStandardStammblatt(f);
}

// ---- hooks

TExplorerHooks &ExplorerHooks()
{
    // Created at the first call, so that other files can enter their hooks while the program is
    // still initialising its globals, whatever their order.
    static TExplorerHooks h;
    return h;
}

void SetExplorerHooks(const TExplorerHooks &hooks)
{
    ExplorerHooks() = hooks;
    // Writing through ExplorerHooks() alone leaves an open explorer as it is. This function also
    // updates its actions, so hooks that change after the explorer was created should be set here.
    if (TTessilExplorer *e = TessilExplorer())
        e->AktionenAnpassen();
}

} // namespace reports
