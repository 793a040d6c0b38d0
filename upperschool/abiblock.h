#pragma once

// Admission block I, examination block II, the points of one subject and the final grade. The
// course-choice checker hands its subject table, exam rows and student data to these functions;
// results go into its result record.

#include <QString>
#include <QStringList>
#include <vector>

#include "upperschool/abiturbelegpruefer.h"

namespace upperschool::abiblock {

// Colours, blue-green-red from the left; green (kFarbeGruen) is the start value of the record.
constexpr int kFarbeRot = 0x0000FF;
constexpr int kFarbeGelb = 0x00FFFF;
// Shown as "no points"; the usual window background, white.
constexpr int kFarbeFenster = 0xFFFFFF;

inline const QString kMeldungPunktsummeI =
    QStringLiteral("Die Punktsumme der markierten Kurse muss >= 200 sein.");
inline const QString kMeldungDefiziteI = QStringLiteral("Defizitanzahl in Block I überschritten.");

// What block I reads besides the subject table.
struct TBlockIRahmen
{
    QString schulform;
    QString gliederung;
    bool markiert_FA = false; // Berufskolleg: project work marked
    int punkte_FA = 0;
};

void Block_I_Berechnen(const std::vector<TFachZeile> &faecher, const TBlockIRahmen &rahmen, TAbiturRec &erg,
                       QStringList &meldungen);
// Writes MdlZusatzPruefung into the exam rows.
void Block_II_Berechnen(std::vector<TAbiturDatenZeile> &abiDaten, const TSchuelerBelegdaten &schueler,
                        TAbiturRec &erg);
void PunktsummeFuerFachBerechnen(const std::vector<TFachZeile> &faecher,
                                 const std::vector<TAbiturDatenZeile> &abiDaten, const QString &bll_art,
                                 int fach_id, TPunktsummenModus ps_modus, int &punktsumme,
                                 double &durchschnitt);
// Weighted points of one exam row; mdlImmer counts a missing oral result as 0 points.
int AbiturPunkte(const TAbiturDatenZeile &z, const QString &bll_art, bool mdlImmer);
QString FehlendeLeistungText(const TAbiErgebnisMenge &ergebnisse);
bool DefiziteBKZulaessig(int kurse, int defizite, int lk_defizite);
double Abiturnote(int punkte);
// richtung -1 towards fewer points, +1 towards more.
int Punktabstand(int punkte, int richtung, double note);

} // namespace upperschool::abiblock
