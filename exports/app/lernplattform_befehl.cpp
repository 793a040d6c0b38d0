// iserv, lms, sds: the files of the learning platforms, with the choices of the further-exports
// dialog as options. Files go into a folder or, with --archiv, into an archive encrypted with
// AES-256; only there do initial passwords appear. The archive password is read from
// --kennwort-datei or TESSIL_ARCHIV_KENNWORT, never from the command line.

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <optional>

#include "core/db/connection.h"
#include "core/db/providertype.h"
#include "exports/exportbefehl.h"
#include "exports/platform/exportablage.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/usernamegenerator.h"

#ifndef TESSIL_CATALOGUE_DIR
// Turns the command lines of iserv, lms and sds into one run of TLernplattformExporter. Each
// command takes the same path: lesen sorts the arguments into a TOptionen, einrichten resolves
// school, term, platform and classes against the database, the command sets its own fields, archiv
// prepares the optional encrypted target, and ausfuehren exports and closes the archive. Bad
// arguments and failed preparation end with exit code 1, a failed run with 2. sds also loads a
// replacement list and attaches a user name generator before the run.
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace lernplattformbefehl_detail {

// Parsed arguments, keyed by the option name including its "--". wert returns an empty string for
// an option that was not given, so hat is needed where an empty value and a missing option must
// differ.
struct TOptionen
{
    QHash<QString, QString> werte;
    QSet<QString> schalter;
    QString wert(const char *name) const { return werte.value(QString::fromLatin1(name)); }
    bool hat(const char *name) const { return werte.contains(QString::fromLatin1(name)); }
    bool an(const char *name) const { return schalter.contains(QString::fromLatin1(name)); }
};

// Options with a value that lesen accepts for all three commands, besides each command's own;
// einrichten and archiv evaluate them. A new entry also needs a line in kAllgemeinHilfe to show up
// in the help.
const QStringList kAllgemein{"--plattform",   "--abschnitt",    "--schulnr",       "--status",
                             "--klassen",     "--unterricht",   "--archiv",        "--kennwort-datei",
                             "--gruppenstil", "--gruppe-teil3", "--gruppentrenner"};

// "--name value" pairs and flags; false with a message for anything else.
bool lesen(const QString &befehl, const QStringList &argumente, const QStringList &mitWert,
           const QStringList &schalter, TOptionen &o, QTextStream &err)
{
    // Flags are looked up first and stand alone; options with a value consume the following
    // argument through ++i.
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        if (schalter.contains(a)) {
            o.schalter.insert(a);
        } else if (mitWert.contains(a) || kAllgemein.contains(a)) {
            // Without this check the ++i below would read past the end of the list when the option
            // stands last.
            if (i + 1 >= argumente.size()) {
                err << befehl << ": Zu \"" << a << "\" fehlt der Wert.\n";
                return false;
            }
            // The value is taken as it is, even if it starts with "--". A repeated option
            // overwrites the earlier value, so "--status 2 --status 3" leaves 3.
            o.werte.insert(a, argumente.at(++i));
        } else {
            err << befehl << ": Unbekanntes Argument \"" << a << "\".\n";
            return false;
        }
    }
    return true;
}

// The exporter with the choices every kind shares; false with a message.
bool einrichten(const QString &befehl, const QString &praefix, const TOptionen &o, db::Connection &con,
                TLernplattformExporter &e, QTextStream &err)
{
    db::ResultSet schule;
    // The row of the own school supplies the defaults for --schulnr and --abschnitt, so it is
    // required even if both are given.
    if (!con.select(QStringLiteral("select SchulNr, Schuljahresabschnitts_ID from EigeneSchule"), schule) ||
        schule.rows.isEmpty()) {
        err << befehl << ": Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return false;
    }
    bool ok = true;
    // Option and database value go through the same text conversion; an empty database field
    // therefore fails here just like a value that is not a number.
    e.Schulnr =
        (o.hat("--schulnr") ? o.wert("--schulnr") : schule.rows.first().value(0).toString()).toInt(&ok);
    if (!ok) {
        err << befehl << ": Die Schulnummer muss eine Zahl sein.\n";
        return false;
    }
    // The term must be settled before the classes are looked up below, because a class name is
    // searched within this term.
    e.SJA_ID =
        (o.hat("--abschnitt") ? o.wert("--abschnitt") : schule.rows.first().value(1).toString()).toInt(&ok);
    if (!ok) {
        err << befehl << ": Der Abschnitt muss eine Abschnitts-ID sein.\n";
        return false;
    }
    // The platform by ID or name; without one the first whose name begins as the kind's.
    const QString p = o.wert("--plattform");
    // A value that parses as a number is looked up as an ID, anything else as the exact name: "3"
    // searches ID=3, "IServ Nord" searches the name. A platform whose name is a plain number can
    // thus be chosen only by its ID.
    QVariant id;
    if (p.isEmpty())
        id = con.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung like ? order by ID"),
                        {praefix + QLatin1Char('%')});
    else if (const int n = p.toInt(&ok); ok)
        id = con.scalar(QStringLiteral("select ID from Lernplattformen where ID=?"), {n});
    else
        id = con.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung=?"), {p});
    // The scalar stays invalid if no row matched; the message then names the given value or,
    // without one, the prefix that was searched.
    if (!id.isValid()) {
        err << befehl << ": Die Lernplattform \"" << (p.isEmpty() ? praefix : p) << "\" gibt es nicht.\n";
        return false;
    }
    e.LernplattformID = id.toInt();
    if (o.hat("--status"))
        e.StatusListe = o.wert("--status");
    // Classes by name within the term.
    QStringList ids;
    // Blanks around the names and empty parts are tolerated: "5a, 5b," gives 5a and 5b. One
    // unknown name stops the command, so no export runs with part of the selection.
    for (const QString &k : o.wert("--klassen").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QVariant kid =
            con.scalar(QStringLiteral("select ID from Klassen where Schuljahresabschnitts_ID=? and Klasse=?"),
                       {e.SJA_ID, k.trimmed()});
        if (!kid.isValid()) {
            err << befehl << ": Die Klasse \"" << k.trimmed() << "\" gibt es im Abschnitt nicht.\n";
            return false;
        }
        ids << kid.toString();
    }
    // The exporter takes the class IDs as one comma-separated text; without --klassen it is empty.
    e.KlassenIDListe = ids.join(QLatin1Char(','));
    // Without the option both kinds of lessons are selected.
    const QString ua = o.hat("--unterricht") ? o.wert("--unterricht") : QStringLiteral("klasse,kurs");
    // The kinds are combined as flags, so order and repetition do not matter.
    for (const QString &u : ua.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (u.trimmed() == QLatin1String("klasse"))
            e.Unterrichtsarten |= uaKlasse;
        else if (u.trimmed() == QLatin1String("kurs"))
            e.Unterrichtsarten |= uaKurs;
        else {
            err << befehl << ": --unterricht erwartet \"klasse\", \"kurs\" oder beides.\n";
            return false;
        }
    }
    // The two style fields are set as a pair with swapped roles: "klasse" puts class or year first
    // and subject or course second, while "fach" or no value gives the reverse.
    const QString stil = o.wert("--gruppenstil");
    if (stil == QLatin1String("klasse")) {
        e.Gruppenstil_1 = gsKlasseStufe;
        e.Gruppenstil_2 = gsFachKurs;
    } else if (stil.isEmpty() || stil == QLatin1String("fach")) {
        e.Gruppenstil_1 = gsFachKurs;
        e.Gruppenstil_2 = gsKlasseStufe;
    } else {
        err << befehl << ": --gruppenstil erwartet \"fach\" oder \"klasse\".\n";
        return false;
    }
    e.GruppeTeil3 = o.wert("--gruppe-teil3");
    // hat rather than an empty check, so that an explicitly empty separator is kept and the blank
    // is used only when the option is missing.
    e.GruppenTrenner = o.hat("--gruppentrenner") ? o.wert("--gruppentrenner") : QStringLiteral(" ");
    return true;
}

// The archive sink when --archiv is given; false with a message.
bool archiv(const QString &befehl, const TOptionen &o, std::optional<TExportAblage> &ablage, QTextStream &err)
{
    // No archive is a valid outcome: ablage stays empty and the callers use that to tell a plain
    // target from an archive.
    if (!o.hat("--archiv"))
        return true;
    // The environment gives the password unless --kennwort-datei is present; the file then
    // replaces it, even if its first line is empty.
    QString kennwort = qEnvironmentVariable("TESSIL_ARCHIV_KENNWORT");
    if (o.hat("--kennwort-datei")) {
        QFile f(o.wert("--kennwort-datei"));
        if (!f.open(QIODevice::ReadOnly)) {
            err << befehl << ": Die Kennwortdatei \"" << f.fileName() << "\" kann nicht gelesen werden.\n";
            return false;
        }
        // Only the first line counts, and trimming also removes the carriage return of a Windows
        // line end: "abc\r\n" becomes "abc". Blanks at either end of a password are therefore
        // lost.
        kennwort = QString::fromUtf8(f.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    // An empty password ends the command here, before an archive target is created.
    if (kennwort.isEmpty()) {
        err << befehl
            << ": Für das Archiv fehlt das Kennwort (--kennwort-datei oder TESSIL_ARCHIV_KENNWORT).\n";
        return false;
    }
    ablage = TExportAblage::InArchiv(o.wert("--archiv"), kennwort);
    return true;
}

// Runs the export and writes the archive; the exit code.
int ausfuehren(const QString &befehl, TLernplattformExporter &e, std::optional<TExportAblage> &ablage,
               const QString &ziel, QTextStream &aus, QTextStream &err)
{
    // The exporter gets a pointer into the caller's optional, so ablage must stay alive and
    // unchanged until the export has finished.
    if (ablage)
        e.Ablage = &*ablage;
    // A false result with an empty Fehler means that the selection contained nobody to export; it
    // gets its own message but the same exit code 2.
    if (!e.Exportieren()) {
        if (!e.Fehler().isEmpty())
            err << befehl << ": " << e.Fehler() << "\n";
        else
            err << befehl
                << ": Es gibt keine Person mit Einwilligung (und Zugangsdaten) für die Auswahl; es wurde "
                   "keine "
                   "Datei geschrieben.\n";
        return 2;
    }
    QString fehler;
    // The archive is closed only after a successful export, and the success message must wait for
    // it, since closing can fail as well.
    if (ablage && !ablage->Abschliessen(&fehler)) {
        err << befehl << ": " << fehler << "\n";
        return 2;
    }
    // ziel serves the message only when there is no archive; it is a file for iserv and lms and a
    // folder for sds.
    aus << e.Anzahl() << " Personen exportiert nach "
        << QFileInfo(ablage ? ablage->Ziel() : ziel).absoluteFilePath() << "\n";
    return 0;
}

// Writes either students or teachers, not both in one run. The options are checked one after
// another and the target last, because the default file name depends on both the chosen group and
// the archive.
int iserv(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    const QString befehl = QStringLiteral("iserv");
    TOptionen o;
    if (!lesen(befehl, argumente,
               {"--datei", "--personen", "--id-modus", "--lehrer-suffix", "--trennzeichen"},
               {"--feldnamen", "--ansi", "--identnr"}, o, err))
        return 1;
    TLernplattformExporter e(con);
    e.SetLernplattformArt(lpIServ);
    if (!einrichten(befehl, QStringLiteral("IServ"), o, con, e, err))
        return 1;
    // Plain assignment instead of |=, so exactly one group is set; a list such as
    // "schueler,lehrer" is rejected.
    const QString personen = o.hat("--personen") ? o.wert("--personen") : QStringLiteral("schueler");
    if (personen == QLatin1String("schueler"))
        e.ExportGruppen = egSchueler;
    else if (personen == QLatin1String("lehrer"))
        e.ExportGruppen = egAlleLehrer;
    else {
        err << befehl << ": --personen erwartet \"schueler\" oder \"lehrer\".\n";
        return 1;
    }
    // Without the option, or with "id", IDModus keeps the value the exporter was created with.
    const QString modus = o.wert("--id-modus");
    if (modus == QLatin1String("schulnr"))
        e.IDModus = imIDSchulnr;
    else if (modus == QLatin1String("guid"))
        e.IDModus = imIDGUID;
    else if (!modus.isEmpty() && modus != QLatin1String("id")) {
        err << befehl << ": --id-modus erwartet \"id\", \"schulnr\" oder \"guid\".\n";
        return 1;
    }
    // The exporter's own separator stays in force unless one is given; it must be a single
    // character because Trennzeichen holds just one.
    if (o.hat("--trennzeichen")) {
        if (o.wert("--trennzeichen").size() != 1) {
            err << befehl << ": Das Trennzeichen muss ein Zeichen sein.\n";
            return 1;
        }
        e.Trennzeichen = o.wert("--trennzeichen").at(0);
    }
    e.LehrerSuffixPraefix = o.wert("--lehrer-suffix");
    e.FeldnamenExportieren = o.an("--feldnamen");
    // The option is the inverse of the field: UTF-8 is the default and --ansi switches it off.
    e.UTF8 = !o.an("--ansi");
    e.LehrerIdentNrNutzen = o.an("--identnr");
    std::optional<TExportAblage> ablage;
    if (!archiv(befehl, o, ablage, err))
        return 1;
    // archiv has to run before this, as a default name exists only with an archive:
    // IServ_Schueler.csv or IServ_Lehrer.csv by group. An explicit --datei takes precedence in
    // both cases.
    e.Dateiname = o.hat("--datei") ? o.wert("--datei")
                  : ablage ? (e.ExportGruppen.testFlag(egSchueler) ? QStringLiteral("IServ_Schueler.csv")
                                                                   : QStringLiteral("IServ_Lehrer.csv"))
                           : QString();
    // Reached with an empty name when neither --datei nor --archiv was given, or when --datei had
    // an empty value.
    if (e.Dateiname.isEmpty()) {
        err << befehl << ": Es fehlt die Zieldatei (--datei oder --archiv).\n";
        return 1;
    }
    return ausfuehren(befehl, e, ablage, e.Dateiname, aus, err);
}

// Writes students and teachers into one user file by default. Unlike iserv, --personen accepts a
// list here and its parts are combined.
int lms(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    const QString befehl = QStringLiteral("lms");
    TOptionen o;
    if (!lesen(befehl, argumente, {"--datei", "--personen"},
               {"--kennwort", "--schul-email", "--dienst-email"}, o, err))
        return 1;
    TLernplattformExporter e(con);
    e.SetLernplattformArt(lpPellagoLMS);
    if (!einrichten(befehl, QStringLiteral("Pellago LMS"), o, con, e, err))
        return 1;
    const QString personen = o.hat("--personen") ? o.wert("--personen") : QStringLiteral("schueler,lehrer");
    // Flags are added up, so "lehrer,schueler" and "schueler,lehrer" select the same.
    for (const QString &p : personen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (p.trimmed() == QLatin1String("schueler"))
            e.ExportGruppen |= egSchueler;
        else if (p.trimmed() == QLatin1String("lehrer"))
            e.ExportGruppen |= egAlleLehrer;
        else {
            err << befehl << ": --personen erwartet \"schueler\", \"lehrer\" oder beides.\n";
            return 1;
        }
    }
    e.KennwortAusgeben = o.an("--kennwort");
    e.SchulEmailVerwenden = o.an("--schul-email");
    e.DienstEmailVerwenden = o.an("--dienst-email");
    std::optional<TExportAblage> ablage;
    if (!archiv(befehl, o, ablage, err))
        return 1;
    // As with iserv, a name is supplied only for the archive; a plain file must be named with
    // --datei.
    e.Dateiname = o.hat("--datei") ? o.wert("--datei")
                  : ablage         ? QStringLiteral("LMS_Benutzer.csv")
                                   : QString();
    if (e.Dateiname.isEmpty()) {
        err << befehl << ": Es fehlt die Zieldatei (--datei oder --archiv).\n";
        return 1;
    }
    // Just a notice: the export goes on without the passwords, and this message does not change
    // the exit code.
    if (e.KennwortAusgeben && !ablage)
        err << befehl
            << ": Kennwörter werden nur in ein verschlüsseltes Archiv (--archiv) geschrieben; die Spalte "
               "\"password\" bleibt leer.\n";
    return ausfuehren(befehl, e, ablage, e.Dateiname, aus, err);
}

// The replacement list of user names from the catalogue document.
bool ersetzungen(const QString &ordner, std::vector<TUnicodeErsetzung> &out, QString &fehler)
{
    // The file name below the catalogue folder is fixed; --kataloge of sds changes only the
    // folder.
    QFile f(ordner + QStringLiteral("/lists/tessil3_unicode_umwandlung.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        fehler = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(f.fileName());
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // Text that is not valid JSON gives a null document, which is no array either, so both cases
    // end with this message.
    if (!doc.isArray()) {
        fehler = QStringLiteral("Die Katalogdatei \"%1\" ist unlesbar.").arg(f.fileName());
        return false;
    }
    // The pairs are appended in document order. An entry that lacks a key yields an empty string
    // for it rather than an error.
    for (const QJsonValue &v : doc.array())
        out.push_back(
            {v[QLatin1String("Unicodezeichen")].toString(), v[QLatin1String("Ersatzzeichen")].toString()});
    return true;
}

// Writes students and teachers together for School Data Sync. It needs two things the other
// commands do not: the replacement list from the catalogue folder and a generator for user names,
// which must be ready before the exporter starts.
int sds(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    const QString befehl = QStringLiteral("sds");
    TOptionen o;
    if (!lesen(befehl, argumente, {"--ordner", "--trennzeichen", "--kataloge"},
               {"--schul-email", "--dienst-email"}, o, err))
        return 1;
    TLernplattformExporter e(con);
    e.SetLernplattformArt(lpTeams);
    if (!einrichten(befehl, QStringLiteral("SDS"), o, con, e, err))
        return 1;
    e.ExportGruppen = egSchueler | egAlleLehrer;
    // Set without an option and, unlike in lms, without a notice when no archive is used.
    e.KennwortAusgeben = true;
    e.SchulEmailVerwenden = o.an("--schul-email");
    e.DienstEmailVerwenden = o.an("--dienst-email");
    // The comma default is set here explicitly instead of relying on the exporter's own; the
    // length check then covers default and option alike.
    const QString trenner = o.hat("--trennzeichen") ? o.wert("--trennzeichen") : QStringLiteral(",");
    if (trenner.size() != 1) {
        err << befehl << ": Das Trennzeichen muss ein Zeichen sein.\n";
        return 1;
    }
    e.Trennzeichen = trenner.at(0);
    std::optional<TExportAblage> ablage;
    if (!archiv(befehl, o, ablage, err))
        return 1;
    e.Verzeichnis = o.wert("--ordner");
    // The target is a folder, not a file name, and may stay empty when an archive takes the files.
    if (!ablage && e.Verzeichnis.isEmpty()) {
        err << befehl << ": Es fehlt das Ziel (--ordner oder --archiv).\n";
        return 1;
    }
    std::vector<TUnicodeErsetzung> liste;
    QString fehler;
    if (!ersetzungen(o.hat("--kataloge") ? o.wert("--kataloge") : QStringLiteral(TESSIL_CATALOGUE_DIR), liste,
                     fehler)) {
        err << befehl << ": " << fehler << "\n";
        return 1;
    }
    // Uses the school number and, below, the platform ID that einrichten has resolved, so it
    // cannot be built earlier. The list is moved in and must not be used afterwards.
    TUsernameGenerator generator(e.Schulnr, &con, GetDBFormat(&con), std::move(liste));
    // Happens before the export starts, so a failure here leaves no half-finished output; it
    // counts as a failed run and returns 2.
    if (!generator.SetLernplattformID(e.LernplattformID)) {
        err << befehl << ": " << generator.Fehler() << "\n";
        return 2;
    }
    // The exporter only receives a pointer to this local object, which has to live until
    // ausfuehren returns.
    e.UsernameGenerator = &generator;
    return ausfuehren(befehl, e, ablage, e.Verzeichnis, aus, err);
}

// Must stay above the registrations that append it: within one source file such objects are
// initialised in the order of their definition, and a later one would still be unset.
const QString kAllgemeinHilfe = QStringLiteral(
    "  [--plattform <ID|Bezeichnung>] [--abschnitt <ID>] [--schulnr <Nr>] [--status <2,...>]\n"
    "  [--klassen <Klasse,...>] [--unterricht klasse,kurs] [--gruppenstil fach|klasse]\n"
    "  [--gruppentrenner <Text>] [--gruppe-teil3 <Text>] [--archiv <Zip> [--kennwort-datei <Datei>]]\n");

} // namespace lernplattformbefehl_detail

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("iserv"),
    QStringLiteral("--datei <Datei> [--personen schueler|lehrer] [--feldnamen] [--ansi]\n"
                   "  [--id-modus id|schulnr|guid] [--lehrer-suffix <Text>] [--identnr]\n"
                   "  [--trennzeichen <Zeichen>]\n") +
        lernplattformbefehl_detail::kAllgemeinHilfe +
        QStringLiteral("IServ-Datei der Schüler oder der Lehrkräfte mit ihren Gruppen schreiben."),
    lernplattformbefehl_detail::iserv);
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("lms"),
    QStringLiteral("--datei <Datei> [--personen schueler,lehrer] [--kennwort] [--schul-email]\n"
                   "  [--dienst-email]\n") +
        lernplattformbefehl_detail::kAllgemeinHilfe +
        QStringLiteral("Benutzerdatei für Pellago LMS schreiben; Kennwörter nur ins Archiv."),
    lernplattformbefehl_detail::lms);
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("sds"),
    QStringLiteral("--ordner <Ordner> | --archiv <Zip> [--trennzeichen <Zeichen>] [--schul-email]\n"
                   "  [--dienst-email] [--kataloge <Ordner>]\n") +
        lernplattformbefehl_detail::kAllgemeinHilfe +
        QStringLiteral("Die sechs Dateien für School Data Sync schreiben; Kennwörter nur ins Archiv."),
    lernplattformbefehl_detail::sds);
