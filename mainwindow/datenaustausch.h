#pragma once

// The data-exchange actions with steps of their own: the grade-module import, the admission
// confirmations, the ZP10 import, the photo list and the grade spreadsheets. The steps run on
// TDatenaustauschHost, which the registered action handlers fill from the main window and the
// session; tests fill it with stand-ins. The importers and the spreadsheet dialog come from later
// modules: their actions stay hidden until those register here.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TSkrivoWrapper;

namespace db {
class Connection;
class Dataset;
} // namespace db
namespace rest {
class TTessilRESTHandler;
}

namespace mainwindow {

struct TDatenaustauschHost
{
    QWidget *fenster = nullptr;
    std::function<void()> HideRightSide;
    std::function<void()> ResetStandardPage;
    std::function<void()> ModusUndefiniert; // the mode becomes MODE_UNDEFINED
    // Refreshes the current-student object's data source.
    std::function<void()> DatenquelleAuffrischen;
    bool NoteneingabeGesperrt = false;
    bool IstZentral = false;
    QString GroupDir, PrivateDir, ProgrammOrdner;
    rest::TTessilRESTHandler *rest = nullptr;
    TSkrivoWrapper *skrivo = nullptr;
    db::Dataset *schuelerListe = nullptr;
    db::Connection *con = nullptr;
    QString DBFormat, SchulformKrz;
    int Schulnr = 0;
    int AktAbschnittID = 0;
    // The key of ".nm3" files; empty: the installation's grade-file password.
    QString NotenKennwort;
};

// "Noten-Import": the chosen ".nm3"/".json" files to the server, the count, then the error list.
void NotenmodulImportAusfuehren(const TDatenaustauschHost &h);
// "Export für Fotoliste".
void FotolisteExportieren(const TDatenaustauschHost &h);
void AufnahmebestaetigungenImportieren(const TDatenaustauschHost &h);
void ZP10Importieren(const TDatenaustauschHost &h);
// modus 'E' export, 'I' import.
void ExcelNotenDatenAufrufen(const TDatenaustauschHost &h, QChar modus);

// What an importer gets.
struct TImportAuftrag
{
    db::Connection *con = nullptr;
    QString DBFormat;
    int Schulnr = 0;
    int AbschnittID = 0;
    QString Schulform;
    QString Datei;
};
// The admission-confirmation import; answers its message list (empty: done).
using TAufnahmeImport = std::function<QStringList(const TImportAuftrag &)>;
// The ZP10 import; reports by itself.
using TZP10Import = std::function<void(const TImportAuftrag &)>;
// The grade-spreadsheet dialog, modal, for mode 'E' or 'I' and a term.
using TExcelNotenDialog = std::function<void(QWidget *parent, QChar modus, int abschnittID)>;
// Each registration makes its actions appear (after the action table's refresh).
void AufnahmebestaetigungImportRegistrieren(TAufnahmeImport importer);
void ZP10ImportRegistrieren(TZP10Import importer);
void ExcelNotenDialogRegistrieren(TExcelNotenDialog dialog);
// What is registered now, so that a stand-in can give the program's back.
TAufnahmeImport AufnahmebestaetigungImportRegistriert();
TZP10Import ZP10ImportRegistriert();
TExcelNotenDialog ExcelNotenDialogRegistriert();

} // namespace mainwindow
