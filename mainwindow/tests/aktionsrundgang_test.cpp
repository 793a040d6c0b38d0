/*
 * Drives the real main window through a signed-in session on a freshly built demo school and
 * triggers the actions it shows, one after the other, starting each from the student list. A modal
 * answerer plays the user: it fills in the sign-in window and turns down the other requests, while
 * a URL handler catches addresses that would open outside the program. The window is set up by
 * hand in two steps, session first and then the window's contents, and hidden actions are checked
 * before the walk begins. Answerer and URL handlers are process-wide and are taken back at the
 * end.
 */
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/backstagemenu.h"
#include "signin/loginwindow.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

using namespace sessiontest;
using namespace mainwindow;

// Keeps the addresses the help actions open instead of starting a browser.
class AdressFaenger : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> adressen;
public slots:
    // QDesktopServices calls this slot by the name given as a string in setUrlHandler. Renaming it
    // or changing its QUrl parameter still compiles, but the addresses no longer arrive here.
    void oeffnen(const QUrl &url) { adressen << url; }
};

namespace {

// isVisibleTo(ribbon) asks whether the button would show if the ribbon did, so a hidden page or
// group in between makes it count as not visible.
bool imRibbonSichtbar(TRibbon *ribbon, QAction *a)
{
    // An action can have several buttons, so a hidden one does not end the search.
    for (QToolButton *b : ribbon->findChildren<QToolButton *>())
        if (b->defaultAction() == a && b->isVisibleTo(ribbon))
            return true;
    return false;
}

// Items without an action, such as plain sub-menu entries, are passed over; wo only names the menu
// in the failure text.
void unsichtbareNichtImMenue(TBackstageMenu *menu, const char *wo)
{
    // A main entry need not have opened a sub-menu, so a null menu passes.
    if (!menu)
        return;
    for (int i = 0; i < menu->Items().Count(); ++i)
        if (QAction *a = menu->Items()[i]->Action()) {
            EXPECT_TRUE(a->isVisible()) << wo << ": " << a->objectName().toStdString();
        }
}

// The whole action table in the signed-in program on the demo school: every visible action runs
// once with every question answered No or Cancel, a mode action lands in its mode, and a hidden
// action is neither on the ribbon nor in the backstage menus.
TEST(AktionsRundgang, JedeSichtbareAktionImLaufendenProgramm)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    QStringList gefragt;
    // The two casts come before the switch on r.kind, so message boxes get No and the sign-in
    // window gets its credentials whatever kind the request names. A null r.dialog fails both
    // casts and falls through to the switch.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            gefragt << box->Msg();
            return int(ui::mrNo);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        // Each kind is cancelled in the type its caller reads: a dialog code, false, an invalid
        // QColor, an empty QVariant or an empty string.
        switch (r.kind) {
        case ui::ModalRequest::Dialog:
            gefragt << (r.dialog ? r.dialog->windowTitle() : r.caption);
            return int(QDialog::Rejected);
        case ui::ModalRequest::Print:
            return false;
        case ui::ModalRequest::Color:
            return QColor();
        case ui::ModalRequest::Text:
            return QVariant();
        default:
            gefragt << r.caption;
            return QString();
        }
    });
    AdressFaenger faenger;
    for (const char *schema : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(schema), &faenger, "oeffnen");
    {
        // Window and modules live in this inner block so that they are destroyed while the
        // answerer and the URL handlers are still set; a question asked during their teardown is
        // answered too.
        TKatalogEditorHost catalogHost;
        SetCatalogHost(&catalogHost);
        ProgramModules modules;
        installServerClientFactory();
        Tfrm_Hauptformular fenster;
        // The test calls SitzungStarten and FensterEinrichten itself, so that each result can be
        // asserted with the questions asked so far.
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << gefragt.join(u'|').toStdString();
        ASSERT_TRUE(fenster.FensterEinrichten()) << gefragt.join(u'|').toStdString();
        QApplication::processEvents();
        TAktionsTabelle *t = fenster.Aktionen();
        ASSERT_NE(t, nullptr);
        TRibbon *ribbon = fenster.Ribbon();

        int programmBeenden = 0;
        TBackstageMenues *menues = BackstageEinrichten(&fenster, nullptr, [&] { ++programmBeenden; });
        ASSERT_NE(menues, nullptr);

        // Hidden actions: not on the ribbon, not in a backstage menu (each sub-menu opened once).
        int verborgen = 0;
        for (const TAktionsZeile &z : AktionsTabelle()) {
            QAction *a = t->Aktion(QString::fromLatin1(z.name));
            ASSERT_NE(a, nullptr) << z.name;
            if (a->isVisible())
                continue;
            ++verborgen;
            EXPECT_FALSE(imRibbonSichtbar(ribbon, a)) << z.name;
        }
        EXPECT_GT(verborgen, 0);
        unsichtbareNichtImMenue(menues->HauptMenu(), "Hauptmenü");
        unsichtbareNichtImMenue(menues->KatalogMenu(), "Kataloge");
        TBackstageMenu *haupt = menues->HauptMenu();
        for (int i = 0; i < haupt->Items().Count(); ++i) {
            TBackStageMenuItem *eintrag = haupt->Items()[i];
            // Clicking this entry would end the program in the middle of the walk; the counter
            // below confirms that no other entry does so.
            if (eintrag->Text() == QLatin1String("Programm beenden"))
                continue;
            haupt->setItemCurrent(eintrag);
            menues->BackstageMainMenuItemClick(eintrag);
            QApplication::processEvents();
            unsichtbareNichtImMenue(menues->UnterMenu(), eintrag->Text().toUtf8().constData());
        }
        EXPECT_EQ(programmBeenden, 0);

        // Every visible action once, from the student list.
        QStringList gelaufen;
        for (const TAktionsZeile &z : AktionsTabelle()) {
            const QString name = QString::fromLatin1(z.name);
            QAction *a = t->Aktion(name);
            // The previous action may have left another mode, and visibility is read after this
            // switch because it can differ by then.
            ModeSwitcher()->setMode(MODE_Schueler);
            QApplication::processEvents();
            if (!a->isVisible() || !a->isEnabled())
                continue;
            // Cleared per action, so a failure lists just the questions this action asked.
            gefragt.clear();
            t->Ausfuehren(a);
            QApplication::processEvents();
            gelaufen << name;
            if (z.art == TAktionsArt::Modus) {
                EXPECT_EQ(int(ModeSwitcher()->Mode()), int(z.mode))
                    << z.name << " " << gefragt.join(u'|').toStdString();
            }
            // A record left open by the action is dropped before the next one.
            if (DM1 && DM1->qrySchueler->state() != db::DatasetState::Browse &&
                DM1->qrySchueler->state() != db::DatasetState::Inactive)
                DM1->qrySchueler->cancel();
        }
        EXPECT_GT(gelaufen.size(), 30) << gelaufen.join(u',').toStdString();
        // The window survived the walk and still shows the student list.
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        EXPECT_TRUE(fenster.isVisible());
        EXPECT_TRUE(DM1 && DM1->qrySchueler->isActive());

        fenster.actProgrammBeenden->trigger();
        destroyDmProvider();
        // The catalogue host is a local of this block, so the global pointer is cleared before the
        // object goes.
        SetCatalogHost(nullptr);
    }
    for (const char *schema : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(schema));
    // The answerer holds references to demo and gefragt and must not outlive this function.
    ui::setModalAnswerer({});
}

} // namespace

#include "aktionsrundgang_test.moc"
