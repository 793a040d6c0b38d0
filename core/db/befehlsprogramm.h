#pragma once

// The frame of the command-line programs made of subcommands (tessil-export, tessil-masterdata,
// tessil-exchange): a registry that the command files fill when the program loads, the options
// every such program reads (--db, --verbindung, --hilfe), the opening of the school database and
// the main body.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <map>

namespace db {
class Connection;
}

struct TBefehl
{
    QString name;
    QString hilfe; // one or more lines: the arguments and what the command does
    std::function<int(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)>
        ausfuehren;
    bool schreibend = false; // for programs that run a command in a transaction
};

class TBefehlsregister
{
public:
    // False (and nothing registered) for an empty name, no function or a name already taken.
    bool Registrieren(TBefehl befehl);
    void Abmelden(const QString &name);
    // nullptr when none is registered under that name.
    const TBefehl *Befehl(const QString &name) const;
    // Every registered command, by name.
    QList<const TBefehl *> Befehle() const;

private:
    std::map<QString, TBefehl> m_befehle;
};

// What the shared options left: the database, --hilfe, the program's own flags that were given,
// the command (the first word not starting with "-") and its arguments in order.
struct TBefehlszeile
{
    QString datei, verbindung, befehl;
    bool hilfe = false;
    QStringList schalter;
    QStringList rest;
};

struct TBefehlsprogramm
{
    QString name; // "tessil-export"
    const TBefehlsregister *befehle = nullptr;
    QStringList schalter; // the program's own flags, read anywhere on the line
    // The help text (usage line and commands); written to stdout for --hilfe, else to stderr.
    std::function<void(QTextStream &aus)> hilfe;
    // Checked before the database opens: an error text refuses the call.
    std::function<QString(const TBefehl &befehl, const TBefehlszeile &zeile)> pruefen;
    // Runs the command on the opened database; empty: the command's own function.
    std::function<int(const TBefehl &befehl, const TBefehlszeile &zeile, db::Connection &con, QTextStream &aus,
                      QTextStream &err)>
        lauf;
};

// Reads --db and --verbindung (each with its file, also as "--db=<file>"), --hilfe, --help, -h and
// the program's flags anywhere on the line. False with a message when an option lacks its file.
bool BefehlszeileLesen(const QStringList &argumente, const QStringList &schalter, TBefehlszeile &zeile,
                       QString &fehler);

// Writes the registered commands with their help lines indented under "Befehle:".
void BefehleAuflisten(const TBefehlsregister &befehle, QTextStream &aus,
                      const std::function<QString(const TBefehl &)> &zusatz = {});

// The whole program: options, help, command lookup, the school database, the command. Returns the
// exit code: 0 done, 1 refused (bad call, database not opened), otherwise what the command returned.
int BefehlsprogrammAusfuehren(const TBefehlsprogramm &programm, const QStringList &argumente, QTextStream &aus,
                              QTextStream &err);

// main(): the application object, UTF-8 output, the arguments after the program's own name.
int BefehlsprogrammMain(int argc, char **argv,
                        const std::function<int(const QStringList &argumente, QTextStream &aus, QTextStream &err)>
                            &programm);
