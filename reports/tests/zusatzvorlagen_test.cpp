// The shipped primary-school transfer list printed by tessil-report over a demo Gymnasium: the
// transfer codes in words, the students with primary-school data in the order of their average.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reports/tests/demoschuldatei.h"

namespace zusatzvorlagen_test {

// What one run of the report tool leaves behind: drucken fills both fields, and the tests print
// fehler when exitCode is not 0.
struct Lauf
{
    int exitCode = -1;
    QString fehler;
};

// Runs the report tool as a separate process and waits for it. The entries of weitere go to the
// end of the command line, which is how the second test adds --schueler and an ID. A run of more
// than 120 seconds is recorded as a failure, but the function still returns.
Lauf drucken(const QString &vorlage, const QString &schule, const QString &pdf,
             const QStringList &weitere = {})
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            QStringList{QStringLiteral("render"), QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + vorlage,
                        QStringLiteral("--db"), schule, QStringLiteral("--pdf"), pdf} +
                weitere);
    EXPECT_TRUE(p.waitForFinished(120000));
    // The PDF lies in the fixture's temporary directory and goes away with it, so a set variable
    // keeps a copy. QFile::copy does not overwrite, so a file of that name already in the folder
    // stays as it is.
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty())
        QFile::copy(pdf, QDir(ordner).filePath(QFileInfo(pdf).fileName()));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The demo school is built once for the suite and shared by its tests, while each test gets its
// own connection and temporary directory.
class Zusatzvorlagen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(300, 3);
        // The school form has to be set before the options go to the constructor in the next line.
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    static void TearDownTestSuite() { s_schule.reset(); }
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an
        // open con.
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
    }
    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    db::Connection con;
    QTemporaryDir dir;
};

// Reads the PDF back as text through the external program pdftotext, which must be on the search
// path. With -layout, words printed side by side stay on one line, and the final "-" sends the
// text to standard output.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(Zusatzvorlagen, GrundschuluebergaengeNennenDieCodesInWorten)
{
    db::ResultSet rs;
    // The expected order comes from the database itself. S.ID settles equal averages.
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT S.Name, S.Vorname, S.Uebergangsempfehlung_JG5 FROM Schueler S, "
                                  "SchuelerGSDaten GS WHERE GS.Schueler_ID=S.ID ORDER BY "
                                  "GS.Durchschnittsnote_Einfach, S.ID"),
                   rs));
    // With fewer than three rows the order check below would prove little.
    ASSERT_GE(rs.rows.size(), 3);

    const QString pdf = dir.filePath(QStringLiteral("Grundschulübergänge.pdf"));
    const Lauf lauf = drucken(QString::fromUtf8("Grundschulübergänge.rtm"), s_schule->pfad(), pdf);
    ASSERT_EQ(lauf.exitCode, 0) << lauf.fehler.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Übergänge aus der Grundschule")));
    for (const char *wort :
         {"Gymnasium", "Realschule / Gymnasium (eingeschränkt)", "Hauptschule / Realschule (eingeschränkt)",
          "normal", "vorzeitig", "zurückgesTellt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wort))) << wort << "\n" << text.toStdString();
    // every listed student, in the order of the average
    qsizetype vorher = -1;
    // Each name must be found further on in the text than the one before. A missing name gives -1,
    // which is not greater than vorher and therefore fails as well.
    for (const QVariantList &z : rs.rows) {
        const QString name = z[0].toString() + QStringLiteral(", ") + z[1].toString();
        const qsizetype pos = text.indexOf(name);
        EXPECT_GT(pos, vorher) << name.toStdString();
        vorher = pos;
    }
}

// One student's career-orientation entries: the school year with the section's name and the notes.
TEST_F(Zusatzvorlagen, BerufsorientierungZeigtDieEintraegeDesSchuelers)
{
    db::ResultSet rs;
    // The student is picked by a remark that the printed report must show later, and ORDER BY S.ID
    // makes rows[0] the same student on each run.
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S, SchuelerLernabschnittsdaten "
                       "LA, SchuelerKAoADaten K WHERE K.Abschnitt_ID=LA.ID AND LA.Schueler_ID=S.ID "
                       "AND K.Bemerkung='Betriebspraktikum drei Wochen' ORDER BY S.ID"),
        rs));
    ASSERT_FALSE(rs.rows.isEmpty());
    const QString pdf = dir.filePath(QStringLiteral("Berufsorientierung.pdf"));
    const Lauf lauf = drucken(QStringLiteral("Berufsorientierung.rtm"), s_schule->pfad(), pdf,
                              {QStringLiteral("--schueler"), rs.rows[0][0].toString()});
    ASSERT_EQ(lauf.exitCode, 0) << lauf.fehler.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Berufliche Orientierung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(rs.rows[0][1].toString() + QLatin1Char(' ') + rs.rows[0][2].toString()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Betriebspraktikum drei Wochen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Erstberatung mit den Eltern"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2025/26 1."))) << text.toStdString();
}

} // namespace zusatzvorlagen_test
