#pragma once

// The school pipelines the shipped templates print from: "Schueler", "Erzieher", "EigeneSchule",
// "Lernabschnitte" and "SchuelerLeistungen" over plain queries with bound values. The guardians and
// the current term follow the current student, the grades follow the current term. Kept in one
// place so that the report data module can take its place.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace report {
class Pipeline;
}

class TdmPipelines;

namespace reports {

// Which students a run prints: the listed IDs, or one class, or (both empty) every student of the
// current term.
struct SchuelerAuswahl
{
    QList<int> ids;
    QString klasse;
    int abschnitt = 0; // the term the run prints (ID); 0: the school's current one
};

// Parses "12,15, 3" into numbers; false with a German message on anything else.
bool SchuelerIDsLesen(const QString &text, QList<int> &ids, QString *error);

class SchulBerichtsdaten
{
public:
    explicit SchulBerichtsdaten(db::Connection *connection);
    ~SchulBerichtsdaten();
    SchulBerichtsdaten(const SchulBerichtsdaten &) = delete;
    SchulBerichtsdaten &operator=(const SchulBerichtsdaten &) = delete;

    // Reads the own school and the selection's term and opens the student query on the selection.
    bool oeffnen(const SchuelerAuswahl &auswahl, QString *error);

    // All five pipelines; they stay this object's.
    QList<report::Pipeline *> pipelines() const;
    // The five print in place of the report pipelines of the same names (until the report data
    // module's handlers and calculated fields take over); this object must outlive that use.
    void vertreten(TdmPipelines &pipelines) const;
    // A further printed field of the pipeline of that name whose value comes from elsewhere (the
    // report data module's calculated fields); false when there is no such pipeline.
    bool ergaenzen(const QString &pipeline, const QString &feld, std::function<QVariant()> wert);
    int anzahlSchueler() const;
    // Letters to guardians: the guardians of all students of the run lead (in the students' order),
    // and the student follows the guardian row. Called after oeffnen.
    bool erzieherFuehren(QString *error);
    // Letters to guardians from the report data module: its guardian pipeline leads, this object
    // no longer stands in for "Erzieher", and the student (with term and grades) follows the
    // guardian row's student after the module's own change handler ran. False without that pipeline.
    bool erzieherDesModulsFolgen(TdmPipelines &pipelines);
    // Gives the module's guardian pipeline its own handler back (before that pipeline is used again).
    void erzieherLoesen();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace reports
