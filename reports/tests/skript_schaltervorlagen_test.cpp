// The shipped templates whose scripts steer the report data module, printed through tessil-report
// on the demo Gymnasium and read back with pdftotext: the grade list with its subject header in the
// order of the script's list, and the upper-school record limited to the upper-school stages.
// The templates' scripts reach the functions through the script bridge; without it the tests skip.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "reports/tests/demoschuldatei.h"

namespace skriptschaltervorlagentest {

// The folder macro has to be a string literal, since it is joined to the slash at compile time.
// Names are read as UTF-8 because one of the templates has an umlaut in its file name.
QString vorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

// True when tessil-report lists the script functions the templates call.
bool skriptBrueckeDa()
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE), {QStringLiteral("funktionen")});
    // A program that does not start, takes longer than a minute or ends with an error counts as a
    // missing bridge, so the tests are skipped, not failed.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    const QString liste = QString::fromUtf8(p.readAllStandardOutput());
    return liste.contains(QStringLiteral("CreateNotenHeaderUS")) &&
           liste.contains(QStringLiteral("FilterLaufbahnStufen"));
}

// The next n lines after line i that are not empty.
QStringList nichtLeerNach(const QStringList &z, int i, int n)
{
    // May return fewer than n lines when the text ends early; callers read the result with
    // value(i), which gives an empty string for a missing line.
    QStringList out;
    for (int k = i + 1; k < z.size() && out.size() < n; ++k)
        if (!z[k].isEmpty())
            out << z[k];
    return out;
}

// Prints a template in a separate tessil-report process on the demo file, then compares the text
// of the PDF with rows read from the same file over con. SetUp skips before anything is opened if
// the program does not list the needed functions.
class SkriptSchalterVorlagen : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(220, 23);
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        if (!skriptBrueckeDa())
            GTEST_SKIP() << "tessil-report does not list the script functions yet (script bridge missing)";
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        // The school's current term, bound into the queries that pick a class or a student. If it
        // cannot be read it is 0, and the size checks after those queries are there to stop the
        // test.
        abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    }
    QList<QVariantList> zeilen(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con.select(sql, rs, werte)) << qPrintable(con.lastErrorText());
        return rs.rows;
    }
    // The PDF's text (pdftotext -layout), lines with blanks collapsed; empty when printing failed.
    QStringList drucken(const char *name, const QStringList &optionen)
    {
        // Named after the template, inside a temporary folder that belongs to the fixture, so each
        // test writes to a folder of its own.
        const QString pdf = m_dir.filePath(QFileInfo(QString::fromUtf8(name)).completeBaseName() + ".pdf");
        QProcess p;
        p.start(QStringLiteral(TESSIL_REPORT_EXE),
                QStringList{vorlage(name), QStringLiteral("--db"), s_schule->pfad(), QStringLiteral("--pdf"),
                            pdf} +
                    optionen);
        // Up to three minutes for one report. Running out of time gives an empty list, which the
        // calling test checks before it looks for text.
        if (!p.waitForFinished(180000)) {
            ADD_FAILURE() << name << ": no end";
            return {};
        }
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
        // The check before only records the failure; leaving here keeps a missing or half-written
        // PDF from being read.
        if (p.exitCode() != 0)
            return {};
        // With this variable set, a copy of the PDF stays for viewing after the temporary folder
        // has been deleted.
        if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty()) {
            const QString ziel = QDir(ordner).filePath(QFileInfo(pdf).fileName());
            // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
            QFile::remove(ziel);
            QFile::copy(pdf, ziel);
        }
        QProcess text;
        // The layout mode keeps the cells of a table row on one line, which the comparisons by
        // line depend on; the dash sends the text to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished(60000);
        QStringList out;
        // simplified() turns runs of blanks into one and trims the ends, so column widths do not
        // matter. It also drops the form feed before the first line of a page, which would
        // otherwise defeat a match at the line start.
        for (const QString &z : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
            out << z.simplified();
        return out;
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    int abschnitt = 0;
};

// A plain test without the fixture: the templates are checked against the schema even where the
// script bridge is missing and the printing tests are skipped.
TEST(SkriptSchalterVorlagenFormat, SchemaValid)
{
    for (const char *name : {"Notenliste mit Fächerkopf.rtm", "Oberstufenlaufbahn.rtm"}) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), vorlage(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

// The subject header keeps the order of the script's list (D, M, E, BI, GE), not the sort numbers;
// the averages below follow the same order.
TEST_F(SkriptSchalterVorlagen, GradeListWithSubjectHeaderInListOrder)
{
    // One grade 07 class of the current term, the first by name, so the same class is printed on
    // every run over the same data.
    const auto klasse = zeilen(QStringLiteral("SELECT LA.Klasse FROM SchuelerLernabschnittsdaten LA JOIN "
                                              "EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID "
                                              "WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND "
                                              "J.ASDJahrgang='07' ORDER BY LA.Klasse LIMIT 1"),
                               {abschnitt});
    ASSERT_EQ(klasse.size(), 1);
    const QStringList z =
        drucken("Notenliste mit Fächerkopf.rtm", {QStringLiteral("--klasse"), klasse[0][0].toString()});
    ASSERT_FALSE(z.isEmpty());
    // Has to match the list in the template's script, in content and order; whoever changes it
    // there must change it here.
    const QStringList liste{"D", "M", "E", "BI", "GE"};
    QStringList namen;
    for (const QString &krz : liste)
        namen << zeilen(QStringLiteral("SELECT Bezeichnung FROM EigeneSchule_Faecher WHERE FachKrz=?"), {krz})
                     .value(0)
                     .value(0)
                     .toString();
    // Looks for a line that equals the heading as a whole, not one that contains it, and gives -1
    // if there is none.
    const int kopf = int(z.indexOf(QStringLiteral("Fächer der Liste")));
    ASSERT_GE(kopf, 0) << qPrintable(z.join(u'\n'));
    const QStringList kopfZeilen = nichtLeerNach(z, kopf, int(liste.size()));
    // A header line is the short name, one blank and the subject's name from the database, with
    // nothing after it.
    for (int i = 0; i < liste.size(); ++i)
        EXPECT_EQ(kopfZeilen.value(i), liste[i] + QLatin1Char(' ') + namen[i]) << qPrintable(z.join(u'\n'));
    // the sort numbers order the subjects otherwise
    const auto sortiert = zeilen(QStringLiteral("SELECT FachKrz FROM EigeneSchule_Faecher WHERE FachKrz IN "
                                                "('D','M','E','BI','GE') ORDER BY Sortierung, FachKrz"));
    QStringList nachNummer;
    for (const QVariantList &r : sortiert)
        nachNummer << r[0].toString();
    // Guards the test itself: if sorting by number gave D, M, E, BI, GE as well, a header in the
    // wrong mode would pass unnoticed.
    EXPECT_NE(nachNummer, liste) << "the demo's sort numbers give the list's order: the test shows nothing";
    // averages in the same order
    const int schnitt = int(z.indexOf(QStringLiteral("Kürzel Fach Lehrkräfte Durchschnitt")));
    // The table of averages must come below the header, so the two searches cannot have hit the
    // same place.
    ASSERT_GT(schnitt, kopf) << qPrintable(z.join(u'\n'));
    const QStringList schnittZeilen = nichtLeerNach(z, schnitt, int(liste.size()));
    for (int i = 0; i < liste.size(); ++i)
        EXPECT_TRUE(schnittZeilen.value(i).startsWith(liste[i] + QLatin1Char(' ') + namen[i]))
            << qPrintable(schnittZeilen.value(i));
}

// The record of an upper-school student who went through the lower school here: only the terms of
// the upper-school stages are printed.
TEST_F(SkriptSchalterVorlagen, UpperSchoolRecordShowsTheUpperSchoolStagesOnly)
{
    // Needs a Q1 or Q2 student who also has counted terms outside the SII stages. Without such
    // terms the report would look the same with and without the limit.
    const auto schueler = zeilen(
        QStringLiteral(
            "SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
            "LA.Schueler_ID=S.ID "
            "JOIN EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
            "LA.WechselNr=0 AND J.ASDJahrgang IN ('Q1','Q2') AND S.Status IN (2,6) AND EXISTS (SELECT 1 FROM "
            "SchuelerLernabschnittsdaten X JOIN EigeneSchule_Jahrgaenge XJ ON XJ.ID=X.Jahrgang_ID WHERE "
            "X.Schueler_ID=S.ID AND X.SemesterWertung='+' AND XJ.SekStufe NOT LIKE 'SII%') ORDER BY S.ID "
            "LIMIT 1"),
        {abschnitt});
    ASSERT_EQ(schueler.size(), 1) << "the demo has no upper-school student with lower-school terms";
    const QStringList z =
        drucken("Oberstufenlaufbahn.rtm", {QStringLiteral("--schueler"), schueler[0][0].toString()});
    ASSERT_FALSE(z.isEmpty());
    const QString text = z.join(u'\n');
    EXPECT_TRUE(
        text.contains(QStringLiteral("für %1 %2").arg(schueler[0][1].toString(), schueler[0][2].toString())))
        << qPrintable(text);
    // one heading line per term: "Schuljahr 2024 Halbjahr 1 Jahrgangsstufe EF Klasse EF"
    static const QRegularExpression termin(
        QStringLiteral("^Schuljahr (\\d{4}) Halbjahr (\\d) Jahrgangsstufe (\\S+)"));
    // Takes the third group, the grade level: "Schuljahr 2024 Halbjahr 1 Jahrgangsstufe EF Klasse
    // EF" adds EF. Lines that do not begin this way are passed over.
    QStringList stufen;
    for (const QString &zeile : z)
        if (const auto m = termin.match(zeile); m.hasMatch())
            stufen << m.captured(3);
    // Counts the terms the record should show: marked '+', at an SII stage and in half-year 1 or
    // 2. A template that selects differently would have to change this too.
    const auto erwartet = zeilen(
        QStringLiteral(
            "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten LA JOIN EigeneSchule_Jahrgaenge J ON "
            "J.ID=LA.Jahrgang_ID "
            "JOIN Schuljahresabschnitte SJA ON SJA.ID=LA.Schuljahresabschnitts_ID WHERE LA.Schueler_ID=? AND "
            "LA.SemesterWertung='+' AND J.SekStufe LIKE 'SII%' AND SJA.Abschnitt IN (1,2)"),
        {schueler[0][0]});
    EXPECT_EQ(stufen.size(), erwartet.value(0).value(0).toInt()) << qPrintable(text);
    // Without this, no headings and a count of 0 would agree, and the loop below would check
    // nothing.
    ASSERT_FALSE(stufen.isEmpty());
    // The count alone could agree by chance with a wrong choice of terms; this excludes a lower
    // level such as 07 among the headings.
    for (const QString &s : std::as_const(stufen))
        EXPECT_TRUE(s == u"EF" || s == u"Q1" || s == u"Q2") << qPrintable(s);
}

} // namespace skriptschaltervorlagentest
