// FHR coverage and marking at adult-education colleges: Kolleg ("KL") and evening Gymnasium
// ("AG"), under the "APO-WBK10" regulations and under the others.

#include "upperschool/fhralgorithmus.h"

namespace upperschool {

namespace {

QStringList wbListe(const QString &liste)
{
    return liste.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool wbGesetzt(const QString &m)
{
    return m == QLatin1String("+");
}

} // namespace

bool TFHRArbeit::KursartListePasst(const TFHRZeile &z) const
{
    return FKursartListe.indexOf(z.Kursart1) >= 1 && FKursartListe.indexOf(z.Kursart2) >= 1;
}

bool TFHRArbeit::BelegungWBK10()
{
    FFachSorter.Clear();
    const bool kl = FGliederung == QLatin1String("KL"), ag = FGliederung == QLatin1String("AG");
    // Every student gets the target of his branch (no value left from an earlier student).
    FZiel = kl ? 11 : 5;
    const QStringList lks = wbListe(LK);
    if (lks.size() != 2) {
        MeldungAnhaengen(QStringLiteral("Fehler: Falsche Anzahl von Leistungskursen"));
        return false;
    }
    if (!EinFachBelegt(LK))
        return false;
    QStringList x;
    for (const QString &f : lks)
        if (inListe(W2, f))
            x << f;
    for (const QString &f : lks)
        if (inListe(W3_2, f))
            x << f;
    if (kl) {
        for (const QString &f : lks)
            Markieren(f, 1, false), Markieren(f, 2, false);
    } else if (ag) {
        if (x.size() == 1) {
            Markieren(x[0], 1, false), Markieren(x[0], 2, false);
            const QString anderes = lks[0] == x[0] ? lks[1] : lks[0];
            FFachSorter.Add(anderes, 1, PunkteVon(anderes, 1));
            FFachSorter.Add(anderes, 2, PunkteVon(anderes, 2));
            FFachSorter.Sortieren(true);
            Markieren(FFachSorter.Daten()[0].Fach, FFachSorter.Daten()[0].Abschnitt, false);
        } else {
            for (const QString &f : lks)
                for (int n = 1; n <= 2; ++n)
                    FFachSorter.Add(f, n, PunkteVon(f, n));
            FFachSorter.Sortieren(true);
            for (int i = 0; i < 3; ++i)
                Markieren(FFachSorter.Daten()[i].Fach, FFachSorter.Daten()[i].Abschnitt, false);
        }
        FFachSorter.Clear();
    }
    int e = 0;
    const auto defizite = [this](const QString &f) {
        int n = 0;
        if (const TFHRZeile *z = Zeile(f)) {
            n += wbGesetzt(z->Markiert1) && z->Punkte1 < 5;
            n += wbGesetzt(z->Markiert2) && z->Punkte2 < 5;
        }
        return n;
    };
    const auto pflicht = [this](const QString &f) {
        return BeideHalbjahreBewertet(f) && KursartPasst(f, QStringLiteral("GK"), false);
    };
    if (!lks.contains(QStringLiteral("D"))) {
        if (!pflicht(QStringLiteral("D")))
            return false;
        if (ag && !x.isEmpty())
            BesseresHalbjahrMarkieren(QStringLiteral("D"));
        else
            Markieren(QStringLiteral("D"), 1, false), Markieren(QStringLiteral("D"), 2, false);
        e = defizite(QStringLiteral("D"));
    }
    for (const QString &f : {QStringLiteral("M"), WB_FS1}) {
        if (f.isEmpty())
            return false;
        if (lks.contains(f))
            continue;
        if (!pflicht(f))
            return false;
        Markieren(f, 1, false), Markieren(f, 2, false);
        e += defizite(f);
    }
    const auto lkIn = [&lks, this](const QString &liste) {
        for (const QString &f : lks)
            if (inListe(liste, f))
                return true;
        return false;
    };
    const auto hoechsteSumme = [this](const QStringList &faecher, int eMax, int e0) {
        QString bestes;
        int summe = -1;
        for (const QString &f : faecher) {
            const TFHRZeile *z = Zeile(f);
            if (!z || z->Punkte1 <= 0 || z->Punkte2 <= 0)
                continue;
            if (eMax > 0 && e0 + int(z->Punkte1 < 5) + int(z->Punkte2 < 5) >= eMax)
                continue;
            if (z->Punkte1 + z->Punkte2 > summe) {
                summe = z->Punkte1 + z->Punkte2;
                bestes = f;
            }
        }
        return bestes;
    };
    if (kl) {
        for (const QString &liste : {W3_2, W2}) {
            if (lkIn(liste))
                continue;
            const QString f = hoechsteSumme(wbListe(liste), 0, 0);
            if (f.isEmpty() || !pflicht(f))
                return false;
            Markieren(f, 1, false), Markieren(f, 2, false);
        }
    } else if (ag) {
        if (x.isEmpty()) {
            const QString f = hoechsteSumme(wbListe(W2) + wbListe(W3_2), 3, e);
            if (f.isEmpty() || !pflicht(f))
                return false;
            Markieren(f, 1, false), Markieren(f, 2, false);
        }
    }
    if (lkIn(W2) || lkIn(W3_2)) {
        QStringList gw, nw;
        for (const QString &f : lks) {
            if (inListe(W2, f))
                gw << f;
            if (inListe(W3_2, f))
                nw << f;
        }
        const int fz = MarkenZaehlen(gw.join(QLatin1Char(';')), false);
        const int gz = MarkenZaehlen(nw.join(QLatin1Char(';')), false);
        if (fz < 2 && gz < 2) {
            const QString f = (fz == 1 && !gw.isEmpty()) ? gw[0] : (!nw.isEmpty() ? nw[0] : QString());
            if (!f.isEmpty())
                Markieren(f, 1, false), Markieren(f, 2, false);
        }
    }
    if (kl && FAbschnitt_1 == 1 && FAbschnitt_2 == 2)
        fC1.insert(fC1.end(), fC2.begin(), fC2.end());
    Auffuellen();
    if (ag)
        LKTauschen();
    else if (kl) {
        if (lkIn(W3_2))
            PaarTauschen(W3_2);
        if (lkIn(W2))
            PaarTauschen(W2);
    }
    return true;
}

TFachRec2 TFHRArbeit::FachStand(const QString &fach)
{
    TFachRec2 r;
    r.Fach = fach;
    if (const TFHRZeile *z = Zeile(fach)) {
        r.M1 = wbGesetzt(z->Markiert1), r.M2 = wbGesetzt(z->Markiert2);
        r.P1 = z->Punkte1, r.P2 = z->Punkte2;
        r.AnzM = int(r.M1) + int(r.M2);
        r.SumM = (r.M1 ? r.P1 : 0) + (r.M2 ? r.P2 : 0);
    }
    return r;
}

void TFHRArbeit::PaarTauschen(const QString &liste)
{
    const QStringList l = wbListe(liste);
    if (l.size() != 2)
        return;
    const TFachRec2 a = FachStand(l[0]), b = FachStand(l[1]);
    if (a.AnzM == b.AnzM || a.AnzM == 0 || b.AnzM == 0)
        return;
    const TFachRec2 &eins = a.AnzM == 1 ? a : b, &zwei = a.AnzM == 1 ? b : a;
    const int besser = zwei.P2 > zwei.P1 ? 2 : 1;
    const int vorschlag = eins.P1 + eins.P2 + (besser == 2 ? zwei.P2 : zwei.P1);
    if (vorschlag <= a.SumM + b.SumM)
        return;
    for (const TFachRec2 *r : {&a, &b})
        Entmarkieren(r->Fach, 1), Entmarkieren(r->Fach, 2);
    Markieren(eins.Fach, 1, false), Markieren(eins.Fach, 2, false);
    Markieren(zwei.Fach, besser, false);
}

void TFHRArbeit::LKTauschen()
{
    const QStringList lks = wbListe(LK);
    if (lks.size() != 2 || MarkenZaehlen(LK, false) == 4)
        return;
    QString t, o, andereGruppe;
    int treffer = 0;
    for (const QString &f : lks) {
        if (inListe(W2, f))
            ++treffer, t = f, andereGruppe = W3_2;
        else if (inListe(W3_2, f))
            ++treffer, t = f, andereGruppe = W2;
    }
    if (treffer != 1)
        return;
    o = lks[0] == t ? lks[1] : lks[0];
    if (MarkenZaehlen(andereGruppe, true) < 2)
        return;
    if (PunkteVon(t, 1) + PunkteVon(t, 2) >= PunkteVon(o, 1) + PunkteVon(o, 2))
        return;
    Markieren(o, 1, false), Markieren(o, 2, false);
    Entmarkieren(t, 1), Entmarkieren(t, 2);
    BesseresHalbjahrMarkieren(t);
}

void TFHRArbeit::SchlechteresHalbjahrEntfernen(const QString &fach)
{
    TFHRZeile *z = Zeile(fach);
    if (!z)
        return;
    if (z->Punkte1 < z->Punkte2 && wbGesetzt(z->Markiert1))
        z->Markiert1 = QStringLiteral("-");
    else if (z->Punkte2 < z->Punkte1 && wbGesetzt(z->Markiert2))
        z->Markiert2 = QStringLiteral("-");
}

void TFHRArbeit::AGKorrektur(int &gezaehlt)
{
    const QStringList lks = wbListe(LK);
    int fremd = 0, nw = 0, gw = 0;
    for (const QString &f : lks) {
        fremd += inListe(FS, f);
        nw += inListe(W3_2, f);
        gw += inListe(W2, f);
    }
    if (!lks.contains(QStringLiteral("D"))) {
        if (fremd < 2 && nw > 0 && gw > 0) {
            SchlechteresHalbjahrEntfernen(QStringLiteral("D"));
            --gezaehlt;
        } else if (fremd >= 2) {
            SchlechteresHalbjahrEntfernen(QStringLiteral("D"));
        }
    }
    if (!lks.contains(QStringLiteral("M")) && nw > 1) {
        SchlechteresHalbjahrEntfernen(QStringLiteral("M"));
        --gezaehlt;
    }
}

bool TFHRArbeit::BestesHalbjahrSuchen(int &zeile, int &halbjahr)
{
    int beste = 0;
    zeile = -1, halbjahr = 0;
    for (int i = 0; i < static_cast<int>(fC1.size()); ++i)
        for (int n = 1; n <= 2; ++n) {
            const int p = n == 1 ? fC1[i].Punkte1 : fC1[i].Punkte2;
            if (p > beste)
                beste = p, zeile = i, halbjahr = n;
        }
    return zeile >= 0;
}

bool TFHRArbeit::BelegungWB()
{
    const bool kl = FGliederung == QLatin1String("KL");
    if (!EinFachBelegt(QStringLiteral("D")) || !EinFachBelegt(QStringLiteral("M")))
        return false;
    if (kl && !EinFachBelegt(W3_2))
        return false;
    if (!EinFachBelegt(FS))
        return false;
    if (kl && !EinFachBelegt(W2))
        return false;
    const QStringList lks = wbListe(LK);
    for (const QString &f : lks)
        if (inListe(FS, f))
            return true;
    for (const QString &f : lks)
        if (inListe(W3_2, f) || f == QLatin1String("M"))
            return true;
    return lks.contains(QStringLiteral("D"));
}

void TFHRArbeit::MarkierenWB()
{
    const bool kl = FGliederung == QLatin1String("KL"), ag = FGliederung == QLatin1String("AG");
    bool d = false, fs = false, w2 = false, m = false, w3 = false;
    QString bestesLK;
    int besteP1 = -1;
    for (const QString &lk : wbListe(LK)) {
        TFHRZeile *z = Zeile(lk);
        if (!z)
            continue;
        if (z->Punkte1 > besteP1)
            besteP1 = z->Punkte1, bestesLK = lk;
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
        if (kl)
            Markieren(lk, 1, true);
        Markieren(lk, 2, true);
    }
    if (ag && !bestesLK.isEmpty())
        Markieren(bestesLK, 1, true);
    int gezaehlt = 0;
    const std::pair<QString, bool> pflicht[] = {
        {QStringLiteral("D"), d}, {QStringLiteral("M"), m}, {WB_FS1, fs}};
    for (const auto &[f, gedeckt] : pflicht) {
        const TFHRZeile *z = f.isEmpty() ? nullptr : Zeile(f);
        if (gedeckt || !z)
            continue;
        if (FAbschnitt_1 == 1 && !KursartListePasst(*z))
            continue;
        Markieren(f, 1, true), Markieren(f, 2, true);
        gezaehlt += 2;
    }
    if (kl) {
        for (const auto &[liste, gedeckt] : {std::pair{W3_2, w3}, std::pair{W2, w2}}) {
            const QString f = gedeckt ? QString() : BestesFach(liste);
            if (!f.isEmpty()) {
                Markieren(f, 1, true), Markieren(f, 2, true);
                gezaehlt += 2;
            }
        }
    } else if (ag) {
        if (!w2 && !w3) {
            const QString f = BestesFach(W2 + QLatin1Char(';') + W3_2);
            if (!f.isEmpty()) {
                Markieren(f, 1, true), Markieren(f, 2, true);
                gezaehlt += 2;
            }
        }
        AGKorrektur(gezaehlt);
    }
    for (TFHRZeile &z : fC1) {
        if (wbGesetzt(z.Markiert1))
            FSchreiben.emplace_back(z.ID, 1), z.Punkte1 = 0;
        if (wbGesetzt(z.Markiert2))
            FSchreiben.emplace_back(z.ID, 2), z.Punkte2 = 0;
    }
    fC1.insert(fC1.end(), fC2.begin(), fC2.end());
    const QStringList lks = wbListe(LK);
    std::erase_if(fC1, [&lks](const TFHRZeile &z) { return lks.contains(z.Fach); });
    const int ziel = kl ? 10 : 5;
    for (int i = 0; i < static_cast<int>(fC1.size()) && gezaehlt < ziel; ++i) {
        int zeile = 0, hj = 0;
        if (!BestesHalbjahrSuchen(zeile, hj))
            break;
        TFHRZeile &z = fC1[zeile];
        if (z.Punkte1 >= 1 || z.Punkte2 >= 1) {
            if (z.Punkte2 < z.Punkte1)
                FSchreiben.emplace_back(z.ID, 1), z.Punkte1 = 0;
            else
                FSchreiben.emplace_back(z.ID, 2), z.Punkte2 = 0;
            ++gezaehlt;
        }
    }
}

} // namespace upperschool
