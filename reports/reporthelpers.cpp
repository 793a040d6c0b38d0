/*
 * Prepares the text around reports: it checks sort clauses, splits statements, turns filter values
 * and named parameters into SQL, and works out where a report's PDF is stored. For the PDF,
 * ReportArchiveFile leads: FileMaskValues supplies the values, ExpandFileMask puts them into the
 * mask, and ArchivePathBelow joins the cleaned parts below the root. The functions keep no data
 * between calls and report unusable input through their result, as false, an empty optional or an
 * error text.
 */
#include "reports/reporthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/util/schoolfunctions.h"
#include "core/util/textfunctions.h"
#include "core/util/utilerrors.h"
#include "ui/msgdialog.h"

namespace reports {

namespace {

// Finds the characters without looking at word boundaries and returns -1 when they are missing.
// The search respects case, so callers pass lowered text.
int indexOfWord(const QString &lower, QLatin1String word)
{
    return int(lower.indexOf(word));
}

} // namespace

// Accepts a list of plain columns, with or without the leading ORDER BY. "ORDER BY Name,
// MONTH(Geburtsdatum) DESC" passes; "Name; x", a column number or an empty item as in
// "Name,,Klasse" does not.
bool IsValidOrderBy(const QString &clause)
{
    QString text = clause.trimmed();
    static const QRegularExpression lead(QStringLiteral("^order\\s+by\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.remove(lead);
    if (text.isEmpty())
        return false;
    // One item: a column with an optional table before it, or MONTH or DAY of one column. The
    // direction may stand on either side of COLLATE. Items are split at commas first, so the
    // pattern must not allow anything that contains one.
    static const QRegularExpression item(
        QStringLiteral("^\\s*(?:"
                       "[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?"
                       "(?:\\s+(?:ASC|DESC))?(?:\\s+COLLATE\\s+[A-Za-z0-9_]+)?(?:\\s+(?:ASC|DESC))?"
                       "|(?:MONTH|DAY)\\s*\\(\\s*[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?\\s*\\)"
                       "(?:\\s+(?:ASC|DESC))?"
                       ")\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &i : items) {
        if (!item.match(i).hasMatch())
            return false;
    }
    return true;
}

// For "SELECT * FROM Schueler WHERE Klasse='5a' ORDER BY Name" the select part is "SELECT * FROM
// Schueler", the order part "ORDER BY Name" and the ID statement "SELECT Schueler.ID FROM Schueler
// WHERE Klasse='5a'".
UserStatementParts SplitUserStatement(const QString &sql)
{
    UserStatementParts parts;
    const QString lower = sql.toLower();
    const int where = indexOfWord(lower, QLatin1String("where"));
    parts.selectPart = (where >= 0 ? sql.left(where) : sql).trimmed();
    const int order = indexOfWord(lower, QLatin1String("order by"));
    const QString given = order >= 0 ? sql.mid(order).trimmed() : QString();
    // A missing clause and one that fails the check both end in the default order, so the order
    // part is not left empty by bad input.
    parts.orderPart =
        !given.isEmpty() && IsValidOrderBy(given) ? given : QString::fromLatin1(DefaultStudentOrder);

    QString id = sql;
    const int star = int(id.indexOf(QLatin1Char('*')));
    if (star >= 0)
        id.replace(star, 1, QStringLiteral("ID"));
    const QString idLower = id.toLower();
    const int idOrder = indexOfWord(idLower, QLatin1String("order by"));
    if (idOrder >= 0)
        id = id.left(idOrder).trimmed();
    // Drops the user's column list and keeps everything from FROM on, including the condition, so
    // the IDs belong to the same selection.
    const int from = int(id.toLower().indexOf(QLatin1String("from")));
    if (from >= 0)
        id = id.mid(from).trimmed();
    parts.idStatement = QStringLiteral("SELECT Schueler.ID ") + id;
    return parts;
}

// With a comma as separator, "GK,LK" gives the SQL list 'GK','LK' and the membership text -GK-LK-.
// A leading minus sets exclude. An empty value or an empty entry, as in "GK,,LK", gives nothing.
std::optional<KursartFilterValue> ParseKursartFilter(const QString &value)
{
    KursartFilterValue out;
    out.exclude = value.startsWith(QLatin1Char('-'));
    QString rest = value;
    rest.remove(QLatin1Char('-'));
    const QChar sep = FindListSeparator(rest);
    const QStringList kinds = sep.isNull() ? QStringList{rest} : rest.split(sep);
    QStringList quoted;
    for (const QString &k : kinds) {
        if (k.isEmpty())
            return std::nullopt;
        // Only ASCII letters and digits get through, which is why the entry can be put between
        // quotes below without escaping.
        for (const QChar c : k) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128))
                return std::nullopt;
        }
        quoted.append(QLatin1Char('\'') + k + QLatin1Char('\''));
    }
    out.sqlList = quoted.join(QLatin1Char(','));
    QString member = value;
    if (!sep.isNull())
        member.replace(sep, QLatin1Char('-'), Qt::CaseInsensitive);
    // The dashes at both ends let a search for -GK- find whole entries only, also the first and
    // the last.
    out.membership = QLatin1Char('-') + member + QLatin1Char('-');
    return out;
}

// True when one entry of the comma list fits; an empty pattern fits every subject. An entry with
// '#' is handled before '*' is looked at, and '%' means the same as '*'.
bool FachPasstZuMuster(const QString &fachKrz, const QString &muster)
{
    if (muster.isEmpty())
        return true;
    for (QString token : muster.split(QLatin1Char(','))) {
        const int pct = int(token.indexOf(QLatin1Char('%')));
        if (pct >= 0)
            token[pct] = QLatin1Char('*');
        const int hash = int(token.indexOf(QLatin1Char('#')));
        if (hash >= 0) {
            const QString base = token.left(hash);
            if (fachKrz == base)
                return true;
            // The '#' stands for at most one digit: "M#" fits M and M1, but not M12 or MX. The
            // length test also makes sure that back() has a character to read.
            if (fachKrz.size() == base.size() + 1 && fachKrz.startsWith(base, Qt::CaseInsensitive) &&
                fachKrz.back() >= u'0' && fachKrz.back() <= u'9')
                return true;
            continue;
        }
        const int star = int(token.indexOf(QLatin1Char('*')));
        if (star >= 0) {
            const QString prefix = token.left(star);
            const QString suffix = token.mid(star + 1);
            // The length test keeps prefix and suffix from sharing characters: "AB*BC" does not
            // fit ABC, which has 3 characters where 4 are needed.
            if (fachKrz.startsWith(prefix, Qt::CaseInsensitive) &&
                fachKrz.endsWith(suffix, Qt::CaseInsensitive) &&
                fachKrz.size() >= prefix.size() + suffix.size())
                return true;
            continue;
        }
        if (fachKrz.compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QHash<QString, QString> FileMaskValues(const MaskStudent &s, const QString &documentName,
                                       const QString &separator, int abschnitt, int schuljahr,
                                       const QDateTime &now)
{
    const QString gd = s.geburtsdatum.toString(QStringLiteral("dd_MM_yyyy"));
    // Keys are lower case because ExpandFileMask lowers the names it looks up. Date and time come
    // from the one moment passed in and use underscores, as a colon is not allowed in Windows file
    // names: 14:07:09 becomes 14_07_09.
    return {
        {QStringLiteral("d"), now.date().toString(QStringLiteral("yyyy_MM_dd"))},
        {QStringLiteral("f"), documentName},
        {QStringLiteral("g"), separator},
        {QStringLiteral("j"), s.asdJahrgang},
        {QStringLiteral("n"), s.name},
        {QStringLiteral("v"), s.vorname},
        {QStringLiteral("ab"), QString::number(abschnitt)},
        {QStringLiteral("kl"), s.klasse},
        {QStringLiteral("nv"), s.name + QStringLiteral(", ") + s.vorname},
        {QStringLiteral("sj"), QString::number(schuljahr)},
        {QStringLiteral("in"), s.name.left(1).toUpper()},
        {QStringLiteral("z"), now.time().toString(QStringLiteral("hh_mm_ss"))},
        {QStringLiteral("gd"), gd},
        {QStringLiteral("nvgd"), s.name + QStringLiteral(", ") + s.vorname + QStringLiteral(", ") + gd},
        {QStringLiteral("a"), QString::number(abschnitt)},
        {QStringLiteral("s"), QString::number(schuljahr)},
    };
}

// Works in two passes: first it cuts the mask at its <...> names, then it applies the % format to
// the mask's own text only. A percent sign inside a student's name is thus taken literally. With n
// = Muster, "<n>_%s%%" gives "Muster_Muster%".
FileMaskResult ExpandFileMask(const QString &mask, const QHash<QString, QString> &values)
{
    FileMaskResult r;
    // pieces of the mask's own text (format applies) and inserted values (taken as they are)
    struct Piece
    {
        QString text;
        bool inserted;
    };
    QList<Piece> pieces;
    QString firstValue;
    bool anyValue = false;
    int i = 0;
    while (i < mask.size()) {
        const int open = int(mask.indexOf(QLatin1Char('<'), i));
        if (open < 0) {
            pieces.append({mask.mid(i), false});
            break;
        }
        const int close = int(mask.indexOf(QLatin1Char('>'), open + 1));
        // An opening bracket without its partner is an error, while a lone '>' stays ordinary
        // text.
        if (close < 0) {
            r.error = QStringLiteral("Unvollständige Dateimaske!");
            return r;
        }
        pieces.append({mask.mid(i, open - i), false});
        const QString name = mask.mid(open + 1, close - open - 1).toLower();
        // Names are found in either case, and an unknown one leaves a question mark in the text.
        const QString value = values.value(name, QStringLiteral("?"));
        // Kept for %s, which stands for the first inserted value even when it comes earlier in the
        // mask. Without any <...> name %s yields nothing.
        if (!anyValue) {
            firstValue = value;
            anyValue = true;
        }
        pieces.append({value, true});
        i = close + 1;
    }
    for (const Piece &p : std::as_const(pieces)) {
        if (p.inserted) {
            r.text += p.text;
            continue;
        }
        for (int k = 0; k < p.text.size(); ++k) {
            const QChar c = p.text[k];
            if (c != u'%') {
                r.text += c;
                continue;
            }
            // A '%' at the end of its piece has no partner and is an error, also when a <...> name
            // follows it directly, as in "50%<n>".
            const QChar next = k + 1 < p.text.size() ? p.text[k + 1] : QChar();
            if (next == u'%') {
                r.text += QLatin1Char('%');
            } else if (next == u's' || next == u'S') {
                r.text += firstValue;
            } else {
                // Discards what was built so far, so a failed mask does not return half a name.
                r.text.clear();
                r.error = QStringLiteral("Ungültiges Format in der Dateimaske: \"%1\"").arg(mask);
                return r;
            }
            ++k;
        }
    }
    r.ok = true;
    return r;
}

// Returns a path strictly below root, or nothing when root is empty or no usable part is left.
// Both kinds of slash are accepted in root and parts.
std::optional<QString> ArchivePathBelow(const QString &root, const QStringList &parts)
{
    QString base = root.trimmed();
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (base.isEmpty())
        return std::nullopt;
    base = QDir::cleanPath(base);
    QStringList pieces;
    for (QString part : parts) {
        part.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Splitting first means that each folder level is cleaned by itself. Empty levels, "." and
        // ".." are dropped rather than resolved, so "a/../b" ends up as a/b.
        for (const QString &piece : part.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const QString valid = ui::MakeValidFileName(piece).trimmed();
            if (valid.isEmpty() || valid == QLatin1String(".") || valid == QLatin1String(".."))
                continue;
            pieces.append(valid);
        }
    }
    if (pieces.isEmpty())
        return std::nullopt;
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + pieces.join(QLatin1Char('/')));
    // Compared with the slash at its end, so that D:/Archiv2 does not count as below D:/Archiv. A
    // root such as D:/ already has it.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path;
}

// There are four outcomes: an error text for a bad mask, ok without a path when no file is wanted,
// a skipped text when no valid place is found, and ok with the path.
ArchiveFileResult ReportArchiveFile(const ArchiveFileInput &in)
{
    ArchiveFileResult r;
    const MaskStudent &s = in.student;
    // Backslashes are turned round because QFileInfo does not take them as separators on every
    // platform. Only the last extension goes: "Formulare\Zeugnis.v2.rtm" gives "Zeugnis.v2".
    const QString docBase =
        QFileInfo(QString(in.documentName).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    QString root;
    QStringList parts;
    QString name;
    if (in.inZeugnisDir) {
        root = in.zeugnisverzeichnis;
        name = QStringList{s.name, s.vorname, s.geburtsdatum.toString(QStringLiteral("dd.MM.yyyy")), s.klasse,
                           docBase}
                   .join(QStringLiteral(", "));
    } else {
        root = in.hauptverzeichnis;
        // A given name is cut at its first dot, unlike the document name: "Brief.v2.pdf" gives
        // "Brief".
        QString f = in.givenName.isEmpty() ? docBase : in.givenName.section(QLatin1Char('.'), 0, 0);
        const FileMaskResult expanded = ExpandFileMask(
            in.dateimaske, FileMaskValues(s, f, QStringLiteral("_"), in.abschnitt, in.schuljahr, in.now));
        if (!expanded.ok) {
            r.error = expanded.error;
            return r;
        }
        QString text = expanded.text;
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Only the last part of the expanded mask becomes the file name; the folders come from
        // DateinameAusMaske below.
        name = text.section(QLatin1Char('/'), -1);
        QString folder, studentFolder;
        // An exception from the mask function becomes an error text, so callers handle it like a
        // failed ExpandFileMask.
        try {
            DateinameAusMaske(in.dateimaske, QStringLiteral("_"), in.documentName, folder, studentFolder,
                              QString::number(in.abschnitt), QString::number(in.schuljahr), s.geburtsdatum,
                              s.asdJahrgang, ui::MakeValidFileName(s.klasse), s.vorname, s.name, in.now);
        } catch (const EUtilError &e) {
            r.error = e.message();
            return r;
        }
        if (studentFolder.isEmpty()) {
            r.ok = true; // no own folder: no file
            return r;
        }
        // The document directory takes the place of the student folder by length: with folder
        // "Muster/Briefe", student folder "Muster" and directory "Dok" the file goes to
        // Dok/Briefe. This counts on folder beginning with studentFolder.
        if (!in.dokumentenverzeichnis.trimmed().isEmpty())
            parts << in.dokumentenverzeichnis << folder.mid(studentFolder.size());
        else
            parts << folder;
    }
    // Gives each guardian a file of their own, with one underscore before the number: both "Brief"
    // and "Brief_" become "Brief_12" for ID 12. Zero means no guardian.
    if (in.guardianId != 0) {
        if (!name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
        name += QString::number(in.guardianId);
    }
    const auto path = ArchivePathBelow(root, parts << ui::MakeValidFileName(name) + QStringLiteral(".pdf"));
    if (!path) {
        r.skipped =
            QStringLiteral("%1, %2: keine gültige Ablage unterhalb von \"%3\"").arg(s.name, s.vorname, root);
        return r;
    }
    r.ok = true;
    r.path = *path;
    return r;
}

// "ID = :id AND Art = ':x'" with id = 5 becomes "ID = ? AND Art = ':x'" and the values (5). A name
// used twice adds its value twice, so values follow the order of the new question marks. A name
// without a value stays in the text as it was.
PositionalStatement NamedParamsToPositional(const QString &sql, const QVariantMap &values)
{
    QHash<QString, QVariant> byName;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        byName.insert(it.key().toLower(), it.value());
    PositionalStatement out;
    QChar quote;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A doubled quote inside a string needs no special case: it closes the string and opens it
        // again at once.
        if (!quote.isNull()) {
            out.sql += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out.sql += c;
            continue;
        }
        // A name starts with a letter or underscore, so 12:30 is left alone, and neither colon of
        // a cast like x::int counts.
        const bool start = c == QLatin1Char(':') && i + 1 < n &&
                           (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
                           (i == 0 || sql.at(i - 1) != QLatin1Char(':'));
        if (!start) {
            out.sql += c;
            continue;
        }
        qsizetype e = i + 1;
        while (e < n && (sql.at(e).isLetterOrNumber() || sql.at(e) == QLatin1Char('_')))
            ++e;
        const QString name = sql.mid(i + 1, e - i - 1);
        const auto it = byName.constFind(name.toLower());
        if (it == byName.cend()) {
            out.sql += sql.mid(i, e - i);
        } else {
            out.sql += QLatin1Char('?');
            out.values << *it;
        }
        // Stops on the last character of the name, because the loop adds one.
        i = e - 1;
    }
    return out;
}

// Follows the same quote rules as NamedParamsToPositional, so a question mark inside quotes is
// text: "Frage = 'Wer?' AND ID = ?" counts 1.
int PlaceholderCount(const QString &sql)
{
    int count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

} // namespace reports
