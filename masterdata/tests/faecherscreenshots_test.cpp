// Renders the subject editor with its dialogs (partial-performance kinds, global change, branch
// settings with the branch choice) and the upper-school subject settings with the pair dialog on
// the demo Gymnasium and the demo vocational college to PNG files for a reviewer. Runs only when
// TESSIL_UI_SCREENSHOTS names the folder.

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/registry.h"
#include "masterdata/abifacheinstellungen.h"
#include "masterdata/facheinstellungen.h"
#include "masterdata/fachglobalaendern.h"
#include "masterdata/fachteilleistungen.h"
#include "masterdata/faecherbearbeiten.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulfach.h"
#include "schultestsupport.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Names one school form in two enumerations: demo for writing the demo data and sf for the subject
// object. Both have to mean the same form, or the editor's layout won't fit the data. name becomes
// part of the picture file names.
struct Schule
{
    ovrak::demo::SchoolForm demo;
    TSchulForm sf;
    const char *name;
};

// Writes a demo school into a temporary SQLite file, points the global objects at it, takes the
// pictures and puts the globals back. It has to be void, because the ASSERT macros return from it
// without a value.
void faecherBilder(const Schule &s, schultest::ServerListen &server)
{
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
    // The three global managers get a pointer to the local connection, so they have to be
    // destroyed before this function ends.
    createTransactionHandler()->setConnection(&c);
    createPrimaryKeyManager()->setConnection(&c);
    createSJA_Verwalter()->setConnection(&c);
    db::Query schulQuery(&c), fachQuery(&c);
    EigeneSchuleObj = new TEigeneSchule(&schulQuery);
    // The school form is read from the school just written and set before the catalogues are
    // fetched, the first of which is requested with hoSchulformen.
    server.client().FEigeneSchulform = EigeneSchuleObj->SchulformKrz();
    rest::TDM_REST &kat = server.tabellen();
    EXPECT_TRUE(server.client().KatalogdatenHolen(QStringLiteral("Fach"), *kat.mtblASDZulFaecher,
                                                  rest::hoSchulformen));
    EXPECT_TRUE(server.client().KatalogdatenHolen(QStringLiteral("Fachgruppe"), *kat.mtblFachgruppen));
    // The global table module is exchanged for the one of the test server. The old pointer is
    // kept, so that the next school starts from the same state.
    rest::TDM_REST *vorher = rest::DM_REST;
    rest::DM_REST = &kat;
    MasterdataHooks().darf = [](int) { return true; };
    TSchulFach fach(&fachQuery);
    schultest::fachEinrichten(fach, s.sf);
    fach.ZulFaecher = nullptr;
    const QString pre = QStringLiteral("faecher-%1-").arg(QLatin1String(s.name));

    {
        TFrm_FaecherBearbeiten w;
        w.setListe(&fach);
        w.NurSichtbareEintraege = [] { return false; };
        w.resize(1300, 720);
        w.FormShow();
        fach.Datenquelle()->locate(QStringLiteral("FachKrz"), QStringLiteral("M"));
        uitest::shootWindow(&w, pre + QStringLiteral("editor"));
        // Answers nested dialogs too. A branch first takes its picture and then, where it calls
        // NavigatorEinfuegen(), opens the next dialog, which comes back to this same callback. So
        // "teilleistungen" is drawn before "teilleistung-neu", and "einstellungen" before
        // "gliederung-auswahl".
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_FachTeilleistungNeu *>(r.dialog)) {
                d->lcbxKursart->setCurrentIndex(0);
                // Choosing an index by code closes no list, so the handler is called by hand.
                d->lcbxKursartCloseUp();
                uitest::shootWindow(d, pre + QStringLiteral("teilleistung-neu"));
            } else if (auto *d = qobject_cast<TFrmFachTeilleistungen *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("teilleistungen"));
                d->NavigatorEinfuegen();
            } else if (auto *d = qobject_cast<TFrm_GliederungFachKlasseAuswahl *>(r.dialog)) {
                d->lcbxGliederung->setCurrentIndex(0);
                // Ticks at most two entries; the check against count() covers a shorter or empty
                // list.
                for (int i = 0; i < d->clbFachklassen->count() && i < 2; ++i)
                    d->clbFachklassen->item(i)->setCheckState(Qt::Checked);
                uitest::shootWindow(d, pre + QStringLiteral("gliederung-auswahl"));
            } else if (auto *d = qobject_cast<TFrm_FachEinstellungen *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("einstellungen"));
                d->NavigatorEinfuegen();
            } else if (auto *d = qobject_cast<TFrm_FachGlobalAEndern *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("global-aendern"));
            }
            // Every dialog ends as cancelled, so that the pictures that follow show the demo data
            // unchanged.
            return int(QDialog::Rejected);
        });
        w.btnTeilleistungenClick();
        w.mniFachGlobalAendernClick();
        // The rules for the controls hide this button at a Gymnasium, so its dialogs are drawn for
        // the vocational college only.
        if (s.sf == sfBK)
            w.btnGliederungEinstellungenClick();
        // The callback refers to local variables of this function, so it is removed before they
        // go.
        ui::setModalAnswerer({});
        w.FormClose();
    }
    if (s.sf == sfGY) {
        TFrm_AbiFachEinstellungen w(&c);
        w.resize(1300, 620);
        w.FormShow();
        uitest::shootWindow(&w, pre + QStringLiteral("oberstufe"));
        // Page 1 holds the subject combinations, so the window is drawn once per page.
        w.pcMain->setCurrentIndex(1);
        uitest::shootWindow(&w, pre + QStringLiteral("oberstufe-kombinationen"));
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_NichtErlaubteFachKombi *>(r.dialog)) {
                for (int i = 0; i < d->clbFaecher->count() && i < 3; ++i)
                    d->clbFaecher->item(i)->setCheckState(Qt::Checked);
                uitest::shootWindow(d, pre + QStringLiteral("kombination-neu"));
            }
            return int(QDialog::Rejected);
        });
        // Opens the pair dialog, which the callback above fills with up to three ticked subjects,
        // draws and cancels.
        w.KombiEinfuegen(QStringLiteral("-"));
        ui::setModalAnswerer({});
        w.FormCloseQuery();
        w.FormClose();
    }

    // From here the globals are taken back while the connection and the queries still exist. The
    // windows are already gone, because each lives in a block of its own above.
    MasterdataHooks() = {};
    rest::DM_REST = vorher;
    SchulObjekteFreigeben();
    destroySJA_Verwalter();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
}

TEST(Screenshots, FaecherEditoren)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QTemporaryDir einstellungen;
    // Sends both settings scopes to a temporary folder, so that the run neither reads nor changes
    // the settings of the person running it. QSettings::setPath() affects only objects created
    // afterwards, so it comes before the work starts.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, einstellungen.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, einstellungen.filePath("system"));
    util::RegDone();
    // One server is used for both schools; only the database and the school form change between
    // the rounds.
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    for (const Schule &s : {Schule{ovrak::demo::SchoolForm::GY, sfGY, "gymnasium"},
                            Schule{ovrak::demo::SchoolForm::BK, sfBK, "berufskolleg"}}) {
        // Adds the school's name to a failure reported inside the helper. A failed ASSERT there
        // leaves only the helper, so the loop still goes on to the next school.
        SCOPED_TRACE(s.name);
        faecherBilder(s, server);
    }
    // Called again before the temporary settings folder is removed at the end of the test.
    util::RegDone();
}

} // namespace
