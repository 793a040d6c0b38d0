// The work table of one FHR pair: coverage, best subject of a group, marking and fill-up at
// Gymnasium, Gesamtschule and vocational college, and the sorter of the fill-up candidates.

#include <QStringTokenizer>
#include <algorithm>

#include "upperschool/fhralgorithmus.h"

namespace upperschool {

namespace {

QStringList fhrListe(const QString &liste)
{
    return liste.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Whether a ";"-separated list holds the code, without splitting it into a list.
bool fhrListeEnthaelt(QStringView liste, QStringView fach)
{
    for (const QStringView teil : qTokenize(liste, u';', Qt::SkipEmptyParts))
        if (teil == fach)
            return true;
    return false;
}

QString fhrListeHinzu(const QString &liste, const QString &fach)
{
    if (fhrListeEnthaelt(liste, fach))
        return liste;
    return liste.isEmpty() ? fach : liste + QLatin1Char(';') + fach;
}

} // namespace

void TFachSorter::quickSort(int lo, int hi)
{
    int i = lo, j = hi;
    const int pivot = FDaten[(lo + hi) / 2].Punkte;
    do {
        while (FDaten[i].Punkte < pivot)
            ++i;
        while (pivot < FDaten[j].Punkte)
            --j;
        if (i <= j) {
            std::swap(FDaten[i], FDaten[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        quickSort(lo, j);
    if (i < hi)
        quickSort(i, hi);
}

void TFachSorter::Sortieren(bool absteigend)
{
    if (FDaten.size() > 1)
        quickSort(0, static_cast<int>(FDaten.size()) - 1);
    if (absteigend)
        std::reverse(FDaten.begin(), FDaten.end());
}

TFHRArbeit::TFHRArbeit()
    : FKursartListe{QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("GKS"),
                    QStringLiteral("AB3"), QStringLiteral("AB4"), QStringLiteral("AK3"),
                    QStringLiteral("AK4")}
{
}

void TFHRArbeit::MeldungAnhaengen(const QString &text)
{
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1String("Fehler")))
        ++FErrCnt;
    slMsg << text;
}

bool TFHRArbeit::inListe(const QString &liste, const QString &fach) const
{
    return fhrListeEnthaelt(liste, fach);
}

TFHRZeile *TFHRArbeit::Zeile(QStringView fach)
{
    for (TFHRZeile &z : fC1)
        if (z.Fach == fach)
            return &z;
    return nullptr;
}

bool TFHRArbeit::Markieren(const QString &fach, int n, bool erzwingen)
{
    TFHRZeile *z = Zeile(fach);
    if (!z)
        return false;
    if (!erzwingen && (n == 1 ? z->Punkte1 : z->Punkte2) <= 0)
        return false;
    QString &m = n == 1 ? z->Markiert1 : z->Markiert2;
    if (m == QLatin1String("+"))
        return false;
    m = QStringLiteral("+");
    return true;
}

void TFHRArbeit::Entmarkieren(const QString &fach, int n)
{
    if (TFHRZeile *z = Zeile(fach))
        (n == 1 ? z->Markiert1 : z->Markiert2) = QStringLiteral("-");
}

int TFHRArbeit::PunkteVon(const QString &fach, int n)
{
    const TFHRZeile *z = Zeile(fach);
    return z ? (n == 1 ? z->Punkte1 : z->Punkte2) : 0;
}

void TFHRArbeit::BesseresHalbjahrMarkieren(const QString &fach)
{
    Markieren(fach, PunkteVon(fach, 2) > PunkteVon(fach, 1) ? 2 : 1, false);
}

bool TFHRArbeit::EinFachBelegt(const QString &liste)
{
    for (const QString &f : fhrListe(liste))
        if (const TFHRZeile *z = Zeile(f); z && z->Punkte1 > 0 && z->Punkte2 > 0)
            return true;
    return false;
}

bool TFHRArbeit::BeideHalbjahreBewertet(const QString &fach)
{
    const TFHRZeile *z = Zeile(fach);
    return z && z->Punkte1 >= 1 && z->Punkte2 > 0;
}

bool TFHRArbeit::KursartPasst(const QString &liste, const QString &erlaubt, bool einer)
{
    const bool ag = FGliederung == QLatin1String("AG");
    for (const QStringView f : qTokenize(liste, u';', Qt::SkipEmptyParts)) {
        const TFHRZeile *z = Zeile(f);
        if (!z)
            continue;
        QString k1 = z->Kursart1.left(2), k2 = z->Kursart2.left(2);
        if (f != QLatin1String("PX")) {
            if (k1.isEmpty() && k2.isEmpty())
                k1 = k2 = QStringLiteral("GK");
            if (k1 == QLatin1String("PJ") && k2 != QLatin1String("PJ"))
                return false;
            if (ag && (k1 == QLatin1String("PJ") || k2 == QLatin1String("PJ")))
                return false;
            for (QString *k : {&k1, &k2})
                if (*k == QLatin1String("AK") || *k == QLatin1String("AB"))
                    *k = QStringLiteral("GK");
            if (k1.isEmpty())
                k1 = k2;
            if (k2.isEmpty())
                k2 = k1;
        } else {
            if (ag || k2.isEmpty())
                return false;
            k1 = k2 = QStringLiteral("PJ");
        }
        for (const QStringView a : qTokenize(erlaubt, u';', Qt::SkipEmptyParts))
            if ((a == k1 && a == k2) || (einer && (a == k1 || a == k2)))
                return true;
    }
    return false;
}

int TFHRArbeit::MarkenZaehlen(const QString &liste, bool nurPaare)
{
    int n = 0;
    for (const QString &f : fhrListe(liste)) {
        const TFHRZeile *z = Zeile(f);
        if (!z)
            continue;
        const bool m1 = z->Markiert1 == QLatin1String("+"), m2 = z->Markiert2 == QLatin1String("+");
        n += nurPaare ? (m1 && m2 ? 2 : 0) : int(m1) + int(m2);
    }
    return n;
}

int TFHRArbeit::AnzahlDefizite(const QString &liste, bool nurMarkiert)
{
    int n = 0;
    for (const QString &f : fhrListe(liste)) {
        const TFHRZeile *z = Zeile(f);
        if (!z)
            continue;
        for (int k = 1; k <= 2; ++k) {
            const bool m = (k == 1 ? z->Markiert1 : z->Markiert2) == QLatin1String("+");
            if ((!nurMarkiert || m) && (k == 1 ? z->Punkte1 : z->Punkte2) < 5)
                ++n;
        }
    }
    return n;
}

int TFHRArbeit::PunkteSumme(const QString &liste, bool nurMarkiert)
{
    int s = 0;
    for (const QString &f : fhrListe(liste)) {
        const TFHRZeile *z = Zeile(f);
        if (!z)
            continue;
        if (nurMarkiert) {
            s += (z->Markiert1 == QLatin1String("+") ? z->Punkte1 : 0) +
                 (z->Markiert2 == QLatin1String("+") ? z->Punkte2 : 0);
        } else if (z->Punkte1 > 0 && z->Punkte2 > 0) {
            s = z->Punkte1 + z->Punkte2;
        }
    }
    return s;
}

void TFHRArbeit::KandidatPruefen(const QString &fach, int &besteSumme, int &besteDifferenz, QString &bestes)
{
    const TFHRZeile *z = Zeile(fach);
    if (!z || z->Punkte1 <= 0 || z->Punkte2 <= 0)
        return;
    const int summe = z->Punkte1 + z->Punkte2, diff = std::abs(z->Punkte1 - z->Punkte2);
    if (summe > besteSumme || (summe == besteSumme && diff < besteDifferenz)) {
        besteSumme = summe;
        besteDifferenz = diff;
        bestes = fach;
    }
}

QString TFHRArbeit::BestesFach(const QString &liste)
{
    int summe = 0, diff = 10000;
    QString bestes;
    for (const QString &f : fhrListe(liste))
        KandidatPruefen(f, summe, diff, bestes);
    return bestes;
}

bool TFHRArbeit::BelegungPruefen()
{
    static const QStringList allgemein{QStringLiteral("GY"), QStringLiteral("GE"), QStringLiteral("BK"),
                                       QStringLiteral("SB")};
    if (allgemein.contains(FSchulform))
        return BelegungAllgemein();
    if (FSchulform == QLatin1String("WB"))
        return FPruefOrdnung.startsWith(QLatin1String("APO-WBK10"), Qt::CaseInsensitive) ? BelegungWBK10()
                                                                                         : BelegungWB();
    return true;
}

bool TFHRArbeit::BelegungAllgemein()
{
    bool ok = BeideHalbjahreBewertet(QStringLiteral("D"));
    ok = (!FS.isEmpty() && EinFachBelegt(FS)) && ok;
    ok = (!W2.isEmpty() && EinFachBelegt(W2)) && ok;
    ok = BeideHalbjahreBewertet(QStringLiteral("M")) && ok;
    ok = (!W3_2.isEmpty() && EinFachBelegt(W3_2)) && ok;
    ok = (fhrListe(LK).size() == 2 && EinFachBelegt(LK)) && ok;
    return ok;
}

void TFHRArbeit::MarkierenAllgemein()
{
    fC2 = fC1;
    FZiel = 11;
    bool d = false, fs = false, w2 = false, m = false, w3 = false;
    for (const QString &lk : fhrListe(LK)) {
        if (lk == QLatin1String("D"))
            d = true;
        else if (inListe(FS, lk))
            fs = true;
        else if (inListe(W2, lk))
            w2 = true;
        else if (lk == QLatin1String("M"))
            m = true;
        else if (inListe(W3_2, lk))
            w3 = true;
        Markieren(lk, 1, false);
        Markieren(lk, 2, false);
    }
    const auto beide = [this](const QString &f) {
        if (f.isEmpty())
            return;
        Markieren(f, 1, false);
        Markieren(f, 2, false);
    };
    if (!d)
        beide(QStringLiteral("D"));
    if (!fs)
        beide(BestesFach(FS));
    if (!w2)
        beide(BestesFach(W2));
    if (!m)
        beide(QStringLiteral("M"));
    if (!w3)
        beide(BestesFach(W3_2));
    Auffuellen();
    MarkenSchreiben();
}

void TFHRArbeit::MarkenSchreiben()
{
    for (const TFHRZeile &z : fC1) {
        if (z.Markiert1 == QLatin1String("+"))
            FSchreiben.emplace_back(z.ID, 1);
        if (z.Markiert2 == QLatin1String("+"))
            FSchreiben.emplace_back(z.ID, 2);
    }
}

void TFHRArbeit::Auffuellen()
{
    FFachSorter.Clear();
    int gezaehlt = 0, p1 = 0, p2 = 0;
    QString projekt;
    bool vorherProjekt = false;
    const bool einer = FGliederung == QLatin1String("KL");
    const int tauschMinimum = FSchulform == QLatin1String("WB") ? 4 : 2;
    for (const TFHRZeile &z : fC1) {
        if (!KursartPasst(z.Fach, QStringLiteral("GK;ZK;PJ"), einer))
            continue;
        const bool istProjekt = (z.Fach == QLatin1String("PX") || z.Kursart1 == QLatin1String("PJK") ||
                                 z.Kursart2 == QLatin1String("PJK")) &&
                                !vorherProjekt;
        for (int n = 1; n <= 2; ++n) {
            const int punkte = n == 1 ? z.Punkte1 : z.Punkte2;
            if ((n == 1 ? z.Markiert1 : z.Markiert2) == QLatin1String("+"))
                ++gezaehlt;
            else if (istProjekt)
                (n == 1 ? p1 : p2) = punkte;
            else
                FFachSorter.Add(z.Fach, n, punkte);
        }
        if (istProjekt) {
            // The project course counts twice its second half-year's points.
            p1 = p2;
            projekt = z.Fach;
        }
        vorherProjekt = istProjekt;
    }
    if (gezaehlt >= FZiel)
        return;
    FAuffuellFaecher.Clear();
    FFachSorter.Sortieren(true);
    for (const TFHRFachRec &r : FFachSorter.Daten()) {
        if (gezaehlt >= FZiel)
            break;
        Markieren(r.Fach, r.Abschnitt, false);
        FAuffuellFaecher.Add(r.Fach, r.Abschnitt, r.Punkte);
        ++gezaehlt;
    }
    const int n = FAuffuellFaecher.Anzahl();
    if (p1 > 0 && p2 > 0 && n >= tauschMinimum && n >= 2) {
        const TFHRFachRec &a = FAuffuellFaecher.Daten()[n - 1], &b = FAuffuellFaecher.Daten()[n - 2];
        if (a.Punkte + b.Punkte < p1 + p2) {
            Entmarkieren(a.Fach, a.Abschnitt);
            Entmarkieren(b.Fach, b.Abschnitt);
            Markieren(projekt, 1, true);
            Markieren(projekt, 2, true);
        }
    }
}

QString TFHRArbeit::EindeutigesFach(const TFHRTabelle &t, const QString &fach) const
{
    const auto belegt = [&t](const QString &f) {
        return std::any_of(t.begin(), t.end(), [&f](const TFHRZeile &z) { return z.Fach == f; });
    };
    if (!belegt(fach))
        return fach;
    for (int i = 1; i <= 9; ++i)
        if (!belegt(fach + QString::number(i)))
            return fach + QString::number(i);
    return fach;
}

bool TFHRArbeit::FachEintragen(TFHRTabelle &t, const TFHRZeile &z, const QString &statistikKrz, int gruppe)
{
    if (gruppe == 1000 || gruppe == 1100 || gruppe == 1400)
        return false;
    if (std::any_of(t.begin(), t.end(), [&z](const TFHRZeile &r) { return r.Fach_ID == z.Fach_ID; }))
        return false;
    TFHRZeile neu = z;
    QString krz = statistikKrz;
    if (z.Kursart1 == QLatin1String("PJK") && z.Kursart2 == QLatin1String("PJK"))
        krz = QStringLiteral("PX");
    neu.Fach = EindeutigesFach(t, krz);
    neu.Markiert1 = neu.Markiert2 = QStringLiteral("-");
    t.push_back(neu);
    return true;
}

void TFHRArbeit::FachgruppenBilden(const QString &ersteSprache)
{
    W1_2.clear(), W3_2.clear(), W2.clear(), LK.clear(), FS.clear(), WB_FS1.clear();
    const bool wb = FSchulform == QLatin1String("WB");
    for (const TFHRZeile &z : fC1) {
        bool zaehlt = true;
        if (wb) {
            if (FGliederung == QLatin1String("AG") && inListe(FGesellschaft, z.Fach))
                zaehlt = z.Punkte1 > 0 || z.Punkte2 > 0;
            else
                zaehlt = z.Punkte1 > 0 && z.Punkte2 > 0;
        }
        if (!zaehlt)
            continue;
        const QString gruppe = FachgruppeVon(z.Fach);
        if (gruppe == QLatin1String("FS"))
            FS = fhrListeHinzu(FS, z.Fach);
        else if (gruppe == QLatin1String("NW"))
            W3_2 = fhrListeHinzu(W3_2, z.Fach);
        if (inListe(FGesellschaft, z.Fach))
            W2 = fhrListeHinzu(W2, z.Fach);
        if (z.Kursart1.startsWith(QLatin1String("LK")) && z.Kursart2.startsWith(QLatin1String("LK")))
            LK = fhrListeHinzu(LK, z.Fach);
    }
    if (wb) {
        for (const QString &f : fhrListe(FS))
            if (!ersteSprache.isEmpty() && f.left(1) == ersteSprache.left(1)) {
                WB_FS1 = f;
                break;
            }
        if (WB_FS1.isEmpty())
            MeldungAnhaengen(QStringLiteral("Erste Fremdsprache konnte nicht ermittelt werden"));
    }
}

} // namespace upperschool
