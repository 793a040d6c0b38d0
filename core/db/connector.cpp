/*
 * Turns an ini connection file or a "Key=Value;..." connect string into driver parameters and
 * opens a borrowed database connection with them. Both sources fill the same public fields, and
 * applyKind() then condenses those fields into m_params, which Connect() hands to the connection.
 * A field changed from outside therefore does not reach m_params until one of the two setters runs
 * again, although Connect() reads Direct itself for SQLite. Further functions read display data
 * from a connection file, write a new MySQL one, and open a school database for command-line
 * programs.
 */
#include "core/db/connector.h"

#include <QFile>
#include <QFileInfo>

#include "core/db/drivers/mariadbtransport.h"
#include "core/db/providertype.h"
#include "core/util/inifile.h"
#include "core/util/secrets.h"
#include "core/util/stringcipher.h"

namespace {

// Reading and writing share this section name, so a file from CreateConnectionfile() is found
// again by setConnectionFile().
const QString Section = QStringLiteral("Tessilconnection");

// The order must follow TConnectorProviderType, because positions are cast to the enum and back:
// "MYSQL" stands at index 5, which is dbpMySQL. dbpUndefined has the value 7 and deliberately no
// text here.
const char *const FormatTexts[] = {"MSACCESS", "SQLITE", "MSSQL",     "FIREBIRD",
                                   "ORACLE",   "MYSQL",  "POSTGRESQL"};

// Firebird and the undefined kind give an empty name, which then also appears as an empty
// "Provider Name=" in ConnectionString().
QString providerNameOf(TConnectorProviderType kind)
{
    switch (kind) {
    case TConnectorProviderType::dbpAccess:
        return QString::fromLatin1(ProviderNames::Access);
    case TConnectorProviderType::dbpSQLite:
        return QString::fromLatin1(ProviderNames::SQLite);
    case TConnectorProviderType::dbpMSSQL:
        return QString::fromLatin1(ProviderNames::SQLServer);
    case TConnectorProviderType::dbpOracle:
        return QString::fromLatin1(ProviderNames::Oracle);
    case TConnectorProviderType::dbpMySQL:
        return QString::fromLatin1(ProviderNames::MySQL);
    case TConnectorProviderType::dbpPostgreSQL:
        return QString::fromLatin1(ProviderNames::PostgreSQL);
    case TConnectorProviderType::dbpFirebird:
    case TConnectorProviderType::dbpUndefined:
        break;
    }
    return {};
}

// Windows clients store paths with backslashes.
QString localPath(const QString &stored)
{
    // Only a path without any forward slash is converted: "C:\data\x.db" becomes "C:/data/x.db".
    // Once a "/" occurs the path counts as local, where a backslash may be part of a file name.
    if (stored.contains(u'\\') && !stored.contains(u'/'))
        return QString(stored).replace(u'\\', u'/');
    return stored;
}

// An empty entry means that no password is stored and is returned as empty without calling the
// decryption.
QString decipher(const QString &stored)
{
    return stored.isEmpty() ? QString() : util::DecryptString(stored);
}

} // namespace

TTessilConnector::TTessilConnector(db::Connection *connection) : m_connection(connection) {}

TTessilConnector::~TTessilConnector() = default;

// Matches exactly and with regard to case, so callers upper-case the text first: "SQLITE" gives
// dbpSQLite, while "SQLite" would give dbpUndefined.
TConnectorProviderType TTessilConnector::ProviderTypeFromFormat(const QString &format)
{
    // The 7 is the length of FormatTexts; it must grow here and in FormatOfProviderType() when a
    // kind is added before dbpUndefined.
    for (int i = 0; i < 7; ++i) {
        if (format == QLatin1String(FormatTexts[i]))
            return TConnectorProviderType(i);
    }
    return TConnectorProviderType::dbpUndefined;
}

QString TTessilConnector::FormatOfProviderType(TConnectorProviderType kind)
{
    const int i = int(kind);
    // The range check catches dbpUndefined, whose value 7 lies just past the table; it yields a
    // null string.
    return i >= 0 && i < 7 ? QString::fromLatin1(FormatTexts[i]) : QString();
}

// Fills the fields of the kind named in the file and leaves the others as they were. That does not
// mix two files in m_params, because applyKind() copies just the fields which the current kind
// uses and which were read here.
void TTessilConnector::setConnectionFile(const QString &fileName)
{
    m_connectionFile = fileName;
    util::IniFile ini(fileName); // a missing file reads as an empty one
    // Upper case makes the exact comparison in ProviderTypeFromFormat() work for any spelling in
    // the file.
    DBFormat = ini.readString(Section, QStringLiteral("ProviderName")).toUpper();
    DBProviderType = ProviderTypeFromFormat(DBFormat);
    switch (DBProviderType) {
    case TConnectorProviderType::dbpAccess: {
        DBSchema = ini.readString(Section, QStringLiteral("Database"));
        DBUsername = QStringLiteral("Administrator");
        // The password comes from the installation and not from the file, chosen by the file type:
        // "schule.ACCDB" takes the first one, every other suffix the second. The suffix is what
        // follows the last dot, so a path still written with backslashes works here.
        DBPassword = QFileInfo(DBSchema).suffix().compare(u"accdb", Qt::CaseInsensitive) == 0
                         ? util::DatabasePassword()
                         : util::MdbPassword();
        Port = 0;
        break;
    }
    case TConnectorProviderType::dbpSQLite:
        DBSchema = ini.readString(Section, QStringLiteral("Database"));
        Direct = ini.readBool(Section, QStringLiteral("Direct"), false);
        break;
    // Kinds without a driver, and an unknown provider name, also come through here, so
    // DBFileInfo() can still show their server and database although a connect will fail.
    default:
        Server = ini.readString(Section, QStringLiteral("Server"));
        Port = ini.readInteger(Section, QStringLiteral("Port"), 0);
        DBSchema = ini.readString(Section, QStringLiteral("Database"));
        DBUsername = ini.readString(Section, QStringLiteral("Username"));
        OvrakServer = ini.readString(Section, QStringLiteral("OvrakServerURL"), QStringLiteral("localhost"));
        DBPassword = decipher(ini.readString(Section, QStringLiteral("Password")));
        Direct = ini.readBool(Section, QStringLiteral("Direct"), false);
        TlsCaFile = localPath(ini.readString(Section, QStringLiteral("TLSCAFile")));
        AllowUnencrypted = ini.readBool(Section, QStringLiteral("AllowUnencrypted"), false);
        ProxyServer = ini.readString(Section, QStringLiteral("ProxyServer"));
        // Without a proxy host the remaining proxy entries are not read and onProxyData is not
        // called. A proxy password is read only together with a proxy user.
        if (!ProxyServer.isEmpty()) {
            ProxyPort = ini.readInteger(Section, QStringLiteral("ProxyPort"), 0);
            ProxyUser = ini.readString(Section, QStringLiteral("ProxyUser"));
            if (!ProxyUser.isEmpty())
                ProxyPassword = decipher(ini.readString(Section, QStringLiteral("ProxyPassword")));
            // Called while the file is being read, before any connect, so the handler must be set
            // before setConnectionFile().
            if (onProxyData)
                onProxyData(ProxyServer, ProxyUser, ProxyPort, ProxyPassword);
        }
        if (DBProviderType == TConnectorProviderType::dbpMSSQL)
            Schema = ini.readString(Section, QStringLiteral("Schema"));
        break;
    }
    applyKind();
}

// Maps the connector's fields onto the parameters of our drivers.
void TTessilConnector::applyKind()
{
    // Built from scratch and assigned as a whole at the end, so no server, password or option of a
    // former kind survives in m_params.
    db::ConnectionParams p;
    p.options.insert(QStringLiteral("providerName"), providerNameOf(DBProviderType));
    switch (DBProviderType) {
    case TConnectorProviderType::dbpAccess:
        p.kind = db::DriverKind::ODBC;
        p.database = localPath(DBSchema);
        p.user = DBUsername;
        p.password = DBPassword;
        p.readOnly = true; // the Linux Access driver reads only
        break;
    case TConnectorProviderType::dbpSQLite:
        p.kind = db::DriverKind::SQLite;
        p.database = localPath(DBSchema);
        p.options.insert(QStringLiteral("SQLite.Direct"),
                         Direct ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    case TConnectorProviderType::dbpMySQL:
    case TConnectorProviderType::dbpMSSQL:
        // MySQL goes through the MariaDB driver and SQL Server through ODBC; server, port and
        // account are passed alike for both.
        p.kind = DBProviderType == TConnectorProviderType::dbpMySQL ? db::DriverKind::MariaDB
                                                                    : db::DriverKind::ODBC;
        p.server = Server;
        p.port = Port;
        p.database = DBSchema;
        p.user = DBUsername;
        p.password = DBPassword;
        if (DBProviderType == TConnectorProviderType::dbpMySQL) {
            // Both TLS entries are inserted only when they are set: the driver finds either a
            // usable CA path or no such option, never an empty path.
            if (!TlsCaFile.isEmpty())
                p.options.insert(QLatin1String(db::kTlsCaFileOption), TlsCaFile);
            if (AllowUnencrypted)
                p.options.insert(QLatin1String(db::kAllowUnencryptedOption), true);
        }
        if (DBProviderType == TConnectorProviderType::dbpMSSQL) {
            // SQL Server does not get Direct as a flag but as one of two provider names, unlike
            // the "True" or "False" text for SQLite.
            p.options.insert(QStringLiteral("SQL Server.Provider"),
                             Direct ? QStringLiteral("prDirect") : QStringLiteral("prAuto"));
            p.options.insert(QStringLiteral("schema"), Schema);
        }
        break;
    default:
        // no driver for these kinds: the connect fails with the connection-file message
        p.kind = db::DriverKind::None;
        p.server = Server;
        p.port = Port;
        p.database = DBSchema;
        p.user = DBUsername;
        p.password = DBPassword;
        break;
    }
    m_params = p;
}

// Closes whatever was open, then opens with the prepared parameters. Both messages are cleared
// first, so after a success neither shows the text of an earlier attempt.
bool TTessilConnector::Connect()
{
    m_errorMessage.clear();
    m_driverError.clear();
    // No driver was asked here, so only the German message is set and the driver message stays
    // empty.
    if (!m_connection) {
        m_errorMessage = QStringLiteral("Es ist keine Datenbankverbindung angegeben.");
        return false;
    }
    m_connection->close();
    if (DBProviderType == TConnectorProviderType::dbpSQLite) {
        // The key goes into a copy, so m_params and its public reader params() do not carry it.
        db::ConnectionParams p = m_params;
        bool ok;
        // Direct means a plain file: one attempt without a key. Otherwise a plain file costs two
        // attempts, first with the key and then without it.
        if (Direct) {
            p.encryptionKey.clear();
            ok = m_connection->open(p);
        } else {
            // encrypted with the installation's key, or plain
            p.encryptionKey = util::DatabasePassword();
            ok = m_connection->open(p);
            if (!ok) {
                p.encryptionKey.clear();
                ok = m_connection->open(p);
            }
        }
        if (!ok) {
            // For SQLite the driver's text serves as both messages. The other kinds report the
            // connection file and database in ErrorMessage() and keep the driver's text apart.
            m_errorMessage = m_driverError = m_connection->lastErrorText();
            return false;
        }
        if (onConnected)
            onConnected();
        return true;
    }
    if (m_connection->open(m_params)) {
        if (onConnected)
            onConnected();
        return true;
    }
    m_driverError = m_connection->lastErrorText();
    // The two-argument arg() replaces both places in one pass, so a file name that happens to
    // contain "%2" is not filled in a second time.
    m_errorMessage =
        QStringLiteral("Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"%2\" "
                       "existiert nicht")
            .arg(m_connectionFile, DBSchema);
    return false;
}

QString TTessilConnector::AdjustConnectString(const QString &connectString, TConnectorProviderType kind)
{
    QString s = connectString;
    // SQL Server, Oracle, PostgreSQL and the undefined kind get their string back unchanged. For
    // MySQL, "Database=x;use unicode=true" gains only ";Login Prompt=False", since the other entry
    // is already there in another case.
    if (kind != TConnectorProviderType::dbpAccess && kind != TConnectorProviderType::dbpSQLite &&
        kind != TConnectorProviderType::dbpFirebird && kind != TConnectorProviderType::dbpMySQL)
        return s;
    if (!s.contains(QLatin1String("Use Unicode=True"), Qt::CaseInsensitive))
        s += QStringLiteral(";Use Unicode=True");
    if (!s.contains(QLatin1String("Login Prompt=False"), Qt::CaseInsensitive))
        s += QStringLiteral(";Login Prompt=False");
    return s;
}

// Returns a string even when the connect fails, because it is put together from the fields and
// m_params and not from the open connection.
QString TTessilConnector::ConnectionString()
{
    if (m_connection && !m_connection->isOpen())
        Connect(); // the result is the caller's to read in ErrorMessage
    QStringList parts;
    parts << QStringLiteral("Provider Name=") + providerNameOf(DBProviderType);
    // Server and port come from m_params, which applyKind() leaves without them for Access and
    // SQLite; a Server field left from an earlier file thus stays out of the string. Port 0 means
    // the default and is left out too.
    if (!m_params.server.isEmpty())
        parts << QStringLiteral("Data Source=") + m_params.server;
    if (m_params.port > 0)
        parts << QStringLiteral("Port=%1").arg(m_params.port);
    parts << QStringLiteral("Database=") + DBSchema;
    if (!DBUsername.isEmpty())
        parts << QStringLiteral("User ID=") + DBUsername;
    if (!DBPassword.isEmpty())
        parts << QStringLiteral("Password=") + DBPassword;
    return AdjustConnectString(parts.join(u';'), DBProviderType);
}

// The counterpart of ConnectionString(). Unknown keys are skipped, and a key that does not occur
// leaves its field as it was, except for the provider: without one the kind becomes dbpUndefined.
void TTessilConnector::setConnectionString(const QString &connectString)
{
    // An open connection belongs to the old parameters and must not stay in use under the new
    // ones.
    if (m_connection && m_connection->isOpen())
        m_connection->close();
    QString provider;
    for (const QString &part : connectString.split(u';', Qt::SkipEmptyParts)) {
        // Splits at the first "=" only, so "Password=a=b" gives the value "a=b". A part without
        // "=" is ignored.
        const int eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key.compare(u"Provider Name", Qt::CaseInsensitive) == 0)
            provider = value;
        else if (key.compare(u"Data Source", Qt::CaseInsensitive) == 0 ||
                 key.compare(u"Server", Qt::CaseInsensitive) == 0)
            Server = value;
        else if (key.compare(u"Port", Qt::CaseInsensitive) == 0)
            Port = value.toInt();
        else if (key.compare(u"Database", Qt::CaseInsensitive) == 0)
            DBSchema = value;
        else if (key.compare(u"User ID", Qt::CaseInsensitive) == 0 ||
                 key.compare(u"Username", Qt::CaseInsensitive) == 0)
            DBUsername = value;
        else if (key.compare(u"Password", Qt::CaseInsensitive) == 0)
            DBPassword = value;
    }
    static const struct
    {
        const char *name;
        TConnectorProviderType kind;
    } names[] = {
        {"Access", TConnectorProviderType::dbpAccess},
        {"SQLite", TConnectorProviderType::dbpSQLite},
        {"SQL Server", TConnectorProviderType::dbpMSSQL},
        {"Interbase", TConnectorProviderType::dbpFirebird},
        {"Oracle", TConnectorProviderType::dbpOracle},
        {"MySQL", TConnectorProviderType::dbpMySQL},
        {"PostgreSQL", TConnectorProviderType::dbpPostgreSQL},
    };
    DBProviderType = TConnectorProviderType::dbpUndefined;
    for (const auto &n : names) {
        if (provider.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            DBProviderType = n.kind;
    }
    // The format text is derived again from the kind, so DBFormat and DBProviderType agree as they
    // do after reading a file.
    DBFormat = FormatOfProviderType(DBProviderType);
    applyKind();
}

// For server kinds the result looks like "[direct] db1:3307\school", with the port left out when
// it is 0. Access shows just its path, because Direct has no meaning there.
QString TTessilConnector::DBFileInfo() const
{
    const QString direct = Direct ? QStringLiteral("[direct] ") : QString();
    switch (DBProviderType) {
    case TConnectorProviderType::dbpAccess:
        return DBSchema;
    case TConnectorProviderType::dbpSQLite:
        return direct + DBSchema;
    default:
        break;
    }
    QString s = Server;
    if (Port > 0)
        s += u':' + QString::number(Port);
    return direct + s + u'\\' + DBSchema;
}

QString TTessilConnector::GetDBProviderFromCON(const QString &fileName)
{
    util::IniFile ini(fileName);
    return ini.readString(Section, QStringLiteral("ProviderName")).toUpper();
}

// Reads the file without connecting. File-based kinds give the stored path as it stands; the
// others give the server with the database behind it, as in "db1 <school>", or the server alone
// when no database is named.
QString TTessilConnector::GetDBFileNameFromCON(const QString &fileName)
{
    util::IniFile ini(fileName);
    const TConnectorProviderType kind =
        ProviderTypeFromFormat(ini.readString(Section, QStringLiteral("ProviderName")).toUpper());
    const QString database = ini.readString(Section, QStringLiteral("Database"));
    if (kind == TConnectorProviderType::dbpAccess || kind == TConnectorProviderType::dbpSQLite)
        return database;
    QString s = ini.readString(Section, QStringLiteral("Server"));
    if (!database.isEmpty())
        s += QStringLiteral(" <") + database + u'>';
    return s;
}

bool TTessilConnector::CreateConnectionfile(const QString &fileName, const QString &server,
                                            const QString &database, const QString &user,
                                            const QString &password, const QString &ovrakServerUrl, int port)
{
    // Without the installation's key the password cannot be stored at all.
    const QString enciphered = util::EncryptString(password);
    // An empty result counts as a failure only when there was a password to encipher. The return
    // comes before the ini file is written, so an existing file keeps its contents.
    if (enciphered.isEmpty() && !password.isEmpty())
        return false;
    util::IniFile ini(fileName);
    ini.writeString(Section, QStringLiteral("ProviderType"), QStringLiteral("MARIADB"));
    // This entry decides the kind when the file is read back; setConnectionFile() does not look at
    // ProviderType.
    ini.writeString(Section, QStringLiteral("ProviderName"), QStringLiteral("MYSQL"));
    ini.writeString(Section, QStringLiteral("Server"), server);
    ini.writeString(Section, QStringLiteral("Database"), database);
    ini.writeInteger(Section, QStringLiteral("Port"), port);
    ini.writeString(Section, QStringLiteral("Username"), user);
    ini.writeString(Section, QStringLiteral("Password"), enciphered);
    ini.writeString(Section, QStringLiteral("Direct"), QStringLiteral("1"));
    ini.writeString(Section, QStringLiteral("OvrakServerURL"), ovrakServerUrl);
    // The file names a database account: its owner alone reads it.
    return ini.save() && QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The connection file wins when both names are given. nurLesen is applied to the directly opened
// school file.
bool SchuldatenbankOeffnen(db::Connection &con, const QString &schuldatei, const QString &verbindungsdatei,
                           QString &fehler, bool nurLesen)
{
    if (!verbindungsdatei.isEmpty()) {
        // A missing ini file reads as an empty one, so without this check the caller would get a
        // connect error for an undefined kind and not the real cause.
        if (!QFileInfo::exists(verbindungsdatei)) {
            fehler = QStringLiteral("Die Verbindungsdatei \"%1\" gibt es nicht.").arg(verbindungsdatei);
            return false;
        }
        // The connector lives only for this block. It does not own the connection, so con stays
        // open after the return.
        TTessilConnector connector(&con);
        connector.setConnectionFile(verbindungsdatei);
        if (!connector.Connect()) {
            fehler = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(connector.ErrorMessage());
            return false;
        }
        return true;
    }
    if (schuldatei.isEmpty()) {
        fehler = QStringLiteral("--db oder --verbindung muss angegeben werden.");
        return false;
    }
    // SQLite by default creates a file that does not exist, so a mistyped name has to be caught
    // before the open.
    if (!QFileInfo::exists(schuldatei)) {
        fehler = QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(schuldatei);
        return false;
    }
    // Opened once and without a key, unlike the two attempts of TTessilConnector::Connect().
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = schuldatei;
    p.readOnly = nurLesen;
    if (!con.open(p)) {
        fehler = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText());
        return false;
    }
    return true;
}
