#pragma once

// Checks a condition that comes from outside the program (a stored filter, a server
// definition) before the student list runs it: one expression, nothing that changes data,
// reads files or stalls the server, and only tables of the school database.

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace selection {

class TBedingungsPruefer
{
public:
    // schulTabellen: the tables of the school database (case does not matter).
    explicit TBedingungsPruefer(const QStringList &schulTabellen);
    // The tables as the connection reports them.
    static TBedingungsPruefer fuer(db::Connection &connection);

    // The condition (without "WHERE"); false with the reason in *grund.
    bool bedingungPruefen(const QString &bedingung, QString *grund = nullptr) const;
    // A comma-separated table list ("Tabellen" of a stored filter); empty is fine.
    bool tabellenPruefen(const QString &tabellen, QString *grund = nullptr) const;
    bool istSchulTabelle(const QString &name) const;

private:
    QSet<QString> m_tabellen; // lower case
};

} // namespace selection
