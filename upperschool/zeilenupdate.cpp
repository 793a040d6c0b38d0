#include "upperschool/zeilenupdate.h"

namespace upperschool {

namespace {

// Well below the 999 parameters an older SQLite takes in one statement.
constexpr int kHoechstensWerte = 800;

} // namespace

void TZeilenUpdate::setzeAlle(const QString &spalte, const QVariant &wert)
{
    Q_ASSERT(!m_auswahl.isEmpty()); // without a selection there are no common rows
    if (!m_auswahl.isEmpty())
        m_alle[spalte] = wert;
}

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

void TZeilenUpdate::verwerfen()
{
    m_ids.clear();
    m_spalten.clear();
    m_alle.clear();
}

QString TZeilenUpdate::fall(const QString &spalte, const QList<Aenderung> &liste, const QList<qint64> *ids,
                            const QString &sonst, QVariantList &params)
{
    QString faelle;
    for (const Aenderung &a : liste)
        if (!ids || ids->contains(a.id)) {
            faelle += QStringLiteral(" WHEN ? THEN ?");
            params << a.id << a.wert;
        }
    return faelle.isEmpty() ? QString() : QStringLiteral("%1=CASE ID%2 ELSE %3 END").arg(spalte, faelle, sonst);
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
        QStringList zuweisungen;
        QVariantList params;
        std::map<QString, QString> saetze;
        for (const auto &[spalte, wert] : m_alle) {
            QString satz;
            const auto eigene = m_spalten.find(spalte);
            if (zusammen && eigene != m_spalten.end())
                satz = fall(spalte, eigene->second, nullptr, QStringLiteral("?"), params);
            else
                satz = spalte + QStringLiteral("=?");
            params << wert;
            zuweisungen << satz;
        }
        if (zusammen)
            for (const auto &[spalte, liste] : m_spalten)
                if (!m_alle.count(spalte))
                    zuweisungen << fall(spalte, liste, nullptr, spalte, params);
        params << m_auswahlWert;
        ok = ausfuehren(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                            .arg(m_tabelle, zuweisungen.join(QStringLiteral(", ")), m_auswahl),
                        params);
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
        QStringList zuweisungen;
        QVariantList params;
        for (const auto &[spalte, liste] : m_spalten) {
            const QString satz = fall(spalte, liste, &ids, spalte, params);
            if (!satz.isEmpty())
                zuweisungen << satz;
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
    verwerfen();
    return ok;
}

} // namespace upperschool
