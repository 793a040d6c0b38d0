// The grade-module export against the in-process ovrak-server over HTTPS on a demo school: the
// server's selection of a teacher's grades, the run (file names, failures per teacher, no plain
// JSON in the output folder, the round trip through decryption and import), the dialog offscreen
// with mails through an SMTP sink, and the command line.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "core/util/mycryptutils.h"
#include "exports/exportbefehl.h"
#include "exports/grademodule/notenexportdialog.h"
#include "exports/grademodule/notenmodulexport.h"
#include "exports/tests/nm3openssl.h"
#include "platform/tests/smtpsink.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Serves as path segment in the create route and the teacher route, as the client's schema and as
// the folder name under "zvq", so it must stay plain ASCII without characters that a URL would
// escape.
constexpr const char *kSchema = "notenschule";
// ASCII only: the openssl cross-check passes it as Latin-1 bytes, which for ASCII equal the UTF-8
// bytes.
const QString kKennwort = QStringLiteral("Test-Notendatei-1");

// A file that cannot be opened reads as empty, just like an empty file. Callers therefore compare
// with content that is known not to be empty, or assert on the decryption.
QByteArray lesen(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Searches subfolders and hidden files too, so a leftover temporary file shows up wherever it
// lies. Folders themselves are not listed. The sort is needed because QDirIterator promises no
// order and the tests compare whole lists.
QStringList dateienIn(const QString &ordner)
{
    QStringList out;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(ordner).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Lets two answers fetched at different moments be compared. The object is taken by value, so the
// caller's document keeps its "erstellt".
QJsonObject ohneZeit(QJsonObject o)
{
    o.remove(QStringLiteral("erstellt"));
    return o;
}

// One demo school on a server for the whole suite.
struct Umgebung
{
    // Declared first and so destroyed last: the database connection and the client are gone before
    // the server goes down.
    test::TestServer server;
    db::Connection c;
    rest::TTessilRESTHandler client;
    // Empty means the school is ready. A constructor cannot use ASSERT_*, so the reason is kept
    // here and SetUp() fails every test with it.
    QString fehler;

    Umgebung()
    {
        if (!server.start(&fehler))
            return;
        // The schema is created through the HTTP route, then its database is opened directly by
        // way of the registry entry. The tests can thus change rows with SQL and ask the running
        // server what it makes of them.
        auto res = server.rootClient()->Post(std::string("/api/schema/root/create/") + kSchema,
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ovrak::SchemaEntry entry;
        // The order matters: the response must exist before its status is read, and find() must
        // fill the entry before open() uses it.
        if (!res || res->status != 200 ||
            !server.server().registry().find(QString::fromLatin1(kSchema), &entry) ||
            !server.server().databases().open(entry, c)) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        // Year and section must match what lauf(), umgebung() and the expected "_2024_2" file
        // names use.
        ovrak::DemoOptions o;
        o.students = 120;
        o.schoolYear = 2024;
        o.section = 2;
        if (!::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
            return;
        // The port and the certificate file belong to the running server, so the client can only
        // be set up after start() has succeeded.
        client.AddTrustedCaFile(server.server().certificateFile());
        client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        client.FSchema = QString::fromLatin1(kSchema);
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
    }

    // A failed request or a status other than 200 gives an empty object. To a caller that looks
    // like an answer without grades, so a test that expects a row to be missing must also show
    // that the row is there otherwise.
    QJsonObject route(qint64 id)
    {
        auto res = server.rootClient()->Get(
            QStringLiteral("/db/%1/zvq/lehrer/%2").arg(QLatin1String(kSchema)).arg(id).toStdString());
        if (!res || res->status != 200)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
    }

    // A teacher with grade rows in the current term, and one of those rows.
    qint64 lehrerMitNoten(qint64 *leistung = nullptr)
    {
        db::ResultSet rs;
        // The conditions repeat those the server test switches one by one, so the row found here
        // is one the route should return. EigeneSchule narrows it to the school's current section,
        // and teachers are joined by Kuerzel because the grade row holds no teacher ID. The fixed
        // order makes every call pick the same row as long as the data is unchanged.
        c.select(
            QStringLiteral("select L.ID, K.ID from SchuelerLeistungsdaten L "
                           "join SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID "
                           "join EigeneSchule E on E.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID "
                           "join Schueler S on S.ID=A.Schueler_ID "
                           "join K_Lehrer K on K.Kuerzel=L.Fachlehrer "
                           "where A.WechselNr=0 and L.AufZeugnis='+' and S.Status=2 and S.Gesperrt='-' "
                           "and L.VorherAbgeschl='-' and (L.Hochrechnung=0 or L.Hochrechnung is null) "
                           "order by K.ID, L.ID"),
            rs);
        // 0 stands for "none found" and leaves *leistung untouched; callers that depend on the row
        // assert that the ID is above 0.
        if (rs.rows.isEmpty())
            return 0;
        if (leistung)
            *leistung = rs.rows.first().value(0).toLongLong();
        return rs.rows.first().value(1).toLongLong();
    }
};

// Changes to the shared school outlive the test that makes them, so a test has to put back what it
// alters. Folders and captured messages belong to the fixture object and are new for each test.
class Notenmodul : public ::testing::Test
{
protected:
    static inline std::unique_ptr<Umgebung> s_u;
    // googletest calls this once per test suite. NotenDialog inherits it but counts as a suite of
    // its own, so it gets a fresh server and school.
    static void SetUpTestSuite() { s_u = std::make_unique<Umgebung>(); }
    static void TearDownTestSuite() { s_u.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_u->fehler.isEmpty()) << s_u->fehler.toStdString();
        ASSERT_TRUE(ausgabe.isValid() && privat.isValid());
        // Dialogs would wait for a click that never comes in an offscreen run. The handler records
        // the text and answers with the default for the buttons offered.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen << text;
            return util::DefaultMessageDialogResult(buttons);
        });
        util::SetMessageListHandler([this](const QStringList &lines, const QString &caption) {
            listenTitel = caption;
            liste = lines;
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture's address, so they must be removed before the object
        // is destroyed.
        util::SetMessageDialogHandler({});
        util::SetMessageListHandler({});
    }

    // The connection is a parameter so that a test can pair a local database of its own with the
    // suite's server: teacher names then come from one and grades from the other.
    TNotenmodulExport lauf(db::Connection &c, const QString &ordner)
    {
        TNotenmodulExport l(c, s_u->client);
        l.Schulform = QStringLiteral("GY");
        l.Schuljahr = 2024;
        l.Abschnitt = 2;
        l.Ordner = ordner;
        l.Kennwort = kKennwort;
        l.ArbeitsOrdner = privat.path();
        return l;
    }

    // Two separate folders: "ausgabe" must end up with finished files only, while "privat" is the
    // working folder and must be empty again after a run.
    QTemporaryDir ausgabe, privat;
    QStringList meldungen, liste;
    QString listenTitel;
};

// The server's selection: a row leaves the answer by each of its conditions; a deleted but
// unlocked student stays.
TEST_F(Notenmodul, ServerWaehltDieFachlehrerNotenDesAbschnitts)
{
    db::Connection &c = s_u->c;
    qint64 leistung = 0;
    const qint64 lehrer = s_u->lehrerMitNoten(&leistung);
    ASSERT_GT(lehrer, 0);
    // Some cases change the student instead of the grade row, so the student's ID is looked up
    // through the section the row belongs to.
    const qint64 schueler =
        c.scalar(QStringLiteral(
                     "select A.Schueler_ID from SchuelerLeistungsdaten L join SchuelerLernabschnittsdaten A "
                     "on A.ID=L.Abschnitt_ID where L.ID=?"),
                 {leistung})
            .toLongLong();
    // Asks the server anew on each call, so it sees the SQL change made just before.
    auto enthalten = [&] {
        const QJsonObject o = s_u->route(lehrer);
        for (const QJsonValue &v : o.value(QStringLiteral("leistungen")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == leistung)
                return true;
        return false;
    };
    // Each statement takes one ID as its parameter. A null "zurueck" marks the case whose old
    // value is only known at run time; "bleibt" says whether the row is still expected after the
    // change.
    struct Fall
    {
        const char *was, *aendern, *zurueck;
        bool bleibt;
    };
    // Undoing the Hochrechnung case writes 0 even if the field was null before; lehrerMitNoten()
    // accepts both values alike, so later tests still find the row.
    const Fall faelle[] = {
        {"nicht auf dem Zeugnis", "update SchuelerLeistungsdaten set AufZeugnis='-' where ID=?",
         "update SchuelerLeistungsdaten set AufZeugnis='+' where ID=?", false},
        {"Hochrechnung", "update SchuelerLeistungsdaten set Hochrechnung=1 where ID=?",
         "update SchuelerLeistungsdaten set Hochrechnung=0 where ID=?", false},
        // one grade level per year, second of two sections: subjects completed earlier stay out
        {"vorher abgeschlossen", "update SchuelerLeistungsdaten set VorherAbgeschl='+' where ID=?",
         "update SchuelerLeistungsdaten set VorherAbgeschl='-' where ID=?", false},
        {"andere Lehrkraft", "update SchuelerLeistungsdaten set Fachlehrer='ZZZ' where ID=?", nullptr, false},
        {"gesperrter Schüler", "update Schueler set Gesperrt='+' where ID=?",
         "update Schueler set Gesperrt='-' where ID=?", false},
        {"Abgänger", "update Schueler set Status=8 where ID=?", "update Schueler set Status=2 where ID=?",
         false},
        {"gelöschter Schüler", "update Schueler set Geloescht='+' where ID=?",
         "update Schueler set Geloescht='-' where ID=?", true},
    };
    // Read before the loop, because the "andere Lehrkraft" case overwrites this field with ZZZ and
    // needs the old value for the way back.
    const QString kuerzel =
        c.scalar(QStringLiteral("select Fachlehrer from SchuelerLeistungsdaten where ID=?"), {leistung})
            .toString();
    // The baseline: without it, a route that fails altogether would pass every case that expects
    // the row to be gone.
    ASSERT_TRUE(enthalten());
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // The blank after "Schueler" decides: "update SchuelerLeistungsdaten ..." begins with the
        // same letters but must get the grade row's ID, not the student's.
        const bool schuelerZeile = QString::fromLatin1(f.aendern).contains(QLatin1String("update Schueler "));
        const QVariant id = schuelerZeile ? QVariant(schueler) : QVariant(leistung);
        ASSERT_TRUE(c.execute(QString::fromLatin1(f.aendern), {id}));
        EXPECT_EQ(enthalten(), f.bleibt);
        if (f.zurueck)
            ASSERT_TRUE(c.execute(QString::fromLatin1(f.zurueck), {id}));
        else
            ASSERT_TRUE(c.execute(QStringLiteral("update SchuelerLeistungsdaten set Fachlehrer=? where ID=?"),
                                  {kuerzel, leistung}));
        // Shows that the row vanished because of this one change, and that the next case starts
        // from the full selection again.
        EXPECT_TRUE(enthalten());
    }
    const QJsonObject o = s_u->route(lehrer);
    EXPECT_EQ(o.value("schuljahresabschnitt").toObject().value("jahr").toInt(), 2024);
    const QJsonObject erste = o.value("leistungen").toArray().first().toObject();
    for (const char *feld :
         {"fach", "kursart", "note", "fehlstunden", "fehlstundenUnentschuldigt", "bemerkung"})
        EXPECT_TRUE(erste.contains(QLatin1String(feld))) << feld;
    EXPECT_FALSE(o.value("schueler").toArray().isEmpty());
}

// Every teacher of the demo school: one ".nm3" each in the output folder and nothing else; each
// decrypts to the server's document (with mark and CR LF), which the import keeps as it is.
TEST_F(Notenmodul, RundreiseUeberAlleLehrkraefte)
{
    db::ResultSet rs;
    ASSERT_TRUE(
        s_u->c.select(QStringLiteral("select ID, Kuerzel from K_Lehrer where Sichtbar='+' order by ID"), rs));
    QList<qint64> ids;
    QStringList erwartet;
    for (const QVariantList &r : rs.rows) {
        // IDs stay in database order, since they are matched by index with l.Dateien further down.
        // The expected names are sorted separately to fit dateienIn().
        ids << r.value(0).toLongLong();
        erwartet << r.value(1).toString() + QStringLiteral("_2024_2.nm3");
    }
    erwartet.sort();
    TNotenmodulExport l = lauf(s_u->c, ausgabe.path());
    ASSERT_TRUE(l.Ausfuehren(ids));
    EXPECT_TRUE(l.FehlerMeldungen.isEmpty()) << l.FehlerMeldungen.join('\n').toStdString();
    EXPECT_EQ(l.AnzahlDateien, ids.size());
    EXPECT_EQ(l.Zusammenfassung(), QStringLiteral("Es wurden %1 Notendateien erzeugt").arg(ids.size()));
    EXPECT_EQ(dateienIn(ausgabe.path()), erwartet);
    EXPECT_TRUE(dateienIn(privat.path()).isEmpty()) << "the plain JSON is gone";

    // The import stores its files per schema below the server's data folder, and the test reads
    // them there directly.
    const QString importOrdner = s_u->server.dataFolder() + QStringLiteral("/zvq/") + QLatin1String(kSchema);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        QByteArray klar;
        // Dateien[i] is taken as the file of ids[i]. That holds only if no teacher failed, which
        // the checks on messages and file count above cover.
        ASSERT_TRUE(util::TMyCryptUtils::DecryptAES256(lesen(l.Dateien[i]), kKennwort, klar));
        ASSERT_TRUE(klar.startsWith("\xEF\xBB\xBF"));
        // Every CR LF contains one LF, so equal counts mean that no line ends in a bare LF.
        EXPECT_EQ(klar.count("\r\n"), klar.count("\n"));
        // the same bytes through openssl: vector in front, CFB-128, padding of 1 to 16 bytes
        const QByteArray nm3 = lesen(l.Dateien[i]);
        // One block for the vector plus the padded text. With 100 bytes of text, 100 / 16 = 6, so
        // 16 * 8 = 128: 16 for the vector, 100 of text, 12 of padding. With 96 bytes it is 128 as
        // well, as a full block of 16 is then added.
        EXPECT_EQ(nm3.size(), 16 * (klar.size() / 16 + 2));
        bool ok = false;
        EXPECT_EQ(nm3openssl::entschluesseln(nm3, kKennwort.toLatin1(), &ok), klar);
        EXPECT_TRUE(ok);
        // Skips the three bytes of the mark; the rest is both parsed here and sent to the import
        // as it stands.
        const QByteArray text = klar.mid(3);
        const QJsonObject datei = QJsonDocument::fromJson(text).object();
        // The route is asked a second time, so its answer carries its own creation time and both
        // sides drop that field.
        EXPECT_EQ(ohneZeit(datei), ohneZeit(s_u->route(ids[i])));
        QByteArray falsch;
        // A wrong key can by chance leave an ending that looks like valid padding, so a return of
        // true alone is accepted. Only getting the real text back fails the test.
        EXPECT_FALSE(
            util::TMyCryptUtils::DecryptAES256(lesen(l.Dateien[i]), QStringLiteral("anders"), falsch) &&
            falsch == klar);
        if (i < 2) {
            // Emptied before each import, so that the single file found afterwards must come from
            // this one.
            QDir(importOrdner).removeRecursively();
            ASSERT_TRUE(s_u->client.ZVQImport(QString::fromUtf8(text)));
            const QStringList gespeichert = dateienIn(importOrdner);
            ASSERT_EQ(gespeichert.size(), 1);
            // Compared with "erstellt" included, since the import received exactly this document
            // and did not fetch a new one.
            EXPECT_EQ(QJsonDocument::fromJson(lesen(importOrdner + QLatin1Char('/') + gespeichert.first()))
                          .object(),
                      datei);
        }
    }
}

// A teacher the server does not know, a name that would leave the folder, a target that cannot be
// written and a suffix: one line each, the others still get their file.
TEST_F(Notenmodul, FehlerJeLehrkraftUndDateinamen)
{
    const qint64 echt = s_u->lehrerMitNoten();
    QTemporaryDir lokal;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, lokal.filePath("lokal.sqlite"), &error)) << error.toStdString();
    const qint64 zweiter = echt + 1;
    // The parameters follow the order of the three rows: XYZ gets 999999, MEI gets the ID of a
    // teacher the server has grades for, and ".." gets the ID after it. The short names exist only
    // in this local school, while the server is asked by ID.
    ASSERT_TRUE(
        c.execute(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar) values "
                                 "(?, 'XYZ', 'Unbekannt', 'Ulla', '+'), (?, 'MEI', 'Meier', 'Mia', '+'), "
                                 "(?, '..', 'Punkt', 'Paul', '+')"),
                  {999999, echt, zweiter}));
    // the target name of the third is taken by a folder: the encryption cannot write it
    TNotenmodulExport l = lauf(c, ausgabe.path());
    l.Suffix = QStringLiteral("_A");
    ASSERT_TRUE(QDir(ausgabe.path()).mkpath(QStringLiteral("MEI_A_2024_2.nm3")));
    // The result is true although both teachers fail: false is kept for runs refused at the start.
    // Failures of single teachers are found in FehlerMeldungen, in the order of the IDs passed.
    ASSERT_TRUE(l.Ausfuehren({999999, echt}));
    EXPECT_EQ(l.AnzahlDateien, 0);
    ASSERT_EQ(l.FehlerMeldungen.size(), 2) << l.FehlerMeldungen.join('\n').toStdString();
    EXPECT_TRUE(l.FehlerMeldungen[0].contains(QStringLiteral("für ID=999999: 404")));
    EXPECT_TRUE(l.FehlerMeldungen[1].contains(QStringLiteral("nicht verschlüsselt")));
    // Frees the name, because the last run with the suffix "_A" has to write a file there.
    QDir(ausgabe.path()).rmdir(QStringLiteral("MEI_A_2024_2.nm3"));

    l.Suffix = QString();
    // The same object runs again, and its count and messages start afresh: one file and two
    // messages, not the sum with the first run. The bad name comes first, so the file for MEI also
    // proves that the run goes on after a failure.
    ASSERT_TRUE(l.Ausfuehren({zweiter, 999999, echt}));
    EXPECT_EQ(l.AnzahlDateien, 1);
    ASSERT_EQ(l.FehlerMeldungen.size(), 2);
    EXPECT_TRUE(l.FehlerMeldungen[0].contains(QStringLiteral("kein gültiger Dateiname")));
    l.Suffix = QStringLiteral("_A");
    ASSERT_TRUE(l.Ausfuehren({echt}));
    // In sorted order "MEI_2024_2" precedes "MEI_A_2024_2", since digits sort before letters. The
    // suffix keeps the second file from replacing the first.
    EXPECT_EQ(dateienIn(ausgabe.path()), QStringList({"MEI_2024_2.nm3", "MEI_A_2024_2.nm3"}));
    EXPECT_TRUE(dateienIn(privat.path()).isEmpty());
    for (const QString &m : l.FehlerMeldungen)
        EXPECT_FALSE(m.contains(kKennwort));

    // refused before anything is tried
    struct Fall
    {
        QString ordner, schulform;
        QList<qint64> ids;
        QString meldung;
    };
    // Each entry breaks one condition and meets the others, so the message can be traced to that
    // condition: the first two pass a valid teacher, the third an existing folder.
    const QList<Fall> abgelehnt = {
        {QString(), "GY", {echt}, "Bitte wählen Sie ein Ausgabeverzeichnis aus."},
        {ausgabe.filePath("fehlt"), "GY", {echt}, "Das gewählte Ausgabeverzeichnis existiert nicht."},
        {ausgabe.path(), "GY", {}, "Es wurden keine Lehrkräfte ausgewählt."},
    };
    for (const Fall &f : abgelehnt) {
        TNotenmodulExport k = lauf(c, f.ordner);
        k.Schulform = f.schulform;
        EXPECT_FALSE(k.Ausfuehren(f.ids));
        EXPECT_EQ(k.FehlerMeldungen, QStringList{f.meldung});
    }
    // Still the two files from the runs above: the refused runs have added nothing.
    EXPECT_EQ(dateienIn(ausgabe.path()).size(), 2);
}

// Adds the global objects the dialog works with and a mail server that only collects. The sink is
// a member, so each test starts with an empty list of mails.
class NotenDialog : public Notenmodul
{
protected:
    void SetUp() override
    {
        Notenmodul::SetUp();
        // Must match the SMTP user name and password given to MtnUser below, as the login is
        // switched on.
        sink.user = "sekretariat";
        sink.password = "Smtp-Geheim-7";
        createSkrivoWrapper();
        createTessilSettings();
        createMtnUser();
        TSchulEmailDaten &s = TessilSettings->FEmailDaten;
        s.SMTPMail = true;
        s.SMTPServer = QStringLiteral("127.0.0.1");
        s.SMTPPort = sink.port();
        s.SMTP_Login = true;
        // Borrowed from the suite's school; the settings are destroyed in TearDown(), well before
        // the school is.
        TessilSettings->FConnection = &s_u->c;
        rest::TBenutzerEmailDaten &u = MtnUser->EMailDaten();
        u.Adresse = QStringLiteral("buero@schule.test");
        u.Name = QStringLiteral("Büro");
        u.SMTPUsername = QStringLiteral("sekretariat");
        u.SMTPPassword = QStringLiteral("Smtp-Geheim-7");
    }
    void TearDown() override
    {
        // Takes the globals down in the reverse order of their creation, and the base fixture
        // last.
        destroyMtnUser();
        destroyTessilSettings();
        destroySkrivoWrapper();
        Notenmodul::TearDown();
    }

    TNotenExportUmgebung umgebung(const QString &schulform)
    {
        TNotenExportUmgebung u;
        // Captured by value: the callback is called long after the reference passed to this
        // function may have ended. The other lambdas need no capture, as s_u is static.
        u.schulform = [schulform] { return schulform; };
        u.aktSchuljahr = [] { return 2024; };
        u.aktAbschnitt = [] { return 2; };
        u.anzahlAbschnitte = [] { return 2; };
        u.client = [] { return &s_u->client; };
        u.smtpMail = [] { return true; };
        u.dienstlicheAdresse = [] { return false; };
        u.downloadSeite = [] { return QStringLiteral("https://download.example"); };
        u.kennwort = kKennwort;
        u.arbeitsOrdner = privat.path();
        return u;
    }

    // The items of teachers with and without a private address.
    int zeileVon(TFrm_NotenExpOrt &d, qint64 id)
    {
        // Looks for the teacher ID stored in the item's user data, so it does not depend on how
        // the list is sorted. An ID that is not listed gives -1, for which QListWidget::item()
        // returns null; callers pass IDs of teachers shown in the list.
        for (int i = 0; i < d.chlbxLehrer->count(); ++i)
            if (d.chlbxLehrer->item(i)->data(Qt::UserRole).toLongLong() == id)
                return i;
        return -1;
    }

    testsmtp::SmtpSink sink;
};

TEST_F(NotenDialog, PruefungenAuswahlUndMailsMitAnhang)
{
    TFrm_NotenExpOrt d(&s_u->c, umgebung(QStringLiteral("GY")));
    d.FormShow();
    ASSERT_GT(d.chlbxLehrer->count(), 3);
    EXPECT_EQ(d.slKuerzel.size(), d.chlbxLehrer->count());
    EXPECT_TRUE(d.memEMailText->toPlainText().contains(QStringLiteral("\"https://download.example\"")));
    EXPECT_TRUE(d.memEMailText->toPlainText().startsWith(QStringLiteral("Anbei die Notendatei")));

    // the start checks, in their order
    struct Fall
    {
        QString ordner;
        const char *meldung;
    };
    // In the last case the folder exists and nothing is ticked yet, so the check for teachers is
    // the one that answers. The ticks are set only after this loop.
    const Fall faelle[] = {{QString(), "Bitte wählen Sie ein Ausgabeverzeichnis aus."},
                           {ausgabe.filePath("fehlt"), "Das gewählte Ausgabeverzeichnis existiert nicht."},
                           {ausgabe.path(), "Es wurden keine Lehrkräfte ausgewählt."}};
    for (const Fall &f : faelle) {
        meldungen.clear();
        d.edCopyDir->setText(f.ordner);
        d.btnStArtClick();
        EXPECT_EQ(meldungen, QStringList{QString::fromUtf8(f.meldung)});
    }

    // one highlighted item: "Ausgewählte aktivieren" ticks every item; "Komplement" only moves the highlight
    d.chlbxLehrer->item(1)->setSelected(true);
    TFrm_NotenExpOrt::Anwenden(d.chlbxLehrer, TFrm_NotenExpOrt::Auswahl::AusgewaehlteAn);
    for (int i = 0; i < d.chlbxLehrer->count(); ++i)
        EXPECT_EQ(d.chlbxLehrer->item(i)->checkState(), Qt::Checked);
    // Item 1 was the only one highlighted, so now all the others are. The ticks stay, which the
    // next step needs.
    TFrm_NotenExpOrt::Anwenden(d.chlbxLehrer, TFrm_NotenExpOrt::Auswahl::Komplement);
    EXPECT_FALSE(d.chlbxLehrer->item(1)->isSelected());
    EXPECT_TRUE(d.chlbxLehrer->item(0)->isSelected());
    EXPECT_EQ(d.chlbxLehrer->item(0)->checkState(), Qt::Checked);
    // Works on highlighted items only: item 0 loses its tick, while item 1, no longer highlighted,
    // keeps it.
    TFrm_NotenExpOrt::Anwenden(d.chlbxLehrer, TFrm_NotenExpOrt::Auswahl::AusgewaehlteAus);
    EXPECT_EQ(d.chlbxLehrer->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(d.chlbxLehrer->item(0)->checkState(), Qt::Unchecked);
    // Clears the remaining tick on item 1, which could otherwise add a fourth file to the run
    // below.
    TFrm_NotenExpOrt::Anwenden(d.chlbxLehrer, TFrm_NotenExpOrt::Auswahl::AlleAus);

    // three teachers: with a private address, with only the school address, with none
    db::ResultSet rs;
    ASSERT_TRUE(s_u->c.select(
        QStringLiteral("select ID, Email, EMailDienstlich, Kuerzel from K_Lehrer where Sichtbar='+' "
                       "order by ID"),
        rs));
    qint64 privatId = 0, dienstId = 0, ohneId = 0;
    QString privatAdresse, dienstAdresse, privatKuerzel;
    for (const QVariantList &r : rs.rows) {
        const bool p = !r.value(1).toString().isEmpty(), s = !r.value(2).toString().isEmpty();
        // Keeps the first teacher with a private address and the first with only a school address,
        // but the last one without any. 0 means not found and is caught by the assert after the
        // loop.
        if (p && !privatId) {
            privatId = r.value(0).toLongLong();
            privatAdresse = r.value(1).toString();
            privatKuerzel = r.value(3).toString();
        } else if (!p && s && !dienstId) {
            dienstId = r.value(0).toLongLong();
            dienstAdresse = r.value(2).toString();
        } else if (!p && !s)
            ohneId = r.value(0).toLongLong();
    }
    ASSERT_TRUE(privatId && dienstId && ohneId) << "the demo gives every kind of teacher";
    for (qint64 id : {privatId, dienstId, ohneId})
        d.chlbxLehrer->item(zeileVon(d, id))->setCheckState(Qt::Checked);

    QTemporaryDir mitLeer;
    const QString ordner = mitLeer.filePath(QStringLiteral("Noten mit Leerzeichen"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    d.edCopyDir->setText(ordner);
    // Three files but two mails: the teacher without an address gets the file only, and that is
    // not reported as an error. With dienstlicheAdresse false, the private address is used and the
    // school address steps in where it is empty.
    d.chbxEMail->setChecked(true);
    meldungen.clear();
    d.btnStArtClick();
    EXPECT_EQ(d.LetzteAnzahlDateien, 3);
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Es wurden 3 Notendateien erzeugt")});
    EXPECT_TRUE(d.LetzteFehler.isEmpty()) << d.LetzteFehler.join('\n').toStdString();
    // An assert, because the next lines index into the list.
    ASSERT_EQ(sink.mails.size(), 2);
    EXPECT_EQ(sink.mails[0].recipients, QList<QByteArray>{"<" + privatAdresse.toUtf8() + ">"});
    EXPECT_EQ(sink.mails[1].recipients, QList<QByteArray>{"<" + dienstAdresse.toUtf8() + ">"});
    EXPECT_EQ(dateienIn(ordner).size(), 3);
    EXPECT_TRUE(dateienIn(privat.path()).isEmpty());

    // the attachment, read by Python's mail parser, is the file to the byte
    const QString roh = mitLeer.filePath(QStringLiteral("mail.eml"));
    {
        QFile f(roh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sink.mails[0].data);
    }
    QProcess py;
    // The script prints the attachment's name, a line feed and then the decoded bytes. The flush
    // in between is needed because the name goes through Python's text layer and the bytes
    // straight to the buffer below it; without it the name could come out last.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import email,sys\nm=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                             "a=[p for p in m.walk() if p.get_filename()]\n"
                             "sys.stdout.write(a[0].get_filename()+'\\n');sys.stdout.flush()\n"
                             "sys.stdout.buffer.write(a[0].get_payload(decode=True))"),
              roh});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QByteArray aus = py.readAllStandardOutput();
    // Only the first line feed separates name and content; the encrypted bytes may contain more of
    // them.
    const qsizetype nl = aus.indexOf('\n');
    const QString name = privatKuerzel + QStringLiteral("_2024_2.nm3");
    EXPECT_EQ(QString::fromUtf8(aus.left(nl)), name);
    EXPECT_EQ(aus.mid(nl + 1), lesen(QDir(ordner).filePath(name)));
    EXPECT_TRUE(sink.mails[0].data.contains("Subject: Tessil-Notendatei"));
    d.FormCloseQuery();
}

// BA takes the file route: keyed ".zvq" files from the school database, no server call, no mail,
// and the summary of grade rows and students.
TEST_F(NotenDialog, SchulformBASchreibtZvqDateien)
{
    TNotenExportUmgebung u = umgebung(QStringLiteral("BA"));
    // A null client: this route has to manage without the server, so the run must never use the
    // pointer.
    u.client = [] { return static_cast<rest::TTessilRESTHandler *>(nullptr); };
    u.vorlage = QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/ZVQ.sqlite");
    TFrm_NotenExpOrt d(&s_u->c, u);
    d.FormShow();
    const qint64 echt = s_u->lehrerMitNoten();
    ASSERT_GT(echt, 0);
    d.chlbxLehrer->item(zeileVon(d, echt))->setCheckState(Qt::Checked);
    // Ticked on purpose, so that the empty sink at the end shows that this route sends no mail
    // even when asked to.
    d.chbxEMail->setChecked(true);
    d.edCopyDir->setText(ausgabe.path());
    d.btnStArtClick();
    EXPECT_EQ(d.LetzteAnzahlDateien, 1) << d.LetzteFehler.join(QLatin1Char('\n')).toStdString();
    const QStringList dateien = dateienIn(ausgabe.path());
    ASSERT_EQ(dateien.size(), 1);
    EXPECT_TRUE(dateien[0].endsWith(QLatin1String("_2024_2.zvq")));
    ASSERT_EQ(meldungen.size(), 1);
    // Only the beginning and the end are compared, as the numbers in between depend on the demo
    // data.
    EXPECT_TRUE(meldungen[0].startsWith(QLatin1String("Es wurden "))) << meldungen[0].toStdString();
    EXPECT_TRUE(meldungen[0].endsWith(QStringLiteral(" Schülern exportiert"))) << meldungen[0].toStdString();
    EXPECT_TRUE(sink.mails.isEmpty());
}

TEST_F(Notenmodul, Befehlszeile)
{
    const qint64 echt = s_u->lehrerMitNoten();
    const QString kuerzel =
        s_u->c.scalar(QStringLiteral("select Kuerzel from K_Lehrer where ID=?"), {echt}).toString();
    // The password reaches the command through the environment, not through an argument.
    // ExportProgramm() runs in this process, so the variable is removed again right after the call
    // to keep it from other tests.
    qputenv("TESSIL_SERVER_KENNWORT", s_u->server.rootPassword().toUtf8());
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    const QStringList basis = {QStringLiteral("--db"),
                               s_u->c.params().database,
                               QStringLiteral("notenmodul"),
                               QStringLiteral("--ordner"),
                               ausgabe.path(),
                               QStringLiteral("--server"),
                               s_u->client.FServer,
                               QStringLiteral("--schema"),
                               QString::fromLatin1(kSchema),
                               QStringLiteral("--benutzer"),
                               QStringLiteral("root"),
                               QStringLiteral("--ca"),
                               s_u->server.server().certificateFile()};
    // the installation's grade-file password is the build tree's test value here
    const int rc = ExportProgramm(basis + QStringList{QStringLiteral("--lehrer"), QString::number(echt),
                                                      QStringLiteral("--suffix"), QStringLiteral("_B")},
                                  aus, err);
    // QTextStream buffers its output, so the strings are complete only after the flush.
    aus.flush();
    err.flush();
    qunsetenv("TESSIL_SERVER_KENNWORT");
    EXPECT_EQ(rc, 0) << errText.toStdString();
    EXPECT_TRUE(ausText.contains(QStringLiteral("Es wurden 1 Notendateien erzeugt")))
        << ausText.toStdString();
    // The suffix stands between the Kuerzel and the year, as in the runs of the export class.
    const QString datei = ausgabe.filePath(kuerzel + QStringLiteral("_B_2024_2.nm3"));
    EXPECT_TRUE(QFile::exists(datei));
    EXPECT_FALSE(ausText.contains(s_u->server.rootPassword()));
    // An ID that is not a number must end in an exit code other than 0.
    EXPECT_NE(ExportProgramm(basis + QStringList{QStringLiteral("--lehrer"), QStringLiteral("x1")}, aus, err),
              0);
}

// Renders both option pages of the dialog for review when TESSIL_UI_SCREENSHOTS names a folder.
TEST_F(NotenDialog, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    TFrm_NotenExpOrt d(&s_u->c, umgebung(QStringLiteral("GY")));
    d.FormShow();
    // Only shown in the picture; no export is started here, so the folder need not exist.
    d.edCopyDir->setText(QStringLiteral("/home/schule/Notenmodul"));
    // Ticks items 0, 3, 6 and so on. Item 1 is then highlighted without a tick, so the picture
    // shows both states side by side.
    for (int i = 0; i < d.chlbxLehrer->count(); i += 3)
        d.chlbxLehrer->item(i)->setCheckState(Qt::Checked);
    d.chlbxLehrer->item(1)->setSelected(true);
    d.resize(1000, 640);
    d.show();
    for (const auto &[seite, name] : {std::pair{0, "allgemein"}, std::pair{2, "mailtext"}}) {
        d.pcOptionen->setCurrentIndex(seite);
        // Lets Qt handle the pending layout and paint events after the page change before the
        // window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().save(
            QDir(ziel).filePath(QStringLiteral("notenexport-%1.png").arg(QLatin1String(name)))));
    }
}

} // namespace
