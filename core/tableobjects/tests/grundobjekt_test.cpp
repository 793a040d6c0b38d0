// The post pipeline, the guards and the error messages of the table-object root, on a real
// SQLite file and on the MariaDB test server.

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/grundobjekt.h"
#include "core/tableobjects/tests/tableobjecttestsupport.h"

using db::DatasetState;

namespace {

// Fixture for the tests below. Its base supplies the connection and the helpers they lean on: exec
// and fill prepare a table, value reads one value back by SQL, answers holds the replies to the
// next questions, and messages collects what was shown to the user.
class GrundObjektTest : public tabletest::TableObjectTest
{
protected:
    // A table object on its own query over a whole table.
    std::unique_ptr<TGrundObjekt> open(const QString &table)
    {
        // The object is made without a query, so the one behind Datenquelle() needs its connection
        // and command text before it can be opened. Callers hold the returned object for as long
        // as they use that query.
        auto obj = std::make_unique<TGrundObjekt>();
        obj->setTabellenname(table);
        obj->Datenquelle()->setConnection(&conn());
        obj->setMyCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // compiles only in a void function.
        EXPECT_TRUE(obj->Datenquelle()->open()) << obj->Datenquelle()->lastError().toStdString();
        return obj;
    }

    void set(db::Query *q, const QString &field, const QVariant &v)
    {
        // A failed ASSERT leaves just this helper. The calling test runs on with the field unset,
        // so a later failure there may be a consequence of this one.
        ASSERT_TRUE(q->fieldByName(field)->setValue(v)) << q->lastError().toStdString();
    }
};

// The next ID is the highest one plus 1, and the sort number follows the ID up to a cap of 32000.
// From 32005 the new row gets ID 32006 but sort number 32000.
TEST_P(GrundObjektTest, NewRowTakesNextIdAndCappedSortNumber)
{
    struct Case
    {
        int highestId;    // 0: empty table
        QVariant givenId; // set by the caller before the post
        QVariant givenSort;
        // For these cases this is the smaller of wantId and 32000: 41 stays 41, while 40000
        // becomes 32000.
        qint64 wantId;
        qint64 wantSort;
    };
    const Case cases[] = {
        {0, {}, {}, 1, 1},
        {40, {}, {}, 41, 41},
        {32005, {}, {}, 32006, 32000},
        {40, 77, 5, 77, 77}, // a given ID is kept and overwrites the given sort number
        {40, 40000, {}, 40000, 32000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highestId);
        // The next ID depends on the highest one present, so rows of the previous case have to go
        // first.
        exec(QStringLiteral("DELETE FROM K_Vermerkart"));
        if (c.highestId)
            fill(QStringLiteral("K_Vermerkart"), {{c.highestId, QStringLiteral("alt"), 1}});
        auto obj = open(QStringLiteral("K_Vermerkart"));
        db::Query *q = obj->Datenquelle();
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("Bezeichnung"), QStringLiteral("Neu"));
        // An invalid QVariant means the caller leaves the field alone, which is what makes the
        // post choose the value itself.
        if (c.givenId.isValid())
            set(q, QStringLiteral("ID"), c.givenId);
        if (c.givenSort.isValid())
            set(q, QStringLiteral("Sortierung"), c.givenSort);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // NeueID() reports the key of the posted row even when the caller gave it, as with 77.
        EXPECT_EQ(obj->NeueID(), c.wantId);
        EXPECT_FALSE(obj->NeuerDS());
        EXPECT_EQ(q->fieldByName("ID")->asLargeInt(), c.wantId) << "the new row is current";
        // Read back by SQL and not from the query's own buffer, so the check covers what the table
        // really holds.
        EXPECT_EQ(value("SELECT Sortierung FROM K_Vermerkart WHERE ID=?", {c.wantId}).toLongLong(),
                  c.wantSort);
        // The test never sets Sichtbar, yet the stored row has to be visible.
        EXPECT_EQ(value("SELECT Sichtbar FROM K_Vermerkart WHERE ID=?", {c.wantId}).toString(), "+");
    }
}

// Texts lose surrounding spaces and tabs before they are stored, and what is empty after that
// becomes NULL. For Sichtbar, "-" and "+" are kept; an unknown value such as "x" or a missing one
// becomes "+".
TEST_P(GrundObjektTest, TextsTrimmedEmptyTextsNullAndVisibilityDefaulted)
{
    struct Case
    {
        QVariant bezeichnung;
        QVariant sichtbar;
        QVariant wantBezeichnung; // invalid: NULL
        QString wantSichtbar;
    };
    const Case cases[] = {
        {QStringLiteral("  Katholisch \t"), QStringLiteral("+"), QStringLiteral("Katholisch"), "+"},
        {QStringLiteral("   "), QStringLiteral("-"), {}, "-"},
        {QString(""), QStringLiteral("x"), {}, "+"},
        {QStringLiteral("Evangelisch"), {}, QStringLiteral("Evangelisch"), "+"},
    };
    // One object serves all cases and the rows pile up in the table, so each case finds its own
    // row through the ID that NeueID() reports after the post.
    auto obj = open(QStringLiteral("K_Religion"));
    db::Query *q = obj->Datenquelle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bezeichnung.toString().toStdString());
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("Bezeichnung"), c.bezeichnung);
        set(q, QStringLiteral("Sichtbar"), c.sichtbar);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        const qint64 id = obj->NeueID();
        const QVariant stored = value("SELECT Bezeichnung FROM K_Religion WHERE ID=?", {id});
        // A NULL and an empty string both give "" from toString(), so the NULL cases need isNull()
        // to tell them apart.
        if (c.wantBezeichnung.isValid()) {
            EXPECT_EQ(stored.toString(), c.wantBezeichnung.toString());
        } else {
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
        }
        EXPECT_EQ(value("SELECT Sichtbar FROM K_Religion WHERE ID=?", {id}).toString(), c.wantSichtbar);
    }
}

// The edit types "Original " over a loaded "Original", which is equal again once the text is
// trimmed. With UseModifiedFields on, the post writes nothing and the outside value "Extern"
// survives; with it off, the row is written and "Original" replaces it.
TEST_P(GrundObjektTest, UnchangedEditIsDroppedUnlessModifiedFieldsAreOff)
{
    for (bool useModified : {true, false}) {
        SCOPED_TRACE(useModified);
        exec(QStringLiteral("DELETE FROM K_Religion"));
        fill(QStringLiteral("K_Religion"), {{1, QStringLiteral("Original"), 10}});
        // Has to be opened before the outside UPDATE, so that the query still holds "Original"
        // while the table already says "Extern".
        auto obj = open(QStringLiteral("K_Religion"));
        obj->UseModifiedFields = useModified;
        db::Query *q = obj->Datenquelle();
        // Someone else changes the row; a post of the unchanged row would write "Original" back.
        exec(QStringLiteral("UPDATE K_Religion SET Bezeichnung='Extern' WHERE ID=1"));
        ASSERT_TRUE(q->edit());
        set(q, QStringLiteral("Bezeichnung"), QStringLiteral("Original "));
        // The return value is left unchecked. What counts in both modes is that the edit has
        // ended, what the row contains and that no message appeared.
        q->post();
        EXPECT_EQ(q->state(), DatasetState::Browse);
        EXPECT_EQ(value("SELECT Bezeichnung FROM K_Religion WHERE ID=1").toString(),
                  useModified ? "Extern" : "Original");
        EXPECT_TRUE(messages.empty());
    }
}

// A list separated by "|" is satisfied by one filled field, a list separated by ";" needs them
// all. Missing fields are reported by display label, or by field name if they have none, joined
// with ", ". A text of spaces counts as empty.
TEST_P(GrundObjektTest, RequiredFieldLists)
{
    struct Case
    {
        QString required;
        QString bezeichnung;
        QString statistik;
        QString wantMissing; // empty: passes
    };
    // Bezeichnung has the display label "Religion"; StatistikKrz none.
    const Case cases[] = {
        {"Bezeichnung|StatistikKrz", "", "KR", ""},
        {"Bezeichnung|StatistikKrz", "Katholisch", "", ""},
        {"Bezeichnung|StatistikKrz", "", "", "Religion, StatistikKrz"},
        {"Bezeichnung;StatistikKrz", "Katholisch", "", "StatistikKrz"},
        {"Bezeichnung;StatistikKrz", "  ", "KR", "Religion"},
        {"Bezeichnung;Gibtsnicht;StatistikKrz", "", "", "Religion"},
        {"", "", "", ""},
    };
    auto obj = open(QStringLiteral("K_Religion"));
    db::Query *q = obj->Datenquelle();
    q->fieldByName("Bezeichnung")->setDisplayLabel(QStringLiteral("Religion"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.required.toStdString() + "/" + c.bezeichnung.toStdString() + "/" +
                     c.statistik.toStdString());
        obj->RequiredFields = c.required;
        // The fields are checked on a new row in the buffer that is never posted. The cancel at
        // the end of the loop returns the query to browsing, ready for the next append.
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("Bezeichnung"), c.bezeichnung);
        set(q, QStringLiteral("StatistikKrz"), c.statistik);
        // The two methods have to agree: RequiredFieldMissing() is true exactly when EmptyFields()
        // returns a non-empty list.
        EXPECT_EQ(obj->RequiredFieldMissing(), !c.wantMissing.isEmpty());
        EXPECT_EQ(obj->EmptyFields(), c.wantMissing);
        q->cancel();
    }
}

// A post with a missing field is stopped in all three cases. Yes leaves the new row open for
// completion, No discards it, and AllowSilentCancel discards it without asking.
TEST_P(GrundObjektTest, MissingRequiredFieldAsksAndKeepsOrCancelsTheRow)
{
    struct Case
    {
        // The silent case also offers mrYes. That it still ends in Browse shows that the answer is
        // not used there.
        int answer;
        bool silent;
        DatasetState wantState;
        bool wantQuestion;
    };
    const Case cases[] = {
        {util::mrYes, false, DatasetState::Insert, true},
        {util::mrNo, false, DatasetState::Browse, true},
        {util::mrYes, true, DatasetState::Browse, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        messages.clear();
        // A new object for each case, so that a row kept open by Yes cannot reach into the next
        // one.
        auto obj = open(QStringLiteral("K_Religion"));
        obj->RequiredFields = QStringLiteral("Bezeichnung;StatistikKrz");
        obj->AllowSilentCancel = c.silent;
        db::Query *q = obj->Datenquelle();
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("Bezeichnung"), QStringLiteral("Jüdisch"));
        answers = {c.answer};
        EXPECT_FALSE(q->post());
        EXPECT_TRUE(q->lastOperationAborted());
        EXPECT_EQ(q->state(), c.wantState);
        if (c.wantState == DatasetState::Insert) {
            // Keeping the row is worth something only if the values typed so far are still in it.
            EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), "Jüdisch");
        }
        // ASSERT, because messages[0] is read next and does not exist if no question was asked.
        ASSERT_EQ(messages.size(), c.wantQuestion ? 1u : 0u);
        if (c.wantQuestion) {
            EXPECT_EQ(messages[0].text,
                      QStringLiteral("Die folgenden Angaben fehlen: StatistikKrz\nWollen Sie die "
                                     "Angaben ergänzen (bei \"Nein\" wird der Vorgang abgebrochen)?"));
            EXPECT_EQ(messages[0].type, util::mtInformation);
            EXPECT_EQ(messages[0].buttons, util::mbYesNo);
        }
        // Whatever the answer, the incomplete row must not have reached the table.
        EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), 0);
        // Ends the insert that Yes left open; in the other cases the query is already browsing.
        q->cancel();
    }
}

// Aenderbar "-" locks a row partly. An edit still posts, but the field named in SperrFeld keeps
// its old value, and the row cannot be deleted. With "+" both the edit and the delete go through
// in full.
TEST_P(GrundObjektTest, LockedRowKeepsLockFieldAndCannotBeDeleted)
{
    struct Case
    {
        QString aenderbar;
        QString wantBezeichnung;
        bool wantDeleted;
    };
    const Case cases[] = {
        {"-", "Bahnhof", false},
        {"+", "Markt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aenderbar.toStdString());
        messages.clear();
        exec(QStringLiteral("DELETE FROM K_Haltestelle"));
        exec(QStringLiteral(
                 "INSERT INTO K_Haltestelle (ID, Aenderbar, Bezeichnung, EntfernungSchule, Sichtbar, "
                 "Sortierung) VALUES (1, ?, 'Bahnhof', 1.5, '+', 1)"),
             {c.aenderbar});
        auto obj = open(QStringLiteral("K_Haltestelle"));
        // SperrFeld names the field to protect. EntfernungSchule is not named, so its change from
        // 1.5 to 2.5 is stored even in the locked row.
        obj->SperrFeld = QStringLiteral("Bezeichnung");
        db::Query *q = obj->Datenquelle();
        ASSERT_TRUE(q->edit());
        set(q, QStringLiteral("Bezeichnung"), QStringLiteral("Markt"));
        set(q, QStringLiteral("EntfernungSchule"), 2.5);
        // The post of a locked row succeeds: the change to the protected field is dropped without
        // an error.
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        EXPECT_EQ(value("SELECT Bezeichnung FROM K_Haltestelle WHERE ID=1").toString(), c.wantBezeichnung);
        EXPECT_DOUBLE_EQ(value("SELECT EntfernungSchule FROM K_Haltestelle WHERE ID=1").toDouble(), 2.5);

        // The same row is deleted after the edit, so a refusal has to leave one row in the table
        // and a permitted delete none.
        EXPECT_EQ(q->remove(), c.wantDeleted);
        EXPECT_EQ(value("SELECT COUNT(*) FROM K_Haltestelle").toInt(), c.wantDeleted ? 0 : 1);
        if (!c.wantDeleted) {
            EXPECT_TRUE(q->lastOperationAborted());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Datensatz kann nicht gelöscht werden");
            EXPECT_EQ(messages[0].type, util::mtError);
        }
    }
}

// A user's delete is refused while students refer to the entry, and the message counts them: entry
// 1 has two, entry 2 none. The third case deletes entry 1 all the same because Automatic is set.
TEST_P(GrundObjektTest, EntryStillReferredToIsNotDeleted)
{
    struct Case
    {
        int id;         // denomination to delete; students 1 and 2 have 1, student 3 has none
        bool automatic; // program-driven deletes pass the guard
        bool wantDeleted;
        QString wantMessage;
    };
    const Case cases[] = {
        {1, false, false,
         "Der Datensatz wird noch verwendet (2 Schüler) und kann nicht gelöscht werden. Sie können ihn "
         "stattdessen über \"Sichtbar\" ausblenden."},
        {2, false, true, {}},
        {1, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        exec(QStringLiteral("DELETE FROM K_Religion"));
        exec(QStringLiteral("DELETE FROM Schueler"));
        fill(QStringLiteral("K_Religion"),
             {{1, QStringLiteral("katholisch"), 1}, {2, QStringLiteral("jüdisch"), 2}});
        exec(QStringLiteral("INSERT INTO Schueler (ID, Religion_ID) VALUES (1, 1), (2, 1), (3, NULL)"));
        auto obj = open(QStringLiteral("K_Religion"));
        obj->Automatic = c.automatic;
        db::Query *q = obj->Datenquelle();
        // The rows are ordered by ID, so entry 1 is current after opening. Without the move, the
        // case for entry 2 would delete the wrong one.
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), c.id));
        messages.clear();
        EXPECT_EQ(q->remove(), c.wantDeleted);
        EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion WHERE ID=?", {c.id}).toInt(), c.wantDeleted ? 0 : 1);
        // The students are untouched in all cases. After the automatic delete of entry 1, two of
        // them still carry its ID, so program code that sets Automatic has to deal with such
        // references itself.
        EXPECT_EQ(value("SELECT COUNT(*) FROM Schueler WHERE Religion_ID=1").toInt(), 2);
        if (c.wantMessage.isEmpty()) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_TRUE(q->lastOperationAborted());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.wantMessage);
        EXPECT_EQ(messages[0].type, util::mtError);
    }
}

// Read-only takes away both rights, adding and deleting, and granting DarfLoeschen afterwards does
// not bring deleting back. The guards act on the query itself, so append() and remove() are
// refused even when called directly on it.
TEST_P(GrundObjektTest, ReadOnlyObjectRefusesInsertAndDelete)
{
    fill(QStringLiteral("K_Religion"), {{1, QStringLiteral("Katholisch"), 1}});
    auto obj = open(QStringLiteral("K_Religion"));
    obj->setNURLesen(true);
    EXPECT_FALSE(obj->DarfAnzahlAEndern());
    EXPECT_FALSE(obj->DarfLoeschen());
    obj->setDarfLoeschen(true);
    EXPECT_FALSE(obj->DarfLoeschen()) << "deleting needs DarfAnzahlAEndern";
    db::Query *q = obj->Datenquelle();

    EXPECT_FALSE(q->append());
    // The refused append must not leave a half-begun row behind.
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_FALSE(q->remove());
    obj->Loeschen(); // asks nothing, deletes nothing
    // One message each from append() and remove(). Loeschen() adds none, or there would be three.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Datensatz kann nicht hinzugefügt werden");
    EXPECT_EQ(messages[1].text, "Datensatz kann nicht gelöscht werden");
    EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), 1);

    // Program-driven changes pass the guards.
    obj->Automatic = true;
    EXPECT_TRUE(q->remove());
    EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), 0);
}

// Loeschen() puts a question before the delete, unlike remove() on the query. Abort keeps the row,
// OK deletes it.
TEST_P(GrundObjektTest, LoeschenAsksFirst)
{
    for (int answer : {util::mrAbort, util::mrOk}) {
        exec(QStringLiteral("DELETE FROM K_Religion"));
        fill(QStringLiteral("K_Religion"), {{1, QStringLiteral("Katholisch"), 1}});
        auto obj = open(QStringLiteral("K_Religion"));
        // Cleared after opening, so that the single message counted below is the question from
        // Loeschen().
        messages.clear();
        answers = {answer};
        obj->Loeschen();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Datensatz löschen?");
        EXPECT_EQ(messages[0].type, util::mtConfirmation);
        EXPECT_EQ(messages[0].buttons, util::mbOK | util::mbAbort);
        EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), answer == util::mrOk ? 0 : 1);
    }
}

// The second row repeats the key "D" and the database rejects it. With UniqueField set, the
// message names the value and the field's description; without it, the table and the database's
// own error. In automatic mode nothing is shown and the row is given up.
TEST_P(GrundObjektTest, PostErrorsShowReadableMessageAndKeepTheRow)
{
    struct Case
    {
        QString uniqueField;
        bool automatic;
        QString wantMessage; // empty: none, prefix match with "..."
        DatasetState wantState;
    };
    const Case cases[] = {
        {"FachKrz", false,
         "Der Wert \"D\" (für \"internes Kürzel\") konnte nicht gespeichert werden, vermutlich existiert "
         "schon ein "
         "solcher Datensatz",
         DatasetState::Insert},
        {"", false,
         "Ein Datensatz der Tabelle \"EigeneSchule_Faecher\" kann nicht abgespeichert werden. "
         "Fehlermeldung: \"...",
         DatasetState::Insert},
        {"FachKrz", true, "", DatasetState::Browse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uniqueField.toStdString() + (c.automatic ? " automatic" : ""));
        exec(QStringLiteral("DELETE FROM EigeneSchule_Faecher"));
        auto obj = open(QStringLiteral("EigeneSchule_Faecher"));
        obj->UniqueField = c.uniqueField;
        // This text stands in the message where the field name FachKrz would mean little to the
        // user.
        obj->UniqueFieldDescr = QStringLiteral("internes Kürzel");
        db::Query *q = obj->Datenquelle();
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("FachKrz"), QStringLiteral("D"));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        messages.clear();
        // Switched on after the first row is stored, so that the mode applies to the failing post
        // alone.
        obj->Automatic = c.automatic;
        ASSERT_TRUE(q->append());
        set(q, QStringLiteral("FachKrz"), QStringLiteral("D"));
        set(q, QStringLiteral("Bezeichnung"), QStringLiteral("Deutsch"));
        EXPECT_FALSE(q->post());
        EXPECT_TRUE(q->lastOperationAborted()) << "a silent stop, no second message";
        EXPECT_EQ(q->state(), c.wantState);
        if (c.wantMessage.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].type, util::mtError);
            // The rest of this message comes from the database and differs between the backends.
            // The three dots mark such an expectation; chopped(3) removes them and the remainder
            // is compared as a prefix.
            if (c.wantMessage.endsWith("..."))
                EXPECT_TRUE(messages[0].text.startsWith(c.wantMessage.chopped(3)))
                    << messages[0].text.toStdString();
            else
                EXPECT_EQ(messages[0].text, c.wantMessage);
            // The typed values are still there: the user corrects the key and posts again.
            EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), "Deutsch");
            set(q, QStringLiteral("FachKrz"), QStringLiteral("D2"));
            // The post with "D2" continues the same insert, without a new append, and has to
            // succeed.
            EXPECT_TRUE(q->post()) << q->lastError().toStdString();
        }
        // The first row is always there. The second joins it after the key was corrected, which
        // gives 2, while the automatic case leaves 1.
        EXPECT_EQ(value("SELECT COUNT(*) FROM EigeneSchule_Faecher").toInt(),
                  c.wantMessage.isEmpty() ? 1 : 2);
    }
}

// A list of IDs is either well formed and carried out or refused as a whole. "1, 3" leaves one of
// three rows, and an empty list succeeds without deleting. In "2;DELETE FROM K_Religion" even the
// leading 2 is not used, so all three rows stay.
TEST_P(GrundObjektTest, DeletingListedRowsBindsTheIds)
{
    struct Case
    {
        QString list;
        bool wantOk;
        int wantLeft;
    };
    const Case cases[] = {
        {"1, 3", true, 1},
        {"", true, 3},
        {"1) OR (1=1", false, 3},
        {"2;DELETE FROM K_Religion", false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        exec(QStringLiteral("DELETE FROM K_Religion"));
        fill(QStringLiteral("K_Religion"),
             {{1, QStringLiteral("A"), 1}, {2, QStringLiteral("B"), 2}, {3, QStringLiteral("C"), 3}});
        auto obj = open(QStringLiteral("K_Religion"));
        EXPECT_EQ(obj->AusgewaehlTeloeschen(c.list), c.wantOk);
        EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), c.wantLeft);
        EXPECT_EQ(obj->Datenquelle()->recordCount(), c.wantLeft) << "the query is read again";
    }
    auto obj = open(QStringLiteral("K_Religion"));
    // The last case left its three rows in place, so Leeren() has something to remove.
    EXPECT_TRUE(obj->Leeren());
    EXPECT_EQ(value("SELECT COUNT(*) FROM K_Religion").toInt(), 0);
}

// A derived object: its overrides are what the query's events reach.
class NummernObjekt : public TBasisObjekt
{
public:
    using TBasisObjekt::TBasisObjekt;
    // Counts its calls, so the key also tells how often it was asked for: 5001 means one call for
    // the row.
    qint64 GetNeueID() override { return 5000 + ++calls; }
    void DoAfterPost() override
    {
        // The base runs first, and FStateBeforePost still holds its value afterwards. It is needed
        // because the query is no longer in Insert or Edit once the post is done.
        TBasisObjekt::DoAfterPost();
        stateBeforePost = FStateBeforePost;
    }
    int calls = 0;
    // Starts as a value that no post can leave, so the test notices if DoAfterPost() is not
    // reached.
    DatasetState stateBeforePost = DatasetState::Inactive;
};

TEST_P(GrundObjektTest, DerivedOverridesAreCalledThroughTheQueryEvents)
{
    // The query is declared outside the inner block and so outlives the object that borrows it.
    // The second half of the test depends on that.
    db::Query q(&conn());
    q.setSql(QStringLiteral("SELECT * FROM K_Religion ORDER BY ID"));
    {
        NummernObjekt obj(&q);
        obj.setTabellenname(QStringLiteral("K_Religion"));
        ASSERT_TRUE(q.open());
        ASSERT_TRUE(q.append());
        ASSERT_TRUE(q.fieldByName("Bezeichnung")->setValue(QStringLiteral("Neu")));
        ASSERT_TRUE(q.post()) << q.lastError().toStdString();
        EXPECT_EQ(value("SELECT ID FROM K_Religion").toLongLong(), 5001);
        EXPECT_EQ(obj.stateBeforePost, DatasetState::Insert);
        EXPECT_EQ(value("SELECT Sichtbar FROM K_Religion").toString(), "+") << "new record of the catalogue";
        // Someone binds a handler of his own after the object.
        q.afterDelete = [](db::Dataset &) {};
    }
    // The borrowed query lives on: the object's handlers are gone, the later binding stays.
    EXPECT_FALSE(q.beforePost);
    EXPECT_FALSE(q.onNewRecord);
    EXPECT_FALSE(q.onPostError);
    EXPECT_TRUE(q.afterDelete);
    // With the object gone, an edit and a post must still work; a handler left behind would call
    // into a destroyed object.
    ASSERT_TRUE(q.edit());
    ASSERT_TRUE(q.fieldByName("Bezeichnung")->setValue(QStringLiteral("Geändert")));
    EXPECT_TRUE(q.post()) << q.lastError().toStdString();
}

// The key manager may leave the key to the database (identity columns).
class DatenbankSchluessel : public TGrundObjekt
{
public:
    using TGrundObjekt::TGrundObjekt;
    // The value -1 tells the post to leave the ID to the database.
    qint64 GetNeueID() override { return -1; }
};

TEST_P(GrundObjektTest, KeyLeftToTheDatabase)
{
    // With 7 as the highest key, the database's next one is 8, which the checks below expect.
    fill(QStringLiteral("K_Vermerkart"), {{7, QStringLiteral("alt"), 1}});
    db::Query q(&conn());
    q.setSql(QStringLiteral("SELECT * FROM K_Vermerkart ORDER BY ID"));
    // Declared after the query and therefore destroyed before it, so the object can still take its
    // handlers off a living query.
    DatenbankSchluessel obj(&q);
    obj.setTabellenname(QStringLiteral("K_Vermerkart"));
    ASSERT_TRUE(q.open());
    ASSERT_TRUE(q.append());
    set(&q, QStringLiteral("Bezeichnung"), QStringLiteral("Neu"));
    if (!isMariaDb()) // the row id alias is not marked as numbering itself
        q.fieldByName("ID")->setAutoIncrement(true);
    ASSERT_TRUE(q.post()) << q.lastError().toStdString();
    // NeueID() keeps the -1; the real key has to be read from the current row.
    EXPECT_EQ(obj.NeueID(), -1);
    EXPECT_EQ(q.fieldByName("ID")->asInteger(), 8) << "the database's key, current";
    // The sort number follows the object's own -1 and not the 8 that the database assigns during
    // the insert.
    EXPECT_EQ(value("SELECT Sortierung FROM K_Vermerkart WHERE ID=8").toInt(), -1);
}

// Unsaved edits are not lost when the query is read again: RefreshDatenQuelle() posts them first.
// ZustandPruefen() posts them as well, except in automatic mode, where it reports success and
// leaves the edit open.
TEST_P(GrundObjektTest, PendingChangesArePostedBeforeCloseAndOnCheck)
{
    fill(QStringLiteral("K_Religion"), {{1, QStringLiteral("A"), 1}});
    auto obj = open(QStringLiteral("K_Religion"));
    db::Query *q = obj->Datenquelle();
    // Aktivieren() puts the current row into Edit, so no separate edit() is needed before the
    // field is set.
    EXPECT_TRUE(obj->Aktivieren());
    EXPECT_EQ(q->state(), DatasetState::Edit);
    set(q, QStringLiteral("Bezeichnung"), QStringLiteral("B"));
    EXPECT_TRUE(obj->RefreshDatenQuelle());
    EXPECT_EQ(value("SELECT Bezeichnung FROM K_Religion WHERE ID=1").toString(), "B");

    ASSERT_TRUE(q->edit());
    set(q, QStringLiteral("Bezeichnung"), QStringLiteral("C"));
    obj->Automatic = true; // program-driven: the check leaves the edit alone
    EXPECT_TRUE(obj->ZustandPruefen());
    EXPECT_EQ(q->state(), DatasetState::Edit);
    obj->Automatic = false;
    EXPECT_TRUE(obj->ZustandPruefen());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(value("SELECT Bezeichnung FROM K_Religion WHERE ID=1").toString(), "C");
    EXPECT_FALSE(obj->Leer());
    q->close();
    // A closed query counts as empty, although the row is still in the table.
    EXPECT_TRUE(obj->Leer());
}

// Instantiates the suite for the backends; without it the TEST_P bodies above would not run.
TABLEOBJECT_BACKENDS(GrundObjektTest);

} // namespace
