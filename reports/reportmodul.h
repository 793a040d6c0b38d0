#pragma once

// The report module's set-up and its command channel: the modules created after sign-in, the
// report environment of the report modes, and the numbered command texts that the main window
// sends ("3$<statement>", "17$<user>", "19$Stammblatt", "20$Schulbescheinigung", "21$<list>").

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "reports/reportprinter.h"

class TdmPipelines;
class TdmReports;

namespace db {
class Connection;
}

namespace reports {

// The module-level state of the report environment.
struct TReportUmgebung
{
    bool UmgebungInitialisiert = false;
    bool CodeAusArgument = false;     // the code comes from the integer argument, not the text
    bool NachrichtenAnzeigen = false; // echo of every command text
    QString ReportSchuelerSQL;
    QVariantMap ReportSchuelerWerte; // the bound values of the student statement
    QString IndividuelleListe;
    QString StandardtexteVerzeichnis;
    QString ReportDokumentenVerzeichnis;
    QString ReportBenutzerName;
};
TReportUmgebung &ReportUmgebung();

// What the report module asks of the program (the main window fills it at sign-in).
struct TReportProgramm
{
    std::function<int()> AktuellerSchueler;
    std::function<QList<int>()> MarkierteSchueler;
    std::function<QString()> ReportDir;
    std::function<QString()> StandardReportDir;
    std::function<TReportDruckEinstellungen()> Einstellungen;
    // The report explorer on a top folder; empty until the explorer exists.
    std::function<void(const QString &topFolder)> ExplorerOeffnen;
};
TReportProgramm &ReportProgramm();

// The modules while they exist.
TdmReports *dmReports();
TdmPipelines *dmPipelines();
TRepOrtPrinter *RepOrtPrinter();
// The read-only report session while the modules exist.
db::Connection *ReportVerbindung();

// After sign-in: printer and report data module on a read-only report session with the school
// connection's parameters (only the first connection is used). Nothing when they exist for this
// connection already. An open failure is shown as "Tessil: " and the text; the modules stay.
void ReportModuleErzeugen(db::Connection *connection, db::Connection *connection2 = nullptr,
                          db::Connection *connection3 = nullptr);
// At program end (and before a sign-in to another school).
void ReportModuleFreigeben();

void ReportUmgebungInitialisieren();
// Binds the server-fed pipelines to the report modules and reads the server's definitions once.
void JsonPipelinesBinden();
void ReportVerwaltungOeffnen();
void StandardReportVerwaltungOeffnen();
void FormularExplorerVorbereiten(const QString &topFolder);
void ReportSchuelerAbfrageSetzen();

// The dispatcher of the main window's commands.
void ReportNachrichtVerarbeiten(int code, const QString &text, const QVariantMap &werte = {});
// Group printing of code 17 for the templates and students the user's group output stored.
void GruppenDruckAusfuehren(int userId);

// A standard form's file: a name without folder lies in the standard report folder.
QString StandardFormularDatei(const QString &value, const QString &standardReportDir);

} // namespace reports
