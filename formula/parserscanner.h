#pragma once

// Lexical layer of the formula language: the statement scanner, the rules for names and literals and the text
// searches that skip string literals and comments.

#include <QString>
#include <QStringList>

#include "formula/variant.h"

namespace formula {

enum class TSTToken : quint8 {
    tid_NoToken,
    tid_InvalidToken,
    tid_EQ,
    tid_SEMICOL,
    tid_FOR,
    tid_TO,
    tid_DOWNTO,
    tid_DO,
    tid_BEGIN,
    tid_END,
    tid_WHILE,
    tid_REPEAT,
    tid_UNTIL,
    tid_BREAK,
    tid_IF,
    tid_THEN,
    tid_ELSE,
    tid_EOF,
    tid_TRY,
    tid_FINALLY,
    tid_EXCEPT,
};

// Cuts a script into statement tokens and hands out the text between two tokens.
class TParserScanner
{
public:
    void Initialize(const QStringList &script);
    void NextToken();

    TSTToken TokenID = TSTToken::tid_NoToken;
    int TokenLen = 0;
    int CurrRow = 0;     // 0-based
    int CurrPos = 0;     // 0-based column of the current token
    QString TextBetween; // expression text before the current token, trimmed

    QString TokenText() const;
    QString LastStatement(bool withToken) const;
    void MarkBeginOfStatement();
    void MarkEndOfStatement();

private:
    void addCollected(const QString &piece);
    void appendStatement(const QString &text);

    QStringList m_lines;
    QString m_currLine;
    QString m_collected;
    QString m_stmt;
    QString m_lastTokenText;
};

// Identifier characters: A-Z, a-z, underscore and U+00C0..U+00FF; digits continue a word.
bool IsParserLetter(QChar c);
bool IsParserWordChar(QChar c);
bool IsParserIdent(const QString &s);
bool IsReservedName(const QString &s);
// A valid name of a variable, user function or alias: an identifier that is not reserved.
inline bool IsValidName(const QString &s)
{
    return IsParserIdent(s) && !IsReservedName(s);
}

// Trims blanks (U+0020 only).
QString TrimBlanks(const QString &text);

bool ReadConstant(const QString &text, Variant &value);
bool IsStringLiteral(const QString &text);
bool ReadStringLiteral(const QString &text, QString &s);
bool BracketsBalanced(const QString &text);
bool InsideStringLiteral(const QString &text, qsizetype pos);
qsizetype FindOutsideStrings(const QString &text, const QString &sub, qsizetype from = 0);
qsizetype FindWordOutsideStrings(const QString &text, const QString &word, qsizetype from = 0);
// Last occurrence that starts within the first limit characters; -1 when none.
qsizetype FindLastOutsideStrings(const QString &text, const QString &sub, qsizetype limit);
qsizetype FindLastWordOutsideStrings(const QString &text, const QString &word, qsizetype limit);
qsizetype FindWordInCode(const QString &text, const QString &word);
bool FindWordInScript(const QStringList &lines, const QString &word, int &row, int &col);
// Value of a text typed by a user or read from an ini file (system number format).
bool TextToVariant(const QString &text, Variant &value);

} // namespace formula
