// The action census: the signed-in main window on the demo school of each school form, with each
// demo user. Every action of the action table, every entry of the backstage, catalogue and file
// menus, every ribbon page and every entry of the list's and the card's pop-ups either shows and
// does its work, or is hidden or disabled for a reason the census list states.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "mainwindow/aktionshost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/aktionszensus.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/stammdatenmodi_schulorganisation.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "signin/backstagemenu.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/ribbon.h"

using namespace sessiontest;
using namespace mainwindow;

// Keeps the addresses the actions open instead of starting a browser.
class ZensusAdressen : public QObject
{
    Q_OBJECT
public:
    int anzahl = 0;
public slots:
    void oeffnen(const QUrl &) { ++anzahl; }
};

namespace aktionszensus_test {

using ovrak::demo::SchoolForm;

// One demo school with every demo user, kept while the tests of its school form follow each other.
class ZensusSchulen
{
public:
    static DemoSitzung *holen(SchoolForm form, QString *fehler, bool *ohneServer)
    {
        if (s_sitzung && s_form == form)
            return s_sitzung.get();
        s_sitzung.reset();
        auto sitzung = std::make_unique<DemoSitzung>();
        sitzung->konten = ::test::demoAccounts();
        ovrak::DemoOptions o;
        o.students = 20;
        o.schoolForm = form;
        if (!sitzung->aufbauen(o, fehler, ohneServer))
            return nullptr;
        s_sitzung = std::move(sitzung);
        s_form = form;
        return s_sitzung.get();
    }
    static void freigeben() { s_sitzung.reset(); }

private:
    static inline std::unique_ptr<DemoSitzung> s_sitzung;
    static inline SchoolForm s_form = SchoolForm::GY;
};

TSchulForm schulformVon(SchoolForm f)
{
    switch (f) {
    case SchoolForm::G:
        return sfG;
    case SchoolForm::R:
        return sfR;
    case SchoolForm::GE:
        return sfGE;
    case SchoolForm::GY:
        return sfGY;
    case SchoolForm::BK:
        return sfBK;
    case SchoolForm::WB:
        return sfWB;
    case SchoolForm::BA:
        return sfBA;
    }
    return sfGY;
}

// What the window shows and holds, compared before and after an action.
struct Bild
{
    TMainFormMode mode = MODE_UNDEFINED;
    QString seite;
    int modal = 0;
    int adressen = 0;
    QString ablage;
    int listeNeu = 0;
    int fenster = 0;
    bool werkzeuge = false;
    QString werkzeugText;
    int datensatz = 0;
    int marken = 0;
    QString unterMenue;
    QString haken;
    QString titel;
    QString seiten;
    int temp = 0;
    bool nachfragen = false;
    QString gesperrt;
    int optionen = -1;
    QString autoBerechnung; // the automatic processes ran

    QStringList unterschiede(const Bild &n) const
    {
        QStringList d;
        if (n.mode != mode)
            d << QStringLiteral("Modus %1").arg(int(n.mode));
        if (n.seite != seite)
            d << QStringLiteral("Seite ") + n.seite;
        if (n.modal != modal)
            d << QStringLiteral("Dialog");
        if (n.adressen != adressen)
            d << QStringLiteral("Adresse");
        if (n.ablage != ablage)
            d << QStringLiteral("Zwischenablage");
        if (n.listeNeu != listeNeu)
            d << QStringLiteral("Liste");
        if (n.fenster != fenster)
            d << QStringLiteral("Fenster");
        if (n.werkzeuge != werkzeuge || n.werkzeugText != werkzeugText)
            d << QStringLiteral("Werkzeugseite");
        if (n.datensatz != datensatz)
            d << QStringLiteral("Datensatz");
        if (n.marken != marken)
            d << QStringLiteral("Markierung");
        if (n.unterMenue != unterMenue)
            d << QStringLiteral("Untermenü");
        if (n.haken != haken)
            d << QStringLiteral("Haken");
        if (n.titel != titel)
            d << QStringLiteral("Titel");
        if (n.seiten != seiten)
            d << QStringLiteral("Seitenwahl");
        if (n.temp != temp)
            d << QStringLiteral("temporäre Liste");
        if (n.nachfragen != nachfragen)
            d << QStringLiteral("Aufnahmejahr");
        if (n.gesperrt != gesperrt)
            d << QStringLiteral("Sperre");
        if (n.optionen != optionen)
            d << QStringLiteral("Einstellungsseite");
        if (n.autoBerechnung != autoBerechnung)
            d << QStringLiteral("automatische Prozesse");
        return d;
    }
};

// Findings of the walk not mended yet, each with what is known of it. The test prints every one it
// meets and fails on anything else; an entry goes once its finding is mended.
const std::vector<std::pair<const char *, const char *>> kOffen = {};

struct Fall
{
    SchoolForm form;
    const char *login;
};

class AktionsZensus : public ::testing::TestWithParam<Fall>
{
public:
    static void TearDownTestSuite() { ZensusSchulen::freigeben(); }

protected:
    void SetUp() override
    {
        for (const char *schema : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(schema), &m_adressen, "oeffnen");
    }
    void TearDown() override
    {
        for (const char *schema : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(schema));
    }

    Bild aufnehmen()
    {
        Bild b;
        b.mode = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED;
        TRibbon *r = m_fenster->Ribbon();
        b.seite = r && r->activePage() ? r->activePage()->caption() : QString();
        b.modal = m_modal;
        b.adressen = m_adressen.anzahl;
        b.ablage = QGuiApplication::clipboard()->text();
        b.listeNeu = m_listeNeu;
        // one pass over all widgets for the windows (as topLevelWidgets picks them) and the options
        const QWidgetList alle = QApplication::allWidgets();
        QWidgetList fenster;
        for (QWidget *w : alle) {
            if (w->isWindow() && w->windowType() != Qt::Desktop)
                fenster << w;
            if (auto *o = qobject_cast<optionen::Tfrm_TessilOptionen *>(w))
                b.optionen = int(o->AktuelleSeite());
        }
        for (QWidget *w : std::as_const(fenster))
            if (w->isVisible() && w != m_fenster && !qobject_cast<QMenu *>(w) && !w->inherits("QTipLabel"))
                ++b.fenster;
        auto *tools = m_fenster->findChild<QWidget *>(QStringLiteral("layTools"));
        b.werkzeuge = tools && tools->isVisible();
        if (auto *l = tools ? tools->findChild<QLabel *>(QStringLiteral("lblToolsErklaerung")) : nullptr)
            b.werkzeugText = l->text();
        b.datensatz = DM1 ? int(DM1->qrySchueler->state()) : 0;
        b.marken = MarkierteSchueler().Count();
        if (TBackstageMenues *m = m_fenster->BackstageMenues(); m && m->UnterMenu()) {
            for (int i = 0; i < m->UnterMenu()->Items().Count(); ++i)
                b.unterMenue += m->UnterMenu()->Items()[i]->Text() + QLatin1Char('|');
            // the entry the menu marks as current (the settings entries set it themselves)
            if (const TBackStageMenuItem *c = m->UnterMenu()->ItemCurrent())
                b.unterMenue += QStringLiteral("*") + c->Text();
        }
        for (QAction *a : m_fenster->Aktionen()->Aktionen())
            b.haken += a->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        b.titel = m_fenster->windowTitle();
        // The page each visible page control shows (card pages, the docked settings ...): the tab
        // controls, then the stacks, each in the window's tree order.
        QString tabs, stapel;
        seitenSammeln(m_fenster, wegeZuFenstern(fenster), tabs, stapel);
        b.seiten = tabs + stapel;
        b.temp = TempSchuelerListe().Count();

        b.nachfragen = m_fenster->SchuelerListe()->FSchuljahrNachfragen;
        // A school where the checks find nothing shows nothing: the processes note their run.
        if (m_autoBerechnungLesen && DM1 && DM1->connection())
            b.autoBerechnung =
                DM1->connection()->scalar(QStringLiteral("select AutoBerechnung from Tessil_Verwaltung")).toString();
        if (DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty())
            if (db::Field *f = DM1->qrySchueler->findField(QStringLiteral("Gesperrt")))
                b.gesperrt = f->asString();
        return b;
    }

    // The widgets on the way from the main window to each visible window of its own below it.
    QSet<const QWidget *> wegeZuFenstern(const QWidgetList &fenster) const
    {
        QSet<const QWidget *> wege;
        for (QWidget *w : fenster) {
            if (w == m_fenster || !w->isVisible())
                continue;
            QList<const QWidget *> weg;
            const QWidget *p = w;
            for (; p && p != m_fenster; p = p->parentWidget())
                weg << p;
            if (p)
                for (const QWidget *q : std::as_const(weg))
                    wege.insert(q);
        }
        return wege;
    }

    // Walks the tree as findChildren does, past what nobody sees: below a hidden widget only a
    // window of its own can be visible, and the way to each of them is in `wege`. Only widgets
    // hold widgets.
    static void seitenSammeln(const QWidget *w, const QSet<const QWidget *> &wege, QString &tabs, QString &stapel)
    {
        for (QObject *o : w->children()) {
            if (!o->isWidgetType())
                continue;
            const auto *k = static_cast<const QWidget *>(o);
            const bool sichtbar = k->isVisible();
            if (!sichtbar && !wege.contains(k))
                continue;
            if (sichtbar) {
                if (const auto *tab = qobject_cast<const QTabWidget *>(k))
                    tabs += QString::number(tab->currentIndex());
                if (const auto *s = qobject_cast<const QStackedWidget *>(k))
                    stapel += QString::number(s->currentIndex());
            }
            seitenSammeln(k, wege, tabs, stapel);
        }
    }

    // Back to the student list (or the mode given) with nothing open, before each action.
    void zuruecksetzen(TMainFormMode modus = MODE_Schueler)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_fenster && !qobject_cast<QMenu *>(w))
                w->hide();
        if (DM1 && DM1->qrySchueler->state() != db::DatasetState::Browse &&
            DM1->qrySchueler->state() != db::DatasetState::Inactive)
            DM1->qrySchueler->cancel();
        if (auto *tools = m_fenster->findChild<QWidget *>(QStringLiteral("layTools")))
            tools->hide();
        QGuiApplication::clipboard()->clear();
        // the standard selection again, after an action filtered the list (recycle bin, marked ...)
        if (AktSchueler && AktSchueler->FilterTyp() != ftStandard)
            m_fenster->Aktionen()->Ausfuehren(m_fenster->Aktionen()->Aktion(QStringLiteral("Act_Auswahl_StandArt")));
        if (DM1 && DM1->qrySchueler->isActive())
            DM1->qrySchueler->first();
        if (m_fenster->Ribbon())
            m_fenster->Ribbon()->setActivePage(QStringLiteral("Schüler"));
        // a form left refusing to close would run the next action in the wrong mode
        if (ModeSwitcher())
            EXPECT_TRUE(ModeSwitcher()->setMode(modus))
                << "the form of mode " << int(ModeSwitcher()->Mode()) << " refused to close";
        // the panes answer their posted messages, which may post again
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The mode an action works in, when the census names one.
    static TMainFormMode modusFuer(const QString &name)
    {
        for (const TZensusRegel *r : ZensusRegelnFuer(name))
            if (r->grund == TZensusGrund::Modus)
                return r->modus;
        return MODE_Schueler;
    }

    // Shows the card page that holds the widget (and the page of each tab control on the way).
    void karteZeigen(QWidget *w)
    {
        for (QWidget *p = w; p && p != m_fenster; p = p->parentWidget())
            if (auto *tab = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (tab->indexOf(p) >= 0)
                    tab->setCurrentWidget(p);
        QApplication::processEvents();
    }

    // Runs it and says what changed; empty: nothing did.
    QStringList laufen(const std::function<void()> &tun)
    {
        const Bild vorher = aufnehmen();
        tun();
        QApplication::processEvents();
        return vorher.unterschiede(aufnehmen());
    }

    static bool rechtFehlt(const TZensusRegel &r)
    {
        return r.recht == RechtAdmin ? !MtnUser->IsAdmin() : !(MtnUser->IsAdmin() || MtnUser->Darf(r.recht));
    }

    // The reason that holds for a hidden or disabled table action; empty: none.
    QString grundFuer(const QString &name, const TAktionsZeile *z)
    {
        if (z && !AktionErlaubt(*z, *m_fenster->AktionsHost()))
            return QStringLiteral("Recht");
        for (const TZensusRegel *r : ZensusRegelnFuer(name)) {
            switch (r->grund) {
            case TZensusGrund::Recht:
                if (rechtFehlt(*r))
                    return QStringLiteral("Recht");
                break;
            case TZensusGrund::Schulform:
                if (SchulformGrundGilt(*r, m_sf))
                    return QStringLiteral("Schulform");
                break;
            case TZensusGrund::Modus:
                if (ModeSwitcher()->Mode() != r->modus)
                    return QStringLiteral("Modus");
                break;
            case TZensusGrund::Installation:
                if (!(TessilSettings && TessilSettings->FIstZentral))
                    return QStringLiteral("Installation");
                break;
            case TZensusGrund::Fehlt:
            case TZensusGrund::Zustand:
            case TZensusGrund::OhneWirkung:
                return ZensusGrundText(r->grund);
            }
        }
        return {};
    }

    void pruefen(const QString &wo, const QString &name, bool sichtbar, bool aktiv, const TAktionsZeile *z,
                 const std::function<void()> &tun, TMainFormMode modus = MODE_Schueler)
    {
        ++m_gesehen;
        if (!sichtbar || !aktiv) {
            if (grundFuer(name, z).isEmpty())
                m_fehler << QStringLiteral("%1 %2: %3 ohne Grund").arg(wo, name, sichtbar ? "gesperrt" : "verborgen");
            return;
        }
        zuruecksetzen(modus);
        vorbereiten(name);
        if (m_vor)
            std::exchange(m_vor, {})();
        QApplication::processEvents();
        const QStringList wirkung = laufen(tun);
        ++m_gelaufen;
        const std::vector<const TZensusRegel *> regeln = ZensusRegelnFuer(name);
        const bool ohne = std::any_of(regeln.begin(), regeln.end(), [this](const TZensusRegel *r) {
            return r->grund == TZensusGrund::OhneWirkung || r->grund == TZensusGrund::Zustand ||
                   r->grund == TZensusGrund::Fehlt || (r->grund == TZensusGrund::Recht && rechtFehlt(*r));
        });
        if (wirkung.isEmpty() && !ohne && !m_erreicht)
            m_fehler << QStringLiteral("%1 %2: ohne Wirkung").arg(wo, name);
        if (z && z->art == TAktionsArt::Modus && !ohne) {
            const TModusZeile &mz = ModusZeile(z->mode);
            if (ModeSwitcher()->Mode() != z->mode)
                m_fehler << QStringLiteral("%1 %2: Modus %3 statt %4")
                                .arg(wo, name)
                                .arg(int(ModeSwitcher()->Mode()))
                                .arg(int(z->mode));
            else if (mz.formArt && !mz.modal && !ModeSwitcher()->Formular(QString::fromLatin1(mz.formArt)))
                m_fehler << QStringLiteral("%1 %2: Modus ohne Formular").arg(wo, name);
        }
    }

    // What an action needs to have something to do: a record being edited, a marked student.
    void vorbereiten(const QString &name)
    {
        if (name == QLatin1String("Act_SchuelerEd_APply") || name == QLatin1String("Act_SchuelerEd_Cancel"))
            DM1->qrySchueler->edit();
        TSchuelerListe *liste = m_fenster->SchuelerListe();
        if (name.startsWith(QLatin1String("mnuAuswahl"))) {
            MarkierteSchueler().Clear();
            liste->Markierte().Hinzufuegen(qint32(liste->AktuelleID()));
        }
        // the temporary list outlives the window: empty for adding, with the student for removing
        if (name == QLatin1String("Act_Auswahl_TempListAdd") || name == QLatin1String("mniSuSTempListAdd"))
            TempSchuelerListe().Clear();
        if (name == QLatin1String("Act_Auswahl_TempListDel"))
            TempSchuelerListe().Add(qint32(liste->AktuelleID()));
        if (name == QLatin1String("Act_SchuelerEd_Unlock"))
            AktSchueler->Sperren();
        if (name == QLatin1String("Act_RepOrts_ShowAsDetails"))
            m_fenster->Aktionen()->Aktion(QStringLiteral("Act_RepOrts_ShowAsList"))->trigger();
        if (name == QLatin1String("Act_SchuelerEd_IndData"))
            m_fenster->Kartei()->Kartei->setCurrentIndex(1);
        if (name == QLatin1String("Act_Extras_AufnahmeYear_Reset"))
            liste->FSchuljahrNachfragen = false;
        m_autoBerechnungLesen = name == QLatin1String("Act_Extras_AutoProcess_StArt");
        if (m_autoBerechnungLesen)
            DM1->connection()->execute(QStringLiteral("update Tessil_Verwaltung set AutoBerechnung=NULL"));
        if (name == QLatin1String("Act_Erzieherdaten_InZwischenablage") || name == QLatin1String("mniErzAdresseKopieren"))
            karteZeigen(m_fenster->Kartei()->findChild<QWidget *>(QStringLiteral("grdErz")));
        if (name.startsWith(QLatin1String("pmnuEditor/")))
            karteZeigen(m_fenster->Kartei()->findChild<QWidget *>(name.mid(11)));
    }

    Tfrm_Hauptformular *m_fenster = nullptr;
    TSchulForm m_sf = sfGY;
    ZensusAdressen m_adressen;
    int m_modal = 0;
    int m_listeNeu = 0;
    int m_gesehen = 0;
    int m_gelaufen = 0;
    QStringList m_fehler;
    // A forwarded action reached a form that knew it.
    bool m_erreicht = false;
    bool m_autoBerechnungLesen = false;
    // Runs after the reset, before the picture the action is compared with.
    std::function<void()> m_vor;
};

TEST_P(AktionsZensus, JedeAktionZeigtSichUndWirktOderHatIhrenGrund)
{
    const Fall fall = GetParam();
    QString fehler;
    bool ohneServer = false;
    DemoSitzung *demo = ZensusSchulen::holen(fall.form, &fehler, &ohneServer);
    if (!demo) {
        if (ohneServer)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << fehler.toStdString();
    }
    for (const ovrak::DemoAccount &k : ::test::demoAccounts())
        if (k.login == QLatin1String(fall.login)) {
            demo->login = k.login;
            demo->password = k.password;
        }
    ASSERT_EQ(demo->login, QLatin1String(fall.login));
    m_sf = schulformVon(fall.form);

    // The options and the own school's forms as the program registers them (other tests of this
    // program put stand-ins there); what was registered comes back afterwards.
    std::vector<std::pair<QString, TModusFormularFabrik>> vorher;
    for (const char *art : {"Tfrm_TessilOptionen", "TFrm_EigeneSchule"})
        vorher.emplace_back(QString::fromLatin1(art), ModusFormularFabrik(QString::fromLatin1(art)));
    const auto zurueck = qScopeGuard([&vorher] {
        for (const auto &[art, fabrik] : vorher)
            if (fabrik)
                ModusFormularRegistrieren(art, fabrik);
            else
                ModusFormularAbmelden(art);
    });
    ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"), optionen::OptionenModusFormularErzeugen);
    mainwindow::EigeneSchuleModusRegistrieren();
    DemoAnmeldung anmeldung(*demo);
    // Questions are declined, dialogs cancelled: the walk changes nothing it is not asked to.
    anmeldung.meldungAntwort = [this](const QString &text) {
        ++m_modal;
        return int(text.endsWith(u'?') ? ui::mrCancel : ui::mrOk);
    };
    anmeldung.weitere = [this](const ui::ModalRequest &r) -> std::optional<QVariant> {
        ++m_modal;
        switch (r.kind) {
        case ui::ModalRequest::Dialog:
            return int(QDialog::Rejected);
        case ui::ModalRequest::Print:
            return false;
        case ui::ModalRequest::Color:
        case ui::ModalRequest::Text:
            return QVariant();
        case ui::ModalRequest::OpenFileNames:
            return QStringList();
        default:
            return QString();
        }
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    m_fenster = &anmeldung.fenster();
    TAktionsTabelle *t = m_fenster->Aktionen();
    ASSERT_NE(t, nullptr);
    // The list read anew: a reset, or its rows replaced under the same columns.
    if (DataGrid *g = m_fenster->SchuelerListe()->grdSchueler; g && g->model()) {
        QObject::connect(g->model(), &QAbstractItemModel::modelReset, m_fenster, [this] { ++m_listeNeu; });
        if (db::DatasetModel *m = g->datasetModel())
            QObject::connect(m, &db::DatasetModel::rowsReplaced, m_fenster, [this] { ++m_listeNeu; });
    }

    // The action table.
    for (const TAktionsZeile &z : AktionsTabelle()) {
        const QString name = QString::fromLatin1(z.name);
        QAction *a = t->Aktion(name);
        ASSERT_NE(a, nullptr) << z.name;
        const TMainFormMode modus = modusFuer(name);
        zuruecksetzen(modus);
        // A forwarded action must reach a form that knows it; the others run as clicked.
        if (z.art == TAktionsArt::Formular) {
            const QString form = QString::fromLatin1(z.formArt ? z.formArt : ModusZeile(modus).formArt);
            QStringList formen{form};
            if (name == QLatin1String("Act_Katalog_NurSichtbar"))
                formen = QStringList{QStringLiteral("Tfrm_BasisListe_Bearbeiten"), QStringLiteral("TFrm_KlassenBearbeiten"),
                                     QStringLiteral("TFrm_JahrgaengeBearbeiten"), QStringLiteral("TFrm_FaecherBearbeiten")};
            m_erreicht = false;
            pruefen(QStringLiteral("Aktion"), name, a->isVisible(), a->isEnabled(), &z,
                    [this, formen, name] {
                        for (const QString &f : formen)
                            if (m_fenster->AktionsHost()->FormularAktion(f, name))
                                m_erreicht = true;
                    },
                    modus);
            if (a->isVisible() && a->isEnabled() && !m_erreicht)
                m_fehler << QStringLiteral("Aktion %1: kein Formular kennt sie").arg(name);
            m_erreicht = false;
            continue;
        }
        pruefen(QStringLiteral("Aktion"), name, a->isVisible(), a->isEnabled(), &z, [a] {
            a->trigger();
        }, modus);
    }

    // The ribbon pages.
    TRibbon *ribbon = m_fenster->Ribbon();
    for (TRibbonPage *p : ribbon->pages()) {
        const QString name = p->objectName().isEmpty() ? p->caption() : p->objectName();
        // From the page "Schüler" to each other page, and from "Kataloge" back to it.
        if (p->caption() == QStringLiteral("Schüler"))
            m_vor = [ribbon] { ribbon->setActivePage(ribbon->page(QStringLiteral("Kataloge"))); };
        pruefen(QStringLiteral("Seite"), name, ribbon->isPageVisible(p), true, nullptr,
                [ribbon, p] { ribbon->setActivePage(p); });
        m_vor = {};
    }

    // The backstage: each main entry, then each text entry of its sub-menu.
    TBackstageMenues *menues = m_fenster->BackstageMenues();
    ASSERT_NE(menues, nullptr);
    TBackstageMenu *haupt = menues->HauptMenu();
    for (int i = 0; i < haupt->Items().Count(); ++i) {
        TBackStageMenuItem *eintrag = haupt->Items()[i];
        const QString text = eintrag->Text();
        if (eintrag->Divider() || text == QLatin1String("Programm beenden"))
            continue;
        const QString name = QStringLiteral("Verwaltung/") + text;
        pruefen(QStringLiteral("Backstage"), name, eintrag->Visible(), eintrag->Enabled(), nullptr, [haupt, eintrag] {
            haupt->setItemCurrent(eintrag);
            haupt->OnItemClick(eintrag);
        });
        if (!eintrag->Visible())
            continue;
        TBackstageMenu *unter = menues->UnterMenu();
        // The text entries; an entry of an action is that action's and shows only when it does.
        zuruecksetzen();
        haupt->setItemCurrent(eintrag);
        haupt->OnItemClick(eintrag);
        QStringList texte;
        for (int j = 0; j < unter->Items().Count(); ++j) {
            TBackStageMenuItem *u = unter->Items()[j];
            if (u->Divider() || u->IsSubTitle())
                continue;
            if (QAction *a = u->Action())
                EXPECT_TRUE(a->isVisible()) << name.toStdString() << "/" << u->Text().toStdString();
            else
                texte << u->Text();
        }
        const auto klicken = [haupt, eintrag, unter](const QString &text) {
            haupt->setItemCurrent(eintrag);
            haupt->OnItemClick(eintrag);
            for (int j = 0; j < unter->Items().Count(); ++j)
                if (unter->Items()[j]->Text() == text) {
                    unter->OnItemClick(unter->Items()[j]);
                }
        };
        for (int j = 0; j < texte.size(); ++j) {
            // from a neighbouring entry, so that the entry has something to change
            const QString vorher = texte.value(j == 0 ? 1 : 0);
            if (!vorher.isEmpty())
                m_vor = [klicken, vorher] { klicken(vorher); };
            pruefen(QStringLiteral("Backstage"), name + QLatin1Char('/') + texte[j], true, true, nullptr,
                    [klicken, t = texte[j]] { klicken(t); });
            m_vor = {};
        }
    }

    // The catalogue menu: entries of an action are that action's; the others open their editor.
    TBackstageMenu *kataloge = menues->KatalogMenu();
    for (int i = 0; i < kataloge->Items().Count(); ++i) {
        TBackStageMenuItem *k = kataloge->Items()[i];
        if (k->Divider() || k->IsSubTitle())
            continue;
        if (QAction *a = k->Action()) {
            if (!a->isVisible())
                m_fehler << QStringLiteral("Kataloge %1: Eintrag einer verborgenen Aktion").arg(k->Text());
            continue;
        }
        zuruecksetzen();
        pruefen(QStringLiteral("Kataloge"), QStringLiteral("Kataloge/") + k->Text(), k->Visible(), k->Enabled(),
                nullptr, [kataloge, k] { kataloge->OnItemClick(k); });
    }

    // The pop-ups of the list and the card.
    QMenu *liste = m_fenster->SchuelerListe()->mnuSchueler;
    QList<QAction *> popups;
    emit liste->aboutToShow();
    popups << liste->actions();
    if (auto *erz = m_fenster->Kartei()->findChild<QWidget *>(QStringLiteral("grdErz")))
        popups << erz->actions();
    for (QAction *a : popups) {
        if (a->isSeparator() || a->menu())
            continue;
        zuruecksetzen();
        emit liste->aboutToShow();
        const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
        pruefen(QStringLiteral("Popup"), name, a->isVisible(), a->isEnabled(), AktionsZeile(name), [a] {
            a->trigger();
        });
    }

    // "Editor aufrufen" of each remark memo, on its page.
    for (auto *memo : m_fenster->Kartei()->findChildren<QPlainTextEdit *>()) {
        QAction *e = memo->findChild<QAction *>(QStringLiteral("pmnuEditor"));
        if (!e)
            continue;
        const QString name = QStringLiteral("pmnuEditor/") + memo->objectName();
        zuruecksetzen();
        vorbereiten(name);
        pruefen(QStringLiteral("Popup"), name, memo->isVisible(), e->isEnabled(), nullptr,
                [e] { e->trigger(); });
    }

    // The file menu: its backstage entries, the printer, the info.
    QMenu *datei = qobject_cast<QMenu *>(m_fenster->actProgrammBeenden->associatedObjects().value(0));
    ASSERT_NE(datei, nullptr);
    emit datei->aboutToShow();
    // the backstage's entries only for a user who has the page "Verwaltung" it opens over
    const TRibbonPage *verwaltung = m_fenster->Ribbon()->page(QStringLiteral("Verwaltung"));
    if (verwaltung && m_fenster->Ribbon()->isPageVisible(verwaltung))
        EXPECT_GT(datei->actions().size(), 5);
    else
        EXPECT_EQ(datei->actions().size(), 5); // printer, info, end and their separators
    for (QAction *a : datei->actions()) {
        if (a->isSeparator() || a == m_fenster->actProgrammBeenden)
            continue;
        zuruecksetzen();
        emit datei->aboutToShow();
        const QString name = QStringLiteral("Datei/") + a->text();
        QAction *jetzt = nullptr;
        for (QAction *b : datei->actions())
            if (b->text() == a->text())
                jetzt = b;
        pruefen(QStringLiteral("Datei"), name, jetzt && jetzt->isVisible(), jetzt && jetzt->isEnabled(), nullptr,
                [jetzt] { jetzt->trigger(); });
    }

    QStringList unerklaert;
    for (const QString &f : std::as_const(m_fehler)) {
        const auto offen = std::find_if(kOffen.begin(), kOffen.end(), [&f](const auto &o) {
            return f.startsWith(QString::fromUtf8(o.first));
        });
        if (offen == kOffen.end())
            unerklaert << f;
        else
            std::cout << "[ OFFEN    ] " << f.toStdString() << " (" << offen->second << ")\n";
    }
    EXPECT_TRUE(unerklaert.isEmpty()) << unerklaert.join(u'\n').toStdString();
    EXPECT_GT(m_gelaufen, 40) << m_gesehen;
    zuruecksetzen();
    // The end entry closes the window without asking.
    const int fragen = m_modal;
    m_fenster->actProgrammBeenden->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(m_fenster->isVisible());
    EXPECT_EQ(m_modal, fragen);
}

std::string fallName(const ::testing::TestParamInfo<Fall> &info)
{
    return ovrak::demo::schoolFormName(info.param.form).toStdString() + "_" + info.param.login;
}

const Fall kFaelle[] = {
#define ZENSUS_FORM(f)                                                                                       \
    {SchoolForm::f, "Admin"}, {SchoolForm::f, "Sekretariat"}, {SchoolForm::f, "Schulleitung"},              \
        {SchoolForm::f, "Klassenlehrer"}, {SchoolForm::f, "Fachlehrer"}
    ZENSUS_FORM(G), ZENSUS_FORM(R), ZENSUS_FORM(GE), ZENSUS_FORM(GY), ZENSUS_FORM(BK), ZENSUS_FORM(WB),
    ZENSUS_FORM(BA)
#undef ZENSUS_FORM
};

INSTANTIATE_TEST_SUITE_P(Schulen, AktionsZensus, ::testing::ValuesIn(kFaelle), fallName);

// The written reasons name only actions of the table or entries the walk meets, and the printed
// list has one line per action.
TEST(AktionsZensusListe, GruendeNennenVorhandeneAktionenUndDieListeJedeAktion)
{
    for (const TZensusRegel &r : ZensusRegeln()) {
        const QString name = QString::fromUtf8(r.name);
        const bool bekannt = AktionsZeile(name) || name.startsWith(QLatin1String("mni")) ||
                             name.startsWith(QLatin1String("pmnuEditor/")) ||
                             name.startsWith(QLatin1String("Verwaltung/")) ||
                             name.startsWith(QLatin1String("tbpg"));
        EXPECT_TRUE(bekannt) << r.name;
        EXPECT_FALSE(QString::fromUtf8(r.text).isEmpty()) << r.name;
        if (r.grund == TZensusGrund::Modus) {
            EXPECT_NE(int(r.modus), int(MODE_UNDEFINED)) << r.name;
        }
    }
    const QStringList zeilen = ZensusListe().split(u'\n', Qt::SkipEmptyParts);
    for (const TAktionsZeile &z : AktionsTabelle()) {
        const auto treffer = std::count_if(zeilen.begin(), zeilen.end(), [&z](const QString &l) {
            return l.startsWith(QString::fromLatin1(z.name) + u'\t');
        });
        EXPECT_EQ(treffer, 1) << z.name;
    }
    const QString *konfession = nullptr;
    for (const QString &l : zeilen)
        if (l.startsWith(QLatin1String("Act_Extras_PassNumbers_Delete\t")))
            konfession = &l;
    ASSERT_NE(konfession, nullptr);
    EXPECT_TRUE(konfession->contains(QStringLiteral("nur Administratoren")));
}

} // namespace aktionszensus_test

#include "aktionszensus_test.moc"
