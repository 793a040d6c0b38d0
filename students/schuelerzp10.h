#pragma once

// The central examination at the end of year 10: one row per student, section and subject
// (SchuelerZP10) with previous, written, oral and final grade. The object refuses changes of a
// locked student, fills the rows from the grades of a section and copies the final grades back
// into the grades of the school's current section. Each of these runs in one transaction.

#include <QChar>
#include <QString>

#include "students/schuelerabhaengigedaten.h"

class TSchuelerZP10 : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerZP10(db::Query *query);

    void Lese_Daten(qint64 s_ID) override;
    void VorBearbeitung() override; // SperrePruefen
    void DoBeforeDelete() override; // SperrePruefen
    void VorSpeichern() override;
    // Deletes the current row and reopens.
    void Loeschen() override;
    // Every row of the student in every section; the caller refreshes.
    bool AllesLoeschen(qint64 S_ID);

    // Builds or updates the student's rows from the grades of section sja_id. NotenArt: 'V'
    // previous grades, 'K' written-exam grades, 'A' final grades, 'F' subjects only. pruefungsArt
    // "ZP10" or "ZK". The object keeps showing the student it showed. False when nothing was
    // written (after the message).
    bool Aktualisiere_Daten(qint64 s_ID, qint64 sja_id, bool leeren, QChar NotenArt,
                            const QString &pruefungsArt);
    // Copies the final grades into the grades of the school's current section, when the student
    // is not locked and the grade rule allows it; false when nothing was written.
    bool InLeistungsdatenUebernehmen(qint64 s_id);

    // The grade column of a kind (empty for 'F' and unknown kinds).
    static QString NotenSpalte(QChar NotenArt);

    // Before insert, edit and delete of a row: refuses a locked student (with the message) and a
    // failing state check of the student object; everything passes in total deletion.
    bool SperrePruefen();

private:
};
