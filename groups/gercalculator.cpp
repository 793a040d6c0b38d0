/*
 * Works out a language level (A1 to C1) for each entry of a student's language sequence and stores
 * it when it is higher than the stored one. Berechnen loads the sequence and the current section,
 * then the passing end-of-year grades, and runs the lower-stage pass; for upper-stage students at
 * GY and GE a second pass follows that works with half-year points. Both passes take their levels
 * from the free table functions and write through `schreiben`, which also updates the copy in
 * memory, so the second pass can only raise what the first one left. Levels and grade levels are
 * compared as plain texts throughout.
 */
#include "groups/gercalculator.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <utility>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"

namespace groups {

namespace {

// Marks a language without a level. As text it is greater than an empty value but less than "A1",
// so NiveauHoeher lets it fill an empty field and never replace a real level.
const QString kVierzig = QStringLiteral("--");

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

bool beginntMit(const QString &text, const char *anfang)
{
    return text.startsWith(QLatin1String(anfang), Qt::CaseInsensitive);
}

// Compares whole texts and case, unlike beginntMit, which takes a prefix in either case.
bool ist(const QString &schulform, std::initializer_list<const char *> formen)
{
    for (const char *f : formen)
        if (schulform == QLatin1String(f))
            return true;
    return false;
}

// Grade levels sort as texts ("EF" after "10").
bool frueher(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// The four English tables; `none` (empty) for a grade level they do not list.
QString englischTabelle(char tabelle, const QString &jg, const QString &kursart, const QString &klassenart)
{
    // Any course kind other than exactly "E", an empty one included, gets the lower level where
    // the table makes a difference: 'E' in "10" gives "B1+" with it and "A2/B1" without.
    const bool e = kursart == QLatin1String("E");
    auto j = [&jg](const char *w) { return jg == QLatin1String(w); };
    switch (tabelle) {
    case 'Y': // GY
        if (j("05"))
            return s("A1+");
        if (j("06"))
            return s("A2");
        if (j("07"))
            return s("A2+");
        if (j("08"))
            return s("A2/B1");
        if (j("09"))
            return s("B1");
        if (j("10"))
            return s("B1+");
        if (j("EF") || j("01"))
            return s("B1/B2");
        if (j("Q1"))
            return s("B2");
        if (j("Q2"))
            return s("B2/C1");
        return {};
    case 'E': // GE
        if (j("05"))
            return s("A1");
        if (j("06"))
            return s("A1/A2");
        if (j("07"))
            return s("A2");
        if (j("08"))
            return e ? s("A2/B1") : s("A2");
        if (j("09"))
            return e ? s("A2/B1") : s("A2+");
        if (j("10"))
            return e ? s("B1+") : s("A2/B1");
        if (j("EF"))
            return s("B1/B2");
        if (j("Q1"))
            return s("B2");
        if (j("Q2"))
            return s("B2/C1");
        return {};
    case 'R':
        if (j("05"))
            return s("A1");
        if (j("06"))
            return s("A2");
        if (j("07"))
            return s("A2+");
        if (j("08") || j("09"))
            return s("A2/B1");
        if (j("10"))
            return s("B1+");
        return {};
    case 'H':
        if (j("05"))
            return s("A1");
        if (j("06"))
            return s("A1/A2");
        if (j("07"))
            return s("A2");
        if (j("08"))
            return e ? s("A2/B1") : s("A2");
        if (j("09"))
            return e ? s("A2/B1") : s("A2+");
        // Here the class kind decides and not the course kind.
        if (j("10"))
            return klassenart == QLatin1String("1B") ? s("B1+") : s("A2/B1");
        return {};
    }
    return {};
}

} // namespace

// Plain text order fits the scale because '+' sorts before '/' and a shorter text before its
// extensions: "A1" < "A1+" < "A1/A2" < "A2" < "A2+" < "A2/B1" < "B1". A new level spelled
// differently would have to keep to this order. An empty `neu` is never higher, so it is never
// written.
bool NiveauHoeher(const QString &neu, const QString &alt)
{
    return !neu.isEmpty() && QString::compare(neu, alt, Qt::CaseSensitive) > 0;
}

bool SekIPassPruefen(const QString &schulform, const QString &bis)
{
    // At these forms "02" to "09" and "10" pass, while "01", "EF" and an empty `bis` fail. In the
    // branch below an empty `bis` passes, as only the three upper-stage levels are refused.
    if (ist(schulform, {"BK", "WB"}))
        return bis != QLatin1String("01") && (bis.startsWith(QLatin1Char('0')) || bis == QLatin1String("10"));
    return bis != QLatin1String("EF") && bis != QLatin1String("Q1") && bis != QLatin1String("Q2");
}

void NiveauEnglisch(QString &niveau, const QString &schulform, const QString &gliederung, const QString &jg,
                    const QString &kursart, const QString &klassenart)
{
    // Stays 0 for a school form without an English table, and then `niveau` keeps the caller's
    // value. At GE the course of education picks the table; an empty one, as OberstufenNiveau
    // passes it, leads to 'E'.
    char tabelle = 0;
    if (schulform == QLatin1String("GY"))
        tabelle = 'Y';
    else if (schulform == QLatin1String("GE"))
        tabelle = beginntMit(gliederung, "H")    ? 'H'
                  : beginntMit(gliederung, "R")  ? 'R'
                  : beginntMit(gliederung, "GY") ? 'Y'
                                                 : 'E';
    else if (schulform == QLatin1String("R"))
        tabelle = beginntMit(gliederung, "H") ? 'H' : 'R';
    else if (ist(schulform, {"H", "V"}))
        tabelle = 'H';
    // A grade level missing from the table empties `niveau`, so even the "--" of the caller is
    // lost and nothing gets written.
    if (tabelle)
        niveau = englischTabelle(tabelle, jg, kursart, klassenart);
}

// A grade level not listed, such as "05", leaves `niveau` as it came in. The start decides between
// two columns: in "Q1" a language begun in "06" reaches "B1", one begun in "EF" only "A2". An
// empty `von` sorts before everything and so counts as an early start.
void NiveauCK(QString &niveau, const QString &jg, const QString &von)
{
    auto j = [&jg](const char *w) { return jg == QLatin1String(w); };
    if (j("06"))
        niveau = s("A1");
    else if (j("07"))
        niveau = s("A1+");
    else if (j("08"))
        niveau = frueher(von, s("08")) ? s("A1/A2") : s("A1");
    else if (j("09") || j("10"))
        niveau = frueher(von, s("08")) ? s("A2") : s("A1/A2");
    else if (j("EF"))
        niveau = frueher(von, s("10")) ? s("A2/B1") : s("A1/A2");
    else if (j("Q1"))
        niveau = frueher(von, s("10")) ? s("B1") : s("A2");
    else if (j("Q2"))
        niveau = frueher(von, s("10")) ? s("B1/B2") : s("A2/B1");
}

void NiveauWeitere(QString &niveau, const QString &schulform, const QString &jg, const QString &von)
{
    // The lower-stage rows: per starting grade level the levels of "05" .. "10", null for keep.
    struct Zeile
    {
        bool form; // the row's school forms
        const char *von;
        std::array<const char *, 6> stufen;
    };
    // These flags decide which rows exist for the school form and, inside some rows, which of two
    // levels applies.
    const bool gy = schulform == QLatin1String("GY");
    const bool gyGe = ist(schulform, {"GY", "GE"});
    const bool gyGeR = ist(schulform, {"GY", "GE", "R"});
    // Each starting grade level appears in one row at most, so the order of the rows does not
    // matter. Example: GE, begun in "07", now in "09" takes the fifth cell of the "07" row,
    // "A2/B1". GE begun in "05" finds no row and keeps `niveau`.
    const Zeile zeilen[] = {
        {gy, "05", {"A1", "A1+", "A2", "A2/B1", "B1", "B1"}},
        {gyGeR, "06", {nullptr, "A1", "A2", gy ? "A2/B1" : "A2", gy ? "B1" : "A2/B1", "B1"}},
        {gyGe, "07", {nullptr, nullptr, "A1", "A2", "A2/B1", "B1"}},
        {gyGeR, "08", {nullptr, nullptr, nullptr, "A1/A2", gy ? "A2/B1" : "A2", "A2/B1"}},
        {gyGe, "09", {nullptr, nullptr, nullptr, nullptr, "A2", "A2/B1"}},
    };
    // Must stay in step with the six cells of a row, since both are read with the same index.
    static const char *const stufen[] = {"05", "06", "07", "08", "09", "10"};
    for (const Zeile &z : zeilen) {
        if (!z.form || von != QLatin1String(z.von))
            continue;
        for (int i = 0; i < 6; ++i)
            if (jg == QLatin1String(stufen[i]) && z.stufen[size_t(i)])
                niveau = s(z.stufen[size_t(i)]);
        break;
    }
    // The upper-stage levels depend neither on the rows above nor on the school form. In "Q1" a
    // start in "08" gives "B1/B2", a start in "10" or later "A2/B1".
    const bool vorZehn = frueher(von, s("10"));
    if (jg == QLatin1String("EF"))
        niveau = vorZehn ? s("B1+") : s("A2");
    else if (jg == QLatin1String("Q1"))
        niveau = vorZehn ? s("B1/B2") : s("A2/B1");
    else if (jg == QLatin1String("Q2"))
        niveau = vorZehn ? s("B2") : s("B1/B2");
}

void NiveauBKNeu(QString &niveau, const QString &gliederung, const QString &jg)
{
    // Drops the "--" of the caller, so an unlisted course or grade level ends as empty and is not
    // written. NiveauBK, in contrast, keeps the incoming value in that case.
    niveau.clear();
    auto j = [&jg](const char *w) { return jg == QLatin1String(w); };
    if (beginntMit(gliederung, "C")) {
        if (j("01"))
            niveau = s("A2");
        else if (j("02"))
            niveau = s("A2/B1");
    } else if (beginntMit(gliederung, "D")) {
        if (j("01"))
            niveau = s("A2");
        else if (j("02"))
            niveau = s("B1");
        else if (j("03"))
            niveau = s("B1/B2");
    }
}

void NiveauBK(QString &niveau, const QString &gliederung, const QString &jg)
{
    // The A, B and C courses are matched by their full code, D and E by the first letter. Only
    // "C01" and the D courses look at the grade level: a D course gives "B1/B2" in "01" and
    // "B2/C1" in "03".
    auto g = [&gliederung](std::initializer_list<const char *> liste) { return ist(gliederung, liste); };
    auto j = [&jg](const char *w) { return jg == QLatin1String(w); };
    if (g({"A01", "A03", "B07", "C05"}))
        niveau = s("B1");
    else if (g({"A05", "A07", "A09", "A13"}))
        niveau = s("A2");
    else if (g({"A06", "A12", "B06"}))
        niveau = s("A2/B1");
    else if (g({"C01"})) {
        if (j("01"))
            niveau = s("B1");
        else if (j("02"))
            niveau = s("B1/B2");
        else if (j("03"))
            niveau = s("B2");
    } else if (g({"C02", "C06", "C08"}))
        niveau = s("B2");
    else if (beginntMit(gliederung, "D")) {
        if (j("01"))
            niveau = s("B1/B2");
        else if (j("02"))
            niveau = s("B2");
        else if (j("03") || j("04"))
            niveau = s("B2/C1");
    } else if (beginntMit(gliederung, "E"))
        niveau = s("B2");
}

QString NiveauFuerLeistung(const QString &schulform, const QString &jg, const QString &klassenart,
                           const QString &gliederung, const QString &kursart, const QString &sprache,
                           const QString &von)
{
    // Also guards the `sprache.at(0)` further down, which needs at least one character.
    if (sprache.isEmpty())
        return {};
    QString niveau = kVierzig;
    if (ist(schulform, {"BK", "SB"})) {
        // At these forms the start of the language picks the table, and the language itself plays
        // no part.
        if (von == QLatin1String("EF") || von == QLatin1String("01"))
            NiveauBKNeu(niveau, gliederung, jg);
        else
            NiveauBK(niveau, gliederung, jg);
        return niveau;
    }
    // The first letter alone selects the table. G and L stay at "--"; a letter not named here goes
    // to NiveauWeitere.
    const QChar art = sprache.at(0);
    if (art == QLatin1Char('G') || art == QLatin1Char('L'))
        niveau = kVierzig;
    else if (art == QLatin1Char('C') || art == QLatin1Char('K'))
        NiveauCK(niveau, jg, von);
    else if (art == QLatin1Char('E'))
        NiveauEnglisch(niveau, schulform, gliederung, jg, kursart, klassenart);
    else
        NiveauWeitere(niveau, schulform, jg, von);
    return niveau;
}

// Finds the highest upper-stage level backed by points, given the half-year the student is in (1 =
// EF.1 to 6 = Q2.2). If a step's conditions fail, the next lower step is tried. Example: at step 4
// with 5 points in EF2, 4 in Q11 and 4 in Q12, the pair Q11/Q12 has 8 and fails, but EF2/Q11 has
// 9, so the result is "EF".
QString StufeErreicht(const THalbjahresPunkte &p, int schritt)
{
    // The order is the index order of THalbjahresPunkte and must match the `basis + n.abschnitt -
    // 1` in OberstufenNiveau.
    enum { EF1, EF2, Q11, Q12, Q21, Q22 };
    // Both present and their mean, rounded up, at least 5.
    auto paar = [&p](int a, int b) { return p[size_t(a)] >= 0 && p[size_t(b)] >= 0 && p[a] + p[b] >= 9; };
    // A missing half-year holds -1 and therefore fails this test too.
    auto allein = [&p](int a) { return p[size_t(a)] >= 5; };
    for (int st = schritt; st >= 1; --st) {
        switch (st) {
        case 6:
            if (paar(Q21, Q22))
                return s("Q2");
            if (paar(Q12, Q21) || allein(Q12))
                return s("Q1");
            break;
        case 5:
            if (paar(Q12, Q21) || allein(Q12))
                return s("Q1");
            break;
        case 4:
            if (paar(Q11, Q12))
                return s("Q1");
            if (paar(EF2, Q11) || allein(EF2))
                return s("EF");
            break;
        case 3:
            if (paar(EF2, Q11) || allein(EF2))
                return s("EF");
            break;
        case 2:
            if (paar(EF1, EF2))
                return s("EF");
            break;
        // Step 1 can prove nothing: a single half-year of EF is not enough for a level.
        default:
            break;
        }
    }
    return {};
}

// ---------------------------------------------------------------- the calculator

struct TGERCalculator::Daten
{
    // One row of the language sequence. `niveau` starts as the stored level and follows each
    // successful write.
    struct Folge
    {
        qint64 id = 0;
        QString sprache, niveau, von, bis;
    };
    QList<Folge> folgen;
    QString aktJg, aktSekStufe;
    int aktAbschnitt = 0;
    // `ber` holds the passing end-of-year rows and serves both passes; `berS2` holds the rows of
    // both half-years with any grade and is filled only for the upper stage.
    QList<TNote> ber, berS2;
    // The first failed write or a failed grade query; empty means success, and Berechnen returns
    // it as its result.
    QString fehler;
};

namespace {

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Compares the first letter only, so languages that share it are treated as the same one.
bool passt(const QString &sprache, const QString &statistikKrz)
{
    return sprache.left(1) == statistikKrz.left(1);
}

} // namespace

// Any value other than 1 is taken as 2, so the end-of-year query is always given one of the two
// sections.
TGERCalculator::TGERCalculator(db::Connection &acon, const QString &schulform, int endabschnitt)
    : FCon(acon), FSchulform(schulform), FEndabschnitt(endabschnitt == 1 ? 1 : 2)
{
}

TGERCalculator::~TGERCalculator() = default;

// Returns an empty text on success or the database's error text. The working data is new on each
// call, whereas m_geschrieben is not reset here and goes on counting.
QString TGERCalculator::Berechnen(qint64 s_id)
{
    Daten d;
    db::ResultSet rs;
    // the student's language sequence
    if (!FCon.select(QStringLiteral("select SF.ID, SF.Sprache, SF.Schueler_ID, SF.Referenzniveau, "
                                    "SF.ASDJahrgangVon, SF.ASDJahrgangBis from SchuelerSprachenfolge SF "
                                    "where SF.Schueler_ID=? order by SF.ReihenfolgeNr"),
                     rs, {s_id}))
        return FCon.lastErrorText();
    for (const QVariantList &r : rs.rows)
        d.folgen << Daten::Folge{r.at(0).toLongLong(), text(r.at(1)), text(r.at(3)), text(r.at(4)),
                                 text(r.at(5))};
    // A student without languages is no error; there is simply nothing to do.
    if (d.folgen.isEmpty())
        return {};
    // the current section
    db::ResultSet akt;
    if (!FCon.select(
            QStringLiteral("select A.Jahrgang_ID, SJA.Abschnitt, J.ASDJahrgang, J.SekStufe "
                           "from Schueler S, SchuelerLernabschnittsdaten A, Schuljahresabschnitte SJA, "
                           "EigeneSchule_Jahrgaenge J where S.ID=? and A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                           "SJA.ID=S.Schuljahresabschnitts_ID and J.ID=A.Jahrgang_ID"),
            akt, {s_id}))
        return FCon.lastErrorText();
    // Without a row for the current section the stage stays empty and the section 0, so only the
    // lower-stage pass runs.
    if (!akt.rows.isEmpty()) {
        d.aktAbschnitt = akt.rows.first().at(1).toInt();
        d.aktJg = text(akt.rows.first().at(2));
        d.aktSekStufe = text(akt.rows.first().at(3));
    }
    const bool oberstufe = ist(FSchulform, {"GY", "GE"}) && beginntMit(d.aktSekStufe, "SII");
    // A failed read ends the run before the first write.
    if (!notenJahresende(d, s_id))
        return d.fehler;
    // Has to come before BerechnenSekII, which compares with the levels this pass has left in
    // `folgen`.
    BerechnenSekI(d);
    if (oberstufe)
        BerechnenSekII(d, s_id);
    return d.fehler;
}

namespace {

bool notenLesen(db::Connection &c, const QString &sql, const QVariantList &werte,
                QList<TGERCalculator::TNote> &noten, QString &fehler)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, werte)) {
        fehler = c.lastErrorText();
        return false;
    }
    // Column 0, the year, is there only for the sorting. Columns 1 to 8 must follow the field
    // order of TNote in both queries that use this function.
    for (const QVariantList &r : rs.rows)
        noten << TGERCalculator::TNote{r.at(1).toInt(), text(r.at(2)), text(r.at(3)), text(r.at(4)),
                                       text(r.at(5)),   text(r.at(6)), text(r.at(7)), text(r.at(8))};
    return true;
}

} // namespace

// The grade is compared as text: "4-" sorts before "5" and passes, "5" and "5-" do not. Within a
// subject the latest year comes first, which is why BerechnenSekI can stop at the first matching
// row.
bool TGERCalculator::notenJahresende(Daten &d, qint64 s_id)
{
    // end-of-year language grades from the regular section rows, passing grades only
    return notenLesen(
        FCon,
        QStringLiteral(
            "select SJA.Jahr,SJA.Abschnitt,A.Klassenart,A.ASDSchulgliederung,J.ASDJahrgang,J.SekStufe,"
            "L.Kursart,L.NotenKrz,F.StatistikKrz from Schuljahresabschnitte SJA, "
            "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J, SchuelerLeistungsdaten L, "
            "EigeneSchule_Faecher F where A.Schueler_ID=? and SJA.ID=A.Schuljahresabschnitts_ID and "
            "SJA.Abschnitt=? and A.WechselNr=0 and (A.Hochrechnung=0 or A.Hochrechnung is null) and "
            "A.SemesterWertung=? and J.ID=A.Jahrgang_ID and (L.Hochrechnung=0 or L.Hochrechnung is "
            "null) and L.Abschnitt_ID=A.ID and L.NotenKrz<? and F.ID=L.Fach_ID and F.IstSprache=? "
            "order by L.Fach_ID, SJA.Jahr desc"),
        {s_id, FEndabschnitt, s("+"), s("5"), s("+")}, d.ber, d.fehler);
}

void TGERCalculator::BerechnenSekI(Daten &d)
{
    for (int i = 0; i < d.folgen.size(); ++i) {
        const Daten::Folge f = d.folgen.at(i);
        // Also stays false when the matching row gives no higher level, so the Gymnasium rule at
        // the end of the loop may still apply. Example for that rule: "F" from "06" to "10" is
        // rated as in grade level "10" and gets "B1", written only if that is higher.
        bool geschrieben = false;
        if (SekIPassPruefen(FSchulform, f.bis)) {
            // only the first matching row counts, written or not
            for (const TNote &n : std::as_const(d.ber))
                if (passt(f.sprache, n.statistikKrz)) {
                    geschrieben = schreiben(d, i,
                                            NiveauFuerLeistung(FSchulform, n.jg, n.klassenart, n.gliederung,
                                                               n.kursart, f.sprache, f.von));
                    break;
                }
        }
        // A language of the whole lower stage at a Gymnasium without a passing end-of-year grade.
        if (!geschrieben && FSchulform == QLatin1String("GY") && !frueher(f.von, s("05")) &&
            !frueher(s("07"), f.von) && f.bis == QLatin1String("10"))
            schreiben(d, i, NiveauFuerLeistung(FSchulform, s("10"), {}, {}, {}, f.sprache, f.von));
    }
}

void TGERCalculator::BerechnenSekII(Daten &d, qint64 s_id)
{
    // every language grade of sections 1 and 2, whatever the grade
    if (!notenLesen(
            FCon,
            QStringLiteral(
                "select SJA.Jahr,SJA.Abschnitt,A.Klassenart,A.ASDSchulgliederung,J.ASDJahrgang,"
                "J.SekStufe,L.Kursart,L.NotenKrz, F.StatistikKrz from SchuelerLernabschnittsdaten A, "
                "Schuljahresabschnitte SJA, EigeneSchule_Jahrgaenge J, SchuelerLeistungsdaten L, "
                "EigeneSchule_Faecher F where A.Schueler_ID=? and SJA.ID=A.Schuljahresabschnitts_ID and "
                "SJA.Abschnitt in (?,?) and A.WechselNr=0 and (A.Hochrechnung=0 or A.Hochrechnung is "
                "null) and A.SemesterWertung=? and J.ID=A.Jahrgang_ID and (L.Hochrechnung=0 or "
                "L.Hochrechnung is null) and L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID and F.IstSprache=? "
                "order by L.Fach_ID, SJA.Jahr desc, SJA.Abschnitt desc"),
            {s_id, 1, 2, s("+"), s("+")}, d.berS2, d.fehler))
        return;
    for (int i = 0; i < d.folgen.size(); ++i) {
        const Daten::Folge f = d.folgen.at(i);
        // G and L, and entries without a language, skip the upper-stage points. If
        // OberstufenNiveau writes a level, the entry is done; otherwise the first matching
        // end-of-year row from outside the upper stage is tried.
        if (!f.sprache.isEmpty() && !f.sprache.startsWith(QLatin1Char('G')) &&
            !f.sprache.startsWith(QLatin1Char('L')) && OberstufenNiveau(d, i))
            continue;
        for (const TNote &n : std::as_const(d.ber))
            if (!beginntMit(n.sekStufe, "SII") && passt(f.sprache, n.statistikKrz)) {
                schreiben(d, i,
                          NiveauFuerLeistung(FSchulform, n.jg, n.klassenart, n.gliederung, n.kursart,
                                             f.sprache, f.von));
                break;
            }
    }
}

bool TGERCalculator::OberstufenNiveau(Daten &d, int zeile)
{
    const Daten::Folge f = d.folgen.at(zeile);
    THalbjahresPunkte p;
    // -1 marks a half-year without a grade, because 0 is a real number of points.
    p.fill(-1);
    for (const TNote &n : std::as_const(d.berS2)) {
        if (!passt(f.sprache, n.statistikKrz) || n.notenKrz.isEmpty())
            continue;
        const int punkte = ZahlOderNull(NoteZuPunkte(n.notenKrz));
        if (FSchulform == QLatin1String("WB") || (n.abschnitt != 1 && n.abschnitt != 2))
            continue;
        // Start of the stage's pair of half-years: "SII-2" in section 1 gives 2 + 1 - 1 = 2, the
        // place of Q11 in StufeErreicht. Stages outside these three stay at -1 and are left out.
        int basis = -1;
        if (beginntMit(n.sekStufe, "SII-1"))
            basis = 0;
        else if (beginntMit(n.sekStufe, "SII-2"))
            basis = 2;
        else if (beginntMit(n.sekStufe, "SII-3"))
            basis = 4;
        if (basis >= 0)
            p[size_t(basis + n.abschnitt - 1)] = punkte;
    }
    // No points for this language at all: false sends the caller to the end-of-year rows.
    if (std::all_of(p.begin(), p.end(), [](int w) { return w < 0; }))
        return false;
    // The half-year the student is in now, counted from 1: EF section 2 gives 2, Q1 section 1
    // gives 3, Q2 section 2 gives 6. It remains 0 for other grade levels or sections, and then no
    // upper-stage level is derived.
    int schritt = 0;
    const int a = d.aktAbschnitt;
    if (a == 1 || a == 2) {
        if (d.aktJg == QLatin1String("EF"))
            schritt = a;
        else if (d.aktJg == QLatin1String("Q1"))
            schritt = 2 + a;
        else if (d.aktJg == QLatin1String("Q2"))
            schritt = 4 + a;
    }
    if (schritt == 0)
        return false;
    const QString stufe = StufeErreicht(p, schritt);
    if (stufe.isEmpty())
        return false;
    // Starts empty and not as "--", so a table without a matching entry leads to no write. The
    // `at(0)` below relies on the caller having ruled out an empty language.
    QString niveau;
    const QChar art = f.sprache.at(0);
    if (art == QLatin1Char('C') || art == QLatin1Char('K'))
        NiveauCK(niveau, stufe, f.von);
    else if (art == QLatin1Char('E'))
        NiveauEnglisch(niveau, FSchulform, {}, stufe, {}, {});
    else
        NiveauWeitere(niveau, FSchulform, stufe, f.von);
    return schreiben(d, zeile, niveau);
}

bool TGERCalculator::schreiben(Daten &d, int zeile, const QString &niveau)
{
    // A reference into the list, not a copy as in the callers, so the new level is visible to
    // later comparisons.
    Daten::Folge &f = d.folgen[zeile];
    // False here means "not higher" and is no error; the callers then try their next source.
    if (!NiveauHoeher(niveau, f.niveau))
        return false;
    if (!FCon.execute(QStringLiteral("update SchuelerSprachenfolge set Referenzniveau=? where ID=?"),
                      {niveau, f.id})) {
        // the stored level stays; the other rows go on
        if (d.fehler.isEmpty())
            d.fehler = FCon.lastErrorText();
        return false;
    }
    // Set only after the update has succeeded, so the copy in memory does not run ahead of the
    // table.
    f.niveau = niveau;
    ++m_geschrieben;
    return true;
}

} // namespace groups
