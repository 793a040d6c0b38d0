// The calculated fields of the general addresses, the companies of the selection with their
// students and contact persons, the student's addresses and the person-group members; the
// student-address scroll that loads the company's contact person.

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/felder_zusatz.h"
#include "reports/rechenfelder.h"

namespace felder_adressen_detail {

using T = db::FieldType;
using reports::RechenfeldDekl;

const QString CRLF = QStringLiteral("\r\n");

// Shares the handler allgemeineAdressen with the companies below, which declare only three of
// these fields. A change in the handler therefore affects both queries.
const RechenfeldDekl AllgemeineAdressenFelder[] = {
    {"OrtsName", T::String, 80},
    {"AllgAdrPLZ", T::String, 10},
    {"AllgAdrOrtsteil", T::String, 80},
    {"AllgAdrStrasse", T::String, 80},
    {"AllgAdrAdressArt", T::String, 30}, // the kind's text, for the scripts' address filters
};

// The town and postal code that the queries declare but do not select are taken from
// AllgAdrOrt_ID, as the general addresses do.
const RechenfeldDekl BetriebeDerAuswahlFelder[] = {
    {"OrtsName", T::String, 80},
    {"AllgAdrPLZ", T::String, 10},
    {"AllgAdrStrasse", T::String, 80},
};

// The town is called Ort here and not OrtsName, which is one reason why this query has a handler
// of its own.
const RechenfeldDekl AdresseUndSchuelerFelder[] = {
    {"AllgAdrStrasse", T::String, 80},
    {"AllgAdrAdressArt", T::String, 30},
    {"Ort", T::String, 80},
};

// DauerBildungsgang stays the student's column: a calculated field of that name would hide it.
const RechenfeldDekl SchuelerZuAktBetriebFelder[] = {
    {"VertragsArt", T::String, 80},
    {"VornameName", T::String, 120},
    {"NameVorname", T::String, 120},
    {"PLZ_Ort", T::String, 100},
    {"FachKlasse", T::String, 255},
    {"AnsprechpartnerName", T::String, 60},
    {"AnsprechpartnerVorname", T::String, 60},
    {"AnsprechpartnerTelefon", T::String, 30},
    {"AnsprechpartnerEmail", T::String, 100},
    {"AnsprechpartnerAbteilung", T::String, 50},
    {"BetreuungsLehrer_Name", T::String, 80},
    {"BetreuungsLehrer_Vorname", T::String, 80},
    {"Strasse", T::String, 80},
};

// A smaller set than for the current company: of the contact person only the two names, and no
// supervising teacher.
const RechenfeldDekl SchuelerZurAdresseFelder[] = {
    {"VertragsArt", T::String, 80},
    {"AnsprechpartnerName", T::String, 60},
    {"AnsprechpartnerVorname", T::String, 60},
    {"Strasse", T::String, 80},
};

// Ortsname is written with a small n here, unlike OrtsName in the general addresses; the handler
// schuelerAdr uses this spelling.
const RechenfeldDekl SchuelerAdrFelder[] = {
    {"AllgAdrPLZ", T::String, 10},
    {"Ortsname", T::String, 80},
    {"VertragsArt", T::String, 80},
    {"BetreuungsLehrer_Name", T::String, 80},
    {"BetreuungsLehrer_Vorname", T::String, 80},
    {"AllgAdrAdressArt", T::String, 30},
    {"AllgAdrStrasse", T::String, 80},
};

const RechenfeldDekl PersonengruppenFelder[] = {
    {"PersonStrasse", T::String, 80},
    {"PersonKlasse", T::String, 20},
    {"BriefAnrede", T::String, 120},
    {"BriefAdresse", T::String, 255},
};

// The $ marks the place of the group ID in the notation of the statement store. The two class
// statements below are opened directly and use the named parameter :ID instead.
const char *const PersonenSql =
    "SELECT Gruppe_ID, Person_ID, PersonArt, PersonName, PersonVorname, PersonPLZ, PersonOrt, "
    "PersonStrassenname, PersonHausNr, PersonTelefon, PersonMobil, PersonEmail, Bemerkung, Zusatzinfo, "
    "PersonAnrede, PersonAkadGrad FROM Personengruppen_Personen WHERE Gruppe_ID=$ ORDER BY "
    "PersonName,PersonVorname";

// The class of the student's current term (change number 0), for students and guardian records.
const char *const KlasseZuSchuelerSql =
    "select K.Klasse from Schueler S, SchuelerLernabschnittsdaten LA, Klassen K where S.ID=:ID and "
    "LA.Schueler_ID=S.ID and LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and LA.WechselNr=0 "
    "and K.ID=LA.Klassen_ID";
// The ID is that of the guardian record, so the statement goes through its Schueler_ID to the
// student first and from there on works like the one above.
const char *const KlasseZuErzieherSql =
    "select K.Klasse from SchuelerErzAdr E, Schueler S, SchuelerLernabschnittsdaten LA, Klassen K where "
    "E.ID=:ID and S.ID=E.Schueler_ID and LA.Schueler_ID=S.ID and "
    "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and LA.WechselNr=0 and K.ID=LA.Klassen_ID";

// Trimming removes the separating blank when one part is missing: a street without a number ends
// without a blank, and two empty parts give an empty text.
QString strasse(const QString &name, const QString &nr)
{
    return (name + QLatin1Char(' ') + nr).trimmed();
}

// Holds what the handlers share: the module, the lookups and the two class queries. It is created
// as a child of the module, which thereby owns it, and is found again by its object name.
class Kontext : public QObject
{
public:
    explicit Kontext(TdmReports &dm) : QObject(&dm), dm(dm) { setObjectName(QStringLiteral("Adressfelder")); }

    TdmReports &dm;
    reports::Nachschlagen N;
    // When set, this source replaces both class queries; when empty, the class is read from the
    // database.
    reports::PersonKlasseQuelle klasseQuelle;
    std::unique_ptr<db::Query> klasseZuSchueler, klasseZuErzieher;

    db::Query *q(const char *name) const { return dm.QueryByName(QString::fromLatin1(name)); }

    // Gives the class for a person. The kind 'S' stands for a student, any other letter is treated
    // as a guardian record, so the caller has to filter the kinds beforehand. No row found gives
    // an empty text.
    QString klasse(QChar art, int id)
    {
        if (klasseQuelle)
            return klasseQuelle(art, id);
        std::unique_ptr<db::Query> &query = art == u'S' ? klasseZuSchueler : klasseZuErzieher;
        // Each of the two queries is built at its first use and then kept, so that a long list of
        // members does not prepare it per row. A change of the module's connection makes the kept
        // query useless, and it is built again.
        if (!query || query->connection() != dm.Connection()) {
            query = std::make_unique<db::Query>(dm.Connection());
            query->setReadOnly(true);
            query->setSql(QString::fromLatin1(art == u'S' ? KlasseZuSchuelerSql : KlasseZuErzieherSql));
        }
        // Closed before the new ID is set, so that open() really runs the statement for this
        // person and does not keep the previous result.
        query->close();
        query->setParam(QStringLiteral("ID"), id);
        QString klasse;
        if (query->open() && !query->isEmpty())
            klasse = query->field(0)->asString();
        query->close();
        return klasse;
    }

    // The first contact person of the company, read through the store.
    bool ansprechpartner(const QVariant &adresseId, const QVariant &ansprechpartnerId)
    {
        db::Query *a = q("qryAllgAdrAnsprechpartner");
        // With a null ID nothing is asked at all, and the shared contact query stays on whatever
        // it last held.
        if (!a || db::isNullValue(ansprechpartnerId) || db::isNullValue(adresseId))
            return false;
        // The values fill the statement by position, the address first and the contact person
        // second, as in adresseWechsel.
        if (!dm.ReportSQLHolder().SetParamValues(a, QStringLiteral("DMR"), {adresseId, ansprechpartnerId},
                                                 true))
            return false;
        if (!a->isActive() || a->isEmpty())
            return false;
        // On true the query stands on the row found, and the caller reads its columns from there.
        // The values have to be taken before the next call, because all rows share this one query.
        a->first();
        return true;
    }

    // Serves qryAllgemeineAdressen and qryBetriebeDerAuswahl. Each part first looks for its key
    // field, so a query without that column simply does without the texts that hang on it.
    void allgemeineAdressen(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        const db::Field *ort = F(d, "AllgAdrOrt_ID");
        if (ort) {
            F.setze(d, "OrtsName", N.textL(q("qryOrte"), "ID", ort->value(), "Bezeichnung"));
            F.setze(d, "AllgAdrPLZ", N.textL(q("qryOrte"), "ID", ort->value(), "PLZ"));
        }
        if (const db::Field *teil = F(d, "AllgOrtsteil_ID"))
            F.setze(d, "AllgAdrOrtsteil", N.textL(q("qryOrtsteile"), "ID", teil->value(), "Bezeichnung"));
        F.setze(d, "AllgAdrStrasse", strasse(F.text(d, "AllgAdrStrassenname"), F.text(d, "AllgAdrHausNr")));
        // The companies of the selection do not declare this field, so the target is checked
        // before the kind is looked up.
        if (F(d, "AllgAdrAdressArt")) {
            if (const db::Field *art = F(d, "AdressArt_ID"))
                F.setze(d, "AllgAdrAdressArt", N.textL(q("qryAdressArt"), "ID", art->value(), "Bezeichnung"));
        }
    }

    void adresseUndSchueler(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        F.setze(d, "AllgAdrStrasse", strasse(F.text(d, "AllgAdrStrassenname"), F.text(d, "AllgAdrHausNr")));
        if (const db::Field *art = F(d, "AdressArt_ID"))
            F.setze(d, "AllgAdrAdressArt", N.textL(q("qryAdressArt"), "ID", art->value(), "Bezeichnung"));
        if (const db::Field *ort = F(d, "AllgAdrOrt_ID"))
            F.setze(d, "Ort", N.textL(q("qryOrte"), "ID", ort->value(), "Bezeichnung"));
    }

    // The accessor is handed in by the calling handler, so that each handler's F stays with its
    // own dataset while the lookup exists only once.
    void vertragsart(reports::FeldZugriff &F, db::Dataset &d)
    {
        if (const db::Field *v = F(d, "Vertragsart_ID"))
            F.setze(d, "VertragsArt", N.textL(q("qryBeschaeftigungsart"), "ID", v->value(), "Bezeichnung"));
    }

    void betreuungslehrer(reports::FeldZugriff &F, db::Dataset &d)
    {
        const db::Field *l = F(d, "Betreuungslehrer_ID");
        // Without a supervising teacher both name fields are left unset and the lookup is spared.
        if (!l || l->isNull())
            return;
        db::Query *lehrer = q("qryLehrerLookup");
        F.setze(d, "BetreuungsLehrer_Name", N.textL(lehrer, "ID", l->value(), "Nachname"));
        F.setze(d, "BetreuungsLehrer_Vorname", N.textL(lehrer, "ID", l->value(), "Vorname"));
    }

    // Combines the student's own columns with lookups and the contact person of the company.
    // Everything that hangs on an ID is left out when the ID is null; the joined texts are written
    // in every case.
    void schuelerZuAktBetrieb(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        vertragsart(F, d);
        const QString vorname = F.text(d, "Vorname"), name = F.text(d, "Name");
        F.setze(d, "VornameName", (vorname + QLatin1Char(' ') + name).trimmed());
        F.setze(d, "NameVorname", name + QStringLiteral(", ") + vorname);
        F.setze(d, "PLZ_Ort", F.text(d, "PLZ") + QLatin1Char(' ') + F.text(d, "Ortsname"));
        // The trade's name depends on the gender, here taken from the row itself, since the row
        // may belong to any student of the company.
        if (const db::Field *fk = F(d, "Fachklasse_ID"); fk && !fk->isNull())
            F.setze(d, "FachKlasse",
                    dm.BerufsbezeichnungZuFachklasse(F.zahl(d, "Geschlecht"), fk->asInteger()));
        const db::Field *ap = F(d, "Ansprechpartner_ID");
        // The contact fields are filled only if a row was really found for address and contact
        // person together; otherwise they stay unset and no data of an earlier student slips in.
        if (ap && !ap->isNull() &&
            ansprechpartner(F(d, "Adresse_ID") ? F(d, "Adresse_ID")->value() : QVariant(), ap->value())) {
            db::Query *a = q("qryAllgAdrAnsprechpartner");
            // Left the calculated field, right the column of the contact query; the email column
            // is written EMail there.
            const std::pair<const char *, const char *> felder[] = {
                {"AnsprechpartnerName", "Name"},           {"AnsprechpartnerVorname", "Vorname"},
                {"AnsprechpartnerTelefon", "Telefon"},     {"AnsprechpartnerEmail", "EMail"},
                {"AnsprechpartnerAbteilung", "Abteilung"},
            };
            for (const auto &[ziel, quelle] : felder)
                F.setze(d, ziel, reports::FeldZugriff::textName(*a, QString::fromLatin1(quelle)));
        }
        betreuungslehrer(F, d);
        F.setze(d, "Strasse", strasse(F.text(d, "Strassenname"), F.text(d, "HausNr")));
    }

    // Follows the same steps as schuelerZuAktBetrieb, cut down to the four fields this query
    // declares.
    void schuelerZurAdresse(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        vertragsart(F, d);
        const db::Field *ap = F(d, "Ansprechpartner_ID");
        if (ap && !ap->isNull() &&
            ansprechpartner(F(d, "Adresse_ID") ? F(d, "Adresse_ID")->value() : QVariant(), ap->value())) {
            db::Query *a = q("qryAllgAdrAnsprechpartner");
            F.setze(d, "AnsprechpartnerName", reports::FeldZugriff::textName(*a, QStringLiteral("Name")));
            F.setze(d, "AnsprechpartnerVorname",
                    reports::FeldZugriff::textName(*a, QStringLiteral("Vorname")));
        }
        F.setze(d, "Strasse", strasse(F.text(d, "Strassenname"), F.text(d, "HausNr")));
    }

    // The only handler that joins the address texts with the contract data: place, kind and street
    // as for the general addresses, contract type and supervising teacher as for the students of a
    // company.
    void schuelerAdr(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        if (const db::Field *ort = F(d, "AllgAdrOrt_ID")) {
            F.setze(d, "AllgAdrPLZ", N.textL(q("qryOrte"), "ID", ort->value(), "PLZ"));
            F.setze(d, "Ortsname", N.textL(q("qryOrte"), "ID", ort->value(), "Bezeichnung"));
        }
        vertragsart(F, d);
        betreuungslehrer(F, d);
        if (const db::Field *art = F(d, "AdressArt_ID"))
            F.setze(d, "AllgAdrAdressArt", N.textL(q("qryAdressArt"), "ID", art->value(), "Bezeichnung"));
        F.setze(d, "AllgAdrStrasse", strasse(F.text(d, "AllgAdrStrassenname"), F.text(d, "AllgAdrHausNr")));
    }

    void personen(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        // Kept in a variable because the text is needed twice, for PersonStrasse and as the second
        // line of the letter address.
        const QString strasseText = strasse(F.text(d, "PersonStrassenname"), F.text(d, "PersonHausNr"));
        F.setze(d, "PersonStrasse", strasseText);
        const QString art = F.text(d, "PersonArt");
        const db::Field *person = F(d, "Person_ID");
        QString klasseText;
        // Only the kinds "S" and "E" have a class. The comparison with exactly one letter also
        // makes sure that art.at(0) exists; every other kind gets an empty class.
        if (person && !person->isNull() && (art == u"S" || art == u"E"))
            klasseText = klasse(art.at(0), person->asInteger());
        F.setze(d, "PersonKlasse", klasseText);
        const QString anrede = F.text(d, "PersonAnrede"), name = F.text(d, "PersonName");
        // Only the exact text "Herr" leads to the male form; the result ends with the comma of a
        // letter, as in "Sehr geehrter Herr Mustermann,".
        F.setze(d, "BriefAnrede",
                (anrede == u"Herr" ? QStringLiteral("Sehr geehrter Herr ")
                                   : QStringLiteral("Sehr geehrte Frau ")) +
                    name + QLatin1Char(','));
        // In an address the German "Herr" takes the form "Herrn", while "Frau" and other forms of
        // address stay as they are.
        const QString zeile1 = anrede == u"Herr" ? QStringLiteral("Herrn") : anrede;
        // Three lines: person, street, then postal code and town. A missing street leaves an empty
        // middle line, so the town is always on the third.
        F.setze(d, "BriefAdresse",
                zeile1 + QStringLiteral("  ") + F.text(d, "PersonVorname") + QStringLiteral("  ") + name +
                    CRLF + strasseText + CRLF + F.text(d, "PersonPLZ") + QLatin1Char(' ') +
                    F.text(d, "PersonOrt"));
    }

    // The members' statement with its fixed column list, set again before each opening.
    void personenVorDemOeffnen()
    {
        const QString dmr = QStringLiteral("DMR"), name = QStringLiteral("qryPersonengruppen_Personen");
        // The statement is written back only if the stored text differs from the fixed one; an
        // unchanged text is left alone.
        if (dm.ReportSQLHolder().SQLText(dmr, name) != QLatin1String(PersonenSql))
            dm.ReportSQLHolder().SetSQL(dmr, name, QString::fromLatin1(PersonenSql), QStringLiteral("I"));
    }
};

// Searches the direct children only and returns null as long as AdressfelderAnlegen has not run
// for this module.
Kontext *kontext(TdmReports &dm)
{
    return dm.findChild<Kontext *>(QStringLiteral("Adressfelder"), Qt::FindDirectChildrenOnly);
}

// Runs when the student's address changes and brings the contact query to that address. It does
// nothing while the contact query is not in use or there is no current address.
void adresseWechsel(TdmReports &dm)
{
    db::Query *a = dm.QueryByName(QStringLiteral("qryAllgAdrAnsprechpartner"));
    db::Query *adr = dm.QueryByName(QStringLiteral("qrySchuelerAdr"));
    if (!a || !adr || !dm.IsActiveDataset(a) || !adr->isActive() || adr->isEmpty())
        return;
    // an address without contact person asks for none (ID 0) rather than building a broken statement
    auto id = [adr](const char *feld) -> QVariant {
        const db::Field *f = adr->findField(QString::fromLatin1(feld));
        return f && !f->isNull() ? f->value() : QVariant(0);
    };
    dm.ReportSQLHolder().SetParamValues(a, QStringLiteral("DMR"),
                                        {id("Adresse_ID"), id("Ansprechpartner_ID")}, true);
}

void handlerAnmelden(TdmPipelines &pipelines, TdmReports &dm)
{
    // The handler is stored with the pipelines and may be called after the module is gone. The
    // QPointer turns null in that case, and the call has no effect.
    QPointer<TdmReports> modul(&dm);
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.SchuelerAdresseWechsel"),
                             [modul](report::Pipeline &) {
                                 if (modul)
                                     adresseWechsel(*modul);
                             });
}

// The registration happens as a side effect of initialising this constant, that is, at program
// start and before any module is created. The comma expression drops the call's result and leaves
// true.
const bool angemeldet = (TdmPipelines::EinrichtungAnmelden(&handlerAnmelden), true);

} // namespace felder_adressen_detail

namespace reports {

// May be called again for the same module: the existing Kontext is kept together with its class
// source, and the fields and handlers are set once more.
void AdressfelderAnlegen(TdmReports &dm)
{
    using namespace felder_adressen_detail;
    // Only keeps the compiler from reporting the constant as unused; the registration itself does
    // not depend on this line.
    Q_UNUSED(angemeldet);
    Kontext *k = kontext(dm);
    if (!k)
        k = new Kontext(dm);
    // One entry per query: its fields, their number and the method that fills them. The number is
    // stored because a plain pointer no longer knows the size of its array.
    const struct
    {
        const char *query;
        const RechenfeldDekl *felder;
        size_t anzahl;
        void (Kontext::*handler)(db::Dataset &);
    } tabelle[] = {
        {"qryAllgemeineAdressen", AllgemeineAdressenFelder, std::size(AllgemeineAdressenFelder),
         &Kontext::allgemeineAdressen},
        {"qryBetriebeDerAuswahl", BetriebeDerAuswahlFelder, std::size(BetriebeDerAuswahlFelder),
         &Kontext::allgemeineAdressen},
        {"qryAllgAdresseUndSchueler", AdresseUndSchuelerFelder, std::size(AdresseUndSchuelerFelder),
         &Kontext::adresseUndSchueler},
        {"qrySchuelerZuAktBetrieb", SchuelerZuAktBetriebFelder, std::size(SchuelerZuAktBetriebFelder),
         &Kontext::schuelerZuAktBetrieb},
        {"qrySchuelerZurAdresse", SchuelerZurAdresseFelder, std::size(SchuelerZurAdresseFelder),
         &Kontext::schuelerZurAdresse},
        {"qrySchuelerAdr", SchuelerAdrFelder, std::size(SchuelerAdrFelder), &Kontext::schuelerAdr},
        {"qryPersonengruppen_Personen", PersonengruppenFelder, std::size(PersonengruppenFelder),
         &Kontext::personen},
    };
    for (const auto &t : tabelle) {
        db::Query *q = dm.QueryByName(QString::fromLatin1(t.query));
        // A query the module does not have is passed over; the others are still set up.
        if (!q)
            continue;
        RechenfelderDeklarieren(q, t.felder, t.anzahl);
        // The method pointer is copied into the handler because the table is local and ends with
        // this function. The Kontext is captured as a plain pointer and belongs to the module.
        q->onCalcFields = [k, h = t.handler](db::Dataset &d) { (k->*h)(d); };
    }
    // Besides its calculated fields this query needs its statement checked, so it also gets a step
    // that runs before each opening.
    if (db::Query *p = dm.QueryByName(QStringLiteral("qryPersonengruppen_Personen")))
        p->beforeOpen = [k](db::Dataset &) { k->personenVorDemOeffnen(); };
}

// Has an effect only after AdressfelderAnlegen, since the source is kept in the Kontext; called
// earlier, the source is dropped. An empty source brings back the reading from the database.
void PersonKlasseQuelleSetzen(TdmReports &dm, PersonKlasseQuelle quelle)
{
    if (felder_adressen_detail::Kontext *k = felder_adressen_detail::kontext(dm))
        k->klasseQuelle = std::move(quelle);
}

} // namespace reports
