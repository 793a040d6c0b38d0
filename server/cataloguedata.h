#pragma once

// The state's catalogue documents and the server lists: kept as JSON in the program's
// resources (server/catalogues), replaceable per installation by files of the same names in
// the data folder ("catalogues/types/<Name>.json", "catalogues/lists/<path>.json").

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ovrak {

class CatalogueData
{
public:
    explicit CatalogueData(const QString &dataFolder);

    // The document of a catalogue, its name compared without regard to case; false when
    // there is none.
    bool typeDocument(const QString &name, QByteArray &out) const;
    QStringList typeNames() const;

    // The list below /db/<schema>/ (e.g. "tessil3/laender"); false when there is none.
    bool list(const QString &path, QByteArray &out) const;
    static QStringList listPaths();

    // A text the program may run as a query: empty, or exactly one SELECT statement without
    // comments and without any writing or administrative keyword.
    static bool isVettedSelect(const QString &sql);
    // The key of a catalogue lookup of the text export: a column name followed by "=".
    static bool isCatalogueKey(const QString &text);
    // Removes the entries of a JSON array whose member holds SQL that is not vetted (with
    // catalogueKeys, a catalogue key passes too).
    static QByteArray vetSqlMember(const QByteArray &json, const char *member, int *dropped = nullptr,
                                   bool catalogueKeys = false);

private:
    QString m_dataFolder;
};

} // namespace ovrak
