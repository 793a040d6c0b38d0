// The table model over a data set: columns, roles, edits through the data set, and
// following the data set's rows and current record.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"

using namespace db;

namespace {

// Collects what the model tester complains about, so that a test can fail on it.
QStringList modelTestMessages;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category may be null, so it is checked before it is compared.
    if (context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
        modelTestMessages << message;
}

// Runs each test with the message handler swapped, then fails the test if the model tester
// complained. The handler is global to the process, so it is installed in SetUp and put back in
// TearDown, around the test body.
class ModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives a single test; without this, one test's complaints would fail the next
        // ones too.
        modelTestMessages.clear();
        m_previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        // By now the locals of the test body are gone, so complaints raised while model and data
        // set were being destroyed are in the list as well. The old handler goes back first, so
        // that it is in place whatever the check finds.
        qInstallMessageHandler(m_previous);
        EXPECT_TRUE(modelTestMessages.isEmpty()) << modelTestMessages.join(QLatin1Char('\n')).toStdString();
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// Builds the data set most tests share. ID is hidden, so the model's columns are Name 0, Aktiv 1,
// Note 2 and Info 3. Model rows count from 0 and record numbers from 1: Müller is row 0 and record
// 1, Schäfer row 1 and record 2.
std::unique_ptr<MemTable> table()
{
    auto t = std::make_unique<MemTable>();
    t->addField(QStringLiteral("ID"), FieldType::Integer)->setVisible(false);
    t->addField(QStringLiteral("Name"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Nachname"));
    t->addField(QStringLiteral("Aktiv"), FieldType::Boolean);
    t->addField(QStringLiteral("Note"), FieldType::Float);
    t->addField(QStringLiteral("Info"), FieldType::String, 40, FieldKind::Calculated);
    // Info follows Name in upper case, which lets the tests see whether an edit of Name
    // recalculates the row.
    t->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("Info"))
            ->setValue(ds.fieldByName(QStringLiteral("Name"))->asString().toUpper());
    };
    // EXPECT and not ASSERT, because ASSERT returns without a value and doesn't compile in a
    // function that returns one.
    EXPECT_TRUE(
        t->loadRows({{1, QStringLiteral("Müller"), true, 2.5}, {2, QStringLiteral("Schäfer"), false, 1.0}}));
    return t;
}

TEST_F(ModelTest, ShowsVisibleFieldsWithLabelsAndRoles)
{
    auto t = table();
    DatasetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Five fields less the hidden ID.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nachname"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Schäfer"));
    // A Boolean is shown as a check box only: the state comes under CheckStateRole, and
    // DisplayRole stays empty so that no text stands beside the box.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DisplayRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    // Numbers appear with a decimal comma: the stored 2.5 reads "2,5".
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("SCHÄFER"));
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable); // calculated
    // Read-only on the whole data set takes the edit flag even from Name, an ordinary data field.
    t->setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(ModelTest, EditsGoThroughTheDataSetAndPostWhenTheRowIsLeft)
{
    auto t = table();
    DatasetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Writing to a cell first moves the data set to that cell's record, here from row 1 to record
    // 2, and leaves it in Edit with nothing posted yet.
    ASSERT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_TRUE(t->fieldByName(QStringLiteral("Aktiv"))->asBoolean());
    // Only a lower bound: how many signals one edit sends is left open.
    EXPECT_GE(changed.count(), 1);
    // The same row again, so the edit begun above goes on. Info is recalculated before any post,
    // and upper-casing turns ß into SS.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("Schäfer-Groß")));
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("SCHÄFER-GROSS"));
    // A bad value is refused with the data set's message and changes nothing.
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("gut")));
    EXPECT_FALSE(model.lastError().isEmpty());
    // Editing another row posts the first.
    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("1,3")));
    EXPECT_EQ(t->recNo(), 1);
    // The data set stands on record 1 now, so the name of record 2 is read by lookup; it shows the
    // edit was kept when the row was left.
    EXPECT_EQ(t->lookup(QStringLiteral("ID"), 2, QStringLiteral("Name")).toString(),
              QStringLiteral("Schäfer-Groß"));
    // No further row change follows, so the pending edit of row 0 has to be posted explicitly.
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(t->state(), DatasetState::Browse);
    // The text "1,3" was read with the decimal comma and stored as the number 1.3.
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("Note"))->asFloat(), 1.3);
    // An edit that is reverted instead of submitted: the cell must show the old name again.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("Weg")));
    model.revert();
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Müller"));
}

TEST_F(ModelTest, FollowsRowsAndTheCurrentRecord)
{
    auto t = table();
    DatasetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);

    // The appended record counts as a row at once, before it is posted. It comes last, as model
    // row 2, and cancelling takes it away again with one rowsRemoved.
    ASSERT_TRUE(t->append());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    t->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("Neu"));
    ASSERT_TRUE(t->cancel());
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);

    t->last();
    ASSERT_FALSE(current.isEmpty());
    // The signal carries the model row, not the record number: the last of two records is row 1.
    EXPECT_EQ(current.last().first().toInt(), 1);
    // The opposite direction: the model moves the data set, and row 0 becomes record 1.
    ASSERT_TRUE(model.setCurrentRow(0));
    EXPECT_EQ(t->recNo(), 1);

    // Deletes the current record, Müller, and leaves Schäfer as the only row.
    ASSERT_TRUE(t->remove());
    EXPECT_EQ(model.rowCount(), 1);
    // Bulk work under DisableControls ends in one notice: under the same columns the rows are
    // replaced (one layout change, the header untouched), not the model reset.
    QSignalSpy replaced(&model, &DatasetModel::rowsReplaced);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    // Earlier steps may have counted resets already, so the check below compares with this number
    // and not with zero.
    const int resets = reset.count();
    t->disableControls();
    // The two rows are added to the one still there, which gives three. Sorted by Name they are A,
    // B, Schäfer.
    t->loadRows({{3, QStringLiteral("A"), false, 1}, {4, QStringLiteral("B"), true, 2}});
    t->setSortOrder(QStringLiteral("Name"));
    t->enableControls();
    EXPECT_EQ(reset.count(), resets);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("A"));
    // Closing drops the rows for good: opened again, the table is empty until rows are loaded.
    t->close();
    EXPECT_EQ(model.rowCount(), 0);
    t->open();
    EXPECT_EQ(model.rowCount(), 0);
    t->loadRows({{5, QStringLiteral("C"), false, 3}});
    EXPECT_EQ(model.rowCount(), 1);
    t.reset(); // the data set goes first
    // The model was given a plain pointer and doesn't own the data set. Once that is destroyed,
    // the model must answer as empty, without rows or columns.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

// A reread tells the views "rows replaced" only while the columns stay what they were: the same
// visible fields under the same titles. Anything else about the columns is a reset.
TEST_F(ModelTest, ARereadReplacesRowsUnderTheSameColumnsAndResetsOtherwise)
{
    // Each case changes the columns, or nothing, before a sort makes the data set reread. Of the
    // four visible columns, showing ID makes five and hiding Info makes three, with Note as the
    // last title.
    const struct
    {
        const char *what;
        std::function<void(MemTable &)> change;
        bool replaced;
        int columns;
        QString lastTitle;
    } cases[] = {
        {"sort", [](MemTable &) {}, true, 4, QStringLiteral("Info")},
        {"another title",
         [](MemTable &t) { t.fieldByName(QStringLiteral("Info"))->setDisplayLabel(QStringLiteral("Hinweis")); },
         false, 4, QStringLiteral("Hinweis")},
        {"a column shown", [](MemTable &t) { t.fieldByName(QStringLiteral("ID"))->setVisible(true); }, false, 5,
         QStringLiteral("Info")},
        {"a column hidden", [](MemTable &t) { t.fieldByName(QStringLiteral("Info"))->setVisible(false); }, false,
         3, QStringLiteral("Note")},
    };
    for (const auto &c : cases) {
        // Names the case in a failure message, as all of them run through the same lines.
        SCOPED_TRACE(c.what);
        auto t = table();
        DatasetModel model(t.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy replaced(&model, &DatasetModel::rowsReplaced);
        // Taken on Schäfer's row before the reread. It must become invalid in every case, although
        // that record still exists and merely moves to row 0.
        const QPersistentModelIndex kept(model.index(1, 0));
        c.change(*t);
        t->setSortOrder(QStringLiteral("Name DESC"));
        // The counts cover the change and the sort together, so each case allows exactly one
        // notice, of one kind or the other.
        EXPECT_EQ(replaced.count(), c.replaced ? 1 : 0);
        EXPECT_EQ(reset.count(), c.replaced ? 0 : 1);
        EXPECT_FALSE(kept.isValid()); // no view keeps a cell of the old read
        ASSERT_EQ(model.columnCount(), c.columns);
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.headerData(c.columns - 1, Qt::Horizontal).toString(), c.lastTitle);
        // Descending order puts Schäfer before Müller. The column is looked up by field name
        // because showing ID shifts Name from column 0 to 1.
        EXPECT_EQ(model.data(model.index(0, model.columnForField(QStringLiteral("Name")))).toString(),
                  QStringLiteral("Schäfer"));
        // a field's column by any spelling of its name
        EXPECT_EQ(model.columnForField(QStringLiteral("NAME")), model.columnForField(QStringLiteral("Name")));
        // Upper and lower case don't matter, but the name must be complete; an unknown one gives
        // -1.
        EXPECT_EQ(model.columnForField(QStringLiteral("Nam")), -1);
    }
    // Closed and opened again under controls held back: one replace, no reset, then the rows.
    auto t = table();
    DatasetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy replaced(&model, &DatasetModel::rowsReplaced);
    // The fields of this table were added by hand and outlast close, so the columns at
    // enableControls match those before it and the rows are merely replaced.
    t->disableControls();
    t->close();
    EXPECT_EQ(model.rowCount(), 0); // held back: the views see no rows, as within a reset
    t->open();
    t->loadRows({{7, QStringLiteral("Neu"), true, 1.7}});
    t->enableControls();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Neu"));
}

TEST_F(ModelTest, EditsInTheGridReachTheDatabase)
{
    dbtest::TestDatabase tdb(dbtest::Backend::SQLite);
    QString reason;
    ASSERT_TRUE(tdb.open(&reason));
    // NOT NULL makes Bezeichnung the required text that the post further down depends on.
    ASSERT_TRUE(tdb.conn.execute(QStringLiteral("CREATE TABLE K_Religion (ID INTEGER PRIMARY KEY, "
                                                "Bezeichnung VARCHAR(30) NOT NULL, Sichtbar CHAR(1))")));
    ASSERT_TRUE(tdb.conn.execute(
        QStringLiteral("INSERT INTO K_Religion VALUES (1, 'evangelisch', '+'), (2, 'katholisch', '+')")));
    // Query and model hold pointers to what is declared before them. Locals are destroyed in
    // reverse order, so the model goes before the query and the query before the connection.
    Query q(&tdb.conn);
    q.setSql(QStringLiteral("SELECT * FROM K_Religion ORDER BY ID"));
    ASSERT_TRUE(q.open());
    DatasetModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_TRUE(model.setData(model.index(1, model.columnForField(QStringLiteral("Bezeichnung"))),
                              QStringLiteral("römisch-katholisch")));
    // An empty required text is refused by the post, and the row keeps what was typed.
    ASSERT_TRUE(
        model.setData(model.index(0, model.columnForField(QStringLiteral("Bezeichnung"))), QString()));
    // Moving on to row 0 posted the edit of row 1, so the query already has the new text for ID 2.
    EXPECT_EQ(q.lookup(QStringLiteral("ID"), 2, QStringLiteral("Bezeichnung")).toString(),
              QStringLiteral("römisch-katholisch"));
    // The empty text was accepted by setData and is refused only here. The data set stays in Edit,
    // so the user can correct the entry or give it up.
    EXPECT_FALSE(model.submit());
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(q.state(), DatasetState::Edit);
    model.revert();
    // Read straight from the database and not from the query's rows: the posted edit of ID 2
    // arrived, while the refused one left ID 1 as it was.
    EXPECT_EQ(tdb.conn.scalar(QStringLiteral("SELECT Bezeichnung FROM K_Religion WHERE ID=2")).toString(),
              QStringLiteral("römisch-katholisch"));
    EXPECT_EQ(tdb.conn.scalar(QStringLiteral("SELECT Bezeichnung FROM K_Religion WHERE ID=1")).toString(),
              QStringLiteral("evangelisch"));
}

// A query without fields of its own makes new ones from each result: whoever set flags or titles on
// the old ones hears of the new through a reset, even when a new field takes an old one's address.
TEST_F(ModelTest, AQueryWhoseFieldsComeFromTheResultResetsOnEveryReopen)
{
    dbtest::TestDatabase tdb(dbtest::Backend::SQLite);
    QString reason;
    ASSERT_TRUE(tdb.open(&reason));
    ASSERT_TRUE(tdb.conn.execute(QStringLiteral("CREATE TABLE K_Ort (ID INTEGER PRIMARY KEY, PLZ VARCHAR(10))")));
    ASSERT_TRUE(tdb.conn.execute(QStringLiteral("INSERT INTO K_Ort VALUES (1, '33602'), (2, '48143')")));
    Query q(&tdb.conn);
    q.setSql(QStringLiteral("SELECT * FROM K_Ort ORDER BY ID"));
    ASSERT_TRUE(q.open());
    DatasetModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy replaced(&model, &DatasetModel::rowsReplaced);
    // Close and open are held back together, so that the model gets one notice for both at
    // enableControls.
    q.disableControls();
    q.close();
    ASSERT_TRUE(q.open());
    q.enableControls();
    // The columns have the same names as before, yet this is a reset, unlike the reopened table
    // with lasting fields in the test above.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, model.columnForField(QStringLiteral("PLZ")))).toString(),
              QStringLiteral("48143"));
    // Sorting the rows keeps the fields: rows replaced.
    ASSERT_TRUE(q.setSortOrder(QStringLiteral("PLZ DESC")));
    // Still the one reset from the reopening; the sort added none.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(replaced.count(), 1);
    // Descending by PLZ, 48143 moves from row 1 to row 0.
    EXPECT_EQ(model.data(model.index(0, model.columnForField(QStringLiteral("PLZ")))).toString(),
              QStringLiteral("48143"));
}

} // namespace
