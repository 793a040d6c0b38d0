#pragma once

// The teachers (table K_Lehrer): the filtered teacher list of pick lists and filters, the rows a
// new teacher needs, the clean-up when one is deleted, the copy of one teacher's data onto
// another, the photo and the weekly teaching hours of a term.

#include <QString>
#include <memory>
#include <vector>

#include "core/tableobjects/basisobjekt.h"

class QWidget;

namespace masterdata {
class TLoeschTransaktion;
}

// Groups grade rows by class and subject (or by course) and counts each group with the average
// hours of its rows, so that a lesson taught to a whole class counts once.
class TLehrerStundenManager
{
public:
    void Add(const QString &Klasse, int Kurs_ID, int Wochenstd, int Fach_ID);
    double WochenstdSumme() const;
    void Reset() { FUnterrichtsDaten.clear(); }

private:
    struct TUnterrichtsInfo
    {
        QString Klasse;
        int Kurs_ID = 0;
        int Fach_ID = 0;
        int AnzSchueler = 0;
        int Wochenstd = 0;
    };
    std::vector<TUnterrichtsInfo> FUnterrichtsDaten;
};

class TLehrer : public TBasisObjekt
{
public:
    explicit TLehrer(db::Query *query = nullptr);
    ~TLehrer() override;

    void Filtern(bool nurSichtbare, bool nurLehrkraefte);
    bool Lese_Alle_Daten() override;
    // Before the teacher editor is shown: the statistics database of the private statistics
    // folder is connected unless one is connected already.
    void Bearbeiten() override;
    // The weekly teaching hours of the current teacher in a term.
    double UnterrichtsStunden(int SJA_ID);
    // The same with the school's lesson length in minutes (0: 45), read once for a run over all.
    double UnterrichtsStunden(int SJA_ID, int dauerUnterrichtseinheit);
    // Copies teacher Copy_ID's data onto the current teacher (one transaction); false on failure.
    bool DatenKopieren(int Copy_ID);
    // Stores an image file as the current teacher's photo; false when nothing was stored.
    bool FotoLaden(const QString &fileName);
    // Shows the stored photo in the photo viewer, changeable with the photo right; false when
    // there is no readable photo.
    bool FotoSeparatZeigen(QWidget *parent = nullptr);

    void DoNewRecord() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeEdit() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

    // Extra teachers' hours count as well (also when the school option "TeamTeaching" is on).
    bool TeamTeaching = false;
    // Longest edge of a stored photo in pixels; 0: the setting of the program.
    int MaxFotoKante = 0;
    QString StatistikFehlerIDs;
    QString StatistikFehlerIgnorieren;

private:
    // The consent and term rows of a teacher just inserted.
    void NeuenLehrerErgaenzen();

    bool FNeu = false;
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
    std::unique_ptr<db::Query> FStundenZeilen; // the grade rows of the hours, kept for the next teacher
};

TLehrer *LehrerObjekt();
