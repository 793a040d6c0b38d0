// The re-examination search (which single subject, retaken one grade better, turns the rule's
// result positive) and the disregarding of one deficit that was not warned during the year.

#include <algorithm>

#include "rules/allgpruefungsalgorithmus.h"

namespace rules {

// Runs the one rule that matches the regulation key; the tests are tried in order and the first
// hit wins. A key that matches none leaves Ergebnis as it was, which the search below reads as
// "not passed" because it hands in an empty string.
void TAllgPruefungsAlgorithmus::RegelFuerSuche(const QString &Krz, QString &Ergebnis)
{
    using namespace allgschluessel;
    if (IstVersetzungGY(Krz))
        VersetzungGY(Ergebnis);
    else if (IstOberstufe(Krz))
        VersetzungOberstufe(Ergebnis);
    else if (Krz == QLatin1String("R/APO-SI05/V7-9"))
        VersetzungR(Ergebnis);
    else if (IstVersetzungH(Krz))
        VersetzungH(Ergebnis);
    else if (IstVersetzung10B(Krz))
        Versetzung10B(Ergebnis);
    else if (IstMSA(Krz, fPruefOrdnung))
        PruefeMSA(Ergebnis);
    else if (IstMSAQ(Krz, fPruefOrdnung))
        PruefeMSAQ(Ergebnis);
}

// Tries the subjects one at a time: reload the tables from fCS, improve a single grade, run the
// whole rule again and see whether it now ends in "V" or "A". Hits are appended to FNPFaecher,
// which is not cleared here, and the result is stored in the student's section record.
bool TAllgPruefungsAlgorithmus::NachpruefungMoeglich()
{
    // The IDs are copied first so that the loop does not depend on fCS while the rules work on the
    // tables.
    std::vector<int> ids;
    for (const TFachZeile &z : fCS)
        ids.push_back(z.ID);
    // While this flag is set, NichtGemahnteIgnorieren returns at once, so a trial shows the effect
    // of the one improved grade and not of a forgiven deficit as well.
    FNachprFaecherErmitteln = true;
    FMeldungAktiv = false;
    bool gefunden = false;
    const bool versetzung = FPruefungsArt == QLatin1String("V");
    const bool abschluss = FPruefungsArt == QLatin1String("A");

    for (int id : ids) {
        // Each trial starts from the loaded grades; without the reset, the sorting of the previous
        // trial would carry over.
        fC0 = fCS;
        fC1.Leeren();
        fC2.Leeren();
        TFachZeile *z = fC0.Suchen(id);
        if (!z)
            continue;
        const QString name = z->Fachname;
        FTestFach_ID = z->Fach_ID;
        QString prf10 = z->Prf10Fach;
        // Only in grade 10 do the subjects of the central examination stay out.
        if (prf10 == QLatin1String("+") && FJahrgang != QLatin1String("10"))
            prf10 = QStringLiteral("-");
        const int note = int(z->Zahl(QStringLiteral("Note")));
        // 0 means "do not try". For a promotion only a 5 is tried, as a 4, and a 6 is left out.
        // For a qualification each grade from FGrenznote upwards is tried one better, so with a
        // limit of 5 a 6 becomes 5.
        int versuch = 0;
        if (versetzung && note == 5)
            versuch = 4;
        else if (abschluss && note >= FGrenznote)
            versuch = note - 1;
        if (versuch == 0 || prf10 == QLatin1String("+"))
            continue;
        const std::optional<double> geladen = z->Note;
        FTestnote = versuch;
        z->Note = versuch;
        QString erg;
        RegelFuerSuche(fTeilPruefOrdKrz, erg);
        if (erg == QLatin1String("V") || erg == QLatin1String("A")) {
            FMeldungAktiv = true;
            if (!gefunden)
                MeldungHinzu(QStringLiteral(" "));
            MeldungHinzu(name + QStringLiteral(" ist mögliches Nachprüfungsfach"));
            FMeldungAktiv = false;
            if (!FNPFaecher.isEmpty())
                FNPFaecher += QStringLiteral(", ");
            FNPFaecher += name;
            gefunden = true;
        }
        // Searched again by ID because the row may have left fC0 during the rule, and z may no
        // longer be valid.
        if (TFachZeile *r = fC0.Suchen(id))
            r->Note = geladen;
    }
    FMeldungAktiv = true;
    FNachprFaecherErmitteln = false;

    if (gefunden) {
        Schreiben(QStringLiteral("update SchuelerLernabschnittsdaten set MoeglNPFaecher=? where ID=?"),
                  {FNPFaecher, FA_ID});
    } else {
        MeldungHinzu(QStringLiteral(" "));
        MeldungHinzu(QStringLiteral("Keine möglichen Nachprüfungsfächer gefunden"));
        // NULL removes a list stored by an earlier run.
        Schreiben(QStringLiteral("update SchuelerLernabschnittsdaten set MoeglNPFaecher=NULL where ID=?"),
                  {FA_ID});
    }
    return gefunden;
}

namespace {

// "%d;%s;%d;%s": grade, abbreviation, subject ID, warned flag.
QStringList defizitListe(const TFachTabelle &t)
{
    QStringList l;
    for (const TFachZeile &z : t) {
        const int note = int(z.Zahl(QStringLiteral("Note")));
        // A 5 in M with ID 12 and no warning becomes "5;M;12;-".
        if (note >= 5)
            l << QStringLiteral("%1;%2;%3;%4").arg(note).arg(z.Fach).arg(z.Fach_ID).arg(z.Gemahnt);
    }
    // Sorted as text, the leading grade digit decides first and the abbreviation second; waehlen
    // relies on this when it reads from the end.
    std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return l;
}

bool nichtGemahntIn(const QString &eintrag, const QString &noten)
{
    const QStringList t = eintrag.split(QLatin1Char(';'));
    // Anything but "+" counts as not warned. The test for an empty grade is needed because
    // contains() is true for an empty string.
    return t.size() >= 4 && t.at(3) != QLatin1String("+") && !t.at(0).isEmpty() && noten.contains(t.at(0));
}

int anzahl(const QStringList &l, const QString &noten)
{
    return int(std::count_if(l.begin(), l.end(), [&](const QString &e) { return nichtGemahntIn(e, noten); }));
}

// From the last entry backwards: a 6 before a 5, and the abbreviation that sorts last.
int waehlen(const QStringList &l, const QString &noten)
{
    for (auto it = l.crbegin(); it != l.crend(); ++it)
        if (nichtGemahntIn(*it, noten))
            return it->split(QLatin1Char(';')).at(2).toInt();
    // 0 stands for "nothing found", so it cannot be used as a subject ID.
    return 0;
}

} // namespace

// Picks at most one unwarned deficit and raises it to 4, which takes it out of the rule that
// follows. Nothing happens for students of age or during the re-examination search.
void TAllgPruefungsAlgorithmus::NichtGemahnteIgnorieren()
{
    if (FNachprFaecherErmitteln || FVolljaehrig)
        return;
    FInfoNichtGemahnt.clear();
    // Mind the crossing: l1 comes from fC1, l2 from fC0.
    const QStringList l1 = defizitListe(fC1);
    const QStringList l2 = defizitListe(fC0);
    if (l1.isEmpty() && l2.isEmpty())
        return;

    const QString s56 = QStringLiteral("56"), s6 = QStringLiteral("6"), s5 = QStringLiteral("5");
    int fachId = 0;
    bool ausListe1 = true;
    auto aus1 = [&](const QString &s) {
        fachId = waehlen(l1, s);
        ausListe1 = true;
    };
    auto aus2 = [&](const QString &s) {
        fachId = waehlen(l2, s);
        ausListe1 = false;
    };
    // Only unwarned deficits are counted. With two or more the order is: a 6 in l1, two 6s in l2,
    // two 5s in l1, three 5s in l2, then a single 5, l1 first. Example: one 5 in l1 and one 6 in
    // l2 pass the first three tests, and the 5 in l1 is chosen while the 6 stays.
    if (anzahl(l1, s56) + anzahl(l2, s56) <= 1) {
        aus1(s56);
        if (fachId == 0)
            aus2(s56);
    } else if (anzahl(l1, s6) > 0) {
        aus1(s6);
    } else if (anzahl(l2, s6) < 2) {
        if (anzahl(l1, s5) >= 2)
            aus1(s5);
        else if (anzahl(l2, s5) >= 3)
            aus2(s5);
        else if (anzahl(l1, s5) > 0)
            aus1(s5);
        else if (anzahl(l2, s5) > 0)
            aus2(s5);
    } else {
        aus2(s6);
    }
    // Reached with 0 when each deficit was warned.
    if (fachId == 0)
        return;

    TFachTabelle &t = ausListe1 ? fC1 : fC0;
    QString name;
    for (TFachZeile &z : t)
        if (z.Fach_ID == fachId) {
            z.Note = 4;
            name = z.Fachname;
            break;
        }
    // fCS gets the 4 too, because NachpruefungMoeglich reloads fC0 from it and would otherwise
    // bring the deficit back.
    for (TFachZeile &z : fCS)
        if (z.Fach_ID == fachId) {
            z.Note = 4;
            break;
        }
    FInfoNichtGemahnt =
        QStringLiteral("Die nicht ausreichende Leistung im Fach \"%1\" wurde nicht berücksichtigt, "
                       "da die Minderleistung nicht gemahnt wurde.")
            .arg(name);
}

} // namespace rules
