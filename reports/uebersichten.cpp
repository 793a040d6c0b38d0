// The overviews of the report data module: the course-of-study matrix (one row per subject of the
// student's selected terms, refilled for every term), the half-year overview of each subject and
// the all-subjects list with its subject header.

#include <QCollator>
#include <QLocale>
#include <QVariant>
#include <algorithm>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/idlist.h"
#include "reports/rechenfelder.h"

namespace {

using T = db::FieldType;

// The owner name under which this code hands its statements to m_holder. SetSQL, ConnectToDataset
// and SetParamValues must be given the same one to meet the same statement.
const QString DMR = QStringLiteral("DMR");

// One column of a memory table. The size is given for the text columns and is 0 for the others.
struct Feld
{
    const char *name;
    T type;
    int size;
};

// Columns of the course-of-study matrix. The code below reaches them by name, and setze passes
// over a name it does not find, so a column renamed only here would stay empty without an error.
const Feld LeistungsUebersichtFelder[] = {
    {"ID", T::Integer, 0},          {"FachKrz", T::String, 20},           {"FachDiskriminator", T::String, 255},
    {"KursartAllg", T::String, 5},  {"Kursart", T::String, 5},            {"KursBez", T::String, 40},
    {"Jahr", T::Integer, 0},        {"Abschnitt", T::Integer, 0},         {"NotenKrz", T::String, 3},
    {"NotenKrzQuartal", T::String, 3}, {"NotenPunkte", T::String, 10},    {"AbiFach", T::String, 1},
    {"Fachgruppe", T::String, 255}, {"Fachgruppe_Sort", T::Integer, 0},   {"ZeugnisBezeichnung", T::String, 255},
    {"Sortierung", T::Integer, 0},  {"Fachlehrer", T::String, 10},        {"Warnung", T::String, 1},
    {"Warndatum", T::DateTime, 0},  {"LELS", T::WideMemo, 0},             {"FehlStd", T::Integer, 0},
    {"uFehlStd", T::Integer, 0},    {"Aufgabenfeld", T::String, 10},      {"VorherAbgeschl", T::String, 1},
    {"Wochenstunden", T::Integer, 0},
};

// One row per term of the student. The mark columns are filled later by AlleFaecherWechsel, which
// copies them by name from mdFachGrid, so a copied column has to exist in both lists.
const Feld HalbJahrFelder[] = {
    {"Jahrgang_ID", T::Integer, 0},   {"Jahrgang", T::Integer, 0},      {"Abschnitt", T::Integer, 0},
    {"SekStufe", T::String, 7},       {"Kursart", T::String, 5},        {"NotenKrz", T::String, 3},
    {"NotenKrzQuartal", T::String, 3}, {"NotenLangBez", T::String, 40}, {"Punkte", T::String, 10},
    {"Fach", T::String, 20},          {"ASDJahrgang", T::String, 2},    {"FehlStd", T::Integer, 0},
    {"uFehlStd", T::Integer, 0},      {"Aufgabenfeld", T::String, 10},  {"VorherAbgeschl", T::String, 1},
    {"LELS", T::WideMemo, 0},         {"FachKrz", T::String, 20},       {"RecordCount", T::Integer, 0},
};

// One row per term and subject entry of the student. AlleFaecherWechsel searches it by
// Jahrgang_ID, Abschnitt and Fach_ID and so needs no new query when the subject changes.
const Feld FachGridFelder[] = {
    {"Jahrgang_ID", T::Integer, 0},   {"Jahrgang", T::Integer, 0},     {"Abschnitt", T::Integer, 0},
    {"Fach", T::String, 20},          {"Kursart", T::String, 5},       {"NotenKrz", T::String, 3},
    {"NotenKrzQuartal", T::String, 3}, {"Punkte", T::String, 10},      {"NotenLangBez", T::String, 40},
    {"ASDJahrgang", T::String, 2},    {"FehlStd", T::Integer, 0},      {"uFehlStd", T::Integer, 0},
    {"Aufgabenfeld", T::String, 10},  {"VorherAbgeschl", T::String, 1}, {"FachKrz", T::String, 20},
    {"Fach_ID", T::Integer, 0},       {"StatistikKrz", T::String, 10}, {"LELS", T::WideMemo, 0},
    {"Fachlehrer", T::String, 10},
};

// One row per subject. The names of the subject are written when the row is made, while marks,
// teacher and course come from AlleFaecherNoteEintragen and change with the student.
const Feld AlleFaecherFelder[] = {
    {"Fach_ID", T::Integer, 0},        {"FachKrz", T::String, 20},        {"FachBezeichnung", T::String, 255},
    {"AbiFach", T::String, 1},         {"Fachgruppe", T::String, 255},    {"FachgruppeSort", T::Integer, 0},
    {"Fachgruppe_ID", T::Integer, 0},  {"FachSortierung", T::Integer, 0}, {"Leistung_ID", T::Integer, 0},
    {"NotenKrz", T::String, 3},        {"NotenKrzQuartal", T::String, 3}, {"NotenPunkte", T::String, 10},
    {"Kursart", T::String, 5},         {"KursBez", T::String, 40},        {"Fachlehrer", T::String, 10},
    {"Warnung", T::String, 1},         {"Warndatum", T::DateTime, 0},     {"LELS", T::WideMemo, 0},
    {"Aufgabenfeld", T::String, 10},   {"VorherAbgeschl", T::String, 1},  {"Lernfelder", T::WideMemo, 0},
    {"GewichtungAB", T::Integer, 0},   {"GewichtungBB", T::Integer, 0},   {"SchriftlichAB", T::String, 1},
    {"SchriftlichBB", T::String, 1},   {"GymOSFach", T::String, 1},       {"Hochrechnung", T::Integer, 0},
    {"AbschlussJahrgang", T::String, 2}, {"IstFremdsprache", T::String, 1}, {"AufZeugnis", T::String, 1},
};

// One row per subject of a fixed list. Count and Durchschnitt belong together as a running mean,
// and AlleFaecherNoteEintragen needs both to add a further mark.
const Feld AlleFaecherHeaderFelder[] = {
    {"FachKrz", T::String, 20},       {"FachBezeichnung", T::String, 255}, {"FachSortierung", T::Integer, 0},
    {"Count", T::Integer, 0},         {"Durchschnitt", T::Float, 0},       {"Fachgruppe_ID", T::Integer, 0},
    {"FachgruppeSort", T::Integer, 0}, {"Fachgruppe", T::String, 255},     {"Fachlehrer", T::String, 50},
};

// The array length is deduced from the argument. A table that already has columns is left alone,
// so a second call adds nothing twice.
template <size_t N>
void felderAnlegen(db::MemTable *t, const Feld (&felder)[N])
{
    if (!t || t->fieldCount() > 0)
        return;
    for (const Feld &f : felder)
        t->addField(QString::fromLatin1(f.name), f.type, f.size);
}

// Gives null for a missing dataset as well as for a missing column, and the three readers below
// turn that into an empty value.
const db::Field *feld(db::Dataset *d, const char *name)
{
    return d ? d->findField(QString::fromLatin1(name)) : nullptr;
}

// A missing column, a NULL and an empty text all come back as an empty string, so callers test
// only isEmpty().
QString text(db::Dataset *d, const char *name)
{
    const db::Field *f = feld(d, name);
    return f && !f->isNull() ? f->asString() : QString();
}

// A missing column or a NULL counts as 0. Callers therefore treat an ID of 0 as no record.
int zahl(db::Dataset *d, const char *name)
{
    const db::Field *f = feld(d, name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Hands on the field's value without converting it, unlike text and zahl, so it suits copying from
// one dataset to another. A missing column gives an invalid QVariant.
QVariant wert(db::Dataset *d, const char *name)
{
    const db::Field *f = feld(d, name);
    return f ? f->value() : QVariant();
}

// Writes to the current row, so the caller must have called append or edit before and must call
// post afterwards. A column the table lacks is skipped.
void setze(db::Dataset *t, const char *name, const QVariant &v)
{
    if (db::Field *f = t->findField(QString::fromLatin1(name)))
        f->setValue(v);
}

// Opened when closed and emptied.
void leeren(db::MemTable *t)
{
    // A table without columns was not set up by UebersichtenAnlegen and stays closed. That is why
    // the callers still ask isActive() after emptying.
    if (!t || t->fieldCount() == 0)
        return;
    if (!t->isActive())
        t->open();
    if (!t->isEmpty())
        t->emptyTable();
}

// The row whose text field equals the value; the table stays there. False when none.
bool zeileMit(db::Dataset *t, const char *name, const QString &wert)
{
    const int ix = t->fieldIndex(QString::fromLatin1(name));
    if (ix < 0)
        return false;
    // rowValue counts rows from 0 but setRecNo from 1, so a hit in row 0 moves the table to record
    // 1.
    for (int r = 0; r < t->recordCount(); ++r) {
        if (t->rowValue(r, ix).toString() == wert)
            return t->setRecNo(r + 1);
    }
    return false;
}

// Upper-school track of a grade-level code: nine-year, eight-year or none.
QString oberstufenZug(const QString &asd)
{
    if (asd == u"11" || asd == u"12" || asd == u"13")
        return QStringLiteral("G9");
    if (asd == u"EF" || asd == u"Q1" || asd == u"Q2")
        return QStringLiteral("G8");
    // Codes of the lower grades all give the empty track. Two of them therefore compare as equal
    // in UebersichtJahrgaengeDesSchuelers.
    return QString();
}

// The course kinds of the filter as bound markers; the values appended to binds.
QString kursartMarker(const QString &membership, QVariantList &binds)
{
    // "LK-GK" gives "?,?" and appends LK and GK to binds. Empty parts are dropped from both, so
    // the number of markers and of appended values stays the same.
    QStringList marker;
    for (const QString &k : membership.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        marker << QStringLiteral("?");
        binds << k;
    }
    return marker.join(QLatin1Char(','));
}

} // namespace

// Turns a mark into a number for the average: "2+" gives 1.75, "2" gives 2.0 and "2-" gives 2.25.
// A text that does not start with 1 to 6 gives -1, which AlleFaecherNoteEintragen takes as no
// mark. Only the first two characters count.
double TdmReports::NotenWert(const QString &note)
{
    if (note.isEmpty())
        return -1;
    const QChar c = note.at(0);
    if (c < QLatin1Char('1') || c > QLatin1Char('6'))
        return -1;
    double v = c.digitValue();
    if (note.size() > 1) {
        if (note.at(1) == QLatin1Char('+'))
            v -= 0.25;
        else if (note.at(1) == QLatin1Char('-'))
            v += 0.25;
    }
    return v;
}

// Gives the five tables their columns and hangs three steps of this file into callbacks. The
// callbacks hold this, so they must not be called once the module is gone. Until this has run,
// leeren leaves the tables closed.
void TdmReports::UebersichtenAnlegen()
{
    felderAnlegen(MemTableByName(QStringLiteral("mdLeistungsUebersicht")), LeistungsUebersichtFelder);
    felderAnlegen(MemTableByName(QStringLiteral("mdHalbJahrUebersicht")), HalbJahrFelder);
    felderAnlegen(MemTableByName(QStringLiteral("mdFachGrid")), FachGridFelder);
    felderAnlegen(MemTableByName(QStringLiteral("mdAlleFaecher")), AlleFaecherFelder);
    felderAnlegen(MemTableByName(QStringLiteral("mdAlleFaecherHeader")), AlleFaecherHeaderFelder);
    AlleFaecherAktuelleNoten = [this] { AlleFaecherAktualisieren(); };
    LaufbahnSchritt = [this] { LaufbahnFaecherErmitteln(); };
    HalbjahresSchritt = [this] { HalbjahresUebersichtLaden(); };
}

// ---- course-of-study matrix

void TdmReports::LaufbahnFaecherErmitteln()
{
    // Finds the subjects of the student's selected terms as rows of the matrix and then fills it
    // for the current term. There is nothing to do when neither the career query nor the matrix is
    // registered.
    if (!registriert("qrySchuelerLaufbahn") && !registriert("mdLeistungsUebersicht"))
        return;
    const int id = zahl(qrySchueler(), "ID");
    setParams("qrySchuelerLaufbahn", laufbahnWerte(id));
    // The list belongs to one student. It is cleared before the query runs, so a failing query
    // leaves no subjects of the student before.
    FFachListe.clear();

    // The values are bound by position, so they must be appended in the order of the question
    // marks in the finished statement: first the student, then the "+" of the term selection, and
    // last the course kinds, which stand behind the nested term selection.
    QVariantList binds{id};
    QString terme = QStringLiteral("SELECT LA.ID FROM SchuelerLernabschnittsdaten LA, Schuljahresabschnitte "
                                   "SJA WHERE LA.Schueler_ID=? AND SJA.ID=LA.Schuljahresabschnitts_ID");
    // both lists hold integers only (rebuilt from the numbers)
    const QString abschnitte = reports::IdListText(FAbschnittSFilter).value_or(QStringLiteral("1,2"));
    // The grade filter applies only when it is not empty and could be read as a list of numbers.
    // Otherwise the terms of all grades count. An unreadable term filter falls back to 1,2.
    const auto jahrgaenge = reports::IdListText(FUebersichtJG_IDs);
    if (!FUebersichtJG_IDs.isEmpty() && jahrgaenge)
        terme += QStringLiteral(" and SJA.Abschnitt in (%1) and LA.Jahrgang_ID in (%2)").arg(abschnitte, *jahrgaenge);
    else
        terme += QStringLiteral(" and SJA.Abschnitt in (%1) ").arg(abschnitte);
    if (FNurGeWerteteAbschnitte) {
        terme += QStringLiteral(" and LA.SemesterWertung=?");
        binds << QStringLiteral("+");
    }
    // The sort column is also selected below, because with SELECT DISTINCT many databases accept
    // in ORDER BY only columns of the select list.
    const QString sort = FSchuelerInSek2 ? QStringLiteral("F.SortierungS2") : QStringLiteral("F.Sortierung");
    const bool kursart = FFachDiskriminator.compare(u"Kursart", Qt::CaseInsensitive) == 0;
    const bool nurFach = FFachDiskriminator.compare(u"NURFach", Qt::CaseInsensitive) == 0;
    // The three forms differ in what makes a row: the subject alone, subject and general course
    // kind, or subject and course name. The second part has to stay in column 1, where the loop
    // below reads it. The LEFT JOIN keeps entries without a course, whose key then ends with the
    // semicolon.
    QString sql;
    if (nurFach)
        sql = QStringLiteral("select distinct LD.Fach_ID, F.FachKrz, %1 from SchuelerLeistungsdaten LD, "
                             "EigeneSchule_Faecher F where LD.Abschnitt_ID in (%2) and F.ID=LD.Fach_ID")
                  .arg(sort, terme);
    else if (kursart)
        sql = QStringLiteral("select distinct LD.Fach_ID, LD.KursartAllg, F.FachKrz, %1 from "
                             "SchuelerLeistungsdaten LD, EigeneSchule_Faecher F where LD.Abschnitt_ID in (%2) "
                             "and F.ID=LD.Fach_ID")
                  .arg(sort, terme);
    else
        // by course designation: one row per subject and course
        sql = QStringLiteral("select distinct LD.Fach_ID, K.KurzBez, F.FachKrz, %1 from SchuelerLeistungsdaten "
                             "LD INNER JOIN EigeneSchule_Faecher F ON F.ID=LD.Fach_ID LEFT JOIN Kurse K ON "
                             "K.ID=LD.Kurs_ID where LD.Abschnitt_ID in (%2)")
                  .arg(sort, terme);
    // The markers stand after the nested term selection, so their values are appended to binds
    // last.
    if (!FKursartFilterListe.isEmpty()) {
        const QString marker = kursartMarker(FKursartFilter, binds);
        sql += (FKursartFilterAusschliessen ? QStringLiteral(" and LD.Kursart not in (%1)")
                                            : QStringLiteral(" and LD.Kursart in (%1)"))
                   .arg(marker);
    }
    // equal sort numbers in a fixed order on every database
    sql += QStringLiteral(" order by %1, F.FachKrz").arg(sort);
    if (!nurFach)
        sql += kursart ? QStringLiteral(", LD.KursartAllg") : QStringLiteral(", K.KurzBez");
    m_holder->SetSQL(DMR, QStringLiteral("FQryFW"), sql);
    if (FqryFW) {
        FqryFW->close();
        // Parameter parsing is switched off before the text is set, since this statement uses bare
        // question marks and not names. Both settings are put back after the work is done.
        FqryFW->setParamCheck(false);
        FqryFW->setSql(sql);
        FqryFW->setPositionalParams(binds);
        if (FqryFW->open()) {
            const int codeIx = FqryFW->fieldIndex(QStringLiteral("FachKrz"));
            // Column 1 holds the course kind or course name. In the subject-only form it is the
            // code itself, so no second part is read.
            const int zweitIx = nurFach ? -1 : 1;
            // A key reads "M;GK", or just "M" when only the subject counts. The check for an
            // existing key is needed despite DISTINCT, because two subjects can share a code and
            // differ in ID or sort number.
            for (int r = 0; codeIx >= 0 && r < FqryFW->recordCount(); ++r) {
                QString key = FqryFW->rowValue(r, codeIx).toString();
                if (zweitIx >= 0)
                    key += QLatin1Char(';') + FqryFW->rowValue(r, zweitIx).toString();
                if (!FFachListe.contains(key))
                    FFachListe.append(key);
            }
        }
        FqryFW->close();
        // the work query's other users bind by name
        FqryFW->setPositionalParams({});
        FqryFW->setParamCheck(true);
    }
    // Runs even when no subject was found, so that the matrix is emptied and the dependent queries
    // move to the new student.
    SchuelerLaufbahnWechsel();
}

// Gives a new matrix row its values for the case that the subject has no entry in the term. It
// blanks FachKrz too, so the caller must set the code afterwards. KursartAllg is left as it is.
void TdmReports::LaufbahnZeileVorbelegen(db::MemTable *t)
{
    for (const char *name : {"FachKrz", "Kursart", "NotenKrz", "NotenKrzQuartal", "NotenPunkte", "LELS",
                             "Aufgabenfeld", "KursBez", "VorherAbgeschl"})
        setze(t, name, QString());
    setze(t, "AbiFach", QStringLiteral("-"));
    setze(t, "Fachgruppe", QStringLiteral("---"));
    setze(t, "ZeugnisBezeichnung", QStringLiteral("---"));
    setze(t, "Fachlehrer", QStringLiteral("--"));
    setze(t, "Warnung", QStringLiteral("-"));
    setze(t, "Warndatum", QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    for (const char *name :
         {"Fachgruppe_Sort", "Sortierung", "FehlStd", "uFehlStd", "Jahr", "Abschnitt", "Wochenstunden"})
        setze(t, name, 0);
}

// Refills the matrix for the term on which qrySchuelerLaufbahn stands. It first makes one preset
// row per key of FFachListe and then writes the term's entries over the matching rows.
// LaufbahnFaecherErmitteln must have built the list before, and it stays the same from term to
// term, so the rows do too.
void TdmReports::SchuelerLaufbahnWechsel()
{
    db::MemTable *t = MemTableByName(QStringLiteral("mdLeistungsUebersicht"));
    // Emptied before any early return, so that no rows of the term before remain.
    leeren(t);
    const bool matrix = registriert("mdLeistungsUebersicht");
    if (!matrix && !registriert("qrySchuelerLeistungen"))
        return;
    db::Query *lb = QueryByName(QStringLiteral("qrySchuelerLaufbahn"));
    // Without a current term this is 0, and the queries below are then run with that ID.
    const int laId = zahl(lb, "ID");
    for (const char *name : {"qrySchuelerLaufbahnBem", "qryLaufbahnBemerkung"}) {
        if (registriert(name))
            setParams(name, {laId});
    }
    const QString termin = QStringLiteral("%1/%2").arg(zahl(lb, "Jahr")).arg(zahl(lb, "Abschnitt"));
    if (ZeitLog)
        ZeitLog(QStringLiteral("Beginn Laufbahnwechsel ") + termin);
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    openQuery(faecher);
    TFachEigenschaften *fe = FachEigenschaften();
    // The subject properties depend on the school branch and the vocational class. The class is
    // taken from the term when one is loaded and otherwise from the student.
    fe->Open(FConnection);
    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    fe->GliederungFachklasseSetzen(feldAusSchueler("ASDSchulgliederung"),
                                   la && la->isActive() ? feldAusLernabschnitt("Fachklasse_ID").toInt()
                                                        : feldAusSchueler("Fachklasse_ID").toInt());
    if (matrix && t->isActive()) {
        const bool kursart = FFachDiskriminator.compare(u"Kursart", Qt::CaseInsensitive) == 0;
        const bool nurFach = FFachDiskriminator.compare(u"NURFach", Qt::CaseInsensitive) == 0;
        for (const QString &key : std::as_const(FFachListe)) {
            // "M;GK" is split into the code M and the second part GK. A key without a semicolon
            // leaves the second part empty.
            const QString code = key.section(QLatin1Char(';'), 0, 0);
            const QString zweit = key.section(QLatin1Char(';'), 1);
            if (!t->append())
                break;
            // May stand before the presets, since LaufbahnZeileVorbelegen does not touch this
            // column.
            if (kursart)
                setze(t, "KursartAllg", zweit);
            LaufbahnZeileVorbelegen(t);
            // Must follow the presets, which blank the code.
            setze(t, "FachKrz", code);
            setze(t, "FachDiskriminator", nurFach ? QString() : zweit);
            // A code that is not found gives 0, and the row then keeps "---" as its report name.
            // For the school form BK the name comes from the subject properties, for the others
            // from qryFaecher.
            const int fachId = m_nachschlagen->text(faecher, QStringLiteral("FachKrz"), code, QStringLiteral("ID")).toInt();
            if (fachId > 0)
                setze(t, "ZeugnisBezeichnung",
                      FSchulform == u"BK" ? fe->ZeugnisBez(fachId)
                                          : m_nachschlagen->text(faecher, QStringLiteral("ID"), fachId,
                                                                 QStringLiteral("ZeugnisBez")));
            // Cancelling a failed row ends its insert, so the loop can go on with the next
            // subject.
            if (!t->post())
                t->cancel();
        }
        db::Query *u = QueryByName(QStringLiteral("qrySchuelerUebersicht"));
        if (setParams("qrySchuelerUebersicht", {laId}) && u->isActive()) {
            u->disableControls();
            // LaufbahnNoteEintragen reads the current row of this query, so the loop only has to
            // move it on. If two entries match the same matrix row, the later one stands.
            for (u->first(); !u->eof(); u->next())
                LaufbahnNoteEintragen();
            u->first();
            u->enableControls();
        }
        t->first();
        if (ZeitLog)
            ZeitLog(QStringLiteral("Ende Laufbahnwechsel ") + termin);
    }
    // Done with or without the matrix, so that the marks query follows the term in both cases.
    if (registriert("qrySchuelerLeistungen"))
        setParams("qrySchuelerLeistungen", {laId});
}

// Writes the current entry of qrySchuelerUebersicht into its matrix row. The first row with the
// same code and the same second part is taken, for example M with GK. An entry without such a row,
// such as one whose course kind was filtered out, is passed over.
void TdmReports::LaufbahnNoteEintragen()
{
    db::Query *u = QueryByName(QStringLiteral("qrySchuelerUebersicht"));
    db::MemTable *t = MemTableByName(QStringLiteral("mdLeistungsUebersicht"));
    db::Query *lb = QueryByName(QStringLiteral("qrySchuelerLaufbahn"));
    // Must give the same wording as the second part of the keys, or no row is found. When it is
    // empty, the code alone decides.
    const QString d = KursBezeichnungNachModus(text(u, "KursartAllg"));
    const QString code = text(u, "FachKrz");
    const int codeIx = t->fieldIndex(QStringLiteral("FachKrz"));
    const int diskIx = t->fieldIndex(QStringLiteral("FachDiskriminator"));
    int zeile = -1;
    for (int r = 0; r < t->recordCount() && zeile < 0; ++r) {
        if (t->rowValue(r, codeIx).toString() == code &&
            (d.isEmpty() || t->rowValue(r, diskIx).toString() == d))
            zeile = r;
    }
    // zeile counts from 0 and record numbers from 1.
    if (zeile < 0 || !t->setRecNo(zeile + 1) || !t->edit())
        return;
    setze(t, "ID", zahl(lb, "ID"));
    setze(t, "KursBez", text(u, "KursBez"));
    setze(t, "Jahr", zahl(lb, "Jahr"));
    setze(t, "Abschnitt", zahl(lb, "Abschnitt"));
    // Target column first, source column second. LELS is fed from Lernentw and Sortierung from
    // SortierungFG. The values replace the presets even when the source is empty.
    const std::pair<const char *, const char *> felder[] = {
        {"NotenKrz", "NotenKrz"},   {"NotenKrzQuartal", "NotenKrzQuartal"},
        {"AbiFach", "AbiFach"},     {"Fachgruppe", "Fachgruppe"},
        {"Fachgruppe_Sort", "Fachgruppe_Sort"},
        {"Sortierung", "SortierungFG"}, {"Fachlehrer", "Fachlehrer"},
        {"Warnung", "Warnung"},     {"Warndatum", "Warndatum"},
        {"NotenPunkte", "NotenPunkte"}, {"LELS", "Lernentw"},
        {"FehlStd", "FehlStd"},     {"uFehlStd", "uFehlStd"},
        {"Aufgabenfeld", "Aufgabenfeld"}, {"Kursart", "Kursart"},
        {"VorherAbgeschl", "VorherAbgeschl"}, {"Wochenstunden", "Wochenstunden"},
    };
    for (const auto &[ziel, quelle] : felder)
        setze(t, ziel, wert(u, quelle));
    // The course's own report name goes before that of the subject.
    const QString kursZeugnis = text(u, "KursZeugnisBez");
    setze(t, "ZeugnisBezeichnung", kursZeugnis.isEmpty() ? text(u, "ZeugnisBez") : kursZeugnis);
    const QString kursartText = text(u, "Kursart");
    // Replaces the value taken from the key. An entry without a course kind keeps the earlier one.
    if (!kursartText.isEmpty())
        setze(t, "KursartAllg", LKGKVonKursart(kursartText));
    if (!t->post())
        t->cancel();
}

// ---- half-year overview and all-subjects list

void TdmReports::halbjahrLeerAnfuegen(int jahrgangId, int abschnitt, const QString &gliederung)
{
    // Adds one term row with its grade and section but without marks. It serves the terms the
    // student has and also those fehlendeHalbjahreAnfuegen adds, and AlleFaecherWechsel puts the
    // marks in later.
    db::MemTable *h = MemTableByName(QStringLiteral("mdHalbJahrUebersicht"));
    if (!h->isActive() || !h->append())
        return;
    setze(h, "Jahrgang_ID", jahrgangId);
    setze(h, "Jahrgang", JahrgangsZahlZuID(jahrgangId, gliederung));
    setze(h, "Abschnitt", abschnitt);
    setze(h, "SekStufe", SekStufenCode(jahrgangId, abschnitt));
    setze(h, "ASDJahrgang", ASDJahrgangZuJahrgang(jahrgangId));
    for (const char *name :
         {"Kursart", "NotenKrz", "NotenKrzQuartal", "NotenLangBez", "VorherAbgeschl", "LELS", "FachKrz"})
        setze(h, name, QString());
    setze(h, "FehlStd", 0);
    setze(h, "uFehlStd", 0);
    if (!h->post())
        h->cancel();
}

// Reduces the selected grades to those on the student's own path and keeps their order, since
// fehlendeHalbjahreAnfuegen takes the result as the sequence of the years. With no selection the
// result is empty, and no terms are added.
void TdmReports::UebersichtJahrgaengeDesSchuelers(const QString &asd, const QString &gliederung)
{
    FUebersichtJG_IDs_Schueler.clear();
    if (FUebersichtJG_IDs.isEmpty())
        return;
    const QString form = AbschnittsSchulform(gliederung);
    const bool zug = form == u"GY" || form == u"GE";
    QStringList ids;
    for (const QString &item : FUebersichtJG_IDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int id = item.trimmed().toInt();
        // For GY and GE the upper-school track decides: for a student in Q1 the grades EF, Q1 and
        // Q2 stay and 11 to 13 drop out. In other forms the grade must belong to the student's
        // school branch.
        const bool passt = zug ? oberstufenZug(ASDJahrgangZuJahrgang(id)) == oberstufenZug(asd)
                               : SGLZuJahrgang(id) == gliederung;
        if (passt)
            ids << QString::number(id);
    }
    FUebersichtJG_IDs_Schueler = ids.join(QLatin1Char(','));
}

// Adds empty rows for the terms still to come, so that the overview covers all selected grades. It
// continues from the last row and therefore needs the terms in order of time.
void TdmReports::fehlendeHalbjahreAnfuegen(const QString &gliederung)
{
    db::MemTable *h = MemTableByName(QStringLiteral("mdHalbJahrUebersicht"));
    UebersichtJahrgaengeDesSchuelers(feldAusSchueler("ASDJahrgang"), feldAusSchueler("ASDSchulgliederung"));
    const QStringList ids = FUebersichtJG_IDs_Schueler.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Two rows are expected per grade, or one when FAnzJGS_Jahr is 2. Three grades give 6 rows, so
    // a student with 4 gets up to 2 more.
    const int n = int(ids.size()) * (FAnzJGS_Jahr == 2 ? 1 : 2);
    const int zeilen = h->recordCount();
    // Without a row there is no point to continue from, and with enough rows nothing is missing.
    if (zeilen == 0 || zeilen >= n)
        return;
    h->last();
    // Position of the last row's grade, counted from 1. indexOf gives -1 for a grade outside the
    // list, which becomes 0 and ends the work.
    int p = int(ids.indexOf(QString::number(zahl(h, "Jahrgang_ID")))) + 1;
    if (p == 0)
        return;
    int s = zahl(h, "Abschnitt");
    // With grades 7,8,9, two sections a year and three rows ending at grade 8 section 1, three
    // rows are missing. The loop adds 8/2, then 9/1 and 9/2, since p moves on whenever the section
    // returns to 1.
    for (int i = 0; i < n - zeilen; ++i) {
        // four sections a year count 1 to 4
        if (FEndAb == 4)
            s = s % 4 + 1;
        else if (FEndAb == 2)
            s = s == 1 ? 2 : 1;
        else
            s = 1;
        if (s == 1)
            ++p;
        // Gaps further back in the student's terms also raise the number of missing rows, so the
        // count can reach past the last grade.
        if (p > ids.size())
            break;
        halbjahrLeerAnfuegen(ids.at(p - 1).toInt(), s, gliederung);
    }
}

// Loads all selected terms of the student in one pass. Each term adds an empty row to
// mdHalbJahrUebersicht, its entries go to mdFachGrid, and new subjects go to mdAlleFaecher.
// AlleFaecherWechsel later brings the first two together for one subject.
void TdmReports::HalbjahresUebersichtLaden()
{
    db::MemTable *grid = MemTableByName(QStringLiteral("mdFachGrid"));
    db::MemTable *h = MemTableByName(QStringLiteral("mdHalbJahrUebersicht"));
    db::MemTable *alle = MemTableByName(QStringLiteral("mdAlleFaecher"));
    leeren(grid);
    leeren(h);
    // In the special case the rows are the fixed list from alleFaecherLaden. They must outlast the
    // change of student, so they are neither emptied nor added to here.
    if (!FSchuelerwechselSonderfall)
        leeren(alle);
    FFachListe.clear();

    const int id = zahl(qrySchueler(), "ID");
    QString sql = QStringLiteral("SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM SchuelerLernabschnittsdaten LA, "
                                 "Schuljahresabschnitte SJA WHERE LA.Schueler_ID=$ AND "
                                 "SJA.ID=LA.Schuljahresabschnitts_ID");
    const QString abschnitte = reports::IdListText(FAbschnittSFilter).value_or(QStringLiteral("1,2"));
    const auto jahrgaenge = reports::IdListText(FUebersichtJG_IDs);
    if (!FUebersichtJG_IDs.isEmpty() && jahrgaenge)
        sql += QStringLiteral(" AND SJA.Abschnitt in (%1) and LA.Jahrgang_ID in (%2)").arg(abschnitte, *jahrgaenge);
    else
        sql += QStringLiteral(" AND SJA.Abschnitt in (%1) ").arg(abschnitte);
    // One type letter for each $ in the statement, in the same order as werte: "I" for the student
    // alone, "IS" when the term rating is added.
    QString typen = QStringLiteral("I");
    QVariantList werte{id};
    if (FNurGeWerteteAbschnitte) {
        sql += QStringLiteral(" and LA.SemesterWertung=$");
        typen += QLatin1Char('S');
        werte << QStringLiteral("+");
    }
    // The order of time matters beyond the print: the last row read sets the grade for the check
    // on the upper school, and later marks of a subject replace earlier ones.
    sql += QStringLiteral(" ORDER BY SJA.Jahr, SJA.Abschnitt, LA.ID");
    db::Query *lfb = QueryByName(QStringLiteral("qrySchlfb"));
    m_holder->SetSQL(DMR, QStringLiteral("qrySchlfb"), sql, typen);
    m_holder->ConnectToDataset(lfb, DMR, false);
    // Opened only if setting the values did not already do so. After a failure the message
    // appears, and the rest runs with no terms.
    if (m_holder->SetParamValues(lfb, DMR, werte, false) && !lfb->isActive() && !lfb->open())
        util::MessageDialog(QStringLiteral("Laufbahn Aktiv schalten: ") + lfb->lastError(), util::mtCustom,
                            util::mbOK);

    const bool halbjahre = registriert("mdHalbJahrUebersicht") && h->isActive();
    const bool liste = registriert("mdAlleFaecher") && !FSchuelerwechselSonderfall && alle->isActive();
    db::Query *u = QueryByName(QStringLiteral("qrySchuelerUebersicht"));
    int letzterJahrgang = 0, letzterAbschnitt = 0;
    QString letzteGliederung;
    if (lfb->isActive()) {
        lfb->disableControls();
        for (lfb->first(); !lfb->eof(); lfb->next()) {
            const int j = zahl(lfb, "Jahrgang_ID");
            const QString gl = text(lfb, "ASDSchulgliederung");
            const int z = JahrgangsZahlZuID(j, gl);
            const int a = zahl(lfb, "Abschnitt");
            const QString c = ASDJahrgangZuJahrgang(j);
            letzterJahrgang = j;
            letzterAbschnitt = a;
            letzteGliederung = gl;
            setParams("qrySchuelerUebersicht", {zahl(lfb, "ID")});
            // Stands before the check of the entries query, so a term whose entries cannot be
            // loaded still gets its row.
            if (halbjahre)
                halbjahrLeerAnfuegen(j, a, gl);
            if (!u->isActive())
                continue;
            u->disableControls();
            for (u->first(); !u->eof(); u->next()) {
                const QString code = text(u, "FachKrz");
                // For example "M;GK=5": code, course designation and sort number. The same subject
                // under another designation or sort number counts as a new key.
                const QString key = code + QLatin1Char(';') + KursBezeichnungNachModus(text(u, "Kursart")) +
                                    QLatin1Char('=') + text(u, FSchuelerInSek2 ? "FachSortS2" : "FachSort");
                // The grid serves only the half-year overview, so it is not filled without that.
                if (halbjahre && grid->append()) {
                    setze(grid, "Jahrgang_ID", j);
                    setze(grid, "Jahrgang", z);
                    setze(grid, "Abschnitt", a);
                    setze(grid, "Fach", code);
                    setze(grid, "Punkte", wert(u, "NotenPunkte"));
                    setze(grid, "ASDJahrgang", c);
                    setze(grid, "StatistikKrz", StatistikKuerzelAuSFachKuerzel(code));
                    setze(grid, "LELS", wert(u, "Lernentw"));
                    for (const char *name : {"Kursart", "NotenKrz", "NotenKrzQuartal", "NotenLangBez", "FehlStd",
                                             "uFehlStd", "Aufgabenfeld", "VorherAbgeschl", "FachKrz", "Fach_ID"})
                        setze(grid, name, wert(u, name));
                    if (!grid->post())
                        grid->cancel();
                }
                // Checked before the list is used, because FFachListe is built even when no
                // all-subjects list is wanted.
                const bool neu = !FFachListe.contains(key);
                if (neu)
                    FFachListe.append(key);
                if (!liste)
                    continue;
                // one row per subject: a second designation of the subject updates its row
                if (neu && !zeileMit(alle, "FachKrz", code) && alle->append()) {
                    // The new row is not posted here. AlleFaecherNoteEintragen below sees that the
                    // table is still inserting, fills in the rest and posts it.
                    setze(alle, "Fach_ID", wert(u, "Fach_ID"));
                    setze(alle, "FachKrz", code);
                    setze(alle, "FachBezeichnung", text(u, "ZeugnisBez"));
                }
                // Called for each entry in order of time, so the subject's row ends with the marks
                // of its latest term.
                AlleFaecherNoteEintragen(u);
            }
            u->enableControls();
        }
        lfb->first();
        lfb->enableControls();
    }
    // Missing terms are added only if the last term read belongs to the upper school.
    if (halbjahre && IstOberstufenCode(SekStufenCode(letzterJahrgang, letzterAbschnitt)))
        fehlendeHalbjahreAnfuegen(letzteGliederung);
    if (halbjahre)
        h->first();
    if (alle->isActive())
        alle->first();
    // Both were used only for reading here. qrySchuelerUebersicht stood on the last term and is
    // closed, not left there.
    u->close();
    lfb->close();
}

// Carries one mark entry into the subject's row and then into the average of the header. It is
// called with rows of qrySchuelerUebersicht and of qrySchuelerLeistungen, so it has to cope with
// columns that only one of them has.
void TdmReports::AlleFaecherNoteEintragen(db::Dataset *q)
{
    if (!q || !registriert("mdAlleFaecher"))
        return;
    db::MemTable *t = MemTableByName(QStringLiteral("mdAlleFaecher"));
    const QString code = text(q, "FachKrz");
    // A row just appended by HalbjahresUebersichtLaden is still open and is filled directly.
    // Otherwise the row is looked up by its code, and a subject without one is left out.
    bool zeile = t->state() == db::DatasetState::Insert;
    if (!zeile)
        zeile = zeileMit(t, "FachKrz", code) && t->edit();
    if (zeile) {
        setze(t, "Leistung_ID", wert(q, "ID"));
        for (const char *name : {"NotenKrz", "NotenKrzQuartal", "NotenPunkte"})
            setze(t, name, wert(q, name));
        // An empty value does not overwrite, so a mark of an exam subject set by an earlier entry
        // stays.
        if (!text(q, "AbiFach").isEmpty())
            setze(t, "AbiFach", wert(q, "AbiFach"));
        const db::Field *gruppe = feld(q, "Fachgruppe_ID");
        // An entry without a subject group gets 32000 and so sorts behind groups with smaller
        // numbers.
        setze(t, "FachgruppeSort", gruppe && !gruppe->isNull() ? gruppe->asInteger() : 32000);
        setze(t, "Fachgruppe", wert(q, "Fachgruppe"));
        // The column follows the school form first and the student's stage second: SortierungFG
        // for BK, otherwise FachSortS2 in the upper school and FachSort below it.
        setze(t, "FachSortierung", wert(q, FSchulform == u"BK" ? "SortierungFG"
                                           : FSchuelerInSek2   ? "FachSortS2"
                                                               : "FachSort"));
        for (const char *name :
             {"Kursart", "KursBez", "Fachlehrer", "Warnung", "Warndatum", "Aufgabenfeld", "VorherAbgeschl",
              "Lernfelder", "GewichtungAB", "GewichtungBB", "SchriftlichAB", "SchriftlichBB", "GymOSFach"})
            setze(t, name, wert(q, name));
        setze(t, "LELS", wert(q, "Lernentw"));
        // Copied only when the source has the column. Without the check a missing column would
        // give an invalid value and wipe out what the row holds, such as the 0 set for
        // Hochrechnung.
        for (const char *name : {"Hochrechnung", "IstFremdsprache", "AufZeugnis"}) {
            if (feld(q, name))
                setze(t, name, wert(q, name));
        }
        if (!text(q, "AbschlussJahrgang").isEmpty())
            setze(t, "AbschlussJahrgang", wert(q, "AbschlussJahrgang"));
        if (!t->post())
            t->cancel();
    }
    // The header counts only marks that are present, and only for subjects in its list. This part
    // runs even if the subject had no row above.
    db::MemTable *kopf = MemTableByName(QStringLiteral("mdAlleFaecherHeader"));
    const QString note = text(q, "NotenKrz");
    if (!registriert("mdAlleFaecherHeader") || note.isEmpty() || !kopf->isActive() ||
        !zeileMit(kopf, "FachKrz", code))
        return;
    const double v = NotenWert(note);
    if (v < 0 || !kopf->edit())
        return;
    // Both old values are read before either is written. With Count 2 and an average of 2.0, a
    // "3-" gives (2.0 * 2 + 3.25) / 3, about 2.42, and Count becomes 3.
    const int anzahl = zahl(kopf, "Count");
    const double schnitt = feld(kopf, "Durchschnitt")->asFloat();
    setze(kopf, "Durchschnitt", (schnitt * anzahl + v) / (anzahl + 1));
    setze(kopf, "Count", anzahl + 1);
    if (!kopf->post())
        kopf->cancel();
}

// Keeps the subject rows and exchanges the marks in them for those of the current student in the
// current term. UebersichtenAnlegen installs it as a callback. It also adds the marks to the
// header averages, so a second run for the same student counts them twice.
void TdmReports::AlleFaecherAktualisieren()
{
    if (!registriert("mdAlleFaecher"))
        return;
    db::MemTable *t = MemTableByName(QStringLiteral("mdAlleFaecher"));
    if (!t->isActive())
        return;
    // Cleared first in all rows, so that a subject the student does not take shows no mark of the
    // student before.
    for (t->first(); !t->eof(); t->next()) {
        if (!t->edit())
            return;
        for (const char *name : {"NotenKrz", "NotenKrzQuartal", "Fachlehrer", "Kursart", "NotenPunkte", "KursBez",
                                 "Warnung", "Warndatum", "LELS", "Aufgabenfeld", "VorherAbgeschl"})
            setze(t, name, QVariant());
        if (!t->post()) {
            t->cancel();
            return;
        }
    }
    const int id = zahl(qrySchueler(), "ID");
    // The first query finds the student's term in the current section, and its ID then selects the
    // marks. The order of the two calls must stay.
    if (!setParams("qrySchuelerLernabschnitte", {id, FSJA_ID_Aktuell}))
        return;
    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    if (!setParams("qrySchuelerLeistungen", {zahl(la, "ID")}))
        return;
    db::Query *l = QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    l->disableControls();
    for (l->first(); !l->eof(); l->next())
        AlleFaecherNoteEintragen(l);
    l->first();
    l->enableControls();
    // AlleFaecherNoteEintragen moves the table while searching, so it is set back to the first
    // subject.
    t->first();
}

// Shows the subject on which mdAlleFaecher stands in the half-year overview: for each term row the
// matching grid row is found and its marks are copied. The number of term rows does not change.
void TdmReports::AlleFaecherWechsel()
{
    db::MemTable *alle = MemTableByName(QStringLiteral("mdAlleFaecher"));
    if (!alle->isActive())
        return;
    // Done before the checks, so that the details of the mark also follow when there is no
    // half-year overview. A subject without an entry passes 0.
    LeistungsDatenWechsel(zahl(alle, "Leistung_ID"));
    db::MemTable *h = MemTableByName(QStringLiteral("mdHalbJahrUebersicht"));
    db::MemTable *grid = MemTableByName(QStringLiteral("mdFachGrid"));
    if (!registriert("mdHalbJahrUebersicht") || text(alle, "FachKrz").isEmpty() || !h->isActive() ||
        !grid->isActive())
        return;
    const int fachId = zahl(alle, "Fach_ID");
    // With one section a year the grade alone identifies the term, so the section number is not
    // compared.
    const bool mitAbschnitt = FEndAb != 1;
    const int jgIx = grid->fieldIndex(QStringLiteral("Jahrgang_ID"));
    const int abIx = grid->fieldIndex(QStringLiteral("Abschnitt"));
    const int fachIx = grid->fieldIndex(QStringLiteral("Fach_ID"));
    const char *const kopie[] = {"Kursart", "NotenKrz",     "NotenKrzQuartal", "Punkte", "Fach", "NotenLangBez",
                                 "FehlStd", "uFehlStd",     "Aufgabenfeld",    "VorherAbgeschl", "LELS", "FachKrz"};
    h->disableControls();
    for (h->first(); !h->eof(); h->next()) {
        const int j = zahl(h, "Jahrgang_ID");
        const int a = zahl(h, "Abschnitt");
        int treffer = -1;
        // Takes the first grid row that fits. The grid is read by index and its current row does
        // not move.
        for (int r = 0; r < grid->recordCount() && treffer < 0; ++r) {
            if (grid->rowValue(r, jgIx).toInt() == j && grid->rowValue(r, fachIx).toInt() == fachId &&
                (!mitAbschnitt || grid->rowValue(r, abIx).toInt() == a))
                treffer = r;
        }
        if (!h->edit())
            break;
        if (treffer >= 0) {
            for (const char *name : kopie)
                setze(h, name, grid->rowValue(treffer, grid->fieldIndex(QString::fromLatin1(name))));
        } else {
            // No entry for this subject in the term: rows with a grade number show dashes, the
            // others stay blank. The absences become 0 in both cases.
            const bool stufe = zahl(h, "Jahrgang") > 0;
            setze(h, "Kursart", QString());
            setze(h, "NotenKrz", stufe ? QStringLiteral("---") : QString());
            setze(h, "NotenKrzQuartal", stufe ? QStringLiteral("---") : QString());
            setze(h, "NotenLangBez", stufe ? QString(20, QLatin1Char('-')) : QString());
            for (const char *name : {"Punkte", "Aufgabenfeld", "VorherAbgeschl"})
                setze(h, name, QString());
            setze(h, "FehlStd", 0);
            setze(h, "uFehlStd", 0);
        }
        if (!h->post())
            h->cancel();
    }
    h->first();
    h->enableControls();
}

// ---- fixed subject lists

void TdmReports::LoadAlleFaecher(const QString &aFaecherListe, bool InternalSort)
{
    // The plain variant: sort numbers come from the subjects themselves, and a failing or empty
    // query shows no message.
    alleFaecherLaden(aFaecherListe, InternalSort, false);
}

// The list variant: with InternalSort off the subjects keep the order in which the caller names
// them, and problems are reported in a message box.
void TdmReports::LoadAlleFaecherListe(const QString &aFaecherListe, bool InternalSort)
{
    alleFaecherLaden(aFaecherListe, InternalSort, true);
}

// Builds a fixed set of subject rows, and a header row for each if wanted, which then stays while
// the students change. The subjects come from the given list, their names and groups from the
// subject properties. At the end it starts the change of student, so the marks follow.
void TdmReports::alleFaecherLaden(const QString &liste, bool internalSort, bool alsListe)
{
    db::MemTable *alle = MemTableByName(QStringLiteral("mdAlleFaecher"));
    db::MemTable *kopf = MemTableByName(QStringLiteral("mdAlleFaecherHeader"));
    if (!alsListe || registriert("mdAlleFaecher")) {
        leeren(alle);
        leeren(kopf);
    }
    if (!registriert("mdAlleFaecher"))
        return;
    SetUebersicht(false);
    FFachListe.clear();
    openQuery(qrySchueler());
    TFachEigenschaften *fe = FachEigenschaften();
    fe->Open(FConnection);
    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    fe->GliederungFachklasseSetzen(feldAusSchueler("ASDSchulgliederung"),
                                   la && la->isActive() ? feldAusLernabschnitt("Fachklasse_ID").toInt()
                                                        : feldAusSchueler("Fachklasse_ID").toInt());
    const char *sortSpalte = FSchuelerInSek2 ? "SortierungS2" : "Sortierung";
    const bool bk = FSchulform == u"BK";
    const bool mitKopf = registriert("mdAlleFaecherHeader") && kopf->isActive();

    // Codes may be written with or without quotes: 'D', "M" gives D and M. The test on the length
    // keeps a single quote character from being cut. The places in this list become sort numbers
    // further down.
    QStringList positionen;
    for (const QString &item : liste.split(QLatin1Char(','))) {
        QString s = item.trimmed();
        if (s.size() >= 2 && (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('\''))) &&
            s.endsWith(s.at(0)))
            s = s.mid(1, s.size() - 2);
        positionen << s;
    }
    QString ids, paare;
    // Fills ids with the subject numbers and paare with entries such as "M=XY;D=Z", code before
    // the equals sign and teacher after it.
    UebersichtsFaecherErmitteln(liste, ids, paare);
    const auto idText = reports::IdListText(ids);
    if (!ids.isEmpty() && idText && FqryFW) {
        const QString sql = QStringLiteral("Select * From EigeneSchule_Faecher Where ID in (%1)").arg(*idText);
        m_holder->SetSQL(DMR, QStringLiteral("FqryFW"), sql);
        FqryFW->close();
        FqryFW->setSql(sql);
        if (!FqryFW->open()) {
            if (alsListe)
                util::MessageDialog(QStringLiteral("LoadAlleFaecher: ") + FqryFW->lastError(), util::mtCustom,
                                    util::mbOK);
        } else {
            for (FqryFW->first(); !FqryFW->eof(); FqryFW->next()) {
                const int fachId = zahl(FqryFW.get(), "ID");
                const QString code = text(FqryFW.get(), "FachKrz");
                int r = bk ? fe->SortierungS2(fachId) : zahl(FqryFW.get(), sortSpalte);
                const QString b = bk ? fe->ZeugnisBez(fachId) : text(FqryFW.get(), "ZeugnisBez");
                // In the list D,M,E the subject M gets 2. A code that is not in the list gets 0,
                // since indexOf gives -1, and so comes first.
                if (alsListe && !internalSort)
                    r = int(positionen.indexOf(code)) + 1;
                const int g = fe->Faechergruppe(fachId);
                const QString gText = fe->FachgruppeBez(g);
                const int gSort = fe->FachgruppeSortierung(g);
                if (mitKopf && kopf->append()) {
                    // Several pairs can name the same teacher for a subject. Each teacher is taken
                    // once, in the order of the pairs.
                    QStringList lehrer;
                    for (const QString &paar : paare.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                        const QString l = paar.section(QLatin1Char('='), 1);
                        if (paar.section(QLatin1Char('='), 0, 0) == code && !lehrer.contains(l))
                            lehrer << l;
                    }
                    setze(kopf, "FachKrz", code);
                    setze(kopf, "FachBezeichnung", b);
                    setze(kopf, "FachSortierung", r);
                    // Count and average must start at 0, as AlleFaecherNoteEintragen goes on from
                    // these values with each mark.
                    setze(kopf, "Count", 0);
                    setze(kopf, "Durchschnitt", 0.0);
                    setze(kopf, "Fachgruppe_ID", g);
                    setze(kopf, "FachgruppeSort", gSort);
                    setze(kopf, "Fachgruppe", gText);
                    setze(kopf, "Fachlehrer", lehrer.join(QLatin1Char(',')));
                    if (!kopf->post())
                        kopf->cancel();
                }
                if (alle->isActive() && alle->append()) {
                    setze(alle, "Fach_ID", fachId);
                    setze(alle, "FachKrz", code);
                    setze(alle, "FachBezeichnung", b);
                    setze(alle, "Fachgruppe", gText);
                    setze(alle, "FachgruppeSort", gSort);
                    setze(alle, "Fachgruppe_ID", g);
                    setze(alle, "FachSortierung", r);
                    setze(alle, "Hochrechnung", 0);
                    if (!alle->post())
                        alle->cancel();
                }
                // The sort number is attached only for the sorting below and cut off again
                // afterwards.
                FFachListe.append(code + QLatin1Char('=') + QString::number(r));
            }
        }
        FqryFW->close();
    } else if (alsListe) {
        util::MessageDialog(
            QStringLiteral("Keine Fächer im angebenen Abschnitt gefunden, der Header kann nicht erzeugt werden!"),
            util::mtCustom, util::mbOK);
    }
    // by sort number, equal numbers by code (German collation whatever the machine's locale)
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // The number is read after the last equals sign, so a code that contains one itself is still
    // split correctly.
    std::stable_sort(FFachListe.begin(), FFachListe.end(), [&collator](const QString &x, const QString &y) {
        const int nx = x.section(QLatin1Char('='), -1).toInt();
        const int ny = y.section(QLatin1Char('='), -1).toInt();
        if (nx != ny)
            return nx < ny;
        return collator.compare(x.section(QLatin1Char('='), 0, -2), y.section(QLatin1Char('='), 0, -2)) < 0;
    });
    // Leaves the bare code, so that the list holds the subjects in their print order.
    for (QString &item : FFachListe)
        item = item.section(QLatin1Char('='), 0, -2);
    // The tables are ordered by the same sort number only after all rows are in, and then set to
    // the first subject.
    for (db::MemTable *t : {alle, kopf}) {
        if (t->isActive()) {
            t->setSortOrder(QStringLiteral("FachSortierung"));
            t->first();
        }
    }
    // Must be set before the change of student: from now on HalbjahresUebersichtLaden leaves
    // mdAlleFaecher as it was filled here and does not empty it.
    FSchuelerwechselSonderfall = true;
    SchuelerWechsel();
}
