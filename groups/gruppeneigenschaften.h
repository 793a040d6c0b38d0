#pragma once

// What the group engine knows of the student list as a whole (grade levels, stages, branches,
// statuses) and the tests over it. Pure functions: the engine collects the lists, the group
// window and the ribbon ask these tests.

#include <QString>
#include <QStringList>
#include <functional>

#include "core/util/schooltypes.h"

namespace groups {

// The school's frame that the tests read.
struct TSchulRahmen
{
    TSchulForm sf = sfG;
    int aktAbschnittID = 0; // the school's current term
    int aktSchuljahr = 0;
    int aktAbschnitt = 0;     // number of the current section within the school year
    int anzahlAbschnitte = 2; // sections per school year
    int anzJgsJahr = 1;       // grade-level changes per school year
    // Whether the grade-level object accepts an ASD grade level as a KAoA grade level.
    std::function<bool(const QString &asdJahrgang)> kaoaJahrgang;
};

// The lists PrepareProcesses collects; each text once, in order of first appearance.
struct TGruppenEigenschaften
{
    QStringList SekStufen;
    QStringList SekStufenFehlstd;
    QStringList Jahrgang_IDs;
    QStringList Fachklassen_IDs;
    QStringList Gliederungen;
    QStringList ASDJahrgaenge;
    QStringList Stati;
    QStringList DelStati;

    void leeren() { *this = TGruppenEigenschaften{}; }
};

// Adds the text unless the list holds it.
void EinmalAnfuegen(QStringList &liste, const QString &text);

// The stage class of the absence sums: "SI" or "SII".
QString StufeFuerFehlstunden(TSchulForm sf, const QString &stufe);
// The stage text of one row from its grade level's stage: six characters at WB and where a
// school year has two grade levels ("SII-2a"), else five ("SII-3"); no grade level: "SI".
QString StufeFuerZeile(TSchulForm sf, int anzJgsJahr, const QString &jahrgangsStufe, bool jahrgangGefunden);

bool IstASDJahrgang(const TGruppenEigenschaften &e, const QString &asdjg);
bool IstKAoAJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r);
bool IstSekStufe(const TGruppenEigenschaften &e, const QString &sek);
bool IstGliederung(const TGruppenEigenschaften &e, const QString &sgl);
bool IstZP10Jahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r);
bool IstFHRJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r);
bool IstAbiJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r);
bool IstBKAbschluss(const TGruppenEigenschaften &e, const TSchulRahmen &r);
bool MitLoeschmarkierung(const TGruppenEigenschaften &e);

// The ribbon entries "Abitur" and "BK-Abschluss" after the list was rebuilt.
struct TRibbonGruppenEintraege
{
    bool abiturSichtbar = false;
    bool bkSichtbar = false;
    QString bkCaption; // empty: leave the caption as it is
};
TRibbonGruppenEintraege RibbonGruppenEintraege(const TGruppenEigenschaften &e, const TSchulRahmen &r,
                                               bool abiGruppenprozesseGesperrt);

} // namespace groups
