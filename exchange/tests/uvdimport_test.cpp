// The lesson-distribution import "UVD.TXT" on a real school database (SQLite file and the MariaDB
// test server): encodings and header, the line filter, hours, messages, grade rows, upper-stage
// courses, the dialog's close rule and rights, and the command line.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/ansitextfile.h"
#include "core/util/messagedialog.h"
#include "exchange/uvdimport.h"
#include "exchange/uvdimportdialog.h"
#include "masterdata/dml.h"
#include "masterdata/schulfach.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demo/uvddemo.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace uvdprogramm_detail {
// Declared by hand here, without a header. The signature must stay equal to the definition,
// otherwise the test program no longer links.
int uvdBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus,
              QTextStream &err);
}

namespace uvdimport_test {

// Common tail of the messages for an unknown class, teacher or subject. It starts with a space
// because it is appended directly after the closing quote of the code.
const QString kE = QStringLiteral(" nicht gefunden oder als \"nicht Sichtbar\" Markiert");

// Fixture with one small school per test: class 5a holds two students, so one accepted line for
// "05A" shows up as two grade rows, one per student. The IDs of the inserted records are kept in
// the members so that the tests can compare with them.
class UVDImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function. Without this check
        // the lines below would go on with a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptied so that the entries of schule() are the only ones. The tests count on exactly
        // which codes are unique and which are ambiguous.
        for (const char *t : {"EigeneSchule_Faecher", "EigeneSchule_Kursart"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        ASSERT_TRUE(dir.isValid());
        sja = fx().term(2024, 1);
        schule(QStringLiteral("GY"));
    }
    // Both handlers are global, and the dialog test installs lambdas that refer to its local
    // variables. They are removed here so that no later test calls into variables that are gone.
    void TearDown() override
    {
        ui::setModalAnswerer({});
        util::SetMessageListHandler({});
        termfix::TermDbTest::TearDown();
    }

    // School of a form with its grade levels, classes, students, subjects, course kinds, teachers.
    void schule(const QString &form)
    {
        // Callable a second time with another form, but the tables must be emptied first and a5
        // cleared, because the sections are appended to it.
        const bool bk = form == u"BK";
        fx().ownSchool(form, sja);
        jg = fx().gradeLevels(bk ? termfix::Form::BK : termfix::Form::GY);
        const QString unten = bk ? QStringLiteral("A01-1") : QStringLiteral("05");
        k5a = fx().klasse(sja, {QStringLiteral("5a"), jg.value(unten)});
        // The statistics code differs from the class name "5a" on purpose: the import files name
        // the class as "05A", so a match by name would not find it.
        conn().execute(QStringLiteral("update Klassen set ASDKlasse='05A' where ID=?"), {k5a});
        if (!bk) {
            // Upper-stage class without students. Lines for it can therefore show up as courses,
            // while the grade rows counted in the tests come from 5a.
            kq1 = fx().klasse(sja, {QStringLiteral("Q1"), jg.value("Q1")});
            conn().execute(QStringLiteral("update Klassen set ASDKlasse='Q1' where ID=?"), {kq1});
        }
        // Two students in the same class make visible that a line is written for each student and
        // not just once for the class.
        for (int i = 0; i < 2; ++i) {
            termfix::Builder::SectionDef s;
            s.schuelerId =
                fx().schueler(QStringLiteral("Fuenf%1").arg(i), sja, QStringLiteral("5a"), jg.value(unten));
            s.sjaId = sja;
            s.klassenId = k5a;
            s.jahrgangId = jg.value(unten);
            a5 << fx().section(s);
        }
        // Returns the ID of the new subject. The short code also serves as its name; visible
        // unless "-" is passed.
        auto fach = [&](const char *krz, const char *stat, const char *sichtbar = "+") {
            return fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                               {"FachKrz", "StatistikKrz", "Bezeichnung", "Sichtbar", "Sortierung"},
                               {krz, stat, krz, sichtbar, 1});
        };
        d = fach("D", "D");
        m = fach("M", "M");
        e5 = fach("E5", "E");
        e6 = fach("E6", "E"); // two subjects share the statistics code "E"
        // Exists but is not visible. The import reports it with the same text as a subject that is
        // missing altogether.
        fach("VERB", "VB", "-");
        auto kursart = [&](const char *ka, const char *allg) {
            fx().insert(QStringLiteral("EigeneSchule_Kursart"),
                        {"Kursart", "KursartAllg", "Bezeichnung", "Sichtbar"}, {ka, allg, ka, "+"});
        };
        kursart("PUK", "PUK");
        // The only entry with the general kind "WP", so a file that says "WP" resolves to "WPI".
        kursart("WPI", "WP");
        kursart("WP2", "WP2");
        kursart("WP2B", "WP2"); // ambiguous general kind
        mue = fx().lehrer(QStringLiteral("MÜL"));
        // The umlaut makes the teacher code depend on the encoding: read with the wrong one, "MÜL"
        // would not match and a message would appear.
        conn().execute(QStringLiteral("update K_Lehrer set LIDKrz='MÜL' where ID=?"), {mue});
        abc = fx().lehrer(QStringLiteral("ABC"));
        // LIDKrz "ABCD" differs from the teacher's own code "ABC", so a file with "ABCD" proves
        // that the LID code is what is searched.
        conn().execute(QStringLiteral("update K_Lehrer set LIDKrz='ABCD' where ID=?"), {abc});
    }

    // Writes the lines to the same "UVD.TXT" on each call, replacing the previous content, and
    // returns the path. Finish with one file before creating the next.
    QString datei(const QStringList &zeilen, util::TextEncoding enc = util::TextEncoding::Windows1252)
    {
        const QString fn = dir.filePath(QStringLiteral("UVD.TXT"));
        QString fehler;
        // EXPECT and not ASSERT, since ASSERT contains a bare return and does not compile in a
        // function that returns a value.
        EXPECT_TRUE(util::AnsiTextFile::write(fn, zeilen, enc, &fehler)) << fehler.toStdString();
        return fn;
    }
    // Only sets the options; the caller starts the run with Importieren(). The term is the one the
    // classes were created in.
    TUVDImport import(bool kurse = false, const QString &form = QStringLiteral("GY"))
    {
        TUVDImport imp(&conn());
        imp.AktAbschnittID = sja;
        imp.Schulform = form;
        imp.SekIIKurse = kurse;
        return imp;
    }
    // Grade rows of the class 5a students: "Fach/Lehrer/Kursart/KursartAllg/Std" per row.
    QStringList zeilen5a()
    {
        // Hochrechnung follows as a sixth part. The teacher appears as ID, and null as "-".
        // Sorting by section and then subject puts all rows of the first student before those of
        // the second, e.g. D, M, D, M.
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral("select F.FachKrz, L.Fachlehrer_ID, L.Kursart, L.KursartAllg, L.Wochenstunden, "
                           "L.Hochrechnung from SchuelerLeistungsdaten L join EigeneSchule_Faecher F on "
                           "F.ID=L.Fach_ID join SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID where "
                           "A.Klassen_ID=? order by A.ID, F.FachKrz"),
            rs, {k5a}));
        QStringList l;
        for (const QVariantList &r : rs.rows) {
            QStringList t;
            for (const QVariant &v : r)
                t << (v.isNull() ? QStringLiteral("-") : v.toString());
            l << t.join(QLatin1Char('/'));
        }
        return l;
    }
    int anzahl(const QString &sql) { return conn().scalar(sql).toInt(); }

    QTemporaryDir dir;
    int sja = 0, k5a = 0, kq1 = 0, d = 0, m = 0, e5 = 0, e6 = 0, mue = 0, abc = 0;
    QMap<QString, int> jg;
    QList<int> a5;
};

// Windows-1252 and UTF-8 with mark give the same rows; the header in capitals and another order.
TEST_P(UVDImportTest, EncodingsAndHeader)
{
    // The third case quotes the header names and reverses the columns, so columns have to be found
    // by name and not by position.
    const struct
    {
        util::TextEncoding enc;
        QString kopf;
    } faelle[] = {
        {util::TextEncoding::Windows1252, QStringLiteral("Klasse;Kursart;wostd;Fach;Fachintern;Lehrer")},
        {util::TextEncoding::Utf8Bom, QStringLiteral("KLASSE;KURSART;WOSTD;FACH;FACHINTERN;LEHRER")},
        {util::TextEncoding::Windows1252,
         QStringLiteral("\"LEHRER\";\"FACHINTERN\";\"FACH\";\"WOSTD\";\"KURSART\";\"KLASSE\"")},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.kopf.toStdString());
        // Rows of the previous case would be updated by the next import and could hide a case that
        // writes nothing.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLeistungsdaten")));
        QStringList z{f.kopf};
        // Only the reversed header begins with a quote, so that character decides whether the data
        // fields are reversed too.
        const bool umgekehrt = f.kopf.startsWith(u'"');
        // The second line has a quoted class, hours with a decimal comma and empty course kind and
        // teacher. Expected are "M", null for both empty fields and 2 hours.
        for (const QStringList &w : {QStringList{"05A", "PUK", "4", "D", "", "MÜL"},
                                     QStringList{"\"05A\"", "", "2,5", "M", "M", ""}}) {
            QStringList felder = w;
            if (umgekehrt)
                std::reverse(felder.begin(), felder.end());
            z << felder.join(u';');
        }
        TUVDImport imp = import();
        ASSERT_EQ(imp.Importieren(datei(z, f.enc)), TUVDImport::TErgebnis::Ok) << imp.Fehler().toStdString();
        EXPECT_TRUE(imp.Meldungen().isEmpty()) << imp.Meldungen().join(u'\n').toStdString();
        const QString l = QString::number(mue);
        // "PUK" matches a course kind directly, so only Kursart is filled and KursartAllg stays
        // null, shown as "-".
        EXPECT_EQ(zeilen5a(), (QStringList{"D/" + l + "/PUK/-/4/0", "M/-/-/-/2/0", "D/" + l + "/PUK/-/4/0",
                                           "M/-/-/-/2/0"}));
    }
}

TEST_P(UVDImportTest, MissingClassColumnAndMissingFile)
{
    TUVDImport imp = import();
    // "Klasse1" does not pass for the column "Klasse"; the name has to match as a whole.
    EXPECT_EQ(imp.Importieren(datei({"Klasse1;Fach", "05A;D"})), TUVDImport::TErgebnis::KeinHeader);
    EXPECT_EQ(imp.Fehler(), "Header Fehlt");
    EXPECT_EQ(imp.Importieren(dir.filePath(QStringLiteral("fehlt.txt"))), TUVDImport::TErgebnis::Lesefehler);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
}

// A line followed by one without subject is dropped; the last line is kept when it has a subject.
TEST_P(UVDImportTest, LineFilter)
{
    // columns: Klasse 0, Fach 1, Fachintern 2; the next line is asked in the column that gave the
    // key, untrimmed (" " counts as a value)
    const QList<QStringList> daten{{"05A", "D", ""}, {"05A", "M", ""}, {"05A", "", "E5"}, {"05A", "", "E6"},
                                   {"05A", "D", ""}, {"05A", " ", ""}, {"05A", "", "E5"}};
    QStringList kept;
    // Traced: D stays because M follows in the same column; M goes because the next Fach is empty.
    // The first E5 stays before E6, and E6 goes because the next Fachintern is empty. The second D
    // stays because of the " " after it, the " " line itself goes, and the last E5 stays.
    for (const QStringList &f : TUVDImport::ZeilenFiltern(daten, 1, 2))
        kept << f.join(u',');
    EXPECT_EQ(kept, (QStringList{"05A,D,", "05A,,E5", "05A,D,", "05A,,E5"}));

    TUVDImport imp = import();
    // The first D goes because the next line has no subject, M stays because E follows, and the
    // last line stays. That last line is stored as E5: the internal name settles what the code
    // "E", shared by two subjects, leaves open.
    ASSERT_EQ(imp.Importieren(
                  datei({"Klasse;Fach;Fachintern;wostd", "05A;D;;1", "05A;;;1", "05A;M;;1", "05A;E;E5;3"})),
              TUVDImport::TErgebnis::Ok);
    EXPECT_EQ(zeilen5a(), (QStringList{"E5/-/-/-/3/0", "M/-/-/-/1/0", "E5/-/-/-/3/0", "M/-/-/-/1/0"}));
}

TEST_P(UVDImportTest, WeeklyHours)
{
    // Comma and point both work as decimal separator, and the fraction is cut off, not rounded:
    // "4.7" gives 4. Quotes are not stripped here, so "\"3\"" counts as no number.
    const struct
    {
        const char *wert;
        bool ok;
        int stunden;
    } faelle[] = {{"2,5", true, 2}, {"3", true, 3},  {"\"3\"", false, 0},
                  {"", false, 0},   {"x", false, 0}, {"4.7", true, 4}};
    for (const auto &f : faelle) {
        // The hours are compared only after success; on failure the test makes no demand on the
        // output value.
        int s = -1;
        EXPECT_EQ(TUVDImport::Wochenstunden(QString::fromUtf8(f.wert), s), f.ok) << f.wert;
        if (f.ok) {
            EXPECT_EQ(s, f.stunden) << f.wert;
        }
    }
    TUVDImport imp = import();
    ASSERT_EQ(imp.Importieren(datei({"Klasse;Fach;wostd", "05A;D;\"3\"", "05A;M;2,5"})),
              TUVDImport::TErgebnis::Ok);
    // Unreadable hours do not reject the line. The D row is written with null hours, shown as "-".
    EXPECT_EQ(zeilen5a(), (QStringList{"D/-/-/-/-/0", "M/-/-/-/2/0", "D/-/-/-/-/0", "M/-/-/-/2/0"}));
}

// M2-M6 once each however many lines name them; M1 for every line without a class.
TEST_P(UVDImportTest, Messages)
{
    QStringList z{"Klasse;Kursart;wostd;Fach;Fachintern;Lehrer"};
    // Twenty lines with the same unknown class must give a single message. They also push the
    // lines without class to a position where the numbering can be checked.
    for (int i = 0; i < 20; ++i)
        z << "7X;;2;D;;";
    // The line number in the message counts data lines from 0 without the header: the 20 lines
    // with "7X" are 0 to 19, so these two are 20 and 21. An empty class in quotes counts as
    // missing as well.
    z << ";;2;D;;"
      << "\"\";;2;D;;"
      << "05A;WP2;2;D;;"
      << "05A;WP2;2;D;;"
      << "05A;;2;D;;ZZZ"
      << "05A;;2;D;;ZZZ"
      << "05A;;2;;VERB;"
      << "05A;;2;;VERB;"
      << "05A;;2;E;;"
      << "05A;;2;E;;"
      << "05A;;2;D;;";
    TUVDImport imp = import();
    ASSERT_EQ(imp.Importieren(datei(z)), TUVDImport::TErgebnis::Ok);
    // The messages come in the order of the lines that cause them, so reordering the input above
    // means reordering this list.
    EXPECT_EQ(imp.Meldungen(),
              (QStringList{
                  "Klasse mit Statistik-Kürzel \"7X\"" + kE, "Zeile 20: Keine Klasse/Jahrgang angegeben",
                  "Zeile 21: Keine Klasse/Jahrgang angegeben",
                  "Allgemeine Kursart \"WP2\" ist nicht eindeutig einer schülerbezogenen Kursart zuzuordnen",
                  "Lehrer mit LID-Kürzel \"ZZZ\"" + kE, "Fach mit interner Bezeichnung \"VERB\"" + kE,
                  "Fach mit ASD-Bezeichnung \"E\" ist im Fächerkatalog nicht eindeutig zuzuordnen"}));
    // Several lines name subject D for 5a, yet one D row per student remains.
    EXPECT_EQ(zeilen5a(), (QStringList{"D/-/-/-/2/0", "D/-/-/-/2/0"}));
}

// An existing row is updated (teacher, course kind with its general kind, hours), not doubled.
TEST_P(UVDImportTest, ExistingRowUpdated)
{
    TUVDImport erst = import();
    ASSERT_EQ(erst.Importieren(datei({"Klasse;Fach;wostd", "05A;D;3"})), TUVDImport::TErgebnis::Ok);
    TUVDImport zweit = import();
    // "WP" is not a course kind itself but the general kind of "WPI" alone. In that case both
    // columns are filled: Kursart "WPI" and KursartAllg "WP".
    ASSERT_EQ(zweit.Importieren(datei({"Klasse;Fach;wostd;Kursart;Lehrer", "05A;D;4;WP;ABCD"})),
              TUVDImport::TErgebnis::Ok);
    const QString l = QString::number(abc);
    EXPECT_EQ(zeilen5a(), (QStringList{"D/" + l + "/WPI/WP/4/0", "D/" + l + "/WPI/WP/4/0"}));
    // Two rows in the whole table, one per student: the second import reused the rows of the
    // first.
    EXPECT_EQ(anzahl(QStringLiteral("select count(distinct ID) from SchuelerLeistungsdaten")), 2);
}

// Upper stage: courses only with the option, again on a second run; the course kind is not
// checked for uniqueness there.
TEST_P(UVDImportTest, UpperStageCoursesTwice)
{
    const QStringList z{"Klasse;Kursart;wostd;Fach;Fachintern;Lehrer", "Q1;WP2;3;D;;MÜL", "Q1;;2,5;M;M;"};
    TUVDImport ohne = import(false);
    ASSERT_EQ(ohne.Importieren(datei(z)), TUVDImport::TErgebnis::Ok);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurse")), 0);
    // Courses, unlike grade rows, are not matched with existing ones: two lines in two runs give
    // four courses.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        TUVDImport imp = import(true);
        ASSERT_EQ(imp.Importieren(datei(z)), TUVDImport::TErgebnis::Ok);
        // "WP2" has two entries and would be reported for the class 5a, but for Q1 the list must
        // stay empty.
        EXPECT_TRUE(imp.Meldungen().isEmpty()) << imp.Meldungen().join(u'\n').toStdString();
    }
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select KurzBez, Jahrgang_ID, ASDJahrgang, Fach_ID, KursartAllg, "
                                     "WochenStd, LehrerKrz, Schuljahresabschnitts_ID from Kurse order by ID"),
                      rs));
    ASSERT_EQ(rs.rows.size(), 4);
    // Ordered by ID, rows 0 and 2 are the D courses of the first and second run, and the row after
    // each is the M course of the same run.
    for (int i : {0, 2}) {
        // The short name is the subject code followed by the whole hours: D with 3 gives "D3", M
        // with "2,5" gives "M2".
        EXPECT_EQ(rs.rows.at(i).at(0).toString(), "D3");
        EXPECT_EQ(rs.rows.at(i).at(1).toInt(), jg.value("Q1"));
        EXPECT_EQ(rs.rows.at(i).at(2).toString(), "Q1");
        EXPECT_EQ(rs.rows.at(i).at(3).toInt(), d);
        // A course stores the kind from the file as KursartAllg and the teacher as code, where a
        // grade row stores the teacher's ID.
        EXPECT_EQ(rs.rows.at(i).at(4).toString(), "WP2");
        EXPECT_EQ(rs.rows.at(i).at(5).toInt(), 3);
        EXPECT_EQ(rs.rows.at(i).at(6).toString(), "MÜL");
        EXPECT_EQ(rs.rows.at(i).at(7).toInt(), sja);
        EXPECT_EQ(rs.rows.at(i + 1).at(0).toString(), "M2");
        EXPECT_TRUE(rs.rows.at(i + 1).at(4).isNull());
        EXPECT_TRUE(rs.rows.at(i + 1).at(6).isNull());
    }
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
}

// At a vocational school the upper-stage classes get grade rows.
TEST_P(UVDImportTest, VocationalSchoolGradeRows)
{
    // SetUp has already created the GY school. Its tables are emptied, those that refer to others
    // first, so that schule() can build the BK school in their place.
    for (const char *t : {"SchuelerLernabschnittsdaten", "Schueler", "Klassen", "EigeneSchule_Jahrgaenge",
                          "EigeneSchule", "EigeneSchule_Faecher", "EigeneSchule_Kursart", "K_Lehrer"})
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    a5.clear();
    schule(QStringLiteral("BK"));
    // The course option is on, yet no course may result: at this school form the line leads to
    // grade rows.
    TUVDImport imp = import(true, QStringLiteral("BK"));
    ASSERT_EQ(imp.Importieren(datei({"Klasse;Kursart;wostd;Fach;Lehrer", "05A;WP2;2;M;MÜL"})),
              TUVDImport::TErgebnis::Ok);
    EXPECT_TRUE(imp.Meldungen().isEmpty()) << imp.Meldungen().join(u'\n').toStdString();
    // M3 does not apply at "SII"; the first entry of the general kind gives the course kind.
    const QString l = QString::number(mue);
    EXPECT_EQ(zeilen5a(), (QStringList{"M/" + l + "/WP2/-/2/0", "M/" + l + "/WP2/-/2/0"}));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurse")), 0);
}

// The dialog: no path, no right (nothing written), "Fertig" and close, messages keep it open.
TEST_P(UVDImportTest, DialogClosesOnlyWithoutMessages)
{
    QStringList ablauf;
    // Answers modal dialogs with OK so that none waits for a user, and notes the text of message
    // dialogs. It shares one list with the message handler below, so the order of both kinds is
    // checked too.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *mdlg = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            ablauf << mdlg->Msg();
        return int(ui::mrOk);
    });
    util::SetMessageListHandler([&](const QStringList &zeilen, const QString &titel) {
        ablauf << titel + QStringLiteral(": ") + zeilen.join(u'/');
    });
    QList<int> rechte;
    TImportDialogUmgebung u;
    // Asks the list at each call, so the test can grant a right later without creating the dialog
    // again.
    u.darf = [&](int r) { return rechte.contains(r); };
    u.aktAbschnitt = [this] { return sja; };
    u.schulform = [] { return QStringLiteral("GY"); };

    TFrm_UVDImpOrt dlg(&conn(), u);
    EXPECT_FALSE(dlg.chbxSekIIKurse->isChecked());
    EXPECT_EQ(dlg.chbxSekIIKurse->text(), "In Sekundarstufe II Kurse anlegen ");
    dlg.btnOKClick();
    EXPECT_EQ(ablauf, QStringList{"Kein Pfad zur UVD.TXT angegeben"});

    ablauf.clear();
    dlg.edUVD->setText(datei({"Klasse;Fach;wostd", "05A;D;3"}));
    dlg.btnOKClick();
    EXPECT_EQ(ablauf, QStringList{"Sie haben nicht das Recht, Daten zu importieren."});
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);

    // From here on the right is granted and the same dialog goes on to import.
    rechte << 41;
    ablauf.clear();
    dlg.edUVD->setText(datei({"Klasse;Fach;wostd", "7X;D;3", "05A;D;3"}));
    // Set explicitly so that the check below can tell an open dialog (Rejected) from one that
    // closed itself (Accepted).
    dlg.setResult(QDialog::Rejected);
    dlg.btnOKClick();
    // "Fertig" comes first, then the list of messages. The unknown class does not stop the run:
    // the 05A line after it still gives two rows.
    EXPECT_EQ(ablauf, (QStringList{"Fertig", "Fehler UVD-ImpOrt: Klasse mit Statistik-Kürzel \"7X\"" + kE}));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 2);

    ablauf.clear();
    dlg.edUVD->setText(datei({"Klasse;Fach;wostd", "05A;M;3"}));
    dlg.btnOKClick();
    EXPECT_EQ(ablauf, QStringList{"Fertig"});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Two D rows from the previous import plus two M rows from this one.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 4);
}

// tessil-exchange uvd: a trial run keeps nothing, --schreiben keeps the rows, --sek2-kurse the courses.
TEST_P(UVDImportTest, CommandLine)
{
    const QString fn = datei({"Klasse;Fach;wostd", "05A;D;3", "Q1;M;2"});
    // Runs the command with the given write flag and returns its exit code. The error text is
    // collected but not compared.
    auto lauf = [&](const QStringList &a, bool schreiben, QString &aus) {
        QString fehler;
        QTextStream o(&aus), e(&fehler);
        const int rc = uvdprogramm_detail::uvdBefehl(a, schreiben, conn(), o, e);
        o.flush();
        return rc;
    };
    QString aus;
    EXPECT_EQ(lauf({fn}, false, aus), 0);
    EXPECT_TRUE(aus.contains(QStringLiteral("Probelauf"))) << aus.toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
    // One line for 5a gives two grade rows, one per student, and the line for Q1 gives one course.
    EXPECT_EQ(lauf({fn, QStringLiteral("--sek2-kurse")}, true, aus), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurse")), 1);
    // A file that cannot be read ends with exit code 1 instead of 0.
    EXPECT_EQ(lauf({dir.filePath(QStringLiteral("fehlt"))}, true, aus), 1);
}

// A "UVD.TXT" of the teaching statistics comes back with the same class, subject, course kind,
// teacher and hours per grade row (the import writes the course kind, not its general kind).
TEST_P(UVDImportTest, RoundTripFromTeachingStatistics)
{
    ASSERT_TRUE(conn().execute(QStringLiteral("update K_Lehrer set Statistik='+'")));
    // The row IDs are built from the section ID, e.g. section 7 gives 70 and 71, so they do not
    // collide between the students.
    for (int a : a5)
        ASSERT_TRUE(conn().execute(
            QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                           "Wochenstunden, Kursart, KursartAllg, Hochrechnung) values (?, ?, ?, ?, 3, 'PUK', "
                           "'PUK', 0), (?, ?, ?, ?, 4, null, null, 0)"),
            {a * 10, a, d, mue, a * 10 + 1, a, m, abc}));
    const QString lm = QString::number(mue), la = QString::number(abc);
    const QStringList vorher{"D/" + lm + "/PUK/PUK/3/0", "M/" + la + "/-/-/4/0", "D/" + lm + "/PUK/PUK/3/0",
                             "M/" + la + "/-/-/4/0"};
    ASSERT_EQ(zeilen5a(), vorher);
    {
        // The export counts only subjects the subject object holds.
        db::Query faecherQuelle(&conn());
        TSchulFach faecher(&faecherQuelle);
        faecher.Name = QStringLiteral("FachObjekt");
        faecher.setTabellenname(QStringLiteral("EigeneSchule_Faecher"));
        faecher.IDFeld = QStringLiteral("ID");
        faecher.Datenquelle()->setSql(QStringLiteral("select * from EigeneSchule_Faecher"));
        ASSERT_TRUE(faecher.Datenquelle()->open());
        // The object is registered globally under this name although it is a local variable. The
        // guard must unregister it on every way out of the block, also after a failed ASSERT;
        // declared after faecher, it runs before faecher is destroyed.
        KatalogObjektSetzen(QStringLiteral("FachObjekt"), &faecher);
        const auto weg = qScopeGuard([] { KatalogObjektSetzen(QStringLiteral("FachObjekt"), nullptr); });
        db::Query lehrer(&conn());
        lehrer.setSql(QStringLiteral("select * from K_Lehrer order by ID"));
        ASSERT_TRUE(lehrer.open());
        TDML dml(&conn());
        dml.lehrerDaten = &lehrer;
        dml.UVDTeamTeaching = 0;
        ASSERT_TRUE(dml.UVDExpOrt(dir.path())) << dml.UVDFehler.toStdString();
        dml.lehrerDaten = nullptr;
    }
    QStringList exportiert;
    ASSERT_TRUE(util::AnsiTextFile::read(dir.filePath(QStringLiteral("UVD.TXT")), exportiert));
    // Header plus one line each for D and M: the export joins the equal rows of the two students
    // into one line per lesson of the class.
    ASSERT_EQ(exportiert.size(), 3) << exportiert.join(u'\n').toStdString();
    // Without this the import would update the original rows, and values it failed to write would
    // still look right.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLeistungsdaten")));
    TUVDImport imp = import();
    ASSERT_EQ(imp.Importieren(dir.filePath(QStringLiteral("UVD.TXT"))), TUVDImport::TErgebnis::Ok)
        << imp.Fehler().toStdString();
    EXPECT_TRUE(imp.Meldungen().isEmpty()) << imp.Meldungen().join(u'\n').toStdString();
    // Equal to the state before except for KursartAllg: the file carries "PUK", which matches a
    // course kind directly, so the general kind is left null.
    EXPECT_EQ(zeilen5a(), (QStringList{"D/" + lm + "/PUK/-/3/0", "M/" + la + "/-/-/4/0",
                                       "D/" + lm + "/PUK/-/3/0", "M/" + la + "/-/-/4/0"}));
}

TEST_P(UVDImportTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // Each test runs once per database; limiting it to one keeps the second run from writing the
    // same picture again.
    if (ziel.isEmpty() || isMariaDb())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set (rendered on SQLite only)";
    // An empty environment is enough as long as the dialog is only shown; a click on OK would need
    // the callbacks set in the dialog test.
    TFrm_UVDImpOrt dlg(&conn(), {});
    dlg.edUVD->setText(dir.filePath(QStringLiteral("UVD.TXT")));
    dlg.chbxSekIIKurse->setChecked(true);
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath(QStringLiteral("uvdimport.png"))));
}

// Runs each TEST_P above once per database. A new test that uses the fixture needs no entry here.
INSTANTIATE_TEST_SUITE_P(Datenbanken, UVDImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The demo school's "UVD.TXT" imports with the one message of its unknown class; a second run
// changes no row count (the rows are updated).
TEST(UVDImportDemo, DemoFileImports)
{
    // Declared before the connection, so the connection is destroyed first and the directory is
    // removed only after that.
    QTemporaryDir demo;
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, demo.filePath("demo.sqlite"), &fehler) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    QStringList geschrieben;
    ASSERT_TRUE(ovrak::demo::writeUvdFile(c, demo.path(), &geschrieben, &fehler)) << fehler.toStdString();
    ASSERT_EQ(geschrieben.size(), 1);
    QStringList zeilen;
    ASSERT_TRUE(util::AnsiTextFile::read(geschrieben.first(), zeilen));
    EXPECT_GT(zeilen.size(), 10);
    int nachErstem = -1;
    for (int lauf = 0; lauf < 2; ++lauf) {
        // A new import object for each run, so the message about "99Z" is expected once in both
        // runs and not added up.
        TUVDImport imp(&c);
        imp.AktAbschnittID =
            c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
        imp.Schulform = QStringLiteral("GY");
        ASSERT_EQ(imp.Importieren(geschrieben.first()), TUVDImport::TErgebnis::Ok)
            << imp.Fehler().toStdString();
        EXPECT_EQ(imp.Meldungen(), QStringList{"Klasse mit Statistik-Kürzel \"99Z\"" + kE});
        // Has to hold in the second run too, where the table does not grow, so updated rows count
        // as written.
        EXPECT_GT(imp.GeschriebeneZeilen(), 5);
        const int n = c.scalar(QStringLiteral("select count(*) from SchuelerLeistungsdaten")).toInt();
        if (lauf == 1) {
            // Compared only in the second run; in the first there is no earlier count and
            // nachErstem is still -1.
            EXPECT_EQ(n, nachErstem);
        }
        nachErstem = n;
    }
}

} // namespace uvdimport_test
