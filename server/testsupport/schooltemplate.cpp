/*
 * Makes empty school databases by copying a template instead of running the whole DDL for each
 * test. The SQLite template is a file in a temporary folder, made by the first call and guarded by
 * a mutex. The MariaDB template is a schema that ensureMariaDbTemplate finds or builds under a
 * server-wide lock; fillMariaDbSchool then clones its tables into the target and runs the view
 * statements there. The MariaDB template is left on the server, so later programs with the same
 * DDL find it ready.
 */
#include "server/testsupport/schooltemplate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <memory>

#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"

namespace test {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Used twice: the joined text gives the template its name, and the view statements in it are run
// again in each copy.
const QStringList &mariaDbStatements()
{
    static const QStringList statements =
        ovrak::createStatements(ovrak::SchemaDescription::schoolDatabase(), ovrak::SqlDialect::MariaDB);
    return statements;
}

// Named after the DDL itself, so a changed schema never meets an old template of the same server.
QString mariaDbTemplateName()
{
    const QByteArray ddl = mariaDbStatements().join(QLatin1Char(';')).toUtf8();
    return QStringLiteral("tessil_tmpl_") +
           QString::fromLatin1(QCryptographicHash::hash(ddl, QCryptographicHash::Md5).toHex().left(16));
}

// The marker table is made last: a template without it was left half-made by a program that died.
const QString kReady = QStringLiteral("tessil_template_ready");

// The named lock belongs to the connection in server, so that connection must stay open until
// release runs; closing it would let another program in halfway through.
bool ensureMariaDbTemplate(db::Connection &server, const QString &name, QString *error)
{
    const QString lock = QStringLiteral("SELECT GET_LOCK(?, 600)");
    // GET_LOCK gives 1 when the lock is held, 0 after 600 seconds of waiting and NULL on an error.
    // NULL becomes 0 in toInt, so both failures end here.
    if (server.scalar(lock, {name}).toInt() != 1)
        return fail(error, QStringLiteral("no template lock: ") + server.lastErrorText());
    auto release = [&] { server.scalar(QStringLiteral("SELECT RELEASE_LOCK(?)"), {name}); };
    // Asked only once the lock is held, since another program may have finished the template
    // during the wait.
    const bool ready = server
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                  "TABLE_SCHEMA=? AND TABLE_NAME=?"),
                                   {name, kReady})
                           .toInt() > 0;
    if (ready) {
        release();
        return true;
    }
    const QString q = ovrak::quoteIdentifier(name, ovrak::SqlDialect::MariaDB);
    // The DROP clears a half-made schema, on whose name CREATE DATABASE would fail.
    bool ok = server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(q)) &&
              server.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(q));
    if (ok) {
        // A second connection with the template as its current database, because the marker's
        // CREATE TABLE names no schema. The lock stays with the first.
        db::ConnectionParams p = server.params();
        p.database = name;
        db::Connection c;
        QString why;
        ok = c.open(p) && ovrak::SchoolDatabases::createSchemaObjects(c, ovrak::SqlDialect::MariaDB, &why) &&
             c.execute(QStringLiteral("CREATE TABLE %1 (ID INT)").arg(kReady));
        // why is filled by the schema step; if opening or the marker table failed it is empty and
        // the connection's own text is used.
        if (!ok)
            fail(error, why.isEmpty() ? c.lastErrorText() : why);
    } else {
        fail(error, server.lastErrorText());
    }
    release();
    return ok;
}

} // namespace

bool openSqliteSchoolCopy(db::Connection &c, const QString &path, QString *error)
{
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> dir;
    static QString made;
    {
        QMutexLocker locker(&mutex);
        // made is set last, so a failed attempt leaves it empty and the next call starts again
        // with a fresh folder.
        if (made.isEmpty()) {
            auto fresh = std::make_unique<QTemporaryDir>();
            const QString file = fresh->filePath(QStringLiteral("template.sqlite"));
            db::Connection t;
            db::ConnectionParams p;
            p.kind = db::DriverKind::SQLite;
            p.database = file;
            p.options.insert(QStringLiteral("create"), true);
            QString why;
            if (!t.open(p))
                return fail(error, t.lastErrorText());
            if (!ovrak::SchoolDatabases::createSchemaObjects(t, ovrak::SqlDialect::SQLite, &why))
                return fail(error, why);
            // Closed before any copy is taken, so no connection is still writing to the file.
            t.close();
            dir = std::move(fresh);
            made = file;
        }
    }
    // QFile::copy does not overwrite, so an existing file at path ends in this error.
    if (!QFile::copy(made, path))
        return fail(error, QStringLiteral("cannot copy the template school to ") + path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = path;
    if (!c.open(p))
        return fail(error, c.lastErrorText());
    return true;
}

bool fillMariaDbSchool(const db::ConnectionParams &params, QString *error)
{
    db::ConnectionParams sp = params;
    // Opened without a database: the lock and the template belong to the server, and the
    // statements below name both schemas in full.
    sp.database.clear();
    db::Connection server;
    if (!server.open(sp))
        return fail(error, server.lastErrorText());
    const QString templ = mariaDbTemplateName();
    if (!ensureMariaDbTemplate(server, templ, error))
        return false;
    const auto quote = [](const QString &n) { return ovrak::quoteIdentifier(n, ovrak::SqlDialect::MariaDB); };
    db::ResultSet tables;
    if (!server.select(
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=? AND "
                           "TABLE_TYPE='BASE TABLE' AND TABLE_NAME<>?"),
            tables, {templ, kReady}))
        return fail(error, server.lastErrorText());
    const QString target = quote(params.database);
    for (const QVariantList &row : std::as_const(tables.rows)) {
        const QString t = quote(row.value(0).toString());
        if (!server.execute(QStringLiteral("CREATE TABLE %1.%2 LIKE %3.%2").arg(target, t, quote(templ))))
            return fail(error, server.lastErrorText());
    }
    // Views name their tables without a schema, so they are made anew inside the copy.
    db::Connection copy;
    if (!copy.open(params))
        return fail(error, copy.lastErrorText());
    // Only statements that begin exactly with CREATE VIEW are run, in list order. The error shows
    // just the first line of a failing one.
    for (const QString &sql : mariaDbStatements())
        if (sql.startsWith(QLatin1String("CREATE VIEW")) && !copy.execute(sql))
            return fail(error,
                        copy.lastErrorText() + QLatin1Char('\n') + sql.section(QLatin1Char('\n'), 0, 0));
    return true;
}

} // namespace test
