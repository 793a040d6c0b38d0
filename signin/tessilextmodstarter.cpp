/*
 * Builds the list of external modules from an ini file and starts one of them by its menu text.
 * The constructor reads the command line switches, fixes the program folder and opens the ini file
 * before the list is built, since the list needs all of them. A start looks the title up in two
 * parallel lists, checks the program path again, puts the session data into enciphered arguments
 * and a short-lived secret file, and then launches the program detached. Failures on the way are
 * shown through one message method and end the start with false.
 */
#include "signin/tessilextmodstarter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/stringcipher.h"
#include "ui/msgdialog.h"

namespace {

QString mitSchraegstrich(const QString &ordner)
{
    // An empty folder stays empty; adding a slash would turn "not set" into the root folder.
    return ordner.isEmpty() || ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
}

// A file left by a module that never started is removed at the next start.
constexpr qint64 kAlterGeheimdatei = 10 * 60;

} // namespace

// The folder part of configDatei is dropped: "/tmp/a.ini" is looked for as "a.ini" in the admin
// folder or, without one, in the program folder.
TTessilExtModStarter::TTessilExtModStarter(const QString &schulForm, const QString &configDatei,
                                           const QString &programmOrdner)
    : FTessilPfad(mitSchraegstrich(programmOrdner.isEmpty() ? util::GetExeDir() : programmOrdner))
{
    FUdlFile = util::CmdLineSwitchValue(QStringLiteral("-TESSILUDL:"), QStringLiteral("viridorovuded.udl"));
    FInfoText = util::CmdLineSwitchValue(QStringLiteral("-INFOTEXT:"));
    FAdminDir = util::CmdLineSwitchValue(QStringLiteral("-ADMINDIR:"));
    const QString name = QFileInfo(configDatei.isEmpty() ? QStringLiteral("TessilExtMod.ini") : configDatei).fileName();
    const QString ordner = FAdminDir.isEmpty() ? FTessilPfad : mitSchraegstrich(FAdminDir);
    FIniFile = std::make_unique<util::IniFile>(ordner + name);
    listeAufbauen(schulForm);
}

TTessilExtModStarter::~TTessilExtModStarter() = default;

QString TTessilExtModStarter::programmDatei(const QString &exename) const
{
    if (exename.isEmpty())
        return {};
    // canonicalFilePath resolves links and "..", and is empty for a path that does not exist. The
    // slash added to basis in the comparison keeps out neighbours: with "/opt/tessil" as basis,
    // "/opt/tessil-alt/x" does not match.
    const QString basis = QFileInfo(FTessilPfad).canonicalFilePath();
    // Entries written with backslashes, such as "module\abgleich", work as well.
    const QFileInfo fi(FTessilPfad + QString(exename).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString echt = fi.canonicalFilePath();
    // Only a file of the program folder itself, also after links and "..".
    if (basis.isEmpty() || echt.isEmpty() || !echt.startsWith(basis + QLatin1Char('/')) || !QFileInfo(echt).isFile())
        return {};
    return echt;
}

// Without an ini file both lists stay empty and no module is offered. Sections that fail a
// condition are skipped silently.
void TTessilExtModStarter::listeAufbauen(const QString &schulForm)
{
    FslProgs.clear();
    FslCapt.clear();
    if (!QFileInfo::exists(FIniFile->fileName()))
        return;
    for (const QString &abschnitt : FIniFile->sectionNames()) {
        const QString text = FIniFile->readString(abschnitt, QStringLiteral("MenueText"));
        const QString exe = FIniFile->readString(abschnitt, QStringLiteral("Exename"));
        if (!FIniFile->readBool(abschnitt, QStringLiteral("Verschluesseln"), false) || text.isEmpty() ||
            exe.isEmpty() || programmDatei(exe).isEmpty())
            continue;
        const QString formen = FIniFile->readString(abschnitt, QStringLiteral("Schulformen"));
        // The commas around both sides make whole entries match: "G" is not found in ",GY,GE,",
        // but "ge" is. An empty school form or an empty "Schulformen" lets the module through.
        if (!schulForm.isEmpty() && !formen.isEmpty() &&
            !(QLatin1Char(',') + formen + QLatin1Char(','))
                 .contains(QLatin1Char(',') + schulForm + QLatin1Char(','), Qt::CaseInsensitive))
            continue;
        // Both lists grow together, so one index names the section and its menu text; StarteModul
        // relies on this.
        FslProgs << abschnitt;
        FslCapt << text;
    }
}

void TTessilExtModStarter::meldung(const QString &text)
{
    if (Fehler)
        Fehler(text);
    else
        ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

// Files already in the target folder are kept as they are, and their source is not even looked
// for. The first failure ends the run, but files copied before it remain, so a later call goes on
// from there.
bool TTessilExtModStarter::VorlagenKopieren(const QString &groupDir)
{
    const QString ziel = mitSchraegstrich(groupDir) + QStringLiteral("MA/Vorlagen/");
    for (const char *vorlage : {"LBV-LAA-Vorlage.pdf", "LBV-Vorlage.pdf", "LBV-AAC-Vorlage.pdf"}) {
        const QString quelle = FTessilPfad + QStringLiteral("Vorlagen/") + QLatin1String(vorlage);
        const QString zielDatei = ziel + QLatin1String(vorlage);
        if (QFileInfo::exists(zielDatei))
            continue;
        if (!QFileInfo::exists(quelle)) {
            meldung(QStringLiteral("Die Datei \"%1\" existiert nicht").arg(QDir::toNativeSeparators(quelle)));
            return false;
        }
        if (!QDir().mkpath(ziel)) {
            meldung(QStringLiteral("Das Verzeichnis \"%1\" konnte nicht angelegt werden").arg(QDir::toNativeSeparators(ziel)));
            return false;
        }
        if (!QFile::copy(quelle, zielDatei)) {
            meldung(QStringLiteral("Das Datei \"%1\" konnte nicht nach \"%2\" kopiert werden")
                        .arg(QDir::toNativeSeparators(quelle), QDir::toNativeSeparators(zielDatei)));
            return false;
        }
    }
    return true;
}

// Returns the path of the written file, or an empty string when any step failed. On success the
// caller has to remove the file if the module does not start.
QString TTessilExtModStarter::geheimDateiSchreiben(const QString &text)
{
    QString ordner = GeheimOrdner;
    if (ordner.isEmpty()) {
        const QString laufzeit = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        ordner = (laufzeit.isEmpty() ? QDir::tempPath() : laufzeit) + QStringLiteral("/tessil-extmod");
    }
    if (!QDir().mkpath(ordner) ||
        !QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    // Both times are in UTC. At 12:00 a file from 11:49 is deleted, while one from 11:55 stays
    // because its module may still be about to read it.
    const QDateTime grenze = QDateTime::currentDateTimeUtc().addSecs(-kAlterGeheimdatei);
    for (const QFileInfo &alt : QDir(ordner).entryInfoList({QStringLiteral("verbindung-*")}, QDir::Files))
        if (alt.lastModified().toUTC() < grenze)
            QFile::remove(alt.absoluteFilePath());
    const QString datei = QStringLiteral("%1/verbindung-%2-%3")
                              .arg(ordner)
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // NewOnly lets open fail when the name is already taken, so the text does not end up in an
    // existing file.
    QFile f(datei);
    // Owner-only from the first byte on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.remove();
        return {};
    }
    const QByteArray inhalt = util::EncryptString(text).toUtf8();
    // An empty cipher text or a short write counts as failure, and the incomplete file is removed.
    if (inhalt.isEmpty() || f.write(inhalt) != inhalt.size()) {
        f.close();
        f.remove();
        return {};
    }
    f.close();
    return datei;
}

bool TTessilExtModStarter::StarteModul(const QString &titel)
{
    // With equal menu texts the first one in file order wins.
    int i = -1;
    for (int k = 0; k < FslCapt.size() && i < 0; ++k)
        if (FslCapt[k].compare(titel, Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        return false;
    const QString abschnitt = FslProgs[i];
    const QString exe = FIniFile->readString(abschnitt, QStringLiteral("Exename"));
    // The path is checked again because the program file may have been removed or replaced since
    // the list was built.
    const QString programm = programmDatei(exe);
    if (programm.isEmpty())
        return false;
    const bool du2rud = QFileInfo(exe).fileName().startsWith(QLatin1String("du2rud"), Qt::CaseInsensitive);
    // splitCommand honours double quotes: --titel "a b" becomes two arguments. With UseParams on,
    // this list is replaced further down.
    QStringList argumente =
        QProcess::splitCommand(FIniFile->readString(abschnitt, QStringLiteral("ProgrammParameter")));
    if (FIniFile->readBool(abschnitt, QStringLiteral("UseParams"), true)) {
        const TExtModKontext k = Kontext ? Kontext() : TExtModKontext();
        // The templates are copied before the secret file is written, so giving up here leaves no
        // secret behind.
        if (FIniFile->readBool(abschnitt, QStringLiteral("Schulverzeichnis"), false) && du2rud &&
            !VorlagenKopieren(k.Schulverzeichnis))
            return false;
        FSchulnr = k.Schulnr;
        FBenutzername = k.Benutzername;
        FSchulverzeichnis = k.Schulverzeichnis;
        const QString geheim = geheimDateiSchreiben(k.ConnectionString);
        if (geheim.isEmpty()) {
            meldung(QStringLiteral("Die Verbindungsdaten für das Modul \"%1\" konnten nicht abgelegt werden.").arg(titel));
            return false;
        }
        // For school 123456 this gives, for example,
        // "SN=123456;BN=meier;AV=/srv/schule/;SV=/opt/tessil/". The three texts go into one arg
        // call, so a "%3" inside a user name is not taken for a placeholder.
        const QString text = QStringLiteral("SN=%1;BN=%2;AV=%3;SV=%4")
                                 .arg(FSchulnr)
                                 .arg(FBenutzername, mitSchraegstrich(FSchulverzeichnis), FTessilPfad);
        // The connection argument must stay first: the clean-up after a failed start looks for it
        // there and cuts off its 19-character prefix to get the path.
        argumente = {QStringLiteral("-CONNECTIONSTRING=@") + geheim, QStringLiteral("-PARAMETER=") + util::EncryptString(text)};
        if (du2rud)
            VorlagenKopieren(FSchulverzeichnis);
    }
    if (util::CmdLineSwitchPresent(QStringLiteral("-DEBUG:")))
        argumente << QStringLiteral("-DEBUG:");
    const bool gestartet = Starter ? Starter(programm, argumente, FTessilPfad)
                                   : QProcess::startDetached(programm, argumente, FTessilPfad);
    // A module that did not start cannot delete its file.
    if (!gestartet && !argumente.isEmpty() && argumente.first().startsWith(QLatin1String("-CONNECTIONSTRING=@")))
        QFile::remove(argumente.first().mid(19));
    return gestartet;
}
