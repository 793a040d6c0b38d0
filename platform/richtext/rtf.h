#pragma once

#include <QString>

class QTextDocument;

namespace richtext {

// The RTF the rich-text editor stores: fonts, sizes, colours, bold, italic, underline,
// paragraph alignment, bullet and numbered paragraphs; texts in Windows-1252 with \u escapes
// for other characters, so Windows clients read the same text.
QString documentToRtf(const QTextDocument *document);

// Reads RTF into the document (replacing its content). Unknown control words and destinations
// are skipped. False when the text is not RTF.
bool rtfToDocument(const QString &rtf, QTextDocument *document);

bool looksLikeRtf(const QString &text);

} // namespace richtext
