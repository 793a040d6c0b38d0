/*
 * Reads the visible grade levels from the database into a list and answers lookups by ID from that
 * list, without further queries. The start module creates the global instance and frees it again.
 * In between, Connection must be set before setSchulnr, which fills the list; until then a lookup
 * gives an empty text.
 */
#include "exports/platform/jahrgangverwalter.h"

#include <memory>

#include "core/db/connection.h"
#include "core/util/startmodules.h"
#include "masterdata/jahrgangtester.h"

namespace jahrgangverwalter_detail {

std::unique_ptr<TJahrgangVerwalter> &instanz()
{
    // A static inside a function is made at the first call, so it does not depend on the order in
    // which global objects are initialised.
    static std::unique_ptr<TJahrgangVerwalter> v;
    return v;
}

} // namespace jahrgangverwalter_detail

bool TJahrgangVerwalter::setSchulnr(int schulnr, QString *fehler)
{
    // The number is only remembered; the query does not filter by it. The old records go first, so
    // a failed read leaves an empty cache and no stale one. Without a connection the result is
    // false and *fehler stays untouched.
    m_schulnr = schulnr;
    m_records.clear();
    if (!Connection)
        return false;
    db::ResultSet rs;
    if (!Connection->select(
            QStringLiteral("select ID, InternKrz, ASDJahrgang, FolgeJahrgang_ID, SGL, SekStufe, "
                           "Sortierung from EigeneSchule_Jahrgaenge where Sichtbar=? and "
                           "ASDJahrgang<>? order by Sortierung"),
            rs, {QStringLiteral("+"), QStringLiteral("EP")})) {
        if (fehler)
            *fehler = Connection->lastErrorText();
        return false;
    }
    m_records.reserve(rs.rows.size());
    for (const QVariantList &r : std::as_const(rs.rows)) {
        TJahrgangRecord j;
        j.Jahrgang_ID = r.value(0).toInt();
        j.InternKrz = r.value(1).toString();
        j.ASDJahrgang = r.value(2).toString();
        // A NULL in the database becomes 0 here.
        j.Folgejahrgang_ID = r.value(3).toInt();
        j.Gliederung = r.value(4).toString();
        j.SekStufe = r.value(5).toString();
        j.Sortierung = r.value(6).toInt();
        m_records.append(j);
    }
    return true;
}

// The pointer leads into m_records and holds only until the next setSchulnr.
const TJahrgangRecord *TJahrgangVerwalter::suchen(int jahrgangID) const
{
    for (const TJahrgangRecord &r : m_records)
        if (r.Jahrgang_ID == jahrgangID)
            return &r;
    return nullptr;
}

QString TJahrgangVerwalter::InternesKuerzel(int jahrgangID) const
{
    const TJahrgangRecord *r = suchen(jahrgangID);
    return r ? r->InternKrz : QString();
}

QString TJahrgangVerwalter::ASDJahrgang(int jahrgangID) const
{
    const TJahrgangRecord *r = suchen(jahrgangID);
    return r ? r->ASDJahrgang : QString();
}

TJahrgangVerwalter *JahrgangVerwalter()
{
    return jahrgangverwalter_detail::instanz().get();
}

void JahrgangVerwalterErzeugen()
{
    // A second call frees the former instance, so pointers fetched earlier become invalid.
    jahrgangverwalter_detail::instanz() = std::make_unique<TJahrgangVerwalter>();
}

void JahrgangVerwalterFreigeben()
{
    jahrgangverwalter_detail::instanz().reset();
    // The grade-level tester of the master data is made on demand and belongs to the same module.
    JahrgangTesterFreigeben();
}

TESSIL_START_MODULE("uJahrgangVerwalter", JahrgangVerwalterErzeugen, JahrgangVerwalterFreigeben);
