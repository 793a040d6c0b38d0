// The student card as the office uses it, in the signed-in program on the demo school: what is
// typed and saved with "Übernehmen", what the status line shows after a save and a class filter,
// and the own school's preview.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/individualdaten.h"
#include "mainwindow/hauptformular_katalog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/stammdatenmodi_schulorganisation.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/printbuttons.h"
#include "students/schueler.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

class KartenRundgang : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = 60;
        DEMO_AUFBAUEN(demo, options);
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        anmeldung = std::make_unique<DemoAnmeldung>(demo, QSize(1366, 768));
        ASSERT_TRUE(anmeldung->starten()) << anmeldung->meldungen.join(u'|').toStdString();
        fenster = &anmeldung->fenster();
        // typed input goes to the focused edit of the active window
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster));
    }
    void TearDown() override { anmeldung.reset(); }

    // The list on the student and the individual-data page open.
    void zeige(qint64 id)
    {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
        auto *kartei = fenster->findChild<QTabWidget *>(QStringLiteral("Kartei"));
        kartei->setCurrentWidget(kartei->findChild<QWidget *>(QStringLiteral("tsIndivIDual")));
        QApplication::processEvents();
    }
    void tippen(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
    }
    // The own school's form as the program registers it: the test program keeps only the modules
    // it names, and another test puts a stand-in under the form kind, which comes back when the
    // returned guard goes.
    auto schulFormularRegistrieren()
    {
        const QString schulArt = QStringLiteral("TFrm_EigeneSchule");
        auto zurueck = qScopeGuard([schulArt, vorher = ModusFormularFabrik(schulArt)] {
            if (vorher)
                ModusFormularRegistrieren(schulArt, vorher);
            else
                ModusFormularAbmelden(schulArt);
        });
        mainwindow::EigeneSchuleModusRegistrieren();
        return zurueck;
    }
    // "Übernehmen" of the ribbon: a tool button takes no focus, the edit keeps it.
    void uebernehmen()
    {
        mainwindow::TAktionsTabelle *t = fenster->Aktionen();
        t->Ausfuehren(t->Aktion(QStringLiteral("Act_SchuelerEd_APply")));
        QApplication::processEvents();
    }
    QVariant gespeichert(const char *spalte, qint64 id)
    {
        return c.scalar(QStringLiteral("select %1 from Schueler where ID=?").arg(QLatin1String(spalte)),
                        {id});
    }
    qint64 schuelerMit(const QString &bedingung)
    {
        return c
            .scalar(QStringLiteral("select min(ID) from Schueler where Status=2 and Geloescht='-' and ") +
                    bedingung)
            .toLongLong();
    }

    DemoSitzung demo;
    db::Connection c;
    std::unique_ptr<DemoAnmeldung> anmeldung;
    Tfrm_Hauptformular *fenster = nullptr;
};

TEST_F(KartenRundgang, ApplySavesTheInputThatStillHasTheFocus)
{
    const qint64 id = schuelerMit(QStringLiteral("HausNr is not null and Telefon is not null"));
    ASSERT_GT(id, 0);
    struct Fall
    {
        const char *control, *spalte, *eingabe;
    };
    const Fall faelle[] = {{"edHausNr", "HausNr", ""}, {"edTelefon", "Telefon", "0251 4711"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.control);
        zeige(id);
        auto *e = fenster->findChild<QLineEdit *>(QString::fromLatin1(f.control));
        ASSERT_TRUE(e);
        tippen(e, QString::fromLatin1(f.eingabe));
        uebernehmen();
        EXPECT_EQ(gespeichert(f.spalte, id).toString(), QString::fromLatin1(f.eingabe));
        EXPECT_EQ(DM1->qrySchueler->state(), db::DatasetState::Browse);
    }
}

TEST_F(KartenRundgang, AChangedStreetIsOfferedToTheGuardiansAtTheOldAddress)
{
    const qint64 id = schuelerMit(
        QStringLiteral("exists (select 1 from SchuelerErzAdr e where e.Schueler_ID=Schueler.ID and "
                       "e.ErzStrassenname=Schueler.Strassenname and e.ErzOrt_ID=Schueler.Ort_ID and "
                       "e.ErzHausNr=Schueler.HausNr)"));
    ASSERT_GT(id, 0) << "no guardian at the student's address";
    zeige(id);
    auto *adresse = fenster->findChild<mainwindow::TAdressInhalt *>();
    ASSERT_TRUE(adresse);
    tippen(adresse->cbxStatkueStrasse->lineEdit(), QStringLiteral("Neue Gartenstraße"));
    anmeldung->meldungen.clear();
    uebernehmen();
    EXPECT_TRUE(anmeldung->meldungen.contains(
        QStringLiteral("Sollen die geänderten Adressangaben auch bei den Erziehungsberechtigten, die die "
                       "gleiche ursprüngliche Adresse haben, aktualisiert werden?")))
        << anmeldung->meldungen.join(u'|').toStdString();
    EXPECT_EQ(gespeichert("Strassenname", id).toString(), QStringLiteral("Neue Gartenstraße"));
    EXPECT_GT(c.scalar(QStringLiteral("select count(*) from SchuelerErzAdr where Schueler_ID=? and "
                                      "ErzStrassenname='Neue Gartenstraße'"),
                       {id})
                  .toInt(),
              0);
}

TEST_F(KartenRundgang, AllFirstNamesAreShown)
{
    const qint64 id = schuelerMit(QStringLiteral("Zusatz like '% %'"));
    ASSERT_GT(id, 0) << "the demo school has no student with a second first name";
    zeige(id);
    auto *e = fenster->findChild<QLineEdit *>(QStringLiteral("edZusatz"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), gespeichert("Zusatz", id).toString());
}

TEST_F(KartenRundgang, StatusLineShowsTheNewChangeStampAndTheFilteredCount)
{
    const qint64 id = schuelerMit(QStringLiteral("HausNr is not null"));
    zeige(id);
    auto *info = fenster->findChild<QLabel *>(QStringLiteral("lblStatusInfo"));
    auto *schule = fenster->findChild<QLabel *>(QStringLiteral("lblStatusSchule"));
    ASSERT_TRUE(info && schule);
    ASSERT_TRUE(info->text().contains(QLatin1String("durch Admin"))) << info->text().toStdString();
    tippen(fenster->findChild<QLineEdit *>(QStringLiteral("edHausNr")), QStringLiteral("12a"));
    uebernehmen();
    EXPECT_TRUE(info->text().contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))
        << info->text().toStdString();
    EXPECT_TRUE(info->text().contains(demo.login)) << info->text().toStdString();

    const int alle = DM1->qrySchueler->recordCount();
    const QString klasse = DM1->qrySchueler->fieldByName(QStringLiteral("Klasse"))->asString();
    TSchuelerListe *liste = fenster->SchuelerListe();
    liste->ledAuswKlasse->setCurrentText(klasse);
    liste->btnStArtSearchClick();
    QApplication::processEvents();
    const int gefiltert = DM1->qrySchueler->recordCount();
    ASSERT_LT(gefiltert, alle);
    EXPECT_TRUE(schule->text().endsWith(QStringLiteral(" %1 Schüler/-innen").arg(gefiltert)))
        << schule->text().toStdString();
}

// A school number changed in the school's editor shows in the status line as soon as the editor
// is left; the line had named the old number until the student list was read again.
TEST_F(KartenRundgang, StatusLineNamesTheSchoolNumberChangedInTheSchoolsEditor)
{
    auto *schule = fenster->findChild<QLabel *>(QStringLiteral("lblStatusSchule"));
    ASSERT_TRUE(schule);
    const QString alt = EigeneSchuleObj->SchulNr();
    ASSERT_TRUE(schule->text().contains(QStringLiteral("(%1)").arg(alt))) << schule->text().toStdString();
    const QString neu = alt == QLatin1String("187241") ? QStringLiteral("187242") : QStringLiteral("187241");
    const auto zurueck = schulFormularRegistrieren();
    ModeSwitcher()->setMode(MODE_Schule_EDIT_BASISDATEN);
    QApplication::processEvents();
    // the editor's form may live outside the main window, its panel docked there
    QLineEdit *nr = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("edSchulNr"))
            nr = qobject_cast<QLineEdit *>(w);
    ASSERT_TRUE(nr);
    tippen(nr, neu);
    QTest::keyClick(nr, Qt::Key_Tab);
    ModeSwitcher()->setMode(MODE_KLASSE_EDIT);
    QApplication::processEvents();
    EXPECT_EQ(c.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toString(), neu);
    EXPECT_TRUE(schule->text().contains(QStringLiteral("(%1)").arg(neu))) << schule->text().toStdString();
    ModeSwitcher()->setMode(MODE_Schueler);
    QApplication::processEvents();
}

// A class renamed in the class editor is offered under its new name by the student list's class
// field once the editor is left; the field had kept the old name until the next sign-in.
TEST_F(KartenRundgang, ClassListOfTheStudentListFollowsARenamedClass)
{
    TSchuelerListe *liste = fenster->SchuelerListe();
    const qint64 id = c.scalar(QStringLiteral("select min(ID) from Klassen where Schuljahresabschnitts_ID=? "
                                              "and Sichtbar='+'"),
                               {EigeneSchuleObj->AktAbschnittID()})
                          .toLongLong();
    ASSERT_GT(id, 0);
    const QString alt = c.scalar(QStringLiteral("select Klasse from Klassen where ID=?"), {id}).toString();
    const QString neu = QStringLiteral("Z9");
    ASSERT_GE(liste->ledAuswKlasse->findText(alt), 0);
    ModeSwitcher()->setMode(MODE_KLASSE_EDIT);
    QApplication::processEvents();
    db::Dataset *klassen = fenster->KatalogNavigatorQuelle();
    ASSERT_TRUE(klassen && klassen->locate(QStringLiteral("ID"), id));
    ASSERT_TRUE(klassen->edit());
    klassen->fieldByName(QStringLiteral("Klasse"))->setValue(neu);
    ASSERT_TRUE(klassen->post()) << klassen->lastError().toStdString();
    ModeSwitcher()->setMode(MODE_Schueler);
    QApplication::processEvents();
    EXPECT_GE(liste->ledAuswKlasse->findText(neu), 0);
    EXPECT_LT(liste->ledAuswKlasse->findText(alt), 0);
}

TEST_F(KartenRundgang, QuickAccessWindowLeavesTheListFreeAndKeepsItsPlace)
{
    mainwindow::SchnellzugriffRegistrieren([](const QString &) {});
    const auto ende = qScopeGuard([] {
        PrintButtonsFreigeben();
        mainwindow::SchnellzugriffRegistrieren({});
    });
    // The first appearance: a window or a place that an earlier test of this process left does not count.
    PrintButtonsFreigeben();
    for (const char *wert : {"Left", "Top"})
        util::RegWriteString(util::RegRoot::CurrentUser,
                             QStringLiteral("Software\\Tessil3000\\FrmPrintButtons"),
                             QString::fromLatin1(wert), QString());
    mainwindow::TAktionsTabelle *t = fenster->Aktionen();
    const auto zeigen = [&] {
        t->Ausfuehren(t->Aktion(QStringLiteral("Act_Reports_QuickAccess")));
        QApplication::processEvents();
        return PrintButtons();
    };
    TFrmPrintButtons *f = zeigen();
    ASSERT_TRUE(f && f->isVisible());
    auto *liste = fenster->findChild<QWidget *>(QStringLiteral("pnlSchuelerAuswahl"));
    ASSERT_TRUE(liste && liste->isVisible());
    const QRect listeAufDemSchirm(liste->mapToGlobal(QPoint(0, 0)), liste->size());
    EXPECT_FALSE(f->frameGeometry().intersects(listeAufDemSchirm));

    // moved by the user, then the program ends and starts the window again
    f->move(f->pos() - QPoint(40, 30));
    const QPoint platz = f->pos();
    PrintButtonsFreigeben();
    f = zeigen();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pos(), platz);
}

TEST_F(KartenRundgang, SchoolPreviewNamesTheProgramVersion)
{
    const auto zurueck = schulFormularRegistrieren();
    // "Verwaltung" opens on the school's preview
    fenster->Ribbon()->setActivePage(QStringLiteral("Verwaltung"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_Schule_VIEW);
    QLabel *version = nullptr;
    for (QLabel *l : fenster->findChildren<QLabel *>(QStringLiteral("lblVersion")))
        if (l->isVisible())
            version = l;
    ASSERT_TRUE(version) << fenster->findChildren<QLabel *>(QStringLiteral("lblVersion")).size();
    EXPECT_EQ(version->text(), QStringLiteral("Tessil-Kelv-Version: ") + util::GetExeVersionString());
    // the school form is closed while its connection is still there
    ModeSwitcher()->setMode(MODE_Schueler);
}

} // namespace
