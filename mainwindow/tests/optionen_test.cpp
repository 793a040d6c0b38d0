/*
 * Tests the options form and the free functions behind it, first the pure decisions without a
 * window and then a real Tfrm_TessilOptionen driven through its widgets. The fixture starts each
 * test with a temporary folder, a copied SQLite demo school, an in-memory settings store and an
 * answerer that plays the user in modal dialogs. The usual path is laden to fill the settings,
 * formular to build and fill the form, changes to widgets, then Save or FormCloseQuery and a look
 * at the settings, the database or the registry. laden has to run before formular, because the
 * widgets take their values from the settings when FormShow runs.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/options/dokumentenordneranlage.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelermail.h"
#include "mainwindow/tests/demovorlage.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "signin/adminini.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/gridfieldselector.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace optionen;

namespace {

// ------------------------------------------------------------------ decisions without a window

TEST(OptionenLogik, BackstageIndexChoosesThePage)
{
    // Two pairs of indexes share a page: 1 and 2 lead to Allgemein, 6 and 8 to Reports. 10 and -1
    // lie outside the mapped numbers and fall back to Individuell instead of failing.
    const std::pair<int, TOptionenSeite> faelle[] = {
        {0, TOptionenSeite::Individuell},  {1, TOptionenSeite::Allgemein},
        {2, TOptionenSeite::Allgemein},    {3, TOptionenSeite::FaecherNoten},
        {4, TOptionenSeite::Dokumente},    {5, TOptionenSeite::Email},
        {6, TOptionenSeite::Reports},      {7, TOptionenSeite::Texte},
        {8, TOptionenSeite::Reports},      {9, TOptionenSeite::Plugins},
        {10, TOptionenSeite::Individuell}, {-1, TOptionenSeite::Individuell}};
    for (const auto &[index, seite] : faelle)
        EXPECT_EQ(SeiteFuerIndex(index), seite) << index;
}

// The rows show the order of the checks: emptiness first, then whether the text is a whole number,
// then the range. So "1,5" is reported as no number, while "-1" and "501" are numbers that miss 0
// to 500. Blanks around a number are tolerated, as " 7 " shows.
TEST(OptionenLogik, NumberFieldsGiveAGermanMessageForTheFirstBadOne)
{
    struct Fall
    {
        const char *text;
        bool leerErlaubt;
        const char *meldungBeginn; // empty: accepted
    } faelle[] = {
        {"14", false, ""},
        {" 7 ", false, ""},
        {"", true, ""},
        {"", false, "Bitte geben Sie bei \"Verfallszeit\" eine Zahl ein."},
        {"vierzehn", false, "\"vierzehn\" ist bei \"Verfallszeit\" keine gültige Zahl."},
        {"1,5", false, "\"1,5\" ist bei \"Verfallszeit\" keine gültige Zahl."},
        {"-1", false, "Bei \"Verfallszeit\" ist nur eine Zahl von 0 bis 500 möglich."},
        {"501", false, "Bei \"Verfallszeit\" ist nur eine Zahl von 0 bis 500 möglich."},
    };
    for (const Fall &f : faelle) {
        // The last member, 3, is the value ZahlWert gives for an empty field. It does not make an
        // empty field acceptable: that depends on leerErlaubt alone, as the two rows with "" show.
        const TZahlFeld feld{
            QStringLiteral("Verfallszeit"), QString::fromUtf8(f.text), 0, 500, f.leerErlaubt, 3};
        EXPECT_EQ(ZahlFelderPruefen({feld}), QString::fromUtf8(f.meldungBeginn)) << f.text;
    }
    // The first bad field is named, the good ones before it are passed over.
    EXPECT_EQ(ZahlFelderPruefen({{QStringLiteral("A"), QStringLiteral("1"), 0, 9},
                                 {QStringLiteral("B"), QStringLiteral("x"), 0, 9},
                                 {QStringLiteral("C"), QStringLiteral("y"), 0, 9}}),
              QStringLiteral("\"x\" ist bei \"B\" keine gültige Zahl."));
    // An empty field that may be empty yields its fallback, here 3, and not 0 or the lower limit.
    EXPECT_EQ(ZahlWert({QStringLiteral("A"), QString(), 0, 9, true, 3}), 3);
    // A number range cannot begin at 0, so 0 becomes 1 and other numbers such as 4711 pass
    // unchanged.
    EXPECT_EQ(BeginnNummernbereich(0), 1);
    EXPECT_EQ(BeginnNummernbereich(4711), 4711);
}

// SMTP is switched on only when direct sending is chosen and both server and port are filled. If
// one of the three is missing, the result also drops the server and sets the port to 0.
// "smtp.schule.de" with an empty port therefore gives off, "" and 0, so no half-filled account
// remains.
TEST(OptionenLogik, SmtpNeedsServerAndPort)
{
    struct Fall
    {
        bool direkt;
        const char *server, *port;
        bool an;
        const char *erwServer;
        int erwPort;
    } faelle[] = {
        {true, "smtp.schule.de", "587", true, "smtp.schule.de", 587},
        {true, "smtp.schule.de", "", false, "", 0},
        {true, "", "25", false, "", 0},
        {false, "smtp.schule.de", "25", false, "", 0},
    };
    for (const Fall &f : faelle) {
        const TSmtpWahl w =
            SmtpEntscheiden(f.direkt, QString::fromLatin1(f.server), QString::fromLatin1(f.port));
        EXPECT_EQ(w.SMTPMail, f.an) << f.server << f.port;
        EXPECT_EQ(w.Server, QString::fromLatin1(f.erwServer));
        EXPECT_EQ(w.Port, f.erwPort);
    }
}

// Among these school forms G hides all four fields and BK shows them all; BK is also the only one
// with GewichtungSichtbar. FehlzeitenS2Art has three outcomes, 0, 1 and 2, which is why its column
// is an int and not a bool.
TEST(OptionenLogik, VisibilitiesByschoolForm)
{
    struct Fall
    {
        const char *sf;
        bool erzieher, gewichtung, kaoa, mindestnote;
        int s2;
    } faelle[] = {
        {"G", false, false, false, false, 0}, {"H", true, false, true, true, 0},
        {"GY", true, false, true, true, 1},   {"WB", true, false, false, true, 1},
        {"BK", true, true, true, true, 2},    {"S", true, false, true, false, 0},
    };
    for (const Fall &f : faelle) {
        const QString sf = QString::fromLatin1(f.sf);
        EXPECT_EQ(ErzieherFeldSichtbar(sf), f.erzieher) << f.sf;
        EXPECT_EQ(GewichtungSichtbar(sf), f.gewichtung) << f.sf;
        EXPECT_EQ(KAoASichtbar(sf), f.kaoa) << f.sf;
        EXPECT_EQ(MindestnoteSichtbar(sf), f.mindestnote) << f.sf;
        EXPECT_EQ(FehlzeitenS2Art(sf), f.s2) << f.sf;
    }
}

TEST(OptionenLogik, PageAreaStaysCentredRightOfTheTree)
{
    // left = tree + margin + (client - tree - area - margin) / 2, whole pixels
    EXPECT_EQ(SeitenbereichLage(QSize(1000, 600), 200, 500, 4), QRect(352, 4, 500, 592));
    // One pixel more in width does not move the area: 1001 - 200 - 500 - 4 leaves 297, half of it
    // is cut to 148, and 200 + 4 + 148 is 352 as before. The height is the client height less a
    // margin of 4 above and below, so 300 gives 292.
    EXPECT_EQ(SeitenbereichLage(QSize(1001, 300), 200, 500, 4), QRect(352, 4, 500, 292));
}

// ------------------------------------------------------------------ the form

// A settings store whose scopes are already in memory (as after the one load request), the
// demo school in a real SQLite file and an answerer that records every question.
class Optionen : public testing::Test
{
protected:
    // A failed ASSERT in here makes gtest skip the test body, so the tests can rely on an open
    // connection and on the folders.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        util::RegDone();
        // QSettings::setPath affects only objects created later, so it has to run before a test
        // opens the registry. Otherwise the values would land in the real user settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("registry")));
        util::SetExeDirOverride(dir.filePath(QStringLiteral("program")));
        // Tests work on a copy of the template, so updates to students or to EigeneSchule do not
        // carry over into the next test.
        const QString vorlage = mainwindowtest::DemoVorlageSqlite(40);
        const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
        ASSERT_FALSE(vorlage.isEmpty());
        ASSERT_TRUE(QFile::copy(vorlage, datei));
        ASSERT_TRUE(test::createSqlite(conn, datei));

        settings.setRESTHandler(&rest);
        settings.setAdminIniReader(&adminIni);
        // Marks the settings as loaded, so that the load calls in laden work on the lists filled
        // here instead of asking a server.
        rest.m_settingsLoaded = true;
        rest.FUserSettings << QStringLiteral("Dummy=1");
        // Plays the user for modal dialogs. Message boxes are recorded and get the next scripted
        // answer, or mrOk when none is left. Message lists are recorded and accepted, and a colour
        // request gets farbe. Other dialogs are rejected, so an unexpected one cannot block the
        // test run.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << box->Msg();
                return antworten.isEmpty() ? int(ui::mrOk) : antworten.takeFirst();
            }
            if (auto *liste = qobject_cast<TFrm_MessageList *>(r.dialog)) {
                listen << liste->lines();
                return int(QDialog::Accepted);
            }
            if (r.kind == ui::ModalRequest::Color)
                return farbe;
            return int(QDialog::Rejected);
        });
    }

    // The answerer captures this. It has to be removed before the fixture is destroyed, or a later
    // dialog would call into a dead object.
    void TearDown() override
    {
        ui::setModalAnswerer({});
        util::SetExeDirOverride(QString());
    }

    // Replaces the application entries as a whole and lets the settings read them again. Tests may
    // call it more than once, for instance to imitate the next program start with the values just
    // saved. The school form and TeamTeachingBeiSchuldaten are set directly on the settings object
    // and not through the entries.
    void laden(const QStringList &app, const QString &schulform = QStringLiteral("GY"))
    {
        rest.FAppSettings = app;
        rest.FAppSettings << QStringLiteral("Dummy=1");
        settings.FSchulformKrz = schulform;
        settings.FSchulOptionen.TeamTeachingBeiSchuldaten = QStringLiteral("-");
        settings.ApplikationsKonfigurationLaden();
        // The call needs this argument, but the tests do not look at it.
        QString markiert;
        settings.BenutzerKonfigurationLaden(1, markiert);
    }

    // The demo's leavers carry document folders for the retention deletion; these tests start
    // from a school where no student has one yet.
    void ohneDokumentenordner()
    {
        ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Dokumentenverzeichnis=null")));
    }

    // The form as a user with these rights sees it.
    std::unique_ptr<Tfrm_TessilOptionen> formular(bool admin, QList<int> rechte = {})
    {
        // Rights reach the form as callbacks. admin and rechte are captured by value because the
        // form outlives this call. Ending the program is replaced by a counter, so a test can
        // check the request without losing the process.
        TOptionenKontext k;
        k.Einstellungen = &settings;
        k.Benutzer = nullptr;
        k.IstAdmin = [admin] { return admin; };
        k.Darf = [rechte](int r) { return rechte.contains(r); };
        k.Verbindung = &conn;
        // Null unless a test has set the member beforehand, so a test of the colour grid must fill
        // fachgruppen before it calls formular.
        k.Fachgruppen = fachgruppen;
        k.Abschnitt = QStringLiteral("2");
        k.Schuljahr = QStringLiteral("2025");
        k.ProgrammBeenden = [this] { ++beendet; };
        k.FachgruppenNeuLaden = [] { return true; };
        auto f = std::make_unique<Tfrm_TessilOptionen>(k);
        f->resize(1100, 800);
        // Fills the widgets without showing a window. That is why most tests ask isVisibleTo(f):
        // isVisible would be false for each widget of a form that has not been shown.
        f->FormShow();
        return f;
    }

    // Students with hostile names get folders inside the root; the entries are bound.
    void feindlicheNamenPruefen()
    {
        laden({});
        ohneDokumentenordner();
        const QString root = dir.filePath(QStringLiteral("dok/Dokumentenverwaltung"));
        ASSERT_TRUE(QDir().mkpath(root));
        db::ResultSet ids;
        ASSERT_TRUE(conn.select(QStringLiteral("select ID from Schueler where Status=2 order by ID"), ids));
        // Three students get hostile names, so a fourth is needed to have at least one ordinary
        // name in the same run.
        ASSERT_GE(ids.rows.size(), 4);
        const int a = ids.rows[0][0].toInt(), b = ids.rows[1][0].toInt(), c = ids.rows[2][0].toInt();
        // The three names try different ways out: ".." segments with slashes, an absolute path
        // together with backslashes, and a quote followed by SQL. They are bound as parameters, so
        // they reach the table exactly as written here.
        ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Name=?, Vorname=? where ID=?"),
                                 {QStringLiteral(".."), QStringLiteral("../../../etc"), a}));
        ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Name=?, Vorname=? where ID=?"),
                                 {QStringLiteral("/tmp/x"), QStringLiteral("..\\..\\Windows"), b}));
        ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Name=?, Vorname=? where ID=?"),
                                 {QStringLiteral("O'Brien; drop table Schueler"), QStringLiteral("Ann"), c}));

        auto f = formular(true);
        f->chbxDokVerwaltung->setChecked(true);
        f->edtDokVerzeichnis->setText(root);
        // The mask separates folder levels with backslashes, so the slashes and backslashes inside
        // the names must not be taken for further levels.
        f->edtDokMaske->setText(QStringLiteral("<kl>\\<nv>\\<f>"));
        meldungen.clear();
        f->DokumentenordnerAnlegen();
        // The one message is the question before the work starts. No answer is scripted, so the
        // answerer replies mrOk and the run goes ahead.
        ASSERT_EQ(meldungen.size(), 1) << meldungen.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(meldungen.first().startsWith(QStringLiteral("Im Verzeichnis \"%1\"").arg(root)));
        // This refers to the form's member and is no copy. The second run below overwrites it, so
        // the checks on r have to stand before that call.
        const TOrdnerAnlageErgebnis &r = f->LetzteOrdnerAnlage;
        EXPECT_TRUE(r.Fehler.isEmpty()) << r.Fehler.toStdString();
        EXPECT_GE(r.Schueler, 4);
        EXPECT_EQ(r.Gespeichert, r.Schueler);
        EXPECT_TRUE(r.Uebersprungen.isEmpty());

        // Nothing beside the root; every stored entry is relative, with backslashes and no "..".
        QDirIterator alles(dir.filePath(QStringLiteral("dok")),
                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        // The walk starts at the parent of the root, where an escaped folder would show up. The
        // comparison adds a slash to the root, so a sibling whose name merely begins like the root
        // does not pass as lying inside it.
        while (alles.hasNext()) {
            const QString p = QDir::cleanPath(alles.next());
            EXPECT_TRUE(p == root || p.startsWith(root + QLatin1Char('/'))) << p.toStdString();
        }
        db::ResultSet eintraege;
        ASSERT_TRUE(conn.select(QStringLiteral("select ID, Dokumentenverzeichnis from Schueler "
                                               "where Dokumentenverzeichnis is not null"),
                                eintraege));
        // The counts can only agree because ohneDokumentenordner emptied the column first. Entries
        // of the demo school would otherwise be counted too.
        EXPECT_EQ(eintraege.rows.size(), r.Gespeichert);
        for (const QVariantList &e : eintraege.rows) {
            const QString v = e[1].toString();
            // Whole segments are compared with "..", so a folder name that merely contains dots is
            // still accepted.
            EXPECT_FALSE(v.contains(QLatin1Char('/')) ||
                         v.split(QLatin1Char('\\')).contains(QStringLiteral("..")))
                << v.toStdString();
            // The entry is stored with backslashes, which are ordinary characters in a file name
            // outside Windows. They are turned into slashes before the folder is looked up.
            EXPECT_TRUE(
                QFileInfo(root + QLatin1Char('/') + QString(v).replace(QLatin1Char('\\'), QLatin1Char('/')))
                    .isDir())
                << v.toStdString();
        }
        EXPECT_EQ(conn.scalar(QStringLiteral("select Name from Schueler where ID=?"), {c}).toString(),
                  QStringLiteral("O'Brien; drop table Schueler"));

        // A second run finds every folder stored and does nothing.
        antworten = {ui::mrOk};
        f->DokumentenordnerAnlegen();
        // Students who already have an entry are not picked up again, so repeating the action
        // neither makes second folders nor changes stored paths.
        EXPECT_EQ(f->LetzteOrdnerAnlage.Schueler, 0);
    }

    // The demo school on the MariaDB test server instead of the SQLite file; false: skip.
    bool aufMariaDB()
    {
        // False stands for two cases: no server, which the caller turns into a skip, and a failed
        // setup. The failed setup has already recorded a failure, so the later skip does not hide
        // it.
        if (!maria.available())
            return false;
        // SetUp has left conn open on the SQLite file. It is closed first so that the same object
        // can be used for the server.
        conn.close();
        ovrak::DemoOptions options;
        options.students = 40;
        // Year 2025 and section 2 are the values formular puts into the context, so the form looks
        // at the period the demo school is written for.
        options.schoolYear = 2025;
        options.section = 2;
        QString error;
        // The school is written only if the schema could be created. Either step can fail, hence
        // both error texts in the message.
        if (!maria.createSchool(conn) ||
            !::test::writeDemoSchool(conn, options, ::test::demoAccounts(), &error)) {
            ADD_FAILURE() << maria.error().toStdString() << error.toStdString();
            return false;
        }
        return true;
    }

    // Members are destroyed in reverse order of declaration. maria and dir stand before conn, so
    // the connection is gone before the schema object or the folder with the SQLite file is
    // cleaned up.
    test::MariaDbTestSchema maria;

    // Reads the column from the database and not from the settings object, so a Save that changed
    // only the memory would be noticed.
    QString teamTeaching()
    {
        return conn.scalar(QStringLiteral("select TeamTeaching from EigeneSchule")).toString();
    }

    QTemporaryDir dir;
    db::Connection conn;
    // rest and adminIni are handed to settings by address. They are declared before it and
    // therefore outlive it.
    rest::TTessilRESTHandler rest;
    TAdminIniReader adminIni;
    TTessilSettings settings;
    // Belongs to rest::DM_REST and not to the fixture. Tests that set it put it back to null after
    // FreeDM_REST.
    db::MemTable *fachgruppen = nullptr;
    // Collects the text of each message box and is not emptied by itself, so a test clears it
    // before it counts the messages of one action.
    QStringList meldungen;
    QList<QStringList> listen;
    // Answers for the coming message boxes, used up from the front. With the list empty, a box is
    // answered with mrOk.
    QList<int> antworten;
    QVariant farbe;
    int beendet = 0;
};

TEST_F(Optionen, EmptyOrZeroNumberRangeIsSavedAsOne)
{
    laden({QStringLiteral("BeginnNummernBereich=500")});
    auto f = formular(true);
    EXPECT_EQ(f->edtBeginnNummern->text(), QStringLiteral("500"));
    const std::pair<const char *, qint64> faelle[] = {{"", 1}, {"0", 1}, {" 0 ", 1}, {"17", 17}};
    for (const auto &[text, erwartet] : faelle) {
        // The same form serves the four rows, so a result has to come from the text just typed.
        // Empty, "0" and " 0 " end as 1, while 17 is kept.
        f->edtBeginnNummern->setText(QString::fromLatin1(text));
        ASSERT_TRUE(f->Save()) << meldungen.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(settings.FAusweisBeginnNummernbereich, erwartet) << text;
    }
}

TEST_F(Optionen, SmtpWithEmptyPortIsSavedOffAndClearsTheServer)
{
    laden({QStringLiteral("SMTPMail=0")});
    auto f = formular(true);
    // The page has to be chosen first: a stacked widget hides the pages that are not current, and
    // isVisibleTo would then be false for gbSmtp whatever the sending method.
    f->SelectMode(5);
    ASSERT_EQ(f->AktuelleSeite(), TOptionenSeite::Email);
    EXPECT_FALSE(f->gbSmtp->isVisibleTo(f.get()));
    f->cbxEmailVerfahren->setCurrentIndex(1);
    f->EmailVerfahrenGewaehlt();
    EXPECT_TRUE(f->gbSmtp->isVisibleTo(f.get()));
    EXPECT_FALSE(f->chbxSimpleMAPI->isVisibleTo(f.get()));
    EXPECT_TRUE(settings.FEmailDaten.SMTPMail); // follows the list at once

    f->edtSmtpServer->setText(QStringLiteral("smtp.schule.de"));
    f->edtSmtpPort->clear();
    ASSERT_TRUE(f->Save());
    // Choosing the method had already switched SMTPMail on. Save decides again from the three
    // fields and takes it back because the port is empty.
    EXPECT_FALSE(settings.FEmailDaten.SMTPMail);
    EXPECT_TRUE(settings.FEmailDaten.SMTPServer.isEmpty());
    EXPECT_EQ(settings.FEmailDaten.SMTPPort, 0);

    // Only the port is typed again. The server edit has kept its text although the stored server
    // was cleared, so the next Save finds a complete pair.
    f->edtSmtpPort->setText(QStringLiteral("587"));
    f->chbxStartTLS->setChecked(true);
    ASSERT_TRUE(f->Save());
    EXPECT_TRUE(settings.FEmailDaten.SMTPMail);
    EXPECT_EQ(settings.FEmailDaten.SMTPServer, QStringLiteral("smtp.schule.de"));
    EXPECT_EQ(settings.FEmailDaten.SMTPPort, 587);
    EXPECT_TRUE(settings.FEmailDaten.SMTPStartTLS);
}

TEST_F(Optionen, GlobalValuesAreTakenOverOnlyForAdministratorsAndRight62)
{
    // The rows separate the two rights: 62 opens the global pages without administrator rights, 73
    // alone does not.
    struct Fall
    {
        const char *wer;
        bool admin;
        QList<int> rechte;
        bool global;
    } faelle[] = {{"Administrator", true, {}, true},
                  {"Recht 62", false, {62}, true},
                  {"Recht 73 allein", false, {73}, false},
                  {"ohne Rechte", false, {}, false}};
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.wer);
        // The rows share one database and one settings object, so both are set back at the start
        // of each pass. Otherwise a value saved for the administrator would still be there in the
        // rows without rights.
        ASSERT_TRUE(conn.execute(QStringLiteral("update EigeneSchule set TeamTeaching='-'")));
        laden({QStringLiteral("TelVorwahl=0"), QStringLiteral("StaatAdjektiv=0"),
               QStringLiteral("KennwortLaenge=8"), QStringLiteral("Nachbarorte=Aldorf")});
        auto f = formular(fall.admin, fall.rechte);
        EXPECT_EQ(f->GlobaleSeitenSichtbar(), fall.global);
        EXPECT_EQ(f->tvSeiten->topLevelItem(1)->isHidden(), !fall.global);
        f->SelectMode(3);
        // Asking for a page the user may not see leads to Individuell.
        EXPECT_EQ(f->AktuelleSeite(),
                  fall.global ? TOptionenSeite::FaecherNoten : TOptionenSeite::Individuell);

        f->chbxAutoIndividual->setChecked(true); // user scope: always the user's own
        // The widgets are changed even where their pages are hidden. Save must go by the rights
        // and not by what the widgets hold.
        f->edtTelVorwahl->setText(QStringLiteral("9"));
        f->chbxStaatAdjektiv->setChecked(true);
        f->chbxTeamTeaching->setChecked(true);
        f->edtKennwortLaenge->setText(QStringLiteral("12"));
        // Typed as Zell, Berg and expected as Berg, Zell: the places are sorted when they are
        // saved.
        f->memNachbarorte->setPlainText(QStringLiteral("Zell\nBerg"));
        ASSERT_TRUE(f->Save());
        EXPECT_TRUE(settings.FAutoIndividual);
        EXPECT_EQ(settings.FTelVorwahl, fall.global ? QStringLiteral("9") : QStringLiteral("0"));
        EXPECT_EQ(settings.FStaatAdjektiv, fall.global);
        EXPECT_EQ(settings.FSchulOptionen.TeamTeaching, fall.global);
        EXPECT_EQ(teamTeaching(), fall.global ? QStringLiteral("+") : QStringLiteral("-"));
        EXPECT_EQ(settings.FKennwortLaenge, fall.global ? 12 : 8);
        EXPECT_EQ(settings.FNachbarorte, fall.global
                                             ? QStringList({QStringLiteral("Berg"), QStringLiteral("Zell")})
                                             : QStringList({QStringLiteral("Aldorf")}));
        // This value is saved in all four rows. Without the reset the next row would pass even if
        // its own Save did nothing.
        settings.FAutoIndividual = false;
    }
}

TEST_F(Optionen, PrimarySchoolRecommendationMaximumSurvivesLoadAndSave)
{
    for (const char *sf : {"GY", "G"}) {
        SCOPED_TRACE(sf);
        laden({QStringLiteral("MaxZeichen_ESF=500"), QStringLiteral("MaxZeichen_ZB=300")},
              QString::fromLatin1(sf));
        auto f = formular(true);
        f->SelectMode(3);
        // The field is shown only for G. The maximum must still survive a save for GY, where the
        // user cannot see it.
        EXPECT_EQ(f->edtMaxESF->isVisibleTo(f.get()), QByteArray(sf) == "G");
        ASSERT_TRUE(f->Save());
        EXPECT_EQ(settings.FMaxESF, 500);
        EXPECT_EQ(settings.FMaxZB, 300);
        // and through the store: what is saved is read back
        ASSERT_TRUE(f->Save());
        rest.FAppSettings = {QStringLiteral("MaxZeichen_ESF=%1").arg(settings.FMaxESF),
                             QStringLiteral("Dummy=1")};
        settings.ApplikationsKonfigurationLaden();
        EXPECT_EQ(settings.FMaxESF, 500);
    }
}

TEST_F(Optionen, BadNumberSavesNothing)
{
    struct Fall
    {
        // A pointer to member lets the table name the edit before the form of that pass exists.
        QLineEdit *Tfrm_TessilOptionen::*feld;
        const char *text;
        const char *meldungTeil;
    } faelle[] = {
        {&Tfrm_TessilOptionen::edtWVErledigt, "sieben", "Verfallszeit (in Tagen) für erledigte Einträge"},
        {&Tfrm_TessilOptionen::edtWVUeberfaellig, "", "Verfallszeit (in Tagen) für überfällige Einträge"},
        {&Tfrm_TessilOptionen::edtMaxPixel, "600", "Fotos skalieren auf (Pixel)"},
        {&Tfrm_TessilOptionen::edtSmtpPort, "25x", "SMTP-Port"},
        {&Tfrm_TessilOptionen::edtBeginnNummern, "A100", "Beginn Nummernbereich"},
        {&Tfrm_TessilOptionen::edtSieAlter, "achtzehn", "Briefanreden"},
        {&Tfrm_TessilOptionen::edtBackup, "/gibt/es/nicht/Sicherungen",
         "Das Sicherungsverzeichnis \"/gibt/es/nicht/Sicherungen\" existiert nicht."},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.text);
        ASSERT_TRUE(conn.execute(QStringLiteral("update EigeneSchule set TeamTeaching='-'")));
        laden({QStringLiteral("SMTPMail=0"), QStringLiteral("WV_ErledigtTage=7")});
        auto f = formular(true);
        // The form is first filled with valid changes, and the bad text is put in last. In the
        // port row it has to replace the valid 25 set here, so this order matters.
        f->cbxEmailVerfahren->setCurrentIndex(1);
        f->edtSmtpServer->setText(QStringLiteral("smtp.schule.de"));
        f->edtSmtpPort->setText(QStringLiteral("25"));
        f->chbxAutoIndividual->setChecked(true);
        f->chbxStaatAdjektiv->setChecked(true);
        f->chbxTeamTeaching->setChecked(true);
        (f.get()->*fall.feld)->setText(QString::fromUtf8(fall.text));
        meldungen.clear();
        // False keeps the form open, so the user can correct the field.
        EXPECT_FALSE(f->FormCloseQuery());
        ASSERT_EQ(meldungen.size(), 1);
        EXPECT_TRUE(meldungen.first().contains(QString::fromUtf8(fall.meldungTeil)))
            << meldungen.first().toStdString();
        EXPECT_TRUE(meldungen.first().contains(QStringLiteral("nicht gespeichert")));
        // The following checks cover user values, application values, the school's options, the
        // database and the mail data. Not one of them may have changed, so the whole form has to
        // be checked before the first value is written.
        EXPECT_FALSE(settings.FAutoIndividual);
        EXPECT_FALSE(settings.FStaatAdjektiv);
        EXPECT_FALSE(settings.FSchulOptionen.TeamTeaching);
        EXPECT_EQ(teamTeaching(), QStringLiteral("-"));
        EXPECT_EQ(settings.FWiedervorlageOptionen.ErledigtTage, 7);
        EXPECT_TRUE(settings.FEmailDaten.SMTPServer.isEmpty());
    }
}

TEST_F(Optionen, BackupFolderThatExistsIsSavedAndStaysAfterTheNextLoad)
{
    const QString ordner = dir.filePath(QStringLiteral("Sicherung Sekretariat"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    // The folder with and without a closing slash has to give the same stored path with exactly
    // one slash at the end.
    for (const QString &text : {ordner, ordner + QLatin1Char('/'), QString()}) {
        SCOPED_TRACE(text.toStdString());
        laden({});
        auto f = formular(true);
        f->edtBackup->setText(text);
        meldungen.clear();
        EXPECT_TRUE(f->FormCloseQuery());
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('|')).toStdString();
        // The next start reads what was stored; an empty field gives the default.
        laden({QStringLiteral("Backupverzeichnis=") + settings.FBackupVerzeichnis});
        // The separators are brought to one form first, because the setting may hold backslashes
        // while the path from the temporary folder has slashes.
        const QString gelesen =
            QString(settings.FBackupVerzeichnis).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (text.isEmpty())
            EXPECT_TRUE(gelesen.endsWith(QStringLiteral("Sicherungen/"))) << gelesen.toStdString();
        else
            EXPECT_EQ(gelesen, ordner + QLatin1Char('/'));
    }
}

TEST_F(Optionen, GuardianLetterSwitchFollowsOneRuleAtLoadShowAndSave)
{
    struct Fall
    {
        const char *sf;
        bool sichtbar;
    } faelle[] = {{"GY", true}, {"H", true}, {"G", false}};
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.sf);
        laden({QStringLiteral("ErzieherBeiVolljaehrigkeitDeaktivieren=1")}, QString::fromLatin1(fall.sf));
        auto f = formular(true);
        f->SelectMode(2);
        EXPECT_EQ(f->chbxErzieher->isVisibleTo(f.get()), fall.sichtbar);
        // For G the box stays unchecked although the setting is on. Save must not read that as a
        // wish to switch it off, so it leaves the setting alone while the box is hidden.
        EXPECT_EQ(f->chbxErzieher->isChecked(), fall.sichtbar);
        ASSERT_TRUE(f->Save());
        EXPECT_TRUE(settings.FErzieherBeiVolljaehrigkeitDeaktivieren); // never lost by a hidden box
        // Where the box is shown, clearing it does switch the setting off.
        if (fall.sichtbar) {
            f->chbxErzieher->setChecked(false);
            ASSERT_TRUE(f->Save());
            EXPECT_FALSE(settings.FErzieherBeiVolljaehrigkeitDeaktivieren);
        }
    }
}

TEST_F(Optionen, StyleQuestionNoKeepsRunningYesSavesAndCloses)
{
    laden({});
    // Both styles are set before the form is built, so that the lists find their current entries
    // and filling them is not taken for a change by the user.
    settings.FInterfaceSet = QStringLiteral("Luna");
    settings.FIconsStyle = QStringLiteral("Blue");
    auto f = formular(false);
    ASSERT_EQ(f->cbxStil->currentText(), QStringLiteral("Luna"));
    EXPECT_TRUE(meldungen.isEmpty()); // filling the lists asks nothing

    antworten = {ui::mrNo};
    f->chbxAutoIndividual->setChecked(true);
    // The change asks at once, without waiting for Save. The answer No therefore has to be in
    // place before this line.
    f->cbxStil->setCurrentText(QStringLiteral("Silver"));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().startsWith(QStringLiteral("Zur Aktualisierung der Ansicht")));
    EXPECT_EQ(beendet, 0);
    EXPECT_FALSE(settings.FAutoIndividual); // No saves nothing else
    // The new style is kept in the settings and the registry even after No. The answer decides
    // only about saving the rest and ending the program.
    EXPECT_EQ(settings.FInterfaceSet, QStringLiteral("Silver"));
    EXPECT_EQ(util::RegReadCurrentString(QStringLiteral("InterfaceSet")), QStringLiteral("Silver"));

    antworten = {ui::mrYes};
    // The box checked before the first question is still checked, so Yes has something to save.
    f->cbxSymbole->setCurrentText(QStringLiteral("Mono"));
    EXPECT_EQ(beendet, 1);
    EXPECT_TRUE(settings.FAutoIndividual); // Yes saves first
    EXPECT_EQ(util::RegReadCurrentString(QStringLiteral("IconsTheme")), QStringLiteral("Mono"));
}

TEST_F(Optionen, HostileNamesStayInTheDocumentRoot)
{
    feindlicheNamenPruefen();
}

TEST_F(Optionen, HostileNamesStayInTheDocumentRootOnMariaDB)
{
    // Runs the same scenario on the other database driver, because binding and quoting of the
    // names depend on the driver.
    if (!aufMariaDB())
        GTEST_SKIP() << "no MariaDB test server";
    feindlicheNamenPruefen();
    // team-teaching flag bound as well
    auto f = formular(true);
    f->chbxTeamTeaching->setChecked(false);
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(teamTeaching(), QStringLiteral("-"));
}

TEST_F(Optionen, MaskLeavingTheRootIsListedAndNothingIsWritten)
{
    laden({});
    ohneDokumentenordner();
    const QString root = dir.filePath(QStringLiteral("dok/Dokumentenverwaltung"));
    ASSERT_TRUE(QDir().mkpath(root));
    TOrdnerAnlageAuftrag a;
    a.Hauptverzeichnis = root;
    // Two levels up from dok/Dokumentenverwaltung is the temporary folder itself, so each path
    // built from this mask leaves the root.
    a.Dateimaske = QStringLiteral("..\\..\\<nv>\\<f>");
    const TOrdnerAnlageErgebnis r = DokumentenordnerAnlegen(conn, a);
    EXPECT_GT(r.Schueler, 0);
    EXPECT_EQ(r.Gespeichert, 0);
    // Each student is listed as skipped and none gets an entry. A bad mask is reported per student
    // and is not quietly bent into the root.
    EXPECT_EQ(r.Uebersprungen.size(), r.Schueler);
    // The root is still the only entry in dok, so no folder was made before the path was checked.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("dok"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Dokumentenverwaltung")});
    EXPECT_EQ(
        conn.scalar(QStringLiteral("select count(*) from Schueler where Dokumentenverzeichnis is not null"))
            .toInt(),
        0);

    // The status options widen the statement.
    struct Fall
    {
        bool neu, ab;
        QList<int> status;
    } faelle[] = {{false, false, {2}},
                  {true, false, {2, 0, 1}},
                  {false, true, {2, 8, 9}},
                  {true, true, {2, 0, 1, 8, 9}}};
    for (const Fall &f : faelle) {
        a.NeuaufnahmeUndWarteliste = f.neu;
        a.Abgaenger = f.ab;
        // Lists are compared with their order: 2 comes first, then 0 and 1 for new admissions and
        // the waiting list, then 8 and 9 for leavers.
        EXPECT_EQ(OrdnerAnlageStatus(a), f.status);
    }
}

TEST_F(Optionen, EmptyFolderFieldStopsWithTheMessage)
{
    laden({});
    auto f = formular(true);
    f->edtDokVerzeichnis->clear();
    f->DokumentenordnerAnlegen();
    // The comparison covers the whole list, so it also shows that no question about creating
    // folders follows the message.
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Wählen Sie bitte zuvor ein Dokumentenverzeichnis aus")});
    // With a folder entered the question does come, and Cancel ends the action. Even the main
    // folder must not exist afterwards, so nothing may be created before the answer.
    antworten = {ui::mrCancel};
    meldungen.clear();
    f->edtDokVerzeichnis->setText(dir.filePath(QStringLiteral("dok")));
    f->DokumentenordnerAnlegen();
    EXPECT_EQ(meldungen.size(), 1);
    EXPECT_EQ(f->LetzteOrdnerAnlage.Schueler, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("dok"))));
}

TEST_F(Optionen, ColourGridStoresColoursOnlyWithRight73)
{
    // Creates the global data module that owns the table. This has to happen before formular,
    // which passes the table to the form.
    rest::CreateDM_REST();
    fachgruppen = rest::DM_REST->mtblFachgruppen;
    ASSERT_NE(fachgruppen, nullptr);
    if (!fachgruppen->isActive()) {
        ASSERT_TRUE(fachgruppen->open());
    }
    // Colours are numbers with red in the lowest byte, so 255 is red and blue is 65536 * 255 =
    // 16711680. The three rows are a set colour, no colour and 0.
    const std::tuple<int, const char *, QVariant> gruppen[] = {
        {10, "Sprachen", QVariant(255)}, {20, "Mathematik", QVariant()}, {30, "Kunst", QVariant(0)}};
    for (const auto &[schluessel, text, wert] : gruppen) {
        ASSERT_TRUE(fachgruppen->append());
        fachgruppen->fieldByName(QStringLiteral("schluessel"))->setValue(schluessel);
        fachgruppen->fieldByName(QStringLiteral("text"))->setValue(QString::fromLatin1(text));
        fachgruppen->fieldByName(QStringLiteral("fg_farbe"))->setValue(wert);
        ASSERT_TRUE(fachgruppen->post());
    }
    for (bool recht73 : {false, true}) {
        SCOPED_TRACE(recht73);
        laden({});
        // Clears what an earlier pass may have stored, so the section shows only what this Save
        // writes.
        settings.memini().eraseSection(QStringLiteral("Farben"));
        // Both passes have right 62, so the difference in the result can come only from right 73.
        auto f = formular(false, recht73 ? QList<int>{62, 73} : QList<int>{62});
        ASSERT_EQ(f->grdFarben->rowCount(), 3);
        // Finds the row by its text, because the grid need not keep the order in which the groups
        // were added. A missing text gives -1.
        auto zeileVon = [&](const char *text) {
            for (int i = 0; i < 3; ++i)
                if (f->grdFarben->item(i, 0)->text() == QString::fromLatin1(text))
                    return i;
            return -1;
        };
        EXPECT_EQ(f->grdFarben->item(zeileVon("Sprachen"), 1)->background().color(), QColor(255, 0, 0));
        // A stored 0 is shown as white on white and not as black. A null value leaves the cell
        // without a brush, so the two stay distinct.
        EXPECT_EQ(f->grdFarben->item(zeileVon("Kunst"), 1)->background().color(), QColor(Qt::white));
        EXPECT_EQ(f->grdFarben->item(zeileVon("Kunst"), 1)->foreground().color(), QColor(Qt::white));
        EXPECT_EQ(f->grdFarben->item(zeileVon("Mathematik"), 1)->background().style(), Qt::NoBrush);
        // "Mathematik" has no colour yet: the dialog gives blue
        const int zeile = zeileVon("Mathematik");
        farbe = QColor(0, 0, 255);
        f->FarbeWaehlen(zeile);
        // The chosen colour goes into the table at once, with or without right 73. The right
        // matters only for the store, which Save writes.
        EXPECT_EQ(fachgruppen->lookup(QStringLiteral("schluessel"), 20, QStringLiteral("fg_farbe")).toInt(),
                  65536 * 255);
        ASSERT_TRUE(f->Save());
        const auto farben = settings.memini().sectionValues(QStringLiteral("Farben"));
        if (recht73) {
            ASSERT_EQ(farben.size(), 3);
            // The entry is keyed by the group's schluessel and holds the colour as a decimal
            // number, here 20=16711680.
            EXPECT_EQ(settings.memini().readString(QStringLiteral("Farben"), QStringLiteral("20")),
                      QString::number(65536 * 255));
        } else {
            EXPECT_TRUE(farben.isEmpty());
        }
        // Takes the colour away again, so the second pass starts with a group that has none. The
        // cursor has to stand on the group before edit.
        fachgruppen->locate(QStringLiteral("schluessel"), 20);
        fachgruppen->edit();
        fachgruppen->fieldByName(QStringLiteral("fg_farbe"))->clear();
        fachgruppen->post();
    }
    // The forms of both passes are gone by now, so none is left that still uses the table. The
    // pointer is cleared because its owner is freed.
    rest::FreeDM_REST();
    fachgruppen = nullptr;
}

TEST_F(Optionen, AccountDialogAppearsWhenRegisteredAndTakesTheLoginOnlyWhenNeeded)
{
    laden({});
    // The program's account dialog is registered again afterwards: other tests open it.
    auto wieder = qScopeGuard([] { EmailKontoDialogRegistrieren(EmailKontoDialogZeigen); });
    // An empty function means that no dialog is registered, and the form then hides the button.
    EmailKontoDialogRegistrieren({});
    {
        auto f = formular(false);
        EXPECT_FALSE(f->btnEmailKonto->isVisibleTo(f.get()));
    }
    TEmailKontoDaten gesehen;
    // Stands in for the dialog: it notes what it was given, fills in name and login, and returns
    // true as if the user had confirmed.
    EmailKontoDialogRegistrieren([&](QWidget *, TEmailKontoDaten &d) {
        gesehen = d;
        d.Absendername = QStringLiteral("Sekretariat");
        d.SmtpBenutzer = QStringLiteral("sek");
        d.SmtpKennwort = QStringLiteral("geheim");
        return true;
    });
    for (bool login : {false, true}) {
        SCOPED_TRACE(login);
        // A new user in each pass, so an empty login name after the dialog was really left out and
        // is not a remainder.
        TMtnUser benutzer;
        settings.FEmailDaten.SMTP_Login = login;
        TOptionenKontext k;
        k.Einstellungen = &settings;
        k.Benutzer = &benutzer;
        k.IstAdmin = [] { return false; };
        Tfrm_TessilOptionen f(k);
        f.FormShow();
        EXPECT_TRUE(f.btnEmailKonto->isVisibleTo(&f));
        f.EmailKontoBearbeiten();
        EXPECT_EQ(gesehen.LoginNoetig, login);
        EXPECT_EQ(benutzer.EMailDaten().Name, QStringLiteral("Sekretariat"));
        // The dialog returns a login in both passes, but user name and password are taken over
        // only if the server needs them. The sender name is taken in either case.
        EXPECT_EQ(benutzer.EMailDaten().SMTPUsername, login ? QStringLiteral("sek") : QString());
        EXPECT_EQ(benutzer.EMailDaten().SMTPPassword, login ? QStringLiteral("geheim") : QString());
    }
}

TEST_F(Optionen, PluginPageListsTheIniEntriesWhoseFileIsInTheProgramFolder)
{
    laden({});
    const QDir programm(dir.filePath(QStringLiteral("program")));
    ASSERT_TRUE(programm.mkpath(QStringLiteral("Tessil-Plugins")));
    QFile ini(programm.filePath(QStringLiteral("Tessil-Plugins/TessilPlugins.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Four entries, of which two must drop out: Fehlt has no file, and Fremd points outside the
    // program folder.
    ini.write("[Plugins]\r\nExport=libexport.so\r\nFehlt=libfehlt.so\r\nFremd=../../tmp/libfremd.so\r\n"
              "Statistik=libstatistik.so\r\n");
    ini.close();
    for (const char *name : {"libexport.so", "libstatistik.so"}) {
        // Empty files are enough, because the page only looks whether the file exists.
        QFile f(programm.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        auto f = formular(false);
        EXPECT_TRUE(f->tvSeiten->topLevelItem(2)->isHidden()); // no global rights: no plug-ins page
        // Without the global pages the list is not filled at all, so the entries are not merely
        // hidden.
        EXPECT_EQ(f->lstPlugins->count(), 0);
    }
    auto f = formular(false, {62});
    EXPECT_FALSE(f->tvSeiten->topLevelItem(2)->isHidden());
    f->SelectMode(9);
    EXPECT_EQ(f->AktuelleSeite(), TOptionenSeite::Plugins);
    ASSERT_EQ(f->lstPlugins->count(), 2);
    EXPECT_EQ(f->lstPlugins->item(0)->text(), QStringLiteral("Export"));
    EXPECT_EQ(f->lstPlugins->item(1)->text(), QStringLiteral("Statistik"));
    EXPECT_EQ(f->lstPlugins->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(Optionen, PageAreaFollowsTheSizeOfTheForm)
{
    laden({});
    auto f = formular(true);
    for (const QSize groesse : {QSize(1200, 700), QSize(1500, 900)}) {
        // Resizes the inner panel and not the form, and then calls the layout step itself, so the
        // check does not wait for a resize event.
        f->sbMain->resize(groesse);
        f->LayoutAnpassen();
        const QRect lage = f->sbSeiten->geometry();
        EXPECT_EQ(lage.top(), 4);
        EXPECT_EQ(lage.height(), groesse.height() - 8);
        // QRect::right is the last pixel inside, so the first free pixel is one further.
        const int links = f->tvSeiten->geometry().right() + 1;
        // centred in the space right of the tree (within the rounding)
        EXPECT_LE(std::abs((lage.left() - links - 4) - (groesse.width() - lage.right() - 1)), 2)
            << groesse.width();
    }
}

TEST_F(Optionen, DockedFormLoadsOnShowSavesOnLeavingAndTheSamePageKeepsTheMode)
{
    laden({});
    // The mode form takes its settings from the global pointer. It is redirected to the fixture
    // here and put back at the end, as later tests use it too.
    TTessilSettings *alt = TessilSettings;
    TessilSettings = &settings;
    {
        std::unique_ptr<TModusFormular> mf = OptionenModusFormularErzeugen(TModusKontext{MODE_SETTINGS});
        auto *form = qobject_cast<Tfrm_TessilOptionen *>(mf->Formular());
        ASSERT_NE(form, nullptr);
        ASSERT_NE(mf->Panel(QStringLiteral("sbMain")), nullptr); // what the switcher docks
        // Set after the form was created and before it is shown, so a checked box proves that
        // FormShow does the loading.
        settings.FAutoIndividual = true;
        mf->FormShow();
        EXPECT_TRUE(form->chbxAutoIndividual->isChecked());
        EXPECT_FALSE(form->GlobaleSeitenSichtbar()); // nobody signed in: no rights
        form->chbxAutoIndividual->setChecked(false);
        mf->ModusVerlassen(MODE_SETTINGS);
        EXPECT_FALSE(settings.FAutoIndividual);
    }

    // Docked, a new page enters the settings mode; the page already shown changes nothing.
    ModeSwitcherErzeugen();
    TModeSwitcher *ms = ModeSwitcher();
    ms->setMode(MODE_Schueler);
    TOptionenKontext k;
    k.Einstellungen = &settings;
    k.IstAdmin = [] { return true; };
    k.Angedockt = true;
    Tfrm_TessilOptionen form(k);
    form.FormShow();
    // The form already shows this page, so the mode stays as it is.
    form.SelectMode(0);
    EXPECT_EQ(ms->Mode(), MODE_Schueler);
    form.SelectMode(4);
    EXPECT_EQ(ms->Mode(), MODE_SETTINGS);
    EXPECT_EQ(form.AktuelleSeite(), TOptionenSeite::Dokumente);
    // Back in the other mode, page 4 is still the current page of the form. Selecting it again
    // therefore must not switch the mode.
    ms->setMode(MODE_Schueler);
    form.SelectMode(4);
    EXPECT_EQ(ms->Mode(), MODE_Schueler);

    // Closing the program while the options show takes them over first.
    EXPECT_TRUE(OptionenUebernehmen()); // no docked form: nothing to do
    {
        std::unique_ptr<TModusFormular> mf = OptionenModusFormularErzeugen(TModusKontext{MODE_SETTINGS});
        auto *gedockt = qobject_cast<Tfrm_TessilOptionen *>(mf->Formular());
        mf->FormShow();
        // The box is set to the opposite of the stored value, so a call that saved nothing would
        // be noticed whatever the starting value is.
        gedockt->chbxCloseConfirm->setChecked(!settings.FCloseWithConfirmIndividual);
        const bool erwartet = gedockt->chbxCloseConfirm->isChecked();
        EXPECT_TRUE(OptionenUebernehmen());
        EXPECT_EQ(settings.FCloseWithConfirmIndividual, erwartet);
    }
    EXPECT_TRUE(OptionenUebernehmen()); // freed with its mode form
    ModeSwitcherFreigeben();
    TessilSettings = alt;
}

TEST_F(Optionen, OwnDialogShowsThePageAndSavesOnClose)
{
    laden({});
    TTessilSettings *alt = TessilSettings;
    TessilSettings = &settings;
    int dialoge = 0;
    // Replaces the fixture's answerer for this test. The form is a child of the dialog, so it is
    // looked up there, and other dialogs are simply confirmed.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *form = r.dialog ? r.dialog->findChild<Tfrm_TessilOptionen *>() : nullptr;
        if (!form)
            return int(ui::mrOk);
        ++dialoge;
        EXPECT_EQ(r.dialog->windowTitle(), QStringLiteral("Programm-Einstellungen"));
        // Page 5, Email, was asked for, but nobody is signed in and the global pages are closed,
        // so the dialog opens on Individuell.
        EXPECT_EQ(form->AktuelleSeite(), TOptionenSeite::Individuell);
        form->chbxCloseConfirm->setChecked(true);
        // Plays the closing of the dialog, which is the step that saves the checked box.
        EXPECT_TRUE(form->FormCloseQuery());
        return int(QDialog::Accepted);
    });
    OptionenDialogZeigen(nullptr, 5);
    EXPECT_EQ(dialoge, 1);
    EXPECT_TRUE(settings.FCloseWithConfirmIndividual);
    TessilSettings = alt;
}

TEST_F(Optionen, ResetAsksFirstAndClearsTheStoredLayouts)
{
    laden({});
    auto f = formular(false);
    const QString schluessel = QStringLiteral("SOFTWARE\\Tessil3000\\Reporting");
    // Writing and looking each use a settings object of their own, and sync brings the value to
    // the file, so the check does not depend on an object the form might hold.
    auto schreiben = [&] {
        auto reg = util::RegCreateSettings(util::RegRoot::CurrentUser);
        reg->setValue(util::RegGroupPath(*reg, schluessel) + QStringLiteral("/Letzter"), QStringLiteral("x"));
        reg->sync();
    };
    auto vorhanden = [&] {
        auto reg = util::RegCreateSettings(util::RegRoot::CurrentUser);
        return reg->contains(util::RegGroupPath(*reg, schluessel) + QStringLiteral("/Letzter"));
    };
    schreiben();
    ASSERT_TRUE(vorhanden());
    antworten = {ui::mrCancel};
    f->EinstellungenZuruecksetzen();
    EXPECT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(vorhanden());
    // The flag is set only after the question was confirmed, so Cancel leaves both the stored
    // layout and the settings untouched.
    EXPECT_FALSE(settings.FEraseSettings);
    antworten = {ui::mrOk};
    f->EinstellungenZuruecksetzen();
    EXPECT_FALSE(vorhanden());
    EXPECT_TRUE(settings.FEraseSettings);
}

TEST_F(Optionen, ColumnChoiceOfTheStudentGridGoesBackAndResets)
{
    QTableView grid;
    grid.setObjectName(QStringLiteral("grdSchueler"));
    // No rows are needed. The selector matches its fields to the columns through the field name in
    // the header, stored under FieldNameRole.
    QStandardItemModel model(0, 3);
    const char *felder[] = {"Name", "Vorname", "Klasse"};
    for (int c = 0; c < 3; ++c)
        model.setHeaderData(c, Qt::Horizontal, QString::fromLatin1(felder[c]), ui::FieldNameRole);
    grid.setModel(&model);
    TGridFieldSelector wahl(&grid, QStringLiteral("SOFTWARE\\Tessil3000\\frm_OptionenTest"), true);
    for (const char *f : felder)
        wahl.AddField(QString::fromLatin1(f), QString::fromLatin1(f), QString::fromLatin1(f), 80);
    wahl.CreateGridColumns();
    auto sichtbar = [&] {
        QStringList l;
        for (int c = 0; c < 3; ++c)
            if (!grid.isColumnHidden(c))
                l << QString::fromLatin1(felder[c]);
        return l.join(QLatin1Char(','));
    };
    ASSERT_EQ(sichtbar(), QStringLiteral("Name,Vorname,Klasse"));

    for (bool erlaubt : {false, true}) {
        SCOPED_TRACE(erlaubt);
        laden({QStringLiteral("AllowGridLayout=%1").arg(erlaubt ? 1 : 0)});
        TOptionenKontext k;
        k.Einstellungen = &settings;
        k.IstAdmin = [] { return false; };
        k.Spaltenwahl = &wahl;
        Tfrm_TessilOptionen f(k);
        f.FormShow();
        EXPECT_EQ(f.gbSpalten->isVisibleTo(&f), erlaubt);
        // Without permission the list stays empty, so there is no column choice for Save to apply.
        EXPECT_EQ(f.lstSpalten->count(), erlaubt ? 3 : 0);
        if (!erlaubt)
            continue;
        // Item 1 is Vorname, the second field added. Save hides that column in the grid straight
        // away.
        f.lstSpalten->item(1)->setCheckState(Qt::Unchecked);
        ASSERT_TRUE(f.Save());
        EXPECT_EQ(sichtbar(), QStringLiteral("Name,Klasse"));
        antworten = {ui::mrCancel}; // the registry warning; the column choice is reset before it
        f.EinstellungenZuruecksetzen();
        EXPECT_EQ(sichtbar(), QStringLiteral("Name,Vorname,Klasse"));
    }
}

TEST_F(Optionen, StoredTextsAreShownAndSavedOnlyWithTheGlobalPages)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("delete from K_Textdateien")));
    ASSERT_TRUE(
        conn.execute(QStringLiteral("insert into K_Textdateien (Text_ID, Bezeichnung, Text_Body) "
                                    "values (1, 'Noten', 'Hallo %Name%'), (2, 'Passwort', 'Ihr Kennwort')")));
    // The pass without rights comes first and must leave the table as it is. The second pass
    // relies on that, since it expects the first stored text again.
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        db::Query q(&conn);
        q.setSql(QStringLiteral("SELECT * FROM K_Textdateien"));
        // The query needs the table and the key to write changed rows back to the database.
        q.setUpdateTable(QStringLiteral("K_Textdateien"));
        q.setKeyFields(QStringLiteral("Text_ID"));
        ASSERT_TRUE(q.open());
        TTextDateien texte(&q);
        laden({});
        TOptionenKontext k;
        k.Einstellungen = &settings;
        k.IstAdmin = [] { return false; };
        k.Darf = [global](int r) { return global && r == 62; };
        k.Texte = &texte;
        k.Verbindung = &conn;
        Tfrm_TessilOptionen f(k);
        f.FormShow();
        EXPECT_EQ(f.memTexte[0]->toPlainText(), global ? QStringLiteral("Hallo %Name%") : QString());
        f.memTexte[0]->setPlainText(QStringLiteral("Neu"));
        // Index 2 belongs to Text_ID 3, which the table does not have yet. With the global pages
        // Save adds that row; index 0 changes the existing row 1, and row 2 stays as it was.
        f.memTexte[2]->setPlainText(QStringLiteral("Reports"));
        ASSERT_TRUE(f.Save());
        db::ResultSet rows;
        ASSERT_TRUE(conn.select(
            QStringLiteral("select Text_ID, Text_Body from K_Textdateien order by Text_ID"), rows));
        QStringList gespeichert;
        for (const QVariantList &r : rows.rows)
            gespeichert << r[0].toString() + QLatin1Char('=') + r[1].toString();
        EXPECT_EQ(gespeichert, global ? QStringList({"1=Neu", "2=Ihr Kennwort", "3=Reports"})
                                      : QStringList({"1=Hallo %Name%", "2=Ihr Kennwort"}));
    }
}

// Renders every page for review; skipped unless TESSIL_SIGNIN_SCREENSHOTS names a folder.
TEST_F(Optionen, ScreenshotsOfEveryPage)
{
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_SIGNIN_SCREENSHOTS names no output folder";
    laden({QStringLiteral("SMTPMail=0"), QStringLiteral("ReportSchnellzugriffAktiv=1")});
    rest::CreateDM_REST();
    fachgruppen = rest::DM_REST->mtblFachgruppen;
    if (!fachgruppen->isActive())
        fachgruppen->open();
    const std::tuple<int, const char *, QVariant> gruppen[] = {
        {10, "Sprachen", QVariant(255)},
        {20, "Mathematik, Naturwissenschaften", QVariant()},
        {30, "Kunst, Musik", QVariant(0)},
        {40, "Gesellschaftswissenschaften", QVariant(65280)}};
    for (const auto &[schluessel, text, wert] : gruppen) {
        fachgruppen->append();
        fachgruppen->fieldByName(QStringLiteral("schluessel"))->setValue(schluessel);
        fachgruppen->fieldByName(QStringLiteral("text"))->setValue(QString::fromUtf8(text));
        fachgruppen->fieldByName(QStringLiteral("fg_farbe"))->setValue(wert);
        fachgruppen->post();
    }
    auto f = formular(true);
    f->resize(1100, 1000);
    f->show();
    // Indexes 1 and 8 are left out because they show the same pages as 2 and 6.
    const std::pair<int, const char *> seiten[] = {{0, "individuell"}, {2, "allgemein"}, {3, "faecher"},
                                                   {4, "dokumente"},   {5, "email"},     {6, "reports"},
                                                   {7, "texte"},       {9, "plugins"}};
    for (const auto &[index, name] : seiten) {
        f->SelectMode(index);
        // Lets pending layout and paint events run, so the picture shows the page just chosen.
        QApplication::processEvents();
        EXPECT_TRUE(f->grab().save(
            QDir(out).filePath(QStringLiteral("optionen-%1.png").arg(QString::fromLatin1(name)))));
    }
    f->SelectMode(0);
    f->pcIndividuell->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QDir(out).filePath(QStringLiteral("optionen-schnellzugriff.png"))));
    // The form uses the table of groups, so it has to go before the data module that owns the
    // table is freed.
    f.reset();
    rest::FreeDM_REST();
    fachgruppen = nullptr;
}

} // namespace
// Beside the backstage menu (600 px of a 1366 px screen) every page fits without scrolling
// sideways; the tree, which offers the same pages as the menu, gives way there and comes back
// where the window is wide enough for both.
TEST_F(Optionen, FitsBesideTheBackstageMenu)
{
    laden({});
    auto f = formular(true);
    // Leaves 1366 - 600 - 8 = 758 pixels. The main panel must be able to shrink to that, or the
    // window would push out beyond the screen.
    const int rechts = 1366 - 600 - 8;
    EXPECT_LE(f->sbMain->minimumSizeHint().expandedTo(f->sbMain->minimumSize()).width(), rechts);
    for (const int breite : {rechts, 1100}) {
        SCOPED_TRACE(breite);
        f->resize(breite, 700);
        // A real show is needed here, because isVisible and the final sizes depend on a shown
        // window.
        f->show();
        QApplication::processEvents();
        // The tree gives way at 758 pixels and is there at 1100.
        EXPECT_EQ(f->tvSeiten->isVisible(), breite == 1100);
        for (int i = 0; i < f->stSeiten->count(); ++i) {
            // Switches the stack directly and not through SelectMode, so the loop reaches each
            // page the stack holds, whatever index the menu gives it.
            f->stSeiten->setCurrentIndex(i);
            QApplication::processEvents();
            QWidget *seite = f->stSeiten->widget(i);
            // A page whose minimum is wider than the viewport would need a horizontal scroll bar.
            EXPECT_LE(seite->minimumSizeHint().width(), f->sbSeiten->viewport()->width()) << i;
            const QRect r(seite->mapTo(f->sbMain, QPoint(0, 0)), seite->size());
            // The right edge is measured in the coordinates of the main panel, so a page that fits
            // its viewport but is placed too far right is noticed as well.
            EXPECT_LE(r.right(), f->sbMain->width()) << i;
        }
    }
    f->hide();
}
