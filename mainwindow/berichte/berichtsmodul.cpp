/*
 * Connects the report module to the running program. The session step fills the shared program
 * object with callbacks, creates the report modules on the school connection and registers
 * handlers for report messages and quick-access requests. The callbacks read the student query,
 * the marks and the settings when they are called, so reports follow the current selection.
 * Teardown hangs on the destruction of the main window.
 */
#include "mainwindow/berichte/berichtsmodul.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "core/util/installpaths.h"
#include "core/util/integerlist.h"
#include "mainwindow/berichte/reportterminwahl.h"
#include "mainwindow/hauptformular_katalog.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/sessionstart.h"
#include "reports/dmpipelines.h"
#include "reports/reportmodul.h"
#include "signin/mtnuser.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"

namespace mainwindow {

namespace {

// Takes the ID from the row the student query stands on. 0 means no student and also covers a
// missing, closed or empty query and one without an ID field.
int aktuellerSchueler()
{
    db::Query *q = DM1 ? DM1->qrySchueler : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return 0;
    const db::Field *f = q->findField(QStringLiteral("ID"));
    return f ? f->value().toInt() : 0;
}

// The marked students of the list, the current one when none are marked.
QList<int> markierteSchueler()
{
    QList<int> ids;
    const TIntegerList &m = MarkierteSchueler();
    for (int i = 0; i < m.Count(); ++i)
        ids << m.Get(i);
    // Marks win over the current row: with 5 and 9 marked and 7 current the result is 5, 9. The
    // test for a positive ID keeps a 0 out of the list, so without marks and without a current
    // student it stays empty.
    if (ids.isEmpty() && aktuellerSchueler() > 0)
        ids << aktuellerSchueler();
    return ids;
}

// Without settings the defaults of the struct are returned.
reports::TReportDruckEinstellungen einstellungen()
{
    reports::TReportDruckEinstellungen e;
    if (!TessilSettings)
        return e;
    const TReportOptionen &o = TessilSettings->FReportOptionen;
    e.ReportVerwaltung = QChar(o.ReportVerwaltung);
    e.DokumentenVerwaltung = o.DokumentenVerwaltung;
    e.DokumentenVerwaltung_Hauptverzeichnis = o.DokumentenVerwaltung_Hauptverzeichnis;
    e.DokumentenVerwaltung_Zeugnisverzeichnis = o.DokumentenVerwaltung_Zeugnisverzeichnis;
    e.DokumentenVerwaltung_Dateimaske = o.DokumentenVerwaltung_Dateimaske;
    e.ReloadPrinters = TessilSettings->FReloadPrinters;
    return e;
}

// The QPointer turns null when the window is deleted, so a later window at the same address is not
// taken for the old one.
QPointer<QWidget> &hauptfenster()
{
    static QPointer<QWidget> fenster;
    return fenster;
}

// The initialiser enters the step under its name during static initialisation; the variable exists
// only to trigger that call.
[[maybe_unused]] const bool registriert =
    SitzungsSchrittRegistrieren(QStringLiteral("ReportModuleErzeugen"), &BerichtsmodulStarten);

} // namespace

bool BerichtsmodulStarten(QWidget *fenster)
{
    if (!dmProvider)
        return true;
    // A reference to the shared object, so the callbacks set here are the ones the explorer form
    // reads later.
    reports::TReportProgramm &p = reports::ReportProgramm();
    p.AktuellerSchueler = aktuellerSchueler;
    p.MarkierteSchueler = markierteSchueler;
    p.ReportDir = [] { return TessilSettings ? TessilSettings->ReportDir() : QString(); };
    p.StandardReportDir = [] { return TessilSettings ? TessilSettings->StandardReportDir() : QString(); };
    p.Einstellungen = einstellungen;
    // The connection is a member of dmProvider and stays owned by it; the modules get the same one
    // for all three arguments.
    db::Connection *con = &dmProvider->conTessil;
    reports::ReportModuleErzeugen(con, con, con);
    if (reports::TRepOrtPrinter *printer = reports::RepOrtPrinter())
        printer->DialogParent = fenster;
    // What the environment pipeline tells the templates about the program and its user.
    if (TdmPipelines *pipelines = reports::dmPipelines()) {
        // These values are copied once at this point, whereas the callbacks in p are evaluated at
        // each call. homePath() ends without a slash, so one is added, as it is for the two report
        // folders.
        TTessilUmgebung &u = pipelines->Umgebung();
        u.AdminDir = util::GetAdminDir();
        u.PrivateDir = util::GetPrivateDir();
        u.HomeDir = QDir::homePath() + QLatin1Char('/');
        u.LoginName = MtnUser ? MtnUser->Loginname() : QString();
        u.UserName = MtnUser ? MtnUser->AnzeigeName() : QString();
        u.RepOrtDir = p.ReportDir() + QLatin1Char('/');
        u.StandardDir = p.StandardReportDir() + QLatin1Char('/');
        u.TessilVersion = util::GetExeVersionString();
    }
    ReportNachrichtHandlerRegistrieren([](int code, const QString &text, const QVariantMap &werte) {
        reports::ReportNachrichtVerarbeiten(code, text, werte);
    });
    // The printer is looked up at each request, so without one nothing happens. PrintRepOrt gets 0
    // when there is no current student.
    SchnellzugriffRegistrieren([](const QString &vorlage) {
        if (reports::TRepOrtPrinter *printer = reports::RepOrtPrinter()) {
            reports::ReportSchuelerAbfrageSetzen();
            printer->PrintRepOrt(vorlage, aktuellerSchueler(), QStringLiteral("Screen"), true);
        }
    });
    // The sign-in's quick-access window waited for the printer.
    PrintButtonsBeiAnmeldung();
    // the report term chooser starts on the school's current term
    ReportTerminWahlEinrichten(fenster);
    // The modules go with the main window that made them.
    if (fenster && hauptfenster() != fenster) {
        // Remembering the window keeps a second run for it from connecting again, which would run
        // the teardown twice.
        hauptfenster() = fenster;
        QObject::connect(fenster, &QObject::destroyed, [] { BerichtsmodulBeenden(); });
    }
    // The list may have opened before: the report module takes its statement now.
    if (DM1 && DM1->qrySchueler && DM1->qrySchueler->isActive()) {
        db::Query *q = DM1->qrySchueler;
        QVariantMap werte;
        for (const QString &name : q->paramNames())
            werte.insert(name, q->param(name));
        // The SQL text holds only the placeholders of its parameters, so their values go along by
        // name.
        SchuelerAbfrageMelden(q->sql(), werte, SchoolSettings().SchuelerListe);
    }
    return true;
}

// The handlers are emptied before the modules are freed because they call into the report module.
// Resetting the program object comes last and drops the callbacks.
void BerichtsmodulBeenden()
{
    ReportNachrichtHandlerRegistrieren({});
    SchnellzugriffRegistrieren({});
    reports::ReportModuleFreigeben();
    reports::ReportProgramm() = reports::TReportProgramm();
}

} // namespace mainwindow
