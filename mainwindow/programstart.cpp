#include "mainwindow/programstart.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QStyleFactory>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "core/util/singleinstance.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/serverclient.h"
#include "signin/settings.h"
#include "ui/basislistebearbeiten.h"
#include "ui/gridhelpers.h"
#include "ui/katalogeditorhost.h"
#include "ui/msgdialog.h"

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
    for (const char *name : {"Luna", "Light", "Silver"}) {
        if (QStyleFactory::keys().contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            QApplication::setStyle(QString::fromLatin1(name));
    }
}

QWidget *createSplash()
{
    QPixmap pm(460, 220);
    pm.fill(QColor(0, 84, 140));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setPointSize(26);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 50, 460, 60), Qt::AlignCenter, ui::applicationTitle());
    QFont small = p.font();
    small.setPointSize(10);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 120, 460, 30), Qt::AlignCenter,
               QStringLiteral("Schulverwaltung · Version %1").arg(util::GetExeVersionString()));
    p.drawText(QRect(0, 170, 460, 30), Qt::AlignCenter, QStringLiteral("Das Programm wird gestartet ..."));
    p.end();
    auto *splash = new QSplashScreen(pm);
    splash->setObjectName(QStringLiteral("Frm_Info"));
    return splash;
}

QWidget *StartVorbereiten(QApplication &app)
{
    StilSetzen();
    QApplication::setApplicationName(ui::applicationTitle());
    ui::installDialogHandlers();
    if (util::SingleInstanceCheckWanted() && !util::CheckAppAlreadyRunning(true, ui::applicationTitle()))
        return nullptr;

    QWidget *splash = createSplash();
    splash->show();
    splash->repaint();
    app.processEvents();
    DatenschutzHinweisStartflag = true;
    splash->repaint();
    return splash;
}

int ProgrammStart(QApplication &app)
{
    ProgramModules modules;
    QWidget *splash = StartVorbereiten(app);
    if (!splash) {
        ui::removeDialogHandlers();
        return 0;
    }

    installServerClientFactory();
    // The catalogue objects open their editor through this host; the editor reads the user's
    // grid lines and spreadsheet start from the settings of the signed-in session.
    TKatalogEditorHost catalogHost;
    TKatalogEditorUmgebung umgebung = Tfrm_BasisListe_Bearbeiten::umgebung();
    umgebung.RowLines = [] { return !TessilSettings || TessilSettings->FPrivateSettings.RowLines; };
    umgebung.ColLines = [] { return !TessilSettings || TessilSettings->FPrivateSettings.ColLines; };
    umgebung.AutoStartExcel = [] { return TessilSettings && TessilSettings->FAutoStartExcel; };
    Tfrm_BasisListe_Bearbeiten::setUmgebung(umgebung);
    // After an edit the pick lists that read the catalogue show its new rows.
    catalogHost.OnRefreshLookupLists = [](db::Dataset *dataset) {
        if (DM1)
            DM1->LookupListenAktualisieren(dataset);
    };
    SetCatalogHost(&catalogHost);
    int code = 0;
    {
        Tfrm_Hauptformular mainWindow;
        modules.createDataModules();
        mainWindow.setSplash(splash);
        mainWindow.show();
        code = app.exec();
        mainWindow.close();
    }
    modules.destroyDataModules();
    Tfrm_BasisListe_Bearbeiten::releaseEmbedded();
    SetCatalogHost(nullptr);
    ui::removeDialogHandlers();
    return code;
}

} // namespace mainwindow
