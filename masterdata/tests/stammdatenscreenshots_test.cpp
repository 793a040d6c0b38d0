// Renders the grade-level editor, the class editor with its copy dialog and the certificate-template
// editor on the demo Gymnasium and the demo primary school (class grade and parallel letter) to PNG
// files for a reviewer. Runs only when TESSIL_UI_SCREENSHOTS names the folder.

#include <QCheckBox>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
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
#include "masterdata/jahrgaengebearbeiten.h"
#include "masterdata/klassenbearbeiten.h"
#include "masterdata/klassendatenuebertragen.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulklasse.h"
#include "masterdata/zeugnisvorlagenzuweisen.h"
#include "schultestsupport.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

// One school to render. demo selects what the demo writer creates and sf is the same school form
// in the program's own enum, so the two must match; name becomes part of the picture file names.
struct Schule
{
    ovrak::demo::SchoolForm demo;
    TSchulForm sf;
    const char *name;
};

// Builds a demo school in a temporary database, puts the program's global objects on it, renders
// the windows and takes the globals down again, so that the next school starts afresh.
void stammdatenBilder(const Schule &s, schultest::ServerListen &server)
{
    // Declared before the connection and so destroyed after it: the connection is gone before the
    // folder with its database file is removed.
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

    // A primary school keeps grade and letter in the statistics name ("04A").
    if (s.sf == sfG) {
        EXPECT_TRUE(c.execute(QStringLiteral("update Klassen set ASDKlasse='04A' where Klasse='4a'")));
    }
    // These three services are global and work on the local connection c, so they are destroyed in
    // reverse order before the function ends.
    createTransactionHandler()->setConnection(&c);
    createPrimaryKeyManager()->setConnection(&c);
    createSJA_Verwalter()->setConnection(&c);
    // Owns the queries that the objects below receive as raw pointers. Being held by unique_ptr,
    // they keep their addresses when the vector grows, and it may be cleared only after those
    // objects are freed.
    std::vector<std::unique_ptr<db::Query>> queries;
    // With null it returns a query without SQL and unopened; with a statement it returns the query
    // already open.
    const auto query = [&](const char *sql) {
        queries.push_back(std::make_unique<db::Query>(&c));
        if (sql) {
            queries.back()->setSql(QLatin1String(sql));
            EXPECT_TRUE(queries.back()->open()) << sql;
        }
        return queries.back().get();
    };
    EigeneSchuleObj = new TEigeneSchule(query(nullptr));
    SchulgliederungObj = new TSchulgliederung(query("select * from EigeneSchule_Schulformen order by ID"));
    queries.push_back(std::make_unique<TDMQuery>(&c)); // as the program's grade-level query
    JahrgangObj = new TJahrgang(queries.back().get());
    JahrgangObj->Einrichten(s.sf, EigeneSchuleObj->AnzJGS_Jahr());
    auto klassen = std::make_unique<TSchulKlasse>(query(nullptr));
    klassen->Name = QStringLiteral("Klassen/Versetzungstabelle");
    klassen->setTabellenname(QStringLiteral("Klassen"));
    klassen->SortierFelder() = {QStringLiteral("Sortierung;Benutzerdefiniert"),
                                QStringLiteral("Klasse;Interne Bezeichnung")};
    klassen->RequiredFields = QStringLiteral("Klasse");
    ASSERT_TRUE(klassen->Lese_Alle_Daten());
    ASSERT_TRUE(KatalogObjektEinrichten(QStringLiteral("TSchulKlasse"), *klassen));
    // Registers a plain pointer while klassen stays the owner. The entry is therefore set back to
    // null before klassen.reset() at the end.
    KatalogObjektSetzen(QStringLiteral("KlassenObjekt"), klassen.get());
    server.client().FEigeneSchulform = EigeneSchuleObj->SchulformKrz();
    rest::TDM_REST &kat = server.tabellen();
    EXPECT_TRUE(server.client().KatalogdatenHolen(QStringLiteral("Jahrgaenge"), *kat.mtblASDZulJahrgaenge,
                                                  rest::hoSchulformen));
    // Kept so that the global pointer can be put back; kat belongs to the server object, which the
    // caller shares between both schools.
    rest::TDM_REST *vorher = rest::DM_REST;
    rest::DM_REST = &kat;
    // Grants each right that is asked for, so the windows are drawn with their actions available.
    MasterdataHooks().darf = [](int) { return true; };
    // For the first school this gives "stammdaten-gymnasium-", and the first picture is
    // "stammdaten-gymnasium-jahrgaenge".
    const QString pre = QStringLiteral("stammdaten-%1-").arg(QLatin1String(s.name));

    {
        TFrm_JahrgaengeBearbeiten w;
        w.setListe(JahrgangObj);
        w.resize(1100, 520);
        w.FormShow();
        uitest::shootWindow(&w, pre + QStringLiteral("jahrgaenge"));
        w.FormClose();
    }
    {
        TFrm_KlassenBearbeiten w;
        w.setListe(klassen.get());
        w.resize(1250, 720);
        w.FormShow();
        // Makes class 4a current, or record 3 where the school has no such class.
        if (!klassen->Datenquelle()->locate(QStringLiteral("Klasse"), QStringLiteral("4a")))
            klassen->Datenquelle()->setRecNo(3);
        uitest::shootWindow(&w, pre + QStringLiteral("klassen"));
        // Called while the copy dialog is waiting for its answer, which is the moment to draw it.
        // Rejected then cancels the dialog.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_KlassenDatenAuswahl *>(r.dialog)) {
                d->resize(460, 300);
                uitest::shootWindow(d, pre + QStringLiteral("klassendaten-auswahl"));
            }
            return int(QDialog::Rejected);
        });
        w.DatenAufSchuelerUebetragen();
        // The answerer holds references to locals of this function, so it must be removed before
        // they go out of scope.
        ui::setModalAnswerer({});
        w.FormClose();
    }
    {
        TFrm_ZeugnisvorlagenZuweisen w(nullptr);
        w.resize(1000, 460);
        w.FormShow();
        uitest::shootWindow(&w, pre + QStringLiteral("zeugnisvorlagen"));
        w.FormClose();
    }

    // Teardown runs from the users to what they use: hooks and global pointers, then the class
    // list and school objects, then their queries, and the services last.
    MasterdataHooks() = {};
    rest::DM_REST = vorher;
    KatalogObjektSetzen(QStringLiteral("KlassenObjekt"), nullptr);
    klassen.reset();
    SchulObjekteFreigeben();
    queries.clear();
    destroySJA_Verwalter();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
}

TEST(Screenshots, StammdatenEditoren)
{
    // Skips before anything is created, so a normal test run writes no pictures.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    // Column widths go to a store of the test's own, never the reviewer's.
    QTemporaryDir einstellungen;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, einstellungen.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, einstellungen.filePath("system"));
    // QSettings::setPath does not affect QSettings objects that already exist, so this call has to
    // follow the two above.
    util::RegDone();
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    for (const Schule &s : {Schule{ovrak::demo::SchoolForm::GY, sfGY, "gymnasium"},
                            Schule{ovrak::demo::SchoolForm::G, sfG, "grundschule"}}) {
        // Adds the school's name to failure messages, since both schools run through the same
        // lines.
        SCOPED_TRACE(s.name);
        stammdatenBilder(s, server);
    }
    // Runs while the temporary settings folder still exists.
    util::RegDone();
}

} // namespace
