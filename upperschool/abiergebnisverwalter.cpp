/*
 * Keeps the search state for choosing which further courses to mark: a rest list of free subject
 * half-years, a level table of those taken, and a tree of nodes with running totals. Creating a
 * node moves its courses from the rest list to its level, and KnotenebeneWiederherstellen moves
 * them back so that another branch can be tried. EinzelErgebnisBerechnen closes a run by rating
 * its last node, after which the best rated node can be looked up. Counter arrays mirror both
 * lists, so entries must be added and removed through the helpers that update them. Many methods
 * also share one cursor into the rest list.
 */
#include "upperschool/abiergebnisverwalter.h"

#include <algorithm>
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
    // Any other branch has one step, 7 deficits below 38 courses and 8 from there on, with no
    // lower or upper course limit.
    return kurse < 38 ? defizite > 7 : defizite > 8;
}

// ---------------------------------------------------------------- rest list

unsigned char TAbiErgebnisVerwalter::spezial(int fach_id) const
{
    // Asked for every rest-list entry at every fill-up: the list is read once while it stands.
    if (FSpezial_IDs.isEmpty())
        return 0;
    // Comparing address and size is enough because m_spezialStand shares the list's data: while it
    // holds them, a change to FSpezial_IDs has to detach to a new buffer. Without that held copy,
    // an in-place edit of the same length would go unnoticed.
    if (FSpezial_IDs.constData() != m_spezialStand.constData() || FSpezial_IDs.size() != m_spezialStand.size()) {
        m_spezialStand = FSpezial_IDs;
        m_spezial.clear();
        static const struct
        {
            QLatin1StringView kennung;
            unsigned char bit;
        } tags[] = {{QLatin1StringView("PX="), kPX},
                    {QLatin1StringView("MU="), kMU},
                    {QLatin1StringView("LI="), kLI},
                    {QLatin1StringView("IV="), kIV}};
        for (const QString &e : std::as_const(m_spezialStand))
            for (const auto &t : tags) {
                if (!e.startsWith(t.kennung))
                    continue;
                // Only the number as the subject's ID is written ("PX=7", not "PX=07").
                const QStringView zahl = QStringView(e).sliced(t.kennung.size());
                bool ok = false;
                const int id = zahl.toInt(&ok);
                if (!ok || QString::number(id) != zahl)
                    continue;
                // Subjects with several tags get one entry with combined bits: "PX=7" and "MU=7"
                // end as a single pair for 7. The lookup below can therefore stop at its first
                // match.
                auto it = std::find_if(m_spezial.begin(), m_spezial.end(),
                                       [id](const auto &p) { return p.first == id; });
                if (it == m_spezial.end())
                    m_spezial.emplace_back(id, t.bit);
                else
                    it->second |= t.bit;
            }
    }
    for (const auto &[id, bits] : m_spezial)
        if (id == fach_id)
            return bits;
    return 0;
}

// The counter quickly rules out absent entries; only the scan confirms a match and finds its
// position. A counter that is too low would hide an entry that exists, so each change to the list
// has to update it.
int TAbiErgebnisVerwalter::restIndex(int fach_id, int abschnitt) const
{
    if (m_restZahl[restSchluessel(fach_id, abschnitt)] == 0)
        return -1;
    for (int i = 0; i < int(FFachAbschnitte.size()); ++i)
        if (FFachAbschnitte[i].Fach_ID == fach_id && FFachAbschnitte[i].Abschnitt == abschnitt)
            return i;
    return -1;
}

bool TAbiErgebnisVerwalter::EbeneneintragVorhanden(int fach_id, int abschnitt, int ebene) const
{
    if (m_ebenenZahl[ebenenSchluessel(fach_id, abschnitt, ebene)] == 0)
        return false;
    return std::any_of(FFachAbschnitteEbenen.begin(), FFachAbschnitteEbenen.end(),
                       [&](const TFachAbschnittEbene &e) {
                           return e.Fach_ID == fach_id && e.Abschnitt == abschnitt && e.Knotenebene == ebene;
                       });
}

void TAbiErgebnisVerwalter::restEntfernen(int i)
{
    // The counter key is read from the entry, so this has to happen before the erase.
    --m_restZahl[restSchluessel(FFachAbschnitte[i].Fach_ID, FFachAbschnitte[i].Abschnitt)];
    FFachAbschnitte.erase(FFachAbschnitte.begin() + i);
    // Like a data set: after a delete the cursor stands on the following entry.
    if (i < m_cursor)
        --m_cursor;
    // Removing an entry before the cursor moves it back by one, so it stays on the same entry.
    // Removing the last entry while the cursor is on it leaves the new last one, and an empty list
    // gives 0.
    m_cursor = std::clamp(m_cursor, 0, std::max(0, int(FFachAbschnitte.size()) - 1));
}

void TAbiErgebnisVerwalter::restAnhaengen(int fach_id, int abschnitt, int punkte)
{
    FFachAbschnitte.push_back({fach_id, abschnitt, punkte, 3});
    ++m_restZahl[restSchluessel(fach_id, abschnitt)];
    // Appending moves the cursor, so a position found earlier must not be used through m_cursor
    // afterwards.
    m_cursor = int(FFachAbschnitte.size()) - 1;
}

void TAbiErgebnisVerwalter::ebeneEintragen(int fach_id, int abschnitt, int ebene, int punkte)
{
    // A level holds each subject half-year once, but the same half-year may be recorded on several
    // levels.
    if (EbeneneintragVorhanden(fach_id, abschnitt, ebene))
        return;
    FFachAbschnitteEbenen.push_back({fach_id, abschnitt, ebene, punkte});
    ++m_ebenenZahl[ebenenSchluessel(fach_id, abschnitt, ebene)];
    // Raised here and recalculated on a restore. It may be too high after
    // FachAbschnitteFachLoeschen, which costs only a needless pass; too low would make a restore
    // skip entries.
    m_tiefsteEbene = std::max(m_tiefsteEbene, ebene);
}

// Moves entry i from the rest list to a level, so a later restore can bring it back. Afterwards
// index i names the following entry, which the loops calling this must allow for.
void TAbiErgebnisVerwalter::restEintragAufEbene(int i, int ebene)
{
    const TFachAbschnitt e = FFachAbschnitte[i];
    ebeneEintragen(e.Fach_ID, e.Abschnitt, ebene, e.Punkte);
    restEntfernen(i);
}

// Lists and counters are cleared together, otherwise lookups would trust stale counts. FDurchlauf
// is not touched; WurzelKnotenErzeugen sets it.
void TAbiErgebnisVerwalter::Reset()
{
    FRecords = 0;
    FDaten.clear();
    FFachAbschnitte.clear();
    FFachAbschnitteEbenen.clear();
    m_restZahl.fill(0);
    m_ebenenZahl.fill(0);
    m_tiefsteEbene = 0;
    m_cursor = 0;
}

void TAbiErgebnisVerwalter::FachAbschnittHinzu(int fach_id, int abschnitt, int punkte)
{
    restAnhaengen(fach_id, abschnitt, punkte);
}

// Empties only the rest list. The level table stays, so a restore can still return entries from
// it.
void TAbiErgebnisVerwalter::FachAbschnitteLeeren()
{
    FFachAbschnitte.clear();
    m_restZahl.fill(0);
    m_cursor = 0;
}

void TAbiErgebnisVerwalter::FachAbschnitteSortieren(bool auch_abschnitt)
{
    // Best points first. Equal points keep their previous order, or go by earlier half-year when
    // auch_abschnitt is set.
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
    // Runs backwards because each removal shifts the entries behind it.
    for (int i = int(FFachAbschnitte.size()) - 1; i >= 0; --i)
        if (FFachAbschnitte[i].Fach_ID == fach_id)
            restEntfernen(i);
    // The subject must leave the level table too, or the next restore would put it back in the
    // rest list.
    std::erase_if(FFachAbschnitteEbenen, [this, fach_id](const TFachAbschnittEbene &e) {
        if (e.Fach_ID != fach_id)
            return false;
        ebenenEintragGeht(e);
        return true;
    });
}

// On success the cursor stands on the entry, and callers then remove it through m_cursor. On
// failure the cursor does not move.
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

// Records the points passed in, not those of the rest entry, and does nothing when the half-year
// is no longer free.
void TAbiErgebnisVerwalter::EintragAufEbeneVerschieben(int fach_id, int abschnitt, int punkte, int ebene)
{
    if (!FachAbschnittVorhanden(fach_id, abschnitt))
        return;
    ebeneEintragen(fach_id, abschnitt, ebene, punkte);
    restEntfernen(m_cursor);
}

// Only reads the entry and sets the cursor to it; the entry stays in the list. When the list is
// empty, the outputs are left as they were.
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
        // Leaves the cursor on the match, so NaechstenEintragAusRestelisteHolen goes on from
        // there, though without the subject filter.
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
    // At the end the cursor stays on the last entry, which is returned again with true. False
    // means only that the list is empty, so a caller needs its own end condition.
    m_cursor = std::min(m_cursor + 1, int(FFachAbschnitte.size()) - 1);
    const TFachAbschnitt &e = FFachAbschnitte[m_cursor];
    fach_id = e.Fach_ID;
    abschnitt = e.Abschnitt;
    punkte = e.Punkte;
    return true;
}

void TAbiErgebnisVerwalter::OberstenEintragAusRestelisteLoeschen()
{
    // Filed under level 9, so a restore from level 9 or any lower number makes the entry free
    // again.
    if (!FFachAbschnitte.empty())
        restEintragAufEbene(0, 9);
}

// ---------------------------------------------------------------- tree

void TAbiErgebnisVerwalter::WurzelKnotenErzeugen(int pkt_sum, int defizite, int anzahl_markiert)
{
    // Has to come first, as it also clears FRecords and the nodes. Rest entries added before this
    // call are lost.
    Reset();
    FRecords = 1;
    FDurchlauf = 1;
    TAbiKnoten &k = FDaten.emplace_back();
    k.Durchlauf = 1;
    k.Node_ID = 0;
    k.RootNode_ID = -1;
    k.Knotenebene = 0;
    k.Bemerkung = QStringLiteral("Zwangsbelegung");
    k.Fach = TKurzText<2>(u"ZB");
    k.Fach_ID = 0;
    k.Markierung = TKurzText<4>(u"++++");
    k.Punktsumme_Markiert = pkt_sum;
    k.Defizite = defizite;
    k.Punktsumme_Markiert_Total = pkt_sum;
    // Deficit totals are stored negative and shrink with each node: 3 here and 1 in a child give
    // -4. The ranking sorts on this sign, and readers take the absolute value.
    k.Defizite_Total = -defizite;
    k.AnzMarkiert_Total = anzahl_markiert;
}

// Marks the requested half-years that are still free and adds them to the parent's totals. With
// parent totals of 120 points, -2 and 30 courses, the pattern "++--" with 9 and 4 points gives
// 133, -3 and 32. Returns the new node's ID.
int TAbiErgebnisVerwalter::NeuenKnotenErzeugen(const QString &fach, const QString &bemerkung, int knotenebene,
                                               int root_node_id, int fach_id, int p_q1, int p_q2, int p_q3,
                                               int p_q4, const QString &markier_muster)
{
    // Copied out of the parent because the emplace_back below can move FDaten and invalidate the
    // iterator. With an unknown parent the totals start at 0.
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
    TKurzText<4> muster(markier_muster);
    int summe = 0, defizite = 0, anzahl = 0;
    for (int i = 0; i < muster.n; ++i) {
        if (muster.z[i] != u'+')
            continue;
        // Pattern position 0 stands for half-year 3, so "+-++" asks for 3, 5 and 6.
        const int h = i + 3;
        if (!FachAbschnittVorhanden(fach_id, h)) {
            // Taken by another level meanwhile: this node cannot mark it.
            muster.z[i] = u'-';
            continue;
        }
        summe += punkte[i];
        if (punkte[i] < 5)
            ++defizite;
        ++anzahl;
        // The entry stands at the cursor now.
        ebeneEintragen(fach_id, h, knotenebene, punkte[i]);
        restEntfernen(m_cursor);
    }
    ++FRecords;
    TAbiKnoten &k = FDaten.emplace_back();
    k.Durchlauf = FDurchlauf;
    // Equals the node's position as long as the root was created first and nothing has been
    // sorted; the direct lookups depend on this.
    k.Node_ID = FRecords - 1;
    k.RootNode_ID = root_node_id;
    k.Knotenebene = knotenebene;
    if (bemerkung.size() <= 50)
        k.Bemerkung = bemerkung;
    else
        k.Bemerkung = bemerkung.left(50);
    k.Fach = TKurzText<2>(fach);
    k.Fach_ID = fach_id;
    k.Markierung = muster;
    k.Punktsumme_Markiert = summe;
    k.Defizite = defizite;
    k.Punktsumme_Markiert_Total = elternSumme + summe;
    k.Defizite_Total = elternDefizite - defizite;
    k.AnzMarkiert_Total = elternAnzahl + anzahl;
    return k.Node_ID;
}

// Returns everything taken at level ebene or deeper to the rest list, except the half-years marked
// "+" for the two given subjects. With f1_bel "+--+", half-years 3 and 6 of f1_id stay taken.
void TAbiErgebnisVerwalter::KnotenebeneWiederherstellen(int ebene, int f1_id, const QString &f1_bel,
                                                        int f2_id, const QString &f2_bel)
{
    const auto bleibt = [](const TFachAbschnittEbene &e, int id, const QString &bel) {
        // Half-years outside the pattern count as unmarked, so their entries go back.
        const int pos = e.Abschnitt - 3;
        return e.Fach_ID == id && pos >= 0 && pos < bel.size() && bel[pos] == QLatin1Char('+');
    };
    // Most restores find nothing at or below their level: the levels that took nothing made no node.
    if (FFachAbschnitteEbenen.empty() || ebene > m_tiefsteEbene)
        return;
    // The entries that stay close up in one pass; the others go back to the rest list in their order.
    std::size_t behalten = 0;
    int tiefste = 0;
    for (std::size_t i = 0; i < FFachAbschnitteEbenen.size(); ++i) {
        const TFachAbschnittEbene e = FFachAbschnitteEbenen[i];
        if (e.Knotenebene < ebene || bleibt(e, f1_id, f1_bel) || bleibt(e, f2_id, f2_bel)) {
            if (behalten != i)
                FFachAbschnitteEbenen[behalten] = e;
            ++behalten;
            tiefste = std::max(tiefste, e.Knotenebene);
            continue;
        }
        ebenenEintragGeht(e);
        // The same half-year may be recorded on several levels or already be free again; without
        // this test it would appear twice in the rest list.
        if (restIndex(e.Fach_ID, e.Abschnitt) < 0)
            restAnhaengen(e.Fach_ID, e.Abschnitt, e.Punkte);
    }
    FFachAbschnitteEbenen.resize(behalten);
    // Recalculated from the entries that stayed, so later restores can again leave early.
    m_tiefsteEbene = tiefste;
}

// Reads a node's parent, subject and marking for the walk up to the root. An unknown ID leaves all
// three outputs unchanged.
void TAbiErgebnisVerwalter::NaechstHoehereEbene(int node_id, int &rootnode_id, int &fach_id,
                                                QString &markierung) const
{
    // Node IDs are the positions the nodes were made at, until the search sorts them.
    if (node_id >= 0 && node_id < int(FDaten.size()) && FDaten[size_t(node_id)].Node_ID == node_id) {
        const TAbiKnoten &k = FDaten[size_t(node_id)];
        rootnode_id = k.RootNode_ID;
        fach_id = k.Fach_ID;
        k.Markierung.nach(markierung);
        return;
    }
    // Needed once BestesErgebnisSuchen has reordered the nodes and an ID no longer equals its
    // position.
    for (const TAbiKnoten &k : FDaten) {
        if (k.Node_ID != node_id)
            continue;
        rootnode_id = k.RootNode_ID;
        fach_id = k.Fach_ID;
        k.Markierung.nach(markierung);
        return;
    }
}

int TAbiErgebnisVerwalter::AnzahlMarkierungenFuerFach(const QString &statkrz) const
{
    // Looks only at the current run and stops at the subject's first node. It must be asked before
    // EinzelErgebnisBerechnen, which advances the run number.
    for (const TAbiKnoten &k : FDaten)
        if (k.Durchlauf == FDurchlauf && k.Fach == statkrz)
            return int(k.Markierung.ansicht().count(QLatin1Char('+')));
    return 0;
}

double TAbiErgebnisVerwalter::Durchschnitt() const
{
    if (FDaten.empty())
        return 0;
    const TAbiKnoten &k = FDaten.back();
    // Uses the totals of the node made last, with the same divisor as EinzelErgebnisBerechnen: 344
    // points and 35 courses give 344 / 43 = 8.0.
    return k.Punktsumme_Markiert_Total / (k.AnzMarkiert_Total + 8);
}

int TAbiErgebnisVerwalter::DefizitSumme() const
{
    return FDaten.empty() ? 0 : std::abs(FDaten.back().Defizite_Total);
}

// Ends a run. Only its last node gets a result, so the other nodes are passed over in the search.
// 344 points with 35 courses give 344 * 40 / 43 = 320.
void TAbiErgebnisVerwalter::EinzelErgebnisBerechnen()
{
    if (!FDaten.empty()) {
        TAbiKnoten &k = FDaten.back();
        k.Ergebnis = k.Punktsumme_Markiert_Total * 40 / (k.AnzMarkiert_Total + 8);
    }
    // Advances even without nodes; those created from now on belong to the next run.
    ++FDurchlauf;
}

// Sorts the nodes for good and returns the best result within the deficit limit as 1. If every
// result exceeds the limit it returns the best of them as -1, and without any result it returns 0
// and leaves the outputs alone.
int TAbiErgebnisVerwalter::BestesErgebnisSuchen(const QString &gliederung, int &rootnode_id, int &fach_id,
                                                QString &markierung)
{
    // Nodes without a result after all others; on equal results the run with more deficits first.
    m_rang.clear();
    // Small keys are sorted instead of the nodes, so each node is moved just once, when the new
    // order is built.
    m_rang.reserve(FDaten.size());
    for (std::size_t i = 0; i < FDaten.size(); ++i) {
        const TAbiKnoten &k = FDaten[i];
        m_rang.push_back({k.Ergebnis.value_or(0), k.Defizite_Total, int(i), k.Ergebnis.has_value()});
    }
    // The position decides last: the order of a stable sort, without its buffer.
    std::sort(m_rang.begin(), m_rang.end(), [](const TRangSchluessel &a, const TRangSchluessel &b) {
        if (a.hatErgebnis != b.hatErgebnis)
            return a.hatErgebnis;
        if (a.hatErgebnis && a.ergebnis != b.ergebnis)
            return a.ergebnis > b.ergebnis;
        // The totals are negative, so the smaller value is the one with more deficits: -6 comes
        // before -5.
        if (a.defizite != b.defizite)
            return a.defizite < b.defizite;
        return a.pos < b.pos;
    });
    m_sortiert.clear();
    m_sortiert.reserve(FDaten.size());
    for (const TRangSchluessel &r : m_rang)
        m_sortiert.push_back(std::move(FDaten[size_t(r.pos)]));
    FDaten.swap(m_sortiert);
    for (const TAbiKnoten &k : FDaten) {
        // Nodes with a result come first, so the first one without ends the search.
        if (!k.Ergebnis)
            break;
        if (DefizitGrenzeUeberschritten(gliederung, k.AnzMarkiert_Total, std::abs(k.Defizite_Total)))
            continue;
        rootnode_id = k.RootNode_ID;
        fach_id = k.Fach_ID;
        k.Markierung.nach(markierung);
        return 1;
    }
    // Reached when no rated node kept within the limit. A front node without a result means that
    // there is none at all.
    if (FDaten.empty() || !FDaten.front().Ergebnis)
        return 0;
    rootnode_id = FDaten.front().RootNode_ID;
    fach_id = FDaten.front().Fach_ID;
    FDaten.front().Markierung.nach(markierung);
    return -1;
}

// Gives the same answer and return values as BestesErgebnisSuchen but leaves the node order alone,
// so IDs still match positions afterwards.
int TAbiErgebnisVerwalter::BestesErgebnisFinden(const QString &gliederung, int &rootnode_id, int &fach_id,
                                                QString &markierung) const
{
    // The first of the search's order is the best by its keys; the position decides last, so one
    // pass in node order that takes only a strictly better node finds it.
    const auto besser = [](const TAbiKnoten &a, const TAbiKnoten &b) {
        // Both results are dereferenced, so nodes without one have to be skipped before the
        // comparison.
        if (*a.Ergebnis != *b.Ergebnis)
            return *a.Ergebnis > *b.Ergebnis;
        return a.Defizite_Total < b.Defizite_Total;
    };
    const TAbiKnoten *bester = nullptr, *besterImRahmen = nullptr;
    for (const TAbiKnoten &k : FDaten) {
        if (!k.Ergebnis)
            continue;
        if (!bester || besser(k, *bester))
            bester = &k;
        // Tracked separately from the overall best, because the best node may exceed the limit
        // while a weaker one keeps it. The limit is checked only for nodes that would win.
        if ((!besterImRahmen || besser(k, *besterImRahmen)) &&
            !DefizitGrenzeUeberschritten(gliederung, k.AnzMarkiert_Total, std::abs(k.Defizite_Total)))
            besterImRahmen = &k;
    }
    const TAbiKnoten *k = besterImRahmen ? besterImRahmen : bester;
    if (!k)
        return 0;
    rootnode_id = k->RootNode_ID;
    fach_id = k->Fach_ID;
    k->Markierung.nach(markierung);
    return besterImRahmen ? 1 : -1;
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
    // The leading counter follows the current order, so after a sort it shows the rank while
    // Node_ID keeps the order of creation. A node without a result gets an empty last field.
    for (const TAbiKnoten &k : knoten) {
        const QStringList werte{QString::number(++n),
                                QString::number(k.Durchlauf),
                                QString::number(k.Node_ID),
                                QString::number(k.RootNode_ID),
                                QString::number(k.Knotenebene),
                                k.Bemerkung,
                                k.Fach.text(),
                                QString::number(k.Fach_ID),
                                k.Markierung.text(),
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
    // The index advances only when nothing was removed, since a removal moves the next entry to
    // position i.
    for (int i = 0; i < int(FFachAbschnitte.size());) {
        if (hatTag(kPX, FFachAbschnitte[i].Fach_ID))
            restEintragAufEbene(i, knotenebene);
        else
            ++i;
    }
}

void TAbiErgebnisVerwalter::ProjektkurseHinzufuegen(int knotenebene)
{
    // Appending to the rest list leaves the level table as it is.
    for (const TFachAbschnittEbene &e : FFachAbschnitteEbenen)
        if (e.Knotenebene == knotenebene && hatTag(kPX, e.Fach_ID) && restIndex(e.Fach_ID, e.Abschnitt) < 0)
            restAnhaengen(e.Fach_ID, e.Abschnitt, e.Punkte);
}

// Prepares the rest list for filling up: moves the PX entries to the given level, ranks what is
// left and keeps at most VPIP of the IV entries.
void TAbiErgebnisVerwalter::RestArbeitenVorbereiten(int VPIP, int knotenebene)
{
    ProjektkurseLoeschen(knotenebene);
    for (TFachAbschnitt &e : FFachAbschnitte) {
        const unsigned char tags = spezial(e.Fach_ID); // both tags at one look
        // A subject with both tags is treated as LI. Subjects with neither keep the weight they
        // already have.
        if (tags & kLI)
            e.Wichtung = 2;
        else if (tags & kIV)
            e.Wichtung = 1;
    }
    std::stable_sort(FFachAbschnitte.begin(), FFachAbschnitte.end(),
                     [](const TFachAbschnitt &a, const TFachAbschnitt &b) {
                         if (a.Punkte != b.Punkte)
                             return a.Punkte > b.Punkte;
                         // With equal points the higher weight comes first, so LI entries stand
                         // ahead of IV entries.
                         return a.Wichtung > b.Wichtung;
                     });
    m_cursor = 0;
    int behalten = 0;
    for (int i = 0; i < int(FFachAbschnitte.size());) {
        // The counter rises only for IV entries, because the first condition short-circuits. With
        // VPIP 2 and five such entries, the two best stay and three leave; this relies on the sort
        // above.
        if (!hatTag(kIV, FFachAbschnitte[i].Fach_ID) || behalten++ < VPIP)
            ++i;
        else
            restEintragAufEbene(i, 8); // always level 8, whatever level prepared the fill-up
    }
}

int TAbiErgebnisVerwalter::AnzahlW1_6() const
{
    return int(std::count_if(FFachAbschnitte.begin(), FFachAbschnitte.end(),
                             [this](const TFachAbschnitt &e) { return hatTag(kIV, e.Fach_ID); }));
}

void TAbiErgebnisVerwalter::W1_6Loeschen(int knotenebene)
{
    // Searches from the end and takes one entry per call, which is the weakest if the list is
    // sorted by points.
    for (int i = int(FFachAbschnitte.size()) - 1; i >= 0; --i) {
        if (hatTag(kIV, FFachAbschnitte[i].Fach_ID)) {
            restEintragAufEbene(i, knotenebene);
            return;
        }
    }
}

// Tells whether the best course that may still be chosen would raise the average. Sorting changes
// the rest list's order and puts the cursor back to the start.
bool TAbiErgebnisVerwalter::KursBesserDurchschnittPruefen(double D, int MuRest, int VILI, int VPIP)
{
    FachAbschnitteSortieren(false);
    for (const TFachAbschnitt &e : FFachAbschnitte) {
        if (hatTag(kLI, e.Fach_ID) && VILI == 0)
            continue;
        // An IV entry needs all three allowances left; LI needs only VILI and MU only MuRest. A
        // subject with several tags has to pass every test.
        if (hatTag(kIV, e.Fach_ID) && (VILI == 0 || VPIP == 0 || MuRest == 0))
            continue;
        if (hatTag(kMU, e.Fach_ID) && MuRest == 0)
            continue;
        // The first permitted entry decides, since the list is sorted downwards and later ones
        // have no more points. An equal value is no improvement: with an average of 8.0, 9 points
        // give true and 8 give false.
        return e.Punkte > D;
    }
    return false;
}

} // namespace upperschool
