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
    // As stored, null for NULL: 0 hours and no hours are different combinations.
    QVariant Fachlehrer_ID_Orig, WStdOrig, KursartOrig;
    QString Modified = QStringLiteral("?"); // "E" once edited

    // What a save writes: no teacher, hours below 1 and no course kind as NULL.
    QVariant LehrerWert() const { return Fachlehrer_ID > 0 ? QVariant(Fachlehrer_ID) : QVariant(); }
    QVariant WStdWert() const { return WStd >= 1 ? QVariant(WStd) : QVariant(); }
    QVariant KursartWert() const { return Kursart.isEmpty() ? QVariant() : QVariant(Kursart); }
    void AlsGespeichertMerken()
    {
        Fachlehrer_ID_Orig = LehrerWert();
        WStdOrig = WStdWert();
        KursartOrig = KursartWert();
        Modified = QStringLiteral("?");
    }
};

// The combinations of the students' main sections in the term, by class and subject order.
bool NichtKursgebundeneFaecherHolen(db::Connection &con, const QList<qint64> &schueler, int sjaId,
                                    QList<TKlassenFach> &zeilen);
// Writes each edited combination ("E") into the matching rows of the permitted students of its class.
TLaufErgebnis NichtKursgebundeneFaecherBearbeiten(TGruppenAufruf &aufruf, const QList<TKlassenFach> &zeilen);

} // namespace groups
