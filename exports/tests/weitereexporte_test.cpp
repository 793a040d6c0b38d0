// The further-exports dialog on a small school of both database kinds, with the student statuses
// and the Unicode table from the in-process ovrak-server over HTTPS: the first opening, the stored
// settings (a class "3/4" among them), the checks of the three pages, exports of each kind with and
// without initial passwords (archives read by 7z, files by python3's csv module), the overwrite
// question, the archive-password dialog and missing rights.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/platform/archivkennwortdialog.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/platform/weitereexportedialog.h"
#include "exports/platform/zugangsdaten.h"
#include "exports/programmes/programmdialoge.h"
#include "exports/tests/plattformschule.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"

namespace weitereexportetest {

using namespace plattformschule;

// One server for the suite: the status catalogue and the Unicode table over HTTPS.
struct KatalogServer
{
    // Members are destroyed in reverse order, so the server, declared first, goes last, after the
    // client that holds its address and the tables.
    test::TestServer server;
    rest::TTessilRESTHandler client;
    rest::TDM_REST tabellen;
    // Empty means the server is ready. The ASSERT macros cannot be used in a constructor, so the
    // reason of a failure is kept here and SetUp of each test fails with it.
    QString fehler;

    // Each step needs the one before: start the server, create the schema, point the client at it,
    // fetch the status table. The Unicode table is not fetched here; dialog() hands it over as it
    // is, together with the client.
    KatalogServer()
    {
        if (!server.start(&fehler))
            return;
        // The schema name in this path has to match FSchema below. A missing reply is tested
        // before the status, because there is no status to read then.
        auto res = server.rootClient()->Post("/api/schema/root/create/weitere",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        if (!res || res->status != 200) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        // Certificate file and port belong to the server just started, so both are read from it at
        // run time and set before the first request, KatalogdatenHolen.
        client.AddTrustedCaFile(server.server().certificateFile());
        client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        client.FSchema = QStringLiteral("weitere");
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
        if (!client.KatalogdatenHolen(QStringLiteral("SchuelerStatus"), *tabellen.mtblSchuelerStatus))
            fehler = client.FFehlerMeldungen.join(QLatin1Char('\n'));
    }
};

class WeitereExporte : public Schule
{
protected:
    // Started once and shared by the tests of the suite, so a change that one test made to its
    // tables would reach the tests after it.
    static inline std::unique_ptr<KatalogServer> s_server;

    static void SetUpTestSuite() { s_server = std::make_unique<KatalogServer>(); }
    static void TearDownTestSuite()
    {
        // This function hides the one of the same name in Schule, so googletest calls only this
        // one and the base teardown has to be called from here.
        s_server.reset();
        Schule::TearDownTestSuite();
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs; it
        // therefore has to work even when no handler was set.
        ASSERT_TRUE(s_server->fehler.isEmpty()) << s_server->fehler.toStdString();
        Schule::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the lines below would go on without a school.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(ordner.isValid());
        // User settings in INI format go below the temporary folder. googletest makes a new
        // fixture for each test, so no test finds keys stored by an earlier one.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           ordner.filePath(QStringLiteral("registry")));
        // The function reads rechte when it is called, not now, so a test takes the rights away
        // just by setting the field.
        SetZugangsdatenRechtePruefung([this] { return rechte; });
        programme::SetRechtPruefung([] { return true; });
        // Each text is recorded. A box that offers Yes is answered according to ja, any other with
        // OK, so a test proves silence by an empty meldungen.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen << text;
            return buttons & util::mbYes ? (ja ? util::mrYes : util::mrNo) : util::mrOk;
        });
        // Plays the user of the archive-password dialog: both fields are filled and OK is clicked.
        // The dialog's own result is returned, so a password pair it refuses is not reported as
        // accepted. Any other modal dialog is cancelled.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrmArchivKennwort *>(r.dialog)) {
                ++kennwortDialoge;
                d->edPW1->setText(kennwort1);
                d->edPW2->setText(kennwort2);
                d->btnOK->click();
                return d->result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // Some of these handlers hold the address of this fixture, so they are removed before it
        // is destroyed; a later call would otherwise reach a dead object.
        ui::setModalAnswerer({});
        util::SetMessageDialogHandler({});
        programme::SetRechtPruefung({});
        SetZugangsdatenRechtePruefung({});
    }

    // Builds a new dialog for one kind of platform. The fields are filled before FormShow, which
    // stands for the opening; a second call in the same test therefore shows what a reopened
    // dialog takes from the stored settings.
    std::unique_ptr<TFrmWeitereExporte> dialog(TLernplattformArt art)
    {
        auto d = std::make_unique<TFrmWeitereExporte>(c());
        d->SetLernplattformArt(art);
        d->SJA_ID = 11;
        d->Schulnr = 123456;
        d->DBFormat = QStringLiteral("SQLITE");
        d->StatusTabelle = s_server->tabellen.mtblSchuelerStatus;
        d->RestClient = &s_server->client;
        d->UnicodeTabelle = s_server->tabellen.mtblUnicodeUmwandlung;
        d->FormShow();
        return d;
    }
    // The texts come in the order of the list, so the expected lists in the tests have to follow
    // that order too.
    static QStringList angehakt(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                out << l->item(i)->text();
        return out;
    }
    // Sets every row, not only the named ones: rows missing from texte are unticked, an empty list
    // clears them all, and a text that is not in the list has no effect.
    static void haken(QListWidget *l, const QStringList &texte)
    {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(texte.contains(l->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    QString pfad(const QString &name) const { return ordner.filePath(name); }
    // The files of the folder (not the registry store).
    QStringList dateien() const { return QDir(ordner.path()).entryList(QDir::Files, QDir::Name); }

    // Deleted with its content when the fixture is destroyed. Export files lie directly in it,
    // while settings and unpacked archives go to subfolders that dateien() does not list.
    QTemporaryDir ordner;
    QStringList meldungen;
    // The answer to every yes/no question; a test may change it between two clicks.
    bool ja = true;
    bool rechte = true;
    // Equal by default, so the password dialog accepts them. Tests change one of them to provoke a
    // refusal.
    QString kennwort1 = QStringLiteral("Geheim 7!"), kennwort2 = QStringLiteral("Geheim 7!");
    // Counts the openings of the password dialog, also those that end in a refusal.
    int kennwortDialoge = 0;
};

TEST_P(WeitereExporte, FirstOpeningWithoutStoredKey)
{
    auto d = dialog(lpIServ);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Datenexport für IServ"));
    EXPECT_EQ(d->pcExporte->currentIndex(), 0);
    // isHidden looks at the widget's own hide state, so the check works although the dialog is not
    // on the screen.
    EXPECT_FALSE(d->chbxIServKopfzeile->isHidden());
    EXPECT_EQ(d->lcbxIServ->currentText(), QStringLiteral("IServ Schule"));
    // Classes with active, new or external students of the term; statuses below 8.
    EXPECT_EQ(angehakt(d->clbxKlassen), (QStringList{"3/4", "5a", "6b"}));
    EXPECT_EQ(angehakt(d->clbxStatus), QStringList{QStringLiteral("Aktiv")});
    EXPECT_GE(d->clbxStatus->count(), 5);
    EXPECT_TRUE(d->rbtnIServLeer->isChecked());
    EXPECT_FALSE(d->edIServZeichen->isEnabled());
    // No ID button is chosen at first. The export further down still works and writes the bare
    // number, "1" for Anna.
    EXPECT_FALSE(d->rbIServNurID->isChecked() || d->rbIServIDSchulnr->isChecked());
    // The list holds status numbers, not names: the ticked "Aktiv" is status 2.
    EXPECT_EQ(d->StatusListeHolen(), QStringLiteral("2"));
    // All classes are ticked, which gives an empty list and not "3,1,2". Empty stands for no limit
    // on classes, as the rows of 5a and 6b in the export show.
    EXPECT_EQ(d->KlassenIDListeHolen(), QString());

    // The IServ export uses plain IDs.
    ins(QStringLiteral("update SchuelerLernplattform set LernplattformID=3 where LernplattformID=1"));
    // The update above moved the consent rows from platform 1 to platform 3, the catalogue entry
    // this dialog selects for IServ. Under 1 the export would not find them.
    d->chbxIServKlassen->setChecked(true);
    d->edIServSchuelerDatei->setText(pfad(QStringLiteral("iserv.csv")));
    d->btnIServExpS->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(d->lblErgebnis->text(), QStringLiteral("Schülerdaten exportiert"));
    EXPECT_FALSE(d->lblErgebnis->isHidden());
    // Not ticked: Windows-1252.
    const Zeilen z = perPython(pfad(QStringLiteral("iserv.csv")), ";", "cp1252");
    ASSERT_FALSE(z.isEmpty());
    // The letters "Ä" and "Ç" prove the encoding: in a UTF-8 file read as cp1252 each would turn
    // into two characters and the row would not match.
    EXPECT_TRUE(z.contains(QStringList{"2", "Jo Änn", "Çelik", "6b", ""}));
    // The header option is off, so the first row is already a person. "D 5a" is the subject
    // followed by the class, the order of the name parts when nothing was changed.
    EXPECT_EQ(z.first(), (QStringList{"1", "Anna", "Berg", "5a", "D 5a"}));
}

TEST_P(WeitereExporte, SettingsStoredAndReadBackWithClassThreeSlashFour)
{
    {
        // The block destroys this dialog before the settings are looked at, so the checks below
        // cannot see values that live only in its widgets.
        auto d = dialog(lpIServ);
        haken(d->clbxKlassen, {QStringLiteral("3/4"), QStringLiteral("6b")});
        d->chbxIServKopfzeile->setChecked(true);
        // The two boxes list their entries in different order: index 1 is "Klasse/Stufe" in the
        // first but the subject in the second. The parts therefore differ here although both
        // indexes are 1.
        d->cbIServTeil1->setCurrentIndex(1);
        d->cbIServTeil2->setCurrentIndex(1);
        d->edIServTeil3->setText(QStringLiteral("2026"));
        d->rbIServIDSchulnr->click();
        d->edIServLehrerDatei->setText(pfad(QStringLiteral("l.csv")));
        // No window is closed in this test, so the close handler is called by hand before the
        // stored values are read.
        EXPECT_TRUE(d->FormCloseQuery());
    }
    {
        std::unique_ptr<QSettings> s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->beginGroup(util::RegGroupPath(*s, TFrmWeitereExporte::RegistrySchluessel(lpIServ)));
        EXPECT_TRUE(s->childGroups().isEmpty()); // "3/4" is a value, not a key "3"
        // QSettings takes "/" in a key as a group separator. The name of a class has to pass
        // through RegEncodeValueName for reading as for writing, or "3/4" would become value "4"
        // in group "3".
        EXPECT_EQ(s->value(util::RegEncodeValueName(QStringLiteral("3/4"))).toString(),
                  QStringLiteral("3/4"));
        EXPECT_FALSE(s->contains(QStringLiteral("Schülerdatei"))); // empty: not written
        // The ID choice is stored as a number; the button with the school number, clicked above,
        // gives 1.
        EXPECT_EQ(s->value(QStringLiteral("IDVerfahren")).toInt(), 1);
        // A key whose "Teil2" is missing.
        s->remove(QStringLiteral("Teil2"));
    }
    // The QSettings object is gone by now, and its destructor has written the removal of "Teil2",
    // so this dialog opens on the changed key.
    auto d = dialog(lpIServ);
    EXPECT_EQ(angehakt(d->clbxKlassen), (QStringList{"3/4", "6b"}));
    EXPECT_TRUE(d->chbxIServKopfzeile->isChecked());
    EXPECT_EQ(d->cbIServTeil1->currentText(), QStringLiteral("Klasse/Stufe"));
    // With its value missing, the second box falls back to its default "Klasse/Stufe" and not to
    // the subject chosen before. Both boxes then show the same text; opening does not object to
    // that.
    EXPECT_EQ(d->cbIServTeil2->currentText(), QStringLiteral("Klasse/Stufe"));
    EXPECT_EQ(d->edIServTeil3->text(), QStringLiteral("2026"));
    EXPECT_TRUE(d->rbIServIDSchulnr->isChecked());
    EXPECT_EQ(d->edIServLehrerDatei->text(), pfad(QStringLiteral("l.csv")));
    // IDs in the order of the list: class 3/4 has ID 3 and stands before 6b with ID 2.
    EXPECT_EQ(d->KlassenIDListeHolen(), QStringLiteral("3,2"));
    // Unticking every status exports status 2; the context menu ticks, clears and inverts.
    haken(d->clbxStatus, {});
    EXPECT_EQ(d->StatusListeHolen(), QStringLiteral("2"));
    d->mniSelAll->trigger();
    // With every class ticked the list is empty again, as after the first opening.
    EXPECT_EQ(d->KlassenIDListeHolen(), QString());
    d->mniUnselAll->trigger();
    EXPECT_TRUE(angehakt(d->clbxKlassen).isEmpty());
    haken(d->clbxKlassen, {QStringLiteral("5a")});
    // Only 5a was ticked, so inverting leaves the other two classes.
    d->minToggelSel->trigger();
    EXPECT_EQ(angehakt(d->clbxKlassen), (QStringList{"3/4", "6b"}));
    EXPECT_TRUE(d->FormCloseQuery());
    // No School Data Sync key yet: "Fach/Kurs" and "Klasse/Stufe", "," as CSV separator.
    auto sds = dialog(lpTeams);
    // Each platform kind has its own key. The "Klasse/Stufe" stored for IServ as first part does
    // not show up here.
    EXPECT_EQ(sds->cbTeamsTeil1->currentText(), QStringLiteral("Fach/Kurs"));
    EXPECT_EQ(sds->cbTeamsTeil2->currentText(), QStringLiteral("Klasse/Stufe"));
    EXPECT_EQ(sds->edTeamsCSVTrenner->text(), QStringLiteral(","));
}

TEST_P(WeitereExporte, ChecksOfThePages)
{
    // One refused click. vorher spoils a fresh dialog in one respect, klick starts the action, and
    // meldung is the one text expected.
    struct Fall
    {
        // Only names the case in the output of a failed check.
        const char *name;
        TLernplattformArt art;
        std::function<void(TFrmWeitereExporte &)> vorher;
        // The cases call the click handler itself. QPushButton::click does nothing on a disabled
        // button, so the check inside the handler might never run that way.
        std::function<void(TFrmWeitereExporte &)> klick;
        const char *meldung;
    };
    const auto keine = [](TFrmWeitereExporte &d) { d.lcbxIServ->setCurrentIndex(-1); };
    const Fall faelle[] = {
        {"keine Plattform", lpIServ, keine, [](TFrmWeitereExporte &d) { d.btnIServExpSClick(); },
         "Bitte geben Sie an, wie Sie \"Iserv\" in der Liste der Lernplattformen benannt haben."},
        {"keine Datei", lpIServ, [](TFrmWeitereExporte &) {},
         [](TFrmWeitereExporte &d) { d.btnIservExpLClick(); }, "Keine Exportdatei definiert"},
        {"gleiche Teile", lpIServ,
         [&](TFrmWeitereExporte &d) {
             // A file has to be named first, since without one the click ends with "Keine
             // Exportdatei definiert". Index 1 of the second box is the subject, which the first
             // box shows by default, so both parts are equal.
             d.edIServSchuelerDatei->setText(pfad(QStringLiteral("x.csv")));
             d.cbIServTeil2->setCurrentIndex(1);
         },
         [](TFrmWeitereExporte &d) { d.btnIServExpSClick(); },
         "Die Bezeichnungen der Unterrichtsgruppen dürfen nicht identisch sein"},
        {"leeres Trennzeichen", lpIServ,
         [&](TFrmWeitereExporte &d) {
             // The file is set to get past the file check. The button for a separator of one's own
             // is then chosen while its text field stays empty.
             d.edIServSchuelerDatei->setText(pfad(QStringLiteral("x.csv")));
             d.rbtnIServZeichen->setChecked(true);
         },
         [](TFrmWeitereExporte &d) { d.btnIServExpSClick(); }, "Bitte geben Sie ein Trennzeichen ein"},
        {"LMS ohne Plattform", lpPellagoLMS,
         [](TFrmWeitereExporte &d) { d.lcbxPellago->setCurrentIndex(-1); },
         [](TFrmWeitereExporte &d) { d.btnPellagoBenutzerErzeugenClick(); },
         "Bitte geben Sie an, wie Sie \"Pellago LMS \" in der Liste der Lernplattformen benannt haben."},
        {"LMS ohne Personen", lpPellagoLMS, [](TFrmWeitereExporte &) {},
         [](TFrmWeitereExporte &d) { d.btnPellagoExportClick(); },
         "Bitte geben Sie an, ob Schüler- und/oder Lehrerdaten exportiert werden sollen."},
        {"LMS ohne Datei", lpPellagoLMS, [](TFrmWeitereExporte &d) { d.chbxPellagoLehrer->setChecked(true); },
         [](TFrmWeitereExporte &d) { d.btnPellagoExportClick(); }, "Keine Exportdatei definiert"},
        {"SDS ohne Plattform", lpTeams, [](TFrmWeitereExporte &d) { d.lcbxTeams->setCurrentIndex(-1); },
         [](TFrmWeitereExporte &d) { d.btnTeamsExpClick(); },
         "Bitte geben Sie an, wie Sie \"SDS (MNS-Pro)\" in der Liste der Lernplattformen benannt haben."},
        {"SDS ohne Verzeichnis", lpTeams, [](TFrmWeitereExporte &) {},
         [](TFrmWeitereExporte &d) { d.btnTeamsExpClick(); }, "Kein Exportverzeichnis definiert"},
    };
    // The dialog is made anew for each case, but meldungen belongs to the fixture and has to be
    // emptied, because the comparison below takes the whole list.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        meldungen.clear();
        auto d = dialog(f.art);
        f.vorher(*d);
        f.klick(*d);
        // The whole list is compared, so a second message after the first would fail too: a
        // handler has to stop at the check that refuses.
        EXPECT_EQ(meldungen, QStringList{QString::fromUtf8(f.meldung)});
        // A refused click must not have made credentials on the way, neither for an export nor for
        // the generate button.
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 0);
    }
    // Checked once for all cases. The settings do not disturb it, as they lie in a subfolder.
    EXPECT_TRUE(dateien().isEmpty()) << dateien().join(QLatin1Char(' ')).toStdString();
}

TEST_P(WeitereExporte, TwoIServExportsUseTheOptionsOfEachClick)
{
    // The consent rows of the sample teachers belong to platform 1, IServ is platform 3. Without
    // the move the export would find no teacher.
    ins(QStringLiteral("update LehrerLernplattform set LernplattformID=3 where LernplattformID=1"));
    auto d = dialog(lpIServ);
    d->edIServLehrerDatei->setText(pfad(QStringLiteral("lehrer.csv")));
    d->chbxIServKlassen->setChecked(true);
    d->chbxIServKurse->setChecked(true);
    d->btnIservExpL->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    // Column 5 joins the groups with ";": the course AG1 of grade 05 and the subject D in class
    // 5a. value() gives an empty text for a missing row or column, so a short file fails the check
    // and does not crash.
    EXPECT_EQ(perPython(pfad(QStringLiteral("lehrer.csv"))).value(0).value(5), QStringLiteral("AG1 05;D 5a"));
    // The same dialog goes on with other options, so anything kept from the first click would show
    // in the second file.
    d->chbxIServKurse->setChecked(false);
    d->cbIServTeil1->setCurrentIndex(1);
    d->cbIServTeil2->setCurrentIndex(1);
    d->rbtnIServZeichen->setChecked(true);
    d->edIServZeichen->setText(QStringLiteral("-"));
    d->rbIServIDSchulnr->click();
    d->chbxIServSuffixL->setChecked(true);
    d->btnIservExpL->click();
    const Zeilen z = perPython(pfad(QStringLiteral("lehrer.csv")));
    // The second export goes to the same file name. One row means that it replaced the first
    // content and did not append to it.
    ASSERT_EQ(z.size(), 1);
    // "123456-1-L" is school number, teacher ID and the teacher suffix. "5a-D" shows class before
    // subject, joined by the chosen "-", and the course is gone.
    EXPECT_EQ(z.at(0), (QStringList{"123456-1-L", "Lea", "Lehrer1", "MEY", "5a", "5a-D"}));
    EXPECT_EQ(d->lblErgebnis->text(), QStringLiteral("Lehrerdaten exportiert"));
    // Nobody with consent: the warning, no file.
    ins(QStringLiteral("update LehrerLernplattform set EinwilligungNutzung=0"));
    // A new file name is needed here, because lehrer.csv still exists from the exports before.
    d->edIServLehrerDatei->setText(pfad(QStringLiteral("leer.csv")));
    d->btnIservExpL->click();
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Keine Lehrerdaten exportiert, bitte prüfen Sie die Zustimmungen "
                                         "zu IServ bei den Lehrkräften.")});
    EXPECT_FALSE(QFile::exists(pfad(QStringLiteral("leer.csv"))));
}

TEST_P(WeitereExporte, PellagoLmsPlainAndWithPasswordsInAnArchive)
{
    auto d = dialog(lpPellagoLMS);
    EXPECT_EQ(d->lcbxPellago->currentText(), QStringLiteral("Pellago LMS Schule"));
    d->chbxPellagoSchueler->setChecked(true);
    d->chbxPellagoLehrer->setChecked(true);
    const QString datei = pfad(QStringLiteral("lms.csv"));
    d->edPellagoDatei->setText(datei);
    // Without the choice: the credentials are made, the file is plain with an empty password column.
    d->btnPellagoExport->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(kennwortDialoge, 0);
    // The letter tells teacher (L) from student (S), the number is the person's ID. S8 is missing
    // because only status 2 is ticked; it belongs to status 0.
    EXPECT_EQ(mitZugang(1), (QStringList{"L1", "L2", "S1", "S2", "S3", "S7"}));
    Zeilen z = perPython(datei);
    ASSERT_EQ(z.size(), 7); // header, four students, the teacher for export
    // Column 5 holds the initial password; mid(1) leaves out the header, whose title there is not
    // empty.
    for (const QStringList &r : z.mid(1))
        EXPECT_EQ(r.value(5), QString());
    EXPECT_FALSE(d->BenutzernamenHolen);
    // The plain file has to go, otherwise the file list below would show it beside the archive.
    QFile::remove(datei);

    // With the choice: the password asked, the file only inside the archive.
    d->chbxPellagoKennwort->setChecked(true);
    d->btnPellagoExport->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    // One export asks for the password once.
    EXPECT_EQ(kennwortDialoge, 1);
    // ".zip" is added to the whole file name, so "lms.csv" becomes "lms.csv.zip".
    EXPECT_EQ(d->LetztesArchiv, datei + QStringLiteral(".zip"));
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("lms.csv.zip")});
    // The mask keeps only the read bits of group and others, and none may be set: the archive is
    // readable by its owner alone.
    EXPECT_EQ(QFile::permissions(d->LetztesArchiv) & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    // With -slt 7z lists the properties of each entry, among them the method, which names the
    // encryption.
    const QString liste = sieben(
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-pGeheim 7!"), d->LetztesArchiv});
    EXPECT_TRUE(liste.contains(QStringLiteral("AES-256"))) << liste.toStdString();
    // Starts at -1, so that a call which never sets the code does not pass as success.
    int rc = -1;
    sieben({QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-pGeheim 7!"),
            QStringLiteral("-o") + pfad(QStringLiteral("aus")), d->LetztesArchiv},
           &rc);
    ASSERT_EQ(rc, 0);
    z = perPython(pfad(QStringLiteral("aus/lms.csv")));
    ASSERT_EQ(z.size(), 7);
    // The password is read from the database through Anna's own link, so the file is compared with
    // what was really stored for her and not just with any password.
    const QString anna =
        wert(QStringLiteral("select C.Initialkennwort from CredentialsLernplattformen C join "
                            "SchuelerLernplattform P on P.CredentialID=C.ID where P.SchuelerID=1 "
                            "and P.LernplattformID=1"))
            .toString();
    bool gefunden = false;
    // Every person needs a password, but only Anna's is compared. Column 2 is the first name.
    for (const QStringList &r : z.mid(1)) {
        EXPECT_FALSE(r.value(5).isEmpty());
        gefunden = gefunden || (r.value(2) == QLatin1String("Anna") && r.value(5) == anna);
    }
    EXPECT_TRUE(gefunden);
    // A wrong password opens nothing; a refused password dialog exports nothing.
    sieben({QStringLiteral("t"), QStringLiteral("-pfalsch"), d->LetztesArchiv}, &rc);
    EXPECT_NE(rc, 0);
    // The archive is removed before the refusals, so that its absence at the end proves that
    // neither click wrote one.
    QFile::remove(d->LetztesArchiv);
    kennwort2 = QStringLiteral("anders");
    d->btnPellagoExport->click();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Die beiden Kennworte sind nicht identisch")});
    // Now the first password is empty and the second is still "anders". The message about the
    // empty one comes although the two differ as well, so emptiness is checked first.
    kennwort1.clear();
    meldungen.clear();
    d->btnPellagoExport->click();
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Bitte geben Sie ein Kennwort für die Verschlüsselung ein")});
    // Both names are checked, since a refusal must not fall back to a plain file with passwords.
    EXPECT_FALSE(QFile::exists(datei + QStringLiteral(".zip")));
    EXPECT_FALSE(QFile::exists(datei));
}

TEST_P(WeitereExporte, OverwriteQuestionClearsAndMakesAnew)
{
    auto d = dialog(lpPellagoLMS);
    d->btnPellagoBenutzerErzeugen->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    const QStringList vorher = mitZugang(1);
    EXPECT_EQ(vorher, (QStringList{"L1", "L2", "S1", "S2", "S3", "S7"}));
    // Student 2 is the one in class 6b. The ID of the credential tells whether it was replaced,
    // even if the new user name were the same.
    const QString alt =
        wert(QStringLiteral("select CredentialID from SchuelerLernplattform where SchuelerID=2 and "
                            "LernplattformID=1"))
            .toString();
    d->chbxPellagoUeberschreiben->setChecked(true);
    // The question is answered with No first: it has to appear exactly once, and the link must
    // stay as it was.
    ja = false;
    d->btnPellagoBenutzerErzeugen->click();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().endsWith(QStringLiteral("\r\nTrotzdem fortfahren?")));
    EXPECT_EQ(wert(QStringLiteral("select CredentialID from SchuelerLernplattform where SchuelerID=2 and "
                                  "LernplattformID=1"))
                  .toString(),
              alt);
    ja = true;
    // Only 6b stays ticked, which limits the clearing and the new run for students; teachers
    // belong to no class and are always included.
    haken(d->clbxKlassen, {QStringLiteral("6b")});
    d->btnPellagoBenutzerErzeugen->click();
    // The 6b student and the teachers get new credentials, the others keep theirs.
    EXPECT_NE(wert(QStringLiteral("select CredentialID from SchuelerLernplattform where SchuelerID=2 and "
                                  "LernplattformID=1"))
                  .toString(),
              alt);
    EXPECT_EQ(mitZugang(1), vorher);
    // Three credentials are cleared (S2, L1, L2) and three made, so 6 - 3 + 3 is 6 again. Old rows
    // left behind would give 9.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 6);
}

TEST_P(WeitereExporte, SchoolDataSyncPlainArchiveAndCourseSections)
{
    auto d = dialog(lpTeams);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Datenexport für SDS (MNS-Pro)"));
    EXPECT_EQ(d->lcbxTeams->currentText(), QStringLiteral("SDS Teams"));
    EXPECT_TRUE(d->btnTeamsExp->isEnabled());
    EXPECT_TRUE(d->btnTeamsBenutzerErzeugen->isEnabled());
    EXPECT_EQ(d->edTeamsZeichenBenutzer->text(), QStringLiteral("100"));
    d->edTeamsZeichenKennwort->setText(QStringLiteral("zwölf")); // no number: 8
    // Joins the parts of the user name, which gives "anna_berg" below.
    d->edTeamsTrennzeichenName->setText(QStringLiteral("_"));
    d->edTeamsVerzeichnis->setText(ordner.path());
    d->chbxTeamsKlassen->setChecked(true);
    d->chbxTeamsKurse->setChecked(true);
    d->btnTeamsExp->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(d->lblErgebnis->text(), QStringLiteral("Daten exportiert"));
    const auto lies = [&](const char *name) { return perPython(pfad(QString::fromLatin1(name)), ","); };
    // The section names of section.csv.
    const auto sektionen = [&] {
        QStringList n;
        for (const QStringList &r : lies("section.csv"))
            n << r.value(2);
        return n;
    };
    Zeilen schueler = lies("student.csv");
    ASSERT_GE(schueler.size(), 5);
    // Columns 2 and 3 are user name and password. The password stays empty because its export was
    // not chosen.
    EXPECT_EQ(schueler.at(1).mid(2, 2), (QStringList{"anna_berg", ""}));
    // The export saves its user name options as JSON in the record of platform 2. The text "zwölf"
    // is no number, so length 8 is stored.
    EXPECT_EQ(wert(QStringLiteral("select Konfiguration from Lernplattformen where ID=2"))
                  .toString()
                  .contains(QStringLiteral("\"KennwortLaenge\":8")),
              true);
    EXPECT_TRUE(sektionen().contains(QStringLiteral("AG1 05")));
    // Courses unticked: no course sections, although the last export of this dialog had them.
    d->chbxTeamsKurse->setChecked(false);
    d->btnTeamsExp->click();
    EXPECT_FALSE(sektionen().contains(QStringLiteral("AG1 05")));
    EXPECT_TRUE(sektionen().contains(QStringLiteral("D 5a")));

    // With the choice: the six files only in "SDS_Export_<Schulnr>.zip", passwords in them.
    const QStringList plain = dateien();
    d->chbxTeamsKennwort->setChecked(true);
    d->btnTeamsExp->click();
    ASSERT_TRUE(meldungen.isEmpty()) << meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(d->LetztesArchiv, pfad(QStringLiteral("SDS_Export_123456.zip")));
    QStringList erwartet = plain + QStringList{QStringLiteral("SDS_Export_123456.zip")};
    // dateien() returns its names sorted, so the expected list has to be sorted before the
    // comparison.
    erwartet.sort();
    EXPECT_EQ(dateien(), erwartet);
    const QString liste = sieben(
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-pGeheim 7!"), d->LetztesArchiv});
    // The listing names the method once for each entry, so a count of 6 means that all six files
    // are encrypted.
    EXPECT_EQ(liste.count(QStringLiteral("AES-256")), 6) << liste.toStdString();
    int rc = -1;
    sieben({QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-pGeheim 7!"),
            QStringLiteral("-o") + pfad(QStringLiteral("aus")), d->LetztesArchiv},
           &rc);
    ASSERT_EQ(rc, 0);
    schueler = perPython(pfad(QStringLiteral("aus/student.csv")), ",");
    ASSERT_GE(schueler.size(), 5);
    // Row 0 is the header. The length 8 is the one that replaced the unusable "zwölf".
    EXPECT_EQ(schueler.at(1).value(3).size(), 8);
    EXPECT_EQ(perPython(pfad(QStringLiteral("aus/teacher.csv")), ",").value(1).value(3).size(), 8);
}

TEST_P(WeitereExporte, WithoutRightsTwelveAndNinetyTwoTheButtonsAndTheChoiceAreDisabled)
{
    // Anna is the only person with a credential, so any other one found later was made without the
    // right.
    ins(QStringLiteral(
        "insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, Initialkennwort) "
        "values (70, 1, 'anna.berg', 'Alt1')"));
    ins(QStringLiteral(
        "update SchuelerLernplattform set CredentialID=70 where SchuelerID=1 and LernplattformID=1"));
    // Set before the dialogs are made, because the state of the buttons is checked right after the
    // opening.
    rechte = false;
    auto lms = dialog(lpPellagoLMS);
    EXPECT_FALSE(lms->btnPellagoBenutzerErzeugen->isEnabled());
    EXPECT_FALSE(lms->chbxPellagoKennwort->isEnabled());
    EXPECT_FALSE(lms->chbxPellagoUeberschreiben->isEnabled());
    auto sds = dialog(lpTeams);
    EXPECT_FALSE(sds->btnTeamsBenutzerErzeugen->isEnabled());
    EXPECT_FALSE(sds->chbxTeamsKennwort->isEnabled());
    // The right concerns credentials only; the export itself stays possible.
    EXPECT_TRUE(sds->btnTeamsExp->isEnabled());
    // A stored choice does not pass; the export takes the stored credential and makes none.
    lms->chbxPellagoKennwort->setChecked(true);
    // setChecked also works on the disabled box, so the tick set above stands for a choice stored
    // while the rights were still there.
    lms->chbxPellagoSchueler->setChecked(true);
    lms->edPellagoDatei->setText(pfad(QStringLiteral("lms.csv")));
    lms->btnPellagoExport->click();
    EXPECT_EQ(kennwortDialoge, 0);
    EXPECT_EQ(mitZugang(1), QStringList{QStringLiteral("S1")});
    const Zeilen z = perPython(pfad(QStringLiteral("lms.csv")));
    // Header and Anna. Persons without a credential are left out, since none may be made for them.
    ASSERT_EQ(z.size(), 2);
    EXPECT_EQ(z.at(1).value(0), QStringLiteral("anna.berg"));
    // The stored password is "Alt1", but the file must not show it without the right.
    EXPECT_EQ(z.at(1).value(5), QString());
    // The generate button, called all the same, is refused.
    lms->btnPellagoBenutzerErzeugenClick();
    // The handler was called directly because the button is disabled. It checks the right once
    // more and does not rely on the state of the button.
    EXPECT_EQ(meldungen, QStringList{ZugangsdatenKeinRechtText()});
    EXPECT_EQ(mitZugang(1), QStringList{QStringLiteral("S1")});
}

TEST_P(WeitereExporte, RenamedCatalogueEntryLeavesTheLookupEmpty)
{
    ins(QStringLiteral("update Lernplattformen set Bezeichnung='Schulserver' where ID=3"));
    auto d = dialog(lpIServ);
    // The entry is found by its name. If none fits, nothing is selected, and a click then asks for
    // the platform as in "keine Plattform" above.
    EXPECT_EQ(d->lcbxIServ->currentIndex(), -1);
    // The renamed entry can still be chosen by hand from the list.
    EXPECT_EQ(d->lcbxIServ->count(), 3);
}

// Beside the backstage menu (600 px of a 1366 px screen) each page shows its whole width; the user
// name options of the SDS page had reached past the right edge, cut off without a scroll bar, with
// the folder button and the "Export starten" button's right part.
TEST_P(WeitereExporte, EachPageFitsBesideTheBackstageMenu)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the layout does not depend on the database";
    // Screen less menu and a margin of 8: 1366 - 600 - 8 gives 758 pixels.
    const int breite = 1366 - 600 - 8;
    for (const TLernplattformArt art : {lpIServ, lpPellagoLMS, lpTeams}) {
        SCOPED_TRACE(int(art));
        auto d = dialog(art);
        d->resize(breite, 700);
        d->show();
        // The layouts place the widgets while these events are handled; positions read earlier
        // would not be the final ones.
        QApplication::processEvents();
        // resize() cannot go below the minimum size of the window, so a page whose layout needs
        // more room shows itself here.
        EXPECT_LE(d->width(), breite);
        for (const QWidget *w : d->pcExporte->currentWidget()->findChildren<QWidget *>()) {
            // Options that this platform kind hides have no valid place in the layout and are left
            // out.
            if (!w->isVisibleTo(d.get()))
                continue;
            // A nested widget has its position relative to its parent, so it is converted to the
            // coordinates of the dialog first.
            const QRect r(w->mapTo(d.get(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), d->width())
                << w->objectName().toStdString() << " " << w->metaObject()->className();
        }
    }
}

// The three pages and the archive-password dialog for review when TESSIL_UI_SCREENSHOTS names a folder.
TEST_P(WeitereExporte, Screenshots)
{
    // Returns an empty text when the variable is not set, and then the test is skipped. It needs
    // one database kind only, as the pictures would be the same.
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty() || GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    for (const auto &[art, name] :
         {std::pair{lpIServ, "iserv"}, std::pair{lpPellagoLMS, "pellago-lms"}, std::pair{lpTeams, "sds"}}) {
        auto d = dialog(art);
        // These paths are only shown in the pictures; no export is started, so they need not
        // exist.
        d->edIServSchuelerDatei->setText(QStringLiteral("/home/schule/Export/IServ_Schueler.csv"));
        d->edPellagoDatei->setText(QStringLiteral("/home/schule/Export/LMS_Benutzer.csv"));
        d->edTeamsVerzeichnis->setText(QStringLiteral("/home/schule/Export/SDS"));
        d->chbxPellagoSchueler->setChecked(true);
        d->chbxPellagoKennwort->setChecked(true);
        d->lblErgebnis->setText(QStringLiteral("Daten exportiert"));
        d->lblErgebnis->show();
        d->resize(1100, 760);
        d->show();
        QApplication::processEvents();
        // save() returns false when the picture cannot be written, for example because the folder
        // is missing.
        EXPECT_TRUE(d->grab().save(
            QDir(ziel).filePath(QStringLiteral("weitereexporte-%1.png").arg(QLatin1String(name)))));
    }
    // Shown with show() and not as a modal dialog, so the answering function from SetUp does not
    // fill in and close it.
    TFrmArchivKennwort k;
    k.edPW1->setText(QStringLiteral("geheim"));
    k.show();
    QApplication::processEvents();
    EXPECT_TRUE(k.grab().save(QDir(ziel).filePath(QStringLiteral("weitereexporte-archivkennwort.png"))));
}

// Runs each test once per database kind. Tests that need SQLite skip themselves by GetParam().
INSTANTIATE_TEST_SUITE_P(Datenbanken, WeitereExporte,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB), backendName);

} // namespace weitereexportetest
