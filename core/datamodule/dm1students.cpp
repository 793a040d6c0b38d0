// Handlers of the student list and the student detail queries.

#include <QDateTime>
#include <QStringBuilder>

#include "core/datamodule/dm1.h"
#include "core/datamodule/dm1keyindex.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/studentlist.h"
#include "core/datamodule/wechselarbeit.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/integerlist.h"
#include "core/util/schoolfunctions.h"

namespace {

// Fields of a query resolved once per field list, so that a calculation of every row does
// not search names.
class FieldSet
{
public:
    // The position of a name in this list becomes its index in operator[], so callers must keep
    // their indexes in the same order.
    FieldSet(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            m_names << QString::fromLatin1(n);
    }
    // Resolves again when the field list changed; nullptr for a name the query lacks.
    void resolve(TDMQuery &q)
    {
        // The pointers are reused only while query, field version and field count are all
        // unchanged. The start values of -1 and nullptr make the first call resolve in any case.
        if (m_query == &q && m_version == q.fieldsVersion() && m_count == q.fieldCount())
            return;
        m_fields.clear();
        // A name that is not found still appends a nullptr, which keeps the later names at their
        // positions.
        for (const QString &n : std::as_const(m_names))
            m_fields.append(q.findField(n));
        m_query = &q;
        m_version = q.fieldsVersion();
        m_count = q.fieldCount();
    }
    // There is no range test: resolve must have run before, and the result may be nullptr. The
    // small helpers below accept that nullptr.
    db::Field *operator[](int i) const { return m_fields[i]; }

private:
    QStringList m_names;
    QList<db::Field *> m_fields;
    const TDMQuery *m_query = nullptr;
    int m_version = -1;
    int m_count = -1;
};

QVariant valueOf(const db::Field *f)
{
    return f ? f->value() : QVariant();
}

QString textOf(const db::Field *f)
{
    return f ? f->asString() : QString();
}

// A column the query lacks counts as null, so callers need one test for both cases.
bool isNull(const db::Field *f)
{
    return !f || f->isNull();
}

void put(db::Field *f, const QVariant &v)
{
    if (f)
        f->setValue(v);
}

// The table is named by a member pointer and fetched at the time of the call, so a missing DM_REST
// gives nullptr instead of a crash.
db::Dataset *restTable(db::MemTable *rest::TDM_REST::*member)
{
    return rest::DM_REST ? rest::DM_REST->*member : nullptr;
}

// Second and third part of "10-123-45".
QString fachklassenSchluessel(const QString &kennung)
{
    const QStringList parts = kennung.split(u'-');
    // value() returns an empty string for a part that is not there, so a Kennung of "10" gives "-"
    // and does not read past the list.
    return parts.value(1) + u'-' + parts.value(2);
}

// The row of the federal trade-class list for "10-123-45"; -1 when none, -2 when the first
// part is not a number.
QVariant asdFachklasse(const QString &kennung)
{
    // The catalogue may be absent or still closed; the answer is then an invalid value, as for an
    // empty Kennung.
    db::Dataset *t = restTable(&rest::TDM_REST::mtblASDFachklassen);
    if (!t || !t->isActive() || kennung.isEmpty())
        return {};
    const QStringList parts = kennung.split(u'-');
    bool ok = false;
    const int bkindex = parts.value(0).trimmed().toInt(&ok);
    // An invalid value is also the answer here, so a caller that must tell "no number" from "no
    // match" has to test the first part itself, as calcSchueler does.
    if (!ok)
        return {};
    // "10-123-45" searches with the number 10 and the texts "123" and "45"; all three key columns
    // must match.
    return t->lookup(QStringLiteral("bkindex;schluessel;schluessel2"),
                     QVariantList{bkindex, parts.value(1), parts.value(2)}, QStringLiteral("bezeichnung"));
}

// These values index the name list in studentFields, so both must have the same order.
// fASDJahrgang is 15 and "ASDJahrgang" is entry 15 counted from 0; a name inserted in only one of
// them shifts all fields behind it.
enum StudentField {
    fID,
    fName,
    fVorname,
    fNachVorname,
    fVorNachname,
    fIstMarkiert,
    fASDSchulgliederung,
    fASDSchulgliederungText,
    fOrgFormKrz,
    fOrgFormText,
    fPruefOrdnung,
    fPruefOrdnungText,
    fSchwerpunkt_ID,
    fSchwerpunktText,
    fJahrgang_ID,
    fASDJahrgang,
    fFoerderschwerpunkt_ID,
    fFoerderschwerpunktText,
    fFoerderschwerpunkt2_ID,
    fFoerderschwerpunkt2Text,
    fKlassen_ID,
    fTSO,
    fStatus,
    fStatusText,
    fKlassenart,
    fKlassenartText,
    fFachklasse_ID,
    fGeschlecht,
    fFachklasseText,
    fFachKlasseKrz,
    fFachKlassenSchluessel,
    fInternJahrgang,
    fSekStufe,
    fJGChronologisch,
    fModifiziertAm,
    fModifiziertVon,
    fAEnderung,
    fLSFachklKennung,
    fLSFachKlasse,
    fGeschlechtText,
    fReligion_ID,
    fReligionAbk,
    fOrt_ID,
    fOrtsName,
    fPLZ,
    fKreis,
    fOrtsteil_ID,
    fOrtsteil,
    fStaatKrz,
    fStaatAbk,
    fStaatKrz2,
    fStaat2Abk,
    fSchuelerInfo,
    fLSSchulNr,
    fLSStrasse,
    fSchulwechselNr,
    fZSStrasse,
    fStrassenname,
    fHausNr,
    fStrasse,
    fWiederholung,
    fKlasse,
    fNameKlasse,
};

FieldSet &studentFields()
{
    // One set serves the whole process. When another module's qrySchueler is calculated, resolve
    // sees a different query and looks up the fields again.
    static FieldSet fields{"ID",
                           "Name",
                           "Vorname",
                           "NachVorname",
                           "VorNachname",
                           "IstMarkiert",
                           "ASDSchulgliederung",
                           "ASDSchulgliederungText",
                           "OrgFormKrz",
                           "OrgFormText",
                           "PruefOrdnung",
                           "PruefOrdnungText",
                           "Schwerpunkt_ID",
                           "SchwerpunktText",
                           "Jahrgang_ID",
                           "ASDJahrgang",
                           "Foerderschwerpunkt_ID",
                           "FoerderschwerpunktText",
                           "Foerderschwerpunkt2_ID",
                           "Foerderschwerpunkt2Text",
                           "Klassen_ID",
                           "TSO",
                           "Status",
                           "StatusText",
                           "Klassenart",
                           "KlassenartText",
                           "Fachklasse_ID",
                           "Geschlecht",
                           "FachklasseText",
                           "FachKlasseKrz",
                           "FachKlassenSchluessel",
                           "InternJahrgang",
                           "SekStufe",
                           "JGChronologisch",
                           "ModifiziertAm",
                           "ModifiziertVon",
                           "AEnderung",
                           "LSFachklKennung",
                           "LSFachKlasse",
                           "GeschlechtText",
                           "Religion_ID",
                           "ReligionAbk",
                           "Ort_ID",
                           "OrtsName",
                           "PLZ",
                           "Kreis",
                           "Ortsteil_ID",
                           "Ortsteil",
                           "StaatKrz",
                           "StaatAbk",
                           "StaatKrz2",
                           "Staat2Abk",
                           "SchuelerInfo",
                           "LSSchulNr",
                           "LSStrasse",
                           "SchulwechselNr",
                           "ZSStrasse",
                           "Strassenname",
                           "HausNr",
                           "Strasse",
                           "Wiederholung",
                           "Klasse",
                           "NameKlasse"};
    return fields;
}

// The column may arrive as a real date or as plain text. Only date types go through displayText,
// which formats them for display; other values are shown as they are stored.
QString modifiedText(const db::Field *f)
{
    if (!f || f->isNull())
        return {};
    const QVariant v = f->value();
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate)
        return f->displayText();
    return v.toString();
}

} // namespace

// Calculates one student row. The stored columns are read through the resolved fields, the foreign
// keys are turned into texts by byKey or a KeyIndex, and the results go straight into the
// calculated slots. It runs for many rows, so an index used for several columns is fetched once
// and kept in a local variable.
void TDM1::calcSchueler()
{
    FieldSet &F = studentFields();
    // This has to come before the first F[...]: the field list may have been rebuilt since the
    // last row, and old pointers would be invalid.
    F.resolve(*qrySchueler);
    // Each value goes into its slot as it is made (moved, not copied).
    const auto setzen = [this](db::Field *f, QVariant &&v) {
        if (f)
            qrySchueler->setCalcValue(f->index(), std::move(v));
    };
    const QString name = textOf(F[fName]);
    const QString vorname = textOf(F[fVorname]);
    // The % operator only builds an expression; QString(...) turns it into a string before it is
    // moved into the value.
    setzen(F[fNachVorname], QString(name % u", " % vorname));
    // The trim removes the blank that is left when either name is missing. This text is also the
    // start of NameKlasse further down.
    const QString vorNach = QString(vorname % u' ' % name).trimmed();
    setzen(F[fVorNachname], vorNach);
    // IndexOf gives the position in the list or -1, so 0 already means marked. Without a list, or
    // without an ID, the student counts as not marked.
    if (MarkierteSchueler && !isNull(F[fID]))
        setzen(F[fIstMarkiert], MarkierteSchueler->IndexOf(qint32(F[fID]->asInteger())) >= 0);
    else
        setzen(F[fIstMarkiert], false);

    setzen(F[fASDSchulgliederungText], byKey(qryEigeneSchule_SF, QStringLiteral("SGL"),
                                             valueOf(F[fASDSchulgliederung]), QStringLiteral("Schulform2")));
    // The pointer is kept because NameKlasse needs the same table again at the end, and its null
    // test there as well.
    db::Dataset *orgForm = restTable(&rest::TDM_REST::mtblOrgForm);
    setzen(F[fOrgFormText],
           byKey(orgForm, QStringLiteral("kuerzel"), valueOf(F[fOrgFormKrz]), QStringLiteral("text")));
    setzen(F[fPruefOrdnungText],
           byKey(restTable(&rest::TDM_REST::mtblPruefOrdnungen), QStringLiteral("PO_Krz"),
                 valueOf(F[fPruefOrdnung]), QStringLiteral("PO_Name")));
    if (hooks.schwerpunktKatalog)
        setzen(F[fSchwerpunktText], byKey(hooks.schwerpunktKatalog(), QStringLiteral("ID"),
                                          valueOf(F[fSchwerpunkt_ID]), QStringLiteral("Bezeichnung")));
    // Four columns of the year group come from this one index; the last three are read further
    // down, after the null test of the ID.
    KeyIndex *jg = keyIndex(qryEigeneSchule_Jahrgaenge, QStringLiteral("ID"));
    const QVariant jahrgangId = valueOf(F[fJahrgang_ID]);
    // ASDJahrgang is also what schuelerGewechselt hands to the course plan, so this field matters
    // beyond the display.
    setzen(F[fASDJahrgang], jg->value(jahrgangId, jg->column(QStringLiteral("ASDJahrgang"))));
    KeyIndex *fs = keyIndex(qryFoerderschwerpunkt, QStringLiteral("ID"));
    // For an empty ID the text is not set at all, and the same holds for the second one.
    if (!isNull(F[fFoerderschwerpunkt_ID]))
        setzen(F[fFoerderschwerpunktText],
               fs->value(valueOf(F[fFoerderschwerpunkt_ID]), fs->column(QStringLiteral("Bezeichnung"))));
    if (!isNull(F[fFoerderschwerpunkt2_ID]))
        setzen(F[fFoerderschwerpunkt2Text],
               fs->value(valueOf(F[fFoerderschwerpunkt2_ID]), fs->column(QStringLiteral("Bezeichnung"))));
    // TSO is the site mark of the student's class, found through the class ID and not stored with
    // the student.
    setzen(F[fTSO], byKey(qryAlleKlassen, QStringLiteral("ID"), valueOf(F[fKlassen_ID]),
                          QStringLiteral("AdrMerkmal")));
    setzen(F[fStatusText], byKey(restTable(&rest::TDM_REST::mtblSchuelerStatus), QStringLiteral("schluessel"),
                                 valueOf(F[fStatus]), QStringLiteral("text")));
    setzen(F[fKlassenartText], byKey(restTable(&rest::TDM_REST::mtblKlassenart), QStringLiteral("schluessel"),
                                     valueOf(F[fKlassenart]), QStringLiteral("text")));
    if (!isNull(F[fFachklasse_ID])) {
        KeyIndex *fk = keyIndex(qryEigeneSchule_Fachklassen, QStringLiteral("ID"));
        const QVariant id = valueOf(F[fFachklasse_ID]);
        // Code 4 is the one shown as "w" below. It selects the female form of the trade-class
        // name; each other code, or none, takes Bezeichnung.
        const bool weiblich = !isNull(F[fGeschlecht]) && F[fGeschlecht]->asInteger() == 4;
        setzen(F[fFachklasseText], fk->value(id, fk->column(weiblich ? QStringLiteral("Beschreibung_W")
                                                                     : QStringLiteral("Bezeichnung"))));
        // The Kennung is stored whole in one field and without its first part in the other:
        // "10-123-45" and "123-45".
        const QString krz = fk->text(id, fk->column(QStringLiteral("Kennung")));
        setzen(F[fFachKlasseKrz], krz);
        setzen(F[fFachKlassenSchluessel], fachklassenSchluessel(krz));
    }
    // Without a year group these three fields stay unset.
    if (!jahrgangId.isNull() && jahrgangId.isValid()) {
        setzen(F[fInternJahrgang], jg->value(jahrgangId, jg->column(QStringLiteral("InternKrz"))));
        setzen(F[fSekStufe], jg->value(jahrgangId, jg->column(QStringLiteral("SekStufe"))));
        setzen(F[fJGChronologisch], jg->value(jahrgangId, jg->column(QStringLiteral("IstChronologisch"))));
    }
    const QString modAm = modifiedText(F[fModifiziertAm]);
    const QString modVon = textOf(F[fModifiziertVon]);
    // A failure in this text is swallowed so that the rest of the row is still calculated.
    try {
        // Without a change date AEnderung stays unset. SchuelerInfo below uses the same two values
        // but is written for each row.
        if (!modAm.isEmpty())
            setzen(F[fAEnderung], QString(u"Letzte Änderung: " % modAm % u" durch " % modVon));
    } catch (...) {
    }
    try {
        const QString kennung = textOf(F[fLSFachklKennung]);
        db::Dataset *asd = restTable(&rest::TDM_REST::mtblASDFachklassen);
        if (asd && asd->isActive() && !kennung.isEmpty()) {
            const QStringList parts = kennung.split(u'-');
            // The first part is tested here because asdFachklasse gives no value both for a wrong
            // number and for a missing entry. Only a Kennung with a numeric first part writes the
            // field at all.
            bool number = false;
            parts.value(0).trimmed().toInt(&number);
            if (number) {
                const QVariant bez = asdFachklasse(kennung);
                // A match gives "123-45: " and the name; a well-formed Kennung without an entry
                // gives an empty text.
                setzen(F[fLSFachKlasse],
                       db::isNullValue(bez)
                           ? QString()
                           : QStringLiteral("%1-%2: %3").arg(parts.value(1), parts.value(2), bez.toString()));
            }
        }
    } catch (...) {
    }
    if (!isNull(F[fGeschlecht])) {
        // Codes other than 3 to 6 have no abbreviation, and the field is left unset for them.
        switch (F[fGeschlecht]->asInteger()) {
        case 3:
            setzen(F[fGeschlechtText], QStringLiteral("m"));
            break;
        case 4:
            setzen(F[fGeschlechtText], QStringLiteral("w"));
            break;
        case 5:
            setzen(F[fGeschlechtText], QStringLiteral("d"));
            break;
        case 6:
            setzen(F[fGeschlechtText], QStringLiteral("oA"));
            break;
        default:
            break;
        }
    }
    setzen(F[fReligionAbk], byKey(qryKonfession, QStringLiteral("ID"), valueOf(F[fReligion_ID]),
                                  QStringLiteral("Bezeichnung")));
    // Place name, postcode and district come from the same row, so the index and the key are
    // fetched once for all three.
    KeyIndex *ort = keyIndex(qryOrt, QStringLiteral("ID"));
    const QVariant ortId = valueOf(F[fOrt_ID]);
    setzen(F[fOrtsName], ort->value(ortId, ort->column(QStringLiteral("Bezeichnung"))));
    setzen(F[fPLZ], ort->value(ortId, ort->column(QStringLiteral("PLZ"))));
    setzen(F[fKreis], ort->value(ortId, ort->column(QStringLiteral("Kreis"))));
    setzen(F[fOrtsteil],
           byKey(qryOrtsteil, QStringLiteral("ID"), valueOf(F[fOrtsteil_ID]), QStringLiteral("Bezeichnung")));
    KeyIndex *staat = keyIndex(restTable(&rest::TDM_REST::mtblStaat), QStringLiteral("codeDEStatis"));
    // Without the country table both nationality fields are left out; the test also keeps the
    // lines below from using a null index.
    if (staat) {
        // The setting decides between the nationality and the name of the country. The column is
        // found once and used for both nationalities.
        const int col = staat->column(SchoolSettings().StaatAdjektiv ? QStringLiteral("staatsangehoerigkeit")
                                                                     : QStringLiteral("bezeichnungSuche"));
        setzen(F[fStaatAbk], staat->value(valueOf(F[fStaatKrz]), col));
        setzen(F[fStaat2Abk], staat->value(valueOf(F[fStaatKrz2]), col));
    }
    setzen(F[fSchuelerInfo], QString(u"letzte Änderung: " % modAm % u' ' % u"durch " % modVon));
    // The school catalogue has street and number apart; the fields show both.
    KeyIndex *schule = keyIndex(qrySchule, QStringLiteral("SchulNr"));
    auto street = [&](const QVariant &schulNr) {
        // An unknown or empty school number gives an empty text and not the single blank that
        // would join two missing parts.
        if (db::isNullValue(schulNr) || schule->row(schulNr) < 0)
            return QString();
        return QString(schule->text(schulNr, schule->column(QStringLiteral("Strassenname"))) % u' ' %
                       schule->text(schulNr, schule->column(QStringLiteral("HausNr"))))
            .trimmed();
    };
    // The two numbers belong to different schools, but both are searched in the same catalogue
    // through the lambda.
    setzen(F[fLSStrasse], street(valueOf(F[fLSSchulNr])));
    setzen(F[fZSStrasse], street(valueOf(F[fSchulwechselNr])));
    setzen(F[fStrasse], QString(textOf(F[fStrassenname]) % u' ' % textOf(F[fHausNr])));

    // The text grows in a fixed order: name, repetition mark, class with its head, form of
    // organisation. A full one reads "Vorname Name (wiederholt), 5a (Klassenleitung: ...),
    // Organisationsform: ...", and each part that is missing takes its separator with it.
    QString nameKlasse = vorNach;
    if (textOf(F[fWiederholung]) == u"+")
        nameKlasse += QStringLiteral(" (wiederholt)");
    const QString klasse = textOf(F[fKlasse]);
    if (!klasse.isEmpty()) {
        // The hook is optional. Without it, or with an empty answer, the class stands alone
        // without the brackets.
        const QString leitung = hooks.klassenLeitung ? hooks.klassenLeitung(klasse) : QString();
        // the pieces as they are (arg would read no markers in them either)
        nameKlasse = leitung.isEmpty()
                         ? QString(nameKlasse % u", " % klasse)
                         : QString(nameKlasse % u", " % klasse % u" (Klassenleitung: " % leitung % u')');
    }
    const QString sf = eigeneSchulform();
    // eigeneSchulform returns upper case without blanks, so these comparisons work however the
    // school row is written.
    if ((sf == u"BK" || sf == u"SB") && orgForm) {
        const QVariant text =
            byKey(orgForm, QStringLiteral("schluessel"), valueOf(F[fOrgFormKrz]), QStringLiteral("text"));
        // The row test makes sure that the key really exists in the table; an unknown one adds no
        // label.
        if (text.isValid() &&
            keyIndex(orgForm, QStringLiteral("schluessel"))->row(valueOf(F[fOrgFormKrz])) >= 0)
            nameKlasse += QStringLiteral(", Organisationsform: ") + text.toString();
    }
    setzen(F[fNameKlasse], std::move(nameKlasse));
}

// An empty result stands for "not known": the school query is closed, has no row or lacks the
// column. The query is not opened here.
QString TDM1::eigeneSchulform() const
{
    if (!qryEigeneSchule->isActive() || qryEigeneSchule->isEmpty())
        return {};
    const db::Field *f = qryEigeneSchule->findField(QStringLiteral("SchulformKrz"));
    return f ? f->asString().trimmed().toUpper() : QString();
}

// Reads the current school row without opening the query. Callers get an invalid value when there
// is none, so those that need real data must open qryEigeneSchule first, as hauptstandortAnlegen
// does.
QVariant TDM1::eigeneSchuleWert(const QString &column) const
{
    if (!qryEigeneSchule->isActive() || qryEigeneSchule->isEmpty())
        return {};
    const db::Field *f = qryEigeneSchule->findField(column);
    return f ? f->value() : QVariant();
}

// Called after each scroll of the student list. The first two hooks run each time; the rest run
// only when the student really changed, which is recognised by the ID kept in the query's tag.
void TDM1::schuelerGewechselt()
{
    // While controls are disabled the list is being walked by code, and the pages must not follow
    // each row.
    if (qrySchueler->controlsDisabled() || qrySchueler->isEmpty())
        return;
    // The pages answer the data sets read below once, when the card has taken the student.
    const TWechselArbeit::Klammer wechsel;
    if (SchoolSettings().AutoIndividual && hooks.individualSeiteZeigen)
        hooks.individualSeiteZeigen();
    const db::Field *idField = qrySchueler->findField(QStringLiteral("ID"));
    const QVariant id = idField ? idField->value() : QVariant();
    if (hooks.weitereDatenZeigen)
        hooks.weitereDatenZeigen(id.toLongLong());
    // A reopened or refreshed list often lands on the same student; the pages then keep what they
    // show.
    if (qrySchueler->tag.isValid() && db::sameValue(qrySchueler->tag, id))
        return;
    // The tag is set before the hooks run. If one of them causes a scroll to the same student, the
    // inner call ends at the test above instead of repeating everything.
    qrySchueler->tag = id;
    if (hooks.schuelerNameZeigen)
        hooks.schuelerNameZeigen();
    // For the student with ID 17 the message is number 4 with the text "4$17".
    if (hooks.sendMessage)
        hooks.sendMessage(4, QStringLiteral("4$%1").arg(id.toLongLong()), {});
    if (hooks.kursplanOeffnen) {
        const db::Field *jg = qrySchueler->findField(QStringLiteral("ASDJahrgang"));
        // Without a year group field the course plan gets an empty text, and without the section
        // hook it gets 0.
        hooks.kursplanOeffnen(jg ? jg->asString() : QString(), hooks.aktAbschnitt ? hooks.aktAbschnitt() : 0,
                              id.toLongLong(), false);
    }
    // Only pages in view are brought up to date. The hooks are optional, so each is tested before
    // it is called.
    if (hooks.abschnittSeiteSichtbar && hooks.abschnittSeiteSichtbar() && hooks.schuelerAbschnittAnpassen)
        hooks.schuelerAbschnittAnpassen();
    if (hooks.uebersichtSeiteSichtbar && hooks.uebersichtSeiteSichtbar() && hooks.gesamtUebersichtAnpassen)
        hooks.gesamtUebersichtAnpassen();
}

// A new student takes the place name as place of birth while that is empty.
void TDM1::geburtsortUebernehmen(const QString &ortsname)
{
    // Only a record being inserted is filled; changing the place of an existing student does not
    // touch the place of birth.
    if (qrySchueler->state() != db::DatasetState::Insert || !SchoolSettings().GeburtsortUebernehmen)
        return;
    db::Field *geburtsort = qrySchueler->findField(QStringLiteral("Geburtsort"));
    if (geburtsort && geburtsort->asString().isEmpty() && !ortsname.isEmpty())
        geburtsort->setValue(ortsname);
}

void TDM1::bindStudentHandlers()
{
    qrySchueler->beforeOpen = [this](db::Dataset &) {
        // SQLite has no MONTH/DAY; the provider's adjustment does the same for the list it opens.
        if (m_connection && m_connection->kind() == db::DriverKind::SQLite) {
            // The SQL is adapted before it is sent below, so the receiver gets the text that will
            // really be opened. It is set again only if something changed.
            const QString adjusted = SchuelerListeSQLiteAnpassen(qrySchueler->sql());
            if (adjusted != qrySchueler->sql())
                qrySchueler->setSql(adjusted);
        }
        if (hooks.sendMessage) {
            // The text travels with its values, never with values pasted in.
            QVariantMap values;
            // The current values are collected under their parameter names, so the receiver can
            // run the same query with bound parameters.
            for (const QString &name : qrySchueler->paramNames())
                values.insert(name, qrySchueler->param(name));
            hooks.sendMessage(3, QStringLiteral("3$") + qrySchueler->sql(), values);
            hooks.sendMessage(21, QStringLiteral("21$") + SchoolSettings().SchuelerListe, {});
        }
        // The list text counts for one opening only; the next one sends an empty text unless it is
        // set again.
        SchoolSettings().SchuelerListe.clear();
    };
    qrySchueler->afterScroll = [this](db::Dataset &) { schuelerGewechselt(); };
    qrySchueler->onCalcFields = [this](db::Dataset &) { calcSchueler(); };
    // The list of a big school opens without computing every row; calcSchueler sets nothing
    // outside its row.
    qrySchueler->setCalcOnRead(true);
    qrySchueler->afterFieldsCreated = [this](TDMQuery &q) {
        // The handler hangs on the field object, so it has to be attached again each time the
        // query creates its fields. A changed Ort_ID is translated into the place name first,
        // while OrtsName below passes its own text.
        if (db::Field *ortId = q.findField(QStringLiteral("Ort_ID")))
            ortId->onChange = [this](db::Field &f) {
                geburtsortUebernehmen(
                    byKey(qryOrt, QStringLiteral("ID"), f.value(), QStringLiteral("Bezeichnung")).toString());
            };
    };
    if (db::Field *ortsname = qrySchueler->findField(QStringLiteral("OrtsName")))
        ortsname->onChange = [this](db::Field &f) { geburtsortUebernehmen(f.asString()); };
    qrySchueler->beforeEdit = [this](db::Dataset &) {
        // Inside a transaction the row stays locked for this user until it ends.
        if (m_connection && m_connection->kind() == db::DriverKind::MariaDB &&
            m_connection->inTransaction()) {
            // Nothing is read from `rs`: the statement is run for its lock. OLD_ID is null when
            // the ID column is missing.
            const db::Field *id = qrySchueler->findField(QStringLiteral("ID"));
            db::ResultSet rs;
            m_connection->select(QString::fromLatin1(SchuelerSperrSQL), rs,
                                 QVariantMap{{QStringLiteral("OLD_ID"), id ? id->value() : QVariant()}});
        }
    };

    // --- guardians
    qrySchuelerErzAdr->onNewRecord = [this](db::Dataset &d) { erzieherVorgaben(d); };
    qrySchuelerErzAdr->onCalcFields = [this](db::Dataset &d) {
        auto text = [&](const char *n) {
            const db::Field *f = d.findField(QString::fromLatin1(n));
            return f ? f->asString().trimmed() : QString();
        };
        QString namen;
        // Joins the parts with single blanks and skips empty ones, so a missing title leaves no
        // gap.
        auto add = [&](const QString &part) {
            if (part.isEmpty())
                return;
            if (!namen.isEmpty())
                namen += u' ';
            namen += part;
        };
        add(text("Titel1"));
        add(text("Vorname1"));
        // A shared surname is written once, behind the second person: "Vorname1 und Vorname2
        // Name". With different surnames each person keeps their own.
        if (text("Name1") != text("Name2"))
            add(text("Name1"));
        // Any one of the three fields is enough for a second person; "und" is added only if there
        // is a first one to join.
        if (!text("Titel2").isEmpty() || !text("Name2").isEmpty() || !text("Vorname2").isEmpty()) {
            if (!namen.isEmpty())
                namen += QStringLiteral(" und");
            add(text("Titel2"));
            add(text("Vorname2"));
            add(text("Name2"));
        }
        put(d.findField(QStringLiteral("ErzNamen")), namen);
        QString adresse;
        if (!text("ErzStrassenname").isEmpty())
            adresse = text("ErzStrassenname") + u' ' + text("ErzHausNr") + u' ' + text("ErzHausnrZusatz");
        const db::Field *ortId = d.findField(QStringLiteral("ErzOrt_ID"));
        // Without a place ID the address consists of the street alone, and place name and postcode
        // are not set.
        if (ortId && !ortId->isNull()) {
            KeyIndex *ort = keyIndex(qryOrt, QStringLiteral("ID"));
            const QString ortsname =
                ort->text(ortId->value(), ort->column(QStringLiteral("Bezeichnung"))).trimmed();
            const QString plz = ort->text(ortId->value(), ort->column(QStringLiteral("PLZ"))).trimmed();
            put(d.findField(QStringLiteral("OrtsName")), ortsname);
            put(d.findField(QStringLiteral("ErzPLZ")), plz);
            // The comma separates street and place, so it is left out when there is no street.
            if (!adresse.isEmpty())
                adresse += QStringLiteral(", ");
            adresse += plz + u' ' + ortsname;
        }
        put(d.findField(QStringLiteral("ErzAdresse")), adresse);
    };
    qrySchuelerTelNr->onNewRecord = [](db::Dataset &d) {
        put(d.findField(QStringLiteral("Gesperrt")), QStringLiteral("-"));
    };
    qrySchueler_AllgAdr->onNewRecord = [](db::Dataset &d) {
        put(d.findField(QStringLiteral("Praktikum")), QStringLiteral("-"));
        put(d.findField(QStringLiteral("Sortierung")), 32000);
    };
    qrySchueler_AllgAdr->onCalcFields = [this](db::Dataset &d) { calcSchuelerAllgAdr(d); };
    if (db::DataSource *ds = dataSource(QStringLiteral("dsSchueler_AllgAdr")))
        ds->onDataChange = [this](db::DataSource &src, db::Field *) {
            // The event also comes while a row is edited or the data set opens; the page is
            // switched only for a row at rest. The flags read here are calculated by
            // calcSchuelerAllgAdr.
            if (src.state() != db::DatasetState::Browse || !hooks.beschaeftigungZeigen || !src.dataset())
                return;
            const db::Field *a = src.dataset()->findField(QStringLiteral("AusbildungsBetrieb"));
            const db::Field *p = src.dataset()->findField(QStringLiteral("PraktikumsBetrieb"));
            // One of the two marks is enough to show the page; a missing column counts as not set.
            hooks.beschaeftigungZeigen((a && a->asString() == u"+") || (p && p->asString() == u"+"));
        };
    qrySchuelerGSDaten->onNewRecord = [](db::Dataset &d) {
        put(d.findField(QStringLiteral("Geschwisterkind")), QStringLiteral("-"));
    };
    // LSFachKlasse is left alone when there is no Kennung or the catalogue has no entry for it.
    qrySchuelerAbgaenge->onCalcFields = [](db::Dataset &d) {
        const db::Field *k = d.findField(QStringLiteral("LSFachklKennung"));
        if (!k || k->asString().isEmpty())
            return;
        const QVariant bez = asdFachklasse(k->asString());
        if (!db::isNullValue(bez))
            put(d.findField(QStringLiteral("LSFachKlasse")), bez.toString());
    };
    qrySchuelerKAoADaten->onCalcFields = [this](db::Dataset &d) { calcKAoA(d); };
    qrySchuelerLernplattformDaten->onCalcFields = [this](db::Dataset &d) {
        const db::Field *cred = d.findField(QStringLiteral("CredentialID"));
        if (!cred || cred->isNull())
            return;
        // The credentials query holds one record and is opened again only for another ID or when
        // it is closed. Rows with the same credential therefore share one database access.
        if (!db::sameValue(qrySchuelerCredentials->param(QStringLiteral("ID")), cred->value()) ||
            !qrySchuelerCredentials->isActive()) {
            qrySchuelerCredentials->close();
            qrySchuelerCredentials->setParam(QStringLiteral("ID"), cred->value());
            qrySchuelerCredentials->open();
        }
        if (qrySchuelerCredentials->isActive() && !qrySchuelerCredentials->isEmpty())
            put(d.findField(QStringLiteral("Benutzername")),
                qrySchuelerCredentials->fieldByName(QStringLiteral("Benutzername"))->value());
        // The initial password is never read for a list; a user with the right sees that one exists.
        if (hooks.hatRecht && hooks.hatRecht(12) && !qrySchuelerCredentials->isEmpty())
            put(d.findField(QStringLiteral("Initialkennwort")), KennwortMaskiert(QStringLiteral("x")));
    };
}

// Default values for a new guardian, copied from the student on whom the list stands. With the
// student query closed the copied values are empty.
void TDM1::erzieherVorgaben(db::Dataset &d)
{
    auto student = [this](const char *n) {
        const db::Field *f =
            qrySchueler->isActive() ? qrySchueler->findField(QString::fromLatin1(n)) : nullptr;
        return f ? f->value() : QVariant();
    };
    put(d.findField(QStringLiteral("Name1")), student("Name"));
    put(d.findField(QStringLiteral("ErzStrassenname")), student("Strassenname"));
    put(d.findField(QStringLiteral("ErzHausNr")), student("HausNr"));
    // Missing place keys are not written, so these fields stay untouched instead of receiving a
    // null.
    if (!db::isNullValue(student("Ort_ID")))
        put(d.findField(QStringLiteral("ErzOrt_ID")), student("Ort_ID"));
    if (!db::isNullValue(student("Ortsteil_ID")))
        put(d.findField(QStringLiteral("ErzOrtsteil_ID")), student("Ortsteil_ID"));
    put(d.findField(QStringLiteral("ErzAnschreiben")), QStringLiteral("+"));
    if (!student("HausNrZusatz").toString().isEmpty())
        put(d.findField(QStringLiteral("ErzHausNrZusatz")), student("HausNrZusatz"));
}

void TDM1::calcSchuelerAllgAdr(db::Dataset &d)
{
    // A placement without an address keeps its calculated fields unset; so does one whose address
    // is not found in the index.
    const db::Field *adr = d.findField(QStringLiteral("Adresse_ID"));
    if (!adr || adr->isNull())
        return;
    // The address is found by its key; the address query keeps its current row.
    KeyIndex *ix = keyIndex(qryAllgemeinAdresse, QStringLiteral("ID"));
    if (ix->row(adr->value()) < 0)
        return;
    // All values are handed over as text, whatever type the address column has.
    auto from = [&](const char *column) {
        return ix->text(adr->value(), ix->column(QString::fromLatin1(column)));
    };
    // Each pair is target field, then address column. AdressArt and Ortsname are themselves
    // calculated in qryAllgemeinAdresse, so calcAllgemeinAdresse supplies them; a renamed field
    // there must be renamed here.
    const std::pair<const char *, const char *> copies[] = {
        {"AdressArt", "AdressArt"},
        {"Name1", "AllgAdrName1"},
        {"Name2", "AllgAdrName2"},
        {"Telefon1", "AllgAdrTelefon1"},
        {"Telefon2", "AllgAdrTelefon2"},
        {"Fax", "AllgAdrFax"},
        {"EMail", "AllgAdrEmail"},
        {"Strasse", "AllgAdrStrassenname"},
        {"HausNr", "AllgAdrHausNr"},
        {"PLZ", "AllgAdrPLZ"},
        {"OrtsName", "Ortsname"},
        {"Bemerkungen", "AllgAdrBemerkungen"},
        {"AusbildungsBetrieb", "AllgAdrAusbildungsBetrieb"},
        {"PraktikumsBetrieb", "AllgAdrBietetPraktika"},
        {"Branche", "AllgAdrBranche"}};
    for (const auto &[target, source] : copies)
        put(d.findField(QString::fromLatin1(target)), from(source));
    // The place stands alone when there is no street: "12345 Ort", otherwise "Strasse 5, 12345
    // Ort".
    QString anschrift = from("AllgAdrPLZ") + u' ' + from("Ortsname");
    if (!from("AllgAdrStrassenname").isEmpty())
        anschrift =
            from("AllgAdrStrassenname") + u' ' + from("AllgAdrHausNr") + QStringLiteral(", ") + anschrift;
    put(d.findField(QStringLiteral("AnSchrift")), anschrift);
    QString name = from("AllgAdrName1");
    // The two name parts are joined by a blank here, while AllgAdrName in the address query uses a
    // comma.
    if (!from("AllgAdrName2").isEmpty())
        name += u' ' + from("AllgAdrName2");
    put(d.findField(QStringLiteral("Name")), name);
}

// Works in two parts. The first finds the school year and section through qrySchuelerLA; the
// second turns category and feature into texts, by ID or by short key.
void TDM1::calcKAoA(db::Dataset &d)
{
    const db::Field *abschnitt = d.findField(QStringLiteral("Abschnitt_ID"));
    if (abschnitt && !abschnitt->isNull()) {
        // The section query is reopened only when the section differs from the last one, so
        // neighbouring rows of the same section cost one access.
        if (!qrySchuelerLA->isActive() ||
            !db::sameValue(qrySchuelerLA->param(QStringLiteral("AID")), abschnitt->value())) {
            qrySchuelerLA->close();
            qrySchuelerLA->setParam(QStringLiteral("AID"), abschnitt->value());
            qrySchuelerLA->open();
        }
        if (qrySchuelerLA->isActive() && !qrySchuelerLA->isEmpty()) {
            const int jahr = qrySchuelerLA->fieldByName(QStringLiteral("Jahr"))->asInteger();
            const int abschn = qrySchuelerLA->fieldByName(QStringLiteral("Abschnitt"))->asInteger();
            put(d.findField(QStringLiteral("Schuljahresabschnitts_ID")),
                qrySchuelerLA->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->value());
            put(d.findField(QStringLiteral("Jahr")), jahr);
            put(d.findField(QStringLiteral("Abschnitt")), abschn);
            // Only sections 1 and 2 have a name; for the others bez stays empty.
            QString bez;
            if (abschn == 1)
                bez = eigeneSchuleWert(QStringLiteral("BezAbschnitt1")).toString();
            else if (abschn == 2)
                bez = eigeneSchuleWert(QStringLiteral("BezAbschnitt2")).toString();
            put(d.findField(QStringLiteral("JahrAbschnitt")),
                QStringLiteral("%1 %2").arg(SchuljahrText(jahr), bez));
        }
    }
    // By the ID column when it holds a value, else by the text column (older entries).
    bool byId = true;
    // byId is captured by reference, so the lambda follows the value set before each call. With
    // byId set and a filled ID the ID decides; with an empty ID the answer is invalid and the text
    // column is not tried. With byId off, or without an ID column, the text column is used.
    auto byIdOrText = [&](db::MemTable *rest::TDM_REST::*table, const char *idColumn,
                          const char *textColumn) {
        db::Dataset *t = restTable(table);
        if (!t)
            return QVariant();
        const db::Field *id = d.findField(QString::fromLatin1(idColumn));
        if (byId && id && !id->isNull())
            return byKey(t, QStringLiteral("id"), id->value(), QStringLiteral("text"));
        if (byId && id)
            return QVariant();
        const db::Field *text = d.findField(QString::fromLatin1(textColumn));
        if (text && !text->asString().isEmpty())
            return byKey(t, QStringLiteral("kuerzel"), text->value(), QStringLiteral("text"));
        return QVariant();
    };
    // Only an existing but empty KategorieID switches to the text column here.
    byId =
        !d.findField(QStringLiteral("KategorieID")) || !d.findField(QStringLiteral("KategorieID"))->isNull();
    const QVariant kategorie = byIdOrText(&rest::TDM_REST::mtblKAoAKategorie, "KategorieID", "Kategorie");
    if (kategorie.isValid())
        put(d.findField(QStringLiteral("KategorieText")), kategorie);
    const db::Field *merkmalId = d.findField(QStringLiteral("MerkmalID"));
    // This decides for the feature and its addition together. An entry with a MerkmalID but an
    // empty ZusatzmerkmalID therefore gets no addition, even if its text column is filled.
    byId = merkmalId && !merkmalId->isNull();
    const QVariant merkmal = byIdOrText(&rest::TDM_REST::mtblKAoAMerkmal, "MerkmalID", "Merkmal");
    if (merkmal.isValid()) {
        QString text = merkmal.toString();
        // The addition is looked up only after a feature was found, as it is never shown alone:
        // "Merkmal" or "Merkmal: Zusatz".
        const QVariant zusatz =
            byIdOrText(&rest::TDM_REST::mtblKAoAZusatzmerkmal, "ZusatzmerkmalID", "Zusatzmerkmal");
        if (zusatz.isValid())
            text += QStringLiteral(": ") + zusatz.toString();
        put(d.findField(QStringLiteral("Detailangaben")), text);
    }
}
