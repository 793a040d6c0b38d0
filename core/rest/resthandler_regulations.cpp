// Examination regulations, their options and the upper-school information texts, cut to the
// own school.

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/rest/resthandler.h"

namespace rest {

namespace {

// The comparison is exact and respects case.
bool isOneOf(const QString &value, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (value == QLatin1String(item))
            return true;
    return false;
}

} // namespace

bool TTessilRESTHandler::PruefungsordnungenHolen(db::Dataset &table, const QString &schulform,
                                                 const QString &schulformen)
{
    if (!simpleList(table, QStringLiteral("tessil3/pruefungsordnungen"),
                    QStringLiteral("der Prüfungsordnungen")))
        return false;
    // Turns a quoted list into a text that can be searched for whole entries: "'GE','RS'" becomes
    // "-GE-RS-", in which "-GE-" is found but "-G-" is not.
    QString compare = schulformen;
    compare.remove(QLatin1Char('\'')).replace(QLatin1Char(','), QLatin1Char('-'));
    compare = QLatin1Char('-') + compare + QLatin1Char('-');
    // For these four school forms a row must carry precisely the own form, case included. The
    // others accept a row if its form occurs anywhere in schulformen, ignoring case.
    const bool exact = isOneOf(schulform, {"BK", "SB", "WB", "GY"});
    db::Field *po = table.findField(QStringLiteral("PO_Schulform"));
    table.disableControls();
    // Backwards, so that a removal does not shift rows still to be checked.
    for (int row = table.recordCount(); row >= 1; --row) {
        table.setRecNo(row);
        const QString value = po ? po->asString() : QString();
        const bool stays =
            exact ? value == schulform
                  : compare.contains(QLatin1Char('-') + value + QLatin1Char('-'), Qt::CaseInsensitive);
        if (!stays)
            table.remove();
    }
    table.enableControls();
    table.first();
    return true;
}

// Here the row holds the list of school forms and the own forms are looked up in it, the reverse
// of PruefungsordnungenHolen.
bool TTessilRESTHandler::PruefungOrd_OptionenHolen(db::Dataset &table, const QString &schulform,
                                                   const QString &schulformen)
{
    if (!simpleList(table, QStringLiteral("tessil3/pruefungsordnungen/optionen"),
                    QStringLiteral("der Optionen für die Prüfungsordnungen")))
        return false;
    QStringList tokens;
    // "GY" is not in this list, although PruefungsordnungenHolen compares it exactly; here it
    // takes the path through schulformen.
    const bool vocational = isOneOf(schulform, {"BK", "SB", "WB"});
    if (!vocational && !schulformen.isEmpty()) {
        QString list = schulformen;
        list.remove(QLatin1Char('\'')).replace(QLatin1Char(','), QLatin1Char('-'));
        for (QString token : list.split(QLatin1Char('-'))) {
            // "***" stands for the own school form, and a three-character entry is cut to its
            // first two: with schulform "GE", the list "'***','RS1'" gives the tokens "GE" and
            // "RS".
            if (token == QLatin1String("***"))
                token = schulform;
            else if (token.size() == 3)
                token = token.left(2);
            tokens << token;
        }
    }
    db::Field *op = table.findField(QStringLiteral("OP_Schulformen"));
    table.disableControls();
    for (int row = table.recordCount(); row >= 1; --row) {
        table.setRecNo(row);
        const QString value = op ? op->asString() : QString();
        bool stays = false;
        if (vocational) {
            // The hyphens are part of the search, so "BK" is found in "-BK-SB-" but would not be
            // found in a plain "BK".
            stays = value.contains(QLatin1Char('-') + schulform + QLatin1Char('-'), Qt::CaseInsensitive);
        } else {
            // One matching token is enough to keep the row. Without tokens, as with an empty
            // schulformen, no row stays.
            for (const QString &token : std::as_const(tokens))
                if (value.contains(QLatin1Char('-') + token + QLatin1Char('-'), Qt::CaseInsensitive)) {
                    stays = true;
                    break;
                }
        }
        if (!stays)
            table.remove();
    }
    table.enableControls();
    table.first();
    return true;
}

bool TTessilRESTHandler::AbiInfosHolen(db::Dataset &table)
{
    if (table.isActive())
        return true; // read once per run
    if (!simpleList(table, QStringLiteral("tessil3/abiturinfos"), QStringLiteral("der Abitur-Infos")))
        return false;
    db::Field *text = table.findField(QStringLiteral("AbiInfoText"));
    if (text) {
        table.disableControls();
        for (table.first(); !table.eof(); table.next()) {
            QString value = text->asString();
            // Texts without the two characters backslash and n are skipped, which avoids editing
            // and posting rows that would not change.
            if (!value.contains(QLatin1String("\\n"), Qt::CaseInsensitive))
                continue;
            // The sequence becomes a blank, not a line break, so the text runs on; an upper-case N
            // is replaced as well.
            value.replace(QLatin1String("\\n"), QLatin1String(" "), Qt::CaseInsensitive);
            table.edit();
            text->setValue(value);
            table.post();
        }
        table.enableControls();
    }
    table.first();
    return true;
}

} // namespace rest
