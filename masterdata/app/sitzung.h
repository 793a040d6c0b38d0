#pragma once

// The program-wide objects a master-data command needs, made over the opened school database in
// the program's start order and freed again in reverse: statement executor, key manager, the
// data modules, the own school and the catalogue objects (the teacher and class objects first),
// and the teacher data module. No user is signed in: rights are the command line's.

#include <QString>

namespace db {
class Connection;
}

class TMasterdataSitzung
{
public:
    explicit TMasterdataSitzung(db::Connection &con);
    ~TMasterdataSitzung();
    TMasterdataSitzung(const TMasterdataSitzung &) = delete;
    TMasterdataSitzung &operator=(const TMasterdataSitzung &) = delete;

    // False with Fehler() when the school or a catalogue could not be read.
    bool Starten();
    const QString &Fehler() const { return m_fehler; }

private:
    db::Connection &m_con;
    QString m_fehler;
    bool m_gestartet = false;
};
