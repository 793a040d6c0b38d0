// The statistics menu of the backstage ("Statistik für IT.Kelv") and the student side of the
// statistics errors: the selection "Schüler mit Statistik-Fehlern" and the error window beside
// the student card.

#include <QAction>
#include <QApplication>
#include <QPointer>

#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/inifile.h"
#include "core/util/messagedialog.h"
#include "exports/statistics/sdbexportdialog.h"
#include "exports/statistics/statistikmodul.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/auswahlen.h"
#include "masterdata/dmsdb.h"
#include "masterdata/statistikfehler.h"
#include "platform/statistics/statistik.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "ui/modalhook.h"

namespace {

// An action whose parent is a widget gives that widget as the dialog's parent. Without an action
// the active window serves, and a parent that is no widget makes the cast yield null, so the
// dialog then has no parent.
QWidget *hauptfenster(QAction *aktion)
{
    return aktion ? qobject_cast<QWidget *>(aktion->parent()) : QApplication::activeWindow();
}

// The export is for those who may export student data; the administrator may always.
bool darfExportieren()
{
    // The null test stands first, so with nobody signed in the condition ends there and the
    // refusal message follows.
    if (MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(42)))
        return true;
    util::MessageDialog(mainwindow::KeineBerechtigung(), util::mtError, util::mbOK);
    return false;
}

// Two menu commands end here and differ in caption, exportieren and modus. The right is checked
// before the dialog is built, so a refused user sees the message alone.
void lauf(QAction *aktion, const QString &caption, bool exportieren, int modus)
{
    if (!darfExportieren())
        return;
    TFrm_SDB_ExpOrt dlg(hauptfenster(aktion));
    dlg.setWindowTitle(caption);
    dlg.Aufrufen(exportieren, modus);
}

QString schulNr()
{
    // The school object goes before the settings. With neither of them the number is an empty
    // string, which the callers below pass on as it is.
    if (EigeneSchuleObj)
        return EigeneSchuleObj->SchulNr();
    return TessilSettings ? QString::number(TessilSettings->Schulnr()) : QString();
}

// QPointer becomes null by itself when the window is deleted, be it by fehlerSchliessen or
// together with its parent. fehlerZeigen relies on that to know when it must build a new one.
QPointer<TFrm_StatistikFehler> g_fehlerFenster;

void fehlerZeigen(db::Query *fehler, const QString &name)
{
    // The window is built once and then reused, so the position is set only at its creation and a
    // place the user chose stays. With the main window's right edge at 1599, its top at 0 and a
    // width of 400, it goes to x = 1599 - 400 - 20 = 1179 and y = 160.
    if (!g_fehlerFenster) {
        QWidget *haupt = QApplication::activeWindow();
        g_fehlerFenster = new TFrm_StatistikFehler(DM_SDB, haupt);
        // Beside the card, at the right edge of the main window.
        if (haupt)
            g_fehlerFenster->move(haupt->geometry().right() - g_fehlerFenster->width() - 20,
                                  haupt->geometry().top() + 160);
    }
    g_fehlerFenster->FehlerZeigen(fehler, name);
    g_fehlerFenster->show();
}

void fehlerSchliessen()
{
    // Deleting null does nothing, so closing without an open window is allowed.
    delete g_fehlerFenster.data();
}

// The initialiser runs for its side effects during static initialisation. It therefore only stores
// functions; DM_SDB, AktSchueler and TessilSettings are looked at when a stored function is
// called, and tested for null there.
[[maybe_unused]] const bool g_registriert = [] {
    StatistikFehlerSeam().zeigen = &fehlerZeigen;
    StatistikFehlerSeam().schliessen = &fehlerSchliessen;
    mainwindow::AuswahlHostErgaenzen([](mainwindow::TAuswahlHost &host) {
        // A host that already has this function keeps all it has: the return also skips
        // PlausiHinweis and ErledigtePlausiFehlerLoeschen.
        if (host.PlausiFehlerIDsHolen)
            return;
        // The first string holds the IDs, or "ERROR" when there is no statistics data module; the
        // second holds the ignored entries joined by commas.
        host.PlausiFehlerIDsHolen = []() -> std::pair<QString, QString> {
            if (!DM_SDB)
                return {QStringLiteral("ERROR"), QString()};
            DM_SDB->Verbinden();
            QStringList ignoriert;
            const QString ids = ::PlausiFehlerIDsHolen(DM_SDB->conSDB, schulNr(), QStringLiteral("Schueler"),
                                                       nullptr, QString(), &ignoriert);
            // The student object shows each student's errors through this query.
            if (AktSchueler)
                AktSchueler->StatistikFehlerDatenquelle = DM_SDB->qrySDBFehlerS;
            return {ids, ignoriert.join(QLatin1Char(','))};
        };
        host.PlausiHinweis = [] {
            return platform::NurStatistikPlatzhalter() ? platform::TStatistikStandIn::NichtGeprueftText()
                                                       : QString();
        };
        // An open error window runs its Uebernehmen before the deletion, and the deletion needs a
        // connection that succeeded.
        host.ErledigtePlausiFehlerLoeschen = [] {
            if (g_fehlerFenster)
                g_fehlerFenster->Uebernehmen();
            if (DM_SDB && DM_SDB->Verbinden())
                ::ErledigtePlausiFehlerLoeschen(DM_SDB->conSDB, schulNr(),
                                                PlausiSatzarten(QStringLiteral("Schueler")));
        };
    });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_LDS_Export"), [](QAction *a) {
        // The export is on unless the setting says otherwise: both missing settings and a missing
        // key give true.
        const bool exportieren =
            !TessilSettings || TessilSettings->memini().readBool(QStringLiteral("Einstellungen"),
                                                                 QStringLiteral("StatistikExport"), true);
        lauf(a, QStringLiteral("Export für Statistik"), exportieren, 0);
    });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_DP_Gesamt"), [](QAction *a) {
        lauf(a, QStringLiteral("Daten für Gesamtprüfung bereitstellen"), true, StatistikModusGesamtpruefung);
    });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_DP_FehleRProtokoll"),
                                           [](QAction *) { StatistikModulStarten(); });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_StatistikExport_Hilfe"),
                                           [](QAction *a) {
                                               TFrm_StatistikDLLsRegistrieren dlg(hauptfenster(a));
                                               ui::execModal(&dlg);
                                           });
    return true;
}();

} // namespace
