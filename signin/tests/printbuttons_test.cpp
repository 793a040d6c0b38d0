/*
 * Tests the quick-access window, whose ten buttons each print a report template. The lookup
 * functions are checked first, then clicks with a recording printer in place of a real one, then
 * the window's life: it appears only while a printer is registered and the settings allow it.
 * Printer, message answerer, window and settings are shared by the whole program, so each test has
 * to put back what it sets.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Collects the texts of the message boxes shown meanwhile and answers them.
struct Meldungen
{
    QStringList texte;
    // The answerer that was active before, put back by the destructor.
    ui::ModalAnswerer vorher;
    Meldungen()
    {
        // The lambda keeps this object's address, so the object must stay in place while it is
        // registered.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            // The cast gives null for any other kind of dialog; the request's own text is recorded
            // then.
            const auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
            texte.append(box ? box->Msg() : r.text);
            return 1;
        });
    }
    ~Meldungen() { ui::setModalAnswerer(vorher); }
};

// Registers a printer that only notes the file names, for as long as the object lives.
struct Drucker
{
    QStringList gedruckt;
    Drucker()
    {
        SchnellzugriffDruckerRegistrieren([this](const QString &datei) { gedruckt.append(datei); });
    }
    // An empty function unregisters the printer. Otherwise the lambda would outlive the list it
    // writes to, and later tests would find a printer.
    ~Drucker() { SchnellzugriffDruckerRegistrieren({}); }
};

} // namespace

TEST(PrintButtons, TemplateLookup)
{
    struct Fall
    {
        const char *vorlage, *dir, *erwartet;
    };
    // A bare file name is looked up in the Schnellzugriff folder below the report folder. A name
    // with a path is kept, even a relative one like "Eigene\\Liste.rtm"; only its backslashes
    // become slashes.
    const Fall faelle[] = {
        {"Zeugnis.rtm", "/srv/reports", "/srv/reports/Schnellzugriff/Zeugnis.rtm"},
        {"Zeugnis.rtm", "/srv/reports/", "/srv/reports/Schnellzugriff/Zeugnis.rtm"},
        {"Zeugnis.rtm", "C:\\Reports\\", "C:/Reports/Schnellzugriff/Zeugnis.rtm"},
        {"/andere/Liste.rtm", "/srv/reports", "/andere/Liste.rtm"},
        {"Eigene\\Liste.rtm", "/srv/reports", "Eigene/Liste.rtm"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(SchnellzugriffDatei(QString::fromUtf8(f.vorlage), QString::fromUtf8(f.dir)),
                  QString::fromUtf8(f.erwartet))
            << f.vorlage << " " << f.dir;

    // The prefix is matched regardless of case and the number must lie between 1 and 10;
    // everything else gives 0.
    const std::pair<const char *, int> namen[] = {{"AdvGlowButton1", 1},  {"advglowbutton10", 10},
                                                  {"AdvGlowButton11", 0}, {"AdvGlowButton0", 0},
                                                  {"AdvGlowButtonX", 0},  {"Button1", 0}};
    for (const auto &[name, nummer] : namen)
        EXPECT_EQ(SchnellzugriffNummer(QString::fromLatin1(name)), nummer) << name;
}

TEST(PrintButtons, ClickPrintsFoundTemplateOrTellsTheFullPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Schnellzugriff")));
    // An empty file will do, because the recording printer never reads it.
    QFile f(dir.filePath(QStringLiteral("Schnellzugriff/Stammblatt.rtm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TReportQuickAccess o;
    // The arrays count from 0 and the buttons from 1, so index 0 belongs to Knopf(1) and index 3
    // to Knopf(4).
    o.Captions[0] = QStringLiteral("Stammblatt");
    o.Templates[0] = QStringLiteral("Stammblatt.rtm");
    o.Captions[1] = QStringLiteral("Fehlt");
    o.Templates[1] = QStringLiteral("Fehlt.rtm");
    o.Captions[2] = QStringLiteral("Ohne Vorlage");    // enabled, does nothing
    o.Templates[3] = QStringLiteral("Stammblatt.rtm"); // no caption: not assigned

    TFrmPrintButtons w;
    w.Aktualisieren(o);
    EXPECT_EQ(w.Knopf(1)->text(), QStringLiteral("Stammblatt"));
    EXPECT_TRUE(w.Knopf(3)->isEnabled());
    EXPECT_FALSE(w.Knopf(3)->icon().isNull());
    EXPECT_EQ(w.Knopf(4)->text(), QStringLiteral("<nicht belegt>"));
    EXPECT_FALSE(w.Knopf(4)->isEnabled());
    EXPECT_TRUE(w.Knopf(4)->icon().isNull());
    // The buttons are stacked 25 pixels apart from y = 35, which puts the tenth at 35 + 225 = 260.
    EXPECT_EQ(w.Knopf(10)->geometry(), QRect(2, 35 + 9 * 25, 200, 25));

    Drucker d;
    Meldungen m;
    // Only 1 prints and only 2 reports a missing file. Button 3 has no template, 4 has a template
    // but no caption, and 11 does not exist; these three must do nothing, so both lists below hold
    // exactly one entry.
    for (int nummer : {1, 2, 3, 4, 11})
        w.Ausfuehren(nummer, o, dir.path());
    EXPECT_EQ(d.gedruckt, QStringList{dir.filePath(QStringLiteral("Schnellzugriff/Stammblatt.rtm"))});
    EXPECT_EQ(m.texte, QStringList{QStringLiteral("Die Vorlage \"%1\" wurde nicht gefunden")
                                       .arg(dir.filePath(QStringLiteral("Schnellzugriff/Fehlt.rtm")))});
}

TEST(PrintButtons, WindowStaysHiddenUntilAPrinterIsRegistered)
{
    // With no printer registered, the window is not even created.
    PrintButtonsZeigen();
    EXPECT_EQ(PrintButtons(), nullptr);
    {
        Drucker d;
        EXPECT_TRUE(SchnellzugriffVerfuegbar());
        PrintButtonsZeigen();
        ASSERT_NE(PrintButtons(), nullptr);
        EXPECT_TRUE(PrintButtons()->isVisible());
        EXPECT_EQ(PrintButtons()->Knopf(1)->text(), QStringLiteral("<nicht belegt>"));
    }
    EXPECT_FALSE(SchnellzugriffVerfuegbar());
    // Losing the printer hides the window but keeps the object, so it can still be asked here.
    EXPECT_FALSE(PrintButtons()->isVisible());
    // Deletes the window; the next test expects to start without one.
    PrintButtonsFreigeben();
}

TEST(PrintButtons, ShownAtSignInOnlyWhenAllowedAndRefreshedFromTheSettings)
{
    createTessilSettings();
    Drucker d;
    TessilSettings->FReportQuickAccess.Allow = false;
    PrintButtonsBeiAnmeldung();
    // A registered printer alone is not enough, the settings must allow the window too.
    EXPECT_EQ(PrintButtons(), nullptr);
    TessilSettings->FReportQuickAccess.Allow = true;
    TessilSettings->FReportQuickAccess.AlwaysOnTop = false;
    TessilSettings->FReportQuickAccess.Captions[4] = QStringLiteral("Klassenliste");
    PrintButtonsBeiAnmeldung();
    ASSERT_NE(PrintButtons(), nullptr);
    EXPECT_FALSE(PrintButtons()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(PrintButtons()->Knopf(5)->text(), QStringLiteral("Klassenliste"));
    // Closing only hides; the settings change reaches the open window.
    PrintButtons()->close();
    TessilSettings->FReportQuickAccess.Captions[4].clear();
    // Updates the window while it is closed, which works because closing did not delete it.
    PrintButtonsAktualisieren();
    EXPECT_EQ(PrintButtons()->Knopf(5)->text(), QStringLiteral("<nicht belegt>"));
    TessilSettings->FReportQuickAccess.AlwaysOnTop = true;
    PrintButtonsZeigen();
    EXPECT_TRUE(PrintButtons()->isVisible());
    // Changing the flags of a Qt window hides it, so visibility and flag are checked together
    // after showing it again.
    EXPECT_TRUE(PrintButtons()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window goes before the settings it takes its captions from.
    PrintButtonsFreigeben();
    destroyTessilSettings();
}

TEST(Screenshots, ReportQuickAccess)
{
    // Writes a picture only on request: without the variable the test is skipped.
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_SIGNIN_SCREENSHOTS names no output folder";
    TReportQuickAccess o;
    o.Captions[0] = QStringLiteral("Stammblatt");
    o.Captions[1] = QStringLiteral("Klassenliste");
    // Index 2 is left out, so the picture also shows an unassigned button between assigned ones.
    o.Captions[3] = QStringLiteral("Schulbescheinigung");
    TFrmPrintButtons w;
    w.show(); // showing refreshes from the program's settings; the picture's captions come after
    w.Aktualisieren(o);
    // The folder must already exist, since save() creates none and returns false.
    EXPECT_TRUE(w.grab().save(QDir(out).filePath(QStringLiteral("report-schnellzugriff.png"))));
}
