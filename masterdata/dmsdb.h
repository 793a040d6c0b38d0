#pragma once

// The statistics database (an SQLite file, "StatistikDB.sqlite" in the statistics folder): the
// connection the statistics export writes through, and the plausibility errors that the
// statistics check left in `VW_PLAUSIFEHLER` for the student list and the teacher editor.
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

    // The statistics connection; open only while the file was found.
    db::Connection *conSDB;
    // The errors of one student (kinds "Schueler" and "LeistungsDaten") and of one teacher:
    // parameters SNR (school number) and ID.
    db::Query *qrySDBFehlerS;
    db::Query *qrySDBFehlerL;
    db::DataSource *dsPlausiFehler;

    // The statistics database of the current setting (group or private folder).
    static QString StandInPfad();
    // Opens the file when not connected yet; a missing file leaves the connection closed (the
    // file is never created here). After each connect the column ERLEDIGT is added to the
    // error table (an error, e.g. the column being there already, is ignored).
    bool Verbinden(const QString &pfad = QString());
    bool Verbunden() const;
    // Closes the connection (before the file is replaced, and at the end of a run).
    void Trennen();
    // The error query of a record kind with the ignored codes, each bound.
    void FehlerAbfrageSetzen(bool schueler, const QStringList &ignorieren);
};

// The parsed ignore file: every line one code (the empty line too), each once, in the order of
// first appearance. The codes are only ever bound, so no line can change a statement.
struct TPlausiIgnorierliste
{
    QStringList codes;
};
TPlausiIgnorierliste PlausiIgnorierlisteLesen(const QString &dateiname);

// The record kinds read together with a kind: "Schueler" and "Leistungsdaten" for students,
// the kind alone otherwise.
QStringList PlausiSatzarten(const QString &satzart);
// The file of error codes to ignore for a record kind (students: "LDSSchuelerFehlerIgnorieren.txt",
// every other kind "LDSLehrerFehlerIgnorieren.txt") in the group data folder.
QString PlausiIgnorierDatei(const QString &satzart);

// The IDs of the records of the kind with open errors, comma-separated, without the ignored
// codes; "ERROR" when no complete check has been run (no statistics file or no error table).
// When the ignore file exists, `warnung` gets the message for the user (shown when nullptr) and
// `ignoriert` the codes. The ignore file is the kind's file of the group folder unless given.
QString PlausiFehlerIDsHolen(db::Connection *con, const QString &schulNr, const QString &satzart,
                             QString *warnung = nullptr, const QString &ignorierDatei = QString(),
                             QStringList *ignoriert = nullptr);
// The integer IDs of such a list (anything else is dropped).
QList<qint64> PlausiFehlerIDListe(const QString &ids);
// Deletes the errors of the kinds that are marked as done.
bool ErledigtePlausiFehlerLoeschen(db::Connection *con, const QString &schulNr, const QStringList &satzarten);

extern TDM_SDB *DM_SDB;
TDM_SDB *createDM_SDB();
void freeDM_SDB();
