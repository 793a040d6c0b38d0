/*
 * Decides whether a condition or a table list may be used, without changing either. The condition
 * is split into tokens and walked through once, with the bracket depth and a small state that
 * tells whether a table name is due. The first objection ends the walk, and its reason goes to the
 * caller through fehler. Table names are looked up in a lower-case set filled by the constructor,
 * which the later checks only read.
 */
#include "selection/bedingungspruefer.h"

#include "core/db/connection.h"
#include "selection/sqltokenizer.h"

namespace selection {

namespace {

// Statements and clauses that have no place inside a condition.
const QSet<QString> &verboteneWoerter()
{
    // Entries must be lower case, since the lookup uses the lowered token. The words are refused
    // wherever they stand unquoted outside a table position, so the function replace() is turned
    // down too.
    static const QSet<QString> w{
        QStringLiteral("insert"),   QStringLiteral("update"),    QStringLiteral("delete"),
        QStringLiteral("replace"),  QStringLiteral("merge"),     QStringLiteral("upsert"),
        QStringLiteral("drop"),     QStringLiteral("alter"),     QStringLiteral("create"),
        QStringLiteral("truncate"), QStringLiteral("rename"),    QStringLiteral("grant"),
        QStringLiteral("revoke"),   QStringLiteral("attach"),    QStringLiteral("detach"),
        QStringLiteral("pragma"),   QStringLiteral("vacuum"),    QStringLiteral("reindex"),
        QStringLiteral("analyze"),  QStringLiteral("call"),      QStringLiteral("exec"),
        QStringLiteral("execute"),  QStringLiteral("prepare"),   QStringLiteral("deallocate"),
        QStringLiteral("handler"),  QStringLiteral("lock"),      QStringLiteral("unlock"),
        QStringLiteral("set"),      QStringLiteral("load"),      QStringLiteral("into"),
        QStringLiteral("outfile"),  QStringLiteral("dumpfile"),  QStringLiteral("commit"),
        QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("begin"),
        QStringLiteral("start"),    QStringLiteral("shutdown"),  QStringLiteral("kill"),
        QStringLiteral("flush"),    QStringLiteral("install"),   QStringLiteral("uninstall"),
        QStringLiteral("do"),
    };
    return w;
}

// Functions that read or write files, wait, or burn the server's time.
const QSet<QString> &verboteneFunktionen()
{
    // Also matched in lower case, but only when an opening bracket follows; a column named edit
    // remains usable.
    static const QSet<QString> f{
        QStringLiteral("load_file"),
        QStringLiteral("load_extension"),
        QStringLiteral("readfile"),
        QStringLiteral("writefile"),
        QStringLiteral("edit"),
        QStringLiteral("fts3_tokenizer"),
        QStringLiteral("sleep"),
        QStringLiteral("benchmark"),
        QStringLiteral("get_lock"),
        QStringLiteral("release_lock"),
        QStringLiteral("master_pos_wait"),
        QStringLiteral("source_pos_wait"),
        QStringLiteral("sys_exec"),
        QStringLiteral("sys_eval"),
        QStringLiteral("randomblob"),
        QStringLiteral("zeroblob"),
    };
    return f;
}

// Always returns false, so a check can note its reason and leave in one return statement. Callers
// who don't want the reason pass null.
bool fehler(QString *grund, const QString &text)
{
    if (grund)
        *grund = text;
    return false;
}

QString nameVon(const SqlToken &t)
{
    // Drops the quote character at each end, so a quoted table name is compared like a plain one.
    if (t.kind == SqlToken::QuotedName)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

} // namespace

TBedingungsPruefer::TBedingungsPruefer(const QStringList &schulTabellen)
{
    for (const QString &t : schulTabellen)
        m_tabellen.insert(t.toLower());
}

// The table names are taken once, at this call; a table created afterwards is unknown to this
// object.
TBedingungsPruefer TBedingungsPruefer::fuer(db::Connection &connection)
{
    return TBedingungsPruefer(connection.tables());
}

bool TBedingungsPruefer::istSchulTabelle(const QString &name) const
{
    // Trimmed and lowered to match how the constructor stored the names.
    return m_tabellen.contains(name.trimmed().toLower());
}

bool TBedingungsPruefer::tabellenPruefen(const QString &tabellen, QString *grund) const
{
    for (const QString &teil : tabellen.split(u',', Qt::SkipEmptyParts)) {
        const QString name = teil.trimmed();
        // SkipEmptyParts drops only truly empty parts. In "a, ,b" the middle part is a blank,
        // which is skipped here after trimming.
        if (name.isEmpty())
            continue;
        if (!istSchulTabelle(name))
            return fehler(grund, QStringLiteral("Unbekannte Tabelle \"%1\"").arg(name));
    }
    return true;
}

bool TBedingungsPruefer::bedingungPruefen(const QString &bedingung, QString *grund) const
{
    const QList<SqlToken> tokens = tokenizeSql(bedingung);
    // Unlike an empty table list, a condition without tokens is an error.
    if (tokens.isEmpty())
        return fehler(grund, QStringLiteral("Leere Bedingung"));
    int tiefe = 0;
    // After FROM or JOIN a table name is due; after it an alias or a comma may follow.
    enum { Ausdruck, TabelleErwartet, NachTabelle } zustand = Ausdruck;
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens.at(i);
        // Null at the last token, hence the test before it is used.
        const SqlToken *naechstes = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
        switch (t.kind) {
        case SqlToken::Unterminated:
            return fehler(grund, QStringLiteral("Nicht abgeschlossene Zeichenkette oder Kommentar"));
        case SqlToken::Comment:
            return fehler(grund, QStringLiteral("Kommentar in der Bedingung"));
        case SqlToken::Semicolon:
            return fehler(grund, QStringLiteral("Mehrere Anweisungen"));
        case SqlToken::Punct:
            if (t.text == u"(") {
                ++tiefe;
            } else if (t.text == u")") {
                // Checked at each closing bracket, not just at the end: "a=1) or (b=2" ends at
                // depth 0 but drops to -1 on the way.
                if (--tiefe < 0)
                    return fehler(grund, QStringLiteral("Klammern nicht ausgeglichen"));
            } else if (t.text == u"\\") {
                return fehler(grund, QStringLiteral("Unzulässiges Zeichen \"\\\""));
            }
            // An opening bracket counts as well, so a subquery can't take the place of a table
            // after FROM.
            if (zustand == TabelleErwartet)
                return fehler(grund, QStringLiteral("Tabellenname erwartet"));
            if (zustand == NachTabelle) {
                if (t.text == u".")
                    return fehler(grund, QStringLiteral("Tabellen anderer Datenbanken sind nicht erlaubt"));
                // In "ID in (select x from a n, b)" the comma after the alias n makes b due as a
                // table, and the closing bracket returns to the expression.
                zustand = t.text == u"," ? TabelleErwartet : Ausdruck;
            }
            break;
        case SqlToken::Name:
        case SqlToken::QuotedName: {
            const QString name = nameVon(t);
            const QString klein = name.toLower();
            // Must come before the word checks, because a name in this position is judged only by
            // the table set.
            if (zustand == TabelleErwartet) {
                if (!istSchulTabelle(name))
                    return fehler(grund, QStringLiteral("Unbekannte Tabelle \"%1\"").arg(name));
                zustand = NachTabelle;
                break;
            }
            // A quoted name is not taken for a keyword, so a column called "set" can be written in
            // quotes.
            if (t.kind == SqlToken::Name) {
                if (verboteneWoerter().contains(klein))
                    return fehler(grund, QStringLiteral("Unzulässiges Wort \"%1\"").arg(name));
                if (naechstes && naechstes->kind == SqlToken::Punct && naechstes->text == u"(" &&
                    verboteneFunktionen().contains(klein))
                    return fehler(grund, QStringLiteral("Unzulässige Funktion \"%1\"").arg(name));
                // At depth 0 the condition itself would be a query; inside brackets it is a
                // subquery, whose tables are then checked.
                if (klein == u"select" && tiefe == 0)
                    return fehler(grund, QStringLiteral("Eine Abfrage ist nur in Klammern erlaubt"));
                if (klein == u"from" || klein == u"join") {
                    zustand = TabelleErwartet;
                    break;
                }
                // These words end the table list. Without the change of state the comma in "from a
                // order by x, y" would demand that y is a table.
                if (zustand == NachTabelle &&
                    (klein == u"where" || klein == u"on" || klein == u"group" || klein == u"order" ||
                     klein == u"having" || klein == u"union" || klein == u"limit" || klein == u"inner" ||
                     klein == u"left" || klein == u"right" || klein == u"cross" || klein == u"natural" ||
                     klein == u"outer"))
                    zustand = Ausdruck;
            }
            // Anything else after a table is its alias.
            break;
        }
        case SqlToken::String:
        case SqlToken::Number:
        case SqlToken::Parameter:
            // A literal or parameter can't stand for a table name.
            if (zustand == TabelleErwartet)
                return fehler(grund, QStringLiteral("Tabellenname erwartet"));
            zustand = Ausdruck;
            break;
        }
    }
    // Too many closing brackets have already been caught in the loop, so this finds those left
    // open.
    if (tiefe != 0)
        return fehler(grund, QStringLiteral("Klammern nicht ausgeglichen"));
    // Catches a condition that stops right after FROM, JOIN or a comma in the table list.
    if (zustand == TabelleErwartet)
        return fehler(grund, QStringLiteral("Tabellenname erwartet"));
    return true;
}

} // namespace selection
