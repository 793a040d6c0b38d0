// The group operations on the demo Gymnasium: its document folder, the language subjects S and
// S6, the support-focus remarks with placeholders and the project-course remarks.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "groups/grids/pruefungsdaten.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/dokumentenverwaltung.h"
#include "groups/ops/sprachenfolge.h"
#include "groups/ops/uebergaben.h"
#include "groups/ops/zeugnisbemerkungen.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// The temporary folder and the demo database are created once and shared by the whole suite, while
// TEigeneSchule is built anew for each test. What one test writes, such as stored folder names, is
// still there for the next, so a test must not count on untouched data outside the rows it picks
// itself.
class DemoGruppen : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QString error;
        ovrak::DemoOptions o;
        o.students = 150;
        o.seed = 5;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        // The passwords have to be set before writeDemoSchool receives the list; they are derived
        // from the login, so "abc" gets "abc-Test".
        for (ovrak::DemoAccount &a : accounts)
            a.password = a.login + QStringLiteral("-Test");
        c = new db::Connection;
        ASSERT_TRUE(test::createSqliteSchool(*c, dir->filePath("demo.sqlite"), &error))
            << error.toStdString();
        ASSERT_TRUE(::test::writeDemoSchool(*c, o, accounts, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the directory, because its SQLite file lies in that directory
        // and QTemporaryDir removes the content when it is destroyed.
        delete c;
        delete dir;
    }
    void SetUp() override
    {
        // EigeneSchuleObj gets a plain pointer to this query, so the query must outlive it.
        // TearDown deletes the object first; the unique_ptr releases the query only when the
        // fixture itself is destroyed.
        schulQuery = std::make_unique<db::Query>(c);
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        EigeneSchuleObj->Lese_Daten(true);
    }
    void TearDown() override
    {
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
    }
    QString einstellung(const char *schluessel)
    {
        return c
            ->scalar(
                QStringLiteral("select Wert from Client_Konfiguration_Global where AppName='Tessil3000' and "
                               "Schluessel=?"),
                {QString::fromLatin1(schluessel)})
            .toString();
    }
    // Only the first column of each row is read. A failing select is reported with EXPECT and does
    // not stop the test, so callers that need rows assert on the list afterwards.
    QList<qint64> ids(const QString &sql)
    {
        db::ResultSet rs;
        EXPECT_TRUE(c->select(sql, rs)) << c->lastErrorText().toStdString();
        QList<qint64> l;
        for (const auto &r : rs.rows)
            l << r.at(0).toLongLong();
        return l;
    }
    // Runs one group operation on a run object that lives only for this call. The same list fills
    // all three student arguments, so no student is set apart from the others, and the result is
    // returned by value because run and call data end here.
    groups::TLaufErgebnis lauf(const QList<qint64> &schueler,
                               const std::function<groups::TLaufErgebnis(groups::TGruppenAufruf &)> &op)
    {
        groups::TGruppenLauf l(*c);
        groups::TGruppenAufruf a{l, schueler, schueler, schueler, EigeneSchuleObj->AktAbschnittID(), {}};
        return op(a);
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline db::Connection *c = nullptr;
    std::unique_ptr<db::Query> schulQuery;
};

// In the first half-year the Gymnasium's Q2 cohort is admitted already, so the office's grid of
// examination results has rows; nobody below Q2 is admitted.
TEST_F(DemoGruppen, ExaminationGridHasTheAdmittedQ2Cohort)
{
    const int term = EigeneSchuleObj->AktAbschnittID();
    const QList<qint64> zugelassen =
        ids(QStringLiteral("select Schueler_ID from SchuelerAbitur where Zugelassen='+'"));
    // Without this check an empty cohort would pass the rest of the test: zero students outside
    // Q2, and 4 * 0 = 0 records.
    ASSERT_FALSE(zugelassen.isEmpty());
    // Counts admitted students whose current section is not Q2 and expects none. A section with a
    // NULL grade level would not be counted, since a comparison with NULL is not true in SQL.
    EXPECT_EQ(
        c->scalar(QStringLiteral("select count(*) from SchuelerAbitur B, SchuelerLernabschnittsdaten A where "
                                 "B.Zugelassen='+' and A.Schueler_ID=B.Schueler_ID and "
                                 "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and A.ASDJahrgang<>'Q2'"),
                  {term})
            .toInt(),
        0);
    groups::TGruppenAbiNotenDaten abi(*c);
    // All students with a row in SchuelerAbitur are passed, admitted or not. The expected count is
    // built from the admitted ones alone, so 10 admitted students must give 40 records however
    // many others are in the list.
    abi.Schueler_IDs = ids(QStringLiteral("select Schueler_ID from SchuelerAbitur"));
    // Permits every student, so the record count depends on the admission only and not on user
    // rights.
    abi.leistungsdatenErlaubt = [](qint64) { return true; };
    ASSERT_TRUE(abi.Laden());
    // Four examination subjects per admitted student.
    EXPECT_EQ(abi.mdErg().recordCount(), 4 * zugelassen.size());
}

// Creates the folders of three students from the mask and then tidies up. The first and third
// folder must stay and the second must go; the third shows that a document one level down is
// enough to keep a folder.
TEST_F(DemoGruppen, DocumentFolderTidyKeepsTheFolderWithADocumentInASubfolder)
{
    const QString haupt = einstellung("DokumentenverwaltungHauptverzeichnis");
    EXPECT_EQ(einstellung("DokumentenverwaltungDateimaske"), QStringLiteral("<kl>\\<nv>\\<f>_<d>"));
    ASSERT_TRUE(QFileInfo(haupt).isDir());
    // the first three students of the current term have folders named as the mask gives them
    QList<qint64> mitOrdner =
        ids(QStringLiteral(
                "select S.ID from Schueler S, SchuelerLernabschnittsdaten A, Klassen K where S.Status=2 and "
                "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                "A.WechselNr=0 and K.ID=A.Klassen_ID order by S.ID"))
            .mid(0, 3);
    // mid(0, 3) gives a shorter list when fewer students are found, and the at(0) to at(2) below
    // need all three.
    ASSERT_EQ(mitOrdner.size(), 3);
    // Only the demo's long-gone leavers carry folders yet (for the retention deletion).
    EXPECT_EQ(c->scalar(QStringLiteral("select count(*) from Schueler where Status=2 and "
                                       "Dokumentenverzeichnis is not null"))
                  .toInt(),
              0);
    lauf(mitOrdner, [&](groups::TGruppenAufruf &a) {
        return groups::DokumentenverwaltungAktualisieren(a, haupt,
                                                         einstellung("DokumentenverwaltungDateimaske"), {});
    });
    // Reads the stored name anew on each call, so it follows what the operations have written.
    // Names are stored with backslashes, as in the mask, and are turned into slashes for the file
    // system: "a\b" becomes "<haupt>/a/b".
    const auto ordner = [&](qint64 id) {
        return haupt + QLatin1Char('/') +
               c->scalar(QStringLiteral("select Dokumentenverzeichnis from Schueler where ID=?"), {id})
                   .toString()
                   .replace(QLatin1Char('\\'), QLatin1Char('/'));
    };
    for (const qint64 id : mitOrdner)
        EXPECT_TRUE(QFileInfo(ordner(id)).isDir()) << ordner(id).toStdString();
    lauf(mitOrdner, [&](groups::TGruppenAufruf &a) {
        return groups::DokumentenverwaltungAufraeumen(a, haupt, {}, true, true);
    });
    EXPECT_TRUE(QFileInfo(ordner(mitOrdner.at(0))).isDir());
    // This relies on the stored name surviving the tidying. If the column were emptied, ordner()
    // would give the main folder itself, which exists, and the check would fail.
    EXPECT_FALSE(QFileInfo::exists(ordner(mitOrdner.at(1))));
    EXPECT_TRUE(QFileInfo::exists(ordner(mitOrdner.at(2)) + QStringLiteral("/Briefe/Elternbrief.txt")));
}

TEST_F(DemoGruppen, SpanishAsSAndS6IsOneLanguageAndPlaceholdersAreFilled)
{
    // A student has one row per subject and section in the joined tables, so distinct keeps each
    // student from being processed repeatedly.
    const QList<qint64> spanisch = ids(QStringLiteral(
        "select distinct A.Schueler_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
        "EigeneSchule_Faecher F where A.ID=L.Abschnitt_ID and F.ID=L.Fach_ID and F.StatistikKrz='S6'"));
    ASSERT_FALSE(spanisch.isEmpty());
    lauf(spanisch, [](groups::TGruppenAufruf &a) { return groups::SprachenfolgeAktualisieren(a, true); });
    // Exactly one row is wanted: 0 would mean that the S6 subject was not taken over as Spanish, 2
    // that S and S6 were counted as separate languages.
    EXPECT_EQ(c->scalar(QStringLiteral(
                            "select count(*) from SchuelerSprachenfolge where Schueler_ID=? and Sprache='S'"),
                        {spanisch.at(0)})
                  .toInt(),
              1);

    // Picks only remarks that still hold the raw placeholder, so the check below sees a real
    // replacement and not a text that never had one.
    const QList<qint64> foerder =
        ids(QStringLiteral("select A.Schueler_ID from SchuelerLernabschnittsdaten A, SchuelerLD_PSFachBem B "
                           "where B.Abschnitt_ID=A.ID and "
                           "B.BemerkungFSP like '%$FSP1$%'"));
    ASSERT_FALSE(foerder.isEmpty());
    lauf(foerder, [&](groups::TGruppenAufruf &a) {
        return groups::MemoInhaltErsetzen(a, EigeneSchuleObj->AktAbschnittID(), false);
    });
    const QString bem =
        c->scalar(QStringLiteral("select B.BemerkungFSP from SchuelerLernabschnittsdaten A, "
                                 "SchuelerLD_PSFachBem B where B.Abschnitt_ID=A.ID and A.Schueler_ID=?"),
                  {foerder.at(0)})
            .toString();
    // Neither sign may be left anywhere in the remark, so the replaced text must not contain "$"
    // or "&" as ordinary characters either.
    EXPECT_FALSE(bem.contains(QLatin1Char('$'))) << bem.toStdString();
    EXPECT_FALSE(bem.contains(QLatin1Char('&'))) << bem.toStdString();
}

} // namespace
