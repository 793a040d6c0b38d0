#pragma once

// The declaration text of a report-script function read once: kind, name, parameters with their
// types and "var"/"const" marks, and the result type. The call bridge converts arguments by it.

#include <QString>
#include <optional>
#include <vector>

namespace reports::skript {

enum class Typ {
    Keiner,     // a procedure's result
    Text,       // String, string
    Ganzzahl,   // Integer, integer (32 bits)
    Wahrheit,   // Boolean
    Zeichen,    // Char: one UTF-16 unit
    Datum,      // DateTime, Datetime, TDateTime: day numbers since 30.12.1899
    Gleitzahl,  // double
    Farbe,      // TColor: blue-green-red integer
    Liste,      // TStrings, TStringList: a list handle
    DbPipeline, // TppDBPipeline: a pipeline handle bound to a data set
    Pipeline,   // TppDataPipeline: any pipeline handle
    Bericht,    // TppReport: the report or a subreport
    RichText,   // TppCustomRichText: a component handle
    Schrift,    // TFont: a component handle, meaning its font
};

// True for the types passed as handles of the run.
bool IstObjektTyp(Typ typ);

struct SignaturParameter
{
    QString name;
    QString typText; // as written
    Typ typ = Typ::Text;
    bool var = false;
    bool konstant = false;
};

class Signatur
{
public:
    // Null with a German message when the text is no declaration of the supported form.
    static std::optional<Signatur> lesen(const QString &text, QString *fehler = nullptr);

    bool istFunktion = false; // "function": a result; "procedure": none
    QString name;             // the name inside the declaration
    std::vector<SignaturParameter> parameter;
    QString ergebnisText; // as written; empty for a procedure
    Typ ergebnis = Typ::Keiner;

    int anzahl() const { return int(parameter.size()); }
    // Where the platform keeps a function's result: after the last parameter (0 without any).
    int ergebnisPosition() const { return anzahl(); }
    int varAnzahl() const;
};

// The type of a type name, without regard to case; null when unknown.
std::optional<Typ> TypAusName(const QString &name);

} // namespace reports::skript
