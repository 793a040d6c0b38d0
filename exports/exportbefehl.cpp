#include "exports/exportbefehl.h"

#include <map>

#include "core/db/connection.h"
#include "core/db/connector.h"

namespace {

std::map<QString, TExportBefehl> &befehle()
{
    static std::map<QString, TExportBefehl> alle;
    return alle;
}

void hilfeAusgeben(QTextStream &aus)
{
    aus << "tessil-export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) <Befehl> [Argumente ...]\n\n"
           "Befehle:\n";
    for (const TExportBefehl *b : ExportBefehle()) {
        aus << "  " << b->name << "\n";
        for (const QString &zeile : b->hilfe.split(QLatin1Char('\n')))
            aus << "      " << zeile << "\n";
    }
}

} // namespace

bool ExportBefehlRegistrieren(TExportBefehl befehl)
{
    if (befehl.name.isEmpty() || !befehl.ausfuehren || befehle().count(befehl.name))
        return false;
    const QString name = befehl.name;
    befehle().emplace(name, std::move(befehl));
    return true;
}

const TExportBefehl *ExportBefehl(const QString &name)
{
    const auto it = befehle().find(name);
    return it == befehle().end() ? nullptr : &it->second;
}

QList<const TExportBefehl *> ExportBefehle()
{
    QList<const TExportBefehl *> out;
    for (const auto &[name, befehl] : befehle())
        out << &befehl;
    return out;
}

int ExportProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err)
{
    QString datei, verbindung, name;
    bool hilfe = false;
    QStringList rest;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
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
        int w = wert(QStringLiteral("--db"), datei);
        if (w == 0)
            w = wert(QStringLiteral("--verbindung"), verbindung);
        if (w < 0) {
            err << "tessil-export: " << a << " erwartet einen Dateinamen.\n";
            return 1;
        }
        if (w > 0)
            continue;
        if (a == QLatin1String("--hilfe") || a == QLatin1String("--help") || a == QLatin1String("-h"))
            hilfe = true;
        else if (name.isEmpty() && !a.startsWith(QLatin1Char('-')))
            name = a;
        else
            rest << a;
    }
    if (hilfe || name.isEmpty()) {
        hilfeAusgeben(hilfe ? aus : err);
        return hilfe ? 0 : 1;
    }
    const TExportBefehl *befehl = ExportBefehl(name);
    if (!befehl) {
        err << "tessil-export: Unbekannter Befehl \"" << name << "\" (--hilfe zeigt die Befehle).\n";
        return 1;
    }
    db::Connection con;
    QString f;
    if (!SchuldatenbankOeffnen(con, datei, verbindung, f)) {
        err << "tessil-export: " << f << "\n";
        return 1;
    }
    return befehl->ausfuehren(rest, con, aus, err);
}
