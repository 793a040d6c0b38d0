/*
 * Checks the small group grids for Latin and Greek flags, learning-area grades and absence totals,
 * each against SQLite and MariaDB. A test seeds rows with SQL, prepares a data object with
 * students, term and permission filter, and loads it into an in-memory table. Edits go through
 * that table and reach the database only with Speichern, so the results are read back with
 * separate queries. Where a window is involved, it takes over the data object, which is then
 * reached through Daten(). The last test looks windows up by name and checks that two of them
 * refuse to open without a certain right.
 */
#include <QComboBox>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/gruppenabizusatz.h"
#include "groups/grids/gruppenfehlstdenter.h"
#include "groups/grids/gruppenlernbereichsnoten.h"
#include "groups/grids/kleinegitterdaten.h"
#include "groups/gruppenaktion.h"
#include "groups/tests/gittertest.h"
#include "groups/tests/gruppenfixschule.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace {

using namespace groups;

class GitterKlein : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the connection and the helpers are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        anna = schueler(QStringLiteral("Anna"));
        bert = schueler(QStringLiteral("Bert"));
        // Carl is placed in another year, which the absence test needs to have a student outside
        // the permitted class.
        carl = schueler(QStringLiteral("Carl"), QStringLiteral("08"));
        for (const int s : {anna, bert, carl})
            sprache(s, "L", 1, 0);
        // Only Anna gets a second language, so a load for "G" finds one row and a load for "L"
        // three.
        sprache(anna, "G", 0, 0);
    }
    void sprache(int s, const char *krz, int latinum, int klLatinum)
    {
        fx->insert(QStringLiteral("SchuelerSprachenfolge"),
                   {"Schueler_ID", "Sprache", "LatinumErreicht", "KleinesLatinumErreicht", "GraecumErreicht"},
                   {s, krz, latinum, klLatinum, 0});
    }
    // The query does not filter by term, so the result is unambiguous only while a student has a
    // single section.
    int abschnittVon(int s)
    {
        return wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {s})
            .toInt();
    }
    // The column name is put in as text because a placeholder can bind a value but not an
    // identifier; only column names written in the tests belong here.
    QVariant sf(int s, const char *krz, const char *spalte)
    {
        return wert(QStringLiteral("select %1 from SchuelerSprachenfolge where Schueler_ID=? and Sprache=?")
                        .arg(QLatin1String(spalte)),
                    {s, QString::fromLatin1(krz)});
    }
    // A template, because it only needs the three members to exist in the data class. It permits
    // everyone, so a test with its own permission rule must set it after this call.
    template <class D> void vorbereiten(D &d)
    {
        d.Schueler_IDs = {anna, bert, carl};
        d.Schuljahresabschnitts_ID = sja.at(2);
        d.erlaubt = [](qint64, int) { return true; };
    }
    // Edits one field of the row found by key and returns the result of post, so a test can also
    // expect a refusal. After a refused post the caller has to cancel the edit itself.
    bool setzen(db::MemTable &t, const char *schluessel, const QVariant &id, const char *feld,
                const QVariant &v)
    {
        EXPECT_TRUE(t.locate(QLatin1String(schluessel), id));
        EXPECT_TRUE(t.edit());
        t.fieldByName(QLatin1String(feld))->setValue(v);
        return t.post();
    }
    int anna = 0, bert = 0, carl = 0;
};

TEST_P(GitterKlein, LatinFlagsGoToTheLatinRowsOnly)
{
    auto daten = std::make_unique<TGruppenAbiZusatzDaten>(con());
    vorbereiten(*daten);
    daten->Sprache = QStringLiteral("G");
    ASSERT_TRUE(daten->Laden());
    EXPECT_EQ(daten->Tabelle().recordCount(), 1); // only Anna has Greek
    // The same object is loaded again: the three Latin rows replace the one Greek row instead of
    // being added to it.
    daten->Sprache = QStringLiteral("L");
    ASSERT_TRUE(daten->Laden());
    ASSERT_EQ(daten->Tabelle().recordCount(), 3);
    EXPECT_TRUE(setzen(daten->Tabelle(), "ID", anna, "KlLatinum", QStringLiteral("+")));
    EXPECT_TRUE(setzen(daten->Tabelle(), "ID", bert, "Latinum", QStringLiteral("-")));
    ASSERT_TRUE(daten->Speichern());
    // Anna's full Latinum was seeded as 1 and not edited, so saving the small one must leave it
    // alone. The table takes "+" and "-", the database holds 1 and 0.
    EXPECT_EQ(sf(anna, "L", "LatinumErreicht").toInt(), 1);
    EXPECT_EQ(sf(anna, "L", "KleinesLatinumErreicht").toInt(), 1);
    EXPECT_EQ(sf(bert, "L", "LatinumErreicht").toInt(), 0);
    // This row was seeded with 0; an update that matched the student without the language would
    // have copied the 1 from the Latin row.
    EXPECT_EQ(sf(anna, "G", "LatinumErreicht").toInt(), 0); // the Greek row untouched
    EXPECT_EQ(sf(carl, "L", "LatinumErreicht").toInt(), 1);
}

TEST_P(GitterKlein, SwitchingLanguagesWithCancelKeepsTheLatinRows)
{
    auto daten = std::make_unique<TGruppenAbiZusatzDaten>(con());
    vorbereiten(*daten);
    TFrm_GruppenAbiZusatz f(std::move(daten));
    EXPECT_EQ(f.Daten().Tabelle().recordCount(), 0); // nothing before a language is chosen
    f.SpracheWaehlen(0);
    ASSERT_EQ(f.Daten().Tabelle().recordCount(), 3);
    EXPECT_LT(f.grid()->datasetModel()->columnForField(QStringLiteral("Graecum")), 0);
    EXPECT_TRUE(setzen(f.Daten().Tabelle(), "ID", carl, "Latinum", QStringLiteral("-")));
    QStringList fragen;
    // Cancel must undo the switch completely: the combo box returns to index 0, "L" stays loaded,
    // and Carl's unsaved "-" is still there for the save below.
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        fragen << text;
        return util::mrCancel;
    });
    f.SpracheWaehlen(1);
    EXPECT_EQ(fragen, QStringList{QStringLiteral("Geänderte Daten in Datenbank übertragen?")});
    EXPECT_EQ(f.cbSprache->currentIndex(), 0);
    EXPECT_EQ(f.Daten().GeladeneSprache(), QStringLiteral("L"));
    ASSERT_TRUE(f.Speichern());
    EXPECT_EQ(sf(carl, "L", "LatinumErreicht").toInt(), 0);
}

// Before a language is chosen the grid shows the name column only, not the table's inner columns.
TEST_P(GitterKlein, LatinWindowShowsNoInnerColumnsBeforeALanguage)
{
    auto daten = std::make_unique<TGruppenAbiZusatzDaten>(con());
    vorbereiten(*daten);
    TFrm_GruppenAbiZusatz f(std::move(daten));
    QStringList spalten;
    for (int c = 0; c < f.grid()->model()->columnCount(); ++c)
        spalten << f.grid()->model()->headerData(c, Qt::Horizontal).toString();
    // Comparing the whole list makes an additional column fail as well as a missing one.
    EXPECT_EQ(spalten, QStringList{QStringLiteral("Name")});
}

TEST_P(GitterKlein, LearningAreaGradesOneToSixAndClearedAsNull)
{
    schule(QStringLiteral("GE"));
    // Anna starts with a 3 so that clearing the grade later is a real change from a value to NULL.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set Gesamtnote_GS=3 where ID=?"),
        {abschnittVon(anna)});
    // a student whose own term is an earlier one is not listed
    sql(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"), {sja.at(1), carl});
    auto daten = std::make_unique<TGruppenLernbereichsNotenDaten>(con());
    vorbereiten(*daten);
    TFrm_GruppenLernbereichsNoten f(std::move(daten), QStringLiteral("GE"));
    ASSERT_TRUE(f.Laden());
    db::MemTable &t = f.Daten().Tabelle();
    EXPECT_EQ(t.recordCount(), 2);
    const int spalte = f.grid()->datasetModel()->columnForField(QStringLiteral("NoteGS"));
    EXPECT_EQ(f.grid()->model()->headerData(spalte, Qt::Horizontal).toString(),
              QStringLiteral("Note Arbeits- Lehre"));
    EXPECT_EQ(TGruppenLernbereichsNotenDaten::TitelErsteNote(QStringLiteral("GY")),
              QStringLiteral("Note Gesell-\nschaftswiss."));
    EXPECT_FALSE(f.grid()->acceptsValue(spalte, QStringLiteral("7")));
    EXPECT_TRUE(f.grid()->acceptsValue(spalte, QString())); // the drop-down's empty entry clears
    // The grid's own check is bypassed here, as setzen writes to the table directly; the table
    // must refuse the 7 by itself and report it exactly once.
    meldungen.clear();
    EXPECT_FALSE(setzen(t, "Abschnitt_ID", abschnittVon(bert), "NoteNW", QStringLiteral("7")));
    EXPECT_EQ(meldungen.size(), 1);
    t.cancel();
    // The refused edit has been cancelled, so nothing counts as changed; the two accepted edits
    // below turn this to true.
    EXPECT_FALSE(f.FNeedStore());
    EXPECT_TRUE(setzen(t, "Abschnitt_ID", abschnittVon(anna), "NoteGS", QVariant()));
    EXPECT_TRUE(setzen(t, "Abschnitt_ID", abschnittVon(bert), "NoteNW", QStringLiteral("2")));
    EXPECT_TRUE(f.FNeedStore());
    ASSERT_TRUE(f.Speichern());
    // isNull is needed, since toInt would give 0 for NULL too.
    EXPECT_TRUE(wert(QStringLiteral("select Gesamtnote_GS from SchuelerLernabschnittsdaten where ID=?"),
                     {abschnittVon(anna)})
                    .isNull());
    EXPECT_EQ(wert(QStringLiteral("select Gesamtnote_NW from SchuelerLernabschnittsdaten where ID=?"),
                   {abschnittVon(bert)})
                  .toInt(),
              2);
    if (!uitest::screenshotDir().isEmpty() && !mariadb())
        uitest::shootWindow(&f, QStringLiteral("gruppen-lernbereichsnoten"));
}

TEST_P(GitterKlein, AbsenceTotalsForTheClassTeachersClassesOnly)
{
    auto daten = std::make_unique<TGruppenFehlStdEnterDaten>(con());
    vorbereiten(*daten);
    const int klasse07 = klasse(2, QStringLiteral("07"));
    // Replaces the permit-all filter set by vorbereiten. Only the second argument, the class,
    // decides.
    daten->erlaubt = [klasse07](qint64, int k) { return k == klasse07; };
    TFrm_GruppenFehlStdEnter f(std::move(daten));
    ASSERT_TRUE(f.Laden());
    db::MemTable &t = f.Daten().Tabelle();
    EXPECT_EQ(t.recordCount(), 2); // Carl's class is another one
    EXPECT_TRUE(setzen(t, "ID", abschnittVon(anna), "FehlStd", 12));
    EXPECT_TRUE(setzen(t, "ID", abschnittVon(anna), "uFehlStd", QVariant()));
    EXPECT_TRUE(f.btnUebernehmen()->isEnabled());
    QString fehler;
    {
        // The refusal lasts as long as this object lives. The inner block ends it, so the second
        // save below can succeed with the same pending edits and without entering them again.
        gittertest::TUpdateVerweigerung nein(con(), QStringLiteral("SchuelerLernabschnittsdaten"),
                                             abschnittVon(anna));
        EXPECT_FALSE(f.Daten().Speichern(&fehler));
    }
    EXPECT_TRUE(fehler.contains(QStringLiteral("Anna, Test"))) << fehler.toStdString();
    ASSERT_TRUE(f.Daten().Speichern(&fehler)) << fehler.toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(con().select(
        QStringLiteral("select SumFehlStd, SumFehlStdU from SchuelerLernabschnittsdaten where ID=?"), rs,
        {abschnittVon(anna)}));
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 12);
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), 0); // empty is written as 0
    // The picture is taken only if a directory is set, and not a second time in the MariaDB run.
    if (!uitest::screenshotDir().isEmpty() && !mariadb())
        uitest::shootWindow(&f, QStringLiteral("gruppen-fehlstunden-summen"));
}

// Every grid registers its window for the group window's buttons; the examination grids check
// right 22 where they open, not only on the button.
TEST_P(GitterKlein, WindowsRegisteredAndExaminationGridsNeedRight22)
{
    for (const char *name :
         {"TFrm_GruppenNMF", "TFrm_GruppenAbiNoten", "TFrm_GruppenZP10Noten", "TFrm_GruppenAbiZusatz",
          "TFrm_GruppenLernbereichsNoten", "TFrm_GruppenFehlStdEnter"})
        EXPECT_NE(groups::GitterFenster(QLatin1String(name)), nullptr) << name;
    groups::TGruppenAktion engine;
    engine.listenQuelle = [this] { return groups::TListenAbfrage{&con(), QString(), {}}; };
    engine.benutzerRechte = [] {
        TBenutzerRechte r;
        r.Angemeldet = true;
        // The user is logged in and holds rights, but not 22, so the missing right is what the
        // refusal depends on.
        r.Rechte = {12, 23};
        return r;
    };
    for (const char *name : {"TFrm_GruppenAbiNoten", "TFrm_GruppenZP10Noten"}) {
        meldungen.clear();
        // The registered function is called directly, without the button, and must refuse with one
        // message per window.
        EXPECT_FALSE((*groups::GitterFenster(QLatin1String(name)))(engine, {})) << name;
        EXPECT_EQ(meldungen.size(), 1) << name;
    }
}

// Runs each test above once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GitterKlein,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
