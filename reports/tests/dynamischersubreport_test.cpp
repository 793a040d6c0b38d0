// The dynamic subreport in the program: the demo template printed through the report printer
// with the settings' folders, the missing-file dialogs, tessil-report, the template check, and the
// source viewer's context entries and outline. PDFs are read back with pdftotext.

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "core/util/startmodules.h"
#include "platform/report/componentclasses.h"
#include "platform/report/dynamicsubreport.h"
#include "platform/report/previewwindow.h"
#include "reports/druckoptionen.h"
#include "reports/dynamischersubreport.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "reports/vorlagenpruefung.h"
#include "signin/settings.h"

namespace dynsubreporttest {

using namespace reports;

// Runs the external pdftotext tool and returns what it wrote to standard output. A tool that is
// missing or too slow only records a failure and the text may then be empty, so a check that some
// text is absent proves little unless another check finds text that is present.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Walks the source tree recursively and rebuilds each file's relative path under the target, so
// von/Header_Footer/Zeugniskopf.rtm becomes nach/Header_Footer/Zeugniskopf.rtm. Empty folders are
// not carried over, and files that already exist in the target stay as they are because
// QFile::copy does not overwrite.
void kopieren(const QString &von, const QString &nach)
{
    QDirIterator it(von, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = it.next();
        const QString ziel = QDir(nach).filePath(QDir(von).relativeFilePath(datei));
        // QFile::copy does not create folders, so the target's folder has to exist before the
        // copy.
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        QFile::copy(datei, ziel);
    }
}

const QString kDemo = QStringLiteral("Schulbescheinigung mit Zeugniskopf.rtm");

// The demo report folders in a folder of their own, the settings pointing there, the class and
// its context entries registered as at the program's start.
class DynSubreport : public ::testing::Test
{
protected:
    // The demo database is built once and shared by the tests of this fixture; each test opens its
    // own connection to it in SetUp.
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(reportstest::DemoOptionen(20, 5));
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    // The order matters: the settings object has to exist before its folders are set, and the
    // callbacks and dialog answers are in place before the report modules are created. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        berichte = m_dir.filePath(QStringLiteral("Tessil-Reports"));
        // A fresh copy for each test, because tests rename or add files below it.
        kopieren(QStringLiteral(TESSIL_REPORT_TEMPLATES "/../demo/explorer"), berichte);
        standard = QDir(berichte).filePath(QStringLiteral("Standard"));
        demo = QDir(standard).filePath(kDemo);
        ASSERT_TRUE(QFileInfo::exists(demo));
        createTessilSettings();
        TessilSettings->setReportDir(berichte);
        TessilSettings->setStandardReportDir(standard);
        TessilSettings->setHeaderFooterDir(QDir(berichte).filePath(QStringLiteral("Header_Footer")));
        TessilSettings->setSubreportsDir(QDir(berichte).filePath(QStringLiteral("Subreports")));
        DynSubreportRegistrieren();
        DynSubreportKontextRegistrieren();

        ReportModuleFreigeben();
        DruckOptionen() = TDruckOptionen();
        ReportProgramm() = TReportProgramm();
        // The callbacks read the members when they are called, not now. That is why aktuell may
        // still be 0 here and get its value at the end of SetUp. They capture the fixture, so
        // TearDown has to replace them before it is destroyed.
        ReportProgramm().StandardReportDir = [this] { return standard; };
        ReportProgramm().ReportDir = [this] { return berichte; };
        ReportProgramm().AktuellerSchueler = [this] { return aktuell; };
        // Answers each message with OK and records its text, so no message box waits for a user
        // and the tests can compare what was reported.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::mrOk;
        });
        answerer = std::make_unique<reportstest::ScopedAnswerer>(
            [this](const ui::ModalRequest &r) { return antworten(r); });
        ReportModuleErzeugen(&con, &con, &con);
        ASSERT_TRUE(RepOrtPrinter());
        // Status 2 is also the value drucken binds in the main window's list, so the chosen
        // student fits that filter. With no such student MIN gives NULL, toInt makes it 0, and the
        // next check stops the test.
        aktuell = con.scalar(QStringLiteral("SELECT MIN(ID) FROM Schueler WHERE Status=2")).toInt();
        ASSERT_GT(aktuell, 0);
    }
    // The report modules go first, while the connection they were given and the callbacks still
    // exist. The handlers that capture the fixture are removed after that, and the settings go
    // last.
    void TearDown() override
    {
        ReportModuleFreigeben();
        ReportProgramm() = TReportProgramm();
        answerer.reset();
        util::SetMessageDialogHandler({});
        DynSubreportKontextEntfernen();
        DynSubreportFreigeben();
        destroyTessilSettings();
    }

    // Plays the user for modal requests. Questions about files and texts are written to gefragt as
    // one string with '|' between the parts, so a test can compare caption, start folder and
    // filter at once. A request of another kind gets an empty answer.
    QVariant antworten(const ui::ModalRequest &r)
    {
        if (r.kind == ui::ModalRequest::PlainMessage) {
            meldungen << r.text;
            return {};
        }
        // The only place that hands out the PDF path, so drucken has to set pdf before it starts
        // printing.
        if (r.kind == ui::ModalRequest::SaveFileName)
            return pdf;
        if (r.kind == ui::ModalRequest::OpenFileName) {
            gefragt << r.caption + QLatin1Char('|') + r.directory + QLatin1Char('|') + r.filter;
            // While a test leaves alternative empty, this answer stands for a cancelled file
            // dialog.
            return alternative;
        }
        if (r.kind == ui::ModalRequest::Text) {
            gefragt << r.caption + QLatin1Char('|') + r.text + QLatin1Char('|') + r.value.toString();
            return text;
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        // The preview has to be recognised before the general dialog handling below; it is saved
        // as PDF and then closed as rejected.
        if (auto *p = qobject_cast<report::PreviewWindow *>(r.dialog)) {
            p->saveAsPdf();
            return int(QDialog::Rejected);
        }
        // The preview option is found by its visible text and clicked before btnOK, since OK ends
        // the dialog with the options set by then.
        for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == QStringLiteral("erst Vorschau"))
                b->click();
        }
        if (auto *ok = r.dialog->findChild<QPushButton *>(QStringLiteral("btnOK")))
            ok->click();
        return {};
    }

    // The demo template for the current student through the printer, as the explorer prints it.
    QString drucken(const QString &vorlage)
    {
        // the main window's list as it sends it
        ReportNachrichtVerarbeiten(
            3,
            QStringLiteral("3$SELECT Schueler.* FROM Schueler WHERE Schueler.ID IS NOT NULL AND "
                           "(Schueler.Status=:Status AND Schueler.Geloescht=:Geloescht) ORDER BY "
                           "Schueler.Name, Schueler.Vorname"),
            {{QStringLiteral("Status"), 2}, {QStringLiteral("Geloescht"), QStringLiteral("-")}});
        pdf = m_dir.filePath(QStringLiteral("ausgabe.pdf"));
        // A test may print twice to the same path. Without the removal, a second print that wrote
        // nothing would be judged by the first print's page.
        QFile::remove(pdf);
        EXPECT_TRUE(RepOrtPrinter()->ReportDruckenImOrdner(vorlage, aktuell, QString()));
        return pdfText(pdf);
    }

    // Static because it outlives the single test; inline lets it be defined inside the class.
    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    QString berichte, standard, demo, pdf, alternative;
    QVariant text;
    int aktuell = 0;
    // Both lists grow over a whole test, so a test that prints twice has to clear them to count
    // only the second print.
    QStringList meldungen, gefragt;
    std::unique_ptr<reportstest::ScopedAnswerer> answerer;
};

TEST_F(DynSubreport, DemoTemplatePrintsTheSharedHeaderAndSignatures)
{
    // The demo template is valid for an outside reader of the format.
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                              QStringLiteral(TESSIL_REPORT_XSD), demo});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    // The expected school and student names are read from the database, so the test does not
    // depend on what the demo data contains.
    const QString schule = con.scalar(QStringLiteral("SELECT Bezeichnung1 FROM EigeneSchule")).toString();
    const QString name =
        con.scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID=?"), {aktuell}).toString();
    // The header's bytes before printing, compared at the end to show that loading it into the
    // report does not write the file back.
    const QString vorher = QString::fromUtf8([&] {
        QFile f(QDir(berichte).filePath(QStringLiteral("Header_Footer/Zeugniskopf.rtm")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const QString seite = drucken(demo);
    // The screenshot script keeps the page to look at it.
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty())
        QFile::copy(pdf, QDir(ordner).filePath(QStringLiteral("Schulbescheinigung mit Zeugniskopf.pdf")));
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(seite.contains(schule)) << seite.toStdString();
    EXPECT_TRUE(seite.contains(QStringLiteral("Schulbescheinigung"))) << seite.toStdString();
    EXPECT_TRUE(seite.contains(name)) << seite.toStdString();
    EXPECT_TRUE(seite.contains(QStringLiteral("Schulleitung"))) << seite.toStdString();
    EXPECT_TRUE(seite.contains(QStringLiteral("Klassenleitung"))) << seite.toStdString();
    // No question means both parts were found through the configured folders.
    EXPECT_TRUE(gefragt.isEmpty()) << gefragt.join(u'|').toStdString();
    // the loaded header is left as it was
    QFile f(QDir(berichte).filePath(QStringLiteral("Header_Footer/Zeugniskopf.rtm")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), vorher);
}

TEST_F(DynSubreport, MissingHeaderAsksForAnotherFile)
{
    const QString kopfOrdner = QDir(berichte).filePath(QStringLiteral("Header_Footer"));
    // Renaming rather than deleting keeps the header's content at hand as the alternative file for
    // the second print.
    ASSERT_TRUE(QFile::rename(QDir(kopfOrdner).filePath(QStringLiteral("Zeugniskopf.rtm")),
                              QDir(berichte).filePath(QStringLiteral("Alter Kopf.rtm"))));
    const QString schule = con.scalar(QStringLiteral("SELECT Bezeichnung1 FROM EigeneSchule")).toString();
    // cancelled: printed without the header
    QString seite = drucken(demo);
    // The whole list is compared, so exactly one message may appear, naming the missing file and
    // the folder searched.
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral(
                              "Der Report-Kopf/Fuß \"Zeugniskopf.rtm\" wurde in \"%1\" nicht gefunden, bitte "
                              "wählen Sie nun eine alternative Vorlage.")
                              .arg(kopfOrdner)});
    EXPECT_EQ(
        gefragt,
        QStringList{QStringLiteral("Alternative Vorlage wählen|%1|Report-Dateien (*.rtm);;Alle Dateien (*)")
                        .arg(QDir(kopfOrdner).filePath(QStringLiteral("*.rtm")))});
    // The school name reaches the page through the header, so its absence together with the title
    // shows that the rest was printed without it.
    EXPECT_FALSE(seite.contains(schule));
    EXPECT_TRUE(seite.contains(QStringLiteral("Schulbescheinigung")));
    // answered: the chosen file prints
    meldungen.clear();
    alternative = QDir(berichte).filePath(QStringLiteral("Alter Kopf.rtm"));
    seite = drucken(demo);
    // The first print was cancelled and the second asks again; the list was cleared, so the one
    // message belongs to the second print.
    EXPECT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(seite.contains(schule)) << seite.toStdString();
}

TEST_F(DynSubreport, TessilReportLoadsPartsBesideTheTemplate)
{
    // tessil-report runs as its own process and does not see the settings object made in SetUp.
    // Template, header and signatures are therefore put side by side in one folder.
    const QString ordner = m_dir.filePath(QStringLiteral("Eigene"));
    QDir().mkpath(ordner);
    QFile::copy(QDir(berichte).filePath(QStringLiteral("Subreports/Unterschriften.rtm")),
                QDir(ordner).filePath(QStringLiteral("Unterschriften.rtm")));
    QFile::copy(QDir(berichte).filePath(QStringLiteral("Header_Footer/Zeugniskopf.rtm")),
                QDir(ordner).filePath(QStringLiteral("Zeugniskopf.rtm")));
    const QString vorlage = QDir(ordner).filePath(kDemo);
    QFile::copy(demo, vorlage);
    const QString ziel = m_dir.filePath(QStringLiteral("cli.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {vorlage, QStringLiteral("--db"), s_schule->pfad(), QStringLiteral("--schueler"),
             QString::number(aktuell), QStringLiteral("--pdf"), ziel});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString seite = pdfText(ziel);
    EXPECT_TRUE(
        seite.contains(con.scalar(QStringLiteral("SELECT Bezeichnung1 FROM EigeneSchule")).toString()))
        << seite.toStdString();
    EXPECT_TRUE(seite.contains(QStringLiteral("Klassenleitung"))) << seite.toStdString();
}

TEST_F(DynSubreport, TemplateCheckKnowsTheClass)
{
    QFile f(demo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(VorlagenTextPruefen(text, {}).isEmpty())
        << VorlagenFehlerText(VorlagenTextPruefen(text, {})).toStdString();
    QByteArray ohneDatei = text;
    // Empties only the signatures' file name; the header keeps its own, so exactly one error is
    // expected.
    ohneDatei.replace("fileName=\"Unterschriften.rtm\"", "fileName=\"\"");
    const QList<TVorlagenFehler> fehler = VorlagenTextPruefen(ohneDatei, {});
    ASSERT_EQ(fehler.size(), 1);
    // The line of the signatures component in the demo template. Adding or removing lines above it
    // there changes this number.
    EXPECT_EQ(fehler[0].Zeile, 20);
    EXPECT_EQ(fehler[0].Text,
              QStringLiteral("Der dynamische Subreport \"Unterschriften\" nennt keine Datei."));
    // without the class the kind is unknown to the engine
    report::TmyDynamicLoadingSubRepOrt::unregisterClass();
    // Has to come last, since the checks above need the class. The next SetUp registers it again.
    EXPECT_FALSE(VorlagenTextPruefen(text, {}).isEmpty());
}

TEST_F(DynSubreport, SourceViewerContextEntriesAndOutline)
{
    // The entries need no report data (the completion list then offers functions only).
    ReportModuleFreigeben();
    TfrmLister lister;
    ASSERT_TRUE(lister.DateiLaden(demo));
    const QString text0 = lister.Editor->toPlainText();
    // An offset inside the component's tag, used as the caret position that decides which entries
    // the menu offers.
    const int aufKopf = int(text0.indexOf(QStringLiteral("name=\"Kopf\"")));
    const int aufTitel = int(text0.indexOf(QStringLiteral("name=\"Titel\"")));
    // Lists actions whose object name is set and has no '-', which leaves out Qt's own editing
    // actions with names such as edit-copy. Disabled entries are marked with " (aus)".
    auto eintraege = [&](int caret) {
        std::unique_ptr<QMenu> menu(lister.KontextMenueErzeugen(caret));
        QStringList out;
        for (QAction *a : menu->actions()) {
            if (!a->objectName().isEmpty() && !a->objectName().contains(QLatin1Char('-')))
                out << a->objectName() + QLatin1Char('=') + a->text() +
                           (a->isEnabled() ? QString() : QStringLiteral(" (aus)"));
        }
        return out;
    };
    // The viewer is not in editing mode yet, so the entries are offered but disabled. Their order
    // is part of the comparison.
    EXPECT_EQ(eintraege(aufKopf),
              (QStringList{QStringLiteral("DateiName=Subreport-Datei wählen... (aus)"),
                           QStringLiteral("Betreff=Betreff eingeben... (aus)"),
                           QStringLiteral("Versandvermerk1=Versandvermerk 1 eingeben... (aus)"),
                           QStringLiteral("Versandvermerk2=Versandvermerk 2 eingeben... (aus)"),
                           QStringLiteral("Versandvermerk3=Versandvermerk 3 eingeben... (aus)")}));
    EXPECT_TRUE(eintraege(aufTitel).isEmpty());

    lister.BearbeitenUmschalten();
    // Builds a new menu for each call, since the text has changed in between. The edits touch
    // attributes behind the name, so the offset taken from the first text still fits. A failed
    // ASSERT leaves only this lambda, not the test.
    auto ausloesen = [&](int caret, const QString &name) {
        std::unique_ptr<QMenu> menu(lister.KontextMenueErzeugen(caret));
        QAction *a = menu->findChild<QAction *>(name);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    };
    // The ampersand is chosen on purpose: in the template it has to appear as &amp;.
    text = QStringLiteral("Einladung & Rückmeldung");
    ausloesen(aufKopf, QStringLiteral("Betreff"));
    // The last part is empty because the component has no such attribute yet, so no old value is
    // offered.
    EXPECT_EQ(gefragt.last(), QStringLiteral("Bitte den Betreff eingeben|Betreff:|"));
    text = QStringLiteral("Persönlich");
    ausloesen(aufKopf, QStringLiteral("Versandvermerk2"));
    EXPECT_EQ(gefragt.last(), QStringLiteral("Bitte den Versandvermerk 2 eingeben|Vermerk:|"));
    // a header looks in the header/footer folder; the chosen path is kept without it
    const QString kopfOrdner = QDir(berichte).filePath(QStringLiteral("Header_Footer"));
    // The subfolder shows that only the header folder is cut off and Briefe/ stays in the stored
    // name.
    QDir().mkpath(QDir(kopfOrdner).filePath(QStringLiteral("Briefe")));
    alternative = QDir(kopfOrdner).filePath(QStringLiteral("Briefe/Briefkopf.rtm"));
    QFile(alternative).open(QIODevice::WriteOnly);
    ausloesen(aufKopf, QStringLiteral("DateiName"));
    EXPECT_EQ(gefragt.last(),
              QStringLiteral("Subreport-Datei wählen|%1|Report-Dateien (*.rtm);;Alle Dateien (*)")
                  .arg(QDir(kopfOrdner).filePath(QStringLiteral("*.rtm"))));
    const QString neu = lister.Editor->toPlainText();
    EXPECT_TRUE(neu.contains(QStringLiteral(
        "<component kind=\"dynamicSubreport\" name=\"Kopf\" x=\"0\" y=\"0\" width=\"180\" height=\"22\" "
        "fileName=\"Briefe/Briefkopf.rtm\" betreff=\"Einladung &amp; Rückmeldung\" "
        "versandvermerk2=\"Persönlich\"/>")))
        << neu.toStdString();
    // the edited text is still a template the check accepts
    EXPECT_TRUE(VorlagenTextPruefen(neu.toUtf8(), {}).isEmpty());

    QStringList gliederung;
    // Built from the text before the edits, hence still Zeugniskopf.rtm. The two expected entries
    // also show that a header and a plain subreport are worded differently.
    for (const GliederungsEintrag &e : VorlagenGliederung(text0))
        gliederung << e.text;
    EXPECT_TRUE(gliederung.contains(QStringLiteral("Kopf (Dynamischer Kopf <Zeugniskopf.rtm>)")))
        << gliederung.join(u'|').toStdString();
    EXPECT_TRUE(
        gliederung.contains(QStringLiteral("Unterschriften (Dynamischer Subreport <Unterschriften.rtm>)")))
        << gliederung.join(u'|').toStdString();
}

TEST(DynSubreportText, FileNameWithoutTheFolder)
{
    struct Fall
    {
        // Chosen path, folder and expected name. A trailing slash and different case in the folder
        // make no difference, and a path outside it stays whole. Header_FooterX only shares the
        // beginning of the name, so the match has to end at a folder boundary.
        const char *gewaehlt, *ordner, *ergebnis;
    } faelle[] = {
        {"/s/Header_Footer/Kopf.rtm", "/s/Header_Footer", "Kopf.rtm"},
        {"/s/Header_Footer/Kopf.rtm", "/s/Header_Footer/", "Kopf.rtm"},
        {"/s/header_footer/A/Kopf.rtm", "/s/Header_Footer", "A/Kopf.rtm"},
        {"/anders/Kopf.rtm", "/s/Header_Footer", "/anders/Kopf.rtm"},
        {"/s/Header_FooterX/Kopf.rtm", "/s/Header_Footer", "/s/Header_FooterX/Kopf.rtm"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(DynSubreportDateiname(QString::fromUtf8(f.gewaehlt), QString::fromUtf8(f.ordner)),
                  QString::fromUtf8(f.ergebnis));
}

} // namespace dynsubreporttest

namespace dynsubreporttest {

// The program's start registers the class and the viewer's entries, its end removes both.
TEST(DynSubreportStart, RegisteredAsStartModules)
{
    // Collects the matching names in registry order; the final comparison therefore checks that
    // both are registered, once each and in this order.
    QStringList namen;
    for (const util::StartModuleRegistry::Entry &e :
         util::startModuleRegistry().modules(util::StartPhase::ModuleInit)) {
        const QString name = QString::fromLatin1(e.slot->name);
        if (name != QLatin1String("LoadSubRepOrt") && name != QLatin1String("LoadSubrepOrtDesign"))
            continue;
        namen << name;
        e.create();
        if (name == QLatin1String("LoadSubRepOrt")) {
            EXPECT_TRUE(report::findComponentClass(report::TmyDynamicLoadingSubRepOrt::kindName()));
            EXPECT_TRUE(report::dynamicSubreportEnvironment().folders);
        }
        // Undone at once, so the next round starts without the class. The check after it also
        // holds for LoadSubrepOrtDesign, whose own start is not expected to leave the class
        // behind.
        e.destroy();
        EXPECT_FALSE(report::findComponentClass(report::TmyDynamicLoadingSubRepOrt::kindName()));
    }
    EXPECT_EQ(namen, (QStringList{QStringLiteral("LoadSubRepOrt"), QStringLiteral("LoadSubrepOrtDesign")}));
}

} // namespace dynsubreporttest
