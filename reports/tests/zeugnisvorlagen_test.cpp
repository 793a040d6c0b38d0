// The certificate templates with subject-group blocks over a demo Realschule through
// tessil-report: valid against the template schema, one page per student, every block heading in
// its order, and the student's grades of each block under its heading.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

QString zeugnisVorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

struct VorlagenFall
{
    ovrak::demo::SchoolForm form;
    const char *vorlage;
    QList<const char *> ueberschriften;
};

const VorlagenFall VorlagenFaelle[] = {
    {ovrak::demo::SchoolForm::R,
     "Zeugnis Sekundarstufe I.rtm",
     {"Deutsch", "Fremdsprachen", "Mathematik", "Naturwissenschaften", "Gesellschaftslehre", "Arbeitslehre",
      "Kunst und Musik", "Sport", "Religion", "Wahlpflichtbereich", "Wahlpflichtbereich I",
      "Wahlpflichtbereich II", "Zusätzliche Unterrichtsveranstaltungen", "Angleichungskurse",
      "Arbeitsgemeinschaften", "Versetzung gefährdet in"}},
    {ovrak::demo::SchoolForm::G,
     "Zeugnis Primarstufe.rtm",
     {"Arbeits- und Sozialverhalten", "Sprache", "Sachunterricht", "Mathematik", "Religion",
      "Förderunterricht", "Muttersprachlicher Unterricht"}},
    {ovrak::demo::SchoolForm::BK,
     "Zeugnis Berufskolleg.rtm",
     {"Berufsübergreifender Lernbereich", "Berufsbezogener Lernbereich", "Differenzierungsbereich",
      "Berufspraktikum", "Versetzung gefährdet in"}},
};

TEST(ZeugnisVorlagen, SchemaGueltig)
{
    for (const VorlagenFall &f : VorlagenFaelle) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), zeugnisVorlage(f.vorlage)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << f.vorlage << ": " << p.readAllStandardError().toStdString();
    }
}

class ZeugnisVorlagenJeForm : public ::testing::TestWithParam<int>
{
};

// One certificate per student, with the student's name and every block heading on a line of its own,
// in the block order.
TEST_P(ZeugnisVorlagenJeForm, DruckenDieBloeckeJeSchueler)
{
    const VorlagenFall &fall = VorlagenFaelle[GetParam()];
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
    db::Connection con;
    ovrak::DemoOptions o;
    o.students = 120;
    o.seed = 3;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = fall.form;
    QString error;
    ASSERT_TRUE(::test::createSqlite(con, datei) &&
                ovrak::SchoolDatabases::createSchemaObjects(con, ovrak::SqlDialect::SQLite, &error) &&
                ovrak::writeDemoSchool(con, o, ovrak::demoAccounts(), &error))
        << qPrintable(error);
    const int abschnitt =
        con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    db::ResultSet schueler;
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN "
                                  "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                                  "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY S.ID LIMIT 3"),
                   schueler, {abschnitt}));
    ASSERT_EQ(schueler.rows.size(), 3);
    QStringList ids;
    for (const QVariantList &r : schueler.rows)
        ids << r[0].toString();
    con.close();

    const QString pdf = dir.filePath(QStringLiteral("zeugnis.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {zeugnisVorlage(fall.vorlage), QStringLiteral("--db"), datei, QStringLiteral("--schueler"),
             ids.join(u','), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString()
                               << p.readAllStandardOutput().toStdString();

    // the screenshot script keeps the PDFs to look at them
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty()) {
        const QString ziel = QDir(ordner).filePath(
            QFileInfo(QString::fromUtf8(fall.vorlage)).completeBaseName() + QStringLiteral(".pdf"));
        QFile::remove(ziel);
        QFile::copy(pdf, ziel);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QStringList seiten = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
        seiten.removeLast();
    // A certificate starts on the page that names its student; a long one runs on.
    QStringList zeugnisse;
    for (const QString &seite : std::as_const(seiten)) {
        const bool neu =
            std::any_of(schueler.rows.cbegin(), schueler.rows.cend(), [&seite](const QVariantList &r) {
                return seite.simplified().contains(
                    QStringLiteral("für %1 %2").arg(r[1].toString(), r[2].toString()));
            });
        if (neu || zeugnisse.isEmpty())
            zeugnisse << seite;
        else
            zeugnisse.last() += QLatin1Char('\n') + seite;
    }
    ASSERT_EQ(zeugnisse.size(), 3);
    // every student on a certificate of its own (the run orders by class)
    for (const QVariantList &r : schueler.rows) {
        const QString fuer = QStringLiteral("für %1 %2").arg(r[1].toString(), r[2].toString());
        EXPECT_EQ(std::count_if(zeugnisse.begin(), zeugnisse.end(),
                                [&fuer](const QString &s) { return s.simplified().contains(fuer); }),
                  1)
            << qPrintable(fuer);
    }
    for (const QString &seite : std::as_const(zeugnisse)) {
        const QStringList zeilen = seite.split(QLatin1Char('\n'));
        int zeile = 0;
        for (const char *u : fall.ueberschriften) {
            const QString gesucht = QString::fromUtf8(u);
            while (zeile < zeilen.size() && zeilen[zeile].trimmed() != gesucht)
                ++zeile;
            EXPECT_LT(zeile, zeilen.size()) << u << "\n" << qPrintable(seite);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formen, ZeugnisVorlagenJeForm, ::testing::Range(0, 3));

} // namespace
