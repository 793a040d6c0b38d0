#pragma once

// The program's own functions for the scripts of report templates. Each family file registers its
// entries while static objects are initialised; the start module of the report functions makes
// the family states (grade texts, placeholders) at program start and frees them at the end; every
// report run copies the entries into the registry its scripts see.
//
// A function is stateless: it reads its arguments by position (already converted to the declared
// types of its signature), writes "var" parameters back with setzen() and returns the result of a
// "function" (a procedure's return value is ignored). Errors are thrown as the formula
// interpreter's exceptions (formula/parsererrors.h) and end the script with their message.
//
//   const bool registriert = skript::FunktionenRegistrieren({
//       {"TZensurKlartextFunction", "ZensurToStr", skript::Kategorie::KelvAllgemein,
//        "function ZensurToStr(aZensur: String): String;",
//        [](skript::Aufruf &a) { return formula::Variant(ZensurKlartext(a.text(0))); }},
//   });

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "formula/variant.h"

class QWidget;

namespace db {
class Dataset;
}
namespace report {
class Pipeline;
class Renderer;
struct Component;
struct FontStyle;
struct ReportBody;
struct Template;
} // namespace report

class TdmPipelines;
class TdmReports;
namespace reports {
class TRepOrtPrinter;
} // namespace reports

namespace reports::skript {

enum class Kategorie { KelvAllgemein, KelvTessil, EingabeUndAuswahl, Hilfsfunktionen, Datenquellen };

// "Kelv-Allgemein", "Kelv-Tessil", "Eingabe und Auswahl", "Hilfsfunktionen", "Funktionen für Datenquellen".
QString KategorieText(Kategorie kategorie);

// A report or one of its subreports, as a TppReport argument names it.
struct BerichtsTeil
{
    report::Template *vorlage = nullptr; // always set
    report::ReportBody *rumpf = nullptr; // the main body or the subreport's body
    report::Component *subreport = nullptr; // the subreport component; null for the report itself
};

// What a function may reach during one report run. Fields stay null where the caller has none
// (a script checked in the designer, a unit test): functions that need them fail with a message.
class Lauf
{
public:
    Lauf();
    ~Lauf(); // every handle of the run goes stale
    Lauf(const Lauf &) = delete;
    Lauf &operator=(const Lauf &) = delete;

    report::Renderer *renderer = nullptr;
    report::Template *vorlage = nullptr; // the run's own copy of the template (renderer->layout())
    ::TdmReports *daten = nullptr;         // the report data module
    ::TdmPipelines *pipelines = nullptr;   // the report pipelines, when the printer has them
    TRepOrtPrinter *drucker = nullptr;
    QWidget *dialogParent = nullptr;

    // Handles of the objects scripts pass to functions (formula::ObjectTable), valid until the run
    // ends. The objects stay the caller's; a list handed to the script belongs to the run.
    qint32 pipelineVeroeffentlichen(report::Pipeline *pipeline);
    qint32 komponenteVeroeffentlichen(report::Component *komponente);
    qint32 berichtVeroeffentlichen(const BerichtsTeil &bericht);
    qint32 listeUebergeben(const QStringList &zeilen);

    // Points at this run until it ends (null afterwards): what the functions of a run's registry hold,
    // so that a call after the run fails with a message instead of reaching a freed run.
    std::shared_ptr<Lauf *> anker() const { return m_anker; }

private:
    std::vector<qint32> m_handles;
    std::shared_ptr<Lauf *> m_anker;
};

// What a handle of a run stands for; Keins for anything else (a stale handle, a number, a text).
enum class ObjektArt { Keins, Pipeline, Komponente, Bericht, Liste };
ObjektArt ArtVon(const formula::Variant &wert);
// The lines of a list handle (ArtVon gave Liste).
QStringList ListenZeilen(const formula::Variant &wert);

class Signatur;

// One call: the argument values in declared order, converted to the declared types.
class Aufruf
{
public:
    Aufruf(Lauf &lauf, std::vector<formula::Variant> &werte, const Signatur *signatur = nullptr);

    Lauf &lauf() const { return m_lauf; }
    int anzahl() const { return int(m_werte.size()); }
    const formula::Variant &wert(int i) const;

    QString text(int i) const;    // String, also a TStrings handle read as its lines joined by CR LF
    qint32 zahl(int i) const;     // Integer
    bool wahr(int i) const;       // Boolean
    QChar zeichen(int i) const;   // Char (empty text: QChar())
    double datum(int i) const;    // DateTime: days since 30.12.1899, the time as the fraction
    double gleitzahl(int i) const; // double
    qint32 farbe(int i) const;    // TColor: blue-green-red

    // Object arguments are handles; a stale handle or one of another kind throws "Invalid object
    // reference".
    QStringList liste(int i) const;             // TStrings/TStringList
    report::Pipeline *pipeline(int i) const;    // TppDataPipeline, TppDBPipeline
    db::Dataset *datenmenge(int i) const;       // TppDBPipeline: its data set (none: error)
    report::Component *komponente(int i) const; // TppCustomRichText and other components
    report::FontStyle *schrift(int i) const;    // TFont: the font of the component passed
    BerichtsTeil bericht(int i) const;          // TppReport

    // Writes a "var" parameter back into the script's variable.
    void setzen(int i, const formula::Variant &wert);

private:
    Lauf &m_lauf;
    std::vector<formula::Variant> &m_werte;
    const Signatur *m_signatur;
};

using Koerper = std::function<formula::Variant(Aufruf &)>;

struct Funktion
{
    const char *klasse;   // TZensurKlartextFunction
    const char *name;     // the script name of the registry
    Kategorie kategorie;
    const char *signatur; // the declaration text exactly as the registry gives it
    Koerper koerper;
};

// Adds entries to the program's registry (static initialisation); returns true so that the caller
// can keep the result in a namespace-scope constant.
bool FunktionenRegistrieren(std::initializer_list<Funktion> funktionen);
// Family state made at program start and freed at its end, in registration order.
bool FamilienZustandRegistrieren(void (*anlegen)(), void (*freigeben)());

// The start module: every family state made in registration order, freed in reverse.
void FamilienZustaendeAnlegen();
void FamilienZustaendeFreigeben();

// Every registered entry, in registration order.
const std::vector<Funktion> &Funktionen();
// The entry of a script name, without regard to case; null when unknown.
const Funktion *FunktionSuchen(const QString &name);

} // namespace reports::skript
