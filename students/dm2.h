#pragma once

// The student detail data module: the queries of the current student's sections, grades,
// remarks, language sequence, language exams and examination rows, the catalogue lookups of the
// student card, absences, assignments, partial grades, tick-box phrases and report-template
// assignment, with their calculated fields, checks and handlers. One instance `DM2`, made and
// freed by the start-up sequence right after DM1; its data sets are found by name through the
// data-module table.

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class TDMQuery;

namespace db {
class Connection;
class Dataset;
class DataSource;
class Field;
class MemTable;
} // namespace db

// Calls into parts above students (main window, section object, subject properties). Unset
// hooks do nothing.
struct TDM2Hooks
{
    // The current student's section object after the section query scrolled.
    std::function<void()> lernabschnittNachScroll;
    // The main window re-adapts the grade grid (grade data source changed in browse state).
    std::function<void()> leistungsDatenAnpassen;
    // The two weightings of a subject for a branch and trade class; false when unknown.
    std::function<bool(qint64 fachId, const QString &gliederung, qint64 fachklasseId, int &ab, int &bb)>
        gewichtungen;
    // The signed-in user's login name; defaults to the signed-in user's.
    std::function<QString()> loginName;
};

class TDM2 : public QObject
{
    Q_OBJECT
public:
    explicit TDM2(db::Connection *connection, QObject *parent = nullptr);
    ~TDM2() override;

    db::Connection *connection() const { return m_connection; }

    // --- sections and grades of the current student
    TDMQuery *qrySchuelerLernabschnitte, *qrySchuelerLeistungen, *qrySchuelerLeistungsBem, *qryStdSumme,
        *qrySchuelerWiederholt, *qrySchuelerKlassenLehrer, *qrySchuelerLaufbahn, *qrySchuelerAbschluesse,
        *qryUebersichtAbschnitt, *qryUebersichtAbschnittBem, *qryFaecherZuAbschnitt_ID;
    // --- examination rows
    TDMQuery *qrySchuelerAbitur, *qrySchuelerAbiFaecher, *qrySchuelerFHR, *qrySchuelerFHRFaecher,
        *qrySchuelerBKAbschluss, *qrySchuelerBKFaecher, *qrySchuelerZP10, *qryAbiSummen,
        *qryAnzahlAbiPruefungen;
    // --- language sequence and language exams
    TDMQuery *qrySchuelerSprachenfolge, *qrySchuelerSP_HSU, *qrySchuelerSP_FSP, *_qrySprachFaecher;
    // --- catalogue lookups of the student card
    TDMQuery *qryEigeneSchule_Faecher, *qryEigeneSchule_Kursart, *qryKursart_Allgemein, *qryLookupFaecher,
        *qryFachDetails, *qryJahrgaenge, *qryKurse, *qryLookupKurse, *qryKursLehrer, *qryKurs_SLD,
        *qryKursLehrer_SLD, *qryStundentafel, *qryStdTafel_Fach, *qrySchweRPunkt, *qryZertifikate,
        *qryFloskeln, *qryFloskelgruppen, *qryTextDateien, *qryAlleFaecher, *qryFaecherEx;
    // --- absences, assignments, partial grades, tick-box phrases, report templates
    TDMQuery *qryFehlStunden, *qryFehlStundenBW, *qrySchuelerZuweisungen, *qryTLzuLeistung, *qryTLLehrer,
        *qrySchuelerAKF_Faecher, *qrySchuelerAKF, *qryZRV;

    // --- memory tables
    db::MemTable *mdKursartAllg, *mtblSchuelerSprachenfolge, *mtblSchuelerSP_FSP, *mtblBelegteFaecher;

    // --- data sources over the module's queries and the server catalogues
    db::DataSource *dsSchuelerLernabschnitte, *dsSchuelerLeistungen, *dsSchuelerLeistungsBem,
        *dsSchuelerSprachenfolge, *dsSchuelerSP_HSU, *dsSchuelerSP_FSP, *dsSchuelerAbitur,
        *dsSchuelerAbiFaecher, *dsSchuelerFHR, *dsSchuelerFHRFaecher, *dsSchuelerBKAbschluss,
        *dsSchuelerBKFaecher, *dsSchuelerZP10, *dsFehlStunden, *dsFehlStundenBW, *dsSchuelerZuweisungen,
        *dsTLzuLeistung, *dsTLLehrer, *dsSchuelerAKF_Faecher, *dsSchuelerAKF, *dsZRV, *dsKursartAllg,
        *dsSchuelerSprachenfolgeMem, *dsSchuelerSP_FSPMem, *dsBelegteFaecher;
    // Over the named tables of the server catalogues (nullptr while there is no TDM_REST).
    db::DataSource *dsNoten, *dsVersVermerke, *dsFachgruppen, *dsPruefOrdnungen, *dsPruefOrd_Optionen,
        *dsPruefOrd_Optionen_Distinct, *dsSPNiveaus, *dsOvrakSprachfaecherSprachenfolge;

    const QList<TDMQuery *> &queries() const { return m_queries; }
    // Data source by name ("dsSchuelerLeistungen", "dsNoten", ...); nullptr when there is none.
    db::DataSource *dataSource(const QString &name) const;

    TDM2Hooks hooks;

    // --- operations
    // Every lookup field of the module that reads `lu_ds` re-reads its list.
    void LookupListenAktualisieren(db::Dataset *lu_ds);
    // Called once after sign-in: the user sees real sections and his own projection sections.
    void LernAbschnittSQL(int UserID);
    // The Abitur grid's check before a value of an exam column of the current Abitur subject row.
    bool AbiFachPruefen(db::Field *fld, const QString &AbiFaecher, const QString &defval,
                        const QString &sval);
    // True when exactly four of the subjects 1 to 4 have an exam result; else the error message.
    bool AbiPruefungenVollstaendig(qint64 Schueler_ID);
    // True when the signed-in user's teacher leads the course or is one of its further teachers.
    bool InKursLehrerListe(qint64 Kurs_ID);

    // The section text of a section row ("2023/24, 1. Halbjahr, Jg. 05, Kl. 5a (vor Wechsel)").
    static QString SemesterBezText(int jahr, int abschnitt, const QString &abschnittBez,
                                   const QString &jahrgang, const QString &klasse, int wechselNr,
                                   int hochrechnung, const QString &schulform);
    // "2023/24" for 2023.
    static QString JahrText(int jahr);
    // Absence hours of a lesson range: |bis - von| + 1.
    static int FehlStdAusStunden(int vonStd, int bisStd);
    // The subjects' group colour from the server's catalogue; the data module may be made before
    // that catalogue, so the session binds it once both exist. Does nothing when bound already.
    void FachFarbeAnbinden();

private:
    void createQueries();
    void createFields();
    void createMemTables();
    void createDataSources();
    void bindSectionHandlers();
    void bindExamHandlers();
    void bindAbsenceHandlers();
    void bindCourseKindHandlers();
    db::DataSource *addSource(const QString &name, db::Dataset *dataset);
    void KursartAllgFuellen();
    void FHRStatementsSetzen();

    db::Connection *m_connection;
    QList<TDMQuery *> m_queries;
    QHash<QString, db::DataSource *> m_sources; // lower-case name
    bool m_fehlStdNeu = false;
    bool m_tlNeu = false;
    bool m_fuelltKursartAllg = false;
};

// The subject-property service lives above students; it registers its weightings here and
// every DM2 made afterwards takes them as its `gewichtungen` hook.
using TDM2Gewichtungen =
    std::function<bool(qint64 fachId, const QString &gliederung, qint64 fachklasseId, int &ab, int &bb)>;
void DM2GewichtungenRegistrieren(TDM2Gewichtungen quelle);

extern TDM2 *DM2;
// Made by the program start right after DM1, on its connection (or the given one).
TDM2 *createDM2(db::Connection *connection = nullptr);
void freeDM2();
