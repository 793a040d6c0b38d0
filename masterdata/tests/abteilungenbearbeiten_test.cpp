// The department editor on a real school database of either kind: the term's departments and
// classes (hidden ones at the start, visible ones after a change of term), classes added through
// the tick list without doubles, all or nothing, a read-only user, and the close query.

#include <QComboBox>
#include <QListWidget>
#include <QToolBar>

#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/abteilungenbearbeiten.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/schulklasse.h"
#include "ui/choicewidgets.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// NeueAbteilungsKlassen turns the "|"-separated answer into the class keys still to be linked. The
// comparison is between lists, so order counts: "12|; drop|5" must give 12 before 5, in the order
// of the answer and not sorted. "4|x|4|0|-2" keeps only the first 4.
TEST(AbteilungRegeln, NewClassesOfATickListAnswer)
{
    struct Case
    {
        const char *auswahl;
        QSet<int> verknuepft;
        QList<int> neu;
    } cases[] = {
        {"", {}, {}},
        {"3|7|9", {}, {3, 7, 9}},
        {"3|7|9", {7}, {3, 9}},       // linked already: not again
        {"3|7", {3, 7}, {}},          // nothing newly ticked
        {"4|x|4|0|-2", {}, {4}},      // no number, no key, twice
        {"12|; drop|5", {}, {12, 5}}, // text is never passed on
    };
    // All cases share one assertion, so the input is streamed into the message to show which row
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(NeueAbteilungsKlassen(QString::fromLatin1(c.auswahl), c.verknuepft), c.neu) << c.auswahl;
}

// Fixture with two terms, five classes, three departments and one link. SetUp stores the rows and
// installs an answerer that plays the user in modal dialogs; a test then calls zeigen() to build
// the catalogue objects and the editor. Until then abt and editor are null, so abteilungen() and
// angeboteneKlassen() must not be called earlier, while links() needs only the connection.
class AbteilungenBearbeitenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or a fatal assertion inside the base SetUp only leaves that function, so it has
        // to be checked here before any row is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs in place of each modal dialog and decides by its type. It writes to members of this
        // fixture, which is why TearDown takes it out again.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_AnkreuzListe *>(r.dialog)) {
                listenTitel = d->windowTitle();
                // Emptied at each opening, so both lists describe the last tick list shown,
                // whereas dialoge collects messages over the whole test.
                angeboten.clear();
                vorab.clear();
                for (int i = 0; i < d->List->count(); ++i) {
                    QListWidgetItem *it = d->List->item(i);
                    angeboten << it->text();
                    // Read before the test's own ticks are set, so vorab holds just what the
                    // editor had ticked itself.
                    if (it->checkState() == Qt::Checked)
                        vorab << it->text();
                    // Ticks are only added, never removed: with ankreuzen empty, the answer is
                    // exactly the set that came ticked.
                    if (ankreuzen.contains(it->text()))
                        it->setCheckState(Qt::Checked);
                }
                return int(QDialog::Accepted);
            }
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->windowTitle() + QStringLiteral(": ") + m->Msg();
                return int(ui::mrOk);
            }
            return QVariant();
        });
        // The old term must exist first, because eigeneSchule2() only adds a newer one and points
        // the existing school row at it.
        alt = eigeneSchule(QStringLiteral("GY"), 2025, 2);
        akt = eigeneSchule2();
        // Classes of the current term (6c hidden) and of the old one (5z hidden).
        const struct
        {
            // Fixed keys let the tests compare plain numbers, such as 3 for 6c. The key also
            // serves as Sortierung, so the classes sort as 5a, 6b, 6c.
            int id, sja;
            const char *klasse, *sichtbar;
        } klassen[] = {{1, akt, "5a", "+"},
                       {2, akt, "6b", "+"},
                       {3, akt, "6c", "-"},
                       {4, alt, "5y", "+"},
                       {5, alt, "5z", "-"}};
        for (const auto &k : klassen)
            exec(QStringLiteral(
                     "insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse, Sichtbar, Sortierung) "
                     "values (?, ?, ?, ?, ?)"),
                 {k.id, k.sja, QLatin1String(k.klasse), QLatin1String(k.sichtbar), k.id});
        exec(
            QStringLiteral("insert into EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID) "
                           "values (1, 'Unterstufe', ?), (2, 'Mittelstufe', ?), (3, 'Alt', ?)"),
            {akt, akt, alt});
        // The single link at the start: class 5a (1) in Unterstufe (1). Mittelstufe (2) has none,
        // so links(2) begins empty.
        exec(QStringLiteral("insert into EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID, Klasse) "
                            "values (1, 1, 1, '5a')"));
    }
    void TearDown() override
    {
        // The editor goes first, while the catalogue objects and the connection it works on are
        // still there; the answerer follows because it holds a pointer to this fixture.
        editor.reset();
        ui::setModalAnswerer({});
        KatalogTest::TearDown();
    }
    // The own school exists already (the old term): a newer term becomes the current one.
    int eigeneSchule2()
    {
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2026, 1)"));
        // The new key is looked up by year, which is unambiguous because the other term here lies
        // in 2025.
        const int id = wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=2026")).toInt();
        exec(QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"), {id});
        schulformSetzen(QStringLiteral("GY"));
        return id;
    }
    // Builds the three catalogue objects, then the editor on top of them, and shows it. The
    // read-only flag is set on the department object before setListe() and FormShow(), so the
    // editor already finds it when it opens.
    TFrm_AbteilungenBearbeiten *zeigen(bool nurLesen = false)
    {
        Definition kl;
        kl.name = QStringLiteral("Klassen zu Abteilung ");
        kl.tabelle = QStringLiteral("EigeneSchule_Abt_Kl");
        kl.sortierFelder = {QStringLiteral("Klassen_ID;Klasse")};
        kl.required = QStringLiteral("Klassen_ID");
        objekt<TAbteilung_Klassen>(kl, QStringLiteral("AbteilungKlassenObjekt"));
        Definition d;
        d.name = QStringLiteral("Klassengruppen/Abteilungen");
        d.tabelle = QStringLiteral("EigeneSchule_Abteilungen");
        d.felder = {QStringLiteral("Bezeichnung;Bezeichnung;+;+")};
        d.sortierFelder = {QStringLiteral("Bezeichnung;Bezeichnung")};
        d.required = QStringLiteral("Bezeichnung");
        // The placeholder gets its value from ZusatzbedingungWerte below. With akt there,
        // departments 1 and 2 are read and 3 ('Alt') is left out.
        d.zusatzbedingung = QStringLiteral("Schuljahresabschnitts_ID=:Schuljahresabschnitts_ID");
        abt = objekt<TAbteilung>(d, QStringLiteral("AbteilungObjekt"));
        abt->ZusatzbedingungWerte.insert(QStringLiteral("Schuljahresabschnitts_ID"), akt);
        abt->setNURLesen(nurLesen);
        Definition k;
        k.name = QStringLiteral("Versetzungstabelle");
        k.tabelle = QStringLiteral("Klassen");
        k.sortierFelder = {QStringLiteral("Sortierung;Benutzerdefiniert")};
        k.required = QStringLiteral("Klasse");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer. This definition has no term condition, unlike the one
        // for the departments.
        EXPECT_TRUE(objekt<TSchulKlasse>(k, QStringLiteral("KlassenObjekt"))->Lese_Alle_Daten());
        editor = std::make_unique<TFrm_AbteilungenBearbeiten>();
        // Hooked up before FormShow(), so that the call made on opening is recorded too.
        editor->OnHauptAktionenFreigeben = [this](bool frei) { freigaben << frei; };
        editor->setListe(abt);
        editor->resize(900, 500);
        editor->FormShow();
        return editor.get();
    }
    // Reads by row index instead of stepping through the records, and sorts the names so that the
    // order of the rows does not matter to the caller.
    QStringList abteilungen()
    {
        QStringList namen;
        db::Query *q = abt->Datenquelle();
        for (int r = 0; r < q->recordCount(); ++r)
            namen << q->rowValue(r, q->fieldIndex(QStringLiteral("Bezeichnung"))).toString();
        namen.sort();
        return namen;
    }
    // Left in the order the editor delivers, so the tests check that order as well.
    QStringList angeboteneKlassen()
    {
        QStringList namen;
        for (const auto &[id, name] : editor->KlassenAngeboten())
            namen << name;
        return namen;
    }
    // Asks the database and not the editor's dataset, so only links really stored count. The fixed
    // order makes the result comparable with a plain list.
    QList<int> links(int abteilung)
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select Klassen_ID from EigeneSchule_Abt_Kl where Abteilung_ID=? order by "
                           "Klassen_ID"),
            rs, {abteilung});
        QList<int> ids;
        for (const auto &row : rs.rows)
            ids << row.value(0).toInt();
        return ids;
    }

    int alt = 0, akt = 0;
    // Set by zeigen(); the fixture does not delete it.
    TAbteilung *abt = nullptr;
    QStringList ankreuzen, angeboten, vorab, dialoge;
    QString listenTitel;
    // One entry per call, in order: false when the editor opens, true when it closes.
    QList<bool> freigaben;
    std::unique_ptr<TFrm_AbteilungenBearbeiten> editor;
};

TEST_P(AbteilungenBearbeitenTest, SectionChoiceShowsItsDepartmentsAndClasses)
{
    // Starts from an empty table, so the counts below depend on these three rows alone. Each of
    // the two rejected rows fails one condition: Alt is hidden, Sekretär is not teaching staff.
    exec(QStringLiteral("delete from K_Lehrer"));
    exec(QStringLiteral(
        "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar, PersonTyp) values "
        "(1, 'MUE', 'Müller', 'Eva', '+', 'LEHRKRAFT'), (2, 'ALT', 'Alt', 'Otto', '-', 'LEHRKRAFT'), "
        "(3, 'SEK', 'Sekretär', 'Sam', '+', 'VERWALTUNG')"));
    zeigen();
    // Only visible teaching staff are offered as head; every teacher shows by name.
    EXPECT_EQ(editor->LeiterAngeboten(),
              (DataGrid::ValueList{{QStringLiteral("1"), QStringLiteral("Müller, Eva")}}));
    const int leiter = editor->grdAbteilungen->dataset()->fieldIndex(QStringLiteral("AbteilungsLeiter_ID"));
    EXPECT_EQ(editor->grdAbteilungen->valueList(leiter).size(), 3);
    EXPECT_EQ(editor->Abschnitt(), akt);
    EXPECT_EQ(editor->lcbxAbschnitt->itemText(0), QStringLiteral("2026/27.1")); // newest first
    EXPECT_EQ(abteilungen(), (QStringList{"Mittelstufe", "Unterstufe"}));
    // At the start the hidden class of the term is offered too.
    EXPECT_EQ(angeboteneKlassen(), (QStringList{"5a", "6b", "6c"}));
    // Exactly one call so far: opening the editor blocks the main actions.
    EXPECT_EQ(freigaben, QList<bool>{false});

    // The change of term switches to visible classes only, so 5z is missing here. Going back does
    // not restore the first state: 6c, offered at the start, is now left out.
    editor->setAbschnitt(alt);
    EXPECT_EQ(abteilungen(), QStringList{"Alt"});
    EXPECT_EQ(angeboteneKlassen(), QStringList{"5y"});
    editor->setAbschnitt(akt);
    EXPECT_EQ(angeboteneKlassen(), (QStringList{"5a", "6b"}));

    EXPECT_TRUE(editor->FormCloseQuery());
    editor->FormClose();
    EXPECT_EQ(freigaben, (QList<bool>{false, true}));
    // The class object lives on after the editor, so a filter left on its dataset would hide
    // classes from its next user.
    EXPECT_FALSE(KlassenObjekt()->Datenquelle()->isFiltered());
}

TEST_P(AbteilungenBearbeitenTest, AddedClassesAreLinkedOnce)
{
    zeigen();
    // The located row is the department that the panel and the tick list refer to, so this has to
    // come first.
    ASSERT_TRUE(abt->Datenquelle()->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(editor->grdAbteilungen->showRowDetailPanel());
    // Nothing newly ticked: nothing changes; the linked class comes ticked.
    editor->actKlasseNeu->trigger();
    EXPECT_EQ(listenTitel, QStringLiteral("Klassen zu Abteilung hinzufügen"));
    EXPECT_EQ(angeboten, (QStringList{"5a", "6b", "6c"}));
    EXPECT_EQ(vorab, QStringList{"5a"});
    EXPECT_EQ(links(1), QList<int>{1});

    // 5a (1) is linked already and 6c (3) is new, so one row is inserted and the links become 1
    // and 3. 6c can be ticked although hidden, because the term has not been changed since
    // opening.
    ankreuzen = {"5a", "6c"};
    editor->actKlasseNeu->trigger();
    EXPECT_EQ(links(1), (QList<int>{1, 3}));
    // The grid shows the new link without being opened again.
    EXPECT_EQ(editor->grdKlassen->dataset()->recordCount(), 2);
    EXPECT_TRUE(dialoge.isEmpty()) << dialoge.join(u'|').toStdString();
    // Links stay with their department.
    EXPECT_TRUE(links(2).isEmpty());
}

TEST_P(AbteilungenBearbeitenTest, RefusedLinkLeavesNoneOfTheNewOnes)
{
    zeigen();
    ASSERT_TRUE(abt->Datenquelle()->locate(QStringLiteral("ID"), 2));
    // The two databases need different trigger syntax for the same rule: class 3 is refused, the
    // others pass.
    if (isMariaDb())
        exec(QStringLiteral("create trigger test_sperre before insert on EigeneSchule_Abt_Kl for each row "
                            "begin if new.Klassen_ID = 3 then signal sqlstate '45000' set "
                            "message_text='Klasse gesperrt'; end if; end"));
    else
        exec(QStringLiteral(
            "create trigger test_sperre before insert on EigeneSchule_Abt_Kl when new.Klassen_ID = 3 "
            "begin select raise(abort, 'Klasse gesperrt'); end"));
    // Keys 1, 2 and 3, with only the last refused. An empty result therefore proves that 5a and 6b
    // were taken back, not merely that 6c failed.
    ankreuzen = {"5a", "6b", "6c"};
    editor->KlassenHinzufuegen();
    // Dropped before the checks, so that a failing ASSERT cannot leave it behind in the database.
    exec(QStringLiteral("drop trigger test_sperre"));
    EXPECT_TRUE(links(2).isEmpty());
    // The link object reports the refusal once; nothing else is said.
    EXPECT_TRUE(dialoge.isEmpty()) << dialoge.join(u'|').toStdString();
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].text.contains(QStringLiteral("Klasse gesperrt")))
        << meldungen[0].text.toStdString();
    EXPECT_EQ(editor->grdKlassen->dataset()->recordCount(), 0);
}

TEST_P(AbteilungenBearbeitenTest, ReadOnlyUserOpensThePanelButAddsNothing)
{
    zeigen(true);
    ASSERT_TRUE(abt->Datenquelle()->locate(QStringLiteral("ID"), 1));
    EXPECT_TRUE(editor->grdAbteilungen->showRowDetailPanel());
    EXPECT_FALSE(editor->navKlassen->isEnabled());
    EXPECT_TRUE(editor->grdKlassen->isReadOnly());
    // 6b is not linked yet, so it would be added if the call went through. The answerer sets
    // listenTitel whenever a tick list opens; an empty title shows that none was offered.
    ankreuzen = {"6b"};
    editor->KlassenHinzufuegen();
    EXPECT_TRUE(listenTitel.isEmpty());
    EXPECT_EQ(links(1), QList<int>{1});
}

TEST_P(AbteilungenBearbeitenTest, PendingRowThatCannotBeSavedKeepsTheEditorOpen)
{
    zeigen();
    db::Query *q = abt->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    // Blocks every update of a department, so the row edited below cannot be posted.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_sperre before update on EigeneSchule_Abteilungen for each row "
            "signal sqlstate '45000' set message_text='Abteilung gesperrt'"));
    else
        exec(QStringLiteral("create trigger test_sperre before update on EigeneSchule_Abteilungen "
                            "begin select raise(abort, 'Abteilung gesperrt'); end"));
    ASSERT_TRUE(q->edit());
    q->findField(QStringLiteral("Raum"))->setValue(QStringLiteral("A12"));
    // Neither the panel nor the form closes over it; the typed value stays.
    EXPECT_FALSE(editor->grdAbteilungen->showRowDetailPanel());
    EXPECT_FALSE(editor->FormCloseQuery());
    exec(QStringLiteral("drop trigger test_sperre"));
    EXPECT_EQ(q->state(), db::DatasetState::Edit);
    EXPECT_EQ(q->findField(QStringLiteral("Raum"))->value().toString(), QStringLiteral("A12"));
    ASSERT_EQ(meldungen.size(), 2u);
    EXPECT_TRUE(meldungen[1].text.contains(QStringLiteral("Abteilung gesperrt")))
        << meldungen[1].text.toStdString();
    // With the trigger gone the same call saves the row that stayed in edit, and the value is then
    // read back from the table.
    EXPECT_TRUE(editor->FormCloseQuery());
    EXPECT_EQ(wert(QStringLiteral("select Raum from EigeneSchule_Abteilungen where ID=1")).toString(),
              QStringLiteral("A12"));
}

// TEST_P cases run only when they are instantiated for their parameters, here the kinds of
// database.
KATALOG_BACKENDS(AbteilungenBearbeitenTest);

} // namespace
