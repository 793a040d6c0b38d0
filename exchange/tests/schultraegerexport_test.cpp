// The school-authority export: the six files and their columns, both student sets, the archive
// read back by 7z, repeated runs, the mail, and the runs that must leave nothing behind (failing
// archive, empty list, missing right), through the dialog offscreen and the command line.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/util/registry.h"
#include "core/util/secrets.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/schultraegerexportdialog.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace schultraegertest {

// Exports a school built row by row in the test database and compares the archive with lines and
// counts written out in the tests. A test sets listenIDs and rechte, starts a run through dialog()
// or directly on TSchultraegerExport, and then opens the result with mitglieder or auspacken,
// which start 7z as a separate process. The dialog reaches the fixture through callbacks: they
// read those members when called and append to mails, while message boxes end up in meldungen. The
// last part starts ExchangeProgramm over a generated demo school and does not use the fixture.
const QString kKennwort = QStringLiteral("Geheim!4711");

// The lines of a written file (UTF-8, mark dropped, CR LF).
QStringList zeilenVon(const QByteArray &bytes)
{
    // A file without the mark gives the same lines here, so this helper proves nothing about the
    // mark; EveryMemberLineMatchesItsColumnTable checks it on the raw bytes.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The CR LF after the last line leaves one empty piece at the end of the split, and just that
    // one is dropped. "a\r\nb\r\n" splits into "a", "b" and "" and gives two lines, while a blank
    // line in the middle still counts. Empty input, such as a member that is not in the map, gives
    // an empty list.
    QStringList z = text.split(QStringLiteral("\r\n"));
    if (!z.isEmpty() && z.last().isEmpty())
        z.removeLast();
    return z;
}

// Result of one 7z call. rc stays -1 when the program could not be started or did not finish in
// time, so a comparison with 0 covers those cases too.
struct SiebenZip
{
    int rc = -1;
    QString aus;
};

// Runs the 7z found in the search path and waits up to 60 seconds. Arguments go over as a list
// without a shell, so blanks and "!" in paths or passwords need no quoting. Only standard output
// is kept; a caller learns of an error through rc.
SiebenZip siebenZip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("7z"), args);
    SiebenZip r;
    if (!p.waitForFinished(60000))
        return r;
    r.rc = p.exitCode();
    r.aus = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Member name -> method as `7z l -slt` lists it.
QMap<QString, QString> mitglieder(const QString &archiv)
{
    // With -slt 7z prints a block of "key = value" lines per entry, Path before Method. The
    // archive has such a block of its own, which the comparison with `archiv` leaves out, so the
    // path must be given here exactly as 7z prints it back. The exit code is not looked at: a
    // failed listing shows up as an empty or short map. No password is passed, so names and
    // methods have to be readable without one.
    const SiebenZip r = siebenZip({"l", "-slt", archiv});
    QMap<QString, QString> m;
    QString pfad;
    for (const QString &z : r.aus.split(QLatin1Char('\n'))) {
        if (z.startsWith("Path = "))
            pfad = z.mid(7).trimmed();
        else if (z.startsWith("Method = ") && !pfad.isEmpty() && pfad != archiv)
            m.insert(pfad, z.mid(9).trimmed());
    }
    return m;
}

// Extracts with the password; name -> bytes.
QMap<QString, QByteArray> auspacken(const QString &archiv, const QString &kennwort, const QString &ziel)
{
    QMap<QString, QByteArray> inhalt;
    // 7z wants the values of -p and -o joined to the switch without a blank, and -y answers its
    // questions so that the call cannot wait for input.
    const SiebenZip r = siebenZip({"x", "-y", "-p" + kennwort, "-o" + ziel, archiv});
    // A wrong password makes 7z end with a code other than 0, and the result is then empty even if
    // files were created in the folder. The check with the password "falsch" relies on this.
    if (r.rc != 0)
        return inhalt;
    // Whatever lies in the folder is read, not just what this call extracted. A test that unpacks
    // more than once therefore needs a separate target folder for each call, or files of an
    // earlier archive would be counted as members.
    for (const QString &n : QDir(ziel).entryList(QDir::Files)) {
        QFile f(QDir(ziel).filePath(n));
        if (f.open(QIODevice::ReadOnly))
            inhalt.insert(n, f.readAll());
    }
    return inhalt;
}

// An extracted member as Python's csv reads it ("|", no quoting, BOM dropped), each line joined again.
QStringList traegerCsv(const QByteArray &bytes)
{
    // A second reader that shares no code with the exporter. newline='' hands the CR LF to the csv
    // module unchanged, and the rows come back as JSON, which by default escapes characters
    // outside ASCII, so the encoding of Python's output does not matter. On an error the failure
    // is recorded and the empty list makes the caller's line count fail as well.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, io, json, sys\n"
                            "t = sys.stdin.buffer.read().decode('utf-8-sig')\n"
                            "print(json.dumps(['|'.join(r) for r in csv.reader(io.StringIO(t, newline=''), "
                            "delimiter='|', quoting=csv.QUOTE_NONE)]))\n")});
    p.write(bytes);
    // The script reads standard input to its end; with the channel left open it would wait until
    // the 15 seconds are over.
    p.closeWriteChannel();
    if (!p.waitForFinished(15000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList z;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        z << v.toString();
    return z;
}

// A line of `n` columns holding `werte` (column number from 1 -> value), the rest empty.
QString traegerZeile(int n, const QMap<int, QString> &werte)
{
    // Columns missing from the map come out as empty strings, and a number above n is dropped
    // without notice. Ten columns with 1 "4a", 2 "4a" and 3 "Klasse 4a" give "4a|4a|Klasse 4a"
    // followed by seven separators, nine in total.
    QStringList z;
    for (int i = 1; i <= n; ++i)
        z << werte.value(i);
    return z.join(u'|');
}

// The number in these names is the one the fixture's schulnr callback and the direct runs pass in;
// they have to be changed together.
const QStringList kSechs{"Jahrgaenge_123456.dat",         "Klassen_123456.dat",
                         "SchuelerBasisdaten_123456.dat", "SchuelerZusatzdaten_123456.dat",
                         "SchuelerErzieher_123456.dat",   "SchuelerTelefonnummern_123456.dat"};

// Fixture for both databases. Its callbacks and the modal answerer capture `this`, so a dialog
// must not outlive the test object, and changes to listenIDs or rechte take effect at the next
// call without building a new dialog.
class SchultraegerTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A fatal failure or skip in the base class only leaves that function, so without this
        // check the statements below would run on a database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Afterwards these tables hold just the rows inserted below, which makes exact counts
        // possible, for example one telephone line below the header.
        for (const char *t : {"SchuelerErzAdr", "SchuelerTelefone", "K_Ort", "K_Ortsteil", "K_Religion",
                              "K_ErzieherArt", "K_TelefonArt"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromUtf8(t))));
        // QSettings::setPath works only for objects created after it, so both calls stand before
        // any dialog exists. User settings in ini format then go to a temporary folder, and a test
        // starts without a remembered folder or address.
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reg.path());
        const int alt = fx().term(2020, 2);
        akt = fx().term(2021, 1);
        fx().ownSchool("GY", akt);
        const int jg05 = fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "Sortierung"},
                                     {"05", "05", 1});
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "Sortierung"}, {"06", "06", 2});
        const int k5a = fx().klasse(akt, {"5a", jg05});
        // A class of the earlier term, there to show that the class file is not limited to the
        // current term.
        fx().klasse(alt, {"4a"});
        const int ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Musterstadt"});
        const int rel = fx().insert("K_Religion", {"Bezeichnung", "StatistikKrz"}, {"katholisch", "KR"});
        const int vater = fx().insert("K_ErzieherArt", {"Bezeichnung"}, {"Vater"});
        const int mobil = fx().insert("K_TelefonArt", {"Bezeichnung"}, {"Mobil"});

        // Adler: in the list, street without house number; Berg, Clausen: status 8 and 9 with
        // another sex code; Dorn deleted, Ernst of status 1: never among "Alle Schüler ".
        adler = schueler("Adler", 2, 3, "-", ort, rel, "Hauptstr.", QVariant());
        berg = schueler("Berg", 8, 4, "-", ort, QVariant(), "Weg", "5");
        clausen = schueler("Clausen", 9, 5, "-", QVariant(), QVariant(), QVariant(), QVariant());
        dorn = schueler("Dorn", 2, 3, "+", QVariant(), QVariant(), QVariant(), QVariant());
        ernst = schueler("Ernst", 1, 3, "-", QVariant(), QVariant(), QVariant(), QVariant());
        // Adler alone gets a section with class and grade. Berg and Clausen have none, so their
        // class and grade columns stay empty in the base data.
        termfix::Builder::SectionDef s;
        s.schuelerId = adler;
        s.sjaId = akt;
        s.klassenId = k5a;
        s.jahrgangId = jg05;
        fx().section(s);
        // Dorn and Ernst get a parent and a telephone too, although they must not be exported
        // under "Alle Schüler ". If the selection let them through, the parent and telephone files
        // would have extra lines as well.
        for (int id : {adler, dorn, ernst}) {
            fx().insert("SchuelerErzAdr",
                        {"Schueler_ID", "ErzieherArt_ID", "Name1", "Vorname1", "ErzStrassenname", "ErzHausNr",
                         "ErzOrt_ID", "ErzAnschreiben", "Sortierung"},
                        {id, vater, "Eltern", "Erwin", "Ring", "7", ort, "+", 1});
            fx().insert("SchuelerTelefone", {"Schueler_ID", "TelefonArt_ID", "Telefonnummer"},
                        {id, mobil, "0170 1"});
        }
        // The sparse counterpart to the row above: no kind, names, house number or town, and "-"
        // for ErzAnschreiben. The export must turn this into the street alone and "N", where "+"
        // gives "J".
        fx().insert("SchuelerErzAdr", {"Schueler_ID", "ErzStrassenname", "ErzAnschreiben", "Sortierung"},
                    {berg, "Allee", "-", 1});

        // Without an answerer a modal dialog would wait for a user. Message boxes are recorded by
        // their text; other modal dialogs are also answered with 1 but leave no trace in
        // meldungen.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << m->Msg();
            return 1;
        });
    }
    void TearDown() override
    {
        // The answerer points into this object and has to go before the object does. gtest calls
        // TearDown even after a failed or skipped SetUp, so these lines must also work when SetUp
        // returned early.
        ui::setModalAnswerer({});
        util::RegDone();
        termfix::TermDbTest::TearDown();
    }

    // Inserts a student of the term `akt`, which must therefore be set beforehand, and returns the
    // ID. First name, birth date and the "von" in Zusatz are the same for everyone, so lines
    // differ only in what the caller passes; QVariant() stands for a column without a value. The
    // class is not assigned here but through a section.
    int schueler(const QString &name, int status, int geschlecht, const QString &geloescht,
                 const QVariant &ort, const QVariant &religion, const QVariant &strasse,
                 const QVariant &hausnr)
    {
        return fx().insert("Schueler",
                           {"Name", "Vorname", "Status", "Geschlecht", "Geloescht",
                            "Schuljahresabschnitts_ID", "Ort_ID", "Religion_ID", "Strassenname", "HausNr",
                            "Geburtsdatum", "Zusatz"},
                           {name, "Test", status, geschlecht, geloescht, akt, ort, religion, strasse, hausnr,
                            QDate(2010, 3, 5), "von"});
    }

    // The main list's real statement over the given students.
    TSQLMitWerten liste(const QList<qint64> &ids)
    {
        // The IDs are bound as values, with names numbered from the size of the map before the
        // insert: two IDs give "Schueler.ID in (:L1,:L2)" with L1 and L2 in werte.
        QVariantMap werte;
        QStringList marken;
        for (qint64 id : ids) {
            const QString n = QStringLiteral("L%1").arg(werte.size() + 1);
            werte.insert(n, id);
            marken << ":" + n;
        }
        const TSchuelerListeSQL l =
            SchuelerListeSQL(conn(), "Schueler.ID in (" + marken.join(",") + ")", werte, QString());
        // The statement is used as it comes on MariaDB and goes through the adapter for SQLite;
        // the bound values are the same in both cases.
        return {isMariaDb() ? l.sql : SchuelerListeSQLiteAnpassen(l.sql), l.params};
    }

    // Builds the dialog with the fixture in place of the main program. FormShow is called by hand
    // because the widget is normally not shown in these tests. The output folder is set last, so
    // it wins over one remembered from an earlier visit.
    std::unique_ptr<TFrm_SchultraegerExport> dialog()
    {
        TSchultraegerUmgebung u;
        u.schuelerAbfrage = [this] { return liste(listenIDs); };
        u.schuelerIDs = [this] { return listenIDs; };
        u.schuelerZeilen = [] { return QList<QPair<QString, QString>>{{"Adler, Test", "5a"}}; };
        u.schulnr = [] { return 123456; };
        u.darf = [this](int r) { return rechte.contains(r); };
        // No mail program is started: the call is noted as "address|school number|archive" and
        // reported as successful, so a test can check both whether it happened and with what.
        u.mailVorbereiten = [this](const QString &adresse, int schulnr, const QString &archiv) {
            mails << QStringLiteral("%1|%2|%3").arg(adresse).arg(schulnr).arg(archiv);
            return true;
        };
        auto d = std::make_unique<TFrm_SchultraegerExport>(&conn(), u);
        d->FormShow();
        d->edOutputDir->setText(aus.path());
        return d;
    }

    QStringList datDateien() const { return QDir(aus.path()).entryList({"*.dat"}, QDir::Files); }

    QTemporaryDir reg, aus, entpackt;
    int akt = 0, adler = 0, berg = 0, clausen = 0, dorn = 0, ernst = 0;
    QList<qint64> listenIDs;
    // The right the export asks for is 42. An empty list takes it away, as the first case of
    // FailingRunsLeaveNoFilesAndPrepareNoMail does.
    QList<int> rechte{42};
    QStringList meldungen, mails;
};

// Runs the same job twice, encrypted through the dialog and open through the exporter class, and
// then checks the columns once on the encrypted result. Equal bytes in both mean that encryption
// changes nothing in the contents.
TEST_P(SchultraegerTest, ListArchiveHoldsSixAesMembersWithTheirColumns)
{
    listenIDs = {adler};
    // a foreign ".dat" stays, an old file of the set is replaced
    QFile fremd(QDir(aus.path()).filePath("fremd.dat"));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly) && fremd.write("x") == 1);
    fremd.close();
    QFile alt(QDir(aus.path()).filePath("Klassen_123456.dat"));
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly) && alt.write("alt") == 3);
    alt.close();

    auto d = dialog();
    d->edKennw->setText(kKennwort);
    ASSERT_TRUE(d->ExportStarten()) << meldungen.join("\n").toStdString();
    const QString archiv = QDir(aus.path()).filePath("123456.zip");
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_EQ(meldungen.at(0), "Fertig...die Daten wurden in der Datei \"" + archiv + "\" gespeichert");
    // The planted Klassen file and the six freshly written plain files must both be gone; only the
    // file that does not belong to the set may remain.
    EXPECT_EQ(datDateien(), QStringList{"fremd.dat"});
    EXPECT_EQ(QDir(aus.path()).entryList(QDir::Files).size(), 2); // no temporary archive left
    EXPECT_TRUE(mails.isEmpty());

    const auto m = mitglieder(archiv);
    // Compared as sets, since the order of the members in the archive is not part of the
    // requirement.
    EXPECT_EQ(QSet<QString>(m.keyBegin(), m.keyEnd()), QSet<QString>(kSechs.begin(), kSechs.end()));
    // Only the start is compared because 7z names the compression after the encryption in the same
    // field.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        EXPECT_TRUE(it.value().startsWith("AES-256"))
            << it.key().toStdString() << ": " << it.value().toStdString();
    EXPECT_TRUE(auspacken(archiv, "falsch", entpackt.filePath("falsch")).isEmpty());
    const auto inhalt = auspacken(archiv, kKennwort, entpackt.filePath("x"));
    ASSERT_EQ(inhalt.size(), 6);

    // the same run without encryption gives the same bytes
    QTemporaryDir offen;
    // Written to a folder of its own, because the archive name depends on the school number alone
    // and would otherwise replace the encrypted one.
    TSchultraegerExport e(&conn());
    TSchultraegerAuftrag a;
    a.ordner = offen.path();
    a.schulnr = 123456;
    a.schuelerAbfrage = liste(listenIDs);
    a.schuelerIDs = listenIDs;
    a.kennwortModus = pwmNone;
    ASSERT_TRUE(e.Ausfuehren(a)) << e.Fehler().toStdString();
    const auto klar = auspacken(e.Archiv(), "", entpackt.filePath("klar"));
    ASSERT_EQ(klar.size(), 6);
    for (const QString &n : kSechs)
        EXPECT_EQ(klar.value(n), inhalt.value(n)) << n.toStdString();

    const QStringList jg = zeilenVon(inhalt.value("Jahrgaenge_123456.dat"));
    EXPECT_EQ(jg, (QStringList{"InternKrz|StatistikKrz|Gliederung", "05|05|", "06|06|"}));
    const QStringList kl = zeilenVon(inhalt.value("Klassen_123456.dat"));
    ASSERT_EQ(kl.size(), 3); // classes of all terms
    EXPECT_EQ(kl.at(0), "InternBez|StatistikBez|SonstigeBez|Jahrgang|Folgeklasse|Klassenlehrer|OrgForm|"
                        "Klassenart|Gliederung|Fachklasse");
    EXPECT_EQ(kl.at(1).section('|', 0, 0), "4a");
    EXPECT_EQ(kl.at(2).section('|', 0, 3), "5a|5a|Klasse 5a|05");

    const QStringList basis = zeilenVon(inhalt.value("SchuelerBasisdaten_123456.dat"));
    ASSERT_EQ(basis.size(), 2);
    EXPECT_EQ(basis.at(0).split('|').size(), 50);
    EXPECT_TRUE(basis.at(0).startsWith("Nachname|Vorname|Geburtsdatum|Geschlecht|Status|PLZ|Ort|Straße|"));
    EXPECT_TRUE(basis.at(0).endsWith("|LS Abschluss|Abschluss|Schulnr. neue Schule"));
    const QStringList r = basis.at(1).split('|');
    ASSERT_EQ(r.size(), 50);
    EXPECT_EQ(r.mid(0, 8),
              (QStringList{"Adler", "Test", "05.03.2010", "m", "2", "12345", "Musterstadt", "Hauptstr."}));
    EXPECT_EQ(r.mid(10, 2), (QStringList{"katholisch", "KR"}));
    // Positions count from 0 here and from 1 in traegerZeile: mid(18, 5) covers columns 19 to 23,
    // which are year 2021, term 1, grade 05, class 5a and one empty column.
    EXPECT_EQ(r.mid(18, 5), (QStringList{"2021", "1", "05", "5a", ""}));

    const QStringList zusatz = zeilenVon(inhalt.value("SchuelerZusatzdaten_123456.dat"));
    ASSERT_EQ(zusatz.size(), 2);
    // The extra data have 18 named columns, but header and data lines end with a separator as
    // well, so splitting gives 19 parts with an empty last one.
    for (const QString &z : zusatz) {
        EXPECT_EQ(z.split('|').size(), 19) << z.toStdString();
        EXPECT_TRUE(z.endsWith('|')) << z.toStdString();
    }
    EXPECT_TRUE(zusatz.at(0).endsWith("|Datum Schulwechsel|"));
    EXPECT_EQ(zusatz.at(1).section('|', 0, 3), "Adler|Test|05.03.2010|von");

    const QStringList erz = zeilenVon(inhalt.value("SchuelerErzieher_123456.dat"));
    ASSERT_EQ(erz.size(), 2);
    // Street and house number are joined without a blank, "Ring" and "7" to "Ring7", and the "+"
    // in ErzAnschreiben becomes "J".
    EXPECT_EQ(erz.at(1).split('|'),
              (QStringList{"Adler", "Test", "05.03.2010", "Vater", "", "", "Eltern", "Erwin", "", "", "", "",
                           "Ring7", "12345", "Musterstadt", "", "", "J"}));
    const QStringList tel = zeilenVon(inhalt.value("SchuelerTelefonnummern_123456.dat"));
    EXPECT_EQ(tel, (QStringList{"Nachname|Vorname|Geburtsdatum|Telefonnr.|Art",
                                "Adler|Test|05.03.2010|0170 1|Mobil"}));
}

// The list holds only Dorn, who is deleted, so a run that still followed the list could not
// produce the expected three names. The blank at the end of "Alle Schüler " belongs to the item's
// text.
TEST_P(SchultraegerTest, AllStudentsAreStatus289NotDeletedWhateverTheListShows)
{
    listenIDs = {dorn}; // not used with "Alle Schüler "
    auto d = dialog();
    d->cbxWelcheDaten->setCurrentIndex(1);
    EXPECT_EQ(d->cbxWelcheDaten->currentText(), "Alle Schüler ");
    EXPECT_FALSE(d->grpSchueler->isVisibleTo(d.get()));
    d->edKennw->setText(kKennwort);
    ASSERT_TRUE(d->ExportStarten()) << meldungen.join("\n").toStdString();
    const auto inhalt = auspacken(d->Export().Archiv(), kKennwort, entpackt.path());
    QStringList namen, geschlecht;
    for (const QString &z : zeilenVon(inhalt.value("SchuelerBasisdaten_123456.dat")).mid(1)) {
        namen << z.section('|', 0, 0);
        geschlecht << z.section('|', 3, 3);
    }
    // Sorted before comparing, because this test is about who is exported and not about the order.
    namen.sort();
    EXPECT_EQ(namen, (QStringList{"Adler", "Berg", "Clausen"}));
    geschlecht.sort();
    EXPECT_EQ(geschlecht, (QStringList{"5", "m", "w"})); // only 3 and 4 become letters
    const QStringList berg = zeilenVon(inhalt.value("SchuelerBasisdaten_123456.dat")).filter("Berg|");
    ASSERT_EQ(berg.size(), 1);
    EXPECT_EQ(berg.at(0).section('|', 7, 7), "Weg5");
    const QStringList erz = zeilenVon(inhalt.value("SchuelerErzieher_123456.dat"));
    // Header, Adler and Berg: Clausen has no parent row, and those of Dorn and Ernst must be
    // missing.
    ASSERT_EQ(erz.size(), 3);
    EXPECT_EQ(erz.at(2).section('|', 0, 0), "Berg");
    EXPECT_EQ(erz.at(2).section('|', 12, 12), "Allee"); // no house number: the street stays
    EXPECT_EQ(erz.at(2).section('|', 17, 17), "N");
    EXPECT_EQ(zeilenVon(inhalt.value("SchuelerTelefonnummern_123456.dat")).size(), 2);
}

// The first run has no address and must not prepare a mail; the second has one and must prepare
// exactly one. Both use one dialog, so a run must not depend on state left by the one before.
TEST_P(SchultraegerTest, TwoRunsGiveTwoArchivesAndMailOnlyWithAnAddress)
{
    listenIDs = {adler, berg};
    {
        auto d = dialog();
        EXPECT_EQ(d->cbxCryptOpt->currentIndex(), 1);
        d->edKennw->setText(kKennwort);
        ASSERT_TRUE(d->ExportStarten());
        EXPECT_TRUE(mails.isEmpty());
        EXPECT_EQ(mitglieder(d->Export().Archiv()).size(), 6);
        // Both runs write to the same path. Moving the first archive away means that the one found
        // afterwards must come from the second run, and the first can be checked again at the end.
        QFile::rename(d->Export().Archiv(), entpackt.filePath("erstes.zip"));
        d->edMailAdr->setText("traeger@example.org");
        ASSERT_TRUE(d->ExportStarten());
        EXPECT_EQ(mitglieder(d->Export().Archiv()).size(), 6);
        EXPECT_EQ(mitglieder(entpackt.filePath("erstes.zip")).size(), 6);
        EXPECT_EQ(mails,
                  QStringList{"traeger@example.org|123456|" + QDir(aus.path()).filePath("123456.zip")});
        EXPECT_TRUE(datDateien().isEmpty());
    }
    // the next visit finds folder and address
    auto d = dialog();
    EXPECT_EQ(d->edMailAdr->text(), "traeger@example.org");
    // The folder is read from the stored settings and not from the edit field, because dialog()
    // fills that field itself and would hide a value that was not saved.
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, TFrm_SchultraegerExport::RegistryPfad(),
                                  "SchultraegerVerz"),
              aus.path());
}

// Item 0 of the encryption choice uses the installation's password, item 1 one typed by the user.
// Going to item 0 must clear the typed password and take back its display, and returning to item 1
// must not show plain text again.
TEST_P(SchultraegerTest, EncryptionChoiceKeepsThePasswordMaskedAndTheDefaultPasswordEncrypts)
{
    listenIDs = {adler};
    auto d = dialog();
    EXPECT_TRUE(d->edKennw->isEnabled());
    EXPECT_TRUE(d->chbxShowPW->isEnabled());
    EXPECT_FALSE(d->chbxShowPW->isChecked());
    EXPECT_EQ(d->edKennw->echoMode(), QLineEdit::Password);
    d->chbxShowPW->setChecked(true);
    EXPECT_EQ(d->edKennw->echoMode(), QLineEdit::Normal);
    d->edKennw->setText("x");
    d->cbxCryptOpt->setCurrentIndex(0);
    EXPECT_TRUE(d->edKennw->text().isEmpty());
    EXPECT_FALSE(d->edKennw->isEnabled());
    EXPECT_FALSE(d->chbxShowPW->isEnabled());
    EXPECT_FALSE(d->chbxShowPW->isChecked());
    EXPECT_EQ(d->edKennw->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d->edMailAdr->isEnabled());
    d->cbxCryptOpt->setCurrentIndex(1);
    EXPECT_FALSE(d->chbxShowPW->isChecked());
    EXPECT_EQ(d->edKennw->echoMode(), QLineEdit::Password);

    d->cbxCryptOpt->setCurrentIndex(0);
    const QString standard = util::ArchivePassword();
    // the installation's value as agreed with the reading side: 12 letters, digits or "!"
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9!]{12}$").match(standard).hasMatch());
    ASSERT_TRUE(d->ExportStarten()) << meldungen.join("\n").toStdString();
    EXPECT_EQ(auspacken(d->Export().Archiv(), standard, entpackt.path()).size(), 6);
    // The user never typed this password, so no message may reveal it, not even the one reporting
    // success.
    for (const QString &m : meldungen)
        EXPECT_FALSE(m.contains(standard));
}

// Runs stopped before any file is touched, or whose archive fails, leave nothing of theirs.
TEST_P(SchultraegerTest, FailingRunsLeaveNoFilesAndPrepareNoMail)
{
    // One stopped run: the state before it and the start of the single message it must give.
    struct Fall
    {
        const char *name;
        QList<int> rechte;
        bool liste; // the main list holds Adler
        const char *kennwort;
        bool zielIstOrdner; // "123456.zip" is taken by a folder
        const char *meldung;
    };
    // In each row one condition is broken and the others are met, so the message can be traced to
    // that condition. In the last row a folder occupies the archive's name, which lets the run get
    // as far as the archive and fail there.
    const Fall faelle[] = {
        {"ohne Recht 42", {}, true, "pw", false, "Sie haben nicht das Recht, Daten zu exportieren."},
        {"leere Liste", {42}, false, "pw", false, "Keine Schüler ausgewählt"},
        {"ohne Kennwort", {42}, true, "", false, "Bitte geben Sie ein Kennwort ein"},
        {"Archiv scheitert", {42}, true, "pw", true, "Das Archiv \""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QTemporaryDir ordner;
        meldungen.clear();
        mails.clear();
        rechte = f.rechte;
        listenIDs = f.liste ? QList<qint64>{adler} : QList<qint64>{};
        if (f.zielIstOrdner)
            ASSERT_TRUE(QDir(ordner.path()).mkdir("123456.zip"));
        auto d = dialog();
        d->edOutputDir->setText(ordner.path());
        d->edKennw->setText(QString::fromUtf8(f.kennwort));
        d->edMailAdr->setText("traeger@example.org");
        EXPECT_FALSE(d->ExportStarten());
        ASSERT_EQ(meldungen.size(), 1);
        // Only the beginning is compared, since the archive message goes on with a path that
        // differs from run to run.
        EXPECT_TRUE(meldungen.at(0).startsWith(QString::fromUtf8(f.meldung)))
            << meldungen.at(0).toStdString();
        EXPECT_TRUE(mails.isEmpty());
        // Only files are listed, so the folder "123456.zip" of the last case does not count and
        // the expected list is empty there too.
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), QStringList{});
    }
    meldungen.clear();
    auto d = dialog();
    // Right and list are still those of the last case, and no password is entered. The folder
    // message must nevertheless be the only one, so the folder is checked before the password.
    d->edOutputDir->setText(aus.filePath("fehlt"));
    EXPECT_FALSE(d->ExportStarten());
    EXPECT_EQ(meldungen, QStringList{"Falsches Ausgabeverzeichnis"});
}

// Every line of the six members, written down from the authority's column tables and read back by
// 7z and Python's csv. Base and extra data follow the main list's order (Berg without a class comes
// before 5a); a street without house number keeps the street (the exporter's street rule).
TEST_P(SchultraegerTest, EveryMemberLineMatchesItsColumnTable)
{
    listenIDs = {adler, berg};
    TSchultraegerExport e(&conn());
    TSchultraegerAuftrag a;
    a.ordner = aus.path();
    a.schulnr = 123456;
    a.schuelerAbfrage = liste(listenIDs);
    a.schuelerIDs = listenIDs;
    a.kennwortModus = pwmNone;
    ASSERT_TRUE(e.Ausfuehren(a)) << e.Fehler().toStdString();
    const auto inhalt = auspacken(e.Archiv(), "", entpackt.filePath("golden"));
    ASSERT_EQ(inhalt.size(), 6);
    const QString kopfAdler = QStringLiteral("Adler|Test|05.03.2010");
    const QString kopfBerg = QStringLiteral("Berg|Test|05.03.2010");
    const QMap<QString, QStringList> erwartet = {
        {"Jahrgaenge_123456.dat", {"InternKrz|StatistikKrz|Gliederung", "05|05|", "06|06|"}},
        {"Klassen_123456.dat",
         {"InternBez|StatistikBez|SonstigeBez|Jahrgang|Folgeklasse|Klassenlehrer|OrgForm|Klassenart|Gliederung|"
          "Fachklasse",
          traegerZeile(10, {{1, "4a"}, {2, "4a"}, {3, "Klasse 4a"}}),
          traegerZeile(10, {{1, "5a"}, {2, "5a"}, {3, "Klasse 5a"}, {4, "05"}})}},
        {"SchuelerBasisdaten_123456.dat",
         {{},
          traegerZeile(50, {{1, "Berg"}, {2, "Test"}, {3, "05.03.2010"}, {4, "w"}, {5, "8"}, {6, "12345"},
                            {7, "Musterstadt"}, {8, "Weg5"}, {19, "2021"}, {20, "1"}}),
          traegerZeile(50, {{1, "Adler"}, {2, "Test"}, {3, "05.03.2010"}, {4, "m"}, {5, "2"}, {6, "12345"},
                            {7, "Musterstadt"}, {8, "Hauptstr."}, {11, "katholisch"}, {12, "KR"}, {19, "2021"},
                            {20, "1"}, {21, "05"}, {22, "5a"}})}},
        {"SchuelerZusatzdaten_123456.dat",
         {"Nachname|Vorname|Geburtsdatum|Namenszusatz|Geburtsname|Geburtsort|Ortsteil|Telefon-Nr.|E-Mail|"
          "2. Staatsang.|Externe ID-Nr|Sportbefreiung|Fahrschülerart|Haltestelle|Einschulungsart|Entlassdatum|"
          "Entlassjahrgang|Datum Schulwechsel|",
          kopfBerg + "|von" + QString(15, u'|'), kopfAdler + "|von" + QString(15, u'|')}},
        {"SchuelerErzieher_123456.dat",
         {"Nachname|Vorname|Geburtsdatum|Erzieherart|Anrede 1.Person|Titel 1.Person|Nachname 1.Person|"
          "Vorname 1.Person|Anrede 2.Person|Titel 2.Person|Nachname 2.Person|Vorname 2.Person|Straße|PLZ|Ort|"
          "Ortsteil|E-Mail|Anschreiben",
          kopfAdler + "|Vater|||Eltern|Erwin|||||Ring7|12345|Musterstadt|||J",
          kopfBerg + "||||||||||Allee|||||N"}},
        {"SchuelerTelefonnummern_123456.dat",
         {"Nachname|Vorname|Geburtsdatum|Telefonnr.|Art", kopfAdler + "|0170 1|Mobil"}},
    };
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QByteArray roh = inhalt.value(it.key());
        EXPECT_TRUE(roh.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(roh.endsWith("\r\n"));
        // The last line ends with CR LF too, so the number of line ends equals the number of
        // lines, header included.
        EXPECT_EQ(roh.count("\r\n"), it.value().size());
        QStringList z = traegerCsv(roh);
        ASSERT_EQ(z.size(), it.value().size());
        if (it.value().at(0).isEmpty())
            z[0].clear(); // the base-data header is checked by the list test
        for (int i = 0; i < z.size(); ++i)
            EXPECT_EQ(z.at(i).toStdString(), it.value().at(i).toStdString()) << "Zeile " << i + 1;
    }
}

// Runs each TEST_P above once per database; the backend's name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SchultraegerTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The command line over a demo school: the password from a file, never as an argument.
TEST(SchultraegerCommandLine, WritesTheArchiveWithThePasswordFromAFile)
{
    QTemporaryDir d;
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, d.filePath("demo.sqlite"), &error) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error))
        << error.toStdString();
    const int schulnr = c.scalar("select SchulNr from EigeneSchule order by ID").toInt();
    // One student with status 2 for the single-student run, taken from the database because the
    // generated IDs are not fixed here.
    const qint64 id = c.scalar("select min(ID) from Schueler where Status=2").toLongLong();
    // Closed before ExchangeProgramm opens the same file through its own connection.
    c.close();
    QDir(d.path()).mkdir("aus");
    QFile pw(d.filePath("kennwort.txt"));
    // The file ends with CR LF while the archive is opened below with the bare password, so the
    // program must not take the line end as part of it.
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly) && pw.write("Demo!Kennwort\r\n") > 0);
    pw.close();

    // Both passes write to the same archive path, so the second must replace the first; unpacking
    // goes to a new folder in each pass.
    for (const QStringList &wahl : {QStringList{"--alle"}, QStringList{"--schueler", QString::number(id)}}) {
        QString ausText, errText;
        QTextStream aus(&ausText), err(&errText);
        const int rc = ExchangeProgramm(
            QStringList{"--db", d.filePath("demo.sqlite"), "schultraeger", "--ziel", d.filePath("aus"),
                        "--verschluesselung", "eigenes", "--kennwort-datei", d.filePath("kennwort.txt")} +
                wahl,
            aus, err);
        ASSERT_EQ(rc, 0) << errText.toStdString() << ausText.toStdString();
        const QString archiv = d.filePath(QStringLiteral("aus/%1.zip").arg(schulnr));
        EXPECT_TRUE(ausText.contains(archiv));
        EXPECT_FALSE(ausText.contains("Demo!Kennwort"));
        QTemporaryDir x;
        const auto inhalt = auspacken(archiv, "Demo!Kennwort", x.path());
        ASSERT_EQ(inhalt.size(), 6);
        const int zeilen =
            int(zeilenVon(inhalt.value(QStringLiteral("SchuelerBasisdaten_%1.dat").arg(schulnr))).size());
        // Only "--alle" is a single argument. The other choice names one student and must give two
        // lines, the header and that student.
        if (wahl.size() == 1)
            EXPECT_GT(zeilen, 30);
        else
            EXPECT_EQ(zeilen, 2);
        EXPECT_TRUE(QDir(d.filePath("aus")).entryList({"*.dat"}).isEmpty());
    }
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    // A password given as an argument must be refused as an unknown option, with return code 1.
    EXPECT_EQ(ExchangeProgramm({"--db", d.filePath("demo.sqlite"), "schultraeger", "--ziel",
                                d.filePath("aus"), "--alle", "--kennwort", "x"},
                               aus, err),
              1);
    EXPECT_TRUE(errText.contains("Unbekannte Angabe \"--kennwort\""));
}

// Renders the dialog with both encryption items for review when TESSIL_UI_SCREENSHOTS names a folder.
TEST_P(SchultraegerTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // One database is enough: the picture names do not contain the backend, so a second run would
    // only overwrite the first.
    if (ziel.isEmpty() || isMariaDb())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    for (int item : {0, 1}) {
        auto d = dialog();
        d->edOutputDir->setText("/home/schule/schultraeger");
        d->edMailAdr->setText("schultraeger@stadt.example");
        d->cbxCryptOpt->setCurrentIndex(item);
        if (item == 1)
            d->edKennw->setText("Kennwort");
        d->resize(1000, 560);
        d->show();
        // Lets the pending layout and paint events run, so that the picture shows the dialog in
        // its final size.
        QApplication::processEvents();
        EXPECT_TRUE(d->grab().save(QDir(ziel).filePath(
            QStringLiteral("schultraeger-%1.png").arg(item == 0 ? "standard" : "individuell"))));
    }
}

} // namespace schultraegertest
