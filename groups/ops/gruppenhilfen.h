#pragma once

// Small helpers the group operations share: the permitted students in selection order (the
// others named in the findings), bound statements that leave the database's message, and the
// student's display name for the message list.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "groups/gruppenoperationen.h"

class TSchueler;

namespace groups::hilfe {

// The selected students that are in `erlaubt`, in selection order; each other one goes into the
// findings as skipped.
QList<qint64> Erlaubte(TGruppenAufruf &aufruf, const QList<qint64> &erlaubt);

// "Name, Vorname" of the student, or "Schüler <id>".
QString SchuelerName(db::Connection &c, qint64 schuelerId);

// A statement or query with bound values; the first failure's message stays in `fehler`.
class TSql
{
public:
    explicit TSql(db::Connection &c) : m_c(c) {}
    bool exec(const QString &sql, const QVariantList &werte = {}, qint64 *zeilen = nullptr);
    bool rows(const QString &sql, db::ResultSet &rs, const QVariantList &werte = {});
    // The first column of the first row; invalid for no row (ok stays true) or an error.
    QVariant wert(const QString &sql, const QVariantList &werte = {}, bool *ok = nullptr);
    // The key the insert gave.
    qint64 insert(const QString &sql, const QVariantList &werte);
    const QString &fehler() const { return m_fehler; }
    db::Connection &con() { return m_c; }

private:
    bool merke();
    db::Connection &m_c;
    QString m_fehler;
};

// A student object on its own query: the record operations of students/ stand on it.
struct TSchuelerObjekt
{
    explicit TSchuelerObjekt(db::Connection &c);
    ~TSchuelerObjekt();
    db::Query query;
    std::unique_ptr<TSchueler> schueler;
};

// '+'/'-' of a flag column.
inline QString Flag(bool an)
{
    return an ? QStringLiteral("+") : QStringLiteral("-");
}

} // namespace groups::hilfe
