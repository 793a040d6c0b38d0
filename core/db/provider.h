#pragma once

// The provider module: the program's one school connection `conTessil` with its connector,
// the place of the administration-server client, the SQL adjustment per database kind and
// guarded open/execute operations that log failures in LastSQLError instead of raising.

#include <QString>
#include <functional>
#include <memory>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/providertype.h"

class TTessilConnector;

namespace db {
class Dataset;
class Query;
} // namespace db

enum TCommitType { CT_COMMIT, CT_COMMITRETAINING };

// The administration-server client as this module sees it. core/rest installs a factory
// (TdmProvider::setServerClientFactory); without one the module runs without a client.
class ProviderServerClient
{
public:
    virtual ~ProviderServerClient() = default;
    virtual void setServer(const QString &url) = 0;
    virtual void setSchema(const QString &schema) = 0;
    virtual void setProxyData(const QString &host, const QString &user, int port,
                              const QString &password) = 0;
};

class TdmProvider
{
public:
    TdmProvider();
    ~TdmProvider();
    TdmProvider(const TdmProvider &) = delete;
    TdmProvider &operator=(const TdmProvider &) = delete;

    db::Connection conTessil;
    db::Connection conTest; // MariaDB checks as the database root user

    TTessilConnector *TessilConnector() const { return m_connector.get(); }
    ProviderServerClient *ServerClient() const { return m_serverClient.get(); }

    db::Connection *CurrentConnection = nullptr;
    QString LastSQLError;
    TCommitType CommitType = CT_COMMIT;

    // After every successful connect of conTessil: the server client learns server and schema.
    void conTessilAfterConnect();

    // The student list ("Schueler") or teacher list ("K_Lehrer") statement adjusted to the
    // database kind; creates the fields the adjustment needs on the data set (closed first).
    QString AbfrageAnProvIDerAnpassen(const QString &sql, const QString &table, db::Dataset *dataset);

    std::unique_ptr<db::Query> GetDataset(db::Connection *connection = nullptr);
    std::unique_ptr<db::Query> GetDataset(const QString &sql, db::Connection *connection = nullptr);
    bool SafeSQL_Open(db::Query *query);
    bool SafeSQL_Open(db::Query *query, const QString &sql);
    bool SafeSQL_Execute(db::Query *query, bool startTransaction, bool commit);
    bool SafeSQL_Execute(const QString &sql, bool startTransaction, bool commit);

    bool StArtTransaction(bool commitFirst, db::Connection *connection = nullptr);
    bool CommitTransaction(db::Connection *connection = nullptr);
    bool RollbackTransaction(db::Connection *connection = nullptr);

    void ClearSQLErrors() { LastSQLError.clear(); }
    void SetCurrentConnection_Tessil() { CurrentConnection = &conTessil; }

    using ServerClientFactory = std::function<std::unique_ptr<ProviderServerClient>()>;
    static void setServerClientFactory(ServerClientFactory factory);

private:
    void logError(const QString &operation, const QString &message);

    std::unique_ptr<TTessilConnector> m_connector;
    std::unique_ptr<ProviderServerClient> m_serverClient;
};

// The one program-wide instance, made right after the main window.
extern TdmProvider *dmProvider;
TdmProvider *createDmProvider();
void destroyDmProvider();

// Frees a field of that name, then creates a 32-bit integer field (type integer) or a
// wide-memo field (any other type) of the given kind.
db::Field *FeldAnlegen(const QString &fieldName, db::Dataset *dataset, db::FieldKind kind,
                       db::FieldType type);

// Query helpers shared by many forms.
void QueryNeuOeffnen(db::Query *query);
void QueryNeuLaden(db::Query *query);
void QuerySQLSetzen(db::Query *query, const QString &sql);
QString QuerySQLHolen(const db::Query *query);

// A parameter of a query addressed by its position in the SQL text, as the forms set it
// before re-opening the query. Not valid for a position the query does not have.
class TQueryParam
{
public:
    TQueryParam() = default;
    TQueryParam(db::Query *query, const QString &name) : m_query(query), m_name(name) {}
    bool isValid() const { return m_query != nullptr; }
    QString Name() const { return m_name; }
    QVariant Value() const;
    void setValue(const QVariant &value);

private:
    db::Query *m_query = nullptr;
    QString m_name;
};
TQueryParam QueryParam(db::Query *query, int index);
void PostWennBearbeitet(db::Dataset *dataset);
void AppendItemWithChar(const QString &text, QString &list, QChar character); // defined in core/util
void AppendWithSeparator(QString &list, QChar character, const QString &text);
// Shows the data-protection notice in a plain message box; true.
bool DatenschutzHinweisZeigen();
// Start flag, set by the program start before the first form and never cleared: while set, the
// notice is a plain message (no symbol) rather than the program's information box.
extern bool DatenschutzHinweisStartflag;
extern const char *const DatenschutzHinweisText;
