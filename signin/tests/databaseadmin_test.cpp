/*
 * These tests drive the database choice dialog headlessly, reading its widgets and results without
 * ever showing it. Connection files written into a temporary folder stand for the known databases.
 * Folder, mode and, where needed, the school list must be set before prepare(), which builds the
 * entries and boxes from them. After that a test types or selects as a user would and calls
 * Validate() or accept(). A DialogScript created beforehand collects the messages, so wording and
 * order can be compared, and the Selected... getters show what a caller would receive.
 */
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/util/inifile.h"
#include "signin/databaseadmin.h"
#include "signin/databasechoice.h"
#include "signin/tests/testsupport.h"

namespace {

// One set of typed entries and the first message they must cause. A row is built so that
// everything checked before its own mistake is acceptable; otherwise an earlier message would hide
// the one under test.
struct NewDbCase
{
    QString name, user, pw1, pw2;
    QString message; // empty: valid
};

// The dialog of the mode over the group folder, with one school in the school-number box.
void withOneSchool(Tfrm_Datenbankwahl &dialog, const QString &mainDir, TDBActionMode mode)
{
    // prepare() comes last because it reads the values set here. The box then holds an empty row 0
    // and the school in row 1, so a test that leaves the box alone has no school chosen.
    dialog.MainDir = mainDir;
    dialog.DBActionMode = mode;
    dialog.setSchulListe({{187240, QStringLiteral("Gymnasium Nord"), QStringLiteral("40210"),
                           QStringLiteral("Neustadt"), QStringLiteral("Schulweg 1")}});
    dialog.prepare();
}

TEST(DatabaseAdministration, MigrationWithoutFilesOffersOnlyANewDatabase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amMigrateFromMDB;
    dialog.prepare();
    // The folder holds no connection file, yet the list has one row: the entry for a new database.
    // DBCount() leaves that entry out, which is why it gives 0 here while the list's own count is
    // 1.
    ASSERT_EQ(dialog.lbDatenbanken->count(), 1);
    EXPECT_EQ(dialog.lbDatenbanken->item(0)->text(), QStringLiteral("<In neue Datenbank>"));
    EXPECT_EQ(dialog.DBCount(), 0);

    // The script has to exist before Validate() so that it catches the message box. With no
    // migration file picked, the missing file is the only complaint; the empty name and password
    // fields are not mentioned.
    signintest::DialogScript script;
    EXPECT_FALSE(dialog.Validate());
    EXPECT_EQ(script.messages,
              QStringList({QStringLiteral("Bitte wählen Sie die zu migrierende Datei aus.")}));
}

// Only a new database is given a school number: elsewhere its row goes with its caption.
TEST(DatabaseAdministration, SchoolNumberRowOnlyForANewDatabase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    for (const auto &[mode, shown] : {std::pair{amImportFromSQlite, false}, std::pair{amMigrateFromMDB, false},
                                      std::pair{amCreate, true}}) {
        Tfrm_Datenbankwahl dialog;
        withOneSchool(dialog, dir.path(), mode);
        // In the import and migration modes the group for a new database belongs to a list entry,
        // so that entry is selected first. In amCreate the group is there without any selection.
        if (mode != amCreate)
            dialog.selectEntry(QString::fromLatin1(Tfrm_Datenbankwahl::NeueDatenbank));
        // isVisibleTo() asks whether the widget would appear if the dialog were shown. Plain
        // isVisible() would be false for everything here, because the dialog stays closed.
        ASSERT_TRUE(dialog.grbxNeu->isVisibleTo(&dialog)) << mode;
        auto *form = qobject_cast<QFormLayout *>(dialog.grbxNeu->layout());
        ASSERT_TRUE(form);
        // In a QFormLayout the caption is a separate widget and stays behind when only the field
        // is hidden. Looking it up through the layout lets the test check both halves of the row.
        QWidget *caption = form->labelForField(dialog.pnlSchulnr);
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->isVisibleTo(&dialog), shown) << mode;
        EXPECT_EQ(dialog.pnlSchulnr->isVisibleTo(&dialog), shown) << mode;
    }
}

TEST(DatabaseAdministration, NewDatabaseEntriesCheckedInOrder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    // The existing database is called schule_nord. The third case below types SCHULE_NORD, so it
    // also proves that the comparison with known names ignores case.
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        dir.path() + QStringLiteral("/Connection-Files/Schule_Nord.con"), QStringLiteral("127.0.0.1"),
        QStringLiteral("schule_nord"), QStringLiteral("nord"), QStringLiteral("Nord-Kennwort1"),
        QStringLiteral("https://127.0.0.1:8443"), 3306));
    // The order of the rows is the order of the checks: name present, name valid, name free, user,
    // both passwords present, passwords equal, length, school. The length case uses seven
    // characters against a minimum of eight, typed identically twice so that the equality check
    // passes first. The last row is complete except for the school, which no row chooses.
    const QList<NewDbCase> cases = {
        {QString(), QStringLiteral("u"), QStringLiteral("12345678"), QStringLiteral("12345678"),
         QStringLiteral("Bitte geben Sie einen Datenbanknamen ein.")},
        {QStringLiteral("Schüle 2"), QStringLiteral("u"), QStringLiteral("12345678"),
         QStringLiteral("12345678"),
         QStringLiteral("Der Datenbankname \"Schüle 2\" ist ungültig. Erlaubt sind Buchstaben ohne Umlaute, "
                        "Ziffern und \"_\", höchstens 64 Zeichen.")},
        {QStringLiteral("SCHULE_NORD"), QStringLiteral("u"), QStringLiteral("12345678"),
         QStringLiteral("12345678"), QStringLiteral("Der Datenbankname existiert schon.")},
        {QStringLiteral("neu"), QString(), QStringLiteral("12345678"), QStringLiteral("12345678"),
         QStringLiteral("Bitte geben Sie einen Benutzernamen ein.")},
        {QStringLiteral("neu"), QStringLiteral("u"), QStringLiteral("12345678"), QString(),
         QStringLiteral("Bitte machen Sie einen Eintrag in beide Kennwortfelder.")},
        {QStringLiteral("neu"), QStringLiteral("u"), QStringLiteral("12345678"), QStringLiteral("12345679"),
         QStringLiteral("Die Einträge in den beiden Kennwortfeldern sind nicht identisch.")},
        {QStringLiteral("neu"), QStringLiteral("u"), QStringLiteral("1234567"), QStringLiteral("1234567"),
         QStringLiteral("Bitte wählen Sie ein Kennwort mit mindestens 8 Zeichen.")},
        {QStringLiteral("neu"), QStringLiteral("u"), QStringLiteral("12345678"), QStringLiteral("12345678"),
         QStringLiteral("Bitte wählen Sie eine Schulnummer aus.")},
    };
    for (const NewDbCase &c : cases) {
        // A fresh dialog for each case keeps entries from the previous one out of the check.
        Tfrm_Datenbankwahl dialog;
        withOneSchool(dialog, dir.path(), amCreate);
        dialog.edDBName->setText(c.name);
        dialog.edUser->setText(c.user);
        dialog.edPW1->setText(c.pw1);
        dialog.edPW2->setText(c.pw2);
        signintest::DialogScript script;
        EXPECT_FALSE(dialog.Validate()) << c.message.toStdString();
        // value(0) yields an empty string when no message came, so a missing message fails the
        // comparison instead of indexing past the end of the list.
        EXPECT_EQ(script.messages.value(0), c.message);
    }

    Tfrm_Datenbankwahl dialog;
    withOneSchool(dialog, dir.path(), amCreate);
    dialog.edDBName->setText(QStringLiteral("neu"));
    dialog.edUser->setText(QStringLiteral("u"));
    dialog.edPW1->setText(QStringLiteral("12345678"));
    dialog.edPW2->setText(QStringLiteral("12345678"));
    // The entries are those of the last failing case; choosing row 1, the school, is the single
    // difference that makes them valid.
    dialog.cbSchulnr->setCurrentIndex(1);
    EXPECT_TRUE(dialog.Validate());
    EXPECT_TRUE(dialog.IsNewDB());
    EXPECT_EQ(dialog.SelectedSchulnr(), 187240);
    EXPECT_EQ(dialog.SelectedDBName(), QStringLiteral("neu"));
    // A new database has no connection file yet from which a server address could be read, so the
    // getter stays empty.
    EXPECT_TRUE(dialog.SelectedOvrakServerURL().isEmpty());
}

TEST(DatabaseAdministration, ChosenFileGivesItsAccessData)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        dir.path() + QStringLiteral("/Connection-Files/Realschule.con"), QStringLiteral("db.schule.example"),
        QStringLiteral("realschule"), QStringLiteral("rs"), QStringLiteral("Rs-Kennwort1"),
        QStringLiteral("https://ovrak.example"), 3306));
    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amDestroy;
    dialog.prepare();
    // Deleting offers existing databases only: one file gives one row, without the extra entry for
    // a new database.
    ASSERT_EQ(dialog.lbDatenbanken->count(), 1);
    // The entry is named after the file, Realschule, while the database inside is realschule. The
    // getters must return the file's contents and not the caption.
    dialog.selectEntry(QStringLiteral("Realschule"));
    EXPECT_FALSE(dialog.IsNewDB());
    EXPECT_EQ(dialog.SelectedDBName(), QStringLiteral("realschule"));
    EXPECT_EQ(dialog.SelectedDBUser(), QStringLiteral("rs"));
    EXPECT_EQ(dialog.SelectedDBPassword(), QStringLiteral("Rs-Kennwort1"));
    EXPECT_EQ(dialog.SelectedOvrakServerURL(), QStringLiteral("https://ovrak.example"));
    EXPECT_TRUE(dialog.SelectedConnectionFile().endsWith(QStringLiteral("Realschule.con")));
}

TEST(DatabaseAdministration, OkWithoutAChosenDatabaseIsRefused)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        dir.path() + QStringLiteral("/Connection-Files/Realschule.con"), QStringLiteral("db.schule.example"),
        QStringLiteral("realschule"), QStringLiteral("rs"), QStringLiteral("Rs-Kennwort1"),
        QStringLiteral("https://ovrak.example"), 3306));
    for (TDBActionMode mode : {amSelect, amDestroy}) {
        Tfrm_Datenbankwahl dialog;
        dialog.MainDir = dir.path();
        dialog.DBActionMode = mode;
        dialog.prepare();
        // Clearing the current item makes sure nothing is chosen, whatever prepare() may have
        // preselected.
        dialog.lbDatenbanken->setCurrentItem(nullptr);
        signintest::DialogScript script;
        // -1 is neither Accepted (1) nor Rejected (0), so if it is still there after accept(), the
        // dialog was not closed in either way.
        dialog.setResult(-1);
        dialog.accept();
        EXPECT_EQ(dialog.result(), -1) << "the dialog stays open in mode " << mode;
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("Bitte wählen Sie eine Datenbank aus")});
        EXPECT_TRUE(dialog.SelectedConnectionFile().isEmpty());

        // The same dialog is used again, which shows that a refused OK leaves it fully usable.
        dialog.selectEntry(QStringLiteral("Realschule"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog.SelectedConnectionFile().endsWith(QStringLiteral("Realschule.con")));
    }
}

TEST(DatabaseAdministration, EntriesShowTheirDatabaseKindsPicture)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    const std::pair<const char *, const char *> files[] = {
        {"A_Lite", "SQLITE"}, {"B_Maria", "MYSQL"}, {"C_Server", "MSSQL"}, {"D_Other", "FIREBIRD"}};
    for (const auto &[name, provider] : files) {
        // These files contain nothing but the provider name, so the picture can depend on nothing
        // else in them.
        util::IniFile ini(dir.path() + QStringLiteral("/Connection-Files/%1.con").arg(QLatin1String(name)));
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"),
                        QLatin1String(provider));
        ASSERT_TRUE(ini.save());
    }
    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amImportFromSQlite;
    dialog.prepare();
    ASSERT_EQ(dialog.lbDatenbanken->count(), 5);
    // QImage comparison takes the pixel format into account. Both sides are therefore converted to
    // ARGB32, or equal drawings could count as different.
    auto picture = [&](int row) {
        return dialog.lbDatenbanken->item(row)->icon().pixmap(32, 32).toImage().convertToFormat(
            QImage::Format_ARGB32);
    };
    // Row by row: the new database shows picture 2 like MYSQL, then A_Lite 3, B_Maria 2, C_Server
    // 1, and D_Other 0 for a provider that is not recognised.
    const int expected[] = {2, 3, 2, 1, 0}; // "<In neue Datenbank>" first, then the file order
    QList<QImage> seen;
    for (int row = 0; row < 5; ++row) {
        const QImage want =
            signin::DatabaseKindPixmap(expected[row]).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(picture(row), want) << row;
        EXPECT_EQ(dialog.lbDatenbanken->item(row)->sizeHint().height(), 34);
        seen << want;
    }
    // Four different drawings, none of them empty.
    for (int a = 0; a < 4; ++a) {
        // seen[0] repeats picture 2, so starting at a + 1 visits pictures 3, 2, 1 and 0 once each.
        // The inner loop compares every pair of the four once, six comparisons in all.
        EXPECT_NE(seen[a + 1].pixelColor(16, 16).alpha(), 0);
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(signin::DatabaseKindPixmap(a).toImage(), signin::DatabaseKindPixmap(b).toImage());
    }
}

TEST(DatabaseAdministration, NewDatabaseFitsItsEntriesAndOffersTheSchoolList)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    // This is the other way to hand over the schools: a table instead of a list of entries. The
    // number is stored as text here, yet SelectedSchulnr() must return it as an integer.
    db::MemTable schools;
    for (const char *f : {"SchulNr", "KurzBez", "PLZ", "Ort", "Strasse"})
        schools.addField(QLatin1String(f), db::FieldType::String, 50);
    ASSERT_TRUE(schools.loadRows({
        {QStringLiteral("187240"), QStringLiteral("Gymnasium Nord"), QStringLiteral("40210"),
         QStringLiteral("Neustadt"), QStringLiteral("Schulweg 1")},
        {QStringLiteral("190011"), QStringLiteral("Realschule am Park"), QStringLiteral("40211"),
         QStringLiteral("Neustadt"), QStringLiteral("Parkstraße 7")},
    }));

    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amCreate;
    dialog.setSchulListe(schools);
    dialog.prepare();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neue Datenbank"));
    // The expected height is the sum of the visible parts: the group, the button row with its
    // spacing, the status bar and 20 pixels. It is built from size hints, so it follows the font
    // and style in use.
    const int buttons = dialog.btnUebernehmen->sizeHint().height() + dialog.layout()->spacing();
    EXPECT_EQ(dialog.height(),
              dialog.grbxNeu->sizeHint().height() + buttons + dialog.StatusBar->sizeHint().height() + 20);
    EXPECT_LT(dialog.height(), 300) << "no empty space where the hidden list was";

    // Drop-down with the school list's columns; the box shows and returns the number.
    const QAbstractItemModel *model = dialog.cbSchulnr->model();
    ASSERT_EQ(model->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Schulnr."), QStringLiteral("Kurzbez."),
                                    QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("Straße")}));
    const int widths[] = {75, 200, 75, 150, 150};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(dialog.cbSchulnrListe->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(dialog.cbSchulnr->view(), dialog.cbSchulnrListe);
    ASSERT_EQ(dialog.cbSchulnr->count(), 3); // the empty row first
    EXPECT_EQ(model->index(2, 4).data().toString(), QStringLiteral("Parkstraße 7"));
    // Row 0 is the empty row, and -1 is the answer for no school. The test returns to row 0 at the
    // end to check that a choice can be taken back.
    EXPECT_EQ(dialog.SelectedSchulnr(), -1);
    dialog.cbSchulnr->setCurrentIndex(2);
    EXPECT_EQ(dialog.cbSchulnr->currentText(), QStringLiteral("190011"));
    EXPECT_EQ(dialog.SelectedSchulnr(), 190011);
    dialog.cbSchulnr->setCurrentIndex(0);
    EXPECT_EQ(dialog.SelectedSchulnr(), -1);
}

} // namespace
