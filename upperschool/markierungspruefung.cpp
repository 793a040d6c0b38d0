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
    // The arguments change places: hatEintragOhneGross takes the list first. An empty list gives
    // false whatever fach is.
    return hatEintragOhneGross(liste, fach);
}

bool pruefungMarkiert(const TFachZeile &z, int h)
{
    // The mark is a "+"; another text such as "-" leaves the half-year unmarked. The index h runs
    // from 3 to 6 in these checks, for Q1.1 to Q2.2.
    return gleichGetrimmt(z.MA[h], QLatin1StringView("+"));
}

bool pruefungSchriftlich(const QString &ka)
{
    // An LK counts as written just like GKS. GKM does not, and neither does the empty course kind
    // of a half-year without a course.
    return gleich(ka, "LK") || gleich(ka, "GKS");
}

} // namespace

bool TAbiturBelegPruefer::MarkierungenPruefen()
{
    // The rules only ever set FAbbruch and append messages, so a repeated check has to start from
    // a clean state here.
    FAbbruch = false;
    FMeldungen.clear();
    FAbiErgebnisVerwalter.setPruefungsOrdnung(FPO_Krz);
    if (!gleich(FSchulform, "BK"))
        GleicheFaecherZusammenfassen();
    FaecherListenBilden();
    // An empty school form is checked like GY and GE. For another one, such as BK, no rule runs
    // and FAbbruch stays false.
    if (FSchulform.isEmpty() || gleich(FSchulform, "GY") || gleich(FSchulform, "GE"))
        MarkierungsRegelnGYGE();
    // The flag goes in once, however many rules failed. The hint of rule 21 leaves FAbbruch alone
    // and so does not lead here.
    if (FAbbruch)
        FAbiturErgebnisse.Ergebnisse.insert(aeMarkierungsfehler);
    FAbiErgebnisVerwalter.Reset();
    // True means that the check ran, not that the markings pass: the outcome is in Ergebnisse and
    // FMeldungen.
    return true;
}

// Works through the rules in order and goes on after a violation, so that one run collects the
// messages of all of them. Rules 1 and 2 are the exception: they return at once, and the sums of
// rule 18 are then not written.
void TAbiturBelegPruefer::MarkierungsRegelnGYGE()
{
    // Has to come first: the lists below hold positions, which mean something only together with
    // the table in m_regel that they were taken up in.
    RegelListenAufnehmen();
    const TRegelListen &L = m_regel;
    const TEintragsTabelle &E = L.eintraege;
    // Message and FAbbruch belong together for a violation. A mere hint must go to FMeldungen
    // directly, as rule 21 does.
    const auto verstoss = [this](const char *text) {
        FMeldungen << QString::fromUtf8(text);
        FAbbruch = true;
    };
    // Counts the marked half-years of one entry: 0 to 4 by default, 0 to 2 when called with 5 and
    // 6 for Q2. An entry without a row counts 0, as the loop condition tests z.
    const auto markiert = [this](int e, int von = 3, int bis = 6) {
        const TFachZeile *z = regelZeile(e);
        int n = 0;
        for (int h = von; z && h <= bis; ++h)
            n += pruefungMarkiert(*z, h) ? 1 : 0;
        return n;
    };
    // Adds up over the whole list, so two subjects with two marked half-years each give 4. Where a
    // single subject must reach the number, the rules use einesMit instead.
    const auto markiertInListe = [&](const TEintragsListe &liste, int von = 3, int bis = 6) {
        int n = 0;
        for (const quint16 e : liste)
            n += markiert(e, von, bis);
        return n;
    };
    const auto einesMit = [&](const TEintragsListe &liste, auto pred) {
        for (const quint16 e : liste)
            if (pred(int(e)))
                return true;
        return false;
    };
    // ListWithout of one entry's text: an empty text takes nothing away.
    const auto ohneEintrag = [&](const TEintragsListe &liste, int e) {
        // The test for a negative e must stand first: rule 16 passes -1 when no science was found,
        // and text(-1) would index outside the table.
        if (e < 0 || E.text(e).isEmpty())
            return liste;
        TEintragsListe eins;
        eins.append(quint16(e));
        return E.ohne(liste, eins);
    };
    // Taken with points in every Q half-year, without a gap.
    const auto durchgehendMitPunkten = [this](int e) {
        // One half-year with a blank course kind or with no more than zero points is enough to
        // fail.
        const TFachZeile *z = regelZeile(e);
        if (!z)
            return false;
        for (int h = 3; h <= 6; ++h)
            if (nurLeerraum(z->KA[h]) || punkte(*z, h) <= 0)
                return false;
        return true;
    };
    const auto schriftlichQ1bisQ21 = [this](int e) {
        // Q2.2 is left out on purpose of the rule: GKS, GKS, GKS, GKM for the four half-years
        // still counts as written.
        const TFachZeile *z = regelZeile(e);
        return z && pruefungSchriftlich(z->KA[3]) && pruefungSchriftlich(z->KA[4]) &&
               pruefungSchriftlich(z->KA[5]);
    };
    const auto durchgehendSchriftlich = [&](int e) {
        return durchgehendMitPunkten(e) && schriftlichQ1bisQ21(e);
    };

    // 1. LK deficits
    FAnzLKDefizit = 0;
    // Counts each LK half-year below 5 points, marked or not. Points of 4, 4, 5 and 3 in one LK
    // give 3 deficits, which still passes; one more in the other LK reaches the limit of 4.
    for (const quint16 e : L.W_LK)
        if (const TFachZeile *z = regelZeile(e))
            for (int h = 3; h <= 6; ++h)
                if (punkte(*z, h) < 5)
                    ++FAnzLKDefizit;
    if (FAnzLKDefizit >= 4) {
        verstoss("Die Anzahl der Defizite im Leistungskursbereich ist überschritten.");
        return;
    }

    // 2. Exam courses with zero points count as not taken.
    for (const quint16 e : L.W_AF) {
        // Returning from inside both loops keeps the message to one, even if several half-years
        // have zero points.
        const TFachZeile *z = regelZeile(e);
        for (int h = 3; z && h <= 6; ++h) {
            if (punkte(*z, h) == 0) {
                verstoss("Abitur-Kurse mit Null Punkten gelten als nicht belegte Kurse.");
                return;
            }
        }
    }

    // 3. to 5. Exam subjects, German, one foreign language
    if (einesMit(L.W_AF, [&](int e) { return markiert(e) != 4; }))
        verstoss("Es müssen alle Abiturfächer durchgehend markiert werden.");
    if (markiertInListe(L.W1_1) < 4)
        verstoss("Deutsch muss durchgehend markiert werden.");
    const TEintragsListe sprachen = E.vereinigt(L.W1_2, L.W1_3);
    // The four marks must lie in one language: two in each of two languages do not do.
    if (!einesMit(sprachen, [&](int e) { return markiert(e) == 4; }))
        verstoss("Es muss eine Fremdsprache durchgehend markiert werden.");

    // 6. Second language in Q2; its outcome is judged together with the second science (16).
    // The other languages of a language: the rest of the languages and the bilingual subjects
    // taught in another language than its own suffix. Asked twice per language: each worked out once.
    std::vector<std::pair<int, TEintragsListe>> anderer;
    // f comes from sprachen in both uses, so at most that many lists are added and the vector
    // never reallocates. Otherwise a reference being looped over by einesMit could dangle.
    anderer.reserve(size_t(sprachen.size())); // the lists handed out stay where they are
    const auto andereSprachen = [&](int f) -> const TEintragsListe & {
        for (const auto &[sprache, liste] : anderer)
            if (sprache == f)
                return liste;
        // The suffix of f, which the suffixes of all languages hold as f is one of them.
        const TFachZeile *zf = E.text(f).isEmpty() ? nullptr : regelZeile(f);
        // The suffix is the first letter of FachStatKrz. Without a row or with an empty
        // FachStatKrz no bilingual subject is added.
        const bool mitSuffix = zf && !zf->FachStatKrz.isEmpty();
        const QStringView suffix = mitSuffix ? QStringView(zf->FachStatKrz).left(1) : QStringView();
        TEintragsListe bilingual;
        if (mitSuffix)
            for (const quint16 w : L.W6) {
                // For a suffix "E", a subject taught in "F" is added, while one taught in "E" or
                // "D" is not.
                const QString sprache = spracheDesFachs(regelZeile(w));
                if (!gleich(sprache, "D") && !gleich(sprache, suffix))
                    E.hinzu(bilingual, w);
            }
        anderer.emplace_back(f, E.vereinigt(ohneEintrag(sprachen, f), bilingual));
        return anderer.back().second;
    };
    // Stays true when there is no language pair at all. No message is given here, since a second
    // science may still make up for it in rule 16.
    bool spracheFehlt = true;
    const bool sprachPaar = einesMit(sprachen, [&](int f) {
        return durchgehendSchriftlich(f) && einesMit(andereSprachen(f), durchgehendSchriftlich);
    });
    if (sprachPaar) {
        // The pair above only shows that two languages were taken. Here the markings count: one
        // language marked in all four half-years, and another, written up to Q2.1, marked in both
        // Q2.1 and Q2.2.
        spracheFehlt = !einesMit(sprachen, [&](int f) {
            return markiert(f) == 4 && einesMit(andereSprachen(f), [&](int g) {
                       return schriftlichQ1bisQ21(g) && markiert(g, 5, 6) == 2;
                   });
        });
    }

    // 7. to 9. Arts, literature and practice courses, music
    if (!einesMit(E.vereinigt(L.W1_4, L.W1_5), [&](int e) { return markiert(e) > 1; }))
        verstoss("Es müssen zwei Kurse Musik oder Kunst oder Literatur oder instrumentalpraktischer bzw. "
                 "vokalpraktischer Grundkurs markiert werden.");
    // A sum over the list, unlike the check before: two marked courses of one subject and one of
    // another make 3 and are too many.
    if (markiertInListe(L.W1_5) > 2)
        verstoss("Es dürfen insgesamt maximal zwei Kurse der Fächer Literatur, vokalpraktisches Fach, "
                 "instrumentalpraktisches Fach markiert werden.");
    int musik = 0;
    bool musikLK = false;
    bool musikAbi = false;
    for (const quint16 e : E.vereinigt(L.W1_4, L.W1_6)) {
        const TFachZeile *z = regelZeile(e);
        // The conditional yields a temporary, which the reference keeps alive. Without a row the
        // text is empty, and the entry then adds 0 to the sum.
        const QString &stat = z ? z->FachStatKrz : QString();
        if (gleich(stat, "LI") || gleich(stat, "KU"))
            continue;
        musik += markiert(e);
        if (gleich(stat, "MU")) {
            // W_LK is asked first, so a music entry that is in both lists counts as LK.
            if (E.enthaltenOhneGross(e, L.W_LK))
                musikLK = true;
            else if (E.enthaltenOhneGross(e, L.W_AF))
                musikAbi = true;
        }
    }
    // The LK limit goes before the others. Four marked LK half-years use up the 4, so one further
    // practice course gives 5 and fails; as another exam subject, four plus two make the permitted
    // 6.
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
    if (!einesMit(L.W2_1, [&](int e) { return markiert(e) > 1; }))
        verstoss("Es müssen zwei Kurse Geschichte markiert werden.");
    if (!einesMit(L.W2_2, [&](int e) { return markiert(e) > 1; }))
        verstoss("Es müssen zwei Kurse Sozialwissenschaften markiert werden.");
    // Here one subject needs all four half-years, where the two rules before are content with two.
    if (!einesMit(L.W2, [&](int e) { return markiert(e) == 4; }))
        verstoss("Es muss ein gesellschaftswissenschaftliches Fach durchgehend markiert werden.");

    // 13. Religion and philosophy
    const auto istAbifach = [&](int e) { return E.enthaltenOhneGross(e, L.W_AF); };
    const bool reliAbi = einesMit(L.W4, istAbifach);
    const bool philAbi = einesMit(L.W2_4, istAbifach);
    if (!reliAbi && !philAbi) {
        // One course of each group is enough, as the marks are summed; an entry in both lists
        // counts once in the union.
        if (markiertInListe(E.vereinigt(L.W2_4, L.W4)) < 2)
            verstoss(
                "Es müssen zwei Kurse aus der Fächergruppe Religionslehre und Philosophie markiert werden.");
    } else if (philAbi && !reliAbi && !einesMit(L.W2_1, istAbifach) && !einesMit(L.W2_2, istAbifach) &&
               !einesMit(L.W2_3, istAbifach)) {
        // Reached when philosophy is an exam subject but neither religion nor an entry of W2_1 to
        // W2_3 is. How much religion must be marked depends on how many Q1 courses of it were
        // taken with points.
        int t34 = 0;
        for (const quint16 e : L.W4)
            if (const TFachZeile *z = regelZeile(e))
                for (int h = 3; h <= 4; ++h)
                    if (!nurLeerraum(z->KA[h]) && punkte(*z, h) > 0)
                        ++t34;
        const int g = markiertInListe(L.W2);
        if (t34 == 2) {
            if (markiertInListe(L.W4) < 2)
                verstoss("Es müssen zwei Kurse Religionslehre markiert werden.");
        } else if (t34 == 1) {
            // Two marked courses pass, and one passes if W2 has at least 9 marks. With none marked
            // the rule fails whatever g is.
            const int r = markiertInListe(L.W4);
            if (r < 2 && (r == 0 || g < 9))
                verstoss("Es müssen zwei Kurse Religionslehre oder ein Kurs Religionslehre und ein Kurs des "
                         "Ersatzfaches markiert werden.");
        } else {
            // Only marks in Q2 count here. One religion course needs g of at least 9, none needs
            // at least 10: r = 0 with g = 9 still gives the message.
            const int r = markiertInListe(L.W4, 5, 6);
            if (r < 2 && !(r > 0 && g > 8) && g < 10)
                verstoss("Es müssen zwei Kurse Religionslehre oder ein Kurs Religionslehre und ein Kurs des "
                         "Ersatzfaches oder zwei Kurse des Ersatzfaches markiert werden.");
        }
    }

    // 14. and 15. Mathematics and a classic science
    if (markiertInListe(L.W3_1) < 4)
        verstoss("Mathematik muss durchgehend markiert werden.");
    // Keeps the first science in list order with all four half-years marked; rule 16 takes it out
    // before looking for the second one.
    int ersteNW = -1;
    for (const quint16 e : L.W3_2) {
        if (markiert(e) == 4) {
            ersteNW = e;
            break;
        }
    }
    if (ersteNW < 0 || E.text(ersteNW).isEmpty())
        verstoss("Es muss ein klassisches naturwissenschaftliches Fach durchgehend markiert werden.");

    // 16. Second science in Q2, or else the second language of rule 6
    const TEintragsListe nw = E.vereinigt(L.W3_2, L.W3_3);
    bool nwFehlt = true;
    // The partner needs points throughout but need not be written, unlike the second language of
    // rule 6.
    const bool nwPaar = einesMit(nw, [&](int f) {
        return durchgehendSchriftlich(f) && einesMit(ohneEintrag(nw, f), durchgehendMitPunkten);
    });
    // With BI as ersteNW, CH marked in Q2.1 and Q2.2 is enough. If no ersteNW was found, nothing
    // is taken out of nw.
    if (nwPaar)
        nwFehlt = !einesMit(ohneEintrag(nw, ersteNW), [&](int f) { return markiert(f, 5, 6) == 2; });
    // Either the language or the science satisfies the rule; only both missing together is a
    // violation.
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
        // Without the special learning achievement 0 or 2 marks are valid, with it only 0.
        const int pk = markiertInListe(L.W_PF);
        if (!bllProjekt && pk != 0 && pk != 2)
            verstoss("Es müssen immer beide Halbjahre des Projektkurses markiert werden.");
        else if (bllProjekt && pk != 0)
            verstoss(
                "Wenn der Projektkurs als besondere Lernleistung in das Abitur eingebracht werden soll, so "
                "darf er nicht für Block I markiert werden.");
    }

    // 18. Totals over all subjects
    int n = 0;
    // Of the counters, n holds the marked half-years, d those of them below 5 points, and k the
    // unmarked ones with 5 points or more, which could still be marked.
    int d = 0;
    int k = 0;
    int gewichtet = 0;
    int gewichtetePunkte = 0;
    for (const TFachZeile &z : m_fC0) {
        // A marked LK half-year with 10 points adds 2 to gewichtet and 20 to gewichtetePunkte, but
        // only 1 to n.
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
    // The guard keeps an unmarked student from a division by zero. For example, 412 points over 44
    // weighted courses give about 9.36.
    const double durchschnitt = (n > 0 && gewichtet > 0) ? double(gewichtetePunkte) / gewichtet : 0.0;

    // 19. and 20. Number of courses and deficits
    if (n < 35 || n > 40)
        verstoss("Es müssen mindestens 35 und dürfen höchstens 40 Kurse markiert werden.");
    // Up to 37 courses allow 7 deficits, from 38 on 8 are allowed. With n = 37, d = 8 and an
    // unmarked course of at least 5 points, marking that one leads to 38 with 8, hence the milder
    // message.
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

// Offers the manager each half-year that was taken but not marked, and has it compare them with
// the weighted average from rule 18. Must run before MarkierungenPruefen resets the manager.
bool TAbiturBelegPruefer::BessererKursVorhanden(double durchschnitt)
{
    // Entries are added one by one below, so those of an earlier use have to go first.
    FAbiErgebnisVerwalter.FachAbschnitteLeeren();
    for (const TFachZeile &z : m_fC0) {
        // Project course rows are offered only while PKVerwendbar allows it.
        if (hatFach(z.FachInternKrz, W_PF) && !PKVerwendbar)
            continue;
        for (int h = 3; h <= 6; ++h)
            if (!nurLeerraum(z.KA[h]) && !pruefungMarkiert(z, h))
                FAbiErgebnisVerwalter.FachAbschnittHinzu(z.Fach_ID, h, punkte(z, h));
    }
    return FAbiErgebnisVerwalter.KursBesserDurchschnittPruefen(durchschnitt, RestMU, RestLIVPIP, RestVPIP);
}

} // namespace upperschool
