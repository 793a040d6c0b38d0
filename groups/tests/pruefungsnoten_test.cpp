/*
 * Checks the grids for entering examination grades of several students, on SQLite and MariaDB.
 * Laden fills the in-memory table mdErg, and mdPP for the practical examination; a test edits a
 * row, posts it, calls Speichern and then reads the database itself to see what arrived. Laden has
 * to come first, because the filters and the permission callback take effect there. The window
 * tests move the data object into the form and from then on reach it through Daten(). The second
 * fixture builds on the first and adds rows for the other two grade tables.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "groups/grids/gruppenpruefungen.h"
#include "groups/grids/pruefungsdaten.h"
#include "groups/tests/gittertest.h"
#include "groups/tests/gruppenfixschule.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace {

using groups::TGruppenAbiNotenDaten;
using groups::TGruppenZP10NotenDaten;

// Anna has D as 1st and M as 3rd subject, Bert has D as 4th, Carl has D as 1st but is not
// admitted. Just Anna's and Carl's D rows belong to the course. The row counts in the tests follow
// from this: three rows after an unfiltered Laden.
class GitterPruefungsnoten : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or fatal failure in the base SetUp ends that function alone, so it has to be
        // asked for here before fx and the connection are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows already in these tables would disturb the course list and the lookups by student
        // below.
        sql(QStringLiteral("delete from Kurse"));
        sql(QStringLiteral("delete from SchuelerBKAbschluss"));
        ASSERT_NE(gittertest::NotenKatalog(), nullptr);
        d = fach(QStringLiteral("D"));
        m = fach(QStringLiteral("M"));
        anna = schueler(QStringLiteral("Anna"), QStringLiteral("Q2"));
        bert = schueler(QStringLiteral("Bert"), QStringLiteral("Q2"));
        carl = schueler(QStringLiteral("Carl"), QStringLiteral("Q2"));
        kurs = fx->insert(QStringLiteral("Kurse"), {"Schuljahresabschnitts_ID", "KurzBez", "Fach_ID"},
                          {sja.at(2), "D-LK1", d});
        // Carl is the one student with "-", so a row of his in the grid would mean that the
        // admission check is not working.
        for (const int s : {anna, bert, carl})
            fx->insert(QStringLiteral("SchuelerAbitur"), {"Schueler_ID", "Zugelassen"},
                       {s, s == carl ? "-" : "+"});
        afAnnaD = abiFach(anna, d, "1", "LK", kurs);
        afAnnaM = abiFach(anna, m, "3", "GK", 0);
        afBertD = abiFach(bert, d, "4", "GK", 0);
        // The ID is not kept, since no test expects to find this row.
        abiFach(carl, d, "1", "LK", kurs);
        abi = std::make_unique<TGruppenAbiNotenDaten>(con());
        abi->Schueler_IDs = {anna, bert, carl};
        // Asked per student. This default lets everyone through; a test that wants a refusal
        // replaces it before Laden.
        abi->leistungsdatenErlaubt = [](qint64) { return true; };
    }
    // A kursId of 0 is stored as NULL, which means the subject has no course.
    int abiFach(int s, int fachId, const char *nr, const char *art, int kursId)
    {
        return fx->insert(QStringLiteral("SchuelerAbiFaecher"),
                          {"Schueler_ID", "Fach_ID", "AbiFach", "KursartAllg", "Kurs_ID"},
                          {s, fachId, nr, art, kursId > 0 ? QVariant(kursId) : QVariant()});
    }
    // Types a value the way the grid would: find the row, edit, set, post. The result is that of
    // post; after false the table is still in Edit and the caller has to cancel. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    bool eingeben(int id, const char *feld, const QString &wert)
    {
        db::MemTable &t = abi->mdErg();
        EXPECT_TRUE(t.locate(QStringLiteral("ID"), id));
        EXPECT_TRUE(t.edit());
        t.fieldByName(QLatin1String(feld))->setValue(wert);
        return t.post();
    }
    // Reads the database and not mdErg, so it shows what Speichern really wrote.
    QVariant ergebnis(int id)
    {
        return wert(QStringLiteral("select AbiPruefErgebnis from SchuelerAbiFaecher where ID=?"), {id});
    }

    int d = 0, m = 0, anna = 0, bert = 0, carl = 0, kurs = 0, afAnnaD = 0, afAnnaM = 0, afBertD = 0;
    // Empty once a window test has moved it into its form; such tests go on with f.Daten().
    std::unique_ptr<TGruppenAbiNotenDaten> abi;
};

TEST_P(GitterPruefungsnoten, AbiturResultsAsPointsOrNotation)
{
    ASSERT_TRUE(abi->Laden());
    EXPECT_EQ(abi->mdErg().recordCount(), 3); // Carl is not admitted
    // Anna's D row brings in the course; her M row and Bert's row have none.
    ASSERT_EQ(abi->KursListe.size(), 1);
    EXPECT_EQ(abi->KursListe.first().second, QStringLiteral("D-LK1"));

    // noten selects the field that is typed into. punkte and note are the contents expected in
    // both fields afterwards, whichever was typed.
    struct Fall
    {
        bool noten;
        const char *eingabe;
        bool angenommen;
        const char *punkte, *note;
    };
    // The pairs show the conversion in both directions: 12 points become 2+, 2- becomes 10 points,
    // 0 points are a 6. 16 is refused as points and X as notation, while empty input is accepted
    // and clears the grade.
    const Fall faelle[] = {
        {false, "12", true, "12", "2+"}, {true, "2-", true, "10", "2-"}, {false, "16", false, "", ""},
        {true, "X", false, "", ""},      {false, "0", true, "0", "6"},   {true, "", true, "", ""},
    };
    // The cases build on one another, as they use the same row. The last one follows a saved 0, so
    // it shows that clearing replaces a stored value.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.eingabe);
        abi->NotenEingabe = f.noten;
        // Emptied per case, so that the comparison below sees exactly the one message of this
        // case.
        meldungen.clear();
        const bool ok = eingeben(afAnnaD, f.noten ? "AbiPruefErgebnisNote" : "AbiPruefErgebnis",
                                 QString::fromLatin1(f.eingabe));
        EXPECT_EQ(ok, f.angenommen);
        if (!f.angenommen) {
            EXPECT_EQ(meldungen,
                      QStringList{QStringLiteral("Falscher Eintrag: ") + QString::fromLatin1(f.eingabe)});
            // A refused post keeps the row in Edit with the wrong value. Without the cancel the
            // next case would start from that state.
            EXPECT_EQ(abi->mdErg().state(), db::DatasetState::Edit);
            abi->mdErg().cancel();
            continue;
        }
        // One of these two fields was typed, the other had to be derived from it during the post.
        EXPECT_EQ(abi->mdErg().fieldByName(QStringLiteral("AbiPruefErgebnis"))->asString(),
                  QString::fromLatin1(f.punkte));
        EXPECT_EQ(abi->mdErg().fieldByName(QStringLiteral("AbiPruefErgebnisNote"))->asString(),
                  QString::fromLatin1(f.note));
        ASSERT_TRUE(abi->Speichern());
        // NULL has to be tested separately, because toInt() turns it into 0 and would make an
        // empty result look like 0 points.
        if (QString::fromLatin1(f.punkte).isEmpty())
            EXPECT_TRUE(ergebnis(afAnnaD).isNull());
        else
            EXPECT_EQ(ergebnis(afAnnaD).toInt(), QString::fromLatin1(f.punkte).toInt());
    }
}

TEST_P(GitterPruefungsnoten, AbiturFiltersAndRefusedStudents)
{
    abi->Fach12 = false;
    abi->Fach3 = true;
    abi->Fach4 = false;
    ASSERT_TRUE(abi->Laden());
    // Anna's M is the only 3rd subject.
    EXPECT_EQ(abi->mdErg().recordCount(), 1);
    abi->Fach3 = false;
    ASSERT_TRUE(abi->Laden()); // nothing ticked: all three again
    EXPECT_TRUE(abi->Fach12 && abi->Fach3 && abi->Fach4);
    EXPECT_EQ(abi->mdErg().recordCount(), 3);
    // Works on the rows already loaded, without another Laden: the course leaves Anna's D row, and
    // 0 lifts the filter.
    abi->KursFilter(kurs);
    EXPECT_EQ(abi->mdErg().recordCount(), 1);
    abi->KursFilter(0);
    EXPECT_EQ(abi->mdErg().recordCount(), 3);
    // rows only for students whose grades the user may change
    abi->leistungsdatenErlaubt = [this](qint64 s) { return s == bert; };
    ASSERT_TRUE(abi->Laden());
    EXPECT_EQ(abi->mdErg().recordCount(), 1);
    EXPECT_TRUE(abi->KursListe.isEmpty()); // no course filter
}

TEST_P(GitterPruefungsnoten, AbiturSaveIsOneTransaction)
{
    ASSERT_TRUE(abi->Laden());
    ASSERT_TRUE(eingeben(afAnnaD, "AbiPruefErgebnis", QStringLiteral("11")));
    ASSERT_TRUE(eingeben(afBertD, "AbiPruefErgebnis", QStringLiteral("7")));
    QString fehler;
    {
        // Makes the update of Bert's row fail for as long as the object lives. The inner braces
        // end it, so the second Speichern meets no obstacle.
        gittertest::TUpdateVerweigerung nein(con(), QStringLiteral("SchuelerAbiFaecher"), afBertD);
        EXPECT_FALSE(abi->Speichern(&fehler));
    }
    EXPECT_TRUE(fehler.contains(QStringLiteral("Bert, Test"))) << fehler.toStdString();
    // Anna's 11 was valid, yet it must not be in the database once Bert's row has failed.
    EXPECT_TRUE(ergebnis(afAnnaD).isNull());
    // The changes still count as unsaved, so the second call writes both grades without anything
    // being typed again.
    EXPECT_TRUE(abi->FModified);
    ASSERT_TRUE(abi->Speichern(&fehler)) << fehler.toStdString();
    EXPECT_EQ(ergebnis(afAnnaD).toInt(), 11);
    EXPECT_EQ(ergebnis(afBertD).toInt(), 7);
}

// Switching between points and notation keeps the names whole.
TEST_P(GitterPruefungsnoten, AbiturSwitchToNotationKeepsTheNamesWhole)
{
    // No where clause: every student gets the long surname, so it does not matter which one is in
    // row 0.
    sql(QStringLiteral("update Schueler set Name=?"), {QStringLiteral("Mustermann-Schneiderhahn")});
    groups::TFrm_GruppenAbiNoten f(std::move(abi));
    f.resize(900, 420);
    f.show();
    ASSERT_TRUE(f.Laden());
    // Lets pending layout and paint events run, so that the column widths are final before they
    // are measured.
    QApplication::processEvents();
    for (bool noten : {true, false}) {
        SCOPED_TRACE(noten);
        (noten ? f.rbNoten : f.rbPunkte)->setChecked(true);
        QApplication::processEvents();
        DataGrid *g = f.grid();
        const int spalte = g->datasetModel()->columnForField(QStringLiteral("NameVorname"));
        // A negative number means that the field has no column; the index below would then be
        // invalid and the test would measure an empty text.
        ASSERT_GE(spalte, 0);
        const QString name = g->model()->index(0, spalte).data().toString();
        // The text's width in pixels is the lower bound; a narrower column would cut the name off.
        EXPECT_GE(g->columnWidth(spalte), g->fontMetrics().horizontalAdvance(name)) << name.toStdString();
    }
    f.close();
}

TEST_P(GitterPruefungsnoten, AbiturWindowDeleteKeyAndTheBoxQuestion)
{
    groups::TFrm_GruppenAbiNoten f(std::move(abi));
    ASSERT_TRUE(f.Laden());
    EXPECT_TRUE(f.grpKurs->isVisibleTo(&f));
    TGruppenAbiNotenDaten &dd = f.Daten();
    // Stored behind the form's back, so the second Laden is needed to bring the 9 into the grid
    // and give the deletion something to remove.
    sql(QStringLiteral("update SchuelerAbiFaecher set AbiPruefErgebnis=9 where ID=?"), {afAnnaM});
    ASSERT_TRUE(f.Laden());
    ASSERT_TRUE(dd.mdErg().locate(QStringLiteral("ID"), afAnnaM));
    const int spalte = f.grid()->datasetModel()->columnForField(QStringLiteral("AbiPruefErgebnis"));
    // recNo counts from 1 and the model's rows from 0, so record 2 is row 1. FeldLoeschen works on
    // the current cell, which is why it is set first.
    f.grid()->setCurrentIndex(f.grid()->model()->index(dd.mdErg().recNo() - 1, spalte));
    EXPECT_TRUE(f.FeldLoeschen());
    EXPECT_TRUE(dd.FModified);
    // a box changed with unsaved results, Cancel: nothing reloads, the boxes stay
    QStringList fragen;
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        fragen << text;
        return util::mrCancel;
    });
    f.chb3->setChecked(false);
    // Exactly one question: when Cancel ticks the box again, that change must not ask a second
    // time.
    EXPECT_EQ(fragen, QStringList{QStringLiteral("Geänderte Daten in Datenbank übertragen?")});
    EXPECT_TRUE(f.chb3->isChecked());
    EXPECT_EQ(dd.mdErg().recordCount(), 3);
    // Yes: saved, then reloaded without the 3rd subjects
    util::SetMessageDialogHandler([](const QString &, int, int, int) { return util::mrYes; });
    f.chb3->setChecked(false);
    // The order matters: the deletion is saved before the reload, which drops this row from the
    // grid.
    EXPECT_TRUE(ergebnis(afAnnaM).isNull());
    // The two D rows of Anna and Bert remain.
    EXPECT_EQ(dd.mdErg().recordCount(), 2);
}

TEST_P(GitterPruefungsnoten, Screenshots)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (mariadb())
        GTEST_SKIP() << "one picture is enough";
    sql(QStringLiteral("update SchuelerAbiFaecher set AbiPruefErgebnis=11 where ID=?"), {afAnnaD});
    groups::TFrm_GruppenAbiNoten f(std::move(abi));
    ASSERT_TRUE(f.Laden());
    f.resize(900, 420);
    uitest::shootWindow(&f, QStringLiteral("gruppen-abinoten"));
}

// Takes over the students and subjects of the base fixture. The tests of the base are not repeated
// for it, since googletest ties them to the fixture they name.
class GitterZP10Noten : public GitterPruefungsnoten
{
protected:
    // Starts with Vornote 3, so a NULL found later must have been written by the save.
    int zp10(int s, int fachId)
    {
        return fx->insert(QStringLiteral("SchuelerZP10"),
                          {"Schueler_ID", "Fach_ID", "Vornote", "Schuljahresabschnitts_ID"},
                          {s, fachId, "3", sja.at(2)});
    }
    // The two flags, "+" or "-", decide whether the subject is listed: one "+" in either of them
    // is enough.
    int bkFach(int s, int fachId, const char *schriftlich, const char *schriftlichBA)
    {
        return fx->insert(QStringLiteral("SchuelerBKFaecher"),
                          {"Schueler_ID", "Fach_ID", "FachSchriftlich", "FachSchriftlichBA", "FSortierung"},
                          {s, fachId, schriftlich, schriftlichBA, fachId});
    }
    // Changes every section row of the student, so it does not matter which one Laden reads.
    void gliederung(int s, const char *sgl)
    {
        sql(QStringLiteral("update SchuelerLernabschnittsdaten set ASDSchulgliederung=? where Schueler_ID=?"),
            {QString::fromLatin1(sgl), s});
    }
};

TEST_P(GitterZP10Noten, ThreeGradesWrittenEmptyOnesAsNull)
{
    const int za = zp10(anna, d);
    const int zb = zp10(bert, d);
    // false works on SchuelerZP10, true on SchuelerBKFaecher, with the practical examination as a
    // possible second table.
    TGruppenZP10NotenDaten zp(con(), false);
    zp.Schueler_IDs = {anna, bert};
    zp.leistungsdatenErlaubt = [this](qint64 s, int) { return s == anna; }; // Bert refused
    ASSERT_TRUE(zp.Laden());
    ASSERT_EQ(zp.mdErg().recordCount(), 1);
    EXPECT_FALSE(zp.PraktischePruefung);
    db::MemTable &t = zp.mdErg();
    ASSERT_TRUE(t.edit());
    // An invalid QVariant empties the field. It has to reach the database as NULL and not as an
    // empty string, which is what isNull() checks below.
    t.fieldByName(QStringLiteral("Vornote"))->setValue(QVariant());
    t.fieldByName(QStringLiteral("NoteSchriftlich"))->setValue(QStringLiteral("2"));
    t.fieldByName(QStringLiteral("NoteAbschluss"))->setValue(QStringLiteral("3"));
    ASSERT_TRUE(t.post());
    EXPECT_TRUE(zp.FModified);
    ASSERT_TRUE(zp.Speichern());
    db::ResultSet rs;
    ASSERT_TRUE(con().select(
        QStringLiteral("select Vornote, NoteSchriftlich, NoteAbschluss from SchuelerZP10 where ID=?"), rs,
        {za}));
    EXPECT_TRUE(rs.rows.at(0).at(0).isNull());
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(rs.rows.at(0).at(2).toString(), QStringLiteral("3"));
    // Bert's row was not loaded, so the save must leave it alone.
    EXPECT_EQ(wert(QStringLiteral("select Vornote from SchuelerZP10 where ID=?"), {zb}).toString(),
              QStringLiteral("3"));
}

// Each grade column offers an empty entry, so that a grade picked by mistake can be taken back.
TEST_P(GitterZP10Noten, GradeColumnsClearThroughTheirEmptyEntry)
{
    ASSERT_NE(gittertest::NotenKatalog(), nullptr);
    const int za = zp10(anna, d);
    auto daten = std::make_unique<TGruppenZP10NotenDaten>(con(), false);
    daten->Schueler_IDs = {anna};
    daten->leistungsdatenErlaubt = [](qint64, int) { return true; };
    groups::TFrm_GruppenZP10Noten f(std::move(daten));
    ASSERT_TRUE(f.Laden());
    f.show();
    DataGrid *g = f.grid();
    for (const char *feld : {"Vornote", "NoteSchriftlich", "NoteAbschluss"}) {
        const int spalte = g->datasetModel()->columnForField(QLatin1String(feld));
        ASSERT_GE(spalte, 0) << feld;
        // Covers the grid's own input check; the delegate's combo box is tried separately below.
        EXPECT_TRUE(g->acceptsValue(spalte, QString())) << feld;
    }
    const QModelIndex idx = g->model()->index(0, g->datasetModel()->columnForField(QStringLiteral("Vornote")));
    // The delegate is called directly in place of the view, so no one else deletes the editor. As
    // it is declared after the form, it is destroyed before it.
    std::unique_ptr<QWidget> editor(g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), idx));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_TRUE(combo);
    g->itemDelegate()->setEditorData(combo, idx);
    EXPECT_EQ(combo->currentText(), QStringLiteral("3"));
    // Searched by the stored key and not by the visible text, so the label of the empty entry does
    // not matter.
    combo->setCurrentIndex(combo->findData(QString()));
    g->itemDelegate()->setModelData(combo, g->model(), idx);
    db::MemTable &t = f.Daten().mdErg();
    // setModelData may leave the row in Edit, and the post completes the change before Speichern
    // is called.
    if (t.state() != db::DatasetState::Browse)
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    ASSERT_TRUE(f.Daten().Speichern());
    EXPECT_TRUE(wert(QStringLiteral("select Vornote from SchuelerZP10 where ID=?"), {za}).isNull());
    f.close();
}

TEST_P(GitterZP10Noten, PracticalExaminationPageOnlyForA02C01C02)
{
    schule(QStringLiteral("BK"));
    // The practical grade is stored in SchuelerBKAbschluss, which SetUp has emptied, so both
    // students need a row there.
    for (const int s : {anna, bert})
        sql(QStringLiteral(
                "insert into SchuelerBKAbschluss (Schueler_ID, Schuljahresabschnitts_ID) values (?, ?)"),
            {s, sja.at(2)});
    const int bfA = bkFach(anna, d, "+", "-");
    // Bert's D is listed through the BA flag alone.
    bkFach(bert, d, "-", "+");
    bkFach(bert, m, "-", "-"); // neither written subject: not listed
    struct Fall
    {
        const char *anna, *bert;
        bool seite;
    };
    // The page needs a suitable Gliederung for all selected students: C01 with A01 is enough to
    // hide it, while A02 and C02 may be mixed.
    const Fall faelle[] = {{"C01", "C01", true}, {"C01", "A01", false}, {"A02", "C02", true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.anna) + "/" + f.bert);
        gliederung(anna, f.anna);
        gliederung(bert, f.bert);
        TGruppenZP10NotenDaten zp(con(), true);
        zp.Schueler_IDs = {anna, bert};
        zp.leistungsdatenErlaubt = [](qint64, int) { return true; };
        ASSERT_TRUE(zp.Laden());
        EXPECT_EQ(zp.mdErg().recordCount(), 2);
        EXPECT_EQ(zp.PraktischePruefung, f.seite);
        // Without the page the second table stays empty; with it there is one row per student, not
        // per subject.
        EXPECT_EQ(zp.mdPP().recordCount(), f.seite ? 2 : 0);
    }
    gliederung(anna, "C01");
    gliederung(bert, "C01");
    TGruppenZP10NotenDaten zp(con(), true);
    zp.Schueler_IDs = {anna, bert};
    zp.leistungsdatenErlaubt = [](qint64, int) { return true; };
    int neuGelesen = 0;
    zp.schuelerNeuLesen = [&] { ++neuGelesen; };
    ASSERT_TRUE(zp.Laden());
    db::MemTable &pp = zp.mdPP();
    // In mdPP the ID is the student's, whereas in mdErg, further down, it is that of the subject
    // row.
    ASSERT_TRUE(pp.locate(QStringLiteral("ID"), anna));
    ASSERT_TRUE(pp.edit());
    pp.fieldByName(QStringLiteral("PP_Vorh"))->setValue(QStringLiteral("+"));
    pp.fieldByName(QStringLiteral("PP_Note"))->setValue(QStringLiteral("2"));
    ASSERT_TRUE(pp.post());
    ASSERT_TRUE(pp.locate(QStringLiteral("ID"), bert));
    ASSERT_TRUE(pp.edit());
    pp.fieldByName(QStringLiteral("PP_Vorh"))->setValue(QStringLiteral("-"));
    ASSERT_TRUE(pp.post());
    ASSERT_TRUE(zp.mdErg().locate(QStringLiteral("ID"), bfA));
    ASSERT_TRUE(zp.mdErg().edit());
    zp.mdErg().fieldByName(QStringLiteral("NoteSchriftlich"))->setValue(QStringLiteral("4"));
    ASSERT_TRUE(zp.mdErg().post());
    ASSERT_TRUE(zp.Speichern());
    // The save spreads over three tables: PP_Vorh goes to Schueler.Berufsabschluss, PP_Note to
    // SchuelerBKAbschluss.PraktPrfNote and the written grade to SchuelerBKFaecher.
    EXPECT_EQ(wert(QStringLiteral("select Berufsabschluss from Schueler where ID=?"), {anna}).toString(),
              "+");
    EXPECT_EQ(wert(QStringLiteral("select Berufsabschluss from Schueler where ID=?"), {bert}).toString(),
              "-");
    EXPECT_EQ(wert(QStringLiteral("select PraktPrfNote from SchuelerBKAbschluss where Schueler_ID=?"), {anna})
                  .toString(),
              "2");
    EXPECT_EQ(
        wert(QStringLiteral("select NoteSchriftlich from SchuelerBKFaecher where ID=?"), {bfA}).toString(),
        "4");
    // Once per save, although two students were changed.
    EXPECT_EQ(neuGelesen, 1);
}

TEST_P(GitterZP10Noten, VocationalWindowShowsThePracticalPageAndSavesAPendingEdit)
{
    schule(QStringLiteral("BK"));
    for (const int s : {anna, bert}) {
        sql(QStringLiteral(
                "insert into SchuelerBKAbschluss (Schueler_ID, Schuljahresabschnitts_ID) values (?, ?)"),
            {s, sja.at(2)});
        gliederung(s, "C01");
        bkFach(s, d, "+", "-");
    }
    auto daten = std::make_unique<TGruppenZP10NotenDaten>(con(), true);
    daten->Schueler_IDs = {anna, bert};
    daten->leistungsdatenErlaubt = [](qint64, int) { return true; };
    groups::TFrm_GruppenZP10Noten f(std::move(daten));
    ASSERT_TRUE(f.Laden());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Schriftliche Prüfungsnoten"));
    EXPECT_TRUE(f.tabs->isTabVisible(1));
    // Negative means no such column: the vocational form has no Vornote, unlike the general one.
    EXPECT_LT(f.grid()->datasetModel()->columnForField(QStringLiteral("Vornote")), 0);
    if (!uitest::screenshotDir().isEmpty() && !mariadb()) {
        f.resize(700, 360);
        uitest::shootWindow(&f, QStringLiteral("gruppen-zp10-bk"));
        f.tabs->setCurrentIndex(1);
        uitest::shootWindow(&f, QStringLiteral("gruppen-zp10-bk-praktisch"));
    }
    // the grade still in edit when OK is pressed
    db::MemTable &pp = f.Daten().mdPP();
    ASSERT_TRUE(pp.locate(QStringLiteral("ID"), anna));
    // There is deliberately no post after this edit; the button has to complete it before saving,
    // or the 3 would be lost.
    ASSERT_TRUE(pp.edit());
    pp.fieldByName(QStringLiteral("PP_Note"))->setValue(QStringLiteral("3"));
    // click() does nothing on a disabled button, so it is enabled by hand.
    f.btnUebernehmen()->setEnabled(true);
    f.btnUebernehmen()->click();
    EXPECT_EQ(wert(QStringLiteral("select PraktPrfNote from SchuelerBKAbschluss where Schueler_ID=?"), {anna})
                  .toString(),
              "3");
}

// Runs each test of the fixture once per back end; backendName makes the database visible in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GitterPruefungsnoten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Datenbanken, GitterZP10Noten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
