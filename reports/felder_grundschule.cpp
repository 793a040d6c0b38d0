// The primary-school transfer data of the selected students (codes in words, the primary
// school's address) and the career-orientation entries of a student (catalogue texts of the
// server, the school year with the section's name).

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "reports/felder_zusatz.h"
#include "reports/rechenfelder.h"
#include "reports/reporthelpers.h"

namespace felder_grundschule_detail {

using T = db::FieldType;
using reports::RechenfeldDekl;

// gsDaten() fills these fields. They sit beside the columns of GSDatenSelect, so a new name must
// not clash with a column or alias there.
const RechenfeldDekl GSDatenFelder[] = {
    {"GS_KurzName", T::String, 80},
    {"GS_PLZ", T::String, 10},
    {"GS_Ort", T::String, 80},
    {"GS_Strasse", T::String, 255},
    {"PLZ", T::String, 10},
    {"Ortsname", T::String, 80},
    {"Staatsangehoerigkeit", T::String, 80},
    {"NameVorname", T::String, 120},
    {"PLZOrt", T::String, 100},
    {"EinschulungsArtText", T::String, 40},
    {"GS_VersetzungText", T::String, 40},
    {"UebergangsempFehlungText", T::String, 60},
    {"Strasse", T::String, 80},
};

const RechenfeldDekl KAoAFelder[] = {
    {"KategorieText", T::String, 255},
    {"MerkmalText", T::String, 255},
    {"ZusatzmerkmalText", T::String, 255},
    {"BerufsfeldText", T::String, 255},
    {"AnschlussoptionText", T::String, 255},
    {"SBO_Ebene4Text", T::String, 255},
    {"Kategorie", T::String, 50},
    {"Merkmal", T::String, 50},
    {"Zusatzmerkmal", T::String, 50},
    {"Berufsfeld", T::String, 50},
    {"Anschlussoption", T::String, 50},
    {"SBO_Ebene4", T::String, 50},
    {"JahrAbschnitt", T::String, 40},
    {"Detailangaben", T::String, 255},
};

// One row of a code table. The texts contain umlauts and are read as UTF-8 in codeText(), so the
// source has to stay in that encoding.
struct Code
{
    const char *code;
    const char *text;
};

// The codes compare exactly ("gy" is no recommendation).
const Code Einschulungsarten[] = {{"51", "normal"}, {"52", "vorzeitig"}, {"53", "zurückgesTellt"}};
const Code Versetzungen[] = {
    {"00", "nicht versetzt"}, {"03", "freiwillige Wiederholung"}, {"11", "versetzt"}, {"12", "vorversetzt"}};
// Whole codes are compared, so "H" does not catch "H/R" and the order of the rows does not matter.
const Code Empfehlungen[] = {
    {"H", "Hauptschule"},
    {"R", "Realschule"},
    {"Gy", "Gymnasium"},
    {"Ohne", "Ohne Empfehlung"},
    {"H/R", "Hauptschule / Realschule (eingeschränkt)"},
    {"R/Gy", "Realschule / Gymnasium (eingeschränkt)"},
};

// The array size is deduced from the argument, so a table can grow without a count to maintain. An
// unknown or empty code gives an empty text.
template <size_t N> QString codeText(const Code (&tabelle)[N], const QString &code)
{
    for (const Code &c : tabelle)
        if (code == QString::fromUtf8(c.code))
            return QString::fromUtf8(c.text);
    return {};
}

// Ends in "and ", so a condition must follow before the statement is valid. Students without a row
// in SchuelerGSDaten drop out through the join. The aliases GS_SchulNr and GS_Versetzung are the
// names gsDaten() reads, so renaming them here empties the fields derived from them.
const char *const GSDatenSelect =
    "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.Status, S.Strassenname, S.HausNr, S.Ort_ID, "
    "S.Einschulungsjahr, S.Uebergangsempfehlung_JG5, S.EinschulungsartASD, S.EPJahre, S.LSSchulNr as "
    "GS_SchulNr, S.LSSchulentlassDatum as GS_Entlassdatum, S.LSJahrgang as GS_Jahrgang, S.LSVersetzung as "
    "GS_Versetzung, S.Migrationshintergrund, S.StaatKrz, GS.* from Schueler S, SchuelerGSDaten GS where "
    "GS.Schueler_ID=S.ID and ";

// Serves two queries. For the transfer data it first supplies the statement when the query is
// about to open and then calculates the rows; for the career entries it calculates the rows alone.
// The report module owns it as its QObject parent.
class Kontext : public QObject
{
public:
    explicit Kontext(TdmReports &dm) : QObject(&dm), dm(dm)
    {
        setObjectName(QStringLiteral("Grundschulfelder"));
    }
    TdmReports &dm;
    reports::Nachschlagen N;

    db::Query *q(const char *name) const { return dm.QueryByName(QString::fromLatin1(name)); }

    // The statement over the selection's students; the sub-select keeps the values of the main
    // window's list bound. Connected without opening: the opening in progress runs it.
    void gsDatenVorDemOeffnen(db::Dataset &d)
    {
        // The event hands over the base type, but setting positional parameters needs a Query.
        // Another kind of dataset is left unchanged.
        auto *query = qobject_cast<db::Query *>(&d);
        if (!query)
            return;
        // An empty text would produce "S.ID in ()", which is not valid standard SQL. The condition
        // 1=0 keeps the statement valid and returns no rows, so the report opens empty instead of
        // failing.
        const QString idSql = dm.SchuelerIDSQLText().trimmed();
        // without a selection there are no students to list
        const QString bedingung =
            idSql.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("S.ID in (%1)").arg(idSql);
        const QString sql = QString::fromLatin1(GSDatenSelect) + bedingung +
                            QStringLiteral(" order by GS.Durchschnittsnote_Einfach");
        // The order matters: the holder gets the text first, then passes it to the query, and the
        // placeholder count below reads the text back from the query.
        dm.ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySchuelerGSDaten"), sql);
        dm.ReportSQLHolder().ConnectToDataset(query, QStringLiteral("DMR"), false);
        const QVariantList werte = dm.UserSQLValues();
        // The values are bound when their number fits the placeholders, for example two values for
        // two placeholders. Otherwise the list is cleared, so values from an earlier opening do
        // not stay behind. This also covers the 1=0 statement, which has no placeholder while the
        // main window may still hold values.
        if (!werte.isEmpty() && reports::PlaceholderCount(query->sql()) == werte.size())
            query->setPositionalParams(werte);
        else
            query->setPositionalParams({});
    }

    // Fills one row of the transfer data from the statement built in gsDatenVorDemOeffnen(). The
    // town, school and code texts come from lookups, the rest from joining columns of the row.
    void gsDaten(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        auto set = [&](const char *n, const QString &v) { F.setze(d, n, v); };
        if (const db::Field *nr = F(d, "GS_SchulNr")) {
            // The school is searched once and the four columns are read from that one hit. A
            // negative row means no match, and the four school fields are then not written.
            const reports::Nachschlagen::Treffer t = N.trefferL(q("qryKSchulen"), "SchulNr", nr->value());
            if (t.row >= 0) {
                set("GS_KurzName", N.textL(t, "KurzBez"));
                set("GS_PLZ", N.textL(t, "PLZ"));
                set("GS_Ort", N.textL(t, "Ort"));
                set("GS_Strasse", N.textL(t, "Strasse"));
            }
        }
        // These belong to the student's own address, not to the primary school's, whose town and
        // postcode go into the GS_ fields above.
        QString plz, ort;
        if (const db::Field *o = F(d, "Ort_ID")) {
            plz = N.textL(q("qryOrte"), "ID", o->value(), "PLZ");
            ort = N.textL(q("qryOrte"), "ID", o->value(), "Bezeichnung");
        }
        set("PLZ", plz);
        set("Ortsname", ort);
        set("Staatsangehoerigkeit", dm.StaatsangehoerigkeitText(F.text(d, "StaatKrz")));
        set("NameVorname", F.text(d, "Name") + QStringLiteral(", ") + F.text(d, "Vorname"));
        set("PLZOrt", plz + QLatin1Char(' ') + ort);
        set("EinschulungsArtText", codeText(Einschulungsarten, F.text(d, "EinschulungsartASD")));
        set("GS_VersetzungText", codeText(Versetzungen, F.text(d, "GS_Versetzung")));
        set("UebergangsempFehlungText", codeText(Empfehlungen, F.text(d, "Uebergangsempfehlung_JG5")));
        set("Strasse", (F.text(d, "Strassenname") + QLatin1Char(' ') + F.text(d, "HausNr")).trimmed());
    }

    // Gives the section's name as the school has defined it. There are columns for sections 1 and
    // 2; another number, or a connection that is not open, gives an empty name. The statement runs
    // again for each row calculated.
    QString abschnittsName(int abschnitt)
    {
        if (abschnitt != 1 && abschnitt != 2)
            return {};
        db::Connection *c = dm.Connection();
        if (!c || !c->isOpen())
            return {};
        // The section picks between two fixed statements because a column name cannot be passed as
        // a bound value.
        return c
            ->scalar(abschnitt == 1 ? QStringLiteral("select BezAbschnitt1 from EigeneSchule")
                                    : QStringLiteral("select BezAbschnitt2 from EigeneSchule"))
            .toString();
    }

    // Resolves the catalogue IDs of one career entry into text and short key, then builds the
    // school-year text and the combined details from the results.
    void kaoa(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        // Each line joins a catalogue with the row's ID field and the two fields to fill. The
        // table is built anew on each call, so it follows the current state of DM_REST; without
        // DM_REST every catalogue pointer is null and the loop skips it.
        const struct
        {
            db::MemTable *tabelle;
            const char *schluessel, *text, *kuerzel;
        } kataloge[] = {
            {rest::DM_REST ? rest::DM_REST->mtblKAoAKategorie : nullptr, "KategorieID", "KategorieText",
             "Kategorie"},
            {rest::DM_REST ? rest::DM_REST->mtblKAoAMerkmal : nullptr, "MerkmalID", "MerkmalText", "Merkmal"},
            {rest::DM_REST ? rest::DM_REST->mtblKAoAZusatzmerkmal : nullptr, "ZusatzmerkmalID",
             "ZusatzmerkmalText", "Zusatzmerkmal"},
            {rest::DM_REST ? rest::DM_REST->mtblKAoABerufsfeld : nullptr, "BerufsfeldID", "BerufsfeldText",
             "Berufsfeld"},
            {rest::DM_REST ? rest::DM_REST->mtblKAoAAnschlussoption : nullptr, "AnschlussoptionID",
             "AnschlussoptionText", "Anschlussoption"},
            {rest::DM_REST ? rest::DM_REST->mtblKAoAEbene4 : nullptr, "SBO_Ebene4ID", "SBO_Ebene4Text",
             "SBO_Ebene4"},
        };
        // Runs parallel to kataloge, and an entry that could not be resolved stays empty. The
        // details below use positions 1 and 2, so reordering the catalogues means changing those
        // too.
        QString texte[std::size(kataloge)];
        for (size_t i = 0; i < std::size(kataloge); ++i) {
            const auto &k = kataloge[i];
            const db::Field *key = F(d, k.schluessel);
            // A missing catalogue, field or ID skips this entry alone; the remaining catalogues
            // are still resolved.
            if (!k.tabelle || !key || key->isNull())
                continue;
            const reports::Nachschlagen::Treffer t = N.trefferL(k.tabelle, "id", key->value());
            if (t.row < 0)
                continue;
            texte[i] = N.textL(t, "text");
            F.setze(d, k.text, texte[i]);
            F.setze(d, k.kuerzel, N.textL(t, "schluessel"));
        }
        F.setze(d, "JahrAbschnitt",
                SchuljahrAbschnittLang(F.zahl(d, "Jahr"), abschnittsName(F.zahl(d, "Abschnitt"))));
        // Position 1 is the Merkmal line of the table and position 2 the Zusatzmerkmal line.
        const QString &merkmal = texte[1], &zusatz = texte[2];
        // With both texts, "A" and "B" become "A: B". Without the additional one the first text
        // stands alone, with no colon.
        F.setze(d, "Detailangaben", zusatz.isEmpty() ? merkmal : merkmal + QStringLiteral(": ") + zusatz);
    }
};

} // namespace felder_grundschule_detail

namespace reports {

// Sets up both queries once; a second call finds the named context and returns. A query that does
// not exist is skipped.
void GrundschulfelderAnlegen(TdmReports &dm)
{
    using namespace felder_grundschule_detail;
    if (dm.findChild<Kontext *>(QStringLiteral("Grundschulfelder"), Qt::FindDirectChildrenOnly))
        return;
    auto *k = new Kontext(dm);
    if (db::Query *q = dm.QueryByName(QStringLiteral("qrySchuelerGSDaten"))) {
        RechenfelderDeklarieren(q, GSDatenFelder);
        q->onCalcFields = [k](db::Dataset &d) { k->gsDaten(d); };
        // This query alone gets a handler before opening, since its statement depends on the
        // current selection and has to be rebuilt each time.
        q->beforeOpen = [k](db::Dataset &d) { k->gsDatenVorDemOeffnen(d); };
    }
    if (db::Query *q = dm.QueryByName(QStringLiteral("qrySchuelerKAoADaten"))) {
        RechenfelderDeklarieren(q, KAoAFelder);
        q->onCalcFields = [k](db::Dataset &d) { k->kaoa(d); };
    }
}

} // namespace reports
