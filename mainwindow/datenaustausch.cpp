/*
 * Runs the data-exchange actions: each step function works on a TDatenaustauschHost, which
 * daHostVon fills anew from the main window and the session globals whenever an action fires. The
 * grade-module import and the photo list are registered while static objects are initialised. The
 * admission import, the ZP10 import and the spreadsheet dialog are callables held in
 * function-local statics. Registering one of them stores it and sets its action handlers, and
 * registering an empty one takes the handlers away again, so the stored callable and the handlers
 * change together.
 */
#include "mainwindow/datenaustausch.h"

#include <QAction>
#include <QApplication>
#include <QCursor>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "exports/fotolisteexport.h"
#include "exports/grademodule/notenmodulimport.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "students/abschnittwaehlendialog.h"
#include "students/schueler.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace mainwindow {

namespace {

// The host's callbacks are optional, and calling an empty std::function throws, so the step
// functions go through this check.
void daTun(const std::function<void()> &f)
{
    if (f)
        f();
}

void daMeldungsListe(QWidget *fenster, const QStringList &zeilen)
{
    TFrm_MessageList liste(fenster);
    liste.setWindowTitle(QStringLiteral("Import-Fehler"));
    liste.setLines(zeilen);
    ui::execModal(&liste);
}

// Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
// keeps them balanced on an early return or an exception too.
struct DaSanduhr
{
    DaSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~DaSanduhr() { QApplication::restoreOverrideCursor(); }
};

// A function-local static is built on first use, so a registration made from another file's static
// initialiser finds it ready whatever the initialisation order. The reference lets the
// registration assign to the same object that the import step calls later; the two accessors below
// work alike.
TAufnahmeImport &daAufnahmeImport()
{
    static TAufnahmeImport f;
    return f;
}
TZP10Import &daZp10Import()
{
    static TZP10Import f;
    return f;
}
TExcelNotenDialog &daExcelDialog()
{
    static TExcelNotenDialog f;
    return f;
}

// Copies the session values an importer needs together with the chosen file. The connection is
// passed on as a plain pointer and stays null if the host has none.
TImportAuftrag daAuftrag(const TDatenaustauschHost &h, const QString &datei)
{
    TImportAuftrag a;
    a.con = h.con;
    a.DBFormat = h.DBFormat;
    a.Schulnr = h.Schulnr;
    a.AbschnittID = h.AktAbschnittID;
    a.Schulform = h.SchulformKrz;
    a.Datei = datei;
    return a;
}

} // namespace

void NotenmodulImportAusfuehren(const TDatenaustauschHost &h)
{
    daTun(h.HideRightSide);
    // The question appears only while grade entry is locked, and any answer but OK ends the
    // import. The right side has already been hidden by then.
    if (h.NoteneingabeGesperrt &&
        ui::MessageDialog(QStringLiteral("Die Noteneingabe ist gesperrt...Es können nur Fehlstunden und "
                                         "Mahnungen importiert werden."),
                          ui::mtInformation, ui::mbOKCancel) != ui::mrOk)
        return;
    // A loaded module is unloaded before files are chosen, and declining the question cancels the
    // whole import. The hourglass lives only to the end of this block, so the file dialog opens
    // with the normal cursor.
    if (h.skrivo && h.skrivo->Loaded()) {
        if (!h.skrivo->ConfirmUnloadMessage())
            return;
        DaSanduhr s;
        h.skrivo->DLL_Entladen();
    }
    daTun(h.ResetStandardPage);
    const QStringList dateien =
        ui::askOpenFileNames(h.fenster, QStringLiteral("Noten-Datei öffnen"), QString(),
                             QStringLiteral("Notenmodul-Dateien (*.nm3);;Json-Dateien (*.json)"));
    if (dateien.isEmpty())
        return;
    // The importer takes the REST handler by reference, so a null pointer has to be caught before
    // it is dereferenced below.
    if (!h.rest) {
        ui::MessageDialog(QStringLiteral("Ohne Verbindung zum Server können keine Notendateien importiert werden."),
                          ui::mtError, ui::mbOK);
        return;
    }
    // Only several files get the wait window: for three files the progress starts with 3 and
    // Schritt is set, for a single file there is no window and Schritt stays unset. The closing
    // call below depends on the same flag.
    const bool warten = dateien.size() > 1;
    if (warten) {
        ui::ShowWaitWindow(QStringLiteral("Import der Notendateien"));
        ui::WaitProgressStart(int(dateien.size()));
    }
    TNotenmodulImport lauf(*h.rest);
    lauf.Kennwort = h.NotenKennwort;
    if (warten)
        lauf.Schritt = [] { ui::WaitProgressStep(); };
    lauf.Importieren(dateien);
    if (warten)
        ui::CloseWaitWindow();
    // The summary appears even if files failed; the error list follows as a second dialog once the
    // summary is closed.
    ui::MessageDialog(TNotenmodulImport::Zusammenfassung(lauf.Anzahl), ui::mtInformation, ui::mbOK);
    if (!lauf.Fehler.isEmpty())
        daMeldungsListe(h.fenster, lauf.Fehler);
}

void FotolisteExportieren(const TDatenaustauschHost &h)
{
    daTun(h.ModusUndefiniert);
    daTun(h.HideRightSide);
    // Only the folder the dialog starts in depends on the kind of installation; the user can still
    // choose another one.
    const QString start = h.IstZentral ? h.PrivateDir : h.ProgrammOrdner;
    const QString ordner =
        ui::askExistingDirectory(h.fenster, QStringLiteral("Verzeichnis für Fotoliste auswählen"), start);
    if (ordner.isEmpty())
        return;
    // Without a student list the export still runs, with no lines. The lines are read only after a
    // folder is chosen, so cancelling costs no pass over the list.
    const QStringList zeilen = h.schuelerListe ? TFotolisteExport::Zeilen(*h.schuelerListe) : QStringList();
    TFotolisteExport exp;
    if (!exp.Schreiben(ordner, zeilen)) {
        ui::MessageDialog(exp.Fehler, ui::mtError, ui::mbOK);
        return;
    }
    ui::MessageDialog(exp.Meldung(), ui::mtInformation, ui::mbOK);
}

void AufnahmebestaetigungenImportieren(const TDatenaustauschHost &h)
{
    // The destructor refreshes the data source on every way out of the function, including a
    // missing importer and a cancelled file dialog. It holds the host by reference, which is valid
    // because the caller's host outlives this local object.
    struct Auffrischen
    {
        const TDatenaustauschHost &h;
        ~Auffrischen() { daTun(h.DatenquelleAuffrischen); }
    } auffrischen{h};
    if (!daAufnahmeImport())
        return;
    const QString datei = ui::askOpenFileName(
        h.fenster, QStringLiteral("Aufnahmebestätigungs-Datei öffnen"), h.IstZentral ? h.GroupDir : QString(),
        QStringLiteral("Aufnahmebestätigungs-Dateien (Aufnahmen_*.txt)"));
    if (datei.isEmpty())
        return;
    const QStringList meldungen = daAufnahmeImport()(daAuftrag(h, datei));
    if (meldungen.isEmpty())
        ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    else
        daMeldungsListe(h.fenster, meldungen);
}

void ZP10Importieren(const TDatenaustauschHost &h)
{
    daTun(h.HideRightSide);
    // Without a registered importer the function ends before asking for a file; calling the empty
    // function further down would throw.
    if (!daZp10Import())
        return;
    const QString datei = ui::askOpenFileName(h.fenster, QString(), QString(),
                                              QStringLiteral("Text-Dateien (*.txt);;Alle Dateien (*)"));
    if (datei.isEmpty())
        return;
    daZp10Import()(daAuftrag(h, datei));
}

void ExcelNotenDatenAufrufen(const TDatenaustauschHost &h, QChar modus)
{
    daTun(h.ModusUndefiniert);
    daTun(h.HideRightSide);
    if (!daExcelDialog())
        return;
    TFrm_AbschnittWaehlen wahl(h.fenster);
    wahl.setWindowTitle(QStringLiteral("Abschnitt auswählen"));
    // A term ID of 0 counts as no choice, so even an accepted dialog without a term ends here and
    // the spreadsheet dialog never sees 0.
    if (ui::execModal(&wahl) != QDialog::Accepted || wahl.SJA_ID() == 0)
        return;
    daExcelDialog()(h.fenster, modus, wahl.SJA_ID());
}

namespace {

// Climbs the parent chain from the action itself, then searches the top-level windows for an
// action that does not hang below the main window. A null action goes straight to that search; the
// result is null if there is no main window.
Tfrm_Hauptformular *daHauptfenster(QAction *aktion)
{
    for (QObject *o = aktion; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Tfrm_Hauptformular *>(w))
            return f;
    return nullptr;
}

// The session's state as the steps need it.
TDatenaustauschHost daHostVon(QAction *aktion)
{
    // Session objects that do not exist leave the host's defaults in place, such as false, 0 or a
    // null pointer, so the steps must cope with them. The two window callbacks hold a plain
    // pointer and are meant for the duration of one action.
    TDatenaustauschHost h;
    Tfrm_Hauptformular *w = daHauptfenster(aktion);
    h.fenster = w;
    if (w) {
        h.HideRightSide = [w] { w->HideRightSide(); };
        h.ResetStandardPage = [w] { w->ResetStandardPage(); };
    }
    h.ModusUndefiniert = [] {
        if (ModeSwitcher())
            ModeSwitcher()->setMode(MODE_UNDEFINED);
    };
    h.DatenquelleAuffrischen = [] {
        if (AktSchueler)
            AktSchueler->RefreshDatenQuelle();
    };
    h.ProgrammOrdner = util::GetExeDir();
    h.GroupDir = util::GetGroupDir();
    h.PrivateDir = util::GetPrivateDir();
    h.skrivo = SkrivoWrapper;
    h.rest = rest::RESTHandler;
    if (TessilSettings) {
        h.NoteneingabeGesperrt = TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
        h.IstZentral = TessilSettings->FIstZentral;
        h.DBFormat = TessilSettings->FDBFormat;
        h.Schulnr = TessilSettings->Schulnr();
        h.con = TessilSettings->FConnection;
    }
    if (EigeneSchuleObj) {
        h.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        h.SchulformKrz = EigeneSchuleObj->SchulformKrz();
    }
    if (AktSchueler)
        h.schuelerListe = AktSchueler->Datenquelle();
    // The data module's connection is only a fallback; the one from the settings wins if both
    // exist.
    if (!h.con && DM1)
        h.con = DM1->connection();
    return h;
}

// Initialising this constant performs the registration. The lambdas build the host when the action
// fires, not here, because the session objects they read are filled in while the program runs.
[[maybe_unused]] const bool g_datenaustauschRegistriert = [] {
    AktionsHandlerRegistrieren(QStringLiteral("Act_DatenAust_ExternesNotenModul_Import"),
                               [](QAction *a) { NotenmodulImportAusfuehren(daHostVon(a)); });
    AktionsHandlerRegistrieren(QStringLiteral("Act_DatenAust_Fotos_ForFotoliste_Export"),
                               [](QAction *a) { FotolisteExportieren(daHostVon(a)); });
    return true;
}();

} // namespace

void AufnahmebestaetigungImportRegistrieren(TAufnahmeImport importer)
{
    // The stored callable is tested below, not the parameter, whose content is unspecified after
    // the move. An empty importer removes the handler.
    daAufnahmeImport() = std::move(importer);
    const QString name = QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import");
    if (daAufnahmeImport())
        AktionsHandlerRegistrieren(name, [](QAction *a) { AufnahmebestaetigungenImportieren(daHostVon(a)); });
    else
        AktionsHandlerAbmelden(name);
}

void ZP10ImportRegistrieren(TZP10Import importer)
{
    daZp10Import() = std::move(importer);
    const QString name = QStringLiteral("Act_DatenAust_ZP10Import");
    if (daZp10Import())
        AktionsHandlerRegistrieren(name, [](QAction *a) { ZP10Importieren(daHostVon(a)); });
    else
        AktionsHandlerAbmelden(name);
}

TAufnahmeImport AufnahmebestaetigungImportRegistriert()
{
    // Returns a copy, so a caller can keep it, register something else and later register the copy
    // again.
    return daAufnahmeImport();
}

TZP10Import ZP10ImportRegistriert()
{
    return daZp10Import();
}

TExcelNotenDialog ExcelNotenDialogRegistriert()
{
    return daExcelDialog();
}

void ExcelNotenDialogRegistrieren(TExcelNotenDialog dialog)
{
    // One dialog serves two actions that differ only in the mode letter, so both handlers are set
    // or removed together.
    daExcelDialog() = std::move(dialog);
    const QString ex = QStringLiteral("Act_DatenAust_ExcelNotenDaten_Export");
    const QString im = QStringLiteral("Act_DatenAust_ExcelNotenDaten_Import");
    if (daExcelDialog()) {
        AktionsHandlerRegistrieren(ex, [](QAction *a) { ExcelNotenDatenAufrufen(daHostVon(a), QLatin1Char('E')); });
        AktionsHandlerRegistrieren(im, [](QAction *a) { ExcelNotenDatenAufrufen(daHostVon(a), QLatin1Char('I')); });
    } else {
        AktionsHandlerAbmelden(ex);
        AktionsHandlerAbmelden(im);
    }
}

} // namespace mainwindow
