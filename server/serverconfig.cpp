#include "server/serverconfig.h"

#include <QDir>
#include <QFile>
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
    const QJsonObject m = o.value(QStringLiteral("mariadb")).toObject();
    if (!m.isEmpty()) {
        mariadb.host = m.value(QStringLiteral("host")).toString(mariadb.host);
        mariadb.port = m.value(QStringLiteral("port")).toInt(mariadb.port);
        mariadb.socket = m.value(QStringLiteral("socket")).toString();
        mariadb.user = m.value(QStringLiteral("user")).toString();
        mariadb.password = m.value(QStringLiteral("password")).toString();
    }
    const QJsonObject l = o.value(QStringLiteral("limits")).toObject();
    auto number = [&l](const char *key, int &target, int least = 1) {
        const QJsonValue v = l.value(QLatin1String(key));
        if (v.isDouble() && v.toInt() >= least)
            target = v.toInt();
    };
    if (const QJsonValue v = l.value(QStringLiteral("maxUploadBytes")); v.isDouble() && v.toDouble() >= 1)
        maxUploadBytes = std::uint64_t(v.toDouble());
    number("workers", limits.workers);
    number("reservedWorkers", limits.reservedWorkers, 0);
    number("maxQueued", limits.maxQueued);
    number("maxWaiting", limits.maxWaiting);
    number("handshakeSeconds", limits.handshakeSeconds);
    number("headerSeconds", limits.headerSeconds);
    number("readSeconds", limits.readSeconds);
    number("keepAliveSeconds", limits.keepAliveSeconds);
    return true;
}

bool ServerConfig::saveFile(QString *error) const
{
    QJsonObject o;
    o.insert(QStringLiteral("rootUser"), rootUser);
    o.insert(QStringLiteral("rootPasswordHash"), rootPasswordHash);
    o.insert(QStringLiteral("minClientVersion"), minClientVersion);
    o.insert(QStringLiteral("limits"),
             QJsonObject{{QStringLiteral("maxUploadBytes"), double(maxUploadBytes)},
                         {QStringLiteral("workers"), limits.workers},
                         {QStringLiteral("reservedWorkers"), limits.reservedWorkers},
                         {QStringLiteral("maxQueued"), limits.maxQueued},
                         {QStringLiteral("maxWaiting"), limits.maxWaiting},
                         {QStringLiteral("handshakeSeconds"), limits.handshakeSeconds},
                         {QStringLiteral("headerSeconds"), limits.headerSeconds},
                         {QStringLiteral("readSeconds"), limits.readSeconds},
                         {QStringLiteral("keepAliveSeconds"), limits.keepAliveSeconds}});
    if (mariadb.isSet()) {
        o.insert(QStringLiteral("mariadb"), QJsonObject{{QStringLiteral("host"), mariadb.host},
                                                        {QStringLiteral("port"), mariadb.port},
                                                        {QStringLiteral("socket"), mariadb.socket},
                                                        {QStringLiteral("user"), mariadb.user},
                                                        {QStringLiteral("password"), mariadb.password}});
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
