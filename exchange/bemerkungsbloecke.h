#pragma once

// Reads the remark files line by line: head lines in the "|" format, each followed by a block
// of text lines between a line "<V>" and a line "</V>" (both exactly so). Needs no database,
// so that it can be fuzzed alone.

#include <QString>
#include <QStringList>

namespace importtext {

class TBemerkungsBlockLeser
{
public:
    enum Art {
        Kopf,        // a head line (outside a block)
        BlockAnfang, // "<V>"
        Text,        // a text line inside a block
        BlockEnde    // "</V>": the block's lines are in Zeilen() until the next line is read
    };

    // What the next line of the file is.
    Art Zeile(const QString &zeile);
    bool ImBlock() const { return FImBlock; }
    const QStringList &Zeilen() const { return FZeilen; }

    // Whether any line from `ab` on is exactly "<V>".
    static bool HatBloecke(const QStringList &zeilen, int ab = 1);
    // The stored text: every line followed by CR LF, the last one too.
    static QString Bemerkung(const QStringList &zeilen);

private:
    bool FImBlock = false;
    bool FEndeGelesen = false;
    QStringList FZeilen;
};

} // namespace importtext
