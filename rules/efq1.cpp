/*
 * Judges one student's subject table twice, for the MSA and for promotion to the qualification
 * phase. Subjects are first read into two-character slots (grade, then M for warned or - for not),
 * so that plain string comparison ranks them. The weighting then fills ten numbered places and
 * counts deficits and compensating grades in two subject groups. Both decisions start from these
 * shared counters but correct them differently: the MSA moves an elective subject into group 1,
 * the promotion forgives one unwarned deficit. VersetzungEFQ1 runs the calculation and turns its
 * results into messages, a promotion code and a leaving kind.
 */
#include "rules/efq1.h"

#include <utility>

#include "rules/allgpruefungsalgorithmus.h"

namespace rules {

namespace {

// Sorts behind every graded slot, because X is greater than the digits, and NoteZaehlen ignores
// it. Comparisons can therefore treat a missing subject as the worst one without a special case.
const QString kLeer = QStringLiteral("XX");
// Place 10 is written #0#. A placeholder that survives marks an unfilled place, and the spaced
// dashes are relied on by the search for subjects already placed and by the split in Ausfuehren.
const QString kVorlage = QStringLiteral("#1# - #2# - #3# - #4# - #5# - #6# - #7# - #8# - #9# - #0#");

// Only the first character of a numeric grade counts, so 2+ and 2- both become 2. A and X rank
// behind 6 and are neither deficits nor compensation.
QChar notenZeichen(const QString &noteKrz)
{
    if (noteKrz == QLatin1String("AT")) {
        return QLatin1Char('A');
    }
    if (!noteKrz.isEmpty() && noteKrz.at(0) >= QLatin1Char('1') && noteKrz.at(0) <= QLatin1Char('6')) {
        return noteKrz.at(0);
    }
    return QLatin1Char('X');
}

// Sorts ascending by FNote alone, in place. Subjects with equal grades may change their order, and
// lo and hi must be valid indexes because the pivot is read at once.
void quickSort(std::vector<TFachInfo> &l, int lo, int hi)
{
    int i = lo;
    int j = hi;
    const QChar p = l[static_cast<size_t>((lo + hi) / 2)].FNote;
    do {
        while (l[static_cast<size_t>(i)].FNote < p) {
            ++i;
        }
        while (l[static_cast<size_t>(j)].FNote > p) {
            --j;
        }
        if (i <= j) {
            std::swap(l[static_cast<size_t>(i)], l[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) {
        quickSort(l, lo, j);
    }
    if (i < hi) {
        quickSort(l, i, hi);
    }
}

// The flag benutzt keeps places 8 and 10 from naming the same subject.
struct Kandidat
{
    QString slot, kuerzel;
    bool benutzt = false;
};

// First candidate not yet taken whose slot is a not-warned grade, best first; else a warned one.
Kandidat *kandidatSuchen(std::vector<Kandidat> &kandidaten)
{
    // The warning outweighs the grade: 4- is taken before 3M. Equal slots go to the earlier list
    // entry, and XX matches nothing, so it is never chosen.
    for (const QChar mahnung : {QLatin1Char('-'), QLatin1Char('M')}) {
        for (QChar note = QLatin1Char('1'); note <= QLatin1Char('6'); note = QChar(note.unicode() + 1)) {
            const QString gesucht = QString(note) + mahnung;
            for (Kandidat &k : kandidaten) {
                if (!k.benutzt && k.slot == gesucht) {
                    return &k;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

void FachInfoSortieren(std::vector<TFachInfo> &liste)
{
    // An empty list would give hi = -1 and read a pivot that does not exist.
    if (liste.size() > 1) {
        quickSort(liste, 0, static_cast<int>(liste.size()) - 1);
    }
}

TG8_EF_Q1_Algorithmus::TG8_EF_Q1_Algorithmus(const TFachTabelle &ds0, const TFachTabelle &ds1,
                                             const TFachTabelle &ds2)
    : fC0(ds0), fC1(ds1), fC2(ds2)
{
}

void TG8_EF_Q1_Algorithmus::Ausfuehren()
{
    // The order is fixed: reading resets and fills the slots and counters, weighting reorders the
    // slots and counts, and both decisions use the outcome.
    FaecherEinlesen();
    FaecherWerten();
    FFORErgebnis = MSABerechnen();
    FVersetzungErgebnis = VersetzungBerechnen(DefiziteZusammenfassen());

    FGewerteteFaecher.clear();
    const QStringList teile = sGewerteteFaecher.split(QLatin1Char('-'));
    for (const QString &teil : teile) {
        const QString krz = teil.trimmed();
        // An unfilled place still holds its placeholder and has no subject name to report.
        if (krz.startsWith(QLatin1Char('#'))) {
            continue;
        }
        for (const TFachZeile &z : fC0) {
            if (z.FachKrz == krz) {
                FGewerteteFaecher << z.Fachname;
                break;
            }
        }
    }
}

// Collects the subjects whose column feld matches wert and writes them best first into the given
// slots. With three matches and two slots the worst one is dropped; with too few, the remaining
// slots keep XX. Both vectors must have the same length and order.
void TG8_EF_Q1_Algorithmus::SlotsFuellen(const std::vector<QString *> &noten,
                                         const std::vector<QString *> &kuerzel, const QString &feld,
                                         const QString &wert)
{
    std::vector<TFachInfo> liste;
    QString ids;
    TPruefSchuelerDaten::IDsHauptkurse(fC0, feld, ids, wert);
    for (const QString &id : ids.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (const TFachZeile *z = fC0.Suchen(id.toInt())) {
            liste.push_back(
                TFachInfo{z->FachKrz, notenZeichen(z->NoteKrz),
                          z->Gemahnt == QLatin1String("+") ? QLatin1Char('M') : QLatin1Char('-')});
        }
    }
    FachInfoSortieren(liste);
    for (size_t n = 0; n < liste.size() && n < noten.size(); ++n) {
        *noten[n] = QString(liste[n].FNote) + liste[n].FMahnung;
        *kuerzel[n] = liste[n].FFachKrz;
    }
}

void TG8_EF_Q1_Algorithmus::FaecherEinlesen()
{
    // Everything is reset first because SlotsFuellen leaves slots without a subject untouched and
    // NoteZaehlen only adds.
    for (QString *s : {&sD,    &sM,    &sFS1,   &sFS2,   &sFS3, &sFS4, &sFSN, &sNW1, &sNW2, &sNW3, &sNW4,
                       &sNWT1, &sNWT2, &sMUKU1, &sMUKU2, &sGW1, &sGW2, &sGW3, &sGW4, &sREL, &sSP}) {
        *s = kLeer;
    }
    sFORWertungWahlpflichtFach = kLeer;
    for (QString *s :
         {&sDF,    &sMF,    &sFS1F,   &sFS2F,   &sFS3F, &sFS4F, &sFSNF, &sNW1F, &sNW2F, &sNW3F, &sNW4F,
          &sNWT1F, &sNWT2F, &sMUKU1F, &sMUKU2F, &sGW1F, &sGW2F, &sGW3F, &sGW4F, &sRELF, &sSPF}) {
        s->clear();
    }
    sGewerteteFaecher.clear();
    FG1_6M = FG1_5M = FG2_6M = FG2_5M = 0;
    FG1_6N = FG1_5N = FG2_6N = FG2_5N = 0;
    FG1_A = FG2_A = 0;

    const QString fach = QStringLiteral("Fach");
    const QString gruppe = QStringLiteral("FachgruppeIntern");
    const QString gruppe2 = QStringLiteral("FachgruppeIntern2");
    SlotsFuellen({&sD}, {&sDF}, fach, QStringLiteral("D"));
    SlotsFuellen({&sM}, {&sMF}, fach, QStringLiteral("M"));
    SlotsFuellen({&sFS1, &sFS2, &sFS3, &sFS4}, {&sFS1F, &sFS2F, &sFS3F, &sFS4F}, gruppe,
                 QStringLiteral("FSI"));
    SlotsFuellen({&sSP}, {&sSPF}, fach, QStringLiteral("SP"));
    SlotsFuellen({&sREL}, {&sRELF}, gruppe, QStringLiteral("RE"));
    SlotsFuellen({&sGW1, &sGW2, &sGW3, &sGW4}, {&sGW1F, &sGW2F, &sGW3F, &sGW4F}, gruppe2,
                 QStringLiteral("GP"));
    SlotsFuellen({&sNW1, &sNW2, &sNW3, &sNW4}, {&sNW1F, &sNW2F, &sNW3F, &sNW4F}, gruppe,
                 QStringLiteral("BCP"));
    SlotsFuellen({&sNWT1, &sNWT2}, {&sNWT1F, &sNWT2F}, gruppe, QStringLiteral("WN"));
    SlotsFuellen({&sMUKU1, &sMUKU2}, {&sMUKU1F, &sMUKU2F}, gruppe, QStringLiteral("MS"));
    SlotsFuellen({&sFSN}, {&sFSNF}, gruppe, QStringLiteral("NS"));
}

// Grades 1 to 3 count as compensation, 5 and 6 as deficits split by warning, and a 4 changes
// nothing. For example, 5M in group 1 raises FG1_5M. Any gruppe other than 1 counts as group 2.
void TG8_EF_Q1_Algorithmus::NoteZaehlen(const QString &kuerzel, const QString &slot, int gruppe)
{
    Q_UNUSED(kuerzel)
    if (slot.size() < 2 || slot.at(0) < QLatin1Char('1') || slot.at(0) > QLatin1Char('6')) {
        return;
    }
    const bool gemahnt = slot.at(1) == QLatin1Char('M');
    const QChar note = slot.at(0);
    if (note == QLatin1Char('5')) {
        int &z = gruppe == 1 ? (gemahnt ? FG1_5M : FG1_5N) : (gemahnt ? FG2_5M : FG2_5N);
        ++z;
    } else if (note == QLatin1Char('6')) {
        int &z = gruppe == 1 ? (gemahnt ? FG1_6M : FG1_6N) : (gemahnt ? FG2_6M : FG2_6N);
        ++z;
    } else if (note <= QLatin1Char('3')) {
        ++(gruppe == 1 ? FG1_A : FG2_A);
    }
}

void TG8_EF_Q1_Algorithmus::Platzhalter(int nummer, const QString &kuerzel)
{
    // A missing subject leaves its placeholder standing, which is how FaecherWerten later notices
    // that place 8 is still free.
    if (!kuerzel.isEmpty()) {
        sGewerteteFaecher.replace(QStringLiteral("#%1#").arg(nummer % 10), kuerzel);
    }
}

void TG8_EF_Q1_Algorithmus::Werten(int nummer, const QString &slot, const QString &kuerzel, int gruppe)
{
    NoteZaehlen(kuerzel, slot, gruppe);
    Platzhalter(nummer, kuerzel);
}

QString TG8_EF_Q1_Algorithmus::FachZuFachKrz(const QString &fachKrz) const
{
    QString fach;
    TPruefSchuelerDaten::FachZuFachKrz(fC0, fachKrz, fach);
    return fach;
}

void TG8_EF_Q1_Algorithmus::FaecherWerten()
{
    sGewerteteFaecher = kVorlage;

    // Exchanges a warned 5 and an unwarned 6 so that the 6 is counted in group 1, where
    // DefiziteZusammenfassen can forgive it, and the warned 5 no longer burdens that group. An
    // unwarned 6 in D or M would use up the single forgiveness, so no exchange happens then. It
    // must precede the counting of place 3.
    if (sFS1 == QLatin1String("5M") && sFS2 == QLatin1String("6-") && sD != QLatin1String("6-") &&
        sM != QLatin1String("6-")) {
        std::swap(sFS1, sFS2);
        std::swap(sFS1F, sFS2F);
    }

    // Only places 1 to 3 belong to group 1; all later places count in group 2.
    Werten(1, sD, sDF, 1);
    Werten(2, sM, sMF, 1);
    Werten(3, sFS1, sFS1F, 1);
    Werten(4, sMUKU1, sMUKU1F, 2);

    const QString pl = QStringLiteral("PL");
    if (!sRELF.isEmpty()) {
        Werten(5, sGW1, sGW1F, 2);
        Werten(7, sREL, sRELF, 2);
    } else {
        // Philosophy takes religion's place.
        if (FachZuFachKrz(sGW1F) != pl) {
            Werten(5, sGW1, sGW1F, 2);
        } else {
            Werten(5, sGW2, sGW2F, 2);
        }
        const std::vector<std::pair<QString *, QString *>> gw = {
            {&sGW1, &sGW1F}, {&sGW2, &sGW2F}, {&sGW3, &sGW3F}, {&sGW4, &sGW4F}};
        for (const auto &[slot, krz] : gw) {
            if (FachZuFachKrz(*krz) == pl) {
                Werten(7, *slot, *krz, 2);
                break;
            }
        }
    }

    Werten(6, sNW1, sNW1F, 2);
    Werten(8, sSP, sSPF, 2);

    // A new language or a further science goes into the continued ones by grade.
    auto einordnen = [](const QString &neu, const QString &neuF, QString &s2, QString &s2F, QString &s3,
                        QString &s3F, QString &s4, QString &s4F) {
        // The first language and the first science stay out of this because they are already
        // counted. Each branch drops the previous fourth slot.
        if (neu < s2) {
            s4 = s3;
            s4F = s3F;
            s3 = s2;
            s3F = s2F;
            s2 = neu;
            s2F = neuF;
        } else if (neu < s3) {
            s4 = s3;
            s4F = s3F;
            s3 = neu;
            s3F = neuF;
        } else {
            s4 = neu;
            s4F = neuF;
        }
    };
    einordnen(sFSN, sFSNF, sFS2, sFS2F, sFS3, sFS3F, sFS4, sFS4F);
    einordnen(sNWT1, sNWT1F, sNW2, sNW2F, sNW3, sNW3F, sNW4, sNW4F);
    einordnen(sNWT2, sNWT2F, sNW2, sNW2F, sNW3, sNW3F, sNW4, sNW4F);

    // Picks the best of the three slots, with ties going to sNW1, then sNW2. The pick is always
    // counted in group 2, at place 6 or 9, because the comparison for place 9 below breaks ties
    // the same way. MSABerechnen relies on this when it moves the subject to group 1.
    if (sNW1 <= sNW2 && sNW1 <= sFS2) {
        sFORWertungWahlpflichtFach = sNW1;
    } else if (sNW2 <= sNW1 && sNW2 <= sFS2) {
        sFORWertungWahlpflichtFach = sNW2;
    } else if (sFS2 <= sNW1 && sFS2 <= sNW2) {
        sFORWertungWahlpflichtFach = sFS2;
    }

    std::vector<Kandidat> kandidaten;
    // The better of the second language and the second science is counted at place 9. Its entry in
    // the candidate list is blanked with XX so that it cannot be named again.
    if (sFS2 < sNW2) {
        Werten(9, sFS2, sFS2F, 2);
        kandidaten = {{kLeer, {}},   {sFS3, sFS3F}, {sFS4, sFS4F},    {sNW2, sNW2F},
                      {sNW3, sNW3F}, {sNW4, sNW4F}, {sMUKU2, sMUKU2F}};
    } else {
        Werten(9, sNW2, sNW2F, 2);
        kandidaten = {{sFS2, sFS2F}, {sFS3, sFS3F}, {sFS4, sFS4F},    {kLeer, {}},
                      {sNW3, sNW3F}, {sNW4, sNW4F}, {sMUKU2, sMUKU2F}};
    }
    // sGW1 needs no entry, since it already stands at place 5 or 7. The others join only if they
    // have not been placed.
    for (const auto &[slot, krz] : {std::pair{sGW2, sGW2F}, std::pair{sGW3, sGW3F}, std::pair{sGW4, sGW4F}}) {
        if (!krz.isEmpty() && !sGewerteteFaecher.contains(QStringLiteral(" - ") + krz)) {
            kandidaten.push_back({slot, krz});
        }
    }

    // Places 8 (without sport) and 0 name a further subject; its grade is not counted.
    if (sGewerteteFaecher.contains(QStringLiteral("#8#"))) {
        if (Kandidat *k = kandidatSuchen(kandidaten)) {
            Platzhalter(8, k->kuerzel);
            k->benutzt = true;
        }
    }
    if (Kandidat *k = kandidatSuchen(kandidaten)) {
        Platzhalter(10, k->kuerzel);
        k->benutzt = true;
    }
}

// Unlike the promotion, this counts every deficit whether it was warned or not.
int TG8_EF_Q1_Algorithmus::MSABerechnen() const
{
    EFQ1Zaehler z;
    z.G1_6 = FG1_6M + FG1_6N;
    z.G1_5 = FG1_5M + FG1_5N;
    z.G2_6 = FG2_6M + FG2_6N;
    z.G2_5 = FG2_5M + FG2_5N;
    z.K1 = FG1_A;
    z.K2 = FG2_A;

    const QChar wp =
        sFORWertungWahlpflichtFach.isEmpty() ? QLatin1Char('X') : sFORWertungWahlpflichtFach.at(0);
    // Moves the elective subject from group 2 to group 1: a 5 there turns G1_5 = 0, G2_5 = 1 into
    // 1 and 0. A 4 or an ungraded subject changes nothing.
    if (wp == QLatin1Char('5')) {
        --z.G2_5;
        ++z.G1_5;
    } else if (wp == QLatin1Char('6')) {
        --z.G2_6;
        ++z.G1_6;
    } else if (wp >= QLatin1Char('1') && wp <= QLatin1Char('3')) {
        ++z.K1;
        if (FG2_A > 0) {
            --z.K2;
        }
    }
    // Reverses the exchange made for the promotion: the 6 counts in group 2 again and the 5 in
    // group 1.
    if (sFS1 == QLatin1String("6-") && (sFS2 == QLatin1String("5M") || sFS2 == QLatin1String("5-"))) {
        --z.G2_5;
        ++z.G2_6;
        ++z.G1_5;
        --z.G1_6;
    }
    return MSAEntscheidung(z);
}

// Group 1 deficits can be offset only by a group 1 grade of 3 or better (K1), whereas without
// group 1 deficits either group's compensation helps. For example, one 5 in group 1 and two in
// group 2 give NPGruppe1oder2 with K1 > 0, NPGruppe1 with only K2 > 0, and otherwise Verfehlt.
int TG8_EF_Q1_Algorithmus::MSAEntscheidung(const EFQ1Zaehler &z)
{
    if (z.G1_6 > 0 || z.G1_5 > 2 || z.G2_6 > 1 || z.G2_5 > 3) {
        return Verfehlt;
    }
    const bool ausgleich = z.K1 + z.K2 > 0;
    if (z.G1_5 == 0) {
        if ((z.G2_6 == 0 && z.G2_5 <= 1) || (z.G2_6 == 1 && z.G2_5 == 0)) {
            return Erreicht;
        }
        if ((z.G2_6 == 0 && z.G2_5 == 2) || (z.G2_6 == 1 && z.G2_5 == 1)) {
            return ausgleich ? Erreicht : NPGruppe2;
        }
        if ((z.G2_6 == 0 && z.G2_5 == 3) || (z.G2_6 == 1 && z.G2_5 == 2)) {
            return ausgleich ? NPGruppe2 : Verfehlt;
        }
        return Verfehlt;
    }
    const bool wenig = (z.G2_6 == 0 && z.G2_5 <= 1) || (z.G2_6 == 1 && z.G2_5 == 0);
    const bool mehr = (z.G2_6 == 0 && z.G2_5 == 2) || (z.G2_6 == 1 && z.G2_5 == 1);
    if (z.G1_5 == 1 && wenig) {
        return z.K1 > 0 ? Erreicht : NPGruppe1;
    }
    if (z.G1_5 == 1 && mehr) {
        return z.K1 > 0 ? NPGruppe1oder2 : (z.K2 > 0 ? NPGruppe1 : Verfehlt);
    }
    if (z.G1_5 == 2 && wenig) {
        return z.K1 > 0 ? NPGruppe1 : Verfehlt;
    }
    return Verfehlt;
}

QString TG8_EF_Q1_Algorithmus::DefiziteZusammenfassen() const
{
    int g1_6, g2_6, g1_5, g2_5;
    const int n = FG1_6N + FG1_5N + FG2_6N + FG2_5N;
    if (n <= 1) {
        // A single deficit that was not warned does not count.
        g1_6 = FG1_6M;
        g2_6 = FG2_6M;
        g1_5 = FG1_5M;
        g2_5 = FG2_5M;
    } else {
        g1_6 = FG1_6M + FG1_6N;
        g2_6 = FG2_6M + FG2_6N;
        g1_5 = FG1_5M + FG1_5N;
        g2_5 = FG2_5M + FG2_5N;
        // Exactly one unwarned deficit is forgiven, the most harmful first: a 6, then a 5 in a
        // group above the limit of two, then any other 5, group 1 first. One unwarned 5 in each
        // group thus becomes 0 and 1, which is enough for promotion.
        if (FG1_6N > 0) {
            --g1_6;
        } else if (FG2_6N > 0) {
            --g2_6;
        } else if (FG1_5N > 0 && g1_5 > 2) {
            --g1_5;
        } else if (FG2_5N > 0 && g2_5 > 2) {
            --g2_5;
        } else if (FG1_5N > 0) {
            --g1_5;
        } else if (FG2_5N > 0) {
            --g2_5;
        }
    }
    // Both groups' 6 counts come before the 5 counts; VersetzungBerechnen reads the fields back by
    // this position.
    return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(g1_6).arg(g2_6).arg(g1_5).arg(g2_5).arg(FG1_A).arg(FG2_A);
}

int TG8_EF_Q1_Algorithmus::VersetzungBerechnen(const QString &defizite)
{
    const QStringList t = defizite.split(QLatin1Char('|'));
    EFQ1Zaehler z;
    int *ziele[] = {&z.G1_6, &z.G2_6, &z.G1_5, &z.G2_5, &z.K1, &z.K2};
    for (int i = 0; i < 6 && i < t.size(); ++i) {
        *ziele[i] = t.at(i).toInt();
    }
    return VersetzungEntscheidung(z);
}

// Stricter than the MSA: any remaining 6 fails, and K2 plays no part. One 5 in each group gives
// NPGruppe1oder2 if K1 > 0, otherwise NPGruppe1.
int TG8_EF_Q1_Algorithmus::VersetzungEntscheidung(const EFQ1Zaehler &z)
{
    if (z.G1_6 > 0 || z.G2_6 > 0 || z.G1_5 > 2 || z.G2_5 > 2) {
        return Verfehlt;
    }
    if (z.G1_5 == 0) {
        return z.G2_5 <= 1 ? Erreicht : NPGruppe2;
    }
    if (z.G1_5 == 1) {
        if (z.G2_5 == 0) {
            return z.K1 > 0 ? Erreicht : NPGruppe1;
        }
        if (z.G2_5 == 1) {
            return z.K1 > 0 ? NPGruppe1oder2 : NPGruppe1;
        }
        return Verfehlt;
    }
    if (z.G1_5 == 2 && z.G2_5 == 0) {
        return z.K1 > 0 ? NPGruppe1 : Verfehlt;
    }
    return Verfehlt;
}

void TAllgPruefungsAlgorithmus::VersetzungEFQ1(QString &Ergebnis)
{
    TG8_EF_Q1_Algorithmus alg(fC0, fC1, fC2);
    alg.Ausfuehren();

    if (FWiederholung) {
        MeldungHinzu(QStringLiteral("Hinweis: Jahrgang wird wiederholt"));
    }
    // Indexed directly by the decision value, so the order must follow the result constants; the
    // same holds for the promotion table below.
    static const char *const msa[] = {
        "Ergebnis: MSA nicht erreicht, keine Nachprüfung möglich",
        "Ergebnis: MSA nicht erreicht, Nachprüfung in Fachgruppe 1 möglich",
        "Ergebnis: MSA nicht erreicht, Nachprüfung in Fachgruppe 2 möglich",
        "Ergebnis: MSA nicht erreicht, Nachprüfung in Fachgruppe 1 oder Fachgruppe 2 möglich",
        "Ergebnis: MSA erreicht",
    };
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("MSA:"));
    MeldungHinzu(QString::fromUtf8(msa[alg.FFORErgebnis]));

    fTeilPruefOrdKrz = QStringLiteral("GY/APO-GOStG9/MSA");

    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral(
        "Versetzung in die Qualifikationsphase, folgende Fächer gingen in die Berechnung ein:"));
    for (const QString &name : alg.FGewerteteFaecher) {
        MeldungHinzu(name);
    }
    MeldungHinzu(QStringLiteral(" "));

    struct Versetzung
    {
        const char *meldung;
        const char *ergebnis;
    };
    static const Versetzung versetzung[] = {
        {"Ergebnis: Nicht versetzt, keine Nachprüfung möglich", "N"},
        {"Ergebnis: Nicht versetzt, Nachprüfung in Fachgruppe 1 möglich", "NP"},
        {"Ergebnis: Nicht versetzt, Nachprüfung in Fachgruppe 2 möglich", "NP"},
        {"Ergebnis: Nicht versetzt, Nachprüfung in Fachgruppe 1 oder Fachgruppe 2 möglich", "NP"},
        {"Ergebnis: Versetzt", "V"},
    };
    const int v = alg.FVersetzungErgebnis;
    // Values 1 to 3 are the re-examination results. For a repeater they become N instead of NP,
    // while the MSA message above stays as it was.
    if (FWiederholung && v >= 1 && v <= 3) {
        // A repeated grade level allows no re-examination.
        MeldungHinzu(QStringLiteral(
            "Ergebnis: Nicht versetzt, keine Nachprüfung möglich, da Jahrgang wiederholt wird"));
        Ergebnis = QStringLiteral("N");
    } else {
        MeldungHinzu(QString::fromUtf8(versetzung[v].meldung));
        Ergebnis = QString::fromLatin1(versetzung[v].ergebnis);
    }
    VersetzungSchreiben(Ergebnis);

    if (alg.FFORErgebnis == TG8_EF_Q1_Algorithmus::Erreicht) {
        FAbgangsart = v == TG8_EF_Q1_Algorithmus::Erreicht ? QStringLiteral("I") : QStringLiteral("G");
        AbschlussSchreiben(1, FAbgangsart);
    } else {
        FAbgangsart.clear();
        AbschlussSchreiben(255, QString());
    }
}

} // namespace rules
