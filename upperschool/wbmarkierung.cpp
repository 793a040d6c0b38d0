// The course marking of the evening schools: admission, forced courses and root, then one tree level
// per case: religion (college), a natural science, the task fields up to their weekly hours
// (college), the project course and the fill-up of block I.

#include <QString>
#include <QStringList>

#include "core/util/tokens.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kursmarkierunghilfen.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

using markierung::inListe;
using markierung::punkte;

namespace {

const QString kWBKeinMuster = QStringLiteral("----");

QString wbMusterFuer(int h)
{
    QString m = kWBKeinMuster;
    if (h >= 3 && h <= 6)
        m[h - 3] = QLatin1Char('+');
    return m;
}

// A project course takes its half-years with a course kind where it has points.
QString wbProjektkursMuster(const TFachZeile &z)
{
    QString m = QStringLiteral("????");
    for (int h = 3; h <= 6; ++h)
        if (!z.KA[h].isEmpty())
            m[h - 3] = punkte(z, h) > 0 ? QLatin1Char('+') : QLatin1Char('-');
    m.replace(QLatin1Char('?'), QLatin1Char('-'));
    return m;
}

} // namespace

bool TAbiturBelegPruefer::KurseMarkierenWB()
{
    WStdAF.fill(0);
    int defizite = 0;
    if (WBZulassungPruefen(defizite))
        WBZwangsbelegung(defizite);
    return true;
}

bool TAbiturBelegPruefer::WBHalbjahreAnrechenbar(const TFachZeile &z, int h) const
{
    const auto mit = [&z](int n) { return punkte(z, n) > 0; };
    if (!mit(h))
        return false;
    switch (h) {
    case 3:
        return !z.KA[2].trimmed().isEmpty() || mit(4);
    case 4:
        return mit(3) || mit(5);
    case 5:
        return mit(4) || mit(6);
    case 6:
        return mit(5);
    default:
        return false;
    }
}

bool TAbiturBelegPruefer::WBZwangsbelegung(int defizite)
{
    int summe = 0;
    int kurse = 0;
    for (const QString &s : listenEintraege(W_LK)) {
        slZwangsFaecher << s;
        MarkierungSetzen(s, 3, QStringLiteral("+"), 6);
        for (int h = 3; h <= 6; ++h)
            summe += 2 * PunkteImAbschnitt(s, h);
        kurse += 4;
    }
    for (const QString &s : listenEintraege(ListWithout(W_AF, W_LK))) {
        slZwangsFaecher << s;
        MarkierungSetzen(s, 3, QStringLiteral("+"), 6);
        for (int h = 3; h <= 6; ++h)
            summe += PunkteImAbschnitt(s, h);
        kurse += 4;
    }

    // A forced course that is not an exam subject: every Q half-year with points.
    const auto erzwingen = [&](const QString &s, int feld, const QString &format) {
        const TFachZeile *z = zeile(s);
        if (!z)
            return true;
        for (int h = 3; h <= 6; ++h) {
            if (punkte(*z, h) <= 0) {
                FMeldungen << format.arg(z->Fachname, AbschnittsBezeichnung(h));
                FAbbruch = true;
                return false;
            }
        }
        slZwangsFaecher << s;
        MarkierungSetzen(s, 3, QStringLiteral("+"), 6);
        for (int h = 3; h <= 6; ++h) {
            const int p = punkte(*z, h);
            summe += p;
            if (p < 5)
                ++defizite;
            WStdAF[size_t(feld)] += z->WS[h];
        }
        kurse += 4;
        return true;
    };
    const QString nichtBelegt = QStringLiteral("Fehler: %1 ist im %2 6 oder nicht belegt");
    if (!AbiD)
        for (const QString &s : listenEintraege(W1_1))
            if (!erzwingen(s, 1, nichtBelegt))
                return false;
    if (!AbiM)
        for (const QString &s : listenEintraege(W3_1))
            if (!erzwingen(s, 3, nichtBelegt))
                return false;
    bool ersteFSAbifach = false;
    for (const QString &s : listenEintraege(W_AF))
        ersteFSAbifach = ersteFSAbifach || IstErsteFremdsprache(s);
    if (!ersteFSAbifach) {
        QString erste;
        for (const QString &s : listenEintraege(W1_2))
            if (IstErsteFremdsprache(s)) {
                erste = s;
                break;
            }
        if (erste.isEmpty()) {
            FMeldungen << QStringLiteral("Fehler: 1. Fremdsprache konnte nicht ermittelt werden");
            FAbbruch = true;
            return false;
        }
        if (!erzwingen(erste, 1, QStringLiteral("Fehler: 1. Fremdsprache %1 ist im %2 6 oder nicht belegt")))
            return false;
    }

    Bemerkungen[0] = QStringLiteral("Zwangsbelegung");
    FAbiErgebnisVerwalter.WurzelKnotenErzeugen(summe, defizite, kurse);
    RestlisteAufbauen(); // sorts by points and starts with the religion case
    slAbiErgebnisListe.festhalten(FAbiErgebnisVerwalter);
    return true;
}

// Level 1: at the college one religion course pair, when religion was taken for more than one
// half-year; otherwise religion leaves the marking altogether.
void TAbiturBelegPruefer::FallReligionWB()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    Bemerkungen[1] = QStringLiteral("Religion");
    const QStringList religion = listenEintraege(W4);
    if (FGliederung != QLatin1String("KL") || AbiRE || religion.isEmpty()) {
        FallNaturwissenschaftWB();
        t.KnotenebeneWiederherstellen(1, 0, kWBKeinMuster, 0, kWBKeinMuster);
        return;
    }
    int n = 0;
    if (const TFachZeile *letzte = zeile(religion.last()))
        for (int h = 3; h <= 6; ++h)
            n += punkte(*letzte, h) > 0 ? 1 : 0;
    if (n > 1) {
        const int wurzel = t.WurzelKnoten();
        QString bestesMuster;
        const TFachZeile *beste = nullptr;
        int besterWert = 0;
        for (const QString &r : religion) {
            QString muster;
            const int wert = WBBestesPaar(r, muster);
            if (wert > besterWert) {
                besterWert = wert;
                bestesMuster = muster;
                beste = zeile(r);
            }
        }
        if (beste && !KnotenAnlegen(*beste, bestesMuster, wurzel, 1))
            return;
        FallNaturwissenschaftWB();
    } else {
        for (const QString &r : religion) {
            const int id = FachIDVon(r);
            t.FachAbschnitteFachLoeschen(id);
            std::erase_if(m_fC0, [id](const TFachZeile &z) { return z.Fach_ID == id; });
        }
        m_index.neuAufbauen(m_fC0);
        W4.clear();
        FallNaturwissenschaftWB();
    }
    t.KnotenebeneWiederherstellen(1, 0, kWBKeinMuster, 0, kWBKeinMuster);
}

// Level 2: a classic science with its best pair, unless one is an exam subject.
void TAbiturBelegPruefer::FallNaturwissenschaftWB()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    Bemerkungen[2] = QStringLiteral("Naturwissenschaften");
    if (AbiNW) {
        FallAufgabenfeldWB(3);
        t.KnotenebeneWiederherstellen(2, 0, kWBKeinMuster, 0, kWBKeinMuster);
        return;
    }
    const TFachZeile *beste = nullptr;
    QString bestesMuster;
    int besterWert = 0;
    for (const QString &f : listenEintraege(W3_2)) {
        QString muster;
        const int wert = WBBestesPaar(f, muster);
        if (wert > besterWert) {
            besterWert = wert;
            bestesMuster = muster;
            beste = zeile(f);
        }
    }
    if (!beste)
        return; // no science: this branch yields no run
    if (!KnotenAnlegen(*beste, bestesMuster, t.WurzelKnoten(), 2))
        return;
    // The hours of the half-years the node could take.
    const QString genommen = t.Daten().back().Markierung;
    for (int h = 3; h <= 6; ++h)
        if (genommen.size() > h - 3 && genommen.at(h - 3) == QLatin1Char('+'))
            WStdAF[3] += beste->WS[h];
    FallAufgabenfeldWB(3);
    t.KnotenebeneWiederherstellen(2, 0, kWBKeinMuster, 0, kWBKeinMuster);
}

// Levels 3 to 5 (task fields III, II, I): at the college the field's courses are filled up from the
// rest list until the weekly hours, in 45-minute lessons, reach the minimum.
void TAbiturBelegPruefer::FallAufgabenfeldWB(int feld)
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    struct Feld
    {
        int ebene;
        int minimum;
        const char *name;
    };
    static const Feld felder[4] = {{0, 0, ""}, {5, 24, "I"}, {4, 16, "II"}, {3, 22, "III"}};
    const Feld &f = felder[feld];
    const auto weiter = [this, feld]() {
        if (feld > 1)
            FallAufgabenfeldWB(feld - 1);
        else
            FallProjektkursWB();
    };
    Bemerkungen[size_t(f.ebene)] =
        QStringLiteral("Aufgabenfeld %1: Auffüllen auf %2 WStd.").arg(QLatin1String(f.name)).arg(f.minimum);
    if (FGliederung != QLatin1String("KL") || WochenstundenNormiert(WStdAF[size_t(feld)]) >= f.minimum) {
        weiter();
        t.KnotenebeneWiederherstellen(f.ebene, 0, kWBKeinMuster, 0, kWBKeinMuster);
        return;
    }
    QString faecher;
    if (feld == 3)
        faecher = UnionOfLists(W3_2, W3_3);
    else if (feld == 2)
        faecher = UnionOfLists(UnionOfLists(W2_1, W2_2), UnionOfLists(W2_3, W2_4));
    else
        faecher = UnionOfLists(UnionOfLists(W1_1, W1_2), UnionOfLists(W1_3, W1_4));
    const QString ids = FachIDListe(faecher);
    while (WochenstundenNormiert(WStdAF[size_t(feld)]) < f.minimum) {
        int fach_id = 0, abschnitt = 0, p = 0;
        if (!t.OberstenEintragAusRestelisteHolen(ids, fach_id, abschnitt, p))
            break;
        const TFachZeile *z = zeileID(fach_id);
        if (!z || !KnotenAnlegen(*z, wbMusterFuer(abschnitt), t.WurzelKnoten(), f.ebene))
            return;
        WStdAF[size_t(feld)] += z->WS[abschnitt];
    }
    if (WochenstundenNormiert(WStdAF[size_t(feld)]) >= f.minimum) {
        weiter();
    } else {
        FMeldungen << QStringLiteral("Zu wenig belegte Kurse in Aufgabenfeld %1").arg(QLatin1String(f.name));
        FAbbruch = true;
    }
    t.KnotenebeneWiederherstellen(f.ebene, 0, kWBKeinMuster, 0, kWBKeinMuster);
}

// Level 6: the fill-up without the project course, then with it.
void TAbiturBelegPruefer::FallProjektkursWB()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    Bemerkungen[6] = QStringLiteral("Projektkurs");
    RestOhnePK = false;
    if (!PKVerwendbar) {
        RestarbeitenWB();
        t.KnotenebeneWiederherstellen(6, 0, kWBKeinMuster, 0, kWBKeinMuster);
        return;
    }
    const int vorher = t.WurzelKnoten();
    ZweigMitPK = false;
    RestarbeitenWB();
    t.KnotenebeneWiederherstellen(6, 0, kWBKeinMuster, 0, kWBKeinMuster);
    if (FAbbruch)
        return;
    ZweigMitPK = true;
    const QStringList pks = listenEintraege(W_PF);
    if (const TFachZeile *pk = pks.isEmpty() ? nullptr : zeile(pks.first())) {
        const QString muster = wbProjektkursMuster(*pk);
        if (muster != kWBKeinMuster && !KnotenAnlegen(*pk, muster, vorher, 6))
            return;
    }
    RestarbeitenWB();
    t.KnotenebeneWiederherstellen(6, 0, kWBKeinMuster, 0, kWBKeinMuster);
}

bool TAbiturBelegPruefer::RestEintragNehmenWB(int &anzahl)
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    int fach_id = 0, abschnitt = 0, p = 0;
    if (!t.OberstenEintragAusRestelisteHolen(fach_id, abschnitt, p))
        return false;
    const TFachZeile *z = zeileID(fach_id);
    if (!z) {
        t.OberstenEintragAusRestelisteLoeschen();
        return true;
    }
    if (z->FachStatKrz == QLatin1String("PX")) {
        const QString muster = wbProjektkursMuster(*z);
        if (muster == kWBKeinMuster) {
            // Nothing to take: set it aside, or the fill-up would meet it again and again.
            t.OberstenEintragAusRestelisteLoeschen();
            return true;
        }
        anzahl += 2;
        KnotenAnlegen(*z, muster, t.WurzelKnoten(), 7);
        return true;
    }
    ++anzahl;
    KnotenAnlegen(*z, wbMusterFuer(abschnitt), t.WurzelKnoten(), 7);
    return true;
}

// Level 7: block I up to the minimum number of courses, then up to the maximum while a course beats
// the average or the deficits exceed the limit.
void TAbiturBelegPruefer::RestarbeitenWB()
{
    TAbiErgebnisVerwalter &t = FAbiErgebnisVerwalter;
    const bool kl = FGliederung == QLatin1String("KL");
    const QString gliederung = kl ? QStringLiteral("KL") : QStringLiteral("AG");
    const int minimum = kl ? 28 : 16;
    const int maximum = kl ? 34 : 24;

    Bemerkungen[7] = QStringLiteral("Auffüllen auf Mindestkurszahl");
    t.ProjektkurseLoeschen(7);
    t.FachAbschnitteSortieren(false);
    int anzahl = t.AnzahlMarkierteKurse();
    while (anzahl < minimum) {
        if (RestEintragNehmenWB(anzahl))
            continue;
        if (!PKVerwendbar || ZweigMitPK) {
            FAbbruch = true;
            FMeldungen << QStringLiteral("Keine Abiturzulassung! Zu wenig Kurse in Block I");
        } else {
            RestOhnePK = true;
        }
        break;
    }
    // The branch without the project course that ran out of courses yields no run; the branch with
    // the project course follows. No restart: it would only repeat the same runs until the node cap.
    // RestOhnePK stays set for that branch, so it must not end the branch with the project course.
    if (!FAbbruch && RestOhnePK && !ZweigMitPK) {
        t.KnotenebeneWiederherstellen(7, 0, kWBKeinMuster, 0, kWBKeinMuster);
        return;
    }

    Bemerkungen[7] = QStringLiteral("Auffüllen zur Durchschnittsverbesserung");
    const double durchschnitt = t.Durchschnitt();
    while (anzahl < maximum) {
        int fach_id = 0, abschnitt = 0, p = 0;
        if (!t.OberstenEintragAusRestelisteHolen(fach_id, abschnitt, p) || p <= durchschnitt)
            break;
        RestEintragNehmenWB(anzahl);
    }

    Bemerkungen[7] = QStringLiteral("Auffüllen zum Defizitausgleich");
    const int defizite = t.DefizitSumme();
    if (DefizitGrenzeUeberschritten(gliederung, anzahl, defizite)) {
        if (!ZweigMitPK) {
            t.ProjektkurseHinzufuegen(7);
            t.FachAbschnitteSortieren(true);
        }
        while (anzahl < maximum && t.RestelisteBelegt() &&
               DefizitGrenzeUeberschritten(gliederung, anzahl, defizite)) {
            int fach_id = 0, abschnitt = 0, p = 0;
            t.OberstenEintragAusRestelisteHolen(fach_id, abschnitt, p);
            if (p <= 4)
                break;
            RestEintragNehmenWB(anzahl);
        }
        if (!ZweigMitPK)
            t.ProjektkurseLoeschen(7);
    }
    if (DefizitGrenzeUeberschritten(gliederung, anzahl, defizite))
        FAbbruch = true;
    t.EinzelErgebnisBerechnen();
    t.KnotenebeneWiederherstellen(7, 0, kWBKeinMuster, 0, kWBKeinMuster);
}

} // namespace upperschool
