/*
 * Tests the start of a signed-in session at three levels. The SessionStartRules cases call the
 * rule functions directly with fixed inputs and need no database. SessionStart goes the whole way
 * against an in-process server on MariaDB: it prepares folders, demo data and server-side
 * settings, signs in through the modal answerer, inspects the loaded window, closes it and then
 * reads the database and the server again. SessionStartScreens sends the server-error dialogs
 * through the same hook. The message handler, the answerer and the program folder override are
 * shared beyond a single case, so a case that sets one resets it at its end.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exports/certificates/gszeugnisdaten.h"

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/provider.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/school/sjaverwalter.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/integerlist.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "mainwindow/katalogmenu.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/sessionstart.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/katalogobjekte.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "signin/backstagemenu.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

using namespace sessiontest;

namespace {

using namespace mainwindow;

// Pins both edges of the window: 14 May is out, 15 May and 31 July are in, 1 August is out. For
// sfWB the action stays hidden even on 20 June, in the middle of the window, so the date alone
// does not decide.
TEST(SessionStartRules, CompulsorySchoolingActionWindow)
{
    struct Case
    {
        QDate day;
        TSchulForm sf;
        bool shown;
    };
    const Case cases[] = {{QDate(2026, 5, 14), sfGY, false}, {QDate(2026, 5, 15), sfGY, true},
                          {QDate(2026, 7, 31), sfG, true},   {QDate(2026, 8, 1), sfGY, false},
                          {QDate(2026, 6, 20), sfWB, false}, {QDate(2026, 5, 15), sfWB, false}};
    for (const Case &c : cases)
        EXPECT_EQ(SchulpflichtAktionSichtbar(c.day, c.sf), c.shown)
            << c.day.toString(Qt::ISODate).toStdString();
}

// Two small rules on plain values. A remembered tab page of 4 or 0 leads to page 0, while 2 is
// kept. The warning compares the selected year and section with those in which the given day lies.
TEST(SessionStartRules, TermTabPageAndSchoolYearWarning)
{
    EXPECT_EQ(LernAbschnittsseite(4), 0);
    EXPECT_EQ(LernAbschnittsseite(0), 0);
    EXPECT_EQ(LernAbschnittsseite(2), 2);
    // 10 March 2026 lies in 2025/26, section 2.
    const QDate day(2026, 3, 10);
    // Selections before the day's own section warn: 2024 section 2 is a year behind, and 2025
    // section 1 is one section behind 2025 section 2.
    EXPECT_TRUE(SchuljahrWarnungZeigen(true, 2024, 2, 2, day));
    EXPECT_TRUE(SchuljahrWarnungZeigen(true, 2025, 1, 2, day));
    // The day's own section gives no warning, and neither does a later one such as 2026 section 1.
    EXPECT_FALSE(SchuljahrWarnungZeigen(true, 2025, 2, 2, day));
    EXPECT_FALSE(SchuljahrWarnungZeigen(true, 2026, 1, 2, day));
    // 2024 section 1 is well behind the day, so only the false first argument can silence the
    // warning here.
    EXPECT_FALSE(SchuljahrWarnungZeigen(false, 2024, 1, 2, day));
}

// Checks how a stored comma list is taken over into the list of marked students: numbers are kept
// in their order, other entries are counted as skipped, and a message names them.
TEST(SessionStartRules, MarkedStudentsSkipWhatIsNoNumber)
{
    struct Case
    {
        QString stored;
        QList<int> expected;
        int skipped;
    };
    // Spaces around a number do no harm, but the trailing comma in the third row leaves an empty
    // third entry, which counts as skipped. The null string in the last row skips nothing and
    // leaves the list as it was.
    const Case cases[] = {{QStringLiteral("12,7"), {12, 7}, 0},
                          {QStringLiteral("12,x,7"), {12, 7}, 1},
                          {QStringLiteral(" 12 , 7 ,"), {12, 7}, 1},
                          {QString(), {3}, 0}};
    QStringList messages;
    // Stands in for the message box, so nothing waits for a click and the text can be checked. It
    // holds a reference to the local messages and therefore has to be removed before the test
    // returns.
    util::SetMessageDialogHandler([&messages](const QString &text, int, int, int) {
        messages << text;
        return util::mrOk;
    });
    for (const Case &c : cases) {
        messages.clear();
        TIntegerList list;
        // The 3 tells replacing from keeping: it must be gone after a stored list such as 12,7 and
        // must still be there after the null string.
        list.Add(3);
        EXPECT_EQ(MarkierteSchuelerUebernehmen(c.stored, list), c.skipped) << c.stored.toStdString();
        QList<int> got;
        for (int i = 0; i < list.Count(); ++i)
            got << list[i];
        EXPECT_EQ(got, c.expected) << c.stored.toStdString();
        // Silence matters as much as the message: a list without broken entries must not bother
        // the user.
        EXPECT_EQ(messages.size(), c.skipped > 0 ? 1 : 0);
        // The skipped entry has no text of its own, so the message must show it as a pair of
        // quotes with nothing between them.
        if (c.stored == QLatin1String(" 12 , 7 ,")) {
            EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("\"\"")));
        }
    }
    util::SetMessageDialogHandler({});
}

// Runs the folder creation for two forms that get the certificate folders and two that do not. The
// call must return true for all four, so having nothing to create counts as success.
TEST(SessionStartRules, CertificateFoldersOnlyForPrimaryAndSpecialSchools)
{
    for (TSchulForm sf : {sfG, sfS, sfGY, sfBK}) {
        // A new folder for each form, so that what sfG creates cannot be mistaken for a result of
        // a later form.
        QTemporaryDir dir;
        ASSERT_TRUE(GSZeugnisOrdnerAnlegen(sf, dir.path()));
        const bool expected = sf == sfG || sf == sfS;
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("GS-Zeugnisse/Ausgabe"))).exists(), expected) << int(sf);
    }
}

// Covers both ways of having no user: a null pointer and a user object that never signed in. The
// second argument is true in each call and still must not open anything; every catalogue object of
// the menu stays read-only.
TEST(SessionStartRules, WithoutASignedInUserNoCatalogueCanBeChanged)
{
    EXPECT_FALSE(mainwindow::KatalogRechteVon(nullptr, true).angemeldet);
    TMtnUser notSignedIn;
    EXPECT_FALSE(mainwindow::KatalogRechteVon(&notSignedIn, true).angemeldet);
    for (const QString &name : mainwindow::KatalogMenueObjekte())
        EXPECT_TRUE(KatalogNurLesen(name, mainwindow::KatalogRechteVon(&notSignedIn, true)))
            << name.toStdString();
}

// Replaces each session step by a recorder and lets one of them throw, to show the order of the
// run and how it ends.
TEST(SessionStartRules, StepsRunInOrderAndTheFirstFailureEndsTheRun)
{
    TSitzungsStart start;
    QStringList order;
    // Every name gets a replacement, so none of the real steps runs here and the test needs
    // neither a window nor a database.
    for (const QString &name : SitzungsSchrittNamen())
        start.setzen(name, [&order, name] {
            // Noted before the throw, so the failing step itself appears in the order.
            order << name;
            if (name == QLatin1String("KatalogeLesen"))
                throw db::DatasetError(QStringLiteral("kaputt"));
            return true;
        });
    // The exception does not leave ausfuehren: it comes back as false, with the step's name and
    // the exception's text kept for the caller.
    EXPECT_FALSE(start.ausfuehren());
    EXPECT_EQ(SitzungsSchrittNamen().size(), 33);
    // KatalogeLesen is the 17th of the 33 names. The first 17 were entered, the failing one
    // included, and none of the remaining 16 may follow.
    EXPECT_EQ(order, SitzungsSchrittNamen().mid(0, 17));
    EXPECT_EQ(start.abbruchSchritt(), QStringLiteral("KatalogeLesen"));
    EXPECT_EQ(start.fehler(), QStringLiteral("kaputt"));
}

// The program's sign-in path on the demo school: connection file, provider module, server client
// trusting the server's certificate, the main window's session start with all its steps.
TEST(SessionStart, DemoSchoolSessionRunsItsStepsAndNamesTheSchool)
{
    const ovrak::MariaDbAccount mariadb = mariaDbFromEnvironment();
    if (!mariadb.isSet() || mariadb.port == 0)
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";

    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char *sub : {"program", "group/Connection-Files", "server", "private"})
        root.mkpath(QString::fromLatin1(sub));
    util::RegDone();
    // setPath does not move QSettings objects that already exist, so it has to come before the
    // store is opened again for this test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("registry")));
    util::SetExeDirOverride(root.filePath(QStringLiteral("program")));

    ovrak::ServerConfig config;
    config.dataFolder = root.filePath(QStringLiteral("server"));
    config.mariadb = mariadb;
    config.logRequests = false;
    ovrak::OvrakServer server(config);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Random names keep runs that share one MariaDB server from meeting in the same schema or
    // database user.
    const QString schema = randomName("tessil_ss_");
    const QString dbUser = randomName("su");
    const QString dbPassword = randomName("Pw-");
    ovrak::SchemaEntry entry;
    // create fills entry, which is then needed to register the schema, to open it and finally to
    // drop it.
    ASSERT_TRUE(
        server.databases().create(schema, ovrak::SchemaKind::MariaDB, dbUser, dbPassword, &error, &entry))
        << error.toStdString();
    ASSERT_TRUE(server.registry().add(entry, &error));
    // Declared after dir and server and so destroyed before them. The schema is dropped and the
    // server stopped even when a later ASSERT leaves the test early, while the server object and
    // its data folder still exist.
    struct Drop
    {
        ovrak::OvrakServer &server;
        ovrak::SchemaEntry entry;
        ~Drop()
        {
            server.databases().drop(entry);
            server.stop();
        }
    } drop{server, entry};

    const QString login = QStringLiteral("Admin");
    const QString password = QStringLiteral("Geheim-42a");
    int students = 0;
    {
        db::Connection c;
        ASSERT_TRUE(server.databases().open(entry, c, &error)) << error.toStdString();
        ovrak::DemoOptions options;
        options.students = 40;
        // Year 2025 and section 2 come back later as the school year the signed-in program must
        // report.
        options.schoolYear = 2025;
        options.section = 2;
        ovrak::DemoAccount admin{login, QStringLiteral("Administrator"), password, true};
        ovrak::DemoAccount office{QStringLiteral("Buero"), QStringLiteral("Sekretariat"),
                                  QStringLiteral("Buero-7x"), false};
        ASSERT_TRUE(::test::writeDemoSchool(c, options, {admin, office}, &error)) << error.toStdString();
        // One grade level without a branch: the warning must come.
        ASSERT_TRUE(c.execute(QStringLiteral(
            "update EigeneSchule_Jahrgaenge set SGL=NULL where ID=(select min(ID) from (select ID from "
            "EigeneSchule_Jahrgaenge) j)")));
        // Counted from the data rather than taken from the 40 above, because the filter on status
        // and deletion decides which students belong here. The loaded student query and the status
        // line are both compared with this number.
        students = c.scalar(QStringLiteral("select count(*) from Schueler where Status=2 and Geloescht='-'"))
                       .toInt();
    }
    // The file carries both ways to the school: the MariaDB account and the https address of the
    // server. The port can only be filled in now, because it is asked of the running server.
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        root.filePath(QStringLiteral("group/Connection-Files/")) + schema + QStringLiteral(".con"),
        mariadb.host, schema, dbUser, dbPassword, QStringLiteral("https://127.0.0.1:%1").arg(server.port()),
        mariadb.port));
    // Ties the prepared folders together: GroupDir is the parent of Connection-Files, and CAFile
    // names the certificate of the server started above. It must be saved before the sign-in
    // begins.
    util::IniFile admin(root.filePath(QStringLiteral("program/ADMIN.INI")));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"),
                      root.filePath(QStringLiteral("group")));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("PrivateDir"),
                      root.filePath(QStringLiteral("private")));
    admin.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"), server.certificateFile());
    ASSERT_TRUE(admin.save());
    // The marked students kept on the server, one entry broken.
    {
        // Stores the settings with the same account that signs in later, since the marked students
        // belong to a user. The x between 12 and 7 must cause a message at sign-in and leave two
        // students.
        rest::TTessilRESTHandler writer;
        writer.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server.port());
        writer.FSchema = schema;
        ASSERT_TRUE(writer.AddTrustedCaFile(server.certificateFile()));
        writer.SetUserData(login, password);
        ASSERT_TRUE(writer.BenutzerKonfigurationSpeichern(QStringLiteral("MarkierteSchueler"),
                                                          QStringLiteral("12,x,7")));
        // Certificate assignments kept on the server come into the settings' ini store at sign-in.
        ASSERT_TRUE(writer.AppKonfigurationSpeichern(
            QStringLiteral("GSZeugnis_Zuordnungen"),
            QStringLiteral(R"([{"Klasse":"","Jahrgang":"03","ZeugnisDatei":"C:\\V;a=b.docx","ZeugnisName":"x","Halbjahr":2}])")));
    }
    // Page 4 is stored on purpose: after the sign-in the shell must report page 0, by the rule
    // tested above.
    util::RegWriteCurrentInteger(QStringLiteral("LernAbschnittsseite"), 4);

    QStringList messages;
    // Answers each modal dialog in place of a user: message boxes are recorded and confirmed, the
    // sign-in window gets the administrator's account, and anything else is rejected so that the
    // run cannot hang. The Yes to the question about the marked students is what gets them saved
    // on closing.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            // Closing asks whether to keep the marked students.
            return int(box->Msg().startsWith(QStringLiteral("Sollen die markierten")) ? ui::mrYes : ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(login);
            loginWindow->setKennwort(password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });

    ui::installDialogHandlers();
    bool active = false;
    {
        // The inner block ends the life of the window and the modules before the stored result is
        // read back through a separate client.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular shell;
        // Without the automatic start, the session begins exactly at the SitzungStarten call,
        // after the provider has been created.
        shell.setAutoStart(false);
        createDmProvider();
        active = shell.SitzungStarten();
        EXPECT_TRUE(active) << messages.join(u'|').toStdString();
        // The success was only expected, not asserted: after a failed start the checks are passed
        // over, but the closing and the clean-up below still run.
        if (active) {
            // The five names taken out are steps that SitzungStarten does not run. What is left
            // must match the executed steps in content and in order.
            QStringList expected = SitzungsSchrittNamen();
            for (const char *later :
                 {"BearbeiterSetzen", "HaltestellenPruefen", "IndividualdatenIIZeigen", "FuelleCombos",
                  "GridUndFortschritt"})
                expected.removeAll(QString::fromLatin1(later));
            EXPECT_EQ(shell.AusgefuehrteSchritte(), expected);
            EXPECT_EQ(shell.LernAbschnittsseite(), 0);
            EXPECT_TRUE(
                messages.join(u'|').contains(QStringLiteral("Jahrgänge ohne zugeordnete Schulgliederung")));
            EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("\"x\"")));
            // Asserted before the two accesses by index, which need both entries to be there.
            ASSERT_EQ(MarkierteSchueler().Count(), 2);
            EXPECT_EQ(MarkierteSchueler()[0], 12);
            EXPECT_EQ(MarkierteSchueler()[1], 7);
            ASSERT_TRUE(EigeneSchuleObj);
            EXPECT_EQ(EigeneSchuleObj->AktSchuljahr(), 2025);
            const QList<TGSZeugnisZuordnung> zeugnisse = gszeugnis::ZuordnungenLesen(TessilSettings->memini());
            ASSERT_EQ(zeugnisse.size(), 1);
            // The stored JSON writes the backslash twice and decodes to a single one. The
            // semicolon and the equals sign are characters an ini store could take for separators,
            // so the name must come through whole.
            EXPECT_EQ(zeugnisse.first().ZeugnisDatei, QStringLiteral("C:\\V;a=b.docx"));
            EXPECT_EQ(zeugnisse.first().Jahrgang, QStringLiteral("03"));
            EXPECT_EQ(DM1->qrySchueler->recordCount(), students);
            EXPECT_TRUE(DM1->qryAlleAnsprechpArtner->isActive());
            EXPECT_TRUE(DM1->qryKlassen->isActive());
            auto *status = shell.findChild<QLabel *>(QStringLiteral("lblStatusSchule"));
            ASSERT_TRUE(status);
            EXPECT_TRUE(status->text().contains(EigeneSchuleObj->SchuljahrAbschnittText(0)))
                << status->text().toStdString();
            EXPECT_TRUE(status->text().contains(QStringLiteral("%1 Schüler/-innen").arg(students)))
                << status->text().toStdString();
            // The catalogues of the school: made, read, writable for the administrator, in the menu.
            const QStringList katalogNamen = KatalogObjektNamen();
            for (const char *name :
                 {"LehrerObjekt", "KlassenObjekt", "OrtObjekt", "KonfessionObjekt", "SchuleObjekt",
                  "FachObjekt", "KursartObjekt", "TeilleistungsartObjekt", "TextDateienObjekt"}) {
                ASSERT_TRUE(KatalogObjekt(QString::fromLatin1(name))) << name;
                EXPECT_FALSE(KatalogObjekt(QString::fromLatin1(name))->NURLesen()) << name;
            }
            EXPECT_EQ(KatalogObjekt(QStringLiteral("KindergartenObjekt")), nullptr) << "a Gymnasium has none";
            // a person group goes with its members
            EXPECT_TRUE(dynamic_cast<TPersonengruppe *>(KatalogObjekt(QStringLiteral("PersonengruppenObjekt"))));
            // The rights were applied: the administrator flag comes only from them.
            EXPECT_TRUE(KatalogObjekt(QStringLiteral("OrtObjekt"))->IsAdmin);
            EXPECT_TRUE(EigeneSchuleObj->IsAdmin);
            EXPECT_TRUE(KatalogObjekt(QStringLiteral("OrtObjekt"))->Datenquelle()->isActive());
            EXPECT_GT(KatalogObjekt(QStringLiteral("KonfessionObjekt"))->Datenquelle()->recordCount(), 0);
            // The backstage catalogue list: an entry for each catalogue the school has.
            auto *menu = shell.findChild<TBackstageMenu *>(QStringLiteral("bsmCatalogs"));
            ASSERT_TRUE(menu);
            QStringList entries;
            // Dividers, subtitles and hidden items are left out, so the list holds what a user
            // could choose.
            for (int i = 0; i < menu->Items().Count(); ++i)
                if (TBackStageMenuItem *item = menu->Items()[i];
                    item->Visible() && !item->Divider() && !item->IsSubTitle())
                    entries << item->Text();
            for (const char *name : {"Schulen in Kelv", "Andere Schulen und Schulnummern", "Orte",
                                     "Konfessionen", "Schülerspezifische Kursarten"})
                EXPECT_TRUE(entries.contains(QString::fromUtf8(name))) << name;
            EXPECT_FALSE(entries.contains(QStringLiteral("Kindergärten")));
            // An entry without a catalogue form opens the catalogue's editor (the host records it).
            struct Host : TCatalogHost
            {
                QStringList captions;
                bool runCatalogEditor(TBasisObjekt &, TKatalogEditorModus, const QString &caption) override
                {
                    captions << caption;
                    return false;
                }
            } host;
            SetCatalogHost(&host);
            TBackStageMenuItem *orte = menu->Items()[menu->IndexOf(QStringLiteral("Orte"))];
            // An item with an action of its own is passed over, as the check is only about items
            // that go to the catalogue host.
            if (!orte->Action()) {
                menu->OnItemClick(orte);
                EXPECT_EQ(host.captions, QStringList{QStringLiteral("Orte bearbeiten")});
            }
            // host is a local object, so the global pointer to it must be cleared before the block
            // ends.
            SetCatalogHost(nullptr);
            // G and S only: a demo Gymnasium gets no certificate folders.
            EXPECT_FALSE(QDir(root.filePath(QStringLiteral("private/GS-Zeugnisse"))).exists());
            const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
            if (!out.isEmpty()) {
                shell.show();
                QApplication::processEvents();
                shell.grab().save(QDir(out).filePath(QStringLiteral("signin-mainwindow-geladen.png")));
            }
        }
        // Closing removes the user's grade projections of the session.
        const db::ConnectionParams schulDb = dmProvider->conTessil.params();
        // Fetched before the close, because the check afterwards still needs the number to find
        // this user's rows. It is 0 when nobody is signed in.
        const int benutzer = MtnUser ? MtnUser->ID() : 0;
        if (active) {
            EXPECT_NE(benutzer, 0);
            // Plants a projection row marked with the user's ID. Without it, the count of 0 after
            // closing would prove nothing, as there might never have been a row.
            EXPECT_TRUE(dmProvider->conTessil.execute(
                QStringLiteral(
                    "insert into SchuelerLernabschnittsdaten (Schueler_ID, Schuljahresabschnitts_ID, "
                    "WechselNr, Hochrechnung) values ((select min(ID) from Schueler), ?, 0, ?)"),
                {EigeneSchuleObj->AktAbschnittID(), benutzer}))
                << dmProvider->conTessil.lastErrorText().toStdString();
        }
        // Closing stores the marked students as the list holds them (the broken entry is gone).
        TessilSettings->FCloseWithConfirmIndividual = false;
        shell.close();
        if (active) {
            db::Connection nachher;
            // A connection of its own, opened with the parameters saved before the close, so the
            // check does not depend on the session's connection.
            ASSERT_TRUE(nachher.open(schulDb)) << nachher.lastErrorText().toStdString();
            EXPECT_EQ(nachher
                          .scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                                 "Hochrechnung=?"),
                                  {benutzer})
                          .toInt(),
                      0);
        }
        // shell itself is still in scope here, so it is the close, not the destructor, that must
        // have released the modules and emptied the catalogue registry.
        EXPECT_FALSE(DM1) << "the shell frees the modules it made";
        EXPECT_FALSE(DM2);
        EXPECT_TRUE(KatalogObjektNamen().isEmpty());
        EXPECT_EQ(KatalogObjekt(QStringLiteral("OrtObjekt")), nullptr);
        destroyDmProvider();
    }
    // Only a session that ran can have rewritten the list; otherwise the server would still hold
    // 12,x,7.
    if (active) {
        rest::TTessilRESTHandler reader;
        reader.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server.port());
        reader.FSchema = schema;
        ASSERT_TRUE(reader.AddTrustedCaFile(server.certificateFile()));
        reader.SetUserData(login, password);
        QString stored;
        ASSERT_TRUE(reader.BenutzerKonfigurationLaden(QStringLiteral("MarkierteSchueler"), stored));
        EXPECT_EQ(stored, QStringLiteral("12,7"));
    }
    // The list outlives this test, so it is emptied lest 12 and 7 turn up in a later one.
    MarkierteSchueler().Clear();
    ui::removeDialogHandlers();
    // The answerer refers to locals of this test by reference and must not outlast them.
    ui::setModalAnswerer({});
    util::SetExeDirOverride(QString());
}

} // namespace

namespace {

// The server-error window of the sign-in load as the program shows it: the message list, then
// the question with Abbrechen, Wiederholen and Ignorieren.
TEST(SessionStartScreens, ServerErrorWindowOffersRetryAndIgnore)
{
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    ui::installDialogHandlers();
    QStringList captions, buttons;
    // Chooses the button the answerer presses, counted from mrExtFirst: 0 gives Retry and 1 gives
    // Ignore, although Abbrechen stands first among the visible buttons.
    int next = 0;
    // Records what each dialog would show and answers it at once. Screenshots are written only
    // when the environment variable names a folder.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *list = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            // Window title and lines are joined into one string, so a single comparison can check
            // the title and the start of the first line.
            captions << list->windowTitle() + QStringLiteral(": ") + list->lines().join(u'|');
            if (!out.isEmpty()) {
                list->resize(620, 300);
                list->show();
                QApplication::processEvents();
                list->grab().save(QDir(out).filePath(QStringLiteral("signin-serverfehler-liste.png")));
            }
            return int(QDialog::Accepted);
        }
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            // The box is prepared here because its buttons are read without it having been shown.
            box->prepare();
            // Emptied for each question, so that buttons describes the latest box and does not
            // grow with the second one.
            buttons.clear();
            for (QPushButton *b : box->visibleButtons())
                buttons << b->text();
            if (!out.isEmpty()) {
                box->show();
                QApplication::processEvents();
                box->grab().save(QDir(out).filePath(QStringLiteral("signin-serverfehler-frage.png")));
            }
            return ui::mrExtFirst + next;
        }
        return int(QDialog::Rejected);
    });
    util::ShowMessageList(
        {QStringLiteral("Fehler bei der Verbindung zum Ovrak-Server"), QString(),
         QStringLiteral("Bitte prüfen Sie den Status des Ovrak-Servers oder wenden Sie sich an "
                        "Ihren Administrator")},
        QStringLiteral("Fehlermeldungen vom Ovrak-Server"));
    // Exactly one list window must have come up; captions[0] below relies on it.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_TRUE(captions[0].startsWith(QStringLiteral("Fehlermeldungen vom Ovrak-Server: Fehler bei")));
    const int buttonSet = util::mbCancel | util::mbRetry | util::mbIgnore;
    EXPECT_EQ(
        util::MessageDialog(QStringLiteral("Wie möchten Sie fortfahren?"), util::mtConfirmation, buttonSet),
        util::mrRetry);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Wiederholen"),
                                    QStringLiteral("Ignorieren")}));
    // The same question again, now with the second answer, to show that the result follows the
    // chosen button.
    next = 1;
    EXPECT_EQ(
        util::MessageDialog(QStringLiteral("Wie möchten Sie fortfahren?"), util::mtConfirmation, buttonSet),
        util::mrIgnore);
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();
    // Without a window an unattended run goes on rather than looping.
    EXPECT_EQ(util::DefaultMessageDialogResult(buttonSet), util::mrIgnore);
}

} // namespace
