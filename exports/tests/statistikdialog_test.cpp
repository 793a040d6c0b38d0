// The windows of the statistics run driven offscreen: the run dialog over a real school file
// with a recording module, the options, the error window and the help dialog; with
// TESSIL_UI_SCREENSHOTS set they are rendered to PNG files (scripts/screenshots-exports.sh).

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "exports/statistics/sdbexportdialog.h"
#include "exports/statistics/statistikmodul.h"
#include "masterdata/dmsdb.h"
#include "masterdata/statistikfehler.h"
#include "masterdata/tests/termfixtures.h"
#include "platform/statistics/statistik.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Stands in for the statistics module and reports success from every override. Only the school
// number and the modes passed to statistikMain are written to the log; the connection strings and
// the path are accepted without a trace, so a log line always begins with "main:" or "schulnr:".
class Aufnahme : public platform::Tstatistik
{
public:
    explicit Aufnahme(QStringList *log) : m_log(log) {}
    bool statistikMain(int m, QString *) override
    {
        return (*m_log << QStringLiteral("main:%1").arg(m), true);
    }
    bool SchulnummerUebergeben(const QString &s, QString *) override
    {
        return (*m_log << QStringLiteral("schulnr:") + s, true);
    }
    bool STATISTIKDBConnectionStringUebergeben(const QString &, QString *) override { return true; }
    bool SCHULVERConnectionStringUebergeben(const QString &, QString *) override { return true; }
    bool ASDTABSConnectionStringUebergeben(const QString &, QString *) override { return true; }
    bool StatistikPfadUebergeben(const QString &, QString *) override { return true; }
    bool VersionStatistikModul(QString *v, QString *) override
    {
        return (*v = QStringLiteral("Aufnahme 1"), true);
    }

private:
    // Not owned: it points at the fixture's log, which has to outlive each module built on it.
    QStringList *m_log;
};

// Puts one school with one active student into the test database, swaps the program's global
// objects and dialog handlers for its own, and puts them back in TearDown. What the run reports
// ends up in the string lists, which the tests compare.
class StatistikDialogTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // The base may skip or fail; returning here leaves DM1 null, which TearDown takes as the
        // sign that there is nothing to free.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Points the program folder at a temporary directory holding only the template of the
        // statistics file. The folder Vorlagen has to exist first, because QFile::copy creates no
        // directories.
        util::SetExeDirOverride(exe.path());
        ASSERT_TRUE(QDir().mkpath(exe.filePath(QStringLiteral("Vorlagen"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite"),
                                exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite"))));
        // The school, the student and the section all use this one term, so the run counts exactly
        // one student for 2024/25.
        const int sja = fx().term(2024, 1);
        fx().insert(QStringLiteral("EigeneSchule"), {"SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID"},
                    {QStringLiteral("187240"), QStringLiteral("GY"), sja});
        const int s = fx().schueler(QStringLiteral("Aktiv"), sja, QStringLiteral("5a"), 0);
        fx().section({s, sja});
        // The global settings pointer is redirected to the fixture's own object; the old pointer
        // is kept for TearDown.
        alt = TessilSettings;
        TessilSettings = &settings;
        settings.SchulnrSetzen(187240);
        // DM1 must exist before the school object, which is built on its query qryEigeneSchule,
        // and the school row inserted above must be there before Lese_Daten reads it.
        createDM1(&conn());
        EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        createDM_SDB();
        // Each call of the factory builds a new module, but all of them write to the same log, so
        // the order of calls survives across instances.
        altFabrik = platform::setStatistikFabrik(
            [this] { return std::unique_ptr<platform::Tstatistik>(std::make_unique<Aufnahme>(&log)); });
        // Notes the text and answers at once with the default result for k, so no message box
        // waits for a user.
        util::SetMessageDialogHandler([this](const QString &t, int, int k, int) {
            meldungen << t;
            return util::DefaultMessageDialogResult(k);
        });
        util::SetWaitWindowHandler({[this](const QString &t, bool) { warten << t; }, [] {}});
        util::SetMessageListHandler(
            [this](const QStringList &z, const QString &c) { listen << c + z.join(QLatin1Char('|')); });
    }
    void TearDown() override
    {
        if (!DM1)
            return;
        // The handlers capture the fixture or locals of the test, so they are removed before the
        // objects behind them go away.
        ui::setModalAnswerer({});
        util::SetMessageDialogHandler({});
        util::SetWaitWindowHandler({});
        util::SetMessageListHandler({});
        platform::setStatistikFabrik(altFabrik);
        // Taken down in the reverse order of SetUp: the school object uses a query of DM1 and so
        // has to be deleted before it.
        freeDM_SDB();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        freeDM1();
        TessilSettings = alt;
        util::SetExeDirOverride(QString());
    }

    QTemporaryDir exe;
    TTessilSettings settings;
    TTessilSettings *alt = nullptr;
    platform::TStatistikFabrik altFabrik;
    QStringList log, meldungen, warten, listen;
};

// Runs the dialog once per table row: the modal answerer plays the user in the options window, and
// afterwards the module's log, the messages and the released connections are compared with the
// row.
TEST_P(StatistikDialogTest, RunsTheTickedFilesInTheirOrder)
{
    struct Fall
    {
        const char *name;
        bool exportieren;
        // With 0 the ticked boxes decide the modes; the row with 4 expects that number to reach
        // the module as its single call, "main:4", with the boxes disabled.
        int modus;
        QStringList ticks; // object names; "abbrechen" cancels the options
        bool boxenAn;
        // Expected statistikMain calls in order; cbSIM stands for mode 21 and cbABI for 20, so
        // ticking both gives main:21, then main:20.
        QStringList module;
        // Null means that the run must show no message at all.
        const char *meldung;
    };
    const Fall faelle[] = {
        {"SIM and ABI",
         true,
         0,
         {QStringLiteral("cbSIM"), QStringLiteral("cbABI")},
         true,
         {QStringLiteral("main:21"), QStringLiteral("main:20")},
         "Daten erfolgreich für die Statistik-Prüfung bereitgestellt, es wird jetzt das Statistik-Modul von "
         "IT.Kelv "
         "aufgerufen"},
        {"total check: boxes off, mode 4",
         true,
         4,
         {},
         false,
         {QStringLiteral("main:4")},
         "Daten erfolgreich für die Statistik-Prüfung bereitgestellt, es wird jetzt das Statistik-Modul von "
         "IT.Kelv "
         "aufgerufen"},
        {"no file ticked",
         true,
         0,
         {},
         true,
         {},
         "Die Daten konnten nicht für die Statistik-Prüfung bereitgestellt werden, Aufruf des "
         "Statistk-Moduls von "
         "IT.Kelv nicht möglich"},
        {"options cancelled",
         true,
         0,
         {QStringLiteral("abbrechen")},
         true,
         {},
         "Die Daten konnten nicht für die Statistik-Prüfung bereitgestellt werden, Aufruf des "
         "Statistk-Moduls von "
         "IT.Kelv nicht möglich"},
        {"export switched off", false, 0, {}, true, {}, nullptr},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        log.clear();
        meldungen.clear();
        warten.clear();
        // Starts as the opposite of the expected value, so the comparison below fails if the
        // options window never came up.
        bool boxen = !f.boxenAn;
        QString memo;
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<TFrm_SchuelerZahlenStatistik *>(r.dialog);
            if (!dlg)
                return QVariant();
            // State and text are noted before the ticks are handled, so the cancelled row fills
            // them too.
            boxen = dlg->cbSIM->isEnabled();
            memo = dlg->memo->toPlainText();
            for (const QString &t : f.ticks) {
                if (t == QLatin1String("abbrechen"))
                    return int(QDialog::Rejected);
                // The strings must match the object names of the boxes exactly; findChild returns
                // null for an unknown name.
                dlg->findChild<QCheckBox *>(t)->setChecked(true);
            }
            return int(QDialog::Accepted);
        });
        {
            // The dialog lives in its own block, so the connection checks further down see the
            // state after its destruction.
            TFrm_SDB_ExpOrt dlg;
            ASSERT_TRUE(dlg.CanStArt());
            EXPECT_EQ(dlg.windowTitle(),
                      QStringLiteral("Daten für Statistik erzeugen, prüfen und bereitstellen"));
            EXPECT_FALSE(dlg.btnCancel->isEnabled());
            dlg.Aufrufen(f.exportieren, f.modus);
            EXPECT_FALSE(dlg.btnCancel->isEnabled());
        }
        // Drops the "schulnr:" entries and keeps the order of the rest.
        const QStringList main = log.filter(QStringLiteral("main:"));
        EXPECT_EQ(main, f.module);
        if (f.exportieren) {
            EXPECT_EQ(boxen, f.boxenAn);
            EXPECT_TRUE(memo.startsWith(
                QStringLiteral("Anzahl Schüler mit Status \"Aktiv\" oder \"Extern\" im Schuljahr "
                               "2024/25: 1")));
        }
        // Looks for the text among all messages, as a run may show others besides it.
        if (f.meldung) {
            EXPECT_TRUE(meldungen.contains(QString::fromUtf8(f.meldung)))
                << meldungen.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(meldungen.isEmpty());
        }
        if (!f.module.isEmpty()) {
            ASSERT_FALSE(warten.isEmpty());
            EXPECT_TRUE(warten.first().endsWith(QStringLiteral(" ...Bitte warten")));
        }
        // A finished run must leave neither the module nor the statistics file connected, whether
        // it succeeded, was cancelled or exported nothing.
        EXPECT_FALSE(StatistikModulVerbunden());
        EXPECT_FALSE(DM_SDB->Verbunden());
        // The statistics file of a run with modes holds the school.
        if (!f.module.isEmpty()) {
            ASSERT_TRUE(DM_SDB->Verbinden());
            EXPECT_EQ(DM_SDB->conSDB->scalar(QStringLiteral("select SCHUL_NR from SDB_SCHULE")).toString(),
                      QStringLiteral("187240"));
            // Closed again, because the next row expects a disconnected file after its own run.
            DM_SDB->Trennen();
        }
    }
}

TEST_P(StatistikDialogTest, OptionsAndHelpAndScreenshots)
{
    TFrm_SchuelerZahlenStatistik opt;
    EXPECT_EQ(opt.windowTitle(), QStringLiteral("Optionen für Statistik"));
    for (QCheckBox *b : {opt.cbSIM, opt.cbUVD, opt.cbLID, opt.cbABI})
        EXPECT_FALSE(b->isChecked());
    // The counts are made up; no assertion reads them, they only fill the rendered window.
    opt.setZeilen(TSDB_ExpOrt::ZahlenZeilen(2024, 812, 64, 3));
    // ABI is ticked before SIM on purpose: the modes still come out as "21;20", so their order
    // does not follow the clicks.
    opt.cbABI->setChecked(true);
    opt.cbSIM->setChecked(true);
    EXPECT_EQ(opt.Export_Modi(), QStringLiteral("21;20"));
    // Hiding the Abitur choice takes 20 out of the modes although the test never unticks the box.
    opt.setAbiturSichtbar(false);
    EXPECT_EQ(opt.Export_Modi(), QStringLiteral("21"));
    opt.setDateienAuswaehlen(false);
    EXPECT_FALSE(opt.lblDateien->isEnabled());
    EXPECT_FALSE(opt.cbUVD->isEnabled());
    // Both switches are turned back on because the same window is rendered at the end.
    opt.setDateienAuswaehlen(true);
    opt.setAbiturSichtbar(true);

    TFrm_StatistikDLLsRegistrieren hilfe;
    EXPECT_EQ(hilfe.windowTitle(), QStringLiteral("Information zum Statistk-Export"));
    EXPECT_TRUE(hilfe.chbxMeldungen->isChecked());
    EXPECT_EQ(hilfe.chbxMeldungen->text(), QStringLiteral("Meldungen anzeigen"));
    EXPECT_FALSE(hilfe.btNreg->isEnabled());
    EXPECT_TRUE(hilfe.lblDiagnose->text().contains(StatistikOrdner()));
    EXPECT_TRUE(hilfe.lblDiagnose->text().contains(QStringLiteral("Platzhalter")));

    // The error window over a statistics file with errors of one student.
    ASSERT_TRUE(StatistikModulVerbinden(false));
    ASSERT_TRUE(DM_SDB->Verbinden());
    // Three errors for the student with ID 7: 1201 and 1307 on the student record, 2210 on the
    // performance data.
    for (const char *code : {"1201", "1307", "2210"})
        ASSERT_TRUE(DM_SDB->conSDB->execute(
            QStringLiteral(
                "insert into VW_PLAUSIFEHLER (SCHUL_NR, SATZART, ID, FEHLERART, FEHLER, FEHLERTEXT) values "
                "('187240', ?, 7, 'F', ?, ?)"),
            {QString::fromLatin1(code) == QLatin1String("2210") ? QStringLiteral("LeistungsDaten")
                                                                : QStringLiteral("Schueler"),
             QString::fromLatin1(code),
             QStringLiteral("Die Angabe zum Fehler %1 passt nicht zu den übrigen Daten des Schülers.")
                 .arg(QString::fromLatin1(code))}));
    // Code 1307 is given as the one to leave out, so of the three rows inserted above two remain,
    // which the grid's record count confirms.
    DM_SDB->FehlerAbfrageSetzen(true, {QStringLiteral("1307")});
    db::Query *q = DM_SDB->qrySDBFehlerS;
    q->setParam(QStringLiteral("SNR"), QStringLiteral("187240"));
    q->setParam(QStringLiteral("ID"), 7);
    ASSERT_TRUE(q->open());
    TFrm_StatistikFehler fehler(DM_SDB);
    fehler.FehlerZeigen(q, QStringLiteral("Brück, Jörg"));
    EXPECT_EQ(fehler.grdF->dataset()->recordCount(), 2);
    EXPECT_EQ(fehler.windowTitle(), QStringLiteral("Statistikfehler"));

    // All assertions are done by now; without a screenshot folder only the connections are left to
    // release.
    if (uitest::screenshotDir().isEmpty()) {
        DM_SDB->Trennen();
        StatistikModulFreigeben();
        return;
    }
    // The run dialog connects anew and so closes the error query: the error window goes first.
    uitest::shootWindow(&fehler, QStringLiteral("statistik-fehler"));
    {
        TFrm_SDB_ExpOrt lauf;
        lauf.setWindowTitle(QStringLiteral("Export für Statistik"));
        // No real run is started: the message and four of ten steps are set by hand to show the
        // window in mid-progress.
        lauf.Meldung(QStringLiteral("SDB_Faecher füllen"));
        lauf.Maximum(10);
        for (int i = 0; i < 4; ++i)
            lauf.Schritt();
        // Enabled by hand, since the button starts out disabled and Aufrufen is not called here.
        lauf.btnCancel->setEnabled(true);
        uitest::shootWindow(&lauf, QStringLiteral("statistik-lauf"));
    }
    uitest::shootWindow(&opt, QStringLiteral("statistik-optionen"));
    uitest::shootWindow(&hilfe, QStringLiteral("statistik-hilfe"));
    DM_SDB->Trennen();
    StatistikModulFreigeben();
}

// Runs both tests against SQLite only; backendName supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Datenbanken, StatistikDialogTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace
