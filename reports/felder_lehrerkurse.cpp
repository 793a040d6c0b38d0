// The calculated fields of the teacher and course queries: names, age, catalogue texts, the
// current term's employment data of the teacher, credentials, the course's teacher and term and
// the course students' grades and addresses.

#include <QDate>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/gradenotation.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "reports/zusatzreportdaten.h"
#include "signin/settings.h"

namespace {

using T = db::FieldType;
using reports::RechenfeldDekl;

// The current term's hours, copied from the teacher's term record.
const char *const AbschnittsStunden[] = {"PflichtstdSoll", "UnterrichtsStd", "MehrleistungStd",
                                         "EntlastungStd",  "AnrechnungStd",  "RestStd"};

// Calculated fields of qryLehrer with type and text size; numeric fields carry size 0.
// qryLehrerCalcFields writes them by name, so a renamed entry must be renamed there too. The six
// Float entries must also match AbschnittsStunden, whose names serve as source column and target
// field at once.
const RechenfeldDekl LehrerFelder[] = {
    {"GeschlechtText", T::String, 20},
    {"VornameName", T::String, 255},
    {"AmtsBezVoNameName", T::String, 255},
    {"Alter", T::Integer, 0},
    {"StaatLang", T::String, 80},
    {"HatFoto", T::String, 1},
    {"GrundZugangLang", T::String, 255},
    {"GrundAbgangLang", T::String, 255},
    {"Ort", T::String, 80},
    {"Ortsname", T::String, 80},
    {"PLZ", T::String, 10},
    {"Strasse", T::String, 255},
    {"Rechtsverhaeltnis", T::String, 10},
    {"RechtsverhaeltnisLang", T::String, 255},
    {"Beschaeftigungsart", T::String, 10},
    {"BeschaeftigungsartLang", T::String, 255},
    {"Einsatzstatus", T::String, 10},
    {"EinsatzstatusLang", T::String, 255},
    {"PflichtstdSoll", T::Float, 0},
    {"UnterrichtsStd", T::Float, 0},
    {"MehrleistungStd", T::Float, 0},
    {"EntlastungStd", T::Float, 0},
    {"AnrechnungStd", T::Float, 0},
    {"RestStd", T::Float, 0},
    {"StammschulNr", T::String, 10},
    {"InitialkennwortZVQ", T::String, 255},
    // declared and never computed
    {"SchulFunktionLang", T::String, 255},
};

const RechenfeldDekl LehrerLookupFelder[] = {
    {"GeschlechtText", T::String, 20},
};

const RechenfeldDekl LernplattformFelder[] = {
    {"Benutzername", T::String, 255},
    {"Initialkennwort", T::String, 255},
};

// Declared on both term queries, qryLehrerAbschnitte and qryLehrerAktuelleAbschnittsDaten, which
// also share one handler.
const RechenfeldDekl LehrerAbschnittFelder[] = {
    {"BeschaeftigungsartLang", T::String, 255},
    {"RechtsverhaeltnisLang", T::String, 255},
    {"EinsatzstatusLang", T::String, 255},
};

const RechenfeldDekl KurseFelder[] = {
    {"JahrgaengeText", T::String, 255}, {"Fach", T::String, 20},    {"LehrerKrz", T::String, 10},
    {"LName", T::String, 80},           {"LVorname", T::String, 80}, {"LTitel", T::String, 40},
    {"LAnrede", T::String, 20},         {"LEmail", T::String, 255},  {"Jahr", T::Integer, 0},
    {"Abschnitt", T::Integer, 0},
};

// These names are also the columns read from qryLehrerLookup: the handler uses one string for both
// sides.
const RechenfeldDekl KursLehrerFelder[] = {
    {"Kuerzel", T::String, 10}, {"Nachname", T::String, 80}, {"Vorname", T::String, 80},
    {"Anrede", T::String, 20},  {"Titel", T::String, 40},
};

// The statement joins the town itself and brings PLZ and Ortsname without Ort_ID; those two stay
// its columns.
const RechenfeldDekl KursSchuelerFelder[] = {
    {"NameVorname", T::String, 255},        {"NotenPunkte", T::String, 10}, {"Foerderschwerpunkt", T::String, 80},
    {"Foerderschwerpunkt2", T::String, 80}, {"OrtAbk", T::String, 80},      {"ReligionAbk", T::String, 80},
    {"Konfession", T::String, 80},          {"Strasse", T::String, 255},
};

// Takes a pointer to member, so that a catalogue can be named before the server module exists.
// Without DM_REST the result is null instead of a dereferenced null pointer.
db::MemTable *restTabelle(db::MemTable *rest::TDM_REST::*m)
{
    return rest::DM_REST ? rest::DM_REST->*m : nullptr;
}

// Adds the separating blank only if there is text, so an empty title leaves no leading space: "
// Dr. " becomes "Dr. ", and an empty text stays empty.
QString mitLeerzeichen(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? t : t + QLatin1Char(' ');
}

} // namespace

// Sets up the calculated fields in two steps: the fields are declared on their queries first, then
// the handlers that fill them are attached. After that come the catalogue texts and the open hooks
// of qryLehrer.
void TdmReports::LehrerKursfelderAnlegen()
{
    using reports::RechenfelderDeklarieren;
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryLehrer")), LehrerFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryLehrerLookup")), LehrerLookupFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryLehrerLernplattform")), LernplattformFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryLehrerAbschnitte")), LehrerAbschnittFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryLehrerAktuelleAbschnittsDaten")),
                            LehrerAbschnittFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryKurse")), KurseFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryKursLehrer")), KursLehrerFelder);
    RechenfelderDeklarieren(QueryByName(QStringLiteral("qryKursSchueler")), KursSchuelerFelder);
    using Handler = void (TdmReports::*)(db::Dataset &);
    const std::pair<const char *, Handler> handlers[] = {
        {"qryLehrer", &TdmReports::qryLehrerCalcFields},
        {"qryLehrerLookup", &TdmReports::qryLehrerLookupCalcFields},
        {"qryLehrerLernplattform", &TdmReports::qryLehrerLernplattformCalcFields},
        {"qryLehrerAbschnitte", &TdmReports::qryLehrerAbschnitteCalcFields},
        {"qryLehrerAktuelleAbschnittsDaten", &TdmReports::qryLehrerAbschnitteCalcFields},
        {"qryKurse", &TdmReports::qryKurseCalcFields},
        {"qryKursLehrer", &TdmReports::qryKursLehrerCalcFields},
        {"qryKursSchueler", &TdmReports::qryKursSchuelerCalcFields},
    };
    for (const auto &[name, handler] : handlers) {
        // The assignment replaces the handler a query had before. LehrerKatalogtexteAnlegen
        // assigns the same slot further down, so a query may appear in this list or in its table,
        // but not in both, or the handler set here would be lost.
        if (db::Query *q = QueryByName(QString::fromLatin1(name)))
            q->onCalcFields = [this, handler](db::Dataset &d) { (this->*handler)(d); };
    }
    LehrerKatalogtexteAnlegen();
    // each opening of the teachers reads their term records anew
    if (db::Query *q = QueryByName(QStringLiteral("qryLehrer"))) {
        // An existing hook is kept and called from the new one, so that code which attached itself
        // earlier still runs.
        auto vorher = q->beforeOpen;
        q->beforeOpen = [this, vorher](db::Dataset &d) {
            // The value -1 stands for no term loaded. It differs from the current term's ID, so
            // the next call of lehrerAbschnitteDesTermins reopens its query.
            m_lehrerAbschnitteSJA = -1;
            if (vorher)
                vorher(d);
        };
        auto danach = q->afterOpen;
        // The list of teachers with photos is refreshed before the earlier hook runs, so that hook
        // already finds the new state.
        q->afterOpen = [this, danach](db::Dataset &d) {
            if (ZusatzDaten)
                ZusatzDaten->LehrerMitFotosErmitTeln();
            if (danach)
                danach(d);
        };
    }
}

// Returns the term records of all teachers for the current term, read in one go, so that the
// calculated fields do not need a statement for every teacher. The query is created on first use
// and stays owned by this object; callers must not delete it. The result is null without a
// connection or if opening fails.
db::Query *TdmReports::lehrerAbschnitteDesTermins()
{
    if (!FConnection)
        return nullptr;
    if (!m_lehrerAbschnitte) {
        m_lehrerAbschnitte = std::make_unique<db::Query>(FConnection);
        m_lehrerAbschnitte->setObjectName(QStringLiteral("qryLehrerAbschnitteDesTermins"));
        m_lehrerAbschnitte->setReadOnly(true);
        m_lehrerAbschnitte->setSql(
            QStringLiteral("SELECT * FROM LehrerAbschnittsdaten WHERE Schuljahresabschnitts_ID=:S"));
    }
    // Reopens if the term has changed, if qryLehrer was opened again (which sets the mark to -1)
    // or if the query is not active. The last test matters because the term is noted before
    // open(): after a failed opening the mark already matches, and the inactive state is what
    // triggers the next attempt.
    if (m_lehrerAbschnitteSJA != FSJA_ID_Aktuell || !m_lehrerAbschnitte->isActive()) {
        m_lehrerAbschnitte->close();
        m_lehrerAbschnitte->setParam(QStringLiteral("S"), FSJA_ID_Aktuell);
        m_lehrerAbschnitteSJA = FSJA_ID_Aktuell;
        if (!m_lehrerAbschnitte->open())
            return nullptr;
    }
    return m_lehrerAbschnitte.get();
}

// Fills the calculated fields of one teacher row from four sources: the row's own columns, the
// server catalogues, the town query and the teacher's record of the current term. It runs for each
// calculated row, so term data comes from a shared result and is found by key.
void TdmReports::qryLehrerCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto txt = [&](const char *n) { return F.text(d, n); };
    auto set = [&](const char *n, QVariant v) { F.setze(d, n, std::move(v)); };
    // A column the query does not have gives an invalid QVariant, so the lookups below treat a
    // missing column without a special case.
    auto wert = [&](const char *n) -> QVariant {
        const db::Field *f = F(d, n);
        return f ? f->value() : QVariant();
    };
    const int id = F.zahl(d, "ID");
    set("GeschlechtText", GeschlechtAlsText(txt("Geschlecht")));
    // Built once and used twice: title "Dr." with Anna Muster gives "Dr. Anna Muster", and
    // AmtsBezVoNameName puts the official title in front of that.
    const QString vornameName =
        mitLeerzeichen(txt("Titel")) + txt("Vorname") + QLatin1Char(' ') + txt("Nachname");
    set("VornameName", vornameName);
    set("AmtsBezVoNameName", mitLeerzeichen(txt("Amtsbezeichnung")) + vornameName);
    const db::Field *geb = F(d, "Geburtsdatum");
    const QDate geburt = geb && !geb->isNull() ? geb->asDate() : QDate();
    // Days divided by the mean length of a year and cut off, not rounded: 6575 days give 18.001
    // and thus 18. Without a valid birth date Alter is not set, so no misleading 0 appears.
    if (geburt.isValid())
        set("Alter", int(double(geburt.daysTo(QDate::currentDate())) / 365.25));
    set("StaatLang", StaatsangehoerigkeitText(txt("StaatKrz")));
    set("HatFoto", ZusatzDaten && ZusatzDaten->LehrerHatFoto(id) ? QStringLiteral("+") : QStringLiteral("-"));
    set("GrundZugangLang", N.textL(restTabelle(&rest::TDM_REST::mtblLehrerZugangsgrund), "kuerzel",
                                   wert("GrundZugang"), "text"));
    set("GrundAbgangLang", N.textL(restTabelle(&rest::TDM_REST::mtblLehrerAbgangsgrund), "kuerzel",
                                   wert("GrundAbgang"), "text"));
    db::Query *orte = QueryByName(QStringLiteral("qryOrte"));
    const QVariant ort = wert("Ort_ID");
    set("Ort", N.textL(orte, "ID", ort, "Bezeichnung"));
    set("Ortsname", N.textL(orte, "ID", ort, "Bezeichnung"));
    set("PLZ", N.textL(orte, "ID", ort, "PLZ"));
    set("Strasse", (txt("Strassenname") + QLatin1Char(' ') + txt("HausNr")).trimmed());

    // The teacher's record of the current term (the one the teacher scroll loads); a teacher
    // without one gets empty texts and 0 hours.
    db::Query *la = lehrerAbschnitteDesTermins();
    // The value -1 means there is no term record, either because the query is unavailable, the
    // teacher has no ID yet or no row matches.
    const int zeile = la && id > 0 ? N.zeile(la, QStringLiteral("Lehrer_ID"), id) : -1;
    // Reads by row number and column index instead of through the current record. With no row or
    // no such column the value is invalid, which becomes an empty text or 0 hours below.
    auto termin = [&](const char *feld) -> QVariant {
        const db::Field *f = zeile >= 0 ? la->findField(QString::fromLatin1(feld)) : nullptr;
        return f ? la->rowValue(zeile, f->index()) : QVariant();
    };
    for (const char *feld : {"Rechtsverhaeltnis", "Beschaeftigungsart", "Einsatzstatus"})
        set(feld, termin(feld).toString());
    set("RechtsverhaeltnisLang", N.textL(restTabelle(&rest::TDM_REST::mtblLehrerRechtsverhaeltnis),
                                         "schluessel", termin("Rechtsverhaeltnis"), "text"));
    set("BeschaeftigungsartLang", N.textL(restTabelle(&rest::TDM_REST::mtblLehrerBeschaeftigungsart),
                                          "kuerzel", termin("Beschaeftigungsart"), "text"));
    set("EinsatzstatusLang", N.textL(restTabelle(&rest::TDM_REST::mtblLehrerEinsatzstatus), "kuerzel",
                                     termin("Einsatzstatus"), "text"));
    // A missing term record and a null column both end as 0.0, so reports can add up the hours
    // without testing for null.
    for (const char *feld : AbschnittsStunden) {
        const QVariant v = termin(feld);
        set(feld, db::isNullValue(v) ? 0.0 : v.toDouble());
    }
    // Unlike the hours, this field is left unset if the term record has no value.
    if (const QVariant nr = termin("StammschulNr"); !db::isNullValue(nr))
        set("StammschulNr", nr.toString());
    // The credential passes through the gate in ZugangsdatenLesen, which tests that qryLehrer is
    // active and the right is present. Rows without an ID skip the statement altogether.
    if (id > 0)
        set("InitialkennwortZVQ", LehrerInitialkennwortZVQ(id));
}

void TdmReports::qryLehrerLookupCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    F.setze(d, "GeschlechtText", GeschlechtAlsText(F.text(d, "Geschlecht")));
}

// Fills user name and initial password of a learning platform account. A row without CredentialID
// has no account and keeps both fields unset.
void TdmReports::qryLehrerLernplattformCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    if (F.leer(d, "CredentialID"))
        return;
    const int credentialId = F.zahl(d, "CredentialID");
    QString kennwort;
    // One statement delivers both values: the user name is the return value, the password comes
    // out through the captured reference. This way the right is checked once per row. If access is
    // refused or no row is found, both fields are set to empty texts.
    const QString benutzer =
        ZugangsdatenLesen(QStringLiteral("qryLehrerLernplattform"), 92, [this, credentialId, &kennwort]() {
            db::Query *c = QueryByName(QStringLiteral("qryCredentials"));
            // The query gets its statement here each time, so it has to be closed before the text
            // is replaced.
            c->close();
            c->setSql(QStringLiteral(
                "select Benutzername, Initialkennwort from CredentialsLernplattformen where ID=:ID"));
            c->setParam(QStringLiteral("ID"), credentialId);
            QString name;
            if (c->open() && !c->isEmpty()) {
                name = c->fieldByName(QStringLiteral("Benutzername"))->asString();
                kennwort = c->fieldByName(QStringLiteral("Initialkennwort"))->asString();
            }
            c->close();
            return name;
        });
    F.setze(d, "Benutzername", benutzer);
    F.setze(d, "Initialkennwort", kennwort);
}

// Translates the three codes of a term record into catalogue texts. Rechtsverhaeltnis is matched
// by the column schluessel, the other two by kuerzel. qryLehrerCalcFields uses the same pairs, so
// a change of key column belongs in both places.
void TdmReports::qryLehrerAbschnitteCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto look = [&](const char *feld, const char *key, db::MemTable *tabelle, const char *spalte) {
        const db::Field *k = F(d, key);
        // A missing key column produces an empty text rather than leaving the field untouched.
        F.setze(d, feld, k ? N.textL(tabelle, spalte, k->value(), "text") : QString());
    };
    look("BeschaeftigungsartLang", "Beschaeftigungsart", restTabelle(&rest::TDM_REST::mtblLehrerBeschaeftigungsart),
         "kuerzel");
    look("RechtsverhaeltnisLang", "Rechtsverhaeltnis", restTabelle(&rest::TDM_REST::mtblLehrerRechtsverhaeltnis),
         "schluessel");
    look("EinsatzstatusLang", "Einsatzstatus", restTabelle(&rest::TDM_REST::mtblLehrerEinsatzstatus), "kuerzel");
}

void TdmReports::qryKurseCalcFields(db::Dataset &d)
{
    // While the controls are disabled the fields are not computed, so code that loops over the
    // courses in that state must not rely on them.
    if (d.controlsDisabled())
        return;
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto wert = [&](const char *n) -> QVariant {
        const db::Field *f = F(d, n);
        return f ? f->value() : QVariant();
    };
    // A course can cover several grade levels. If the list of IDs yields no text, the course's own
    // ASDJahrgang is shown instead. Without the column Jahrgaenge the field stays unset.
    if (F(d, "Jahrgaenge")) {
        const QString text = JahrgangsIDToInternKrz(F.text(d, "Jahrgaenge"));
        F.setze(d, "JahrgaengeText", text.isEmpty() ? F.text(d, "ASDJahrgang") : text);
    }
    F.setze(d, "Fach", N.textL(QueryByName(QStringLiteral("qryFaecher")), "ID", wert("Fach_ID"), "FachKrz"));
    db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerLookup"));
    const QVariant l = wert("Lehrer_ID");
    F.setze(d, "LehrerKrz", N.textL(lehrer, "ID", l, "Kuerzel"));
    F.setze(d, "LName", N.textL(lehrer, "ID", l, "Nachname"));
    F.setze(d, "LVorname", N.textL(lehrer, "ID", l, "Vorname"));
    F.setze(d, "LTitel", N.textL(lehrer, "ID", l, "Titel"));
    F.setze(d, "LAnrede", N.textL(lehrer, "ID", l, "Anrede"));
    // The setting chooses between the official and the other address column. Without settings the
    // column Email is used, and an empty official address is not replaced by the other one here.
    const bool dienstlich = TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    F.setze(d, "LEmail", N.textL(lehrer, "ID", l, dienstlich ? "EMailDienstlich" : "Email"));
    db::Query *sja = QueryByName(QStringLiteral("qrySJA"));
    // The term comes from the course row, not from the current term, so courses of earlier terms
    // show their own year and section.
    const QVariant s = wert("Schuljahresabschnitts_ID");
    F.setze(d, "Jahr", N.textL(sja, "ID", s, "Jahr"));
    F.setze(d, "Abschnitt", N.textL(sja, "ID", s, "Abschnitt"));
}

void TdmReports::qryKursLehrerCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerLookup"));
    const db::Field *k = F(d, "Lehrer_ID");
    const QVariant l = k ? k->value() : QVariant();
    // A missing Lehrer_ID column leaves the key invalid, and the five lookups run with that
    // instead of being skipped.
    for (const char *feld : {"Kuerzel", "Nachname", "Vorname", "Anrede", "Titel"})
        F.setze(d, feld, N.textL(lehrer, "ID", l, feld));
}

// Computes name, grade points, catalogue texts and address of a course student. An inactive
// dataset is left alone.
void TdmReports::qryKursSchuelerCalcFields(db::Dataset &d)
{
    if (!d.isActive())
        return;
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    auto txt = [&](const char *n) { return F.text(d, n); };
    auto wert = [&](const char *n) -> QVariant {
        const db::Field *f = F(d, n);
        return f ? f->value() : QVariant();
    };
    F.setze(d, "NameVorname", txt("Name") + QStringLiteral(", ") + txt("Vorname"));
    F.setze(d, "NotenPunkte", NoteZuPunkte(txt("NotenKrz")));
    db::Query *foerder = QueryByName(QStringLiteral("qryFoerderschweRPunkt"));
    F.setze(d, "Foerderschwerpunkt", N.textL(foerder, "ID", wert("Foerderschwerpunkt_ID"), "Bezeichnung"));
    F.setze(d, "Foerderschwerpunkt2", N.textL(foerder, "ID", wert("Foerderschwerpunkt2_ID"), "Bezeichnung"));
    // The row can come with or without Ort_ID. With the key, postcode and town are looked up in
    // qryOrte. Without it they are already columns of the statement, so PLZ and Ortsname must not
    // be overwritten, and just OrtAbk is copied from Ortsname.
    if (F(d, "Ort_ID")) {
        db::Query *orte = QueryByName(QStringLiteral("qryOrte"));
        const QVariant ort = wert("Ort_ID");
        F.setze(d, "PLZ", N.textL(orte, "ID", ort, "PLZ"));
        F.setze(d, "OrtAbk", N.textL(orte, "ID", ort, "Bezeichnung"));
        F.setze(d, "Ortsname", N.textL(orte, "ID", ort, "Bezeichnung"));
    } else {
        F.setze(d, "OrtAbk", txt("Ortsname"));
    }
    db::Query *rel = QueryByName(QStringLiteral("qryReligionLookup"));
    const QVariant religion = wert("Religion_ID");
    F.setze(d, "ReligionAbk", N.textL(rel, "ID", religion, "Bezeichnung"));
    F.setze(d, "Konfession", N.textL(rel, "ID", religion, "Bezeichnung"));
    // The trim removes the joining blank if street or house number is missing: "Hauptstr." without
    // a number stays "Hauptstr.", and two empty parts give an empty text.
    F.setze(d, "Strasse", (txt("Strassenname") + QLatin1Char(' ') + txt("HausNr")).trimmed());
}
