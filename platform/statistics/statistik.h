#pragma once

// The state statistics module as the program reaches it: one proxy with the module's seven
// operations. The module itself (a closed Windows component) does not exist on this system; the
// factory makes the stand-in, which takes the hand-over, names itself as the version and tells
// the user that the checks and delivery files are not produced here. Tests install a fake.

#include <QString>
#include <functional>
#include <memory>

namespace platform {

class Tstatistik
{
public:
    virtual ~Tstatistik() = default;
    // Each operation answers false with the module's text in `fehler` when it failed.
    virtual bool statistikMain(int modus, QString *fehler) = 0;
    virtual bool SchulnummerUebergeben(const QString &schulNr, QString *fehler) = 0;
    virtual bool STATISTIKDBConnectionStringUebergeben(const QString &verbindung, QString *fehler) = 0;
    virtual bool SCHULVERConnectionStringUebergeben(const QString &verbindung, QString *fehler) = 0;
    virtual bool ASDTABSConnectionStringUebergeben(const QString &verbindung, QString *fehler) = 0;
    virtual bool StatistikPfadUebergeben(const QString &pfad, QString *fehler) = 0;
    virtual bool VersionStatistikModul(QString *version, QString *fehler) = 0;
};

using TStatistikFabrik = std::function<std::unique_ptr<Tstatistik>()>;

// A new proxy from the installed factory (the stand-in when none is installed).
std::unique_ptr<Tstatistik> StatistikProxyErzeugen();
// Installs a factory (empty: the stand-in again); returns the one installed before.
TStatistikFabrik setStatistikFabrik(TStatistikFabrik fabrik);
// True while a proxy would be the stand-in: then nothing has checked the statistics data.
bool NurStatistikPlatzhalter();

// What stands in for the module on this system.
class TStatistikStandIn : public Tstatistik
{
public:
    static QString VersionsText();
    // What the user is told where the module's check or delivery files would be expected.
    static QString NichtGeprueftText();
    bool statistikMain(int modus, QString *fehler) override;
    bool SchulnummerUebergeben(const QString &schulNr, QString *fehler) override;
    bool STATISTIKDBConnectionStringUebergeben(const QString &verbindung, QString *fehler) override;
    bool SCHULVERConnectionStringUebergeben(const QString &verbindung, QString *fehler) override;
    bool ASDTABSConnectionStringUebergeben(const QString &verbindung, QString *fehler) override;
    bool StatistikPfadUebergeben(const QString &pfad, QString *fehler) override;
    bool VersionStatistikModul(QString *version, QString *fehler) override;

private:
    QString m_datenbank;
    bool m_gemeldet = false;
};

} // namespace platform
