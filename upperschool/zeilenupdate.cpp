#include "upperschool/zeilenupdate.h"

namespace upperschool {

namespace {

// Well below the 999 parameters an older SQLite takes in one statement.
constexpr int kHoechstensWerte = 800;

} // namespace

void TZeilenUpdate::setze(qint64 id, const QString &spalte, const QVariant &wert)
{
    if (!m_ids.contains(id))
        m_ids << id;
    QList<Aenderung> &liste = m_spalten[spalte];
    for (Aenderung &a : liste)
        if (a.id == id) {
            a.wert = wert;
            return;
        }
    liste.append({id, wert});
}

bool TZeilenUpdate::schreiben(
    const std::function<bool(const QString &sql, const QVariantList &werte)> &ausfuehren)
{
    bool ok = true;
    while (ok && !m_ids.isEmpty()) {
        // The rows of one statement: as many as keep the values under the limit.
        QList<qint64> ids;
        int werte = 0;
        for (const qint64 id : std::as_const(m_ids)) {
            int zeile = 1;
            for (const auto &[spalte, liste] : m_spalten)
                for (const Aenderung &a : liste)
                    zeile += a.id == id ? 2 : 0;
            if (!ids.isEmpty() && werte + zeile > kHoechstensWerte)
                break;
            ids << id;
            werte += zeile;
        }
        QStringList zuweisungen;
        QVariantList params;
        for (const auto &[spalte, liste] : m_spalten) {
            QString fall;
            for (const Aenderung &a : liste)
                if (ids.contains(a.id)) {
                    fall += QStringLiteral(" WHEN ? THEN ?");
                    params << a.id << a.wert;
                }
            if (!fall.isEmpty())
                zuweisungen << QStringLiteral("%1=CASE ID%2 ELSE %1 END").arg(spalte, fall);
        }
        QStringList marken;
        for (const qint64 id : std::as_const(ids)) {
            marken << QStringLiteral("?");
            params << id;
        }
        ok = ausfuehren(
            QStringLiteral("UPDATE %1 SET %2 WHERE ID IN (%3)")
                .arg(m_tabelle, zuweisungen.join(QStringLiteral(", ")), marken.join(QLatin1Char(','))),
            params);
        for (const qint64 id : std::as_const(ids))
            m_ids.removeOne(id);
    }
    m_ids.clear();
    m_spalten.clear();
    return ok;
}

} // namespace upperschool
