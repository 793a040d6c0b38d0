// The teachers in the program as a new user meets them: sign in to the demo school, open
// "Lehrkräfte", change a teacher's term data, recalculate the hours and close again.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/integerlist.h"
#include "core/util/registry.h"
#include "mainwindow/lehrermenu.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "signin/loginwindow.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

using namespace sessiontest;

namespace {

// Runs the client against a real server: it starts an OvrakServer, creates a MariaDB schema with
// demo data, writes the INI and connection file the client reads, and then drives one main window
// through a signed-in session. Dialogs are answered by a hook installed before the window exists,
// and the texts it collects in messages are what the assertions read. Edits made in the editor are
// checked by querying the database through the DML connection, not by reading the widgets back.
// Scopes carry the order of teardown: the window goes first, then the provider and the hooks, and
// the schema and server last.
TEST(LehrerMenue, TeachersOpenChangeRecalculateAndClose)
{
    const ovrak::MariaDbAccount mariadb = mariaDbFromEnvironment();
    // An account without a port counts as no account, so the test skips here before it has created
    // a folder or started a server.
    if (!mariadb.isSet() || mariadb.port == 0)
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";

    // Declared before the server, so the folder is removed only after the server that keeps its
    // data there has been stopped and destroyed.
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char *sub : {"program", "group/Connection-Files", "server", "private"})
        root.mkpath(QString::fromLatin1(sub));
    util::RegDone();
    // setPath() only affects QSettings objects created afterwards, so the redirection into the
    // temporary folder has to precede everything that opens the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("registry")));
    util::SetExeDirOverride(root.filePath(QStringLiteral("program")));

    ovrak::ServerConfig config;
    config.dataFolder = root.filePath(QStringLiteral("server"));
    config.mariadb = mariadb;
    config.logRequests = false;
    ovrak::OvrakServer server(config);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Schema, user and password are random so that runs sharing one MariaDB server don't meet each
    // other's leftovers.
    const QString schema = randomName("tessil_lm_");
    const QString dbUser = randomName("lm");
    const QString dbPassword = randomName("Pw-");
    ovrak::SchemaEntry entry;
    ASSERT_TRUE(
        server.databases().create(schema, ovrak::SchemaKind::MariaDB, dbUser, dbPassword, &error, &entry))
        << error.toStdString();
    ASSERT_TRUE(server.registry().add(entry, &error));
    // A failed ASSERT returns from the test at once, so the cleanup sits in a destructor. The
    // schema is dropped while the server still runs, since the drop goes through the server's own
    // databases(); the guard holds the server by reference and the entry as a copy.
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
    {
        // The block ends this connection before the client signs in; the server and the window
        // open their own.
        db::Connection c;
        ASSERT_TRUE(server.databases().open(entry, c, &error)) << error.toStdString();
        ovrak::DemoOptions options;
        options.students = 40;
        options.schoolYear = 2025;
        options.section = 2;
        ovrak::DemoAccount admin{login, QStringLiteral("Administrator"), password, true};
        ASSERT_TRUE(::test::writeDemoSchool(c, options, {admin}, &error)) << error.toStdString();
    }
    // Must follow server.start(): the address contains the port that the running server reports.
    // The file lies in the Connection-Files folder below the directory that GroupDir names further
    // down.
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        root.filePath(QStringLiteral("group/Connection-Files/")) + schema + QStringLiteral(".con"),
        mariadb.host, schema, dbUser, dbPassword, QStringLiteral("https://127.0.0.1:%1").arg(server.port()),
        mariadb.port));
    util::IniFile admin(root.filePath(QStringLiteral("program/ADMIN.INI")));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"),
                      root.filePath(QStringLiteral("group")));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("PrivateDir"),
                      root.filePath(QStringLiteral("private")));
    // The client connects over https, so it is given the test server's own certificate file as its
    // CA file.
    admin.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"), server.certificateFile());
    ASSERT_TRUE(admin.save());

    QStringList messages;
    // Message boxes are recorded and confirmed, the sign-in is filled in and accepted, and a
    // dialog of any other class is rejected. The lambda captures locals by reference, so it has to
    // be taken out again before the test ends.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(login);
            loginWindow->setKennwort(password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });

    ui::installDialogHandlers();
    {
        // The window is declared after the modules and therefore destroyed before them; both are
        // gone before destroyDmProvider() runs below.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular shell;
        // The test calls SitzungStarten() itself, which leaves room to try the menu entry before
        // anyone has signed in.
        shell.setAutoStart(false);
        shell.resize(1280, 760);
        createDmProvider();
        // Before the session there is nothing to edit.
        QAction *eintrag = shell.menuBar()->findChild<QAction *>(QStringLiteral("mniLehrkraefte"));
        ASSERT_TRUE(eintrag);
        eintrag->trigger();
        EXPECT_EQ(shell.findChild<mainwindow::TLehrerAnsicht *>(), nullptr);
        EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("erst nach der Anmeldung")));
        ASSERT_TRUE(shell.SitzungStarten()) << messages.join(u'|').toStdString();
        createDML();
        createDM_SDB();
        // Remembered as a pointer, to prove later that closing restores this very widget and not a
        // similar one.
        QWidget *vorher = shell.centralWidget();

        eintrag->trigger();
        auto *ansicht = qobject_cast<mainwindow::TLehrerAnsicht *>(shell.centralWidget());
        ASSERT_TRUE(ansicht);
        TFrm_LehrerBearbeiten *editor = ansicht->editor();
        db::Connection *c = DML->connection();
        const int sichtbare =
            c->scalar(QStringLiteral("select count(*) from K_Lehrer where Sichtbar='+'")).toInt();
        // With no visible teacher the row count comparison would hold for an empty grid as well
        // and prove nothing.
        ASSERT_GT(sichtbare, 0);
        EXPECT_EQ(editor->grdLehrer->model()->rowCount(), sichtbare);
        EXPECT_EQ(editor->grdLehrer->parentWidget()->parentWidget(), ansicht);
        const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");

        // The first teacher's term data: a new required hour count, saved, then recalculated.
        db::Query *lehrer = editor->Logik().lehrer();
        lehrer->first();
        const qint64 id = lehrer->fieldByName(QStringLiteral("ID"))->asLargeInt();
        editor->pcDetails->setCurrentWidget(editor->tsZeitabhaengig);
        const int sja = EigeneSchuleObj->AktAbschnittID();
        // Exactly one row must match, as the later queries for this teacher and term read a single
        // value or the first row.
        ASSERT_EQ(c->scalar(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                           "Schuljahresabschnitts_ID=?"),
                            {id, sja})
                      .toInt(),
                  1);
        auto *soll = ansicht->findChild<QLineEdit *>(QStringLiteral("edtPflichtstdSoll"));
        ASSERT_TRUE(soll);
        // setText() clears the modified flag and emits no editingFinished, so both are supplied by
        // hand to imitate typing. The German decimal comma is intended: "19,5" has to arrive in
        // the database as 19.5.
        soll->setText(QStringLiteral("19,5"));
        soll->setModified(true);
        emit soll->editingFinished();
        for (QAction *a : ansicht->findChild<QToolBar *>(QStringLiteral("navAbschnitt"))->actions())
            if (a->objectName() == QLatin1String("actSpeichern"))
                a->trigger();
        EXPECT_DOUBLE_EQ(c->scalar(QStringLiteral("select PflichtstdSoll from LehrerAbschnittsdaten where "
                                                  "Lehrer_ID=? and Schuljahresabschnitts_ID=?"),
                                   {id, sja})
                             .toDouble(),
                         19.5);
        editor->btnNeuBerechnen->click();
        const QVariantList zeile = [&] {
            db::ResultSet rs;
            c->select(
                QStringLiteral("select PflichtstdSoll, MehrleistungStd, EntlastungStd, UnterrichtsStd, "
                               "AnrechnungStd, RestStd from LehrerAbschnittsdaten where Lehrer_ID=? and "
                               "Schuljahresabschnitts_ID=?"),
                rs, {id, sja});
            // value(0) yields an empty list when no row came back, so the size check below fails
            // cleanly instead of an index running out of range.
            return rs.rows.value(0);
        }();
        ASSERT_EQ(zeile.size(), 6);
        EXPECT_NEAR(zeile[5].toDouble(),
                    zeile[0].toDouble() + zeile[1].toDouble() - zeile[2].toDouble() - zeile[3].toDouble() -
                        zeile[4].toDouble(),
                    1e-6);
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            shell.show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            shell.grab().save(QDir(out).filePath(QStringLiteral("lehrer-00-programm.png")));
        }

        // The hours of all teachers and the filters of the tool bar.
        messages.clear();
        // The messages were cleared just before, so "Fertig" can only come from this action.
        ansicht->aktion(QStringLiteral("Act_Lehrer_Stunden"))->trigger();
        EXPECT_TRUE(messages.contains(QStringLiteral("Fertig"))) << messages.join(u'|').toStdString();
        ansicht->aktion(QStringLiteral("Act_Lehrer_Alle"))->trigger();
        EXPECT_FALSE(editor->cbxSichtbar->isChecked());
        EXPECT_EQ(editor->grdLehrer->model()->rowCount(),
                  c->scalar(QStringLiteral("select count(*) from K_Lehrer")).toInt());
        ansicht->aktion(QStringLiteral("Act_Lehrer_Sichtbare"))->trigger();
        EXPECT_EQ(editor->grdLehrer->model()->rowCount(), sichtbare);

        // Closing gives the central area back.
        ansicht->aktion(QStringLiteral("Act_Lehrer_Schliessen"))->trigger();
        // Compares with the widget remembered before the teachers were opened.
        EXPECT_EQ(shell.centralWidget(), vorher);
        // Deferred deletions wait for an event loop, which this test doesn't run. Delivering them
        // by hand lets the next check see that the view is really gone and not merely hidden.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell.findChild<mainwindow::TLehrerAnsicht *>(), nullptr);

        // Opened again, the teachers outlive the data module and go with the window, unclosed.
        eintrag->trigger();
        ASSERT_TRUE(qobject_cast<mainwindow::TLehrerAnsicht *>(shell.centralWidget()));
        // The data modules are freed while the view is still the central widget, so the window's
        // destruction at the end of the block has to cope without them.
        freeDM_SDB();
        freeDML();
        TessilSettings->FCloseWithConfirmIndividual = false;
    }
    destroyDmProvider();
    MarkierteSchueler().Clear();
    ui::removeDialogHandlers();
    // Removes the lambda that refers to messages, login and password before these locals
    // disappear.
    ui::setModalAnswerer({});
    util::SetExeDirOverride(QString());
}

} // namespace
