#pragma once

// Shared by the tests that run the program's sign-in against ovrak-server on the MariaDB test server.

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/provider.h"
#include "core/tableobjects/cataloghost.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "server/testsupport/testsupport.h"
#include "signin/loginwindow.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace sessiontest {

inline ovrak::MariaDbAccount mariaDbFromEnvironment()
{
    ovrak::MariaDbAccount a;
    a.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    a.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    a.host = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    a.port = qEnvironmentVariableIntValue("TESSIL_MARIADB_PORT");
    a.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    return a;
}

inline QString randomName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate(), 36);
}

// A demo school on the MariaDB test server behind an in-process ovrak-server, with the program's
// folders, registry store and connection file, as the program finds them after installation.
class DemoSitzung
{
public:
    DemoSitzung() : root(dir.path()) {}
    ~DemoSitzung()
    {
        if (server) {
            server->databases().drop(entry);
            server->stop();
        }
        util::SetExeDirOverride(QString());
    }

    // False with the reason when the school could not be set up; skipped is set without MariaDB.
    bool aufbauen(const ovrak::DemoOptions &options, QString *error, bool *skipped)
    {
        *skipped = false;
        const ovrak::MariaDbAccount mariadb = mariaDbFromEnvironment();
        if (!mariadb.isSet() || mariadb.port == 0) {
            *skipped = true;
            return false;
        }
        for (const char *sub : {"program", "group/Connection-Files", "server", "private"})
            root.mkpath(QString::fromLatin1(sub));
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("registry")));
        util::SetExeDirOverride(root.filePath(QStringLiteral("program")));
        ovrak::ServerConfig config;
        config.dataFolder = root.filePath(QStringLiteral("server"));
        config.mariadb = mariadb;
        config.logRequests = false;
        test::seedTlsFiles(config.dataFolder);
        server = std::make_unique<ovrak::OvrakServer>(config);
        if (!server->start(error))
            return false;
        schema = randomName("tessil_mw_");
        const QString dbUser = randomName("su");
        const QString dbPassword = randomName("Pw-");
        if (!server->databases().create(schema, ovrak::SchemaKind::MariaDB, dbUser, dbPassword, error, &entry) ||
            !server->registry().add(entry, error))
            return false;
        {
            db::Connection c;
            if (!server->databases().open(entry, c, error))
                return false;
            ovrak::DemoAccount admin{login, QStringLiteral("Administrator"), password, istAdmin};
            if (!::test::writeDemoSchool(c, options, konten.isEmpty() ? QList<ovrak::DemoAccount>{admin} : konten,
                                         error))
                return false;
        }
        if (!TTessilConnector::CreateConnectionfile(
                root.filePath(QStringLiteral("group/Connection-Files/")) + schema + QStringLiteral(".con"),
                mariadb.host, schema, dbUser, dbPassword,
                QStringLiteral("https://127.0.0.1:%1").arg(server->port()), mariadb.port))
            return false;
        util::IniFile ini(root.filePath(QStringLiteral("program/ADMIN.INI")));
        ini.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"),
                        root.filePath(QStringLiteral("group")));
        ini.writeString(QStringLiteral("Administration"), QStringLiteral("PrivateDir"),
                        root.filePath(QStringLiteral("private")));
        ini.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"), server->certificateFile());
        return ini.save();
    }

    // A connection of its own to the school database (checks beside the program's).
    bool oeffnen(db::Connection &c, QString *error) { return server->databases().open(entry, c, error); }

    QTemporaryDir dir;
    QDir root;
    std::unique_ptr<ovrak::OvrakServer> server;
    ovrak::SchemaEntry entry;
    QString schema;
    QString login = QStringLiteral("Admin");
    QString password = QStringLiteral("Geheim-42a");
    // The account's administrator flag; a login named after a demo group gets that group's rights.
    bool istAdmin = true;
    // Written instead of the one account above when set (e.g. every demo user); sign in with
    // one of them by setting login and password.
    QList<ovrak::DemoAccount> konten;
};

// Sets up the demo school of `demo` or ends the test: skipped without the MariaDB test server, failed
// with the reason otherwise. A macro, because only the test body itself can skip or fail.
#define DEMO_AUFBAUEN(demo, options)                                                                    \
    do {                                                                                                \
        QString demoFehler_;                                                                            \
        bool ohneMariaDb_ = false;                                                                      \
        if (!(demo).aufbauen((options), &demoFehler_, &ohneMariaDb_)) {                                 \
            if (ohneMariaDb_)                                                                           \
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";                    \
            FAIL() << demoFehler_.toStdString();                                                        \
        }                                                                                               \
    } while (false)

// The window size of the signed-in tests: TESSIL_SCREEN_SIZE ("1366x768") renders the screenshots
// at a screen's size; 1280x800 otherwise.
inline QSize bildschirmGroesse()
{
    const QStringList teile = qEnvironmentVariable("TESSIL_SCREEN_SIZE").split(u'x');
    if (teile.size() == 2 && teile[0].toInt() > 0 && teile[1].toInt() > 0)
        return QSize(teile[0].toInt(), teile[1].toInt());
    return QSize(1280, 800);
}

// The program signed in on a demo school as a user would reach it: the answerer for modal
// dialogs (message boxes by `meldungAntwort`, collected in `meldungen`; the sign-in window with
// the demo account; anything else by `weitere`, else Rejected), the dialog handlers, the program
// modules and the main window, shown. Between construction and starten() the window is there but
// not signed in. The destructor ends it all in the program's order.
class DemoAnmeldung
{
public:
    using Antwort = std::function<std::optional<QVariant>(const ui::ModalRequest &)>;

    explicit DemoAnmeldung(const DemoSitzung &demo, QSize groesse = bildschirmGroesse())
        : m_login(demo.login), m_password(demo.password)
    {
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << box->Msg();
                return meldungAntwort ? meldungAntwort(box->Msg()) : int(ui::mrOk);
            }
            if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
                login->setBenutzer(m_login);
                login->setKennwort(m_password);
                return int(QDialog::Accepted);
            }
            if (weitere)
                if (std::optional<QVariant> antwort = weitere(r))
                    return *antwort;
            return int(QDialog::Rejected);
        });
        ui::installDialogHandlers();
        m_module = std::make_unique<mainwindow::ProgramModules>();
        mainwindow::installServerClientFactory();
        // The program's catalogue host, unless the test brought its own.
        if (!CatalogHost())
            m_katalogHost = std::make_unique<mainwindow::ProgrammKatalogHost>();
        m_fenster = std::make_unique<Tfrm_Hauptformular>();
        m_fenster->setAutoStart(false);
        createDmProvider();
        m_fenster->resize(groesse);
        m_fenster->show();
    }

    ~DemoAnmeldung()
    {
        destroyDmProvider();
        m_fenster.reset();
        m_katalogHost.reset();
        m_module.reset();
        ui::removeDialogHandlers();
        ui::setModalAnswerer({});
    }

    DemoAnmeldung(const DemoAnmeldung &) = delete;
    DemoAnmeldung &operator=(const DemoAnmeldung &) = delete;

    // The session started and the window set up; on false `meldungen` says why.
    bool starten()
    {
        if (!m_fenster->SitzungStarten() || !m_fenster->FensterEinrichten())
            return false;
        QApplication::processEvents();
        return true;
    }

    Tfrm_Hauptformular &fenster() { return *m_fenster; }

    QStringList meldungen;
    // A question ("…?") is answered Yes, everything else Ok.
    std::function<int(const QString &)> meldungAntwort = [](const QString &text) {
        return int(text.endsWith(u'?') ? ui::mrYes : ui::mrOk);
    };
    Antwort weitere;

private:
    QString m_login, m_password;
    std::unique_ptr<mainwindow::ProgramModules> m_module;
    std::unique_ptr<mainwindow::ProgrammKatalogHost> m_katalogHost;
    std::unique_ptr<Tfrm_Hauptformular> m_fenster;
};

} // namespace sessiontest
