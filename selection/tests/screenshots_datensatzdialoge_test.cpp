// Renders the resubmission list, re-examinations, the prognosis what-if, the admission chooser
// and the sibling dialogs on demo schools into the folder named by
// TESSIL_RECORD_DIALOG_SCREENSHOTS.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/sjaverwalter.h"
#include "selection/aufnahmejahr.h"
#include "selection/geschwister.h"
#include "selection/nachpruefungen.h"
#include "selection/prognoseplanspiel.h"
#include "selection/wiedervorlage.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Creates the school tables in the given SQLite file and then fills them with demo data. The
// second step runs only if the first succeeded, and both report their reason through fehler.
bool demoSchule(db::Connection &c, const QString &datei, ovrak::demo::SchoolForm form, QString *fehler)
{
    ovrak::DemoOptions options;
    options.students = 150;
    // The admission block below looks up and sets year 2025 and section 2 again, so these values
    // have to change together.
    options.schoolYear = 2025;
    options.section = 2;
    options.schoolForm = form;
    return test::createSqliteSchool(c, datei, fehler) &&
           ::test::writeDemoSchool(c, options, ::test::demoAccounts(), fehler);
}

// Shows the widget and saves a picture of it; the format follows from the file's suffix. A failed
// save is recorded without ending the test, so the remaining pictures are still written.
void speichern(QWidget &w, const QString &ordner, const char *datei)
{
    w.show();
    EXPECT_TRUE(w.grab().save(ordner + QLatin1Char('/') + QLatin1String(datei)));
}

// Walks through the dialogs one block at a time, so each group of widgets and data objects is gone
// before the next is built. A failed ASSERT ends the whole run, and the pictures after it are not
// written.
TEST(Screenshots, RecordDialogsOfTheStudentRecord)
{
    const QString ordner = qEnvironmentVariable("TESSIL_RECORD_DIALOG_SCREENSHOTS");
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_RECORD_DIALOG_SCREENSHOTS to a folder to render the dialogs";
    QDir().mkpath(ordner);
    // Declared before the connection so that it is destroyed after it: the database is closed
    // before its directory is removed.
    QTemporaryDir dir;
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(demoSchule(c, dir.filePath(QStringLiteral("gy.sqlite")), ovrak::demo::SchoolForm::GY, &fehler))
        << fehler.toStdString();
    TSJA_Verwalter verwalter;
    verwalter.setConnection(&c);

    // siblings: the demo family
    const qint64 kind = c.scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S, Schueler T WHERE S.ID<>T.ID AND "
                                                "S.Name=T.Name AND S.Strassenname=T.Strassenname AND S.HausNr=T.HausNr "
                                                "AND S.Ort_ID=T.Ort_ID AND S.Status=2 AND T.Status=2 AND "
                                                "S.Geloescht='-' AND T.Geloescht='-'"))
                           .toLongLong();
    // The query above joins the student table with itself to find the lowest ID of an active,
    // undeleted student who shares name and address with another one. Without such a pair MIN
    // yields NULL and kind becomes 0.
    TGeschwisterVorlage v;
    ASSERT_TRUE(GeschwisterVorlageLesen(c, kind, v));
    {
        TFrm_GeschwisterSuchen g(c, v, nullptr);
        g.chbxNichtAktive->setChecked(true);
        speichern(g, ordner, "geschwister-suchen.png");
    }
    {
        // The status list is passed in directly, so this dialog needs no connection.
        TFrm_GeschwisterStatus s({{0, QStringLiteral("Neuaufnahme")}, {1, QStringLiteral("Warteliste")},
                                  {2, QStringLiteral("Aktiv")}, {3, QStringLiteral("Beurlaubt")},
                                  {6, QStringLiteral("Extern")}, {8, QStringLiteral("Abschluss")},
                                  {9, QStringLiteral("Abgang")}});
        speichern(s, ordner, "geschwister-status.png");
    }

    // re-examinations of the demo student who failed promotion
    const qint64 np =
        c.scalar(QStringLiteral("SELECT MIN(ID) FROM SchuelerLernabschnittsdaten WHERE NPV_NoteKrz IS NOT NULL"))
            .toLongLong();
    // MIN over no rows gives NULL, which converts to 0, so this catches demo data without a
    // re-examination.
    ASSERT_GT(np, 0);
    // Renders the same record twice with freshly loaded data, once with the vocational boxes and
    // once without, each into its own file.
    for (const bool bk : {false, true}) {
        TNachpruefungen n(c, verwalter);
        ASSERT_TRUE(n.Laden(np, &fehler)) << fehler.toStdString();
        n.BerufsbildendeBoxen = bk;
        TFrm_Nachpruefungen f(n, QStringLiteral("Anna Berg"), 16);
        speichern(f, ordner, bk ? "nachpruefungen-bk.png" : "nachpruefungen.png");
    }

    // the admission chooser in the second section: two choices
    {
        // The rules are filled by hand: the section ID is looked up for the same year and section
        // that are set as numbers below, and the school form matches the GY school created above.
        TAufnahmejahrRegeln r(c, verwalter);
        r.AktAbschnittID = c.scalar(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE Jahr=2025 AND "
                                                   "Abschnitt=2"))
                               .toInt();
        r.AktJahr = 2025;
        r.AktAbschnitt = 2;
        r.SF = sfGY;
        // Builds the label of a section: for year 2025 and section 2, (2025 + 1) % 100 is 26,
        // which gives "2025/26, 2. Halbjahr".
        r.AbschnittText = [](int j, int a) { return QStringLiteral("%1/%2, %3. Halbjahr").arg(j).arg((j + 1) % 100).arg(a); };
        TFrm_Aufnahmejahr a(r);
        a.setAufnahmeArt(2);
        speichern(a, ordner, "aufnahmejahr.png");
    }

    // the prognosis on the demo Gesamtschule: a grade-10 student
    {
        // A second school in its own file beside the first; its connection closes at the end of
        // this block, while the directory still exists.
        db::Connection ge;
        ASSERT_TRUE(demoSchule(ge, dir.filePath(QStringLiteral("ge.sqlite")), ovrak::demo::SchoolForm::GE, &fehler))
            << fehler.toStdString();
        db::ResultSet rs;
        // Picks the records of grade 10 that belong to each student's current year and section.
        // Column 0 is the student and column 1 the record, in the order Laden takes them; sorting
        // by ID keeps the choice of the first row stable.
        ASSERT_TRUE(ge.select(QStringLiteral("SELECT A.Schueler_ID, A.ID FROM SchuelerLernabschnittsdaten A, "
                                             "EigeneSchule_Jahrgaenge J, Schueler S WHERE J.ID=A.Jahrgang_ID AND "
                                             "J.ASDJahrgang=? AND S.ID=A.Schueler_ID AND A.Jahr=S.AktSchuljahr AND "
                                             "A.Abschnitt=S.AktAbschnitt ORDER BY A.ID"),
                              rs, {QStringLiteral("10")}));
        // Calling first on an empty list is undefined, so the rows are checked before they are
        // used.
        ASSERT_FALSE(rs.rows.isEmpty());
        TPrognosePlanspiel p;
        ASSERT_TRUE(p.Laden(ge, rs.rows.first().value(0).toLongLong(), rs.rows.first().value(1).toLongLong()))
            << p.Meldung.toStdString();
        TFrmPrognosePlanspiel f(p);
        speichern(f, ordner, "prognose-planspiel.png");
    }

    // the resubmission list from the in-process server
    {
        test::TestServer server;
        ASSERT_TRUE(server.start(&fehler)) << fehler.toStdString();
        // Creates the school on the server as root; the handler below can only address the schema
        // once it exists.
        auto res = server.rootClient()->Post("/api/schema/root/create/bildschule",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
        // The result is empty when no response arrived, so it is tested before its status is read.
        ASSERT_TRUE(res && res->status == 200);
        rest::TTessilRESTHandler handler;
        // The server's own certificate is added before the first request, so that the handler
        // accepts the encrypted connection.
        ASSERT_TRUE(handler.AddTrustedCaFile(server.server().certificateFile()));
        // The port is asked from the running server, so this has to follow start.
        handler.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        handler.FSchema = QStringLiteral("bildschule");
        handler.SetUserData(QStringLiteral("root"), server.rootPassword());
        // Read once, so the three entries refer to the same day even if midnight passes. Their
        // dates lie zero, two and four days back, which keeps the list current whenever it is
        // rendered.
        const QDate heute = QDate::currentDate();
        handler.WiedervorlageNeuerEintrag(0, 0, 0, QStringLiteral("Konferenzprotokolle abheften"),
                                          QDateTime(heute, QTime(9, 0)), true);
        handler.WiedervorlageNeuerEintrag(0, 0, 0, QStringLiteral("Elternbrief zur Klassenfahrt"),
                                          QDateTime(heute.addDays(-2), QTime(0, 0)), false);
        handler.WiedervorlageNeuerEintrag(0, 0, 0, QStringLiteral("Attest nachfordern"),
                                          QDateTime(heute.addDays(-4), QTime(0, 0)), true);
        // Holds the table that the list works on and is therefore declared before the list and the
        // window.
        rest::TDM_REST dm;
        TWiedervorlageListe liste(*dm.mtblWiedervorlage, handler);
        TFrm_Wiedervorlage w(liste, 7, 14, false);
        // Answers with the same name for whatever ID is asked, so no user list is needed; it is
        // set before Oeffnen so that it is in place when the list is filled.
        w.BenutzerName = [](qint64) { return QStringLiteral("Administrator"); };
        w.Oeffnen();
        w.resize(1100, 400);
        speichern(w, ordner, "wiedervorlage.png");
    }
}

} // namespace
