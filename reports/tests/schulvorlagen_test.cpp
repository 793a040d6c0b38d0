// The shipped templates over the demo school through tessil-report: each validates against the
// template schema, renders to PDF, and the PDF text shows the rows of the school file.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/util/gradenotation.h"
#include "reports/schulberichtsdaten.h"
#include "reports/tests/demoschuldatei.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace vorlagentest {

// Runs the report program as a separate process on a school database, turns the PDF into text and
// compares it with rows read directly from the same database. The usual path is starten with a
// template from vorlage, then pdfSeiten, then einfach where line breaks must not matter.
// SchulVorlagen shares one demo school file among its tests and gives each test its own folder and
// connection. SchulVorlagenDatenbank builds a small school for each database kind and reaches it
// by the matching option. xmllint and pdftotext are started by name and must be on the path.
QString vorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QLatin1String(name);
}

// Result of one program run. The exit code starts at -1, which no check here takes for a success
// or for a reported error.
struct Lauf
{
    int exitCode = -1;
    QString ausgabe;
};

Lauf starten(const QStringList &argumente)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE), argumente);
    // Waits up to two minutes. A timeout is recorded as a failure but the function still returns,
    // so callers check the exit code before they open the PDF.
    EXPECT_TRUE(p.waitForFinished(120000));
    // Standard output comes first and the error output after it, whatever their order in time, so
    // tests search the text instead of relying on positions.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The PDF's text page by page (pdftotext separates pages with a form feed).
QStringList pdfSeiten(const QString &pdf)
{
    QProcess p;
    // The layout option keeps the cells of a table row on one text line, which the row patterns
    // below depend on. The final dash sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    // A form feed also follows the last page, so three pages split into four parts. The empty rest
    // is dropped, or every page count would be one too high.
    QStringList seiten = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
        seiten.removeLast();
    return seiten;
}

// The screenshot script keeps the PDFs to look at them.
void aufbewahren(const QString &pdf)
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ordner.isEmpty())
        return;
    const QString ziel = QDir(ordner).filePath(QFileInfo(pdf).fileName());
    // QFile::copy does not overwrite, so a PDF from an earlier run has to go first.
    QFile::remove(ziel);
    QFile::copy(pdf, ziel);
}

QString einfach(const QString &text)
{
    // Turns every run of blanks and line breaks into one blank, so a sentence wrapped in the PDF
    // still matches its expected text. Checks that need separate rows must use the unchanged page.
    return text.simplified();
}

// The demo school is built once for the whole suite, and each test opens its own connection to
// that file. A test that needs other data has to work on a copy, otherwise its changes would reach
// the tests after it.
class SchulVorlagen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(400, 5); // classes longer than a page
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    // Drops the school as soon as the suite ends, as the static pointer would otherwise hold it
    // until the program exits.
    static void TearDownTestSuite() { s_schule.reset(); }
    static QString datei() { return s_schule->pfad(); }

    void SetUp() override
    {
        // A school that could not be built is reported here in each test, with its message, before
        // anything reads the file.
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        // The current term, which most queries below filter by. toInt() gives 0 for a missing
        // value, so the check that follows also covers a failed query.
        abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        ASSERT_GT(abschnitt, 0);
    }

    // Reads rows for comparison. A failed query is recorded and the result is still returned, so
    // callers assert on the row count before they index into it.
    db::ResultSet zeilen(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con.select(sql, rs, params)) << qPrintable(con.lastErrorText());
        return rs;
    }

    // The folder belongs to a single test, so equal file names in different tests do not meet.
    QString pdf(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    int abschnitt = 0;
};

TEST_F(SchulVorlagen, JedeVorlageIstGueltigGegenDasSchema)
{
    for (const char *name : {"Klassenliste.rtm", "Schulbescheinigung.rtm", "Zeugnis.rtm",
                             "Klassenliste mit Klassenleitung.rtm", "Lehrkraft-Stammblatt.rtm"}) {
        QProcess p;
        // xmllint ends with 0 only if the file is well formed and fits the schema. The --noout
        // option keeps it from printing the document, so the error output holds just the messages.
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), vorlage(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

// Every class starts on a page of its own and each page names its class; each student is listed
// with the guardians.
TEST_F(SchulVorlagen, KlassenlisteBeginntJedeKlasseAufEinerNeuenSeite)
{
    const Lauf lauf = starten({vorlage("Klassenliste.rtm"), QStringLiteral("--db"), datei(),
                               QStringLiteral("--pdf"), pdf("klassen.pdf")});
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    aufbewahren(pdf("klassen.pdf"));
    const QStringList seiten = pdfSeiten(pdf("klassen.pdf"));
    // The expected class order. Rows are grouped by class name, so the sort keys of the grade
    // level and the class have to be reduced to one value each with MIN, and the name decides
    // between equals.
    const db::ResultSet klassen = zeilen(
        QStringLiteral("SELECT LA.Klasse FROM SchuelerLernabschnittsdaten LA LEFT JOIN Klassen K ON "
                       "K.ID=LA.Klassen_ID LEFT JOIN EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID WHERE "
                       "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 GROUP BY LA.Klasse ORDER BY "
                       "MIN(J.Sortierung), MIN(K.Sortierung), LA.Klasse"),
        {abschnitt});
    // With only a class or two the order would prove little, and the second class is picked by
    // index further down.
    ASSERT_GT(klassen.rows.size(), 3);
    // The class heading of each page, in order; a class may continue on the next page.
    static const QRegularExpression kopf(QStringLiteral("^\\s*Klasse\\s+(\\S+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    QStringList gesehen;
    for (const QString &seite : seiten) {
        // The pattern takes a whole line holding the word Klasse and one name, so the footer and
        // the end line, which contain more words, are not counted as headings.
        auto it = kopf.globalMatch(seite);
        int n = 0;
        while (it.hasNext()) {
            gesehen << it.next().captured(1);
            ++n;
        }
        EXPECT_EQ(n, 1) << "one class per page, named on each:\n" << qPrintable(seite);
    }
    // The page footer names the page's class, also on a class's last page where the next class
    // is already read; the class's end names the class that ends.
    static const QRegularExpression fuss(QStringLiteral("Klassenliste\\s+(\\S+)\\s+Seite"));
    static const QRegularExpression ende(QStringLiteral("Ende der Klasse\\s+(\\S+)"));
    int enden = 0;
    // Bounded by both lists, since a page without a heading only records a failure above and
    // leaves gesehen shorter.
    for (int i = 0; i < seiten.size() && i < gesehen.size(); ++i) {
        const QString seite = einfach(seiten[i]);
        // Without a footer the captured text is empty and the comparison fails, so a missing
        // footer is noticed as well.
        EXPECT_EQ(fuss.match(seite).captured(1), gesehen[i]) << qPrintable(seite);
        const QRegularExpressionMatch m = ende.match(seite);
        if (m.hasMatch()) {
            ++enden;
            EXPECT_EQ(m.captured(1), gesehen[i]) << qPrintable(seite);
            // A class ends on the page before the next class begins.
            if (i + 1 < gesehen.size()) {
                // The end line may stand only on a class's last page, so the next page must carry
                // another name.
                EXPECT_NE(gesehen[i + 1], gesehen[i]);
            }
        }
    }
    // A class that does not fit continues on the next page under its name.
    gesehen.erase(std::unique(gesehen.begin(), gesehen.end()), gesehen.end());
    QStringList erwartet;
    for (const QVariantList &r : klassen.rows)
        erwartet << r[0].toString();
    EXPECT_EQ(gesehen, erwartet);
    // One end line per class, even for a class that runs over several pages.
    EXPECT_EQ(enden, erwartet.size());
    EXPECT_GE(seiten.size(), erwartet.size());

    // One class alone: exactly its students, each with name, first name and birth date.
    const QString klasse = erwartet.at(1);
    // Asks for PDF and pictures in one run, so that their page counts can be compared.
    const Lauf eine =
        starten({vorlage("Klassenliste.rtm"), QStringLiteral("--db"), datei(), QStringLiteral("--klasse"),
                 klasse, QStringLiteral("--pdf"), pdf("klasse.pdf"), QStringLiteral("--png"), pdf("bilder")});
    ASSERT_EQ(eine.exitCode, 0) << qPrintable(eine.ausgabe);
    // As many pictures as PDF pages.
    EXPECT_EQ(QDir(pdf("bilder")).entryList({QStringLiteral("Klassenliste*.png")}, QDir::Files).size(),
              pdfSeiten(pdf("klasse.pdf")).size());
    const QString text = pdfSeiten(pdf("klasse.pdf")).join(QLatin1Char('\n'));
    // Reads the students of all classes and not just the chosen one, because the list must also be
    // free of everybody else.
    const db::ResultSet schueler = zeilen(
        QStringLiteral("SELECT S.ID, S.Name, S.Vorname, S.Geburtsdatum, LA.Klasse FROM Schueler S JOIN "
                       "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                       "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0"),
        {abschnitt});
    int inKlasse = 0;
    for (const QVariantList &r : schueler.rows) {
        // Builds the row as it is printed. Only the first ten characters of the stored date are
        // parsed, which cuts off a time: 2012-03-05 00:00:00 becomes 05.03.2012.
        const QString zeile = QStringLiteral("%1 %2 %3")
                                  .arg(r[1].toString(), r[2].toString(),
                                       QDate::fromString(r[3].toString().left(10), Qt::ISODate)
                                           .toString(QStringLiteral("dd.MM.yyyy")));
        if (r[4].toString() == klasse) {
            ++inKlasse;
            EXPECT_TRUE(einfach(text).contains(zeile)) << qPrintable(zeile);
        } else {
            EXPECT_FALSE(einfach(text).contains(zeile)) << qPrintable(zeile);
        }
    }
    // Without this the loop could pass for a class with no students in it.
    EXPECT_GT(inKlasse, 0);
    const db::ResultSet erz = zeilen(
        QStringLiteral("SELECT E.Name1 FROM SchuelerErzAdr E JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.Schueler_ID=E.Schueler_ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 "
                       "AND LA.Klasse=? AND E.Name1 IS NOT NULL"),
        {abschnitt, klasse});
    ASSERT_FALSE(erz.rows.isEmpty());
    for (const QVariantList &r : erz.rows)
        EXPECT_TRUE(text.contains(r[0].toString())) << qPrintable(r[0].toString());
}

// One page per student: certifying sentence with name, birth date and class; grades in words.
TEST_F(SchulVorlagen, BescheinigungUndZeugnisDruckenEineSeiteJeSchueler)
{
    // Page i is compared with row i, so this order has to match the order in which the report
    // prints the students. Column 5, LA.ID, is the key for the absences and grades read below.
    const db::ResultSet schueler =
        zeilen(QStringLiteral(
                   "SELECT S.ID, S.Name, S.Vorname, S.Geburtsdatum, LA.Klasse, LA.ID, S.Geschlecht FROM "
                   "Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                   "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY LA.Klasse, S.Name, S.Vorname, "
                   "S.ID LIMIT 4"),
               {abschnitt});
    ASSERT_EQ(schueler.rows.size(), 4);
    QStringList ids;
    for (const QVariantList &r : schueler.rows)
        ids << r[0].toString();

    struct Fall
    {
        const char *vorlage;
        const char *pdf;
    } faelle[] = {{"Schulbescheinigung.rtm", "bescheinigung.pdf"}, {"Zeugnis.rtm", "zeugnis.pdf"}};
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.vorlage);
        const Lauf lauf =
            starten({vorlage(fall.vorlage), QStringLiteral("--db"), datei(), QStringLiteral("--schueler"),
                     ids.join(QLatin1Char(',')), QStringLiteral("--pdf"), pdf(fall.pdf)});
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        aufbewahren(pdf(fall.pdf));
        const QStringList seiten = pdfSeiten(pdf(fall.pdf));
        // Must hold before the loop, which indexes the rows by page number.
        ASSERT_EQ(seiten.size(), schueler.rows.size());
        for (int i = 0; i < seiten.size(); ++i) {
            const QVariantList &r = schueler.rows[i];
            const QString seite = einfach(seiten[i]);
            const QString geboren = QDate::fromString(r[3].toString().left(10), Qt::ISODate)
                                        .toString(QStringLiteral("dd.MM.yyyy"));
            if (QLatin1String(fall.vorlage) == QLatin1String("Schulbescheinigung.rtm")) {
                // 4 prints the female form, 3 the male form and any other value both.
                const QString wer = r[6].toInt() == 4   ? QStringLiteral("Schülerin")
                                    : r[6].toInt() == 3 ? QStringLiteral("Schüler")
                                                        : QStringLiteral("Schülerin/Schüler");
                EXPECT_TRUE(
                    seite.contains(QStringLiteral("Hiermit wird bescheinigt, dass %1 %2, geboren am %3, "
                                                  "zurzeit %4 der Klasse %5 unserer Schule ist.")
                                       .arg(r[2].toString(), r[1].toString(), geboren, wer, r[4].toString())))
                    << qPrintable(seite);
                EXPECT_TRUE(seite.contains(QStringLiteral("%1, %2").arg(r[1].toString(), r[2].toString())));
                // The rest of the loop checks absences and grades, which belong to the report card
                // alone.
                continue;
            }
            EXPECT_TRUE(seite.contains(QStringLiteral("für %1 %2").arg(r[2].toString(), r[1].toString())))
                << qPrintable(seite);
            EXPECT_TRUE(seite.contains(geboren));
            // The closing lines belong to the same student, not to the next one.
            const db::ResultSet fehl = zeilen(
                QStringLiteral("SELECT SumFehlStd, SumFehlStdU FROM SchuelerLernabschnittsdaten WHERE ID=?"),
                {r[5]});
            ASSERT_EQ(fehl.rows.size(), 1);
            EXPECT_TRUE(
                seite.contains(QStringLiteral("Versäumte Unterrichtsstunden: %1 davon unentschuldigt: %2")
                                   .arg(fehl.rows[0][0].toString(), fehl.rows[0][1].toString())))
                << qPrintable(seite);
            // Each subject with its grade in words, on its own row.
            const db::ResultSet noten = zeilen(
                QStringLiteral("SELECT COALESCE(NULLIF(F.ZeugnisBez, ''), F.Bezeichnung), L.NotenKrz FROM "
                               "SchuelerLeistungsdaten L JOIN EigeneSchule_Faecher F ON F.ID=L.Fach_ID WHERE "
                               "L.Abschnitt_ID=?"),
                {r[5]});
            // A student without grades would make the loop below pass without checking a thing.
            ASSERT_FALSE(noten.rows.isEmpty());
            for (const QVariantList &n : noten.rows) {
                const QString worte = NoteZuWorten(n[1].toString(), false);
                const QRegularExpression zeile(
                    QStringLiteral("^\\s*%1\\s+%2\\s*$")
                        .arg(QRegularExpression::escape(n[0].toString()), QRegularExpression::escape(worte)),
                    QRegularExpression::MultilineOption);
                // Matched against the unchanged page, because the pattern ties subject and grade
                // to one line. Both are escaped, since names may contain characters with a meaning
                // in patterns, such as dots or brackets.
                EXPECT_TRUE(zeile.match(seiten[i]).hasMatch())
                    << qPrintable(n[0].toString() + " / " + worte + "\n" + seiten[i]);
            }
        }
    }
}

// Bad input ends with a German message and leaves no file behind.
TEST_F(SchulVorlagen, FalscheEingabenEndenMitMeldungOhneDatei)
{
    QFile kaputt(m_dir.filePath(QStringLiteral("kaputt.rtm")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("<keine Vorlage/>");
    // Closed before the program starts, so that the content is on disk when the other process
    // reads it.
    kaputt.close();
    const struct
    {
        QStringList argumente;
        const char *meldung;
    } faelle[] = {
        {{vorlage("Zeugnis.rtm"), QStringLiteral("--schueler"), QStringLiteral("1,2abc")},
         "\"2abc\" ist keine gültige Schüler-ID."},
        {{vorlage("Zeugnis.rtm"), QStringLiteral("--schueler"), QStringLiteral("1) OR (1=1")},
         "keine gültige Schüler-ID"},
        {{vorlage("Zeugnis.rtm"), QStringLiteral("--klasse"), QStringLiteral("5a' OR '1'='1")},
         "Keine Schüler zur Auswahl gefunden."},
        {{vorlage("Zeugnis.rtm"), QStringLiteral("--schueler"), QStringLiteral("1"),
          QStringLiteral("--klasse"), QStringLiteral("5a")},
         "schließen einander aus"},
        {{kaputt.fileName()}, "Ungültige Berichtsvorlage"},
    };
    for (const auto &fall : faelle) {
        // The same target is used in every round, so a file left behind by one case would show at
        // once.
        const QString ziel = pdf("fehler.pdf");
        const Lauf lauf = starten(
            fall.argumente + QStringList{QStringLiteral("--db"), datei(), QStringLiteral("--pdf"), ziel});
        EXPECT_EQ(lauf.exitCode, 1) << qPrintable(lauf.ausgabe);
        EXPECT_TRUE(lauf.ausgabe.contains(QString::fromUtf8(fall.meldung))) << qPrintable(lauf.ausgabe);
        EXPECT_FALSE(QFile::exists(ziel));
    }
    QList<int> ids;
    QString fehler;
    // The valid counterpart: blanks around the numbers are ignored and the order stays as typed,
    // not sorted.
    EXPECT_TRUE(reports::SchuelerIDsLesen(QStringLiteral(" 7, 12 ,3"), ids, &fehler));
    EXPECT_EQ(ids, QList<int>({7, 12, 3}));
}

// Without a gender entry (or "divers") the certificate names both forms instead of failing.
TEST_F(SchulVorlagen, BescheinigungOhneGeschlechtsangabe)
{
    const QString kopie = m_dir.filePath(QStringLiteral("kopie.sqlite"));
    // Works on a copy because the school file is shared by the suite and the changes below would
    // reach other tests.
    ASSERT_TRUE(QFile::copy(datei(), kopie));
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = kopie;
    ASSERT_TRUE(c.open(p));
    // The lambda is called on the spot so that the result can be const although select fills it
    // through a reference.
    const db::ResultSet zwei = [&] {
        db::ResultSet rs;
        EXPECT_TRUE(
            c.select(QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN "
                                    "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                                    "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY S.ID LIMIT 2"),
                     rs, {abschnitt}));
        return rs;
    }();
    ASSERT_EQ(zwei.rows.size(), 2);
    // The first student loses the entry and the second gets 5, so both ways to the double form are
    // covered.
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE Schueler SET Geschlecht=NULL WHERE ID=?"), {zwei.rows[0][0]}));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Schueler SET Geschlecht=5 WHERE ID=?"), {zwei.rows[1][0]}));
    // The changes are complete and the connection is closed before the report process opens the
    // copy.
    c.close();
    for (const QVariantList &r : zwei.rows) {
        const Lauf lauf = starten({vorlage("Schulbescheinigung.rtm"), QStringLiteral("--db"), kopie,
                                   QStringLiteral("--schueler"), r[0].toString(), QStringLiteral("--pdf"),
                                   pdf("ohne.pdf")});
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        const QString text = einfach(pdfSeiten(pdf("ohne.pdf")).join(QLatin1Char(' ')));
        EXPECT_TRUE(text.contains(QStringLiteral("zurzeit Schülerin/Schüler der Klasse")))
            << qPrintable(text);
        // The columns are ID, first name and last name, so this is the order in which the sentence
        // prints the name.
        EXPECT_TRUE(text.contains(r[1].toString() + QLatin1Char(' ') + r[2].toString()));
    }
}

// One line per visible class of the term (the current one, or that of --abschnitt): the class, its
// class teacher and deputy with code and names; a teacher who is no longer visible keeps the code;
// a class without one shows none. An unknown term ends the run with a message.
TEST_F(SchulVorlagen, KlassenlisteMitKlassenleitung)
{
    // The latest earlier term that has classes. MAX gives NULL when there is none, which toInt()
    // turns into 0 and the check below catches.
    const int frueher =
        con.scalar(QStringLiteral("SELECT MAX(Schuljahresabschnitts_ID) FROM Klassen WHERE Schuljahresabschnitts_ID<?"),
                   {abschnitt})
            .toInt();
    ASSERT_GT(frueher, 0);
    const struct
    {
        int abschnitt;  // 0: no option
        bool aktuell;   // the run lists the current term
    } faelle[] = {{0, true}, {frueher, false}};
    // Builds a subselect that gives code and names in one column, as in "ABC|Muster Eva". For a
    // teacher no longer visible the part after the bar is empty, and without a teacher at that
    // position the whole value is NULL. The first arg() fills %1, the alias, and the second fills
    // %2, although %2 stands earlier in the text.
    auto lehrer = [](const char *alias, int reihenfolge) {
        return QStringLiteral("(SELECT L.Kuerzel || '|' || CASE WHEN L.Sichtbar='+' THEN L.Nachname || ' ' || "
                              "L.Vorname ELSE '' END FROM KlassenLehrer KL JOIN K_Lehrer L ON L.ID=KL.Lehrer_ID "
                              "WHERE KL.Klassen_ID=K.ID AND KL.Reihenfolge=%2) AS %1")
            .arg(QLatin1String(alias))
            .arg(reihenfolge);
    };
    for (const auto &fall : faelle) {
        QStringList argumente{vorlage("Klassenliste mit Klassenleitung.rtm"), QStringLiteral("--db"), datei(),
                              QStringLiteral("--pdf"), pdf("klassenleitung.pdf")};
        if (fall.abschnitt)
            argumente << QStringLiteral("--abschnitt") << QString::number(fall.abschnitt);
        const Lauf lauf = starten(argumente);
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        if (fall.aktuell)
            aufbewahren(pdf("klassenleitung.pdf"));
        // the lines below the column heads, the page footers left out
        QStringList zeilenText;
        // The flag starts anew on each page, so whatever stands above the column heads is passed
        // over there as well. The footer is recognised by the title it begins with.
        for (const QString &seite : pdfSeiten(pdf("klassenleitung.pdf"))) {
            bool liste = false;
            for (const QString &z : seite.split(QLatin1Char('\n'))) {
                const QString t = einfach(z);
                if (t.startsWith(u"Klasse Jahrgang Klassenleitung"))
                    liste = true;
                else if (liste && !t.isEmpty() && !t.startsWith(u"Klassenliste mit Klassenleitung"))
                    zeilenText << t;
            }
        }
        // Both subselects are inserted by one arg() call, so neither is searched for the other's
        // placeholder.
        const db::ResultSet klassen = zeilen(
            QStringLiteral("SELECT K.Klasse, %1, %2 FROM Klassen K LEFT JOIN EigeneSchule_Jahrgaenge J ON "
                           "J.ID=K.Jahrgang_ID WHERE K.Sichtbar='+' AND K.Schuljahresabschnitts_ID=? ORDER BY "
                           "J.Sortierung, K.Sortierung, K.Klasse")
                .arg(lehrer("KL", 1), lehrer("Stv", 2)),
            {fall.abschnitt ? fall.abschnitt : abschnitt});
        ASSERT_GT(klassen.rows.size(), 3);
        // the term's classes and no others, by grade level
        ASSERT_EQ(zeilenText.size(), klassen.rows.size()) << qPrintable(zeilenText.join(u'\n'));
        for (qsizetype i = 0; i < zeilenText.size(); ++i)
            EXPECT_EQ(zeilenText[i].section(QLatin1Char(' '), 0, 0), klassen.rows[i][0].toString()) << i;
        int ohne = 0, mit = 0;
        for (const QVariantList &r : klassen.rows) {
            // Collects what the line must show: the class, then code and names of the class
            // teacher, then those of the deputy. Missing teachers and empty names add no part.
            QStringList teile{r[0].toString()};
            for (int i : {1, 2}) {
                if (r[i].isNull() || r[i].toString().isEmpty())
                    continue;
                teile << r[i].toString().section(QLatin1Char('|'), 0, 0);
                if (const QString namen = r[i].toString().section(QLatin1Char('|'), 1); !namen.isEmpty())
                    teile << namen;
            }
            r[1].isNull() ? ++ohne : ++mit;
            // the class first, then the two blocks in their order, and nothing else without teachers
            const bool gefunden = std::any_of(zeilenText.cbegin(), zeilenText.cend(), [&](const QString &z) {
                // The class must be the whole first word, so a search for 5a does not accept a
                // line for 5ab.
                if (z != teile.first() && !z.startsWith(teile.first() + QLatin1Char(' ')))
                    return false;
                // With no teachers, only class and grade level may be there, so everything from
                // the third word on must be empty.
                if (teile.size() == 1)
                    return z.section(QLatin1Char(' '), 2).isEmpty();
                qsizetype ab = 0;
                for (const QString &t : std::as_const(teile)) {
                    // Each search starts where the previous part ended. The parts must therefore
                    // appear in this order, and the deputy's code cannot be found in the class
                    // teacher's block.
                    ab = z.indexOf(t, ab);
                    if (ab < 0)
                        return false;
                    ab += t.size();
                }
                return true;
            });
            EXPECT_TRUE(gefunden) << qPrintable(teile.join(u'|'));
        }
        // At least one class with a class teacher, so that the comparison above had teacher names
        // or codes to look for.
        EXPECT_GT(mit, 0);
        if (fall.aktuell) {
            EXPECT_GT(ohne, 0); // the demo school has a class without class teacher
        }
    }
    const Lauf falsch = starten({vorlage("Klassenliste mit Klassenleitung.rtm"), QStringLiteral("--db"), datei(),
                                 QStringLiteral("--pdf"), pdf("falsch.pdf"), QStringLiteral("--abschnitt"),
                                 QStringLiteral("999999")});
    EXPECT_EQ(falsch.exitCode, 1);
    EXPECT_TRUE(falsch.ausgabe.contains(QStringLiteral("--abschnitt braucht die Nummer eines Schuljahresabschnitts.")))
        << qPrintable(falsch.ausgabe);
}

// A sheet per visible teacher: name, the employment data of the current term and the lessons in
// classes and courses, the lesson blocks only where there are lessons. Without the right the
// grade-module passwords stay empty and the run says so once.
TEST_F(SchulVorlagen, LehrkraftStammblatt)
{
    const Lauf lauf = starten({vorlage("Lehrkraft-Stammblatt.rtm"), QStringLiteral("--db"), datei(),
                               QStringLiteral("--pdf"), pdf("stammblatt.pdf")});
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    aufbewahren(pdf("stammblatt.pdf"));
    // The notice must come once for the whole run, however many sheets are printed.
    EXPECT_EQ(lauf.ausgabe.count(QStringLiteral("Zugangsdaten werden nur mit der nötigen Berechtigung gedruckt")),
              1)
        << qPrintable(lauf.ausgabe);
    const QStringList seiten = pdfSeiten(pdf("stammblatt.pdf"));
    // The outer join keeps teachers without a record for this term, whose hours are then NULL. The
    // order by code has to match the order of the sheets, because they are compared by index.
    const db::ResultSet lehrer = zeilen(QStringLiteral(
        "SELECT L.ID, L.Kuerzel, L.Nachname, L.Vorname, A.PflichtstdSoll FROM K_Lehrer L LEFT JOIN "
        "LehrerAbschnittsdaten A ON A.Lehrer_ID=L.ID AND A.Schuljahresabschnitts_ID=? WHERE L.Sichtbar='+' "
        "ORDER BY L.Kuerzel"),
        {abschnitt});
    ASSERT_GT(lehrer.rows.size(), 3);
    // the sheets, each starting with its personal data
    QStringList blaetter;
    for (const QString &seite : seiten) {
        // The heading for personal data opens a new sheet, and a page without it continues the one
        // before. The test for an empty list makes the first page a sheet in any case, so last()
        // always has an element.
        if (seite.contains(QStringLiteral("Persönliche Daten")) || blaetter.isEmpty())
            blaetter << seite;
        else
            blaetter.last() += QLatin1Char('\n') + seite;
    }
    // One sheet per visible teacher, and the condition for indexing the rows by sheet number.
    ASSERT_EQ(blaetter.size(), lehrer.rows.size());
    int mitKlassen = 0, ohneKurse = 0;
    for (int i = 0; i < blaetter.size(); ++i) {
        const QVariantList &l = lehrer.rows[i];
        const QString blatt = einfach(blaetter[i]);
        EXPECT_TRUE(blatt.contains(QStringLiteral("%1 %2").arg(l[3].toString(), l[2].toString())))
            << qPrintable(blatt);
        EXPECT_TRUE(blatt.contains(l[1].toString())) << qPrintable(blatt);
        // the class lessons of the current term, as subject teacher and as additional teacher
        const QString unterricht = QStringLiteral(
            "SELECT F.FachKrz, K.Klasse, COUNT(S.ID) FROM Schueler S, SchuelerLernabschnittsdaten A, "
            "SchuelerLeistungsdaten LD, EigeneSchule_Faecher F, Klassen K WHERE S.Geloescht='-' AND "
            "S.Status IN (2,6) AND A.Schueler_ID=S.ID AND A.WechselNr=0 AND LD.Kurs_ID IS NULL AND "
            "LD.Abschnitt_ID=A.ID AND LD.%1=? AND A.Schuljahresabschnitts_ID=? AND F.ID=LD.Fach_ID AND "
            "K.ID=A.Klassen_ID GROUP BY K.Klasse, F.FachKrz");
        // The text is used twice, so teacher and term are passed twice, in the order of the
        // markers. UNION ALL keeps the rows of both roles even if they are equal.
        const db::ResultSet klassen =
            zeilen(unterricht.arg(QStringLiteral("Fachlehrer_ID")) + QStringLiteral(" UNION ALL ") +
                       unterricht.arg(QStringLiteral("Zusatzkraft_ID")),
                   {l[0], abschnitt, l[0], abschnitt});
        // Compares two truth values: the block must be there with lessons and must be missing
        // without them.
        EXPECT_EQ(blatt.contains(QStringLiteral("Unterricht in Klassen")), !klassen.rows.isEmpty())
            << qPrintable(blatt);
        for (const QVariantList &k : klassen.rows) {
            static const QRegularExpression zahl(QStringLiteral("\\d+"));
            // The blank at the end makes the class name end there, so M 5a does not match a row
            // for M 5ab.
            const QString muster = QStringLiteral("%1 %2 ").arg(k[0].toString(), k[1].toString());
            const qsizetype pos = blatt.indexOf(muster);
            ASSERT_GE(pos, 0) << qPrintable(muster) << "\n" << qPrintable(blatt);
            // hours, then the number of students
            const QStringList zahlen =
                blatt.mid(pos + muster.size()).section(QLatin1Char(' '), 0, 1).split(QLatin1Char(' '));
            ASSERT_EQ(zahlen.size(), 2) << qPrintable(muster);
            EXPECT_EQ(zahlen[1], k[2].toString()) << qPrintable(muster);
        }
        if (!klassen.rows.isEmpty())
            ++mitKlassen;
        // A teacher counts for a course as its main teacher or through KursLehrer. EXISTS keeps a
        // course to one row even if both are true.
        const db::ResultSet kurse = zeilen(
            QStringLiteral("SELECT K.KurzBez FROM Kurse K WHERE K.Schuljahresabschnitts_ID=? AND (K.Lehrer_ID=? OR "
                           "EXISTS (SELECT 1 FROM KursLehrer KL WHERE KL.Kurs_ID=K.ID AND KL.Lehrer_ID=?))"),
            {abschnitt, l[0], l[0]});
        EXPECT_EQ(blatt.contains(QStringLiteral("Unterricht in Kursen")), !kurse.rows.isEmpty())
            << qPrintable(blatt);
        for (const QVariantList &k : kurse.rows)
            EXPECT_TRUE(blatt.contains(k[0].toString())) << qPrintable(k[0].toString());
        if (kurse.rows.isEmpty())
            ++ohneKurse;
        // the compulsory hours of the current term, 0 without a record
        const QString soll = l[4].isNull() ? QStringLiteral("0") : QLocale(QLocale::German).toString(l[4].toDouble());
        // Numbers are printed the German way, so 25.5 hours are expected as 25,5.
        EXPECT_TRUE(blatt.contains(QStringLiteral("Pflichtstunden (Soll) ") + soll)) << qPrintable(blatt);
    }
    // Both sums make sure that the data held a teacher with class lessons and one without courses,
    // so the tests for present and missing blocks were really used.
    EXPECT_GT(mitKlassen, 0);
    EXPECT_GT(ohneKurse, 0);
}

} // namespace vorlagentest

namespace vorlagentest {

// The same certificate from the SQLite file and from the MariaDB server through a connection file.
class SchulVorlagenDatenbank : public ::testing::TestWithParam<bool>
{
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<::test::MariaDbTestSchema> m_maria;
    // Declared last and so destroyed first: the connection is gone before the test schema and the
    // folder with the SQLite file are removed.
    db::Connection con;
};

TEST_P(SchulVorlagenDatenbank, ZeugnisUeberVerbindungsdatei)
{
    QString error;
    QStringList datenbank;
    // The parameter chooses MariaDB when true and SQLite when false. Both branches leave an open
    // connection with an empty school schema in con and the matching program options in datenbank,
    // so the rest of the test is the same for both.
    if (GetParam()) {
        m_maria = std::make_unique<::test::MariaDbTestSchema>();
        if (!m_maria->available())
            GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
        ASSERT_TRUE(m_maria->createSchool(con)) << qPrintable(m_maria->error());
        const ovrak::MariaDbAccount konto = m_maria->account();
        const QString datei = m_dir.filePath(QStringLiteral("schule.con"));
        // Writes the account of the test server and the name of the test schema into a file, so
        // the report program gets its access from there and not from the command line.
        ASSERT_TRUE(TTessilConnector::CreateConnectionfile(datei, konto.host, m_maria->name(), konto.user,
                                                           konto.password, QString(), konto.port));
        datenbank = {QStringLiteral("--verbindung"), datei};
    } else {
        const QString datei = m_dir.filePath(QStringLiteral("schule.sqlite"));
        ASSERT_TRUE(::test::createSqlite(con, datei));
        // createSqlite only provides the database, so the tables have to be created here before
        // any demo data can be written.
        ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(con, ovrak::SqlDialect::SQLite, &error))
            << qPrintable(error);
        datenbank = {QStringLiteral("--db"), datei};
    }
    ovrak::DemoOptions o;
    o.students = 40;
    o.seed = 9;
    // Year 2025 and section 2 are what the report card must later print as "Schuljahr 2025/26 2.
    // Halbjahr".
    o.schoolYear = 2025;
    o.section = 2;
    ASSERT_TRUE(::test::writeDemoSchool(con, o, ::test::demoAccounts(), &error)) << qPrintable(error);
    const int abschnitt =
        con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    db::ResultSet rs;
    // Takes the student with the lowest ID and, in column 3, the ID of the term record that the
    // grades refer to.
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT S.ID, S.Vorname, S.Name, LA.ID FROM Schueler S JOIN "
                                  "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                                  "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY S.ID LIMIT 1"),
                   rs, {abschnitt}));
    ASSERT_EQ(rs.rows.size(), 1);
    db::ResultSet noten;
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT L.NotenKrz FROM SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=? "
                                  "AND L.NotenKrz IS NOT NULL"),
                   noten, {rs.rows[0][3]}));
    // Ensures that the loop at the end has at least one grade to look for.
    ASSERT_FALSE(noten.rows.isEmpty());

    const QString pdfDatei = m_dir.filePath(QStringLiteral("zeugnis.pdf"));
    // The arguments differ between the two kinds only in the part appended from datenbank.
    const Lauf lauf = starten(QStringList{vorlage("Zeugnis.rtm"), QStringLiteral("--schueler"),
                                          rs.rows[0][0].toString(), QStringLiteral("--pdf"), pdfDatei} +
                              datenbank);
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    const QStringList seiten = pdfSeiten(pdfDatei);
    ASSERT_EQ(seiten.size(), 1);
    const QString seite = einfach(seiten[0]);
    EXPECT_TRUE(
        seite.contains(QStringLiteral("für %1 %2").arg(rs.rows[0][1].toString(), rs.rows[0][2].toString())))
        << qPrintable(seite);
    EXPECT_TRUE(seite.contains(QStringLiteral("Schuljahr 2025/26 2. Halbjahr"))) << qPrintable(seite);
    // Checks that each grade appears in words somewhere on the page; this test does not tie it to
    // its subject.
    for (const QVariantList &n : noten.rows)
        EXPECT_TRUE(seite.contains(NoteZuWorten(n[0].toString(), false))) << qPrintable(n[0].toString());
}

INSTANTIATE_TEST_SUITE_P(Backends, SchulVorlagenDatenbank, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             // Gives the runs readable names in place of the index numbers that
                             // would otherwise be used.
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace vorlagentest
