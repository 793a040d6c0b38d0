#include "upperschool/abiblock.h"

#include <algorithm>
#include <cmath>

#include "core/util/schoolfunctions.h"
#include "upperschool/abiergebnisverwalter.h"

namespace upperschool::abiblock {

namespace {

bool blockIstEinesVon(const QString &s, std::initializer_list<const char *> werte)
{
    for (const char *w : werte)
        if (s == QLatin1String(w))
            return true;
    return false;
}

// Allowed number of block-I courses per school form and branch.
std::pair<int, int> blockKursbereich(const QString &schulform, const QString &gliederung)
{
    if (blockIstEinesVon(schulform, {"GY", "GE"}))
        return {35, 40};
    if (schulform == QLatin1String("BK"))
        return {32, 40};
    if (schulform == QLatin1String("WB"))
        return gliederung == QLatin1String("KL") ? std::pair{28, 34} : std::pair{16, 24};
    return {0, 0};
}

} // namespace

// In subjects 1 to 3 the written result counts twice and the oral once. Written 8 and oral 11 with
// weight 4 give (16 + 11) * 4 / 3 = 36. Without an oral result the written 8 gives 32, or 21 when
// mdlImmer is set, because the missing oral then enters as 0.
int AbiturPunkte(const TAbiturDatenZeile &z, const QString &bll_art, bool mdlImmer)
{
    const int w = bll_art == QLatin1String("K") ? 5 : 4;
    const int abi = z.AbiPruefErgebnis.value_or(0);
    if (z.Abiturfach >= 1 && z.Abiturfach <= 3 && (mdlImmer || z.MdlPruefErgebnis))
        return int(RoundToDecimals(0, (2.0 * abi + z.MdlPruefErgebnis.value_or(0)) * w / 3.0));
    return abi * w;
}

bool DefiziteBKZulaessig(int kurse, int defizite, int lk_defizite)
{
    // More than three advanced-course deficits fail on their own, however many courses were taken.
    if (lk_defizite > 3)
        return false;
    if (kurse <= 32)
        return defizite <= 6;
    if (kurse <= 37)
        return defizite <= 7;
    return defizite <= 8;
}

// The formula falls by one tenth every 18 points: 301 to 318 give 3.9, 500 gives 2.8. From 841
// points on it would drop below 1.0, hence the fixed 1.0 from 823 upwards.
double Abiturnote(int punkte)
{
    if (punkte == 300)
        return 4.0;
    if (punkte < 300)
        return 4.1;
    if (punkte >= 823)
        return 1.0;
    // The 0.01 lifts exact tenths that binary rounding left just below a whole number, such as 318
    // points (39 before the division). It cannot raise a wrong grade, since one point moves the
    // value by 1/18, about 0.056.
    return std::floor(10.0 * (17.0 / 3.0 - punkte / 180.0) + 0.01) / 10.0;
}

// The result is signed. For 500 points and grade 2.8 it is 17 upwards (517 gives 2.7) and -2
// downwards (498 gives 2.9). Below 300 points the direction is ignored and the distance to passing
// returned. The exact comparison needs a note that came from Abiturnote itself.
int Punktabstand(int punkte, int richtung, double note)
{
    if (punkte == 300)
        return 1;
    if (punkte < 300)
        return 300 - punkte;
    int f = punkte;
    // Every grade is reached within 20 points; the bound only guards a direction of 0.
    for (int schritte = 0; Abiturnote(f) == note && schritte < 1000; ++schritte)
        f += richtung;
    return f - punkte;
}

QString FehlendeLeistungText(const TAbiErgebnisMenge &ergebnisse)
{
    QString text = QStringLiteral("Abiturleistungen unvollständig: ");
    // Block_II_Berechnen sets aeKlausurFehlt along with aeLKKlausurFehlt, so the narrower flag has
    // to be tested first.
    if (ergebnisse.contains(aeLKKlausurFehlt))
        text += QStringLiteral("LK-Klausurergebnisse");
    else if (ergebnisse.contains(aeKlausurFehlt))
        text += QStringLiteral("Klausurergebnisse");
    else if (ergebnisse.contains(aeViertesFachFehlt))
        text += QStringLiteral("mündliche Prüfungen");
    return text;
}

void Block_I_Berechnen(const std::vector<TFachZeile> &faecher, const TBlockIRahmen &rahmen, TAbiturRec &erg,
                       QStringList &meldungen)
{
    int gewichteteKurse = 0;
    int punkte = 0;
    for (const TFachZeile &z : faecher) {
        for (int h = 3; h <= 6; ++h) {
            // A missing mark becomes -1 so that it is not counted as a course with 0 points. That
            // count comes before the marking test and so includes unmarked courses.
            const int p = z.PU[h].value_or(-1);
            if (p == 0)
                ++erg.Kurszahl_I_0_Pkt;
            if (z.MA[h] != QLatin1String("+"))
                continue;
            ++erg.Kurszahl_I;
            if (z.KA[h] != QLatin1String("LK")) {
                ++erg.Kurszahl_I_GK;
                erg.Punktsumme_GK += p;
                gewichteteKurse += 1;
                punkte += p;
            } else {
                // An advanced course counts twice in the weighted sums but once in Kurszahl_I,
                // which the range and deficit checks use. Eight advanced and 27 basic courses are
                // 35 courses with weight 43.
                erg.Kurszahl_I_LK += 2;
                erg.Punktsumme_LK += 2 * p;
                gewichteteKurse += 2;
                punkte += 2 * p;
                if (p < 5)
                    ++erg.LK_Defizite_I;
            }
            if (p < 5)
                ++erg.Defizite_I;
        }
        if (rahmen.schulform == QLatin1String("BK") && z.MA_FA == QLatin1String("+")) {
            const int pfa = z.PU_FA.value_or(0);
            ++erg.Kurszahl_I;
            ++erg.Kurszahl_I_GK;
            // The project work weighs as two courses in the average but raises Kurszahl_I by one.
            gewichteteKurse += 2;
            punkte += 2 * pfa;
            if (pfa == 0)
                ++erg.Kurszahl_I_0_Pkt;
        }
    }

    const auto [minKurse, maxKurse] = blockKursbereich(rahmen.schulform, rahmen.gliederung);
    const bool imBereich = erg.Kurszahl_I >= minKurse && erg.Kurszahl_I <= maxKurse;
    if (imBereich && gewichteteKurse > 0) {
        // Scales to 40 courses whatever the weight: 344 points over weight 43 give 344 * 40 / 43 =
        // 320, with an average of 8.0.
        erg.Punktsumme_I = int(RoundToDecimals(0, punkte * 40.0 / gewichteteKurse));
        erg.Durchschnitt_I = RoundToDecimals(2, double(punkte) / gewichteteKurse);
    } else if (rahmen.schulform == QLatin1String("BK")) {
        // BK gets its point sum even outside the course range, but no average; the range failure
        // is still flagged below.
        erg.Punktsumme_I = gewichteteKurse > 0 ? int(RoundToDecimals(0, punkte * 40.0 / gewichteteKurse)) : 0;
    }

    // A sum of 0 means nothing was calculated, so it only gets the neutral colour and no
    // aePunktsummeI.
    if (erg.Punktsumme_I == 0) {
        erg.Farbe_Punktsumme_I = kFarbeFenster;
    } else if (erg.Punktsumme_I >= 1 && erg.Punktsumme_I <= 199) {
        erg.Farbe_Punktsumme_I = kFarbeRot;
        erg.Ergebnisse.insert(aePunktsummeI);
        meldungen << kMeldungPunktsummeI;
    }
    if (!imBereich) {
        erg.Farbe_Anzahl_I = kFarbeRot;
        erg.Ergebnisse.insert(aeKurszahlI);
    }
    if (erg.LK_Defizite_I > 3) {
        erg.Farbe_LK_Defizite_I = kFarbeRot;
        erg.Ergebnisse.insert(aeLKDefiziteI);
    } else if (erg.LK_Defizite_I >= 1) {
        erg.Farbe_LK_Defizite_I = kFarbeGelb;
    }

    const auto defiziteUeberschritten = [&] {
        erg.Farbe_Defizite_I = kFarbeRot;
        erg.Ergebnisse.insert(aeDefiziteI);
        meldungen << kMeldungDefiziteI;
    };
    if (blockIstEinesVon(rahmen.schulform, {"GY", "GE"})) {
        const int k = erg.Kurszahl_I;
        if (k >= 35 && k <= 40) {
            // Up to 37 courses allow 7 deficits, 38 to 40 allow 8. Outside 35 to 40 the deficits
            // are not judged, as aeKurszahlI is already set.
            if ((k <= 37 && erg.Defizite_I > 7) || (k >= 38 && erg.Defizite_I > 8))
                defiziteUeberschritten();
            else if (erg.Defizite_I > 0)
                erg.Farbe_Defizite_I = kFarbeGelb;
        }
    } else if (rahmen.schulform == QLatin1String("BK")) {
        // The project work counts as one course above but not for the deficit rule.
        if (rahmen.markiert_FA) {
            // Done after the range check, which needs the project work included. It can tighten
            // the limit: 33 courses become 32, which allow 6 deficits instead of 7. The lower
            // count stays in the record.
            --erg.Kurszahl_I;
            if (rahmen.punkte_FA < 5 && erg.Defizite_I > 0)
                --erg.Defizite_I;
        }
        if (!DefiziteBKZulaessig(erg.Kurszahl_I, erg.Defizite_I, erg.LK_Defizite_I))
            defiziteUeberschritten();
    } else if (rahmen.schulform == QLatin1String("WB")) {
        if (DefizitGrenzeUeberschritten(rahmen.gliederung, erg.Kurszahl_I, erg.Defizite_I))
            defiziteUeberschritten();
        else if (erg.Defizite_I > 0)
            erg.Farbe_Defizite_I = kFarbeGelb;
    }

    // Admission is the absence of every other flag, so this must remain the last step and the set
    // must be empty on entry.
    if (erg.Ergebnisse.isEmpty())
        erg.Ergebnisse.insert(aeZugelassen);
}

void Block_II_Berechnen(std::vector<TAbiturDatenZeile> &abiDaten, const TSchuelerBelegdaten &schueler,
                        TAbiturRec &erg)
{
    TAbiErgebnisMenge &m = erg.Ergebnisse;
    // Without exam rows only the flag is set; sums, grade and colours keep the values the record
    // came with.
    if (abiDaten.empty()) {
        m.insert(aeLeistungFehlt);
        return;
    }
    const bool ohneBLL = schueler.BLL_Art == QLatin1String("K");
    const int bllPunkte = ohneBLL ? 0 : schueler.BLL_Punkte * 4;
    // The limit lies just under five points times the exam weight: 5 * 5 = 25 with "K", otherwise
    // 5 * 4 = 20.
    const int defizitGrenze = ohneBLL ? 24 : 19;
    int summe = 0;
    int ohneDefizit = 0;
    int lkOhneDefizit = 0;
    for (TAbiturDatenZeile &z : abiDaten) {
        // Removes marks left by an earlier calculation; "B" is set again below where it still
        // applies.
        if (blockIstEinesVon(z.MdlZusatzPruefung, {"A", "B"}))
            z.MdlZusatzPruefung.clear();
        if (z.Fehler > 0) {
            m.insert(aeLeistungFehlt);
            if (z.Abiturfach >= 1 && z.Abiturfach <= 3)
                m.insert(aeKlausurFehlt);
            if (z.Abiturfach == 1 || z.Abiturfach == 2)
                m.insert(aeLKKlausurFehlt);
            if (z.Abiturfach == 4)
                m.insert(aeViertesFachFehlt);
        }
        if (z.Berechnung > 0)
            summe += int(z.Berechnung);
        const bool lk = z.Abiturfach == 1 || z.Abiturfach == 2;
        if (z.Berechnung >= 0 && z.Berechnung <= defizitGrenze) {
            ++erg.Defizite_II;
            if (lk)
                ++erg.LK_Defizite_II;
        } else {
            ++ohneDefizit;
            if (lk)
                ++lkOhneDefizit;
        }
    }

    erg.AbiturAbbruch = false;
    if (erg.Defizite_II > 2) {
        erg.Farbe_Defizite_II = kFarbeRot;
        m.insert(aeDefiziteII);
        m.insert(aeNichtBestanden);
    } else if (erg.Defizite_II >= 1) {
        erg.Farbe_Defizite_II = kFarbeGelb;
    }
    if (erg.LK_Defizite_II > 1) {
        erg.Farbe_LK_Defizite_II = kFarbeRot;
        m.insert(aeLKDefiziteII);
        m.insert(aeNichtBestanden);
    } else if (erg.LK_Defizite_II == 1) {
        erg.Farbe_LK_Defizite_II = kFarbeGelb;
    }

    erg.Punktsumme_II = summe + bllPunkte;
    if (erg.Punktsumme_II < 100)
        m.insert(aePunktsummeII);

    // Marks a row as needing an extra oral exam. If its result is missing, the added flag makes
    // the whole calculation incomplete further down.
    const auto bestehenspruefung = [&](TAbiturDatenZeile &z) {
        z.MdlZusatzPruefung = QStringLiteral("B");
        erg.Bestehenspruefung = true;
        if (!z.MdlPruefErgebnis)
            m.insert(aeMdlErgebnisFehlt);
    };
    for (TAbiturDatenZeile &z : abiDaten) {
        if (z.Abiturfach < 1 || z.Abiturfach > 3)
            continue;
        const bool lk = z.Abiturfach == 1 || z.Abiturfach == 2;
        // Two grounds lead here. A sum below 100 affects all three written subjects, once their
        // results and the fourth subject's are in; deficits in both advanced courses affect only
        // those two.
        if ((!m.contains(aeKlausurFehlt) && !m.contains(aeViertesFachFehlt) && m.contains(aePunktsummeII)) ||
            (!m.contains(aeLKKlausurFehlt) && erg.LK_Defizite_II == 2 && lk))
            bestehenspruefung(z);
    }

    // Recalculates with missing orals as 0 when too few subjects are free of deficits. A written 6
    // at weight 4 then counts 16 instead of 24, so this total can fall below 100 although
    // Punktsumme_II does not.
    if (!m.contains(aeLeistungFehlt) && (ohneDefizit < 2 || lkOhneDefizit == 0)) {
        int gesamt = bllPunkte;
        for (const TAbiturDatenZeile &z : abiDaten)
            gesamt += AbiturPunkte(z, schueler.BLL_Art, true);
        if (gesamt < 100) {
            erg.Bestehenspruefung = true;
            for (TAbiturDatenZeile &z : abiDaten)
                if (z.Abiturfach >= 1 && z.Abiturfach <= 3)
                    bestehenspruefung(z);
        }
    }

    erg.LeistungenVollstaendig = !m.contains(aeLeistungFehlt) && !m.contains(aeMdlErgebnisFehlt);
    erg.AbiturAbbruch = !erg.LeistungenVollstaendig;
    // Too few points fail the exam only once all results are in, whereas too many deficits have
    // already failed it above.
    if (!erg.AbiturAbbruch && m.contains(aePunktsummeII))
        m.insert(aeNichtBestanden);
    if (m.contains(aePunktsummeII))
        erg.Farbe_Punktsumme_II = kFarbeRot;

    erg.Durchschnitt_II = RoundToDecimals(2, erg.Punktsumme_II / 20.0);
    erg.BlockIIDefizite = m.contains(aeDefiziteII) || m.contains(aeLKDefiziteII);
    if (!erg.Bestehenspruefung)
        m.remove(aeMdlErgebnisFehlt);
    if (!erg.AbiturAbbruch && !m.contains(aeNichtBestanden))
        m.insert(aeBestanden);

    erg.Punktsumme_Abi = erg.Punktsumme_I + erg.Punktsumme_II;
    erg.Durchschnitt_Abi = AbschneidenAufStellen(2, erg.Punktsumme_Abi / 60.0);
    erg.Abiturnote = std::max(1.0, Abiturnote(erg.Punktsumme_Abi));
    // From 823 points no better grade exists, and searching for one would run to the step limit.
    // Below that, 500 points store 2.8 with neighbours 2.7 and 2.9 and distances 17 and -2.
    if (erg.Punktsumme_Abi >= 823) {
        erg.Abiturnote_Besser = 0;
        erg.Abiturnote_Schlechter = 0;
    } else {
        // Kept to one decimal, so the stored neighbour grades read 2.3 and not 2.3000000000000003.
        erg.Abiturnote_Besser = RoundToDecimals(1, erg.Abiturnote - 0.1);
        erg.Abiturnote_Schlechter = RoundToDecimals(1, erg.Abiturnote + 0.1);
        erg.Punktabstand_Schlechter = Punktabstand(erg.Punktsumme_Abi, -1, erg.Abiturnote);
        erg.Punktabstand_Besser = Punktabstand(erg.Punktsumme_Abi, 1, erg.Abiturnote);
    }
}

void PunktsummeFuerFachBerechnen(const std::vector<TFachZeile> &faecher,
                                 const std::vector<TAbiturDatenZeile> &abiDaten, const QString &bll_art,
                                 int fach_id, TPunktsummenModus ps_modus, int &punktsumme,
                                 double &durchschnitt)
{
    // -1 in either output means there is no value; the early returns below rely on it.
    punktsumme = -1;
    durchschnitt = -1.0;
    const auto fach = std::find_if(faecher.begin(), faecher.end(),
                                   [fach_id](const TFachZeile &z) { return z.Fach_ID == fach_id; });
    if (fach == faecher.end())
        return;
    if (ps_modus != psmZulassung && fach->Abiturfach == 0)
        return;
    if (ps_modus == psmZulassung || ps_modus == psmEndstand) {
        const int faktor = fach->Abiturfach == 1 || fach->Abiturfach == 2 ? 2 : 1;
        int summe = 0;
        int gewichtet = 0;
        for (int h = 3; h <= 6; ++h) {
            if (fach->MA[h] != QLatin1String("+"))
                continue;
            const int p = fach->PU[h].value_or(0);
            summe += p;
            gewichtet += faktor * p;
        }
        punktsumme = gewichtet;
        // The average uses unweighted points: an advanced course with 8, 9, 10 and 9 has a sum of
        // 72 but an average of 9.0.
        if (fach->Abiturfach >= 1 && fach->Abiturfach <= 3)
            durchschnitt = summe / 4.0;
    }
    // For psmEndstand the exam points replace the course sum from above while the average stays.
    // If the subject has no exam row, the course sum stands.
    if (ps_modus == psmZwischenstand || ps_modus == psmEndstand) {
        const auto abi = std::find_if(abiDaten.begin(), abiDaten.end(),
                                      [fach_id](const TAbiturDatenZeile &z) { return z.Fach_ID == fach_id; });
        if (abi == abiDaten.end())
            return;
        if (!abi->AbiPruefErgebnis)
            punktsumme = -1;
        else if (ps_modus == psmZwischenstand)
            punktsumme = *abi->AbiPruefErgebnis * (bll_art == QLatin1String("K") ? 5 : 4);
        else
            punktsumme = AbiturPunkte(*abi, bll_art, false);
    }
}

} // namespace upperschool::abiblock
