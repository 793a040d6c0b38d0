/*
 * Carries the application from its first settings to the exit code. ProgrammStart nests lifetimes:
 * the module initializations come first and go last, the catalogue host encloses the main window,
 * and the data modules are created after the window but destroyed only once it is gone.
 * StartVorbereiten does the steps before the window and can end the start by returning null. The
 * catalogue host connects the list editor with the session settings and the data module, both
 * looked up at each call because they may not exist yet.
 */
#include "mainwindow/programstart.h"

#include <QApplication>
#include <QStyleFactory>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "core/util/singleinstance.h"
#include "mainwindow/infofenster.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/serverclient.h"
#include "signin/settings.h"
#include "ui/basislistebearbeiten.h"
#include "ui/gridhelpers.h"
#include "ui/katalogeditorhost.h"
#include "ui/msgdialog.h"
#include "ui/uilanguage.h"

namespace mainwindow {

void ListenTrennzeichenPruefen()
{
    const QString key = QStringLiteral("Control Panel\\International");
    if (util::RegReadString(util::RegRoot::CurrentUser, key, QStringLiteral("sList")).isEmpty())
        util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("sList"), QStringLiteral(";"));
}

TESSIL_START_MODULE("MtnFrmMsgDlg", ListenTrennzeichenPruefen, nullptr);

void StilSetzen()
{
    // There is no break, so the last available name wins: with "Light" and "Silver" both present,
    // "Silver" stays.
    for (const char *name : {"Luna", "Light", "Silver"}) {
        if (QStyleFactory::keys().contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            QApplication::setStyle(QString::fromLatin1(name));
    }
}

QWidget *createSplash()
{
    return new TFrm_Info;
}

QWidget *StartVorbereiten(QApplication &app)
{
    StilSetzen();
    ui::InstallGermanLanguage(app);
    QApplication::setApplicationName(ui::applicationTitle());
    ui::installDialogHandlers();
    // The check for a running copy is made only when it is wanted. On null the dialog handlers are
    // already installed, so the caller has to remove them.
    if (util::SingleInstanceCheckWanted() && !util::CheckAppAlreadyRunning(true, ui::applicationTitle()))
        return nullptr;

    QWidget *splash = createSplash();
    splash->show();
    // The event loop does not run yet, so the window is painted at once instead of waiting for a
    // paint event.
    splash->repaint();
    app.processEvents();
    DatenschutzHinweisStartflag = true;
    splash->repaint();
    return splash;
}

int ProgrammStart(QApplication &app)
{
    // Constructing this runs the module initializations, so it has to stand before the
    // preparation.
    ProgramModules modules;
    QWidget *splash = StartVorbereiten(app);
    if (!splash) {
        ui::removeDialogHandlers();
        return 0;
    }

    installServerClientFactory();
    ProgrammKatalogHost catalogHost;
    int code = 0;
    {
        // The inner block destroys the window before the data modules below are taken down.
        Tfrm_Hauptformular mainWindow;
        modules.createDataModules();
        mainWindow.setSplash(splash);
        mainWindow.show();
        code = app.exec();
        mainWindow.close();
    }
    modules.destroyDataModules();
    ui::removeDialogHandlers();
    return code;
}

ProgrammKatalogHost::ProgrammKatalogHost() : m_host(std::make_unique<TKatalogEditorHost>())
{
    // The editor reads the user's grid lines and spreadsheet start from the signed-in session.
    TKatalogEditorUmgebung umgebung = Tfrm_BasisListe_Bearbeiten::umgebung();
    // Without settings the grid lines are on, while the spreadsheet start below is off.
    umgebung.RowLines = [] { return !TessilSettings || TessilSettings->FPrivateSettings.RowLines; };
    umgebung.ColLines = [] { return !TessilSettings || TessilSettings->FPrivateSettings.ColLines; };
    umgebung.AutoStartExcel = [] { return TessilSettings && TessilSettings->FAutoStartExcel; };
    Tfrm_BasisListe_Bearbeiten::setUmgebung(umgebung);
    // After an edit the pick lists that read the catalogue show its new rows.
    m_host->OnRefreshLookupLists = [](db::Dataset *dataset) {
        if (DM1)
            DM1->LookupListenAktualisieren(dataset);
    };
    SetCatalogHost(m_host.get());
}

ProgrammKatalogHost::~ProgrammKatalogHost()
{
    // The embedded editor is released while the host still exists; m_host is freed only after this
    // body.
    Tfrm_BasisListe_Bearbeiten::releaseEmbedded();
    // A host installed by someone else in the meantime is left in place.
    if (CatalogHost() == m_host.get())
        SetCatalogHost(nullptr);
}

} // namespace mainwindow
