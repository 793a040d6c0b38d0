// The course list, the repeaters, the uncounted terms, the staff sheet's credits and functions and
// the templates of the additional report data, printed by tessil-report over the demo schools and
// read back with pdftotext; the choice options of tessil-report.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "reports/tests/demoschuldatei.h"

namespace kursvorlagentest {

// Runs the tessil-report executable over generated demo school files, turns the PDF it writes into
// text lines with pdftotext and compares them with what SQL reads from the same database. The
// fixture shares one demo school among its tests, while each test has its own connection and
// output folder. Most tests query the expected data, print with drucken(), check the exit code and
// then search the lines with zeileMit(). The last test needs a school of another form, so it
// stands outside the fixture, builds its own file and calls starten() directly. The programs
// xmllint and pdftotext have to be found on the search path.
QString vorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

// Result of one run of the program. ausgabe holds standard output followed by standard error, so a
// message is found whichever stream carried it.
struct Lauf
{
    int exitCode = -1;
    QString ausgabe;
};

// Blocks until the program ends, for two minutes at most. A timeout or a program that cannot be
// started is recorded as a non-fatal failure and the function still returns, so a caller has to
// assert on the exit code before it reads the PDF.
Lauf starten(const QStringList &argumente)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE), argumente);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The PDF's text, one simplified line per line of the page.
QStringList pdfZeilen(const QString &pdf)
{
    QProcess p;
    // With -layout the cells of a table row stay on one text line, which the searches for several
    // texts on one line depend on. The final "-" sends the text to standard output instead of a
    // file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList out;
    // simplified() trims each line and turns the column gaps into single blanks. The form feed
    // between two pages counts as white space too and disappears, so the list runs on across pages
    // and only the order of the lines tells what came first. Blank lines stay in the list as empty
    // strings.
    for (const QString &z : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        out << z.simplified();
    return out;
}

// The screenshot script keeps the PDFs to look at them.
void aufbewahren(const QString &pdf)
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ordner.isEmpty())
        return;
    const QString ziel = QDir(ordner).filePath(QFileInfo(pdf).fileName());
    // QFile::copy() does not overwrite, so a PDF kept under the same name has to be removed first.
    // A test that prints several times to one file name therefore leaves only its last PDF in the
    // folder.
    QFile::remove(ziel);
    QFile::copy(pdf, ziel);
}

// The school file is built once for the suite and the tests only select from it through con. A
// test that wrote to it would change what the tests after it see.
class KursVorlagen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The school has to contain all that the tests assert on, such as courses with and without
        // further teachers, several repeaters and two support-measure records. Other options can
        // leave one of those queries empty and make its size assertion fail.
        ovrak::DemoOptions o = reportstest::DemoOptionen(300, 7);
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    // A static pointer would keep the school until the process ends. Resetting it here destroys
    // the object as soon as the last test of the suite is done.
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so a school that
        // could not be built shows its own error text instead of a string of failed queries.
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        // The current term, bound as parameter in most queries below. A missing or null value
        // becomes 0 through toInt(), which the next assertion catches.
        abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        ASSERT_GT(abschnitt, 0);
    }
    QList<QVariantList> zeilen(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        // A failing query is a non-fatal failure and the rows are returned as they are, possibly
        // none. Callers therefore assert on the size before they index into the result.
        EXPECT_TRUE(con.select(sql, rs, werte)) << qPrintable(con.lastErrorText());
        return rs.rows;
    }
    // m_dir is new for each test, so equal file names in two tests do not meet. Within one test a
    // second print under the same name goes to the same path.
    QString pdf(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    Lauf drucken(const char *vorlageName, const char *pdfName, const QStringList &weitere = {})
    {
        // The options of the case come last, after template, database and target. No command word
        // is passed here, unlike the render call of the last test, so these runs also cover the
        // short form of the command line.
        return starten(QStringList{vorlage(vorlageName), QStringLiteral("--db"), s_schule->pfad(),
                                   QStringLiteral("--pdf"), pdf(pdfName)} +
                       weitere);
    }
    // The index of the first line from `ab` on that contains every text; -1 when none does.
    static int zeileMit(const QStringList &text, const QStringList &teile, int ab = 0)
    {
        for (int i = ab; i < text.size(); ++i) {
            // Starts as true, so an empty list of texts matches the first line looked at. An empty
            // text is contained in every line as well, which is why callers leave out values that
            // may be empty.
            bool alle = true;
            for (const QString &t : teile)
                alle = alle && text[i].contains(t);
            if (alle)
                return i;
        }
        return -1;
    }

    // Declared inline, so the static member needs no separate definition outside the class.
    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    // Stays 0 until SetUp() has read it; real terms have an ID above 0.
    int abschnitt = 0;
};

TEST_F(KursVorlagen, VorlagenSindGueltigGegenDasSchema)
{
    for (const char *name : {"Kursliste.rtm", "Wiederholerliste.rtm", "Nicht gewertete Abschnitte.rtm",
                             "Lehrkraft-Stammblatt.rtm"}) {
        QProcess p;
        // --noout keeps xmllint from printing the document itself. It exits with 0 only when the
        // template validates against the schema.
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), vorlage(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        // EXPECT instead of ASSERT lets the loop go on to the remaining templates, so one run
        // shows every invalid one.
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

// The chosen courses, each on its own page with its further teachers and its students in name
// order with grade and points.
TEST_F(KursVorlagen, KurslisteDerGewaehltenKurse)
{
    // Ordering by ID with LIMIT 1 makes the choice repeatable. The course needs grade rows, since
    // its students are found through SchuelerLeistungsdaten further down.
    const auto mitLehrer = zeilen(
        QStringLiteral(
            "SELECT K.ID, K.KurzBez FROM Kurse K WHERE K.Schuljahresabschnitts_ID=? AND EXISTS (SELECT 1 "
            "FROM KursLehrer KL WHERE KL.Kurs_ID=K.ID) AND EXISTS (SELECT 1 FROM SchuelerLeistungsdaten "
            "SL WHERE SL.Kurs_ID=K.ID) ORDER BY K.ID LIMIT 1"),
        {abschnitt});
    // The counterpart without rows in KursLehrer: the loop over the teachers runs zero times for
    // it, and its students must be printed all the same.
    const auto ohneLehrer = zeilen(
        QStringLiteral(
            "SELECT K.ID, K.KurzBez FROM Kurse K WHERE K.Schuljahresabschnitts_ID=? AND NOT EXISTS (SELECT "
            "1 FROM KursLehrer KL WHERE KL.Kurs_ID=K.ID) AND EXISTS (SELECT 1 FROM SchuelerLeistungsdaten "
            "SL WHERE SL.Kurs_ID=K.ID) ORDER BY K.ID LIMIT 1"),
        {abschnitt});
    ASSERT_EQ(mitLehrer.size(), 1);
    ASSERT_EQ(ohneLehrer.size(), 1);
    // one by ID, one by its short name
    const Lauf lauf =
        drucken("Kursliste.rtm", "kursliste.pdf",
                {QStringLiteral("--kurse"),
                 QStringLiteral("%1,%2").arg(mitLehrer[0][0].toString(), ohneLehrer[0][1].toString())});
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    aufbewahren(pdf("kursliste.pdf"));
    const QStringList text = pdfZeilen(pdf("kursliste.pdf"));
    int zuletzt = -1;
    for (const auto &kurs : {mitLehrer[0], ohneLehrer[0]}) {
        SCOPED_TRACE(kurs[1].toString().toStdString());
        // Searched from the top of the text and not from zuletzt, so a heading in the wrong place
        // is found here and then reported by the order check below.
        const int kopf = zeileMit(text, {QStringLiteral("Kursliste"), kurs[1].toString()});
        ASSERT_GE(kopf, 0) << qPrintable(text.join(u'\n'));
        const auto lehrer =
            zeilen(QStringLiteral("SELECT L.Kuerzel, L.Nachname FROM KursLehrer KL JOIN K_Lehrer L ON "
                                  "L.ID=KL.Lehrer_ID WHERE KL.Kurs_ID=?"),
                   {kurs[0]});
        // Code and surname of a further teacher have to stand on one line, at or below the heading
        // of the course.
        for (const QVariantList &l : lehrer)
            EXPECT_GE(zeileMit(text, {l[0].toString(), l[1].toString()}, kopf), 0);
        // This query defines who belongs on the list and in which order: the term row with
        // WechselNr 0, status 2 or 6, neither deleted nor blocked. If the report selects or sorts
        // by another rule, the query has to follow it.
        const auto schueler = zeilen(
            QStringLiteral(
                "SELECT S.Name, S.Vorname, SL.NotenKrz FROM Schueler S JOIN SchuelerLernabschnittsdaten LA "
                "ON LA.Schueler_ID=S.ID JOIN SchuelerLeistungsdaten SL ON SL.Abschnitt_ID=LA.ID WHERE "
                "SL.Kurs_ID=? AND LA.WechselNr=0 AND S.Status IN (2,6) AND S.Geloescht<>'+' AND "
                "S.Gesperrt<>'+' ORDER BY S.Status, S.Name, S.Vorname"),
            {kurs[0]});
        ASSERT_FALSE(schueler.isEmpty());
        int vorige = kopf;
        for (const QVariantList &s : schueler) {
            const QString name = QStringLiteral("%1, %2").arg(s[0].toString(), s[1].toString());
            const QString note = s[2].toString();
            QStringList teile{name};
            // A student without a grade is looked for by name alone. With a grade, the grade and
            // the points calculated from it must stand on the line of the name.
            if (!note.isEmpty())
                teile << note << NoteZuPunkte(note);
            const int z = zeileMit(text, teile, vorige + 1);
            EXPECT_GT(z, vorige) << qPrintable(name);
            // A student who is not found gives -1. Taking the maximum keeps the old position, so
            // one missing name does not send the next search back to the top.
            vorige = std::max(vorige, z);
        }
        EXPECT_GT(kopf, zuletzt);
        zuletzt = vorige;
    }
}

TEST_F(KursVorlagen, AuswahlOptionenMeldenUnbekannteNamen)
{
    // Each case gives one option a value that names nothing in the school. The entry "1,,2" shows
    // that empty parts of a list are not skipped: the gap between the commas is looked up like a
    // name and refused with an empty name in the message.
    const struct
    {
        const char *vorlage, *option, *wert, *meldung;
    } faelle[] = {
        {"Kursliste.rtm", "--kurse", "XX-GK9", "--kurse: \"XX-GK9\" ist kein Kurs des Abschnitts."},
        {"Kursliste.rtm", "--kurse", "1,,2", "--kurse: \"\" ist kein Kurs des Abschnitts."},
        {"Klassenliste.rtm", "--klassen", "9z", "--klassen: \"9z\" ist keine Klasse des Abschnitts."},
        {"Personengruppenauswahl.rtm", "--gruppen", "Niemand",
         "--gruppen: \"Niemand\" ist keine Personengruppe."},
    };
    for (const auto &f : faelle) {
        const Lauf lauf =
            drucken(f.vorlage, "fehler.pdf", {QString::fromLatin1(f.option), QString::fromLatin1(f.wert)});
        EXPECT_EQ(lauf.exitCode, 1) << f.option;
        // The message is compared as a part of the output, so text before or after it, such as the
        // program's name, does not matter.
        EXPECT_TRUE(lauf.ausgabe.contains(QString::fromUtf8(f.meldung))) << qPrintable(lauf.ausgabe);
    }
}

// A choice left without an answer is named with the option that answers it.
TEST_F(KursVorlagen, UnbeantworteteGruppenwahlNenntDieOption)
{
    const Lauf lauf = drucken("Personengruppenauswahl.rtm", "ohne.pdf");
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_TRUE(lauf.ausgabe.contains(
        QStringLiteral("tessil-report: Die Vorlage fragt nach Personengruppen: --gruppen <Liste> angeben.")))
        << qPrintable(lauf.ausgabe);
    // A refused run must leave no file behind. The folder is new and the name is used once in this
    // test, so a file found here could only come from this run.
    EXPECT_FALSE(QFile::exists(pdf("ohne.pdf")));
}

// --klassen and --gruppen print exactly the listed classes and groups, by name or by ID.
TEST_F(KursVorlagen, KlassenUndGruppenNachOptionen)
{
    const auto klassen = zeilen(
        QStringLiteral(
            "SELECT ID, Klasse FROM Klassen WHERE Schuljahresabschnitts_ID=? AND Sichtbar='+' ORDER BY "
            "Klasse"),
        {abschnitt});
    const auto gruppen = zeilen(QStringLiteral("SELECT ID, Gruppenname FROM Personengruppen ORDER BY ID"));
    // The cases below read klassen[3] and gruppen[1], so four classes and two groups are the least
    // they need.
    ASSERT_GT(klassen.size(), 3);
    ASSERT_GT(gruppen.size(), 1);
    // alle holds the rows that could be printed, wert the option's value and gewaehlt the names
    // that must appear; the other names must be missing. For the classes, the second is given by
    // name and the fourth by ID. With 5a, 5b, 5c and 6a the option gets "5b" and the ID of 6a, and
    // neither 5a nor 5c may be printed.
    const struct
    {
        const char *vorlage, *option;
        QList<QVariantList> alle;
        QString wert;
        QStringList gewaehlt;
    } faelle[] = {
        {"Klassenauswahl.rtm",
         "--klassen",
         klassen,
         klassen[1][1].toString() + QStringLiteral(",") + klassen[3][0].toString(),
         {klassen[1][1].toString(), klassen[3][1].toString()}},
        {"Personengruppenauswahl.rtm",
         "--gruppen",
         gruppen,
         gruppen[1][0].toString(),
         {gruppen[1][1].toString()}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        const Lauf lauf = drucken(f.vorlage, "auswahl.pdf", {QString::fromLatin1(f.option), f.wert});
        // Both cases write auswahl.pdf. Stopping here on an error keeps the second one from
        // reading the PDF of the first.
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        QStringList text = pdfZeilen(pdf("auswahl.pdf"));
        for (const QVariantList &r : f.alle) {
            const QString name = r[1].toString();
            // a name printed as a word of its own line
            bool gedruckt = false;
            // Whole words are compared, because a plain contains() would also find 5a within 15a.
            // This needs names without blanks, since the line is split at them. std::as_const
            // keeps the loop from detaching the list.
            for (const QString &z : std::as_const(text))
                gedruckt = gedruckt || z.split(QLatin1Char(' ')).contains(name);
            // Works in both directions: a chosen name that is missing fails, and so does a printed
            // name that was not chosen.
            EXPECT_EQ(gedruckt, f.gewaehlt.contains(name)) << qPrintable(name);
        }
    }
}

// Repeaters and students with uncounted terms, each with the terms concerned.
TEST_F(KursVorlagen, WiederholerUndNichtGewerteteAbschnitte)
{
    // schueler selects the students to expect and abschnitte the years for one of them, with the
    // ID as parameter. Both use the same condition on the term rows, so each student found has at
    // least one year; change them only together.
    const struct
    {
        const char *vorlage, *pdf, *schueler, *abschnitte;
    } faelle[] = {
        {"Wiederholerliste.rtm", "wiederholer.pdf",
         "SELECT DISTINCT S.ID, S.Name, S.Vorname FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
         "LA.Schueler_ID=S.ID WHERE S.Status=2 AND LA.Wiederholung='+'",
         "SELECT SJA.Jahr FROM SchuelerLernabschnittsdaten LA JOIN Schuljahresabschnitte SJA ON "
         "SJA.ID=LA.Schuljahresabschnitts_ID WHERE LA.Schueler_ID=? AND LA.Wiederholung='+'"},
        {"Nicht gewertete Abschnitte.rtm", "nichtgewertet.pdf",
         "SELECT DISTINCT S.ID, S.Name, S.Vorname FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
         "LA.Schueler_ID=S.ID WHERE S.Status=2 AND LA.SemesterWertung='-'",
         "SELECT SJA.Jahr FROM SchuelerLernabschnittsdaten LA JOIN Schuljahresabschnitte SJA ON "
         "SJA.ID=LA.Schuljahresabschnitts_ID WHERE LA.Schueler_ID=? AND LA.SemesterWertung='-'"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        const Lauf lauf = drucken(f.vorlage, f.pdf);
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        aufbewahren(pdf(f.pdf));
        const QStringList text = pdfZeilen(pdf(f.pdf));
        const auto schueler = zeilen(QString::fromLatin1(f.schueler));
        // At least two students are required, so that a list is tested and not a single entry.
        ASSERT_GT(schueler.size(), 1);
        for (const QVariantList &s : schueler) {
            const auto jahre = zeilen(QString::fromLatin1(f.abschnitte), {s[0]});
            ASSERT_FALSE(jahre.isEmpty());
            // The surname, the first name and the year of the first term returned have to share
            // one line. Further terms of the same student are not looked for.
            EXPECT_GE(zeileMit(text, {s[1].toString(), s[2].toString(), jahre[0][0].toString()}), 0)
                << qPrintable(s[1].toString()) << "\n"
                << qPrintable(text.join(u'\n'));
        }
    }
}

// The staff sheet lists each teacher's credits, reliefs, extra hours and functions of the current
// term and the teaching qualifications.
TEST_F(KursVorlagen, StammblattMitAnrechnungenUndFunktionen)
{
    // The report gets this folder through --kataloge and the test reads the same one below, so
    // both take the texts of the credit reasons from the same file.
    const QString kataloge = QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/types");
    const Lauf lauf = drucken("Lehrkraft-Stammblatt.rtm", "stammblatt-anrechnungen.pdf",
                              {QStringLiteral("--kataloge"), kataloge});
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    const QStringList text = pdfZeilen(pdf("stammblatt-anrechnungen.pdf"));
    // the sheets in the order of the teachers' codes, each starting with its personal data
    QStringList blaetter;
    for (const QString &z : text) {
        // Lines before the first such heading belong to no sheet and are dropped. The later ones
        // are joined with line breaks, so that a sheet can be split into its lines again for the
        // statistics. The heading may occur only once per teacher, or the count of sheets no
        // longer fits.
        if (z.contains(QStringLiteral("Persönliche Daten")))
            blaetter << z;
        else if (!blaetter.isEmpty())
            blaetter.last() += QLatin1Char('\n') + z;
    }
    QStringList kuerzel;
    for (const QVariantList &r :
         zeilen(QStringLiteral("SELECT Kuerzel FROM K_Lehrer WHERE Sichtbar='+' ORDER BY Kuerzel")))
        kuerzel << r[0].toString();
    // Sheets and teachers are matched by position alone: blaetter[i] belongs to kuerzel[i]. This
    // holds only if the report prints the visible teachers in the order of the query above, and
    // the equal sizes make an index into one list valid for the other.
    ASSERT_EQ(blaetter.size(), kuerzel.size());
    // the credit reasons' texts of the state's catalogue
    QHash<QString, QString> gruende;
    {
        QFile datei(kataloge + QStringLiteral("/LehrerAnrechnungsgrund.json"));
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
        for (const QJsonValue &e :
             QJsonDocument::fromJson(datei.readAll()).object().value(QStringLiteral("daten")).toArray()) {
            // Only the first element of an entry's history is used. A missing key gives an empty
            // object and empty strings instead of an error, and the check on mitText further down
            // notices when no text was found at all.
            const QJsonObject h = e.toObject().value(QStringLiteral("historie")).toArray().first().toObject();
            gruende.insert(h.value(QStringLiteral("kuerzel")).toString(),
                           h.value(QStringLiteral("text")).toString());
        }
    }
    // Counts the credits whose reason has a text in the catalogue. Without this count the loop
    // would pass even if no code were found there.
    int mitText = 0;
    for (const QVariantList &r :
         zeilen(QStringLiteral("SELECT L.Kuerzel, A.AnrechnungsgrundKrz FROM LehrerAnrechnung A JOIN "
                               "LehrerAbschnittsdaten LA "
                               "ON LA.ID=A.Abschnitt_ID JOIN K_Lehrer L ON L.ID=LA.Lehrer_ID WHERE "
                               "LA.Schuljahresabschnitts_ID=? AND L.Sichtbar='+'"),
                {abschnitt})) {
        // Inside this loop the name text means the wording of the reason and hides the page lines
        // of the outer scope.
        const QString text = gruende.value(r[1].toString());
        // A code without a catalogue text is left out, since an empty text is contained in every
        // sheet and would check nothing.
        if (text.isEmpty())
            continue;
        ++mitText;
        const int i = int(kuerzel.indexOf(r[0].toString()));
        ASSERT_GE(i, 0);
        EXPECT_TRUE(blaetter[i].contains(text)) << qPrintable(text) << "\n" << qPrintable(blaetter[i]);
    }
    EXPECT_GT(mitText, 0);
    // Each query must return the teacher's code first and the expected text second, and take
    // exactly one parameter, the term. Teaching qualifications hang on the teacher and not on a
    // term, so the last query only uses the parameter up with "?>0", which is true because SetUp()
    // has asserted a term above 0.
    const struct
    {
        const char *ueberschrift, *sql;
    } faelle[] = {
        {"Anrechnungsstunden",
         "SELECT L.Kuerzel, A.AnrechnungsgrundKrz FROM LehrerAnrechnung A JOIN LehrerAbschnittsdaten LA ON "
         "LA.ID=A.Abschnitt_ID JOIN K_Lehrer L ON L.ID=LA.Lehrer_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
         "L.Sichtbar='+'"},
        {"Entlastungsstunden",
         "SELECT L.Kuerzel, A.EntlastungsgrundKrz FROM LehrerEntlastung A JOIN LehrerAbschnittsdaten LA ON "
         "LA.ID=A.Abschnitt_ID JOIN K_Lehrer L ON L.ID=LA.Lehrer_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
         "L.Sichtbar='+'"},
        {"Mehrleistungsstunden",
         "SELECT L.Kuerzel, A.MehrleistungsgrundKrz FROM LehrerMehrleistung A JOIN LehrerAbschnittsdaten LA "
         "ON "
         "LA.ID=A.Abschnitt_ID JOIN K_Lehrer L ON L.ID=LA.Lehrer_ID WHERE LA.Schuljahresabschnitts_ID=? AND "
         "L.Sichtbar='+'"},
        {"Funktionen an der Schule",
         "SELECT L.Kuerzel, F.Bezeichnung FROM LehrerFunktionen A JOIN K_Schulfunktionen F ON "
         "F.ID=A.Funktion_ID "
         "JOIN LehrerAbschnittsdaten LA ON LA.ID=A.Abschnitt_ID JOIN K_Lehrer L ON L.ID=LA.Lehrer_ID WHERE "
         "LA.Schuljahresabschnitts_ID=? AND L.Sichtbar='+'"},
        {"Lehrämter",
         "SELECT L.Kuerzel, A.LehramtKrz FROM LehrerLehramt A JOIN K_Lehrer L ON L.ID=A.Lehrer_ID "
         "WHERE L.Sichtbar='+' AND ?>0"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.ueberschrift);
        const auto rows = zeilen(QString::fromLatin1(f.sql), {abschnitt});
        // Without rows the loop below would check nothing, so each of the sections needs data in
        // the demo school.
        ASSERT_FALSE(rows.isEmpty());
        for (const QVariantList &r : rows) {
            const int i = int(kuerzel.indexOf(r[0].toString()));
            ASSERT_GE(i, 0);
            // Heading and text are each looked for anywhere on the teacher's sheet; that the text
            // stands under this heading is not checked.
            EXPECT_TRUE(blaetter[i].contains(QString::fromUtf8(f.ueberschrift))) << qPrintable(blaetter[i]);
            EXPECT_TRUE(blaetter[i].contains(r[1].toString())) << qPrintable(r[1].toString()) << "\n"
                                                               << qPrintable(blaetter[i]);
        }
    }
    // the teaching statistics the sheet loads through its script: grade rows per course kind, as lead
    // and as further teacher
    int mitStatistik = 0;
    // The join takes a teacher who is either lead or further teacher of a grade row. A row with
    // two different teachers counts once for each of them, and a row naming the same person twice
    // counts once, as the OR matches that person a single time. COALESCE puts null and empty
    // course kinds into one group.
    for (const QVariantList &r : zeilen(
             QStringLiteral("SELECT L.Kuerzel, COALESCE(LD.Kursart, ''), COUNT(*) FROM SchuelerLeistungsdaten LD "
                            "JOIN SchuelerLernabschnittsdaten LA ON LA.ID=LD.Abschnitt_ID JOIN K_Lehrer L ON "
                            "(L.ID=LD.Fachlehrer_ID OR L.ID=LD.Zusatzkraft_ID) WHERE LA.Schuljahresabschnitts_ID=? "
                            "AND L.Sichtbar='+' GROUP BY L.Kuerzel, COALESCE(LD.Kursart, '')"),
             {abschnitt})) {
        const int i = int(kuerzel.indexOf(r[0].toString()));
        ASSERT_GE(i, 0);
        const QString art = r[1].toString().isEmpty() ? QStringLiteral("(ohne Kursart)") : r[1].toString();
        // The expected row in its simplified form: course kind GK with 24 grade rows gives "GK
        // 24".
        const QString zeile = art + QLatin1Char(' ') + r[2].toString();
        EXPECT_TRUE(blaetter[i].contains(QStringLiteral("Unterrichtsstatistik nach Kursarten")))
            << qPrintable(blaetter[i]);
        // The sheet is split so that whole lines are compared. As a mere part of the text, "GK 2"
        // would also be found in "GK 24".
        EXPECT_TRUE(blaetter[i].split(QLatin1Char('\n')).contains(zeile)) << qPrintable(zeile) << "\n"
                                                                           << qPrintable(blaetter[i]);
        ++mitStatistik;
    }
    EXPECT_GT(mitStatistik, 0);
}

// The partial-grade list, the support-measure sheet and the yearly overview: the choices answered
// by the options, by ID and by code or name.
TEST_F(KursVorlagen, ZusatzdatenNachOptionen)
{
    // One stored partial grade with the names around it. The cases below use the columns by index:
    // 0 to 2 are the student, 3 and 4 the subject's ID and code, 5 the name of the kind and 6 the
    // grade. A change to the select list has to be carried through there.
    const auto tl = zeilen(
        QStringLiteral(
            "SELECT S.ID, S.Name, S.Vorname, F.ID, F.FachKrz, K.Bezeichnung, T.NotenKrz FROM "
            "SchuelerEinzelleistungen T JOIN SchuelerLeistungsdaten L ON L.ID=T.Leistung_ID JOIN "
            "SchuelerLernabschnittsdaten A ON A.ID=L.Abschnitt_ID JOIN Schueler S ON S.ID=A.Schueler_ID JOIN "
            "EigeneSchule_Faecher F ON F.ID=L.Fach_ID JOIN K_Einzelleistungen K ON K.ID=T.Art_ID WHERE "
            "A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND T.NotenKrz IS NOT NULL AND S.Status=2 ORDER "
            "BY "
            "T.ID LIMIT 1"),
        {abschnitt});
    // Two records, because the option is tried with two GUIDs. The LIKE pattern keeps only IDs in
    // braces, which is the form the option asks for.
    const auto fe = zeilen(QStringLiteral(
        "SELECT FE.GU_ID, S.Name, S.Vorname, FE.Lern_Arbeitsverhalten FROM SchuelerFoerderempfehlungen FE "
        "JOIN "
        "SchuelerLernabschnittsdaten A ON A.ID=FE.Abschnitt_ID JOIN Schueler S ON S.ID=A.Schueler_ID WHERE "
        "FE.GU_ID LIKE '{%}' AND FE.Lern_Arbeitsverhalten IS NOT NULL ORDER BY FE.GU_ID LIMIT 2"));
    ASSERT_EQ(tl.size(), 1);
    ASSERT_EQ(fe.size(), 2);
    const QString schueler = tl[0][0].toString();
    const QString name = QStringLiteral("%1, %2").arg(tl[0][1].toString(), tl[0][2].toString());
    const QString punkte = NoteZuPunkte(tl[0][6].toString());
    // The first two cases print the same partial grade, with the subject given once by ID and once
    // by code. The second puts the number 99999 before the name of the kind and still expects a
    // successful run, whereas the next test has an unknown name refused. The two GUIDs are joined
    // by a comma with blanks around it, so these blanks have to be tolerated. The lines in
    // erwartet may stand in any order on the page.
    const struct
    {
        const char *vorlage;
        QStringList optionen;
        QList<QStringList> erwartet; // each on a line of its own
    } faelle[] = {
        {"Teilleistungsliste.rtm",
         {QStringLiteral("--schueler"), schueler, QStringLiteral("--faecher"), tl[0][3].toString(),
          QStringLiteral("--teilleistungsarten"), tl[0][5].toString()},
         {{tl[0][5].toString()}, {name, tl[0][4].toString(), tl[0][6].toString(), punkte}}},
        {"Teilleistungsliste.rtm",
         {QStringLiteral("--schueler"), schueler, QStringLiteral("--faecher"), tl[0][4].toString(),
          QStringLiteral("--teilleistungsarten"), QStringLiteral("99999,") + tl[0][5].toString()},
         {{name, tl[0][4].toString(), tl[0][6].toString(), punkte}}},
        {"Förderempfehlungen.rtm",
         {QStringLiteral("--foerdermassnahmen"),
          fe[0][0].toString() + QStringLiteral(" , ") + fe[1][0].toString()},
         {{fe[0][1].toString(), fe[0][2].toString()},
          {fe[0][3].toString()},
          {fe[1][1].toString(), fe[1][2].toString()}}},
        {"Jahresübersicht.rtm",
         {QStringLiteral("--schueler"), schueler},
         {{tl[0][1].toString(), tl[0][2].toString()}, {tl[0][5].toString(), tl[0][6].toString()}}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        const Lauf lauf = drucken(f.vorlage, "zusatz.pdf", f.optionen);
        // All the cases write zusatz.pdf, so the run must have succeeded before the file is read.
        // The copy that is kept in the end is the one of the last case.
        ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
        aufbewahren(pdf("zusatz.pdf"));
        const QStringList text = pdfZeilen(pdf("zusatz.pdf"));
        for (const QStringList &e : f.erwartet)
            EXPECT_GE(zeileMit(text, e), 0) << qPrintable(e.join(u'|')) << "\n"
                                            << qPrintable(text.join(u'\n'));
    }
}

// Without its option a choice is named with the options that answer it; unknown names and
// malformed GUIDs are refused before the run.
TEST_F(KursVorlagen, ZusatzdatenOptionenMeldenFehler)
{
    const QString tla = QStringLiteral("--teilleistungsarten");
    // The cases go from no option at all, through one of two that belong together, to values that
    // name nothing. In "D,XX" only the second subject is unknown, and the message has to name just
    // that one. The two GUID cases differ: the first value fails on its form, the second has the
    // right form and is refused because no record carries it.
    const struct
    {
        const char *vorlage;
        QStringList optionen;
        const char *meldung;
    } faelle[] = {
        {"Teilleistungsliste.rtm",
         {},
         "tessil-report: Die Vorlage fragt nach Fächern und Teilleistungsarten: --faecher <Liste> und "
         "--teilleistungsarten <Liste> angeben."},
        {"Förderempfehlungen.rtm",
         {},
         "tessil-report: Die Vorlage fragt nach Förderempfehlungen: --foerdermassnahmen <GUIDs> angeben."},
        {"Teilleistungsliste.rtm",
         {QStringLiteral("--faecher"), QStringLiteral("D")},
         "--faecher und --teilleistungsarten werden nur zusammen angegeben."},
        {"Teilleistungsliste.rtm",
         {QStringLiteral("--faecher"), QStringLiteral("D,XX"), tla, QStringLiteral("1")},
         "--faecher: \"XX\" ist kein Fach der Schule."},
        {"Teilleistungsliste.rtm",
         {QStringLiteral("--faecher"), QStringLiteral("D"), tla, QStringLiteral("Referat am Mond")},
         "--teilleistungsarten: \"Referat am Mond\" ist keine Teilleistungsart."},
        {"Förderempfehlungen.rtm",
         {QStringLiteral("--foerdermassnahmen"), QStringLiteral("'1') or ('1'='1")},
         "--foerdermassnahmen: \"'1') or ('1'='1\" ist keine GUID der Form "
         "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}."},
        {"Förderempfehlungen.rtm",
         {QStringLiteral("--foerdermassnahmen"), QStringLiteral("{00000000-0000-0000-0000-000000000000}")},
         "--foerdermassnahmen: \"{00000000-0000-0000-0000-000000000000}\" ist keine Förderempfehlung der "
         "Schule."},
    };
    for (const auto &f : faelle) {
        // Traced by message, since several cases share a template and its name would not tell them
        // apart.
        SCOPED_TRACE(f.meldung);
        const Lauf lauf = drucken(f.vorlage, "fehler.pdf", f.optionen);
        EXPECT_EQ(lauf.exitCode, 1);
        EXPECT_TRUE(lauf.ausgabe.contains(QString::fromUtf8(f.meldung))) << qPrintable(lauf.ausgabe);
        // The cases share this file name, so a PDF left behind by one of them makes the later ones
        // fail as well.
        EXPECT_FALSE(QFileInfo::exists(pdf("fehler.pdf")));
    }
}

// The tick-box competences of the demo primary school's tick-box class, by sub-category and by subject:
// a cross for each ticked level ("+") and none for the others ("-"), every phrase whole, the level
// captions apart.
// The stored "+" and "-" had printed as they stand, long phrases were cut off at their column and the
// captions ran into each other.
TEST(ZusatzVorlagenGrundschule, Ankreuzkompetenzen)
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(60, 3);
    o.schoolForm = ovrak::demo::SchoolForm::G;
    reportstest::DemoSchulDatei schule(o);
    ASSERT_TRUE(schule.ok()) << qPrintable(schule.fehler());
    // Declared after the school, so the connection is destroyed before the object that holds the
    // file.
    db::Connection con;
    ASSERT_TRUE(schule.oeffnen(con));
    // MIN() returns a row even for an empty table, then with null. This becomes an empty string,
    // which the assertion below catches.
    const QString schueler =
        con.scalar(QStringLiteral("SELECT MIN(Schueler_ID) FROM SchuelerAnkreuzfloskeln")).toString();
    ASSERT_FALSE(schueler.isEmpty());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ankreuz.pdf"));
    const Lauf lauf =
        starten({QStringLiteral("render"), vorlage("Ankreuzkompetenzen.rtm"), QStringLiteral("--db"),
                 schule.pfad(), QStringLiteral("--schueler"), schueler, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(lauf.exitCode, 0) << qPrintable(lauf.ausgabe);
    aufbewahren(pdf);
    const QStringList text = pdfZeilen(pdf);
    // Fixed headings and phrases that must appear whatever the queries below return. filter()
    // keeps the lines that contain the text, so other cells may stand on the same line.
    for (const char *e : {"Arbeitsverhalten", "arbeitet zügig und genau", "Sozialverhalten",
                          "hält Gesprächsregeln ein", "Lesen", "liest regelmäßig in der Schulbücherei"})
        EXPECT_TRUE(text.filter(QString::fromUtf8(e)).size() > 0) << e << "\n"
                                                                  << qPrintable(text.join(u'\n'));
    // the phrases of the student's current term, general and of the subjects, and their ticked levels
    db::ResultSet rs;
    // The join with EigeneSchule limits the rows to the current term. The LEFT JOIN keeps general
    // phrases, which have no subject; their last column is null and reads as an empty string.
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT AF.FloskelText, SAF.Stufe1, SAF.Stufe2, SAF.Stufe3, SAF.Stufe4, SAF.Stufe5, "
                       "F.ZeugnisBez FROM SchuelerAnkreuzfloskeln SAF JOIN K_Ankreuzfloskeln AF ON "
                       "AF.ID=SAF.Floskel_ID LEFT JOIN EigeneSchule_Faecher F ON F.ID=AF.Fach_ID JOIN "
                       "SchuelerLernabschnittsdaten A ON A.ID=SAF.Abschnitt_ID JOIN EigeneSchule E ON "
                       "E.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID WHERE A.Schueler_ID=?"),
        rs, {schueler}));
    ASSERT_FALSE(rs.rows.isEmpty());
    // The words of the whole page without their order. A phrase that wraps in its column is spread
    // over several text lines with other cells in between, so it can be checked only word by word.
    QStringList worte;
    for (const QString &z : text)
        worte << z.split(u' ', Qt::SkipEmptyParts);
    int kreuze = 0;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // Column 0 is the phrase and columns 1 to 5 are its levels. Each "+" adds 1, while null
        // and "-" add nothing.
        for (int i = 1; i <= 5; ++i)
            kreuze += r[i].toString() == u"+";
        // a phrase's words all stand on the page, also those past its column's width
        const QString phrase = r[0].toString().section(u':', -1).simplified();
        // Only the part after the last colon is compared: "Lesen: liest gern" leaves "liest" and
        // "gern". A phrase without a colon is taken whole.
        for (const QString &w : phrase.split(u' '))
            EXPECT_TRUE(worte.contains(w)) << qPrintable(w) << " (" << qPrintable(phrase) << ")\n"
                                           << qPrintable(text.join(u'\n'));
        // a subject's phrases under its certificate name
        if (!r[6].toString().isEmpty())
            EXPECT_TRUE(text.contains(r[6].toString())) << qPrintable(r[6].toString()) << "\n"
                                                        << qPrintable(text.join(u'\n'));
    }
    // With no ticks at all, the comparison below would also pass on a page without a single cross.
    ASSERT_GT(kreuze, 0) << "the demo ticks no level";
    // The numbers have to agree exactly, so a missing cross fails as well as one too many. Only an
    // X standing alone as a word counts, not one inside a word.
    EXPECT_EQ(worte.count(QStringLiteral("X")), kreuze) << qPrintable(text.join(u'\n'));
    // Neither mark may appear as a word of its own; a hyphen inside a word does not count.
    EXPECT_EQ(worte.count(QStringLiteral("+")), 0) << qPrintable(text.join(u'\n'));
    EXPECT_EQ(worte.count(QStringLiteral("-")), 0) << qPrintable(text.join(u'\n'));
    // no caption runs into the next
    const QVariantList stufen = con.select(QStringLiteral("SELECT TextStufe1, TextStufe2, TextStufe3, TextStufe4, "
                                                          "TextStufe5 FROM K_Ankreuzdaten"),
                                           rs)
                                    ? rs.rows.value(0)
                                    : QVariantList();
    // A failed query or an empty table gives an empty list, which stops the test here before the
    // captions are indexed.
    ASSERT_EQ(stufen.size(), 5);
    for (int i = 0; i + 1 < 5; ++i) {
        // Builds the word that would appear if two neighbouring captions touched: the last word of
        // one joined to the first word of the next. "trifft voll zu" and "trifft zu" would give
        // "zutrifft". Five captions make four such pairs.
        const QString zusammen = stufen[i].toString().section(u' ', -1) + stufen[i + 1].toString().section(u' ', 0, 0);
        EXPECT_FALSE(worte.contains(zusammen)) << qPrintable(zusammen) << "\n" << qPrintable(text.join(u'\n'));
    }
}

} // namespace kursvorlagentest
