/*
 * Runs the data set pipeline and the callback pipeline over the same three rows and expects the
 * same walk from both. Sources owns the database, the query and the factory for either kind; the
 * data set pipelines share its one query, so it has to outlive them and they are used one after
 * another. The first test records hook calls as strings while it goes to the first record twice,
 * and compares the whole list. The second looks at the query itself to see whether the pipeline
 * opened and closed it.
 */
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "platform/report/pipeline.h"

using namespace report;

namespace {

// The IDs run from 1 without gaps, so ID <= n picks the first n rows, the same ones the callback
// reaches with records 0 to n - 1.
const QList<QVariantList> kRows = {
    {1, QStringLiteral("Ährens")}, {2, QStringLiteral("Brandt")}, {3, QStringLiteral("Cramer")}};

// One school file with the rows, and a pipeline of each kind over them.
struct Sources
{
    // Members are destroyed in reverse order: the query before its connection, and the connection
    // before the directory holding the database file.
    QTemporaryDir dir;
    db::Connection conn;
    std::unique_ptr<db::Query> query;

    Sources()
    {
        db::ConnectionParams params;
        params.kind = db::DriverKind::SQLite;
        params.database = dir.filePath(QStringLiteral("schule.sqlite"));
        params.options.insert(QStringLiteral("create"), true);
        EXPECT_TRUE(conn.open(params)) << conn.lastErrorText().toStdString();
        EXPECT_TRUE(
            conn.execute(QStringLiteral("CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Name TEXT)")));
        for (const QVariantList &row : kRows)
            EXPECT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (?, ?)"), row));
        query = std::make_unique<db::Query>(&conn);
        query->setSql(QStringLiteral("SELECT ID, Name FROM Schueler WHERE ID <= :Bis ORDER BY ID"));
    }

    std::unique_ptr<Pipeline> make(bool dataset, int rows)
    {
        if (dataset) {
            // The query may still be active from an earlier pipeline, for example one with
            // closeDataSource off; it is closed before the parameter changes.
            query->close();
            query->setParam(QStringLiteral("Bis"), rows);
            return std::make_unique<DatasetPipeline>(QStringLiteral("Schueler"), QStringLiteral("plSchueler"),
                                                     query.get());
        }
        return std::make_unique<CallbackPipeline>(
            QStringLiteral("Schueler"), QStringLiteral("plSchueler"), QStringList{"ID", "Name"},
            [rows] { return rows; },
            [](int record, const QString &field) {
                // This lookup is case-sensitive, so value("NAME") finds column 1 only when the
                // pipeline passes on the spelling from its field list. A name outside the two
                // columns, such as Klasse, gives -1 and an invalid value.
                const int column = QStringList{"ID", "Name"}.indexOf(field);
                return column < 0 ? QVariant() : kRows[record][column];
            });
    }
};

} // namespace

TEST(Pipeline, BothKindsWalkAlikeWithTheirEvents)
{
    Sources sources;
    struct Case
    {
        bool dataset;
        int rows;
        // Empty means the source's own fields. With ID and Klasse fixed, Name is out of reach and
        // reads as an empty text, although the query delivers it.
        QStringList fixed;
        QStringList names; // what value("NAME") gives per record
        QStringList fields;
    } cases[] = {
        {true, 3, {}, {"Ährens", "Brandt", "Cramer"}, {"ID", "Name"}},
        {false, 3, {}, {"Ährens", "Brandt", "Cramer"}, {"ID", "Name"}},
        {true, 0, {}, {}, {"ID", "Name"}},
        {false, 0, {}, {}, {"ID", "Name"}},
        // Fixed fields: the field list of the pipeline, whatever the source brings.
        {true, 2, {"ID", "Klasse"}, {"", ""}, {"ID", "Klasse"}},
        {false, 2, {"Name", "Klasse"}, {"Ährens", "Brandt"}, {"Name", "Klasse"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.dataset ? "data set " : "callback ") << c.rows << " "
                                        << c.fixed.join(',').toStdString());
        auto p = sources.make(c.dataset, c.rows);
        p->setFixedFields(c.fixed);
        QStringList events;
        p->onAfterOpen = [&](Pipeline &) { events << QStringLiteral("open"); };
        p->onAfterClose = [&](Pipeline &) { events << QStringLiteral("close"); };
        p->onRecordPositionChange = [&](Pipeline &pl) {
            events << QStringLiteral("move:%1").arg(pl.value(QStringLiteral("id")).toString());
        };
        EXPECT_EQ(p->userName(), QStringLiteral("Schueler"));
        EXPECT_EQ(p->componentName(), QStringLiteral("plSchueler"));
        // first() succeeds on an empty source too; eof() then ends the loop at once.
        ASSERT_TRUE(p->first());
        EXPECT_EQ(p->fields(), c.fields);
        QStringList names;
        while (!p->eof()) {
            names.append(p->value(QStringLiteral("NAME")).toString());
            EXPECT_FALSE(p->value(QStringLiteral("Klasse")).isValid());
            p->next();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(p->next());
        EXPECT_FALSE(p->value(QStringLiteral("Name")).isValid()); // behind the last record
        // Read again from the first record, as a subreport is for each master.
        ASSERT_TRUE(p->first());
        EXPECT_EQ(p->isEmpty(), c.rows == 0);
        p->close();
        QStringList expected{QStringLiteral("open")};
        // The move hook asks for id; when the fixed list leaves ID out, it records a bare "move:".
        const bool idVisible = c.fixed.isEmpty() || c.fixed.contains(QStringLiteral("ID"));
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass only calls first(), so it adds one move at most: 3 rows give open,
            // move:1, move:2, move:3, move:1, close, and 0 rows give just open and close.
            for (int i = 1; i <= (pass == 0 ? c.rows : std::min(c.rows, 1)); ++i)
                expected << QStringLiteral("move:%1").arg(idVisible ? QString::number(i) : QString());
        }
        expected << QStringLiteral("close");
        EXPECT_EQ(events, expected);
    }
}

TEST(Pipeline, OpeningAndClosingTheDataSetFollowTheFlags)
{
    Sources sources;
    struct Case
    {
        bool openSource, closeSource;
        bool opens;
        // State of the query, not of the pipeline: with closeDataSource off it stays active after
        // the pipeline has closed.
        bool activeAfterClose;
    } cases[] = {{true, false, true, true}, {true, true, true, false}, {false, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.openSource << c.closeSource);
        auto p = sources.make(true, 3);
        p->openDataSource = c.openSource;
        p->closeDataSource = c.closeSource;
        ASSERT_FALSE(sources.query->isActive());
        EXPECT_EQ(p->open(), c.opens);
        EXPECT_EQ(p->isOpen(), c.opens);
        EXPECT_EQ(p->isEmpty(), !c.opens);
        p->close();
        EXPECT_FALSE(p->isOpen());
        EXPECT_EQ(sources.query->isActive(), c.activeAfterClose);
    }
    // A data set the program opened itself is used as it stands.
    auto p = sources.make(true, 2);
    // make() closes the query and sets its parameter, so the program's own open() has to come
    // after it.
    ASSERT_TRUE(sources.query->open());
    p->openDataSource = false;
    ASSERT_TRUE(p->first());
    EXPECT_EQ(p->value(QStringLiteral("Name")).toString(), QStringLiteral("Ährens"));
}
