/*
 * Holds courses in memory and finds the one that an incoming course corresponds to, giving its ID
 * or -1. Add fills the list and has to run before a search can hit anything. KursID_Ermitteln
 * tries the former ID first, then compares exactly or by score, and notes the former ID on its hit
 * so that the next search with it ends at once. One shared instance is created and destroyed
 * through the start module registration; outside that span KursPruefer() returns null.
 */
#include "masterdata/kurspruefer.h"

#include "core/util/startmodules.h"
#include "masterdata/jahrgangtester.h"

namespace {

std::unique_ptr<TKursPruefer> g_kursPruefer;

// Points of a score search; a course matching in everything reaches kursVolleTreffer.
constexpr int kursPunkteAbschnitt = 10;
constexpr int kursPunkteFeld = 2;
// The sum of all points: 10 + 2 * 2 for term, subject and name, 2 each for course kind and grade
// level, 1 each for leader and hours.
constexpr int kursVolleTreffer = 20;
// This must be exceeded, not just reached: the 14 basic points plus a matching leader make 15 and
// aren't enough, while a matching course kind makes 16 and is.
constexpr int kursMindestPunkte = 15;

} // namespace

TKursPruefer *KursPruefer()
{
    return g_kursPruefer.get();
}

TKursPruefer *createKursPruefer()
{
    // A repeated call keeps the existing instance with its courses, so pointers already handed out
    // stay valid.
    if (!g_kursPruefer)
        g_kursPruefer = std::make_unique<TKursPruefer>();
    return g_kursPruefer.get();
}

void destroyKursPruefer()
{
    // Pointers obtained earlier must not be used after this.
    g_kursPruefer.reset();
}

TESSIL_START_MODULE(
    "uKursPruefer", [] { createKursPruefer(); }, destroyKursPruefer);

TKursPruefer::TKursPruefer() = default;
TKursPruefer::~TKursPruefer() = default;

void TKursPruefer::Add(int ID_alt, int ID, int SJA_ID, int Jahrgang_ID, int Fach_ID, int Sortierung,
                       int WochenStd, const QString &Kursart, const QString &KursBez,
                       const QString &Jahrgaenge, int Lehrer_ID, const QString &Fortschreibungsart,
                       const QString &ZeugnisBez)
{
    auto info = std::make_unique<TKursInfo>();
    info->ID = ID;
    info->ID_alt = ID_alt;
    info->SJA_ID = SJA_ID;
    info->Fach_ID = Fach_ID;
    info->Sortierung = Sortierung;
    info->Kursart = Kursart;
    info->KursBez = KursBez;
    info->Lehrer_ID = Lehrer_ID;
    info->WochenStd = WochenStd;
    info->Fortschreibungsart = Fortschreibungsart;
    info->ZeugnisBez = ZeugnisBez;

    QString liste = Jahrgaenge;
    if (!liste.isEmpty()) {
        // Without a tester the list cannot be checked and is kept as given.
        if (const TJahrgangTester *tester = JahrgangTester())
            liste = tester->GueltigeJahrgang_IDs(liste);
    }
    const QStringList teile = liste.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The list, once checked, takes precedence over the single ID. "7" is stored as Jahrgang_ID 7,
    // "7,8" as text with Jahrgang_ID 0, and only an empty list falls back to the parameter. The
    // search relies on this split.
    if (liste.isEmpty()) {
        info->Jahrgang_ID = Jahrgang_ID;
    } else if (teile.size() == 1) {
        info->Jahrgang_ID = teile.first().trimmed().toInt();
    } else {
        info->Jahrgaenge = liste;
        info->Jahrgang_ID = 0;
    }
    FKursDaten.push_back(std::move(info));

    const QString sja = QString::number(SJA_ID);
    if (!FJahrAbschnitt.contains(sja))
        FJahrAbschnitt << sja;
}

bool TKursPruefer::JahrAbschnittVorhanden(int SJA_ID) const
{
    return FJahrAbschnitt.contains(QString::number(SJA_ID));
}

int TKursPruefer::KursID_Ermitteln(int ID_alt, int SJA_ID, int Jahrgang_ID, int Fach_ID, int WochenStd,
                                   const QString &KursBez, const QString &Kursart, const QString &Jahrgaenge,
                                   int Lehrer_ID, bool exakt)
{
    // A list of one element is a single grade level.
    QString liste = Jahrgaenge;
    int einzeln = Jahrgang_ID;
    const QStringList teile = liste.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (teile.size() == 1) {
        einzeln = teile.first().trimmed().toInt();
        liste.clear();
    }

    // A former ID already noted decides alone; term, subject and name aren't compared.
    if (ID_alt > 0) {
        for (const auto &k : FKursDaten)
            if (k->ID_alt == ID_alt)
                return k->ID;
    }

    int result = -1;
    if (exakt) {
        for (const auto &k : FKursDaten) {
            if (k->SJA_ID != SJA_ID || k->Fach_ID != Fach_ID || k->KursBez != KursBez ||
                k->Kursart != Kursart || k->Lehrer_ID != Lehrer_ID || k->WochenStd != WochenStd)
                continue;
            if (!liste.isEmpty() ? k->Jahrgaenge == liste : k->Jahrgang_ID == einzeln) {
                result = k->ID;
                break;
            }
        }
    } else {
        FScoredaten.clear();
        // The commas on both sides keep 1 from being found in "11,12", because ",1," doesn't occur
        // in ",11,12,".
        const QString gerahmt = QStringLiteral(",%1,").arg(einzeln);
        for (const auto &k : FKursDaten) {
            // Only a course of the same term, subject and name is a candidate.
            if (k->SJA_ID != SJA_ID || k->Fach_ID != Fach_ID || k->KursBez != KursBez)
                continue;
            int score = kursPunkteAbschnitt + 2 * kursPunkteFeld;
            if (k->Kursart == Kursart)
                score += kursPunkteFeld;
            if (!liste.isEmpty()) {
                // A different list rules the course out instead of merely costing points. The
                // texts must be equal, including the order.
                if (k->Jahrgaenge != liste)
                    continue;
                score += kursPunkteFeld;
            } else if (einzeln > 0) {
                const bool passt = k->Jahrgang_ID == einzeln ||
                                   (QLatin1Char(',') + k->Jahrgaenge + QLatin1Char(',')).contains(gerahmt);
                if (!passt)
                    continue;
                score += kursPunkteFeld;
            }
            // An incoming course without any grade level fits every candidate, without the points.
            if (Lehrer_ID != 0 && k->Lehrer_ID == Lehrer_ID)
                ++score;
            if (WochenStd > 0 && k->WochenStd == WochenStd)
                ++score;
            // Nothing can score higher, so the search stops. An incoming course without a grade
            // level reaches at most 18 and always goes through the comparison below.
            if (score == kursVolleTreffer) {
                result = k->ID;
                break;
            }
            FScoredaten.push_back({k->ID, score});
        }
        if (result < 0) {
            int best = kursMindestPunkte;
            for (const TScoreInfo &s : FScoredaten) {
                // With equal scores the course added first wins, since only a higher score
                // replaces it.
                if (s.Score > best) {
                    best = s.Score;
                    result = s.ID;
                }
            }
        }
    }
    // Only a hit is noted; after -1 a later search with the same former ID compares again.
    if (result > 0 && ID_alt > 0)
        SetzeAlteID(result, ID_alt);
    return result;
}

void TKursPruefer::SetzeAlteID(int ID, int ID_alt)
{
    if (TKursInfo *k = KursInfoAusID(ID))
        k->ID_alt = ID_alt;
}

TKursInfo *TKursPruefer::KursInfoAusID(int ID) const
{
    // The list keeps ownership of the entry, so the pointer is valid only until Reset or the end
    // of the instance.
    for (const auto &k : FKursDaten)
        if (k->ID == ID)
            return k.get();
    return nullptr;
}

void TKursPruefer::Reset()
{
    FKursDaten.clear();
    FScoredaten.clear();
    // The terms go with the courses, or JahrAbschnittVorhanden would still report terms whose
    // courses are gone.
    FJahrAbschnitt.clear();
}
