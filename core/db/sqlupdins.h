#pragma once

// Builds and runs one INSERT or UPDATE of column/value pairs through the transaction
// handler. Values are plain values (never quoted SQL literals): they are bound as
// parameters. Column and table names must come from the program.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "core/db/providertype.h"

namespace db {
class Connection;
}

enum TSQLUpdateMode { uiUpdate, uiInsert, uiUnknown };

class TSQLUpdIns
{
public:
    TSQLUpdIns();
    ~TSQLUpdIns();
    TSQLUpdIns(const TSQLUpdIns &) = delete;
    TSQLUpdIns &operator=(const TSQLUpdIns &) = delete;

    void setConnection(db::Connection *connection);
    db::Connection *Connection() const { return m_connection; }

    QString TableName;
    QString IDField; // empty when the caller supplies the key itself
    TSQLUpdateMode DefaultMode = uiUpdate;

    // A complete SELECT; when set, a row decides for UPDATE, no row for INSERT.
    void setExistCondition(const QString &select, const QVariantMap &params = {});
    const QString &ExistCondition() const { return m_existCondition; }
    // WHERE condition of the UPDATE without the keyword, with ":Name" parameters.
    void setUpdateCondition(const QString &condition, const QVariantMap &params = {});
    const QString &UpdateCondition() const { return m_updateCondition; }

    // An invalid value or an empty text is stored as NULL.
    void Add(const QString &column, const QVariant &value);
    void AddIns(const QString &column, const QVariant &value);
    bool Execute();
    void Reset();
    // First row of the SELECT as texts joined by ";", empty when there is no row.
    QString ExistingRecord(const QString &select, const QVariantMap &params = {});
    bool DoAction() const { return !m_update.isEmpty(); }

    qint64 NewID = 0;
    QString ErrorMessage;
    QString SQLText;

    // Column lists as the statement spells them (for messages and tests).
    QString Fieldnames() const;
    QString UpdateList() const;

private:
    struct Pair
    {
        QString column;
        QVariant value;
    };
    bool runInsert();
    bool runUpdate(qint64 &affected);
    bool fail(const QString &message);

    db::Connection *m_connection = nullptr;
    TDBProviderType m_kind = dbpAccess;
    QList<Pair> m_update;
    QList<Pair> m_insert;
    QString m_existCondition;
    QVariantMap m_existParams;
    QString m_updateCondition;
    QVariantMap m_updateParams;
    QString m_badName;
};

extern TSQLUpdIns *SQLUpdIns;
TSQLUpdIns *createSQLUpdIns();
void destroySQLUpdIns();
