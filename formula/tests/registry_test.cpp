/*
 * Follows script functions through their registration: adding, finding, renaming, switching by
 * group and removing them, and then calling them from expressions. Tests of the list itself use a
 * bare TEPRegFuncs, while tests that evaluate use Env, which joins a registry in funcs with a
 * parser. Calling an Env with a text gives an Outcome holding the value or the error. Names are
 * compared without regard to case throughout.
 */
#include <gtest/gtest.h>

#include "core_helpers.h"
#include "formula/exprlink.h"

using namespace formula;
using namespace formula::testing;

TEST(Registry, NamesAreUniqueWithoutRegardToCase)
{
    TEPRegFuncs funcs;
    TFuncStringList &list = funcs.RegFuncs();
    TFuncObj *sqr = list.Find("sqr");
    ASSERT_NE(sqr, nullptr);
    // AddFunc reports a taken name by returning false, AddFuncObject by raising EBadName. In both
    // cases the first function stays, which the pointer comparison below shows.
    EXPECT_FALSE(list.AddFunc(
        "Sqr", [](TParserOperation &) {}, 0, "x", fct_Custom));
    EXPECT_EQ(list.Find("SQR"), sqr);
    try {
        list.AddFuncObject(
            "sQr", [](TParserOperation &) {}, 0, "x", fct_Custom);
        FAIL();
    } catch (const EBadName &e) {
        // The message carries the refused spelling, not the registered one.
        EXPECT_EQ(e.message(), "Duplicated identifier. Registered function: sQr");
    }
    EXPECT_THROW(funcs.AddFunction(
                     "2bad", [](TParserOperation &) {}, 0, "", fct_Custom),
                 EBadName);
    // A function taken over under an existing name gets the next free number.
    auto extra = std::make_unique<TFuncObj>("MAX", 1, "", fct_Custom);
    // The list takes the object over, so extra is empty afterwards and the new name can only be
    // read through the returned pointer.
    EXPECT_EQ(list.Adopt(std::move(extra))->FuncName(), "MAX1");
    // This also removes the functions that a new registry brings along, such as SQR.
    funcs.ClearAllFunctions();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Registry, TypedFunctionsConvertArgumentsAndResults)
{
    Env env;
    TFuncStringList &list = env.funcs->RegFuncs();
    // The braces hold the parameter types and the type after them is that of the result. Arguments
    // are converted before the callback reads them, and the result after it returns.
    list.AddRTFunction(
        "AsInt", [](TypedCall &c) { return Variant(c.intArg(0)); }, nullptr, {typeInteger}, typeInteger, "",
        fct_Custom);
    list.AddRTFunction(
        "IsBig", [](TypedCall &c) { return Variant(c.floatArg(0) > 10); }, nullptr, {typeDouble}, typeBoolean,
        "", fct_Custom);
    // The 16-bit result type turns -1 into 65536 - 1 = 65535.
    list.AddRTFunction(
        "MinusOne", [](TypedCall &) { return Variant(qint32(-1)); }, nullptr, {typeVoid}, typeSmallInt, "",
        fct_Custom);
    // A result type of typeVoid drops the 99, so a RESULT set earlier in the script keeps its 3.
    list.AddRTFunction(
        "Nothing", [](TypedCall &) { return Variant(qint32(99)); }, nullptr, {typeVoid}, typeVoid, "",
        fct_Custom);
    // typeArray takes a list of arguments of varying length, including none at all.
    list.AddRTFunction(
        "Count", [](TypedCall &c) { return Variant(qint32(c.count())); }, nullptr, {typeArray}, typeInteger,
        "", fct_Custom);
    list.AddRTFunction(
        "SetTo",
        [](TypedCall &c) {
            // valueArg refers to the caller's variable, so assigning to it changes x in the
            // script.
            c.valueArg(0) = Variant(c.stringArg(1));
            return Variant();
        },
        nullptr, {typeVariant, typeString}, typeVoid, "", fct_Custom);
    // Halves round to the even neighbour on the way to an integer: 2.5 gives 2 and 3.5 gives 4.
    // Booleans appear as 1 and 0.
    struct Case
    {
        const char *text;
        const char *result;
    } cases[] = {
        {"AsInt(2.5)", "2"},
        {"AsInt(3.5)", "4"},
        {"IsBig(11)", "1"},
        {"IsBig(1)", "0"},
        {"MinusOne()", "65535"},
        {"Count(1, 2, 3, 4)", "4"},
        {"Count()", "0"},
        {"x := 5; SetTo(x, 7); RESULT := x", "7"},
        {"RESULT := 3; Nothing();", "3"},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_TRUE(o.ok) << c.text << ": " << o.message.toStdString();
        EXPECT_EQ(o.value.toString().toStdString(), c.result) << c.text;
    }
    EXPECT_EQ(env("SetTo(1)").message, "Arguments mismatching SetTo(1)");
    try {
        // typeVoid may stand alone to mean no parameters, but not beside another type. The refused
        // function must leave no entry behind.
        list.AddRTFunction(
            "Bad", [](TypedCall &) { return Variant(); }, nullptr, {typeInteger, typeVoid}, typeInteger, "",
            fct_Custom);
        FAIL();
    } catch (const EMathParserError &e) {
        EXPECT_EQ(e.message(), "Invalid parameter types in registered function: Bad");
    }
    EXPECT_EQ(list.Find("Bad"), nullptr);
}

TEST(Registry, AlwaysPresentFunctionsWriteIntoArguments)
{
    // DEC writes its argument before the right operand is read: x becomes 3, so 3 * 10 + 3 = 33.
    // DECLARESET numbers its arguments from 0, which gives c the 2. ROUND takes 0.5 up to 1,
    // unlike the integer conversion of typed functions. IPOWER cuts the exponent 3.9 to 3. AVG and
    // PROD give 0 without arguments, and the text "1" counts as a number in SUM.
    Env env;
    struct Case
    {
        const char *text;
        const char *result;
    } cases[] = {
        {"x := 4; INC(x); RESULT := x", "5"},
        {"x := 4; RESULT := DEC(x) * 10 + x", "33"},
        {"DECLARESET(a, b, c); RESULT := c", "2"},
        {"ROUND(0.5)", "1"},
        {"ROUND(-2.4)", "-2"},
        {"MAX(2, 2.0)", "2"},
        {"MIN(\"b\", \"a\")", "a"},
        {"AVG()", "0"},
        {"AVG(1, 2)", "1,5"},
        {"PROD()", "0"},
        {"CEIL(1.2) + FLOOR(-1.2)", "0"},
        {"SIGN(-3) * 10 + ZERO(0)", "-10"},
        {"IPOWER(2, 3.9)", "8"},
        {"ARG(0, 0) < 0", "1"},
        {"SUM(\"1\", 2)", "3"},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_TRUE(o.ok) << c.text << ": " << o.message.toStdString();
        EXPECT_EQ(o.value.toString().toStdString(), c.result) << c.text;
    }
}

TEST(Registry, RemovingAFunctionRecompilesItsUsers)
{
    Env env;
    env.funcs->AddFunction(
        "Seven", [](TParserOperation &op) { *op.Dest = Variant(qint32(7)); }, 0, "", fct_Custom);
    env.parser->SetExpr("Seven() + 1");
    EXPECT_EQ(env.parser->F().toInt(), 8);
    // The parser still holds the expression compiled with Seven. The next F must not run the
    // removed function, so the sum changes from 7 + 1 to 0 + 1 without a new SetExpr.
    env.funcs->ClearFunction("Seven");
    // Now an undefined function of the parser component: 0 without a handler.
    EXPECT_EQ(env.parser->F().toInt(), 1);
}

TEST(Registry, GroupSwitches)
{
    TEPRegFuncs funcs;
    // The list's current group applies to functions added from here on. It is set back right
    // after, so that later additions do not fall under the date switch.
    funcs.RegFuncs().CurrentGroup = grpDate;
    funcs.RegFuncs().AddFunc(
        "Today0", [](TParserOperation &) {}, 0, "", fct_Date);
    funcs.RegFuncs().CurrentGroup = grpNone;
    // Without this check, the missing entry after switching off would prove nothing.
    ASSERT_NE(funcs.RegFuncs().Find("Today0"), nullptr);
    funcs.SetDateFuncs(false);
    EXPECT_FALSE(funcs.DateFuncs());
    EXPECT_EQ(funcs.RegFuncs().Find("Today0"), nullptr);
    EXPECT_NE(funcs.RegFuncs().Find("SQR"), nullptr); // always present
    funcs.SetDateFuncs(true);
    EXPECT_TRUE(funcs.DateFuncs());
}

TEST(Registry, EventFunctions)
{
    Env env;
    QObject owner;
    TFuncObj *fo = env.funcs->CreateEventFuncObj(&owner, "Bonus", "adds a bonus", fct_Custom);
    ASSERT_NE(fo, nullptr);
    EXPECT_EQ(env("Bonus(1, 2)").value.toInt(), 0); // no handler yet
    // The event function object is created as a child of the owner, which is how the test gets
    // hold of it.
    auto *ef = owner.findChild<TEPEventFunc *>();
    ASSERT_NE(ef, nullptr);
    // Two arguments give 2 * 10 = 20.
    ef->SetOnEvaluate([](const std::vector<Variant> &args) { return Variant(qint32(args.size() * 10)); });
    EXPECT_EQ(env("Bonus(1, 2)").value.toInt(), 20);
    EXPECT_THROW(env.funcs->CreateEventFuncObj(&owner, "bonus", "", fct_Custom), EBadName);
    delete ef; // leaves the registry
    EXPECT_EQ(env.funcs->RegFuncs().Find("Bonus"), nullptr);
}

namespace {

// Stands in for the class registry: exception objects as handle 77.
class FakeClasses : public TEPClassAccess
{
public:
    // -1 means that no name belongs to a class, so names in the scripts keep their normal meaning.
    int FindRegMember(const QString &, bool &isConstructor) const override
    {
        isConstructor = false;
        return -1;
    }
    bool ResolveComponent(const QString &, QObject *, Variant &) override { return false; }
    void CreateObject(TParserOperation &) override {}
    void ExecObjMethod(TParserOperation &) override {}
    void SetObjProp(TParserOperation &) override {}
    // Keeps the message for the test and returns a fixed number that the script can pass on as its
    // result.
    qint32 HandleOfException(const Exception &e) override
    {
        seen = e.message();
        return 77;
    }
    QString seen;
};

} // namespace

TEST(Registry, ExceptObjectInsideExceptPart)
{
    Env env;
    FakeClasses classes;
    // The registry is given the address of a local object. It is cleared at the end because
    // classes, declared after env, is destroyed first.
    env.funcs->SetRegClasses(&classes);
    EXPECT_EQ(env("TRY x := 1 DIV 0; EXCEPT RESULT := ExceptObject(); END").value.toInt(), 77);
    EXPECT_EQ(classes.seen, "Division by zero");
    // Outside an EXCEPT part there is no exception object.
    EXPECT_EQ(env("ExceptObject()").value.toInt(), 0);
    // Without parentheses the name reads a variable, as every registered function name does.
    EXPECT_EQ(env("TRY x := 1 DIV 0; EXCEPT RESULT := ExceptObject; END").value.toInt(), 0);
    env.funcs->SetRegClasses(nullptr);
}
