// The dialogs of residence data, photos, grade workbooks and the data-subject workbook offscreen on
// a SQLite school file: defaults and captions per mode, the rights tested when the run starts, the
// messages, the remembered folders; with TESSIL_UI_SCREENSHOTS set they are rendered to PNG files.

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/weitere/weitereexportdialoge.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"
#include "ui/spreadsheet.h"
#include "ui/tests/screenshottesting.h"

namespace weitereexportdialoge_test {

// Each test runs on its own temporary SQLite school with two pupils and drives a dialog through
// its real buttons. Hooks stand in for everything that would wait for a user: message texts
// collect in meldungen and are answered from antworten, rights are looked up in rechte, and file
// choosers get a path from a modal answerer that the test installs. A test therefore sets rechte
// and antworten before a click and compares meldungen after it, clearing the list between steps
// because it only grows.
class WeitereExportDialoge : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && einstellungen.isValid());
        // Sends INI settings of the user scope to a temporary directory, so nothing stored there
        // leaks between tests or into the real user's settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, einstellungen.path());
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("s.sqlite"), &error)) << error.toStdString();
        // Anna's street has its house number attached without a blank and Ben's street is NULL;
        // the residence export test relies on both.
        ASSERT_TRUE(c.execute("insert into Schueler (ID, Name, Vorname, Klasse, Status, Geloescht, PLZ, Strasse, "
                              "Geburtsdatum) values (1, 'Adler', 'Anna', '5a', 2, '-', '12345', 'Hauptstr.12', "
                              "'2014-05-06'), (2, 'Berg', 'Ben', '5a', 2, '-', '12345', NULL, '2014-01-02')"));
        // Only Anna gets a photo, so the photo test looks for a single file, Adler_Anna_5a.jpg.
        ASSERT_TRUE(c.execute("insert into SchuelerFotos (Schueler_ID, FotoBase64) values (1, ?)",
                              {QString::fromLatin1(QByteArray("bild").toBase64())}));
        // Each message uses up one queued answer, and mrOk is returned once the queue is empty. An
        // answer left over from one step would be given to the next message.
        util::SetMessageDialogHandler([this](const QString &t, int, int, int) {
            meldungen << t;
            return antworten.isEmpty() ? util::mrOk : antworten.takeFirst();
        });
        // The lambda reads rechte at the time of the check, so a test can change the rights while
        // a dialog already exists.
        WeitereExporteRechtPruefung([this](int r) { return rechte.contains(r); });
    }
    void TearDown() override
    {
        // The handlers capture the fixture or locals of a test. Left installed, they would point
        // to destroyed objects when the next test triggers them.
        util::SetMessageDialogHandler({});
        WeitereExporteRechtPruefung({});
        ui::setModalAnswerer({});
    }
    void bild(QWidget *w, const char *name)
    {
        if (!uitest::screenshotDir().isEmpty())
            uitest::shootWindow(w, QString::fromLatin1(name));
    }
    QTemporaryDir dir, einstellungen;
    db::Connection c;
    QStringList meldungen;
    QList<int> antworten;
    // Broad default for tests that are not about rights; the others narrow it before a click.
    QList<int> rechte{42, 41, -1};
};

TEST_F(WeitereExportDialoge, Wohnortdaten)
{
    TFrm_WohnortDatenExport dlg;
    dlg.FSchulnr = 123456;
    dlg.FConn = &c;
    QStringList angekreuzt;
    // Collects the captions in list order, so the comparison fixes the order of the entries as
    // well as the preset ticks.
    for (int i = 0; i < dlg.clbDaten->count(); ++i)
        if (dlg.clbDaten->item(i)->checkState() == Qt::Checked)
            angekreuzt << dlg.clbDaten->item(i)->text();
    EXPECT_EQ(angekreuzt, (QStringList{"Status", "Jahrgang", "Adressdaten"}));
    EXPECT_TRUE(dlg.chbxAktiv->isChecked() && dlg.chbxHeader->isChecked());
    EXPECT_TRUE(dlg.edDatei->isReadOnly());
    bild(&dlg, "weitere-wohnortdaten");

    const QString datei = dir.filePath("wohnorte.csv");
    // The rows follow the order of the checks: right, status, file. The successful row has to stay
    // last, because it creates the file that the earlier rows expect to be absent.
    const struct
    {
        QList<int> rechte;
        bool aktiv;
        QString datei;
        QString meldung;
        bool fertig;
    } faelle[] = {
        {{}, true, datei, "Sie haben nicht das Recht, diese Funktion auszuführen.", false},
        {{42}, false, datei, "Bitte wählen Sie mindestens einen Statuswert aus", false},
        {{42}, true, "", "Bitte wählen Sie eine Exportdatei aus", false},
        {{-1}, true, datei, "", true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.meldung.toStdString());
        rechte = f.rechte;
        meldungen.clear();
        // Resets the result so that each row is judged by its own click.
        dlg.setResult(0);
        dlg.chbxAktiv->setChecked(f.aktiv);
        // Without this the row with no file would still hold the path chosen in the row before and
        // would not reach the file message.
        dlg.edDatei->clear();
        if (!f.datei.isEmpty()) {
            ui::setModalAnswerer([&f](const ui::ModalRequest &r) -> QVariant {
                EXPECT_EQ(r.caption, "Datei auswählen");
                return f.datei;
            });
            dlg.btnDatei->click();
        }
        dlg.Button1->click();
        // value(0) yields an empty string when no message came, which matches the empty text of
        // the successful row.
        EXPECT_EQ(meldungen.value(0), f.meldung);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, f.fertig);
        EXPECT_EQ(QFile::exists(datei), f.fertig);
    }
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "Hauptstr.12" is split into "Hauptstr." and "12"; Ben's NULL street leaves those fields
    // empty. Both rows keep all eight fields, and the file is opened without text mode so that the
    // CRLF line ends are compared as written.
    EXPECT_EQ(f.readAll(), "Status;Jahrgang;PLZ;Ort;Strassenschluessel;Strasse;HausNr;HausNr_Zusatz\r\n"
                           "2;;12345;;;Hauptstr.;12;\r\n2;;12345;;;;;\r\n");
}

TEST_F(WeitereExportDialoge, FotosMitFrageUndGemerktemOrdner)
{
    // Both passes share this query by pointer, so it is declared outside the loop and outlives
    // each dialog.
    db::Query liste(&c);
    liste.setSql("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler order by ID");
    ASSERT_TRUE(liste.open());
    const QString ordner = dir.filePath("fotos");
    QDir().mkpath(ordner);
    // The central pass must come first. It remembers no folder, so the second pass also starts
    // with an empty field; in reverse order the stored folder would break that expectation.
    for (bool zentral : {true, false}) {
        SCOPED_TRACE(zentral);
        // Removes the photo of the previous pass, otherwise the check after the declined question
        // would find it.
        QFile::remove(ordner + "/Adler_Anna_5a.jpg");
        TFrm_FotosExportieren dlg;
        dlg.Connection = &c;
        dlg.Liste = &liste;
        dlg.IstZentral = zentral;
        dlg.FormShow();
        EXPECT_TRUE(dlg.edOutputDir->text().isEmpty());
        dlg.edOutputDir->setText(ordner);
        meldungen.clear();
        dlg.Button1->click(); // no naming choice
        EXPECT_EQ(meldungen, QStringList{"Bitte wählen Sie aus, wie die Dateinamen erzeugt werden sollen."});
        dlg.rbNamen[0]->setChecked(true);
        meldungen.clear();
        // Answering no must leave the folder without the photo; the same dialog is then started
        // again with yes.
        antworten = {util::mrNo};
        dlg.Button1->click();
        EXPECT_EQ(meldungen, QStringList{QStringLiteral("Fotos exportieren nach \"%1\"").arg(ordner)});
        EXPECT_FALSE(QFile::exists(ordner + "/Adler_Anna_5a.jpg"));
        bild(&dlg, "weitere-fotos");
        dlg.edOutputDir->setText(ordner); // showing reads the remembered folder again
        antworten = {util::mrYes};
        meldungen.clear();
        dlg.Button1->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << meldungen.join("|").toStdString();
        EXPECT_TRUE(QFile::exists(ordner + "/Adler_Anna_5a.jpg"));
        // Only the pass that is not central stores the folder.
        EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, TFrm_FotosExportieren::RegistrySchluessel(),
                                      "FotoExpVerz"),
                  zentral ? QString() : ordner);
    }
}

TEST_F(WeitereExportDialoge, NotenmappeJeModus)
{
    ASSERT_TRUE(c.execute("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (7, 2026, 1)"));
    ASSERT_TRUE(c.execute("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                          "WechselNr, Hochrechnung) values (10, 1, 7, 0, 0)"));
    TFrmExcelNotenImExpOrt dlg;
    dlg.Connection = &c;
    dlg.SJA_ID = 7;
    const struct
    {
        char modus;
        const char *titel, *gruppe, *knopf;
        bool anlegen;
    } faelle[] = {{'E', "Notenexport in Excel-Datei", "Datenexport nach", "Exportieren", false},
                  {'I', "Notenimport aus Excel-Datei", "Datenimport aus", "Importieren", true}};
    // One dialog passes through both modes, so the second pass also shows that the export captions
    // are replaced. It ends in import mode, which the rest of the test uses.
    for (const auto &f : faelle) {
        dlg.setModus(QLatin1Char(f.modus));
        dlg.setModus(QLatin1Char('X')); // other characters change nothing
        EXPECT_EQ(dlg.Modus(), QLatin1Char(f.modus));
        EXPECT_EQ(dlg.windowTitle(), f.titel);
        EXPECT_EQ(dlg.gbDatei->title(), f.gruppe);
        EXPECT_EQ(dlg.btnOK->text(), f.knopf);
        // isVisibleTo tells whether the box would appear once the dialog is shown; isVisible would
        // be false for a dialog that is not on screen.
        EXPECT_EQ(dlg.chbxAnlegen->isVisibleTo(&dlg), f.anlegen);
        bild(&dlg, f.modus == 'E' ? "weitere-notenmappe-export" : "weitere-notenmappe-import");
    }
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // an import with a row that names nobody lists it and keeps the dialog open
    SpreadsheetWorkbook wb;
    const QStringList zeile = {"Niemand", "Nie", "01.01.2014", "5a", "D", "", "2"};
    // Row index 1 leaves the first row free, and the message counts from one, so this row is
    // reported as "Zeile 2".
    for (int i = 0; i < zeile.size(); ++i)
        wb.writeText(0, 1, i, zeile.at(i));
    const QString datei = dir.filePath("n.xlsx");
    ASSERT_TRUE(wb.saveXlsx(datei));
    ui::setModalAnswerer([&](const ui::ModalRequest &) -> QVariant { return datei; });
    dlg.btnDatei->click();
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    // Right 42 alone is refused for the import, while 41 alone lets it run. The second click also
    // needs the button to be still enabled after the refusal.
    rechte = {42};
    dlg.btnOK->click();
    EXPECT_EQ(meldungen, QStringList{"Sie haben nicht das Recht, diese Funktion auszuführen."});
    rechte = {41};
    meldungen.clear();
    dlg.btnOK->click();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().contains("Zeile 2: Schüler \"Niemand, Nie\"")) << meldungen.first().toStdString();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

TEST_F(WeitereExportDialoge, NotenmappeImportStartetWaehrendDesLaufsKeinenZweiten)
{
    ASSERT_TRUE(c.execute("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (7, 2026, 1)"));
    TFrmExcelNotenImExpOrt dlg;
    dlg.Connection = &c;
    dlg.SJA_ID = 7;
    dlg.setModus(QLatin1Char('I'));
    SpreadsheetWorkbook wb;
    for (int r = 1; r <= 3; ++r) {
        const QStringList zeile = {QStringLiteral("Niemand%1").arg(r), "Nie", "01.01.2014", "5a", "D", "", "2"};
        for (int i = 0; i < zeile.size(); ++i)
            wb.writeText(0, r, i, zeile.at(i));
    }
    const QString datei = dir.filePath("n.xlsx");
    ASSERT_TRUE(wb.saveXlsx(datei));
    ui::setModalAnswerer([&](const ui::ModalRequest &) -> QVariant { return datei; });
    dlg.btnDatei->click();
    ASSERT_TRUE(dlg.btnOK->isEnabled());
    // The second click of a double click arrives while the run processes its window messages.
    bool knopfWaehrendDesLaufs = true;
    // The timer is queued before the click and can fire only when events are processed, which here
    // happens inside the import started below.
    QTimer::singleShot(0, &dlg, [&] {
        knopfWaehrendDesLaufs = dlg.btnOK->isEnabled();
        // click() on a disabled button does nothing, so this must not start another import.
        dlg.btnOK->click();
    });
    dlg.btnOK->click();
    EXPECT_FALSE(knopfWaehrendDesLaufs);
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    // One run reports all its rejected rows in one message; a second run would add another.
    ASSERT_EQ(meldungen.size(), 1) << meldungen.join("\n").toStdString();
    EXPECT_TRUE(meldungen.first().startsWith("Folgende Zeilen wurden nicht übernommen")) << meldungen.first().toStdString();
    // Even with rows rejected, the run must not leave a transaction open on the shared connection.
    EXPECT_FALSE(c.inTransaction());
}

TEST_F(WeitereExportDialoge, Selbstauskunft)
{
    // Only the path is built here; the directory is created later, so that the stored folder can
    // first be tested as missing.
    const QString ordner = dir.filePath("isa");
    TFrm_InformationelleSELBstauskunft dlg;
    dlg.SchuelerName = "Adler, Anna";
    dlg.Schueler_ID = 1;
    dlg.Connection = &c;
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle(), "Informationelle Selbstauskunft für \"Adler, Anna\" erstellen");
    EXPECT_FALSE(dlg.btnStArt->isEnabled());
    // a remembered folder that is gone is not preset
    util::RegWriteString(util::RegRoot::CurrentUser, "Software\\Tessil2000", "AusgabeverzeichnisISA", ordner);
    dlg.FormShow();
    EXPECT_TRUE(dlg.edOutputDir->text().isEmpty());
    QDir().mkpath(ordner);
    // The stored value is unchanged since the last call; only the directory now exists, which is
    // enough to preset it and enable the button.
    dlg.FormShow();
    EXPECT_EQ(dlg.edOutputDir->text(), ordner);
    EXPECT_TRUE(dlg.btnStArt->isEnabled());
    bild(&dlg, "weitere-selbstauskunft");
    rechte = {42};
    dlg.btnStArt->click();
    EXPECT_EQ(meldungen, QStringList{"Sie haben nicht das Recht, diese Funktion auszuführen."});
    // Here -1 alone is sufficient, whereas 42 was refused just before.
    rechte = {-1};
    meldungen.clear();
    dlg.btnStArt->click();
    // The pupil's name goes into the file name as it is, including the comma and the blank.
    const QString datei = QDir(ordner).filePath("Informationelle_Selbstauskunft_Adler, Anna.xlsx");
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Fertig...Die Daten wurden in der Datei \"%1\" gespeichert").arg(datei)});
    EXPECT_TRUE(QFile::exists(datei));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The button follows the text of the field, so emptying it disables the start again even after
    // a successful run.
    dlg.edOutputDir->clear();
    EXPECT_FALSE(dlg.btnStArt->isEnabled());
}

} // namespace weitereexportdialoge_test
