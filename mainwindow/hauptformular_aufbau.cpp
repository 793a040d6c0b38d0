// The main window's components: ribbon, the two panes with the student list and the card, the
// catalogue bar and the backstage places. Components carry the names the mode switcher, the layout
// rules and later views look for.

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/mainwindow.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/panesteuerung.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "ui/gridcolwidths.h"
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
    haupt->addWidget(m_ribbon);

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

    m_rechts = benannt(new QWidget(m_splitter), "pnlRightSIDe");
    QVBoxLayout *rechts = spalte(m_rechts);
    auto *kataloge = benannt(new QWidget(m_rechts), "layKataloge");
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
    katalogLayout->addWidget(benannt(new QWidget(kataloge), "navKataloge"));
    katalogLayout->addWidget(benannt(new QWidget(kataloge), "layCatSort"));
    kataloge->hide();
    rechts->addWidget(kataloge);
    auto *tools = benannt(new QWidget(m_rechts), "layTools");
    tools->hide();
    rechts->addWidget(tools);
    m_kartei = new TSchuelerKartei(m_rechts);
    rechts->addWidget(m_kartei, 1);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({250, 850});
    connect(m_splitter, &QSplitter::splitterMoved, this, [] {
        if (ModeSwitcher())
            ModeSwitcher()->splitterMainMoved();
    });
}
