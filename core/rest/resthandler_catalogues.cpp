// The state's catalogue documents ("/types/<name>.json") into memory tables, and the simple
// lists of the sign-in load. A document is read completely before the table is touched, so a
// broken document leaves an empty table and a message, never half a table.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"

namespace rest {

namespace {

// A document that lacks a member a parser needs.
struct CatalogueShapeError
{
    // Name of the member, as it appears in the message that failShape writes.
    QString member;
};

// One row of the generic load, held in memory until the whole document is read and the column
// widths are known.
struct TKatalogInfo
{
    QString Bezeichner;
    int IDHistorie = 0;
    int ID = 0;
    QString Schluessel, Kuerzel, Text;
    int GueltigVon = 0;
    int GueltigBis = 2100;
    // Its meaning depends on the option: "schulform;gliederung" under hoZulaessig, otherwise a
    // single school form, a year or the report text. The semicolon is what beforeFirst and
    // afterFirst split on later.
    QString Zusatz;
    // Carries "nummer" for hoKursart or "notenpunkte" for hoNoten.
    int ZusatzI = 0;
    int Sortierung = 0;
};

// Accepts a member whether the document gives it as text, number or truth value. Whole numbers
// lose the fraction, so 5.0 becomes "5" while 2.5 stays "2.5"; null, missing members, arrays and
// objects give an empty text.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Goes through textOf, so 12 and " 12 " both give 12. Text that is no whole number, such as "2.5",
// and a missing member give the fallback.
int intOf(const QJsonValue &v, int fallback)
{
    bool ok = false;
    const int n = textOf(v).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// An empty array is accepted; a missing member or another type throws. KatalogdatenEinlesen
// catches that and rejects the whole document, so use this only for members a parser cannot do
// without.
QJsonArray requireArray(const QJsonObject &o, const char *member)
{
    const QJsonValue v = o.value(QLatin1String(member));
    if (!v.isArray())
        throw CatalogueShapeError{QString::fromLatin1(member)};
    return v.toArray();
}

// Keeps the number and order of the elements; one that has no text form becomes an empty string
// and is not dropped.
QStringList stringsOf(const QJsonArray &a)
{
    QStringList out;
    out.reserve(a.size());
    for (const QJsonValue &v : a)
        out << textOf(v);
    return out;
}

// The common members of one history element.
struct Common
{
    QString bezeichner;
    int idHistorie = 0;
    int id = 0;
    QString schluessel, kuerzel, text;
    // The defaults 0 and 2100 stand for an open start and an open end, so an element without dates
    // is valid in every school year between them.
    int von = 0;
    int bis = 2100;
};

// Two members belong to the catalogue entry and are shared by its whole history; the others come
// from the single history element. Nothing here throws: missing members take their defaults.
Common readCommon(const QJsonObject &entry, const QJsonObject &h)
{
    Common c;
    c.bezeichner = textOf(entry.value(QLatin1String("bezeichner")));
    c.idHistorie = intOf(entry.value(QLatin1String("idHistorie")), 0);
    c.id = intOf(h.value(QLatin1String("id")), 0);
    c.schluessel = textOf(h.value(QLatin1String("schluessel")));
    c.kuerzel = textOf(h.value(QLatin1String("kuerzel")));
    c.text = textOf(h.value(QLatin1String("text")));
    c.von = intOf(h.value(QLatin1String("gueltigVon")), 0);
    c.bis = intOf(h.value(QLatin1String("gueltigBis")), 2100);
    return c;
}

// A field the table does not have is skipped silently. That lets callers define only the columns
// they need, but a misspelt name also goes unnoticed.
void setIf(db::Dataset &t, const char *name, const QVariant &value)
{
    if (db::Field *f = t.findField(QLatin1String(name)))
        f->setValue(value);
}

// Rows of a special parser, kept until the whole document has been read.
struct PendingRow
{
    Common common;
    // The names are bare pointers, not copies, so they must be string literals or otherwise
    // outlive the row.
    QList<QPair<const char *, QVariant>> extra;
};

// Without the separator the whole text comes back, whereas afterFirst then returns nothing.
// "GY;A01" gives "GY" here and "A01" there; "GY" gives "GY" and an empty text.
QString beforeFirst(const QString &s, QChar sep)
{
    const int i = s.indexOf(sep);
    return i < 0 ? s : s.left(i);
}

QString afterFirst(const QString &s, QChar sep)
{
    const int i = s.indexOf(sep);
    return i < 0 ? QString() : s.mid(i + 1);
}

} // namespace

// Both ends are included: with FAktSchuljahr 2024, the range 2020 to 2024 is valid and 2025 to
// 2100 is not. The school year must be set before a catalogue is loaded, as its initial 0 rejects
// every element that starts later than 0.
bool TTessilRESTHandler::IstGueltig(int gueltigVon, int gueltigBis) const
{
    return gueltigVon <= FAktSchuljahr && FAktSchuljahr <= gueltigBis;
}

bool TTessilRESTHandler::IstEigeneGliederung(const QString &gliederung) const
{
    // An entry that names no Gliederung applies to all of them.
    if (gliederung.isEmpty())
        return true;
    // The commas around both sides make whole list items match: in "A01,B02" the value "A01" is
    // found, but "A0" is not. The list itself must therefore be separated by commas without
    // spaces.
    return (QLatin1Char(',') + FEigeneSchulgliederungen + QLatin1Char(','))
        .contains(QLatin1Char(',') + gliederung + QLatin1Char(','), Qt::CaseInsensitive);
}

// Writes into the current row, so it belongs between append() and post(). Columns the table lacks
// are passed over by setIf, which lets the generic and the special loads share it.
void TTessilRESTHandler::KatalogFelderSetzen(db::Dataset &table, const QString &bezeichner,
                                             const QString &schluessel, const QString &kuerzel,
                                             const QString &text, int idHistorie, int id, int gueltigVon,
                                             int gueltigBis)
{
    setIf(table, "bezeichner", bezeichner);
    setIf(table, "idHistorie", idHistorie);
    setIf(table, "id", id);
    setIf(table, "schluessel", schluessel);
    setIf(table, "kuerzel", kuerzel);
    setIf(table, "text", text);
    setIf(table, "gueltigVon", gueltigVon);
    setIf(table, "gueltigBis", gueltigBis);
}

bool TTessilRESTHandler::KatalogdatenHolen(const QString &katalog, db::MemTable &table, THolOptionen options)
{
    // Closed before the first check, so after a failed download the table is closed and does not
    // show an older catalogue.
    table.close();
    QString name;
    if (!pathSegment(katalog, name)) {
        FFehlerMeldungen << QStringLiteral("Ungültiger Katalogname \"%1\"").arg(katalog);
        return false;
    }
    // Uses the plain client: the request carries no credentials and leaves StatusCode() and the
    // shared request unchanged.
    const HttpResponse response = plainGet(url(QStringLiteral("/types/%1.json").arg(name)));
    if (!response.answered || response.status != 200) {
        addStatusError(QStringLiteral("Fehler beim Laden des Kataloges \"%1\":\r\n%2: %3").arg(katalog),
                       response);
        return false;
    }
    return KatalogdatenEinlesen(katalog, table, options, response.content);
}

// Reads in two stages: the document is first turned into rows in memory, then the table is filled.
// Generic catalogues define the table's columns anew from the options; the special ones fill the
// fields the caller has defined and ignore the options.
bool TTessilRESTHandler::KatalogdatenEinlesen(const QString &katalog, db::MemTable &table,
                                              THolOptionen options, const QByteArray &content)
{
    table.close();
    // Special catalogues are recognised whatever the case of the name; the messages keep the
    // caller's spelling.
    const QString key = katalog.toLower();
    // Each name listed here needs a branch in the special loop below. A name that is not listed
    // goes through the generic load.
    static const QStringList specialNames = {QStringLiteral("fach"),
                                             QStringLiteral("schulgliederung"),
                                             QStringLiteral("fachgruppe"),
                                             QStringLiteral("kaoakategorie"),
                                             QStringLiteral("kaoamerkmal"),
                                             QStringLiteral("kaoazusatzmerkmal"),
                                             QStringLiteral("kaoaanschlussoptionen"),
                                             QStringLiteral("kaoaebene4")};
    const bool special = specialNames.contains(key);

    // Always returns false, so a failing path can report, empty the table and leave in one
    // statement. A table without any field first gets one placeholder column, so that there is
    // something to open.
    auto failShape = [&](const QString &what) {
        FFehlerMeldungen
            << QStringLiteral("Fehler beim Laden des Kataloges \"%1\":\r\n%2").arg(katalog, what);
        // An empty table, never a part of the catalogue.
        if (table.fieldCount() == 0)
            table.addField(QStringLiteral("bezeichner"), db::FieldType::String, 1);
        if (table.open())
            table.emptyTable();
        return false;
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failShape(
            QStringLiteral("Das Dokument ist kein gültiges JSON (%1).").arg(parseError.errorString()));
    // A "daten" list that is empty is valid and leads to an empty table; only a missing one, or
    // one of another type, is an error.
    if (!document.isObject() || !document.object().value(QLatin1String("daten")).isArray())
        return failShape(QStringLiteral("Im Dokument fehlt die Liste \"daten\"."));
    const QJsonArray daten = document.object().value(QLatin1String("daten")).toArray();

    try {
        if (!special) {
            // Generic load: collect, measure the text columns, then define the table.
            std::vector<TKatalogInfo> infos;
            // Decides twice: it makes the load read "schulformen" even without hoSchulformen, and
            // it makes keep() filter.
            const bool nurEigene = options.testFlag(hoNurEigeneSchulform);
            for (const QJsonValue &entryValue : daten) {
                // An element that is no object becomes an empty one, so the missing "historie" on
                // the next step rejects the document.
                const QJsonObject entry = entryValue.toObject();
                for (const QJsonValue &hv : requireArray(entry, "historie")) {
                    const QJsonObject h = hv.toObject();
                    const Common c = readCommon(entry, h);
                    // An entry can bring several rows or none, depending on how many of its
                    // history elements cover the current school year.
                    if (!IstGueltig(c.von, c.bis))
                        continue;
                    TKatalogInfo base;
                    base.Bezeichner = c.bezeichner;
                    base.IDHistorie = c.idHistorie;
                    base.ID = c.id;
                    base.Schluessel = c.schluessel;
                    base.Kuerzel = c.kuerzel;
                    base.Text = c.text;
                    base.GueltigVon = c.von;
                    base.GueltigBis = c.bis;
                    if (options.testFlag(hoKursart))
                        base.ZusatzI = intOf(h.value(QLatin1String("nummer")), 0);
                    // Adds one row per call, a copy of base with its own Zusatz. Under
                    // hoNurEigeneSchulform, rows of other school forms are dropped, ignoring case.
                    auto keep = [&](const QString &schulform, const QString &zusatz) {
                        if (nurEigene && schulform.compare(FEigeneSchulform, Qt::CaseInsensitive) != 0)
                            return;
                        TKatalogInfo info = base;
                        info.Zusatz = zusatz;
                        infos.push_back(std::move(info));
                    };
                    // The options form a chain in which the first match wins: hoZulaessig, then
                    // school forms, years, grades, and last one plain row per element. Columns
                    // further down are added per option, so a combination may define a column that
                    // this chain does not collect values for.
                    if (options.testFlag(hoZulaessig)) {
                        for (const QJsonValue &z : requireArray(h, "zulaessig")) {
                            const QJsonObject zo = z.toObject();
                            const QString sf = textOf(zo.value(QLatin1String("schulform")));
                            const QString gl = textOf(zo.value(QLatin1String("gliederung")));
                            // Applies with or without hoNurEigeneSchulform; that option
                            // additionally restricts the school form inside keep().
                            if (!IstEigeneGliederung(gl))
                                continue;
                            keep(sf, sf + QLatin1Char(';') + gl);
                        }
                    } else if (options.testFlag(hoSchulformen) || nurEigene) {
                        // With hoSchulformen an element listing GY, GE and R gives three rows.
                        // With hoNurEigeneSchulform alone it gives one row if the own form is
                        // among them, and Zusatz stays empty because no such column will exist.
                        for (const QString &sf : stringsOf(requireArray(h, "schulformen")))
                            keep(sf, options.testFlag(hoSchulformen) ? sf : QString());
                    } else if (options.testFlag(hoJahrgaenge)) {
                        // The empty school form is harmless: this branch is reached only when
                        // hoNurEigeneSchulform is off, so keep() does not compare it.
                        for (const QString &jg : stringsOf(requireArray(h, "jahrgaenge")))
                            keep(QString(), jg);
                    } else if (options.testFlag(hoNoten)) {
                        TKatalogInfo info = base;
                        info.Zusatz = textOf(h.value(QLatin1String("textZeugnis")));
                        // Missing points become -1, which keeps them apart from a real 0.
                        info.ZusatzI = intOf(h.value(QLatin1String("notenpunkte")), -1);
                        info.Sortierung = intOf(h.value(QLatin1String("sortierung")), 0);
                        infos.push_back(std::move(info));
                    } else {
                        infos.push_back(base);
                    }
                }
            }

            auto width = [](int current, const QString &value) {
                return std::max(current, int(value.size()));
            };
            // Widths start at 1, so a column whose values are all empty, or a catalogue without
            // rows, still gets a usable size.
            int wBez = 1, wSchl = 1, wKrz = 1, wText = 1, wFirst = 1, wSecond = 1;
            for (const TKatalogInfo &i : infos) {
                wBez = width(wBez, i.Bezeichner);
                wSchl = width(wSchl, i.Schluessel);
                wKrz = width(wKrz, i.Kuerzel);
                wText = width(wText, i.Text);
                // For "GY;A01" the parts count 2 and 3 characters. A Zusatz without a semicolon
                // counts fully as the first part, so wFirst also fits a plain school form.
                wFirst = width(wFirst, beforeFirst(i.Zusatz, QLatin1Char(';')));
                wSecond = width(wSecond, afterFirst(i.Zusatz, QLatin1Char(';')));
            }
            // The columns of an earlier load go, so the options of this call alone decide the
            // structure. All reading that can throw is finished by this point.
            table.clearFields();
            table.addField(QStringLiteral("bezeichner"), db::FieldType::String, wBez);
            table.addField(QStringLiteral("idHistorie"), db::FieldType::Integer);
            table.addField(QStringLiteral("id"), db::FieldType::Integer);
            table.addField(QStringLiteral("schluessel"), db::FieldType::String, wSchl);
            table.addField(QStringLiteral("kuerzel"), db::FieldType::String, wKrz);
            table.addField(QStringLiteral("text"), db::FieldType::String, wText);
            table.addField(QStringLiteral("gueltigVon"), db::FieldType::Integer);
            table.addField(QStringLiteral("gueltigBis"), db::FieldType::Integer);
            if (options.testFlag(hoSchulformen))
                table.addField(QStringLiteral("schulform"), db::FieldType::String, wFirst);
            if (options.testFlag(hoJahrgaenge))
                table.addField(QStringLiteral("jahrgang"), db::FieldType::String, 2);
            if (options.testFlag(hoZulaessig)) {
                // hoSchulformen may already have added this column; a second one of the same name
                // must not appear.
                if (!table.findField(QStringLiteral("schulform")))
                    table.addField(QStringLiteral("schulform"), db::FieldType::String, wFirst);
                table.addField(QStringLiteral("gliederung"), db::FieldType::String, wSecond);
            }
            if (options.testFlag(hoNoten)) {
                table.addField(QStringLiteral("notenPunkte"), db::FieldType::Integer);
                table.addField(QStringLiteral("textZeugnis"), db::FieldType::String, wFirst);
                table.addField(QStringLiteral("art"), db::FieldType::String, 1);
                table.addField(QStringLiteral("sortierung"), db::FieldType::Integer);
            }
            if (options.testFlag(hoKursart))
                table.addField(QStringLiteral("nummer"), db::FieldType::String, 2);
            if (!table.open()) {
                FFehlerMeldungen << table.lastError();
                return false;
            }
            // From here to enableControls there must be no early return, or the controls would
            // stay disabled.
            table.disableControls();
            for (const TKatalogInfo &i : infos) {
                table.append();
                KatalogFelderSetzen(table, i.Bezeichner, i.Schluessel, i.Kuerzel, i.Text, i.IDHistorie, i.ID,
                                    i.GueltigVon, i.GueltigBis);
                if (options.testFlag(hoSchulformen))
                    setIf(table, "schulform", i.Zusatz);
                // Takes the part between the first and the second underscore: "JAHRGANG_05" gives
                // "05", which fits the column of two characters. A value without an underscore
                // gives an empty text.
                if (options.testFlag(hoJahrgaenge))
                    setIf(table, "jahrgang",
                          afterFirst(i.Zusatz, QLatin1Char('_')).section(QLatin1Char('_'), 0, 0));
                // Must follow the hoSchulformen step: with both options set, that step has written
                // the combined "GY;A01" into the same column, and it is replaced here by "GY".
                if (options.testFlag(hoZulaessig)) {
                    setIf(table, "schulform", beforeFirst(i.Zusatz, QLatin1Char(';')));
                    setIf(table, "gliederung", afterFirst(i.Zusatz, QLatin1Char(';')));
                }
                if (options.testFlag(hoNoten)) {
                    setIf(table, "textZeugnis", i.Zusatz);
                    setIf(table, "notenPunkte", i.ZusatzI);
                    setIf(table, "sortierung", i.Sortierung);
                }
                if (options.testFlag(hoKursart))
                    setIf(table, "nummer", QString::number(i.ZusatzI));
                // A row the table refuses is dropped and the load goes on; the result is still
                // true.
                if (!table.post())
                    table.cancel();
            }
            table.enableControls();
            // The rows were appended while the filter was set, so it has to be applied to them
            // once more before the table moves to its first row.
            if (table.isFiltered())
                table.refilter();
            table.first();
            return true;
        }

        // Special parsers: fixed fields, rows collected first.
        std::vector<PendingRow> rows;
        // Only these two school forms, compared with exact case, get the "abschluesse" member read
        // and required.
        const bool bkSchool =
            FEigeneSchulform == QLatin1String("BK") || FEigeneSchulform == QLatin1String("SB");
        // One pass over all valid history elements; the branch for the catalogue decides which
        // members are required and how many rows arise. Nothing is written to the table yet, so a
        // throw at any element discards all rows collected so far.
        for (const QJsonValue &entryValue : daten) {
            const QJsonObject entry = entryValue.toObject();
            for (const QJsonValue &hv : requireArray(entry, "historie")) {
                const QJsonObject h = hv.toObject();
                const Common c = readCommon(entry, h);
                if (!IstGueltig(c.von, c.bis))
                    continue;
                if (key == QLatin1String("schulgliederung")) {
                    PendingRow r{c, {}};
                    const QStringList sf = stringsOf(requireArray(h, "schulformen"));
                    const QString joined = sf.join(QLatin1Char(','));
                    // The list keeps a comma at both ends, as in ",GY,GE,", so a search for ",G,"
                    // cannot hit GY. An empty list stays an empty text and does not become two
                    // commas.
                    r.extra << qMakePair("istBK", QVariant(h.value(QLatin1String("istBK")).toBool()))
                            << qMakePair("istAuslaufend",
                                         QVariant(h.value(QLatin1String("istAuslaufend")).toBool()))
                            << qMakePair("istAusgelaufen",
                                         QVariant(h.value(QLatin1String("istAusgelaufen")).toBool()))
                            << qMakePair("schulformen",
                                         QVariant(joined.isEmpty()
                                                      ? QString()
                                                      : QLatin1Char(',') + joined + QLatin1Char(',')))
                            << qMakePair("bkAnlage", QVariant(textOf(h.value(QLatin1String("bkAnlage")))))
                            << qMakePair("bkTyp", QVariant(textOf(h.value(QLatin1String("bkTyp")))))
                            << qMakePair("istVZ", QVariant(h.value(QLatin1String("istVK")).toBool()));
                    const int bkIndex = intOf(h.value(QLatin1String("bkIndex")), -1);
                    // The fallback -1 means the member is missing or no number; the field is then
                    // not set at all.
                    if (bkIndex != -1)
                        r.extra << qMakePair("bkIndex", QVariant(bkIndex));
                    if (bkSchool) {
                        QJsonValue a = h.value(QLatin1String("abschluesse"));
                        // An array of such objects: the first one counts; an empty array says nothing.
                        if (a.isArray())
                            a = a.toArray().isEmpty() ? QJsonValue(QJsonObject()) : a.toArray().first();
                        // For these schools a missing member, or one that is neither object nor
                        // array, rejects the whole document. An empty array was turned into an
                        // empty object above and passes with empty parts.
                        if (!a.isObject())
                            throw CatalogueShapeError{QStringLiteral("abschluesse")};
                        const QJsonObject ao = a.toObject();
                        // Cuts the nine characters of "JAHRGANG_", so "JAHRGANG_11" becomes "11";
                        // other values stay as they are.
                        auto jg = [&](const char *m) {
                            QString v = textOf(ao.value(QLatin1String(m)));
                            const int at = v.indexOf(QLatin1String("JAHRGANG_"));
                            if (at >= 0)
                                v.remove(at, 9);
                            return v;
                        };
                        // Packs four values into one text, for instance "bb:X,ab:Y,jgv:11,jgb:13".
                        // Missing values leave their part empty while the labels stay, so the
                        // layout is constant. One arg() call with all four texts replaces them in
                        // a single pass, so a percent sign in a value is not taken for a marker.
                        r.extra << qMakePair(
                            "abschluesse",
                            QVariant(QStringLiteral("bb:%1,ab:%2,jgv:%3,jgb:%4")
                                         .arg(textOf(ao.value(QLatin1String("berufsbildend"))),
                                              textOf(ao.value(QLatin1String("allgemeinbildend"))),
                                              jg("jahrgangVon"), jg("jahrgangBis"))));
                    }
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("fachgruppe")) {
                    const QStringList sf = stringsOf(requireArray(h, "schulformen"));
                    const QJsonValue farbe = h.value(QLatin1String("farbe"));
                    if (!farbe.isObject())
                        throw CatalogueShapeError{QStringLiteral("farbe")};
                    // Comes after the checks on purpose of order: a missing "farbe" rejects the
                    // document even when the group belongs to another school form.
                    if (!sf.contains(FEigeneSchulform, Qt::CaseInsensitive))
                        continue;
                    const QJsonObject f = farbe.toObject();
                    // Packs the colour with red in the lowest byte: red 255, green 128, blue 0
                    // gives 255 + 256 * 128 = 33023. Missing parts count as 0. The 64-bit factors
                    // keep large values from overflowing int.
                    const qint64 colour = intOf(f.value(QLatin1String("red")), 0) +
                                          256 * qint64(intOf(f.value(QLatin1String("green")), 0)) +
                                          65536 * qint64(intOf(f.value(QLatin1String("blue")), 0));
                    PendingRow r{c, {}};
                    r.extra << qMakePair("sortierung",
                                         QVariant(intOf(h.value(QLatin1String("sortierung")), 0)))
                            << qMakePair("fg_farbe", QVariant(colour));
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("fach")) {
                    // Gives one row for each admission that fits the own school form and
                    // Gliederung. A subject admitted for two own Gliederungen therefore appears
                    // twice, and one without a match not at all.
                    for (const QJsonValue &z : requireArray(h, "zulaessig")) {
                        const QJsonObject zo = z.toObject();
                        if (textOf(zo.value(QLatin1String("schulform")))
                                    .compare(FEigeneSchulform, Qt::CaseInsensitive) != 0 ||
                            !IstEigeneGliederung(textOf(zo.value(QLatin1String("gliederung")))))
                            continue;
                        PendingRow r{c, {}};
                        r.extra << qMakePair("fachgruppe",
                                             QVariant(textOf(h.value(QLatin1String("fachgruppe")))));
                        const QString af = textOf(h.value(QLatin1String("aufgabenfeld")));
                        // An absent value leaves the field unset, while a text that is no number
                        // is stored as 0.
                        if (!af.isEmpty())
                            r.extra << qMakePair("aufgabenfeld", QVariant(intOf(af, 0)));
                        // The names serve both as JSON members and as table fields. A missing
                        // flag, or one that is no truth value, reads as false.
                        for (const char *flag : {"istFremdsprache", "istHKFS", "istAusRegUFach",
                                                 "istErsatzPflichtFS", "istKonfKoop"})
                            r.extra << qMakePair(flag, QVariant(h.value(QLatin1String(flag)).toBool()));
                        rows.push_back(std::move(r));
                    }
                } else if (key == QLatin1String("kaoakategorie")) {
                    PendingRow r{c, {}};
                    // Joined without outer commas, unlike "schulformen" of the Schulgliederung
                    // catalogue; code that searches the list has to allow for that.
                    r.extra << qMakePair(
                        "jahrgaenge",
                        QVariant(stringsOf(requireArray(h, "jahrgaenge")).join(QLatin1Char(','))));
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("kaoamerkmal")) {
                    PendingRow r{c, {}};
                    r.extra << qMakePair("kategorie", QVariant(textOf(h.value(QLatin1String("kategorie")))))
                            << qMakePair("optionsart", QVariant(textOf(h.value(QLatin1String("optionsart")))))
                            << qMakePair(
                                   "bkAnlagen",
                                   QVariant(stringsOf(requireArray(h, "bkAnlagen")).join(QLatin1Char(','))));
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("kaoazusatzmerkmal")) {
                    PendingRow r{c, {}};
                    r.extra << qMakePair("optionsart", QVariant(textOf(h.value(QLatin1String("optionsart")))))
                            << qMakePair("merkmal", QVariant(textOf(h.value(QLatin1String("merkmal")))));
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("kaoaebene4")) {
                    PendingRow r{c, {}};
                    r.extra << qMakePair("zusatzmerkmal",
                                         QVariant(textOf(h.value(QLatin1String("zusatzmerkmal")))));
                    rows.push_back(std::move(r));
                } else if (key == QLatin1String("kaoaanschlussoptionen")) {
                    QStringList stufen;
                    // Everything except "SEKUNDARSTUFE_II" becomes S1, so ["SEKUNDARSTUFE_I",
                    // "SEKUNDARSTUFE_II"] is stored as "S1,S2". Order and duplicates are kept.
                    for (const QString &s : stringsOf(requireArray(h, "stufen")))
                        stufen << (s == QLatin1String("SEKUNDARSTUFE_II") ? QStringLiteral("S2")
                                                                          : QStringLiteral("S1"));
                    // One row per element, all with the same stages; an empty array gives no row
                    // for this history element.
                    for (const QJsonValue &a : requireArray(h, "anzeigeZusatzmerkmal")) {
                        PendingRow r{c, {}};
                        r.extra << qMakePair("stufen", QVariant(stufen.join(QLatin1Char(','))))
                                << qMakePair("anzeigeZusatzmerkmal",
                                             QVariant(textOf(
                                                 a.toObject().value(QLatin1String("anzeigeZusatzmerkmal")))));
                        rows.push_back(std::move(r));
                    }
                } else {
                    // Reached when a name stands in specialNames but has no branch above, and then
                    // only once a valid history element comes up.
                    throw CatalogueShapeError{QStringLiteral("(unbekannter Sonderkatalog)")};
                }
            }
        }

        // The fields must already exist here, since this path adds none. The message carries the
        // table's own error text.
        if (!table.open()) {
            FFehlerMeldungen << QStringLiteral("Fehler beim Laden des Kataloges \"%1\":\r\n%2")
                                    .arg(katalog, table.lastError());
            return false;
        }
        // Opening may bring back rows, so the table is emptied before the new ones are appended.
        table.emptyTable();
        table.disableControls();
        for (const PendingRow &r : rows) {
            table.append();
            KatalogFelderSetzen(table, r.common.bezeichner, r.common.schluessel, r.common.kuerzel,
                                r.common.text, r.common.idHistorie, r.common.id, r.common.von, r.common.bis);
            // Extra values go in after the common fields, so one of the same name would win.
            // Fields the caller did not define are skipped.
            for (const auto &[name, value] : r.extra)
                setIf(table, name, value);
            if (!table.post())
                table.cancel();
        }
        table.enableControls();
        // Rows posted under a filter are tested only now.
        if (table.isFiltered())
            table.refilter();
        table.first();
        return true;
    } catch (const CatalogueShapeError &e) {
        // Thrown only while the document is read, before the table is touched.
        return failShape(QStringLiteral("Im Dokument fehlt \"%1\".").arg(e.member));
    }
}

// Shared route of the lists below: path is relative to the schema and has no leading slash. When
// no address can be formed, the table is still opened, so callers find an active table despite the
// false result.
bool TTessilRESTHandler::simpleList(db::Dataset &table, const QString &path, const QString &title)
{
    QString address;
    if (!schemaPath(QLatin1Char('/') + path, address)) {
        if (!table.isActive())
            table.open();
        return false;
    }
    return ListeHolen(table, address, true, title);
}

namespace {

// Filtering is switched off while the expression changes and on again afterwards, so the new text
// is applied to all rows at once. Call it only after a successful load.
void applyFilter(db::Dataset &table, const QString &filter)
{
    table.setFiltered(false);
    table.setFilter(filter);
    table.setFiltered(true);
}

// Builds the pattern %"GY"% for GY. The inner double quotes belong to the searched text, so "G"
// does not match a list that holds only "GY". quote() turns the result into a literal of the
// filter language.
QString schoolFormPattern(const QString &schulform)
{
    return db::FilterExpression::quote(QStringLiteral("%\"%1\"%").arg(schulform));
}

} // namespace

bool TTessilRESTHandler::ASDVerkehrssprachenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/verkehrssprachen"),
                      QStringLiteral("der Verkehrssprachen"));
}

bool TTessilRESTHandler::ASDNationalitaetenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/nationalitaeten"),
                      QStringLiteral("der Staatsangehörigkeiten"));
}

// After loading, a filter leaves only rows whose kuerzel is greater than "50"; a failed load
// returns before the filter is touched.
bool TTessilRESTHandler::ASDEinschulungsartenHolen(db::Dataset &table)
{
    if (!simpleList(table, QStringLiteral("schule/allgemein/einschulungsarten"),
                    QStringLiteral("der Einschulungsarten")))
        return false;
    applyFilter(table, QStringLiteral("kuerzel > %1").arg(db::FilterExpression::quote(QStringLiteral("50"))));
    return true;
}

bool TTessilRESTHandler::ASDAllgMerkmaleHolen(db::Dataset &table, const QString &schulform)
{
    if (!simpleList(table, QStringLiteral("schule/allgemein/allgemeine_merkmale"),
                    QStringLiteral("der allgemeinen Schulmerkmale")))
        return false;
    // Two conditions must hold: the school form is in the row's list, and gueltigBis is null,
    // meaning the row has no end date.
    applyFilter(
        table,
        QStringLiteral("schulformen like %1 and gueltigBis is null").arg(schoolFormPattern(schulform)));
    return true;
}

bool TTessilRESTHandler::ASDHerkunftsSchulnummernHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/herkunftsschulnummern"),
                      QStringLiteral("der Herkunftsschulnummern"));
}

bool TTessilRESTHandler::ASDRefPaedHolen(db::Dataset &table, const QString &schulform)
{
    if (!simpleList(table, QStringLiteral("schule/allgemein/reformpaedagogik"),
                    QStringLiteral("der Reformpädagogik")))
        return false;
    // Filters by school form alone; unlike the general characteristics, rows with an end date are
    // not excluded here.
    applyFilter(table, QStringLiteral("schulformen like %1").arg(schoolFormPattern(schulform)));
    return true;
}

bool TTessilRESTHandler::LaenderHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("tessil3/laender"), QStringLiteral("der Länder"));
}

bool TTessilRESTHandler::VersetzungsvermerkeHolen(db::Dataset &table, const QString &schulform)
{
    if (!simpleList(table, QStringLiteral("tessil3/versetzungsvermerke"),
                    QStringLiteral("der Versetzungsvermerke")))
        return false;
    // Compares for equality instead of using the pattern, because this list holds a single school
    // form per row.
    applyFilter(table, QStringLiteral("Schulform=%1").arg(db::FilterExpression::quote(schulform)));
    return true;
}

bool TTessilRESTHandler::DQRNiveausHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("tessil3/dqr_niveaus"), QStringLiteral("der DQR-Niveaus"));
}

bool TTessilRESTHandler::DatenartenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("tessil3/datenarten"), QStringLiteral("der Datenarten"));
}

bool TTessilRESTHandler::TextExportFelderHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("tessil3/export/csv"),
                      QStringLiteral("der verfügbaren Exportfelder"));
}

bool TTessilRESTHandler::UnicodeUmwandlungHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("tessil3/unicode/umwandlung"),
                      QStringLiteral("der Unicode-Umwandlung"));
}

bool TTessilRESTHandler::FehlendeEintraegeHolen(db::Dataset &table, const QString &schulform)
{
    Q_UNUSED(schulform)
    return simpleList(table, QStringLiteral("tessil3/filter/fehlende_eintraege"),
                      QStringLiteral("der Definitionen für fehlende Einträge"));
}

bool TTessilRESTHandler::BerufsebenenHolen(db::Dataset &table)
{
    return simpleList(table, QStringLiteral("schule/allgemein/berufskolleg/berufsebenen"),
                      QStringLiteral("der Berufsebenen"));
}

} // namespace rest
