#pragma once

// The course-choice checker of the upper school for one student: the subject table of the six
// half-years (1 = EF.1, 2 = EF.2, 3 = Q1.1, 4 = Q1.2, 5 = Q2.1, 6 = Q2.2), the student's language
// and examination data, the course counter, the course-choice rules of Gymnasium/Gesamtschule
// and of the evening schools, and the entry points of the course marking and the Abitur blocks.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "upperschool/abiergebnisverwalter.h"
#include "upperschool/kurztexte.h"
#include "upperschool/listeneintraege.h"
#include "upperschool/textmerker.h"

namespace upperschool {

class TFarelMessenger;

enum TAbiErgebnisFlag {
    aeMarkierungsfehler = 0,
    aeZugelassen,
    aeNichtBestanden,
    aeBestanden,
    aeLeistungFehlt,
    aeMdlErgebnisFehlt,
    aeViertesFachFehlt,
    aeKlausurFehlt,
    aeLKKlausurFehlt,
    aeKurszahlI,
    aeDefiziteI,
    aeLKDefiziteI,
    aePunktsummeI,
    aeDefiziteII,
    aeLKDefiziteII,
    aePunktsummeII
};

// Set of TAbiErgebnisFlag (16 members).
class TAbiErgebnisMenge
{
public:
    bool contains(TAbiErgebnisFlag f) const { return (m_bits >> int(f)) & 1u; }
    void insert(TAbiErgebnisFlag f) { m_bits |= quint32(1u << int(f)); }
    void remove(TAbiErgebnisFlag f) { m_bits &= ~quint32(1u << int(f)); }
    void clear() { m_bits = 0; }
    bool isEmpty() const { return m_bits == 0; }
    bool operator==(const TAbiErgebnisMenge &) const = default;

private:
    quint32 m_bits = 0;
};

enum TPunktsummenModus { psmZulassung, psmZwischenstand, psmEndstand };
enum TAufrufendesProgramm { apFAREL, apTESSIL };

constexpr int kFarbeGruen = 65280;

// One row of the subject table fC0; index n of the per-half-year arrays is half-year n (0 unused).
struct TFachZeile
{
    int LfdNr = 0;
    int Fach_ID = 0;
    QString FachStatKrz;
    QString FachStatKrzOrig;
    QString FachInternKrz;
    QString Fachname;
    QString Fachgruppe;
    QString Basisfach;
    QString Unterrichtssprache;
    QString BeginnJahrgang;
    QString SprachenFolge;
    QString Fremdsprache;
    QString Leitfach1Krz;
    QString Leitfach2Krz;
    std::array<QString, 7> KA;
    std::array<int, 7> WS{};              // 0 where no course
    std::array<QString, 7> MA;            // 3..6
    std::array<std::optional<int>, 7> PU; // 3..6
    int Abiturfach = 0;
    QString Aufgabenfeld;
    QString MA_FA;
    std::optional<int> PU_FA;
    bool operator==(const TFachZeile &) const = default;
};

// One row of FAbiturDaten (Abitur subjects 1 to 4).
struct TAbiturDatenZeile
{
    int Fach_ID = 0;
    int Abiturfach = 0;
    std::optional<int> AbiPruefErgebnis;
    std::optional<int> MdlPruefErgebnis;
    QString MdlZusatzPruefung;
    double Berechnung = 0;
    int Fehler = 0;
    bool operator==(const TAbiturDatenZeile &) const = default;
};

// Working tables of the course marking.
struct TMarkierTempZeile
{
    QString Fach;
    int Abschnitt = 0;
    int Punkte = 0;
    int Wichtung = 0;
};

struct TReliRestZeile
{
    QString Fach;
    int Punkte_3 = 0, Punkte_4 = 0, Punkte_5 = 0, Punkte_6 = 0;
    int PunktSumme = 0;
};

struct TSchuelerBelegdaten
{
    int ID = 0;
    bool SPP = false;
    bool HatEFDaten = false;
    QString LateinBeginn;
    QString BilingualerZweig = QStringLiteral("-");
    bool Sportbefreit = false;
    QString S1_Sprachen;
    QString S1_Sprachen_5_6_7;
    QString S1_Sprachen_8_9;
    QString S1_Sprachfaecher_5_6_7;
    QString S1_Sprachfaecher_8_9;
    bool Einsprachler = false;
    bool FS2_SekI_manuell = false;
    QString Konfession;
    QString BLL_Art = QStringLiteral("K");
    int BLL_Punkte = 0;
    bool operator==(const TSchuelerBelegdaten &) const = default;
};

struct TAbiturRec
{
    int SummeAnzahlMarkiert = 0, SummePunkteMarkiert = 0;
    int Punktsumme_I = 0;
    int Kurszahl_I = 0, Kurszahl_I_GK = 0, Kurszahl_I_LK = 0, Kurszahl_I_0_Pkt = 0;
    int LK_Defizite_I = 0, Defizite_I = 0;
    double Durchschnitt_I = 0;
    int Farbe_Anzahl_I = kFarbeGruen, Farbe_LK_Defizite_I = kFarbeGruen, Farbe_Defizite_I = kFarbeGruen,
        Farbe_Punktsumme_I = kFarbeGruen;
    int Punktsumme_LK = 0, Punktsumme_GK = 0;
    int Punktsumme_II = 0, LK_Defizite_II = 0, Defizite_II = 0;
    double Durchschnitt_II = 0;
    int Farbe_LK_Defizite_II = kFarbeGruen, Farbe_Defizite_II = kFarbeGruen,
        Farbe_Punktsumme_II = kFarbeGruen;
    int Punktsumme_Abi = 0;
    double Durchschnitt_Abi = 0;
    bool AbiturAbbruch = false;
    double Abiturnote = 0;
    double Abiturnote_Besser = 0;
    int Punktabstand_Besser = 0;
    double Abiturnote_Schlechter = 0;
    int Punktabstand_Schlechter = 0;
    bool Bestehenspruefung = false, BlockIIDefizite = false, LeistungenVollstaendig = false;
    TAbiErgebnisMenge Ergebnisse;
    bool operator==(const TAbiturRec &) const = default;
};

struct TKurseStunden
{
    int Kurse = 0;
    double Stunden = 0;
    int AnzGKS = 0;
    int AnzGK = 0;
};
using TSummen = std::array<TKurseStunden, 8>; // elements 1 to 7

struct TZweierCombi
{
    int Abschnitt1 = 0;
    int Abschnitt2 = 0;
};
using TZweierCombiArray = std::array<TZweierCombi, 6>;

// Counts the courses per statistics key for the number of countable courses.
struct TKursZahlRecord
{
    QString StatistikKrz;
    int AnzahlKurse = 0;
    int AbiturArt = 0; // 0 none, 1 third or fourth Abitur subject, 2 first or second
    QString BelegungsMuster = QStringLiteral("------");
    bool operator==(const TKursZahlRecord &) const = default;
};

class TKursZaehler
{
public:
    void Initialisieren();
    void FachHinzu(const QString &stkrz, int abif, const std::array<QString, 7> &ka);
    // Countable courses; the caps are written back into the records.
    int Gesamtzahl();

    int AnzahlKurseE() const { return FAnzahlKurseE; }
    bool PX_ist_BLL() const { return FPX_ist_BLL; }
    void setPX_ist_BLL(bool on) { FPX_ist_BLL = on; }
    const std::vector<TKursZahlRecord> &KursZahlen() const { return FKursZahlen; }

private:
    std::vector<TKursZahlRecord> FKursZahlen;
    int FAnzahlKurseE = 0;
    bool FPX_ist_BLL = false;
};

// The arguments of FachHinzu, in their order; course kinds and points of half-year n at index n.
struct TFachDaten
{
    int fach_id = 0;
    QString statkrz;
    QString internkrz;
    QString fachname;
    QString fachgruppe;
    QString usprache;
    QString fsprache;
    QString sprfolge;
    QString leitfach1;
    QString leitfach2;
    QString beginn_jg;
    std::array<QString, 7> ka; // ka_e1, ka_e2, ka_q1 .. ka_q4 at 1..6
    int E1_WStd = 0;
    int E2_WStd = 0;
    int Q_WStd = 0;
    int abifach = 0;
    std::array<QString, 7> pkt; // pkt_q1 .. pkt_q4 at 3..6
    std::array<bool, 7> m{};    // m_q1 .. m_q4 at 3..6
    bool m_fa = false;
    QString aufgabenfeld;
    QString pkt_fa;
    std::array<int, 7> w{}; // w_q1 .. w_q4 at 3..6
};

// The marks of one FachHinzu call: m at 3..6, fa for the technical-college subject (given points).
struct TFachMarken
{
    std::array<bool, 7> m{};
    bool fa = false;
};

// The rows of the subject table by internal abbreviation, found ignoring case (the first row of
// each spelling in any case). The spelling a row carries, which nearly every question uses, is
// found without lower-casing the question.
class TFachIndex
{
public:
    void clear();
    void hinzu(const QString &internKrz, int zeile);
    void neuAufbauen(const std::vector<TFachZeile> &zeilen);
    // -1 when no row carries the abbreviation.
    int finden(const QString &internKrz) const;

private:
    // A student has a few dozen rows at most: lists beat hashes with a node per row.
    std::vector<std::pair<QString, int>> m_klein; // first spelling of each lower case -> its first row
    std::vector<std::pair<QString, int>> m_genau; // as spelt -> the row of its lower case
    // The answers so far: the rules ask the same few texts of the subject lists at every step.
    mutable TTextMerker<int> m_gefunden;
};

// What loading a student (Initialisieren, setPruefungsOrdnung, FachHinzu, AbiturdatenHinzu and the
// student's data) left in the checker, before any rule or marking ran on it.
struct TGeladenerSchueler
{
    // The settings the load read.
    QString schulform;
    bool fuerAbitur = false;
    // What it set.
    std::vector<TFachZeile> fC0;
    std::vector<int> eingabe; // per row of fC0: the FachHinzu call that made it
    TFachIndex index;
    TKursZaehler kursZaehler;
    std::vector<TAbiturDatenZeile> abiturDaten;
    TSchuelerBelegdaten schueler;
    QString pruefOrd, poKrz, gliederung;
    int jgE = 0, jgQ1 = 0, jgQ2 = 0, lfdNr = 0, anzahlFA = 0, punkteFA = 0;
};

class TAbiturBelegPruefer
{
public:
    // The course-planning connection is always absent here: the school's offer lists stay empty.
    explicit TAbiturBelegPruefer(const QString &schulform);
    virtual ~TAbiturBelegPruefer();
    TAbiturBelegPruefer(const TAbiturBelegPruefer &) = delete;
    TAbiturBelegPruefer &operator=(const TAbiturBelegPruefer &) = delete;

    // --- set-up
    void setSchulform(const QString &schulform);
    const QString &Schulform() const { return FSchulform; }
    void setPruefungsOrdnung(const QString &text);
    const QString &PruefungsOrdnung() const { return FPruefOrd; }
    const QString &Gliederung() const { return FGliederung; }
    const QString &PO_Krz() const { return FPO_Krz; }
    int Jg_E() const { return FJg_E; }
    int Jg_Q_1() const { return FJg_Q_1; }
    int Jg_Q_2() const { return FJg_Q_2; }
    void FaecherBelegbarkeitAktualisieren();

    bool FuerAbitur() const { return FFuerAbitur; }
    void setFuerAbitur(bool on) { FFuerAbitur = on; }
    double DauerUnterrichtseinheit() const { return FDauerUnterrichtseinheit; }
    void setDauerUnterrichtseinheit(double minutes) { FDauerUnterrichtseinheit = minutes; }
    TAufrufendesProgramm AufrufendesProgramm() const { return FAufrufendesProgramm; }
    void setAufrufendesProgramm(TAufrufendesProgramm p) { FAufrufendesProgramm = p; }
    int AktivLevel() const { return FAktivLevel; }
    int End_Hj() const { return FEnd_Hj; }

    // --- loading a student
    void Initialisieren(QChar bll_art, int bll_pkt);
    static QString KursartNormieren(const QString &text);
    bool FachHinzu(const TFachDaten &d);
    void AbiturdatenHinzu(int fach_id, int abiturfach, int abiprueferg, int mdlprueferg);
    int AbiturPunkteBerechnen(int fach_id, bool mdlImmer) const;
    void SetzeSchuelerdaten(int s_id, bool s1_2fs_manuell, const QString &s1_spr, const QString &s1_spr_5_6_7,
                            const QString &s1_spr_8_9, const QString &s1_sprfaecher_5_6_7,
                            const QString &s1_sprfaecher_8_9, const QString &biling_zweig, bool spp,
                            bool sportattest, const QString &lateinbeg);
    void SetzeWeitereSchuelerdaten(const QString &konf);
    // The load just done, to be taken up again by an operation that follows on the same inputs
    // (the admission right after the marking), instead of building the subject table anew.
    TGeladenerSchueler GeladenenSchuelerSichern() const;
    // The checker as after that load with the marks given per FachHinzu call; false (and nothing
    // changed) where a setting the load read has changed since, so that it must load anew.
    bool GeladenenSchuelerHerstellen(const TGeladenerSchueler &s, const std::vector<TFachMarken> &marken);
    // The same, taking the rows over from s where it matches (s is then left empty).
    bool GeladenenSchuelerHerstellen(TGeladenerSchueler &&s, const std::vector<TFachMarken> &marken);

    // --- data
    const std::vector<TFachZeile> &fC0() const { return m_fC0; }
    const std::vector<TAbiturDatenZeile> &AbiturDaten() const { return FAbiturDaten; }
    const TSchuelerBelegdaten &Schueler() const { return FSchueler; }
    const TAbiturRec &AbiturErgebnisse() const { return FAbiturErgebnisse; }
    TKursZaehler &KursZaehler() { return FKursZaehler; }
    const TSummen &Summen() const { return FSummen; }
    const QStringList &Meldungen() const { return FMeldungen; }
    void MeldungenLeeren() { FMeldungen.clear(); }
    const QStringList &BelegungsMeldungen() const { return FBelegMeldungen; }
    bool FehlerVorhanden() const { return FFehlerZahl > 0; }
    int FehlerZahl() const { return FFehlerZahl; }
    bool BilingualesSachfachBelegt() const { return FBilSF_Belegt; }
    bool Abbruch() const { return FAbbruch; }
    void setAbbruch(bool on) { FAbbruch = on; }
    int Anzahl_FA() const { return FAnzahl_FA; }
    int Punkte_FA() const { return FPunkte_FA; }
    bool Markiert_FA() const { return FMarkiert_FA; }
    const QString &Menge_A() const { return FMenge_A; }
    const QString &Menge_C() const { return FMenge_C; }
    const QString &Menge_D() const { return FMenge_D; }
    const TZweierCombiArray &ZweierCombis() const { return m_zweierCombis; }
    // Every code reported by the last run, in order, with text and group (information included).
    struct TGemeldet
    {
        QString Code;
        QString Text;
        QString Gruppe;
    };
    const std::vector<TGemeldet> &Gemeldet() const { return m_gemeldet; }
    QStringList GemeldeteCodes() const;

    // --- per-subject questions (subjects named by FachInternKrz, found ignoring case)
    bool IstLKBelegt(const QString &fach, int von, int bis) const;
    bool IstGKSBelegt(const QString &fach, int von, int bis) const;
    bool IstGKBelegt(const QString &fach, int von, int bis) const;
    bool IstZKBelegt(const QString &fach, int von, int bis) const;
    bool AbiturfachIn(const QString &fach, std::initializer_list<int> nummern) const;
    bool SchriftlichBelegt(const QString &fach, int von, int bis) const;
    bool MuendlichBelegt(const QString &fach, int von, int bis) const;
    bool IstBelegt(const QString &fach, int von, int bis, const QString &filter = QString()) const;
    bool BelegtMitPunkten(const QString &fach, int von, int bis) const;
    bool DurchgehendMitPunktenBelegt(const QString &fach, int von, int bis) const;
    bool BelegtMitMuster(const QString &fach, int von, int bis, QString *muster,
                         const QString &filter = QString()) const;
    bool ZweiAufeinanderfolgendeMitPunkten(const QString &fach) const;
    bool ZweiAufeinanderfolgendeBelegt(const QString &fach, int von, int bis) const;
    int ErsterZKAbschnitt(const QString &fach) const;
    bool IstMarkiert(const QString &fach, int n) const;
    int AnzahlMarkiert(const QString &fach, int von, int bis, const QString &filter = QString()) const;
    int AnzahlBelegt(const QString &fach, int von, int bis, const QString &filter = QString()) const;
    int AnzahlMitPunkten(const QString &fach, int von, int bis, const QString &filter = QString()) const;
    int WochenstundenSumme(const QString &fach, int von, int bis) const;
    int PunkteImAbschnitt(const QString &fach, int n) const;
    int FachIDVon(const QString &fach) const;
    QString FachIDListe(const QString &faecher) const;
    QString StatKrzVon(const QString &fach) const;
    QString FachnameVon(const QString &fach) const;
    QString FachgruppeVon(const QString &fach) const;
    bool IstFremdsprache(const QString &fach) const;
    bool IstFremdspracheStatKrz(const QString &statkrz) const;
    QString InternKrzVon(int fachId) const;
    bool StatKrzInListe(const QString &statkrz, const QString &faecher) const;
    static QString AbschnittsBezeichnung(int n);
    static bool SpracheAusSekI(const QString &statkrz);
    static bool SpracheAusSekII(const QString &statkrz);
    static bool Beginn_IstSekI_Jg(const QString &jg);
    static bool Beginn_IstSekII_Jg(const QString &jg);
    QString Fremdsprachen_Suffix_Ermitteln(const QString &faecher) const;
    QString W6_mit_anderer_FS_als(const QString &buchstaben) const;
    // The same with the suffixes of the languages W1_2 and W1_3 given: the marking asks per language.
    QString W6_mit_anderer_FS_als(const QString &buchstaben, const QString &sprachSuffixe) const;

    // --- marks (read by the driver)
    bool MarkierungenHolenStatKrz(const QString &statkrz, bool &m3, bool &m4, bool &m5, bool &m6) const;
    bool MarkierungenHolenInternKrz(const QString &internkrz, bool &m3, bool &m4, bool &m5, bool &m6,
                                    bool &m_fa) const;

    // --- the course-choice run
    void BelegpruefungFuerAbitur();
    void FaecherListenBilden();
    void KursSummenBerechnen();
    // Reports one rule code; names fill the "%s" of a table text in order.
    void FehlerAusgeben(const QString &fcode, const QString &ftext = QString(),
                        const QStringList &namen = {});
    bool SchriftlichBelegtListe(const QString &liste, int von, int bis) const;
    bool BelegtListe(const QString &liste, int von, int bis, const QString &kursart = QString()) const;
    bool DurchgehendBelegtListe(const QString &liste, int von, int bis) const;
    bool ZKBelegtListe(const QString &liste, int von, int bis) const;
    QString SpracheDesFachs(const QString &fach) const;
    QString BilingualeSprachen(bool schriftlich, int von, int bis) const;
    QString ListeJeStatistikKrz(const QString &liste) const;
    QString SprachFachSuchen(const QString &fach) const;
    bool IstErsteFremdsprache(const QString &fach) const;
    bool ErsatzfachInEPhase(const QString &statkrz, int halbjahr) const;
    QString LeitfachHalbjahre(const QString &projektkurs) const;
    int WochenstundenNormiert(double stunden) const;

    // --- GY/GE and WB rule blocks
    void BelegpruefungGYGE(int von);
    void ReligionPruefen(int von);
    void ZweiteFremdsprachePruefen();
    void BilingualPruefen(int von);
    bool InhaltsgleicheFaecherEinmalig(int halbjahr) const;
    void BelegpruefungWB();
    bool ProjektkursPruefenWB(const QString &projektkurs);
    QString FremdsprachenMitNachweis() const;
    bool IstNichtErsteFremdsprache(const QString &fach) const;

    // --- course marking, marking checks and the Abitur blocks. The marking and its checks come with
    // the course marking; until then they answer false ("not available") and say so in Meldungen.
    virtual bool BelegpruefungBK();
    virtual bool KurseMarkieren();
    virtual bool MarkierungenPruefen();
    // --- course marking
    // Branch markings of the evening schools and the vocational college. False only where the marking
    // is not available; the outcome of a run is in Abbruch() and Meldungen(), as with KurseMarkieren.
    virtual bool KurseMarkierenWB();
    virtual bool KurseMarkierenBK();
    // Evening school: whether Q half-year h of a subject may enter the rest list, and the start of
    // its case chain once the rest list is built.
    virtual bool WBHalbjahreAnrechenbar(const TFachZeile &z, int h) const;
    virtual void FallReligionWB();
    void GleicheFaecherZusammenfassen();
    void ProjektkursEntscheiden();
    void AbiturfachFlagsSetzen();
    void ZwangsbelegungGYGE();
    // Builds the rest list of the free half-years and starts the case chain of the school form.
    void RestlisteAufbauen();
    // A node for the subject row; false once the search is stopped (abort or node cap).
    bool KnotenAnlegen(const TFachZeile &z, const QString &muster, int root_node_id, int ebene);
    bool KnotenAnlegen(int fach_id, const QString &muster, int root_node_id, int ebene);
    void KnotenMarkierungUebernehmen(int fach_id, const QString &muster);
    void MarkierungSetzen(const QString &internkrz, int von, const QString &zeichen, int bis);
    void MarkierungSetzenID(int fach_id, int von, const QString &zeichen, int bis);
    void BesteZweiHalbjahre(const QString &internkrz, int &summe, QString &muster,
                            const QString &filter = QString()) const;
    void Restarbeiten();
    const TFachZeile *zeileID(int fach_id) const;
    TFachZeile *zeileID(int fach_id);
    static constexpr int kMaxKnoten = 300;

    // State of the last marking; the marking checks read it (false and 0 before any marking).
    bool AbiD = false, AbiNeueFS = false, AbiKuMu = false, AbiGE = false, AbiSW = false, AbiGW = false,
         AbiPL = false, AbiM = false, AbiNW = false, AbiWN = false, AbiRE = false, AbiSP = false;
    int AnzAbiFS = 0;
    bool PLEinzigesGWAbifach = false;
    bool MengeCD = false;
    bool MengeAMehrere = false;
    bool PKVerwendbar = false;
    bool PKIstBLL = false;
    int RestMU = 0, RestVPIP = 0, RestLIVPIP = 0;
    bool RestOhnePK = false;
    bool ZweigMitPK = false;
    std::array<QString, 11> Bemerkungen;
    int AnzLKDefizite() const { return FAnzLKDefizit; }

protected:
    // The case chain at GY/GE, one tree level each.
    void Fall9();
    void Fall10();
    void Fall11();
    void Fall12();
    void Fall13();
    void Fall15_16();
    void FallGW();
    void Fall17();
    // Cases 11 and 12: the best subject of a list by its two best half-years.
    void FallEinFach(bool abiturfach, const TEintragsListe &liste, const QString &bemerkung, int ebene,
                     void (TAbiturBelegPruefer::*weiter)());
    // The first rest-list entry for the fill-up; false when the rest list is empty.
    bool RestEintragNehmen(int &anzahl);
    // The lists the case chain walks at every node, as positions in m_eintraege, made once per
    // marking from the unchanging text lists; the rows do not change while the chain runs.
    struct TKettenListen
    {
        TEintragsListe F;                   // W1_2, W1_3
        TEintragsListe L;                   // F, W6
        TEintragsListe nw;                  // W3_2, W3_3
        TEintragsListe W1_3, W1_5, W3_2, W2, W2_1, W2_2, W4, W6, W_PF;
        TEintragsListe kunstMusik;          // W1_4, W1_5
        TEintragsListe gesellschaft;        // W2_1 .. W2_4
        TEintragsListe philosophieReligion; // W2_4, W4
    };
    void KettenListenAufnehmen();
    // The row an entry finds, as zeile(text) finds it.
    const TFachZeile *eintragsZeile(int e) const { return m_eintragsZeilen[size_t(e)]; }
    // BesteZweiHalbjahre of an entry without filter, worked out once per marking.
    const QString &besteZweiHalbjahre(int e, int &summe);
    // Fremdsprachen_Suffix_Ermitteln of a list given as positions.
    QString sprachSuffixe(const TEintragsListe &liste) const;
    TKettenListen m_kette;
    TEintragsTabelle m_eintraege;
    std::vector<const TFachZeile *> m_eintragsZeilen;
    struct TBesteZwei
    {
        bool gerechnet = false;
        int summe = 0;
        QString muster;
    };
    std::vector<TBesteZwei> m_besteZwei;
    std::vector<char> m_zeileInW1_6; // per row of fC0: its abbreviation in W1_6, ignoring case

public:
    virtual bool Block_I_Berechnen();
    virtual bool Block_II_Berechnen();
    virtual bool PunktsummeFuerFachBerechnen(int fach_id, TPunktsummenModus modus, int &punktsumme,
                                             double &durchschnitt);
    virtual QString FehlendeLeistungText() const;
    static QString NichtVerfuegbarText(const QString &was);
    // The search tree of the course marking.
    TAbiErgebnisVerwalter &AbiErgebnisVerwalter() { return FAbiErgebnisVerwalter; }

    // --- marking checks and Berufskolleg
    // The block-I rules of Gymnasium and Gesamtschule over the current markings.
    void MarkierungsRegelnGYGE();
    // Whether an unmarked Q course has more points than the average and may still be added.
    bool BessererKursVorhanden(double durchschnitt);
    // The subject of the list with the highest points sum over Q1.1 to Q2.2 that beats summe; the
    // first on equal sums, so a sum of 0 never wins.
    void BestesFachNachPunkten(const QString &liste, QString &fach, int &summe) const;
    // --- evening-school marking
    // The admission criteria of the exam-subject choice and the Q-phase courses; false ends the
    // marking (with FAbbruch set, except for a missing written course). defizite: the exam
    // subjects' Q half-years below 5 points.
    bool WBZulassungPruefen(int &defizite);
    // The best pair of Q half-years of a subject: its sum (0 when none) and pattern ("----" when none).
    int WBBestesPaar(const QString &fach, QString &muster) const;
    // Forced courses and root, then the rest list and the case chain; false when a forced course
    // ends the marking.
    bool WBZwangsbelegung(int defizite);
    // The case chain after religion: one tree level each (task fields 3, 2, 1 at levels 3, 4, 5).
    void FallNaturwissenschaftWB();
    void FallAufgabenfeldWB(int feld);
    void FallProjektkursWB();
    void RestarbeitenWB();
    // The first rest-list entry for the fill-up; false when the rest list is empty.
    bool RestEintragNehmenWB(int &anzahl);
    // Weekly hours counted per task field (index 1 to 3); set to 0 at the start of each marking.
    std::array<int, 4> WStdAF{};

    // Subject lists built by the run (";"-lists of internal abbreviations).
    QString W1_1, W1_2, W1_3, W1_4, W1_5, W1_6, W1, W2_1, W2_2, W2_3, W2_4, W2, W3_1, W3_2, W3_3, W3, W4, W5,
        W6, W_PF, W_VF, W_LK, W_GK, W_ZK, W_AF, W_AGF;
    // The school's offer (no course-planning database: always empty).
    QString FS_Durchg, FS_E11_Q11_Belegbar, FS_EBelegbar, DurchgehendBelegbareFaecher;
    QStringList slZwangsFaecher;
    TSuchbaumStand slAbiErgebnisListe; // the tree once the search ended
    std::vector<TMarkierTempZeile> FTemp1, FTemp2, FReliTemp;
    std::vector<TReliRestZeile> FReliRest;

protected:
    TAbiturRec &ergebnisse() { return FAbiturErgebnisse; }
    QStringList &meldungen() { return FMeldungen; }
    const TFachZeile *zeile(const QString &fach) const;
    TFachZeile *zeile(const QString &fach);

private:
    bool hatKurs(const TFachZeile &z, int n) const { return !nurLeerraum(z.KA[n]); }
    bool hatPunkte(const TFachZeile &z, int n) const { return n >= 3 && n <= 6 && z.PU[n].value_or(0) > 0; }
    static bool geschrieben(const QString &ka)
    {
        return gleich(ka, "LK") || gleich(ka, "GKS");
    }
    static bool filterPasst(const TFachZeile &z, int n, const QString &filter);
    // IstBelegt and IstGKBelegt of one half-year, on a row already found.
    bool belegtImHalbjahr(const TFachZeile &z, int n, const QString &filter) const;
    static bool grundkursImHalbjahr(const TFachZeile &z, int n);
    // Per row of fC0 the row its abbreviation finds (the first of its spelling), null where none,
    // and the first row of the same Basisfach, found once for the half-years the rule asks.
    struct TKuerzelZeilen
    {
        std::vector<const TFachZeile *> zeilen;
        std::vector<int> ersteGleicheBasis;
    };
    TKuerzelZeilen ZeilenDerKuerzel() const;
    bool InhaltsgleicheFaecherEinmalig(int halbjahr, const TKuerzelZeilen &kuerzelZeilen) const;
    // True when it holds in every half-year from von to bis (at most eight).
    bool InhaltsgleicheFaecherEinmalig(int von, int bis, const TKuerzelZeilen &kuerzelZeilen) const;
    int WochenstundenErmitteln(const TFachZeile &z, int n, const TFachDaten &d) const;
    bool geladenenSchuelerPasst(const TGeladenerSchueler &s, const std::vector<TFachMarken> &marken);
    void geladenenSchuelerUebernehmen(TGeladenerSchueler &&s, const std::vector<TFachMarken> &marken);
    template <typename Pred> bool jedesHalbjahr(const QString &fach, int von, int bis, Pred pred) const;
    template <typename Pred> static bool jedesHalbjahr(const TFachZeile *z, int von, int bis, Pred pred);
    // The per-subject questions on the row the subject's abbreviation finds (null where none).
    bool istBelegt(const TFachZeile *z, int von, int bis, const QString &filter = QString()) const;
    bool schriftlichBelegt(const TFachZeile *z, int von, int bis) const;
    bool muendlichBelegt(const TFachZeile *z, int von, int bis) const;
    static bool lkBelegt(const TFachZeile *z, int von, int bis);
    static bool zkBelegt(const TFachZeile *z, int von, int bis);
    int anzahlBelegt(const TFachZeile *z, int von, int bis, const QString &filter = QString()) const;
    static int ersterZKAbschnitt(const TFachZeile *z);
    bool zweiAufeinanderfolgendeMitPunkten(const TFachZeile *z) const;
    static QString spracheDesFachs(const TFachZeile *z);
    // The rule blocks' lists as positions in a table of their entries, each entry's row found once:
    // taken up from the text lists at the start of a block, which then walks rows where it split,
    // united and searched texts and looked each entry's row up by its text.
    struct TRegelListen
    {
        TEintragsTabelle eintraege;
        std::vector<const TFachZeile *> zeilen; // per entry: the row zeile(text) finds
        TEintragsListe W1_1, W1_2, W1_3, W1_4, W1_5, W1_6, W1, W2_1, W2_2, W2_3, W2_4, W2, W3_1, W3_2, W3_3, W3,
            W4, W5, W6, W_PF, W_VF, W_LK, W_GK, W_ZK, W_AF;
        std::array<QString, 25> texte; // the lists' texts the positions stand for, in the order above
    };
    void RegelListenAufnehmen();
    const TFachZeile *regelZeile(int e) const { return m_regel.zeilen[size_t(e)]; }
    // BelegtListe and its kin on a list of m_regel.
    bool belegtListe(const TEintragsListe &l, int von, int bis, const QString &kursart = QString()) const;
    bool schriftlichBelegtListe(const TEintragsListe &l, int von, int bis) const;
    bool durchgehendBelegtListe(const TEintragsListe &l, int von, int bis) const;
    bool zkBelegtListe(const TEintragsListe &l, int von, int bis) const;
    // ListeJeStatistikKrz on a list of m_regel.
    TEintragsListe listeJeStatistikKrz(const TEintragsListe &l) const;
    TRegelListen m_regel;
    void AbiturfaecherPruefen(const QString &codeFelder, const QString &codeDeutschMathe,
                              const QString &codeReligionSport);

    TKursZaehler FKursZaehler;
    QString FSchulform, FGliederung, FPruefOrd, FPO_Krz;
    int FJg_E = 10, FJg_Q_1 = 11, FJg_Q_2 = 12;
    int FLfdNr = 0;
    int FEnd_Hj = 1;
    TSummen FSummen{};
    QString FMenge_A, FMenge_C, FMenge_D;
    QStringList slSekI_JG, slSekII_Jg, slSekII_Spr;
    bool FFuerAbitur = false;
    int FFehlerZahl = 0;
    bool FBilSF_Belegt = false;
    int FAnzLKDefizit = 0;
    bool FAbbruch = false;
    QStringList FMeldungen, FBelegMeldungen;
    std::vector<TGemeldet> m_gemeldet;
    TZweierCombiArray m_zweierCombis{};
    int FAktivLevel = 0;
    int FAnzahl_FA = 0;
    int FPunkte_FA = 0;
    bool FMarkiert_FA = false;
    double FDauerUnterrichtseinheit = 45;
    TAufrufendesProgramm FAufrufendesProgramm = apFAREL;

    std::unique_ptr<TFarelMessenger> m_eigeneMeldungen; // when no program-wide table exists
    std::vector<TFachZeile> m_fC0;
    std::vector<int> m_fC0Eingabe; // per row: the FachHinzu call since Initialisieren that made it
    int m_fachHinzuAufrufe = 0;
    // What the subject lists are built from (the marks play no part): the admission right after
    // the marking finds the table as the marking's course check did and takes its lists.
    struct TListenQuelle
    {
        QString intern, stat, gruppe, beginn, usprache, fremd;
        int abiturfach = 0;
        std::array<QString, 4> ka; // Q1.1 .. Q2.2
        bool operator==(const TListenQuelle &) const = default;
    };
    std::vector<TListenQuelle> m_listenQuelle;
    QString m_listenSchulform;
    int m_listenJgE = -1;
    std::vector<QString> m_listen;
    TFachIndex m_index;
    std::vector<TAbiturDatenZeile> FAbiturDaten;
    TSchuelerBelegdaten FSchueler;
    TAbiturRec FAbiturErgebnisse;
    TAbiErgebnisVerwalter FAbiErgebnisVerwalter;
};

} // namespace upperschool
