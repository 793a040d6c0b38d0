// The ready-made selections on the demo school in a real database of either kind: each runs
// its condition through the student list's own statement.

#include <QAction>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/startprozesse.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "server/testsupport/demotemplate.h"

using namespace mainwindow;

namespace {

// Runs the ready-made student selections and checks what they leave behind: the SQL condition on
// the student object, the caption, the enabled states, the messages. A selection writes its
// condition and bound values into TSchueler and then asks the host to show the list; in the
// database tests that host callback appends the condition to the list's own statement and keeps
// the IDs found. Those tests share one prepared school for each backend, so a test that changed
// its rows would disturb the ones after it. The AuswahlZustand tests need no database and replace
// the dialogs, questions and messages with lambdas.
enum class AwBackend { SQLite, MariaDB };

// The demo school with five active students changed for the cases: A and B are siblings
// (same surname and address, B has left with status 8), C is in the recycle bin, D has no
// grades in the current term, E keeps his.
struct Schule
{
    // Members go in reverse order of declaration, so conn is destroyed before the schema and the
    // temporary directory its database lives in.
    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
    qint32 A = 0, B = 0, C = 0, D = 0, E = 0;
    // The current term of A, used for the records of D and E as well.
    int abschnitt = 0;
    // Why there is no school. Each path on which aufbauen() returns false fills it, and SetUp()
    // relies on that to know that a build was already tried.
    QString skip;

    // Writes the demo school into an empty database, picks five students and then bends their rows
    // into the cases. Returns false with skip filled when there is no school to test with.
    bool aufbauen(AwBackend backend)
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = 40;
        options.schoolYear = 2025;
        options.section = 1;
        if (backend == AwBackend::SQLite) {
            if (!test::createSqliteSchool(conn, dir.filePath(QStringLiteral("schule.sqlite")), &error))
                return fehler(error);
        } else {
            // A missing server is no failure: skip is set here directly, without fehler(), so the
            // MariaDB cases are reported as skipped and not as failed.
            if (!maria.available()) {
                skip = QStringLiteral("no MariaDB test server");
                return false;
            }
            if (!maria.createSchool(conn))
                return fehler(maria.error());
        }
        if (!::test::writeDemoSchool(conn, options, ::test::demoAccounts(), &error))
            return fehler(error);
        // Takes the five lowest IDs among active, undeleted students, so A < B < C < D < E holds.
        // Expected lists such as {A, E} depend on this, because the lists are read in ID order.
        // The picking has to come before the updates below, which change the status of B and the
        // delete mark of C.
        db::ResultSet rs;
        if (!conn.select(
                QStringLiteral("select ID, Schuljahresabschnitts_ID from Schueler where Status=2 and "
                               "Geloescht='-' order by ID"),
                rs) ||
            rs.rows.size() < 5)
            return fehler(QStringLiteral("too few students"));
        A = rs.rows[0][0].toInt();
        B = rs.rows[1][0].toInt();
        C = rs.rows[2][0].toInt();
        D = rs.rows[3][0].toInt();
        E = rs.rows[4][0].toInt();
        abschnitt = rs.rows[0][1].toInt();
        // Siblings are found by equal address, and in SQL null never equals null, so A and B get a
        // town that is known to be set.
        const QVariant ort =
            conn.scalar(QStringLiteral("select min(Ort_ID) from Schueler where Ort_ID is not null"));
        // The extra record is inserted with an explicit ID, one above the highest in use; an empty
        // table would give null, read as 0, and so 1.
        const int neueID =
            conn.scalar(QStringLiteral("select max(ID) from SchuelerLernabschnittsdaten")).toInt() + 1;
        // The values stand in the order of the question marks. The WechselNr values keep the two
        // term cases apart: E gains a record with WechselNr 1 and no grades beside his main one,
        // while D loses the grades of his record with WechselNr 0 but keeps the record itself.
        const QList<std::pair<QString, QVariantList>> sql = {
            {QStringLiteral("update Schueler set Name='Geschwister', Ort_ID=?, Strassenname='Testweg', "
                            "HausNr='7' where ID in (?, ?)"),
             {ort, A, B}},
            // nobody else shares the address by chance
            {QStringLiteral("update Schueler set HausNr='1a' where ID not in (?, ?)"), {A, B}},
            {QStringLiteral("update Schueler set Status=8 where ID=?"), {B}},
            {QStringLiteral("update Schueler set Geloescht='+' where ID=?"), {C}},
            // E also has a second record of the term without grades: he keeps his main record's
            {QStringLiteral(
                 "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "WechselNr, Hochrechnung) values (?, ?, ?, 1, 0)"),
             {neueID, E, abschnitt}},
            {QStringLiteral(
                 "delete from SchuelerLeistungsdaten where Abschnitt_ID in (select ID from "
                 "SchuelerLernabschnittsdaten where Schueler_ID=? and Schuljahresabschnitts_ID=? and "
                 "WechselNr=0)"),
             {D, abschnitt}},
        };
        // Stops at the first statement that fails and reports it with the database's error text; a
        // half-changed school is never handed to a test, since false makes SetUp() drop it.
        for (const auto &[s, p] : sql)
            if (!conn.execute(s, p))
                return fehler(s + QStringLiteral(": ") + conn.lastErrorText());
        return true;
    }

    // Marks the running test as failed and gives back false, so that callers can write "return
    // fehler(...)". The text goes into the failure message, while skip gets a general reason for
    // the tests that follow.
    bool fehler(const QString &text)
    {
        ADD_FAILURE() << text.toStdString();
        skip = QStringLiteral("school not made");
        return false;
    }
};

// Gives each test a fresh query, student object, mark lists and TAuswahlen on top of the school
// shared by its backend.
class Auswahlen : public testing::TestWithParam<AwBackend>
{
protected:
    void SetUp() override
    {
        // Static, so a school is built at most once per backend and lives until the program ends.
        // When the build fails, its reason is kept in skips: the first test reports the failure,
        // and the later ones are skipped without trying again.
        static std::unique_ptr<Schule> schulen[2];
        static QString skips[2];
        const int i = GetParam() == AwBackend::SQLite ? 0 : 1;
        if (!schulen[i] && skips[i].isEmpty()) {
            auto neu = std::make_unique<Schule>();
            if (neu->aufbauen(GetParam()))
                schulen[i] = std::move(neu);
            else
                skips[i] = neu->skip;
        }
        // GTEST_SKIP leaves SetUp() at once and the test body is not run, so s and the objects
        // below may stay null here.
        if (!schulen[i])
            GTEST_SKIP() << skips[i].toStdString();
        s = schulen[i].get();
        query = std::make_unique<db::Query>(&s->conn);
        schueler = std::make_unique<TSchueler>(query.get());
        // Stands in for the window's list. It reads the database at the moment of the call, so
        // liste shows the last display and not later changes of the condition; gezeigt tells
        // whether a selection asked for a display at all.
        host.ZeigeSchuelerListe = [this] {
            ++gezeigt;
            liste = lesen();
        };
        // A fixed text whatever term is asked for; the caption expected in StudentsWithoutSubjects
        // ends with it.
        host.AbschnittText = [](int) { return QStringLiteral("2025/26 1. Halbjahr"); };
        // Errors and notices go into the same list, so a test that counts meldungen counts both.
        host.Fehler = [this](const QString &t) { meldungen << t; };
        host.Info = [this](const QString &t) { meldungen << t; };
        auswahlen = std::make_unique<TAuswahlen>(*schueler, markiert, temp, host);
    }

    // Builds the selections anew after a test has changed callbacks in host. The student object,
    // the marks and the temporary list stay as they are, so a condition set earlier is still
    // there.
    void neu() { auswahlen = std::make_unique<TAuswahlen>(*schueler, markiert, temp, host); }

    // The IDs the student list selects under the student object's condition.
    QList<qint32> lesen()
    {
        // The condition is joined on with AND, so the list's statement has to end inside a
        // condition of its own. The brackets around Bedingung keep an OR in it from reaching past
        // the list's own restrictions.
        QString sql = SchuelerListeBasisSQL();
        // SQLite has no MONTH() or DAY(). The replacement looks for the exact spelling of these
        // expressions, so a change of spelling in the list's statement must be followed here. The
        // cast turns a text such as '03' into the number 3.
        if (s->conn.kind() == db::DriverKind::SQLite) {
            sql.replace(QStringLiteral("MONTH(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%m', Schueler.Geburtsdatum) as integer)"));
            sql.replace(QStringLiteral("DAY(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%d', Schueler.Geburtsdatum) as integer)"));
        }
        sql += QStringLiteral(" AND (") + schueler->Bedingung + QStringLiteral(") ORDER BY Schueler.ID");
        db::ResultSet rs;
        // The values for named placeholders such as :mk0 travel beside the condition; without them
        // a condition with marked students could not run.
        EXPECT_TRUE(s->conn.select(sql, rs, schueler->BedingungWerte))
            << s->conn.lastErrorText().toStdString();
        QList<qint32> ids;
        const int spalte = rs.indexOf(QStringLiteral("ID"));
        for (const QVariantList &row : rs.rows)
            ids << row.value(spalte).toInt();
        return ids;
    }

    // Reads the first column of a statement written in the test, as a second source to compare
    // with what the selection found.
    QList<qint32> sqlIDs(const QString &sql)
    {
        db::ResultSet rs;
        EXPECT_TRUE(s->conn.select(sql, rs)) << s->conn.lastErrorText().toStdString();
        QList<qint32> ids;
        for (const QVariantList &row : rs.rows)
            ids << row.value(0).toInt();
        return ids;
    }

    // Not owned: the static array in SetUp() keeps the school.
    Schule *s = nullptr;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<TSchueler> schueler;
    TMarkierteSchueler markiert, temp;
    TAuswahlHost host;
    // Declared after the student object, the lists and the host it is built from, so it is
    // destroyed before them.
    std::unique_ptr<TAuswahlen> auswahlen;
    QList<qint32> liste;
    QStringList meldungen;
    int gezeigt = 0;
};

} // namespace

// With no marks the condition is IN (-1), which matches nobody, instead of an empty IN () or no
// restriction. Each selection also notes the kind it replaces: ftSimple first, then the individual
// kind.
TEST_P(Auswahlen, MarkedStudentsAndRecycleBin)
{
    schueler->setFilterTyp(ftSimple);
    auswahlen->Act_Auswahl_FilterMarkiertExecute();
    EXPECT_EQ(schueler->Bedingung, QStringLiteral("(Schueler.ID IN (-1))"));
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_EQ(schueler->FilterTyp(), ftIndivIDual);
    EXPECT_EQ(schueler->FilterTypVorher, ftSimple);
    EXPECT_EQ(schueler->BedingungText(), QStringLiteral("Individuelle Markierung"));

    // Marked as E, A but expected as A, E: the order comes from the ORDER BY in lesen(), not from
    // the order of marking.
    markiert.Hinzufuegen(s->E);
    markiert.Hinzufuegen(s->A);
    auswahlen->Act_Auswahl_FilterMarkiertExecute();
    EXPECT_EQ(liste, (QList<qint32>{s->A, s->E}));

    // The recycle bin is also of the individual kind, so after it both the current and the
    // previous kind are ftIndivIDual.
    auswahlen->Act_Auswahl_PAPierkorbExecute();
    EXPECT_EQ(liste, sqlIDs(QStringLiteral("select ID from Schueler where Geloescht='+' order by ID")));
    EXPECT_TRUE(liste.contains(s->C));
    EXPECT_EQ(schueler->BedingungText(), QStringLiteral("Gelöscht"));

    // the previous kind is the individual one and keeps the recycle bin's condition
    auswahlen->Act_Auswahl_VorherigerFilterExecute();
    EXPECT_EQ(schueler->FilterTyp(), ftIndivIDual);
    EXPECT_TRUE(liste.contains(s->C));
}

// Two statuses meet here: the quick filter limits the students listed, the dialog's answer limits
// their siblings. With A at 2 and B at 8, quick filter 2 and sibling status 8 list A alone; quick
// filter 8 and sibling status 2 list B alone; 2 and 2 list neither, because the only active one
// has a sibling who left.
TEST_P(Auswahlen, Siblings)
{
    struct Fall
    {
        const char *name;
        QString geschwister; // from the dialog
        QList<TStatusEintrag> schnellfilter;
        bool A, B;
    };
    // An entry is the status number, its caption and whether it is ticked.
    const QList<TStatusEintrag> aktiv = {{2, "Aktiv", true}, {8, "Abschluss", false}};
    const QList<TStatusEintrag> abschluss = {{2, "Aktiv", false}, {8, "Abschluss", true}};
    const Fall faelle[] = {
        {"siblings active only", "2", aktiv, false, false},
        {"siblings of any status", "", aktiv, true, false},
        {"siblings who left", "8", aktiv, true, false},
        {"students who left, active siblings", "2", abschluss, false, true},
        {"nothing ticked in the quick filter: active", "8", {}, true, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        host.GeschwisterStatusWaehlen = [&f] { return std::optional<QString>(f.geschwister); };
        host.SchnellfilterAktiv = [] { return true; };
        host.SchnellfilterStati = [&f] { return f.schnellfilter; };
        neu();
        // Emptied before each case, so that a selection which shows nothing cannot pass with the
        // IDs of the case before.
        liste.clear();
        auswahlen->Act_Auswahl_SchuelerGeschwisternExecute();
        EXPECT_EQ(liste.contains(s->A), f.A);
        EXPECT_EQ(liste.contains(s->B), f.B);
        // the demo school holds a sibling family of its own: only the case's students are counted
        int eigene = 0;
        // Counting all five also proves that C, D and E stay out, which the two checks above would
        // not notice.
        for (qint32 id : {s->A, s->B, s->C, s->D, s->E})
            eigene += liste.contains(id) ? 1 : 0;
        EXPECT_EQ(eigene, int(f.A) + int(f.B));
        EXPECT_EQ(schueler->BedingungText(), QStringLiteral("Schüler mit Geschwistern"));
    }

    // cancelled, or a status text that is no list of numbers: nothing changes
    const QString vorher = schueler->Bedingung;
    // The second answer would close the bracket of the condition and make it true for everybody.
    // It has to be refused before it gets into the SQL, which the unchanged Bedingung shows.
    for (const std::optional<QString> &antwort :
         {std::optional<QString>(), std::optional<QString>("2) or (1=1")}) {
        host.GeschwisterStatusWaehlen = [antwort] { return antwort; };
        neu();
        gezeigt = 0;
        auswahlen->Act_Auswahl_SchuelerGeschwisternExecute();
        EXPECT_EQ(schueler->Bedingung, vorher);
        EXPECT_EQ(gezeigt, 0);
    }
    // Cancelling is silent and the refused text gives one message. The list is never cleared in
    // this test, so this also shows that the five cases above reported nothing.
    EXPECT_EQ(meldungen.size(), 1);
}

// D and E differ only in their main record: D's has lost its grades, E's has kept them. E's
// second, empty record must not bring him into the list.
TEST_P(Auswahlen, StudentsWithoutSubjects)
{
    // Without any grades E would prove nothing when he is missing from the result below, so the
    // test stops here if he has none.
    ASSERT_GT(s->conn
                  .scalar(QStringLiteral(
                              "select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten "
                              "A where L.Abschnitt_ID=A.ID and A.Schueler_ID=?"),
                          {s->E})
                  .toInt(),
              0);
    // No answer and term 0 both count as cancelled: no list is shown for either.
    for (const std::optional<int> &abbruch : {std::optional<int>(), std::optional<int>(0)}) {
        host.AbschnittWaehlen = [abbruch] { return abbruch; };
        neu();
        auswahlen->Act_Auswahl_FehlFaecherExecute();
        EXPECT_EQ(gezeigt, 0);
    }
    host.AbschnittWaehlen = [this] { return std::optional<int>(s->abschnitt); };
    neu();
    // Set by hand so that the last check can show that this selection, unlike the marked filter,
    // leaves the previous kind alone.
    schueler->FilterTypVorher = ftSimple;
    auswahlen->Act_Auswahl_FehlFaecherExecute();
    EXPECT_TRUE(liste.contains(s->D));
    EXPECT_FALSE(liste.contains(s->E));
    EXPECT_FALSE(liste.contains(s->C)); // deleted
    EXPECT_EQ(schueler->BedingungText(),
              QStringLiteral("Status=Aktiv, Extern, keine Leistungsdaten in 2025/26 1. "
                             "Halbjahr"));
    EXPECT_EQ(schueler->FilterTypVorher, ftSimple);
}

// The temporary list does not replace the current condition but adds another AND to it. Marked A,
// B, D narrowed by the list A, D, E gives A, D; narrowed again by A, E it gives A.
TEST_P(Auswahlen, TemporaryListNarrowsTwice)
{
    // With rows selected the current student, here E, is ignored, and the second A is dropped.
    // Only an empty selection falls back to the current student, as the next call does.
    auswahlen->Act_Auswahl_TempListAddExecute({s->A, s->D, s->A}, s->E);
    auswahlen->Act_Auswahl_TempListAddExecute({}, s->E);
    auswahlen->Act_Auswahl_TempListDelExecute({}, s->B); // not on the list: nothing
    EXPECT_EQ(temp.IDs(), (QList<qint32>{s->A, s->D, s->E}));
    EXPECT_TRUE(auswahlen->Zustand().TempListeFiltern);

    auswahlen->Act_Auswahl_PAPierkorbExecute(); // C only
    markiert.Hinzufuegen(s->A);
    markiert.Hinzufuegen(s->B);
    markiert.Hinzufuegen(s->D);
    // The marked filter starts a new condition. Were it added to that of the recycle bin, A, B and
    // D could not appear, since they are not deleted.
    auswahlen->Act_Auswahl_FilterMarkiertExecute();
    EXPECT_EQ(liste, (QList<qint32>{s->A, s->B, s->D}));
    auswahlen->Act_Auswahl_TempListeFilternExecute();
    EXPECT_EQ(liste, (QList<qint32>{s->A, s->D}));
    EXPECT_EQ(schueler->BedingungText(), QStringLiteral("Temporäre Liste"));

    // D is the selected one and goes; A is merely current and stays, leaving A and E on the list.
    auswahlen->Act_Auswahl_TempListDelExecute({s->D}, s->A);
    auswahlen->Act_Auswahl_TempListeFilternExecute();
    // Counts the narrowings: the marked filter's own bracket has no AND before it, so two hits
    // mean that the first narrowing is still in force beside the second.
    EXPECT_EQ(schueler->Bedingung.count(QStringLiteral("AND (Schueler.ID IN (")), 2);
    EXPECT_EQ(liste, (QList<qint32>{s->A}));

    auswahlen->Act_Auswahl_TempListeLeerenExecute();
    EXPECT_FALSE(auswahlen->Zustand().TempListeFiltern);
    // An empty list still narrows, to nobody, when the method is called directly; in the window
    // the flag checked above keeps the action from being offered.
    auswahlen->Act_Auswahl_TempListeFilternExecute();
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_EQ(schueler->Bedingung.count(QStringLiteral("AND (Schueler.ID IN (")), 3);
}

// Runs each Auswahlen test once per database; the function gives the name shown for the case,
// which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Auswahlen, testing::Values(AwBackend::SQLite, AwBackend::MariaDB),
                         [](const testing::TestParamInfo<AwBackend> &info) {
                             return info.param == AwBackend::SQLite ? "SQLite" : "MariaDB";
                         });

// The steps build on each other: every row's expected flags start from the state the row before
// has left, so rows cannot be moved or dropped singly.
TEST(AuswahlZustand, EnabledStatesFollowTheTable)
{
    db::Query query;
    TSchueler schueler(&query);
    TMarkierteSchueler markiert, temp;
    int pruefungen = 0;
    bool pruefenOk = true;
    TAuswahlHost host;
    // Asked before a change of filter; false stops the change. Counting the calls shows which
    // share of the steps asks.
    host.ZustandPruefen = [&] {
        ++pruefungen;
        return pruefenOk;
    };
    TAuswahlen a(schueler, markiert, temp, host);
    EXPECT_FALSE(a.Zustand().StatistikFehler); // no statistics module: hidden

    struct Schritt
    {
        const char *name;
        std::function<void()> tun;
        bool markiert, markiertAus, vorher;
    };
    const Schritt schritte[] = {
        {"standard, nobody marked", [&] { a.Act_Auswahl_StandArtExecute(); }, false, false, false},
        {"standard, one marked",
         [&] {
             markiert.Hinzufuegen(7);
             a.Act_Auswahl_StandArtExecute();
         },
         true, false, false},
        {"marked filter", [&] { a.Act_Auswahl_FilterMarkiertExecute(); }, false, true, true},
        {"previous filter", [&] { a.Act_Auswahl_VorherigerFilterExecute(); }, false, true, false},
        {"marked filter again", [&] { a.Act_Auswahl_FilterMarkiertExecute(); }, false, true, true},
        {"leaving it", [&] { a.Act_Auswahl_FilterMarkiertAusExecute(); }, true, false, true},
        {"refused check changes nothing",
         [&] {
             // The row "standard, one marked" shows that this call would otherwise turn
             // VorherigerFilter off. That it is still true proves that the refusal came before any
             // change.
             pruefenOk = false;
             a.Act_Auswahl_StandArtExecute();
         },
         true, false, true},
    };
    for (const Schritt &s : schritte) {
        SCOPED_TRACE(s.name);
        s.tun();
        EXPECT_EQ(a.Zustand().FilterMarkiert, s.markiert);
        EXPECT_EQ(a.Zustand().FilterMarkiertAus, s.markiertAus);
        EXPECT_EQ(a.Zustand().VorherigerFilter, s.vorher);
    }
    EXPECT_EQ(schueler.FilterTyp(), ftStandard); // left the marked filter back to the standard kind
    // Seven steps but four checks, the refused one among them: some changes of filter go ahead
    // without asking.
    EXPECT_EQ(pruefungen, 4);

    // The layout form is keyed by action name. The marked filter's flag becomes "enabled", while
    // that of the statistics errors becomes "visible".
    const TLayoutZustand z = a.Zustand().AlsLayout();
    EXPECT_EQ(z.at("Act_Auswahl_FilterMarkiert").enabled, true);
    EXPECT_EQ(z.at("Act_Auswahl_SchuelerStatistikFehlern").visible, false);

    // Joins the numbers of the ticked entries with commas: 0 and 6 are ticked, 2 is not. With
    // nothing ticked the text is empty and the caller has to choose a default, as the siblings
    // selection does with active students.
    EXPECT_EQ(SchnellfilterStatusIDs({{0, "N", true}, {2, "A", false}, {6, "E", true}}),
              QStringLiteral("0,6"));
    EXPECT_EQ(SchnellfilterStatusIDs({{2, "A", false}}), QString());
}

// The checking module answers with a text of IDs. A list of numbers becomes the filter; the word
// ERROR, an empty text and a text that is no list of numbers each end in a message and leave the
// filter kind as it was.
TEST(AuswahlZustand, StatisticsErrors)
{
    db::Query query;
    TSchueler schueler(&query);
    TMarkierteSchueler markiert, temp;
    QStringList meldungen;
    std::pair<QString, QString> antwort;
    int gezeigt = 0;
    TAuswahlHost host;
    host.PlausiFehlerIDsHolen = [&] { return antwort; };
    host.StatistikFehlerZeigen = [&] { ++gezeigt; };
    host.Fehler = [&](const QString &t) { meldungen << t; };
    host.Info = [&](const QString &t) { meldungen << t; };
    TAuswahlen a(schueler, markiert, temp, host);
    EXPECT_TRUE(a.Zustand().StatistikFehler);

    struct Fall
    {
        const char *ids;
        const char *meldung;
        TFilterTyp typ;
    };
    // The good answer has to come last: the kind it sets stays, and the rows expecting ftStandard
    // would fail after it.
    const Fall faelle[] = {
        {"ERROR", "Es wurde noch keine Gesamtprüfung durchgeführt!", ftStandard},
        {"", "Keine fehlerhaften Datensätze gefunden", ftStandard},
        {"3) or (1=1", "Keine fehlerhaften Datensätze gefunden", ftStandard},
        {"5, 9", nullptr, ftStatistikFehler},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.ids);
        meldungen.clear();
        antwort = {QString::fromUtf8(f.ids), QStringLiteral("X1")};
        a.Act_Auswahl_SchuelerStatistikFehlernExecute();
        EXPECT_EQ(meldungen.value(0), f.meldung ? QString::fromUtf8(f.meldung) : QString());
        EXPECT_EQ(schueler.FilterTyp(), f.typ);
    }
    // Kept without the blank of "5, 9". The display counted below was asked for once, so the three
    // refused answers did not open it.
    EXPECT_EQ(schueler.StatistikFehlerIDs, QStringLiteral("5,9"));
    EXPECT_EQ(gezeigt, 1);
    {
        // Where nothing has checked the data, "no errors" says so.
        TAuswahlHost ungeprueft = host;
        // The hint is added to the message after an empty line; without this callback the message
        // stands alone, as the cases above show.
        ungeprueft.PlausiHinweis = [] { return QStringLiteral("Nicht geprüft."); };
        TAuswahlen b(schueler, markiert, temp, ungeprueft);
        antwort = {QString(), QString()};
        meldungen.clear();
        b.Act_Auswahl_SchuelerStatistikFehlernExecute();
        EXPECT_EQ(meldungen,
                  QStringList{QStringLiteral("Keine fehlerhaften Datensätze gefunden\n\nNicht geprüft.")});
    }

    // standard filter from here asks about the done errors; No keeps them
    bool geloescht = false;
    host.Frage = [](const QString &) { return false; };
    host.ErledigtePlausiFehlerLoeschen = [&] { geloescht = true; };
    // Another object, built after Frage and the delete callback were set. ZustandPruefen is not
    // set in this host, and the standard filter still goes through: a missing check counts as
    // consent.
    TAuswahlen b(schueler, markiert, temp, host);
    b.Act_Auswahl_StandArtExecute();
    EXPECT_FALSE(geloescht);
    EXPECT_EQ(schueler.FilterTyp(), ftStandard);
}

// The actions are found under the window by object name, and the return value is the number
// connected. Connecting also brings the enabled states over at once, before any selection has run.
TEST(AuswahlZustand, ActionsConnectedByName)
{
    db::Query query;
    TSchueler schueler(&query);
    TMarkierteSchueler markiert, temp;
    QList<qint32> ausgewaehlt = {4, 9};
    TAuswahlHost host;
    QList<TMainFormMode> modi;
    host.ModusSetzen = [&](TMainFormMode m) { modi << m; };
    TAuswahlen a(schueler, markiert, temp, host);
    QWidget fenster;
    QMap<QString, QAction *> act;
    for (const char *n :
         {"Act_Auswahl_FilterMarkiert", "Act_Auswahl_FilterMarkiertAus", "Act_Auswahl_VorherigerFilter",
          "Act_Auswahl_TempListAdd", "Act_Auswahl_TempListeLeeren", "Act_Auswahl_Filter1"}) {
        auto *x = new QAction(QString::fromLatin1(n), &fenster);
        x->setObjectName(QString::fromLatin1(n));
        act.insert(QString::fromLatin1(n), x);
    }
    EXPECT_EQ(AuswahlAktionenVerbinden(
                  &fenster, &a, [&] { return ausgewaehlt; }, [] { return 3; }),
              6);
    EXPECT_FALSE(act["Act_Auswahl_FilterMarkiertAus"]->isEnabled()); // starts disabled
    EXPECT_FALSE(act["Act_Auswahl_TempListeLeeren"]->isEnabled());

    // Qt ignores trigger() on a disabled action, so the filter kind cannot change here.
    act["Act_Auswahl_FilterMarkiert"]->trigger(); // disabled: nothing
    EXPECT_NE(schueler.FilterTyp(), ftIndivIDual);
    markiert.Hinzufuegen(5);
    a.Act_Auswahl_StandArtExecute();
    EXPECT_TRUE(act["Act_Auswahl_FilterMarkiert"]->isEnabled());
    act["Act_Auswahl_FilterMarkiert"]->trigger();
    // A marked ID goes in as a bound value: the condition holds the placeholder :mk0, and
    // BedingungWerte holds 5 under "mk0".
    EXPECT_EQ(schueler.Bedingung, QStringLiteral("(Schueler.ID IN (:mk0))"));
    EXPECT_EQ(schueler.BedingungWerte.value(QStringLiteral("mk0")), 5);
    EXPECT_FALSE(act["Act_Auswahl_FilterMarkiert"]->isEnabled());
    EXPECT_TRUE(act["Act_Auswahl_FilterMarkiertAus"]->isEnabled());
    EXPECT_TRUE(act["Act_Auswahl_VorherigerFilter"]->isEnabled());

    act["Act_Auswahl_TempListAdd"]->trigger();
    EXPECT_EQ(temp.IDs(), (QList<qint32>{4, 9}));
    EXPECT_TRUE(act["Act_Auswahl_TempListeLeeren"]->isEnabled());
    // The selection is asked for at each trigger, not once when connecting: now that it is empty,
    // the current student 3 is added behind 4 and 9.
    ausgewaehlt.clear();
    act["Act_Auswahl_TempListAdd"]->trigger();
    EXPECT_EQ(temp.IDs(), (QList<qint32>{4, 9, 3}));

    act["Act_Auswahl_Filter1"]->trigger();
    EXPECT_EQ(modi, QList<TMainFormMode>{MODE_FILTER_1});
}

// The choosers are looked up by name when they are needed, so a module that has not registered one
// acts like a dialog the user cancelled.
TEST(AuswahlZustand, DialogsOfOtherModulesThroughTheRegistry)
{
    // the program's own choosers step aside while the test looks at the empty registry
    const TStartDialog eigener = StartDialogHolen(QString::fromLatin1(DlgGeschwisterStatus));
    const TStartDialog eigenerFehlend = StartDialogHolen(QString::fromLatin1(DlgFilterFehlendeEintraege));
    StartDialogEntfernen(QString::fromLatin1(DlgGeschwisterStatus));
    StartDialogEntfernen(QString::fromLatin1(DlgFilterFehlendeEintraege));
    TAuswahlHost host;
    AuswahlDialogeStandard(host);
    ASSERT_TRUE(host.GeschwisterStatusWaehlen);
    EXPECT_FALSE(host.GeschwisterStatusWaehlen()); // not registered: cancelled
    int seite = 0;
    EXPECT_FALSE(FilterFehlendeEintraege([&] { ++seite; }));

    // The dialog's return value says only whether it was accepted. Its answer goes through the
    // pointer in "Ergebnis" into a map that belongs to the caller.
    StartDialogRegistrieren(QString::fromLatin1(DlgGeschwisterStatus), [](const QVariantMap &args) {
        (*args.value(QStringLiteral("Ergebnis"))
              .value<QVariantMap *>())[QStringLiteral("GeschwisterStatus")] = QStringLiteral("2,6");
        return true;
    });
    StartDialogRegistrieren(QString::fromLatin1(DlgFilterFehlendeEintraege),
                            [](const QVariantMap &) { return true; });
    EXPECT_EQ(host.GeschwisterStatusWaehlen(), std::optional<QString>(QStringLiteral("2,6")));
    EXPECT_TRUE(FilterFehlendeEintraege([&] { ++seite; }));
    // One call from two attempts: the page is opened only after an accepted dialog, not when none
    // is registered.
    EXPECT_EQ(seite, 1);
    // The registry outlives the test, so the test's own entries go first; if the program had none,
    // the names are left free again as they were found.
    StartDialogEntfernen(QString::fromLatin1(DlgGeschwisterStatus));
    StartDialogEntfernen(QString::fromLatin1(DlgFilterFehlendeEintraege));
    if (eigener)
        StartDialogRegistrieren(QString::fromLatin1(DlgGeschwisterStatus), eigener);
    if (eigenerFehlend)
        StartDialogRegistrieren(QString::fromLatin1(DlgFilterFehlendeEintraege), eigenerFehlend);
}

namespace {

// "Filter auf markierte Schüler" follows the marks, except while that filter is the one shown.
TEST(AuswahlZustand, MarkedFilterFollowsTheMarks)
{
    db::Query query;
    TSchueler schueler(&query);
    TMarkierteSchueler markiert, temp;
    TAuswahlen a(schueler, markiert, temp, {});
    int gemeldet = 0;
    a.setZustandGeaendert([&](const TAuswahlZustand &) { ++gemeldet; });
    struct Schritt
    {
        std::function<void()> tun;
        bool erwartet;
        int meldungen;
    } schritte[] = {
        {[&] { markiert.Hinzufuegen(3); }, true, 1},
        {[&] { markiert.Hinzufuegen(4); }, true, 1}, // no change, no message
        {[&] { markiert.Leeren(); }, false, 2},
        {[&] { markiert.Hinzufuegen(5); }, true, 3},
        {[&] { a.Act_Auswahl_FilterMarkiertExecute(); }, false, 4},
        {[&] { markiert.Hinzufuegen(6); }, false, 4}, // inside the marked filter
        {[&] { a.Act_Auswahl_FilterMarkiertAusExecute(); }, true, 5},
    };
    for (size_t i = 0; i < std::size(schritte); ++i) {
        schritte[i].tun();
        // Called after the filter steps too. They may raise the count by one only, so this call
        // must not report a change a second time.
        a.MarkierungGeaendert();
        EXPECT_EQ(a.Zustand().FilterMarkiert, schritte[i].erwartet) << i;
        EXPECT_EQ(gemeldet, schritte[i].meldungen) << i;
    }
}

// An action of the main window's action table gets a handler by name (the table runs it and
// shows it); taking the handlers back hides it again.
TEST(AuswahlZustand, TableActionsRunThroughTheirHandler)
{
    db::Query query;
    TSchueler schueler(&query);
    TMarkierteSchueler markiert, temp;
    TAuswahlen a(schueler, markiert, temp, {});
    QWidget fenster;
    QMap<QString, QAction *> act;
    for (const char *n : {"Act_Auswahl_PAPierkorb", "Act_Auswahl_SchuelerStatistikFehlern"}) {
        auto *x = new QAction(QString::fromLatin1(n), &fenster);
        x->setObjectName(QString::fromLatin1(n));
        x->setProperty(TabellenAktionEigenschaft, true);
        act.insert(QString::fromLatin1(n), x);
    }
    // One of two: the host is empty, so the statistics selection has nothing to ask and gets no
    // handler.
    EXPECT_EQ(AuswahlAktionenVerbinden(&fenster, &a, {}, {}), 1);
    EXPECT_TRUE(AktionsHandlerRegistriert(QStringLiteral("Act_Auswahl_PAPierkorb")));
    // without a statistics module its selection stays unregistered, so the table keeps it hidden
    EXPECT_FALSE(AktionsHandlerRegistriert(QStringLiteral("Act_Auswahl_SchuelerStatistikFehlern")));
    act["Act_Auswahl_PAPierkorb"]->trigger(); // the table is not there: nothing runs
    EXPECT_NE(schueler.FilterTyp(), ftIndivIDual);
    EXPECT_TRUE(
        AktionsHandlerAufrufen(QStringLiteral("Act_Auswahl_PAPierkorb"), act["Act_Auswahl_PAPierkorb"]));
    EXPECT_EQ(schueler.FilterTyp(), ftIndivIDual);
    EXPECT_EQ(schueler.BedingungText(), QStringLiteral("Gelöscht"));
    // The registry lives on after this test, while the handler works on the local object a, so the
    // handler has to be taken back before a goes out of scope.
    AuswahlAktionenTrennen(&fenster);
    EXPECT_FALSE(AktionsHandlerRegistriert(QStringLiteral("Act_Auswahl_PAPierkorb")));
}

} // namespace
