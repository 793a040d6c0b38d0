/*
 * Creates, opens, copies, restores, exports and drops school databases, each of them an SQLite
 * file or a MariaDB schema as its registry entry says. New content is built aside in a temporary
 * file or a staging schema and put in place by one rename, so readers do not meet a half-built
 * database. copyTables carries the rows for restores and exports, driven by the schema description
 * rather than by what the source happens to contain. Statements on accounts and whole databases go
 * through openServer, and names are checked before they enter SQL text or file paths. A MariaDB
 * creation is entered in the registry as pending first, and clearInterruptedCreations later
 * removes what a crash left.
 */
#include "server/schooldatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cstdio>
#include <functional>

#include "core/db/connection.h"
#include "core/db/drivers/mariadbtransport.h"
#include "server/password.h"
#include "server/privatefiles.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"

namespace ovrak {

namespace {

// The result is false on every path, so a failing function can write "return setError(...)". A
// null error pointer means the caller does not want the text.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// MariaDB's native password form of a password: no password text ever goes into SQL.
// Moves a finished file over its target in one step (POSIX rename replaces atomically). School
// files hold personal data and password hashes: readable by the server's user only.
bool replaceFile(const QString &from, const QString &to)
{
    // The mode is narrowed before the rename because it travels with the file: the target never
    // shows up under its final name with wider rights first.
    QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner);
    // rename() works within one file system only; across two it fails, the result is false and the
    // target stays as it was.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// SHA-1 is applied twice, the second time to the 20 raw bytes of the first digest and not to its
// hex text. The result is a star and 40 upper-case hex digits, 41 characters, which CREATE USER
// takes after IDENTIFIED BY PASSWORD.
QString nativePasswordHash(const QString &password)
{
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    const QByteArray twice = QCryptographicHash::hash(once, QCryptographicHash::Sha1);
    return QStringLiteral("*") + QString::fromLatin1(twice.toHex().toUpper());
}

// An option is inserted only when the account sets it, so an absent key and a key with an empty or
// false value never have to be told apart. openServer and open both call this, which keeps their
// connections under the same transport rules.
void applyTransportOptions(const MariaDbAccount &account, db::ConnectionParams &p)
{
    if (!account.tlsCaFile.isEmpty())
        p.options.insert(QLatin1String(db::kTlsCaFileOption), account.tlsCaFile);
    if (account.allowUnencrypted)
        p.options.insert(QLatin1String(db::kAllowUnencryptedOption), true);
}

// Account names go into CREATE USER, GRANT and DROP USER, which take no bound values: user
// names pass isValidSchemaName, hosts this list of plain names, addresses and the wildcard.
bool isValidAccountHost(const QString &host)
{
    // Anchoring makes the whole text match, not just a part of it. The list has no quote,
    // backslash or blank, so a host that passes can stand between single quotes in accountName
    // without escaping.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9.%_:-]{1,255}")));
    return re.match(host).hasMatch();
}

// Nothing is escaped here: user and host must have passed isValidSchemaName and
// isValidAccountHost. Both values go into one arg() call, which replaces them in a single pass, so
// a percent sign in the host is not taken for a placeholder. For user "abc" and host "%" the
// result is 'abc'@'%'.
QString accountName(const QString &user, const QString &host)
{
    return QStringLiteral("'%1'@'%2'").arg(user, host);
}

} // namespace

SchoolDatabases::SchoolDatabases(SchemaRegistry &registry, MariaDbAccount mariadb)
    : m_registry(registry), m_mariadb(std::move(mariadb))
{
}

// Returns a fresh path such as create-<32 hex digits>.sqlite; the random part keeps operations
// that run at the same time apart. The file belongs to the caller, who has to rename it into place
// or remove it.
QString SchoolDatabases::temporaryFile(const QString &purpose) const
{
    // Made here, empty and owner-only, so that SQLite and every writer keep its mode.
    const QString folder = temporaryFolder(m_registry.dataFolder());
    makePrivateFolder(folder);
    const QString file = QDir(folder).filePath(
        QStringLiteral("%1-%2.sqlite").arg(purpose, QUuid::createUuid().toString(QUuid::Id128)));
    makePrivateFile(file);
    return file;
}

// Connects with the server's own MariaDB account and leaves the database unset, since the
// statements run over it create, drop or rename whole schemas. For work inside one schema use
// open().
bool SchoolDatabases::openServer(db::Connection &connection, QString *error) const
{
    if (!m_mariadb.isSet())
        return setError(error, QStringLiteral("Dem Server ist kein MariaDB-Konto angegeben."));
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = m_mariadb.host;
    p.port = m_mariadb.port;
    p.socket = m_mariadb.socket;
    p.user = m_mariadb.user;
    p.password = m_mariadb.password;
    applyTransportOptions(m_mariadb, p);
    if (!connection.open(p))
        return setError(error, connection.lastErrorText());
    return true;
}

// The result is a message for the administrator, or an empty text when the server can be used.
QString SchoolDatabases::checkMariaDb() const
{
    db::Connection c;
    QString error;
    if (!openServer(c, &error))
        return error;
    // Only the value 0 is refused; with 1 and 2 MariaDB compares table names without regard to
    // case.
    if (c.scalar(QStringLiteral("SELECT @@lower_case_table_names")).toInt() == 0)
        return QStringLiteral("Der MariaDB-Server unterscheidet Groß- und Kleinschreibung in Tabellennamen "
                              "(lower_case_table_names=0); das Programm braucht lower_case_table_names=1.");
    return {};
}

// The name is checked before anything else because it becomes part of a file path for SQLite and
// the database name for MariaDB. A MariaDB schema is opened with the server's own account, not
// with the user recorded in the entry.
bool SchoolDatabases::open(const SchemaEntry &entry, db::Connection &connection, QString *error) const
{
    if (!isValidSchemaName(entry.name))
        return setError(error, QStringLiteral("Ungültiger Schemaname."));
    db::ConnectionParams p;
    if (entry.kind == SchemaKind::SQLite) {
        p.kind = db::DriverKind::SQLite;
        // The "create" option is not set here, unlike in the places that build a new file: this
        // path is for databases that already exist.
        p.database = m_registry.sqliteFile(entry.name);
    } else {
        if (!m_mariadb.isSet())
            return setError(error, QStringLiteral("Dem Server ist kein MariaDB-Konto angegeben."));
        p.kind = db::DriverKind::MariaDB;
        p.server = m_mariadb.host;
        p.port = m_mariadb.port;
        p.socket = m_mariadb.socket;
        p.user = m_mariadb.user;
        p.password = m_mariadb.password;
        applyTransportOptions(m_mariadb, p);
        p.database = entry.name;
    }
    if (!connection.open(p))
        return setError(error, connection.lastErrorText());
    return true;
}

// Runs the statements in the order createStatements gives them and stops at the first failure. On
// SQLite the schema, its version stamp and the statistics share one transaction. On MariaDB the
// objects made before a failure remain, and the caller has to drop the schema.
bool SchoolDatabases::createSchemaObjects(db::Connection &connection, SqlDialect dialect, QString *error)
{
    const QStringList statements = createStatements(SchemaDescription::schoolDatabase(), dialect);
    // SQLite takes the whole schema in one transaction; MariaDB commits each DDL statement anyway.
    const bool useTransaction = dialect == SqlDialect::SQLite;
    if (useTransaction && !connection.begin())
        return setError(error, connection.lastErrorText());
    for (const QString &sql : statements) {
        if (!connection.execute(sql)) {
            const QString why = connection.lastErrorText();
            if (useTransaction)
                connection.rollback();
            // Only the first line of the statement is added to the database's message: enough to
            // name the object without printing a whole table definition.
            return setError(error, QStringLiteral("%1\n%2").arg(why, sql.section(QLatin1Char('\n'), 0, 0)));
        }
    }
    // A file tells which tables its schema version had, so that a restore can tell a table its
    // version lacked from one that was dropped.
    if (dialect == SqlDialect::SQLite &&
        !connection.execute(
            QStringLiteral("PRAGMA user_version = %1").arg(SchemaDescription::schoolDatabase().version()))) {
        connection.rollback();
        return setError(error, connection.lastErrorText());
    }
    // This runs before the commit, so a failure here takes the new schema back as well.
    if (dialect == SqlDialect::SQLite && !updatePlannerStatistics(connection, error)) {
        connection.rollback();
        return false;
    }
    if (useTransaction && !connection.commit())
        return setError(error, connection.lastErrorText());
    return true;
}

// Does nothing and reports success on MariaDB, so callers need not look at the kind. Whoever fills
// an SQLite file after createSchemaObjects calls it again, because the statistics made there
// describe empty tables.
bool SchoolDatabases::updatePlannerStatistics(db::Connection &connection, QString *error)
{
    if (connection.kind() != db::DriverKind::SQLite || connection.execute(QStringLiteral("ANALYZE")))
        return true;
    return setError(error, connection.lastErrorText());
}

// The two kinds differ in what the registry sees. The SQLite path does not touch the registry and
// only hands the entry back through madeOut. The MariaDB path adds the entry itself, marked
// pending, before the first object exists, and undoes everything through the lambda "failed" if a
// later step goes wrong.
bool SchoolDatabases::create(const QString &name, SchemaKind kind, const QString &dbUser,
                             const QString &dbPassword, QString *error, SchemaEntry *madeOut)
{
    if (!isValidSchemaName(name))
        return setError(error, QStringLiteral("Ungültiger Schemaname."));
    SchemaEntry made;
    made.name = name;
    made.kind = kind;
    made.user = dbUser;
    // This hash is for the registry entry. The MariaDB account gets a different one further down,
    // made by nativePasswordHash, so one cannot stand in for the other.
    made.passwordHash = hashPassword(dbPassword);
    if (kind == SchemaKind::SQLite) {
        // Built aside and renamed into place: a failed creation leaves no half-made file.
        const QString tmp = temporaryFile(QStringLiteral("create"));
        {
            // The connection lives in its own block and is closed before the file is renamed, so
            // that what gets moved is a finished database.
            db::Connection c;
            db::ConnectionParams p;
            p.kind = db::DriverKind::SQLite;
            p.database = tmp;
            p.options.insert(QStringLiteral("create"), true);
            if (!c.open(p))
                return setError(error, c.lastErrorText());
            if (!createSchemaObjects(c, SqlDialect::SQLite, error)) {
                c.close();
                QFile::remove(tmp);
                return false;
            }
            c.close();
        }
        const QString target = m_registry.sqliteFile(name);
        makePrivateFolder(QFileInfo(target).absolutePath());
        if (!replaceFile(tmp, target)) {
            QFile::remove(tmp);
            return setError(error, QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(target));
        }
        if (madeOut)
            *madeOut = made;
        return true;
    }

    // Remains of an earlier broken attempt at the same name go first; otherwise its database and
    // pending entry would stand in the way of the new ones.
    if (!clearInterruptedCreations(name, error))
        return false;
    db::Connection server;
    if (!openServer(server, error))
        return false;
    made.accountHosts.clear();
    // Without a user name no account is made: accountHosts stays empty, the loop below does
    // nothing, and the schema is reached through the server's own account.
    if (!dbUser.isEmpty()) {
        if (!isValidSchemaName(dbUser))
            return setError(error, QStringLiteral("Ungültiger Benutzername."));
        // An account the server did not make for this schema keeps its password and rights elsewhere:
        // handing it the schema would give its old holder access.
        QString why;
        // Three answers are possible: 1 for taken, 0 for free and -1 when the accounts could not
        // be read. Anything but 0 ends the creation, so an unreadable account list is not taken
        // for a free name.
        const int exists = accountExists(dbUser, &why);
        if (exists != 0)
            return setError(error, exists < 0 ? why : accountTakenMessage(dbUser));
        for (const QString &host : m_mariadb.accountHosts) {
            if (!isValidAccountHost(host))
                return setError(error, QStringLiteral("Ungültiger Host für Datenbankkonten: %1").arg(host));
            // Hosts that differ only in case mean the same account: "localhost" and "LOCALHOST"
            // are kept once, since a second CREATE USER for it would fail and undo the whole
            // creation.
            if (!made.accountHosts.contains(host, Qt::CaseInsensitive))
                made.accountHosts << host;
        }
    }
    // Recorded before anything is made, so that a crash leaves a trace the next start clears.
    made.pending = true;
    if (!m_registry.add(made, error))
        return false;
    QStringList createdHosts; // on failure only these accounts are dropped
    // Undoes the creation in two steps, database and accounts first, registry entry second. Both
    // get a null error pointer, so trouble while cleaning up does not replace the reason passed
    // in.
    auto failed = [&](const QString &why) {
        SchemaEntry partial = made;
        partial.accountHosts = createdHosts;
        drop(partial, nullptr);
        m_registry.remove(made.name, nullptr);
        return setError(error, why);
    };
    const QString schema = quoteIdentifier(name, SqlDialect::MariaDB);
    if (!server.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                            .arg(schema)))
        return failed(server.lastErrorText());
    // The password travels only as its native hash.
    const QString hash = nativePasswordHash(dbPassword);
    for (const QString &host : std::as_const(made.accountHosts)) {
        const QString account = accountName(dbUser, host);
        if (!server.execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY PASSWORD '%2'").arg(account, hash)))
            return failed(server.lastErrorText());
        // Noted after CREATE USER and before GRANT: if the GRANT fails, the account exists already
        // and has to be among those dropped.
        createdHosts << host;
        if (!server.execute(QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2").arg(schema, account)))
            return failed(server.lastErrorText());
    }
    server.close();

    db::Connection c;
    // The entry still counts as pending here, but open() looks only at its name and kind. From now
    // on the work is inside the new schema, hence the second connection.
    if (!open(made, c, error))
        return failed(error ? *error : QString());
    QString why;
    if (!createSchemaObjects(c, SqlDialect::MariaDB, &why)) {
        c.close();
        return failed(why);
    }
    // Only the copy for the caller loses the mark. The entry given to the registry above was added
    // with pending set, and nothing here changes that one.
    made.pending = false;
    if (madeOut)
        *madeOut = made;
    return true;
}

QString SchoolDatabases::accountTakenMessage(const QString &user)
{
    return QStringLiteral("Den Datenbankbenutzer \"%1\" gibt es auf dem Datenbankserver schon; ein Schema "
                          "braucht einen neuen Benutzernamen.")
        .arg(user);
}

// Counts the rows of mysql.user for the name on every host, so an account on a host the server
// does not use itself also makes the name taken. Returns 1 or 0, and -1 with the error set when
// the server cannot be asked.
int SchoolDatabases::accountExists(const QString &user, QString *error) const
{
    db::Connection server;
    if (!openServer(server, error))
        return -1;
    db::ResultSet rs;
    if (!server.select(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ?"), rs, {user}) ||
        rs.rows.isEmpty()) {
        setError(error, QStringLiteral("Die Konten des Datenbankservers können nicht gelesen werden: %1")
                            .arg(server.lastErrorText()));
        return -1;
    }
    return rs.rows.first().value(0).toInt() > 0 ? 1 : 0;
}

// An empty name clears every pending entry, any other name just its own, compared without regard
// to case. The first failure ends the loop with the remaining entries untouched.
bool SchoolDatabases::clearInterruptedCreations(const QString &name, QString *error)
{
    for (const SchemaEntry &e : m_registry.pendingEntries()) {
        if (!name.isEmpty() && e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString why;
        // The order matters: the registry entry goes only after its database and accounts are
        // gone. If drop() fails, the entry stays pending and a later call tries again, which works
        // because drop() accepts objects that are already missing.
        if (!drop(e, &why) || !m_registry.remove(e.name, &why))
            return setError(error, QStringLiteral("Die unterbrochene Anlage des Schemas \"%1\" kann nicht "
                                                  "aufgeräumt werden: %2")
                                       .arg(e.name, why));
    }
    return true;
}

// Answers for MariaDB only; for SQLite the result is false. False also covers a server that could
// not be reached, so it does not prove that the name is free.
bool SchoolDatabases::foreignDatabaseExists(const QString &name, SchemaKind kind) const
{
    if (kind != SchemaKind::MariaDB)
        return false;
    static const QStringList system = {QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                       QStringLiteral("performance_schema"), QStringLiteral("sys")};
    // The server's own schemas count as taken without a query, so this answer does not depend on a
    // connection.
    if (system.contains(name.toLower()))
        return true;
    db::Connection server;
    if (!openServer(server, nullptr))
        return false;
    return server
               .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                      "LOWER(SCHEMA_NAME) = LOWER(?)"),
                       {name})
               .toInt() > 0;
}

// Removes the database and, on MariaDB, its accounts and leftover grants; the registry entry is
// left to the caller. Missing objects are no error, so a call that failed halfway can be repeated.
bool SchoolDatabases::drop(const SchemaEntry &entry, QString *error)
{
    if (!isValidSchemaName(entry.name))
        return setError(error, QStringLiteral("Ungültiger Schemaname."));
    if (entry.kind == SchemaKind::SQLite) {
        const QString file = m_registry.sqliteFile(entry.name);
        if (QFile::exists(file) && !QFile::remove(file))
            return setError(error, QStringLiteral("Die Datei %1 kann nicht gelöscht werden.").arg(file));
        // SQLite's side files belong to the database of that name. One left behind could be
        // applied to a later file with the same name. Usually none exists, so the results are not
        // looked at.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        return true;
    }
    db::Connection server;
    if (!openServer(server, error))
        return false;
    const QString schema = quoteIdentifier(entry.name, SqlDialect::MariaDB);
    if (!server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(schema)))
        return setError(error, server.lastErrorText());
    if (!entry.user.isEmpty() && isValidSchemaName(entry.user)) {
        // Only the hosts recorded in the entry are used, so an account of the same name on another
        // host survives. Its grants on this schema are handled by the search below.
        for (const QString &host : entry.accountHosts) {
            if (isValidAccountHost(host) &&
                !server.execute(QStringLiteral("DROP USER IF EXISTS %1").arg(accountName(entry.user, host))))
                return setError(error, server.lastErrorText());
        }
    }
    // Grants outlive their database: any other account (one from before the server recorded its
    // accounts, or one added by hand) would read a later schema of the same name.
    db::ResultSet grants;
    // In a GRANT an underscore in a database name is a wildcard unless a backslash precedes it, so
    // mysql.db may hold either spelling. For "abc_1" the query looks for "abc_1" and "abc\_1".
    QString escaped = entry.name;
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (!server.select(QStringLiteral("SELECT User, Host, Db FROM mysql.db WHERE LOWER(Db) = LOWER(?) OR "
                                      "LOWER(Db) = LOWER(?)"),
                       grants, {entry.name, escaped}))
        return setError(error, server.lastErrorText());
    // The backslash is allowed because of the escaped spelling. The REVOKE below uses the name
    // exactly as mysql.db holds it, since the privilege has to be named as it was granted.
    static const QRegularExpression grantedDb(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_\\\\-]{1,128}")));
    for (const QVariantList &row : std::as_const(grants.rows)) {
        const QString user = row.value(0).toString();
        const QString host = row.value(1).toString();
        const QString db = row.value(2).toString();
        // The server's own account keeps its rights, which it needs for a later schema of this
        // name. Rows with a user, host or database name outside the permitted characters are
        // passed over, because those names go into the SQL text.
        if (user.compare(m_mariadb.user, Qt::CaseInsensitive) == 0 || !isValidSchemaName(user) ||
            !isValidAccountHost(host) || !grantedDb.match(db).hasMatch())
            continue;
        if (!server.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.* FROM %2")
                                .arg(quoteIdentifier(db, SqlDialect::MariaDB), accountName(user, host))))
            return setError(error, server.lastErrorText());
    }
    return true;
}

// With RestoredUsers::KeepCurrent this list decides what a restore leaves to the running school:
// these tables come from the live database, all others from the file. A new table with user data
// has to be added here, or it would be taken from the file.
const QStringList &SchoolDatabases::userTables()
{
    static const QStringList tables = {QStringLiteral("Credentials"),
                                       QStringLiteral("Benutzer"),
                                       QStringLiteral("BenutzerAllgemein"),
                                       QStringLiteral("BenutzerKompetenzen"),
                                       QStringLiteral("Benutzergruppen"),
                                       QStringLiteral("BenutzergruppenKompetenzen"),
                                       QStringLiteral("BenutzergruppenMitglieder")};
    return tables;
}

// Copies with the default options apart from clearing and notes. exportSqlite uses it on a freshly
// made file.
bool SchoolDatabases::copyRows(db::Connection &from, db::Connection &to, QString *error, bool clearTarget,
                               QStringList *notes)
{
    CopyOptions options;
    options.clearTarget = clearTarget;
    options.notes = notes;
    return copyTables(from, to, options, error);
}

namespace {

// What a value adds to the database, near enough for a bound.
qint64 bytesOf(const QVariant &v)
{
    // Strings count two bytes for each UTF-16 unit, so "abc" adds 6. Binary values count their
    // length, and numbers and other types a flat 8. copyTables compares the sum with maxBytes.
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    case QMetaType::QString:
        return qint64(v.toString().size()) * 2;
    default:
        return 8;
    }
}

// The schema version of a school file: the one it was stamped with, at least the latest that brought
// one of its tables (files of earlier servers carry no stamp), at most this server's.
int fileSchemaVersion(db::Connection &file, const QSet<QString> &tables)
{
    const SchemaDescription &schema = SchemaDescription::schoolDatabase();
    // An unstamped file gives 0, which is raised to 1. If it holds a table whose "since" is 2, the
    // loop below makes that 2, and every other table up to version 2 is then expected as well.
    int version = std::max(1, file.scalar(QStringLiteral("PRAGMA user_version")).toInt());
    for (const SchemaTable &t : schema.tables()) {
        if (tables.contains(t.name.toLower()))
            version = std::max(version, t.since);
    }
    // A file stamped by a newer server is treated as one of this server's version: with a stamp of
    // 9 and a schema version of 3 the result is 3.
    return std::min(version, schema.version());
}

// Table names are compared in lower case throughout the copy and restore code. Sets for "only",
// "skip" and "sourceTables" have to be made this way, or their lookups miss.
QSet<QString> lowerSet(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.toLower());
    return out;
}

} // namespace

// Walks the tables of the schema description, so tables and columns known only to the source are
// ignored. Everything is written in one transaction on the target, and each error returns before
// the commit. The source gets no transaction here; a caller who needs all tables from one moment
// starts it, as exportSqlite does.
bool SchoolDatabases::copyTables(db::Connection &from, db::Connection &to, const CopyOptions &options,
                                 QString *error)
{
    const SqlDialect fromDialect =
        from.kind() == db::DriverKind::MariaDB ? SqlDialect::MariaDB : SqlDialect::SQLite;
    const SqlDialect toDialect =
        to.kind() == db::DriverKind::MariaDB ? SqlDialect::MariaDB : SqlDialect::SQLite;
    QStringList *notes = options.notes;
    // An empty set means asking the source. A restore passes its own list, taken from the real
    // tables of the file, so that a view bearing a table's name does not count as one.
    const QSet<QString> sourceTables =
        options.sourceTables.isEmpty() ? lowerSet(from.tables()) : options.sourceTables;
    qint64 rows = 0;
    qint64 bytes = 0;
    db::Transaction tx(to);
    if (!tx.isActive())
        return setError(error, to.lastErrorText());
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        const QString lower = t.name.toLower();
        // An empty "only" stands for all tables, and "skip" wins when a table is in both.
        if ((!options.only.isEmpty() && !options.only.contains(lower)) || options.skip.contains(lower))
            continue;
        // The clearing comes before the test for the source table: with clearTarget set, a table
        // the source lacks ends up empty and does not keep its old rows.
        if (options.clearTarget &&
            !to.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(t.name, toDialect))))
            return setError(error, QStringLiteral("%1: %2").arg(t.name, to.lastErrorText()));
        if (!sourceTables.contains(lower)) {
            if (notes)
                *notes << QStringLiteral("Tabelle %1 fehlt in der Quelle.").arg(t.name);
            continue;
        }
        QSet<QString> sourceColumns;
        for (const db::ColumnInfo &ci : from.columns(t.name))
            sourceColumns.insert(ci.name.toLower());
        QStringList fromCols, toCols, marks;
        for (const SchemaColumn &c : t.columns) {
            // A column the source lacks is left out of the INSERT, so the target fills in its
            // default. A NOT NULL column without one makes the insert fail.
            if (!sourceColumns.contains(c.name.toLower())) {
                if (notes)
                    *notes << QStringLiteral("Spalte %1.%2 fehlt in der Quelle.").arg(t.name, c.name);
                continue;
            }
            // The three lists grow together, so position i means the same column in the SELECT, in
            // the INSERT and in its placeholders. Only the quoting differs between the dialects.
            fromCols << quoteIdentifier(c.name, fromDialect);
            toCols << quoteIdentifier(c.name, toDialect);
            marks << QStringLiteral("?");
        }
        if (fromCols.isEmpty())
            continue;
        auto read =
            from.prepare(QStringLiteral("SELECT %1 FROM %2")
                             .arg(fromCols.join(QLatin1Char(',')), quoteIdentifier(t.name, fromDialect)));
        auto write = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoteIdentifier(t.name, toDialect), toCols.join(QLatin1Char(',')),
                                         marks.join(QLatin1Char(','))));
        if (!read || !write)
            return setError(
                error, QStringLiteral("%1: %2 %3").arg(t.name, from.lastErrorText(), to.lastErrorText()));
        if (!read->exec())
            return setError(error, QStringLiteral("%1: %2").arg(t.name, read->error().message));
        const int n = int(fromCols.size());
        // Row by row: neither side holds a whole table in memory.
        while (read->next()) {
            // A limit of 0 switches the check off, and rows are then not counted either. The count
            // runs on over all tables: with maxRows 3 the fourth row ends the copy, whichever
            // table it is in.
            if (options.maxRows > 0 && ++rows > options.maxRows)
                return setError(error,
                                QStringLiteral("Die Datei ist für eine Wiederherstellung zu groß: sie hat "
                                               "mehr als %L1 Zeilen (Grenze \"restoreMaxRows\").")
                                    .arg(options.maxRows));
            write->reset();
            for (int i = 0; i < n; ++i) {
                const QVariant v = read->value(i);
                bytes += bytesOf(v);
                write->bind(i, v);
            }
            // Checked before the insert, so the row that crosses the limit is not written. A sum
            // equal to maxBytes still passes. Like the row count, it covers all tables together.
            if (options.maxBytes > 0 && bytes > options.maxBytes)
                return setError(error,
                                QStringLiteral("Die Datei ist für eine Wiederherstellung zu groß: sie hat "
                                               "mehr als %L1 Byte Daten (Grenze \"restoreMaxBytes\").")
                                    .arg(options.maxBytes));
            if (!write->exec())
                return setError(error, QStringLiteral("%1: %2").arg(t.name, write->error().message));
        }
        // next() ends the loop on a read error as well as after the last row. Without this test a
        // table cut short by an error would be committed as complete.
        if (!read->error().isEmpty())
            return setError(error, QStringLiteral("%1: %2").arg(t.name, read->error().message));
    }
    if (!tx.commit())
        return setError(error, to.lastErrorText());
    return true;
}

// Exchanges the tables of the live schema for those of the staging schema. An extra schema takes
// in the old tables, because RENAME TABLE cannot overwrite one that exists. Every table of the
// schema description has to exist on both sides: one that is missing fails the whole statement.
bool SchoolDatabases::swapInMariaDb(const SchemaEntry &entry, const QString &staging, QString *error)
{
    db::Connection server;
    if (!openServer(server, error))
        return false;
    // Ten characters of prefix and 16 hex digits give a name of 26, well below MariaDB's limit of
    // 64.
    const QString old =
        QStringLiteral("ovrak_old_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    const QString target = quoteIdentifier(entry.name, SqlDialect::MariaDB);
    const QString from = quoteIdentifier(staging, SqlDialect::MariaDB);
    const QString aside = quoteIdentifier(old, SqlDialect::MariaDB);
    if (!server.execute(QStringLiteral("CREATE DATABASE %1").arg(aside)))
        return setError(error, server.lastErrorText());
    // One statement: every table changes at once or none does; the views of the schema stay and
    // read the new tables.
    QStringList moves;
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        const QString table = quoteIdentifier(t.name, SqlDialect::MariaDB);
        // The pairs run from left to right, so the live table has to move out before the staged
        // one takes its name.
        moves << QStringLiteral("%1.%2 TO %3.%2").arg(target, table, aside)
              << QStringLiteral("%1.%2 TO %3.%2").arg(from, table, target);
    }
    const bool ok = server.execute(QStringLiteral("RENAME TABLE %1").arg(moves.join(QStringLiteral(", "))));
    // Saved before the DROP, which runs on the same connection and could replace the message.
    const QString why = server.lastErrorText();
    // After a successful exchange this deletes the old tables. After a failed one the extra schema
    // is still empty, since no table was moved.
    server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(aside));
    return ok || setError(error, why);
}

// Goes from cheap to final: the file is opened read-only and checked, a complete new database is
// built from it without any lock, and only then does the lambda "swap" put it in place. Until that
// last step the live database is not written to, so an error before it costs only the staged copy.
bool SchoolDatabases::restoreFromSqlite(const SchemaEntry &entry, const QString &sqliteFile,
                                        QStringList *notes, QString *error, RestoredUsers users)
{
    db::Connection source;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = sqliteFile;
    p.readOnly = true;
    // The name is that of the server's copy of the upload, which tells the caller nothing.
    const auto unreadable = [&] {
        QString why = source.lastErrorText();
        why.remove(QStringLiteral(" \"%1\"").arg(sqliteFile));
        return setError(error, QStringLiteral("Die Datei ist keine lesbare SQLite-Datenbank: %1").arg(why));
    };
    if (!source.open(p))
        return unreadable();
    // Tables only: a view of the file could make any number of rows out of a few.
    db::ResultSet real;
    if (!source.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), real))
        return unreadable();
    QSet<QString> tables;
    for (const QVariantList &row : std::as_const(real.rows))
        tables.insert(row.value(0).toString().toLower());
    // Three tables are tested first so that some unrelated SQLite file is refused as no school
    // database, instead of with a long list of missing tables.
    for (const char *needed : {"Schueler", "EigeneSchule", "Schuljahresabschnitte"}) {
        if (!tables.contains(QString::fromLatin1(needed).toLower()))
            return setError(error, QStringLiteral("Die Datei ist keine Schuldatenbank (Tabelle %1 fehlt).")
                                       .arg(QLatin1String(needed)));
    }
    // Every table the file's schema version had must be in it: one that is missing would be
    // emptied. Tables of later versions are made empty, and the answer says so.
    const int version = fileSchemaVersion(source, tables);
    QStringList missing;
    QStringList later;
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        // A gap is harmless only if the table is younger than the file. In a file of version 1 a
        // missing table with "since" 2 goes to "later", while one with "since" 1 goes to "missing"
        // and ends the restore.
        if (!tables.contains(t.name.toLower()))
            (t.since > version ? later : missing) << t.name;
    }
    if (!missing.isEmpty())
        return setError(error, missing.size() == 1
                                   ? QStringLiteral("Die Datei ist keine vollständige Schuldatenbank: die "
                                                    "Tabelle %1 fehlt. Nichts wurde geändert.")
                                         .arg(missing.first())
                                   : QStringLiteral("Die Datei ist keine vollständige Schuldatenbank: die "
                                                    "Tabellen %1 fehlen. Nichts wurde geändert.")
                                         .arg(missing.join(QStringLiteral(", "))));
    if (notes) {
        for (const QString &name : std::as_const(later))
            *notes << QStringLiteral("Die Tabelle %1 gab es in Version %2 der Schuldatenbank noch nicht; sie "
                                     "ist leer angelegt.")
                          .arg(name)
                          .arg(version);
    }
    CopyOptions fromFile;
    fromFile.notes = notes;
    fromFile.sourceTables = tables;
    fromFile.maxRows = m_restoreLimits.maxRows;
    fromFile.maxBytes = m_restoreLimits.maxBytes;
    CopyOptions current;
    if (users == RestoredUsers::KeepCurrent) {
        // The same set is skipped when reading the file and is the only one read from the live
        // database, so each table has exactly one source.
        fromFile.skip = lowerSet(userTables());
        current.only = fromFile.skip;
    }
    fromFile.skip += lowerSet(later); // noted above

    // The swap: under the locks, with the schema still there, the current users copied in last.
    auto swap = [&](db::Connection &staged, const std::function<bool(QString *)> &replace) {
        // The admin lock is taken before the account lock, and both are held until the replacement
        // is done. Other code that needs both has to keep this order, or the two could wait for
        // each other. A lock that was not set is left out.
        std::unique_lock<std::mutex> adminLock, accountLock;
        if (m_adminLock)
            adminLock = std::unique_lock(*m_adminLock);
        if (m_accountLock)
            accountLock = std::unique_lock(*m_accountLock);
        SchemaEntry now;
        // The build ran without the locks, so the schema may have been deleted or made anew as the
        // other kind in the meantime. Replacing it then would bring back a database the registry
        // no longer knows.
        if (!m_registry.find(entry.name, &now) || now.kind != entry.kind)
            return setError(error, QStringLiteral("Das Schema \"%1\" wurde während der Wiederherstellung "
                                                  "gelöscht.")
                                       .arg(entry.name));
        if (users == RestoredUsers::KeepCurrent) {
            db::Connection live;
            // Copied this late and under the locks so that passwords and users changed during the
            // build are not lost.
            if (!open(entry, live, error) || !copyTables(live, staged, current, error))
                return false;
        }
        return replace(error);
    };

    if (entry.kind == SchemaKind::MariaDB) {
        db::Connection server;
        if (!openServer(server, error))
            return false;
        // This entry never enters the registry. It exists so that open() can be used on the
        // staging schema, and open() reads only its name and kind.
        const SchemaEntry staging{
            QStringLiteral("ovrak_restore_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16)),
            SchemaKind::MariaDB,
            {},
            {},
            0,
            {},
            false};
        const QString stagingName = quoteIdentifier(staging.name, SqlDialect::MariaDB);
        if (!server.execute(
                QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                    .arg(stagingName)))
            return setError(error, server.lastErrorText());
        bool ok;
        {
            db::Connection staged;
            QString why;
            ok = open(staging, staged, &why) && createSchemaObjects(staged, SqlDialect::MariaDB, &why) &&
                 copyTables(source, staged, fromFile, &why);
            source.close();
            ok = ok && swap(staged, [&](QString *e) { return swapInMariaDb(entry, staging.name, e); });
            // "why" is filled by the build steps alone, while swap() writes to "error" directly.
            // When it is empty, the message from swap() has to stay.
            if (!ok && !why.isEmpty())
                setError(error, why);
        }
        // Runs after the block above so that the staged connection is gone. It is needed after
        // success too: the tables have moved out by then, but the schema and its views remain.
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(stagingName));
        return ok;
    }
    // SQLite: a complete new file beside the old one, then one rename.
    const QString tmp = temporaryFile(QStringLiteral("restore"));
    db::Connection staged;
    db::ConnectionParams t;
    t.kind = db::DriverKind::SQLite;
    t.database = tmp;
    t.options.insert(QStringLiteral("create"), true);
    if (!staged.open(t)) {
        QFile::remove(tmp);
        return setError(error, staged.lastErrorText());
    }
    QString why;
    // The statistics are made once more because createSchemaObjects took them before there were
    // any rows.
    bool ok = createSchemaObjects(staged, SqlDialect::SQLite, &why) &&
              copyTables(source, staged, fromFile, &why) && updatePlannerStatistics(staged, &why);
    source.close();
    if (!ok)
        setError(error, why);
    ok = ok && swap(staged, [&](QString *e) {
             // The connection stays open until here because swap() still copies the current users
             // through it. It has to be closed before the rename, so that the file moved is
             // complete.
             staged.close();
             return replaceFile(tmp, m_registry.sqliteFile(entry.name)) ||
                    setError(e, QStringLiteral("Die Datenbankdatei kann nicht ersetzt werden."));
         });
    staged.close();
    // After a successful rename nothing is left under this name and the call does nothing. After a
    // failure it removes the unfinished copy.
    QFile::remove(tmp);
    return ok;
}

// Writes any school database, SQLite or MariaDB, as one SQLite file with the present schema. The
// copy is built in the temporary folder and then moved over targetFile, so an earlier backup there
// survives a failed export.
bool SchoolDatabases::exportSqlite(const SchemaEntry &entry, const QString &targetFile, QString *error) const
{
    const QString tmp = temporaryFile(QStringLiteral("export"));
    auto failed = [&](const QString &why) {
        QFile::remove(tmp);
        return setError(error, why);
    };
    db::Connection source;
    if (!open(entry, source, error))
        return false;
    db::Connection target;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = tmp;
    p.options.insert(QStringLiteral("create"), true);
    if (!target.open(p))
        return failed(target.lastErrorText());
    // One read transaction on the source: every table from the same state.
    source.begin();
    QString why;
    const bool ok = createSchemaObjects(target, SqlDialect::SQLite, &why) && copyRows(source, target, &why) &&
                    updatePlannerStatistics(target, &why);
    // Ends the read transaction. Nothing was written to the source, so there is nothing to commit,
    // whether the copy worked or not.
    source.rollback();
    target.close();
    if (!ok)
        return failed(why);
    source.close();
    if (!replaceFile(tmp, targetFile))
        return failed(QStringLiteral("Die Sicherung kann nicht nach %1 geschrieben werden.").arg(targetFile));
    return true;
}

} // namespace ovrak
