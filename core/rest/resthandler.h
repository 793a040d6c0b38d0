#pragma once

// The program's one client of the administration server. Every call runs to its
// end before the caller goes on; failures come back as a false result and German
// lines in FFehlerMeldungen. A failed availability or version check sets the fatal
// flag, and guarded calls then return false without a request until ResetFatalError.

#include <QString>
#include <QStringList>
#include <memory>

#include "core/rest/emaildata.h"
#include "core/rest/httptransport.h"

namespace db {
class Dataset;
}

namespace rest {

class TTessilRESTHandler
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kPlainClientTimeoutMs = 60000;
    static constexpr const char *kDefaultMinVersion = "3.1.0";

    TTessilRESTHandler();
    ~TTessilRESTHandler();

    // Connection data, set after every database connect.
    QString FServer;
    QString FSchema;

    // Messages of the calls, for the caller to show.
    QStringList FFehlerMeldungen;
    QString FLetzterFehler;
    bool FFatalError = false;
    bool FIsAlive = false;
    bool FIsAliveChecked = false;

    // Own-school data for the catalogue filters; set by the sign-in load.
    QString FEigeneSchulform;
    QString FEigeneSchulgliederungen;
    int FAktSchuljahr = 0;

    QString FErwarteteOvrakServerversion;
    QString FGefundeneOvrakServerversion;

    void SetUserData(const QString &user, const QString &password);
    void ResetLogin();
    QString Username() const { return m_user; }
    QString Password() const { return m_password; }
    void SetProxyData(const QString &host, const QString &user, int port, const QString &password);
    const ProxySettings &proxy() const { return m_transport.proxy(); }
    int StatusCode() const { return m_lastStatus; }
    void ResetFatalError();

    // Trust our server's own certificate besides the system's CA store.
    bool AddTrustedCaFile(const QString &path);
    // Folder that holds "server.json"; the program folder unless set.
    void SetProgramDir(const QString &dir) { m_programDir = dir; }

    // Status, version and schema checks.
    bool CheckAlive();
    bool IsAlive();
    QString MinTessilVersion();
    bool IsInOvrakServerList();
    bool CheckIsRoot();
    bool SchemaExists(const QString &name);
    bool SchemaDestroy(const QString &name);
    bool SchemaErzeugenRoot(const QString &name, const QString &user, const QString &password);

    // Versions, backup, school initialisation.
    QString ErwarteteOvrakServerversion();
    QString GefundeneOvrakServerversion();
    bool DatenbankSichern(const QString &fileName);
    bool SchuleInitialisieren(const QString &schema, int schulnummer);

    // Configuration store: both scopes loaded once per run, single keys written back.
    QStringList FUserSettings;
    QStringList FAppSettings;
    bool m_settingsLoaded = false; // the lists exist
    QString FKonfigAppName = QStringLiteral("Tessil3000");
    bool KonfigurationLadenIntern();
    bool BenutzerKonfigurationLaden(const QString &key, QString &value);
    bool AppKonfigurationLaden(const QString &key, QString &value);
    bool BenutzerKonfigurationSpeichern(const QString &key, const QString &value);
    bool AppKonfigurationSpeichern(const QString &key, const QString &value);
    // The value travels as a JSON string (standard escaping, umlauts as entities); callers pass
    // the plain text and do not double backslashes themselves.
    bool KonfigurationSpeichernIntern(const QString &url, const QString &value);

    // E-mail configuration.
    bool SchuleSMTPDatenHolen(TSchulEmailDaten &data);
    bool SchuleSMTPDatenSpeichern(const TSchulEmailDaten &data);
    bool BenutzerEmailDatenHolen(TBenutzerEmailDaten &data);
    bool BenutzerEmailDatenSpeichern(const TBenutzerEmailDaten &data);

    // User accounts. ID lists are comma-separated numbers.
    bool BenutzerAnlegen(int userKind, qint64 lehrerId, const QString &loginName, const QString &displayName,
                         const QString &groupIds, const QString &password);
    bool BenutzerLoeschen(const QString &userIds);
    bool BenutzerZuGruppenHinzu(const QString &groupIds, const QString &userIds);
    bool BenutzerAusGruppenEntfernen(const QString &groupIds, const QString &userIds);
    bool BenutzerAnzeigenamenAendern(qint64 userId, const QString &displayName);
    bool BenutzerAnmeldenamenAendern(qint64 userId, const QString &loginName);
    bool BenutzerKennwortAendern(qint64 userId, const QString &password);

    // Shared transfers: a JSON array into a memory table; report data for master IDs.
    bool ListeHolen(db::Dataset &dataset, const QString &url, bool acceptFilter, const QString &title);
    bool ReportDatenHolen(db::Dataset &dataset, const QString &url, const QString &masterIds);
    static void DeleteNotAccepted(db::Dataset &dataset);
    // Fills the data set from a JSON array (one row per element, members into fields of the
    // same name). False when the text is no array; the data set then holds no new rows.
    static bool FillFromJsonArray(db::Dataset &dataset, const QByteArray &json, QString *error = nullptr);

    // The reused request, as the next caller finds it.
    const HttpRequest &request() const { return m_request; }
    QString url(const QString &path) const;

    // Performs the prepared request with the current credentials.
    HttpResponse execute();
    // Leaves the request as a parameterless GET.
    void resetRequest(bool clearUrl);

    // Plain client for the public catalogue documents: no credentials, 60 s.
    HttpResponse plainGet(const QString &url);

    // Percent-encodes one path segment; false when the name has characters that
    // a schema, key or ID never has.
    static bool pathSegment(const QString &name, QString &encoded);

private:
    HttpTransport m_transport;
    HttpTransport m_plainTransport;
    HttpRequest m_request;
    QString m_user;
    QString m_password;
    QString m_programDir;
    int m_lastStatus = 0;

    void addConnectionError(const HttpResponse &response);
    bool schemaPath(const QString &suffix, QString &out);
    bool sendBody(const QByteArray &method, const QString &address, const QByteArray &body,
                  HttpResponse &response);
    bool groupMembership(const QString &groupIds, const QString &userIds, bool add);
    bool postRename(qint64 userId, const char *what, const QString &value, int successStatus,
                    const QString &message);
};

// The global instance, created and freed with the provider module.
extern TTessilRESTHandler *RESTHandler;

} // namespace rest
