#pragma once

// A data set on SQL: ":Name" parameters, rows fetched into memory on open, posts written
// through generated (or given) INSERT/UPDATE/DELETE statements with bound values.

#include <memory>

#include "core/db/dataset.h"

namespace db {

class Connection;
struct QueryPrivate;

class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(Connection *connection, QObject *parent = nullptr);
    ~Query() override;

    Connection *connection() const;
    void setConnection(Connection *connection); // closes the query

    QString sql() const;
    void setSql(const QString &sql); // closes the query; parameter values of the same names stay
    QStringList paramNames() const;
    void setParam(const QString &name, const QVariant &value); // name without colon, any case
    QVariant param(const QString &name) const;
    void clearParams();
    // Off: the text is taken as it stands, ":Name" is not read as a parameter, and the values
    // of its "?" placeholders come from setPositionalParams (bound when the query opens).
    bool paramCheck() const;
    void setParamCheck(bool on); // closes the query
    QVariantList positionalParams() const;
    void setPositionalParams(const QVariantList &values);

    // Where posts go. Empty: the table of the result's columns, or the single table after FROM.
    QString updateTable() const;
    void setUpdateTable(const QString &table);
    // ";"-list of key columns; empty: the primary key that the database reports, else "ID".
    QString keyFields() const;
    void setKeyFields(const QString &fields);
    // Statements for queries over joins. ":Field" binds the new value, ":OLD_Field" the value
    // the row had before the edit.
    void setInsertSql(const QString &sql);
    void setModifySql(const QString &sql);
    void setDeleteSql(const QString &sql);
    void setRefreshSql(const QString &sql); // also run after every post when set
    QString insertSql() const;
    QString modifySql() const;
    QString deleteSql() const;
    QString refreshSql() const;
    // UPDATE names only the fields changed by the edit.
    bool updateChangedFieldsOnly() const;
    void setUpdateChangedFieldsOnly(bool on);
    // Before an edit is written, the row is read again (through the refresh statement when there is
    // one, else through the query's own narrowed to the key): what
    // another session stored meanwhile in a field this edit left alone is taken over, so that the
    // UPDATE does not put the values back as they were read. A field both changed refuses the post
    // with a message naming it (the edit stays; posting again writes this edit's value). The
    // fields of `ownFields` (stamps such as the time of the change) are this edit's in any case.
    void setMergeChangesMeanwhile(bool on, const QStringList &ownFields = {});

    // Runs the SQL as a statement without rows (parameters bound).
    bool execSql(qint64 *affectedRows = nullptr);
    // Reads the current record again from the database.
    bool refreshRecord();
    // Reads all rows again and stays on the record with the same key.
    bool refresh();

protected:
    bool internalOpen() override;
    void internalClose() override;
    bool internalPost(bool inserting) override;
    bool writesColumns() const override { return true; }
    bool internalDelete() override;
    bool internalCanModify() const override;
    bool internalMasterChanged() override;

private:
    bool mapColumns(const Statement &st, QList<Field *> &unknownType);
    bool prepareWrite();
    bool runExplicit(const QString &sql, bool inserting, bool checkAffected);
    bool mergeChangesMeanwhile();
    // The statement that reads the row of these values again (the refresh statement, else the
    // query's own narrowed to the key), with its parameters; empty with the error set.
    QString rowSql(const QVariantList &row, QVariantMap &params);
    bool takeBackKey(qint64 lastId);
    bool readRow(const QString &sql, const QVariantMap &params, QVariantList &values, bool &found);
    std::unique_ptr<QueryPrivate> d;
};

} // namespace db
