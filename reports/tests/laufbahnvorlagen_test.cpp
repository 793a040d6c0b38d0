// The career record, the grade list and the absences overview through tessil-report over demo
// schools: valid templates, and pdftotext finds per run what the data module put in.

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
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Prints report templates with the tessil-report executable over demo school files, reads the
// PDF's text back with pdftotext and compares it with SQL results from the same file. Each test
// that prints builds a DemoDatei of the school form it needs, stops if its fehler is not empty,
// and then takes the expected values from zeilen() and the output from drucken(). DemoDatei keeps
// no connection open between calls, so it holds none while the program works on the file. Two
// tests also run the program's daten command and check its tab-separated rows.
QString vorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

// A demo school file of the form; its current term's ID.
struct DemoDatei
{
    // Owns the folder of the school file and of the PDFs printed from it. It is removed with the
    // object, so the paths are good only while the DemoDatei lives.
    QTemporaryDir dir;
    QString datei;
    int abschnitt = 0;
    // Empty means that the school was built; tests assert on this before they use the file.
    QString fehler;

    explicit DemoDatei(ovrak::demo::SchoolForm form)
    {
        datei = dir.filePath(QStringLiteral("schule.sqlite"));
        db::Connection con;
        ovrak::DemoOptions o;
        o.students = 160;
        o.seed = 5;
        // The career record test expects the words "Schuljahr 2025 Halbjahr 1", so the year and
        // the section set here have to agree with that text.
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = form;
        // The steps build on each other: the file, then the schema, then the school's data. The ||
        // stops at the first one that fails, and abschnitt then stays 0.
        if (!::test::createSqlite(con, datei) ||
            !ovrak::SchoolDatabases::createSchemaObjects(con, ovrak::SqlDialect::SQLite, &fehler) ||
            !::test::writeDemoSchool(con, o, ::test::demoAccounts(), &fehler)) {
            // createSqlite() is not given fehler, so a failure there would leave it empty and look
            // like success. The general text prevents that.
            if (fehler.isEmpty())
                fehler = QStringLiteral("demo school not written");
            return;
        }
        abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    }
    QList<QVariantList> zeilen(const QString &sql, const QVariantList &werte = {}) const
    {
        db::Connection con;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        db::ResultSet rs;
        // The query runs only if the file could be opened. On failure the test is marked as failed
        // and the rows are returned as they are, possibly none, so callers assert on the size or
        // read with value(0), which gives a default where an index would be out of range.
        if (!con.open(p) || !con.select(sql, rs, werte))
            ADD_FAILURE() << sql.toStdString() << ": " << con.lastErrorText().toStdString();
        return rs.rows;
    }
};

// code stays -1 when the program does not finish in time, and text stays empty unless the run
// ended with 0. Check code before text.
struct Lauf
{
    int code = -1;
    QString ausgabe;
    QString text; // pdftotext -layout
};

Lauf drucken(const DemoDatei &demo, const char *name, const QStringList &optionen)
{
    Lauf l;
    // The PDF is named after the template: "Zeugnis.rtm" becomes "Zeugnis.pdf". Printing the same
    // template again for the same school goes to the same path.
    const QString pdf = demo.dir.filePath(QFileInfo(QString::fromUtf8(name)).completeBaseName() + ".pdf");
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            QStringList{vorlage(name), QStringLiteral("--db"), demo.datei, QStringLiteral("--pdf"), pdf} +
                optionen);
    if (!p.waitForFinished(180000))
        return l;
    l.code = p.exitCode();
    l.ausgabe = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // A refused run has no PDF to read. The caller still gets the message in ausgabe.
    if (l.code != 0)
        return l;
    // the screenshot script keeps the PDFs to look at them
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty()) {
        const QString ziel = QDir(ordner).filePath(QFileInfo(pdf).fileName());
        // QFile::copy() does not overwrite, so an earlier PDF of this name has to go first.
        QFile::remove(ziel);
        QFile::copy(pdf, ziel);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    // The raw text keeps the form feeds between pages, which the evening school test uses to split
    // it into pages.
    l.text = QString::fromUtf8(text.readAllStandardOutput());
    return l;
}

// The lines of the text with spaces collapsed.
QStringList zeilenVon(const QString &text)
{
    QStringList out;
    // simplified() turns column gaps into single blanks and drops form feeds as white space.
    // Whoever needs the pages has to split the text before calling this.
    for (const QString &z : text.split(QLatin1Char('\n')))
        out << z.simplified();
    return out;
}

TEST(LaufbahnVorlagen, SchemaGueltig)
{
    for (const char *name : {"Laufbahnbescheinigung.rtm", "Notenübersicht.rtm", "Fehlzeitenübersicht.rtm"}) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), vorlage(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        // A failed template does not end the loop, so one run shows all the invalid ones with the
        // messages of xmllint.
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

// An upper-school student with EF rows only: the filled EF half-years and dashes for Q1 and Q2.
TEST(LaufbahnVorlagen, LaufbahnbescheinigungMitLeerenQualifikationshalbjahren)
{
    DemoDatei demo(ovrak::demo::SchoolForm::GY);
    ASSERT_TRUE(demo.fehler.isEmpty()) << demo.fehler.toStdString();
    const auto ef = demo.zeilen(
        QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.Schueler_ID=S.ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND "
                       "LA.ASDJahrgang='EF' AND NOT EXISTS (SELECT 1 FROM SchuelerLernabschnittsdaten X WHERE "
                       "X.Schueler_ID=S.ID AND X.ASDJahrgang IN ('Q1','Q2')) ORDER BY S.ID LIMIT 1"),
        {demo.abschnitt});
    // The query asks for an EF row in the current term and no Q1 or Q2 row in any term, so the
    // record has later half-years that must stay empty.
    ASSERT_EQ(ef.size(), 1);
    const Lauf l = drucken(demo, "Laufbahnbescheinigung.rtm", {QStringLiteral("--schueler"), ef[0][0].toString()});
    ASSERT_EQ(l.code, 0) << l.ausgabe.toStdString();
    const QStringList z = zeilenVon(l.text);
    // The whole text is simplified, so a line break between the words of the name does not matter.
    EXPECT_TRUE(
        l.text.simplified().contains(QStringLiteral("für %1 %2").arg(ef[0][1].toString(), ef[0][2].toString())));
    // contains() on a string list compares whole lines, so nothing else may stand on this one.
    EXPECT_TRUE(z.contains(QStringLiteral("Schuljahr 2025 Halbjahr 1 Jahrgangsstufe EF Klasse EF")))
        << qPrintable(l.text);
    // every subject of the term: its EF grade with the grade in words, then dashes for the rest
    const auto faecher = demo.zeilen(
        QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten LD JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.ID=LD.Abschnitt_ID WHERE LA.Schueler_ID=? AND LA.WechselNr=0 AND LA.ASDJahrgang='EF'"),
        {ef[0][0]});
    // The number of graded subjects, from which all the counts of rows below are derived.
    const int n = faecher.value(0).value(0).toInt();
    ASSERT_GT(n, 5);
    const int start = int(z.indexOf(QStringLiteral("Leistungen der Halbjahre")));
    ASSERT_GE(start, 0);
    // Matches a filled row such as "EF 1 D 2+ gut": half-year, subject code, grade with an
    // optional sign, grade in words. The anchors allow nothing before or after it, so a leading
    // subject name has to be cut off first.
    const QRegularExpression benotet(
        QStringLiteral("^EF 1 [A-Z0-9]+ [1-6][+-]? (sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend)$"));
    // An empty row ends with three dashes, a blank and then these twenty.
    const QString strich(20, QLatin1Char('-'));
    int gefuellt = 0;
    // Collects the first four characters of each empty row, which are its half-year, such as "Q1
    // 2".
    QStringList leer;
    for (int i = start; i < z.size(); ++i) {
        QString zeile = z[i];
        // the subject name leads the first half-year of a subject
        const int ab = int(zeile.indexOf(QStringLiteral(" EF 1 ")));
        // In "Deutsch EF 1 D 2 gut" the text " EF 1 " is found at 7, and cutting from 8 on leaves
        // "EF 1 D 2 gut". Without a subject name in front the search gives -1 and the line stays
        // as it is.
        if (ab > 0)
            zeile = zeile.mid(ab + 1);
        if (benotet.match(zeile).hasMatch())
            ++gefuellt;
        else if (zeile.endsWith(QStringLiteral(" --- ") + strich))
            leer << zeile.left(4);
    }
    EXPECT_EQ(gefuellt, n) << qPrintable(l.text);
    // Each subject has six half-years, one filled and five empty. Ten subjects give 10 filled and
    // 50 empty rows.
    EXPECT_EQ(leer.size(), 5 * n);
    // The total alone would also fit if one half-year were printed twice and another left out, so
    // each is counted by itself.
    for (const char *hj : {"EF 2", "Q1 1", "Q1 2", "Q2 1", "Q2 2"})
        EXPECT_EQ(leer.count(QString::fromLatin1(hj)), n) << hj;
    // place, date and the head of school under the record
    EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &s) { return s.contains(u"Schulleiter"); }));

    // the matrix of the student's first selected term as rows of the data command
    QProcess daten;
    daten.start(QStringLiteral(TESSIL_REPORT_EXE),
                {QStringLiteral("daten"), QStringLiteral("mdLeistungsUebersicht"), QStringLiteral("--db"), demo.datei,
                 QStringLiteral("--schueler"), ef[0][0].toString()});
    ASSERT_TRUE(daten.waitForFinished(120000));
    const QString ausgabe = QString::fromUtf8(daten.readAllStandardOutput());
    EXPECT_EQ(daten.exitCode(), 0) << daten.readAllStandardError().toStdString();
    const QStringList zeilen = ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(zeilen.size(), 3) << qPrintable(ausgabe);
    EXPECT_TRUE(zeilen[1].startsWith(QStringLiteral("ID\tFachKrz\tFachDiskriminator\t"))) << qPrintable(zeilen[1]);
    // one row per subject of the student's terms, the first term's grades filled in
    const int mitNote = int(std::count_if(zeilen.begin() + 2, zeilen.end(), [](const QString &z) {
        const QStringList f = z.split(QLatin1Char('\t'));
        // The size is tested first, so that reading the ninth column stays within the row. Only
        // rows with an ID above 0 and something in that column count.
        return f.size() > 8 && f[0].toInt() > 0 && !f[8].isEmpty();
    }));
    EXPECT_GT(mitNote, 5) << qPrintable(ausgabe);
}

// The evening school prints for a class: the certificate and the record of the half-years, one
// student after the other, each with grades in words and the head of school.
TEST(LaufbahnVorlagen, WeiterbildungskollegDrucktZeugnisUndLaufbahnEinerKlasse)
{
    DemoDatei demo(ovrak::demo::SchoolForm::WB);
    ASSERT_TRUE(demo.fehler.isEmpty()) << demo.fehler.toStdString();
    const auto klasse = demo.zeilen(
        QStringLiteral("SELECT LA.Klasse FROM SchuelerLernabschnittsdaten LA JOIN Schueler S ON S.ID=LA.Schueler_ID "
                       "WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND S.Status IN (2,6) AND "
                       "LA.ASDJahrgang='Q1' GROUP BY LA.Klasse ORDER BY LA.Klasse LIMIT 1"),
        {demo.abschnitt});
    // GROUP BY gives one row per class with Q1 students, and the first by name is taken.
    ASSERT_EQ(klasse.size(), 1);
    // Only students with grade rows, since the loop below demands a grade in words on the page of
    // each of them.
    const auto schueler = demo.zeilen(
        QStringLiteral("SELECT S.Vorname, S.Name FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.Schueler_ID=S.ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND "
                       "S.Status IN (2,6) AND S.Geloescht='-' AND LA.Klasse=? AND EXISTS (SELECT 1 FROM "
                       "SchuelerLeistungsdaten LD WHERE LD.Abschnitt_ID=LA.ID)"),
        {demo.abschnitt, klasse[0][0]});
    ASSERT_FALSE(schueler.isEmpty());
    // Counts the class without the condition on grade rows: a student without grades still gets a
    // sheet with the line of the head of school.
    const int alle = demo.zeilen(QStringLiteral("SELECT COUNT(*) FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                                                "LA.Schueler_ID=S.ID WHERE LA.Schuljahresabschnitts_ID=? AND "
                                                "LA.WechselNr=0 AND S.Status IN (2,6) AND S.Geloescht='-' AND "
                                                "LA.Klasse=?"),
                                 {demo.abschnitt, klasse[0][0]})
                         .value(0)
                         .value(0)
                         .toInt();
    // Static, so the lambda below can use it without a capture.
    static const QRegularExpression worte(
        QStringLiteral(" (sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend)$"));
    for (const char *name : {"Zeugnis.rtm", "Laufbahnbescheinigung.rtm"}) {
        SCOPED_TRACE(name);
        const Lauf l = drucken(demo, name, {QStringLiteral("--klasse"), klasse[0][0].toString()});
        ASSERT_EQ(l.code, 0) << l.ausgabe.toStdString();
        // pdftotext ends each page with a form feed, so the split leaves an empty part after the
        // last page, which is dropped.
        QStringList seiten = l.text.split(QLatin1Char('\f'));
        if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
            seiten.removeLast();
        for (const QVariantList &s : schueler) {
            const QString fuer = QStringLiteral("für %1 %2").arg(s[0].toString(), s[1].toString());
            // Takes the first page that carries the student's name. The grade in words has to
            // stand on this page and not on a later one.
            const auto seite = std::find_if(seiten.cbegin(), seiten.cend(),
                                            [&fuer](const QString &t) { return t.simplified().contains(fuer); });
            ASSERT_NE(seite, seiten.cend()) << qPrintable(fuer);
            const QStringList z = zeilenVon(*seite);
            EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &t) { return worte.match(t).hasMatch(); }))
                << qPrintable(*seite);
        }
        const QStringList z = zeilenVon(l.text);
        // One such line per student in the class: a sheet that lacks it or carries it twice
        // changes the count. The cast gives both sides a signed type.
        EXPECT_EQ(std::count_if(z.begin(), z.end(), [](const QString &t) { return t.contains(u"Schulleiter"); }),
                  qsizetype(alle))
            << qPrintable(l.text);
    }

    // the German group table of a student of the class, as the data command prints it
    const auto deutsch = demo.zeilen(
        QStringLiteral("SELECT S.ID, LD.NotenKrz FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.Schueler_ID=S.ID JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID JOIN "
                       "EigeneSchule_Faecher F ON F.ID=LD.Fach_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
                       "LA.WechselNr=0 AND LA.Klasse=? AND F.FachKrz='D' ORDER BY S.ID LIMIT 1"),
        {demo.abschnitt, klasse[0][0]});
    ASSERT_EQ(deutsch.size(), 1);
    QProcess daten;
    daten.start(QStringLiteral(TESSIL_REPORT_EXE),
                {QStringLiteral("daten"), QStringLiteral("mdDeutsch"), QStringLiteral("--db"), demo.datei,
                 QStringLiteral("--schueler"), deutsch[0][0].toString()});
    ASSERT_TRUE(daten.waitForFinished(120000));
    EXPECT_EQ(daten.exitCode(), 0) << daten.readAllStandardError().toStdString();
    const QStringList zeilen = QString::fromUtf8(daten.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Exactly three lines: a leading one, the column names and a single row for the student's
    // German course.
    ASSERT_EQ(zeilen.size(), 3) << qPrintable(zeilen.join(u'\n'));
    const QStringList kopf = zeilen[1].split(u'\t');
    const QStringList zeile = zeilen[2].split(u'\t');
    ASSERT_EQ(kopf.size(), zeile.size());
    // Cells are found by column name, so the order of the columns does not matter. For a missing
    // column indexOf() gives -1 and value() then an empty string, so the comparison fails without
    // reading outside the list.
    EXPECT_EQ(zeile.value(int(kopf.indexOf(QStringLiteral("FachKrz")))), QStringLiteral("D"));
    EXPECT_EQ(zeile.value(int(kopf.indexOf(QStringLiteral("NotenKrz")))), deutsch[0][1].toString());
}

// The grade list: every student with the current grades of the fixed subjects, and the average
// per subject over all students printed.
TEST(LaufbahnVorlagen, NotenuebersichtMitDurchschnitten)
{
    DemoDatei demo(ovrak::demo::SchoolForm::R);
    ASSERT_TRUE(demo.fehler.isEmpty()) << demo.fehler.toStdString();
    const auto klasse = demo.zeilen(QStringLiteral("SELECT LA.Klasse FROM SchuelerLernabschnittsdaten LA WHERE "
                                                   "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY "
                                                   "LA.Klasse LIMIT 1"),
                                    {demo.abschnitt});
    ASSERT_EQ(klasse.size(), 1);
    const Lauf l = drucken(demo, "Notenübersicht.rtm", {QStringLiteral("--klasse"), klasse[0][0].toString()});
    ASSERT_EQ(l.code, 0) << l.ausgabe.toStdString();
    const QStringList z = zeilenVon(l.text);
    const auto schueler = demo.zeilen(
        QStringLiteral("SELECT S.Vorname, S.Name FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.Schueler_ID=S.ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND LA.Klasse=?"),
        {demo.abschnitt, klasse[0][0]});
    ASSERT_FALSE(schueler.isEmpty());
    // Name and class have to form a whole line of their own for each student of the class.
    for (const QVariantList &r : schueler)
        EXPECT_TRUE(z.contains(QStringLiteral("%1 %2 Klasse %3").arg(r[0].toString(), r[1].toString(),
                                                                     klasse[0][0].toString())))
            << qPrintable(r[1].toString());
    // each subject's average over the class's grades of the term, grades as numbers with +/- a quarter
    const int summe = int(z.indexOf(QStringLiteral("Notendurchschnitt je Fach")));
    // The averages are looked for only from this heading on, so that a line of the student list
    // cannot be taken for one.
    ASSERT_GT(summe, 0) << qPrintable(l.text);
    for (const char *fach : {"D", "M", "E"}) {
        const auto noten = demo.zeilen(
            QStringLiteral("SELECT LD.NotenKrz, F.ZeugnisBez FROM SchuelerLeistungsdaten LD JOIN EigeneSchule_Faecher F "
                           "ON F.ID=LD.Fach_ID JOIN SchuelerLernabschnittsdaten LA ON LA.ID=LD.Abschnitt_ID WHERE "
                           "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND LA.Klasse=? AND F.FachKrz=?"),
            {demo.abschnitt, klasse[0][0], QString::fromLatin1(fach)});
        ASSERT_FALSE(noten.isEmpty()) << fach;
        double sum = 0;
        int n = 0;
        for (const QVariantList &r : noten) {
            const QString t = r[0].toString();
            // Entries that do not begin with a digit from 1 to 6 are left out of both the sum and
            // the count.
            if (t.isEmpty() || t[0] < u'1' || t[0] > u'6')
                continue;
            // A plus lowers the grade by a quarter and a minus raises it. The grades 2+, 3- and 4
            // count as 1.75, 3.25 and 4, which is 9 in total and an average of 3.00.
            sum += t[0].digitValue() + (t.size() > 1 && t[1] == u'+' ? -0.25 : t.size() > 1 && t[1] == u'-' ? 0.25 : 0);
            ++n;
        }
        ASSERT_GT(n, 0);
        // Two decimals with the German decimal comma, so an average of 3 is expected as "3,00".
        const QString erwartet = QLocale(QLocale::German).toString(sum / n, 'f', 2);
        EXPECT_TRUE(std::any_of(z.begin() + summe, z.end(), [&](const QString &zeile) {
            // The blank after the code keeps "E" from matching a longer code that begins with E.
            // The blank before the average does the same for a longer number.
            return zeile.startsWith(QString::fromLatin1(fach) + QLatin1Char(' ') + noten[0][1].toString() + QLatin1Char(' ')) &&
                   zeile.endsWith(QLatin1Char(' ') + erwartet);
        })) << fach << " " << qPrintable(erwartet) << "\n" << qPrintable(z.mid(summe).join(u'\n'));
    }
}

// The absences overview asks for its date: answered by the option, refused without it.
TEST(LaufbahnVorlagen, FehlzeitenuebersichtFragtNachDemDatum)
{
    DemoDatei demo(ovrak::demo::SchoolForm::R);
    ASSERT_TRUE(demo.fehler.isEmpty()) << demo.fehler.toStdString();
    // Takes the day with the most absences in the current term, so the count checked below is as
    // large as the demo data allows.
    const auto tag = demo.zeilen(
        QStringLiteral("SELECT SF.Datum, COUNT(*) FROM SchuelerFehlstunden SF JOIN SchuelerLernabschnittsdaten LA ON "
                       "LA.ID=SF.Abschnitt_ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 GROUP BY "
                       "SF.Datum ORDER BY COUNT(*) DESC LIMIT 1"),
        {demo.abschnitt});
    ASSERT_EQ(tag.size(), 1);
    const QDate datum = tag[0][0].toDateTime().date();
    const Lauf ohne = drucken(demo, "Fehlzeitenübersicht.rtm", {});
    // A run that timed out has code -1 and passes this line too. Only the next check, for the
    // option's name in the output, shows that the date was asked for.
    EXPECT_NE(ohne.code, 0);
    EXPECT_TRUE(ohne.ausgabe.contains(u"--datum")) << ohne.ausgabe.toStdString();
    const Lauf l = drucken(demo, "Fehlzeitenübersicht.rtm",
                           {QStringLiteral("--datum"), datum.toString(QStringLiteral("dd.MM.yyyy"))});
    ASSERT_EQ(l.code, 0) << l.ausgabe.toStdString();
    // one line per absence of that day, the date as a date
    const QString tagText = datum.toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList z = zeilenVon(l.text);
    // Each absence is a line that begins with the date and a blank, so counting these lines gives
    // the number of rows SQL found for the day.
    EXPECT_EQ(std::count_if(z.begin(), z.end(), [&](const QString &s) { return s.startsWith(tagText + u' '); }),
              tag[0][1].toInt())
        << qPrintable(l.text);
    // Catches a date printed together with its time of midnight.
    EXPECT_FALSE(l.text.contains(tagText + QStringLiteral(" 00:00")));
}

} // namespace
