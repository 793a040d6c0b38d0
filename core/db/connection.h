#pragma once

// One open school database of one kind. The rest of the program talks to this class
// only; the drivers behind it (SQLite/SQLCipher, MariaDB, ODBC) stay private.
//
// Values always travel as bound parameters: "?" positional or ":Name" named
// placeholders (named ones are rewritten for drivers that lack them).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace db {

enum class DriverKind { None, SQLite, MariaDB, ODBC };

struct ConnectionParams
{
    DriverKind kind = DriverKind::None;
    QString database; // file path (SQLite, Access) or schema name (MariaDB, SQL Server)
    QString server;   // host (MariaDB, SQL Server)
    int port = 0;
    QString socket; // MariaDB: local socket, used instead of host/port when set
    QString user;
    QString password;
    QString encryptionKey; // SQLite: SQLCipher key; empty opens a plain file
    QString odbcDriver;    // ODBC: driver name or path; empty: chosen from the file extension
    bool readOnly = false;
    QVariantMap options; // driver specific extras
};

// Field types as the data sets see them.
enum class FieldType {
    Unknown,
    Boolean,
    SmallInt,
    Integer,
    LargeInt,
    AutoInc,
    Float,
    Date,
    Time,
    DateTime,
    String,   // sized text
    WideMemo, // unsized text
    Blob
};

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for String, 0 when unknown
    bool nullable = true;
    bool primaryKey = false;
    bool autoIncrement = false;
    QString table; // origin table when the driver knows it
};

struct DbError
{
    int code = 0;     // native error number (MariaDB errno, SQLite extended code, ODBC native)
    QString sqlState; // five characters when the driver tells it
    QString message;  // the driver's text
    DriverKind driver = DriverKind::None; // which driver's numbering `code` follows
    bool isDuplicateKey() const;
    // The session to the database server is gone (server down, restarted, connection ended).
    bool isConnectionLoss() const;
    bool isEmpty() const { return message.isEmpty() && code == 0; }
};

// A prepared statement, reusable: bind, exec, read rows, reset, bind again.
class Statement
{
public:
    virtual ~Statement() = default;
    virtual int parameterCount() const = 0;
    virtual void bind(int index, const QVariant &value) = 0;           // 0-based
    virtual void bind(const QString &name, const QVariant &value) = 0; // without the colon
    void bindAll(const QVariantList &values);
    virtual bool exec() = 0; // runs; rows of a SELECT are then read with next()
    virtual bool next() = 0; // advances to the next row; false at the end or on error
    virtual int columnCount() const = 0;
    virtual ColumnInfo column(int index) const = 0;
    virtual QVariant value(int index) const = 0; // NULL is an invalid QVariant; column().type tells the type
    // value(index).toString() without the value in between (a null string for NULL); texts that
    // recur (one letter, two digits) may share one buffer.
    virtual QString text(int index) const = 0;
    // text(index) of a column declared as text: a driver whose such columns store nothing but texts
    // (or NULL) may skip asking the value's kind. Other columns as text().
    virtual QString storedText(int index) const = 0;
    // An integer column's value as value() would give it, without the variant in between: true
    // where the driver holds an integer of an integer column; otherwise false, and the caller reads
    // value() (NULL, other types, drivers that do not tell).
    virtual bool integer(int index, qint64 &out) const = 0;
    // Appends value(columns[i]) for i < count, NULL where columns[i] < 0: a driver may make them
    // in their places in the row.
    virtual void appendValues(QVariantList &row, const int *columns, int count) const
    {
        for (int i = 0; i < count; ++i)
            if (columns[i] < 0)
                row.emplaceBack();
            else
                row.emplaceBack(value(columns[i]));
    }
    virtual qint64 affectedRows() const = 0; // matched rows for UPDATE on MariaDB (CLIENT_FOUND_ROWS)
    virtual qint64 lastInsertId() const = 0;
    virtual void reset() = 0; // ready for new bindings and another exec()
    virtual const DbError &error() const = 0;
};

// Rows of a finished SELECT, fetched into memory.
struct ResultSet
{
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
    int indexOf(const QString &column) const; // case-insensitive, -1 when absent
};

class Driver;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const ConnectionParams &params);
    void close();
    bool isOpen() const;
    DriverKind kind() const;
    const ConnectionParams &params() const;

    std::unique_ptr<Statement> prepare(const QString &sql);
    // `lastInsertId`: the key an INSERT gave (the kept statement serves inserts too).
    bool execute(const QString &sql, const QVariantList &params = {}, qint64 *affectedRows = nullptr,
                 qint64 *lastInsertId = nullptr);
    bool execute(const QString &sql, const QVariantMap &params, qint64 *affectedRows = nullptr);
    bool select(const QString &sql, ResultSet &out, const QVariantList &params = {});
    bool select(const QString &sql, ResultSet &out, const QVariantMap &params);
    QVariant scalar(const QString &sql, const QVariantList &params = {}); // invalid on error or no row
    // The rows of a SELECT handed to eachRow one by one as the statement stands on them (read with
    // value() or text()), without a result set in between. Kept as select keeps its statements; a
    // kept one that fails before its first row is tried once more, fresh.
    bool forEachRow(const QString &sql, const QVariantList &params,
                    const std::function<void(const Statement &row)> &eachRow);
    // The rows of a statement over tables that seldom change (a catalogue), kept by its text until a
    // row of the database may have changed, by this session or another; kinds that cannot tell
    // (MariaDB, ODBC) read every time.
    bool selectCatalogue(const QString &sql, ResultSet &out);

    bool begin();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    QStringList tables();
    QList<ColumnInfo> columns(const QString &table);

    // Called once before the session ends (close, reopen, destruction), so that holders of
    // prepared statements let them go while the driver still lives. Returns an id for removal.
    int addCloseHook(std::function<void()> hook);
    void removeCloseHook(int id);
    // Changes whenever a kept prepared statement's column list may no longer hold. 0 on SQLite and
    // MariaDB, whose statements read their column list again after a schema change (also by
    // another session); -1: this kind cannot tell, do not keep statements across opens.
    qint64 schemaStamp();

    // Runs `hook` once, before the next statement of this connection that may change data (a
    // savepoint set only when a line writes); when it returns false, that statement fails with
    // the error the hook left. An empty hook takes a waiting one back. False, and nothing
    // waits, when this kind cannot tell which statements write: the caller then acts at once.
    bool setBeforeWrite(std::function<bool()> hook);

    const DbError &lastError() const;
    QString lastErrorText() const { return lastError().message; }

private:
    friend class StatementCache;
    friend class ReadBracket;
    // How a statement's rows are used: `Rows` reads them through the column list it was prepared
    // with, `NoRows` (execute) never looks at them.
    enum class Use { Rows, NoRows };
    // The statement for select, execute and scalar: a kept one (its caller resets it after use),
    // else a fresh one in `fresh`. Statements of execute are kept always on kinds that can tell a
    // schema change, those that read rows only while a StatementCache lives. `reused`: prepared by
    // an earlier call.
    // A kept statement is handed out reset (its last user reset it). `kept` tells releaseStatement
    // that it came from the cache and when: while nothing left the cache since, it is still there
    // and need not be looked up by its text again.
    struct KeptRef
    {
        bool kept = false;
        quint64 epoch = 0; // m_cacheEpoch when handed out
    };
    Statement *statementFor(const QString &sql, Use use, std::unique_ptr<Statement> &fresh,
                            bool *reused = nullptr, KeptRef *kept = nullptr);
    bool keepsStatements() const;
    void dropReadingStatements();
    // read(statement, again) reads the rows of the statement for sql; again false: no second try.
    template <typename Read> bool readRows(const QString &sql, Read read);
    template <typename Binder> bool selectRows(const QString &sql, ResultSet &out, Binder bindValues);
    void releaseStatement(const QString &sql, Statement *st, bool ok, const KeptRef &kept);

    std::unique_ptr<Driver> d;
    ConnectionParams m_params;
    DbError m_error;
    DbError m_noDriver;
    std::map<int, std::function<void()>> m_closeHooks;
    std::map<int, std::function<void()>> *m_closingHooks = nullptr; // those of a close under way
    int m_nextHook = 0;
    int m_cacheUsers = 0;
    qint64 m_cacheStamp = -1;
    struct Kept
    {
        std::unique_ptr<Statement> statement;
        quint64 lastUse = 0;
        Use use = Use::NoRows;
    };
    quint64 m_useCounter = 0;
    quint64 m_cacheEpoch = 0; // counts removals from m_cached
    std::unordered_map<QString, Kept> m_cached;
    static constexpr size_t kMaxCatalogues = 32;
    qint64 m_catalogueVersion = -1;
    std::unordered_map<QString, ResultSet> m_catalogues;
    // A read of one row left standing: SQLite keeps the file's shared lock while a statement stands
    // on a row. m_readTurn numbers the bracket that holds it (0: none does).
    std::unique_ptr<Statement> m_readHold;
    quint64 m_readTurn = 0;
    quint64 m_readTurns = 0;
    void endReadHold();
};

// On SQLite, while one lives outside a transaction, the connection's statements read the file
// under one shared lock instead of each taking and giving it back (system calls on every
// statement), and all see the file as the first found it. Other sessions cannot commit meanwhile,
// so it goes only around reads: nothing written and no dialog until it ends. Writes would still
// commit as they run. One made while another holds joins it. Other kinds read as before.
class ReadBracket
{
public:
    explicit ReadBracket(Connection *connection); // none: nothing held
    ~ReadBracket();
    ReadBracket(const ReadBracket &) = delete;
    ReadBracket &operator=(const ReadBracket &) = delete;
    // The statements after it lock on their own again, also those of a bracket this one joined:
    // before a write or a dialog.
    void end();

private:
    Connection *m_connection;
    quint64 m_turn = 0; // the hold this one took, 0 when it joined or took none
};

// While one lives, select and scalar of the connection keep their prepared statements by SQL
// text, as execute does always, so that a run over many students prepares each statement once
// instead of once per student. Nests; the last one to go lets the reading statements go. Kinds that
// cannot tell a schema change (schemaStamp -1) keep nothing. At most kMaxStatements are kept (the
// one used longest ago goes first). Closing the connection ends the cache (also when the
// connection goes first).
class StatementCache
{
public:
    static constexpr size_t kMaxStatements = 64;

    explicit StatementCache(Connection &connection);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;
    // False once its connection closed (or went).
    bool isActive() const { return m_connection != nullptr; }

private:
    Connection *m_connection;
    int m_hook = 0;
};

// Rolls back in its destructor unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    bool commit();
    bool isActive() const { return m_active; }

private:
    Connection &m_connection;
    bool m_active = false;
};

} // namespace db
