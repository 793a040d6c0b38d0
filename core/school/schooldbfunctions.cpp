/*
 * Gives rows without a GU_ID a new one and adapts two export helpers to datasets. GUIDsFuellen
 * collects the IDs first and then updates row by row through a transaction handler bound to the
 * same connection. The export overloads look up the field and pass its value to the variants that
 * work without a dataset.
 */
#include "schooldbfunctions.h"

#include <QRegularExpression>
#include <QVariant>
#include <memory>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/transactionhandler.h"

bool GUIDsFuellen(db::Connection &connection, const QString &tableName)
{
    // The name goes into the statement text: only a plain identifier is accepted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(tableName).hasMatch() || !connection.isOpen()) {
        return false;
    }
    db::ResultSet rows;
    if (!connection.select(QStringLiteral("select ID from %1 where GU_ID is null").arg(tableName), rows)) {
        return false;
    }
    // The shared handler runs the updates when it works on this connection (or on none yet);
    // bound to another database it must not receive them.
    TTransactionHandler *handler = TransactionHandler;
    std::unique_ptr<TTransactionHandler> own;
    // A shared handler without a connection is bound to this one and stays bound after the return.
    if (handler && !handler->Connection()) {
        handler->setConnection(&connection);
    }
    if (!handler || handler->Connection() != &connection) {
        // Owned by this function, so the private handler ends with it.
        own = std::make_unique<TTransactionHandler>();
        own->setConnection(&connection);
        handler = own.get();
    }
    const QString update = QStringLiteral("update %1 set GU_ID=:GUID where ID=:ID").arg(tableName);
    for (const QVariantList &row : rows.rows) {
        if (row.isEmpty()) {
            return false;
        }
        const QVariantMap params{{QStringLiteral("GUID"), NeueGUID()}, {QStringLiteral("ID"), row.at(0)}};
        // The first failure ends the run. A repeated call selects only rows whose GU_ID is still
        // null.
        if (!handler->DoExecute(update, params)) {
            return false;
        }
    }
    return true;
}

void ExportFeldwertFormatieren(const db::Dataset &query, const QString &fieldName, QChar typeLetter,
                               QString &text, int start, int length, const TExportEinstellungen &settings)
{
    const db::Field *field = query.findField(fieldName);
    if (!field) {
        // An unknown field exports as empty text, not as the caller's old content.
        text.clear();
        return;
    }
    ExportFeldwertFormatieren(field->value(), fieldName, typeLetter, text, start, length, settings);
}

bool ExportPlatzhalterErsetzen(QString &condition, const QString &fieldName, const db::Dataset &query,
                               int sectionsPerYear, int gradeChangesPerYear, const QString &schoolNumber,
                               int number, int section, int schoolYear)
{
    const db::Field *field = query.findField(fieldName);
    // An unknown field does not stop the replacement: it goes on with an invalid value and the
    // kind Sonstig.
    QVariant value;
    ExportFeldArt kind = ExportFeldArt::Sonstig;
    if (field) {
        value = field->value();
        if (db::isTextType(field->dataType())) {
            kind = ExportFeldArt::Text;
        } else if (db::isNumericType(field->dataType())) {
            kind = ExportFeldArt::Zahl;
        }
    }
    return ExportPlatzhalterErsetzen(condition, value, kind, sectionsPerYear, gradeChangesPerYear,
                                     schoolNumber, number, section, schoolYear);
}
