#pragma once

// The student card: its tabs in order with the detail kind each tab loads, and the rules by which
// the card follows the current student (header fields, which tabs exist, whether the open tab may
// stay open). Pure functions; the window applies their state with LayoutAnwenden.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "mainwindow/layoutregeln.h"

namespace mainwindow {

// What a tab change asks of the student object.
enum class TKarteiDetail {
    Keine,        // no detail kinds (an empty set)
    Detail,       // the one kind in TKarteiSeite::detail
    AktAbschnitt, // set by the current-term pages
    Ohne          // the tab loads nothing of its own
};

struct TKarteiSeite
{
    QString name;
    QString caption;
    TKarteiDetail art;
    TSchuelerDetail detail; // only with TKarteiDetail::Detail
};

// The 18 tabs of `Kartei` in their order. The caption of tsZP10 comes from LayoutAnpassen.
const std::vector<TKarteiSeite> &KarteiSeiten();
const TKarteiSeite *KarteiSeite(const QString &name);

// The current student as far as the card header and tabs need it.
struct TKarteiEingabe
{
    TSchulForm SF = sfG;
    int Status = 2;
    QString SekStufe;       // "Pr", "SI", "SII"
    QString SekStufeDetail; // "SII-1" .. "SII-4"
    QString ASDJahrgang;
    QString ASDSchulgliederung;
    QString LSSchulform;
    bool Geloescht = false;
    bool KeineAuskunft = false;
    bool FotoVorhanden = false;
    bool HausNrZusatz = false;
    bool LetzterAbschnitt = false; // the student is in the last term of the school year
    bool SchuleHatAbiturJahrgaenge = false;
    bool HatBKAbschluss = false; // a vocational-exam object exists
    bool HatZP10 = false;        // a ZP10 object exists
    bool KAoAZeigen = false;     // the school shows KAoA for the grade level
    bool DokumentenVerwaltung = false;
    bool IstKlassenlehrer = false;

    bool IsAdmin = false;
    std::function<bool(int)> Darf; // none: no rights
    bool darf(int recht) const { return IsAdmin || (Darf && Darf(recht)); }
};

bool AbiturRelevant(const TKarteiEingabe &e);
bool ZP10Relevant(const TKarteiEingabe &e);

// Header fields, the school-focus panel and the class-teacher switches for the student.
// offeneSeite is the open tab (the grade grid shows only on the current-term tab).
TLayoutZustand SchuelerKopfAnpassen(const TKarteiEingabe &e, const QString &offeneSeite,
                                    std::map<QString, bool> *bearbeitbar = nullptr);

// Actions that follow the open tab (tab change).
TLayoutZustand KarteiChangeAktionen(const QString &offeneSeite, TSchulForm sf);

// Hides the grade grid while the card follows a new student and gives it its final visibility
// when the scope ends, also when the adaptation fails half-way.
class TNotenGitterWaechter
{
public:
    TNotenGitterWaechter(QWidget *grid, bool sichtbarAmEnde);
    ~TNotenGitterWaechter();
    TNotenGitterWaechter(const TNotenGitterWaechter &) = delete;
    TNotenGitterWaechter &operator=(const TNotenGitterWaechter &) = delete;

private:
    QPointer<QWidget> m_grid;
    bool m_sichtbar;
};

// The overview tab's level and grade display for the student.
struct TUebersichtEinstellung
{
    bool StufenwahlSichtbar = false; // cbxUebersichtSekStufe
    bool NotePunkteSichtbar = false; // cbxUebersichtNotePunkte
    int NotePunkteWahl = 0;          // reset to "Noten" when the box is hidden
    int Stufenoption = 0;            // 0 all, 2 Sek I, 3 Sek II
    bool Punkte = false;             // grade display in points
    bool AbiturSpalte = false;       // Abitur-subject column
    QString Kontextmenue;            // "pumUebersichtSII", "pumUebersichtSI" or none
};
// stufenWahl: index of "Sek I und II", "Sek I", "Sek II"; notePunkteWahl: "Noten", "Punkte".
TUebersichtEinstellung GesamtUebersichtEinstellen(const TKarteiEingabe &e, int stufenWahl,
                                                  int notePunkteWahl);

// Which tabs the student's card shows (and tsAbitur enabled or not).
TLayoutZustand KarteiTabsAnpassen(const TKarteiEingabe &e);

// What becomes of the open tab when the student changes.
enum class TSeitenPruefung {
    Bleibt,
    NeuFuellen,            // overview and qualification tabs are filled again
    ErsteSeite,            // ResetStandardPage
    IndividualOhneDetails, // tsIndivIDual, the student object loads no details
    DokumenteNeuAufbauen   // document tree rebuilt without refresh
};
TSeitenPruefung KarteiSeitePruefen(const QString &offeneSeite, const TKarteiEingabe &e);

// The tab names that end up visible, in card order, after the layout state and the student's
// state (later wins); unnamed tabs are visible, tsBWDaten never.
QStringList SichtbareKarteiSeiten(const TLayoutZustand &layout, const TLayoutZustand &schueler);

} // namespace mainwindow
