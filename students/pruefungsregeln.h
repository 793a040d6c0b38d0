#pragma once

// The examination rules of the state arrive as rule texts from the administration server
// (TDM_REST.mtblAbiInfos). Formula rules run on the program's restricted parser, SQL rules as one
// read-only SELECT. A result that is no number ends the computation with a message naming the rule
// key, so a broken rule never admits or qualifies a student.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "formula/variant.h"

namespace db {
class Connection;
class Dataset;
} // namespace db

// One row of the rule-key table: who asks for which key, with which arguments.
struct TRegelSchluessel
{
    const char *krz;
    const char *familie; // Bedingung
    const char *gruppe;  // AbiFach
    const char *form;    // "Formel", "SQL" or "Liste"
    const char *argumente;
    const char *verwendung;
};
const std::vector<TRegelSchluessel> &RegelSchluesselTabelle();

bool IstG8Pruefungsordnung(const QString &pruefOrdnung);
bool IstG9Pruefungsordnung(const QString &pruefOrdnung);
bool IstG8G9Pruefungsordnung(const QString &pruefOrdnung);

// Fetches the rule texts once per run; false when the server could not deliver them.
bool AbiInfosHolen();

// The rule text of the first matching row, empty when there is none.
QString RegelText(db::Dataset &abiInfos, const QString &bedingung, const QString &prfOrdnung,
                  const QString &abiFach, const QString &krz);
// Rule texts already found, as lines, by regulation, subject, key and condition: a run over many
// students asks for the same few while the table stays as it is.
using TRegelTexte = QHash<QString, QStringList>;
// Places the rule text in the rule buffer and in the parser; true when a row was found. With
// `texte`, a text found before is taken from there.
bool RegelLaden(const QString &prfOrdnung, const QString &abiFach, const QString &krz,
                const QString &bedingung = QStringLiteral("FHR"), TRegelTexte *texte = nullptr);

struct TRegelErgebnis
{
    bool ok = false;
    double wert = 0;
    QString meldung; // set when !ok
};

// Evaluates the rule in the parser with the arguments "%0", "%1", ...
TRegelErgebnis RegelAuswerten(const QString &krz, const std::vector<formula::Variant> &argumente);

// The reading conventions of the callers.
int RegelGerundet(double wert); // a half goes to the even neighbour
bool RegelPositiv(double wert);
QString RegelErsteDreiZeichen(double wert); // decimal comma whatever the process locale

// An SQL rule (statement, "Number" or "Boolean", column or conditions) for one student: one
// SELECT or WITH only, the student bound for the first "%0", run read-only; first row.
TRegelErgebnis SQLRegelAuswerten(db::Connection &connection, const QStringList &regel, qint64 schuelerID,
                                 const QString &krz);

// The key and leaving kind of the first regulation option of the kind ("ABI", "FHR") for the
// regulation and grade level; false when none matches.
bool AbschlussOptionSuchen(db::Dataset &optionen, const QString &pruefOrdnung, const QString &art,
                           const QString &asdJahrgang, QString &krz, QString &abgangsart);

// Writes the qualification of the first matching regulation option into the current section.
// False when a statement failed (nothing written then).
bool AbschlussAusOptionenSetzen(db::Connection &connection, db::Dataset &optionen,
                                const QString &pruefOrdnung, const QString &art, const QString &asdJahrgang,
                                qint64 schuelerID, qint64 jahrgangID, qint64 aktAbschnittID);
