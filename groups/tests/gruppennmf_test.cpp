#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <tuple>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/nmfdaten.h"
#include "groups/tests/gittertest.h"
#include "groups/tests/gruppenfixschule.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace {

using groups::TGruppenNMFDaten;

class NMFDaten : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m = fach(QStringLiteral("M"));
        d = fach(QStringLiteral("D"));
        anna = schueler(QStringLiteral("Anna"));
        bert = schueler(QStringLiteral("Bert"));
        carl = schueler(QStringLiteral("Carl"), QStringLiteral("08"));
        kursM = fx->insert(QStringLiteral("Kurse"), {"Schuljahresabschnitts_ID", "KurzBez", "Fach_ID"},
                           {sja.at(2), "M-GK1", m});
        for (const int s : {anna, bert, carl}) {
            const int a = abschnittVon(s);
            zeilen[s][m] = leistung(a, m, QStringLiteral("3"));
            zeilen[s][d] = leistung(a, d, QStringLiteral("2"));
        }
        sql(QStringLiteral("update SchuelerLeistungsdaten set Kurs_ID=? where ID=?"),
            {kursM, zeilen[carl][m]});
        sql(QStringLiteral("update SchuelerLeistungsdaten set Sortierung=Fach_ID"));
        daten = std::make_unique<TGruppenNMFDaten>(con());
        daten->Schueler_IDs = {anna, bert, carl};
        daten->Schuljahresabschnitts_ID = sja.at(2);
        daten->leistungsdatenErlaubt = [](qint64, int) { return true; };
        daten->inKursLehrerListe = [](qint64) { return false; };
        daten->stufeVon = [this](int, const QString &asd, const QString &) {
            return stufen.value(asd, "SI");
        };
    }

    int abschnittVon(int s)
    {
        return wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {s})
            .toInt();
    }
    db::Field *f(const char *name) { return daten->mtblNMF().fieldByName(QLatin1String(name)); }
    bool gehe(int leistungId) { return daten->mtblNMF().locate(QStringLiteral("Leistung_ID"), leistungId); }
    QSet<int> geladen()
    {
        QSet<int> ids;
        db::MemTable &t = daten->mtblNMF();
        for (int r = 0; r < t.recordCount(); ++r)
            ids.insert(t.rowValue(r, t.fieldIndex(QStringLiteral("Leistung_ID"))).toInt());
        return ids;
    }
    QVariant spalte(int leistungId, const char *col)
    {
        return wert(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=?").arg(QLatin1String(col)),
            {leistungId});
    }
    void aendern(int leistungId, const char *feld, const QVariant &v)
    {
        ASSERT_TRUE(gehe(leistungId));
        ASSERT_TRUE(daten->mtblNMF().edit());
        ASSERT_TRUE(f(feld)->setValue(v));
        ASSERT_TRUE(daten->mtblNMF().post()) << daten->mtblNMF().lastError().toStdString();
    }

    int m = 0, d = 0, anna = 0, bert = 0, carl = 0, kursM = 0;
    QMap<int, QMap<int, int>> zeilen;
    QMap<QString, QString> stufen;
    std::unique_ptr<TGruppenNMFDaten> daten;
};

// Who sees which rows: the engine's test per student and class, else (with NoteneingabeAlle)
// the course teacher for his course's rows only.
TEST_P(NMFDaten, RowsFollowThePermissionPerRow)
{
    struct Fall
    {
        const char *name;
        bool klasse07, kursLehrer, alle;
        int erwartet;
    };
    const Fall faelle[] = {
        {"all refused", false, false, false, 0},
        {"class teacher of 07a", true, false, false, 4},
        {"course teacher without NoteneingabeAlle", false, true, false, 0},
        {"course teacher with NoteneingabeAlle", false, true, true, 1},
        {"both", true, true, true, 5},
    };
    const int klasse07 = klasse(2, QStringLiteral("07"));
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        int kursFragen = 0;
        daten->leistungsdatenErlaubt = [&](qint64, int k) { return fall.klasse07 && k == klasse07; };
        daten->inKursLehrerListe = [&](qint64 kurs) {
            ++kursFragen;
            return fall.kursLehrer && kurs == kursM;
        };
        daten->NoteneingabeAlle = fall.alle;
        EXPECT_TRUE(daten->DatenLaden());
        EXPECT_EQ(daten->mtblNMF().recordCount(), fall.erwartet);
        if (fall.erwartet == 0) {
            EXPECT_FALSE(daten->f12_13); // empty grid: the normal grade view
        }
        if (fall.kursLehrer && fall.alle && !fall.klasse07) {
            EXPECT_EQ(geladen(), QSet<int>{zeilen[carl][m]});
        }
        EXPECT_LE(kursFragen, 1);
    }
}

TEST_P(NMFDaten, UpperStageModeOnlyWhenEveryRowIsInQ1OrQ2)
{
    stufen = {{"07", "SII-2"}, {"08", "SII-3"}};
    ASSERT_TRUE(daten->DatenLaden());
    EXPECT_TRUE(daten->f12_13);
    EXPECT_EQ(daten->NotenArt(daten->StufeAktuell()), QString());
    stufen = {{"07", "SII-2"}, {"08", "SI"}};
    ASSERT_TRUE(daten->DatenLaden());
    EXPECT_FALSE(daten->f12_13);
    daten->ErwNotenSI = false;
    EXPECT_EQ(daten->NotenArt(QStringLiteral("SI")), QStringLiteral("N"));
    daten->ErwNotenSI = true;
    EXPECT_EQ(daten->NotenArt(QStringLiteral("SI")), QString());
}

TEST_P(NMFDaten, PostRaisesAbsencesAndMarksTheRecord)
{
    int meldungen = 0;
    daten->geaendert = [&] { ++meldungen; };
    ASSERT_TRUE(daten->DatenLaden());
    EXPECT_FALSE(daten->fModified);
    ASSERT_TRUE(gehe(zeilen[anna][m]));
    ASSERT_TRUE(daten->mtblNMF().edit());
    f("FehlStd")->setValue(3);
    f("uFehlStd")->setValue(5);
    ASSERT_TRUE(daten->mtblNMF().post());
    EXPECT_EQ(f("FehlStd")->asInteger(), 5);
    EXPECT_TRUE(f("Modified")->asBoolean());
    aendern(zeilen[bert][m], "FehlStd", QVariant());
    EXPECT_EQ(f("FehlStd")->asInteger(), 0);
    EXPECT_EQ(f("uFehlStd")->asInteger(), 0);
    EXPECT_TRUE(daten->fModified);
    EXPECT_EQ(meldungen, 1);
}

TEST_P(NMFDaten, LockedRowsKeepTheirGradeAlsoWhenTheTableWasChanged)
{
    sql(QStringLiteral("update Klassen set NotenGesperrt='+' where ID=?"), {klasse(2, QStringLiteral("07"))});
    ASSERT_TRUE(daten->DatenLaden());
    ASSERT_TRUE(gehe(zeilen[anna][m]));
    EXPECT_EQ(f("Name")->asString(), QStringLiteral("Anna, Test (Noten Gesperrt)"));
    EXPECT_TRUE(f("Note")->isReadOnly());
    EXPECT_FALSE(f("FehlStd")->isReadOnly());
    ASSERT_TRUE(gehe(zeilen[carl][m]));
    EXPECT_FALSE(f("Note")->isReadOnly());

    // the grade changed past the read-only column, the absences as allowed
    ASSERT_TRUE(gehe(zeilen[anna][m]));
    ASSERT_TRUE(daten->mtblNMF().edit());
    EXPECT_FALSE(f("Note")->setValue(QStringLiteral("1")));
    f("Note")->setReadOnly(false); // as any way past the column would
    ASSERT_TRUE(f("Note")->setValue(QStringLiteral("1")));
    f("FehlStd")->setValue(4);
    f("Mahnung")->setValue(QStringLiteral("+"));
    ASSERT_TRUE(daten->mtblNMF().post());
    QString fehler;
    ASSERT_TRUE(daten->DatenSpeichern(&fehler)) << fehler.toStdString();
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("3"));
    EXPECT_EQ(spalte(zeilen[anna][m], "FehlStd").toInt(), 4);
    EXPECT_EQ(spalte(zeilen[anna][m], "Warnung").toString(), QStringLiteral("+"));

    // the school option locks every row
    daten->NoteneingabeGesperrt = true;
    ASSERT_TRUE(daten->DatenLaden());
    db::MemTable &t = daten->mtblNMF();
    for (int r = 0; r < t.recordCount(); ++r)
        EXPECT_EQ(t.rowValue(r, t.fieldIndex(QStringLiteral("Locked"))).toString(), QStringLiteral("+"));
}

TEST_P(NMFDaten, SaveWritesClearedGradesAsNullAndEmptyWarningsAsMinus)
{
    ASSERT_TRUE(daten->DatenLaden());
    aendern(zeilen[bert][d], "Note", QVariant());
    aendern(zeilen[bert][d], "Mahnung", QVariant());
    aendern(zeilen[bert][m], "NoteQuartal", QStringLiteral("2-"));
    QString fehler;
    ASSERT_TRUE(daten->DatenSpeichern(&fehler)) << fehler.toStdString();
    EXPECT_TRUE(spalte(zeilen[bert][d], "NotenKrz").isNull());
    EXPECT_EQ(spalte(zeilen[bert][d], "Warnung").toString(), QStringLiteral("-"));
    EXPECT_EQ(spalte(zeilen[bert][m], "NotenKrzQuartal").toString(), QStringLiteral("2-"));
    EXPECT_EQ(spalte(zeilen[anna][d], "NotenKrz").toString(), QStringLiteral("2")); // untouched
    EXPECT_FALSE(daten->fModified);

    // saved: a second save writes nothing, so a change made meanwhile elsewhere stays
    sql(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz='5' where ID=?"), {zeilen[bert][d]});
    ASSERT_TRUE(daten->DatenSpeichern(&fehler));
    EXPECT_EQ(spalte(zeilen[bert][d], "NotenKrz").toString(), QStringLiteral("5"));
}

// The grid hides projected rows; a row the projection filled after the grid was read gets what the
// grid shows when it is saved, and that grade is real: the projection's reset keeps it.
TEST_P(NMFDaten, SavingARowTheProjectionFilledMeanwhileMakesItReal)
{
    sql(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=NULL where ID=?"), {zeilen[bert][m]});
    ASSERT_TRUE(daten->DatenLaden());
    for (const int id : {zeilen[anna][m], zeilen[bert][m]})
        sql(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz='4', Hochrechnung=17, "
                           "HochrechnungStatus='E' where ID=?"),
            {id});
    aendern(zeilen[anna][m], "Note", QStringLiteral("1"));
    aendern(zeilen[bert][m], "FehlStd", 2); // the grade the grid shows is none
    QString fehler;
    ASSERT_TRUE(daten->DatenSpeichern(&fehler)) << fehler.toStdString();
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("1"));
    EXPECT_TRUE(spalte(zeilen[bert][m], "NotenKrz").isNull());
    for (const int id : {zeilen[anna][m], zeilen[bert][m]}) {
        EXPECT_EQ(spalte(id, "Hochrechnung").toInt(), 0);
        EXPECT_TRUE(spalte(id, "HochrechnungStatus").isNull());
    }
}

TEST_P(NMFDaten, AFailingUpdateLeavesEveryRowUnchangedAndKeepsTheEdits)
{
    ASSERT_TRUE(daten->DatenLaden());
    aendern(zeilen[anna][m], "Note", QStringLiteral("1"));
    aendern(zeilen[bert][m], "Note", QStringLiteral("6"));
    aendern(zeilen[carl][d], "FehlStd", 9);
    QString fehler;
    {
        gittertest::TUpdateVerweigerung nein(con(), QStringLiteral("SchuelerLeistungsdaten"),
                                             zeilen[bert][m]);
        EXPECT_FALSE(daten->DatenSpeichern(&fehler));
    }
    EXPECT_TRUE(fehler.contains(QStringLiteral("Bert, Test"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Fach M"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("verweigert"))) << fehler.toStdString();
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("3"));
    EXPECT_EQ(spalte(zeilen[bert][m], "NotenKrz").toString(), QStringLiteral("3"));
    EXPECT_TRUE(spalte(zeilen[carl][d], "FehlStd").isNull());
    EXPECT_TRUE(daten->fModified);
    ASSERT_TRUE(gehe(zeilen[anna][m]));
    EXPECT_TRUE(f("Modified")->asBoolean());
    EXPECT_EQ(f("Note")->asString(), QStringLiteral("1"));

    // once the database takes it, the kept edits go in
    ASSERT_TRUE(daten->DatenSpeichern(&fehler)) << fehler.toStdString();
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("1"));
    EXPECT_EQ(spalte(zeilen[bert][m], "NotenKrz").toString(), QStringLiteral("6"));
    EXPECT_EQ(spalte(zeilen[carl][d], "FehlStd").toInt(), 9);
}

TEST_P(NMFDaten, FilterAndSortOrders)
{
    ASSERT_TRUE(daten->DatenLaden());
    EXPECT_EQ(daten->Faecher.size(), 2);
    EXPECT_EQ(daten->Faecher.first().FachKrz, QStringLiteral("D"));
    ASSERT_FALSE(daten->KursListe.isEmpty());
    db::MemTable &t = daten->mtblNMF();
    auto namen = [&] {
        QStringList n;
        for (int r = 0; r < t.recordCount(); ++r)
            n << t.rowValue(r, t.fieldIndex(QStringLiteral("LfdNr"))).toString() + QLatin1Char(' ') +
                     t.rowValue(r, t.fieldIndex(QStringLiteral("FachKrz"))).toString() +
                     t.rowValue(r, t.fieldIndex(QStringLiteral("Name"))).toString().left(1);
        return n;
    };
    // "Fach, Schüler" by the subject rows' order (M before D here), then the students
    EXPECT_EQ(namen(), (QStringList{"1 MA", "2 MB", "3 MC", "4 DA", "5 DB", "6 DC"}));
    daten->Sortieren(TGruppenNMFDaten::soSchuelerFach);
    EXPECT_EQ(namen(), (QStringList{"1 MA", "2 DA", "3 MB", "4 DB", "5 MC", "6 DC"}));
    daten->Sortieren(TGruppenNMFDaten::soKursSchueler);
    EXPECT_EQ(namen().last(), QStringLiteral("6 MC"));
    EXPECT_EQ(t.rowValue(5, t.fieldIndex(QStringLiteral("Kurs"))).toString(), QStringLiteral("M-GK1"));

    daten->FilterSetzen(m, kursM);
    EXPECT_EQ(geladen(), QSet<int>{zeilen[carl][m]});
    daten->FilterSetzen(m, 0);
    EXPECT_EQ(t.recordCount(), 3);
    daten->FilterSetzen(d, kursM);
    EXPECT_EQ(t.recordCount(), 0);
    daten->FilterSetzen(0, 0);
    EXPECT_EQ(t.recordCount(), 6);
}

// Two students of one name: their rows mix by the subject rows' order, on an equal order the
// lower student key first; a selection longer than one read's block gives the same rows alike.
TEST_P(NMFDaten, StudentsOfOneNameMixByTheRowsOrder)
{
    const int dora1 = schueler(QStringLiteral("Dora")), dora2 = schueler(QStringLiteral("Dora"));
    for (const int s : {dora1, dora2}) {
        zeilen[s][m] = leistung(abschnittVon(s), m, QStringLiteral("4"));
        zeilen[s][d] = leistung(abschnittVon(s), d, QStringLiteral("5"));
    }
    sql(QStringLiteral("update SchuelerLeistungsdaten set Sortierung=Fach_ID"));
    db::MemTable &t = daten->mtblNMF();
    auto reihe = [&] {
        QList<int> ids;
        for (int r = 0; r < t.recordCount(); ++r)
            ids << t.rowValue(r, t.fieldIndex(QStringLiteral("Leistung_ID"))).toInt();
        return ids;
    };
    for (const bool bloecke : {false, true}) {
        SCOPED_TRACE(bloecke ? "in blocks" : "one read");
        daten->Schueler_IDs = {dora2, anna, dora1, bert, carl};
        for (int i = 0; bloecke && i < groups::gitter::kIdBlock; ++i)
            daten->Schueler_IDs << 500000 + i; // no such students
        daten->Sortieren(TGruppenNMFDaten::soFachSchueler);
        ASSERT_TRUE(daten->DatenLaden());
        EXPECT_EQ(reihe(), (QList<int>{zeilen[anna][m], zeilen[bert][m], zeilen[carl][m], zeilen[dora1][m],
                                       zeilen[dora2][m], zeilen[anna][d], zeilen[bert][d], zeilen[carl][d],
                                       zeilen[dora1][d], zeilen[dora2][d]}));
        daten->Sortieren(TGruppenNMFDaten::soSchuelerFach);
        EXPECT_EQ(reihe(), (QList<int>{zeilen[anna][m], zeilen[anna][d], zeilen[bert][m], zeilen[bert][d],
                                       zeilen[carl][m], zeilen[carl][d], zeilen[dora1][m], zeilen[dora2][m],
                                       zeilen[dora1][d], zeilen[dora2][d]}));
    }
}

TEST_P(NMFDaten, CancelStopsTheLoad)
{
    daten->fortschritt = [](int erledigt, int) { return erledigt < 2; };
    EXPECT_FALSE(daten->DatenLaden());
    EXPECT_TRUE(daten->FAbOrt);
    EXPECT_EQ(daten->mtblNMF().recordCount(), 2);
}

// The window: points in the upper stage from the server's points table, the title switch, only
// grades of kind "N" in the lower stage, and the close question.
TEST_P(NMFDaten, WindowShowsPointsInTheUpperStageAndAsksBeforeClosing)
{
    ASSERT_NE(gittertest::NotenKatalog(), nullptr);
    stufen = {{"07", "SII-2"}, {"08", "SII-3"}};
    auto fenster = std::make_unique<groups::TFrm_GruppenNMF>(std::move(daten), true);
    TGruppenNMFDaten &dd = fenster->Daten();
    ASSERT_TRUE(fenster->DatenLaden());
    DataGrid *g = fenster->grid();
    const int note = g->datasetModel()->columnForField(QStringLiteral("Note"));
    ASSERT_GE(note, 0);
    EXPECT_LT(g->datasetModel()->columnForField(QStringLiteral("Mahnung")), 0); // hidden in Q1/Q2
    EXPECT_GE(g->datasetModel()->columnForField(QStringLiteral("NoteQuartal")), 0);
    EXPECT_TRUE(fenster->PunkteAnzeige());
    EXPECT_EQ(g->model()->headerData(note, Qt::Horizontal).toString(), QStringLiteral("Punkte"));
    EXPECT_FALSE(fenster->hinweis()->text().isEmpty());
    const auto liste = g->valueList(note);
    const auto eins = std::find_if(liste.begin(), liste.end(), [](const auto &p) { return p.first == "1-"; });
    ASSERT_NE(eins, liste.end());
    EXPECT_EQ(eins->second, QStringLiteral("13"));
    fenster->TitelKlick(note);
    EXPECT_FALSE(fenster->PunkteAnzeige());
    EXPECT_EQ(g->model()->headerData(note, Qt::Horizontal).toString(), QStringLiteral("Note"));

    // lower-stage rows: the normal view, grades of kind "N" only (row 0 is Anna's)
    stufen = {{"07", "SI"}, {"08", "SII-2"}};
    ASSERT_TRUE(fenster->DatenLaden());
    EXPECT_FALSE(fenster->PunkteAnzeige());
    EXPECT_TRUE(fenster->hinweis()->text().isEmpty());
    EXPECT_GE(g->datasetModel()->columnForField(QStringLiteral("Mahnung")), 0);
    fenster->TitelKlick(note);
    EXPECT_FALSE(fenster->PunkteAnzeige()); // no switch outside the upper stage
    QStringList angeboten;
    for (const auto &p : fenster->NotenAuswahl(0))
        angeboten << p.first;
    EXPECT_TRUE(angeboten.contains(QStringLiteral("2")));
    EXPECT_FALSE(angeboten.contains(QStringLiteral("2-")));

    // closing after an edit: No writes nothing
    EXPECT_FALSE(fenster->btnUebernehmen()->isEnabled());
    ASSERT_TRUE(dd.mtblNMF().locate(QStringLiteral("Leistung_ID"), zeilen[anna][m]));
    ASSERT_TRUE(dd.mtblNMF().edit());
    dd.mtblNMF().fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("1"));
    ASSERT_TRUE(dd.mtblNMF().post());
    EXPECT_TRUE(fenster->btnUebernehmen()->isEnabled());
    QStringList fragen;
    int antwort = util::mrNo;
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        fragen << text;
        return antwort;
    });
    fenster->show();
    EXPECT_TRUE(fenster->close());
    EXPECT_EQ(fragen, QStringList{QStringLiteral("Sollen die Änderungen gespeichert werden?")});
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("3"));
    // Yes saves
    fenster->show();
    antwort = util::mrYes;
    EXPECT_TRUE(fenster->close());
    EXPECT_EQ(spalte(zeilen[anna][m], "NotenKrz").toString(), QStringLiteral("1"));
}

// A window closed and opened again is laid out as at first and still hears its titles: the
// click on the grade title switches between points and grades.
// The drop-downs offer an empty entry: a grade picked by mistake can be taken back in the grid.
TEST_P(NMFDaten, TheDropDownsEmptyEntryClearsAGrade)
{
    ASSERT_NE(gittertest::NotenKatalog(), nullptr);
    sql(QStringLiteral("update SchuelerLeistungsdaten set NotenKrzQuartal='2' where ID=?"), {zeilen[anna][m]});
    auto fenster = std::make_unique<groups::TFrm_GruppenNMF>(std::move(daten), true);
    TGruppenNMFDaten &dd = fenster->Daten();
    ASSERT_TRUE(fenster->DatenLaden());
    fenster->show();
    DataGrid *g = fenster->grid();
    const struct
    {
        const char *feld, *spalteDb, *vorher;
    } faelle[] = {{"Note", "NotenKrz", "3"}, {"NoteQuartal", "NotenKrzQuartal", "2"}};
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.feld);
        const int spalte = g->datasetModel()->columnForField(QLatin1String(c.feld));
        ASSERT_GE(spalte, 0);
        ASSERT_TRUE(dd.mtblNMF().locate(QStringLiteral("Leistung_ID"), zeilen[anna][m]));
        const QModelIndex idx = g->model()->index(dd.mtblNMF().currentRow(), spalte);
        g->setCurrentIndex(idx);
        std::unique_ptr<QWidget> editor(
            g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), idx));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_TRUE(combo);
        g->itemDelegate()->setEditorData(combo, idx);
        EXPECT_EQ(combo->currentText(), QLatin1String(c.vorher));
        const int leer = combo->findData(QString());
        ASSERT_GE(leer, 0);
        combo->setCurrentIndex(leer);
        g->itemDelegate()->setModelData(combo, g->model(), idx);
        if (dd.mtblNMF().state() != db::DatasetState::Browse)
            ASSERT_TRUE(dd.mtblNMF().post()) << dd.mtblNMF().lastError().toStdString();
        EXPECT_TRUE(dd.mtblNMF().fieldByName(QLatin1String(c.feld))->asString().isEmpty());
    }
    QString fehler;
    ASSERT_TRUE(dd.DatenSpeichern(&fehler)) << fehler.toStdString();
    for (const auto &c : faelle)
        EXPECT_TRUE(spalte(zeilen[anna][m], c.spalteDb).isNull()) << c.spalteDb;
    EXPECT_EQ(spalte(zeilen[anna][d], "NotenKrz").toString(), QStringLiteral("2")); // untouched
    fenster->close();
}

TEST_P(NMFDaten, AClosedWindowOpenedAgainIsLaidOutAndAnswersItsTitles)
{
    stufen = {{"07", "SII-2"}, {"08", "SII-3"}};
    groups::TFrm_GruppenNMF fenster(std::move(daten), true);
    fenster.show();
    QCoreApplication::processEvents(); // the load the show queued, then the layout it asks for
    QCoreApplication::processEvents();
    ASSERT_TRUE(fenster.PunkteAnzeige());
    DataGrid *g = fenster.grid();
    const auto lage = [g] {
        return std::tuple(g->viewport()->geometry(), g->verticalHeader()->geometry(),
                          g->horizontalHeader()->geometry(), g->verticalScrollBar()->maximum());
    };
    const auto vorher = lage();
    fenster.accept();
    ASSERT_FALSE(fenster.isVisible());
    fenster.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(lage(), vorher);
    emit g->horizontalHeader()->sectionClicked(g->datasetModel()->columnForField(QStringLiteral("Note")));
    EXPECT_FALSE(fenster.PunkteAnzeige());
}

// The window's statements are kept across its openings: a window opened after the rows changed in
// the database shows them as they are now, also when the students' rows were added or went.
TEST_P(NMFDaten, AWindowOpenedAgainReadsTheRowsAsTheyAreNow)
{
    const auto oeffnen = [this] {
        auto dd = std::make_unique<TGruppenNMFDaten>(con());
        dd->Schueler_IDs = {anna, bert, carl};
        dd->Schuljahresabschnitts_ID = sja.at(2);
        dd->leistungsdatenErlaubt = [](qint64, int) { return true; };
        dd->inKursLehrerListe = [](qint64) { return false; };
        dd->stufeVon = [](int, const QString &, const QString &) { return QStringLiteral("SI"); };
        auto fenster = std::make_unique<groups::TFrm_GruppenNMF>(std::move(dd), true);
        EXPECT_TRUE(fenster->DatenLaden());
        return fenster;
    };
    const auto note = [](groups::TFrm_GruppenNMF &fenster, int leistungId) {
        db::MemTable &t = fenster.Daten().mtblNMF();
        if (!t.locate(QStringLiteral("Leistung_ID"), leistungId))
            return QStringLiteral("(keine Zeile)");
        return t.fieldByName(QStringLiteral("Note"))->asString();
    };
    EXPECT_EQ(note(*oeffnen(), zeilen[anna][m]), QStringLiteral("3"));
    sql(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz='1' where ID=?"), {zeilen[anna][m]});
    const int neu = leistung(abschnittVon(bert), fach(QStringLiteral("E")), QStringLiteral("4"));
    sql(QStringLiteral("delete from SchuelerLeistungsdaten where ID=?"), {zeilen[carl][d]});
    const auto wieder = oeffnen();
    EXPECT_EQ(note(*wieder, zeilen[anna][m]), QStringLiteral("1"));
    EXPECT_EQ(note(*wieder, neu), QStringLiteral("4"));
    EXPECT_EQ(note(*wieder, zeilen[carl][d]), QStringLiteral("(keine Zeile)"));
    EXPECT_EQ(wieder->Daten().mtblNMF().recordCount(), 6);
}

// The group boxes above the grid look as the style draws a group box of their title and size,
// also when painted again or at another size.
TEST_P(NMFDaten, TheGroupBoxesLookAsTheStyleDrawsThem)
{
    if (mariadb())
        GTEST_SKIP() << "the database plays no part";
    groups::TFrm_GruppenNMF fenster(std::move(daten), true);
    fenster.show();
    QCoreApplication::processEvents();
    const QList<QGroupBox *> kaesten = fenster.findChildren<QGroupBox *>();
    ASSERT_EQ(kaesten.size(), 2);
    // the box alone, over the window's ground, without what it holds
    const auto bild = [](QWidget *w) {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    for (QGroupBox *kasten : kaesten)
        for (const QSize groesse : {kasten->size(), kasten->size() + QSize(30, 12), kasten->size()}) {
            kasten->resize(groesse);
            QDialog anderes;
            auto *vorbild = new QGroupBox(kasten->title(), &anderes);
            vorbild->setGeometry(kasten->geometry());
            anderes.resize(fenster.size());
            anderes.show();
            const QImage gemalt = bild(kasten);
            EXPECT_EQ(gemalt, bild(vorbild)) << kasten->title().toStdString() << " " << groesse.width();
            EXPECT_EQ(bild(kasten), gemalt); // painted again from what was kept
        }
}

TEST_P(NMFDaten, Screenshots)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (mariadb())
        GTEST_SKIP() << "one picture is enough";
    ASSERT_NE(gittertest::NotenKatalog(), nullptr);
    sql(QStringLiteral("update Klassen set NotenGesperrt='+' where ID=?"), {klasse(2, QStringLiteral("08"))});
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='+' where ID=?"), {zeilen[anna][m]});
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='+', Warndatum=? where ID=?"),
        {QDate(2024, 11, 2), zeilen[bert][m]});
    groups::TFrm_GruppenNMF fenster(std::move(daten), true);
    ASSERT_TRUE(fenster.DatenLaden());
    {
        db::MemTable &t = fenster.Daten().mtblNMF();
        for (int r = 0; r < t.recordCount(); ++r)
            EXPECT_EQ(t.rowValue(r, t.fieldIndex(QStringLiteral("LfdNr"))).toInt(), r + 1);
    }
    uitest::shootWindow(&fenster, QStringLiteral("gruppen-nmf"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, NMFDaten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
