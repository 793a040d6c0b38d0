/*
 * Collects column/value pairs and runs them with bound parameters as an INSERT, an UPDATE, or an
 * UPDATE followed by an INSERT when no row matched. Callers set connection, table and conditions,
 * add pairs and call Execute, which picks the mode and lends its connection to the shared
 * TransactionHandler for the run. Add feeds both pair lists and AddIns only the insert list, so
 * the same calls serve either outcome. A run empties the pairs, while conditions and key field
 * stay until they are set anew or Reset.
 */
#include "core/db/sqlupdins.h"

#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/util/startmodules.h"

TSQLUpdIns *SQLUpdIns = nullptr;

TSQLUpdIns *createSQLUpdIns()
{
    if (!SQLUpdIns)
        SQLUpdIns = new TSQLUpdIns;
    return SQLUpdIns;
}

void destroySQLUpdIns()
{
    delete SQLUpdIns;
    SQLUpdIns = nullptr;
}

TESSIL_START_MODULE("uSQLUpdIns_Unidac", [] { createSQLUpdIns(); }, destroySQLUpdIns);

namespace {

// An invalid QVariant is bound as NULL. Only a text of length zero is turned into one: a text of
// blanks, a 0 or a false keeps its value.
QVariant storedValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// Parameter names of the builder's own values; the conditions use the caller's names.
QString valueParam(int i)
{
    return QStringLiteral("_v%1").arg(i);
}

} // namespace

TSQLUpdIns::TSQLUpdIns() = default;
TSQLUpdIns::~TSQLUpdIns() = default;

void TSQLUpdIns::setConnection(db::Connection *connection)
{
    m_connection = connection;
    // The provider type only decides how Fieldnames spells the columns.
    m_kind = GetDBProviderType(connection);
}

void TSQLUpdIns::setExistCondition(const QString &select, const QVariantMap &params)
{
    m_existCondition = select;
    m_existParams = params;
}

void TSQLUpdIns::setUpdateCondition(const QString &condition, const QVariantMap &params)
{
    m_updateCondition = condition;
    m_updateParams = params;
}

void TSQLUpdIns::Add(const QString &column, const QVariant &value)
{
    // A bad name is only remembered here, and the pair is still added; Execute then refuses the
    // whole run. With several bad names the last one is reported.
    if (!IsSqlIdentifier(column))
        m_badName = column;
    m_update.append({column, storedValue(value)});
    AddIns(column, value);
}

void TSQLUpdIns::AddIns(const QString &column, const QVariant &value)
{
    if (!IsSqlIdentifier(column))
        m_badName = column;
    m_insert.append({column, storedValue(value)});
}

QString TSQLUpdIns::Fieldnames() const
{
    QStringList names;
    for (const Pair &p : m_insert)
        names << (m_kind == dbpAccess ? u'[' + p.column + u']' : p.column);
    return names.join(u',');
}

QString TSQLUpdIns::UpdateList() const
{
    QStringList parts;
    // The index in the list names the parameter, and runUpdate binds by the same index. Columns
    // Name and Ort give "Name=:_v0,Ort=:_v1".
    for (int i = 0; i < m_update.size(); ++i)
        parts << m_update[i].column + QStringLiteral("=:") + valueParam(i);
    return parts.join(u',');
}

// TableName, DefaultMode, the connection and the results of the last run (NewID, ErrorMessage,
// SQLText) are left as they are.
void TSQLUpdIns::Reset()
{
    m_update.clear();
    m_insert.clear();
    m_existCondition.clear();
    m_existParams.clear();
    m_updateCondition.clear();
    m_updateParams.clear();
    m_badName.clear();
    IDField.clear();
}

QString TSQLUpdIns::ExistingRecord(const QString &select, const QVariantMap &params)
{
    if (!m_connection)
        return {};
    db::ResultSet rs;
    if (!m_connection->select(select, rs, params) || rs.rows.isEmpty())
        return {};
    QStringList texts;
    for (const QVariant &v : rs.rows.first())
        texts << v.toString();
    return texts.join(u';');
}

bool TSQLUpdIns::fail(const QString &message)
{
    ErrorMessage = message;
    return false;
}

bool TSQLUpdIns::runInsert()
{
    if (!IDField.isEmpty()) {
        // GetNextID writes its error straight into ErrorMessage and returns 0 on failure, so no
        // further message is set here.
        NewID = GetNextID(m_connection, TableName, IDField, &ErrorMessage);
        if (NewID <= 0)
            return false;
        bool present = false;
        // A key column the caller added itself, in whatever case, gets the new number in place;
        // otherwise the column would be named twice in the INSERT.
        for (Pair &p : m_insert) {
            if (p.column.compare(IDField, Qt::CaseInsensitive) == 0) {
                p.value = NewID;
                present = true;
            }
        }
        if (!present)
            m_insert.append({IDField, NewID});
    }
    QStringList placeholders;
    for (int i = 0; i < m_insert.size(); ++i)
        placeholders << u':' + valueParam(i);
    SQLText = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(TableName, Fieldnames(), placeholders.join(u','));
    // The lambda reads m_insert when called, so the second attempt binds the new key while SQLText
    // stays the same.
    auto params = [&] {
        QVariantMap map;
        for (int i = 0; i < m_insert.size(); ++i)
            map.insert(valueParam(i), m_insert[i].value);
        return map;
    };
    qint64 affected = 0;
    if (TransactionHandler->DoExecute(SQLText, affected, params()))
        return true;
    // Keys by highest value plus one collide when two clients insert at once: one more try.
    if (!IDField.isEmpty() && TransactionHandler->LastError().isDuplicateKey()) {
        // The error of this second lookup stays local, since the message reported at the end comes
        // from the handler.
        QString error;
        const qint64 fresh = GetNextID(m_connection, TableName, IDField, &error);
        if (fresh > 0) {
            NewID = fresh;
            for (Pair &p : m_insert) {
                if (p.column.compare(IDField, Qt::CaseInsensitive) == 0)
                    p.value = NewID;
            }
            if (TransactionHandler->DoExecute(SQLText, affected, params()))
                return true;
        }
    }
    return fail(TransactionHandler->MessageText());
}

bool TSQLUpdIns::runUpdate(qint64 &affected)
{
    if (m_updateCondition.trimmed().isEmpty())
        return fail(
            QStringLiteral("Für die Änderung in \"%1\" ist keine Bedingung angegeben.").arg(TableName));
    SQLText = QStringLiteral("update %1 set %2 where %3").arg(TableName, UpdateList(), m_updateCondition);
    // The SET values are inserted over the condition's parameters, so a condition must not use
    // names of the form "_v0" itself.
    QVariantMap params = m_updateParams;
    for (int i = 0; i < m_update.size(); ++i)
        params.insert(valueParam(i), m_update[i].value);
    affected = 0;
    if (TransactionHandler->DoExecute(SQLText, affected, params))
        return true;
    return fail(TransactionHandler->MessageText());
}

bool TSQLUpdIns::Execute()
{
    ErrorMessage.clear();
    // The exist condition overrides the mode for this call only. Starting from uiUnknown, a
    // successful run writes its finding back to DefaultMode.
    TSQLUpdateMode mode = DefaultMode;
    NewID = 0;
    bool result = false;
    if (!TransactionHandler) {
        fail(QStringLiteral("Es gibt keinen Transaktions-Handler."));
    } else if (!m_connection) {
        fail(QStringLiteral("Es ist keine Datenbankverbindung gesetzt."));
    } else if (!m_badName.isEmpty() || !IsSqlIdentifier(TableName) ||
               (!IDField.isEmpty() && !IsSqlIdentifier(IDField))) {
        fail(QStringLiteral("Ungültiger Tabellen- oder Feldname: %1")
                 .arg(m_badName.isEmpty() ? TableName + u'.' + IDField : m_badName));
    } else {
        // statements run on the builder's connection; the handler's own binding is restored after
        db::Connection *handlerConnection = TransactionHandler->Connection();
        // No branch below returns early, so the handler gets its former connection back after a
        // failed statement too.
        TransactionHandler->setConnection(m_connection);
        if (!m_existCondition.isEmpty())
            mode = ExistingRecord(m_existCondition, m_existParams).isEmpty() ? uiInsert : uiUpdate;
        qint64 affected = 0;
        // A mode whose pair list is empty runs nothing and yields false with an empty
        // ErrorMessage.
        if (mode == uiInsert && !m_insert.isEmpty()) {
            result = runInsert();
        } else if (mode == uiUpdate && !m_update.isEmpty()) {
            result = runUpdate(affected);
        } else if (mode == uiUnknown) {
            // Matched rows decide (an UPDATE that finds its row but changes nothing counts);
            // a failing UPDATE is a failure, not a cue to insert a second row.
            bool updateFailed = false;
            // If the UPDATE matches 0 rows, the INSERT follows and DefaultMode becomes uiInsert,
            // so the next Execute without an exist condition inserts directly. An UPDATE that
            // matches 1 row sets uiUpdate in the same way.
            if (!m_update.isEmpty()) {
                if (runUpdate(affected)) {
                    if (affected > 0) {
                        DefaultMode = uiUpdate;
                        result = true;
                    }
                } else {
                    updateFailed = true;
                }
            }
            if (!result && !updateFailed && !m_insert.isEmpty()) {
                result = runInsert();
                if (result)
                    DefaultMode = uiInsert;
            }
        }
        TransactionHandler->setConnection(handlerConnection);
    }
    // The pairs go after a failed run as well, so a caller that wants to repeat it has to add them
    // again.
    m_update.clear();
    m_insert.clear();
    m_badName.clear();
    return result;
}
