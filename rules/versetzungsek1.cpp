// Yearly promotion in the lower secondary level: Gymnasium, Hauptschule, Realschule and the
// Hauptschule's promotion into class 10 of type B.

#include <algorithm>
#include <vector>

#include "rules/allgpruefungsalgorithmus.h"
#include "rules/allgregelhilfe.h"

namespace rules {

using namespace regelhilfe;

namespace {

// Headings that the checks below hand to MeldungenAusListe together with the collected reasons.
// The first one serves three of the promotions; class 10B has its own wording.
const QString kKeineVersetzung = QStringLiteral("Keine Versetzung:");
const QString kKeineVersetzung10B = QStringLiteral("Keine Versetzung nach 10B:");
const QString kVersetzt = QStringLiteral("Versetzt!");
const QString kFeldFach = QStringLiteral("Fach");
const QString kFeldNote = QStringLiteral("Note");

} // namespace

// Decides in stages: core subjects are pulled into fC1, the remaining ones stay in fC0, and
// deficits are then tested from the worst case down. Ergebnis starts as N and turns to V only at
// the very end, so an early return means not promoted. A new check therefore needs no assignment
// of its own, but it must return before the last two lines.
void TAllgPruefungsAlgorithmus::VersetzungGY(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    QString liste;
    kernfach(*this, kFeldFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFeldFach, QStringLiteral("M"), fehltMathe());
    // All foreign languages first count as core. Only if that call succeeds are the later ones
    // handed back to fC0, so this must stay ahead of the grade checks.
    if (kernfach(*this, QStringLiteral("Fachgruppe"), QStringLiteral("FS"),
                 QStringLiteral("Fremdsprachen fehlen"))) {
        SpaeteFremdsprachenZurueck(fC1, fC0);
    }
    if (fZuwenigFaecher) {
        return;
    }
    // In a forecast the unwarned grades keep counting. The step has to come before the first grade
    // query, because the checks below work on what it leaves in fC1 and fC0.
    if (!IstPrognose() && FIgnNichtGemahnte5) {
        NichtGemahnteIgnorieren();
    }

    const QString kern6 = mitNoteGleich(fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(fC1, kern6, liste);
        MeldungenAusListe(kKeineVersetzung, liste);
        return;
    }
    const QString kern5 = mitNoteGleich(fC1, 5);
    if (!kern5.isEmpty()) {
        auflisten(fC1, kern5, liste);
        // Two core grades of 5 cannot be compensated, so the search for a compensating subject is
        // skipped.
        if (idAnzahl(kern5) > 1) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        const int bestes = bestesFach(*this, fC1);
        // Compensation needs a core grade better than 4. With D 5, M 3 and E 4, mathematics
        // compensates; with M 4 and E 4 nothing does. FBesteNote is read directly after bestesFach
        // because it belongs to the latest search.
        if (bestes == 0 || !(FBesteNote < 4)) {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach unter den Kernfächern gefunden"));
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        AusgleichsfachMelden(QString::number(bestes), fC1, true, liste);
        // A compensated core 5 uses up the whole tolerance: a single deficit outside the core then
        // prevents promotion.
        const QString andere = defizite(fC0);
        if (!andere.isEmpty()) {
            auflisten(fC0, andere, liste);
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
    } else {
        const QString andere = defizite(fC0);
        auflisten(fC0, andere, liste);
        const int n = idAnzahl(andere);
        if (n > 2) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        // Two deficits outside the core pass only if they are not both 6 and one better grade
        // exists. Grades 5 and 6 with a 3 elsewhere are enough; 6 and 6 are not. A single deficit
        // skips this block and needs no compensation.
        if (n == 2) {
            if (idAnzahl(mitNoteGleich(fC0, 6)) == 2) {
                MeldungenAusListe(kKeineVersetzung, liste);
                return;
            }
            // The core is searched first and the other subjects only if it offers nothing better
            // than 4. The second search overwrites bestes, and FBesteNote is compared after it
            // within the same condition.
            int bestes = bestesFach(*this, fC1);
            if (bestes > 0 && FBesteNote < 4) {
                AusgleichsfachMelden(QString::number(bestes), fC1, true, liste);
            } else if ((bestes = bestesFach(*this, fC0)) > 0 && FBesteNote < 4) {
                AusgleichsfachMelden(QString::number(bestes), fC0, true, liste);
            } else {
                listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach gefunden"));
                MeldungenAusListe(kKeineVersetzung, liste);
                return;
            }
        }
    }
    if (!liste.isEmpty()) {
        // the single tolerated deficit
        MeldungenAusListe(QStringLiteral(" "), liste);
    }
    Ergebnis = QStringLiteral("V");
    MeldungHinzu(kVersetzt);
}

// Leaves the two earliest foreign languages in Kern and moves those begun later to Andere. Rows
// without a start grade level are neither counted nor moved, so they stay in Kern.
void TAllgPruefungsAlgorithmus::SpaeteFremdsprachenZurueck(TFachTabelle &Kern, TFachTabelle &Andere)
{
    std::vector<int> beginn;
    for (const TFachZeile &z : Kern) {
        if (z.Fachgruppe == QLatin1String("FS") && z.BeginnJahrgang > 0) {
            beginn.push_back(z.BeginnJahrgang);
        }
    }
    if (beginn.size() < 2) {
        return;
    }
    // The second smallest start level is the limit. With starts in 5, 7 and 9 the limit is 7 and
    // the language from 9 moves. With 5, 7 and 7 nothing moves, since the comparison is strict and
    // a tie keeps both.
    std::sort(beginn.begin(), beginn.end());
    const int zweiter = beginn[1];
    // The IDs are collected first and moved in one call afterwards, because moving rows during the
    // loop would change the table being iterated.
    QString ids;
    for (const TFachZeile &z : Kern) {
        if (z.Fachgruppe == QLatin1String("FS") && z.BeginnJahrgang > zweiter) {
            ids += QString::number(z.ID) + QLatin1Char(';');
        }
    }
    if (!ids.isEmpty()) {
        FaecherVerschieben(Kern, Andere, ids);
    }
}

// Milder than VersetzungGY: one core 5 needs no compensating subject and may even stand beside one
// further deficit. Ergebnis is N until all checks are passed.
void TAllgPruefungsAlgorithmus::VersetzungH(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    QString liste;
    kernfach(*this, kFeldFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFeldFach, QStringLiteral("M"), fehltMathe());
    // English is a core subject only up to grade level 7.
    kernfach(*this, kFeldFach, QStringLiteral("E"), fehltEnglisch(), jahrgangNummer(FJahrgang) <= 7);
    if (fZuwenigFaecher) {
        return;
    }
    if (FIgnNichtGemahnte5) {
        NichtGemahnteIgnorieren();
    }

    const QString kern6 = mitNoteGleich(fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(fC1, kern6, liste);
        MeldungenAusListe(kKeineVersetzung, liste);
        return;
    }
    const QString kern5 = mitNoteGleich(fC1, 5);
    const QString andere = defizite(fC0);
    if (!kern5.isEmpty()) {
        auflisten(fC1, kern5, liste);
        if (idAnzahl(kern5) > 1) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        auflisten(fC0, andere, liste);
        // The core 5 already counts as one deficit, so one more is tolerated and two more are not.
        if (idAnzahl(andere) >= 2) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
    } else {
        auflisten(fC0, andere, liste);
        const int n = idAnzahl(andere);
        // Without a core 5, two other deficits pass unless both are 6. Grades 5 and 6 give n = 2
        // with one 6 and are accepted; 6 and 6 fail, as do three of 5.
        if (n >= 3 || (n == 2 && idAnzahl(mitNoteGleich(fC0, 6)) == 2)) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
    }
    Ergebnis = QStringLiteral("V");
    MeldungHinzu(kVersetzt);
}

// Works like VersetzungGY, with two additions: a special rule for the second foreign language in
// grade 6 and an elective course as a further core subject from grade 7. Ergebnis stays N on each
// early return.
void TAllgPruefungsAlgorithmus::VersetzungR(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    QString liste;
    int ersatzAusgleich = 0;

    // Grade 6: the second foreign language is not yet decisive; a good grade there may still
    // compensate a core deficit.
    if (FJahrgang == QLatin1String("06")) {
        // This search runs before the core subjects are pulled out, so English may still be in
        // fC0. A start later than grade 5 identifies the second language; the pointer refers to a
        // row of fC0 and must not be used once that table has changed.
        const TFachZeile *zweite = nullptr;
        for (const TFachZeile &z : fC0) {
            if (z.Fachgruppe == QLatin1String("FS") && z.BeginnJahrgang > 5) {
                zweite = &z;
                break;
            }
        }
        // If no row has such a start level, the first foreign language whose short name does not
        // begin with E is taken.
        if (!zweite) {
            for (const TFachZeile &z : fC0) {
                if (z.Fachgruppe == QLatin1String("FS") &&
                    !z.Fach.startsWith(QLatin1Char('E'), Qt::CaseInsensitive)) {
                    zweite = &z;
                    break;
                }
            }
        }
        if (zweite) {
            const double v = zweite->Zahl(kFeldNote);
            // A 5 or 6 is removed so that it cannot count among the deficits. A 3 or better is
            // remembered as a reserve for a core 5, and a 4 has no effect either way.
            if (v >= 5) {
                FaecherEntfernen(fC0, QString::number(zweite->ID));
            } else if (v <= 3) {
                ersatzAusgleich = zweite->ID;
            }
        }
    }

    kernfach(*this, kFeldFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFeldFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFeldFach, QStringLiteral("E"), fehltEnglisch());
    if (jahrgangNummer(FJahrgang) > 6) {
        bool gefunden = false;
        // The first course type with a match wins and the loop ends there. All subjects of that
        // type become core, while those of later types remain in fC0.
        for (const char *art : {"WP1FS", "WP1MU", "WP1NT", "WP1SW", "WP1WW"}) {
            const QString ids = alleMit(fC0, QStringLiteral("Kursart"), QString::fromLatin1(art));
            if (!ids.isEmpty()) {
                FaecherVerschieben(fC0, fC1, ids);
                gefunden = true;
                break;
            }
        }
        if (!gefunden) {
            MeldungHinzu(QStringLiteral("WP1 fehlt"));
            // Treated like a missing core subject: the flag makes the check below end the run with
            // N.
            fZuwenigFaecher = true;
        }
    }
    if (fZuwenigFaecher) {
        return;
    }
    if (FIgnNichtGemahnte5) {
        NichtGemahnteIgnorieren();
    }

    const QString kern6 = mitNoteGleich(fC1, 6);
    if (!kern6.isEmpty()) {
        auflisten(fC1, kern6, liste);
        MeldungenAusListe(kKeineVersetzung, liste);
        return;
    }
    const QString kern5 = mitNoteGleich(fC1, 5);
    if (!kern5.isEmpty()) {
        auflisten(fC1, kern5, liste);
        if (idAnzahl(kern5) > 1) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        const int bestes = bestesFach(*this, fC1);
        if (bestes > 0 && FBesteNote < 4) {
            AusgleichsfachMelden(QString::number(bestes), fC1, true, liste);
        } else if (ersatzAusgleich > 0 && fC0.Suchen(ersatzAusgleich)) {
            AusgleichsfachMelden(QString::number(ersatzAusgleich), fC0, true, liste);
        } else {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach unter den Kernfächern gefunden"));
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        const QString andere = defizite(fC0);
        auflisten(fC0, andere, liste);
        if (idAnzahl(andere) >= 2) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
    }

    // This part is also reached after a compensated core 5. At most one other deficit is left
    // then, so the two checks below take effect only for students without a core 5.
    const QString andere = defizite(fC0);
    auflisten(fC0, andere, liste);
    const int n = idAnzahl(andere);
    if (n > 2) {
        MeldungenAusListe(kKeineVersetzung, liste);
        return;
    }
    if (n == 2) {
        if (idAnzahl(mitNoteGleich(fC0, 6)) == 2) {
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
        // The first subject better than 4 is taken, not the best one, and a core subject has
        // precedence over any other.
        const int kern = ersteID(mitNote(fC1, 4, QStringLiteral("<")));
        const int sonst = ersteID(mitNote(fC0, 4, QStringLiteral("<")));
        if (kern > 0) {
            AusgleichsfachMelden(QString::number(kern), fC1, true, liste);
        } else if (sonst > 0) {
            AusgleichsfachMelden(QString::number(sonst), fC0, true, liste);
        } else {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach gefunden"));
            MeldungenAusListe(kKeineVersetzung, liste);
            return;
        }
    }
    Ergebnis = QStringLiteral("V");
    MeldungHinzu(kVersetzt);
}

// Two hurdles in sequence: at least one extended course in English or mathematics better than 4,
// then a demand on the other subjects that grows as the core grades get weaker. Ergebnis is NONP
// until the first hurdle is cleared and N or V after it.
void TAllgPruefungsAlgorithmus::Versetzung10B(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("NONP");
    QString liste;
    kernfach(*this, kFeldFach, QStringLiteral("D"), fehltDeutsch());
    kernfach(*this, kFeldFach, QStringLiteral("M"), fehltMathe());
    kernfach(*this, kFeldFach, QStringLiteral("E"), fehltEnglisch());
    if (fZuwenigFaecher) {
        return;
    }

    // Extended-level courses in English and mathematics.
    int eUnter4 = 0;
    int eUnter3 = 0;
    // A grade of 2 in an extended course raises both counters, a 3 only the first. Values of 0 or
    // below count for neither.
    for (const char *fach : {"E", "M"}) {
        for (const TFachZeile &z : fC1) {
            if (z.Fach != QLatin1String(fach)) {
                continue;
            }
            const QString art = z.Kursart.trimmed().toUpper();
            if (art == QLatin1String("E") || art == QLatin1String("E_H")) {
                const double v = z.Zahl(kFeldNote);
                if (v > 0 && v < 4) {
                    ++eUnter4;
                }
                if (v > 0 && v < 3) {
                    ++eUnter3;
                }
            }
            // Only the first row of each subject is considered, whether or not it is an extended
            // course.
            break;
        }
    }
    if (eUnter4 == 0) {
        listenEintrag(liste, QStringLiteral("Zu wenig E-Kurse mit Note besser als 4"));
        MeldungenAusListe(kKeineVersetzung10B, liste);
        Ergebnis = QStringLiteral("NONP");
        return;
    }

    // The cases are tried from strongest to weakest. Core grades 2, 2, 2 with an extended course
    // give case 1; 2, 3, 3 give case 2; 3, 3, 4 give case 3. Fewer than two core grades better
    // than 4 end with N.
    int fall;
    if (idAnzahl(mitNote(fC1, 3, QStringLiteral("<"))) >= 3 && eUnter3 >= 1) {
        fall = 1;
    } else {
        const int kernUnter4 = idAnzahl(mitNote(fC1, 4, QStringLiteral("<")));
        if (kernUnter4 >= 3) {
            fall = 2;
        } else if (kernUnter4 == 2) {
            fall = 3;
        } else {
            Ergebnis = QStringLiteral("N");
            listenEintrag(liste, QStringLiteral("Keine Noten besser als 4 in den Kernfächern"));
            MeldungenAusListe(kKeineVersetzung10B, liste);
            return;
        }
    }

    Ergebnis = QStringLiteral("N");
    const QString andere = defizite(fC0);
    // Unlike in the yearly promotions above, a single deficit outside the core is enough to
    // refuse.
    if (!andere.isEmpty()) {
        auflisten(fC0, andere, liste);
        MeldungenAusListe(kKeineVersetzung10B, liste);
        return;
    }
    struct Bedarf
    {
        double grenze;
        int anzahl;
        const char *fehlt;
    };
    // One row per case, in the order of fall, which indexes the table with an offset of one. Case
    // 1 asks for two other subjects better than 4, case 2 for two better than 3, case 3 for four
    // better than 3.
    static const Bedarf bedarf[] = {
        {4, 2, "Nicht genügend Noten besser als 4 in den Nebenfächern"},
        {3, 2, "Nicht genügend Noten besser als 3 in den Nebenfächern"},
        {3, 4, "Nicht genügend Noten besser als 3 in den Nebenfächern"},
    };
    const Bedarf &b = bedarf[fall - 1];
    if (idAnzahl(mitNote(fC0, b.grenze, QStringLiteral("<"))) < b.anzahl) {
        // The table texts contain umlauts, so they have to be decoded as UTF-8.
        listenEintrag(liste, QString::fromUtf8(b.fehlt));
        MeldungenAusListe(kKeineVersetzung10B, liste);
        return;
    }
    Ergebnis = QStringLiteral("V");
    MeldungHinzu(QStringLiteral("Versetzt nach 10B"));
}

} // namespace rules
