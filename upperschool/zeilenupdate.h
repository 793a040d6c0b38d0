#pragma once

// Changes of several rows of one table by ID, written as one UPDATE: each column becomes a CASE over
// the IDs that change it, so that a student's subject rows cost one round trip instead of one per
// row. Table and column names come from the caller's fixed lists only; every value is bound.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

namespace upperschool {

class TZeilenUpdate
{
public:
    explicit TZeilenUpdate(const QString &tabelle) : m_tabelle(tabelle) {}

    void setze(qint64 id, const QString &spalte, const QVariant &wert);
    bool leer() const { return m_ids.isEmpty(); }
    // Runs the statements (more than one only for very many values) through ausfuehren;
    // false at the first that fails. Empty afterwards.
    bool schreiben(const std::function<bool(const QString &sql, const QVariantList &werte)> &ausfuehren);

private:
    struct Aenderung
    {
        qint64 id;
        QVariant wert;
    };
    QString m_tabelle;
    QList<qint64> m_ids;
    // column -> changes in the order set; a std::map keeps the statement text stable
    std::map<QString, QList<Aenderung>> m_spalten;
};

} // namespace upperschool
