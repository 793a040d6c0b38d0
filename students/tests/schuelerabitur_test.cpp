/*
 * Runs the Abitur calculations of TSchuelerAbitur against a real test database, once on SQLite and
 * once on MariaDB. The fixture builds a school, three grade levels, subjects and Abitur rows, and
 * the tests change them by SQL, call the object and read the stored result back by SQL.
 * Calculation rules come from an in-memory table, which a test fills before it starts a
 * calculation. Many checks look at the object's open dataset as well as at the database, since the
 * two can differ after a reset, a refused post or a rebuild of another student. School, student
 * objects and rules are global state, so set-up and tear-down follow a fixed order.
 */
#include <QLocale>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerabitur.h"
#include "students/tests/schuelertestsupport.h"

using namespace schuelertest;

namespace {

// One key ties the data together: it stands in PruefOrdnung of the students' sections, in front of
// each rule row and in the calls of the calculations. The rules loaded by regeln() carry this same
// text.
constexpr const char *kOrdnung = "APO-T/G8";

// A Gymnasium with an upper school: Anna (1) in Q2 under the test regulation with her Abitur row
// and four subject rows, Ben (2) with an Abitur row of his own.
class SchuelerAbiturTest : public SchuelerTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp only leaves that function. Without the check
        // below, the inserts would go on without the database they need.
        SchuelerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SchuelerProgrammStart();
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Schuljahresabschnitts_ID, AnzJGS_Jahr, "
             "AnzahlAbschnitte) VALUES (1, '123456', 'GY', 1, 1, 2)");
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES "
             "(11, 'EF', 'EF', 'SII-1'), (12, 'Q1', 'Q1', 'SII-2'), (13, 'Q2', 'Q2', 'SII-3')");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, SortierungS2) VALUES "
             "(1, 'D', 'D', 1), (2, 'M', 'M', 2), (3, 'E', 'E', 3), (4, 'BI', 'BI', 4), (9, 'BLL', '*B', 9)");
        exec("UPDATE Schueler SET Jahrgang_ID=13, ASDJahrgang='Q2' WHERE ID IN (1, 2)");
        exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=13, PruefOrdnung=? WHERE Schueler_ID IN (1, "
             "2)",
             {QString::fromLatin1(kOrdnung)});
        exec("INSERT INTO SchuelerAbitur (ID, Schueler_ID, Zugelassen, BesondereLernleistung) VALUES "
             "(1, 1, '+', '-'), (2, 2, '+', '-')");
        // Only student 1 gets subject rows. Student 2 has an Abitur row without any, which the
        // lock test uses as the case where they are rebuilt on loading.
        faecher(1);
        // The school has to be read before the student objects are made: whether AktSchueler gets
        // an Abitur object depends on the school form, here GY. The school object works on
        // schulQuery through a plain pointer, so the query must exist first and go last.
        schulQuery = std::make_unique<db::Query>(&conn());
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        ASSERT_NE(AktSchueler, nullptr);
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        abitur = TSchueler::Als<TSchuelerAbitur>(AktSchueler->Abitur);
        ASSERT_NE(abitur, nullptr);
        ASSERT_NE(abitur->fAbiFaecher, nullptr);
        // Messages are off for most tests. The admission test switches them on because it compares
        // their texts.
        abitur->fShowMsg = false;
    }
    // googletest calls TearDown also when SetUp returned early. The order mirrors SetUp: student
    // objects first, then the school object, then the query it was given, and the base class last.
    void TearDown() override
    {
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        schulQuery.reset();
        SchuelerProgrammEnde();
        SchuelerTest::TearDown();
    }

    // Four subjects: D and M advanced (1, 2), E and BI (3, 4), all half-years marked.
    void faecher(qint64 sid)
    {
        // Row IDs are derived from the student: student 1 gets 11 to 14, in the order D, M, E, BI.
        // Tests address single rows by these numbers. Running it twice for one student needs the
        // rows deleted in between, or the IDs collide.
        const qint64 basis = sid * 10;
        exec(
            "INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, FachKrz, KursartAllg, AbiFach, P12_1, "
            "P12_2, P13_1, P13_2, R12_1, R12_2, R13_1, R13_2, AbiPruefErgebnis, Zwischenstand, "
            "MdlPflichtPruefung, MdlFreiwPruefung, MdlBestPruefung, MdlPruefErgebnis, AbiErgebnis, "
            "Zulassung) "
            "VALUES "
            "(?, ?, 1, 'D', 'LK', '1', '10', '11', '12', '13', '+', '+', '+', '+', 11, 44, '+', '+', '+', 8, "
            "40, 92), "
            "(?, ?, 2, 'M', 'LK', '2', '09', '09', '09', '09', '+', '+', '+', '+', 8, 32, '-', '-', '-', "
            "NULL, 32, 72), "
            "(?, ?, 3, 'E', 'GK', '3', '07', '07', '07', '07', '+', '+', '+', '+', 7, 28, '-', '-', '-', "
            "NULL, 28, 28), "
            "(?, ?, 4, 'BI', 'GK', '4', '06', '06', '06', '06', '+', '+', '+', '+', 6, 24, '-', '-', '-', "
            "NULL, 24, 24)",
            {basis + 1, sid, basis + 2, sid, basis + 3, sid, basis + 4, sid});
    }
    // Replaces the whole rule table. Callers pass rows of subject or group, "ABI", rule name and
    // rule text; the regulation is put in front as first column. The ASSERT leaves only this
    // helper, so a failed load is reported while the calling test runs on.
    void regeln(const QList<QVariantList> &zeilen)
    {
        db::MemTable *t = rest::DM_REST->mtblAbiInfos;
        t->emptyTable();
        QList<QVariantList> mitOrdnung;
        for (const QVariantList &z : zeilen)
            mitOrdnung << (QVariantList{QString::fromLatin1(kOrdnung)} + z);
        ASSERT_TRUE(t->loadRows(mitOrdnung));
    }
    // NULL becomes the text "NULL", so that expected values can be plain strings and a column that
    // was cleared differs from one holding an empty string.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = wert(sql, params);
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    // A column name can't be bound as a parameter, so it is put into the SQL text; the student's
    // ID is bound.
    QString abi(const char *spalte, qint64 sid = 1)
    {
        return text(
            QStringLiteral("SELECT %1 FROM SchuelerAbitur WHERE Schueler_ID=?").arg(QLatin1String(spalte)),
            {sid});
    }
    // The id is that of the row in SchuelerAbiFaecher, such as 11 for student 1's German, and not
    // the subject's Fach_ID.
    QString fach(const char *spalte, qint64 id)
    {
        return text(QStringLiteral("SELECT %1 FROM SchuelerAbiFaecher WHERE ID=?").arg(QLatin1String(spalte)),
                    {id});
    }
    // Tells whether the open row still has an unposted change. Calculations edit this dataset, and
    // an edit left behind could be posted later by a step that has nothing to do with it.
    bool zeileInBearbeitung() const
    {
        const db::DatasetState s = abitur->Datenquelle()->state();
        return s == db::DatasetState::Edit || s == db::DatasetState::Insert;
    }

    // Must outlive EigeneSchuleObj, which was built with its address.
    std::unique_ptr<db::Query> schulQuery;
    // Borrowed from AktSchueler->Abitur and set once in SetUp. It doesn't follow when a test makes
    // the student objects anew.
    TSchuelerAbitur *abitur = nullptr;
};

TEST_P(SchuelerAbiturTest, ReadingMakesTheMissingRowOnce)
{
    exec("DELETE FROM SchuelerAbitur WHERE Schueler_ID=3");
    // The first load has to add the row for student 3. Going to student 1 and back shows that the
    // second load finds this row and doesn't append another.
    for (qint64 sid : {3, 1, 3}) {
        abitur->Lese_Daten(sid);
        EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=?", {sid}), 1) << sid;
    }
    EXPECT_EQ(abi("BesondereLernleistung", 3), "-");
    EXPECT_EQ(abi("PruefungBestanden", 3), "NULL");
    EXPECT_FALSE(zeileInBearbeitung());
    EXPECT_EQ(abi("Zugelassen", 1), "+") << "an existing row stays as it is";
}

// A new student's rows are read under one lock of the file (SQLite); it goes before every message
// and by the end of the load, so another session can commit at each (a lock left standing would
// make it wait for its timeout and fail).
TEST_P(SchuelerAbiturTest, TheLoadHoldsTheFileNeitherAtItsMessagesNorAfterIt)
{
    // Without an Abitur row, student 3 takes the path that appends one, so the load both reads and
    // writes.
    exec("DELETE FROM SchuelerAbitur WHERE Schueler_ID=3");
    db::Connection andere;
    db::ConnectionParams p = conn().params();
    // The second session has to join the database the fixture already set up, so it opens with the
    // same parameters but without the "create" option.
    p.options.remove(QStringLiteral("create"));
    ASSERT_TRUE(andere.open(p)) << andere.lastErrorText().toStdString();
    // Setting the column to its own value leaves the data as it is but still needs the write lock.
    // It runs outside a transaction of its own, so it holds nothing once it returns, and false
    // means that it could not write.
    const auto andereSchreibt = [&andere] {
        return andere.execute(
            QStringLiteral("UPDATE EigeneSchule SET AnzahlAbschnitte=AnzahlAbschnitte WHERE ID=1"));
    };
    // The answerer put in here tries a foreign write at the moment a message appears, then passes
    // the request on to the former one. That one is known only when setModalAnswerer returns, so
    // vorher is declared first and captured by reference.
    int meldungen = 0, gesperrt = 0;
    ui::ModalAnswerer vorher;
    vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) {
        ++meldungen;
        if (!andereSchreibt())
            ++gesperrt;
        return vorher(r);
    });
    // Student 1 comes again at the end, so that an ordinary load is also tried after one that
    // appended a row and ended with a message.
    const struct
    {
        qint64 sid;
        const char *was;
        bool zuWenigStufen;
    } faelle[] = {
        {1, "the rows there", false},
        {2, "the subject rows rebuilt", false},
        {3, "the Abitur row appended, the grade levels missing for want of a regulation", true},
        {1, "again", false},
    };
    for (const auto &f : faelle) {
        // The list of messages is emptied for each load; otherwise the text raised for student 3
        // would still be found when student 1 is loaded again.
        gefragt.clear();
        abitur->Lese_Daten(f.sid);
        EXPECT_EQ(abitur->Wert(QStringLiteral("Schueler_ID")).toLongLong(), f.sid) << f.was;
        EXPECT_EQ(gefragt.contains(QStringLiteral("Zu wenig Abitur-Jahrgänge definiert")), f.zuWenigStufen)
            << f.was;
        // The same write after the load shows that the lock is gone once Lese_Daten has returned.
        EXPECT_TRUE(andereSchreibt()) << f.was << ": " << andere.lastErrorText().toStdString();
    }
    // Keeps the next check from passing for nothing: with no message at all, gesperrt would be 0
    // as well.
    EXPECT_GT(meldungen, 0);
    EXPECT_EQ(gesperrt, 0);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=3"), 1);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=1"), 4);
    // The answerer refers to locals of this test and has to go before they do. Since its
    // installation there are only EXPECTs, because an ASSERT would return past this line.
    ui::setModalAnswerer(vorher);
}

TEST_P(SchuelerAbiturTest, ResetsClearWhatTheLaterStagesProduce)
{
    // Gives each case the same full state. The UPDATE has no WHERE, so student 2's row is filled
    // too, and a reset that reaches beyond student 1 shows up there.
    const auto voll = [this] {
        exec("UPDATE SchuelerAbitur SET Zugelassen='+', PruefungBestanden='+', Note='2,3', "
             "GesamtPunktzahl=650, "
             "Notensprung=700, FehlendePunktzahl=50, SummeGK=200, AnzRelOK=1, Jahr=2026, Thema_PJK='Wasser', "
             "FehlStd=4");
        exec("DELETE FROM SchuelerAbiFaecher");
        faecher(1);
    };
    // The expected lists go by position: abitur follows spaltenAbi, fach11 and fach12 follow
    // spaltenFach. A new column needs a value at the same place in every case.
    struct Fall
    {
        const char *name;
        std::function<bool()> reset;
        // Expected values after the reset: Abitur row, then subject rows 11 (current) and 12.
        QStringList abitur;
        QStringList fach11, fach12;
    };
    const QStringList spaltenAbi = {"Zugelassen", "PruefungBestanden", "Note",   "Notensprung", "SummeGK",
                                    "Jahr",       "Thema_PJK",         "FehlStd"};
    const QStringList spaltenFach = {"AbiPruefErgebnis", "Zwischenstand", "MdlPflichtPruefung",
                                     "AbiErgebnis",      "Zulassung",     "R12_1"};
    // The cases differ in reach. DatenZuruecksetzen clears the results of both subject rows but
    // keeps their Zulassung and markings, and its argument decides about Thema_PJK.
    // ZwischenstandZuruecksetzen changes only the current subject and leaves the admission alone;
    // with 9 the exam result 11 is replaced, without an argument it stays. BLL_Zuruecksetzen goes
    // furthest: it also clears Jahr and Zulassung and sets the marking R12_1 to '-'.
    const QList<Fall> faelle = {
        {"DatenZuruecksetzen mit Projektkurs",
         [this] { return abitur->DatenZuruecksetzen(true); },
         {"NULL", "NULL", "NULL", "NULL", "NULL", "2026", "NULL", "4"},
         {"NULL", "NULL", "-", "NULL", "92", "+"},
         {"NULL", "NULL", "-", "NULL", "72", "+"}},
        {"DatenZuruecksetzen ohne Projektkurs",
         [this] { return abitur->DatenZuruecksetzen(false); },
         {"NULL", "NULL", "NULL", "NULL", "NULL", "2026", "Wasser", "4"},
         {"NULL", "NULL", "-", "NULL", "92", "+"},
         {"NULL", "NULL", "-", "NULL", "72", "+"}},
        {"Pruefungsergebnis 9 eingetragen",
         [this] { return abitur->ZwischenstandZuruecksetzen(9); },
         {"+", "NULL", "NULL", "NULL", "200", "2026", "Wasser", "4"},
         {"9", "NULL", "-", "NULL", "92", "+"},
         {"8", "32", "-", "32", "72", "+"}},
        {"Zwischenstand ohne Punkte",
         [this] { return abitur->ZwischenstandZuruecksetzen(); },
         {"+", "NULL", "NULL", "NULL", "200", "2026", "Wasser", "4"},
         {"11", "NULL", "-", "NULL", "92", "+"},
         {"8", "32", "-", "32", "72", "+"}},
        {"BLL_Zuruecksetzen",
         [this] { return abitur->BLL_Zuruecksetzen(1); },
         {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "Wasser", "4"},
         {"NULL", "NULL", "-", "NULL", "NULL", "-"},
         {"NULL", "NULL", "-", "NULL", "NULL", "-"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        voll();
        // The data was changed by SQL behind the object. Going through student 2 makes the load of
        // student 1 a change of student, so the test doesn't depend on whether a repeated load of
        // the same ID reads again.
        abitur->Lese_Daten(2);
        abitur->Lese_Daten(1);
        db::Query *fq = abitur->fAbiFaecher->Datenquelle();
        ASSERT_TRUE(fq->isActive());
        // Row 11 must be the current one, since ZwischenstandZuruecksetzen takes its subject from
        // the position of this dataset. Row 12 is the neighbour that has to stay unchanged there.
        ASSERT_TRUE(fq->locate(QStringLiteral("ID"), 11));
        EXPECT_TRUE(f.reset()) << abitur->Meldung().toStdString();
        for (int i = 0; i < spaltenAbi.size(); ++i)
            EXPECT_EQ(abi(qPrintable(spaltenAbi.at(i))), f.abitur.at(i)) << spaltenAbi.at(i).toStdString();
        for (int i = 0; i < spaltenFach.size(); ++i) {
            const QByteArray s = spaltenFach.at(i).toLatin1();
            EXPECT_EQ(fach(s.constData(), 11), f.fach11.at(i)) << "11 " << s.constData();
            EXPECT_EQ(fach(s.constData(), 12), f.fach12.at(i)) << "12 " << s.constData();
        }
        EXPECT_EQ(abi("Zugelassen", 2), "+") << "another student's row stays";
        // Notensprung suits all cases because each reset clears it: voll() stored 700, so a row
        // that was not read again would still show that value.
        EXPECT_EQ(abitur->Wert(QStringLiteral("Notensprung")).isNull(), true) << "the row was read again";
        EXPECT_EQ(fq->fieldByName(QStringLiteral("ID"))->asInteger(), 11) << "back on the edited subject";
    }
}

TEST_P(SchuelerAbiturTest, AbsencesOfTheLastStage)
{
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2026, 2), (3, 2025, 2)");
    // Anna's row 30 is in Q2 and counts together with her row 10 below: 12 + 5 = 17 hours, 3 + 1 =
    // 4 unexcused. Row 31 belongs to Q1; counted as well, it would give 57 and 24. Ben's row 32 is
    // in Q2 but has SemesterWertung '-'.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Jahrgang_ID, SemesterWertung, SumFehlStd, SumFehlStdU) VALUES "
         "(30, 1, 2, 0, 13, '+', 12, 3), (31, 1, 3, 0, 12, '+', 40, 20), (32, 2, 3, 0, 13, '-', 9, 9)");
    exec("UPDATE SchuelerLernabschnittsdaten SET SemesterWertung='+', SumFehlStd=5, SumFehlStdU=1 WHERE "
         "ID=10");
    // The 99 shows that the result is really written. Ben has nothing to count, and his columns
    // must become 0 instead of keeping an old value.
    exec("UPDATE SchuelerAbitur SET FehlStd=99, uFehlStd=99");
    struct Fall
    {
        qint64 sid;
        const char *fehl, *unent;
    };
    // Anna: her two Q2 sections; Ben: a Q2 section that does not count; Carl: no row.
    for (const Fall &f : {Fall{1, "17", "4"}, Fall{2, "0", "0"}}) {
        EXPECT_TRUE(abitur->FehlStundenBerechnen(f.sid));
        EXPECT_EQ(abi("FehlStd", f.sid), f.fehl) << f.sid;
        EXPECT_EQ(abi("uFehlStd", f.sid), f.unent) << f.sid;
    }
}

TEST_P(SchuelerAbiturTest, SpecialLearningAchievementRowFollowsTheFlag)
{
    abitur->Lese_Daten(1);
    const auto bllZeilen = [this] {
        return anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=1 AND Fach_ID=9");
    };
    // The flag is set by SQL, so the row is loaded again through student 2 before BLL_FAB_AEndern
    // is called; the later change back to '-' does the same.
    exec("UPDATE SchuelerAbitur SET BesondereLernleistung='+' WHERE Schueler_ID=1");
    abitur->Lese_Daten(2);
    abitur->Lese_Daten(1);
    // The argument is matched with StatistikKrz, not FachKrz: '*B' belongs to subject 9, whose
    // FachKrz 'BLL' then appears in the new row.
    EXPECT_TRUE(abitur->BLL_FAB_AEndern(QStringLiteral("*B")));
    EXPECT_TRUE(abitur->BLL_FAB_AEndern(QStringLiteral("*B")));
    EXPECT_EQ(bllZeilen(), 1) << "a second call adds nothing";
    EXPECT_EQ(text("SELECT AbiFach FROM SchuelerAbiFaecher WHERE Fach_ID=9"), "B");
    EXPECT_EQ(text("SELECT FachKrz FROM SchuelerAbiFaecher WHERE Fach_ID=9"), "BLL");
    EXPECT_EQ(text("SELECT R13_2 FROM SchuelerAbiFaecher WHERE Fach_ID=9"), "-");
    EXPECT_FALSE(abitur->BLL_FAB_AEndern(QStringLiteral("*X"))) << "no subject of that code";
    exec("UPDATE SchuelerAbitur SET BesondereLernleistung='-' WHERE Schueler_ID=1");
    abitur->Lese_Daten(2);
    abitur->Lese_Daten(1);
    // The same call removes the row once the flag is '-'. The direction comes from the Abitur row
    // and not from an argument.
    EXPECT_TRUE(abitur->BLL_FAB_AEndern(QStringLiteral("*B")));
    EXPECT_EQ(bllZeilen(), 0);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=1"), 4);
}

TEST_P(SchuelerAbiturTest, EntryPointsUseTheListRowAndNeedTheirObjects)
{
    exec("UPDATE SchuelerAbitur SET GesamtPunktzahl=650, SummeGK=200");
    // The entry points of AktSchueler take no student ID; they work on the student at whom the
    // list stands.
    listeAuf(1);
    AktSchueler->AbIDatenAktualisieren(false);
    EXPECT_EQ(abitur->fPrfOrdnung, QString::fromLatin1(kOrdnung));
    EXPECT_EQ(abi("SummeGK", 1), "NULL") << "the rebuild starts with the reset";
    EXPECT_EQ(abi("SummeGK", 2), "200");

    // Not admitted: only the reset of the result columns.
    exec("UPDATE SchuelerAbitur SET Zugelassen='-' WHERE Schueler_ID=2");
    listeAuf(2);
    // False means that no intermediate result was computed, yet the call still has an effect:
    // GesamtPunktzahl is cleared, while SummeGK and the refused admission stay.
    EXPECT_FALSE(AktSchueler->AbiZwischenstandBerechnen());
    EXPECT_EQ(abi("GesamtPunktzahl", 2), "NULL");
    EXPECT_EQ(abi("SummeGK", 2), "200");
    EXPECT_EQ(abi("Zugelassen", 2), "-");

    // A school without upper school has no Abitur objects: nothing happens.
    exec("UPDATE SchuelerAbitur SET GesamtPunktzahl=650");
    exec("UPDATE EigeneSchule SET SchulformKrz='R'");
    delete EigeneSchuleObj; // the school form is read once per session
    EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
    EigeneSchuleObj->Lese_Daten(true);
    EigeneSchuleObj->SekStufenAktualisieren();
    SchuelerObjekteErzeugen();
    // The pointer is null here, so both calls below must test it before use. They return false and
    // leave the 650 in both rows.
    ASSERT_EQ(AktSchueler->Abitur, nullptr);
    listeAuf(1);
    EXPECT_FALSE(AktSchueler->AbIDatenAktualisieren(false));
    EXPECT_FALSE(AktSchueler->AbiZwischenstandBerechnen());
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbitur WHERE GesamtPunktzahl=650"), 2);
}

TEST_P(SchuelerAbiturTest, GroupRebuildMakesTheRowAndTheSubjectRowsWithoutShowingThem)
{
    exec("DELETE FROM SchuelerAbitur WHERE Schueler_ID=3");
    // Section 13 belongs to student 3. With grade level Q2, SemesterWertung '+' and the
    // regulation, its grades are taken into the rebuild.
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=13, SemesterWertung='+', PruefOrdnung=? WHERE "
         "ID=13",
         {QString::fromLatin1(kOrdnung)});
    // The grade '2' turns into 11 points and the course type 'LK1' makes the subject the first
    // Abitur subject. The '5' in the second course supplies the one deficit.
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kursart, NotenKrz, AufZeugnis, "
         "Hochrechnung) "
         "VALUES (100, 13, 1, 'LK1', '2', '+', 0), (101, 13, 3, 'GKS', '5', '+', 0)");
    // Student 1 is shown while student 3 is rebuilt; the check further down tells whether the
    // rebuild moved the open dataset.
    abitur->Lese_Daten(1);
    {
        db::Transaction gruppenlauf(conn()); // group processing runs its students in one transaction
        ASSERT_TRUE(abitur->DatenAktualisieren(3, QString::fromLatin1(kOrdnung), true))
            << abitur->Meldung().toStdString();
        ASSERT_TRUE(gruppenlauf.commit());
    }
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=3"), 1);
    EXPECT_EQ(text("SELECT P13_1 FROM SchuelerAbiFaecher WHERE Schueler_ID=3 AND Fach_ID=1"), "11");
    EXPECT_EQ(text("SELECT AbiFach FROM SchuelerAbiFaecher WHERE Schueler_ID=3 AND Fach_ID=1"), "1");
    EXPECT_EQ(abi("Defizite_I", 3), "1") << "grade 5 gives points below 5";
    EXPECT_EQ(abitur->Wert(QStringLiteral("Schueler_ID")).toLongLong(), 1) << "the shown row stays";

    // Deleting the student's rows takes the subject rows first, nobody else's.
    EXPECT_TRUE(abitur->AlleZeilenLoeschen(3));
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=3"), 0);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=3"), 0);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=1"), 4);
}

// A group run keeps its statements and the grade-level catalogue: the rows are those of a rebuild
// without a run, and a catalogue changed between two runs counts in the second.
TEST_P(SchuelerAbiturTest, GroupRunRebuildsAsWithoutAndForgetsTheCatalogueAtItsEnd)
{
    exec("DELETE FROM SchuelerAbitur WHERE Schueler_ID=3");
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=13, SemesterWertung='+', PruefOrdnung=? WHERE "
         "ID=13",
         {QString::fromLatin1(kOrdnung)});
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kursart, NotenKrz, AufZeugnis, "
         "Hochrechnung) "
         "VALUES (100, 13, 1, 'LK1', '2', '+', 0), (101, 13, 3, 'GKS', '5', '+', 0), "
         "(102, 13, 2, 'GKM', '3-', '+', 0)");
    const QString po = QString::fromLatin1(kOrdnung);
    // Turns the subject rows into comparable text, one string per row, ordered by Fach_ID. The row
    // IDs are left out because a rebuild may assign new ones. The select is checked with EXPECT,
    // since ASSERT can't be used in a function that returns a value.
    const auto zeilen = [this] {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral("SELECT Fach_ID, FachKrz, KursartAllg, AbiFach, P13_1, S13_1, R13_1, "
                           "MdlPflichtPruefung FROM SchuelerAbiFaecher WHERE Schueler_ID=3 ORDER BY Fach_ID"),
            rs));
        QStringList z;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QStringList t;
            for (const QVariant &v : r)
                t << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            z << t.join(QLatin1Char('|'));
        }
        return z;
    };
    // Rebuilds student 3 mal times in one transaction, with or without a group run. The optional
    // lets both ways share the code; the Gruppenlauf object lives until the lambda ends, so each
    // call with mitLauf is a run of its own.
    const auto lauf = [&](bool mitLauf, int mal) {
        db::Transaction tx(conn());
        std::optional<TSchuelerAbitur::Gruppenlauf> l;
        if (mitLauf)
            l.emplace(*abitur);
        for (int i = 0; i < mal; ++i)
            EXPECT_TRUE(abitur->DatenAktualisieren(3, po, true)) << abitur->Meldung().toStdString();
        EXPECT_TRUE(tx.commit());
    };
    lauf(false, 1);
    const QStringList ohne = zeilen();
    // Three courses give three rows. Without this check, two empty lists would count as equal
    // below.
    ASSERT_EQ(ohne.size(), 3);
    const QString defizite = abi("Defizite_I", 3);
    // Three rebuilds within one run use the kept statements repeatedly. The result must equal a
    // single rebuild without a run, so nothing may pile up.
    lauf(true, 3);
    EXPECT_EQ(zeilen(), ohne);
    EXPECT_EQ(abi("Defizite_I", 3), defizite);

    // Q2 leaves the Abitur grade levels: the next run no longer takes its grades.
    exec("UPDATE EigeneSchule_Jahrgaenge SET ASDJahrgang='10' WHERE ID=13");
    // This is a new run, so it has to read the grade levels again. A catalogue kept from the run
    // before would still know ID 13 as Q2 and produce the three rows.
    lauf(true, 1);
    EXPECT_TRUE(zeilen().isEmpty());
}

// Rules of the admission: every course counts its points, the sums come from SQL rules.
QList<QVariantList> zulassungsRegeln()
{
    // A rule is either a formula, in which %0, %1 and so on stand for the values passed in, or an
    // SQL text of three lines: query, result type and result column. With the fixture data the
    // advanced courses sum to 46 + 36 = 82 and the others to 28 + 24 = 52. Four subjects with four
    // half-years are 16 courses, so AnzRelKurse gives 16 - 15 = 1, and the decision is 52 + 82 -
    // 100 = 34.
    QList<QVariantList> r = {
        {"A", "ABI", "AbiFInZulBer", "1;2;3;4"},
        {"L", "ABI", "ZulBerSumme",
         "SELECT SUM(Zulassung) AS S FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND "
         "KursartAllg='LK'\nNumber\nS"},
        {"G", "ABI", "ZulBerSumme",
         "SELECT SUM(Zulassung) AS S FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND "
         "KursartAllg<>'LK'\nNumber\nS"},
        {"A", "ABI", "AnzRelKurse", "%0 + %1 - 15"},
        {"A", "ABI", "AnzDefKurse", "IIF(%0 + %1 = 0, 1, 0)"},
        {"A", "ABI", "ZulEntscheIDung", "%0 + %1 - 100"},
    };
    // Each subject has its own set of rules. ZulBer adds the four half-years without weighting,
    // for German 10 + 11 + 12 + 13 = 46, unlike the 92 that faecher() stores. AnzahlMarkiertOK is
    // an SQL rule of type Boolean that is true if the subject's 13/1 is marked.
    for (const char *fach : {"1", "2", "3", "4"}) {
        r << QVariantList{fach, "ABI", "ZulBer", "%0 + %1 + %2 + %3"}
          << QVariantList{fach, "ABI", "DSBer", "(%0 + %1 + %2 + %3) / 4"}
          << QVariantList{fach, "ABI", "JG_DefizitBer", "12_1;12_2;13_1;13_2"}
          << QVariantList{fach, "ABI", "AnzahlMarkiertOK",
                          QStringLiteral("SELECT CASE WHEN COUNT(*) > 0 THEN 'J' ELSE 'N' END AS M FROM "
                                         "SchuelerAbiFaecher WHERE Schueler_ID=%0 AND AbiFach='") +
                              QLatin1String(fach) + QStringLiteral("' AND R13_1='+'\nBoolean\nM=\"J\"")};
    }
    return r;
}

QList<QVariantList> ersetzt(QList<QVariantList> regeln, const QString &krz, const QString &text)
{
    // The rows don't have the regulation in front yet, so the rule name is at index 2 and the text
    // at 3. Every row of that name is changed: for "ZulBerSumme" these are both the L and the G
    // rule. The list is a copy, so the caller's rules stay as they are.
    for (QVariantList &r : regeln)
        if (r.at(2).toString() == krz)
            r[3] = text;
    return regeln;
}

TEST_P(SchuelerAbiturTest, AdmissionChainAndItsMessage)
{
    const QString markiert = QStringLiteral("Falsche Anzahl Markierter Kurse im 3. oder 4. AbiturFach");
    struct Fall
    {
        const char *name;
        QString aenderung; // SQL on the subject rows before the stage
        QString krz, text; // a rule replaced
        bool ergebnis;
        // Zugelassen, SummeGK, SummeLK, AnzRelOK (no reset clears it: 7 before), SummenOK, AnzDefGK
        QStringList werte;
        QString meldung;
    };
    // Each case stops the chain at another point, which the columns show. With E unmarked in 13/1
    // its sum is 21, so SummeGK is 21 + 24 = 45 and AnzRelOK keeps its 7. With 3 points in BI the
    // sum is 28 + 21 = 49 and one deficit is counted. SummenOK gets a value only if the last
    // decision is reached: 34, or 134 - 200 = -66. A refused admission still returns true; false
    // is for rules that can't be evaluated.
    const QList<Fall> faelle = {
        {"zugelassen", {}, {}, {}, true, {"+", "52", "82", "1", "34", "0"}, {}},
        {"3. Fach in 13/1 nicht markiert",
         "UPDATE SchuelerAbiFaecher SET R13_1='-' WHERE ID=13",
         {},
         {},
         true,
         {"-", "45", "82", "7", "NULL", "0"},
         markiert},
        {"zu wenige Kurse", {}, "AnzRelKurse", "0", true, {"-", "52", "82", "0", "NULL", "0"}, {}},
        {"ein Defizit zu viel",
         "UPDATE SchuelerAbiFaecher SET P13_2='03' WHERE ID=14",
         {},
         {},
         true,
         {"-", "49", "82", "1", "NULL", "1"},
         {}},
        {"Summe zu klein",
         {},
         "ZulEntscheIDung",
         "%0 + %1 - 200",
         true,
         {"-", "52", "82", "1", "-66", "0"},
         {}},
        // A rule without a number admits nobody and leaves the reset values.
        {"Regel ohne Zahl",
         {},
         "ZulEntscheIDung",
         "0/0",
         false,
         {"NULL", "NULL", "NULL", "7", "NULL", "NULL"},
         "ZulEntscheIDung"},
        {"schreibende SQL-Regel",
         {},
         "ZulBerSumme",
         "DELETE FROM SchuelerAbiFaecher\nNumber\nS",
         false,
         {"NULL", "NULL", "NULL", "7", "NULL", "NULL"},
         "ZulBerSumme"},
    };
    const char *spalten[] = {"Zugelassen", "SummeGK", "SummeLK", "AnzRelOK", "SummenOK", "AnzDefGK"};
    abitur->fShowMsg = true;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        exec("DELETE FROM SchuelerAbiFaecher");
        faecher(1);
        // These start values can be told from results: 1 and 7 differ from what the calculation
        // stores, so it is visible whether a column was reset, written or left alone.
        exec("UPDATE SchuelerAbitur SET Zugelassen='+', SummeGK=1, AnzRelOK=7, SummenOK=7");
        if (!f.aenderung.isEmpty())
            exec(f.aenderung);
        regeln(f.krz.isEmpty() ? zulassungsRegeln() : ersetzt(zulassungsRegeln(), f.krz, f.text));
        // Student 2 is the loaded one, so ZulassungBerechnen has to bring up student 1 itself. The
        // check of the shown row below relies on that.
        abitur->Lese_Daten(2);
        gefragt.clear();
        EXPECT_EQ(abitur->ZulassungBerechnen(1, QString::fromLatin1(kOrdnung)), f.ergebnis)
            << abitur->Meldung().toStdString() << " / " << gefragt.join('|').toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(abi(spalten[i]), f.werte.at(i)) << spalten[i];
        EXPECT_FALSE(zeileInBearbeitung()) << "no pending edit after the stage";
        EXPECT_EQ(abitur->Wert(QStringLiteral("Zugelassen")).toString(),
                  f.werte.first() == QLatin1String("NULL") ? QString() : f.werte.first())
            << "the row shows what was stored";
        if (f.meldung.isEmpty()) {
            EXPECT_FALSE(gefragt.join(QLatin1Char('|')).contains(QLatin1String("Regel")))
                << gefragt.join('|').toStdString();
        } else {
            EXPECT_TRUE(gefragt.join(QLatin1Char('|')).contains(f.meldung))
                << gefragt.join('|').toStdString();
        }
        // Matters most for the rule with the DELETE: the text must be refused before it runs, so
        // all four rows are still there.
        EXPECT_EQ(anzahl("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=1"), 4);
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_P(SchuelerAbiturTest, RefusedPostOfTheAdmissionLeavesNoPendingEdit)
{
    // The rules are complete, so the calculation gets as far as storing its result and fails only
    // at the post.
    regeln(zulassungsRegeln());
    exec("UPDATE SchuelerAbitur SET Zugelassen='+', Thema_PJK=NULL");
    // A required column left empty makes the post fail after every value was set.
    abitur->RequiredFields = QStringLiteral("Thema_PJK");
    abitur->Lese_Daten(2);
    EXPECT_FALSE(abitur->ZulassungBerechnen(1, QString::fromLatin1(kOrdnung)));
    EXPECT_FALSE(zeileInBearbeitung());
    EXPECT_EQ(abitur->Wert(QStringLiteral("SummeGK")).isNull(), true) << "no partial values shown";
    EXPECT_EQ(abi("SummeGK"), "NULL");
    // The '+' from above is gone because the reset is stored on its own before the calculation;
    // the failed post doesn't bring it back.
    EXPECT_EQ(abi("Zugelassen"), "NULL") << "the reset stays, nothing half-written";
    EXPECT_FALSE(conn().inTransaction());
    // The next state check has nothing to post.
    EXPECT_TRUE(abitur->ZustandPruefen());
    EXPECT_EQ(abi("SummeGK"), "NULL");
}

// Rules of the results: intermediate result four times the exam, final result the intermediate one.
QList<QVariantList> ergebnisRegeln(const QString &notensprung)
{
    // Exam results 11, 8, 7 and 6 times four give 44, 32, 28 and 24, together 128. With the sums
    // 200 and 322 that the tests store, GesPunktZahl is 650. Three results reach 25, two of them
    // in advanced courses, so PruefBest holds with %0 = 2 and %1 = 3.
    QList<QVariantList> r = {
        {"A", "ABI", "AnzKurseMinPKt",
         "SELECT COUNT(*) AS N FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND AbiErgebnis >= "
         "25\nNumber\nN"},
        {"A", "ABI", "AnzLKurseMinPKt",
         "SELECT COUNT(*) AS N FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND AbiErgebnis >= 25 AND "
         "AbiFach IN "
         "('1', '2')\nNumber\nN"},
        {"A", "ABI", "SummeGesErg",
         "SELECT SUM(AbiErgebnis) AS S FROM SchuelerAbiFaecher WHERE Schueler_ID=%0\nNumber\nS"},
        {"A", "ABI", "PruefBest", "IIF((%0 >= 2) AND (%1 >= 3), 1, 0)"},
        {"A", "ABI", "GesPunktZahl", "%0 + %1 + %2"},
        {"A", "ABI", "GesNote", "2.3333"},
        {"A", "ABI", "Notensprung", notensprung},
    };
    for (const char *fach : {"1", "2", "3", "4"})
        r << QVariantList{fach, "ABI", "ZwStand", "%0 * 4"} << QVariantList{fach, "ABI", "GesErg", "%0"};
    return r;
}

TEST_P(SchuelerAbiturTest, FinalResultWithAndWithoutPassDecision)
{
    // The pass decision needs an entry for the regulation here: the 'AHR' of this row is what
    // appears as Abschluss in the student's section.
    db::MemTable *o = rest::DM_REST->mtblPruefOrd_Optionen;
    ASSERT_TRUE(o->loadRows({
        {"GY", kOrdnung, "AHR", "A", "", "", "ABI", "", "Abitur", "-Q2-", "", "", 1, 0, 0},
    }));
    struct Fall
    {
        const char *notensprung;
        bool mitbest;
        // PruefungBestanden, GesamtPunktzahl, Note, Notensprung, FehlendePunktzahl, Abschluss
        QStringList werte;
    };
    // The rule's number is the total needed for the next better grade: 700 leaves 700 - 650 = 50
    // points missing, and 2.3 * 300 = 690 leaves 40. The values 0.4 and 0 give no such total, so
    // both columns stay NULL. Only the case with mitbest sets PruefungBestanden and Abschluss.
    const Fall faelle[] = {
        {"0.4", false, {"NULL", "650", "2,3", "NULL", "NULL", "NULL"}},
        {"700", false, {"NULL", "650", "2,3", "700", "50", "NULL"}},
        // the grade text "2,3" reaches the rule as 2.3, whatever the process locale
        {"%0 * 300", false, {"NULL", "650", "2,3", "690", "40", "NULL"}},
        {"0", true, {"+", "650", "2,3", "NULL", "NULL", "AHR"}},
    };
    const QLocale vorher;
    QLocale::setDefault(QLocale::c()); // the grade text has its comma whatever the process locale
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.notensprung);
        exec("DELETE FROM SchuelerAbiFaecher");
        faecher(1);
        // faecher() stores 40 for German. Clearing the column makes sure that the 44 checked below
        // was computed.
        exec("UPDATE SchuelerAbiFaecher SET AbiErgebnis=NULL");
        exec("UPDATE SchuelerAbitur SET Zugelassen='+', SummeGK=200, SummeLK=322, PruefungBestanden=NULL");
        exec("UPDATE SchuelerLernabschnittsdaten SET Abschluss=NULL");
        regeln(ergebnisRegeln(QString::fromLatin1(f.notensprung)));
        abitur->Lese_Daten(2);
        EXPECT_TRUE(abitur->AbiErgebnisBerechnen(1, QString::fromLatin1(kOrdnung), f.mitbest))
            << abitur->Meldung().toStdString();
        const char *spalten[] = {"PruefungBestanden", "GesamtPunktzahl", "Note", "Notensprung",
                                 "FehlendePunktzahl"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(abi(spalten[i]), f.werte.at(i)) << spalten[i];
        EXPECT_EQ(text("SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=10"), f.werte.at(5));
        EXPECT_EQ(fach("AbiErgebnis", 11), "44");
        EXPECT_FALSE(zeileInBearbeitung());
    }

    // The default locale applies to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(vorher);

    // Not admitted: nothing is computed.
    exec("UPDATE SchuelerAbitur SET Zugelassen='-', GesamtPunktzahl=NULL");
    abitur->Lese_Daten(2);
    EXPECT_FALSE(abitur->AbiErgebnisBerechnen(1, QString::fromLatin1(kOrdnung), true));
    EXPECT_EQ(abi("GesamtPunktzahl"), "NULL");
}

TEST_P(SchuelerAbiturTest, IntermediateResultFromTheListRow)
{
    regeln(ergebnisRegeln(QStringLiteral("0")));
    // Without oral exams and earlier results, only the written exam results are left, and the
    // totals must come from these.
    exec("UPDATE SchuelerAbiFaecher SET Zwischenstand=NULL, AbiErgebnis=NULL, MdlPflichtPruefung='-', "
         "MdlFreiwPruefung='-', MdlBestPruefung='-', MdlPruefErgebnis=NULL");
    exec("UPDATE SchuelerAbitur SET Zugelassen='+', SummeGK=200, SummeLK=322, PruefungBestanden='+'");
    listeAuf(1);
    EXPECT_TRUE(AktSchueler->AbiZwischenstandBerechnen()) << abitur->Meldung().toStdString();
    EXPECT_EQ(fach("Zwischenstand", 11), "44");
    EXPECT_EQ(fach("AbiPruefErgebnis", 11), "11") << "the exam result survives the reset";
    EXPECT_EQ(fach("AbiErgebnis", 14), "24");
    EXPECT_EQ(abi("GesamtPunktzahl"), "650");
    // The '+' stored above has to go: once the intermediate result is computed anew, an earlier
    // pass decision no longer holds.
    EXPECT_EQ(abi("PruefungBestanden"), "NULL") << "no pass decision yet";
    EXPECT_FALSE(zeileInBearbeitung());
}

// Each test runs once per database kind, and kindName supplies the name shown for it.
INSTANTIATE_TEST_SUITE_P(Kinds, SchuelerAbiturTest, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);

} // namespace
