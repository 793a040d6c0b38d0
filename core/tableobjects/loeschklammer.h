#pragma once

// One delete of a row with the rows that hang on it, as one change: the transaction opens before
// the hanging rows go and commits after the row's own delete. When the row's delete never comes
// (the database or a step of the object refused it), the transaction is rolled back as soon as
// control is back in the event loop, at the latest when the clamp is opened again or goes.

#include <QVariant>
#include <memory>

namespace db {
class Connection;
class Query;
} // namespace db

class TLoeschKlammer
{
public:
    // Inside a transaction of the caller the statements simply join it: nothing is opened.
    void Oeffnen(db::Connection &connection);
    // For the current row of the query: its connection, with the transaction open and the row's
    // ID in id; nullptr (and nothing opened) when the row has no ID or the query no connection.
    db::Connection *Oeffnen(db::Query *query, QVariant &id);
    // After the row's delete; false when the commit failed and nothing was changed.
    bool Schliessen();
    // The hanging rows could not go: everything is taken back now.
    void Verwerfen();

private:
    struct TOffen;
    std::shared_ptr<TOffen> m_offen;
};
