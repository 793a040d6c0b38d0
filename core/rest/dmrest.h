#pragma once

// The memory tables of everything the administration server delivers for one run: the
// state's catalogues, the simple and further lists, the regulation data, resubmissions,
// schools and competences, and the tables derived from them. Filled by the REST client;
// forms, lookups, rule engines and reports read them by name.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Connection;
class DataSource;
class Dataset;
class MemTable;
class Query;
} // namespace db

namespace rest {

class TTessilRESTHandler;

enum class TKaOaDatenart {
    kdKategorie,
    kdMerkmal,
    kdZusatzmerkmal,
    kdAnschlussoption,
    kdBerufsfeld,
    kdEbene4
};

class TDM_REST : public QObject
{
    Q_OBJECT
public:
    explicit TDM_REST(QObject *parent = nullptr);
    ~TDM_REST() override;

    // The own school as the handlers need it (set by the sign-in load).
    QString FEigeneSchulform;
    QStringList FEigeneGliederungen; // branch abbreviations of the own school
    int FAktSchuljahr = 0;
    // Sends the edits of resubmission rows; unset: the program's client (RESTHandler).
    TTessilRESTHandler *FRESTHandler = nullptr;

    // Generic catalogue tables (their layout is set by each load).
    db::MemTable *mtblSchuelerStatus, *mtblReligion, *mtblASDUebergangsempfehlungJg5,
        *mtblASDDauerKindergartenbesuch, *mtblASDZulJahrgaenge, *mtblBilingual, *mtblReferenzniveaus,
        *mtblSchulformen, *mtblFSP, *mtblLehrerAbgangsgrund, *mtblLehrerZugangsgrund,
        *mtblLehrerBeschaeftigungsart, *mtblLehrerEinsatzstatus, *mtblLehrerFachrichtung,
        *mtblLehrerLehrbefaehigung, *mtblLehrerFachrAnerkennung, *mtblLehrerLehramt,
        *mtblLehrerLehramtAnerkennung, *mtblLehrerLehrbefAnerkennung, *mtblLehrerRechtsverhaeltnis,
        *mtblLehrerAnrechnungsgrund, *mtblLehrerMehrleistungsart, *mtblLehrerMinderleistungsart,
        *mtblLeitungsfunktionen, *mtblKlassenart, *mtblAlleNoten, *mtblASDZulKursarten, *mtblOrgForm,
        *mtblKAoABerufsfeld;
    // Catalogue tables with fixed fields (special parsers).
    db::MemTable *mtblASDSchulgl, *mtblFachgruppen, *mtblASDZulFaecher, *mtblKAoAKategorie, *mtblKAoAMerkmal,
        *mtblKAoAZusatzmerkmal, *mtblKAoAAnschlussoption, *mtblKAoAEbene4;
    // List tables.
    db::MemTable *mtblVerkehrssprachen, *mtblStaat, *mtblEinschulungsart, *mtblAllgMerkmale,
        *mtblASDHerkunftsSchulnummern, *mtblASDRefPaed, *mtblLaender, *mtblVersVermerke, *mtblDQRNiveaus,
        *mtblDatenart, *mtblTextExport, *mtblUnicodeUmwandlung, *mtblFehlendeEintraege, *mtblBerufsebenen,
        *mtblPruefOrdnungen, *mtblPruefOrd_Optionen, *mtblPruefOrd_Optionen_Schueler, *mtblAbiInfos,
        *mtblSPNiveaus, *mtblKelvSchulen, *mtblSchultraeger, *mtblASDAbgangsarten, *mtblASDAbgangsartenES,
        *mtblASDHerkunftsarten, *mtblASDHerkunftsschulformen, *mtblASDFachklassen, *mtblStrassen,
        *mtblKompetenzgruppen, *mtblKompetenzen, *mtblWiedervorlage;
    // Derived tables.
    db::MemTable *mtblASDErsteSchulformSI, *mtblNoten, *mtblPunkte, *mtblOvrakSprachfaecherSprachenfolge,
        *mtblOvrakSprachfaecherSP_HSU, *mtblOvrakSprachfaecherSP_FSP, *mtblPruefOrd_Optionen_Distinct;

    db::DataSource *dsStrassen, *dsKelvSchulen, *dsNoten, *dsWiedervorlage;
    db::Query *qryS, *qryL, *qryE;

    // Every table of the module, in declaration order.
    QList<db::MemTable *> tables() const { return m_tables; }

    void SetConnection(db::Connection *connection);

    void FilterGliederungen(const QString &schulform);
    void FilterGliederungen(const QString &schulform, const QString &gliederungen);
    void FilterNoten(const QString &art);
    void FilterStrassen(const QString &filter, QStringList &list);
    QString FachgruppeAusFach(const QString &fachSchluessel);

    void KAoAKategorienFiltern(const QString &jahrgang);
    void KAoAMerkmaleFiltern(const QString &kategorie, const QString &gliederung);
    void KAoAZusatzMerkmaleFiltern(const QString &merkmal);
    void KAoAAnschlussoptionenFiltern(const QString &zusatzmerkmal, const QString &jahrgang);
    void KAoAEbene4Filtern(const QString &zusatzmerkmal);
    void KAoAFilterAufheben();
    int KAoA_IDVon(TKaOaDatenart art, const QString &kuerzel);
    QString KAoA_KrzVon(TKaOaDatenart art, int id);
    void KAoAAufraeumen(const QString &schulform, const QString &gliederungen);

    void ErsteSchulformSIFuellen();
    void NotenFuellen();
    void FremdsprachenfaecherErmitteln();
    void Hole_PruefOrd_Optionen_Distinct();

    // Old two-letter traffic-language codes of the students to the keys of the list. Runs only
    // when the list holds rows; codes the list does not know stay. False on a database error.
    bool SchuelerVerkehrssprachePruefen(db::Connection &connection);

    db::MemTable *KAoATabelle(TKaOaDatenart art) const;

private:
    QList<db::MemTable *> m_tables;
    db::MemTable *makeTable(const char *name, const char *fields, const char *sort = nullptr);
    QString validity() const;
    void setFilterOn(db::Dataset &table, const QString &filter);
    void bindHandlers();
};

// The global instance with explicit creation and release.
extern TDM_REST *DM_REST;
void CreateDM_REST();
void FreeDM_REST();

} // namespace rest
