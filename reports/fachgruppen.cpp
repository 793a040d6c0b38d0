// The term change of the report data module and the subject-group tables of the certificates.

#include "reports/fachgruppen.h"

#include <QDateTime>
#include <QVariant>
#include <iterator>
#include <vector>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/zusatzreportdaten.h"
#include "signin/settings.h"
#include "students/dm2.h"

namespace reports {

// The base names of the group tables: "md" before a name gives the memory table, "ds" the data
// source bound to it. Creating the tables and testing for an active one both walk this list.
const QStringList &FachgruppenNamen()
{
    static const QStringList namen = {
        QStringLiteral("Warnungen"),
        QStringLiteral("Nachpruefungen"),
        QStringLiteral("Prognose"),
        QStringLiteral("Allgemein"),
        QStringLiteral("Bereich_I"),
        QStringLiteral("Berufsbezug"),
        QStringLiteral("Bereich_II"),
        QStringLiteral("Diff"),
        QStringLiteral("Bereich_III_1"),
        QStringLiteral("Bereich_III_2"),
        QStringLiteral("Bereich_III_3"),
        QStringLiteral("Fremdsprachen"),
        QStringLiteral("Deutsch"),
        QStringLiteral("NW"),
        QStringLiteral("GL"),
        QStringLiteral("AL"),
        QStringLiteral("Kunst"),
        QStringLiteral("Sport"),
        QStringLiteral("Mathe"),
        QStringLiteral("WPU"),
        QStringLiteral("Reli"),
        QStringLiteral("ZUV"),
        QStringLiteral("AGK"),
        QStringLiteral("Sprache"),
        QStringLiteral("Sachunterricht"),
        QStringLiteral("Foerderunterricht"),
        QStringLiteral("MutterSprache"),
        QStringLiteral("WP1"),
        QStringLiteral("WP2"),
        QStringLiteral("Berufspraktikum"),
        QStringLiteral("AGGT"),
        QStringLiteral("Projektkurse"),
        QStringLiteral("Vertiefungskurse"),
        QStringLiteral("EGS"),
        QStringLiteral("Abschlussarbeit"),
        QStringLiteral("Projektarbeit"),
    };
    return namen;
}

// The fields shared by the group tables. Their order is a contract: QuellSpalten names the source
// column for the same position, and LeistungInFachgruppe writes positions 4, 5, 7 and 8 by number.
// Inserting or moving a field means changing those places too.
const QList<FachgruppenFeld> &FachgruppenFelder()
{
    using T = db::FieldType;
    static const QList<FachgruppenFeld> felder = {
        {"ZeugnisBezeichnung", T::String, 130},
        {"Fach_ID", T::Integer, 0},
        {"Fachgruppe_ID", T::Integer, 0},
        {"Sortierung", T::Integer, 0},
        {"Fachgruppe", T::String, 80},
        {"NotenKrz", T::String, 2},
        {"NotenKrzQuartal", T::String, 2},
        {"Kursart", T::String, 20},
        {"NotenKlartext", T::String, 60},
        {"FachKrz", T::String, 20},
        {"LELS", T::WideMemo, 0},
        {"Fachlehrer", T::String, 10},
        {"UeZeugnisBezeichnung", T::String, 130},
        {"Hochrechnung", T::Integer, 0},
        {"AbschlussJahr", T::String, 2},
        {"VorherAbgeschl", T::String, 1},
        {"Gewichtung", T::Integer, 0},
        {"NotenPunkte", T::String, 3},
        {"KursBez", T::String, 128},
        {"IstSchriftlich", T::String, 1},
        {"IstSchriftlichBA", T::String, 1},
        {"FehlStd", T::Integer, 0},
        {"uFehlStd", T::Integer, 0},
        {"Lernfelder", T::WideMemo, 0},
        {"Wochenstunden", T::Integer, 0},
        {"NoteAbschlussBA", T::String, 2},
        {"Aufgabenfeld", T::String, 2},
        {"KursZeugnisBez", T::String, 130},
        {"Zusatzkraft", T::String, 10},
        {"GewichtungFHR", T::Integer, 0},
        {"GewichtungAB", T::Integer, 0},
        {"GewichtungBB", T::Integer, 0},
        {"SchriftlichAB", T::String, 1},
        {"SchriftlichBB", T::String, 1},
        {"GymOSFach", T::String, 1},
        {"IstFremdsprache", T::String, 1},
        {"Umfang", T::String, 1},
        {"StatistikKrz", T::String, 2},
    };
    return felder;
}

// Decides from one grade row alone which group tables it belongs in. A category comes from the
// course kind or, failing that, from the hundreds of the subject-group number; the switch turns it
// into tables. Warnings, re-examinations and prognoses are added independently of the category, so
// one row can get several targets, or none.
FachgruppenEinordnung FachgruppenEinordnen(const FachgruppenZeile &z)
{
    FachgruppenEinordnung e;
    const QString k = z.kursart.toUpper();
    const QString &g = z.schulform;
    const int f = z.fachgruppeId;
    auto in = [&e](const char *tabelle, const QString &text = {}, bool religion = false) {
        e.ziele.append({QLatin1String("md") + QLatin1String(tabelle), text, religion});
    };
    int c;
    if (k.startsWith(u"WP")) {
        if (k == u"WPII")
            c = 8;
        else if (g != u"GY")
            c = 8;
        else if (k == u"WPI" || k == u"WPIGY") {
            // At GY these two kinds go into mdWP1 and also keep the table of their subject group:
            // number 700 gives 700 / 100 = 7, so the row lands in mdMathe as well.
            c = f / 100;
            in("WP1", QStringLiteral("WP1"));
        } else
            c = 8;
    } else if (k.startsWith(u"ZUV"))
        c = 10;
    else if (k.startsWith(u"AGK"))
        c = 11;
    else if (k == u"AGGT")
        c = 20;
    else if (k == u"FS3" || k == u"F3")
        c = 8;
    else
        c = f / 100;

    if (z.warnung)
        in("Warnungen", QStringLiteral("Warnungen"));
    if (z.nachpruefung)
        in("Nachpruefungen");
    // This test and the next two come after the chain and overwrite its category, and the last
    // match wins: course kind VTF sets 21, but with statistikKrz "PX" the row ends as 22.
    if (k == u"VTF" || z.statistikKrz == u"VX")
        c = 21;
    if (k == u"PJK" || z.statistikKrz == u"PX")
        c = 22;
    if (k == u"EES" || k == u"EGS1" || k == u"EGSN")
        c = 23;
    if (!z.prognose.isEmpty())
        in("Prognose", QStringLiteral("Prognose"));

    e.kategorie = c;
    // A category without a branch, such as 16, adds no table here, but targets collected above
    // stay in the result.
    switch (c) {
    case 0: {
        // Below 100 only full tens count: 20 splits into t = 2 and u = 0 and goes to
        // mdBerufsbezug, while 25 has u = 5 and goes nowhere. The EWF kinds are treated like 30,
        // which means mdDiff.
        int t = f / 10, u = f % 10;
        if (k == u"EWF" || k == u"EWFA" || k == u"EWBF") {
            t = 3;
            u = 0;
        }
        if (u == 0) {
            if (t == 1)
                in("Allgemein");
            else if (t == 2)
                in("Berufsbezug");
            else if (t == 3)
                in("Diff");
            else if (t == 4)
                in("Berufspraktikum");
        }
        break;
    }
    case 1:
        // The tens digit decides: 100 to 109 go to mdFremdsprachen, 110 to 119 to mdDeutsch, and
        // 120 to 199 get no table.
        if ((f / 10) % 10 == 0)
            in("Fremdsprachen");
        else if ((f / 10) % 10 == 1)
            in("Deutsch");
        break;
    case 2:
        in("NW");
        break;
    case 3:
        in("GL");
        break;
    case 4:
        in("AL");
        break;
    case 5:
        in("Kunst");
        break;
    case 6:
        in("Sport");
        break;
    case 7:
        in("Mathe");
        break;
    case 8:
        in("WPU", QStringLiteral("Wahlpflichtunterricht"));
        // These rows appear in mdWPU and additionally in the table of their own kind. WPI is
        // compared in full, because "WPII" begins with the same three letters.
        if (k.left(3) == u"WP1" || k == u"WPI")
            in("WP1", QStringLiteral("WP1"));
        if (k.left(3) == u"WP2" || k == u"WPII")
            in("WP2", QStringLiteral("WP2"));
        break;
    case 9: {
        // Code "PP" goes into the same tables but does not count as religion, so the placeholder
        // rows in Abschnittswechsel can still be added. At BK the row goes into two tables and
        // only the mdAllgemein target carries the flag.
        const bool zaehlt = z.statistikKrz != u"PP";
        if (g == u"BK") {
            in("Reli");
            in("Allgemein", {}, zaehlt);
        } else
            in("Reli", {}, zaehlt);
        break;
    }
    case 10:
        in("ZUV", QStringLiteral("Zusätzliche Unterrichtsveranstaltungen"));
        break;
    case 11:
        in("AGK", QStringLiteral("AngleichungsKurse"));
        break;
    case 12:
        in("Sprache");
        break;
    case 13:
        in("Sachunterricht");
        break;
    case 14:
        in("Foerderunterricht");
        break;
    case 15:
        in("MutterSprache");
        break;
    case 17:
        in("Abschlussarbeit");
        break;
    case 18:
        in("Projektarbeit");
        break;
    case 19:
        in("Informatik");
        break; // no such table: lands nowhere
    case 20:
        in("AGGT", QStringLiteral("Arbeitsgemeinschaften"));
        break;
    case 21:
        in("VertiefungsKurse", QStringLiteral("Vertiefungsfächer"));
        break;
    case 22:
        in("ProjektKurse", QStringLiteral("ProjektKurse"));
        break;
    case 23:
        in("EGS", QStringLiteral("ErgänzungsStunden"));
        break;
    default:
        break;
    }
    return e;
}

} // namespace reports

namespace {

const QString ModulDMR = QStringLiteral("DMR");

// A missing dataset, a missing field and a NULL all read as an empty text, so callers can compare
// the result directly.
QString feldText(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// Works like feldText, with 0 for whatever is missing. Callers must therefore treat 0 as "no
// value", as the Fach_ID test in Abschnittswechsel does.
int feldZahl(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

// A null value is not written but reported as false, which leaves the field of a freshly appended
// row untouched.
bool setzen(db::Dataset *t, const char *name, const QVariant &v)
{
    db::Field *f = t->findField(QString::fromLatin1(name));
    return f && !db::isNullValue(v) ? f->setValue(v) : false;
}

} // namespace

// Can be called again: group tables already registered and fixed tables that already have fields
// are skipped.
void TdmReports::FachgruppenTabellenAnlegen()
{
    for (const QString &gruppe : reports::FachgruppenNamen()) {
        const QString name = QStringLiteral("md") + gruppe;
        if (FachgruppenTabelle(name))
            continue;
        auto t = std::make_unique<db::MemTable>();
        t->setObjectName(name);
        // Tag 0 marks the table for automatic emptying and sorting; FachgruppenTabellenLeeren and
        // FachgruppenTabellenSortieren pass over tables with another value.
        t->setProperty("Tag", 0);
        for (const reports::FachgruppenFeld &f : reports::FachgruppenFelder())
            t->addField(QString::fromLatin1(f.name), f.type, f.size);
        // The extra fields come after the shared ones, so the fixed positions hold in these two
        // tables as well. LeistungInFachgruppe writes them by name.
        if (gruppe == u"Warnungen")
            t->addField(QStringLiteral("Warndatum"), db::FieldType::DateTime);
        else if (gruppe == u"Prognose")
            t->addField(QStringLiteral("Prognose"), db::FieldType::String, 1);
        if (db::DataSource *ds = DataSourceByName(QStringLiteral("ds") + gruppe))
            ds->setDataset(t.get());
        FachgruppenTabelleSetzen(name, t.get());
        // m_gruppenTabellen owns the table, while the data source and the registration above got
        // plain pointers. The move comes last because t is empty afterwards.
        m_gruppenTabellen[name.toLower()] = std::move(t);
    }
    // the fixed memory tables of this topic
    using T = db::FieldType;
    const struct
    {
        const char *table;
        QList<reports::FachgruppenFeld> fields;
    } feste[] = {
        {"mtblSchuelerZertifikate", {{"Kuerzel", T::String, 5}, {"Bezeichnung", T::String, 50}}},
        {"mdKlassenunterricht",
         {{"Fach", T::String, 10},
          {"Klasse", T::String, 10},
          {"WoStd", T::Float, 0},
          {"Schuelerzahl", T::Integer, 0}}},
        {"mdKursunterricht",
         {{"Kurs", T::String, 30},
          {"WochenStd", T::Float, 0},
          {"Eigenanteil", T::Integer, 0},
          {"Jahrgang", T::String, 20},
          {"Kursleiter", T::String, 10},
          {"KursGroesse", T::Integer, 0},
          {"Kursart", T::String, 10},
          {"LK1", T::Integer, 0},
          {"LK2", T::Integer, 0},
          {"AB3", T::Integer, 0},
          {"AB4", T::Integer, 0},
          {"GKS", T::Integer, 0},
          {"GKM", T::Integer, 0}}},
    };
    for (const auto &fest : feste) {
        db::MemTable *t = MemTableByName(QString::fromLatin1(fest.table));
        // A fixed table must exist already; it gets its fields here only while it has none, so a
        // layout set elsewhere is kept.
        if (!t || t->fieldCount() > 0)
            continue;
        for (const reports::FachgruppenFeld &f : fest.fields)
            t->addField(QString::fromLatin1(f.name), f.type, f.size);
    }
    FMemtablesCreated = true;
}

// Memory tables without fields are left closed. The group tables need no such check, because they
// got their fields when they were created.
void TdmReports::SpeichertabellenOeffnen()
{
    for (auto &[name, t] : m_memTables) {
        if (!t->isActive() && t->fieldCount() > 0)
            t->open();
    }
    for (auto &[name, t] : m_gruppenTabellen) {
        if (!t->isActive())
            t->open();
    }
}

// Opening comes first, so that the tables are ready for the emptying and for the rows
// Abschnittswechsel appends next.
void TdmReports::FachgruppenTabellenLeeren()
{
    SpeichertabellenOeffnen();
    for (auto &[name, t] : FFachgruppen) {
        if (t->property("Tag").toInt() == 0 && !t->isEmpty())
            t->emptyTable();
    }
}

// Sorts by the field that is filled from the query's SortierungFG column, then puts the cursor on
// the first row.
void TdmReports::FachgruppenTabellenSortieren()
{
    for (auto &[name, t] : FFachgruppen) {
        // fewer than two rows are in order already
        if (t->property("Tag").toInt() == 0 && t->recordCount() > 1) {
            t->setSortOrder(QStringLiteral("Sortierung"));
            t->first();
        }
    }
}

// Lets Abschnittswechsel skip the grade pass: a single group table in use is enough to make the
// pass necessary.
bool TdmReports::FachgruppenTabelleAktiv() const
{
    for (const QString &gruppe : reports::FachgruppenNamen()) {
        if (IsActiveName(QStringLiteral("md") + gruppe))
            return true;
    }
    return false;
}

namespace {

// The grade-row column copied into each group-table field, in the tables' field order; nullptr for
// the fields filled by rule (group text, grade and its words, course kind).
const char *const QuellSpalten[] = {
    "ZeugnisBez",      "Fach_ID",         "Fachgruppe_ID",
    "SortierungFG",    nullptr,           nullptr,
    "NotenKrzQuartal", nullptr,           nullptr,
    "FachKrz",         "Lernentw",        "Fachlehrer",
    "UeZeugBez",       "Hochrechnung",    "AbschlussJahrgang",
    "VorherAbgeschl",  "Gewichtung",      "NotenPunkte",
    "KursBez",         "IstSchriftlich",  "IstSchriftlichBA",
    "FehlStd",         "uFehlStd",        "Lernfelder",
    "Wochenstunden",   "NoteAbschlussBA", "Aufgabenfeld",
    "KursZeugnisBez",  "Zusatzkraft",     "GewichtungFHR",
    "GewichtungAB",    "GewichtungBB",    "SchriftlichAB",
    "SchriftlichBB",   "GymOSFach",       "IstFremdsprache",
    "Umfang",          "StatistikKrz",
};
// Guards the length only. The 38 entries must pair with FachgruppenFelder by position, so two
// swapped names would still compile and fill the wrong fields.
static_assert(std::size(QuellSpalten) == 38);

// The columns of the grade query resolved once per grade pass; outside a pass by name.
struct QuellIndex
{
    // Also tells whether a pass is running: LeistungInFachgruppe compares it with its own query,
    // and nullptr means no pass.
    const db::Dataset *quelle = nullptr;
    std::vector<int> spalte; // per group-table field
    int noteKrz = -1, notenLangbez = -1, fachgruppe = -1, kursart = -1, aufZeugnis = -1, warndatum = -1,
        prognose = -1;

    // Looks up positions by name, so the query must have its columns by then, and the indexes go
    // stale if its column layout changes. Fields filled by rule get -1, which quellWert reads as
    // no value.
    void aufbauen(const db::Dataset *d)
    {
        quelle = d;
        spalte.clear();
        for (const char *name : QuellSpalten)
            spalte.push_back(name ? d->fieldIndex(QString::fromLatin1(name)) : -1);
        noteKrz = d->fieldIndex(QStringLiteral("NotenKrz"));
        notenLangbez = d->fieldIndex(QStringLiteral("NotenLangbez"));
        fachgruppe = d->fieldIndex(QStringLiteral("Fachgruppe"));
        kursart = d->fieldIndex(QStringLiteral("Kursart"));
        aufZeugnis = d->fieldIndex(QStringLiteral("AufZeugnis"));
        warndatum = d->fieldIndex(QStringLiteral("Warndatum"));
        prognose = d->fieldIndex(QStringLiteral("Prognose"));
    }
};

// Abschnittswechsel fills this before its loop and clears it afterwards, so LeistungInFachgruppe
// need not search the names again for each row and table.
QuellIndex g_quelle;

// Unresolved columns and NULLs both come back as an invalid QVariant, which the writers take as
// "leave the field alone".
QVariant quellWert(const db::Dataset *d, int index)
{
    if (index < 0)
        return QVariant();
    const db::Field *f = d->field(index);
    return f->isNull() ? QVariant() : f->asVariant();
}

} // namespace

// Copies the current row of the grade query into one group table; the caller places the cursor.
// The result is true only when the row was stored, and Abschnittswechsel uses that to decide
// whether religion is covered. An unused table or a row filtered out by the settings gives false.
bool TdmReports::LeistungInFachgruppe(const QString &tabelle, const QString &gruppenText)
{
    db::MemTable *t = FachgruppenTabelle(tabelle);
    if (!t || !IsActiveDataset(t))
        return false;
    db::Query *l = QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    // outside a grade pass the columns are resolved for this call only
    QuellIndex lokal;
    if (g_quelle.quelle != l)
        lokal.aufbauen(l);
    const QuellIndex &q = g_quelle.quelle == l ? g_quelle : lokal;
    const bool warnungen = tabelle.compare(u"mdWarnungen", Qt::CaseInsensitive) == 0;
    const QString note = quellWert(l, q.noteKrz).toString().trimmed();
    const bool alleFaecher = TessilSettings && TessilSettings->FAlleFaecherAufZeugnis;
    // A row without a grade is dropped unless it is a warning or the settings ask for all
    // subjects. The grade was trimmed, so blanks alone count as no grade.
    if (!warnungen && note.isEmpty() && !alleFaecher)
        return false;
    // This filter holds for mdWarnungen too: with the flag set, "-" keeps the subject out of it.
    if (FNurFaecherMitAufsZeugnisFlag && quellWert(l, q.aufZeugnis).toString() == u"-")
        return false;
    if (!t->isActive() && !t->open())
        return false;
    if (!t->append())
        return false;
    // every group table starts with the same fields in the same order
    auto setzeAn = [t](int i, const QVariant &v) {
        if (!db::isNullValue(v))
            t->field(i)->setValue(v);
    };
    // Fields without a source column yield nulls here and are skipped by setzeAn; the lines after
    // the loop fill them by rule.
    for (int i = 0; i < int(q.spalte.size()); ++i)
        setzeAn(i, quellWert(l, q.spalte[size_t(i)]));
    if (note.isEmpty()) {
        setzeAn(5, QStringLiteral("--"));
        setzeAn(8, QString(20, QLatin1Char('-')));
    } else {
        setzeAn(5, quellWert(l, q.noteKrz));
        setzeAn(8, quellWert(l, q.notenLangbez));
    }
    // A text given by the classification replaces the row's own group name, for example
    // "Wahlpflichtunterricht" for category 8.
    setzeAn(4, gruppenText.isEmpty() ? quellWert(l, q.fachgruppe) : QVariant(gruppenText));
    QString kursart = quellWert(l, q.kursart).toString();
    // At H and GE a bare "E" becomes "E - Kurs"; other course kinds are copied unchanged.
    if ((FSchulform == u"H" || FSchulform == u"GE") && (kursart == u"E" || kursart == u"G"))
        kursart += QStringLiteral(" - Kurs");
    setzeAn(7, kursart);
    if (warnungen)
        setzen(t, "Warndatum", quellWert(l, q.warndatum));
    else if (tabelle.compare(u"mdPrognose", Qt::CaseInsensitive) == 0)
        setzen(t, "Prognose", quellWert(l, q.prognose));
    // Without the cancel the half-finished row would stay pending in the table.
    if (!t->post()) {
        t->cancel();
        return false;
    }
    return true;
}

// Turns the semicolon list in the section's Zertifikate field into rows of code and name, in the
// order of the list. Empty and unknown codes are skipped: with "A;;X" and only A in the catalogue,
// one row results.
void TdmReports::ZertifikateLaden()
{
    db::MemTable *z = MemTableByName(QStringLiteral("mtblSchuelerZertifikate"));
    if (!z)
        return;
    if (!z->isActive() && !z->open())
        return;
    // Emptied before the codes are read, so a section without certificates shows none from the one
    // before.
    z->emptyTable();
    const QStringList codes =
        feldText(QueryByName(QStringLiteral("qrySchuelerLernabschnitte")), "Zertifikate")
            .split(QLatin1Char(';'));
    // the catalogue of the student detail module, or the table itself where that module is not made
    QHash<QString, QString> katalog;
    db::Dataset *kat = DM2 ? DM2->qryZertifikate : nullptr;
    if (kat && (kat->isActive() || kat->open())) {
        // This walks the student module's own query and leaves its cursor at the end.
        for (kat->first(); !kat->eof(); kat->next())
            katalog.insert(feldText(kat, "Kuerzel"), feldText(kat, "Bezeichnung"));
    } else {
        for (const QVariantList &row :
             adHoc(QStringLiteral("select Kuerzel, Bezeichnung from K_Zertifikate"), QVariantMap()))
            katalog.insert(row.value(0).toString(), row.value(1).toString());
    }
    for (const QString &code : codes) {
        if (code.isEmpty() || !katalog.contains(code))
            continue;
        z->appendRow({code, katalog.value(code)});
    }
    z->first();
}

bool TdmReports::setParams(const char *query, const QVariantList &values)
{
    db::Query *q = QueryByName(QString::fromLatin1(query));
    return q && m_holder->SetParamValues(q, ModulDMR, values, true);
}

// Brings the report data to the learning section laId. Dependent queries, extra data, pipelines
// and certificates come first, mostly only where they are registered; then the grade rows are
// distributed to the group tables. That second part needs its order: set the query, empty the
// tables, fill them, add placeholders, sort.
void TdmReports::Abschnittswechsel(int laId)
{
    setParams("qrySchuelerLeistungsBem", {laId});
    for (const char *name : {"qrySchuelerFehlzeiten", "qryZuweisungen", "qrySchuelerLeistungsBem"}) {
        if (registriert(name))
            setParams(name, {laId});
    }
    if (ZusatzDaten) {
        if (ZusatzDaten->IstRegistriert(QStringLiteral("qryLA_FM")))
            ZusatzDaten->LernabschnittSetzen(laId);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("mtAKF_ASV")))
            ZusatzDaten->AnkreuzFloskelnHolen(-1);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("mtAKF_SONST")))
            ZusatzDaten->AnkreuzFloskelnHolen(-2);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("qryAKF_Einstellungen")))
            ZusatzDaten->AnkreuzEinstellungenOeffnen();
    }
    if (JsonPipelines && JsonPipelines->PipelinesActiveForDatatype(QStringLiteral("Schuelerlernabschnitt")) &&
        !AbschnittIDsJson.isEmpty()) {
        JsonPipelines->SetMasterValues(QStringLiteral("Schuelerlernabschnitte"), AbschnittIDsJson);
        JsonPipelines->DoAfterMasterPipelineScroll(QStringLiteral("Schuelerlernabschnitte"), laId, rtFilter);
    }
    if (registriert("mtblSchuelerZertifikate"))
        ZertifikateLaden();
    // Everything below serves the grades and the group tables, so it is left out when neither is
    // in use.
    if (!registriert("qrySchuelerLeistungen") && !FachgruppenTabelleAktiv())
        return;

    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    // Year, school form and the re-examination subjects are read from this query's current row, so
    // it must stand on laId first.
    if (la->isActive() && feldZahl(la, "ID") != laId)
        la->locate(QStringLiteral("ID"), laId);
    // Tested after the locate, which may find nothing. Without a matching row the values below
    // fall back to 0 and empty text instead of coming from another section.
    const bool termRow = la->isActive() && !la->isEmpty() && feldZahl(la, "ID") == laId;
    const QString jahrAbschnitt =
        termRow ? QStringLiteral("%1/%2").arg(feldZahl(la, "Jahr")).arg(feldZahl(la, "Abschnitt"))
                : QStringLiteral("0/0");
    if (ZeitLog)
        ZeitLog(QStringLiteral("Beginn Abschnittswechsel ") + jahrAbschnitt);

    db::Query *l = QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    setParams("qrySchuelerLeistungen", {laId});
    // Resolved after the parameters are set, so that the indexes fit the query as the loop will
    // read it.
    if (l->isActive())
        g_quelle.aufbauen(l);
    // Without this the rows of the previous section would stay beside the new ones.
    FachgruppenTabellenLeeren();
    FReligionGesetzt = false;
    const QString g = AbschnittsSchulform(termRow ? feldText(la, "ASDSchulgliederung") : QString());
    const int np[] = {termRow ? feldZahl(la, "NPV_Fach_ID") : 0, termRow ? feldZahl(la, "NPBQ_Fach_ID") : 0,
                      termRow ? feldZahl(la, "NPAA_Fach_ID") : 0};
    if (l->isActive()) {
        // Holds back bound controls while the loop moves the cursor; they are released once it is
        // back on the first row.
        l->disableControls();
        for (l->first(); !l->eof(); l->next()) {
            reports::FachgruppenZeile z;
            z.kursart = feldText(l, "Kursart");
            z.prognose = feldText(l, "Prognose");
            z.statistikKrz = feldText(l, "StatistikKrz");
            z.fachgruppeId = feldZahl(l, "Fachgruppe_ID");
            z.schulform = g;
            z.warnung = feldText(l, "Warnung") == u"+";
            const int fach = feldZahl(l, "Fach_ID");
            // A Fach_ID of 0 is ruled out first, because unset re-examination subjects are 0 as
            // well and would match a row without a subject.
            z.nachpruefung = fach != 0 && (fach == np[0] || fach == np[1] || fach == np[2]);
            for (const reports::FachgruppenZiel &ziel : reports::FachgruppenEinordnen(z).ziele) {
                const bool angefuegt = LeistungInFachgruppe(ziel.tabelle, ziel.gruppenText);
                // Set only if the row was really stored, so a religion row dropped for its missing
                // grade still leaves room for the placeholder.
                if (ziel.zaehltAlsReligion && angefuegt)
                    FReligionGesetzt = true;
            }
        }
        l->first();
        l->enableControls();
    }
    // Ends the pass: later calls of LeistungInFachgruppe resolve the columns themselves rather
    // than use old positions.
    g_quelle = QuellIndex();
    // If no religion row was stored and the settings want religion on the certificate, a
    // placeholder goes into both tables. This comes before the sorting, so that the added rows are
    // put in order too.
    if (!FReligionGesetzt && TessilSettings && TessilSettings->FReligionImmerAufZeugnis) {
        FachgruppenPlatzhalterAnfuegen(QStringLiteral("mdReli"), QStringLiteral("Religion"),
                                       QStringLiteral("Religionslehre"));
        FachgruppenPlatzhalterAnfuegen(QStringLiteral("mdAllgemein"),
                                       QStringLiteral("BerufsübergreifEnder Bereich"),
                                       QStringLiteral("Religionslehre"));
    }
    FachgruppenTabellenSortieren();
    if (ZeitLog)
        ZeitLog(QStringLiteral("Ende Abschnittswechsel ") + jahrAbschnitt);
}
