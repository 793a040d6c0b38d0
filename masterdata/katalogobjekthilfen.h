#pragma once

// Steps the master-data objects share.

#include <QVariant>
#include <initializer_list>
#include <memory>

class TBasisObjekt;

namespace db {
class Connection;
class Dataset;
class Query;
} // namespace db

namespace masterdata {

// The lookup lists of the data modules that read the data set are refreshed.
void LookupListenAktualisieren(db::Dataset *dataset);

// The transaction of a delete with its child rows: begun before the children go, committed
// after the row's own delete, rolled back when it ends otherwise.
class TLoeschTransaktion
{
public:
    explicit TLoeschTransaktion(db::Connection &connection);
    ~TLoeschTransaktion();
    TLoeschTransaktion(const TLoeschTransaktion &) = delete;
    TLoeschTransaktion &operator=(const TLoeschTransaktion &) = delete;
    bool commit();
    void rollback();

private:
    db::Connection &m_connection;
    bool m_aktiv = false;
};

// Opens the transaction (none inside a caller's transaction, whose part the deletes become);
// false when the query has no connection.
bool TransaktionBeginnen(db::Query *q, std::shared_ptr<TLoeschTransaktion> &transaktion);
// Commits after the row's own delete; when the commit fails the user hears of it and the
// object shows the rows as they are.
void LoeschenAbschliessen(TBasisObjekt &objekt, std::shared_ptr<TLoeschTransaktion> &transaktion);
// When the row's own delete fails the data set calls no further step: the transaction is then
// rolled back as soon as control is back in the event loop (at the latest by the next delete
// or the object's end).
void TransaktionNachLoeschenAbschliessen(const std::shared_ptr<TLoeschTransaktion> &transaktion);
// The first step of a delete with child rows: opens the transaction and runs the statements that
// remove the children, the row's ID bound to each; a failing one is shown and stops the delete
// with nothing changed. The row's own delete and LoeschenAbschliessen follow.
void KinderLoeschen(db::Query *q, std::shared_ptr<TLoeschTransaktion> &transaktion,
                    std::initializer_list<const char *> anweisungen, const QVariant &id);

} // namespace masterdata
