// The main window's components: ribbon, the two panes with the student list and the card, the
// catalogue bar and the backstage places. Components carry the names the mode switcher, the layout
// rules and later views look for.

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/aktionshost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/ribbonseiten.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/panesteuerung.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "signin/settings.h"
#include "ui/gridcolwidths.h"
#include "ui/iconhandler.h"
#include "ui/ribbon.h"

namespace {

QWidget *benannt(QWidget *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QVBoxLayout *spalte(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

} // namespace

void Tfrm_Hauptformular::FensterAufbauen()
{
    auto *central = benannt(new QWidget(this), "pnlHaupt");
    central->setAutoFillBackground(true);
    setCentralWidget(central);
    QVBoxLayout *haupt = spalte(central);

    m_ribbon = new TRibbon(central);
    // at the top in its own height, also before the sign-in, when nothing is below it
    haupt->addWidget(m_ribbon, 0, Qt::AlignTop);

    // The way back from a view that replaced the list (shown by the views that need it).
    auto *backBtn = benannt(new QWidget(central), "layBackBtn");
    auto *backLayout = new QHBoxLayout(backBtn);
    backLayout->setContentsMargins(4, 2, 4, 2);
    auto *zurueck = new QToolButton(backBtn);
    zurueck->setObjectName(QStringLiteral("btnZurueck"));
    zurueck->setText(QStringLiteral("Zurück"));
    backLayout->addWidget(zurueck);
    backLayout->addStretch();
    backBtn->hide();
    haupt->addWidget(backBtn);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("spltMain"));
    m_splitter->setChildrenCollapsible(false);
    haupt->addWidget(m_splitter, 1);

    m_links = benannt(new QWidget(m_splitter), "pnlLeftSide");
    QVBoxLayout *links = spalte(m_links);
    m_liste = new TSchuelerListe(m_links);
    links->addWidget(m_liste);
    // The backstage menus and the catalogue list: filled by the menus' owners, placed by the panes.
    for (const char *name : {"BackstageMainMenu", "bsmCatalogs"}) {
        auto *menu = benannt(new QListWidget(m_links), name);
        menu->hide();
        links->addWidget(menu);
    }
    auto *sub = benannt(new QStackedWidget(m_links), "BackstageSubMenu");
    sub->hide();
    links->addWidget(sub);

    // The catalogue bar stays in view above the right pane; a docked form that needs more room
    // than the screen gives scrolls there instead of widening the window.
    auto *rechtsAussen = benannt(new QWidget(m_splitter), "pnlRightOuter");
    QVBoxLayout *aussen = spalte(rechtsAussen);
    auto *rechtsRolle = new QScrollArea(rechtsAussen);
    rechtsRolle->setObjectName(QStringLiteral("scrlRightSide"));
    rechtsRolle->setFrameShape(QFrame::NoFrame);
    rechtsRolle->setWidgetResizable(true);
    m_rechts = benannt(new QWidget, "pnlRightSIDe");
    rechtsRolle->setWidget(m_rechts);
    QVBoxLayout *rechts = spalte(m_rechts);
    auto *kataloge = benannt(new QWidget(rechtsAussen), "layKataloge");
    auto *katalogLayout = new QHBoxLayout(kataloge);
    katalogLayout->setContentsMargins(6, 4, 6, 4);
    auto *lblKatalog = new QLabel(kataloge);
    lblKatalog->setObjectName(QStringLiteral("lblKatalog"));
    QFont f = lblKatalog->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblKatalog->setFont(f);
    katalogLayout->addWidget(lblKatalog);
    katalogLayout->addStretch();
    KatalogLeisteAufbauen(kataloge, katalogLayout);
    kataloge->hide();
    aussen->addWidget(kataloge);
    aussen->addWidget(rechtsRolle, 1);
    auto *tools = benannt(new QWidget(m_rechts), "layTools");
    tools->hide();
    rechts->addWidget(tools);
    m_kartei = new mainwindow::TSchuelerKartei(m_rechts);
    rechts->addWidget(m_kartei, 1);
    KleineHandlerVerbinden();

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({250, 850});
    // Nothing to show before the sign-in.
    m_splitter->hide();
    // the current term's bar shares the main bar's handler
    for (QSplitter *s : {m_splitter, m_kartei->findChild<QSplitter *>(QStringLiteral("spltAktHjHorz"))})
        if (s)
            connect(s, &QSplitter::splitterMoved, this, [] {
                if (ModeSwitcher())
                    ModeSwitcher()->splitterMainMoved();
            });
}

void Tfrm_Hauptformular::RibbonFuellen()
{
    // The ribbon comes from the action table: an action shows once its module is registered.
    m_aktionsHost = std::make_unique<mainwindow::THauptformularAktionsHost>(*this);
    m_aktionen = std::make_unique<mainwindow::TAktionsTabelle>(this, *m_aktionsHost);
    m_aktionen->RibbonFuellen(m_ribbon);
    m_ribbonSeiten = std::make_unique<mainwindow::TRibbonSeiten>(*m_aktionsHost);
    m_ribbonSeiten->Verbinden(m_ribbon);
    // Our own pictures for the actions that have one in the icon pack.
    const std::pair<const char *, const char *> bildNamen[] = {
        {"Act_SchuelerEd_Add", "actNeu"},        {"Act_SchuelerEd_Edit", "actSchuelerBearbeiten"},
        {"Act_SchuelerEd_Delete", "actLoeschen"}, {"Act_SchuelerEd_APply", "actSpeichern"},
        {"Act_SchuelerEd_Cancel", "actAbbrechen"}, {"Act_SchuelerEd_Refresh", "actRequery"},
        {"Act_Extras_AutoProcess_StArt", "actSETTINGS"}};
    QList<std::pair<QAction *, const char *>> bilder;
    for (const auto &[name, bild] : bildNamen)
        if (QAction *a = m_aktionen->Aktion(QString::fromLatin1(name)))
            bilder.append({a, bild});
    // Catalogues and settings also have large buttons of their own; the teachers have their page.
    TRibbonPage *verwaltung = m_ribbon->page(QStringLiteral("Verwaltung"));
    if (!verwaltung)
        verwaltung = m_ribbon->addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
    QAction *kataloge = KatalogAktionErzeugen();
    QAction *einstellungen = EinstellungsAktionErzeugen();
    TRibbonGroup *stammdaten = verwaltung->addGroup(QStringLiteral("Stammdaten"));
    stammdaten->addAction(kataloge, TRibbonGroup::ButtonSize::Large);
    TRibbonGroup *programm = verwaltung->addGroup(QStringLiteral("Programm"));
    programm->addAction(einstellungen, TRibbonGroup::ButtonSize::Large);
    programm->addAction(actProgrammBeenden, TRibbonGroup::ButtonSize::Large);
    bilder.append({kataloge, "actKataloge"});
    bilder.append({einstellungen, "actSETTINGS"});
    bilder.append({actProgrammBeenden, "actSchliessen"});

    // The file menu opens from the ribbon's application button; the menu bar is not shown.
    QMenu *datei = actProgrammBeenden->associatedObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QMenu *>(actProgrammBeenden->associatedObjects().first());
    if (datei)
        connect(datei, &QMenu::aboutToShow, this, [this, datei] {
            // the backstage opens over the page "Verwaltung": without that page its entries do nothing
            const TRibbonPage *verwaltung = m_ribbon ? m_ribbon->page(QStringLiteral("Verwaltung")) : nullptr;
            mainwindow::DateiMenueFuellen(datei, verwaltung && m_ribbon->isPageVisible(verwaltung) ? m_backstage
                                                                                                 : nullptr,
                                          actProgrammBeenden,
                                          [this](const QString &eintrag) { BackstageOeffnen(eintrag); });
        });
    connect(m_ribbon, &TRibbon::applicationMenuClicked, this, [this, datei] {
        if (datei)
            datei->popup(m_ribbon->applicationButton()->mapToGlobal(
                QPoint(0, m_ribbon->applicationButton()->height())));
    });
    menuBar()->hide();
    m_ribbon->setActivePage(verwaltung);
    // Until a user signs in, the window offers only the file menu (printer, info, end).
    m_aktionen->SeitenFreigeben(false);

    // Our own pictures from the icon pack beside the program; without the pack the buttons show text.
    m_icons = std::make_unique<TIconHandlerDB>(QStringLiteral("Tessil3"));
    m_icons->SetShowWarnings(false);
    m_icons->SetLinkedForm(this);
    auto *bilder16 = new TPngImageList(16, this);
    auto *bilder32 = new TPngImageList(32, this);
    m_icons->SetImageList(16, bilder16);
    m_icons->SetImageList(32, bilder32);
    m_icons->SetDBFile(QStringLiteral("Tessil_Icons.db3"));
    const QString set = TessilSettings && !TessilSettings->FIconsStyle.isEmpty() ? TessilSettings->FIconsStyle
                                                                                 : QStringLiteral("Blue");
    if (m_icons->Connected())
        m_icons->SetIniFile(set);
    for (const auto &[aktion, name] : bilder) {
        if (!aktion)
            continue;
        QIcon icon;
        for (int groesse : {16, 32}) {
            const QImage bild = m_icons->GetIconForAction(QString::fromLatin1(name), groesse);
            if (!bild.isNull())
                icon.addPixmap(QPixmap::fromImage(bild));
        }
        if (!icon.isNull())
            aktion->setIcon(icon);
    }
    m_icons->ConfigureComponents();
    m_ribbon->ThemaFarbenSetzen(TessilSettings ? TessilSettings->FInterfaceSet : QString());
    KartenBefehleEinrichten();
}
