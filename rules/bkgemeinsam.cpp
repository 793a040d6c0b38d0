// Computations that the vocational rules share: averages, final grades, promotion, admission,
// the qualification note and the search for re-examination subjects.

#include <QStringList>
#include <cmath>

#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

namespace {

// Truncated to one decimal. The small allowance keeps 2.3 (23/10) from becoming 2.2 through the
// binary form of the product; dividing by 10 keeps 3.0 comparable with 3.
double bkGemAbschneiden(double wert)
{
    // The value is cut, not rounded: 2.39 gives 2.3 and 2.96 gives 2.9.
    return std::floor(wert * 10.0 + 1e-9) / 10.0;
}

// A grade counts when it is set, above 0 and not the "missing" mark 999.
bool bkGemNoteGegeben(const std::optional<double> &n)
{
    return n && *n > 0 && *n != 999;
}

} // namespace

// Sums value times weight and divides by the summed weights. A subject with at least Stundengrenze
// weekly hours counts double; a limit of 0 or less turns the doubling off. With limit 3 and
// weights of 1, a 2 at four hours and a 3 at two hours give (4 + 3) / 3, cut to 2.3.
double TBKPruefungsAlgorithmus::BKDurchschnittBerechnen(const TFachTabelle &t, int Stundengrenze,
                                                        bool Ungewichtet, const QString &Feld) const
{
    double summe = 0;
    double anzahl = 0;
    for (const auto &z : t) {
        // Decimals of the stored value are dropped before it enters the sum.
        const int n = int(z.Zahl(Feld));
        // Ungewichtet sets the weight to 1, which also lets in subjects whose own Gewichtung is 0.
        const int g = Ungewichtet ? 1 : z.Gewichtung;
        if (n <= 0 || g <= 0)
            continue;
        if (Stundengrenze <= 0 || z.Wochenstd < Stundengrenze) {
            summe += double(n) * g;
            anzahl += g;
        } else {
            summe += 2.0 * n * g;
            anzahl += 2.0 * g;
        }
    }
    // 0 means that nothing could be averaged. A caller that tests for "greater than 4.0" therefore
    // takes an empty table as not exceeding the limit.
    if (anzahl <= 0)
        return 0;
    return bkGemAbschneiden(summe / anzahl);
}

// Weighted mean over GewichtungFHR, with two special cases by section: A02 and A16 soften a 5 with
// the practical grade, and a Fachschule counts subjects with a written grade once more. Rows
// without a positive FHR weight do not count, and 0 comes back if no row does.
double TBKPruefungsAlgorithmus::FHRDurchschnittBerechnen(const TFachTabelle &t, const QString &Feld) const
{
    const bool a02 = FBKGliederung == glA02 || FBKGliederung == glA16;
    const bool fachschule = IstFachschule();
    double summe = 0;
    double anzahl = 0;
    for (const auto &z : t) {
        const int c = int(z.Zahl(Feld));
        const int w = z.GewichtungFHR;
        if (c > 0 && w > 0) {
            double wert = c;
            // The 5 is replaced by its mean with the practical grade, so a practical 2 turns it
            // into 3.5. The mark 999 means that there is no practical grade, and the 5 stays.
            if (a02 && c == 5 && FPraktPrfNote != 999)
                wert = (5 + FPraktPrfNote) * 0.5;
            summe += w * wert;
            anzahl += w;
        }
        // The extra share has weight 1 whatever GewichtungFHR is. With weight 2 and Note 3 the
        // subject adds 2 * 3 + 3 to the sum and 3 to the divisor.
        if (fachschule && w > 0 && z.Zahl(QStringLiteral("NoteSchr")) > 0 &&
            z.Zahl(QStringLiteral("Note")) > 0) {
            summe += z.Zahl(QStringLiteral("Note"));
            anzahl += 1;
        }
    }
    if (anzahl <= 0)
        return 0;
    return bkGemAbschneiden(summe / anzahl);
}

// Collects the IDs of the rows whose Feld meets the comparison, in table order and joined by
// semicolons. An empty FilterFeld switches the filter off. The list is cleared first, so a caller
// can reuse its string, and it stays empty when no row fits.
void TBKPruefungsAlgorithmus::IDsMitVergleichUndFilter(const TFachTabelle &t, const QString &Feld,
                                                       QString &IDs, int Modus, const QString &FilterFeld,
                                                       double Wert, const QString &Op)
{
    IDs.clear();
    for (const auto &z : t) {
        if (!FilterFeld.isEmpty()) {
            const double f = z.Zahl(FilterFeld);
            // Modus -1 asks for a filter value above 0; with another mode the value must be
            // exactly 1.
            if (Modus == -1 ? !(f > 0) : f != 1)
                continue;
        }
        if (!WertVergleichen(z.Zahl(Feld), Wert, Op))
            continue;
        if (!IDs.isEmpty())
            IDs += QLatin1Char(';');
        IDs += QString::number(z.ID);
    }
}

// Besides answering, a miss adds a message with Fachname. Call it only where the absence is to be
// reported.
bool TBKPruefungsAlgorithmus::FachVorhanden(const TFachTabelle &t, const QString &Fach,
                                            const QString &Fachname)
{
    QString ids;
    IDsHauptkurse(t, QStringLiteral("Fach"), ids, Fach);
    if (!ids.isEmpty())
        return true;
    MeldungHinzu(Fachname + QStringLiteral(" fehlt"));
    return false;
}

// Lower grades are better, so a limit of 4 asks whether some row has a 4 or better in Feld.
bool TBKPruefungsAlgorithmus::NoteBisVorhanden(const TFachTabelle &t, double Grenze, const QString &Feld)
{
    QString ids;
    IDsMitVergleich(t, Feld, ids, -1, Grenze, QStringLiteral("<="));
    return !ids.isEmpty();
}

bool TBKPruefungsAlgorithmus::FachklasseKennungInListe(const QString &Liste)
{
    // Without a class ID or a connection there is nothing to look up, and the answer is no rather
    // than an error.
    if (FFachklasse_ID <= 0 || !FConTessil)
        return false;
    const QVariant k =
        Wert(QStringLiteral("SELECT Kennung FROM EigeneSchule_Fachklassen WHERE ID=?"), {FFachklasse_ID});
    if (!k.isValid() || k.isNull())
        return false;
    return IstInListe(k.toString(), Liste);
}

// Promotes with "V" when there is no 6 and at most one 5; otherwise Ergebnis stays "N" and the
// failing subjects are reported. The sections in the first condition change the wording of the
// messages, not the decision.
void TBKPruefungsAlgorithmus::VersetzungPruefen(QString &Ergebnis)
{
    const bool a = FBKGliederung == glA01 || FBKGliederung == glA02 || FBKGliederung == glA03 ||
                   FBKGliederung == glA04 || FBKGliederung == glA16;
    const QString gut = a ? QStringLiteral("Versetzt, Anforderungen erfüllt") : QStringLiteral("Versetzt");
    const QString schlecht =
        a ? QStringLiteral("Versetzt, Anforderungen nicht erfüllt:") : QStringLiteral("Keine Versetzung:");
    Ergebnis = QStringLiteral("N");
    // This removes the rows from fC0 itself, not from a copy. Code that needs group 30 afterwards
    // has to load it again, as NachpruefungsfaecherErmitteln does from fCS.
    std::erase_if(fC0.Zeilen, [](const TFachZeile &z) { return z.Fachgruppe_ID == 30; });
    QString ids6, ids5, liste, item;
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids6, -1, 6, QStringLiteral("="));
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids5, -1, 5, QStringLiteral("="));
    const QStringList l6 = ids6.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList l5 = ids5.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto ausgeben = [&](const QStringList &ids) {
        for (const QString &id : ids) {
            NoteInFachText(fC0, id.toInt(), item);
            AnhaengenWennFehlt(item, liste);
        }
        MeldungenAusListe(schlecht, liste);
    };
    // A single 6 decides the matter, and then the message names only the 6s, even if there are 5s
    // too.
    if (!l6.isEmpty()) {
        ausgeben(l6);
    } else if (l5.size() < 2) {
        Ergebnis = QStringLiteral("V");
        // The flag is set while NachpruefungsfaecherErmitteln tries out improved grades. A trial
        // that succeeds must not announce a promotion.
        if (!FNachprFaecherErmitteln)
            MeldungHinzu(gut);
    } else {
        ausgeben(l5);
    }
}

bool TBKPruefungsAlgorithmus::ZulassungMuendlichPruefen(const TFachTabelle &t)
{
    QString ids, liste, item;
    IDsMitVergleich(t, QStringLiteral("Note"), ids, -1, 4, QStringLiteral(">"));
    const QStringList l = ids.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Up to three grades worse than 4 are accepted; the fourth refuses admission and has all of
    // them listed.
    if (l.size() <= 3)
        return true;
    for (const QString &id : l) {
        NoteInFachText(t, id.toInt(), item);
        AnhaengenWennFehlt(item, liste);
    }
    MeldungenAusListe(QStringLiteral("Keine Zulassung zur mündlichen Prüfung:"), liste);
    return false;
}

// Grants the note at once if D, M and E are all 2 or better. Otherwise their mean must not exceed
// 3, at least three further subjects need a 3 or better, and of the three main grades at most one
// may be a 4 and none worse. Grades 2, 3 and 4 have the mean 3.0 and one 4, so the further
// subjects decide.
bool TBKPruefungsAlgorithmus::QVermerkPruefen() const
{
    const TFachZeile *d = nullptr, *m = nullptr, *e = nullptr;
    for (const auto &z : fC0) {
        // The first row of each subject is taken. The pointers refer to rows of fC0, which must
        // not change until the loop below has used them.
        if (!d && z.Fach == QLatin1String("D"))
            d = &z;
        else if (!m && z.Fach == QLatin1String("M"))
            m = &z;
        else if (!e && z.Fach == QLatin1String("E"))
            e = &z;
    }
    // A main subject without a row counts as 0, which stays below each upper limit and lowers the
    // mean.
    auto note = [](const TFachZeile *z) { return z ? z->Zahl(QStringLiteral("Note")) : 0.0; };
    const double nd = note(d), nm = note(m), ne = note(e);
    if (nd <= 2 && nm <= 2 && ne <= 2)
        return true;
    if ((nd + nm + ne) / 3.0 > 3)
        return false;
    int weitere = 0;
    for (const auto &z : fC0) {
        // Rows are compared by address, so a second row with the same subject code still counts as
        // a further subject.
        if (&z == d || &z == m || &z == e)
            continue;
        const double n = z.Zahl(QStringLiteral("Note"));
        if (n > 0 && n <= 3)
            ++weitere;
    }
    if (weitere <= 2)
        return false;
    if (nd > 4 || nm > 4 || ne > 4)
        return false;
    return int(nd >= 4) + int(nm >= 4) + int(ne >= 4) <= 1;
}

// Combines Note, NoteSchr and NoteMdl into a rounded final grade and stores it in the table and in
// the database. C01 and C02 get a separate grade for the BA part; for the other sections that
// column is set to null.
void TBKPruefungsAlgorithmus::BKAbschlussnotenBerechnen(TFachTabelle &t)
{
    const TBKGliederung gl = FBKGliederung;
    // The weight of Note against one written and one oral grade. With Note 2, written 4 and oral
    // 5, weight 1 gives 11 / 3 and so 4, while weight 2 gives 13 / 4 and so 3.
    const int w = (gl == glC01 || gl == glC02 || gl == glC03 || gl == glC04 || gl == glC07 || gl == glC08 ||
                   gl == glC13)
                      ? 1
                      : 2;
    for (auto &z : t) {
        const bool hatP = bkGemNoteGegeben(z.Note);
        const bool hatS = bkGemNoteGegeben(z.NoteSchr);
        const bool hatO = bkGemNoteGegeben(z.NoteMdl);
        const double p = hatP ? *z.Note : 0;
        const double s = hatS ? *z.NoteSchr : 0;
        const double o = hatO ? *z.NoteMdl : 0;
        double k;
        // Without a Note the written grade stands alone. If that is unset as well, the result is
        // 0, and this 0 is stored like a grade.
        if (!z.Note)
            k = z.NoteSchr ? *z.NoteSchr : 0;
        else if (hatS && hatO)
            k = (w * p + s + o) / (w + 2);
        else if (hatS)
            k = (w * p + s) / (w + 1);
        else if (hatO)
            k = (w * p + o) / (w + 1);
        else
            k = p;
        // Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
        const int kg = int(std::nearbyint(k));
        if (gl != glC01 && gl != glC02) {
            // A final grade that is already set is kept and nothing is written, so a second run
            // does not replace it. The mark 999 counts as not set.
            if (z.NoteAbschl && *z.NoteAbschl != 999)
                continue;
            z.NoteAbschl = kg;
            Schreiben(
                QStringLiteral("UPDATE SchuelerBKFaecher SET NoteAbschluss=?, NoteAbschlussBA=null WHERE "
                               "Schueler_ID=? AND Fach_ID=?"),
                {QString::number(kg), FS_ID, z.Fach_ID});
            continue;
        }
        int allg = kg, ba = kg;
        // In C01 a subject may be examined in writing for one of the two parts only. The other
        // part then takes the better of Note and the combined grade: with Note 3 and a written 5
        // for BA only, BA gets 4 and the general part keeps 3.
        if (gl == glC01) {
            const int tt = int(p);
            const bool schr = z.IstSchriftlich == QLatin1String("+");
            const bool schrBA = z.IstSchriftlichBA == QLatin1String("+");
            if (schrBA && !schr)
                allg = std::min(tt, kg);
            else if (schr && !schrBA)
                ba = std::min(tt, kg);
        }
        z.NoteAbschl = allg;
        z.NoteAbschlBA = ba;
        Schreiben(QStringLiteral("UPDATE SchuelerBKFaecher SET NoteAbschluss=?, NoteAbschlussBA=? WHERE "
                                 "Schueler_ID=? AND Fach_ID=?"),
                  {QString::number(allg), QString::number(ba), FS_ID, z.Fach_ID});
    }
}

// Checks the grades in fC0 against the limits for Art and reports the outcome as a message. At a
// Fachschule an Art other than "FHR" and "FSE" is admitted without a message.
bool TBKPruefungsAlgorithmus::PruefungsZulassungPruefen(const QString &Art)
{
    const bool fachschule = IstFachschule();
    const bool fse = Art == QLatin1String("FSE");
    const bool beiseite = FBKGliederung != glA02 && FBKGliederung != glA16 && (!fachschule || fse);
    QString ids30;
    if (beiseite) {
        IDsMitWert(fC0, QStringLiteral("Fachgruppe_ID"), ids30, 0, QStringLiteral("30"));
        // The group 30 rows wait in fC1 so that the counts below do not see them. The same ID list
        // brings them back at the end, so a return in between would leave fC0 short of them.
        FaecherVerschieben(fC0, fC1, ids30);
    }
    const int anz6 = AnzahlMitWert(fC0, QStringLiteral("Note"), QStringLiteral("6"));
    const int anz5 = AnzahlMitWert(fC0, QStringLiteral("Note"), QStringLiteral("5"));
    bool zugelassen = true;
    if (!fachschule) {
        // Two 5s are still accepted here; a third 5 or a single 6 is not.
        zugelassen = anz6 == 0 && anz5 < 3;
        MeldungHinzu((zugelassen ? QStringLiteral("Zur %1-Prüfung zugelassen")
                                 : QStringLiteral("Zur %1-Prüfung nicht zugelassen"))
                         .arg(Art));
    } else if (Art == QLatin1String("FHR")) {
        // Only subjects with Gewichtung 1 can block the FHR examination.
        for (const auto &z : fC0)
            if (z.Gewichtung == 1 && z.Zahl(QStringLiteral("Note")) > 4)
                zugelassen = false;
        MeldungHinzu(zugelassen ? QStringLiteral("Zur FHR-Prüfung zugelassen")
                                : QStringLiteral("Nicht zur FHR-Prüfung (Noten schlechter als 4 vorhanden)"));
    } else if (fse) {
        // Holds the first reason that applies; an empty text means admission. The average is cut
        // to one decimal before the test, so 4.05 counts as 4.0 and passes, while 4, 4 and 5 give
        // 4.3 and fail.
        QString grund;
        if (anz6 > 0)
            grund = QStringLiteral("Fach mit Note 6 gefunden");
        else if (anz5 >= 2)
            grund = QStringLiteral("Mehr als ein Fach mit Note 5 gefunden");
        else if (BKDurchschnittBerechnen(fC0, 0, true, QStringLiteral("Note")) > 4.0)
            grund = QStringLiteral("Durchschnitt > 4,0");
        zugelassen = grund.isEmpty();
        MeldungHinzu(zugelassen ? QStringLiteral("Zum Fachschulexamen zugelassen")
                                : QStringLiteral("Zum Fachschulexamen nicht zugelassen (%1)").arg(grund));
    }
    if (beiseite)
        FaecherVerschieben(fC1, fC0, ids30);
    return zugelassen;
}

// Improves one subject at a time, runs the promotion check again and keeps the subjects that turn
// the result. With two 5s and no 6 under VersetzungPruefen each of the two qualifies, while with
// three 5s none does. fCS must hold the untouched grades, because every trial starts from it.
bool TBKPruefungsAlgorithmus::NachpruefungsfaecherErmitteln()
{
    QStringList ids;
    for (const auto &z : fCS)
        ids << QString::number(z.ID);
    // The trials run silently; the former setting comes back once the loop is done.
    const bool meldungAktiv = FMeldungAktiv;
    FNachprFaecherErmitteln = true;
    FMeldungAktiv = false;
    // The key selects the check to repeat, so the caller must set it beforehand. With a key in
    // neither list erg stays empty and no subject is found.
    const QString krz = fTeilPruefOrdKrz;
    const bool istB = bkordnungen::InListe(krz, "APO-BK-03/B/V11;APO-BK-11/B/V11;APO-BK-15/B/V11");
    const bool istV = bkordnungen::InListe(
        krz, "APO-BK-03/C-BFS-BAB/V;APO-BK-11/C-BFS-BAB/V;APO-BK-15/C-BFS-BAB/V;APO-BK-11/C-BFS-BK/V;"
             "APO-BK-15/C-BFS-BK/V;APO-BK-11/C-FOS/VP_MSA;APO-BK-15/C-FOS/VP_MSA;APO-BK-11/D-BAB/V11;"
             "APO-BK-15/D-BAB/V11");
    const bool artV = FPruefungsArt == QLatin1String("V");
    const bool artA = FPruefungsArt == QLatin1String("A");
    QStringList namen;
    for (const QString &s : ids) {
        fC0 = fCS;
        fC1.Leeren();
        fC2.Leeren();
        TFachZeile *z = fC0.Suchen(s.toInt());
        if (!z || (!z->Prf10Fach.isEmpty() && z->Prf10Fach != QLatin1String("-")))
            continue;
        const double n = z->Zahl(QStringLiteral("Note"));
        double probe;
        // For "V" only a 5 is tried, as a 4. For "A" a grade worse than FGrenznote is raised by
        // one step.
        if (artV && n == 5)
            probe = 4.0;
        else if (artA && n > FGrenznote)
            probe = n - 1;
        else
            continue;
        z->Note = probe;
        // The name is copied before the check runs, because VersetzungPruefen erases rows of fC0
        // and z may then no longer be valid.
        const QString name = z->Fachname;
        QString erg;
        if (istB)
            VersetzungBPruefen(erg);
        else if (istV)
            VersetzungPruefen(erg);
        if (erg == QLatin1String("V") || erg == QLatin1String("A")) {
            // Messages are let through just for this hit, with a blank one ahead of the first.
            FMeldungAktiv = true;
            if (namen.isEmpty())
                MeldungHinzu(QStringLiteral(" "));
            MeldungHinzu(name + QStringLiteral(" ist mögliches Nachprüfungsfach"));
            FMeldungAktiv = false;
            namen << name;
        }
    }
    // The working set as loaded, with every grade as it was.
    fC0 = fCS;
    fC1.Leeren();
    fC2.Leeren();
    FMeldungAktiv = meldungAktiv;
    FNachprFaecherErmitteln = false;
    MeldungHinzu(QStringLiteral(" "));
    if (!namen.isEmpty()) {
        FNPFaecher = namen.join(QStringLiteral(", "));
        Schreiben(QStringLiteral("update SchuelerLernabschnittsdaten set MoeglNPFaecher=? where ID=?"),
                  {FNPFaecher, FA_ID});
        return true;
    }
    MeldungHinzu(QStringLiteral("Keine möglichen Nachprüfungsfächer gefunden"));
    // Clears the names that an earlier run may have stored.
    Schreiben(QStringLiteral("update SchuelerLernabschnittsdaten set MoeglNPFaecher=NULL where ID=?"),
              {FA_ID});
    return false;
}

// Except for school form "WB" this acts only in the last section. A promoted pupil gets the key
// that suits the regulation; for the others the first D and the first M row decide, and one grade
// of 5 or worse between them is still accepted.
void TBKPruefungsAlgorithmus::MittlererAbschlussPruefen(bool Versetzt)
{
    if (FSchulform != QLatin1String("WB") && fAbschnitt != FAnzahlAbschnitte)
        return;
    if (Versetzt) {
        QString schluessel;
        if (bkordnungen::InListe(fPruefOrdnung, bkordnungen::CBFSBAB))
            schluessel = SchluesselAnpassen(QStringLiteral("APO-BK-15/C-BFS-BAB/MSA"));
        else if (bkordnungen::InListe(fPruefOrdnung, bkordnungen::CBFSBK))
            schluessel = SchluesselAnpassen(QStringLiteral("APO-BK-15/C-BFS-BK/MSA"));
        else if (bkordnungen::InListe(fPruefOrdnung, bkordnungen::CFOS))
            schluessel = SchluesselAnpassen(QStringLiteral("APO-BK-15/C-FOS/MSA"));
        // Beruf 2 leaves the vocational columns alone, and the empty Entlassart skips the
        // comparison with the leaving certificate already held. An empty key leaves Abschluss as
        // it is.
        BKAbschlussSchreiben(0, 2, QString(), QStringLiteral("Mittlerer Schulabschluss erreicht"), QString(),
                             QString(), schluessel);
        return;
    }
    int schlecht = 0;
    bool d = false, m = false;
    for (const auto &z : fC0) {
        const bool istD = !d && z.Fach == QLatin1String("D");
        const bool istM = !m && z.Fach == QLatin1String("M");
        if (!istD && !istM)
            continue;
        (istD ? d : m) = true;
        if (z.Zahl(QStringLiteral("Note")) >= 5)
            ++schlecht;
    }
    if (schlecht <= 1)
        AbschlussSchreiben(0, QStringLiteral("4D"));
}

void TBKPruefungsAlgorithmus::FHRDurchschnittSchreiben()
{
    // The rows are gone from fC0 after this call, so steps that need these subjects have to run
    // before it.
    std::erase_if(fC0.Zeilen, [](const TFachZeile &z) {
        return z.Fachgruppe == QLatin1String("RE") || z.Fachgruppe == QLatin1String("SP") ||
               z.Fachgruppe_ID == 30;
    });
    const double avg = BKDurchschnittBerechnen(fC0, 0, false, QStringLiteral("Note"));
    QString text;
    DurchschnittSchreiben(QStringLiteral("DurchschnittsnoteFHR"), QStringLiteral("DSN_FHR_Text"), text, avg);
    if (!text.isEmpty())
        MeldungHinzu(QStringLiteral("FHR-Durchschitt: ") + text);
}

} // namespace rules
