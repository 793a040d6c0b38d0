/*
 * Loads one student's upper-school subjects, answers questions about them per half-year, and
 * supplies the lists, sums and messages of the course-choice check. Each subject that FachHinzu
 * accepts becomes a row of m_fC0, is entered in m_index and feeds the course counter. The
 * questions find a row by its abbreviation through the index and test half-years 1 to 6, where 3
 * to 6 carry points. BelegpruefungFuerAbitur derives the subject lists and starts the rule block
 * of the school form. School form and regulation must be set before the first FachHinzu, which
 * reads both. A loaded student can also be saved and taken up again with fresh marks.
 */
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kurztexte.h"
#include "upperschool/listeneintraege.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "core/util/schoolfunctions.h"
#include "core/util/tokens.h"
#include "upperschool/abiblock.h"
#include "upperschool/farelmessenger.h"

namespace upperschool {

namespace {

// Whether s is one of the literals, their lengths known where they stand.
template <qsizetype... N> bool istEinesVon(const QString &s, const char (&...werte)[N])
{
    return (gleich(s, werte) || ...);
}

// Gives nullopt for empty, non-numeric or negative text. The text "0" gives the value 0, so a
// rating of zero stays distinct from a half-year without one.
std::optional<int> ganzzahlAbNull(const QString &text)
{
    // Points are one or two digits: read in place; anything else as toInt reads it. Half-years
    // without a course have none, which toInt does not read either.
    if (text.isEmpty())
        return std::nullopt;
    // "07" runs through v = 0 and then 0 * 10 + 7 = 7. If a character is no digit, v is
    // meaningless and dropped: " 7" goes on to toInt below, which reads the trimmed text as 7.
    if (text.size() <= 2) {
        int v = 0;
        bool ziffern = true;
        for (const QChar c : text) {
            ziffern = ziffern && c.unicode() >= u'0' && c.unicode() <= u'9';
            v = v * 10 + (c.unicode() - u'0');
        }
        if (ziffern)
            return v;
    }
    bool ok = false;
    const int v = QStringView(text).trimmed().toInt(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

// The next "%s" from position ab, -1 when none: a search for the one character, which nearly every
// message text lacks, instead of a search for the pair.
qsizetype platzhalterAb(const QString &text, qsizetype ab)
{
    // A "%" with another character after it is passed over: in "50 % von %s" the hit at 3 is
    // skipped and 9 is returned.
    for (qsizetype at = text.indexOf(QLatin1Char('%'), ab); at >= 0; at = text.indexOf(QLatin1Char('%'), at + 1))
        if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('s'))
            return at;
    return -1;
}

} // namespace

// ---------------------------------------------------------------- course counter

void TKursZaehler::Initialisieren()
{
    FKursZahlen.clear();
    FAnzahlKurseE = 0;
}

// Adds one subject to the record of its key. Subjects with the same key share a record, so their
// courses add up. The kinds must already be normalised, because VTF and AT are compared here as
// they stand; ka[0] is not read.
void TKursZaehler::FachHinzu(const QString &stkrz, int abif, const std::array<QString, 7> &ka)
{
    bool alleLeer = true;
    for (int n = 1; n <= 6; ++n)
        alleLeer = alleLeer && ka[n].isEmpty();
    if (alleLeer || gleich(stkrz, "VX"))
        return;
    for (int n = 1; n <= 4; ++n)
        if (gleich(ka[n], "VTF"))
            return;
    auto it = std::find_if(FKursZahlen.begin(), FKursZahlen.end(),
                           [&](const TKursZahlRecord &r) { return gleich(r.StatistikKrz, stkrz); });
    if (it == FKursZahlen.end()) {
        TKursZahlRecord r;
        r.StatistikKrz = stkrz.left(2);
        FKursZahlen.push_back(r);
        it = FKursZahlen.end() - 1;
    }
    // Abitur subjects 1 and 2 give rank 2, 3 and 4 give rank 1, others 0. Gesamtzahl chooses the
    // cap by this rank. With a shared key the higher rank stays: abif 3 followed by a subject
    // without Abitur number leaves 1.
    const int art = (abif == 1 || abif == 2) ? 2 : (abif == 3 || abif == 4) ? 1 : 0;
    it->AbiturArt = std::max(it->AbiturArt, art);
    if (!ka[1].isEmpty() || !ka[2].isEmpty())
        ++FAnzahlKurseE;
    it->BelegungsMuster = QStringLiteral("------");
    // Half-year n stands at index n - 1 and the first two places stay "-": courses in half-years 3
    // and 4 give "--++--". AT changes neither the count nor the pattern.
    for (int n = 3; n <= 6; ++n) {
        if (!ka[n].isEmpty() && !gleich(ka[n], "AT")) {
            ++it->AnzahlKurse;
            it->BelegungsMuster[n - 1] = QLatin1Char('+');
        }
    }
}

// Caps each record by its key and Abitur rank, then adds up, with music, the kinds IV, IN and VO,
// and LI joined under limits of their own. The caps are written back into the records; a second
// call without new subjects therefore gives the same sum.
int TKursZaehler::Gesamtzahl()
{
    int musik = 0, musikArt = 0, praktisch = 0, literatur = 0;
    for (TKursZahlRecord &r : FKursZahlen) {
        const QString &k = r.StatistikKrz;
        const bool praxisOderLi = istEinesVon(k, "LI", "IV", "IN", "VO");
        if (praxisOderLi && r.AnzahlKurse > 2) {
            r.AnzahlKurse = 2;
        } else if (gleich(k, "PX")) {
            const QString &m = r.BelegungsMuster;
            // A PX record counts only with two neighbouring half-years, and then as 2: "--++++"
            // gives 2 just as "--++--" does, while "--+-+-" gives 0. With FPX_ist_BLL set it
            // counts nothing at all.
            auto plus = [&](int h) { return m.at(h - 1) == QLatin1Char('+'); };
            if (FPX_ist_BLL)
                r.AnzahlKurse = 0;
            else if ((plus(3) && plus(4)) || (plus(4) && plus(5)) || (plus(5) && plus(6)))
                r.AnzahlKurse = 2;
            else
                r.AnzahlKurse = 0;
        } else if (r.AbiturArt == 2 || gleich(k, "SP")) {
            // Rank 2 and SP are capped at 4, rank 1 at 6, the rest at 5. SP is tested before rank
            // 1, so an SP record of rank 1 is still held at 4.
            r.AnzahlKurse = std::min(r.AnzahlKurse, 4);
        } else if (r.AbiturArt == 1) {
            r.AnzahlKurse = std::min(r.AnzahlKurse, 6);
        } else {
            r.AnzahlKurse = std::min(r.AnzahlKurse, 5);
        }
        if (gleich(k, "MU")) {
            musik += r.AnzahlKurse;
            musikArt = r.AbiturArt;
        } else if (istEinesVon(k, "IV", "IN", "VO")) {
            praktisch += r.AnzahlKurse;
        } else if (gleich(k, "LI")) {
            literatur += r.AnzahlKurse;
        }
    }
    int rest = 0;
    for (const TKursZahlRecord &r : FKursZahlen)
        if (!istEinesVon(r.StatistikKrz, "LI", "IV", "IN", "VO", "MU"))
            rest += r.AnzahlKurse;
    // The room music leaves below its own cap. Without Abitur rank, 4 music courses leave 5 - 4 =
    // 1; with no LI course and 2 courses in VO only 1 of the two is then added, and the whole
    // group gives 5.
    const int frei = (musikArt == 2 ? 4 : musikArt == 1 ? 6 : 5) - musik;
    if (literatur == 0) {
        if (frei > 1)
            rest += praktisch;
        else if (frei == 1 && praktisch > 0)
            rest += 1;
    } else if (literatur == 1) {
        // One LI course is joined by at most one course of IV, IN or VO, and only while music
        // leaves room: the addition is 2 or 1.
        rest += (praktisch > 0 && frei > 0) ? 2 : 1;
    } else if (literatur == 2) {
        // Two LI courses already fill this share, so courses in IV, IN and VO add nothing here.
        rest += 2;
    }
    return rest + musik;
}

// ---------------------------------------------------------------- set-up

TAbiturBelegPruefer::TAbiturBelegPruefer(const QString &schulform)
{
    FAktivLevel = 0;
    FAufrufendesProgramm = apFAREL;
    setSchulform(schulform);
    FEnd_Hj = 1;
    FDauerUnterrichtseinheit = 45;
    slSekI_JG = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                 QStringLiteral("9")};
    slSekII_Jg = {QStringLiteral("10"), QStringLiteral("11")};
    slSekII_Spr = {QStringLiteral("0"), QStringLiteral("1")};
    // The six possible pairs out of half-years 3 to 6, the neighbouring ones before those with a
    // gap.
    m_zweierCombis = {TZweierCombi{3, 4}, TZweierCombi{4, 5}, TZweierCombi{5, 6},
                      TZweierCombi{3, 5}, TZweierCombi{4, 6}, TZweierCombi{3, 6}};
    FaecherBelegbarkeitAktualisieren();
}

TAbiturBelegPruefer::~TAbiturBelegPruefer() = default;

// Folds related school forms into one, so that the later tests have fewer to tell apart: SB is
// kept as BK, BA and SG as GY. Any other text, the empty one too, is kept as given.
void TAbiturBelegPruefer::setSchulform(const QString &schulform)
{
    if (gleich(schulform, "SB"))
        FSchulform = QStringLiteral("BK");
    else if (gleich(schulform, "BA") || gleich(schulform, "SG"))
        FSchulform = QStringLiteral("GY");
    else
        FSchulform = schulform;
    // The fallback message table is made for one school form. Dropping it here lets FehlerAusgeben
    // make a fitting one when it next needs it.
    m_eigeneMeldungen.reset();
}

// Sets the regulation's key, the branch and the year groups. They follow from the school form; the
// text itself decides only at WB, where "AG" in it gives the branch AG and anything else KL. At BK
// FPO_Krz keeps its former value. Call it after setSchulform and before FachHinzu, which corrects
// language keys by FPO_Krz.
void TAbiturBelegPruefer::setPruefungsOrdnung(const QString &text)
{
    FPruefOrd = text;
    if (gleich(FSchulform, "GY") || FSchulform.isEmpty()) {
        FPO_Krz = QStringLiteral("G8");
        FGliederung = QStringLiteral("GY");
    } else if (gleich(FSchulform, "GE")) {
        FPO_Krz = QStringLiteral("G8");
        FGliederung = QStringLiteral("GE");
    } else if (gleich(FSchulform, "BK")) {
        FGliederung = QStringLiteral("BK");
    } else if (gleich(FSchulform, "WB")) {
        FGliederung = text.contains(QLatin1String("AG"), Qt::CaseInsensitive) ? QStringLiteral("AG")
                                                                              : QStringLiteral("KL");
        FPO_Krz = QStringLiteral("G8");
    }
    // GY, GE and an empty school form start the upper school at 10, BK and WB at 11. FJg_E later
    // separates continued from newly begun languages in FaecherListenBilden. For other school
    // forms the year groups stay as they were.
    if (gleich(FSchulform, "GY") || gleich(FSchulform, "GE") || FSchulform.isEmpty()) {
        FJg_E = 10;
        FJg_Q_1 = 11;
        FJg_Q_2 = 12;
    } else if (gleich(FSchulform, "BK") || gleich(FSchulform, "WB")) {
        FJg_E = 11;
        FJg_Q_1 = 12;
        FJg_Q_2 = 13;
    }
}

void TAbiturBelegPruefer::FaecherBelegbarkeitAktualisieren()
{
    FS_Durchg.clear();
    FS_EBelegbar.clear();
    FS_E11_Q11_Belegbar.clear();
    DurchgehendBelegbareFaecher.clear();
}

// ---------------------------------------------------------------- loading

void TAbiturBelegPruefer::Initialisieren(QChar bll_art, int bll_pkt)
{
    // Empties the rows, the index, the counter and the Abitur data of the previous student. Of
    // FSchueler only the BLL fields and HatEFDaten are renewed, so SetzeSchuelerdaten and
    // SetzeWeitereSchuelerdaten have to be called for each student as well.
    FLfdNr = 0;
    m_fachHinzuAufrufe = 0;
    m_fC0Eingabe.clear();
    m_fC0.clear();
    m_index.clear();
    FKursZaehler.Initialisieren();
    FKursZaehler.setPX_ist_BLL(bll_art == QLatin1Char('P'));
    FAnzahl_FA = 0;
    FPunkte_FA = 0;
    FMarkiert_FA = false;
    FBilSF_Belegt = false; // the bilingual notice belongs to one student only
    FAbiturErgebnisse = TAbiturRec{};
    FSchueler.BLL_Punkte = bll_pkt;
    // Letters other than P and E count as K. AbiturPunkteBerechnen depends on it: K gives the
    // factor 5, the other two give 4.
    FSchueler.BLL_Art =
        (bll_art == QLatin1Char('P') || bll_art == QLatin1Char('E')) ? QString(bll_art) : QStringLiteral("K");
    FSchueler.HatEFDaten = false;
    FAbiturDaten.clear();
}

// Turns the one-letter forms into the kinds the rules compare with. Other text passes unchanged,
// so a kind such as LK, ZK or AT, or one already written out, keeps its value.
QString TAbiturBelegPruefer::KursartNormieren(const QString &text)
{
    if (gleich(text, "S"))
        return QStringLiteral("GKS");
    if (gleich(text, "M"))
        return QStringLiteral("GKM");
    if (gleich(text, "V"))
        return QStringLiteral("VTF");
    return text;
}

// Derives the weekly hours from school form, phase, kind and start of the language. The row must
// already hold its kinds, Fremdsprache, BeginnJahrgang and SprachenFolge. The order of the tests
// is their precedence: outside WB an LK gives 5 before the language is asked, a language begun in
// the upper school gives 4, and an ordinary subject 3.
int TAbiturBelegPruefer::WochenstundenErmitteln(const TFachZeile &z, int n, const TFachDaten &d) const
{
    const QString &key = z.FachStatKrz;
    const bool fs = gleich(z.Fremdsprache, "+");
    const bool neu = fs && Beginn_IstSekII_Jg(z.BeginnJahrgang);
    const bool alt = fs && Beginn_IstSekI_Jg(z.BeginnJahrgang);
    const QString &ka = z.KA[n];
    // A catalogue value of 0 or less counts as not set, and the default passed in takes its place.
    const auto qOder = [&](int sonst) { return d.Q_WStd > 0 ? d.Q_WStd : sonst; };
    if (!gleich(FSchulform, "WB")) {
        if (gleich(ka, "LK"))
            return 5;
        if (gleich(key, "VX"))
            return 2;
        if (gleich(key, "PX"))
            return qOder(2);
        if (!fs)
            return 3;
        return neu ? 4 : 3;
    }
    // In half-years 1 and 2 the fixed hours go before the catalogue: D and M give 4 even where
    // E1_WStd is set. Then comes the value of that very half-year, and only without one do 6 for a
    // new language, 4 for an earlier one and 2 for the rest apply.
    if (n <= 2) {
        if (gleich(key, "D") || gleich(key, "M"))
            return 4;
        if (gleich(key, "VX") || gleich(key, "PX"))
            return 2;
        if (n == 1 && d.E1_WStd > 0)
            return d.E1_WStd;
        if (n == 2 && d.E2_WStd > 0)
            return d.E2_WStd;
        if (neu)
            return 6;
        if (alt)
            return 4;
        return 2;
    }
    // From half-year 3 on, a newly begun language is settled before the kind is looked at: without
    // a catalogue value it gives 3, whatever its course is.
    if (neu)
        return qOder(3);
    if (ka.startsWith(QLatin1String("GK"))) {
        if (gleich(key, "D") || gleich(key, "M"))
            return 3;
        if (fs && gleich(z.SprachenFolge, "1"))
            return qOder(3);
        return qOder(2);
    }
    if (gleich(ka, "LK"))
        return 5;
    if (gleich(key, "VX") || gleich(key, "PX"))
        return 2;
    return qOder(2);
}

// Takes one subject: normalises key and kinds, counts it, and appends a row with start year,
// points, hours and marks. False means that no row was made, though the subject may have been
// counted. Initialisieren and setPruefungsOrdnung must have run for this student before.
bool TAbiturBelegPruefer::FachHinzu(const TFachDaten &d)
{
    // Counted before any rejection, so the number is the place of the call and not of the row. If
    // the second of three subjects is rejected, m_fC0Eingabe holds 0 and 2, and a restored load
    // finds its marks at these places.
    const int aufruf = m_fachHinzuAufrufe++;
    bool alleLeer = true;
    for (int n = 1; n <= 6; ++n)
        alleLeer = alleLeer && d.ka[n].isEmpty();
    if (alleLeer)
        return false;

    // Subjects of the group SP share one key, so the counter joins them in one record. Those of
    // the group RE are joined only outside the Abitur run; within it each keeps its own key.
    QString key = d.statkrz;
    if (gleich(d.fachgruppe, "SP"))
        key = QStringLiteral("SP");
    else if (gleich(d.fachgruppe, "RE") && !FFuerAbitur)
        key = QStringLiteral("RE");

    std::array<QString, 7> ka;
    for (int n = 1; n <= 6; ++n) // most half-years have no course: nothing to raise
        ka[n] = KursartNormieren(grossGeschrieben(d.ka[n]));

    // Stands before the rejections below, so a subject without a row of its own can still be
    // counted, and before the key may become VX. It also has to precede the loop that moves the
    // texts out of ka.
    FKursZaehler.FachHinzu(key, d.abifach, ka);

    const bool fremd = gleich(d.fsprache, "+") || gleich(d.fsprache, "J");
    bool qLeer = true;
    for (int n = 3; n <= 6; ++n)
        qLeer = qLeer && d.ka[n].isEmpty();
    // In the Abitur run an ordinary subject needs a course in half-years 3 to 6. A foreign
    // language marked "+" keeps its row even if it was taken in 1 and 2 only.
    if (FFuerAbitur && !gleich(d.fsprache, "+") && qLeer)
        return false;
    if (gleich(FSchulform, "BK"))
        for (int n = 3; n <= 6; ++n)
            if (gleich(d.ka[n], "ZK"))
                return false;
    for (int n = 3; n <= 6; ++n)
        if (gleich(d.ka[n], "VTF"))
            key = QStringLiteral("VX");

    // Made in its place: a row has some thirty texts to move otherwise.
    TFachZeile &z = m_fC0.emplace_back();
    z.LfdNr = ++FLfdNr;
    z.Fach_ID = d.fach_id;
    z.FachStatKrzOrig = grossGeschrieben(d.statkrz);
    // The second character tells when a language began. Under G8 the upper-school start is written
    // 0, otherwise 1: "F1" becomes "F0" with G8, and "F0" becomes "F1" without. FachStatKrzOrig
    // keeps the key as it came in, which is what MarkierungenHolenStatKrz searches.
    if (fremd && key.size() > 1) {
        if (gleich(FPO_Krz, "G8")) {
            if (key.at(1) == QLatin1Char('1'))
                key[1] = QLatin1Char('0');
        } else if (key.at(1) == QLatin1Char('0')) {
            key[1] = QLatin1Char('1');
        }
    }
    z.FachStatKrz = grossGeschrieben(key);
    z.FachInternKrz = d.internkrz;
    z.Fachname = d.fachname;
    z.Fachgruppe = gleich(key, "VX")   ? QStringLiteral("VX")
                   : gleich(key, "PX") ? QStringLiteral("PX")
                                                : d.fachgruppe;
    z.Leitfach1Krz = d.leitfach1;
    z.Leitfach2Krz = d.leitfach2;
    z.Unterrichtssprache = d.usprache.isEmpty() ? QStringLiteral("D") : d.usprache;
    z.Fremdsprache = fremd ? QStringLiteral("+") : QStringLiteral("-");
    const bool wb = gleich(FSchulform, "WB");
    if (!fremd) {
        z.Basisfach = z.FachStatKrz;
    } else {
        // A language is reduced to its letter: "F7" and "F0" both have the base F.
        // LeitfachHalbjahre relies on this to match languages whatever their start.
        z.Basisfach = z.FachStatKrz.left(1);
        QString beginn = d.beginn_jg;
        if (!beginn.isEmpty()) {
            // At WB the place in the language order outranks the year given: 1 counts as begun in
            // 05, and N, P and 2 as begun in 11. Otherwise a start year of 1 is raised to 5 and
            // ends as "05" after the padding.
            if (wb && gleich(d.sprfolge, "1"))
                beginn = QStringLiteral("05");
            else if (wb && istEinesVon(d.sprfolge, "N", "P", "2"))
                beginn = QStringLiteral("11");
            else if (gleich(beginn, "1"))
                beginn = QStringLiteral("5");
            // Padded because FaecherListenBilden compares start years as text: "07" sorts before
            // "10", whereas "7" would sort after it.
            if (beginn.size() == 1)
                beginn.prepend(QLatin1Char('0'));
        } else if (SpracheAusSekI(z.FachStatKrz)) {
            // With no start year given, the key supplies it: "F7" gives "07" here, and in the next
            // branch "F0" gives "10" and "F1" gives "11".
            beginn = QLatin1Char('0') + z.FachStatKrz.at(1);
        } else if (SpracheAusSekII(z.FachStatKrz)) {
            beginn = QLatin1Char('1') + z.FachStatKrz.at(1);
        } else {
            beginn = wb ? QStringLiteral("11") : QStringLiteral("10");
        }
        z.BeginnJahrgang = beginn;
        if (!nurLeerraum(d.sprfolge))
            z.SprachenFolge = d.sprfolge;
    }
    for (int n = 3; n <= 6; ++n)
        z.PU[n] = ganzzahlAbNull(d.pkt[n]);
    z.PU_FA = ganzzahlAbNull(d.pkt_fa);
    // Only points above 0 count as a result: a "0" stays in PU_FA but changes neither the number
    // nor the points kept. If several subjects have such points, those of the last one stand.
    if (z.PU_FA.value_or(0) > 0) {
        ++FAnzahl_FA;
        FPunkte_FA = *z.PU_FA;
    }
    // The hours below are worked out from z.KA, so the kinds have to be in the row first. The
    // texts in ka must not be used after this.
    for (int n = 1; n <= 6; ++n)
        z.KA[n] = std::move(ka[n]);
    // One subject with a course in both half-years 1 and 2 is enough; later subjects cannot take
    // the flag back.
    if (!FSchueler.HatEFDaten)
        FSchueler.HatEFDaten = !z.KA[1].isEmpty() && !z.KA[2].isEmpty();
    for (int n = 1; n <= 6; ++n) {
        if (nurLeerraum(z.KA[n]))
            continue;
        // Hours from the input are used at WB only, and only for half-years 3 to 6 where they are
        // above 0. In the other cases they are derived.
        if (wb && n >= 3 && d.w[n] > 0)
            z.WS[n] = d.w[n];
        else
            z.WS[n] = WochenstundenErmitteln(z, n, d);
    }
    z.Abiturfach = d.abifach;
    for (int n = 3; n <= 6; ++n)
        z.MA[n] = d.m[n] ? QStringLiteral("+") : QStringLiteral("-");
    // The mark counts only together with a points text. FMarkiert_FA speaks for the whole student:
    // one marked subject sets it, and it stays set until the next load.
    if (d.m_fa && !d.pkt_fa.isEmpty()) {
        z.MA_FA = QStringLiteral("+");
        FMarkiert_FA = true;
    } else {
        z.MA_FA = QStringLiteral("-");
    }
    if (!d.aufgabenfeld.isEmpty())
        z.Aufgabenfeld = d.aufgabenfeld;
    // The index stores the position of the row just appended. m_fC0Eingabe grows in step, so the
    // call number of row i is at its place i.
    m_index.hinzu(z.FachInternKrz, int(m_fC0.size()) - 1);
    m_fC0Eingabe.push_back(aufruf);
    return true;
}

// Negative numbers stand for results not entered. Without an examination result the row gets
// Fehler 1 and Berechnung -1; without an oral one MdlPruefErgebnis stays empty, which is different
// from 0 points. The factor depends on BLL_Art, so Initialisieren has to come first.
void TAbiturBelegPruefer::AbiturdatenHinzu(int fach_id, int abiturfach, int abiprueferg, int mdlprueferg)
{
    TAbiturDatenZeile r;
    r.Fach_ID = fach_id;
    r.Abiturfach = abiturfach;
    r.Fehler = 0;
    if (abiprueferg < 0)
        r.Fehler = 1;
    else
        r.AbiPruefErgebnis = abiprueferg;
    if (mdlprueferg >= 0)
        r.MdlPruefErgebnis = mdlprueferg;
    // Appended before its points are computed, because AbiturPunkteBerechnen looks the subject up
    // in FAbiturDaten.
    FAbiturDaten.push_back(r);
    FAbiturDaten.back().Berechnung = r.Fehler == 1 ? -1 : AbiturPunkteBerechnen(fach_id, false);
}

// Examination points times 5 with BLL_Art K, otherwise times 4. In Abitur subjects 1 to 3 an oral
// result enters with one third: 10 and 7 points give (2 * 10 + 7) * 5 / 3 = 45, where 10 alone
// gives 50. mdlImmer applies the thirds even without an oral result, which then counts as 0: 9
// points give 18 * 5 / 3 = 30. An unknown subject gives 0.
int TAbiturBelegPruefer::AbiturPunkteBerechnen(int fach_id, bool mdlImmer) const
{
    const auto it = std::find_if(FAbiturDaten.begin(), FAbiturDaten.end(),
                                 [&](const TAbiturDatenZeile &r) { return r.Fach_ID == fach_id; });
    if (it == FAbiturDaten.end())
        return 0;
    const int w = gleich(FSchueler.BLL_Art, "K") ? 5 : 4;
    const int abi = it->AbiPruefErgebnis.value_or(0);
    if (it->Abiturfach >= 1 && it->Abiturfach <= 3 && (mdlImmer || it->MdlPruefErgebnis)) {
        const double x = (2.0 * abi + it->MdlPruefErgebnis.value_or(0)) * w / 3.0;
        return int(RoundToDecimals(0, x));
    }
    return abi * w;
}

void TAbiturBelegPruefer::SetzeSchuelerdaten(int s_id, bool s1_2fs_manuell, const QString &s1_spr,
                                             const QString &s1_spr_5_6_7, const QString &s1_spr_8_9,
                                             const QString &s1_sprfaecher_5_6_7,
                                             const QString &s1_sprfaecher_8_9, const QString &biling_zweig,
                                             bool spp, bool sportattest, const QString &lateinbeg)
{
    FSchueler.ID = s_id;
    FSchueler.SPP = spp;
    FSchueler.LateinBeginn = lateinbeg;
    FSchueler.Sportbefreit = sportattest;
    FSchueler.S1_Sprachen = s1_spr;
    FSchueler.S1_Sprachen_5_6_7 = s1_spr_5_6_7;
    FSchueler.S1_Sprachen_8_9 = s1_spr_8_9;
    FSchueler.S1_Sprachfaecher_5_6_7 = s1_sprfaecher_5_6_7;
    FSchueler.S1_Sprachfaecher_8_9 = s1_sprfaecher_8_9;
    FSchueler.FS2_SekI_manuell = s1_2fs_manuell;
    FSchueler.BilingualerZweig = biling_zweig.isEmpty() ? QStringLiteral("-") : biling_zweig;
    // True only with at most one language in the list and no second one entered by hand: "E" gives
    // true, "E;F" gives false, and s1_2fs_manuell gives false in either case.
    FSchueler.Einsprachler = !(ListCount(s1_spr) > 1 || s1_2fs_manuell);
}

void TAbiturBelegPruefer::SetzeWeitereSchuelerdaten(const QString &konf)
{
    FSchueler.Konfession = konf;
}

// Copies what the load has set. FMarkiert_FA and the results are left out on purpose: taking the
// load up again derives the flag from the new marks and starts with empty results.
TGeladenerSchueler TAbiturBelegPruefer::GeladenenSchuelerSichern() const
{
    TGeladenerSchueler s;
    s.schulform = FSchulform;
    s.fuerAbitur = FFuerAbitur;
    s.fC0.reserve(m_fC0.capacity()); // for the load after the one it is taken up by
    s.fC0 = m_fC0;
    s.eingabe = m_fC0Eingabe;
    s.index = m_index;
    s.kursZaehler = FKursZaehler;
    s.abiturDaten = FAbiturDaten;
    s.schueler = FSchueler;
    s.pruefOrd = FPruefOrd;
    s.poKrz = FPO_Krz;
    s.gliederung = FGliederung;
    s.jgE = FJg_E;
    s.jgQ1 = FJg_Q_1;
    s.jgQ2 = FJg_Q_2;
    s.lfdNr = FLfdNr;
    s.anzahlFA = FAnzahl_FA;
    s.punkteFA = FPunkte_FA;
    return s;
}

// Tests the fit before copying, so the table is duplicated only when it is used. On false the
// checker keeps its state.
bool TAbiturBelegPruefer::GeladenenSchuelerHerstellen(const TGeladenerSchueler &s,
                                                      const std::vector<TFachMarken> &marken)
{
    if (!geladenenSchuelerPasst(s, marken))
        return false;
    geladenenSchuelerUebernehmen(TGeladenerSchueler(s), marken);
    return true;
}

// Moves the saved load in instead of copying it: after true s is used up, after false it is still
// whole.
bool TAbiturBelegPruefer::GeladenenSchuelerHerstellen(TGeladenerSchueler &&s,
                                                      const std::vector<TFachMarken> &marken)
{
    if (!geladenenSchuelerPasst(s, marken))
        return false;
    geladenenSchuelerUebernehmen(std::move(s), marken);
    return true;
}

// Tells whether the saved load suits the present school form, kind of run and marks. It is more
// than a question: on true the regulation of s has been set and stays set, and only on false are
// the former values put back.
bool TAbiturBelegPruefer::geladenenSchuelerPasst(const TGeladenerSchueler &s,
                                                 const std::vector<TFachMarken> &marken)
{
    if (s.schulform != FSchulform || s.fuerAbitur != FFuerAbitur)
        return false;
    // These call numbers are later used as indexes into marken without a further test: number 4
    // needs at least five entries.
    for (const int e : s.eingabe)
        if (e < 0 || size_t(e) >= marken.size())
            return false;
    // The regulation's key the subjects were loaded with, as setting the regulation now gives it
    // (at the vocational college it stays as it was).
    const QString pruefOrd = FPruefOrd, poKrz = FPO_Krz, gliederung = FGliederung;
    const int jgE = FJg_E, jgQ1 = FJg_Q_1, jgQ2 = FJg_Q_2;
    setPruefungsOrdnung(s.pruefOrd);
    if (FPO_Krz != s.poKrz || FGliederung != s.gliederung || FJg_E != s.jgE || FJg_Q_1 != s.jgQ1 ||
        FJg_Q_2 != s.jgQ2) {
        FPruefOrd = pruefOrd;
        FPO_Krz = poKrz;
        FGliederung = gliederung;
        FJg_E = jgE;
        FJg_Q_1 = jgQ1;
        FJg_Q_2 = jgQ2;
        return false;
    }
    return true;
}

void TAbiturBelegPruefer::geladenenSchuelerUebernehmen(TGeladenerSchueler &&s,
                                                       const std::vector<TFachMarken> &marken)
{
    // As Initialisieren leaves them.
    FBilSF_Belegt = false;
    FAbiturErgebnisse = TAbiturRec{};
    // marken has one entry per FachHinzu call, rejected subjects included. A further FachHinzu
    // thus goes on with the next free number.
    m_fachHinzuAufrufe = int(marken.size());
    // The rows taken over, not assigned over the marking's rows: assigning goes through each text.
    // The saved table has the room of the checker's own, which the next load then fills.
    m_fC0 = std::move(s.fC0);
    // Rows, call numbers and index have to change hands together: the index holds positions in
    // m_fC0, and m_fC0Eingabe runs parallel to it.
    m_fC0Eingabe = std::move(s.eingabe);
    m_index = std::move(s.index);
    FKursZaehler = std::move(s.kursZaehler);
    FAbiturDaten = std::move(s.abiturDaten);
    FSchueler = std::move(s.schueler);
    FPruefOrd = std::move(s.pruefOrd);
    FPO_Krz = std::move(s.poKrz);
    FGliederung = std::move(s.gliederung);
    FJg_E = s.jgE;
    FJg_Q_1 = s.jgQ1;
    FJg_Q_2 = s.jgQ2;
    FLfdNr = s.lfdNr;
    FAnzahl_FA = s.anzahlFA;
    FPunkte_FA = s.punkteFA;
    // The marks as FachHinzu sets them.
    FMarkiert_FA = false;
    const QString plus = QStringLiteral("+"), minus = QStringLiteral("-");
    for (size_t i = 0; i < m_fC0.size(); ++i) {
        TFachZeile &z = m_fC0[i];
        // Marks are found by call number, not by row: rows 0 and 1 with the call numbers 0 and 2
        // take marken[0] and marken[2]. mk.fa is used as given, without the look at the points
        // text that FachHinzu makes, so the caller has to have settled that.
        const TFachMarken &mk = marken[size_t(m_fC0Eingabe[i])];
        for (int n = 3; n <= 6; ++n)
            z.MA[n] = mk.m[n] ? plus : minus;
        z.MA_FA = mk.fa ? plus : minus;
        FMarkiert_FA = FMarkiert_FA || mk.fa;
    }
}

// ---------------------------------------------------------------- per-subject questions

void TFachIndex::clear()
{
    m_klein.clear();
    m_genau.clear();
    m_gefunden.leeren();
}

namespace {

// kleinGeschrieben(a) == kleinGeschrieben(b), without lowering copies where both are ASCII.
bool gleichKlein(const QString &a, const QString &b)
{
    // Beyond ASCII lowering may change the length: as kleinGeschrieben compares.
    const auto ascii = [](const QString &s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (!ascii(a) || !ascii(b))
        return kleinGeschrieben(a) == kleinGeschrieben(b);
    if (a.size() != b.size())
        return false;
    const auto klein = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (klein(a[i].unicode()) != klein(b[i].unicode()))
            return false;
    return true;
}

} // namespace

// Keeps the first row for abbreviations that differ only in case. "Ek" in row 2 and then "EK" in
// row 5 give two exact entries, both leading to row 2, so finden answers alike for each spelling.
void TFachIndex::hinzu(const QString &internKrz, int zeile)
{
    // Remembered answers include misses, which the new entry may turn into hits.
    m_gefunden.leeren();
    const auto it = std::find_if(m_klein.cbegin(), m_klein.cend(),
                                 [&](const auto &e) { return gleichKlein(e.first, internKrz); });
    const int erste = it == m_klein.cend() ? zeile : it->second;
    if (it == m_klein.cend())
        m_klein.emplace_back(internKrz, zeile);
    if (std::none_of(m_genau.cbegin(), m_genau.cend(), [&](const auto &e) { return gleich(e.first, internKrz); }))
        m_genau.emplace_back(internKrz, erste);
}

// Needed whenever rows have been removed or reordered, since the index holds positions. Entering
// them from the front keeps the rule that the first of equal abbreviations wins.
void TFachIndex::neuAufbauen(const std::vector<TFachZeile> &zeilen)
{
    clear();
    for (int i = 0; i < int(zeilen.size()); ++i)
        hinzu(zeilen[size_t(i)].FachInternKrz, i);
}

// Looks for the exact spelling first and then without regard to case; -1 means none. Each answer,
// a miss too, is remembered until hinzu or clear empties the memory, so repeated questions for one
// subject cost little.
int TFachIndex::finden(const QString &internKrz) const
{
    if (const int *gemerkt = m_gefunden.finden(internKrz))
        return *gemerkt;
    for (const auto &[text, zeile] : m_genau)
        if (gleich(text, internKrz))
            return m_gefunden.merken(internKrz, zeile);
    for (const auto &[text, zeile] : m_klein)
        if (gleichKlein(text, internKrz))
            return m_gefunden.merken(internKrz, zeile);
    return m_gefunden.merken(internKrz, -1);
}

// The pointer leads into m_fC0 and holds only until the table grows, is cleared or is replaced.
// Null stands for an unknown subject, which the yes-or-no questions below answer with false.
const TFachZeile *TAbiturBelegPruefer::zeile(const QString &fach) const
{
    const int i = m_index.finden(fach);
    return i < 0 ? nullptr : &m_fC0[size_t(i)];
}

TFachZeile *TAbiturBelegPruefer::zeile(const QString &fach)
{
    const int i = m_index.finden(fach);
    return i < 0 ? nullptr : &m_fC0[size_t(i)];
}

// A filter is one sign followed by a kind of two letters. "-ZK" passes for a half-year with a
// course other than ZK, and an empty half-year fails it; with any other sign the course must be of
// that kind. An empty filter lets everything pass, even a half-year without a course.
bool TAbiturBelegPruefer::filterPasst(const TFachZeile &z, int n, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // The kind in place: asked per half-year of every row the rules count.
    const QStringView art = QStringView(filter).mid(1, 2);
    if (filter.at(0) == QLatin1Char('-'))
        return !z.KA[n].isEmpty() && !gleich(z.KA[n], art);
    return gleich(z.KA[n], art);
}

// The base of most span questions. Limits beyond 1 to 6 are cut off rather than refused: 5 to 8
// tests half-years 5 and 6. A null row gives false, while an empty span on an existing row gives
// true.
template <typename Pred>
bool TAbiturBelegPruefer::jedesHalbjahr(const TFachZeile *z, int von, int bis, Pred pred)
{
    if (!z)
        return false;
    for (int n = std::max(von, 1); n <= std::min(bis, 6); ++n)
        if (!pred(*z, n))
            return false;
    return true;
}

template <typename Pred>
bool TAbiturBelegPruefer::jedesHalbjahr(const QString &fach, int von, int bis, Pred pred) const
{
    return jedesHalbjahr(zeile(fach), von, bis, pred);
}

bool TAbiturBelegPruefer::IstLKBelegt(const QString &fach, int von, int bis) const
{
    return lkBelegt(zeile(fach), von, bis);
}

bool TAbiturBelegPruefer::lkBelegt(const TFachZeile *z, int von, int bis)
{
    return jedesHalbjahr(z, von, bis, [](const TFachZeile &r, int n) { return gleich(r.KA[n], "LK"); });
}

bool TAbiturBelegPruefer::IstGKSBelegt(const QString &fach, int von, int bis) const
{
    return jedesHalbjahr(fach, von, bis,
                         [](const TFachZeile &z, int n) { return gleich(z.KA[n], "GKS"); });
}

bool TAbiturBelegPruefer::IstGKBelegt(const QString &fach, int von, int bis) const
{
    return jedesHalbjahr(fach, von, bis, &TAbiturBelegPruefer::grundkursImHalbjahr);
}

// ZK counts as a basic course as well, so a row with such a course goes into both W_GK and W_ZK.
bool TAbiturBelegPruefer::grundkursImHalbjahr(const TFachZeile &z, int n)
{
    const QString &k = z.KA[n]; // asked per half-year of every row: the literals' lengths known
    return gleich(k, "GKS") || gleich(k, "GKM") || gleich(k, "ZK");
}

bool TAbiturBelegPruefer::IstZKBelegt(const QString &fach, int von, int bis) const
{
    return zkBelegt(zeile(fach), von, bis);
}

bool TAbiturBelegPruefer::zkBelegt(const TFachZeile *z, int von, int bis)
{
    return jedesHalbjahr(z, von, bis, [](const TFachZeile &r, int n) { return gleich(r.KA[n], "ZK"); });
}

bool TAbiturBelegPruefer::AbiturfachIn(const QString &fach, std::initializer_list<int> nummern) const
{
    const TFachZeile *z = zeile(fach);
    return z && std::find(nummern.begin(), nummern.end(), z->Abiturfach) != nummern.end();
}

bool TAbiturBelegPruefer::SchriftlichBelegt(const QString &fach, int von, int bis) const
{
    return schriftlichBelegt(zeile(fach), von, bis);
}

// In the Abitur run a half-year from 3 on also needs points, since a course without a rating must
// not satisfy a rule there. Half-years 1 and 2 are exempt.
bool TAbiturBelegPruefer::schriftlichBelegt(const TFachZeile *z, int von, int bis) const
{
    return jedesHalbjahr(z, von, bis, [this](const TFachZeile &r, int n) {
        return geschrieben(r.KA[n]) && (!FFuerAbitur || n < 3 || hatPunkte(r, n));
    });
}

bool TAbiturBelegPruefer::MuendlichBelegt(const QString &fach, int von, int bis) const
{
    return muendlichBelegt(zeile(fach), von, bis);
}

bool TAbiturBelegPruefer::muendlichBelegt(const TFachZeile *z, int von, int bis) const
{
    return jedesHalbjahr(z, von, bis, [this](const TFachZeile &r, int n) {
        return !r.KA[n].isEmpty() && !geschrieben(r.KA[n]) && (!FFuerAbitur || n < 3 || hatPunkte(r, n));
    });
}

bool TAbiturBelegPruefer::IstBelegt(const QString &fach, int von, int bis, const QString &filter) const
{
    return istBelegt(zeile(fach), von, bis, filter);
}

bool TAbiturBelegPruefer::istBelegt(const TFachZeile *z, int von, int bis, const QString &filter) const
{
    return jedesHalbjahr(z, von, bis, [&](const TFachZeile &r, int n) { return belegtImHalbjahr(r, n, filter); });
}

// As in the written and oral questions, points are required from half-year 3 on in the Abitur run,
// except that a course of the kind AT may do without them.
bool TAbiturBelegPruefer::belegtImHalbjahr(const TFachZeile &z, int n, const QString &filter) const
{
    return filterPasst(z, n, filter) && hatKurs(z, n) &&
           (!FFuerAbitur || n < 3 || hatPunkte(z, n) || gleich(z.KA[n], "AT"));
}

// Unlike IstBelegt it makes no exception for AT: in the Abitur run such a half-year needs points
// here too.
bool TAbiturBelegPruefer::BelegtMitPunkten(const QString &fach, int von, int bis) const
{
    return jedesHalbjahr(fach, von, bis, [this](const TFachZeile &z, int n) {
        return hatKurs(z, n) && (!FFuerAbitur || n < 3 || hatPunkte(z, n));
    });
}

// Asks for points from half-year 3 on in every run, not just in the Abitur run. An empty span
// holds only if it ends directly before its start: von 3 with bis 2 gives true, von 3 with bis 1
// gives false.
bool TAbiturBelegPruefer::DurchgehendMitPunktenBelegt(const QString &fach, int von, int bis) const
{
    if (!zeile(fach))
        return false;
    if (bis < von)
        return bis == von - 1;
    return jedesHalbjahr(fach, von, bis, [this](const TFachZeile &z, int n) {
        return hatKurs(z, n) && (n < 3 || hatPunkte(z, n));
    });
}

// Without a "?" in the pattern it demands a course with points in each half-year asked for. Only 3
// to 6 are looked at, so a span that begins earlier cannot be met: 2 to 4 needs three hits and can
// reach two.
bool TAbiturBelegPruefer::BelegtMitMuster(const QString &fach, int von, int bis, QString *muster,
                                          const QString &filter) const
{
    const TFachZeile *z = zeile(fach);
    if (!z)
        return false;
    const bool mitMuster = muster && muster->size() == 4;
    const bool mitFrage = mitMuster && muster->contains(QLatin1Char('?'));
    int gezaehlt = 0;
    for (int n = std::max(von, 3); n <= std::min(bis, 6); ++n) {
        if (!filterPasst(*z, n, filter) || !hatKurs(*z, n))
            continue;
        if (hatPunkte(*z, n))
            ++gezaehlt;
        // Place 0 of the pattern is half-year 3. Only a place that still holds "?" is filled, so a
        // pattern handed on from subject to subject keeps what an earlier one has set.
        if (mitMuster && muster->at(n - 3) == QLatin1Char('?'))
            (*muster)[n - 3] = hatPunkte(*z, n) ? QLatin1Char('+') : QLatin1Char('-');
    }
    if (mitFrage)
        return *muster != QLatin1String("----");
    return gezaehlt == std::max(0, bis - von + 1);
}

bool TAbiturBelegPruefer::ZweiAufeinanderfolgendeMitPunkten(const QString &fach) const
{
    return zweiAufeinanderfolgendeMitPunkten(zeile(fach));
}

// Tries the pairs 3 and 4, 4 and 5, 5 and 6. Points are required outside the Abitur run too, which
// is the difference from ZweiAufeinanderfolgendeBelegt.
bool TAbiturBelegPruefer::zweiAufeinanderfolgendeMitPunkten(const TFachZeile *z) const
{
    if (!z)
        return false;
    for (int h = 3; h <= 5; ++h)
        if (hatKurs(*z, h) && hatPunkte(*z, h) && hatKurs(*z, h + 1) && hatPunkte(*z, h + 1))
            return true;
    return false;
}

bool TAbiturBelegPruefer::ZweiAufeinanderfolgendeBelegt(const QString &fach, int von, int bis) const
{
    if (bis <= von)
        return false;
    for (int i = von; i < bis; ++i)
        if (BelegtMitPunkten(fach, i, i + 1))
            return true;
    return false;
}

int TAbiturBelegPruefer::ErsterZKAbschnitt(const QString &fach) const
{
    return ersterZKAbschnitt(zeile(fach));
}

// Gives the first half-year from 3 to 6 with a ZK course; 0 means none and is no valid half-year.
int TAbiturBelegPruefer::ersterZKAbschnitt(const TFachZeile *z)
{
    if (!z)
        return 0;
    for (int h = 3; h <= 6; ++h)
        if (gleich(z->KA[h], "ZK"))
            return h;
    return 0;
}

bool TAbiturBelegPruefer::IstMarkiert(const QString &fach, int n) const
{
    const TFachZeile *z = zeile(fach);
    return z && n >= 3 && n <= 6 && gleich(z->MA[n], "+");
}

int TAbiturBelegPruefer::AnzahlMarkiert(const QString &fach, int von, int bis, const QString &filter) const
{
    const TFachZeile *z = zeile(fach);
    if (!z)
        return 0;
    int n = 0;
    for (int h = std::max(von, 3); h <= std::min(bis, 6); ++h)
        if (filterPasst(*z, h, filter) && gleichGetrimmt(z->MA[h], QLatin1StringView("+")))
            ++n;
    return n;
}

int TAbiturBelegPruefer::AnzahlBelegt(const QString &fach, int von, int bis, const QString &filter) const
{
    return anzahlBelegt(zeile(fach), von, bis, filter);
}

// Counts half-years by nearly the same test as belegtImHalbjahr, but in the Abitur run a course of
// the kind AT without points is not counted from half-year 3 on. A count equal to the span is
// therefore not the same as istBelegt.
int TAbiturBelegPruefer::anzahlBelegt(const TFachZeile *z, int von, int bis, const QString &filter) const
{
    if (!z)
        return 0;
    int n = 0;
    for (int h = std::max(von, 1); h <= std::min(bis, 6); ++h)
        if (filterPasst(*z, h, filter) && hatKurs(*z, h) && (!FFuerAbitur || h < 3 || hatPunkte(*z, h)))
            ++n;
    return n;
}

// Asks half-year by half-year, so gaps lower the number instead of failing the whole span.
// Half-years 1 and 2 add nothing, because BelegtMitMuster looks at 3 to 6 only.
int TAbiturBelegPruefer::AnzahlMitPunkten(const QString &fach, int von, int bis, const QString &filter) const
{
    int n = 0;
    for (int h = von; h <= bis; ++h)
        if (BelegtMitMuster(fach, h, h, nullptr, filter))
            ++n;
    return n;
}

int TAbiturBelegPruefer::WochenstundenSumme(const QString &fach, int von, int bis) const
{
    const TFachZeile *z = zeile(fach);
    if (!z)
        return 0;
    int s = 0;
    for (int h = std::max(von, 1); h <= std::min(bis, 6); ++h)
        s += z->WS[h];
    return s;
}

// A missing rating gives 0 just as a rating of zero does; where the difference matters, the row's
// PU has to be asked.
int TAbiturBelegPruefer::PunkteImAbschnitt(const QString &fach, int n) const
{
    const TFachZeile *z = zeile(fach);
    return (z && n >= 3 && n <= 6) ? z->PU[n].value_or(0) : 0;
}

int TAbiturBelegPruefer::FachIDVon(const QString &fach) const
{
    const TFachZeile *z = zeile(fach);
    return z ? z->Fach_ID : 0;
}

// An abbreviation without a row enters the list as "0".
QString TAbiturBelegPruefer::FachIDListe(const QString &faecher) const
{
    QString out;
    for (const QString &f : listenEintraege(faecher))
        AddToList(out, QString::number(FachIDVon(f)));
    return out;
}

QString TAbiturBelegPruefer::StatKrzVon(const QString &fach) const
{
    const TFachZeile *z = zeile(fach);
    return z ? z->FachStatKrz : QString();
}

QString TAbiturBelegPruefer::FachnameVon(const QString &fach) const
{
    const TFachZeile *z = zeile(fach);
    return z ? z->Fachname : QString();
}

QString TAbiturBelegPruefer::FachgruppeVon(const QString &fach) const
{
    const TFachZeile *z = zeile(fach);
    return z ? z->Fachgruppe : QString();
}

bool TAbiturBelegPruefer::IstFremdsprache(const QString &fach) const
{
    if (fach.isEmpty())
        return false;
    const TFachZeile *z = zeile(fach);
    return z && gleich(z->Fremdsprache, "+");
}

bool TAbiturBelegPruefer::IstFremdspracheStatKrz(const QString &statkrz) const
{
    if (statkrz.isEmpty())
        return false;
    return std::any_of(m_fC0.begin(), m_fC0.end(), [&](const TFachZeile &z) {
        return z.FachStatKrz == statkrz && gleich(z.Fremdsprache, "+");
    });
}

QString TAbiturBelegPruefer::InternKrzVon(int fachId) const
{
    for (const TFachZeile &z : m_fC0)
        if (z.Fach_ID == fachId)
            return z.FachInternKrz;
    return QString();
}

bool TAbiturBelegPruefer::StatKrzInListe(const QString &statkrz, const QString &faecher) const
{
    for (const QString &f : listenEintraege(faecher))
        if (StatKrzVon(f) == statkrz)
            return true;
    return false;
}

QString TAbiturBelegPruefer::AbschnittsBezeichnung(int n)
{
    static const char *const namen[] = {"", "EF.1", "EF.2", "Q1.1", "Q1.2", "Q2.1", "Q2.2"};
    return (n >= 1 && n <= 6) ? QString::fromLatin1(namen[n]) : QString();
}

// Keys of two characters only, the second being the year the language began: "F7" is one, "F0" and
// "F" are not.
bool TAbiturBelegPruefer::SpracheAusSekI(const QString &statkrz)
{
    return statkrz.size() == 2 && statkrz.at(1) >= QLatin1Char('5') && statkrz.at(1) <= QLatin1Char('9');
}

bool TAbiturBelegPruefer::SpracheAusSekII(const QString &statkrz)
{
    return statkrz.size() == 2 && (statkrz.at(1) == QLatin1Char('0') || statkrz.at(1) == QLatin1Char('1'));
}

// One leading zero is ignored, so "05" and "5" are the same start year.
bool TAbiturBelegPruefer::Beginn_IstSekI_Jg(const QString &jg)
{
    if (jg.isEmpty())
        return false;
    // Asked per half-year of every language row: a view, not a cut copy.
    const QStringView s = jg.startsWith(QLatin1Char('0')) ? QStringView(jg).mid(1) : QStringView(jg);
    for (const char *w : {"5", "6", "7", "8", "9"})
        if (gleich(s, QLatin1StringView(w)))
            return true;
    return false;
}

bool TAbiturBelegPruefer::Beginn_IstSekII_Jg(const QString &jg)
{
    return gleich(jg, "10") || gleich(jg, "11");
}

QString TAbiturBelegPruefer::Fremdsprachen_Suffix_Ermitteln(const QString &faecher) const
{
    QString out;
    for (const QString &f : listenEintraege(faecher)) {
        const QString k = StatKrzVon(f);
        if (!k.isEmpty())
            AddToList(out, gemeinsamerEintrag(QStringView(k).left(1)));
    }
    return out;
}

QString TAbiturBelegPruefer::W6_mit_anderer_FS_als(const QString &buchstaben) const
{
    return W6_mit_anderer_FS_als(buchstaben, Fremdsprachen_Suffix_Ermitteln(vereinigteListen(W1_2, W1_3)));
}

// Picks the entries of W6 for which at least one of the wanted languages differs from their own.
// With "E;F" a subject taught in E qualifies through F, with "E" alone it does not. If the two
// lists share no letter, the result is empty.
QString TAbiturBelegPruefer::W6_mit_anderer_FS_als(const QString &buchstaben, const QString &sprachSuffixe) const
{
    const QString s = IntersectionOfLists(buchstaben, sprachSuffixe);
    QString out;
    for (const QString &w : listenEintraege(W6)) {
        const QString sprache = SpracheDesFachs(w);
        if (gleich(sprache, "D"))
            continue;
        for (const QString &b : listenEintraege(s)) {
            if (sprache != b) {
                AddToList(out, w);
                break;
            }
        }
    }
    return out;
}

// Compares with the key as it was given, not with the corrected one, and takes the first match.
// The flags are written only when true is returned.
bool TAbiturBelegPruefer::MarkierungenHolenStatKrz(const QString &statkrz, bool &m3, bool &m4, bool &m5,
                                                   bool &m6) const
{
    const QString k = grossGeschrieben(statkrz);
    for (const TFachZeile &z : m_fC0) {
        if (!gleich(z.FachStatKrzOrig, k))
            continue;
        m3 = gleich(z.MA[3], "+");
        m4 = gleich(z.MA[4], "+");
        m5 = gleich(z.MA[5], "+");
        m6 = gleich(z.MA[6], "+");
        return true;
    }
    return false;
}

bool TAbiturBelegPruefer::MarkierungenHolenInternKrz(const QString &internkrz, bool &m3, bool &m4, bool &m5,
                                                     bool &m6, bool &m_fa) const
{
    const TFachZeile *z = zeile(internkrz);
    if (!z)
        return false;
    m3 = gleich(z->MA[3], "+");
    m4 = gleich(z->MA[4], "+");
    m5 = gleich(z->MA[5], "+");
    m6 = gleich(z->MA[6], "+");
    m_fa = gleich(z->MA_FA, "+");
    return true;
}

// ---------------------------------------------------------------- the run

QStringList TAbiturBelegPruefer::GemeldeteCodes() const
{
    QStringList out;
    for (const TGemeldet &g : m_gemeldet)
        out << g.Code;
    return out;
}

// Starts each run with no errors or messages, then builds the lists before the rule block that
// reads them. The rows must be loaded completely by then.
void TAbiturBelegPruefer::BelegpruefungFuerAbitur()
{
    FFehlerZahl = 0;
    FMeldungen.clear();
    FBelegMeldungen.clear();
    m_gemeldet.clear();
    FaecherListenBilden();
    if (gleich(FSchulform, "WB")) {
        KursSummenBerechnen();
        BelegpruefungWB();
    } else if (gleich(FSchulform, "GY") || gleich(FSchulform, "GE")) {
        KursSummenBerechnen();
        BelegpruefungGYGE(3);
    } else if (gleich(FSchulform, "BK")) {
        BelegpruefungBK();
    }
    slAbiErgebnisListe.clear();
}

// Sorts the rows into subject lists by group, key, start year, language and course kinds. While
// nothing these lists depend on has changed, the lists of the last run are put back. A field newly
// used for the sorting must also go into TListenQuelle and the comparison below, or stale lists
// would be reused.
void TAbiturBelegPruefer::FaecherListenBilden()
{
    const std::initializer_list<QString *> listen = {
        &W1_1, &W1_2, &W1_3, &W1_4, &W1_5, &W1_6, &W1,   &W2_1, &W2_2, &W2_3, &W2_4, &W2,   &W3_1,
        &W3_2, &W3_3, &W3,   &W4,   &W5,   &W6,   &W_PF, &W_VF, &W_LK, &W_GK, &W_ZK, &W_AF, &W_AGF};
    const auto quelleVon = [](const TFachZeile &z) {
        return TListenQuelle{z.FachInternKrz, z.FachStatKrz,         z.Fachgruppe, z.BeginnJahrgang,
                             z.Unterrichtssprache, z.Fremdsprache, z.Abiturfach,
                             {z.KA[3], z.KA[4], z.KA[5], z.KA[6]}};
    };
    // Compared in place: the copy is made only where the lists are built anew.
    const auto gleicheQuelle = [&]() {
        if (m_listenQuelle.size() != m_fC0.size())
            return false;
        for (size_t i = 0; i < m_fC0.size(); ++i) {
            const TFachZeile &z = m_fC0[i];
            const TListenQuelle &q = m_listenQuelle[i];
            if (!gleicherText(q.intern, z.FachInternKrz) || !gleicherText(q.stat, z.FachStatKrz) ||
                !gleicherText(q.gruppe, z.Fachgruppe) || !gleicherText(q.beginn, z.BeginnJahrgang) ||
                !gleicherText(q.usprache, z.Unterrichtssprache) || !gleicherText(q.fremd, z.Fremdsprache) ||
                q.abiturfach != z.Abiturfach || !gleicherText(q.ka[0], z.KA[3]) ||
                !gleicherText(q.ka[1], z.KA[4]) || !gleicherText(q.ka[2], z.KA[5]) ||
                !gleicherText(q.ka[3], z.KA[6]))
                return false;
        }
        return true;
    };
    if (FSchulform == m_listenSchulform && FJg_E == m_listenJgE && m_listen.size() == listen.size() &&
        gleicheQuelle()) {
        auto it = m_listen.begin();
        // The kept texts are assigned rather than trusting the members, which may have been
        // changed since. As QString shares its buffer, RegelListenAufnehmen can still recognise
        // them as the texts its positions were made from.
        for (QString *l : listen)
            *l = *it++;
        return;
    }
    // Each list built with its entries, which its questions then need not split.
    std::array<TListenAufbau, 26> bau;
    Q_ASSERT(listen.size() == bau.size());
    // The lists by their place in listen, named as the lists are.
    enum : size_t { L1_1, L1_2, L1_3, L1_4, L1_5, L1_6, L1,   L2_1, L2_2, L2_3, L2_4, L2,   L3_1,
                    L3_2, L3_3, L3,   L4,   L5,   L6,   L_PF, L_VF, L_LK, L_GK, L_ZK, L_AF, L_AGF };
    // The enumerators, listen and pos are matched by place alone. A new list has to be inserted at
    // the same place in all of them.
    static_assert(L_AGF == 25, "one name per list");
    // The lists of rows as positions in the rule blocks' table, which then take them up as they are,
    // the texts made from them once; an abbreviation that holds a ";" adds several entries at once,
    // and then every list is built as text, as AddToList builds it. The Abitur fields' list holds
    // numbers, not rows: built as text.
    TRegelListen &R = m_regel;
    const std::array<TEintragsListe *, 25> pos = {
        &R.W1_1, &R.W1_2, &R.W1_3, &R.W1_4, &R.W1_5, &R.W1_6, &R.W1,   &R.W2_1, &R.W2_2,
        &R.W2_3, &R.W2_4, &R.W2,   &R.W3_1, &R.W3_2, &R.W3_3, &R.W3,   &R.W4,   &R.W5,
        &R.W6,   &R.W_PF, &R.W_VF, &R.W_LK, &R.W_GK, &R.W_ZK, &R.W_AF};
    const bool alsPositionen = std::none_of(m_fC0.cbegin(), m_fC0.cend(), [](const TFachZeile &z) {
        return z.FachInternKrz.contains(QLatin1Char(';'));
    });
    R.eintraege.leeren();
    R.texte = {};
    for (TEintragsListe *l : pos)
        l->clear();
    int zeilenEintrag = -1; // the position of the row's abbreviation
    const auto hinzu = [&](size_t liste, const QString &eintrag) {
        // The position of the current row is stored, not the text passed in, so zeilenEintrag has
        // to be set before the first call for a row.
        if (alsPositionen && liste != L_AGF)
            R.eintraege.hinzu(*pos[liste], zeilenEintrag);
        else
            bau[liste].hinzu(eintrag);
    };
    const auto fertig = [&](size_t liste) {
        QString &ziel = *listen.begin()[liste];
        if (!alsPositionen || liste == L_AGF) {
            bau[liste].fertig(ziel);
            return;
        }
        // As the builder: one entry shares its text, the split is kept for listenEintraege.
        const TEintragsListe &l = *pos[liste];
        ziel = R.eintraege.alsText(l);
        if (ziel.isEmpty())
            return;
        QStringList eintraege;
        eintraege.reserve(l.size());
        for (const quint16 e : l)
            eintraege.append(R.eintraege.text(e));
        gemerkteZerlegungen().merken(ziel, std::move(eintraege));
    };
    const QString jgE = QString::number(FJg_E);
    for (const TFachZeile &z : m_fC0) {
        const QString &I = z.FachInternKrz;
        if (alsPositionen)
            zeilenEintrag = R.eintraege.position(I);
        const QString &S = z.FachStatKrz;
        const QString &G = z.Fachgruppe;
        const QString &B = z.BeginnJahrgang;
        if (gleich(S, "PX")) {
            hinzu(L_PF, I);
        } else if (gleich(G, "D")) {
            hinzu(L1_1, I);
        } else if (gleich(G, "FS")) {
            // E is in W1_2 whatever its start. Other languages go by start year, compared as text:
            // with FJg_E 10 a start of "06" puts the subject into W1_2 and "10" into W1_3, as does
            // a missing start or one before "05".
            if (gleichOhneGross(S, QLatin1StringView("E")))
                hinzu(L1_2, I);
            else if (B.isEmpty() || B < QLatin1String("05"))
                hinzu(L1_3, I);
            else if (B < jgE)
                hinzu(L1_2, I);
            else
                hinzu(L1_3, I);
        } else if (gleich(G, "MS")) {
            hinzu(L1_4, I);
        } else if (gleich(G, "ME")) {
            hinzu(L1_5, I);
            // W1_6 is an extra list within W1_5, so the union W1 below leaves it out.
            if (istEinesVon(S, "VO", "IN", "IV"))
                hinzu(L1_6, I);
        } else if (gleich(G, "M")) {
            hinzu(L3_1, I);
        } else if (gleich(G, "NW")) {
            hinzu(L3_2, I);
        } else if (gleich(G, "WN")) {
            hinzu(L3_3, I);
        } else if (gleich(G, "RE")) {
            hinzu(L4, I);
        } else if (gleich(G, "SP")) {
            hinzu(L5, I);
        } else if (gleich(S, "VX")) {
            hinzu(L_VF, I);
        }
        if (z.Abiturfach > 0)
            hinzu(L_AF, I);
        if (gleich(FSchulform, "GY") || gleich(FSchulform, "GE") || FSchulform.isEmpty()) {
            if (gleich(S, "GE"))
                hinzu(L2_1, I);
            else if (gleich(S, "SW"))
                hinzu(L2_2, I);
            else if (istEinesVon(S, "EK", "PA", "RK", "PS"))
                hinzu(L2_3, I);
            else if (gleich(S, "PL"))
                hinzu(L2_4, I);
        } else if (gleich(FSchulform, "WB")) {
            if (gleich(S, "GW"))
                hinzu(L2_1, I);
            else if (gleich(G, "GS"))
                hinzu(L2_2, I);
            else if (gleich(S, "PL"))
                hinzu(L2_4, I);
        } else if (gleich(FSchulform, "BK")) {
            if (gleich(S, "GL"))
                hinzu(L2_1, I);
        }
        // Subjects taught in another language than D that are not themselves foreign languages.
        if (!gleich(z.Unterrichtssprache, "D") && gleich(z.Fremdsprache, "-"))
            hinzu(L6, I);
        // A row's entry once per list, whatever half-years give it (adding it again changes nothing).
        bool lk = false, gk = false, zk = false;
        for (int h = 3; h <= 6; ++h) {
            const QString &K = z.KA[h];
            lk = lk || gleich(K, "LK");
            gk = gk || grundkursImHalbjahr(z, h);
            zk = zk || gleich(K, "ZK");
        }
        if (lk)
            hinzu(L_LK, I);
        if (gk)
            hinzu(L_GK, I);
        if (zk)
            hinzu(L_ZK, I);
    }
    // Closes the lists filled row by row, because the unions below read the finished texts when no
    // positions are used. W1, W2, W3 and W_AGF are still empty here and are closed again after
    // they have been filled.
    for (size_t l = 0; l < listen.size(); ++l)
        fertig(l);
    // The union of unions, without the texts in between.
    const auto vereinigen = [&](size_t ziel, std::initializer_list<size_t> teile) {
        for (const size_t t : teile) {
            if (alsPositionen) {
                for (const quint16 e : *pos[t])
                    R.eintraege.hinzu(*pos[ziel], e);
                continue;
            }
            for (const QString &e : listenEintraege(*listen.begin()[t]))
                hinzu(ziel, e);
        }
    };
    vereinigen(L1, {L1_1, L1_2, L1_3, L1_4, L1_5});
    vereinigen(L2, {L2_1, L2_2, L2_3, L2_4});
    vereinigen(L3, {L3_1, L3_2, L3_3});
    fertig(L1);
    fertig(L2);
    fertig(L3);
    const QString agf[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    if (alsPositionen) {
        // Collects the numbers of the fields to which the Abitur subjects belong: one subject in
        // W1 and one in W3 give "1" and "3".
        for (const quint16 e : R.W_AF) {
            if (R.eintraege.enthalten(e, R.W1))
                hinzu(L_AGF, agf[0]);
            if (R.eintraege.enthalten(e, R.W2))
                hinzu(L_AGF, agf[1]);
            if (R.eintraege.enthalten(e, R.W3))
                hinzu(L_AGF, agf[2]);
        }
    } else {
        for (const QString &f : listenEintraege(W_AF)) {
            if (IsInList(f, W1))
                hinzu(L_AGF, agf[0]);
            if (IsInList(f, W2))
                hinzu(L_AGF, agf[1]);
            if (IsInList(f, W3))
                hinzu(L_AGF, agf[2]);
        }
    }
    fertig(L_AGF);
    // Records the texts the positions belong to. In the text form R.texte stays empty, so
    // RegelListenAufnehmen sees a difference for any non-empty list and takes the positions anew.
    if (alsPositionen)
        R.texte = {W1_1, W1_2, W1_3, W1_4, W1_5, W1_6, W1,   W2_1, W2_2, W2_3, W2_4, W2,   W3_1,
                   W3_2, W3_3, W3,   W4,   W5,   W6,   W_PF, W_VF, W_LK, W_GK, W_ZK, W_AF};
    m_listenQuelle.clear();
    for (const TFachZeile &z : m_fC0)
        m_listenQuelle.push_back(quelleVon(z));
    m_listenSchulform = FSchulform;
    m_listenJgE = FJg_E;
    m_listen.clear();
    for (const QString *l : listen)
        m_listen.push_back(*l);
}

void TAbiturBelegPruefer::KursSummenBerechnen()
{
    FSummen = TSummen{};
    const bool wb = gleich(FSchulform, "WB");
    for (const TFachZeile &z : m_fC0) {
        for (int h = 1; h <= 6; ++h) {
            if (z.KA[h].isEmpty() || gleich(z.KA[h], "AT"))
                continue;
            // In the Abitur run at WB a course without points, or with 0, adds no hours. PX and VX
            // are exempt and count with their hours regardless.
            if (wb && FFuerAbitur && h >= 3 && !gleich(z.FachStatKrz, "PX") &&
                !gleich(z.FachStatKrz, "VX") && z.PU[h].value_or(0) == 0)
                continue;
            FSummen[size_t(h)].Stunden += z.WS[h];
        }
    }
}

// Records one finding with its final wording. For GY, GE and WB the message table replaces ftext
// and supplies the group; a code it does not know, or another school form, keeps ftext and the
// group B.
void TAbiturBelegPruefer::FehlerAusgeben(const QString &fcode, const QString &ftext, const QStringList &namen)
{
    QString text = ftext;
    QString gruppe = QStringLiteral("B");
    if (istEinesVon(FSchulform, "GY", "GE", "WB")) {
        const TFarelMessenger *tabelle = FarelMessenger;
        // The program-wide table serves only if it is of the same sort, WB or not WB. Otherwise
        // the checker makes its own once and keeps it until the school form changes.
        if (!tabelle ||
            (tabelle->Schulform() == QLatin1String("WB")) != (gleich(FSchulform, "WB"))) {
            if (!m_eigeneMeldungen) {
                m_eigeneMeldungen = std::make_unique<TFarelMessenger>();
                m_eigeneMeldungen->setSchulform(FSchulform);
            }
            tabelle = m_eigeneMeldungen.get();
        }
        QString t, g;
        int sort = 0;
        if (tabelle->GetMessageText(fcode, t, g, sort)) {
            text = t;
            gruppe = g;
        }
    }
    // Placeholders that no caller fills never reach the user as "%s".
    int i = 0;
    // The search goes on behind the inserted name, so a "%s" within a name is left alone and the
    // loop ends. "%s und %s" with the single name "Bio" gives "Bio und nicht angegeben".
    for (qsizetype at = platzhalterAb(text, 0); at >= 0; at = platzhalterAb(text, at)) {
        const QString name = i < namen.size() ? namen.at(i) : QStringLiteral("nicht angegeben");
        text.replace(at, 2, name);
        at += int(name.size());
        ++i;
    }
    m_gemeldet.push_back(TGemeldet{fcode, text, gruppe});
    const bool zaehlt =
        !gleich(gruppe, "I") && !gleich(fcode, "WST_20") && !gleich(fcode, "WST_21");
    if (zaehlt) {
        ++FFehlerZahl;
        if (FFuerAbitur)
            FBelegMeldungen << text;
    }
}

bool TAbiturBelegPruefer::SchriftlichBelegtListe(const QString &liste, int von, int bis) const
{
    if (liste.isEmpty())
        return false;
    if (bis < von)
        return true;
    for (const QString &f : listenEintraege(liste))
        if (SchriftlichBelegt(f, von, bis))
            return true;
    return false;
}

// One and the same subject has to cover the whole span. An empty list fails even for an empty
// span.
bool TAbiturBelegPruefer::BelegtListe(const QString &liste, int von, int bis, const QString &kursart) const
{
    if (liste.isEmpty())
        return false;
    if (bis < von)
        return true;
    for (const QString &f : listenEintraege(liste))
        if (IstBelegt(f, von, bis, kursart))
            return true;
    return false;
}

// Here the subjects may take turns: one taken in 3 and 4 and another in 5 and 6 together satisfy 3
// to 6, which BelegtListe would refuse.
bool TAbiturBelegPruefer::DurchgehendBelegtListe(const QString &liste, int von, int bis) const
{
    if (liste.isEmpty())
        return false;
    if (bis < von)
        return true;
    const QStringList l = listenEintraege(liste);
    for (int h = von; h <= bis; ++h) {
        const bool belegt =
            std::any_of(l.begin(), l.end(), [&](const QString &f) { return IstBelegt(f, h, h); });
        if (!belegt)
            return false;
    }
    return true;
}

bool TAbiturBelegPruefer::ZKBelegtListe(const QString &liste, int von, int bis) const
{
    if (liste.isEmpty())
        return false;
    for (const QString &f : listenEintraege(liste))
        if (IstZKBelegt(f, von, bis))
            return true;
    return false;
}

// Turns the subject lists into positions and row pointers for the rule blocks, so that their
// questions need no lookup by text. It has to run after the lists are built or changed and before
// a rule uses regelZeile.
void TAbiturBelegPruefer::RegelListenAufnehmen()
{
    TRegelListen &r = m_regel;
    const std::pair<TEintragsListe *, const QString *> listen[] = {
        {&r.W1_1, &W1_1}, {&r.W1_2, &W1_2}, {&r.W1_3, &W1_3}, {&r.W1_4, &W1_4}, {&r.W1_5, &W1_5},
        {&r.W1_6, &W1_6}, {&r.W1, &W1},     {&r.W2_1, &W2_1}, {&r.W2_2, &W2_2}, {&r.W2_3, &W2_3},
        {&r.W2_4, &W2_4}, {&r.W2, &W2},     {&r.W3_1, &W3_1}, {&r.W3_2, &W3_2}, {&r.W3_3, &W3_3},
        {&r.W3, &W3},     {&r.W4, &W4},     {&r.W5, &W5},     {&r.W6, &W6},     {&r.W_PF, &W_PF},
        {&r.W_VF, &W_VF}, {&r.W_LK, &W_LK}, {&r.W_GK, &W_GK}, {&r.W_ZK, &W_ZK}, {&r.W_AF, &W_AF}};
    static_assert(std::size(listen) == std::tuple_size_v<decltype(r.texte)>, "one text per list");
    // The positions stand while every list is the text they were taken from: the kept copy shares
    // its buffer, which a change of the list would leave.
    bool dieselben = true;
    // Two empty lists count as equal without a look at their buffers, which say nothing there.
    for (size_t i = 0; i < std::size(listen) && dieselben; ++i) {
        const QString &gemerkt = r.texte[i], &jetzt = *listen[i].second;
        dieselben = gemerkt.size() == jetzt.size() && (jetzt.isEmpty() || gemerkt.constData() == jetzt.constData());
    }
    if (!dieselben) {
        r.eintraege.leeren();
        for (size_t i = 0; i < std::size(listen); ++i) {
            *listen[i].first = r.eintraege.aufnehmen(*listen[i].second);
            r.texte[i] = *listen[i].second;
        }
    }
    // The rows afresh: they may have been merged or loaded anew since.
    r.zeilen.resize(size_t(r.eintraege.anzahl()));
    // The pointers lead into m_fC0 and hold only until its rows change. An entry without a row
    // gets null, which the single questions answer with false.
    for (int e = 0; e < r.eintraege.anzahl(); ++e)
        r.zeilen[size_t(e)] = zeile(r.eintraege.text(e));
}

namespace {

// Whether the list has an entry for which belegt holds; an empty list has none, and a list with
// entries holds for an empty span of half-years.
template <typename Belegt> bool einEintrag(const TEintragsListe &l, int von, int bis, Belegt belegt)
{
    if (l.isEmpty())
        return false;
    return bis < von || std::any_of(l.begin(), l.end(), belegt);
}

} // namespace

bool TAbiturBelegPruefer::belegtListe(const TEintragsListe &l, int von, int bis, const QString &kursart) const
{
    return einEintrag(l, von, bis, [&](quint16 e) { return istBelegt(regelZeile(e), von, bis, kursart); });
}

bool TAbiturBelegPruefer::schriftlichBelegtListe(const TEintragsListe &l, int von, int bis) const
{
    return einEintrag(l, von, bis, [&](quint16 e) { return schriftlichBelegt(regelZeile(e), von, bis); });
}

// As in DurchgehendBelegtListe, different subjects may cover different half-years. The half-years
// are therefore the outer loop and the entries the inner one.
bool TAbiturBelegPruefer::durchgehendBelegtListe(const TEintragsListe &l, int von, int bis) const
{
    if (l.isEmpty())
        return false;
    for (int h = von; h <= bis; ++h) {
        const bool belegt =
            std::any_of(l.begin(), l.end(), [&](quint16 e) { return istBelegt(regelZeile(e), h, h); });
        if (!belegt)
            return false;
    }
    return true;
}

bool TAbiturBelegPruefer::zkBelegtListe(const TEintragsListe &l, int von, int bis) const
{
    for (const quint16 e : l)
        if (zkBelegt(regelZeile(e), von, bis))
            return true;
    return false;
}

// Keeps the first entry of each statistics key: of two subjects with the key BI only the earlier
// one stays. Entries without a row all count under the empty key, so at most one of them remains.
TEintragsListe TAbiturBelegPruefer::listeJeStatistikKrz(const TEintragsListe &l) const
{
    if (l.size() == 1)
        return l;
    TEintragsListe out;
    QVarLengthArray<const QString *, 16> gesehen;
    // A lasting object, because its address may be kept in gesehen. Being const like the row's
    // key, it also lets k refer to the original text instead of a temporary copy.
    static const QString keins;
    for (const quint16 e : l) {
        const TFachZeile *z = regelZeile(e);
        const QString &k = z ? z->FachStatKrz : keins;
        if (std::any_of(gesehen.cbegin(), gesehen.cend(), [&](const QString *g) { return gleich(*g, k); }))
            continue;
        gesehen.append(&k);
        m_regel.eintraege.hinzu(out, e);
    }
    return out;
}

QString TAbiturBelegPruefer::SpracheDesFachs(const QString &fach) const
{
    return spracheDesFachs(zeile(fach));
}

// A foreign language entered as taught in D yields the letter of its key: "F7" gives "F". Other
// subjects yield their language of instruction, and D is the answer for an unknown subject or an
// empty entry.
QString TAbiturBelegPruefer::spracheDesFachs(const TFachZeile *z)
{
    if (!z)
        return QStringLiteral("D");
    QString s = z->Unterrichtssprache;
    if (gleich(s, "D") && gleich(z->Fremdsprache, "+") && !z->FachStatKrz.isEmpty())
        s = z->FachStatKrz.left(1);
    return s.isEmpty() ? QStringLiteral("D") : s;
}

QString TAbiturBelegPruefer::BilingualeSprachen(bool schriftlich, int von, int bis) const
{
    QString out;
    for (const QString &f : listenEintraege(W6)) {
        const bool ok = schriftlich ? SchriftlichBelegt(f, von, bis) : IstBelegt(f, von, bis);
        const QString s = SpracheDesFachs(f);
        if (ok && !gleich(s, "D"))
            AddToList(out, s);
    }
    return out;
}

QString TAbiturBelegPruefer::ListeJeStatistikKrz(const QString &liste) const
{
    const QStringList l = listenEintraege(liste);
    if (l.size() == 1)
        return liste;
    QString out;
    // The keys so far where the rows hold them: no copies and no list of texts per call.
    QVarLengthArray<const QString *, 16> gesehen;
    static const QString keins;
    for (const QString &f : l) {
        const TFachZeile *z = zeile(f);
        const QString &k = z ? z->FachStatKrz : keins;
        if (std::any_of(gesehen.cbegin(), gesehen.cend(), [&](const QString *g) { return gleich(*g, k); }))
            continue;
        gesehen.append(&k);
        AddToList(out, f);
    }
    return out;
}

// Gives the subject itself if it has a row, otherwise the first foreign language whose
// abbreviation begins with the text: "F" can find "F7". Empty when neither exists.
QString TAbiturBelegPruefer::SprachFachSuchen(const QString &fach) const
{
    if (zeile(fach))
        return fach;
    for (const TFachZeile &z : m_fC0)
        if (gleich(z.Fremdsprache, "+") && z.FachInternKrz.startsWith(fach, Qt::CaseInsensitive))
            return z.FachInternKrz;
    return QString();
}

bool TAbiturBelegPruefer::IstErsteFremdsprache(const QString &fach) const
{
    const TFachZeile *z = zeile(fach);
    return z && gleich(z->SprachenFolge, "1");
}

// Tells whether the subject that stands in for SL, VW or PS was taken: GW for the first two, PA
// for PS. halbjahr 0 accepts half-year 1 or 2, and 1 to 6 asks for that one alone; other numbers
// and other keys give false.
bool TAbiturBelegPruefer::ErsatzfachInEPhase(const QString &statkrz, int halbjahr) const
{
    QString ersatz;
    if (gleich(statkrz, "SL") || gleich(statkrz, "VW"))
        ersatz = QStringLiteral("GW");
    else if (gleich(statkrz, "PS"))
        ersatz = QStringLiteral("PA");
    else
        return false;
    for (const TFachZeile &z : m_fC0) {
        if (z.FachStatKrz.compare(ersatz, Qt::CaseInsensitive) != 0)
            continue;
        if (halbjahr != 0 && halbjahr >= 1 && halbjahr <= 6 && !nurLeerraum(z.KA[halbjahr]))
            return true;
        if (halbjahr == 0 && (!nurLeerraum(z.KA[1]) || !nurLeerraum(z.KA[2])))
            return true;
    }
    return false;
}

// Returns the half-years, as digits, in which a subject matching one of the two lead subjects is
// taken. It is empty if the project course is unknown or has no course in half-years 3 to 6.
QString TAbiturBelegPruefer::LeitfachHalbjahre(const QString &projektkurs) const
{
    const TFachZeile *p = zeile(projektkurs);
    if (!p)
        return QString();
    bool hatQ = false;
    for (int h = 3; h <= 6; ++h)
        hatQ = hatQ || hatKurs(*p, h);
    if (!hatQ)
        return QString();
    QString k1, k2;
    bool fs1 = false, fs2 = false;
    if (!p->Leitfach1Krz.isEmpty()) {
        k1 = StatKrzVon(p->Leitfach1Krz);
        fs1 = IstFremdsprache(p->Leitfach1Krz);
    }
    if (!p->Leitfach2Krz.isEmpty()) {
        k2 = StatKrzVon(p->Leitfach2Krz);
        fs2 = IstFremdsprache(p->Leitfach2Krz);
    }
    QString out;
    for (const TFachZeile &z : m_fC0) {
        if (&z == p)
            continue;
        bool passt;
        // Languages are matched by their letter, so a lead subject "F7" also fits a row with the
        // key "F0". Without a language among the lead subjects, and for other rows, the whole key
        // has to agree.
        if (gleich(z.Fremdsprache, "+") && (fs1 || fs2))
            passt =
                (!k1.isEmpty() && z.Basisfach == k1.left(1)) || (!k2.isEmpty() && z.Basisfach == k2.left(1));
        else
            passt = (!k1.isEmpty() && z.Basisfach == k1) || (!k2.isEmpty() && z.Basisfach == k2);
        if (!passt)
            continue;
        for (int h = 3; h <= 6; ++h) {
            // Each digit enters once, in the order found: if the first matching row gives 5 and 6
            // and the next 3 and 4, the result is "5634". It is to be read as a set, not as a
            // sorted span.
            const QString d = QString::number(h);
            if (!out.contains(d) && IstBelegt(z.FachInternKrz, h, h))
                out += d;
        }
    }
    return out;
}

// Converts lessons of another length into lessons of 45 minutes, rounded to the nearest whole: 2
// lessons of 60 minutes give 2 * 60 / 45 = 2.67 and so 3. With 45 minutes nothing is rounded and a
// fraction is cut off: 2.9 gives 2.
int TAbiturBelegPruefer::WochenstundenNormiert(double stunden) const
{
    double v = stunden;
    if (FDauerUnterrichtseinheit != 45)
        v = std::floor(v * FDauerUnterrichtseinheit / 45.0 + 0.5);
    return int(std::trunc(v));
}

// ---------------------------------------------------------------- computations of the course marking

QString TAbiturBelegPruefer::NichtVerfuegbarText(const QString &was)
{
    return QStringLiteral("%1 ist in dieser Programmversion noch nicht verfügbar.").arg(was);
}

// Works on the loaded rows and on FMarkiert_FA and FPunkte_FA from the load, so the student and
// the marks have to be in place first.
bool TAbiturBelegPruefer::Block_I_Berechnen()
{
    abiblock::Block_I_Berechnen(m_fC0, {FSchulform, FGliederung, FMarkiert_FA, FPunkte_FA}, FAbiturErgebnisse,
                                FMeldungen);
    return true;
}

// Takes the examination results from FAbiturDaten, so AbiturdatenHinzu must have been called for
// the Abitur subjects before.
bool TAbiturBelegPruefer::Block_II_Berechnen()
{
    abiblock::Block_II_Berechnen(FAbiturDaten, FSchueler, FAbiturErgebnisse);
    return true;
}

bool TAbiturBelegPruefer::PunktsummeFuerFachBerechnen(int fach_id, TPunktsummenModus modus, int &punktsumme,
                                                      double &durchschnitt)
{
    abiblock::PunktsummeFuerFachBerechnen(m_fC0, FAbiturDaten, FSchueler.BLL_Art, fach_id, modus, punktsumme,
                                          durchschnitt);
    return true;
}

QString TAbiturBelegPruefer::FehlendeLeistungText() const
{
    return abiblock::FehlendeLeistungText(FAbiturErgebnisse.Ergebnisse);
}

} // namespace upperschool
