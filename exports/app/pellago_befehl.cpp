// pellago: the sync document for the learning platform Pellago as an AES-256 encrypted archive in
// a folder, with the options of the export dialog. The archive password is read from the first
// line of the standard input (never from the command line). The school and authority names come
// from the server's lists as they lie in the catalogue folder.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/platform/pellagoinhalt.h"
#include "exports/programmes/programmdatei.h"

namespace pellagobefehl_detail {

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

// Reads one catalogue list from the lists subfolder. A file that cannot be opened and a document
// that is not a JSON array both end as an empty array, so callers see them as "no entry found" and
// no error is raised here.
QJsonArray liste(const QString &ordner, const char *datei)
{
    QFile f(ordner + QStringLiteral("/lists/") + QLatin1String(datei));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

// Linear search in which the first match wins; an empty object stands for "not found". Numbers are
// compared as text, so "0123" and "123" differ, and an entry whose SchulNr is a JSON number never
// matches a non-empty schulnr because toString() gives an empty string for it.
QJsonObject suchen(const QJsonArray &a, const QString &schulnr)
{
    for (const QJsonValue &v : a)
        if (v.toObject().value(QStringLiteral("SchulNr")).toString() == schulnr)
            return v.toObject();
    return {};
}

// Builds the two lookup functions the export calls for names. They are stored in the returned
// object and outlive this call, so each captures the folder by value; capturing the reference
// parameter would leave them with a dangling one.
TPellagoSchullisten dateiListen(const QString &ordner)
{
    TPellagoSchullisten l;
    l.Schule = [ordner](const QString &nr, QString &traeger, QString &kurz) {
        // The list is read from disk again on each lookup, so nothing is cached between calls.
        const QJsonObject o = suchen(liste(ordner, "schule_allgemein_schulen.json"), nr);
        // On a miss the object is empty, so the output parameters are overwritten with empty
        // strings; only the return value tells a miss from an entry with empty fields.
        traeger = o.value(QStringLiteral("SchultraegerNr")).toString();
        kurz = o.value(QStringLiteral("KurzBez")).toString();
        return !o.isEmpty();
    };
    l.Schultraeger = [ordner](const QString &nr, QString &abez1, QString &kurz, QString &art, QString &reg) {
        // Authorities are also found by the key SchulNr, so nr is here the authority's own number,
        // the one the first lookup hands out as traeger.
        const QJsonObject o = suchen(liste(ordner, "schule_allgemein_schultraeger.json"), nr);
        abez1 = o.value(QStringLiteral("ABez1")).toString();
        kurz = o.value(QStringLiteral("KurzBez")).toString();
        art = o.value(QStringLiteral("ArtDerTraegerschaft")).toString();
        reg = o.value(QStringLiteral("RegSchl")).toString();
        return !o.isEmpty();
    };
    return l;
}

// Returns 1 when the call itself is unusable (arguments, folder, password) and 2 when reading,
// building or saving the export fails. Checks run from cheap to costly, so nothing is read for the
// export before the input is complete.
int pellago(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString ordner, schulnr, kataloge = QStringLiteral(TESSIL_CATALOGUE_DIR), ns;
    bool externe = true, beurlaubt = true, voll = false, verteiler = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Options with a value are recognised up front, so the one check below covers every ++i in
        // the chain. With "--voll --ordner", i is 1 and size is 2, so 1 + 1 >= 2 reports the
        // missing value instead of reading past the end.
        const bool mitWert = a == QLatin1String("--ordner") || a == QLatin1String("--schulnr") ||
                             a == QLatin1String("--kataloge") || a == QLatin1String("--namespace");
        if (mitWert && i + 1 >= argumente.size()) {
            err << "pellago: Zu \"" << a << "\" fehlt der Wert.\n";
            return 1;
        }
        if (a == QLatin1String("--ordner"))
            ordner = argumente.at(++i);
        else if (a == QLatin1String("--schulnr"))
            schulnr = argumente.at(++i);
        else if (a == QLatin1String("--kataloge"))
            kataloge = argumente.at(++i);
        else if (a == QLatin1String("--namespace"))
            ns = argumente.at(++i);
        else if (a == QLatin1String("--ohne-extern"))
            externe = false;
        else if (a == QLatin1String("--ohne-beurlaubt"))
            beurlaubt = false;
        else if (a == QLatin1String("--voll"))
            voll = true;
        else if (a == QLatin1String("--nur-verteiler"))
            verteiler = true;
        else {
            err << "pellago: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
    }
    if (const QString f = programme::OrdnerFehler(ordner, true); !f.isEmpty()) {
        err << "pellago: " << f << "\n";
        return 1;
    }
    // The password is read only after the arguments and the folder have passed, so a wrong call
    // ends without waiting for input. End of input gives an empty line and is refused like an
    // empty password.
    QTextStream ein(stdin);
    const QString kennwort = ein.readLine();
    if (kennwort.isEmpty()) {
        err << "pellago: Bitte geben Sie ein Kennwort für die Verschlüsselung ein (erste Zeile der "
               "Standardeingabe).\n";
        return 1;
    }
    // Without --schulnr the own school with the lowest ID supplies the number.
    if (schulnr.isEmpty())
        schulnr = con.scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toString();
    TPellagoExport e(con);
    e.Schulnr = schulnr.toInt();
    e.TessilVersion = QStringLiteral("3.0.0.0");
    e.Namespace = ns;
    e.AktAuswahl = false;
    e.Externe = externe;
    e.Beurlaubt = beurlaubt;
    // The switch is inverted: --voll turns SLDaten off, and leaving it out keeps it on.
    e.SLDaten = !voll;
    e.PersonenGruppen = verteiler;
    QString fehler;
    // The || keeps the order: the person groups are tidied only once the school data has been
    // read. Both steps report through the same fehler.
    if (!e.SchulDatenLesen(dateiListen(kataloge), &fehler) || !e.PersonengruppenBereinigen(&fehler)) {
        err << "pellago: " << fehler << "\n";
        return 2;
    }
    e.ProtokollStart();
    if (!e.DokumentSchreiben(&fehler)) {
        err << "pellago: " << fehler << "\n";
        return 2;
    }
    // Problems gathered so far go to the error stream but do not stop the export or change the
    // return value.
    for (const QString &p : e.Probleme())
        err << p << "\n";
    QString archiv;
    // The result is kept instead of returning at once, so that the log is closed and printed after
    // a failed save too.
    const bool ok = e.Speichern(ordner, kennwort, &archiv, &fehler);
    e.ProtokollEnde();
    for (const QString &z : e.Protokoll())
        aus << z << "\n";
    if (!ok) {
        err << "pellago: " << fehler << "\n";
        return 2;
    }
    return 0;
}

} // namespace pellagobefehl_detail

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("pellago"),
    QStringLiteral(
        "--ordner <Ordner> [--schulnr <Nr>] [--voll] [--ohne-extern] [--ohne-beurlaubt]\n"
        "  [--nur-verteiler] [--namespace <URI>] [--kataloge <Ordner>]\n"
        "Pellago-Synchronisationsdatei aller Schüler des aktuellen Abschnitts als verschlüsseltes\n"
        "Archiv in den Ordner schreiben; das Kennwort steht in der ersten Zeile der Standardeingabe."),
    pellagobefehl_detail::pellago);
