/*
 * Opens the group windows on a test school and checks what the user's options and the school form
 * change in them. The first test switches the line options in the global TessilSettings and builds
 * each window anew to compare its tables; the second reads one caption for three school forms.
 * Because the settings are shared by the whole process, the fixture saves them before each test
 * and puts them back afterwards.
 */
#include <QLabel>
#include <QTableView>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "groups/grids/frmfaecherklassen.h"
#include "groups/grids/frmgruppenkurse.h"
#include "groups/grids/frmklassenunterricht.h"
#include "groups/grids/frmkursezuweisentab.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/nmfdaten.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"
#include "signin/settings.h"

namespace {

class GitterlinienTest : public gruppentest::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (TessilSettings)
            vorher = TessilSettings->FPrivateSettings;
    }
    // Restores before the base class cleans up. The first test ends with both options on, and
    // later tests would otherwise inherit that.
    void TearDown() override
    {
        if (TessilSettings)
            TessilSettings->FPrivateSettings = vorher;
        GruppenSchule::TearDown();
    }
    TPrivateSettings vorher;
};

// Every table of the group windows draws its lines as the user's options say.
TEST_P(GitterlinienTest, TablesFollowTheUsersOptions)
{
    const int s = schueler(QStringLiteral("Linie"), t232);
    const groups::TGruppenKontext k = gridtest::Kontext(conn(), {s}, {s}, t232, sfGY);
    // Holds factories instead of finished windows, so that each pass creates its windows after the
    // options were set. The lambdas refer to k, which must outlive them.
    const std::pair<const char *, std::function<std::unique_ptr<QWidget>()>> fenster[] = {
        {"TFrm_GruppenNMF",
         [&] {
             return std::make_unique<groups::TFrm_GruppenNMF>(
                 std::make_unique<groups::TGruppenNMFDaten>(conn()), false);
         }},
        {"TFrm_KurseZuweisenTab", [&] { return std::make_unique<groups::TFrm_KurseZuweisenTab>(k); }},
        {"TFrm_GruppenKurse", [&] { return std::make_unique<groups::TFrm_GruppenKurse>(k); }},
        {"TFrm_FaecherKlassen", [&] { return std::make_unique<groups::TFrm_FaecherKlassen>(k); }},
        {"TFrm_KlassenUnterrichtEingeben",
         [&] { return std::make_unique<groups::TFrm_KlassenUnterrichtEingeben>(k, 0, false); }},
    };
    gridtest::Antworten antw;
    // Both values are needed: a QTableView shows its grid by default, so a table that ignores the
    // options fails only in the pass with false.
    for (const bool linien : {false, true}) {
        TessilSettings->FPrivateSettings.ColLines = linien;
        TessilSettings->FPrivateSettings.RowLines = linien;
        for (const auto &[name, erzeugen] : fenster) {
            const std::unique_ptr<QWidget> w = erzeugen();
            const QList<QTableView *> tabellen = w->findChildren<QTableView *>();
            // Without a table the inner loop would check nothing and the window would pass
            // unnoticed.
            EXPECT_FALSE(tabellen.isEmpty()) << name;
            for (const QTableView *t : tabellen)
                EXPECT_EQ(t->showGrid(), linien) << name << " " << t->objectName().toStdString();
        }
    }
}

// The course box of class teaching is a "Lerngruppe" at a primary school.
TEST_P(GitterlinienTest, CourseCaptionOfClassTeaching)
{
    const int s = schueler(QStringLiteral("Kurs"), t232);
    gridtest::Antworten antw;
    for (const auto &[sf, text] :
         {std::pair{sfG, "Lerngruppe"}, std::pair{sfGY, "Kurs"}, std::pair{sfGE, "Kurs"}}) {
        // Only the school form in the context differs between the three windows; student and term
        // stay the same.
        groups::TFrm_KlassenUnterrichtEingeben w(gridtest::Kontext(conn(), {s}, {s}, t232, sf), 0, false);
        EXPECT_EQ(w.lblKurs->text(), QString::fromUtf8(text));
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, GitterlinienTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
