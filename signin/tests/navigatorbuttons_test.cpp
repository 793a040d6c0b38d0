/*
 * Checks which of the six navigator buttons are enabled in which dataset state. The first test
 * calls the plain state-to-flags function with a table. The second binds real widgets and actions
 * to a data source and drives an SQLite query from closed through append, post, edit and remove,
 * reading the enabled flags along the way. Both compare the same six-flag value.
 */
#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/query.h"
#include "signin/navigatorbuttons.h"

namespace {

using Zustand = TNavigatorZustand;

struct Knoepfe
{
    // Widgets and actions mixed: the ribbon has both.
    QPushButton insert, del, edit;
    QAction post, cancel, refresh;

    void binden(TDBNavigatorButtons &nav)
    {
        nav.btnInsert = &insert;
        nav.btnDelete = &del;
        nav.btnEdit = &edit;
        nav.btnPost = &post;
        nav.btnCancel = &cancel;
        nav.btnRefresh = &refresh;
    }
    Zustand zustand() const
    {
        // Filled by position: insert, delete, edit, post, cancel, refresh. The expected rows below
        // use this order too, so a swap here would mix up the checks.
        return {insert.isEnabled(), del.isEnabled(),    edit.isEnabled(),
                post.isEnabled(),   cancel.isEnabled(), refresh.isEnabled()};
    }
};

} // namespace

TEST(NavigatorButtons, StateTable)
{
    using S = db::DatasetState;
    struct Fall
    {
        S state;
        // Matters in Browse: without a row only insert and refresh are on, with one, delete and
        // edit join them.
        bool zeilen;
        Zustand erwartet;
    };
    const Fall faelle[] = {
        {S::Inactive, true, {false, false, false, false, false, false}},
        {S::Browse, false, {true, false, false, false, false, true}},
        {S::Browse, true, {true, true, true, false, false, true}},
        {S::Edit, true, {false, false, false, true, true, false}},
        {S::Insert, false, {false, false, false, true, true, false}},
    };
    for (const Fall &f : faelle) {
        const auto z = NavigatorZustand(f.state, f.zeilen);
        // Has to be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(z.has_value());
        EXPECT_EQ(*z, f.erwartet) << int(f.state) << " " << f.zeilen;
    }
}

TEST(NavigatorButtons, FollowsAQueryOnASQLiteFileBesideOtherListeners)
{
    QTemporaryDir dir;
    db::Connection conn;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = dir.filePath(QStringLiteral("nav.sqlite"));
    p.options.insert(QStringLiteral("create"), true);
    ASSERT_TRUE(conn.open(p)) << conn.lastErrorText().toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE K (ID INTEGER PRIMARY KEY, Name VARCHAR(20))")));

    db::Query q(&conn);
    q.setSql(QStringLiteral("SELECT * FROM K ORDER BY ID"));
    db::DataSource src(&q);
    int andere = 0, andereSignal = 0;
    // Set before the navigator binds, so a binding that replaced this handler would leave its
    // counter behind the signal's.
    src.onStateChange = [&](db::DataSource &) { ++andere; };
    QObject::connect(&src, &db::DataSource::stateChanged, [&] { ++andereSignal; });

    // Declared before nav, which is given pointers to these members, so they are destroyed after
    // it.
    Knoepfe k;
    TDBNavigatorButtons nav;
    k.binden(nav);
    nav.setDatasource(&src);
    EXPECT_EQ(k.zustand(), (Zustand{false, false, false, false, false, false})); // closed

    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    EXPECT_EQ(k.zustand(), (Zustand{true, false, false, false, false, true})); // opens empty
    ASSERT_TRUE(q.append());
    EXPECT_EQ(k.zustand(), (Zustand{false, false, false, true, true, false}));
    q.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Erster"));
    ASSERT_TRUE(q.post()) << q.lastError().toStdString();
    EXPECT_EQ(k.zustand(), (Zustand{true, true, true, false, false, true})); // first row posted
    ASSERT_TRUE(q.edit());
    EXPECT_EQ(k.zustand(), (Zustand{false, false, false, true, true, false}));
    ASSERT_TRUE(q.cancel());
    // The cancelled edit kept the posted row; removing it brings back the flags of the empty
    // table.
    ASSERT_TRUE(q.remove());
    EXPECT_EQ(k.zustand(), (Zustand{true, false, false, false, false, true})); // last row gone

    // The source's own handler and other connections still run.
    EXPECT_GT(andere, 0);
    EXPECT_EQ(andere, andereSignal);

    // Released: the buttons stay as they are.
    nav.setDatasource(nullptr);
    // Insert was on after the removal. A navigator still bound would switch it off here, as in the
    // closed state above.
    q.close();
    EXPECT_TRUE(k.insert.isEnabled());
}
