/*
 * Reads the server's settings from a JSON file in the data folder, writes them back and keeps the
 * MariaDB password in a file of its own. Loading lays the file's values over those already in the
 * struct, so defaults remain where a key is missing or unusable. A password found inside the
 * settings sets a flag; saving keeps writing that password until it has been moved out and the
 * flag is cleared. The data folder must be set before any of this, because the file paths are
 * built from it.
 */
#include "server/serverconfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "server/privatefiles.h"

namespace ovrak {

QString ServerConfig::filePath() const
{
    return QDir(dataFolder).filePath(QStringLiteral("ovrak-server.json"));
}

// A missing file is no error: the fields keep their values and the result is true. Values are
// assigned while reading, so after a false from the password step the earlier keys have already
// been taken over.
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
    // A file that can't be parsed gives a null document, which is no object either, so this one
    // test catches syntax errors as well as a top-level array.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(filePath(), pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    // Takes over strings only; a number or null under the key leaves the field as it was, while an
    // empty string does replace it.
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
    // Zero and negative numbers are passed over, so the file can raise or lower a restore limit
    // but can't set it to nothing.
    for (const auto &[key, target] : {std::pair{"restoreMaxRows", &restoreLimits.maxRows},
                                      std::pair{"restoreMaxBytes", &restoreLimits.maxBytes}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble() && v.toDouble() > 0)
            *target = qint64(v.toDouble());
    }
    // A missing section gives an empty object and the account stays untouched. Once the section
    // has content, just host and port fall back to their present values; an absent socket, user,
    // password file or CA file becomes empty and allowUnencrypted becomes false.
    const QJsonObject m = o.value(QStringLiteral("mariadb")).toObject();
    if (!m.isEmpty()) {
        mariadb.host = m.value(QStringLiteral("host")).toString(mariadb.host);
        mariadb.port = m.value(QStringLiteral("port")).toInt(mariadb.port);
        mariadb.socket = m.value(QStringLiteral("socket")).toString();
        mariadb.user = m.value(QStringLiteral("user")).toString();
        mariadb.passwordFile = m.value(QStringLiteral("passwordFile")).toString();
        mariadb.tlsCaFile = m.value(QStringLiteral("tlsCaFile")).toString();
        mariadb.allowUnencrypted = m.value(QStringLiteral("allowUnencrypted")).toBool();
        // A password in the settings wins over the password file, which then isn't read.
        // passwordFile must be assigned before this point, since readMariaDbPassword() builds its
        // path from it.
        const QJsonValue inline_ = m.value(QStringLiteral("password"));
        mariadbPasswordInFile = inline_.isString();
        if (mariadbPasswordInFile)
            mariadb.password = inline_.toString();
        else if (mariadb.isSet() && !readMariaDbPassword(error))
            return false;
        // A filled list replaces the present hosts instead of adding to them; a missing or empty
        // one keeps them.
        const QJsonArray hosts = m.value(QStringLiteral("accountHosts")).toArray();
        if (!hosts.isEmpty()) {
            mariadb.accountHosts.clear();
            for (const QJsonValue &h : hosts)
                mariadb.accountHosts << h.toString();
        }
    }
    const QJsonObject l = o.value(QStringLiteral("limits")).toObject();
    // A value below "least" is ignored and the field keeps its default: "workers": 0 leaves 8,
    // whereas "reservedWorkers" passes 0 as its least and so can be switched off. toInt() gives 0
    // for a fraction, so 2.5 workers is ignored too.
    auto number = [&l](const char *key, int &target, int least = 1) {
        const QJsonValue v = l.value(QLatin1String(key));
        if (v.isDouble() && v.toInt() >= least)
            target = v.toInt();
    };
    // Read as a double because the helper above goes through int: the default of 2 * 1024 * 1024 *
    // 1024 is 2147483648, one more than a 32-bit int holds.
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

// The document is built anew from the fields, not by editing the existing file. A new setting
// therefore needs a line here as well as in loadFile() to survive a save.
bool ServerConfig::saveFile(QString *error) const
{
    QJsonObject o;
    o.insert(QStringLiteral("rootUser"), rootUser);
    o.insert(QStringLiteral("rootPasswordHash"), rootPasswordHash);
    o.insert(QStringLiteral("minClientVersion"), minClientVersion);
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above sizes such
    // as 2147483648.
    o.insert(QStringLiteral("restoreMaxRows"), double(restoreLimits.maxRows));
    o.insert(QStringLiteral("restoreMaxBytes"), double(restoreLimits.maxBytes));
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
    // Without an account the whole section is left out, and loadFile() then skips its MariaDB
    // part.
    if (mariadb.isSet()) {
        QJsonObject m{{QStringLiteral("host"), mariadb.host},
                      {QStringLiteral("port"), mariadb.port},
                      {QStringLiteral("socket"), mariadb.socket},
                      {QStringLiteral("user"), mariadb.user},
                      {QStringLiteral("passwordFile"), mariadb.passwordFile},
                      {QStringLiteral("tlsCaFile"), mariadb.tlsCaFile},
                      {QStringLiteral("allowUnencrypted"), mariadb.allowUnencrypted},
                      {QStringLiteral("accountHosts"), QJsonArray::fromStringList(mariadb.accountHosts)}};
        // Kept only until it has been moved into its own file.
        if (mariadbPasswordInFile)
            m.insert(QStringLiteral("password"), mariadb.password);
        o.insert(QStringLiteral("mariadb"), m);
    }
    return writePrivateFile(filePath(), QJsonDocument(o).toJson(), error);
}

// absoluteFilePath() returns an absolute path unchanged and places a relative one under the data
// folder, so "pw" becomes "<dataFolder>/pw" wherever the server was started.
QString ServerConfig::mariadbPasswordPath() const
{
    return mariadb.passwordFile.isEmpty() ? QDir(dataFolder).filePath(QStringLiteral("mariadb-password"))
                                          : QDir(dataFolder).absoluteFilePath(mariadb.passwordFile);
}

bool ServerConfig::readMariaDbPassword(QString *error)
{
    QFile f(mariadbPasswordPath());
    // Only the default file may be missing. A path named in the settings has to be readable, so
    // its absence falls through to the error below.
    if (mariadb.passwordFile.isEmpty() && !f.exists()) {
        mariadb.password.clear(); // an account without a password
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("Das MariaDB-Kennwort kann nicht aus %1 gelesen werden.").arg(f.fileName());
        return false;
    }
    // Just the first line counts. Trimming takes off the line end that moveMariaDbPasswordOut()
    // writes, and also spaces, so a password can't begin or end with white space.
    mariadb.password = QString::fromUtf8(f.readLine()).trimmed();
    return true;
}

// The password file is written first: if that fails, the settings still hold the password and
// nothing is lost.
bool ServerConfig::moveMariaDbPasswordOut(QString *error)
{
    if (!writePrivateFile(mariadbPasswordPath(), mariadb.password.toUtf8() + '\n', error))
        return false;
    // saveFile() looks at this flag to decide whether the password goes into the settings, so it
    // is cleared before the call and set again if the save fails.
    mariadbPasswordInFile = false;
    if (!saveFile(error)) {
        mariadbPasswordInFile = true;
        return false;
    }
    return true;
}

} // namespace ovrak
