// Pictures of the selection dialogs and grids on the demo Gymnasium and the demo Berufskolleg,
// written only when TESSIL_UI_SCREENSHOTS names a folder (scripts/screenshots-group-grids-b.sh).

#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/frmeinzelfachnachtragen.h"
#include "groups/grids/frmfaecheraendern.h"
#include "groups/grids/frmfaecherklassen.h"
#include "groups/grids/frmfaecherloeschen.h"
#include "groups/grids/frmgruppenkurse.h"
#include "groups/grids/frmgruppensprachenfolgen.h"
#include "groups/grids/frmklassenunterricht.h"
#include "groups/grids/frmkursezuweisentab.h"
#include "groups/grids/frmstundentafelwaehlen.h"
#include "groups/tests/gridtestsupport.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Members are destroyed in reverse order, so the connection goes before the temporary folder that
// holds its database file. The object must outlive the windows that work on con.
struct Demo
{
    QTemporaryDir dir;
    db::Connection con;
    int sja = 0;
    QList<qint64> schueler;
    QStringList jahrgaenge;
};

// Builds a complete demo school in a temporary SQLite file and picks one class of the given grade
// level. It checks with EXPECT because ASSERT can be used only in functions that return void.
std::unique_ptr<Demo> demoSchule(ovrak::demo::SchoolForm form, const QString &asdJahrgang)
{
    auto d = std::make_unique<Demo>();
    ovrak::DemoOptions o;
    o.students = 300;
    // A fixed seed together with a fixed school year keeps the generated school the same, so
    // pictures from different runs can be compared.
    o.seed = 7;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = form;
    QString fehler;
    EXPECT_TRUE(::test::createSqlite(d->con, d->dir.filePath(QStringLiteral("demo.sqlite"))));
    EXPECT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(d->con, ovrak::SqlDialect::SQLite, &fehler));
    EXPECT_TRUE(::test::writeDemoSchool(d->con, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    d->sja = d->con
                 .scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                         {2025, 1})
                 .toInt();
    // One class of the grade level: the first one that has students in the term.
    db::ResultSet rs;
    // Sorting by class first puts the students of one class next to each other and decides which
    // class counts as the first.
    d->con.select(
        QStringLiteral("select A.Schueler_ID, A.Klassen_ID, A.Jahrgang_ID from SchuelerLernabschnittsdaten A "
                       "where A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and A.ASDJahrgang=? order by "
                       "A.Klassen_ID, A.Schueler_ID"),
        rs, {d->sja, asdJahrgang});
    int klasse = 0;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // 0 means that no class is chosen yet. With rows of classes 12, 12 and 13 the first row
        // sets 12, the second is added too and the third is skipped.
        if (klasse == 0)
            klasse = r.at(1).toInt();
        if (r.at(1).toInt() != klasse)
            continue;
        d->schueler << r.at(0).toLongLong();
        // Students of one class can share a grade level, so each ID enters the list once.
        if (!d->jahrgaenge.contains(r.at(2).toString()))
            d->jahrgaenge << r.at(2).toString();
    }
    return d;
}

void bild(QWidget &w, const QString &name, QSize groesse = {})
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // A default QSize is invalid, so leaving the size out lets the window take the size its
    // content asks for.
    if (groesse.isValid())
        w.resize(groesse);
    else
        w.adjustSize();
    w.show();
    // Saving does not create the folder; if it is missing, save returns false and the test fails
    // with the picture's name.
    EXPECT_TRUE(w.grab().save(QDir(ordner).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    w.hide();
}

TEST(GruppenGridsBilder, DemoSchools)
{
    // Leaves before any school is generated, so a normal test run does not pay for the demo
    // databases.
    if (qEnvironmentVariableIsEmpty("TESSIL_UI_SCREENSHOTS"))
        GTEST_SKIP() << "pictures only on request";
    gridtest::Antworten antw;
    antw.sonst = ui::mrNo;
    {
        std::unique_ptr<Demo> gy = demoSchule(ovrak::demo::SchoolForm::GY, QStringLiteral("Q1"));
        // Without students the windows would still open and give empty pictures.
        ASSERT_FALSE(gy->schueler.isEmpty());
        groups::TGruppenKontext k = gridtest::Kontext(gy->con, gy->schueler, gy->schueler, gy->sja, sfGY);
        // The context is completed before the first window is built from it. The grade levels are
        // those collected from the chosen class.
        k.eigenschaften.Jahrgang_IDs = gy->jahrgaenge;
        k.teamTeaching = true;
        k.zeigeFachMemo = true;
        {
            // Each window has its own block and is gone before the next one is built on the same
            // connection.
            groups::TFrm_KurseZuweisenTab w(k);
            w.FormShow();
            bild(w, QStringLiteral("kursezuweisentab-GY"), {1280, 760});
        }
        {
            groups::TFrm_FaecherAendern w(k);
            bild(w, QStringLiteral("faecheraendern-GY"));
        }
        {
            groups::TFrm_FaecherLoeschen w(k);
            bild(w, QStringLiteral("faecherloeschen-GY"));
        }
        {
            groups::TFrm_EinzelFachNachtragen w(k);
            bild(w, QStringLiteral("einzelfachnachtragen-GY"));
        }
        {
            groups::TFrm_GruppenSprachenfolgen w(
                k, {QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr")});
            bild(w, QStringLiteral("sprachenfolgen-GY"));
        }
        {
            groups::TFrm_GruppenKurse w(k);
            // Triggers the button's handler before the picture is taken, so the grid is shown in
            // the state after the click.
            w.btnGetItClick();
            bild(w, QStringLiteral("gruppenkurse-GY"), {760, 700});
        }
        {
            groups::TFrm_FaecherKlassen w(k);
            bild(w, QStringLiteral("faecherklassen-GY"), {760, 520});
        }
        {
            groups::TFrM_OptionenKlassenUnterrichtEingeben o(&gy->con);
            bild(o, QStringLiteral("optionenklassenunterricht-GY"));
            groups::TFrm_KlassenUnterrichtEingeben w(k, 0, false);
            bild(w, QStringLiteral("klassenunterricht-GY"), {1280, 700});
        }
        {
            groups::TFrm_StundentafelWaehlen w(&gy->con, sfGY, {}, {}, gy->jahrgaenge,
                                               QStringLiteral("Verfügbare Stundentafeln für Jahrgang Q1"));
            w.FormShow();
            // topLevelItem(0) is a null pointer in an empty tree, so the first entry is opened
            // only if there is one.
            if (w.grdST->topLevelItemCount() > 0)
                w.grdST->topLevelItem(0)->setExpanded(true);
            bild(w, QStringLiteral("stundentafelwaehlen-GY"), {720, 560});
        }
    }
    {
        // The Gymnasium and its database are already gone here, as its block has ended; the
        // primary school starts from a file of its own.
        std::unique_ptr<Demo> g = demoSchule(ovrak::demo::SchoolForm::G, QStringLiteral("03"));
        groups::TGruppenKontext k = gridtest::Kontext(g->con, g->schueler, g->schueler, g->sja, sfG);
        groups::TFrm_KurseZuweisenTab w(k);
        w.FormShow();
        bild(w, QStringLiteral("kursezuweisentab-G"), {1100, 600});
        // "Lerngruppe" instead of "Kurs" at the primary school.
        groups::TFrm_KlassenUnterrichtEingeben ku(k, 0, false);
        bild(ku, QStringLiteral("klassenunterricht-G"), {1100, 600});
    }
}

} // namespace
