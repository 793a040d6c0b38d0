/*
 * Keeps one transaction open from the removal of the hanging rows to the row's own delete. Oeffnen
 * starts it, Schliessen commits it, and Verwerfen destroys it uncommitted, which takes the changes
 * back. A zero timer does the same when neither call follows.
 */
#include "core/tableobjects/loeschklammer.h"

#include <QCoreApplication>
#include <QTimer>
#include <optional>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"

struct TLoeschKlammer::TOffen
{
    std::optional<db::Transaction> transaktion;
};

void TLoeschKlammer::Oeffnen(db::Connection &connection)
{
    m_offen.reset();
    if (connection.inTransaction())
        return;
    // A fresh holder for each opening lets the timer below tell its own transaction from a later
    // one.
    m_offen = std::make_shared<TOffen>();
    m_offen->transaktion.emplace(connection);
    if (!QCoreApplication::instance())
        return;
    // The timer holds only a weak pointer: after Schliessen, Verwerfen or a new Oeffnen it finds
    // nothing and leaves the next transaction alone.
    std::weak_ptr<TOffen> offen = m_offen;
    QTimer::singleShot(0, QCoreApplication::instance(), [offen] {
        if (std::shared_ptr<TOffen> o = offen.lock())
            o->transaktion.reset();
    });
}

db::Connection *TLoeschKlammer::Oeffnen(db::Query *query, QVariant &id)
{
    Verwerfen();
    db::Connection *c = query ? query->connection() : nullptr;
    const db::Field *f = query ? query->findField(QStringLiteral("ID")) : nullptr;
    if (!c || !f || f->isNull())
        return nullptr;
    id = f->value();
    Oeffnen(*c);
    return c;
}

bool TLoeschKlammer::Schliessen()
{
    // Moving the holder out leaves the clamp empty whether or not the commit succeeds.
    std::shared_ptr<TOffen> o = std::move(m_offen);
    if (!o || !o->transaktion)
        return true;
    const bool ok = o->transaktion->commit();
    o->transaktion.reset();
    return ok;
}

void TLoeschKlammer::Verwerfen()
{
    m_offen.reset();
}
