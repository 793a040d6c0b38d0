#include "upperschool/zeilenupdate.h"

#include <algorithm>

namespace upperschool {

namespace {

// Well below the 999 parameters an older SQLite takes in one statement.
constexpr int kHoechstensWerte = 800;
// The cases of a column are filled up to a multiple of this with cases that never match (an ID is
// never equal to NULL): a few statement texts then serve every student and stay prepared, where
// each new text costs a prepare (on MariaDB a round trip).
constexpr int kFaelleRaster = 8;

template <typename T> T *spalteIn(std::vector<std::pair<QString, T>> &spalten, const QString &name)
{
    for (auto &[spalte, wert] : spalten)
        if (spalte == name)
            return &wert;
    return nullptr;
}

} // namespace

void TZeilenUpdate::setzeAlle(const QString &spalte, const QVariant &wert)
{
    Q_ASSERT(!m_auswahl.isEmpty()); // without a selection there are no common rows
    if (m_auswahl.isEmpty())
        return;
    if (QVariant *w = spalteIn(m_alle, spalte))
        *w = wert;
    else
        m_alle.emplace_back(spalte, wert);
    // Set after the rows' own values of the column, it replaces them (as two statements in turn would).
    const auto eigene = std::find_if(m_spalten.begin(), m_spalten.end(),
                                     [&spalte](const auto &s) { return s.first == spalte; });
    if (eigene == m_spalten.end())
        return;
    m_spalten.erase(eigene);
    m_ids.removeIf([this](qint64 id) {
        return std::none_of(m_spalten.begin(), m_spalten.end(), [id](const auto &s) {
            return std::any_of(s.second.begin(), s.second.end(), [id](const Aenderung &a) { return a.id == id; });
        });
    });
}

void TZeilenUpdate::setze(qint64 id, const QString &spalte, const QVariant &wert)
{
    if (!m_ids.contains(id))
        m_ids << id;
    QList<Aenderung> *gefunden = spalteIn(m_spalten, spalte);
    QList<Aenderung> &liste = gefunden ? *gefunden : m_spalten.emplace_back(spalte, QList<Aenderung>()).second;
    for (Aenderung &a : liste)
        if (a.id == id) {
            a.wert = wert;
            return;
        }
    liste.append({id, wert});
}

void TZeilenUpdate::verwerfen()
{
    m_ids.clear();
    m_spalten.clear();
    m_alle.clear();
}

void TZeilenUpdate::fall(QString &sql, const QString &spalte, const QList<Aenderung> &liste,
                         const QList<qint64> *ids, QLatin1String sonst, QVariantList &params)
{
    const qsizetype anfang = sql.size();
    sql += spalte;
    sql += QLatin1String("=CASE ID");
    int faelle = 0;
    for (const Aenderung &a : liste)
        if (!ids || ids->contains(a.id)) {
            sql += QLatin1String(" WHEN ? THEN ?");
            params << a.id << a.wert;
            ++faelle;
        }
    if (faelle == 0) {
        sql.truncate(anfang);
        return;
    }
    for (; faelle % kFaelleRaster != 0; ++faelle)
        sql += QLatin1String(" WHEN NULL THEN NULL");
    sql += QLatin1String(" ELSE ");
    if (sonst.isEmpty())
        sql += spalte;
    else
        sql += sonst;
    sql += QLatin1String(" END");
}

bool TZeilenUpdate::schreiben(
    const std::function<bool(const QString &sql, const QVariantList &werte)> &ausfuehren)
{
    bool ok = true;
    if (!m_alle.empty()) {
        int werte = int(m_alle.size()) + 1;
        for (const auto &[spalte, liste] : m_spalten)
            werte += 2 * int(liste.size());
        // Within the limit the rows' own values go along; beyond it they follow by ID below.
        const bool zusammen = werte <= kHoechstensWerte;
        QString sql;
        sql.reserve(64 + 24 * werte);
        QVariantList params;
        params.reserve(werte);
        sql += QLatin1String("UPDATE ");
        sql += m_tabelle;
        sql += QLatin1String(" SET ");
        bool erste = true;
        const auto trennen = [&] {
            if (!erste)
                sql += QLatin1String(", ");
            erste = false;
        };
        for (const auto &[spalte, wert] : m_alle) {
            trennen();
            const QList<Aenderung> *eigene = zusammen ? spalteIn(m_spalten, spalte) : nullptr;
            if (eigene) {
                fall(sql, spalte, *eigene, nullptr, QLatin1String("?"), params);
            } else {
                sql += spalte;
                sql += QLatin1String("=?");
            }
            params << wert;
        }
        if (zusammen)
            for (const auto &[spalte, liste] : m_spalten)
                if (!spalteIn(m_alle, spalte)) {
                    trennen();
                    fall(sql, spalte, liste, nullptr, QLatin1String(), params);
                }
        sql += QLatin1String(" WHERE ");
        sql += m_auswahl;
        sql += QLatin1String("=?");
        params << m_auswahlWert;
        ok = ausfuehren(sql, params);
        m_alle.clear();
        if (zusammen) {
            m_ids.clear();
            m_spalten.clear();
        }
    }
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
        QString sql = QLatin1String("UPDATE ") + m_tabelle + QLatin1String(" SET ");
        QVariantList params;
        for (const auto &[spalte, liste] : m_spalten) {
            const qsizetype vorher = sql.size();
            if (!params.isEmpty())
                sql += QLatin1String(", ");
            const qsizetype anfang = sql.size();
            fall(sql, spalte, liste, &ids, QLatin1String(), params);
            if (sql.size() == anfang)
                sql.truncate(vorher);
        }
        sql += QLatin1String(" WHERE ID IN (");
        for (int i = 0; i < ids.size(); ++i) {
            sql += i == 0 ? QLatin1String("?") : QLatin1String(",?");
            params << ids[i];
        }
        sql += QLatin1Char(')');
        ok = ausfuehren(sql, params);
        for (const qint64 id : std::as_const(ids))
            m_ids.removeOne(id);
    }
    verwerfen();
    return ok;
}

} // namespace upperschool
