// Leaving qualifications of the lower secondary level: ESA, EESA, MSA and MSAQ by counting, and
// the Gesamtschule's qualification from the prognosis.

#include <QVariantList>

#include "rules/abschlussge.h"
#include "rules/allgpruefungsalgorithmus.h"
#include "rules/allgregelhilfe.h"
#include "rules/pm2wrapper.h"

namespace rules {

using namespace regelhilfe;

namespace {

// Decides on leaving qualifications from the grades in two tables, fC1 for the core subjects and
// fC0 for the others. The counting checks first fill the core group and stop if fZuwenigFaecher is
// set, then adapt both tables to the school branch, count the poor grades and look for
// compensating ones. Ergebnis starts as "N" and becomes "A" only at the end of a check. Because
// the checks move and remove rows, a following check sees the changed tables unless they are
// filled again. AbschlussGE instead passes fC0 to the prognosis and turns its result code into
// bound UPDATE statements.
const QString kKeinESA = QStringLiteral("Kein Erster Schulabschluss:");
const QString kKeinEESA = QStringLiteral("Kein Erweiterter Erster Schulabschluss:");
const QString kKeinMSA = QStringLiteral("Kein Mittlerer Schulabschluss:");
const QString kKeinMSAQ = QStringLiteral("Keine Berechtigung zum Besuch der gymnasialen Oberstufe: ");
const QString kFach = QStringLiteral("Fach");

// Removes every foreign language other than English from the other subjects (all of them, or
// only those with a deficit).
void andereSprachenEntfernen(TAllgPruefungsAlgorithmus &a, bool nurDefizite)
{
    // IDs are collected first and removed after the loop, so the table does not change while it is
    // being walked. The list has the form "12;15;".
    QString ids;
    for (const TFachZeile &z : a.fC0) {
        // With nurDefizite a French 4 stays and a French 5 goes.
        if (z.Fachgruppe == QLatin1String("FS") && z.Fach != QLatin1String("E") &&
            (!nurDefizite || z.Zahl(QStringLiteral("Note")) > 4)) {
            ids += QString::number(z.ID) + QLatin1Char(';');
        }
    }
    if (!ids.isEmpty()) {
        TPruefSchuelerDaten::FaecherEntfernen(a.fC0, ids);
    }
}

// Grades 5 and 6 of the other subjects.
QString fuenfUndSechs(const TFachTabelle &t)
{
    return mitNote(t, 5, QStringLiteral(">="));
}

// The count common to ESA and EESA, after the core group is built: true when reached. With a
// core 6 the EESA lists the core 5s as well.
bool esaZaehlen(TAllgPruefungsAlgorithmus &a, const QString &kopf, bool kern5BeiKern6)
{
    // Collects the lines for the failure message. When the count is reached it is dropped, so
    // tolerated deficits are not reported here.
    QString liste;
    const QString andere = fuenfUndSechs(a.fC0);
    // A 6 in a core subject fails at once, whatever the other grades are; the deficits of the
    // other subjects are listed only for information.
    const QString kern6 = mitNoteGleich(a.fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(a.fC1, kern5BeiKern6 ? fuenfUndSechs(a.fC1) : kern6, liste);
        auflisten(a.fC0, andere, liste);
        a.MeldungenAusListe(kopf, liste);
        return false;
    }
    const QString kern5 = mitNoteGleich(a.fC1, 5);
    if (!kern5.isEmpty()) {
        auflisten(a.fC1, kern5, liste);
        auflisten(a.fC0, andere, liste);
        // One core 5 leaves room for just one more deficit: a core 5 with a single 5 or 6
        // elsewhere passes, with two it fails, and so do two core 5s.
        if (idAnzahl(kern5) > 1 || idAnzahl(andere) > 1) {
            a.MeldungenAusListe(kopf, liste);
            return false;
        }
        return true;
    }
    auflisten(a.fC0, andere, liste);
    const int n = idAnzahl(andere);
    // With a clean core, two deficits elsewhere are allowed unless both are 6: 5 and 5 or 5 and 6
    // pass, 6 and 6 fail, as do any three.
    if (n > 2 || (n == 2 && idAnzahl(mitNoteGleich(a.fC0, 6)) == 2)) {
        a.MeldungenAusListe(kopf, liste);
        return false;
    }
    return true;
}

// Describes one learning area: the subject groups whose rows it replaces and the data of the row
// put in their place.
struct Lernbereich
{
    // The second entry may be nullptr when the area covers a single group.
    const char *gruppen[2];
    const char *krz;
    const char *name;
    // Arbeitslehre and Gesellschaftswissenschaft share -100. That works because PruefeEESA sets at
    // most one of them, depending on the branch; a check using both would need separate IDs.
    int fachID;
    // Chooses the source of the grade: FGesamtnoteNW when true, otherwise FGesamtnoteGS, which
    // therefore also serves Arbeitslehre.
    bool nw;
};

// The single subjects of a learning area give way to one row with the learning-area grade.
bool lernbereichSetzen(TAllgPruefungsAlgorithmus &a, const Lernbereich &lb)
{
    const int note = lb.nw ? a.FGesamtnoteNW : a.FGesamtnoteGS;
    const QString name = QString::fromUtf8(lb.name);
    // 0 stands for no grade. The single subjects stay in the table then, and the flag makes the
    // calling check stop later.
    if (note == 0) {
        a.MeldungHinzu(name + QStringLiteral(" fehlt"));
        a.fZuwenigFaecher = true;
        return false;
    }
    QString ids;
    for (const TFachZeile &z : a.fC0) {
        for (const char *g : lb.gruppen) {
            // The null test has to come first for areas with one group; the break keeps an ID from
            // being listed twice.
            if (g && z.Fachgruppe == QLatin1String(g)) {
                ids += QString::number(z.ID) + QLatin1Char(';');
                break;
            }
        }
    }
    if (!ids.isEmpty()) {
        TPruefSchuelerDaten::FaecherEntfernen(a.fC0, ids);
    }
    // From here the area counts once: science grades 5, 5 and 2 with an overall grade of 4 become
    // a single 4, so their two deficits vanish from the count.
    TFachEingabe e;
    e.Fach_ID = lb.fachID;
    // PruefeEESA finds the row again by this abbreviation, so the value must match the one it
    // searches for.
    e.Fach = QString::fromLatin1(lb.krz);
    e.FachKrz = e.Fach;
    e.Fachname = name;
    e.NoteKrz = QString::number(note);
    e.Prf10Fach = QStringLiteral("-");
    e.Gewichtung = 1;
    a.FachHinzufuegen(e);
    return true;
}

const Lernbereich kArbeitslehre{{"AL", nullptr}, "AL", "Arbeitslehre als Lernbereichsnote", -100, false};
const Lernbereich kGesellschaft{
    {"GS", nullptr}, "GL", "Gesellschaftswissenschaft als Lernbereichsnote", -100, false};
const Lernbereich kNatur{{"NW", "WN"}, "NW", "Naturwissenschaft als Lernbereichsnote", -101, true};

bool istHoderGE(const QString &g)
{
    return g == QLatin1String("H") || g == QLatin1String("GE");
}

bool istRoderGY(const QString &g)
{
    return g == QLatin1String("R") || g == QLatin1String("GY");
}

} // namespace

void TAllgPruefungsAlgorithmus::PruefeESA(QString &Ergebnis)
{
    // Set first, so that every early return below leaves the qualification as not reached.
    Ergebnis = QStringLiteral("N");
    kernfach(*this, kFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFach, QStringLiteral("E"), fehltEnglisch(), jahrgangNummer(FJahrgang) <= 7);
    // Tested only after all three core subjects have been looked up, not after the first one
    // missing.
    if (fZuwenigFaecher) {
        return;
    }
    // The branch GE keeps other languages graded 4 or better. They do not affect the count below,
    // which looks only at 5 and 6.
    andereSprachenEntfernen(*this, FSchulgliederung == QLatin1String("GE"));
    // On failure esaZaehlen has already written the messages, so nothing is added here.
    if (!esaZaehlen(*this, kKeinESA, false)) {
        return;
    }
    Ergebnis = QStringLiteral("A");
    MeldungHinzu(QStringLiteral("Erster Schulabschluss erreicht!"));
}

void TAllgPruefungsAlgorithmus::PruefeEESA(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    bool lernbereicheDa = true;
    if (istHoderGE(FSchulgliederung)) {
        lernbereicheDa = lernbereichSetzen(*this, kArbeitslehre);
    } else if (istRoderGY(FSchulgliederung)) {
        lernbereicheDa = lernbereichSetzen(*this, kGesellschaft);
    }
    // lernbereichSetzen stands on the left of && so that it always runs. The other way round, a
    // missing first area would skip the sciences and their message.
    lernbereicheDa = lernbereichSetzen(*this, kNatur) && lernbereicheDa;
    if (!lernbereicheDa) {
        // No return yet: the core subjects are still looked up. lernbereichSetzen has set
        // fZuwenigFaecher, so the check ends below with "I", while a missing core subject alone
        // leaves "N".
        Ergebnis = QStringLiteral("I");
    }

    kernfach(*this, kFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFach, QStringLiteral("E"), fehltEnglisch(), false);
    // Unlike in PruefeESA, the branch GE keeps its other languages here even with a deficit, so a
    // French 5 counts.
    if (FSchulgliederung != QLatin1String("GE")) {
        andereSprachenEntfernen(*this, false);
    }
    if (fZuwenigFaecher) {
        return;
    }

    // The learning areas join the core group, where a 5 weighs more. This has to follow
    // lernbereichSetzen, which creates the rows searched for here.
    const QString erster = istHoderGE(FSchulgliederung) ? QStringLiteral("AL") : QStringLiteral("GL");
    for (const QString &fach : {erster, QStringLiteral("NW")}) {
        const QString ids = alleMit(fC0, kFach, fach);
        if (!ids.isEmpty()) {
            FaecherVerschieben(fC0, fC1, ids);
        }
    }
    // With true, a core 6 also brings the core 5s into the failure message.
    if (!esaZaehlen(*this, kKeinEESA, true)) {
        return;
    }
    Ergebnis = QStringLiteral("A");
    // Only the message tells a prognosis from a final result; Ergebnis is "A" in both cases.
    MeldungHinzu(IstPrognose() ? QStringLiteral("Prognose: Erweiterter Erster Schulabschluss")
                               : QStringLiteral("Erweiterter Erster Schulabschluss erreicht!"));
}

void TAllgPruefungsAlgorithmus::PruefeMSA(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    QString liste;
    // This tests the school form, not the branch: a Gesamtschule leaves with "N" and no message,
    // while the branch GE of another school form is handled further down.
    if (FSchulform == QLatin1String("GE")) {
        return;
    }
    kernfach(*this, kFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFach, QStringLiteral("E"), fehltEnglisch());

    if (FSchulgliederung == QLatin1String("H")) {
        // The compulsory elective subject does not count in the Hauptschule branch.
        QString ids;
        // Removed subjects neither count as a deficit nor serve as compensation.
        for (const char *art : {"WP1FS", "WP1MU", "WP1NT", "WP1SW", "WP1WW"}) {
            ids += alleMit(fC0, QStringLiteral("Kursart"), QString::fromLatin1(art));
        }
        if (!ids.isEmpty()) {
            FaecherEntfernen(fC0, ids);
        }
    } else if (FSchulgliederung == QLatin1String("R") || FSchulgliederung == QLatin1String("GE")) {
        QString ids;
        for (const TFachZeile &z : fC0) {
            // Matches by prefix and in any case, so both spellings and all their variants, such as
            // WP1FS, become core subjects.
            if (z.Kursart.startsWith(QLatin1String("WPI"), Qt::CaseInsensitive) ||
                z.Kursart.startsWith(QLatin1String("WP1"), Qt::CaseInsensitive)) {
                ids += QString::number(z.ID) + QLatin1Char(';');
            }
        }
        if (ids.isEmpty()) {
            MeldungHinzu(QStringLiteral("WP1 fehlt"));
            // In these branches the elective is compulsory for the core group, so without one the
            // check ends below with "N".
            fZuwenigFaecher = true;
        } else {
            FaecherVerschieben(fC0, fC1, ids);
        }
    } else if (FSchulgliederung == QLatin1String("GY")) {
        // In this branch the foreign languages found among the other subjects count as core.
        // Finding none is no failure here.
        const QString ids = alleMit(fC0, QStringLiteral("Fachgruppe"), QStringLiteral("FS"));
        if (!ids.isEmpty()) {
            FaecherVerschieben(fC0, fC1, ids);
        }
    }
    if (fZuwenigFaecher) {
        return;
    }

    const QString kern6 = mitNoteGleich(fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(fC1, kern6, liste);
        MeldungenAusListe(kKeinMSA, liste);
        return;
    }
    const QString kern5 = mitNoteGleich(fC1, 5);
    if (!kern5.isEmpty()) {
        auflisten(fC1, kern5, liste);
        // A single core 5 can still be balanced, two cannot.
        if (idAnzahl(kern5) > 1) {
            MeldungenAusListe(kKeinMSA, liste);
            return;
        }
        // The balance must be a core subject graded 3 or better: German 5 with 4 and 4 fails, with
        // 3 and 4 the check goes on.
        if (mitNote(fC1, 4, QStringLiteral("<")).isEmpty()) {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach in den Hauptfächern gefunden"));
            MeldungenAusListe(kKeinMSA, liste);
            return;
        }
        const QString andere = defizite(fC0);
        // Beside a core 5 only one deficit in the other subjects is tolerated.
        if (idAnzahl(andere) >= 2) {
            auflisten(fC0, andere, liste);
            MeldungenAusListe(kKeinMSA, liste);
            return;
        }
    } else {
        const QString andere = defizite(fC0);
        auflisten(fC0, andere, liste);
        const int n = idAnzahl(andere);
        // Without a core deficit, none or one elsewhere passes as it is, two need the tests below,
        // and three end the check.
        if (n > 2) {
            MeldungenAusListe(kKeinMSA, liste);
            return;
        }
        if (n == 2) {
            // Two 6s cannot be balanced; 5 and 5 or 5 and 6 still can.
            if (idAnzahl(mitNoteGleich(fC0, 6)) == 2) {
                MeldungenAusListe(kKeinMSA, liste);
                return;
            }
            // One subject graded 3 or better from either group is enough; an ID of 0 means none
            // was found. If both groups have one, both are reported.
            const int kern = ersteID(mitNote(fC1, 4, QStringLiteral("<")));
            const int sonst = ersteID(mitNote(fC0, 4, QStringLiteral("<")));
            if (kern == 0 && sonst == 0) {
                listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach gefunden"));
                MeldungenAusListe(kKeinMSA, liste);
                return;
            }
            if (kern > 0) {
                AusgleichsfachMelden(QString::number(kern), fC1, true, liste);
            }
            if (sonst > 0) {
                AusgleichsfachMelden(QString::number(sonst), fC0, true, liste);
            }
        }
    }
    Ergebnis = QStringLiteral("A");
    MeldungHinzu(QStringLiteral("Mittlerer Schulabschluss erreicht!"));
}

void TAllgPruefungsAlgorithmus::PruefeMSAQ(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    // The list is a member because AusgleichMSAQ writes to the same one. Without clearing, entries
    // of an earlier run would appear in this message.
    FAusgleichListe.clear();
    QString &liste = FAusgleichListe;
    const bool gy = FSchulgliederung == QLatin1String("GY");
    kernfach(*this, kFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFach, QStringLiteral("E"), fehltEnglisch());
    // The Gymnasium branch also needs a second foreign language in the core group, found through
    // its internal subject group.
    if (gy) {
        kernfach(*this, QStringLiteral("FachgruppeIntern"), QStringLiteral("FSI"),
                 QStringLiteral("2. Fremdsprache fehlt"));
    }
    if (fZuwenigFaecher) {
        return;
    }

    const QString kern6 = mitNoteGleich(fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(fC1, kern6, liste);
        MeldungenAusListe(kKeinMSAQ, liste);
        return;
    }
    // Outside the Gymnasium a 4 is already a shortfall.
    const int grenze = gy ? 4 : 3;
    // At the Gymnasium this finds 5s only, elsewhere 4s and 5s, as a 6 has already ended the
    // check. More than one fails.
    const QString kernUeber = mitNote(fC1, grenze, QStringLiteral(">"));
    if (!kernUeber.isEmpty()) {
        auflisten(fC1, kernUeber, liste);
        if (idAnzahl(kernUeber) > 1) {
            MeldungenAusListe(kKeinMSAQ, liste);
            return;
        }
        // Outside the Gymnasium only a core 4 can be balanced, not a 5. The row is sure to be
        // found, since the ID was just taken from fC1.
        if (!gy && fC1.Suchen(ersteID(kernUeber))->Zahl(QStringLiteral("Note")) > 4) {
            MeldungenAusListe(kKeinMSAQ, liste);
            return;
        }
        const int bestes = bestesFach(*this, fC1);
        // FBesteNote belongs to the bestesFach call just made. The balance has to be a core 1 or 2
        // in every branch: a 5 at the Gymnasium beside a best grade of 3 fails.
        if (bestes > 0 && FBesteNote < 3) {
            AusgleichsfachMelden(QString::number(bestes), fC1, true, liste);
        } else {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach unter den Kernfächern gefunden"));
            MeldungenAusListe(kKeinMSAQ, liste);
            return;
        }
    }
    const QString andere = mitNote(fC0, grenze, QStringLiteral(">"));
    const int n = idAnzahl(andere);
    if (n > 0) {
        auflisten(fC0, andere, liste);
        // More than three shortfalls fail without trying to balance them; AusgleichMSAQ handles 1
        // to 3.
        if (n > 3 || !AusgleichMSAQ(n, grenze)) {
            // AusgleichMSAQ reports some failures itself and leaves others as an entry in the
            // list, so only what still stands there is reported.
            if (!liste.isEmpty()) {
                MeldungenAusListe(kKeinMSAQ, liste);
            }
            return;
        }
    }
    Ergebnis = QStringLiteral("A");
    MeldungHinzu(QStringLiteral("Berechtigung zum Besuch der gymnasialen Oberstufe erreicht!"));
}

bool TAllgPruefungsAlgorithmus::AusgleichMSAQ(int Anzahl, int Grenze)
{
    QString &liste = FAusgleichListe;
    // A 6 in the other subjects cannot be balanced, however many good grades there are.
    const QString sechsen = mitNoteGleich(fC0, 6);
    if (!sechsen.isEmpty()) {
        auflisten(fC0, sechsen, liste);
        MeldungenAusListe(kKeinMSAQ, liste);
        return false;
    }
    // Good subjects: other and core subjects below the limit (IDs are unique over both tables).
    const int gute = idAnzahl(mitNote(fC0, Grenze, QStringLiteral("<"))) +
                     idAnzahl(mitNote(fC1, Grenze, QStringLiteral("<")));
    // A single shortfall needs one good subject. Outside the Gymnasium the limit is 3, so a 4 or 5
    // needs a 1 or 2 from either group.
    if (Anzahl == 1) {
        if (gute >= 1) {
            return true;
        }
        listenEintrag(liste, QStringLiteral("Kein Fach besser als %1 gefunden").arg(Grenze));
        return false;
    }
    if (Anzahl == 2 || Anzahl == 3) {
        const QString defizit = fuenfUndSechs(fC0);
        // At most one of the shortfalls may be a 5. With limit 3, grades 4 and 5 go on while 5 and
        // 5 fail; with limit 4 every shortfall is a 5, so two or more always fail here.
        if (idAnzahl(defizit) >= 2) {
            auflisten(fC0, defizit, liste);
            MeldungenAusListe(kKeinMSAQ, liste);
            return false;
        }
        // As many good subjects as shortfalls are needed: three 4s call for three subjects graded
        // 1 or 2.
        if (gute >= Anzahl) {
            return true;
        }
        listenEintrag(liste, Anzahl == 2
                                 ? QStringLiteral("Keine zwei Fächer besser als %1 gefunden").arg(Grenze)
                                 : QStringLiteral("Keine drei Fächer besser als %1 gefunden").arg(Grenze));
        return false;
    }
    return false;
}

namespace {

// How a prognosis result of the Gesamtschule is written: key, leaving kind, and promotion mark
// and qualification code in grade level 9 and in the other grade levels (-1: no code), each
// with and without re-examination subjects.
struct GEAbbildung
{
    // The spellings of a result code that share this row. A code should stand in one row only,
    // since the search takes the first match.
    QStringList codes;
    const char *schluessel;
    const char *entlassart;
    const char *mark09NP;
    int code09NP;
    const char *mark09;
    int code09;
    const char *markNP;
    int codeNP;
    const char *mark;
    int code;
};

const std::vector<GEAbbildung> &geAbbildungen()
{
    // Built once at the first call. The values are matched to the fields by position, so a changed
    // field order in GEAbbildung must be repeated in every row.
    static const std::vector<GEAbbildung> t = {
        {{QStringLiteral("OA")}, "GE/APO-SI05/OA", "A", "NP", -1, "N", -1, "NP", 3, "N", 2},
        {{QStringLiteral("HA"), QStringLiteral("HA9"), QStringLiteral("ESA")},
         "GE/APO-SI05/ESA",
         "B",
         "NP",
         3,
         "V",
         1,
         "NP",
         3,
         "A",
         1},
        {{QStringLiteral("HA10"), QStringLiteral("EESA")},
         "GE/APO-SI05/EESA",
         "D",
         "NP",
         -1,
         "V",
         -1,
         "NP",
         3,
         "A",
         1},
        {{QStringLiteral("FOR"), QStringLiteral("MSA")},
         "GE/APO-SI05/MSA",
         "F",
         "NP",
         -1,
         "V",
         -1,
         "NP",
         3,
         "A",
         1},
        {{QStringLiteral("FORQ-E"), QStringLiteral("MSAQ")},
         "GE/APO-SI05/MSAQ-E",
         "G",
         "NP",
         -1,
         "V",
         -1,
         "NP",
         3,
         "V",
         1},
    };
    return t;
}

} // namespace

// Only builds the statements and runs nothing. MSA in grade level 10, last section, no
// re-examination subjects: Abschluss "GE/APO-SI05/MSA", prognosis "-", AbschlussArt 1,
// VersetzungKrz "A", and a second statement setting EntlassArt "F".
std::vector<GEAnweisung> AbschlussGEAnweisungen(const QString &code, const QString &npFaecher,
                                                const QString &jahrgang, bool letzter, int FA_ID, int FS_ID)
{
    // Compared as text with the leading zero; "9" would be treated as another grade level.
    const bool jg09 = jahrgang == QLatin1String("09");
    // In grade 9 only a final ESA or OA in the last section is no prognosis.
    const bool prognose =
        jg09 ? !(letzter && (code == QLatin1String("ESA") || code == QLatin1String("OA"))) : !letzter;

    const GEAbbildung *abb = nullptr;
    for (const GEAbbildung &a : geAbbildungen()) {
        if (a.codes.contains(code)) {
            abb = &a;
            break;
        }
    }
    // An unknown or empty code gives no statements, so the stored data stays as it is.
    if (!abb) {
        return {};
    }
    const bool np = !npFaecher.isEmpty();
    // MSA in grade level 09 without re-examination subjects gives mark "V" and code -1, with them
    // "NP" and -1.
    const char *mark = jg09 ? (np ? abb->mark09NP : abb->mark09) : (np ? abb->markNP : abb->mark);
    const int art = jg09 ? (np ? abb->code09NP : abb->code09) : (np ? abb->codeNP : abb->code);

    // Fixed column names; every value is bound.
    GEAnweisung lernabschnitt;
    // Each ? added to the text needs its value appended at the same step, because the values are
    // bound by position.
    QString set = QStringLiteral("Abschluss=?, AbschlIstPrognose=?");
    lernabschnitt.werte = {QString::fromLatin1(abb->schluessel),
                           prognose ? QStringLiteral("+") : QStringLiteral("-")};
    // Promotion data belongs to the last section only. In earlier sections the columns are set to
    // NULL, which also clears values from a previous run.
    if (letzter) {
        // -1 must not reach the column; it is written as NULL.
        if (art >= 0) {
            set += QStringLiteral(", AbschlussArt=?");
            lernabschnitt.werte << art;
        } else {
            set += QStringLiteral(", AbschlussArt=NULL");
        }
        set += QStringLiteral(", VersetzungKrz=?");
        lernabschnitt.werte << QString::fromLatin1(mark);
        if (np) {
            set += QStringLiteral(", MoeglNPFaecher=?");
            lernabschnitt.werte << npFaecher;
        } else {
            set += QStringLiteral(", MoeglNPFaecher=NULL");
        }
    } else {
        set += QStringLiteral(", AbschlussArt=NULL, VersetzungKrz=NULL, MoeglNPFaecher=NULL");
    }
    // The ID goes last because its placeholder stands in the WHERE behind all SET columns.
    lernabschnitt.werte << FA_ID;
    lernabschnitt.sql =
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ") + set + QStringLiteral(" WHERE ID=?");

    std::vector<GEAnweisung> r{lernabschnitt};
    // A prognosis leaves the student record alone; only a final result sets the leaving kind.
    if (!prognose) {
        r.push_back({QStringLiteral("UPDATE Schueler SET EntlassArt=? WHERE ID=?"),
                     {QString::fromLatin1(abb->entlassart), FS_ID}});
    }
    return r;
}

void TAllgPruefungsAlgorithmus::AbschlussGE(QString &Ergebnis)
{
    Q_UNUSED(Ergebnis)
    fNameDone = true;
    QString code;
    QStringList protokoll;
    QString npFaecher;
    {
        // The wrapper works on a pointer to zeilen, so zeilen is declared first and outlives it.
        // The results are copied to the variables outside before both go.
        TFachTabellenZeilen zeilen(fC0);
        TPM2Wrapper pm(&zeilen, false);
        pm.setNachname(FNachname);
        pm.setVorname(FVorname);
        pm.setJahrgang(FJahrgang);
        pm.setKlasse(FKlasse);
        pm.setPruefOrdnung(fPruefOrdnung);
        // 0 means no grade, as in lernbereichSetzen, so the setter is skipped rather than given
        // "0".
        if (FGesamtnoteGS != 0) {
            pm.setGesamtnoteGS(QString::number(FGesamtnoteGS));
        }
        if (FGesamtnoteNW != 0) {
            pm.setGesamtnoteNW(QString::number(FGesamtnoteNW));
        }
        // All inputs have to be set before this call, and the results are read after it.
        pm.Ausfuehren();
        code = pm.Ergebnis();
        protokoll = pm.EinzelProtokoll();
        npFaecher = pm.NPFaecher();
    }
    for (const QString &zeile : protokoll) {
        // An empty protocol line is passed on as a single blank instead of empty text.
        MeldungHinzu(zeile.isEmpty() ? QStringLiteral(" ") : zeile);
    }

    // The current section counts as the last when its number equals the number of sections. For an
    // unknown code the loop has nothing to write, and only the protocol messages remain.
    for (const GEAnweisung &a :
         AbschlussGEAnweisungen(code, npFaecher, FJahrgang, fAbschnitt == FAnzahlAbschnitte, FA_ID, FS_ID)) {
        Schreiben(a.sql, a.werte);
    }
}

} // namespace rules
