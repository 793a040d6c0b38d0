// The rules of annex B: promotion, admission, oral examinations and final results of the
// courses B01 to B10.

#include <cmath>

#include "rules/allgregelhilfe.h"
#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

namespace {

using namespace regelhilfe;

// Decides from the subject rows in fC0 whether a student of annex B is promoted, admitted, sent to
// oral examinations or given a final result, and reports this through messages and database
// updates. For B01 and B08 to B10, FBK_Modus picks the step: "Z" admission, "M" oral examinations,
// "A" final result, "?" just a hint. For B02, B03 and B07 the admission check is itself the final
// decision. The steps share fC0 and fC1 and change them in place, mostly by moving the written
// subjects to fC1, so their order matters. A grade of 999 stands for one not yet entered and stops
// the calculations that need it.
const QString kFeldNote = QStringLiteral("Note");

// These three sections share one set of rules: a practical share is required, a single 5 must be
// balanced, and a general qualification is worked out before the admission.
bool bAnlageB08B10(TBKGliederung g)
{
    return g == glB08 || g == glB09 || g == glB10;
}

// The rows written in the examination ("+" exactly).
QString bAnlageSchriftlicheIDs(const TFachTabelle &t)
{
    return alleMit(t, QStringLiteral("IstSchriftlich"), QStringLiteral("+"));
}

// Tells whether some row holds exactly this value in the column. It mainly looks for 999, a whole
// number that a double holds exactly, so the plain comparison with == is enough.
bool bAnlageHatWert(const TFachTabelle &t, const QString &feld, double wert)
{
    for (const auto &z : t) {
        const QVariant v = z.Wert(feld);
        // Null and empty cells are skipped before the number is read, so a grade that does not
        // apply to a subject is not mistaken for the value sought.
        if (v.isValid() && !v.toString().isEmpty() && z.Zahl(feld) == wert)
            return true;
    }
    return false;
}

// Items "value in subject;" of the rows, in the given column.
void bAnlageWerteAuflisten(const TFachTabelle &t, const QString &ids, QString &liste, const QString &feld)
{
    // The ids come as one text separated by semicolons. AnhaengenWennFehlt builds up liste, so a
    // caller can collect several groups of subjects in the same list before it is reported.
    for (const QString &id : idTeile(ids)) {
        QString text;
        TPruefSchuelerDaten::WertInFachText(t, id.toInt(), text, feld);
        TPruefSchuelerDaten::AnhaengenWennFehlt(text, liste);
    }
}

// The main-course rows of German, mathematics and English, as a copy.
TFachTabelle bAnlageKernfaecher(const TFachTabelle &t, TFachTabelle *rest)
{
    TFachTabelle kern;
    for (const auto &z : t) {
        // Both conditions must hold: German, mathematics or English taught in another kind of
        // course lands in rest and counts with the other subjects. The caller therefore can't take
        // for granted that the result has three rows.
        const bool k =
            IstHauptkursart(z.Kursart) &&
            (z.Fach == QLatin1String("D") || z.Fach == QLatin1String("M") || z.Fach == QLatin1String("E"));
        if (k)
            kern.Anhaengen(z);
        else if (rest)
            rest->Anhaengen(z);
    }
    return kern;
}

// Keys and leaving codes of the admitted students of B02 and B07, by section and Q note.
struct BAnlageB02B07Schluessel
{
    TBKGliederung gliederung;
    bool mitQ;
    const char *allgemein;
    const char *beruflich;
    const char *code;
};
// One row for each pair of section and Q note. PruefungB02B07Ausfuehren stops at the first match,
// so a pair must not appear twice, and a section missing here would get no final record for an
// admitted student.
const BAnlageB02B07Schluessel kB02B07Schluessel[] = {
    {glB02, true, "APO-BK-15/B/FGO", "APO-BK-15/B/BG", "2G"},
    {glB02, false, "APO-BK-15/B/FOR7", "APO-BK-15/B/BG", "2F"},
    {glB07, true, "APO-BK-15/B/MSA_MQ", "APO-BK-15/B/BK_EESA", "4G"},
    {glB07, false, "APO-BK-15/B/MSA_OQ", "APO-BK-15/B/BK_EESA", "4F"},
};

QString bAnlageAbschnittNr(TBKGliederung g)
{
    // Whatever is neither B08 nor B09 comes out as "B10", so this may be called for those three
    // sections alone. The text becomes part of the stored examination key.
    return g == glB08 ? QStringLiteral("B08") : g == glB09 ? QStringLiteral("B09") : QStringLiteral("B10");
}

// Oral examinations where previous and written grade lie apart; the written subjects are in
// fC1, the others in fC0.
bool bAnlageMuendlicheFestlegen(TBKPruefungsAlgorithmus &a)
{
    // The whole written set is tested before the first update, so a missing grade ends the step
    // without some subjects already being marked for an oral examination.
    for (const auto &z : a.fC1)
        if (z.NoteSchr && *z.NoteSchr == 999) {
            a.MeldungHinzu(QStringLiteral("Schriftliche Noten unvollständig"));
            return false;
        }
    QString abweichungen;
    for (const auto &z : a.fC1) {
        if (!a.FeldHatNote(z, kFeldNote) || !z.NoteSchr)
            continue;
        const double p = z.Zahl(kFeldNote);
        const double s = *z.NoteSchr;
        // A 5 before and a 4 in the examination counts although the two are just one grade apart;
        // otherwise the distance must be two. So 5 and 4 qualify, 4 and 5 do not, and 2 and 4 or 4
        // and 2 do. Rows lacking either grade were skipped above.
        if (!((p == 5 && s == 4) || std::abs(p - s) >= 2))
            continue;
        abweichungen += QStringLiteral("%1: Vornote=%2, Prüfungsnote=%3;")
                            .arg(z.Fachname, z.Text(kFeldNote), z.Text(QStringLiteral("NoteSchr")));
        a.Schreiben(
            QStringLiteral("UPDATE SchuelerBKFaecher SET MdlPruefung=? WHERE Schueler_ID=? AND Fach_ID=?"),
            {QStringLiteral("+"), a.FS_ID, z.Fach_ID});
    }
    a.MeldungHinzu(QStringLiteral("Mündliche Prüfung"));
    a.MeldungHinzu(QString(33, QLatin1Char('-')));
    if (abweichungen.isEmpty()) {
        a.MeldungHinzu(QStringLiteral("Keine mündlichen Prüfungen notwendig"));
        return true;
    }
    a.MeldungenAusListe(QStringLiteral("Abweichung Vornote/Prüfungsnote:"), abweichungen);
    // The permission is judged on the subjects that were not written, which is why the callers
    // must have moved the written ones out of fC0 first.
    if (a.ZulassungMuendlichPruefen(a.fC0)) {
        a.MeldungHinzu(QStringLiteral("Mündliche Prüfung zulässig"));
    } else {
        a.MeldungHinzu(QStringLiteral("Keine mündliche Prüfung zulässig"));
        // If no oral examination is permitted, the student has failed at this point. The report
        // kind then depends on whether the year is already a repetition: "A" if so, otherwise "J".
        a.Schreiben(
            QStringLiteral("UPDATE SchuelerBKAbschluss SET Bestanden=?, Zeugnis=? WHERE Schueler_ID=?"),
            {QStringLiteral("-"), a.FWiederholung ? QStringLiteral("A") : QStringLiteral("J"), a.FS_ID});
        // AbschlussSchreiben takes the part it writes from FBildungsGang, so the member is
        // switched to "B" for the vocational part and then to "A" for the general one. Later code
        // finds it at "A".
        a.FBildungsGang = QStringLiteral("B");
        a.AbschlussSchreiben(2, QString());
        a.FBildungsGang = QStringLiteral("A");
        a.AbschlussSchreiben(2, QString());
    }
    // True says that the comparison could be carried out, also when the oral examination was
    // refused; false is kept for missing written grades.
    return true;
}

} // namespace

// Promotion needs a sufficient practical share, no 6 and at most one 5. The three tests run in
// that order and the first that fails ends the check, so the message names one reason. Ergebnis is
// "N" until they have been passed.
void TBKPruefungsAlgorithmus::VersetzungBPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    const QString kopf = QStringLiteral("Keine Versetzung:");
    QString liste;
    if (!FFachPraktAnteilAusr) {
        liste = QStringLiteral("Fachpraktischer Anteil nicht ausreichend;");
        MeldungenAusListe(kopf, liste);
        return;
    }
    const QString ids6 = mitNoteGleich(fC0, 6);
    if (!ids6.isEmpty()) {
        auflisten(fC0, ids6, liste);
        MeldungenAusListe(kopf, liste);
        return;
    }
    const QString ids5 = mitNoteGleich(fC0, 5);
    // A single 5 is accepted without a balancing grade; two or more refuse the promotion.
    if (idAnzahl(ids5) >= 2) {
        auflisten(fC0, ids5, liste);
        MeldungenAusListe(kopf, liste);
        return;
    }
    Ergebnis = QStringLiteral("V");
    MeldungHinzu(QStringLiteral("Versetzt!"));
    // The promotion is already decided and announced here. This return merely skips the leaving
    // record below and leaves the rows in fC0 where they are.
    if (FNachprFaecherErmitteln)
        return;
    QString kern;
    for (const auto &z : fC0)
        if (IstHauptkursart(z.Kursart) &&
            (z.Fach == QLatin1String("D") || z.Fach == QLatin1String("M") || z.Fach == QLatin1String("E")))
            kern += QString::number(z.ID) + QLatin1Char(';');
    // fC1 may already hold rows, so the old count is kept: the difference shows how many subjects
    // were really moved, and the sum below starts at the first new one.
    const int vorher = fC1.Anzahl();
    FaecherVerschieben(fC0, fC1, kern);
    // Fewer or more than three rows would spoil the division by 3 below. Ergebnis stays "V" in
    // that case, but no leaving record is written.
    if (fC1.Anzahl() - vorher != 3) {
        MeldungHinzu(QStringLiteral("Deutsch, Mathematik oder Englisch fehlt"));
        return;
    }
    double summe = 0;
    for (int i = vorher; i < fC1.Anzahl(); ++i)
        summe += fC1.Zeilen[size_t(i)].Zahl(kFeldNote);
    // The average must be worse than 3 to set "5A": grades 3, 3 and 4 give 10 / 3 = 3.33 and set
    // it, while 3, 3 and 3 give exactly 3 and leave FAbgangsart as it was.
    if (summe / 3 > 3)
        FAbgangsart = QStringLiteral("5A");
    AbschlussSchreiben(1, FAbgangsart);
}

// Judges the grades in fC0 and stores the admission. B01 and B08 to B10 go on to an examination,
// so their texts speak of admission; for the other sections the same check decides the
// qualification itself and the texts say so.
bool TBKPruefungsAlgorithmus::BKZulassungPruefen()
{
    const bool b0810 = bAnlageB08B10(FBKGliederung);
    const bool pruefungstexte = b0810 || FBKGliederung == glB01;
    const QString titel =
        pruefungstexte ? QStringLiteral("Ergebnis Zulassungsprüfung") : QStringLiteral("Ergebnis");
    const QString ablehnung = pruefungstexte
                                  ? QStringLiteral("Keine Zulassung zur Prüfung:")
                                  : QStringLiteral("Kein Abschluss, keine berufliche Grundbildung");
    const QString erfolg = pruefungstexte ? QStringLiteral("Zur Prüfung zugelassen")
                                          : QStringLiteral("Abschluss, berufliche Grundbildung");

    // For B08 to B10 the caller has reset the results already and has since stored the general
    // qualification, so a further reset must not follow here.
    if (!b0810)
        BKErgebnisseZuruecksetzen(FS_ID);
    // Marks and grades of an earlier oral or final calculation are cleared in the subject rows, so
    // that they don't outlast a new admission check.
    Schreiben(
        QStringLiteral("UPDATE SchuelerBKFaecher SET MdlPruefung=?, NoteMuendlich=NULL, NoteAbschluss=NULL "
                       "WHERE Schueler_ID=?"),
        {QStringLiteral("-"), FS_ID});
    // Subjects of group 30 don't count for the admission. They are taken out of the shared fC0, so
    // what a caller evaluates afterwards, such as the Q note, works without them too.
    FaecherEntfernen(fC0, alleMit(fC0, QStringLiteral("Fachgruppe_ID"), QStringLiteral("30")));

    bool zugelassen = true;
    QString liste;
    const QString ids6 = mitNoteGleich(fC0, 6);
    if (!ids6.isEmpty()) {
        zugelassen = false;
        auflisten(fC0, ids6, liste);
    } else {
        const QString ids5 = mitNoteGleich(fC0, 5);
        const int n5 = idAnzahl(ids5);
        // The 5s are listed before it is known whether they matter; the list is shown just when
        // the admission is refused.
        auflisten(fC0, ids5, liste);
        switch (FBKGliederung) {
        case glB01:
        case glB02:
        case glB03:
        case glB06:
        case glB07:
            zugelassen = n5 <= 1;
            break;
        case glB08:
        case glB09:
        case glB10:
            // With no 5 the student passes; one 5 needs a grade of 3 or better in some subject;
            // two are too many. The practical share is tested only after that, so its message
            // appears when the grades alone would have sufficed.
            zugelassen = n5 == 0 || (n5 == 1 && NoteBisVorhanden(fC0, 3, kFeldNote));
            if (zugelassen && !FFachPraktAnteilAusr) {
                zugelassen = false;
                listenEintrag(liste, QStringLiteral("Fachpraktischer Anteil nicht ausreichend"));
            }
            break;
        default:
            break;
        }
    }

    MeldungHinzu(titel);
    MeldungHinzu(QString(26, QLatin1Char('-')));
    if (zugelassen) {
        MeldungHinzu(erfolg);
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=?, Zeugnis=? WHERE Schueler_ID=?"),
                  {QStringLiteral("+"), QStringLiteral("?"), FS_ID});
    } else {
        MeldungenAusListe(ablehnung, liste);
        // A refusal also settles the final result: Bestanden becomes "-" and the leaving kind
        // "0A". An admission leaves Zeugnis at "?", as the outcome is still open.
        Schreiben(
            QStringLiteral(
                "UPDATE SchuelerBKAbschluss SET Zulassung=?, Bestanden=?, Zeugnis=? WHERE Schueler_ID=?"),
            {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("A"), FS_ID});
        EntlassartSchreiben(QStringLiteral("0A"));
    }
    return zugelassen;
}

// Runs the step of B01 named by FBK_Modus. In mode "?" Ergebnis keeps the caller's value;
// otherwise it starts at "N" and changes only when the admission or the final calculation
// succeeds. Mode "M" thus ends with "N" even after the oral examinations were set.
void TBKPruefungsAlgorithmus::PruefungB01Ausfuehren(QString &Ergebnis)
{
    if (FBK_Modus == QLatin1String("?")) {
        MeldungHinzu(HinweisAbschlusspruefung);
        return;
    }
    Ergebnis = QStringLiteral("N");
    const bool am = FBK_Modus == QLatin1String("A") || FBK_Modus == QLatin1String("M");
    // Fewer than two written subjects stop the final and oral steps. The admission goes on without
    // this test.
    if (am && idAnzahl(bAnlageSchriftlicheIDs(fC0)) < 2) {
        MeldungHinzu(QStringLiteral("Falsche Anzahl schriftlicher Fächer"));
        return;
    }
    // Every missing one is named.
    const bool d = FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch"));
    const bool e = FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch"));
    const bool m = FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik"));
    if (!d || !e || !m)
        return;
    if (FBK_Modus == QLatin1String("A")) {
        if (BerufsabschlussB01Berechnen())
            Ergebnis = QStringLiteral("A");
    } else if (FBK_Modus == QLatin1String("M")) {
        // Old oral marks are cleared before new ones are set, or a subject whose grades no longer
        // lie apart would keep its "+".
        MuendlichePruefungenZuruecksetzen();
        BKMuendlichePruefungenFestlegen();
    } else if (FBK_Modus == QLatin1String("Z")) {
        Ergebnis = BKZulassungPruefen() ? QStringLiteral("Z") : QStringLiteral("N");
    }
}

// Splits the subjects for the shared oral check: written ones go to fC1, the others stay in fC0.
// The split is not undone here, so fC0 is incomplete afterwards.
bool TBKPruefungsAlgorithmus::BKMuendlichePruefungenFestlegen()
{
    FaecherVerschieben(fC0, fC1, bAnlageSchriftlicheIDs(fC0));
    if (fC1.Anzahl() <= 1) {
        MeldungHinzu(QStringLiteral("Falsche Anzahl schriftlicher Fächer"));
        return false;
    }
    return bAnlageMuendlicheFestlegen(*this);
}

// Works out the final grades of B01, then the vocational result and, separately from it, the
// general qualification. False is returned both for missing grades, where nothing is stored, and
// for a failed examination, whose result is stored.
bool TBKPruefungsAlgorithmus::BerufsabschlussB01Berechnen()
{
    FaecherVerschieben(fC0, fC1, bAnlageSchriftlicheIDs(fC0));
    if (fC1.Anzahl() < 2) {
        MeldungHinzu(QStringLiteral("Falsche Anzahl schriftlicher Fächer"));
        return false;
    }
    // Both tests for missing grades come before the calculation, because a 999 carried into a
    // final grade would distort it.
    if (bAnlageHatWert(fC1, QStringLiteral("NoteSchr"), 999)) {
        MeldungHinzu(QStringLiteral("Schriftliche Noten unvollständig"));
        return false;
    }
    if (bAnlageHatWert(fC1, QStringLiteral("NoteMdl"), 999)) {
        MeldungHinzu(QStringLiteral("Mündliche Noten unvollständig"));
        return false;
    }
    // The subjects are split between the two tables at this point, so the final grades have to be
    // calculated once for each.
    BKAbschlussnotenBerechnen(fC0);
    BKAbschlussnotenBerechnen(fC1);
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Abschluss-Berechnung"));
    MeldungHinzu(QString(43, QLatin1Char('-')));

    bool bestanden = true;
    QString ids5, liste;
    IDsMitVergleich(fC0, QStringLiteral("NoteAbschl"), ids5, 0, 5, QStringLiteral(">="));
    const int n5 = idAnzahl(ids5);
    if (n5 >= 2) {
        bAnlageWerteAuflisten(fC0, ids5, liste, QStringLiteral("NoteAbschl"));
        MeldungenAusListe(QStringLiteral("Kein Abschluss: "), liste);
        bestanden = false;
    } else if (n5 == 1) {
        QString bestes;
        BestesFach(fC0, QString(), bestes, 0, QString());
        // BestesFach hands over its finding in FBesteNote. The balancing grade must be better than
        // 4: 3 makes up for the single 5, 4 does not.
        if (!(FBesteNote < 4.0)) {
            bAnlageWerteAuflisten(fC0, ids5, liste, QStringLiteral("NoteAbschl"));
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach gefunden"));
            MeldungenAusListe(QStringLiteral("Kein Abschluss: "), liste);
            bestanden = false;
        }
    }
    QString schluesselB;
    int beruf;
    if (bestanden) {
        schluesselB = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/BAB"));
        beruf = 0;
        MeldungHinzu(QStringLiteral("Ergebnis: Berufsabschlussprüfung bestanden!"));
    } else {
        beruf = 1;
        MeldungHinzu(QStringLiteral("Ergebnis: Berufsabschlussprüfung nicht bestanden!"));
    }

    // German, mathematics and English are mostly written subjects: the Q note must see them.
    for (const auto &z : fC1)
        if (!fC0.Suchen(z.ID))
            fC0.Anhaengen(z);
    // The written rows have just been copied back, each guarded by its ID against a second copy.
    // Emptying fC1 leaves fC0 as the one complete set for QVermerkPruefen.
    fC1.Leeren();
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Qualifikation ermitteln"));
    MeldungHinzu(QString(43, QLatin1Char('-')));
    // Without an entry qualification nothing is decided for the general part.
    int allg = 2;
    QString code, schluesselA;
    if (FLSEntlassart.isEmpty()) {
        MeldungHinzu(QStringLiteral("Keine Eingangsqualifikation gefunden"));
    } else if (FLSEntlassart == QLatin1String("G")) {
        MeldungHinzu(QStringLiteral(
            "Mittlerer Schulabschluss mit Berechtigung zum Besuch der gym.Oberstufe schon vorhanden"));
        code = QStringLiteral("5G");
    } else {
        // From here the general part counts as achieved. Entry "F" yields "MSA-Q" with code 5G if
        // the Q note is reached and "MSA" with 5F if not; entry "D" yields "MSA" with 5F without
        // asking for the Q note.
        allg = 0;
        QString q;
        if (FLSEntlassart == QLatin1String("F")) {
            q = QVermerkPruefen() ? QStringLiteral("MSA-Q") : QStringLiteral("MSA");
            MeldungHinzu(QStringLiteral("Eingangsqualifikation: MSA"));
        } else if (FLSEntlassart == QLatin1String("D")) {
            q = QStringLiteral("MSA");
            MeldungHinzu(QStringLiteral("Eingangsqualifikation: EESA"));
        }
        MeldungHinzu(QStringLiteral("Erreichte Qualifikation: ") + q);
        if (q == QLatin1String("MSA-Q")) {
            schluesselA = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/MSAQ"));
            code = QStringLiteral("5G");
        } else if (q == QLatin1String("MSA")) {
            schluesselA = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/MSA7 "));
            code = QStringLiteral("5F");
        }
    }
    // The general outcome comes first, the vocational one second: 0 achieved, 1 missed, 2 not
    // decided. A passed student with entry "G" is thus stored with 2 and 0.
    BKAbschlussSchreiben(allg, beruf, QString(), QString(), code, schluesselB, schluesselA);
    return bestanden;
}

// The courses B02 and B07 have no examination of their own: whoever passes the admission check has
// the qualification, and just the Q note remains to be settled. A missing subject ends the routine
// before anything is written.
void TBKPruefungsAlgorithmus::PruefungB02B07Ausfuehren()
{
    const bool d = FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch"));
    const bool e = FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch"));
    const bool m = FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik"));
    // Practical work is looked up only for the class 11500. The || skips the call for other
    // classes, so they get no message about a missing subject.
    const bool fp = FFachklasse != QLatin1String("11500") ||
                    FachVorhanden(fC0, QStringLiteral("FP"), QStringLiteral("Fachpraxis"));
    if (!d || !e || !m || !fp)
        return;
    if (!BKZulassungPruefen()) {
        BKAbschlussSchreiben(1, 1, QString(), QString(), QStringLiteral("0A"), QString(), QString());
        return;
    }
    // The vocational part is written with its own key while FBildungsGang is "B". It is put back
    // to "A" before the Q note is checked and the joint record is written.
    FBildungsGang = QStringLiteral("B");
    fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/BG"));
    AbschlussSchreiben(1, QString());
    FBildungsGang = QStringLiteral("A");
    const bool mitQ = QVermerkPruefen();
    MeldungHinzu(QStringLiteral("Erreichte Qualifikation: ") +
                 (mitQ ? QStringLiteral("MSA-Q") : QStringLiteral("MSA")));
    for (const auto &s : kB02B07Schluessel)
        if (s.gliederung == FBKGliederung && s.mitQ == mitQ) {
            BKAbschlussSchreiben(0, 0, QString(), QString(), QString::fromLatin1(s.code),
                                 QString::fromLatin1(s.beruflich), QString::fromLatin1(s.allgemein));
            return;
        }
}

// Like B02 and B07 this rests on the admission check alone, but the two parts are stored by
// separate calls of AbschlussSchreiben, which work from FBildungsGang, fTeilPruefOrdKrz and
// FAbgangsart. These members must be set before each call.
void TBKPruefungsAlgorithmus::PruefungB03Ausfuehren()
{
    const bool d = FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch"));
    const bool e = FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch"));
    const bool m = FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik"));
    if (!d || !e || !m)
        return;
    if (!BKZulassungPruefen()) {
        FBildungsGang = QStringLiteral("B");
        AbschlussSchreiben(2, QString());
        FBildungsGang = QStringLiteral("A");
        AbschlussSchreiben(2, QString());
        return;
    }
    FBildungsGang = QStringLiteral("B");
    fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/BG"));
    AbschlussSchreiben(1, QString());
    FBildungsGang = QStringLiteral("A");
    QString abgang;
    if (QVermerkPruefen()) {
        MeldungHinzu(QStringLiteral("Q-Vermerk erreicht"));
        fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/MSAQ"));
        abgang = QStringLiteral("2G");
    } else {
        MeldungHinzu(QStringLiteral("Q-Vermerk nicht erreicht"));
        // The key still holds the vocational value set above. Without the Q note there is no
        // general key, so it is cleared or the vocational one would be written for the general
        // part.
        fTeilPruefOrdKrz.clear();
        abgang = QStringLiteral("2A");
    }
    // The engine writes the leaving kind of kind 1 from FAbgangsart.
    FAbgangsart = abgang;
    AbschlussSchreiben(1, FAbgangsart);
}

// Runs the step of B08, B09 or B10 named by FBK_Modus, with the same first checks as B01. Subjects
// of group 40 are dropped after the check for German, English and mathematics, so none of the
// steps below sees them.
void TBKPruefungsAlgorithmus::PruefungB08B10Ausfuehren(QString &Ergebnis)
{
    if (FBK_Modus == QLatin1String("?")) {
        MeldungHinzu(HinweisAbschlusspruefung);
        return;
    }
    Ergebnis = QStringLiteral("N");
    const bool am = FBK_Modus == QLatin1String("A") || FBK_Modus == QLatin1String("M");
    if (am && idAnzahl(bAnlageSchriftlicheIDs(fC0)) < 2) {
        MeldungHinzu(QStringLiteral("Falsche Anzahl schriftlicher Fächer"));
        return;
    }
    const bool d = FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch"));
    const bool e = FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch"));
    const bool m = FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik"));
    if (!d || !e || !m)
        return;
    FaecherEntfernen(fC0, alleMit(fC0, QStringLiteral("Fachgruppe_ID"), QStringLiteral("40")));
    if (FBK_Modus == QLatin1String("M")) {
        MuendlichePruefungenZuruecksetzen();
        MuendlichePruefungenB08B10Festlegen();
    } else if (FBK_Modus == QLatin1String("Z")) {
        // The order counts: first the reset, then the general qualification, then the admission.
        // The general one must see fC0 before the admission takes out group 30, and a later reset
        // would come after its result was stored. Ergebnis depends on the admission alone.
        BKErgebnisseZuruecksetzen(FS_ID);
        AllgemeinbildendenAbschlussErmitteln(true);
        Ergebnis = BKZulassungPruefen() ? QStringLiteral("Z") : QStringLiteral("N");
    } else if (FBK_Modus == QLatin1String("A")) {
        if (AbschlussB08B10Berechnen())
            Ergebnis = QStringLiteral("A");
    }
}

// Finds the highest general qualification the grades support, stores it and returns its leaving
// code. The levels build on each other: MSAQ needs MSA, and MSA needs EESA. A 6 rules out all
// three and gives "0A".
QString TBKPruefungsAlgorithmus::AllgemeinbildendenAbschlussErmitteln(bool MitUeberschriften)
{
    // In the final calculation the finer MSAQ test reads the final grades, before that the current
    // ones.
    const QString g = FBK_Modus == QLatin1String("A") ? QStringLiteral("NoteAbschl") : kFeldNote;
    QString kursart;
    KursartVonFach(fC0, QStringLiteral("M"), kursart);
    const bool me = kursart.startsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    KursartVonFach(fC0, QStringLiteral("E"), kursart);
    const bool ee = kursart.startsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    if (MitUeberschriften) {
        MeldungHinzu(QStringLiteral("Allgemein-bildender Abschluss"));
        MeldungHinzu(QString(29, QLatin1Char('-')));
        MeldungHinzu(me && ee ? QStringLiteral("Mathematik und Englisch als Erweiterungskurse unterrichtet")
                              : QStringLiteral("Mathematik und Englisch als Grundkurse unterrichtet"));
    }
    const QString keinAbschluss = QStringLiteral("Kein allgemein-bildender Abschluss: ");
    bool eesa = false, msa = false, msaq = false;
    QString liste;
    const QString ids6 = mitNoteGleich(fC0, 6);
    if (!ids6.isEmpty()) {
        if (MitUeberschriften) {
            auflisten(fC0, ids6, liste);
            MeldungenAusListe(keinAbschluss, liste);
        }
    } else {
        const QString ids5 = mitNoteGleich(fC0, 5);
        const int c5 = idAnzahl(ids5);
        // At most one 5 is enough for EESA. Two are accepted if a grade of 3 or better exists and
        // both mathematics and English are extension courses, that is, their course kind starts
        // with "E".
        eesa = c5 <= 1 || (c5 == 2 && NoteBisVorhanden(fC0, 3, kFeldNote) && me && ee);
        if (c5 > 2 && MitUeberschriften) {
            auflisten(fC0, ids5, liste);
            MeldungenAusListe(keinAbschluss, liste);
        }
        // MSA asks for both extension courses and at most one 5. So two balanced 5s end at EESA,
        // as does a single 5 with one of the two subjects in a basic course.
        msa = eesa && c5 <= 1 && me && ee;
    }
    if (msa) {
        // Looked at on copies: the working set stays whole for the admission and the average
        // that follow.
        TFachTabelle rest;
        const TFachTabelle kern = bAnlageKernfaecher(fC0, &rest);
        if (AnzahlUnter(kern, 3, g) == 3) {
            msaq = true;
        } else {
            const int h = AnzahlUnter(kern, 4, g);
            const int f = AnzahlUnter(rest, 4, g);
            // If not all three main subjects meet the limit of 3, the limit of 4 decides: all
            // three meeting it need more than two further subjects that do, so two are too few;
            // with just two meeting it, a main subject must have a grade up to 2.
            msaq = (h == 3 && f > 2) || (h == 2 && NoteBisVorhanden(kern, 2, g));
        }
    }
    const QString abschnitt = bAnlageAbschnittNr(FBKGliederung);
    QString code, meldung, schluessel;
    if (msaq) {
        code = QStringLiteral("0G");
        meldung = QStringLiteral("Allgemein-bildender Abschluss: MSAQ");
        schluessel = QStringLiteral("APO-BK-15/%1/MSA_Q").arg(abschnitt);
    } else if (msa) {
        code = QStringLiteral("0F");
        meldung = QStringLiteral("Allgemein-bildender Abschluss: MSA");
        schluessel = QStringLiteral("APO-BK-15/%1/MSA").arg(abschnitt);
    } else if (eesa) {
        code = QStringLiteral("0D");
        meldung = QStringLiteral("Allgemein-bildender Abschluss: EESA");
        schluessel = QStringLiteral("APO-BK-15/%1/EESA").arg(abschnitt);
    } else {
        code = QStringLiteral("0A");
        meldung = QStringLiteral("Kein Allgemein-bildender Abschluss");
    }
    // Both parts are passed as 2, not decided: this stores the code, the key and the message
    // without fixing the outcome of the examination.
    BKAbschlussSchreiben(2, 2, QString(), meldung, code, QString(), schluessel);
    MeldungHinzu(QStringLiteral(" "));
    return code;
}

bool TBKPruefungsAlgorithmus::MuendlichePruefungenB08B10Festlegen()
{
    FaecherVerschieben(fC0, fC1, bAnlageSchriftlicheIDs(fC0));
    return bAnlageMuendlicheFestlegen(*this);
}

// Calculates the final result from the average of the written examination grades. False means that
// grades are missing; a failed examination returns true, and its outcome is in the stored record.
bool TBKPruefungsAlgorithmus::AbschlussB08B10Berechnen()
{
    // These tests must precede the general qualification, which already writes to the database.
    if (bAnlageHatWert(fC0, QStringLiteral("NoteSchr"), 999)) {
        MeldungHinzu(QStringLiteral("Schriftliche Noten unvollständig"));
        return false;
    }
    if (bAnlageHatWert(fC0, QStringLiteral("NoteAbschl"), 999)) {
        MeldungHinzu(QStringLiteral("Abschlussnoten unvollständig"));
        return false;
    }
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Abschluss-Berechnung"));
    MeldungHinzu(QString(43, QLatin1Char('-')));
    QString code = AllgemeinbildendenAbschlussErmitteln(false);

    // The written rows are copied, not moved as in the oral step, so fC0 keeps the full set.
    TFachTabelle schriftlich;
    for (const auto &z : fC0)
        if (z.IstSchriftlich == QLatin1String("+"))
            schriftlich.Anhaengen(z);
    const double avg = BKDurchschnittBerechnen(schriftlich, 0, false, QStringLiteral("NoteSchr"));
    // An average of exactly 4 still passes.
    const bool bestanden = avg <= 4;
    QString meldung;
    if (bestanden) {
        meldung = QStringLiteral("Prüfung bestanden");
        // A passed examination turns the leading 0 of the general code into 5: "0F" becomes "5F"
        // and "0A" becomes "5A". After a failed one the code stays as it was found.
        const int i = int(code.indexOf(QLatin1Char('0')));
        if (i >= 0)
            code[i] = QLatin1Char('5');
    } else {
        meldung =
            QStringLiteral("Prüfung nicht bestanden (Durchschnitt der schriftlichen Prüfungsnoten > 4)");
    }
    const QString schluesselB = QStringLiteral("APO-BK-15/%1/BK/BAB").arg(bAnlageAbschnittNr(FBKGliederung));
    const int teil = bestanden ? 0 : 1;
    BKAbschlussSchreiben(teil, teil, QString(), meldung, code, schluesselB, QString());
    return true;
}

} // namespace rules
