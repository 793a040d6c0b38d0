// Resubmissions (dated reminders of the program users) and the grade-module exchange.
// Resubmissions are kept per schema in "wiedervorlage/<schema>.json" of the data folder.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <climits>
#include <memory>
#include <mutex>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/cataloguedata.h"
#include "server/gradefileimport.h"
#include "server/privatefiles.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"

namespace ovrak {

namespace {

using Json = nlohmann::ordered_json;

// Changing the teachers' personal data, to which their grade-module passwords belong (the
// administrator flag also suffices).
constexpr int kRightTeacherData = 92;
// The grade module's files: their export and their import, as the program offers them.
constexpr int kRightGradeExport = 42;
constexpr int kRightGradeImport = 41;

// Keeps each schema's entries as one JSON array that is read and written whole. The lock belongs
// to the instance, so all handlers must share one store for it to have any effect.
class ResubmissionStore
{
public:
    explicit ResubmissionStore(const QString &dataFolder) : m_dataFolder(dataFolder) {}

    // Runs `change` on the schema's entries under the lock and writes them back when it returns true.
    template <class F> bool update(const QString &schema, F &&change, QString *error = nullptr)
    {
        // Held from loading to saving. Otherwise two simultaneous requests could start from the
        // same list, and the later save would drop the earlier one's change. The mutex is not
        // recursive: `change` must not call read() or update() itself.
        std::lock_guard lock(m_mutex);
        Json entries = load(schema);
        // Refusing throws away the loaded copy with whatever `change` has already altered in it.
        // The error text stays empty then, so callers note the reason in variables of their own.
        if (!change(entries))
            return false;
        return save(schema, entries, error);
    }

    // Returns a copy, which the caller can walk through without holding the lock.
    Json read(const QString &schema)
    {
        std::lock_guard lock(m_mutex);
        return load(schema);
    }

private:
    QString file(const QString &schema) const { return resubmissionFile(m_dataFolder, schema); }

    // A schema without a file has an empty list, so nothing needs to be set up before its first
    // entry. The caller must hold the lock.
    Json load(const QString &schema) const
    {
        QFile f(file(schema));
        if (!f.open(QIODevice::ReadOnly))
            return Json::array();
        const Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
        return j.is_array() ? j : Json::array();
    }

    bool save(const QString &schema, const Json &entries, QString *error) const
    {
        return writePrivateFile(file(schema), QByteArray::fromStdString(entries.dump(1)), error);
    }

    QString m_dataFolder;
    // One lock for the files of all schemas; m_dataFolder needs none, as it does not change after
    // construction.
    std::mutex m_mutex;
};

// Local time in the 19-character form that validTimestamp() also accepts, so created, due and
// completed times can look alike in the file.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Umlaut entities of the client back to the characters.
std::string withUmlauts(std::string text)
{
    // Only these seven decimal entities are replaced; others, such as "&amp;", stay as they are.
    static const std::pair<const char *, const char *> entities[] = {
        {"&#196;", "Ä"}, {"&#228;", "ä"}, {"&#214;", "Ö"}, {"&#246;", "ö"},
        {"&#220;", "Ü"}, {"&#252;", "ü"}, {"&#223;", "ß"},
    };
    for (const auto &[entity, character] : entities) {
        // The search resumes at the place just replaced. It still ends, because no replacement
        // character contains an entity and each pass removes one.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
            text.replace(at, std::char_traits<char>::length(entity), character);
    }
    return text;
}

// Accepts a full timestamp or merely a valid date at the start, such as "2024-05-17". True also
// guarantees that the value is a string, which the callers rely on when they read it as one.
bool validTimestamp(const Json &value)
{
    if (!value.is_string())
        return false;
    const QString text = QString::fromStdString(value.get<std::string>()).left(19);
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() ||
           QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid();
}

// The groups a program user belongs to.
QList<int> groupsOf(RouteContext &context, const SchemaEntry &entry, const Caller &caller)
{
    // Stays empty for callers who are not program users, and also when the database cannot be
    // opened or read; such a caller is then matched by user ID alone.
    QList<int> groups;
    if (caller.kind != Caller::ProgramUser)
        return groups;
    db::Connection c;
    db::ResultSet rs;
    if (context.databases.open(entry, c) &&
        c.select(QStringLiteral("SELECT Gruppe_ID FROM BenutzergruppenMitglieder WHERE Benutzer_ID = ?"), rs,
                 {caller.userId}))
        for (const QVariantList &row : std::as_const(rs.rows))
            groups << row.value(0).toInt();
    return groups;
}

// The whole-number fields of a new entry: absent or null is 0, anything but a whole number in
// int range is refused (a 1e300 must not end up as a wrapped integer).
bool entryNumber(const Json &body, const char *member, int &value, QString *error)
{
    // Set before any check, so an absent or null field leaves a defined 0.
    value = 0;
    // The body must already be known to be an object, and `error` must not be null, as it is
    // written without a check.
    const auto it = body.find(member);
    if (it == body.end() || it->is_null())
        return true;
    // Numbers written with a fraction or exponent, such as 3.0, are floating point for the parser
    // and are refused.
    if (it->is_number_integer()) {
        // The parser keeps non-negative numbers as unsigned, and a huge one read as signed could
        // turn negative and slip through, hence the two comparisons. Without the limits 4294967297
        // would be stored as 1.
        const bool fits = it->is_number_unsigned()
                              ? it->get<quint64>() <= quint64(INT_MAX)
                              : it->get<qint64>() >= INT_MIN && it->get<qint64>() <= INT_MAX;
        if (fits) {
            value = int(it->get<qint64>());
            return true;
        }
    }
    *error = QStringLiteral("Das Feld \"%1\" muss eine ganze Zahl sein.").arg(QLatin1String(member));
    return false;
}

// The whole text must be a number above 0: "12" passes, while "12a", "0" and "-5" do not.
bool parseId(const std::string &text, qint64 &id)
{
    bool ok = false;
    id = QString::fromStdString(text).toLongLong(&ok);
    return ok && id > 0;
}

// The teacher's row, or false when there is none.
bool findTeacher(RouteContext &context, const SchemaEntry &entry, qint64 id, db::ResultSet &rs,
                 QString *error)
{
    // Uses a connection of its own, so a handler that goes on to read or write opens another one.
    db::Connection c;
    if (!context.databases.open(entry, c, error))
        return false;
    // The export handler reads these columns by position (1 abbreviation, 2 surname, 3 first
    // name), so their order must stay.
    return c.select(QStringLiteral("SELECT ID, Kuerzel, Nachname, Vorname FROM K_Lehrer WHERE ID = ?"), rs,
                    {id}) &&
           !rs.rows.isEmpty();
}

// The teacher of the second part of the path; on false the answer (404) is set.
bool pathTeacher(RouteContext &context, const httplib::Request &req, httplib::Response &res,
                 const SchemaEntry &entry, qint64 &id, db::ResultSet &rs)
{
    QString error;
    if (parseId(req.matches[2].str(), id) && findTeacher(context, entry, id, rs, &error))
        return true;
    // Repeats the path's text instead of the parsed number, so the message also fits when that
    // part was not a number.
    RouteContext::sendError(res, 404,
                            QStringLiteral("Die Lehrkraft mit der ID %1 ist nicht vorhanden.")
                                .arg(QString::fromStdString(req.matches[2].str())));
    return false;
}

} // namespace

// Lower case brings every spelling of a schema to the same file: "Schule1" is kept in
// wiedervorlage/schule1.json. With another rule here the existing files would no longer be found.
QString resubmissionFile(const QString &dataFolder, const QString &schema)
{
    return dataFolder + QStringLiteral("/wiedervorlage/") + schema.toLower() + QStringLiteral(".json");
}

// The handlers hold the context by reference, so it must live as long as the server uses these
// routes.
void registerResubmissionRoutes(httplib::Server &server, RouteContext &context)
{
    // The one store of all resubmission routes. Each handler holds a share of it, which keeps it
    // and its lock alive after this function returns.
    auto store = std::make_shared<ResubmissionStore>(context.config.dataFolder);

    server.Get(R"(/db/([^/]+)/wiedervorlage/liste)", [&context, store](const httplib::Request &req,
                                                                       httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, RouteContext::AnyUser))
            return;
        // Asked before the store is read, so the database query does not run while the store's
        // lock is held.
        const QList<int> groups = groupsOf(context, entry, caller);
        Json answer = Json::array();
        for (const Json &e : store->read(entry.name)) {
            // Group 0 means that the entry belongs to no group, which is why only numbers above 0
            // are compared with the caller's groups.
            const int group = e.value("idBenutzergruppe", 0);
            // An entry is listed for the user who made it and for the members of its group. An
            // entry without a user ID gets -1 as its owner.
            if (e.value("idBenutzer", -1) == caller.userId || (group > 0 && groups.contains(group)))
                answer.push_back(e);
        }
        RouteContext::sendJson(res, 200, answer.dump());
    });

    server.Post(R"(/db/([^/]+)/wiedervorlage/neu)", [&context, store](const httplib::Request &req,
                                                                      httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, RouteContext::AnyUser))
            return;
        // Malformed text gives a discarded value, which is not an object and so ends in the 400
        // below.
        const Json body = Json::parse(req.body, nullptr, false);
        // The order matters: reading a member needs an object, and [] on a constant object needs
        // an existing key. The due time is required, since a missing one becomes null and fails
        // validTimestamp(); "automatischErledigt" may be absent.
        if (!body.is_object() || !body.contains("bemerkung") || !body["bemerkung"].is_string() ||
            !validTimestamp(body.value("tsWiedervorlage", Json())) ||
            (body.contains("automatischErledigt") && !body["automatischErledigt"].is_boolean())) {
            RouteContext::sendError(res, 400, QStringLiteral("Ungültiger Wiedervorlageeintrag."));
            return;
        }
        QString error;
        int group = 0, personType = 0, person = 0;
        // Evaluation stops at the first field that is refused, so the message names that one.
        if (!entryNumber(body, "idBenutzergruppe", group, &error) ||
            !entryNumber(body, "typPerson", personType, &error) ||
            !entryNumber(body, "idPerson", person, &error)) {
            RouteContext::sendError(res, 400, error);
            return;
        }
        // Declared outside the callback, because it is set under the lock and needed afterwards
        // for the answer.
        qint64 newId = 0;
        const bool ok = store->update(
            entry.name,
            [&](Json &entries) {
                // The highest ID is determined while the lock is held, so two new entries cannot
                // get the same one. IDs 1 and 4 give 5, an empty list gives 1. The number of a
                // deleted last entry is given out again.
                for (const Json &e : entries)
                    newId = std::max<qint64>(newId, e.value("id", qint64(0)));
                ++newId;
                Json e;
                e["id"] = newId;
                // The owner comes from the login, not from the body, so nobody can file an entry
                // under another user's ID.
                e["idBenutzer"] = caller.userId;
                e["idBenutzergruppe"] = group;
                e["typPerson"] = personType;
                e["idPerson"] = person;
                e["bemerkung"] = withUmlauts(body["bemerkung"].get<std::string>());
                e["tsAngelegt"] = now().toStdString();
                // Cut to the length of the stored form: "2024-05-17T08:30:00.000Z" becomes
                // "2024-05-17T08:30:00". A bare date is shorter and stays whole.
                e["tsWiedervorlage"] = body["tsWiedervorlage"].get<std::string>().substr(0, 19);
                // Null marks the entry as open; the completion route tests exactly this member.
                e["tsErledigt"] = nullptr;
                e["idBenutzerErledigt"] = nullptr;
                e["automatischErledigt"] = body.value("automatischErledigt", false);
                entries.push_back(e);
                // The callback never refuses, so a false result of update() can only come from
                // saving, and `error` then holds the reason.
                return true;
            },
            &error);
        if (!ok) {
            RouteContext::sendError(res, 500, error);
            return;
        }
        Json answer;
        answer["id"] = newId;
        RouteContext::sendJson(res, 201, answer.dump());
    });

    // Completion, deletion and change of one entry of the caller (or of one of its groups).
    auto changeEntry = [&context,
                        store](const httplib::Request &req, httplib::Response &res, int successStatus,
                               const std::function<bool(Json & entries, size_t index, const Caller &)> &f) {
        // Common path of the three routes below: it checks access and ID, finds the entry under
        // the store's lock, and leaves the actual change to `f`. Each route keeps its own copy of
        // this lambda.
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, RouteContext::AnyUser))
            return;
        // Checked before the groups are fetched, so an unusable ID costs no database access.
        qint64 id = 0;
        if (!parseId(req.matches[2].str(), id)) {
            RouteContext::sendError(res, 400, QStringLiteral("Ungültige ID."));
            return;
        }
        const QList<int> groups = groupsOf(context, entry, caller);
        // update() returns false for a missing entry, a refused change and a failed save alike;
        // these two flags tell the cases apart afterwards.
        bool found = false;
        bool refused = false;
        QString error;
        const bool ok = store->update(
            entry.name,
            [&](Json &entries) {
                for (size_t i = 0; i < entries.size(); ++i) {
                    // Refers into the list that `f` may change or shorten, so it must not be used
                    // after `f` has run.
                    const Json &e = entries[i];
                    if (e.value("id", qint64(0)) != id)
                        continue;
                    const int group = e.value("idBenutzergruppe", 0);
                    // Allowed are the owner, members of the entry's group, and root. Leaving
                    // before `found` is set gives others the same 404 as for an entry that does
                    // not exist.
                    if (e.value("idBenutzer", -1) != caller.userId &&
                        !(group > 0 && groups.contains(group)) && caller.kind != Caller::Root)
                        return false;
                    found = true;
                    // A refusal after a partial change does no harm, as update() then saves
                    // nothing.
                    if (!f(entries, i, caller)) {
                        refused = true;
                        return false;
                    }
                    // Ends the search at once: after a deletion the index and the list's size
                    // would no longer fit the loop.
                    return true;
                }
                return false;
            },
            &error);
        // The order of the checks counts. All three failures leave `ok` false, but only a failed
        // save fills `error`, so the other two have to be handled first.
        if (!found) {
            RouteContext::sendError(
                res, 404, QStringLiteral("Der Wiedervorlageeintrag %1 ist nicht vorhanden.").arg(id));
        } else if (refused) {
            RouteContext::sendError(res, 400,
                                    QStringLiteral("Ungültige Änderung des Wiedervorlageeintrages."));
        } else if (!ok) {
            RouteContext::sendError(res, 500, error);
        } else {
            res.status = successStatus;
            // A 204 answer has no body, so only the other status gets the "true".
            if (successStatus != 204)
                RouteContext::sendJson(res, successStatus, "true");
        }
    };

    server.Post(R"(/db/([^/]+)/wiedervorlage/([^/]+)/erledigt)",
                [changeEntry](const httplib::Request &req, httplib::Response &res) {
                    // A missing completion time counts as open, just like null. For an entry that
                    // is already done the callback still returns true, so the client gets 200
                    // again.
                    changeEntry(req, res, 200, [](Json &entries, size_t i, const Caller &caller) {
                        // marking a done entry again keeps who closed it and when
                        if (!entries[i].value("tsErledigt", Json()).is_null())
                            return true;
                        entries[i]["tsErledigt"] = now().toStdString();
                        entries[i]["idBenutzerErledigt"] = caller.userId;
                        return true;
                    });
                });
    server.Delete(R"(/db/([^/]+)/wiedervorlage/([^/]+))",
                  [changeEntry](const httplib::Request &req, httplib::Response &res) {
                      changeEntry(req, res, 200, [](Json &entries, size_t i, const Caller &) {
                          // The index is still right here, because the callback runs under the
                          // same lock as the search.
                          entries.erase(entries.begin() + std::ptrdiff_t(i));
                          return true;
                      });
                  });
    server.Patch(R"(/db/([^/]+)/wiedervorlage/([^/]+))", [changeEntry](const httplib::Request &req,
                                                                       httplib::Response &res) {
        // Parsed before the entry is looked up but judged only in the callback, so an unknown ID
        // is answered with 404 even when the body is unusable. The callback may refer to it, as
        // changeEntry runs it before returning.
        const Json body = Json::parse(req.body, nullptr, false);
        changeEntry(req, res, 204, [&body](Json &entries, size_t i, const Caller &) {
            if (!body.is_object())
                return false;
            // Members that are absent keep their stored value, and those other than the three
            // handled here are ignored, so owner, group and completion cannot be changed this way.
            if (body.contains("bemerkung")) {
                if (!body["bemerkung"].is_string())
                    return false;
                entries[i]["bemerkung"] = body["bemerkung"];
            }
            if (body.contains("tsWiedervorlage")) {
                // Refusing here also undoes a remark already replaced above, since the changed
                // list is dropped unsaved.
                if (!validTimestamp(body["tsWiedervorlage"]))
                    return false;
                // Shortened as for a new entry, so both routes store the same form.
                entries[i]["tsWiedervorlage"] = body["tsWiedervorlage"].get<std::string>().substr(0, 19);
            }
            if (body.contains("automatischErledigt")) {
                if (!body["automatischErledigt"].is_boolean())
                    return false;
                entries[i]["automatischErledigt"] = body["automatischErledigt"];
            }
            return true;
        });
    });

    // Grade module: the teacher's grade file, its return, and the teacher's initial password.
    //
    // GET /db/{schema}/zvq/lehrer/{id}: the teacher's grade rows of the current term as subject
    // teacher, with their students. The document:
    //   {"version": 1, "erstellt": "<local time>", "schema": "<name>",
    //    "lehrer": {"id", "kuerzel", "nachname", "vorname"},
    //    "schuljahresabschnitt": {"id", "jahr", "abschnitt"} (null without a current term),
    //    "schueler": [{"id", "guid", "name", "vorname", "geschlecht", "klasse", "jahrgang",
    //                  "abschnittId"}],
    //    "leistungen": [{"id", "schuelerId", "abschnittId", "fachId", "fach", "kursId", "kursart",
    //                    "note", "warnung", "fehlstunden", "fehlstundenUnentschuldigt",
    //                    "bemerkung", "sortierung"}]}
    // Rows: students of status 2 or 6 who are not locked (deleted ones too), their regular section
    // row of the term, grades on the certificate that are not projected and carry the teacher's
    // abbreviation; with one grade level per year the grades of subjects completed earlier are left
    // out in the later sections. Students in the order of their first grade; grades by class,
    // name, first name and subject. Absent values are null.
    server.Get(R"(/db/([^/]+)/zvq/lehrer/([^/]+))", [&context](const httplib::Request &req,
                                                               httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, kRightGradeExport))
            return;
        qint64 id = 0;
        db::ResultSet rs;
        if (!pathTeacher(context, req, res, entry, id, rs))
            return;
        // pathTeacher() returns true only with a row present, so first() is valid. The reference
        // points into `rs`, which has to stay unchanged while it is used.
        const QVariantList &t = rs.rows.first();
        const QString kuerzel = t.value(1).toString();
        QString error;
        db::Connection c;
        db::ResultSet term, rows;
        if (!context.databases.open(entry, c, &error) ||
            !c.select(QStringLiteral("SELECT A.ID, A.Jahr, A.Abschnitt, E.AnzahlAbschnitte, E.AnzJGS_Jahr "
                                     "FROM EigeneSchule E JOIN Schuljahresabschnitte A "
                                     "ON A.ID = E.Schuljahresabschnitts_ID ORDER BY E.ID"),
                      term)) {
            // Opening fills `error`, a failed query does not; an empty text therefore means that
            // the reason is with the connection.
            RouteContext::sendError(res, 500, error.isEmpty() ? c.lastErrorText() : error);
            return;
        }
        // Turns a column into JSON: integers stay numbers, and other types, decimal numbers
        // included, become text. Null is tested first, because a null integer would otherwise come
        // out as 0.
        auto value = [](const QVariant &v) -> Json {
            if (v.isNull() || !v.isValid())
                return nullptr;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                return v.toLongLong();
            default:
                return v.toString().toStdString();
            }
        };
        Json file;
        file["version"] = 1;
        file["erstellt"] = now().toStdString();
        file["schema"] = entry.name.toStdString();
        file["lehrer"] = {{"id", id},
                          {"kuerzel", kuerzel.toStdString()},
                          {"nachname", t.value(2).toString().toStdString()},
                          {"vorname", t.value(3).toString().toStdString()}};
        // Set in advance, as are the empty lists below, so without a current term the document
        // still has all its members.
        file["schuljahresabschnitt"] = nullptr;
        Json students = Json::array();
        Json grades = Json::array();
        if (!term.rows.isEmpty()) {
            const QVariantList &a = term.rows.first();
            const int abschnitt = a.value(2).toInt();
            const int anzahl = a.value(3).toInt();
            file["schuljahresabschnitt"] = {
                {"id", a.value(0).toLongLong()}, {"jahr", a.value(1).toInt()}, {"abschnitt", abschnitt}};
            // True in the later part of a year when AnzJGS_Jahr is 1: section 2 of 2, or sections
            // 3 and 4 of 4. Section 2 of 4 gives false, as does any other number of sections.
            const bool vorherAbgeschl = a.value(4).toInt() == 1 &&
                                        ((anzahl == 2 && abschnitt == 2) || (anzahl == 4 && abschnitt > 2));
            // The loop below reads the 19 columns by position, so a new one belongs at the end.
            // The inner joins drop grades without a subject and students without a year row.
            // Hochrechnung needs its own null test, as a comparison of null with 0 is not true in
            // SQL.
            QString sql = QStringLiteral(
                "SELECT S.ID, S.GU_ID, S.Name, S.Vorname, S.Geschlecht, S.Klasse, J.InternKrz, A.ID, "
                "L.ID, L.Fach_ID, F.FachKrz, L.Kurs_ID, L.Kursart, L.NotenKrz, L.Warnung, L.FehlStd, "
                "L.uFehlStd, L.Lernentw, L.Sortierung "
                "FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = S.ID "
                "JOIN SchuelerLeistungsdaten L ON L.Abschnitt_ID = A.ID "
                "JOIN EigeneSchule_Faecher F ON F.ID = L.Fach_ID "
                "JOIN EigeneSchule_Jahrgaenge J ON J.ID = S.Jahrgang_ID "
                "WHERE S.Status IN (2, 6) AND S.Gesperrt = '-' AND A.WechselNr = 0 "
                "AND A.Schuljahresabschnitts_ID = ? AND (L.Hochrechnung = 0 OR L.Hochrechnung IS NULL) "
                "AND L.AufZeugnis = '+' AND L.Fachlehrer = ?");
            // Has to be added before the ORDER BY. It brings no placeholder, so the bound values
            // are the same with and without it.
            if (vorherAbgeschl)
                sql += QStringLiteral(" AND L.VorherAbgeschl = '-'");
            // The grade's ID comes last to give a fixed order when class, names and subject are
            // equal.
            sql += QStringLiteral(" ORDER BY S.Klasse, S.Name, S.Vorname, F.FachKrz, L.ID");
            // Bound in the order of the question marks: the term's ID, then the abbreviation.
            // Grades are matched by the teacher's abbreviation, not by the ID from the path.
            if (!c.select(sql, rows, {a.value(0), kuerzel})) {
                RouteContext::sendError(res, 500, c.lastErrorText());
                return;
            }
            // The query returns one row per grade, so a student with five grades appears five
            // times but is listed once. A set is needed instead of a look at the previous row,
            // because the rows of two students with the same class and name can alternate by
            // subject.
            QSet<qint64> seen;
            for (const QVariantList &r : std::as_const(rows.rows)) {
                const qint64 sid = r.value(0).toLongLong();
                if (!seen.contains(sid)) {
                    seen.insert(sid);
                    students.push_back({{"id", sid},
                                        {"guid", value(r.value(1))},
                                        {"name", value(r.value(2))},
                                        {"vorname", value(r.value(3))},
                                        {"geschlecht", value(r.value(4))},
                                        {"klasse", value(r.value(5))},
                                        {"jahrgang", value(r.value(6))},
                                        {"abschnittId", r.value(7).toLongLong()}});
                }
                // Each grade points to its student through "schuelerId", so the student's data is
                // not repeated here.
                grades.push_back({{"id", r.value(8).toLongLong()},
                                  {"schuelerId", sid},
                                  {"abschnittId", r.value(7).toLongLong()},
                                  {"fachId", value(r.value(9))},
                                  {"fach", value(r.value(10))},
                                  {"kursId", value(r.value(11))},
                                  {"kursart", value(r.value(12))},
                                  {"note", value(r.value(13))},
                                  {"warnung", value(r.value(14))},
                                  {"fehlstunden", value(r.value(15))},
                                  {"fehlstundenUnentschuldigt", value(r.value(16))},
                                  {"bemerkung", value(r.value(17))},
                                  {"sortierung", value(r.value(18))}});
            }
        }
        // Added last because the members keep the order in which they were inserted: the head of
        // the document first, then the two lists.
        file["schueler"] = std::move(students);
        file["leistungen"] = std::move(grades);
        RouteContext::sendJson(res, 200, file.dump(2));
    });

    // POST /db/{schema}/zvq/import: the returned file, kept as delivered, then taken over
    // (gradefileimport.h); 204 only when the file's entries went onto their rows.
    server.Post(R"(/db/([^/]+)/zvq/import)", [&context](const httplib::Request &req, httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, kRightGradeImport))
            return;
        const Json body = Json::parse(req.body, nullptr, false);
        // Only the outer shape is checked here, and a body failing it is not kept. "lehrer" must
        // be known to exist before [] reads it from the constant object.
        if (!body.is_object() || !body.contains("lehrer") || !body["lehrer"].is_object()) {
            RouteContext::sendError(res, 400,
                                    QStringLiteral("Die Notendatei hat nicht das erwartete Format."));
            return;
        }
        // Kept as delivered: the office may need the file whatever becomes of its grades.
        const QString folder = context.config.dataFolder + QStringLiteral("/zvq/") + entry.name.toLower();
        QString why;
        // The UTC time in milliseconds and a random number below 100000 keep two deliveries apart;
        // with equal names the second would replace the first. The request's own bytes are
        // written, not the parsed document, so the copy is exact. If it cannot be written, no
        // grades are taken over.
        if (!writePrivateFile(folder + QStringLiteral("/import-%1-%2.json")
                                           .arg(QDateTime::currentDateTimeUtc().toString(
                                               QStringLiteral("yyyyMMddHHmmsszzz")))
                                           .arg(QRandomGenerator::global()->generate() % 100000),
                              QByteArray::fromStdString(req.body), &why)) {
            RouteContext::sendError(res, 500, why);
            return;
        }
        db::Connection c;
        QByteArray catalogue;
        CatalogueData(context.config.dataFolder).typeDocument(QStringLiteral("Note"), catalogue);
        // Opened only after the file has been kept, so an unreachable database does not cost the
        // delivery.
        if (!context.databases.open(entry, c, &why)) {
            RouteContext::sendError(res, 500, why);
            return;
        }
        // The outcome carries the HTTP status itself: 204 is passed on without a body, any other
        // together with its message as an error.
        const GradeFileOutcome outcome = takeOverGradeFile(c, entry.name, body, gradeCatalogue(catalogue));
        if (outcome.status == 204)
            res.status = 204;
        else
            RouteContext::sendError(res, outcome.status, outcome.message);
    });

    server.Post(R"(/db/([^/]+)/zvq/credentials/reset/([^/]+))", [&context](const httplib::Request &req,
                                                                           httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, kRightTeacherData))
            return;
        qint64 id = 0;
        db::ResultSet rs;
        // Makes sure that the teacher exists before anything is deleted or written.
        if (!pathTeacher(context, req, res, entry, id, rs))
            return;
        // A new initial password of 10 characters without look-alikes.
        static const char alphabet[] = "abcdefghkmnpqrstuvwxyzABCDEFGHKLMNPQRSTUVWXYZ23456789";
        // The alphabet has 53 characters; the subtraction leaves out the string's closing zero
        // byte, so the index runs from 0 to 52. The characters come from the system's random
        // source, not from the global generator that serves for file names.
        QString password;
        for (int i = 0; i < 10; ++i)
            password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
        QString error;
        db::Connection c;
        if (!context.databases.open(entry, c, &error)) {
            RouteContext::sendError(res, 500, error);
            return;
        }
        // Deleting and inserting belong together: a failure in between must not leave the teacher
        // without a password.
        db::Transaction tx(c);
        // Deleting first leaves one row per teacher and also works when there was none. The commit
        // stands last in the chain, so it is reached only when both statements have succeeded.
        if (!c.execute(QStringLiteral("DELETE FROM LehrerNotenmodulCredentials WHERE Lehrer_ID = ?"), {id}) ||
            !c.execute(QStringLiteral("INSERT INTO LehrerNotenmodulCredentials (Lehrer_ID, Initialkennwort) "
                                      "VALUES (?, ?)"),
                       {id, password}) ||
            !tx.commit()) {
            RouteContext::sendError(res, 500, c.lastErrorText());
            return;
        }
        // The new password is not part of the answer; it is found only in the table.
        res.status = 204;
    });
}

} // namespace ovrak
