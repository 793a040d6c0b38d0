// Further lists of the administration server: language levels, schools, authorities,
// competences, leaving kinds, kinds of origin, vocational class keys, streets and the
// report data-source definitions.

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/rest/resthandler.h"

namespace rest {

namespace {

// Turns a JSON string or number into text; bools, null and missing members give an empty string.
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Whole numbers go through qint64 because QString::number for doubles keeps six
        // significant digits: 1234567 would come out as "1.23457e+06".
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    return QString();
}

// Writes a column if the table has it and otherwise does nothing, so tables with fewer columns can
// use the same loaders. The row must already be in append or edit state.
void put(db::Dataset &t, const char *name, const QVariant &value)
{
    if (db::Field *f = t.findField(QLatin1String(name)))
        f->setValue(value);
}

} // namespace

bool TTessilRESTHandler::SPNiveausHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("faecher/allgemein/sprachen/pruefungsniveaus"),
                      QStringLiteral("der Sprachprüfungsniveaus"));
}

bool TTessilRESTHandler::KelvSchulenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/schulen"), QStringLiteral("der Kelv-Schulen"));
}

bool TTessilRESTHandler::SchultraegerHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/schultraeger"),
                      QStringLiteral("der Kelv-Schulträger"));
}

bool TTessilRESTHandler::ASDHerkunftsschulformenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schueler/allgemein/herkuenfte"),
                      QStringLiteral("der Herkunftsschulformen"));
}

bool TTessilRESTHandler::KompetenzgruppenHolen(db::Dataset &table)
{
    // The result is kept rather than tested at once: the clean-up and the move to the first row
    // below run after a failed load too, and the caller still gets the load's result.
    const bool ok = simpleList(table, QStringLiteral("benutzer/allgemein/kompetenzgruppen"),
                               QStringLiteral("der Kompetenzgruppen"));
    if (db::Field *name = table.findField(QStringLiteral("bezeichnung"))) {
        table.disableControls();
        // Rows are removed from the last to the first. Removing row 3 moves row 4 down to 3, so a
        // forward loop would skip it; backwards, the rows that move have been checked already.
        for (int row = table.recordCount(); row >= 1; --row) {
            table.setRecNo(row);
            const QString value = name->asString();
            if (value == QLatin1String("keine") || value == QLatin1String("admin"))
                table.remove();
        }
        table.enableControls();
    }
    table.first();
    return ok;
}

bool TTessilRESTHandler::KompetenzenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("benutzer/allgemein/kompetenzen"),
                      QStringLiteral("der Kompetenzen"));
}

// Flattens the nested catalogue (entry, history, permitted combination, school year) into one row
// per kuerzel, schulform and, where the table has that column, gliederung. The school years of a
// combination are collected in a single text field.
bool TTessilRESTHandler::ASDAbgangsartenHolen(db::Dataset &table, const QString &art,
                                              const QString &gliederungFilter, const QString &schulformFilter)
{
    if (!openUnlessFatal(table))
        return false;
    QJsonDocument document;
    // "A" selects the general-education catalogue; any other value of art selects the vocational
    // one.
    if (!schemaJson(art == QLatin1String("A")
                        ? QStringLiteral("/schule/allgemein/abgangsarten/allgemeinbildend")
                        : QStringLiteral("/schule/allgemein/abgangsarten/berufsbildend"),
                    false, QStringLiteral("Fehler beim Laden der Abgangsarten:\r\n%1, %2"), document))
        return false;
    const bool hasGliederung = table.findField(QStringLiteral("gliederung")) != nullptr;
    db::Field *jahrgaenge = table.findField(QStringLiteral("jahrgaenge"));
    table.disableControls();
    for (const QJsonValue &entryValue : document.object().value(QLatin1String("eintraege")).toArray()) {
        const QJsonObject entry = entryValue.toObject();
        const QString kuerzel = text(entry.value(QLatin1String("kuerzel")));
        for (const QJsonValue &hv : entry.value(QLatin1String("historie")).toArray()) {
            const QJsonObject h = hv.toObject();
            for (const QJsonValue &zv : h.value(QLatin1String("zulaessig")).toArray()) {
                const QJsonObject z = zv.toObject();
                const QString schulform = text(z.value(QLatin1String("schulform")));
                // An empty schulformFilter lets all school forms through; otherwise the whole
                // value must match, ignoring case.
                if (!schulformFilter.isEmpty() &&
                    schulform.compare(schulformFilter, Qt::CaseInsensitive) != 0)
                    continue;
                // Without a gliederung column the value stays empty, which also selects the
                // shorter key for the lookup below.
                const QString gliederung =
                    hasGliederung ? text(z.value(QLatin1String("gliederung"))) : QString();
                // The filter is a comma-separated list. Commas around both sides make whole
                // entries match: with the filter "A01,B02" the search is for ",B02," in
                // ",A01,B02,", so a value "B0" does not match.
                if (!gliederungFilter.isEmpty() &&
                    !(QLatin1Char(',') + gliederungFilter + QLatin1Char(','))
                         .contains(QLatin1Char(',') + gliederung + QLatin1Char(','), Qt::CaseInsensitive))
                    continue;
                for (const QJsonValue &jv : z.value(QLatin1String("jahrgaenge")).toArray()) {
                    const QString jahrgang = text(jv).remove(QLatin1Char('"'));
                    // Looks for a row that an earlier school year or history entry has already
                    // created. The row found becomes the current one, and edit() then works on it.
                    const bool found = gliederung.isEmpty()
                                           ? table.locate(QStringLiteral("kuerzel;schulform"),
                                                          QVariantList{kuerzel, schulform})
                                           : table.locate(QStringLiteral("kuerzel;schulform;gliederung"),
                                                          QVariantList{kuerzel, schulform, gliederung});
                    if (found) {
                        table.edit();
                        // The stored text already ends with a hyphen, so year and hyphen are
                        // enough: "-05-" plus "06" gives "-05-06-". Each year thus stays framed by
                        // hyphens and can be searched for as "-06-".
                        if (jahrgaenge)
                            jahrgaenge->setValue(jahrgaenge->asString() + jahrgang + QLatin1Char('-'));
                    } else {
                        table.append();
                        put(table, "art", art);
                        put(table, "kuerzel", kuerzel);
                        put(table, "schulform", schulform);
                        if (hasGliederung)
                            put(table, "gliederung", gliederung);
                        // The description comes from the history entry that creates the row; later
                        // entries for the same key extend the school years and leave it alone.
                        put(table, "bezeichnung", text(h.value(QLatin1String("beschreibung"))));
                        put(table, "jahrgaenge", QLatin1Char('-') + jahrgang + QLatin1Char('-'));
                    }
                    // A row that cannot be posted is discarded, so that the next append or edit
                    // does not start on a pending row. Loading goes on with the next one.
                    if (!table.post())
                        table.cancel();
                }
            }
        }
    }
    table.enableControls();
    table.first();
    return true;
}

// Writes one row per designation, repeating id and kuerzel of the parent entry, because the
// designations differ by school form.
bool TTessilRESTHandler::ASDHerkunftsartenHolen(db::Dataset &table)
{
    if (!openUnlessFatal(table))
        return false;
    QJsonDocument document;
    if (!schemaJson(QStringLiteral("/schueler/allgemein/herkunftsarten"), true,
                    QStringLiteral("Fehler beim Laden der Herkunftsarten:\r\n%1, %2"), document))
        return false;
    const int year = QDate::currentDate().year();
    table.disableControls();
    for (const QJsonValue &ev : document.array()) {
        const QJsonObject e = ev.toObject();
        const QJsonValue bis = e.value(QLatin1String("gueltigBis"));
        // No gueltigBis means that the entry has no end and is kept.
        if (!bis.isUndefined() && !bis.isNull()) {
            bool ok = false;
            int n = text(bis).trimmed().toInt(&ok);
            // An end that is not a number is treated as the current year, which keeps the entry.
            if (!ok)
                n = year;
            // The final year itself still counts as valid: in 2024 an entry ending in 2023 is
            // skipped, one ending in 2024 is loaded.
            if (n < year)
                continue;
        }
        for (const QJsonValue &bv : e.value(QLatin1String("bezeichnungen")).toArray()) {
            const QJsonObject b = bv.toObject();
            table.append();
            put(table, "schulform", text(b.value(QLatin1String("schulform"))));
            // Going through text accepts the id both as number and as string; anything that is not
            // an integer becomes 0.
            put(table, "id", text(e.value(QLatin1String("id"))).toInt());
            put(table, "kuerzel", text(e.value(QLatin1String("kuerzel"))));
            put(table, "bezeichnung", text(b.value(QLatin1String("bezeichnung"))));
            put(table, "kurzBezeichnung", text(b.value(QLatin1String("kurzBezeichnung"))));
            if (!table.post())
                table.cancel();
        }
    }
    table.enableControls();
    table.first();
    return true;
}

bool TTessilRESTHandler::ASDFachklassenHolen(db::Dataset &table)
{
    if (!openUnlessFatal(table))
        return false;
    QJsonDocument document;
    if (!schemaJson(QStringLiteral("/schule/allgemein/berufskolleg/fachklassen"), false,
                    QStringLiteral("Fehler beim Laden des Fachklassenkataloges:\r\n%1, %2"), document))
        return false;
    ASDFachklassenEinlesen(table, document);
    return true;
}

// Fills the table from a parsed catalogue, one row per history entry of a class key. It opens a
// closed table itself and does not empty it first, so rows already there remain and the new ones
// are added.
void TTessilRESTHandler::ASDFachklassenEinlesen(db::Dataset &table, const QJsonDocument &document)
{
    if (!table.isActive())
        table.open();
    table.disableControls();
    for (const QJsonValue &iv : document.object().value(QLatin1String("indizes")).toArray()) {
        const QJsonObject index = iv.toObject();
        const QString indexText = text(index.value(QLatin1String("index")));
        for (const QJsonValue &fv : index.value(QLatin1String("fachklassen")).toArray()) {
            const QJsonObject fk = fv.toObject();
            const QString s1 = text(fk.value(QLatin1String("schluessel")));
            const QString s2 = text(fk.value(QLatin1String("schluessel2")));
            for (const QJsonValue &hv : fk.value(QLatin1String("historie")).toArray()) {
                const QJsonObject h = hv.toObject();
                const QJsonValue bis = h.value(QLatin1String("gueltigBis"));
                // A missing or null end keeps the history entry. One that is present must read as
                // a positive number; the value is not compared with the current year here, unlike
                // in ASDHerkunftsartenHolen.
                if (!bis.isUndefined() && !bis.isNull() && text(bis).trimmed().toInt() <= 0)
                    continue;
                table.append();
                put(table, "bkindex", indexText.toInt());
                put(table, "schluessel", s1);
                put(table, "schluessel2", s2);
                // These columns have the same names as the JSON members, so one name serves both
                // for reading and for writing.
                for (const char *name :
                     {"ebene1", "ebene2", "ebene3", "bezeichnung", "bezeichnungM", "bezeichnungW"})
                    put(table, name, text(h.value(QLatin1String(name))));
                // Two combined keys are stored beside their parts: with index 5, schluessel "110"
                // and schluessel2 "00" they are "110-00" and "5-110-00". The index is used as text
                // here, while bkindex holds it as an integer.
                put(table, "fks_ap", s1 + QLatin1Char('-') + s2);
                put(table, "fachklkennung", indexText + QLatin1Char('-') + s1 + QLatin1Char('-') + s2);
                if (!table.post())
                    table.cancel();
            }
        }
    }
    table.enableControls();
    table.first();
}

// Loads the streets of the places named in orte, compared without regard to case. An empty orte
// leaves no street over.
bool TTessilRESTHandler::StrassenHolen(db::Dataset &table, const QStringList &orte)
{
    if (FFatalError)
        return false;
    QJsonDocument document;
    if (!schemaJson(QStringLiteral("/allgemein/strassen"), true,
                    QStringLiteral("Fehler beim Laden des Kelv-Straßenkataloges: %1, %2"), document))
        return false;
    // Place and street are held as one text "Ort;Strasse", so that a single sort brings the
    // streets of a place together and orders them within it. The semicolon is also where the text
    // is divided again below.
    QStringList kept;
    for (const QJsonValue &v : document.array()) {
        const QJsonObject o = v.toObject();
        const QString ort = text(o.value(QLatin1String("Ort")));
        if (orte.contains(ort, Qt::CaseInsensitive))
            kept << ort + QLatin1Char(';') + text(o.value(QLatin1String("Strasse")));
    }
    std::sort(kept.begin(), kept.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The table is opened after the download and the filtering, so a failed request leaves it as
    // it was.
    if (!table.isActive())
        table.open();
    table.disableControls();
    for (const QString &line : std::as_const(kept)) {
        table.append();
        put(table, "Ort", line.section(QLatin1Char(';'), 0, 0));
        put(table, "Strasse", line.section(QLatin1Char(';'), 1, 1));
        if (!table.post())
            table.cancel();
    }
    table.enableControls();
    table.first();
    return true;
}

// Fetches the report data-source definitions and creates one pipeline for each. Without an
// FPipelineHandler the answer is still requested and checked, but nothing is created.
bool TTessilRESTHandler::DatenquellenDefinitionenHolen()
{
    if (FFatalError)
        return false;
    QString address;
    if (!schemaPath(QStringLiteral("/tessil3/reporting"), address))
        return false;
    // The first address found becomes the handler's base URL; one that is already set is not
    // replaced. This happens before the request, so it holds even if the request fails.
    if (FPipelineHandler && FPipelineHandler->BaseURL().isEmpty())
        FPipelineHandler->SetBaseURL(address);
    const HttpResponse response = fetch(address, false);
    const QJsonDocument document = QJsonDocument::fromJson(response.content);
    // Status 200 is not enough: a body that is no JSON array is reported as an error as well,
    // before any pipeline is created.
    if (!response.answered || response.status != 200 || !document.isArray()) {
        addStatusError(
            QStringLiteral("Fehler beim Laden der Definitionen für die Report-Datenquellen: %1, %2"),
            response);
        return false;
    }
    for (const QJsonValue &v : document.array()) {
        const QJsonObject o = v.toObject();
        // The attributes are packed into one text of name:type pairs, with the type in lower case.
        // Attributes "id" of type "Integer" and "name" of type "String" give
        // "id:integer;name:string".
        QStringList fields;
        for (const QJsonValue &a : o.value(QLatin1String("attribute")).toArray()) {
            const QJsonObject ao = a.toObject();
            fields << text(ao.value(QLatin1String("name"))) + QLatin1Char(':') +
                          text(ao.value(QLatin1String("typ"))).toLower();
        }
        if (FPipelineHandler)
            FPipelineHandler->CreatePipeline(
                text(o.value(QLatin1String("name"))), text(o.value(QLatin1String("datenart"))),
                fields.join(QLatin1Char(';')), text(o.value(QLatin1String("master"))),
                text(o.value(QLatin1String("masterattribut"))), text(o.value(QLatin1String("mastertyp"))),
                text(o.value(QLatin1String("linkattribut"))));
    }
    return true;
}

} // namespace rest
