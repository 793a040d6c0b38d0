// Resubmissions (dated reminders) and the grade-module exchange with the administration server.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/rest/resthandler.h"
#include "core/rest/resttext.h"

namespace rest {

namespace {

// A JSON string with the standard escaping.
QByteArray jsonString(const QString &text)
{
    // QJsonDocument needs an array or object as its root, so the text is escaped inside a
    // one-element array and the brackets are then cut off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Gives strings unchanged, numbers without their fraction (3.7 becomes "3") and bools as "true" or
// "false". Null, missing members, arrays and objects give an empty text.
QString memberText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// "yyyy-mm-dd", or with the time when the text has 19 characters.
QDateTime isoToDateTime(const QString &text)
{
    // Both a blank and a "T" are accepted between date and time. Whatever follows the 19th
    // character, such as fractions of a second, is ignored.
    if (text.size() >= 19) {
        const QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
        const QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (t.isValid())
            return t;
    }
    // Also reached when the time part could not be read: the first ten characters then give the
    // date at midnight. If they are no date either, the result is invalid and callers can test for
    // that.
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

// Shared by the saving methods for mail settings and resubmissions. Exactly one status counts as
// success: where 204 is expected, a 200 is reported as an error too.
bool TTessilRESTHandler::sendWithBody(const QByteArray &method, const QString &address,
                                      const QByteArray &body, int successStatus, const QString &message)
{
    HttpResponse response;
    sendBody(method, address, body, response);
    if (response.answered && response.status == successStatus)
        return true;
    addStatusError(message, response);
    return false;
}

bool TTessilRESTHandler::BenutzerWiedervorlagedatenHolen(db::Dataset &table)
{
    if (!openUnlessFatal(table))
        return false;
    HttpResponse response;
    if (!schemaGet(QStringLiteral("/wiedervorlage/liste"), false, response))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(response.content);
    // Checked before the table is filled, so an error adds no rows.
    if (!response.answered || response.status != 200 || !document.isArray()) {
        FFehlerMeldungen << QStringLiteral("Fehler beim Laden der Wiedervorlagedaten:\r\n%1, %2")
                                .arg(response.status)
                                .arg(document.isArray() || response.status != 200
                                         ? response.statusText
                                         : QStringLiteral("Die Antwort ist keine Liste."));
        return false;
    }
    table.disableControls();
    for (const QJsonValue &element : document.array()) {
        const QJsonObject o = element.toObject();
        table.append();
        // Ids that are missing, null or not a number are not set, so the field stays as the append
        // left it instead of turning into 0.
        for (const char *name :
             {"id", "idBenutzer", "idBenutzergruppe", "typPerson", "idPerson", "idBenutzerErledigt"}) {
            const auto it = o.constFind(QLatin1String(name));
            if (it == o.constEnd() || it->isNull())
                continue;
            bool ok = false;
            // Reading through text accepts both 17 and "17".
            const qint64 n = memberText(*it).trimmed().toLongLong(&ok);
            if (ok)
                if (db::Field *f = table.findField(QLatin1String(name)))
                    f->setValue(n);
        }
        if (o.contains(QLatin1String("bemerkung")))
            if (db::Field *f = table.findField(QStringLiteral("bemerkung")))
                f->setValue(memberText(o.value(QLatin1String("bemerkung"))));
        for (const char *name : {"tsAngelegt", "tsWiedervorlage", "tsErledigt"}) {
            const QDateTime dt = isoToDateTime(memberText(o.value(QLatin1String(name))));
            // Dates before 1900 are treated like missing ones and leave the field unset.
            if (dt.isValid() && dt.date().year() > 1899)
                if (db::Field *f = table.findField(QLatin1String(name)))
                    f->setValue(dt);
        }
        // Unlike the fields above, this one is set for each row: true, as bool or as text, gives
        // 1, and anything else, a missing member included, gives 0.
        if (db::Field *f = table.findField(QStringLiteral("automatischErledigt")))
            f->setValue(
                memberText(o.value(QLatin1String("automatischErledigt"))) == QLatin1String("true") ? 1 : 0);
        if (!table.post())
            table.cancel();
    }
    table.enableControls();
    table.first();
    return true;
}

// Creates a resubmission. A person and a user group are optional, while the remark, the date and
// the completion flag are sent each time.
bool TTessilRESTHandler::WiedervorlageNeuerEintrag(int typPerson, qint64 idPerson, qint64 idBenutzergruppe,
                                                   const QString &bemerkung, const QDateTime &tsWiedervorlage,
                                                   bool automatischErledigt)
{
    // Cleared at the start, so that the list afterwards holds messages of this call alone.
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/wiedervorlage/neu"), address))
        return false;
    QByteArrayList members;
    // Type and id identify the person together, so they are either both sent or both left out; a
    // typPerson below 1 means an entry without a person.
    if (typPerson >= 1)
        members << "\"typPerson\":" + QByteArray::number(typPerson)
                << "\"idPerson\":" + QByteArray::number(idPerson);
    if (idBenutzergruppe >= 1)
        members << "\"idBenutzergruppe\":" + QByteArray::number(idBenutzergruppe);
    members << "\"bemerkung\":" + jsonString(UmlauteErsetzen(bemerkung))
            << "\"tsWiedervorlage\":" + jsonString(DatumAlsISOText(tsWiedervorlage))
            << "\"automatischErledigt\":" + BoolAlsText(automatischErledigt).toLatin1();
    return sendWithBody("POST", address, "{" + members.join(',') + "}", 201,
                        QStringLiteral("Fehler beim Eintrag in die Wiedervorlage: %1, %2"));
}

bool TTessilRESTHandler::WiedervorlageEintragErledigen(qint64 id)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/wiedervorlage/%1/erledigt").arg(id), address))
        return false;
    // The id in the path says everything, so the POST carries an empty body.
    return sendWithBody("POST", address, QByteArray(), 200,
                        QStringLiteral("Fehler bei der Erledigung eines Wiedervorlageeintrages: %1, %2"));
}

bool TTessilRESTHandler::WiedervorlageEintragLoeschen(qint64 id)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/wiedervorlage/%1").arg(id), address))
        return false;
    return sendWithBody("DELETE", address, QByteArray(), 200,
                        QStringLiteral("Fehler beim Löschen eines Wiedervorlageeintrages: %1, %2"));
}

// Sends a PATCH with the members that are to change. An empty remark alone means "leave as it is";
// to clear the stored remark, the caller must also set bemerkungGeleert.
bool TTessilRESTHandler::WiedervorlageEintragBearbeiten(qint64 id, const QString &bemerkung,
                                                        bool automatischErledigt,
                                                        const QDateTime &tsWiedervorlage,
                                                        bool bemerkungGeleert)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/wiedervorlage/%1").arg(id), address))
        return false;
    QByteArrayList members;
    if (!bemerkung.isEmpty() || bemerkungGeleert)
        members << "\"bemerkung\":" + jsonString(bemerkung);
    // An invalid date or one before 1900 is left out, which is how a caller changes other values
    // without giving a new date.
    if (tsWiedervorlage.isValid() && tsWiedervorlage.date().year() > 1899)
        members << "\"tsWiedervorlage\":" + jsonString(DatumAlsISOText(tsWiedervorlage));
    // Goes out with every call, so the caller has to pass the current state even if the flag is
    // not to change.
    members << "\"automatischErledigt\":" + BoolAlsText(automatischErledigt).toLatin1();
    return sendWithBody("PATCH", address, "{" + members.join(',') + "}", 204,
                        QStringLiteral("Fehler beim Speichern der Wiedervorlagedaten: %1, %2"));
}

bool TTessilRESTHandler::ZVQExport(qint64 lehrerId, const QString &fileName)
{
    FFehlerMeldungen.clear();
    HttpResponse response;
    if (!schemaGet(QStringLiteral("/zvq/lehrer/%1").arg(lehrerId), false, response))
        return false;
    if (response.answered && response.status == 200) {
        // UTF-8 with byte-order mark, every line ended by CR LF.
        QString text = QString::fromUtf8(response.content);
        // Line ends are first brought to a single form, so that CR LF and plain LF in the answer
        // lead to the same file.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        // A final line break leaves an empty last piece after the split. Without this step the
        // file would end in an extra blank line: "a\nb\n" gives the two lines "a" and "b".
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QByteArray out("\xEF\xBB\xBF");
        for (const QString &line : std::as_const(lines))
            out += line.toUtf8() + "\r\n";
        // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed
        // write leaves an existing file as it was.
        QSaveFile file(fileName);
        // The order matters: commit() is reached only after the file was opened and the full
        // number of bytes was taken.
        if (file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit())
            return true;
        FFehlerMeldungen << QStringLiteral("Fehler beim Erzeugen der Notendatei \"%1\" für ID=%2: %3")
                                .arg(fileName)
                                .arg(lehrerId)
                                .arg(file.errorString());
        return false;
    }
    // The two arg() calls fill %1 and %2, the lowest numbers, and leave %3 and %4 in the text for
    // addStatusError.
    addStatusError(QStringLiteral("Fehler beim Erzeugen der Notendatei \"%1\" für ID=%2: %3, %4")
                       .arg(fileName)
                       .arg(lehrerId),
                   response);
    return false;
}

// Converts to UTF-8 and passes on to the overload for bytes, which does the sending.
bool TTessilRESTHandler::ZVQImport(const QString &json)
{
    return ZVQImport(json.toUtf8());
}

bool TTessilRESTHandler::ZVQImport(const QByteArray &json)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/zvq/import"), address))
        return false;
    // The JSON goes out as given, without being parsed here.
    return sendWithBody("POST", address, json, 204, QStringLiteral("Fehler beim Import: %1, %2"));
}

bool TTessilRESTHandler::ResetLehrerKennwort(qint64 lehrerId)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/zvq/credentials/reset/%1").arg(lehrerId), address))
        return false;
    HttpResponse response;
    // Uses sendBody directly instead of sendWithBody, because a failure has to do more here than
    // add a message.
    sendBody("POST", address, QByteArray(), response);
    m_request.url.clear();
    if (response.answered && response.status == 204)
        return true;
    // The other calls for resubmissions and grade modules just report a failure; this one also
    // sets FFatalError, which makes later list loads return false without a request.
    FFatalError = true;
    addStatusError(QStringLiteral("Fehler beim Zurücksetzen des Kennwortes:\r\n%1: %2"), response);
    return false;
}

} // namespace rest
