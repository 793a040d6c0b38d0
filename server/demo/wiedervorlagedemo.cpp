/*
 * Builds a small list of reminders dated around today and stores it as a JSON file under the data
 * folder. The database is only read, for the ID of the login's user and for the lowest matching
 * teacher and student IDs. An existing file ends the call early with success; a missing user ends
 * it with an error before anything is written.
 */
#include "server/demo/wiedervorlagedemo.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/privatefiles.h"
#include "server/routecontext.h"

namespace ovrak::demo {

bool writeDemoResubmissions(db::Connection &c, const QString &dataFolder, const QString &schema,
                            const QString &login, QString *error)
{
    const QString file = resubmissionFile(dataFolder, schema);
    // A second run therefore leaves entries that users have changed in the meantime as they are.
    if (QFile::exists(file))
        return true;
    const QVariant user =
        c.scalar(QStringLiteral("SELECT ID FROM V_BenutzerDetails WHERE Benutzername = ?"), {login});
    const QVariant teacher = c.scalar(
        QStringLiteral("SELECT MIN(ID) FROM K_Lehrer WHERE Sichtbar = '+' AND PersonTyp = 'LEHRKRAFT'"));
    // MIN over no rows still yields one row holding NULL, so teacher and student can be null here;
    // the loop below leaves such entries out.
    const QVariant student = c.scalar(QStringLiteral("SELECT MIN(ID) FROM Schueler WHERE Status = 2"));
    if (!user.isValid() || user.isNull()) {
        if (error)
            *error = QStringLiteral("Der Demo-Benutzer %1 fehlt.").arg(login);
        return false;
    }
    const auto stamp = [](const QDateTime &t) {
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    };
    const QDateTime morning(QDate::currentDate(), QTime(8, 0));
    struct Row
    {
        int type;
        QVariant person;
        const char *text;
        QDateTime due;
        bool done;
    };
    const Row rows[] = {
        {0, 0, "Schulkonferenz vorbereiten: Tagesordnung verschicken", morning.addDays(-3), false},
        {1, teacher, "Stundenplan für das neue Halbjahr mit der Lehrkraft besprechen", morning, false},
        {2, student, "Ärztliches Attest zur Sportbefreiung nachfordern", morning.addDays(14), false},
        {2, student, "Schülerausweis ausgegeben", morning.addDays(-20), true},
    };
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    int id = 0;
    for (const Row &r : rows) {
        // The check comes before the ID is counted up, so the IDs stay without gaps: with no
        // teacher found, the two student entries get 2 and 3.
        if (r.type != 0 && (!r.person.isValid() || r.person.isNull()))
            continue;
        nlohmann::ordered_json e;
        e["id"] = ++id;
        e["idBenutzer"] = user.toInt();
        e["idBenutzergruppe"] = 0;
        e["typPerson"] = r.type;
        e["idPerson"] = r.person.toInt();
        e["bemerkung"] = r.text;
        e["tsAngelegt"] = stamp(r.due.addDays(-7));
        e["tsWiedervorlage"] = stamp(r.due);
        // Both branches are made JSON values because the conditional operator needs one common
        // type; an open entry is written as null.
        e["tsErledigt"] = r.done ? nlohmann::ordered_json(stamp(r.due)) : nlohmann::ordered_json(nullptr);
        e["idBenutzerErledigt"] =
            r.done ? nlohmann::ordered_json(user.toInt()) : nlohmann::ordered_json(nullptr);
        e["automatischErledigt"] = false;
        entries.push_back(e);
    }
    return writePrivateFile(file, QByteArray::fromStdString(entries.dump(1)), error);
}

} // namespace ovrak::demo
