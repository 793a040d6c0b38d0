#include "upperschool/abiergebnisverwalter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/util/tokens.h"

namespace upperschool {

bool DefizitGrenzeUeberschritten(const QString &gliederung, int kurse, int defizite)
{
    if (gliederung == QLatin1String("KL")) {
        if (kurse >= 28 && kurse <= 32)
            return defizite > 6;
        if (kurse >= 33 && kurse <= 34)
            return defizite > 7;
        return false;
    }
    if (gliederung == QLatin1String("AG")) {
        if (kurse >= 16 && kurse <= 17)
            return defizite > 3;
        if (kurse >= 18 && kurse <= 22)
            return defizite > 4;
        if (kurse >= 23 && kurse <= 24)
            return defizite > 5;
        return false;
    }
    return kurse < 38 ? defizite > 7 : defizite > 8;
}

// ---------------------------------------------------------------- rest list

bool TAbiErgebnisVerwalter::hatTag(const char *tag, int fach_id) const
{
    // Asked for every rest-list entry: compared in place instead of building "PX=<id>" each time.
    char zahl[16];
    const int laenge = int(std::to_chars(zahl, zahl + sizeof zahl, fach_id).ptr - zahl);
    const QLatin1String kennung(tag), id(zahl, laenge);
    for (const QString &e : FSpezial_IDs)
        if (e.size() == kennung.size() + id.size() && e.startsWith(kennung) &&
            QStringView(e).sliced(kennung.size()) == id)
            return true;
    return false;
}

int TAbiErgebnisVerwalter::restIndex(int fach_id, int abschnitt) const
{
    for (int i = 0; i < int(FFachAbschnitte.size()); ++i)
        if (FFachAbschnitte[i].Fach_ID == fach_id && FFachAbschnitte[i].Abschnitt == abschnitt)
            return i;
    return -1;
}

bool TAbiErgebnisVerwalter::EbeneneintragVorhanden(int fach_id, int abschnitt, int ebene) const
{
    return std::any_of(FFachAbschnitteEbenen.begin(), FFachAbschnitteEbenen.end(),
                       [&](const TFachAbschnittEbene &e) {
                           return e.Fach_ID == fach_id && e.Abschnitt == abschnitt && e.Knotenebene == ebene;
                       });
}

void TAbiErgebnisVerwalter::restEntfernen(int i)
{
    FFachAbschnitte.erase(FFachAbschnitte.begin() + i);
    // Like a data set: after a delete the cursor stands on the following entry.
    if (i < m_cursor)
        --m_cursor;
    m_cursor = std::clamp(m_cursor, 0, std::max(0, int(FFachAbschnitte.size()) - 1));
}

void TAbiErgebnisVerwalter::restAnhaengen(int fach_id, int abschnitt, int punkte)
{
    FFachAbschnitte.push_back({fach_id, abschnitt, punkte, 3});
    m_cursor = int(FFachAbschnitte.size()) - 1;
}

void TAbiErgebnisVerwalter::restEintragAufEbene(int i, int ebene)
{
    const TFachAbschnitt e = FFachAbschnitte[i];
    if (!EbeneneintragVorhanden(e.Fach_ID, e.Abschnitt, ebene))
        FFachAbschnitteEbenen.push_back({e.Fach_ID, e.Abschnitt, ebene, e.Punkte});
    restEntfernen(i);
}

void TAbiErgebnisVerwalter::Reset()
{
    FRecords = 0;
    FDaten.clear();
    FFachAbschnitte.clear();
    FFachAbschnitteEbenen.clear();
    m_cursor = 0;
}

void TAbiErgebnisVerwalter::FachAbschnittHinzu(int fach_id, int abschnitt, int punkte)
{
    restAnhaengen(fach_id, abschnitt, punkte);
}

void TAbiErgebnisVerwalter::FachAbschnitteLeeren()
{
    FFachAbschnitte.clear();
    m_cursor = 0;
}

void TAbiErgebnisVerwalter::FachAbschnitteSortieren(bool auch_abschnitt)
{
    std::stable_sort(FFachAbschnitte.begin(), FFachAbschnitte.end(),
                     [auch_abschnitt](const TFachAbschnitt &a, const TFachAbschnitt &b) {
                         if (a.Punkte != b.Punkte)
                             return a.Punkte > b.Punkte;
                         return auch_abschnitt && a.Abschnitt < b.Abschnitt;
                     });
    m_cursor = 0;
}

void TAbiErgebnisVerwalter::FachAbschnitteFachLoeschen(int fach_id)
{
    for (int i = int(FFachAbschnitte.size()) - 1; i >= 0; --i)
        if (FFachAbschnitte[i].Fach_ID == fach_id)
            restEntfernen(i);
    std::erase_if(FFachAbschnitteEbenen,
                  [fach_id](const TFachAbschnittEbene &e) { return e.Fach_ID == fach_id; });
}

bool TAbiErgebnisVerwalter::FachAbschnittVorhanden(int fach_id, int abschnitt)
{
    if (m_cursor < int(FFachAbschnitte.size()) && FFachAbschnitte[m_cursor].Fach_ID == fach_id &&
        FFachAbschnitte[m_cursor].Abschnitt == abschnitt)
        return true;
    const int i = restIndex(fach_id, abschnitt);
    if (i < 0)
        return false;
    m_cursor = i;
    return true;
}

void TAbiErgebnisVerwalter::EintragAufEbeneVerschieben(int fach_id, int abschnitt, int punkte, int ebene)
{
    if (!FachAbschnittVorhanden(fach_id, abschnitt))
        return;
    if (!EbeneneintragVorhanden(fach_id, abschnitt, ebene))
        FFachAbschnitteEbenen.push_back({fach_id, abschnitt, ebene, punkte});
    restEntfernen(m_cursor);
}

bool TAbiErgebnisVerwalter::OberstenEintragAusRestelisteHolen(int &fach_id, int &abschnitt, int &punkte)
{
    if (FFachAbschnitte.empty())
        return false;
    m_cursor = 0;
    fach_id = FFachAbschnitte[0].Fach_ID;
    abschnitt = FFachAbschnitte[0].Abschnitt;
    punkte = FFachAbschnitte[0].Punkte;
    return true;
}

bool TAbiErgebnisVerwalter::OberstenEintragAusRestelisteHolen(const QString &fach_ids, int &fach_id,
                                                              int &abschnitt, int &punkte)
{
    for (int i = 0; i < int(FFachAbschnitte.size()); ++i) {
        const TFachAbschnitt &e = FFachAbschnitte[i];
        if (!IsInList(QString::number(e.Fach_ID), fach_ids))
            continue;
        m_cursor = i;
        fach_id = e.Fach_ID;
        abschnitt = e.Abschnitt;
        punkte = e.Punkte;
        return true;
    }
    return false;
}

bool TAbiErgebnisVerwalter::NaechstenEintragAusRestelisteHolen(int &fach_id, int &abschnitt, int &punkte)
{
    if (FFachAbschnitte.empty())
        return false;
    m_cursor = std::min(m_cursor + 1, int(FFachAbschnitte.size()) - 1);
    const TFachAbschnitt &e = FFachAbschnitte[m_cursor];
    fach_id = e.Fach_ID;
    abschnitt = e.Abschnitt;
    punkte = e.Punkte;
    return true;
}

void TAbiErgebnisVerwalter::OberstenEintragAusRestelisteLoeschen()
{
    if (!FFachAbschnitte.empty())
        restEintragAufEbene(0, 9);
}

// ---------------------------------------------------------------- tree

void TAbiErgebnisVerwalter::WurzelKnotenErzeugen(int pkt_sum, int defizite, int anzahl_markiert)
{
    Reset();
    FRecords = 1;
    FDurchlauf = 1;
    TAbiKnoten k;
    k.Durchlauf = 1;
    k.Node_ID = 0;
    k.RootNode_ID = -1;
    k.Knotenebene = 0;
    k.Bemerkung = QStringLiteral("Zwangsbelegung");
    k.Fach = QStringLiteral("ZB");
    k.Fach_ID = 0;
    k.Markierung = QStringLiteral("++++");
    k.Punktsumme_Markiert = pkt_sum;
    k.Defizite = defizite;
    k.Punktsumme_Markiert_Total = pkt_sum;
    k.Defizite_Total = -defizite;
    k.AnzMarkiert_Total = anzahl_markiert;
    FDaten.push_back(k);
}

int TAbiErgebnisVerwalter::NeuenKnotenErzeugen(const QString &fach, const QString &bemerkung, int knotenebene,
                                               int root_node_id, int fach_id, int p_q1, int p_q2, int p_q3,
                                               int p_q4, const QString &markier_muster)
{
    double elternSumme = 0;
    int elternDefizite = 0;
    int elternAnzahl = 0;
    if (FRecords > 0) {
        // Node IDs are the positions the nodes were made at, until the search sorts them.
        auto it = root_node_id >= 0 && root_node_id < int(FDaten.size()) &&
                          FDaten[size_t(root_node_id)].Node_ID == root_node_id
                      ? FDaten.begin() + root_node_id
                      : std::find_if(FDaten.begin(), FDaten.end(), [root_node_id](const TAbiKnoten &k) {
                            return k.Node_ID == root_node_id;
                        });
        if (it != FDaten.end()) {
            elternSumme = it->Punktsumme_Markiert_Total;
            elternDefizite = it->Defizite_Total;
            elternAnzahl = it->AnzMarkiert_Total;
        }
    }
    const int punkte[4] = {p_q1, p_q2, p_q3, p_q4};
    QString muster = markier_muster;
    int summe = 0, defizite = 0, anzahl = 0;
    for (int i = 0; i < 4 && i < muster.size(); ++i) {
        if (muster[i] != QLatin1Char('+'))
            continue;
        const int h = i + 3;
        if (!FachAbschnittVorhanden(fach_id, h)) {
            // Taken by another level meanwhile: this node cannot mark it.
            muster[i] = QLatin1Char('-');
            continue;
        }
        summe += punkte[i];
        if (punkte[i] < 5)
            ++defizite;
        ++anzahl;
        EintragAufEbeneVerschieben(fach_id, h, punkte[i], knotenebene);
    }
    ++FRecords;
    TAbiKnoten k;
    k.Durchlauf = FDurchlauf;
    k.Node_ID = FRecords - 1;
    k.RootNode_ID = root_node_id;
    k.Knotenebene = knotenebene;
    k.Bemerkung = bemerkung.left(50);
    k.Fach = fach.left(2);
    k.Fach_ID = fach_id;
    k.Markierung = muster.left(4);
    k.Punktsumme_Markiert = summe;
    k.Defizite = defizite;
    k.Punktsumme_Markiert_Total = elternSumme + summe;
    k.Defizite_Total = elternDefizite - defizite;
    k.AnzMarkiert_Total = elternAnzahl + anzahl;
    FDaten.push_back(k);
    return k.Node_ID;
}

void TAbiErgebnisVerwalter::KnotenebeneWiederherstellen(int ebene, int f1_id, const QString &f1_bel,
                                                        int f2_id, const QString &f2_bel)
{
    const auto bleibt = [](const TFachAbschnittEbene &e, int id, const QString &bel) {
        const int pos = e.Abschnitt - 3;
        return e.Fach_ID == id && pos >= 0 && pos < bel.size() && bel[pos] == QLatin1Char('+');
    };
    for (std::size_t i = 0; i < FFachAbschnitteEbenen.size();) {
        const TFachAbschnittEbene e = FFachAbschnitteEbenen[i];
        if (e.Knotenebene < ebene || bleibt(e, f1_id, f1_bel) || bleibt(e, f2_id, f2_bel)) {
            ++i;
            continue;
        }
        if (restIndex(e.Fach_ID, e.Abschnitt) < 0)
            restAnhaengen(e.Fach_ID, e.Abschnitt, e.Punkte);
        FFachAbschnitteEbenen.erase(FFachAbschnitteEbenen.begin() + std::ptrdiff_t(i));
    }
}

void TAbiErgebnisVerwalter::NaechstHoehereEbene(int node_id, int &rootnode_id, int &fach_id,
                                                QString &markierung) const
{
    for (const TAbiKnoten &k : FDaten) {
        if (k.Node_ID != node_id)
            continue;
        rootnode_id = k.RootNode_ID;
        fach_id = k.Fach_ID;
        markierung = k.Markierung;
        return;
    }
}

int TAbiErgebnisVerwalter::AnzahlMarkierungenFuerFach(const QString &statkrz) const
{
    for (const TAbiKnoten &k : FDaten)
        if (k.Durchlauf == FDurchlauf && k.Fach == statkrz)
            return int(k.Markierung.count(QLatin1Char('+')));
    return 0;
}

double TAbiErgebnisVerwalter::Durchschnitt() const
{
    if (FDaten.empty())
        return 0;
    const TAbiKnoten &k = FDaten.back();
    return k.Punktsumme_Markiert_Total / (k.AnzMarkiert_Total + 8);
}

int TAbiErgebnisVerwalter::DefizitSumme() const
{
    return FDaten.empty() ? 0 : std::abs(FDaten.back().Defizite_Total);
}

void TAbiErgebnisVerwalter::EinzelErgebnisBerechnen()
{
    if (!FDaten.empty()) {
        TAbiKnoten &k = FDaten.back();
        k.Ergebnis = k.Punktsumme_Markiert_Total * 40 / (k.AnzMarkiert_Total + 8);
    }
    ++FDurchlauf;
}

int TAbiErgebnisVerwalter::BestesErgebnisSuchen(const QString &gliederung, int &rootnode_id, int &fach_id,
                                                QString &markierung)
{
    // Nodes without a result after all others; on equal results the run with more deficits first.
    std::stable_sort(FDaten.begin(), FDaten.end(), [](const TAbiKnoten &a, const TAbiKnoten &b) {
        if (a.Ergebnis.has_value() != b.Ergebnis.has_value())
            return a.Ergebnis.has_value();
        if (a.Ergebnis && *a.Ergebnis != *b.Ergebnis)
            return *a.Ergebnis > *b.Ergebnis;
        return a.Defizite_Total < b.Defizite_Total;
    });
    for (const TAbiKnoten &k : FDaten) {
        if (!k.Ergebnis)
            break;
        if (DefizitGrenzeUeberschritten(gliederung, k.AnzMarkiert_Total, std::abs(k.Defizite_Total)))
            continue;
        rootnode_id = k.RootNode_ID;
        fach_id = k.Fach_ID;
        markierung = k.Markierung;
        return 1;
    }
    if (FDaten.empty() || !FDaten.front().Ergebnis)
        return 0;
    rootnode_id = FDaten.front().RootNode_ID;
    fach_id = FDaten.front().Fach_ID;
    markierung = FDaten.front().Markierung;
    return -1;
}

void TAbiErgebnisVerwalter::Save(QStringList &strLst) const
{
    strLst = Zeilen(FDaten);
}

QStringList TAbiErgebnisVerwalter::Zeilen(const std::vector<TAbiKnoten> &knoten)
{
    QStringList strLst;
    strLst << QStringLiteral("Zähler;Durchlauf;Node_ID;RootNode_ID;Knotenebene;Bemerkung;Fach;Fach_ID;"
                             "Markierung;Punktsumme_Markiert;Defizite;Punktsumme_Markiert_Total;"
                             "Defizite_Total;AnzMarkiert_Total;Ergebnis");
    int n = 0;
    for (const TAbiKnoten &k : knoten) {
        const QStringList werte{QString::number(++n),
                                QString::number(k.Durchlauf),
                                QString::number(k.Node_ID),
                                QString::number(k.RootNode_ID),
                                QString::number(k.Knotenebene),
                                k.Bemerkung,
                                k.Fach,
                                QString::number(k.Fach_ID),
                                k.Markierung,
                                QString::number(k.Punktsumme_Markiert),
                                QString::number(k.Defizite),
                                QString::number(k.Punktsumme_Markiert_Total, 'g', 15),
                                QString::number(k.Defizite_Total),
                                QString::number(k.AnzMarkiert_Total),
                                k.Ergebnis ? QString::number(*k.Ergebnis, 'g', 15) : QString()};
        strLst << werte.join(QLatin1Char(';'));
    }
    return strLst;
}

// ---------------------------------------------------------------- special subjects

void TAbiErgebnisVerwalter::ProjektkurseLoeschen(int knotenebene)
{
    for (int i = 0; i < int(FFachAbschnitte.size());) {
        if (hatTag("PX=", FFachAbschnitte[i].Fach_ID))
            restEintragAufEbene(i, knotenebene);
        else
            ++i;
    }
}

void TAbiErgebnisVerwalter::ProjektkurseHinzufuegen(int knotenebene)
{
    const std::vector<TFachAbschnittEbene> ebenen = FFachAbschnitteEbenen;
    for (const TFachAbschnittEbene &e : ebenen)
        if (e.Knotenebene == knotenebene && hatTag("PX=", e.Fach_ID) && restIndex(e.Fach_ID, e.Abschnitt) < 0)
            restAnhaengen(e.Fach_ID, e.Abschnitt, e.Punkte);
}

void TAbiErgebnisVerwalter::RestArbeitenVorbereiten(int VPIP, int knotenebene)
{
    ProjektkurseLoeschen(knotenebene);
    for (TFachAbschnitt &e : FFachAbschnitte) {
        if (hatTag("LI=", e.Fach_ID))
            e.Wichtung = 2;
        else if (hatTag("IV=", e.Fach_ID))
            e.Wichtung = 1;
    }
    std::stable_sort(FFachAbschnitte.begin(), FFachAbschnitte.end(),
                     [](const TFachAbschnitt &a, const TFachAbschnitt &b) {
                         if (a.Punkte != b.Punkte)
                             return a.Punkte > b.Punkte;
                         return a.Wichtung > b.Wichtung;
                     });
    m_cursor = 0;
    int behalten = 0;
    for (int i = 0; i < int(FFachAbschnitte.size());) {
        if (!hatTag("IV=", FFachAbschnitte[i].Fach_ID) || behalten++ < VPIP)
            ++i;
        else
            restEintragAufEbene(i, 8); // always level 8, whatever level prepared the fill-up
    }
}

int TAbiErgebnisVerwalter::AnzahlW1_6() const
{
    return int(std::count_if(FFachAbschnitte.begin(), FFachAbschnitte.end(),
                             [this](const TFachAbschnitt &e) { return hatTag("IV=", e.Fach_ID); }));
}

void TAbiErgebnisVerwalter::W1_6Loeschen(int knotenebene)
{
    for (int i = int(FFachAbschnitte.size()) - 1; i >= 0; --i) {
        if (hatTag("IV=", FFachAbschnitte[i].Fach_ID)) {
            restEintragAufEbene(i, knotenebene);
            return;
        }
    }
}

bool TAbiErgebnisVerwalter::KursBesserDurchschnittPruefen(double D, int MuRest, int VILI, int VPIP)
{
    FachAbschnitteSortieren(false);
    for (const TFachAbschnitt &e : FFachAbschnitte) {
        if (hatTag("LI=", e.Fach_ID) && VILI == 0)
            continue;
        if (hatTag("IV=", e.Fach_ID) && (VILI == 0 || VPIP == 0 || MuRest == 0))
            continue;
        if (hatTag("MU=", e.Fach_ID) && MuRest == 0)
            continue;
        return e.Punkte > D;
    }
    return false;
}

} // namespace upperschool
