// Assigning certificate templates on a real school database of either kind: the certificate
// kinds by school form, the qualification filters, the template file kept in the stored form, the
// rights, and a change that fails to save on closing shown with the form kept open.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "katalogtestsupport.h"
#include "masterdata/klassenbearbeiten.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/zeugnisvorlagenzuweisen.h"
#include "ui/modalhook.h"

namespace {

using katalogtest::KatalogTest;

// Pins both the set and the order of the kinds. A grammar school (sfGY) has ÜZ but neither JAE nor
// JANE, a vocational college (sfBK) the reverse, and sfSB must give the same list as sfBK.
TEST(ZeugnisvorlagenRegeln, CertificateKindsBySchoolForm)
{
    // Keeps only the codes, so the comparisons below check selection and order; the display text
    // is checked once, separately.
    const auto codes = [](TSchulForm sf) {
        QStringList l;
        for (const auto &[code, text] : ZeugnisartenFuerSchulform(sf))
            l << code;
        return l;
    };
    EXPECT_EQ(codes(sfGY), (QStringList{"HJ", "JV", "JNV", "JFW", "JÜ", "JNP", "AZO", "AZV", "AB", "ÜZ"}));
    EXPECT_EQ(codes(sfBK),
              (QStringList{"HJ", "JV", "JNV", "JAE", "JANE", "JFW", "JÜ", "JNP", "AZO", "AZV", "AB"}));
    EXPECT_EQ(codes(sfSB), codes(sfBK));
    EXPECT_EQ(ZeugnisartenFuerSchulform(sfGY).first().second, QStringLiteral("Halbjahreszeugnis (HJ)"));
    // The entry for "no kind" must stay last and carry -1, so that it cannot be mixed up with a
    // real key.
    EXPECT_EQ(ZeugnisAbschlussArten().last(), (QPair<int, QString>{-1, QStringLiteral("<leer>")}));
}

// Compares the filter as plain text, so the order of the conditions counts as well. In the rows
// with every value set, course A puts OP_BKAnl_Typ before OP_POKrz and course B puts it after.
TEST(ZeugnisvorlagenRegeln, QualificationFilters)
{
    // Grade levels are stored between hyphens, as in -09-10-, so the pattern %-10-% hits a whole
    // entry and not a part of another one. The last row shows that a quote inside a value is
    // doubled: 1'0 becomes 1''0 and cannot end the SQL string early.
    struct Case
    {
        char bildungsgang;
        const char *asd, *sgl;
        bool bk;
        const char *po;
        const char *filter;
    } cases[] = {
        {'A', "", "", false, "", "OP_Art='A' AND OP_Bildungsgang='A'"},
        {'A', "10", "", false, "", "OP_Art='A' AND OP_Bildungsgang='A' AND OP_Jahrgaenge LIKE '%-10-%'"},
        {'A', "", "", false, "APO-SI", "OP_Art='A' AND OP_Bildungsgang='A' AND OP_POKrz='APO-SI'"},
        {'A', "01", "C02", true, "APO-BK",
         "OP_Art='A' AND OP_Bildungsgang='A' AND OP_Jahrgaenge LIKE '%-01-%' AND OP_BKAnl_Typ LIKE '%-C02-%' "
         "AND "
         "OP_POKrz='APO-BK'"},
        {'B', "", "", true, "APO-BK", ""}, // opens unfiltered
        {'B', "01", "C02", true, "APO-BK",
         "OP_Art='A' AND OP_Bildungsgang='B' AND OP_Jahrgaenge LIKE '%-01-%' AND OP_POKrz='APO-BK' AND "
         "OP_BKAnl_Typ LIKE '%-C02-%'"},
        {'A', "1'0", "", false, "", "OP_Art='A' AND OP_Bildungsgang='A' AND OP_Jahrgaenge LIKE '%-1''0-%'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZeugnisAbschlussFilter(QLatin1Char(c.bildungsgang), QString::fromUtf8(c.asd),
                                         QString::fromUtf8(c.sgl), c.bk, QString::fromUtf8(c.po)),
                  QString::fromUtf8(c.filter));
    // The stored form uses backslashes whatever the platform, so slashes are turned and the rest,
    // blanks included, stays.
    EXPECT_EQ(ReportvorlageSpeicherform(QStringLiteral("/srv/reports/Zeugnis 5.rtm")),
              QStringLiteral("\\srv\\reports\\Zeugnis 5.rtm"));
}

class ZeugnisvorlagenTest : public KatalogTest
{
protected:
    // The hooks read rechte and datei when they are called, not when they are set, so a test can
    // change either one later and the next call sees it.
    void SetUp() override
    {
        KatalogTest::SetUp();
        // The base class may skip or fail the test, for instance without a usable database;
        // nothing below may run then.
        if (IsSkipped() || HasFatalFailure())
            return;
        rest::CreateDM_REST();
        // Removes existing assignments, so that the row with ID 1 from zeigen is the only one and
        // the query stands on it.
        exec(QStringLiteral("delete from ZuordnungReportvorlagen"));
        MasterdataHooks().darf = [this](int recht) { return rechte.contains(recht); };
        // Answers every modal request with datei and logs the request. An empty datei plays the
        // user who cancels the dialog.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            anfragen.append(r);
            return datei;
        });
    }
    // The form goes before the query, because it was built on the raw pointer from zrv. The hooks
    // are cleared because their lambdas hold this fixture, which ends with the test.
    void TearDown() override
    {
        editor.reset();
        zrv.reset();
        ui::setModalAnswerer({});
        MasterdataHooks() = {};
        KatalogTest::TearDown();
        rest::FreeDM_REST();
    }
    // Builds the same small world for each test: one grade level (ID 10), one assignment and four
    // qualification options. The returned pointer stays owned by the fixture and is valid until
    // TearDown.
    TFrm_ZeugnisvorlagenZuweisen *zeigen(const QString &sf)
    {
        eigeneSchule(sf);
        exec(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, SGL, Sichtbar, "
                            "Sortierung) values (10, '10', '10', 'A01', '+', 1)"));
        exec(QStringLiteral("insert into ZuordnungReportvorlagen (ID, Beschreibung, Gruppe, ReportVorlage, "
                            "Zeugnisart) values (1, 'Halbjahr', 'SI', 'Zeugnis.rtm', 'HJ')"));
        db::MemTable *op = rest::DM_REST->mtblPruefOrd_Optionen;
        op->open();
        // The arguments are name, kind, course and grade levels. The four rows differ so that each
        // filter condition drops at least one: BB1 falls out by course, X by kind, and MSA as soon
        // as grade 09 is asked for.
        const auto option = [op](const char *krz, const char *art, const char *bg, const char *jg) {
            op->append();
            op->fieldByName(QStringLiteral("OP_Krz"))->setValue(QLatin1String(krz));
            op->fieldByName(QStringLiteral("OP_Name"))->setValue(QLatin1String(krz));
            op->fieldByName(QStringLiteral("OP_Art"))->setValue(QLatin1String(art));
            op->fieldByName(QStringLiteral("OP_Bildungsgang"))->setValue(QLatin1String(bg));
            op->fieldByName(QStringLiteral("OP_Jahrgaenge"))->setValue(QLatin1String(jg));
            op->post();
        };
        option("HA9", "A", "A", "-09-10-");
        option("MSA", "A", "A", "-10-");
        option("BB1", "A", "B", "-10-");
        option("X", "B", "A", "-10-");
        zrv = std::make_unique<db::Query>(&conn());
        zrv->setSql(QStringLiteral("select * from ZuordnungReportvorlagen order by Beschreibung"));
        editor = std::make_unique<TFrm_ZeugnisvorlagenZuweisen>(zrv.get());
        editor->ReportOrdner = QStringLiteral("/srv/reports");
        editor->resize(900, 500);
        editor->FormShow();
        return editor.get();
    }
    // Reads the data and not the visible text, and leaves out entries with empty data, so that a
    // blank choice does not count.
    QStringList eintraege(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            if (!c->itemData(i).toString().isEmpty())
                l << c->itemData(i).toString();
        return l;
    }

    // Right 62 is granted by default; a test for missing rights must empty the list before it
    // acts.
    QList<int> rechte{62};
    QString datei;
    QList<ui::ModalRequest> anfragen;
    std::unique_ptr<db::Query> zrv;
    std::unique_ptr<TFrm_ZeugnisvorlagenZuweisen> editor;
};

// Opens the list twice, first without and then with a grade level, and checks that closing it
// lifts the filter from the shared option table.
TEST_P(ZeugnisvorlagenTest, QualificationListsFollowTheGradeLevel)
{
    TFrm_ZeugnisvorlagenZuweisen *w = zeigen(QStringLiteral("GY"));
    EXPECT_FALSE(w->pnlBK->isVisibleTo(w));
    EXPECT_GE(w->cbxZeugnisart->findData(QStringLiteral("ÜZ")), 0);
    EXPECT_LT(w->cbxZeugnisart->findData(QStringLiteral("JAE")), 0);
    // Without a grade level: every option of kind "A" and course "A".
    ASSERT_TRUE(w->lcbxAbschlussDropDown());
    EXPECT_EQ(eintraege(w->lcbxAbschluss), (QStringList{"HA9", "MSA"}));
    w->lcbxAbschlussCloseUp();
    // All four options are back: a filter left on would also hide rows from other users of this
    // table.
    EXPECT_EQ(rest::DM_REST->mtblPruefOrd_Optionen->recordCount(), 4);
    // Grade level 09 is not 10: only the option for 09 and 10.
    ASSERT_TRUE(zrv->edit());
    zrv->fieldByName(QStringLiteral("Jahrgang_ID"))->setValue(10);
    // The grade keeps its ID 10 and only its code changes to 09, so the filter must look for the
    // code and not for the ID. FormShow runs again to work with the new code.
    exec(QStringLiteral("update EigeneSchule_Jahrgaenge set ASDJahrgang='09' where ID=10"));
    w->FormShow();
    ASSERT_TRUE(zrv->edit());
    zrv->fieldByName(QStringLiteral("Jahrgang_ID"))->setValue(10);
    ASSERT_TRUE(w->lcbxAbschlussDropDown());
    EXPECT_EQ(eintraege(w->lcbxAbschluss), QStringList{"HA9"});
    w->lcbxAbschlussCloseUp();
    zrv->cancel();
}

TEST_P(ZeugnisvorlagenTest, VocationalCollegeShowsItsPanelAndKinds)
{
    TFrm_ZeugnisvorlagenZuweisen *w = zeigen(QStringLiteral("BK"));
    EXPECT_TRUE(w->pnlBK->isVisibleTo(w));
    EXPECT_EQ(w->lblAbschluss->text(), QStringLiteral("allgemeindbildender Abschluss:"));
    EXPECT_GE(w->cbxZeugnisart->findData(QStringLiteral("JANE")), 0);
    EXPECT_LT(w->cbxZeugnisart->findData(QStringLiteral("ÜZ")), 0);
    // The vocational list without a grade level opens unfiltered, and its filter goes after closing.
    ASSERT_TRUE(w->lcbxAbschlussBBDropDown());
    // Four entries means that BB1 and X are listed too, although neither passes the filter for
    // course A.
    EXPECT_EQ(eintraege(w->lcbxAbschlussBB).size(), 4);
}

// Follows the chosen path from the dialog through the edit field into the table. The dialog must
// start in ReportOrdner, and choosing a file must put the query into edit mode without any help
// from the test.
TEST_P(ZeugnisvorlagenTest, TemplateFileFromTheReportFolderInStoredForm)
{
    TFrm_ZeugnisvorlagenZuweisen *w = zeigen(QStringLiteral("GY"));
    datei = QStringLiteral("/srv/reports/Zeugnisse/HJ 5.rtm");
    ASSERT_TRUE(w->dlgSelFileButtonDown());
    ASSERT_FALSE(anfragen.isEmpty());
    EXPECT_EQ(anfragen.last().kind, ui::ModalRequest::OpenFileName);
    EXPECT_EQ(anfragen.last().directory, QStringLiteral("/srv/reports"));
    EXPECT_EQ(anfragen.last().filter, QStringLiteral("Report-Vorlagen (*.rtm)"));
    EXPECT_EQ(zrv->state(), db::DatasetState::Edit);
    EXPECT_EQ(w->edReportvorlage->text(), QStringLiteral("\\srv\\reports\\Zeugnisse\\HJ 5.rtm"));
    // Asking to close is what saves: the next line reads the value back with a statement of its
    // own.
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(wert(QStringLiteral("select ReportVorlage from ZuordnungReportvorlagen where ID=1")).toString(),
              QStringLiteral("\\srv\\reports\\Zeugnisse\\HJ 5.rtm"));
    // Cancelled: nothing changes.
    datei.clear();
    // The state must still be Browse after a cancelled dialog, so no edit may be started before a
    // file is known.
    EXPECT_FALSE(w->dlgSelFileButtonDown());
    EXPECT_EQ(zrv->state(), db::DatasetState::Browse);
}

TEST_P(ZeugnisvorlagenTest, WithoutRight62NothingIsWritten)
{
    // Emptied before the form is built, so the right is missing from the start. Inserting and
    // deleting are refused while cancelling stays allowed.
    rechte = {};
    TFrm_ZeugnisvorlagenZuweisen *w = zeigen(QStringLiteral("GY"));
    datei = QStringLiteral("/srv/reports/x.rtm");
    EXPECT_FALSE(w->dlgSelFileButtonDown());
    EXPECT_FALSE(w->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    EXPECT_FALSE(w->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    EXPECT_TRUE(w->NavigatorBeforeAction(TEditorNavAktion::Abbrechen));
    EXPECT_EQ(zrv->state(), db::DatasetState::Browse);
}

TEST_P(ZeugnisvorlagenTest, FailingSaveOnClosingIsShownAndKeepsTheForm)
{
    TFrm_ZeugnisvorlagenZuweisen *w = zeigen(QStringLiteral("GY"));
    // Both databases get a trigger that fails every update with the same text, each in its own
    // syntax, so the expectations below hold for both.
    if (isMariaDb())
        exec(
            QStringLiteral("create trigger test_sperre before update on ZuordnungReportvorlagen for each row "
                           "signal sqlstate '45000' set message_text='Zuordnung gesperrt'"));
    else
        exec(QStringLiteral("create trigger test_sperre before update on ZuordnungReportvorlagen begin "
                            "select raise(abort, 'Zuordnung gesperrt'); end"));
    ASSERT_TRUE(zrv->edit());
    zrv->fieldByName(QStringLiteral("Gruppe"))->setValue(QStringLiteral("SII"));
    EXPECT_FALSE(w->FormCloseQuery());
    ASSERT_FALSE(meldungen.empty());
    EXPECT_TRUE(meldungen.back().text.contains(QStringLiteral("Zuordnung gesperrt")))
        << meldungen.back().text.toStdString();
    // The failed save must not throw away the input: the query stays in edit mode and still holds
    // SII, so the second attempt after dropping the trigger saves the same change.
    EXPECT_EQ(zrv->state(), db::DatasetState::Edit);
    EXPECT_EQ(zrv->fieldByName(QStringLiteral("Gruppe"))->asString(), QStringLiteral("SII"));
    exec(QStringLiteral("drop trigger test_sperre"));
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(wert(QStringLiteral("select Gruppe from ZuordnungReportvorlagen where ID=1")).toString(),
              QStringLiteral("SII"));
}

// TEST_P bodies run only for a fixture that is instantiated with parameters; this line does it for
// the database kinds.
KATALOG_BACKENDS(ZeugnisvorlagenTest);

} // namespace
