// The grade-module import against the in-process ovrak-server over HTTPS: ".nm3" files made by the
// openssl command line (so an outside tool checks the file format), a ".json" with a byte-order
// mark and umlauts, failures per file, nothing written beside the chosen files, and the command line.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/util/secrets.h"
#include "exports/exportbefehl.h"
#include "exports/grademodule/notenmodulimport.h"
#include "exports/tests/nm3openssl.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace nmimport_test {

// The schema that Umgebung creates, the client and the command line log in to, and importOrdner()
// uses as a folder name. The text of kJson repeats it as a literal, so both have to change
// together.
constexpr const char *kSchema = "notenimport";

// A file that can't be opened and an empty file both give an empty array, so callers have to
// compare with the expected content.
QByteArray lesen(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The function returns void because ASSERT_TRUE needs that. A failed open marks the test as failed
// but leaves only this helper; the calling test runs on. The destructor of f closes the file, so
// its bytes are on disk when the caller goes on.
void schreiben(const QString &fn, const QByteArray &b)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Paths are relative to the folder and sorted, since QDirIterator promises no order; two listings
// can therefore be compared directly. Hidden files and subfolders count too, so a stray temporary
// file would show up. A folder that doesn't exist gives an empty list.
QStringList dateienIn(const QString &ordner)
{
    QStringList out;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(ordner).relativeFilePath(it.next());
    out.sort();
    return out;
}

using nm3openssl::schluessel;

// An ".nm3" file written by openssl: the plain text padded here, a fixed vector in front.
QByteArray nm3MitOpenssl(const QByteArray &klar, const QByteArray &kennwort)
{
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    QByteArray daten = klar;
    // p is 1 to 16, never 0: 30 bytes get two bytes of value 2, and 32 bytes get a whole block of
    // sixteen bytes of value 16. The last byte therefore tells how much to cut off.
    const int p = 16 - int(klar.size() % 16);
    daten.append(p, char(p));
    QProcess ossl;
    // The key goes in as hex with -K, so openssl derives nothing from a password and writes no
    // salt header. With -nopad the output is as long as the input.
    ossl.start(QStringLiteral("openssl"),
               {QStringLiteral("enc"), QStringLiteral("-aes-256-cfb"), QStringLiteral("-nopad"),
                QStringLiteral("-K"), QString::fromLatin1(schluessel(kennwort).toHex()),
                QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())});
    if (!ossl.waitForStarted())
        return {};
    ossl.write(daten);
    // openssl reads until its input ends; without this it would go on waiting and
    // waitForFinished() would run into its timeout.
    ossl.closeWriteChannel();
    ossl.waitForFinished();
    const QByteArray aus = ossl.readAllStandardOutput();
    // A length that differs means openssl failed or stopped early; the caller then gets an empty
    // array.
    return aus.size() == daten.size() ? iv + aus : QByteArray();
}

// Server and logged-in client shared by the suite's tests. A constructor can't use ASSERT_, so
// each failing step leaves its text in fehler and returns; the rest is usable only while fehler is
// empty, which SetUp() checks before each test.
struct Umgebung
{
    // Declared before client, so it is destroyed after it.
    test::TestServer server;
    rest::TTessilRESTHandler client;
    QString fehler;

    Umgebung()
    {
        if (!server.start(&fehler))
            return;
        auto res = server.rootClient()->Post(std::string("/api/schema/root/create/") + kSchema,
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        if (!res || res->status != 200) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        // The teacher of the grade file: the server takes a file over only for a teacher it knows.
        ovrak::SchemaEntry entry;
        // Local to the constructor: the direct database connection is gone before the first import
        // runs.
        db::Connection c;
        if (!server.server().registry().find(QLatin1String(kSchema), &entry) ||
            !server.server().databases().open(entry, c) ||
            !c.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel) VALUES (7, 'MÜ')"))) {
            fehler = QStringLiteral("Lehrkraft nicht angelegt");
            return;
        }
        client.AddTrustedCaFile(server.server().certificateFile());
        client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        client.FSchema = QString::fromLatin1(kSchema);
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
    }

    QString importOrdner() const
    {
        return server.dataFolder() + QStringLiteral("/zvq/") + QLatin1String(kSchema);
    }
    // What the server received since the last call, oldest first.
    QList<QByteArray> empfangen()
    {
        QList<QByteArray> out;
        for (const QString &f : dateienIn(importOrdner()))
            out << lesen(importOrdner() + QLatin1Char('/') + f);
        QDir(importOrdner()).removeRecursively();
        return out;
    }
};

Umgebung *s_u = nullptr;

class NotenmodulImport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_u = new Umgebung; }
    static void TearDownTestSuite()
    {
        delete s_u;
        s_u = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_u->fehler.isEmpty()) << s_u->fehler.toStdString();
        // QString::contains() is true for an empty string, so the later check that no message
        // shows the password makes sense only with a password set.
        ASSERT_FALSE(util::GradeFilePassword().isEmpty());
        // Throws away what an earlier test may have left behind, for instance after stopping at a
        // failed ASSERT_.
        s_u->empfangen();
    }
};

// The umlauts are written as UTF-8 bytes, so the source encoding doesn't matter. A hex escape
// swallows every hex digit after it: a letter from a to f directly behind one would change the
// byte. Teacher id 7 is the row inserted by Umgebung.
const QByteArray kJson = QByteArray(
    "{\"schema\":\"notenimport\",\"lehrer\":{\"id\":7,\"kuerzel\":\"M\xC3\xBC\"},\"schueler\":[{\"name\":"
    "\"J\xC3\xBCrgen G\xC3\xB6\xC3\x9F\"}],\"leistungen\":[]}");

// Two ".nm3" files, one made with another password: one imported, the other listed with the
// cipher's text; no ".json" appears beside them and one already there stays as it was.
TEST_F(NotenmodulImport, EineVonZweiVerschluesseltenDateien)
{
    QTemporaryDir quelle;
    const QString gut = quelle.filePath(QStringLiteral("MUE_2024_2.nm3"));
    const QString schlecht = quelle.filePath(QStringLiteral("ABC_2024_2.NM3"));
    const QByteArray gutInhalt = nm3MitOpenssl(kJson, util::GradeFilePassword().toLatin1());
    ASSERT_FALSE(gutInhalt.isEmpty()) << "openssl enc failed";
    schreiben(gut, gutInhalt);
    schreiben(schlecht, nm3MitOpenssl(kJson, "anderes Kennwort!"));
    schreiben(quelle.filePath(QStringLiteral("MUE_2024_2.json")), "alt");
    const QStringList vorher = dateienIn(quelle.path());

    TNotenmodulImport lauf(s_u->client);
    // The ".txt" file doesn't exist and has a foreign ending; it must add neither to the count nor
    // to the errors. The ".NM3" file shows that the ending's case doesn't matter.
    lauf.Importieren({gut, schlecht, quelle.filePath(QStringLiteral("MUE_2024_2.txt"))});
    EXPECT_EQ(TNotenmodulImport::Zusammenfassung(lauf.Anzahl),
              QStringLiteral("Es wurde eine Notendatei importiert"));
    ASSERT_EQ(lauf.Fehler.size(), 1);
    EXPECT_TRUE(lauf.Fehler.first().startsWith(schlecht + QStringLiteral(": ")));
    // The 2 stands for the colon and space, so some text has to follow the path.
    EXPECT_GT(lauf.Fehler.first().size(), schlecht.size() + 2);
    EXPECT_FALSE(lauf.Fehler.first().contains(util::GradeFilePassword()));
    EXPECT_EQ(s_u->empfangen(), QList<QByteArray>{kJson});
    EXPECT_EQ(dateienIn(quelle.path()), vorher);
    // The listing above compares names only; this catches an overwritten file.
    EXPECT_EQ(lesen(quelle.filePath(QStringLiteral("MUE_2024_2.json"))), QByteArray("alt"));
}

// The file's bytes reach the server unchanged, only a leading byte-order mark removed; a file the
// server refuses is listed with the status.
TEST_F(NotenmodulImport, JsonBytesOhneBOMUndAbgelehnteDatei)
{
    QTemporaryDir quelle;
    // The refused file stands last, so dateien.last() names it below, and its failure can't hide
    // behind a later success.
    const struct
    {
        const char *name;
        QByteArray inhalt;
        QByteArray gesendet; // empty: refused
    } faelle[] = {
        {"mit_bom.json", QByteArray("\xEF\xBB\xBF") + kJson, kJson},
        {"ohne_bom.JSON", kJson, kJson},
        {"falsch.json", "{\"keine\":\"Notendatei\"}", {}},
    };
    QStringList dateien;
    for (const auto &f : faelle) {
        dateien << quelle.filePath(QLatin1String(f.name));
        schreiben(dateien.last(), f.inhalt);
    }
    TNotenmodulImport lauf(s_u->client);
    lauf.Importieren(dateien);
    EXPECT_EQ(TNotenmodulImport::Zusammenfassung(lauf.Anzahl),
              QStringLiteral("Es wurden 2 Notendateien importiert"));
    EXPECT_EQ(s_u->empfangen(), (QList<QByteArray>{kJson, kJson}));
    ASSERT_EQ(lauf.Fehler.size(), 1);
    EXPECT_TRUE(lauf.Fehler.first().startsWith(dateien.last() + QStringLiteral(": Fehler beim Import: 400")))
        << lauf.Fehler.first().toStdString();
}

// Needs no server, hence no fixture. The wording for one file is checked in the import tests.
TEST(NotenmodulImportText, Zusammenfassung)
{
    EXPECT_EQ(TNotenmodulImport::Zusammenfassung(0), QStringLiteral("Es wurde keine Notendatei importiert"));
    EXPECT_EQ(TNotenmodulImport::Zusammenfassung(3), QStringLiteral("Es wurden 3 Notendateien importiert"));
}

TEST_F(NotenmodulImport, Befehlszeile)
{
    QTemporaryDir lokal;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, lokal.filePath(QStringLiteral("lokal.sqlite")), &error))
        << error.toStdString();
    const QString datei = lokal.filePath(QStringLiteral("L_2024_2.nm3"));
    schreiben(datei, nm3MitOpenssl(kJson, util::GradeFilePassword().toLatin1()));
    // The command line gets the password through the environment, not as an argument. The variable
    // is removed right after the call, before any check, so later tests don't see it.
    qputenv("TESSIL_SERVER_KENNWORT", s_u->server.rootPassword().toUtf8());
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    const int rc =
        ExportProgramm({QStringLiteral("--db"), c.params().database, QStringLiteral("notenmodul-import"),
                        datei, QStringLiteral("--server"), s_u->client.FServer, QStringLiteral("--schema"),
                        QString::fromLatin1(kSchema), QStringLiteral("--benutzer"), QStringLiteral("root"),
                        QStringLiteral("--ca"), s_u->server.server().certificateFile()},
                       aus, err);
    qunsetenv("TESSIL_SERVER_KENNWORT");
    // QTextStream buffers; the strings are complete only after the flush.
    aus.flush();
    err.flush();
    EXPECT_EQ(rc, 0) << errText.toStdString();
    EXPECT_TRUE(ausText.contains(QStringLiteral("Es wurde eine Notendatei importiert")))
        << ausText.toStdString();
    EXPECT_EQ(s_u->empfangen(), QList<QByteArray>{kJson});
    // The database lies in the same folder, so only the ending is checked here, not the whole
    // listing.
    for (const QString &f : dateienIn(lokal.path()))
        EXPECT_FALSE(f.endsWith(QLatin1String(".json"))) << f.toStdString();
}

} // namespace nmimport_test
