// The demo schools of every school form: consistent keys, chains and sums, repeatable from
// their seed, the same rows on SQLite and MariaDB.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/password.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

// The parameters of the DemoSchoolForm tests: each form listed here gets a school of its own on
// SQLite and, where a test server is set up, on MariaDB as well.
const SchoolForm kForms[] = {SchoolForm::G,  SchoolForm::R,  SchoolForm::GE,
                             SchoolForm::GY, SchoolForm::BK, SchoolForm::WB};

// The school that the tests below start from, a Gymnasium with seed 7 unless told otherwise.
// expectConsistent() counts on the 150 students set here, and GymnasiumUsersAndCurrentTerm on year
// 2025 and section 2, so a change of these values has to be carried over there.
DemoOptions smallSchool(quint32 seed = 7, SchoolForm form = SchoolForm::GY)
{
    DemoOptions o;
    o.students = 150;
    o.seed = seed;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = form;
    return o;
}

// Gives each account its login plus "-Test" as password, for example Fachlehrer-Test.
// GymnasiumUsersAndCurrentTerm builds the passwords by the same rule to check the stored hashes,
// so the suffix has to change in both places.
QList<DemoAccount> fixedAccounts()
{
    QList<DemoAccount> a = demoAccounts();
    for (DemoAccount &acc : a)
        acc.password = acc.login + QStringLiteral("-Test");
    return a;
}

// Creates the SQLite school first and writes the demo rows only if that worked. The connection
// stays with the caller, who queries the filled file through it, so the file's directory has to
// outlive c.
bool writeSqliteDemo(const QString &path, const DemoOptions &options, db::Connection &c, QString *error)
{
    return test::createSqliteSchool(c, path, error) && writeDemoSchool(c, options, fixedAccounts(), error);
}

// Turns a table into one text line per row, so that two databases can be compared with EXPECT_EQ.
// The rows are sorted by the first two columns, since SQL promises no order without that. The
// table name goes into the statement as plain text and can't be a bound value.
QStringList tableDump(db::Connection &c, const QString &table)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table), rs))
        << c.lastErrorText().toStdString();
    QStringList out;
    for (const QVariantList &row : std::as_const(rs.rows)) {
        QStringList cells;
        // NULL and the empty string both become an empty cell, and a number counts by its text:
        // the dump doesn't tell 1 from '1'.
        for (const QVariant &v : row)
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Runs a query whose result is one number. toInt() turns an invalid result into 0, which is just
// what the kMustBeEmpty checks expect, so it is the EXPECT on isValid() that makes a mistyped
// statement show up.
int count(db::Connection &c, const char *sql)
{
    const QVariant v = c.scalar(QString::fromUtf8(sql));
    EXPECT_TRUE(v.isValid()) << sql << ": " << c.lastErrorText().toStdString();
    return v.toInt();
}

// Every one of these must find nothing, in every school form.
const char *const kMustBeEmpty[] = {
    // links between the rows
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM "
    "SchuelerLernabschnittsdaten A WHERE A.ID = L.Abschnitt_ID)",
    // (a section without class is counted apart below)
    "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE A.Klassen_ID IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 "
    "FROM Klassen K WHERE K.ID = A.Klassen_ID AND K.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID "
    "AND K.Klasse = A.Klasse "
    "AND K.Jahrgang_ID = A.Jahrgang_ID)",
    "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE NOT EXISTS (SELECT 1 FROM Schueler S WHERE "
    "S.ID = A.Schueler_ID)",
    "SELECT COUNT(*) FROM Schueler S WHERE S.Status = 2 AND NOT EXISTS (SELECT 1 FROM "
    "SchuelerLernabschnittsdaten A WHERE A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = "
    "S.Schuljahresabschnitts_ID AND A.WechselNr = 0 AND A.Klasse = S.Klasse AND A.Jahrgang_ID = "
    "S.Jahrgang_ID)",
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM K_Lehrer T WHERE T.ID "
    "= L.Fachlehrer_ID)",
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM EigeneSchule_Faecher F "
    "WHERE F.ID = L.Fach_ID AND F.Sichtbar = '+')",
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE L.Kurs_ID IS NOT NULL AND NOT EXISTS (SELECT 1 "
    "FROM Kurs_Schueler KS JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = KS.Schueler_ID WHERE "
    "KS.Kurs_ID = L.Kurs_ID AND A.ID = L.Abschnitt_ID)",
    "SELECT COUNT(*) FROM Kurse K JOIN SchuelerLernabschnittsdaten A ON A.ID IN (SELECT L.Abschnitt_ID "
    "FROM SchuelerLeistungsdaten L WHERE L.Kurs_ID = K.ID) WHERE A.Schuljahresabschnitts_ID <> "
    "K.Schuljahresabschnitts_ID",
    "SELECT COUNT(*) FROM SchuelerErzAdr E WHERE NOT EXISTS (SELECT 1 FROM K_ErzieherArt A WHERE A.ID = "
    "E.ErzieherArt_ID) OR NOT EXISTS (SELECT 1 FROM Schueler S WHERE S.ID = E.Schueler_ID)",
    "SELECT COUNT(*) FROM SchuelerTelefone T WHERE NOT EXISTS (SELECT 1 FROM K_TelefonArt A WHERE A.ID = "
    "T.TelefonArt_ID)",
    "SELECT COUNT(*) FROM Schueler S WHERE NOT EXISTS (SELECT 1 FROM K_Religion R WHERE R.ID = S.Religion_ID "
    "AND R.StatistikKrz IS NOT NULL)",
    "SELECT COUNT(*) FROM Schueler S WHERE S.Ort_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM K_Ort O WHERE "
    "O.ID = S.Ort_ID)",
    "SELECT COUNT(*) FROM Schueler S WHERE S.Fachklasse_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
    "EigeneSchule_Fachklassen F WHERE F.ID = S.Fachklasse_ID)",
    "SELECT COUNT(*) FROM (SELECT GU_ID FROM Schueler GROUP BY GU_ID HAVING COUNT(*) > 1) D",
    "SELECT COUNT(*) FROM (SELECT Kuerzel FROM K_Lehrer GROUP BY Kuerzel HAVING COUNT(*) > 1) D",
    "SELECT COUNT(*) FROM (SELECT Schuljahresabschnitts_ID, Klasse FROM Klassen GROUP BY "
    "Schuljahresabschnitts_ID, Klasse HAVING COUNT(*) > 1) D",
    // absences: the term row carries the sums of its absence rows
    "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE A.SumFehlStd <> (SELECT "
    "COALESCE(SUM(F.FehlStd), 0) FROM SchuelerFehlstunden F WHERE F.Abschnitt_ID = A.ID) OR A.SumFehlStdU <> "
    "(SELECT COALESCE(SUM(F.FehlStd), 0) FROM SchuelerFehlstunden F WHERE F.Abschnitt_ID = A.ID AND "
    "F.Entschuldigt = '-')",
    // grades in every term, the current one too, except in the entry phase of the primary school
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON A.ID = "
    "L.Abschnitt_ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE (L.NotenKrz IS NULL) <> "
    "(J.ASDJahrgang IN ('E1', 'E2', 'E3'))",
    // the term chain
    "SELECT COUNT(*) FROM Schuljahresabschnitte S WHERE (S.FolgeAbschnitt_ID IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM Schuljahresabschnitte N WHERE N.ID = S.FolgeAbschnitt_ID AND N.VorigerAbschnitt_ID = "
    "S.ID AND N.Jahr * 10 + N.Abschnitt > S.Jahr * 10 + S.Abschnitt)) OR (S.VorigerAbschnitt_ID IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM Schuljahresabschnitte P WHERE P.ID = S.VorigerAbschnitt_ID AND "
    "P.FolgeAbschnitt_ID = S.ID))",
    // grade levels: follow-up levels exist, stages are known, branches are the school's
    "SELECT COUNT(*) FROM EigeneSchule_Jahrgaenge J WHERE (J.Folgejahrgang_ID IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM EigeneSchule_Jahrgaenge F WHERE F.ID = J.Folgejahrgang_ID AND F.ID <> J.ID)) OR "
    "J.SekStufe NOT IN ('Pr', 'SI', 'SII-1', 'SII-2', 'SII-3', 'SII-BK') OR NOT EXISTS (SELECT 1 FROM "
    "EigeneSchule_Schulformen B WHERE B.SGL = J.SGL)",
    "SELECT COUNT(*) FROM Klassen K WHERE NOT EXISTS (SELECT 1 FROM EigeneSchule_Jahrgaenge J WHERE J.ID = "
    "K.Jahrgang_ID AND J.SGL = K.ASDSchulformNr)",
    // a follow-up class names a class of the follow-up level; promoted students are in it the next year
    "SELECT COUNT(*) FROM Klassen K JOIN Schuljahresabschnitte S ON S.ID = K.Schuljahresabschnitts_ID JOIN "
    "Schuljahresabschnitte N ON N.Jahr = S.Jahr + 1 AND N.Abschnitt = S.Abschnitt JOIN "
    "EigeneSchule_Jahrgaenge J ON J.ID = K.Jahrgang_ID WHERE K.FKlasse IS NOT NULL AND K.NotenGesperrt = '-' "
    "AND NOT EXISTS (SELECT 1 FROM Klassen F WHERE F.Schuljahresabschnitts_ID = N.ID AND F.Klasse = "
    "K.FKlasse AND F.Jahrgang_ID = J.Folgejahrgang_ID)",
    "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A JOIN Schuljahresabschnitte S ON S.ID = "
    "A.Schuljahresabschnitts_ID JOIN Schuljahresabschnitte N ON N.Jahr = S.Jahr + 1 AND N.Abschnitt = 1 "
    "JOIN SchuelerLernabschnittsdaten B ON B.Schueler_ID = A.Schueler_ID AND B.Schuljahresabschnitts_ID = "
    "N.ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE S.Abschnitt = 2 AND "
    "((A.VersetzungKrz IN ('V', 'VP') AND (B.Klasse <> A.Folgeklasse OR B.Jahrgang_ID <> "
    "J.Folgejahrgang_ID)) OR "
    "(A.VersetzungKrz = 'N' AND (B.Jahrgang_ID <> A.Jahrgang_ID OR B.Wiederholung <> '+')))",
    // upper school: every current EF, Q1 and Q2 student has the Abitur record and the subjects of
    // all courses, each counting half-year's points those of the grade row's grade code (a half-year left
    // by stepping back no longer counts and is not in the record)
    "SELECT COUNT(*) FROM Schueler S JOIN EigeneSchule_Jahrgaenge J ON J.ID = S.Jahrgang_ID WHERE S.Status = "
    "2 AND J.SekStufe IN ('SII-1', 'SII-2', 'SII-3') AND J.ASDJahrgang IN ('EF', 'Q1', 'Q2') AND "
    "(SELECT COUNT(*) FROM SchuelerAbitur A WHERE A.Schueler_ID = S.ID) <> 1",
    "SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON A.ID = "
    "L.Abschnitt_ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID JOIN Schueler S ON S.ID = "
    "A.Schueler_ID WHERE S.Status = 2 AND J.ASDJahrgang IN ('EF', 'Q1', 'Q2') AND A.SemesterWertung = '+' "
    "AND EXISTS (SELECT 1 FROM SchuelerAbitur R WHERE R.Schueler_ID = S.ID) AND NOT EXISTS (SELECT 1 FROM "
    "SchuelerAbiFaecher F WHERE "
    "F.Schueler_ID = S.ID AND F.Fach_ID = L.Fach_ID AND EXISTS (SELECT 1 FROM (SELECT '1+' AS N, '15' AS P "
    "UNION ALL SELECT '1', '14' UNION ALL SELECT '1-', '13' UNION ALL SELECT '2+', '12' UNION ALL "
    "SELECT '2', '11' UNION ALL SELECT '2-', '10' UNION ALL SELECT '3+', '09' UNION ALL SELECT '3', '08' "
    "UNION ALL SELECT '3-', '07' UNION ALL SELECT '4+', '06' UNION ALL SELECT '4', '05' UNION ALL "
    "SELECT '4-', '04' UNION ALL SELECT '5+', '03' UNION ALL SELECT '5', '02' UNION ALL SELECT '5-', '01' "
    "UNION ALL SELECT '6', '00') G "
    "WHERE G.N = L.NotenKrz AND G.P = CASE "
    "(CASE J.ASDJahrgang WHEN 'EF' THEN 0 WHEN 'Q1' THEN 2 ELSE 4 END) + A.Abschnitt WHEN 1 THEN F.P11_1 "
    "WHEN 2 THEN F.P11_2 WHEN 3 THEN F.P12_1 WHEN 4 THEN F.P12_2 WHEN 5 THEN F.P13_1 ELSE F.P13_2 END))",
    "SELECT COUNT(*) FROM SchuelerAbiFaecher F WHERE F.KursartAllg NOT IN ('LK', 'GK', 'ZK', 'PJK', 'VTF') "
    "OR NOT EXISTS (SELECT 1 FROM EigeneSchule_Faecher E WHERE E.ID = F.Fach_ID AND E.FachKrz = F.FachKrz)",
    // addresses, contact persons, platform accounts, management
    "SELECT COUNT(*) FROM Schueler_AllgAdr L WHERE NOT EXISTS (SELECT 1 FROM AllgAdrAnsprechpartner P WHERE "
    "P.ID = L.Ansprechpartner_ID AND P.Adresse_ID = L.Adresse_ID)",
    // an account without user name yet (CredentialID NULL) is allowed: the credential run comes later
    "SELECT COUNT(*) FROM SchuelerLernplattform L WHERE L.CredentialID IS NOT NULL AND NOT EXISTS (SELECT 1 "
    "FROM CredentialsLernplattformen C WHERE C.ID = L.CredentialID AND C.LernplattformID = "
    "L.LernplattformID)",
    "SELECT COUNT(*) FROM Schulleitung L WHERE NOT EXISTS (SELECT 1 FROM K_Lehrer T WHERE T.ID = L.LehrerID)",
    "SELECT COUNT(*) FROM Personengruppen_Personen P WHERE NOT EXISTS (SELECT 1 FROM Personengruppen G WHERE "
    "G.ID = P.Gruppe_ID)",
    // a class's site is one of the school's sites
    "SELECT COUNT(*) FROM Klassen K WHERE K.AdrMerkmal IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
    "EigeneSchule_Teilstandorte T WHERE T.AdrMerkmal = K.AdrMerkmal)",
};

// Rows that every demo school must have some of.
const char *const kMustHaveRows[] = {
    "SELECT COUNT(*) FROM SchuelerFehlstunden",
    "SELECT COUNT(*) FROM Klassen WHERE FKlasse IS NOT NULL",
    "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE VersetzungKrz = 'V'",
    "SELECT COUNT(*) FROM SchuelerErzAdr",
    "SELECT COUNT(*) FROM SchuelerTelefone",
    "SELECT COUNT(*) FROM SchuelerFotos",
    "SELECT COUNT(*) FROM Schueler_AllgAdr",
    "SELECT COUNT(*) FROM SchuelerLernplattform",
    "SELECT COUNT(*) FROM Personengruppen_Personen",
    "SELECT COUNT(*) FROM EigeneSchule_Merkmale",
    "SELECT COUNT(*) FROM SchuelerMerkmale",
    "SELECT COUNT(*) FROM EigeneSchule_Teilstandorte",
    "SELECT COUNT(*) FROM Schueler WHERE Geloescht = '+' AND Geburtsort IS NULL",
};

// Classes up to the current term without class teacher: one, on purpose, for the certificate data
// (the classes of a term after the current one get their teachers with the term change).
const char *const kKlassenOhneKlassenlehrer =
    "SELECT COUNT(*) FROM Klassen K JOIN Schuljahresabschnitte S ON S.ID = K.Schuljahresabschnitts_ID JOIN "
    "EigeneSchule E ON 1 = 1 JOIN Schuljahresabschnitte C ON C.ID = E.Schuljahresabschnitts_ID WHERE S.Jahr "
    "* 10 "
    "+ S.Abschnitt <= C.Jahr * 10 + C.Abschnitt AND NOT EXISTS (SELECT 1 FROM KlassenLehrer KL WHERE "
    "KL.Klassen_ID = K.ID)";

// The checks that hold for every school form, on any database.
void expectConsistent(db::Connection &c, SchoolForm form)
{
    // Goes into the messages, because the same checks run for six school forms and on two
    // databases.
    const std::string name = demo::schoolFormName(form).toStdString();
    // The expected key, the number of branches and levels and the question of an upper school come
    // from the profile of the form, so none of them is written out here per form.
    const demo::SchoolProfile &p = demo::schoolProfile(form);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM EigeneSchule"), 1) << name;
    EXPECT_EQ(c.scalar("SELECT SchulformKrz FROM EigeneSchule").toString(), QString::fromLatin1(p.krz));
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Tessil_Verwaltung"), 1) << name;
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM EigeneSchule_Schulformen"), int(p.branches.size())) << name;
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM EigeneSchule_Jahrgaenge"), int(p.levels.size())) << name;
    // Status 2 has to meet exactly the number of students asked for in smallSchool(). Students
    // with another status, such as the former ones with 8, come on top of the 150.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schueler WHERE Status = 2"), 150) << name;
    EXPECT_GT(count(c, "SELECT COUNT(*) FROM Schueler WHERE Status = 8"), 0) << name;
    // head and deputy, and an expired head row the certificate data must skip
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schulleitung"), 3) << name;
    // The query orders terms by Jahr * 10 + Abschnitt. With 2025/2 as the current term the limit
    // is 20252: classes of 2025/1 (20251) are looked at, those of 2026/1 (20261) are not.
    EXPECT_EQ(count(c, kKlassenOhneKlassenlehrer), 1) << name;
    // One student without place, on purpose, for the BAN export: active and marked for the report.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schueler WHERE Ort_ID IS NULL"), 1) << name;
    // The student counted above is followed to the record of the current term, where Status 2 and
    // meldungBAN 1 have to come together. Two such records in this term would fail as well, since
    // the join would then count 2.
    EXPECT_EQ(
        count(c, "SELECT COUNT(*) FROM Schueler S JOIN SchuelerLernabschnittsdaten L ON L.Schueler_ID = S.ID "
                 "JOIN EigeneSchule E ON E.Schuljahresabschnitts_ID = L.Schuljahresabschnitts_ID "
                 "WHERE S.Ort_ID IS NULL AND S.Status = 2 AND L.meldungBAN = 1"),
        1)
        << name;
    // The record of the student without place is among these, so at least two more have to be
    // marked.
    EXPECT_GE(count(c, "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE meldungBAN = 1"), 3) << name;
    // One start and one end. In the chain query of kMustBeEmpty the links match both ways and rise
    // in time; together with that, this means that all terms hang on a single chain, as two
    // separate chains would show two starts.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schuljahresabschnitte WHERE VorigerAbschnitt_ID IS NULL"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schuljahresabschnitte WHERE FolgeAbschnitt_ID IS NULL"), 1);
    // Only the vocational college has one: the target record of a duplicate that cannot be matched.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Klassen_ID IS NULL"),
              form == SchoolForm::BK ? 1 : 0)
        << name;
    // An example for the query on the points: a grade row of Q1 in term 2 gives 2 + 2 = 4, so the
    // points are looked up in P12_2, and the grade 2- needs '10' there. EF in term 1 gives 0 + 1
    // and leads to P11_1, Q2 in term 2 gives 4 + 2 and leads to P13_2. The statement is printed on
    // failure, as the count alone doesn't tell which rule broke.
    for (const char *sql : kMustBeEmpty)
        EXPECT_EQ(count(c, sql), 0) << name << ": " << sql;
    // These keep the checks above from passing on empty tables: a NOT EXISTS query over a table
    // without rows finds nothing either.
    for (const char *sql : kMustHaveRows)
        EXPECT_GT(count(c, sql), 0) << name << ": " << sql;

    // One student abroad in a class of its own whose grades are locked.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Schueler S JOIN Klassen K ON K.Klasse = S.Klasse AND "
                       "K.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID WHERE K.NotenGesperrt = '+' "
                       "AND S.Status = 2"),
              1)
        << name;

    // Accounts: the class teacher holds right 22 and leads a class of the current term; the
    // subject teacher has no class and not that right.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM V_BenutzerDetails"), 5) << name;
    // Exactly 1, not at least 1: a right that the view listed twice for the account would fail
    // here too.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM V_Benutzerkompetenzen K JOIN V_BenutzerDetails B ON B.ID = "
                       "K.Benutzer_ID WHERE B.Benutzername = 'Klassenlehrer' AND K.Kompetenz_ID = 22"),
              1)
        << name;
    // The way to the class leads through Benutzer.Lehrer_ID, so this also shows that the account
    // is tied to a teacher. The join to EigeneSchule leaves only classes of the current term.
    EXPECT_GT(
        count(
            c,
            "SELECT COUNT(*) FROM V_BenutzerDetails B JOIN Benutzer U ON U.ID = B.ID JOIN KlassenLehrer "
            "KL ON KL.Lehrer_ID = U.Lehrer_ID JOIN Klassen K ON K.ID = KL.Klassen_ID JOIN EigeneSchule E ON "
            "E.Schuljahresabschnitts_ID = K.Schuljahresabschnitts_ID WHERE B.Benutzername = "
            "'Klassenlehrer'"),
        0)
        << name;
    // Right 23 has to be missing along with 22, so a single row with either of them fails the
    // check.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM V_Benutzerkompetenzen K JOIN V_BenutzerDetails B ON B.ID = "
                       "K.Benutzer_ID WHERE B.Benutzername = 'Fachlehrer' AND K.Kompetenz_ID IN (22, 23)"),
              0)
        << name;
    // The check above would also pass for an account tied to no teacher. Grade rows with this
    // account's Lehrer_ID show that it really teaches.
    EXPECT_GT(
        count(
            c,
            "SELECT COUNT(*) FROM V_BenutzerDetails B JOIN Benutzer U ON U.ID = B.ID JOIN "
            "SchuelerLeistungsdaten L ON L.Fachlehrer_ID = U.Lehrer_ID WHERE B.Benutzername = 'Fachlehrer'"),
        0)
        << name;

    // Only the presence of such rows is asked for here, for the forms whose profile has an upper
    // school. How the Abitur rows fit the grade rows is checked for every form through
    // kMustBeEmpty.
    if (p.upperSchool) {
        // Q1/Q2 students have Abitur subjects; some histories break rules, most are admitted.
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE AbiFach = '4'"), 0) << name;
        // Former students: the Abitur, and some only the school part of the FHR.
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM Schueler WHERE Status = 8 AND Entlassart = 'K'"), 0) << name;
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM Schueler WHERE Status = 8 AND Entlassart = 'H'"), 0) << name;
        // Both outcomes have to occur, '+' here and '-' in the next check; a school where all are
        // admitted would fail.
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM SchuelerAbitur WHERE Zugelassen = '+'"), 0) << name;
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM SchuelerAbitur WHERE Zugelassen = '-'"), 0) << name;
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE P13_2 IS NOT NULL"), 0) << name;
        EXPECT_GT(count(c, "SELECT COUNT(*) FROM SchuelerSprachenfolge WHERE ASDJahrgangVon = 'EF'"), 0)
            << name;
        // NOT IN is not true for NULL, so a class without PruefOrdnung isn't counted: the check
        // finds wrong entries, not absent ones.
        EXPECT_EQ(count(c,
                        "SELECT COUNT(*) FROM Klassen K JOIN EigeneSchule_Jahrgaenge J ON J.ID = "
                        "K.Jahrgang_ID WHERE J.ASDJahrgang IN ('EF', 'Q1', 'Q2') AND K.PruefOrdnung NOT IN "
                        "('APO-GOSt(C)10/G9', 'APO-GOSt(C)10', 'APO-WBK10-KL', 'APO-WBK10-AG')"),
                  0)
            << name;
    }
}

} // namespace

// Carries nothing but the school form. Each test builds its databases itself, so no rows pass from
// one test to the next.
class DemoSchoolForm : public ::testing::TestWithParam<SchoolForm>
{
};

// expectConsistent() works with EXPECT, so one run shows all the rules that a form breaks, while a
// school that couldn't be written ends the test before it.
TEST_P(DemoSchoolForm, KeysChainsAndSumsAreConsistentOnSqlite)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(7, GetParam()), c, &error))
        << error.toStdString();
    expectConsistent(c, GetParam());
}

// Writes the same options and accounts to both databases and compares them in two steps: first the
// row count of every table in the schema description, then the content of four tables.
TEST_P(DemoSchoolForm, MariaDbHoldsTheSameRowsAsSqlite)
{
    // Declared first, so destroyed last: both connection objects are gone before the object that
    // stands for the test schema.
    test::MariaDbTestSchema maria;
    // Without a server the test is reported as skipped, not as passed, so the gap stays visible in
    // the result.
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    QTemporaryDir dir;
    db::Connection lite, mdb;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(7, GetParam()), lite, &error))
        << error.toStdString();
    ASSERT_TRUE(maria.create(mdb)) << maria.error().toStdString();
    // The MariaDB side needs its tables before writeDemoSchool() can fill them; the SQLite side
    // got its own through createSqliteSchool().
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(mdb, SqlDialect::MariaDB, &error))
        << error.toStdString();
    ASSERT_TRUE(writeDemoSchool(mdb, smallSchool(7, GetParam()), fixedAccounts(), &error))
        << error.toStdString();
    expectConsistent(mdb, GetParam());
    // The loop follows the schema description, so a table added there is compared without a change
    // here.
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name);
        EXPECT_EQ(lite.scalar(sql).toInt(), mdb.scalar(sql).toInt()) << t.name.toStdString();
    }
    // mid(0, 50) limits the comparison to the first 50 rows in the order of the first two columns;
    // a shorter table is compared whole. As the cells are text, it doesn't matter if the two
    // drivers return different types for a value, as long as both print alike.
    for (const char *table : {"Schueler", "SchuelerLeistungsdaten", "Klassen", "SchuelerAbiFaecher"})
        EXPECT_EQ(tableDump(lite, table).mid(0, 50), tableDump(mdb, table).mid(0, 50)) << table;
}

INSTANTIATE_TEST_SUITE_P(AllSchoolForms, DemoSchoolForm, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<SchoolForm> &info) {
                             // As the form's name ends the test name, one form can be run alone
                             // with --gtest_filter.
                             return demo::schoolFormName(info.param).toStdString();
                         });

// Builds three schools: a and b with seed 7, other with seed 8. The first two have to agree in
// seven tables. The third has to differ in its students, for otherwise the equal rows could also
// come from a generator that ignores the seed.
TEST(DemoSchool, SameSeedSameRows)
{
    QTemporaryDir dir;
    db::Connection a, b, other;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("a.sqlite"), smallSchool(), a, &error)) << error.toStdString();
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("b.sqlite"), smallSchool(), b, &error)) << error.toStdString();
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("c.sqlite"), smallSchool(8), other, &error))
        << error.toStdString();
    // Unlike in the MariaDB test, no row limit applies: the dumps have to agree down to the last
    // row.
    for (const char *table : {"Schueler", "SchuelerLeistungsdaten", "SchuelerFehlstunden", "Kurse",
                              "K_Lehrer", "Klassen", "SchuelerAbiFaecher"}) {
        EXPECT_EQ(tableDump(a, table), tableDump(b, table)) << table;
    }
    EXPECT_NE(tableDump(a, "Schueler"), tableDump(other, "Schueler"));
}

// The file carries the planner's statistics of its rows, and the rows without a course are never
// looked for through the course index (most rows have none): each lookup takes the index that
// narrows it down.
TEST(DemoSchool, LookupsOfTheGradeRowsTakeTheNarrowIndex)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(), c, &error))
        << error.toStdString();
    // sqlite_stat1 is the table that ANALYZE fills and the planner reads when it chooses between
    // indexes. Without rows for this table the planner would go by built-in assumptions.
    EXPECT_GT(count(c, "SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'SchuelerLeistungsdaten'"), 0);
    const struct
    {
        // Written for the alias L of the statement below. Each question mark in it gets one bound
        // value.
        const char *where;
        // The end of the plan's text, which names the columns the index is searched by. The
        // brackets matter: a search by two columns prints (a=? AND b=?) and wouldn't contain the
        // expected text.
        const char *search;
    } cases[] = {
        {"L.Abschnitt_ID = ? AND L.Fach_ID = ?", "(Abschnitt_ID=?)"},
        {"L.Fachlehrer_ID = ? AND L.Kurs_ID IS NULL", "(Fachlehrer_ID=?)"},
        {"L.Kurs_ID = ?", "(Kurs_ID=?)"},
    };
    // The second case is the one where two indexes compete: the third shows that there is one led
    // by Kurs_ID, and IS NULL could be looked up in it as well. Only a search by Fachlehrer_ID
    // alone meets the expected text.
    for (const auto &k : cases) {
        db::ResultSet plan;
        // EXPLAIN QUERY PLAN describes the search without running it, so the bound values needn't
        // exist in the table. A 1 is bound for each question mark: two for the first case, one for
        // each of the others.
        ASSERT_TRUE(
            c.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM SchuelerLeistungsdaten L WHERE %1")
                         .arg(QLatin1String(k.where)),
                     plan, QVariantList(QString::fromLatin1(k.where).count(u'?'), 1)))
            << c.lastErrorText().toStdString();
        // first() below must not be called on an empty list, so a missing plan ends the test here.
        ASSERT_FALSE(plan.rows.isEmpty()) << k.where;
        // SQLite puts the description of a step into the last column. A lookup in one table is a
        // single step, so the first row is enough.
        const QString detail = plan.rows.first().last().toString();
        EXPECT_TRUE(detail.contains(QLatin1String(k.search))) << k.where << ": " << detail.toStdString();
    }
}

TEST(DemoSchool, GymnasiumUsersAndCurrentTerm)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(), c, &error))
        << error.toStdString();
    // Year and section in one number: 2025 * 10 + 2 = 20252, the values set in smallSchool().
    EXPECT_EQ(c.scalar("SELECT S.Jahr * 10 + S.Abschnitt FROM EigeneSchule E JOIN Schuljahresabschnitte S "
                       "ON S.ID = E.Schuljahresabschnitts_ID")
                  .toInt(),
              20252);
    EXPECT_EQ(c.scalar("SELECT SchulNr FROM EigeneSchule").toString(), QStringLiteral("187240"));
    EXPECT_EQ(c.scalar("SELECT SGL FROM EigeneSchule_Schulformen").toString(), QStringLiteral("G9"));

    // Program users: one administrator; the passwords check against the stored bcrypt hashes.
    db::ResultSet rs;
    ASSERT_TRUE(
        c.select("SELECT Benutzername, IstAdmin, Typ, PasswordHash FROM V_BenutzerDetails ORDER BY ID", rs));
    // Five is also what expectConsistent() expects, so a new demo account changes both places.
    ASSERT_EQ(rs.rows.size(), 5);
    int admins = 0;
    for (const QVariantList &r : rs.rows) {
        // Adds 1 for each administrator, so the sum checked after the loop is their number.
        admins += r[1].toInt();
        // The head of a bcrypt hash: variant 2a with cost 10, which means 2^10 = 1024 rounds.
        EXPECT_TRUE(r[3].toString().startsWith("$2a$10$"));
        // A bcrypt hash is salted and can't be foretold as text, so the password given by
        // fixedAccounts() is built again from the user name and checked against the stored hash.
        EXPECT_TRUE(verifyPassword(r[0].toString() + "-Test", r[3].toString()))
            << r[0].toString().toStdString();
    }
    EXPECT_EQ(admins, 1);
    EXPECT_EQ(
        c.scalar(
             "SELECT COUNT(*) FROM V_Benutzerkompetenzen K JOIN V_BenutzerDetails B ON B.ID = K.Benutzer_ID "
             "WHERE B.Benutzername = 'Sekretariat' AND K.Kompetenz_ID = 143")
            .toInt(),
        1);
    // The name is a bound value, so one statement serves all three accounts. A missing account
    // would read as 0 and fail against the expected 1.
    for (const char *teacher : {"Schulleitung", "Klassenlehrer", "Fachlehrer"})
        EXPECT_EQ(c.scalar("SELECT Typ FROM V_BenutzerDetails WHERE Benutzername = ?",
                           {QString::fromLatin1(teacher)})
                      .toInt(),
                  1)
            << teacher;
}

TEST(DemoSchool, EveningSchoolRunsItsLessonLength)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o = smallSchool(3, SchoolForm::WB);
    // Set on top of smallSchool(), which doesn't touch lessonMinutes; the value has to come back
    // unchanged from the school's own row below.
    o.lessonMinutes = 60;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("wb.sqlite"), o, c, &error)) << error.toStdString();
    EXPECT_EQ(c.scalar("SELECT DauerUnterrichtseinheit FROM EigeneSchule").toInt(), 60);
    // Classes under both regulations have to exist in the one school. The upper school check in
    // expectConsistent() merely allows the two and would pass with one of them.
    EXPECT_GT(count(c, "SELECT COUNT(*) FROM Klassen WHERE PruefOrdnung = 'APO-WBK10-KL'"), 0);
    EXPECT_GT(count(c, "SELECT COUNT(*) FROM Klassen WHERE PruefOrdnung = 'APO-WBK10-AG'"), 0);
}

// WechselNr tells the rows of a student within one term apart: 0 is the row that has to match the
// student's own class (see kMustBeEmpty), 1 the row of the class left. The test looks for pairs of
// both in the same term, with different classes but the same level.
TEST(DemoSchool, VocationalCollegeKeepsTheClassLeftWithinTheTerm)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o = smallSchool(5, SchoolForm::BK);
    // With this number expectConsistent() can't be called here, as it expects exactly 150 active
    // students.
    o.students = 600;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("bk.sqlite"), o, c, &error)) << error.toStdString();
    // A second row in the current term, in another class of the same level.
    EXPECT_GT(
        count(c, "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten W JOIN SchuelerLernabschnittsdaten A ON "
                 "A.Schueler_ID = W.Schueler_ID AND A.Schuljahresabschnitts_ID = W.Schuljahresabschnitts_ID "
                 "AND A.WechselNr = 0 WHERE W.WechselNr = 1 AND W.Klassen_ID <> A.Klassen_ID AND "
                 "W.Jahrgang_ID = A.Jahrgang_ID"),
        0);
    // Every branch of the annexes A to E has its classes and vocational classes.
    EXPECT_EQ(count(c, "SELECT COUNT(DISTINCT ASDSchulformNr) FROM Klassen"), 23);
    // Classes of D01 are left out and may stand without a Fachklasse_ID; in all the other branches
    // a single NULL fails the test.
    EXPECT_EQ(
        count(c,
              "SELECT COUNT(*) FROM Klassen K WHERE K.ASDSchulformNr <> 'D01' AND K.Fachklasse_ID IS NULL"),
        0);
}

// Breaking rules is what these rows are for: if a change of the generator made all histories
// regular, the checks on admission would have nothing left to object to, and this test fails
// first.
TEST(DemoSchool, GymnasiumHasUpperSchoolHistoriesThatBreakRules)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o = smallSchool(7, SchoolForm::GY);
    o.students = 900;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("gy.sqlite"), o, c, &error)) << error.toStdString();
    // P11_1 to P13_2 run from EF, term 1, to Q2, term 2, so a gap in a subject shows as a pattern
    // of NULLs: sport missing in Q1.2 has P12_1 filled and P12_2 NULL. A pattern has to occur at
    // least once; how often is left open.
    const char *const broken[] = {
        // German oral in Q2.1
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'D' AND S13_1 = 'M'",
        // one LK only
        "SELECT COUNT(*) FROM SchuelerAbitur A WHERE EXISTS (SELECT 1 FROM SchuelerAbiFaecher F WHERE "
        "F.Schueler_ID = A.Schueler_ID AND F.AbiFach = '1') AND NOT EXISTS (SELECT 1 FROM SchuelerAbiFaecher "
        "F "
        "WHERE F.Schueler_ID = A.Schueler_ID AND F.AbiFach = '2')",
        // sport missing in Q1.2
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'SP' AND P12_1 IS NOT NULL AND P12_2 IS "
        "NULL",
        // art only in Q1.1 and Q2.1
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz IN ('KU', 'MU') AND P11_1 IS NULL AND P12_1 "
        "IS "
        "NOT NULL AND P12_2 IS NULL",
        // a new language oral in EF
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'S0' AND S11_1 = 'M'",
        // sport as third Abitur subject
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'SP' AND AbiFach = '3'",
        // project course, deepening course, literature, practical music, additional course, bilingual subject
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE KursartAllg = 'PJK'",
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE KursartAllg = 'VTF'",
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'LI'",
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE FachKrz = 'IN'",
        "SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE KursartAllg = 'ZK'",
        "SELECT COUNT(*) FROM SchuelerAbiFaecher F JOIN EigeneSchule_Faecher E ON E.ID = F.Fach_ID WHERE "
        "E.Unterichtssprache = 'E'",
        "SELECT COUNT(*) FROM EigeneSchule_Faecher WHERE FachKrz = 'PX' AND Leitfach_ID IS NOT NULL",
        "SELECT COUNT(*) FROM SchuelerAbitur WHERE BLL_Art = 'P'",
    };
    // EXPECT together with the printed statement lets one run list every pattern that the school
    // lacks.
    for (const char *sql : broken)
        EXPECT_GT(count(c, sql), 0) << sql;
}
