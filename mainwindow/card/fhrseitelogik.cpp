/*
 * Decides order, titles, click results and cell styles for the half-year columns from plain
 * values, without touching widgets or the database. Everything rests on the key text: the helpers
 * cut level, half and repeat suffix out of fixed positions, and sorting, the pair rule and the
 * click logic compare the results. A title click is only judged here; the caller has to carry out
 * the returned action. A negative year marks a chosen half-year, so order and titles take its
 * absolute value.
 */
#include "mainwindow/card/fhrseitelogik.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "core/util/schoolfunctions.h"

namespace mainwindow {

namespace {

bool fsIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    return std::find(liste.begin(), liste.end(), sf) != liste.end();
}

bool fsWiederholung(const QString &schluessel)
{
    return schluessel.endsWith(QLatin1String("_W"));
}

// "SII_2_1_W" -> "SII_2_1"
QString fsOhneW(const QString &schluessel)
{
    return fsWiederholung(schluessel) ? schluessel.left(schluessel.size() - 2) : schluessel;
}

// Keys have fixed positions: in "SII_2_1" index 4 holds the level 2 and index 6 the half 1. Text
// that is not a number there gives 0.
int fsStufe(const QString &schluessel) // 2 or 3
{
    return schluessel.mid(4, 1).toInt();
}

int fsHalb(const QString &schluessel) // 1 or 2
{
    return schluessel.mid(6, 1).toInt();
}

} // namespace

const QList<QString> &FHRHalbjahre()
{
    static const QList<QString> h{QStringLiteral("SII_2_1"), QStringLiteral("SII_2_1_W"),
                                  QStringLiteral("SII_2_2"), QStringLiteral("SII_2_2_W"),
                                  QStringLiteral("SII_3_1"), QStringLiteral("SII_3_1_W"),
                                  QStringLiteral("SII_3_2"), QStringLiteral("SII_3_2_W")};
    return h;
}

QList<TFHRSpaltenPlatz> FHRSpaltenOrdnen(const QList<TFHRSpalte> &spalten)
{
    // The keys sort as text, as the years all have four digits.
    QStringList schluessel;
    // Each column becomes one sortable text, for example year -2023 and section 2 of "SII_2_2"
    // give "2023;2;N;CPSII_2_2". "N" sorts before "W", which puts a repeat behind the first
    // attempt of the same year and section. A year of 0 sorts to the front and is returned as not
    // visible.
    for (const TFHRSpalte &s : spalten)
        schluessel << QStringLiteral("%1;%2;%3;CP%4")
                          .arg(std::abs(s.jahr))
                          .arg(std::abs(s.abschnitt))
                          .arg(fsWiederholung(s.schluessel) ? QStringLiteral("W") : QStringLiteral("N"))
                          .arg(s.schluessel.toUpper());
    schluessel.sort();
    QList<TFHRSpaltenPlatz> plaetze;
    for (const QString &k : schluessel) {
        const QStringList teile = k.split(QLatin1Char(';'));
        plaetze.append({teile.value(3).mid(2), teile.value(0) != QLatin1String("0")});
    }
    return plaetze;
}

QString FHRSpaltenTitel(const TFHRSpalte &spalte, const TFHRTitelRahmen &rahmen)
{
    const QString &k = spalte.schluessel;
    const int stufe = fsStufe(k), halb = fsHalb(k);
    // A stored section wins over the half in the key; only a section of 0 falls back to it.
    const int nummer = spalte.abschnitt != 0 ? std::abs(spalte.abschnitt) : halb;
    const QString wdh = fsWiederholung(k) ? QStringLiteral(" (wdh)") : QString();
    const QString name = nummer == 2 ? rahmen.abschnitt2 : rahmen.abschnitt1;
    const QString jahr = SchuljahrText(std::abs(spalte.jahr));
    QString kopf;
    if (rahmen.anzJGS_Jahr == 1) {
        QString stufenText;
        // With sfGY, g8, key "SII_3_1" and section 1 the first title line is "Q2.1"; without g8 it
        // is "13.1".
        if (fsIn(rahmen.sf, {sfGE, sfGY, sfSG, sfBA}))
            stufenText = rahmen.g8 ? (stufe == 2 ? QStringLiteral("Q1") : QStringLiteral("Q2"))
                                   : (stufe == 2 ? QStringLiteral("12") : QStringLiteral("13"));
        else
            stufenText = stufe == 2 ? rahmen.titelSII2 : rahmen.titelSII3;
        kopf = stufenText + QLatin1Char('.') + QString::number(nummer) + wdh;
    } else {
        static const char *const roemisch[] = {"III", "IV", "V", "VI"};
        // Level 3 adds 2 and the second half adds 1, so "SII_3_2" reads index 3, "VI".
        kopf = QString::fromLatin1(roemisch[(stufe == 3 ? 2 : 0) + (halb == 2 ? 1 : 0)]) + wdh;
    }
    return kopf + QLatin1Char('\n') + jahr + QLatin1Char('\n') + name;
}

QString FHRNichtAktivMeldung()
{
    return QStringLiteral(
        "Eine Änderung ist nur in einem aktivierten FHR-Abschnitt möglich (Überschrift unterstrichen).");
}

bool FHRAbschnittAktiv(const QString &schluessel, int jWert)
{
    return FHRHalbjahre().contains(schluessel) && jWert < 0;
}

bool FHRPaarErlaubt(const QString &a, const QString &b)
{
    // Sorting the two stripped keys makes the argument order irrelevant. A half-year and its own
    // repeat become equal and match no pair.
    QString x = fsOhneW(a), y = fsOhneW(b);
    if (y < x)
        std::swap(x, y);
    return (x == QLatin1String("SII_2_1") && y == QLatin1String("SII_2_2")) ||
           (x == QLatin1String("SII_2_2") && y == QLatin1String("SII_3_1")) ||
           (x == QLatin1String("SII_3_1") && y == QLatin1String("SII_3_2"));
}

TFHRKlick FHRTitelKlick(const QList<TFHRKopfSpalte> &sichtbar, const QString &geklickt, int anzJGS_Jahr)
{
    TFHRKlick e;
    int pos = -1;
    for (int i = 0; i < sichtbar.size(); ++i)
        if (sichtbar.at(i).schluessel == geklickt)
            pos = i;
    if (pos < 0 || !FHRHalbjahre().contains(geklickt))
        return e;
    const TFHRKopfSpalte &g = sichtbar.at(pos);
    const QString p = QLatin1Char('P') + geklickt;

    if (anzJGS_Jahr == 1) {
        if (pos + 1 >= sichtbar.size()) {
            e.art = TFHRKlickArt::KeinZweiter;
            return e;
        }
        const bool nutzbar = g.w == QLatin1String("+");
        const QString name = fsOhneW(geklickt);
        for (int i = pos + 1; i < sichtbar.size(); ++i) {
            const TFHRKopfSpalte &s = sichtbar.at(i);
            // The nearest later column with the same usability wins. The strict comparison on
            // stripped keys skips the clicked half-year's own repeat: from "SII_2_1", "SII_2_1_W"
            // is passed over and "SII_2_2" can match.
            if (fsOhneW(s.schluessel) > name && (s.w == QLatin1String("+")) == nutzbar) {
                e.art = TFHRKlickArt::PaarNeu;
                e.p1 = p;
                e.p2 = QLatin1Char('P') + s.schluessel;
                return e;
            }
        }
        e.art = TFHRKlickArt::Unzulaessig;
        return e;
    }

    QStringList aktiv;
    for (const TFHRKopfSpalte &s : sichtbar)
        if (s.j < 0)
            aktiv << s.schluessel;
    // Tested first, so with two chosen half-years any valid click resets, even one on a chosen
    // title.
    if (aktiv.size() >= 2) {
        e.art = TFHRKlickArt::Zuruecksetzen;
    } else if (aktiv.size() == 1 && aktiv.first() == geklickt) {
        e.art = TFHRKlickArt::Deaktivieren;
    } else if (aktiv.isEmpty()) {
        e.art = TFHRKlickArt::Aktivieren;
    } else if (FHRPaarErlaubt(geklickt, aktiv.first())) {
        e.art = TFHRKlickArt::PaarSetzen;
        e.p1 = QLatin1Char('P') + aktiv.first();
        e.p2 = p;
        // p1 must be the earlier half-year: clicking "SII_2_1" while "SII_2_2" is chosen gives
        // "PSII_2_1", "PSII_2_2".
        if (fsOhneW(geklickt) < fsOhneW(aktiv.first()))
            std::swap(e.p1, e.p2);
    } else {
        e.art = TFHRKlickArt::Unzulaessig;
    }
    return e;
}

TFHRZellStil FHRZellStil(const QString &punkte, int h, const QString &r, const QString &k)
{
    TFHRZellStil s;
    static const QStringList rot{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3"), QStringLiteral("4")};
    if (rot.contains(punkte))
        s.schrift = QColor(Qt::red);
    // Set after the red, so a cell with 3 points and h = 1 is gray.
    if (h > 0)
        s.schrift = QColor(Qt::gray);
    if (r == QLatin1String("+") || r == QLatin1String("D"))
        s.hintergrund = QColor(0xBB, 0xFF, 0xFF);
    s.unterstrichen = r == QLatin1String("D");
    s.fett = k.startsWith(QLatin1String("LK"));
    return s;
}

TFHRTitelStil FHRTitelStil(int j, const QString &w)
{
    TFHRTitelStil s;
    s.fett = s.unterstrichen = j < 0;
    s.kursiv = w == QLatin1String("-");
    return s;
}

} // namespace mainwindow
