#pragma once

// The central data module: the shared queries on the school connection, their derived
// fields, defaults and checks, the data sources over them and over the server catalogues,
// and the store of window placements. One instance `DM1`, made and freed by the start-up
// sequence (createDM1/freeDM1); it opens nothing by itself.

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/db/query.h"

class TIntegerList;

namespace db {
class Connection;
class DataSource;
class MemTable;
} // namespace db

// A query of the module. On open, result columns without a field become persistent data
// fields next to the declared calculated and lookup fields, so the module's fields and the
// table's columns live side by side; the required and read-only marks of the module are
// applied to them as they appear.
class TDMQuery : public db::Query
{
    Q_OBJECT
public:
    explicit TDMQuery(db::Connection *connection, QObject *parent = nullptr);

    QStringList requiredFields;
    QStringList readOnlyFields;
    QStringList excludedColumns;            // result columns the query never exposes
    int fetchRows = 6000;                   // kept as a setting; all rows are read on open
    // The field's value as shown (Field::shownText; displayFormats are the data set's).
    static QString displayText(const db::Field &field) { return field.shownText(); }
    // The last student shown (the query's tag).
    QVariant tag;
    // Changes with the field list and differs between queries (handlers keep resolved fields per version).
    int fieldsVersion() const { return m_fieldsVersion; }
    // Runs after columns became fields (to bind handlers of data fields).
    std::function<void(TDMQuery &)> afterFieldsCreated;

protected:
    bool internalOpen() override;

private:
    bool addMissingFields();
    QString m_probedSql;
    int m_fieldsVersion = 0;
};

// Calls into parts of the program that core cannot include. Unset hooks do nothing.
struct TDM1Hooks
{
    // The report channel of the main window (MySendMessage): command, text, bound values.
    std::function<void(int command, const QString &text, const QVariantMap &values)> sendMessage;
    // The student card's individual-data page.
    std::function<void()> individualSeiteZeigen;
    // TSchueler.WeitereDatenZeigen.
    std::function<void(qint64 id)> weitereDatenZeigen;
    std::function<void()> schuelerNameZeigen;
    // The plug-in's course plan (only when a plug-in handler is held).
    std::function<void(const QString &asdJahrgang, int aktAbschnitt, qint64 id, bool force)> kursplanOeffnen;
    std::function<bool()> abschnittSeiteSichtbar;
    std::function<bool()> uebersichtSeiteSichtbar;
    std::function<void()> schuelerAbschnittAnpassen;
    std::function<void()> gesamtUebersichtAnpassen;
    // The main window's group box "Beschäftigung".
    std::function<void(bool visible)> beschaeftigungZeigen;
    // The class-teacher text of a class (by the class abbreviation).
    std::function<QString(const QString &klasse)> klassenLeitung;
    // The own school's current section number.
    std::function<int()> aktAbschnitt;
    // The specialisation catalogue of the student detail module (K_Schwerpunkt).
    std::function<db::Dataset *()> schwerpunktKatalog;
    // The server table of the special-needs catalogue object.
    std::function<db::Dataset *()> foerderschwerpunktServerTabelle;
    // The signed-in user holds the right with this number (fail closed when unset).
    std::function<bool(int right)> hatRecht;
};

class TDM1 : public QObject
{
    Q_OBJECT
public:
    explicit TDM1(db::Connection *connection, QObject *parent = nullptr);
    ~TDM1() override;

    db::Connection *connection() const { return m_connection; }

    // --- students
    TDMQuery *qrySchueler, *qrySchuelerErzAdr, *qrySchuelerTelNr, *qrySchueler_AllgAdr, *qrySchuelerVermerke,
        *qrySchuelerAbgaenge, *qrySchuelerMerkmale, *qrySchuelerGSDaten, *qrySchuelerKAoADaten,
        *qrySchuelerFoerdermassnahmen, *qrySchuelerAnmeldungen, *qrySchuelerDatenschutzDaten,
        *qrySchuelerLernplattformDaten, *qrySchuelerCredentials, *qrySchuelerLA, *qrySFK, *qryAbi;
    // --- own school and sections
    TDMQuery *qryEigeneSchule, *qryEigeneSchule_SF, *qryEigeneSchule_Jahrgaenge, *qryEigeneSchule_Fachklassen,
        *qryEigeneSchule_Abteilung, *qryEigeneSchule_Abt_Kl, *qryEigeneSchule_Merkmale, *qryEigeneSchuleLogo,
        *qryTSO, *qrySchulleitung, *qrySchuljahresabschnitte, *qrySchuljahresabschnitteDesc;
    // --- classes and teachers
    TDMQuery *qryKlassen, *qryKlassenNA, *qryAlleKlassen, *qryAlleLehrerDerKlassen, *qryLehrerDerKlasse,
        *qryLehrer, *qryAlleLehrer;
    // --- addresses, schools, groups and lists
    TDMQuery *qryAllgemeinAdresse, *qryAnsprechpArtner, *qryAlleAnsprechpArtner, *qryEinzelAnsprechpArtner,
        *qrySchule, *qrySchuleMitKuerzel, *qryKindergarten, *qryEMails, *qryGruppe, *qrySchuelerListe,
        *qrySchuelerListe_Inhalt, *qryTextExpVorlagen, *qryBenutzergruppen, *qryBenutzer;
    // --- catalogues
    TDMQuery *qryKonfession, *qryErzieherArt, *qryTelefonArt, *qryOrt, *qryOrtsteil, *qryVermerkArt,
        *qrySpOrtbefreiung, *qryFahrSchuelerArt, *qryHaltesTelle, *_qryEinschulungsArt,
        *qryEinschulungsArtAlt, *qryEntlassgrund, *qryAdressArt, *qryBeschaeftigungsart,
        *qryFoerderschwerpunkt, *qryEinzelleistungen, *qryDatenschutzKat, *qryAF, *qryAKD,
        *qryLernplattformen;

    db::MemTable *mtLernplattformAuswahl, *mtDatenschutzAuswahl;

    // Every query of the module in declaration order.
    const QList<TDMQuery *> &queries() const { return m_queries; }
    // Data source by name ("dsSchueler", "dsStaat", ...); nullptr when there is none.
    db::DataSource *dataSource(const QString &name) const;
    QList<db::DataSource *> dataSources() const;

    TDM1Hooks hooks;
    // The marked students of group processing; not owned.
    TIntegerList *MarkierteSchueler = nullptr;

    // --- operations
    bool LookupListenAktiv = false;
    // Refreshes the cached lists of every lookup field (and key index) that reads the data set.
    void LookupListenAktualisieren(db::Dataset *lookupDataset);
    void KlassenlehrerAktualisieren(qint64 klassenId);

    // Window placements under "Software\Tessil3000\<subKey>".
    struct Placement
    {
        QRect geometry;
        QVariantMap extra; // e.g. "gbTelefonnummern.Height"
        bool valid = false;
    };
    Placement PlatzierungLesen(const QString &subKey) const;
    void PlatzierungSchreiben(const QString &subKey, const Placement &placement) const;
    static QStringList PlatzierungsSchluessel();

    // The initial password of a learning-platform account: only for a user with right 12.
    // Empty when the right is missing or there is no such account.
    QString InitialkennwortLesen(qint64 credentialId) const;
    static QString KennwortMaskiert(const QString &password);

    // Key index on a lookup data set: the row's values by key, rebuilt after the rows change.
    class KeyIndex;
    KeyIndex *keyIndex(db::Dataset *dataset, const QString &keyField);
    QVariant byKey(db::Dataset *dataset, const QString &keyField, const QVariant &key,
                   const QString &resultField);

    // The own school's row as the module reads it (qryEigeneSchule); empty while closed.
    QString eigeneSchulform() const;
    QVariant eigeneSchuleWert(const QString &column) const;

private:
    void createQueries();
    void createDataSources();
    void createFields();
    void bindHandlers();
    void bindStudentHandlers();
    void bindSchoolHandlers();
    void calcSchueler();
    void calcSchuelerAllgAdr(db::Dataset &d);
    void calcKAoA(db::Dataset &d);
    void schuelerGewechselt();
    void geburtsortUebernehmen(const QString &ortsname);
    void erzieherVorgaben(db::Dataset &d);
    void calcAllgemeinAdresse(db::Dataset &d);
    void hauptstandortAnlegen();
    void schulleitungPruefen(db::Dataset &d);
    void ansprechpartnerVorEinfuegen();
    void merkmalVorgaben(db::Dataset &d);
    void datenschutzAuswahlFuellen();
    void lernplattformAuswahlFuellen();
    QString schuljahrText(int jahr, int abschnitt) const;

    db::Connection *m_connection;
    QList<TDMQuery *> m_queries;
    QHash<QString, db::DataSource *> m_sources; // lower-case name
    std::vector<std::unique_ptr<KeyIndex>> m_indexes;
};

extern TDM1 *DM1;
// Made by the program start right after the provider module, on its connection conTessil
// (or the given one).
TDM1 *createDM1(db::Connection *connection = nullptr);
void freeDM1();
