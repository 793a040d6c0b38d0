#pragma once

// What the current-term page shows for the term it holds: absence buttons by the absence modes,
// the absence limit, the remark memos of the term, the lock label, the grade/points switch, the
// promotion check and the prognosis box. A pure rule; the page applies it by object name.

#include <QString>

#include "core/util/schooltypes.h"
#include "mainwindow/layoutregeln.h"

namespace mainwindow {

struct TAbschnittSeitenEingabe
{
    TSchulForm SF = sfG;
    QString SekStufe;         // "Pr", "SI", "SII"
    QString SekStufeDetail;   // "Pr", "SI", "SII-1" .. "SII-3"
    QString SekStufeKomplett; // e.g. "SII-BK"
    QString Gliederung;       // ASDSchulgliederung of the term
    QString ASDJahrgang;      // grade level of the term ("04", "EF")
    int Abschnitt = 1;
    int AbschnitteProJahr = 2;
    bool HatFoerderschwerpunkt = false;
    bool Lernstandsbericht = false;
    bool Gesperrt = false; // grade input locked
    int SumFehlStd = 0;
    int FehlstundenGrenzwert = 0;
    int FehlzeitenModusS1 = 0; // 0 typed per subject, 1 summed from the absence records
    int FehlzeitenModusS2 = 0;
    bool Ankreuzzeugnisse = false; // the term's class has tick-box certificates
    bool Punkte = false;           // "rbPunkte" checked
};

TLayoutZustand AbschnittSeiteAnpassen(const TAbschnittSeitenEingabe &e);

// The term's columns of the grade grid ("grdAktHj.<field>"): absences where they are typed per
// subject, the subject remark and the quarter grade by the settings (always at primary level), the
// Abitur subject in the qualification phase, the second teacher with team teaching.
struct TNotenSpaltenEingabe
{
    QString SekStufe;       // "Pr", "SI", "SII"
    QString SekStufeDetail; // "SI", "SII-1" .. "SII-3"
    int FehlzeitenModusS1 = 0, FehlzeitenModusS2 = 0;
    bool ZeigeFachMemo = false, QuartalsnotenZeigen = false, TeamTeaching = false;
    bool ErwNotenSI = false; // grades with tendencies below the qualification phase
};
TLayoutZustand NotenSpaltenAnpassen(const TNotenSpaltenEingabe &e);
// The grade kind the term's grade list is filtered to: "N" (no tendencies) at primary level and,
// without extended grades, below the qualification phase; "" for the whole catalogue.
QString NotenKatalogArt(const TNotenSpaltenEingabe &e);

} // namespace mainwindow
