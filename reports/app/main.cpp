// tessil-report: renders a report template over a school database without a window.
//
//   tessil-report <Vorlage.rtm> (--db <Schuldatei> | --verbindung <Verbindungsdatei>)
//                 [--pdf <Datei>] [--png <Ordner>] [--schueler <ID,...> | --klasse <Name>]
//                 [--abschnitt <ID>] [--klassen <Liste>] [--kurse <Liste>] [--gruppen <Liste>]
//                 [--kataloge <Ordner>] [--faecher <Liste> --teilleistungsarten <Liste>]
//                 [--foerdermassnahmen <GUIDs>] [--lernplattform <ID>]
//                 [--geraet E-Mail|Serien-E-Mail [--an <Adressen>] --absender <Adresse> [--betreff ..]
//                 [--text ..]]
//     ("render" may stand before the template.) The e-mail devices send through the SMTP server of
//     the program folder's ADMIN.INI or of --smtp-server.
//   tessil-report daten <Datenmenge> (--db <Schuldatei> | --verbindung <Verbindungsdatei>)
//                 [--schueler <ID,...>] [--abschnitt <ID>]
//     prints the rows of a data set of the report data module, calculated fields included, per
//     student and term.
//
// The templates print from the report pipelines; "Schueler", "Erzieher", "EigeneSchule",
// "Lernabschnitte" and "SchuelerLeistungen" follow the current student and term. Without a selection every
// student of the current term is printed. The database is opened read-only where the driver allows it.
// The class choice of a template lists the classes of the term (--abschnitt, else the current one).
// --klassen, --kurse and --gruppen answer the choices of classes, courses and person groups as
// their dialogs do: IDs or names (class, course short name of the term, group name), comma
// separated. Without them every class and group is printed, and every course of the term.
// --faecher with --teilleistungsarten (IDs, subject codes, kind names) and --foerdermassnahmen
// (braced GUIDs) answer the choices of the partial-grade list and the support-measure sheet;
// without them such a template ends with the message that the choice is not available.
// The certificate settings (religion always on the certificate, all subjects, formal address) are
// the school's stored program settings.

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/dataset.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "reports/skript/skriptlauf.h"
#include "platform/report/templatexml.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "ui/modalhook.h"
#include "reports/auswahldialoge.h"
#include "reports/datenausgabe.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/dynamischersubreport.h"
#include "reports/programmeinstellungen.h"
#include "reports/reportdatasession.h"
#include "reports/reportmailbefehl.h"
#include "reports/reportprinter.h"
#include "reports/schulberichtsdaten.h"
#include "reports/vorlagenoptionen.h"
#include "reports/wechselhandler.h"
#include "signin/settings.h"

namespace {

int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-report: %s\n", qPrintable(text));
    return 1;
}

bool datenbankOeffnen(const QCommandLineParser &parser, db::Connection &con, QString *f)
{
    // A report only reads.
    if (!SchuldatenbankOeffnen(con, parser.value(QStringLiteral("db")), parser.value(QStringLiteral("verbindung")),
                               *f, true))
        return false;
    // the program's settings object, with what the school stored
    return reports::ZeugnisEinstellungenLesen(con, *createTessilSettings(), f);
}

// The term of --abschnitt, else the school's current one; 0 with a message when there is none.
int abschnittLesen(const QCommandLineParser &parser, db::Connection &con, QString *f)
{
    if (!parser.isSet(QStringLiteral("abschnitt"))) {
        const int aktuell = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        if (aktuell <= 0)
            *f = QStringLiteral("Die Schule hat keinen aktuellen Schuljahresabschnitt.");
        return aktuell;
    }
    bool ok = false;
    const int id = parser.value(QStringLiteral("abschnitt")).trimmed().toInt(&ok);
    if (!ok || id <= 0 ||
        !con.scalar(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE ID=?"), {id}).isValid()) {
        *f = QStringLiteral("--abschnitt braucht die Nummer eines Schuljahresabschnitts.");
        return 0;
    }
    return id;
}

// The items of a choice option: IDs as they stand, names through the statement (the name and the
// further values bound); false with a message for an empty item or an unknown name.
bool auswahlLesen(db::Connection &con, const QString &option, const QString &text, const QString &nameSql,
                  const QVariantList &weitere, const QString &was, QList<int> &ids, QString *f)
{
    ids.clear();
    for (const QString &roh : text.split(QLatin1Char(','))) {
        const QString eintrag = roh.trimmed();
        bool zahl = false;
        const int id = eintrag.toInt(&zahl);
        if (zahl && id > 0) {
            ids << id;
            continue;
        }
        db::ResultSet rs;
        if (eintrag.isEmpty() || !con.select(nameSql, rs, QVariantList{eintrag} + weitere) ||
            rs.rows.isEmpty()) {
            *f = QStringLiteral("--%1: \"%2\" ist %3.").arg(option, eintrag, was);
            return false;
        }
        for (const QVariantList &row : std::as_const(rs.rows))
            ids << row.value(0).toInt();
    }
    return true;
}

// The teacher catalogues of the state from a folder of catalogue documents ("<name>.json", as the
// administration server delivers them), for the texts of the staff sheets; the file names are fixed.
bool lehrerKatalogeLesen(const QString &ordner, int schuljahr, QString *f)
{
    using rest::TDM_REST;
    const struct
    {
        const char *name;
        db::MemTable *TDM_REST::*tabelle;
    } kataloge[] = {
        {"LehrerAnrechnungsgrund", &TDM_REST::mtblLehrerAnrechnungsgrund},
        {"LehrerMinderleistungsarten", &TDM_REST::mtblLehrerMinderleistungsart},
        {"LehrerMehrleistungsarten", &TDM_REST::mtblLehrerMehrleistungsart},
        {"LehrerLehramt", &TDM_REST::mtblLehrerLehramt},
        {"LehrerLehramtAnerkennung", &TDM_REST::mtblLehrerLehramtAnerkennung},
        {"LehrerFachrichtung", &TDM_REST::mtblLehrerFachrichtung},
        {"LehrerFachrichtungAnerkennung", &TDM_REST::mtblLehrerFachrAnerkennung},
        {"LehrerLehrbefaehigung", &TDM_REST::mtblLehrerLehrbefaehigung},
        {"LehrerLehrbefaehigungAnerkennung", &TDM_REST::mtblLehrerLehrbefAnerkennung},
        {"LehrerRechtsverhaeltnis", &TDM_REST::mtblLehrerRechtsverhaeltnis},
        {"LehrerBeschaeftigungsart", &TDM_REST::mtblLehrerBeschaeftigungsart},
        {"LehrerEinsatzstatus", &TDM_REST::mtblLehrerEinsatzstatus},
        {"LehrerZugangsgrund", &TDM_REST::mtblLehrerZugangsgrund},
        {"LehrerAbgangsgrund", &TDM_REST::mtblLehrerAbgangsgrund},
    };
    rest::CreateDM_REST();
    rest::TTessilRESTHandler leser;
    leser.FAktSchuljahr = schuljahr;
    for (const auto &k : kataloge) {
        const QString name = QString::fromLatin1(k.name);
        QFile datei(QDir(ordner).filePath(name + QStringLiteral(".json")));
        if (!datei.open(QIODevice::ReadOnly)) {
            *f = QStringLiteral("--kataloge: \"%1\" kann nicht gelesen werden.").arg(datei.fileName());
            return false;
        }
        if (!leser.KatalogdatenEinlesen(name, *(rest::DM_REST->*k.tabelle), {}, datei.readAll())) {
            *f = QStringLiteral("--kataloge: ") + leser.FFehlerMeldungen.join(QLatin1Char('\n'));
            return false;
        }
    }
    return true;
}

// The answers of the additional report data's choices, as their dialogs give them: subjects and
// partial-grade kinds as ID lists, support measures as quoted GUIDs.
struct ZusatzAntworten
{
    std::optional<QStringList> teilleistungen, foerdermassnahmen;
};

QString idText(const QList<int> &ids)
{
    QStringList t;
    for (int id : ids)
        t << QString::number(id);
    return t.join(QLatin1Char(','));
}

bool zusatzAntwortenLesen(const QCommandLineParser &parser, db::Connection &con, ZusatzAntworten &antworten,
                          QString *f)
{
    const bool faecher = parser.isSet(QStringLiteral("faecher"));
    if (faecher != parser.isSet(QStringLiteral("teilleistungsarten"))) {
        *f = QStringLiteral("--faecher und --teilleistungsarten werden nur zusammen angegeben.");
        return false;
    }
    if (faecher) {
        QList<int> f1, f2;
        if (!auswahlLesen(con, QStringLiteral("faecher"), parser.value(QStringLiteral("faecher")),
                          QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz=? ORDER BY ID"), {},
                          QStringLiteral("kein Fach der Schule"), f1, f) ||
            !auswahlLesen(con, QStringLiteral("teilleistungsarten"),
                          parser.value(QStringLiteral("teilleistungsarten")),
                          QStringLiteral("SELECT ID FROM K_Einzelleistungen WHERE Bezeichnung=? ORDER BY ID"), {},
                          QStringLiteral("keine Teilleistungsart"), f2, f))
            return false;
        antworten.teilleistungen = QStringList{idText(f1), idText(f2)};
    }
    if (parser.isSet(QStringLiteral("foerdermassnahmen"))) {
        static const QRegularExpression form(QStringLiteral(
            "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
        QStringList guids;
        for (const QString &roh : parser.value(QStringLiteral("foerdermassnahmen")).split(QLatin1Char(','))) {
            const QString guid = roh.trimmed();
            if (!form.match(guid).hasMatch()) {
                *f = QStringLiteral("--foerdermassnahmen: \"%1\" ist keine GUID der Form "
                                    "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.")
                         .arg(guid);
                return false;
            }
            if (!con.scalar(QStringLiteral("SELECT 1 FROM SchuelerFoerderempfehlungen WHERE GU_ID=?"), {guid})
                     .isValid()) {
                *f = QStringLiteral("--foerdermassnahmen: \"%1\" ist keine Förderempfehlung der Schule.").arg(guid);
                return false;
            }
            guids << QStringLiteral("'%1'").arg(guid);
        }
        antworten.foerdermassnahmen = QStringList{guids.join(QLatin1Char(','))};
    }
    return true;
}

// Registers the answers in place of the dialogs while it lives; a choice without its option stays
// unregistered.
struct ZusatzAuswahlVertreten
{
    explicit ZusatzAuswahlVertreten(const ZusatzAntworten &a)
    {
        // A choice without its options is answered with "Abbrechen" and remembered, so that the
        // run can name the options.
        const auto anmelden = [](const QString &caption, const std::optional<QStringList> &antwort,
                                 bool &gefragt) {
            reports::ZusatzAuswahlAnmelden(
                caption, [antwort, &gefragt](const reports::TZusatzAuswahlFrage &, QStringList &aus) {
                    if (!antwort) {
                        gefragt = true;
                        return false;
                    }
                    aus = *antwort;
                    return true;
                });
        };
        anmelden(reports::AuswahlTeilleistungen, a.teilleistungen, teilleistungenGefragt);
        anmelden(reports::AuswahlFoerdermassnahmen, a.foerdermassnahmen, foerdermassnahmenGefragt);
    }
    // The text that names the options of a choice left without an answer; empty when none was.
    QString unbeantwortet() const
    {
        if (teilleistungenGefragt)
            return QStringLiteral(
                "Die Vorlage fragt nach Fächern und Teilleistungsarten: --faecher <Liste> und "
                "--teilleistungsarten <Liste> angeben.");
        if (foerdermassnahmenGefragt)
            return QStringLiteral(
                "Die Vorlage fragt nach Förderempfehlungen: --foerdermassnahmen <GUIDs> angeben.");
        return {};
    }
    ZusatzAuswahlVertreten(const ZusatzAuswahlVertreten &) = delete;
    ZusatzAuswahlVertreten &operator=(const ZusatzAuswahlVertreten &) = delete;
    bool teilleistungenGefragt = false, foerdermassnahmenGefragt = false;
    ~ZusatzAuswahlVertreten()
    {
        reports::ZusatzAuswahlAnmelden(reports::AuswahlTeilleistungen, {});
        reports::ZusatzAuswahlAnmelden(reports::AuswahlFoerdermassnahmen, {});
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A command without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nobody can answer a window here: a template that asks gets the answer of "Abbrechen", and the
    // question is named on the error channel.
    ui::setModalAnswerer([](const ui::ModalRequest &frage) -> QVariant {
        const QString titel = frage.caption.isEmpty() && frage.dialog ? frage.dialog->windowTitle() : frage.caption;
        // A dialog's title ("Texteingabe") is the same for every question; its first text says which.
        QString inhalt = frage.text.simplified();
        if (inhalt.isEmpty() && frage.dialog) {
            for (const QLabel *l : frage.dialog->findChildren<QLabel *>()) {
                if (!l->text().simplified().isEmpty()) {
                    inhalt = l->text().simplified();
                    break;
                }
            }
        }
        const QString was = inhalt.isEmpty() || inhalt == titel
                                ? QStringLiteral("\"%1\"").arg(titel)
                                : QStringLiteral("\"%1\" (\"%2\")").arg(titel, inhalt);
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("tessil-report: Die Vorlage fragt %1; ohne Bildschirm "
                                               "wird die Frage abgebrochen.")
                                    .arg(was)));
        switch (frage.kind) {
        case ui::ModalRequest::Dialog:
            return int(QDialog::Rejected);
        case ui::ModalRequest::Print:
            return false;
        case ui::ModalRequest::PlainMessage:
            return {};
        default:
            return QVariant(); // empty file name, no text, no colour: cancelled
        }
    });
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Druckt eine Berichtsvorlage über der Schuldatenbank."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."), QStringLiteral("datei")},
        {QStringLiteral("verbindung"), QStringLiteral("Verbindungsdatei der Schuldatenbank."),
         QStringLiteral("datei")},
        {QStringLiteral("pdf"), QStringLiteral("PDF-Datei, die geschrieben wird."), QStringLiteral("datei")},
        {QStringLiteral("png"), QStringLiteral("Ordner für ein PNG-Bild je Seite."),
         QStringLiteral("ordner")},
        {QStringLiteral("schueler"), QStringLiteral("Schüler-IDs, durch Kommas getrennt."),
         QStringLiteral("ids")},
        {QStringLiteral("klasse"), QStringLiteral("Nur die Schüler dieser Klasse."), QStringLiteral("name")},
        {QStringLiteral("abschnitt"),
         QStringLiteral("Schuljahresabschnitt (ID) für \"daten\" und die Klassenwahl; sonst der aktuelle."),
         QStringLiteral("id")},
        {QStringLiteral("datum"), QStringLiteral("Datum der Fehlzeitenübersicht (TT.MM.JJJJ)."),
         QStringLiteral("datum")},
        {QStringLiteral("ab-datum"), QStringLiteral("Fehlzeiten ab dem Datum statt nur an dem Tag.")},
        {QStringLiteral("klassen"),
         QStringLiteral("Klassenwahl: Klassen (IDs oder Namen), durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("kurse"),
         QStringLiteral("Kurswahl: Kurse (IDs oder Kurzbezeichnungen), durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("kataloge"),
         QStringLiteral(
             "Ordner mit den Lehrerkatalogen des Landes (<Katalog>.json) für die Texte der Stammblätter."),
         QStringLiteral("ordner")},
        {QStringLiteral("gruppen"),
         QStringLiteral("Personengruppenwahl: Gruppen (IDs oder Namen), durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("faecher"),
         QStringLiteral("Teilleistungen: Fächer (IDs oder Kürzel), durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("teilleistungsarten"),
         QStringLiteral("Teilleistungen: Teilleistungsarten (IDs oder Bezeichnungen), durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("lernplattform"),
         QStringLiteral("Lernplattformwahl: ID der Lernplattform für deren Zugangsdaten."), QStringLiteral("id")},
        {QStringLiteral("foerdermassnahmen"),
         QStringLiteral("Förderempfehlungen: GUIDs der Form {…}, durch Kommas getrennt."),
         QStringLiteral("guids")},
    });
    reports::MailOptionenAnmelden(parser);
    parser.addPositionalArgument(QStringLiteral("vorlage"), QStringLiteral("Berichtsvorlage (*.rtm)."));
    parser.process(app);

    QStringList args = parser.positionalArguments();
    // "render" may name the default command
    if (!args.isEmpty() && args.first() == u"render")
        args.removeFirst();
    struct EinstellungenFreigeben
    {
        ~EinstellungenFreigeben() { destroyTessilSettings(); }
    } einstellungenFreigeben;
    if (!args.isEmpty() && args.first() == u"funktionen") {
        // the registry of the report-script functions: category, name, class, signature
        QTextStream out(stdout);
        for (const reports::skript::Funktion &fn : reports::skript::Funktionen())
            out << reports::skript::KategorieText(fn.kategorie) << '\t' << fn.name << '\t' << fn.klasse << '\t'
                << QString::fromUtf8(fn.signatur) << '\n';
        return 0;
    }
    // the family states of the report-script functions, as the program start makes them
    reports::skript::FamilienZustaendeAnlegen();
    const auto familienFreigeben = qScopeGuard([] { reports::skript::FamilienZustaendeFreigeben(); });
    // The report-data choices come from the options here (a choice without its option is "nicht
    // verfügbar"), not from the dialogs the program start registers.
    reports::skript::BerichtsdatenDialogeAbmelden();
    if (!args.isEmpty() && args.first() == u"daten") {
        if (args.size() != 2)
            return fehler(QStringLiteral("\"daten\" braucht genau den Namen einer Datenmenge."));
        QList<int> ids;
        QString f;
        if (parser.isSet(QStringLiteral("schueler")) &&
            !reports::SchuelerIDsLesen(parser.value(QStringLiteral("schueler")), ids, &f))
            return fehler(f);
        int abschnitt = 0;
        if (parser.isSet(QStringLiteral("abschnitt"))) {
            bool ok = false;
            abschnitt = parser.value(QStringLiteral("abschnitt")).trimmed().toInt(&ok);
            if (!ok || abschnitt <= 0)
                return fehler(QStringLiteral("--abschnitt braucht die Nummer eines Schuljahresabschnitts."));
        }
        db::Connection con;
        if (!datenbankOeffnen(parser, con, &f))
            return fehler(f);
        TdmReports dm(&con);
        dm.Initialisieren();
        TdmZ zusatz(&dm);
        TdmPipelines pipelines(&dm);
        // the student scroll fills the certificate tables and overviews as in a print run
        dm.WechselHandlerAnmelden(pipelines);
        QTextStream out(stdout);
        const bool ok = reports::DatenAusgeben(dm, pipelines, args.at(1), ids, abschnitt, out, &f);
        out.flush();
        return ok ? 0 : fehler(f);
    }
    if (args.size() != 1)
        return fehler(QStringLiteral("Genau eine Berichtsvorlage muss angegeben werden."));
    const bool mitMail = parser.isSet(QStringLiteral("geraet"));
    if (!mitMail && !parser.isSet(QStringLiteral("pdf")) && !parser.isSet(QStringLiteral("png")))
        return fehler(QStringLiteral("--pdf, --png oder --geraet muss angegeben werden."));
    if (parser.isSet(QStringLiteral("schueler")) && parser.isSet(QStringLiteral("klasse")))
        return fehler(QStringLiteral("--schueler und --klasse schließen einander aus."));

    reports::SchuelerAuswahl auswahl;
    QString f;
    if (parser.isSet(QStringLiteral("schueler")) &&
        !reports::SchuelerIDsLesen(parser.value(QStringLiteral("schueler")), auswahl.ids, &f))
        return fehler(f);
    if (parser.isSet(QStringLiteral("klasse"))) {
        auswahl.klasse = parser.value(QStringLiteral("klasse")).trimmed();
        if (auswahl.klasse.isEmpty())
            return fehler(QStringLiteral("--klasse braucht einen Klassennamen."));
    }

    // the absences overview's date dialog, answered by the options
    QDate fehlzeitenDatum;
    if (parser.isSet(QStringLiteral("datum"))) {
        fehlzeitenDatum =
            QDate::fromString(parser.value(QStringLiteral("datum")).trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!fehlzeitenDatum.isValid())
            return fehler(QStringLiteral("--datum braucht ein Datum der Form TT.MM.JJJJ."));
    }
    const QString vorlage = args.first();
    // Templates may load parts of their own from the report folders.
    reports::DynSubreportOhneFensterRegistrieren();
    struct TeileFreigeben
    {
        ~TeileFreigeben() { reports::DynSubreportFreigeben(); }
    } teileFreigeben;
    report::Template tpl;
    QString detail;
    if (!report::loadTemplateFile(vorlage, tpl, &f, &detail))
        return fehler(QStringLiteral("%1: %2 %3").arg(vorlage, f, detail).trimmed());

    db::Connection con;
    if (!datenbankOeffnen(parser, con, &f))
        return fehler(f);
    reports::SchulBerichtsdaten daten(&con);
    if (!daten.oeffnen(auswahl, &f))
        return fehler(f);
    if (daten.anzahlSchueler() == 0)
        return fehler(QStringLiteral("Keine Schüler zur Auswahl gefunden."));

    // the template's own data views read through the plug-in, on a session of their own
    reports::ReportDatenPluginRegistrieren(&con);
    const auto pluginEntfernen = qScopeGuard([] { reports::ReportDatenPluginEntfernen(); });
    TdmReports dm(&con);
    dm.Initialisieren();
    // the additional report data (partial grades, support measures, tick boxes, yearly overview)
    TdmZ zusatz(&dm);
    TdmPipelines pipelines(&dm);
    dm.WechselHandlerAnmelden(pipelines);
    daten.vertreten(pipelines);
    reports::ModulfelderErgaenzen(daten, dm);
    // the run's students, for the data sets that select them by statement
    QStringList schuelerIds;
    {
        QStringList marker;
        QVariantList werte;
        if (const auto *sp = dynamic_cast<const report::DatasetPipeline *>(daten.pipelines().first())) {
            db::Dataset *schueler = sp->dataset();
            for (int r = 0; schueler && r < schueler->recordCount(); ++r) {
                marker << QStringLiteral("?");
                werte << schueler->rowValue(r, schueler->fieldIndex(QStringLiteral("ID")));
                schuelerIds << QString::number(werte.last().toInt());
            }
        }
        // the values first: setting the statement binds them to the data sets that carry it
        dm.SetUserSQLValues(werte);
        dm.SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.ID IN (%1)")
                              .arg(marker.join(QLatin1Char(','))));
    }
    // Letters to guardians: the module's guardian query over the run's students leads, as in the
    // program after the student choice.
    if (tpl.body.pipeline.compare(QLatin1String("Erzieher"), Qt::CaseInsensitive) == 0) {
        dm.SetMainPipeline(mplErzieher);
        if (!dm.AbfrageAufMarkierteSchueler(schuelerIds.join(QLatin1Char(','))) ||
            !daten.erzieherDesModulsFolgen(pipelines))
            return fehler(QStringLiteral("Die Erziehungsberechtigten können nicht gelesen werden."));
    }
    dm.StellvertreterFolgen(*daten.pipelines().first(), pipelines, reports::VorlagenPipelines(tpl));
    // the class choice: the classes of the term, by grade level
    const int abschnitt = abschnittLesen(parser, con, &f);
    if (abschnitt <= 0)
        return fehler(f);
    dm.ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qryVersetzung"),
                                QStringLiteral("SELECT K.* FROM Klassen K LEFT JOIN EigeneSchule_Jahrgaenge J ON "
                                               "J.ID=K.Jahrgang_ID WHERE K.Sichtbar='+' AND "
                                               "K.Schuljahresabschnitts_ID=$ ORDER BY J.Sortierung, K.Sortierung, "
                                               "K.Klasse"),
                                QStringLiteral("I"));
    const auto katalogeFreigeben = qScopeGuard([] { rest::FreeDM_REST(); });
    if (parser.isSet(QStringLiteral("kataloge")) &&
        !lehrerKatalogeLesen(parser.value(QStringLiteral("kataloge")), dm.AktuellesSchuljahr(), &f))
        return fehler(f);
    QList<int> klassen, kurse, gruppen;
    if (parser.isSet(QStringLiteral("klassen")) &&
        !auswahlLesen(con, QStringLiteral("klassen"), parser.value(QStringLiteral("klassen")),
                      QStringLiteral("SELECT ID FROM Klassen WHERE Klasse=? AND Schuljahresabschnitts_ID=?"),
                      {abschnitt}, QStringLiteral("keine Klasse des Abschnitts"), klassen, &f))
        return fehler(f);
    if (parser.isSet(QStringLiteral("kurse")) &&
        !auswahlLesen(
            con, QStringLiteral("kurse"), parser.value(QStringLiteral("kurse")),
            QStringLiteral("SELECT ID FROM Kurse WHERE KurzBez=? AND Schuljahresabschnitts_ID=? ORDER BY ID"),
            {abschnitt}, QStringLiteral("kein Kurs des Abschnitts"), kurse, &f))
        return fehler(f);
    if (parser.isSet(QStringLiteral("gruppen")) &&
        !auswahlLesen(con, QStringLiteral("gruppen"), parser.value(QStringLiteral("gruppen")),
                      QStringLiteral("SELECT ID FROM Personengruppen WHERE Gruppenname=? ORDER BY ID"), {},
                      QStringLiteral("keine Personengruppe"), gruppen, &f))
        return fehler(f);
    pipelines.SetOpenHandler(QStringLiteral("Klassenwahl"), [&](report::Pipeline &p) {
        db::Dataset *d = pipelines.DatasetOf(&p);
        auto *q = qobject_cast<db::Query *>(d);
        if (q && !klassen.isEmpty())
            return reports::auswahl::KlassenUebernehmen(*q, klassen, QStringLiteral("Klasse"), {});
        return dm.ReportSQLHolder().SetParamValues(d, QStringLiteral("DMR"), {abschnitt}, true);
    });
    if (!gruppen.isEmpty()) {
        pipelines.SetOpenHandler(QStringLiteral("Personengruppenwahl"), [&](report::Pipeline &p) {
            auto *q = qobject_cast<db::Query *>(pipelines.DatasetOf(&p));
            return q && reports::auswahl::PersonengruppenUebernehmen(*q, gruppen);
        });
    }
    // the course choice: the listed courses, else every course of the term
    reports::KursAuswahlRegistrieren([&](TdmReports &, QList<int> &ids) {
        ids = kurse;
        if (ids.isEmpty()) {
            db::ResultSet rs;
            con.select(QStringLiteral("SELECT ID FROM Kurse WHERE Schuljahresabschnitts_ID=?"), rs,
                       {abschnitt});
            for (const QVariantList &row : std::as_const(rs.rows))
                ids << row.value(0).toInt();
        }
        return !ids.isEmpty();
    });
    const auto kurswahlEntfernen = qScopeGuard([] { reports::KursAuswahlRegistrieren({}); });
    if (tpl.body.pipeline.compare(QLatin1String("Kurse"), Qt::CaseInsensitive) == 0)
        dm.SetMainPipeline(mplKurse);
    reports::VorlagenOptionenAnwenden(tpl, dm);
    if (reports::VorlageBrauchtKurswahl(tpl.body.pipeline, dm.ActiveDatasets()) &&
        !reports::KurseFuerVorlageWaehlen(dm, &f))
        return fehler(f.isEmpty() ? QStringLiteral("Keine Kurse zur Auswahl gefunden.") : f);
    // the learning-platform choice, as in the printer: the given platform, else none and no run
    reports::skript::LernplattformAuswahlRegistrieren([&parser](TdmReports &) {
        bool ok = false;
        const int id = parser.value(QStringLiteral("lernplattform")).trimmed().toInt(&ok);
        return ok ? id : -1;
    });
    const auto plattformEntfernen = qScopeGuard([] { reports::skript::LernplattformAuswahlRegistrieren({}); });
    if (reports::skript::VorlageBrauchtLernplattform(dm.ActiveDatasets()) &&
        !reports::skript::LernplattformFuerVorlageWaehlen(dm, &f))
        return fehler(f.isEmpty() ? QStringLiteral("Die Vorlage braucht eine Lernplattform: --lernplattform <ID> "
                                                   "angeben.")
                                  : f);
    // the partial-grade and support-measure choices come with the load, as in the printer
    ZusatzAntworten zusatzAntworten;
    if (!zusatzAntwortenLesen(parser, con, zusatzAntworten, &f))
        return fehler(f);
    {
        ZusatzAuswahlVertreten vertreten(zusatzAntworten);
        if (!zusatz.HauptpipelineVorbereiten(tpl.body.pipeline, &f)) {
            if (!vertreten.unbeantwortet().isEmpty())
                return fehler(vertreten.unbeantwortet());
            return fehler(QStringLiteral("%1: %2").arg(
                QFileInfo(vorlage).fileName(), f.isEmpty() ? QStringLiteral("Es wurde nichts ausgewählt.") : f));
        }
    }
    bool datumGefragt = false;
    const bool abDatum = parser.isSet(QStringLiteral("ab-datum"));
    dm.FehlzeitenDatumWaehlen = [&](QDate &datum, QString &vergleich) {
        datumGefragt = true;
        if (!fehlzeitenDatum.isValid())
            return false;
        datum = fehlzeitenDatum;
        vergleich = abDatum ? QStringLiteral(">=") : QStringLiteral("=");
        return true;
    };
    report::Renderer renderer(tpl, QFileInfo(vorlage).completeBaseName());
    renderer.setTemplatePath(vorlage);
    for (report::Pipeline *p : pipelines.AllPipelines())
        renderer.addPipeline(p);
    reports::skript::BerichtsLauf lauf(renderer);
    lauf.daten = &dm;
    lauf.pipelines = &pipelines;
    reports::KommandozeilenMail mail;
    if (mitMail && !mail.vorbereiten(parser, vorlage, renderer, &dm, &con, &f))
        return fehler(f);
    const bool gerendert = renderer.run();
    if (datumGefragt && !fehlzeitenDatum.isValid())
        return fehler(
            QStringLiteral("Die Vorlage fragt nach dem Datum der Fehlzeiten: --datum TT.MM.JJJJ angeben."));
    if (!gerendert && renderer.cancelled()) {
        // the only choice that stops a run when nobody answers it
        const QList<report::Pipeline *> alle = pipelines.AllPipelines();
        const bool gruppenwahl = std::any_of(alle.begin(), alle.end(), [](const report::Pipeline *p) {
            return p->openCancelled() &&
                   p->userName().compare(QLatin1String("Personengruppen"), Qt::CaseInsensitive) == 0;
        });
        if (gruppenwahl)
            return fehler(
                QStringLiteral("Die Vorlage fragt nach Personengruppen: --gruppen <Liste> angeben."));
        return fehler(QStringLiteral("Die Vorlage wurde abgebrochen: eine Auswahl blieb ohne Antwort."));
    }
    if (!gerendert)
        return fehler(renderer.errorMessage());
    const report::RenderedDocument doc = renderer.document();
    if (mitMail && !mail.senden(renderer, &f))
        return fehler(f);

    if (parser.isSet(QStringLiteral("pdf"))) {
        const QString pdf = parser.value(QStringLiteral("pdf"));
        if (!report::writePdf(doc, pdf, &f))
            return fehler(f);
        std::printf("%d Seiten nach %s geschrieben.\n", doc.pageCount(), qPrintable(pdf));
    }
    if (parser.isSet(QStringLiteral("png"))) {
        const QDir ordner(parser.value(QStringLiteral("png")));
        if (!ordner.exists() && !QDir().mkpath(ordner.path()))
            return fehler(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(ordner.path()));
        const QStringList bilder = report::writePngPages(
            doc, ordner.filePath(QFileInfo(vorlage).completeBaseName() + QStringLiteral(".png")), 150, &f);
        if (bilder.isEmpty())
            return fehler(f);
        std::printf("%lld Bilder nach %s geschrieben.\n", qlonglong(bilder.size()),
                    qPrintable(ordner.path()));
    }
    return 0;
}
