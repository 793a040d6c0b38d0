#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/datamodule/katalogregistry.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/grids/frmstundentafelwaehlen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenoperationen.h"
#include "students/schuelerhost.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/msgdialog.h"

using groups::TArtWirkung;
using groups::TAuswahlArt;
using groups::TGruppenAktion;
using groups::TGruppenAktionsArt;
using A = groups::TGruppenAktionsArt;

namespace {

// Builds a signed-in user. The numbers in rechte are the right numbers the tests name, klassen the
// ids of the classes the user leads. The case of nobody signed in can't be made here, because
// Angemeldet is set in any case; the rights test uses a bare TBenutzerRechte{} for it.
TBenutzerRechte benutzer(bool admin, QSet<int> rechte, QSet<int> klassen = {})
{
    TBenutzerRechte r;
    r.Angemeldet = true;
    r.IstAdmin = admin;
    r.Rechte = std::move(rechte);
    r.KlassenlehrerVon = std::move(klassen);
    return r;
}

// The small school of the student tests: Ben in 5a (class 1), Anna in 5b (class 2), Carl (status
// 6) in 5b, Gina without a section, Willi flagged for deletion; all in term 1.
class GruppenAktion : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // tested here before the code below uses AktSchueler and the lists.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both lists belong to the program and not to the fixture, so marks left by an earlier
        // test would otherwise enter this one's selection.
        MarkierteSchueler().Clear();
        TempSchuelerListe().Clear();
        engine = std::make_unique<TGruppenAktion>();
        // These callbacks return the member as it is at the moment of the call. A test can
        // therefore change rahmen or rechte after the engine was made, and the next call sees the
        // new value.
        engine->schulRahmen = [this] { return rahmen; };
        engine->benutzerRechte = [this] { return rechte; };
        // Keeps the question's text and answers at once with jaSagen, so no dialog opens. Setting
        // jaSagen to false plays the user who says No.
        engine->frage = [this](const QString &t) {
            fragen << t;
            return jaSagen;
        };
        engine->information = [this](const QString &t) { infos << t; };
        // The caption is dropped here; the test that checks captions puts its own callback in this
        // place.
        engine->meldungenZeigen = [this](const QString &, const QStringList &z) { meldungsListen << z; };
        // The row id of the current term and its number within the year are two values. Tests that
        // need the last section of the year raise only aktAbschnitt and leave the id at 1.
        rahmen.aktAbschnittID = 1;
        rahmen.aktAbschnitt = 1;
        rechte = benutzer(true, {});
        // Status 2 as a bound value of the list condition.
        AktSchueler->Bedingung = QStringLiteral("Schueler.Status=:St");
        // The condition text holds just the placeholder :St, so text and values have to be changed
        // together when a test narrows the list. With status 2 bound, Carl (status 6) stays out.
        // The read counts as successful from 0 on, so an empty result passes too.
        AktSchueler->BedingungWerte = {{QStringLiteral("St"), 2}};
        ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    }
    void TearDown() override
    {
        // The engine goes first, while the lists, the database and the members its callbacks refer
        // to still exist. After a skipped SetUp the pointer is null and reset does nothing.
        engine.reset();
        MarkierteSchueler().Clear();
        TempSchuelerListe().Clear();
        SchuelerTest::TearDown();
    }

    // Declared before the members its callbacks read, so by C++ order it would be destroyed after
    // them; the reset in TearDown ends it earlier.
    std::unique_ptr<TGruppenAktion> engine;
    groups::TSchulRahmen rahmen;
    TBenutzerRechte rechte;
    bool jaSagen = true;
    // Both collect over the whole test and are not emptied between two runs, so an expected list
    // has to hold the texts of all runs so far.
    QStringList fragen, infos;
    // One entry per message list shown, each with its lines.
    QList<QStringList> meldungsListen;
};

// All of the list in its order, the marked ones in marking order (only those the list holds),
// or one student; a student of another section of the same term is listed once.
TEST_P(GruppenAktion, SelectionFollowsTheStudentListAndItsBoundCondition)
{
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    engine->ListeFuellen();
    // The order is the list's own, neither by id nor by surname: 5 (Weg) stands before 2 (Abel).
    // Later tests expect the same four ids in the same order.
    EXPECT_EQ(engine->SchuelerListe(), (QList<qint64>{4, 5, 2, 1}));

    engine->AddMarkiert(1);
    engine->AddMarkiert(3); // status 6: not in the list
    engine->AddMarkiert(2);
    engine->AddMarkiert(1); // twice: once
    // Marking does not look at the student list, so 3 is kept here and drops out only when
    // ListeFuellen matches the marks with the list, which gives 1, 2. The second mark for 1 leaves
    // it at its first place.
    EXPECT_EQ(engine->SchuelerListeMarkiert().IDs(), (QList<qint32>{1, 3, 2}));
    EXPECT_EQ(MarkierteSchueler().Count(), 3) << "the program-wide list is the engine's";
    engine->AuswahlArt = TAuswahlArt::aaMarkiert;
    engine->ListeFuellen();
    EXPECT_EQ(engine->SchuelerListe(), (QList<qint64>{1, 2}));

    // Unmarking one that is not marked changes nothing but empties the selection.
    engine->DelMarkiert(9);
    // The marks themselves stay, three of them; just the selection built from them is gone and
    // would have to be filled again.
    EXPECT_TRUE(engine->SchuelerListe().isEmpty());
    EXPECT_EQ(engine->SchuelerListeMarkiert().Anzahl(), 3);
    // Takes ids as comma-separated text, with a blank after the comma allowed. From 1, 3, 2 only 2
    // remains.
    engine->MarkierungenEntfernen(QStringLiteral("3, 1"));
    EXPECT_EQ(engine->SchuelerListeMarkiert().IDs(), (QList<qint32>{2}));
    // An empty text removes all marks; it does not mean that there is nothing to remove.
    engine->MarkierungenEntfernen(QString());
    EXPECT_EQ(engine->SchuelerListeMarkiert().Anzahl(), 0);

    // A set Schueler_ID overrides the kind of selection: ListeFuellen switches from aaMarkiert to
    // aaEinzel by itself. Student 3 is taken although the list's condition leaves him out, so a
    // single student need not be in the list.
    engine->Schueler_ID = 3;
    engine->ListeFuellen();
    EXPECT_EQ(engine->AuswahlArt, TAuswahlArt::aaEinzel);
    EXPECT_EQ(engine->SchuelerListe(), (QList<qint64>{3}));
    // Left behind by the single-student timetable assignment: nobody until the kind is set again.
    engine->Schueler_ID = 0;
    engine->ListeFuellen();
    EXPECT_TRUE(engine->SchuelerListe().isEmpty());

    // Adding the same id twice keeps one entry, so a single removal is enough to empty the list
    // again.
    engine->AddToTempList(5);
    engine->AddToTempList(5);
    EXPECT_EQ(TempSchuelerListe().Count(), 1);
    engine->DelFromTempList(5);
    EXPECT_EQ(TempSchuelerListe().Count(), 0);
}

// AuswahlAbfrageText swaps the columns of the list's query for the engine's own and keeps
// everything from the from clause on. The placeholder :St must survive this, because the list's
// bound values are used with the new text.
TEST(GruppenAuswahlText, ColumnListReplacesTheSelectListUpToStudentColumns)
{
    // The select list mixes a column the engine keeps (Klassen.Klasse), a foreign one before
    // Schueler.* (X.Y) and a computed one after it (M). The expected end of the text shows
    // Klassen.Klasse directly before the from clause, so neither Schueler.* nor M follows it.
    const QString sql = groups::AuswahlAbfrageText(QStringLiteral(
        "select Klassen.Klasse, X.Y, Schueler.*,MONTH(Schueler.Geburtsdatum) as M from Schueler "
        "left join Klassen on (1=1) WHERE Schueler.Status=:St ORDER BY Schueler.Name"));
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select Schueler.ID,Schueler.Name,")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",Klassen.Klasse from Schueler left join Klassen on (1=1) WHERE "
                                            "Schueler.Status=:St ORDER BY Schueler.Name")))
        << sql.toStdString();
    // A select list that starts with schueler.* in lower case gives an empty text and not a
    // half-changed query.
    EXPECT_TRUE(groups::AuswahlAbfrageText(QStringLiteral("select schueler.* from Schueler")).isEmpty());
}

// The rights per student: administrator, right 23, right 22 as class teacher in the current
// term only, right 12 for master data; no user, nothing.
TEST_P(GruppenAktion, RightsPerStudent)
{
    // Ben is moved to a second term together with his section rows, while the current term stays
    // 1. He remains in the student list, so the cases below can tell being in the list from being
    // in the current term.
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2)");
    exec("UPDATE Schueler SET Schuljahresabschnitts_ID=2 WHERE ID=2");
    exec("UPDATE SchuelerLernabschnittsdaten SET Schuljahresabschnitts_ID=2 WHERE Schueler_ID=2");
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    engine->ListeFuellen();
    ASSERT_EQ(engine->SchuelerListe(), (QList<qint64>{4, 5, 2, 1}));

    // One user with the expected answers: ld holds the ids whose grade data may be changed, stamm
    // those whose master data may be. Both are comma-separated in the order of the selection.
    struct Fall
    {
        const char *name;
        TBenutzerRechte benutzer;
        const char *ld;
        const char *stamm;
    };
    // In the class teacher case the user leads classes 1 and 2 and has right 22. Anna (class 2,
    // term 1) passes both tests; Ben (class 1, term 2) passes only the one for master data, which
    // gives "1" and "2,1". Leading the class is enough for master data, as the next case shows
    // without right 22. Gina has no class, so neither case lists her.
    const Fall faelle[] = {
        {"admin", benutzer(true, {}), "4,5,2,1", "4,5,2,1"},
        {"right 23", benutzer(false, {23}), "4,5,2,1", ""},
        {"right 12", benutzer(false, {12}), "", "4,5,2,1"},
        // Ben's term is not the current one: not even his class teacher with right 22.
        {"class teacher 5a and 5b, right 22", benutzer(false, {22}, {1, 2}), "1", "2,1"},
        {"class teacher without right 22", benutzer(false, {}, {2}), "", "1"},
        {"nobody signed in", TBenutzerRechte{}, "", ""},
    };
    for (const Fall &f : faelle) {
        // The selection is not filled again between the cases: the permitted ids are worked out
        // from the same selection with the rights read at the time of the call.
        rechte = f.benutzer;
        EXPECT_EQ(engine->ErlaubteSchuelerLD(), QString::fromLatin1(f.ld)) << f.name;
        EXPECT_EQ(engine->ErlaubteSchueler(), QString::fromLatin1(f.stamm)) << f.name;
    }
    // A given class decides instead of the row's; a student outside the selection query: no.
    rechte = benutzer(false, {22}, {1});
    // Anna's own class is 2 and the user leads only class 1, yet passing class 1 grants the
    // change. The same class does not help student 3, who is not in the selection.
    EXPECT_TRUE(engine->LeistungsdatenAendernErlaubt(1, 1));
    EXPECT_FALSE(engine->LeistungsdatenAendernErlaubt(3, 1));
    EXPECT_FALSE(engine->StammdatenAendernErlaubt(3, -1));
}

// What the list holds as a whole, each text once; the ribbon entries follow.
TEST_P(GruppenAktion, PrepareProcessesCollectsTheListAndSetsTheRibbon)
{
    // Anna gets a grade level and a branch of her own, so the list holds two grade levels, and
    // Ben's blank branch stands beside R02.
    exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES (2, '10', '10', "
         "'SI')");
    exec(
        "UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=2, ASDSchulgliederung='R02' WHERE Schueler_ID=1");
    groups::TRibbonGruppenEintraege ribbon;
    int ribbonAufrufe = 0;
    // Stands in for the main window's ribbon and keeps the last entries it was sent together with
    // the number of calls.
    groups::GruppenHooks().ribbonEintraege = [&](const groups::TRibbonGruppenEintraege &e) {
        ribbon = e;
        ++ribbonAufrufe;
    };
    rahmen.sf = sfR;
    rahmen.aktAbschnitt = 2;
    rahmen.anzahlAbschnitte = 2;
    // No kind of selection was set before: PrepareProcesses takes the whole student list by itself
    // and then collects the distinct values of its students.
    engine->PrepareProcesses();
    EXPECT_EQ(engine->SchuelerListe(), (QList<qint64>{4, 5, 2, 1}));
    // Willi's delete mark gives the "+", the others the "-". A mixture is not enough for
    // MitLoeschmarkierung, which is therefore false below.
    EXPECT_EQ(engine->DelStati(), (QStringList{"-", "+"}));
    EXPECT_EQ(engine->Jahrgang_IDs(), (QStringList{"1", "2"}));
    EXPECT_EQ(engine->ASDJahrgaenge(), (QStringList{"05", "10"}));
    EXPECT_EQ(engine->SekStufen(), (QStringList{"SI"}));
    EXPECT_EQ(engine->SekStufenFehlstd(), (QStringList{"SI"}));
    EXPECT_EQ(engine->Stati(), (QStringList{"2"}));
    // A blank branch is an entry of its own and is not skipped, so tests that ask for exactly one
    // branch count it as well.
    EXPECT_EQ(engine->Gliederungen(), (QStringList{"", "R02"}));
    EXPECT_FALSE(engine->MitLoeschmarkierung());
    EXPECT_FALSE(engine->IstZP10Jahrgang()) << "two grade levels";
    EXPECT_EQ(ribbonAufrufe, 1);
    EXPECT_FALSE(ribbon.bkSichtbar);

    // Only Anna (grade level 10) in the last section of the year: central examinations.
    AktSchueler->Bedingung = QStringLiteral("Schueler.ID=:Id");
    // The placeholder has another name now, so the values are replaced along with the text. With
    // Anna alone there is one grade level, 10, and section 2 of 2 is still the last one, which is
    // what the examination test asks for.
    AktSchueler->BedingungWerte = {{QStringLiteral("Id"), 1}};
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    engine->PrepareProcesses();
    EXPECT_TRUE(engine->IstZP10Jahrgang());
    EXPECT_TRUE(ribbon.bkSichtbar);
    EXPECT_EQ(ribbon.bkCaption, QStringLiteral("Zentrale Prüfungen Jg. 10"));

    // An empty list: every list empty, every test false, both entries hidden.
    AktSchueler->BedingungWerte = {{QStringLiteral("Id"), 999}};
    // Only the bound value changes; no student has id 999. This guards against values of the
    // previous list staying behind when nothing is read.
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    engine->PrepareProcesses();
    EXPECT_TRUE(engine->SchuelerListe().isEmpty());
    EXPECT_TRUE(engine->SekStufen().isEmpty());
    EXPECT_TRUE(engine->DelStati().isEmpty());
    EXPECT_FALSE(engine->IstZP10Jahrgang() || engine->IstAbiJahrgang() || engine->MitLoeschmarkierung() ||
                 engine->IstKAoAJahrgang() || engine->IstASDJahrgang(QStringLiteral("10")));
    EXPECT_FALSE(ribbon.abiturSichtbar || ribbon.bkSichtbar);
    // The hook refers to ribbon and ribbonAufrufe on this function's stack, so it has to be taken
    // out before they go.
    groups::GruppenHooks().ribbonEintraege = nullptr;
}

// The engine is made with the catalogue objects and prepares itself each time the student list
// was rebuilt, through the student objects' upward seam.
TEST_P(GruppenAktion, RegisteredWithTheCatalogueRegistryAndTheStudentList)
{
    // The hook must have been filled already by the module's own registration; the test does not
    // fill it.
    ASSERT_TRUE(KatalogHooks().gruppenAktionErzeugen);
    KatalogHooks().gruppenAktionErzeugen();
    // The fixture class bears the same name as the pointer to the program's engine, so the
    // groups:: prefix is needed to reach the pointer.
    ASSERT_NE(groups::GruppenAktion, nullptr);
    // Set before the read, because the read itself makes the engine prepare and that needs the
    // school data. PrepareProcesses is not called here: the filled selection below proves that the
    // list called it.
    groups::GruppenAktion->schulRahmen = [this] { return rahmen; };
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    EXPECT_EQ(groups::GruppenAktion->SchuelerListe(), (QList<qint64>{4, 5, 2, 1}));
    EXPECT_EQ(groups::GruppenAktion->DelStati(), (QStringList{"-", "+"}));
    // The student objects' removal of course memberships reaches the engine's.
    EXPECT_TRUE(GruppenSeam().kursSchuelerLoeschen);
    // Releasing has to clear the seam's functions along with the pointer; otherwise the next read
    // of the student list would call into an engine that is gone.
    KatalogHooks().gruppenAktionFreigeben();
    EXPECT_EQ(groups::GruppenAktion, nullptr);
    EXPECT_FALSE(GruppenSeam().vorbereiten);
    EXPECT_FALSE(GruppenSeam().kursSchuelerLoeschen);
}

// ---------------------------------------------------------------- the kind table

// Stand-in registrations for one test; what was there before comes back at the end.
class StandIns
{
public:
    ~StandIns()
    {
        for (auto &[art, op] : ops)
            if (op)
                groups::GruppenOperationRegistrieren(art, *op);
            else
                groups::GruppenOperationAbmelden(art);
        for (auto &[art, d] : dialoge)
            if (d)
                groups::GruppenDialogRegistrieren(art, *d);
            else
                groups::GruppenDialogAbmelden(art);
        // The hooks go back as a whole, so a test may set single hooks directly without telling
        // this class.
        groups::GruppenHooks() = hooks;
    }
    void operation(A art, groups::TGruppenOperation op)
    {
        if (!ops.count(art))
            ops[art] = opt(groups::GruppenOperation(art));
        groups::GruppenOperationRegistrieren(art, std::move(op));
    }
    void dialog(A art, groups::TGruppenDialog d)
    {
        // Same rule as for operations: the first call saves, later ones just replace. The saved
        // value is a copy, since registering may overwrite what the pointer refers to.
        if (!dialoge.count(art)) {
            const groups::TGruppenDialog *alt = groups::GruppenDialog(art);
            dialoge[art] = alt ? std::optional<groups::TGruppenDialog>(*alt) : std::nullopt;
        }
        groups::GruppenDialogRegistrieren(art, std::move(d));
    }
    // Leaves the kind with neither operation nor dialog. The empty operation is registered only to
    // have the former one saved by the same path and is removed at once.
    void ohne(A art)
    {
        operation(art, {});
        groups::GruppenOperationAbmelden(art);
        if (!dialoge.count(art)) {
            const groups::TGruppenDialog *alt = groups::GruppenDialog(art);
            dialoge[art] = alt ? std::optional<groups::TGruppenDialog>(*alt) : std::nullopt;
        }
        groups::GruppenDialogAbmelden(art);
    }

private:
    // The lookup gives a pointer that is null when nothing is registered. Copying the target keeps
    // the original beyond its replacement, and nullopt records that there was none.
    static std::optional<groups::TGruppenOperation> opt(const groups::TGruppenOperation *o)
    {
        return o ? std::optional<groups::TGruppenOperation>(*o) : std::nullopt;
    }
    // A key without a value means the kind was touched but had no registration before; a kind
    // without a key was not touched and is left alone by the destructor.
    std::map<A, std::optional<groups::TGruppenOperation>> ops;
    std::map<A, std::optional<groups::TGruppenDialog>> dialoge;
    // Copied when the object is made, so a test has to create its StandIns before it sets any
    // hook; a hook set earlier would count as the original.
    groups::TGruppenHooks hooks = groups::GruppenHooks();
};

// A dialog with a main panel, and one without.
std::unique_ptr<QWidget> standInDialog(const QString &klasse, const QString &panel, QStringList *log)
{
    // The object name carries the dialog's class name. The panel is a child known by its object
    // name, so an empty panel text leaves out the child and the engine cannot find it. With a null
    // log nothing is recorded.
    auto w = std::make_unique<QDialog>();
    w->setObjectName(klasse);
    if (!panel.isEmpty()) {
        // The dialog is the parent and deletes the panel with itself, so the plain new needs no
        // owner of its own.
        auto *p = new QWidget(w.get());
        p->setObjectName(panel);
    }
    if (log)
        *log << QStringLiteral("erzeugt:") + klasse;
    return w;
}

// Every kind does what the table says: nothing, its operation, its modal dialog, its embedded
// dialog (confirmed by "Prozess ausführen" where the table says so) or the main window's dialog.
TEST_P(GruppenAktion, AllSixtyKindsDispatchAsTheTableSays)
{
    StandIns standIns;
    QStringList log;
    // Modal dialogs are answered with OK without being shown, so their confirm function runs and
    // leaves its "ok:" entry.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return int(ui::mrOk); });
    for (int i = 0; i < groups::GruppenAktionsArtAnzahl; ++i) {
        const A art = A(i);
        const groups::TArtZeile &z = groups::ArtZeile(art);
        // The loops turn i into a kind and use it as index into erwartet as well; a row out of
        // place would make all later comparisons meaningless, so the test stops here.
        ASSERT_EQ(int(z.art), i) << "the table is indexed by ordinal";
        const QString name = groups::GruppenAktionsArtName(art);
        switch (z.wirkung) {
        case TArtWirkung::Operation:
            // name is captured by value because the function is called long after this loop pass;
            // log is shared and outlives the calls.
            standIns.operation(art, [&log, name](groups::TGruppenAufruf &) {
                log << QStringLiteral("op:") + name;
                return groups::TLaufErgebnis{};
            });
            break;
        case TArtWirkung::Modal:
        case TArtWirkung::Eingebettet: {
            const QString klasse = QString::fromLatin1(z.dialog);
            const QString panel = QString::fromLatin1(z.panel ? z.panel : "layMain");
            standIns.dialog(
                art, {klasse,
                      [klasse, panel, &log](TGruppenAktion &) { return standInDialog(klasse, panel, &log); },
                      [&log, name](QWidget &, TGruppenAktion &) { log << QStringLiteral("ok:") + name; }});
            break;
        }
        default:
            // Kinds with another effect lose any real registration, so what they do below can come
            // only from the table row itself.
            standIns.ohne(art);
            break;
        }
    }
    // Answers yes for whatever dialog name is asked, so the kinds that lead to a dialog of the
    // main window count as available.
    groups::GruppenHooks().dialogRegistriert = [](const QString &) { return true; };
    // Writes down the dialog's name and the ids handed over. Kind 21 passes the whole selection,
    // "4,5,2,1"; kind 58 passes none, so its entry ends with the colon.
    groups::GruppenHooks().dialogAufrufen = [&log](const QString &n, const QVariantMap &args) {
        log << QStringLiteral("haupt:") + n + QLatin1Char(':') +
                   args.value(QStringLiteral("Personen_IDs")).toString();
        return true;
    };
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    // Indexed by the kind's ordinal. Each row is the log of AuSFuehren followed by
    // AktionAuSFuehren, and an empty row also means the kind is expected to be unavailable. Kind
    // 24 stands twice because both calls run it. Kinds 36 and 44 create their dialog but have no
    // "ok:", so nothing is confirmed from outside for them. A new kind needs its row at the
    // matching place.
    const QStringList erwartet[] = {
        {},
        {},
        {"erzeugt:TFrm_StundentafelWaehlen", "ok:gaStdTafelPruefen"},
        {},
        {},
        {"erzeugt:TFrm_AbschnittNeuIndiv", "ok:gaAbschnittNeu"},
        {},
        {"op:gaNotenPruefen"},
        {"op:gaLehrkraftPruefen"},
        {},
        {},
        {"erzeugt:TFrm_GruppenAbschnittAEndern", "ok:gaAbschnittAEndern"},
        {"erzeugt:TFrm_GruppenZuweisung", "ok:gaZuweisung"},
        {"op:gaVersetzungsBerechnung"},
        {"op:gaZeugnisBem"},
        {"op:gaFaechergruppenAEndern"},
        {"op:gaEpochenUnterrichtAnpassen"},
        {"op:gaNotenLoeschen"},
        {"op:gaTeilleistungsArtenAusVorlage"},
        {"op:gaMigrationshintergrund"},
        {"erzeugt:TFrm_GruppenAendern", "ok:gaIndivIDualDatenAEndern"},
        {"haupt:TFrm_EintragWiedervorlage:4,5,2,1"},
        {"op:gaAbschlussDatumNeueBerechnen"},
        {"op:gaSchulbesuchsJahreNeuBerechnen"},
        {"op:gaSchuelerDatenSaetzeLoeschen", "op:gaSchuelerDatenSaetzeLoeschen"},
        {"op:gaInABGangslisteSetzen"},
        {"erzeugt:TFrm_VermerkeMerkmaleLoeschen", "ok:gaVermerkeMerkmaleLoeschen"},
        {"erzeugt:TFrm_AusweisNummern", "ok:gaAusweisnummernGenerieren"},
        {},
        {"op:gaSprachenfolgeAusLeistungsDaten"},
        {"erzeugt:TFrm_GruppenSprachenfolgen", "ok:gaSprachenfolgeZuweisen"},
        {"op:gaFotosLoeschen"},
        {"op:gaSprachReferenzniveausErmitTeln"},
        {"op:gaFachhochschulreifePruefen"},
        {"erzeugt:TFrm_GruppenBetrieb", "ok:gaBetriebAdresseZuweisen"},
        {"op:gaGrundschulDatenLoeschen"},
        {"erzeugt:TFrm_DokVerwLeeren"},
        {"erzeugt:TFrm_KAoAMerkmaleEingeben", "ok:gaKAoADatenEingeben"},
        {"erzeugt:TFrm_StundentafelWaehlen", "ok:gaStundentafelnZuweisen"},
        {"erzeugt:TFrm_FaecherAendern", "ok:gaFaechernDetailsAEndern"},
        {"erzeugt:TFrm_FaecherLoeschen", "ok:gaEinzelneFaecherLoeschen"},
        {"erzeugt:TFrm_GruppenFaecherHolen", "ok:gaFaecherAusAbschnittHolen"},
        {"op:gaFaecherInAbschnittLoeschen"},
        {"erzeugt:TFrm_EinzelFachNachtragen", "ok:gaEinzelneFaecherHinzufuegen"},
        {"erzeugt:TFrm_GruppenKurse"},
        {"erzeugt:TFrm_KurseZuweisenTab", "ok:gaKurseZuweisen"},
        {"op:gaAbschnittsDatenLoeschen"},
        {"op:gaGewichtungAktualisieren"},
        {"op:gaDoppelteFaecherLoeschen"},
        {"op:gaFaecherInLeistDatenSortieren"},
        {"erzeugt:TFrm_TeilleistungsartenIndiv", "ok:gaTeilleistungsArtenIndivZuw"},
        {"erzeugt:TFrmSelectFromCheckListbox", "ok:gaTeilleistungsArtenGlobalZuw"},
        {"op:gaTeilleistungenLoeschen"},
        {"erzeugt:TFrm_GruppenTeilleistungen", "ok:gaTeilleistungenNotenVorbereitet"},
        {"erzeugt:TFrm_GruppenTeilleistungen", "ok:gaTeilleistungenNeueAnlegen"},
        {"op:gaAnkreuzKompetenzenEintragen"},
        {"op:gaAnkreuzKompetenzenLoeschen"},
        {"op:gaAnkreuzKompetenzenAktualisieren"},
        {"haupt:TFrm_GruppenLernplattform:"},
        {"op:gaThemaProjektkurs"},
    };
    // Kinds that ask for a term get term 1 at once, with no dialog.
    engine->abschnittWaehlen = [] { return 1; };
    for (int i = 0; i < groups::GruppenAktionsArtAnzahl; ++i) {
        log.clear();
        const A art = A(i);
        engine->AuSFuehren(art);
        engine->AktionAuSFuehren();
        EXPECT_EQ(log, erwartet[i]) << groups::GruppenAktionsArtName(art).toStdString();
        // The two kinds that stand for no action are left out of the availability check, though
        // their empty log is compared like the others.
        if (art != A::gaNone && art != A::gaUnknown) {
            const bool verfuegbar = !erwartet[i].isEmpty();
            EXPECT_EQ(TGruppenAktion::ArtVerfuegbar(art), verfuegbar) << i;
        }
    }
    // The question of kind 24 counts the selected persons; 46 names the chosen term.
    EXPECT_TRUE(
        fragen.contains(QStringLiteral("Die ausgewählten Schüler (4 Personen) werden endgültig aus der "
                                       "Datenbank gelöscht...\n\rWollen Sie das wirklich tun?")));
    // Exactly one question of this form in the whole loop, so no other kind asks it and kind 46
    // does not ask it a second time.
    EXPECT_EQ(fragen.filter(QStringLiteral("Wollen Sie wirklich die Lernabschnittsdaten für")).size(), 1);
    engine->FreeObjects(engine->CurrentAction());
    ui::setModalAnswerer({});
}

// "Stundentafeln zuweisen" opens the template chooser, then asks for the term; the template's
// subjects land at the selected students. Leaving the chooser with "Abbrechen" writes nothing.
TEST_P(GruppenAktion, TimetableAssignmentTakesTheChosenTemplate)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar) "
                                    "VALUES (1, 'D', 'Deutsch', '+'), (2, 'M', 'Mathematik', '+')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Stundentafel (ID, Bezeichnung, Jahrgang_ID, Sichtbar) "
                                    "VALUES (1, 'Klasse 5', 1, '+')")));
    // The template has two subjects with 4 and 5 weekly hours. These numbers serve as the marker
    // by which the rows it creates are counted later.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, KursartAllg, WochenStd, "
        "EpochenUnterricht, Sortierung) VALUES (1, 1, 1, 'PUK', 4, '-', 1), (2, 1, 2, 'PUK', 5, '-', 2)")));
    int abschnittGefragt = 0;
    // Counts how often the term is asked for, to show that the question comes only after a
    // template was chosen.
    engine->abschnittWaehlen = [&abschnittGefragt] {
        ++abschnittGefragt;
        return 1;
    };
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    // Counts the rows the template left in sections 10 and 11. Two students with two subjects each
    // make 4; the students of the selection without a section add none.
    const auto zeilen = [this] {
        return wert(QStringLiteral(
                        "select count(*) from SchuelerLeistungsdaten where Abschnitt_ID in (10, 11) "
                        "and Wochenstunden in (4, 5)"))
            .toInt();
    };
    // The cancelled pass has to come first: it expects no rows and no question for the term, and
    // the second pass then counts from that untouched state.
    for (const bool ok : {false, true}) {
        QStringList tafeln;
        // Plays the user in the template chooser. Other modal dialogs of the same run are simply
        // confirmed, so only the chooser decides how the run ends.
        ui::setModalAnswerer([&tafeln, ok](const ui::ModalRequest &r) -> QVariant {
            auto *d = qobject_cast<groups::TFrm_StundentafelWaehlen *>(r.dialog);
            if (!d)
                return int(ui::mrOk);
            // The list is read before the answer, so both passes check that the chooser offers
            // exactly the one template.
            for (int i = 0; i < d->grdST->topLevelItemCount(); ++i)
                tafeln << d->grdST->topLevelItem(i)->text(3);
            if (!ok)
                return int(ui::mrAbort);
            // The click is called directly because the dialog is not really shown. Its own result
            // is handed back, so the test also depends on the click accepting the preselected
            // template.
            d->btnStdTafelOKClick();
            return d->result();
        });
        EXPECT_EQ(engine->AuSFuehren(A::gaStundentafelnZuweisen), ok);
        EXPECT_EQ(tafeln, QStringList{QStringLiteral("Klasse 5")});
        EXPECT_EQ(abschnittGefragt, ok ? 1 : 0);
        EXPECT_EQ(zeilen(), ok ? 4 : 0) << "Anna and Ben, two subjects each";
    }
    // One line per subject of the template, made of subject id, course kind, weekly hours, epoch
    // flag and sort order. The first row of Stundentafel_Faecher (subject 1, PUK, 4, '-', 1)
    // becomes "1;PUK;4;-;1".
    EXPECT_EQ(engine->DatenListe,
              (QStringList{QStringLiteral("1;PUK;4;-;1"), QStringLiteral("2;PUK;5;-;2")}));
    ui::setModalAnswerer({});
}

// At a vocational college the chooser's title names the selection's one vocational class by its
// description.
TEST_P(GruppenAktion, TimetableChooserTitleNamesTheVocationalClass)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, Bezeichnung, Sichtbar) "
                                    "VALUES (7, 'Elektroniker', '+')")));
    // Sets all section rows to the same vocational class, so the selection has exactly one and the
    // title can name it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID=7, ASDSchulgliederung='A01'")));
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    rahmen.sf = sfBK;
    engine->PrepareProcesses(); // as the group window does when the list is read
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    QString titel;
    // Reads the title while the dialog exists and then aborts, so no template is assigned.
    ui::setModalAnswerer([&titel](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<groups::TFrm_StundentafelWaehlen *>(r.dialog))
            titel = d->gbTafeln->title();
        return int(ui::mrAbort);
    });
    engine->AuSFuehren(A::gaStundentafelnZuweisen);
    ui::setModalAnswerer({});
    // some students of the list have no section of the term, so no single branch is named
    EXPECT_EQ(titel.toStdString(), "Verfügbare Stundentafeln für Fachklasse Elektroniker");
}

// Starting another kind frees the embedded dialogs in their order; a dialog without its main
// panel is not embedded and says so; an unregistered kind does nothing.
TEST_P(GruppenAktion, EmbeddedDialogsAreFreedAndAMissingPanelIsReported)
{
    StandIns standIns;
    standIns.dialog(A::gaFaechernDetailsAEndern,
                    {QStringLiteral("TFrm_FaecherAendern"),
                     [](TGruppenAktion &) {
                         return standInDialog(QStringLiteral("TFrm_FaecherAendern"), "layMain", nullptr);
                     },
                     {}});
    standIns.dialog(
        A::gaEinzelneFaecherLoeschen,
        {QStringLiteral("TFrm_FaecherLoeschen"),
         [](TGruppenAktion &) { return standInDialog(QStringLiteral("TFrm_FaecherLoeschen"), "", nullptr); },
         {}});
    standIns.ohne(A::gaFaecherAusAbschnittHolen);

    QStringList fehler;
    // Takes the place of the error box and keeps its text; an empty answer is enough because the
    // engine only reports here.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        fehler << r.text;
        return {};
    });
    EXPECT_TRUE(engine->AuSFuehren(A::gaFaechernDetailsAEndern));
    // A QPointer turns null when its widget is deleted. That is how the check after the next start
    // can tell that this dialog was freed without touching freed memory.
    QPointer<QWidget> dialog = engine->Dialog(QStringLiteral("TFrm_FaecherAendern"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(engine->ActiveForm(), dialog.data());
    EXPECT_EQ(engine->ActiveLayout()->objectName(), QStringLiteral("layMain"));
    EXPECT_EQ(engine->CurrentAction(), A::gaFaechernDetailsAEndern);

    // Here the dialog is created, but its panel is not found, so the start fails and the dialog is
    // not kept: the lookup by name gives null afterwards.
    EXPECT_FALSE(engine->AuSFuehren(A::gaEinzelneFaecherLoeschen));
    EXPECT_FALSE(dialog) << "the previous kind's dialog was freed";
    EXPECT_EQ(fehler, QStringList{QStringLiteral("Error: layMain on TFrm_FaecherLoeschen not found")});
    EXPECT_EQ(engine->Dialog(QStringLiteral("TFrm_FaecherLoeschen")), nullptr);

    EXPECT_FALSE(engine->AuSFuehren(A::gaFaecherAusAbschnittHolen));
    EXPECT_FALSE(TGruppenAktion::ArtVerfuegbar(A::gaFaecherAusAbschnittHolen));
    // Freeing the current kind's objects also resets the current kind to gaUnknown, so nothing is
    // left for a later AktionAuSFuehren to run.
    engine->FreeObjects(engine->CurrentAction());
    EXPECT_EQ(engine->CurrentAction(), A::gaUnknown);
    ui::setModalAnswerer({});
}

// Operations get the selection with the two permitted lists; the administrator-only kinds and
// the hard delete test the right where they run, not only by their button.
TEST_P(GruppenAktion, OperationsReceivePermittedStudentsAndGuardedKindsTestTheirRight)
{
    StandIns standIns;
    // Only compared with null later. The two lists are copied during the run, so the test does not
    // depend on how long the call object lives.
    groups::TGruppenAufruf *gesehen = nullptr;
    QList<qint64> stamm, ld;
    int laeufe = 0;
    for (A art : {A::gaDoppelteFaecherLoeschen, A::gaFaecherInAbschnittLoeschen,
                  A::gaSchuelerDatenSaetzeLoeschen, A::gaNotenLoeschen}) {
        standIns.operation(art, [&](groups::TGruppenAufruf &a) {
            gesehen = &a;
            stamm = a.erlaubteStamm;
            ld = a.erlaubteLD;
            ++laeufe;
            return groups::TLaufErgebnis{};
        });
    }
    // A class teacher of class 2 with right 22: of the four selected only Anna (1) is permitted,
    // in both lists. The run still starts, and it is up to the operation to keep to these lists.
    rechte = benutzer(false, {22}, {2});
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    EXPECT_TRUE(engine->AuSFuehren(A::gaDoppelteFaecherLoeschen));
    ASSERT_NE(gesehen, nullptr);
    EXPECT_EQ(ld, (QList<qint64>{1}));
    EXPECT_EQ(stamm, (QList<qint64>{1}));
    // A run that leaves no messages closes with this one information.
    EXPECT_EQ(infos, QStringList{QStringLiteral("Fertig")});

    // The user may start ordinary kinds but has neither administrator rights nor right 13. The
    // counter stays at 1, so the refusal comes before the operation and not inside it.
    for (A art : {A::gaFaecherInAbschnittLoeschen, A::gaNotenLoeschen, A::gaSchuelerDatenSaetzeLoeschen}) {
        EXPECT_FALSE(engine->AuSFuehren(art)) << groups::GruppenAktionsArtName(art).toStdString();
    }
    EXPECT_EQ(laeufe, 1);
    // Right 13 alone opens the hard delete, without administrator rights. The confirming question
    // is a further gate: with No the counter stays at 2.
    rechte = benutzer(false, {13});
    EXPECT_TRUE(engine->AuSFuehren(A::gaSchuelerDatenSaetzeLoeschen));
    EXPECT_EQ(laeufe, 2);
    jaSagen = false;
    EXPECT_FALSE(engine->AuSFuehren(A::gaSchuelerDatenSaetzeLoeschen)) << "answered No";
    EXPECT_EQ(laeufe, 2);
}

// The hard delete leaves no mark on a student it removed, and started by its button it has the
// main window read its list again ("Prozess ausführen" reads the list itself); students it kept
// stay marked.
TEST_P(GruppenAktion, HardDeleteUnmarksTheRemovedStudentsAndHasTheListReadAgain)
{
    // knopf tells a start by the kind's button (AuSFuehren) from one by AktionAuSFuehren; neuLesen
    // is how often the main window is expected to be told to read its list.
    struct Fall
    {
        const char *name;
        bool knopf;
        int neuLesen;
    };
    for (const Fall &f : {Fall{"button", true, 1}, Fall{"Prozess ausführen", false, 0}}) {
        // Made anew in each pass, because the hook and the operation refer to gelesen, which lives
        // for one pass only.
        StandIns standIns;
        int gelesen = 0;
        groups::GruppenHooks().schuelerListeNeuLesen = [&] { ++gelesen; };
        standIns.operation(A::gaSchuelerDatenSaetzeLoeschen, [&](groups::TGruppenAufruf &a) {
            // only the one with the delete mark goes, as the real run does
            for (qint64 id : a.schueler)
                if (id == 5)
                    exec("DELETE FROM Schueler WHERE ID=5");
            return groups::TLaufErgebnis{1, {}, false};
        });
        // The second pass must start with the same two marks; the mark kept from the first one is
        // dropped here.
        MarkierteSchueler().Clear();
        engine->AddMarkiert(1);
        engine->AddMarkiert(5);
        engine->AuswahlArt = TAuswahlArt::aaMarkiert;
        ASSERT_GE(AktSchueler->Lese_Daten(), 0);
        if (f.knopf) {
            EXPECT_TRUE(engine->AuSFuehren(A::gaSchuelerDatenSaetzeLoeschen)) << f.name;
        } else {
            // the kind chosen by its button, the question answered No; then "Prozess ausführen"
            jaSagen = false;
            EXPECT_FALSE(engine->AuSFuehren(A::gaSchuelerDatenSaetzeLoeschen));
            EXPECT_EQ(engine->SchuelerListeMarkiert().Anzahl(), 2) << "nothing ran";
            // The refused start has still left its kind as the current one, which is why
            // AktionAuSFuehren needs no argument to run it.
            jaSagen = true;
            engine->AktionAuSFuehren();
        }
        // The marks were 1 and 5 and only 5 was deleted, so 1 keeps its mark: unmarking follows
        // what is gone from the database and not what was selected.
        EXPECT_EQ(engine->SchuelerListeMarkiert().IDs(), (QList<qint32>{1})) << f.name;
        EXPECT_EQ(gelesen, f.neuLesen) << f.name;
        // Puts Willi back with the same id and delete mark, so the next pass finds the state the
        // first one found. The list itself is read again at the start of that pass.
        exec("INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, Gesperrt, Volljaehrig, "
             "Schuljahresabschnitts_ID) VALUES (5, 'Weg', 'Willi', 3, 2, '+', '-', '-', 1)");
    }
}

// A run started at once (the photos' deletion, for one) has the main window read the current
// student's card again, whose photo and rows it may have changed; a refused start does not.
TEST_P(GruppenAktion, ARunStartedAtOnceHasTheCardReadAgain)
{
    StandIns standIns;
    int erneuert = 0, laeufe = 0;
    groups::GruppenHooks().karteiErneuern = [&] { ++erneuert; };
    standIns.operation(A::gaFotosLoeschen, [&](groups::TGruppenAufruf &) {
        ++laeufe;
        // Checked inside the operation, since after the run the order of the two events could no
        // longer be seen.
        EXPECT_EQ(erneuert, 0) << "the card is read after the run";
        return groups::TLaufErgebnis{1, {}, false};
    });
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    EXPECT_TRUE(engine->AuSFuehren(A::gaFotosLoeschen));
    EXPECT_EQ(laeufe, 1);
    EXPECT_EQ(erneuert, 1);
    groups::GruppenOperationAbmelden(A::gaFotosLoeschen);
    EXPECT_FALSE(engine->AuSFuehren(A::gaFotosLoeschen)) << "no operation";
    EXPECT_EQ(erneuert, 1);
}

// A statement that fails for one student takes back only that student's changes; the others
// stand and the closing list names him with the database's message. A second start while the
// run walks its students is refused.
TEST_P(GruppenAktion, FailingStudentIsRolledBackAloneAndASecondStartIsRefused)
{
    StandIns standIns;
    bool zweiterStart = true;
    standIns.operation(A::gaMigrationshintergrund, [&](groups::TGruppenAufruf &a) {
        // Starts another kind from within the running one, as a click during a long run could. The
        // answer is kept, because it can be judged only after the outer run.
        zweiterStart = engine->AuSFuehren(A::gaFotosLoeschen);
        // Calls the function once per permitted student. An empty text means done; any other text
        // is taken as that student's error, undoes his changes and is reported, and the walk goes
        // on with the next.
        return a.lauf.ueberSchueler(a.erlaubteStamm, [&](qint64 id) -> QString {
            const QString name =
                conn().scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID=?"), {id}).toString();
            // The star makes each student's change visible, so a change that stood can be told
            // from one that was taken back.
            if (!conn().execute(QStringLiteral("UPDATE Schueler SET Name=? WHERE ID=?"),
                                {name + QLatin1Char('*'), id}))
                return conn().lastErrorText();
            // Fails on purpose: class 1 exists already, so the key is a duplicate. It comes after
            // the successful update, so there is something to undo: Ben's name must read "Abel"
            // again and not "Abel*".
            if (id == 2 &&
                !conn().execute(QStringLiteral("INSERT INTO Klassen (ID, Klasse) VALUES (1, 'x')")))
                return conn().lastErrorText();
            return QString();
        });
    });
    int fotos = 0;
    standIns.operation(A::gaFotosLoeschen, [&](groups::TGruppenAufruf &) {
        ++fotos;
        return groups::TLaufErgebnis{};
    });
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    EXPECT_TRUE(engine->AuSFuehren(A::gaMigrationshintergrund));
    EXPECT_FALSE(zweiterStart);
    EXPECT_EQ(fotos, 0);
    // Four students are walked; 4, 5 and 1 succeed and 2 fails, hence 3 done and one error.
    const groups::TLaufErgebnis &e = engine->LetztesErgebnis();
    EXPECT_EQ(e.bearbeitet, 3);
    ASSERT_EQ(e.fehler.size(), 1);
    EXPECT_EQ(e.fehler.first().schuelerId, 2);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID=2")).toString(),
              QStringLiteral("Abel"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("Muster*"));
    ASSERT_EQ(meldungsListen.size(), 1);
    ASSERT_EQ(meldungsListen.first().size(), 1);
    // Only the start of the line is compared, because the database's own message follows and
    // differs between the database kinds.
    EXPECT_TRUE(meldungsListen.first().first().startsWith(QStringLiteral("Abel, Ben: ")));
    // After the run the kinds start again.
    EXPECT_TRUE(engine->AuSFuehren(A::gaFotosLoeschen));
    EXPECT_EQ(fotos, 1);
}

// "Fächer ohne Noten suchen" asks its options first: the tick reaches the check, a cancel runs
// nothing.
TEST_P(GruppenAktion, MissingGradesCheckAsksItsOptionsFirst)
{
    StandIns standIns;
    // One entry per run with the options it was given, so the size tells how often the check ran.
    QList<QVariantMap> laeufe;
    standIns.operation(A::gaNotenPruefen, [&laeufe](groups::TGruppenAufruf &a) {
        laeufe << a.optionen;
        return groups::TLaufErgebnis{};
    });
    // The three starts below are: ticked and accepted, unticked and accepted, then cancelled.
    bool ankreuzen = true, annehmen = true;
    QStringList titel;
    // Changes the box before giving the answer, as the engine can read it only once the dialog is
    // closed. Window title and box text are recorded together, joined by "|".
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<groups::TFrm_FaecherOhneNotenOptionen *>(r.dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        titel << dlg->windowTitle() + QLatin1Char('|') + dlg->chbxNurZeugnisrelevant->text();
        dlg->chbxNurZeugnisrelevant->setChecked(ankreuzen);
        return int(annehmen ? QDialog::Accepted : QDialog::Rejected);
    });
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    engine->AuSFuehren(A::gaNotenPruefen);
    ankreuzen = false;
    engine->AuSFuehren(A::gaNotenPruefen);
    annehmen = false;
    engine->AuSFuehren(A::gaNotenPruefen);
    ui::setModalAnswerer({});
    EXPECT_EQ(titel.value(0), QStringLiteral("Fächer ohne Noten suchen|Nur Zeugnis-relevante Fächer prüfen"));
    // The dialog came three times but the check ran twice, so the cancelled dialog stopped the
    // third run.
    EXPECT_EQ(titel.size(), 3);
    ASSERT_EQ(laeufe.size(), 2);
    EXPECT_TRUE(laeufe.at(0).value(QStringLiteral("NurZeugnisrelevant")).toBool());
    EXPECT_FALSE(laeufe.at(1).value(QStringLiteral("NurZeugnisrelevant")).toBool());
}

// A run's own caption heads its message list; a single summary line is an information.
TEST_P(GruppenAktion, RunResultsUnderTheirCaptionOrAsInformation)
{
    StandIns standIns;
    QStringList zeilen;
    QString titel;
    // Lines and title are captured by reference, so one registration serves both runs and the test
    // changes only the two variables between them.
    standIns.operation(A::gaLehrkraftPruefen, [&](groups::TGruppenAufruf &a) {
        a.lauf.befunde() << zeilen;
        a.lauf.befundTitel() = titel;
        return groups::TLaufErgebnis{};
    });
    QStringList ueberschriften;
    // Replaces the fixture's callback to keep the caption too.
    engine->meldungenZeigen = [&](const QString &caption, const QStringList &z) {
        ueberschriften << caption;
        meldungsListen << z;
    };
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    zeilen = {QStringLiteral("Fehlende Lehrkräfte"), QStringLiteral("Klasse 6a: Adam, Test; Fach: E")};
    titel = QStringLiteral("Prüfung auf fehlende Lehrkräfte");
    engine->AuSFuehren(A::gaLehrkraftPruefen);
    zeilen = {QStringLiteral("Keine Fächer ohne Lehrkräfte gefunden")};
    titel.clear();
    engine->AuSFuehren(A::gaLehrkraftPruefen);
    // Just the first run with its two lines reached the message list. The second, a single line
    // without a title, went to the information, and its text stands there in place of the usual
    // "Fertig".
    EXPECT_EQ(ueberschriften, QStringList{QStringLiteral("Prüfung auf fehlende Lehrkräfte")});
    EXPECT_EQ(infos, QStringList{QStringLiteral("Keine Fächer ohne Lehrkräfte gefunden")});
}

// The language sequence from grade data warns first, then asks whether existing rows go.
TEST_P(GruppenAktion, LanguageSequenceWarnsAndAsksBeforeItRuns)
{
    StandIns standIns;
    QList<QVariantMap> laeufe;
    standIns.operation(A::gaSprachenfolgeAusLeistungsDaten, [&laeufe](groups::TGruppenAufruf &a) {
        laeufe << a.optionen;
        return groups::TLaufErgebnis{};
    });
    QStringList texte;
    int warnung = ui::mrOk, frage = ui::mrYes;
    // Tells the two boxes apart by their number: odd ones are the warning, even ones the question.
    // This holds as long as each run before the last shows both, which is why the cancelled
    // warning comes in the third run.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        if (!box)
            return int(QDialog::Rejected);
        texte << box->Msg();
        return texte.size() % 2 == 1 ? warnung : frage;
    });
    engine->AuswahlArt = TAuswahlArt::aaAlle;
    engine->AuSFuehren(A::gaSprachenfolgeAusLeistungsDaten);
    frage = ui::mrNo;
    engine->AuSFuehren(A::gaSprachenfolgeAusLeistungsDaten);
    warnung = ui::mrCancel;
    engine->AuSFuehren(A::gaSprachenfolgeAusLeistungsDaten);
    ui::setModalAnswerer({});
    // Two boxes in each of the first two runs and only the warning in the third make five.
    ASSERT_EQ(texte.size(), 5);
    EXPECT_EQ(texte.at(0),
              QStringLiteral("Dieser Vorgang kann längere Zeit in Anspruch nehmen.\nAußerdem müssen "
                             "die Fremdsprachen im Katalog \"Unterrichtsfächer\" entsprechend "
                             "gekennzeichnet sein."));
    EXPECT_EQ(texte.at(1), QStringLiteral("Vorhanden Einträge überschreiben?"));
    ASSERT_EQ(laeufe.size(), 2) << "a cancelled warning runs nothing";
    // Answering No to the question does not stop the run; it only passes DelEx as false.
    EXPECT_TRUE(laeufe.at(0).value(QStringLiteral("DelEx")).toBool());
    EXPECT_FALSE(laeufe.at(1).value(QStringLiteral("DelEx")).toBool());
}

// Runs each TEST_P of the fixture once for SQLite and once for MariaDB, with kindName naming the
// variant. The plain TESTs need no database and run once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GruppenAktion,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

// ---------------------------------------------------------------- tests over the collected lists

groups::TGruppenEigenschaften liste(QStringList jg, QStringList asd, QStringList sek, QStringList sgl,
                                    QStringList del = {"-"})
{
    // Builds by hand what PrepareProcesses would collect from a student list. The lists should
    // hold each value once, as the collected ones do; without del the group has no delete marks.
    groups::TGruppenEigenschaften e;
    e.Jahrgang_IDs = std::move(jg);
    e.ASDJahrgaenge = std::move(asd);
    e.SekStufen = std::move(sek);
    e.Gliederungen = std::move(sgl);
    e.DelStati = std::move(del);
    return e;
}

// The defaults describe a school with one grade level a year that is in section 2 of 2, the last
// one, so a case changes only what it is about. The callback counts 08 and 09 as KAoA grade
// levels.
groups::TSchulRahmen schule(TSchulForm sf, int anzJgs = 1, int abschnitt = 2, int abschnitte = 2)
{
    groups::TSchulRahmen r;
    r.sf = sf;
    r.anzJgsJahr = anzJgs;
    r.aktAbschnitt = abschnitt;
    r.anzahlAbschnitte = abschnitte;
    r.kaoaJahrgang = [](const QString &jg) { return jg == QLatin1String("08") || jg == QLatin1String("09"); };
    return r;
}

TEST(GruppenEigenschaften, TestsOverTheCollectedLists)
{
    using namespace groups;
    // The five flags are the expected answers in the order in which the loop below asks the tests.
    struct Fall
    {
        const char *name;
        TGruppenEigenschaften e;
        TSchulRahmen r;
        bool zp10, fhr, abi, bk, kaoa;
    };
    // Several cases fail only by number: "10" and "10 " would each qualify for ZP10, as would 08
    // and 09 for KAoA, but two grade levels rule the group out. At a vocational college several
    // grade levels are allowed if the branches are C06 and C08; C06 with C07 is refused. With two
    // grade levels a year the Gymnasium needs SII-3b, and plain SII-3 is not enough.
    const Fall faelle[] = {
        {"one grade level 10, last section", liste({"1"}, {"10"}, {"SI"}, {""}), schule(sfR), true, false,
         false, false, false},
        {"grade level 10, first section", liste({"1"}, {"10"}, {"SI"}, {""}), schule(sfR, 1, 1), false, false,
         false, false, false},
        {"two grade levels that both qualify", liste({"1", "2"}, {"10", "10 "}, {"SI"}, {""}), schule(sfR),
         false, false, false, false, false},
        {"WB S4 in R02", liste({"1"}, {"S4"}, {"SI"}, {"R02"}), schule(sfWB), true, false, false, false,
         false},
        {"WB S4 in two branches", liste({"1"}, {"S4"}, {"SI"}, {"R02", "R03"}), schule(sfWB), false, false,
         false, false, false},
        {"GY Q2", liste({"1"}, {"Q2"}, {"SII-3"}, {""}), schule(sfGY), false, true, true, false, false},
        {"GY two grade levels a year, SII-3b", liste({"1"}, {"Q2"}, {"SII-3b"}, {""}), schule(sfGY, 2), false,
         true, true, false, false},
        {"GY two grade levels a year, SII-3", liste({"1"}, {"Q2"}, {"SII-3"}, {""}), schule(sfGY, 2), false,
         false, false, false, false},
        {"BK C06 and C08 over several grade levels",
         liste({"1", "2", "3"}, {"01", "02"}, {"SII-2"}, {"C06", "C08"}), schule(sfBK), false, true, true,
         true, false},
        {"BK two other branches", liste({"1", "2"}, {"01"}, {"SII-1"}, {"C06", "C07"}), schule(sfBK), false,
         false, false, false, false},
        {"BK one grade level, one branch", liste({"4"}, {"01"}, {"SII-1"}, {"A01"}), schule(sfBK), false,
         false, false, true, false},
        {"SB counts as BK", liste({"4"}, {"01"}, {"SII-1"}, {"A01"}), schule(sfSB), false, false, false, true,
         false},
        {"GE one grade level 08", liste({"1"}, {"08"}, {"SI"}, {""}), schule(sfGE), false, false, false,
         false, true},
        {"GE grade levels 08 and 09", liste({"1", "2"}, {"08", "09"}, {"SI"}, {""}), schule(sfGE), false,
         false, false, false, false},
    };
    // All five tests are asked for each group, so a case also shows which tests must stay false
    // for it.
    for (const Fall &f : faelle) {
        EXPECT_EQ(IstZP10Jahrgang(f.e, f.r), f.zp10) << f.name;
        EXPECT_EQ(IstFHRJahrgang(f.e, f.r), f.fhr) << f.name;
        EXPECT_EQ(IstAbiJahrgang(f.e, f.r), f.abi) << f.name;
        EXPECT_EQ(IstBKAbschluss(f.e, f.r), f.bk) << f.name;
        EXPECT_EQ(IstKAoAJahrgang(f.e, f.r), f.kaoa) << f.name;
    }
    // True only if all students of the group carry the delete mark: one "-" beside the "+" is
    // enough for false, and so is an empty list.
    EXPECT_TRUE(MitLoeschmarkierung(liste({}, {}, {}, {}, {"+"})));
    EXPECT_FALSE(MitLoeschmarkierung(liste({}, {}, {}, {}, {"+", "-"})));
    EXPECT_FALSE(MitLoeschmarkierung(liste({}, {}, {}, {}, {})));
}

// Covers the helpers that turn a stage into its class and decide the ribbon entries from collected
// lists, again without a database.
TEST(GruppenEigenschaften, StageClassesAndRibbonEntries)
{
    using namespace groups;
    struct Fall
    {
        TSchulForm sf;
        const char *stufe;
        const char *klasse;
    };
    // The same stage counts differently by school form. At the vocational college (sfBK) SII-BK
    // falls under SI and SI under SII, while at sfR SII-BK is SII. A blank stage at the Gymnasium
    // gives SII and not SI.
    const Fall faelle[] = {{sfGY, "SI", "SI"},     {sfGY, "Pr", "SI"},     {sfGY, "SII-1", "SII"},
                           {sfGY, "", "SII"},      {sfBK, "SII-BK", "SI"}, {sfBK, "SI", "SII"},
                           {sfSB, "SII-1", "SII"}, {sfR, "SII-BK", "SII"}};
    for (const Fall &f : faelle)
        EXPECT_EQ(StufeFuerFehlstunden(f.sf, QString::fromLatin1(f.stufe)), QString::fromLatin1(f.klasse))
            << int(f.sf) << f.stufe;
    // The stage is cut to the length the school form needs: "SII-2a-x" becomes "SII-2a" at sfWB,
    // and the Gymnasium drops the "b" of "SII-3b". With two grade levels a year the letter stays,
    // matching the test above that depends on it. A blank stage with false as the last argument
    // gives "SI".
    EXPECT_EQ(StufeFuerZeile(sfWB, 1, QStringLiteral("SII-2a-x"), true), QStringLiteral("SII-2a"));
    EXPECT_EQ(StufeFuerZeile(sfGY, 1, QStringLiteral("SII-3b"), true), QStringLiteral("SII-3"));
    EXPECT_EQ(StufeFuerZeile(sfGY, 2, QStringLiteral("SII-3b"), true), QStringLiteral("SII-3b"));
    EXPECT_EQ(StufeFuerZeile(sfGY, 1, QString(), false), QStringLiteral("SI"));

    const TGruppenEigenschaften q2 = liste({"1"}, {"Q2"}, {"SII-3"}, {""});
    // The group and school are the same in both calls; only the last argument, the school option,
    // hides the Abitur entry.
    EXPECT_TRUE(RibbonGruppenEintraege(q2, schule(sfGY), false).abiturSichtbar);
    EXPECT_FALSE(RibbonGruppenEintraege(q2, schule(sfGY), true).abiturSichtbar)
        << "school option locks Abitur";
    const TGruppenEigenschaften zehn = liste({"1"}, {"10"}, {"SI"}, {""});
    // The same grade level 10 group gives no entry at sfG but one at sfGE, so the school form
    // decides as well.
    EXPECT_FALSE(RibbonGruppenEintraege(zehn, schule(sfG), false).bkSichtbar);
    EXPECT_EQ(RibbonGruppenEintraege(zehn, schule(sfGE), false).bkCaption,
              QStringLiteral("Zentrale Prüfungen Jg. 10"));
    const TGruppenEigenschaften wb = liste({"1"}, {"S4"}, {"SI"}, {"R02"});
    // The group is in S4 and not in grade level 10, so the caption leaves out "Jg. 10" while the
    // entry is still shown.
    EXPECT_EQ(RibbonGruppenEintraege(wb, schule(sfWB), false).bkCaption,
              QStringLiteral("Zentrale Prüfungen"));
    EXPECT_TRUE(RibbonGruppenEintraege(wb, schule(sfWB), false).bkSichtbar);
}

} // namespace
