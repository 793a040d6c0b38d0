/*
 * Filters the selected students by permission, runs bound SQL that remembers its first error, and
 * sets up a student object on its own query. Each failing TSql call passes through merke(), so a
 * caller can chain statements and hand back fehler() as its error text. The message is not reset
 * by later successes, so one TSql serves one unit of work.
 */
#include "groups/ops/gruppenhilfen.h"

#include "students/schueler.h"

namespace groups::hilfe {

QList<qint64> Erlaubte(TGruppenAufruf &aufruf, const QList<qint64> &erlaubt)
{
    QList<qint64> ids;
    for (const qint64 id : std::as_const(aufruf.schueler)) {
        if (erlaubt.contains(id))
            ids << id;
        else
            aufruf.lauf.befunde() << QStringLiteral("%1: keine Berechtigung, nicht bearbeitet")
                                         .arg(SchuelerName(aufruf.lauf.connection(), id));
    }
    return ids;
}

QString SchuelerName(db::Connection &c, qint64 schuelerId)
{
    db::ResultSet rs;
    if (c.select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), rs, {schuelerId}) &&
        !rs.rows.isEmpty()) {
        const QString name = rs.rows.at(0).at(0).toString();
        const QString vorname = rs.rows.at(0).at(1).toString();
        return vorname.isEmpty() ? name : name + QStringLiteral(", ") + vorname;
    }
    return QStringLiteral("Schüler %1").arg(schuelerId);
}

bool TSql::merke()
{
    if (m_fehler.isEmpty())
        m_fehler = m_c.lastErrorText();
    // The fallback text keeps fehler() non-empty after a failure; callers take an empty text for
    // success.
    if (m_fehler.isEmpty())
        m_fehler = QStringLiteral("Datenbankfehler");
    return false;
}

bool TSql::exec(const QString &sql, const QVariantList &werte, qint64 *zeilen)
{
    return m_c.execute(sql, werte, zeilen) || merke();
}

bool TSql::rows(const QString &sql, db::ResultSet &rs, const QVariantList &werte)
{
    rs = db::ResultSet();
    return m_c.select(sql, rs, werte) || merke();
}

QVariant TSql::wert(const QString &sql, const QVariantList &werte, bool *ok)
{
    db::ResultSet rs;
    const bool gelesen = rows(sql, rs, werte);
    if (ok)
        *ok = gelesen;
    // No row and a failed query both give an invalid value; only `ok` or fehler() tells them
    // apart.
    if (!gelesen || rs.rows.isEmpty() || rs.rows.at(0).isEmpty())
        return {};
    return rs.rows.at(0).at(0);
}

qint64 TSql::insert(const QString &sql, const QVariantList &werte)
{
    // Kept prepared by the connection: a run inserts once per student.
    qint64 id = 0;
    if (!m_c.execute(sql, werte, nullptr, &id)) {
        merke();
        return 0;
    }
    return id;
}

TSchuelerObjekt::TSchuelerObjekt(db::Connection &c) : query(&c)
{
    query.setSql(QStringLiteral("select * from Schueler where ID=-1"));
    query.setUpdateTable(QStringLiteral("Schueler"));
    // The object holds the address of `query`, which is declared first and therefore outlives it
    // on destruction.
    schueler = std::make_unique<TSchueler>(&query);
    schueler->Automatic = true;
    query.open();
}

// Defined here because the header knows TSchueler only as a forward declaration, and unique_ptr
// needs the full type to delete it.
TSchuelerObjekt::~TSchuelerObjekt() = default;

} // namespace groups::hilfe
