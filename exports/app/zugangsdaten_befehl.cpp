// zugangsdaten: user names and initial passwords for the consenting persons of a learning
// platform, with the choices of the further-exports dialog: statuses, classes, clearing the stored
// ones first and, for School Data Sync, the user-name settings saved to the platform. Passwords
// stay in the database; the command prints counts only.

#include <QHash>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/providertype.h"
#include "exports/exportbefehl.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/platform/zugangsdaten.h"

#ifndef TESSIL_CATALOGUE_DIR
// A build may define this macro. It is the folder used when --kataloge is not given, which is what
// makes that option optional.
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace lernplattformbefehl_detail {
// The replacement list of the catalogue document (lernplattform_befehl.cpp).
bool ersetzungen(const QString &ordner, std::vector<TUnicodeErsetzung> &out, QString &fehler);
} // namespace lernplattformbefehl_detail

namespace zugangsdatenbefehl_detail {

// Options that take the next argument as their value. An option found neither here nor in
// kSchalter ends the command, so a new one needs an entry in one of the two lists and in the help
// text at the end.
const QStringList kMitWert{"--plattform",        "--art",          "--abschnitt",       "--status",
                           "--klassen",          "--kataloge",     "--namensfolge",     "--zeichen-vorname",
                           "--zeichen-nachname", "--max-laenge",   "--kennwort-laenge", "--trennzeichen",
                           "--suffix-schueler",  "--suffix-lehrer"};
// Switches without a value. Apart from --ueberschreiben they come in opposite pairs, because
// giving neither must differ from switching a setting off: with neither, the setting already held
// by the generator stays.
const QStringList kSchalter{"--ueberschreiben",    "--nur-erster-vorname", "--nur-erster-nachname",
                            "--sonderzeichen",     "--alle-vornamen",      "--alle-nachnamen",
                            "--ohne-sonderzeichen"};

// Works in a fixed order: arguments, then school, platform and classes, then the generator with
// its settings, then clearing if asked, then generating. Returns 1 when an argument, a lookup or
// the replacement list fails, 2 when the generator, the exporter or the run fails or leaves
// messages, and 0 otherwise.
int zugangsdaten(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    const QString befehl = QStringLiteral("zugangsdaten");
    QHash<QString, QString> w;
    QSet<QString> an;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        if (kSchalter.contains(a)) {
            an.insert(a);
        } else if (kMitWert.contains(a) && i + 1 < argumente.size()) {
            // The value is taken as it stands, even if it begins with "--", and ++i keeps it from
            // being read as an option of its own. A value option at the very end has no value and
            // falls through to the error. If an option is given twice, the later value replaces
            // the earlier one.
            w.insert(a, argumente.at(++i));
        } else {
            err << befehl << ": Unbekanntes oder unvollständiges Argument \"" << a << "\".\n";
            return 1;
        }
    }
    const QString art = w.value(QStringLiteral("--art"), QStringLiteral("lms"));
    if (art != QLatin1String("lms") && art != QLatin1String("sds")) {
        err << befehl << ": --art erwartet \"lms\" oder \"sds\".\n";
        return 1;
    }
    const bool sds = art == QLatin1String("sds");

    db::ResultSet schule;
    if (!con.select(QStringLiteral("select SchulNr, Schuljahresabschnitts_ID from EigeneSchule"), schule) ||
        schule.rows.isEmpty()) {
        err << befehl << ": Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return 1;
    }
    bool ok = true;
    // The school's own row supplies the default. Option and stored value pass through the same
    // toInt, so an unset column is rejected just like a mistyped option.
    const int sja =
        w.value(QStringLiteral("--abschnitt"), schule.rows.first().value(1).toString()).toInt(&ok);
    if (!ok) {
        err << befehl << ": Der Abschnitt muss eine Abschnitts-ID sein.\n";
        return 1;
    }
    // The platform by ID or name; without one the first whose name begins as the kind's.
    const QString p = w.value(QStringLiteral("--plattform"));
    // A text that parses as a number is taken as an ID and not tried as a name. A platform whose
    // name consists of digits can therefore be chosen only by its ID.
    QVariant id;
    if (p.isEmpty())
        id = con.scalar(
            QStringLiteral("select ID from Lernplattformen where Bezeichnung like ? order by Bezeichnung"),
            {sds ? QStringLiteral("SDS%") : QStringLiteral("Pellago LMS%")});
    else if (const int n = p.toInt(&ok); ok)
        id = con.scalar(QStringLiteral("select ID from Lernplattformen where ID=?"), {n});
    else
        id = con.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung=?"), {p});
    if (!id.isValid()) {
        err << befehl << ": Die Lernplattform \"" << p << "\" gibt es nicht.\n";
        return 1;
    }
    // Classes are given by name but passed on as IDs, and a name is looked up only within the
    // chosen section. "1a, 1b" splits into "1a" and " 1b", and trimmed() drops the blank. One
    // unknown name stops the command before anything is saved or cleared.
    QStringList klassen;
    for (const QString &k :
         w.value(QStringLiteral("--klassen")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QVariant kid =
            con.scalar(QStringLiteral("select ID from Klassen where Schuljahresabschnitts_ID=? and Klasse=?"),
                       {sja, k.trimmed()});
        if (!kid.isValid()) {
            err << befehl << ": Die Klasse \"" << k.trimmed() << "\" gibt es im Abschnitt nicht.\n";
            return 1;
        }
        klassen << kid.toString();
    }
    const QString status = w.value(QStringLiteral("--status"), QStringLiteral("2"));

    std::vector<TUnicodeErsetzung> liste;
    QString fehler;
    if (!lernplattformbefehl_detail::ersetzungen(
            w.value(QStringLiteral("--kataloge"), QStringLiteral(TESSIL_CATALOGUE_DIR)), liste, fehler)) {
        err << befehl << ": " << fehler << "\n";
        return 1;
    }
    // The generator takes the replacement list over by move, so liste must not be used after this
    // line.
    TUsernameGenerator g(schule.rows.first().value(0).toInt(), &con, GetDBFormat(&con), std::move(liste));
    // Has to succeed before the settings are touched: the sds branch falls back to the suffixes
    // held in g and saves through g.
    if (!g.SetLernplattformID(id.toInt())) {
        err << befehl << ": " << g.Fehler() << "\n";
        return 2;
    }
    db::ResultSet zeile;
    con.select(
        QStringLiteral("select BenutzernameSuffixSchueler, BenutzernameSuffixLehrer from Lernplattformen "
                       "where ID=?"),
        zeile, {id});
    if (sds) {
        // The user-name settings as the page saves them: given values over the stored ones.
        const auto zahl = [&](const char *name, int &ziel, int fallback) {
            // An option that is not given leaves the setting alone; one that is given but is not a
            // number sets the fallback of the call. "--max-laenge 40" gives 40, "--max-laenge x"
            // gives 100, and without the option the value in g stays.
            if (w.contains(QLatin1String(name))) {
                bool z = false;
                const int v = w.value(QLatin1String(name)).trimmed().toInt(&z);
                ziel = z ? v : fallback;
            }
        };
        if (w.contains(QStringLiteral("--namensfolge"))) {
            // Upper-cased first, so "vn" is accepted too. The check comes before SaveSettings, so
            // a wrong value leaves the stored settings as they were.
            const QString n = w.value(QStringLiteral("--namensfolge")).toUpper();
            if (n != QLatin1String("VN") && n != QLatin1String("NV")) {
                err << befehl << ": --namensfolge erwartet \"VN\" oder \"NV\".\n";
                return 1;
            }
            g.Namensfolge = n;
        }
        zahl("--zeichen-vorname", g.ZeichenVorname, 20);
        zahl("--zeichen-nachname", g.ZeichenNachname, 30);
        zahl("--max-laenge", g.MaximaleLaengeBenutzername, 100);
        zahl("--kennwort-laenge", g.KennwortLaenge, 8);
        if (w.contains(QStringLiteral("--trennzeichen")))
            g.TrennzeichenName = w.value(QStringLiteral("--trennzeichen"));
        // The setting changes only if one switch of the pair is given. If both are,
        // --nur-erster-vorname wins, because the assignment asks only for that one. The two pairs
        // below work the same way.
        if (an.contains(QStringLiteral("--nur-erster-vorname")) ||
            an.contains(QStringLiteral("--alle-vornamen")))
            g.NurErsterVorname = an.contains(QStringLiteral("--nur-erster-vorname"));
        if (an.contains(QStringLiteral("--nur-erster-nachname")) ||
            an.contains(QStringLiteral("--alle-nachnamen")))
            g.NurErsterNachname = an.contains(QStringLiteral("--nur-erster-nachname"));
        if (an.contains(QStringLiteral("--sonderzeichen")) ||
            an.contains(QStringLiteral("--ohne-sonderzeichen")))
            g.KennwortMitSonderzeichen = an.contains(QStringLiteral("--sonderzeichen"));
        // A suffix that is not given comes from g, so saving keeps it. The values are also put
        // into the fields, because the same g is used for the run below.
        const QString sSuffix = w.value(QStringLiteral("--suffix-schueler"), g.BenutzernameSuffixSchueler);
        const QString lSuffix = w.value(QStringLiteral("--suffix-lehrer"), g.BenutzernameSuffixLehrer);
        g.BenutzernameSuffixSchueler = sSuffix;
        g.BenutzernameSuffixLehrer = lSuffix;
        if (!g.SaveSettings(sSuffix, lSuffix)) {
            err << befehl << ": " << g.Fehler() << "\n";
            return 2;
        }
    } else {
        // For lms nothing is saved to the platform. The suffixes come from its row, and the
        // options listed under sds in the help have no effect in this branch.
        if (!zeile.rows.isEmpty()) {
            g.BenutzernameSuffixSchueler = zeile.rows.first().value(0).toString();
            g.BenutzernameSuffixLehrer = zeile.rows.first().value(1).toString();
        }
        g.KennwortMitSonderzeichen = true;
    }

    // Clearing comes before CredentialsHolen() and the run, so that both work on the state after
    // the removal. The exporter gets the same platform, status and class list as the run, so both
    // steps work with the same selection.
    if (an.contains(QStringLiteral("--ueberschreiben"))) {
        TLernplattformExporter e(con);
        e.LernplattformID = id.toInt();
        e.SJA_ID = sja;
        e.StatusListe = status;
        e.KlassenIDListe = klassen.join(QLatin1Char(','));
        if (!e.CredentialsLeeren()) {
            err << befehl << ": " << e.Fehler() << "\n";
            return 2;
        }
        aus << e.Geleert() << " Zugangsdaten entfernt\n";
    }
    if (!g.CredentialsHolen()) {
        err << befehl << ": " << g.Fehler() << "\n";
        return 2;
    }
    TZugangsdatenLauf lauf(con, g);
    // Whoever opens the school database here holds its data already; no program user signs in.
    lauf.RechtePruefung = [] { return true; };
    lauf.StatusListe = status;
    lauf.KlassenIDListe = klassen.join(QLatin1Char(','));
    if (!lauf.CredentialsErzeugen(id.toInt())) {
        err << befehl << ": " << lauf.Fehler() << "\n";
        return 2;
    }
    // Messages do not hold back the count, which is still printed, but they turn the exit code
    // into 2 so that a calling script notices them.
    for (const QString &m : lauf.Meldungen())
        err << befehl << ": " << m << "\n";
    aus << lauf.Neu() << " Zugangsdaten erzeugt\n";
    return lauf.Meldungen().isEmpty() ? 0 : 2;
}

} // namespace zugangsdatenbefehl_detail

// Registers the function under its command name with its argument help. The help is written by
// hand and not built from the option lists above, so both must be changed together.
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("zugangsdaten"),
    QStringLiteral(
        "[--art lms|sds] [--plattform <ID|Bezeichnung>] [--abschnitt <ID>] [--status <2,...>]\n"
        "  [--klassen <Klasse,...>] [--ueberschreiben] [--kataloge <Ordner>]\n"
        "  sds: [--namensfolge VN|NV] [--zeichen-vorname N] [--zeichen-nachname N] [--max-laenge N]\n"
        "  [--kennwort-laenge N] [--trennzeichen <Text>] [--suffix-schueler <Text>]\n"
        "  [--suffix-lehrer <Text>] [--nur-erster-vorname|--alle-vornamen]\n"
        "  [--nur-erster-nachname|--alle-nachnamen] [--sonderzeichen|--ohne-sonderzeichen]\n"
        "Benutzernamen und Initialkennworte der Personen mit Einwilligung erzeugen und speichern;\n"
        "--ueberschreiben entfernt die gespeicherten zuvor. Ausgegeben werden nur Anzahlen."),
    zugangsdatenbefehl_detail::zugangsdaten);
