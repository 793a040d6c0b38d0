// The main window's plug-in entries: the course-plan action and the Ardune export exist only with
// their library in the program folder, and the Ardune entry runs the library's export.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/pluginanbindung.h"
#include "signin/tessildllhandler.h"

namespace pluginanbindung_test {

// One folder passes through three states: empty, holding the Ardune library, and empty again.
// Registration is repeated after each change, and the entries must match the folder's state at
// that moment.
TEST(PluginAnbindung, EintraegeNurMitBibliothek)
{
    QTemporaryDir ordner;
    const QString protokoll = ordner.filePath(QStringLiteral("protokoll.txt"));
    // The path must be in the environment before the export runs, because the end of the test
    // reads the log from there.
    qputenv("TESSIL_TESTPLUGIN_PROTOKOLL", protokoll.toUtf8());
    util::SetExeDirOverride(ordner.path());
    mainwindow::PluginAktionenRegistrieren();
    EXPECT_FALSE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("mniExpOrtArdune1")));
    EXPECT_FALSE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("Act_GroupProcesses_KursplanZeigen")));

    // Only the Ardune library is copied, under the file name the handler expects, so the
    // course-plan entry must stay absent.
    const QString lib = ordner.filePath(TTessilDLLHandler::Dateiname(TPlugin::ArduneExpOrt));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_TESTPLUGIN), lib));
    ASSERT_TRUE(QFile::setPermissions(lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    mainwindow::PluginAktionenRegistrieren();
    EXPECT_TRUE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("mniExpOrtArdune1")));
    EXPECT_FALSE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("Act_GroupProcesses_KursplanZeigen")));
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*mainwindow::AktionsZeile(QStringLiteral("mniExpOrtArdune1"))));
    ASSERT_TRUE(mainwindow::AktionsHandlerAufrufen(QStringLiteral("mniExpOrtArdune1"), nullptr));
    ASSERT_NE(TessilDLLHandler(), nullptr);
    EXPECT_TRUE(TessilDLLHandler()->Geladen(TPlugin::ArduneExpOrt));
    // The handler is released before the library file is deleted, since some platforms refuse to
    // delete a loaded library.
    TessilDLLHandlerFreigeben();
    QFile f(protokoll);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("ExpOrtArdune|"));

    // Registering again without the file must also withdraw an entry that was registered earlier.
    QFile::remove(lib);
    mainwindow::PluginAktionenRegistrieren();
    EXPECT_FALSE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("mniExpOrtArdune1")));
    util::SetExeDirOverride({});
    qunsetenv("TESSIL_TESTPLUGIN_PROTOKOLL");
}

} // namespace pluginanbindung_test
