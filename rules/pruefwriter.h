#pragma once

// Where the promotion engine's changing statements go. The engine hands every statement with
// its bound values to a writer and brackets the statements of one student, so they land
// together or not at all. The SQL writer runs them through the transaction handler inside one
// transaction per student; the recording writer keeps them for tests and benchmarks.

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

class TTransactionHandler;

namespace db {
class Connection;
class Transaction;
} // namespace db

namespace rules {

class TPruefWriter
{
public:
    virtual ~TPruefWriter() = default;
    // Before the first statement of a student.
    virtual bool Beginnen() = 0;
    // One statement with "?" placeholders and its values in order.
    virtual bool Ausfuehren(const QString &sql, const QVariantList &params) = 0;
    // After the last statement of a student: keep everything.
    virtual bool Abschliessen() = 0;
    // After a failure: drop every statement since Beginnen.
    virtual void Verwerfen() = 0;
    // The database's text of the last failure.
    virtual QString Fehlertext() const = 0;
};

// Writes through TTransactionHandler::DoExecute. When the connection is already inside a
// transaction (a caller's trial run that rolls back at the end), each student gets a savepoint.
class TSqlPruefWriter : public TPruefWriter
{
public:
    explicit TSqlPruefWriter(db::Connection *connection);
    ~TSqlPruefWriter() override;

    bool Beginnen() override;
    bool Ausfuehren(const QString &sql, const QVariantList &params) override;
    bool Abschliessen() override;
    void Verwerfen() override;
    QString Fehlertext() const override { return m_fehler; }

private:
    db::Connection *m_connection;
    std::unique_ptr<TTransactionHandler> m_handler;
    bool m_offen = false;
    bool m_savepoint = false;
    QString m_fehler;
};

// Keeps the statements; writes nothing. A statement containing FehlerBei fails (tests).
class TAufzeichnenderPruefWriter : public TPruefWriter
{
public:
    struct Anweisung
    {
        QString sql;
        QVariantList params;
    };

    bool Beginnen() override;
    bool Ausfuehren(const QString &sql, const QVariantList &params) override;
    bool Abschliessen() override;
    void Verwerfen() override;
    QString Fehlertext() const override { return m_fehler; }

    // Statements kept (those of dropped students are removed again).
    std::vector<Anweisung> Anweisungen;
    QString FehlerBei;

private:
    size_t m_start = 0;
    QString m_fehler;
};

} // namespace rules
