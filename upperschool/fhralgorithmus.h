#pragma once

// The school part of the technical-college entrance qualification (FHR): finds the half-years a
// student attended, tries every admissible pair of consecutive half-years, checks the pair's
// coverage, marks the counting half-year courses and lets the FHR student object compute the
// result; the pair with the highest total is stored at the end.
//
// The student's FHR row and subject rows are read once after the rebuild; every pair is reset,
// marked and computed on them in memory, and only the state the last pair leaves is written.
//
// TFHRArbeit is the part without a database: the work tables of one pair and the coverage and
// marking rules on them. The marks to be written are collected in FSchreiben (row ID and 1 or 2
// for the pair's first or second half-year); TFHRAlgorithmus sets them on the student's rows in
// memory.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/connection.h"
#include "students/schuelerfhr.h"

class QProgressBar;

namespace upperschool {

struct TFHRFachRec
{
    QString Fach;
    int Abschnitt = 0; // 1 or 2
    int Punkte = 0;
};
using TFachRecArray = std::vector<TFHRFachRec>;

// Half-year courses by points; the order of equal points is that of the quicksort below.
class TFachSorter
{
public:
    void Clear() { FDaten.clear(); }
    void Add(const QString &fach, int abschnitt, int punkte) { FDaten.push_back({fach, abschnitt, punkte}); }
    void Sortieren(bool absteigend);
    int Anzahl() const { return static_cast<int>(FDaten.size()); }
    const TFachRecArray &Daten() const { return FDaten; }

private:
    void quickSort(int lo, int hi);
    TFachRecArray FDaten;
};

// One subject of the pair being computed.
struct TFHRZeile
{
    int ID = 0; // SchuelerFHRFaecher.ID
    QString Fach;
    int Fach_ID = 0;
    QString FachIntern;
    QString Kursart1, Kursart2;
    int Punkte1 = 0, Punkte2 = 0;
    QString Markiert1 = QStringLiteral("-"), Markiert2 = QStringLiteral("-");
};
using TFHRTabelle = std::vector<TFHRZeile>;

struct TFachRec2
{
    QString Fach;
    bool M1 = false;
    int P1 = 0;
    bool M2 = false;
    int P2 = 0;
    int AnzM = 0;
    int SumM = 0;
};

class TFHRArbeit
{
public:
    TFHRArbeit();
    virtual ~TFHRArbeit() = default;

    // --- messages
    void MeldungAnhaengen(const QString &text);
    QStringList slMsg;
    int FErrCnt = 0;

    // --- work-table operations (by code; lists are ";"-separated codes)
    TFHRZeile *Zeile(QStringView fach);
    bool Markieren(const QString &fach, int n, bool erzwingen);
    void Entmarkieren(const QString &fach, int n);
    int PunkteVon(const QString &fach, int n);
    void BesseresHalbjahrMarkieren(const QString &fach);
    bool EinFachBelegt(const QString &liste);
    bool BeideHalbjahreBewertet(const QString &fach);
    bool KursartPasst(const QString &liste, const QString &erlaubt, bool einer);
    int MarkenZaehlen(const QString &liste, bool nurPaare);
    int AnzahlDefizite(const QString &liste, bool nurMarkiert);
    int PunkteSumme(const QString &liste, bool nurMarkiert);
    void KandidatPruefen(const QString &fach, int &besteSumme, int &besteDifferenz, QString &bestes);
    // The best subject of a group after KandidatPruefen; empty when none has points in both.
    QString BestesFach(const QString &liste);

    // --- coverage and marking of Gymnasium, Gesamtschule and vocational college
    bool BelegungPruefen();
    bool BelegungAllgemein();
    void MarkierenAllgemein();
    void Auffuellen();

    // --- adult-education colleges
    bool BelegungWBK10();
    void MarkenSchreiben();
    void PaarTauschen(const QString &liste);
    void LKTauschen();
    void AGKorrektur(int &gezaehlt);
    void SchlechteresHalbjahrEntfernen(const QString &fach);
    // Row and half-year with the highest single points of fC1; false when none is above 0.
    bool BestesHalbjahrSuchen(int &zeile, int &halbjahr);
    TFachRec2 FachStand(const QString &fach);
    bool BelegungWB();
    void MarkierenWB();
    bool KursartListePasst(const TFHRZeile &z) const;

    // Builds FS, W2, W3_2, LK (and WB_FS1 from the first language given) from fC1.
    void FachgruppenBilden(const QString &ersteSprache);
    // Appends a subject to a table; false when it is left out. gruppe is the subject's group number.
    bool FachEintragen(TFHRTabelle &t, const TFHRZeile &z, const QString &statistikKrz, int gruppe);
    QString EindeutigesFach(const TFHRTabelle &t, const QString &fach) const;
    QString FachgruppeVon(const QString &fach) const { return FFachgruppen.value(fach); }

    // --- state of the pair
    TFHRTabelle fC1, fC2;
    QString FSchulform;
    QString FGliederung;
    QString FPruefOrdnung;
    QString FS, WB_FS1, W2, W3_2, W1_2, LK;
    QString FGesellschaft; // social-science list of the student
    int FAbschnitt_1 = 0, FAbschnitt_2 = 0;
    int FZiel = 11;
    TFachSorter FFachSorter, FAuffuellFaecher;
    QStringList FKursartListe;
    QMap<QString, QString> FFachgruppen; // statistics key -> subject group
    // Marks to write: (row ID, half-year 1 or 2 of the pair).
    std::vector<std::pair<int, int>> FSchreiben;

protected:
    bool inListe(const QString &liste, const QString &fach) const;
};

// The suffixes of the eight half-years in their fixed order (positions 1 to 8).
const std::array<QString, 8> &FHRSuffixe();
bool IstFHRSuffix(const QString &s);

class TFHRAlgorithmus : public TFHRArbeit
{
public:
    // fachgruppen: statistics key -> subject group (TAbitur::FachgruppenAusKatalog).
    TFHRAlgorithmus(TSchuelerFHR *schuelerFHR, bool zeigeMeldungen, db::Connection *verbindung,
                    const QMap<QString, QString> &fachgruppen);
    ~TFHRAlgorithmus() override;
    TFHRAlgorithmus(const TFHRAlgorithmus &) = delete;
    TFHRAlgorithmus &operator=(const TFHRAlgorithmus &) = delete;

    void AuSFuehren(const QString &schuelerIDs);
    void MeldungenLeeren() { slMsg.clear(); }
    void MeldungenZeigen();

    bool ZeigeMeldungen() const { return FZeigeMeldungen; }
    void setZeigeMeldungen(bool b) { FZeigeMeldungen = b; }
    bool LeistungsDatenHolen() const { return FLeistungsDatenHolen; }
    void setLeistungsDatenHolen(bool b) { FLeistungsDatenHolen = b; }
    QProgressBar *ProgressBar() const { return FProgress; }
    void setProgressBar(QProgressBar *p) { FProgress = p; }
    // Asked before each student: true once the user cancelled; the rest stay as they are.
    std::function<bool()> Abgebrochen;
    db::Connection *ConTessil() const { return fConTessil; }

    // Results of the last student.
    bool FHR_Erreicht = false;
    int FHR_1 = 0, FHR_2 = 0, FHR_GesamtPunkte = 0;
    bool FHR_Belegung = false, FHR_BelegungGes = false;
    std::array<bool, 9> F_A{};        // 1..8
    std::array<QString, 9> F_A_Fld{}; // 1..8
    int F_A_Anzahl = 0;
    // Every pair tried: positions and total (-1 when not computed).
    struct TVersuch
    {
        int k1, k2, punkte;
        bool erreicht;
    };
    std::vector<TVersuch> Versuche;

    // Steps of the run, each inside the student's transaction; false on a failed statement.
    bool FHRSchuelerLaden();
    void KopfSchreiben();
    bool HalbjahreErmitteln();
    bool ZweiHalbjahreBewertet();
    bool PaareBis4Versuchen();
    bool PaareAb5Versuchen();
    bool PaarBerechnen(int k1, int k2);
    // The best pair once more, for writing: when it was the last pair computed, the rows in memory
    // hold its state already, and only its messages and its entry in Versuche are repeated.
    bool BestesPaarBerechnen();
    // On the rows in memory.
    void RelevanzZuruecksetzen();
    void PaarMarkieren();
    void KursartAllgSchreiben();
    // Writes what the pairs left in memory; nothing when no pair was tried.
    bool ZeilenSchreiben();

private:
    // A subject row of the student with its catalogue entry.
    struct TFachZeile
    {
        TFHRFachStand stand;
        qint64 Fach_ID = 0;
        QString FachKrz, StatistikKrz;
        int gruppe = 0;
        bool imKatalog = false;
        QString kursartAllg; // to be written; empty: left as it is
        // Marks and general course kind as stored, and as the row holds them before the pairs.
        std::array<QVariant, 8> gespeichertR, basisR;
        QVariant gespeichertKursartAllg, basisKursartAllg;
    };

    bool schuelerBerechnen();
    // The reset and rebuild: on the rows read into memory where the FHR object allows it, else
    // through it (stored, then read back).
    bool datenAktualisieren();
    bool fhrZeileAusDaten();
    // The first row of a read of SchuelerFHR into FFHRZeile (empty without one).
    void fhrZeileEintragen(const db::ResultSet &fhr);
    bool paareVersuchen(int von);
    bool fehler(const QString &was);
    // Closes the FHR object's data sets: the rows were written past them.
    void schliessen();
    bool abschlussEintragen();
    bool faecherLesen();
    bool faecherSchreiben();
    bool katalogLesen();
    QVariant &fhrFeld(const QString &spalte);
    TFachZeile *fachZeile(qint64 id);

    TSchuelerFHR *FSchuelerFHR;
    bool FZeigeMeldungen;
    db::Connection *fConTessil;
    QProgressBar *FProgress = nullptr;
    bool FLeistungsDatenHolen = false;
    bool FHeaderDone = false;
    bool FNameDone = false;
    qint64 FS_ID = 0;
    QString FSchuelerName;
    QString FGliederungASD;
    bool FSchulformGelesen = false;
    bool FAutoAbschluss = false; // the FHR object's setting when the run started
    TFHRSchuelerdaten FSchuelerdaten;
    // The subject catalogue, read once per run: Fach_ID -> statistics key and group number.
    struct TKatalogFach
    {
        QString StatistikKrz;
        int gruppe = 0;
    };
    QHash<qint64, TKatalogFach> FKatalog;
    bool FKatalogGelesen = false;

    // The student and all his sections, read once.
    std::vector<TFHRAbschnitt> FAbschnitte;
    // The student's rows in memory; the FHR row by lower-case column name, also as stored.
    QHash<QString, QVariant> FFHRZeile, FFHRGespeichert;
    // The column names of the last read of the FHR row, and folded to lower case.
    QStringList FFHRSpalten, FFHRSpaltenKlein;
    // The subject rows as read by the run (when not from the FHR object's data set) and the marks
    // and kinds a rebuild left in memory gives them.
    std::optional<db::ResultSet> FFaecherGelesen;
    std::vector<TFHRAufbauZeile> FAufbau;
    bool FImSpeicher = false;
    // Positions of the subject rows' columns in the last read.
    struct TFaecherSpalten
    {
        QStringList namen;
        int id = -1, fachID = -1, fachKrz = -1, kursartAllg = -1;
        std::array<int, 8> r{}, p{}, k{};
    };
    std::optional<TFaecherSpalten> FFaecherSpalten;
    // The FHR qualification key per regulation and grade level, looked up once per run.
    QHash<QString, QString> FAbschlussKrz;
    QVariant FLeer;
    std::vector<TFachZeile> FFaecher;
    std::optional<QString> FErsteSprache;
    bool FZurueckgesetzt = false;
    std::optional<TFHRErgebnis> FErgebnis; // of the last pair computed
    // The last pair computed to its end, with the messages it appended and its entry in Versuche.
    struct TLetztesPaar
    {
        int k1 = 0, k2 = 0;
        QStringList meldungen;
        TVersuch versuch{};
    };
    std::optional<TLetztesPaar> FLetztesPaar;
};

} // namespace upperschool
