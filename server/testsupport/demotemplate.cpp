/*
 * Gives tests filled demo schools, generating each distinct one once and copying it afterwards. A
 * MariaDB request takes the mutex in writeDemoSchool and asks Templates for a schema matching a
 * hash of options and accounts; if there is none yet, one is created, given the school's tables,
 * filled and searched for tables that hold rows. copyMariaDb then moves those rows with INSERT ...
 * SELECT, so they never pass through the test process. Other connections go straight to the
 * generator. The schemas live as long as the static Templates object, whose destructor drops them.
 */
#include "server/testsupport/demotemplate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <memory>

#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schooltemplate.h"

namespace test {

namespace {

bool giveUp(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString quote(const QString &name)
{
    return ovrak::quoteIdentifier(name, ovrak::SqlDialect::MariaDB);
}

// Requests share a template only if the values listed here agree, accounts in list order. An
// option that changes the demo must be listed too, or requests differing only in it would get the
// same rows.
QString key(const ovrak::DemoOptions &o, const QList<ovrak::DemoAccount> &accounts)
{
    QStringList parts{QString::number(o.students),        QString::number(o.seed),
                      QString::number(o.schoolYear),      QString::number(o.section),
                      QString::number(int(o.schoolForm)), QString::number(o.lessonMinutes)};
    for (const ovrak::DemoAccount &a : accounts)
        parts << a.login << a.displayName << a.password << QString::number(a.admin);
    // The separator keeps neighbouring values apart: without it 12 and 3 would join to the same
    // text as 1 and 23. Half of the 32 hex digits are kept, which leaves the schema name well
    // under MariaDB's limit of 64 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Md5).toHex().left(16));
}

// The tables of a template that hold rows, each with its column list.
using Tables = QList<QPair<QString, QString>>;

// The schema name is stored bare and quoted on use; the table and column names are stored already
// quoted.
struct Template
{
    QString schema;
    Tables tables;
};

db::ConnectionParams mariaDbServer()
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariableIntValue("TESSIL_MARIADB_PORT");
    p.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    p.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    p.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    return p;
}

// Looks at the connection's current database, so it must be open on the template schema and run
// after the demo is written. Empty tables are left out, which saves a statement for each of them
// in later copies.
bool filledTables(db::Connection &c, Tables &out, QString *error)
{
    out.clear();
    db::ResultSet tables;
    if (!c.select(
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'tessil_template_ready'"),
            tables))
        return giveUp(error, c.lastErrorText());
    for (const QVariantList &row : std::as_const(tables.rows)) {
        const QString table = row.value(0).toString();
        const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quote(table)));
        if (!n.isValid())
            return giveUp(error, c.lastErrorText());
        if (n.toInt() == 0)
            continue;
        // Naming the columns lets the copy match them by name instead of by position.
        QStringList columns;
        for (const db::ColumnInfo &col : c.columns(table))
            columns << quote(col.name);
        out.append({quote(table), columns.join(QLatin1Char(','))});
    }
    return true;
}

// The template schemas of this process, dropped when it ends.
class Templates
{
public:
    ~Templates()
    {
        db::Connection server;
        if (m_schemas.isEmpty() || !server.open(mariaDbServer()))
            return;
        for (const QString &s : std::as_const(m_schemas))
            server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quote(s)));
    }

    // The pointer leads into m_made, and a later insert may move the entries, so the caller has to
    // be done with it before the next call.
    const Template *get(const ovrak::DemoOptions &o, const QList<ovrak::DemoAccount> &accounts,
                        QString *error)
    {
        const QString k = key(o, accounts);
        if (auto it = m_made.constFind(k); it != m_made.constEnd())
            return &*it;
        Template t;
        db::Connection c;
        t.schema = QStringLiteral("tessil_demo_%1_%2").arg(QCoreApplication::applicationPid()).arg(k);
        db::ConnectionParams p = mariaDbServer();
        db::Connection server;
        if (!server.open(p) ||
            !server.execute(
                QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(quote(t.schema)))) {
            giveUp(error, server.lastErrorText());
            return nullptr;
        }
        // Noted before the filling, so that a schema whose filling fails is still dropped at the
        // end; m_made takes only finished ones.
        m_schemas << t.schema;
        p.database = t.schema;
        if (!fillMariaDbSchool(p, error))
            return nullptr;
        if (!c.open(p)) {
            giveUp(error, c.lastErrorText());
            return nullptr;
        }
        if (!ovrak::writeDemoSchool(c, o, accounts, error) || !filledTables(c, t.tables, error))
            return nullptr;
        return &*m_made.insert(k, t);
    }

private:
    QHash<QString, Template> m_made;
    QStringList m_schemas;
};

Templates &templates()
{
    static Templates all;
    return all;
}

bool copyMariaDb(db::Connection &c, const Template &t, QString *error)
{
    // Through the test server's own account: the target's may see only its schema.
    db::Connection server;
    if (!server.open(mariaDbServer()))
        return giveUp(error, server.lastErrorText());
    const QString target = quote(c.params().database);
    bool ok = server.begin();
    // The table and column placeholders stand on both sides of the statement. After the first
    // failure ok stays false and no further table is tried.
    for (int i = 0; ok && i < t.tables.size(); ++i)
        ok = server.execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
                                .arg(target, t.tables[i].first, t.tables[i].second, quote(t.schema)));
    if (ok)
        ok = server.commit();
    if (!ok) {
        // The text is read before the rollback, which is another call on the same connection and
        // could replace it.
        const QString why = server.lastErrorText();
        server.rollback();
        return giveUp(error, why);
    }
    return true;
}

} // namespace

const QList<ovrak::DemoAccount> &demoAccounts()
{
    static const QList<ovrak::DemoAccount> accounts = ovrak::demoAccounts();
    return accounts;
}

bool writeDemoSchool(db::Connection &connection, const ovrak::DemoOptions &options,
                     const QList<ovrak::DemoAccount> &accounts, QString *error)
{
    if (connection.kind() != db::DriverKind::MariaDB)
        return ovrak::writeDemoSchool(connection, options, accounts, error);
    // Held through the copy as well, so no other thread can add a template while t is in use.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const Template *t = templates().get(options, accounts, error);
    return t && copyMariaDb(connection, *t, error);
}

} // namespace test
