// The setup wizard in the program: a school database without its own-school row, signed in
// through ovrak-server on the MariaDB test server; the wizard runs and the program ends.

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "mainwindow/schuleeinrichten.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/tessilexperte.h"

namespace {

using sessiontest::DemoAnmeldung;
using sessiontest::DemoSitzung;

// One way through the wizard. name also becomes part of the test name, so it must be unique and
// free of blanks.
struct Ablauf
{
    const char *name;
    bool fertigstellen; // else cancelled
    const char *meldung;
};

class EinrichtungNachAnmeldung : public testing::TestWithParam<Ablauf>
{
protected:
    // Other tests replace the start dialogs with stand-ins and remove them again.
    void SetUp() override { mainwindow::TessilExperteRegistrieren(); }
};

TEST_P(EinrichtungNachAnmeldung, NachDerAnmeldungOhneSchule)
{
    DemoSitzung demo;
    ovrak::DemoOptions o;
    o.students = 20;
    QString error;
    DEMO_AUFBAUEN(demo, o);
    // A connection apart from the one the program uses, so the tables can be read after the
    // session start has ended.
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // Table names cannot be bound as query parameters, so they are put into the text.
    for (const char *t : {"EigeneSchule", "Schuljahresabschnitte"})
        ASSERT_TRUE(c.execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
    // Starts from "-", so a "+" at the end must have come from the finished wizard.
    ASSERT_TRUE(c.execute(QStringLiteral("update Tessil_Verwaltung set DatenGeprueft='-'")));

    const Ablauf ablauf = GetParam();
    bool gesehen = false;
    DemoAnmeldung anmeldung(demo);
    // Plays the user in the wizard and leaves other dialogs unanswered. FormShow comes first,
    // before fields or buttons are touched.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        auto *frm = qobject_cast<Tfrm_TessilExperte *>(r.dialog);
        if (!frm)
            return std::nullopt;
        gesehen = true;
        frm->FormShow();
        if (!ablauf.fertigstellen) {
            frm->btnAbbrechenClick();
            return frm->result();
        }
        // Entering the number alone must fill in the school's short name, which the next line
        // checks before anything is saved.
        frm->ledSchulNr->setEditText(QStringLiteral("100059"));
        EXPECT_EQ(frm->edKurzBez->text(), QStringLiteral("Realschule Altmarkt"));
        frm->edSJBeginn->setText(QStringLiteral("2025"));
        frm->btnFertigClick();
        return frm->result();
    };
    // The false return does not tell the two ways apart; the last message and the tables do.
    EXPECT_FALSE(anmeldung.fenster().SitzungStarten()) << "the program ends either way";
    EXPECT_TRUE(gesehen);
    // last() needs a list that is not empty.
    ASSERT_FALSE(anmeldung.meldungen.isEmpty());
    EXPECT_EQ(anmeldung.meldungen.last(), QString::fromUtf8(ablauf.meldung));
    // Finishing leaves the number 100059, one school-year section and "+". Cancelling leaves no
    // school row, which reads as an empty string, no section and the "-" from above.
    EXPECT_EQ(c.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toString(),
              ablauf.fertigstellen ? QStringLiteral("100059") : QString());
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt(),
              ablauf.fertigstellen ? 1 : 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select DatenGeprueft from Tessil_Verwaltung")).toString(),
              ablauf.fertigstellen ? QStringLiteral("+") : QStringLiteral("-"));
}

INSTANTIATE_TEST_SUITE_P(
    Wege, EinrichtungNachAnmeldung,
    testing::Values(Ablauf{"Fertig", true,
                           "Ihre Schule ist nun eingerichtet...Zur Übernahme der Daten muss das Programm nun "
                           "beendet werden"},
                    Ablauf{"Abbruch", false,
                           "Tessil-Kelv wurde nicht korrekt eingerichtet...Programm wird beendet"}),
    [](const testing::TestParamInfo<Ablauf> &i) { return std::string(i.param.name); });

} // namespace
