// Catalogue objects: definition texts, reads in the chosen order, the stored sort choice,
// moving and renumbering rows and the full-text search, on SQLite and MariaDB.

#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <map>
#include <optional>
#include <set>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/schluesselobjekt.h"
#include "core/tableobjects/tests/tableobjecttestsupport.h"

using db::DatasetState;

namespace {

// Records what the catalogue objects ask of the windows.
class RecordingHost : public TCatalogHost
{
public:
    void setEditActionsEnabled(bool add, bool edit, bool remove, bool refresh, bool apply,
                               bool cancel) override
    {
        // The order add, edit, remove, refresh, apply, cancel is the one in which the expected
        // lists of the main window test are written.
        actions = {add, edit, remove, refresh, apply, cancel};
    }
    void setReorganiseEnabled(bool on) override { reorganise = on; }
    bool inputQuery(const QString &, const QString &, QString &value) override
    {
        // Kept before the answer is looked at, so the offered text can be checked for a cancelled
        // dialog too.
        offered = value;
        // No answer set stands for a cancelled dialog: value stays untouched and the caller gets
        // false.
        if (!answer.has_value())
            return false;
        value = *answer;
        return true;
    }
    void selectGridColumn(QObject *, const QString &field) override { selectedColumn = field; }
    bool runCatalogEditor(TBasisObjekt &, TKatalogEditorModus, const QString &caption) override
    {
        // The caption is all that is kept of an editor call; no window opens, and editorOk plays
        // the user's OK or Cancel.
        captions.append(caption);
        return editorOk;
    }

    std::vector<bool> actions;
    bool reorganise = false;
    // Set to a text for OK with that input, empty for Cancel.
    std::optional<QString> answer;
    QString offered;
    QString selectedColumn;
    QStringList captions;
    bool editorOk = true;
};

// Fixture for the tests that need a database. It puts the recording host in place of the windows
// and builds catalogue objects on K_Religion; names() shows what a query holds, numbers() what the
// database holds.
class BasisObjektTest : public tabletest::TableObjectTest
{
protected:
    void SetUp() override
    {
        TableObjectTest::SetUp();
        // The host is registered through a plain pointer to a member of this fixture, so TearDown
        // has to take it back before the fixture goes.
        SetCatalogHost(&host);
    }
    void TearDown() override
    {
        SetCatalogHost(nullptr);
        TableObjectTest::TearDown();
    }

    // A catalogue object on K_Religion as the catalogue registry sets one up.
    std::unique_ptr<TBasisObjekt> religion(const QStringList &sort = {})
    {
        auto obj = std::make_unique<TBasisObjekt>();
        obj->Datenquelle()->setConnection(&conn());
        obj->Name = QStringLiteral("Religionen");
        // The parts are column, title, required, visible, read-only in the editor, and value list.
        // Here Bezeichnung is required and visible, Sichtbar offers + and -, and Sortierung is
        // hidden.
        obj->Felder() = {
            QStringLiteral("Bezeichnung;Bezeichnung;+;+"), QStringLiteral("StatistikKrz;Statistik;-;+"),
            QStringLiteral("Sichtbar;Sichtbar;-;+;;+$-"), QStringLiteral("Sortierung;Sortierung;-;-")};
        // With an empty list the object sorts by the column Sortierung, the numbered order that
        // moving by hand needs.
        obj->SortierFelder() = sort;
        obj->setTabellenname(QStringLiteral("K_Religion"));
        return obj;
    }

    // Bezeichnung of the rows in the query's order.
    static QStringList names(db::Query *q)
    {
        // Rows are read by index instead of stepping through the query, because several tests
        // check the current row right after calling this.
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->rowValue(r, q->fieldIndex(QStringLiteral("Bezeichnung"))).toString();
        return out;
    }
    std::map<QString, int> numbers()
    {
        // Read with a separate statement, so it shows what was really stored and not what the
        // object's query still holds. The map is keyed by Bezeichnung, so a test needs distinct
        // names.
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("SELECT Bezeichnung, Sortierung FROM K_Religion"), rs));
        std::map<QString, int> out;
        for (const auto &row : rs.rows)
            out[row[0].toString()] = row[1].toInt();
        return out;
    }

    RecordingHost host;
};

// The database server goes away while a catalogue is shown: reading it again says why it has no
// rows, in German, instead of leaving it empty without a word.
TEST_P(BasisObjektTest, ACatalogueReadWithoutTheDatabaseServerSaysWhy)
{
    if (!isMariaDb())
        GTEST_SKIP() << "only a database server goes away";
    auto obj = religion();
    ASSERT_TRUE(obj->Lese_Sichtbare_Daten());
    // A second connection does the damage, because the object's own session is the one being
    // ended.
    db::Connection admin;
    ASSERT_TRUE(admin.open(conn().params())) << admin.lastErrorText().toStdString();
    const QString schema = conn().params().database;
    // The session number has to be asked on the object's own connection, and before that session
    // is gone.
    const qint64 sitzung = conn().scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    // no new session can be had for the schema while it is gone
    ASSERT_TRUE(admin.execute(QStringLiteral("KILL CONNECTION ?"), {sitzung}));
    ASSERT_TRUE(admin.execute(QStringLiteral("DROP DATABASE `%1`").arg(schema)));
    messages.clear();
    EXPECT_FALSE(obj->Lese_Sichtbare_Daten());
    // Exactly one message, although the visible read otherwise leaves an error to its caller, as
    // the test with the missing column shows.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages[0].text.startsWith(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen")))
        << messages[0].text.toStdString();
    // The schema comes back empty under its old name, so that it exists again when the fixture is
    // torn down.
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(schema)));
}

TEST(CatalogDefinition, ParsesFieldSortAndSearchTexts)
{
    // The fifth part "-" makes the field read-only in the editor. The sixth is the value list:
    // entries are separated by $, and the leading $ adds an empty choice.
    const TFeldDefinition f =
        TFeldDefinition::parse(QStringLiteral("Geschlecht;Geschlecht;+;+;-;$3=männlich$4=weiblich$5"));
    EXPECT_EQ(f.name, "Geschlecht");
    EXPECT_TRUE(f.required);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.editorReadOnly);
    EXPECT_TRUE(f.valueListWithEmpty);
    // An entry with = splits into stored value and shown text. "5" has no =, so it stands for
    // both.
    const QList<QPair<QString, QString>> values = {
        {"", ""}, {"3", "männlich"}, {"4", "weiblich"}, {"5", "5"}};
    EXPECT_EQ(f.values, values);

    // Only three parts decide here: "-" is not required, "x" does not count as visible, and
    // without a sixth part there is no value list.
    const TFeldDefinition plain = TFeldDefinition::parse(QStringLiteral("Kuerzel;Kürzel;-;x"));
    EXPECT_FALSE(plain.required);
    EXPECT_FALSE(plain.visible);
    EXPECT_FALSE(plain.hasValueList);

    // The leading $ stays in the expression, since it is needed later when the ORDER BY is built.
    // The third part "egal" has no effect on the two values checked.
    const TSortDefinition s = TSortDefinition::parse(QStringLiteral("$Nachname,Vorname;Name;egal"));
    EXPECT_EQ(s.expression, "$Nachname,Vorname");
    EXPECT_EQ(s.title, "Name");
    // Spelled with a capital D here; the test of the move buttons uses "Benutzerdefiniert" with a
    // small one for the same purpose.
    EXPECT_TRUE(TSortDefinition::parse(QStringLiteral("Sortierung;BenutzerDefiniert")).isUserDefined());

    // Pairs are separated by semicolons, and # parts the column from its title.
    const QList<QPair<QString, QString>> search = {{"Name", "Nachname"}, {"Ort_ID", "Wohnort"}};
    EXPECT_EQ(parseSuchFeld(QStringLiteral("Name#Nachname;Ort_ID#Wohnort")), search);
}

TEST_P(BasisObjektTest, SortExpressionsAndSelectText)
{
    struct Case
    {
        QStringList sort;
        // Index into sort. The index just past the last entry means the numbered order.
        int sortierArt;
        QString wantOrder; // "<C>" stands for the MariaDB collation
    };
    // With two entries, 0 and 1 pick an entry and 2 is the numbered order. With one entry, 7 and
    // -1 are out of range and fall back to the numbered order. A $ before the expression asks for
    // the collation and is itself dropped from the SQL.
    const Case cases[] = {
        {{}, 0, "Sortierung"},
        {{"$Bezeichnung;Bezeichnung", "StatistikKrz,Bezeichnung;Statistik"}, 0, "Bezeichnung<C>"},
        {{"$Bezeichnung;Bezeichnung", "StatistikKrz,Bezeichnung;Statistik"}, 1, "StatistikKrz,Bezeichnung"},
        {{"$Bezeichnung;Bezeichnung", "StatistikKrz,Bezeichnung;Statistik"}, 2, "Sortierung"},
        {{"$Bezeichnung;Bezeichnung"}, 7, "Sortierung"}, // not a valid choice
        {{"$Bezeichnung;Bezeichnung"}, -1, "Sortierung"},
    };
    // SQLite gets no COLLATE, so there the placeholder simply vanishes from the expected text.
    const QString collation = isMariaDb() ? QStringLiteral(" COLLATE utf8mb4_general_ci") : QString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort.join('|').toStdString() + " " + std::to_string(c.sortierArt));
        auto obj = religion(c.sort);
        obj->setSortierArt(c.sortierArt);
        const QString order = QString(c.wantOrder).replace("<C>", collation);
        EXPECT_EQ(obj->SelectSQLErzeugen(true),
                  "SELECT * FROM K_Religion WHERE Sichtbar='+'\nORDER BY " + order);
        EXPECT_EQ(obj->SelectSQLErzeugen(false), "SELECT * FROM K_Religion\nORDER BY " + order);
        // Running the statement as well shows that the backend accepts the text, not only that it
        // is spelled as expected.
        EXPECT_TRUE(obj->Lese_Sichtbare_Daten()) << obj->LastMessage().toStdString();
        EXPECT_EQ(obj->Sortierung(), order);
    }
}

TEST_P(BasisObjektTest, ReadsVisibleRowsWithExtraConditionInChosenOrder)
{
    // Each row has its part: "ohne" fails the extra condition, "Alevitisch" is hidden, and the
    // other three have Sortierung numbers that differ from their alphabetical order.
    exec(QStringLiteral(
        "INSERT INTO K_Religion (ID, Bezeichnung, Sichtbar, Sortierung, StatistikKrz) VALUES "
        "(1, 'ohne', '+', 1, 'X'), (2, 'Ökumenisch', '+', 3, 'A'), (3, 'evangelisch', '+', 2, 'A'), "
        "(4, 'Alevitisch', '-', 4, 'A'), (5, 'Baptist', '+', 5, 'A')"));
    auto obj = religion({QStringLiteral("$Bezeichnung;Bezeichnung")});
    obj->Zusatzbedingung = QStringLiteral("StatistikKrz='A'");
    // Only the first line is compared, because the ORDER BY after the line break differs between
    // the backends.
    EXPECT_EQ(obj->SelectSQLErzeugen(true).section('\n', 0, 0),
              "SELECT * FROM K_Religion WHERE Sichtbar='+' AND StatistikKrz='A'");
    ASSERT_TRUE(obj->Lese_Sichtbare_Daten()) << obj->LastMessage().toStdString();
    db::Query *q = obj->Datenquelle();
    EXPECT_EQ(names(q), QStringList({"Baptist", "evangelisch", "Ökumenisch"}));
    ASSERT_TRUE(obj->Lese_Alle_Daten());
    // Five rows less "ohne", which the extra condition drops in this read too.
    EXPECT_EQ(q->recordCount(), 4) << "all rows of the condition, the hidden one too";

    // The definitions reach the fields of every read.
    EXPECT_EQ(q->fieldByName("StatistikKrz")->displayLabel(), "Statistik");
    EXPECT_TRUE(q->fieldByName("Bezeichnung")->isRequired());
    EXPECT_FALSE(q->fieldByName("Sortierung")->isVisible());

    // A read right after an edit shows the rows as the database holds them now.
    obj->setSortierArt(1); // numbered order
    ASSERT_TRUE(obj->Lese_Sichtbare_Daten());
    ASSERT_TRUE(q->locate("ID", 5));
    ASSERT_TRUE(q->edit());
    // Sortierung 5 becomes 0, so Baptist moves from the last place to the first, before
    // evangelisch with 2 and Ökumenisch with 3. The names come out as in the alphabetical read
    // above, but this time because of the numbers.
    q->fieldByName("Sortierung")->setValue(0);
    ASSERT_TRUE(q->post());
    ASSERT_TRUE(obj->Lese_Sichtbare_Daten());
    EXPECT_EQ(names(q), QStringList({"Baptist", "evangelisch", "Ökumenisch"}));
}

TEST_P(BasisObjektTest, ExtraConditionTakesBoundValues)
{
    // The doubled quotes in the last literal store the text 'OR''=' in StatistikKrz, the same
    // characters as the second value below, so that value has to find exactly this row.
    exec(QStringLiteral("INSERT INTO K_Religion (ID, Bezeichnung, Sichtbar, Sortierung, StatistikKrz) VALUES "
                        "(1, 'ohne', '+', 1, 'X'), (2, 'evangelisch', '+', 2, 'A'), (3, 'O''Neill', '+', 3, "
                        "'''OR''''=''')"));
    auto obj = religion();
    // A named placeholder; its value is supplied through ZusatzbedingungWerte under the name
    // without the colon.
    obj->Zusatzbedingung = QStringLiteral("StatistikKrz=:Krz");
    const struct
    {
        QString value;
        QStringList want;
    } cases[] = {
        {QStringLiteral("A"), {"evangelisch"}},
        // A value that would change the statement when pasted is only a value.
        {QStringLiteral("'OR''='"), {"O'Neill"}},
        {QStringLiteral("' OR 1=1 --"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        obj->ZusatzbedingungWerte.insert(QStringLiteral("Krz"), c.value);
        // Checked on the text for all rows, because the visible one has quotes of its own in
        // Sichtbar='+'.
        EXPECT_FALSE(obj->SelectSQLErzeugen(false).contains(QLatin1Char('\'')));
        ASSERT_TRUE(obj->Lese_Sichtbare_Daten()) << obj->LastMessage().toStdString();
        EXPECT_EQ(names(obj->Datenquelle()), c.want);
        // No row is hidden, so both reads have to give the same names. This shows that the value
        // is bound in either of them.
        ASSERT_TRUE(obj->Lese_Alle_Daten());
        EXPECT_EQ(names(obj->Datenquelle()), c.want);
    }
}

TEST_P(BasisObjektTest, ReadOnlyObjectRefusesEditsAndPostsOfEveryCaller)
{
    exec(QStringLiteral("INSERT INTO K_Religion (ID, Bezeichnung, Sichtbar, Sortierung) VALUES "
                        "(1, 'evangelisch', '+', 1), (2, 'katholisch', '+', 2)"));
    auto obj = religion();
    ASSERT_TRUE(obj->Lese_Alle_Daten());
    db::Query *q = obj->Datenquelle();

    // An edit begun before the catalogue became read-only is not posted either.
    ASSERT_TRUE(q->edit());
    q->fieldByName("Bezeichnung")->setValue(QStringLiteral("geändert"));
    obj->setNURLesen(true);
    messages.clear();
    // The check has to sit at the post as well as at the edit, since this edit had already begun
    // when the object became read-only.
    EXPECT_FALSE(q->post());
    EXPECT_EQ(q->state(), DatasetState::Browse) << "the refused edit is cancelled";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Datensatz kann nicht geändert werden");

    messages.clear();
    EXPECT_FALSE(q->edit());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    // Aktivieren may return either result; what must not happen is that it succeeds and leaves the
    // query in the edit state.
    EXPECT_FALSE(obj->Aktivieren() && q->state() == DatasetState::Edit);
    EXPECT_FALSE(obj->Leeren());
    EXPECT_FALSE(obj->AusgewaehlTeloeschen(QStringLiteral("1,2")));
    EXPECT_EQ(obj->LastMessage(), "Datensatz kann nicht geändert werden");
    // Names and numbers in the database are unchanged, so neither the edit, nor the emptying, nor
    // the delete of rows 1 and 2 got through.
    EXPECT_EQ(numbers(), (std::map<QString, int>{{"evangelisch", 1}, {"katholisch", 2}}));

    // Program steps pass, as they pass the insert and delete guards.
    obj->Automatic = true;
    ASSERT_TRUE(q->edit());
    q->fieldByName("Bezeichnung")->setValue(QStringLiteral("evangelisch-reformiert"));
    EXPECT_TRUE(q->post());
    EXPECT_EQ(numbers().count("evangelisch-reformiert"), 1u);
}

TEST_P(BasisObjektTest, DefinitionOfMissingColumnFailsTheRead)
{
    auto obj = religion();
    // Added after the table name was set, and still the next read takes it into account.
    obj->Felder().append(QStringLiteral("Gibtsnicht;Fehlt;-;+"));
    EXPECT_FALSE(obj->Lese_Sichtbare_Daten());
    // The statement itself is valid, but the query does not stay open when a definition finds no
    // field.
    EXPECT_FALSE(obj->Datenquelle()->isActive());
    EXPECT_TRUE(messages.empty()) << "the visible read passes the error to its caller";
    EXPECT_FALSE(obj->Lese_Alle_Daten());
    ASSERT_EQ(messages.size(), 1u);
    // The message starts with the statement that was run, then a colon and the reason, which names
    // the missing column.
    EXPECT_TRUE(messages[0].text.startsWith("SELECT * FROM K_Religion\nORDER BY Sortierung: "));
    EXPECT_TRUE(messages[0].text.contains("Gibtsnicht"));
}

TEST_P(BasisObjektTest, NewCatalogueRowsAreVisibleAndTakeGuid)
{
    // A table without ID: no key from the key manager, Sortierung 32000, a GUID in braces.
    TBasisObjekt obj;
    obj.Datenquelle()->setConnection(&conn());
    obj.Felder() = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"), QStringLiteral("Sichtbar;Sichtbar;-;+")};
    obj.setTabellenname(QStringLiteral("Test_Liste"));
    ASSERT_TRUE(obj.Lese_Alle_Daten());
    db::Query *q = obj.Datenquelle();
    ASSERT_TRUE(q->append());
    // Already there after the append, before any post, so an editor shows the new row as visible
    // from the start.
    EXPECT_EQ(q->fieldByName("Sichtbar")->asString(), "+") << "set for the new record";
    q->fieldByName("Bezeichnung")->setValue(QStringLiteral("Liste 1"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    db::ResultSet rs;
    // Sortierung and GU_ID have no definition and were never set here, so their values come from
    // the post.
    ASSERT_TRUE(conn().select(QStringLiteral("SELECT Sichtbar, Sortierung, GU_ID FROM Test_Liste"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), "+");
    EXPECT_EQ(rs.rows[0][1].toInt(), 32000);
    // The 36 characters are the hexadecimal digits and hyphens of a GUID, in capitals.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F-]{36}\\}$").match(rs.rows[0][2].toString()).hasMatch())
        << rs.rows[0][2].toString().toStdString();
}

TEST_P(BasisObjektTest, PendingInsertOfAnOwnQueryIsPostedWhenTheObjectGoes)
{
    {
        auto obj = religion();
        ASSERT_TRUE(obj->Lese_Alle_Daten());
        ASSERT_TRUE(obj->Datenquelle()->append());
        // The edit is left open on purpose: the end of the block destroys the object, and that has
        // to post the row. The spaces around the name show that the usual steps before a post run
        // then too, since "Letzte" is stored without them.
        obj->Datenquelle()->fieldByName("Bezeichnung")->setValue(QStringLiteral(" Letzte "));
    }
    EXPECT_EQ(value("SELECT Bezeichnung FROM K_Religion").toString(), "Letzte");
    EXPECT_EQ(value("SELECT Sichtbar FROM K_Religion").toString(), "+");
}

TEST_P(BasisObjektTest, SortChoiceIsKeptPerTableInTheRegistry)
{
    util::RegOpenKey(util::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Tessil3000"));
    {
        // The block ends the first object before the second is made, so the choice can only travel
        // through the registry.
        auto obj =
            religion({QStringLiteral("Bezeichnung;Bezeichnung"), QStringLiteral("StatistikKrz;Statistik")});
        EXPECT_EQ(obj->SortierArt(), 0) << "nothing stored yet";
        obj->setSortierArt(1);
    }
    // The value is named after the table. The default -1 would show a missing value, which a
    // default of 0 would hide behind a valid choice.
    EXPECT_EQ(util::RegReadCurrentInteger(QStringLiteral("K_Religion"), -1), 1);
    auto again =
        religion({QStringLiteral("Bezeichnung;Bezeichnung"), QStringLiteral("StatistikKrz;Statistik")});
    EXPECT_EQ(again->SortierArt(), 1);
    // Choice 1 is the second entry here, StatistikKrz, as two entries are listed.
    EXPECT_EQ(again->SelectSQLErzeugen(false), "SELECT * FROM K_Religion\nORDER BY StatistikKrz");
}

TEST_P(BasisObjektTest, MoveButtonsFollowTheSortChoice)
{
    struct Case
    {
        QStringList sort;
        int sortierArt;
        bool readOnly;
        bool want;
    };
    // Moving needs the numbered order and an object that may be changed. Choice 0 with no entries
    // is the numbered order, and so is choice 1 with one entry; the last case reaches it through a
    // listed entry.
    const Case cases[] = {
        {{}, 0, false, true},
        {{}, 0, true, false},
        {{"Bezeichnung;Bezeichnung"}, 0, false, false},
        {{"Bezeichnung;Bezeichnung"}, 1, false, true},
        {{"Sortierung;Benutzerdefiniert"}, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort.join('|').toStdString() + " " + std::to_string(c.sortierArt));
        auto obj = religion(c.sort);
        obj->setNURLesen(c.readOnly);
        // Plain QObjects have no enabled property of their own, so setting it creates a dynamic
        // one that can be read back without any window.
        QObject panel;
        QObject up(&panel), down10(&panel), other(&panel);
        // The capital B is deliberate: the button has to be found regardless of case.
        up.setObjectName("BtnMoveUp");
        down10.setObjectName("btnMoveDown10");
        other.setObjectName("btnMoveSomewhere");
        int changes = 0;
        obj->OnSortingChanged = [&](TBasisObjekt *) { ++changes; };
        obj->setReorganisePanel(&panel);
        obj->setSortierArt(c.sortierArt);
        // The event comes once for each setting, choice 0 included.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(obj->IsButtonsEnabled(), c.want);
        EXPECT_EQ(up.property("enabled").toBool(), c.want);
        EXPECT_EQ(down10.property("enabled").toBool(), c.want);
        // An invalid value means the property was never set, so a child with an unknown name was
        // left alone.
        EXPECT_FALSE(other.property("enabled").isValid());
    }
}

TEST_P(BasisObjektTest, MoveButtonsOfAFormMoveTheCurrentRow)
{
    fill(QStringLiteral("K_Religion"), {{1, "A", 10}, {2, "B", 20}, {3, "C", 30}});
    auto obj = religion();
    ASSERT_TRUE(obj->Lese_Alle_Daten());
    db::Query *q = obj->Datenquelle();
    QWidget panel;
    auto *down = new QPushButton(&panel);
    down->setObjectName("btnMoveDown");
    auto *up = new QPushButton(&panel);
    up->setObjectName("btnMoveUp");
    // With this property set the object must not attach its own click handler, or a click would
    // move the row twice.
    up->setProperty("ownClickHandler", true); // the form handles this one itself
    obj->setReorganisePanel(&panel);
    EXPECT_TRUE(down->isEnabled());

    ASSERT_TRUE(q->locate("Bezeichnung", "A"));
    // Down swaps the numbers of A and B: A goes from 10 to 20 and B from 20 to 10.
    down->click();
    EXPECT_EQ(names(q), QStringList({"B", "A", "C"}));
    EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), "A");
    // Nothing in this test handles the button, so an unchanged order shows that the object kept
    // its hands off it.
    up->click();
    EXPECT_EQ(names(q), QStringList({"B", "A", "C"}));

    obj->setSortierArt(0);
    // The new entry changes the meaning of choice 0 from the numbered order to Bezeichnung. The
    // button follows only when the choice is set again in the next line.
    obj->SortierFelder() = {QStringLiteral("Bezeichnung;Bezeichnung")};
    obj->setSortierArt(0);
    EXPECT_FALSE(down->isEnabled()) << "no moving by hand in an alphabetical order";
    obj->UNregisterControls();
    // Choice 1 is the numbered order again and would enable the button if the panel were still
    // registered.
    obj->setSortierArt(1);
    EXPECT_FALSE(down->isEnabled()) << "forgotten controls stay as they are";
}

TEST_P(BasisObjektTest, ActiveCatalogueSetsTheMainWindowActions)
{
    struct Case
    {
        bool readOnly, mayChangeCount, mayDelete;
        std::vector<bool> want; // add, edit, delete, refresh, apply, cancel
        bool wantReorganise;
    };
    // Without the right to change the number of rows both add and delete go off; without the right
    // to delete only delete does. Read-only leaves just refresh and cancel, and also turns
    // reorganising off.
    const Case cases[] = {
        {false, true, true, {true, true, true, true, true, true}, true},
        {false, true, false, {true, true, false, true, true, true}, true},
        {false, false, true, {false, true, false, true, true, true}, true},
        {true, true, true, {false, false, false, true, false, true}, false},
    };
    for (const Case &c : cases) {
        auto obj = religion();
        obj->setDarfAnzahlAEndern(c.mayChangeCount);
        obj->setDarfLoeschen(c.mayDelete);
        obj->setNURLesen(c.readOnly);
        obj->SetActiveCatalogObject();
        EXPECT_EQ(TBasisObjekt::ActiveCatalogObject(), obj.get());
        EXPECT_EQ(host.actions, c.want);
        EXPECT_EQ(host.reorganise, c.wantReorganise);
        obj->UNregisterControls();
        // Unregistering hands the actions back fully enabled, whatever this object had switched
        // off.
        EXPECT_EQ(host.actions, std::vector<bool>(6, true));
    }
    // The last object of the loop is destroyed by now, so the pointer to the active catalogue must
    // have been cleared with it.
    EXPECT_EQ(TBasisObjekt::ActiveCatalogObject(), nullptr) << "a freed object is no longer active";
}

TEST_P(BasisObjektTest, MovingByPlaces)
{
    struct Case
    {
        std::vector<std::tuple<int, QString, int>> rows;
        QString current;
        int count; // > 0 towards the following rows, < 0 towards the preceding ones
        std::map<QString, int> want;
        bool wantQuestion;
    };
    // A step swaps the numbers of two neighbours. A by 2 first swaps with B (A 20, B 10), then
    // with C (A 30, C 20). B by 5 stops at the end after one step, and A by -1 is already first
    // and stays.
    const Case cases[] = {
        {{{1, "A", 10}, {2, "B", 20}, {3, "C", 30}}, "C", -1, {{"A", 10}, {"B", 30}, {"C", 20}}, false},
        {{{1, "A", 10}, {2, "B", 20}, {3, "C", 30}}, "A", 2, {{"A", 30}, {"B", 10}, {"C", 20}}, false},
        {{{1, "A", 10}, {2, "B", 20}, {3, "C", 30}}, "B", 5, {{"A", 10}, {"B", 30}, {"C", 20}}, false},
        {{{1, "A", 10}, {2, "B", 20}, {3, "C", 30}}, "A", -1, {{"A", 10}, {"B", 20}, {"C", 30}}, false},
        // The second step meets a duplicate number: the question comes, steps made stay.
        {{{1, "A", 10}, {2, "B", 20}, {3, "C", 20}}, "A", 2, {{"A", 10}, {"B", 10}, {"C", 20}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current.toStdString() + " " + std::to_string(c.count));
        exec(QStringLiteral("DELETE FROM K_Religion"));
        fill(QStringLiteral("K_Religion"), c.rows);
        auto obj = religion();
        ASSERT_TRUE(obj->Lese_Alle_Daten());
        db::Query *q = obj->Datenquelle();
        ASSERT_TRUE(q->locate("Bezeichnung", c.current));
        messages.clear();
        // The answer for the question about reorganising; cases that raise no question leave it
        // unused.
        answers = {util::mrCancel};
        // Hoch raises the number, so the row moves towards the end of the list, and Runter moves
        // it towards the start. Single steps go through the Eins methods.
        if (c.count == 1)
            obj->EinsHoch();
        else if (c.count == -1)
            obj->EinsRunter();
        else if (c.count > 0)
            obj->Hoch(c.count, QStringLiteral("Sortierung"));
        else
            obj->Runter(c.count, QStringLiteral("Sortierung"));
        EXPECT_EQ(numbers(), c.want);
        EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), c.current) << "the moved row stays current";
        ASSERT_EQ(messages.size(), c.wantQuestion ? 1u : 0u);
        if (c.wantQuestion) {
            EXPECT_EQ(messages[0].text, "Daten müssen reorganisiert werden");
        }
    }
}

TEST_P(BasisObjektTest, PlacingBeforeATarget)
{
    struct Case
    {
        QString moved, target;
        QStringList wantOrder;
    };
    // The moved row lands directly before the target whichever side it comes from. From above, B
    // before D therefore ends in the third place and not the fourth, because B's old place closes
    // up.
    const Case cases[] = {
        {"D", "B", {"A", "D", "B", "C", "E"}},
        {"B", "D", {"A", "C", "B", "D", "E"}},
        {"A", "E", {"B", "C", "D", "A", "E"}},
        {"B", "C", {"A", "B", "C", "D", "E"}}, // already before the target
        {"C", "C", {"A", "B", "C", "D", "E"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moved.toStdString() + " before " + c.target.toStdString());
        exec(QStringLiteral("DELETE FROM K_Religion"));
        fill(QStringLiteral("K_Religion"),
             {{1, "A", 10}, {2, "B", 20}, {3, "C", 30}, {4, "D", 40}, {5, "E", 50}});
        auto obj = religion();
        ASSERT_TRUE(obj->Lese_Alle_Daten());
        db::Query *q = obj->Datenquelle();
        auto idOf = [&](const QString &name) { return q->lookup("Bezeichnung", name, "ID").toLongLong(); };
        ASSERT_TRUE(q->locate("Bezeichnung", c.moved)); // the editor's current row
        // The moved row comes first, then the target, both given by ID and not by position.
        obj->Verschieben2(QStringLiteral("Sortierung"), idOf(c.moved), idOf(c.target));
        EXPECT_EQ(names(q), c.wantOrder);
        EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), c.moved);
        // Moving must not leave the object in its automatic mode, in which the guards against
        // edits are passed over.
        EXPECT_FALSE(obj->Automatic);
        EXPECT_TRUE(messages.empty());
        // A set drops repeated numbers, so five entries prove that the five rows are still
        // distinct. Equal numbers would make a later move ask for reorganising.
        std::set<int> distinct;
        for (const auto &[name, number] : numbers())
            distinct.insert(number);
        EXPECT_EQ(distinct.size(), 5u) << "no two rows share a number";
    }
}

TEST_P(BasisObjektTest, ReorganisingNumbersByTensUpTo32000)
{
    // Numbering by tens reaches the upper limit of 32000 at row 3200, so 3500 rows are enough to
    // go well past it.
    std::vector<std::tuple<int, QString, int>> rows;
    for (int i = 1; i <= 3500; ++i)
        rows.emplace_back(i, QStringLiteral("R%1").arg(i), 7); // all equal: order by ID below
    fill(QStringLiteral("K_Religion"), rows);
    // New numbers are given in the order of the read. All rows hold the same 7, so the order by ID
    // is what makes the expected numbers certain.
    auto obj = religion({QStringLiteral("ID;Nummer")});
    ASSERT_TRUE(obj->Lese_Alle_Daten());
    ASSERT_TRUE(obj->Datenquelle()->locate("ID", 17));

    answers = {util::mrNo};
    EXPECT_FALSE(obj->Reorganisieren(QStringLiteral("Sortierung")));
    // After a No every row still holds 7, so the question comes before the first change.
    EXPECT_EQ(value("SELECT MAX(Sortierung) FROM K_Religion").toInt(), 7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Ihre Sortiernummerierung wird überschrieben! Wollen Sie das wirklich?");

    answers = {util::mrYes};
    EXPECT_TRUE(obj->Reorganisieren(QStringLiteral("Sortierung")));
    struct Want
    {
        int id, sort;
    };
    // The rows around the limit: 3199 gives 31990 and 3200 gives 32000. Row 3201 would get 32010
    // and is held at 32000, as are the rows after it.
    for (const Want &w : {Want{1, 10}, Want{2, 20}, Want{3199, 31990}, Want{3200, 32000}, Want{3201, 32000},
                          Want{3500, 32000}})
        EXPECT_EQ(value("SELECT Sortierung FROM K_Religion WHERE ID=?", {w.id}).toInt(), w.sort) << w.id;
    EXPECT_EQ(obj->Datenquelle()->fieldByName("ID")->asInteger(), 17) << "the current row stays current";
    // The argument has to be a plain column name; anything more is refused.
    EXPECT_FALSE(obj->Reorganisieren(QStringLiteral("Sortierung; DROP TABLE K_Religion")));
}

TEST_P(BasisObjektTest, FullTextSearch)
{
    exec(QStringLiteral("INSERT INTO K_Religion (ID, Bezeichnung, Sichtbar, Sortierung, StatistikKrz) VALUES "
                        "(1, 'ohne Bekenntnis', '+', 4711, 'OB'), (2, 'Römisch-Katholisch', '+', 2, 'RK'), "
                        "(3, 'Evangelisch', '+', 3, 'EV')"));
    struct Case
    {
        QString term;
        int startId;
        int wantId; // 0: not found, back on the start row
        // The column the grid is told to select; empty when nothing is found, as no column is
        // selected then.
        QString wantColumn;
    };
    // Parts of words match without regard to case: "katho" is found in Römisch-Katholisch. Hidden
    // Sortierung and the Sichtbar column are not searched, and a search does not start again from
    // the top, so "katho" from row 3 misses row 2.
    const Case cases[] = {
        {"katho", 1, 2, "Bezeichnung"},
        {"ev", 1, 3, "Bezeichnung"},
        {"ev", 3, 3, "Bezeichnung"}, // a second search stays on the row found
        {"rk", 1, 2, "StatistikKrz"},
        {"4711", 1, 0, ""},  // only in Sortierung
        {"+", 1, 0, ""},     // only in Sichtbar
        {"katho", 3, 0, ""}, // the search starts at the current row
    };
    // Sorted by ID, so that the rows after the start row are those with higher IDs.
    auto obj = religion({QStringLiteral("ID;Nummer")});
    ASSERT_TRUE(obj->Lese_Alle_Daten());
    db::Query *q = obj->Datenquelle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term.toStdString() + " from " + std::to_string(c.startId));
        messages.clear();
        host.selectedColumn.clear();
        ASSERT_TRUE(q->locate("ID", c.startId));
        host.answer = c.term;
        EXPECT_EQ(obj->SearchByField(), c.wantId != 0);
        // After a miss the query has to return to the row the search started from.
        EXPECT_EQ(q->fieldByName("ID")->asInteger(), c.wantId ? c.wantId : c.startId);
        EXPECT_EQ(host.selectedColumn, c.wantColumn);
        ASSERT_EQ(messages.size(), c.wantId ? 0u : 1u);
        if (!c.wantId) {
            EXPECT_EQ(messages[0].text, "Es wurde nichts gefunden.");
        }
    }
    // The term of the last case found nothing and is remembered all the same.
    EXPECT_EQ(obj->LetzterSuchbegriff(), "katho");
    host.answer.reset();
    EXPECT_FALSE(obj->SearchByField());
    EXPECT_EQ(host.offered, "katho") << "the last term is offered again";
    // The host still gives no answer, so the search limited to one column ends as cancelled too.
    EXPECT_FALSE(obj->SearchByField(QStringLiteral("Bezeichnung")));
}

TEST_P(BasisObjektTest, EditorStepsAndForcedNumberedOrder)
{
    fill(QStringLiteral("K_Religion"), {{1, "A", 10}});
    auto obj = religion({QStringLiteral("Bezeichnung;Bezeichnung")});
    obj->IDFeld = QStringLiteral("ID");
    // The only listed order is alphabetical, so the forced order has to become choice 1, the index
    // after that entry.
    obj->ErzwingeSortierung = true;
    obj->Bearbeiten();
    EXPECT_EQ(obj->SortierArt(), 1);
    EXPECT_TRUE(obj->Datenquelle()->isActive());
    // With the editor confirmed, the result is the value of IDFeld in the current row, as text.
    EXPECT_EQ(obj->Auswaehlen(), "1");
    host.editorOk = false;
    // A cancelled editor gives an empty text instead of an ID.
    EXPECT_EQ(obj->NeuerWert(), "");
    EXPECT_EQ(host.captions,
              QStringList({"Religionen bearbeiten", "Religionen auswählen", "Religionen neu eingeben"}));

    // The key object leaves the editor steps out.
    TSchluesselObjekt key;
    key.Datenquelle()->setConnection(&conn());
    key.setTabellenname(QStringLiteral("K_Religion"));
    key.Bearbeiten();
    // Bearbeiten itself still runs the base version. The table is not read because the key object
    // replaces the steps around the editor with empty ones.
    EXPECT_FALSE(key.Datenquelle()->isActive());
}

TEST_P(BasisObjektTest, KeyObjectNumbersNewRows)
{
    // The highest ID is 40, so the next row has to get 41.
    fill(QStringLiteral("K_Vermerkart"), {{40, "alt", 1}});
    TSchluesselObjekt obj;
    obj.Datenquelle()->setConnection(&conn());
    obj.Felder() = {QStringLiteral("Bezeichnung;Vermerkart;+;+"), QStringLiteral("Sichtbar;Sichtbar;-;+")};
    obj.setTabellenname(QStringLiteral("K_Vermerkart"));
    ASSERT_TRUE(obj.Lese_Alle_Daten());
    db::Query *q = obj.Datenquelle();
    ASSERT_TRUE(q->append());
    q->fieldByName("Bezeichnung")->setValue(QStringLiteral("  Lob "));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(value("SELECT Bezeichnung FROM K_Vermerkart WHERE ID=41").toString(), "Lob");
    // The new row takes its ID as its sort number too, and not the 32000 given to a table without
    // an ID.
    EXPECT_EQ(value("SELECT Sortierung FROM K_Vermerkart WHERE ID=41").toInt(), 41);

    // This row is left without its required Bezeichnung, and the No below declines the question
    // about it.
    ASSERT_TRUE(q->append());
    answers = {util::mrNo};
    EXPECT_FALSE(q->post());
    ASSERT_EQ(messages.size(), 1u);
    // The message names the field by its title Vermerkart, not by the column name Bezeichnung.
    EXPECT_TRUE(messages[0].text.startsWith("Die folgenden Angaben fehlen: Vermerkart"));
}

// Makes the parameterised tests run on the backends; the parsing test above needs no database and
// is an ordinary test.
TABLEOBJECT_BACKENDS(BasisObjektTest);

} // namespace
