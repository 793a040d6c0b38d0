// Renders the editors of the school's organisation (departments with their class panel and tick
// list, the own school in its three views, timetables with their subject panel, vocational classes
// with the new-entry and search dialogs) on the demo Gymnasium and the demo vocational college to
// PNG files for a reviewer. Runs only when TESSIL_UI_SCREENSHOTS names the folder.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/sjaverwalter.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/registry.h"
#include "masterdata/abteilungenbearbeiten.h"
#include "masterdata/eigeneschulebearbeiten.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/schulklasse.h"
#include "masterdata/stundentafelbearbeiten.h"
#include "schultestsupport.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/choicewidgets.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Builds a demo school in a temporary SQLite file, hangs the organisation's catalogue objects on
// it and photographs each editor working on them. The test calls organisationBilder once per
// school form; that function fills the database, creates the global school objects and registers
// catalogue objects through orgObjekt, then opens the editors one after another. Editors and
// objects meet through program-wide pointers and registered names, so everything must be set up
// before the first window opens. Teardown runs the other way: names first, then objects, queries
// and managers, while the connection is still alive.
struct OrgSchule
{
    // Must name the same school form as sf: this one steers the generated data, sf the year setup
    // and the vocational branch.
    ovrak::demo::SchoolForm demo;
    TSchulForm sf;
    // Becomes part of the picture names, so it has to differ between schools or the second pass
    // overwrites the first.
    const char *name;
};

// Creates a catalogue object, stores it in objekte as its owner and publishes the raw pointer
// under the name in global. The returned pointer is valid until objekte is cleared; callers that
// only need the registration ignore it.
template <class T>
T *orgObjekt(std::vector<std::unique_ptr<TBasisObjekt>> &objekte, db::Query *q, const char *global,
             const char *name, const char *tabelle, QStringList sortierung, const char *required = "")
{
    auto o = std::make_unique<T>(q);
    // Display names contain umlauts, as in "Stundentafel-Fächer", and are read as UTF-8; table and
    // registry names are plain ASCII, so Latin-1 is enough for them.
    o->Name = QString::fromUtf8(name);
    o->setTabellenname(QLatin1String(tabelle));
    o->SortierFelder() = sortierung;
    o->RequiredFields = QLatin1String(required);
    // Taken before the move, which leaves o empty.
    T *p = o.get();
    objekte.push_back(std::move(o));
    KatalogObjektSetzen(QLatin1String(global), p);
    return p;
}

// Runs one complete pass for a school, from empty database to teardown. The server is shared
// between passes, so whatever is changed on it here carries over to the next one.
void organisationBilder(const OrgSchule &s, schultest::ServerListen &server)
{
    // Declared before the connection, so the connection is destroyed first and its file can then
    // be removed with the folder.
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = s.demo;
    QList<ovrak::DemoAccount> konten = ::test::demoAccounts();
    for (auto &k : konten)
        k.password = "demo";
    ASSERT_TRUE(::test::writeDemoSchool(c, o, konten, &error)) << error.toStdString();
    // These program-wide helpers receive the address of the local connection and therefore have to
    // be destroyed before this function returns.
    createTransactionHandler()->setConnection(&c);
    createPrimaryKeyManager()->setConnection(&c);
    createSJA_Verwalter()->setConnection(&c);
    std::vector<std::unique_ptr<db::Query>> queries;
    // Hands out a query that stays alive until queries is cleared. The vector holds pointers, so
    // growing it does not move the queries the objects already refer to. With nullptr the query is
    // left without SQL and unopened.
    const auto query = [&](const char *sql) {
        queries.push_back(std::make_unique<db::Query>(&c));
        if (sql) {
            queries.back()->setSql(QLatin1String(sql));
            EXPECT_TRUE(queries.back()->open()) << sql;
        }
        return queries.back().get();
    };
    // Comes before the other objects because AnzJGS_Jahr, AktAbschnittID and SchulformKrz are read
    // from it further down.
    EigeneSchuleObj = new TEigeneSchule(query(nullptr));
    SchulgliederungObj = new TSchulgliederung(query("select * from EigeneSchule_Schulformen order by ID"));
    JahrgangObj = new TJahrgang(query(nullptr));
    JahrgangObj->Einrichten(s.sf, EigeneSchuleObj->AnzJGS_Jahr());
    std::vector<std::unique_ptr<TBasisObjekt>> objekte;
    auto *klassen = orgObjekt<TSchulKlasse>(objekte, query(nullptr), "KlassenObjekt", "Klassen", "Klassen",
                                            {QStringLiteral("Sortierung;Benutzerdefiniert")}, "Klasse");
    ASSERT_TRUE(klassen->Lese_Alle_Daten());
    orgObjekt<TAbteilung_Klassen>(objekte, query(nullptr), "AbteilungKlassenObjekt", "Klassen zu Abteilung ",
                                  "EigeneSchule_Abt_Kl", {QStringLiteral("Klassen_ID;Klasse")}, "Klassen_ID");
    auto *abt = orgObjekt<TAbteilung>(objekte, query(nullptr), "AbteilungObjekt",
                                      "Klassengruppen/Abteilungen", "EigeneSchule_Abteilungen",
                                      {QStringLiteral("Bezeichnung;Bezeichnung")}, "Bezeichnung");
    // Limits the departments to the current section. The placeholder after the colon and the key
    // inserted into the value map must be spelled alike.
    abt->Zusatzbedingung = QStringLiteral("Schuljahresabschnitts_ID=:Schuljahresabschnitts_ID");
    abt->ZusatzbedingungWerte.insert(QStringLiteral("Schuljahresabschnitts_ID"),
                                     EigeneSchuleObj->AktAbschnittID());
    orgObjekt<TStdTafel_Fach>(objekte, query(nullptr), "StdTafelFachObjekt", "Stundentafel-Fächer",
                              "Stundentafel_Faecher", {QStringLiteral("Sortierung;Sortierung")}, "Fach_ID");
    auto *tafeln = orgObjekt<TStundentafel>(objekte, query(nullptr), "StundentafelObjekt", "Stundentafeln",
                                            "Stundentafel", {QStringLiteral("Sortierung;Benutzerdefiniert")},
                                            "Bezeichnung");
    // The server helper starts out with "GY", so the vocational pass would otherwise go on with
    // the wrong school form.
    server.client().FEigeneSchulform = EigeneSchuleObj->SchulformKrz();
    rest::TDM_REST &kat = server.tabellen();
    // The previous module pointer is kept and put back after the last editor has closed.
    rest::TDM_REST *vorher = rest::DM_REST;
    rest::DM_REST = &kat;
    // For the first school this gives "organisation-gymnasium-", followed by the name of the view.
    const QString pre = QStringLiteral("organisation-%1-").arg(QLatin1String(s.name));

    {
        TFrm_AbteilungenBearbeiten w;
        w.setListe(abt);
        w.resize(1000, 560);
        w.FormShow();
        // Makes the first department the current record before its detail panel is opened.
        abt->Datenquelle()->first();
        w.grdAbteilungen->showRowDetailPanel();
        uitest::shootWindow(&w, pre + QStringLiteral("abteilungen"));
        // Stands in for the user while KlassenHinzufuegen runs its dialog: the picture is taken
        // inside the callback, and Rejected closes the tick list without accepting a choice. It
        // has to be installed before the call.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_AnkreuzListe *>(r.dialog)) {
                d->resize(320, 420);
                uitest::shootWindow(d, pre + QStringLiteral("abteilungen-klassenliste"));
            }
            return int(QDialog::Rejected);
        });
        w.KlassenHinzufuegen();
        // The callback captures locals by reference and must not outlive this block.
        ui::setModalAnswerer({});
        w.FormClose();
    }
    {
        TFrm_EigeneSchule w;
        for (auto [ansicht, bild] : {std::pair{TEigeneSchuleAnsicht::Basisdaten, "schule-basisdaten"},
                                     std::pair{TEigeneSchuleAnsicht::Zusatzdaten, "schule-zusatzdaten"}}) {
            // The view is copied into the lambda because the window keeps the callback beyond this
            // loop step, and because structured bindings cannot be captured by name before C++20.
            // It is set before FormShow so that the showing can use it.
            w.AktuelleAnsicht = [a = ansicht] { return a; };
            w.resize(1200, 820);
            w.FormShow();
            uitest::shootWindow(&w, pre + QLatin1String(bild));
        }
        // Without a parent the overview becomes a window of its own and can be sized and
        // photographed alone. It is handed back afterwards so that w owns it again.
        w.layMainRO2->setParent(nullptr);
        w.layMainRO2->resize(900, 320);
        uitest::shootWindow(w.layMainRO2, pre + QStringLiteral("schule-uebersicht"));
        w.layMainRO2->setParent(&w);
        w.FormClose();
    }
    {
        TFrm_Stundentafel w;
        w.setListe(tafeln);
        w.resize(1150, 640);
        w.FormShow();
        tafeln->Datenquelle()->first();
        w.grdStundentafel->showRowDetailPanel();
        uitest::shootWindow(&w, pre + QStringLiteral("stundentafeln"));
        // Looking at the timetables must leave nothing behind that keeps the window from closing.
        EXPECT_TRUE(w.FormCloseQuery());
        w.FormClose();
    }
    // Runs in the vocational pass only. The list of vocational classes is fetched from the server
    // into the shared tables before the object and its editor are created.
    if (s.sf == sfBK) {
        EXPECT_TRUE(server.client().ASDFachklassenHolen(*kat.mtblASDFachklassen));
        auto *fk = orgObjekt<TFachKlasse>(objekte, query(nullptr), "FachklasseObjekt", "Fachklassen",
                                          "EigeneSchule_Fachklassen",
                                          {QStringLiteral("BKIndexTyp,Bezeichnung;Gliederung,Bezeichnung"),
                                           QStringLiteral("Sortierung;Benutzerdefiniert")});
        Tfrm_Fachklassen_Bearbeiten w;
        w.setListe(fk);
        w.resize(1100, 700);
        w.FormShow();
        fk->Datenquelle()->first();
        uitest::shootWindow(&w, pre + QStringLiteral("fachklassen"));
        // Serves two dialogs and is entered a second time while still running: the new-entry
        // branch presses the search button, and the search dialog that follows is answered by the
        // branch above it. Other requests get an empty QVariant, that is, no answer from here.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_FachKlasseSuchen *>(r.dialog)) {
                d->edSuche->setText(QStringLiteral("kauf"));
                d->actStArtExecute();
                uitest::shootWindow(d, pre + QStringLiteral("fachklasse-suchen"));
                return int(QDialog::Rejected);
            }
            if (auto *d = qobject_cast<TFrm_FachKlasseneu *>(r.dialog)) {
                // A Gliederung is selected before the picture is taken and before the search is
                // started from this dialog.
                d->lcbxGliederung->setCurrentIndex(1);
                d->resize(620, 160);
                uitest::shootWindow(d, pre + QStringLiteral("fachklasse-neu"));
                d->btnLSFachKlasseClick();
                return int(QDialog::Rejected);
            }
            return QVariant();
        });
        w.NeueFachklasse();
        ui::setModalAnswerer({});
        w.FormClose();
    }

    rest::DM_REST = vorher;
    // Names are cleared before the objects are deleted, so the registry never holds a dangling
    // pointer. "FachklasseObjekt" is in the list although the gymnasium pass does not register it.
    for (const char *g : {"KlassenObjekt", "AbteilungKlassenObjekt", "AbteilungObjekt", "StdTafelFachObjekt",
                          "StundentafelObjekt", "FachklasseObjekt"})
        KatalogObjektSetzen(QLatin1String(g), nullptr);
    // The objects work on the queries, so they go first; the queries in turn go before the
    // managers and the connection.
    objekte.clear();
    SchulObjekteFreigeben();
    queries.clear();
    destroySJA_Verwalter();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
}

TEST(Screenshots, SchulorganisationEditoren)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    // Keeps the test away from the user's real settings. QSettings objects that already exist keep
    // their old path, so the redirection and RegDone come before the first registry write.
    QTemporaryDir einstellungen;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, einstellungen.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, einstellungen.filePath("system"));
    util::RegDone();
    util::RegWriteString(util::RegRoot::LocalMachine, util::RegDefaultKey(),
                         QStringLiteral("SchuldatenAenderungLink"),
                         QStringLiteral("https://schulverwaltung.kelv.example/schuldaten"));
    // Started once and used for both schools.
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    for (const OrgSchule &s : {OrgSchule{ovrak::demo::SchoolForm::GY, sfGY, "gymnasium"},
                               OrgSchule{ovrak::demo::SchoolForm::BK, sfBK, "berufskolleg"}}) {
        // Adds the school's name to failures reported from inside the helper.
        SCOPED_TRACE(s.name);
        organisationBilder(s, server);
    }
    // Ends registry use before the temporary settings folder is removed at the end of the scope.
    util::RegDone();
}

} // namespace
