/*
 * Tests the password rules from the bottom up: the quality score, the search for names in a
 * password, the bcrypt functions and finally the change dialog that combines them. The dialog test
 * fills the dialog's settings and fields, calls Validate() and compares its result and the first
 * message shown. Message boxes are answered by a script, so nothing waits for a user.
 */
#include <QLineEdit>

#include <gtest/gtest.h>

#include "signin/passwordchange.h"
#include "signin/passwordhash.h"
#include "core/util/passwordquality.h"
#include "signin/tests/testsupport.h"
#include "ui/msgdialog.h"

namespace {

// The score is the number of classes found among lower case, upper case, digits and special
// characters, or 0 if the password is too short. "Abcdefg1" has 8 characters and three classes, so
// 3; "Ab1!" has all four but only 4 characters, so 0.
TEST(PasswordQuality, ClassesCountedAboveTheMinimumLength)
{
    // The literals are UTF-8 bytes. The one with the umlauts is split because a hex escape takes
    // in every hex digit that follows, and the b after \x84 would become part of it.
    struct Case
    {
        const char *password;
        int minLength;
        int expected;
    } cases[] = {
        {"abcdefgh", 8, 1},
        {"Abcdefg1", 8, 3},
        {"Abcdef 1", 8, 4},        // the blank is a special character
        {"Ab1!", 8, 0},            // too short, whatever it holds
        {"abcdefg\xc3\x9f", 8, 1}, // "ß" adds no class
        {"\xc3\xa4\xc3\x84"
         "bcdefg",
         8, 2}, // ä lower, Ä upper
        {"12345678", 8, 1},
        {"", 0, 0},
        {"~~~~~~~~", 8, 1}, // 126 is special
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasswordQuality(QString::fromUtf8(c.password), c.minLength), c.expected) << c.password;
}

TEST(PasswordQuality, NameRule)
{
    // Arguments are password, full name and login name. The login name is found regardless of
    // case.
    EXPECT_TRUE(PasswordContainsNames(QStringLiteral("xxMEIERyy"), QStringLiteral("Eva Schmidt"),
                                      QStringLiteral("meier")));
    // Four letters of a name are enough: "SCHM" matches the start of "Schmidt".
    EXPECT_TRUE(PasswordContainsNames(QStringLiteral("geheimSCHMxx"), QStringLiteral("Eva Schmidt"),
                                      QStringLiteral("es")));
    // Here only "SCH" agrees with "Schmidt", and three letters of a longer name are allowed.
    EXPECT_FALSE(PasswordContainsNames(QStringLiteral("geheimSCHxx"), QStringLiteral("Eva Schmidt"),
                                       QStringLiteral("es1")));
    // Without its blank this is "eva123". "Eva" has just three letters but is the whole name, so
    // it counts.
    EXPECT_TRUE(PasswordContainsNames(QStringLiteral("ev a123"), QStringLiteral("Eva Schmidt"),
                                      QString())); // blanks removed
    // A blank name must give nothing to search for, since an empty search text would be found in
    // every password.
    EXPECT_FALSE(PasswordContainsNames(QStringLiteral("abc"), QStringLiteral(" "), QString()));
}

TEST(PasswordHash, RoundTripAndRefusals)
{
    const QString hash = signin::BcryptHash(QStringLiteral("Kennwort-1"));
    // A bcrypt hash has a fixed length: 7 characters for "$2a$10$", 22 of salt and 31 of digest
    // make 60.
    ASSERT_EQ(hash.size(), 60);
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$2a$10$")));
    EXPECT_TRUE(signin::BcryptCheck(QStringLiteral("Kennwort-1"), hash));
    EXPECT_FALSE(signin::BcryptCheck(QStringLiteral("Kennwort-2"), hash));
    // A missing hash must not match a missing password.
    EXPECT_FALSE(signin::BcryptCheck(QString(), QString()));
    EXPECT_FALSE(signin::BcryptCheck(QStringLiteral("x"), QStringLiteral("kein Hash")));
}

struct ChangeCase
{
    // Empty if there is no old password to ask for; the dialog then disables that field.
    QString oldHash;
    QString oldTyped;
    QString pw1;
    QString pw2;
    int minLength;
    // For "abcdefgh", which scores 1, a minimum of 2 means refusal, while 0 leads to a question
    // the user can answer with yes.
    int minQual;
    // Replies for the message boxes.
    QList<int> boxAnswers;
    bool valid;
    QString message; // first message shown; empty: none
};

TEST(PasswordChange, ValidationInItsOrder)
{
    // Hashed with 4 instead of the default 10, the lowest cost bcrypt allows, to keep the test
    // fast.
    const QString hash = signin::BcryptHash(QStringLiteral("Alt-Kennwort1"), 4);
    // A row usually breaks one rule and names its message. "Ab1" shows the order: its score would
    // be 0, but the length is reported. " Abcdefg1 " is accepted against "Abcdefg1" because outer
    // blanks are removed. "Bruno-Ma9x" contains a whole first name, "Bru-Mar9xy" only three
    // letters of each name.
    const QList<ChangeCase> cases = {
        {hash,
         QStringLiteral("falsch"),
         QStringLiteral("Neu-Kennwort1"),
         QStringLiteral("Neu-Kennwort1"),
         8,
         2,
         {},
         false,
         QStringLiteral("Das alte Kennwort ist falsch")},
        {hash,
         QStringLiteral("Alt-Kennwort1"),
         QStringLiteral("Neu-Kennwort1"),
         QStringLiteral("Neu-Kennwort1"),
         8,
         2,
         {},
         true,
         QString()},
        {QString(),
         QString(),
         QStringLiteral(" "),
         QString(),
         0,
         0,
         {},
         false,
         QStringLiteral("Geben Sie bitte ein Kennwort ein")},
        {QString(),
         QString(),
         QStringLiteral("Ab1"),
         QStringLiteral("Ab1"),
         8,
         2,
         {},
         false,
         QStringLiteral("Das Kennwort muss mindestens 8 Zeichen lang sein.")},
        {QString(),
         QString(),
         QStringLiteral("Abcdefg1"),
         QStringLiteral("abcdefg1"),
         8,
         2,
         {},
         false,
         QStringLiteral("Die beiden Kennworte sind nicht identisch.")},
        {QString(),
         QString(),
         QStringLiteral(" Abcdefg1 "),
         QStringLiteral("Abcdefg1"),
         8,
         2,
         {},
         true,
         QString()},
        {QString(),
         QString(),
         QStringLiteral("abcdefgh"),
         QStringLiteral("abcdefgh"),
         8,
         2,
         {},
         false,
         QStringLiteral("Das Kennwort ist nicht sicher (Stufe 1 von 4), es muss mindestens Stufe 2 haben.")},
        {QString(),
         QString(),
         QStringLiteral("abcdefgh"),
         QStringLiteral("abcdefgh"),
         8,
         0,
         {ui::mrNo},
         false,
         QStringLiteral("Das Kennwort ist nicht sicher (Stufe 1 von 4), wollen Sie es trotzdem verwenden?")},
        {QString(),
         QString(),
         QStringLiteral("abcdefgh"),
         QStringLiteral("abcdefgh"),
         8,
         0,
         {ui::mrYes},
         true,
         QStringLiteral("Das Kennwort ist nicht sicher (Stufe 1 von 4), wollen Sie es trotzdem verwenden?")},
        {QString(),
         QString(),
         QStringLiteral("xSekretAriat1"),
         QStringLiteral("xSekretAriat1"),
         8,
         2,
         {},
         false,
         QStringLiteral("Das Kennwort enthält den Anmeldenamen oder Teile des vollständigen Namens")},
        {QString(),
         QString(),
         QStringLiteral("Bruno-Ma9x"),
         QStringLiteral("Bruno-Ma9x"),
         8,
         2,
         {},
         false,
         QStringLiteral("Das Kennwort enthält den Anmeldenamen oder Teile des vollständigen Namens")},
        {QString(),
         QString(),
         QStringLiteral("Bru-Mar9xy"),
         QStringLiteral("Bru-Mar9xy"),
         8,
         2,
         {},
         true,
         QString()},
    };
    for (const ChangeCase &c : cases) {
        // Has to exist before Validate() runs, which may open a message box.
        signintest::DialogScript script;
        script.boxAnswers(c.boxAnswers);
        TFrmPasswordChange dialog;
        dialog.setOldPW_Hash(c.oldHash);
        dialog.FMinLength = c.minLength;
        dialog.FMinQual = c.minQual;
        dialog.FUsername = QStringLiteral("Bruno Martens");
        dialog.FLoginName = QStringLiteral("sekretariat");
        // Called once hash, limits and names are set and before the fields are filled; the next
        // line checks that the old-password field follows the hash.
        dialog.prepare();
        EXPECT_EQ(dialog.edOldPW->isEnabled(), !c.oldHash.isEmpty());
        dialog.edOldPW->setText(c.oldTyped);
        dialog.edNewPW1->setText(c.pw1);
        dialog.edNewPW2->setText(c.pw2);
        EXPECT_EQ(dialog.Validate(), c.valid) << c.pw1.toStdString();
        // value(0) gives an empty string if no message was shown, which is what the accepted rows
        // expect.
        EXPECT_EQ(script.messages.value(0), c.message) << c.pw1.toStdString();
    }
}

} // namespace
