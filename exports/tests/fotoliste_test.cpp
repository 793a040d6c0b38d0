// The photo list on a real SQLite school file, written through the command line and read back
// with iconv: Windows-1252 with CR LF, UTF-8 with byte-order mark when a name needs it, and an
// empty file for an empty list.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "exports/exportbefehl.h"
#include "exports/fotolisteexport.h"
#include "server/testsupport/testsupport.h"

namespace fotoliste_test {

// A file that cannot be opened reads as an empty array, the same as an empty file. For the empty
// list the two are told apart by iconv, which exits with an error when the file does not exist.
QByteArray lesen(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file as iconv turns Windows-1252 into UTF-8; empty on a conversion error.
QByteArray ausWindows1252(const QString &datei, bool *ok)
{
    QProcess p;
    // A byte that Windows-1252 does not define makes iconv exit with an error, and an iconv that
    // cannot be started makes waitForFinished fail. Both end in ok being false.
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), datei});
    *ok = p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Runs the command inside the test process. The caller gets the exit code and the normal output;
// the error text is collected in a local string and dropped.
int befehl(const QString &db, const QString &ordner, QString *ausText)
{
    QString errText;
    QTextStream aus(ausText), err(&errText);
    const int rc = ExportProgramm({QStringLiteral("--db"), db, QStringLiteral("fotoliste"), ordner}, aus, err);
    aus.flush();
    return rc;
}

TEST(Fotoliste, ZeichensatzJeNamenUndLeereListe)
{
    const struct
    {
        const char *fall;
        // The row with Status 9 must not reach the list, and the expected order is not that of the
        // IDs: Abel with ID 6 comes before Müller with ID 5.
        QStringList einfuegen; // values rows of Schueler (ID, Name, Vorname, Geburtsdatum, Klasse, Status)
        // The byte-order mark stands in a literal of its own, because the digit 5 directly after
        // \xBF would be read as part of the same hex escape.
        QByteArray erwartetUtf8; // the lines as UTF-8
        bool utf8Datei;
    } faelle[] = {
        {"leer", {}, {}, false},
        {"windows-1252",
         {QStringLiteral("(5, 'Müller', 'Jörg', '2009-03-01', '07a', 2)"),
          QStringLiteral("(6, 'Abel', 'Zoë', NULL, '05b', 2)"), QStringLiteral("(7, 'Alt', 'Anna', NULL, '05b', 9)")},
         "6;Abel;Zo\xC3\xAB;;05b\r\n5;M\xC3\xBCller;J\xC3\xB6rg;01.03.2009;07a\r\n",
         false},
        {"utf-8",
         {QStringLiteral("(5, 'Müller', 'Jörg', NULL, '07a', 2)"), QStringLiteral("(8, 'Łukasiewicz', 'Ćiril', NULL, '07a', 2)")},
         "\xEF\xBB\xBF" "5;M\xC3\xBCller;J\xC3\xB6rg;;07a\r\n8;\xC5\x81ukasiewicz;\xC4\x86iril;;07a\r\n",
         true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        QTemporaryDir dir;
        db::Connection c;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("s.sqlite")), &error)) << error.toStdString();
        for (const QString &zeile : f.einfuegen)
            ASSERT_TRUE(c.execute(QStringLiteral("insert into Schueler (ID, Name, Vorname, Geburtsdatum, Klasse, Status) "
                                                 "values ") + zeile))
                << c.lastErrorText().toStdString();
        const QString ordner = dir.filePath(QStringLiteral("aus"));
        QDir().mkpath(ordner);
        const QString datei = ordner + QStringLiteral("/Fotoliste.txt");
        QFile::remove(datei);
        QFile alt(datei);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        // Old content lies at the target, so the case without students proves that an empty list
        // replaces the file instead of leaving the earlier one.
        alt.write("eine alte Liste\r\n");
        alt.close();
        QString meldung;
        ASSERT_EQ(befehl(c.params().database, ordner, &meldung), 0);
        EXPECT_TRUE(meldung.startsWith(QStringLiteral("Die Daten wurden in der Datei \"%1\" gespeichert").arg(datei)));
        EXPECT_EQ(meldung.contains(QStringLiteral("UTF-8")), f.utf8Datei);
        if (f.utf8Datei) {
            EXPECT_EQ(lesen(datei), f.erwartetUtf8);
        } else {
            bool ok = false;
            EXPECT_EQ(ausWindows1252(datei, &ok), f.erwartetUtf8);
            EXPECT_TRUE(ok);
            // Proves that the file holds one byte per character. Zoë, Müller and Jörg have one
            // umlaut or accent each, stored in UTF-8 as \xC3 plus a second byte, so 50 UTF-8 bytes
            // must be 47 in the file.
            EXPECT_EQ(lesen(datei).size(), f.erwartetUtf8.size() - f.erwartetUtf8.count('\xC3'));
        }
    }
}

// The list's walk leaves it on its first row with its controls enabled.
TEST(Fotoliste, ListeZurueckAufErsterZeile)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("s.sqlite")), &error)) << error.toStdString();
    ASSERT_TRUE(c.execute(QStringLiteral("insert into Schueler (ID, Name, Vorname, Klasse, Status) values "
                                         "(1, 'A', 'a', '5a', 2), (2, 'B', 'b', '5a', 2)")));
    db::Query q(&c);
    q.setSql(QStringLiteral("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler order by ID"));
    ASSERT_TRUE(q.open());
    // Puts the cursor on the last row, so the walk has to go back to the start by itself to return
    // both lines.
    q.last();
    EXPECT_EQ(TFotolisteExport::Zeilen(q), (QStringList{QStringLiteral("1;A;a;;5a"), QStringLiteral("2;B;b;;5a")}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.controlsDisabled());
}

} // namespace fotoliste_test
