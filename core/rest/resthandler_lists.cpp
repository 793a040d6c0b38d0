// The two shared transfers of the server client: lists into memory tables and report data.

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/jsonmember.h"
#include "core/rest/reportrows.h"
#include "core/rest/resthandler.h"

namespace rest {

// Appends one row per array element and matches members to fields by name. It does not empty the
// dataset, which is up to the caller. On failure it returns false and the rows posted so far stay
// in place; error may be null.
bool TTessilRESTHandler::FillFromJsonArray(db::Dataset &dataset, const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A parse error is reported with the parser's text, while valid JSON of another shape, such as
    // a single object, gets the fixed message.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : QStringLiteral("Die Antwort ist keine Liste.");
        return false;
    }
    const QJsonArray array = document.array();
    if (!dataset.isActive() && !dataset.open())
        return false;
    dataset.disableControls();
    bool ok = true;
    // The data fields are collected once before the loop, as the same set applies to every row.
    // Fields that are not data fields are never written.
    QList<db::Field *> dataFields;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        if (dataset.field(i)->isDataField())
            dataFields << dataset.field(i);
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // Appended with events, so that a table's own before-post step sees every row.
        if (!dataset.append()) {
            ok = false;
            break;
        }
        for (db::Field *field : dataFields) {
            // The lookup is case-sensitive. A field without a matching member is not touched, so
            // it keeps whatever the append gave it.
            const auto it = object.constFind(field->fieldName());
            if (it != object.constEnd())
                field->setValue(convertMember(*it, field->dataType()));
        }
        // The first row that fails to post ends the transfer. It is cancelled so that the dataset
        // does not stay in append state, and its message is passed on.
        if (!dataset.post()) {
            dataset.cancel();
            ok = false;
            if (error)
                *error = dataset.lastError();
            break;
        }
    }
    dataset.enableControls();
    return ok;
}

// Keeps the rows whose accept field is 1; a null counts as not accepted. A dataset without that
// column is left unchanged.
void TTessilRESTHandler::DeleteNotAccepted(db::Dataset &dataset)
{
    db::Field *accept = dataset.findField(QStringLiteral("accept"));
    if (!accept)
        return;
    dataset.disableControls();
    // Runs backwards because removing a row shifts the numbers of those behind it, and these have
    // been visited by then.
    for (int row = dataset.recordCount(); row >= 1; --row) {
        dataset.setRecNo(row);
        if (accept->isNull() || accept->asInteger() != 1)
            dataset.remove();
    }
    dataset.enableControls();
}

// Replaces the content of the dataset with a list from the server, then drops expired rows and, if
// asked, those not accepted. A failure sets FFatalError, after which further calls return at once
// without a request.
bool TTessilRESTHandler::ListeHolen(db::Dataset &dataset, const QString &address, bool acceptFilter,
                                    const QString &title)
{
    if (FFatalError) {
        // Even when nothing is loaded, the dataset is opened before returning.
        if (!dataset.isActive())
            dataset.open();
        return false;
    }
    dataset.close();
    const HttpResponse response = fetch(address, false);

    // Common way out for errors during the load. It returns false so that callers can write
    // "return fail(...)", and it leaves the dataset open.
    auto fail = [&](const QString &line) {
        FFatalError = true;
        FFehlerMeldungen << line;
        // An empty table rather than half a list.
        if (auto *mem = qobject_cast<db::MemTable *>(&dataset)) {
            mem->emptyTable();
            if (!mem->isActive())
                mem->open();
        } else if (!dataset.isActive()) {
            dataset.open();
        }
        m_request.url.clear();
        return false;
    };

    if (!response.answered || response.status != 200) {
        // With an HTTP status the message shows number and text; without one, as when no answer
        // came, there is only the text.
        if (response.answered && response.status >= 1)
            return fail(QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2, %3")
                            .arg(title)
                            .arg(response.status)
                            .arg(response.statusText));
        return fail(
            QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2").arg(title, response.statusText));
    }
    // FillFromJsonArray appends, so rows of an earlier load have to go first.
    if (auto *mem = qobject_cast<db::MemTable *>(&dataset))
        mem->emptyTable();
    QString error;
    if (!FillFromJsonArray(dataset, response.content, &error))
        return fail(QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2").arg(title, error));

    // The expiry check applies to lists that have both validity columns. An empty gueltigBis means
    // no end; otherwise the row goes once its year has passed, so in 2024 a row with 2023 is
    // removed and one with 2024 stays.
    if (dataset.findField(QStringLiteral("gueltigVon")) && dataset.findField(QStringLiteral("gueltigBis"))) {
        db::Field *bis = dataset.findField(QStringLiteral("gueltigBis"));
        const int year = QDate::currentDate().year();
        dataset.disableControls();
        for (int row = dataset.recordCount(); row >= 1; --row) {
            dataset.setRecNo(row);
            if (!bis->isNull() && !bis->asString().trimmed().isEmpty() && bis->asInteger() < year)
                dataset.remove();
        }
        dataset.enableControls();
    }
    if (acceptFilter)
        DeleteNotAccepted(dataset);
    dataset.first();
    return true;
}

// Posts the master ids and loads the matching detail rows. Errors go to FLetzterFehler without
// setting FFatalError, so one failed report query does not stop the calls that follow.
bool TTessilRESTHandler::ReportDatenHolen(db::Dataset &dataset, const QString &address,
                                          const QString &masterIds, QList<QVariantList> *loaded)
{
    // Cleared first, so that an early return cannot leave rows of a previous call in the list.
    if (loaded)
        loaded->clear();
    auto *mem = qobject_cast<db::MemTable *>(&dataset);
    QString sortOrder;
    // The sort order is taken off while rows are loaded and put back by restoreSort, which
    // therefore has to run on each way out from here on. For other datasets restoreSort does
    // nothing.
    if (mem) {
        mem->emptyTable();
        sortOrder = mem->sortOrder();
        mem->setSortOrder(QString());
    }
    auto restoreSort = [&] {
        if (mem)
            mem->setSortOrder(sortOrder);
    };
    if (FFatalError) {
        restoreSort();
        return false;
    }
    // Only numbers may stand between the brackets.
    static const QRegularExpression ids(QStringLiteral("^\\s*\\d*\\s*(,\\s*\\d+\\s*)*$"));
    // An empty text passes too and is sent as an empty array.
    if (!ids.match(masterIds).hasMatch()) {
        FLetzterFehler =
            QStringLiteral("Ungültige Master-IDs in %1: %2").arg(dataset.objectName(), masterIds);
        restoreSort();
        return false;
    }
    m_request.url = address;
    m_request.method = "POST";
    m_request.hasBody = true;
    // The ids become a JSON array of numbers: "12, 15" is sent as [12,15].
    m_request.body = "[" + QString(masterIds).remove(QLatin1Char(' ')).toLatin1() + "]";
    const HttpResponse response = execute();
    resetRequest(false);
    if (!response.answered || response.status != 200) {
        FLetzterFehler = QStringLiteral("Fehler %1 (%2) in %3 (Master-IDs: %4)")
                             .arg(response.status)
                             .arg(response.statusText, dataset.objectName(), masterIds);
        restoreSort();
        return false;
    }
    if (!dataset.isActive())
        dataset.open();
    if (mem) {
        // A memory table takes the rows in one go, without the events of single appends.
        ReportRowReader reader(*mem);
        QList<QVariantList> rows = reader.read(response.content);
        // The rows are handed to the caller only if the table has accepted them. They are moved,
        // so rows must not be used after this.
        if (mem->loadRows(rows) && loaded)
            *loaded = std::move(rows);
        restoreSort();
        return true;
    }
    const QJsonArray array = QJsonDocument::fromJson(response.content).array();
    dataset.disableControls();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // The row is appended when the first usable value turns up. An element without one
        // therefore leaves no blank row behind.
        bool appended = false;
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            db::Field *field = dataset.field(i);
            if (!field->isDataField())
                continue;
            const QVariant value = reportValue(object.value(field->fieldName()), field->dataType());
            if (!value.isValid())
                continue;
            if (!appended) {
                dataset.append();
                appended = true;
            }
            field->setValue(value);
        }
        if (appended && !dataset.post())
            dataset.cancel();
    }
    dataset.enableControls();
    restoreSort();
    return true;
}

} // namespace rest
