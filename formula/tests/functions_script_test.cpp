/*
 * Runs whole scripts through a real parser, with function and class tables attached, to check how
 * built-in functions, objects and exceptions work together. Scripts hold objects as integer
 * handles, which the ObjectTable resolves, so the tests also cover handles whose object is gone.
 * One parser serves all runs of a test, and what one script leaves behind, such as the current
 * record of a data set, is seen by the next.
 */
#include "formula/classes/vclclasses.h"
#include "formula/functions/scriptdataset.h"
#include "formula/parser.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

// Built-in functions and objects used from real scripts, as the program's own scripts use them.
class ScriptUse : public ::testing::Test
{
protected:
    TEPRegFuncs funcs;
    TEPVCLClasses classes;
    // Declared last and so destroyed first, while the two tables it points to still exist.
    TExParser parser;

    void SetUp() override
    {
        funcs.SetRegClasses(&classes);
        parser.SetRegFuncs(&funcs);
    }
    // Compiles and runs in one step, so an expected exception may come from either. Variables set
    // on the parser before, such as Daten, remain available.
    Variant run(const QString &script, std::vector<Variant> args = {})
    {
        try {
            parser.SetExpr(script);
            return parser.F(args);
        } catch (const Exception &e) {
            // Printed because GoogleTest may not show the text of this exception type. The bare
            // throw keeps the derived class, on which the EXPECT_THROW checks depend.
            std::cerr << "[" << e.className().toStdString() << "] " << e.message().toStdString() << "\n";
            throw;
        }
    }
};

TEST_F(ScriptUse, FunctionsWriteIntoScriptVariables)
{
    // y, m and t have no value before the call; being passed as arguments is enough to create
    // them. The sum is 20240000 + 200 + 29.
    EXPECT_EQ(run("DecodeDate(ENCODEDATE(2024, 2, 29), y, m, t); RESULT := y * 10000 + m * 100 + t").toInt(),
              20240229);
    EXPECT_EQ(run("s := \"abcd\"; Delete(s, 1, 2); RESULT := s").toString(), "cd");
    EXPECT_EQ(
        run("q := \"'ab''c'd\"; r := AnsiExtractQuotedStr(q, \"'\"); RESULT := r + \"|\" + q").toString(),
        "ab'c|d");
    // INC changes x before the right operand is read, so the sum is 5 + 5, not 5 + 4.
    EXPECT_EQ(run("x := 4; RESULT := INC(x) + x").toInt(), 10);
}

TEST_F(ScriptUse, RunawayTextsEndWithAnErrorNotACrash)
{
    // The loop condition stays true, so only the length limit can end the script.
    EXPECT_THROW(run("s := \"ab\"; WHILE 1 = 1 DO s := Concat(s, s);"), ERangeError);
    EXPECT_THROW(run("s := \"ab\"; WHILE 1 = 1 DO Insert(s, s, 1);"), ERangeError);
    EXPECT_THROW(run("s := \"\"; SetLength(s, 2000000000);"), ERangeError);
    EXPECT_THROW(run("RESULT := Str(1, 2000000000);"), ERangeError);
    // The error class depends on the function: Format reports an oversized width as a conversion
    // error, SetLength on an array as a variant error.
    EXPECT_THROW(run("RESULT := Format(\"%2000000000d\", 1);"), EConvertError);
    EXPECT_THROW(run("a := VarArrayCreate(0, 2, 12); SetLength(a, 2000000000);"), EVariantError);
}

TEST_F(ScriptUse, ObjectsThroughHandles)
{
    // Sorted is set before the texts are added, so "a" is at index 0 although it came second.
    EXPECT_EQ(run("L := [TStringList].Create; L.Sorted := 1; L.Add(\"b\"); L.Add(\"a\"); "
                  "RESULT := L.Strings(0) + IntToStr(L.Count); L.Free;")
                  .toString(),
              "a2");
    try {
        // L keeps its number after Free, so the lookup must notice that the object no longer
        // exists.
        run("L := [TStringList].Create; L.Free; RESULT := L.Count");
        FAIL() << "stale handle accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Invalid object reference");
    }
}

TEST_F(ScriptUse, ScriptsRaiseTheirOwnExceptionObjects)
{
    // The script sees the class name Exception, not the name of the C++ class that StrToInt
    // raises.
    EXPECT_EQ(run("TRY x := StrToInt(\"abc\"); EXCEPT e := ExceptObject(); RESULT := e.ClassName + \": \" + "
                  "e.Message; END;")
                  .toString(),
              "Exception: 'abc' is not a valid integer value");
    EXPECT_EQ(run("RESULT := ExceptObject();").toInt(), 0); // nothing being handled
    try {
        // An exception object created by a script reaches the host as EScriptException with the
        // script's message.
        run("e := [EScriptException].Create(\"Note fehlt\"); RaiseExcept(e);");
        FAIL() << "nothing raised";
    } catch (const EScriptException &e) {
        EXPECT_EQ(e.message(), "Note fehlt");
    }
}

TEST_F(ScriptUse, DataSetsHandedInByTheHost)
{
    auto *ds = new MemoryScriptDataset({"ID", "Name"});
    ds->addRow({I(1), S("Anna")});
    ds->addRow({I(2), S("Berta")});
    ds->addRow({I(3), S("Carl")});
    // The test does not delete ds itself; the table takes the pointer and release(h) ends its use.
    qint32 h = ObjectTable::instance().addObject(ds, nullptr, true);
    parser.SetVariable("Daten", Variant(h));
    // Adds the IDs 1 + 2 + 3. Without DNEXT the loop would not end.
    EXPECT_EQ(run("DOPEN(Daten); n := 0; WHILE DEOF(Daten) = 0 DO BEGIN n := n + "
                  "Daten.FieldByName(\"ID\").AsInteger; "
                  "DNEXT(Daten); END; RESULT := n;")
                  .toInt(),
              6);
    // With option 3, BER finds Berta, so neither the case nor the full length has to match. This
    // leaves record 2 current for the next check.
    EXPECT_EQ(run("IF Daten.Locate(\"Name\", \"BER\", 3) THEN RESULT := Daten.FieldValues(\"ID\") ELSE "
                  "RESULT := -1;")
                  .toInt(),
              2);
    // Not found: the record stays where it was.
    EXPECT_EQ(run("Daten.Locate(\"Name\", \"Xaver\", 0); RESULT := Daten.RecNo;").toInt(), 2);
    // Four records and two fields give 4 * 10 + 2.
    EXPECT_EQ(run("Daten.AppendRecord(4, \"Dora\"); RESULT := Daten.RecordCount * 10 + Daten.Fields.Count;")
                  .toInt(),
              42);
    ObjectTable::instance().release(h);
    // The variable still holds the handle; the data set is gone.
    EXPECT_TRUE(run("RESULT := DEOF(Daten);").isUncomputed());
    // Member access on the dead handle raises, while the function DEOF above just gives no result.
    EXPECT_THROW(run("RESULT := Daten.RecNo;"), ESyntaxError);
}

} // namespace

} // namespace formula::test
