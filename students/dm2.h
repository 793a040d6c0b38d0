#pragma once

// The student detail data module. For now it holds the queries that the catalogue objects sit
// on (specialisations, certificates, subjects, course kinds, courses, timetables, text files);
// the student detail queries join it later. One instance `DM2`, made and freed by the start-up
// sequence right after DM1; its data sets are found by name through the data-module table.

#include <QObject>

class TDMQuery;

namespace db {
class Connection;
class MemTable;
} // namespace db

class TDM2 : public QObject
{
    Q_OBJECT
public:
    explicit TDM2(db::Connection *connection, QObject *parent = nullptr);
    ~TDM2() override;

    db::Connection *connection() const { return m_connection; }

    TDMQuery *qrySchweRPunkt, *qryZertifikate, *qryEigeneSchule_Faecher, *qryAlleFaecher,
        *qryEigeneSchule_Kursart, *qryKurse, *qryLookupKurse, *qryStdTafel_Fach, *qryStundentafel,
        *qryTextDateien;
    // The general course kinds (filled by the student detail part when it opens).
    db::MemTable *mdKursartAllg;

    const QList<TDMQuery *> &queries() const { return m_queries; }

private:
    db::Connection *m_connection;
    QList<TDMQuery *> m_queries;
};

extern TDM2 *DM2;
// Made by the program start right after DM1, on its connection (or the given one).
TDM2 *createDM2(db::Connection *connection = nullptr);
void freeDM2();
