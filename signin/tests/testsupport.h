#pragma once

// Shared pieces of the sign-in tests: a school database file with program users, a group folder
// with connection files, an isolated registry store and a scripted answerer for the dialogs.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "core/db/connection.h"

class QDialog;

namespace signintest {

struct TestUser
{
    int id;
    QString login;
    QString display;
    QString password; // empty: stored hash empty
    bool admin = false;
    QList<int> rights;
    int lehrerId = 0; // > 0: a teacher account
};

// A temporary installation: program folder with ADMIN.INI, group folder, registry store, and one
// school database file with the full schema.
class SchoolFixture
{
public:
    SchoolFixture();
    ~SchoolFixture();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    QString root() const { return m_dir.path(); }
    QString groupDir() const;
    QString dbFile() const;
    db::Connection &connection() { return m_connection; }

    // Writes the school's users (Credentials, Benutzer, BenutzerAllgemein, rights).
    bool addUsers(const QList<TestUser> &users);
    // A connection file for the school database in "Connection-Files" of the group folder.
    QString writeConFile(const QString &name);

private:
    QTemporaryDir m_dir;
    db::Connection m_connection;
    bool m_ok = false;
    QString m_error;
};

// Scripted answers for the dialogs of a test. Message boxes are recorded and answered with the
// next scripted box answer (OK when none is left).
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();

    // Next login dialog: fill in and press OK, or cancel.
    void login(const QString &user, const QString &password);
    void cancelLogin();
    // Next dialog of any other kind: this function drives it and gives the result.
    void custom(std::function<int(QDialog *)> handler);
    // Answers of message boxes, in order (default OK).
    void boxAnswers(const QList<int> &answers) { m_boxAnswers = answers; }

    QStringList messages; // texts of the message boxes shown
    int loginDialogs = 0;
    bool lastLoginHadNotice = false;
    QStringList prefilledUsers; // the user field as each login dialog opened

private:
    QList<std::function<int(QDialog *)>> m_steps;
    QList<int> m_boxAnswers;
};

} // namespace signintest
