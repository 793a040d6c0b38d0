// The main window's use of the plug-in libraries: the course-plan action and the Ardune export
// appear only when their library lies in the program folder; once the handler exists, the student
// list's change of student lets an open course plan follow.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/pluginanbindung.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/tessildllhandler.h"
#include "students/schueler.h"

namespace mainwindow {

namespace {

TTessilDLLHandler &plHandler()
{
    const bool neu = TessilDLLHandler() == nullptr;
    TTessilDLLHandler &h = TessilDLLHandlerErzeugen();
    if (neu) {
        // Freed with the application: the course plan is closed and the libraries unloaded.
        qAddPostRoutine(&TessilDLLHandlerFreigeben);
        h.setBlockungsverzeichnis(util::GetGroupDir() + QStringLiteral("Blockungen/"));
        if (DM1)
            DM1->hooks.kursplanOeffnen = [](const QString &jahrgang, int abschnitt, qint64 id, bool force) {
                if (TessilDLLHandler())
                    TessilDLLHandler()->KursplanOeffnen(jahrgang, abschnitt, id, force);
            };
    }
    return h;
}

void plKursplanZeigen(QAction *)
{
    TTessilDLLHandler &h = plHandler();
    if (!h.KursAktiv())
        return;
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    const db::Field *jg = q ? q->findField(QStringLiteral("ASDJahrgang")) : nullptr;
    const db::Field *id = q ? q->findField(QStringLiteral("ID")) : nullptr;
    h.KursplanOeffnen(jg ? jg->asString() : QString(), EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0,
                      id ? id->value().toLongLong() : 0, true);
}

void plArduneExportieren(QAction *)
{
    TTessilDLLHandler &h = plHandler();
    if (h.ArduneExpOrtAktiv())
        h.ArduneExpOrtieren(MtnUser ? MtnUser->ConnectionString() : QString(), util::GetGroupDir(),
                            TessilSettings ? TessilSettings->Schulnr() : 0);
}

void plRegistrieren(const QString &aktion, TPlugin rolle, void (*f)(QAction *), const QString &ordner)
{
    if (QFileInfo::exists(QDir(ordner).filePath(TTessilDLLHandler::Dateiname(rolle))))
        AktionsHandlerRegistrieren(aktion, f);
    else
        AktionsHandlerAbmelden(aktion);
}

} // namespace

void PluginAktionenRegistrieren(const QString &programmOrdner)
{
    const QString ordner = programmOrdner.isEmpty() ? util::GetExeDir() : programmOrdner;
    plRegistrieren(QStringLiteral("Act_GroupProcesses_KursplanZeigen"), TPlugin::Kurs, &plKursplanZeigen, ordner);
    plRegistrieren(QStringLiteral("mniExpOrtArdune1"), TPlugin::ArduneExpOrt, &plArduneExportieren, ordner);
}

} // namespace mainwindow

static void tessilPluginAktionenBeimStart()
{
    mainwindow::PluginAktionenRegistrieren();
}
Q_COREAPP_STARTUP_FUNCTION(tessilPluginAktionenBeimStart)
