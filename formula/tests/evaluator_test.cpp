/*
 * Runs formulas from source text to result and compares values, exception classes and error
 * positions. Calling env compiles and runs a text in one step and hands back an Outcome, while the
 * tests that go through env.parser set a text first and then call F, so they can see what survives
 * between calls. Two tests drive a bare TEvalObj that gets its function table through
 * OnGetRegFuncs, without a parser component. The library tests attach a TEPUserLib to the parser,
 * after which its functions and aliases are usable in formulas.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core_helpers.h"
#include "formula/evalobj.h"
#include "formula/userlib.h"

using namespace formula;
using namespace formula::testing;

TEST(Evaluator, ArgumentsResultAndLocals)
{
    Env env;
    EXPECT_EQ(env("%0 + %1", {Variant(qint32(3)), Variant(qint32(4))}).value.toInt(), 7);
    // A surplus argument is allowed: the 4 is passed but not used.
    EXPECT_EQ(env("%0 * 2", {Variant(qint32(3)), Variant(qint32(4))}).value.toInt(), 6);
    EXPECT_EQ(env("RESULT := %0 DIV %1", {Variant(qint32(12)), Variant(qint32(3))}).value.toInt(), 4);
    EXPECT_EQ(env("%0 >= 10", {Variant(qint32(12))}).value.toInt(), 1);
    // A local variable keeps its value between calls; RESULT starts each run at 0.
    env.parser->SetExpr("x := x + 1; RESULT := x");
    // The unset x reads as 0, so the first run yields 1 and the second continues from the stored
    // 1.
    EXPECT_EQ(env.parser->F().toInt(), 1);
    EXPECT_EQ(env.parser->F().toInt(), 2);
    // Argument cells beyond the given values keep the value of an earlier call.
    env.parser->SetExpr("%0 + %2");
    EXPECT_EQ(env.parser->F({Variant(qint32(1)), Variant(qint32(0)), Variant(qint32(10))}).toInt(), 11);
    EXPECT_EQ(env.parser->F({Variant(qint32(2))}).toInt(), 12);
    // Empty source: the byte 0.
    env.parser->SetExpression({});
    // Tested with isUncomputed instead of a comparison with 0, because a formula that really
    // yields 0 should stay distinguishable.
    EXPECT_TRUE(env.parser->F().isUncomputed());
}

TEST(Evaluator, CompileErrorRepeatsAndKeepsPosition)
{
    TEPRegFuncs funcs;
    TEvalObj eval; // without owner the text is taken as it is and fails at every evaluation
    eval.OnGetRegFuncs = [&funcs] { return &funcs; };
    eval.SetExprSource({"ab", "cdef +"});
    // The second round shows that a failed compile is not remembered as done: the error is raised
    // again with the same position.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(eval.F(), ESyntaxError);
        EXPECT_TRUE(eval.ParseError());
        // The source has two lines, yet the row is 3: the error is reported behind the break that
        // ends the last line.
        EXPECT_EQ(eval.ErrorRow(), 3);
        EXPECT_EQ(eval.ErrorCol(), 1);
    }
    eval.SetExprSource({"ab := 1;", "cd := ab +;"});
    EXPECT_THROW(eval.F(), ESyntaxError);
    EXPECT_EQ(eval.ErrorRow(), 2);
    EXPECT_EQ(eval.ErrorCol(), 11);
    // ErrorPos counts from 0 over the whole text: 8 characters in the first line, 2 for its line
    // break, then 10 characters before the semicolon. Row and column count from 1, so the same
    // place is column 11.
    EXPECT_EQ(eval.ErrorPos(), 8 + 2 + 10);
}

TEST(Evaluator, RuntimeErrorCarriesPositionOfOperation)
{
    Env env;
    env.parser->SetExpr("a := 1;\nb := a DIV 0;");
    EXPECT_THROW(env.parser->F(), EDivByZero);
    EXPECT_TRUE(env.parser->ExprError());
    EXPECT_EQ(env.parser->ErrorRow(), 2);
    // Column 13 is the semicolon after the divisor, not the DIV at column 8. The position
    // therefore has to survive compilation, since this text is valid and fails only when run.
    EXPECT_EQ(env.parser->ErrorCol(), 13);
    EXPECT_EQ(env.parser->ErrorMessage(), "Division by zero");
}

TEST(Evaluator, InvalidExpressionIsRefusedAndOldTextStays)
{
    Env env;
    env.parser->SetExpr("%0 * 2");
    // SetExpr compiles the new text before accepting it, so a refused text leaves both the stored
    // source and the runnable formula as they were.
    EXPECT_THROW(env.parser->SetExpr("1 +"), ESyntaxError);
    EXPECT_EQ(env.parser->Expr(), "%0 * 2");
    EXPECT_EQ(env.parser->F({Variant(qint32(4))}).toInt(), 8);
}

TEST(Evaluator, AssignedRuleLinesCompileOnceAndFailAtEveryCall)
{
    Env env;
    int compiles = 0;
    // Counts compilations, which shows when the work is done: none on assignment, one at the first
    // F, none at the second.
    env.parser->Evaluator()->OnValidating = [&compiles] { ++compiles; };
    env.parser->AssignExpressionLines({"IIF(%0 > 3,", "  %1, 0)"});
    EXPECT_EQ(compiles, 0);
    EXPECT_EQ(env.parser->F({Variant(qint32(4)), Variant(qint32(9))}).toInt(), 9);
    EXPECT_EQ(env.parser->F({Variant(qint32(1)), Variant(qint32(9))}).toInt(), 0);
    EXPECT_EQ(compiles, 1);
    // Unlike SetExpr, this call accepts a broken text without raising. The missing bracket shows
    // up at F, and again at the next F.
    env.parser->AssignExpressionLines({"IIF(%0 > 3"});
    EXPECT_THROW(env.parser->F({Variant(qint32(4))}), EMissMatchingBracket);
    EXPECT_THROW(env.parser->F({Variant(qint32(4))}), EMissMatchingBracket);
    // An empty rule is valid and yields 0 whatever arguments are given.
    env.parser->AssignExpressionLines({});
    EXPECT_EQ(env.parser->F({Variant(qint32(4))}).toInt(), 0);
}

TEST(Evaluator, UndefinedVariablesAskTheHandler)
{
    Env env;
    env.parser->SetExpr("x * 2");
    // Evaluation treats the unknown x as 0, so 0 * 2 gives 0. DoCheck is the stricter path and
    // reports the name.
    EXPECT_EQ(env.parser->F().toInt(), 0);
    try {
        env.parser->DoCheck();
        FAIL();
    } catch (const EUnknownVariable &e) {
        EXPECT_EQ(e.message(), "Expression uses unknown variable: x");
    }
    // The handler takes effect without setting the text again: x becomes 5 and the result 10.
    env.parser->OnVariable = [](TCustomParser *, const QString &name) {
        return Variant(qint32(name == "x" ? 5 : 0));
    };
    EXPECT_EQ(env.parser->F().toInt(), 10);
    EXPECT_NO_THROW(env.parser->DoCheck());
}

TEST(Evaluator, UndefinedFunctions)
{
    Env env;
    env.parser->SetExpr("Twice(4) + 1");
    EXPECT_EQ(env.parser->F().toInt(), 1); // no handler: the call gives 0
    EXPECT_THROW(env.parser->DoCheck(), EUnknownFunction);
    // The name arrives as a QString and is compared without regard to case. Twice(4) + 1 is then 8
    // + 1.
    env.parser->SetOnFunction([](QObject *, const QString &name, std::vector<Variant> &args) {
        return name.compare("twice", Qt::CaseInsensitive) == 0 ? Variant(args.at(0).toInt() * 2) : Variant();
    });
    EXPECT_EQ(env.parser->F().toInt(), 9);
}

TEST(Evaluator, UserLibraryFromIniFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("lib.ini");
    {
        // The inner block closes the file at its end, so the content is on disk before the library
        // reads it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Quad calls Twice, which gives the library a dependency to protect. Summe is an alias, so
        // its text is pasted in: Summe * 2 with 1 and 3 becomes %0 + %1 * 2 and yields 7, where a
        // function would yield 8.
        f.write("[Functions]\r\nTwice=2\r\n@Twice_Descr=doubling\r\n@Twice_001=%0 * 2\r\n"
                "Quad=2\r\n@Quad_001=Twice(Twice(%0))\r\n[Aliases]\r\nSumme=2\r\n@Summe_001=%0 + %1\r\n");
    }
    Env env;
    TEPUserLib lib;
    lib.SetRegFuncs(env.funcs.get());
    lib.SetIniFile(ini);
    ASSERT_EQ(lib.UserFuncs().Count(), 2);
    EXPECT_EQ(lib.UserFuncs().IndexOf("TWICE"), lib.UserFuncs().IndexOf("twice"));
    env.parser->SetUserLib(&lib);
    EXPECT_EQ(env("Twice(4)").value.toInt(), 8);
    // The inner Twice gives 6, the outer one 12.
    EXPECT_EQ(env("Quad(3)").value.toInt(), 12);
    const Outcome mismatch = env("Twice(4, 5)");
    EXPECT_EQ(mismatch.message, "Arguments mismatching Twice(4, 5)");
    // Aliases are textual: no parentheses are added.
    EXPECT_EQ(env("Summe * 2", {Variant(qint32(1)), Variant(qint32(3))}).value.toInt(), 7);
    // An item that another one uses can be neither removed nor renamed.
    TEvalObj *twice = lib.UserFuncs().At(lib.UserFuncs().IndexOf("Twice"));
    EXPECT_THROW(lib.UserFuncs().RemoveFunc(twice), EMathParserError);
    EXPECT_THROW(twice->SetExprName("Double"), EMathParserError);
    // Runs after the two refused changes and shows that they left the library intact.
    EXPECT_EQ(lib.CallFunction("Quad", {Variant(qint32(1))}).toInt(), 4);
    EXPECT_THROW(lib.CallFunction("Nope", {}), EFuncNotFound);

    // Written and read back, names, descriptions and lines stay.
    const QString copy = dir.filePath("copy.ini");
    lib.WriteUserLibTo(copy);
    TEPUserLib back;
    back.SetRegFuncs(env.funcs.get());
    back.ReadUserLibFrom(copy);
    // An ASSERT, because the lines below index into the lists and must not run on an empty
    // library.
    ASSERT_EQ(back.UserFuncs().Count(), 2);
    const int i = back.UserFuncs().IndexOf("Twice");
    EXPECT_EQ(back.UserFuncs().At(i)->ExprDescr, "doubling");
    EXPECT_EQ(back.UserFuncs().GetSource(i), QStringList({"%0 * 2"}));
    EXPECT_EQ(back.Aliases().GetSource(0), QStringList({"%0 + %1"}));
}

TEST(Evaluator, CircularUserFunctionsAreRefused)
{
    Env env;
    TEPUserLib lib;
    lib.SetRegFuncs(env.funcs.get());
    env.parser->SetUserLib(&lib);
    TEvalObj *f = lib.UserFuncs().Add("F1", nullptr);
    // The self-reference is found when the source is set, before anything is run.
    EXPECT_THROW(f->SetExprStr("F1(%0) + 1"), EMathParserError);
    const Outcome o = env("F1(2)");
    EXPECT_FALSE(o.ok);
}

TEST(Evaluator, ExecScriptRunsNestedScriptWithArguments)
{
    Env env;
    // The arguments after the script text are renumbered for the nested script: 6 is its %0 and 7
    // its %1.
    EXPECT_EQ(env("ExecScript(\"RESULT := %0 * %1\", 6, 7)").value.toInt(), 42);
    EXPECT_TRUE(env("ExecScript()").ok);
    // A script that starts itself again ends with an error instead of exhausting the stack.
    const Outcome o = env("ExecScript(%0, %0)", {Variant("ExecScript(%0, %0)")});
    // Each level passes its own text on as %0, so the recursion has no natural end and the limit
    // must stop it.
    EXPECT_EQ(o.errorClass, "EScriptLimitError");
}

TEST(Evaluator, NamesWithoutParserComponent)
{
    TEPRegFuncs funcs;
    TEvalObj eval;
    eval.OnGetRegFuncs = [&funcs] { return &funcs; };
    // Setting the text does not raise here; a bare TEvalObj reports the unknown name at F.
    eval.SetExprStr("a + 1");
    EXPECT_THROW(eval.F(), ESyntaxError); // no undefined-variables list: an unknown name reads nothing
    eval.SetExprStr("a := 2; RESULT := a + 1");
    EXPECT_EQ(eval.F().toInt(), 3); // an assignment creates a local variable
}

TEST(Evaluator, ObjectAccessWithoutClassRegistry)
{
    Env env;
    EXPECT_EQ(env("x := [Self]").message, "Wrong component: Self");
    // x holds the number 0, which refers to no object, so the member access fails.
    const Outcome o = env("x := 0; RESULT := x.Count");
    EXPECT_EQ(o.errorClass, "ESyntaxError");
    EXPECT_EQ(o.message, "Invalid object reference");
}
