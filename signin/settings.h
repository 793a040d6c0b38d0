#pragma once

// The program's options. They live on the administration server as key/value texts in two
// scopes: the application scope shared by every user of the school database, and the user
// scope of the signed-in user. Booleans are "1"/"0" (only "1" reads as true), integers decimal,
// and a missing or empty value gives the key's default.

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/rest/emaildata.h"

namespace db {
class Connection;
}
namespace rest {
class TTessilRESTHandler;
}
namespace util {
class IniFile;
}

class TAdminIniReader;
class TMtnUser;

struct TSchulEmailDaten
{
    QString SMTPServer;
    QString DefaultSMTPServer;
    int SMTPPort = 0;
    int DefaultSMTPPort = 0;
    bool SMTPMail = false;
    bool SMTP_Login = false;
    bool SMTPSSL = false;
    bool SMTPStartTLS = false;
    bool SimpleMAPI = false;
    int MaxEmails = 0;
    bool UseBCC = false;
    bool DienstlicheMailAdresseBenutzen = false;
    bool SchulMailAdresseBenutzen = false;
    QString EmailFeldname;
};

struct TAnzeigeOptionen
{
    bool Vermerke = false, DSGVO = false, KAoA = false, WeitereAdressen = false, Foerdermassnahmen = false,
         Fehlzeiten = false;
};

enum TMahnDruckart { mdBriefe, mdListe };

struct TMahnOptionen
{
    bool Aktiv = false;
    TMahnDruckart Druckart = mdBriefe;
    bool DatumEintragen = true;
    bool AusgabeNurOhneDatum = false;
    void Init()
    {
        Aktiv = false;
        Druckart = mdBriefe;
        DatumEintragen = true;
        AusgabeNurOhneDatum = false;
    }
};

struct TFotoOptionen
{
    bool InHauptfensterZeigen = false, SeparatZeigen = false;
};

struct TSchuloptionen
{
    bool NoteneingabeGesperrt = false, AbiGruppenprozesseGesperrt = false, TeamTeaching = false;
    QString TeamTeachingBeiSchuldaten;
    int Aufnahmekapazitaet = 0;
    QString KurzBez;
};

struct TReportQuickAccess
{
    QStringList Captions = QStringList(10, QString());
    QStringList Templates = QStringList(10, QString());
    bool Allow = false;
    bool AlwaysOnTop = true;
};

struct TReportVerzeichnisse
{
    QString ReportDir, StandardReportDir, HeaderFooterDir, StandardTexteDir, SubreportsDir;
};

struct TReportOptionen
{
    TReportVerzeichnisse RV_Schulintern, RV_Zentral, RV_Aktuell;
    char16_t ReportVerwaltung = 83; // 'S': school-internal
    bool ZentraleRTMReportsNutzen = false;
    QString ZentraleBescheinigung, ZentralesStammblatt;
    bool FastReportView = false, DokumentenVerwaltung = false;
    QString DokumentenVerwaltung_Hauptverzeichnis, DokumentenVerwaltung_Zeugnisverzeichnis,
        DokumentenVerwaltung_Dateimaske;
};

struct TPrivateSettings
{
    qint32 StatistikFarbe = 0;
    bool SchnellfilterTessil2 = false, RowLines = false, ColLines = false, AutoEditDisabled = false,
         KurslehrerZeigen = false;
};

struct TWiedervorlageOptionen
{
    bool BeiProgrammstart = false;
    int ErledigtTage = 0, UeberfaelligTage = 0;
};

struct TSchuelerSortierung
{
    // Kept as text; the student list accepts only known sort expressions from it.
    QString SortierFelder, SortierText;
    int SortierArt = 0;
};

class TTessilSettings
{
public:
    TTessilSettings();
    ~TTessilSettings();
    TTessilSettings(const TTessilSettings &) = delete;
    TTessilSettings &operator=(const TTessilSettings &) = delete;

    // The server client and the administrator-ini reader to use (the global ones unless set).
    void setRESTHandler(rest::TTessilRESTHandler *handler) { m_rest = handler; }
    void setAdminIniReader(TAdminIniReader *reader) { m_adminIni = reader; }
    // The signed-in user who gets the school's password rules at Load (the global one unless set).
    void setUser(TMtnUser *user) { m_user = user; }
    // KennwortLaenge and KennwortKomplexitaet as the user's minimum password length and quality.
    void KennwortRegelnUebergeben(TMtnUser &u) const;

    // After the server checks of the sign-in: store, own school, Admin.ini, application scope.
    bool Load(db::Connection *acon);
    void Save() { ApplikationsKonfigurationSpeichern(); }
    void ApplikationsKonfigurationLaden();
    bool ApplikationsKonfigurationSpeichern();
    void BenutzerKonfigurationLaden(int benutzer_id, QString &markierte_schueler);
    bool BenutzerKonfigurationSpeichern(int benutzer_id, const QString &markierte_schueler);

    void LoadInterfaceSettings();
    void SaveInterfaceSettings();
    void CheckInterfaceSettings();
    void ResetRegistry(bool AShowWarning);

    void SchulnrSetzen(int snr) { FSchulnr = snr; }
    int Schulnr() const { return FSchulnr; }
    int SieAlter() const { return FBeginnAlterSiezen; }
    void setSieAlter(int v) { FBeginnAlterSiezen = v; }

    // Report folders of the school-internal mode, with "/" between the parts. A folder set in
    // the stored form ("\" as the Windows clients write it) is read back with "/".
    QString ReportDir();
    QString StandardReportDir();
    QString HeaderFooterDir();
    QString StandardTexteDir();
    QString SubreportsDir();
    void setReportDir(const QString &v);
    void setStandardReportDir(const QString &v);
    void setHeaderFooterDir(const QString &v);
    void setStandardTexteDir(const QString &v);
    void setSubreportsDir(const QString &v);
    QString PluginDir();
    QStringList &Plugins() { return FPlugins; }

    util::IniFile &memini() { return *m_memini; }

    // Option groups.
    TSchulEmailDaten FEmailDaten;
    TAnzeigeOptionen FAnzeigeOptionen;
    TMahnOptionen FMahnOptionen;
    TFotoOptionen FFotoOptionen;
    TSchuloptionen FSchulOptionen;
    TReportQuickAccess FReportQuickAccess;
    TReportOptionen FReportOptionen;
    TPrivateSettings FPrivateSettings;
    TWiedervorlageOptionen FWiedervorlageOptionen;
    TSchuelerSortierung FSchuelerSortierung;

    db::Connection *FConnection = nullptr;
    int FSchulnr = 0;
    QString FSchulformKrz;
    QString FDBFormat;
    bool FIstZentral = false;
    bool FEraseSettings = false;
    bool FZentralExtended = false;
    bool FMontagsProzesse = false; // compulsory schooling checked at a Monday's first start
    bool FAnkreuzstufe5 = false;
    QString FAnkreuzSONST;
    QStringList FNachbarorte;
    QStringList FPlugins;
    QString FInterfaceSet;
    QString FIconsStyle;
    QString FBackupVerzeichnis;
    int FKennwortLaenge = 0;
    int FKennwortKomplexitaet = 0;

    int FSJA_ID = 0;
    bool FXML_Export = true;
    bool FStatistikExportieren = true;
    bool FSchuljahrWarnen = true;
    bool FStrassenNrPruefen = false;
    bool FStrassenkatalogBenutzen = false;
    bool FVerzeichnisAuswaehlbar = true;
    bool FStatistikNachfragen = false;
    bool FReloadPrinters = false;
    // New admissions locked for this run (no import, no new students); not stored.
    bool FKeineNeueingabe = false;

    // Application scope.
    bool FIgnNichtGemahnte5 = false;
    bool FAllowGridLayout = false;
    bool FStaatAdjektiv = false;
    bool FDoppelteFaecherVermeiden = false;
    bool FTelNrErgaenzen = false;
    bool FAbgeschlFaecherNurNumerisch = false;
    bool FZeigeGewichtung = false;
    bool FGeburtsortUebernehmen = false;
    bool FNoteneingabeAlle = false;
    bool FExterneWieAktive = false;
    bool FDateCheck = false;
    bool FErwNotenSI = false;
    bool FZeigeFachMemo = false;
    int FMaxPixelFoto = 0;
    int FDropDownAnzahl = 0;
    int FFehlzeitenBerechnungsmodus = 0;
    int FFehlzeitenBerechnungsmodusS2 = 0;
    bool FQuartalsnotenZeigen = false;
    QString FTelVorwahl;
    int FBeginnAlterSiezen = 0;
    qint64 FAusweisBeginnNummernbereich = 0;
    bool FReligionImmerAufZeugnis = false;
    bool FAlleFaecherAufZeugnis = false;
    bool FPrivatesStatistikVerzeichnis = false;
    int FTL_Modus = 0;
    bool FErzieherBeiVolljaehrigkeitDeaktivieren = false;
    int FMaxASV = 0, FMaxLELS = 0, FMaxAUE = 0, FMaxESF = 0, FMaxZB = 0;
    // Default limit grade of fetched concluded subjects ("1" to "6"); set by the options dialog
    // for this run only, never stored.
    QString FMindestNoteAbgeschlFach;

    // User scope.
    bool FAutoIndividual = false;
    bool FCloseWithConfirmIndividual = false;
    bool FStatusWechselOhneFilterung = false;
    bool FMainFormMaximized = false;
    bool FAutoStartExcel = false;

    // Value encoding of the store (exposed for tests).
    static QString encodeBool(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
    static bool decodeBool(const QString &stored, bool defaultValue);
    static qint64 decodeInt(const QString &stored, qint64 defaultValue);
    static QString decodeText(const QString &stored, const QString &defaultValue);
    // The document mask after the quote removal and the placeholder merge.
    static QString NormaliseDateimaske(const QString &mask);

private:
    rest::TTessilRESTHandler *rest() const;
    TAdminIniReader *adminIni() const;
    TMtnUser *user() const;
    QString appValue(const QString &key, bool *found = nullptr);
    QString userValue(const QString &key);

    std::unique_ptr<util::IniFile> m_memini;
    rest::TTessilRESTHandler *m_rest = nullptr;
    TAdminIniReader *m_adminIni = nullptr;
    TMtnUser *m_user = nullptr;
};

extern TTessilSettings *TessilSettings;
TTessilSettings *createTessilSettings();
void destroyTessilSettings();
