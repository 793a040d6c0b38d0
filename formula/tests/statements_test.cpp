/*
 * Runs complete scripts and checks their result, or the message and position of the error. Each
 * table row is one script given to a shared Env, which returns an Outcome with value, error class,
 * row and column. The first table shows what correct statements do, the last one what the grammar
 * refuses, and the test between them covers an error raised while a script is running.
 */
#include <gtest/gtest.h>

#include "core_helpers.h"

using namespace formula;
using namespace formula::testing;

TEST(Statements, EachFormRuns)
{
    Env env;
    // FOR rounds its bounds to even, so 0.5 TO 2.5 runs from 0 to 2: three passes, and i ends at
    // 3, giving 303. If the start is already beyond the end, no pass runs and i keeps the start
    // value 5. BREAK inside TRY leaves the loop without entering EXCEPT, so i stays 1 and RESULT
    // is 0 + 1.
    struct Case
    {
        const char *script;
        double expected;
    } cases[] = {
        {"RESULT := 5; RESULT := RESULT + 1", 6},
        {"x := 1", 0}, // RESULT never assigned: the byte 0
        {"IF 2 > 1 THEN RESULT := 1 ELSE RESULT := 2", 1},
        {"IF 0 THEN RESULT := 1 ELSE RESULT := 2", 2},
        {"IF 0 THEN IF 1 THEN RESULT := 1 ELSE RESULT := 2", 0}, // ELSE belongs to the inner IF
        {"IF 1 THEN IF 0 THEN RESULT := 1 ELSE RESULT := 2", 2},
        {"IF 1 THEN BEGIN a := 1; RESULT := a + 1; END", 2},
        {"s := 0; FOR i := 1 TO 4 DO s := s + i; RESULT := s", 10},
        {"s := 0; FOR i := 4 DOWNTO 1 DO s := s * 10 + i; RESULT := s", 4321},
        {"n := 0; FOR i := 0.5 TO 2.5 DO n := n + 1; RESULT := n * 100 + i", 303}, // bounds round to even
        {"FOR i := 5 TO 1 DO x := 1; RESULT := i", 5},
        {"i := 0; WHILE i < 10 DO BEGIN i := i + 1; IF i = 5 THEN BREAK; END; RESULT := i", 5},
        {"i := 0; REPEAT i := i + 1; UNTIL i > 5; RESULT := i", 6},
        {"s := 0; FOR i := 1 TO 10 DO BEGIN IF i > 3 THEN BREAK; s := s + i; END; RESULT := s", 6},
        {"TRY x := 1 / 0; EXCEPT RESULT := 7; END", 7},
        {"FOR i := 1 TO 3 DO TRY BREAK; EXCEPT RESULT := 99; END; RESULT := RESULT + i", 1},
        {"BEGIN RESULT := 1; END; RESULT := 2", 1}, // END of an outer BEGIN ends the script
        {"%0 := %0 * 2; RESULT := %0", 6},
        {"RESULT := 1 // Kommentar\n+ 2", 3},
        {"{ Block-\nKommentar } RESULT := 4", 4},
        {"a * 2", 0},
    };
    // All scripts get 3 as %0. The row that assigns to %0 reads back 3 * 2 = 6, so a parameter can
    // be written like a variable.
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.script), {Variant(qint32(3))});
        ASSERT_TRUE(o.ok) << c.script << ": " << o.message.toStdString();
        EXPECT_DOUBLE_EQ(o.value.toDouble(), c.expected) << c.script;
    }
}

TEST(Statements, TryFinallyRunsCleanupThenRaises)
{
    Env env;
    // The variable belongs to the parser and outlives the failed run, so it can show afterwards
    // that the FINALLY part was executed.
    env.parser->SetVariable("cleanup", Variant(qint32(0)));
    const Outcome o = env("TRY x := 1 DIV 0; FINALLY cleanup := 1; END");
    // FINALLY does not swallow the error, unlike EXCEPT.
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorClass, "EDivByZero");
    EXPECT_EQ(env.parser->GetVariable("cleanup").toInt(), 1);
}

TEST(Statements, GrammarErrorsWithTextAndPosition)
{
    Env env;
    // Rows and columns count from 1 and point at the token where reading stopped, not at the start
    // of the statement. In "BEGIN a := 1 END" the missing semicolon is noticed at END, column 14.
    // An error found only at the end of a one-line script is placed at row 2, column 1. In the
    // last row the open bracket is noticed at the semicolon of the third line, column 13.
    struct Case
    {
        const char *script;
        const char *message;
        int row;
        int col;
    } cases[] = {
        {"IF a > 1 THEN RESULT := 1; ELSE RESULT := 2", "Unexpected token: ELSE. Statement: ELSE", 1, 28},
        {"BEGIN a := 1 END", "Semicolon expected. Statement: BEGIN a := 1", 1, 14},
        {"BEGIN BEGIN a := 1; END; END", "BEGIN not expected. Statement: BEGIN", 1, 7},
        {"BREAK", "BREAK not within cycle. Statement: BREAK", 1, 1},
        {"FOR i = 1 TO 3 DO x := 1", "Equation - \":=\", expected in statement. Statement: FOR i = 1", 1, 11},
        {"FOR i := 1 DO x := 1", "TO expected in statement. Statement: FOR i := 1", 1, 12},
        {"FOR i := 1 TO 3 x := 1", "DO expected in statement. Statement: FOR i := 1 TO 3 x", 1, 19},
        {"FOR i := TO 3 DO x := 1", "Invalid FOR cycle. Statement: FOR i :=", 1, 10},
        {"WHILE DO x := 1", "Invalid condition. Statement: WHILE", 1, 7},
        {"IF 1 x := 1", "THEN expected in statement. Statement: IF 1 x", 1, 8},
        {"TRY x := 1 FINALLY y := 2 END", "Semicolon expected. Statement: TRY x := 1", 1, 12},
        {"TRY x := 1; END", "END without BEGIN. Statement: END", 1, 13},
        {"TRY x := 1;", "FINALLY or EXCEPT expected", 2, 1},
        {"REPEAT i := i + 1 UNTIL i > 5", "Semicolon expected. Statement: REPEAT i := i + 1", 1, 19},
        {"REPEAT i := 1;", "UNTIL expected", 2, 1},
        {"x := 1; UNTIL 2", "UNTIL not expected. Statement: UNTIL", 1, 9},
        {"BEGIN x := 1;", "END expected", 2, 1},
        {"x := 1; END", "END without BEGIN. Statement: END", 1, 9},
        {"x := 1; FINALLY", "FINALLY not expected. Statement: FINALLY", 1, 9},
        {"x := 1; EXCEPT", "EXCEPT not expected. Statement: EXCEPT", 1, 9},
        {"a := 1 b := 2", "Semicolon expected. Statement: a := 1 b", 1, 10},
        {"a := ;", "Invalid assignment. Statement: a :=", 1, 6},
        {"x := 1; f(x)", "Unexpected EOF. Statement: f(x)", 2, 1},
        {"x := 1; y THEN", "Unexpected token: THEN. Statement: y", 1, 11},
        {"1 + 2 := 3", "Valid identifier expected: 1 + 2", 1, 7},
        {"RESULT := 1;\nRESULT := 2;\nRESULT := (3;", "Missing brackets in expression. Expression: (3", 3,
         13},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.script));
        // A script that passes has no error to compare, so the test stops here and names the
        // script.
        ASSERT_FALSE(o.ok) << c.script;
        // The message quotes the statement only as far as it was read, for example "FOR i := 1 TO
        // 3 x" where DO is missing.
        EXPECT_EQ(o.message.toStdString(), std::string(c.message)) << c.script;
        EXPECT_EQ(o.row, c.row) << c.script;
        EXPECT_EQ(o.col, c.col) << c.script;
    }
}
