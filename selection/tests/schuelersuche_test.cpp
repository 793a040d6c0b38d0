/*
 * Tests the student search from typed text to chosen row. SuchMuster turns input into a LIKE
 * pattern, SchuelerSuchSQL builds a statement with separately bound values, and the database tests
 * run such statements on SQLite and MariaDB. The dialog tests drive the same search through the
 * widgets on SQLite. Expected IDs and hit counts come from the five students that SchulDb inserts,
 * so a change to those rows changes the results here. The dialog tests point the user settings at
 * a temporary directory and call util::RegDone before and after their work.
 */
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "selection/schuelersuche.h"
#include "selection/tests/schuldb.h"
#include "ui/datumfeld.h"

using selection::SuchMuster;

namespace {

TEST(SchuelerSuche, PatternsOfTypedNames)
{
    // The bool goes to SuchMuster as its second argument and decides whether a leading underscore
    // counts as a wildcard: "_er" gives "%er" when it is true, while with false "_" stays in the
    // pattern and gives "_%".
    struct Fall
    {
        const char *text;
        bool unterstrich;
        // nullopt means no pattern at all, as for a lone wildcard; empty input instead yields a
        // pattern that is present but empty.
        std::optional<QString> muster;
    };
    // A star becomes a percent sign and another is appended at the end, so "M*er" gives "M%er%",
    // but a trailing percent sign is not doubled.
    const Fall faelle[] = {
        {"Me", true, QStringLiteral("Me%")},
        {"M*er", true, QStringLiteral("M%er%")},
        {"M%", true, QStringLiteral("M%")},
        {"_er", true, QStringLiteral("%er")},
        {"*", true, std::nullopt},
        {"_", true, std::nullopt},
        {"_", false, QStringLiteral("_%")},
        {"", true, QString()},
        {"O'N", true, QStringLiteral("O'N%")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(SuchMuster(QString::fromUtf8(f.text), f.unterstrich), f.muster) << f.text;
}

TEST(SchuelerSuche, StatementsBindEveryTypedValue)
{
    selection::TSuchOptionen o;
    // With the default options case is ignored on both sides: the column is wrapped in Lower and
    // the bound value is lowercased, so "Me%" is bound as "me%".
    const auto a = selection::SchuelerSuchSQL(QStringLiteral("Me%"), {}, {}, {}, {}, o);
    EXPECT_TRUE(a.sql.contains(QStringLiteral("Lower( Schueler.Name ) LIKE :su1 ESCAPE '!'")))
        << a.sql.toStdString();
    EXPECT_TRUE(a.sql.contains(QStringLiteral("Status is not null")));
    EXPECT_EQ(a.werte.value(QStringLiteral("su1")), QStringLiteral("me%"));
    o.GrossKleinIgnorieren = false;
    o.NurAktive = true;
    // Parameters are numbered by the criteria in use, not by argument position: the name takes su1
    // and the ID su2 although three empty arguments lie between them.
    const auto b = selection::SchuelerSuchSQL(QStringLiteral("Me%"), {}, {}, {}, QStringLiteral("12"), o);
    EXPECT_TRUE(b.sql.contains(QStringLiteral("Schueler.Name LIKE :su1 ESCAPE '!' and Schueler.ID=:su2")))
        << b.sql.toStdString();
    EXPECT_TRUE(b.sql.contains(QStringLiteral("and Status=2")));
    // NurAktive is still set here, so the status filter alone does not produce a statement.
    EXPECT_TRUE(selection::SchuelerSuchSQL({}, {}, {}, {}, {}, o).sql.isEmpty());
    // The search text is trimmed to "0201"; of the four numbers the two containing it are joined
    // with a comma, and the empty and the 0172 entries drop out.
    EXPECT_EQ(selection::TelNrText({QStringLiteral("0201 12"), QString(), QStringLiteral("0172 99"),
                                    QStringLiteral("0201 77")},
                                   QStringLiteral(" 0201 ")),
              QStringLiteral("0201 12, 0201 77"));
}

class SchuelerSucheDb : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
        // The fixture has a single guardian row, belonging to student 2, so the update needs no
        // condition. The doubled quote is SQL for one apostrophe.
        ASSERT_TRUE(
            db.con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET Name1='D''Arc', Vorname1='Jeanne'")));
        ASSERT_TRUE(db.con.execute(QStringLiteral(
            "INSERT INTO SchuelerTelefone (ID, Schueler_ID, Telefonnummer) VALUES (1, 4, '0201 555')")));
    }
    // Runs the statement with its bound values and sorts the IDs, so the tests do not depend on
    // row order. Column 0 has to be the student's ID in all three kinds of search: the phone row
    // has ID 1, yet the expected result is student 4.
    QList<qint64> ids(const selection::TSuchAnweisung &a)
    {
        db::ResultSet rs;
        QList<qint64> out;
        EXPECT_TRUE(db.con.select(a.sql, rs, a.werte)) << db.con.lastErrorText().toStdString();
        for (const auto &r : rs.rows)
            out << r.value(0).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    selection::test::SchulDb db;
};

// Apostrophes, backslashes and wildcards on both databases.
TEST_P(SchuelerSucheDb, FindsNamesWithApostrophesAndBackslashes)
{
    const selection::TSuchOptionen o;
    // Dereferencing is allowed because none of the texts used here is a lone wildcard, for which
    // SuchMuster returns nullopt.
    EXPECT_EQ(ids(selection::SchuelerSuchSQL(*SuchMuster(QStringLiteral("o'n"), true), {}, {}, {}, {}, o)),
              QList<qint64>{2});
    // The typed text ends in one backslash. MariaDB's LIKE takes a backslash as escape character
    // by default, so the ESCAPE '!' clause is what lets it match literally.
    EXPECT_EQ(ids(selection::SchuelerSuchSQL(*SuchMuster(QStringLiteral("Back\\"), true), {}, {}, {}, {}, o)),
              QList<qint64>{3});
    EXPECT_EQ(ids(selection::SchuelerSuchSQL(*SuchMuster(QStringLiteral("_z"), true), {}, {}, {}, {}, o)),
              QList<qint64>{4});
    selection::TSuchOptionen mitGeloeschten;
    mitGeloeschten.AuchGeloeschte = true;
    // Student 5, Paul Weg, is the one row marked deleted, so he is found only because
    // AuchGeloeschte is set.
    EXPECT_EQ(ids(selection::SchuelerSuchSQL(QStringLiteral("%"), QStringLiteral("P%"), {}, {}, {},
                                             mitGeloeschten)),
              QList<qint64>{5});
    EXPECT_EQ(ids(selection::ErzieherSuchSQL(QStringLiteral("d'a"), {}, o)), QList<qint64>{2});
    EXPECT_EQ(ids(selection::TelefonSuchSQL(QStringLiteral(" 555 "), o)), QList<qint64>{4});
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, SchuelerSucheDb,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

// The dialog: automatic search while typing, OK, double click and right click take the row,
// the two per-user values are kept.
TEST(SchuelerSucheDialog, TakesTheChosenStudentAndKeepsTheOptions)
{
    QTemporaryDir ablage;
    // QSettings::setPath does not affect QSettings objects that already exist, so this call has to
    // come before it.
    util::RegDone();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ablage.path());
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    for (const char *wie : {"ok", "doppelklick", "rechtsklick"}) {
        TFrm_SchuelerSuchen dlg(db.con, nullptr);
        dlg.resize(900, 500);
        dlg.show();
        EXPECT_FALSE(dlg.btnOK->isEnabled());
        // Setting the text searches at once, within the call, so the row count can be checked
        // without waiting for events.
        dlg.edName->setText(QStringLiteral("o'n"));
        ASSERT_EQ(dlg.grd[0]->rowCount(), 1) << wie;
        EXPECT_EQ(dlg.grd[0]->item(0, 0)->text(), QStringLiteral("O'Neill"));
        EXPECT_TRUE(dlg.btnOK->isEnabled());
        // The rectangle is in viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the table.
        const QRect zelle = dlg.grd[0]->visualItemRect(dlg.grd[0]->item(0, 0));
        if (qstrcmp(wie, "ok") == 0)
            dlg.btnOK->click();
        else if (qstrcmp(wie, "doppelklick") == 0) {
            // A double click as the mouse gives it: a click, then the second press.
            QTest::mouseClick(dlg.grd[0]->viewport(), Qt::LeftButton, {}, zelle.center());
            QTest::mouseDClick(dlg.grd[0]->viewport(), Qt::LeftButton, {}, zelle.center());
        } else
            QTest::mousePress(dlg.grd[0]->viewport(), Qt::RightButton, {}, zelle.center());
        // The dialog was opened with show, not exec, so the outcome is read from result.
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << wie;
        EXPECT_EQ(dlg.fSchueler_ID, 2) << wie;
        EXPECT_EQ(dlg.FStatus, 2);
        EXPECT_EQ(dlg.FGeloescht, QStringLiteral("-"));
    }
    {
        TFrm_SchuelerSuchen dlg(db.con, nullptr);
        dlg.chbxNurAktive->setChecked(true);
        dlg.chbxErstBeiEnter->setChecked(true);
        dlg.edName->setText(QStringLiteral("B"));
        EXPECT_EQ(dlg.grd[0]->rowCount(), 0) << "waits for Enter";
        // Becker and Back\slash both start with B, but only Becker has status 2, which leaves one
        // hit.
        EXPECT_EQ(dlg.Suchen(), 1);
        dlg.edID->setText(QStringLiteral("3"));
        EXPECT_EQ(dlg.grd[0]->rowCount(), 1) << "the ID searches on Enter only";
        if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
            QDir().mkpath(ordner);
            dlg.resize(900, 500);
            dlg.show();
            EXPECT_TRUE(dlg.grab().save(ordner + QStringLiteral("/schuelersuchen.png")));
        }
        // Cancelling must keep the two options as well, as the checks after this block show.
        dlg.reject();
    }
    EXPECT_EQ(util::RegReadCurrentString(QStringLiteral("NurAktiveSuchen")), QStringLiteral("+"));
    // The stored value is the reverse of the check box: ticking the wait for Enter stores "-" for
    // automatic search.
    EXPECT_EQ(util::RegReadCurrentString(QStringLiteral("AutomatischSuchen")), QStringLiteral("-"));
    TFrm_SchuelerSuchen wieder(db.con, nullptr);
    EXPECT_TRUE(wieder.chbxNurAktive->isChecked());
    EXPECT_TRUE(wieder.chbxErstBeiEnter->isChecked());
    util::RegDone();
}

// The birth date as typed: dots stay, a whole date with its four-digit year searches, an impossible
// or shorter one does not.
TEST(SchuelerSucheDialog, BirthDateTypedWithDots)
{
    QTemporaryDir ablage;
    util::RegDone();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ablage.path());
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE Schueler SET Geburtsdatum='2014-10-01' WHERE ID=1")));
    struct Fall
    {
        const char *getippt, *gezeigt;
        int treffer;
    };
    // The first three cases contain a date that is whole, has a one-digit day, or does not exist;
    // only the first finds student 1. In the last, the letter o is dropped while typing, so
    // "01.1o.2014" shows as "01.1.2014" and finds nothing.
    const Fall faelle[] = {
        {"01.10.2014", "01.10.2014", 1}, {"1.10.2014", "1.10.2014", 0},  {"31.02.2014", "31.02.2014", 0},
        {"01102014", "01102014", 0},     {"01.1o.2014", "01.1.2014", 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.getippt);
        TFrm_SchuelerSuchen dlg(db.con, nullptr);
        dlg.show();
        // Keys are sent one by one so that the field handles each character as it would for a
        // user.
        QTest::keyClicks(dlg.dtGeburtsdatum, QString::fromLatin1(f.getippt));
        EXPECT_EQ(dlg.dtGeburtsdatum->text(), QString::fromLatin1(f.gezeigt));
        EXPECT_EQ(dlg.grd[0]->rowCount(), f.treffer);
        EXPECT_EQ(dlg.btnSuchen[0]->isEnabled(), f.treffer > 0);
        dlg.reject();
    }
    util::RegDone();
}

} // namespace
