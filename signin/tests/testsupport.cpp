/*
 * Gives the sign-in tests a throwaway installation on disk and answers their dialogs from a
 * script. The SchoolFixture constructor writes the folders and ADMIN.INI, points the process-wide
 * program folder and settings path at them, then opens a new SQLite file and creates the schema;
 * addUsers and writeConFile build on that database. DialogScript hooks into the modal dialogs and
 * works through queues filled beforehand. Both rely on process-wide state that their destructors
 * reset, so two objects of the same class must not overlap.
 */
#include "signin/tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "signin/loginwindow.h"
#include "signin/passwordhash.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace signintest {

SchoolFixture::SchoolFixture()
{
    QDir(root()).mkpath(QStringLiteral("program"));
    QDir(root()).mkpath(QStringLiteral("group/Connection-Files"));
    QDir(root()).mkpath(QStringLiteral("registry"));
    // Saved before the program folder is switched over, so code that looks there finds the group
    // folder entry.
    util::IniFile admin(root() + QStringLiteral("/program/ADMIN.INI"));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"), groupDir());
    admin.save();
    util::SetExeDirOverride(root() + QStringLiteral("/program"));
    util::RegDone(); // the shared registry object opens the store of this test next time
    // QSettings::setPath does not affect QSettings objects that already exist, so the shared
    // registry object is dropped first.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root() + QStringLiteral("/registry"));

    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = dbFile();
    p.options.insert(QStringLiteral("create"), true);
    // A constructor has no result, so a failure leaves m_ok false and its text in m_error. Tests
    // must ask ok() before they use the connection.
    if (!m_connection.open(p)) {
        m_error = m_connection.lastErrorText();
        return;
    }
    if (!ovrak::SchoolDatabases::createSchemaObjects(m_connection, ovrak::SqlDialect::SQLite, &m_error))
        return;
    m_ok = true;
}

SchoolFixture::~SchoolFixture()
{
    // The database is closed and the registry object dropped while the folder still exists; m_dir
    // deletes it only after this body has run.
    m_connection.close();
    util::RegDone();
    util::SetExeDirOverride(QString());
}

QString SchoolFixture::groupDir() const
{
    return root() + QStringLiteral("/group/");
}

QString SchoolFixture::dbFile() const
{
    return root() + QStringLiteral("/schule.sqlite");
}

// Stops at the first failing insert and leaves the rows written so far. One id serves as the key
// in Credentials, Benutzer and, for other staff, BenutzerAllgemein, so ids must not repeat.
bool SchoolFixture::addUsers(const QList<TestUser> &users)
{
    for (const TestUser &u : users) {
        // 4 is the lowest cost bcrypt permits and keeps the tests quick.
        const QString hash = u.password.isEmpty() ? QString() : signin::BcryptHash(u.password, 4);
        if (!m_connection.execute(
                QStringLiteral("insert into Credentials (ID, Benutzername, PasswordHash) values (?,?,?)"),
                {u.id, u.login, hash}))
            return false;
        // The person's row comes before the Benutzer row that refers to it: K_Lehrer for Typ 1,
        // BenutzerAllgemein for Typ 0. The Kuerzel is cut to four characters, so "schmidt" becomes
        // "schm".
        if (u.lehrerId > 0) {
            if (!m_connection.execute(
                    QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values (?,?,?,?)"),
                    {u.lehrerId, u.login.left(4), u.display, QStringLiteral("Lehrkraft")}))
                return false;
            if (!m_connection.execute(QStringLiteral("insert into Benutzer (ID, Typ, Lehrer_ID, "
                                                     "CredentialID, IstAdmin) values (?,1,?,?,?)"),
                                      {u.id, u.lehrerId, u.id, u.admin ? 1 : 0}))
                return false;
        } else {
            if (!m_connection.execute(
                    QStringLiteral("insert into BenutzerAllgemein (ID, AnzeigeName) values (?,?)"),
                    {u.id, u.display}))
                return false;
            if (!m_connection.execute(QStringLiteral("insert into Benutzer (ID, Typ, Allgemein_ID, "
                                                     "CredentialID, IstAdmin) values (?,0,?,?,?)"),
                                      {u.id, u.id, u.id, u.admin ? 1 : 0}))
                return false;
        }
        for (int r : u.rights) {
            if (!m_connection.execute(
                    QStringLiteral(
                        "insert into BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) values (?,?)"),
                    {u.id, r}))
                return false;
        }
    }
    return true;
}

// The file points to the same SQLite database that connection() has open, so rows added there are
// visible to a program signing in through it.
QString SchoolFixture::writeConFile(const QString &name)
{
    const QString path = groupDir() + QStringLiteral("Connection-Files/") + name + QStringLiteral(".CON");
    util::IniFile ini(path);
    ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"),
                    QStringLiteral("SQLITE"));
    ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Database"), dbFile());
    ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Direct"), QStringLiteral("1"));
    ini.save();
    return path;
}

DialogScript::DialogScript()
{
    // The answerer captures this object, so it must be removed before the object goes away; the
    // destructor does that.
    ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
        if (r.kind != ui::ModalRequest::Dialog || !r.dialog)
            return QVariant();
        // Message boxes are handled before the scripted steps and use up none of them, so a script
        // lists only the other dialogs.
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return m_boxAnswers.isEmpty() ? int(ui::mrOk) : m_boxAnswers.takeFirst();
        }
        // Only records the state of the login dialog and then falls through to the next step.
        // prepare() runs before the fields are read and before the step overwrites the user name.
        if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            ++loginDialogs;
            login->prepare();
            lastLoginHadNotice = login->DatenschutzZeigen();
            prefilledUsers << login->Benutzer();
        }
        // A dialog without a scripted step is rejected, so the test goes on instead of waiting for
        // input.
        if (m_steps.isEmpty())
            return int(QDialog::Rejected);
        // The step leaves the queue before it runs, so a dialog opened from inside it gets the
        // following step.
        return m_steps.takeFirst()(r.dialog);
    });
}

DialogScript::~DialogScript()
{
    ui::setModalAnswerer({});
}

void DialogScript::login(const QString &user, const QString &password)
{
    // User and password are captured by value because the step runs later. If a different dialog
    // turns up, it is rejected and the step is used up.
    m_steps << [user, password](QDialog *d) {
        auto *login = qobject_cast<TfmMtnUserPassword *>(d);
        if (!login)
            return int(QDialog::Rejected);
        login->setBenutzer(user);
        login->setKennwort(password);
        return int(QDialog::Accepted);
    };
}

void DialogScript::cancelLogin()
{
    m_steps << [](QDialog *) { return int(QDialog::Rejected); };
}

void DialogScript::custom(std::function<int(QDialog *)> handler)
{
    m_steps << std::move(handler);
}

} // namespace signintest
