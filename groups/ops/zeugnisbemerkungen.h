#pragma once

// Certificate remarks for a group, the filling of placeholders in remark texts, and deleting one
// kind of note or characteristic from the selection.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppenoperationen.h"

namespace groups {

// The remark kinds of the remark-kind dialog, by its index.
struct TBemerkungsArt
{
    const char *dialogText;
    const char *floskelGruppe;
    const char *maxZeichen; // setting with the length limit
    const char *spalte;
    bool inAbschnitt; // SchuelerLernabschnittsdaten (ID) or SchuelerLD_PSFachBem (Abschnitt_ID)
};
const QList<TBemerkungsArt> &BemerkungsArten();

// The new value of a remark: with keep, the old text trimmed, a point when it has none, a blank
// or CR LF, then the new text; without keep the new text.
QString BemerkungZusammensetzen(const QString &alt, const QString &neu, bool behalten, bool zeilenumbruch);

// Writes the text of kind `art` (index of BemerkungsArten) into the students' main sections of the
// call's term; an empty text removes the remarks after `leerenBestaetigen` said yes. Then fills the
// placeholders (MemoInhaltErsetzen). Grade data: students whose grades the user may change.
TLaufErgebnis ZeugnisBemerkungenEintragen(TGruppenAufruf &aufruf, int art, const QString &text, bool behalten,
                                          bool zeilenumbruch, const std::function<bool()> &leerenBestaetigen);

// The value record placeholders are filled from: field name and value, in order.
using TWertSatz = QList<QPair<QString, QVariant>>;

// One remark text with its placeholders filled: field placeholders and "$Nachname$" (the first
// field), gender groups "&Er%Sie&" by the record's Geschlecht, "$FSP1$"/"$FSP2$" from the
// record's support focuses (statistics code by ID in `foerderschwerpunkte`). `spalte` is the
// remark column itself, which is no placeholder.
QString PlatzhalterText(const QString &text, const TWertSatz &werte, const QString &spalte,
                        const QHash<qint64, QString> &foerderschwerpunkte);

// Fills the placeholders of the rows (key, text) of a remark column and writes back the rows that
// changed. Table, key and column must be one of the remark columns; the error text, empty when fine.
QString PlatzhalterErsetzen(db::Connection &c, const TWertSatz &werte,
                            const QList<QPair<qint64, QString>> &zeilen, const QString &schluessel,
                            const QString &spalte, const QString &tabelle,
                            const QHash<qint64, QString> &foerderschwerpunkte,
                            bool *letzteGeaendert = nullptr);

// The remark texts of the students' term (all of them, or only the certificate remarks).
TLaufErgebnis MemoInhaltErsetzen(TGruppenAufruf &aufruf, qint64 sja_id, bool nur_ZeugnisBem);

// Deletes one kind of note (laVermerk, key of the note kind), one school characteristic
// (laMerkmal_Schule, its short text) or one statistics characteristic (laMerkmal_ST, its key).
TLaufErgebnis Execute_VermerkeLoeschen(TGruppenAufruf &aufruf, TVMLoeschArt l_Art, const QString &l_ID);

} // namespace groups
