// The final-examination rules of annexes C, D and E: vocational qualification, the school part
// of the FHR, the Abitur courses, the technical schools and the educator qualification.

#include <algorithm>
#include <cmath>

#include "rules/allgregelhilfe.h"
#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

namespace {

using namespace regelhilfe;

// Decides admission and final results for the courses of annexes C, D and E and for A02 and A16,
// and stores them. The public steps choose by FBK_Modus between admission ("Z") and final
// calculation ("A"); the latter combines a general part from FHRAbschlussPruefen with a vocational
// one from BerufsabschlussPruefen. Each part is expressed as 0 achieved, 1 missed or 2 not
// decided, and for annexes C and D a table turns the pair into a leaving code. The checks share
// fC0, which FHRAbschlussPruefen rearranges through fC1 and fC2, so the order of the calls
// matters.
const QString kCdeNoteAbschl = QStringLiteral("NoteAbschl");

// Used to find grades still set to 999. Null and empty cells are passed over, so a subject
// without, say, an oral grade does not count as incomplete.
bool cdeHatWert(const TFachTabelle &t, const QString &feld, double wert)
{
    for (const auto &z : t) {
        const QVariant v = z.Wert(feld);
        if (v.isValid() && !v.toString().isEmpty() && z.Zahl(feld) == wert)
            return true;
    }
    return false;
}

// Turns a list of ids into readable entries of the given column. liste is added to, not replaced,
// so that reasons found earlier stay in the report.
void cdeWerteAuflisten(const TFachTabelle &t, const QString &ids, QString &liste, const QString &feld)
{
    for (const QString &id : idTeile(ids)) {
        QString text;
        TPruefSchuelerDaten::WertInFachText(t, id.toInt(), text, feld);
        TPruefSchuelerDaten::AnhaengenWennFehlt(text, liste);
    }
}

bool cdeIn(TBKGliederung g, std::initializer_list<TBKGliederung> liste)
{
    for (TBKGliederung x : liste)
        if (x == g)
            return true;
    return false;
}

// The leaving code of a final examination at annexes C and D by the outcome of the FHR or
// Abitur part f and the vocational part b (0 achieved, 1 missed, 2 not decided).
struct CdeAbschnitt
{
    // An initializer_list does not own its elements. Here they live as long as the table at
    // namespace scope; an entry built inside a function would lose them when that function ends.
    std::initializer_list<TBKGliederung> gliederungen;
    bool fhr, beruf; // which parts are examined
    // A key belongs to a part that is examined; nullptr stands beside a part that is not. It is
    // used only if its part was achieved.
    const char *schluesselA, *schluesselB;
    const char *code[3][3]; // [f][b]; nullptr: no code, nothing written
};

// A part that is not examined counts as 2, so for most entries just one row or column is reached.
// With C01 both matter: f = 0 and b = 1 give "4H", f = 1 and b = 0 give "5A", and both missed give
// "0A". C04 examines neither part and gets the "0A" at [2][2].
const CdeAbschnitt kCdeAbschnitte[] = {
    {{glA02, glA16},
     true,
     false,
     "APO-BK-15/A-FK/FHR",
     nullptr,
     {{nullptr, nullptr, "3J"}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
    {{glC01},
     true,
     true,
     "APO-BK-15/C-BFS-BAB/FHR",
     "APO-BK-15/C-BFS-BAB/BAB",
     {{"5J", "4H", "4H"}, {"5A", "0A", "0A"}, {"5A", "0A", "0A"}}},
    {{glC02},
     false,
     true,
     nullptr,
     "APO-BK-15/C-BFS-BAB/BAB",
     {{"5A", "0A", "0A"}, {"5A", "0A", "0A"}, {"5A", "0A", "0A"}}},
    {{glC03, glC13},
     true,
     false,
     "APO-BK-15/C-BFS-BK/FHR-S",
     nullptr,
     {{nullptr, nullptr, "4H"}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
    {{glC04},
     false,
     false,
     nullptr,
     nullptr,
     {{nullptr, nullptr, "0A"}, {nullptr, nullptr, "0A"}, {nullptr, nullptr, "0A"}}},
    {{glC06},
     true,
     false,
     "APO-BK-15/C-FOS/FHR",
     nullptr,
     {{nullptr, nullptr, "4J"}, {nullptr, nullptr, "0A"}, {nullptr, nullptr, nullptr}}},
    {{glC07, glC08},
     true,
     false,
     "APO-BK-15/C-FOS/FHR",
     nullptr,
     {{nullptr, nullptr, "8J"}, {nullptr, nullptr, "8D"}, {nullptr, nullptr, nullptr}}},
    {{glD05, glD06},
     true,
     false,
     "APO-BK-15/D-FOS13",
     nullptr,
     {{nullptr, nullptr, "8K"}, {nullptr, nullptr, "0A"}, {nullptr, nullptr, nullptr}}},
};

} // namespace

// Judges the vocational part and returns 0 or 1, never 2: missing grades count as missed.
// Technical schools are judged by their final papers, other courses by final grades and the
// practical examination. It writes no record, only messages; storing is left to the caller.
int TBKPruefungsAlgorithmus::BerufsabschlussPruefen()
{
    bool verfehlt = false;
    QString liste;
    if (IstFachschule()) {
        QString arbeiten;
        // The final papers are ordinary subject rows, recognised by group 1700.
        IDsMitWert(fC0, QStringLiteral("Fachgruppe_ID"), arbeiten, 0, QStringLiteral("1700"));
        int noetig = 3;
        // Three papers are the rule; E03 and E04 need two for this one class.
        if ((FBKGliederung == glE03 || FBKGliederung == glE04) &&
            FachklasseKennungInListe(QStringLiteral("220-108-00")))
            noetig = 2;
        if (idAnzahl(arbeiten) < noetig) {
            listenEintrag(liste, QStringLiteral("Zu wenig Abschlussarbeiten gefunden"));
            verfehlt = true;
        } else {
            double summe = 0;
            int benotet = 0;
            for (const QString &id : idTeile(arbeiten)) {
                const TFachZeile *z = fC0.Suchen(id.toInt());
                // Papers without a grade or with 999 are left out of both the sum and the count,
                // so they can't distort the mean.
                if (z && z->NoteAbschl && *z->NoteAbschl != 999) {
                    summe += *z->NoteAbschl;
                    ++benotet;
                }
            }
            // The count is tested first, so the mean never divides by zero.
            if (benotet < noetig) {
                listenEintrag(liste, QStringLiteral("Facharbeiten nicht korrekt benotet"));
                // A mean of exactly 4.0 is enough: 4, 4 and 4 pass, while 4, 4 and 5 give 13 / 3 =
                // 4.33 and fail.
                verfehlt = true;
            } else if (summe / benotet > 4.0) {
                listenEintrag(liste, QStringLiteral("Durchschnittsnote der Facharbeiten nicht ausreichend"));
                verfehlt = true;
            }
        }
    } else {
        const QString gewichtung = QStringLiteral("Gewichtung");
        QString ids6, ids5;
        IDsMitVergleichUndFilter(fC0, kCdeNoteAbschl, ids6, -1, gewichtung, 6, QStringLiteral("="));
        // One 6 ends the check at once; the 5s and the practical examination are not looked at
        // then.
        if (!ids6.isEmpty()) {
            cdeWerteAuflisten(fC0, ids6, liste, kCdeNoteAbschl);
            verfehlt = true;
        } else {
            IDsMitVergleichUndFilter(fC0, QStringLiteral("NoteAbschlBA"), ids5, -1, gewichtung, 5,
                                     QStringLiteral("="));
            // Up to one 5 is accepted without a balancing grade, but then the practical
            // examination must be passed as well. With two or more the part is missed whatever its
            // grade.
            if (idAnzahl(ids5) < 2) {
                // The missing grade has to be tested first: 999 is also greater than 4 and would
                // otherwise be reported as a failed examination.
                if (FPraktPrfNote == 999) {
                    listenEintrag(liste, QStringLiteral("Note Praktische Prüfung fehlt"));
                    verfehlt = true;
                } else if (FPraktPrfNote > 4) {
                    listenEintrag(liste, QStringLiteral("Praktische Prüfung nicht bestanden"));
                    verfehlt = true;
                }
            } else {
                cdeWerteAuflisten(fC0, ids5, liste, QStringLiteral("NoteAbschlBA"));
                verfehlt = true;
            }
        }
    }
    if (verfehlt)
        MeldungenAusListe(QStringLiteral("Kein Berufsabschluss: "), liste);
    else
        MeldungHinzu(QStringLiteral("Berufsabschluss erreicht"));
    return verfehlt ? 1 : 0;
}

// Decides the general part and, on success, stores its average. It returns 2 while grades are
// missing or the number of written subjects rules out a decision, 1 if missed and 0 if achieved.
// Apart from messages, the database is touched only for the results 0 and 1.
int TBKPruefungsAlgorithmus::FHRAbschlussPruefen()
{
    const bool a0216 = FBKGliederung == glA02 || FBKGliederung == glA16;
    const bool fachschule = IstFachschule();
    fC2.Leeren();
    // Subjects of group 30 must not influence the decision, but they do count in the average. They
    // wait in fC1 and come back only on success, so after the results 1 and 2 they are still
    // missing from fC0. A02 and A16 keep them in fC0 throughout.
    if (!a0216)
        FaecherVerschieben(fC0, fC1, alleMit(fC0, QStringLiteral("Fachgruppe_ID"), QStringLiteral("30")));

    const int w = AnzahlMitWert(fC0, QStringLiteral("IstSchriftlich"), QStringLiteral("+"));
    // -1 means that no number is laid down here, as for D05 and D06. A different number merely
    // produces a hint, because the calculation can go on.
    int erwartet = -1;
    if (a0216 || FBKGliederung == glC02)
        erwartet = 3;
    else if (FBKGliederung == glC01)
        erwartet = FachklasseKennungInListe(QStringLiteral("10-114-00;100-114-00")) ? 2 : 3;
    else if (cdeIn(FBKGliederung, {glC03, glC06, glC07, glC08, glC13}))
        erwartet = 4;
    // A technical school may have one written subject at most. The evaluation below relies on
    // this, as it stops at the first one it finds.
    if (fachschule && w > 1) {
        MeldungHinzu(QStringLiteral("Ungültigre Anzahl schriftlicher Fächer für FHR-Prüfung"));
        return 2;
    }
    if (erwartet >= 0 && w != erwartet)
        MeldungHinzu(QStringLiteral("Hinweis: Falsche Anzahl schriftlicher Fächer für FHR-Prüfung?"));

    // The three tests for 999 come before the grades are compared: a missing grade would also
    // satisfy no rule for a 5 or 6 and so slip through as good.
    if (cdeHatWert(fC0, QStringLiteral("NoteSchr"), 999)) {
        MeldungHinzu(QStringLiteral("Schriftliche Noten unvollständig"));
        return 2;
    }
    if (cdeHatWert(fC0, QStringLiteral("NoteMdl"), 999)) {
        MeldungHinzu(QStringLiteral("Mündliche Noten unvollständig"));
        return 2;
    }
    if (cdeHatWert(fC0, kCdeNoteAbschl, 999)) {
        MeldungHinzu(QStringLiteral("Abschlussnoten unvollständig"));
        return 2;
    }
    if (!fachschule) {
        MeldungHinzu(QStringLiteral(" "));
        MeldungHinzu(QStringLiteral("Abschluss-Berechnung"));
        MeldungHinzu(QString(43, QLatin1Char('-')));
    }

    int ergebnis = 0;
    QString liste;
    if (fachschule) {
        if (w == 0) {
            listenEintrag(liste, QStringLiteral("Kein schriftliches Fach"));
            ergebnis = 1;
        } else {
            for (const auto &z : fC0)
                if (z.IstSchriftlich == QLatin1String("+")) {
                    const double n = z.Zahl(kCdeNoteAbschl);
                    // The lower bound refuses a grade of 0 as well, which is no valid mark but
                    // would pass a plain test for "not above 4".
                    if (!(n > 0 && n <= 4)) {
                        listenEintrag(liste, QStringLiteral("Abschlussnote nicht ausreichend"));
                        ergebnis = 1;
                    }
                    break;
                }
        }
    } else {
        QString ids6, ids5;
        IDsMitVergleich(fC0, kCdeNoteAbschl, ids6, 0, 6, QStringLiteral("="));
        if (!ids6.isEmpty()) {
            cdeWerteAuflisten(fC0, ids6, liste, kCdeNoteAbschl);
            ergebnis = 1;
        } else {
            IDsMitVergleich(fC0, kCdeNoteAbschl, ids5, 0, 5, QStringLiteral("="));
            const int n5 = idAnzahl(ids5);
            // Two 5s cannot be balanced. A single one needs a subject with a final grade of 3 or
            // better, of which the first found is taken.
            if (n5 >= 2) {
                cdeWerteAuflisten(fC0, ids5, liste, kCdeNoteAbschl);
                ergebnis = 1;
            } else if (n5 == 1) {
                cdeWerteAuflisten(fC0, ids5, liste, kCdeNoteAbschl);
                QString ausgleich;
                IDsMitVergleich(fC0, kCdeNoteAbschl, ausgleich, 0, 3, QStringLiteral("<="));
                const int erstes = ersteID(ausgleich);
                if (erstes > 0) {
                    if (const TFachZeile *z = fC0.Suchen(erstes))
                        fC2.Anhaengen(*z);
                    AusgleichsfachMelden(QString::number(erstes), fC0, true, liste);
                } else if (a0216 && FPraktPrfNote > 0 && FPraktPrfNote <= 3) {
                    listenEintrag(liste, QStringLiteral("Berufsabschlussprüfung ist Ausgleichsfach"));
                    MeldungenAusListe(QStringLiteral("Hinweis: "), liste);
                } else {
                    listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach gefunden"));
                    ergebnis = 1;
                }
            }
        }
    }
    for (const auto &z : fC2)
        fC0.Anhaengen(z);
    fC2.Leeren();

    if (ergebnis == 1) {
        MeldungenAusListe(QStringLiteral("Kein Abschluss FHR: "), liste);
        MeldungHinzu(QStringLiteral(" "));
        // Averages from an earlier, successful calculation are removed; otherwise they would stay
        // with a student who no longer reaches the qualification.
        Schreiben(QStringLiteral("UPDATE Schueler SET Durchschnittsnote=NULL, DSN_Text=NULL WHERE ID=?"),
                  {FS_ID});
        Schreiben(
            QStringLiteral("UPDATE Schueler SET DurchschnittsnoteFHR=NULL, DSN_FHR_Text=NULL WHERE ID=?"),
            {FS_ID});
        return 1;
    }
    // Now that the decision has been made, the subjects set aside return for the average. The test
    // by ID keeps a subject from counting twice.
    for (const auto &z : fC1)
        if (!fC0.Suchen(z.ID))
            fC0.Anhaengen(z);
    fC1.Leeren();
    const double avg = FHRDurchschnittBerechnen(fC0, kCdeNoteAbschl);
    QString text;
    // A02 and A16 get the FHR average alone; the others have the same value stored in both pairs
    // of columns. The text for the message comes from the second call, which runs in either case.
    if (!a0216)
        DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, avg);
    DurchschnittSchreiben(QStringLiteral("DurchschnittsnoteFHR"), QStringLiteral("DSN_FHR_Text"), text, avg);
    MeldungHinzu(QStringLiteral("Abschluss FHR erreicht (Durchschnittsnote %1)").arg(text));
    return 0;
}

// Carries out the final calculation or the admission for A02, A16 and the courses of annexes C and
// D. Mode "?" shows a hint, and a mode other than "A" or "Z" does nothing; in both cases Ergebnis
// keeps the caller's value.
void TBKPruefungsAlgorithmus::AbschlusspruefungACDAusfuehren(QString &Ergebnis)
{
    if (FBK_Modus == QLatin1String("?")) {
        MeldungHinzu(HinweisAbschlusspruefung);
        return;
    }
    if (FBK_Modus == QLatin1String("A")) {
        const CdeAbschnitt *abschnitt = nullptr;
        // The sections in the table don't overlap, so it makes no difference that the loop runs on
        // after a match. A new entry must keep it that way, or the last match would win.
        for (const auto &a : kCdeAbschnitte)
            if (cdeIn(FBKGliederung, a.gliederungen))
                abschnitt = &a;
        Ergebnis = QStringLiteral("A");
        if (!abschnitt)
            return;
        // FHRAbschlussPruefen has to run first: it rearranges fC0, which BerufsabschlussPruefen
        // then reads. A part that the section does not examine is set to 2 without a call.
        const int f = abschnitt->fhr ? FHRAbschlussPruefen() : 2;
        const int b = abschnitt->beruf ? BerufsabschlussPruefen() : 2;
        // The limits keep the index inside the 3 by 3 table. A nullptr found there becomes an
        // empty code.
        const char *c = abschnitt->code[std::clamp(f, 0, 2)][std::clamp(b, 0, 2)];
        QString code = c ? QString::fromLatin1(c) : QString();
        // For D05 and D06 the table gives "8K". It stands if more than one foreign language is
        // counted; with one or none it is replaced by "8Q", and the message names the narrower
        // qualification.
        if (f == 0 && (FBKGliederung == glD05 || FBKGliederung == glD06)) {
            if (FAnzSprachenBK > 1) {
                MeldungHinzu(
                    QStringLiteral("Nachweis 2. Fremdsprache vorhanden, allgemeine Hochschulreife erreicht"));
            } else {
                code = QStringLiteral("8Q");
                MeldungHinzu(QStringLiteral(
                    "Kein Nachweis 2. Fremdsprache vorhanden, fachgebundene Hochschulreife erreicht"));
            }
        }
        const QString schluesselA = f == 0 && abschnitt->schluesselA
                                        ? SchluesselAnpassen(QString::fromLatin1(abschnitt->schluesselA))
                                        : QString();
        const QString schluesselB = b == 0 && abschnitt->schluesselB
                                        ? SchluesselAnpassen(QString::fromLatin1(abschnitt->schluesselB))
                                        : QString();
        // An empty code marks a combination for which no record is written. A02 with f = 1 is such
        // a case: its messages appear, but the stored qualification is not changed by this call.
        if (!code.isEmpty())
            BKAbschlussSchreiben(f, b, QString(), QString(), code, schluesselB, schluesselA);
        // One achieved part is enough for "A". A part that is not examined doesn't count as
        // achieved: C06 with f = 0 and b = 2 gives "A", with f = 1 it gives "N".
        Ergebnis = f != 0 && b != 0 ? QStringLiteral("N") : QStringLiteral("A");
        return;
    }
    if (FBK_Modus != QLatin1String("Z"))
        return;

    const bool a0216 = FBKGliederung == glA02 || FBKGliederung == glA16;
    // A02 and A16 keep their stored results here, while the oral marks and final grades in the
    // subject rows are cleared for every section.
    if (!a0216)
        BKErgebnisseZuruecksetzen(FS_ID);
    Schreiben(
        QStringLiteral("UPDATE SchuelerBKFaecher SET MdlPruefung=?, MdlPruefungFW=?, NoteMuendlich=NULL, "
                       "NoteAbschluss=NULL WHERE Schueler_ID=?"),
        {QStringLiteral("-"), QStringLiteral("-"), FS_ID});
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Ergebnis Zulassungsprüfung"));
    MeldungHinzu(QString(26, QLatin1Char('-')));
    // Sections not named below stay refused. C04 is admitted without a check of the grades.
    bool zugelassen = false;
    if (a0216 || cdeIn(FBKGliederung, {glC01, glC03, glC06, glC07, glC08, glC13}))
        zugelassen = PruefungsZulassungPruefen(QStringLiteral("FHR"));
    else if (FBKGliederung == glC02)
        zugelassen = PruefungsZulassungPruefen(QStringLiteral("BA"));
    else if (FBKGliederung == glD05 || FBKGliederung == glD06)
        zugelassen = PruefungsZulassungPruefen(QStringLiteral("Abitur"));
    else if (FBKGliederung == glC04)
        zugelassen = true;
    Ergebnis = zugelassen ? QStringLiteral("Z") : QStringLiteral("N");
    const QString flag = zugelassen ? QStringLiteral("+") : QStringLiteral("-");
    // These sections lead to a vocational qualification too, so the one decision goes into both
    // admission columns; the others fill just Zulassung.
    if (a0216 || FBKGliederung == glC01 || FBKGliederung == glC02)
        Schreiben(
            QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=?, ZulassungBA=? WHERE Schueler_ID=?"),
            {flag, flag, FS_ID});
    else if (cdeIn(FBKGliederung, {glC03, glC04, glC05, glC06, glC07, glC08, glC13, glD05, glD06}) ||
             IstFachschule())
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=? WHERE Schueler_ID=?"),
                  {flag, FS_ID});
}

// Runs the admission or the final calculation of a technical school. Here the vocational part
// leads: without it the general part is not examined, neither at the admission nor at the end.
void TBKPruefungsAlgorithmus::FachschulpruefungAusfuehren(QString &Ergebnis)
{
    if (FBK_Modus == QLatin1String("?")) {
        MeldungHinzu(HinweisAbschlusspruefung);
        return;
    }
    if (FBK_Modus == QLatin1String("A")) {
        MeldungHinzu(QStringLiteral(" "));
        MeldungHinzu(QStringLiteral("Abschluss-Berechnung"));
        MeldungHinzu(QString(43, QLatin1Char('-')));
        const int b = BerufsabschlussPruefen();
        // A missed vocational part makes the general one missed as well, without calling
        // FHRAbschlussPruefen. The averages stored for the student are then left alone.
        const int f = b == 1 ? 1 : FHRAbschlussPruefen();
        // Everything except an achieved FHR, so also an undecided one, leads to the key ending in
        // MSA and the code "6F".
        const QString schluesselA = SchluesselAnpassen(f != 0 ? QStringLiteral("APO-BK-15/E/MSA")
                                                              : QStringLiteral("APO-BK-15/E/FHR"));
        const QString code = f != 0 ? QStringLiteral("6F") : QStringLiteral("6J");
        BKAbschlussSchreiben(f, b, QString(), QString(), code, QString(), schluesselA);
        // If the vocational part is achieved and the FHR is not, the result is still "A". "N"
        // remains for the case that both were missed.
        Ergebnis = f != 0 && b != 0 ? QStringLiteral("N") : QStringLiteral("A");
    } else if (FBK_Modus == QLatin1String("Z")) {
        // The vocational admission is stored first, in ZulassungBA. If it is refused, the FHR
        // check is skipped and Zulassung is not written. If it is granted, the FHR check alone
        // decides the final Ergebnis, so "N" can occur although ZulassungBA is "+".
        const bool fse = PruefungsZulassungPruefen(QStringLiteral("FSE"));
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET ZulassungBA=? WHERE Schueler_ID=?"),
                  {fse ? QStringLiteral("+") : QStringLiteral("-"), FS_ID});
        Ergebnis = fse ? QStringLiteral("Z") : QStringLiteral("N");
        if (fse) {
            const bool fhr = PruefungsZulassungPruefen(QStringLiteral("FHR"));
            Ergebnis = fhr ? QStringLiteral("Z") : QStringLiteral("N");
            Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=? WHERE Schueler_ID=?"),
                      {fhr ? QStringLiteral("+") : QStringLiteral("-"), FS_ID});
        }
    }
}

// Passes the two steps on and translates their bool into the letter the caller expects. Ergebnis
// stays untouched in mode "?" and in unknown modes.
void TBKPruefungsAlgorithmus::PruefungDBABAusfuehren(QString &Ergebnis)
{
    if (FBK_Modus == QLatin1String("?")) {
        MeldungHinzu(HinweisAbschlusspruefung);
    } else if (FBK_Modus == QLatin1String("A")) {
        Ergebnis = BerufsabschlussDBABPruefen() ? QStringLiteral("A") : QStringLiteral("N");
    } else if (FBK_Modus == QLatin1String("Z")) {
        Ergebnis = AbiturZulassungPruefen() ? QStringLiteral("Z") : QStringLiteral("N");
    }
}

// Admits a student to the Abitur examination if there is no 6 and there are fewer than three 5s.
// The rows that don't count are taken out of the shared fC0 for good, so code that runs afterwards
// sees the reduced set.
bool TBKPruefungsAlgorithmus::AbiturZulassungPruefen()
{
    FaecherEntfernen(fC0, alleMit(fC0, QStringLiteral("Fachgruppe_ID"), QStringLiteral("30")));
    QString spaetere;
    // The ids are collected first and removed after the loop, since removing rows while the loop
    // runs over them would invalidate its iterators. Rows with an empty Reihenfolge stay, as does
    // "1".
    for (const auto &z : fC0)
        if (!z.Reihenfolge.isEmpty() && z.Reihenfolge != QLatin1String("1"))
            spaetere += QString::number(z.ID) + QLatin1Char(';');
    FaecherEntfernen(fC0, spaetere);
    BKErgebnisseZuruecksetzen(FS_ID);
    Schreiben(QStringLiteral(
                  "UPDATE SchuelerBKFaecher SET MdlPruefungFW=?, NoteAbschluss=NULL WHERE Schueler_ID=?"),
              {QStringLiteral("-"), FS_ID});
    QString liste;
    bool zugelassen;
    const QString ids6 = mitNoteGleich(fC0, 6);
    if (!ids6.isEmpty()) {
        auflisten(fC0, ids6, liste);
        zugelassen = false;
    } else {
        const QString ids5 = mitNoteGleich(fC0, 5);
        // Two 5s are still accepted, without a balancing subject; the third one refuses the
        // admission.
        zugelassen = idAnzahl(ids5) < 3;
        if (!zugelassen)
            auflisten(fC0, ids5, liste);
    }
    if (zugelassen)
        MeldungHinzu(QStringLiteral("Zur Abitur-Prüfung zugelassen"));
    else
        MeldungenAusListe(QStringLiteral("Zur Abitur-Prüfung nicht zugelassen:"), liste);
    // Besides the new decision, the results of later steps are set to NULL, since a fresh
    // admission makes them outdated.
    Schreiben(
        QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=?, ZulassungErwBK=NULL, Bestanden=NULL, "
                       "BestandenErwBK=NULL WHERE Schueler_ID=?"),
        {zugelassen ? QStringLiteral("+") : QStringLiteral("-"), FS_ID});
    return zugelassen;
}

bool TBKPruefungsAlgorithmus::BerufsabschlussDBABPruefen()
{
    // Reports only: which columns a passed result sets is not laid down for this course.
    if (AnzahlMitWert(fC0, QStringLiteral("IstSchriftlichBA"), QStringLiteral("+")) <= 1) {
        MeldungHinzu(QStringLiteral("Falsche Anzahl schriftlicher Fächer"));
        return false;
    }
    // Missing grades are tested column by column, each with its own message, and before any grade
    // is judged. The first gap ends the check.
    if (cdeHatWert(fC0, QStringLiteral("NoteSchr"), 999)) {
        MeldungHinzu(QStringLiteral("Schriftliche Noten unvollständig"));
        return false;
    }
    if (cdeHatWert(fC0, QStringLiteral("NoteMdl"), 999)) {
        MeldungHinzu(QStringLiteral("Mündliche Noten unvollständig"));
        return false;
    }
    if (cdeHatWert(fC0, QStringLiteral("NotePrfGesamt"), 999)) {
        MeldungHinzu(QStringLiteral("Abschlussnoten unvollständig"));
        return false;
    }
    if (FNotePraktischePruefung.trimmed().isEmpty() || FPraktPrfNote == 999) {
        MeldungHinzu(QStringLiteral("Note praktische Prüfung  fehlt"));
        return false;
    }
    QString ids;
    IDsMitVergleich(fC0, QStringLiteral("NotePrfGesamt"), ids, 0, 6, QStringLiteral("="));
    if (!ids.isEmpty()) {
        MeldungHinzu(QStringLiteral("Mindestens eine Abschlussnote ungenügend"));
        return false;
    }
    // ids is still empty here, because a 6 has already led to a return. One grade of 5 is
    // accepted, two are not.
    IDsMitVergleich(fC0, QStringLiteral("NotePrfGesamt"), ids, 0, 5, QStringLiteral(">="));
    if (idAnzahl(ids) >= 2) {
        MeldungHinzu(QStringLiteral("Mindestens zwei Abschlussnoten mangelhaft"));
        return false;
    }
    // The grade is compared as text, not as a number. For the single digits this gives the same
    // order: "4" and below pass, "5" and "6" do not.
    if (QString::compare(FNotePraktischePruefung, QStringLiteral("4"), Qt::CaseSensitive) <= 0) {
        MeldungHinzu(QStringLiteral("Abschluss erreicht"));
        return true;
    }
    MeldungHinzu(QStringLiteral("Note praktische Prüfung nicht ausreichend"));
    return false;
}

// Stores the school part as achieved and leaves the vocational part undecided. No grade is checked
// here, so the caller must have made sure that the requirements are met.
void TBKPruefungsAlgorithmus::FHRSchulischerTeilSchreiben()
{
    FHRDurchschnittSchreiben();
    BKAbschlussSchreiben(0, 2, QString(), QString(), QStringLiteral("0H"), QString(),
                         SchluesselAnpassen(QStringLiteral("APO-BK-15/D-BAB/FHR-S")));
    MeldungHinzu(QStringLiteral("Abschluss FHR (schulischer Teil) erreicht"));
}

// Calculates the result of the practical year and the colloquium. Ergebnis and the flag start as
// not achieved, so a missing grade is stored like a failure; its message tells the two apart.
void TBKPruefungsAlgorithmus::ErzieherQualifikationPruefen(QString &Ergebnis)
{
    BKErgebnisseZuruecksetzen(FS_ID);
    fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/D-BAB/BP"));
    Ergebnis = QStringLiteral("N");
    bool erreicht = false;
    // 999 must be tested before the limit of 5, which it would also exceed. A failed practical
    // year ends the check whatever the colloquium brought.
    if (FPraktPrfNote == 999) {
        MeldungHinzu(QStringLiteral("Abschlussnote Berufspraktikum fehlt"));
    } else if (FPraktPrfNote >= 5) {
        MeldungHinzu(QStringLiteral("Berufspraktikum nicht bestanden"));
    } else if (FNoteKolloquium == 999) {
        MeldungHinzu(QStringLiteral("Note Kolloquium fehlt"));
    } else {
        // The practical year counts twice, and the average is cut to one decimal, not rounded.
        // Grades 3 and 2 give 8 / 3 = 2.66 and so 2.6; 4 and 5 give 13 / 3 = 4.33, so 4.3, which
        // fails.
        const double avg = std::trunc((2.0 * FPraktPrfNote + FNoteKolloquium) / 3.0 * 10.0) * 0.1;
        QString text;
        // The average is stored even if it turns out too weak, as the message below quotes its
        // text in both cases.
        DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, avg);
        const QString qualifikation = QStringLiteral("\"Staatlich anerkannte/r Erzieher/in\"");
        erreicht = avg <= 4;
        MeldungHinzu(
            QStringLiteral("%1 (Durchschnittsnote %2)")
                .arg((erreicht ? QStringLiteral("Qualifikation ") : QStringLiteral("Keine Qualifikation ")) +
                         qualifikation,
                     text));
    }
    const QString flag = erreicht ? QStringLiteral("+") : QStringLiteral("-");
    Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=?, BestandenBA=? WHERE Schueler_ID=?"),
              {flag, flag, FS_ID});
    if (erreicht) {
        // The outcome goes to two places: the section data under FA_ID and the student under
        // FS_ID. Both branches write the same columns, so a repeated run replaces the earlier
        // outcome completely, including the key, which is set to NULL after a failure.
        Schreiben(
            QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=? WHERE ID=?"),
            {1, fTeilPruefOrdKrz, FA_ID});
        Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=?"),
                  {QStringLiteral("5A"), FJahrgang_ID, FS_ID});
        Ergebnis = QStringLiteral("A");
    } else {
        Schreiben(QStringLiteral(
                      "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=NULL WHERE ID=?"),
                  {2, FA_ID});
        Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=?"),
                  {QStringLiteral("0A"), FJahrgang_ID, FS_ID});
    }
}

} // namespace rules
