// Several rows' changes in one UPDATE, on a real school database (SQLite file and MariaDB test
// server): each row gets exactly its own values, untouched columns and rows keep theirs, values
// common to a selection go along with the rows' own, and a batch larger than one statement's
// parameters is split without losing a row.

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/testsupport.h"
#include "upperschool/zeilenupdate.h"

namespace {

// Runs collected row changes against a school database and compares what the table then holds with
// values worked out by hand or written another way. The fixture opens the connection for the
// backend the parameter picks, inserts uniform rows and counts the statements it executes. The
// tests collect changes in a TZeilenUpdate, hand its schreiben a callback that runs what it
// receives, then read the rows back. Later tests run the statements through a TZeilenAnweisungen,
// which keeps them for a connection, and the list test compares generated texts and values without
// a database.
class ZeilenUpdateTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The parameter true stands for MariaDB and false for SQLite; both branches leave con
        // ready for the test body.
        if (GetParam()) {
            m_maria = std::make_unique<::test::MariaDbTestSchema>();
            // The skip returns from SetUp and keeps the test body from running, so a machine
            // without a server reports the MariaDB half as skipped and not as failed.
            if (!m_maria->available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            ASSERT_TRUE(m_maria->createSchool(con)) << qPrintable(m_maria->error());
        } else {
            QString error;
            ASSERT_TRUE(::test::createSqliteSchool(con, m_dir.filePath(QStringLiteral("s.sqlite")), &error))
                << qPrintable(error);
        }
    }

    // Inserts rows with the IDs 1 to anzahl, all of student 7, with '-' in both mark columns and 1
    // as Zulassung. The tests' expected values for untouched columns rest on these defaults, and
    // the selections by Schueler_ID 7 match these rows. The function returns void because
    // ASSERT_TRUE needs that; a failed assertion leaves this function but not the calling test.
    void zeilen(int anzahl)
    {
        // One transaction spans all the inserts; an assertion that fails in the loop returns
        // before the commit.
        db::Transaction tx(con);
        for (int id = 1; id <= anzahl; ++id)
            ASSERT_TRUE(
                con.execute(QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, "
                                           "R12_1, R12_2, Zulassung) VALUES (?, 7, ?, '-', '-', 1)"),
                            {id, id}))
                << qPrintable(con.lastErrorText());
        ASSERT_TRUE(tx.commit());
    }

    // Writes u through the overload that takes plain SQL text and counts the callback's calls, so
    // a test can tell one statement from several. The count runs on over a test and is not reset
    // here.
    bool schreiben(upperschool::TZeilenUpdate &u)
    {
        return u.schreiben([this](const QString &sql, const QVariantList &werte) {
            ++m_anweisungen;
            const bool ok = con.execute(sql, werte);
            // EXPECT and not ASSERT, because the lambda returns a bool; the failure is recorded
            // and the result still goes back to the writer.
            EXPECT_TRUE(ok) << qPrintable(sql) << ": " << qPrintable(con.lastErrorText());
            return ok;
        });
    }

    // ID, R12_1, R12_2 and Zulassung of every row, in ID order.
    db::ResultSet zeilenLesen()
    {
        // A failed select is recorded but the result set is returned all the same, so callers
        // assert the number of rows before they index into it.
        db::ResultSet rs;
        EXPECT_TRUE(con.select(
            QStringLiteral("SELECT ID, R12_1, R12_2, Zulassung FROM SchuelerAbiFaecher ORDER BY ID"), rs));
        return rs;
    }

    // Members are destroyed in reverse order: the connection goes first, then the MariaDB schema
    // object, and the directory with the SQLite file last. Moving con above them would remove the
    // database while the connection is still there.
    QTemporaryDir m_dir;
    std::unique_ptr<::test::MariaDbTestSchema> m_maria;
    db::Connection con;
    int m_anweisungen = 0;
};

TEST_P(ZeilenUpdateTest, JedeZeileBekommtIhreWerteInEinerAnweisung)
{
    // The rows change different sets of columns, and row 4 changes nothing. A single statement
    // must therefore leave R12_2 of row 1 at '-' while it sets the same column of row 2 to '+'.
    zeilen(4);
    upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"));
    u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+"));
    u.setze(2, QStringLiteral("R12_2"), QStringLiteral("+"));
    u.setze(2, QStringLiteral("Zulassung"), 45);
    u.setze(3, QStringLiteral("R12_1"), QStringLiteral("x"));
    u.setze(3, QStringLiteral("R12_1"), QStringLiteral("+")); // the last value counts
    // An invalid QVariant is a value to be written, namely NULL, and differs from not setting the
    // column: row 3 ends with NULL, row 4 keeps its 1.
    u.setze(3, QStringLiteral("Zulassung"), QVariant());
    ASSERT_TRUE(schreiben(u));
    EXPECT_EQ(m_anweisungen, 1);
    // After a successful write the collected changes are gone, so the object can take new ones.
    EXPECT_TRUE(u.leer());
    const db::ResultSet rs = zeilenLesen();
    ASSERT_EQ(rs.rows.size(), 4);
    const char *const erwartet[4][2] = {{"+", "-"}, {"-", "+"}, {"+", "-"}, {"-", "-"}};
    // Row 1 keeps the inserted 1, row 2 gets 45, row 3 NULL, and row 4 keeps its 1.
    const QVariant zulassung[4] = {1, 45, QVariant(), 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rs.rows[i][1].toString(), QLatin1String(erwartet[i][0])) << i;
        EXPECT_EQ(rs.rows[i][2].toString(), QLatin1String(erwartet[i][1])) << i;
        // NULL is compared by itself first, since toInt would turn it into 0 and hide the
        // difference between the two.
        EXPECT_EQ(rs.rows[i][3].isNull(), zulassung[i].isNull()) << i;
        if (!zulassung[i].isNull())
            EXPECT_EQ(rs.rows[i][3].toInt(), zulassung[i].toInt()) << i;
    }
}

TEST_P(ZeilenUpdateTest, VieleZeilenGehenInMehrereAnweisungenOhneVerlust)
{
    constexpr int kZeilen = 700; // 2,100 values: more than one statement takes
    zeilen(kZeilen);
    upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"));
    // The new values are even and the inserted one is 1, so a row that no statement reached cannot
    // satisfy Zulassung=2*ID and would lower the count below 700.
    for (int id = 1; id <= kZeilen; ++id)
        u.setze(id, QStringLiteral("Zulassung"), id * 2);
    ASSERT_TRUE(schreiben(u));
    EXPECT_GT(m_anweisungen, 1);
    EXPECT_EQ(
        con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Zulassung=2*ID")).toInt(),
        kZeilen);
}

TEST_P(ZeilenUpdateTest, GemeinsameWerteDerAuswahlMitDenEigenenInEinerAnweisung)
{
    zeilen(3);
    // A row of another student, which the selection leaves alone.
    ASSERT_TRUE(con.execute(QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, R12_1, "
                                           "R12_2, Zulassung) VALUES (9, 8, 9, '+', '+', 5)")));
    // The second and third arguments choose the rows that common values apply to, here those with
    // Schueler_ID 7, which are rows 1 to 3.
    upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"), QStringLiteral("Schueler_ID"), 7);
    u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
    u.setzeAlle(QStringLiteral("Zulassung"), QVariant());
    // An own value takes precedence over the common one for its row: R12_1 becomes '+' in row 2
    // and '-' in rows 1 and 3.
    u.setze(2, QStringLiteral("R12_1"), QStringLiteral("+"));
    // Rows 1 and 2 are in the selection but have neither an own nor a common value for R12_2, so
    // the statement must give them back the '-' they hold.
    u.setze(3, QStringLiteral("R12_2"), QStringLiteral("+")); // a column without a common value
    u.setze(3, QStringLiteral("Zulassung"), 30);
    ASSERT_TRUE(schreiben(u));
    EXPECT_EQ(m_anweisungen, 1);
    EXPECT_TRUE(u.leer());
    const db::ResultSet rs = zeilenLesen();
    ASSERT_EQ(rs.rows.size(), 4);
    // Null in the third place means that NULL is expected. The fourth entry is the row with ID 9,
    // which comes last in ID order; its '+' and 5 would be lost if the common values reached
    // beyond student 7.
    const char *const erwartet[4][3] = {
        {"-", "-", nullptr}, {"+", "-", nullptr}, {"-", "+", "30"}, {"+", "+", "5"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rs.rows[i][1].toString(), QLatin1String(erwartet[i][0])) << i;
        EXPECT_EQ(rs.rows[i][2].toString(), QLatin1String(erwartet[i][1])) << i;
        EXPECT_EQ(rs.rows[i][3].isNull(), erwartet[i][2] == nullptr) << i;
        if (erwartet[i][2])
            EXPECT_EQ(rs.rows[i][3].toString(), QLatin1String(erwartet[i][2])) << i;
    }
}

// Two operations' changes collected one after the other store what writing them in turn stores.
TEST_P(ZeilenUpdateTest, SpaeterGesetzteGemeinsameWerteErsetzenFruehereEigene)
{
    // The order of the calls decides. Row 1 had '+' before the common 'x' and ends with 'x'; row 3
    // gets '+' afterwards and keeps it. Row 2's own 20 stays, because the common value set later
    // concerns another column.
    zeilen(3);
    upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"), QStringLiteral("Schueler_ID"), 7);
    u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+"));
    u.setze(2, QStringLiteral("Zulassung"), 20);
    u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("x")); // row 1's own value gives way
    u.setze(3, QStringLiteral("R12_1"), QStringLiteral("+"));  // set after: row 3 keeps its own
    ASSERT_TRUE(schreiben(u));
    EXPECT_EQ(m_anweisungen, 1);
    const db::ResultSet rs = zeilenLesen();
    ASSERT_EQ(rs.rows.size(), 3);
    // The second value is Zulassung read as text: rows 1 and 3 still hold the inserted 1.
    const char *const erwartet[3][2] = {{"x", "1"}, {"x", "20"}, {"+", "1"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rs.rows[i][1].toString(), QLatin1String(erwartet[i][0])) << i;
        EXPECT_EQ(rs.rows[i][3].toString(), QLatin1String(erwartet[i][1])) << i;
    }
}

TEST_P(ZeilenUpdateTest, GemeinsameWerteVorVielenEigenenZeilen)
{
    constexpr int kZeilen = 700; // the rows' own values exceed one statement
    zeilen(kZeilen);
    upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"), QStringLiteral("Schueler_ID"), 7);
    u.setzeAlle(QStringLiteral("R12_2"), QStringLiteral("+"));
    // The common 0 differs from each row's own 2*ID. If it were written after the own values, or
    // replaced them, the rows would hold 0 and drop out of the count below.
    u.setzeAlle(QStringLiteral("Zulassung"), 0);
    for (int id = 1; id <= kZeilen; ++id)
        u.setze(id, QStringLiteral("Zulassung"), id * 2);
    ASSERT_TRUE(schreiben(u));
    // More than two statements are expected, against more than one in the test that has no common
    // values.
    EXPECT_GT(m_anweisungen, 2);
    EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Zulassung=2*ID AND "
                                        "R12_2='+'"))
                  .toInt(),
              kZeilen);
}

// A caller keeps prepared statements by the key: it is equal exactly where the texts are, and each
// text runs with its values.
TEST_P(ZeilenUpdateTest, GleicherSchluesselNurBeiGleichemText)
{
    // The cases run one after another on the same rows without a reset, so the final check depends
    // on the order of the list.
    zeilen(12);
    using Setzen = void (*)(upperschool::TZeilenUpdate &);
    const struct
    {
        // Chooses the constructor: true makes an update with a selection by Schueler_ID, false one
        // that knows own values only.
        bool auswahl;
        Setzen setzen;
    } faelle[] = {
        {false, [](upperschool::TZeilenUpdate &u) { u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+")); }},
        {false, [](upperschool::TZeilenUpdate &u) { u.setze(2, QStringLiteral("R12_1"), QStringLiteral("-")); }},
        {false,
         [](upperschool::TZeilenUpdate &u) {
             // Two rows in one column, to be told apart from one row in two columns, which follows
             // next.
             u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+"));
             u.setze(2, QStringLiteral("R12_1"), QStringLiteral("+"));
         }},
        {false,
         [](upperschool::TZeilenUpdate &u) {
             u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+"));
             u.setze(1, QStringLiteral("R12_2"), QStringLiteral("+"));
         }},
        {false,
         [](upperschool::TZeilenUpdate &u) {
             // The same two columns as in the case before, set in the opposite order. The test
             // does not fix whether the texts agree, only that the key and the text agree or
             // differ together.
             u.setze(1, QStringLiteral("R12_2"), QStringLiteral("+"));
             u.setze(1, QStringLiteral("R12_1"), QStringLiteral("+"));
         }},
        {true, [](upperschool::TZeilenUpdate &u) { u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-")); }},
        {true, [](upperschool::TZeilenUpdate &u) { u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("+")); }},
        {true, [](upperschool::TZeilenUpdate &u) { u.setzeAlle(QStringLiteral("R12_2"), QStringLiteral("-")); }},
        {true, [](upperschool::TZeilenUpdate &u) { u.setze(3, QStringLiteral("R12_1"), QStringLiteral("+")); }},
        {true,
         [](upperschool::TZeilenUpdate &u) {
             u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
             u.setze(3, QStringLiteral("R12_1"), QStringLiteral("+"));
         }},
        {true,
         [](upperschool::TZeilenUpdate &u) {
             u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
             // Row 4's own value equals the common one, which makes a pair with the case before
             // that has the same calls but another row and value.
             u.setze(4, QStringLiteral("R12_1"), QStringLiteral("-"));
         }},
        {true,
         [](upperschool::TZeilenUpdate &u) {
             u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
             for (int id = 1; id <= 9; ++id) // beyond one block of cases
                 u.setze(id, QStringLiteral("R12_1"), QStringLiteral("+"));
         }},
        {true,
         [](upperschool::TZeilenUpdate &u) {
             u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
             u.setze(3, QStringLiteral("Zulassung"), 7);
         }},
    };
    // Key and text of each statement executed, in the order of execution.
    std::vector<std::pair<QString, QString>> formen;
    for (const auto &f : faelle) {
        upperschool::TZeilenUpdate u = f.auswahl ? upperschool::TZeilenUpdate(QStringLiteral("SchuelerAbiFaecher"),
                                                                              QStringLiteral("Schueler_ID"), 7)
                                                 : upperschool::TZeilenUpdate(QStringLiteral("SchuelerAbiFaecher"));
        f.setzen(u);
        // Takes the statement as an Anweisung instead of plain text, which gives access to its key
        // besides the text.
        const std::function<bool(const upperschool::TZeilenUpdate::Anweisung &, const QVariantList &)> ausfuehren =
            [&](const upperschool::TZeilenUpdate::Anweisung &a, const QVariantList &werte) {
                formen.emplace_back(a.schluessel().toString(), a.text());
                const bool ok = con.execute(a.text(), werte);
                EXPECT_TRUE(ok) << qPrintable(a.text()) << ": " << qPrintable(con.lastErrorText());
                return ok;
            };
        ASSERT_TRUE(u.schreiben(ausfuehren));
    }
    // One statement per case is expected, so the index in formen is also the index of the case. A
    // split or missing statement shows up here.
    ASSERT_EQ(formen.size(), std::size(faelle));
    // Comparing the two equalities with each other covers both directions: equal keys with
    // different texts fail, and so do equal texts with different keys.
    for (size_t i = 0; i < formen.size(); ++i)
        for (size_t j = 0; j < formen.size(); ++j)
            EXPECT_EQ(formen[i].first == formen[j].first, formen[i].second == formen[j].second)
                << qPrintable(formen[i].second) << "\n" << qPrintable(formen[j].second);
    // The last write stands: row 3 with its own admission value, every row's common mark.
    const db::ResultSet rs = zeilenLesen();
    ASSERT_EQ(rs.rows.size(), 12);
    // Index 2 is the row with ID 3. Earlier cases gave it '+', and the last one's common '-'
    // replaced that.
    EXPECT_EQ(rs.rows[2][1].toString(), QStringLiteral("-"));
    EXPECT_EQ(rs.rows[2][3].toInt(), 7);
    // Row 4 still has the inserted 1: the last case sets Zulassung for row 3 alone, and no earlier
    // case sets it.
    EXPECT_EQ(rs.rows[3][3].toInt(), 1);
}

// Kept statements, which on SQLite bind only what changed since the form's last run, store what a
// statement prepared anew stores, also where only the type of a value changes.
TEST_P(ZeilenUpdateTest, GehalteneAnweisungSchreibtWieEineNeue)
{
    zeilen(4);
    // Lives across the whole sequence, so that later steps meet statements which still carry the
    // values of an earlier run.
    upperschool::TZeilenAnweisungen gehalten(con);
    // Each pair differs from the one before in a way that a plain comparison can miss: 1 becomes
    // 1.0, which changes the type alone, and 0.0 becomes -0.0, which compares equal. In the last
    // step the first value stays 1 while the second changes, so a parameter that is not bound
    // again must keep its value.
    const QVariant folge[][2] = {{1, QStringLiteral("+")},
                                 {1.0, QStringLiteral("+")},
                                 {0.0, QString()},
                                 {-0.0, QStringLiteral("")},
                                 {qlonglong(1), QStringLiteral("+")},
                                 {1, QVariant()},
                                 {1, QStringLiteral("-")}};
    // Puts quotes around a stored text and writes NULL without them, because toString alone would
    // make NULL and an empty text look the same.
    const auto lesen = [this](int id) {
        const QVariant v = con.scalar(QStringLiteral("SELECT FachKrz FROM SchuelerAbiFaecher WHERE ID=?"), {id});
        return v.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(v.toString());
    };
    for (const auto &werte : folge) {
        // Rows 1 and 2 through the kept statement, rows 3 and 4 through one prepared anew.
        for (const int erste : {1, 3}) {
            // Both passes set the same column in two neighbouring rows; they differ in the row IDs
            // and in the way the statement is executed.
            upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"));
            u.setze(erste, QStringLiteral("FachKrz"), werte[0]);
            u.setze(erste + 1, QStringLiteral("FachKrz"), werte[1]);
            const std::function<bool(const upperschool::TZeilenUpdate::Anweisung &, const QVariantList &)>
                ausfuehren = [&](const upperschool::TZeilenUpdate::Anweisung &a, const QVariantList &w) {
                    if (erste == 1) {
                        QString fehler;
                        const bool ok = gehalten.ausfuehren(a, w, fehler);
                        EXPECT_TRUE(ok) << qPrintable(fehler);
                        return ok;
                    }
                    auto st = con.prepare(a.text());
                    // A statement that cannot be prepared makes the callback return false, which
                    // the assertion on schreiben then reports.
                    if (!st)
                        return false;
                    st->bindAll(w);
                    return st->exec();
                };
            ASSERT_TRUE(u.schreiben(ausfuehren));
        }
        EXPECT_EQ(lesen(1), lesen(3)) << qPrintable(werte[0].toString());
        EXPECT_EQ(lesen(2), lesen(4)) << qPrintable(werte[1].toString());
    }
    // The comparisons above would also hold if neither way wrote anything. These two pin the
    // values of the last step, 1 and '-', as they are stored.
    EXPECT_EQ(lesen(1), QStringLiteral("'1'"));
    EXPECT_EQ(lesen(2), QStringLiteral("'-'"));
}

// On SQLite the IDs of a selection named once as numbered parameters store what the CASE of each
// column over its own rows stores: values and their kinds, rows without values of their own, a
// common value set after own ones, rows in another order than set, more rows than one raster,
// and a column without a common value (the statement of before). Each case runs twice through
// the same kept statements, with other values the second time.
class ZeilenUpdateSQLite : public ZeilenUpdateTest
{
};

TEST_P(ZeilenUpdateSQLite, NummerierteIdsSchreibenWieDieFaelleJeSpalte)
{
    constexpr int kZeilen = 19;
    zeilen(kZeilen);
    using Schritt = std::function<void(upperschool::TZeilenUpdate &, int runde)>;
    const std::vector<Schritt> faelle = {
        [](upperschool::TZeilenUpdate &u, int runde) {
            // Sets one value for several columns in a single call; the other common values here
            // are set column by column.
            u.setzeAlle(QStringList{QStringLiteral("R12_1"), QStringLiteral("R12_2")}, QStringLiteral("-"));
            u.setzeAlle(QStringLiteral("Zulassung"), QVariant());
            u.setzeAlle(QStringLiteral("Durchschnitt"), QVariant());
            u.setze(2, QStringLiteral("R12_1"), QStringLiteral("+"));
            u.setze(5, QStringLiteral("Zulassung"), 30 + runde);
            // Round 0 writes the integer 7 and round 1 the floating-point 7.5, so the kept
            // statement has to take another type in the same place.
            u.setze(5, QStringLiteral("Durchschnitt"), runde ? QVariant(7.5) : QVariant(7));
            u.setze(9, QStringLiteral("R12_2"), runde ? QStringLiteral("+") : QString());
        },
        [](upperschool::TZeilenUpdate &u, int runde) {
            u.setzeAlle(QStringLiteral("Zulassung"), 0);
            u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("-"));
            // Runs from the highest ID down, so the order of setting is the reverse of the ID
            // order.
            for (int id = kZeilen; id >= 1; --id) {
                // The round decides which rows get NULL: row 4 gets 8 in round 0 and NULL in round
                // 1, since 4 % 3 is 1. Row 3 gets NULL first and 6 afterwards.
                u.setze(id, QStringLiteral("Zulassung"), id % 3 == runde ? QVariant() : QVariant(id * 2));
                if (id % 2)
                    u.setze(id, QStringLiteral("R12_1"), QStringLiteral("+"));
            }
            u.setzeAlle(QStringLiteral("R12_1"), QStringLiteral("x")); // the own values give way
            // After the common 'x' only row 4 has an own mark left: it ends with '+', the other
            // eighteen rows with 'x', including the odd ones that had '+'.
            u.setze(4, QStringLiteral("R12_1"), QStringLiteral("+"));
        },
        [](upperschool::TZeilenUpdate &u, int runde) {
            u.setzeAlle(QStringLiteral("Zulassung"), 1);
            u.setze(3, QStringLiteral("Zulassung"), 4 + runde);
            u.setze(3, QStringLiteral("R12_2"), QStringLiteral("+")); // no common value: kept elsewhere
        },
    };
    // Reads the storage class next to the value, so that a number stored as text counts as a
    // difference. The function typeof belongs to SQLite.
    const auto lesen = [this] {
        db::ResultSet rs;
        EXPECT_TRUE(con.select(
            QStringLiteral("SELECT ID, R12_1, typeof(R12_1), R12_2, Zulassung, typeof(Zulassung), "
                           "Durchschnitt, typeof(Durchschnitt) FROM SchuelerAbiFaecher ORDER BY ID"),
            rs));
        return rs.rows;
    };
    // Tells for each case whether the numbered form can be used at all; in the third, R12_2 has an
    // own value but no common one.
    const bool nummeriertGeschrieben[] = {true, true, false};
    // Shared by all cases and rounds, so round 1 meets the statements that round 0 left behind.
    upperschool::TZeilenAnweisungen gehalten(con);
    for (size_t i = 0; i < faelle.size(); ++i)
        for (int runde = 0; runde < 2; ++runde) {
            SCOPED_TRACE(testing::Message() << "case " << i << ", round " << runde);
            // Index 0 holds the rows written with numbered parameters, index 1 those written
            // without.
            QList<QVariantList> geschrieben[2];
            for (const bool nummeriert : {true, false}) {
                // This transaction is never committed. Its end undoes the write, so both variants
                // and both rounds start from the same inserted rows.
                db::Transaction tx(con);
                upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"),
                                             QStringLiteral("Schueler_ID"), 7);
                u.setNummeriert(nummeriert);
                faelle[i](u, runde);
                ASSERT_TRUE(
                    u.schreiben([&](const upperschool::TZeilenUpdate::Anweisung &a, const QVariantList &w) {
                        // Checks the form of the statement as well; otherwise two runs that both
                        // used the CASE per column would compare equal and prove nothing about the
                        // numbered one.
                        EXPECT_EQ(a.text().contains(QLatin1String(" WHEN ?1 ")),
                                  nummeriert && nummeriertGeschrieben[i]);
                        QString fehler;
                        const bool ok = gehalten.ausfuehren(a, w, fehler);
                        EXPECT_TRUE(ok) << qPrintable(a.text()) << ": " << qPrintable(fehler);
                        return ok;
                    }));
                // Must be read before the block ends, as the rollback takes the written values
                // away.
                geschrieben[nummeriert ? 0 : 1] = lesen();
            } // rolled back
            EXPECT_EQ(geschrieben[0], geschrieben[1]);
            // Guards the equality above: the write changed the table, and the rollback brought the
            // old rows back.
            EXPECT_NE(geschrieben[0], lesen());
        }
}

// The connection's store outlives its writers and goes with the session; a writer still holding it
// writes on the next session.
TEST_P(ZeilenUpdateTest, AblageDerVerbindungBisZumSchliessen)
{
    zeilen(2);
    // Writes zulassung to row 1 and the next number to row 2 through the given store, then reads
    // row 2 back. The calls below use 10, 20, 30 and 40, so row 2 must show 11, 21, 31 and 41, and
    // a value left from an earlier call cannot pass.
    const auto schreibenMit = [this](upperschool::TZeilenAnweisungen &ablage, int zulassung) {
        upperschool::TZeilenUpdate u(QStringLiteral("SchuelerAbiFaecher"));
        u.setze(1, QStringLiteral("Zulassung"), zulassung);
        u.setze(2, QStringLiteral("Zulassung"), zulassung + 1);
        const bool ok =
            u.schreiben([&](const upperschool::TZeilenUpdate::Anweisung &a, const QVariantList &w) {
                QString fehler;
                const bool gut = ablage.ausfuehren(a, w, fehler);
                EXPECT_TRUE(gut) << qPrintable(fehler);
                return gut;
            });
        return ok &&
               con.scalar(QStringLiteral("SELECT Zulassung FROM SchuelerAbiFaecher WHERE ID=2")).toInt() ==
                   zulassung + 1;
    };
    // A weak pointer observes the store without keeping it alive; the shared pointer returned by
    // the call is gone at the end of this statement.
    std::weak_ptr<upperschool::TZeilenAnweisungen> erste =
        upperschool::TZeilenAnweisungen::derVerbindung(con);
    {
        const auto a = upperschool::TZeilenAnweisungen::derVerbindung(con);
        EXPECT_EQ(a, upperschool::TZeilenAnweisungen::derVerbindung(con));
        EXPECT_TRUE(schreibenMit(*a, 10));
    }
    ASSERT_FALSE(erste.expired()); // no writer holds it: the connection does
    // Holds the first store across the close, in the place of a writer that outlives the session.
    const auto gehalten = upperschool::TZeilenAnweisungen::derVerbindung(con);
    EXPECT_TRUE(schreibenMit(*gehalten, 20));
    // Copied before the close, to open the same database again.
    const db::ConnectionParams params = con.params();
    con.close();
    ASSERT_TRUE(con.open(params)) << qPrintable(con.lastErrorText());
    auto neue = upperschool::TZeilenAnweisungen::derVerbindung(con);
    // The old store is still held here, so the new one cannot have been created at its address,
    // and different pointers do mean different stores.
    EXPECT_NE(neue, gehalten);
    EXPECT_TRUE(schreibenMit(*gehalten, 30));
    EXPECT_TRUE(schreibenMit(*neue, 40));
    const std::weak_ptr<upperschool::TZeilenAnweisungen> zweite = neue;
    // With this reference gone the connection alone keeps the second store, so the close below
    // must release it.
    neue.reset();
    ASSERT_FALSE(zweite.expired());
    con.close();
    EXPECT_TRUE(zweite.expired());
}

// The statements and values a TZeilenUpdate writes, in order.
std::vector<std::pair<QString, QVariantList>> geschrieben(upperschool::TZeilenUpdate &u)
{
    // Collects instead of executing, so neither a connection nor the table and columns named in
    // the changes are needed. Returning true reports each statement as done.
    std::vector<std::pair<QString, QVariantList>> out;
    u.schreiben([&out](const QString &sql, const QVariantList &werte) {
        out.emplace_back(sql, werte);
        return true;
    });
    return out;
}

// Common values set by list write what setting them column by column writes, whatever was set
// before; a selection made anew on used changes writes what a new one writes.
TEST(ZeilenUpdateListe, SchreibtWieSpalteFuerSpalte)
{
    // The lists overlap on purpose: cbd shares B and C with abc, in another order, and adds D,
    // while bd shares only B with abc.
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList cbd{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D")};
    const QStringList bd{QStringLiteral("B"), QStringLiteral("D")};
    struct Schritt
    {
        const QStringList *liste; // null: an own value of row 5 in column B
        QVariant wert;
    };
    // The calls of each case run in order. In the fourth, A, B and C end with 4 and D keeps 2. In
    // the last, row 5's own 7 in B gives way to the common 8, and the 9 set afterwards stands as
    // its own value.
    const std::vector<std::vector<Schritt>> faelle = {
        {{&abc, QVariant()}},
        {{&abc, QVariant()}, {&abc, QStringLiteral("-")}},
        {{&abc, QVariant()}, {&cbd, 3}},
        {{&abc, 1}, {&bd, 2}, {&abc, 4}},
        {{nullptr, QStringLiteral("+")}, {&abc, QVariant()}},
        {{&abc, QVariant()}, {nullptr, QStringLiteral("+")}, {&cbd, QStringLiteral("-")}},
        {{&abc, QVariant()}, {nullptr, 7}, {&bd, 8}, {nullptr, 9}},
    };
    for (size_t i = 0; i < faelle.size(); ++i) {
        SCOPED_TRACE(i);
        upperschool::TZeilenUpdate einzeln(QStringLiteral("T"), QStringLiteral("S"), 7);
        // Starts with another selection, 9 instead of 7, and with values that must vanish.
        // Anything that survived auswaehlen would show up in the compared text or values.
        upperschool::TZeilenUpdate liste(QStringLiteral("T"), QStringLiteral("S"), 9);
        liste.setzeAlle(abc, QStringLiteral("vorher")); // dropped by the selection made anew
        liste.setze(3, QStringLiteral("A"), 1);
        liste.auswaehlen(QStringLiteral("S"), 7);
        for (const Schritt &s : faelle[i]) {
            if (!s.liste) {
                einzeln.setze(5, QStringLiteral("B"), s.wert);
                liste.setze(5, QStringLiteral("B"), s.wert);
                continue;
            }
            // The reference sets the same value one column at a time, in the order of the list.
            for (const QString &spalte : *s.liste)
                einzeln.setzeAlle(spalte, s.wert);
            liste.setzeAlle(*s.liste, s.wert);
        }
        const auto erwartet = geschrieben(einzeln);
        // Two empty results would compare equal, and the message below reads the first element, so
        // there must be one.
        ASSERT_FALSE(erwartet.empty());
        EXPECT_EQ(geschrieben(liste), erwartet) << qPrintable(erwartet.front().first);
    }
}

// Each test of the fixture runs once per backend, and the generated name carries the backend's
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, ZeilenUpdateTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
// Numbered parameters are SQLite's.
INSTANTIATE_TEST_SUITE_P(Backends, ZeilenUpdateSQLite, ::testing::Values(false),
                         [](const auto &) { return "SQLite"; });

} // namespace
