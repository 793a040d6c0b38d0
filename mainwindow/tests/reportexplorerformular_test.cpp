// The report explorer as the form of the two report modes: registered with the mode switcher,
// opened on the user's or the standard report folder, the main window's report actions forwarded,
// its remembered values stored when the mode is left; the main window's report term chooser.

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "mainwindow/berichte/reportexplorerformular.h"
#include "mainwindow/berichte/reportterminwahl.h"
#include "reports/explorer/tessilexplorer.h"
#include "reports/reportmodul.h"

namespace {

using namespace mainwindow;

TEST(ReportExplorerFormular, OpensTheFolderOfItsModeAndStoresWhenLeft)
{
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("reg")));
    const QString eigen = tmp.filePath(QStringLiteral("Tessil-Reports"));
    const QString standard = QDir(eigen).filePath(QStringLiteral("Standard"));
    ASSERT_TRUE(QDir().mkpath(standard));
    reports::ReportProgramm() = reports::TReportProgramm();
    reports::ReportProgramm().ReportDir = [&] { return eigen; };
    reports::ReportProgramm().StandardReportDir = [&] { return standard; };

    ASSERT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_ReportExplorer")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_REPORT));
    EXPECT_TRUE(ModusVerfuegbar(MODE_REPORT_EXT));
    const auto fabrik = ModusFormularFabrik(QStringLiteral("TFrm_ReportExplorer"));
    for (TMainFormMode mode : {MODE_REPORT, MODE_REPORT_EXT}) {
        const TModusKontext k{mode, nullptr, nullptr};
        std::unique_ptr<TModusFormular> form = fabrik(k);
        form->Einrichten(k);
        auto *f = dynamic_cast<TReportExplorerFormular *>(form.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Explorer()->Topdir(), mode == MODE_REPORT ? eigen : standard);
        EXPECT_NE(form->Panel(QStringLiteral("layMain")), nullptr);
        // Nobody signed in: no change and no delete right.
        EXPECT_FALSE(f->Explorer()->DarfAEndern());
        EXPECT_FALSE(f->Explorer()->RepOrtsLoeschen());
        EXPECT_FALSE(f->Explorer()->Aktion(QStringLiteral("actRepOrtKopieren"))->isVisible());
        EXPECT_TRUE(f->AktionAusfuehren(QStringLiteral("Act_RepOrts_ShowAsList")));
        EXPECT_TRUE(f->Explorer()->ListenAnsicht());
        form->ModusVerlassen(mode);
    }
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessil3000"), QStringLiteral("Registry"));
    EXPECT_EQ(s.value(QStringLiteral("Software/Tessil3000/Reporting_Neu/TessilExplorer/LastDir")).toString(), standard);
    reports::ReportProgramm() = reports::TReportProgramm();
}

// The chooser starts on the school's term without passing it on; a choice reaches the explorer
// only in the two report modes.
TEST(ReportExplorerFormular, MainWindowTermChooserSetsTheExplorersTerm)
{
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("reg")));
    reports::TTessilExplorer explorer;
    QList<int> uebernommen;
    explorer.TermeLesen = [] {
        return QList<reports::TExplorerTerm>{{11, "2024/25.2"}, {12, "2025/26.1"}, {13, "2025/26.2"}};
    };
    explorer.SchulTerm = [] { return 12; };
    explorer.TermUebernehmen = [&](int id) { uebernommen << id; };
    explorer.TermeNeuLesen();

    TReportTerminWahl wahl;
    TMainFormMode modus = MODE_Schueler;
    wahl.TermeLesen = explorer.TermeLesen;
    wahl.SchulTerm = explorer.SchulTerm;
    wahl.Modus = [&] { return modus; };
    wahl.Explorer = [&] { return &explorer; };
    QComboBox *cbx = wahl.cbxReportJA();
    EXPECT_EQ(cbx->objectName(), QStringLiteral("cbxReportJA"));
    wahl.Fuellen();
    ASSERT_EQ(cbx->count(), 3);
    EXPECT_EQ(cbx->currentText(), QStringLiteral("2025/26.1"));
    EXPECT_TRUE(uebernommen.isEmpty());

    const struct
    {
        TMainFormMode modus;
        int index;
        QList<int> erwartet;
    } faelle[] = {
        {MODE_Schueler, 0, {}},
        {MODE_REPORT, 2, {13}},
        {MODE_REPORT_EXT, 0, {13, 11}},
        {MODE_Lehrer, 1, {13, 11}},
    };
    for (const auto &f : faelle) {
        modus = f.modus;
        cbx->setCurrentIndex(f.index);
        EXPECT_EQ(uebernommen, f.erwartet) << int(f.modus);
    }
    EXPECT_EQ(explorer.Terme()->currentData().toInt(), 11);
    // no explorer open: nothing happens
    wahl.Explorer = [] { return nullptr; };
    modus = MODE_REPORT;
    cbx->setCurrentIndex(2);
    EXPECT_EQ(uebernommen, QList<int>({13, 11}));

    // the drop-down shows the chooser in normal text again
    QFont fett = cbx->font();
    fett.setBold(true);
    cbx->setFont(fett);
    cbx->setStyleSheet(QStringLiteral("QComboBox { color: red; }"));
    wahl.cbxReportJADropDown();
    EXPECT_FALSE(cbx->font().bold());
    EXPECT_TRUE(cbx->styleSheet().isEmpty());
}

} // namespace
