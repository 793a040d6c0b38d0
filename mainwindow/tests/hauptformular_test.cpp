/*
 * Google Test cases that drive the main window, from two pure checks up to a complete session. The
 * first and third call static functions with tables of input and expected result, so they need no
 * window; the second shows a window without signing in. The last one builds a demo school on a
 * test server, signs in, and then works through one continuous session in which each stage relies
 * on the state left by the one before. Its expected values come from separate database connections
 * and a separate REST handler, so they check what was really stored and not what the window holds
 * in memory.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "core/util/registry.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

TEST(Hauptformular, WindowFitsItsMonitor)
{
    // The limits in the table follow from this size: 90 % of 1000 x 800 is 900 x 720. A window
    // larger than the monitor shrinks to those values, and a left or top edge beyond them goes
    // back to 20.
    const QRect monitor(0, 0, 1000, 800);
    struct Fall
    {
        // Both are x, y, width, height. The last row is one pixel too tall (801 against 800): its
        // height becomes 720 and its top 20, while x = 100 and width 800 stay, so the two
        // directions are corrected independently.
        QRect fenster, erwartet;
    } faelle[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},  // fits: unchanged
        {{0, 0, 1200, 900}, {20, 20, 900, 720}},     // larger: 90 % at 20,20
        {{950, 780, 400, 300}, {20, 20, 400, 300}},  // beyond 90 % of the monitor: back to 20
        {{-50, -10, 400, 300}, {20, 20, 400, 300}},  // negative: 20
        {{100, 0, 800, 801}, {100, 20, 800, 720}},   // only too tall
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Tfrm_Hauptformular::FensterAnMonitorAnpassen(f.fenster, monitor), f.erwartet) << f.fenster.x();
}

// Before the sign-in only the ribbon is there: it stays at the top in its own height.
TEST(Hauptformular, RibbonAtTheTopBeforeTheSignIn)
{
    // Declared before the window so that it is destroyed after it; the settings folder exists for
    // the window's whole life.
    QTemporaryDir dir;
    util::RegDone();
    // Must come before the window is created, because setPath has no effect on QSettings objects
    // that already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    Tfrm_Hauptformular fenster;
    fenster.setAutoStart(false);
    fenster.resize(1366, 768);
    fenster.show();
    // Layout work is done through posted events, so position and height are only meaningful once
    // these have run.
    QApplication::processEvents();
    TRibbon *ribbon = fenster.Ribbon();
    ASSERT_TRUE(ribbon);
    EXPECT_LE(ribbon->y(), 4);
    EXPECT_LE(ribbon->height(), ribbon->sizeHint().height());
    // Guards against a ribbon stretched over the empty window: at 768 pixels it has to stay below
    // 384.
    EXPECT_LT(ribbon->height(), fenster.height() / 2);
}

// "Online-Supportprogramm starten" is offered only while the program lies in the program folder.
TEST(Hauptformular, OnlineSupportFollowsItsProgramFile)
{
    struct Fall
    {
        const char *ordner; // made below the program folder, nullptr: none
        // A row with a file needs a folder as well. Without one the path would begin with a slash
        // and be taken as absolute, outside the temporary directory.
        const char *datei;  // made in that folder, nullptr: none
        bool vorhanden;
    } faelle[] = {
        {nullptr, nullptr, false},
        {"Onlinesupport", nullptr, false},           // the folder alone
        {"Onlinesupport", "TeamViewerQS.exe", true}, // as named
        {"ONLINESUPPORT", "teamviewerqs.EXE", true}, // any case
        {"Onlinesupport", "TeamViewer.exe", false},  // another program
        {"Support", "TeamViewerQS.exe", false},      // another folder
    };
    for (const Fall &f : faelle) {
        // Names the failing row in the output. The "-" stands in for nullptr, from which a
        // std::string must not be built.
        SCOPED_TRACE(std::string(f.ordner ? f.ordner : "-") + "/" + (f.datei ? f.datei : "-"));
        // A new directory for each row, so that no folder or file from an earlier row can satisfy
        // a later one.
        QTemporaryDir programm;
        if (f.ordner) {
            ASSERT_TRUE(QDir(programm.path()).mkpath(QString::fromLatin1(f.ordner)));
        }
        if (f.datei) {
            QFile datei(QDir(programm.path())
                            .filePath(QString::fromLatin1(f.ordner) + u'/' + QString::fromLatin1(f.datei)));
            // Opening for writing creates the file, and it stays empty: the check depends on name
            // and place, not on content.
            ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(Tfrm_Hauptformular::OnlineSupportVorhanden(programm.path()), f.vorhanden);
    }
    // A folder of that name is no program.
    QTemporaryDir programm;
    // mkpath turns the last part into a directory too, so the name matches but there is no file
    // behind it.
    ASSERT_TRUE(QDir(programm.path()).mkpath(QStringLiteral("Onlinesupport/TeamViewerQS.exe")));
    EXPECT_FALSE(Tfrm_Hauptformular::OnlineSupportVorhanden(programm.path()));
    EXPECT_FALSE(Tfrm_Hauptformular::OnlineSupportVorhanden(QString()));
}

} // namespace

namespace {

// The program's road on the demo school: sign in, the list of active students, the card following
// the current student, the daily checks, and the question to keep the marks at closing.
TEST(Hauptformular, DemoSchoolOpensWithTheStudentListAndTheCard)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 60;
    DEMO_AUFBAUEN(demo, options);
    // Counted straight from the database as the yardstick for both the dataset and the grid after
    // the sign-in. The inner block closes this connection before the program starts.
    int aktive = 0;
    {
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        aktive = c.scalar(QStringLiteral("select count(*) from Schueler where Status=2 and Geloescht='-'"))
                     .toInt();
        // Starts from an empty table, so the single row found after the sign-in must have been
        // written by the program.
        ASSERT_TRUE(c.execute(QStringLiteral("delete from Tessil_Verwaltung")));
    }

    // The icon pack beside the program, as installed.
    const QString pack = QCoreApplication::applicationDirPath() + QStringLiteral("/Keytabs/Tessil_Icons.db3");
    // QFile::copy creates no folders, so the target folder has to be made first.
    demo.root.mkpath(QStringLiteral("program/Keytabs"));
    QFile::copy(pack, demo.root.filePath(QStringLiteral("program/Keytabs/Tessil_Icons.db3")));

    {
        DemoAnmeldung anmeldung(demo);
        // A reference, not a copy: messages that arrive later, such as the question at closing,
        // are seen through it too.
        QStringList &messages = anmeldung.meldungen;
        // Set before the start so that dialogs during the sign-in are answered as well. Only the
        // question about the marked students gets Yes; everything else gets OK.
        anmeldung.meldungAntwort = [](const QString &text) {
            return int(text.startsWith(QStringLiteral("Sollen die markierten")) ? ui::mrYes : ui::mrOk);
        };
        ASSERT_TRUE(anmeldung.starten()) << messages.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();

        ASSERT_TRUE(ModeSwitcher());
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schueler);
        auto *links = fenster.findChild<QWidget *>(QStringLiteral("pnlLeftSide"));
        auto *liste = fenster.findChild<QWidget *>(QStringLiteral("pnlSchuelerAuswahl"));
        ASSERT_TRUE(links && liste);
        EXPECT_TRUE(liste->isVisible());
        EXPECT_TRUE(links->isAncestorOf(liste));
        auto *grid = fenster.findChild<DataGrid *>(QStringLiteral("grdSchueler"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(DM1->qrySchueler->recordCount(), aktive);
        EXPECT_EQ(grid->model()->rowCount(), aktive);
        auto *bedingung = fenster.findChild<QLabel *>(QStringLiteral("lblStatusBedingung"));
        ASSERT_TRUE(bedingung);
        EXPECT_TRUE(bedingung->text().contains(QStringLiteral("Aktiv"))) << bedingung->text().toStdString();

        // The card follows the current student and opens on the first tab.
        auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(kartei);
        EXPECT_EQ(kartei->currentWidget()->objectName(), QStringLiteral("tsIndivIDual"));
        auto *name = fenster.findChild<QWidget *>(QStringLiteral("edName"));
        ASSERT_TRUE(name);

        // The daily checks ran once and left one administration row.
        {
            db::Connection c;
            ASSERT_TRUE(demo.oeffnen(c, &error));
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Tessil_Verwaltung")).toInt(), 1);
            EXPECT_FALSE(c.scalar(QStringLiteral("select AutoBerechnung from Tessil_Verwaltung")).isNull());
        }

        // Pictures are taken only when a target folder is set; the checks do not depend on them.
        if (!uitest::screenshotDir().isEmpty()) {
            uitest::shootWindow(&fenster, QStringLiteral("hauptfenster-schuelerliste"));
            for (int i = 0; i < kartei->count(); ++i) {
                if (!kartei->isTabVisible(i))
                    continue;
                kartei->setCurrentIndex(i);
                uitest::shootWindow(&fenster,
                                    QStringLiteral("hauptfenster-%1").arg(kartei->widget(i)->objectName()));
            }
            // Back to the first tab, so the steps below start from the same page with or without
            // screenshots.
            kartei->setCurrentIndex(0);
        }

        // The remark editor opens on the current student's term and writes the text back.
        QString editorTitel;
        // Kept to be put back after the call. The replacement holds a reference to the local
        // editorTitel and must not stay registered beyond this block.
        const EditorFabrik programmEditor = EditorHolen();
        EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), [&](QWidget *) {
            // Stands in for the real editor: it notes the title it is given and returns a fixed
            // text at once, so no dialog waits for input.
            struct Merker : IBemerkungsEditor
            {
                QString &ziel;
                explicit Merker(QString &z) : ziel(z) {}
                std::optional<QStringList> Bearbeiten(const TEditorAuftrag &a) override
                {
                    ziel = a.Titel;
                    return QStringList{QStringLiteral("Nimmt aktiv am Unterricht teil.")};
                }
            };
            return std::unique_ptr<IBemerkungsEditor>(new Merker(editorTitel));
        });
        kartei->setCurrentWidget(kartei->findChild<QWidget *>(QStringLiteral("tsAktHJ")));
        // What the current-term pages ask for when they show.
        AktSchueler->setSichtbareDetails({sdAbschnitt, sdAbschnittBem, sdLeistung});
        AktSchueler->DetailsLaden();
        QApplication::processEvents();
        // Read from the current record before the editor opens. For a student called Anna the
        // title must start with "Anna" and end with ": Zeugnisbemerkung"; what lies between is not
        // checked.
        const QString vorname = DM1->qrySchueler->fieldByName(QStringLiteral("Vorname"))->asString();
        fenster.ShowEditor(QStringLiteral("ZeugnisBem"));
        EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), programmEditor);
        EXPECT_TRUE(editorTitel.startsWith(vorname) &&
                    editorTitel.endsWith(QStringLiteral(": Zeugnisbemerkung")))
            << editorTitel.toStdString();
        {
            db::Connection c;
            ASSERT_TRUE(demo.oeffnen(c, &error));
            // Exactly one row: zero would mean the text was not saved, more than one that it also
            // reached other terms or students.
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                              "ZeugnisBem='Nimmt aktiv am Unterricht teil.'"))
                          .toInt(),
                      1);
        }
        kartei->setCurrentIndex(0);

        // Two marked students are kept when the user says so.
        MarkierteSchueler().Clear();
        // Takes the first two records in list order, so at least two active students are needed.
        DM1->qrySchueler->first();
        const int erster = DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asInteger();
        DM1->qrySchueler->next();
        const int zweiter = DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asInteger();
        MarkierteSchueler().Add(erster);
        MarkierteSchueler().Add(zweiter);
        TessilSettings->FCloseWithConfirmIndividual = false;
        // Closing brings up the question about the marks, which the hook set above answers with
        // Yes.
        fenster.close();
        EXPECT_TRUE(messages.contains(QStringLiteral("Sollen die markierten Schüler gespeichert werden?")));
        destroyDmProvider();

        // A fresh handler with its own sign-in reads the setting back from the server, so a list
        // that only lived in the program's memory would not pass.
        rest::TTessilRESTHandler reader;
        reader.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(demo.server->port());
        reader.FSchema = demo.schema;
        ASSERT_TRUE(reader.AddTrustedCaFile(demo.server->certificateFile()));
        reader.SetUserData(demo.login, demo.password);
        QString stored;
        ASSERT_TRUE(reader.BenutzerKonfigurationLaden(QStringLiteral("MarkierteSchueler"), stored));
        // The ids are joined by a comma in the order they were marked: 17 and then 5 must give
        // "17,5".
        EXPECT_EQ(stored, QStringLiteral("%1,%2").arg(erster).arg(zweiter));
    }
    // The list is shared by the whole process; emptied so that later tests do not inherit these
    // marks.
    MarkierteSchueler().Clear();
}

} // namespace
