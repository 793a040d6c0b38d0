/*
 * Backs the list, string list, stream and dataset field objects of scripts. The string list keeps
 * strings and their attached objects in two parallel lists that must change together, and its find
 * serves both lookup and insertion when sorted. A stream starts on a memory buffer and switches to
 * a file when openFile succeeds. Field wrappers are created on demand as QObject children of their
 * dataset, which both caches them and ends their life with it.
 */
#include "formula/classes/scriptobjects.h"

#include <QRegularExpression>
#include <algorithm>

#include "formula/parsererrors.h"

namespace formula {

namespace {
[[noreturn]] void listIndexError(int i)
{
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
}
} // namespace

void ScriptList::checkIndex(int i) const
{
    if (i < 0 || i >= items.size())
        listIndexError(i);
}

void ScriptStrings::checkIndex(int i) const
{
    if (i < 0 || i >= strings.size())
        listIndexError(i);
}

// Binary search that sets index to the match, or to where s belongs if absent: for "d" in a, c, e
// it ends at 2. The strings must already be in order under the current caseSensitive setting.
bool ScriptStrings::find(const QString &s, int &index) const
{
    int lo = 0, hi = count() - 1;
    bool found = false;
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = QString::compare(strings[mid], s, cs);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // hi is already mid - 1, so lo = mid ends the loop. With dupAccept the search goes
                // on to the left instead, so b, b, b gives index 0, the first of the equals.
                if (duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// The duplicates rule applies to sorted lists alone. With dupIgnore the existing index comes back
// and obj is dropped; with dupAccept the new string goes in front of its equals.
int ScriptStrings::add(const QString &s, qint32 obj)
{
    if (!sorted) {
        strings.append(s);
        objects.append(obj);
        return count() - 1;
    }
    int at = 0;
    if (find(s, at)) {
        if (duplicates == dupIgnore)
            return at;
        if (duplicates == dupError)
            throw EScriptException(QStringLiteral("String list does not allow duplicates"));
    }
    strings.insert(at, s);
    objects.insert(at, obj);
    return at;
}

void ScriptStrings::insert(int i, const QString &s, qint32 obj)
{
    if (sorted)
        throw EScriptException(QStringLiteral("Operation not allowed on sorted list"));
    if (i < 0 || i > count())
        listIndexError(i);
    strings.insert(i, s);
    objects.insert(i, obj);
}

void ScriptStrings::remove(int i)
{
    checkIndex(i);
    strings.removeAt(i);
    objects.removeAt(i);
}

void ScriptStrings::clear()
{
    strings.clear();
    objects.clear();
}

int ScriptStrings::indexOf(const QString &s) const
{
    if (sorted) {
        int i = 0;
        return find(s, i) ? i : -1;
    }
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < count(); ++i)
        if (QString::compare(strings[i], s, cs) == 0)
            return i;
    return -1;
}

void ScriptStrings::sort()
{
    // Sorting indices rather than strings lets one permutation be applied to both lists, and the
    // stable sort keeps equal strings in their previous order.
    std::vector<int> order(static_cast<size_t>(count()), 0);
    for (int i = 0; i < count(); ++i)
        order[size_t(i)] = i;
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return QString::compare(strings[a], strings[b], cs) < 0; });
    QStringList s;
    QList<qint32> o;
    for (int i : order) {
        s << strings[i];
        o << objects[i];
    }
    strings = s;
    objects = o;
}

void ScriptStrings::setSorted(bool on)
{
    if (on && !sorted)
        sort();
    sorted = on;
}

QString ScriptStrings::text() const
{
    QString out;
    for (const QString &s : strings)
        out += s + QStringLiteral("\r\n");
    return out;
}

void ScriptStrings::setText(const QString &text)
{
    clear();
    QString t = text;
    // Pairs go first, or each \r\n would become two breaks. The final empty piece is dropped
    // below, so "a\r\nb\r\n" gives two lines and empty text gives none.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    QStringList lines = t.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &l : lines)
        add(l);
}

QString ScriptStrings::commaText() const
{
    QStringList parts;
    for (const QString &s : strings) {
        bool quote = s.isEmpty() || s.contains(QRegularExpression(QStringLiteral("[\\s,\"]")));
        parts << (quote ? '"' + QString(s).replace('"', QStringLiteral("\"\"")) + '"' : s);
    }
    return parts.join(',');
}

// Blanks separate items as commas do: a b,,"c ""d""" gives a, b, an empty string and c "d". A
// trailing comma adds no item, and an unclosed quote runs to the end of the text.
void ScriptStrings::setCommaText(const QString &text)
{
    clear();
    int i = 0;
    const int n = int(text.size());
    auto skipSpace = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipSpace();
    while (i < n) {
        QString item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && text[i].unicode() > ' ')
                item += text[i++];
        }
        add(item);
        skipSpace();
        if (i < n && text[i] == ',') {
            ++i;
            skipSpace();
        }
    }
}

QString ScriptStrings::name(int i) const
{
    checkIndex(i);
    int eq = int(strings[i].indexOf('='));
    return eq < 0 ? QString() : strings[i].left(eq);
}

// Splits at the first '=', so the line a=b=c has the value b=c. A missing name and an empty value
// both give an empty string.
QString ScriptStrings::value(const QString &n) const
{
    for (const QString &s : strings) {
        int eq = int(s.indexOf('='));
        if (eq >= 0 && s.left(eq).compare(n, Qt::CaseInsensitive) == 0)
            return s.mid(eq + 1);
    }
    return QString();
}

// Changes the first matching line and keeps its object; an empty v removes that line, or does
// nothing when the name is absent.
void ScriptStrings::setValue(const QString &n, const QString &v)
{
    for (int i = 0; i < count(); ++i) {
        int eq = int(strings[i].indexOf('='));
        if (eq >= 0 && strings[i].left(eq).compare(n, Qt::CaseInsensitive) == 0) {
            if (v.isEmpty())
                remove(i);
            else
                strings[i] = n + '=' + v;
            return;
        }
    }
    if (!v.isEmpty())
        add(n + '=' + v);
}

ScriptStream::ScriptStream(QObject *parent) : QObject(parent)
{
    auto buf = std::make_unique<QBuffer>(&m_data);
    buf->open(QIODevice::ReadWrite);
    m_buffer = buf.get();
    m_dev = std::move(buf);
}

ScriptStream::~ScriptStream() = default;

bool ScriptStream::openFile(const QString &name, int mode)
{
    // Mode: $FFFF creates the file, otherwise 0 read, 1 write, 2 read and write (sharing bits ignored).
    auto f = std::make_unique<QFile>(name);
    QIODevice::OpenMode om;
    // Tested before the low bits, since 0xFFFF & 3 is 3 and would pick read and write of an
    // existing file.
    if ((mode & 0xFFFF) == 0xFFFF)
        om = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((mode & 3) == 0)
        om = QIODevice::ReadOnly;
    else if ((mode & 3) == 1)
        om = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else
        om = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    // The old device is replaced after a successful open, so a failure leaves the stream as it
    // was.
    if (!f->open(om))
        return false;
    m_buffer = nullptr;
    m_dev = std::move(f);
    return true;
}

QByteArray &ScriptStream::memory()
{
    return m_data;
}

void ScriptStream::setPosition(qint64 pos)
{
    if (pos < 0)
        pos = 0;
    // A writable QBuffer grows when it seeks past its end, so memory positions stop at the size;
    // file positions may go beyond it.
    if (isMemory() && pos > m_data.size())
        pos = m_data.size();
    m_dev->seek(pos);
}

void ScriptStream::setSize(qint64 size)
{
    if (size < 0)
        size = 0;
    if (isMemory()) {
        qint64 pos = m_dev->pos();
        m_data.resize(qsizetype(size));
        m_dev->seek(std::min(pos, size));
    } else if (auto *f = qobject_cast<QFile *>(m_dev.get())) {
        f->resize(size);
    }
}

ScriptField::ScriptField(ScriptDataset *ds, QString name) : QObject(ds), m_name(std::move(name)) {}

// name matches in any case, but the wrapper takes the dataset's own spelling, so different
// spellings share one object. Among field names that differ just in case, the last one wins.
ScriptField *ScriptField::find(ScriptDataset *ds, const QString &name)
{
    QString exact;
    for (const QString &f : ds->fieldNames())
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            exact = f;
    if (exact.isEmpty())
        return nullptr;
    for (QObject *c : ds->children())
        if (auto *f = qobject_cast<ScriptField *>(c); f && f->m_name == exact)
            return f;
    return new ScriptField(ds, exact);
}

ScriptField *ScriptField::of(ScriptDataset *ds, const QString &name)
{
    ScriptField *f = find(ds, name);
    if (!f)
        throw EScriptException(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

ScriptDataset *ScriptField::dataset() const
{
    return static_cast<ScriptDataset *>(parent());
}

// Counts from 1; a name no longer in the dataset gives 0, from indexOf's -1.
int ScriptField::fieldNo() const
{
    return int(dataset()->fieldNames().indexOf(m_name)) + 1;
}

ScriptFields *ScriptFields::of(ScriptDataset *ds)
{
    for (QObject *c : ds->children())
        if (auto *f = qobject_cast<ScriptFields *>(c))
            return f;
    return new ScriptFields(ds);
}

ScriptDataset *ScriptFields::dataset() const
{
    return static_cast<ScriptDataset *>(parent());
}

} // namespace formula
