#pragma once

// Pieces the four files for the state programmes share: the checks before a run (right, folder,
// existing file), the gender texts, the quoted text field and the writing in Windows-1252 with
// CR LF through a save file, so that a failed run leaves no half-written file.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
}

namespace programme {

// Right 42 (exporting student data) of the signed-in user; administrators always. Without a
// signed-in user the export is refused.
bool DarfExportieren();
inline const QString &KeinRechtText()
{
    static const QString t = QStringLiteral("Sie haben keine Berechtigung für diese Funktion.");
    return t;
}

// "Das Verzeichnis <folder> existiert nicht" (with "!" where the dialog says so) for an empty or
// missing folder; empty when the folder exists.
QString OrdnerFehler(const QString &ordner, bool ausrufezeichen);
// The folder with a trailing separator followed by the name.
QString DateiImOrdner(const QString &ordner, const QString &name);
// "Die Datei %s existiert bereits.\nSoll die Datei überschrieben werden?"
QString UeberschreibenFrage(const QString &datei);

// "m" for 3, "w" for 4; with divers also "d" for 5 and "oA" for 6; every other code none.
QString GeschlechtText(const QVariant &code, bool divers);
// A text field: in double quotes, inner double quotes doubled; empty gives two double quotes.
QString TextFeld(const QString &text);

// The value of a text column as it came (NULL stays an invalid QVariant), the same on every backend.
QVariant TextWert(const QVariant &v);

// The text with every character that Windows-1252 lacks replaced by its base letters ("Ć" gives
// "C", "ǅ" gives "Dz"), or by "?" when it has none: one foreign name must not stop a whole file.
QString Windows1252Text(const QString &text);
// Writes the lines in Windows-1252 (through Windows1252Text), each followed by CR LF. False with a
// German message.
bool DateiSchreiben(const QString &datei, const QStringList &zeilen, QString *fehler);
// The same for a text whose lines end with CR LF (as WriteCsvValue writes them).
bool TextSchreiben(const QString &datei, const QString &text, QString *fehler);

// Progress of a run (done, total); optional.
using TFortschritt = std::function<void(int, int)>;

} // namespace programme
