// tessil-exchange ban: the school-leaver file of a section for the BAN portal. The regulation
// options come from the server's list in the catalogue folder.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/connection.h"
#include "exchange/app/exchangebefehl.h"
#include "exchange/banexport.h"

#ifndef TESSIL_CATALOGUE_DIR
// The build can set the default catalogue folder; --kataloge replaces it for one run.
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace banprogramm {

QString banHilfe()
{
    return QStringLiteral(
        "--abschnitt <ID> --ziel <Datei> [--kataloge <Ordner>]\n"
        "Schreibt die Schüler mit Status \"Aktiv\", deren Lernabschnitt des Abschnitts für die Meldung an\n"
        "das BAN-Portal markiert ist, als \";\"-getrennte Datei (UTF-8). Die Optionen der\n"
        "Prüfungsordnungen kommen aus den Katalogdokumenten des Ordners.");
}

// Checks the arguments, reads the regulation options into a map and gives TBanExport the lookup,
// the permission answer and the school form; the export then writes the file. A refusal before
// that point returns 1 without touching the target file. The unnamed bool is the write flag, which
// this command does not use.
int banBefehl(const QStringList &argumente, bool, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString ziel, kataloge = QStringLiteral(TESSIL_CATALOGUE_DIR);
    int abschnitt = 0;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // An option standing last has no value to take and drops through to the refusal below, so
        // a final "--ziel" is reported as unknown.
        const bool mitWert = i + 1 < argumente.size();
        if (a == QLatin1String("--abschnitt") && mitWert) {
            bool ok = false;
            abschnitt = argumente.at(++i).toInt(&ok);
            if (!ok || abschnitt <= 0) {
                err << "tessil-exchange: --abschnitt braucht die ID eines Abschnitts.\n";
                return 1;
            }
        } else if (a == QLatin1String("--ziel") && mitWert) {
            ziel = argumente.at(++i);
        } else if (a == QLatin1String("--kataloge") && mitWert) {
            kataloge = argumente.at(++i);
        } else {
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
    }
    // Catches options that were left out. 0 can stand for "not given" because the loop refuses IDs
    // below 1.
    if (abschnitt <= 0 || ziel.isEmpty()) {
        err << "tessil-exchange: ban braucht --abschnitt und --ziel.\n";
        return 1;
    }
    QFile liste(QDir(kataloge).filePath(QStringLiteral("lists/tessil3_pruefungsordnungen_optionen.json")));
    if (!liste.open(QIODevice::ReadOnly)) {
        err << "tessil-exchange: Die Katalogdatei \"" << liste.fileName()
            << "\" kann nicht gelesen werden.\n";
        return 1;
    }
    // The first entry of a code wins: if OP_Krz occurs twice, the later OP_Abgangsart_B is
    // ignored. The map must outlive the callback below, which refers to it.
    QHash<QString, QString> abgangsarten;
    for (const QJsonValue &v : QJsonDocument::fromJson(liste.readAll()).array()) {
        const QString krz = v[QLatin1String("OP_Krz")].toString();
        if (!abgangsarten.contains(krz))
            abgangsarten.insert(krz, v[QLatin1String("OP_Abgangsart_B")].toString());
    }
    const QString sf =
        con.scalar(QStringLiteral("select SchulformKrz from EigeneSchule order by ID")).toString().trimmed();
    banexport::TBanExport ban(&con);
    // Keeps two outcomes apart: a listed code returns its text, even an empty one, and a code
    // missing from the list returns nullopt.
    ban.AbgangsartB = [&abgangsarten](const QString &krz) -> std::optional<QString> {
        if (const auto it = abgangsarten.constFind(krz); it != abgangsarten.constEnd())
            return *it;
        return std::nullopt;
    };
    // The command line works with the database's own access, as every command of this program.
    ban.Darf = [](int) { return true; };
    // BK and SB both switch this on, in either letter case. The value was trimmed above because a
    // padded "BK " would not compare equal.
    ban.Berufskolleg = sf.compare(QLatin1String("BK"), Qt::CaseInsensitive) == 0 ||
                       sf.compare(QLatin1String("SB"), Qt::CaseInsensitive) == 0;
    if (!ban.Exportieren(abschnitt, ziel)) {
        err << "tessil-exchange: " << ban.Fehler() << "\n";
        return 1;
    }
    for (const QString &s : ban.Bereinigt())
        aus << "\";\" durch ein Leerzeichen ersetzt: " << s << "\n";
    aus << ban.Anzahl() << " Schüler in \"" << QDir::toNativeSeparators(ziel) << "\" geschrieben.\n";
    return 0;
}

} // namespace banprogramm

// The false marks the command as not writing, so ExchangeProgramm refuses --schreiben for it.
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("ban"), banprogramm::banHilfe, banprogramm::banBefehl, false);
