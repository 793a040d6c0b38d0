// The teacher data module on a real school database of either kind: hour sums of a term row,
// the teaching tables with their edit rules, and the initial passwords.

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/startmodules.h"
#include "masterdata/dml.h"
#include "masterdata/schulfach.h"
#include "masterdata/tests/katalogtestsupport.h"
#include "students/dm2.h"

namespace {

using katalogtest::Definition;

// Sets up teacher 7, the term sja and a TDML working on them. The helpers insert subjects,
// students and grade rows; the tests then call the module and compare its in-memory tables or the
// database. Rights are simulated through a list the tests can change at any time.
class DmlTest : public katalogtest::KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests read sums and rows without naming a teacher or term, so rows already in these
        // tables would spoil the results.
        for (const char *t :
             {"LehrerAbschnittsdaten", "LehrerMehrleistung", "LehrerEntlastung", "LehrerAnrechnung",
              "SchuelerLeistungsdaten", "Kurse", "KursLehrer", "LehrerNotenmodulCredentials",
              "LehrerLernplattform", "CredentialsLernplattformen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        sja = eigeneSchule(QStringLiteral("GY"));
        exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname) values (7, 'MUE', 'Müller')"));
        lehrer = std::make_unique<db::Query>(&conn());
        lehrer->setSql(QStringLiteral("select * from K_Lehrer where ID=7"));
        ASSERT_TRUE(lehrer->open());
        dml = std::make_unique<TDML>(&conn());
        // The module only gets a raw pointer to the teacher query; the fixture keeps ownership and
        // must keep the query alive longer than the module.
        dml->lehrerDaten = lehrer.get();
        // The list is looked up on each call, so a test can change the rights without building the
        // module anew.
        dml->hatRecht = [this](int r) { return rechte.contains(r); };
    }
    void TearDown() override
    {
        // The module goes first because it still points to the teacher query; both go before the
        // base class tears down.
        dml.reset();
        lehrer.reset();
        KatalogTest::TearDown();
    }

    // Subjects (ID, sort number) and the subject object over them.
    void faecher(const std::vector<std::pair<int, int>> &rows)
    {
        // The abbreviation is made from the ID: subject 1 becomes "F1".
        for (const auto &[id, sort] : rows)
            exec(
                QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, Sortierung) values (?, ?, ?)"),
                {id, QStringLiteral("F%1").arg(id), sort});
        // Puts the subject object in place under the name "FachObjekt" and opens its query on the
        // rows just inserted. Tests that load class teaching call this helper first, since the
        // loaded rows depend on the subjects the school keeps.
        TSchulFach *f = objekt<TSchulFach>(Definition{QStringLiteral("FachObjekt"),
                                                      QStringLiteral("EigeneSchule_Faecher"),
                                                      {},
                                                      {},
                                                      {},
                                                      QStringLiteral("ID"),
                                                      {},
                                                      {}},
                                           QStringLiteral("FachObjekt"));
        f->Datenquelle()->setSql(QStringLiteral("select * from EigeneSchule_Faecher"));
        ASSERT_TRUE(f->Datenquelle()->open());
    }
    // A class with one student of the term; returns the learning section's ID.
    int schueler(int id, int klasse, const QString &klassenName, int status = 2,
                 const QString &geloescht = "-", const QString &orgForm = {}, int geschlecht = 3,
                 int term = 0)
    {
        // The class is inserted only once, so several students can share it; for a class that
        // exists the name and the term passed in don't change its row.
        if (!wert(QStringLiteral("select count(*) from Klassen where ID=?"), {klasse}).toInt())
            exec(
                QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values (?, ?, ?)"),
                {klasse, klassenName, term ? term : sja});
        exec(QStringLiteral("insert into Schueler (ID, Status, Geloescht, Geschlecht) values (?, ?, ?, ?)"),
             {id, status, geloescht, geschlecht});
        // The section gets the student's ID. Term 0 stands for sja, and an empty organisation form
        // is stored as null.
        exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, WechselNr, "
                            "Schuljahresabschnitts_ID, Klassen_ID, OrgFormKrz) values (?, ?, 0, ?, ?, ?)"),
             {id, id, term ? term : sja, klasse, orgForm.isEmpty() ? QVariant() : QVariant(orgForm)});
        return id;
    }
    // Adds a grade row for teacher 7. With zusatz set, the teacher and the hours move to the
    // extra-teacher columns: std 2 gives Wochenstunden 0, no Fachlehrer_ID, Zusatzkraft_ID 7 and
    // WochenstdZusatzkraft 2.
    void leistung(int id, int abschnitt, int fach, int std, const QString &vorherAbgeschl = "-",
                  bool zusatz = false)
    {
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                            "Wochenstunden, Zusatzkraft_ID, WochenstdZusatzkraft, VorherAbgeschl) values "
                            "(?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, abschnitt, fach, zusatz ? QVariant() : QVariant(7), zusatz ? 0 : std,
              zusatz ? QVariant(7) : QVariant(), zusatz ? std : 0, vorherAbgeschl});
    }
    // Reads the named fields of all visible rows in the dataset's current order. The cursor is
    // left at the end, so callers must position it again before using the current row.
    static QList<QVariantList> zeilen(db::Dataset *d, const QStringList &felder)
    {
        QList<QVariantList> out;
        for (d->first(); !d->eof(); d->next()) {
            QVariantList row;
            for (const QString &f : felder)
                row << d->fieldByName(f)->value();
            out << row;
        }
        return out;
    }

    int sja = 0;
    // Empty by default, which means no rights at all.
    QList<int> rechte;
    std::unique_ptr<db::Query> lehrer;
    // Declared after the query it points to, so it is also destroyed before it.
    std::unique_ptr<TDML> dml;
};

// The remaining hours are target plus additional hours, less reductions, credits and teaching. In
// the second case 25.5 + 2.5 - 2 - 0.25 - 20 gives 5.75.
TEST_P(DmlTest, HourSumsOfATermRow)
{
    struct Fall
    {
        const char *name;
        // gespeichertU is what the term row holds beforehand, u is what the call passes in.
        double soll, gespeichertU, u;
        std::vector<double> mehr, entl, anr;
        double erwartetU, erwartetR;
    };
    // A negative u means "not given", and the stored hours are used instead: 25.5 + 1 - 21 = 5.5
    // in the third case and 10 - 3 - 4 = 3 in the fourth.
    const Fall faelle[] = {
        {"no side rows", 25.5, 0, 20, {}, {}, {}, 20, 5.5},
        {"side rows, teaching given", 25.5, 0, 20, {1.5, 1}, {2}, {0.25}, 20, 5.75},
        {"teaching not given keeps the stored hours", 25.5, 21, -1, {1}, {}, {}, 21, 5.5},
        {"negative teaching hours keep the stored hours", 10, 4, -0.5, {}, {}, {3}, 4, 3},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The cases share term row 50, so everything from the case before has to go first.
        exec(QStringLiteral("delete from LehrerAbschnittsdaten"));
        exec(QStringLiteral("delete from LehrerMehrleistung"));
        exec(QStringLiteral("delete from LehrerEntlastung"));
        exec(QStringLiteral("delete from LehrerAnrechnung"));
        // Additional and remaining hours start at 9, a value no case expects, so a column that is
        // not rewritten shows up as a failure.
        exec(QStringLiteral(
                 "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                 "PflichtstdSoll, UnterrichtsStd, MehrleistungStd, RestStd) values (50, 7, ?, ?, ?, 9, 9)"),
             {sja, f.soll, f.gespeichertU});
        // One counter serves all three side tables, which keeps the IDs unique within each.
        int id = 100;
        for (double v : f.mehr)
            exec(QStringLiteral("insert into LehrerMehrleistung (ID, Abschnitt_ID, MehrleistungsgrundKrz, "
                                "MehrleistungStd) values (?, 50, 'X', ?)"),
                 {id++, v});
        for (double v : f.entl)
            exec(QStringLiteral("insert into LehrerEntlastung (ID, Abschnitt_ID, EntlastungsgrundKrz, "
                                "EntlastungStd) values (?, 50, 'X', ?)"),
                 {id++, v});
        for (double v : f.anr)
            exec(QStringLiteral("insert into LehrerAnrechnung (ID, Abschnitt_ID, AnrechnungsgrundKrz, "
                                "AnrechnungStd) values (?, 50, 'X', ?)"),
                 {id++, v});
        ASSERT_TRUE(dml->StundenSummenBerechnen(7, sja, f.u));
        // The expected sums are built from the case itself; an empty list gives 0, so missing side
        // rows must be stored as 0 and not left at the old value.
        double m = 0, e = 0, a = 0;
        for (double v : f.mehr)
            m += v;
        for (double v : f.entl)
            e += v;
        for (double v : f.anr)
            a += v;
        EXPECT_DOUBLE_EQ(wert(QStringLiteral("select MehrleistungStd from LehrerAbschnittsdaten")).toDouble(),
                         m);
        EXPECT_DOUBLE_EQ(wert(QStringLiteral("select EntlastungStd from LehrerAbschnittsdaten")).toDouble(),
                         e);
        EXPECT_DOUBLE_EQ(wert(QStringLiteral("select AnrechnungStd from LehrerAbschnittsdaten")).toDouble(),
                         a);
        EXPECT_DOUBLE_EQ(wert(QStringLiteral("select UnterrichtsStd from LehrerAbschnittsdaten")).toDouble(),
                         f.erwartetU);
        EXPECT_DOUBLE_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten")).toDouble(),
                         f.erwartetR);
    }
}

TEST_P(DmlTest, NoTermRowGivesFalseAndWritesNothing)
{
    // The only row belongs to another term. Had it been used by mistake, 20 - 10 would have turned
    // its stored 3 into 10.
    exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                        "PflichtstdSoll, RestStd) values (50, 7, ?, 20, 3)"),
         {sja + 1000});
    EXPECT_FALSE(dml->StundenSummenBerechnen(7, sja, 10));
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten")).toDouble(), 3);
}

TEST_P(DmlTest, AFailedUpdateIsShownAndTheTermRowsAreReadAgain)
{
    exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                        "PflichtstdSoll, RestStd) values (50, 7, ?, 20, 3)"),
         {sja});
    // The parameter is called ID but takes the teacher's ID, 7; the term row itself has ID 50.
    dml->qryAbschnitte->setParam(QStringLiteral("ID"), 7);
    ASSERT_TRUE(dml->qryAbschnitte->open());
    // Lets every update of a term row fail, written once for each database.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_updsperre before update on LehrerAbschnittsdaten for each row "
            "signal sqlstate '45000' set message_text='Ändern gesperrt'"));
    else
        exec(QStringLiteral("create trigger test_updsperre before update on LehrerAbschnittsdaten begin "
                            "select raise(abort, 'Ändern gesperrt'); end"));
    meldungen.clear();
    // The result is true although the update fails: it tells that a term row was found, while the
    // error reaches the user as a message.
    EXPECT_TRUE(dml->StundenSummenBerechnen(7, sja, 10));
    // Dropped before the first ASSERT, which could otherwise leave the test with the trigger still
    // in place.
    exec(QStringLiteral("drop trigger test_updsperre"));
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].text.contains(QStringLiteral("Ändern gesperrt")))
        << meldungen[0].text.toStdString();
    // The refused update leaves the stored 3, not the computed 10.
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten")).toDouble(), 3);
    // The query must be open again and stand on row 50, so a page bound to it still has its data.
    EXPECT_TRUE(dml->qryAbschnitte->isActive());
    EXPECT_EQ(dml->qryAbschnitte->fieldByName(QStringLiteral("ID"))->asInteger(), 50);
}

TEST_P(DmlTest, DeletingAReductionRecomputesAtOnce)
{
    exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                        "PflichtstdSoll, UnterrichtsStd) values (50, 7, ?, 25, 20)"),
         {sja});
    exec(QStringLiteral("insert into LehrerEntlastung (ID, Abschnitt_ID, EntlastungsgrundKrz, EntlastungStd) "
                        "values (60, 50, 'X', 2)"));
    // Opening the term rows also opens the side tables for the current row, which is why the
    // reductions are active below without a call of their own.
    dml->qryAbschnitte->setParam(QStringLiteral("ID"), 7);
    ASSERT_TRUE(dml->qryAbschnitte->open()) << dml->qryAbschnitte->lastError().toStdString();
    ASSERT_TRUE(dml->qryLehrerEntlastung->isActive());
    ASSERT_EQ(dml->qryLehrerEntlastung->recordCount(), 1);
    EXPECT_EQ(dml->qryLehrerEntlastung->fieldByName(QStringLiteral("Kuerzel"))->asString(),
              QStringLiteral("X"));
    ASSERT_TRUE(dml->qryLehrerEntlastung->remove()) << dml->qryLehrerEntlastung->lastError().toStdString();
    // With the reduction gone, 25 - 20 leaves 5. The teaching hours were not given by anyone, so
    // the stored 20 must survive the recomputation.
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("select UnterrichtsStd from LehrerAbschnittsdaten")).toDouble(), 20);
    // A new row hangs off the current term row; its post recomputes too.
    ASSERT_TRUE(dml->qryLehrerEntlastung->append());
    // The link to term row 50 is filled in on append; the test sets only the remaining fields.
    EXPECT_EQ(dml->qryLehrerEntlastung->fieldByName(QStringLiteral("Abschnitt_ID"))->asInteger(), 50);
    dml->qryLehrerEntlastung->fieldByName(QStringLiteral("ID"))->setValue(61);
    dml->qryLehrerEntlastung->fieldByName(QStringLiteral("EntlastungsgrundKrz"))
        ->setValue(QStringLiteral("Y"));
    dml->qryLehrerEntlastung->fieldByName(QStringLiteral("EntlastungStd"))->setValue(1.5);
    ASSERT_TRUE(dml->qryLehrerEntlastung->post()) << dml->qryLehrerEntlastung->lastError().toStdString();
    // 25 - 1.5 - 20 = 3.5.
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten")).toDouble(), 3.5);
    // The term row is written through its own statements.
    ASSERT_TRUE(dml->qryAbschnitte->edit());
    dml->qryAbschnitte->fieldByName(QStringLiteral("StammschulNr"))->setValue(QStringLiteral("123456"));
    ASSERT_TRUE(dml->qryAbschnitte->post()) << dml->qryAbschnitte->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("select StammschulNr from LehrerAbschnittsdaten")).toString(),
              QStringLiteral("123456"));
}

TEST_P(DmlTest, ClassTeachingByLessonLength)
{
    // Subject 2 has the lower sort number, so it must come before subject 1 in the result.
    faecher({{1, 20}, {2, 10}});
    const int a = schueler(1, 11, QStringLiteral("5a"));
    leistung(1, a, 1, 3);
    leistung(2, a, 2, 2);
    const int b = schueler(2, 12, QStringLiteral("5b"));
    leistung(3, b, 1, 3);
    struct Fall
    {
        int dauer;
        double wstd;
    };
    // Hours are counted in units of 45 minutes: three lessons of 60 minutes give 3 * 60 / 45 = 4,
    // three of 30 minutes give 2. A length of 0 is treated as 45.
    for (const Fall f : {Fall{45, 3.0}, Fall{0, 3.0}, Fall{60, 4.0}, Fall{30, 2.0}}) {
        SCOPED_TRACE(f.dauer);
        exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=?"), {f.dauer});
        // Set by hand so that the check after loading proves that loading clears it.
        dml->FModified = true;
        db::Query *fq = FachObjekt()->Datenquelle();
        // The last row is a position that a careless walk through the subjects would lose.
        fq->last();
        const int zeile = fq->recNo();
        dml->KlassenUnterrichtHolen(sja, false);
        EXPECT_FALSE(dml->FModified);
        // The subject object's current row stays where it was.
        EXPECT_EQ(fq->recNo(), zeile);
        // Subject order first, then class name.
        const QList<QVariantList> erwartet{
            {2, QStringLiteral("5a"), 11, f.wstd * 2 / 3, QStringLiteral("?"), 10},
            {1, QStringLiteral("5a"), 11, f.wstd, QStringLiteral("?"), 20},
            {1, QStringLiteral("5b"), 12, f.wstd, QStringLiteral("?"), 20}};
        // Freshly loaded rows carry the mark "?". The rows for 5a in subject 2 have two lessons
        // instead of three, hence two thirds of the hours.
        EXPECT_EQ(zeilen(dml->mdKU, {"Fach_ID", "Klasse", "Klasse_ID", "WStd", "Modified", "FSortierung"}),
                  erwartet);
    }
}

// Each class has one reason to appear or not, so the list of class names shows which rule took
// effect.
TEST_P(DmlTest, ClassTeachingRules)
{
    faecher({{1, 1}});
    const int a = schueler(1, 11, QStringLiteral("5a"));
    leistung(1, a, 1, 3);
    const int b = schueler(2, 12, QStringLiteral("5b"));
    leistung(2, b, 1, 3, QStringLiteral("+"));              // completed in an earlier section
    leistung(3, b, 99, 3);                                  // a subject the school does not keep
    const int c = schueler(3, 13, QStringLiteral("5c"), 8); // no active student
    leistung(4, c, 1, 3);
    const int d = schueler(4, 14, QStringLiteral("5d"), 2, QStringLiteral("+")); // deleted
    leistung(5, d, 1, 3);
    // The forms "E" and "A" differ only in their effect at a vocational college; other school
    // types ignore them.
    const int e = schueler(5, 15, QStringLiteral("BK1"), 2, QStringLiteral("-"), QStringLiteral("E"));
    const int g = schueler(6, 16, QStringLiteral("BK2"), 2, QStringLiteral("-"), QStringLiteral("A"));
    leistung(8, g, 1, 3);
    leistung(6, e, 1, 3);
    leistung(7, e, 1, 2, QStringLiteral("-"), true); // extra teacher

    struct Fall
    {
        const char *name;
        const char *schulform;
        int abschnitt;
        QStringList klassen;
    };
    // Class 5b has only a completed row and one in unknown subject 99. The completed row counts in
    // the first section and drops out in the second, and subject 99 does not bring the class back.
    // 5c and 5d never appear, as their students are not active or are deleted.
    const Fall faelle[] = {
        {"first of two sections", "GY", 1, {"5a", "5b", "BK1", "BK2"}},
        {"second of two sections", "GY", 2, {"5a", "BK1", "BK2"}},
        {"vocational college leaves out E, F and P", "BK", 1, {"5a", "5b", "BK2"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The section number is changed in the term row itself, so the same grade rows can be
        // judged as first and as second section.
        exec(QStringLiteral("update Schuljahresabschnitte set Abschnitt=? where ID=?"), {f.abschnitt, sja});
        schulformSetzen(QString::fromLatin1(f.schulform));
        // With true the extra-teacher rows are loaded as well, into mdKZU.
        dml->KlassenUnterrichtHolen(sja, true);
        QStringList klassen;
        for (const QVariantList &r : zeilen(dml->mdKU, {"Klasse"}))
            klassen << r[0].toString();
        EXPECT_EQ(klassen, f.klassen);
        // Extra-teacher rows count whatever the organisation form.
        EXPECT_EQ(zeilen(dml->mdKZU, {"Klasse", "WStd"}),
                  (QList<QVariantList>{{QStringLiteral("BK1"), 2.0}}));
    }
    // Without extra-teacher rows asked for, the earlier ones stay.
    exec(QStringLiteral("delete from SchuelerLeistungsdaten where ID=7"));
    // Row 7 is gone from the database, so the one record still in mdKZU can only come from the
    // last load with true.
    dml->KlassenUnterrichtHolen(sja, false);
    EXPECT_EQ(dml->mdKZU->recordCount(), 1);
}

// The class-teaching hours in their display format "0.00", German, and typed back as shown.
TEST_P(DmlTest, ClassTeachingHoursShowTwoDecimals)
{
    faecher({{1, 1}});
    const int a = schueler(1, 11, QStringLiteral("5a"));
    leistung(1, a, 1, 3);
    dml->KlassenUnterrichtHolen(sja, false);
    // the extra teachers' rows are shown alike
    EXPECT_EQ(dml->mdKZU->displayFormat(QStringLiteral("WStd")), QStringLiteral("0.00"));
    {
        db::MemTable *t = dml->mdKU;
        ASSERT_FALSE(t->isEmpty());
        ASSERT_TRUE(t->first());
        // Going through the model takes the same path as a grid: the typed text is parsed and the
        // value is formatted for display.
        db::DatasetModel m(t);
        const int c = m.columnForField(QStringLiteral("WStd"));
        ASSERT_GE(c, 0);
        const QModelIndex i = m.index(t->currentRow(), c);
        const struct
        {
            const char *getippt;
            double gespeichert;
            const char *gezeigt;
        } faelle[] = {{"20,5", 20.5, "20,50"}, {"3", 3.0, "3,00"}, {"0,25", 0.25, "0,25"}};
        for (const auto &fall : faelle) {
            SCOPED_TRACE(fall.getippt);
            ASSERT_TRUE(m.setData(i, QString::fromLatin1(fall.getippt), Qt::EditRole));
            // setData may leave the row in edit state; posting is only valid in that case.
            if (t->state() != db::DatasetState::Browse)
                ASSERT_TRUE(t->post()) << t->lastError().toStdString();
            EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("WStd"))->asFloat(), fall.gespeichert);
            // The index is built anew because the current row may have moved with the post.
            EXPECT_EQ(m.index(t->currentRow(), c).data(Qt::DisplayRole).toString(),
                      QString::fromLatin1(fall.gezeigt));
        }
    }
}

TEST_P(DmlTest, EditRulesAndMarks)
{
    faecher({{1, 1}, {2, 2}});
    const int a = schueler(1, 11, QStringLiteral("5a"));
    leistung(1, a, 1, 3);
    leistung(2, a, 2, 2);
    dml->KlassenUnterrichtHolen(sja, false);
    db::MemTable *t = dml->mdKU;
    ASSERT_EQ(t->recordCount(), 2);

    // Editing the hours marks the row.
    ASSERT_TRUE(t->first());
    ASSERT_TRUE(t->edit());
    t->fieldByName(QStringLiteral("WStd"))->setValue(5.0);
    ASSERT_TRUE(t->post());
    // "E" stands on a loaded row that was changed, and the table as a whole counts as modified.
    EXPECT_EQ(t->fieldByName(QStringLiteral("Modified"))->asString(), QStringLiteral("E"));
    EXPECT_TRUE(dml->FModified);

    // Class and subject stay as loaded.
    meldungen.clear();
    ASSERT_TRUE(t->edit());
    // Subject 2 exists and is valid, so the refusal comes from the rule and not from a bad value.
    t->fieldByName(QStringLiteral("Fach_ID"))->setValue(2);
    EXPECT_FALSE(t->post());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].text, QStringLiteral("Klasse und Fach können hier nicht geändert werden"));
    // After the refused post the field shows the old subject again, while the hours keep the 5.0
    // posted before.
    EXPECT_EQ(t->fieldByName(QStringLiteral("Fach_ID"))->asInteger(), 1);
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("WStd"))->asFloat(), 5.0);

    // A new row is marked "I" and gets its class name.
    ASSERT_TRUE(t->append());
    // Only the class ID is set; the name "5a" checked below is looked up by the module.
    t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(11);
    t->fieldByName(QStringLiteral("Fach_ID"))->setValue(2);
    t->fieldByName(QStringLiteral("WStd"))->setValue(1.0);
    ASSERT_TRUE(t->post()) << t->lastError().toStdString();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Modified"))->asString(), QStringLiteral("I"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Klasse"))->asString(), QStringLiteral("5a"));
    EXPECT_EQ(t->recordCount(), 3);

    // A row marked deleted is hidden and stays for the save.
    ASSERT_TRUE(t->first());
    ASSERT_TRUE(t->edit());
    t->fieldByName(QStringLiteral("Modified"))->setValue(QStringLiteral("D"));
    ASSERT_TRUE(t->post());
    // Two loaded rows and one new one make three; the marked one disappears from view only.
    EXPECT_EQ(t->recordCount(), 2);
    // Switching the filter off proves that the row is still in the table, where a save can find
    // it.
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 3);
    t->setFiltered(true);
}

TEST_P(DmlTest, CourseTeaching)
{
    exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname) values (8, 'SCH', 'Schmidt')"));
    // Course 1 is led by teacher 7, course 2 by teacher 8, and course 3 belongs to another term
    // and must not appear.
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, ASDJahrgang, WochenStd, WochenstdKL, Fach_ID, Lehrer_ID, "
             "Schuljahresabschnitts_ID, KursartAllg, Jahrgang_ID) values "
             "(1, 'M-GK1', 'EF', 3, 3, 1, 7, ?, 'GK', 5), (2, 'D-LK1', 'Q1', 5, 4, 2, 8, ?, '', null), "
             "(3, 'E-GK1', 'EF', 3, 3, 3, 7, ?, 'GK', 5)"),
         {sja, sja, sja + 1000});
    // This share is the only link between teacher 7 and course 2.
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 7, 1.5)"));
    // The two active students differ in Geschlecht, 4 and 3, and the third is marked deleted, so
    // the course must count 2 students and, where asked for, 1 in AnzahlW.
    const int a = schueler(1, 11, QStringLiteral("EF"), 2, QStringLiteral("-"), {}, 4);
    const int b = schueler(2, 11, QStringLiteral("EF"), 2, QStringLiteral("-"), {}, 3);
    const int c = schueler(3, 11, QStringLiteral("EF"), 2, QStringLiteral("+"), {}, 4);
    exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID) values "
                        "(1, ?, 1, 1), (2, ?, 1, 1), (3, ?, 1, 1)"),
         {a, b, c});
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=60"));
    const QStringList felder{"Kurs",   "Modus",   "WStd",       "Anteil",
                             "Anzahl", "AnzahlW", "Kursleiter", "Jahrgang_ID"};
    dml->ZusatzUnterrichtHolen(sja);
    // Course 2 shows mode "Z" with 5 * 60 / 45 = 6.67 hours and a share of 1.5 * 60 / 45 = 2;
    // course 1 shows "L" with 3 * 60 / 45 = 4 for both. The teacher's own abbreviation stands in
    // Kursleiter in either row, and AnzahlW stays null.
    EXPECT_EQ(zeilen(dml->mdZU, felder),
              (QList<QVariantList>{{QStringLiteral("D-LK1"), QStringLiteral("Z"), 5 * 60 / 45.0, 2.0, 0,
                                    QVariant(), QStringLiteral("MUE"), QVariant()},
                                   {QStringLiteral("M-GK1"), QStringLiteral("L"), 4.0, 4.0, 2, QVariant(),
                                    QStringLiteral("MUE"), 5}}));
    // This switch makes the load fill AnzahlW too; it takes effect only with the next load.
    dml->FFuerUVD = true;
    dml->ZusatzUnterrichtHolen(sja);
    ASSERT_TRUE(dml->mdZU->locate(QStringLiteral("Kurs"), QStringLiteral("M-GK1")));
    EXPECT_EQ(dml->mdZU->fieldByName(QStringLiteral("AnzahlW"))->value(), QVariant(1));
    EXPECT_TRUE(dml->mdZU->fieldByName(QStringLiteral("Kurs"))->isReadOnly());

    // The hours of a course the teacher only shares are not his to change; his own course's are.
    meldungen.clear();
    ASSERT_TRUE(dml->mdZU->locate(QStringLiteral("Kurs"), QStringLiteral("D-LK1")));
    ASSERT_TRUE(dml->mdZU->edit());
    dml->mdZU->fieldByName(QStringLiteral("WStd"))->setValue(1.0);
    // Mode "Z" refuses a change of the hours with a message; the same edit on the "L" row below is
    // accepted and marked "E".
    EXPECT_FALSE(dml->mdZU->post());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].text,
              QStringLiteral("Die Wochenstunden dieses Kurse können hier nicht geändert werden"));
    ASSERT_TRUE(dml->mdZU->locate(QStringLiteral("Kurs"), QStringLiteral("M-GK1")));
    ASSERT_TRUE(dml->mdZU->edit());
    dml->mdZU->fieldByName(QStringLiteral("WStd"))->setValue(2.0);
    EXPECT_TRUE(dml->mdZU->post());
    EXPECT_EQ(dml->mdZU->fieldByName(QStringLiteral("Modified"))->asString(), QStringLiteral("E"));
}

TEST_P(DmlTest, InitialPasswordsOnlyWithRight92)
{
    exec(QStringLiteral(
        "insert into LehrerNotenmodulCredentials (Lehrer_ID, Initialkennwort) values (7, 'geheim1')"));
    exec(QStringLiteral("insert into CredentialsLernplattformen (ID, Benutzername, Initialkennwort) values "
                        "(3, 'mue', 'geheim2')"));
    exec(QStringLiteral("insert into LehrerLernplattform (LehrerID, LernplattformID, CredentialID, "
                        "EinwilligungAbgefragt) values (7, 1, 3, 0)"));
    struct Fall
    {
        QList<int> rechte;
        QString zvq, liste;
    };
    // The mask is made from "x" while the stored password is "geheim2". Both must give the same
    // text, so the mask can't depend on the password or its length.
    const QString maske = TDM1::KennwortMaskiert(QStringLiteral("x"));
    // Tries no rights, then the neighbouring numbers 91 and 93, then 92 itself; only the last one
    // yields anything.
    for (const Fall &f :
         {Fall{{}, {}, {}}, Fall{{91, 93}, {}, {}}, Fall{{92}, QStringLiteral("geheim1"), maske}}) {
        SCOPED_TRACE(f.rechte.size());
        rechte = f.rechte;
        EXPECT_EQ(dml->InitialkennwortZVQ(7), f.zvq);
        // Teacher 8 has no stored row, so the result is empty even when the right is present.
        EXPECT_EQ(dml->InitialkennwortZVQ(8), QString());
        // The query is closed again after the read, so the password does not stay in an open
        // dataset.
        EXPECT_FALSE(dml->qryInitialKW->isActive());
        // Reopened for each case so that the rows are built under the rights now in force.
        dml->qryLehrerLernplattformDaten->close();
        dml->qryLehrerLernplattformDaten->setParam(QStringLiteral("LID"), 7);
        ASSERT_TRUE(dml->qryLehrerLernplattformDaten->open());
        // The user name is visible without the right; only the password field depends on it.
        EXPECT_EQ(dml->qryLehrerLernplattformDaten->fieldByName(QStringLiteral("Benutzername"))->asString(),
                  QStringLiteral("mue"));
        // The list never holds the password itself.
        EXPECT_EQ(
            dml->qryLehrerLernplattformDaten->fieldByName(QStringLiteral("Initialkennwort"))->asString(),
            f.liste);
    }
}

TEST_P(DmlTest, TeacherScrollAndTables)
{
    exec(QStringLiteral("delete from LehrerLehramt"));
    exec(QStringLiteral("delete from K_Schulfunktionen"));
    exec(QStringLiteral("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (7, 'GY'), (8, 'GS')"));
    exec(QStringLiteral(
        "insert into K_Schulfunktionen (ID, Bezeichnung, Sichtbar) values (1, 'Beratung', '+'), "
        "(2, 'Alt', '-')"));
    ASSERT_NE(createDM1(&conn()), nullptr);
    // Frees the global module even when a failing ASSERT leaves the test early.
    struct Guard
    {
        ~Guard() { freeDM1(); }
    } guard;
    // While this flag is set, scrolling to a teacher must not open the detail tables.
    DM1->LookupListenAktiv = true;
    dml->LehrerAfterScroll(*lehrer);
    EXPECT_FALSE(dml->qryLehrerLehramt->isActive());
    DM1->LookupListenAktiv = false;
    dml->LehrerAfterScroll(*lehrer);
    ASSERT_TRUE(dml->qryLehrerLehramt->isActive());
    // Teacher 8 has a row as well, so a missing restriction to the current teacher would show
    // here.
    EXPECT_EQ(zeilen(dml->qryLehrerLehramt, {"LehramtKrz"}), (QList<QVariantList>{{QStringLiteral("GY")}}));
    EXPECT_TRUE(dml->qryLehrerLehramtLehrbef->isActive());
    // New qualification rows belong to the teacher.
    ASSERT_TRUE(dml->qryLehrerLehramtFachr->append());
    EXPECT_EQ(dml->qryLehrerLehramtFachr->fieldByName(QStringLiteral("Lehrer_ID"))->asInteger(), 7);
    // The appended row was only needed to see its default value and must not be written.
    dml->qryLehrerLehramtFachr->cancel();

    dml->TabellenOeffnen();
    // "Alt" is stored with Sichtbar "-" and is left out of the catalogue.
    EXPECT_EQ(zeilen(dml->qrySchulFunktionenKat, {"Bezeichnung"}),
              (QList<QVariantList>{{QStringLiteral("Beratung")}}));
    // Closes the catalogue tables and the teacher's detail tables alike.
    dml->TabellenSchliessen();
    EXPECT_FALSE(dml->qrySchulFunktionenKat->isActive());
    EXPECT_FALSE(dml->qryLehrerLehramt->isActive());

    // The data sources, the catalogue ones among them.
    EXPECT_EQ(dml->dataSources().size(), 25);
    ASSERT_NE(dml->dataSource(QStringLiteral("dsAbschnitte")), nullptr);
    EXPECT_EQ(dml->dataSource(QStringLiteral("dsAbschnitte"))->dataset(), dml->qryAbschnitte);
    ASSERT_NE(dml->dataSource(QStringLiteral("dsAnrechnungKat")), nullptr);
    // The server catalogues come after this module at start; they are bound once they exist.
    EXPECT_EQ(dml->dataSource(QStringLiteral("dsAnrechnungKat"))->dataset(), nullptr);
    rest::CreateDM_REST();
    // Declared after the DM1 guard and therefore run before it, so the modules go in reverse order
    // of creation.
    struct RestGuard
    {
        ~RestGuard() { rest::FreeDM_REST(); }
    } restGuard;
    // The source is asked for again after the catalogues were created; it had no dataset before
    // and must have one now.
    EXPECT_EQ(dml->dataSource(QStringLiteral("dsAnrechnungKat"))->dataset(),
              rest::DM_REST->mtblLehrerAnrechnungsgrund);
    EXPECT_EQ(dml->dataSource(QStringLiteral("dsLehramtKat"))->dataset(), rest::DM_REST->mtblLehrerLehramt);
}

TEST_P(DmlTest, SubjectAbbreviationFromTheStudentModule)
{
    faecher({{1, 1}});
    const int a = schueler(1, 11, QStringLiteral("5a"));
    leistung(1, a, 1, 3);
    // The student module has to exist before the TDML below is built, so the fixture's own TDML,
    // created in SetUp, is no use here.
    ASSERT_NE(createDM2(&conn()), nullptr);
    struct Guard
    {
        ~Guard() { freeDM2(); }
    } guard;
    // Declared after the guard, so it is destroyed before the student module it reads from.
    auto eigenes = std::make_unique<TDML>(&conn());
    eigenes->lehrerDaten = lehrer.get();
    ASSERT_TRUE(DM2->qryAlleFaecher->open());
    eigenes->KlassenUnterrichtHolen(sja, false);
    ASSERT_EQ(eigenes->mdKU->recordCount(), 1);
    EXPECT_EQ(eigenes->mdKU->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("F1"));
    exec(QStringLiteral("update EigeneSchule_Faecher set FachKrz='M' where ID=1"));
    // An open query keeps the rows it has read, so it is reopened to see the new abbreviation.
    DM2->qryAlleFaecher->close();
    ASSERT_TRUE(DM2->qryAlleFaecher->open());
    // The module is told explicitly that the subject list changed; the class-teaching rows are not
    // loaded again, yet they must show "M".
    eigenes->LookupListenAktualisieren(DM2->qryAlleFaecher);
    eigenes->mdKU->first();
    EXPECT_EQ(eigenes->mdKU->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("M"));
}

// The way back is hours * 45 / lesson length, rounded to a whole number: 4 * 45 / 60 = 3, while 3
// * 45 / 60 = 2.25 becomes 2. A half goes up, as 2.5 becomes 3, and length 0 counts as 45.
TEST(DmlLessons, HoursGoBackIntoLessonsRoundedOnce)
{
    struct Fall
    {
        double wstd;
        int dauer, lessons;
    };
    const Fall faelle[] = {
        {4.0, 60, 3},
        {3.0, 60, 2},
        {3.0, 45, 3},
        {3.0, 0, 3},
        {2.5, 45, 3},
        // One 30-minute lesson shows as 0.67 hours and stays one lesson.
        {1 * 30 / 45.0, 30, 1},
        {2 * 30 / 45.0, 30, 2},
        {0.0, 30, 0},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TDML::Unterrichtseinheiten(f.wstd, f.dauer), f.lessons) << f.wstd << " " << f.dauer;
}

TEST(DmlStart, BothModulesStartAfterTheStudentModule)
{
    QStringList namen;
    // The registry lists the modules in starting order, so positions in this list can be compared
    // directly.
    for (const auto &e : util::startModuleRegistry().modules(util::StartPhase::DataModules))
        namen << QString::fromLatin1(e.slot->name);
    // indexOf gives -1 for a missing name, so presence is checked before any position is compared.
    ASSERT_TRUE(namen.contains(QStringLiteral("TDML")));
    ASSERT_TRUE(namen.contains(QStringLiteral("TDM_SDB")));
    EXPECT_LT(namen.indexOf(QStringLiteral("TDM2")), namen.indexOf(QStringLiteral("TDML")));
}

} // namespace

// "UVD.TXT": the lines of the statistics' example byte for byte, whatever the process locale, read
// back by iconv; the lines that must not appear; a key that would break a line stops the export.
TEST_P(DmlTest, UVDTxtLinesAsTheStatisticsExpectThem)
{
    faecher({{1, 10}, {3, 20}});
    // The language "D" leaves the language column blank in the expected lines, while "E" is
    // written out, so the two subjects cover both outcomes.
    exec(
        QStringLiteral("update EigeneSchule_Faecher set StatistikKrz='D', Unterichtssprache='D' where ID=1"));
    exec(
        QStringLiteral("update EigeneSchule_Faecher set StatistikKrz='E', Unterichtssprache='E' where ID=3"));
    exec(QStringLiteral("delete from EigeneSchule_Jahrgaenge"));
    // Grade level 5 is the one of the course line ("EF"), 6 the one of class 5a ("05").
    exec(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang) values (5, 'EF'), (6, '05')"));
    exec(QStringLiteral("update K_Lehrer set LIDKrz='MUEL', Statistik='+', Sichtbar='+' where ID=7"));
    // Each of the two fails exactly one of the flags that teacher 7 meets, so either flag alone
    // must keep a teacher out of the file.
    exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, LIDKrz, Statistik, Sichtbar) values "
                        "(8, 'OHN', 'OHNE', '-', '+'), (9, 'VER', 'VERS', '+', '-')"));
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=60"));
    // 5a: three lessons of 60 minutes of D by teacher 7; extra teacher 7 in subject E
    const int a = schueler(1, 11, QStringLiteral("5a"));
    // The file shows the key "05A", not the class name "5a".
    exec(QStringLiteral("update Klassen set ASDKlasse='05A', Jahrgang_ID=6 where ID=11"));
    leistung(1, a, 1, 3);
    leistung(2, a, 3, 2, QStringLiteral("-"), true);
    // teachers 8 (Statistik "-") and 9 (Sichtbar "-") teach too
    exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                        "Wochenstunden) values (3, ?, 1, 8, 2), (4, ?, 1, 9, 2)"),
         {a, a});
    // E-GK1 in EF with 21 active students, 12 of them female; a course without grade level and
    // one without students give no line
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, WochenStd, WochenstdKL, Fach_ID, Lehrer_ID, "
             "Schuljahresabschnitts_ID, KursartAllg, Jahrgang_ID) values (1, 'E-GK1', 3, 2.25, 3, 7, ?, "
             "'GK', 5), (2, 'D-GK1', 3, 3, 1, 7, ?, 'GK', null), (3, 'D-GK2', 3, 3, 1, 7, ?, 'GK', 5)"),
         {sja, sja, sja});
    // The first 12 of the 21 get Geschlecht 4 and the others 3, which gives the 21 and 12 in the
    // course line.
    for (int i = 0; i < 21; ++i) {
        const int s = schueler(100 + i, 12, QStringLiteral("EF"), 2, QStringLiteral("-"), {}, i < 12 ? 4 : 3);
        // Each student also has a row in course 2, so only the missing grade level can keep that
        // course out. The offsets 1000 and 2000 keep the row IDs apart.
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID) values "
                            "(?, ?, 3, 1), (?, ?, 1, 2)"),
             {1000 + i, s, 2000 + i, s});
    }
    // The export walks through the teacher query, so it is widened here from teacher 7 to all
    // three.
    lehrer->close();
    lehrer->setSql(QStringLiteral("select * from K_Lehrer order by ID"));
    ASSERT_TRUE(lehrer->open());

    QTemporaryDir ordner;
    const QByteArray kopf =
        "\"Klasse\";\"TKM\";\"Jahrg\";\"Kursart\";\"WoStd\";\"Fach\";\"Lehrer\";\"SchGes\";"
        "\"SchWeibl\";\"USprache\";\"Fremde\";\"Bildungsgang\"\r\n";
    // Three lessons of 60 minutes give 4,00. The course uses WochenstdKL and not WochenStd: 2.25 *
    // 60 / 45 = 3,00. Lines end in CR and LF, and text keys are quoted while the course type is
    // not.
    const QByteArray erwartet = kopf + "\"05A\";;\"05\";;4,00;\"D\";\"MUEL\";;;;\"0\";\r\n"
                                       "\"EF\";;\"EF\";GK;3,00;\"E\";\"MUEL\";21;12;\"E\";\"0\";\r\n";
    // Gives an empty array if the file can't be opened, which matches none of the expected
    // contents.
    auto lesen = [&] {
        QFile f(ordner.filePath(QStringLiteral("UVD.TXT")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A default-constructed QLocale copies the current default, so this keeps the setting for the
    // restoration after the loop.
    const QLocale vorher;
    // The decimal comma has to come from the export itself; a point from the C or English locale
    // would break the byte comparison.
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::English), QLocale(QLocale::German)}) {
        SCOPED_TRACE(l.name().toStdString());
        QLocale::setDefault(l);
        dml->UVDTeamTeaching = 0;
        int schritte = 0;
        // The second argument is the total, here the three teachers in the query, including those
        // who give no line.
        dml->OnUVDFortschritt = [&](int, int anzahl) { schritte = anzahl; };
        ASSERT_TRUE(dml->UVDExpOrt(ordner.path())) << dml->UVDFehler.toStdString();
        EXPECT_EQ(lesen(), erwartet);
        EXPECT_EQ(schritte, 3);
        EXPECT_TRUE(lehrer->bof() || lehrer->recNo() == 1); // back on the first teacher
    }
    QLocale::setDefault(vorher);
    QProcess iconv;
    // The expected text is plain ASCII, whose bytes are the same in Windows-1252 and UTF-8, so the
    // converted output can be compared with it directly.
    iconv.start(QStringLiteral("iconv"), {"-f", "WINDOWS-1252", "-t", "UTF-8", ordner.filePath("UVD.TXT")});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(iconv.readAllStandardOutput(), erwartet);

    // with team teaching the extra teacher's lesson counts as well
    dml->UVDTeamTeaching = 1;
    ASSERT_TRUE(dml->UVDExpOrt(ordner.path())) << dml->UVDFehler.toStdString();
    // Two extra-teacher lessons of 60 minutes are 2 * 60 / 45 = 2.67 hours.
    EXPECT_TRUE(lesen().contains("\"05A\";;\"05\";;2,67;\"E\";\"MUEL\";;;\"E\";\"0\";\r\n"))
        << lesen().toStdString();

    // the lesson length is held only while the file is written: the teacher's page reads it anew
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=45"));
    dml->KlassenUnterrichtHolen(sja, false);
    ASSERT_TRUE(dml->mdKU->locate(QStringLiteral("Fach_ID"), 1));
    // Three lessons of 45 minutes are 3.0 hours; a length of 60 kept from the export would give
    // 4.0.
    EXPECT_EQ(dml->mdKU->fieldByName(QStringLiteral("WStd"))->value().toDouble(), 3.0);
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=60"));

    // a key with ";" refuses the whole file; the last one stays
    const QByteArray letzte = lesen();
    exec(QStringLiteral("update K_Lehrer set LIDKrz='M;L' where ID=7"));
    // The open query still holds the old key and has to read the row again before the export can
    // meet the new one.
    lehrer->refresh();
    EXPECT_FALSE(dml->UVDExpOrt(ordner.path()));
    // The error names the offending key and the teacher's abbreviation, so the user can find the
    // record.
    EXPECT_TRUE(dml->UVDFehler.contains(QStringLiteral("„M;L“"))) << dml->UVDFehler.toStdString();
    EXPECT_TRUE(dml->UVDFehler.contains(QStringLiteral("„MUE“")));
    // The refusal must come before the existing file is touched.
    EXPECT_EQ(lesen(), letzte);

    // a school without teachers writes the header alone
    lehrer->close();
    // No teacher has a negative ID, so the query is open but empty; that is a valid export and not
    // an error.
    lehrer->setSql(QStringLiteral("select * from K_Lehrer where ID<0"));
    ASSERT_TRUE(lehrer->open());
    ASSERT_TRUE(dml->UVDExpOrt(ordner.path())) << dml->UVDFehler.toStdString();
    EXPECT_EQ(lesen(), kopf);
}

KATALOG_BACKENDS(DmlTest);
