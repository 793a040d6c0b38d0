#pragma once

// The teachers' detail data module: the queries of a teacher's term data and the rows hanging
// off a term row, qualifications, photo and consents; the data sources over them and over the
// server's teacher catalogues; the hour sums of a term row; and three in-memory tables with the
// teaching of one teacher in one term (class teaching, class teaching as extra teacher, course
// teaching) that the teaching dialog edits. One instance `DML`, made by the program start after
// DM2. The current teacher is the current row of the teacher query (DM1's qryLehrer unless set).

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class TDMQuery;

namespace rest {
class TDM_REST;
}

namespace db {
class Connection;
class Dataset;
class DataSource;
class MemTable;
} // namespace db

class TDML : public QObject
{
    Q_OBJECT
public:
    explicit TDML(db::Connection *connection, QObject *parent = nullptr);
    ~TDML() override;

    db::Connection *connection() const { return m_connection; }

    TDMQuery *qryAbschnitte, *qryLehrerMehrleistung, *qryLehrerEntlastung, *qryLehrerAnrechnung,
        *qryLehrerFunktionen, *qryLehrerLehramt, *qryLehrerLehramtLehrbef, *qryLehrerLehramtFachr,
        *qryLehrerFotos, *qryLehrerDatenschutzDaten, *qryLehrerLernplattformDaten, *qryLehrerCredentials,
        *qrySchulFunktionenKat, *qryInitialKW, *qryMehrleistungBer, *qryEntlastungBer, *qryAnrechnungBer,
        *qryEinzelAbschnitt, *qryKlU, *qryKlZU, *qryKursU, *qryZU, *qryCountKurs, *qryCountKursW;
    const QList<TDMQuery *> &queries() const { return m_queries; }

    // Class teaching as subject teacher, as extra teacher, and course teaching.
    db::MemTable *mdKU, *mdKZU, *mdZU;

    // Data source by name ("dsAbschnitte", "dsLehramtKat", ...); nullptr when there is none.
    db::DataSource *dataSource(const QString &name) const;
    QList<db::DataSource *> dataSources() const;

    // A row of the three in-memory tables was posted since the last load or save.
    bool FModified = false;
    // Fill the female course counts while loading courses (the teaching-statistics export).
    bool FFuerUVD = false;

    // The teacher query whose current row is the current teacher; DM1's qryLehrer when unset.
    db::Dataset *lehrerDaten = nullptr;
    // The signed-in user holds a right (fail closed when unset; the program start binds the
    // signed-in user).
    std::function<bool(int right)> hatRecht;

    void TabellenOeffnen();
    void TabellenSchliessen();
    // Refreshes every lookup field of the module that reads the given data set.
    void LookupListenAktualisieren(db::Dataset *lookupDataset);
    // Recomputes the sums and remaining hours of a teacher's term row; teaching hours below 0
    // keep the stored ones. False when the teacher has no row in that term.
    bool StundenSummenBerechnen(qint64 lehrerId, qint64 sjaId, double unterrichtsStd);
    void KlassenUnterrichtHolen(qint64 sjaId, bool mitZusatzkraft);
    void ZusatzUnterrichtHolen(qint64 sjaId);
    void LehrerAfterScroll(db::Dataset &lehrer);
    // Weekly lessons in the school's lesson length of hours in 45-minute units, rounded once
    // (a length of 0 or 45 minutes takes the hours as they are).
    static int Unterrichtseinheiten(double wstd, int dauerMinuten);
    // "UVD.TXT", the teaching distribution of the school statistics, of the current term into the
    // folder: one line per class subject and per course with students of every teacher in the list
    // with Statistik and Sichtbar "+". Nothing is written when a value would break a line (a quote,
    // ";" or line break in a key, or a character Windows-1252 lacks): false with UVDFehler naming
    // the teacher. Lines whose class or subject is unknown are skipped and listed in UVDHinweise.
    bool UVDExpOrt(const QString &ordner);
    QString UVDFehler;
    QStringList UVDHinweise;
    // Extra-teacher teaching counts (the school option "TeamTeaching" unless 0 or 1).
    int UVDTeamTeaching = -1;
    // One step per teacher of the list.
    std::function<void(int position, int anzahl)> OnUVDFortschritt;
    // The teacher's initial password of the grade module: only for a user with right 92, empty
    // otherwise and when there is none.
    QString InitialkennwortZVQ(qint64 lehrerId);

private:
    TDMQuery *query(const char *name, const char *sql);
    void createQueries();
    void createDataSources();
    void createMemTables();
    void bindHandlers();
    void seitenZeilenOeffnen();
    void stundenNachAenderung();
    qint64 aktuellerLehrer() const;
    QVariant lehrerWert(const char *column) const;
    bool darf(int right) const;
    // The school's lesson length, read once per list: it is read afresh from the database, except
    // while an export runs over every teacher (then `m_dauerFest`, read at its start).
    int dauerUnterrichtseinheit() const;
    static double wochenstunden(double lessons, int dauer);
    int kursAnzahl(TDMQuery *&query, bool weiblich, qint64 kursId);
    void klassenZeilen(db::MemTable *table, const QString &sql, const QVariantList &params, bool frueh);

    db::Connection *m_connection;
    QList<TDMQuery *> m_queries;
    QHash<QString, db::DataSource *> m_sources; // lower-case name
    QList<db::DataSource *> m_sourceList;
    void katalogQuellenBinden() const;
    QList<std::pair<db::DataSource *, db::MemTable * rest::TDM_REST::*>> m_katalogQuellen;
    // The row being edited: class and subject (mdKU, mdKZU) and course hours (mdZU).
    QVariant m_kuKlasse, m_kuFach, m_kzuKlasse, m_kzuFach, m_zuWStd;
    int m_dauerFest = 0;
};

extern TDML *DML;
// Made by the program start right after DM2, on DM1's connection (or the given one).
TDML *createDML(db::Connection *connection = nullptr);
void freeDML();
