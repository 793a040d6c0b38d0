#pragma once

// Data-source functions of the report scripts: the tokenizer and the sort-list rules they share
// with their tests.

#include <QChar>
#include <QString>

namespace reports::skript::datenquellen {

// Walks the items of a text split at one separator character; positions count from 1.
class TStringTokenizer
{
public:
    TStringTokenizer(const QString &text, QChar separator) : m_text(text), m_sep(separator) {}

    // From the current position up to the next separator (without it); the position moves
    // behind the separator. Empty at the end.
    QString GetToken();
    QString FirstToken(); // from position 1
    QString NextToken();  // one position further, then GetToken
    // GetToken from the given position; the current position stays.
    QString TokenByIndex(int position);
    // The position behind the first item equal to the text (capitals distinguished), else 0;
    // the current position stays.
    int Pos(const QString &item) const;
    void Reset() { m_pos = 1; }
    int Position() const { return m_pos; }

private:
    QString m_text;
    QChar m_sep;
    int m_pos = 1;
};

// The from-list of a statement: the text from five characters after the first "FROM" up to the
// first "WHERE" (both found in capitals), to the end when there is no "WHERE".
QString FromListe(const QString &sql);

// True when the table or alias stands in the from-list followed by a blank, a comma, a line break
// or the end of the list.
bool PraefixInFromListe(const QString &praefix, const QString &fromListe);

// The statement without its ORDER BY (from the first one, capitals ignored) and with the sort list
// appended; an empty list leaves the statement as it is.
QString MitSortierung(const QString &sql, const QString &sortListe);

// The text after the first "ORDER BY " (capitals ignored), at most 255 characters, without CR LF.
QString SortierungAus(const QString &sql);

} // namespace reports::skript::datenquellen
