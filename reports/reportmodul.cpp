/*
 * Owns the report modules of the signed-in school and carries out the coded messages by which the
 * program asks for reports. ReportModuleErzeugen builds the report connection, data module,
 * pipelines and printer in dependency order, and ReportModuleFreigeben takes them down in reverse;
 * the accessors return null in between. Messages reach ReportNachrichtVerarbeiten, which stores
 * settings in the shared ReportUmgebung or starts a print. What the modules need from the rest of
 * the program comes through the callbacks in ReportProgramm, which are tested before each call
 * because they may be unset. The student query is rebuilt from the stored SQL before standard
 * forms are printed.
 */
#include "reports/reportmodul.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <memory>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "reports/ausgabedialoge.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/druckoptionen.h"
#include "reports/jsonpipelines.h"
#include "reports/reportconnection.h"
#include "reports/reportdatasession.h"
#include "reports/reporthelpers.h"
#include "reports/vorlagendateien.h"
#include "ui/modalhook.h"

namespace reports {

namespace {

// The key under which the SQL holder keeps the statements of the report data module's queries.
const QString DMR = QStringLiteral("DMR");

// The order of the members matters: C++ destroys them from the last to the first, so at program
// end the printer goes before the pipelines and data modules it uses, and the connection goes
// last.
struct Module
{
    std::unique_ptr<db::Connection> reportConnection;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<TdmZ> dmz;
    std::unique_ptr<TdmPipelines> pipelines;
    std::unique_ptr<TRepOrtPrinter> printer;
    // Not owned, only compared. The database name is kept as well, because the same connection
    // object can be reopened on another school's database.
    const db::Connection *schoolConnection = nullptr;
    QString schoolDatabase;
};

// Created on first use, so it does not depend on the order in which static objects of other files
// are initialised.
Module &module()
{
    static Module m;
    return m;
}

// Qt keeps override cursors on a stack, so each set needs its restore. The destructor guarantees
// that on early returns too, and copying is ruled out because it would restore twice.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Makes a folder ready for a file name to be appended: "/srv/texte" becomes "/srv/texte/". An
// empty folder stays empty, since a lone "/" would mean the root.
QString mitTrenner(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// The standard forms of codes 19, 20 and 33.
struct StandardFormular
{
    // The message value that stands for "the assigned standard form"; any other value is taken as
    // a file name.
    const char *schluessel;
    Qt::CaseSensitivity vergleich;
    // Member function of the data module that returns the file assigned as this standard form.
    QString (TdmReports::*datei)();
    const char *keinesZugewiesen;
    // Holds a %1 for the file name, unlike the text above.
    const char *nichtGefunden;
};

// Shared path of the three standard forms: the student query is set, the key word is replaced by
// the assigned file, the file is located and printed to the screen for the current student.
// Nothing assigned and file not found lead to different messages.
void standardFormularDrucken(const StandardFormular &f, const QString &wert)
{
    ReportSchuelerAbfrageSetzen();
    TdmReports *dm = dmReports();
    QString datei = wert;
    // Without a data module the name becomes empty, which ends in the "none assigned" message.
    if (datei.compare(QLatin1String(f.schluessel), f.vergleich) == 0)
        datei = dm ? (dm->*f.datei)() : QString();
    if (datei.trimmed().isEmpty()) {
        util::MessageDialog(QString::fromUtf8(f.keinesZugewiesen), util::mtError, util::mbOK);
        return;
    }
    const QString pfad = StandardFormularDatei(
        datei, ReportProgramm().StandardReportDir ? ReportProgramm().StandardReportDir() : QString());
    if (!QFileInfo(pfad).isFile()) {
        util::MessageDialog(QString::fromUtf8(f.nichtGefunden).arg(datei), util::mtError, util::mbOK);
        return;
    }
    // Student 0 is passed when the program supplies no current student.
    if (TRepOrtPrinter *p = RepOrtPrinter())
        p->PrintRepOrt(pfad, ReportProgramm().AktuellerSchueler ? ReportProgramm().AktuellerSchueler() : 0,
                       QStringLiteral("Screen"), true);
}

void unbekannt(const QString &text)
{
    ui::plainErrorBox(QStringLiteral("Unbekannte Nachricht oder falsches Format.\n") + text);
}

} // namespace

TReportUmgebung &ReportUmgebung()
{
    static TReportUmgebung u;
    return u;
}

TReportProgramm &ReportProgramm()
{
    static TReportProgramm p;
    return p;
}

TdmReports *dmReports()
{
    return module().dm.get();
}

TdmPipelines *dmPipelines()
{
    return module().pipelines.get();
}

TRepOrtPrinter *RepOrtPrinter()
{
    return module().printer.get();
}

// Safe to call repeatedly: an open report connection of the same school ends the call early,
// otherwise the parts that do not exist yet are built.
void ReportModuleErzeugen(db::Connection *connection, db::Connection *, db::Connection *)
{
    Module &m = module();
    // A sign-in to another school needs modules of its own.
    if (m.dm && (m.schoolConnection != connection ||
                 (connection && m.schoolDatabase != connection->params().database)))
        ReportModuleFreigeben();
    // Comes after the release above, which also drops the printer, and before the steps below,
    // which use it without a check.
    if (!m.printer)
        m.printer = std::make_unique<TRepOrtPrinter>(nullptr);
    if (m.dm && m.dm->Connection() && m.dm->Connection()->isOpen())
        return;
    WaitCursor wait;
    if (!m.dm) {
        QString error;
        if (connection && connection->isOpen())
            m.reportConnection = OpenReportConnection(*connection, &error);
        else
            error = QStringLiteral("Die Verbindung zur Schuldatenbank ist nicht geöffnet.");
        if (!m.reportConnection)
            ui::plainErrorBox(QStringLiteral("Tessil: ") + error);
        // Built even when no report connection could be opened; dmReports() is then not null, but
        // its connection is, and the initialisation at the end is left out.
        m.dm = std::make_unique<TdmReports>(m.reportConnection.get(), connection);
        m.schoolConnection = connection;
        m.schoolDatabase = connection ? connection->params().database : QString();
        m.dm->SetAllesZentral(true);
        // These callbacks look up ReportProgramm at the time of the call, so the program may
        // install or replace its functions after the modules were built.
        m.dm->CurrentStudentId = [] {
            return ReportProgramm().AktuellerSchueler ? ReportProgramm().AktuellerSchueler() : 0;
        };
        m.dm->MarkedStudentIds = [] {
            return ReportProgramm().MarkierteSchueler ? ReportProgramm().MarkierteSchueler() : QList<int>();
        };
        // the additional report data binds itself to the report data module
        m.dmz = std::make_unique<TdmZ>(m.dm.get());
        m.printer->SetDaten(m.dm.get());
        m.printer->RepOrtPfadSetzen = [](const QString &path) { reports::RepOrtPfadSetzen(path); };
        m.printer->EinstellungenLesen = [] {
            return ReportProgramm().Einstellungen ? ReportProgramm().Einstellungen()
                                                  : TReportDruckEinstellungen();
        };
    }
    if (!m.pipelines) {
        m.pipelines = std::make_unique<TdmPipelines>(m.dm.get());
        m.dm->WechselHandlerAnmelden(*m.pipelines);
        m.printer->SetPipelines(m.pipelines.get());
    }
    // Comes last, since by now the pipelines have registered their change handlers with the data
    // module.
    if (m.reportConnection) {
        ReportDatenPluginRegistrieren(m.reportConnection.get());
        m.dm->Initialisieren();
    }
}

db::Connection *ReportVerbindung()
{
    return module().reportConnection.get();
}

// Takes everything down so that a new sign-in starts afresh. References are cut first, then each
// module is deleted before the ones it was built on.
void ReportModuleFreigeben()
{
    Module &m = module();
    ReportDatenPluginEntfernen();
    // The server-fed data sources go with the pipeline module they belong to.
    if (TJsonPipelineHandler *h = JsonPipelineHandler())
        h->Binden(nullptr, nullptr, nullptr);
    // The printer lets go of both modules before any of them is deleted.
    if (m.printer) {
        m.printer->SetDaten(nullptr);
        m.printer->SetPipelines(nullptr);
    }
    m.printer.reset();
    m.pipelines.reset();
    m.dmz.reset();
    m.dm.reset();
    m.reportConnection.reset();
    m.schoolConnection = nullptr;
    m.schoolDatabase.clear();
    // Directories, SQL and user name of the previous school must not carry over to the next one.
    ReportUmgebung() = TReportUmgebung();
}

// Does its work once; the flag is set before the pipelines are bound.
void ReportUmgebungInitialisieren()
{
    TReportUmgebung &u = ReportUmgebung();
    if (u.UmgebungInitialisiert)
        return;
    u.CodeAusArgument = true;
    u.NachrichtenAnzeigen = false;
    u.UmgebungInitialisiert = true;
    JsonPipelinesBinden();
}

// Connects the handler of the server-fed data sources to the current modules. Can be called again
// after the modules change.
void JsonPipelinesBinden()
{
    TJsonPipelineHandler *h = JsonPipelineHandler();
    if (!h)
        return;
    TdmReports *dm = dmReports();
    // Modules that do not exist are passed as null, so an earlier binding does not linger.
    h->Binden(rest::DM_REST, dmPipelines(), dm ? &dm->ActiveDatasets() : nullptr);
    if (dm)
        dm->JsonPipelines = h;
    // The definitions are requested only while the handler has none. It must be registered with
    // the REST handler before the request, which takes its result there.
    if (rest::RESTHandler && dmPipelines() && h->Pipelines().empty()) {
        rest::RESTHandler->FPipelineHandler = h;
        rest::RESTHandler->DatenquellenDefinitionenHolen();
    }
    // Shown together in one box and acknowledged afterwards.
    if (!h->Ablehnungen().isEmpty()) {
        util::MessageDialog(h->Ablehnungen().join(QLatin1Char('\n')), util::mtWarning, util::mbOK);
        h->AblehnungenQuittieren();
    }
}

void ReportVerwaltungOeffnen()
{
    ReportSchuelerAbfrageSetzen();
    FormularExplorerVorbereiten(ReportProgramm().ReportDir ? ReportProgramm().ReportDir() : QString());
}

void StandardReportVerwaltungOeffnen()
{
    ReportSchuelerAbfrageSetzen();
    FormularExplorerVorbereiten(ReportProgramm().StandardReportDir ? ReportProgramm().StandardReportDir()
                                                                   : QString());
}

void FormularExplorerVorbereiten(const QString &topFolder)
{
    // The explorer is not part of the program yet; what exists opens.
    if (ReportProgramm().ExplorerOeffnen)
        ReportProgramm().ExplorerOeffnen(topFolder);
}

// Puts the stored student SQL and its values into qrySchueler. Does nothing without a data module
// or query.
void ReportSchuelerAbfrageSetzen()
{
    TdmReports *dm = dmReports();
    if (!dm || !dm->qrySchueler())
        return;
    WaitCursor wait;
    const TReportUmgebung &u = ReportUmgebung();
    // The stored SQL uses named parameters, the query positional ones; st holds the rewritten
    // statement together with its values in matching order.
    const PositionalStatement st = NamedParamsToPositional(u.ReportSchuelerSQL, u.ReportSchuelerWerte);
    db::Query *q = dm->qrySchueler();
    // Closed first, since statement and parameters are about to change under it.
    q->close();
    dm->ReportSQLHolder().SetSQL(DMR, QStringLiteral("qrySchueler"), st.sql);
    dm->ReportSQLHolder().ConnectToDataset(q, DMR, false);
    q->setPositionalParams(st.values);
    // The data module also gets the user's statement and values, the same pair the query now has.
    dm->SetUserSQLValues(st.values);
    dm->SetUserSQLText(st.sql);
}

// Resolves a template name: "Zeugnis.rtm" is looked up in the standard folder, while
// "Formulare\Zeugnis.rtm" becomes "Formulare/Zeugnis.rtm" and is otherwise left alone. Backslashes
// are converted first so that one test finds both kinds of separator.
QString StandardFormularDatei(const QString &value, const QString &standardReportDir)
{
    const QString p = QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.contains(QLatin1Char('/')) || standardReportDir.isEmpty())
        return p;
    return QDir(standardReportDir).filePath(p);
}

// Handles one message. The number comes from the argument or from the text in front of the first
// "$"; the rest of the text is the value.
void ReportNachrichtVerarbeiten(int code, const QString &text, const QVariantMap &werte)
{
    TReportUmgebung &u = ReportUmgebung();
    if (!u.CodeAusArgument) {
        bool ok = false;
        // "11$/srv/texte" gives code 11 here. The prefix "11$" is cut off below, and "/srv/texte"
        // remains as the value.
        code = text.section(QLatin1Char('$'), 0, 0).trimmed().toInt(&ok);
        // A text without a leading number is routed to the case that reports an unknown message.
        if (!ok)
            code = 4711;
    }
    // Shows the raw text before anything is cut from it.
    if (u.NachrichtenAnzeigen)
        ui::plainErrorBox(text);
    QString wert = text;
    const QString praefix = QString::number(code) + QLatin1Char('$');
    const qsizetype at = wert.indexOf(praefix);
    if (at >= 0)
        wert.remove(at, praefix.size());

    static const StandardFormular stammblatt{"Stammblatt", Qt::CaseSensitive, &TdmReports::StandardStammblatt,
                                             "Es wurde noch kein Standard-Stammblatt zugewiesen",
                                             "Das Standard-Stammblatt \"%1\" wurde nicht gefunden"};
    // The only one of the three whose key word is matched regardless of case.
    static const StandardFormular bescheinigung{
        "Schulbescheinigung", Qt::CaseInsensitive, &TdmReports::StandardBescheinigung,
        "Es wurde noch keine Standard-Schulbescheinigung zugewiesen",
        "Die Standard-Schulbescheinigung \"%1\" wurde nicht gefunden"};
    static const StandardFormular anmeldebogen{"Anmeldebogen", Qt::CaseSensitive,
                                               &TdmReports::StandardAnmeldebogen,
                                               "Es wurde noch kein Standard-Anmeldebogen zugewiesen",
                                               "Der Standard-Anmeldebogen \"%1\" wurde nicht gefunden"};
    switch (code) {
    // Switches the display of incoming messages on or off; the message that turns it on is not
    // shown itself.
    case -1:
        u.NachrichtenAnzeigen = !u.NachrichtenAnzeigen;
        break;
    // SQL and values are stored together, because later prints rebuild the query from both.
    case 3:
        u.ReportSchuelerSQL = wert;
        u.ReportSchuelerWerte = werte;
        ReportSchuelerAbfrageSetzen();
        break;
    case 11:
        // Kept in the shared environment, and also handed to the pipelines module if there is one.
        u.StandardtexteVerzeichnis = mitTrenner(wert);
        if (TdmPipelines *p = dmPipelines())
            p->Umgebung().Standardtexte = u.StandardtexteVerzeichnis;
        break;
    case 17: {
        bool ok = false;
        const int userId = wert.trimmed().toInt(&ok);
        // Checked so that a value that is no number is reported and does not print as user 0.
        if (!ok) {
            unbekannt(text);
            break;
        }
        GruppenDruckAusfuehren(userId);
        break;
    }
    case 19:
        standardFormularDrucken(stammblatt, wert);
        break;
    case 20:
        standardFormularDrucken(bescheinigung, wert);
        break;
    case 21:
        u.IndividuelleListe = wert;
        if (TdmPipelines *p = dmPipelines())
            p->Umgebung().AktuelleIndividuelleListe = wert;
        break;
    case 25:
        u.ReportDokumentenVerzeichnis = mitTrenner(wert);
        break;
    case 33:
        standardFormularDrucken(anmeldebogen, wert);
        break;
    case 53:
        u.ReportBenutzerName = wert;
        break;
    case 4711:
        unbekannt(text);
        break;
    // Codes that are numbers but not handled here are ignored without a message.
    default:
        break;
    }
}

// Prints the certificates of a group: a query lists templates with the students assigned to each,
// the user picks the output device once, and each template is then printed for its students.
void GruppenDruckAusfuehren(int userId)
{
    TReportUmgebung &u = ReportUmgebung();
    const QString sql = u.ReportSchuelerSQL;
    const TSchuelerMenge menge = DruckOptionen().SchuelerMenge;
    // Set up before the first return, so the student SQL and the student set get their old values
    // back however the function ends.
    const auto wiederherstellen = qScopeGuard([&u, sql, menge] {
        u.ReportSchuelerSQL = sql;
        DruckOptionen().SchuelerMenge = menge;
    });
    TdmReports *dm = dmReports();
    TRepOrtPrinter *printer = RepOrtPrinter();
    if (!dm || !printer)
        return;
    db::Query *q = dm->QueryByName(QStringLiteral("qrySchuelerReportvorlagen"));
    if (!q || !dm->ReportSQLHolder().SetParamValues(q, DMR, {userId}, true))
        return;
    // Declared after the restoring guard and therefore run before it. It also covers the case that
    // the user cancels.
    const auto schliessen = qScopeGuard([q] { q->close(); });
    // Set before the options are copied, so that the dialog already starts with the group.
    DruckOptionen().SchuelerMenge = smGruppe;
    // The dialog works on a copy; if it is cancelled, the shared options keep their other values.
    TDruckOptionen o = DruckOptionen();
    const TReportDruckEinstellungen e =
        ReportProgramm().Einstellungen ? ReportProgramm().Einstellungen() : TReportDruckEinstellungen();
    if (!AusgabeGeraetUndGruppeWaehlen(true, !e.DokumentenVerwaltung_Zeugnisverzeichnis.isEmpty(), false, o,
                                       false, printer->DialogParent) ||
        o.IsAborted)
        return;
    // Adopted for printing. The guard later resets only the student set; the user's other choices
    // stay.
    DruckOptionen() = o;
    // The rows first: printing reopens the report data module's queries.
    QList<QPair<QString, QString>> auftraege;
    for (bool ok = q->first(); ok && !q->eof(); ok = q->next())
        auftraege.append({q->fieldByName(QStringLiteral("ReportVorlage"))->value().toString(),
                          q->fieldByName(QStringLiteral("Schueler_IDs"))->value().toString()});
    // An assignment names its template by path, or by file name in the standard report folder as the
    // standard forms do; one that is not there prints nothing, and the user is told which.
    const QString standardOrdner =
        ReportProgramm().StandardReportDir ? ReportProgramm().StandardReportDir() : QString();
    QStringList fehlend;
    for (const auto &[vorlage, ids] : auftraege) {
        const QString pfad = StandardFormularDatei(vorlage, standardOrdner);
        if (!QFileInfo(pfad).isFile()) {
            // Several rows may name the same template; each missing one is listed once.
            if (!fehlend.contains(vorlage))
                fehlend << vorlage;
            continue;
        }
        dm->SetMainPipeline(mplSchueler);
        // A template for which the student query cannot be set is passed over, and the loop goes
        // on with the next.
        if (!dm->AbfrageAufMarkierteSchueler(ids))
            continue;
        if (!dm->qrySchueler()->isActive())
            dm->qrySchueler()->open();
        // Prints without asking again, on the device chosen once for the whole group.
        printer->ReportDruckenOhneAbfrage(pfad, 0, o.AusgabeGeraet);
    }
    // Missing templates are reported after the loop, so they do not hold up the printing of the
    // others.
    if (fehlend.size() == 1)
        util::MessageDialog(
            QStringLiteral("Die Zeugnisvorlage \"%1\" wurde nicht gefunden; die ihr zugeordneten "
                           "Zeugnisse wurden nicht gedruckt.")
                .arg(fehlend.first()),
            util::mtError, util::mbOK);
    else if (!fehlend.isEmpty())
        util::MessageDialog(
            QStringLiteral("Diese Zeugnisvorlagen wurden nicht gefunden; die ihnen zugeordneten "
                           "Zeugnisse wurden nicht gedruckt:\n") +
                fehlend.join(QLatin1Char('\n')),
            util::mtError, util::mbOK);
}

} // namespace reports
