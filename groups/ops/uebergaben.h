#pragma once

// Hand-offs of the selection to the engines of other parts of the program (promotion rules, the
// technical-college qualification, tick-box competences) and the project-course topic.

#include <QMap>
#include <QString>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppenoperationen.h"

class TSchuelerFHR;

namespace groups {

// Promotion and qualification check of the students whose grades the user may change, in the
// mode of group processing ("?"); the rules show their own messages.
TLaufErgebnis VersetzungBerechnen(TGruppenAufruf &aufruf);

// Technical-college qualification check of the selection with the given qualification object;
// its message and data flags are restored afterwards.
TLaufErgebnis FachhochschulreifePruefen(TGruppenAufruf &aufruf, TSchuelerFHR *fhr,
                                        const QMap<QString, QString> &fachgruppen);

// The fitting tick-box competences of the students' current-term sections; "Es wurden %d
// Ankreuzkompetenzen eingefügt" goes into the findings.
TLaufErgebnis AnkreuzKompetenzenEintragen(TGruppenAufruf &aufruf);
// All tick-box competences (alle) or those whose phrase is no longer active.
TLaufErgebnis AnkreuzKompetenzenLoeschen(TGruppenAufruf &aufruf, bool alle);

// The newest project-course remark (blanks and line breaks cleaned), or empty for none.
QString ProjektkursThemaBereinigen(const QString &bemerkung);
// Writes the newest non-empty project-course remark as the Abitur's project-course topic.
TLaufErgebnis ThemaProjektkurs(TGruppenAufruf &aufruf);

// The selection after a bulk change (AnsichtAktualisieren): with aaAlle the rows of the reopened
// selection query when their number differs from the list; with aaMarkiert, when a listed student
// left the query, each marked student the query still holds, once; else the list as it was.
QList<qint64> AuswahlNachAenderung(TAuswahlArt art, const QList<qint64> &abfrage, const QList<qint64> &liste,
                                   const QList<qint64> &markiert);

} // namespace groups
