#pragma once

// The student object graph: every detail object on its query with table, link field, required
// and init fields and owner, then the current-student object AktSchueler. Built once at sign-in
// (SchuelerObjekteErzeugen) and freed at program end (SchuelerObjekteFreigeben).
//
// Classes of later parts register themselves per object kind, next to the class:
//
//   TESSIL_SCHUELER_OBJEKT(LernAbschnitt, TSchuelerLernAbschnitt);
//
// A kind nobody registered is made as a plain TSchuelerAbhaengigeDaten; the examination objects
// (FHR, Abitur, BKAbschluss, ZP10 and their subject objects) are left out until registered.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "students/schuelerabhaengigedaten.h"

namespace db {
class Query;
}

class TSchueler;

// The objects by kind name ("ErzieherAdresse", "LernAbschnitt", "Leistungen", ...).
using TSchuelerObjektGraph = QHash<QString, TSchuelerAbhaengigeDaten *>;

struct TSchuelerObjektArt
{
    std::function<std::unique_ptr<TSchuelerAbhaengigeDaten>(db::Query *query)> erzeugen;
    // Optional: wires the object to others once the graph is built (children, mirrors).
    std::function<void(TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &graph)> verbinden;
    // Optional, section object only: loads the sections of a student, selecting the given one
    // (0: the default).
    std::function<void(TSchuelerAbhaengigeDaten &objekt, qint64 schuelerID, qint64 abschnittID)>
        abschnittLesen;
};

// Registers (or replaces) the class of an object kind; true, for use at static initialisation.
bool SchuelerObjektRegistrieren(const QString &art, TSchuelerObjektArt eintrag);
const TSchuelerObjektArt *SchuelerObjektArt(const QString &art);

// The kinds of the graph in creation order (children before their owners).
QStringList SchuelerObjektArten();

// Builds the graph on DM1/DM2 (or the given student query for tests: the detail queries are then
// those of the central module and of DM2). Sets AktSchueler.
void SchuelerObjekteErzeugen();
// Frees the graph and AktSchueler.
void SchuelerObjekteFreigeben();
// The objects of the built graph by kind (empty before sign-in).
const TSchuelerObjektGraph &SchuelerObjekte();

namespace formula {
class TExParser;
}

// The program-wide formula parser (its registry in the restricted profile: rule texts come from
// outside) and the rule buffer; made at program start, before any sign-in.
formula::TExParser *SchuelerParser();
QStringList &Regelpuffer();
// A parser of the same registry that keeps the given rule text compiled: a run over many students
// compiles each rule text once. Null before program start.
formula::TExParser *SchuelerRegelParser(const QStringList &regel);
void SchuelerProgrammStart();
// Program end: parser and registry, rule buffer, the student object, the detail objects, the
// description of the standard condition.
void SchuelerProgrammEnde();

#define TESSIL_SCHUELER_OBJEKT_CAT2(a, b) a##b
#define TESSIL_SCHUELER_OBJEKT_CAT(a, b) TESSIL_SCHUELER_OBJEKT_CAT2(a, b)
#define TESSIL_SCHUELER_OBJEKT(Art, Klasse)                                                                  \
    [[maybe_unused]] static const bool TESSIL_SCHUELER_OBJEKT_CAT(tessilSchuelerObjekt_, __COUNTER__) =      \
        ::SchuelerObjektRegistrieren(QStringLiteral(#Art),                                                   \
                                     {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {    \
                                          return std::make_unique<Klasse>(query);                            \
                                      },                                                                     \
                                      {},                                                                    \
                                      {}})
