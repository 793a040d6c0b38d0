/*
 * Covers named variables: how names are kept unique, how formula variables follow the variables
 * they use, where a value can come from, and how a set is written to an INI file and read back.
 * Most tests work on a bare TEPVars with its registry, one on the variables of a parser. A formula
 * variable is recomputed at once on a change, or only when read if the change was made between
 * BeginUpdate and EndUpdate.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core_helpers.h"
#include "formula/evalobj.h"

using namespace formula;
using namespace formula::testing;

namespace {

// vars is given the address of funcs, so funcs is declared first and thereby destroyed last.
struct VarsEnv
{
    VarsEnv() { vars.SetRegFuncs(&funcs); }
    TEPRegFuncs funcs;
    TEPVars vars;
};

} // namespace

TEST(Variables, NamesRenameAndDuplicates)
{
    VarsEnv env;
    TVariable *x = env.vars.CreateVariable("x");
    x->SetVarName("X");
    EXPECT_EQ(x->VarName(), "x"); // case alone cannot be changed
    env.vars.CreateVariable("a");
    auto extra = std::make_unique<TVariable>("a");
    // The unique_ptr gives the variable up before it joins env.vars; otherwise it would be deleted
    // at the end of the test while the collection still lists it.
    TVariable *raw = extra.release();
    raw->SetVariables(&env.vars);
    // A variable that joins under a taken name gets the next free number, a1 and then a2. An
    // explicit rename to a taken name raises instead, even if only the case differs.
    EXPECT_EQ(raw->VarName(), "a1");
    auto extra2 = std::make_unique<TVariable>("a");
    TVariable *raw2 = extra2.release();
    raw2->SetVariables(&env.vars);
    EXPECT_EQ(raw2->VarName(), "a2");
    EXPECT_THROW(raw2->SetVarName("A1"), EBadName);
    EXPECT_THROW(env.vars.SetValue("1x", Variant(qint32(1))), EBadName);
    try {
        // A reserved word is refused as a name just like one that starts with a digit.
        env.vars.SetValue("not", Variant(qint32(1)));
        FAIL();
    } catch (const EBadName &e) {
        EXPECT_EQ(e.message(), "Invalid identifier name: not !");
    }
}

TEST(Variables, ExpressionVariablesFollowTheirInputs)
{
    VarsEnv env;
    TVariable *a = env.vars.CreateVariable("a");
    a->SetValue(Variant(qint32(2)));
    TVariable *b = env.vars.CreateVariable("b");
    b->SetValueType(vvExpression);
    b->SetExpression("a * 10");
    EXPECT_EQ(b->Value().toInt(), 20);
    a->SetValue(Variant(qint32(3)));
    EXPECT_TRUE(b->IsValid()); // recomputed at once
    EXPECT_EQ(b->Value().toInt(), 30);
    EXPECT_EQ(b->GetUsedVarsList(), QStringList({"a"}));
    // The old formula has to survive a refused one, so that b can still be computed.
    EXPECT_THROW(b->SetExpression("a *"), ESyntaxError); // refused, the formula stays
    EXPECT_EQ(b->Expression(), "a * 10");
    EXPECT_EQ(a->GetUsedByList(), QStringList({"b"}));

    // Inside the bracket the change only marks b as out of date. IsValid is asked before Value,
    // because reading computes 4 * 10 and makes b valid again.
    env.vars.BeginUpdate();
    a->SetValue(Variant(qint32(4)));
    env.vars.EndUpdate();
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->Value().toInt(), 40);
}

TEST(Variables, CircularExpressionGivesNullAndError)
{
    VarsEnv env;
    TVariable *s = env.vars.CreateVariable("s");
    // The formula is set inside the update bracket, and the circle is reported only when Value is
    // read.
    env.vars.BeginUpdate();
    s->SetValueType(vvExpression);
    s->SetExpression("s + 1");
    env.vars.EndUpdate();
    try {
        s->Value();
        FAIL() << "no circular reference";
    } catch (const EMathParserError &e) {
        EXPECT_EQ(e.message(), "Circular reference: s");
    }
    // OwnValue gives the stored value without raising the error again.
    EXPECT_TRUE(s->OwnValue().isNull());

    // Through another variable the inner failure leaves Null behind.
    TVariable *p = env.vars.CreateVariable("p");
    TVariable *q = env.vars.CreateVariable("q");
    env.vars.BeginUpdate();
    p->SetValueType(vvExpression);
    q->SetValueType(vvExpression);
    p->SetExpression("q + 1");
    q->SetExpression("p + 1");
    env.vars.EndUpdate();
    // Either outcome is accepted: p may return Null or raise, in which case its stored value is
    // looked at. Only Null may remain.
    Variant v;
    try {
        v = p->Value();
    } catch (const EMathParserError &) {
        v = p->OwnValue();
    }
    EXPECT_TRUE(v.isNull());
}

TEST(Variables, EventAndLinkedStorage)
{
    VarsEnv env;
    TVariable *e = env.vars.CreateVariable("e");
    e->SetValueType(vvOnEvent);
    // Without a handler the value is Null, not an error. The same holds below for a field variable
    // that has no field.
    EXPECT_TRUE(e->Value().isNull());
    e->SetOnCalcValue([](TVariable *) { return Variant(qint32(42)); });
    EXPECT_EQ(e->Value().toInt(), 42);
    TVariable *f = env.vars.CreateVariable("f");
    f->SetValueType(vvDBField);
    EXPECT_TRUE(f->Value().isNull());

    Variant outside(qint32(5));
    TVariable *l = env.vars.CreateVariable("l");
    // The variable works directly on outside, so SetValue writes there. The link is removed at the
    // end because outside is destroyed before env.
    l->LinkTo(&outside);
    EXPECT_TRUE(l->IsLinked());
    EXPECT_EQ(l->Value().toInt(), 5);
    l->SetValue(Variant(qint32(6)));
    EXPECT_EQ(outside.toInt(), 6);
    l->RemoveLink();
    EXPECT_FALSE(l->IsLinked());
}

TEST(Variables, ParserComponentSeesItsVariables)
{
    Env env;
    env.parser->SetVariable("Punkte", Variant(qint32(12)));
    EXPECT_EQ(env("Punkte * 2").value.toInt(), 24);
    env.parser->SetVariable("Punkte", Variant(qint32(3)));
    // The parser still holds "Punkte * 2" from the call above and uses the new value: 3 * 2 = 6.
    EXPECT_EQ(env.parser->F().toInt(), 6);
    // A script assigning a parser variable changes it.
    EXPECT_TRUE(env("Punkte := 9").ok);
    EXPECT_EQ(env.parser->GetVariable("Punkte").toInt(), 9);
    EXPECT_THROW(env.parser->SetVariable("a b", Variant()), EBadName);
}

TEST(Variables, IniRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("vars.ini");
    {
        // The writing set lives only in this block, so what is read back later can come only from
        // the file.
        VarsEnv env;
        TVariable *n = env.vars.CreateVariable("Zahl");
        n->SetValue(Variant(2.5));
        n->Descr = "eine Zahl";
        env.vars.CreateVariable("Text")->SetValue(Variant("abc"));
        // Stored as text, but it comes back as Boolean: reading works out the type from the text
        // again.
        env.vars.CreateVariable("Wahr")->SetValue(Variant("true"));
        TVariable *f = env.vars.CreateVariable("Formel");
        f->SetValueType(vvExpression);
        // The line break splits the formula into two numbered entries in the file.
        f->SetExpression("Zahl * 2\n+ 1");
        env.vars.WriteVariablesTo(file);
    }
    QFile raw(file);
    // Opened without text mode, so that the line ends \r\n stay visible to the checks.
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    EXPECT_TRUE(text.contains("Formel=10\r\n"));
    EXPECT_TRUE(text.contains("@Formel_001=Zahl * 2\r\n"));
    EXPECT_TRUE(text.contains("@Formel_002=+ 1\r\n"));

    VarsEnv back;
    back.vars.ReadVariablesFrom(file);
    ASSERT_EQ(back.vars.Count(), 4);
    EXPECT_EQ(back.vars.FindVariable("Zahl")->Value().type(), VarType::Double);
    EXPECT_EQ(back.vars.FindVariable("Zahl")->Descr, "eine Zahl");
    EXPECT_EQ(back.vars.FindVariable("Text")->Value().toString(), "abc");
    EXPECT_EQ(back.vars.FindVariable("Wahr")->Value().type(), VarType::Boolean);
    // The two parts are joined again and computed with the restored Zahl: 2.5 * 2 + 1 = 6.
    EXPECT_EQ(back.vars.FindVariable("Formel")->Value().toDouble(), 6.0);
}
