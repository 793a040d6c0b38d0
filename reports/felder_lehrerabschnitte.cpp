// The catalogue texts of a teacher's term rows (credits, reliefs, extra hours, functions), of the
// teaching qualifications and of the teachers of a grade level: one table of lookups, each a hash
// probe in the server catalogue or in a module query.

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"

namespace {

using Katalog = db::MemTable *rest::TDM_REST::*;

// Field of the query := result column of the row of the lookup table whose lookup column equals
// the key column. The lookup table is a server catalogue or, without one, a module query.
struct Katalogtext
{
    const char *query;
    const char *feld;
    int groesse;
    const char *schluessel;
    Katalog katalog;
    const char *modulQuery;
    const char *spalte;
    const char *ergebnis;
};

const Katalogtext Katalogtexte[] = {
    {"qryLAANrechnung", "AnrechnungsgrundLang", 255, "AnrechnungsgrundKrz",
     &rest::TDM_REST::mtblLehrerAnrechnungsgrund, nullptr, "kuerzel", "text"},
    {"qryLAEntlastung", "EntlastungsgrundLang", 255, "EntlastungsgrundKrz",
     &rest::TDM_REST::mtblLehrerMinderleistungsart, nullptr, "schluessel", "text"},
    {"qryLAMehrleistung", "MehrleistungsgrundLang", 255, "MehrleistungsgrundKrz",
     &rest::TDM_REST::mtblLehrerMehrleistungsart, nullptr, "schluessel", "text"},
    {"qryLAFunktionen", "Funktion", 100, "Funktion_ID", nullptr, "qryK_Schulfunktionen", "ID",
     "Bezeichnung"},
    {"qryLALehramt", "LehramtLang", 255, "LehramtKrz", &rest::TDM_REST::mtblLehrerLehramt, nullptr,
     "schluessel", "text"},
    {"qryLALehramt", "LehramtAnerkennungLang", 255, "LehramtAnerkennungKrz",
     &rest::TDM_REST::mtblLehrerLehramtAnerkennung, nullptr, "schluessel", "text"},
    {"qryLALehramtFachr", "FachAnerkennungLang", 255, "FachrAnerkennungKrz",
     &rest::TDM_REST::mtblLehrerFachrAnerkennung, nullptr, "schluessel", "text"},
    {"qryLALehramtFachr", "FachLang", 255, "FachrKrz", &rest::TDM_REST::mtblLehrerFachrichtung, nullptr,
     "schluessel", "text"},
    {"qryLALehramtLehrbef", "LehrbefLang", 255, "LehrbefKrz", &rest::TDM_REST::mtblLehrerLehrbefaehigung,
     nullptr, "schluessel", "text"},
    {"qryLALehramtLehrbef", "LehrbefAnerkennungLang", 255, "LehrbefAnerkennungKrz",
     &rest::TDM_REST::mtblLehrerLehrbefAnerkennung, nullptr, "schluessel", "text"},
    // the visible teachers only: a code of a hidden teacher leaves the fields empty
    {"qryJahrgangsLehrer", "Anrede", 20, "Kuerzel", nullptr, "qryLehrerLookup", "Kuerzel", "Anrede"},
    {"qryJahrgangsLehrer", "Titel", 40, "Kuerzel", nullptr, "qryLehrerLookup", "Kuerzel", "Titel"},
    {"qryJahrgangsLehrer", "Amtsbezeichnung", 40, "Kuerzel", nullptr, "qryLehrerLookup", "Kuerzel",
     "Amtsbezeichnung"},
    {"qryJahrgangsLehrer", "EMail", 255, "Kuerzel", nullptr, "qryLehrerLookup", "Kuerzel", "Email"},
};

} // namespace

void TdmReports::LehrerKatalogtexteAnlegen()
{
    QHash<db::Query *, QList<const Katalogtext *>> jeQuery;
    for (const Katalogtext &k : Katalogtexte) {
        db::Query *q = QueryByName(QString::fromLatin1(k.query));
        if (!q)
            continue;
        const reports::RechenfeldDekl dekl{k.feld, db::FieldType::String, k.groesse};
        reports::RechenfelderDeklarieren(q, &dekl, 1);
        jeQuery[q].append(&k);
    }
    for (auto it = jeQuery.cbegin(); it != jeQuery.cend(); ++it) {
        const QList<const Katalogtext *> zeilen = it.value();
        auto F = std::make_shared<reports::FeldZugriff>();
        it.key()->onCalcFields = [this, zeilen, F](db::Dataset &d) {
            reports::Nachschlagen &N = *m_nachschlagen;
            for (const Katalogtext *k : zeilen) {
                const db::Field *schluessel = (*F)(d, k->schluessel);
                if (!schluessel || schluessel->isNull())
                    continue;
                db::Dataset *quelle = nullptr;
                if (k->katalog)
                    quelle = rest::DM_REST ? rest::DM_REST->*(k->katalog) : nullptr;
                else
                    quelle = QueryByName(QString::fromLatin1(k->modulQuery));
                const QString text = N.textL(quelle, k->spalte, schluessel->value(), k->ergebnis);
                if (!text.isEmpty())
                    F->setze(d, k->feld, text);
            }
        };
    }
}
