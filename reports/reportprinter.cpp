#include "reports/reportprinter.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <cstdio>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/ausgabedialoge.h"
#include "reports/berichtsausgabe.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/reporthelpers.h"
#include "reports/reportmail.h"
#include "reports/reportoptionen.h"
#include "reports/schulberichtsdaten.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "reports/skript/skriptlauf.h"
#include "reports/vorlagenoptionen.h"
#include "reports/wechselhandler.h"
#include "reports/zusatzreportdaten.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace reports {

namespace {

// ausgeben and mailAusgabe compare the chosen device with these names by ==, so upper and lower
// case count there, unlike in geraetGleich.
const QString kScreen = QStringLiteral("Screen");
const QString kPrinter = QStringLiteral("Printer");
const QString kNurDrucker = QStringLiteral("NurDrucker");
const QString kPdf = QStringLiteral("PDF");
const QString kEMail = QStringLiteral("E-Mail");
const QString kSerienEMail = QStringLiteral("Serien-E-Mail");
const QString kVorgabe = QStringLiteral("Vorgabe");

bool geraetGleich(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QDate datumAus(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text is cut to its date part first: "2009-03-14T00:00:00" becomes "2009-03-14". Text that is
    // no ISO date gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Every pipeline a template names: the main body's, the components' and the subreports'.
void pipelinesSammeln(const report::ReportBody &body, QStringList &out)
{
    // Names keep the order in which they are first met; empty ones and repeats that differ only in
    // case are dropped.
    auto add = [&out](const QString &name) {
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    };
    add(body.pipeline);
    for (const report::Band &band : body.bands) {
        for (const report::Component &c : band.components) {
            add(c.pipeline);
            if (c.subreport)
                pipelinesSammeln(*c.subreport, out);
        }
    }
}

// Finds the group whose breaks separate the output files, or null. At the top level the first
// group counts whatever its break field is; in a subreport the first group must break on nothing,
// on "ID" or on a field that starts with "Name".
report::Group *fileGroupIn(report::ReportBody &body, bool top)
{
    if (top && !body.groups.isEmpty())
        return &body.groups.first();
    for (report::Band &band : body.bands) {
        for (report::Component &c : band.components) {
            if (!c.subreport)
                continue;
            report::ReportBody &sub = *c.subreport;
            if (!sub.groups.isEmpty()) {
                report::Group &g = sub.groups.first();
                if (g.breakField.isEmpty() || geraetGleich(g.breakField, "ID") ||
                    g.breakField.startsWith(QLatin1String("Name"), Qt::CaseInsensitive))
                    return &g;
                // A subreport whose first group does not fit is passed over with everything nested
                // in it; the search goes deeper only through subreports without groups.
                continue;
            }
            if (report::Group *g = fileGroupIn(sub, false))
                return g;
        }
    }
    return nullptr;
}

// Relative template paths lie below the local application-data folder.
QString vorlagenPfad(const QString &fileName)
{
    // Backslashes are turned first, so that "Briefe\Mahnung" is split into folder and file on
    // every platform.
    const QString p = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(p))
        return p;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absoluteFilePath(p);
}

// The shared wait window over a run of more than one record: its bar follows the main pipeline's
// records through the passes, and "Abbruch" ends the run. While it shows it is application-modal,
// so that the events let through for painting and for its button start no second action. A wait
// window the caller shows already is left as it is.
class LaufFortschritt
{
public:
    explicit LaufFortschritt(const QString &titel) : m_titel(titel) {}
    ~LaufFortschritt()
    {
        // Only a window opened by this object is closed; one that the caller showed stays open.
        if (m_eigenes)
            ui::CloseWaitWindow();
    }
    LaufFortschritt(const LaufFortschritt &) = delete;
    LaufFortschritt &operator=(const LaufFortschritt &) = delete;

    // Called by the renderer for its progress; false ends the run. With one known record no window
    // appears. With an unknown count (negative) it appears once the record number is above 0.
    bool operator()(int pass, int passes, int record, int records)
    {
        if (!m_eigenes) {
            if (m_fremdes || !(records > 1 || (records < 0 && record > 0)))
                return true;
            if (ui::waitWindow()) {
                // Remembered for the rest of the run, so the caller's window is not taken over at
                // a later step, even if it closes meanwhile.
                m_fremdes = true;
                return true;
            }
            ui::ShowWaitWindow(
                QStringLiteral("Der Bericht \"%1\" wird erstellt ...").arg(m_titel), true);
            if (TfmWait *w = ui::waitWindow()) {
                // Qt applies a changed modality only when the window is hidden and shown again.
                w->hide();
                w->setWindowModality(Qt::ApplicationModal);
                w->show();
            }
            m_eigenes = true;
            // The bar covers all passes: with 2 passes of 30 records its range is 60, and record 5
            // at pass value 1 stands at 35. An unknown count starts it with 0, and the position is
            // then not moved.
            ui::WaitProgressStart(records > 0 ? passes * records : 0);
            ui::WaitProgressSetPosition(0); // the start keeps the last run's percentage
            m_uhr.start();
            QCoreApplication::processEvents();
        }
        // Events are let through only when the percentage moved or 100 ms went by, so that
        // thousands of quick records do not each pay for event handling.
        const int vorher = ui::waitWindowPercent();
        if (records > 0)
            ui::WaitProgressSetPosition(pass * records + record);
        // Painting and the button's click, at each step of the bar and at least every 100 ms.
        if (ui::waitWindowPercent() != vorher || m_uhr.elapsed() >= 100) {
            QCoreApplication::processEvents();
            m_uhr.restart();
        }
        return !ui::WaitWindowAborted();
    }

private:
    QString m_titel;
    bool m_eigenes = false;
    bool m_fremdes = false;
    QElapsedTimer m_uhr;
};

} // namespace

// Opens the school data for the given students and hands the object to the caller. On failure the
// half-opened object is destroyed, the result is null and the reason is in error.
std::unique_ptr<SchulBerichtsdaten> VorlagenPipelinesOeffnen(db::Connection *connection,
                                                             const QList<int> &ids, QString *error,
                                                             int abschnitt)
{
    auto daten = std::make_unique<SchulBerichtsdaten>(connection);
    SchuelerAuswahl auswahl;
    auswahl.ids = ids;
    auswahl.abschnitt = abschnitt;
    if (!daten->oeffnen(auswahl, error))
        return nullptr;
    return daten;
}

// The data set name for a pipeline, looked up without regard to case. An unknown name gives an
// empty string, which LoadTemplate leaves out of the active data sets.
QString PipelineDatenmenge(const QString &pipelineName)
{
    static const QHash<QString, QString> tabelle{
        {QStringLiteral("schueler"), QStringLiteral("qrySchueler")},
        {QStringLiteral("erzieher"), QStringLiteral("qrySchErzAdr")},
        {QStringLiteral("eigeneschule"), QStringLiteral("qryEigeneSchule")},
        {QStringLiteral("lernabschnitte"), QStringLiteral("qrySchuelerLernabschnitte")},
        {QStringLiteral("schuelerleistungen"), QStringLiteral("qrySchuelerLeistungen")},
    };
    return tabelle.value(pipelineName.toLower());
}

const report::Group *FileGroup(const report::Template &tpl)
{
    // The const_cast lets reading and changing callers share one search. The search writes
    // nothing, and the result is const again.
    return fileGroupIn(const_cast<report::ReportBody &>(tpl.body), true);
}

QStringList VorlagenPipelines(const report::Template &tpl)
{
    QStringList out;
    pipelinesSammeln(tpl.body, out);
    return out;
}

// A template without a file group can never be archived, whatever its parameter says. Otherwise
// "IMMER" and "NIE" overrule the setting, so " immer " archives even with the document management
// off; other values follow the setting.
bool ArchivierungMoeglich(const report::Template &tpl, bool dokumentenVerwaltung)
{
    if (!FileGroup(tpl))
        return false;
    const QString a = tpl.parameter(QStringLiteral("Archivierung")).trimmed().toUpper();
    if (a == QLatin1String("IMMER"))
        return true;
    if (a == QLatin1String("NIE"))
        return false;
    return dokumentenVerwaltung;
}

namespace {
TRepOrtPrinter::MailModulFabrik &mailFabrik()
{
    static TRepOrtPrinter::MailModulFabrik fabrik;
    return fabrik;
}
} // namespace

// Returns the former factory so that the caller can put it back. Printers that exist already keep
// their mail module, because the factory is asked in the constructor only.
TRepOrtPrinter::MailModulFabrik TRepOrtPrinter::MailModulSetzen(MailModulFabrik fabrik)
{
    MailModulFabrik alt = std::move(mailFabrik());
    mailFabrik() = std::move(fabrik);
    return alt;
}

TRepOrtPrinter::TRepOrtPrinter(TdmReports *dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("RepOrtPrinter"));
    // Without a factory m_mail stays null, and the methods below test it before they offer or use
    // e-mail.
    if (mailFabrik())
        m_mail = mailFabrik()();
}

TRepOrtPrinter::~TRepOrtPrinter() = default;

// Reads a template and prepares the data module for it. False with an empty error means that the
// user cancelled a choice, and ausfuehren then shows no message. Switches and active data sets of
// the last run are already changed when a later step fails.
bool TRepOrtPrinter::LoadTemplate(const QString &path, QString *error)
{
    // Load start: the report-data switches of the last run go.
    m_ausgabeZiel.clear();
    if (m_dm) {
        m_dm->SetMitLernAbschnitten(false);
        m_dm->SetUebersicht(false);
        m_dm->SetAbitur(false);
        m_dm->SetBKAbschluss(false);
    }
    // Read into a local object, so that a broken file or a cancelled choice of courses or learning
    // platform leaves the previous m_template in place.
    report::Template tpl;
    QString fehler, detail;
    if (!report::loadTemplateFile(path, tpl, &fehler, &detail)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), fehler) +
                     (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail);
        return false;
    }
    // Load end: the data sets of this template, and nothing left over from the last one.
    QStringList pipelines;
    pipelinesSammeln(tpl.body, pipelines);
    if (m_dm) {
        m_dm->CloseActiveDatasets();
        QStringList &aktiv = m_dm->ActiveDatasets();
        for (const QString &p : std::as_const(pipelines)) {
            QString ds;
            // The data set bound to the pipeline comes first; the fixed table of
            // PipelineDatenmenge fills in where no binding gives a name.
            if (m_pipelines) {
                const db::Dataset *d = m_pipelines->DatasetOf(m_pipelines->PipelineByName(p));
                ds = d ? d->objectName() : QString();
            }
            if (ds.isEmpty())
                ds = PipelineDatenmenge(p);
            // Several pipelines can lead to the same data set, which is listed once. The list must
            // be complete before the two choices below, since both decide by it.
            if (!ds.isEmpty() && !aktiv.contains(ds, Qt::CaseInsensitive))
                aktiv << ds;
        }
        // a template over courses prints the chosen ones; no choice, no run
        if (VorlageBrauchtKurswahl(tpl.body.pipeline, aktiv)) {
            QString f;
            if (!KurseFuerVorlageWaehlen(*m_dm, &f)) {
                if (error)
                    *error =
                        f.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f);
                return false;
            }
        }
        // the learning-platform data print the credentials of one platform: no choice, no run
        if (reports::skript::VorlageBrauchtLernplattform(aktiv)) {
            QString f;
            if (!reports::skript::LernplattformFuerVorlageWaehlen(*m_dm, &f)) {
                if (error)
                    *error =
                        f.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f);
                return false;
            }
        }
    }
    m_template = std::move(tpl);
    m_templatePath = path;
    m_mainPipeline = m_template.body.pipeline;
    // partial grades and support measures: their choice comes with the load; a cancelled one
    // stops the run without a message
    QString meldung;
    if (m_dm && m_dm->ZusatzDaten && !m_dm->ZusatzDaten->HauptpipelineVorbereiten(m_mainPipeline, &meldung)) {
        if (error)
            *error = meldung.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), meldung);
        return false;
    }
    // Comes last because it reads the e-mail part of the template stored above.
    mailEinstellungenNachLaden();
    return true;
}

// Runs one report and tells whether something was output. A missing template file gives false
// without a message. The clean-up after ausfuehren also takes place when the run failed or was
// cancelled.
bool TRepOrtPrinter::PrintRepOrt(const QString &fileName, int schuelerId, const QString &device, bool ask)
{
    // The students come from the report data module's query, the device from template and dialogs.
    Q_UNUSED(device);
    m_schuelerId = schuelerId;
    const QString path = vorlagenPfad(fileName);
    if (!QFileInfo(path).isFile())
        return false;
    // Read anew for each run, so that the run options are laid over fresh values and not over the
    // result of the last overlay.
    if (EinstellungenLesen)
        Einstellungen = EinstellungenLesen();
    ReportOptionenAnwenden(Einstellungen);
    const bool printed = ausfuehren(path, ask);
    // The school pipelines of this run stand in for the report pipelines only while it lasts.
    if (m_pipelines && m_daten) {
        m_daten->erzieherLoesen();
        for (report::Pipeline *p : m_daten->pipelines())
            m_pipelines->SetStandIn(p->userName(), nullptr);
    }
    m_daten.reset();
    if (m_dm) {
        filterHinweiseZeigen();
        m_dm->OptionenZuruecksetzen();
    }
    return printed;
}

bool TRepOrtPrinter::ReportDruckenImOrdner(const QString &fileName, int schuelerId, const QString &device)
{
    // The folder comes from the resolved path, so a relative template name sets its place below
    // the application-data folder.
    CurrRepDir = QFileInfo(vorlagenPfad(fileName)).absolutePath();
    return PrintRepOrt(fileName, schuelerId, device, true);
}

// Without the question, student and guardian reports use the device and student selection that
// already stand in DruckOptionen.
bool TRepOrtPrinter::ReportDruckenOhneAbfrage(const QString &fileName, int schuelerId, const QString &device)
{
    return PrintRepOrt(fileName, schuelerId, device, false);
}

// A record filter that could not be evaluated let every record through: said after the run,
// before the output goes further.
void TRepOrtPrinter::filterHinweiseZeigen()
{
    const QStringList hinweise = m_dm->FilterHinweise();
    if (hinweise.isEmpty())
        return;
    QStringList zeilen{QStringLiteral("Diese Filterbedingungen wurden nicht oder nur teilweise ausgewertet; "
                                      "die Datenmengen enthielten deshalb auch Datensätze, die die Bedingung "
                                      "nicht erfüllen:"),
                       QString()};
    zeilen += hinweise;
    // Widgets need a QApplication. Without one, and with no answerer for modal windows set, the
    // lines go to stderr.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) && !ui::hasModalAnswerer()) {
        for (const QString &z : std::as_const(zeilen))
            std::fprintf(stderr, "%s\n", qPrintable(z));
        return;
    }
    TFrm_MessageList liste(DialogParent);
    liste.setWindowTitle(QStringLiteral("Filterbedingungen"));
    liste.setLines(zeilen);
    ui::execModal(&liste);
}

void TRepOrtPrinter::zeitLog(const QString &text)
{
    if (!Einstellungen.Zeitanalyse)
        return;
    // The clock starts again with the first entry of an empty log, so the times count from the
    // start of the run and not from the entry before.
    static QElapsedTimer uhr;
    if (m_zeitLog.isEmpty())
        uhr.start();
    m_zeitLog << QStringLiteral("%1 ms  %2").arg(uhr.elapsed(), 6).arg(text);
}

void TRepOrtPrinter::zeitanalyseZeigen()
{
    if (!Einstellungen.Zeitanalyse || m_zeitLog.isEmpty())
        return;
    // The copy keeps the last analysis readable after the log is emptied; the empty log in turn
    // restarts the clock of zeitLog.
    m_letzteZeitanalyse = m_zeitLog;
    TFrm_MessageList liste(DialogParent);
    liste.setWindowTitle(QStringLiteral("Zeitanalyse"));
    liste.setLines(m_zeitLog);
    ui::execModal(&liste);
    m_zeitLog.clear();
}

// Carries one run from loading to output. Each early return is a cancelled choice or a failure and
// leaves the clean-up to PrintRepOrt. The result is whether something was output, not whether
// every step succeeded.
bool TRepOrtPrinter::ausfuehren(const QString &path, bool ask)
{
    if (Einstellungen.ReportVerwaltung == QLatin1Char('S') && RepOrtPfadSetzen)
        RepOrtPfadSetzen(path);
    // A run that ended early never reached zeitanalyseZeigen, so its entries may still be here.
    m_zeitLog.clear();
    m_archivDateien.clear();
    m_uebersprungen.clear();
    zeitLog(QStringLiteral("Beginn Ladevorgang ") + path);
    QString error;
    if (!LoadTemplate(path, &error)) {
        if (!error.isEmpty()) // a cancelled choice ends the run quietly
            ui::plainErrorBox(error);
        return false;
    }
    zeitLog(QStringLiteral("Ende Ladevorgang ") + path);
    m_documentName = QFileInfo(path).fileName();

    // A reference to the shared options: what is stored here is what ausgeben, mailAusgabe and
    // GroupGetFileSufFix read later.
    TDruckOptionen &opt = DruckOptionen();
    if (ask)
        opt.AusgabeGeraet = m_template.device;
    const bool schueler = geraetGleich(m_mainPipeline, "Schueler");
    const bool erzieher = geraetGleich(m_mainPipeline, "Erzieher");
    if (schueler || erzieher) {
        if (schueler && m_dm && m_dm->qrySchueler()) {
            db::Query *q = m_dm->qrySchueler();
            zeitLog(QStringLiteral("Beginn Aktualisierung Schüler-Abfrage:  ") + q->sql());
            // Closing and opening runs the statement again, so the dialog and the run work with
            // current rows.
            q->close();
            q->open(); // a failure shows when the students are read
            zeitLog(QStringLiteral("Ende Aktualisierung Schüler-Abfrage"));
        }
        if (ask) {
            // The dialog works on a copy, so a cancelled one leaves the shared options alone,
            // apart from the device preset above.
            TDruckOptionen o = opt;
            const bool archiv = ArchivierungMoeglich(m_template, Einstellungen.DokumentenVerwaltung);
            // Filing in the certificate folder needs a group to separate the files and a
            // configured folder.
            const bool zeugnis =
                FileGroup(m_template) && !Einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis.isEmpty();
            const bool serien = m_mail && !m_mail->EmailFeldname().isEmpty();
            if (!AusgabeGeraetUndGruppeWaehlen(archiv, zeugnis, m_mail != nullptr, o, serien, DialogParent) ||
                o.IsAborted)
                return false;
            opt = o;
        }
        if (m_dm) {
            m_dm->SetMainPipeline(schueler ? mplSchueler : mplErzieher);
            if (ask) {
                zeitLog(QStringLiteral("Beginn Ausführung Schüler-Abfrage:  ") + m_dm->UserSQLText());
                // The cast carries over the number alone, so both enumerations must number their
                // members alike.
                m_dm->SchuelerAbfrageDefinieren(static_cast<::TSchuelerMenge>(int(opt.SchuelerMenge)));
                zeitLog(QStringLiteral("Ende Ausführung Schüler-Abfrage"));
            }
        }
    } else {
        // Templates over other data offer e-mail only when the template itself enables it; for
        // students and guardians a mail module is enough.
        const bool mail = m_mail && m_template.email.enabled;
        if (!AusgabeGeraetWaehlen(opt, mail && !m_mail->EmailFeldname().isEmpty(), mail, DialogParent))
            return false;
        if (m_dm)
            m_dm->SetMainPipeline(geraetGleich(m_mainPipeline, "plVersetzung") ? mplKlassen
                                  : geraetGleich(m_mainPipeline, "plLehrer")   ? mplLehrer
                                  : geraetGleich(m_mainPipeline, "Kurse")      ? mplKurse
                                                                         : mplSonstige);
    }

    // The students of the run, in the order of the report data module's query.
    QList<int> ids;
    if ((schueler || erzieher) && m_dm) {
        db::Query *q = schueler ? m_dm->qrySchueler() : m_dm->qrySchErzAdr();
        // The guardian query can hold several rows for one student. Rows with Schueler_ID 12, 12,
        // 15 give the list 12, 15.
        const QString feld = schueler ? QStringLiteral("ID") : QStringLiteral("Schueler_ID");
        if (q && q->isActive() && q->findField(feld)) {
            for (bool ok = q->first(); ok && !q->eof(); ok = q->next()) {
                const int id = q->findField(feld)->value().toInt();
                if (id > 0 && !ids.contains(id))
                    ids << id;
            }
            // The loop leaves the query at its end; it is set back for whoever reads it next.
            q->first();
        }
        // An empty list stops only student and guardian reports run with a data module. Other
        // templates go on with no students named.
        if (ids.isEmpty()) {
            ui::plainErrorBox(
                QStringLiteral("%1: Keine Schüler zum Drucken ausgewählt.").arg(m_documentName));
            return false;
        }
    }
    // Every run starts with clean server-fed pipelines, loaded for exactly its students (also a run
    // without the output dialog, which defines no new student query).
    if (m_dm)
        JsonMasterIdsFuerSchueler(*m_dm, ids);
    // the term of the explorer's term chooser, as the module's own term data
    m_daten = VorlagenPipelinesOeffnen(m_dm ? m_dm->Connection() : nullptr, ids, &error,
                                       m_dm ? m_dm->SJA_ID_Aktuell() : 0);
    if (!m_daten) {
        ui::plainErrorBox(QStringLiteral("%1: %2").arg(m_documentName, error));
        return false;
    }
    // Guardian letters: the module's guardian query of the run leads, as its calculated fields need.
    if (erzieher && !(m_pipelines && m_dm) && !m_daten->erzieherFuehren(&error)) {
        ui::plainErrorBox(QStringLiteral("%1: %2").arg(m_documentName, error));
        return false;
    }
    // From here the run's school pipelines stand in for those of the same name; PrintRepOrt takes
    // them out again.
    if (m_pipelines)
        m_daten->vertreten(*m_pipelines);
    if (erzieher && m_pipelines && m_dm)
        m_daten->erzieherDesModulsFolgen(*m_pipelines);
    if (m_dm)
        ModulfelderErgaenzen(*m_daten, *m_dm);
    if (m_pipelines && m_dm) {
        // the certificate data follows the students of the stand-in
        m_dm->ZeitLog = [this](const QString &text) { zeitLog(text); };
        m_dm->StellvertreterFolgen(*m_daten->pipelines().first(), *m_pipelines,
                                   VorlagenPipelines(m_template));
        VorlagenOptionenAnwenden(m_template, *m_dm);
    }
    bool printed = false;
    // The return value is not used, because it is also true for a cancelled save dialog. printed
    // stays true when the pages were printed and the filing after it failed.
    ausgeben(ask, printed);
    // Load errors of the server-fed data sources that the template did not show itself.
    if (m_dm && m_dm->JsonPipelines)
        m_dm->JsonPipelines->FehlerNachDemLaufZeigen(DialogParent);
    zeitanalyseZeigen();
    return printed;
}

// Connects the renderer with data, scripts and progress and runs it. False with an empty error
// means cancelled, and the callers show a message only for a text.
bool TRepOrtPrinter::rendern(report::Renderer &renderer, QString *error)
{
    // The bound pipelines include more than the school data; without them the run's own school
    // pipelines are all there is.
    for (report::Pipeline *p : m_pipelines ? m_pipelines->AllPipelines() : m_daten->pipelines())
        renderer.addPipeline(p);
    renderer.setTemplatePath(m_templatePath);
    renderer.onStartFirstPass = [this] { zeitLog(QStringLiteral("Beginn RepOrtausgabe")); };
    // The template's scripts reach the program's functions and objects while this run lasts.
    skript::BerichtsLauf lauf(renderer);
    lauf.daten = m_dm;
    lauf.pipelines = m_pipelines;
    lauf.drucker = this;
    lauf.dialogParent = DialogParent;
    LaufFortschritt fortschritt(QFileInfo(m_documentName).completeBaseName());
    renderer.onProgress = [&fortschritt](int pass, int passes, int record, int records) {
        return fortschritt(pass, passes, record, records);
    };
    const bool ok = renderer.run();
    // The handler refers to the local fortschritt, while the renderer belongs to the caller and
    // lives on, so it must be removed here.
    renderer.onProgress = nullptr;
    if (ok)
        return true;
    // cancelled by the user: no message
    *error = renderer.cancelled() ? QString() : renderer.errorMessage();
    return false;
}

// Works in two stages: output to the chosen device, then a second rendering that files one PDF per
// group. "PDF" skips the first stage. The return value is false on errors and on a cancelled
// rendering; printed is set as soon as something was output.
bool TRepOrtPrinter::ausgeben(bool ask, bool &printed)
{
    Q_UNUSED(ask);
    const TDruckOptionen &opt = DruckOptionen();
    const QString geraet = opt.AusgabeGeraet;
    const QString titel = QFileInfo(m_documentName).completeBaseName();
    auto fehler = [](const QString &text) {
        ui::plainErrorBox(QStringLiteral("Fehler bei der Ausgabe: \n") + text);
        return false;
    };
    const bool schuelerArt = geraetGleich(m_mainPipeline, "Schueler") || geraetGleich(m_mainPipeline, "Erzieher");
    // Only "Printer" and "PDF" archive. For a student template with "IMMER", "Printer" prints and
    // files, "PDF" only files, and "NurDrucker" only prints.
    bool archivAusgabe = schuelerArt && ArchivierungMoeglich(m_template, Einstellungen.DokumentenVerwaltung) &&
                         (geraet == kPrinter || geraet == kPdf);
    // The serial e-mail group stays only for serial e-mail.
    if (m_mail && !m_mail->EmailFeldname().isEmpty() && geraet != kSerienEMail)
        m_mail->ResetGroupEMail(m_template, geraet == kEMail || !archivAusgabe);
    if (geraet == kEMail || geraet == kSerienEMail) {
        if (!m_mail)
            return fehler(QStringLiteral("Der Versand von Berichten als E-Mail ist nicht verfügbar."));
        return mailAusgabe(geraet, printed);
    }
    QString error;
    if (geraet != kPdf) {
        // "NurDrucker" differs from "Printer" only in the archiving, so it is sent to the same
        // device. "Vorgabe" stands for the device stored in the template.
        const QString ziel = geraet == kNurDrucker ? kPrinter
                             : geraet == kVorgabe  ? m_template.device
                                                   : geraet;
        report::Renderer renderer(m_template, titel);
        zeitLog(QStringLiteral("Drucken starten"));
        if (!rendern(renderer, &error))
            return error.isEmpty() ? false : fehler(error); // empty: cancelled
        report::OutputContext ctx = outputContext(DialogParent, Einstellungen.ReloadPrinters);
        // An export format of the template writes a file: the user names it, as the print dialog
        // names the printer.
        if (!geraetGleich(ziel, "Screen") && !geraetGleich(ziel, "Printer") && report::hasDevice(ziel)) {
            // The device name also serves as the file extension: a device "TXT" proposes a name
            // that ends in ".txt".
            const QString endung = ziel.toLower();
            const QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            ctx.fileName = ui::askSaveFileName(
                DialogParent, QStringLiteral("Bericht speichern"),
                QDir(ordner).filePath(ui::MakeValidFileName(titel) + QLatin1Char('.') + endung),
                QStringLiteral("%1-Dateien (*.%2)").arg(ziel.toUpper(), endung), endung);
            if (ctx.fileName.isEmpty())
                return true; // cancelled: nothing printed, no error
            m_ausgabeZiel = ctx.fileName;
        }
        if (ctx.askPrint) {
            // The file chosen for output to a file, for the template's scripts of later runs.
            ctx.askPrint = [this, frage = ctx.askPrint](QPrinter *printer) {
                // frage is a copy of the former handler, taken before the assignment; calling
                // ctx.askPrint here would make the handler call itself.
                const bool ok = frage(printer);
                // For a real printer outputFileName is empty, so no file is recorded as the
                // target.
                if (ok)
                    m_ausgabeZiel = printer->outputFileName();
                return ok;
            };
        }
        if (!report::outputDocument(ziel, renderer.document(), ctx, &error)) {
            // a cancelled print dialog is no error
            if (!error.isEmpty())
                return fehler(error);
        } else {
            printed = true;
        }
        zeitLog(QStringLiteral("Drucken beendet"));
    }
    if (!archivAusgabe && !opt.InZeugnisDir) {
        // "PDF" prints nothing itself: without a place to file the PDFs nothing would come of it
        if (geraet == kPdf)
            return fehler(
                QStringLiteral("Die Vorlage \"%1\" wird nicht archiviert, es wurde nichts ausgegeben.")
                    .arg(titel));
        return true;
    }

    // Filing needs its own rendering, because the one for the device was made without file breaks.
    report::Renderer renderer(m_template, titel);
    report::Group *gruppe = fileGroupIn(renderer.layout().body, true);
    // archivAusgabe already implies a group in the template, but InZeugnisDir alone does not.
    if (!gruppe)
        return fehler(QStringLiteral("Die Vorlage hat keine Gruppe, nach der die Dateien getrennt werden."));
    gruppe->newFile = true;
    m_archivFehler.clear();
    renderer.onNewGroupFile = [this](const report::Group &, int, QString &fileName) {
        GroupGetFileSufFix(fileName);
    };
    // GroupGetFileSufFix reads the current record through this pointer. It points to a local
    // object and is reset right after rendering.
    m_laufendeAusgabe = &renderer;
    const bool ok = rendern(renderer, &error);
    m_laufendeAusgabe = nullptr;
    if (!ok)
        return error.isEmpty() ? false : fehler(error); // empty: cancelled
    // Checked before the first file is written, so an error in naming leaves no partial set of
    // PDFs.
    if (!m_archivFehler.isEmpty())
        return fehler(m_archivFehler);
    for (const report::RenderedFile &f : renderer.files()) {
        // An empty name means that GroupGetFileSufFix skipped this file or found no student data
        // for it.
        if (f.fileName.isEmpty())
            continue;
        if (!report::writePdf(f.document, f.fileName, &error))
            return fehler(error);
        m_archivDateien << f.fileName;
        // Set with the first file: if the third of five cannot be written, two are on disk and
        // printed is true.
        printed = true;
    }
    if (!m_uebersprungen.isEmpty())
        ui::plainErrorBox(QStringLiteral("Diese Dateien wurden nicht abgelegt:\n") +
                          m_uebersprungen.join(QLatin1Char('\n')));
    return true;
}

void TRepOrtPrinter::mailEinstellungenNachLaden()
{
    if (!m_mail)
        return;
    if (m_template.email.enabled) {
        // A template whose serial group fails the check is put back to a state without one, before
        // the output dialog offers serial e-mail.
        if (!m_mail->CheckGroupEMail(m_template))
            m_mail->ResetGroupEMail(m_template, false);
    } else {
        // nothing of the last template's serial group may stay
        m_mail->SetEmailFeldname(QString());
        // A negative index means that there is no serial group; mailAusgabe refuses serial e-mail
        // then.
        m_mail->FMailGroupIndex = -1;
    }
}

// Renders to PDF and hands the result to the mail module, which ausgeben has checked to be there.
// A series writes one PDF per group, while a plain e-mail writes the whole report to the file
// named by the template.
bool TRepOrtPrinter::mailAusgabe(const QString &geraet, bool &printed)
{
    auto fehler = [](const QString &text) {
        ui::plainErrorBox(QStringLiteral("Fehler bei der Ausgabe: \n") + text);
        return false;
    };
    const bool serie = geraet == kSerienEMail;
    if (serie && m_mail->FMailGroupIndex < 0)
        return fehler(QStringLiteral("Die Vorlage hat keine Gruppe, deren Dateien als Serien-E-Mail versendet werden."));
    // The student's ID goes to the mail options only when a single student was chosen; otherwise 0
    // is passed.
    const bool einzeln = DruckOptionen().SchuelerMenge == smEinzel &&
                         (geraetGleich(m_mainPipeline, "Schueler") || geraetGleich(m_mainPipeline, "Erzieher"));
    db::Connection *c = m_dm ? m_dm->Connection() : nullptr;
    if (!m_mail->MailOptionenSetzen(m_template, geraet, m_templatePath, c, einzeln ? m_schuelerId : 0,
                                    DialogParent))
        return false;
    report::Renderer renderer(m_template, QFileInfo(m_documentName).completeBaseName());
    if (serie) {
        QList<report::Group> &gruppen = renderer.layout().body.groups;
        // Every group is set, not just the chosen one: a file break left on another group would
        // split the series further.
        for (int i = 0; i < gruppen.size(); ++i)
            gruppen[i].newFile = i == m_mail->FMailGroupIndex;
        m_laufendeAusgabe = &renderer;
        renderer.onNewGroupFile = [this](const report::Group &, int, QString &fileName) {
            GroupGetFileSufFix(fileName);
        };
    }
    QString error;
    const bool ok = rendern(renderer, &error);
    m_laufendeAusgabe = nullptr;
    if (!ok)
        return error.isEmpty() ? false : fehler(error); // empty: cancelled
    if (serie) {
        // The entries hold the addresses of the rendered documents, not copies, so the documents
        // must outlive the write below.
        QList<report::PdfFile> dateien;
        for (const report::RenderedFile &f : renderer.files()) {
            if (!f.fileName.isEmpty())
                dateien.append({&f.document, f.fileName});
        }
        if (!report::writePdfFiles(dateien, &error))
            return fehler(error);
        printed = !dateien.isEmpty();
    } else {
        if (!report::writePdf(renderer.document(), m_template.email.fileName, &error))
            return fehler(error);
        printed = true;
    }
    // Reached only after the PDFs were written without error; each failure above returns first.
    m_mail->Versenden();
    return true;
}

// Names the file that begins with the current group, called by the renderer while it runs. For
// serial e-mail the text comes in as a proposal and the mail module sets the name. For filing it
// is emptied first, so each early return leaves no name and ausgeben writes no file.
void TRepOrtPrinter::GroupGetFileSufFix(QString &text)
{
    if (m_mail && DruckOptionen().AusgabeGeraet == kSerienEMail) {
        if (!m_laufendeAusgabe)
            return;
        SerienGruppe g;
        g.mainPipeline = geraetGleich(m_mainPipeline, "Schueler")   ? mplSchueler
                         : geraetGleich(m_mainPipeline, "Erzieher") ? mplErzieher
                         : geraetGleich(m_mainPipeline, "plLehrer") ? mplLehrer
                         : geraetGleich(m_mainPipeline, "Kurse")    ? mplKurse
                                                              : mplSonstige;
        report::Pipeline *p = m_laufendeAusgabe->pipeline(m_template.body.pipeline);
        // Values are read on demand from the renderer's pipeline, at the record it has reached;
        // without a pipeline the result is an invalid QVariant.
        g.wert = [p](const QString &field) { return p ? p->value(field) : QVariant(); };
        g.vorschlag = text;
        m_mail->SerienDatei(g, m_dm, m_dm ? m_dm->Connection() : nullptr, text);
        return;
    }
    text.clear();
    // After the first error no further file is named, so the message shows the first cause and not
    // the last.
    if (!m_laufendeAusgabe || !m_archivFehler.isEmpty())
        return;
    // The student pipeline supplies the name data for guardian letters too.
    report::Pipeline *s = m_laufendeAusgabe->pipeline(QStringLiteral("Schueler"));
    if (!s)
        return;
    const TDruckOptionen &opt = DruckOptionen();
    ArchiveFileInput in;
    in.inZeugnisDir = opt.InZeugnisDir;
    in.zeugnisverzeichnis = Einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis;
    in.hauptverzeichnis = Einstellungen.DokumentenVerwaltung_Hauptverzeichnis;
    in.dateimaske = Einstellungen.DokumentenVerwaltung_Dateimaske;
    in.student.name = s->value(QStringLiteral("Name")).toString();
    in.student.vorname = s->value(QStringLiteral("Vorname")).toString();
    in.student.geburtsdatum = datumAus(s->value(QStringLiteral("Geburtsdatum")));
    in.student.asdJahrgang = s->value(QStringLiteral("ASDJahrgang")).toString();
    in.student.klasse = s->value(QStringLiteral("Klasse")).toString();
    in.documentName = m_documentName;
    in.givenName = m_gegebenerName;
    if (DokumentDatei().Aktiv && !opt.InZeugnisDir) {
        // A script asked for the name: the file it chose, else the user gives it once per run.
        TDokumentDatei &datei = DokumentDatei();
        // The answer is kept in the shared object, so the question appears for the first file and
        // not again for each group.
        if (datei.Name.isEmpty()) {
            const QString vorgabe = QFileInfo(m_documentName).completeBaseName();
            QString name = vorgabe;
            // Cancelling or entering blanks does not stop the run; the template's base name is
            // used.
            if (!ui::askText(DialogParent, QStringLiteral("Dateiname"),
                             QStringLiteral("Bitte geben Sie einen Dateinamen (ohne Erweiterung) ein"), name) ||
                name.trimmed().isEmpty())
                name = vorgabe;
            // Everything from the first dot on is cut off: "Zeugnis.pdf" becomes "Zeugnis", and
            // "Brief.neu.pdf" becomes "Brief".
            datei.Name = name.section(QLatin1Char('.'), 0, 0);
        }
        in.givenName = datei.Name;
    }
    if (m_dm) {
        in.abschnitt = m_dm->AktuellerAbschnitt();
        in.schuljahr = m_dm->AktuellesSchuljahr();
        // The student's own folder is read for each file. The ID is bound as a parameter, not put
        // into the statement text.
        if (db::Connection *c = m_dm->Connection())
            in.dokumentenverzeichnis =
                c->scalar(QStringLiteral("SELECT Dokumentenverzeichnis FROM Schueler WHERE ID=?"),
                          {s->value(QStringLiteral("ID"))})
                    .toString();
    }
    // Two guardians of one student give otherwise equal input, so the guardian's ID is passed
    // along to tell them apart.
    if (geraetGleich(m_mainPipeline, "Erzieher")) {
        if (report::Pipeline *e = m_laufendeAusgabe->pipeline(QStringLiteral("Erzieher")))
            in.guardianId = e->value(QStringLiteral("ID")).toInt();
    }
    in.now = QDateTime::currentDateTime();
    const ArchiveFileResult r = ReportArchiveFile(in);
    if (!r.skipped.isEmpty()) {
        // A skipped file is only noted and the run goes on; ausgeben lists these at the end. A
        // real error below stops the naming and the writing of all files.
        m_uebersprungen << r.skipped;
        return;
    }
    if (!r.ok) {
        m_archivFehler = r.error;
        return;
    }
    if (r.path.isEmpty())
        return;
    // The folder is made while the name is given, because the PDFs are written only after the
    // whole rendering.
    QDir().mkpath(QFileInfo(r.path).absolutePath());
    text = r.path;
}

} // namespace reports
