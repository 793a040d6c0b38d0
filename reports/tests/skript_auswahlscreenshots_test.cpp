// Renders the certificate parameters and the five report-data choices on the demo Gymnasium to PNG
// files for review.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "reports/skript/zeugnisparameter.h"
#include "reports/tests/demoschuldatei.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace skriptauswahlscreenshotstest {

namespace rs = reports::skript;

// Loads the selection dialogs with demo data, puts each into a telling state and hands it to
// shootWindow under a fixed picture name; none of them is executed modally here. One school, one
// report connection and one TdmReports serve the dialogs that need data, so the section ID is set
// on the data module before the first of them loads. The helper replaces a grid's selection with
// the given rows and skips row numbers past the end, so a small data set still renders.
void ankreuzen(DataGrid *g, std::initializer_list<int> zeilen)
{
    g->clearSelection();
    for (int r : zeilen)
        if (r < g->model()->rowCount())
            g->selectionModel()->select(g->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TEST(Screenshots, ZeugnisparameterUndBerichtsdatenauswahl)
{
    // Rendering is opt-in: without an output folder the test ends as skipped before a school is
    // built.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QTemporaryDir dir;
    // User settings go into the temporary folder. This has to happen before the first dialog is
    // built, so that stored sizes and choices of the real user neither show up in the pictures nor
    // get overwritten.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
    ovrak::DemoOptions o = reportstest::DemoOptionen(120, 5);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    reportstest::DemoSchulDatei schule(o);
    ASSERT_TRUE(schule.ok()) << qPrintable(schule.fehler());
    db::Connection con;
    ASSERT_TRUE(schule.oeffnen(con));
    QString fehler;
    auto reportCon = OpenReportConnection(con, &fehler);
    ASSERT_TRUE(reportCon) << qPrintable(fehler);
    TdmReports dm(reportCon.get(), &con);
    dm.Initialisieren();
    const int abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    dm.SetSJA_ID_Aktuell(abschnitt);

    rs::TZeugnisParameter p = rs::ZeugnisParameterLaden(nullptr, QString(), QDate(2025, 1, 7));
    p.tag[0].datum = QDate(2025, 2, 14);
    p.tag[0].bis1 = QTime(12, 0);
    p.tag[0].von2 = QTime(14, 0);
    p.tag[0].bis2 = QTime(18, 0);
    // One day is split, until 12:00 and again from 14:00 to 18:00, and the next is switched off,
    // so the picture shows both states.
    p.tag[1].an = false;
    rs::TfrmRepZeugParams zeugnis(p);
    uitest::shootWindow(&zeugnis, QStringLiteral("skript-zeugnisparameter"));

    rs::TfrmKursauswahl kurse;
    ASSERT_TRUE(kurse.Laden(dm));
    ankreuzen(kurse.grdKurse, {0, 2, 3});
    // False sorts ascending. Sorting comes after ticking, so the ticked courses may stand in rows
    // other than 0, 2 and 3.
    kurse.grdKurse->sortByTitle(2, false);
    kurse.resize(900, 520);
    uitest::shootWindow(&kurse, QStringLiteral("skript-kurse-auswaehlen"));

    rs::TfrmLernplattformAuswahl plattform;
    plattform.Laden(dm);
    plattform.cbLernplattform->setCurrentIndex(0);
    uitest::shootWindow(&plattform, QStringLiteral("skript-lernplattform-auswaehlen"));

    rs::TfrmLehrerAuswahl lehrer(dm);
    // topLevelItem returns null past the end, so with fewer than six teachers fewer are selected.
    for (int i : {0, 2, 5})
        if (auto *item = lehrer.lvLehrer->topLevelItem(i))
            item->setSelected(true);
    uitest::shootWindow(&lehrer, QStringLiteral("skript-lehrer-auswaehlen"));

    reports::TZusatzAuswahlFrage frage;
    frage.SJA_ID = abschnitt;
    frage.SchuelerIDSQLText = QStringLiteral("select ID from Schueler where Status=?");
    // The value fills the placeholder in the statement above. The same question serves both
    // dialogs that follow.
    frage.SchuelerIDWerte = {2};
    rs::TfrmTeilleistungsAuswahl teilleistungen;
    ASSERT_TRUE(teilleistungen.Laden(*reportCon, frage));
    uitest::shootWindow(&teilleistungen, QStringLiteral("skript-teilleistungen-auswaehlen"));

    rs::TfrmFoerderAuswahl foerder;
    ASSERT_TRUE(foerder.Laden(*reportCon, frage));
    // Switching to all measures changes the rows, so it comes before the ticking.
    foerder.rbAlle->setChecked(true);
    ankreuzen(foerder.grdFoerder, {1});
    uitest::shootWindow(&foerder, QStringLiteral("skript-foerdermassnahmen-auswaehlen"));
}

} // namespace skriptauswahlscreenshotstest
