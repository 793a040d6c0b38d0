/*
 * Brings the entries of a JSON grade file back into the database in three passes: parse, compare,
 * write. takeOverGradeFile checks the file's form and schema and has readEntry convert every entry
 * before the first query, so a malformed entry ends the run early. It then reads each entry's row
 * inside a transaction and prepares updates for changed columns only; a single refused entry stops
 * all writing. gradeEntryLocked decides whether grades and remarks take part, and the set from
 * gradeCatalogue, which has to be built beforehand, which new grades are accepted.
 */
#include "server/gradefileimport.h"

#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/school/notenschreiben.h"

namespace ovrak {

namespace {

using Json = nlohmann::ordered_json;

// One entry of "leistungen"; a member the file leaves out leaves its column alone.
struct GradeFileEntry
{
    qint64 id = 0, student = 0, section = 0;
    std::optional<QVariant> grade, warning, absences, unexcused, remark;
};

std::optional<qint64> wholeNumber(const Json &value)
{
    // A float fails here even without a fraction, so 5.0 is refused just like "5".
    if (!value.is_number_integer())
        return std::nullopt;
    // The parser stores non-negative numbers as unsigned. Above LLONG_MAX the conversion would
    // wrap, 9223372036854775808 into a negative id, so such numbers are refused.
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(LLONG_MAX) ? std::optional<qint64>(value.get<qint64>())
                                                          : std::nullopt;
    return value.get<qint64>();
}

// A member of an entry: when absent it stays unset, null is an empty value, text (an empty one
// counts as null, as the grid stores it) or a whole number as counts asks; false for anything else.
bool member(const Json &entry, const char *name, bool counts, std::optional<QVariant> &out)
{
    const auto it = entry.find(name);
    if (it == entry.end())
        return true;
    if (it->is_null()) {
        out = QVariant();
        return true;
    }
    if (counts) {
        const std::optional<qint64> n = wholeNumber(*it);
        // Guards the narrowing below: 2147483648 is refused rather than turned into a negative
        // count.
        if (!n || *n < INT_MIN || *n > INT_MAX)
            return false;
        out = QVariant(int(*n));
        return true;
    }
    if (!it->is_string())
        return false;
    const QString text = QString::fromStdString(it->get<std::string>());
    out = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
}

bool readEntry(const Json &e, GradeFileEntry &out)
{
    // value() throws on anything but an object, so this test comes first. The null default below
    // makes a missing id fail in wholeNumber like one of the wrong type.
    if (!e.is_object())
        return false;
    const auto id = wholeNumber(e.value("id", Json())), student = wholeNumber(e.value("schuelerId", Json())),
               section = wholeNumber(e.value("abschnittId", Json()));
    if (!id || !student || !section)
        return false;
    out.id = *id;
    out.student = *student;
    out.section = *section;
    if (!member(e, "note", false, out.grade) || !member(e, "warnung", false, out.warning) ||
        !member(e, "fehlstunden", true, out.absences) ||
        !member(e, "fehlstundenUnentschuldigt", true, out.unexcused) ||
        !member(e, "bemerkung", false, out.remark))
        return false;
    // An empty warning has already become null in member(), so only absent, null, "+" and "-"
    // pass. Grades aren't checked here: an unknown one is no fault of form but refuses its entry
    // later, with 409.
    return !out.warning || out.warning->isNull() || out.warning->toString() == QLatin1String("+") ||
           out.warning->toString() == QLatin1String("-");
}

// Decides whether a column needs writing. A given null matches a stored null or empty text but not
// a 0, so NULL then replaces the 0. Counts are compared as numbers, whatever type the database
// driver delivers.
bool sameValue(const QVariant &stored, const QVariant &given)
{
    if (stored.isNull() || given.isNull())
        return stored.isNull() == given.isNull() ||
               (given.isNull() && stored.toString().isEmpty()); // an empty text is no value
    if (given.typeId() == QMetaType::Int)
        return stored.toLongLong() == given.toLongLong();
    return stored.toString() == given.toString();
}

// The setting the program reads for the lock, among the global settings of its application
// name; without any of them, those of the older application in its one text.
bool gradeEntryLocked(db::Connection &c, bool &locked, QString &error)
{
    static const QString key = QStringLiteral("NotenEingabeGesperrt");
    locked = false;
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("SELECT Schluessel, Wert FROM Client_Konfiguration_Global WHERE AppName = ?"), rs,
            {QStringLiteral("Tessil3000")})) {
        error = c.lastErrorText();
        return false;
    }
    QStringList lines;
    // The older application's settings are read only if there are no rows at all under the first
    // name. Rows without the key mean "not locked", with no second look.
    if (!rs.rows.isEmpty()) {
        for (const QVariantList &r : std::as_const(rs.rows))
            lines << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    } else {
        db::ResultSet old;
        if (!c.select(
                QStringLiteral("SELECT Schluessel, Wert FROM Client_Konfiguration_Global WHERE AppName = ?"),
                old, {QStringLiteral("Tessil2")})) {
            error = c.lastErrorText();
            return false;
        }
        for (const QVariantList &r : std::as_const(old.rows))
            if (r.value(0).toString().compare(QLatin1String("Einstellungen"), Qt::CaseInsensitive) == 0) {
                // The old settings sit in one text, one per line. Dropping the quotes and
                // splitting brings them into the same key=value form as the rows above, so one
                // loop serves both.
                lines = r.value(1)
                            .toString()
                            .remove(QLatin1Char('"'))
                            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
                break;
            }
    }
    for (const QString &line : std::as_const(lines)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // The first line with this key decides, and only a value of exactly "1" locks. "=0",
        // "=true" or the key without an equals sign leave the entry open.
        if ((eq < 0 ? line : line.left(eq)).compare(key, Qt::CaseInsensitive) == 0) {
            locked = eq >= 0 && line.mid(eq + 1) == QLatin1String("1");
            break;
        }
    }
    return true;
}

GradeFileOutcome wrongForm()
{
    return {400, QStringLiteral("Die Notendatei hat nicht das erwartete Format.")};
}

} // namespace

QSet<QString> gradeCatalogue(const QByteArray &document)
{
    QSet<QString> grades;
    // With exceptions off, a broken document parses to a discarded value, which is no object, so
    // the set comes back empty. takeOverGradeFile then refuses every changed grade that isn't
    // null, unless a lock skips it.
    const Json doc = Json::parse(document.toStdString(), nullptr, false);
    if (!doc.is_object() || !doc.contains("daten") || !doc["daten"].is_array())
        return grades;
    for (const Json &entry : doc["daten"]) {
        if (!entry.is_object() || !entry.contains("historie") || !entry["historie"].is_array())
            continue;
        // The abbreviations of all history entries count, not just the latest.
        for (const Json &h : entry["historie"])
            if (h.is_object() && h.contains("kuerzel") && h["kuerzel"].is_string())
                grades.insert(QString::fromStdString(h["kuerzel"].get<std::string>()));
    }
    return grades;
}

GradeFileOutcome takeOverGradeFile(db::Connection &c, const QString &schema, const Json &file,
                                   const QSet<QString> &grades)
{
    if (!file.is_object() || !file.contains("lehrer") || !file["lehrer"].is_object() ||
        !file.contains("schema") || !file["schema"].is_string() || !file.contains("leistungen") ||
        !file["leistungen"].is_array())
        return wrongForm();
    const QString fileSchema = QString::fromStdString(file["schema"].get<std::string>());
    if (fileSchema.compare(schema, Qt::CaseInsensitive) != 0)
        return {400, QStringLiteral("Die Notendatei gehört zum Schema \"%1\", nicht zu \"%2\".")
                         .arg(fileSchema, schema)};
    const std::optional<qint64> teacher = wholeNumber(file["lehrer"].value("id", Json()));
    if (!teacher)
        return wrongForm();
    const Json &entries = file["leistungen"];
    // A file without entries may lack the term. With entries it is required, which is what makes
    // *term valid in the query below.
    std::optional<qint64> term;
    if (const Json t = file.value("schuljahresabschnitt", Json()); t.is_object())
        term = wholeNumber(t.value("id", Json()));
    if (!term && !entries.empty())
        return wrongForm();
    QList<GradeFileEntry> parsed;
    for (const Json &e : entries) {
        GradeFileEntry g;
        if (!readEntry(e, g))
            return wrongForm();
        parsed << g;
    }

    db::ResultSet rs;
    // The file names the teacher by ID but the grade rows by abbreviation, so the abbreviation is
    // looked up as the database has it now.
    if (!c.select(QStringLiteral("SELECT Kuerzel FROM K_Lehrer WHERE ID = ?"), rs, {*teacher}))
        return {500, c.lastErrorText()};
    if (rs.rows.isEmpty())
        return {
            400,
            QStringLiteral("Die Lehrkraft mit der ID %1 der Notendatei ist nicht vorhanden.").arg(*teacher)};
    const QString kuerzel = rs.rows.first().value(0).toString();
    bool locked = false;
    QString error;
    if (!gradeEntryLocked(c, locked, error))
        return {500, error};

    db::Transaction tx(c);
    if (!tx.isActive())
        return {500, c.lastErrorText()};
    // Refusals are collected instead of ending the loop, so that the 409 names them all at once.
    // Updates are collected too, and none runs until every entry has been checked.
    QStringList refused;
    QList<QPair<QString, QVariantList>> updates;
    // One prepared read for all entries (on MariaDB a prepare is a round trip).
    db::StatementCache kept(c);
    for (const GradeFileEntry &g : std::as_const(parsed)) {
        // The row is still the file's as long as the export would select it for this teacher.
        db::ResultSet row;
        // The LEFT JOIN keeps rows whose section has no class; their NotenGesperrt is null, not
        // "+", so they count as unlocked.
        if (!c.select(QStringLiteral(
                          "SELECT L.NotenKrz, L.Warnung, L.FehlStd, L.uFehlStd, L.Lernentw, K.NotenGesperrt "
                          "FROM SchuelerLeistungsdaten L "
                          "JOIN SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID "
                          "LEFT JOIN Klassen K ON K.ID = A.Klassen_ID "
                          "WHERE L.ID = ? AND A.ID = ? AND A.Schueler_ID = ? "
                          "AND A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND L.Fachlehrer = ?"),
                      row, {g.id, g.section, g.student, *term, kuerzel}))
            return {500, c.lastErrorText()};
        if (row.rows.isEmpty()) {
            refused << QStringLiteral(
                           "Leistung %1 (gehört nicht mehr zu Schüler, Abschnitt und Lehrkraft der "
                           "Datei)")
                           .arg(g.id);
            continue;
        }
        const QVariantList &now = row.rows.first();
        QStringList sets;
        QVariantList values;
        // Assignment and value are appended in step, because the placeholders are bound by
        // position.
        auto take = [&](const std::optional<QVariant> &given, int column, const char *assignment) {
            if (given && !sameValue(now.value(column), *given)) {
                sets << QLatin1String(assignment);
                values << *given;
            }
        };
        take(g.warning, 1, "Warnung=?");
        take(g.absences, 2, "FehlStd=?");
        take(g.unexcused, 3, "uFehlStd=?");
        // A class whose grades are locked keeps them, as the grade grids keep them for its students.
        if (!locked && now.value(5).toString() != QLatin1String("+")) {
            take(g.remark, 4, "Lernentw=?");
            // An unchanged grade isn't looked up, so one that is stored but not in the catalogue
            // doesn't block the file. A null grade clears the column and needs no catalogue entry
            // either.
            if (g.grade && !sameValue(now.value(0), *g.grade)) {
                if (!g.grade->isNull() && !grades.contains(g.grade->toString())) {
                    refused << QStringLiteral("Leistung %1 (Note \"%2\" ist nicht im Notenkatalog)")
                                   .arg(g.id)
                                   .arg(g.grade->toString());
                    continue;
                }
                sets << NoteSetzenSql();
                values << *g.grade;
            }
        }
        if (!sets.isEmpty()) {
            // The id goes last, for WHERE ID = ?. If warning "+" and 3 absences changed on row 17,
            // the statement reads SET Warnung=?, FehlStd=? WHERE ID = ? with the values "+", 3,
            // 17.
            values << g.id;
            updates.append({QStringLiteral("UPDATE SchuelerLeistungsdaten SET %1 WHERE ID = ?")
                                .arg(sets.join(QStringLiteral(", "))),
                            values});
        }
    }
    if (!refused.isEmpty())
        return {409, QStringLiteral("Die Notendatei wurde nicht übernommen. Abgelehnt: %1.")
                         .arg(refused.join(QStringLiteral(", ")))};
    // Reached only without refusals. If an UPDATE fails, the return skips commit() for the ones
    // before it as well.
    for (const auto &[sql, values] : std::as_const(updates))
        if (!c.execute(sql, values))
            return {500, c.lastErrorText()};
    if (!tx.commit())
        return {500, c.lastErrorText()};
    return {};
}

} // namespace ovrak
