// The calculated fields of a student's terms: the current term row (class, follow-on class,
// teachers, department, trade class, poor grades, total period), the career rows, the counted
// rows and the school-year list.

#include <QDate>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace reports {

namespace {

using T = db::FieldType;

// The term handler writes these fields by name, so an entry and the literal in
// qrySchuelerLernabschnitteCalcFields have to be spelled alike. The Sonderpaed and Tutor names are
// put together there from a prefix and a suffix, so searching this file for "TutorKuerzel" finds
// only the entry here. Text entries carry a length; integers and dates carry 0.
const RechenfeldDekl LernabschnittFelder[] = {
    {"SchweRPunkt", T::String, 80},
    {"FKlAPSIM", T::String, 20},
    {"FachKlassenKennung", T::String, 20},
    {"NPV_FachKrz", T::String, 20},
    {"NPV_ZeugnisBez", T::String, 255},
    {"NPAA_FachKrz", T::String, 20},
    {"NPAA_ZeugnisBez", T::String, 255},
    {"NPBQ_FachKrz", T::String, 20},
    {"NPBQ_ZeugnisBez", T::String, 255},
    {"FoerderschweRPunkt", T::String, 80},
    {"JahrgangsKrz", T::String, 20},
    {"AbschlussText", T::String, 255},
    {"Klasse", T::String, 20},
    {"Folgeklasse", T::String, 20},
    {"BerufsBezeichnung", T::String, 255},
    {"Jahrgang", T::Integer, 0},
    {"SekStufe", T::String, 20},
    {"ASDSchulgliederungLang", T::String, 255},
    {"SchuljahrText", T::String, 20},
    {"SchuljahrTextOhneAbschnitt", T::String, 20},
    {"FehlStd", T::Integer, 0},
    {"UnFehlStd", T::Integer, 0},
    {"NeueKlasse", T::String, 20},
    {"NeuerJahrgang", T::String, 20},
    {"ASDJahrgang", T::String, 10},
    {"Summe5und6", T::Integer, 0},
    {"Summe6", T::Integer, 0},
    {"ZeugnisartText", T::String, 255},
    {"FachKlassenBezeichnung", T::String, 255},
    {"DQR_Niveau", T::String, 10},
    {"Berufsebene1", T::String, 255},
    {"Berufsebene2", T::String, 255},
    {"Berufsebene3", T::String, 255},
    {"Fachklasse_w", T::String, 255},
    {"Fachklasse_m", T::String, 255},
    {"DatumVonGesamt", T::Date, 0},
    {"DatumBisGesamt", T::Date, 0},
    {"KlassenLehrer", T::String, 10},
    {"KLVorname", T::String, 80},
    {"KLNachname", T::String, 80},
    {"KLAnrede", T::String, 20},
    {"KLTitel", T::String, 40},
    {"KLAmtsBez", T::String, 40},
    {"LGeschlecht", T::String, 2},
    {"KlassenLehrerMW", T::String, 40},
    {"KLEmail", T::String, 255},
    {"StvKuerzel", T::String, 10},
    {"StvKLVorname", T::String, 80},
    {"StvKLNachname", T::String, 80},
    {"StvKLAnrede", T::String, 20},
    {"StvKLTitel", T::String, 40},
    {"StvKLAmtsBez", T::String, 40},
    {"StvLGeschlecht", T::String, 2},
    {"stVKlassenLehrerMW", T::String, 40},
    {"StvKLEmail", T::String, 255},
    {"SonderpaedKuerzel", T::String, 10},
    {"SonderpaedVorname", T::String, 80},
    {"SonderpaedNachname", T::String, 80},
    {"SonderpaedAnrede", T::String, 20},
    {"SonderpaedTitel", T::String, 40},
    {"SonderpaedAmtsBez", T::String, 40},
    {"SonderpaedGeschlecht", T::String, 2},
    {"SonderpaedMW", T::String, 40},
    {"SonderpaedEmail", T::String, 255},
    {"TutorKuerzel", T::String, 10},
    {"TutorVorname", T::String, 80},
    {"TutorNachname", T::String, 80},
    {"TutorAnrede", T::String, 20},
    {"TutorTitel", T::String, 40},
    {"TutorAmtsBez", T::String, 40},
    {"TutorGeschlecht", T::String, 2},
    {"TutorEmail", T::String, 255},
    {"TutorMW", T::String, 40},
    {"AbteilungsLeiterKrz", T::String, 10},
    {"AbteilungsLeiterName", T::String, 80},
    {"AbteilungsLeiterVorname", T::String, 80},
    {"AbteilungsLeiterAmtsbezeichnung", T::String, 40},
    {"AbteilungsLeiterTitel", T::String, 40},
    {"AbteilungsLeiterAnrede", T::String, 20},
    {"AbteilungsLeiterMW", T::String, 40},
    {"AbteilungRaum", T::String, 20},
    {"AbteilungDurchwahl", T::String, 20},
    {"AbteilungEmail", T::String, 255},
    {"AbteilungBezeichnung", T::String, 80},
    // declared and never computed
    {"AbteilungsLeiterEmail", T::String, 255},
};

// DurchschnittsNote, DurchschnittsnoteFHR, DSN_Text and DSN_FHR_Text must keep the names they have
// on the student, because the career handler uses one and the same name for reading and writing.
const RechenfeldDekl LaufbahnFelder[] = {
    {"SchweRPunkt", T::String, 80},       {"Klasse", T::String, 20},
    {"Folgeklasse", T::String, 20},       {"Jahrgang", T::Integer, 0},
    {"SekStufe", T::String, 20},          {"ASDJahrgang", T::String, 10},
    {"JahrgangText", T::String, 20},      {"SchulOrt", T::String, 80},
    {"DurchschnittsNote", T::String, 10}, {"DurchschnittsnoteFHR", T::String, 10},
    {"DSN_Text", T::String, 80},          {"DSN_FHR_Text", T::String, 80},
    {"KlassenLehrer", T::String, 10},
};

// All four follow from the row's Jahrgang_ID; Jahrgang also needs the row's ASDSchulgliederung and
// SekStufe its Abschnitt.
const RechenfeldDekl SchlfbFelder[] = {
    {"Jahrgang", T::Integer, 0},
    {"ASDJahrgang", T::String, 10},
    {"InternJahrgang", T::String, 20},
    {"SekStufe", T::String, 20},
};

const RechenfeldDekl SJAFelder[] = {
    {"SchuljahrText", T::String, 80},
};

} // namespace

// Only declares the fields; the CalcFields methods further down give them their values. A new
// calculated field therefore needs both an entry in its table and a line in the matching method.
void AbschnittfelderDeklarieren(const TdmReports &dm)
{
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerLernabschnitte")), LernabschnittFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchuelerLaufbahn")), LaufbahnFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchlfb")), SchlfbFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySJA")), SJAFelder);
}

} // namespace reports

// Reads from the row the term query currently stands on. A missing, closed or empty query and an
// unknown field name all give an empty string, so a caller cannot tell these cases from a field
// that is really empty.
QString TdmReports::feldAusLernabschnitt(const char *feld)
{
    db::Query *s = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    if (!s || !s->isActive() || s->isEmpty())
        return QString();
    const db::Field *f = s->findField(QString::fromLatin1(feld));
    return f ? f->asString() : QString();
}

// Runs the department query for the class and copies its first row into d. If the query cannot be
// run or finds no department, the method returns early and leaves the department fields as they
// were.
void TdmReports::abteilungFelder(db::Dataset &d, int klassenId)
{
    db::Query *abt = QueryByName(QStringLiteral("qrySchuelerAbteilung"));
    if (!m_holder->SetParamValues(abt, QStringLiteral("DMR"), {klassenId}, true) || !abt->isActive() ||
        abt->isEmpty())
        return;
    abt->first();
    // Left the calculated field, right the column of the department query. The two differ in most
    // pairs: AbteilungsLeiterName, for example, is filled from Nachname.
    const std::pair<const char *, const char *> felder[] = {
        {"AbteilungsLeiterKrz", "AbteilungsLeiter"},
        {"AbteilungsLeiterName", "Nachname"},
        {"AbteilungsLeiterVorname", "Vorname"},
        {"AbteilungsLeiterAmtsbezeichnung", "Amtsbezeichnung"},
        {"AbteilungsLeiterTitel", "Titel"},
        {"AbteilungsLeiterAnrede", "Anrede"},
        {"AbteilungRaum", "Raum"},
        {"AbteilungDurchwahl", "Durchwahl"},
        {"AbteilungEmail", "Email"},
        {"AbteilungBezeichnung", "Bezeichnung"},
    };
    // A pair is skipped when either side is missing, so a dataset that declares only some of the
    // department fields can be passed in as well.
    for (const auto &[feld, spalte] : felder) {
        db::Field *ziel = d.findField(QString::fromLatin1(feld));
        const db::Field *quelle = abt->findField(QString::fromLatin1(spalte));
        if (ziel && quelle)
            ziel->setValue(quelle->asString());
    }
    // the head's gendered word: "AbteilungsleiterMW" of the department query
    if (db::Field *mw = d.findField(QStringLiteral("AbteilungsLeiterMW"))) {
        // A word delivered by the query wins, even if it is empty. Only when the query has no such
        // column is the word built from the head's Geschlecht, and without that column too the
        // field stays untouched.
        const db::Field *quelle = abt->findField(QStringLiteral("AbteilungsleiterMW"));
        const db::Field *g = abt->findField(QStringLiteral("Geschlecht"));
        if (quelle)
            mw->setValue(quelle->asString());
        else if (g)
            mw->setValue(GeschlechtsEndung(g->asString(), QStringLiteral("Abteilungsleiter")));
    }
}

// Runs for one term row. Class and follow-on class are looked up early because the promotion part
// needs their texts, and the class ID found later serves the teacher blocks and the department. A
// lookup without a result leaves its field unset.
void TdmReports::qrySchuelerLernabschnitteCalcFields(db::Dataset &d)
{
    // Kept from row to row instead of being built anew for each one; thread_local gives each
    // thread its own, so two threads calculating at once do not share it.
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto txt = [&](const char *n) { return F.text(d, n); };
    auto set = [&](const char *n, QVariant v) { F.setze(d, n, std::move(v)); };
    auto wert = [&](const char *n) -> QVariant {
        const db::Field *f = F(d, n);
        return f ? f->value() : QVariant();
    };
    // Finds the row of src whose srcKey equals this row's key value and takes its column res. The
    // field is written only if the text is not empty; the text is returned in either case so that
    // the caller can go on working with it.
    auto look = [&](const char *feld, const char *key, db::Dataset *src, const char *srcKey,
                    const char *res) {
        const QString t = N.text(src, QString::fromLatin1(srcKey), wert(key), QString::fromLatin1(res));
        if (!t.isEmpty())
            set(feld, t);
        return t;
    };
    db::Query *fk = QueryByName(QStringLiteral("qryEigeneSchuleFachKlassen"));
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    // Several fields may hang on one key: Fachklasse_ID gives both FKlAPSIM and
    // FachKlassenKennung, and each NP..._Fach_ID gives the subject's short name and its
    // certificate name.
    look("SchweRPunkt", "Schwerpunkt_ID", QueryByName(QStringLiteral("qrySchweRPunkt")), "ID", "Bezeichnung");
    look("FKlAPSIM", "Fachklasse_ID", fk, "ID", "FKS_AP_SIM");
    look("FachKlassenKennung", "Fachklasse_ID", fk, "ID", "Kennung");
    look("NPV_FachKrz", "NPV_Fach_ID", faecher, "ID", "FachKrz");
    look("NPV_ZeugnisBez", "NPV_Fach_ID", faecher, "ID", "ZeugnisBez");
    look("NPAA_FachKrz", "NPAA_Fach_ID", faecher, "ID", "FachKrz");
    look("NPAA_ZeugnisBez", "NPAA_Fach_ID", faecher, "ID", "ZeugnisBez");
    look("NPBQ_FachKrz", "NPBQ_Fach_ID", faecher, "ID", "FachKrz");
    look("NPBQ_ZeugnisBez", "NPBQ_Fach_ID", faecher, "ID", "ZeugnisBez");
    look("FoerderschweRPunkt", "Foerderschwerpunkt_ID", QueryByName(QStringLiteral("qryFoerderschweRPunkt")),
         "ID", "Bezeichnung");
    look("JahrgangsKrz", "Jahrgang_ID", QueryByName(QStringLiteral("qryJahrgaenge")), "ID", "InternKrz");
    // The exam options live in a table of the REST module. Without that module AbschlussText stays
    // unset and the rest of the row is calculated all the same.
    if (rest::DM_REST)
        look("AbschlussText", "Abschluss", rest::DM_REST->mtblPruefOrd_Optionen, "OP_Krz", "OP_Name");
    db::Query *alle = QueryByName(QStringLiteral("qryAlleKlassen"));
    // Both texts are kept: the promotion below first asks whether folge is filled and otherwise
    // searches by klasse.
    const QString klasse = look("Klasse", "Klassen_ID", alle, "ID", "Klasse");
    const QString folge = look("Folgeklasse", "Folgeklasse_ID", alle, "ID", "Klasse");
    // Comes from the student, not from the term row. A text that is no number becomes 0, which the
    // trade class lookup below treats like every value other than 3.
    const int geschlecht = feldAusSchueler("Geschlecht").toInt();
    const int fachklasseId = F.zahl(d, "Fachklasse_ID");
    set("BerufsBezeichnung", BerufsbezeichnungZuFachklasse(geschlecht, fachklasseId));
    const int jahrgangId = F.zahl(d, "Jahrgang_ID");
    const QString sgl = txt("ASDSchulgliederung");
    set("Jahrgang", JahrgangsZahlZuID(jahrgangId, sgl));
    const int abschnitt = F.zahl(d, "Abschnitt");
    set("SekStufe", SekStufenCode(jahrgangId, abschnitt));
    set("ASDSchulgliederungLang", SchulformZuSGL(sgl));
    const int jahr = F.zahl(d, "Jahr");
    // For 2023 the short text is "2023/24": the following year 2024 is cut from its third digit
    // on. The turn of a century works too, 2099 gives "2099/00". Without a positive year both
    // texts stay unset.
    if (jahr > 0) {
        set("SchuljahrText", ui::SchuljahrAlsText(jahr, abschnitt));
        set("SchuljahrTextOhneAbschnitt",
            QStringLiteral("%1/%2").arg(jahr).arg(QString::number(jahr + 1).mid(2, 2)));
    }
    set("FehlStd", wert("SumFehlStd"));
    set("UnFehlStd", wert("SumFehlStdU"));
    // promotion: the follow-on class of the row, else that of the class among the visible classes
    db::Query *vers = QueryByName(QStringLiteral("qryVersetzung"));
    // The row's own follow-on class has priority. Its year is read from qryVersetzung, and if that
    // has no row or no year for the class, the class name itself is used as the new year.
    if (!folge.isEmpty()) {
        QString nj = N.text(vers, QStringLiteral("Klasse"), folge, QStringLiteral("ASDJahrgang"));
        set("NeuerJahrgang", nj.isEmpty() ? folge : nj);
        set("NeueKlasse", folge);
    } else if (N.zeile(vers, QStringLiteral("Klasse"), klasse) >= 0) {
        // Takes two steps through the same query: first from the class to its FKlasse, then from
        // that FKlasse to its own row for the year. Asking for the row with zeile() separates a
        // follow-on class that is not listed, which gives "--", from one that is listed with an
        // empty year.
        const QString fKlasse = N.text(vers, QStringLiteral("Klasse"), klasse, QStringLiteral("FKlasse"));
        set("NeueKlasse", fKlasse);
        set("NeuerJahrgang",
            N.zeile(vers, QStringLiteral("Klasse"), fKlasse) >= 0
                ? N.text(vers, QStringLiteral("Klasse"), fKlasse, QStringLiteral("ASDJahrgang"))
                : QStringLiteral("--"));
    } else {
        set("NeueKlasse", QStringLiteral("--"));
    }
    // Without a Jahrgang_ID the field is left alone, while Jahrgang and SekStufe above are worked
    // out in every case.
    if (!F.leer(d, "Jahrgang_ID"))
        set("ASDJahrgang", ASDJahrgangZuJahrgang(jahrgangId));
    const int id = F.zahl(d, "ID");
    // Stays 0 when the query cannot be run or returns no row, so that Summe5und6 always gets a
    // number.
    int summe56 = 0;
    db::Query *q56 = QueryByName(QStringLiteral("qry5Und6"));
    if (m_holder->SetParamValues(q56, QStringLiteral("DMR"), {id}, true) && q56->isActive() &&
        !q56->isEmpty())
        summe56 = q56->field(0)->asInteger();
    set("Summe5und6", summe56);
    int summe6 = 0;
    // Saves a query per row: if the first sum is 0, qrySumme6 is not asked and Summe6 is 0. With a
    // first sum of 3 it is asked, and its first column becomes Summe6.
    if (summe56 >= 1) {
        db::Query *q6 = QueryByName(QStringLiteral("qrySumme6"));
        if (m_holder->SetParamValues(q6, QStringLiteral("DMR"), {id}, true) && q6->isActive() &&
            !q6->isEmpty())
            summe6 = q6->field(0)->asInteger();
    }
    set("Summe6", summe6);
    if (!F.leer(d, "Zeugnisart"))
        set("ZeugnisartText", ZeugnisartBezeichnung(txt("Zeugnisart")));
    if (!F.leer(d, "Fachklasse_ID")) {
        // The value 3 selects Bezeichnung, the same column as Fachklasse_m; any other value
        // selects Beschreibung_W, the same as Fachklasse_w. The field thus repeats one of the two
        // texts set further down, according to the student's gender.
        look("FachKlassenBezeichnung", "Fachklasse_ID", fk, "ID",
             geschlecht == 3 ? "Bezeichnung" : "Beschreibung_W");
        look("DQR_Niveau", "Fachklasse_ID", fk, "ID", "DQR_Niveau");
        look("Berufsebene1", "Fachklasse_ID", fk, "ID", "Ebene1Klartext");
        look("Berufsebene2", "Fachklasse_ID", fk, "ID", "Ebene2Klartext");
        look("Berufsebene3", "Fachklasse_ID", fk, "ID", "Ebene3Klartext");
        look("Fachklasse_w", "Fachklasse_ID", fk, "ID", "Beschreibung_W");
        look("Fachklasse_m", "Fachklasse_ID", fk, "ID", "Bezeichnung");
    }
    // The total period is worked out only when FIstBK is set, which spares the other schools one
    // more query per row.
    if (FIstBK) {
        db::Query *zr = QueryByName(QStringLiteral("qryHalbJahrGesamtzeitRaum"));
        // The search for the earliest start begins with an upper bound, today plus 365 days, which
        // every earlier start date replaces. The end begins as an invalid date, which also serves
        // as the sign that no end has been found yet.
        QDate von = QDate::currentDate().addDays(365);
        QDate bis;
        if (m_holder->SetParamValues(zr, QStringLiteral("DMR"), {F.zahl(d, "Schueler_ID"), FSJA_ID_Aktuell},
                                     true) &&
            zr->isActive()) {
            const int vIx = zr->fieldIndex(QStringLiteral("DatumVon"));
            const int bIx = zr->fieldIndex(QStringLiteral("DatumBis"));
            // Terms from 1 August to 31 January and from 1 February to 31 July give one period
            // from 1 August to 31 July. Start and end are compared separately, so the order of the
            // rows does not matter and a row with only one valid date still counts for that one.
            for (int r = 0; r < zr->recordCount(); ++r) {
                const QDate v = zr->rowValue(r, vIx).toDate();
                const QDate b = zr->rowValue(r, bIx).toDate();
                if (v.isValid() && v < von)
                    von = v;
                if (b.isValid() && (!bis.isValid() || b > bis))
                    bis = b;
            }
        }
        // Both dates hang on the end: without any valid end neither field is set.
        if (bis.isValid()) {
            set("DatumVonGesamt", von);
            set("DatumBisGesamt", bis);
        }
    }
    const int klassenId = F.zahl(d, "Klassen_ID");
    // One choice for the whole row: class teacher, deputy, special needs teacher and tutor all
    // take their address from this column. Without settings the ordinary Email column is used.
    const bool dienstlich = TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    const QString mailFeld = dienstlich ? QStringLiteral("EmailDienstlich") : QStringLiteral("Email");
    // Fills one set of teacher fields for the class. The number picks the teacher, 1 for the class
    // teacher and 2 for the deputy; felder names the seven target fields, and the short code and
    // the gendered word have parameters of their own.
    auto lehrerBlock = [&](int reihenfolge, const char *krzFeld, const char *const felder[7],
                           const char *mwFeld) {
        const QString krz = KlassenlehrerWert(klassenId, reihenfolge, QStringLiteral("Kuerzel"));
        set(krzFeld, krz);
        // An empty short code means that the class has no teacher at this position. The code field
        // has been written by then; the other fields are left alone and further lookups are saved.
        if (krz.isEmpty())
            return;
        // The order is tied to the first six entries of kl and stv, since column i goes into
        // felder[i]. The seventh entry, index 6, takes the mail address, whose column is not
        // fixed.
        const char *spalten[] = {"Vorname", "Nachname", "Anrede", "Titel", "Amtsbezeichnung", "Geschlecht"};
        for (int i = 0; i < 6; ++i)
            set(felder[i], KlassenlehrerWert(klassenId, reihenfolge, QString::fromLatin1(spalten[i])));
        set(mwFeld, GeschlechtsEndung(KlassenlehrerWert(klassenId, reihenfolge, QStringLiteral("Geschlecht")),
                                      QStringLiteral("Klassenlehrer")));
        set(felder[6], KlassenlehrerWert(klassenId, reihenfolge, mailFeld));
    };
    static const char *const kl[7] = {"KLVorname", "KLNachname",  "KLAnrede", "KLTitel",
                                      "KLAmtsBez", "LGeschlecht", "KLEmail"};
    static const char *const stv[7] = {"StvKLVorname", "StvKLNachname",  "StvKLAnrede", "StvKLTitel",
                                       "StvKLAmtsBez", "StvLGeschlecht", "StvKLEmail"};
    lehrerBlock(1, "KlassenLehrer", kl, "KlassenLehrerMW");
    lehrerBlock(2, "StvKuerzel", stv, "stVKlassenLehrerMW");
    db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerLookup"));
    // Counterpart of lehrerBlock for people whose ID stands in the row itself. It searches the
    // teacher lookup by that ID and builds each target name from the prefix p and a suffix, so
    // "Tutor" and "AmtsBez" become TutorAmtsBez.
    auto personBlock = [&](const char *key, const char *p, const QString &wort) {
        if (F.leer(d, key))
            return;
        const QVariant id = wert(key);
        const std::pair<const char *, const char *> felder[] = {
            {"Kuerzel", "Kuerzel"},       {"Vorname", "Vorname"}, {"Nachname", "Nachname"},
            {"Anrede", "Anrede"},         {"Titel", "Titel"},     {"AmtsBez", "Amtsbezeichnung"},
            {"Geschlecht", "Geschlecht"},
        };
        const QString prefix = QString::fromLatin1(p);
        // The names are put together at run time, hence setzeName with a QString in place of
        // F.setze with a literal. Texts are written even when they are empty, for instance when
        // the ID is not in the lookup.
        for (const auto &[suffix, spalte] : felder)
            reports::FeldZugriff::setzeName(
                d, prefix + QLatin1String(suffix),
                N.text(lehrer, QStringLiteral("ID"), id, QString::fromLatin1(spalte)));
        const QString g = N.text(lehrer, QStringLiteral("ID"), id, QStringLiteral("Geschlecht"));
        reports::FeldZugriff::setzeName(d, prefix + QStringLiteral("MW"), GeschlechtsEndung(g, wort));
        reports::FeldZugriff::setzeName(d, prefix + QStringLiteral("Email"),
                                        N.text(lehrer, QStringLiteral("ID"), id, mailFeld));
    };
    personBlock("Sonderpaedagoge_ID", "Sonderpaed", QStringLiteral("Sonderpädagoge"));
    personBlock("Tutor_ID", "Tutor", QStringLiteral("Tutor"));
    // The department depends on the class alone, so it needs nothing from the teacher blocks
    // above.
    abteilungFelder(d, klassenId);
}

// Uses the same lookups as the term row but for fewer fields. Some values do not come from the
// career row at all: the school's town and the averages are the same for each row of a student.
void TdmReports::qrySchuelerLaufbahnCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto set = [&](const char *n, QVariant v) { F.setze(d, n, std::move(v)); };
    db::Query *alle = QueryByName(QStringLiteral("qryAlleKlassen"));
    // Always searches by ID and, unlike the helper of the same name in the term handler, also
    // writes an empty result. The field is left alone only if the row has no such key field.
    auto look = [&](const char *feld, const char *key, db::Dataset *src, const char *res) {
        const db::Field *k = F(d, key);
        if (k)
            set(feld, N.text(src, QStringLiteral("ID"), k->value(), QString::fromLatin1(res)));
    };
    look("SchweRPunkt", "Schwerpunkt_ID", QueryByName(QStringLiteral("qrySchweRPunkt")), "Bezeichnung");
    look("Klasse", "Klassen_ID", alle, "Klasse");
    look("Folgeklasse", "Folgeklasse_ID", alle, "Klasse");
    if (!F.leer(d, "Jahrgang_ID")) {
        const int jahrgangId = F.zahl(d, "Jahrgang_ID");
        // The school structure comes from the current term row as long as the term query is open,
        // otherwise from the student. An open query without rows gives an empty text and does not
        // fall back to the student.
        db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
        const QString sgl = la && la->isActive() ? feldAusLernabschnitt("ASDSchulgliederung")
                                                 : feldAusSchueler("ASDSchulgliederung");
        set("Jahrgang", JahrgangsZahlZuID(jahrgangId, sgl));
        set("SekStufe", SekStufenCode(jahrgangId, F.zahl(d, "Abschnitt")));
        set("ASDJahrgang", ASDJahrgangZuJahrgang(jahrgangId));
        set("JahrgangText", InternKrzZuJahrgang(jahrgangId));
    }
    db::Query *schule = QueryByName(QStringLiteral("qryEigeneSchule"));
    // The school query is opened here if need be; without a school row SchulOrt stays unset.
    if (openQuery(schule) && !schule->isEmpty())
        set("SchulOrt", schule->fieldByName(QStringLiteral("Ort"))->asString());
    for (const char *f : {"DurchschnittsNote", "DurchschnittsnoteFHR", "DSN_Text", "DSN_FHR_Text"})
        set(f, feldAusSchueler(f));
    set("KlassenLehrer", KlassenlehrerWert(F.zahl(d, "Klassen_ID"), 1, QStringLiteral("Kuerzel")));
}

// Unlike the career rows, these bring their own ASDSchulgliederung, so no other query has to stand
// on the right row.
void TdmReports::qrySchlfbCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const int jahrgangId = F.zahl(d, "Jahrgang_ID");
    F.setze(d, "Jahrgang", JahrgangsZahlZuID(jahrgangId, F.text(d, "ASDSchulgliederung")));
    F.setze(d, "ASDJahrgang", ASDJahrgangZuJahrgang(jahrgangId));
    F.setze(d, "InternJahrgang", InternKrzZuJahrgang(jahrgangId));
    F.setze(d, "SekStufe", SekStufenCode(jahrgangId, F.zahl(d, "Abschnitt")));
}

void TdmReports::qrySJACalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const int abschnitt = F.zahl(d, "Abschnitt");
    // Only sections 1 to 4 get a text; for any other number, also a missing one, the field is left
    // unset.
    if (abschnitt < 1 || abschnitt > 4)
        return;
    QString bez;
    if (abschnitt <= 2) {
        // read directly: the school query may itself be opening and ask for these rows
        if (FConnection && FConnection->isOpen())
            bez = FConnection
                      ->scalar(abschnitt == 1 ? QStringLiteral("select BezAbschnitt1 from EigeneSchule")
                                              : QStringLiteral("select BezAbschnitt2 from EigeneSchule"))
                      .toString()
                      .trimmed();
        // An unnamed section shows its number twice, "1. 1" after the school year. With the name
        // "Halbjahr" the end reads "1. Halbjahr", and section 3 ends in "3. Abschnitt".
        if (bez.isEmpty())
            bez = QString::number(abschnitt);
    } else {
        // the school names its first two sections only
        bez = QStringLiteral("Abschnitt");
    }
    F.setze(d, "SchuljahrText",
            QStringLiteral("%1 %2. %3").arg(SchuljahrText(F.zahl(d, "Jahr"))).arg(abschnitt).arg(bez));
}
