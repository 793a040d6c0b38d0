/*
 * Exercises signing in, rights, password confirmation and signing off through TMtnUser, from the
 * connection file to the row in Logins. A test wires the user to a connector, queues the dialog
 * answers in a DialogScript, calls Login() and reads its number: positive for success, negative
 * for the way it failed. The answers must be queued first, because the dialogs open inside that
 * call. The school's own connection looks at the same database from outside, to prepare rows and
 * to check what was written.
 */
#include <QDateTime>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "core/db/connector.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/passwordhash.h"
#include "signin/tests/testsupport.h"

using signintest::DialogScript;
using signintest::SchoolFixture;
using signintest::TestUser;

namespace {

// Four accounts cover the main cases: an administrator, a user with rights 11 and 12, a user with
// a password but no rights, and a user with a right but no password.
class SignIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(school.ok()) << school.error().toStdString();
        ASSERT_TRUE(school.addUsers({
            {1,
             QStringLiteral("Admin"),
             QStringLiteral("Administrator"),
             QStringLiteral("Geheim-42a"),
             true,
             {}},
            {2,
             QStringLiteral("Sekretariat"),
             QStringLiteral("Sekretariat"),
             QStringLiteral("Buero-7x"),
             false,
             {11, 12}},
            {3,
             QStringLiteral("Gast"),
             QStringLiteral("Gast ohne Rechte"),
             QStringLiteral("Gast-1234"),
             false,
             {}},
            {4, QStringLiteral("Leer"), QStringLiteral("Ohne Kennwort"), QString(), false, {11}},
        }));
        conFile = school.writeConFile(QStringLiteral("schule"));
        // Connector and connection file have to be set before Login(), which opens the database
        // through them.
        user.setConnector(&connector);
        user.setConnectionFile(conFile);
    }

    // Counts the login rows of a user. It asks over the school's connection and not over the one
    // under test, so it also works while nobody is signed in.
    int loginCount(int userId)
    {
        return school.connection()
            .scalar(QStringLiteral("select count(*) from Logins where LI_UserID=?"), {userId})
            .toInt();
    }

    SchoolFixture school;
    QString conFile;
    // The order of these three matters: the connector keeps the address of the connection, and the
    // user is given the address of the connector. Members are destroyed in reverse, so none
    // outlives what it points to.
    db::Connection connection;
    TTessilConnector connector{&connection};
    TMtnUser user;
};

TEST_F(SignIn, ThreeWrongPasswordsEndWithTheExactMessages)
{
    DialogScript script;
    script.login(QStringLiteral("Admin"), QStringLiteral("falsch1"));
    script.login(QStringLiteral("Admin"), QStringLiteral("falsch2"));
    script.login(QStringLiteral("Admin"), QStringLiteral("falsch3"));
    // The arguments are the number of tries, whether messages are shown, and the name to offer in
    // the dialog. The answer -2 means that access was refused.
    EXPECT_EQ(user.Login(3, true, QString()), -2);
    // Three wrong tries give one message each, and the used-up limit adds the final one: 3 + 1 =
    // 4.
    EXPECT_EQ(script.messages,
              QStringList({QStringLiteral("Ungültiges Kennwort"), QStringLiteral("Ungültiges Kennwort"),
                           QStringLiteral("Ungültiges Kennwort"),
                           QStringLiteral("Sie sind nicht zugriffsberechtigt")}));
    EXPECT_EQ(script.loginDialogs, 3);
    EXPECT_FALSE(user.LoggedIn());
    EXPECT_TRUE(user.Kennwort().isEmpty());
    // Failed tries leave no row in Logins.
    EXPECT_EQ(loginCount(1), 0);
}

TEST_F(SignIn, UnknownNameThenCancelGivesCancelWithoutTheFinalMessage)
{
    DialogScript script;
    script.login(QStringLiteral("Niemand"), QStringLiteral("x"));
    script.cancelLogin();
    // Cancelling answers -6 rather than -2 and ends the loop although tries are left. The message
    // about the unknown name is then the last one.
    EXPECT_EQ(user.Login(3, true, QString()), -6);
    EXPECT_EQ(script.messages, QStringList({QStringLiteral("Ungültiger Loginname")}));
}

TEST_F(SignIn, SecondAttemptSucceedsCaseInsensitiveAndRecordsTheLogin)
{
    DialogScript script;
    script.login(QStringLiteral("sekretariat"), QStringLiteral("falsch"));
    script.login(QStringLiteral("SEKRETARIAT"), QStringLiteral("Buero-7x"));
    user.setDatenschutzhinweisZeigen(true);
    EXPECT_EQ(user.Login(3, true, QStringLiteral("Sekretariat")), 4); // number of users
    EXPECT_EQ(script.messages, QStringList({QStringLiteral("Ungültiges Kennwort")}));
    EXPECT_TRUE(script.lastLoginHadNotice);
    EXPECT_EQ(script.prefilledUsers.value(0), QStringLiteral("Sekretariat"));
    EXPECT_TRUE(user.LoggedIn());
    // The name is found in any case, but Loginname() gives the spelling of the account and not the
    // typed SEKRETARIAT.
    EXPECT_EQ(user.Loginname(), QStringLiteral("Sekretariat"));
    EXPECT_EQ(user.Kennwort(), QStringLiteral("Buero-7x"));
    EXPECT_EQ(user.Privileges(), QStringLiteral("11;12"));
    EXPECT_EQ(loginCount(2), 1);
    // A row without a logoff time stands for a session that is still open; LogOff() fills it in.
    EXPECT_TRUE(school.connection()
                    .scalar(QStringLiteral("select LI_LogoffTime from Logins where LI_UserID=2"))
                    .isNull());
    // A second Login while signed in answers 1 without a dialog.
    EXPECT_EQ(user.Login(3, true, QString()), 1);
    EXPECT_EQ(script.loginDialogs, 2);
}

TEST_F(SignIn, RightsByNumberInAllForms)
{
    // Nobody signed in: no right at all.
    EXPECT_FALSE(user.Darf(11));
    EXPECT_FALSE(user.Darf(-1));
    EXPECT_FALSE(user.Darf({11}, QStringLiteral("OR")));
    EXPECT_FALSE(user.Darf({11}, QStringLiteral("XOR")));

    DialogScript script;
    script.login(QStringLiteral("Sekretariat"), QStringLiteral("Buero-7x"));
    ASSERT_GT(user.Login(3, true, QString()), 0);
    // The user holds 11 and 12 but not 13. OR is content with one of the pair, AND wants both, XOR
    // wants just one: {11, 12} fails because both are held, {11, 13} passes. A null cond selects
    // the overload for a single number.
    struct Case
    {
        QList<int> ids;
        const char *cond;
        bool expected;
    } cases[] = {
        {{12}, nullptr, true},    {{13}, nullptr, false},  {{13, 12}, "OR", true},
        {{13, 12}, "AND", false}, {{11, 12}, "AND", true}, {{11, 12}, "XOR", false},
        {{11, 13}, "XOR", true},  {{11, 12}, "or", false}, // the condition is matched exactly
    };
    for (const Case &c : cases) {
        const bool got = c.cond ? user.Darf(c.ids, QString::fromLatin1(c.cond)) : user.Darf(c.ids.first());
        EXPECT_EQ(got, c.expected) << (c.cond ? c.cond : "single") << " " << c.ids.first();
    }
    EXPECT_TRUE(user.LogOff());
    EXPECT_FALSE(user.Darf(12)); // signed off: closed again
}

TEST_F(SignIn, AdministratorHoldsEverySingleRight)
{
    DialogScript script;
    script.login(QStringLiteral("admin"), QStringLiteral("Geheim-42a"));
    ASSERT_GT(user.Login(3, true, QString()), 0);
    EXPECT_TRUE(user.IsAdmin());
    // An administrator gets "$" in place of a list of numbers. The account was created without any
    // rights, yet 143, 91 and 92 are granted.
    EXPECT_EQ(user.Privileges(), QStringLiteral("$"));
    EXPECT_TRUE(user.Darf(143));
    EXPECT_TRUE(user.Darf({91, 92}, QStringLiteral("AND")));
}

TEST_F(SignIn, RightPasswordWithoutRightsIsRefusedAtOnce)
{
    DialogScript script;
    script.login(QStringLiteral("Gast"), QStringLiteral("Gast-1234"));
    // Three tries are allowed, but a correct password without rights ends the matter after the
    // first dialog. Asking again could not change the result, and the message about a wrong
    // password does not appear.
    EXPECT_EQ(user.Login(3, true, QString()), -2);
    EXPECT_EQ(script.messages, QStringList({QStringLiteral("Sie sind nicht zugriffsberechtigt")}));
    EXPECT_EQ(script.loginDialogs, 1);
}

TEST_F(SignIn, EmptyStoredHashNeverAccepts)
{
    DialogScript script;
    // This account was given no password. An empty entry must not count as a match for it, and
    // neither must any other text; both tries are answered as wrong passwords before the cancel
    // ends the loop with -6.
    script.login(QStringLiteral("Leer"), QString());
    script.login(QStringLiteral("Leer"), QStringLiteral("irgendwas"));
    script.cancelLogin();
    EXPECT_EQ(user.Login(3, true, QString()), -6);
    EXPECT_EQ(script.messages,
              QStringList({QStringLiteral("Ungültiges Kennwort"), QStringLiteral("Ungültiges Kennwort")}));
}

TEST_F(SignIn, HashOfAnotherPrefixNeverMatches)
{
    // The hash belongs to the right password and only its first four characters are replaced, so a
    // refusal can come from the prefix alone.
    const QString b =
        signin::BcryptHash(QStringLiteral("Geheim-42a"), 4).replace(0, 4, QStringLiteral("$2b$"));
    ASSERT_TRUE(
        school.connection().execute(QStringLiteral("update Credentials set PasswordHash=? where ID=1"), {b}));
    DialogScript script;
    script.login(QStringLiteral("Admin"), QStringLiteral("Geheim-42a"));
    // With ShowMsg false the final text is not shown in a box but can be read from ErrorMessage().
    EXPECT_EQ(user.Login(1, false, QString()), -2);
    EXPECT_EQ(user.ErrorMessage(), QStringLiteral("Sie sind nicht zugriffsberechtigt"));
}

TEST_F(SignIn, LogOffClosesTheRecordAndDropsOnlyOwnOldRows)
{
    auto &c = school.connection();
    // Both users get a closed row of the same age, 20 days, so that age alone cannot explain which
    // of them disappears.
    const QDateTime old = QDateTime::currentDateTime().addDays(-20);
    ASSERT_TRUE(c.execute(
        QStringLiteral("insert into Logins (LI_UserID, LI_LoginTime, LI_LogoffTime) values (2,?,?)"),
        {old, old.addSecs(3600)}));
    ASSERT_TRUE(c.execute(
        QStringLiteral("insert into Logins (LI_UserID, LI_LoginTime, LI_LogoffTime) values (1,?,?)"),
        {old, old.addSecs(3600)}));
    DialogScript script;
    script.login(QStringLiteral("Sekretariat"), QStringLiteral("Buero-7x"));
    ASSERT_GT(user.Login(3, true, QString()), 0);
    user.LogOff();
    // The row that is left for user 2 is the one of this session; the old one is gone. The equally
    // old row of user 1 stays, because a user clears only own rows.
    EXPECT_EQ(loginCount(2), 1);
    EXPECT_EQ(loginCount(1), 1);
    EXPECT_FALSE(c.scalar(QStringLiteral("select LI_LogoffTime from Logins where LI_UserID=2")).isNull());
    // LogOff() also forgets the connection file, so a further Login() on this object starts
    // without one.
    EXPECT_TRUE(user.ConnectionFile().isEmpty());
}

TEST(SignInEmpty, EmptyUserViewMakesNoAccount)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    user.setConnectionFile(school.writeConFile(QStringLiteral("leer")));
    DialogScript script;
    // Without any user Login() stops with -8 before a dialog is opened, so the script needs no
    // answers.
    EXPECT_EQ(user.Login(3, true, QString()), -8);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages.first().startsWith(QStringLiteral("Keine Benutzer definiert")));
    EXPECT_EQ(script.loginDialogs, 0);
    // The empty table stays empty: Login() must not fill the gap with an account of its own.
    EXPECT_EQ(school.connection().scalar(QStringLiteral("select count(*) from Credentials")).toInt(), 0);
}

TEST(SignInConnection, MissingConnectionFilesStopWithTheFolderMessage)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    DialogScript script;
    // No connection file is written or set here, so Login() has no database to open and answers
    // -3.
    EXPECT_EQ(user.Login(3, false, QString()), -3);
    ASSERT_EQ(script.messages.size(), 1); // shown whatever ShowMsg says
    EXPECT_TRUE(script.messages.first().startsWith(QStringLiteral("Das Verzeichnis \"")));
    EXPECT_TRUE(
        script.messages.first().contains(QStringLiteral("Das Programm kann nicht gestartet werden.")));
}

TEST(SignInConnection, SingleConnectionFileIsTakenWithoutAsking)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    ASSERT_TRUE(school.addUsers({{1,
                                  QStringLiteral("Admin"),
                                  QStringLiteral("Administrator"),
                                  QStringLiteral("Geheim-42a"),
                                  true,
                                  {}}}));
    // The file is written but not handed to the user object. Being the only one there, it is
    // picked by Login() without a question.
    const QString con = school.writeConFile(QStringLiteral("Gymnasium.Nord"));
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    DialogScript script;
    script.login(QStringLiteral("Admin"), QStringLiteral("Geheim-42a"));
    EXPECT_EQ(user.Login(3, true, QString()), 1);
    // The database name ends at the first dot of the file name: Gymnasium.Nord gives Gymnasium.
    EXPECT_EQ(user.DBName(), QStringLiteral("Gymnasium"));
    EXPECT_EQ(user.DBFormat(), QStringLiteral("SQLITE"));
    EXPECT_EQ(script.loginDialogs, 1);
}

} // namespace

namespace {

TEST(SignInTeacher, ClassTeacherOnlyInTheCurrentSection)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    // The last value, 70, links the account to a teacher; KlassenLehrer below refers to the same
    // number.
    ASSERT_TRUE(school.addUsers({{5,
                                  QStringLiteral("Lehrer"),
                                  QStringLiteral("Berg"),
                                  QStringLiteral("Lehrer-9x"),
                                  false,
                                  {21, 22},
                                  70}}));
    auto &c = school.connection();
    ASSERT_TRUE(c.execute(QStringLiteral(
        "insert into EigeneSchule (ID, SchulNr, Schuljahresabschnitts_ID) values (1,'187240',2)")));
    // The school is in section 2. Class 7 belongs to section 1, classes 8 and 9 to section 2, and
    // the teacher is assigned to 7 and 8. Only class 8 meets both conditions: 7 fails by its
    // section, 9 by the missing assignment.
    ASSERT_TRUE(c.execute(QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values "
                                         "(7,'5a',1),(8,'6a',2),(9,'6b',2)")));
    ASSERT_TRUE(
        c.execute(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID) values (7,70),(8,70)")));
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    user.setConnectionFile(school.writeConFile(QStringLiteral("schule")));
    DialogScript script;
    script.login(QStringLiteral("Lehrer"), QStringLiteral("Lehrer-9x"));
    ASSERT_EQ(user.Login(3, true, QString()), 1);
    EXPECT_EQ(user.Lehrer_ID(), 70);
    // SchulNr is stored as text and comes back as a number.
    EXPECT_EQ(user.Schulnr(), 187240);
    EXPECT_FALSE(user.IstKlassenLehrerVon(7));
    EXPECT_TRUE(user.IstKlassenLehrerVon(8));
    EXPECT_FALSE(user.IstKlassenLehrerVon(9));
}

TEST(SignInRegistry, LastUserIsRememberedAndOffered)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    ASSERT_TRUE(school.addUsers({{1,
                                  QStringLiteral("Admin"),
                                  QStringLiteral("Administrator"),
                                  QStringLiteral("Geheim-42a"),
                                  true,
                                  {}},
                                 {2,
                                  QStringLiteral("Sekretariat"),
                                  QStringLiteral("Sekretariat"),
                                  QStringLiteral("Buero-7x"),
                                  false,
                                  {11}}}));
    const QString con = school.writeConFile(QStringLiteral("schule"));
    {
        // The first session has its own scope. Its objects are destroyed before the second one
        // starts, so the remembered name can only come from storage outside them.
        db::Connection connection;
        TTessilConnector connector(&connection);
        TMtnUser user;
        user.setConnector(&connector);
        user.setConnectionFile(con);
        DialogScript script;
        script.login(QStringLiteral("sekretariat"), QStringLiteral("Buero-7x"));
        ASSERT_EQ(user.Login(3, true, QString()), 2);
        EXPECT_EQ(script.prefilledUsers.value(0), QStringLiteral("Admin")); // nothing remembered yet
        user.LogOff();
    }
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    user.setConnectionFile(con);
    DialogScript script;
    // A cancel is enough here, because the script notes the offered name when the dialog opens.
    script.cancelLogin();
    EXPECT_EQ(user.Login(3, true, QString()), -6);
    // Remembered is the spelling of the account, not the typed "sekretariat".
    EXPECT_EQ(script.prefilledUsers.value(0), QStringLiteral("Sekretariat"));
}

TEST_F(SignIn, PasswordSetBySomeoneElseOpensTheDialogAndCancelSignsOff)
{
    DialogScript script;
    script.login(QStringLiteral("Sekretariat"), QStringLiteral("Buero-7x"));
    ASSERT_GT(user.Login(3, true, QString()), 0);
    EXPECT_FALSE(user.KennwortAendernMarkiert());
    // True means that work may go on, either because nothing is marked or because no change is
    // needed.
    EXPECT_TRUE(user.KennwortWechselErzwingen()) << "nothing marked: no dialog";

    // The mark is set over the other connection after the sign-in. The check still sees it, so it
    // does not rest on what was read at Login().
    ASSERT_TRUE(
        school.connection().execute(QStringLiteral("update Credentials set KennwortAendern=1 where ID=2")));
    EXPECT_TRUE(user.KennwortAendernMarkiert());
    QString titel;
    script.custom([&titel](QDialog *d) {
        titel = d->windowTitle();
        return int(QDialog::Rejected);
    });
    // Declining to choose a password counts as signing off. Password and rights are gone, and the
    // row in Logins gets its logoff time, just as after LogOff().
    EXPECT_FALSE(user.KennwortWechselErzwingen());
    EXPECT_EQ(titel, QStringLiteral("Eigenes Kennwort festlegen"));
    EXPECT_FALSE(user.LoggedIn());
    EXPECT_TRUE(user.Kennwort().isEmpty());
    EXPECT_FALSE(user.Darf(-1));
    EXPECT_FALSE(school.connection()
                     .scalar(QStringLiteral("select LI_LogoffTime from Logins where LI_UserID=2"))
                     .isNull())
        << "the sign-in record is closed";
}

TEST(SignInConfirm, ConfirmationChecksTheOwnPassword)
{
    SchoolFixture school;
    ASSERT_TRUE(school.ok());
    ASSERT_TRUE(school.addUsers({{1,
                                  QStringLiteral("Admin"),
                                  QStringLiteral("Administrator"),
                                  QStringLiteral("Geheim-42a"),
                                  true,
                                  {}}}));
    db::Connection connection;
    TTessilConnector connector(&connection);
    TMtnUser user;
    user.setConnector(&connector);
    user.setConnectionFile(school.writeConFile(QStringLiteral("schule")));
    DialogScript script;
    script.login(QStringLiteral("Admin"), QStringLiteral("Geheim-42a"));
    ASSERT_GT(user.Login(3, true, QString()), 0);
    QString caption;
    bool readOnly = false;
    // The confirmation uses the sign-in dialog with another title and a locked user name, so
    // nobody else's password can be entered for a different account. The handler notes both and
    // then accepts with a wrong password.
    script.custom([&](QDialog *d) {
        auto *login = qobject_cast<TfmMtnUserPassword *>(d);
        caption = login->windowTitle();
        readOnly = login->edUser->isReadOnly();
        login->setKennwort(QStringLiteral("falsch"));
        return int(QDialog::Accepted);
    });
    // The answers differ from those of Login(): 0 is success, 1 a wrong password and -1 a cancel.
    // A caller that tests for a positive number would take the failure for success.
    EXPECT_EQ(user.ConfirmPassword(), 1);
    EXPECT_EQ(caption, QStringLiteral("Kennwort erneut eingeben"));
    EXPECT_TRUE(readOnly);
    script.login(QStringLiteral("Admin"), QStringLiteral("Geheim-42a"));
    EXPECT_EQ(user.ConfirmPassword(), 0);
    script.cancelLogin();
    EXPECT_EQ(user.ConfirmPassword(), -1);
}

} // namespace
