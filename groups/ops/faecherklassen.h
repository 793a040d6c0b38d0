#pragma once

// Subjects without course by class: the distinct combinations of class, subject, teacher, weekly
// hours and course kind in the selection's subject rows without course, and the correction of
// edited combinations in every row they stand for. The editor window shows and edits the rows.

#include <QList>
#include <QString>
#include <QVariant>

#include "groups/gruppenoperationen.h"

namespace groups {

struct TKlassenFach
{
    QString Klasse;
    int Klassen_ID = 0;
    QString FachKrz;
    int Fach_ID = 0;
    int Fachlehrer_ID = 0; // 0: none
    int WStd = 0;          // 0: none
    QString Kursart;
    int Fachlehrer_ID_Orig = 0;
    int WStdOrig = 0;
    QString KursartOrig;
    QString Modified = QStringLiteral("?"); // "E" once edited
};

// The combinations of the students' main sections in the term, by class and subject order.
bool NichtKursgebundeneFaecherHolen(db::Connection &con, const QList<qint64> &schueler, int sjaId,
                                    QList<TKlassenFach> &zeilen);
// Writes each edited combination ("E") into the matching rows of the permitted students of its class.
TLaufErgebnis NichtKursgebundeneFaecherBearbeiten(TGruppenAufruf &aufruf, const QList<TKlassenFach> &zeilen);

} // namespace groups
