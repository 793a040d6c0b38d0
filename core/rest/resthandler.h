#pragma once

// The program's one client of the administration server. Every call runs to its
// end before the caller goes on; failures come back as a false result and German
// lines in FFehlerMeldungen. A failed availability or version check sets the fatal
// flag, and guarded calls then return false without a request until ResetFatalError.

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/rest/emaildata.h"
#include "core/rest/httptransport.h"

class QJsonDocument;

namespace db {
class Dataset;
class MemTable;
} // namespace db

namespace rest {

// Options of a generic catalogue load: which array of a history element gives the rows.
enum THolOption {
    hoSchulformen = 0x01,
    hoNurEigeneSchulform = 0x02,
    hoZulaessig = 0x04,
    hoJahrgaenge = 0x08,
    hoNoten = 0x10,
    hoKursart = 0x20,
};
Q_DECLARE_FLAGS(THolOptionen, THolOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(THolOptionen)

// Receives the report data-source definitions (the report pipeline handler).
class TJsonPipelineTarget
{
public:
    virtual ~TJsonPipelineTarget() = default;
    virtual QString BaseURL() const = 0;
    virtual void SetBaseURL(const QString &url) = 0;
    virtual void CreatePipeline(const QString &name, const QString &datenart, const QString &fields,
                                const QString &master, const QString &masterAttribut,
                                const QString &masterTyp, const QString &linkAttribut) = 0;
};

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
    // The backup goes straight to disk into a file only its owner may read; a failed download
    // leaves no file behind (an older file of that name stays).
    bool DatenbankSichern(const QString &fileName);
    // A schema without program users gets its first administrator: the one-time password comes
    // back once in ersterAdminKennwort (empty when the schema had users already).
    bool SchuleInitialisieren(const QString &schema, int schulnummer, QString *ersterAdminKennwort = nullptr);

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
    // loaded: a memory table's new rows as it took them (one value per data field), handed over so
    // that the caller can group them without reading the table back.
    bool ReportDatenHolen(db::Dataset &dataset, const QString &url, const QString &masterIds,
                          QList<QVariantList> *loaded = nullptr);
    static void DeleteNotAccepted(db::Dataset &dataset);
    // Fills the data set from a JSON array (one row per element, members into fields of the
    // same name). False when the text is no array; the data set then holds no new rows.
    static bool FillFromJsonArray(db::Dataset &dataset, const QByteArray &json, QString *error = nullptr);

    // Catalogue documents of the state (public, plain client) and the simple lists.
    bool KatalogdatenHolen(const QString &katalog, db::MemTable &table, THolOptionen options = {});
    // The parse step alone, for a document already fetched; false with a message when the
    // document is not a catalogue (the table is then left empty).
    bool KatalogdatenEinlesen(const QString &katalog, db::MemTable &table, THolOptionen options,
                              const QByteArray &content);
    void KatalogFelderSetzen(db::Dataset &table, const QString &bezeichner, const QString &schluessel,
                             const QString &kuerzel, const QString &text, int idHistorie, int id,
                             int gueltigVon, int gueltigBis);
    bool IstGueltig(int gueltigVon, int gueltigBis) const;
    bool IstEigeneGliederung(const QString &gliederung) const;
    bool ASDVerkehrssprachenHolen(db::Dataset &table);
    bool ASDNationalitaetenHolen(db::Dataset &table);
    bool ASDEinschulungsartenHolen(db::Dataset &table);
    bool ASDAllgMerkmaleHolen(db::Dataset &table, const QString &schulform);
    bool ASDHerkunftsSchulnummernHolen(db::Dataset &table);
    bool ASDRefPaedHolen(db::Dataset &table, const QString &schulform);
    bool LaenderHolen(db::Dataset &table);
    bool VersetzungsvermerkeHolen(db::Dataset &table, const QString &schulform);
    bool DQRNiveausHolen(db::Dataset &table);
    bool DatenartenHolen(db::Dataset &table);
    bool TextExportFelderHolen(db::Dataset &table);
    bool UnicodeUmwandlungHolen(db::Dataset &table);
    bool FehlendeEintraegeHolen(db::Dataset &table, const QString &schulform);
    bool BerufsebenenHolen(db::Dataset &table);

    // Examination regulations, their options and the upper-school information texts.
    bool PruefungsordnungenHolen(db::Dataset &table, const QString &schulform, const QString &schulformen);
    bool PruefungOrd_OptionenHolen(db::Dataset &table, const QString &schulform, const QString &schulformen);
    bool AbiInfosHolen(db::Dataset &table);

    // Resubmissions.
    bool BenutzerWiedervorlagedatenHolen(db::Dataset &table);
    bool WiedervorlageNeuerEintrag(int typPerson, qint64 idPerson, qint64 idBenutzergruppe,
                                   const QString &bemerkung, const QDateTime &tsWiedervorlage,
                                   bool automatischErledigt);
    bool WiedervorlageEintragErledigen(qint64 id);
    bool WiedervorlageEintragLoeschen(qint64 id);
    // An invalid date: unchanged. An empty remark is unchanged too, unless `bemerkungGeleert` says
    // the user emptied it.
    bool WiedervorlageEintragBearbeiten(qint64 id, const QString &bemerkung, bool automatischErledigt,
                                        const QDateTime &tsWiedervorlage, bool bemerkungGeleert = false);

    // Grade-module exchange.
    bool ZVQExport(qint64 lehrerId, const QString &fileName);
    bool ZVQImport(const QString &json);
    // The file's bytes as they are (UTF-8); only status 204 counts.
    bool ZVQImport(const QByteArray &json);
    bool ResetLehrerKennwort(qint64 lehrerId);

    // Further lists.
    bool SPNiveausHolen(db::Dataset &table);
    bool KelvSchulenHolen(db::Dataset &table);
    bool SchultraegerHolen(db::Dataset &table);
    bool ASDHerkunftsschulformenHolen(db::Dataset &table);
    bool KompetenzgruppenHolen(db::Dataset &table);
    bool KompetenzenHolen(db::Dataset &table);
    bool ASDAbgangsartenHolen(db::Dataset &table, const QString &art, const QString &gliederungFilter,
                              const QString &schulformFilter);
    bool ASDHerkunftsartenHolen(db::Dataset &table);
    bool ASDFachklassenHolen(db::Dataset &table);
    // The parse step alone, for the document read from a catalogue folder.
    static void ASDFachklassenEinlesen(db::Dataset &table, const QJsonDocument &document);
    bool StrassenHolen(db::Dataset &table, const QStringList &orte);
    bool DatenquellenDefinitionenHolen();
    TJsonPipelineTarget *FPipelineHandler = nullptr;

    // Time spent waiting for answers since the last reset (for measurements).
    qint64 transferNanoseconds() const { return m_transferNs; }
    void resetTransferTime() { m_transferNs = 0; }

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
    qint64 m_transferNs = 0;

    void addConnectionError(const HttpResponse &response);
    // The message with the status code for %1 (or the next free marker) and the status text after it.
    void addStatusError(const QString &message, const HttpResponse &response);
    // Opens a closed table; false under the fatal flag.
    bool openUnlessFatal(db::Dataset &table);
    // GET of the address; the request is left as a parameterless GET afterwards.
    HttpResponse fetch(const QString &address, bool clearUrl);
    // GET of a path below the schema; false without a request when the schema name does not fit.
    bool schemaGet(const QString &suffix, bool clearUrl, HttpResponse &response);
    // schemaGet expecting a JSON array or object in a 200 answer; otherwise false and the message.
    bool schemaJson(const QString &suffix, bool array, const QString &message, QJsonDocument &document);
    // schemaGet with the address cleared afterwards, expecting 200; otherwise the message and the fatal flag.
    bool schemaGetOrFatal(const QString &suffix, const QString &message, HttpResponse &response);
    // Stores one key of the configuration scope "user" or "global".
    bool konfigurationSpeichern(const char *scope, const QString &key, const QString &value);
    bool schemaPath(const QString &suffix, QString &out);
    // pathSegment with the message for a name that does not fit.
    bool schemaSegment(const QString &name, QString &encoded);
    bool sendBody(const QByteArray &method, const QString &address, const QByteArray &body,
                  HttpResponse &response);
    bool simpleList(db::Dataset &table, const QString &path, const QString &title);
    bool sendWithBody(const QByteArray &method, const QString &address, const QByteArray &body,
                      int successStatus, const QString &message);
    bool groupMembership(const QString &groupIds, const QString &userIds, bool add);
    bool postRename(qint64 userId, const char *what, const QString &value, int successStatus,
                    const QString &message);
};

// The global instance, created and freed with the provider module.
extern TTessilRESTHandler *RESTHandler;

} // namespace rest
