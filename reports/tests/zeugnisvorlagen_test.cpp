// The certificate templates with subject-group blocks over a demo Realschule through
// tessil-report: valid against the template schema, one page per student, every block heading in
// its order, and the student's grades of each block under its heading.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
    bool schulleitung = false; // the head of school under the certificate
    bool beruf = false;        // trade designation and total period
    bool warnungen = false;    // a warned student's subject under the warnings
};

const VorlagenFall VorlagenFaelle[] = {
    {ovrak::demo::SchoolForm::R,
     "Zeugnis Sekundarstufe I.rtm",
     {"Deutsch", "Fremdsprachen", "Mathematik", "Naturwissenschaften", "Gesellschaftslehre", "Arbeitslehre",
      "Kunst und Musik", "Sport", "Religion", "Wahlpflichtbereich", "Wahlpflichtbereich I",
      "Wahlpflichtbereich II", "Zusätzliche Unterrichtsveranstaltungen", "Angleichungskurse",
      "Arbeitsgemeinschaften", "Versetzung gefährdet in"},
     false,
     false,
     true},
    {ovrak::demo::SchoolForm::G,
     "Zeugnis Primarstufe.rtm",
     {"Arbeits- und Sozialverhalten", "Sprache", "Sachunterricht", "Mathematik", "Religion",
      "Förderunterricht", "Muttersprachlicher Unterricht"},
     true},
    {ovrak::demo::SchoolForm::BK,
     "Zeugnis Berufskolleg.rtm",
     {"Berufsübergreifender Lernbereich", "Berufsbezogener Lernbereich", "Differenzierungsbereich",
      "Berufspraktikum", "Versetzung gefährdet in"},
     true,
     true,
     true},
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
    // a student with a warned subject first (where the form warns), then the first ones of the list
    db::ResultSet gewarnt;
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT S.ID, S.Vorname, S.Name, F.ZeugnisBez FROM Schueler S JOIN SchuelerLernabschnittsdaten "
                       "LA ON LA.Schueler_ID=S.ID JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID JOIN "
                       "EigeneSchule_Faecher F ON F.ID=LD.Fach_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
                       "LA.WechselNr=0 AND LD.Warnung='+' ORDER BY S.ID, LD.ID LIMIT 1"),
        gewarnt, {abschnitt}));
    if (fall.warnungen)
        ASSERT_EQ(gewarnt.rows.size(), 1) << "the demo school warns nobody";
    db::ResultSet schueler;
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN "
                                  "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                                  "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND S.ID<>? AND EXISTS (SELECT "
                                  "1 FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID AND "
                                  "SUBSTR(X.NotenKrz, 1, 1) IN ('1','2','3','4','5','6')) ORDER BY S.ID LIMIT ?"),
                   schueler, {abschnitt, fall.warnungen ? gewarnt.rows[0][0] : QVariant(0), fall.warnungen ? 2 : 3}));
    if (fall.warnungen)
        schueler.rows.prepend(gewarnt.rows[0].mid(0, 3));
    ASSERT_EQ(schueler.rows.size(), 3);
    QStringList ids;
    for (const QVariantList &r : schueler.rows)
        ids << r[0].toString();
    // the trade by the student's sex: the male designation for code 3, the female one for 4
    QStringList berufe;
    for (const QVariantList &r : schueler.rows) {
        db::ResultSet b;
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT CASE S.Geschlecht WHEN 3 THEN FK.Bezeichnung WHEN 4 THEN FK.Beschreibung_W ELSE '' "
                           "END FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID LEFT JOIN "
                           "EigeneSchule_Fachklassen FK ON FK.ID=LA.Fachklasse_ID WHERE S.ID=? AND "
                           "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0"),
            b, {r[0], abschnitt}));
        berufe << (b.rows.isEmpty() ? QString() : b.rows[0][0].toString());
    }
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
        QStringList z;
        for (const QString &zeile : zeilen)
            z << zeile.simplified();
        // grades in words
        static const QRegularExpression worte(
            QStringLiteral(" (sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend)$"));
        EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &l) { return worte.match(l).hasMatch(); }))
            << qPrintable(seite);
        if (fall.schulleitung)
            EXPECT_TRUE(std::any_of(z.begin(), z.end(),
                                    [](const QString &l) { return l.contains(u", Schulleiter"); }))
                << qPrintable(seite);
        if (fall.beruf) {
            const int i = int(std::find_if(schueler.rows.cbegin(), schueler.rows.cend(),
                                           [&seite](const QVariantList &r) {
                                               return seite.simplified().contains(
                                                   QStringLiteral("für %1 %2").arg(r[1].toString(), r[2].toString()));
                                           }) -
                              schueler.rows.cbegin());
            ASSERT_LT(i, berufe.size());
            if (!berufe[i].isEmpty())
                EXPECT_TRUE(z.contains(QStringLiteral("Ausbildungsberuf ") + berufe[i])) << qPrintable(berufe[i]);
            static const QRegularExpression beruf(QStringLiteral("^Ausbildungsberuf \\S"));
            static const QRegularExpression zeitraum(
                QStringLiteral("^Bildungsgang vom \\d\\d\\.\\d\\d\\.\\d{4} bis \\d\\d\\.\\d\\d\\.\\d{4}$"));
            EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &l) { return beruf.match(l).hasMatch(); }))
                << qPrintable(seite);
            EXPECT_TRUE(
                std::any_of(z.begin(), z.end(), [](const QString &l) { return zeitraum.match(l).hasMatch(); }))
                << qPrintable(seite);
        }
    }
    // the warned subject under the warnings of its student
    if (fall.warnungen) {
        const QString fuer = QStringLiteral("für %1 %2").arg(gewarnt.rows[0][1].toString(), gewarnt.rows[0][2].toString());
        const auto it = std::find_if(zeugnisse.begin(), zeugnisse.end(),
                                     [&fuer](const QString &s) { return s.simplified().contains(fuer); });
        ASSERT_NE(it, zeugnisse.end());
        QStringList z;
        for (const QString &zeile : it->split(QLatin1Char('\n')))
            z << zeile.simplified();
        const int ab = int(z.indexOf(QStringLiteral("Versetzung gefährdet in")));
        ASSERT_GE(ab, 0);
        const QString fach = gewarnt.rows[0][3].toString();
        EXPECT_TRUE(std::any_of(z.begin() + ab, z.end(), [&fach](const QString &l) { return l.startsWith(fach); }))
            << qPrintable(fach) << "\n" << qPrintable(*it);
    }
}

INSTANTIATE_TEST_SUITE_P(Formen, ZeugnisVorlagenJeForm, ::testing::Range(0, 3));

} // namespace
