/*
 * Keeps an INI file in memory as an ordered list of sections, each with an ordered list of
 * key/value pairs. Loading replaces the content, the accessors work on memory only, and changes
 * reach the disk only through save. Section and key names are matched without regard to case, and
 * the first match wins. Comments and lines that are not entries are dropped on loading, so saving
 * does not bring them back.
 */
#include "formula/inidocument.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

namespace formula {

bool IniDocument::load(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    auto decoder = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError()) {
        // Files written by Windows clients: Windows-1252 (Latin-1 for the letters that matter here).
        text = QString::fromLatin1(data);
    }
    // A byte order mark left in the text would keep the first line from starting with a bracket,
    // and its section would be lost.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Cleared only after the file has been opened and read, so a failed open leaves the previous
    // content in place.
    m_sections.clear();
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            // A repeated header continues the section already stored instead of adding a second
            // one.
            current = find(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Splits at the first equals sign of the untrimmed line: " Key = a=b" gives the key "Key"
        // and the value " a=b", leading blank included. Entries before the first header are
        // ignored.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return true;
}

bool IniDocument::save(const QString &fileName) const
{
    QString out;
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const auto &e : s.entries)
            out += e.first + QLatin1Char('=') + e.second + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target in commit, which also reports
    // earlier write errors, so a failed save leaves the old file intact.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.toUtf8());
    return f.commit();
}

IniDocument::Section *IniDocument::find(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniDocument::Section *IniDocument::find(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QList<QPair<QString, QString>> IniDocument::section(const QString &name) const
{
    const Section *s = find(name);
    return s ? s->entries : QList<QPair<QString, QString>>();
}

void IniDocument::eraseSection(const QString &name)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            return;
        }
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        // Appending can move the sections in memory, so the pointer is taken afresh from the list.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (auto &e : s->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            return;
        }
    s->entries.append({key, value});
}

// The default covers a missing section or key; a key stored with an empty value returns that empty
// value.
QString IniDocument::value(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return e.second;
    return def;
}

} // namespace formula
