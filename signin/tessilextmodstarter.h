#pragma once

// The school's own external programs ("external modules") listed in "TessilExtMod.ini" of the
// admin folder ("-ADMINDIR:") or the program folder. A module is offered when it takes its context
// enciphered ("Verschluesseln"), has a menu text, its program file lies inside the program folder
// and the own school form is among its "Schulformen". A module is started with an argument list,
// never through a shell, with the program folder as working directory. The connection text holds
// the database password: it goes enciphered with the installation's key into an owner-only file
// in the user's private runtime folder, and the command line carries "-CONNECTIONSTRING=@<path>"
// only (the module reads and deletes the file).
//
// Module ini file, one section per module:
//   [Beliebiger Name]
//   MenueText=Stundenplan-Abgleich   ; menu text (required)
//   Exename=module/abgleich          ; program file, relative to the program folder (required)
//   Schulformen=GY,GE                ; school forms, empty: all
//   Verschluesseln=1                 ; required: only such modules are offered
//   UseParams=1                      ; context parameters (default 1)
//   ProgrammParameter=--ruhig        ; fixed arguments when UseParams=0
//   Schulverzeichnis=0               ; the module works in the school's group folder

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace util {
class IniFile;
}

// What a module gets of the signed-in session when it starts.
struct TExtModKontext
{
    int Schulnr = 0;
    QString Benutzername;
    QString Schulverzeichnis; // the group folder
    QString ConnectionString; // the signed-in user's connection text (secret)
};

class TTessilExtModStarter
{
public:
    // schulForm: the own school's abbreviation; configDatei: only its file name is used;
    // programmOrdner empty: the program's folder.
    TTessilExtModStarter(const QString &schulForm, const QString &configDatei = QStringLiteral("TessilExtMod.ini"),
                         const QString &programmOrdner = QString());
    ~TTessilExtModStarter();
    TTessilExtModStarter(const TTessilExtModStarter &) = delete;
    TTessilExtModStarter &operator=(const TTessilExtModStarter &) = delete;

    // The menu texts of the kept modules, in file order.
    QStringList MenueTexte() const { return FslCapt; }
    QStringList Abschnitte() const { return FslProgs; }
    QString AdminDir() const { return FAdminDir; }

    // The session's context at start time.
    std::function<TExtModKontext()> Kontext;
    // Starts the program detached; default QProcess::startDetached.
    std::function<bool(const QString &programm, const QStringList &argumente, const QString &ordner)> Starter;
    // Shows an error message with OK; default the program's message box.
    std::function<void(const QString &text)> Fehler;
    // Where the secret files go; empty: the user's private runtime folder.
    QString GeheimOrdner;

    // Starts the module whose menu text equals titel (without regard to case); false when none
    // matched or it was not started.
    bool StarteModul(const QString &titel);

    // The template copy of the "du2rud" module into groupDir + "MA/Vorlagen/".
    bool VorlagenKopieren(const QString &groupDir);

private:
    void listeAufbauen(const QString &schulForm);
    QString programmDatei(const QString &exename) const;
    QString geheimDateiSchreiben(const QString &text);
    void meldung(const QString &text);

    std::unique_ptr<util::IniFile> FIniFile;
    QString FUdlFile, FInfoText, FAdminDir;
    QStringList FslProgs, FslCapt;
    int FSchulnr = 0;
    QString FBenutzername, FSchulverzeichnis;
    QString FTessilPfad;
};
