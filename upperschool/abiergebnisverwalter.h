#pragma once

// The search tree of the course marking: every choice of the depth-first enumeration becomes a
// node; the rest list holds the half-year entries (subject, half-year 3 to 6) that are still free,
// the level table the entries each tree level took out. Everything lives in memory.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace upperschool {

// A text of at most N UTF-16 units held in place, cut to N as QString::left(N) cuts: the nodes keep
// their subject code and pattern without a buffer of their own, so that making, copying and sorting
// nodes moves no shared texts.
template <int N> struct TKurzText
{
    char16_t z[N]{};
    unsigned char n = 0;

    TKurzText() = default;
    explicit TKurzText(QStringView s) : n(static_cast<unsigned char>(std::min<qsizetype>(s.size(), N)))
    {
        std::copy_n(s.utf16(), n, z);
    }
    QStringView ansicht() const { return QStringView(z, n); }
    qsizetype size() const { return n; }
    QChar at(qsizetype i) const { return QChar(z[i]); }
    QString text() const { return ansicht().toString(); }
    // Writes the text into ziel, in its own buffer where that is free and large enough: the marking
    // reads a pattern per level of the best run into one text.
    void nach(QString &ziel) const
    {
        if (QStringView(ziel) == ansicht())
            return;
        ziel.resize(n);
        std::copy_n(z, n, reinterpret_cast<char16_t *>(ziel.data()));
    }
    operator QString() const { return text(); }
    friend bool operator==(const TKurzText &a, QStringView b) { return a.ansicht() == b; }
    friend bool operator==(const TKurzText &a, const QString &b) { return a.ansicht() == QStringView(b); }
    friend bool operator==(const TKurzText &a, QLatin1StringView b) { return a.ansicht() == b; }
};

// Deficit limit of block I: true when the deficits exceed what the branch allows for the number
// of courses.
bool DefizitGrenzeUeberschritten(const QString &gliederung, int kurse, int defizite);

struct TAbiKnoten
{
    int Durchlauf = 0;
    int Node_ID = 0;
    int RootNode_ID = -1;
    int Knotenebene = 0;
    QString Bemerkung;
    TKurzText<2> Fach;
    int Fach_ID = 0;
    TKurzText<4> Markierung;
    int Punktsumme_Markiert = 0;
    int Defizite = 0;
    double Punktsumme_Markiert_Total = 0;
    int Defizite_Total = 0; // negative: -3 means three deficits
    int AnzMarkiert_Total = 0;
    std::optional<double> Ergebnis; // only on the last node of a complete run
};

struct TFachAbschnitt
{
    int Fach_ID = 0;
    int Abschnitt = 0;
    int Punkte = 0;
    int Wichtung = 3;
};

struct TFachAbschnittEbene
{
    int Fach_ID = 0;
    int Abschnitt = 0;
    int Knotenebene = 0;
    int Punkte = 0;
};

class TAbiErgebnisVerwalter
{
public:
    // --- rest list
    void Reset();
    void FachAbschnittHinzu(int fach_id, int abschnitt, int punkte);
    void FachAbschnitteLeeren();
    void FachAbschnitteSortieren(bool auch_abschnitt);
    void FachAbschnitteFachLoeschen(int fach_id);
    bool FachAbschnittVorhanden(int fach_id, int abschnitt);
    void EintragAufEbeneVerschieben(int fach_id, int abschnitt, int punkte, int ebene);
    bool RestelisteBelegt() const { return !FFachAbschnitte.empty(); }
    int RestelisteAnzahl() const { return int(FFachAbschnitte.size()); }
    bool OberstenEintragAusRestelisteHolen(int &fach_id, int &abschnitt, int &punkte);
    bool OberstenEintragAusRestelisteHolen(const QString &fach_ids, int &fach_id, int &abschnitt,
                                           int &punkte);
    bool NaechstenEintragAusRestelisteHolen(int &fach_id, int &abschnitt, int &punkte);
    void OberstenEintragAusRestelisteLoeschen();

    // --- tree
    void WurzelKnotenErzeugen(int pkt_sum, int defizite, int anzahl_markiert);
    int NeuenKnotenErzeugen(const QString &fach, const QString &bemerkung, int knotenebene, int root_node_id,
                            int fach_id, int p_q1, int p_q2, int p_q3, int p_q4,
                            const QString &markier_muster);
    void KnotenebeneWiederherstellen(int ebene, int f1_id, const QString &f1_bel, int f2_id,
                                     const QString &f2_bel);
    // Out-parameters stay unchanged when no node has that ID.
    void NaechstHoehereEbene(int node_id, int &rootnode_id, int &fach_id, QString &markierung) const;
    int AnzahlMarkierungenFuerFach(const QString &statkrz) const;
    double Durchschnitt() const;
    int DefizitSumme() const;
    void EinzelErgebnisBerechnen();
    // 1: a run within the deficit limit; -1: the best run, over the limit; 0: no run completed.
    int BestesErgebnisSuchen(const QString &gliederung, int &rootnode_id, int &fach_id, QString &markierung);
    // The same answer with the nodes left in their order: for a caller that reads no node after it
    // but up the chain of parents.
    int BestesErgebnisFinden(const QString &gliederung, int &rootnode_id, int &fach_id,
                             QString &markierung) const;
    void Save(QStringList &strLst) const;
    // The lines Save writes for these nodes (a header, then one line per node).
    static QStringList Zeilen(const std::vector<TAbiKnoten> &knoten);

    // --- special subjects of the fill-up
    void ProjektkurseLoeschen(int knotenebene);
    void ProjektkurseHinzufuegen(int knotenebene);
    void RestArbeitenVorbereiten(int VPIP, int knotenebene);
    int AnzahlW1_6() const;
    void W1_6Loeschen(int knotenebene);
    bool KursBesserDurchschnittPruefen(double D, int MuRest, int VILI, int VPIP);

    // --- properties
    int WurzelKnoten() const { return FRecords - 1; }
    int AnzahlMarkierteKurse() const { return FDaten.empty() ? 0 : FDaten.back().AnzMarkiert_Total; }
    int Zeilen() const { return FRecords; }
    QStringList &Spezial_IDs() { return FSpezial_IDs; }
    const QString &PruefungsOrdnung() const { return FPruefOrdnung; }
    void setPruefungsOrdnung(const QString &po) { FPruefOrdnung = po; }
    int Durchlauf() const { return FDurchlauf; }
    void setDurchlauf(int d) { FDurchlauf = d; }

    const std::vector<TAbiKnoten> &Daten() const { return FDaten; }
    const std::vector<TFachAbschnitt> &FachAbschnitte() const { return FFachAbschnitte; }
    const std::vector<TFachAbschnittEbene> &FachAbschnitteEbenen() const { return FFachAbschnitteEbenen; }

private:
    // The tags of FSpezial_IDs ("PX=<id>" and the like) as bits per subject.
    enum : unsigned char { kPX = 1, kMU = 2, kLI = 4, kIV = 8 };
    unsigned char spezial(int fach_id) const;
    bool hatTag(unsigned char tag, int fach_id) const { return spezial(fach_id) & tag; }
    int restIndex(int fach_id, int abschnitt) const;
    bool EbeneneintragVorhanden(int fach_id, int abschnitt, int ebene) const;
    // Moves rest-list entry i to the level table at that level.
    void restEintragAufEbene(int i, int ebene);
    // Enters an entry in the level table unless it stands there at that level.
    void ebeneEintragen(int fach_id, int abschnitt, int ebene, int punkte);
    void restEntfernen(int i);
    void restAnhaengen(int fach_id, int abschnitt, int punkte);

    std::vector<TAbiKnoten> FDaten;
    std::vector<TFachAbschnitt> FFachAbschnitte;
    std::vector<TFachAbschnittEbene> FFachAbschnitteEbenen;
    int FRecords = 0;
    QStringList FSpezial_IDs;
    QString FPruefOrdnung;
    int FDurchlauf = 0;
    // Entries per hash of their key, in the rest list and in the level table: a count of 0 answers
    // a search that would find nothing without it. Entries come back from the level table mostly
    // absent from the rest list, and most entries enter the level table at a level they are not at.
    static constexpr unsigned kSchluessel = 128;
    static unsigned restSchluessel(int fach_id, int abschnitt)
    {
        return (unsigned(fach_id) * 4u + unsigned(abschnitt)) % kSchluessel;
    }
    static unsigned ebenenSchluessel(int fach_id, int abschnitt, int ebene)
    {
        return (unsigned(fach_id) * 4u + unsigned(abschnitt) + unsigned(ebene) * 37u) % kSchluessel;
    }
    void ebenenEintragGeht(const TFachAbschnittEbene &e)
    {
        --m_ebenenZahl[ebenenSchluessel(e.Fach_ID, e.Abschnitt, e.Knotenebene)];
    }
    std::array<unsigned short, kSchluessel> m_restZahl{};
    std::array<unsigned short, kSchluessel> m_ebenenZahl{};
    int m_cursor = 0; // current entry of the rest list
    int m_tiefsteEbene = 0; // no entry of the level table stands at a deeper level
    // The list the tag bits were worked out from. Its copy pins the buffer, so that any change of
    // FSpezial_IDs through its reference gives it a buffer of its own and the bits are worked out again.
    mutable QStringList m_spezialStand;
    mutable std::vector<std::pair<int, unsigned char>> m_spezial;
    // The best-result search sorts positions with their keys, then moves each node once.
    struct TRangSchluessel
    {
        double ergebnis;
        int defizite;
        int pos;
        bool hatErgebnis;
    };
    std::vector<TRangSchluessel> m_rang;
    std::vector<TAbiKnoten> m_sortiert;
};

// The tree as Save writes it at one moment, turned into lines only when read: the marking keeps
// it for every student, but only a dump ever reads it.
class TSuchbaumStand
{
public:
    void festhalten(const TAbiErgebnisVerwalter &v)
    {
        m_knoten = v.Daten();
        m_gesetzt = true;
    }
    void clear()
    {
        m_knoten.clear();
        m_gesetzt = false;
    }
    bool isEmpty() const { return !m_gesetzt; }
    QStringList zeilen() const { return m_gesetzt ? TAbiErgebnisVerwalter::Zeilen(m_knoten) : QStringList(); }
    operator QStringList() const { return zeilen(); }

private:
    std::vector<TAbiKnoten> m_knoten;
    bool m_gesetzt = false;
};

} // namespace upperschool
