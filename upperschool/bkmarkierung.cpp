// The Berufskolleg: its course-choice check (reported under one code, the text is the message) and
// its course marking, which marks the forced courses and fills block I greedily instead of
// enumerating combinations; the search tree's rest list serves only as the sorted work list.

#include <algorithm>
#include <vector>

#include "core/util/tokens.h"
#include "upperschool/abiblock.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kursmarkierunghilfen.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

namespace {

const QString kBKCode = QStringLiteral("BK_00");

struct THalbjahr
{
    QString fach;
    int h = 0;
    int punkte = 0;
};

// Best points first; equal points keep the order in which they were collected.
void nachPunktenSortieren(std::vector<THalbjahr> &hj)
{
    std::stable_sort(hj.begin(), hj.end(),
                     [](const THalbjahr &a, const THalbjahr &b) { return a.punkte > b.punkte; });
}

} // namespace

bool TAbiturBelegPruefer::BelegpruefungBK()
{
    int nullPunkteHauptfach = 0;
    int lk = 0, gk = 0, deutsch = 0, mathe = 0;
    int fortgefuehrt = 0, neu = 0, gl = 0, gw = 0, nwKurse = 0;
    QString naturwissenschaften;
    QString aufgabenfelder;

    FFuerAbitur = false;
    for (const TFachZeile &z : m_fC0) {
        const QString &stat = z.FachStatKrz;
        const bool istDeutsch = stat == QLatin1String("D");
        const bool istMathe = stat == QLatin1String("M");
        const bool hauptfach = istDeutsch || istMathe || z.Abiturfach > 0;
        for (int h = 3; h <= 6; ++h) {
            if (z.KA[h].trimmed().isEmpty())
                continue;
            // Points are not required here: a course without a readable number counts as taken.
            const int p = z.PU[h].value_or(-1);
            if (hauptfach) {
                if (p == 0) {
                    ++nullPunkteHauptfach;
                } else {
                    if (z.KA[h] == QLatin1String("LK"))
                        ++lk;
                    else
                        ++gk;
                    if (istDeutsch)
                        ++deutsch;
                    if (istMathe)
                        ++mathe;
                }
            } else if (p != 0) {
                ++gk;
            }
            if (p != 0) {
                if (z.Fachgruppe == QLatin1String("FS")) {
                    if (markierung::inListe(z.FachInternKrz, W1_2))
                        ++fortgefuehrt;
                    else
                        ++neu;
                }
                if (stat == QLatin1String("GL")) {
                    ++gl;
                    ++gw;
                } else if (markierung::inListe(z.FachInternKrz, W2)) {
                    ++gw;
                }
                if (z.Fachgruppe == QLatin1String("NW"))
                    ++nwKurse;
            }
            if (z.Fachgruppe == QLatin1String("NW"))
                AddToList(naturwissenschaften, z.FachInternKrz);
        }
        if (z.Abiturfach > 0) {
            const QString feld =
                z.Fachgruppe == QLatin1String("RE") ? QStringLiteral("2") : z.Aufgabenfeld.trimmed();
            if (!feld.isEmpty())
                AddToList(aufgabenfelder, feld);
        }
    }
    FFuerAbitur = true;

    const auto melden = [this](const char *text) { FehlerAusgeben(kBKCode, QString::fromUtf8(text)); };
    if (naturwissenschaften.isEmpty())
        melden("Ungültige Anzahl von Naturwissenschaften");
    if (gk < 24)
        melden("Zu wenig Grundkurse belegt");
    if (lk < 8)
        melden("Zu wenig Leistungskurse belegt");
    if (nullPunkteHauptfach > 0)
        melden("0 Punkte in Hauptfächern");
    if (deutsch < 4)
        melden("Zu wenig Deutsch-Kurse");
    if (W1_2.isEmpty())
        melden("Keine fortgeführte Fremdsprache aus Sek. I gefunden");
    else if (FSchueler.Einsprachler ? (neu < 2 || fortgefuehrt < 4) : (neu < 4 && fortgefuehrt < 4))
        melden("Zu wenig Fremdsprachen-Kurse");
    if (mathe < 4)
        melden("Zu wenig Mathematik-Kurse");
    if (gl < 2 && gw < 4)
        melden("Zu wenig gesellschaftwissenschaftliche Kurse");
    if (nwKurse < 4)
        melden("Zu wenig naturwissenschaftliche Kurse");
    if (!aufgabenfelder.isEmpty() &&
        !(IsInList(QStringLiteral("1"), aufgabenfelder) && IsInList(QStringLiteral("2"), aufgabenfelder) &&
          IsInList(QStringLiteral("3"), aufgabenfelder)))
        melden("Durch die Abiturfächer müssen alle drei Aufgabenfelder abgedeckt werden");
    if (FAnzahl_FA > 1)
        melden("Es darf nur eine Facharbeit eingebracht werden");
    return true;
}

void TAbiturBelegPruefer::BestesFachNachPunkten(const QString &liste, QString &fach, int &summe) const
{
    for (const QString &f : listenEintraege(liste)) {
        const TFachZeile *z = zeile(f);
        if (!z)
            continue;
        int s = 0;
        for (int h = 3; h <= 6; ++h)
            s += z->PU[h].value_or(0);
        if (s > summe) {
            fach = f;
            summe = s;
        }
    }
}

bool TAbiturBelegPruefer::KurseMarkierenBK()
{
    int n = 0;
    int q = 0;
    int d = 0;
    FFuerAbitur = false;
    slZwangsFaecher.clear();
    FAnzLKDefizit = 0;

    const auto punkte = [this](const QString &fach, int h) { return PunkteImAbschnitt(fach, h); };
    const auto zwangsfach = [this](const QString &fach) {
        if (!slZwangsFaecher.contains(fach))
            slZwangsFaecher << fach;
    };
    // A half-year without a course is neither marked nor counted: it would count as a course and a
    // deficit that the student never took.
    const auto hatKurs = [this](const QString &fach, int h) {
        const TFachZeile *z = zeile(fach);
        return z && !z->KA[h].trimmed().isEmpty();
    };
    const auto halbjahrMarkieren = [&](const QString &fach, int h) {
        if (!hatKurs(fach, h))
            return;
        MarkierungSetzen(fach, h, QStringLiteral("+"), h);
        const int p = punkte(fach, h);
        ++n;
        q += p;
        if (p < 5)
            ++d;
    };
    const auto fachMarkieren = [&](const QString &fach) {
        for (int h = 3; h <= 6; ++h)
            halbjahrMarkieren(fach, h);
    };
    const auto abiturfachIn = [&](const QString &liste) {
        return !IntersectionOfLists(liste, W_AF).isEmpty();
    };

    // 1. to 4. LK subjects count double, then the other exam subjects, German and mathematics.
    for (const QString &f : listenEintraege(W_LK)) {
        zwangsfach(f);
        for (int h = 3; h <= 6; ++h) {
            if (!hatKurs(f, h))
                continue;
            MarkierungSetzen(f, h, QStringLiteral("+"), h);
            const int p = punkte(f, h);
            ++n;
            q += 2 * p;
            if (p < 5) {
                ++FAnzLKDefizit;
                ++d;
            }
        }
    }
    for (const QString &f : listenEintraege(ListWithout(W_AF, W_LK))) {
        zwangsfach(f);
        fachMarkieren(f);
    }
    // An LK outside the examination is already marked above.
    for (const QString &f :
         listenEintraege(ListWithout(UnionOfLists(W1_1, W3_1), UnionOfLists(W_AF, W_LK)))) {
        zwangsfach(f);
        fachMarkieren(f);
    }

    // 5. A foreign language. A single-language student may instead take the continued language in
    // full and two half-years of the new one; step 9 may swap that for the new language in full.
    QString tauschFortgefuehrt, tauschNeu;
    const QString sprachen = UnionOfLists(W1_2, W1_3);
    if (!abiturfachIn(FSchueler.Einsprachler ? W1_3 : sprachen)) {
        if (FSchueler.Einsprachler) {
            QString c, e;
            int cWert = 0, eWert = 0;
            BestesFachNachPunkten(W1_2, c, cWert);
            if (abiturfachIn(W1_2))
                cWert = 1000;
            BestesFachNachPunkten(W1_3, e, eWert);
            if (cWert < eWert) {
                fachMarkieren(e);
            } else {
                const bool cFrei = !c.isEmpty() && !markierung::inListe(c, W_AF);
                if (cFrei)
                    fachMarkieren(c);
                if (!e.isEmpty()) {
                    std::vector<THalbjahr> hj;
                    for (int h = 3; h <= 6; ++h)
                        if (punkte(e, h) > 0)
                            hj.push_back({e, h, punkte(e, h)});
                    nachPunktenSortieren(hj);
                    for (size_t i = 0; i < hj.size() && i < 2; ++i)
                        halbjahrMarkieren(e, hj[i].h);
                    if (cFrei) {
                        tauschFortgefuehrt = c;
                        tauschNeu = e;
                    }
                }
            }
        } else {
            QString best;
            int summe = 0;
            BestesFachNachPunkten(sprachen, best, summe);
            if (!best.isEmpty())
                fachMarkieren(best);
        }
    }

    // 6. A natural science taken in every Q half-year.
    if (!abiturfachIn(W3_2)) {
        QString durchgehend;
        for (const QString &f : listenEintraege(W3_2)) {
            const TFachZeile *z = zeile(f);
            bool alle = z != nullptr;
            for (int h = 3; alle && h <= 6; ++h)
                alle = !z->KA[h].trimmed().isEmpty();
            if (alle)
                AddToList(durchgehend, f);
        }
        QString best;
        int summe = 0;
        BestesFachNachPunkten(durchgehend, best, summe);
        if (!best.isEmpty())
            fachMarkieren(best);
    }

    // 7. Two social-science half-years, and two more when further social subjects exist.
    if (!abiturfachIn(W2_1)) {
        const auto sammeln = [&](const QString &liste, std::vector<THalbjahr> &hj) {
            for (const QString &f : listenEintraege(liste))
                for (int h = 3; h <= 6; ++h)
                    if (punkte(f, h) > 0)
                        hj.push_back({f, h, punkte(f, h)});
        };
        const auto zweiBeste = [&](std::vector<THalbjahr> &hj) {
            nachPunktenSortieren(hj);
            for (int i = 0; i < 2 && !hj.empty(); ++i) {
                halbjahrMarkieren(hj.front().fach, hj.front().h);
                hj.erase(hj.begin());
            }
        };
        std::vector<THalbjahr> hj;
        sammeln(W2_1, hj);
        zweiBeste(hj);
        const QString weitere = ListWithout(W2, W2_1);
        if (!weitere.isEmpty()) {
            sammeln(weitere, hj);
            zweiBeste(hj);
        }
    }

    // 8. The project work counts when it lifts the average.
    if (FAnzahl_FA > 0) {
        const double a = double(q) / (n + 8);
        for (TFachZeile &z : m_fC0) {
            if (!z.PU_FA)
                continue;
            if (*z.PU_FA > a) {
                z.MA_FA = QStringLiteral("+");
                FMarkiert_FA = true;
                q += *z.PU_FA;
                ++n;
            }
            break;
        }
    }

    // 9. Fill up to 32 courses with the best free half-years.
    TAbiErgebnisVerwalter &rest = FAbiErgebnisVerwalter;
    const auto arbeitslisteAufbauen = [&] {
        rest.FachAbschnitteLeeren();
        for (const TFachZeile &z : m_fC0)
            for (int h = 3; h <= 6; ++h) {
                const QString ka = z.KA[h].trimmed();
                if (z.PU[h].value_or(0) > 0 && z.MA[h].trimmed() != QLatin1String("+") && !ka.isEmpty() &&
                    ka != QLatin1String("AT"))
                    rest.FachAbschnittHinzu(z.Fach_ID, h, *z.PU[h]);
            }
        rest.FachAbschnitteSortieren(false);
    };
    // Marks the first entry of the work list and takes it out; false when the list is empty.
    const auto erstenMarkieren = [&] {
        int id = 0, h = 0, p = 0;
        if (!rest.OberstenEintragAusRestelisteHolen(id, h, p))
            return false;
        MarkierungSetzenID(id, h, QStringLiteral("+"), h);
        q += p;
        ++n;
        rest.OberstenEintragAusRestelisteLoeschen();
        return true;
    };
    arbeitslisteAufbauen();
    while (n < 32 && erstenMarkieren()) {
    }
    if (!tauschNeu.isEmpty() && rest.RestelisteAnzahl() > 1) {
        int s = 0, k = 0, t = 0;
        for (const QString &f : {tauschFortgefuehrt, tauschNeu})
            for (int h = 3; h <= 6; ++h)
                if (IstMarkiert(f, h)) {
                    s += punkte(f, h);
                    ++k;
                }
        for (int h = 3; h <= 6; ++h)
            t += punkte(tauschNeu, h);
        const int r = rest.FachAbschnitte()[0].Punkte + rest.FachAbschnitte()[1].Punkte;
        const double bisher = k > 0 ? double(s) / k : 0.0;
        const double getauscht = double(t + r) / 6;
        if (bisher < getauscht && getauscht < double(t) / 4) {
            q += t - s;
            for (const QString &f : {tauschFortgefuehrt, tauschNeu})
                for (int h = 3; h <= 6; ++h)
                    if (IstMarkiert(f, h)) {
                        MarkierungSetzen(f, h, QStringLiteral("-"), h);
                        --n;
                    }
            for (int h = 3; h <= 6; ++h)
                if (hatKurs(tauschNeu, h)) {
                    MarkierungSetzen(tauschNeu, h, QStringLiteral("+"), h);
                    ++n;
                }
            arbeitslisteAufbauen();
            erstenMarkieren();
            erstenMarkieren();
        }
    }

    // 10. and 11. From now on points decide; add good courses while the deficits are too many.
    FFuerAbitur = true;
    while (n < 40) {
        if (abiblock::DefiziteBKZulaessig(n, d, FAnzLKDefizit) || !rest.RestelisteBelegt() ||
            rest.FachAbschnitte()[0].Punkte < 5)
            break;
        erstenMarkieren();
    }

    // 12. Add courses while they raise the average.
    double a = double(q) / (n + 8);
    while (n < 40 && rest.RestelisteBelegt()) {
        const double neuerSchnitt = double(q + rest.FachAbschnitte()[0].Punkte) / (n + 9);
        if (a >= neuerSchnitt)
            break;
        erstenMarkieren();
        a = neuerSchnitt;
    }
    return true;
}

} // namespace upperschool
