// The two shared transfers of the server client: lists into memory tables and report data.

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"

namespace rest {

namespace {

// "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss", the forms of the server's rows, read without the
// general parser (thousands of rows per answer); invalid for anything else.
QDateTime plainDateTime(const QString &text)
{
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    auto number = [&text](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int y, m, d, h = 0, n = 0, sec = 0;
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || !number(0, 4, y) ||
        !number(5, 2, m) || !number(8, 2, d))
        return QDateTime();
    if (text.size() == 19 &&
        (text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') ||
         text.at(16) != QLatin1Char(':') || !number(11, 2, h) || !number(14, 2, n) || !number(17, 2, sec)))
        return QDateTime();
    const QDate date(y, m, d);
    const QTime time(h, n, sec);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// A JSON member as the field's type wants it; invalid when it does not convert.
QVariant convertMember(const QJsonValue &value, db::FieldType type)
{
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (type) {
    case db::FieldType::Boolean:
        if (value.isBool())
            return value.toBool();
        if (value.isDouble())
            return value.toDouble() != 0;
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc: {
        if (value.isDouble())
            return qint64(value.toDouble());
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case db::FieldType::Float: {
        if (value.isDouble())
            return value.toDouble();
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time: {
        const QString text = value.toString();
        QDateTime dt = plainDateTime(text);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            return QVariant();
        if (type == db::FieldType::Date)
            return dt.date();
        if (type == db::FieldType::Time)
            return dt.time();
        return dt;
    }
    default:
        if (value.isString())
            return value.toString();
        if (value.isDouble()) {
            const double d = value.toDouble();
            return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
        }
        if (value.isBool())
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        // Arrays and objects as their compact JSON text.
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
}

// The types convertMember gives a JSON text as it stands.
bool takesText(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Boolean:
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc:
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time:
        return false;
    default:
        return true;
    }
}

// A member of a report data row: empty texts, values that do not convert (e.g. the date
// 0000-00-00) and day 0 (1899-12-30) or earlier leave the field empty.
QVariant reportValue(const QJsonValue &member, db::FieldType type)
{
    // Only a text can be empty; numbers and truth values always count.
    if (member.isNull() || member.isUndefined() || (member.isString() && member.toString().isEmpty()) ||
        ((member.isArray() || member.isObject()) && member.toVariant().toString().isEmpty()))
        return QVariant();
    const QVariant value = convertMember(member, type);
    if (value.isValid() && (type == db::FieldType::Date || type == db::FieldType::DateTime) &&
        (value.metaType().id() == QMetaType::QDate ? value.toDate() : value.toDateTime().date()) <=
            QDate(1899, 12, 30))
        return QVariant();
    return value;
}

} // namespace

bool TTessilRESTHandler::FillFromJsonArray(db::Dataset &dataset, const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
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
            const auto it = object.constFind(field->fieldName());
            if (it != object.constEnd())
                field->setValue(convertMember(*it, field->dataType()));
        }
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

void TTessilRESTHandler::DeleteNotAccepted(db::Dataset &dataset)
{
    db::Field *accept = dataset.findField(QStringLiteral("accept"));
    if (!accept)
        return;
    dataset.disableControls();
    for (int row = dataset.recordCount(); row >= 1; --row) {
        dataset.setRecNo(row);
        if (accept->isNull() || accept->asInteger() != 1)
            dataset.remove();
    }
    dataset.enableControls();
}

bool TTessilRESTHandler::ListeHolen(db::Dataset &dataset, const QString &address, bool acceptFilter,
                                    const QString &title)
{
    if (FFatalError) {
        if (!dataset.isActive())
            dataset.open();
        return false;
    }
    dataset.close();
    const HttpResponse response = fetch(address, false);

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
        if (response.answered && response.status >= 1)
            return fail(QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2, %3")
                            .arg(title)
                            .arg(response.status)
                            .arg(response.statusText));
        return fail(
            QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2").arg(title, response.statusText));
    }
    if (auto *mem = qobject_cast<db::MemTable *>(&dataset))
        mem->emptyTable();
    QString error;
    if (!FillFromJsonArray(dataset, response.content, &error))
        return fail(QStringLiteral("Fehler beim Laden des Kataloges %1:\r\n%2").arg(title, error));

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

bool TTessilRESTHandler::ReportDatenHolen(db::Dataset &dataset, const QString &address,
                                          const QString &masterIds, QList<QVariantList> *loaded)
{
    if (loaded)
        loaded->clear();
    auto *mem = qobject_cast<db::MemTable *>(&dataset);
    QString sortOrder;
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
    if (!ids.match(masterIds).hasMatch()) {
        FLetzterFehler =
            QStringLiteral("Ungültige Master-IDs in %1: %2").arg(dataset.objectName(), masterIds);
        restoreSort();
        return false;
    }
    m_request.url = address;
    m_request.method = "POST";
    m_request.hasBody = true;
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
    const QJsonArray array = QJsonDocument::fromJson(response.content).array();
    if (!dataset.isActive())
        dataset.open();
    if (mem) {
        // A memory table takes the rows in one go, without the events of single appends.
        struct Member
        {
            const db::Field *field;
            QByteArray key; // names are plain ASCII: looked up without a conversion per row
            bool date;
        };
        std::vector<Member> members;
        for (int i = 0; i < mem->fieldCount(); ++i)
            if (const db::Field *f = mem->field(i); f->isDataField())
                members.push_back({f, f->fieldName().toLatin1(),
                                   f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime});
        // Each value as the field stores it, so that the table takes the row as it stands; one
        // that does not convert is left for the table to refuse.
        auto stored = [](const db::Field *field, QVariant &&value) {
            QVariant typed;
            return field->convert(value, typed) ? typed : std::move(value);
        };
        QList<QVariantList> rows;
        rows.reserve(array.size());
        // Dates repeat across rows; each local date-time costs a look at the time zone.
        QHash<QString, QVariant> dates;
        for (const QJsonValue &element : array) {
            const QJsonObject object = element.toObject();
            QVariantList row(qsizetype(members.size()));
            bool any = false;
            for (size_t k = 0; k < members.size(); ++k) {
                const Member &m = members[k];
                const auto member = object.constFind(QLatin1StringView(m.key));
                if (member == object.constEnd())
                    continue;
                QVariant value;
                bool typed = false;
                if (member->isString()) {
                    // The text once: every toString() converts the member's stored text anew.
                    const QString text = member->toString();
                    if (text.isEmpty())
                        continue;
                    if (m.date) {
                        // kept as stored: a valid date stays valid
                        const auto known = dates.constFind(text);
                        value = known != dates.constEnd()
                                    ? *known
                                    : *dates.insert(text, stored(m.field, reportValue(*member, m.field->dataType())));
                        typed = true;
                    } else {
                        value = takesText(m.field->dataType()) ? QVariant(text)
                                                               : reportValue(*member, m.field->dataType());
                    }
                } else {
                    value = reportValue(*member, m.field->dataType());
                }
                if (value.isValid()) {
                    row[qsizetype(k)] = typed ? std::move(value) : stored(m.field, std::move(value));
                    any = true;
                }
            }
            if (any)
                rows.append(std::move(row));
        }
        if (mem->loadRows(rows) && loaded)
            *loaded = std::move(rows);
        restoreSort();
        return true;
    }
    dataset.disableControls();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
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
