// Renders the course editor with its dialogs (new course, extra teachers, grade levels, delete
// choice, continuation kind) on the demo Gymnasium and the demo vocational college to PNG files for
// a reviewer. Runs only when TESSIL_UI_SCREENSHOTS names the folder.

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "masterdata/kurs.h"
#include "masterdata/kursdialoge.h"
#include "masterdata/kursebearbeiten.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "server/testsupport/demotemplate.h"

namespace {

// kurseBilder() builds a demo school in a temporary SQLite file, points the global managers at it,
// and opens the editor over a course object and query of its own. It then calls the editor's
// actions one after another, while the modal answerer photographs each dialog and rejects it. The
// globals are released at the end, so that the next school form starts afresh. No image is
// compared here; the struct just pairs a school form with the part of the file name that keeps the
// two sets apart.
struct KursSchule
{
    ovrak::demo::SchoolForm demo;
    const char *name;
};

void kurseBilder(const KursSchule &s)
{
    // Declared before the connection and thus destroyed after it: the database file is closed
    // before the folder is deleted.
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
    // These objects are global but keep a pointer to the local connection, so they must be
    // destroyed before this function returns. That happens below in reverse order.
    createTransactionHandler()->setConnection(&c);
    createPrimaryKeyManager()->setConnection(&c);
    createSJA_Verwalter()->setConnection(&c);
    db::Query schulQuery(&c);
    EigeneSchuleObj = new TEigeneSchule(&schulQuery);
    {
        // The inner block ends the editor, the course object and the query, in that order, before
        // the globals they may use are released.
        TDMQuery q(&c);
        q.setSql(QStringLiteral("select * from Kurse"));
        q.setUpdateTable(QStringLiteral("Kurse"));
        TKurs kurs(&q);
        kurs.Name = QStringLiteral("Kurse");
        kurs.setTabellenname(QStringLiteral("Kurse"));
        kurs.SortierFelder() = {
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,KurzBez;Jahrgang,Kurs-Bezeichnung"),
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,Sortierung;Jahrgang,Sortierung")};
        kurs.IDFeld = QStringLiteral("ID");
        const QString pre = QStringLiteral("kurse-%1-").arg(QLatin1String(s.name));
        TFrm_Kurse w;
        w.setListe(&kurs);
        w.resize(1400, 720);
        w.FormShow();
        w.KlassenZeigen(true);
        w.grdKurse->resizeColumnsToContents();
        uitest::shootWindow(&w, pre + QStringLiteral("editor"));
        // Fills in just enough to make a telling picture, then rejects, so no dialog is confirmed
        // and the walk goes on to the next action.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_NeuerKurs *>(r.dialog)) {
                d->edKurzBez->setText(QStringLiteral("M-GK3"));
                if (!d->chbJahrgaenge.isEmpty())
                    d->chbJahrgaenge.first()->setChecked(true);
                uitest::shootWindow(d, pre + QStringLiteral("neuer-kurs"));
            } else if (auto *d = qobject_cast<TFrm_KursLehrer *>(r.dialog)) {
                // Adds a row so that the grid of extra teachers has something to show.
                d->ZeileHinzufuegen();
                uitest::shootWindow(d, pre + QStringLiteral("zusatzlehrer"));
            } else if (auto *d = qobject_cast<TFrm_KursJahrgaenge *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("jahrgaenge"));
            } else if (auto *d = qobject_cast<TFrm_KurseLoeschen *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("loeschen"));
            } else if (auto *d = qobject_cast<TFrm_Fortschreibungsart *>(r.dialog)) {
                uitest::shootWindow(d, pre + QStringLiteral("fortschreibungsart"));
            }
            return int(QDialog::Rejected);
        });
        w.NavigatorEinfuegen();
        // The actions that follow work on the current course, as none is marked; this puts the
        // cursor on the first one.
        q.first();
        w.ZusatzLehrerClick();
        w.JahrgaengeClick();
        w.NavigatorLoeschen(nullptr);
        w.FortschreibungsartClick();
        // The lambda refers to the local prefix, so it must be gone before the block ends.
        ui::setModalAnswerer({});
        w.FormClose();
    }
    SchulObjekteFreigeben();
    destroySJA_Verwalter();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
}

TEST(Screenshots, KurseEditor)
{
    // An ordinary test run has no folder set and skips here, before a school is built.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    for (const KursSchule &s :
         {KursSchule{ovrak::demo::SchoolForm::GY, "gy"}, KursSchule{ovrak::demo::SchoolForm::BK, "bk"}})
        kurseBilder(s);
}

} // namespace
