// The script functions that steer the report data module, called through their registry entries on
// the demo Gymnasium (SQLite file, or the MariaDB test server): each reaches its property or
// operation, and the reset after a print run takes every setting back.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "formula/parsererrors.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/schalter.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/demoschuldatei.h"
#include "signin/settings.h"
#include "server/testsupport/demotemplate.h"

namespace skriptschaltertest {

using formula::Variant;
using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;

// Calls the entry of a script name; the arguments come back with the "var" values written.
Variant rufe(Lauf &lauf, const char *name, std::vector<Variant> werte = {})
{
    // The lookup goes by the script name as registered, and the body found there is run directly,
    // so no script parser takes part in these tests.
    const reports::skript::Funktion *f = FunktionSuchen(QString::fromLatin1(name));
    // An unknown name is a failure of the test but does not end it: gtest's fatal assertions
    // cannot be used in a function that returns a value. The caller goes on with an empty Variant.
    if (!f) {
        ADD_FAILURE() << "not registered: " << name;
        return Variant();
    }
    // The argument vector is a local copy and stays alive until the body has returned; the caller
    // of this helper gets the return value alone.
    Aufruf a(lauf, werte);
    return f->koerper(a);
}

// The list is cut at its first empty item, so "D,,M" gives 'D' and ",D" gives nothing at all.
// Blanks are kept, which turns " D, M" into ' D',' M'. A quote inside an item is doubled before
// the item is wrapped: O'N becomes 'O''N', and 'D' with its own quotes becomes '''D'''.
TEST(SkriptSchalterListe, KursSchuelerFaecherQuoted)
{
    const struct
    {
        const char *liste, *erwartet;
    } faelle[] = {
        {"D,M,E", "'D','M','E'"}, {"D,,M", "'D'"},         {"", ""},      {",D", ""},
        {" D, M", "' D',' M'"},   {"O'N,E", "'O''N','E'"}, {"D,", "'D'"}, {"'D'", "'''D'''"},
    };
    // The input is appended to the failure text, since the loop would otherwise not show which
    // case went wrong.
    for (const auto &f : faelle)
        EXPECT_EQ(reports::skript::KursSchuelerFaecherListeQuoten(QString::fromUtf8(f.liste)),
                  QString::fromUtf8(f.erwartet))
            << f.liste;
}

// Functions that work on the module must throw when the run has none, while those that do nothing
// must return an empty value under the same conditions. A function moved from one group to the
// other has to change its list here.
TEST(SkriptSchalterListe, WithoutReportDataTheScriptEndsWithAMessage)
{
    // Unlike in the fixture below, no module is assigned to lauf.daten.
    Lauf lauf;
    for (const char *name : {"SetAbitur", "SetUebersichtEx", "FilterLaufbahnJahr", "LehrerUnterrichtLaden"}) {
        const reports::skript::Funktion *f = FunktionSuchen(QString::fromLatin1(name));
        ASSERT_TRUE(f) << name;
        // One argument pair serves all four functions although they differ in what they take;
        // LehrerUnterrichtLaden is called without arguments further down. The missing module has
        // to be noticed whatever is passed.
        std::vector<Variant> werte{Variant(true), Variant(QString())};
        Aufruf a(lauf, werte);
        EXPECT_THROW(f->koerper(a), formula::EConvertError) << name;
    }
    // the accepted ones need nothing
    for (const char *name : {"NurFaecherMitNoten", "AlleFaecherLaden", "ResetFaechervorbelegung"}) {
        std::vector<Variant> werte{Variant(true)};
        Aufruf a(lauf, werte);
        EXPECT_EQ(FunktionSuchen(QString::fromLatin1(name))->koerper(a).type(), formula::VarType::Empty)
            << name;
    }
}

// The SQLite file and the MariaDB school are both written from these options, so one set of
// expectations serves both databases. The tests look up grade levels such as EF and Q1, which is
// why the school form matters.
ovrak::DemoOptions demoGymnasium()
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(200, 17);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    return o;
}

// Runs each test once per database kind. SetUp picks the school connection, opens the report
// connection from it and puts a module on both; tests then call script functions through rufe and
// compare the module's state with what zeilen reads from the school by plain SQL. Expected values
// are therefore worked out apart from the module.
class SkriptSchalter : public ::testing::TestWithParam<dm1test::Kind>
{
protected:
    static void SetUpTestSuite()
    {
        // Built once for the whole suite, as gtest calls this before the first test, and opened
        // again by SetUp for each SQLite test.
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(demoGymnasium());
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        QString error;
        if (GetParam() == dm1test::Kind::SQLite) {
            ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
            ASSERT_TRUE(s_schule->oeffnen(m_sqlite));
            c = &m_sqlite;
        } else {
            // Two ways to have no school: with a reason in skip the test is skipped, without one
            // it fails, so a broken setup is not mistaken for an absent server.
            QString skip;
            dm1test::SchoolDb *school = dm1test::sharedSchool(GetParam(), &skip);
            if (!school) {
                if (!skip.isEmpty())
                    GTEST_SKIP() << skip.toStdString();
                FAIL() << "no school database";
            }
            // The MariaDB school is shared, so the demo data are written again before each test
            // instead of once per suite.
            ASSERT_TRUE(::test::writeDemoSchool(school->conn, demoGymnasium(), {}, &error))
                << error.toStdString();
            // Points into the shared school, which the fixture does not own; in the SQLite case c
            // points to the fixture's own member.
            c = &school->conn;
        }
        report = OpenReportConnection(*c, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Collects the texts instead of showing dialogs and answers each with OK. The handler
        // captures this fixture, so TearDown has to take it out again before the object goes.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen.append(text);
            return util::mrOk;
        });
        // The settings come before the module and go after it: TearDown destroys them once dm has
        // been reset.
        createTessilSettings();
        dm = std::make_unique<TdmReports>(report.get(), c);
        dm->Initialisieren();
        // Students of status 2 or 6 in ID order. The SQL of the career test uses the same status
        // condition, so the students it picks also belong to this selection.
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.ID"));
        // A plain pointer to the module owned by dm. From here on the script functions find their
        // data; after the reset in TearDown nothing may be called through lauf.
        lauf.daten = dm.get();
    }
    void TearDown() override
    {
        dm.reset();
        // the subject properties cached on the report connection go with it
        FachEigenschaftenFreigeben();
        // Reached while the report connection is still open, because report is a member and closes
        // only when the fixture itself is destroyed.
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }
    // Reads from the school connection, not through the module. A failing statement is recorded
    // without stopping the test, so callers check the number of rows or use value() before they
    // index.
    QList<QVariantList> zeilen(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(c->select(sql, rs, werte)) << qPrintable(c->lastErrorText());
        return rs.rows;
    }
    // The years of the career rows the query holds.
    static QList<int> jahre(db::Query *q)
    {
        // A closed query gives an empty list, the same as an open one without rows; tests that
        // need the difference check isActive() first.
        QList<int> out;
        if (!q->isActive())
            return out;
        // Rows are read by number instead of stepping with next().
        const int ix = q->fieldIndex(QStringLiteral("Jahr"));
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->rowValue(r, ix).toInt();
        return out;
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    // Declared before report and dm, so at destruction the report connection goes before the
    // school connection it was opened from.
    db::Connection m_sqlite;
    db::Connection *c = nullptr;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    // Texts of the message dialogs since SetUp. Most tests end by expecting none, which also
    // covers calls whose result they do not look at.
    QStringList meldungen;
    Lauf lauf;
};

// SetBKAbschluss loads the vocational data of the current student at once (the student scroll).
TEST_P(SkriptSchalter, BKAbschlussRunsTheStudentScroll)
{
    ASSERT_TRUE(dm->SchuelerAbfrageDefinieren(smGruppe));
    // There has to be a current student, or the scroll would have nothing to load for.
    ASSERT_FALSE(dm->qrySchueler()->isEmpty());
    db::Query *bk = dm->QueryByName(QStringLiteral("qrySchuelerBKAbschluss"));
    ASSERT_TRUE(bk);
    // Closed on purpose: if the query is active after the call, the call itself has opened it.
    bk->close();
    rufe(lauf, "SetBKAbschluss", {Variant(true)});
    EXPECT_TRUE(bk->isActive());
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));
}

// Each switch reaches the module; after the run (the printer resets the options) they are back.
TEST_P(SkriptSchalter, SettingsLastUntilTheRunEnds)
{
    // In ID order because the module's grade level list is compared further down as one joined
    // string, where another order would fail.
    const auto ef =
        zeilen(QStringLiteral("SELECT ID FROM EigeneSchule_Jahrgaenge WHERE ASDJahrgang IN ('EF','Q1') "
                              "AND Sichtbar='+' ORDER BY ID"));
    ASSERT_FALSE(ef.isEmpty());

    // One call, two settings: the term sections are switched on along with the Abitur mode, and
    // the reset has to take back both.
    rufe(lauf, "SetAbitur", {Variant(true)});
    EXPECT_TRUE(dm->Abitur());
    EXPECT_TRUE(dm->MitLernAbschnitten());
    rufe(lauf, "SetBKAbschluss", {Variant(true)});
    EXPECT_TRUE(dm->BKAbschluss());
    // Set to false because the reset brings back true; a switch set to its reset value would not
    // show whether the reset did anything.
    rufe(lauf, "NurGewerteteAbschnitte", {Variant(false)});
    EXPECT_FALSE(dm->NurGeWerteteAbschnitte());
    // The mode is given in lower or mixed case and comes back in capitals, so scripts need not
    // match the spelling.
    rufe(lauf, "UebersichtsFachModus", {Variant(QStringLiteral("nurfach"))});
    EXPECT_EQ(dm->FachDiskriminator(), QStringLiteral("NURFACH"));
    rufe(lauf, "UebersichtsFachModus", {Variant(QStringLiteral("Kursart"))});
    EXPECT_EQ(dm->FachDiskriminator(), QStringLiteral("KURSART"));
    rufe(lauf, "SetKursSchuelerFaecherListe", {Variant(QStringLiteral("D,M,E"))});
    EXPECT_EQ(dm->KursSchuelerFaecherListe(), QStringLiteral("'D','M','E'"));
    // an empty list keeps the one before
    rufe(lauf, "SetKursSchuelerFaecherListe", {Variant(QString())});
    EXPECT_EQ(dm->KursSchuelerFaecherListe(), QStringLiteral("'D','M','E'"));
    // A list with a gap is not refused as an empty one is: what stands before the gap, here 'D',
    // replaces the three subjects set earlier.
    rufe(lauf, "SetKursSchuelerFaecherListe", {Variant(QStringLiteral("D,,M"))});
    EXPECT_EQ(dm->KursSchuelerFaecherListe(), QStringLiteral("'D'"));
    // The script passes short names, but the module holds the subjects' IDs, joined by a comma
    // without blanks and with D's ID before M's.
    rufe(lauf, "AufFaecherFiltern", {Variant(QStringLiteral("D,M"))});
    const auto dm_ids =
        zeilen(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz IN ('D','M') "
                              "ORDER BY FachKrz"));
    ASSERT_EQ(dm_ids.size(), 2);
    EXPECT_EQ(dm->FachIDSFilterliste(),
              QStringLiteral("%1,%2").arg(dm_ids[0][0].toInt()).arg(dm_ids[1][0].toInt()));
    rufe(lauf, "SetUebersichtKursartFilter", {Variant(QStringLiteral("LK1,LK2"))});
    EXPECT_FALSE(dm->KursartFilterListe().isEmpty());
    // The number only has to come back unchanged. The reset puts this property to -1, not to 0 as
    // it does with the career years.
    rufe(lauf, "FilterFachUebersichtAufKlassen_ID", {Variant(qint32(4711))});
    EXPECT_EQ(dm->UebersichtFilterAuFKlassen_ID(), 4711);
    EXPECT_EQ(rufe(lauf, "SetUebersichtEx", {Variant(true), Variant(QStringLiteral("EF,Q1"))}).toBool(),
              true);
    EXPECT_TRUE(dm->Uebersicht());
    // Built the way the module keeps its list, IDs joined by plain commas, from the rows read at
    // the start.
    QStringList ids;
    for (const QVariantList &z : ef)
        ids << z[0].toString();
    EXPECT_EQ(dm->UebersichtJG_IDs(), ids.join(u','));
    rufe(lauf, "FilterLaufbahnJahr", {Variant(qint32(2024)), Variant(qint32(0))});
    EXPECT_EQ(dm->LaufbahnVonJahr(), 2024);
    rufe(lauf, "NurFaecherMitAufsZeugnisFlag", {Variant(false)});
    EXPECT_FALSE(dm->NurFaecherMitAufsZeugnisFlag());
    rufe(lauf, "NurErzieherMitAnschreiben", {Variant(true)});
    EXPECT_TRUE(dm->NurErzieherMitAnSchreiben());
    // This switch also writes the subject mode: KURSART from the earlier call becomes
    // KURSBEZEICHNUNG. The reset treats them apart, putting the mode back to NURFACH while
    // KursBezIgnorieren stays false.
    rufe(lauf, "KursBezIgnorieren", {Variant(false)});
    EXPECT_FALSE(dm->KursBezIgnorieren());
    EXPECT_EQ(dm->FachDiskriminator(), QStringLiteral("KURSBEZEICHNUNG"));
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));

    // what the printer does after every run
    dm->OptionenZuruecksetzen();
    EXPECT_FALSE(dm->Abitur());
    EXPECT_FALSE(dm->MitLernAbschnitten());
    EXPECT_FALSE(dm->BKAbschluss());
    EXPECT_FALSE(dm->Uebersicht());
    EXPECT_TRUE(dm->NurGeWerteteAbschnitte());
    EXPECT_EQ(dm->FachDiskriminator(), QStringLiteral("NURFACH"));
    EXPECT_TRUE(dm->KursSchuelerFaecherListe().isEmpty());
    EXPECT_TRUE(dm->FachIDSFilterliste().isEmpty());
    EXPECT_TRUE(dm->KursartFilterListe().isEmpty());
    EXPECT_TRUE(dm->KursartFilter().isEmpty());
    EXPECT_TRUE(dm->UebersichtJG_IDs().isEmpty());
    EXPECT_EQ(dm->UebersichtFilterAuFKlassen_ID(), -1);
    EXPECT_EQ(dm->LaufbahnVonJahr(), 0);
    EXPECT_EQ(dm->LaufbahnBisJahr(), 0);
    // the ones the module's reset leaves as they are
    EXPECT_FALSE(dm->NurFaecherMitAufsZeugnisFlag());
    EXPECT_FALSE(dm->KursBezIgnorieren());
    EXPECT_TRUE(dm->NurErzieherMitAnSchreiben());
}

// Several functions write the same grade level list, each replacing what the call before had left.
// The list is split and compared item by item with IDs read from the school in ID order.
TEST_P(SkriptSchalter, OverviewGradeLevelsAndStages)
{
    // Puts the condition into the statement and returns the IDs as text, ready to compare with the
    // split list. Hidden grade levels are left out here as the module has to leave them out.
    const auto jg = [this](const char *bedingung) {
        QStringList out;
        for (const QVariantList &z :
             zeilen(QStringLiteral(
                        "SELECT ID FROM EigeneSchule_Jahrgaenge WHERE Sichtbar='+' AND %1 ORDER BY ID")
                        .arg(QLatin1String(bedingung))))
            out << z[0].toString();
        return out;
    };
    EXPECT_TRUE(rufe(lauf, "SetJGIntervall_ASD", {Variant(QStringLiteral("05,06"))}).toBool());
    EXPECT_EQ(dm->UebersichtJG_IDs().split(u','), jg("ASDJahrgang IN ('05','06')"));
    rufe(lauf, "FilterLaufbahnJahrgangASD", {Variant(QStringLiteral("Q1"))});
    EXPECT_EQ(dm->UebersichtJG_IDs().split(u','), jg("ASDJahrgang='Q1'"));
    // Whole numbers are matched to two-digit codes: 7 and 8 must find '07' and '08'.
    EXPECT_TRUE(rufe(lauf, "SetJGIntervall", {Variant(qint32(7)), Variant(qint32(8))}).toBool());
    EXPECT_EQ(dm->UebersichtJG_IDs().split(u','), jg("ASDJahrgang IN ('07','08')"));
    // The stage is a prefix: SII also takes in stages whose code goes on after it, but not SI,
    // which lacks the third letter.
    rufe(lauf, "FilterLaufbahnStufen", {Variant(QStringLiteral("SII"))});
    EXPECT_EQ(dm->UebersichtJG_IDs().split(u','), jg("SekStufe LIKE 'SII%'"));
    // an empty list: all grade levels, overview on; the module says it found none to restrict
    EXPECT_TRUE(rufe(lauf, "SetUebersichtEx", {Variant(true), Variant(QString())}).toBool());
    EXPECT_TRUE(dm->Uebersicht());
    EXPECT_TRUE(dm->MitLernAbschnitten());
    // Switching the overview off takes the term sections with it; the next call shows that they
    // can also be switched on alone.
    rufe(lauf, "SetUebersicht", {Variant(false)});
    EXPECT_FALSE(dm->Uebersicht());
    EXPECT_FALSE(dm->MitLernAbschnitten());
    rufe(lauf, "MitLernabschnitten", {Variant(true)});
    EXPECT_TRUE(dm->MitLernAbschnitten());
    // unknown grade levels: the module's warning, no restriction
    EXPECT_FALSE(rufe(lauf, "SetJGIntervall_ASD", {Variant(QStringLiteral("XY"))}).toBool());
    EXPECT_TRUE(dm->UebersichtJG_IDs().isEmpty());
    // Counts the messages of the whole test, so the valid calls before must not have added one of
    // their own.
    EXPECT_EQ(meldungen.size(), 1);
}

// The career query limited to school years: the years are bound values, the student change keeps
// them, the reset takes the stored statement back.
TEST_P(SkriptSchalter, CareerLimitedToSchoolYears)
{
    // Picks students whose school years span at least two, so that the year after the first still
    // lies before the last. With 2020 to 2022 the limit becomes 2021, and a lower bound there
    // drops 2020 while leaving rows to check.
    const auto schueler = zeilen(QStringLiteral(
        "SELECT LA.Schueler_ID, MIN(SJA.Jahr), MAX(SJA.Jahr) FROM SchuelerLernabschnittsdaten LA, "
        "Schuljahresabschnitte SJA, Schueler S WHERE SJA.ID=LA.Schuljahresabschnitts_ID AND "
        "LA.SemesterWertung='+' "
        "AND S.ID=LA.Schueler_ID AND S.Status IN (2,6) GROUP BY LA.Schueler_ID HAVING MAX(SJA.Jahr) - "
        "MIN(SJA.Jahr) "
        ">= 2 ORDER BY LA.Schueler_ID"));
    // Two are needed: the first for the exact year, the second to see the limit survive the change
    // of student.
    ASSERT_GE(schueler.size(), 2);
    const int id = schueler[0][0].toInt();
    const int von = schueler[0][1].toInt() + 1;
    ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QStringLiteral("%1,%2").arg(id).arg(schueler[1][0].toInt())));
    db::Query *lb = dm->QueryByName(QStringLiteral("qrySchuelerLaufbahn"));
    ASSERT_TRUE(lb);

    // The same year as lower and upper bound leaves exactly that year.
    rufe(lauf, "FilterLaufbahnJahr", {Variant(qint32(von)), Variant(qint32(von))});
    ASSERT_TRUE(lb->isActive()) << qPrintable(lb->lastError());
    QList<int> j = jahre(lb);
    ASSERT_FALSE(j.isEmpty());
    for (int jahr : std::as_const(j))
        EXPECT_EQ(jahr, von);
    // bound, not written into the statement
    EXPECT_FALSE(lb->sql().contains(QString::number(von))) << qPrintable(lb->sql());
    // Together with the check before: the year is missing from the text and present among the
    // parameters, so it reaches the database as a value.
    EXPECT_TRUE(lb->positionalParams().contains(QVariant(von)));

    // only a lower bound; the next student keeps the limit
    rufe(lauf, "FilterLaufbahnJahr", {Variant(qint32(von)), Variant(qint32(0))});
    dm->qrySchueler()->next();
    // Read from the student query instead of taken from the list above, so the count that follows
    // belongs to whoever is current now.
    const int zweiter = dm->qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger();
    dm->ActiveDatasets().append(QStringLiteral("qrySchuelerLaufbahn"));
    dm->LaufbahnFaecherErmitteln();
    j = jahre(lb);
    const auto erwartet =
        zeilen(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten LA, "
                              "Schuljahresabschnitte SJA WHERE LA.Schueler_ID=? AND "
                              "SJA.ID=LA.Schuljahresabschnitts_ID AND LA.SemesterWertung='+' AND "
                              "SJA.Jahr>=? AND SJA.Abschnitt IN (1,2)"),
               {zweiter, von});
    // value() yields a default for a missing row or column, so a failed count compares as 0
    // instead of reading past the end.
    EXPECT_EQ(j.size(), erwartet.value(0).value(0).toInt());
    for (int jahr : std::as_const(j))
        EXPECT_GE(jahr, von);

    // back to the stored statement
    rufe(lauf, "ResetFilterLaufbahnJahr");
    EXPECT_EQ(dm->LaufbahnVonJahr(), 0);
    const auto alle =
        zeilen(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten LA, "
                              "Schuljahresabschnitte SJA WHERE LA.Schueler_ID=? AND "
                              "SJA.ID=LA.Schuljahresabschnitts_ID AND LA.SemesterWertung='+' AND "
                              "SJA.Abschnitt IN (1,2)"),
               {zweiter});
    EXPECT_EQ(jahre(lb).size(), alle.value(0).value(0).toInt());
    // j is a copy from before the reset and still holds the limited years. Fewer rows than now
    // proves that the limit had really removed something for this student.
    EXPECT_LT(j.size(), jahre(lb).size());
    // The stored text must still have its single '$': the limit may change the query's statement
    // but not the one kept in the holder.
    EXPECT_EQ(dm->ReportSQLHolder()
                  .SQLText(QStringLiteral("DMR"), QStringLiteral("qrySchuelerLaufbahn"))
                  .count(u'$'),
              1);
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));
}

// Document management off in the settings store in memory; the report reset leaves it off.
TEST_P(SkriptSchalter, WithoutDocumentManagement)
{
    // Switched on first, so that the false after the call comes from the call and not from the
    // settings' initial state.
    TessilSettings->FReportOptionen.DokumentenVerwaltung = true;
    rufe(lauf, "OhneDokumentenverwaltung");
    EXPECT_FALSE(TessilSettings->FReportOptionen.DokumentenVerwaltung);
    dm->OptionenZuruecksetzen();
    EXPECT_FALSE(TessilSettings->FReportOptionen.DokumentenVerwaltung);
}

// The teacher's teaching and statistics, the certificate sources, the subject header: the
// module's operations run on the demo data.
TEST_P(SkriptSchalter, OperationsOfTheModule)
{
    // Teachers with entries in the school's current term and the number of those entries, which
    // serves below as the lower limit for the statistics.
    const auto lehrer = zeilen(QStringLiteral(
        "SELECT LD.Fachlehrer_ID, COUNT(*) FROM SchuelerLeistungsdaten LD, SchuelerLernabschnittsdaten LA "
        "WHERE "
        "LA.ID=LD.Abschnitt_ID AND LA.Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID FROM "
        "EigeneSchule) "
        "AND LD.Fachlehrer_ID IS NOT NULL GROUP BY LD.Fachlehrer_ID ORDER BY LD.Fachlehrer_ID"));
    ASSERT_FALSE(lehrer.isEmpty());
    db::Query *l = dm->QueryByName(QStringLiteral("qryLehrer"));
    ASSERT_TRUE(l->open()) << qPrintable(l->lastError());
    // The script function takes no argument, so the teacher is chosen by moving qryLehrer to the
    // row first.
    ASSERT_TRUE(l->locate(QStringLiteral("ID"), lehrer[0][0]));
    rufe(lauf, "LehrerKursartStatistikLaden");
    db::Query *stat = dm->QueryByName(QStringLiteral("qryLehrerUnterrichtStatistik"));
    ASSERT_TRUE(stat->isActive()) << qPrintable(stat->lastError());
    EXPECT_GE(stat->recordCount(), lehrer[0][1].toInt());
    rufe(lauf, "LehrerUnterrichtLaden");
    rufe(lauf, "ZeugnisDatenquellenOeffnen");

    // subject header in the order of the list, and sorted
    dm->ActiveDatasets().append(QStringLiteral("mdAlleFaecher"));
    // Both the subject table and its header are entered as active before the student selection and
    // the header calls run.
    dm->ActiveDatasets().append(QStringLiteral("mdAlleFaecherHeader"));
    ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QString()));
    rufe(lauf, "FilterFachUebersichtAufKlassen_ID", {Variant(qint32(0))});
    // M,D,E is neither alphabetical nor sorted by chance: this function must keep the order given,
    // while CreateNotenHeader further down gets the same list and must sort it.
    rufe(lauf, "CreateNotenHeaderUS", {Variant(QStringLiteral("M,D,E"))});
    // The short names in row order. A missing or closed header gives an empty list, which fails
    // the comparison instead of crashing.
    auto kopf = [this] {
        QStringList out;
        db::MemTable *h = dm->MemTableByName(QStringLiteral("mdAlleFaecherHeader"));
        if (!h || !h->isActive())
            return out;
        const int ix = h->fieldIndex(QStringLiteral("FachKrz"));
        for (int r = 0; r < h->recordCount(); ++r)
            out << h->rowValue(r, ix).toString();
        return out;
    };
    EXPECT_EQ(kopf(), (QStringList{"M", "D", "E"}));
    rufe(lauf, "CreateNotenHeader", {Variant(QStringLiteral("M,D,E"))});
    // Equal sort numbers are settled by the short name, so the expected order is fixed.
    const auto sortiert = zeilen(QStringLiteral("SELECT FachKrz FROM EigeneSchule_Faecher WHERE FachKrz IN "
                                                "('M','D','E') ORDER BY Sortierung, FachKrz"));
    QStringList erwartet;
    for (const QVariantList &z : sortiert)
        erwartet << z[0].toString();
    EXPECT_EQ(kopf(), erwartet);
    // Fills the header without a list; more than three subjects shows that the M, D, E of the
    // calls before no longer limit it.
    rufe(lauf, "Faechervorbelegen");
    EXPECT_GT(kopf().size(), 3);
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, SkriptSchalter,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         [](const testing::TestParamInfo<dm1test::Kind> &i) {
                             // Gives the tests readable endings, as in
                             // Datenbanken/SkriptSchalter.BKAbschlussRunsTheStudentScroll/SQLite,
                             // in place of a running number.
                             return std::string(i.param == dm1test::Kind::SQLite ? "SQLite" : "MariaDB");
                         });

} // namespace skriptschaltertest
