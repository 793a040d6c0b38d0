// The rules of annex A and the first school-leaving qualification.

#include <QStringList>
#include <cmath>

#include "core/util/schoolfunctions.h"
#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

namespace {

// IDs travel as one string joined by semicolons. Empty parts are dropped, so an empty string gives
// an empty list and size() can be used as a count: "12;15" yields 2, "" yields 0.
QStringList bkAnlAIds(const QString &ids)
{
    return ids.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Puts the separator in front of each ID except the first, so adding 12 and then 15 gives "12;15"
// with no stray semicolon at either end.
void bkAnlAIdAnhaengen(QString &ids, int id)
{
    if (!ids.isEmpty())
        ids += QLatin1Char(';');
    ids += QString::number(id);
}

} // namespace

// --- leaving certificate of the vocational school ---------------------------------------------------

void TBKPruefungsAlgorithmus::BerufsschulabschlussPruefen(QString &Ergebnis)
{
    // Starts from failure, so the early return below leaves "N". The result turns to "A" only
    // after the qualification has been written.
    Ergebnis = QStringLiteral("N");
    QString ids30;
    // Subjects of group 30 are parked in fC1 so that neither the count of fives and sixes nor the
    // average sees them. ids30 must be kept until the end, because both exits use it to move the
    // same rows back.
    IDsMitWert(fC0, QStringLiteral("Fachgruppe_ID"), ids30, 0, QStringLiteral("30"));
    FaecherVerschieben(fC0, fC1, ids30);

    QString ids6, ids5, liste, item;
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids6, -1, 6, QStringLiteral("="));
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids5, -1, 5, QStringLiteral("="));
    // One 6 is enough to fail, whereas fives fail from the second one on: a single 5 passes, two
    // do not.
    if (!ids6.isEmpty() || bkAnlAIds(ids5).size() >= 2) {
        MeldungHinzu(QStringLiteral("Ergebnis:"));
        // When there is a 6, just the sixes are listed as the reason; fives are named only if they
        // alone caused the failure.
        for (const QString &id : bkAnlAIds(ids6.isEmpty() ? ids5 : ids6)) {
            NoteInFachText(fC0, id.toInt(), item);
            AnhaengenWennFehlt(item, liste);
        }
        MeldungenAusListe(QStringLiteral("Kein Abschluss:"), liste);
        // AbschlussSchreiben is called once with the member at "B" and once at "A". The order
        // matters for what follows, because FBildungsGang keeps the last value, "A", after the
        // return.
        FBildungsGang = QStringLiteral("B");
        AbschlussSchreiben(2, QString());
        FBildungsGang = QStringLiteral("A");
        AbschlussSchreiben(2, QString());
        FaecherVerschieben(fC1, fC0, ids30);
        return;
    }

    // Must run while the group 30 subjects are still in fC1, otherwise their grades would enter
    // the average.
    const double avg = BKDurchschnittBerechnen(fC0, 0, false, QStringLiteral("Note"));
    QString text;
    DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, avg);
    MeldungHinzu(QStringLiteral("Ergebnis:"));
    MeldungHinzu(
        QStringLiteral("%1 (Durchschnittsnote %2)").arg(QStringLiteral("Berufsschulabschluss"), text));
    FBildungsGang = QStringLiteral("A");
    FBerufsabschluss = true;
    // Written as soon as the grades pass, before the level of the general qualification is
    // decided, since that level does not affect it.
    Schreiben(QStringLiteral("update Schueler set Berufsabschluss=? where ID=?"),
              {QStringLiteral("+"), FS_ID});
    // Adapted like the general keys of this rule, so an older regulation gets keys of one version.
    const QString schluesselB = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-FK/BSA_EESA"));

    const bool b1 = ReferenzniveauErreicht(QStringLiteral("B1"));
    const bool f = FBAP_Vorhanden;
    const QString eesa = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-FK/EESA"));
    const QString grundDsn = QStringLiteral("Durchschnittsnote");
    const QString grundBap = QStringLiteral("Keine Berufsabschlussprüfung");
    // The tests run from strict to loose, so each branch may rely on the earlier ones having
    // failed. With B1 and the exam, 2.5 gives "3G", 2.8 gives "3F" and 3.1 falls through to "3D".
    // Swapping the first two would let 2.4 end up as "3F".
    if (b1 && f && avg <= 2.5) {
        BKAbschlussSchreiben(0, 0, QString(), QStringLiteral("Zusatzqualifikation FOR mit Q.V."),
                             QStringLiteral("3G"), schluesselB,
                             SchluesselAnpassen(QStringLiteral("APO-BK-15/A-FK/FGO_MSAQ")));
    } else if (b1 && f && avg <= 3.0) {
        BKAbschlussSchreiben(0, 0, QString(), QStringLiteral("Zusatzqualifikation FOR ohne Q.V."),
                             QStringLiteral("3F"), schluesselB,
                             SchluesselAnpassen(QStringLiteral("APO-BK-15/A-FK/MSA")));
    } else if (b1) {
        // If f is true here, the average must be above 3.0, because the two branches before would
        // have caught anything better. That is why f alone is enough to choose between the two
        // reasons.
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("3D"), schluesselB, eesa);
        MeldungHinzu(
            QStringLiteral("Erweiterter Erster Schulabschluss, keine weitere Zusatzqualifikation (Grund: %1)")
                .arg(f ? grundDsn : grundBap));
    } else if (f && avg <= 2.5) {
        // Without B1 the average no longer changes what is stored: this branch and the next two
        // pass the same code and keys. They differ in the message, which tells the pupil what
        // proof of English could still bring.
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("3D"), schluesselB, eesa);
        MeldungHinzu(
            QStringLiteral("Erweiterter Erster Schulabschluss, bei Nachweis der notwendigen "
                           "Englischkenntnisse ist Mittlerer Schulabschluss mit Berechtigung zum Besuch der "
                           "gymn. Oberstufe möglich!"));
    } else if (f && avg <= 3.0) {
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("3D"), schluesselB, eesa);
        MeldungHinzu(QStringLiteral("Erweiterter Erster Schulabschluss, bei Nachweis der notwendigen "
                                    "Englischkenntnisse ist Mittlerer Schulabschluss möglich!"));
    } else {
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("3D"), schluesselB, eesa);
        MeldungHinzu(QStringLiteral("Erster Schulabschluss, keine weitere Zusatzqualifikation (Grund: %1)")
                         .arg(f ? grundDsn : grundBap));
    }
    Ergebnis = QStringLiteral("A");
    // Undoes the parking from the start, so fC0 holds the group 30 subjects again when the caller
    // goes on.
    FaecherVerschieben(fC1, fC0, ids30);
}

// --- vocational preparation -------------------------------------------------------------------------

void TBKPruefungsAlgorithmus::AnforderungenVBGPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("A");
    if (fC0.Leer()) {
        MeldungHinzu(QStringLiteral("Zu wenig Fächer"));
        return;
    }
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Anforderungen erfüllt?"));
    MeldungHinzu(QString(67, QLatin1Char('-')));
    QString ids6, ids5, liste, item;
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids6, -1, 6, QStringLiteral("="));
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids5, -1, 5, QStringLiteral("="));
    const QString kopf = QStringLiteral("Anforderungen des Bildungsganges nicht erfüllt:");
    // Captures by reference: besides printing the subjects, it sets Ergebnis to "N", and the test
    // after the two calls depends on that.
    auto ausgeben = [&](const QString &ids) {
        for (const QString &id : bkAnlAIds(ids)) {
            NoteInFachText(fC0, id.toInt(), item);
            AnhaengenWennFehlt(item, liste);
        }
        MeldungenAusListe(kopf, liste);
        Ergebnis = QStringLiteral("N");
    };
    // Sixes take priority over fives. One 5 alone calls neither branch and leaves the result at
    // "A"; two fives trigger the second.
    if (!ids6.isEmpty())
        ausgeben(ids6);
    else if (bkAnlAIds(ids5).size() > 1)
        ausgeben(ids5);
    // Failing the course ends the check here, so the first school-leaving qualification is not
    // calculated at all.
    if (Ergebnis == QLatin1String("N")) {
        BKAbschlussSchreiben(1, 1, QString(), QString(), QStringLiteral("0A"), QString(), QString());
        return;
    }
    const QString schluesselB = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-VBG/BSP"));
    MeldungHinzu(
        QStringLiteral("Anforderungen des Bildungsganges erfüllt! Eingangsvoraussetzung für BGJ erfüllt!"));
    FBildungsGang = QStringLiteral("A");
    QString esa;
    // The course itself is already passed at this point, so the outcome in esa changes just the
    // general part: the first argument below is 0 with "1B" if it was reached and 1 with "1A" if
    // not, while the second stays 0. The call may also move English from fC0 to fC1.
    ErsterSchulabschlussBerechnen(esa);
    if (esa == QLatin1String("A"))
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("1B"), schluesselB,
                             SchluesselAnpassen(QStringLiteral("APO-BK-15/A-VBG/HSA")));
    else
        BKAbschlussSchreiben(1, 0, QString(), QString(), QStringLiteral("1A"), schluesselB, QString());
}

// --- first school-leaving qualification --------------------------------------------------------------

void TBKPruefungsAlgorithmus::ErsterSchulabschlussBerechnen(QString &Ergebnis)
{
    // All early returns rely on this "N". The four subjects are checked in order and the first
    // missing one ends the method, before any heading has been printed.
    Ergebnis = QStringLiteral("N");
    if (!FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch")) ||
        !FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch")) ||
        !FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik")) ||
        !FachVorhanden(fC0, QStringLiteral("PK"), QStringLiteral("Politik")))
        return;
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Berechnung der allgemeinen Qualifikation (Erster Schulabschluss)"));
    MeldungHinzu(QString(109, QLatin1Char('-')));
    QString idsNW;
    // Science is looked up by its group instead of a subject code, so one subject marked "NW" is
    // enough, whichever it is.
    IDsMitWert(fC0, QStringLiteral("FachgruppeIntern2"), idsNW, 0, QStringLiteral("NW"));
    if (idsNW.isEmpty()) {
        MeldungHinzu(QStringLiteral("Naturwissenschaftliches Fach fehlt"));
        return;
    }
    QString idE;
    // BestesFach reports the grade through the member FBesteNote, which has to be read before the
    // next call replaces it.
    BestesFach(fC0, QStringLiteral("Fach"), idE, -1, QStringLiteral("E"));
    // English worse than 4 is taken out of fC0 so that it does not pull down the average. It is
    // not moved back here, so callers find it in fC1 afterwards.
    if (FBesteNote > 4)
        FaecherVerschieben(fC0, fC1, idE);

    const double avg = BKDurchschnittBerechnen(fC0, 3, false, QStringLiteral("Note"));
    QString text, textFHR;
    DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, avg);
    // The same average goes into both pairs of fields; just the text of the first is used in the
    // message below.
    DurchschnittSchreiben(QStringLiteral("DurchschnittsnoteFHR"), QStringLiteral("DSN_FHR_Text"), textFHR,
                          avg);

    // Joins the lookup and the read of FBesteNote in one step, so that the chain below cannot pick
    // up a grade left by an earlier lookup.
    auto beste = [this](const TFachTabelle &t, const QString &feld, const QString &wert) {
        QString id;
        BestesFach(t, feld, id, -1, wert);
        return FBesteNote;
    };
    QString grund;
    // Stops at the first reason found. With a 5 in both German and mathematics, only German is
    // reported.
    if (avg > 4)
        grund = QStringLiteral("Durchschnittsnote schlechter als 4");
    else if (beste(fC0, QStringLiteral("Fach"), QStringLiteral("D")) > 4)
        grund = QStringLiteral("Deutsch schlechter als 4");
    else if (beste(fC0, QStringLiteral("Fach"), QStringLiteral("PK")) > 4)
        grund = QStringLiteral("Politik schlechter als 4");
    else if (beste(fC0, QStringLiteral("Fach"), QStringLiteral("M")) > 4)
        grund = QStringLiteral("Mathematik schlechter als 4");
    else {
        // A filled fC1 is taken as the sign that English was moved there above. The method
        // therefore needs fC1 to be free of other rows on entry, or English would be searched in
        // the wrong table.
        const double e = beste(fC1.Leer() ? fC0 : fC1, QStringLiteral("Fach"), QStringLiteral("E"));
        const double nw = beste(fC0, QStringLiteral("FachgruppeIntern2"), QStringLiteral("NW"));
        // English and science can make up for each other: English 5 with science 3 passes, 5 in
        // both fails. The best science subject counts.
        if (e > 4 && nw > 4)
            grund = QStringLiteral("Englisch und naturwissenschaftliches Fach schlechter als 4");
    }
    MeldungHinzu(QStringLiteral("Ergebnis:"));
    if (!grund.isEmpty()) {
        MeldungHinzu(QStringLiteral("Erster Schulabschluss nicht erreicht:"));
        MeldungHinzu(grund);
        return;
    }
    Ergebnis = QStringLiteral("A");
    MeldungHinzu(QStringLiteral("%1 (Durchschnittsnote %2)")
                     .arg(QStringLiteral("Erster Schulabschluss erreicht!"), text));
}

// --- basic vocational training ----------------------------------------------------------------------

void TBKPruefungsAlgorithmus::BeruflicheGrundbildungPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("A");
    // Here the group 30 rows are deleted from fC0, not parked in fC1, so they are gone for
    // whatever runs after this method.
    std::erase_if(fC0.Zeilen, [](const TFachZeile &z) { return z.Fachgruppe_ID == 30; });
    if (fC0.Leer()) {
        MeldungHinzu(QStringLiteral("Zu wenig Fächer"));
        return;
    }
    if (!FachVorhanden(fC0, QStringLiteral("D"), QStringLiteral("Deutsch")) ||
        !FachVorhanden(fC0, QStringLiteral("E"), QStringLiteral("Englisch")) ||
        !FachVorhanden(fC0, QStringLiteral("M"), QStringLiteral("Mathematik")))
        return;
    MeldungHinzu(QStringLiteral(" "));
    MeldungHinzu(QStringLiteral("Anforderungen erfüllt?"));
    MeldungHinzu(QString(67, QLatin1Char('-')));

    // The final grades decide; without them (a promotion run, or one still missing) there is
    // nothing to decide on, and an average over them would be meaningless.
    QString idsDME;
    // Collects German, mathematics and English only where the course type counts as a main course.
    // These IDs serve twice: for the completeness check and for the average further down.
    for (const auto &z : fC0)
        if ((z.Fach == QLatin1String("D") || z.Fach == QLatin1String("M") || z.Fach == QLatin1String("E")) &&
            IstHauptkursart(z.Kursart))
            bkAnlAIdAnhaengen(idsDME, z.ID);
    for (const QString &id : bkAnlAIds(idsDME)) {
        const TFachZeile *z = fC0.Suchen(id.toInt());
        // The presence test has to come first, as the value is read right after it. 999 and values
        // of 0 or less are treated like a missing grade. Passing this loop is what allows the sum
        // below to read NoteAbschl without testing again.
        if (!z->NoteAbschl || *z->NoteAbschl == 999 || *z->NoteAbschl <= 0) {
            MeldungHinzu(QStringLiteral("Abschlussnoten unvollständig"));
            Ergebnis = QStringLiteral("N");
            return;
        }
    }

    QString ids6, ids5, liste, item;
    // Unlike the other checks in this file, this one compares the final grade, NoteAbschl, and not
    // Note.
    IDsMitVergleich(fC0, QStringLiteral("NoteAbschl"), ids6, -1, 6, QStringLiteral("="));
    IDsMitVergleich(fC0, QStringLiteral("NoteAbschl"), ids5, -1, 5, QStringLiteral("="));
    const QString kopf = QStringLiteral("Anforderungen des Bildungsganges nicht erfüllt:");
    // An empty string means passed. Sixes win over fives, and fives count from two: with "7" in
    // ids5 and no sixes the result is empty, with "7;9" it is "7;9".
    const QString fehl = !ids6.isEmpty() ? ids6 : (bkAnlAIds(ids5).size() > 1 ? ids5 : QString());
    if (!fehl.isEmpty()) {
        for (const QString &id : bkAnlAIds(fehl)) {
            NoteInFachText(fC0, id.toInt(), item);
            AnhaengenWennFehlt(item, liste);
        }
        MeldungenAusListe(kopf, liste);
        Ergebnis = QStringLiteral("N");
        BKAbschlussSchreiben(1, 1, QString(), QString(), QStringLiteral("0A"), QString(), QString());
        return;
    }

    // This branch leaves before the average is calculated, so its qualification does not depend on
    // the grades in the three main subjects.
    if (FBKGliederung == glB06) {
        MeldungHinzu(QStringLiteral("Allgemeine Qualifikation: EESA"));
        BKAbschlussSchreiben(0, 0, QString(), QString(), QStringLiteral("4D"),
                             QStringLiteral("APO-BK-15/B/BK_EESA"), QStringLiteral("APO-BK-15/B/EESA"));
        MeldungHinzu(QStringLiteral("Berufliche Grundbildung erreicht!"));
        return;
    }

    MeldungHinzu(QStringLiteral("Berufliche Grundbildung erreicht!"));
    FBildungsGang = QStringLiteral("A");
    // From here on the three subjects are found in fC1, which is why the sum searches there. They
    // are not moved back.
    FaecherVerschieben(fC0, fC1, idsDME);
    double summe = 0;
    for (const QString &id : bkAnlAIds(idsDME))
        if (const TFachZeile *z = fC1.Suchen(id.toInt()))
            summe += *z->NoteAbschl;
    // Cuts off after one decimal instead of rounding: grades 2, 3 and 3 give 2.66… and become 2.6.
    // The tiny addition keeps a value that is a hair below a full tenth through floating-point
    // error from losing that tenth. The divisor is fixed, so it fits exactly one row for each of
    // the three subjects.
    const double avg = std::floor(summe / 3.0 * 10.0 + 1e-9) / 10.0;
    QString text, textFHR;
    DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, avg);
    DurchschnittSchreiben(QStringLiteral("DurchschnittsnoteFHR"), QStringLiteral("DSN_FHR_Text"), textFHR,
                          avg);
    QString schluesselA, code;
    // Compares the shortened average: a sum of 9 gives 3.0 and the higher level, a sum of 10 gives
    // 3.3 and the lower one.
    if (avg <= 3) {
        MeldungHinzu(QStringLiteral("Allgemeine Qualifikation: MSA"));
        schluesselA = QStringLiteral("APO-BK-11/A-BG/FOR");
        code = QStringLiteral("2F");
    } else {
        MeldungHinzu(QStringLiteral("Allgemeine Qualifikation: EESA"));
        schluesselA = QStringLiteral("APO-BK-11/A-BG/SI");
        code = QStringLiteral("2D");
    }
    const QString schluesselB = FBKGliederung == glA06 ? QStringLiteral("APO-BK-11/A-BG/BG") : QString();
    BKAbschlussSchreiben(0, 0, QString(), QString(), code, schluesselB, schluesselA);
}

// --- training for young people without a training place -----------------------------------------------

void TBKPruefungsAlgorithmus::AnforderungenJOAPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    QString ids6, ids5, liste, item;
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids6, -1, 6, QStringLiteral("="));
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids5, -1, 5, QStringLiteral("="));
    // The same limit as in the other checks, put positively: no 6 and at most one 5.
    const bool erfuellt = ids6.isEmpty() && bkAnlAIds(ids5).size() < 2;
    int beruf;
    QString schluesselB;
    if (erfuellt) {
        MeldungHinzu(QStringLiteral("Anforderungen des Bildungsganges erfüllt!"));
        beruf = 0;
        schluesselB = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-JOA/BK"));
    } else {
        for (const QString &id : bkAnlAIds(ids6.isEmpty() ? ids5 : ids6)) {
            NoteInFachText(fC0, id.toInt(), item);
            AnhaengenWennFehlt(item, liste);
        }
        MeldungenAusListe(QStringLiteral("Anforderungen des Bildungsganges nicht erfüllt:"), liste);
        beruf = 1;
    }
    FBildungsGang = QStringLiteral("A");
    // The first argument for the final write depends on the year: 2 in year "01", and in year "02"
    // 0 or 1 depending on the qualification. In any other year it stays 0 and both code and
    // schluesselA stay empty.
    int allg = 0;
    QString schluesselA, code;
    if (FJahrgang == QLatin1String("01")) {
        allg = 2;
        schluesselA = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-JOA/V11"));
    } else if (FJahrgang == QLatin1String("02")) {
        QString esa;
        // Calculated only if the course was passed. Otherwise esa stays empty and the else branch
        // below applies, as it does when the calculation ends with "N".
        if (erfuellt)
            ErsterSchulabschlussBerechnen(esa);
        if (esa == QLatin1String("A")) {
            schluesselA = SchluesselAnpassen(QStringLiteral("APO-BK-15/A-JOA/HSA"));
            code = QStringLiteral("1B");
        } else {
            allg = 1;
            code = QStringLiteral("1A");
        }
    }
    BKAbschlussSchreiben(allg, beruf, QString(), QString(), code, schluesselB, schluesselA);
}

// --- training preparation ------------------------------------------------------------------------------

void TBKPruefungsAlgorithmus::AnforderungenAVPruefen(QString &Ergebnis)
{
    // Runs before the checks, so the early return for missing mathematics also comes after the
    // reset.
    BKErgebnisseZuruecksetzen(FS_ID);
    Ergebnis = QStringLiteral("N");
    QString idsM;
    IDsHauptkurse(fC0, QStringLiteral("Fach"), idsM, QStringLiteral("M"));
    if (idsM.isEmpty()) {
        MeldungHinzu(QStringLiteral("Mathematik fehlt"));
        return;
    }
    // English and science main courses and everything in group 30 are left out of the grade count.
    // The IDs are collected first and moved after the loop, because moving rows during it would
    // change the table being walked.
    QString beiseite;
    for (const auto &z : fC0) {
        const bool haupt = IstHauptkursart(z.Kursart);
        if ((haupt && (z.Fach == QLatin1String("E") || z.FachgruppeIntern2 == QLatin1String("NW"))) ||
            z.Fachgruppe_ID == 30)
            bkAnlAIdAnhaengen(beiseite, z.ID);
    }
    FaecherVerschieben(fC0, fC1, beiseite);

    const int c5 = AnzahlMitWert(fC0, QStringLiteral("Note"), QStringLiteral("5"));
    const int c6 = AnzahlMitWert(fC0, QStringLiteral("Note"), QStringLiteral("6"));
    m_avPosten.clear();
    // The first 5 is free, each further 5 and each 6 counts. One 5 gives 0 and passes at once; two
    // fives, or one 5 with one 6, give 1 and go on to the compensation steps.
    if (std::max(c5 - 1, 0) + c6 == 0) {
        m_avPosten = QStringLiteral("Keine Note schlechter als 4");
        AVErgebnisSchreiben(true);
        Ergebnis = QStringLiteral("A");
        return;
    }

    QString ids;
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids, -1, 4, QStringLiteral(">"));
    // Forgives one subject: the first one worse than 4 goes to fC2 and the loop ends. Mathematics
    // is skipped because it has its own compensation below. The row is copied before it is
    // deleted, since z points into fC0.
    for (const QString &id : bkAnlAIds(ids)) {
        const TFachZeile *z = fC0.Suchen(id.toInt());
        if (z && z->Fach != QLatin1String("M")) {
            fC2.Anhaengen(*z);
            fC0.Loeschen(z->ID);
            break;
        }
    }
    // This pointer refers to a row inside fC0, so it is fetched after the deletion above and must
    // not be used after the next one.
    const TFachZeile *mathe = nullptr;
    for (const auto &z : fC0)
        if (z.Fach == QLatin1String("M") && IstHauptkursart(z.Kursart)) {
            mathe = &z;
            break;
        }
    if (mathe && mathe->Zahl(QStringLiteral("Note")) > 4) {
        // The science subjects were set aside above; they are the ones that can compensate.
        const TFachZeile *ausgleich = nullptr;
        // Science main courses are in fC1 by now, while science rows of other course types are
        // still in fC0, so both tables are searched. A subject compensates with a grade above 0
        // and below 5 and at least the weekly hours of mathematics: for mathematics with 4 hours,
        // a 4 in a 4-hour subject is enough, in a 3-hour subject it is not.
        for (const TFachTabelle *t : {&fC0, &fC1}) {
            for (const auto &z : *t) {
                const double n = z.Zahl(QStringLiteral("Note"));
                if (z.FachgruppeIntern2 == QLatin1String("NW") && n > 0 && n < 5 &&
                    z.Wochenstd >= mathe->Wochenstd) {
                    ausgleich = &z;
                    break;
                }
            }
            if (ausgleich)
                break;
        }
        if (ausgleich) {
            MeldungHinzu(QStringLiteral("Nicht ausreichende Leistung in Mathematik, Ausgleichsfach %1 (mit "
                                        "gleichem Stundenumfang)")
                             .arg(ausgleich->Fachname));
            // The ID is saved first because the row mathe points to is about to be deleted.
            const int mid = mathe->ID;
            fC2.Anhaengen(*mathe);
            fC0.Loeschen(mid);
        }
    }
    // Asks again after the removals, so what is left decides. Example: fives in German and
    // mathematics and a 3 in science with equal hours. German is forgiven, mathematics is
    // compensated, no ID remains and the result is "A".
    IDsMitVergleich(fC0, QStringLiteral("Note"), ids, -1, 4, QStringLiteral(">"));
    QString item;
    for (const QString &id : bkAnlAIds(ids)) {
        WertInFachText(fC0, id.toInt(), item, QStringLiteral("Note"));
        AnhaengenWennFehlt(item, m_avPosten);
    }
    Ergebnis = ids.isEmpty() ? QStringLiteral("A") : QStringLiteral("N");
    AVErgebnisSchreiben(Ergebnis == QLatin1String("A"));
}

// Prints the collected entries and stores the matching qualification. The caller has to fill
// m_avPosten beforehand; the list serves as reasons after a failure and as an explanation after a
// pass.
void TBKPruefungsAlgorithmus::AVErgebnisSchreiben(bool Erreicht)
{
    MeldungHinzu(QStringLiteral("Ergebnis:"));
    if (Erreicht) {
        MeldungenAusListe(
            QStringLiteral(
                "Erster Schulabschluss und berufliche Kenntnisse, Fähigkeiten und Fertigkeiten erreicht!"),
            m_avPosten);
        BKAbschlussSchreiben(0, 0, QStringLiteral("1A"), QString(), QStringLiteral("1B"),
                             QStringLiteral("APO-BK-15/A-AV/BK"), QStringLiteral("APO-BK-15/A-AV/ESA"));
    } else {
        MeldungenAusListe(QStringLiteral("Erster Schulabschluss nicht erreicht:"), m_avPosten);
        BKAbschlussSchreiben(1, 1, QString(), QString(), QStringLiteral("0A"), QString(), QString());
    }
    // The list is a member and outlives the call, so it is emptied here to keep these entries out
    // of a later output.
    m_avPosten.clear();
}

} // namespace rules
