// The report explorer as the form of the two report modes: registered with the mode switcher,
// opened on the user's or the standard report folder, the main window's report actions forwarded,
// its remembered values stored when the mode is left.

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "mainwindow/berichte/reportexplorerformular.h"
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

} // namespace
