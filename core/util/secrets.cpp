/*
 * Looks up named secrets in up to two ini files. Each getter hands its own key to one shared
 * lookup, which builds its readers anew on each call and keeps no value between calls.
 */
#include "core/util/secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "tessilsecretsfile.h"

namespace util {

namespace {

const QString secretsSection = QStringLiteral("Secrets");

QString readSecret(const QString &key)
{
    const QString exeDir = GetExeDir();
    QString value = IniFile(AdminIniPath(exeDir)).readString(secretsSection, key);
    // An empty entry counts as missing, so a blank key in ADMIN.INI does not hide the value in the
    // second file.
    if (!value.isEmpty())
        return value;
    const QString installed = QDir(exeDir).filePath(QStringLiteral("secrets.ini"));
    // The build-tree file is read only when no secrets.ini is installed; an installed file without
    // the key does not fall through to it.
    value = IniFile(QFileInfo::exists(installed) ? installed : QStringLiteral(TESSIL_BUILD_TREE_SECRETS_FILE))
                .readString(secretsSection, key);
    // Only the key is logged, and the caller still gets the empty string.
    if (value.isEmpty())
        qWarning("%s", qPrintable(MissingSecretMessage(key)));
    return value;
}

} // namespace

QString MissingSecretMessage(const QString &key)
{
    return QStringLiteral("Die Einstellung \"%1\" fehlt in secrets.ini und in ADMIN.INI (Abschnitt Secrets) "
                          "oder ist leer. Damit verschlüsselte Einträge können nicht entschlüsselt werden.")
        .arg(key);
}

QString DefaultPassphrase()
{
    return readSecret(QStringLiteral("Passphrase"));
}

QString DatabasePassword()
{
    return readSecret(QStringLiteral("DatabasePassword"));
}

QString GradeFilePassword()
{
    return readSecret(QStringLiteral("GradeFilePassword"));
}

QString ArchivePassword()
{
    return readSecret(QStringLiteral("ArchivePassword"));
}

QString MdbPassword()
{
    return readSecret(QStringLiteral("MdbPassword"));
}

QString SmtpPasswordIV()
{
    return readSecret(QStringLiteral("SmtpPasswordIV"));
}

} // namespace util
