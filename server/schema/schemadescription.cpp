/*
 * Reads the line-based schema text into lists of tables and views and answers lookups on them.
 * parse() is a single pass: an unindented line opens a table or view, and the indented lines after
 * it fill whichever was opened last. References from keys and indexes to columns are checked only
 * after the last line, so their order within a table is free. Any error empties both lists.
 * schoolDatabase() runs this once on the embedded resource and hands out the shared result.
 */
#include "server/schema/schemadescription.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

// The resource lives in a static library: register it explicitly before use.
static void initSchemaResource()
{
    // The macro declares the resource's init function in the enclosing scope, so it has to be used
    // outside any namespace or the link fails.
    Q_INIT_RESOURCE(schema);
}

namespace ovrak {

namespace {

// Sets type and size from the type text: "text(40)" gives Text with size 40, plain "text" leaves
// size at 0. On false the column may be half filled and must be discarded, as parse() does.
bool parseType(const QString &text, SchemaColumn &column)
{
    static const QRegularExpression sized(QStringLiteral("^text\\((\\d+)\\)$"));
    if (text == QLatin1String("integer"))
        column.type = ColumnType::Integer;
    else if (text == QLatin1String("text"))
        column.type = ColumnType::Text;
    else if (text == QLatin1String("long text"))
        column.type = ColumnType::LongText;
    else if (text == QLatin1String("date"))
        column.type = ColumnType::Date;
    else if (text == QLatin1String("date-time"))
        column.type = ColumnType::DateTime;
    else if (text == QLatin1String("number"))
        column.type = ColumnType::Number;
    else if (text == QLatin1String("bytes"))
        column.type = ColumnType::Bytes;
    else if (text == QLatin1String("flag")) {
        column.type = ColumnType::Flag;
        column.size = 1;
    } else {
        const auto m = sized.match(text);
        if (!m.hasMatch())
            return false;
        column.type = ColumnType::Text;
        column.size = m.captured(1).toInt();
        // toInt() yields 0 on overflow, so a length too large for int is refused here just like
        // text(0).
        if (column.size <= 0)
            return false;
    }
    return true;
}

// Accepts '+', 0 or -1.5, but no NULL, no function call and no string with a quote inside.
// createTableStatement() pastes the value into SQL unchanged, so widening this pattern widens what
// reaches the database.
bool isDefaultLiteral(const QString &value)
{
    static const QRegularExpression literal(QStringLiteral("^('[^']*'|-?\\d+(\\.\\d+)?)$"));
    return literal.match(value).hasMatch();
}

// Empty parts vanish, so "a,,b" gives two names. The names are not validated here; the key and
// index branch of parse() does that itself.
QStringList identifierList(const QString &text)
{
    QStringList names = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &n : names)
        n = n.trimmed();
    return names;
}

} // namespace

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The pointer refers into the columns list and is valid only until that list changes.
const SchemaColumn *SchemaTable::column(const QString &columnName) const
{
    for (const SchemaColumn &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Decides how the key is written: one Integer column is declared inline as the row number, while a
// text key or a key of two columns becomes a separate PRIMARY KEY clause.
bool SchemaTable::hasRowIdKey() const
{
    if (key.size() != 1)
        return false;
    const SchemaColumn *c = column(key.first());
    return c && c->type == ColumnType::Integer;
}

const SchemaTable *SchemaDescription::table(const QString &name) const
{
    for (const SchemaTable &t : m_tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Tables with since 1, 3 and 5 give 5, and an empty description gives 1. Views carry no version,
// so adding or changing one does not raise the result.
int SchemaDescription::version() const
{
    int version = 1;
    for (const SchemaTable &t : m_tables)
        version = std::max(version, t.since);
    return version;
}

const SchemaView *SchemaDescription::view(const QString &name) const
{
    for (const SchemaView &v : m_views) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

bool SchemaDescription::parse(const QString &text, QString *error)
{
    m_tables.clear();
    m_views.clear();
    // At most one of these is set, and it points at the last element of its list. Appending may
    // move the elements, so the pointer is taken anew after each append.
    SchemaTable *table = nullptr;
    SchemaView *view = nullptr;
    QString comment;
    int lineNo = 0;

    // Callers build the message before this clears the lists, so it may quote names stored in
    // them. The final checks after the loop also come through here and report the number of the
    // last line.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Zeile %1: %2").arg(lineNo).arg(why);
        m_tables.clear();
        m_views.clear();
        return false;
    };
    auto known = [&](const QString &name) { return this->table(name) || this->view(name); };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            comment.clear();
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('#'))) {
            // Only the last # line before a table or view is kept as its comment; a blank line in
            // between discards it.
            comment = trimmed.mid(1).trimmed();
            continue;
        }
        // Looks at the raw line because trimming has removed the indentation. The two dialect
        // prefixes stand at the left margin yet still belong to the open view.
        const bool indented = line.front().isSpace() || line.startsWith(QLatin1String("sqlite:")) ||
                              line.startsWith(QLatin1String("mariadb:"));
        if (!indented) {
            const QString word = trimmed.section(QLatin1Char(' '), 0, 0);
            // Takes everything after the first word, so "table A B" yields the name "A B" and is
            // refused, as is a missing name.
            const QString name = trimmed.section(QLatin1Char(' '), 1).trimmed();
            if (!isPlainIdentifier(name))
                return fail(QStringLiteral("ungültiger Name \"%1\"").arg(name));
            if (known(name))
                return fail(QStringLiteral("\"%1\" doppelt").arg(name));
            if (word == QLatin1String("table")) {
                m_tables.append(SchemaTable{name, comment, {}, {}, {}, {}, 1});
                table = &m_tables.last();
                view = nullptr;
            } else if (word == QLatin1String("view")) {
                m_views.append(SchemaView{name, comment, {}, {}, {}});
                view = &m_views.last();
                table = nullptr;
            } else {
                return fail(QStringLiteral("unbekannte Angabe \"%1\"").arg(word));
            }
            comment.clear();
            continue;
        }

        if (view) {
            if (trimmed.startsWith(QLatin1String("columns "))) {
                view->columns = identifierList(trimmed.mid(8));
                continue;
            }
            QString body = trimmed;
            bool forSqlite = true, forMariaDb = true;
            // Unprefixed lines go to both queries, prefixed ones to one. The test uses the
            // untrimmed line, so an indented "sqlite:" is not a prefix and would end up as text in
            // both.
            if (line.startsWith(QLatin1String("sqlite:"))) {
                body = line.mid(7).trimmed();
                forMariaDb = false;
            } else if (line.startsWith(QLatin1String("mariadb:"))) {
                body = line.mid(8).trimmed();
                forSqlite = false;
            }
            if (forSqlite)
                view->sqliteSelect +=
                    (view->sqliteSelect.isEmpty() ? QString() : QStringLiteral("\n")) + body;
            if (forMariaDb)
                view->mariadbSelect +=
                    (view->mariadbSelect.isEmpty() ? QString() : QStringLiteral("\n")) + body;
            continue;
        }
        if (!table)
            return fail(QStringLiteral("Angabe außerhalb einer Tabelle"));

        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString &first = words.first();
        // These words, like since and alias below, are taken before columns are considered, so no
        // column can bear such a name in this spelling.
        if (first == QLatin1String("key") || first == QLatin1String("index") ||
            first == QLatin1String("unique")) {
            const bool skipNull =
                first == QLatin1String("index") && words.size() == 3 && words[2] == QLatin1String("skipnull");
            // The column list has to be one word: "key a,b" passes, while "key a, b" splits into
            // three words and fails.
            if (words.size() != 2 && !skipNull)
                return fail(QStringLiteral("Spaltenliste erwartet"));
            const QStringList cols = identifierList(words[1]);
            if (skipNull && cols.size() != 1)
                return fail(QStringLiteral("skipnull nur für eine Spalte"));
            for (const QString &c : cols) {
                if (!isPlainIdentifier(c))
                    return fail(QStringLiteral("ungültiger Spaltenname \"%1\"").arg(c));
            }
            // A second key line replaces the first, whereas index and unique lines add up.
            if (first == QLatin1String("key"))
                table->key = cols;
            else
                table->indexes.append(SchemaIndex{cols, first == QLatin1String("unique"), skipNull});
            continue;
        }
        if (first == QLatin1String("since")) {
            bool number = false;
            const int version = words.size() == 2 ? words[1].toInt(&number) : 0;
            if (!number || version < 1)
                return fail(QStringLiteral("Schemaversion erwartet"));
            table->since = version;
            continue;
        }
        if (first == QLatin1String("alias")) {
            if (words.size() != 2 || !isPlainIdentifier(words[1]) || known(words[1]))
                return fail(QStringLiteral("ungültiger zweiter Name"));
            table->aliases.append(words[1]);
            continue;
        }

        SchemaColumn column;
        column.name = first;
        if (!isPlainIdentifier(column.name))
            return fail(QStringLiteral("ungültiger Spaltenname \"%1\"").arg(column.name));
        if (table->column(column.name))
            return fail(QStringLiteral("Spalte \"%1\" doppelt").arg(column.name));
        int i = 1;
        QString typeText = i < words.size() ? words[i++] : QString();
        // "long text" is the one type of two words; joining them here leaves i at the first
        // option.
        if (typeText == QLatin1String("long") && i < words.size())
            typeText += QLatin1Char(' ') + words[i++];
        if (!parseType(typeText, column))
            return fail(QStringLiteral("unbekannter Typ \"%1\"").arg(typeText));
        // Options may come in either order. For "Status text(1) notnull default '+'" i runs from 2
        // to 3 to 5, the word count. Splitting at blanks means a default with a blank in it is
        // refused.
        while (i < words.size()) {
            if (words[i] == QLatin1String("notnull")) {
                column.notNull = true;
                ++i;
            } else if (words[i] == QLatin1String("default") && i + 1 < words.size() &&
                       isDefaultLiteral(words[i + 1])) {
                column.hasDefault = true;
                column.defaultValue = words[i + 1];
                i += 2;
            } else {
                return fail(QStringLiteral("unbekannte Angabe \"%1\"").arg(words[i]));
            }
        }
        table->columns.append(column);
    }

    // Needs the complete tables, since a key or index line may precede the columns it names.
    for (const SchemaTable &t : std::as_const(m_tables)) {
        if (t.columns.isEmpty())
            return fail(QStringLiteral("Tabelle %1 ohne Spalten").arg(t.name));
        QStringList named = t.key;
        for (const SchemaIndex &ix : t.indexes)
            named += ix.columns;
        for (const QString &c : std::as_const(named)) {
            if (!t.column(c))
                return fail(QStringLiteral("Tabelle %1: Spalte %2 fehlt").arg(t.name, c));
        }
    }
    for (const SchemaView &v : std::as_const(m_views)) {
        // Both dialects need a query, so a view made only of "sqlite:" lines is rejected.
        if (v.sqliteSelect.isEmpty() || v.mariadbSelect.isEmpty())
            return fail(QStringLiteral("Sicht %1 ohne Abfrage").arg(v.name));
    }
    return true;
}

const SchemaDescription &SchemaDescription::schoolDatabase()
{
    // Initialisation of a local static is thread-safe and happens once. If the lambda throws, the
    // static stays uninitialised and the next call tries again.
    static const SchemaDescription description = [] {
        initSchemaResource();
        QFile file(QStringLiteral(":/ovrak/schooldb.schema"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema description missing");
        SchemaDescription d;
        QString error;
        if (!d.parse(QString::fromUtf8(file.readAll()), &error))
            throw std::runtime_error(error.toStdString());
        return d;
    }();
    return description;
}

} // namespace ovrak
