// The calculated fields of grade rows, partial grades, absences, qualification and Abitur
// subjects and vocational subjects, and the date question of the absences overview.

#include <QDate>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/gradenotation.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "reports/reporthelpers.h"

namespace reports {

namespace {

using T = db::FieldType;

// One table serves two queries, and its names have to match the strings that
// qrySchuelerLeistungenCalcFields writes to. An entry is name, type and length; the numbers and
// the memo carry length 0. The columns of length 1 hold either the mark made by flag() or a short
// text taken over from the subject catalogue.
const RechenfeldDekl LeistungenFelder[] = {
    {"NotenPunkte", T::String, 10},   {"NotenLangbez", T::String, 40},    {"KursBez", T::String, 40},
    {"FachKrz", T::String, 20},       {"Fachgruppe_ID", T::Integer, 0},   {"KursZeugnisBez", T::String, 255},
    {"ZeugnisBez", T::String, 255},   {"Lernfelder", T::WideMemo, 0},     {"GewichtungAB", T::Integer, 0},
    {"GewichtungBB", T::Integer, 0},  {"Gewichtung", T::Integer, 0},      {"BK_Gewicht", T::Integer, 0},
    {"SchriftlichAB", T::String, 1},  {"SchriftlichBB", T::String, 1},    {"GymOSFach", T::String, 1},
    {"SortierungFG", T::Integer, 0},  {"Fachgruppe", T::String, 255},     {"Fachgruppe_Sort", T::Integer, 0},
    {"FachSort", T::Integer, 0},      {"FachSortS2", T::Integer, 0},      {"UeZeugBez", T::String, 255},
    {"IstSchriftlich", T::String, 1}, {"IstSchriftlichBA", T::String, 1}, {"IstFremdsprache", T::String, 1},
    {"StatistikKrz", T::String, 10},  {"Aufgabenfeld", T::String, 10},    {"GewichtungFHR", T::Integer, 0},
    {"Fachlehrer", T::String, 10},    {"Zusatzkraft", T::String, 10},
};

// Both texts are found through the row's keys Lehrer_ID and Art_ID; a query that lacks one of
// these keys leaves the matching column unset.
const RechenfeldDekl EinzelleistungenFelder[] = {{"Lehrer", T::String, 10}, {"Art", T::String, 80}};
const RechenfeldDekl FehlzeitenFelder[] = {{"FachKrz", T::String, 20}, {"FachBezeichnung", T::String, 255}};
// Differs from FehlzeitenFelder only by NameVorname. qrySchuelerFehlzeitenCalcFields tests for
// that field to decide whether to compose the name, so removing it here silently switches that
// step off.
const RechenfeldDekl FehlzeitenUebersichtFelder[] = {
    {"NameVorname", T::String, 255}, {"FachKrz", T::String, 20}, {"FachBezeichnung", T::String, 255}};
// Filled with the row's own Zeugnisdatenquelle_ID, without a lookup.
const RechenfeldDekl FHRFaecherFelder[] = {{"Fachgruppe_ID", T::Integer, 0}};
// The four points columns need length 4 because two digits in brackets, as in "(07)", take four
// characters.
const RechenfeldDekl AbiFaecherFelder[] = {
    {"Aufgabenfeld", T::String, 10},
    {"Fachgruppe_ID", T::Integer, 0},
    {"Fachgruppe", T::String, 255},
    {"ZeugnisBezeichnung", T::String, 255},
    {"P121", T::String, 4},
    {"P122", T::String, 4},
    {"P131", T::String, 4},
    {"P132", T::String, 4},
    {"SchriftlichBA", T::String, 1},
    // declared and never computed
    {"Fachlehrer", T::String, 10},
};
// Length 1 is enough, since each of these columns takes the one-character result of flag().
const RechenfeldDekl AbiturFelder[] = {{"Latinum", T::String, 1},
                                       {"KlLatinum", T::String, 1},
                                       {"Graecum", T::String, 1},
                                       {"Hebraicum", T::String, 1}};
// NotenKlartext and NotenLangBez receive the same text, and so do ZeugnisBezeichnung and
// ZeugnisBez; a change to one of a pair belongs in the other too. The subject group, the weights,
// Lernfelder, SchriftlichAB, SchriftlichBB and GymOSFach are filled only when the school form is
// BK.
const RechenfeldDekl BKFaecherFelder[] = {
    {"NotenKlartext", T::String, 40},
    {"NotenLangBez", T::String, 40},
    {"ZeugnisBezeichnung", T::String, 255},
    {"ZeugnisBez", T::String, 255},
    {"IstSchriftlich", T::String, 1},
    {"IstSchriftlichBA", T::String, 1},
    {"Aufgabenfeld", T::String, 10},
    {"IstFremdsprache", T::String, 1},
    {"Fachgruppe_ID", T::Integer, 0},
    {"Fachgruppe", T::String, 255},
    {"GewichtungAB", T::Integer, 0},
    {"GewichtungBB", T::Integer, 0},
    {"Lernfelder", T::WideMemo, 0},
    {"SchriftlichAB", T::String, 1},
    {"SchriftlichBB", T::String, 1},
    {"GymOSFach", T::String, 1},
    // declared and never computed
    {"SortierungS2", T::Integer, 0},
    {"Sortierung", T::Integer, 0},
    {"Fachlehrer", T::String, 10},
};

// A false value is written as "-", not as an empty text, so a report can tell a computed "no" from
// a field that was not filled.
QString flag(bool on)
{
    return on ? QStringLiteral("+") : QStringLiteral("-");
}

} // namespace

// Ties each field table to its queries by name. A new calculated field needs two changes: an entry
// in the table used here and a write in the CalcFields method that fills it.
void LeistungsfelderDeklarieren(const TdmReports &dm)
{
    for (const char *q : {"qrySchuelerLeistungen", "qrySchuelerUebersicht"})
        RechenfelderDeklarieren(dm.QueryByName(QString::fromLatin1(q)), LeistungenFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerEinzelleistungen")),
                            EinzelleistungenFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerFehlzeiten")), FehlzeitenFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qryFehlzeitenUebersicht")),
                            FehlzeitenUebersichtFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerFHRFaecher")), FHRFaecherFelder);
    // Both Abitur subject queries get the same columns, so an entry added to AbiFaecherFelder
    // appears in both.
    for (const char *q : {"qrySchuelerAbiFaecher", "qryAbiFaecherSchriftl"})
        RechenfelderDeklarieren(dm.QueryByName(QString::fromLatin1(q)), AbiFaecherFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerAbitur")), AbiturFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerBKFaecher")), BKFaecherFelder);
}

// Half-year points of the Abitur: two digits, "(07)" when not counted, empty when struck out.
QString AbiPunkte(const QString &punkte, const QString &flagText)
{
    if (punkte.isEmpty())
        return QString();
    // "7" becomes "07" and "12" stays as it is. With the flag "-" the first then turns into
    // "(07)", with "/" the result is empty, and any other flag, an empty one included, leaves
    // "07".
    QString p = punkte.size() == 1 ? QLatin1Char('0') + punkte : punkte;
    if (flagText == u"-")
        p = QLatin1Char('(') + p + QLatin1Char(')');
    else if (flagText == u"/")
        p.clear();
    return p;
}

} // namespace reports

// Works in three stages: the grade texts, which need no subject; the course and the subject's
// properties; then the plain columns of the subject catalogue and the teachers' short names. It
// reads the current row of the student query and FSchuelerInSek2, which qrySchuelerCalcFields
// sets, so the student's row has to be calculated before the grade rows.
void TdmReports::qrySchuelerLeistungenCalcFields(db::Dataset &d)
{
    // Kept between calls and separate for each thread, so consecutive rows work with the same
    // object.
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto set = [&](const char *n, QVariant v) { F.setze(d, n, std::move(v)); };
    const QString note = F.text(d, "NotenKrz");
    set("NotenPunkte", NoteZuPunkte(note));
    set("NotenLangbez", NoteZuWorten(note, false));
    // A row without a subject ends here with only its two grade fields written; everything below
    // is looked up by fachId.
    if (F.leer(d, "Fach_ID"))
        return;
    const int fachId = F.zahl(d, "Fach_ID");
    // Both stay empty for a row without a course. An empty kursZeugnis is what later makes
    // ZeugnisBez fall back to the subject's own certificate name; otherwise the course's name
    // wins.
    QString kursKurz, kursZeugnis;
    if (!F.leer(d, "Kurs_ID")) {
        KursBezeichnungenZuKursID(F.zahl(d, "Kurs_ID"), kursKurz, kursZeugnis);
        if (!kursKurz.isEmpty())
            set("KursBez", kursKurz);
    }
    set("FachKrz", N.text(QueryByName(QStringLiteral("qryFaecherLookup")), QStringLiteral("ID"), fachId,
                          QStringLiteral("FachKrz")));
    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    // The Fachklasse of the learning section takes precedence while that query is open; otherwise
    // the one of the student record is used. A text that is not a number, the empty one included,
    // becomes 0 through toInt().
    const int fachklasse = la && la->isActive() ? feldAusLernabschnitt("Fachklasse_ID").toInt()
                                                : feldAusSchueler("Fachklasse_ID").toInt();
    TFachEigenschaften *fe = FachEigenschaften();
    fe->Open(FConnection);
    // Must come before the property calls below. The other handlers here also set the division and
    // Fachklasse through FachEigenschaften(), so the values for this row are set again each time
    // instead of relying on what was set last.
    fe->GliederungFachklasseSetzen(feldAusSchueler("ASDSchulgliederung"), fachklasse);
    // Kept in a variable because the group's name and its sort position are asked by group number,
    // not by subject.
    const int gruppe = fe->Faechergruppe(fachId);
    set("Fachgruppe_ID", gruppe);
    set("KursZeugnisBez", kursZeugnis);
    set("ZeugnisBez", kursZeugnis.isEmpty() ? fe->ZeugnisBez(fachId) : kursZeugnis);
    set("Lernfelder", fe->Lernfelder(fachId));
    set("GewichtungAB", fe->GewichtungAB(fachId));
    // One value goes into three fields, GewichtungBB, Gewichtung and BK_Gewicht, which therefore
    // always agree.
    const int bb = fe->GewichtungBB(fachId);
    set("GewichtungBB", bb);
    set("Gewichtung", bb);
    set("BK_Gewicht", bb);
    set("SchriftlichAB", reports::flag(fe->SchriftlichAB(fachId)));
    set("SchriftlichBB", reports::flag(fe->SchriftlichBB(fachId)));
    set("GymOSFach", reports::flag(fe->GymOSFach(fachId)));
    set("SortierungFG", FSchuelerInSek2 ? fe->SortierungS2(fachId) : fe->Sortierung(fachId));
    set("Fachgruppe", fe->FachgruppeBez(gruppe));
    set("Fachgruppe_Sort", fe->FachgruppeSortierung(gruppe));
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    // Pairs of calculated field and catalogue column. Most names are equal, but UeZeugBez reads
    // UeZeugnisBez and IstFremdsprache reads IstSprache.
    const std::pair<const char *, const char *> ausFach[] = {
        {"FachSort", "Sortierung"},
        {"FachSortS2", "SortierungS2"},
        {"UeZeugBez", "UeZeugnisBez"},
        {"IstSchriftlich", "IstSchriftlich"},
        {"IstSchriftlichBA", "IstSchriftlichBA"},
        {"IstFremdsprache", "IstSprache"},
        {"StatistikKrz", "StatistikKrz"},
        {"Aufgabenfeld", "Aufgabenfeld"},
        {"GewichtungFHR", "GewichtungFHR"},
    };
    for (const auto &[feld, spalte] : ausFach) {
        // Fetched with wert() and not text(), so that a null in the catalogue can be recognised
        // and the field then stays untouched instead of receiving an empty text.
        const QVariant v = N.wert(faecher, QStringLiteral("ID"), fachId, QString::fromLatin1(spalte));
        if (!db::isNullValue(v))
            set(feld, v);
    }
    db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerLookup"));
    // The key column is tested first because a query may lack it; the teacher field is then left
    // alone.
    for (const auto &[feld, key] :
         {std::pair{"Fachlehrer", "Fachlehrer_ID"}, std::pair{"Zusatzkraft", "Zusatzkraft_ID"}})
        if (const db::Field *k = F(d, key))
            set(feld, N.text(lehrer, QStringLiteral("ID"), k->value(), QStringLiteral("Kuerzel")));
}

// Two independent lookups, the teacher's short name and the kind of partial grade. Each one runs
// only if the row has its key column, so one missing column does not stop the other.
void TdmReports::qrySchuelerEinzelleistungenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    if (const db::Field *k = F(d, "Lehrer_ID"))
        F.setze(d, "Lehrer",
                m_nachschlagen->text(QueryByName(QStringLiteral("qryLehrerLookup")), QStringLiteral("ID"),
                                     k->value(), QStringLiteral("Kuerzel")));
    if (const db::Field *k = F(d, "Art_ID"))
        F.setze(d, "Art",
                m_nachschlagen->text(QueryByName(QStringLiteral("qryK_Einzelleistungen")),
                                     QStringLiteral("ID"), k->value(), QStringLiteral("Bezeichnung")));
}

// Looks up two names of the subject by the same key and, where the field exists, joins the
// student's name. The grade fields play no part here.
void TdmReports::qrySchuelerFehlzeitenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    if (const db::Field *k = F(d, "Fach_ID")) {
        F.setze(d, "FachKrz",
                m_nachschlagen->text(faecher, QStringLiteral("ID"), k->value(), QStringLiteral("FachKrz")));
        F.setze(
            d, "FachBezeichnung",
            m_nachschlagen->text(faecher, QStringLiteral("ID"), k->value(), QStringLiteral("Bezeichnung")));
    }
    // FehlzeitenFelder does not declare NameVorname while FehlzeitenUebersichtFelder does, so this
    // test lets one method serve both field sets. The result has the form "Name, Vorname".
    if (F(d, "NameVorname"))
        F.setze(d, "NameVorname", F.text(d, "Name") + QStringLiteral(", ") + F.text(d, "Vorname"));
}

// Asks for a date and a comparison just before the query opens, then replaces the query's SQL and
// its bound values to match. Text and values are built together because the question marks are
// filled purely by position.
void TdmReports::qryFehlzeitenUebersichtBeforeOpen(db::Dataset &d)
{
    // In these three states nobody is asked and the query keeps the SQL it already has.
    if (PipeInfoAktiv || DesignerActive() || d.isActive())
        return;
    QDate datum;
    QString vergleich = QStringLiteral("=");
    // A missing callback, a cancelled question and an invalid date are treated alike. The lines
    // below rely on abort() leaving the method, as they use the date without a further test.
    if (!FehlzeitenDatumWaehlen || !FehlzeitenDatumWaehlen(datum, vergleich) || !datum.isValid())
        db::Dataset::abort(); // cancelled: no rows, no message
    // The comparison becomes part of the SQL text and cannot be bound as a value, so it is
    // narrowed to ">=" or "=" first; any other answer counts as "=".
    if (vergleich != u">=")
        vergleich = QStringLiteral("=");
    FehlzeitenDatum = datum;
    // The cast is unchecked, so this handler may be attached only to a db::Query. In the text
    // below, the two-argument arg() replaces %1 and %2 in a single pass, so percent signs inside
    // the inserted student sub-select are left as they are.
    auto &q = static_cast<db::Query &>(d);
    // the student sub-select keeps its own bound values between the term and the date
    const QString sql =
        QStringLiteral(
            "select SF.Datum,SF.VonStd,SF.BisStd,SF.FehlStd,SF.Entschuldigt,SF.Fach_ID,S.Name,S.Vorname, "
            "K.Klasse from SchuelerFehlstunden SF, Schueler S, SchuelerLernabschnittsdaten A, Klassen K "
            "where S.SchuljahresAbschnitts_ID=? and S.ID in (%1) and A.Schueler_ID=S.ID and "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 and "
            "SF.Abschnitt_ID=A.ID and SF.Datum%2? and K.ID=A.Klassen_ID order by SF.Datum, S.Name, "
            "S.Vorname")
            .arg(FSchuelerIDSQLText.isEmpty() ? QStringLiteral("select ID from Schueler where 1=0")
                                              : FSchuelerIDSQLText,
                 vergleich);
    // The order has to follow the question marks in the text: the school-year section, the values
    // of the sub-select, the date. With two values in the sub-select the list has 1 + 2 + 1 = 4
    // entries.
    QVariantList werte{FSJA_ID_Aktuell};
    // The user's values are added only if their number equals the placeholders in the sub-select,
    // since one too many would shift the date to a wrong place. The substitute sub-select "where
    // 1=0" has no placeholder and finds no student.
    if (!FSchuelerIDSQLText.isEmpty() &&
        reports::PlaceholderCount(FSchuelerIDSQLText) == FUserSQLValues.size())
        werte += FUserSQLValues;
    werte.append(datum.toString(QStringLiteral("yyyy-MM-dd")));
    // Set before the SQL, so that it already applies when the text is assigned.
    q.setParamCheck(false);
    q.setSql(sql);
    q.setPositionalParams(werte);
}

// Copies the key as it is; a query without Zeugnisdatenquelle_ID leaves the group unset.
void TdmReports::qrySchuelerFHRFaecherCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    if (const db::Field *k = F(d, "Zeugnisdatenquelle_ID"))
        F.setze(d, "Fachgruppe_ID", k->value());
}

// The subject's fields are written twice: first from the catalogue, then from the subject
// properties for the student's division and Fachklasse, and the second value stands. The points
// lie between the two, so they are filled even for a row without a subject.
void TdmReports::qrySchuelerAbiFaecherCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    const int fachId = F.zahl(d, "Fach_ID");
    // Remembered because fachId alone does not show whether the row has a subject; the test is
    // needed again after the points.
    const bool fach = !F.leer(d, "Fach_ID");
    if (fach) {
        F.setze(d, "Aufgabenfeld",
                N.text(faecher, QStringLiteral("ID"), fachId, QStringLiteral("Aufgabenfeld")));
        F.setze(d, "Fachgruppe_ID",
                N.wert(faecher, QStringLiteral("ID"), fachId, QStringLiteral("Zeugnisdatenquelle_ID")));
        F.setze(d, "Fachgruppe", N.text(faecher, QStringLiteral("ID"), fachId, QStringLiteral("Fachgruppe")));
        F.setze(d, "ZeugnisBezeichnung",
                N.text(faecher, QStringLiteral("ID"), fachId, QStringLiteral("ZeugnisBez")));
    }
    // Target field, points column and flag column. For example "7" in P12_1 with "-" in R12_1
    // gives "(07)" in P121.
    const std::tuple<const char *, const char *, const char *> punkte[] = {{"P121", "P12_1", "R12_1"},
                                                                           {"P122", "P12_2", "R12_2"},
                                                                           {"P131", "P13_1", "R13_1"},
                                                                           {"P132", "P13_2", "R13_2"}};
    for (const auto &[feld, p, r] : punkte)
        F.setze(d, feld, reports::AbiPunkte(F.text(d, p), F.text(d, r)));
    // The call delivers both names, but only kursZeugnis is used here, as the preferred
    // certificate name.
    QString kursKurz, kursZeugnis;
    if (!F.leer(d, "Kurs_ID"))
        KursBezeichnungenZuKursID(F.zahl(d, "Kurs_ID"), kursKurz, kursZeugnis);
    if (!fach)
        return;
    TFachEigenschaften *fe = FachEigenschaften();
    fe->Open(FConnection);
    // Here the Fachklasse comes from the student record alone; qrySchuelerLeistungenCalcFields
    // prefers the open learning section.
    fe->GliederungFachklasseSetzen(feldAusSchueler("ASDSchulgliederung"),
                                   feldAusSchueler("Fachklasse_ID").toInt());
    const int gruppe = fe->Faechergruppe(fachId);
    // From here on Fachgruppe_ID, Fachgruppe and ZeugnisBezeichnung replace the catalogue values
    // written above; Aufgabenfeld keeps its catalogue value.
    F.setze(d, "Fachgruppe_ID", gruppe);
    F.setze(d, "Fachgruppe", fe->FachgruppeBez(gruppe));
    F.setze(d, "ZeugnisBezeichnung", kursZeugnis.isEmpty() ? fe->ZeugnisBez(fachId) : kursZeugnis);
    if (F(d, "SchriftlichBA"))
        F.setze(d, "SchriftlichBA", reports::flag(fe->SchriftlichBB(fachId)));
}

void TdmReports::qrySchuelerAbiturCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const int schueler = F.zahl(d, "Schueler_ID");
    // Field, language letter and column of the proof. Latinum and KlLatinum share the letter "L"
    // and differ only in the column that is asked.
    const std::tuple<const char *, const char *, const char *> nachweise[] = {
        {"Latinum", "L", "LatinumErreicht"},
        {"KlLatinum", "L", "KleinesLatinumErreicht"},
        {"Graecum", "G", "GraecumErreicht"},
        {"Hebraicum", "H", "HebraicumErreicht"},
    };
    for (const auto &[feld, sprache, spalte] : nachweise)
        F.setze(d, feld,
                reports::flag(AltsprachenNachweis(schueler, QString::fromLatin1(sprache),
                                                  QString::fromLatin1(spalte))));
}

// The first fields come from the catalogue and the grade for every school form. After that
// FSchulform decides: BK takes the remaining values from the subject properties, other forms take
// just the certificate name and the foreign-language mark from the catalogue.
void TdmReports::qrySchuelerBKFaecherCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    const int fachId = F.zahl(d, "Fach_ID");
    // One string serves as field and as column name, so this loop fits only names that are equal
    // on both sides.
    for (const char *f : {"IstSchriftlich", "IstSchriftlichBA", "Aufgabenfeld"})
        F.setze(d, f, N.text(faecher, QStringLiteral("ID"), fachId, QString::fromLatin1(f)));
    const QString klartext = NoteZuWorten(F.text(d, "NoteAbschluss"), false);
    F.setze(d, "NotenKlartext", klartext);
    F.setze(d, "NotenLangBez", klartext);
    QString zeugnis;
    // IstFremdsprache is the catalogue text in this branch, but the "+" or "-" of flag() in the
    // other.
    if (FSchulform != u"BK") {
        zeugnis = N.text(faecher, QStringLiteral("ID"), fachId, QStringLiteral("ZeugnisBez"));
        F.setze(d, "IstFremdsprache",
                N.text(faecher, QStringLiteral("ID"), fachId, QStringLiteral("IstSprache")));
    } else {
        TFachEigenschaften *fe = FachEigenschaften();
        fe->Open(FConnection);
        // Needed before the calls below, as in the grade rows, because the properties are asked
        // for the student's division and Fachklasse.
        fe->GliederungFachklasseSetzen(feldAusSchueler("ASDSchulgliederung"),
                                       feldAusSchueler("Fachklasse_ID").toInt());
        const int gruppe = fe->Faechergruppe(fachId);
        F.setze(d, "Fachgruppe_ID", gruppe);
        F.setze(d, "Fachgruppe", fe->FachgruppeBez(gruppe));
        F.setze(d, "GewichtungAB", fe->GewichtungAB(fachId));
        F.setze(d, "GewichtungBB", fe->GewichtungBB(fachId));
        zeugnis = fe->ZeugnisBez(fachId);
        F.setze(d, "Lernfelder", fe->Lernfelder(fachId));
        F.setze(d, "SchriftlichAB", reports::flag(fe->SchriftlichAB(fachId)));
        F.setze(d, "SchriftlichBB", reports::flag(fe->SchriftlichBB(fachId)));
        F.setze(d, "GymOSFach", reports::flag(fe->GymOSFach(fachId)));
        F.setze(d, "IstFremdsprache", reports::flag(fe->Fremdsprache(fachId)));
    }
    // Written after both branches, so the two names of the certificate text get the same value
    // whichever source was used.
    F.setze(d, "ZeugnisBezeichnung", zeugnis);
    F.setze(d, "ZeugnisBez", zeugnis);
}
