#pragma once

// The vocational leaving examination of the current student at BK and SB schools: one row per
// student and section (SchuelerBKAbschluss) and one per examination subject (SchuelerBKFaecher).
// The subject rows are built from the grades of a chosen section, or for the vocational Abitur
// from the Abitur subject rows; the provisional final grades follow the rules of the branch.
// Every user action runs in one transaction: a failure leaves nothing half-written.

#include <QString>
#include <functional>

#include "students/schuelerabhaengigedaten.h"

namespace db {
class Connection;
}

// The subject properties by branch and vocational class. The master data installs its subject
// properties here (it builds on the student objects, so they cannot include it); without them a
// subject counts as not written and names no practical subject.
class TBKFachEigenschaften
{
public:
    virtual ~TBKFachEigenschaften() = default;
    virtual void GliederungFachklasseSetzen(const QString &gliederung, int fachklasse_ID) = 0;
    virtual bool SchriftlichAB(int fach_ID) = 0;
    virtual bool SchriftlichBB(int fach_ID) = 0;
    virtual QString ZeugnisBez(int fach_ID) = 0;
};
using TBKFachEigenschaftenQuelle = std::function<TBKFachEigenschaften *(db::Connection &connection)>;
void SetBKFachEigenschaften(TBKFachEigenschaftenQuelle quelle);

// What the provisional final grades of one subject row come to.
struct TBKZwischenNote
{
    enum Art { Leeren, Unveraendert, Setzen };
    Art art = Unveraendert;
    QString NoteAbschluss;   // set with Setzen
    QString NoteAbschlussBA; // set with Setzen
};

class TSchuelerBKFaecher : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerBKFaecher(db::Query *query);

    void Lese_Daten(qint64 s_ID) override;
    void VorBearbeitung() override; // SperrePruefen
    void DoBeforeDelete() override; // SperrePruefen
    void VorSpeichern() override;
    // Deletes the current row and reopens.
    void Loeschen() override;
    bool AlleZeilenLoeschen(qint64 s_id);

    // Builds the subject rows of the student from the grades of section sja_id (hol_Art 1: from
    // the Abitur subject rows); leeren deletes the old rows first.
    bool Aktualisiere_Daten(qint64 s_ID, qint64 sja_id, int hol_Art, bool leeren);
    // The vocational Abitur: subject rows from the Abitur subjects, the practical grade from the
    // current section.
    bool AusAbiturFaechernHolen(qint64 s_ID, qint64 sja_id);
    // Provisional final grades of every subject row; sgl is the branch of the current section.
    bool ZwischenNotenBerechnen(qint64 s_ID, const QString &sgl);
    bool ZwischenNotenInAbschlussNoten(qint64 s_ID);

    // The rule of one row (previous, written and oral grade, the row's written flags).
    static TBKZwischenNote ZwischenNote(const QString &sgl, const QString &vornote,
                                        const QString &schriftlich, const QString &muendlich,
                                        const QString &fachSchriftlich, const QString &fachSchriftlichBA);
    // Branches C01 and C03: by the written flags the school or the vocational final grade takes
    // the better of average and previous grade.
    static void ZwischenNotenC01C03(double h, double v, const QString &fachSchriftlich,
                                    const QString &fachSchriftlichBA, double &F, double &FB);
    // The previous grade of a vocational-Abitur subject from the points of 13/1 and 13/2.
    static QString VornoteAusPunkten(const QString &p13_1, const QString &p13_2);

    // Before insert, edit and delete of a row: refuses a locked student (with the message) and a
    // failing state check of the student object; everything passes in total deletion.
    bool SperrePruefen();

private:
    bool abiturFaecherEinfuegen(qint64 s_ID, qint64 sja_id, TBKFachEigenschaften *eigenschaften);
    bool noteFachpraxisSetzen(qint64 s_ID, TBKFachEigenschaften *eigenschaften);
    void neuOeffnen();
};

class TSchuelerBKAbschluss : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerBKAbschluss(db::Query *query);

    // Loads the student's rows and creates the row of the current section when there is none
    // (not while the student is deleted entirely); then the subject rows.
    void Lese_Daten(qint64 s_id) override;
    // Fetches the exam data of a section: with Jahr_abfragen the user picks it, else the section
    // of the student's row. False when nothing was written.
    bool Aktualisiere_Daten(qint64 s_id, int hol_Art, bool Jahr_abfragen, bool Faecher_leeren);
    bool AllesLoeschen(qint64 s_id);

    TSchuelerBKFaecher *fBKFaecher = nullptr;
    bool MeldungenZeigen = true;

    // The section choice of the window ("Abschnitt auswählen"): the chosen term, 0 or less for none.
    using TAbschnittWahl = std::function<qint64(qint64 schuelerID)>;
    static void setAbschnittWahl(TAbschnittWahl wahl);
};
