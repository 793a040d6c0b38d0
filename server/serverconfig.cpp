#include "server/serverconfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "server/privatefiles.h"

namespace ovrak {

QString ServerConfig::filePath() const
{
    return QDir(dataFolder).filePath(QStringLiteral("ovrak-server.json"));
}

bool ServerConfig::loadFile(QString *error)
{
    QFile f(filePath());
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
            *error = QStringLiteral("%1: %2").arg(filePath(), pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    auto text = [&](const char *key, QString &target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            target = v.toString();
    };
    text("rootUser", rootUser);
    text("rootPasswordHash", rootPasswordHash);
    text("minClientVersion", minClientVersion);
    text("host", host);
    if (o.value(QStringLiteral("port")).isDouble())
        port = o.value(QStringLiteral("port")).toInt();
    for (const auto &[key, target] : {std::pair{"restoreMaxRows", &restoreLimits.maxRows},
                                      std::pair{"restoreMaxBytes", &restoreLimits.maxBytes}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble() && v.toDouble() > 0)
            *target = qint64(v.toDouble());
    }
    const QJsonObject m = o.value(QStringLiteral("mariadb")).toObject();
    if (!m.isEmpty()) {
        mariadb.host = m.value(QStringLiteral("host")).toString(mariadb.host);
        mariadb.port = m.value(QStringLiteral("port")).toInt(mariadb.port);
        mariadb.socket = m.value(QStringLiteral("socket")).toString();
        mariadb.user = m.value(QStringLiteral("user")).toString();
        mariadb.password = m.value(QStringLiteral("password")).toString();
        const QJsonArray hosts = m.value(QStringLiteral("accountHosts")).toArray();
        if (!hosts.isEmpty()) {
            mariadb.accountHosts.clear();
            for (const QJsonValue &h : hosts)
                mariadb.accountHosts << h.toString();
        }
    }
    return true;
}

bool ServerConfig::saveFile(QString *error) const
{
    QJsonObject o;
    o.insert(QStringLiteral("rootUser"), rootUser);
    o.insert(QStringLiteral("rootPasswordHash"), rootPasswordHash);
    o.insert(QStringLiteral("minClientVersion"), minClientVersion);
    o.insert(QStringLiteral("restoreMaxRows"), double(restoreLimits.maxRows));
    o.insert(QStringLiteral("restoreMaxBytes"), double(restoreLimits.maxBytes));
    if (mariadb.isSet()) {
        o.insert(QStringLiteral("mariadb"), QJsonObject{{QStringLiteral("host"), mariadb.host},
                                                        {QStringLiteral("port"), mariadb.port},
                                                        {QStringLiteral("socket"), mariadb.socket},
                                                        {QStringLiteral("user"), mariadb.user},
                                                        {QStringLiteral("password"), mariadb.password},
                                                        {QStringLiteral("accountHosts"),
                                                         QJsonArray::fromStringList(mariadb.accountHosts)}});
    }
    makePrivateFolder(dataFolder);
    QSaveFile f(filePath());
    if (!f.open(QIODevice::WriteOnly) || !makeOwnerOnly(f)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(QJsonDocument(o).toJson());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace ovrak
