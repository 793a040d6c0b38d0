#pragma once

// The promotion engine's view of one student: the student's and the term's facts, the four
// subject tables that the rule sets reshape (rows move between them), the loading of the
// subjects for each regulation option and the small service operations that the rules use to
// count, select, compare and report subjects. The rows are read from the database once per
// student and the tables are rebuilt from them for every option.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/util/schooltypes.h"
#include "rules/pm2wrapper.h"

namespace db {
class Connection;
class Statement;
struct ResultSet;
} // namespace db

namespace rest {
class TDM_REST;
}

class TFachEigenschaften;

namespace rules {

// A subject-table value against a limit by the operator of a rule ("=", ">", ">=", "<=", "<");
// "<=" and "<" take only values above 0 (an empty grade is no value).
bool WertVergleichen(double v, double grenze, const QString &op);

// One subject row of the subject tables. Grades that are not set are empty (std::nullopt);
// 999 stands for an examination grade that is marked but missing.
struct TFachZeile
{
    int ID = 0;
    int Fach_ID = 0;
    QString Fach;    // statistical code; for a foreign language only its letter
    QString FachKrz; // the school's abbreviation
    QString FachIntern;
    QString Fachname;
    QString Fachgruppe;
    QString FachgruppeIntern;
    QString FachgruppeIntern2;
    QString Unterichtssprache;
    QString FremdspracheKrz;
    int BeginnJahrgang = 0;
    QString Reihenfolge;
    QString Kursart;
    std::optional<double> Note;
    QString NoteKrz;
    QString IstSchriftlich;
    QString IstSchriftlichBA;
    std::optional<double> NoteSchr, NoteMdl, NotePrfGesamt;
    std::optional<int> NoteAbschl, NoteAbschlBA;
    int Wochenstd = 0;
    int Gewichtung = 1;
    int GewichtungFHR = 0;
    int Fachgruppe_ID = 0;
    QString Prf10Fach;
    QString Gemahnt;

    // A column by its name, as the service operations take names: text columns as QString,
    // numbers as int or double, an empty grade as an invalid QVariant.
    QVariant Wert(const QString &feld) const;
    // The column as text: an empty grade gives "", numbers without trailing zeros ("4", "2.5").
    QString Text(const QString &feld) const;
    // The column as number; an empty grade gives 0 (what the rules read for "no grade").
    double Zahl(const QString &feld) const;
};

// A subject table: the rows in load order. Small, so lookups walk the rows.
class TFachTabelle
{
public:
    std::vector<TFachZeile> Zeilen;

    int Anzahl() const { return int(Zeilen.size()); }
    bool Leer() const { return Zeilen.empty(); }
    void Leeren() { Zeilen.clear(); }
    void Anhaengen(const TFachZeile &z) { Zeilen.push_back(z); }
    void Anhaengen(TFachZeile &&z) { Zeilen.push_back(std::move(z)); }
    TFachZeile *Suchen(int id);
    const TFachZeile *Suchen(int id) const;
    bool Loeschen(int id);

    auto begin() { return Zeilen.begin(); }
    auto end() { return Zeilen.end(); }
    auto begin() const { return Zeilen.begin(); }
    auto end() const { return Zeilen.end(); }
};

// A subject table as rows of the prognosis wrapper (columns "Fach", "Note", "Kursart",
// "FachIntern", "Fachgruppe", "FachName").
class TFachTabellenZeilen : public PM2Zeilen
{
public:
    explicit TFachTabellenZeilen(const TFachTabelle &t) : m_t(t) {}
    bool ersteZeile() override;
    bool naechsteZeile() override;
    QVariant wert(const QString &spalte) const override;
    const std::vector<PrognoseFachZeile> *alleZeilen() const override { return nullptr; }

private:
    const TFachTabelle &m_t;
    size_t m_pos = 0;
};

// The values of one subject as the loader hands them to FachHinzufuegen. An examination text
// that is not given stays std::nullopt; "?" marks a grade that is due but missing.
struct TFachEingabe
{
    int Fach_ID = 0;
    QString Fach; // statistical code, possibly with the start number of a language
    QString FachKrz;
    QString Fachname;
    bool IstSprache = false;
    QString Kursart;
    QString NoteKrz;
    int Wochenstd = 0;
    QString Unterichtssprache;
    bool Gemahnt = false;
    bool IstSchriftlich = false;
    bool IstSchriftlichBA = false;
    QString NoteSchrText;
    std::optional<QString> NoteMdlText, NotePrfGesamtText, NoteAbschlText, NoteAbschlBAText;
    int Gewichtung = 1;
    int GewichtungFHR = 0;
    int Fachgruppe_ID = 0;
    QString Prf10Fach;
};

// One row of the student's language sequence as the engine needs it.
struct TSprachfolgeZeile
{
    QString Sprache;
    QString ASDJahrgangVon;
    int ReihenfolgeNr = 0;
    QString Referenzniveau;
};

// Fields, subject tables and service operations of the promotion engine. The rule sets derive
// (through TPruefungsAlgorithmus); the table tests reach the fields and the operations directly.
class TPruefSchuelerDaten
{
public:
    TPruefSchuelerDaten();
    virtual ~TPruefSchuelerDaten();
    TPruefSchuelerDaten(const TPruefSchuelerDaten &) = delete;
    TPruefSchuelerDaten &operator=(const TPruefSchuelerDaten &) = delete;

    // --- loading -------------------------------------------------------------------------------
    void TabellenAnlegen();
    void TabellenLeeren();
    // Loads the subjects of the current option into fC0 and fCS; true when any was loaded.
    // Merken: the student has further options; while the student's facts stay the same, their loads
    // take the tables as this one leaves them.
    bool FaecherLaden(bool Merken = false);
    void FachHinzufuegen(const TFachEingabe &e);
    int SprachBeginn(const QString &Fach);
    int SprachenfolgeLaden();
    // Forgets the rows read for the last student, so the next load reads them again.
    void SchuelerZeilenVergessen();

    // --- service operations ----------------------------------------------------------------------
    bool IstGOStB10() const;
    static void AnhaengenWennFehlt(const QString &Teil, QString &Text);
    bool IstBANotenGliederung() const;
    static bool FeldHatNote(const QVariant &wert);
    static bool FeldHatNote(const TFachZeile &z, const QString &feld);
    bool IstInListe(const QString &Wert, const QString &Liste);
    static bool BeginntMitPraefix(const QString &Text, const QString &Praefixe);
    static int AnzahlMitWert(const TFachTabelle &t, const QString &feld, const QString &wert);
    static void KursartVonFach(const TFachTabelle &t, const QString &Fach, QString &Kursart);
    static void IDsHauptkurse(const TFachTabelle &t, const QString &feld, QString &IDs, const QString &wert);
    static void IDsMitWert(const TFachTabelle &t, const QString &feld, QString &IDs, int laenge,
                           const QString &wert);
    // Sets FBesteNote.
    void BestesFach(const TFachTabelle &t, const QString &feld, QString &ID, int ausgeschlossen,
                    const QString &wert);
    static void IDsMitVergleich(const TFachTabelle &t, const QString &feld, QString &IDs, int ausgeschlossen,
                                double grenze, const QString &op);
    static void IDsAusListeMitVergleich(const TFachTabelle &t, const QString &IDs, QString &Treffer,
                                        double grenze, const QString &op, const QString &feld);
    void FaecherVerschieben(TFachTabelle &von, TFachTabelle &nach, const QString &IDs);
    static void FaecherEntfernen(TFachTabelle &t, const QString &IDs);
    static void NoteInFachText(const TFachTabelle &t, int ID, QString &Text);
    static void WertInFachText(const TFachTabelle &t, int ID, QString &Text, const QString &feld);
    static int AnzahlUnter(const TFachTabelle &t, int grenze, const QString &feld);
    bool ReferenzniveauErreicht(const QString &niveau) const;
    static void FachZuFachKrz(const TFachTabelle &t, const QString &FachKrz, QString &Fach);
    void AusgleichsfachMelden(const QString &IDs, TFachTabelle &t, bool loeschen, QString &Text);

    // Messages (the engine records them; see TPruefungsAlgorithmus).
    virtual void MeldungHinzu(const QString &Text) = 0;
    void MeldungenAusListe(const QString &Kopf, QString &Liste);

    // The subject group of a statistical code and the group number of a subject; the engine
    // asks the catalogue module and the subject properties, tests may answer themselves.
    virtual QString FachgruppeVonFach(const QString &fach);
    virtual int FaechergruppeVonFach(int fach_ID);
    virtual int GewichtungABVonFach(int fach_ID);
    virtual int GewichtungBBVonFach(int fach_ID);
    // The engine's own subject properties on its connection (made on first use); dropped so the
    // next run reads the subjects again.
    TFachEigenschaften *FachEigenschaftenObjekt();
    void FachEigenschaftenNeuLesen();

    // --- fields --------------------------------------------------------------------------------
    QString fSchuelerName;
    int fMaxID = 0;
    bool fPrfOrdDone = false;
    QStringList slMsg, slMsgGes;
    QString fKlassenart;
    bool fIstVersetzt = false;
    bool FIst_BK = false;
    bool fExternalConnection = true;
    bool FIst_BKAbschl_ZP10 = false;
    bool FMdlFaecherErmitteln = false;
    bool FZulassung = false;
    int FAnzLeer = 0;
    QString FDBFormat = QStringLiteral("MYSQL");
    int FAnzahlNichtGemahnt = 0;
    QStringList FPruefOrdListe;
    db::Connection *FConTessil = nullptr;
    rest::TDM_REST *FREST = nullptr; // the catalogue module; the program's DM_REST when not set
    int FSJA_ID = 0;
    TFachTabelle fC0, fC1, fC2, fCS;
    QStringList FRefNiveaus;
    QString fPruefOrdnung;
    QString fTeilPruefOrdKrz, fTeilPruefOrdKrzMax, fTeilPruefOrdLang;
    int fAbschnitt = 0;
    bool FBK_Aktiv = false;
    QString FBK_Modus = QStringLiteral("?");
    QString FPruefungsArt = QStringLiteral("V");
    QString FSchulgliederung;
    QString FSchulgliederungDetail;
    TBKGliederung FBKGliederung = glUnbekannt;
    bool FMeldungAktiv = true;
    bool FNachprFaecherErmitteln = false;
    QString FNPFaecher;
    double FGrenznote = 4.0;
    int FS_ID = 0;
    int FA_ID = 0;
    int FAnzSprachenSI = 0;
    int FAnzSprachenBK = 0;
    int FPraktPrfNote = 999, FNoteKolloquium = 999;
    bool FBAP_Vorhanden = false, FFachPraktAnteilAusr = false;
    QString FNotePraktischePruefung;
    QString FAbgangsart, FBildungsGang;
    bool FBerufsabschluss = false;
    double FBesteNote = 1000;
    QString FJahrgang;
    QString FKlasse;
    int FFachklasse_ID = 0;
    QString FFachklasse;
    bool FWiederholung = false;
    int FJahrgang_ID = 0;
    bool fZuwenigFaecher = false;
    QString FSchulform;
    int FAnzahlAbschnitte = 1;
    int FGesamtnoteGS = 0, FGesamtnoteNW = 0;
    bool FVolljaehrig = false;
    QString FInfoNichtGemahnt;
    bool FFSF = false;
    bool fMSP = false;
    int FDauerUnterrichtseinheit = 45;
    QStringList FPONichtUnterstuetzt;
    QStringList FTextNoten;
    bool FAbbruch = false, FPrognoseIgnorieren = false;
    QString FLSEntlassart, FEntlassart;
    QStringList FAbschlussHierarchie;
    bool fNameDone = false;
    QString FNachname, FVorname;
    // The setting "NichtGemahnte5Ignorieren" of the settings store, taken when the engine is made.
    bool FIgnNichtGemahnte5 = false;

protected:
    // The student's rows, read once per student (FS_ID, FA_ID and the statement kind).
    struct SchuelerZeilen;
    std::unique_ptr<SchuelerZeilen> m_zeilen;
    std::unique_ptr<TFachEigenschaften> m_fachEigenschaften;
    const std::vector<TSprachfolgeZeile> &Sprachenfolge();
    // Runs a reading statement on FConTessil, prepared once and reused for every student (a fresh
    // prepare per student costs more than the rules themselves). On failure the driver's text is
    // in m_leseFehler.
    bool Lesen(const QString &sql, db::ResultSet &out, const QVariantList &params);
    // The first value of the first row through Lesen; invalid on error or no row.
    QVariant Wert(const QString &sql, const QVariantList &params);
    // Drops the prepared statements, e.g. before the connection goes away.
    void AnweisungenVergessen();
    QString m_leseFehler;

private:
    bool faecherZeilenLesen(int art, const db::ResultSet *&rows);
    std::unordered_map<QString, std::unique_ptr<db::Statement>> m_anweisungen;
    // Column positions of the subject statements by statement kind, found on their first rows:
    // each statement's column list is fixed, so the names are not searched per student.
    std::vector<std::vector<int>> m_faecherSpalten;
    // Catalogue answers of the run: asked for every subject row of every option.
    QHash<QString, QString> m_fachgruppen;
    QHash<int, int> m_faechergruppen;
    // Vocational subjects: the group depends on branch and trade class as well.
    QHash<std::pair<QString, qint64>, int> m_bkFaechergruppen;
};

} // namespace rules
