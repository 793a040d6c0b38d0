#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connector.h"
#include "signin/databaseadmin.h"
#include "signin/tests/testsupport.h"

namespace {

struct NewDbCase
{
    QString name, user, pw1, pw2;
    QString message; // empty: valid
};

TEST(DatabaseAdministration, MigrationWithoutFilesOffersOnlyANewDatabase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amMigrateFromMDB;
    dialog.prepare();
    ASSERT_EQ(dialog.lbDatenbanken->count(), 1);
    EXPECT_EQ(dialog.lbDatenbanken->item(0)->text(), QStringLiteral("<In neue Datenbank>"));
    EXPECT_EQ(dialog.DBCount(), 0);

    signintest::DialogScript script;
    EXPECT_FALSE(dialog.Validate());
    EXPECT_EQ(script.messages,
              QStringList({QStringLiteral("Bitte wählen Sie die zu migrierende Datei aus.")}));
}

TEST(DatabaseAdministration, NewDatabaseEntriesCheckedInOrder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        dir.path() + QStringLiteral("/Connection-Files/Schule_Nord.con"), QStringLiteral("127.0.0.1"),
        QStringLiteral("schule_nord"), QStringLiteral("nord"), QStringLiteral("Nord-Kennwort1"),
        QStringLiteral("https://127.0.0.1:8443"), 3306));
    const QList<NewDbCase> cases = {
        {QString(), QStringLiteral("u"), QStringLiteral("12345678"), QStringLiteral("12345678"),
         QStringLiteral("Bitte geben Sie einen Datenbanknamen ein.")},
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
        Tfrm_Datenbankwahl dialog;
        dialog.MainDir = dir.path();
        dialog.DBActionMode = amCreate;
        dialog.setSchulListe({{187240, QStringLiteral("Gymnasium Nord")}});
        dialog.prepare();
        dialog.edDBName->setText(c.name);
        dialog.edUser->setText(c.user);
        dialog.edPW1->setText(c.pw1);
        dialog.edPW2->setText(c.pw2);
        signintest::DialogScript script;
        EXPECT_FALSE(dialog.Validate()) << c.message.toStdString();
        EXPECT_EQ(script.messages.value(0), c.message);
    }

    Tfrm_Datenbankwahl dialog;
    dialog.MainDir = dir.path();
    dialog.DBActionMode = amCreate;
    dialog.setSchulListe({{187240, QStringLiteral("Gymnasium Nord")}});
    dialog.prepare();
    dialog.edDBName->setText(QStringLiteral("neu"));
    dialog.edUser->setText(QStringLiteral("u"));
    dialog.edPW1->setText(QStringLiteral("12345678"));
    dialog.edPW2->setText(QStringLiteral("12345678"));
    dialog.cbSchulnr->setCurrentIndex(1);
    EXPECT_TRUE(dialog.Validate());
    EXPECT_TRUE(dialog.IsNewDB());
    EXPECT_EQ(dialog.SelectedSchulnr(), 187240);
    EXPECT_EQ(dialog.SelectedDBName(), QStringLiteral("neu"));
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
    ASSERT_EQ(dialog.lbDatenbanken->count(), 1);
    dialog.selectEntry(QStringLiteral("Realschule"));
    EXPECT_FALSE(dialog.IsNewDB());
    EXPECT_EQ(dialog.SelectedDBName(), QStringLiteral("realschule"));
    EXPECT_EQ(dialog.SelectedDBUser(), QStringLiteral("rs"));
    EXPECT_EQ(dialog.SelectedDBPassword(), QStringLiteral("Rs-Kennwort1"));
    EXPECT_EQ(dialog.SelectedOvrakServerURL(), QStringLiteral("https://ovrak.example"));
    EXPECT_TRUE(dialog.SelectedConnectionFile().endsWith(QStringLiteral("Realschule.con")));
}

} // namespace
