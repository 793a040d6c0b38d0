// The case chain of the course marking at grammar and comprehensive schools and the fill-up of
// block I. Every case restores its tree level before the next alternative, so each alternative
// starts from the same rest list.

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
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

// Walks a depth-first search over possible course markings. Fall9 starts it, and each case either
// hangs nodes into the tree held by FAbiErgebnisVerwalter or passes on unmarked, then calls the
// next level, down to Restarbeiten, which fills up with remaining courses and has the result of
// that path computed. Back from the deeper levels, a case restores its level and may try another
// subject. KettenListenAufnehmen has to run before the chain, since the cases read their subjects
// from m_kette as positions in m_eintraege. The allowances RestVPIP, RestMU and RestLIVPIP travel
// as members: Fall10 sets them and the fill-up uses them up.
const QString kAlle = QStringLiteral("----");

// Indexes 3 to 6 are the four half-years of the qualification phase. A missing mark counts as 0 in
// punkte, so a course without points and one with 0 points both fail the test.
bool alleQMitPunkten(const TFachZeile &z)
{
    for (int h = 3; h <= 6; ++h)
        if (punkte(z, h) <= 0)
            return false;
    return true;
}

int qMitPunkten(const TFachZeile &z)
{
    int n = 0;
    for (int h = 3; h <= 6; ++h)
        if (punkte(z, h) > 0)
            ++n;
    return n;
}

// Built once: the fill-up asks for one at every node.
const QString &musterFuer(int h)
{
    // Character h - 3 of a pattern stands for half-year h, so half-year 5 gives "--+-".
    static const QString muster[] = {QStringLiteral("+---"), QStringLiteral("-+--"), QStringLiteral("--+-"),
                                     QStringLiteral("---+")};
    // An index outside 3 to 6 yields kAlle, the pattern that marks no half-year, instead of
    // reading past the array.
    return (h >= 3 && h <= 6) ? muster[h - 3] : kAlle;
}

// One half-year of a subject as a candidate for marking. The points are stored beside the row so
// that sorting need not look them up again; the row itself is borrowed and must outlive the
// candidate.
struct TKandidat
{
    const TFachZeile *z = nullptr;
    int h = 0;
    int punkte = 0;
};

// A subject's half-years of a list or two: held inline, as the chain asks for them at every node.
using TKandidaten = QVarLengthArray<TKandidat, 32>;

// Stable, highest points first: by insertion, the lists hold a few entries.
void nachPunktenSortieren(TKandidaten &k)
{
    for (qsizetype i = 1; i < k.size(); ++i) {
        const TKandidat x = k[i];
        qsizetype j = i;
        // The strict comparison leaves equal points in their order: 8, 11, 8 becomes 11, first 8,
        // second 8. Ties therefore go to the subject that comes earlier in the list, and within a
        // subject to the earlier half-year.
        for (; j > 0 && k[j - 1].punkte < x.punkte; --j)
            k[j] = k[j - 1];
        k[j] = x;
    }
}

// One pass finds the two half-years with the most points. Points of 7, 9, 9, 5 in half-years 3 to
// 6 give the pattern "-++-" and the sum 18.
void besteZweiVon(const TFachZeile *z, int &summe, QString &muster, const QString &filter)
{
    // Both outputs are reset before the null test, so a missing row reports kAlle and 0 and not
    // the caller's old values.
    muster = kAlle;
    summe = 0;
    if (!z)
        return;
    int best = 0, bestH = 0, zweit = 0, zweitH = 0;
    // Running backwards with strict comparisons prefers the later half-year on a tie: four times 8
    // points gives "--++".
    for (int h = 6; h >= 3; --h) {
        // The first character of the filter picks the direction and the rest is a course kind:
        // "-LK" drops the LK half-years, any other first character keeps just the kind that
        // follows. Half-years without a course kind are skipped only when a filter is set.
        if (!filter.isEmpty()) {
            const QString &ka = z->KA[h];
            if (ka.isEmpty())
                continue;
            const QString art = filter.mid(1);
            if (filter.at(0) == QLatin1Char('-') ? ka == art : ka != art)
                continue;
        }
        const int p = punkte(*z, h);
        if (p > best) {
            // The former best moves down to second place; without this step its points would be
            // lost when a better half-year follows.
            if (bestH != 0) {
                zweit = best;
                zweitH = bestH;
            }
            best = p;
            bestH = h;
        } else if (p > zweit && h != bestH) {
            zweit = p;
            zweitH = h;
        }
    }
    // A single half-year with points is not enough: pattern and sum then stay at kAlle and 0,
    // which callers take as "no pair".
    if (bestH != 0 && zweitH != 0) {
        muster[bestH - 3] = QLatin1Char('+');
        muster[zweitH - 3] = QLatin1Char('+');
        summe = best + zweit;
    }
}

} // namespace

void TAbiturBelegPruefer::BesteZweiHalbjahre(const QString &internkrz, int &summe, QString &muster,
                                             const QString &filter) const
{
    besteZweiVon(zeile(internkrz), summe, muster, filter);
}

// Caches the unfiltered pair per entry position, because the search asks for the same subjects
// again on many paths. The returned reference points into m_besteZwei and becomes invalid when
// that vector grows or is reassigned, so copy the pattern if it must last longer. Points changed
// after the first request are not noticed until KettenListenAufnehmen resets the cache.
const QString &TAbiturBelegPruefer::besteZweiHalbjahre(int e, int &summe)
{
    if (m_besteZwei.size() <= size_t(e))
        m_besteZwei.resize(size_t(e) + 1);
    TBesteZwei &b = m_besteZwei[size_t(e)];
    if (!b.gerechnet) {
        static const QString ohneFilter;
        besteZweiVon(eintragsZeile(e), b.summe, b.muster, ohneFilter);
        b.gerechnet = true;
    }
    summe = b.summe;
    return b.muster;
}

// Collects the first character of each subject's statistics key. Positions without a row or with
// an empty key contribute nothing.
QString TAbiturBelegPruefer::sprachSuffixe(const TEintragsListe &liste) const
{
    QString out;
    for (const quint16 f : liste) {
        const TFachZeile *z = eintragsZeile(f);
        if (z && !z->FachStatKrz.isEmpty())
            AddToList(out, gemeinsamerEintrag(QStringView(z->FachStatKrz).left(1)));
    }
    return out;
}

void TAbiturBelegPruefer::KettenListenAufnehmen()
{
    // The rule blocks' table, taken up where the lists still stand as the course check left them.
    RegelListenAufnehmen();
    const TRegelListen &r = m_regel;
    TEintragsTabelle &e = m_eintraege;
    // The lists in r hold positions in r.eintraege, so this table has to be taken over before the
    // unions below work on those positions.
    e = r.eintraege;
    TKettenListen &k = m_kette;
    k.W1_3 = r.W1_3;
    k.F = e.vereinigt(r.W1_2, k.W1_3);
    k.W6 = r.W6;
    k.L = e.vereinigt(k.F, k.W6);
    k.W3_2 = r.W3_2;
    k.nw = e.vereinigt(k.W3_2, r.W3_3);
    k.W1_5 = r.W1_5;
    k.kunstMusik = e.vereinigt(r.W1_4, k.W1_5);
    k.W2_1 = r.W2_1;
    k.W2_2 = r.W2_2;
    k.gesellschaft = e.vereinigt(e.vereinigt(k.W2_1, k.W2_2), e.vereinigt(r.W2_3, r.W2_4));
    k.W4 = r.W4;
    k.philosophieReligion = e.vereinigt(r.W2_4, k.W4);
    k.W2 = r.W2;
    k.W_PF = r.W_PF;
    m_eintragsZeilen = r.zeilen;
    // Discards the pairs of an earlier run and gives each entry its slot in advance, so requests
    // for known positions do not make the vector grow.
    m_besteZwei.assign(size_t(e.anzahl()), TBesteZwei());
    // The flags run parallel to the rows of m_fC0 and spare the fill-up a text search per entry.
    // Reordering or resizing m_fC0 afterwards would make them point at the wrong subjects.
    m_zeileInW1_6.resize(m_fC0.size());
    for (size_t i = 0; i < m_fC0.size(); ++i)
        m_zeileInW1_6[i] = inListe(m_fC0[i].FachInternKrz, W1_6);
}

// Level 1: a continuous foreign language, a natural science and a third subject in Q2.
void TAbiturBelegPruefer::Fall9()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    const TEintragsTabelle &e = m_eintraege;
    const TEintragsListe &F = m_kette.F;
    const TEintragsListe &L = m_kette.L;
    // Without a language there is nothing to mark on this level, and the chain goes on directly.
    if (F.isEmpty()) {
        Fall10();
        return;
    }
    // Remembered before the first node is placed, so that all alternatives for f1 hang from the
    // same parent.
    const int vorher = t.WurzelKnoten();
    const TEintragsListe &nw = m_kette.nw;
    const QString suffixe = sprachSuffixe(F);
    TEintragsListe C; // kept from pass to pass where no rule sets it
    for (const quint16 f1 : F) {
        Bemerkungen[1] = QStringLiteral("NW und FS");
        t.KnotenebeneWiederherstellen(1, 0, kAlle, 0, kAlle);
        const TFachZeile *z1 = eintragsZeile(f1);
        if (!z1 || !alleQMitPunkten(*z1))
            continue;
        Bemerkungen[1] = QStringLiteral("NW und FS: Fall 9a");
        if (!KnotenAnlegen(*z1, QStringLiteral("++++"), vorher, 1))
            return;
        const int knotenF1 = t.WurzelKnoten();
        if (m_kette.W3_2.isEmpty()) {
            Fall10();
            return;
        }
        // The same for every f2 of this f1: the languages with the bilingual subjects of another
        // language, and those with the sciences.
        std::optional<TEintragsListe> mitBilingual, mitBilingualUndNW;
        // Computed at the first request and kept for the remaining f2, as the result depends on f1
        // but not on f2.
        const auto fsUndBilingual = [&]() -> const TEintragsListe & {
            if (!mitBilingual) {
                // W6_mit_anderer_FS_als over positions: W6's subjects taught in another language.
                const TEintragsListe nurF1 = e.text(f1).isEmpty() ? TEintragsListe() : TEintragsListe{f1};
                // At most f1's own letter is left in s. If that is "E", a W6 subject taught in "F"
                // is added below and one taught in "E" is not; with an empty s no bilingual
                // subject is added.
                const QString s = IntersectionOfLists(sprachSuffixe(nurF1), suffixe);
                TEintragsListe andere;
                for (const quint16 w : m_kette.W6) {
                    const QString sprache = SpracheDesFachs(e.text(w));
                    if (gleich(sprache, "D"))
                        continue;
                    for (const QString &b : listenEintraege(s)) {
                        if (sprache != b) {
                            e.hinzu(andere, w);
                            break;
                        }
                    }
                }
                mitBilingual = e.vereinigt(F, andere);
            }
            return *mitBilingual;
        };
        for (const quint16 f2 : m_kette.W3_2) {
            // Names f1 with its pattern, since its node stays in place for the next f2; the
            // restore with 0 and kAlle at the top of the outer loop names no subject.
            t.KnotenebeneWiederherstellen(1, z1->Fach_ID, QStringLiteral("++++"), 0, kAlle);
            const TFachZeile *z2 = eintragsZeile(f2);
            if (!z2 || !alleQMitPunkten(*z2))
                continue;
            Bemerkungen[1] = QStringLiteral("NW und FS: Fall 9b");
            if (!KnotenAnlegen(*z2, QStringLiteral("++++"), knotenF1, 1))
                return;
            const int knotenF2 = t.WurzelKnoten();
            const TEintragsListe ohne12{f1, f2};
            // The two flags decide where the third subject may come from: languages, bilingual
            // subjects and sciences with both set, sciences alone with MengeCD, languages and
            // bilingual subjects with MengeAMehrere. Subjects already used as f1 or f2 are taken
            // out so that none fills two places.
            if (MengeCD && MengeAMehrere) {
                Bemerkungen[1] = QStringLiteral("NW und FS: Fall 9c a");
                if (!mitBilingualUndNW)
                    mitBilingualUndNW = e.vereinigt(fsUndBilingual(), nw);
                C = e.ohne(*mitBilingualUndNW, ohne12);
            } else if (MengeCD) {
                Bemerkungen[1] = QStringLiteral("NW und FS: Fall 9c b");
                // The text of one entry as a list: the empty one is the empty list.
                C = e.ohne(nw, e.text(f2).isEmpty() ? TEintragsListe() : TEintragsListe{f2});
            } else if (MengeAMehrere) {
                Bemerkungen[1] = QStringLiteral("NW und FS: Fall 9c c");
                C = e.ohne(fsUndBilingual(), ohne12);
            }
            // Languages and bilingual subjects count here only when written up to Q2.1.
            TEintragsListe kandidaten;
            for (const quint16 c : C) {
                if (e.enthaltenOhneGross(c, L)) {
                    const TFachZeile *zc = eintragsZeile(c);
                    bool geschrieben = zc != nullptr;
                    // Written means the kind LK or GKS with points in half-years 3, 4 and 5.
                    // Half-year 6 is left out here; the later test with alleQMitPunkten still
                    // demands points in it.
                    for (int h = 3; h <= 5 && geschrieben; ++h)
                        geschrieben =
                            (gleich(zc->KA[h], "LK") || gleich(zc->KA[h], "GKS")) &&
                            punkte(*zc, h) > 0;
                    if (!geschrieben)
                        continue;
                }
                e.hinzu(kandidaten, c);
            }
            C = kandidaten;
            // With no third candidate the chain continues once with f1 and f2 marked, and this
            // level then ends without trying further pairs.
            if (C.isEmpty()) {
                Fall10();
                return;
            }
            for (const quint16 c : C) {
                t.KnotenebeneWiederherstellen(1, z1->Fach_ID, QStringLiteral("++++"), z2->Fach_ID,
                                              QStringLiteral("++++"));
                const TFachZeile *zc = eintragsZeile(c);
                if (!zc || !alleQMitPunkten(*zc))
                    continue;
                // The third subject needs points in all four half-years, yet just the last two are
                // marked; the first two are not claimed by this node.
                if (!KnotenAnlegen(*zc, QStringLiteral("--++"), knotenF2, 1))
                    return;
                Fall10();
            }
        }
    }
    t.KnotenebeneWiederherstellen(1, 0, kAlle, 0, kAlle);
}

// Level 2: two courses of art, music or literature.
void TAbiturBelegPruefer::Fall10()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    // An exam subject from this group makes the marking unnecessary, and the allowances for the
    // fill-up keep the values they had.
    if (AbiKuMu) {
        Fall11();
        t.KnotenebeneWiederherstellen(2, 0, kAlle, 0, kAlle);
        return;
    }
    const int vorher = t.WurzelKnoten();
    for (const quint16 a : m_kette.kunstMusik) {
        const TFachZeile *z = eintragsZeile(a);
        if (!z || qMitPunkten(*z) < 2)
            continue;
        Bemerkungen[2] = QStringLiteral("MU KU: Fall 10 a");
        // Set anew for each alternative, because the limits for the fill-up depend on the subject
        // chosen here. A subject from W1_5 sets two of them to 0, which bars W1_6 subjects and LI
        // from the fill-up altogether.
        RestVPIP = 2;
        RestLIVPIP = 2;
        RestMU = 5;
        if (m_eintraege.enthaltenOhneGross(a, m_kette.W1_5)) {
            RestVPIP = 0;
            RestLIVPIP = 0;
        }
        // With one of these keys the two courses marked here already use part of the music
        // allowance, so 3 of the 5 remain.
        for (const char *k : {"MU", "IN", "VO", "IV"})
            if (gleich(z->FachStatKrz, QLatin1StringView(k)))
                RestMU = 3;
        int summe = 0;
        const QString &muster = besteZweiHalbjahre(a, summe);
        if (muster == kAlle)
            continue;
        if (!KnotenAnlegen(*z, muster, vorher, 2))
            return;
        Fall11();
        t.KnotenebeneWiederherstellen(2, 0, kAlle, 0, kAlle);
    }
}

// Shared body of the history and social science levels. It marks the best pair of one subject and
// tries no alternatives; the member pointer weiter names the level that follows.
void TAbiturBelegPruefer::FallEinFach(bool abiturfach, const TEintragsListe &liste, const QString &bemerkung,
                                      int ebene, void (TAbiturBelegPruefer::*weiter)())
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    static const QString keinKrz;
    bool schonMarkiert = abiturfach;
    for (const quint16 s : liste) {
        if (schonMarkiert)
            break;
        const TFachZeile *z = eintragsZeile(s);
        // Two courses marked by higher levels already meet the requirement, so nothing is added.
        // The count goes by statistics key, not by internal abbreviation.
        schonMarkiert = t.AnzahlMarkierungenFuerFach(z ? z->FachStatKrz : keinKrz) > 1;
    }
    if (schonMarkiert) {
        (this->*weiter)();
        t.KnotenebeneWiederherstellen(ebene, 0, kAlle, 0, kAlle);
        return;
    }
    const TFachZeile *beste = nullptr;
    QString besteMuster;
    int besteSumme = 0;
    for (const quint16 s : liste) {
        const TFachZeile *z = eintragsZeile(s);
        if (!z || qMitPunkten(*z) < 2)
            continue;
        int summe = 0;
        const QString &muster = besteZweiHalbjahre(s, summe);
        if (muster == kAlle)
            continue;
        // On equal sums the subject that comes first in the list stays chosen.
        if (!beste || summe > besteSumme) {
            beste = z;
            besteSumme = summe;
            besteMuster = muster;
        }
    }
    // If no subject has two half-years with points, this path ends here: weiter is not called, and
    // no result arises from it.
    if (!beste)
        return;
    Bemerkungen[size_t(ebene)] = bemerkung;
    if (!KnotenAnlegen(*beste, besteMuster, t.WurzelKnoten(), ebene))
        return;
    (this->*weiter)();
    t.KnotenebeneWiederherstellen(ebene, 0, kAlle, 0, kAlle);
}

// Level 3: history.
void TAbiturBelegPruefer::Fall11()
{
    FallEinFach(AbiGE, m_kette.W2_1, QStringLiteral("GE"), 3, &TAbiturBelegPruefer::Fall12);
}

// Level 4: social sciences.
void TAbiturBelegPruefer::Fall12()
{
    FallEinFach(AbiSW, m_kette.W2_2, QStringLiteral("SW"), 4, &TAbiturBelegPruefer::Fall13);
}

// Level 5: a language begun in the upper school for students with one language from level I.
void TAbiturBelegPruefer::Fall13()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    if (!FSchueler.Einsprachler || AbiNeueFS) {
        Fall15_16();
        t.KnotenebeneWiederherstellen(5, 0, kAlle, 0, kAlle);
        return;
    }
    const int vorher = t.WurzelKnoten();
    for (const quint16 n : m_kette.W1_3) {
        const TFachZeile *z = eintragsZeile(n);
        // Points are required just in half-years 5 and 6, the two that "--++" marks.
        if (!z || punkte(*z, 5) <= 0 || punkte(*z, 6) <= 0)
            continue;
        Bemerkungen[5] = QStringLiteral("Einsprachler: Fall 13");
        if (!KnotenAnlegen(*z, QStringLiteral("--++"), vorher, 5))
            return;
        Fall15_16();
        t.KnotenebeneWiederherstellen(5, 0, kAlle, 0, kAlle);
    }
}

// Level 6: religion or philosophy, greedily by points.
void TAbiturBelegPruefer::Fall15_16()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    // Gathers the half-years that can still be marked: a course kind is entered, there are points,
    // MA does not already hold "+", and the tree manager still has the half-year. Sorting across
    // subjects lets the two marked courses come from different subjects.
    const auto kandidaten = [&](const TEintragsListe &liste) {
        TKandidaten k;
        for (const quint16 s : liste) {
            const TFachZeile *z = eintragsZeile(s);
            if (!z)
                continue;
            for (int h = 3; h <= 6; ++h)
                if (!z->KA[h].isEmpty() && punkte(*z, h) > 0 && !gleich(z->MA[h], "+") &&
                    t.FachAbschnittVorhanden(z->Fach_ID, h))
                    k.push_back({z, h, punkte(*z, h)});
        }
        nachPunktenSortieren(k);
        return k;
    };
    // The best candidate under the newest node, the second under the first.
    const auto besteZwei = [&](const TKandidaten &k) {
        // Fewer than two candidates do not stop the chain; only a failed node returns false.
        for (qsizetype i = 0; i < k.size() && i < 2; ++i)
            if (!KnotenAnlegen(*k[i].z, musterFuer(k[i].h), t.WurzelKnoten(), 6))
                return false;
        return true;
    };
    bool weiter = true;
    // Other combinations of exam subjects than the two handled here mark nothing and go straight
    // on to FallGW.
    if (!AbiRE && !AbiPL) {
        Bemerkungen[6] = QStringLiteral("RE: Fall 15");
        weiter = besteZwei(kandidaten(m_kette.philosophieReligion));
    } else if (AbiPL && !AbiRE && !AbiGW) {
        Bemerkungen[6] = QStringLiteral("RE: Fall 16");
        static const QString ohneFilter;
        const auto reliIn = [&](int h) {
            for (const quint16 r : m_kette.W4) {
                const TFachZeile *z = eintragsZeile(r);
                if (z && belegtImHalbjahr(*z, h, ohneFilter))
                    return true;
            }
            return false;
        };
        if (reliIn(3) && reliIn(4)) {
            weiter = besteZwei(kandidaten(m_kette.W4));
        } else {
            TKandidaten R = kandidaten(m_kette.W4);
            const TKandidaten G = kandidaten(m_kette.W2);
            // Courses from W2 stand in for religion missing in half-years 3 and 4: one if one of
            // them was taken, two if neither was. With a religion course of 7 points and W2
            // courses of 12 and 10, one substitute gives 12 and 7.
            const qsizetype dazu = (reliIn(3) || reliIn(4)) ? 1 : 2;
            for (qsizetype i = 0; i < G.size() && i < dazu; ++i)
                R.push_back(G[i]);
            // The substitutes were appended at the end, so the list must be sorted again before
            // the first two are taken.
            nachPunktenSortieren(R);
            weiter = besteZwei(R);
        }
    }
    if (!weiter)
        return;
    FallGW();
    t.KnotenebeneWiederherstellen(6, 0, kAlle, 0, kAlle);
}

// Level 7: a social subject taken through the whole qualification phase.
void TAbiturBelegPruefer::FallGW()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    // Either exam subject skips the requirement, and the level stays unmarked.
    if (AbiGW || AbiPL) {
        Fall17();
        t.KnotenebeneWiederherstellen(7, 0, kAlle, 0, kAlle);
        return;
    }
    const int vorher = t.WurzelKnoten();
    for (const quint16 g : m_kette.gesellschaft) {
        const TFachZeile *z = eintragsZeile(g);
        if (!z)
            continue;
        bool durchgehend = true;
        // Half-years with the kind ZK break the continuity just like missing ones or those without
        // points.
        for (int h = 3; h <= 6 && durchgehend; ++h)
            durchgehend = !z->KA[h].isEmpty() && !gleich(z->KA[h], "ZK") && punkte(*z, h) > 0;
        if (!durchgehend)
            continue;
        Bemerkungen[7] = QStringLiteral("GW: Fall 15");
        if (!KnotenAnlegen(*z, QStringLiteral("++++"), vorher, 7))
            return;
        Fall17();
        t.KnotenebeneWiederherstellen(7, 0, kAlle, 0, kAlle);
    }
}

// Level 8: the project course; with a usable one the fill-up runs without it and then with it.
void TAbiturBelegPruefer::Fall17()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    // Cleared on entry, so that a shortage noted on an earlier path does not suppress the result
    // of this one.
    RestOhnePK = false;
    if (!PKVerwendbar) {
        Restarbeiten();
        t.KnotenebeneWiederherstellen(8, 0, kAlle, 0, kAlle);
        return;
    }
    const int vorher = t.WurzelKnoten();
    // Restarbeiten reads this flag to tell whether running out of courses is final or the branch
    // with the project course is still to come.
    ZweigMitPK = false;
    Restarbeiten();
    t.KnotenebeneWiederherstellen(8, 0, kAlle, 0, kAlle);
    if (FAbbruch)
        return;
    ZweigMitPK = true;
    const TFachZeile *pk = m_kette.W_PF.isEmpty() ? nullptr : eintragsZeile(m_kette.W_PF.first());
    if (pk) {
        // A question mark stands for a half-year without a course. Courses in half-years 4 and 5
        // with 10 and 0 points give "?+-?", and after the replacement "-+--".
        QString muster = QStringLiteral("????");
        for (int h = 3; h <= 6; ++h)
            if (!pk->KA[h].isEmpty())
                muster[h - 3] = punkte(*pk, h) > 0 ? QLatin1Char('+') : QLatin1Char('-');
        muster.replace(QLatin1Char('?'), QLatin1Char('-'));
        // A project course without points adds no node, but the second fill-up still runs.
        if (muster != kAlle) {
            Bemerkungen[8] = QStringLiteral("Projektkurs: Fall 17");
            if (!KnotenAnlegen(*pk, muster, vorher, 8))
                return;
        }
    }
    Restarbeiten();
    t.KnotenebeneWiederherstellen(8, 0, kAlle, 0, kAlle);
}

// Handles the top entry of the rest list and returns false just when there is none. True covers
// both taking and discarding, so callers must watch anzahl, which rises only for a course taken.
bool TAbiturBelegPruefer::RestEintragNehmen(int &anzahl)
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    int fach_id = 0, abschnitt = 0, p = 0;
    if (!t.OberstenEintragAusRestelisteHolen(fach_id, abschnitt, p))
        return false;
    const TFachZeile *z = zeileID(fach_id);
    static const QString keins;
    const QString &stat = z ? z->FachStatKrz : keins;
    bool nehmen = true;
    // The row's distance from the start of m_fC0 is its index in the flags, which requires zeileID
    // to return a row of that vector. An unknown id is tested as an empty abbreviation.
    if (z ? m_zeileInW1_6[size_t(z - m_fC0.data())] != 0 : inListe(keins, W1_6)) {
        // A W1_6 subject draws on all three allowances at once. Starting from VPIP 2, MU 3 and
        // LIVPIP 2, two such courses leave 0, 1 and 0: an LI course is then refused, while one
        // more MU course still fits.
        nehmen = RestVPIP > 0 && RestMU > 0 && RestLIVPIP > 0;
        if (nehmen) {
            --RestVPIP;
            --RestMU;
            --RestLIVPIP;
        }
    } else if (gleich(stat, "LI")) {
        nehmen = RestLIVPIP > 0;
        if (nehmen)
            --RestLIVPIP;
    } else if (gleich(stat, "MU")) {
        nehmen = RestMU > 0;
        if (nehmen)
            --RestMU;
    }
    if (!nehmen || !z) {
        // A refused entry has to leave the list, or the next call would fetch the same one again.
        t.OberstenEintragAusRestelisteLoeschen();
        return true;
    }
    ++anzahl;
    KnotenAnlegen(*z, musterFuer(abschnitt), t.WurzelKnoten(), 10);
    return true;
}

// Level 10: fills block I up to 35 courses, then up to 40 while a course beats the average or the
// deficits are too dense.
void TAbiturBelegPruefer::Restarbeiten()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    t.RestArbeitenVorbereiten(RestVPIP, 9);
    // RestEintragNehmen counts the allowances down. They are put back at the end because the other
    // branches of the search start from the same values.
    const int mu = RestMU, vpip = RestVPIP, livpip = RestLIVPIP;
    int anzahl = t.AnzahlMarkierteKurse();

    Bemerkungen[10] = QStringLiteral("Restarbeiten: Fall 22");
    if (!FAbbruch && anzahl < 35) {
        while (anzahl < 35) {
            if (RestEintragNehmen(anzahl))
                continue;
            // A shortage is final when no project course can help or its branch is already
            // running. Otherwise it is just noted, and the branch with the project course decides.
            if (!PKVerwendbar || ZweigMitPK) {
                FAbbruch = true;
                FMeldungen << QStringLiteral("Keine Abiturzulassung! Zu wenig Kurse in Block I");
            } else {
                RestOhnePK = true;
            }
            break;
        }
    }
    // The branch without the project course that ran out of courses yields no run; the branch with
    // the project course follows. No restart: it would only repeat the same runs until the node cap.
    // RestOhnePK stays set for that branch, so it must not end the branch with the project course.
    const bool ohneErgebnis = !FAbbruch && RestOhnePK && !ZweigMitPK;
    if (!ohneErgebnis) {
        Bemerkungen[10] = QStringLiteral("Restarbeiten: Fall 24");
        while (anzahl < 40) {
            int fach_id = 0, abschnitt = 0, p = 0;
            if (!t.OberstenEintragAusRestelisteHolen(fach_id, abschnitt, p))
                break;
            // The average is asked for again before each further course, and a course that merely
            // equals it is not taken.
            if (t.Durchschnitt() >= p)
                break;
            RestEintragNehmen(anzahl);
        }
        Bemerkungen[10] = QStringLiteral("Restarbeiten: Fall 26");
        const int defizite = t.DefizitSumme();
        // The deficits are counted once before the loop, so only the number of courses changes the
        // ratio. With 8 deficits and 35 courses it is about 0.229; 36 and 37 courses are still
        // above 0.214, and at 38 it falls to about 0.211 and the loop stops. The test for anzahl >
        // 0 keeps the division from having a zero divisor.
        while (anzahl > 0 && anzahl < 40 && t.RestelisteBelegt() && double(defizite) / anzahl > 0.214)
            RestEintragNehmen(anzahl);
        t.EinzelErgebnisBerechnen();
    }
    RestMU = mu;
    RestVPIP = vpip;
    RestLIVPIP = livpip;
    // Level 9 is the one prepared at the start, so this undoes the fill-up before the caller tries
    // its next branch.
    t.KnotenebeneWiederherstellen(9, 0, kAlle, 0, kAlle);
}

} // namespace upperschool
