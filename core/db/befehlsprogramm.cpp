/*
 * Frame for command line programs that run named commands on a school database.
 * BefehlsprogrammMain sets up the streams and passes the arguments on. BefehlsprogrammAusfuehren
 * parses them, finds the command in the register, lets the program check it, opens the database
 * and runs it. Errors before the run go to err and give exit code 1.
 */
#include "core/db/befehlsprogramm.h"

#include <QCoreApplication>

#include "core/db/connection.h"
#include "core/db/connector.h"

// Refuses a command without a name or function, and a name already taken; the first registration
// stays in force.
bool TBefehlsregister::Registrieren(TBefehl befehl)
{
    if (befehl.name.isEmpty() || !befehl.ausfuehren || m_befehle.count(befehl.name))
        return false;
    // Copied first, because befehl is moved from in the next call and its own name could be empty
    // by then.
    const QString name = befehl.name;
    m_befehle.emplace(name, std::move(befehl));
    return true;
}

void TBefehlsregister::Abmelden(const QString &name)
{
    m_befehle.erase(name);
}

// The pointer leads into the register and is invalid once the command is removed with Abmelden.
const TBefehl *TBefehlsregister::Befehl(const QString &name) const
{
    const auto it = m_befehle.find(name);
    return it == m_befehle.end() ? nullptr : &it->second;
}

QList<const TBefehl *> TBefehlsregister::Befehle() const
{
    QList<const TBefehl *> out;
    for (const auto &[name, befehl] : m_befehle)
        out << &befehl;
    return out;
}

bool BefehlszeileLesen(const QStringList &argumente, const QStringList &schalter, TBefehlszeile &zeile,
                       QString &fehler)
{
    zeile = {};
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Returns 1 if the option was read, 0 if the argument is something else and -1 if its
        // value is missing. "--db x" takes the next argument and moves i past it; "--db=x" takes
        // the text from position 5.
        auto wert = [&](const QString &option, QString &ziel) {
            if (a == option) {
                if (i + 1 >= argumente.size())
                    return -1;
                ziel = argumente.at(++i);
                return 1;
            }
            if (a.startsWith(option + QLatin1Char('='))) {
                ziel = a.mid(option.size() + 1);
                return 1;
            }
            return 0;
        };
        int w = wert(QStringLiteral("--db"), zeile.datei);
        if (w == 0)
            w = wert(QStringLiteral("--verbindung"), zeile.verbindung);
        if (w < 0) {
            fehler = a + QStringLiteral(" erwartet einen Dateinamen.");
            return false;
        }
        if (w > 0)
            continue;
        // The program's own switches are tested first. The first word without a dash becomes the
        // command; later words and unknown options go to rest in their order.
        if (schalter.contains(a))
            zeile.schalter << a;
        else if (a == QLatin1String("--hilfe") || a == QLatin1String("--help") || a == QLatin1String("-h"))
            zeile.hilfe = true;
        else if (zeile.befehl.isEmpty() && !a.startsWith(QLatin1Char('-')))
            zeile.befehl = a;
        else
            zeile.rest << a;
    }
    return true;
}

void BefehleAuflisten(const TBefehlsregister &befehle, QTextStream &aus,
                      const std::function<QString(const TBefehl &)> &zusatz)
{
    aus << "Befehle:\n";
    for (const TBefehl *b : befehle.Befehle()) {
        aus << "  " << b->name << (zusatz ? zusatz(*b) : QString()) << "\n";
        for (const QString &zeile : b->hilfe.split(QLatin1Char('\n')))
            aus << "      " << zeile << "\n";
    }
}

int BefehlsprogrammAusfuehren(const TBefehlsprogramm &programm, const QStringList &argumente, QTextStream &aus,
                              QTextStream &err)
{
    const QString vorsatz = programm.name + QStringLiteral(": ");
    TBefehlszeile zeile;
    QString fehler;
    if (!BefehlszeileLesen(argumente, programm.schalter, zeile, fehler)) {
        err << vorsatz << fehler << "\n";
        return 1;
    }
    if (zeile.hilfe || zeile.befehl.isEmpty()) {
        // Help that was asked for is normal output with code 0; a missing command shows the same
        // help on err with code 1.
        if (programm.hilfe)
            programm.hilfe(zeile.hilfe ? aus : err);
        return zeile.hilfe ? 0 : 1;
    }
    const TBefehl *befehl = programm.befehle ? programm.befehle->Befehl(zeile.befehl) : nullptr;
    if (!befehl) {
        err << vorsatz << "Unbekannter Befehl \"" << zeile.befehl << "\" (--hilfe zeigt die Befehle).\n";
        return 1;
    }
    if (programm.pruefen) {
        // Checked before the database is opened, so wrong arguments are reported without needing a
        // connection. An empty text means no objection.
        fehler = programm.pruefen(*befehl, zeile);
        if (!fehler.isEmpty()) {
            err << vorsatz << fehler << "\n";
            return 1;
        }
    }
    db::Connection con;
    if (!SchuldatenbankOeffnen(con, zeile.datei, zeile.verbindung, fehler)) {
        err << vorsatz << fehler << "\n";
        return 1;
    }
    // A program with its own lauf takes over the call and must run the command itself.
    if (programm.lauf)
        return programm.lauf(*befehl, zeile, con, aus, err);
    return befehl->ausfuehren(zeile.rest, con, aus, err);
}

int BefehlsprogrammMain(int argc, char **argv,
                        const std::function<int(const QStringList &argumente, QTextStream &aus, QTextStream &err)>
                            &programm)
{
    QCoreApplication app(argc, argv);
    QTextStream aus(stdout);
    QTextStream err(stderr);
    aus.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList argumente = app.arguments();
    // Drops the program name, so that it is not read as the command.
    argumente.removeFirst();
    const int ergebnis = programm(argumente, aus, err);
    aus.flush();
    err.flush();
    return ergebnis;
}
