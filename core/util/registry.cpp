/*
 * Keeps one shared, mutex-guarded settings object with a root and a current key, which the Reg
 * functions open, read and write. Key paths and value names first pass through RegGroupPath and
 * RegValueName, which find the spelling already stored, and only then reach QSettings. The mutex
 * is not recursive: functions that take it must not call one another, while the helpers in the
 * unnamed namespace and those that get a QSettings object take no lock.
 */
#include "core/util/registry.h"
#include "core/util/startmodules.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSettings>

namespace util {

namespace {

struct Shared
{
    RegRoot root = RegRoot::CurrentUser;
    QString group; // current key, as stored
    std::unique_ptr<QSettings> settings;
};

// The defaults outlive the shared object: RegDone frees only that, and the next access builds a
// new one from them.
struct RegistryState
{
    QMutex mutex;
    RegRoot defaultRoot = RegRoot::CurrentUser;
    QString defaultKey = QStringLiteral("Software\\Mortane");
    QString layoutKey = QStringLiteral("Software\\Tessil3000");
    std::unique_ptr<Shared> shared;
};

RegistryState &state()
{
    static RegistryState s;
    return s;
}

// Caller holds the mutex.
Shared &shared()
{
    RegistryState &s = state();
    // The defaults are read only at creation. A later RegSetDefaultKey leaves the current key
    // where it is until RegOpenDefaultKey is called or the object is built anew.
    if (!s.shared) {
        s.shared = std::make_unique<Shared>();
        s.shared->root = s.defaultRoot;
        s.shared->settings = RegCreateSettings(s.defaultRoot);
        s.shared->group = RegGroupPath(*s.shared->settings, s.defaultKey);
    }
    return *s.shared;
}

// Changes the store only when the root differs, after writing out pending values of the old one.
// The group moves even when the result is false, so later reads and writes use the new key in
// either case.
bool openKey(Shared &sh, RegRoot root, const QString &keyPath)
{
    if (sh.root != root || !sh.settings) {
        if (sh.settings)
            sh.settings->sync();
        sh.settings = RegCreateSettings(root);
        sh.root = root;
    }
    sh.group = RegGroupPath(*sh.settings, keyPath);
    return sh.settings->isWritable() && sh.settings->status() == QSettings::NoError;
}

QVariant readCurrent(Shared &sh, const QString &name)
{
    QSettings &s = *sh.settings;
    s.beginGroup(sh.group);
    const QString stored = RegValueName(s, name);
    const QVariant v = s.value(stored);
    s.endGroup();
    return v;
}

void writeCurrent(Shared &sh, const QString &name, const QVariant &value)
{
    // The group must be open before RegValueName is asked, since it searches the current group
    // only. Without it, writing "width" beside a stored "Width" would create a second value.
    QSettings &s = *sh.settings;
    s.beginGroup(sh.group);
    s.setValue(RegValueName(s, name), value);
    s.endGroup();
}

} // namespace

RegRoot RegDefaultRoot()
{
    QMutexLocker lock(&state().mutex);
    return state().defaultRoot;
}

void RegSetDefaultRoot(RegRoot root)
{
    QMutexLocker lock(&state().mutex);
    state().defaultRoot = root;
}

QString RegDefaultKey()
{
    QMutexLocker lock(&state().mutex);
    return state().defaultKey;
}

void RegSetDefaultKey(const QString &keyPath)
{
    QMutexLocker lock(&state().mutex);
    state().defaultKey = keyPath;
}

QString RegLayoutKey()
{
    QMutexLocker lock(&state().mutex);
    return state().layoutKey;
}

void RegSetLayoutKey(const QString &keyPath)
{
    QMutexLocker lock(&state().mutex);
    state().layoutKey = keyPath;
}

void RegInit()
{
    QMutexLocker lock(&state().mutex);
    shared();
}

void RegDone()
{
    QMutexLocker lock(&state().mutex);
    // Tests the pointer directly, because shared() would create the object just to free it.
    if (state().shared && state().shared->settings)
        state().shared->settings->sync();
    state().shared.reset();
}

TESSIL_START_MODULE("unit_TessilGlob", RegInit, RegDone);

bool RegOpenKey(RegRoot root, const QString &keyPath)
{
    QMutexLocker lock(&state().mutex);
    return openKey(shared(), root, keyPath);
}

bool RegOpenDefaultKey()
{
    QMutexLocker lock(&state().mutex);
    // Reads the fields directly: RegDefaultRoot() would lock the held mutex again and block.
    return openKey(shared(), state().defaultRoot, state().defaultKey);
}

// Moves the shared current key as a side effect, so RegReadCurrentString and its relatives work on
// keyPath afterwards. RegReadString does the same.
void RegWriteString(RegRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    QMutexLocker lock(&state().mutex);
    Shared &sh = shared();
    openKey(sh, root, keyPath);
    writeCurrent(sh, name, value);
}

QString RegReadString(RegRoot root, const QString &keyPath, const QString &name)
{
    QMutexLocker lock(&state().mutex);
    Shared &sh = shared();
    openKey(sh, root, keyPath);
    return readCurrent(sh, name).toString();
}

QString RegReadCurrentString(const QString &name, const QString &defaultValue)
{
    QMutexLocker lock(&state().mutex);
    const QVariant v = readCurrent(shared(), name);
    // Only a missing value gives the default; a stored empty text is returned as empty.
    return v.isValid() ? v.toString() : defaultValue;
}

void RegWriteCurrentString(const QString &name, const QString &value)
{
    QMutexLocker lock(&state().mutex);
    writeCurrent(shared(), name, value);
}

int RegReadCurrentInteger(const QString &name, int defaultValue)
{
    QMutexLocker lock(&state().mutex);
    const QVariant v = readCurrent(shared(), name);
    bool ok = false;
    // Goes through text because an INI file gives its values back as strings: " 42 " gives 42,
    // "abc" the default.
    const int i = v.toString().trimmed().toInt(&ok);
    return v.isValid() && ok ? i : defaultValue;
}

void RegWriteCurrentInteger(const QString &name, int value)
{
    QMutexLocker lock(&state().mutex);
    writeCurrent(shared(), name, value);
}

std::unique_ptr<QSettings> RegCreateSettings(RegRoot root)
{
    auto settings = std::make_unique<QSettings>(
        QSettings::IniFormat, root == RegRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope,
        QStringLiteral("Tessil3000"), QStringLiteral("Registry"));
    // The two roots are separate stores; the user's must not show the machine's values.
    settings->setFallbacksEnabled(false);
    return settings;
}

// Walks down one group per part, so that childGroups() lists the next level. With "SOFTWARE"
// stored, "Software\Tessil3000" gives "SOFTWARE/Tessil3000". The search starts at the group open
// in settings.
QString RegGroupPath(QSettings &settings, const QString &keyPath)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    const QStringList parts = keyPath.split(separators, Qt::SkipEmptyParts);
    QStringList resolved;
    for (const QString &part : parts) {
        QString name = part;
        for (const QString &existing : settings.childGroups()) {
            if (existing.compare(part, Qt::CaseInsensitive) == 0) {
                name = existing;
                break;
            }
        }
        resolved.append(name);
        settings.beginGroup(name);
    }
    // One endGroup for each beginGroup above leaves settings in the group the caller had open.
    for (qsizetype i = 0; i < parts.size(); ++i)
        settings.endGroup();
    return resolved.join(u'/');
}

QString RegValueName(QSettings &settings, const QString &name)
{
    for (const QString &existing : settings.childKeys())
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    return name;
}

QString RegEncodeValueName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // "%" must be encoded too, or a name that really holds "%2F" would come back with a slash:
        // "a%2F" is kept as "a%252F".
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u'/')
            out += QLatin1String("%2F");
        else if (c == u'\\')
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString RegDecodeValueName(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView rest = QStringView(key).mid(i, 3);
        if (rest.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0)
            out += u'%';
        else if (rest.compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0)
            out += u'/';
        else if (rest.compare(QLatin1String("%5C"), Qt::CaseInsensitive) == 0)
            out += u'\\';
        else {
            out += key.at(i);
            continue;
        }
        // Together with the loop's own step this passes all three characters, so a decoded "%" is
        // not read again as the start of another code.
        i += 2;
    }
    return out;
}

} // namespace util
