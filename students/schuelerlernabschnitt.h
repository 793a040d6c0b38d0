#pragma once

// The school-year sections of the current student (SchuelerLernabschnittsdaten): selects the
// section the user works in, keeps its grades, remarks and absences loaded, derives the school
// level, completes a section row before it is stored, and carries out the two bulk operations
// on sections: the new section of a class change and the deletion of all sections.

#include <QString>
#include <functional>

#include "core/tableobjects/loeschklammer.h"
#include "students/schuelerabhaengigedaten.h"

class TDM2;
class TSchuelerLeistung;
class TSchuelerLeistungsBemerkung;

// Calls from a selected section to the course catalogue beside the student records; it installs
// them, an unset one is skipped.
struct TAbschnittHost
{
    // The course lookups show the courses of the term and grade level (IDs as comma list).
    std::function<void(qint64 sjaId, const QString &jahrgangIds)> kursFilterSetzen;
};
TAbschnittHost &AbschnittHost();

class TSchuelerLernAbschnitt : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerLernAbschnitt(db::Query *query);
    ~TSchuelerLernAbschnitt() override;

    // Loads the sections of student S_ID and selects one: abschn_ID 0 by term (remembered,
    // else the student's current one), a positive abschn_ID that row, -1 none (total deletion).
    void Lese_Daten(qint64 S_ID, qint64 abschn_ID);
    void Lese_Daten(qint64 S_ID) override { Lese_Daten(S_ID, 0); }
    // Loads grades, remarks and absences of the selected section.
    void DoAfterScroll();
    void Reset();

    bool Aktiv() const { return fAktiv; }
    void setAktiv(bool on);
    // The owning student is locked.
    bool Gesperrt() const;
    QString SekStufe() const;
    QString SekStufeDetail() const;
    QString SekStufeKomplett() const;

    // All sections of the student and everything hanging on them, in one transaction (the
    // caller's when one is open). False with the message in LastMessage().
    bool AlleAbschnitteLoeschen(qint64 S_ID);
    // The section of an internal class change: the term's main section becomes the part before
    // the change and a new main section in class Klassen_ID is made. Returns the new section's
    // ID, 0 when the student has no main section in the term or a step failed.
    qint64 WechselAbschnittAnlegen(qint64 S_ID, qint64 SJA_ID, qint64 Klassen_ID,
                                   const QString &Wiederholung);

    void VorSpeichern() override;
    void NachSpeichern() override;
    // A section goes with its grades, absences, remarks and whatever else hangs on it, in one
    // transaction with the row's own delete.
    void DoBeforeDelete() override;
    void NachLoeschen() override;
    // Also the absences of the section page: a typed one is stored, an untouched new row goes;
    // false (the user stays) when one cannot be stored.
    bool ZustandPruefen() override;

    TSchuelerLeistung *Leistung() const { return fLeistung; }
    TSchuelerLeistungsBemerkung *LeistungsBemerkung() const { return fLeistungsBemerkung; }
    void setLeistung(TSchuelerLeistung *leistung) { fLeistung = leistung; }
    void setLeistungsBemerkung(TSchuelerLeistungsBemerkung *bemerkung) { fLeistungsBemerkung = bemerkung; }

    // The absence query of the section page (none: absences are not shown).
    db::Query *FehlstundenAbfrage = nullptr;
    // Takes the detail module's after-scroll of the sections and its absence query.
    void DetailModulAnbinden(TDM2 *dm2);

private:
    QString jahrgangWert(const QVariant &jahrgangId, const QString &spalte) const;
    bool sekStufeAusZeile(QString &out) const;
    void klassenlehrerAktualisieren();

    TSchuelerLeistung *fLeistung = nullptr;
    TSchuelerLeistungsBemerkung *fLeistungsBemerkung = nullptr;
    bool fAktiv = false;
    TLoeschKlammer m_loeschung;
    bool fNeuerDatensatz = false;
    TDM2 *m_dm2 = nullptr;
    qint64 fS_ID = 0;
};
