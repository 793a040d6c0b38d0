#pragma once

// The signed-in user: the program users of the school database, the sign-in with at most a
// given number of attempts against bcrypt hashes, the rights by number, the sign-in records
// in Logins, password change and confirmation.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/rest/emaildata.h"

class TTessilConnector;

namespace db {
class Connection;
}

namespace rest {
class TTessilRESTHandler;
}

// One program user as the user view lists it. The password hash is not kept here: it is read
// for one user only, when a check needs it.
struct TUserData
{
    int ID = 0;
    int Lehrer_ID = 0;
    int Allgemein_ID = 0;
    int Credential_ID = 0;
    QString LoginName;
    bool IsAdmin = false;
    QString AnzeigeName;
    QString Privileges;
};

class TMtnUser
{
public:
    TMtnUser();
    ~TMtnUser();
    TMtnUser(const TMtnUser &) = delete;
    TMtnUser &operator=(const TMtnUser &) = delete;

    // The connector of the program's one connection (not owned).
    void setConnector(TTessilConnector *connector);
    TTessilConnector *Connector() const { return FConnector; }
    // The server client for account calls; the global one unless set.
    void setRESTHandler(rest::TTessilRESTHandler *handler) { m_rest = handler; }

    // > 0: signed in (number of users; 1 when already signed in); -1 unknown login name; -2 wrong
    // password or no rights; -3 no usable connection; -6 cancelled; -8 no program users.
    int Login(int MaxRetry, bool ShowMsg, const QString &DefaultUserName);
    bool LogOff();

    bool Darf(int id) const;
    bool Darf(const QList<int> &ids, const QString &Bedingung) const;
    bool IstKlassenLehrerVon(int kl_id) const;

    int GetUsers();
    int LocateUserName(const QString &name) const;
    int LocateUserID(int id) const;
    QString KennwortHashVon(const QString &loginName) const;
    QString KennwortHashVon(int userId) const;
    QString AnzeigeNameVon(int userId) const;
    static QString KennwortHashen(const QString &password);

    bool KennwortBearbeiten(int UserID, const QString &oldpw_hash, const QString &ALoginName,
                            const QString &AUserName, bool ForceEnterOldPW, const QString &Titel = {});
    // Whether the signed-in user's password was set by someone else (the server's mark).
    bool KennwortAendernMarkiert() const;
    // A marked password is replaced at once by one of the holder's own; cancelling or a failed
    // change signs the user off (false). True when nothing was marked or the change went through.
    bool KennwortWechselErzwingen();
    int ConfirmPassword();
    bool GetConnectionFile();
    int SchulnrErmitteln();
    void GetMailSettings();
    bool SaveMailSettings();
    void LoggingSetzen(bool) {}

    QString AnzeigeName() const;
    QString Loginname() const;
    QString Kennwort() const { return FKennwort; }
    QString KennwortHash() const;
    bool IsAdmin() const;
    int Lehrer_ID() const;
    int UserCount() const { return int(FUserList.size()); }
    QString Privileges() const { return FKompetenzListe; }
    QString DBFormat() const { return FDBFormat; }
    QString ConnectionString() const { return FConnectionString; }
    void setConnectionString(const QString &text) { FConnectionString = text; }
    QString ConnectionFile() const { return FConnectionFile; }
    void setConnectionFile(const QString &file) { FConnectionFile = file; }
    QString DBName() const { return FDBName; }
    QString ErrorMessage() const { return FErrMsg; }
    int Schulnr() const { return FSchulnr; }
    rest::TBenutzerEmailDaten &EMailDaten() { return *FEmaildaten; }
    int MinLengthPW() const { return FMinLengthPW; }
    void setMinLengthPW(int v) { FMinLengthPW = v; }
    int MinQualityPW() const { return FMinQualityPW; }
    void setMinQualityPW(int v) { FMinQualityPW = v; }
    const QList<TUserData> &UserList() const { return FUserList; }
    bool LoggedIn() const { return FLoggedIn; }
    bool DatenschutzhinweisZeigen() const { return FZeigeDatenschutz; }
    void setDatenschutzhinweisZeigen(bool show) { FZeigeDatenschutz = show; }
    int ID() const { return FID; }
    QDateTime LoginTime() const { return FLoginTime; }
    QStringList KlassenIDs() const { return FKlassen_IDs; }

private:
    void message(const QString &text, bool show);
    QString readHash(int userId) const;
    bool hashIsEmpty(int userId) const;
    void recordLogin();
    void recordLogoff();
    void readClassList();
    const TUserData *current() const;

    int FID = -1;
    db::Connection *FConnection = nullptr;
    TTessilConnector *FConnector = nullptr;
    QString FKennwort;
    QDateTime FLoginTime;
    std::unique_ptr<QStringList> FKompetenzen;
    QString FKompetenzListe;
    QList<TUserData> FUserList;
    QString FConnectionString;
    QString FConnectionFile;
    QString FDBName;
    QString FDBFormat;
    QString FErrMsg;
    bool FLoggedIn = false;
    bool FExternalConnection = false;
    QString FCON_Dir;
    int FSchulnr = 0;
    std::unique_ptr<rest::TBenutzerEmailDaten> FEmaildaten;
    int FMinLengthPW = 8;
    int FMinQualityPW = 2;
    QStringList FKlassen_IDs;
    bool FZeigeDatenschutz = false;

    std::unique_ptr<db::Connection> m_ownConnection;
    std::unique_ptr<TTessilConnector> m_ownConnector;
    rest::TTessilRESTHandler *m_rest = nullptr;
};

// The one program-wide instance, made and freed by the program start.
extern TMtnUser *MtnUser;
TMtnUser *createMtnUser();
void destroyMtnUser();
