// The phrase catalogue window offscreen over the demo school: the group filter and the layout by
// main group, a new phrase with its generated code, the refusal without subject, "Alle löschen"
// for administrators with the second question without a filter, the level assignment through the
// input box, and screenshots of the catalogue at a Gymnasium and a primary school, of the group
// editor and of the resubmission dialog when TESSIL_UI_SCREENSHOTS names a folder.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "masterdata/eintragwiedervorlage.h"
#include "masterdata/floskelnverwalten.h"
#include "masterdata/masterdatahooks.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

using ovrak::demo::SchoolForm;

// Drives the phrase catalogue window without a user, over a demo school written fresh for each
// test as primary school or Gymnasium. SetUp installs global handlers for permissions and message
// boxes before it builds the window, so its questions are answered from this fixture and never
// wait. The tests set rechte, admin and antworten, call the window's own methods and compare its
// query with direct SQL on the same connection. TearDown destroys the window first and then
// removes the handlers, which point into the fixture.
class FloskelnFensterTest : public testing::TestWithParam<SchoolForm>
{
protected:
    void SetUp() override
    {
        // setPath affects only QSettings objects created afterwards, so the redirection into the
        // temporary folder comes before the window exists and the user's own settings stay
        // untouched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        util::RegDone();
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 40;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = GetParam();
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        for (auto &a : accounts)
            a.password = QStringLiteral("demo");
        ASSERT_TRUE(::test::writeDemoSchool(c, o, accounts, &error)) << error.toStdString();
        MasterdataHooks().darf = [this](int recht) { return rechte.contains(recht); };
        // Records each message and answers it with the next entry of antworten, or with the
        // default for the offered buttons when none is left. Tests read meldungen afterwards.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen << text;
            if (antworten.isEmpty())
                return util::DefaultMessageDialogResult(buttons);
            return antworten.takeFirst();
        });
        editor = std::make_unique<TFrm_FloskelnVerwalten>(&c, GetParam() == SchoolForm::G ? sfG : sfGY);
        // Reads the flag at each call, so a test can become administrator after the window has
        // been opened.
        editor->IstAdmin = [this] { return admin; };
        editor->resize(1100, 560);
        // Called by hand because most tests never show the window; the checks below rely on it
        // having filled the group choice and the query.
        editor->FormShow();
    }
    void TearDown() override
    {
        // The window uses c and may still call the handlers while it closes, so it goes before
        // they are removed. They are global and capture this fixture; left in place they would
        // point to a destroyed object in the next test.
        editor.reset();
        ui::setModalAnswerer({});
        util::SetMessageDialogHandler({});
        MasterdataHooks().darf = {};
        util::RegDone();
    }
    int anzahl(const QString &sql) { return c.scalar(sql).toInt(); }

    QTemporaryDir dir;
    db::Connection c;
    // Permission numbers the hook grants; any other number is answered with no.
    QSet<int> rechte{62};
    bool admin = false;
    QStringList meldungen;
    // Used up from the front, one entry per message box, so the order must follow the order of the
    // questions.
    QList<int> antworten;
    std::unique_ptr<TFrm_FloskelnVerwalten> editor;
};

TEST_P(FloskelnFensterTest, GroupFilterLayoutAndNewPhraseCodes)
{
    const bool grundschule = GetParam() == SchoolForm::G;
    EXPECT_EQ(editor->cbxGruppe->itemText(0), QStringLiteral("<Alle Floskeln>"));
    EXPECT_EQ(editor->cbxGruppe->findData(QStringLiteral("ÜG45")) >= 0, grundschule);
    EXPECT_TRUE(editor->FCond().isEmpty());
    EXPECT_EQ(editor->qryFloskeln()->recordCount(), anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln")));
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen)) << "no insert over all groups";

    editor->GruppeWaehlen(QStringLiteral("FACH"));
    EXPECT_FALSE(editor->cbxFach->isHidden());
    EXPECT_TRUE(editor->mniFach->isEnabled());
    editor->cbxFach->setCurrentIndex(editor->cbxFach->findText(QStringLiteral("D")));
    // Applies the chosen subject explicitly, so the check of the condition does not depend on
    // signals of the combo box.
    editor->FilterAnwenden();
    // The condition holds placeholders only; the values FACH and D are bound separately.
    EXPECT_EQ(editor->FCond(), QStringLiteral("FloskelGruppe = ? AND Floskelfach = ?"));
    EXPECT_EQ(editor->qryFloskeln()->recordCount(),
              anzahl(QStringLiteral(
                  "SELECT COUNT(*) FROM Floskeln WHERE FloskelGruppe = 'FACH' AND Floskelfach = 'D'")));
    // A new phrase takes group and subject of the filter and gets the next generated code.
    ASSERT_TRUE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    db::Query *q = editor->qryFloskeln();
    ASSERT_TRUE(q->append());
    EXPECT_EQ(q->fieldByName(QStringLiteral("FloskelGruppe"))->asString(), QStringLiteral("FACH"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Floskelfach"))->asString(), QStringLiteral("D"));
    q->fieldByName(QStringLiteral("Floskeltext"))->setValue(QStringLiteral("Liest gern vor."));
    q->fieldByName(QStringLiteral("Floskelniveau"))->setValue(QStringLiteral("4"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The demo's highest number for FACH with subject D is 06, so the post stores 07, and the
    // level typed as "4" arrives as "04".
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Floskelniveau FROM Floskeln WHERE Kuerzel = '#FACH-D-07'"))
                  .toString(),
              QStringLiteral("04"));

    // In group FACH without a subject the post is refused with the message.
    editor->GruppeWaehlen(QStringLiteral("FACH"));
    // Choosing the group again has to clear the subject D from before; if it stayed, the new
    // phrase would take it over and the post would succeed.
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Floskeltext"))->setValue(QStringLiteral("ohne Fach"));
    EXPECT_FALSE(q->post());
    EXPECT_TRUE(meldungen.contains(QStringLiteral("Bitte wählen Sie ein Fach aus")));
    // The refused row is still being edited. It is discarded before the group changes, so it
    // cannot be posted along with the next phrase.
    q->cancel();

    editor->GruppeWaehlen(QStringLiteral("ASV"));
    EXPECT_TRUE(editor->cbxFach->isHidden());
    EXPECT_FALSE(editor->mniFach->isEnabled());
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Floskeltext"))->setValue(QStringLiteral("&Vorname& ist hilfsbereit."));
    ASSERT_TRUE(q->post());
    // Outside FACH no subject is needed, and the code has no subject part: 105 is the highest ASV
    // number in the demo, so 106 follows.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE Kuerzel = '#ASV-106'")), 1);
}

// Beside the subjects' 400 px wide left pane on a 1366 px screen the buttons go below the choices
// instead of running out of the pane, also with the subject choice shown.
TEST_P(FloskelnFensterTest, FitsBesideTheWideLeftPane)
{
    // FACH is the group that shows the subject choice, which makes the row of controls as wide as
    // it gets here.
    editor->GruppeWaehlen(QStringLiteral("FACH"));
    ASSERT_FALSE(editor->cbxFach->isHidden());
    // 1366 less the left pane and 10 more pixels leaves 956 for the window.
    const int rechts = 1366 - 400 - 10;
    EXPECT_LE(editor->layMain->minimumSizeHint().width(), rechts);
    editor->resize(rechts, 560);
    editor->show();
    // Positions are only final once the pending layout events have run, so the measuring waits for
    // them.
    QApplication::processEvents();
    for (QWidget *w : std::initializer_list<QWidget *>{editor->cbxJahrgang, editor->btnExport}) {
        // The controls may sit in nested widgets, so their position is converted to layMain before
        // it is compared with its width.
        const QRect r(w->mapTo(editor->layMain, QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), editor->layMain->width()) << w->objectName().toStdString();
    }
    editor->hide();
}

TEST_P(FloskelnFensterTest, DeleteAllForAdministratorsAndLevelAssignment)
{
    const int alle = anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln"));
    // Called directly, past the disabled button, to show that the method itself refuses without
    // administrator rights.
    editor->DeleteAll();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln")), alle) << "only administrators";
    EXPECT_FALSE(editor->btnAlleLoeschen->isEnabled());
    admin = true;
    // Without a filter the second question names the number; No there keeps everything.
    antworten = {util::mrYes, util::mrNo};
    editor->DeleteAll();
    // The first Yes alone must not delete anything; the No to the second question ends it.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln")), alle);
    EXPECT_TRUE(meldungen.last().contains(QString::number(alle))) << meldungen.last().toStdString();

    // The level for the current phrase through the input box; three characters are refused.
    editor->GruppeWaehlen(QStringLiteral("ZB"));
    // The assignment applies to the phrase the query stands on, so its code is noted before the
    // value changes.
    const QString kuerzel = editor->qryFloskeln()->fieldByName(QStringLiteral("Kuerzel"))->asString();
    QString eingabe = QStringLiteral("5");
    // Text requests get the current value of eingabe, which is captured by reference, so changing
    // the variable changes the next answer. Other requests get an invalid QVariant.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        return r.kind == ui::ModalRequest::Text ? QVariant(eingabe) : QVariant();
    });
    editor->Zuweisen(TFloskelSpalte::Niveau);
    EXPECT_EQ(c.scalar(QStringLiteral(
                           "SELECT Floskelniveau FROM Floskeln WHERE Kuerzel = ? AND FloskelGruppe = 'ZB'"),
                       {kuerzel})
                  .toString(),
              QStringLiteral("05"));
    eingabe = QStringLiteral("123");
    editor->Zuweisen(TFloskelSpalte::Niveau);
    EXPECT_TRUE(meldungen.last().contains(QStringLiteral("zwei Zeichen")));

    // With the group filter only that group goes.
    const int zb = anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE FloskelGruppe = 'ZB'"));
    // One Yes is enough here, because a group filter is set and the second question is asked only
    // without a filter.
    antworten = {util::mrYes};
    editor->DeleteAll();
    // The difference is exactly the phrases of ZB, so the other groups were left alone.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln")), alle - zb);
}

TEST_P(FloskelnFensterTest, Screenshots)
{
    // Rendering is only wanted on request, so an ordinary run skips it.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    const QString schule =
        GetParam() == SchoolForm::G ? QStringLiteral("grundschule") : QStringLiteral("gymnasium");
    editor->setWindowTitle(QStringLiteral("Floskeln verwalten"));
    editor->GruppeWaehlen(QStringLiteral("FACH"));
    uitest::shootWindow(editor.get(), QStringLiteral("floskeln-%1-fach").arg(schule));
    // ÜG45 exists only at the primary school, so the Gymnasium shows ASV instead.
    editor->GruppeWaehlen(GetParam() == SchoolForm::G ? QStringLiteral("ÜG45") : QStringLiteral("ASV"));
    uitest::shootWindow(editor.get(), QStringLiteral("floskeln-%1-gruppe").arg(schule));
    // Works on the group query owned by the editor, which therefore has to stay alive while this
    // dialog exists.
    TFrmFloskelgruppen gruppen(editor->qryGruppen(), GetParam() == SchoolForm::G ? sfG : sfGY);
    uitest::shootWindow(&gruppen, QStringLiteral("floskelgruppen-%1").arg(schule));
    // Taken in one of the two runs only; its file name has no school part, so a second run would
    // write the same picture again.
    if (GetParam() == SchoolForm::G) {
        TFrm_EintragWiedervorlage wv(&c);
        wv.edtBemerkung->setText(QStringLiteral("Fortbildungsnachweis nachreichen"));
        uitest::shootWindow(&wv, QStringLiteral("wiedervorlage"));
    }
}

INSTANTIATE_TEST_SUITE_P(Schulformen, FloskelnFensterTest, testing::Values(SchoolForm::G, SchoolForm::GY),
                         [](const testing::TestParamInfo<SchoolForm> &i) {
                             // Gives the runs the names G and GY instead of a plain index.
                             return i.param == SchoolForm::G ? std::string("G") : std::string("GY");
                         });

} // namespace
