// The term change wizard's window on the demo school of both database kinds, with the promotion
// marks and regulations from the in-process administration server over HTTPS: opening and
// cancelling writes nothing; a year change through both pages moves every student and the school.
// With TESSIL_UI_SCREENSHOTS set, the pages and the bulk-edit dialog are rendered.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/rest/dmrest.h"
#include "core/school/sjaverwalter.h"
#include "groups/dialoge/abschnittswechselgrid.h"
#include "groups/dialoge/abschnittswechselinteraktiv.h"
#include "groups/dialoge/angabenschuljahreswechsel.h"
#include "groups/dialoge/neuerabschnittswechsel.h"
#include "groups/gruppenaktion.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/schultestsupport.h"
#include "masterdata/versetzer.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Runs the dialogs of the term and school-year change against a demo school of 80 students,
// written anew for each test on either database kind. SetUp fills the database, points the global
// rest::DM_REST at the tables of an in-process server and installs an answerer that replies OK to
// modal dialogs. The tests then operate the forms as a user would and compare query results taken
// before and after. The forms, the term administrator and the queries share the one connection c.
// Because several of these hooks are globals, TearDown has to undo them while c and the server
// still exist.
class AbschnittswechselFenster : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString error;
        if (GetParam() == dbtest::Backend::MariaDB) {
            m_maria = std::make_unique<test::MariaDbTestSchema>();
            if (!m_maria->available())
                GTEST_SKIP() << "MariaDB test server not configured";
            ASSERT_TRUE(m_maria->createSchool(c)) << m_maria->error().toStdString();
        } else {
            ASSERT_TRUE(test::createSqliteSchool(c, m_dir.filePath("demo.sqlite"), &error))
                << error.toStdString();
        }
        // Section 2 of 2025 is the last one of its school year here, so the next term falls into
        // 2026 and the wizard offers a year change.
        ovrak::DemoOptions o;
        o.students = 80;
        o.schoolYear = 2025;
        o.section = 2;
        ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error)) << error.toStdString();
        createSJA_Verwalter()->setConnection(&c);
        createKursPruefer()->Reset();
        m_server = std::make_unique<schultest::ServerListen>();
        ASSERT_TRUE(m_server->bereit()) << m_server->fehler().toStdString();
        m_vorher = rest::DM_REST;
        rest::DM_REST = &m_server->tabellen();
        // Both catalogues are fetched into the tables behind rest::DM_REST, so the pointer has to
        // be switched to the server's tables first.
        ASSERT_TRUE(m_server->client().VersetzungsvermerkeHolen(*rest::DM_REST->mtblVersVermerke, "GY"));
        ASSERT_TRUE(
            m_server->client().PruefungsordnungenHolen(*rest::DM_REST->mtblPruefOrdnungen, "GY", "'GY'"));
        // Any modal dialog is answered with OK at once, so a test never waits for input. Only
        // message dialogs leave their text in fragen; other dialogs fail the cast and are answered
        // without a record.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                fragen << m->Msg();
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        ui::setModalAnswerer({});
        // TearDown also runs after a skip or failure in SetUp. If that came before the server was
        // created, DM_REST was never replaced and must stay as it is.
        if (m_server)
            rest::DM_REST = m_vorher;
        // The administrator was given the address of c, so it is destroyed here, before the
        // fixture's members go.
        destroySJA_Verwalter();
        JahrgangTesterFreigeben();
    }
    // A query without a value counts as 0, because an empty QVariant converts to 0.
    int zahl(const QString &sql, const QVariantList &p = {}) { return c.scalar(sql, p).toInt(); }
    // Joins six figures with slashes, and callers pick them by position: 0 terms, 1 classes, 2
    // student sections, 3 teacher sections, 4 the sum over student status and term, 5 the school's
    // current term. Reordering the queries breaks the indices used in the year change test.
    QString stand()
    {
        QStringList t;
        for (const char *sql : {"select count(*) from Schuljahresabschnitte", "select count(*) from Klassen",
                                "select count(*) from SchuelerLernabschnittsdaten",
                                "select count(*) from LehrerAbschnittsdaten",
                                "select sum(Status) + sum(Schuljahresabschnitts_ID) from Schueler",
                                "select Schuljahresabschnitts_ID from EigeneSchule"})
            t << c.scalar(QString::fromLatin1(sql)).toString();
        return t.join('/');
    }
    static void bild(QWidget *w, const QString &name)
    {
        if (uitest::screenshotDir().isEmpty())
            return;
        QDir().mkpath(uitest::screenshotDir());
        uitest::shootWindow(w, name);
    }

    // Members are destroyed in reverse order, so the connection c goes before the server, the
    // MariaDB schema and the directory that holds the SQLite file.
    QTemporaryDir m_dir;
    std::unique_ptr<test::MariaDbTestSchema> m_maria;
    std::unique_ptr<schultest::ServerListen> m_server;
    rest::TDM_REST *m_vorher = nullptr;
    db::Connection c;
    QStringList fragen;
};

TEST_P(AbschnittswechselFenster, YearChangeOfTheDemoSchoolThroughTheWizard)
{
    const int alt = zahl("select Schuljahresabschnitts_ID from EigeneSchule");
    const int aktive = zahl("select count(*) from Schueler where Status in (2,6) and Geloescht='-' and "
                            "Schuljahresabschnitts_ID=?",
                            {alt});
    // The later check that nobody is left in the old term would also pass with no students at all,
    // so a real number of them is required first.
    ASSERT_GT(aktive, 20);
    const QString vorher = stand();
    {
        // The block destroys the cancelled dialog before a second one is opened on the same
        // connection.
        groups::TFrm_NeuerAbschnittswechsel dlg(&c, false, {});
        dlg.Assistent().Raster().darfAendern = [](qint64, int) { return true; };
        dlg.FormShow();
        EXPECT_EQ(dlg.windowTitle(), "Schuljahreswechsel");
        EXPECT_EQ(dlg.edJahrVon->text(), "2025/26");
        EXPECT_EQ(dlg.edJahrNach->text(), "2026/27");
        EXPECT_TRUE(dlg.btnWeiter->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.btnFertig->isVisibleTo(&dlg));
        bild(&dlg, "abschnittswechsel-seite1-schuljahr");
        dlg.btnAbbrechen->click();
    }
    // Showing made sure of the target term and its base data, which stay; nobody was moved.
    const QString nachAbbruch = stand();
    // Only student sections (2), the student sum (4) and the school's term (5) must be unchanged.
    // Terms, classes and teacher sections may have grown, since showing the dialog prepares the
    // target term.
    for (int teil : {2, 4, 5})
        EXPECT_EQ(nachAbbruch.split('/').at(teil), vorher.split('/').at(teil)) << teil;

    groups::TFrm_NeuerAbschnittswechsel dlg(&c, false, {});
    dlg.Assistent().Raster().darfAendern = [](qint64, int) { return true; };
    dlg.FormShow();
    EXPECT_EQ(stand(), nachAbbruch) << "a second showing adds nothing";
    dlg.edEntlassdatum->setText("31.07.2026");
    dlg.btnWeiterClick();
    ASSERT_EQ(dlg.Seite(), 2);
    const int zeilen = dlg.Assistent().Raster().Raster().recordCount();
    EXPECT_GT(zeilen, 20);
    EXPECT_TRUE(dlg.btnZurueck->isVisibleTo(&dlg));
    bild(&dlg, "abschnittswechsel-seite2-daten-pruefen");
    {
        // A row is selected before the bulk-edit dialog is built on the same grid.
        dlg.Raster->Grid()->selectRow(0);
        groups::TFrm_AngabenSchuljahreswechsel angaben(dlg.Assistent().Raster(), &dlg);
        EXPECT_GT(angaben.cbVersVermerk->count(), 5);
        bild(&angaben, "abschnittswechsel-angaben");
    }
    dlg.btnFertigClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.FDoTerminate());
    const int neu = zahl("select Schuljahresabschnitts_ID from EigeneSchule");
    EXPECT_NE(neu, alt);
    EXPECT_EQ(zahl("select Jahr from Schuljahresabschnitte where ID=?", {neu}), 2026);
    // Nobody active stays behind in the old term; every moved student has one section there.
    EXPECT_EQ(zahl("select count(*) from Schueler where Status in (2,6) and Geloescht='-' and "
                   "Schuljahresabschnitts_ID=?",
                   {alt}),
              0);
    // Counts the moved students whose number of sections in the new term, with WechselNr 0, is
    // anything but one. The expected 0 therefore rules out both a missing and a doubled section.
    EXPECT_EQ(
        zahl("select count(*) from Schueler S where S.Schuljahresabschnitts_ID=? and S.Status in (2,6) and "
             "(select count(*) from SchuelerLernabschnittsdaten A where A.Schueler_ID=S.ID and "
             "A.Schuljahresabschnitts_ID=? and A.WechselNr=0) <> 1",
             {neu, neu}),
        0);
    // The text was collected by the modal answerer from SetUp when the wizard reported its end.
    EXPECT_TRUE(
        fragen.contains("Fertig...Zur Aktualisierung der Ansicht muss das Programm nun beendet und neu "
                        "gestartet werden."));
}

// Both forms show their loops in the main window's progress bar, and the window paints
// meanwhile: the interactive form's writer ran for a minute of the office's without either.
TEST_P(AbschnittswechselFenster, BothFormsShowTheProgressOfTheirLoops)
{
    TTessilVersetzer engine(&c);
    groups::TFrm_AbschnittsWechsel form(engine);
    groups::TFrm_NeuerAbschnittswechsel dlg(&c, false, {});
    groups::TGruppenAktion gruppen;
    QProgressBar balken;
    groups::TGruppenAktion *vorher = groups::GruppenAktion;
    // The bar is created after both forms, so their callbacks can reach it only through this
    // global at the time of the call. It points to a local object and is put back at the end of
    // the test.
    groups::GruppenAktion = &gruppen;
    gruppen.Progress = &balken;
    balken.show();
    for (const auto *f : {&form.Raster().fortschritt, &dlg.Assistent().Raster().fortschritt}) {
        ASSERT_TRUE(*f);
        bool gemalt = false;
        // A zero timer fires only when events are processed. Nothing in this loop does that
        // itself, so gemalt turns true only if the callback lets the event loop run.
        QTimer::singleShot(0, &balken, [&gemalt] { gemalt = true; });
        (*f)(3, 80);
        EXPECT_TRUE(gemalt) << "the window paints between the rows";
        EXPECT_EQ(balken.value(), 3);
        EXPECT_EQ(balken.maximum(), 80);
        EXPECT_TRUE(balken.isVisible());
        (*f)(0, 80);
        // Position 0 ends a run: after 3 of 80 the bar is visible with value 3, after 0 of 80 it
        // is hidden. It is shown again so that the second form starts from the same state.
        EXPECT_FALSE(balken.isVisible());
        balken.show();
    }
    ASSERT_TRUE(dlg.Assistent().Engine().ProgressBar);
    groups::GruppenAktion = vorher;
}

TEST_P(AbschnittswechselFenster, TermChangePageAndInteractiveFormRender)
{
    if (GetParam() != dbtest::Backend::SQLite || uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "screenshots only (TESSIL_UI_SCREENSHOTS), on SQLite";
    const int alt = zahl("select Schuljahresabschnitts_ID from EigeneSchule");
    {
        TTessilVersetzer engine(&c);
        ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
        groups::TFrm_AbschnittsWechsel form(engine);
        form.Raster().darfAendern = [](qint64, int) { return true; };
        db::ResultSet rs;
        ASSERT_TRUE(c.select(
            "select ID from Schueler where Status=2 and Geloescht='-' and Schuljahresabschnitts_ID=?", rs,
            {alt}));
        // The interactive form works on a given selection, so the IDs are filled in before
        // FormShow.
        for (const auto &r : rs.rows)
            form.Auswahl << r.at(0).toLongLong();
        form.resize(1000, 600);
        form.FormShow();
        form.setWindowTitle("Schuljahreswechsel (interaktiv)");
        bild(&form, "abschnittswechsel-interaktiv");
    }
    // The school back in the first term: the one-page term change.
    const int t1 = zahl("select ID from Schuljahresabschnitte where Jahr=2025 and Abschnitt=1");
    // From 2025/1 the next term is 2025/2, in the same school year, so the title changes from
    // "Schuljahreswechsel" to "Abschnittswechsel".
    ASSERT_TRUE(c.execute("update EigeneSchule set Schuljahresabschnitts_ID=?", {t1}));
    {
        groups::TFrm_NeuerAbschnittswechsel dlg(&c, false, {});
        dlg.FormShow();
        EXPECT_EQ(dlg.windowTitle(), "Abschnittswechsel");
        bild(&dlg, "abschnittswechsel-seite1-halbjahr");
    }
}

// The interactive form's "Prüfungsordnung" list: the row's branch and new grade level, "***" also
// by school form; compared as data, so a quote in a branch changes nothing but the match.
TEST_P(AbschnittswechselFenster, RegulationsOfTheRowsBranchAndGradeLevel)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "catalogue only";
    // Reduces the list to its sorted keys, so the comparison does not depend on the order of the
    // entries.
    auto schluessel = [](const DataGrid::ValueList &l) {
        QStringList k;
        for (const auto &p : l)
            k << p.first;
        k.sort();
        return k.join(',');
    };
    struct Fall
    {
        const char *sgl, *jg, *sf, *erwartet;
    };
    // The school form matters only for the branch "***": with "EF" it gives two regulations at GY
    // and none at R, while branch "G9" finds its regulation at R too. An empty branch matches
    // nothing. The last case would match every row if the branch were pasted into a filter
    // expression, so its empty result shows that it is compared as a plain value.
    const Fall faelle[] = {{"***", "EF", "GY", "APO-GOSt(B)10/G8,APO-GOSt(C)10/G9"},
                           {"***", "06", "GY", "GY/APO-SI05"},
                           {"***", "EF", "R", ""},
                           {"G9", "EF", "R", "APO-GOSt(C)10/G9"},
                           {"", "EF", "GY", ""},
                           {"***' or '1'='1", "EF", "GY", ""}};
    for (const Fall &f : faelle)
        EXPECT_EQ(schluessel(groups::PruefungsordnungenFuer(f.sgl, f.jg, f.sf)),
                  QString::fromLatin1(f.erwartet))
            << f.sgl << " " << f.jg << " " << f.sf;
}

// Each test runs once per database kind. The MariaDB runs skip themselves in SetUp without a
// configured server, and the rendering and regulation tests skip them in any case.
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittswechselFenster,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
