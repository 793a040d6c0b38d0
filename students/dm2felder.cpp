// The calculated and lookup fields of the detail module and the handlers of sections, grades
// and course kinds.

#include <QLocale>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "signin/settings.h"
#include "students/dm2.h"

namespace {

// Adds a calculated field; its value comes from the query's onCalcFields handler. The type follows
// from size: a size above 0 turns the default WideMemo into a String of that length, while a type
// passed explicitly stays. So "Klasse" with 15 becomes a String of 15, "Klassen" without a size
// stays WideMemo, and "Jahr" with 0 and Integer stays Integer.
db::Field *dm2Calc(db::Dataset *q, const char *name, int size = 0,
                   db::FieldType type = db::FieldType::WideMemo)
{
    if (size > 0 && type == db::FieldType::WideMemo)
        type = db::FieldType::String;
    return q->addField(QString::fromLatin1(name), type, size, db::FieldKind::Calculated);
}

// Adds a field that takes key from the current row of q, finds the row of source whose sourceKey
// equals it and shows that row's result column. Without a size the result is a WideMemo, otherwise
// a String of that length.
db::Field *dm2Lookup(db::Dataset *q, const char *name, const char *key, db::Dataset *source,
                     const char *sourceKey, const char *result, int size = 0)
{
    db::Field *f = q->addLookupField(
        QString::fromLatin1(name), size > 0 ? db::FieldType::String : db::FieldType::WideMemo, size,
        QString::fromLatin1(key), source, QString::fromLatin1(sourceKey), QString::fromLatin1(result));
    // With the cache on, a change in the source has to be passed on: LookupListenAktualisieren
    // does that for the queries and memory tables of this module.
    f->setLookupCache(true);
    return f;
}

// Sets column titles by field name, ignoring case. The titles are applied to the fields that exist
// now and again whenever the query creates its fields anew, because new field objects would
// otherwise start without them.
void dm2Labels(TDMQuery *q, std::initializer_list<std::pair<const char *, const char *>> labels)
{
    // The grids show "~" as a line break of a column title.
    QHash<QString, QString> map;
    for (const auto &[field, label] : labels)
        map.insert(QString::fromLatin1(field).toLower(), QString::fromUtf8(label));
    // The lambda holds its own copy of the map, since it lives on in afterFieldsCreated long after
    // this function has returned.
    auto apply = [map](TDMQuery &query) {
        for (int i = 0; i < query.fieldCount(); ++i) {
            db::Field *f = query.field(i);
            const auto it = map.constFind(f->fieldName().toLower());
            if (it != map.constEnd())
                f->setDisplayLabel(*it);
        }
    };
    apply(*q);
    // The callback already installed is kept and runs first. Assigning without it would drop the
    // titles or handlers that an earlier call has attached to the same query.
    auto previous = q->afterFieldsCreated;
    q->afterFieldsCreated = [previous, apply](TDMQuery &query) {
        if (previous)
            previous(query);
        apply(query);
    };
}

// Reads a field by name and gives an invalid QVariant if the dataset has no such field. toInt()
// then yields 0 and toString() an empty text, so handlers need no check of their own for absent
// columns.
QVariant dm2Wert(db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// Writes a field by name and does nothing if it is absent, so a handler can run on a query whose
// optional fields were not created.
void dm2Setze(db::Dataset &d, const char *name, const QVariant &value)
{
    if (db::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(value);
}

// The row of a DM1 query by key, through DM1's key index.
QVariant dm2PerSchluessel(db::Dataset *dataset, const char *keyField, const QVariant &key, const char *result)
{
    // A missing module, a closed dataset or a null key all end in an invalid QVariant. Callers
    // therefore can't tell these cases from a key without a value, and treat them alike as empty.
    if (!DM1 || !dataset || !dataset->isActive() || key.isNull() || !key.isValid())
        return {};
    return DM1->byKey(dataset, QString::fromLatin1(keyField), key, QString::fromLatin1(result));
}

// Reads a boolean setting through a member pointer; standard counts only while no settings object
// exists, not when the setting itself is false.
bool dm2Einstellung(bool TTessilSettings::*member, bool standard)
{
    return TessilSettings ? TessilSettings->*member : standard;
}

} // namespace

QString TDM2::JahrText(int jahr)
{
    // Only the last two digits of the following year are shown: 2023 gives 2023/24, and 1999 gives
    // 1999/00 because right(2) keeps the zeros of 2000.
    return QStringLiteral("%1/%2").arg(jahr).arg(QString::number(jahr + 1).right(2));
}

// Builds the one-line title of a section from its parts, without touching any dataset. For 2023,
// term 1 named "1. Halbjahr", year group "05", class "05a", change number 0 and no projection the
// result is "2023/24, 1. Halbjahr, Jg. 05, Kl. 05a".
QString TDM2::SemesterBezText(int jahr, int abschnitt, const QString &abschnittBez, const QString &jahrgang,
                              const QString &klasse, int wechselNr, int hochrechnung,
                              const QString &schulform)
{
    QString s = JahrText(jahr);
    // The term name is added for terms 1 and 2 only, the two for which the section handler fetches
    // a name; for other numbers the title goes straight from the year to the next part.
    if (abschnitt == 1 || abschnitt == 2)
        s += QStringLiteral(", ") + abschnittBez.trimmed();
    if (!jahrgang.trimmed().isEmpty())
        s += QStringLiteral(", Jg. ") + jahrgang.trimmed();
    s += QStringLiteral(", Kl. ") + klasse;
    if (wechselNr > 0) {
        // For the school forms BK and SB the change is numbered from the first one on: number 1
        // reads "(vor 1. Wechsel)". Elsewhere number 1 reads "(vor Wechsel)", and the count
        // appears from 2 on, as "(vor 2. Wechsel)".
        const bool bk = schulform == QLatin1String("BK") || schulform == QLatin1String("SB");
        if (!bk && wechselNr == 1)
            s += QStringLiteral(" (vor Wechsel)");
        else
            s += QStringLiteral(" (vor %1. Wechsel)").arg(wechselNr);
    }
    if (hochrechnung > 0)
        s += QStringLiteral(" (temp. Hochrechnung!)");
    return s;
}

// Declares the calculated and lookup fields together with required fields, display formats and
// titles, query by query. Values of calculated fields are not set here: those of sections, grades
// and career rows come from the handlers that bindSectionHandlers installs.
void TDM2::createFields()
{
    using FT = db::FieldType;
    // Without DM1 this stays null and the lookups that depend on it are left out, while the other
    // fields are still created. Code that reads the skipped fields must cope with their absence,
    // as dm2Wert does.
    TDMQuery *jahrgaenge = DM1 ? DM1->qryEigeneSchule_Jahrgaenge : nullptr;

    // --- sections
    db::Dataset *la = qrySchuelerLernabschnitte;
    dm2Calc(la, "SemesterBez", 100);
    dm2Calc(la, "FachklasseText", 70);
    dm2Calc(la, "Klasse", 15);
    dm2Calc(la, "JahrgangAnz", 20);
    dm2Calc(la, "Jahr", 0, FT::Integer);
    dm2Calc(la, "Abschnitt", 0, FT::Integer);
    // Despite its name this is a calculated field: the section handler fills it through DM1's key
    // index instead of a lookup definition.
    dm2Calc(la, "ASDJahrgangLookup", 2);
    dm2Calc(la, "StandardFolgeklasse", 15);
    dm2Calc(la, "Klassenlehrer", 50);
    dm2Calc(la, "StvKlassenlehrer", 50);
    if (jahrgaenge) {
        dm2Lookup(la, "JGChronologisch", "Jahrgang_ID", jahrgaenge, "ID", "IstChronologisch");
        dm2Lookup(la, "SekStufe", "Jahrgang_ID", jahrgaenge, "ID", "SekStufe", 6);
    }
    qrySchuelerLernabschnitte->requiredFields << QStringLiteral("Schuljahresabschnitts_ID");

    // --- grades
    db::Dataset *ld = qrySchuelerLeistungen;
    dm2Calc(ld, "Teilleistung", 10);
    dm2Calc(ld, "Gewichtung", 5);
    dm2Calc(ld, "WeitereKursLehrer", 50);
    dm2Lookup(ld, "FachKrz", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachKrz");
    if (DM1)
        dm2Lookup(ld, "SchuleKrz", "SchulNr", DM1->qrySchule, "SchulNr", "Kuerzel");
    // The join runs over the text of the course kind, not over a numeric ID, so both sides must
    // spell Kursart alike.
    dm2Lookup(ld, "KursartLookup", "Kursart", qryEigeneSchule_Kursart, "Kursart", "InternBez");
    dm2Lookup(ld, "KursLookup", "Kurs_ID", qryLookupKurse, "ID", "KurzBez");
    dm2Lookup(ld, "SprachFach", "Fach_ID", qryEigeneSchule_Faecher, "ID", "IstSprache");
    // The colour takes two steps: Fach_ID leads to the subject, and the subject's FachFarbe is
    // itself a lookup into the subject groups, added by FachFarbeAnbinden further down. Only the
    // field name is handed over here.
    dm2Lookup(ld, "FaecherFarbe", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachFarbe");
    qrySchuelerLeistungen->requiredFields << QStringLiteral("Fach_ID");
    dm2Labels(qrySchuelerLeistungen, {{"FachKrz", "Fach"},
                                      {"AufZeugnis", "Auf~Zeugnis"},
                                      {"SchuleKrz", "Unterricht in~ext. Schule"},
                                      {"KursartLookup", "Kursart"},
                                      {"KursLookup", "Kurs-~Bezeichnung"},
                                      {"VorherAbgeschl", "Epochen~Unterricht"},
                                      {"Wochenstunden", "WZE"},
                                      {"FehlStd", "FSG"},
                                      {"uFehlStd", "FSU"},
                                      {"Warnung", "M"},
                                      {"NotenKrz", "Note"},
                                      {"AbiFach", "Abi-~Fach"},
                                      {"WochenstdZusatzkraft", "WZE~ZK"},
                                      {"Lernentw", "Fachbez.~Leistungsentw."},
                                      {"Prf10Fach", "Fach~für ZP10"},
                                      {"Gewichtung", "Gewichtung~AB / BB"},
                                      {"WeitereKursLehrer", "KursLehrer"},
                                      {"Warndatum", "MahnDatum"},
                                      {"Prognose", "Zuweisung"},
                                      {"Kurs_ID", "Kurs"},
                                      {"Fach_ID", "Fach"}});

    // --- career and qualifications
    db::Dataset *lb = qrySchuelerLaufbahn;
    if (jahrgaenge)
        dm2Lookup(lb, "JahrgangIntern", "Jahrgang_ID", jahrgaenge, "ID", "InternKrz");
    if (DM1) {
        dm2Lookup(lb, "FachKlassenSchluessel", "Fachklasse_ID", DM1->qryEigeneSchule_Fachklassen, "ID",
                  "FKS_AP", 6);
        dm2Lookup(lb, "FachKlasse", "Fachklasse_ID", DM1->qryEigeneSchule_Fachklassen, "ID", "Bezeichnung",
                  100);
    }
    dm2Calc(lb, "FachKlassenText", 100);
    dm2Calc(lb, "AbschnittText", 10);
    dm2Calc(lb, "JahrText", 7);
    dm2Calc(qrySchuelerAbschluesse, "JahrText", 8);
    dm2Calc(qryUebersichtAbschnitt, "AbschlussArtText", 30);

    // --- examination rows
    dm2Calc(qrySchuelerAbitur, "PruefungBestandenText", 4);
    dm2Calc(qrySchuelerAbitur, "ZugelassenText", 4);
    dm2Calc(qrySchuelerAbitur, "Jahr", 0, FT::Integer);
    dm2Calc(qrySchuelerAbitur, "Abschnitt", 0, FT::Integer);
    // The format is filed under the lower-case field name, as are the other entries of
    // displayFormats; the loop for the examination subjects calls toLower() for the same reason.
    qrySchuelerAbitur->displayFormats.insert(QStringLiteral("durchschnitt_i"), QStringLiteral("0.00"));

    db::Dataset *af = qrySchuelerAbiFaecher;
    for (const char *n : {"PS12_1", "PS12_2", "PS13_1", "PS13_2"})
        dm2Calc(af, n, 4);
    dm2Calc(af, "W13_1", 0, FT::Integer);
    // mdKursartAllg is a memory table that KursartAllgFuellen loads when it is opened, so this
    // text depends on that table having been opened.
    dm2Lookup(af, "KursartAllgAnz", "KursartAllg", mdKursartAllg, "KursartAllg", "InternKrz");
    dm2Lookup(af, "FaecherFarbe", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachFarbe");
    dm2Lookup(af, "ASDFach", "Fach_ID", qryEigeneSchule_Faecher, "ID", "StatistikKrz");
    // The four P columns can't be edited in this query. The calculated PS columns next to them
    // carry the same titles, for example "12/1" for both P12_1 and PS12_1, so a grid can show
    // either set under the same headings.
    qrySchuelerAbiFaecher->readOnlyFields << QStringLiteral("P12_1") << QStringLiteral("P12_2")
                                          << QStringLiteral("P13_1") << QStringLiteral("P13_2");
    for (const char *n :
         {"Zulassung", "AbiPruefErgebnis", "Zwischenstand", "MdlPruefErgebnis", "AbiErgebnis"})
        qrySchuelerAbiFaecher->displayFormats.insert(QString::fromLatin1(n).toLower(), QStringLiteral("0#"));
    qrySchuelerAbiFaecher->displayFormats.insert(QStringLiteral("durchschnitt"), QStringLiteral("0.00"));
    dm2Labels(qrySchuelerAbiFaecher, {{"FachKrz", "Fach"},
                                      {"KursartAllgAnz", "Kursart"},
                                      {"PS12_1", "12/1"},
                                      {"PS12_2", "12/2"},
                                      {"PS13_1", "13/1"},
                                      {"PS13_2", "13/2"},
                                      {"P12_1", "12/1"},
                                      {"P12_2", "12/2"},
                                      {"P13_1", "13/1"},
                                      {"P13_2", "13/2"},
                                      {"AbiFach", "Abi-~Fach"},
                                      {"Zulassung", "Zul."},
                                      {"Durchschnitt", "DS"},
                                      {"AbiPruefErgebnis", "Prf.~PKt."},
                                      {"Zwischenstand", "Zw.~St."},
                                      {"MdlPflichtPruefung", "MAP"},
                                      {"MdlBestPruefung", "MBP"},
                                      {"MdlFreiwPruefung", "MFP"},
                                      {"MdlPruefFolge", "MP~RF"},
                                      {"MdlPruefErgebnis", "MP~PKt."},
                                      {"AbiErgebnis", "Ges.-~Erg."}});

    dm2Calc(qrySchuelerFHR, "FHRErreichtText", 4);
    for (const char *n : {"CPSII_2_1", "CPSII_2_2", "CPSII_2_1_W", "CPSII_2_2_W", "CPSII_3_1", "CPSII_3_2",
                          "CPSII_3_1_W", "CPSII_3_2_W"})
        dm2Calc(qrySchuelerFHRFaecher, n, 4);
    dm2Lookup(qrySchuelerFHRFaecher, "FaecherFarbe", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachFarbe");

    dm2Calc(qrySchuelerBKAbschluss, "ZulassungText", 5);
    dm2Calc(qrySchuelerBKAbschluss, "BestandenText", 5);
    dm2Calc(qrySchuelerBKAbschluss, "Jahr", 0, FT::Integer);
    dm2Calc(qrySchuelerBKAbschluss, "Abschnitt", 0, FT::Integer);
    dm2Calc(qrySchuelerBKFaecher, "Jahr", 0, FT::Integer);
    dm2Calc(qrySchuelerBKFaecher, "Abschnitt", 0, FT::Integer);
    dm2Lookup(qrySchuelerBKFaecher, "FaecherFarbe", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachFarbe");
    if (DM1)
        dm2Lookup(qrySchuelerBKFaecher, "FachlehrerKrz", "Fachlehrer_ID", DM1->qryAlleLehrer, "ID",
                  "Kuerzel");
    dm2Labels(qrySchuelerBKFaecher, {{"FachKrz", "Fach"},
                                     {"FachSchriftlich", "schr. Fach"},
                                     {"FachSchriftlichBA", "schr. Fach~(BA)"},
                                     {"NoteSchriftlich", "Note schr.~Prüfung"},
                                     {"MdlPruefung", "Mdl.~Prüfung"},
                                     {"MdlPruefungFW", "Mdl. freiw.~Prüfung"},
                                     {"NoteMuendlich", "Note mdl.~Prüfung"},
                                     {"NotePrfGesamt", "Prüfungs-~teilleistung"},
                                     {"NoteAbschluss", "Abschluss-~note"}});
    dm2Lookup(qrySchuelerZP10, "FaecherFarbe", "Fach_ID", qryEigeneSchule_Faecher, "ID", "FachFarbe");
    qrySchuelerZP10->requiredFields << QStringLiteral("ID") << QStringLiteral("Schueler_ID")
                                    << QStringLiteral("Fach_ID");

    // --- catalogues
    FachFarbeAnbinden();
    qryEigeneSchule_Faecher->requiredFields << QStringLiteral("FachKrz") << QStringLiteral("StatistikKrz");
    // The catalogue editor of the course kinds edits the stored KursartNum; the ASD number is
    // taken from the allowed kinds where mdKursartAllg needs it.
    dm2Calc(qryEigeneSchule_Kursart, "ASDKrz", 5);
    if (jahrgaenge)
        dm2Lookup(qryKurse, "JGIntern", "Jahrgang_ID", jahrgaenge, "ID", "InternKrz");
    dm2Lookup(qryKurse, "KursartLookup", "KursartAllg", mdKursartAllg, "KursartAllg", "Bezeichnung");
    dm2Calc(qryKurse, "AnzZusatzLehrer", 0, FT::Integer);
    // No size is given, so these fields become WideMemo and their texts have no declared length
    // limit.
    for (const char *n : {"Klassen", "AlleJahrgaenge", "AnzeigeText", "FachKrz", "Lehrkraft"})
        dm2Calc(qryKurse, n);
    if (DM1)
        dm2Lookup(qryKursLehrer, "LehrerKrz", "Lehrer_ID", DM1->qryAlleLehrer, "ID", "Kuerzel");
    qryKursLehrer->displayFormats.insert(QStringLiteral("anteil"), QStringLiteral("0.0"));
    dm2Labels(qryKursLehrer, {{"LehrerKrz", "Lehrkraft"}, {"Anteil", "ZE/Woche"}});

    // --- absences, partial grades, tick-box phrases, report templates
    dm2Calc(qryFehlStundenBW, "GanztaegigAlsZahl", 0, FT::Integer);
    qryFehlStundenBW->requiredFields << QStringLiteral("Abschnitt_ID") << QStringLiteral("FehlStd");
    qrySchuelerZuweisungen->requiredFields << QStringLiteral("Abschnitt_ID") << QStringLiteral("Fach_ID");
    dm2Labels(qryTLzuLeistung, {{"Lehrer_ID", "Fachlehrer"}, {"NotenKrz", "Note"}});
    dm2Calc(qryTLLehrer, "NachVorname", 80)->setDisplayLabel(QStringLiteral("Name"));
    dm2Calc(qrySchuelerAKF_Faecher, "Fach", 100);
    qrySchuelerAKF->readOnlyFields << QStringLiteral("FloskelText");
    // A row is identified by section and phrase together; the semicolon separates the two key
    // columns.
    qrySchuelerAKF->setKeyFields(QStringLiteral("Abschnitt_ID;Floskel_ID"));
    qryZRV->requiredFields << QStringLiteral("Beschreibung") << QStringLiteral("ReportVorlage");
}

// Adds the group colour to the subjects query, from which the FaecherFarbe lookups of grades and
// examination rows read. It returns at once if DM_REST is missing or the field is already there,
// so repeated calls are harmless.
void TDM2::FachFarbeAnbinden()
{
    if (!rest::DM_REST || qryEigeneSchule_Faecher->findField(QStringLiteral("FachFarbe")))
        return;
    // The query is closed while its field list changes. It is opened again only if it was open
    // before, so a caller finds it in the state in which it left it.
    const bool offen = qryEigeneSchule_Faecher->isActive();
    if (offen)
        qryEigeneSchule_Faecher->close();
    // a subject's certificate group is the group's key, as the group colours are stored by it
    dm2Lookup(qryEigeneSchule_Faecher, "FachFarbe", "Zeugnisdatenquelle_ID", rest::DM_REST->mtblFachgruppen,
              "schluessel", "fg_farbe");
    if (offen)
        qryEigeneSchule_Faecher->open();
}

// Installs the callbacks of sections, grades, career rows, language exams and tick-box subjects.
// Hooks, settings and the connection are tested when a callback fires and not here, so they may be
// set after this call.
void TDM2::bindSectionHandlers()
{
    // Resolves the keys of a section row to texts through DM1 and then builds the title from them.
    // The lookups by key come first because SemesterBezText needs year, term, year group and class
    // already resolved.
    qrySchuelerLernabschnitte->onCalcFields = [this](db::Dataset &d) {
        if (!DM1)
            return;
        const QVariant klassenId = dm2Wert(d, "Klassen_ID");
        const QVariant sjaId = dm2Wert(d, "Schuljahresabschnitts_ID");
        const QVariant jgId = dm2Wert(d, "Jahrgang_ID");
        const QString klasse = dm2PerSchluessel(DM1->qryAlleKlassen, "ID", klassenId, "Klasse").toString();
        QVariant jahr = dm2PerSchluessel(DM1->qrySchuljahresabschnitte, "ID", sjaId, "Jahr");
        QVariant abschnitt = dm2PerSchluessel(DM1->qrySchuljahresabschnitte, "ID", sjaId, "Abschnitt");
        // A stored projection section names its year and term itself: it has no term row.
        if (sjaId.isNull() && dm2Wert(d, "Hochrechnung").toInt() > 0 && m_connection) {
            // In this dataset Jahr and Abschnitt name the calculated fields that this handler
            // fills further down, so the stored columns are fetched from the table by the
            // section's ID. If the query fails or finds no row, both values stay empty.
            db::ResultSet rs;
            if (m_connection->select(
                    QStringLiteral("select Jahr, Abschnitt from SchuelerLernabschnittsdaten where ID=?"), rs,
                    {dm2Wert(d, "ID")}) &&
                !rs.rows.isEmpty()) {
                jahr = rs.rows.first().value(0);
                abschnitt = rs.rows.first().value(1);
            }
        }
        const QString jahrgang =
            dm2PerSchluessel(DM1->qryEigeneSchule_Jahrgaenge, "ID", jgId, "InternKrz").toString();
        // An empty class name is stored as null rather than as an empty text, so the field counts
        // as having no value; JahrgangAnz is treated the same way.
        dm2Setze(d, "Klasse", klasse.isEmpty() ? QVariant() : QVariant(klasse));
        dm2Setze(d, "Jahr", jahr);
        dm2Setze(d, "Abschnitt", abschnitt);
        dm2Setze(d, "JahrgangAnz", jahrgang.isEmpty() ? QVariant() : QVariant(jahrgang));
        dm2Setze(d, "ASDJahrgangLookup",
                 dm2PerSchluessel(DM1->qryEigeneSchule_Jahrgaenge, "ID", jgId, "ASDJahrgang"));
        dm2Setze(d, "StandardFolgeklasse", dm2PerSchluessel(DM1->qryAlleKlassen, "ID", klassenId, "FKlasse"));
        // Without a year no title can be built. The handler stops here and sets neither
        // SemesterBez nor FachklasseText; the fields assigned above keep their values.
        if (jahr.isNull() || !jahr.isValid())
            return;
        const int ab = abschnitt.toInt();
        // The term names are the school's own. For a term other than 1 or 2 bez stays empty, which
        // fits SemesterBezText, as it skips the name in that case.
        QString bez;
        if (ab == 1)
            bez = DM1->eigeneSchuleWert(QStringLiteral("BezAbschnitt1")).toString();
        else if (ab == 2)
            bez = DM1->eigeneSchuleWert(QStringLiteral("BezAbschnitt2")).toString();
        dm2Setze(d, "SemesterBez",
                 TDM2::SemesterBezText(jahr.toInt(), ab, bez, jahrgang, klasse,
                                       dm2Wert(d, "WechselNr").toInt(), dm2Wert(d, "Hochrechnung").toInt(),
                                       DM1->eigeneSchulform()));
        const QVariant fkId = dm2Wert(d, "Fachklasse_ID");
        if (!fkId.isNull() && fkId.isValid()) {
            // The sex is taken from the current row of DM1's student query, not from the section.
            // The value 4 selects the column Beschreibung_W, any other value Bezeichnung.
            const bool weiblich = dm2Wert(*DM1->qrySchueler, "Geschlecht").toInt() == 4;
            dm2Setze(d, "FachklasseText",
                     dm2PerSchluessel(DM1->qryEigeneSchule_Fachklassen, "ID", fkId,
                                      weiblich ? "Beschreibung_W" : "Bezeichnung"));
        }
    };
    qrySchuelerLernabschnitte->afterScroll = [this](db::Dataset &) {
        if (hooks.lernabschnittNachScroll)
            hooks.lernabschnittNachScroll();
    };
    // Hangs a change handler on the field Abschluss: entering a text sets AbschlussArt to 1, the
    // value that the handler of qryUebersichtAbschnitt shows as "mit Abschluss". Clearing the text
    // leaves AbschlussArt as it is.
    auto abschlussHandler = [](TDMQuery &q) {
        if (db::Field *f = q.findField(QStringLiteral("Abschluss")))
            f->onChange = [](db::Field &fld) {
                if (!fld.asString().isEmpty())
                    dm2Setze(*fld.dataset(), "AbschlussArt", 1);
            };
    };
    abschlussHandler(*qrySchuelerLernabschnitte);
    // The handler sits on the field object, so it has to be attached again each time the query
    // creates its fields. The earlier callback is captured and called first, as in dm2Labels, so
    // that both take effect.
    qrySchuelerLernabschnitte->afterFieldsCreated = [prev = qrySchuelerLernabschnitte->afterFieldsCreated,
                                                     abschlussHandler](TDMQuery &q) {
        if (prev)
            prev(q);
        abschlussHandler(q);
    };

    // --- grades
    qrySchuelerLeistungen->onCalcFields = [this](db::Dataset &d) {
        // The weighting is shown unless the setting turns it off; with no settings object it
        // counts as on. The numbers themselves come from the hook, so without a hook the field
        // stays empty.
        if (dm2Einstellung(&TTessilSettings::FZeigeGewichtung, true) && hooks.gewichtungen) {
            db::Dataset *la = qrySchuelerLernabschnitte;
            QString gliederung = la->isActive() ? dm2Wert(*la, "ASDSchulgliederung").toString() : QString();
            QVariant fachklasse = la->isActive() ? dm2Wert(*la, "Fachklasse_ID") : QVariant();
            // The section's own values take precedence and the student's fill the gaps. Each value
            // falls back on its own, so the school division may come from the section and the
            // Fachklasse from the student. A closed section query means that both come from the
            // student.
            if (gliederung.isEmpty() && DM1)
                gliederung = dm2Wert(*DM1->qrySchueler, "ASDSchulgliederung").toString();
            if ((fachklasse.isNull() || !fachklasse.isValid()) && DM1)
                fachklasse = dm2Wert(*DM1->qrySchueler, "Fachklasse_ID");
            int ab = 0, bb = 0;
            // The hook fills ab and bb and reports by its result whether they are valid. With ab 3
            // and bb 2 the field shows "3 / 2"; after false it is not set.
            if (!gliederung.isEmpty() && fachklasse.toLongLong() > 0 &&
                hooks.gewichtungen(dm2Wert(d, "Fach_ID").toLongLong(), gliederung, fachklasse.toLongLong(),
                                   ab, bb))
                dm2Setze(d, "Gewichtung", QStringLiteral("%1 / %2").arg(ab).arg(bb));
        }
        // A null Kurs_ID converts to 0, so grades without a course skip both queries below. For
        // the others the two queries run on every recalculation of the row while the setting is
        // on.
        const qint64 kursId = dm2Wert(d, "Kurs_ID").toLongLong();
        const bool zeigen = TessilSettings && TessilSettings->FPrivateSettings.KurslehrerZeigen;
        if (zeigen && kursId > 0 && m_connection) {
            // The German locale writes hours with a decimal comma and one digit: 2.5 becomes
            // "2,5", whatever locale the system uses.
            const QLocale de(QLocale::German, QLocale::Germany);
            auto eintrag = [&de](const QVariant &krz, const QVariant &std) {
                return QStringLiteral("%1 (%2)").arg(krz.toString(), de.toString(std.toDouble(), 'f', 1));
            };
            // The course leader comes first, then the further teachers, separated by commas
            // without a space. A leader ABC with 3 hours and a further teacher DEF with 1.5 give
            // "ABC (3,0),DEF (1,5)".
            QString liste;
            db::ResultSet rs;
            if (m_connection->select(
                    QStringLiteral("select L.Kuerzel, K.WochenstdKL from Kurse K, K_Lehrer L where "
                                   "K.ID=? and L.ID=K.Lehrer_ID"),
                    rs, {kursId}) &&
                !rs.rows.isEmpty())
                liste = eintrag(rs.rows.first().value(0), rs.rows.first().value(1));
            db::ResultSet kl;
            if (m_connection->select(
                    QStringLiteral("select KL.Anteil, L.Kuerzel from KursLehrer KL, K_Lehrer L where "
                                   "L.ID=KL.Lehrer_ID and KL.Kurs_ID=?"),
                    kl, {kursId}))
                for (const QVariantList &row : std::as_const(kl.rows))
                    liste += (liste.isEmpty() ? QString() : QStringLiteral(",")) +
                             eintrag(row.value(1), row.value(0));
            dm2Setze(d, "WeitereKursLehrer", liste.isEmpty() ? QVariant() : QVariant(liste));
        }
    };
    dsSchuelerLeistungen->onDataChange = [this](db::DataSource &ds, db::Field *field) {
        // Reacts only to a change reported without a single field, and only in Browse state.
        // Typing into a grade therefore doesn't start the adjustment while the row is still being
        // edited.
        if (!field && ds.state() == db::DatasetState::Browse && hooks.leistungsDatenAnpassen)
            hooks.leistungsDatenAnpassen();
    };

    // --- career and qualifications
    qrySchuelerLaufbahn->onCalcFields = [](db::Dataset &d) {
        dm2Setze(d, "FachKlassenText",
                 dm2Wert(d, "FachKlassenSchluessel").toString() + QStringLiteral(": ") +
                     dm2Wert(d, "FachKlasse").toString());
        const int ab = dm2Wert(d, "Abschnitt").toInt();
        // The school's own names exist for terms 1 and 2 only; for other terms AbschnittText is
        // not set.
        if (DM1 && (ab == 1 || ab == 2))
            dm2Setze(d, "AbschnittText",
                     DM1->eigeneSchuleWert(ab == 1 ? QStringLiteral("BezAbschnitt1")
                                                   : QStringLiteral("BezAbschnitt2")));
        dm2Setze(d, "JahrText", TDM2::JahrText(dm2Wert(d, "Jahr").toInt()));
    };
    qrySchuelerAbschluesse->onCalcFields = [](db::Dataset &d) {
        const QVariant jahr = dm2Wert(d, "Jahr");
        // A row without a year gets no text; a year such as 2022 is shown as 2022/23.
        if (!jahr.isNull() && jahr.isValid())
            dm2Setze(d, "JahrText", TDM2::JahrText(jahr.toInt()));
    };
    qryUebersichtAbschnitt->onCalcFields = [](db::Dataset &d) {
        // The position in this array is the stored value of AbschlussArt, so the order of the
        // texts must not change: 0 is "Jahrgang ohne Abschluss", 3 is "ohne Abschluss mit
        // Nachpr.".
        static const char *const texte[] = {"Jahrgang ohne Abschluss", "mit Abschluss", "ohne Abschluss",
                                            "ohne Abschluss mit Nachpr."};
        const QVariant art = dm2Wert(d, "AbschlussArt");
        // The range check guards the array access. Null and values outside 0 to 3 leave the text
        // unset.
        if (!art.isNull() && art.isValid() && art.toInt() >= 0 && art.toInt() <= 3)
            dm2Setze(d, "AbschlussArtText", QString::fromUtf8(texte[art.toInt()]));
    };

    // --- language exams: new rows belong to the current student
    auto neueSprachpruefung = [](bool hsu) {
        return [hsu](db::Dataset &d) {
            if (DM1 && DM1->qrySchueler->isActive())
                dm2Setze(d, "Schueler_ID", dm2Wert(*DM1->qrySchueler, "ID"));
            if (hsu)
                dm2Setze(d, "IstHSUPruefung", 1);
        };
    };
    qrySchuelerSP_HSU->onNewRecord = neueSprachpruefung(true);
    qrySchuelerSP_FSP->onNewRecord = neueSprachpruefung(false);

    // --- partial-grade teachers and tick-box subjects
    qryTLLehrer->onCalcFields = [](db::Dataset &d) {
        dm2Setze(d, "NachVorname",
                 dm2Wert(d, "Nachname").toString() + QStringLiteral(", ") + dm2Wert(d, "Vorname").toString());
    };
    // Names the subject of a tick-box row by the first case that fits: a real subject by its
    // Fach_ID, else the row marked with IstASV, else the collective entry with its configurable
    // label.
    qrySchuelerAKF_Faecher->onCalcFields = [this](db::Dataset &d) {
        const QVariant fachId = dm2Wert(d, "Fach_ID");
        if (!fachId.isNull() && fachId.isValid() && fachId.toLongLong() > 0) {
            // The lookup query is opened when the first row with a subject needs it and stays open
            // for the rows that follow.
            if (!qryLookupFaecher->isActive())
                qryLookupFaecher->open();
            const QVariant krz =
                qryLookupFaecher->lookup(QStringLiteral("ID"), fachId, QStringLiteral("FachKrz"));
            const QVariant bez =
                qryLookupFaecher->lookup(QStringLiteral("ID"), fachId, QStringLiteral("Bezeichnung"));
            // Both texts are put in by one arg() call, so a percent sign with a digit in the
            // abbreviation is not taken for a placeholder.
            dm2Setze(d, "Fach", QStringLiteral("%1 (%2)").arg(krz.toString(), bez.toString()));
        } else if (dm2Wert(d, "IstASV").toInt() == 1) {
            dm2Setze(d, "Fach", QStringLiteral("ASV (Arbeits- und Sozialverhalten)"));
        } else {
            QString label = TessilSettings ? TessilSettings->FAnkreuzSONST : QString();
            // The label falls back to "Sonstiges" both when the settings are missing and when the
            // configured text is empty.
            if (label.isEmpty())
                label = QStringLiteral("Sonstiges");
            dm2Setze(d, "Fach", QStringLiteral("SONST (") + label + QStringLiteral(")"));
        }
    };
}

void TDM2::bindCourseKindHandlers()
{
    // Opening the table fills it. The flag keeps a nested afterOpen, should the filling cause one,
    // from starting the work a second time.
    mdKursartAllg->afterOpen = [this](db::Dataset &) {
        if (m_fuelltKursartAllg)
            return;
        m_fuelltKursartAllg = true;
        KursartAllgFuellen();
        m_fuelltKursartAllg = false;
    };
}

// Condenses the school's detailed course kinds into general ones and loads them into
// mdKursartAllg. Several rows may map to the same general kind, and the first one met supplies its
// number.
void TDM2::KursartAllgFuellen()
{
    db::Dataset *q = qryEigeneSchule_Kursart;
    // If the source can't be opened the method leaves before emptyTable(), so the rows loaded
    // earlier stay available.
    if (!q->isActive() && !q->open())
        return;
    mdKursartAllg->emptyTable();
    QSet<QString> vorhanden;
    QList<QVariantList> rows;
    // The loop moves the cursor of a query that other parts share. Bound controls are switched off
    // meanwhile and the bookmark brings back the former row afterwards.
    q->disableControls();
    const db::Bookmark bm = q->bookmark();
    for (q->first(); !q->eof(); q->next()) {
        const QString kursart = dm2Wert(*q, "Kursart").toString();
        // Kinds without a rule keep their own name. With LK1, LK2 and GKM in the source, LK1
        // yields the row LK, LK2 is skipped as a duplicate, and GKM yields the row GK.
        QString allg = kursart;
        if (kursart == QLatin1String("LK1") || kursart == QLatin1String("LK2"))
            allg = QStringLiteral("LK");
        else if (QStringList{"AB3", "AB4", "AK3", "AK4", "GKM", "GKS", "EFSP"}.contains(kursart))
            allg = QStringLiteral("GK");
        if (vorhanden.contains(allg))
            continue;
        vorhanden.insert(allg);
        QString intern = dm2Wert(*q, "InternBez").toString();
        QString bez = dm2Wert(*q, "Bezeichnung").toString();
        // The collective kinds get fixed texts, since those of the first detailed row, for example
        // LK1, would describe only that one.
        if (allg == QLatin1String("LK")) {
            intern = QStringLiteral("LK");
            bez = QStringLiteral("Leistungskurs");
        } else if (allg == QLatin1String("GK")) {
            intern = QStringLiteral("GK");
            bez = QStringLiteral("Grundkurs");
        }
        QVariant num;
        // The search uses the detailed kind and not the general one. KursartNum of the row serves
        // as a substitute if the table is missing or closed, or if it has no entry.
        if (rest::DM_REST && rest::DM_REST->mtblASDZulKursarten->isActive())
            num = rest::DM_REST->mtblASDZulKursarten->lookup(QStringLiteral("schluessel"), kursart,
                                                             QStringLiteral("nummer"));
        if (num.isNull() || !num.isValid())
            num = dm2Wert(*q, "KursartNum");
        // The order of the values must match the columns of mdKursartAllg, and the sort below
        // relies on the general kind being at index 2. Only the first two characters of the number
        // are kept, so "123" would become "12".
        rows.append({intern, bez, allg, num.isNull() ? QVariant() : QVariant(num.toString().left(2))});
    }
    if (bm)
        q->gotoBookmark(bm);
    q->enableControls();
    const QString sf = DM1 ? DM1->eigeneSchulform() : QString();
    // For these school forms one more kind is offered that has no number. It is appended before
    // the sort, so it ends up in its alphabetical place.
    if (QStringList{"H", "V", "GE", "PS"}.contains(sf))
        rows.append({QStringLiteral("DK"), QStringLiteral("Differenzierungskurs (G- und E-Kurs-Teilnehmer)"),
                     QStringLiteral("DK"), QVariant()});
    std::sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
        return a.at(2).toString() < b.at(2).toString();
    });
    mdKursartAllg->loadRows(rows);
}
