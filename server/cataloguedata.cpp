/*
 * Serves catalogue documents and lists as raw JSON bytes, looking first in the installation's data
 * folder and then in the resources compiled into the program. Names and paths handed in are
 * checked against a character pattern or a fixed list before a file is opened. Lists that carry
 * SQL are also filtered entry by entry, with the same checks other code can call on a single text.
 * The object keeps nothing but the data folder, and files are read anew on each call.
 */
#include "server/cataloguedata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function of its own and must be
// used in the global namespace.
static void initCatalogueResources()
{
    Q_INIT_RESOURCE(catalogues);
}

namespace ovrak {

namespace {

constexpr const char *kResourceRoot = ":/ovrak/catalogues";

// Leaves out untouched when the file cannot be opened, so a caller can go on to the next place.
bool readFile(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return true;
}

// Which lists carry SQL for the program, and in which member.
const char *sqlMemberOf(const QString &path)
{
    if (path == QLatin1String("tessil3/export/csv"))
        return "LookupSQLText";
    if (path == QLatin1String("tessil3/filter/fehlende_eintraege"))
        return "SQLText";
    return nullptr;
}

} // namespace

CatalogueData::CatalogueData(const QString &dataFolder) : m_dataFolder(dataFolder)
{
    initCatalogueResources();
}

// Looks at the built-in folder only; a document that exists solely in the data folder is found by
// typeDocument() but not named here.
QStringList CatalogueData::typeNames() const
{
    QStringList names;
    for (const QString &file : QDir(QString::fromLatin1(kResourceRoot) + QStringLiteral("/types"))
                                   .entryList({QStringLiteral("*.json")}, QDir::Files))
        names << QFileInfo(file).completeBaseName();
    return names;
}

bool CatalogueData::typeDocument(const QString &name, QByteArray &out) const
{
    static const QRegularExpression safe(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    // Letters, digits and underscore only: a name such as ../x ends here.
    if (!safe.match(name).hasMatch())
        return false;
    // Picks the file by comparing the name with the directory listing, since resource paths are
    // case-sensitive: "abc" finds ABC.json. The name itself does not become part of a path.
    auto find = [&](const QString &folder) {
        const QDir dir(folder);
        if (!dir.exists())
            return false;
        for (const QString &file : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
            if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
                return readFile(dir.filePath(file), out);
        return false;
    };
    // A replacement that is missing or cannot be read falls through to the built-in document. The
    // test for empty keeps an unset folder from turning into a path at the file system root.
    if (!m_dataFolder.isEmpty() && find(m_dataFolder + QStringLiteral("/catalogues/types")))
        return true;
    return find(QString::fromLatin1(kResourceRoot) + QStringLiteral("/types"));
}

// Serves both as the table of routes and as the set of paths list() accepts.
QStringList CatalogueData::listPaths()
{
    return {
        QStringLiteral("schule/allgemein/verkehrssprachen"),
        QStringLiteral("schule/allgemein/nationalitaeten"),
        QStringLiteral("schule/allgemein/einschulungsarten"),
        QStringLiteral("schule/allgemein/allgemeine_merkmale"),
        QStringLiteral("schule/allgemein/herkunftsschulnummern"),
        QStringLiteral("schule/allgemein/reformpaedagogik"),
        QStringLiteral("tessil3/laender"),
        QStringLiteral("tessil3/versetzungsvermerke"),
        QStringLiteral("tessil3/dqr_niveaus"),
        QStringLiteral("tessil3/datenarten"),
        QStringLiteral("tessil3/export/csv"),
        QStringLiteral("tessil3/unicode/umwandlung"),
        QStringLiteral("tessil3/filter/fehlende_eintraege"),
        QStringLiteral("schule/allgemein/berufskolleg/berufsebenen"),
        QStringLiteral("tessil3/pruefungsordnungen"),
        QStringLiteral("tessil3/pruefungsordnungen/optionen"),
        QStringLiteral("tessil3/abiturinfos"),
        QStringLiteral("faecher/allgemein/sprachen/pruefungsniveaus"),
        QStringLiteral("schule/allgemein/schulen"),
        QStringLiteral("schule/allgemein/schultraeger"),
        QStringLiteral("schueler/allgemein/herkuenfte"),
        QStringLiteral("benutzer/allgemein/kompetenzgruppen"),
        QStringLiteral("benutzer/allgemein/kompetenzen"),
        QStringLiteral("schule/allgemein/abgangsarten/allgemeinbildend"),
        QStringLiteral("schule/allgemein/abgangsarten/berufsbildend"),
        QStringLiteral("schueler/allgemein/herkunftsarten"),
        QStringLiteral("schule/allgemein/berufskolleg/fachklassen"),
        QStringLiteral("allgemein/strassen"),
        QStringLiteral("tessil3/reporting"),
    };
}

bool CatalogueData::list(const QString &path, QByteArray &out) const
{
    if (!listPaths().contains(path))
        return false;
    // Slashes become underscores, so tessil3/export/csv is read from tessil3_export_csv.json. The
    // copy is needed because replace() changes the string in place.
    const QString file = QString(path).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".json");
    const bool found = (!m_dataFolder.isEmpty() &&
                        readFile(m_dataFolder + QStringLiteral("/catalogues/lists/") + file, out)) ||
                       readFile(QString::fromLatin1(kResourceRoot) + QStringLiteral("/lists/") + file, out);
    if (!found)
        return false;
    // Applies to built-in and replaced files alike.
    if (const char *member = sqlMemberOf(path))
        out = vetSqlMember(out, member, nullptr, path == QLatin1String("tessil3/export/csv"));
    return true;
}

bool CatalogueData::isVettedSelect(const QString &sql)
{
    QString text = sql.trimmed();
    if (text.isEmpty())
        return true;
    // One closing semicolon is allowed; "SELECT 1;;" still holds one and fails below.
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    // Literals removed first, so that words inside them do not count (and a quote left
    // open fails below).
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    text.replace(literal, QStringLiteral(" 0 "));
    // Runs after the literals are gone, so 'a;b' passes while a second statement, a comment or a
    // quoted identifier does not.
    if (text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char(';')) ||
        text.contains(QLatin1String("--")) || text.contains(QLatin1String("/*")) ||
        text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('`')))
        return false;
    // Needs white space after the word, so SELECT(1) is refused, as are statements opening with
    // WITH.
    static const QRegularExpression start(QStringLiteral("^select\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!start.match(text).hasMatch())
        return false;
    // Whole words only: updated_at passes, but a call of the function replace(a, b, c) is refused
    // as well.
    static const QRegularExpression forbidden(
        QStringLiteral(
            "\\b(insert|update|delete|drop|alter|create|attach|detach|pragma|replace|grant|revoke|into|"
            "exec|execute|call|vacuum|truncate|load_file|outfile|dumpfile|lock|handler|sleep|benchmark)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !forbidden.match(text).hasMatch();
}

bool CatalogueData::isCatalogueKey(const QString &text)
{
    // "Abc=" passes; "Abc=1" and "2x=" do not.
    static const QRegularExpression key(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*=$"));
    return key.match(text.trimmed()).hasMatch();
}

QByteArray CatalogueData::vetSqlMember(const QByteArray &json, const char *member, int *dropped,
                                       bool catalogueKeys)
{
    // Input that is no JSON array yields an empty array, not an error.
    const QJsonArray in = QJsonDocument::fromJson(json).array();
    QJsonArray out;
    int count = 0;
    for (const QJsonValue &v : in) {
        // A missing member reads as empty text, which isVettedSelect() accepts, so such entries
        // stay.
        const QString text = v.toObject().value(QLatin1String(member)).toString();
        if (isVettedSelect(text) || (catalogueKeys && isCatalogueKey(text)))
            out.append(v);
        else
            ++count;
    }
    if (dropped)
        *dropped = count;
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace ovrak
