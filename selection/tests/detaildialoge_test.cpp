// A subject's absence and the section's certificates: the checks, and the dialogs through their
// classes on a real school database.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "selection/detaildialoge.h"
#include "selection/tests/schuldb.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Each row goes through FehlzeitPruefen on its own. With both lessons given the typed count is
// ignored: 5 to 3 with "7" typed gives |3 - 5 + 1| = 1, not 7. A lone Bis counts as that many
// lessons, so 4 gives 4, while a lone Von counts as 1 unless a number is typed beside it.
TEST(FachFehlStunden, CountFromTheLessonsAndTheRefusals)
{
    struct Fall
    {
        TFehlzeitEingabe ein;
        int fehlStd; // -1: refused
        // Compared for refused rows; the accepted ones leave it empty and it is not looked at.
        const char *meldung;
    } faelle[] = {
        {{"14.09.2026", "3", "5", "", false}, 3, ""},
        {{"14.09.2026", "5", "3", "7", true}, 1, ""}, // both lessons: |Bis - Von + 1|
        {{"14.09.2026", "", "4", "", false}, 4, ""},
        {{"14.09.2026", "2", "", "", false}, 1, ""},
        {{"14.09.2026", "2", "", "3", false}, 3, ""},
        {{"14.09.2026", "", "", "2", true}, 2, ""},
        {{"", "3", "5", "", false}, -1, "Bitte Datum eingeben"},
        {{"14.09.2026", "", " ", "", false}, -1, "Bitte FehlStunden eingeben"},
        {{"31.02.2026", "1", "", "", false}, -1, "Datum: \"31.02.2026\" ist kein gültiges Datum."},
        {{"14.09.2026", "3a", "", "", false}, -1, "Von Std.: \"3a\" ist keine Zahl."},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.ein.Datum.toStdString() + " " + f.ein.VonStd.toStdString() + "-" +
                     f.ein.BisStd.toStdString() + " / " + f.ein.FehlStd.toStdString());
        const TFehlzeitWerte w = FehlzeitPruefen(f.ein);
        EXPECT_EQ(w.Ok, f.fehlStd >= 0);
        if (f.fehlStd >= 0) {
            EXPECT_EQ(w.FehlStd, f.fehlStd);
            // The accepted rows share one date, so a single constant is enough; a new accepted row
            // has to use 14.09.2026 too.
            EXPECT_EQ(w.Datum, QDate(2026, 9, 14));
            EXPECT_EQ(w.Entschuldigt, f.ein.Entschuldigt ? QStringLiteral("+") : QStringLiteral("-"));
        } else {
            EXPECT_EQ(w.Meldung, QString::fromUtf8(f.meldung));
        }
    }
}

TEST(FachFehlStunden, OkRefusedKeepsTheDialogOpen)
{
    QStringList meldungen;
    // The answerer stands in for the user, so the message box raised by accept() does not wait for
    // a click. It captures the local list by reference, which is why the previous answerer is put
    // back at the end of the test.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << box->Msg();
        return int(ui::mrOk);
    });
    TFrmFachFehlStunden dlg;
    dlg.setFach(QStringLiteral("D"));
    dlg.show();
    // Today's date is already filled in, so the first accept() gets past the date check and fails
    // on the missing lessons.
    EXPECT_EQ(dlg.DatumEdit()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    dlg.accept();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Bitte FehlStunden eingeben")});
    EXPECT_TRUE(dlg.isVisible());
    dlg.VonEdit()->setText(QStringLiteral("3"));
    dlg.BisEdit()->setText(QStringLiteral("5"));
    dlg.EntschuldigtBox()->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.Werte().FehlStd, 3);
    // The number worked out from the lessons, 5 - 3 + 1 = 3, is written back into the field that
    // was left empty.
    EXPECT_EQ(dlg.FehlStdEdit()->text(), QStringLiteral("3"));
    ui::setModalAnswerer(vorher);
}

class Zertifikate : public selection::test::SchulDbTest
{
protected:
    void SetUp() override
    {
        selection::test::SchulDbTest::SetUp();
        // A skip or fatal failure in the base class returns from that function alone, so it must
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.con.execute(QStringLiteral(
            "INSERT INTO K_Zertifikate (Kuerzel, Bezeichnung) VALUES ('A', 'Cambridge'), ('B', 'DELF'), "
            "('C', 'Europass')")))
            << db.con.lastErrorText().toStdString();
    }
};

TEST_P(Zertifikate, UnknownPiecesAreDroppedInCatalogueOrder)
{
    QString fehler;
    const QList<TZertifikat> katalog = ZertifikateLesen(db.con, &fehler);
    ASSERT_TRUE(fehler.isEmpty()) << fehler.toStdString();
    ASSERT_EQ(katalog.size(), 3);
    TFrm_ZertifikateZuweisen dlg(katalog);
    // X is not in the catalogue and disappears; B and A come back as "A;B" because the result
    // follows the rows of the list, not the order of the input.
    dlg.setZertifikate(QStringLiteral("B;X;A"));
    EXPECT_EQ(dlg.Liste()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.Liste()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.Zertifikate(), QStringLiteral("A;B"));
    dlg.setZertifikate(QString());
    EXPECT_EQ(dlg.Zertifikate(), QString()) << "an empty list clears the section's certificates";
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Zertifikate,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
