#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/frmgruppenfaecherholen.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

class FaecherHolenTest : public gruppentest::GruppenSchule
{
};

// The source term equal to the current one, and nothing chosen, are refused; with only the
// warnings chosen no rows are copied, and the warnings land on the rows of the same subject and
// kind (no kind: the rows without kind).
TEST_P(FaecherHolenTest, WarningsOnlyAndRefusals)
{
    const int s = schueler(QStringLiteral("Mahnung"), t232);
    abschnitt[s][t231] = section(s, t231);
    zeile(abschnitt[s][t231], deutsch,
          {{"Warnung", "+"}, {"Kursart", "GKS"}, {"Warndatum", QDate(2024, 1, 10)}});
    zeile(abschnitt[s][t231], mathe, {{"Warnung", "+"}});
    zeile(abschnitt[s][t231], englisch, {{"Warnung", "-"}});
    const int dGks = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKS"}, {"Warnung", "-"}});
    const int dGkm = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKM"}, {"Warnung", "-"}});
    const int m = zeile(abschnitt[s][t232], mathe, {{"Warnung", "-"}});
    const int e = zeile(abschnitt[s][t232], englisch, {{"Warnung", "-"}});
    gridtest::Antworten antw;
    antw.sonst = ui::mrOk;
    groups::TGruppenKontext k = gridtest::Kontext(conn(), {s}, {s}, t232, sfGY);
    antw.anbinden(k);
    groups::TFrm_GruppenFaecherHolen dlg(k, t231);
    EXPECT_TRUE(dlg.cbxKursartNichtUebernehmen->isHidden()); // Gymnasium
    ASSERT_TRUE(groups::listen::Waehle(dlg.ledSchuljahrAlt, t232));
    dlg.btnOKClick();
    ASSERT_TRUE(groups::listen::Waehle(dlg.ledSchuljahrAlt, t231));
    dlg.chbxFaecherKopieren->setChecked(false);
    dlg.chbxKurseKopieren->setChecked(false);
    dlg.btnOKClick();
    EXPECT_EQ(antw.texte,
              (QStringList{QStringLiteral("Der zu übernehmende Abschnitt ist identisch mit dem derzeit "
                                          "für die Schule eingestellten"),
                           QStringLiteral("Es gibt nichts zu übernehmen")}));
    dlg.chbxNurMahnungen->setChecked(true);
    dlg.btnOKClick();
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 4);
    auto warnung = [&](int id) {
        return wert(QStringLiteral("select Warnung from SchuelerLeistungsdaten where ID=?"), {id}).toString();
    };
    EXPECT_EQ(warnung(dGks), QStringLiteral("+"));
    EXPECT_EQ(warnung(dGkm), QStringLiteral("-"));
    EXPECT_EQ(warnung(m), QStringLiteral("+"));
    EXPECT_EQ(warnung(e), QStringLiteral("-"));
    EXPECT_EQ(
        wert(QStringLiteral("select Warndatum from SchuelerLeistungsdaten where ID=?"), {dGks}).toDate(),
        QDate(2024, 1, 10));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherHolenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
