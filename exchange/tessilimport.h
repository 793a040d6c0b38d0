#pragma once

// Reads a folder of exchange files into the school database, kind by kind in a fixed order.
// The frame of one kind: the file is loaded, its data lines (numbered from 2) are split on "|"
// and handed to the kind one by one. A kind's file runs in one transaction; every line gets a
// savepoint (or, for a kind that can put its state back, every group of lines, run again line by
// line when one fails), so a line whose statements do not all succeed leaves nothing behind (also
// no catalogue row a resolver made for it, no key-cache entry it added). Statements hold column
// names from the program and bound, typed values.
//
// Headless: progress, label and pending events go through TExportRueckmeldung; messages are
// collected and shown by MeldungenZeigen through the message-list hook.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"

class TExportRueckmeldung;
class TKursInfo;
namespace db {
class Dataset;
class Query;
}
namespace rest {
class TDM_REST;
}

// An error that ends the run (a kind's Part names them); the lines before it stay.
class TImportAbbruch : public std::runtime_error
{
public:
    explicit TImportAbbruch(const QString &text) : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

class TTessilImport
{
public:
    // One import operation, called for one file of the folder (full path) that exists.
    using TDateiImport = std::function<void(TTessilImport &, const QString &datei)>;

    // One place of the order: its caption and the files it reads, in order.
    struct TPlatz
    {
        QString caption;
        QStringList dateien;
    };
    // The 35 places in the order Importieren runs them.
    static const QList<TPlatz> &Reihenfolge();
    // A kind fills its place by registering the operation for its file name; a file without
    // an operation is passed over.
    static void DateiImportRegistrieren(const QString &dateiname, TDateiImport operation);
    static bool DateiImportRegistriert(const QString &dateiname);
    static TDateiImport DateiImport(const QString &dateiname);

    TTessilImport(db::Connection *con, const QString &db_fmt);
    ~TTessilImport();
    TTessilImport(const TTessilImport &) = delete;
    TTessilImport &operator=(const TTessilImport &) = delete;

    // Properties set by the caller.
    QStringList DateiListe;
    bool SchuelerAnlegen = true;
    bool SchuelerAendern = true;
    bool NormalImport = true;
    int Schulnr = 0;
    int SJAbschnitt_ID = 0;
    QString Schulform;
    bool TeamTeaching = false;
    int AnzTelNr = 0;
    int AnzAdrName = 0;
    bool BrancheIdent = false;
    QString DBFormat;
    int MaxAbschnittHj1 = 0;
    TExportRueckmeldung *Rueckmeldung = nullptr; // progress, label, pending events
    rest::TDM_REST *REST = nullptr;              // server catalogues; the program's module when unset
    // Fills a server list that is not loaded yet ("mtblKelvSchulen", "mtblASDHerkunftsSchulnummern");
    // unset: the program's REST client. False with the reason.
    std::function<bool(const QString &tabelle, db::Dataset &table, QString &fehler)> ListeHolen;

    // Read-only state.
    const QStringList &Meldungen() const { return FMeldungen; }
    bool StammdatenGeaendert() const { return FStammdatenGeaendert; }
    bool KurseImportiert() const { return FKurseImportiert; }
    const QStringList &ImportListe() const { return FImportListe; }
    db::Connection *Connection() const { return FCon; }
    // "Table.Column" of every column a statement buffer wrote, so the lists can be held against the schema.
    const QStringList &GeschriebeneSpalten() const { return FGeschriebeneSpalten; }

    void Importieren(const QString &dir);
    QDateTime MinimumDateiDatum(const QString &dir) const;
    void MeldungenZeigen() const;

    // Reads "K_Religion_Zuordnung.txt" and "K_Erzieherart_Zuordnung.txt" from the folder (the
    // group data folder at creation); missing files leave the lists empty.
    void ZuordnungenLesen(const QString &ordner);

    // --- frame of one kind
    // Loads the file and hands every data line to `zeile` (fields in Feld()), each under a
    // savepoint inside the kind's transaction (set before the line's first write). `zeile` returns false to drop its line; a failed
    // statement drops it too. `personen`: messages of the kind name the line's person.
    // False when the file held no data or the transaction could not be started.
    // `sichern`: given by a kind whose lines may run in groups under one savepoint; called at the
    // start of each group, it returns what puts the kind's own state back to that point, so that a
    // group with a failing line is taken back and run again line by line.
    using TZustandSichern = std::function<std::function<void()>()>;
    // For a kind whose lines keep nothing of their own from one line to the next.
    static TZustandSichern OhneEigenenZustand()
    {
        return [] { return std::function<void()>([] {}); };
    }
    bool ZeilenImportieren(const QString &datei, const std::function<bool()> &zeile, bool personen = true,
                           bool trimmen = true, const TZustandSichern &sichern = {});
    bool DateiLaden(const QString &fn);
    // Field k (1-based) of the current line, empty when the line has fewer fields.
    QString Feld(int k) const;
    int FeldAnzahl() const { return FFeldAnzahl; }
    int Zeile() const { return FZeile; }
    const QString &Caption() const { return FCaption; }
    void CaptionSetzen(const QString &caption) { FCaption = caption; }
    // Splits a line: the count is separators + 1, 0 for an empty line.
    static QStringList ZeileTrennen(const QString &zeile, int &anzahl, bool trimmen = true);
    // False (with the message) when the line's field count is not among `erlaubt`.
    bool FeldAnzahlPruefen(const QList<int> &erlaubt);
    // The person the line's messages name.
    void PersonSetzen(const QString &nachname, const QString &vorname);

    // --- statement buffers
    void PufferLeeren();
    // An empty (NULL, or blank text) value writes nothing.
    void WertHinzu(const QString &spalte, const QVariant &wert);
    void TextWertHinzu(const QString &spalte, const QString &text, int maxLaenge);
    // The one explicit NULL, only where a kind asks for it.
    void NullHinzu(const QString &spalte);
    bool PufferLeer() const { return FSpalten.isEmpty(); }
    bool PufferEnthaelt(const QString &spalte) const;
    // "insert into T (...) values (?,...)"; with `id`, the next free ID is taken first and the
    // insert retried once on a duplicate key.
    bool PufferEinfuegen(const QString &tabelle, int *id = nullptr);
    bool PufferAendern(const QString &tabelle, const QString &bedingung, const QVariantList &werte);
    // Runs a changing statement; a failure is listed ("##" form, then the statement with its
    // values) and drops the current line.
    bool Ausfuehren(const QString &sql, const QVariantList &werte = {});
    // How the next failing statements are listed: "##" and the error text, the error text alone,
    // or "In Zeile %d ist folgender Fehler aufgetreten: %s" (with or without "##"); kept while the
    // object lives, then the "##" form again.
    enum TFehlerForm { ffRaute, ffOhneRaute, ffInZeile, ffInZeileRaute };
    struct FehlerForm
    {
        FehlerForm(TTessilImport &i, TFehlerForm f) : imp(i), vorher(i.FFehlerForm) { imp.FFehlerForm = f; }
        ~FehlerForm() { imp.FFehlerForm = vorher; }
        FehlerForm(const FehlerForm &) = delete;
        FehlerForm &operator=(const FehlerForm &) = delete;
        TTessilImport &imp;
        TFehlerForm vorher;
    };
    // Runs a SELECT; a failure is listed once and finds nothing.
    bool Abfrage(const QString &sql, const QVariantList &werte, db::ResultSet &rs);
    int NaechsteID(const QString &tabelle);
    // Whether the table has the column (read once per table).
    bool SpalteVorhanden(const QString &tabelle, const QString &spalte);

    // Today, read once per kind: the date check of every line would read the time zone again.
    QDate Heute() const { return FHeute.isValid() ? FHeute : QDate::currentDate(); }
    static QString ZeichenZuordnen(const QString &wert, const QString &von, const QString &nach);
    // German short date, with or without a time.
    static bool DatumLesen(const QString &text, QDate &datum);
    bool DatumsfeldHinzu(const QString &artAnzeige, const QString &spalte, const QString &wert,
                         const QString &feldAnzeige);
    bool GeburtsdatumPruefen(const QString &text, QDate &datum);

    // --- student and term lookups
    QString NameKlasseTrennen(const QString &nameFeld);
    int SchuelerIDErmitteln(const QString &nameFeld, const QString &vorname, const QDate &geburtsdatum);
    // Student lookup for a line of one term (term records, grades): the class suffix names that
    // term's class, which need not be the current one. When the class finds nobody, the student of
    // name and birth date is taken unless his record of that term carries another class.
    int SchuelerDesAbschnittsErmitteln(const QString &nameFeld, const QString &vorname, const QDate &geburtsdatum,
                                       int abschnittID);
    // Remembers a student the kind created under the key of its lookup.
    void SchuelerMerken(const QString &name, const QString &vorname, const QDate &geburtsdatum,
                        const QString &klasse, int id);
    void SchuelerFehlerMelden(int ergebnis);
    bool Duplikat() const { return FDuplikat; }
    const QString &KlassenIdent() const { return FKlassenIdent; }
    const QString &LetzteMeldung() const { return FLetzteMeldung; }
    bool BasisdatenModus() const { return FBasisdaten; }
    void BasisdatenModusSetzen(bool an) { FBasisdaten = an; }
    int AbschnittIDHolen(int jahr, int abschnitt) const;
    int LernabschnittSuchen(int schuelerID, int jahr, int wechselNr, int abschnitt);
    int LernabschnittSuchenSJA(int schuelerID, int abschnittID, int wechselNr);
    int LehrerIDErmitteln(const QString &nachname, const QString &vorname);
    int ErzieherIDErmitteln(const QString &nachname, const QString &vorname, int personNr);
    bool KatalogEnthaelt(const QString &katalog, const QString &feld, const QString &wert);

    // --- key cache
    bool CacheLesen(const QString &schluessel, QVariant &wert) const;
    void CacheSchreiben(const QString &schluessel, const QVariant &wert);

    // --- messages
    void ZeilenMeldung(const QString &text);
    void MeldungHinzu(const QString &text);
    void MeldungAnhaengen(const QString &text) { FMeldungen << text; }

    // --- catalogue-key resolvers
    int KursIDSuchen(const QString &kurzBez, int jahr, int abschnitt, const QString &jahrgangID);
    QString KursartZuordnen(const QString &kursart, const QString &art);
    int FachIDErmitteln(const QString &fachKrz);
    int TeilleistungsartIDErmitteln(const QString &bezeichnung);
    int OrtIDErmitteln(const QString &plz, const QString &ort);
    int OrtsteilIDErmitteln(const QString &plz, const QString &ortsteil);
    int AnsprechpartnerIDErmitteln(int adresseID, const QString &name, const QString &vorname,
                                   const QString &anrede, const QString &telefon, const QString &email,
                                   const QString &abteilung);
    int ReligionIDErmitteln(QString &bezeichnung, const QString &statistikKrz);
    // Only the catalogue tables the kinds name; any other table is refused (0).
    int KatalogIDErmitteln(const QString &tabelle, const QString &bezeichnung);
    static const QStringList &KatalogTabellen();
    int JahrgangIDErmitteln(const QString &internKrz, QString &asdJahrgang);
    QString JahrgangIDsErmitteln(const QString &liste);
    int LehrerKuerzelIDErmitteln(const QString &kuerzel);
    int KlasseIDErmitteln(const QString &klasse, int abschnittID);
    bool SchulMerkmalPruefen(const QString &kurztext);
    bool StaatPruefen(const QString &code, bool pruefen);
    bool VerkehrssprachePruefen(const QString &code);
    bool SchulgliederungPruefen(const QString &code);
    int FachklasseIDErmitteln(const QString &code, const QString &gliederung);
    int SchwerpunktIDErmitteln(const QString &bezeichnung);
    int FoerderschwerpunktIDErmitteln(const QString &code);
    bool SchulnummerPruefen(QString &schulnr);
    // "%" and "_" of a value searched with LIKE ... ESCAPE '!' taken literally.
    static QString LikeMaskieren(const QString &wert);

    // --- kinds
    void ImportiereSchuelerBasisdaten(const QString &fn);
    void ImportiereSchuelerZusatzdaten(const QString &fn);

    // --- student detail kinds: guardians, phones, platform accounts, primary-school data,
    // language sequences, features, consents, previous schools and absences
    void ImportiereSchuelerErzieher(const QString &fn);
    void ImportiereSchuelerTelefone(const QString &fn);
    void ImportiereSchuelerLernplattformen(const QString &fn);
    void ImportiereSchuelerGSDaten(const QString &fn);
    void ImportiereSchuelerSprachenfolgen(const QString &fn);
    void ImportiereSchuleMerkmale(const QString &fn);
    void ImportiereSchuelerMerkmale(const QString &fn);
    void ImportiereSchuelerDatenschutz(const QString &fn);
    void ImportiereSchuelerBisherigeSchulen(const QString &fn);
    void ImportiereSchuelerFehlstunden(const QString &fn);
    // The stored absence that the new one repeats, -1 when none.
    int FehlstundeSuchen(int abschnittID, int fachID, int vonStd, int anzahl, int bisStd, const QDate &datum);
    // The student of fields 1 to 3 of the line; 0 after the message when there is none.
    int SchuelerDerZeile();

    // --- kinds: the school's catalogues (subjects, grade levels, classes) and its teachers
    void ImportiereFaecher(const QString &fn);
    void ImportiereJahrgaenge(const QString &fn);
    void ImportiereKlassen(const QString &fn);
    void ImportiereLehrer(const QString &fn);
    void ImportiereLehrerSonderzeiten(const QString &fn);
    void ImportiereLehrerLehraemter(const QString &fn);
    void ImportiereLehrerFachrichtungen(const QString &fn);
    void ImportiereLehrerLehrbefaehigungen(const QString &fn);
    void ImportiereLehrerLernplattformen(const QString &fn);
    // The teacher's row of the current term, filled from the line (fields 16-19, 22).
    bool LehrerAbschnittsdatenSchreiben(int lehrerID);
    // The ID of the teacher's row of the current term, made when missing (0: failed).
    int LehrerAbschnittIDHolen(int lehrerID);
    // The working rows of a catalogue kind: the rows of one key (":K" ...), editable, read afresh per
    // line, new rows numbered by the database.
    std::unique_ptr<db::Query> Arbeitsabfrage(const QString &sql);
    // Posts the working row; a row the database refuses ends the run (TImportAbbruch).
    void ArbeitszeileSpeichern(db::Dataset &zeile);
    // Sets a column of the working row of a catalogue kind: a text too long for its column is
    // left out and named, as the statement buffers do.
    void ArbeitsfeldSetzen(db::Dataset &zeile, const QString &tabelle, const QString &spalte,
                           const QVariant &wert);

    // --- courses, lesson lines and term records
    // The course file, or (AList not empty) the lines of a lesson sheet, header first; the ID of
    // the last course written, -1 when none (also for a missing file).
    int ImportiereKurse(const QString &fn, const QStringList &AList = {});
    void ImportiereKurseJahrgaenge(const QString &fn);
    void ImportiereKursLehrer(const QString &fn);
    void ImportiereSchuelerLernabschnittsdaten(const QString &fn);

    // --- grades, partial grades, Abitur results and remark texts
    void ImportiereSchuelerLeistungsdaten(const QString &fn);
    void ImportiereSchuelerTeilleistungsdaten(const QString &fn);
    void ImportiereSchuelerAbitur(const QString &fn);
    void ImportiereSchuelerAbiFaecher(const QString &fn);
    void ImportiereSchuelerVermerke(const QString &fn);
    void ImportiereSchuelerZeugnisBem(const QString &fn);
    // `spalte`: "ASV", "LELS" or "AUE"; any other column is refused.
    void ImportiereSchuelerPSFachBem(const QString &fn, const QString &spalte);
    void ImportiereSchuelerFachBem(const QString &fn);

    // --- files from outside the set, outside addresses and person groups
    // Admission confirmations ("Aufnahmen_*.txt") and the central class-10 results (";"-separated).
    void ImportiereAufnahmebestaetigung(const QString &fn);
    void ImportiereZP10(const QString &fn);
    // The ID of the first address whose column (ExtID or ID only) holds the value; -1 none.
    int AdresseSuchen(const QString &spalte, const QVariant &wert);
    void ImportiereAdressen(const QString &fn);
    void ImportiereAnsprechpartner(const QString &fn);
    void ImportiereSchuelerAdressen(const QString &fn);
    void ImportierePersonengruppen(const QString &fn);
    void ImportierePersonengruppenPersonen(const QString &fn);

private:
    // The address of a line by external ID, then by the exporting database's ID: through the
    // addresses this run took from "Adressen.dat", else a local row of that ID with the line's name.
    int adresseFinden(const QString &extID, const QString &fremdeID, const QString &name);
    void fremdeAdresseMerken(const QString &fremdeID, int id);

    // Runs the data lines of the import list (see ZeilenImportieren).
    bool ListeImportieren(const std::function<bool()> &zeile, bool personen, bool trimmen,
                          const TZustandSichern &sichern = {});
    void KurseLaden(int abschnittID);
    // `kursZeile`: a line of courses only (not a lesson line naming a course and a class).
    int KursZeileImportieren(bool jahresLayout, int abschnittID, bool kursZeile = false);
    void KlassenunterrichtImportieren(bool jahresLayout, int abschnittID, int jahr, int abschnitt);
    QList<int> FNeueKurseDerZeile; // courses the current line registered with the course checker
    // Courses the course lines of the running file took: each line is a course of its own.
    // Each with its entry of the course checker, so that hiding them takes no search per course.
    QHash<int, TKursInfo *> FKurseDerDatei;
    QList<int> FKurseDerDateiZeile; // entries the current line added

    struct Zuordnung
    {
        QList<QPair<QString, QString>> paare;
        bool nachschlagen(QString &wert) const;
    };
    struct CacheAenderung
    {
        QString schluessel;
        bool vorhanden = false;
        QVariant alt;
    };

    // A resolver writes with a buffer of its own and hands the kind's buffer back afterwards.
    struct EigenerPuffer
    {
        TTessilImport &imp;
        QStringList spalten;
        QVariantList werte;
        explicit EigenerPuffer(TTessilImport &i) : imp(i)
        {
            spalten.swap(imp.FSpalten);
            werte.swap(imp.FWerte);
        }
        ~EigenerPuffer()
        {
            imp.FSpalten.swap(spalten);
            imp.FWerte.swap(werte);
        }
    };
    void rueckmeldungFortschritt(int position, int maximum);
    QString anweisungMitWerten(const QString &sql, const QVariantList &werte, const QStringList &spalten) const;
    void fehlerMelden(const QString &sql, const QVariantList &werte, const QStringList &spalten,
                      const QString &fehler);
    bool neueKatalogZeile(const QString &tabelle, const QString &bezeichnungsSpalte, const QString &bezeichnung,
                          int &id);
    db::Dataset *katalogTabelle(const QString &name);
    db::Dataset *serverListe(const QString &name);
    bool katalogZeile(db::Dataset *t, const QString &feld, const QString &wert, bool ohneGross);
    QString katalogWert(db::Dataset *t, const QString &feld) const;
    void zuordnungDateiLesen(const QString &fn, Zuordnung &z);

    db::Connection *FCon = nullptr;
    TTransactionHandler FTrans;
    TPrimaryKeyManager FSchluessel;
    QStringList FMeldungen;
    QSet<QString> FMeldungenMenge; // the first FMeldungenGesehen entries of FMeldungen
    qsizetype FMeldungenGesehen = 0;
    QStringList FImportListe;
    QHash<QString, QVariant> FCache;
    QList<CacheAenderung> FCacheZeile; // changes made inside the current line
    bool FInZeile = false;
    bool FZeileFehlgeschlagen = false;
    TFehlerForm FFehlerForm = ffRaute;
    QStringList FFelder;
    int FFeldAnzahl = 0;
    int FZeile = 0;
    QString FCaption;
    QString FNachname, FVorname;
    bool FPersonen = false;
    bool FBasisdaten = false;
    bool FDuplikat = false;
    QString FKlassenIdent;
    QString FLetzteMeldung;
    bool FStammdatenGeaendert = false;
    bool FKurseImportiert = false;
    Zuordnung FReligion, FErzieherart;
    struct Abschnitt
    {
        int id, jahr, abschnitt;
    };
    QList<Abschnitt> FAbschnitte;
    QHash<QString, QHash<QString, int>> FSpaltenJeTabelle; // lower-case table -> lower-case column -> text size
    const QHash<QString, int> &spalten(const QString &tabelle);
    // The text sizes by the spelling of table and column the kinds use: every buffer statement
    // asks them, and lower-casing each name again cost more than the look-up.
    QHash<QString, QHash<QString, int>> FGroessenJeSchreibweise;
    QSet<QString> FFehlendeTeilleistungsarten; // partial-grade kinds the running kind looked up in vain
    void zuLangeWerteEntfernen(const QString &tabelle);
    QStringList FSpalten;
    QVariantList FWerte;
    QStringList FServerFehler; // lists whose fetch failed (reported once)
    QSet<QString> FNichtInListe; // school numbers the state's lists lack ("K_Schule;" + number)
    QStringList FGeschriebeneSpalten;
    QHash<QString, QSet<QString>> FGeschriebeneSpaltenMenge; // the same per table, for the look-up per statement
    QDate FHeute;
    QHash<QString, int> FNaechsteIDs; // lower-case table -> last key this importer inserted
    db::ResultSet FDatenschutz;       // the privacy items, read once per run
    bool FDatenschutzGelesen = false;
    void spaltenMerken(const QString &tabelle);
    // The buffer statements of a kind's run, kept by text: a line writes only its non-empty
    // columns, so the texts vary, but the same few column sets come back line after line.
    std::unordered_map<QString, std::unique_ptr<db::Statement>> FAnweisungen;
    bool FAnweisungenHalten = false;
    quint64 FAnweisungenStand = 0; // moves whenever kept statements go
    db::DbError FFehler; // of the last failed buffer statement
    // An insert of a kind's run by column set: its text, its columns' text sizes and its kept
    // statement are found once per set instead of once per line.
    struct TEinfuegeform
    {
        QStringList spalten; // as the kind added them, without the key
        bool mitID = false;
        QString sql;
        QList<int> groessen; // text size per column, 0 for none
        db::Statement *anweisung = nullptr; // valid while `stand` is FAnweisungenStand
        quint64 stand = 0;
    };
    struct TEinfuegetabelle
    {
        QString klein; // the table's name in lower case
        std::vector<TEinfuegeform> formen;
    };
    QHash<QString, TEinfuegetabelle> FEinfuegen; // by the spelling the kinds use; per kind's run
    TEinfuegeform *einfuegeformSuchen(TEinfuegetabelle &t, bool mitID);
    bool pufferAusfuehren(const QString &sql, const QVariantList &werte, TEinfuegeform *form = nullptr);
    // Within a kind's run: the birth dates and name lengths of every student, read once, so that
    // the lookup (no index can serve its date comparison) runs only where a student may match.
    QHash<QString, QList<int>> FSchuelerSchluessel; // key of birth date and name lengths -> students
    bool FSchuelerSchluesselGelesen = false;
    // `kandidaten`: the students that may match, when known (else empty: every student is searched).
    bool schuelerVielleichtVorhanden(const QString &name, const QString &vorname, const QDate &geburtsdatum,
                                     QList<int> *kandidaten = nullptr);
};
