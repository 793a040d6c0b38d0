#pragma once

// The student list of the main window and, at the same time, the current student: the row on
// which the list stands is the student whose details the card shows. One instance, AktSchueler,
// sits on the central module's qrySchueler; it reads the list (condition with bound values,
// checked sort order, fall-back to the active students), reloads the visible detail objects when
// the list moves and runs the checks and derived values of saving a student.

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/school/abhaengigetabellen.h"
#include "core/tableobjects/grundobjekt.h"
#include "core/util/integerlist.h"
#include "core/util/schooltypes.h"

class TSchuelerAbhaengigeDaten;
class TSchuelerTelefon;
class TFrm_SchuelerGruppen;
class TFrm_SchuelerVermerke;
class TFrmSchuelerTelefon;
class TViewerForm;
class DataGrid;

namespace db {
class Query;
class Transaction;
struct ResultSet;
} // namespace db

enum TFilterTyp { ftNoFilter, ftStandard, ftSimple, ftIndivIDual, ftStatistikFehler, ftVonAnderenSchulen };

enum TAbiturArt { aaG8, aaG9, aaAlt };

// One bit per detail kind, in this order.
enum TSchuelerDetail {
    sdIndivIDual2,
    sdErzAdressen,
    sdAllgAdressen,
    sdLaufbahninfo,
    sdSchulbesuch,
    sdAbschnitt,
    sdAbschnittBem,
    sdLeistung,
    sdFehlzeiten,
    sdUebersicht,
    sdFHR,
    sdAbitur,
    sdBKAbschluss,
    sdGesamtUebersicht,
    sdFoerderung,
    sdKAoA,
    sdDatenschutz,
    sdZP10,
    sdVermerke
};

// A set of detail kinds (19 bits).
class TSchuelerDetails
{
public:
    TSchuelerDetails() = default;
    TSchuelerDetails(std::initializer_list<TSchuelerDetail> kinds)
    {
        for (TSchuelerDetail k : kinds)
            m_bits |= 1u << k;
    }
    bool contains(TSchuelerDetail k) const { return m_bits & (1u << k); }
    TSchuelerDetails &operator<<(TSchuelerDetail k)
    {
        m_bits |= 1u << k;
        return *this;
    }
    bool isEmpty() const { return m_bits == 0; }
    quint32 bits() const { return m_bits; }
    bool operator==(const TSchuelerDetails &) const = default;

private:
    quint32 m_bits = 0;
};

// The admission choice for new students, filled by the main window's admission dialog.
struct TAufnahmedaten
{
    int SJA_ID = 0;
    int Jahr = 0;
    TAufnahmeArt Aufnahmeart = aaUnbestimmt;
    int Jahrgang_ID = -1;
    int Klasse_ID = -1;
    QString ASDJahrgang;
    QString Gliederung;
};

// The base-data template for new students.
struct TBasisDaten
{
    bool Gesetzt = false;
    QVariant Ort_ID;
    QVariant Status;
    QVariant BeginnBildungsgang;
    QVariant Aufnahmedatum;
    QString StaatKrz;
    QString EinschulungsartASD;
    QVariant Einschulungsjahr;
};

// Source of a subject copy of the main window.
struct TSchuelerFachKopierInfo
{
    int Schueler_ID = 0;
    int Abschnitt_ID = 0;
    int Schuljahresabschnitts_ID = 0;
    QString Faecher;
    QString Gliederung;
};

// Rewrites the stored sort entries into list terms ("Klasse, Name" -> "Klassen.Klasse,Schueler.Name",
// "Geburtstag desc" -> "Day(Schueler.Geburtsdatum) desc").
QString SchuelerSortierungUmschreiben(const QString &gespeichert);

// The adulthood limit of a day: 18 years earlier, 29 February counting as 28 February.
QDate VolljaehrigkeitsGrenze(const QDate &heute);

class TSchueler : public TGrundObjekt
{
public:
    explicit TSchueler(db::Query *query);
    ~TSchueler() override;

    // --- overridden operations of the base
    void DoAfterOpen() override;
    bool ZustandPruefen() override;
    // --- new virtual operation: sets the delete mark, removes the student from saved lists
    using TGrundObjekt::Loeschen;
    virtual bool Loeschen(bool listeNeuLaden);

    // --- reading the list
    // The number of list rows, or -1 when loading failed.
    int Lese_Daten();
    // Builds and opens the list; false (with the reason) when even the fall-back failed.
    bool AbfrageErzeugen(QString *fehler = nullptr);
    void WeitereDatenZeigen(qint64 id);
    void DetailsLaden();
    // After a run that changed the current student's rows behind the card (a group run): the
    // list row, the details and the photo read again, though they show the same student.
    void AnzeigeErneuern();
    bool LeseAbschnitt(qint64 abschnittID);
    void ResetID() { ID = -1; }

    // --- properties
    // SQL condition of the list without "WHERE"; its values stand as ":Name" in the text and
    // are bound from BedingungWerte (name without colon).
    QString Bedingung;
    QVariantMap BedingungWerte;
    const QString &BedingungText() const { return m_bedingungText; }
    void setBedingungText(const QString &text);
    QString StandardBedingung() const;
    QString StandardBedingungText() const;
    TFilterTyp FilterTyp() const { return m_filterTyp; }
    void setFilterTyp(TFilterTyp typ);
    TFilterTyp FilterTypVorher = ftStandard;
    TSchuelerDetails SichtbareDetails() const { return m_sichtbareDetails; }
    void setSichtbareDetails(const TSchuelerDetails &details);
    QString Bearbeiter;
    qint64 ID = -1;
    TIntegerList ID_Liste;
    const QString &AbfrageTextEinFach() const { return m_abfrageTextEinFach; }
    // The list's statement as last opened and the values bound to it (also those of the simple
    // text), for readers of the same students such as the exchange export.
    const QString &MyCommandText() const { return m_myCommandText; }
    const QVariantMap &AbfrageWerte() const { return m_abfrageWerte; }
    TAufnahmedaten NeuaufnahmeDaten;
    TBasisDaten BasisDaten;
    TSchuelerFachKopierInfo FachKopierInfo;
    bool BearbAkt = false;
    bool Canceled = false;
    bool LoescheTotal = false;
    bool PruefeName = false;
    // Comma list of statistics error codes not to show.
    QString StatistikFehlerIgnorieren;
    QString StatistikFehlerIDs;
    QPointer<db::Query> StatistikFehlerDatenquelle;
    db::Query *QryFoto() const { return m_qryFoto.get(); }

    // Detail objects (not owned); the examination objects exist only where the school has them.
    TSchuelerAbhaengigeDaten *ErzieherAdresse = nullptr, *Merkmale = nullptr, *AllgemeinAdresse = nullptr,
                             *KAoADaten = nullptr, *DatenschutzDaten = nullptr, *LernplattformDaten = nullptr,
                             *Foerdermassnahmen = nullptr, *Vermerk = nullptr, *Sprachenfolge = nullptr,
                             *SprachpruefungenHSU = nullptr, *SprachpruefungenFSP = nullptr,
                             *ABGaenge = nullptr, *LernAbschnitt = nullptr, *Abitur = nullptr, *FHR = nullptr,
                             *BKAbschluss = nullptr, *ZP10 = nullptr;
    TSchuelerTelefon *TelefonNr = nullptr;
    // The children of the section object and of the examination objects (for the pending-edit
    // checks and the closing of queries).
    TSchuelerAbhaengigeDaten *Leistungen = nullptr, *LeistungsBemerkungen = nullptr, *FHRFaecher = nullptr,
                             *AbiFaecher = nullptr, *BKFaecher = nullptr;
    // A detail object as its own class (nullptr when absent or of another class).
    template <class T> static T *Als(TSchuelerAbhaengigeDaten *objekt) { return dynamic_cast<T *>(objekt); }
    bool IstAbschnittObjekt(const TSchuelerAbhaengigeDaten *objekt) const
    {
        return objekt && objekt == LernAbschnitt;
    }

    // --- the current list row
    QString SekStufe() const;
    QString SekStufeDetail() const;
    TAbiturArt AbiturArt() const;
    int WiederholStatus() const;
    bool Gesperrt() const;

    // --- saving a student
    void BasisDatenSetzen(bool setzen);
    // True when the user declined to go on with a new student whose name exists already.
    bool ExistiertSchon(qint64 &id);
    void BearbeitungVermerken(qint64 schuelerID);
    // With meldungNachher the missing-kind message waits for the end of the save.
    bool VolljaehrigErzieherEintragen(qint64 schuelerID, bool meldungNachher = false);
    bool DatumsangabenPruefen();
    // The first section of a new student; false with the message in LastMessage().
    bool NeuerLernabschnitt(qint64 schuelerID, qint64 abschnittID, int status);
    // The lines of the date check for the eight dates in their order (invalid: absent).
    static QString DatumsKonflikte(const QDate (&werte)[8]);
    // The question of the same-name check for the rows found.
    static QString ExistiertSchonText(const db::ResultSet &rs);
    // Lets EntSperren edit a locked row.
    void setEntsperrenLaeuft(bool on) { m_entsperren = on; }

    // --- record operations
    // How a dependent table reaches the student: by a student column, by a section of the
    // student, by a grade row of such a section, or as a group member (guardian or student).
    using TVerknuepfung = school::TVerknuepfung;
    using TAbhaengigeTabelle = school::TAbhaengigeTabelle;
    // Every table with rows of a student, children before their parents.
    static const QList<TAbhaengigeTabelle> &AbhaengigeTabellen();
    // Deletes all dependent rows of the student in one transaction (or in the caller's).
    bool AbhaengigeTabellenLoeschen(qint64 schuelerID, bool mitErziehern);
    // Takes the students (comma list of IDs) off the saved lists, with the mark also deleted and locked.
    bool AusListenLoeschen(const QString &ids, bool mitLoeschvermerk);
    bool Sperren();
    bool EntSperren();
    // Copies the student with guardians, phones, the first other address and a section; the
    // new ID, or 0 when nothing was written.
    qint64 Duplizieren(qint64 quellID, bool alsDuplikat);
    // Whether compulsory full-time schooling is fulfilled in the school year (8-year Gymnasium:
    // nine years and grade level "09", else ten and "10").
    static bool SchulpflichtErfuellt(bool abgaenger, int aktSchuljahr, int einschulungsjahr, int epJahre,
                                     bool gy8, const QString &asdJahrgang);
    // Sets SchulpflichtErf for the students (comma list of IDs; empty: all active and external
    // ones not yet set); the number set, or -1.
    int SchulpflichtPruefen(bool abgaenger, const QString &ids, bool neuLaden);
    // Lists the active students whose term is not the school's one in the message-list window
    // "Abweichungen zu Schuljahr der Schule"; the lines shown (none: no window).
    QStringList FalschesSchuljahrPruefen();
    // Marks every student of age on the day (status 0 to 2) as adult and adds the guardian row
    // for it; the number of students marked, or -1 when reading failed.
    int TesteVolljaehrig(const QDate &heute = QDate::currentDate());
    // Leaving data of a student; status -1, empty texts and an invalid date leave those columns.
    bool AusSchulen(qint64 schuelerID, int status, const QString &entlassart, const QString &entlassgrund,
                    const QDate &entlassdatum);

    // --- handlers of the list query
    void ListeNewRecord();
    void ListeBeforeEdit();
    void ListeBeforePost();
    void ListeAfterPost();
    void ListeBeforeDelete();
    void ListeBeforeCancel();
    void ListeAfterCancel();
    void ListeBeforeScroll();
    void ListeBeforeClose() {}

    // --- rows below the sections: remark rows, tick-box phrases, grade projections
    // The row of further remarks for every current-term main section of the active students.
    void AbschnittsBemerkungenAnlegen();
    // Adds the tick-box phrases of the section's grade level; the number of rows added.
    int AnkreuzfloskelnHolen(qint64 schuelerID, qint64 abschnittID);
    // The same with the grade level given (the card's choice of another level than the section's).
    int AnkreuzfloskelnHolen(qint64 schuelerID, qint64 abschnittID, const QString &jahrgang);
    // All phrases of the section, or only those no longer active.
    bool AnkreuzfloskelnLoeschen(qint64 schuelerID, qint64 abschnittID, bool alle);
    // Removes the projections of a user for one student (0: all students); user 0 does nothing.
    bool HochrechnungenLoeschen(qint64 schuelerID, qint64 benutzerID);

    // --- side windows, photo and the internal change of course
    // The windows that follow the current student; created on first use, they live to the end.
    QPointer<TFrm_SchuelerGruppen> GruppenForm;
    QPointer<TFrm_SchuelerVermerke> VermerkeForm;
    QPointer<TFrmSchuelerTelefon> TelefonForm;
    QPointer<TViewerForm> ViewerForm;
    // Show the window for the current student; without force a window the user closed stays closed.
    void GruppenZeigen(bool erzwingen);
    void VermerkeZeigen(bool erzwingen);
    void TelNrZeigen(bool erzwingen);
    // Each window that exists follows the current student (on a change of student).
    void SeitenfensterNachziehen();
    // Frees the side windows and the viewer (end of the run).
    void SeitenfensterFreigeben();
    // Stores the picture file, shrunk to MaxPixelFoto, as the current student's photo (right 12).
    bool FotoLaden(const QString &dateiname);
    // Shows the current student's photo in the main window and, when set, in the viewer.
    void FotoZeigen();
    // Shows, refreshes or closes the separate viewer.
    void FotoSeparatZeigen();
    // Shrinks the stored photo of the student to MaxPixelFoto (right 12); true when stored.
    bool FotoSkalieren(qint64 schuelerID);
    // Removes the current student's photo (right 12).
    bool FotoLoeschen();
    // Moves a vocational student into another class without repetition; Automatic keeps its value.
    bool InternerWechsel(qint64 klassenID, const QString &wiederholung, bool heuteAufnahme);
    // The marked rows of the grid (all its columns joined by ";") or the current student's
    // NachVorname, as text on the clipboard; the text.
    QString CopyNamesToClipboard(DataGrid *grid);

    // --- technical-college qualification of the current list row (ID and PruefOrdnung);
    // nothing without the FHR object
    void FHRDatenAktualisieren();
    void FHRZulassungBerechnen();

    // --- Abitur entry points: the current list row's ID and regulation key; nothing when the
    // school has no Abitur objects
    // Rebuilds the Abitur subject rows (in a group run with the subject object in group mode).
    // `fortschritt` hears the rebuild's stages (steps of a total).
    bool AbIDatenAktualisieren(bool inGruppe, const std::function<void(int schritt, int von)> &fortschritt = {});
    // The intermediate result with the oral-exam decisions.
    bool AbiZwischenstandBerechnen();

private:
    using TAnweisung = std::pair<QString, QVariantMap>;
    struct PostFehler
    {
        TSchueler *schueler;
        void operator()(db::Dataset &d, const db::DbError &error, db::DataAction &action) const;
    };
    // Ask their question and add the statements to run with the student row.
    bool ErzieherAdressenAnpassen(QList<TAnweisung> &anweisungen);
    bool TelefonnummernUebernehmen(QList<TAnweisung> &anweisungen);
    void bindListHandlers();
    bool oeffnen(const QString &sql, const QVariantMap &werte, QString *error);
    // Ends an open save transaction without its changes.
    void speichernZuruecknehmen();
    QString rowText(const QString &field) const;
    void detailQueriesClose();

    QString m_bedingungText;
    TFilterTyp m_filterTyp = ftStandard;
    TSchuelerDetails m_sichtbareDetails;
    QString m_abfrageTextEinFach;
    QString m_myCommandText;
    QVariantMap m_abfrageWerte;
    std::unique_ptr<db::Query> m_qryFoto;
    int m_alterStatus = 0;
    bool m_neuerSatz = false;
    int m_letzterNeuStatus = 0;
    bool m_namePruefungGelaufen = false;
    // DetailsLaden reads the details again even where they show the student already.
    bool m_detailsErneuern = false;
    bool m_entsperren = false;
    bool m_wurdeVolljaehrig = false;
    bool m_idExtWarPflicht = false;
    std::unique_ptr<db::Transaction> m_transaktion;
    // The reads of a student change run again for the next student: their statements stay prepared.
    std::unique_ptr<db::StatementCache> m_leseAnweisungen;
    db::Connection *m_leseVerbindung = nullptr;
    db::Dataset::PostErrorEvent m_basisPostFehler;
    QList<TAnweisung> m_seitenAnweisungen;
    QString m_volljaehrigFehler;
    bool m_artFehlt = false;
};

extern TSchueler *AktSchueler;

// The description of the standard condition the list last applied ("Aktiv" or "Aktiv oder
// extern"); cleared at program end.
const QString &SchuelerStandardBeschreibung();
void SchuelerStandardBeschreibungLoeschen();
