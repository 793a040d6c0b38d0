/*
 * Runs rule texts under the restricted profile and checks that ordinary formulas work while
 * unknown names, object access and excessive work end in a definite error. Env takes the profile
 * when it is built, and an error is read from the Outcome rather than caught. The last test sets
 * the limits of the restricted profile beside the wider ones of the full profile.
 */
#include <gtest/gtest.h>

#include "core_helpers.h"

using namespace formula;
using namespace formula::testing;

// Texts from outside (rule texts of the administration server) run under the restricted profile.

TEST(RestrictedProfile, TypicalRulesRun)
{
    Env env(TEPRegFuncs::Profile::Restricted);
    // The listed values replace %0 to %2 in order: (4 + 5 + 5) / 3 is about 4.67, which is at
    // least 4.5.
    const Outcome o =
        env("IIF((%0+%1+%2)/3 >= 4.5, 1, 0)", {Variant(qint32(4)), Variant(qint32(5)), Variant(qint32(5))});
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.value.toInt(), 1);
    EXPECT_EQ(
        env("s := 0; FOR i := 1 TO %0 DO s := s + i; RESULT := s", {Variant(qint32(100))}).value.toInt(),
        5050);
}

TEST(RestrictedProfile, RefusesWhatRuleTextsMustNotReach)
{
    Env env(TEPRegFuncs::Profile::Restricted);
    // ExecScript and CreateObject give the same error as the invented name Bogus. The REPEAT row
    // shows that a script's own EXCEPT cannot swallow the step limit; otherwise the loop would
    // never end. In the last row the string doubles on each pass and reaches the length limit
    // before the step limit.
    struct Case
    {
        const char *text;
        const char *errorClass;
        const char *message;
    } cases[] = {
        {"Bogus(1) + 1", "EUnknownFunction", "Expression uses unknown function: Bogus"},
        {"ExecScript(\"1\")", "EUnknownFunction", "Expression uses unknown function: ExecScript"},
        {"CreateObject(1)", "EUnknownFunction", "Expression uses unknown function: CreateObject"},
        {"x := [Self]", "ESyntaxError", "Syntax error in expression:\r\n[Self]"},
        {"x := a.Count", "ESyntaxError", "Syntax error in expression:\r\na.Count"},
        {"WHILE 1 DO x := 1", "EScriptLimitError", "Script exceeds the allowed number of steps"},
        {"REPEAT TRY x := 1; EXCEPT x := 2; END; UNTIL 0", "EScriptLimitError",
         "Script exceeds the allowed number of steps"},
        {"s := \"ab\"; WHILE 1 DO s := s + s", "EScriptLimitError", "String exceeds the allowed length"},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.errorClass.toStdString(), c.errorClass) << c.text;
        EXPECT_EQ(o.message.toStdString(), c.message) << c.text;
    }
    EXPECT_FALSE(env.funcs->FileFuncs());
    // Switching a group on afterwards has no effect under this profile.
    env.funcs->SetSystemFuncs(true);
    EXPECT_FALSE(env.funcs->SystemFuncs());
}

TEST(RestrictedProfile, CompileWorkAndNestingAreLimited)
{
    Env env(TEPRegFuncs::Profile::Restricted);
    QString deep;
    for (int i = 0; i < 500; ++i)
        deep += "(";
    deep += "1";
    for (int i = 0; i < 500; ++i)
        deep += ")";
    Outcome o = env(deep);
    EXPECT_EQ(o.errorClass, "EScriptLimitError");
    QString longText = "1";
    // No loop and no nesting here, so it is the sheer length of the text that exceeds the limit.
    for (int i = 0; i < 40000; ++i)
        longText += " + 1";
    o = env(longText);
    EXPECT_EQ(o.errorClass, "EScriptLimitError");
    // The full profile also stops a nesting that would exhaust the stack.
    Env full;
    // The same 500 brackets pass under the full profile, which refuses 1500.
    EXPECT_TRUE(full(deep).ok);
    deep = QString(1500, '(') + "1" + QString(1500, ')');
    o = full(deep);
    EXPECT_EQ(o.errorClass, "EScriptLimitError");
}
