/*
 * Connects the external statistics module, keeps it for the whole process and calls it by mode
 * number. StatistikModulVerbinden prepares the folder and database file, settles the school number
 * and hands both with further paths to a new proxy, which is stored only when every step
 * succeeded. StatistikModulAufrufen uses that proxy and connects first if there is none;
 * StatistikModulFreigeben drops it. Connecting also decides whether a later export is allowed,
 * through FStatistikExportieren in the settings.
 */
#include "exports/statistics/statistikmodul.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

#include "core/school/eigeneschule.h"
#include "core/util/fileutils.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/dmsdb.h"
#include "platform/statistics/statistik.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace {

// The single owner of the connected module, created on first use. A null pointer means not
// connected, and the other functions rely on that.
std::unique_ptr<platform::Tstatistik> &proxy()
{
    static std::unique_ptr<platform::Tstatistik> p;
    return p;
}

// The loaded school comes first, the settings second; without either the number is empty.
QString eigeneSchulNr()
{
    if (EigeneSchuleObj)
        return EigeneSchuleObj->SchulNr();
    return TessilSettings ? QString::number(TessilSettings->Schulnr()) : QString();
}

void dllFehler(const QString &text)
{
    util::MessageDialog(QStringLiteral("Fehler beim Aufruf der Statistik-DLL: ") + text, util::mtError,
                        util::mbOK);
}

} // namespace

bool StatistikNachfragen()
{
    return TessilSettings && TessilSettings->FStatistikNachfragen;
}

bool PrivatesStatistikVerzeichnis()
{
    return TessilSettings && TessilSettings->FPrivatesStatistikVerzeichnis;
}

// Without settings the answer is yes, unlike the two switches above, which are then off.
bool StatistikExportieren()
{
    return !TessilSettings || TessilSettings->FStatistikExportieren;
}

// Taken from the database path, so folder and file cannot drift apart. The closing slash is part
// of the result: "/a/b/x.sqlite" gives "/a/b/".
QString StatistikOrdner()
{
    return QFileInfo(StatistikDBPfad(PrivatesStatistikVerzeichnis())).absolutePath() + QLatin1Char('/');
}

QString StatistikVorlage()
{
    return util::GetExeDir() + QStringLiteral("Vorlagen/StatistikDB.sqlite");
}

QString StatistikModusWartetext(int modus)
{
    switch (modus) {
    case 4:
        return QStringLiteral("Es wird jetzt die Gesamtprüfung aufgerufen");
    case 7:
        return QStringLiteral("Es wird jetzt die Datei LID.TXT erzeugt");
    case 8:
        return QStringLiteral("Es wird jetzt die Datei UVD.TXT erzeugt");
    case 20:
        return QStringLiteral("Es wird jetzt die Datei ABI.TXT erzeugt");
    case 21:
        return QStringLiteral("Es wird jetzt die Datei SIM.TXT erzeugt");
    default:
        return QString();
    }
}

// With vorlageKopieren the database is replaced by a fresh template, after a question if fragen is
// set. Returns false on failure and also when the user cancels the number prompt; the latter shows
// no message.
bool StatistikModulVerbinden(bool fragen, bool vorlageKopieren)
{
    const bool privat = PrivatesStatistikVerzeichnis();
    const QString ordner = StatistikOrdner();
    if (!QDir(ordner).exists() && !QDir().mkpath(ordner)) {
        util::MessageDialog(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden").arg(ordner),
                            util::mtCustom, util::mbOK);
        return false;
    }
    bool kopieren = vorlageKopieren;
    if (kopieren && fragen)
        kopieren = util::MessageDialog(QStringLiteral("Vorlage kopieren?"), util::mtConfirmation,
                                       util::mbYesNo) != util::mrNo;
    const QString ziel = StatistikDBPfad(privat);
    if (kopieren) {
        // The old file goes; a connection still open on it would keep writing into it.
        if (DM_SDB)
            DM_SDB->Trennen();
        QFile::remove(ziel);
        if (!CopyFileAndCheck(StatistikVorlage(), ziel)) {
            util::MessageDialog(
                QStringLiteral("Die Datei \"%1\" konnte nicht von \"%2\" nach \"%3\" kopiert werden")
                    .arg(QStringLiteral("StatistikDB.sqlite"), util::GetExeDir() + QStringLiteral("Vorlagen"),
                         ziel),
                util::mtError, util::mbOK);
            return false;
        }
        // Personal data: readable by the owner and the group of the folder, never by everyone.
        QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                        QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup);
    }
    const QString eigene = eigeneSchulNr();
    QString nummer = eigene;
    // Asked when the user has just declined the copy: the database kept may belong to another
    // school. A call that never meant to copy skips the question and uses the own number.
    if (fragen && !kopieren && vorlageKopieren) {
        if (!ui::askText(nullptr, QStringLiteral("Schulnr. eingeben"), QStringLiteral("Schulnr."), nummer))
            return false;
        nummer = nummer.trimmed();
        static const QRegularExpression ziffern(QStringLiteral("^[0-9]+$"));
        if (!ziffern.match(nummer).hasMatch()) {
            util::MessageDialog(QStringLiteral("Die Schulnummer darf nur aus Ziffern bestehen."),
                                util::mtError, util::mbOK);
            return false;
        }
    }
    // With own number 100001, entering 100002 switches exporting off, and DatenBereitstellen then
    // returns without writing. Each connect that gets this far sets the switch anew, so it returns
    // to true with the own number.
    if (TessilSettings)
        TessilSettings->FStatistikExportieren = nummer == eigene;

    // Built apart from the stored proxy. The chain stops at the first refused step, so fehler
    // describes that step.
    std::unique_ptr<platform::Tstatistik> neu = platform::StatistikProxyErzeugen();
    const QString modulOrdner = util::GetExeDir() + QStringLiteral("IT-Kelv/");
    QString fehler;
    const bool ok =
        neu->SchulnummerUebergeben(nummer, &fehler) &&
        neu->STATISTIKDBConnectionStringUebergeben(StatistikDBVerbindungstext(privat), &fehler) &&
        neu->ASDTABSConnectionStringUebergeben(modulOrdner + QStringLiteral("asdtabs.mdb"), &fehler) &&
        neu->SCHULVERConnectionStringUebergeben(modulOrdner + QStringLiteral("Schulver.mdb"), &fehler) &&
        neu->StatistikPfadUebergeben(util::GetGroupDir() + QStringLiteral("Statistik"), &fehler);
    if (!ok) {
        // A half-connected module is not kept: the next call connects again.
        proxy().reset();
        dllFehler(fehler);
        return false;
    }
    proxy() = std::move(neu);
    return true;
}

void StatistikModulFreigeben()
{
    proxy().reset();
}

bool StatistikModulVerbunden()
{
    return proxy() != nullptr;
}

bool StatistikModulAufrufen(int modus)
{
    // Connects on demand, with the questions that may bring. A failure there or in the module has
    // been shown to the user unless he cancelled, so callers get just the false.
    if (!proxy() && !StatistikModulVerbinden(StatistikNachfragen()))
        return false;
    if (!proxy())
        return false;
    QString fehler;
    if (!proxy()->statistikMain(modus, &fehler)) {
        dllFehler(fehler);
        return false;
    }
    return true;
}

// Does not connect by itself and shows no message: with no module, or one that cannot answer, the
// version is empty and the export goes on.
QString StatistikModulVersion()
{
    QString version;
    QString fehler;
    if (proxy() && proxy()->VersionStatistikModul(&version, &fehler))
        return version;
    return QString();
}

bool StatistikModulStarten()
{
    // Passing false keeps the database with the data already in it. This connects anew even if a
    // module is held; the call below then finds the new proxy and does not connect a second time.
    if (!StatistikModulVerbinden(StatistikNachfragen(), false))
        return false;
    return StatistikModulAufrufen(StatistikModusFehlerprotokoll);
}
