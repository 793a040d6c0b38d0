#pragma once

// The lower-secondary qualification prognosis: from the grades and course levels of 27 fixed
// prognosis subjects it decides which of OA, ESA, EESA, MSA and MSAQ a student reaches, names
// the subjects in which a re-examination would reach a missed one, and documents every step
// in a report (small markup, lines separated by CR). No database, no window.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <functional>
#include <initializer_list>

#include "rules/prognoselisten.h"

namespace rules {

enum tPrognose { pND, pOA, pESA, pEESA, pMSA, pMSAQ, pMSAQ2 };

QString PrognoseText(tPrognose p);
// The regulation's short name (modus 0) or its title, for the regulation's number (1: APO-SI20).
QString PruefOrdInfo(int pruefOrdID, int modus);

// A set of grade values.
class tNoten
{
public:
    tNoten() = default;
    tNoten(std::initializer_list<int> noten)
    {
        for (int n : noten) {
            m_bits.set(size_t(n));
        }
    }
    bool enthaelt(int note) const { return note >= 0 && note < 256 && m_bits.test(size_t(note)); }
    bool leer() const { return m_bits.none(); }

private:
    std::bitset<256> m_bits;
};

struct tPFach
{
    QString Kuerzel;
    QString Fach;
    QString Note;
    QString Gruppe;
    QString Niveau;
    QString ZInfo;
    QString Bezeichnung;
    bool MitNiveau = false;
    int Zeile = -1;
    int FachSpalte = -1, NotenSpalte = -1, NivSpalte = -1;
    int FGNote = -1;
    QString NoteOrg;
    int FGNoteOrg = -1;
    QString NiveauOrg;
    QString NoteZS;
    int FGNoteZS = -1;
    QString NiveauZS;
    QString NoteInit;
    int FGNoteInit = -1;
    QString NiveauInit;
    bool APOIgno = false;
    int KM2FID = -1;
};

constexpr int kAnzahlPFaecher = 27;

// Indexed 1 to 27; index 0 stays unused.
using tPFaecher = std::array<tPFach, kAnzahlPFaecher + 1>;

// Grade value of a grade text: its first character "1" to "6", otherwise -1.
int FGNoteAusNote(const QString &note);

class tPrognoseBerechnung
{
public:
    tPrognoseBerechnung();

    // --- properties
    QString Nachname() const { return FNachname; }
    void setNachname(const QString &v) { FNachname = v; }
    QString VorName() const { return FVorname; }
    void setVorName(const QString &v) { FVorname = v; }
    QString ASDJahrgang() const { return FASDJahrgang; }
    void setASDJahrgang(const QString &v) { FASDJahrgang = v; }
    tPrognose Prognose() const { return FPrognose; }
    void setPrognose(tPrognose p) { FPrognose = p; }
    QString PrognoseErgebnis() const { return FPrognoseErgebnis; }
    void setPrognoseErgebnis(const QString &v) { FPrognoseErgebnis = v; }
    QString ZusaetzlicheFS() const { return FZusaetzlicheFS; }
    void setZusaetzlicheFS(const QString &v) { FZusaetzlicheFS = v; }
    bool HTMLCodierung() const { return FHTMLCodierung; }
    void setHTMLCodierung(bool v) { FHTMLCodierung = v; }
    bool FullDokuMode() const { return FFullDokuMode; }
    void setFullDokuMode(bool v) { FFullDokuMode = v; }
    int PruefOrdID() const { return FPruefOrdID; }
    void setPruefOrdID(int v) { FPruefOrdID = v; }
    bool LBNotenBerechnen() const { return FLBNotenBerechnen; }
    void setLBNotenBerechnen(bool v) { FLBNotenBerechnen = v; }
    bool IsAPO05() const { return FPruefOrdID == 0; }
    bool IsAPO20() const { return FPruefOrdID == 1; }

    // The report's date and time come from this clock (the system clock by default).
    void setUhr(std::function<QDateTime()> uhr) { m_uhr = std::move(uhr); }

    // --- subjects and the run
    tPFach GetFach(int index) const;
    void SetFach(int index, const tPFach &fach);
    // Note, Niveau and grade value with their original and initial values, in place: the same as
    // GetFach, setting the three of each and SetFach.
    void SetFachNote(int index, const QString &note, const QString &niveau);
    void InitPrognose();
    void BerechnePrognose();
    QString GetNPFaecher(tPrognose p) const;
    QString GetNPInfo(const QString &npFaecher) const;
    QString GetPruefOrdInfo(int modus) const;
    QString PrognoseAsString() const { return PrognoseText(FPrognose); }
    void PushNotenUndNiveauToInit();
    void InitFGNoten();
    void ClearFGNoten();
    void ClearFaecherNotenNiveauPrognose();

    // --- lookups, groups and counts
    int GetFachIndexByFK(const QString &fk) const;
    int GetFachIndexByFK(QLatin1String fk) const;
    QString GetFachGruppeByFK(const QString &fk) const;
    int GetFachFGNote(const QString &fk) const;
    int GetFachFGNote(QLatin1String fk) const;
    QString GetFachNiveau(const QString &fk) const;
    QString GetFachNiveau(QLatin1String fk) const;
    bool IsZusaetzlicheFremdsprache(const QString &fk) const;
    bool IsFKInFachListe(const QString &fk, const QString &fachListe) const;
    QString LoescheFKAusFachListe(const QString &fk, const QString &fachListe) const;
    void SetAPOIgnoFaecher();
    bool MatchFG(int aFI, int aFG) const
    {
        if (aFI < 1 || aFI > kAnzahlPFaecher) {
            return false;
        }
        if (aFG == 0) {
            return FFG[1].test(size_t(aFI)) || FFG[2].test(size_t(aFI));
        }
        return aFG >= 1 && aFG <= 2 && FFG[size_t(aFG)].test(size_t(aFI));
    }
    int GetAnzMitNote(const tNoten &noten, int aFG, const QString &aNiv) const;
    QString GetFKsMitNote(const tNoten &noten, int aFG, const QString &aNiv) const;
    int GetAnzMitNiv(int aFG, const QString &aNiveau) const;
    QString GetFKsAusFG(int aFG, tPrognose p, bool erweitert) const;
    void GetAnzFKsDef(int &anz, QString &fks, int aFG, tPrognose p, int aAnzNS, bool alleDefizite) const;
    void GetAnzFKsAusgleiche(int &anz, QString &fks, int aFG, tPrognose p) const;
    bool SetFaecherGruppen(tPrognose p, QString &ergebnis);
    void PrepareZusaetzlicheEFaecher(tPrognose p, QString &ergebnis);
    void LernbereichsnotenErmitteln();
    void ZeigeLBNotenInfo(QString &ergebnis);

    // --- the rules
    bool IsEESA(QString &ergebnis, bool &checkNP);
    bool CheckESA();
    bool CheckEESA();
    bool IsMSA(QString &ergebnis, bool &checkAusgleich, bool &checkNP);
    bool CheckMSAAusgleich(QString &progErgebnis, bool &checkNP, const QString &npFach);
    void LoescheMinderleistung(tPrognose p, QString &defFaecher, int &defAnz, QString &ergebnis) const;
    bool CheckMSA();
    bool IsMSAQ(QString &ergebnis, bool &checkAusgleich, bool &checkNP);
    bool CheckMSAQAusgleich(QString &progErgebnis, bool &checkNP, const QString &npFach);
    bool CheckMSAQ();

private:
    // The groups and their texts into `text` when given (none when null).
    bool FaecherGruppenSetzen(tPrognose p, QString *text);
    void ZusaetzlicheEFaecherVorbereiten(tPrognose p, QString *text);
    // Whether rule texts reach the report: not in brief documentation, not in a re-examination trial.
    bool DokuTexte() const { return FFullDokuMode && !FCheckNPAnalyseAktiv; }
    // A rule text, built only where it reaches the report.
    template <typename Text>
    void Regel(QString &ergebnis, Text &&text, const QString &trenner = QStringLiteral("<BR>")) const
    {
        if (DokuTexte()) {
            prognose::Regeltext(ergebnis, text(), trenner);
        }
    }
    bool VorpruefungNoten(tPrognose p, QString &ergebnis);
    bool FaechergruppenAusgeben(tPrognose p, QString &ergebnis);
    void NPAnalyseESA(bool eesa);
    void NPAnalyseMSA();
    void NPTestMSA(const QString &fk, int note);
    void NPAnalyseMSAQ();
    int Zahl(int aFG, const tNoten &a, const tNoten &b, QString *fks) const;
    // Deficits of a group (all of at least one step, exactly one, exactly two) and its
    // compensations; the subject under re-examination trial cannot compensate.
    struct GruppenBilanz
    {
        int D = 0, Da = 0, Db = 0, A = 0;
        QString L, La, Lb, K;
    };
    GruppenBilanz Bilanz(int aFG, tPrognose p, const QString &npFach) const;

    // report builders
    void ZeileAnfuegen(const QString &text);
    void ListeAusgeben(const QString &text, bool liste, bool punkt);
    void DokuListe(const QString &text);
    void DokuZeilen(const QString &text);
    void Trennlinie();
    // The heading of a check: an empty line, the title and a rule.
    void Kopfzeile(tPrognose p);
    void AbschnittsKopf(const QString &text);
    void DefiziteAusgeben(const QString &fks1, const QString &fks2);
    QString SchuelerInfo() const;
    QString DatumZeitText() const;

    QString FNachname, FVorname, FASDJahrgang = QStringLiteral("-1");
    int FAnzahlFaecher = kAnzahlPFaecher;
    tPFaecher FFaecher;
    QString FZusaetzlicheFS;
    tPrognose FPrognose = pOA;
    QString FPrognoseErgebnis;
    int m_zeilen = 0; // lines of the report so far
    QString FNPFaecherESA, FNPFaecherEESA, FNPFaecherMSA, FNPFaecherMSAQ;
    std::array<std::bitset<kAnzahlPFaecher + 1>, 3> FFG; // FG1 at 1, FG2 at 2
    bool FFullDokuMode = true;
    bool FCheckNPAnalyseAktiv = false;
    bool FLBNotenBerechnen = false;
    bool FLBALNoteBerechnet = false, FLBNWNoteBerechnet = false;
    int FPruefOrdID = 0;
    bool FHTMLCodierung = true;
    int m_abschnitt = 0; // section counter of the report, per object so wrappers share nothing
    // Each subject code packed as a number (0 where it cannot be), kept with the table: the look-up by
    // code runs for every row and rule.
    std::array<quint64, kAnzahlPFaecher + 1> m_kuerzelSchluessel{};
    void KuerzelSchluesselSetzen(int index);
    std::function<QDateTime()> m_uhr;
};

// Pieces of the report's markup.
namespace prognose {
QString Bild(const QString &name);
QString FehlerText(const QString &text);
QString ErgebnisZeile(const QString &text, bool prognose);
QString NegativZeile(const QString &text);
QString Farbtext(const QString &farbe, const QString &hintergrund, const QString &text);
QString MindestMarke(bool ok);
QString DefizitMarke(bool ok);
QString Verweis(const QString &ziel, const QString &text);
QString ListenText(const QString &titel, const QString &liste);
} // namespace prognose

} // namespace rules
