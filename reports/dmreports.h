#pragma once

// The report data module: the queries and data sources that report templates draw from, on
// the read-only report session. Scroll handlers and later topics fill the detail queries
// through the named SQL store; this class holds the state, the main student and guardian
// queries, the register of active data sets, navigation, the standard forms and the options.

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "reports/sqlholder.h"

namespace reports {
class Nachschlagen;
struct TDatensatzFilterSpeicher;
} // namespace reports

namespace db {
class Connection;
class Dataset;
class DataSource;
class MemTable;
class Query;
} // namespace db

class TdmPipelines;
class TFachEigenschaften;
namespace report {
class Pipeline;
}
namespace reports {
class TZusatzReportdaten;
} // namespace reports
class TJsonPipelineHandler;

enum TMainPipeline { mplSchueler, mplErzieher, mplLehrer, mplKlassen, mplKurse, mplSonstige };
enum TSchuelerMenge { smEinzel, smMarkiert, smGruppe };

class TdmReports : public QObject
{
    Q_OBJECT
public:
    // connection: the read-only report session; writeConnection: the school connection for
    // the standard-form columns (the one table the module writes).
    explicit TdmReports(db::Connection *connection = nullptr, db::Connection *writeConnection = nullptr,
                        QObject *parent = nullptr);
    ~TdmReports() override;

    TTessilSQLHolder &ReportSQLHolder() { return *m_holder; }

    db::Connection *Connection() const { return FConnection; }
    void SetConnection(db::Connection *connection);
    void SetWriteConnection(db::Connection *connection) { FWriteConnection = connection; }
    bool Initialisieren();
    void CheckQueries();
    // Closes and opens every open query; a failing one is reported and the rest go on.
    void ReQueryAll();
    // Every closed query that is not on Connection gets it.
    void SetAllesZentral(bool on);
    bool AllesZentral() const { return FAllesZentral; }

    // The module's queries and data sources by name (any case); nullptr when unknown.
    db::Query *QueryByName(const QString &name) const;
    db::DataSource *DataSourceByName(const QString &name) const;
    QStringList QueryNames() const;
    db::MemTable *MemTableByName(const QString &name) const;
    db::Query *qrySchueler() const { return QueryByName(QStringLiteral("qrySchueler")); }
    db::Query *qrySchErzAdr() const { return QueryByName(QStringLiteral("qrySchErzAdr")); }

    // Main student query.
    QString UserSQLText() const { return FUsersQLText; }
    void SetUserSQLText(const QString &sql);
    // The values of the "?" of UserSQLText in order (the main window's list binds its values);
    // every statement built from it binds them again.
    QVariantList UserSQLValues() const { return FUserSQLValues; }
    void SetUserSQLValues(const QVariantList &values) { FUserSQLValues = values; }
    QString SchuelerIDSQLText() const { return FSchuelerIDSQLText; }
    TMainPipeline MainPipeline() const { return FMainPipeline; }
    void SetMainPipeline(TMainPipeline p) { FMainPipeline = p; }
    bool SchuelerAbfrageDefinieren(TSchuelerMenge menge);
    bool AbfrageAufAktuellenSchueler(int schuelerId);
    // ids: comma list; empty: the marked students of the main window.
    bool AbfrageAufMarkierteSchueler(const QString &schuelerIds);
    bool AbfrageAufAuswahl();
    // Opens qrySchueler when closed and moves to the student; false (with a message) when absent.
    bool DatensatzZeigeRPositionieren(int schuelerId);
    // Installed by the program: the current student of the central data module and the
    // marked students of the main window (the current one when none are marked).
    std::function<int()> CurrentStudentId;
    std::function<QList<int>()> MarkedStudentIds;
    // The provider's adjustment of a student-list statement to the database kind.
    std::function<QString(const QString &sql, db::Dataset *dataset)> AdjustStudentSql;

    // Register of active data sets.
    void DatasetOeffnen(db::Dataset *dataSet);
    bool IsActiveDataset(db::Dataset *dataSet) const;
    void CloseActiveDatasets();
    QStringList &ActiveDatasets() { return FActiveDatasets; }
    // Subject-group tables of the certificates by name ("md" + group name, any case); the
    // certificate topic creates and fills them.
    void FachgruppenTabelleSetzen(const QString &name, db::MemTable *table);
    db::MemTable *FachgruppenTabelle(const QString &name) const;
    // Appends a placeholder subject row to the table of that name, when there is one.
    bool FachgruppenPlatzhalterAnfuegen(const QString &tabelle, const QString &gruppenText,
                                        const QString &zeugnisName, const QString &unbenutzt = {});
    // Registers the subject-group tables of the certificates without opening anything.
    void ZeugnisDatenquellenOeffnen();

    // Navigation.
    bool GeheZuDatensatz(db::Dataset *dataSet, int moveby);
    bool LocateRecord(db::Dataset *dataSet, const QString &feld, const QString &wert);
    int RecordsInDataset(db::Dataset *dataSet);

    // Standard forms (columns of Tessil_Verwaltung).
    QString StandardStammblatt() { return standardForm(QStringLiteral("Stammblatt")); }
    QString StandardBescheinigung() { return standardForm(QStringLiteral("Bescheinigung")); }
    QString StandardAnmeldebogen() { return standardForm(QStringLiteral("Anmeldebogen")); }
    bool SetStandardStammblatt(const QString &v) { return setStandardForm(QStringLiteral("Stammblatt"), v); }
    bool SetStandardBescheinigung(const QString &v)
    {
        return setStandardForm(QStringLiteral("Bescheinigung"), v);
    }
    bool SetStandardAnmeldebogen(const QString &v)
    {
        return setStandardForm(QStringLiteral("Anmeldebogen"), v);
    }

    // Current term.
    int SJA_ID_Aktuell() const { return FSJA_ID_Aktuell; }
    void SetSJA_ID_Aktuell(int id) { FSJA_ID_Aktuell = id; }
    int AktuellesSchuljahr();
    int AktuellerAbschnitt();
    int AnzAbschnitte() const { return 2; }
    bool DesignerActive() const { return m_tag > 0; }
    void SetDesignerActive(bool on);
    QString GuIDSFE;
    bool ExplorerIstGestArtet = false;
    QDate FehlzeitenDatum;
    int LernplattformID = 0;
    db::Query *QryRO() const { return FQryRO.get(); }
    QStringList &ZentralTabellen() { return FZentralTabellen; }
    QStringList &MischTabellen() { return FMischTabellen; }
    QString Schulform() const { return FSchulform; }
    bool IstBK() const { return FIstBK; }
    int Schuelerzahl() const { return FSchuelerzahl; }
    int Klassenzahl() const { return FKlassenzahl; }
    int Lehrerzahl() const { return FLehrerzahl; }

    // Options and filters.
    bool Abitur() const { return FAbitur; }
    void SetAbitur(bool on);
    bool BKAbschluss() const { return FBKAbschluss; }
    void SetBKAbschluss(bool on);
    bool Uebersicht() const { return FUebersicht; }
    // Overview on or off; with it on, the student query goes to the student to print.
    void SetUebersicht(bool on);
    bool MitLernAbschnitten() const { return FMitLernAbschnitten; }
    void SetMitLernAbschnitten(bool on) { FMitLernAbschnitten = on; }
    bool NurFaecherMitAufsZeugnisFlag() const { return FNurFaecherMitAufsZeugnisFlag; }
    void SetNurFaecherMitAufsZeugnisFlag(bool on) { FNurFaecherMitAufsZeugnisFlag = on; }
    QString KursSchuelerFaecherListe() const { return FKursSchuelerFaecherListe; }
    void SetKursSchuelerFaecherListe(const QString &v)
    {
        FKursSchuelerFaecherListe = v;
        m_gemeldeteFaecherListe.clear();
    }
    int UebersichtFilterAuFKlassen_ID() const { return FUebersichtFilterAuFKlassen_ID; }
    // The all-subjects list that depends on it is reloaded by the overview code when it is there.
    void SetUebersichtFilterAuFKlassen_ID(int id);
    std::function<void()> OnUebersichtKlasseGeaendert;
    // Subjects of the overviews matching the pattern: comma list of subject IDs and
    // "FachKrz=Lehrer" entries separated by ";".
    void UebersichtsFaecherErmitteln(const QString &muster, QString &fachIds, QString &fachLehrer);
    void OptionenZuruecksetzen();
    void AbschnittsAbfragenDefinieren();
    bool NurGeWerteteAbschnitte() const { return FNurGeWerteteAbschnitte; }
    void SetNurGeWerteteAbschnitte(bool on);
    bool NurErzieherMitAnSchreiben() const { return FNurErzieherMitAnSchreiben; }
    void SetNurErzieherMitAnSchreiben(bool on);
    QString KursartFilter() const { return FKursartFilter; }
    // False (with a message) for an item that is not letters and digits; nothing changes then.
    bool SetKursartFilter(const QString &value);
    QString KursartFilterListe() const { return FKursartFilterListe; }
    bool KursartFilterAusschliessen() const { return FKursartFilterAusschliessen; }
    QString FachDiskriminator() const { return FFachDiskriminator; }
    void SetFachDiskriminator(const QString &mode) { FFachDiskriminator = mode.toUpper(); }
    bool KursBezIgnorieren() const { return FKursBezIgnorieren; }
    void SetKursBezIgnorieren(bool on);
    // Course designation of the current row of qrySchuelerUebersicht for course kind k.
    QString KursBezeichnungNachModus(const QString &kursart) const;
    void FachIDFilterlisteErsTellen(const QString &fKrzLst);
    QString FachIDSFilterliste() const { return FFachIDSFilterliste; }
    void SchuelerAdressenAufAdressartFiltern(const QString &adrArt);
    void SetFilterCondition(db::Dataset *dataSet, const QString &condition);
    QStringList FilterConditions() const { return FFilterConditions; }
    // The record filter that SetFilterCondition binds. Conditions it could not evaluate let the
    // records through and are listed in FilterHinweise until the options are reset.
    void FilterDatensatz(db::Dataset &dataSet, bool &accept);
    QStringList FilterHinweise() const;
    void FilterHinweiseLeeren();

    // Lookups.
    static QString GeschlechtAlsText(const QString &code);
    static QString GeschlechtsEndung(const QString &code, const QString &wort);
    // The nationality (or state) of the server's state catalogue; the code when it has none.
    QString StaatsangehoerigkeitText(const QString &code) const;
    QString BerufsbezeichnungZuFachklasse(int geschlecht, int fachklasseId);
    QString SchulformZuSGL(const QString &sgl);
    bool AdresseOrtVorPLZ();
    QString AbschnittsSchulform(const QString &sgl) const;
    QString ASDJahrgaengeZwischen(int von, int bis);
    QString SchuljahresAbschnittIDs();
    void KursBezeichnungenZuKursID(int kursId, QString &kurzBez, QString &zeugnisBez);
    bool AltsprachenNachweis(int schuelerId, const QString &sprache, const QString &feld);
    QString KlassenlehrerWert(int klassenId, int reihenfolge, const QString &feldname);
    QString KlassenLehrerEMail(int klassenId);
    // Gender and adult alternatives of the text for the current student of qrySchueler.
    QString ErsetzeGeschlechtsUndVolljaehrigkeitsPlatzhalter(const QString &text) const;
    QString StatistikKuerzelAuSFachKuerzel(const QString &fachKrz);
    QString GeRNiveauAuSFachKrz(const QString &fachKrz);
    QString SprachenfolgeAusFachKrz(const QString &fachKrz);
    QString ThemAProjektKurs();
    QString LernfelderZuFachKlasse(int fachklasseId);
    int PraktikumsTage(bool nurBetriebsPraktikum);
    bool LocateFach(db::Dataset *dataSet, const QString &fachFeld, const QString &kursartFeld,
                    const QString &fachKrz, const QString &kursartKrz);
    QString InitJahrgaenge(bool quote);
    QString JahrgangsIDToInternKrz(const QString &jgListe);
    QString Wiederholungen(int schuelerId);

    // ---- Certificate data: student and term change, subject groups, teachers, courses --------
    // Student change: brings every student-dependent data set the template uses to the current
    // student of qrySchueler; the guardian handler does so for the guardian's student.
    void SchuelerWechsel();
    void ErzieherWechsel();
    // Term change: the term's detail queries and the subject-group tables.
    void Abschnittswechsel(int laId);
    void FachgruppenTabellenAnlegen();
    void SpeichertabellenOeffnen();
    void FachgruppenTabellenLeeren();
    void FachgruppenTabellenSortieren();
    bool LeistungInFachgruppe(const QString &tabelle, const QString &gruppenText);
    bool FachgruppenTabelleAktiv() const;
    void ZertifikateLaden();
    bool MemtablesCreated() const { return FMemtablesCreated; }
    bool IsActiveName(const QString &name) const
    {
        return FActiveDatasets.contains(name, Qt::CaseInsensitive);
    }
    // Teachers and courses.
    void LehrerWechsel();
    void LehrerAktuelleAbschnittsdatenWechsel();
    void LehrerAlleAbschnittsdatenWechsel();
    void KlassenunterrichtLaden(int lehrerId, int abschnittId);
    void KursunterrichtLaden(int lehrerId, int abschnittId);
    // The current teacher's lessons and grade rows in the module's term (for report scripts).
    void LehrerUnterrichtLaden();
    void LehrerUnterrichtStatistikLaden();
    // Initial passwords for a report: only when the template uses the data set and the user is an
    // administrator or holds the right that shows them elsewhere; otherwise empty, and the run says
    // so once. Never logged.
    QString ZugangsdatenLesen(const QString &datenmenge, int recht, const std::function<QString()> &lesen);
    QString LehrerInitialkennwortZVQ(int lehrerId);
    // The calculated fields of the teacher and course queries, declared and hooked up.
    void LehrerKursfelderAnlegen();
    // The catalogue texts of the teachers' term rows, qualifications and grade-level teachers.
    void LehrerKatalogtexteAnlegen();
    void ZugangsdatenMeldungZuruecksetzen() { FZugangsdatenGemeldet = false; }
    // Unset: administrator or right of the signed-in user.
    std::function<bool(int recht)> DarfRecht;
    // Hands the move handlers of this topic to the pipelines.
    void WechselHandlerAnmelden(TdmPipelines &pipelines);
    // While a pipeline of the program stands in for the student pipeline, the certificate data
    // follows its student; the data sets of the template's pipelines are registered first.
    void StellvertreterFolgen(report::Pipeline &schueler, TdmPipelines &pipelines,
                              const QStringList &vorlagenPipelines);
    // Additional report data and server-fed pipelines: set once their modules exist; while
    // absent, the steps that call them are skipped.
    reports::TZusatzReportdaten *ZusatzDaten = nullptr;
    TJsonPipelineHandler *JsonPipelines = nullptr;
    QString SchuelerIDsJson, AbschnittIDsJson;
    // The time log of the running report (lap lines); unset: no log.
    std::function<void(const QString &)> ZeitLog;
    bool SchuelerwechselSonderfall() const { return FSchuelerwechselSonderfall; }
    // The all-subjects, course-of-study and half-year steps of the student change (set by the
    // overview topic; unset: skipped).
    std::function<void()> AlleFaecherAktuelleNoten, LaufbahnSchritt, HalbjahresSchritt;
    // ---- end of certificate data ------------------------------------------------------------
    // Move handlers of the course, company, person-group and repeater pipelines (wechselhandler.cpp).
    void KursWechsel();
    void KursSchuelerWechsel();
    // adressen: the general-address pipeline's data set; else the companies of the selection
    void BetriebsWechsel(db::Dataset *adressen = nullptr);
    void Schueler_mngAWechsel();
    void WiederholerWechsel();
    void PersonengruppenWechsel();
    void KursHandlerAnmelden(TdmPipelines &pipelines);

private:
    int currentStudentId() const;
    // One ad-hoc statement with bound values in the work query; its rows, the query closed again.
    QList<QVariantList> adHoc(const QString &sql, const QVariantMap &params);
    QString languageField(const QString &fachKrz, const QString &field);
    QString standardForm(const QString &column);
    bool setStandardForm(const QString &column, const QString &value);
    QString adjustStudents(const QString &sql);
    bool defineStudentQuery(const QString &sql, const QString &types, bool open);
    bool defineGuardianQuery(const QString &sql, const QString &types, bool open);
    QString guardianDetailStatement() const;
    QString guardianListStatement(const QString &idSet) const;
    bool openQuery(db::Query *q);
    void bindUserValues(db::Query *q) const;

    // ---- certificate data
    std::map<QString, std::unique_ptr<db::MemTable>> m_gruppenTabellen; // lower-case name
    bool FMemtablesCreated = false;
    bool FReligionGesetzt = false;
    bool FZugangsdatenGemeldet = false;
    // The run's students while a stand-in leads: qrySchueler then holds the current one only.
    QStringList FStellvertreterSchuelerIDs;
    std::shared_ptr<TFachEigenschaften> m_fachEigenschaften; // on the report connection
    void fhrFaecherFuellen();
    void bkFaecherFuellen();
    bool setParams(const char *query, const QVariantList &values);
    bool registriert(const char *name) const { return IsActiveName(QString::fromLatin1(name)); }
    // ---- end of certificate data
    QString m_gemeldeteFaecherListe; // the unreadable course-student subject list already reported
    std::unique_ptr<TTessilSQLHolder> m_holder;
    std::map<QString, std::unique_ptr<db::Query>> m_queries; // lower-case name
    mutable QHash<QString, db::Query *> m_queryBySpelling;    // name as asked
    std::map<QString, std::unique_ptr<db::MemTable>> m_memTables;
    std::map<QString, db::MemTable *> FFachgruppen; // lower-case name
    std::map<QString, std::unique_ptr<db::DataSource>> m_sources;
    QStringList m_queryNames;
    std::unique_ptr<db::Query> FqryFW, FQryRO, FQryZ;

    db::Connection *FConnection = nullptr;
    db::Connection *FWriteConnection = nullptr;
    QStringList FActiveDatasets;
    QStringList FFilterConditions;
    std::shared_ptr<reports::TDatensatzFilterSpeicher> m_datensatzFilter;
    quint64 m_filterStand = 0; // counts the changes of FFilterConditions
    void filterHinweiseMerken(const QString &name, const QString &bedingung, const QStringList &probleme);
    QStringList FZentralTabellen, FMischTabellen;
    TMainPipeline FMainPipeline = mplSchueler;
    QString FUsersQLText, FSchuelerIDSQLText;
    QVariantList FUserSQLValues;
    int FSJA_ID_Aktuell = 0;
    QString FSchulform, FSchulNr;
    int FEndAb = 0, FAnzJGS_Jahr = 0, FAnzAbschnitte = 0;
    bool FIstBK = false;
    int FSchuelerzahl = 0, FKlassenzahl = 0, FLehrerzahl = 0;
    int FStArtJG = -1, FEndJG = -1;
    bool FUebersicht = false, FAbitur = false, FBKAbschluss = false;
    bool FNurWarnungOhneDatum = true, FNurGeWerteteAbschnitte = true, FNurFaecherMitAufsZeugnisFlag = true;
    bool FKursBezIgnorieren = true;
    bool FNurErzieherMitAnSchreiben = false;
    bool FMitLernAbschnitten = false;
    bool FSchuelerwechselSonderfall = false;
    QString FFachDiskriminator = QStringLiteral("NURFACH");
    QString FKursartFilter, FKursartFilterListe, FKursSchuelerFaecherListe;
    bool FKursartFilterAusschliessen = false;
    QString FAbschnittSFilter = QStringLiteral("1,2");
    QString FUebersichtJG_IDs;
    QString FFachIDSFilterliste;
    int FUebersichtFilterAuFKlassen_ID = 0;
    int m_tag = 0;
    bool FAllesZentral = false;
    std::optional<TSchuelerMenge> m_lastMenge;
    // ==== Certificate data A: calculated fields of students, terms, classes, school, details and
    // grade rows; grade-level rules and the overview selection ====
public:
    int JahrgangsZahl(const QString &asdJahrgang, const QString &gliederung) const;
    int JahrgangsZahlZuID(int jahrgangId, const QString &gliederung);
    QString InternKrzZuJahrgang(int jahrgangId);
    QString ASDJahrgangZuJahrgang(int jahrgangId);
    QString SGLZuJahrgang(int jahrgangId);
    QString SekStufenCode(int jahrgangId, int abschnitt);
    static bool IstOberstufenCode(const QString &code);
    // True when grade levels were found (an empty list selects all and gives false).
    bool SetUebersichtEx(bool value, const QString &jahrgangsliste);
    bool SetUebersichtJG(int von, int bis);
    bool SetUebersichtJG_IDs(const QString &asdJahrgangsliste);
    bool SetUebersichtJG_Stufen(const QString &stufenliste);
    QString UebersichtJG_IDs() const { return FUebersichtJG_IDs; }
    bool AltesJahrgangsverfahren() const { return FAltesJahrgangsverfahren; }
    void SetAltesJahrgangsverfahren(bool on) { FAltesJahrgangsverfahren = on; }
    bool SchuelerInSek2() const { return FSchuelerInSek2; }
    int EndAb() const { return FEndAb; }
    // Class, grade-level and department scrolls; each swallows its errors (reported once by the store).
    void VersetzungWechsel();
    void JahrgangWechsel();
    void AbteilungWechsel();
    void LeistungsDatenWechsel(int ldId);
    // The additional report module's tick-box phrases of the subject; skipped while it is absent.
    void ZeugnisFachWechsel(db::Dataset *dataSet);
    std::function<void(int fachId)> AnkreuzFloskelnHolen;
    // The absences overview's date dialog: false when cancelled; sets date and "=" or ">=".
    std::function<bool(QDate &datum, QString &vergleich)> FehlzeitenDatumWaehlen;
    bool PipeInfoAktiv = false;
    // The head-of-school statement takes the date of each print run.
    void SchulleitungNeuLaden() { FSchulleitungDatum = QDate(); }

private:
    void RechenfelderAnlegen();
    void qrySchuelerCalcFields(db::Dataset &d);
    void qrySchuelerLernabschnitteCalcFields(db::Dataset &d);
    void qrySchuelerLaufbahnCalcFields(db::Dataset &d);
    void qrySchlfbCalcFields(db::Dataset &d);
    void qrySJACalcFields(db::Dataset &d);
    void qryVersetzungCalcFields(db::Dataset &d);
    void qrySchKlasseCalcFields(db::Dataset &d);
    void qryKlassenLehrerCalcFields(db::Dataset &d);
    void qryAbteilungenCalcFields(db::Dataset &d);
    void qryAbtKlassenCalcFields(db::Dataset &d);
    void abteilungFelder(db::Dataset &d, int klassenId);
    void qryEigeneSchuleCalcFields(db::Dataset &d);
    void qryKSchulenCalcFields(db::Dataset &d);
    void qryFaecherCalcFields(db::Dataset &d);
    void qryZuweisungenCalcFields(db::Dataset &d);
    void qrySprachenfolgeCalcFields(db::Dataset &d);
    void detailCalcFields(db::Dataset &d); // ZP10, features, telephones, remarks
    void qrySchuelerLernplattformCalcFields(db::Dataset &d);
    void qrySchuelerLeistungenCalcFields(db::Dataset &d);
    void qrySchuelerEinzelleistungenCalcFields(db::Dataset &d);
    void qrySchuelerFehlzeitenCalcFields(db::Dataset &d);
    void qryFehlzeitenUebersichtBeforeOpen(db::Dataset &d);
    void qrySchuelerFHRFaecherCalcFields(db::Dataset &d);
    void qrySchuelerAbiFaecherCalcFields(db::Dataset &d);
    void qrySchuelerAbiturCalcFields(db::Dataset &d);
    void qrySchuelerBKFaecherCalcFields(db::Dataset &d);
    void qryLehrerCalcFields(db::Dataset &d);
    void qryLehrerLookupCalcFields(db::Dataset &d);
    void qryLehrerLernplattformCalcFields(db::Dataset &d);
    void qryLehrerAbschnitteCalcFields(db::Dataset &d);
    void qryKurseCalcFields(db::Dataset &d);
    void qryKursLehrerCalcFields(db::Dataset &d);
    void qryKursSchuelerCalcFields(db::Dataset &d);
    // The teachers' records of the module's current term, read once per opening of qryLehrer.
    db::Query *lehrerAbschnitteDesTermins();
    std::unique_ptr<db::Query> m_lehrerAbschnitte;
    int m_lehrerAbschnitteSJA = -1;
    bool zugangsdatenErlaubt(int recht);
    void zugangsdatenVerweigertMelden();
    // The class teacher's code also when the teacher is no visible teacher.
    QString klassenlehrerKuerzel(int klassenId, int reihenfolge);
    QString feldAusSchueler(const char *feld);
    QString feldAusLernabschnitt(const char *feld);

    std::unique_ptr<reports::Nachschlagen> m_nachschlagen;
    // The data sets and per-run texts the student fields read, resolved once (the module's
    // queries live as long as the module).
    struct Schuelerquellen;
    std::shared_ptr<Schuelerquellen> m_schuelerquellen;
    bool FAltesJahrgangsverfahren = false;
    bool FSchuelerInSek2 = false;
    int m_einschulungsartTag = 0; // 999: the catalogue cannot be opened in this run
    QDate FSchulleitungDatum;
    // ==== end of certificate data A ====
    // ==== Overviews: course-of-study matrix, half-year overview and all-subjects lists ====
public:
    void LaufbahnFaecherErmitteln();
    // Traversal handler of the course-of-study pipeline.
    void SchuelerLaufbahnWechsel();
    void HalbjahresUebersichtLaden();
    void AlleFaecherAktualisieren();
    // Traversal handler of the all-subjects pipeline.
    void AlleFaecherWechsel();
    // Fix the all-subjects list and the subject header to the subjects matching the list
    // (comma-separated patterns; empty: all subjects).
    void LoadAlleFaecher(const QString &aFaecherListe, bool InternalSort);
    void LoadAlleFaecherListe(const QString &aFaecherListe, bool InternalSort);
    void AlleFaecherNoteEintragen(db::Dataset *q);
    // The career query limited to school years (0: no bound on that side) until the options are
    // reset; the years are bound values of its statement.
    void FilterLaufbahnJahr(int vonJahr, int bisJahr);
    void ResetFilterLaufbahnJahr();
    int LaufbahnVonJahr() const { return FLaufbahnVonJahr; }
    int LaufbahnBisJahr() const { return FLaufbahnBisJahr; }
    // 1.0 to 6.0 with "+" -0.25 and "-" +0.25; -1 for anything else.
    static double NotenWert(const QString &note);
    const QStringList &FachListe() const { return FFachListe; }
    QString UebersichtJG_IDs_Schueler() const { return FUebersichtJG_IDs_Schueler; }
    void UebersichtJahrgaengeDesSchuelers(const QString &asd, const QString &gliederung);

private:
    void UebersichtenAnlegen();
    void LaufbahnZeileVorbelegen(db::MemTable *t);
    void LaufbahnNoteEintragen();
    void halbjahrLeerAnfuegen(int jahrgangId, int abschnitt, const QString &gliederung);
    void fehlendeHalbjahreAnfuegen(const QString &gliederung);
    void alleFaecherLaden(const QString &liste, bool internalSort, bool alsListe);
    QStringList FFachListe;
    QString FUebersichtJG_IDs_Schueler;
    int FLaufbahnVonJahr = 0, FLaufbahnBisJahr = 0;
    QString laufbahnJahrBedingung() const;
    QString laufbahnTypen() const;
    QVariantList laufbahnWerte(int schuelerId) const;
    // ==== end of overviews ====
};
