/*
 * Chooses the promotion or qualification rule for the key in fTeilPruefOrdKrz, runs it and records
 * its decision. Predicates sort the keys into groups, and TeilPruefOrdAusfuehren takes the first
 * group that matches. The rule puts a code into Ergebnis, the re-examination search may turn "N"
 * into "NP", and only then do the writers for promotion, qualification and leaving kind run. State
 * passes through members of the object: some branches replace fTeilPruefOrdKrz right before a
 * write, and FAbbruch is set or cleared according to the result.
 */
#include "rules/allgpruefungsalgorithmus.h"

#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"

namespace rules {

namespace allgschluessel {

namespace {
// Compares whole keys, case-sensitively, so a key with an unknown suffix matches nothing and no
// prefix is enough.
bool einer(const QString &krz, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (krz == QLatin1String(k))
            return true;
    return false;
}
} // namespace

bool IstAbschlussGE(const QString &krz)
{
    return einer(krz, {"GE/APO-SI05/HA", "GE/APO-SI05/ESA", "GE/APO-SI20/ESA", "GE/APO-SI05/HA10",
                       "GE/APO-SI05/EESA", "GE/APO-SI20/EESA", "GE/APO-SI05/FOR", "GE/APO-SI05/MSA",
                       "GE/APO-SI20/MSA", "GE/APO-SI05/FORQ-E", "GE/APO-SI05/MSAQ-E", "GE/APO-SI20/MSAQ-E"});
}

bool IstKV5(const QString &krz)
{
    return einer(krz, {"GY/APO-SI05/KV5", "R/APO-SI05/KV5", "H/APO-SI05/KV5"});
}

bool IstVersetzungGY(const QString &krz)
{
    return einer(krz, {"GY/APO-SI05/V6-10", "GY/APO-SI05/MSAQ-E"});
}

bool IstOberstufe(const QString &krz)
{
    return einer(krz, {"GY/APO-GOSt02/V12", "GE/APO-GOSt02/V12", "GY/APO-GOStG8/VQ", "GE/APO-GOStG8/VQ",
                       "GY/APO-GOStG9/V12", "GE/APO-GOStG9/V12"});
}

bool IstOberstufe02(const QString &krz)
{
    return einer(krz, {"GY/APO-GOSt02/V12", "GE/APO-GOSt02/V12"});
}

// Union of rows 7 and 8. The dispatcher tests the two rows separately, because only row 8 writes a
// qualification status that depends on the result.
bool IstVersetzungH(const QString &krz)
{
    return einer(krz, {"H/APO-SI05/V6-8"}) || IstVersetzungH9(krz);
}

bool IstVersetzungH9(const QString &krz)
{
    return einer(krz, {"H/APO-SI05/V9(10A)", "H/APO-SI05/V9(10A)_ESA"});
}

bool IstESA(const QString &krz)
{
    return einer(krz, {"R/APO-SI05/HA", "R/APO-SI05/ESA", "GY/APO-SI05/HA", "GY/APO-SI05/ESA"});
}

bool IstVersetzung10B(const QString &krz)
{
    return einer(krz, {"H/APO-SI05/V9(10B)", "H/APO-SI05/V9(10B)_ESA"});
}

bool IstEESA(const QString &krz)
{
    return einer(krz, {"H/APO-SI05/SI", "H/APO-SI05/SI_EESA", "H/APO-SI05/HA10", "H/APO-SI05/EESA",
                       "R/APO-SI05/HA10", "R/APO-SI05/EESA", "GY/APO-SI05/HA10", "GY/APO-SI05/EESA"});
}

// The two H keys count only under the examination order "H/APO-SI05/10B". Under any other order
// "H/APO-SI05/MSA" gives false at once, matches no later branch of the dispatcher either and ends
// in the list of unsupported keys.
bool IstMSA(const QString &krz, const QString &pruefOrdnung)
{
    if (einer(krz, {"H/APO-SI05/FOR", "H/APO-SI05/MSA"}))
        return pruefOrdnung == QLatin1String("H/APO-SI05/10B");
    return einer(krz, {"R/APO-SI05/FOR", "R/APO-SI05/MSA", "GY/APO-SI05/FOR", "GY/APO-SI05/MSA",
                       "GY/APO-GOStG8/FOR", "GY/APO-GOStG9/MSA"});
}

bool IstMSAQ(const QString &krz, const QString &pruefOrdnung)
{
    if (einer(krz, {"H/APO-SI05/FORQ-E", "H/APO-SI05/MSAQ-E"}))
        return pruefOrdnung == QLatin1String("H/APO-SI05/10B");
    return einer(krz, {"R/APO-SI05/FORQ-E", "R/APO-SI05/MSAQ-E"});
}

} // namespace allgschluessel

namespace {

// A grade level that cannot be converted becomes 0. The callers test for "> 6", so such a level
// simply gets no re-examination search.
int jahrgangNr(const QString &jahrgang)
{
    try {
        return JahrgangAlsZahl(jahrgang);
    } catch (const EUtilError &) {
        return 0;
    }
}

} // namespace

TAllgPruefungsAlgorithmus::TAllgPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest)
    : TPruefungsAlgorithmus(Verbindung, rest)
{
}

TAllgPruefungsAlgorithmus::~TAllgPruefungsAlgorithmus() = default;

// Ergebnis is filled by the rule and may be changed afterwards by the branch. The first argument
// of AbschlussSchreiben goes with the outcome: 1 for reached, 2 for "N", 3 for "NP", and 0 where a
// promotion brings no qualification.
void TAllgPruefungsAlgorithmus::TeilPruefOrdAusfuehren(QString &Ergebnis)
{
    using namespace allgschluessel;
    const QString krz = fTeilPruefOrdKrz;
    const QString n = QStringLiteral("N");
    const QString np = QStringLiteral("NP");
    const QString v = QStringLiteral("V");
    const QString a = QStringLiteral("A");
    // The branch of the school (FSchulgliederung) and the school form (FSchulform) are separate
    // fields. These two flags look at the branch only, while several conditions below ask for the
    // school form.
    const bool zweigHR = FSchulgliederung == QLatin1String("H") || FSchulgliederung == QLatin1String("R");
    const bool zweigGYGE = FSchulgliederung == QLatin1String("GY") || FSchulgliederung == QLatin1String("GE");
    const bool letzterAbschnitt = fAbschnitt == FAnzahlAbschnitte;

    // The re-examination search runs on "N" only and not when required subjects are missing.
    auto suche = [&] {
        // NachpruefungMoeglich stands last in the condition because it reruns the rule on trial
        // grades; the cheap tests spare that work.
        if (Ergebnis == n && !fZuwenigFaecher && NachpruefungMoeglich())
            Ergebnis = np;
    };

    if (IstAbschlussGE(krz)) {
        AbschlussGE(Ergebnis);
        FAbbruch = true;
    } else if (IstKV5(krz)) {
        // No rule runs for these keys: the result is fixed as "V", whatever the grades are.
        MeldungHinzu(QStringLiteral("Erprobungsstufe: Wechsel in Klasse 6"));
        VersetzungSchreiben(v);
        AbschlussSchreiben(0, QString());
        Ergebnis = v;
    } else if (IstVersetzungGY(krz)) {
        VersetzungGY(Ergebnis);
        // Levels up to 6 keep a plain "N"; the search begins with level 7.
        if (jahrgangNr(FJahrgang) > 6)
            suche();
        VersetzungSchreiben(Ergebnis);
        if (krz == QLatin1String("GY/APO-SI05/V6-10"))
            AbschlussSchreiben(0, QString());
        else if (Ergebnis == np)
            AbschlussSchreiben(3, QString());
        // The key is exchanged before AbschlussSchreiben so that the qualification is recorded
        // under the new key, and it stays exchanged after the return. For "GY/APO-SI05/V6-10" this
        // write with 1 comes after the write with 0 above, so the order of the two blocks matters.
        if (Ergebnis == v && FSchulform == QLatin1String("GY")) {
            if (FJahrgang == QLatin1String("10")) {
                MeldungHinzu(QStringLiteral("Berechtigung zum Besuch der Einführungsphase (G9) erreicht"));
                fTeilPruefOrdKrz = QStringLiteral("GY/APO-SI05/MSAQ-E");
                AbschlussSchreiben(1, QString());
                FAbbruch = true;
            } else if (FJahrgang == QLatin1String("09") && FSchulgliederungDetail == QLatin1String("GY8")) {
                MeldungHinzu(QStringLiteral("Berechtigung zum Besuch der Einführungsphase (G8) erreicht"));
                fTeilPruefOrdKrz = QStringLiteral("GY/APO-SI05/VSZ9");
                AbschlussSchreiben(1, QString());
                FAbbruch = true;
            }
        }
    } else if (IstOberstufe(krz)) {
        if (IstGOStB10()) {
            VersetzungEFQ1(Ergebnis);
        } else {
            VersetzungOberstufe(Ergebnis);
            if (Ergebnis == n) {
                if (FWiederholung)
                    MeldungHinzu(QStringLiteral("Keine Nachprüfung möglich, da Jahrgang wiederholt wird"));
                else
                    suche();
                // Reached with "N" and also with an "NP" that the search has just found, because
                // the block was entered on the rule's own "N". Both get status 0 and leaving kind
                // "P".
                AbschlussSchreiben(0, QString());
                EntlassartSchreiben(QStringLiteral("P"));
            }
            VersetzungSchreiben(Ergebnis);
        }
    } else if (krz == QLatin1String("R/APO-SI05/V6")) {
        VersetzungR(Ergebnis);
        VersetzungSchreiben(Ergebnis);
        AbschlussSchreiben(0, QString());
    } else if (krz == QLatin1String("R/APO-SI05/V7-9")) {
        VersetzungR(Ergebnis);
        suche();
        VersetzungSchreiben(Ergebnis);
        AbschlussSchreiben(0, QString());
        // A promotion out of level 09 also brings a qualification. It needs its own key, hence the
        // exchange before the second write.
        if (Ergebnis == v && FJahrgang == QLatin1String("09")) {
            MeldungHinzu(QStringLiteral("Abgangszeugnis mit Gleichstellung zum Ersten Schulabschluss (mit "
                                        "Versetzungsvermerk) erreicht"));
            fTeilPruefOrdKrz = QStringLiteral("R/APO-SI05/AGZ_MESA_MV");
            AbschlussSchreiben(1, QString());
            FAbbruch = true;
        }
    } else if (krz == QLatin1String("H/APO-SI05/V6-8")) {
        VersetzungH(Ergebnis);
        if (jahrgangNr(FJahrgang) > 6)
            suche();
        VersetzungSchreiben(Ergebnis);
        AbschlussSchreiben(0, QString());
    } else if (IstVersetzungH9(krz)) {
        VersetzungH(Ergebnis);
        suche();
        if (Ergebnis == v) {
            AbschlussSchreiben(1, QString());
            VersetzungSchreiben(v);
        } else if (Ergebnis == n) {
            AbschlussSchreiben(2, QString());
            VersetzungSchreiben(n);
        } else if (Ergebnis == np) {
            AbschlussSchreiben(3, QString());
            VersetzungSchreiben(np);
        }
        // Only a promotion lets the run go on; "N" and "NP" both stop it.
        FAbbruch = Ergebnis != v;
    } else if (IstESA(krz)) {
        PruefeESA(Ergebnis);
        const bool ge = FSchulform == QLatin1String("GE");
        if (Ergebnis == a) {
            // Reached: written as definite, never as a prognosis.
            const bool vorher = FPrognoseIgnorieren;
            // The old value is kept and put back after this one write, so that later writes follow
            // the setting that was in force before.
            FPrognoseIgnorieren = true;
            AbschlussSchreiben(1, QString());
            FPrognoseIgnorieren = vorher;
            FAbbruch = false;
        } else if (Ergebnis == n) {
            if (!ge) {
                AbschlussSchreiben(2, QString());
            } else if (NachpruefungMoeglich()) {
                Ergebnis = np;
                AbschlussSchreiben(3, QString());
            } else {
                AbschlussSchreiben(2, QString());
            }
            FAbbruch = !ge;
        }
        if (ge && letzterAbschnitt) {
            // The promotion must be written before the next line overwrites Ergebnis with "A".
            // With "NP", for example, "N" is written as the promotion and "A" is handed back.
            VersetzungSchreiben(Ergebnis == a ? v : n);
            Ergebnis = a;
        }
    } else if (IstVersetzung10B(krz)) {
        Versetzung10B(Ergebnis);
        suche();
        // "NONP" is an "N" that must not be searched: suche compares with exactly "N" and passes
        // over it. Turning it into "N" before the search would open the re-examination again.
        if (Ergebnis == QLatin1String("NONP"))
            Ergebnis = n;
        VersetzungSchreiben(Ergebnis);
        if (Ergebnis == v)
            AbschlussSchreiben(1, QString());
        else if (Ergebnis == n)
            AbschlussSchreiben(2, QString());
    } else if (IstEESA(krz)) {
        PruefeEESA(Ergebnis);
        if (Ergebnis == a) {
            AbschlussSchreiben(1, QString());
            FAbbruch = false;
        } else if (Ergebnis == QLatin1String("I")) {
            // "I" writes no qualification status and lets the run go on.
            FAbbruch = false;
        } else if (Ergebnis == n) {
            if (FSchulform != QLatin1String("GE")) {
                if (FSchulform == QLatin1String("GY"))
                    VersetzungSchreiben(n);
                AbschlussSchreiben(2, QString());
            } else if (fZuwenigFaecher || !NachpruefungMoeglich()) {
                // Missing subjects are tested first, so the search does not run when they already
                // rule out a re-examination.
                AbschlussSchreiben(2, QString());
            } else {
                Ergebnis = np;
                AbschlussSchreiben(3, QString());
            }
            FAbbruch = true;
        }
        // In these branches "A" is written as the promotion whatever the rule decided.
        if (zweigHR)
            VersetzungSchreiben(a);
    } else if (IstMSA(krz, fPruefOrdnung)) {
        PruefeMSA(Ergebnis);
        suche();
        if (Ergebnis == a) {
            AbschlussSchreiben(1, QString());
            FAbbruch = false;
        } else if (Ergebnis == n) {
            // A missed MSA is recorded as the EESA reached: "R/APO-SI05/MSA" becomes
            // "R/APO-SI05/EESA" and is written with status 1. The slash belongs to the pattern,
            // and a key holds only one of the two endings, so just one replacement takes effect.
            QString eesa = krz;
            eesa.replace(QLatin1String("/MSA"), QLatin1String("/EESA"));
            eesa.replace(QLatin1String("/FOR"), QLatin1String("/EESA"));
            fTeilPruefOrdKrz = eesa;
            AbschlussSchreiben(1, QString());
            FAbbruch = true;
        } else if (Ergebnis == np) {
            AbschlussSchreiben(3, QString());
            FAbbruch = FSchulgliederung != QLatin1String("GY");
        }
        if (zweigHR)
            VersetzungSchreiben(a);
        else if (zweigGYGE && Ergebnis != a)
            VersetzungSchreiben(Ergebnis);
    } else if (IstMSAQ(krz, fPruefOrdnung)) {
        // The stricter limit has to hold during the search as well, since that reruns the rule. It
        // goes back to 4.0 before the writes, so later rules find the usual limit.
        FGrenznote = 3.0;
        PruefeMSAQ(Ergebnis);
        if (!IstPrognose())
            suche();
        FGrenznote = 4.0;
        if (Ergebnis == a) {
            AbschlussSchreiben(1, QString());
            FAbbruch = false;
        } else if (Ergebnis == n) {
            AbschlussSchreiben(2, QString());
            FAbbruch = true;
        } else if (Ergebnis == np) {
            AbschlussSchreiben(3, QString());
            FAbbruch = true;
        }
        if (zweigHR)
            VersetzungSchreiben(a);
        else if (zweigGYGE)
            VersetzungSchreiben(Ergebnis == n ? a : v);
    } else {
        // An unknown key leaves Ergebnis untouched and writes nothing. It is noted once, even if
        // it comes up for many students.
        if (!FPONichtUnterstuetzt.contains(krz))
            FPONichtUnterstuetzt << krz;
    }
}

} // namespace rules
