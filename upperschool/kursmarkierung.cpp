// The course marking: frame, merge of duplicate subject rows, forced courses and root at GY/GE, the
// rest list, node creation with its cap and the application of the best run.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "core/util/tokens.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kurztexte.h"
#include "upperschool/kursmarkierunghilfen.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

using markierung::inListe;
using markierung::punkte;

namespace {

bool gyge(const QString &schulform)
{
    return schulform.isEmpty() || gleich(schulform, "GY") || gleich(schulform, "GE");
}

} // namespace

const TFachZeile *TAbiturBelegPruefer::zeileID(int fach_id) const
{
    for (const TFachZeile &z : m_fC0)
        if (z.Fach_ID == fach_id)
            return &z;
    return nullptr;
}

TFachZeile *TAbiturBelegPruefer::zeileID(int fach_id)
{
    for (TFachZeile &z : m_fC0)
        if (z.Fach_ID == fach_id)
            return &z;
    return nullptr;
}

bool TAbiturBelegPruefer::KurseMarkieren()
{
    FAbbruch = false;
    FMeldungen.clear();
    FAbiErgebnisVerwalter.setPruefungsOrdnung(FPO_Krz);
    if (gleich(FSchulform, "BK"))
        return KurseMarkierenBK();

    GleicheFaecherZusammenfassen();

    AbiD = AbiNeueFS = AbiKuMu = AbiGE = AbiSW = AbiGW = AbiPL = AbiM = AbiNW = AbiWN = AbiRE = AbiSP = false;
    AnzAbiFS = 0;
    PLEinzigesGWAbifach = MengeCD = MengeAMehrere = PKVerwendbar = PKIstBLL = false;
    RestOhnePK = ZweigMitPK = false;
    FAnzLKDefizit = 0;
    Bemerkungen.fill(QString());
    if (!gleich(FSchulform, "WB")) {
        ProjektkursEntscheiden();
    } else {
        PKVerwendbar = !W_PF.isEmpty();
        if (gleich(FSchueler.BLL_Art, "P")) {
            PKVerwendbar = false;
            PKIstBLL = true;
        }
    }
    RestMU = 5;
    RestVPIP = 2;
    RestLIVPIP = 2;
    slZwangsFaecher.clear();
    AbiturfachFlagsSetzen();

    if (gyge(FSchulform)) {
        ZwangsbelegungGYGE();
    } else if (gleich(FSchulform, "WB")) {
        if (!KurseMarkierenWB()) {
            FAbiErgebnisVerwalter.Reset();
            return false;
        }
    }

    int rootnode = -1;
    int fach_id = 0;
    QString markierung;
    const int ergebnis =
        FAbiErgebnisVerwalter.BestesErgebnisFinden(FGliederung, rootnode, fach_id, markierung);
    if (ergebnis != 0) {
        KnotenMarkierungUebernehmen(fach_id, markierung);
        // Up to the root; the bound keeps a broken parent chain from looping.
        for (int schritte = FAbiErgebnisVerwalter.Zeilen(); schritte > 0; --schritte) {
            const int knoten = rootnode;
            FAbiErgebnisVerwalter.NaechstHoehereEbene(knoten, rootnode, fach_id, markierung);
            if (fach_id == 0 || rootnode == knoten)
                break;
            KnotenMarkierungUebernehmen(fach_id, markierung);
        }
    }
    if (ergebnis == 1) {
        FAbbruch = false;
    } else {
        FAbbruch = true;
        FMeldungen << QStringLiteral(
            "Keine Abiturzulassung! Falsche Belegung oder zu viele Defizite in Block I");
    }
    FAbiErgebnisVerwalter.Reset();
    return true;
}

void TAbiturBelegPruefer::GleicheFaecherZusammenfassen()
{
    const int n = int(m_fC0.size());
    std::vector<bool> geloescht(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (!gleich(m_fC0[size_t(i)].FachStatKrz, m_fC0[size_t(j)].FachStatKrz))
                continue;
            // A row already merged away takes part in no further pair.
            if (geloescht[size_t(i)] || geloescht[size_t(j)])
                continue;
            const bool iWeg = !gleich(m_fC0[size_t(i)].Unterrichtssprache, "D");
            const int weg = iWeg ? i : j;
            const int bleibt = iWeg ? j : i;
            const TFachZeile alt = m_fC0[size_t(weg)];
            geloescht[size_t(weg)] = true;
            TFachZeile &z = m_fC0[size_t(bleibt)];
            for (int h = 3; h <= 6; ++h) {
                if (!z.KA[h].isEmpty() || alt.KA[h].isEmpty())
                    continue;
                z.PU[h] = alt.PU[h];
                z.WS[h] = alt.WS[h];
                z.KA[h] = alt.KA[h];
                z.MA[h] = alt.MA[h];
            }
        }
    }
    // Nothing merged: the table and its index stay as they are.
    if (std::find(geloescht.begin(), geloescht.end(), true) == geloescht.end())
        return;
    std::vector<TFachZeile> rest;
    rest.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (!geloescht[size_t(i)])
            rest.push_back(std::move(m_fC0[size_t(i)]));
    m_fC0 = std::move(rest);
    m_index.neuAufbauen(m_fC0);
}

void TAbiturBelegPruefer::ProjektkursEntscheiden()
{
    bool verwendbar = false;
    for (const QString &f : listenEintraege(W_PF)) {
        const TFachZeile *z = zeile(f);
        if (!z)
            continue;
        for (int h = 3; h <= 5 && !verwendbar; ++h)
            verwendbar = punkte(*z, h) > 0 && punkte(*z, h + 1) > 0;
        if (verwendbar)
            break;
    }
    if (!gleich(FSchueler.BLL_Art, "P")) {
        PKVerwendbar = verwendbar;
        PKIstBLL = false;
    } else {
        PKVerwendbar = false;
        PKIstBLL = true;
    }
}

void TAbiturBelegPruefer::AbiturfachFlagsSetzen()
{
    // On the rule blocks' table: the rows may have been merged since the course check.
    RegelListenAufnehmen();
    const TRegelListen &r = m_regel;
    const TEintragsTabelle &e = r.eintraege;
    for (const quint16 s : r.W_AF) {
        const auto inListe = [&](const TEintragsListe &l) { return e.enthaltenOhneGross(s, l); };
        if (inListe(r.W1_1)) {
            AbiD = true;
            continue;
        }
        if (inListe(r.W1_2) || inListe(r.W1_3))
            ++AnzAbiFS;
        if (inListe(r.W1_3)) {
            AbiNeueFS = true;
        } else if (inListe(r.W1_4)) {
            AbiKuMu = true;
            const TFachZeile *z = regelZeile(s);
            if (z && z->FachStatKrz == QLatin1String("MU")) {
                if (inListe(r.W_LK)) {
                    RestMU = 0;
                    RestVPIP = 0;
                } else {
                    RestMU = 2;
                }
            }
        } else if (inListe(r.W2_1)) {
            AbiGE = AbiGW = true;
        } else if (inListe(r.W2_2)) {
            AbiSW = AbiGW = true;
        } else if (inListe(r.W2_3)) {
            AbiGW = true;
        } else if (inListe(r.W2_4)) {
            AbiPL = true;
        } else if (inListe(r.W3_1)) {
            AbiM = true;
        } else if (inListe(r.W3_2)) {
            AbiNW = true;
        } else if (inListe(r.W3_3)) {
            AbiWN = true;
        } else if (inListe(r.W4)) {
            AbiRE = true;
        } else if (inListe(r.W5)) {
            AbiSP = true;
        }
    }
}

void TAbiturBelegPruefer::ZwangsbelegungGYGE()
{
    // On the table AbiturfachFlagsSetzen took up; the marks set here change no list.
    const TRegelListen &r = m_regel;
    const TEintragsTabelle &e = r.eintraege;
    const auto punkteIm = [&](int eintrag, int h) {
        const TFachZeile *z = regelZeile(eintrag);
        return z ? punkte(*z, h) : 0;
    };
    FBilSF_Belegt = false;
    for (const quint16 w : r.W6) {
        if (!istBelegt(regelZeile(w), 3, 6))
            continue;
        const QString sprache = spracheDesFachs(regelZeile(w));
        if (gleich(sprache, "D"))
            continue;
        bool andere = false;
        for (const quint16 f : e.vereinigt(r.W1_2, r.W1_3))
            andere = andere || spracheDesFachs(regelZeile(f)) != sprache;
        FBilSF_Belegt = andere;
        break;
    }
    MengeAMehrere = ListCount(FMenge_A) > 1;
    MengeCD = ListCount(FMenge_C) >= 2 && ListCount(FMenge_D) >= 1;

    const QString plus = QStringLiteral("+");
    for (const quint16 s : r.W_AF) {
        slZwangsFaecher << e.text(s);
        MarkierungSetzen(e.text(s), 3, plus, 6);
    }
    const TEintragsListe gw = e.schnitt(r.W_AF, r.W2);
    PLEinzigesGWAbifach = gw.size() == 1 && e.enthaltenOhneGross(gw[0], r.W2_4);

    int summe = 0;
    int defizite = 0;
    int kurse = 0;
    FAnzLKDefizit = 0;
    for (const quint16 s : r.W_LK) {
        for (int h = 3; h <= 6; ++h) {
            const int p = punkteIm(s, h);
            if (p < 5) {
                ++FAnzLKDefizit;
                ++defizite;
            }
            ++kurse;
            summe += 2 * p;
        }
    }
    if (FAnzLKDefizit >= 4) {
        FMeldungen << QStringLiteral(
            "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist.");
        ++FFehlerZahl;
        FAbbruch = true;
        FAbiturErgebnisse.Ergebnisse.insert(aeLKDefiziteI);
        return;
    }
    const auto hinzu = [&](int s) {
        for (int h = 3; h <= 6; ++h) {
            const int p = punkteIm(s, h);
            ++kurse;
            summe += p;
            if (p < 5)
                ++defizite;
        }
    };
    for (const quint16 s : e.ohne(r.W_AF, r.W_LK))
        hinzu(s);
    const auto erzwingen = [&](const TEintragsListe &liste) {
        for (const quint16 s : liste) {
            slZwangsFaecher << e.text(s);
            MarkierungSetzen(e.text(s), 3, plus, 6);
            hinzu(s);
        }
    };
    if (!AbiD)
        erzwingen(r.W1_1);
    if (!AbiM)
        erzwingen(r.W3_1);

    Bemerkungen[0] = QStringLiteral("Zwangsbelegung");
    FAbiErgebnisVerwalter.WurzelKnotenErzeugen(summe, defizite, kurse);
    RestlisteAufbauen();
    slAbiErgebnisListe.festhalten(FAbiErgebnisVerwalter);
}

void TAbiturBelegPruefer::RestlisteAufbauen()
{
    FAbbruch = false;
    FMeldungen.clear();
    FAbiErgebnisVerwalter.Spezial_IDs().clear();
    const bool wb = gleich(FSchulform, "WB");
    for (const TFachZeile &z : m_fC0) {
        bool zwang = false;
        for (const QString &s : slZwangsFaecher)
            zwang = zwang || gleichOhneGross(s, z.FachInternKrz);
        if (zwang)
            continue;
        for (const char *tag : {"PX", "MU", "LI", "IV"})
            if (gleich(z.FachStatKrz, QLatin1StringView(tag)))
                FAbiErgebnisVerwalter.Spezial_IDs()
                    << QStringLiteral("%1=%2").arg(QLatin1String(tag)).arg(z.Fach_ID);
        for (int h = 3; h <= 6; ++h) {
            const bool rein = wb ? WBHalbjahreAnrechenbar(z, h) : punkte(z, h) > 0;
            if (rein)
                FAbiErgebnisVerwalter.FachAbschnittHinzu(z.Fach_ID, h, punkte(z, h));
        }
    }
    if (gyge(FSchulform)) {
        KettenListenAufnehmen();
        Fall9();
    } else if (wb) {
        FAbiErgebnisVerwalter.FachAbschnitteSortieren(false);
        FallReligionWB();
    }
}

bool TAbiturBelegPruefer::KnotenAnlegen(const TFachZeile &z, const QString &muster, int root_node_id,
                                        int ebene)
{
    if (FAbbruch)
        return false;
    static const QString keine;
    const QString &bemerkung = (ebene >= 0 && ebene < int(Bemerkungen.size())) ? Bemerkungen[size_t(ebene)] : keine;
    FAbiErgebnisVerwalter.NeuenKnotenErzeugen(z.FachStatKrz, bemerkung, ebene, root_node_id, z.Fach_ID,
                                              punkte(z, 3), punkte(z, 4), punkte(z, 5), punkte(z, 6), muster);
    if (FAbiErgebnisVerwalter.Zeilen() > kMaxKnoten) {
        FAbbruch = true;
        FMeldungen << QStringLiteral("Maximale Anzahl von Iterationen (%1) erreicht").arg(kMaxKnoten);
        return false;
    }
    return true;
}

bool TAbiturBelegPruefer::KnotenAnlegen(int fach_id, const QString &muster, int root_node_id, int ebene)
{
    const TFachZeile *z = zeileID(fach_id);
    if (!z)
        return !FAbbruch;
    return KnotenAnlegen(*z, muster, root_node_id, ebene);
}

void TAbiturBelegPruefer::KnotenMarkierungUebernehmen(int fach_id, const QString &muster)
{
    TFachZeile *z = zeileID(fach_id);
    if (!z)
        return;
    if (gleich(z->FachStatKrz, "PX"))
        for (int h = 3; h <= 6; ++h)
            z->MA[h] = QStringLiteral("-");
    for (int i = 0; i < 4 && i < muster.size(); ++i)
        if (muster.at(i) == QLatin1Char('+') && !z->MA[i + 3].isEmpty())
            z->MA[i + 3] = QStringLiteral("+");
}

void TAbiturBelegPruefer::MarkierungSetzen(const QString &internkrz, int von, const QString &zeichen, int bis)
{
    TFachZeile *z = zeile(internkrz);
    if (!z)
        return;
    if (von < 1) {
        z->MA_FA = zeichen;
        return;
    }
    for (int h = std::max(von, 1); h <= std::min(bis, 6); ++h)
        z->MA[h] = (FFuerAbitur && punkte(*z, h) < 1) ? QStringLiteral("-") : zeichen;
}

void TAbiturBelegPruefer::MarkierungSetzenID(int fach_id, int von, const QString &zeichen, int bis)
{
    TFachZeile *z = zeileID(fach_id);
    if (!z)
        return;
    if (von < 1) {
        z->MA_FA = zeichen;
        return;
    }
    for (int h = std::max(von, 1); h <= std::min(bis, 6); ++h)
        z->MA[h] = zeichen;
}

} // namespace upperschool
