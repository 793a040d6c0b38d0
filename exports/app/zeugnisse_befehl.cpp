// zeugnisse: the primary-school certificates of one class and/or grade level of the current term,
// merged from a Word template (.docx) into one document in a folder, with the control file
// (workbook or merge text) beside it.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/connection.h"
#include "exports/certificates/gszeugnisproduktion.h"
#include "exports/exportbefehl.h"

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace zeugnissebefehl_detail {

// Maps the number of a remark to its plain text. A file that cannot be read gives an empty map and
// no message. If a number occurs twice, the first entry stays, which the contains() check ensures;
// insert() alone would let the last one win.
QHash<QString, QString> versetzungsvermerke(const QString &ordner)
{
    QHash<QString, QString> v;
    QFile f(ordner + QStringLiteral("/lists/tessil3_versetzungsvermerke.json"));
    if (!f.open(QIODevice::ReadOnly))
        return v;
    for (const QJsonValue &e : QJsonDocument::fromJson(f.readAll()).array()) {
        const QString nr = e.toObject().value(QLatin1String("Nr")).toString();
        if (!v.contains(nr))
            v.insert(nr, e.toObject().value(QLatin1String("Klartext")).toString());
    }
    return v;
}

int zeugnisse(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    const QStringList mitWert{"--vorlage",       "--ordner",       "--klasse",       "--jahrgang",
                              "--format",        "--schulleitung", "--wiederbeginn", "--elternsprechtag",
                              "--klassenlehrer", "--kataloge"};
    // Keyed by option name, so a repeated option keeps its last value, and contains() tells "given
    // but empty" from "not given".
    QHash<QString, QString> o;
    bool jahrgangImText = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        if (a == QLatin1String("--jahrgang-im-text")) {
            jahrgangImText = true;
        } else if (mitWert.contains(a) && i + 1 < argumente.size()) {
            o.insert(a, argumente.at(++i));
        } else {
            err << "zeugnisse: Unbekanntes oder unvollständiges Argument \"" << a << "\".\n";
            return 1;
        }
    }
    if (!o.contains(QStringLiteral("--vorlage")) || !o.contains(QStringLiteral("--ordner"))) {
        err << "zeugnisse: --vorlage und --ordner werden gebraucht.\n";
        return 1;
    }
    const QString format = o.value(QStringLiteral("--format"), QStringLiteral("xlsx"));
    if (format != QLatin1String("xlsx") && format != QLatin1String("text")) {
        err << "zeugnisse: --format ist xlsx oder text.\n";
        return 1;
    }
    // The folder must exist already; it is not created here.
    if (!QDir(o.value(QStringLiteral("--ordner"))).exists()) {
        err << "zeugnisse: FehlEndes oder falsches Ausgabeverzeichnis\n";
        return 1;
    }
    TGSZeugnisProduktion p(con);
    if (!p.SchuleLesen()) {
        err << "zeugnisse: Die eigene Schule kann nicht gelesen werden.\n";
        return 1;
    }
    p.VersVermerke =
        versetzungsvermerke(o.value(QStringLiteral("--kataloge"), QStringLiteral(TESSIL_CATALOGUE_DIR)));
    p.Einstellungen.Verzeichnis = o.value(QStringLiteral("--ordner"));
    // The export takes the format as a number: "text" becomes 2 and "xlsx" 0. Other words were
    // refused above, so they cannot slip through as 0.
    p.Einstellungen.Format = format == QLatin1String("text") ? 2 : 0;
    // Without the option the value is 2; text that is no number becomes 0.
    p.Einstellungen.FormatKL = o.value(QStringLiteral("--klassenlehrer"), QStringLiteral("2")).toInt();
    p.Einstellungen.JahrgangInVersetzungstext = jahrgangImText;
    // Set only when given, so that otherwise the value p holds after SchuleLesen stays in place.
    // The two texts below are set in any case and are empty without their options.
    if (o.contains(QStringLiteral("--schulleitung")))
        p.Einstellungen.Schulleiter = o.value(QStringLiteral("--schulleitung"));
    p.Einstellungen.WiederBeginn = o.value(QStringLiteral("--wiederbeginn"));
    p.Einstellungen.ElternsprechTag = o.value(QStringLiteral("--elternsprechtag"));
    // One assignment ties the template to a class, a grade level or both; a part that was not
    // given stays empty.
    TGSZeugnisZuordnung z;
    z.Klasse = o.value(QStringLiteral("--klasse"));
    z.Jahrgang = o.value(QStringLiteral("--jahrgang"));
    z.ZeugnisDatei = o.value(QStringLiteral("--vorlage"));
    p.Erzeugen({z});
    // Printed whether or not a document was made, since Erzeugen gives no result here and its
    // messages reach the user only through this log.
    for (const QString &zeile : p.ProtokollMitAusgaben())
        aus << zeile << "\n";
    // Success is measured by the files produced: with none the command returns 1, even if nothing
    // was reported as an error.
    return p.Ausgabedateien.isEmpty() ? 1 : 0;
}

} // namespace zeugnissebefehl_detail

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("zeugnisse"),
    QStringLiteral("--vorlage <Vorlage.docx> --ordner <Ordner> [--klasse <Klasse>] "
                   "[--jahrgang <ASD-Jahrgang>] [--format xlsx|text] [--schulleitung <Text>] "
                   "[--wiederbeginn <Text>] [--elternsprechtag <Text>] [--klassenlehrer 0|1|2] "
                   "[--jahrgang-im-text] [--kataloge <Ordner>]\n"
                   "Grundschulzeugnisse der Klasse und/oder des Jahrgangs im aktuellen "
                   "Lernabschnitt aus der Vorlage in ein Dokument mischen."),
    zeugnissebefehl_detail::zeugnisse);
