// The current teacher's lessons and grade rows in the module's term, loaded for report scripts,
// on the demo school of either database kind; and the photo step when the teachers are opened.

#include <QSet>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/zusatzreportdaten.h"
#include "server/demoschool.h"
#include "signin/settings.h"
#include "server/testsupport/demotemplate.h"

namespace {

using dm1test::Kind;

// Stands in for the additional report data module: which teachers have a photo.
class FotoLehrer : public reports::TZusatzReportdaten
{
public:
    bool IstRegistriert(const QString &) const override { return false; }
    void SchuelerJahresuebersichtHolen(int, int, const QString &) override {}
    void LernabschnittSetzen(int) override {}
    void AnkreuzFloskelnHolen(int) override {}
    void AnkreuzEinstellungenOeffnen() override {}
    // Counts the calls, so a test can tell that each opening of the teachers triggers one fresh
    // request rather than reusing the first answer.
    void LehrerMitFotosErmitTeln() override { ++ermittelt; }
    bool LehrerHatFoto(int lehrerId) override { return lehrerId == mitFoto; }
    int ermittelt = 0;
    int mitFoto = 0;
};

class LehrerUnterricht : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        // A null school with a reason in skip means this database kind cannot be used here, and
        // the test is skipped. Null without a reason counts as a failure, so a broken setup does
        // not pass as a skip.
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        ovrak::DemoOptions options;
        options.students = 60;
        options.schoolYear = 2025;
        options.section = 2;
        QString error;
        // The demo data must be written before the term is read further down, because that value
        // comes from the school row created here.
        ASSERT_TRUE(::test::writeDemoSchool(school->conn, options, {}, &error)) << error.toStdString();
        createTessilSettings();
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Messages are collected instead of shown, so no dialog can block the run and a test can
        // require that none came. The handler holds this, which is why TearDown takes it out
        // again.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // A missing row or a failed statement gives an invalid value, which toInt() turns into 0.
        // The assertion below therefore catches both.
        termin = school->conn.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        ASSERT_GT(termin, 0);
        dm->SetSJA_ID_Aktuell(termin);
    }
    void TearDown() override
    {
        dm.reset();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
    }
    // Runs a counting statement with bound values. A failed statement is recorded as a non-fatal
    // failure and yields 0, so a loop over the teachers goes on and reports the remaining ones
    // too.
    int zahl(const QString &sql, const QVariantList &werte)
    {
        const QVariant v = school->conn.scalar(sql, werte);
        EXPECT_TRUE(v.isValid()) << sql.toStdString() << school->conn.lastErrorText().toStdString();
        return v.toInt();
    }
    int zahl(const char *sql, const QVariantList &werte) { return zahl(QString::fromLatin1(sql), werte); }

    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList messages;
    int termin = 0;
    FotoLehrer fotos;
};

// Every visible teacher in turn: the tables hold that teacher's lessons of the module's term,
// counted here by other statements.
TEST_P(LehrerUnterricht, LessonsAndGradeRowsOfTheCurrentTeacher)
{
    dm->ActiveDatasets() << QStringLiteral("mdKlassenunterricht") << QStringLiteral("mdKursunterricht");
    db::Query *lehrer = dm->QueryByName(QStringLiteral("qryLehrer"));
    ASSERT_TRUE(lehrer->open()) << lehrer->lastError().toStdString();
    db::MemTable *klassen = dm->MemTableByName(QStringLiteral("mdKlassenunterricht"));
    db::MemTable *kurse = dm->MemTableByName(QStringLiteral("mdKursunterricht"));
    db::Query *statistik = dm->QueryByName(QStringLiteral("qryLehrerUnterrichtStatistik"));
    int mitKlassen = 0, mitKursen = 0, mitZusatz = 0;
    // The load calls below take no teacher ID. Moving this cursor is what chooses the teacher they
    // work for.
    for (lehrer->first(); !lehrer->eof(); lehrer->next()) {
        const int t = lehrer->fieldByName(QStringLiteral("ID"))->asInteger();
        SCOPED_TRACE(t);
        dm->LehrerUnterrichtLaden();
        // one row per class and subject, for lead and further teacher each
        int soll = 0;
        // DISTINCT folds the rows of a class's students into one: 25 students of one class with
        // the same subject and teacher count 1. A teacher who is lead and further teacher for the
        // same class and subject counts 2, once per pass. The column name goes in through %1
        // because a placeholder can bind only values.
        for (const char *spalte : {"Fachlehrer_ID", "Zusatzkraft_ID"})
            soll += zahl(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT A.Klassen_ID, L.Fach_ID FROM "
                                        "SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON "
                                        "A.ID=L.Abschnitt_ID JOIN Schueler S ON S.ID=A.Schueler_ID JOIN "
                                        "Klassen K ON K.ID=A.Klassen_ID JOIN EigeneSchule_Faecher F ON "
                                        "F.ID=L.Fach_ID WHERE "
                                        "L.%1=? AND L.Kurs_ID IS NULL AND A.WechselNr=0 AND "
                                        "A.Schuljahresabschnitts_ID=? AND S.Status IN (2,6) AND "
                                        "S.Geloescht='-') X")
                             .arg(QLatin1String(spalte)),
                         {t, termin});
        EXPECT_EQ(klassen->recordCount(), soll);
        // Courses led by the teacher plus those where KursLehrer lists them. Someone entered in
        // both places for one course is expected twice, so the two counts are added without
        // removing duplicates.
        const int kursSoll =
            zahl("SELECT COUNT(*) FROM Kurse WHERE Lehrer_ID=? AND Schuljahresabschnitts_ID=?", {t, termin}) +
            zahl("SELECT COUNT(*) FROM KursLehrer KL JOIN Kurse K ON K.ID=KL.Kurs_ID WHERE KL.Lehrer_ID=? AND "
                 "K.Schuljahresabschnitts_ID=?",
                 {t, termin});
        EXPECT_EQ(kurse->recordCount(), kursSoll);

        dm->LehrerUnterrichtStatistikLaden();
        ASSERT_TRUE(statistik->isActive()) << messages.join(u'\n').toStdString();
        // grade rows of the term with subject and class, once as lead and once as further teacher
        const QString zeilen = QStringLiteral(
            "SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON "
            "A.ID=L.Abschnitt_ID JOIN Klassen K ON K.ID=A.Klassen_ID JOIN EigeneSchule_Faecher F ON F.ID=L.Fach_ID "
            "WHERE L.%1=? AND A.Schuljahresabschnitts_ID=?");
        // Unlike the class lessons above, this counts single grade rows without DISTINCT, includes
        // course rows and does not filter on the student's status. A row naming the teacher in
        // both columns counts twice.
        const int fach = zahl(zeilen.arg(QLatin1String("Fachlehrer_ID")), {t, termin});
        const int zusatz = zahl(zeilen.arg(QLatin1String("Zusatzkraft_ID")), {t, termin});
        EXPECT_EQ(statistik->recordCount(), fach + zusatz);
        // The comparison adds 0 or 1, so these count teachers with at least one such row, not the
        // rows.
        mitKlassen += soll > 0;
        mitKursen += kursSoll > 0;
        mitZusatz += zusatz > 0;
    }
    // the demo has teachers of each kind, so the loop checked something
    EXPECT_GT(mitKlassen, 0);
    EXPECT_GT(mitKursen, 0);
    EXPECT_GT(mitZusatz, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_P(LehrerUnterricht, StatisticsForTheSameTeacherAndTermAreNotReadAgain)
{
    db::Query *lehrer = dm->QueryByName(QStringLiteral("qryLehrer"));
    ASSERT_TRUE(lehrer->open());
    db::Query *statistik = dm->QueryByName(QStringLiteral("qryLehrerUnterrichtStatistik"));
    int geoeffnet = 0;
    // The hook counts real openings of the query, which shows whether a load read the database or
    // kept its rows. It has to be in place before the first load.
    statistik->afterOpen = [&](db::Dataset &) { ++geoeffnet; };
    dm->LehrerUnterrichtStatistikLaden();
    dm->LehrerUnterrichtStatistikLaden();
    EXPECT_EQ(geoeffnet, 1);
    // Moving to the second teacher changes one half of the pair of teacher and term that decides
    // about reading again. The term change below tests the other half with the teacher unchanged.
    ASSERT_TRUE(lehrer->next());
    dm->LehrerUnterrichtStatistikLaden();
    EXPECT_EQ(geoeffnet, 2);
    // another term reads again too
    dm->SetSJA_ID_Aktuell(termin - 1);
    dm->LehrerUnterrichtStatistikLaden();
    EXPECT_EQ(geoeffnet, 3);
}

// Each opening of the teachers asks the additional module anew which teachers have a photo.
TEST_P(LehrerUnterricht, OpeningTheTeachersAsksForTheirPhotos)
{
    db::Query *lehrer = dm->QueryByName(QStringLiteral("qryLehrer"));
    // without the additional module the teachers open and show no photo
    ASSERT_TRUE(lehrer->open());
    EXPECT_EQ(lehrer->fieldByName(QStringLiteral("HatFoto"))->asString(), QStringLiteral("-"));
    lehrer->close();
    // The lowest ID among the visible teachers is taken because a hidden one might not turn up in
    // the loop, and the comparison with the expected set would then fail.
    fotos.mitFoto = school->conn.scalar(QStringLiteral("SELECT MIN(ID) FROM K_Lehrer WHERE Sichtbar='+'")).toInt();
    // The module keeps a pointer to a member of the fixture. TearDown destroys the module before
    // that member goes.
    dm->ZusatzDaten = &fotos;
    for (int mal = 1; mal <= 2; ++mal) {
        ASSERT_TRUE(lehrer->open());
        EXPECT_EQ(fotos.ermittelt, mal);
        // Built anew in each round, so the second opening has to deliver the photo mark by itself
        // and cannot pass on the first round's result.
        QSet<int> mitFoto;
        for (lehrer->first(); !lehrer->eof(); lehrer->next())
            if (lehrer->fieldByName(QStringLiteral("HatFoto"))->asString() == u"+")
                mitFoto.insert(lehrer->fieldByName(QStringLiteral("ID"))->asInteger());
        EXPECT_EQ(mitFoto, QSet<int>{fotos.mitFoto});
        // Without closing, the next open() would not be a new opening and the count of requests
        // could not reach 2.
        lehrer->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LehrerUnterricht, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace
