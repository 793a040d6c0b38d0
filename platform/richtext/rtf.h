#pragma once

#include <QString>
#include <QTextFormat>

class QTextDocument;

namespace richtext {

// Attributes of the editor that Qt's formats do not carry: hidden and protected characters (char
// formats), the leaders of a paragraph's tab stops (block format, one int per tab: 0 none, 1 dots,
// 2 hyphens, 3 underline, 4 thick line, 5 equal signs) and the disabled mark.
constexpr int HiddenProperty = QTextFormat::UserProperty + 1;
constexpr int ProtectedProperty = QTextFormat::UserProperty + 2;
constexpr int TabLeadersProperty = QTextFormat::UserProperty + 3;
constexpr int DisabledProperty = QTextFormat::UserProperty + 4;
// Bar tabs (block format, one bool per tab): a vertical line at the stop, no text alignment. Qt lays
// them out as left tabs.
constexpr int TabBarsProperty = QTextFormat::UserProperty + 5;

// The RTF the rich-text editors store: fonts, sizes, colours and background colours, bold, italic,
// underline, super- and subscript, hidden and protected text, paragraph alignment (justify too),
// indents, spacing, tab stops with alignment (bar tabs too) and leader, bullet and numbered
// paragraphs, PNG and JPEG pictures, hyperlink fields (anchors with their address); texts in Windows-1252 with \u escapes for other characters, so Windows clients
// read the same text. Tab positions and picture sizes are kept in points.
QString documentToRtf(const QTextDocument *document);

// Reads RTF into the document (replacing its content). Unknown control words and destinations
// are skipped, so are pictures in other formats (metafiles). False when the text is not RTF or
// is beyond what a remark can be (nesting, picture size): the caller shows it as plain text.
bool rtfToDocument(const QString &rtf, QTextDocument *document);

bool looksLikeRtf(const QString &text);

// A plain text as RTF text: "\\", "{" and "}" escaped, tabs and line breaks as control words,
// other characters beyond ASCII as \'xx (Windows-1252) or \uN?.
QString escapeRtfText(const QString &text);

} // namespace richtext
