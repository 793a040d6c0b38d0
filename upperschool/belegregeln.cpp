// The course-choice rules of Gymnasium/Gesamtschule and of the evening schools and colleges.

#include <QSet>
#include <QVarLengthArray>

#include "core/util/tokens.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kurztexte.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

namespace {

// Folds the lists from left to right, starting with an empty one. It takes pointers because an
// initializer list of QString would copy each list.
QString vereinigt(std::initializer_list<const QString *> listen)
{
    QString out;
    for (const QString *l : listen)
        out = vereinigteListen(out, *l);
    return out;
}

} // namespace

// ---------------------------------------------------------------- Gymnasium and Gesamtschule

// The four Abitur subjects cover the three task fields, German or mathematics is among the
// first three, and religion and sport are not both Abitur subjects; the codes differ by school form.
void TAbiturBelegPruefer::AbiturfaecherPruefen(const QString &codeFelder, const QString &codeDeutschMathe,
                                               const QString &codeReligionSport)
{
    // On the lists the rule block took up.
    const TRegelListen &L = m_regel;
    // Everything here reads m_regel, so RegelListenAufnehmen() must have run on the current data.
    // BelegpruefungGYGE calls it at its start, BelegpruefungWB just before calling this method.
    const TEintragsTabelle &E = L.eintraege;
    {
        // The digits of the subjects' numbers, as the text of them all would hold them.
        unsigned ziffern = 0;
        bool in1 = false, in2 = false, in3 = false;
        for (const quint16 e : L.W_AF) {
            const int nummer = regelZeile(e)->Abiturfach;
            // Bit n stands for digit n, so subject number 3 sets bit 3 and a number 12 would set
            // bits 1 and 2. The negation is done in unsigned arithmetic, which stays defined for
            // the smallest int. The loop does not run for 0, hence the separate step below.
            for (unsigned n = nummer < 0 ? 0u - unsigned(nummer) : unsigned(nummer); n > 0; n /= 10)
                ziffern |= 1u << (n % 10);
            if (nummer == 0)
                ziffern |= 1u;
            in1 = in1 || E.enthalten(e, L.W1);
            // An entry of W4 counts for the second field just as one of W2 does.
            in2 = in2 || E.enthalten(e, L.W2) || E.enthalten(e, L.W4);
            in3 = in3 || E.enthalten(e, L.W3);
        }
        // The mask has bits 1 to 4 set. A missing subject number and an uncovered field lead to
        // the same code, raised once.
        const unsigned einsBisVier = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
        const bool alle = (ziffern & einsBisVier) == einsBisVier;
        if (!(alle && in1 && in2 && in3))
            FehlerAusgeben(codeFelder);
    }
    {
        // The entries of the Abitur subjects in German, mathematics and the languages as the union
        // of those lists intersected with W_AF holds them.
        TEintragsListe vereinigung, schnitt;
        bool deutschOderMathe = false;
        for (const TEintragsListe *l : {&L.W1_1, &L.W3_1, &L.W1_2, &L.W1_3})
            for (const quint16 e : *l) {
                // An unchanged size after hinzu means the entry was there already. Such repeats
                // are skipped, so a subject found in two of the lists counts once.
                const qsizetype vorher = vereinigung.size();
                E.hinzu(vereinigung, e);
                if (vereinigung.size() == vorher || !E.enthalten(e, L.W_AF))
                    continue;
                const qsizetype imSchnitt = schnitt.size();
                E.hinzu(schnitt, e);
                if (schnitt.size() == imSchnitt)
                    continue;
                const TFachZeile *z = regelZeile(e);
                // The conditional yields a temporary QString, which the const reference keeps
                // alive. A null row gives an empty key that matches neither letter.
                const QString &k = z ? z->FachStatKrz : QString();
                deutschOderMathe = deutschOderMathe || k == QLatin1String("D") || k == QLatin1String("M");
            }
        // Two Abitur subjects from these lists are needed, one of them with key D or M. German
        // with a foreign language passes, while two foreign languages without D or M fail.
        if (schnitt.size() < 2 || !deutschOderMathe)
            FehlerAusgeben(codeDeutschMathe);
    }
    {
        bool re = false, sp = false;
        for (const quint16 e : L.W_AF) {
            const TFachZeile *z = regelZeile(e);
            const QString &g = z ? z->Fachgruppe : QString();
            re = re || g == QLatin1String("RE");
            sp = sp || g == QLatin1String("SP");
        }
        if (re && sp)
            FehlerAusgeben(codeReligionSport);
    }
}

// Runs the rules one after another and goes on after a finding, so one run can report several
// codes. Half-years count from 1 to 6, where 1 and 2 are EF and 3 to 6 are Q1 to Q4 of the rules.
// RegelListenAufnehmen() has to come before the first rule, because L refers to m_regel. The order
// also matters for AnzGK, which is summed before it is tested. The parameter von is merely passed
// on to two methods that ignore it.
void TAbiturBelegPruefer::BelegpruefungGYGE(int von)
{
    FBelegMeldungen.clear();
    RegelListenAufnehmen();
    const TRegelListen &L = m_regel;
    const TEintragsTabelle &E = L.eintraege;

    // German
    if (!belegtListe(L.W1_1, 3, 6))
        FehlerAusgeben(QStringLiteral("D_10"));
    if (!schriftlichBelegtListe(L.W1_1, 3, 5))
        FehlerAusgeben(QStringLiteral("D_11"));

    // Arts
    {
        bool ok = false;
        for (const quint16 e : E.vereinigt(L.W1_4, L.W1_5))
            if (zweiAufeinanderfolgendeMitPunkten(regelZeile(e))) {
                ok = true;
                break;
            }
        if (!ok)
            FehlerAusgeben(QStringLiteral("KU_MU_10"));
    }

    // Literature, practical courses and additional courses in at most two consecutive half-years
    for (const quint16 e : E.vereinigt(L.W1_5, L.W_ZK)) {
        const TFachZeile *z = regelZeile(e);
        // Counting starts at the half-year ersterZKAbschnitt returns, or at 3 if it returns 0.
        int h0 = ersterZKAbschnitt(z);
        if (h0 == 0)
            h0 = 3;
        const int n = anzahlBelegt(z, h0, 6);
        // Two half-years pass only when they are neighbours: 3 and 4 pass, 3 and 5 raise the code.
        // Three or more raise it wherever they lie.
        if (n == 2 && !istBelegt(z, 3, 4) && !istBelegt(z, 4, 5) && !istBelegt(z, 5, 6))
            FehlerAusgeben(QStringLiteral("LI_IV_10"));
        else if (n > 2)
            FehlerAusgeben(QStringLiteral("LI_IV_10"));
    }
    {
        int belegt = 0;
        for (const quint16 e : L.W1_5)
            if (anzahlBelegt(regelZeile(e), 3, 6) > 0)
                ++belegt;
        if (belegt > 1)
            FehlerAusgeben(QStringLiteral("LI_IV_11"));
    }

    // Additional course after a gap
    for (const quint16 e : E.vereinigt(L.W2_1, L.W2_2)) {
        const TFachZeile *z = regelZeile(e);
        const int h = ersterZKAbschnitt(z);
        // Raises the code when the subject was already taken right before its first additional
        // course, for example in 4 with the additional course starting in 5. The test h > 1 keeps
        // h - 1 from falling below half-year 1.
        if (h > 1 && istBelegt(z, h - 1, h - 1)) {
            FehlerAusgeben(QStringLiteral("ZK_10"));
            break;
        }
    }

    // Foreign languages
    if (!belegtListe(L.W1_2, 3, 6)) {
        // With SPP set, a gap in W1_2 is reported even if W1_3 fills it; W1_3 then just decides
        // between FS_19 and FS_18. Without SPP, a W1_3 that covers 3 to 6 is enough.
        if (FSchueler.SPP)
            FehlerAusgeben(belegtListe(L.W1_3, 3, 6) ? QStringLiteral("FS_19") : QStringLiteral("FS_18"));
        else if (!belegtListe(L.W1_3, 3, 6))
            FehlerAusgeben(QStringLiteral("FS_10"));
    }
    if (!schriftlichBelegtListe(L.W1_2, 3, 5) && !schriftlichBelegtListe(L.W1_3, 3, 5))
        FehlerAusgeben(QStringLiteral("FS_11"));
    {
        bool muendlich = false;
        for (const quint16 e : L.W1_3) {
            // Half-year 6 is left out. The test of muendlich in the loop condition is needed
            // because the next assignment would otherwise overwrite a hit.
            for (int h = 1; h <= 5 && !muendlich; ++h)
                muendlich = muendlichBelegt(regelZeile(e), h, h);
            if (muendlich)
                break;
        }
        if (muendlich)
            FehlerAusgeben(QStringLiteral("FS_15"));
    }
    for (const quint16 e : L.W1_3)
        if (E.enthalten(e, L.W_LK)) {
            FehlerAusgeben(QStringLiteral("FS_17"));
            break;
        }
    ZweiteFremdsprachePruefen();

    // Social sciences
    {
        const QString ohneZK = QStringLiteral("-ZK");
        // The four lists are tested one by one, so coverage that is spread over two of them does
        // not count.
        if (!belegtListe(L.W2_1, 3, 6, ohneZK) && !belegtListe(L.W2_2, 3, 6, ohneZK) &&
            !belegtListe(L.W2_3, 3, 6, ohneZK) && !belegtListe(L.W2_4, 3, 6, ohneZK))
            FehlerAusgeben(QStringLiteral("GW_10"));
    }
    {
        // The two flags are gathered independently over the five lists. W2_1 covering 3 to 6 and
        // W4 written in 3 to 5 pass together, although neither list meets both conditions.
        bool a = false, b = false;
        for (const TEintragsListe *l : {&L.W2_1, &L.W2_2, &L.W2_3, &L.W2_4, &L.W4}) {
            a = a || belegtListe(*l, 3, 6);
            b = b || schriftlichBelegtListe(*l, 3, 5);
        }
        if (!(a && b))
            FehlerAusgeben(QStringLiteral("GW_12"));
    }
    // Accepts a list if one of its subjects passes the test for two half-years in a row, or if the
    // list passes the zk test for 3-4, 4-5 or 5-6.
    auto zweiFolgende = [this](const TEintragsListe &liste) {
        for (const quint16 e : liste)
            if (zweiAufeinanderfolgendeMitPunkten(regelZeile(e)))
                return true;
        return zkBelegtListe(liste, 3, 4) || zkBelegtListe(liste, 4, 5) || zkBelegtListe(liste, 5, 6);
    };
    if (!zweiFolgende(L.W2_1))
        FehlerAusgeben(QStringLiteral("GE_10"));
    if (!zweiFolgende(L.W2_2))
        FehlerAusgeben(QStringLiteral("SW_10"));
    ReligionPruefen(von);

    // Mathematics and natural sciences
    if (!belegtListe(L.W3_1, 3, 6))
        FehlerAusgeben(QStringLiteral("M_10"));
    if (!schriftlichBelegtListe(L.W3_1, 3, 5))
        FehlerAusgeben(QStringLiteral("M_11"));
    if (!belegtListe(L.W3_2, 3, 6))
        FehlerAusgeben(QStringLiteral("NW_10"));
    if (!durchgehendBelegtListe(L.W5, 3, 6))
        FehlerAusgeben(QStringLiteral("SP_10"));

    // Language or science focus
    {
        QString a;
        for (const quint16 e : E.vereinigt(L.W1_2, L.W1_3)) {
            const TFachZeile *z = regelZeile(e);
            // A language counts for the focus only if its subject is taken in 3 to 6 and also
            // written in 3 to 5.
            if (istBelegt(z, 3, 6) && schriftlichBelegt(z, 3, 5))
                AddToList(a, spracheDesFachs(z));
        }
        // A bilingual subject can supply the second language, which matters only when exactly one
        // was found. With two the language side is met already, and with none this step is not
        // tried.
        if (ListCount(a) == 1) {
            const QString voll = QStringLiteral("E1;E2;Q1;Q2;Q3;Q4");
            for (const QString &x : listenEintraege(BilingualeSprachen(false, 1, 6))) {
                QString m;
                for (const quint16 e : L.W6) {
                    const TFachZeile *s = regelZeile(e);
                    if (spracheDesFachs(s) != x)
                        continue;
                    // m gathers marks from the W6 subjects in language x and is compared with voll
                    // as text, so the order of these calls matters. E1 and E2 are set for any
                    // matching subject, the other marks by its courses. A single subject not
                    // written in half-year 4 gives "E1;E2;Q1;Q3;Q4" and does not match.
                    AddToList(m, QStringLiteral("E1"));
                    AddToList(m, QStringLiteral("E2"));
                    if (schriftlichBelegt(s, 3, 3))
                        AddToList(m, QStringLiteral("Q1"));
                    if (schriftlichBelegt(s, 4, 4))
                        AddToList(m, QStringLiteral("Q2"));
                    if (schriftlichBelegt(s, 5, 5))
                        AddToList(m, QStringLiteral("Q3"));
                    if (istBelegt(s, 3, 6))
                        AddToList(m, QStringLiteral("Q4"));
                }
                if (m == voll)
                    AddToList(a, x);
            }
        }
        TEintragsListe c, d;
        for (const quint16 e : E.vereinigt(L.W3_2, L.W3_3)) {
            const TFachZeile *z = regelZeile(e);
            if (!istBelegt(z, 3, 6))
                continue;
            // c takes the sciences that run through 3 to 6, and d those of them that are also
            // written in 3 to 5. Hence d is a subset of c before both are reduced by
            // listeJeStatistikKrz.
            E.hinzu(c, e);
            if (schriftlichBelegt(z, 3, 5))
                E.hinzu(d, e);
        }
        const QString cText = E.alsText(listeJeStatistikKrz(c));
        const QString dText = E.alsText(listeJeStatistikKrz(d));
        // The science focus needs two entries in c and one in d, so of two sciences taken
        // throughout, one written is enough.
        const bool nwSchwerpunkt = ListCount(cText) > 1 && ListCount(dText) >= 1;
        // Four outcomes are possible. Languages and sciences both met raise nothing, sciences
        // alone NW_FS_13, languages alone NW_FS_12, and neither NW_FS_10.
        if (ListCount(a) < 2)
            FehlerAusgeben(nwSchwerpunkt ? QStringLiteral("NW_FS_13") : QStringLiteral("NW_FS_10"));
        else if (!nwSchwerpunkt)
            FehlerAusgeben(QStringLiteral("NW_FS_12"));
        FMenge_A = a;
        FMenge_C = cText;
        FMenge_D = dText;
    }

    BilingualPruefen(von);

    // Hour band
    for (int h = 3; h <= 6; ++h) {
        // The limits apply to normalised hours, and 32 and 36 themselves pass. One half-year
        // outside the band is enough, and the break keeps the code to a single call.
        const int s = WochenstundenNormiert(FSummen[size_t(h)].Stunden);
        if (s < 32 || s > 36) {
            FehlerAusgeben(QStringLiteral("ANZ_11"));
            break;
        }
    }

    // Advanced and basic courses
    {
        // Counts subjects that are advanced courses throughout 3 to 6. The number must be exactly
        // two, so a third one fails just as a missing one does.
        int lk = 0;
        for (const quint16 e : L.W_LK)
            if (lkBelegt(regelZeile(e), 3, 6))
                ++lk;
        if (lk != 2)
            FehlerAusgeben(QStringLiteral("LK_10"));
    }
    for (const quint16 e : L.W_GK) {
        const TFachZeile *z = regelZeile(e);
        if (!z) // no row: its key is empty, and no half-year counts
            continue;
        const QString &k = z->FachStatKrz;
        if (gleich(k, "VX"))
            continue;
        if (gleich(k, "PX") && !istBelegt(z, 3, 4) && !istBelegt(z, 4, 5) && !istBelegt(z, 5, 5))
            continue;
        // Adds to AnzGK instead of setting it, so the counters must start at 0 for the minimum of
        // 7 below to mean anything.
        for (int h = 3; h <= 6; ++h)
            if (belegtImHalbjahr(*z, h, QString()) && grundkursImHalbjahr(*z, h))
                ++FSummen[size_t(h)].AnzGK;
    }
    for (int h = 3; h <= 6; ++h)
        if (FSummen[size_t(h)].AnzGK < 7) {
            FehlerAusgeben(QStringLiteral("GKS_10"));
            break;
        }

    // Deepening and project courses
    {
        // Adds half-years over all subjects of W_VF: one subject taken in 3, 4 and 5 gives 3 and
        // fails, just as three subjects with one half-year each do.
        int n = 0;
        for (const quint16 e : L.W_VF)
            n += anzahlBelegt(regelZeile(e), 3, 6);
        if (n > 2)
            FehlerAusgeben(QStringLiteral("VF_11"));
    }
    // Counts the accepted project courses. It is declared outside the block because the BLL_Art
    // rule after it reads the count and needs 0 when W_PF is empty.
    int k = 0;
    if (!W_PF.isEmpty()) {
        for (const quint16 e : L.W_PF) {
            const TFachZeile *p = regelZeile(e);
            const int n = anzahlBelegt(p, 3, 6);
            // One or four half-years raise PF_14. Two count when they are neighbours; a separated
            // pair that includes 6 is reported, while 3 with 5 is neither counted nor reported.
            // Three count only as 3, 5 and 6.
            if (n == 1) {
                FehlerAusgeben(QStringLiteral("PF_14"));
            } else if (n == 2) {
                if (istBelegt(p, 3, 4) || istBelegt(p, 4, 5) || istBelegt(p, 5, 6))
                    ++k;
                else if (istBelegt(p, 6, 6))
                    FehlerAusgeben(QStringLiteral("PF_14"));
            } else if (n == 3) {
                if (istBelegt(p, 3, 3) && istBelegt(p, 5, 5) && istBelegt(p, 6, 6))
                    ++k;
                else
                    FehlerAusgeben(QStringLiteral("PF_14"));
            } else if (n == 4) {
                FehlerAusgeben(QStringLiteral("PF_14"));
            }
        }
        if (k > 1)
            FehlerAusgeben(QStringLiteral("PF_14"));
        if (k > 0) {
            // The lead-subject rule looks at the first entry of W_PF.
            const QString p = ListItem(W_PF, 1);
            const QString l = LeitfachHalbjahre(p);
            bool geprueft = true, ok = false;
            // The lead subject's pair of half-years must not lie later than the project course. A
            // course in 4 and 5 accepts "34" or "45" but not "56". If none of the three pairs fits
            // the course, geprueft becomes false and PF_13 is not raised.
            if (IstBelegt(p, 3, 4))
                ok = l.contains(QLatin1String("34"));
            else if (IstBelegt(p, 4, 5))
                ok = l.contains(QLatin1String("34")) || l.contains(QLatin1String("45"));
            else if (IstBelegt(p, 5, 6))
                ok = l.contains(QLatin1String("34")) || l.contains(QLatin1String("45")) ||
                     l.contains(QLatin1String("56"));
            else
                geprueft = false;
            if (geprueft && !ok)
                FehlerAusgeben(QStringLiteral("PF_13"));
        }
    }
    // With BLL_Art "P" one of the two codes comes out in either case: PF_16 for exactly one
    // accepted project course, PF_15 for none or several.
    if (gleich(FSchueler.BLL_Art, "P"))
        FehlerAusgeben(k == 1 ? QStringLiteral("PF_16") : QStringLiteral("PF_15"));

    if (FKursZaehler.Gesamtzahl() < 38)
        FehlerAusgeben(QStringLiteral("ANZ_12"));

    // Abitur subjects
    {
        TEintragsListe f1;
        for (const quint16 e : L.W_LK) {
            const TFachZeile *z = regelZeile(e);
            if (z && z->Abiturfach == 1)
                E.hinzu(f1, e);
        }
        // The number 1 must be carried by exactly one subject of W_LK. None or several give
        // LK1_10, and the question of the permitted lists comes up only for a single one. W1_3 is
        // not among those lists.
        if (f1.size() == 1) {
            const int e = f1[0];
            if (!E.enthalten(e, L.W1_2) && !E.enthalten(e, L.W3_1) && !E.enthalten(e, L.W3_2) &&
                !E.enthalten(e, L.W1_1))
                FehlerAusgeben(QStringLiteral("LK1_11"));
        } else {
            FehlerAusgeben(QStringLiteral("LK1_10"));
        }
    }
    for (const quint16 e : L.W_AF) {
        const TFachZeile *z = regelZeile(e);
        const int a = z->Abiturfach;
        // SP may be the second or fourth subject but not the first or third. The two tests that
        // follow mirror each other: in half-year 6 the third subject has to be written and the
        // fourth must not be.
        if (z->FachStatKrz == QLatin1String("SP") && (a == 1 || a == 3))
            FehlerAusgeben(QStringLiteral("ABI_15"));
        if (a == 4 && schriftlichBelegt(z, 6, 6))
            FehlerAusgeben(QStringLiteral("ABI_13"));
        if (a == 3 && !schriftlichBelegt(z, 6, 6))
            FehlerAusgeben(QStringLiteral("ABI_12"));
    }
    AbiturfaecherPruefen(QStringLiteral("LK1_13"), QStringLiteral("ABI_10"), QStringLiteral("ABI_11"));
    // Counts per half-year, whereas LK_10 counts subjects that run through 3 to 6. A third entry
    // of W_LK that is an advanced course just in half-year 3 leaves the LK_10 count at two but is
    // found here.
    for (int h = 3; h <= 6; ++h) {
        int n = 0;
        for (const quint16 e : L.W_LK)
            if (const TFachZeile *z = regelZeile(e); z && gleich(z->KA[h], "LK"))
                ++n;
        if (n > 2) {
            FehlerAusgeben(QStringLiteral("LK_11"));
            break;
        }
    }
    const TKuerzelZeilen kuerzelZeilen = ZeilenDerKuerzel(); // found once for the rules below
    // zeilen runs parallel to fC0(), so index i means the same subject in both. A subject written
    // in half-year 6 has to be on W_AF.
    for (size_t i = 0; i < fC0().size(); ++i)
        if (schriftlichBelegt(kuerzelZeilen.zeilen[i], 6, 6) && !IsInList(fC0()[i].FachInternKrz, W_AF)) {
            FehlerAusgeben(QStringLiteral("ABI_16"));
            break;
        }
    if (!InhaltsgleicheFaecherEinmalig(1, 4, kuerzelZeilen))
        FehlerAusgeben(QStringLiteral("IGF_10"));
    {
        // Averages the hours as they stand, without the normalising used for the hour band. Sums
        // of 34, 34, 34 and 33 give 135 / 4 = 33.75 and fail; summe is a double, so the fraction
        // is kept.
        double summe = 0;
        for (int h = 3; h <= 6; ++h)
            summe += FSummen[size_t(h)].Stunden;
        if (summe / 4 < 34)
            FehlerAusgeben(QStringLiteral("WST_21"));
    }

    // Second foreign language begun in grade 8 or 9
    if (!FSchueler.FS2_SekI_manuell && !FSchueler.S1_Sprachfaecher_8_9.isEmpty()) { // no language, no check
        QString p = vereinigteListen(W1_2, W1_3);
        bool fehlt = false;
        for (int h = 1; h <= 2; ++h) {
            for (const QString &x : listenEintraege(FSchueler.S1_Sprachfaecher_8_9)) {
                if (!IstBelegt(x, h, h))
                    continue;
                // x is taken out before the search so that it cannot count as its own partner. p
                // is not refilled, so x stays out for the later languages and for half-year 2 as
                // well.
                RemoveFromList(p, x);
                bool andere = false;
                for (const QString &y : listenEintraege(p))
                    andere = andere || IstBelegt(y, h, h);
                if (!andere)
                    fehlt = true;
            }
        }
        if (fehlt)
            FehlerAusgeben(
                QStringLiteral("FS_20"),
                QStringLiteral("Wurde in EF.1 oder EF.2 eine 2. Fremdsprache ab Klasse 8 oder 9 belegt, "
                               "so muss im gleichen Halbjahr eine weitere Fremdsprache belegt werden. "));
    }
}

// Half-years 3 and 4 each need a subject of W4 or, failing that, one of W2_4 as a substitute,
// which is accepted under further conditions. One failing half-year is enough for RE_10, which is
// raised once at the end.
void TAbiturBelegPruefer::ReligionPruefen(int)
{
    // On the lists BelegpruefungGYGE took up.
    const TRegelListen &L = m_regel;
    const TEintragsTabelle &E = L.eintraege;
    TEintragsListe l;
    const QString ohneZK = QStringLiteral("-ZK");
    for (const quint16 e : L.W2)
        if (istBelegt(regelZeile(e), 3, 6, ohneZK))
            E.hinzu(l, e);
    // W2_4 is removed because the substitute must not justify itself. What remains are the other
    // W2 subjects running through 3 to 6.
    l = E.ohne(l, L.W2_4);
    // Both counters add half-years over all subjects of their list, not per subject.
    int nGE = 0, nSW = 0;
    for (const quint16 e : L.W2_1)
        nGE += anzahlBelegt(regelZeile(e), 3, 6);
    for (const quint16 e : L.W2_2)
        nSW += anzahlBelegt(regelZeile(e), 3, 6);
    bool fehler = false;
    for (int h = 3; h <= 4; ++h) {
        if (belegtListe(L.W4, h, h))
            continue;
        // The substitute holds if l has an entry or W2_3 is taken in h. In half-year 3 it also
        // holds if W2_1 or W2_2 reaches three half-years. With nGE = 3, an empty l and no W2_3,
        // half-year 3 therefore passes and half-year 4 fails.
        if (!belegtListe(L.W2_4, h, h))
            fehler = true;
        else if (l.isEmpty() && !belegtListe(L.W2_3, h, h) && (h == 4 || (nGE < 3 && nSW < 3)))
            fehler = true;
    }
    if (fehler)
        FehlerAusgeben(QStringLiteral("RE_10"));
}

// Any one of the three conditions on the earlier languages settles the matter. Otherwise a
// language of W1_3 has to be taken in 3 to 6. For languages from grade 8 or 9, BelegpruefungGYGE
// has the separate rule FS_20.
void TAbiturBelegPruefer::ZweiteFremdsprachePruefen()
{
    if (FSchueler.FS2_SekI_manuell || ListCount(FSchueler.S1_Sprachfaecher_5_6_7) >= 2 ||
        !FSchueler.S1_Sprachfaecher_8_9.isEmpty())
        return;
    if (!W1_3.isEmpty() && belegtListe(m_regel.W1_3, 3, 6))
        return;
    FehlerAusgeben(QStringLiteral("FS_14"));
}

void TAbiturBelegPruefer::BilingualPruefen(int)
{
    const QString zweig = FSchueler.BilingualerZweig;
    // An empty zweig must leave here, since startsWith below accepts any key for an empty prefix.
    if (gleich(zweig, "-") || zweig.isEmpty())
        return;
    bool lk = false;
    for (const QString &f : listenEintraege(W1_2))
        if (StatKrzVon(f).startsWith(zweig) && IstLKBelegt(f, 3, 6))
            lk = true;
    if (!lk)
        FehlerAusgeben(QStringLiteral("BIL_10"));
    int j = 0, k = 0;
    bool abi = false;
    for (const QString &s : listenEintraege(W6)) {
        if (SpracheDesFachs(s) != zweig)
            continue;
        // Set as soon as W6 holds a subject in the branch's language, whatever the course tests
        // below say.
        FBilSF_Belegt = true;
        // j, k and abi are gathered over all matching subjects, so different subjects may meet the
        // three conditions. A missing j or k gives the same code.
        if (IstBelegt(s, 3, 6))
            ++j;
        if (SchriftlichBelegt(s, 3, 5))
            ++k;
        abi = abi || AbiturfachIn(s, {3, 4});
    }
    if (j == 0 || k == 0)
        FehlerAusgeben(QStringLiteral("BIL_12"));
    if (!abi)
        FehlerAusgeben(QStringLiteral("BIL_13"));
}

// Looks up the rows anew on each call. Callers that test several half-years can pass one
// ZeilenDerKuerzel() result to the overloads instead.
bool TAbiturBelegPruefer::InhaltsgleicheFaecherEinmalig(int halbjahr) const
{
    return InhaltsgleicheFaecherEinmalig(halbjahr, ZeilenDerKuerzel());
}

// Builds two arrays parallel to fC0(): the row found for each abbreviation, and the index of the
// first row with the same Basisfach. Basisfach values A, B, A give the indices 0, 1, 0. The result
// fits only as long as fC0() keeps its rows and their order.
TAbiturBelegPruefer::TKuerzelZeilen TAbiturBelegPruefer::ZeilenDerKuerzel() const
{
    TKuerzelZeilen k;
    k.zeilen.reserve(fC0().size());
    k.ersteGleicheBasis.reserve(fC0().size());
    for (size_t i = 0; i < fC0().size(); ++i) {
        const TFachZeile &z = fC0()[i];
        k.zeilen.push_back(zeile(z.FachInternKrz));
        size_t erste = i;
        for (size_t j = 0; j < i; ++j)
            if (gleich(fC0()[j].Basisfach, z.Basisfach)) {
                erste = size_t(k.ersteGleicheBasis[j]);
                break;
            }
        k.ersteGleicheBasis.push_back(int(erste));
    }
    return k;
}

bool TAbiturBelegPruefer::InhaltsgleicheFaecherEinmalig(int halbjahr, const TKuerzelZeilen &kuerzelZeilen) const
{
    return InhaltsgleicheFaecherEinmalig(halbjahr, halbjahr, kuerzelZeilen);
}

// Returns false as soon as two rows of one Basisfach count in the same half-year. Bit h - von
// stands for half-year h, so the range may span at most eight half-years, the width of the
// unsigned char. For 1 to 4, a row counting in 1 and 2 has mask 0011 and one in 3 and 4 has 1100;
// they share no bit and pass. If the second also counted in 2, the result would be false.
bool TAbiturBelegPruefer::InhaltsgleicheFaecherEinmalig(int von, int bis, const TKuerzelZeilen &kuerzelZeilen) const
{
    // Per row the half-years (as bits) in which a row of its Basisfach counted already: one pass
    // answers for all half-years from von to bis.
    QVarLengthArray<unsigned char, 64> gesehen(qsizetype(fC0().size()), 0);
    for (size_t i = 0; i < fC0().size(); ++i) {
        const TFachZeile &z = fC0()[i];
        // Rows with Basisfach VX may repeat, so they leave no mark.
        if (gleichOhneGross(z.Basisfach, QLatin1StringView("VX")))
            continue;
        // BelegtMitPunkten of the row its abbreviation finds, per half-year (outside the six, no
        // half-year to fail).
        const TFachZeile *r = kuerzelZeilen.zeilen[i];
        // An abbreviation without a row counts in no half-year.
        if (!r)
            continue;
        unsigned char zaehlt = 0;
        for (int h = von; h <= bis; ++h) {
            const bool imBereich = h >= 1 && h <= 6;
            // Points are asked for only when FFuerAbitur is set and the half-year is 3 or later;
            // otherwise having the course is enough.
            if (!imBereich || (hatKurs(*r, h) && (!FFuerAbitur || h < 3 || hatPunkte(*r, h))))
                zaehlt |= static_cast<unsigned char>(1u << (h - von));
        }
        // Rows of one Basisfach share the slot of their first row, which is how they meet each
        // other's marks.
        unsigned char &schon = gesehen[kuerzelZeilen.ersteGleicheBasis[i]];
        if (schon & zaehlt)
            return false;
        schon |= zaehlt;
    }
    return true;
}

// ---------------------------------------------------------------- evening schools and colleges

QString TAbiturBelegPruefer::FremdsprachenMitNachweis() const
{
    // Collects the languages whose SprachenFolge is N or P. One hit is enough for BelegpruefungWB
    // to skip its second-language rule.
    QString out;
    for (const QString &f : listenEintraege(vereinigteListen(W1_2, W1_3))) {
        const TFachZeile *z = zeile(f);
        if (z && (gleich(z->SprachenFolge, "N") || gleich(z->SprachenFolge, "P")))
            AddToList(out, f);
    }
    return out;
}

bool TAbiturBelegPruefer::IstNichtErsteFremdsprache(const QString &fach) const
{
    // A subject without a row gives false, so false does not prove that it is the first foreign
    // language.
    const TFachZeile *z = zeile(fach);
    return z && !gleich(z->SprachenFolge, "1");
}

// Returns false once it has raised a code, which ends the caller's loop. A subject without a row
// or without a course entry in 3 to 6 returns true.
bool TAbiturBelegPruefer::ProjektkursPruefenWB(const QString &p)
{
    const TFachZeile *z = zeile(p);
    bool hatQ = false;
    for (int h = 3; h <= 6 && z; ++h)
        hatQ = hatQ || !nurLeerraum(z->KA[size_t(h)]);
    if (!hatQ)
        return true;
    const QString l = LeitfachHalbjahre(p);
    if (IstBelegt(p, 3, 4) || IstBelegt(p, 4, 5) || IstBelegt(p, 5, 6)) {
        // The lead subject must have the pair "34", or "56" if the project course itself lies in 5
        // and 6. Unlike in BelegpruefungGYGE, "45" is not accepted, so a project course in 4 and 5
        // whose lead subject has just "45" raises PF_13.
        if (l.contains(QLatin1String("34")) || (l.contains(QLatin1String("56")) && IstBelegt(p, 5, 6)))
            return true;
        FehlerAusgeben(QStringLiteral("PF_13"));
        return false;
    }
    FehlerAusgeben(QStringLiteral("PF_14"));
    return false;
}

// Works on the text lists, apart from the shared AbiturfaecherPruefen, which needs the rule lists.
// The minimum numbers of courses and hours depend on kl or ag; under another regulation those
// rules are skipped and the rest still runs.
void TAbiturBelegPruefer::BelegpruefungWB()
{
    const bool kl = gleich(FPruefOrd, "APO-WBK10-KL");
    const bool ag = gleich(FPruefOrd, "APO-WBK10-AG");

    // Written until an end half-year, by the subject's Abitur number.
    auto schriftlichNachAbifach = [this](const QString &liste, const char *c3, const char *c4,
                                         const char *sonst) {
        for (const QString &f : listenEintraege(liste)) {
            // Subjects 1 and 2 are passed over. Number 3 has to be written up to half-year 6,
            // number 4 up to 5, and the rest up to 4. A third subject on W3_1 that is written just
            // in 3 to 5 therefore raises M_11.
            if (AbiturfachIn(f, {1, 2}))
                continue;
            QString code;
            int ende;
            if (AbiturfachIn(f, {3})) {
                code = QLatin1String(c3);
                ende = 6;
            } else if (AbiturfachIn(f, {4})) {
                code = QLatin1String(c4);
                ende = 5;
            } else {
                code = QLatin1String(sonst);
                ende = 4;
            }
            if (!SchriftlichBelegt(f, 3, ende))
                FehlerAusgeben(code);
        }
    };

    if (!BelegtListe(W1_1, 3, 6))
        FehlerAusgeben(QStringLiteral("D_10"));
    schriftlichNachAbifach(W1_1, "D_11", "D_12", "D_13");

    const QString fs = vereinigteListen(W1_2, W1_3);
    if (BelegtListe(fs, 3, 6)) {
        for (const QString &f : listenEintraege(W1_3))
            if (IstLKBelegt(f, 3, 6))
                FehlerAusgeben(QStringLiteral("FS_11"));
    } else {
        FehlerAusgeben(QStringLiteral("FS_10"));
    }
    // The same steps as in schriftlichNachAbifach with one difference: a language that is no
    // Abitur subject has to be written only if it is the first foreign language. Other languages
    // drop out at the continue.
    for (const QString &f : listenEintraege(fs)) {
        if (AbiturfachIn(f, {1, 2}))
            continue;
        QString code;
        int ende;
        if (AbiturfachIn(f, {3})) {
            code = QStringLiteral("FS_12");
            ende = 6;
        } else if (AbiturfachIn(f, {4})) {
            code = QStringLiteral("FS_13");
            ende = 5;
        } else if (IstErsteFremdsprache(f)) {
            code = QStringLiteral("FS_14");
            ende = 4;
        } else {
            continue;
        }
        if (!SchriftlichBelegt(f, 3, ende))
            FehlerAusgeben(code);
    }

    if (!FSchueler.FS2_SekI_manuell && FremdsprachenMitNachweis().isEmpty()) {
        QString p;
        for (const QString &f : listenEintraege(fs))
            if (!IstErsteFremdsprache(f))
                AddToList(p, f);
        auto normiert = [this](const QString &f, int von, int bis) {
            return WochenstundenNormiert(WochenstundenSumme(f, von, bis));
        };
        bool erfuellt = false;
        for (const QString &x : listenEintraege(p)) {
            // There are three ways to pass, each with at least 12 normalised hours: written in 1
            // and 2, taken in 3 and counted over 1 to 6; taken in 3 to 6; or taken in three
            // half-years in a row. The last start is 4, as that run ends with 6. The loop tests
            // erfuellt so that a later start does not overwrite a hit.
            if (SchriftlichBelegt(x, 1, 2) && IstBelegt(x, 3, 3) && normiert(x, 1, 6) >= 12)
                erfuellt = true;
            else if (IstBelegt(x, 3, 6) && normiert(x, 3, 6) >= 12)
                erfuellt = true;
            else
                for (int a = 1; a <= 4 && !erfuellt; ++a)
                    erfuellt = IstBelegt(x, a, a + 2) && normiert(x, a, a + 2) >= 12;
            if (erfuellt)
                break;
        }
        if (!erfuellt && !FSchueler.SPP)
            FehlerAusgeben(QStringLiteral("FS_15"));
    }

    // Field I
    {
        int t = 0, s = 0;
        for (const QString &f : listenEintraege(vereinigt({&W1_1, &W1_2, &W1_3, &W1_4}))) {
            if (!BelegtMitPunkten(f, 3, 6))
                continue;
            ++t;
            if (SchriftlichBelegt(f, 3, 5))
                ++s;
        }
        // t counts the subjects with points in 3 to 6 and s those of them also written in 3 to 5,
        // so s cannot exceed t. One written subject alone gives A, two unwritten ones give B, and
        // one or no subject without a written one gives both.
        if (s >= 1 && t < 2) {
            FehlerAusgeben(QStringLiteral("ANZ_AGF1_A"));
        } else if (s == 0 && t >= 2) {
            FehlerAusgeben(QStringLiteral("ANZ_AGF1_B"));
        } else if (s == 0) {
            FehlerAusgeben(QStringLiteral("ANZ_AGF1_A"));
            FehlerAusgeben(QStringLiteral("ANZ_AGF1_B"));
        }
    }

    // Social sciences and religion
    const QString y = vereinigt({&W2_1, &W2_2, &W2_3, &W2_4});
    {
        auto zweiFolgende = [this](const QString &liste) {
            for (const QString &f : listenEintraege(liste))
                if (ZweiAufeinanderfolgendeBelegt(f, 3, 6))
                    return true;
            return false;
        };
        // Without a social science through 3 to 6, two consecutive half-years are needed in both y
        // and W4.
        if (!BelegtListe(y, 3, 6) && !(zweiFolgende(y) && zweiFolgende(W4)))
            FehlerAusgeben(QStringLiteral("SW_RE_10"));
        // Being taken and being written must hold within the same group, either y or W4. Taken in
        // one and written in the other does not pass.
        if (!((BelegtListe(y, 3, 6) && SchriftlichBelegtListe(y, 3, 5)) ||
              (BelegtListe(W4, 3, 6) && SchriftlichBelegtListe(W4, 3, 5))))
            FehlerAusgeben(QStringLiteral("SW_RE_11"));
        // Stricter than the rule above: one and the same subject has to be taken with points in 3
        // to 6 and written in 3 to 5.
        bool ok = false;
        for (const QString &f : listenEintraege(vereinigteListen(y, W4)))
            ok = ok || (BelegtMitPunkten(f, 3, 6) && SchriftlichBelegt(f, 3, 5));
        if (!ok)
            FehlerAusgeben(QStringLiteral("SW_RE_12"));
    }

    // Mathematics and natural sciences
    if (!BelegtListe(W3_1, 3, 6))
        FehlerAusgeben(QStringLiteral("M_10"));
    schriftlichNachAbifach(W3_1, "M_11", "M_12", "M_13");
    {
        bool ok = false;
        for (const QString &f : listenEintraege(W3_2))
            ok = ok || ZweiAufeinanderfolgendeBelegt(f, 3, 6);
        if (!ok)
            FehlerAusgeben(QStringLiteral("NW_10"));
        ok = false;
        for (const QString &f : listenEintraege(W3))
            ok = ok || (BelegtMitPunkten(f, 3, 6) && SchriftlichBelegt(f, 3, 5));
        if (!ok)
            FehlerAusgeben(QStringLiteral("M_NW_10"));
    }

    // Advanced and basic courses, hours
    if (ListCount(W_LK) > 2) {
        FehlerAusgeben(QStringLiteral("LK_11"));
    } else {
        int n = 0;
        for (const QString &f : listenEintraege(W_LK))
            if (IstLKBelegt(f, 3, 6))
                ++n;
        if (n != 2)
            FehlerAusgeben(QStringLiteral("LK_10"));
    }
    // Summed under any regulation but tested just for kl and ag. As in BelegpruefungGYGE, this
    // adds to the counters, so they must start at 0.
    for (const QString &f : listenEintraege(W_GK))
        for (int h = 3; h <= 6; ++h)
            if (IstBelegt(f, h, h) && IstGKBelegt(f, h, h))
                ++FSummen[size_t(h)].AnzGK;
    if (kl || ag) {
        const int minGK = kl ? 5 : 3;
        const double minMittel = kl ? 30 : 20;
        const int minHj = kl ? 28 : 18;
        for (int h = 3; h <= 6; ++h)
            if (FSummen[size_t(h)].AnzGK < minGK) {
                FehlerAusgeben(kl ? QStringLiteral("GKS_10_KL") : QStringLiteral("GKS_10_AG"));
                break;
            }
        double summe = 0;
        for (int h = 3; h <= 6; ++h)
            summe += FSummen[size_t(h)].Stunden;
        // Here the total is normalised and then averaged, while the loop below normalises each
        // half-year. Both tests are needed: normalised values of 32, 32, 29 and 27 average 30,
        // which suffices for kl, but 27 lies under the minimum of 28.
        const double mittel = WochenstundenNormiert(summe) / 4.0;
        bool zuWenig = mittel < minMittel;
        for (int h = 3; h <= 6 && !zuWenig; ++h)
            zuWenig = WochenstundenNormiert(FSummen[size_t(h)].Stunden) < minHj;
        if (zuWenig)
            FehlerAusgeben(kl ? QStringLiteral("GKS_11_KL") : QStringLiteral("GKS_11_AG"));
    }
    // Counts courses per half-year, not over all of them as BelegpruefungGYGE does, so two courses
    // in each of the four half-years pass.
    for (int h = 3; h <= 6; ++h) {
        int n = 0;
        for (const QString &f : listenEintraege(W_VF))
            if (BelegtMitPunkten(f, h, h))
                ++n;
        if (n > 2) {
            FehlerAusgeben(QStringLiteral("VF_10"));
            break;
        }
    }

    // Project courses
    if (!W_PF.isEmpty()) {
        int e = 0;
        for (const QString &p : listenEintraege(W_PF))
            e += AnzahlBelegt(p, 1, 2);
        if (e > 0)
            FehlerAusgeben(QStringLiteral("PF_10"));
    }
    {
        // A project course counts once, however many of the three pairs it covers.
        int n = 0;
        for (const QString &p : listenEintraege(W_PF))
            if (IstBelegt(p, 3, 4) || IstBelegt(p, 4, 5) || IstBelegt(p, 5, 6))
                ++n;
        if (n > 1)
            FehlerAusgeben(
                QStringLiteral("PF_11"),
                QStringLiteral("In der Qualifikationsphase kann maximal ein Projektkurs belegt werden."));
    }
    for (const QString &p : listenEintraege(W_PF))
        if (!ProjektkursPruefenWB(p))
            break;

    // Countable courses and hours per field
    const int g = FKursZaehler.Gesamtzahl();
    // The limits themselves pass: 28 to 34 courses for kl and 16 to 24 for ag.
    if (kl) {
        if (g < 28)
            FehlerAusgeben(QStringLiteral("ANZ_KL_1"));
        else if (g > 34)
            FehlerAusgeben(QStringLiteral("ANZ_KL_2"));
    } else if (ag) {
        if (g < 16)
            FehlerAusgeben(QStringLiteral("ANZ_AG_1"));
        else if (g > 24)
            FehlerAusgeben(QStringLiteral("ANZ_AG_2"));
    }
    if (kl) {
        // Adds hours for half-years taken with points and normalises the total once. The row is
        // used without a test of its own, so this relies on BelegtMitPunkten being true only for a
        // subject that has a row.
        auto feldSumme = [this](const QString &liste) {
            int s = 0;
            for (const QString &f : listenEintraege(liste))
                for (int h = 3; h <= 6; ++h)
                    if (BelegtMitPunkten(f, h, h))
                        s += zeile(f)->WS[size_t(h)];
            return WochenstundenNormiert(s);
        };
        if (feldSumme(W1) < 24)
            FehlerAusgeben(QStringLiteral("AGF1_SUMME"));
        if (feldSumme(W2) < 16)
            FehlerAusgeben(QStringLiteral("AGF2_SUMME"));
        if (feldSumme(W3) < 22)
            FehlerAusgeben(QStringLiteral("AGF3_SUMME"));
    }

    // Abitur subjects
    {
        QString f1;
        for (const QString &f : listenEintraege(W_LK))
            if (AbiturfachIn(f, {1}))
                AddToList(f1, f);
        // f1 is a list that is used as a single abbreviation below, which works only with exactly
        // one entry.
        if (ListCount(f1) == 1) {
            if (!IsInList(f1, W1_2) && !IsInList(f1, W3_1) && !IsInList(f1, W3_2) && !IsInList(f1, W1_1))
                FehlerAusgeben(QStringLiteral("LK1_11"));
        } else {
            FehlerAusgeben(QStringLiteral("LK1_10"));
        }
    }
    // The rules above used the text lists. The rule lists are taken up just before the one call
    // here that reads them.
    RegelListenAufnehmen();
    AbiturfaecherPruefen(QStringLiteral("ABIF_10"), QStringLiteral("ABIF_11"), QStringLiteral("ABIF_12"));
    // Stricter than for Gymnasium: SP is refused as the fourth subject too, which leaves number 2.
    for (const QString &f : listenEintraege(W_AF))
        if (StatKrzVon(f) == QLatin1String("SP") && AbiturfachIn(f, {1, 3, 4})) {
            FehlerAusgeben(QStringLiteral("ABIF_13"));
            break;
        }
    for (const QString &f : listenEintraege(W_AF))
        if (AbiturfachIn(f, {3})) {
            if (!SchriftlichBelegt(f, 6, 6))
                FehlerAusgeben(QStringLiteral("ABIF_14"));
            break;
        }
}

} // namespace upperschool
