#pragma once

// Minimal ini file of the interpreter's own files: sections and keys in file order, keys compared without
// regard to case, UTF-8 or Windows-1252 text, CRLF line ends on writing.

#include <QList>
#include <QPair>
#include <QString>

namespace formula {

class IniDocument
{
public:
    bool load(const QString &fileName);
    bool save(const QString &fileName) const;
    // Keys of a section in file order, with their values.
    QList<QPair<QString, QString>> section(const QString &name) const;
    void eraseSection(const QString &name);
    void setValue(const QString &section, const QString &key, const QString &value);
    QString value(const QString &section, const QString &key, const QString &def = QString()) const;

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    Section *find(const QString &name);
    const Section *find(const QString &name) const;
    QList<Section> m_sections;
};

} // namespace formula
