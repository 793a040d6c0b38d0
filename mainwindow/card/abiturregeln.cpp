/*
 * Plain decision functions for the Abitur page: the page passes in column names and texts and gets
 * back colours, marks, field names or refusal messages. They keep no state and touch no dataset or
 * widget, so they can be called in any order. Grid column names are brought to upper case before
 * they are compared. A click on a half-year cell runs through three of them in turn:
 * AbiturPunkteFeld, AbiturMarkenFeld and AbiturMarkeNachDoppelklick.
 */
#include "mainwindow/card/abiturregeln.h"

#include <QStringList>

#include "mainwindow/bearbeitbarkeit.h"

namespace mainwindow {

namespace {

// The key is put in upper case because the row maps hold their keys that way; a missing key gives
// an empty text, not an error.
QString arText(const QVariantMap &zeile, const QString &feld)
{
    return zeile.value(feld.toUpper()).toString();
}

// Reads the value through its text, so a number held as a string counts as well. An empty or
// non-numeric value returns false, and `zahl` is then 0, since toInt writes 0 on failure.
bool arGanzzahl(const QVariant &v, int &zahl)
{
    bool ok = false;
    zahl = v.toString().trimmed().toInt(&ok);
    return ok;
}

const QStringList kArHalbjahrSpalten{QStringLiteral("PS12_1"), QStringLiteral("PS12_2"), QStringLiteral("PS13_1"),
                                   QStringLiteral("PS13_2")};

} // namespace

// Subjects 1 and 2 share one colour. An empty text or one outside 1 to 4 gives no colour, so the
// caller leaves the grid's own background.
std::optional<QColor> AbiFachFarbe(const QString &abiFach)
{
    const QString a = abiFach.trimmed();
    if (a == QLatin1String("1") || a == QLatin1String("2"))
        return kAbiFach12Farbe;
    if (a == QLatin1String("3"))
        return kAbiFach3Farbe;
    if (a == QLatin1String("4"))
        return kAbiFach4Farbe;
    return std::nullopt;
}

TAbiZellStil AbiturZellStil(const QString &spalte, const QVariantMap &zeile, bool altePO)
{
    TAbiZellStil s;
    const QString name = spalte.toUpper();
    if (kArHalbjahrSpalten.contains(name)) {
        // PS12_1 leaves 12_1, and the prefixes P, H, R and S then give the points, H12_1, mark and
        // course-kind fields of the same half-year.
        const QString k = name.mid(2);
        s.FensterFarben = true;
        s.Fett = false;
        static const QStringList rot{QStringLiteral("04"), QStringLiteral("03"), QStringLiteral("02"),
                                     QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("0")};
        // The points are compared as text, so the list holds the two-digit forms 00 to 04 and the
        // single 0.
        if (rot.contains(arText(zeile, QStringLiteral("P") + k).trimmed()))
            s.Schrift = QColor(Qt::red);
        int h = 0;
        // This comes after the red of low points and replaces it: a cell with 03 points and an H
        // value of 1 ends up grey.
        if (arGanzzahl(zeile.value(QStringLiteral("H") + k), h) && h > 0)
            s.Schrift = QColor(0x80, 0x80, 0x80);
        const QString r = arText(zeile, QStringLiteral("R") + k);
        if (r != QLatin1String("-") && r != QLatin1String("/"))
            s.Hintergrund = r == QLatin1String("R") ? kAbiSondermarkeFarbe : kAbiGezaehltFarbe;
        const QString abiFach = arText(zeile, QStringLiteral("AbiFach")).trimmed();
        // The exam subject's colour fills in only for the last half-year under the old regulation,
        // and only where the mark is "-"; a counted course keeps the colour set above.
        if (name == QLatin1String("PS13_2") && r == QLatin1String("-") && altePO && !abiFach.isEmpty())
            if (const auto f = AbiFachFarbe(abiFach))
                s.Hintergrund = *f;
        const QString art = arText(zeile, QStringLiteral("S") + k);
        s.Fett = altePO ? art == QLatin1String("+") : (art == QLatin1String("L") || art == QLatin1String("S"));
        return s;
    }
    if (name == QLatin1String("FACHKRZ")) {
        const qint64 farbe = zeile.value(QStringLiteral("FAECHERFARBE")).toLongLong();
        // A missing or zero subject colour leaves the cell as the grid paints it.
        if (farbe > 0)
            s.Hintergrund = FarbeAusBGR(quint32(farbe));
        return s;
    }
    static const QStringList nachAbiFach{
        QStringLiteral("ABIFACH"),          QStringLiteral("ZULASSUNG"),       QStringLiteral("DURCHSCHNITT"),
        QStringLiteral("ABIPRUEFERGEBNIS"), QStringLiteral("ZWISCHENSTAND"),   QStringLiteral("MDLPFLICHTPRUEFUNG"),
        QStringLiteral("MDLFREIWPRUEFUNG"), QStringLiteral("MDLPRUEFFOLGE"),   QStringLiteral("MDLPRUEFERGEBNIS"),
        QStringLiteral("MDLBESTPRUEFUNG"),  QStringLiteral("P_FA"),            QStringLiteral("ABIERGEBNIS")};
    if (!nachAbiFach.contains(name))
        return s;
    // For a subject that is no exam subject this assigns an empty optional, which leaves the
    // background alone.
    s.Hintergrund = AbiFachFarbe(arText(zeile, QStringLiteral("AbiFach")));
    if (name == QLatin1String("ZWISCHENSTAND")) {
        int z = 0;
        // Only 1 to 24 turn red; 0 and 25 keep the normal print.
        if (arGanzzahl(zeile.value(QStringLiteral("ZWISCHENSTAND")), z) && z >= 1 && z <= 24)
            s.Schrift = QColor(Qt::red);
    }
    // A counted technical paper takes the counted colour even in an exam subject, so this must
    // follow the general colouring above.
    if (name == QLatin1String("P_FA") && arText(zeile, QStringLiteral("R_FA")) == QLatin1String("+"))
        s.Hintergrund = kAbiGezaehltFarbe;
    return s;
}

// Sums from 1 to 99 are red in both columns. Outside that range only AbiErgebnis gets the button
// colour: 87 is red, 100 gives Schaltflaeche there and Normal under Zwischenstand.
TAbiFussFarbe AbiturFussFarbe(const QString &spalte, const QString &text)
{
    const QString name = spalte.toUpper();
    const bool ergebnis = name == QLatin1String("ABIERGEBNIS");
    if (!ergebnis && name != QLatin1String("ZWISCHENSTAND"))
        return TAbiFussFarbe::Normal;
    bool ok = false;
    const int summe = text.trimmed().toInt(&ok);
    if (!ok)
        return TAbiFussFarbe::Normal;
    if (summe >= 1 && summe <= 99)
        return TAbiFussFarbe::Rot;
    return ergebnis ? TAbiFussFarbe::Schaltflaeche : TAbiFussFarbe::Normal;
}

std::map<QString, bool> AbiturRoteMarkierungen(const TAbiAuswertung &a, TSchulForm sf,
                                               const QString &asdSchulgliederung)
{
    // True only for negative odd numbers: -3 marks, while -4, 3 and an empty value do not.
    const auto negativUngerade = [](const QVariant &v) {
        int z = 0;
        return arGanzzahl(v, z) && z < 0 && (-z) % 2 == 1;
    };
    const auto ueber = [](const QVariant &v, int grenze) {
        int z = 0;
        return arGanzzahl(v, z) && z > grenze;
    };
    // The comparison binds tighter than the choice, so the limit is 3 for sfWB with G02 and 6
    // otherwise. As `ueber` asks for more than the limit, marking starts at 4 or at 7.
    const int defGrenze = sf == sfWB && asdSchulgliederung.trimmed() == QLatin1String("G02") ? 3 : 6;
    // Each key must equal the name under which the page stored the control in Markierbar, or the
    // page finds no control to style. Every key is returned, false ones too, so that an earlier
    // red is taken back.
    return {
        {QStringLiteral("Kurse_I"), negativUngerade(a.AnzRelOK)},
        {QStringLiteral("LK_Defizite_I"), ueber(a.AnzDefLK, 2)},
        {QStringLiteral("Defizite_I"), ueber(a.AnzDefGK, defGrenze)},
        {QStringLiteral("Punktsumme_I"), negativUngerade(a.SummenOK)},
        {QStringLiteral("cbxAbiZugelassen"),
         a.Zugelassen == QLatin1String("-") || a.Zugelassen == QLatin1String("R")},
        {QStringLiteral("PruefungBestandenText"), a.PruefungBestanden == QLatin1String("-")},
    };
}

QString AbiturPunkteFeld(const QString &spalte)
{
    const QString name = spalte.toUpper();
    if (kArHalbjahrSpalten.contains(name))
        return QLatin1Char('P') + name.mid(2);
    if (name == QLatin1String("P_FA"))
        return QStringLiteral("P_FA");
    return {};
}

QString AbiturMarkenFeld(const QString &punkteFeld)
{
    return QLatin1Char('R') + punkteFeld.mid(1);
}

bool AbiturZeugnisHalbjahr(const QString &punkteFeld)
{
    static const QStringList erlaubt{QStringLiteral("P12_1"), QStringLiteral("P12_2"), QStringLiteral("P13_1"),
                                     QStringLiteral("P13_2")};
    return erlaubt.contains(punkteFeld);
}

// Fewer than 1 point, or no readable number, always gives "-", so such a course cannot be switched
// on. With points, "-" becomes "+" and every other mark becomes "-".
QString AbiturMarkeNachDoppelklick(const QString &punkteText, const QString &marke)
{
    int punkte = 0;
    if (!arGanzzahl(punkteText, punkte))
        punkte = 0;
    if (punkte < 1)
        return QStringLiteral("-");
    return marke == QLatin1String("-") ? QStringLiteral("+") : QStringLiteral("-");
}

// An empty entry is accepted and yields 0, an unreadable one is turned into -1 and refused with
// the same message as 4 or more. The check for an active oral exam comes first, so its message
// wins when both apply.
TMdlEingabe MdlPruefFolgePruefen(const QString &eingabe, const QString &freiwillig, const QString &bestehen)
{
    TMdlEingabe e;
    if (freiwillig == QLatin1String("-") && bestehen == QLatin1String("-")) {
        e.fehler = QStringLiteral("Mündliche Prüfung muss aktiviert sein");
        return e;
    }
    int wert = 0;
    const QString t = eingabe.trimmed();
    if (!t.isEmpty() && !arGanzzahl(t, wert))
        wert = -1;
    if (wert >= 4 || wert < 0) {
        e.fehler = QStringLiteral("Hier sind nur die Einträge 1,2 oder 3 erlaubt");
        return e;
    }
    e.ok = true;
    e.wert = wert;
    return e;
}

TMdlErgebnis MdlPruefErgebnisPruefen(const QString &eingabe, const QString &abiPruefErgebnis,
                                     const QString &freiwillig, const QString &bestehen)
{
    // Empty input is settled before the other checks, so clearing the cell raises no message and
    // asks for no write.
    if (eingabe.trimmed().isEmpty())
        return {};
    if (abiPruefErgebnis.trimmed().isEmpty())
        return {TMdlErgebnisAktion::Abweisen, QStringLiteral("Kein Prüfungsergebnis eingetragen")};
    if (freiwillig == QLatin1String("-") && bestehen == QLatin1String("-"))
        return {TMdlErgebnisAktion::Abweisen, QStringLiteral("Mündliche Prüfung muss aktiviert sein")};
    return {TMdlErgebnisAktion::Schreiben, {}};
}

bool AbiturLetztesJahr(const QString &sekStufeDetail, int anzJGSJahr, int aktAbschnitt, int anzahlAbschnitte)
{
    if (sekStufeDetail != QLatin1String("SII-3"))
        return false;
    // With one year group per year only the last term counts, for example term 2 of 2; with any
    // other number every term of SII-3 does.
    return anzJGSJahr != 1 || aktAbschnitt == anzahlAbschnitte;
}

QString AbiturLegende()
{
    return QStringList{
        QStringLiteral("Hellblau: Für Zulassungsberechnung relevant"),
        QStringLiteral("Mittelblau: Aufgefüllter Grundkurs, für Zulassungsberechnung relevant"),
        QStringLiteral("Grün: 1. und 2. Abiturfach"),
        QStringLiteral("Gelb: 3. Abiturfach"),
        QStringLiteral("Braun: 4. Abiturfach"),
        QString(),
        QStringLiteral("Zul. : Punkte-Summe für Abitur-Zulassung"),
        QStringLiteral("DS : Durchschnittspunktzahl der Abiturfächer"),
        QStringLiteral("Prf.-Pkt. : Anzahl Punkte in der Abitur-Prüfung"),
        QStringLiteral("Prf.-Note : Note in der Abitur-Prüfung"),
        QStringLiteral("MBP 1-3 : Mündliche Bestehens-Prüfung im 1.-3. AbiturFach"),
        QStringLiteral("MFP 1-3 : Mündliche freiwillige Prüfung im 1.-3. AbiturFach"),
        QStringLiteral("MP RF : Reihenfolge der mündl. Prüfung im 1.-3. AbiturFach"),
        QStringLiteral("MP Pkt. : Ergebnis (Punkte) der mündl. Prüfung"),
        QStringLiteral("MP Note : Ergebnis (Note) der mündl. Prüfung"),
        QString(),
        QStringLiteral("Doppelklick: Zulassungsrelevanz für Fach aktivieren/deaktivieren"),
        QStringLiteral("Pflichtprüfungen gem. §29 Abs. 5, 2. u. 3 (APO-GOSt) werden nicht automatisiert aktiviert"),
    }
        .join(QLatin1Char('\n'));
}

QString LeistungsdatenTitelLegende()
{
    return QStringLiteral("WZE: Wöchentliche Zeiteinheiten\n\rWZE ZK: Wöchentliche Zeiteinheiten Zusatzkraft "
                          "(bei \"Team teaching\")\n\rFSG: Fehlstunden gesamt\n\rFSU: Fehlstunden "
                          "Unentschuldigt\n\rM: Mahnung\n\r(Nicht alle Optionen sind immer sichtbar)\n\r\n\rNote "
                          "unterstrichen: temporäre Hochrechnung");
}

} // namespace mainwindow
