// The main window's backstage after the sign-in: the menus "Verwaltung" and the catalogue list in
// place of their placeholders, the ribbon buttons that open them, the tools page, the docked
// settings and the dialogs of the user actions.

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/db/provider.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/hauptformular_intern.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/startprozesse.h"
#include "signin/activeusers.h"
#include "signin/backstagemenu.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/modalhook.h"
#include "ui/ribbon.h"

namespace {

// "Aktuelle Datenbanknutzer zeigen" runs through the action table's dialog registry.
const bool aktiveBenutzerRegistriert = [] {
    mainwindow::StartDialogRegistrieren(QStringLiteral("TfrmActiveUsers"), [](const QVariantMap &) {
        // Before the sign-in there is no school database to ask.
        if (!dmProvider || !dmProvider->conTessil.isOpen())
            return false;
        TfrmActiveUsers dialog(&dmProvider->conTessil, QApplication::activeWindow());
        return ui::execModal(&dialog) == QDialog::Accepted;
    });
    return true;
}();

// Width of the main menu: its widest caption in the menu's font, with the text's left offset and
// the same room on the right.
int hauptMenueBreite(const TBackstageMenu &menu)
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(std::max(1, menu.ItemFontSize()));
    f.setBold(true);
    const QFontMetrics fm(f);
    int breite = 0;
    for (int i = 0; i < menu.Items().Count(); ++i)
        if (const TBackStageMenuItem *item = menu.Items()[i]; item->Visible() && !item->Divider())
            breite = std::max(breite, fm.horizontalAdvance(item->Text()));
    return breite + 2 * (menu.LeftOffset() + 10) + 10;
}

} // namespace

void Tfrm_Hauptformular::BackstageEinrichten()
{
    if (!m_backstage) {
        QPointer<Tfrm_Hauptformular> selbst(this);
        m_backstage = mainwindow::BackstageEinrichten(this, m_panes.get(), [selbst] {
            if (selbst)
                selbst->actProgrammBeenden->trigger();
        });
        if (!m_backstage)
            return;
        m_hub->MenueScrollerSetzen(mainwindow::BackstageMenueScrollen);
        // The backstage opens on the entry asked for ("Einstellungen" from the ribbon), else on the first.
        m_panes->ErstenHauptEintragKlicken = [selbst] {
            if (selbst)
                selbst->backstageEintragKlicken();
        };
        if (TBackstageMenu *haupt = m_backstage->HauptMenu()) {
            // "Einstellungen" docks the options form beside the menu on its first page.
            auto weiter = haupt->OnItemClick;
            haupt->OnItemClick = [selbst, weiter](TBackStageMenuItem *item) {
                // The tools offer the admission-year reset only while a kind is remembered.
                if (selbst && selbst->m_backstage && selbst->m_liste)
                    selbst->m_backstage->Umgebung().aufnahmeArtGespeichert = selbst->m_liste->AufnahmeArtGemerkt();
                if (weiter)
                    weiter(item);
                // refused while a group run goes on, as the menu's own step was
                if (item && item->Text() == QLatin1String("Einstellungen") &&
                    !groups::TGruppenLauf::laeuft()) {
                    optionen::EinstellungenSeiteZeigen(0);
                    // The docked form takes what room it can; the menus keep theirs.
                    if (selbst)
                        selbst->backstageBreiteAnpassen();
                }
            };
        }
        // The entry the backstage opened on has set its mode; the school view is the first entry's.
        m_panes->BackstageModusSetzen = [selbst] {
            TBackstageMenu *haupt =
                selbst && selbst->m_backstage ? selbst->m_backstage->HauptMenu() : nullptr;
            const TBackStageMenuItem *aktuell = haupt ? haupt->ItemCurrent() : nullptr;
            if ((!aktuell || aktuell->Text() == QLatin1String("Schule")) && ModeSwitcher())
                ModeSwitcher()->setMode(MODE_Schule_VIEW);
        };
        m_panes->BackstageMenuesSkalieren = [selbst] {
            if (selbst)
                selbst->backstageBreiteAnpassen();
        };
    } else {
        mainwindow::TBackstageUmgebung u = mainwindow::BackstageUmgebungDerSitzung();
        u.hideRightSide = m_backstage->Umgebung().hideRightSide;
        u.programmBeenden = m_backstage->Umgebung().programmBeenden;
        m_backstage->setUmgebung(std::move(u));
        m_backstage->HauptMenueFuellen();
        m_backstage->KatalogMenueFuellen();
    }
    mainwindow::TBackstageUmgebung &u = m_backstage->Umgebung();
    u.optionenSeiteZeigen = [](int seite) { optionen::EinstellungenSeiteZeigen(seite); };
    QPointer<Tfrm_Hauptformular> selbst(this);
    u.werkzeugSeiteZeigen = [selbst](QAction *aktion) {
        if (selbst)
            selbst->WerkzeugSeiteZeigen(aktion);
    };
    OnlineSupportAnpassen();
}

void Tfrm_Hauptformular::backstageBreiteAnpassen()
{
    TBackstageMenu *haupt = m_backstage ? m_backstage->HauptMenu() : nullptr;
    if (!haupt || !m_backstage->UnterMenu())
        return;
    const int hauptBreite = hauptMenueBreite(*haupt);
    haupt->setFixedWidth(hauptBreite);
    // The sub-menu keeps at least the main menu's width beside it.
    if (LinkeBreite() < 2 * hauptBreite + 120)
        setLinkeBreite(2 * hauptBreite + 120);
}

void Tfrm_Hauptformular::BackstageLeeren()
{
    // The catalogue objects go with the session: their entries go first.
    if (m_backstage && m_backstage->KatalogMenu())
        m_backstage->KatalogMenu()->Clear();
}

mainwindow::TBackstageMenues *Tfrm_Hauptformular::BackstageMenues() const
{
    return m_backstage;
}

void Tfrm_Hauptformular::BackstageOeffnen(const QString &hauptEintrag)
{
    // The backstage covers the catalogues and the catalogue bar as it opens: a form that refuses
    // the entry's mode keeps all of it.
    if (m_backstage && !m_backstage->HauptEintragMoeglich(hauptEintrag))
        return;
    m_backstageEintrag = hauptEintrag;
    if (m_ribbon && m_ribbon->activePage() &&
        m_ribbon->activePage()->caption() == QLatin1String("Verwaltung"))
        ShowBackstage();
    else if (m_ribbon && m_ribbon->page(QStringLiteral("Verwaltung")))
        m_ribbon->setActivePage(QStringLiteral("Verwaltung"));
    else
        ShowBackstage();
}

void Tfrm_Hauptformular::backstageEintragKlicken()
{
    if (!m_backstage)
        return;
    const QString eintrag = std::exchange(m_backstageEintrag, QString());
    TBackstageMenu *haupt = m_backstage->HauptMenu();
    const int i = haupt && !eintrag.isEmpty() ? haupt->IndexOf(eintrag) : -1;
    if (i < 0) {
        m_backstage->ErstenHauptEintragKlicken();
        return;
    }
    TBackStageMenuItem *item = haupt->Items()[i];
    haupt->setItemCurrent(item);
    if (haupt->OnItemClick)
        haupt->OnItemClick(item);
}

void Tfrm_Hauptformular::KatalogeOeffnen()
{
    // The page "Kataloge" when it shows; otherwise what the page does, without it.
    TRibbonPage *seite = m_ribbon ? m_ribbon->page(QStringLiteral("Kataloge")) : nullptr;
    if (seite && m_ribbon->isPageVisible(seite) && m_ribbon->activePage() != seite)
        m_ribbon->setActivePage(seite);
    else if (m_ribbonSeiten)
        m_ribbonSeiten->tbpgrMainTabChanged(QStringLiteral("Kataloge"));
}

void Tfrm_Hauptformular::WerkzeugSeiteZeigen(QAction *aktion)
{
    if (!aktion)
        return;
    const mainwindow::TWerkzeugSeite texte =
        mainwindow::WerkzeugSeiteZeigen(aktion->text(), TessilSettings ? TessilSettings->FMaxPixelFoto : 0,
                                        AktSchueler ? int(AktSchueler->NeuaufnahmeDaten.Aufnahmeart) : 0);
    if (texte.StartText.isEmpty())
        return;
    if (ModeSwitcher() && !ModeSwitcher()->setMode(MODE_UNDEFINED))
        return;
    HideRightSide();
    auto *seite = findChild<QWidget *>(QStringLiteral("layTools"));
    if (!seite)
        return;
    if (!seite->layout()) {
        auto *seitenLayout = new QVBoxLayout(seite);
        seitenLayout->setContentsMargins(40, 30, 40, 30);
        seitenLayout->setSpacing(24);
        auto *erklaerung = new QLabel(seite);
        erklaerung->setObjectName(QStringLiteral("lblToolsErklaerung"));
        erklaerung->setWordWrap(true);
        QFont f = erklaerung->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        erklaerung->setFont(f);
        seitenLayout->addWidget(erklaerung);
        // Both buttons centred, 20 pixels apart.
        auto *zeile = new QHBoxLayout;
        zeile->setSpacing(20);
        zeile->addStretch();
        auto *start = new QPushButton(seite);
        start->setObjectName(QStringLiteral("btnToolsStart"));
        zeile->addWidget(start);
        auto *zurueck = new QPushButton(QStringLiteral("Zurück"), seite);
        zurueck->setObjectName(QStringLiteral("btnToolsZurueck"));
        zeile->addWidget(zurueck);
        zeile->addStretch();
        seitenLayout->addLayout(zeile);
        seitenLayout->addStretch();
        connect(zurueck, &QPushButton::clicked, seite, &QWidget::hide);
    }
    seite->findChild<QLabel *>(QStringLiteral("lblToolsErklaerung"))->setText(texte.Erklaerung);
    auto *start = seite->findChild<QPushButton *>(QStringLiteral("btnToolsStart"));
    start->setText(texte.StartText);
    start->disconnect();
    QPointer<QAction> a(aktion);
    connect(start, &QPushButton::clicked, this, [a] {
        if (a && a->isEnabled())
            a->trigger();
    });
    // Nothing else on the right while the page shows.
    if (m_kartei)
        m_kartei->hide();
    if (m_rechts)
        m_rechts->show();
    seite->show();
}

void Tfrm_Hauptformular::OnlineSupportAnpassen()
{
    QAction *support = m_aktionen ? m_aktionen->Aktion(QStringLiteral("Act_Help_TeamViewer")) : nullptr;
    if (!support)
        return;
    support->setVisible(OnlineSupportVorhanden(m_aktionsHost ? m_aktionsHost->ProgrammOrdner() : QString()));
    m_aktionen->Aktualisieren();
}

bool Tfrm_Hauptformular::OnlineSupportVorhanden(const QString &programmOrdner)
{
    return !mainwindow::ProgrammImOrdner(programmOrdner, QStringLiteral("Onlinesupport/TeamViewerQS.exe"))
                .isEmpty();
}

QAction *Tfrm_Hauptformular::KatalogAktionErzeugen()
{
    auto *kataloge = new QAction(QStringLiteral("Kataloge"), this);
    kataloge->setObjectName(QStringLiteral("actKataloge"));
    connect(kataloge, &QAction::triggered, this, [this] { KatalogeOeffnen(); });
    return kataloge;
}

QAction *Tfrm_Hauptformular::EinstellungsAktionErzeugen()
{
    auto *einstellungen = new QAction(QStringLiteral("Einstellungen"), this);
    einstellungen->setObjectName(QStringLiteral("actEinstellungen"));
    // Docked beside the backstage once it exists; before the sign-in there is nothing to set.
    connect(einstellungen, &QAction::triggered, this, [this] {
        if (m_backstage)
            BackstageOeffnen(QStringLiteral("Einstellungen"));
    });
    return einstellungen;
}

void mainwindow::THauptformularAktionsHost::AutomatischeProzesseAusfuehren()
{
    m_fenster.AutomatischeProzesseAusfuehren(false);
}

void mainwindow::THauptformularAktionsHost::WerkzeugMenueFuellen()
{
    // Only while the tools are what the sub-menu shows.
    TBackstageMenues *m = m_fenster.BackstageMenues();
    if (m && m->HauptMenu() && m->HauptMenu()->ItemCurrent() &&
        m->HauptMenu()->ItemCurrent()->Text() == QLatin1String("Werkzeuge")) {
        if (m_fenster.SchuelerListe())
            m->Umgebung().aufnahmeArtGespeichert = m_fenster.SchuelerListe()->AufnahmeArtGemerkt();
        m->WerkzeugMenueFuellen();
    }
}
