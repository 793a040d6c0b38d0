// The prognosis report: line builders, documentation modes and golden reports in markup and
// in plain text (clock fixed).

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "rules/prognose.h"
#include "rules/tests/prognosetestsupport.h"

using namespace rules;
using namespace rules::test;

namespace {

const QString kGoldenDir = QStringLiteral(TESSIL_SOURCE_DIR "/rules/tests/golden/");

QStringList Zeilen(const QString &bericht)
{
    return bericht.split(QLatin1Char('\r'));
}

// Golden files hold one report line per file line. TESSIL_GOLDEN_NEU=1 rewrites them.
void VergleicheMitGolden(const QString &name, const QString &bericht, const QString &zeilentrenner)
{
    QString alsDatei = bericht;
    alsDatei.replace(zeilentrenner, QStringLiteral("\n"));
    QFile f(kGoldenDir + name);
    if (qEnvironmentVariableIntValue("TESSIL_GOLDEN_NEU") == 1) {
        QDir().mkpath(kGoldenDir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alsDatei.toUtf8() + "\n");
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString erwartet = QString::fromUtf8(f.readAll());
    erwartet.chop(1);
    EXPECT_EQ(alsDatei.toStdString(), erwartet.toStdString()) << name.toStdString();
}

struct GoldenFall
{
    const char *name;
    const char *noten;
    const char *jahrgang;
    int apo;
    bool fullDoku;
};

const GoldenFall kGolden[] = {
    // grade 9, older regulation: ESA and EESA missed, re-examination subjects named, OA
    {"jg09_apo05_voll", "D=5 M=4 E=3/G WPU=5 BI=3 CH=4 SP=2 KU=5 MU=4 LBNW=4 LBAL=3", "09", 0, true},
    // grade 10, newer regulation: MSA by compensation in FG1, MSAQ missed
    {"jg10_apo20_voll", "D=3/G E=3/E M=5/E WPU=3 BI=3 PH=3/G GL=4 SP=2 KU=3 RePP=2 LBNW=3", "10", 1, true},
    // grade 9, newer regulation: MSA with one disregarded and one compensated FG2 deficit
    {"jg09_apo20_kurz", "D=3 M=4/E E=4/E WPU=3 BI=3 CH=4/G SP=3 KU=5 MU=3 LBNW=3", "09", 1, false},
    // grade 10, older regulation: MSAQ directly
    {"jg10_apo05_kurz", "E=2/E M=3/E D=3/E WPU=3 CH=2/G BI=3 SP=2 LBNW=3 LBAL=2", "10", 0, false},
};

QString Lauf(const GoldenFall &fall, bool html)
{
    Rechner r(fall.noten, fall.jahrgang, fall.apo);
    r.p.setFullDokuMode(fall.fullDoku);
    r.p.setHTMLCodierung(html);
    r.p.BerechnePrognose();
    return r.bericht();
}

} // namespace

TEST(PrognoseBericht, GoldenMarkupUndText)
{
    for (const GoldenFall &fall : kGolden) {
        VergleicheMitGolden(QString::fromUtf8(fall.name) + ".html", Lauf(fall, true), QStringLiteral("\r"));
        VergleicheMitGolden(QString::fromUtf8(fall.name) + ".txt", Lauf(fall, false), QStringLiteral("\r\n"));
    }
}

TEST(PrognoseBericht, OhneEigeneUhrDieOrtszeitWieQt)
{
    Rechner r("D=3 M=3 E=3 SP=3 LBNW=3 LBAL=3", "09");
    r.p.setUhr({});
    const auto zeile = [](const QDateTime &t) {
        return QStringLiteral("Datum    : <B>") + t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
               QStringLiteral("</B>");
    };
    // runs across a turn of the second, where a coarser clock than Qt's shows the second before
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 ende = (start / 1000 + 1) * 1000 + 20;
    while (QDateTime::currentMSecsSinceEpoch() < ende) {
        const QDateTime vorher = QDateTime::currentDateTime();
        r.p.BerechnePrognose();
        const QDateTime nachher = QDateTime::currentDateTime();
        const QStringList z = Zeilen(r.bericht());
        ASSERT_GE(z.size(), 3);
        ASSERT_TRUE(z[2] == zeile(vorher) || z[2] == zeile(nachher))
            << z[2].toStdString() << " / " << zeile(vorher).toStdString();
    }
}

TEST(PrognoseBericht, Kopfzeilen)
{
    Rechner r("D=3 M=3 E=3 SP=3 LBNW=3 LBAL=3", "09");
    r.p.BerechnePrognose();
    const QStringList z = Zeilen(r.bericht());
    ASSERT_GE(z.size(), 5);
    EXPECT_EQ(z[0], "Name     : <B>Muster, Mia, (Jg:09)</B>");
    EXPECT_EQ(z[1], "Prognose : <B>EESA</B>");
    EXPECT_EQ(z[2], "Datum    : <B>19.06.2026 09:05:07</B>");
    EXPECT_EQ(z[3], "<A href=\"APOVer\">APOVer</A>   : <B>APO-SI05</B>");
    EXPECT_EQ(z[4], "");
    EXPECT_EQ(z[5], "<BODY bgcolor=\"clWhite\"> <FONT color=\"clBlack\"><B>Prüfe <A "
                    "href=\"Uebersicht_ESA\">ESA</A>:</B></FONT>");
    EXPECT_EQ(z[6], "<HR>");
    EXPECT_EQ(z[7], "<B>1. Fächergruppen</B>: ");

    // without grade level the name stands alone; the surname alone without a comma
    Rechner ohne("D=3 M=3 SP=3", "-1");
    ohne.p.setVorName("");
    ohne.p.BerechnePrognose();
    EXPECT_EQ(Zeilen(ohne.bericht())[0], "Name     : <B>Muster</B>");
}

TEST(PrognoseBericht, DokumentierteListeUndAbschnitte)
{
    // a checked ESA shows its lists; the second section of a check is numbered 2
    Rechner r("D=5 M=3 E=5 SP=3");
    r.p.CheckESA();
    const QStringList z = Zeilen(r.bericht());
    EXPECT_TRUE(z.contains("<B>2. Defizite</B>: ")) << r.bericht().toStdString();
    EXPECT_TRUE(z.contains("<UL><IND x=\"15\"><LI>FG1: D<BR><IND x=\"15\"><LI>FG2: E</UL><BR>"));
    EXPECT_TRUE(
        z.contains("<UL><IND x=\"15\"><LI><FONT Color = \"clWhite\" bgcolor = \"clRed\">Mindest.:</FONT><IMG "
                   "src=\"hand_down\" align=\"middle\"> FG1 mindestens \"4\"; FG2 mindestens \"4\"<BR><IND "
                   "x=\"15\"><LI><FONT Color = \"clWhite\" bgcolor = \"clGreen\">Defizite!</FONT><IMG "
                   "src=\"hand_up\" align=\"middle\"> Erlaubt ist: FG1: 1x\"5\" und FG2: 1x\"5\" oder "
                   "1x\"6\"<BR></UL>"))
        << r.bericht().toStdString();
    // no deficits: "keine" with the raised hand and no closing list tag
    Rechner ohne("D=3 M=3 E=3 SP=3");
    ohne.p.CheckESA();
    EXPECT_TRUE(
        Zeilen(ohne.bericht()).contains("<UL><IND x=\"15\"><LI>keine<IMG src=\"hand_up\" align=\"middle\">"));
}

TEST(PrognoseBericht, OhneVolleDokumentation)
{
    // MSA without compensation: heading, the bold line and the result line, nothing else
    Rechner r("E=4/E M=4/G D=3/G WPU=4 BI=3 SP=3 KU=4");
    r.p.setFullDokuMode(false);
    r.p.CheckMSA();
    const QStringList z = Zeilen(r.bericht()).mid(4);
    ASSERT_EQ(z.size(), 5) << r.bericht().toStdString();
    EXPECT_EQ(z[0], "");
    EXPECT_EQ(z[2], "<HR>");
    EXPECT_EQ(z[3], "<B>kein Ausgleich möglich !</B>");
    EXPECT_EQ(z[4], "<IMG src=\"delete\" align=\"middle\"><B>Prognose: kein MSA gem. APO-SI §42 (3), KEINE "
                    "Nachprüfungsmöglichkeit gem. APO-SI §44 (2), (3)</B>");
    // a failed pre-check keeps its two lines without the findings
    Rechner v("D=3 M=3 GL=3 EK=3 SP=2");
    v.p.setFullDokuMode(false);
    v.p.CheckESA();
    const QStringList zv = Zeilen(v.bericht()).mid(7);
    EXPECT_EQ(zv,
              QStringList({"Es sind Fehler bei der Vorprüfung der Noten aufgetreten:",
                           "<IMG src=\"delete\" align=\"middle\">Fehler: Die Berechnung der Prognose wird "
                           "abgebrochen ..."}));
}

TEST(PrognoseBericht, KlartextOhneMarkup)
{
    Rechner r("D=5 M=3 E=3 SP=3 LBNW=3 LBAL=3");
    r.p.setHTMLCodierung(false);
    r.p.BerechnePrognose();
    EXPECT_TRUE(r.bericht().contains("\r\nPrognose: ESA gem. APO-SI §40 (3)\r\n"))
        << r.bericht().toStdString();
    EXPECT_FALSE(r.bericht().contains('<'));
}

TEST(PrognoseBericht, AbschnittszaehlerJeObjekt)
{
    // two calculations side by side number their sections alike
    Rechner a("D=5 M=3 E=5 SP=3");
    Rechner b("D=5 M=3 E=5 SP=3");
    a.p.CheckESA();
    b.p.CheckESA();
    a.p.CheckESA();
    b.p.CheckESA();
    EXPECT_EQ(a.bericht(), b.bericht());
    EXPECT_EQ(a.bericht().count("<B>3. Analyse</B>"), 2);
}
