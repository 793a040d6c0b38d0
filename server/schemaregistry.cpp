/*
 * Keeps the list of schemas in memory and mirrors it to schemata.json in the data folder. load()
 * fills the list; add(), remove() and setSchulNr() change it, write the whole file and restore the
 * old list if writing fails, so memory does not run ahead of the disk. One mutex guards the list,
 * and readers get copies. Pending entries are stored like the others but are returned only by
 * pendingEntries().
 */
#include "server/schemaregistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "server/privatefiles.h"

namespace ovrak {

bool isValidSchemaName(const QString &name)
{
    // Anchored to the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_-]{0,63}")));
    return re.match(name).hasMatch();
}

SchemaRegistry::SchemaRegistry(QString dataFolder) : m_folder(std::move(dataFolder)) {}

QString SchemaRegistry::sqliteFile(const QString &name) const
{
    // Lower case gives names that differ only in case, which find() treats as equal, the same file
    // even on a case-sensitive file system.
    return QDir(m_folder).filePath(QStringLiteral("schemata/%1.sqlite").arg(name.toLower()));
}

// A missing file counts as an empty registry and succeeds. After false the list is empty, so a
// caller must not go on to add(): saving would replace the existing file with the new entry alone.
bool SchemaRegistry::load(QString *error)
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    QFile f(QDir(m_folder).filePath(QStringLiteral("schemata.json")));
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("schemata.json: %1").arg(pe.errorString());
        return false;
    }
    const QJsonArray list = doc.object().value(QStringLiteral("schemata")).toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        SchemaEntry e;
        e.name = o.value(QStringLiteral("name")).toString();
        if (!isValidSchemaName(e.name))
            continue; // a hand-edited file must not smuggle a path into the server
        // Any other or missing kind is read as SQLite.
        e.kind = o.value(QStringLiteral("kind")).toString() == QLatin1String("mariadb") ? SchemaKind::MariaDB
                                                                                        : SchemaKind::SQLite;
        e.user = o.value(QStringLiteral("user")).toString();
        e.passwordHash = o.value(QStringLiteral("passwordHash")).toString();
        e.schulNr = o.value(QStringLiteral("schulNr")).toInt();
        for (const QJsonValue &host : o.value(QStringLiteral("accountHosts")).toArray())
            e.accountHosts << host.toString();
        // Absent keys read as false, 0 or an empty list, which is why saveLocked() can leave out
        // pending and accountHosts when they hold nothing.
        e.pending = o.value(QStringLiteral("pending")).toBool();
        m_entries.append(e);
    }
    return true;
}

// The caller must already hold m_mutex; std::mutex is not recursive, so locking again here would
// deadlock.
bool SchemaRegistry::saveLocked(QString *error)
{
    QJsonArray list;
    for (const SchemaEntry &e : std::as_const(m_entries)) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), e.name);
        o.insert(QStringLiteral("kind"),
                 e.kind == SchemaKind::MariaDB ? QStringLiteral("mariadb") : QStringLiteral("sqlite"));
        o.insert(QStringLiteral("user"), e.user);
        o.insert(QStringLiteral("passwordHash"), e.passwordHash);
        o.insert(QStringLiteral("schulNr"), e.schulNr);
        if (!e.accountHosts.isEmpty())
            o.insert(QStringLiteral("accountHosts"), QJsonArray::fromStringList(e.accountHosts));
        if (e.pending)
            o.insert(QStringLiteral("pending"), true);
        list.append(o);
    }
    return writePrivateFile(QDir(m_folder).filePath(QStringLiteral("schemata.json")),
                            QJsonDocument(QJsonObject{{QStringLiteral("schemata"), list}}).toJson(), error);
}

// Copies the entry out, so it stays usable after the lock is released. Without a match *entry is
// untouched; a null entry merely asks whether the name exists.
bool SchemaRegistry::find(const QString &name, SchemaEntry *entry) const
{
    std::lock_guard lock(m_mutex);
    for (const SchemaEntry &e : m_entries) {
        if (!e.pending && e.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (entry)
                *entry = e;
            return true;
        }
    }
    return false;
}

QList<SchemaEntry> SchemaRegistry::entries() const
{
    std::lock_guard lock(m_mutex);
    QList<SchemaEntry> out;
    for (const SchemaEntry &e : m_entries) {
        if (!e.pending)
            out << e;
    }
    return out;
}

QList<SchemaEntry> SchemaRegistry::pendingEntries() const
{
    std::lock_guard lock(m_mutex);
    QList<SchemaEntry> out;
    for (const SchemaEntry &e : m_entries) {
        if (e.pending)
            out << e;
    }
    return out;
}

// The match includes pending entries, so adding the completed entry replaces the pending one of
// that name. The replacement moves to the end of the list.
bool SchemaRegistry::add(const SchemaEntry &entry, QString *error)
{
    std::lock_guard lock(m_mutex);
    const QList<SchemaEntry> before = m_entries;
    m_entries.removeIf(
        [&](const SchemaEntry &e) { return e.name.compare(entry.name, Qt::CaseInsensitive) == 0; });
    m_entries.append(entry);
    if (!saveLocked(error)) {
        m_entries = before;
        return false;
    }
    return true;
}

// An unknown name is no error: the unchanged list is written again and the result is true. Callers
// that need to know ask find() first.
bool SchemaRegistry::remove(const QString &name, QString *error)
{
    std::lock_guard lock(m_mutex);
    const QList<SchemaEntry> before = m_entries;
    m_entries.removeIf([&](const SchemaEntry &e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (!saveLocked(error)) {
        m_entries = before;
        return false;
    }
    return true;
}

// As with remove(), an unknown name changes nothing and still returns true once the file is
// written.
bool SchemaRegistry::setSchulNr(const QString &name, int schulNr, QString *error)
{
    std::lock_guard lock(m_mutex);
    const QList<SchemaEntry> before = m_entries;
    for (SchemaEntry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            e.schulNr = schulNr;
    }
    if (!saveLocked(error)) {
        m_entries = before;
        return false;
    }
    return true;
}

} // namespace ovrak
