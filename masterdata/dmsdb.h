#pragma once

// The statistics database as far as the teacher editor reads it: the plausibility errors that
// the statistics check left in `VW_PLAUSIFEHLER`. The check itself is not run here; an SQLite
// file beside where the statistics database would lie ("StatistikDB.sqlite") stands in for it.
// One instance `DM_SDB`, made by the program start after the teacher data module.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Connection;
class DataSource;
class Query;
} // namespace db

class TDM_SDB : public QObject
{
    Q_OBJECT
public:
    explicit TDM_SDB(QObject *parent = nullptr);
    ~TDM_SDB() override;

    // The statistics connection; open only while a stand-in file was found.
    db::Connection *conSDB;
    // The errors of one teacher: parameters SNR (school number) and ID (teacher).
    db::Query *qrySDBFehlerL;
    db::DataSource *dsPlausiFehler;

    // The stand-in file beside the statistics database of the group (or private) folder.
    static QString StandInPfad(bool privat = false);
    // Opens the file when not connected yet; a missing file leaves the connection closed (the
    // file is never created here).
    bool Verbinden(const QString &pfad = QString());
    bool Verbunden() const;
};

// The parsed ignore file: the codes and the entries that are no codes.
struct TPlausiIgnorierliste
{
    QStringList codes;
    QStringList verworfen;
};
TPlausiIgnorierliste PlausiIgnorierlisteLesen(const QString &dateiname);

// The file of error codes to ignore for a record kind ("Lehrkraft": teachers, else students)
// in the group data folder.
QString PlausiIgnorierDatei(const QString &satzart);

// The IDs of the records of the kind with open errors, comma-separated, without the ignored
// codes; "ERROR" when no complete check has been run (no statistics file or no error table).
// When codes are ignored, `warnung` gets the message for the user (shown when nullptr). The
// ignore file is the kind's file of the group folder unless given.
QString PlausiFehlerIDsHolen(db::Connection *con, const QString &schulNr, const QString &satzart,
                             QString *warnung = nullptr, const QString &ignorierDatei = QString());
// The integer IDs of such a list (anything else is dropped).
QList<qint64> PlausiFehlerIDListe(const QString &ids);
// Deletes the errors of the kinds that are marked as done.
bool ErledigtePlausiFehlerLoeschen(db::Connection *con, const QString &schulNr, const QStringList &satzarten);

extern TDM_SDB *DM_SDB;
TDM_SDB *createDM_SDB();
void freeDM_SDB();
