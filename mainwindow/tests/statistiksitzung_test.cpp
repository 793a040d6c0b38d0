// The statistics check as a user runs it from the signed-in main window: "Gesamtprüfung der Daten"
// fills the statistics database, and since only the stand-in takes the hand-over on this system,
// the run's result says that the data were not checked; the selection of students with statistics
// errors says the same instead of reporting a clean result.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "exports/statistics/sdbexportdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/dmsdb.h"
#include "platform/statistics/statistik.h"

using namespace sessiontest;

TEST(StatistikSitzung, GesamtpruefungSagtDassNichtsGeprueftWurde)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    // The template beside the program, as the installation puts it.
    const QString vorlagen = util::GetExeDir() + QStringLiteral("Vorlagen");
    ASSERT_TRUE(QDir().mkpath(vorlagen));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite"),
                            vorlagen + QStringLiteral("/StatistikDB.sqlite")));
    ASSERT_TRUE(platform::NurStatistikPlatzhalter());

    DemoAnmeldung programm(demo);
    bool optionen = false;
    programm.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (!qobject_cast<TFrm_SchuelerZahlenStatistik *>(r.dialog))
            return std::nullopt;
        optionen = true;
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(programm.starten()) << programm.meldungen.join('|').toStdString();
    // The statistics data module, as the program start makes it among the data modules.
    createDM_SDB();
    auto sdbFreigeben = qScopeGuard(&freeDM_SDB);

    auto ausloesen = [&](const char *name) {
        QAction *a = programm.fenster().findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        programm.meldungen.clear();
        a->trigger();
        QApplication::processEvents();
    };
    const QString nichtGeprueft = platform::TStatistikStandIn::NichtGeprueftText();

    ausloesen("Act_Schulverwaltung_DP_Gesamt");
    EXPECT_TRUE(optionen);
    const QString datei = util::GetGroupDir() + QStringLiteral("Statistik/StatistikDB.sqlite");
    EXPECT_TRUE(QFile::exists(datei));
    // The hand-over succeeded (after the demo's question about a teacher without statistics key),
    // and the result does not leave it at that.
    ASSERT_GE(programm.meldungen.size(), 2) << programm.meldungen.join('|').toStdString();
    const QStringList ende = programm.meldungen.mid(programm.meldungen.size() - 2);
    EXPECT_EQ(ende.at(0),
              QStringLiteral("Daten erfolgreich für die Statistik-Prüfung bereitgestellt, es wird jetzt "
                             "das Statistik-Modul von IT.Kelv aufgerufen"));
    EXPECT_EQ(ende.at(1),
              nichtGeprueft +
                  QStringLiteral(" Die Daten für die Statistik liegen in \"%1\" bereit.").arg(datei));

    // The students with statistics errors: none, because nothing checked the data.
    ausloesen("Act_Auswahl_SchuelerStatistikFehlern");
    EXPECT_EQ(programm.meldungen,
              QStringList{QStringLiteral("Keine fehlerhaften Datensätze gefunden\n\n") + nichtGeprueft});
}
