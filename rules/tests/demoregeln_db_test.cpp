// tessil-rules over the demo Gymnasium, Realschule and Gesamtschule (SQLite, second half-year,
// catalogues from the documents of server/catalogues): the spread of results the demo is made for.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace demoregeln {

// Builds a fresh SQLite school for each listed school form, then runs the rules program on it as a
// separate process. The promotion check runs first, followed by the final-grade run in three
// modes, all on the same database file. The output of these runs is searched for text fragments,
// so a case passes when each expected kind of result turns up somewhere in the log. At the end the
// database is reopened to confirm that no promotion result was stored.
struct DemoFall
{
    ovrak::demo::SchoolForm form;
    // Matched verbatim, including the double space before the bracket. The text after the bracket
    // is the start of the bound values, so the fragment ending in ["NP" needs an update whose
    // first value is NP.
    std::vector<const char *> versetzung; // each fragment occurs in the output of the promotion check
    std::vector<const char *> zp10;       // ... of the final-grade run in mode M
};

const DemoFall kDemoFaelle[] = {
    {ovrak::demo::SchoolForm::GY,
     {"SET VersetzungKrz=? WHERE ID=?  [\"V\"", "SET VersetzungKrz=? WHERE ID=?  [\"N\"",
      "SET VersetzungKrz=? WHERE ID=?  [\"NP\"", "Ausgleichsfach", "ist mögliches Nachprüfungsfach",
      "\"1\", \"GY/APO-SI05/ESA\"", "\"1\", \"GY/APO-SI05/MSAQ-E\"", "Abschluss=NULL WHERE ID=?  [\"2\"",
      "Deutsch fehlt", "das nicht gemahnt wurde", "Erprobungsstufe: Wechsel in Klasse 6"},
     {"UPDATE SchuelerZP10 SET MdlPruefung=?", "Abweichung Vornote/Prüfungsnote:"}},
    {ovrak::demo::SchoolForm::R,
     {"SET VersetzungKrz=? WHERE ID=?  [\"V\"", "SET VersetzungKrz=? WHERE ID=?  [\"N\"",
      "SET VersetzungKrz=? WHERE ID=?  [\"NP\"", "Ausgleichsfach", "\"1\", \"R/APO-SI05/ESA\"",
      "\"1\", \"R/APO-SI05/EESA\"", "\"1\", \"R/APO-SI05/MSA\"", "\"1\", \"R/APO-SI05/MSAQ-E\"",
      "Abschluss=NULL WHERE ID=?  [\"2\"", "\"1\", \"R/APO-SI05/AGZ_MESA_MV\""},
     {"UPDATE SchuelerZP10 SET MdlPruefung=?", "Falsche Anzahl von Prüfungsfächern"}},
    {ovrak::demo::SchoolForm::GE,
     {"AbschlIstPrognose=?, AbschlussArt=NULL", "\"GE/APO-SI05/MSA\", \"+\"", "\"1\", \"H/APO-SI05/MSA\"",
      "\"1\", \"H/APO-SI05/MSAQ-E\""},
     {"UPDATE SchuelerZP10 SET MdlPruefung=?"}},
};

// Writes exitCode only when the process has finished; otherwise it returns an empty string and
// leaves the caller's value alone.
QString demoLaufen(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_RULES_EXE), args);
    // The limit is in milliseconds, so five minutes per run. The wait also returns false when the
    // program could not be started.
    if (!p.waitForFinished(300000))
        return QString();
    *exitCode = p.exitCode();
    // Standard error is appended after standard output, so a fragment is found in either stream,
    // but the order of the text is not the order of writing.
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace demoregeln

using namespace demoregeln;

TEST(DemoRegeln, EachDemoSchoolShowsTheResultsItIsMadeFor)
{
    for (const DemoFall &f : kDemoFaelle) {
        SCOPED_TRACE(ovrak::demo::schoolFormName(f.form).toStdString());
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("demo.sqlite"));
        {
            // The inner block ends this connection's lifetime before the child process opens the
            // same file.
            db::Connection con;
            QString error;
            ASSERT_TRUE(::test::createSqliteSchool(con, datei, &error)) << error.toStdString();
            ovrak::DemoOptions o;
            o.students = 400;
            o.section = 2;
            o.schoolForm = f.form;
            QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
            // Taken by reference, so the password lands in the list handed to writeDemoSchool.
            for (ovrak::DemoAccount &a : accounts)
                a.password = QStringLiteral("demo");
            ASSERT_TRUE(::test::writeDemoSchool(con, o, accounts, &error)) << error.toStdString();
        }
        // Starts at a failing value, so a promotion run that never finishes fails the check below.
        int rc = -1;
        const QString out = demoLaufen({QStringLiteral("versetzung"), QStringLiteral("--db"), datei}, &rc);
        EXPECT_EQ(rc, 0) << out.right(2000).toStdString();
        for (const char *teil : f.versetzung)
            EXPECT_TRUE(out.contains(QString::fromUtf8(teil))) << teil;
        for (const char *modus : {"M", "A", "U"}) {
            const QString zp = demoLaufen({QStringLiteral("zp10"), QStringLiteral("--modus"),
                                           QLatin1String(modus), QStringLiteral("--db"), datei},
                                          &rc);
            EXPECT_EQ(rc, 0) << modus << zp.right(2000).toStdString();
            EXPECT_TRUE(zp.contains(QStringLiteral("Schüler "))) << modus;
            // Compares the characters, not the pointers. Modes A and U are checked only for exit
            // code and a student line.
            if (qstrcmp(modus, "M") == 0) {
                for (const char *teil : f.zp10)
                    EXPECT_TRUE(zp.contains(QString::fromUtf8(teil))) << teil;
            }
        }
        // A trial run leaves the school as it was.
        db::Connection con;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        ASSERT_TRUE(con.open(p));
        EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE "
                                            "PruefAlgoErgebnis IS NOT NULL"))
                      .toInt(),
                  0);
    }
}
