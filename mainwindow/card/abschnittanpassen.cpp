/*
 * Turns the facts of a student's term into a map from object names to control states: visibility,
 * captions, write protection and text colour. The functions read nothing but the struct passed in
 * and touch no widget, so the same input gives the same map. One builds the map for the term page,
 * one for the columns of the grade grid, and the third picks the filter for the grade list. A
 * control that no rule decides gets no entry.
 */
#include "mainwindow/card/abschnittanpassen.h"

#include <QColor>
#include <initializer_list>

#include "core/util/schoolfunctions.h"
#include "students/abschnittsfelder.h"

namespace mainwindow {

namespace {

bool in(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

void sicht(TLayoutZustand &z, const char *name, bool an)
{
    // Indexing creates the entry when the name is new, so a rule may set visibility here and
    // another the caption of the same control.
    z[QString::fromLatin1(name)].visible = an;
}

} // namespace

TLayoutZustand AbschnittSeiteAnpassen(const TAbschnittSeitenEingabe &e)
{
    TLayoutZustand z;
    // 1: tick-box competences by the class
    sicht(z, "tsAnkreuzzeugnisse", e.Ankreuzzeugnisse);
    bool fachpruefung = false;

    // 2: which absence mode applies to the term
    int typModus = e.FehlzeitenModusS1, summenModus = e.FehlzeitenModusS2;
    // For these school forms one mode governs both buttons. With S1=0 and S2=1 a "SI" term gets 0
    // for both: btnFehlStd shows and the sum button stays hidden. School forms in neither list
    // keep the two modes apart, and the same values show both buttons.
    if (in(e.SF, {sfGE, sfGY, sfWB, sfSK, sfGM, sfPS})) {
        typModus = summenModus =
            e.SekStufeDetail == QLatin1String("SI") ? e.FehlzeitenModusS1 : e.FehlzeitenModusS2;
    } else if (in(e.SF, {sfBK, sfSB})) {
        typModus = summenModus =
            e.SekStufeKomplett == QLatin1String("SII-BK") ? e.FehlzeitenModusS1 : e.FehlzeitenModusS2;
        // Set in this branch alone, so the choice for the vocational examination stays hidden at
        // other school forms, whatever their Gliederung.
        fachpruefung = e.Gliederung == QLatin1String("B08") || e.Gliederung == QLatin1String("B09") ||
                       e.Gliederung == QLatin1String("B10");
    }
    sicht(z, "btnFehlStd", typModus == 0);
    sicht(z, "btnFehlStundenSummeAuSFehlzeiten", summenModus == 1);
    sicht(z, "cbxFachprAusrAktAb", fachpruefung);

    // 4: the absence limit
    const bool ueber = FehlstundenGrenzeErreicht(e.SumFehlStd, e.FehlstundenGrenzwert);
    TControlZustand &sum = z[QStringLiteral("edSumFehlStd")];
    // Written in both cases: below the limit the map carries an invalid colour and normal weight,
    // which states the plain look explicitly.
    sum.textColor = ueber ? QColor(Qt::red) : QColor();
    sum.bold = ueber;
    sicht(z, "lblUeberFehlStundenGrenze", ueber);

    // 10: always
    sicht(z, "chbxAbschlIstPrognose",
          in(e.SF, {sfGE, sfSK, sfGM, sfPS}) &&
              (e.ASDJahrgang == QLatin1String("09") || e.ASDJahrgang == QLatin1String("10")));
    // With two terms a year, Abschnitt 2 is the last one and Abschnitt 1 is not.
    const bool letzter = e.Abschnitt == e.AbschnitteProJahr;
    sicht(z, "lblNoteneingabeGesperrt", e.Gesperrt);
    if (e.SekStufe == QLatin1String("Pr")) {
        // a primary term has grades only, never the upper school's points
        sicht(z, "rbNoten", false);
        sicht(z, "rbPunkte", false);
        // 5b: the remark memos of the primary term
        z[QStringLiteral("mmoEmpfFOrtsAktHJPr")].readOnly =
            !(e.ASDJahrgang == QLatin1String("04") && e.Abschnitt == 1);
        z[QStringLiteral("mmoPrBemFSP")].readOnly = !e.HatFoerderschwerpunkt;
        z[QStringLiteral("mmoSISIIBemFSP")].readOnly = !e.HatFoerderschwerpunkt;
        // The promotion remark can be written only in the last term of the year.
        z[QStringLiteral("mmoPrBemVersetzung")].readOnly = !letzter;
        // 5d
        z[QStringLiteral("lblPrBemFSP")].caption = e.Lernstandsbericht
                                                       ? QStringLiteral("Bemerkung Deutschförderung")
                                                       : QStringLiteral("Bemerkung Förderschwerpunkt");
        z[QStringLiteral("lblPrBemVersetzung")].caption = e.Lernstandsbericht
                                                              ? QStringLiteral("Beschluss Klassenkonferenz")
                                                              : QStringLiteral("Bemerkung Versetzung");
        // A primary term ends here, so its map holds no entries for the focus box, the averages or
        // the promotion commands set below.
        return z;
    }

    // 6a: the focus box at secondary schools from grade 7 on
    const int nr = JahrgangAlsZahl(e.ASDJahrgang);
    // A Gliederung beginning with "R" counts at any school form, "***" only at sfR and sfSR.
    // Either way the grade must be above 6: grade 7 shows the box, grade 6 hides it.
    sicht(
        z, "laySchwerpunkt",
        (e.Gliederung.startsWith(u'R') || (in(e.SF, {sfR, sfSR}) && e.Gliederung == QLatin1String("***"))) &&
            nr > 6);
    // 6b
    const bool bk = in(e.SF, {sfBK, sfSB});
    for (const char *n : {"lblDSN_FHR", "edDSN_FHR", "cbxDSN_Text_FHR"})
        sicht(z, n, bk);
    if (bk)
        z[QStringLiteral("lblDSN_BA")].caption = QStringLiteral("Notendurchschnitt (BSA)");
    // 6c: grades or points only in the qualification phase
    const bool qPhase =
        e.SekStufeDetail == QLatin1String("SII-2") || e.SekStufeDetail == QLatin1String("SII-3");
    sicht(z, "rbNoten", qPhase);
    sicht(z, "rbPunkte", qPhase);
    // 6d: promotion check
    bool versetzung = true;
    // Other school forms always get the check. In these four only "***" can hide it, and then not
    // in SII-1 or in grades 9 and 10: "***" in grade 8 hides it, in grade 9 shows it.
    if (in(e.SF, {sfGE, sfSK, sfGM, sfPS}))
        versetzung = e.Gliederung != QLatin1String("***") || e.SekStufeDetail == QLatin1String("SII-1") ||
                     nr == 9 || nr == 10;
    sicht(z, "Act_ZeugnisAbs_Versetzungs", versetzung);
    // Needs the promotion check and a term outside the qualification phase, so SII-2 can show the
    // check without this command.
    sicht(z, "Act_ZeugnisAbs_Nachpruefungen", versetzung && !qPhase);
    // 6g
    const bool fhrDatum = e.Gliederung == QLatin1String("A02") || e.Gliederung == QLatin1String("A16");
    sicht(z, "lblBKDatumFHR", fhrDatum);
    sicht(z, "edBKDatumFHR", fhrDatum);
    // 8
    if (e.SF == sfR)
        z[QStringLiteral("lblGesamtNoteGS")].caption =
            e.Gliederung.startsWith(u'H') ? QStringLiteral("Lernbereichsnote Arbeitslehre")
                                          : QStringLiteral("Lernbereichsnote Gesellschaftswissenschaft");
    return z;
}

TLayoutZustand NotenSpaltenAnpassen(const TNotenSpaltenEingabe &e)
{
    TLayoutZustand z;
    const bool primar = e.SekStufe == QLatin1String("Pr");
    // The conditional binds more loosely than the "or", so both tests together select S1: a
    // primary or "SI" term takes S1, any other S2.
    const int modus = primar || e.SekStufeDetail == QLatin1String("SI") ? e.FehlzeitenModusS1 : e.FehlzeitenModusS2;
    const bool qPhase =
        e.SekStufeDetail == QLatin1String("SII-2") || e.SekStufeDetail == QLatin1String("SII-3");
    sicht(z, "grdAktHj.FehlStd", modus == 0);
    sicht(z, "grdAktHj.uFehlStd", modus == 0);
    for (const char *n : {"grdAktHj.Warnung", "grdAktHj.Wochenstunden", "grdAktHj.NotenKrz"})
        sicht(z, n, true);
    sicht(z, "grdAktHj.Lernentw", primar || e.ZeigeFachMemo);
    sicht(z, "grdAktHj.NotenKrzQuartal", primar || e.QuartalsnotenZeigen);
    sicht(z, "grdAktHj.AbiFach", !primar && qPhase);
    sicht(z, "grdAktHj.WochenstdZusatzkraft", e.TeamTeaching);
    sicht(z, "grdAktHj.Zusatzkraft_ID", e.TeamTeaching);
    // Only a primary term gets an entry for this column; otherwise the map leaves it undecided.
    if (primar)
        sicht(z, "grdAktHj.SchuleKrz", false);
    return z;
}

QString NotenKatalogArt(const TNotenSpaltenEingabe &e)
{
    const bool qPhase =
        e.SekStufeDetail == QLatin1String("SII-2") || e.SekStufeDetail == QLatin1String("SII-3");
    // ErwNotenSI has no effect in the qualification phase: SII-2 gets the whole catalogue either
    // way, while SII-1 gets it only with the setting on.
    if (e.SekStufe == QLatin1String("Pr") || (!qPhase && !e.ErwNotenSI))
        return QStringLiteral("N");
    return QString();
}

} // namespace mainwindow
