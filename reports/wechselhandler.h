#pragma once

// The course choice of a print run and the subject list of the course students' grades. The
// choice dialog registers itself here; a program without one (tessil-report) answers it from its
// options, and a run that needs it while none is there ends with a message.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TdmReports;

namespace reports {

// IDs of the chosen courses; false when the user cancelled.
using TKursAuswahl = std::function<bool(TdmReports &dm, QList<int> &kursIds)>;
// An empty function removes the choice.
void KursAuswahlRegistrieren(TKursAuswahl auswahl);
bool KursAuswahlRegistriert();

// Whether a template with this main pipeline and these active data sets walks chosen courses.
bool VorlageBrauchtKurswahl(const QString &mainPipeline, const QStringList &activeDatasets);
// Asks for the courses, puts qryKurse on them and brings the first course's details along.
// False when cancelled (error left empty) or when no choice is available (error says so).
bool KurseFuerVorlageWaehlen(TdmReports &dm, QString *error);
// qryKurse on exactly these courses (ordered by grade level, subject and name).
bool KurseSetzen(TdmReports &dm, const QList<int> &kursIds);

// The stored subject list of the course students ('D','M','E', quotes doubled inside) back to
// its codes; false for anything else.
bool KursSchuelerFaecherLesen(const QString &liste, QStringList &codes);

} // namespace reports
