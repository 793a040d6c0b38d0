#include "masterdata/app/befehl.h"

#include <map>

#include "core/db/connection.h"
#include "core/db/connector.h"

namespace {

std::map<QString, TMasterdataBefehl> &befehle()
{
    static std::map<QString, TMasterdataBefehl> alle;
    return alle;
}

void hilfeAusgeben(QTextStream &aus)
{
    aus << "tessil-masterdata (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] <Befehl> "
           "[Argumente ...]\n\n"
           "Ohne --schreiben laufen ändernde Befehle in einer Transaktion, die am Ende zurückgenommen "
           "wird.\n\n"
           "Befehle:\n";
    for (const TMasterdataBefehl *b : MasterdataBefehle()) {
        aus << "  " << b->name << (b->schreibend ? QStringLiteral("  (ändert die Datenbank)") : QString())
            << "\n";
        for (const QString &zeile : b->hilfe.split(QLatin1Char('\n')))
            aus << "      " << zeile << "\n";
    }
}

} // namespace

bool MasterdataBefehlRegistrieren(TMasterdataBefehl befehl)
{
    if (befehl.name.isEmpty() || !befehl.ausfuehren || befehle().count(befehl.name))
        return false;
    const QString name = befehl.name;
    befehle().emplace(name, std::move(befehl));
    return true;
}

void MasterdataBefehlAbmelden(const QString &name)
{
    befehle().erase(name);
}

const TMasterdataBefehl *MasterdataBefehl(const QString &name)
{
    const auto it = befehle().find(name);
    return it == befehle().end() ? nullptr : &it->second;
}

QList<const TMasterdataBefehl *> MasterdataBefehle()
{
    QList<const TMasterdataBefehl *> out;
    for (const auto &[name, befehl] : befehle())
        out << &befehl;
    return out;
}

int MasterdataProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err)
{
    QString datei, verbindung, name;
    bool schreiben = false, hilfe = false;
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
            err << "tessil-masterdata: " << a << " erwartet einen Dateinamen.\n";
            return 1;
        }
        if (w > 0)
            continue;
        if (a == QLatin1String("--schreiben"))
            schreiben = true;
        else if (a == QLatin1String("--hilfe") || a == QLatin1String("--help") || a == QLatin1String("-h"))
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
    const TMasterdataBefehl *befehl = MasterdataBefehl(name);
    if (!befehl) {
        err << "tessil-masterdata: Unbekannter Befehl \"" << name << "\" (--hilfe zeigt die Befehle).\n";
        return 1;
    }
    if (schreiben && !befehl->schreibend) {
        err << "tessil-masterdata: " << name << " ändert die Datenbank nicht; --schreiben gilt nicht.\n";
        return 1;
    }

    db::Connection con;
    QString f;
    if (!SchuldatenbankOeffnen(con, datei, verbindung, f)) {
        err << "tessil-masterdata: " << f << "\n";
        return 1;
    }
    if (!befehl->schreibend)
        return befehl->ausfuehren(rest, con, aus, err);

    db::Transaction t(con);
    if (!t.isActive()) {
        err << "tessil-masterdata: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
        return 1;
    }
    const int ergebnis = befehl->ausfuehren(rest, con, aus, err);
    if (ergebnis != 0) {
        err << "tessil-masterdata: Nichts wurde gespeichert.\n";
        return ergebnis; // the transaction rolls back
    }
    if (!schreiben) {
        aus << "Probelauf: nichts wurde gespeichert (--schreiben speichert).\n";
        return 0;
    }
    if (!t.commit()) {
        err << "tessil-masterdata: Speichern fehlgeschlagen: " << con.lastErrorText() << "\n";
        return 1;
    }
    aus << "Gespeichert.\n";
    return 0;
}
