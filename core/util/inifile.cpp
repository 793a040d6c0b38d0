/*
 * Keeps an ini file in memory as a list of sections, each holding its lines both as raw text and
 * as parsed key and value. Loading decodes the bytes and parses them into that list; reads search
 * it, and writes change single lines in it. Saving joins the raw texts again, which is why
 * untouched lines come back as they were. Sections of the same name stay separate in the list but
 * are searched as one, in file order. Raw text and parsed value of a line must therefore be
 * changed together.
 */
#include "core/util/inifile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <limits>

#include "core/util/ansitextfile.h"

namespace util {

namespace {

struct Line
{
    QString raw; // the line as read; rebuilt when an entry is written
    QString key; // empty for comments, blank lines and other text
    QString value;
};

// The header is kept as read, so text behind the closing bracket survives a save although the name
// leaves it out.
struct Section
{
    QString name;
    bool hasHeader = false; // false only for the lines before the first section
    QString header;
    QList<Line> lines;
};

TextEncoding textEncoding(IniFile::Encoding e)
{
    switch (e) {
    case IniFile::Encoding::Utf8:
        return TextEncoding::Utf8;
    case IniFile::Encoding::Utf8Bom:
        return TextEncoding::Utf8Bom;
    case IniFile::Encoding::Windows1252:
        return TextEncoding::Windows1252;
    case IniFile::Encoding::Utf16LE:
        return TextEncoding::Utf16LE;
    case IniFile::Encoding::Utf16BE:
        return TextEncoding::Utf16BE;
    }
    return TextEncoding::Utf8;
}

IniFile::Encoding iniEncoding(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf8:
        return IniFile::Encoding::Utf8;
    case TextEncoding::Utf8Bom:
        return IniFile::Encoding::Utf8Bom;
    case TextEncoding::Windows1252:
        return IniFile::Encoding::Windows1252;
    case TextEncoding::Utf16LE:
        return IniFile::Encoding::Utf16LE;
    case TextEncoding::Utf16BE:
        return IniFile::Encoding::Utf16BE;
    }
    return IniFile::Encoding::Utf8;
}

// Windows' profile functions drop one pair of enclosing quotes; do the same.
QString unquote(const QString &value)
{
    // Trimming comes first, so blanks survive only inside the quotes. Just the outer pair goes,
    // and a single quote character alone stays as it is.
    QString v = value.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// The stored form that reads back as exactly this value. A line break would end the entry and
// let the rest of the value pose as further keys or sections, so it becomes a blank.
QString quoteForFile(QString value)
{
    // The pair is replaced before its single characters, so a CRLF becomes one blank and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    // A value that already has enclosing quotes would lose them in unquote(), so it gets a second
    // pair: "a" is stored as ""a"" and reads back as "a". Blanks at the ends are protected the
    // same way.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    if (quoted || value != value.trimmed())
        return u'"' + value + u'"';
    return value;
}

// The sign is taken off first, then the prefix selects the base. The caller's result is written
// only on success.
bool parseInteger(const QString &text, int &result)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    bool ok = false;
    bool hex = false;
    qlonglong v = 0;
    if (t.startsWith(u'$')) {
        hex = true;
        v = t.mid(1).toLongLong(&ok, 16);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        hex = true;
        v = t.mid(2).toLongLong(&ok, 16);
    } else if (t.front().isDigit()) {
        // Requiring a digit here rejects a second sign such as "--5", which toLongLong() would
        // otherwise see as a signed number.
        v = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return false;
    // Hexadecimal values of up to 32 bits stand for the bit pattern ("$FFFFFFFF" is -1).
    if (hex && v > std::numeric_limits<int>::max() && v <= 0xFFFFFFFFLL)
        v = static_cast<int>(static_cast<quint32>(v));
    if (negative)
        v = -v;
    // Checked after the sign is applied, so "-2147483648" is accepted while "2147483648" is not.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(v);
    return true;
}

} // namespace

struct IniFile::Private
{
    QString fileName;
    Encoding encoding = Encoding::Utf8;
    QString error;
    bool modified = false;
    QList<Section> sections;

    // The list always starts with the section without a header. parse() and writeString() call
    // last() without a test and depend on it; eraseSection() never removes it.
    void clear()
    {
        sections.clear();
        sections.append(Section{});
    }

    // Replaces all sections, so pointers from find() or findLine() become invalid. The modified
    // flag is left to the caller.
    void parse(const QString &text)
    {
        clear();
        // CRLF stands first in the pattern; otherwise it would count as two breaks and add blank
        // lines.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        QStringList lines = text.split(lineBreak);
        // Text that ends with a line break leaves an empty last piece. Kept, it would add one
        // blank line with each load and save.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &line : std::as_const(lines)) {
            const QString t = line.trimmed();
            if (t.startsWith(u'[') && t.indexOf(u']') > 0) {
                Section s;
                // The name ends at the first "]": "[A] ; x" is section "A".
                s.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
                s.hasHeader = true;
                s.header = line;
                sections.append(s);
                continue;
            }
            Line l;
            l.raw = line;
            if (!t.isEmpty() && !t.startsWith(u';') && !t.startsWith(u'#')) {
                const qsizetype eq = line.indexOf(u'=');
                // The first "=" divides, so "a=b=c" has key "a" and value "b=c". A line with
                // nothing before the "=" stays plain text with an empty key.
                if (eq > 0 && !line.left(eq).trimmed().isEmpty()) {
                    l.key = line.left(eq).trimmed();
                    l.value = unquote(line.mid(eq + 1));
                }
            }
            sections.last().lines.append(l);
        }
    }

    // Returns every section of that name in file order. The pointers lead into the list and are
    // valid only until sections are added or removed.
    QList<Section *> find(const QString &name)
    {
        QList<Section *> found;
        for (Section &s : sections)
            if (s.hasHeader && s.name.compare(name, Qt::CaseInsensitive) == 0)
                found.append(&s);
        return found;
    }

    QList<const Section *> find(const QString &name) const
    {
        QList<const Section *> found;
        for (const Section &s : sections)
            if (s.hasHeader && s.name.compare(name, Qt::CaseInsensitive) == 0)
                found.append(&s);
        return found;
    }

    // The first match wins, for repeated keys as well as repeated sections; a key missing in the
    // first section is still found in a later one of the same name. The pointer becomes invalid
    // when the list changes.
    const Line *findLine(const QString &section, const QString &key) const
    {
        for (const Section *s : find(section))
            for (const Line &l : s->lines)
                if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                    return &l;
        return nullptr;
    }

    QByteArray encode(const QString &text)
    {
        // A character the code page lacks would be lost; keep it by writing UTF-8 instead.
        if (encoding == Encoding::Windows1252 && !canEncodeWindows1252(text))
            encoding = Encoding::Utf8Bom;
        QByteArray data;
        AnsiTextFile::encode(text, textEncoding(encoding), data);
        return data;
    }

    void decode(const QByteArray &data, QString &text)
    {
        // Without a byte-order mark an ini file is UTF-8 when it is valid UTF-8, else Windows-1252.
        TextEncoding found = TextEncoding::Windows1252;
        text = AnsiTextFile::decode(data, &found);
        if (found == TextEncoding::Windows1252) {
            // Stateless makes an incomplete sequence at the end of the data an error too, instead
            // of something held back for a next call. Plain ASCII passes as UTF-8; a lone
            // Windows-1252 "ü" (byte FC) does not.
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString asUtf8 = utf8.decode(data);
            if (!utf8.hasError()) {
                found = TextEncoding::Utf8;
                text = asUtf8;
            }
        }
        encoding = iniEncoding(found);
    }
};

// The result of load() is dropped here, so a file that exists but can't be read shows only in
// errorString(). clear() is needed for the empty file name, where load() is not called.
IniFile::IniFile(const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->clear();
    if (!fileName.isEmpty())
        load();
}

IniFile::~IniFile() = default;

QString IniFile::fileName() const
{
    return d->fileName;
}

bool IniFile::load()
{
    // Everything is reset before the file is opened, so after a failed read the former content is
    // gone and the ini is empty.
    d->clear();
    d->error.clear();
    d->modified = false;
    d->encoding = Encoding::Utf8;
    QFile file(d->fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                       .arg(d->fileName, file.errorString());
        return false;
    }
    QString text;
    d->decode(file.readAll(), text);
    d->parse(text);
    return true;
}

bool IniFile::save()
{
    d->error.clear();
    if (d->fileName.isEmpty()) {
        d->error = QStringLiteral("Kein Dateiname für die ini-Datei angegeben.");
        return false;
    }
    QSaveFile file(d->fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        d->error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                       .arg(d->fileName, file.errorString());
        return false;
    }
    const QByteArray data = d->encode(text());
    // commit() puts the new file in place. After a short write it is not reached, and QSaveFile
    // discards its temporary file, leaving the old one untouched.
    if (file.write(data) != data.size() || !file.commit()) {
        d->error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                       .arg(d->fileName, file.errorString());
        return false;
    }
    // Cleared only after the commit, so a failed save still counts as unsaved.
    d->modified = false;
    return true;
}

bool IniFile::saveAs(const QString &fileName)
{
    // The new name stays even when the save fails.
    d->fileName = fileName;
    return save();
}

QString IniFile::errorString() const
{
    return d->error;
}

bool IniFile::isModified() const
{
    return d->modified;
}

IniFile::Encoding IniFile::encoding() const
{
    return d->encoding;
}

void IniFile::setEncoding(Encoding encoding)
{
    // Takes effect at the next save. It does not mark the ini as modified, and load() replaces it.
    d->encoding = encoding;
}

void IniFile::setText(const QString &text)
{
    d->parse(text);
    d->modified = true;
}

QString IniFile::text() const
{
    QString out;
    for (const Section &s : d->sections) {
        if (s.hasHeader)
            out += s.header + QLatin1String("\r\n");
        for (const Line &l : s.lines)
            out += l.raw + QLatin1String("\r\n");
    }
    return out;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : d->sections)
        if (s.hasHeader && !names.contains(s.name, Qt::CaseInsensitive))
            names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    // Sections of the same name are merged; a key that occurs twice is listed once, in its first
    // spelling.
    for (const Section *s : d->find(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && !result.contains(l.key, Qt::CaseInsensitive))
                result.append(l.key);
    return result;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString &section) const
{
    QList<QPair<QString, QString>> result;
    // Each value is looked up again through readString(), so a repeated key is paired with its
    // first value.
    for (const QString &key : keys(section))
        result.append({key, readString(section, key)});
    return result;
}

bool IniFile::sectionExists(const QString &section) const
{
    return !d->find(section).isEmpty();
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return d->findLine(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *l = d->findLine(section, key);
    // The default is for a missing key only; an entry "key=" returns the empty text.
    return l ? l->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Line *l = d->findLine(section, key);
    int v = 0;
    if (l && parseInteger(l->value, v))
        return v;
    return defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so "2" is true and a word such as "true" gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Changes the first matching entry, or else adds one to the first section of that name, or else
// appends a new section. The ini counts as modified even when the value stays the same.
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    d->modified = true;
    const QString k = key.trimmed();
    const QString stored = quoteForFile(value);
    QList<Section *> found = d->find(section);
    for (Section *s : found) {
        for (Line &l : s->lines) {
            if (!l.key.isEmpty() && l.key.compare(k, Qt::CaseInsensitive) == 0) {
                // Derived from the stored form, so memory holds what a reload would give, for
                // example a blank where the caller passed a line break.
                l.value = unquote(stored);
                // Keeps the file's spelling of the key but not the blanks around "=": "Name = x"
                // becomes "Name=y".
                l.raw = l.key + u'=' + stored;
                return;
            }
        }
    }
    Line l;
    l.key = k;
    l.value = unquote(stored);
    l.raw = k + u'=' + stored;
    if (!found.isEmpty()) {
        // After the last non-blank line of the section, so that a blank separator stays below it.
        QList<Line> &lines = found.first()->lines;
        // For an entry, another entry and a blank line, pos goes from 3 to 2 and the new line
        // lands before the blank.
        qsizetype pos = lines.size();
        while (pos > 0 && lines.at(pos - 1).raw.trimmed().isEmpty())
            --pos;
        lines.insert(pos, l);
        return;
    }
    Section &last = d->sections.last();
    // An ini that is still empty gets no blank line at its top. Otherwise one blank separates the
    // new section, unless the last line is blank already.
    const bool hasContent = d->sections.size() > 1 || !last.lines.isEmpty();
    if (hasContent && (last.lines.isEmpty() || !last.lines.last().raw.trimmed().isEmpty()))
        last.lines.append(Line{});
    Section s;
    s.name = section.trimmed();
    s.hasHeader = true;
    s.header = u'[' + s.name + u']';
    s.lines.append(l);
    d->sections.append(s);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    // Runs backwards so that a removal doesn't shift the indexes still to be visited. All sections
    // of the name go, together with their comments.
    for (qsizetype i = d->sections.size() - 1; i >= 0; --i) {
        const Section &s = d->sections.at(i);
        if (s.hasHeader && s.name.compare(section, Qt::CaseInsensitive) == 0) {
            d->sections.removeAt(i);
            d->modified = true;
        }
    }
}

// Removes every duplicate as well; if one were left, findLine() would return its value as though
// the key had not been deleted.
void IniFile::deleteKey(const QString &section, const QString &key)
{
    for (Section *s : d->find(section)) {
        for (qsizetype i = s->lines.size() - 1; i >= 0; --i) {
            const Line &l = s->lines.at(i);
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
                s->lines.removeAt(i);
                d->modified = true;
            }
        }
    }
}

} // namespace util
