#pragma once

// The promotion and leaving-qualification rules of the general schools (Hauptschule,
// Realschule, Gymnasium, Gesamtschule; lower secondary level and upper school). The override
// chooses the rule by the option key, writes what the rule decided and runs the
// re-examination search. The rules are public and virtual so that table tests can drive each
// one and can script a rule's result when they test the choice of the rule and the search.
// The search reruns a rule on trial grades (FNachprFaecherErmitteln set, messages off): a rule
// writes nothing itself while that flag is set.
//
// Files: allgpruefungsalgorithmus.cpp (choice of the rule), nachpruefung.cpp (re-examination
// search, deficits that were not warned), versetzungsek1.cpp, abschluessesek1.cpp,
// versetzungoberstufe.cpp, efq1.cpp (the rules).

#include <QString>

#include "rules/pruefungsalgorithmus.h"

namespace rules {

class TAllgPruefungsAlgorithmus : public TPruefungsAlgorithmus
{
public:
    explicit TAllgPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest = nullptr);
    ~TAllgPruefungsAlgorithmus() override;

    void TeilPruefOrdAusfuehren(QString &Ergebnis) override;

    // --- re-examination search and deficits that were not warned --------------------------------
    bool NachpruefungMoeglich();
    void NichtGemahnteIgnorieren();
    // The rule the search reruns for a key; the result stays empty for keys without one.
    void RegelFuerSuche(const QString &Krz, QString &Ergebnis);

    // --- promotion, lower secondary level ------------------------------------------------------
    virtual void VersetzungGY(QString &Ergebnis);
    virtual void SpaeteFremdsprachenZurueck(TFachTabelle &Kern, TFachTabelle &Andere);
    virtual void VersetzungH(QString &Ergebnis);
    virtual void VersetzungR(QString &Ergebnis);
    virtual void Versetzung10B(QString &Ergebnis);

    // --- leaving qualifications, lower secondary level -----------------------------------------
    virtual void PruefeESA(QString &Ergebnis);
    virtual void PruefeEESA(QString &Ergebnis);
    virtual void PruefeMSA(QString &Ergebnis);
    virtual void PruefeMSAQ(QString &Ergebnis);
    virtual bool AusgleichMSAQ(int Anzahl, int Grenze);
    virtual void AbschlussGE(QString &Ergebnis);

    // --- upper school --------------------------------------------------------------------------
    virtual void VersetzungOberstufe(QString &Ergebnis);
    virtual bool KurswahlGOSt02();
    virtual bool KurswahlGOSt();
    virtual bool ZweitesFachWaehlen();
    virtual void BilingualeKurse(const QString &IDs, int Modus, QString &Treffer);
    virtual bool VersetzungsentscheidungOberstufe();
    virtual void ZuWenigKurse(const QString &Schritt);
    virtual void VersetzungEFQ1(QString &Ergebnis);

    // --- own fields ----------------------------------------------------------------------------
    bool FBelegungsfehler = false;
    int FTestnote = 0;
    int FTestFach_ID = 0;
    QString FAusgleichListe; // deficit list of PruefeMSAQ, which AusgleichMSAQ extends and posts
};

// Keys of the dispatch rows, shared by the override and the re-examination search.
namespace allgschluessel {
bool IstAbschlussGE(const QString &krz);                       // row 1
bool IstKV5(const QString &krz);                               // row 2
bool IstVersetzungGY(const QString &krz);                      // row 3
bool IstOberstufe(const QString &krz);                         // row 4
bool IstOberstufe02(const QString &krz);                       // the two APO-GOSt02 keys of row 4
bool IstVersetzungH(const QString &krz);                       // rows 7 and 8
bool IstVersetzungH9(const QString &krz);                      // row 8
bool IstESA(const QString &krz);                               // row 9
bool IstVersetzung10B(const QString &krz);                     // row 10
bool IstEESA(const QString &krz);                              // row 11
bool IstMSA(const QString &krz, const QString &pruefOrdnung);  // row 12
bool IstMSAQ(const QString &krz, const QString &pruefOrdnung); // row 13
} // namespace allgschluessel

} // namespace rules
