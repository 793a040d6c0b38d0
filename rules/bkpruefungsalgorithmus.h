#pragma once

// The promotion and qualification rules of the vocational colleges. The override chooses the
// rule by the regulation group, the vocational section, the option kind and the exam mode, and
// every rule writes its results through BKAbschlussSchreiben and the engine's writer. The rules
// are public and virtual so that table tests can drive each one and can script a rule's result
// when they test the choice of the rule.
//
// Files: bkpruefungsalgorithmus.cpp (choice of the rule, key adaptation, result writer, resets),
// bkgemeinsam.cpp (shared computations), bkanlagea.cpp, bkanlageb.cpp and bkanlagecde.cpp (the
// rules of the annexes).

#include <QString>

#include "rules/pruefungsalgorithmus.h"

namespace rules {

class TBKPruefungsAlgorithmus : public TPruefungsAlgorithmus
{
public:
    explicit TBKPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest = nullptr);
    ~TBKPruefungsAlgorithmus() override;

    void TeilPruefOrdAusfuehren(QString &Ergebnis) override;

    // --- choice, keys, result writer, resets ---------------------------------------------------
    // The key in the form of the student's regulation version ("15" becomes "11" or "13").
    QString SchluesselAnpassen(const QString &Schluessel) const;
    // True when the qualification letter ranks above the student's previous leaving kind.
    bool AbschlussHoeher(const QString &Buchstabe) const;
    // Allg/Beruf: 0 achieved, 1 missed, 2 (any other for Beruf) no decision.
    virtual void BKAbschlussSchreiben(int Allg, int Beruf, const QString &Ersatzcode, const QString &Meldung,
                                      const QString &Entlassart, const QString &SchluesselB,
                                      const QString &SchluesselA);
    virtual void BKErgebnisseZuruecksetzen(int Schueler_ID);
    virtual void MuendlichePruefungenZuruecksetzen();
    bool IstAPOBK11() const;
    bool IstAPOBK13() const;
    bool IstFachschule() const;
    // The hint of a final-examination rule started in the general run.
    static const QString HinweisAbschlusspruefung;

    // --- shared computations -------------------------------------------------------------------
    double BKDurchschnittBerechnen(const TFachTabelle &t, int Stundengrenze, bool Ungewichtet,
                                   const QString &Feld) const;
    double FHRDurchschnittBerechnen(const TFachTabelle &t, const QString &Feld) const;
    // Modus -1: the filter column must be greater than 0; otherwise it must equal 1.
    static void IDsMitVergleichUndFilter(const TFachTabelle &t, const QString &Feld, QString &IDs, int Modus,
                                         const QString &FilterFeld, double Wert, const QString &Op);
    bool FachVorhanden(const TFachTabelle &t, const QString &Fach, const QString &Fachname);
    static bool NoteBisVorhanden(const TFachTabelle &t, double Grenze, const QString &Feld);
    virtual bool FachklasseKennungInListe(const QString &Liste);
    virtual void VersetzungPruefen(QString &Ergebnis);
    bool ZulassungMuendlichPruefen(const TFachTabelle &t);
    bool QVermerkPruefen() const;
    virtual void BKAbschlussnotenBerechnen(TFachTabelle &t);
    virtual bool PruefungsZulassungPruefen(const QString &Art);
    virtual bool NachpruefungsfaecherErmitteln();
    virtual void MittlererAbschlussPruefen(bool Versetzt);
    virtual void FHRDurchschnittSchreiben();

    // --- annex A -------------------------------------------------------------------------------
    virtual void BerufsschulabschlussPruefen(QString &Ergebnis);
    virtual void AnforderungenVBGPruefen(QString &Ergebnis);
    virtual void ErsterSchulabschlussBerechnen(QString &Ergebnis);
    virtual void BeruflicheGrundbildungPruefen(QString &Ergebnis);
    virtual void AnforderungenJOAPruefen(QString &Ergebnis);
    virtual void AnforderungenAVPruefen(QString &Ergebnis);
    virtual void AVErgebnisSchreiben(bool Erreicht);

    // --- annex B -------------------------------------------------------------------------------
    virtual void VersetzungBPruefen(QString &Ergebnis);
    virtual bool BKZulassungPruefen();
    virtual void PruefungB01Ausfuehren(QString &Ergebnis);
    virtual bool BKMuendlichePruefungenFestlegen();
    virtual bool BerufsabschlussB01Berechnen();
    virtual void PruefungB02B07Ausfuehren();
    virtual void PruefungB03Ausfuehren();
    virtual void PruefungB08B10Ausfuehren(QString &Ergebnis);
    // The leaving code "0G", "0F", "0D" or "0A".
    virtual QString AllgemeinbildendenAbschlussErmitteln(bool MitUeberschriften);
    virtual bool MuendlichePruefungenB08B10Festlegen();
    virtual bool AbschlussB08B10Berechnen();

    // --- annexes C, D, E -----------------------------------------------------------------------
    virtual void AbschlusspruefungACDAusfuehren(QString &Ergebnis);
    // 0 achieved, 1 missed.
    virtual int BerufsabschlussPruefen();
    // 0 achieved, 1 missed, 2 not evaluated.
    virtual int FHRAbschlussPruefen();
    virtual void FachschulpruefungAusfuehren(QString &Ergebnis);
    virtual void PruefungDBABAusfuehren(QString &Ergebnis);
    virtual bool AbiturZulassungPruefen();
    virtual bool BerufsabschlussDBABPruefen();
    virtual void FHRSchulischerTeilSchreiben();
    virtual void ErzieherQualifikationPruefen(QString &Ergebnis);

private:
    QString m_avPosten; // the items that AnforderungenAVPruefen hands to AVErgebnisSchreiben
};

// Regulation groups of the choice of the rule (";" lists, compared whole, case-insensitive).
namespace bkordnungen {
extern const char *const AFK;       // row 1
extern const char *const AVBG;      // row 2
extern const char *const ABG;       // row 3
extern const char *const AJOA;      // row 4
extern const char *const AAV;       // row 5
extern const char *const B;         // row 6
extern const char *const CBFSBAB;   // row 7
extern const char *const CBFSBK;    // row 8
extern const char *const CFOS;      // row 9
extern const char *const DBAB;      // rows 10 and 11
extern const char *const DFOS13;    // row 12
extern const char *const EPraefixe; // row 13, by prefix
// True when Text equals one item of the ";" list (case-insensitive).
bool InListe(const QString &Text, const char *Liste);
} // namespace bkordnungen

// Makes sure the vocational rule set is registered with the engine's factory (it registers
// itself at start; a program that links the rules library statically calls this once).
bool BKRegelnRegistriert();

} // namespace rules
