// The calculated fields of the school record (counts, address, school year, head of school)
// and of the student details: schools, subjects, assigned subjects, language sequence, class-10
// examinations, features, telephones, remarks and learning-platform accounts.

#include <QDate>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "signin/mtnuser.h"

namespace reports {

namespace {

using T = db::FieldType;

// Each entry gives name, type and length, with 0 as the length of integers. The fields for the
// head of school and the deputy are written under names joined at run time from a prefix and a
// suffix, such as "Schulleiter" + "Amtsbez", so renaming one here also means changing the suffix
// list in qryEigeneSchuleCalcFields.
const RechenfeldDekl EigeneSchuleFelder[] = {
    {"Schuljahr", T::Integer, 0},
    {"SchuljahrAbschnitt", T::Integer, 0},
    {"Lehrerzahl", T::Integer, 0},
    {"Schuelerzahl", T::Integer, 0},
    {"Klassenzahl", T::Integer, 0},
    {"PlzOrt", T::String, 255},
    {"SchuljahrUndAbschnittText", T::String, 80},
    {"SchulleiterName", T::String, 80},
    {"SchulleiterVorname", T::String, 80},
    {"SchulleiterAmtsbez", T::String, 40},
    {"SchulleiterTitel", T::String, 40},
    {"SchulleiterGeschlecht", T::String, 2},
    {"SchulleiterMW", T::String, 255},
    {"StvSchulleiterName", T::String, 80},
    {"StvSchulleiterVorname", T::String, 80},
    {"StvSchulleiterAmtsbez", T::String, 40},
    {"StvSchulleiterTitel", T::String, 40},
    {"StvSchulleiterGeschlecht", T::String, 2},
    {"stvSchulleiterMW", T::String, 255},
    {"Schulleiter", T::String, 255},
    {"Strasse", T::String, 255},
    // declared and never computed
    {"SchulFunktionLang", T::String, 255},
};

const RechenfeldDekl KSchulenFelder[] = {{"Strasse", T::String, 255}};
const RechenfeldDekl FaecherFelder[] = {
    {"Fachgruppe", T::String, 255}, {"LeitFach", T::String, 20}, {"LeitFach2", T::String, 20}};
// The first three names are also the column names read from qryFaecher, because the calculation
// uses one string for both target and source.
const RechenfeldDekl ZuweisungenFelder[] = {{"FachKrz", T::String, 20},
                                            {"ZeugnisBez", T::String, 255},
                                            {"Bezeichnung", T::String, 255},
                                            {"KursartLang", T::String, 255}};
const RechenfeldDekl SprachenfolgeFelder[] = {{"FachBezeichnung", T::String, 255},
                                              {"Reihenfolge", T::String, 10},
                                              {"JahrgangVon", T::Integer, 0},
                                              {"JahrgangBis", T::Integer, 0}};
const RechenfeldDekl ZP10Felder[] = {{"FachlehrerKrz", T::String, 10}};
const RechenfeldDekl MerkmaleFelder[] = {{"Langtext", T::String, 255}};
const RechenfeldDekl TelefonFelder[] = {{"TelefonArt", T::String, 80}};
const RechenfeldDekl VermerkeFelder[] = {{"VermerkArt", T::String, 80}};
const RechenfeldDekl LernplattformFelder[] = {{"Benutzername", T::String, 255},
                                              {"Initialkennwort", T::String, 255}};

// Grade-level number of a statistics code of the language sequence.
int sprachJahrgang(const QString &code)
{
    if (code.isEmpty())
        return 0;
    // The upper-school codes must be matched before the digits are collected: "Q1" would otherwise
    // become 1, and "EF", having no digits, would become 0.
    if (code == u"EF")
        return 11;
    if (code == u"Q1")
        return 12;
    if (code == u"Q2")
        return 13;
    // Other codes keep only their digits, so "07" gives 7 and "10" gives 10. A code without digits
    // leaves the string empty, and toInt then returns 0, the same result as for an empty code.
    QString ziffern;
    for (const QChar c : code)
        if (c.isDigit())
            ziffern += c;
    return ziffern.toInt();
}

} // namespace

// Hands each field table to the query of that name. The calculation handlers below fill the fields
// declared here, so a new calculated field needs an entry in a table as well as code in its
// handler.
void SchulfelderDeklarieren(const TdmReports &dm)
{
    // The tables differ in length, so each pointer travels with its element count. The pointers
    // refer to arrays of static lifetime and stay valid after this local list is gone.
    const std::pair<const char *, std::pair<const RechenfeldDekl *, size_t>> tabellen[] = {
        {"qryEigeneSchule", {EigeneSchuleFelder, std::size(EigeneSchuleFelder)}},
        {"qryKSchulen", {KSchulenFelder, std::size(KSchulenFelder)}},
        {"qryFaecher", {FaecherFelder, std::size(FaecherFelder)}},
        {"qryZuweisungen", {ZuweisungenFelder, std::size(ZuweisungenFelder)}},
        {"qrySprachenfolge", {SprachenfolgeFelder, std::size(SprachenfolgeFelder)}},
        {"qrySchuelerZP10", {ZP10Felder, std::size(ZP10Felder)}},
        {"qrySchuelerMerkmale", {MerkmaleFelder, std::size(MerkmaleFelder)}},
        {"qrySchuelerTelefonListe", {TelefonFelder, std::size(TelefonFelder)}},
        {"qryVermerke", {VermerkeFelder, std::size(VermerkeFelder)}},
        {"qrySchuelerLernplattform", {LernplattformFelder, std::size(LernplattformFelder)}},
    };
    for (const auto &[query, tabelle] : tabellen)
        RechenfelderDeklarieren(dm.QueryByName(QString::fromLatin1(query)), tabelle.first, tabelle.second);
}

} // namespace reports

// Fills the school row in dependent steps: the school year section is looked up first, then counts
// and address are set, then the heads of school are copied in. The combined "Schulleiter" text
// comes after them because it reads back fields written by the earlier step.
void TdmReports::qryEigeneSchuleCalcFields(db::Dataset &d)
{
    // One accessor per thread outlives the call, so it is not built anew for each calculated row.
    // The other handlers do the same with their own instance.
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    db::Query *sja = QueryByName(QStringLiteral("qrySJA"));
    // If the row has no section field, an invalid QVariant is used as the key.
    const QVariant sjaId =
        F(d, "Schuljahresabschnitts_ID") ? F(d, "Schuljahresabschnitts_ID")->value() : QVariant();
    const QString jahr = N.text(sja, QStringLiteral("ID"), sjaId, QStringLiteral("Jahr"));
    const QString abschnitt = N.text(sja, QStringLiteral("ID"), sjaId, QStringLiteral("Abschnitt"));
    // Year and section are written only when the lookup found text; otherwise the field is left
    // alone instead of being set to an empty value.
    if (!jahr.isEmpty())
        F.setze(d, "Schuljahr", jahr);
    if (!abschnitt.isEmpty())
        F.setze(d, "SchuljahrAbschnitt", abschnitt);
    // The three counts are copied from members and not counted here, so they are as current as
    // those members.
    F.setze(d, "Lehrerzahl", FLehrerzahl);
    F.setze(d, "Schuelerzahl", FSchuelerzahl);
    F.setze(d, "Klassenzahl", FKlassenzahl);
    // the school's own row decides the order of town and postal code (empty country: Germany)
    QString land = F.text(d, "Land");
    if (land.isEmpty())
        land = QStringLiteral("DeutschLand");
    const QString ort = F.text(d, "Ort");
    const QString plz = F.text(d, "PLZ");
    // Only the first letter of the country decides, in either case. "USA" with Ort "Boston" and
    // PLZ "02108" gives "Boston, 02108"; "Deutschland" with "Köln" and "50667" gives "50667 Köln".
    F.setze(d, "PlzOrt",
            land.startsWith(QLatin1Char('U'), Qt::CaseInsensitive) ? ort + QStringLiteral(", ") + plz
                                                                   : plz + QLatin1Char(' ') + ort);
    // Without a year there is no text at all. With section 2 and AbschnittBez "Halbjahr", " 2.
    // Halbjahr" is appended to whatever SchuljahrText returns for the year.
    if (!jahr.isEmpty())
        F.setze(d, "SchuljahrUndAbschnittText",
                SchuljahrText(jahr.toInt()) +
                    QStringLiteral(" %1. %2").arg(abschnitt.toInt()).arg(F.text(d, "AbschnittBez")));
    db::Query *sl = QueryByName(QStringLiteral("qrySchulleitung"));
    const QDate heute = QDate::currentDate();
    // The result depends on today's date, so it is reused from row to row and read again only when
    // the query is closed or the day has changed since the last read.
    if (!sl->isActive() || FSchulleitungDatum != heute) {
        sl->close();
        // Keeps entries with no end date and those ending today or later.
        sl->setSql(QStringLiteral("select * from Schulleitung where ( (Bis is null) or (Bis>=:Heute) )"));
        sl->setParam(QStringLiteral("Heute"), heute.toString(QStringLiteral("yyyy-MM-dd")));
        FSchulleitungDatum = heute;
        // After a failed open the remembered date is made invalid, so it cannot equal today and
        // the next calculated row tries again.
        if (!sl->open())
            FSchulleitungDatum = QDate();
    }
    // the teachers are read when a head row asks for them
    db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerLookup"));
    // Finds the first row with the given function number and copies that teacher's data into the
    // fields starting with prefix p. The function text goes to mwFeld, passed separately because
    // the deputy's field begins with a small letter and does not fit the prefix.
    auto leitung = [&](int funktion, const char *p, const char *mwFeld) {
        if (!sl->isActive())
            return;
        const int fIx = sl->fieldIndex(QStringLiteral("LeitungsfunktionID"));
        const int lIx = sl->fieldIndex(QStringLiteral("LehrerID"));
        const int tIx = sl->fieldIndex(QStringLiteral("Funktionstext"));
        // A missing function or teacher column has a negative index, which keeps the loop from
        // running at all.
        for (int r = 0; fIx >= 0 && lIx >= 0 && r < sl->recordCount(); ++r) {
            if (sl->rowValue(r, fIx).toInt() != funktion)
                continue;
            const QVariant lehrerId = sl->rowValue(r, lIx);
            // If the teacher is not found the search ends here: later rows with the same function
            // are not tried, and the fields stay as they were.
            if (N.zeile(lehrer, QStringLiteral("ID"), lehrerId) < 0)
                return;
            const std::pair<const char *, const char *> felder[] = {
                {"Name", "Nachname"}, {"Vorname", "Vorname"},       {"Amtsbez", "Amtsbezeichnung"},
                {"Titel", "Titel"},   {"Geschlecht", "Geschlecht"},
            };
            // The field name is put together at run time, for example "StvSchulleiter" +
            // "Vorname", hence setzeName with a string instead of setze with a literal.
            for (const auto &[suffix, spalte] : felder)
                reports::FeldZugriff::setzeName(
                    d, QLatin1String(p) + QLatin1String(suffix),
                    N.text(lehrer, QStringLiteral("ID"), lehrerId, QString::fromLatin1(spalte)));
            F.setze(d, mwFeld, tIx >= 0 ? sl->rowValue(r, tIx).toString() : QString());
            return;
        }
    };
    leitung(1, "Schulleiter", "SchulleiterMW");
    leitung(2, "StvSchulleiter", "stvSchulleiterMW");
    // Must follow the call for function 1, whose results it reads. The three-argument arg replaces
    // all markers in one pass, so a "%1" inside a name is not taken for a marker. Trimming removes
    // the leading blank when the official title is empty.
    F.setze(
        d, "Schulleiter",
        QStringLiteral("%1 %2, %3")
            .arg(F.text(d, "SchulleiterAmtsbez"), F.text(d, "SchulleiterName"), F.text(d, "SchulleiterMW"))
            .trimmed());
    // Trimming avoids a stray blank when street name or house number is empty.
    F.setze(d, "Strasse", (F.text(d, "Strassenname") + QLatin1Char(' ') + F.text(d, "HausNr")).trimmed());
}

void TdmReports::qryKSchulenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    F.setze(d, "Strasse", (F.text(d, "Strassenname") + QLatin1Char(' ') + F.text(d, "HausNr")).trimmed());
}

void TdmReports::qryFaecherCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    // Returns an invalid QVariant for a column the dataset lacks, so the lookups below need no
    // null check of their own.
    auto wert = [&](const char *n) {
        const db::Field *f = F(d, n);
        return f ? f->value() : QVariant();
    };
    // Without the REST module only the subject group is skipped; the lead subjects are still
    // looked up.
    if (rest::DM_REST)
        F.setze(d, "Fachgruppe",
                N.text(rest::DM_REST->mtblFachgruppen, QStringLiteral("schluessel"),
                       wert("Zeugnisdatenquelle_ID"), QStringLiteral("text")));
    // A lead subject is itself a subject, so its short name is found by ID in a separate lookup
    // query and not in d, whose row is being calculated.
    db::Query *fl = QueryByName(QStringLiteral("qryFaecherLookup"));
    F.setze(d, "LeitFach", N.text(fl, QStringLiteral("ID"), wert("Leitfach_ID"), QStringLiteral("FachKrz")));
    F.setze(d, "LeitFach2",
            N.text(fl, QStringLiteral("ID"), wert("Leitfach2_ID"), QStringLiteral("FachKrz")));
}

void TdmReports::qryZuweisungenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    const db::Field *fach = F(d, "Fach_ID");
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    // Each name serves as target field and source column. Without a Fach_ID column the three
    // fields are set to empty text, whereas KursartLang below is left untouched when its key
    // column is missing.
    for (const char *f : {"FachKrz", "ZeugnisBez", "Bezeichnung"})
        F.setze(d, f,
                fach ? N.text(faecher, QStringLiteral("ID"), fach->value(), QString::fromLatin1(f))
                     : QString());
    // Course types are matched by their text in Kursart, not by a numeric ID.
    if (const db::Field *k = F(d, "Kursart"))
        F.setze(d, "KursartLang",
                N.text(QueryByName(QStringLiteral("qryKursarten")), QStringLiteral("Kursart"), k->value(),
                       QStringLiteral("InternBez")));
}

void TdmReports::qrySprachenfolgeCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    // The language name needs both the REST module's table and the Sprache column; the order and
    // grade fields below are filled regardless.
    if (rest::DM_REST && F(d, "Sprache"))
        F.setze(d, "FachBezeichnung",
                m_nachschlagen->text(rest::DM_REST->mtblOvrakSprachfaecherSprachenfolge,
                                     QStringLiteral("kuerzel"), F(d, "Sprache")->value(),
                                     QStringLiteral("text")));
    F.setze(d, "Reihenfolge", F.text(d, "ReihenfolgeNr"));
    // Turns statistics codes into comparable numbers, so a language running from "07" to "EF" gets
    // 7 and 11.
    F.setze(d, "JahrgangVon", reports::sprachJahrgang(F.text(d, "ASDJahrgangVon")));
    F.setze(d, "JahrgangBis", reports::sprachJahrgang(F.text(d, "ASDJahrgangBis")));
}

// One handler shared by several detail queries. It tells them apart by object name, and a dataset
// with any other name passes through unchanged.
void TdmReports::detailCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    const QString name = d.objectName();
    // Takes the value of column key in the current row, finds it in column srcKey of the query
    // quelle and writes that row's res column to feld. Nothing is written if the key column does
    // not exist.
    auto look = [&](const char *feld, const char *key, const char *quelle, const char *srcKey,
                    const char *res) {
        if (const db::Field *k = F(d, key))
            F.setze(d, feld,
                    N.text(QueryByName(QString::fromLatin1(quelle)), QString::fromLatin1(srcKey), k->value(),
                           QString::fromLatin1(res)));
    };
    if (name.compare(u"qrySchuelerZP10", Qt::CaseInsensitive) == 0)
        look("FachlehrerKrz", "Fachlehrer_ID", "qryLehrerLookup", "ID", "Kuerzel");
    else if (name.compare(u"qrySchuelerMerkmale", Qt::CaseInsensitive) == 0)
        look("Langtext", "Kurztext", "qryEigeneSchule_Merkmale", "Kurztext", "Langtext");
    else if (name.compare(u"qrySchuelerTelefonListe", Qt::CaseInsensitive) == 0)
        look("TelefonArt", "TelefonArt_ID", "qryTelefonArt", "ID", "Bezeichnung");
    else if (name.compare(u"qryVermerke", Qt::CaseInsensitive) == 0)
        look("VermerkArt", "VermerkArt_ID", "qryVermerkArt", "ID", "Bezeichnung");
}

// When the DarfRecht callback is set, its answer alone counts and the user object is not asked.
// Otherwise a user must exist and be an administrator or hold the right; with no user the answer
// is no.
bool TdmReports::zugangsdatenErlaubt(int recht)
{
    if (DarfRecht)
        return DarfRecht(recht);
    return MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(recht));
}

void TdmReports::zugangsdatenVerweigertMelden()
{
    if (FZugangsdatenGemeldet)
        return;
    // Set before the dialog opens, so that another row calculated while it is showing does not
    // bring up a second one.
    FZugangsdatenGemeldet = true;
    util::MessageDialog(QStringLiteral("Zugangsdaten werden nur mit der nötigen Berechtigung gedruckt"),
                        util::mtInformation, util::mbOK);
}

void TdmReports::qrySchuelerLernplattformCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    // A row without a credential has nothing to hide, so it ends here before the permission check
    // and causes no message.
    if (F.leer(d, "CredentialID"))
        return;
    // Initial passwords only for those who may see them elsewhere; said once per run otherwise.
    if (!IsActiveDataset(&static_cast<db::Query &>(d)) || !zugangsdatenErlaubt(12)) {
        zugangsdatenVerweigertMelden();
        return;
    }
    db::Query *c = QueryByName(QStringLiteral("qryCredentials"));
    // The query is reused for each row, so the previous result is closed before the SQL and the ID
    // are set again.
    c->close();
    c->setSql(
        QStringLiteral("select Benutzername, Initialkennwort from CredentialsLernplattformen where ID=:ID"));
    c->setParam(QStringLiteral("ID"), F.zahl(d, "CredentialID"));
    // A failed read and an unknown ID are treated alike: both fields keep their state and the
    // query is closed, as it is after a successful read.
    if (!c->open() || c->isEmpty()) {
        c->close();
        return;
    }
    F.setze(d, "Benutzername", c->fieldByName(QStringLiteral("Benutzername"))->asString());
    F.setze(d, "Initialkennwort", c->fieldByName(QStringLiteral("Initialkennwort"))->asString());
    c->close();
}

void TdmReports::LeistungsDatenWechsel(int ldId)
{
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerEinzelleistungen"));
    // The new ID is passed on as the single parameter value, and only while the query counts as
    // active for the report.
    if (IsActiveDataset(q))
        m_holder->SetParamValues(q, QStringLiteral("DMR"), {ldId}, true);
}

void TdmReports::ZeugnisFachWechsel(db::Dataset *dataSet)
{
    // The null test has to come first because the later conditions use the pointer. The callback
    // is optional; without it a change of subject has no effect here.
    if (!dataSet || !IsActiveDataset(dataSet) || !AnkreuzFloskelnHolen || !dataSet->isActive() ||
        dataSet->isEmpty())
        return;
    // The callback receives the subject ID of the current row and is not called if the dataset has
    // no such column.
    if (const db::Field *f = dataSet->findField(QStringLiteral("Fach_ID")))
        AnkreuzFloskelnHolen(f->asInteger());
}
