// The certificate templates with subject-group blocks over a demo school of each form through
// tessil-report: valid against the template schema, one page per student, and on it the heading
// of every block that holds rows for the student (and of no other), in the block order.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "masterdata/facheigenschaften.h"
#include "reports/datenausgabe.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/programmeinstellungen.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "ui/tests/qtprint.h"

namespace {

// The directory comes from the build as a string literal and is joined to the slash at compile
// time, so the macro has to remain a literal.
QString zeugnisVorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

// A block: its heading and the pipeline of its rows (none: printed always).
struct Block
{
    // Compared with a whole trimmed line of the printed page, so it must match the template's text
    // to the letter, umlauts included.
    const char *ueberschrift;
    // Passed as it stands to PipelineByName, unusual spellings included. A corrected spelling here
    // without the same change to the pipeline would break the lookup.
    const char *pipeline;
};

// One run of the print test: a school form, its template and what the certificate must show. The
// members with defaults stand at the end, so a row of the table may stop early, as the one for G
// does before sekI.
struct VorlagenFall
{
    ovrak::demo::SchoolForm form;
    const char *vorlage;
    QList<Block> bloecke;
    // Keeps the comparison of headings from passing on nearly empty certificates: without rows
    // there would be no headings expected and none printed.
    int mindestBloecke; // blocks with rows that each student has at least
    bool schulleitung = false; // the head of school under the certificate
    bool beruf = false;        // trade designation and total period
    bool warnungen = false;    // a warned student's subject under the warnings
    // the heading under which a student without a religion grade gets the "Religionslehre" row
    const char *religionIn = nullptr;
    // Narrows the choice of students to the grades the certificate is meant for; without it
    // students of other grades of the same school could be picked.
    bool sekI = false; // students of grades 5 to 10 only
};

// The blocks of the Sek I certificate.
const QList<Block> BloeckeSekI = {{"Deutsch", "Deutsch"},
                                  {"Fremdsprachen", "Fremdsprachen"},
                                  {"Mathematik", "Mathematik"},
                                  {"Naturwissenschaften", "Naturwissenschaften"},
                                  {"Gesellschaftslehre", "Gesellschaftslehre"},
                                  {"Arbeitslehre", "Arbeitslehre"},
                                  {"Kunst und Musik", "KunstUndMusik"},
                                  {"Sport", "Sport"},
                                  {"Religion", "Religion"},
                                  {"Wahlpflichtbereich", "Wahlpflichtbereich"},
                                  {"Zusätzliche Unterrichtsveranstaltungen", "ZUV"},
                                  {"Angleichungskurse", "Angleichungskurse"},
                                  {"Arbeitsgemeinschaften", "Arbeitsgemeinschaften"},
                                  {"Versetzung gefährdet in", "Warnungen"}};

// The position in this table is the parameter of the print test. BloeckeSekI has to stay defined
// above it: both are filled at program start in the order of their definition, and the first rows
// copy that list. At G the behaviour block has no pipeline and is expected on each page; at BK the
// religion placeholder belongs to the first block.
const VorlagenFall VorlagenFaelle[] = {
    {ovrak::demo::SchoolForm::R, "Zeugnis Sekundarstufe I.rtm", BloeckeSekI, 5, true, false, true, "Religion", true},
    {ovrak::demo::SchoolForm::GE, "Zeugnis Sekundarstufe I.rtm", BloeckeSekI, 5, true, false, true, "Religion", true},
    {ovrak::demo::SchoolForm::GY, "Zeugnis Sekundarstufe I.rtm", BloeckeSekI, 5, true, false, true, "Religion", true},
    {ovrak::demo::SchoolForm::G,
     "Zeugnis Primarstufe.rtm",
     {{"Arbeits- und Sozialverhalten", nullptr},
      {"Sprache", "Sprache"},
      {"Sachunterricht", "Sachuntericht"},
      {"Mathematik", "Mathematik"},
      {"Fremdsprachen", "Fremdsprachen"},
      {"Kunst und Musik", "KunstUndMusik"},
      {"Sport", "Sport"},
      {"Religion", "Religion"},
      {"Förderunterricht", "Foerderunterricht"},
      {"Muttersprachlicher Unterricht", "Muttersprache"}},
     5,
     true,
     false,
     false,
     "Religion"},
    {ovrak::demo::SchoolForm::BK,
     "Zeugnis Berufskolleg.rtm",
     {{"Berufsübergreifender Lernbereich", "BKBerufsuebergreifend"},
      {"Berufsbezogener Lernbereich", "BKBerufsbezogen"},
      {"Differenzierungsbereich", "BKDifferenzierung"},
      {"Berufspraktikum", "BKBerufSPraktikum"},
      {"Versetzung gefährdet in", "Warnungen"}},
     1,
     true,
     true,
     true,
     "Berufsübergreifender Lernbereich"},
};

// Rows per pipeline and student of the data sets behind the pipelines, as the report data module
// fills them for the students' current term.
std::map<QString, std::map<int, int>> zeilenJeSchueler(const QString &datei, const QStringList &namen,
                                                       const QList<int> &ids)
{
    // Counts through the text that DatenAusgeben writes for a data source: a header line per
    // student, a line of column names, then one line per row. The outer key is the pipeline, the
    // inner one the student's ID. A student without rows ends at 0, and one that does not appear
    // is read as 0 by the caller's operator[].
    std::map<QString, std::map<int, int>> zeilen;
    // subject properties read by an earlier test on its own database do not count here
    FachEigenschaftenFreigeben();
    db::Connection con;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    // The count needs to change nothing in the file that tessil-report has printed from, so it is
    // opened for reading.
    p.readOnly = true;
    EXPECT_TRUE(con.open(p));
    // the school's certificate settings, as tessil-report reads them
    createTessilSettings();
    // The settings decide on rows too, such as the religion placeholder. Without them the count
    // could differ from what the separate program has printed.
    EXPECT_TRUE(reports::ZeugnisEinstellungenLesen(con, *TessilSettings, nullptr));
    {
        TdmReports dm(&con);
        dm.Initialisieren();
        TdmPipelines pipelines(&dm);
        // Connects the change handlers of the module to the pipelines, so that moving to another
        // student reloads the group tables.
        dm.WechselHandlerAnmelden(pipelines);
        for (const QString &name : namen) {
            // by its data source: the group tables are no query or table of the module by name
            const QString quelle = pipelines.DataSourceName(pipelines.PipelineByName(name)).section(u'.', 1);
            EXPECT_FALSE(quelle.isEmpty()) << qPrintable(name);
            QString text, fehler;
            QTextStream out(&text);
            EXPECT_TRUE(reports::DatenAusgeben(dm, pipelines, quelle, ids, 0, out, &fehler))
                << qPrintable(fehler);
            out.flush();
            // Set by the header lines. A row before the first header would be booked under 0,
            // which is none of the students asked for.
            int schueler = 0;
            // Empty lines are dropped, since each remaining line that is no header adds one to the
            // count.
            for (const QString &zeile : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                static const QString kopf = QStringLiteral("# Schüler ");
                if (zeile.startsWith(kopf)) {
                    // Takes the number between the prefix and the first comma: "# Schüler 17, ..."
                    // gives 17.
                    schueler = zeile.mid(kopf.size()).section(QLatin1Char(','), 0, 0).toInt();
                    // Starting at -1 makes up for the line of column names. With two rows the
                    // count goes from -1 to 0, 1 and 2; with none it stops at 0.
                    zeilen[name][schueler] = -1; // the header line follows
                } else {
                    ++zeilen[name][schueler];
                }
            }
        }
    }
    // the subject properties were read on this connection
    FachEigenschaftenFreigeben();
    // Module, pipelines and handlers are gone by now, because the inner block has ended; the
    // global settings they used can be removed after them.
    destroyTessilSettings();
    return zeilen;
}

TEST(ZeugnisVorlagen, SchemaGueltig)
{
    for (const VorlagenFall &f : VorlagenFaelle) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), zeugnisVorlage(f.vorlage)});
        // Also false when xmllint cannot be started, so a machine without the tool fails here and
        // not with a misleading exit code.
        ASSERT_TRUE(p.waitForFinished(60000));
        // xmllint ends with 0 for a valid document and writes the violations to its error output,
        // which becomes the message.
        EXPECT_EQ(p.exitCode(), 0) << f.vorlage << ": " << p.readAllStandardError().toStdString();
    }
}

// The parameter is an index into VorlagenFaelle, so a new row there gets its own test without a
// change here.
class ZeugnisVorlagenJeForm : public ::testing::TestWithParam<int>
{
};

// One certificate per student, with the student's name and every block heading on a line of its own,
// in the block order.
TEST_P(ZeugnisVorlagenJeForm, DruckenDieBloeckeJeSchueler)
{
    const VorlagenFall &fall = VorlagenFaelle[GetParam()];
    // Declared before the connection, so the connection is destroyed first and the directory is
    // removed after the file has been closed.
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
    // The second step runs only if the first succeeded, so error holds the message of the step
    // that failed.
    ASSERT_TRUE(::test::createSqliteSchool(con, datei, &error) &&
                ::test::writeDemoSchool(con, o, ::test::demoAccounts(), &error))
        << qPrintable(error);
    // The current term of the school, to which the queries below are bound; without it students
    // would turn up once for each of their terms.
    const int abschnitt =
        con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    // a student with a warned subject first (where the form warns), one without a religion grade,
    // then the first ones of the list; each with grades
    const QString mitNoten =
        QStringLiteral("EXISTS (SELECT 1 FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID AND "
                       "SUBSTR(X.NotenKrz, 1, 1) IN ('1','2','3','4','5','6'))") +
        (fall.sekI ? QStringLiteral(" AND LA.ASDJahrgang IN ('05','06','07','08','09','10')") : QString());
    // The first warned subject by student and row, with the name it has on the certificate in
    // column 3. The query runs for each form, but its result is used only where the form prints
    // warnings.
    db::ResultSet gewarnt;
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT S.ID, S.Vorname, S.Name, F.ZeugnisBez FROM Schueler S JOIN SchuelerLernabschnittsdaten "
                       "LA ON LA.Schueler_ID=S.ID JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID JOIN "
                       "EigeneSchule_Faecher F ON F.ID=LD.Fach_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
                       "LA.WechselNr=0 AND LD.Warnung='+' %1 ORDER BY S.ID, LD.ID LIMIT 1")
            .arg(fall.sekI ? QStringLiteral("AND LA.ASDJahrgang IN ('05','06','07','08','09','10')") : QString()),
        gewarnt, {abschnitt}));
    if (fall.warnungen) {
        ASSERT_EQ(gewarnt.rows.size(), 1) << "the demo school warns nobody";
    }
    db::ResultSet schueler;
    // Without the subject name, so that this row has the same three columns as those added by
    // auswahl.
    if (fall.warnungen)
        schueler.rows << gewarnt.rows[0].mid(0, 3);
    // The IDs chosen so far, with a leading 0 that keeps the NOT IN list from being empty before
    // the first student is chosen.
    auto gewaehlt = [&schueler] {
        QVariantList ids{0};
        for (const QVariantList &r : std::as_const(schueler.rows))
            ids << r[0];
        return ids;
    };
    // Adds up to anzahl further students that meet the condition and returns how many were found.
    // The condition is SQL text and may refer to the aliases S and LA. Students already chosen are
    // left out, so the three of a run are different ones.
    auto auswahl = [&](const QString &bedingung, int anzahl) {
        QVariantList werte = gewaehlt();
        // One placeholder per excluded ID, made before term and limit join the list. With student
        // 7 chosen, the markers are "?,?" and the bound values are term, 0, 7 and limit, in the
        // order of the question marks in the statement.
        QStringList marker(werte.size(), QStringLiteral("?"));
        werte.prepend(abschnitt);
        werte << anzahl;
        db::ResultSet rs;
        EXPECT_TRUE(con.select(QStringLiteral("SELECT S.ID, S.Vorname, S.Name FROM Schueler S JOIN "
                                              "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID WHERE "
                                              "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND S.ID NOT IN (%1) "
                                              "AND %2 ORDER BY S.ID LIMIT ?")
                                   .arg(marker.join(u','), bedingung),
                               rs, werte));
        schueler.rows << rs.rows;
        return int(rs.rows.size());
    };
    QVariant ohneReligion;
    if (fall.religionIn) {
        // The student still needs a proper grade; a certificate without grades would fail the
        // checks for grades in words and for the minimum of blocks.
        ASSERT_EQ(auswahl(mitNoten + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM SchuelerLeistungsdaten R JOIN "
                                                    "EigeneSchule_Faecher RF ON RF.ID=R.Fach_ID WHERE "
                                                    "R.Abschnitt_ID=LA.ID AND RF.FachKrz IN ('KR','ER','PP','PL'))"),
                          1),
                  1)
            << "the demo school has no student without a religion grade";
        // The row just added is the last one. The ID is kept so that the placeholder is looked for
        // on this student's page.
        ohneReligion = schueler.rows.last()[0];
    }
    // Fills up to three: one more where a warned student and one without religion are already
    // there, two more at the form that prints no warnings.
    auswahl(mitNoten, 3 - int(schueler.rows.size()));
    ASSERT_EQ(schueler.rows.size(), 3);
    QStringList ids;
    for (const QVariantList &r : schueler.rows)
        ids << r[0].toString();
    // the trade by the student's sex: the male designation for code 3, the female one for 4
    QStringList berufe, klassenleitung;
    // Adds exactly one entry to each of the two lists per student, an empty string if there is
    // none. The checks further down rely on that, because they find the entry by the student's
    // position.
    for (const QVariantList &r : schueler.rows) {
        db::ResultSet b;
        // Read directly from the tables, not through the report module, so that the printed
        // designation is compared with an independent value.
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT CASE S.Geschlecht WHEN 3 THEN FK.Bezeichnung WHEN 4 THEN FK.Beschreibung_W ELSE '' "
                           "END FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID LEFT JOIN "
                           "EigeneSchule_Fachklassen FK ON FK.ID=LA.Fachklasse_ID WHERE S.ID=? AND "
                           "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0"),
            b, {r[0], abschnitt}));
        berufe << (b.rows.isEmpty() ? QString() : b.rows[0][0].toString());
        // the class teacher of the student's class in the term
        db::ResultSet kl;
        // The inner joins give no row for a class without a first class teacher; the student then
        // gets an empty name and the check of the signature line is left out.
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT L.Vorname || ' ' || L.Nachname FROM SchuelerLernabschnittsdaten LA JOIN KlassenLehrer "
                           "KL ON KL.Klassen_ID=LA.Klassen_ID AND KL.Reihenfolge=1 JOIN K_Lehrer L ON L.ID=KL.Lehrer_ID "
                           "WHERE LA.Schueler_ID=? AND LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0"),
            kl, {r[0], abschnitt}));
        klassenleitung << (kl.rows.isEmpty() ? QString() : kl.rows[0][0].toString());
    }
    // That check skips empty names. If all three were empty it would pass without having compared
    // a single name.
    EXPECT_TRUE(std::any_of(klassenleitung.cbegin(), klassenleitung.cend(), [](const QString &k) { return !k.isEmpty(); }))
        << "no student of the run has a class teacher";
    // Closed before tessil-report opens the same file in its own process.
    con.close();

    const QString pdf = dir.filePath(QStringLiteral("zeugnis.pdf"));
    QProcess p;
    // Prints through the finished program, with template, school file, the three IDs separated by
    // commas and the target PDF as arguments.
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {zeugnisVorlage(fall.vorlage), QStringLiteral("--db"), datei, QStringLiteral("--schueler"),
             ids.join(u','), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Both outputs go into the message, since the reason for a failure may stand in either.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString()
                               << p.readAllStandardOutput().toStdString();

    // the screenshot script keeps the PDFs to look at them
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty()) {
        const QString ziel = QDir(ordner).filePath(QFileInfo(QString::fromUtf8(fall.vorlage)).completeBaseName() +
                                                   QLatin1Char('-') + ovrak::demo::schoolFormName(fall.form) +
                                                   QStringLiteral(".pdf"));
        // QFile::copy does not overwrite an existing file, so the one from an earlier run has to
        // go first.
        QFile::remove(ziel);
        QFile::copy(pdf, ziel);
    }
    QProcess text;
    // With -layout the columns of a line stay side by side, so that a subject and its grade are
    // read as one line; the final dash sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // pdftotext ends each page with a form feed, so three pages give four parts, the last of them
    // empty. That one is removed, otherwise the page count would be one too high.
    QStringList seiten = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
        seiten.removeLast();
    // one page per certificate, each naming its student
    ASSERT_EQ(seiten.size(), 3) << qPrintable(seiten.join(QStringLiteral("\n----\n")));
    QList<int> idListe;
    for (const QString &id : std::as_const(ids))
        idListe << id.toInt();
    // Blocks without a pipeline are left out: there is nothing to count for them.
    QStringList namen;
    for (const Block &b : fall.bloecke)
        if (b.pipeline)
            namen << QString::fromLatin1(b.pipeline);
    // Counted by the report module from the same file and settings, not from the grades
    // themselves. The test thus compares the printed page with the data the template is offered.
    // The map is not const because it is read with operator[].
    auto zeilen = zeilenJeSchueler(datei, namen, idListe);
    for (const QVariantList &r : schueler.rows) {
        const QString fuer = QStringLiteral("für %1 %2").arg(r[1].toString(), r[2].toString());
        // The layout text pads with spaces and may break lines; simplified reduces both to single
        // spaces, so that the name is found as one piece.
        const auto seite = std::find_if(seiten.cbegin(), seiten.cend(),
                                        [&fuer](const QString &s) { return s.simplified().contains(fuer); });
        ASSERT_NE(seite, seiten.cend()) << qPrintable(fuer);
        // A second hit would mean two certificates for one student, or a name that is the
        // beginning of another, as "für Eva Adam" is of "für Eva Adamski". In both cases the page
        // found above could be the wrong one.
        EXPECT_EQ(std::count_if(seiten.cbegin(), seiten.cend(),
                                [&fuer](const QString &s) { return s.simplified().contains(fuer); }),
                  1)
            << qPrintable(fuer);
        // the headings on the page in their order: those of the blocks with rows, no others
        QStringList soll, ist;
        int mitZeilen = 0;
        for (const Block &b : fall.bloecke) {
            // A block without a pipeline counts as one row and is thus expected on the page of
            // each student.
            const int n = b.pipeline ? zeilen[QString::fromLatin1(b.pipeline)][r[0].toInt()] : 1;
            if (n > 0)
                soll << QString::fromUtf8(b.ueberschrift);
            // Such blocks do not count towards the minimum, which is about blocks that hold data.
            if (b.pipeline && n > 0)
                ++mitZeilen;
        }
        EXPECT_GE(mitZeilen, fall.mindestBloecke) << qPrintable(fuer);
        for (const QString &zeile : seite->split(QLatin1Char('\n'))) {
            // The whole line has to equal the heading. "Mathematik" by itself is one, while the
            // row "Mathematik   gut" is a subject with its grade and is passed over.
            const QString t = zeile.trimmed();
            if (std::any_of(fall.bloecke.cbegin(), fall.bloecke.cend(),
                            [&t](const Block &b) { return t == QString::fromUtf8(b.ueberschrift); }))
                ist << t;
        }
        // One comparison covers three errors: a heading missing, a heading without rows, and
        // headings in the wrong order.
        EXPECT_EQ(ist, soll) << qPrintable(fuer) << "\n" << qPrintable(*seite);

        // The lines with single spaces between their parts, as the checks for the start or end of
        // a line need them.
        QStringList z;
        for (const QString &zeile : seite->split(QLatin1Char('\n')))
            z << zeile.simplified();
        // grades in words
        static const QRegularExpression worte(
            QStringLiteral(" (sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend)$"));
        EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &l) { return worte.match(l).hasMatch(); }))
            << qPrintable(*seite);
        if (fall.schulleitung) {
            EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &l) { return l.contains(u", Schulleiter"); }))
                << qPrintable(*seite);
            // the class teacher's name on the signature line
            const QString &kl = klassenleitung[int(&r - schueler.rows.data())];
            if (!kl.isEmpty()) {
                // Both on one line: the head of school to the left and the class teacher at the
                // end of it.
                EXPECT_TRUE(std::any_of(z.begin(), z.end(), [&kl](const QString &l) {
                    return l.contains(u", Schulleiter") && l.endsWith(kl);
                })) << qPrintable(kl) << "\n" << qPrintable(*seite);
            }
        }
        // the school keeps religion on every certificate: a placeholder row for a student without
        // a religion grade
        if (fall.religionIn && r[0] == ohneReligion) {
            // The search starts at the block's heading, so that a row further up the page does not
            // satisfy it.
            const int ab = int(z.indexOf(QString::fromUtf8(fall.religionIn)));
            ASSERT_GE(ab, 0) << qPrintable(*seite);
            EXPECT_TRUE(std::any_of(z.begin() + ab, z.end(),
                                    [](const QString &l) { return l.startsWith(u"Religionslehre"); }))
                << qPrintable(*seite);
        }
        if (fall.beruf) {
            // The position in the list is taken from the address of r. This works because r refers
            // to the element itself; with a copy as loop variable the difference would be
            // meaningless.
            const QString &berufSoll = berufe[int(&r - schueler.rows.data())];
            // Empty for a student without a trade or with a sex code other than 3 and 4; there is
            // then no particular designation to compare with.
            if (!berufSoll.isEmpty()) {
                EXPECT_TRUE(z.contains(QStringLiteral("Ausbildungsberuf ") + berufSoll)) << qPrintable(berufSoll);
            }
            // Asks for any text after the word, so a label with an empty value fails. The pattern
            // for the period likewise wants two complete dates, such as "01.08.2025 bis
            // 31.07.2028".
            static const QRegularExpression beruf(QStringLiteral("^Ausbildungsberuf \\S"));
            static const QRegularExpression zeitraum(
                QStringLiteral("^Bildungsgang vom \\d\\d\\.\\d\\d\\.\\d{4} bis \\d\\d\\.\\d\\d\\.\\d{4}$"));
            EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const QString &l) { return beruf.match(l).hasMatch(); }))
                << qPrintable(*seite);
            EXPECT_TRUE(
                std::any_of(z.begin(), z.end(), [](const QString &l) { return zeitraum.match(l).hasMatch(); }))
                << qPrintable(*seite);
        }
    }
    // the warned subject under the warnings of its student
    if (fall.warnungen) {
        // gewarnt still holds the subject name that was cut off when the student was added to the
        // list, so name and subject are both taken from there.
        const QString fuer = QStringLiteral("für %1 %2").arg(gewarnt.rows[0][1].toString(), gewarnt.rows[0][2].toString());
        const auto it = std::find_if(seiten.cbegin(), seiten.cend(),
                                     [&fuer](const QString &s) { return s.simplified().contains(fuer); });
        ASSERT_NE(it, seiten.cend());
        QStringList z;
        for (const QString &zeile : it->split(QLatin1Char('\n')))
            z << zeile.simplified();
        // A warned subject can stand in its own group further up as well; searching from this
        // heading on makes sure that the entry under the warnings is the one found.
        const int ab = int(z.indexOf(QStringLiteral("Versetzung gefährdet in")));
        ASSERT_GE(ab, 0);
        const QString fach = gewarnt.rows[0][3].toString();
        EXPECT_TRUE(std::any_of(z.begin() + ab, z.end(), [&fach](const QString &l) { return l.startsWith(fach); }))
            << qPrintable(fach) << "\n" << qPrintable(*it);
    }
}

// Range leaves out its upper bound, so the size of the table gives the indexes from 0 to the last
// row.
INSTANTIATE_TEST_SUITE_P(Formen, ZeugnisVorlagenJeForm,
                         ::testing::Range(0, int(std::size(VorlagenFaelle))));

} // namespace

// Every grade of the Sek I certificate stands beside its subject's certificate name, also for the
// subjects the demo adds later (Spanish from grade 6 in grade 7).
TEST(ZeugnisVorlagen, JedeNoteMitIhremFach)
{
    // Builds a grammar school, prints up to two students with a grade in the subject S6, and
    // checks the text in two ways: the subject's name appears once per student, and no line
    // consists of a grade alone.
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
    db::Connection con;
    ovrak::DemoOptions o;
    o.students = 120;
    o.seed = 11;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString error;
    ASSERT_TRUE(::test::createSqlite(con, datei) &&
                ovrak::SchoolDatabases::createSchemaObjects(con, ovrak::SqlDialect::SQLite, &error) &&
                ovrak::writeDemoSchool(con, o, ovrak::demoAccounts(), &error))
        << qPrintable(error);
    db::ResultSet rs;
    // DISTINCT leaves one row per student even if several grades match, so the number of rows is
    // the number of certificates on which the name is expected.
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT DISTINCT LA.Schueler_ID, F.ZeugnisBez FROM SchuelerLeistungsdaten LD "
                       "JOIN SchuelerLernabschnittsdaten LA ON LA.ID=LD.Abschnitt_ID JOIN "
                       "EigeneSchule_Faecher F ON F.ID=LD.Fach_ID JOIN EigeneSchule E ON "
                       "E.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID WHERE "
                       "F.FachKrz='S6' AND LA.WechselNr=0 ORDER BY LA.Schueler_ID LIMIT 2"),
        rs));
    // Without such a student the count below would compare 0 with 0 and the test would say
    // nothing.
    ASSERT_FALSE(rs.rows.isEmpty()) << "the demo school has no grade in Spanish from grade 6";
    QStringList ids;
    for (const QVariantList &r : std::as_const(rs.rows))
        ids << r[0].toString();
    con.close();
    const QString pdf = dir.filePath(QStringLiteral("zeugnis.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {zeugnisVorlage("Zeugnis Sekundarstufe I.rtm"), QStringLiteral("--db"), datei,
             QStringLiteral("--schueler"), ids.join(u','), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString gelesen = QString::fromUtf8(text.readAllStandardOutput());
    // Counted over the text of all pages together, since the number expected is that of the
    // students.
    EXPECT_EQ(gelesen.count(QStringLiteral("Spanisch ab Klasse 6")), int(rs.rows.size()))
        << qPrintable(gelesen);
    // Anchored at both ends: a line that holds nothing but a grade word has lost the subject name
    // beside it.
    static const QRegularExpression nurNote(
        QStringLiteral("^(sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend)$"));
    for (const QString &zeile : gelesen.split(QLatin1Char('\n')))
        EXPECT_FALSE(nurNote.match(zeile.simplified()).hasMatch()) << "a grade without its subject";
}

namespace {

// A demo school of 120 students in the first term of 2025, as a school file.
bool demoSchuleAnlegen(db::Connection &con, const QString &datei, ovrak::demo::SchoolForm form, int seed,
                       QString *error)
{
    // The options shared by the tests below, which vary form and seed. After success the
    // connection is still open on the file; the callers use it to prepare data and close it before
    // printing.
    ovrak::DemoOptions o;
    o.students = 120;
    o.seed = seed;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = form;
    return ::test::createSqliteSchool(con, datei, error) &&
           ::test::writeDemoSchool(con, o, ::test::demoAccounts(), error);
}

// The text of the pages that tessil-report prints of a template for the students; the error output
// in `fehler` when it fails.
QStringList zeugnisSeiten(const char *vorlage, const QString &datei, const QStringList &ids,
                          const QString &pdf, QString *fehler)
{
    // Prints to pdf and reads that file back as text, one entry per page. A later call with the
    // same path replaces the PDF, so a test that needs the file itself must read it before the
    // next call.
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {zeugnisVorlage(vorlage), QStringLiteral("--db"), datei, QStringLiteral("--schueler"),
             ids.join(u','), QStringLiteral("--pdf"), pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *fehler = QString::fromUtf8(p.readAllStandardError());
        // An empty list makes the page count of the caller fail, and the caller then shows fehler
        // as the reason.
        return {};
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    QStringList seiten = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text behind the last form feed is no page.
    if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
        seiten.removeLast();
    return seiten;
}

} // namespace

// A grammar school's demo file; the rows of its current term's Sek I students (S, LA) for a query.
class ZeugnisGymnasium : public ::testing::Test
{
protected:
    // Creates a new school file for each test, so the changes one test makes to students or grades
    // are not seen by the next.
    void SetUp() override
    {
        ASSERT_TRUE(demoSchuleAnlegen(con, datei, ovrak::demo::SchoolForm::GY, 11, &error))
            << qPrintable(error);
    }
    // Puts together a query over students and their current term. verbunden goes before WHERE and
    // takes further joins, rest goes behind it and has to begin with AND or ORDER BY. Columns
    // refer to the aliases S, LA and E. The three parts are read as Latin-1, so umlauts belong in
    // bound values.
    static QString sekI(const char *spalten, const char *verbunden, const char *rest)
    {
        return QStringLiteral(
                   "SELECT %1 FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID "
                   "JOIN EigeneSchule E ON E.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID %2 "
                   "WHERE LA.WechselNr=0 AND LA.ASDJahrgang IN ('05','06','07','08','09','10') %3")
            .arg(QLatin1String(spalten), QLatin1String(verbunden), QLatin1String(rest));
    }

    // The order of these members matters: the file name is formed from dir, and the connection,
    // declared after it, is destroyed before the directory is removed.
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
    db::Connection con;
    QString error;
};

// The certificate remark of the term stands under the grades of both general certificates, wrapped
// within the page and with its line break, on the one page of the student with the most grades; a
// student without a remark gets no heading for it.
TEST_F(ZeugnisGymnasium, BemerkungenUnterDenNoten)
{
    // The two students with the most grades in the term, the fullest first. If the remark still
    // fits on the page there, shorter certificates have room for it too.
    db::ResultSet rs;
    ASSERT_TRUE(con.select(
        sekI(
            "S.ID, S.Vorname, S.Name, LA.ID", "",
            "AND EXISTS (SELECT 1 FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID) ORDER BY (SELECT "
            "COUNT(*) FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID) DESC, S.ID LIMIT 2"),
        rs));
    ASSERT_EQ(rs.rows.size(), 2);
    // Long enough to need several lines on the page, which the test demands further down. The
    // first name is inserted in both places of %1.
    const QString ersteZeile =
        QStringLiteral(
            "%1 hat mit großem Erfolg an der Mathematik-Olympiade teilgenommen und die Schule über zwei "
            "Jahre im Kreisjugendparlament vertreten; außerdem übernahm %1 Verantwortung als "
            "Klassensprecher.")
            .arg(rs.rows[0][1].toString());
    const QString zweiteZeile = QStringLiteral("Äußerst engagiert im Schulsanitätsdienst.");
    // Column 3 is the ID of the term row, where the remark is stored. The two parts are separated
    // by CR LF, the line break that must survive in print.
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=? WHERE ID=?"),
                            {ersteZeile + QStringLiteral("\r\n") + zweiteZeile, rs.rows[0][3]}));
    // Cleared explicitly, so that the second student is without a remark whatever the demo data
    // contain.
    ASSERT_TRUE(
        con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=NULL WHERE ID=?"),
                    {rs.rows[1][3]}));
    const QStringList ids{rs.rows[0][0].toString(), rs.rows[1][0].toString()};
    con.close();

    // Both templates print from the same changed file, one after the other into the same PDF path.
    for (const char *vorlage : {"Zeugnis Sekundarstufe I.rtm", "Zeugnis.rtm"}) {
        SCOPED_TRACE(vorlage);
        const QStringList seiten =
            zeugnisSeiten(vorlage, datei, ids, dir.filePath(QStringLiteral("zeugnis.pdf")), &error);
        // one page each: the remark does not push the signatures onto a page of their own
        ASSERT_EQ(seiten.size(), 2) << qPrintable(error)
                                    << qPrintable(seiten.join(QStringLiteral("\n----\n")));
        // Index 0 is the student with the remark, index 1 the one without.
        for (int i = 0; i < 2; ++i) {
            const QString fuer =
                QStringLiteral("für %1 %2").arg(rs.rows[i][1].toString(), rs.rows[i][2].toString());
            const auto seite = std::find_if(seiten.cbegin(), seiten.cend(), [&fuer](const QString &s) {
                return s.simplified().contains(fuer);
            });
            ASSERT_NE(seite, seiten.cend()) << qPrintable(fuer);
            QStringList z;
            // Empty lines are dropped, so the lines of the remark follow the heading directly,
            // whatever the spacing on the page.
            for (const QString &zeile : seite->split(QLatin1Char('\n')))
                if (!zeile.simplified().isEmpty())
                    z << zeile.simplified();
            const int ab = int(z.indexOf(QStringLiteral("Bemerkungen")));
            // The line of absences ends the remark. It is expected on both pages, also on the one
            // without a remark.
            const auto bis = std::find_if(z.cbegin(), z.cend(), [](const QString &l) {
                return l.startsWith(u"Versäumte Unterrichtsstunden");
            });
            ASSERT_NE(bis, z.cend()) << qPrintable(*seite);
            if (i == 1) {
                // -1 means that no line equals the heading; there is then no text to compare, and
                // the loop goes on.
                EXPECT_EQ(ab, -1) << qPrintable(*seite);
                continue;
            }
            ASSERT_GE(ab, 0) << qPrintable(*seite);
            const QStringList bemerkung = z.mid(ab + 1, int(bis - z.cbegin()) - ab - 1);
            // At least two lines for the first part and one for the second. Fewer would mean that
            // the text was not wrapped or that the line break was lost.
            ASSERT_GE(bemerkung.size(), 3) << "not wrapped: " << qPrintable(bemerkung.join(u'|'));
            EXPECT_EQ(bemerkung.last(), zweiteZeile);
            // Wrapping replaces a space by a line end, so joining with spaces has to give back the
            // original sentence. A word cut off or printed twice shows up here.
            EXPECT_EQ(bemerkung.mid(0, bemerkung.size() - 1).join(u' '), ersteZeile);
            // the absences and the signatures follow on the same page
            EXPECT_TRUE(std::any_of(bis, z.cend(), [](const QString &l) {
                return l.contains(u", Schulleiter");
            })) << qPrintable(*seite);
        }
    }
}

namespace {

// A printed word with its place on the page. The vertical values grow downwards, so a smaller top
// stands higher on the page.
struct Wort
{
    QString text;
    QRectF box; // points
};

// The words of a PDF's first page with their boxes, as pdftotext places them.
QList<Wort> woerter(const QString &pdf)
{
    QProcess p;
    // With -bbox pdftotext writes markup with one word element and its coordinates per word; -l 1
    // ends it after the first page.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    // Groups 1 to 4 are left, top, right and bottom edge, group 5 is the text. The pattern depends
    // on the order of the attributes as pdftotext writes them.
    static const QRegularExpression wort(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Wort> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = wort.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text is escaped in the markup. Only the ampersand is turned back; other escaped
        // characters remain in their written form.
        out.append({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                    QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace

// A name longer than its place wraps within it on the general certificate: every word of it is
// printed, left of "geboren am" and above the school-year row, which stay where they were.
TEST_F(ZeugnisGymnasium, EinLangerNameBleibtInSeinemFeld)
{
    db::ResultSet rs;
    ASSERT_TRUE(con.select(sekI("S.ID", "", "ORDER BY S.ID LIMIT 1"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    // 28 characters here and 27 in the surname, so together with the space between them 56
    // characters compete for the place to the left of "geboren".
    const QString vorname = QStringLiteral("Maximiliane Konstanze Frieda"); // each within its 30 characters
    const QString name = QStringLiteral("Hohenstein-Überlinger-Wolff");
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE Schueler SET Vorname=?, Name=? WHERE ID=?"),
                            {vorname, name, rs.rows[0][0]}));
    const QStringList ids{rs.rows[0][0].toString()};
    con.close();
    const QString pdf = dir.filePath(QStringLiteral("zeugnis.pdf"));
    ASSERT_EQ(zeugnisSeiten("Zeugnis.rtm", datei, ids, pdf, &error).size(), 1) << qPrintable(error);
    const QList<Wort> w = woerter(pdf);
    // Gives the box of the first word with exactly this text, or a null rectangle if there is
    // none. The results are checked before their edges are used.
    auto finde = [&w](const QString &text) {
        const auto it = std::find_if(w.cbegin(), w.cend(), [&text](const Wort &x) { return x.text == text; });
        return it == w.cend() ? QRectF() : it->box;
    };
    const QRectF geboren = finde(QStringLiteral("geboren")), schuljahr = finde(QStringLiteral("Schuljahr"));
    ASSERT_FALSE(geboren.isNull());
    ASSERT_FALSE(schuljahr.isNull());
    const QRectF fuer = finde(QStringLiteral("für"));
    ASSERT_FALSE(fuer.isNull());
    // the words right of "für" from the name's first line down to the school-year row
    QString gedruckt;
    // The lowest and the rightmost edge of the printed name. Starting at 0 they also make the
    // check for a second line fail when no word was found at all.
    double rechts = 0, unten = 0;
    for (const Wort &x : w) {
        // Leaves out what lies outside the name's field: above its first line, with a tolerance of
        // one point, from the school-year row downwards, up to the end of "für" on the left, and
        // from "geboren" on to the right.
        if (x.box.top() < geboren.top() - 1 || x.box.top() >= schuljahr.top() ||
            x.box.left() <= fuer.right() || x.box.left() >= geboren.left())
            continue;
        gedruckt += x.text;
        rechts = std::max(rechts, x.box.right());
        unten = std::max(unten, x.box.bottom());
    }
    // Compared without spaces, because pdftotext splits the text at them. A break at a hyphen
    // makes no difference either, as the parts are simply joined again.
    EXPECT_EQ(gedruckt, QString(vorname + name).remove(u' '));
    EXPECT_LT(rechts, geboren.left());
    // The lower edge of the name lies below that of "geboren", which shares its first line, so
    // there must be at least a second line. Otherwise the test would not have tried the wrapping.
    EXPECT_GT(unten, geboren.bottom()) << "on one line: the field would have been wide enough";
    EXPECT_LT(unten, schuljahr.top());
    // the rows beside and below in their places: the birth date on the name's first line
    static const QRegularExpression datum(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    // The date is looked for to the right of "geboren", so that a date elsewhere to the left of it
    // is not taken for the birth date.
    const auto gebDatum = std::find_if(w.cbegin(), w.cend(), [&](const Wort &x) {
        return datum.match(x.text).hasMatch() && x.box.left() > geboren.right();
    });
    ASSERT_NE(gebDatum, w.cend());
    // Half a point of tolerance absorbs rounding in the coordinates; a row moved by a line of text
    // would be far outside it.
    EXPECT_NEAR(gebDatum->box.top(), geboren.top(), 0.5);
    EXPECT_NEAR(finde(QStringLiteral("für")).top(), geboren.top(), 0.5);
}

// Every subject of a Sek I certificate stands once above the warnings (students whose term holds a
// subject twice aside): the elective subjects of the
// grammar school's first elective area are in their subject's block, those of the second and the
// other forms' electives under "Wahlpflichtbereich"; they had stood a second time under
// "Wahlpflichtbereich I" or "II".
TEST(ZeugnisVorlagen, JedesFachEinmal)
{
    for (const ovrak::demo::SchoolForm form :
         {ovrak::demo::SchoolForm::GY, ovrak::demo::SchoolForm::R, ovrak::demo::SchoolForm::GE}) {
        SCOPED_TRACE(ovrak::demo::schoolFormName(form).toStdString());
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
        db::Connection con;
        QString error;
        ASSERT_TRUE(demoSchuleAnlegen(con, datei, form, 5, &error)) << qPrintable(error);
        db::ResultSet rs;
        // Keeps students whose term holds no subject twice: ten grades in ten subjects remain, ten
        // grades in nine subjects drop out, because their certificate would rightly show one name
        // twice.
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT S.ID, COUNT(*) FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                           "LA.Schueler_ID=S.ID JOIN EigeneSchule E ON "
                           "E.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID "
                           "JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID WHERE LA.WechselNr=0 AND "
                           "LA.ASDJahrgang IN ('05','06','07','08','09','10') GROUP BY S.ID HAVING "
                           "COUNT(*)=COUNT(DISTINCT "
                           "LD.Fach_ID) ORDER BY S.ID"),
            rs));
        // Guards against a selection so small that passing would mean little.
        ASSERT_GT(rs.rows.size(), 20);
        QStringList ids;
        for (const QVariantList &r : std::as_const(rs.rows))
            ids << r[0].toString();
        con.close();
        const QStringList seiten = zeugnisSeiten("Zeugnis Sekundarstufe I.rtm", datei, ids,
                                                 dir.filePath(QStringLiteral("zeugnis.pdf")), &error);
        // One page per student; this also makes sure that the loop over the pages sees each
        // certificate completely.
        ASSERT_EQ(seiten.size(), ids.size()) << qPrintable(error);
        // Matches the untrimmed line: an indent of at least four characters, the subject, a gap of
        // at least two and a grade word or dashes. The subject ends at the first such gap, so "
        // Praktische Philosophie      gut" gives "Praktische Philosophie" with its single space.
        static const QRegularExpression fachZeile(QStringLiteral(
            "^\\s{4,}(\\S.*?)\\s{2,}(sehr gut|gut|befriedigend|ausreichend|mangelhaft|ungenügend|-+)$"));
        int wahlpflicht = 0;
        for (const QString &seite : std::as_const(seiten)) {
            // Cut off at the warnings, since a warned subject is listed there a second time on
            // purpose. Without that heading section returns the whole page.
            QStringList faecher;
            for (const QString &zeile :
                 seite.section(QStringLiteral("Versetzung gefährdet in"), 0, 0).split(u'\n')) {
                const QRegularExpressionMatch m = fachZeile.match(zeile);
                if (m.hasMatch())
                    faecher << m.captured(1);
            }
            // removeDuplicates returns how many entries it took out, so 0 means that each name
            // stood there once.
            EXPECT_EQ(faecher.removeDuplicates(), 0) << qPrintable(seite);
            // Counts pages on which the heading has a line to itself without an indent.
            wahlpflicht += seite.contains(QStringLiteral("\nWahlpflichtbereich\n")) ? 1 : 0;
        }
        // At least one certificate has to show the elective block; otherwise the rule for
        // electives would not have been put to the test.
        EXPECT_GT(wahlpflicht, 0) << "no certificate with an elective subject";
    }
}

// A grade whose row is not marked for the certificate ("Auf Zeugnis" off) prints on neither general
// certificate; the others of the student do.
TEST_F(ZeugnisGymnasium, NurNotenAufDemZeugnis)
{
    db::ResultSet rs;
    // Warned grades are excluded because their subject is printed again under the warnings. By the
    // order of FachKrz the first row is E and the second M.
    ASSERT_TRUE(con.select(
        sekI(
            "S.ID, LD.ID, F.ZeugnisBez",
            "JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID JOIN EigeneSchule_Faecher F ON "
            "F.ID=LD.Fach_ID",
            "AND F.FachKrz IN ('M','E') AND (LD.Warnung IS NULL OR LD.Warnung<>'+') ORDER BY S.ID, F.FachKrz "
            "LIMIT 2"),
        rs));
    ASSERT_EQ(rs.rows.size(), 2);
    // LIMIT 2 could also return one subject each of two students; then one page could not show
    // both the missing and the remaining grade.
    ASSERT_EQ(rs.rows[0][0], rs.rows[1][0]) << "the demo student lacks English or mathematics";
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET AufZeugnis='-' WHERE ID=?"),
                            {rs.rows[0][1]}));
    // The certificate names are taken over before the connection closes: weg must disappear from
    // the page, bleibt must remain on it.
    const QString weg = rs.rows[0][2].toString(), bleibt = rs.rows[1][2].toString();
    const QStringList ids{rs.rows[0][0].toString()};
    con.close();
    for (const char *vorlage : {"Zeugnis Sekundarstufe I.rtm", "Zeugnis.rtm"}) {
        SCOPED_TRACE(vorlage);
        const QStringList seiten =
            zeugnisSeiten(vorlage, datei, ids, dir.filePath(QStringLiteral("zeugnis.pdf")), &error);
        ASSERT_EQ(seiten.size(), 1) << qPrintable(error);
        QStringList faecher;
        // Looks at the part above the absences, where the grades stand.
        for (const QString &zeile : seiten[0].section(QStringLiteral("Versäumte"), 0, 0).split(u'\n'))
            faecher << zeile.simplified();
        const QString text = seiten[0];
        // The added space closes the name: after simplified exactly one separates it from the
        // grade, so a subject whose longer name merely begins the same is not taken for it.
        EXPECT_FALSE(std::any_of(faecher.cbegin(), faecher.cend(),
                                 [&weg](const QString &z) { return z.startsWith(weg + QLatin1Char(' ')); }))
            << qPrintable(weg) << "\n"
            << qPrintable(text);
        // The counter-check: the other grade of the same student is there, so the first is missing
        // because of its mark and not because the page lists no grades.
        EXPECT_TRUE(
            std::any_of(faecher.cbegin(), faecher.cend(),
                        [&bleibt](const QString &z) { return z.startsWith(bleibt + QLatin1Char(' ')); }))
            << qPrintable(bleibt) << "\n"
            << qPrintable(text);
    }
}

// The primary-school certificate prints the term's remarks of the card, each under its heading and
// wrapped with its line breaks, on the student's one page; a student whose remarks are empty gets
// none of these headings. Only the working and social behaviour had printed.
TEST(ZeugnisVorlagen, GrundschulBemerkungenUnterIhrenUeberschriften)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
    db::Connection con;
    QString error;
    ASSERT_TRUE(demoSchuleAnlegen(con, datei, ovrak::demo::SchoolForm::G, 11, &error)) << qPrintable(error);
    db::ResultSet rs;
    // The two students with the most grades, for whom space on the page is tightest. The first
    // gets all the remarks, the second keeps them empty.
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT S.ID, S.Vorname, S.Name, LA.ID FROM Schueler S JOIN SchuelerLernabschnittsdaten LA "
                       "ON LA.Schueler_ID=S.ID JOIN EigeneSchule E ON "
                       "E.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID WHERE LA.WechselNr=0 AND EXISTS "
                       "(SELECT 1 FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID) ORDER BY (SELECT "
                       "COUNT(*) FROM SchuelerLeistungsdaten X WHERE X.Abschnitt_ID=LA.ID) DESC, S.ID LIMIT 2"),
        rs));
    ASSERT_EQ(rs.rows.size(), 2);
    const QString vorname = rs.rows[0][1].toString();
    // heading, remark column, text (lines joined by CR LF)
    const struct
    {
        // A null spalte stands for the general remark, which is kept in ZeugnisBem of the term row
        // and not in a column of SchuelerLD_PSFachBem.
        const char *ueberschrift, *spalte;
        // Only the first of several lines may be long enough to wrap. The last one is looked for
        // as a whole line to find the end of the text.
        QStringList zeilen;
    } faelle[] = {
        {"Lernentwicklung und Leistungsstand",
         "LELS",
         {vorname + QStringLiteral(" liest altersgemäße Texte flüssig und sinnentnehmend, schreibt eigene "
                                   "Geschichten mit treffenden Wörtern und rechnet sicher im Zahlenraum bis "
                                   "1000; beim Lösen von Sachaufgaben findet ") +
              vorname + QStringLiteral(" eigene Wege."),
          QStringLiteral("Übt weiter das Einmaleins.")}},
        {"Außerunterrichtliches Engagement", "AUE", {QStringLiteral("Streitschlichter der Klasse.")}},
        {"Bemerkung Förderschwerpunkt", "BemerkungFSP", {QStringLiteral("Wird im Lesen gefördert.")}},
        {"Bemerkung Versetzung", "BemerkungVersetzung", {QStringLiteral("Wird in die Klasse 4 versetzt.")}},
        {"Bemerkungen", nullptr, {QStringLiteral("Teilnahme am Vorlesewettbewerb.")}},
    };
    for (int i = 0; i < 2; ++i) {
        // Removes the remarks the demo school may have written, so that the new row starts with
        // empty columns apart from ASV.
        ASSERT_TRUE(con.execute(QStringLiteral("DELETE FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"),
                                {rs.rows[i][3]}));
        // Both students get the text on behaviour. It shows that the page of the second prints
        // remarks as such and leaves out just the empty ones. The ID is the highest present plus
        // one, or 1 in an empty table.
        ASSERT_TRUE(con.execute(
            QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV) VALUES "
                           "((SELECT COALESCE(MAX(ID), 0) + 1 FROM SchuelerLD_PSFachBem), ?, ?)"),
            {rs.rows[i][3], QStringLiteral("Arbeitet sorgfältig.")}));
        ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=NULL WHERE ID=?"),
                                {rs.rows[i][3]}));
    }
    for (const auto &f : faelle) {
        const QString text = f.zeilen.join(QStringLiteral("\r\n"));
        // A column name cannot be bound as a parameter, so it is put into the statement from the
        // table above, while text and ID are bound. Both variants use the ID of the term row in
        // column 3.
        ASSERT_TRUE(con.execute(
            f.spalte ? QStringLiteral("UPDATE SchuelerLD_PSFachBem SET %1=? WHERE Abschnitt_ID=?")
                           .arg(QLatin1String(f.spalte))
                     : QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=? WHERE ID=?"),
            {text, rs.rows[0][3]}));
    }
    const QStringList ids{rs.rows[0][0].toString(), rs.rows[1][0].toString()};
    con.close();

    const QStringList seiten =
        zeugnisSeiten("Zeugnis Primarstufe.rtm", datei, ids, dir.filePath(QStringLiteral("zeugnis.pdf")), &error);
    ASSERT_EQ(seiten.size(), 2) << qPrintable(error) << qPrintable(seiten.join(QStringLiteral("\n----\n")));
    for (int i = 0; i < 2; ++i) {
        const QString fuer = QStringLiteral("für %1 %2").arg(rs.rows[i][1].toString(), rs.rows[i][2].toString());
        const auto seite = std::find_if(seiten.cbegin(), seiten.cend(),
                                        [&fuer](const QString &s) { return s.simplified().contains(fuer); });
        ASSERT_NE(seite, seiten.cend()) << qPrintable(fuer);
        QStringList z;
        for (const QString &zeile : seite->split(QLatin1Char('\n')))
            if (!zeile.simplified().isEmpty())
                z << zeile.simplified();
        // The distance from the start gives an index that can be compared with those of the
        // headings. Without a hit it equals the size of the list, which the next check catches.
        const qsizetype versaeumt = std::find_if(z.cbegin(), z.cend(), [](const QString &l) {
                                        return l.startsWith(u"Versäumte Unterrichtsstunden");
                                    }) - z.cbegin();
        ASSERT_LT(versaeumt, z.size()) << qPrintable(*seite);
        // the signatures on the same page
        EXPECT_TRUE(std::any_of(z.cbegin() + versaeumt, z.cend(),
                                [](const QString &l) { return l.contains(u", Schulleiter"); }))
            << qPrintable(*seite);
        // Expected for both students, before the remarks are looked at one by one.
        EXPECT_TRUE(z.contains(QStringLiteral("Arbeitet sorgfältig."))) << qPrintable(*seite);
        qsizetype vorher = -1;
        for (const auto &f : faelle) {
            SCOPED_TRACE(f.ueberschrift);
            // Compares whole lines, so "Bemerkungen" does not hit "Bemerkung Versetzung" or the
            // heading for the Förderschwerpunkt.
            const qsizetype ab = z.indexOf(QString::fromUtf8(f.ueberschrift));
            if (i == 1) {
                EXPECT_EQ(ab, -1) << qPrintable(*seite);
                continue;
            }
            // in the order of the table, before the absences
            ASSERT_GT(ab, vorher) << qPrintable(*seite);
            ASSERT_LT(ab, versaeumt) << qPrintable(*seite);
            vorher = ab;
            // the text's lines follow the heading; the first one is wrapped
            QStringList gelesen;
            const QString letzte = f.zeilen.last();
            // Collects the printed lines from the heading to the last line of the text. If that
            // line never comes, the loop ends at the absences and the check after it fails.
            for (qsizetype k = ab + 1; k < versaeumt; ++k) {
                gelesen << z[k];
                if (z[k] == letzte)
                    break;
            }
            ASSERT_EQ(gelesen.last(), letzte) << qPrintable(*seite);
            if (f.zeilen.size() > 1) {
                // Two printed lines for the wrapped first part and one for the second are the
                // least that shows both wrapping and line break.
                ASSERT_GE(gelesen.size(), 3) << "not wrapped: " << qPrintable(gelesen.join(u'|'));
                EXPECT_EQ(gelesen.mid(0, gelesen.size() - 1).join(u' '), f.zeilen.first());
            } else {
                // A short remark must follow its heading directly; a foreign line in between would
                // raise the number to two.
                EXPECT_EQ(gelesen.size(), 1) << qPrintable(gelesen.join(u'|'));
            }
        }
    }
}
