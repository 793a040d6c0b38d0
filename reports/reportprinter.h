#pragma once

// The report printer: loads one template at a time, registers the data sets it uses with the
// report data module, asks for the output, fills the report from the school pipelines and sends
// it to the preview, a printer, a device stored in the template or archive PDFs below the
// document management's folder. Never shown; one run at a time on the GUI thread.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/report/template.h"
#include "reports/druckoptionen.h"

class TdmPipelines;
class TdmReports;
class QWidget;

namespace db {
class Connection;
}

namespace report {
class Pipeline;
class Renderer;
} // namespace report

namespace reports {

class SchulBerichtsdaten;
class TReportMail;

// The pipelines of one run over the students with these IDs (in this order of classes and names),
// for the term with the ID abschnitt (0: the school's current one). Kept behind one function so
// that the pipelines module can take its place.
std::unique_ptr<SchulBerichtsdaten> VorlagenPipelinesOeffnen(db::Connection *connection,
                                                             const QList<int> &ids, QString *error,
                                                             int abschnitt = 0);

// The report data module's data set behind a pipeline of the school pipelines (empty: none); the
// printer asks the report pipelines first.
QString PipelineDatenmenge(const QString &pipelineName);
// Every pipeline a template names: the main body's, the components' and the subreports'.
QStringList VorlagenPipelines(const report::Template &tpl);

// The report options the printer reads (the settings fill them before each run).
struct TReportDruckEinstellungen
{
    QChar ReportVerwaltung = QLatin1Char('S');
    bool DokumentenVerwaltung = false;
    QString DokumentenVerwaltung_Hauptverzeichnis;
    QString DokumentenVerwaltung_Zeugnisverzeichnis;
    QString DokumentenVerwaltung_Dateimaske;
    bool Zeitanalyse = false;    // time log of each run
    bool ReloadPrinters = false; // the printer list anew with each print dialog
};

// The group whose values start the archive files: the report's first group, else the first group
// of the first subreport whose break is on no field, on "ID" or on a field beginning with "Name".
const report::Group *FileGroup(const report::Template &tpl);
// Archiving is possible when the report has a file group and its parameter "Archivierung" is
// "immer", or is not "nie" while the document management is on.
bool ArchivierungMoeglich(const report::Template &tpl, bool dokumentenVerwaltung);

class TRepOrtPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TRepOrtPrinter(TdmReports *dm, QObject *parent = nullptr);
    ~TRepOrtPrinter() override;

    // The e-mail module installs itself here; a printer made without one offers no e-mail output.
    using MailModulFabrik = std::function<std::unique_ptr<TReportMail>()>;
    static MailModulFabrik MailModulSetzen(MailModulFabrik fabrik);
    TReportMail *Mail() const { return m_mail.get(); }

    TdmReports *Daten() const { return m_dm; }
    void SetDaten(TdmReports *dm) { m_dm = dm; }
    // The report pipelines the templates print from (nullptr: the school pipelines alone).
    void SetPipelines(TdmPipelines *pipelines) { m_pipelines = pipelines; }
    TdmPipelines *Pipelines() const { return m_pipelines; }
    TReportDruckEinstellungen Einstellungen;
    // Called at the start of every run to read the current report options.
    std::function<TReportDruckEinstellungen()> EinstellungenLesen;
    // Rewrites the template's stored own file name before it loads (school-internal mode).
    std::function<void(const QString &path)> RepOrtPfadSetzen;
    // Parent of the dialogs and the preview.
    QWidget *DialogParent = nullptr;
    // The template folder last printed from through ReportDruckenImOrdner.
    QString CurrRepDir;

    // Loads a template with the load handlers; false with the message text.
    bool LoadTemplate(const QString &path, QString *error);
    const report::Template &RepOrt() const { return m_template; }
    QString DocumentName() const { return m_documentName; }

    // Prints one template for the students of the report data module's student query as the caller
    // and the output dialog set it up. With ask the device comes from the template and the dialogs.
    // True when the run printed.
    bool PrintRepOrt(const QString &fileName, int schuelerId, const QString &device, bool ask);
    bool ReportDruckenImOrdner(const QString &fileName, int schuelerId, const QString &device);
    bool ReportDruckenOhneAbfrage(const QString &fileName, int schuelerId, const QString &device);

    // The file of a group value in an archive run: Text in, full path out (empty: no file). Reads
    // the student from the run's students pipeline.
    void GroupGetFileSufFix(QString &text);

    // Files written by the last archive run, and the students skipped with the reason.
    const QStringList &ArchivDateien() const { return m_archivDateien; }
    const QStringList &Uebersprungen() const { return m_uebersprungen; }
    // The output file chosen in the print dialog of the loaded template (empty: none).
    QString AusgabeZiel() const { return m_ausgabeZiel; }
    // The time log of the last run (shown in "Zeitanalyse" and then cleared).
    const QStringList &LetzteZeitanalyse() const { return m_letzteZeitanalyse; }

private:
    bool ausfuehren(const QString &path, bool ask);
    void filterHinweiseZeigen();
    bool ausgeben(bool ask, bool &printed);
    bool rendern(report::Renderer &renderer, QString *error);
    bool mailAusgabe(const QString &geraet, bool &printed);
    void mailEinstellungenNachLaden();
    void zeitLog(const QString &text);
    void zeitanalyseZeigen();

    TdmReports *m_dm;
    std::unique_ptr<TReportMail> m_mail;
    int m_schuelerId = 0;
    TdmPipelines *m_pipelines = nullptr;
    report::Template m_template;
    QString m_templatePath;
    QString m_documentName;
    QString m_mainPipeline;
    std::unique_ptr<SchulBerichtsdaten> m_daten;
    report::Renderer *m_laufendeAusgabe = nullptr;
    QString m_gegebenerName;
    QString m_ausgabeZiel;
    QString m_archivFehler;
    QStringList m_archivDateien;
    QStringList m_uebersprungen;
    QStringList m_zeitLog;
    QStringList m_letzteZeitanalyse;
};

} // namespace reports
