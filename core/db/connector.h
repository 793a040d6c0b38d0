#pragma once

// Reads a connection file (".CON", ini text, section "Tessilconnection") into a database
// connection, connects, and writes new connection files. Passwords are stored enciphered only.

#include <QString>
#include <functional>

#include "core/db/connection.h"

enum class TConnectorProviderType {
    dbpAccess,
    dbpSQLite,
    dbpMSSQL,
    dbpFirebird,
    dbpOracle,
    dbpMySQL,
    dbpPostgreSQL,
    dbpUndefined
};

class TTessilConnector
{
public:
    // The connection is not owned.
    explicit TTessilConnector(db::Connection *connection);
    ~TTessilConnector();
    TTessilConnector(const TTessilConnector &) = delete;
    TTessilConnector &operator=(const TTessilConnector &) = delete;

    db::Connection *Connection() const { return m_connection; }

    // Reads the file and configures the connection; no connect yet.
    void setConnectionFile(const QString &fileName);
    const QString &ConnectionFile() const { return m_connectionFile; }

    bool Connect();

    // Connects when not connected and returns the connect string ("Key=Value;..."), password included:
    // hand it on enciphered only.
    QString ConnectionString();
    void setConnectionString(const QString &connectString);

    QString DBFileInfo() const;

    static QString GetDBProviderFromCON(const QString &fileName);
    static QString GetDBFileNameFromCON(const QString &fileName);
    static bool CreateConnectionfile(const QString &fileName, const QString &server, const QString &database,
                                     const QString &user, const QString &password,
                                     const QString &ovrakServerUrl, int port);

    // Appends ";Use Unicode=True" and ";Login Prompt=False" when missing (without regard to case)
    // for the kinds that take them.
    static QString AdjustConnectString(const QString &connectString, TConnectorProviderType kind);
    static TConnectorProviderType ProviderTypeFromFormat(const QString &format);
    static QString FormatOfProviderType(TConnectorProviderType kind);

    QString DBFormat;
    TConnectorProviderType DBProviderType = TConnectorProviderType::dbpUndefined;
    QString DBSchema;
    QString Server;
    int Port = 0;
    QString DBUsername;
    QString DBPassword;
    bool Direct = false;
    // MariaDB on another machine: CA file that signs the database server's certificate ("TLSCAFile"),
    // and whether an unencrypted connection is allowed ("AllowUnencrypted", off by default).
    QString TlsCaFile;
    bool AllowUnencrypted = false;
    QString Schema;
    QString OvrakServer;
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;

    const QString &ErrorMessage() const { return m_errorMessage; }
    // The driver's own text of the last failed connect (the German ErrorMessage names the file).
    const QString &DriverErrorMessage() const { return m_driverError; }

    // Receives the proxy settings of a file that names a proxy (the administration-server client).
    std::function<void(const QString &host, const QString &user, int port, const QString &password)>
        onProxyData;

    // Called after every successful Connect (the provider module feeds the server client).
    std::function<void()> onConnected;

    // The parameters the next Connect uses.
    const db::ConnectionParams &params() const { return m_params; }

private:
    void applyKind();

    db::Connection *m_connection;
    db::ConnectionParams m_params;
    QString m_connectionFile;
    QString m_errorMessage;
    QString m_driverError;
};

// Opens the school database for a command-line program: a connection file (any database kind)
// or an SQLite school file. On failure `fehler` gets a German message and false is returned.
bool SchuldatenbankOeffnen(db::Connection &con, const QString &schuldatei, const QString &verbindungsdatei,
                           QString &fehler, bool nurLesen = false);
