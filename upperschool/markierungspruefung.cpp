// The marking checks for block I at Gymnasium and Gesamtschule: the markings of the Q half-years,
// set by the course marking or by hand, against the block-I rules, before admission is computed.

#include <utility>
#include <vector>

#include "core/util/tokens.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kurztexte.h"
#include "upperschool/kursmarkierunghilfen.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

namespace {

using markierung::punkte;

// As markierung::inListe (membership ignoring case), the entries compared inline: asked per row
// and rule.
bool hatFach(const QString &fach, const QString &liste)
{
    return hatEintragOhneGross(liste, fach);
}

bool pruefungMarkiert(const TFachZeile &z, int h)
{
    return gleichGetrimmt(z.MA[h], QLatin1StringView("+"));
}

bool pruefungSchriftlich(const QString &ka)
{
    return gleich(ka, "LK") || gleich(ka, "GKS");
}

} // namespace

bool TAbiturBelegPruefer::MarkierungenPruefen()
{
    FAbbruch = false;
    FMeldungen.clear();
    FAbiErgebnisVerwalter.setPruefungsOrdnung(FPO_Krz);
    if (!gleich(FSchulform, "BK"))
        GleicheFaecherZusammenfassen();
    FaecherListenBilden();
    if (FSchulform.isEmpty() || gleich(FSchulform, "GY") || gleich(FSchulform, "GE"))
        MarkierungsRegelnGYGE();
    if (FAbbruch)
        FAbiturErgebnisse.Ergebnisse.insert(aeMarkierungsfehler);
    FAbiErgebnisVerwalter.Reset();
    return true;
}

void TAbiturBelegPruefer::MarkierungsRegelnGYGE()
{
    const auto verstoss = [this](const char *text) {
        FMeldungen << QString::fromUtf8(text);
        FAbbruch = true;
    };
    const auto markiert = [this](const QString &fach, int von = 3, int bis = 6) {
        const TFachZeile *z = zeile(fach);
        int n = 0;
        for (int h = von; z && h <= bis; ++h)
            n += pruefungMarkiert(*z, h) ? 1 : 0;
        return n;
    };
    const auto markiertInListe = [&](const QString &liste, int von = 3, int bis = 6) {
        int n = 0;
        for (const QString &f : listenEintraege(liste))
            n += markiert(f, von, bis);
        return n;
    };
    const auto einesMit = [&](const QString &liste, auto pred) {
        for (const QString &f : listenEintraege(liste))
            if (pred(f))
                return true;
        return false;
    };
    // Taken with points in every Q half-year, without a gap.
    const auto durchgehendMitPunkten = [this](const QString &fach) {
        const TFachZeile *z = zeile(fach);
        if (!z)
            return false;
        for (int h = 3; h <= 6; ++h)
            if (nurLeerraum(z->KA[h]) || punkte(*z, h) <= 0)
                return false;
        return true;
    };
    const auto schriftlichQ1bisQ21 = [this](const QString &fach) {
        const TFachZeile *z = zeile(fach);
        return z && pruefungSchriftlich(z->KA[3]) && pruefungSchriftlich(z->KA[4]) &&
               pruefungSchriftlich(z->KA[5]);
    };
    const auto durchgehendSchriftlich = [&](const QString &fach) {
        return durchgehendMitPunkten(fach) && schriftlichQ1bisQ21(fach);
    };

    // 1. LK deficits
    FAnzLKDefizit = 0;
    for (const QString &f : listenEintraege(W_LK))
        if (const TFachZeile *z = zeile(f))
            for (int h = 3; h <= 6; ++h)
                if (punkte(*z, h) < 5)
                    ++FAnzLKDefizit;
    if (FAnzLKDefizit >= 4) {
        verstoss("Die Anzahl der Defizite im Leistungskursbereich ist überschritten.");
        return;
    }

    // 2. Exam courses with zero points count as not taken.
    for (const QString &f : listenEintraege(W_AF)) {
        const TFachZeile *z = zeile(f);
        for (int h = 3; z && h <= 6; ++h) {
            if (punkte(*z, h) == 0) {
                verstoss("Abitur-Kurse mit Null Punkten gelten als nicht belegte Kurse.");
                return;
            }
        }
    }

    // 3. to 5. Exam subjects, German, one foreign language
    if (einesMit(W_AF, [&](const QString &f) { return markiert(f) != 4; }))
        verstoss("Es müssen alle Abiturfächer durchgehend markiert werden.");
    if (markiertInListe(W1_1) < 4)
        verstoss("Deutsch muss durchgehend markiert werden.");
    const QString sprachen = vereinigteListen(W1_2, W1_3);
    if (!einesMit(sprachen, [&](const QString &f) { return markiert(f) == 4; }))
        verstoss("Es muss eine Fremdsprache durchgehend markiert werden.");

    // 6. Second language in Q2; its outcome is judged together with the second science (16).
    // Asked twice per language: each worked out once.
    std::vector<std::pair<QString, QString>> anderer;
    const QString suffixe = Fremdsprachen_Suffix_Ermitteln(sprachen);
    const auto andereSprachen = [&](const QString &f) -> QString {
        for (const auto &[sprache, liste] : anderer)
            if (sprache == f)
                return liste;
        anderer.emplace_back(f, UnionOfLists(ListWithout(sprachen, f),
                                             W6_mit_anderer_FS_als(Fremdsprachen_Suffix_Ermitteln(f), suffixe)));
        return anderer.back().second;
    };
    bool spracheFehlt = true;
    const bool sprachPaar = einesMit(sprachen, [&](const QString &f) {
        return durchgehendSchriftlich(f) && einesMit(andereSprachen(f), durchgehendSchriftlich);
    });
    if (sprachPaar) {
        spracheFehlt = !einesMit(sprachen, [&](const QString &f) {
            return markiert(f) == 4 && einesMit(andereSprachen(f), [&](const QString &g) {
                       return schriftlichQ1bisQ21(g) && markiert(g, 5, 6) == 2;
                   });
        });
    }

    // 7. to 9. Arts, literature and practice courses, music
    if (!einesMit(vereinigteListen(W1_4, W1_5), [&](const QString &f) { return markiert(f) > 1; }))
        verstoss("Es müssen zwei Kurse Musik oder Kunst oder Literatur oder instrumentalpraktischer bzw. "
                 "vokalpraktischer Grundkurs markiert werden.");
    if (markiertInListe(W1_5) > 2)
        verstoss("Es dürfen insgesamt maximal zwei Kurse der Fächer Literatur, vokalpraktisches Fach, "
                 "instrumentalpraktisches Fach markiert werden.");
    int musik = 0;
    bool musikLK = false;
    bool musikAbi = false;
    for (const QString &f : listenEintraege(vereinigteListen(W1_4, W1_6))) {
        const QString stat = StatKrzVon(f);
        if (gleich(stat, "LI") || gleich(stat, "KU"))
            continue;
        musik += markiert(f);
        if (gleich(stat, "MU")) {
            if (hatFach(f, W_LK))
                musikLK = true;
            else if (hatFach(f, W_AF))
                musikAbi = true;
        }
    }
    if (musikLK) {
        if (musik > 4)
            verstoss(
                "Wenn Musik als Leistungskurs belegt wurde, dürfen keine weiteren Kurse vokalpraktisches "
                "Fach oder instrumentalpraktisches Fach markiert werden.");
    } else if (musikAbi) {
        if (musik > 6)
            verstoss(
                "Wenn Musik als drittes oder viertes Abiturfach belegt wurde, dürfen nicht mehr als zwei "
                "Kurse vokalpraktisches Fach oder instrumentalpraktisches Fach markiert werden.");
    } else if (musik > 5) {
        verstoss(
            "Es dürfen nicht mehr als fünf Kurse Musik, vokalpraktisches Fach oder instrumentalpraktisches "
            "Fach markiert werden.");
    }

    // 10. to 12. Social sciences
    if (!einesMit(W2_1, [&](const QString &f) { return markiert(f) > 1; }))
        verstoss("Es müssen zwei Kurse Geschichte markiert werden.");
    if (!einesMit(W2_2, [&](const QString &f) { return markiert(f) > 1; }))
        verstoss("Es müssen zwei Kurse Sozialwissenschaften markiert werden.");
    if (!einesMit(W2, [&](const QString &f) { return markiert(f) == 4; }))
        verstoss("Es muss ein gesellschaftswissenschaftliches Fach durchgehend markiert werden.");

    // 13. Religion and philosophy
    const auto istAbifach = [&](const QString &f) { return hatFach(f, W_AF); };
    const bool reliAbi = einesMit(W4, istAbifach);
    const bool philAbi = einesMit(W2_4, istAbifach);
    if (!reliAbi && !philAbi) {
        if (markiertInListe(vereinigteListen(W2_4, W4)) < 2)
            verstoss(
                "Es müssen zwei Kurse aus der Fächergruppe Religionslehre und Philosophie markiert werden.");
    } else if (philAbi && !reliAbi && !einesMit(W2_1, istAbifach) && !einesMit(W2_2, istAbifach) &&
               !einesMit(W2_3, istAbifach)) {
        int t34 = 0;
        for (const QString &f : listenEintraege(W4))
            if (const TFachZeile *z = zeile(f))
                for (int h = 3; h <= 4; ++h)
                    if (!nurLeerraum(z->KA[h]) && punkte(*z, h) > 0)
                        ++t34;
        const int g = markiertInListe(W2);
        if (t34 == 2) {
            if (markiertInListe(W4) < 2)
                verstoss("Es müssen zwei Kurse Religionslehre markiert werden.");
        } else if (t34 == 1) {
            const int r = markiertInListe(W4);
            if (r < 2 && (r == 0 || g < 9))
                verstoss("Es müssen zwei Kurse Religionslehre oder ein Kurs Religionslehre und ein Kurs des "
                         "Ersatzfaches markiert werden.");
        } else {
            const int r = markiertInListe(W4, 5, 6);
            if (r < 2 && !(r > 0 && g > 8) && g < 10)
                verstoss("Es müssen zwei Kurse Religionslehre oder ein Kurs Religionslehre und ein Kurs des "
                         "Ersatzfaches oder zwei Kurse des Ersatzfaches markiert werden.");
        }
    }

    // 14. and 15. Mathematics and a classic science
    if (markiertInListe(W3_1) < 4)
        verstoss("Mathematik muss durchgehend markiert werden.");
    QString ersteNW;
    for (const QString &f : listenEintraege(W3_2)) {
        if (markiert(f) == 4) {
            ersteNW = f;
            break;
        }
    }
    if (ersteNW.isEmpty())
        verstoss("Es muss ein klassisches naturwissenschaftliches Fach durchgehend markiert werden.");

    // 16. Second science in Q2, or else the second language of rule 6
    const QString nw = vereinigteListen(W3_2, W3_3);
    bool nwFehlt = true;
    const bool nwPaar = einesMit(nw, [&](const QString &f) {
        return durchgehendSchriftlich(f) &&
               einesMit(ListWithout(nw, f), [&](const QString &g) { return durchgehendMitPunkten(g); });
    });
    if (nwPaar)
        nwFehlt =
            !einesMit(ListWithout(nw, ersteNW), [&](const QString &f) { return markiert(f, 5, 6) == 2; });
    if (spracheFehlt && nwFehlt)
        verstoss("Es müssen zwei Kurse einer Naturwissenschaft oder einer schriftlich belegten weitere "
                 "Fremdsprache in Q2.1 und Q2.2 markiert werden.");

    // 17. Project course
    const bool bllProjekt = gleich(FSchueler.BLL_Art, "P");
    if (W_PF.isEmpty()) {
        if (bllProjekt)
            verstoss(
                "Ein Projektkurs soll als besondere Lernleistung in das Abitur eingebracht werden, es wurde "
                "aber kein Projektkurs belegt");
    } else {
        const int pk = markiertInListe(W_PF);
        if (!bllProjekt && pk != 0 && pk != 2)
            verstoss("Es müssen immer beide Halbjahre des Projektkurses markiert werden.");
        else if (bllProjekt && pk != 0)
            verstoss(
                "Wenn der Projektkurs als besondere Lernleistung in das Abitur eingebracht werden soll, so "
                "darf er nicht für Block I markiert werden.");
    }

    // 18. Totals over all subjects
    int n = 0;
    int d = 0;
    int k = 0;
    int gewichtet = 0;
    int gewichtetePunkte = 0;
    for (const TFachZeile &z : m_fC0) {
        const int faktor = hatFach(z.FachInternKrz, W_LK) ? 2 : 1;
        for (int h = 3; h <= 6; ++h) {
            const int p = punkte(z, h);
            if (!pruefungMarkiert(z, h)) {
                if (p >= 5)
                    ++k;
                continue;
            }
            ++n;
            if (p < 5)
                ++d;
            gewichtet += faktor;
            gewichtetePunkte += faktor * p;
        }
    }
    FAbiturErgebnisse.SummeAnzahlMarkiert = gewichtet;
    FAbiturErgebnisse.SummePunkteMarkiert = gewichtetePunkte;
    const double durchschnitt = (n > 0 && gewichtet > 0) ? double(gewichtetePunkte) / gewichtet : 0.0;

    // 19. and 20. Number of courses and deficits
    if (n < 35 || n > 40)
        verstoss("Es müssen mindestens 35 und dürfen höchstens 40 Kurse markiert werden.");
    if (n >= 35 && n <= 37) {
        if (d == 8 && k > 0)
            verstoss("Bei acht markierten Defiziten muss ein weiterer Kurs ohne Defizit markiert werden.");
        else if (d >= 8)
            verstoss("Es wurden zu viele Kurse mit Defizit markiert.");
    } else if (n >= 38 && n <= 40 && d > 8) {
        verstoss("Es wurden zu viele Kurse mit Defizit markiert.");
    }

    // 21. Only a hint: the check itself passes.
    if (n < 40 && !FAbbruch && BessererKursVorhanden(durchschnitt))
        FMeldungen << QStringLiteral(
            "Es existieren eventuell nicht markierte Kurse, die durch Markierung die "
            "Gesamtpunktzahl in Block I verbessern könnten.");
}

bool TAbiturBelegPruefer::BessererKursVorhanden(double durchschnitt)
{
    FAbiErgebnisVerwalter.FachAbschnitteLeeren();
    for (const TFachZeile &z : m_fC0) {
        if (hatFach(z.FachInternKrz, W_PF) && !PKVerwendbar)
            continue;
        for (int h = 3; h <= 6; ++h)
            if (!nurLeerraum(z.KA[h]) && !pruefungMarkiert(z, h))
                FAbiErgebnisVerwalter.FachAbschnittHinzu(z.Fach_ID, h, punkte(z, h));
    }
    return FAbiErgebnisVerwalter.KursBesserDurchschnittPruefen(durchschnitt, RestMU, RestLIVPIP, RestVPIP);
}

} // namespace upperschool
