// Catalogues, lists, regulation data, resubmissions and the grade-module exchange of the server
// client against the in-process ovrak-server over HTTPS, into the memory tables of TDM_REST.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/cataloguedata.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/cannedserver.h"
#include "server/testsupport/testsupport.h"

using rest::TDM_REST;
using rest::TTessilRESTHandler;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of QString, which these macros open even in a Qt built with its own namespace. Failed
// comparisons then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Stored date-times are calendar values without a zone: compare their date and clock time.
QString clockText(const QDateTime &dt)
{
    // Milliseconds are left out, so two values within the same second compare as equal.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The creation path, the client's FSchema and the registry lookup must all use this name. The
// check of the reporting base URL further down spells it out, so a change here has to be made
// there too.
constexpr const char *kSchema = "katalogschule";

// Reads the current row only; tests therefore call first, next or locate before it.
QString s(const db::Dataset &t, const char *field)
{
    return t.fieldByName(QLatin1String(field))->asString();
}

// The values of one field over all visible rows.
QStringList column(db::Dataset &t, const char *field)
{
    // Rows are taken in the table's present order and under its present filter, so a comparison
    // with a whole list checks sorting and filtering as well. A null value shows up as an empty
    // text.
    QStringList out;
    const int i = t.fieldIndex(QLatin1String(field));
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.rowValue(row, i).toString();
    return out;
}

// GoogleTest builds a new fixture for each test, so every test has its own server, school schema,
// client and tables. Changed years, replaced catalogue documents and a raised fatal flag do not
// reach the next test.
class CatalogueTest : public ::testing::Test
{
protected:
    // The order matters: port and certificate are known only once the server runs, and the schema
    // must exist before the client asks for it. If an assertion fails here, GoogleTest skips the
    // test body.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        const std::string createPath =
            QStringLiteral("/api/schema/root/create/%1").arg(QLatin1String(kSchema)).toStdString();
        auto res = server.rootClient()->Post(createPath, R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        // Without an answer there is no response object to read, so this check comes before the
        // status.
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // The client speaks HTTPS with the test server, whose certificate has to be made known
        // before the first call.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        rest.FSchema = QString::fromLatin1(kSchema);
        rest.SetUserData(QStringLiteral("root"), server.rootPassword());
        school(QStringLiteral("GY"), {QStringLiteral("G9")}, 2024);
    }

    // Client and tables each hold their own copy of the school's data, and both must agree: the
    // client uses it while loading, the tables while filtering afterwards. The branches are one
    // text for the client, "A01,C01", but a list for the tables. Tests that change only one side
    // do so on purpose.
    void school(const QString &form, const QStringList &branches, int year)
    {
        rest.FEigeneSchulform = form;
        rest.FEigeneSchulgliederungen = branches.join(QLatin1Char(','));
        rest.FAktSchuljahr = year;
        dm.FEigeneSchulform = form;
        dm.FEigeneGliederungen = branches;
        dm.FAktSchuljahr = year;
    }

    // A catalogue document of this installation, in place of the built-in one.
    void putType(const QString &name, const QByteArray &json)
    {
        // Documents go into the data folder of this test's server, so a replacement is gone with
        // the fixture. An ASSERT in this helper leaves only the helper, not the calling test.
        const QString folder = server.dataFolder() + QStringLiteral("/catalogues/types");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, so the document is complete
        // before the next request reads it.
        f.write(json);
    }

    // Opens the school's database directly, beside the REST interface, for tests that insert rows
    // or check what a call stored. The && keeps open from running with an entry the registry did
    // not fill.
    bool openSchoolDatabase(db::Connection &c)
    {
        ovrak::SchemaEntry entry;
        return server.server().registry().find(QString::fromLatin1(kSchema), &entry) &&
               server.server().databases().open(entry, c);
    }

    // Members are destroyed in reverse order, so the tables and the client go before the server
    // they talk to.
    test::TestServer server;
    TTessilRESTHandler rest;
    TDM_REST dm;
};

} // namespace

// The catalogue and list calls of a sign-in, in their order, for a Gymnasium.
TEST_F(CatalogueTest, SignInLoadFillsEveryCatalogueAndList)
{
    using namespace rest;
    // Each entry holds the catalogue name, the table to fill and the options that say which arrays
    // of an element become rows. Empty braces mean no options. The loads come before the lists and
    // the derived tables further down, which use some of these rows.
    const QList<QPair<QString, QPair<db::MemTable *, THolOptionen>>> catalogues = {
        {"SchuelerStatus", {dm.mtblSchuelerStatus, {}}},
        {"Religion", {dm.mtblReligion, {}}},
        {"Uebergangsempfehlung", {dm.mtblASDUebergangsempfehlungJg5, {}}},
        {"Jahrgaenge", {dm.mtblASDZulJahrgaenge, hoSchulformen}},
        {"BilingualeSprache", {dm.mtblBilingual, hoNurEigeneSchulform}},
        {"Sprachreferenzniveau", {dm.mtblReferenzniveaus, {}}},
        {"Schulform", {dm.mtblSchulformen, {}}},
        {"Foerderschwerpunkt", {dm.mtblFSP, hoNurEigeneSchulform}},
        {"LehrerAbgangsgrund", {dm.mtblLehrerAbgangsgrund, {}}},
        {"LehrerZugangsgrund", {dm.mtblLehrerZugangsgrund, {}}},
        {"LehrerBeschaeftigungsart", {dm.mtblLehrerBeschaeftigungsart, {}}},
        {"LehrerEinsatzstatus", {dm.mtblLehrerEinsatzstatus, {}}},
        {"LehrerFachrichtung", {dm.mtblLehrerFachrichtung, {}}},
        {"LehrerLehrbefaehigung", {dm.mtblLehrerLehrbefaehigung, {}}},
        {"LehrerFachrichtungAnerkennung", {dm.mtblLehrerFachrAnerkennung, {}}},
        {"LehrerLehramt", {dm.mtblLehrerLehramt, {}}},
        {"LehrerLehramtAnerkennung", {dm.mtblLehrerLehramtAnerkennung, {}}},
        {"LehrerLehrbefaehigungAnerkennung", {dm.mtblLehrerLehrbefAnerkennung, {}}},
        {"LehrerRechtsverhaeltnis", {dm.mtblLehrerRechtsverhaeltnis, {}}},
        {"LehrerAnrechnungsgrund", {dm.mtblLehrerAnrechnungsgrund, {}}},
        {"LehrerMehrleistungsarten", {dm.mtblLehrerMehrleistungsart, {}}},
        {"LehrerMinderleistungsarten", {dm.mtblLehrerMinderleistungsart, {}}},
        {"LehrerLeitungsfunktion", {dm.mtblLeitungsfunktionen, {}}},
        {"Klassenart", {dm.mtblKlassenart, hoNurEigeneSchulform | hoZulaessig}},
        {"Note", {dm.mtblAlleNoten, hoNoten}},
        {"Fach", {dm.mtblASDZulFaecher, {}}},
        {"Fachgruppe", {dm.mtblFachgruppen, {}}},
        {"Schulgliederung", {dm.mtblASDSchulgl, {}}},
        {"ZulaessigeKursart", {dm.mtblASDZulKursarten, hoNurEigeneSchulform | hoZulaessig | hoKursart}},
        {"AllgemeinbildendOrganisationsformen", {dm.mtblOrgForm, hoNurEigeneSchulform}},
        {"KAOAKategorie", {dm.mtblKAoAKategorie, hoJahrgaenge}},
        {"KAOAMerkmal", {dm.mtblKAoAMerkmal, {}}},
        {"KAOAZusatzmerkmal", {dm.mtblKAoAZusatzmerkmal, {}}},
        {"KAOABerufsfeld", {dm.mtblKAoABerufsfeld, {}}},
        {"KAOAEbene4", {dm.mtblKAoAEbene4, {}}},
        {"kaoaanschlussoptionen", {dm.mtblKAoAAnschlussoption, {}}},
    };
    // EXPECT instead of ASSERT lets one run report every failing catalogue, and the trace adds its
    // name. In target, first is the table and second the options.
    for (const auto &[name, target] : catalogues) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(rest.KatalogdatenHolen(name, *target.first, target.second))
            << rest.FFehlerMeldungen.join("|").toStdString();
        EXPECT_TRUE(target.first->isActive());
        EXPECT_GT(target.first->recordCount(), 0);
    }
    EXPECT_TRUE(
        rest.KatalogdatenHolen(QStringLiteral("Kindergartenbesuch"), *dm.mtblASDDauerKindergartenbesuch));

    // A failed list raises the fatal flag, and the lists after it then fail without a request. If
    // several of these lines fail together, the first message names the cause.
    EXPECT_TRUE(rest.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen));
    EXPECT_TRUE(rest.ASDNationalitaetenHolen(*dm.mtblStaat));
    EXPECT_TRUE(rest.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, QStringLiteral("GY")));
    EXPECT_TRUE(rest.ASDEinschulungsartenHolen(*dm.mtblEinschulungsart));
    EXPECT_TRUE(rest.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern));
    EXPECT_TRUE(rest.ASDRefPaedHolen(*dm.mtblASDRefPaed, QStringLiteral("GY")));
    EXPECT_TRUE(rest.LaenderHolen(*dm.mtblLaender));
    EXPECT_TRUE(rest.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, QStringLiteral("GY")));
    EXPECT_TRUE(rest.DQRNiveausHolen(*dm.mtblDQRNiveaus));
    EXPECT_TRUE(rest.DatenartenHolen(*dm.mtblDatenart));
    EXPECT_TRUE(rest.TextExportFelderHolen(*dm.mtblTextExport));
    EXPECT_TRUE(rest.UnicodeUmwandlungHolen(*dm.mtblUnicodeUmwandlung));
    EXPECT_TRUE(rest.FehlendeEintraegeHolen(*dm.mtblFehlendeEintraege, QStringLiteral("GY")));
    EXPECT_TRUE(rest.BerufsebenenHolen(*dm.mtblBerufsebenen));
    EXPECT_TRUE(
        rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("GY"), QStringLiteral("'GY'")));
    EXPECT_TRUE(rest.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, QStringLiteral("GY"),
                                               QStringLiteral("'GY'")));
    EXPECT_TRUE(rest.AbiInfosHolen(*dm.mtblAbiInfos));
    EXPECT_TRUE(rest.SPNiveausHolen(*dm.mtblSPNiveaus));
    EXPECT_TRUE(rest.KelvSchulenHolen(*dm.mtblKelvSchulen));
    EXPECT_TRUE(rest.SchultraegerHolen(*dm.mtblSchultraeger));
    EXPECT_TRUE(rest.ASDHerkunftsschulformenHolen(*dm.mtblASDHerkunftsschulformen));
    EXPECT_TRUE(rest.KompetenzgruppenHolen(*dm.mtblKompetenzgruppen));
    EXPECT_TRUE(rest.KompetenzenHolen(*dm.mtblKompetenzen));
    // Both calls fill the same table: the one for "B" leaves the rows of the one for "A" in place.
    EXPECT_TRUE(rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("A"), {}, {}));
    EXPECT_TRUE(rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("B"), {}, {}));
    EXPECT_TRUE(rest.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten));
    EXPECT_TRUE(rest.ASDFachklassenHolen(*dm.mtblASDFachklassen));
    EXPECT_TRUE(rest.StrassenHolen(*dm.mtblStrassen, {QStringLiteral("Kelvstadt")}));
    EXPECT_TRUE(rest.FFehlerMeldungen.isEmpty()) << rest.FFehlerMeldungen.join("|").toStdString();
    EXPECT_FALSE(rest.FFatalError);

    // These four calls derive tables from rows loaded above and send nothing for it: the school
    // forms, the grades, the subjects, and the regulations with their options must already be
    // there.
    dm.ErsteSchulformSIFuellen();
    dm.NotenFuellen();
    dm.FremdsprachenfaecherErmitteln();
    dm.Hole_PruefOrd_Optionen_Distinct();
    // Walks over the tables the module reports, so a table added to that list without a load or an
    // exception here makes the test fail.
    for (db::MemTable *t : dm.tables()) {
        // Tables loaded only on demand by other callers, and the one the rule engines fill.
        if (t == dm.mtblASDAbgangsartenES || t == dm.mtblPruefOrd_Optionen_Schueler ||
            t == dm.mtblWiedervorlage || t == dm.mtblOvrakSprachfaecherSP_FSP)
            continue;
        EXPECT_GT(t->recordCount(), 0) << t->objectName().toStdString();
    }

    // What the lookups of the program read.
    EXPECT_EQ(
        dm.mtblSchulformen->lookup(QStringLiteral("kuerzel"), QStringLiteral("GY"), QStringLiteral("text")),
        QVariant(QStringLiteral("Gymnasium")));
    EXPECT_EQ(dm.FachgruppeAusFach(QStringLiteral("E")), QStringLiteral("FS"));
    // An unknown subject gives an empty text, not an error.
    EXPECT_EQ(dm.FachgruppeAusFach(QStringLiteral("XX")), QString());
    EXPECT_EQ(column(*dm.mtblOvrakSprachfaecherSprachenfolge, "kuerzel"),
              (QStringList{"E", "F", "G", "I", "L", "N", "R", "S"}));
    EXPECT_EQ(column(*dm.mtblOvrakSprachfaecherSP_HSU, "kuerzel"), (QStringList{"AR", "TH"}));
    // No locate comes before this, so it also checks that the table stands on its first row, E.
    EXPECT_EQ(s(*dm.mtblOvrakSprachfaecherSprachenfolge, "text"), QStringLiteral("Englisch"));
    // The Gymnasium sees only its own bilingual languages and no subject for vocational branches.
    EXPECT_EQ(dm.mtblBilingual->recordCount(), 5);
    EXPECT_FALSE(dm.mtblASDZulFaecher->locate(QStringLiteral("kuerzel"), QStringLiteral("BW")));
    // The schools of the state carry the school-form text from the school forms.
    ASSERT_TRUE(dm.mtblKelvSchulen->locate(QStringLiteral("SchulNr"), QStringLiteral("100023")));
    EXPECT_EQ(s(*dm.mtblKelvSchulen, "SF"), QStringLiteral("20"));
    EXPECT_EQ(s(*dm.mtblKelvSchulen, "SF_Klar"), QStringLiteral("Gymnasium"));
    EXPECT_EQ(s(*dm.mtblKelvSchulen, "SF_krz"), QStringLiteral("GY"));
}

// Grades: tendencies, points 0..15 to the grades 6..1+, the grade and points tables.
TEST_F(CatalogueTest, GradeTablesMapPointsToGrades)
{
    // The points table is derived from the loaded grades, so this load must come before
    // NotenFuellen.
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Note"), *dm.mtblAlleNoten, rest::hoNoten));
    dm.NotenFuellen();
    ASSERT_EQ(dm.mtblPunkte->recordCount(), 17); // the empty row and 0..15
    dm.mtblPunkte->first();
    // -1 means "no points", both in this empty row and for grades such as AT below.
    EXPECT_EQ(dm.mtblPunkte->fieldByName(QStringLiteral("notenPunkte"))->asInteger(), -1);
    // The grades 1 to 5 span three points each, for plus, plain and minus: 15, 14 and 13 are 1+, 1
    // and 1-, and 1 is 5-. Only 6 has no tendency and stands alone at 0. The list takes samples,
    // not every value.
    const QList<QPair<int, QString>> expected = {{15, "1+"}, {14, "1"}, {13, "1-"}, {11, "2"}, {8, "3"},
                                                 {5, "4"},   {4, "4-"}, {1, "5-"},  {0, "6"}};
    for (const auto &[points, grade] : expected) {
        ASSERT_TRUE(dm.mtblPunkte->locate(QStringLiteral("notenPunkte"), points));
        EXPECT_EQ(s(*dm.mtblPunkte, "kuerzel"), grade) << points;
        // Two digits with a leading zero: 8 gives "08", 15 stays "15".
        EXPECT_EQ(s(*dm.mtblPunkte, "punkteFuehrende0"),
                  QStringLiteral("%1").arg(points, 2, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(dm.mtblNoten->locate(QStringLiteral("kuerzel"), QStringLiteral("2-")));
    // A grade with a tendency is of kind Z; the plain 2 and the text grade AT below are of kind N.
    EXPECT_EQ(s(*dm.mtblNoten, "art"), QStringLiteral("Z"));
    ASSERT_TRUE(dm.mtblNoten->locate(QStringLiteral("kuerzel"), QStringLiteral("2")));
    EXPECT_EQ(s(*dm.mtblNoten, "art"), QStringLiteral("N"));
    ASSERT_TRUE(dm.mtblNoten->locate(QStringLiteral("kuerzel"), QStringLiteral("AT")));
    EXPECT_EQ(s(*dm.mtblNoten, "art"), QStringLiteral("N"));
    EXPECT_EQ(s(*dm.mtblNoten, "punkte"), QStringLiteral("-1")) << "a grade without points";
    ASSERT_TRUE(dm.mtblAlleNoten->locate(QStringLiteral("kuerzel"), QStringLiteral("AT")));
    EXPECT_EQ(dm.mtblAlleNoten->fieldByName(QStringLiteral("notenPunkte"))->asInteger(), -1);
    EXPECT_EQ(s(*dm.mtblAlleNoten, "textZeugnis"), QStringLiteral("attestiert"));
    // NotenFuellen makes one row for each loaded grade and leaves none out.
    EXPECT_EQ(dm.mtblNoten->recordCount(), dm.mtblAlleNoten->recordCount());
    dm.FilterNoten(QStringLiteral("Z"));
    // Ten rows of kind Z are left: plus and minus for each of the five grades 1 to 5.
    EXPECT_EQ(dm.mtblNoten->recordCount(), 10);
    // An empty kind switches the filter off instead of looking for grades without a kind.
    dm.FilterNoten(QString());
    EXPECT_FALSE(dm.mtblNoten->isFiltered());
}

// Validity by school year, the generic layout and its widths.
TEST_F(CatalogueTest, GenericLoadKeepsValidElementsAndSizesColumnsToTheData)
{
    // The four elements cover the forms a validity can take: a number, a year written as text, no
    // limits at all, and texts that are no year. Only one of the two limits is given in the first
    // two, so each limit is tested by itself.
    putType(QStringLiteral("Probe"), R"({"daten":[
        {"bezeichner":"NEU","idHistorie":1,"historie":[{"id":1,"schluessel":"N","kuerzel":"N","text":"ab 2025","gueltigVon":2025}]},
        {"bezeichner":"BIS","idHistorie":2,"historie":[{"id":2,"schluessel":"B","kuerzel":"B","text":"bis 2024","gueltigBis":"2024"}]},
        {"bezeichner":"IMMER","idHistorie":3,"historie":[{"id":3,"schluessel":"I","kuerzel":"I","text":"immer gültig"}]},
        {"bezeichner":"TEXT","idHistorie":4,"historie":[{"id":4,"schluessel":"T","kuerzel":"T","text":"kein Jahr","gueltigVon":"x","gueltigBis":"y"}]}
    ]})");
    db::MemTable table;
    table.addField(QStringLiteral("alt"), db::FieldType::Integer); // dropped by the load
    struct Case
    {
        int year;
        QStringList kept;
    };
    // Both limits count as valid years: in 2024 the element up to 2024 stays and the one from 2025
    // is out, in 2025 it is the other way round. Year 0 gives the rows of 2024, because 2025 lies
    // after it and 2024 does not lie before it.
    for (const Case &c : {Case{2024, {"BIS", "IMMER", "TEXT"}}, Case{2025, {"NEU", "IMMER", "TEXT"}},
                          Case{0, {"BIS", "IMMER", "TEXT"}}}) {
        rest.FAktSchuljahr = c.year;
        // The document is stored as "Probe" but asked for as "probe": the case of a catalogue name
        // does not count. The same table is used three times, so each load must replace the rows
        // of the one before.
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("probe"), table));
        EXPECT_EQ(column(table, "bezeichner"), c.kept) << c.year;
    }
    // The element's own two members come first, then those of the history element. The old field
    // "alt" is gone, and both validity columns exist although no kept element gives real years for
    // both.
    EXPECT_EQ(table.fieldNames(), (QStringList{"bezeichner", "idHistorie", "id", "schluessel", "kuerzel",
                                               "text", "gueltigVon", "gueltigBis"}));
    // The width is that of the longest kept text, "immer gültig" with 12 characters, counting ü as
    // one. The next line does the same for "IMMER" with 5.
    EXPECT_EQ(table.fieldByName(QStringLiteral("text"))->size(), 12);
    EXPECT_EQ(table.fieldByName(QStringLiteral("bezeichner"))->size(), 5);
    ASSERT_TRUE(table.locate(QStringLiteral("bezeichner"), QStringLiteral("TEXT")));
    // Limits that cannot be read turn into the widest range, 0 to 2100, which is why this element
    // was kept in each of the three years.
    EXPECT_EQ(table.fieldByName(QStringLiteral("gueltigVon"))->asInteger(), 0);
    EXPECT_EQ(table.fieldByName(QStringLiteral("gueltigBis"))->asInteger(), 2100);

    // Nothing kept: an open, empty table with the generic columns.
    rest.FAktSchuljahr = 1990;
    // Valid from 2000 on, so nothing is left for the year 1990 set above.
    putType(QStringLiteral("Leer"),
            R"({"daten":[{"bezeichner":"X","idHistorie":1,"historie":[{"id":1,"gueltigVon":2000}]}]})");
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Leer"), table));
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.recordCount(), 0);
    // The same eight columns as listed above, although this document names only four of them.
    EXPECT_EQ(table.fieldCount(), 8);
}

// The source arrays of the options.
TEST_F(CatalogueTest, OptionsChooseTheRowsOfEachElement)
{
    db::MemTable jahrgaenge, klassenarten, kursarten;
    // With hoSchulformen an element gives one row for each of its school forms, so the single
    // grade level EF appears seven times below.
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Jahrgaenge"), jahrgaenge, rest::hoSchulformen));
    ASSERT_TRUE(jahrgaenge.setFilter(QStringLiteral("kuerzel='EF'")));
    // setFilter only stores the condition; it takes effect when filtering is switched on here.
    jahrgaenge.setFiltered(true);
    EXPECT_EQ(column(jahrgaenge, "schulform"), (QStringList{"GY", "GE", "SK", "PS", "FW", "WB", "BK"}));

    // Gymnasium with the branch G9: pairs of other school forms and other branches drop out.
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Klassenart"), klassenarten,
                                       rest::hoNurEigeneSchulform | rest::hoZulaessig));
    EXPECT_EQ(column(klassenarten, "kuerzel"), (QStringList{"RK", "BI"}));
    EXPECT_EQ(column(klassenarten, "schulform"), (QStringList{"GY", "GY"}));
    // The empty branch of RK means that the class kind is admitted for the whole school form; BI
    // is bound to G9, a branch of this school.
    EXPECT_EQ(column(klassenarten, "gliederung"), (QStringList{"", "G9"}));
    // Two characters, the length of "G9": the added columns are sized to the data as well.
    EXPECT_EQ(klassenarten.fieldByName(QStringLiteral("gliederung"))->size(), 2);

    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"), kursarten,
                                       rest::hoNurEigeneSchulform | rest::hoZulaessig | rest::hoKursart));
    ASSERT_TRUE(kursarten.locate(QStringLiteral("kuerzel"), QStringLiteral("VTF")));
    EXPECT_EQ(s(kursarten, "nummer"), QStringLiteral("7"));
    EXPECT_FALSE(kursarten.locate(QStringLiteral("kuerzel"), QStringLiteral("E"))) << "only for GE and SK";

    // A school form in small letters is the same school form.
    rest.FEigeneSchulform = QStringLiteral("gy");
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Klassenart"), klassenarten,
                                       rest::hoNurEigeneSchulform | rest::hoZulaessig));
    // Still two rows, not four: the second load replaced the first, and "gy" matched the pairs
    // written with "GY".
    EXPECT_EQ(klassenarten.recordCount(), 2);
}

// Three catalogues have elements that do not fit the generic layout. Small documents replace the
// built-in ones here, so that each rule can be traced to one element; the school is switched
// halfway, since some columns depend on it.
TEST_F(CatalogueTest, SpecialParsersFrameBranchesMixColoursAndSplitSubjects)
{
    // A01 has every member filled. X is the opposite: no bkIndex, no school forms, and an empty
    // array where A01 has an object for its qualifications.
    putType(QStringLiteral("Schulgliederung"), R"({"daten":[
        {"bezeichner":"A01","idHistorie":1,"historie":[{"id":1,"schluessel":"A01","kuerzel":"A01","text":"Berufsschule",
          "istBK":true,"bkAnlage":"A","bkTyp":"01","bkIndex":"10","istVK":false,"schulformen":["BK","SB"],
          "abschluesse":{"berufsbildend":"BA","allgemeinbildend":"HA10","jahrgangVon":"JAHRGANG_01","jahrgangBis":"JAHRGANG_03"}}]},
        {"bezeichner":"X","idHistorie":2,"historie":[{"id":2,"schluessel":"X","kuerzel":"X","text":" Ohne ",
          "schulformen":[],"istVK":true,"abschluesse":[]}]}]})");
    putType(QStringLiteral("Fachgruppe"), R"({"daten":[
        {"bezeichner":"ROT","idHistorie":1,"historie":[{"id":1,"schluessel":"1","kuerzel":"R","text":"Rot","sortierung":5,
          "farbe":{"red":255,"green":0,"blue":0},"schulformen":["gy"]}]},
        {"bezeichner":"BLAU","idHistorie":2,"historie":[{"id":2,"schluessel":"2","kuerzel":"B","text":"Blau","sortierung":6,
          "farbe":{"red":0,"green":0,"blue":255},"schulformen":["GE","GY"]}]},
        {"bezeichner":"FREMD","idHistorie":3,"historie":[{"id":3,"schluessel":"3","kuerzel":"F","text":"Fremd",
          "farbe":{"red":1,"green":2,"blue":3},"schulformen":["G"]}]},
        {"bezeichner":"NULL","idHistorie":4,"historie":[{"id":4,"schluessel":"0","kuerzel":"N","text":"Null",
          "farbe":{"red":1,"green":2,"blue":3},"schulformen":["GY"]}]}]})");
    putType(QStringLiteral("Fach"), R"({"daten":[
        {"bezeichner":"BW","idHistorie":1,"historie":[{"id":1,"schluessel":"BW","kuerzel":"BW","text":"BWL","fachgruppe":"BB",
          "aufgabenfeld":"2","istFremdsprache":false,"zulaessig":[{"schulform":"BK","gliederung":"A01"},
          {"schulform":"BK","gliederung":"C01"},{"schulform":"BK","gliederung":"D01"},{"schulform":"GY","gliederung":null}]}]},
        {"bezeichner":"SP","idHistorie":2,"historie":[{"id":2,"schluessel":"SP","kuerzel":"SP","text":"Sport","aufgabenfeld":"",
          "zulaessig":[{"schulform":"BK","gliederung":null}]}]}]})");

    // Two of the branches named in the subject document below, A01 and C01, now belong to the
    // school; D01 does not.
    school(QStringLiteral("BK"), {QStringLiteral("A01"), QStringLiteral("C01")}, 2024);
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("SCHULGLIEDERUNG"), *dm.mtblASDSchulgl));
    // X stays in the table although it lists no school form: this load does not cut the branches
    // to the own school.
    ASSERT_EQ(dm.mtblASDSchulgl->recordCount(), 2);
    ASSERT_TRUE(dm.mtblASDSchulgl->locate(QStringLiteral("kuerzel"), QStringLiteral("A01")));
    // Commas at both ends let a search for ",BK," hit whole school forms only, never a part of a
    // longer one.
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "schulformen"), QStringLiteral(",BK,SB,"));
    EXPECT_EQ(dm.mtblASDSchulgl->fieldByName(QStringLiteral("bkIndex"))->asInteger(), 10);
    // The four qualifications are packed into one text with short prefixes, and the grade levels
    // lose their front part: JAHRGANG_01 becomes 01.
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "abschluesse"), QStringLiteral("bb:BA,ab:HA10,jgv:01,jgb:03"));
    // The prefix is the own school form, not one from the row: the same element gives "GYA01" once
    // the school is a Gymnasium further down.
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "SF_SGL"), QStringLiteral("BKA01"));
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "Beschreibung2"), QStringLiteral("A01: Berufsschule"));
    ASSERT_TRUE(dm.mtblASDSchulgl->locate(QStringLiteral("kuerzel"), QStringLiteral("X")));
    // An empty list gives an empty text, not a lone pair of commas.
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "schulformen"), QString());
    // A missing member stays null, whereas the text "10" of A01 became the number 10.
    EXPECT_TRUE(dm.mtblASDSchulgl->fieldByName(QStringLiteral("bkIndex"))->isNull());
    // In X, istVK is the only member set to true; the column that shows it is called istVZ.
    EXPECT_TRUE(dm.mtblASDSchulgl->fieldByName(QStringLiteral("istVZ"))->asBoolean());

    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Fach"), *dm.mtblASDZulFaecher));
    // BW is admitted for A01, C01, D01 and the Gymnasium; two of these are the school's own, hence
    // two rows. SP names no branch, which admits it for the whole form and gives one row.
    EXPECT_EQ(column(*dm.mtblASDZulFaecher, "kuerzel"), (QStringList{"BW", "BW", "SP"}))
        << "one row per own branch the subject is admitted for";
    dm.mtblASDZulFaecher->first();
    EXPECT_EQ(dm.mtblASDZulFaecher->fieldByName(QStringLiteral("aufgabenfeld"))->asInteger(), 2);
    dm.mtblASDZulFaecher->last();
    // SP has an empty text here, which becomes null and not 0; the "2" of BW became a number.
    EXPECT_TRUE(dm.mtblASDZulFaecher->fieldByName(QStringLiteral("aufgabenfeld"))->isNull());

    // Loads the same branch document for another school form, to show which columns follow the
    // school and which follow the document.
    school(QStringLiteral("GY"), {QStringLiteral("G9")}, 2024);
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Schulgliederung"), *dm.mtblASDSchulgl));
    dm.mtblASDSchulgl->locate(QStringLiteral("kuerzel"), QStringLiteral("A01"));
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "abschluesse"), QString()) << "only vocational colleges read them";
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "Beschreibung2"), QStringLiteral("Berufsschule"));
    EXPECT_EQ(s(*dm.mtblASDSchulgl, "SF_SGL"), QStringLiteral("GYA01"));

    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen));
    // By the member sortierung ROT (5) would come before BLAU (6), so the expected order shows
    // that the text decides. FREMD belongs to another form, NULL has key 0, and "gy" in small
    // letters counts as the own form.
    EXPECT_EQ(column(*dm.mtblFachgruppen, "bezeichner"), (QStringList{"BLAU", "ROT"}))
        << "own school form only; key 0 filtered out; sorted by text";
    ASSERT_TRUE(dm.mtblFachgruppen->locate(QStringLiteral("bezeichner"), QStringLiteral("ROT")));
    // Red is the lowest byte of the colour number and blue the third: pure red gives 255, pure
    // blue 255 * 65536 = 16711680.
    EXPECT_EQ(dm.mtblFachgruppen->fieldByName(QStringLiteral("fg_farbe"))->asInteger(), 255);
    EXPECT_EQ(dm.mtblFachgruppen->fieldByName(QStringLiteral("sortierung"))->asInteger(), 5);
    ASSERT_TRUE(dm.mtblFachgruppen->locate(QStringLiteral("bezeichner"), QStringLiteral("BLAU")));
    EXPECT_EQ(dm.mtblFachgruppen->fieldByName(QStringLiteral("fg_farbe"))->asInteger(), 255 * 65536);
}

TEST_F(CatalogueTest, CareerOrientationCataloguesFiltersAndCleanUp)
{
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("KAOAAnschlussoptionen"), *dm.mtblKAoAAnschlussoption));
    // Several stages of one element are joined with a comma, in the order of the rows. The filter
    // tests below count on these five rows and on the five numbers in the next check.
    EXPECT_EQ(column(*dm.mtblKAoAAnschlussoption, "stufen"), (QStringList{"S1,S2", "S2", "S1", "S1", "S1"}));
    EXPECT_EQ(column(*dm.mtblKAoAAnschlussoption, "anzeigeZusatzmerkmal"),
              (QStringList{"1", "2", "3", "1", "3"}));

    dm.KAoAAnschlussoptionenFiltern(QStringLiteral("SBO 10.7.1"), QStringLiteral("09"));
    const QString validity = QStringLiteral("(gueltigBis is null or gueltigBis>=2024)");
    // The filter is compared as text, so a change in how its parts are joined shows up here. The
    // year 2024 comes from dm, not from the client. The pattern with % also finds S1 inside
    // "S1,S2".
    EXPECT_EQ(dm.mtblKAoAAnschlussoption->filter(), validity + " and stufen like '%S1%' and " + validity +
                                                        " and anzeigeZusatzmerkmal='1' and " + validity);
    // Of the five rows above, the first and the fourth have both the stage S1 and the number 1.
    EXPECT_EQ(column(*dm.mtblKAoAAnschlussoption, "kuerzel"), (QStringList{"AO1", "AO3"}));
    dm.KAoAAnschlussoptionenFiltern(QString(), QStringLiteral("Q1"));
    // Without a feature only the stage counts: Q1 belongs to S2, which the first two rows have.
    EXPECT_EQ(column(*dm.mtblKAoAAnschlussoption, "kuerzel"), (QStringList{"AO1", "AO2"}));

    rest.FAktSchuljahr = 2016; // the old category is still delivered
    ASSERT_TRUE(
        rest.KatalogdatenHolen(QStringLiteral("KAOAKategorie"), *dm.mtblKAoAKategorie, rest::hoJahrgaenge));
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("KAOAMerkmal"), *dm.mtblKAoAMerkmal));
    // Loading follows the client's year, 2016, while dm still works with 2024. Rows that ran out
    // in between are therefore in the table and leave it to the table's filter to hide them.
    ASSERT_TRUE(dm.mtblKAoAKategorie->locate(QStringLiteral("bezeichner"), QStringLiteral("SBO_5")));
    // With hoJahrgaenge the grade levels are joined into one column and keep their front part, so
    // the filter for "09" below has to find JAHRGANG_09 in it.
    EXPECT_EQ(s(*dm.mtblKAoAKategorie, "jahrgaenge"), QStringLiteral("JAHRGANG_08,JAHRGANG_09"));
    dm.KAoAKategorienFiltern(QStringLiteral("09"));
    EXPECT_EQ(column(*dm.mtblKAoAKategorie, "bezeichner"), (QStringList{"SBO_5", "SBO_6", "SBO_10"}));
    dm.KAoAFilterAufheben();
    EXPECT_FALSE(column(*dm.mtblKAoAKategorie, "bezeichner").contains(QStringLiteral("SBO_3")))
        << "rows that ran out before the school year stay hidden";
    // Lifting the filter takes away the choice of grade level but not the condition on the year,
    // so these five are the categories valid in 2024.
    EXPECT_EQ(dm.mtblKAoAKategorie->recordCount(), 5);
    dm.KAoAMerkmaleFiltern(QStringLiteral("SBO_2"), QStringLiteral("B"));
    EXPECT_EQ(column(*dm.mtblKAoAMerkmal, "bezeichner"), (QStringList{"SBO_2.1"}));
    dm.KAoAFilterAufheben();

    // Looks up by bezeichner, written with an underscore, while the short form returned in the
    // next line has a blank: "SBO 4.1".
    EXPECT_EQ(dm.KAoA_IDVon(rest::TKaOaDatenart::kdMerkmal, QStringLiteral("SBO_6.1")), 4);
    EXPECT_EQ(dm.KAoA_KrzVon(rest::TKaOaDatenart::kdMerkmal, 2), QStringLiteral("SBO 4.1"));
    // 0 means that there is no such entry.
    EXPECT_EQ(dm.KAoA_IDVon(rest::TKaOaDatenart::kdMerkmal, QStringLiteral("gibt es nicht")), 0);

    // A vocational college with the annexes C and D keeps the features for them and the
    // categories of the features left.
    dm.KAoAAufraeumen(QStringLiteral("GY"), QStringLiteral("'C01'"));
    EXPECT_EQ(dm.mtblKAoAMerkmal->recordCount(), 5) << "only for vocational colleges";
    // The call above for a Gymnasium had to come first: this one removes rows for good.
    dm.KAoAAufraeumen(QStringLiteral("BK"), QStringLiteral("'C','D'"));
    EXPECT_EQ(column(*dm.mtblKAoAMerkmal, "bezeichner"), (QStringList{"SBO_4.1", "SBO_10.7"}));
    // Each category left belongs to one of the two features left: SBO_4 to SBO_4.1 and SBO_10 to
    // SBO_10.7.
    EXPECT_EQ(column(*dm.mtblKAoAKategorie, "bezeichner"), (QStringList{"SBO_4", "SBO_10"}));
}

TEST_F(CatalogueTest, BrokenDocumentsGiveAMessageAndAnEmptyTable)
{
    // Fill the table first, so that a broken reload must not leave old or half rows.
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Religion"), *dm.mtblReligion));
    ASSERT_GT(dm.mtblReligion->recordCount(), 0);
    // Two complete elements, so that a cut in the second leaves a first one that could be read.
    const QByteArray full =
        R"({"daten":[{"bezeichner":"A","idHistorie":1,"historie":[{"id":1,"kuerzel":"A","text":"a"}]},)"
        R"({"bezeichner":"B","idHistorie":2,"historie":[{"id":2,"kuerzel":"B","text":"b"}]}]})";
    struct Case
    {
        const char *name;
        QByteArray document;
    };
    // The first case keeps 93 of 173 bytes, which ends two bytes into the second element. In the
    // third only the second element lacks its history. In both, the rows read up to there must not
    // stay in the table.
    const Case cases[] = {
        {"Abgeschnitten", full.left(full.size() / 2 + 7)},
        {"OhneDaten", R"({"eintraege":[]})"},
        {"OhneHistorie",
         R"({"daten":[{"bezeichner":"A","idHistorie":1,"historie":[{"id":1}]},{"bezeichner":"B"}]})"},
        {"KeinJson", "<html>Wartung</html>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putType(QString::fromLatin1(c.name), c.document);
        // Loads add to the messages and do not clear them, so each case starts with an empty list
        // to count exactly one.
        rest.FFehlerMeldungen.clear();
        EXPECT_FALSE(rest.KatalogdatenHolen(QString::fromLatin1(c.name), *dm.mtblReligion));
        ASSERT_EQ(rest.FFehlerMeldungen.size(), 1);
        EXPECT_TRUE(rest.FFehlerMeldungen.first().startsWith(
            QStringLiteral("Fehler beim Laden des Kataloges \"%1\"").arg(QString::fromLatin1(c.name))));
        // A document that arrived but cannot be read leaves the table open and empty. One the
        // server does not have leaves it closed, as checked further down.
        EXPECT_TRUE(dm.mtblReligion->isActive());
        EXPECT_EQ(dm.mtblReligion->recordCount(), 0);
    }
    // A special parser: the member it needs is missing in the second element.
    putType(QStringLiteral("Fachgruppe"), R"({"daten":[
        {"bezeichner":"A","historie":[{"id":1,"schluessel":"1","farbe":{"red":1},"schulformen":["GY"]}]},
        {"bezeichner":"B","historie":[{"id":2,"schluessel":"2","schulformen":["GY"]}]}]})");
    rest.FFehlerMeldungen.clear();
    EXPECT_FALSE(rest.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen));
    EXPECT_EQ(dm.mtblFachgruppen->recordCount(), 0);
    // The message names the missing member, so the faulty document can be corrected.
    EXPECT_TRUE(rest.FFehlerMeldungen.value(0).contains(QStringLiteral("farbe")));

    // Not on the server: the table stays closed; the fatal flag is not touched.
    rest.FFehlerMeldungen.clear();
    EXPECT_FALSE(rest.KatalogdatenHolen(QStringLiteral("GibtEsNicht"), *dm.mtblReligion));
    EXPECT_FALSE(dm.mtblReligion->isActive());
    EXPECT_EQ(
        rest.FFehlerMeldungen,
        QStringList{QStringLiteral("Fehler beim Laden des Kataloges \"GibtEsNicht\":\r\n404: Not Found")});
    EXPECT_FALSE(rest.FFatalError);
    // A name that is no catalogue name never reaches the server.
    EXPECT_FALSE(rest.KatalogdatenHolen(QStringLiteral("../status/alive"), *dm.mtblReligion));
}

TEST_F(CatalogueTest, ListFiltersAndAcceptanceOfSchoolsOfOrigin)
{
    ASSERT_TRUE(rest.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, QStringLiteral("GY")));
    // The school form is searched together with its JSON quotes, so looking for "G" does not hit
    // "GY". Rows with an end year are left out whatever that year is.
    EXPECT_EQ(dm.mtblAllgMerkmale->filter(),
              QStringLiteral("schulformen like '%\"GY\"%' and gueltigBis is null"));
    EXPECT_EQ(column(*dm.mtblAllgMerkmale, "kuerzel"), (QStringList{"GT", "FS", "AS", "BIL", "IB"}));
    ASSERT_TRUE(rest.ASDEinschulungsartenHolen(*dm.mtblEinschulungsart));
    EXPECT_EQ(column(*dm.mtblEinschulungsart, "kuerzel"), (QStringList{"51", "52", "53", "54"}));
    ASSERT_TRUE(rest.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, QStringLiteral("GY")));
    EXPECT_EQ(dm.mtblVersVermerke->recordCount(), 9);
    // A school-form text cannot widen the filter.
    ASSERT_TRUE(rest.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, QStringLiteral("GY' or Schulform<>'")));
    // The whole text, quote included, is compared as one value, which no row has. Had it become
    // part of the condition, rows would be left.
    EXPECT_EQ(dm.mtblVersVermerke->recordCount(), 0);

    ASSERT_TRUE(rest.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern));
    EXPECT_EQ(column(*dm.mtblASDHerkunftsSchulnummern, "schulnummer"), (QStringList{"999001", "0"}))
        << "[] for everybody; GY listed; only other forms dropped; run out dropped";
    school(QStringLiteral("BK"), {QStringLiteral("A01")}, 2024);
    ASSERT_TRUE(rest.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern));
    // Another school form brings another school: 999002 takes the place of 999001, while "0" stays
    // for everybody.
    EXPECT_EQ(column(*dm.mtblASDHerkunftsSchulnummern, "schulnummer"), (QStringList{"999002", "0"}));
    school(QStringLiteral("BK"), {QStringLiteral("B01")}, 2024);
    ASSERT_TRUE(rest.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern));
    // Only the branch differs from the load before, and 999002 is gone: an entry can be bound to a
    // branch as well as to a form.
    EXPECT_EQ(column(*dm.mtblASDHerkunftsSchulnummern, "schulnummer"), (QStringList{"0"}));

    // Every SQL text the lists carry is one SELECT; the text export's catalogue lookups name a key.
    ASSERT_TRUE(rest.TextExportFelderHolen(*dm.mtblTextExport));
    ASSERT_TRUE(rest.FehlendeEintraegeHolen(*dm.mtblFehlendeEintraege, QStringLiteral("GY")));
    // The counters make sure that the loop saw real texts; with empty columns its checks would
    // pass without testing anything.
    int texts = 0, keys = 0;
    for (const auto &[table, field] :
         {qMakePair(dm.mtblTextExport, "LookupSQLText"), qMakePair(dm.mtblFehlendeEintraege, "SQLText")})
        for (const QString &sql : column(*table, field)) {
            // A catalogue key is accepted only in the text export; in the other table the same
            // text would have to be a SELECT and fail.
            const bool key = table == dm.mtblTextExport && ovrak::CatalogueData::isCatalogueKey(sql);
            EXPECT_TRUE(key || ovrak::CatalogueData::isVettedSelect(sql)) << sql.toStdString();
            // The condition covers both parts before the question mark, so empty texts and keys
            // add 0 and only real statements are counted.
            texts += sql.isEmpty() || key ? 0 : 1;
            keys += key ? 1 : 0;
        }
    EXPECT_GE(texts, 7);
    EXPECT_GE(keys, 3);
}

// The text export's kinds and fields as the program reads them: the five kinds in their order,
// type letters of the program, ";"-lists of matching length, lookups of both forms.
TEST_F(CatalogueTest, TextExportKindsAndFields)
{
    ASSERT_TRUE(rest.DatenartenHolen(*dm.mtblDatenart));
    ASSERT_TRUE(rest.TextExportFelderHolen(*dm.mtblTextExport));
    // The order is part of the check, since the two columns compared below are matched to these
    // kinds by position.
    EXPECT_EQ(column(*dm.mtblDatenart, "DatenartKrz"),
              (QStringList{"Schueler", "Tel", "AllgAdr", "ErzAdr", "Lehrer"}));
    EXPECT_EQ(column(*dm.mtblDatenart, "Datenart").value(0), QString::fromUtf8("Schüler"));
    EXPECT_EQ(column(*dm.mtblDatenart, "Datenart").value(4), QStringLiteral("Lehrer"));
    EXPECT_EQ(
        column(*dm.mtblDatenart, "Tabellenname"),
        (QStringList{"Schueler", "SchuelerTelefone", "Schueler_AllgAdr", "SchuelerErzAdr", "K_Lehrer"}));
    // Six columns are read once and used side by side: index i is the same row in each, as long as
    // neither order nor filter changes in between.
    const QStringList kinds = column(*dm.mtblTextExport, "DatenartKrz");
    const QStringList types = column(*dm.mtblTextExport, "Feldtyp");
    const QStringList werte = column(*dm.mtblTextExport, "Feldwerte");
    const QStringList worte = column(*dm.mtblTextExport, "Ergebniswerte");
    const QStringList lookup = column(*dm.mtblTextExport, "LookupFeldname");
    const QStringList sql = column(*dm.mtblTextExport, "LookupSQLText");
    QSet<QString> letters, placeholders;
    int nullLists = 0, catalogue = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_TRUE(QStringList({"Schueler", "Tel", "AllgAdr", "ErzAdr", "Lehrer"}).contains(kinds.at(i)));
        letters << types.at(i);
        // The text NULL is a marker here, not a list of values, so its length is not compared with
        // the results.
        if (werte.at(i) == u"NULL") {
            ++nullLists;
        } else if (!werte.at(i).isEmpty()) {
            // Equal numbers of semicolons mean equally long lists: "a;b" needs two results such as
            // "x;y".
            EXPECT_EQ(werte.at(i).count(';'), worte.at(i).count(';')) << werte.at(i).toStdString();
        }
        if (ovrak::CatalogueData::isCatalogueKey(sql.at(i))) {
            // A key names only the column to search, so the lookup field must give table and
            // result column, as in "mtblStaat.bezeichnung".
            EXPECT_TRUE(lookup.at(i).startsWith(QStringLiteral("mtbl")) && lookup.at(i).contains('.'));
            ++catalogue;
        }
        // Collects which of these six marks occur anywhere in the statements; the check after the
        // loop wants each of them at least once.
        for (const char *p : {"%A", "$J", "$V", "$A", "$L", "SchulNrEigner=#"})
            if (sql.at(i).contains(QLatin1String(p)))
                placeholders << QLatin1String(p);
    }
    for (const char *k : {"Schueler", "Tel", "AllgAdr", "ErzAdr", "Lehrer"})
        EXPECT_GE(kinds.count(QLatin1String(k)), 10) << k;
    // Compared as a set: a new type letter fails here, and so does one that is no longer used. "B"
    // and "b" are two different letters.
    EXPECT_EQ(letters, (QSet<QString>{"I", "S", "D", "B", "b"}));
    EXPECT_GE(nullLists, 2);
    EXPECT_GE(catalogue, 3);
    EXPECT_EQ(placeholders.size(), 6);
    EXPECT_TRUE(lookup.contains(QStringLiteral("mtblStaat.bezeichnung")));
}

TEST_F(CatalogueTest, BranchFilterOfTheBranchTable)
{
    // One load serves all the calls that follow: the filter only hides rows, so the school form
    // can change without asking the server again.
    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Schulgliederung"), *dm.mtblASDSchulgl));
    dm.FilterGliederungen(QStringLiteral("GY"));
    EXPECT_EQ(column(*dm.mtblASDSchulgl, "kuerzel"), (QStringList{"G9"})) << "G8 ran out";
    const QString first = dm.mtblASDSchulgl->filter();
    dm.FilterGliederungen(QStringLiteral("GY"));
    // A second call gives the same text, so the condition is built anew and does not grow from
    // call to call.
    EXPECT_EQ(dm.mtblASDSchulgl->filter(), first);
    dm.FilterGliederungen(QStringLiteral("BK"), QStringLiteral("'A01','C01'"));
    // With a list of branches only those of the school form that are named in it stay visible.
    EXPECT_EQ(column(*dm.mtblASDSchulgl, "kuerzel"), (QStringList{"A01", "C01"}));
    dm.FilterGliederungen(QStringLiteral("BK"), QStringLiteral("'A01') or (1=1"));
    EXPECT_EQ(dm.mtblASDSchulgl->recordCount(), 0) << "the list is taken item by item";
    dm.FilterGliederungen(QString());
    // An empty school form switches the filter off.
    EXPECT_FALSE(dm.mtblASDSchulgl->isFiltered());

    ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Schulform"), *dm.mtblSchulformen));
    dm.ErsteSchulformSIFuellen();
    const QStringList keys = column(*dm.mtblASDErsteSchulformSI, "schluessel");
    EXPECT_FALSE(keys.contains(QStringLiteral("05")));
    EXPECT_FALSE(keys.contains(QStringLiteral("17")));
    EXPECT_TRUE(keys.contains(QStringLiteral("20")));
    // Checks the order as well, because the first row is what a selection list shows at the top.
    EXPECT_EQ(column(*dm.mtblASDErsteSchulformSI, "text").first(), QStringLiteral("Freie Waldorfschule"));
}

TEST_F(CatalogueTest, RegulationsAndOptionsAreCutToTheOwnSchool)
{
    // Although the branch list names GE too, only regulations of GY are expected for a Gymnasium.
    // The options below follow the list instead, which is why one of GE is found there.
    ASSERT_TRUE(rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("GY"),
                                             QStringLiteral("'GY','GE'")));
    for (const QString &sf : column(*dm.mtblPruefOrdnungen, "PO_Schulform"))
        EXPECT_EQ(sf, QStringLiteral("GY"));
    EXPECT_FALSE(column(*dm.mtblPruefOrdnungen, "PO_Krz").contains(QStringLiteral("APO-GOSt02/11-13")))
        << "ran out before this year";
    ASSERT_TRUE(rest.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, QStringLiteral("GY"),
                                               QStringLiteral("'GY','GE'")));
    EXPECT_TRUE(column(*dm.mtblPruefOrd_Optionen, "OP_Krz").contains(QStringLiteral("GE/APO-SI05/HA")))
        << "options of every school form of the branch list";
    dm.FEigeneGliederungen = {QStringLiteral("G9")};
    // PO_NameSF is computed from the branches in dm. They changed after the load, so the column
    // has to be computed again; with one branch the name stays without the school form.
    dm.mtblPruefOrdnungen->recalculate();
    EXPECT_EQ(s(*dm.mtblPruefOrdnungen, "PO_NameSF"), s(*dm.mtblPruefOrdnungen, "PO_Name"));
    // Uses both tables loaded above: an option whose regulation is not in the regulation table
    // drops out.
    dm.Hole_PruefOrd_Optionen_Distinct();
    const QStringList distinct = column(*dm.mtblPruefOrd_Optionen_Distinct, "OP_Krz");
    EXPECT_TRUE(distinct.contains(QStringLiteral("GY/APO-GOStG9/ABI")));
    EXPECT_FALSE(distinct.contains(QStringLiteral("GE/APO-SI05/HA"))) << "its regulation is not the school's";

    // For H the branch list does count: regulations of H and of R are expected, whereas GE in the
    // list of the Gymnasium brought none.
    ASSERT_TRUE(
        rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("H"), QStringLiteral("'H','R'")));
    QStringList forms = column(*dm.mtblPruefOrdnungen, "PO_Schulform");
    forms.removeDuplicates();
    forms.sort();
    EXPECT_EQ(forms, (QStringList{"H", "R"}));

    // The form, the quoted branch list and the number of options they give. The numbers come from
    // the built-in content and change with it.
    struct Case
    {
        const char *form;
        const char *list;
        int expected;
    };
    // A Gymnasium's branch list holds its own branches, never "***".
    for (const Case &c : {Case{"GE", "'GEX'", 18}, Case{"GE", "", 0}, Case{"GE", "'***'", 18},
                          Case{"BK", "", 89}, Case{"bk", "'GY'", 18}, Case{"GY", "'G9'", 18}}) {
        ASSERT_TRUE(rest.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, QString::fromLatin1(c.form),
                                                   QString::fromLatin1(c.list)));
        // An empty list gives nothing for GE but 89 options for BK. For GE an unknown branch 'GEX'
        // and '***' give the same 18, and "bk" in small letters is accepted.
        EXPECT_EQ(dm.mtblPruefOrd_Optionen->recordCount(), c.expected) << c.form << " " << c.list;
    }

    ASSERT_TRUE(rest.AbiInfosHolen(*dm.mtblAbiInfos));
    ASSERT_TRUE(dm.mtblAbiInfos->locate(QStringLiteral("AbiInfoKrz"), QStringLiteral("ABI-4")));
    EXPECT_EQ(
        s(*dm.mtblAbiInfos, "AbiInfoText"),
        QStringLiteral("Das vierte Abiturfach wird mündlich geprüft. Es muss ein Grundkurs sein. Die Prüfung "
                       "dauert 20 bis 30 Minuten."));
    ASSERT_TRUE(dm.mtblAbiInfos->locate(QStringLiteral("AbiInfoKrz"), QStringLiteral("DEF-Q")));
    // Line breaks in a text must arrive as real ones, not as a backslash and an n.
    EXPECT_TRUE(s(*dm.mtblAbiInfos, "AbiInfoText").contains(QLatin1Char('\n')));

    // With the fatal flag set nothing is sent and the table is opened as it is.
    rest.FFatalError = true;
    // Rows of the last load for H are still there; the count shows that the refused call leaves
    // them alone.
    const int before = dm.mtblPruefOrdnungen->recordCount();
    EXPECT_FALSE(
        rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("GY"), QStringLiteral("'GY'")));
    EXPECT_EQ(dm.mtblPruefOrdnungen->recordCount(), before);
    // True in spite of the fatal flag: the texts are already loaded, so nothing has to be sent.
    EXPECT_TRUE(rest.AbiInfosHolen(*dm.mtblAbiInfos)) << "read once per run";
}

TEST_F(CatalogueTest, FurtherListsLeavingKindsOriginsClassKeysStreetsCompetencesReports)
{
    // One kind admitted in two history elements for the same form: one row with both grade levels.
    ASSERT_TRUE(rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("A"), QString(),
                                          QStringLiteral("GY")));
    ASSERT_TRUE(dm.mtblASDAbgangsarten->locate(QStringLiteral("kuerzel"), QStringLiteral("G")));
    // Dashes around each grade level make "-10-" a search for the whole level.
    EXPECT_EQ(s(*dm.mtblASDAbgangsarten, "jahrgaenge"), QStringLiteral("-10-EF-"));
    EXPECT_EQ(s(*dm.mtblASDAbgangsarten, "art"), QStringLiteral("A"));
    // The filter takes the form written in small letters as well.
    ASSERT_TRUE(rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("A"), QString(),
                                          QStringLiteral("GE")));
    // Several key fields are separated by semicolons, and the values follow in the same order.
    EXPECT_TRUE(
        dm.mtblASDAbgangsartenES->locate(QStringLiteral("kuerzel;schulform"), QVariantList{"G", "ge"}));
    ASSERT_TRUE(
        dm.mtblASDAbgangsartenES->locate(QStringLiteral("kuerzel;schulform"), QVariantList{"G", "GE"}));
    // Only level 10 here, where the row for GY joined 10 and EF. The row written "ge" was not
    // merged with this one.
    EXPECT_EQ(s(*dm.mtblASDAbgangsartenES, "jahrgaenge"), QStringLiteral("-10-"));
    EXPECT_EQ(s(*dm.mtblASDAbgangsartenES, "bezeichnung"),
              QStringLiteral("Mittlerer Schulabschluss mit Qualifikation"));
    EXPECT_EQ(s(*dm.mtblASDAbgangsartenES, "kuerzel_bezeichnung"),
              QStringLiteral("G: Mittlerer Schulabschluss mit Qualifikation"));
    for (const QString &sf : column(*dm.mtblASDAbgangsartenES, "schulform"))
        EXPECT_EQ(sf.toUpper(), QStringLiteral("GE"));
    // This load gives no branch column, so code using the table has to ask with findField before
    // it reads one.
    EXPECT_FALSE(dm.mtblASDAbgangsartenES->findField(QStringLiteral("gliederung")));
    const int general = dm.mtblASDAbgangsartenES->recordCount();
    ASSERT_TRUE(rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("B"), QString(),
                                          QStringLiteral("GE")));
    EXPECT_EQ(dm.mtblASDAbgangsartenES->recordCount(), general) << "no vocational kind for GE; rows stay";

    ASSERT_TRUE(rest.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten));
    // One kind can fill several rows, so doubles are removed before the comparison.
    QStringList kinds = column(*dm.mtblASDHerkunftsarten, "kuerzel");
    kinds.removeDuplicates();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"1", "2", "3", "4"})) << "ran out: skipped; no number: kept";

    ASSERT_TRUE(rest.ASDFachklassenHolen(*dm.mtblASDFachklassen));
    EXPECT_EQ(dm.mtblASDFachklassen->recordCount(), 7);
    ASSERT_TRUE(dm.mtblASDFachklassen->locate(QStringLiteral("fachklkennung"), QStringLiteral("10-201-00")));
    EXPECT_EQ(s(*dm.mtblASDFachklassen, "bezeichnung"), QStringLiteral("Kaufmann/-frau im Einzelhandel"));
    // The last two parts of the key "10-201-00", without the leading index.
    EXPECT_EQ(s(*dm.mtblASDFachklassen, "fks_ap"), QStringLiteral("201-00"));

    // Towns are matched without regard to case: "OBERKELV" finds the rows of Oberkelv.
    ASSERT_TRUE(
        rest.StrassenHolen(*dm.mtblStrassen, {QStringLiteral("OBERKELV"), QStringLiteral("Kelvstadt")}));
    const QStringList streets = column(*dm.mtblStrassen, "Strasse");
    EXPECT_EQ(streets.count(QStringLiteral("Bahnhofstraße")), 3) << "twice in Kelvstadt, once in Oberkelv";
    EXPECT_FALSE(column(*dm.mtblStrassen, "Ort").contains(QStringLiteral("Unterkelv")));
    // Kelvstadt comes first although it was asked for second, so the rows are sorted by town and
    // not by request.
    EXPECT_EQ(column(*dm.mtblStrassen, "Ort").first(), QStringLiteral("Kelvstadt"));
    QStringList list;
    dm.FilterStrassen(QStringLiteral("Ort='Oberkelv'"), list);
    // Each street name appears once and in alphabetical order; list is an output argument.
    EXPECT_EQ(list, (QStringList{"Bahnhofstraße", "Hangweg", "Kolleggasse", "Lindenallee", "Marktplatz",
                                 "Schulstraße"}));

    ASSERT_TRUE(rest.KompetenzgruppenHolen(*dm.mtblKompetenzgruppen));
    const QStringList groups = column(*dm.mtblKompetenzgruppen, "bezeichnung");
    EXPECT_TRUE(groups.contains(QStringLiteral("Admin")));
    // contains regards case, so these checks tell the expected "Admin" from an entry "admin".
    EXPECT_FALSE(groups.contains(QStringLiteral("admin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("keine")));

    // Stands in for the report module and only records: the base URL, and for each pipeline its
    // name, fields and master joined with "|". The unnamed parameters are not checked.
    struct Pipelines : rest::TJsonPipelineTarget
    {
        QString base;
        QStringList created;
        QString BaseURL() const override { return base; }
        void SetBaseURL(const QString &url) override { base = url; }
        void CreatePipeline(const QString &name, const QString &, const QString &fields,
                            const QString &master, const QString &, const QString &, const QString &) override
        {
            created << name + QLatin1Char('|') + fields + QLatin1Char('|') + master;
        }
    } pipelines;
    // The client gets the address of a local object, which has to live until the call below has
    // returned.
    rest.FPipelineHandler = &pipelines;
    ASSERT_TRUE(rest.DatenquellenDefinitionenHolen());
    // Only the end is compared, because the port in front changes from run to run.
    EXPECT_TRUE(pipelines.base.endsWith(QStringLiteral("/db/katalogschule/tessil3/reporting")));
    ASSERT_EQ(pipelines.created.size(), 6);
    // A pipeline that depends on another names it as its master, here Schueler; its fields are
    // "name:type" pairs separated by semicolons.
    EXPECT_EQ(pipelines.created.at(1),
              QStringLiteral("Schueler_Erzieher|idSchueler:integer;name1:string;vorname1:string|Schueler"));
}

TEST_F(CatalogueTest, TrafficLanguagesOfStudentsAreConvertedWithoutLosingCodes)
{
    db::Connection c;
    ASSERT_TRUE(openSchoolDatabase(c));
    // One student for each case: a short code, an unknown one, one already converted, none at all,
    // and a short code with a capital letter.
    const QList<QPair<int, QVariant>> students = {
        {1, "de"}, {2, "xx"}, {3, "deu"}, {4, QVariant()}, {5, "Tr"}};
    for (const auto &[id, code] : students)
        ASSERT_TRUE(
            c.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, VerkehrsspracheFamilie) "
                                     "VALUES (?, 'Muster', 'Kim', ?)"),
                      {id, code}))
            << c.lastErrorText().toStdString();
    // Reads the column anew with every call, in the order of the IDs, so the lists before and
    // after can be compared by position. NULL is written out to tell it from an empty text.
    auto codes = [&] {
        QStringList out;
        db::ResultSet rs;
        c.select(QStringLiteral("SELECT VerkehrsspracheFamilie FROM Schueler ORDER BY ID"), rs);
        for (const QVariantList &row : rs.rows)
            out << (row.value(0).isNull() ? QStringLiteral("NULL") : row.value(0).toString());
        return out;
    };
    // Without a loaded list nothing is touched.
    EXPECT_TRUE(dm.SchuelerVerkehrssprachePruefen(c));
    EXPECT_EQ(codes(), (QStringList{"de", "xx", "deu", "NULL", "Tr"}));
    ASSERT_TRUE(rest.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen));
    EXPECT_TRUE(dm.SchuelerVerkehrssprachePruefen(c));
    // "de" became "deu" and "Tr" became "tur". The unknown "xx" stays as it is, so a conversion
    // never empties a value it cannot map.
    EXPECT_EQ(codes(), (QStringList{"deu", "xx", "deu", "NULL", "tur"}));
}

TEST_F(CatalogueTest, ResubmissionsAreCreatedCompletedEditedAndDeleted)
{
    // The student is inserted directly, as the entry below refers to ID 17 and the table later
    // shows the name.
    db::Connection c;
    ASSERT_TRUE(openSchoolDatabase(c));
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname) VALUES (17, 'Yılmaz', 'Elif')")));
    // Through this connection the table can find the name that belongs to a person's ID.
    dm.SetConnection(&c);
    const QDateTime date(QDate(2025, 3, 14), QTime(8, 30));
    // The first entry is for person 17 of type 2, the second one below for group 3 and no person.
    // The text has quotes, a line break and an umlaut, which must all come back unchanged.
    EXPECT_TRUE(rest.WiedervorlageNeuerEintrag(
        2, 17, 0, QStringLiteral("Zeugnis \"nachreichen\"\nÄrztliches Attest"), date, true));
    EXPECT_TRUE(
        rest.WiedervorlageNeuerEintrag(0, 0, 3, QStringLiteral("Konferenz vorbereiten"), date, false));
    ASSERT_TRUE(rest.BenutzerWiedervorlagedatenHolen(*dm.mtblWiedervorlage));
    ASSERT_EQ(dm.mtblWiedervorlage->recordCount(), 2);
    db::MemTable &t = *dm.mtblWiedervorlage;
    t.first();
    EXPECT_EQ(s(t, "bemerkung"), QStringLiteral("Zeugnis \"nachreichen\"\nÄrztliches Attest"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("typPerson"))->asInteger(), 2);
    EXPECT_EQ(t.fieldByName(QStringLiteral("idPerson"))->asInteger(), 17);
    EXPECT_EQ(clockText(t.fieldByName(QStringLiteral("tsWiedervorlage"))->asDateTime()), clockText(date));
    EXPECT_EQ(t.fieldByName(QStringLiteral("automatischErledigt"))->asInteger(), 1);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("tsErledigt"))->isNull());
    EXPECT_EQ(s(t, "typPersonText"), QStringLiteral("Schüler/Schülerin"));
    EXPECT_EQ(s(t, "NameUndVorname"), QStringLiteral("Yılmaz, Elif"));
    t.next();
    // Without a person there is no name to look up, and a fixed text takes its place.
    EXPECT_EQ(s(t, "NameUndVorname"), QStringLiteral("Allgemeiner Eintrag"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("idBenutzergruppe"))->asInteger(), 3);
    // The server assigned this id; the calls below address the entry by it, since the table is
    // emptied in between.
    const qint64 second = t.fieldByName(QStringLiteral("id"))->asLargeInt();

    // An edit of the row goes to the server when posted.
    dm.FRESTHandler = &rest;
    // Posting reaches the server only with the handler set in the line above; the rows loaded
    // before needed none.
    ASSERT_TRUE(t.edit());
    t.fieldByName(QStringLiteral("bemerkung"))->setValue(QStringLiteral("Konferenz am Freitag"));
    ASSERT_TRUE(t.post());
    EXPECT_TRUE(rest.FFehlerMeldungen.isEmpty());
    EXPECT_TRUE(rest.WiedervorlageEintragErledigen(second));

    // Emptied first, so the values checked below can only come from the server and not from the
    // local edit.
    t.emptyTable();
    ASSERT_TRUE(rest.BenutzerWiedervorlagedatenHolen(t));
    ASSERT_TRUE(t.locate(QStringLiteral("id"), second));
    EXPECT_EQ(s(t, "bemerkung"), QStringLiteral("Konferenz am Freitag"));
    // Completing an entry sets its time of completion, while the automatic flag in the next line
    // stays 0.
    EXPECT_FALSE(t.fieldByName(QStringLiteral("tsErledigt"))->isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("automatischErledigt"))->asInteger(), 0);
    // An empty text and an invalid date mean "leave as it is"; only the flag is changed.
    EXPECT_TRUE(rest.WiedervorlageEintragBearbeiten(second, QString(), true, QDateTime()));
    EXPECT_TRUE(rest.WiedervorlageEintragLoeschen(second));
    // The entry is gone after the first deletion, so the second one gets 404. Completing and
    // editing it fail below for the same reason.
    EXPECT_FALSE(rest.WiedervorlageEintragLoeschen(second));
    ASSERT_EQ(rest.FFehlerMeldungen.size(), 1);
    EXPECT_TRUE(rest.FFehlerMeldungen.first().startsWith(
        QStringLiteral("Fehler beim Löschen eines Wiedervorlageeintrages: 404")));
    EXPECT_FALSE(rest.WiedervorlageEintragErledigen(second));
    EXPECT_FALSE(rest.WiedervorlageEintragBearbeiten(second, QStringLiteral("x"), false, QDateTime()));

    t.emptyTable();
    ASSERT_TRUE(rest.BenutzerWiedervorlagedatenHolen(t));
    // The entry for the student is left: the calls above touched only the second one.
    EXPECT_EQ(t.recordCount(), 1);

    // The server's status codes.
    auto root = server.rootClient();
    // Speaks to the server without the client, because the client turns each status into true or
    // false.
    auto created = root->Post(
        std::string("/db/") + kSchema + "/wiedervorlage/neu",
        R"({"bemerkung":"x","tsWiedervorlage":"2025-01-02 00:00:00.000","automatischErledigt":false})",
        "application/json");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 201);
    // The remark must be a text; a number is refused with 400 and not converted.
    EXPECT_EQ(root->Post(std::string("/db/") + kSchema + "/wiedervorlage/neu", R"({"bemerkung":1})",
                         "application/json")
                  ->status,
              400);
    EXPECT_EQ(root->Patch(std::string("/db/") + kSchema + "/wiedervorlage/1",
                          R"({"automatischErledigt":true})", "application/json")
                  ->status,
              204);
    // This connection comes without a sign-in, unlike the root client above.
    EXPECT_EQ(server.client()->Get(std::string("/db/") + kSchema + "/wiedervorlage/liste")->status, 401);
}

TEST_F(CatalogueTest, GradeModuleExportImportAndPasswordReset)
{
    db::Connection c;
    ASSERT_TRUE(openSchoolDatabase(c));
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (7, 'MÜL', "
                                 "'Müller', 'Anna')")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("noten.json"));
    ASSERT_TRUE(rest.ZVQExport(7, file)) << rest.FFehlerMeldungen.join("|").toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the three bytes of the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("}\r\n"));
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n")) << "every line ends with CR LF";
    // mid(3) leaves out the byte order mark; the import below gets the same shortened text.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(3));
    EXPECT_EQ(doc.object().value("lehrer").toObject().value("nachname").toString(), QStringLiteral("Müller"));

    const QString missing = dir.filePath(QStringLiteral("fehlt.json"));
    EXPECT_FALSE(rest.ZVQExport(99, missing));
    // A failed export must not leave an empty or half-written file behind.
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_EQ(rest.FFehlerMeldungen.size(), 1);
    EXPECT_TRUE(rest.FFehlerMeldungen.first().contains(QStringLiteral("für ID=99: 404")));

    EXPECT_TRUE(rest.ZVQImport(QString::fromUtf8(bytes.mid(3))));
    // Well-formed JSON, but not a grade file: the server refuses it by its content, with 400.
    EXPECT_FALSE(rest.ZVQImport(QStringLiteral("{\"keine\":\"Notendatei\"}")));
    // The failed export had left a message. This one stands at index 0, so the old one was cleared
    // in between.
    EXPECT_TRUE(rest.FFehlerMeldungen.value(0).startsWith(QStringLiteral("Fehler beim Import: 400")));

    EXPECT_TRUE(rest.ResetLehrerKennwort(7));
    EXPECT_FALSE(rest.FFatalError);
    const QString first =
        c.scalar(QStringLiteral("SELECT Initialkennwort FROM LehrerNotenmodulCredentials WHERE "
                                "Lehrer_ID = 7"))
            .toString();
    EXPECT_EQ(first.size(), 10);
    EXPECT_TRUE(rest.ResetLehrerKennwort(7));
    // The second reset of teacher 7 replaces the stored row and does not add another.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM LehrerNotenmodulCredentials")).toInt(), 1);
    EXPECT_FALSE(rest.ResetLehrerKennwort(99));
    // An unknown teacher raises the fatal flag, where the failed import above had left it unset.
    EXPECT_TRUE(rest.FFatalError);
    EXPECT_TRUE(rest.FFehlerMeldungen.value(0).startsWith(
        QStringLiteral("Fehler beim Zurücksetzen des Kennwortes:\r\n404")))
        << rest.FFehlerMeldungen.value(0).toStdString();
}

TEST(CatalogueData, OnlySingleSelectStatementsPass)
{
    struct Case
    {
        const char *sql;
        bool ok;
    };
    // Keywords and semicolons inside a quoted value are data, so the third text passes. A
    // semicolon may end a statement but not start a second one. Comments, an open quote, INTO and
    // a leading WITH are refused, and an empty text passes because it means "no statement".
    const Case cases[] = {
        {"", true},
        {"SELECT Bezeichnung FROM K_Religion WHERE ID = :ID", true},
        {"select ID from Schueler where Name = 'Update; Drop'", true},
        {"SELECT ID FROM Schueler;", true},
        {"SELECT ID FROM Schueler; DELETE FROM Schueler", false},
        {"DELETE FROM Schueler", false},
        {"UPDATE Schueler SET Name = 'x'", false},
        {"SELECT ID INTO Kopie FROM Schueler", false},
        {"SELECT ID FROM Schueler -- Kommentar", false},
        {"SELECT ID FROM Schueler /* x */", false},
        {"SELECT ID FROM Schueler WHERE Name = 'offen", false},
        {"  with x as (select 1) select * from x", false},
        {"SELECT load_file('/etc/passwd')", false},
        {"codeDEStatis=", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ovrak::CatalogueData::isVettedSelect(QString::fromUtf8(c.sql)), c.ok) << c.sql;
    // A catalogue lookup's key: one column name and "=", nothing else.
    for (const auto &[text, ok] :
         {std::pair{"codeDEStatis=", true}, std::pair{" Kurztext= ", true}, std::pair{"x=1", false},
          std::pair{"a b=", false}, std::pair{"=", false}, std::pair{"select 1", false}})
        EXPECT_EQ(ovrak::CatalogueData::isCatalogueKey(QString::fromUtf8(text)), ok) << text;
    // One key, one forbidden statement and one SELECT. By default only the SELECT stays; with the
    // last argument true the key stays too, so two are left below. The forbidden one is dropped in
    // both cases.
    const QByteArray lookups = R"([{"L":"codeDEStatis="},{"L":"DROP TABLE x"},{"L":"select 1"}])";
    EXPECT_EQ(QJsonDocument::fromJson(ovrak::CatalogueData::vetSqlMember(lookups, "L")).array().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(ovrak::CatalogueData::vetSqlMember(lookups, "L", nullptr, true))
                  .array()
                  .size(),
              2);
    int dropped = 0;
    const QByteArray vetted = ovrak::CatalogueData::vetSqlMember(
        R"([{"SQLText":"SELECT 1"},{"SQLText":"DROP TABLE Schueler"},{"SQLText":""}])", "SQLText", &dropped);
    // Of three elements the DROP goes and is counted; the empty text stays, which leaves two. The
    // counter is optional, as the call above with nullptr shows.
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(QJsonDocument::fromJson(vetted).array().size(), 2);
}

// The sign-in catalogues of the school forms the content is written for.
TEST_F(CatalogueTest, EachKindOfSchoolGetsItsOwnCatalogues)
{
    using namespace rest;
    // The expected content of one kind of school. The subjects are samples, while the class kinds
    // must match completely.
    struct Case
    {
        const char *form;
        QStringList branches;
        const char *orgForms;
        const char *schoolForms; // of the school's branches, as the own school gives them
        QStringList subjects;    // some that must be there
        QStringList noSubjects;  // some that must not
        QStringList kinds;       // class kinds
    };
    // With the branch "***" the quoted list holds the school form itself, 'G' or 'GE'; the
    // Gymnasium lists its branch 'G9'. The vocational college has an organisation catalogue of its
    // own.
    const Case cases[] = {
        {"G",
         {"***"},
         "AllgemeinbildendOrganisationsformen",
         "'G'",
         {"D", "M", "SU", "E"},
         {"PH", "L"},
         {"RK", "JU"}},
        {"GE",
         {"***"},
         "AllgemeinbildendOrganisationsformen",
         "'GE'",
         {"D", "TH", "TE", "AL"},
         {"SU", "G"},
         {"RK", "BI", "KO"}},
        {"GY",
         {"G9"},
         "AllgemeinbildendOrganisationsformen",
         "'G9'",
         {"L", "G", "PH", "PA"},
         {"SU", "AL"},
         {"RK", "BI"}},
        {"BK",
         {"A01", "C01"},
         "BerufskollegOrganisationsformen",
         "'BK'",
         {"BW", "VW", "DV", "D"},
         {"SU", "L"},
         {"RK", "FK", "VK"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // New tables for each school form, so nothing left from the form before can satisfy a
        // check. The client is shared, which is why its messages are cleared below.
        TDM_REST module;
        school(QString::fromLatin1(c.form), c.branches, 2026);
        // school() sets only the client and the fixture's tables, so the new module takes its
        // values from there.
        module.FEigeneSchulform = dm.FEigeneSchulform;
        module.FEigeneGliederungen = dm.FEigeneGliederungen;
        module.FAktSchuljahr = 2026;
        rest.FFehlerMeldungen.clear();
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Fach"), *module.mtblASDZulFaecher));
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *module.mtblFachgruppen));
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Klassenart"), *module.mtblKlassenart,
                                           hoNurEigeneSchulform | hoZulaessig));
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Schulgliederung"), *module.mtblASDSchulgl));
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"), *module.mtblASDZulKursarten,
                                           hoNurEigeneSchulform | hoZulaessig | hoKursart));
        ASSERT_TRUE(rest.KatalogdatenHolen(QString::fromLatin1(c.orgForms), *module.mtblOrgForm,
                                           hoNurEigeneSchulform));
        ASSERT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Jahrgaenge"), *module.mtblASDZulJahrgaenge,
                                           hoSchulformen));
        ASSERT_TRUE(rest.PruefungsordnungenHolen(*module.mtblPruefOrdnungen, QString::fromLatin1(c.form),
                                                 QString::fromLatin1(c.schoolForms)));
        ASSERT_TRUE(rest.PruefungOrd_OptionenHolen(*module.mtblPruefOrd_Optionen, QString::fromLatin1(c.form),
                                                   QString::fromLatin1(c.schoolForms)));
        // Needs the regulations and the options loaded just above.
        module.Hole_PruefOrd_Optionen_Distinct();
        EXPECT_TRUE(rest.FFehlerMeldungen.isEmpty()) << rest.FFehlerMeldungen.join("|").toStdString();

        const QStringList subjects = column(*module.mtblASDZulFaecher, "kuerzel");
        for (const QString &k : c.subjects)
            EXPECT_TRUE(subjects.contains(k)) << k.toStdString();
        for (const QString &k : c.noSubjects)
            EXPECT_FALSE(subjects.contains(k)) << k.toStdString();
        // A kind can be admitted for several branches and then has several rows. Both lists are
        // reduced to sorted single values, so only the content counts.
        QStringList kinds = column(*module.mtblKlassenart, "kuerzel");
        kinds.removeDuplicates();
        kinds.sort();
        QStringList expectedKinds = c.kinds;
        expectedKinds.sort();
        EXPECT_EQ(kinds, expectedKinds);
        EXPECT_GT(module.mtblFachgruppen->recordCount(), 5);
        EXPECT_GT(module.mtblASDZulKursarten->recordCount(), 0);
        EXPECT_GT(module.mtblOrgForm->recordCount(), 0);
        EXPECT_GT(module.mtblPruefOrdnungen->recordCount(), 0);
        EXPECT_GT(module.mtblPruefOrd_Optionen_Distinct->recordCount(), 0);
        // Called with the form alone, without a list of branches: some branch of each form must be
        // valid in 2026.
        module.FilterGliederungen(QString::fromLatin1(c.form));
        EXPECT_GT(module.mtblASDSchulgl->recordCount(), 0);
        // Every subject's group is in the school's subject groups.
        for (const QString &k : subjects)
            EXPECT_FALSE(module.FachgruppeAusFach(k).isEmpty()) << k.toStdString();
    }
}

TEST_F(CatalogueTest, AFailedListStopsTheLaterListsButNotTheCatalogues)
{
    // A schema the server does not know is the simplest way to get a 404 for a list.
    rest.FSchema = QStringLiteral("unbekannt");
    EXPECT_FALSE(rest.LaenderHolen(*dm.mtblLaender));
    EXPECT_TRUE(rest.FFatalError);
    ASSERT_EQ(rest.FFehlerMeldungen.size(), 1);
    EXPECT_TRUE(rest.FFehlerMeldungen.first().startsWith(
        QStringLiteral("Fehler beim Laden des Kataloges der Länder:\r\n404")));
    // After a failed list the table is open and empty, unlike after a catalogue the server does
    // not have.
    EXPECT_TRUE(dm.mtblLaender->isActive());
    EXPECT_EQ(dm.mtblLaender->recordCount(), 0);
    // The schema is right again, so the failure in the next line can only come from the fatal
    // flag.
    rest.FSchema = QString::fromLatin1(kSchema);
    EXPECT_FALSE(rest.DQRNiveausHolen(*dm.mtblDQRNiveaus));
    EXPECT_EQ(rest.FFehlerMeldungen.size(), 1) << "no second request";
    // Catalogue loads do not look at the fatal flag; the list after them needs the reset.
    EXPECT_TRUE(rest.KatalogdatenHolen(QStringLiteral("Religion"), *dm.mtblReligion));
    rest.ResetFatalError();
    EXPECT_TRUE(rest.DQRNiveausHolen(*dm.mtblDQRNiveaus));
    EXPECT_EQ(dm.mtblDQRNiveaus->recordCount(), 7);

    // Several branches: the regulation name names its school form.
    ASSERT_TRUE(rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("GE"),
                                             QStringLiteral("'GE','H'")));
    dm.FEigeneSchulform = QStringLiteral("GE");
    dm.FEigeneGliederungen = {QStringLiteral("***"), QStringLiteral("H")};
    // Computes PO_NameSF again for the school form and branches set just above. With several
    // branches the form is added in brackets: "... (Gesamtschule)" becomes "... (Gesamtschule)
    // (GE)".
    dm.mtblPruefOrdnungen->recalculate();
    ASSERT_TRUE(dm.mtblPruefOrdnungen->locate(QStringLiteral("PO_Krz;PO_Schulform"),
                                              QVariantList{"APO-GOSt(C)10", "GE"}));
    EXPECT_EQ(s(*dm.mtblPruefOrdnungen, "PO_NameSF"),
              QStringLiteral("Verordnung über die gymnasiale Oberstufe (Gesamtschule) (GE)"));
}

// The exact bodies of the resubmission calls and the statuses that count as success.
TEST(ResubmissionRequests, BodiesAndSuccessStatuses)
{
    // Gives fixed answers for a method and path and records what it receives, so the test can
    // compare whole request bodies and choose statuses the real server would not send.
    test::CannedServer canned;
    QString error;
    ASSERT_TRUE(canned.start(&error)) << error.toStdString();
    TTessilRESTHandler rest;
    ASSERT_TRUE(rest.AddTrustedCaFile(canned.certificateFile()));
    rest.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    rest.FSchema = QStringLiteral("schule");
    rest.SetUserData(QStringLiteral("Sekretariat"), QStringLiteral("geheim"));
    const QDateTime date(QDate(2025, 3, 14), QTime(8, 30));

    // One prepared answer serves both calls below; it stays until another replaces it.
    canned.answer("POST", "/db/schule/wiedervorlage/neu", {201, "{}"});
    ASSERT_TRUE(rest.WiedervorlageNeuerEintrag(0, 0, 4, QStringLiteral("Zeugnisse prüfen"), date, false));
    ASSERT_TRUE(
        rest.WiedervorlageNeuerEintrag(2, 17, 0, QStringLiteral("Zeile 1\nein \"Zitat\""), date, true));
    auto got = canned.received();
    // Checked with ASSERT, because the lines below read both elements.
    ASSERT_EQ(got.size(), 2u);
    // An entry for a group has no person members, and the one for a person below has no group. The
    // umlaut travels as a numeric entity, ü as &#252;, and the members keep this order.
    EXPECT_EQ(got[0].body, R"({"idBenutzergruppe":4,"bemerkung":"Zeugnisse pr&#252;fen",)"
                           R"("tsWiedervorlage":"2025-03-14 08:30:00.000","automatischErledigt":false})");
    // The line break and the quotes are sent as JSON escapes, so the body stays one line.
    EXPECT_EQ(got[1].body, R"({"typPerson":2,"idPerson":17,"bemerkung":"Zeile 1\nein \"Zitat\"",)"
                           R"("tsWiedervorlage":"2025-03-14 08:30:00.000","automatischErledigt":true})");
    // With these arguments the parser does not throw on bad JSON but returns a discarded value,
    // which is no object.
    EXPECT_TRUE(nlohmann::json::parse(got[1].body, nullptr, false).is_object());

    // Starts the record again, so the indexes below count from 0.
    canned.clearReceived();
    canned.answer("PATCH", "/db/schule/wiedervorlage/5", {204, ""});
    ASSERT_TRUE(rest.WiedervorlageEintragBearbeiten(5, QString(), true, QDateTime()));
    ASSERT_TRUE(rest.WiedervorlageEintragBearbeiten(5, QStringLiteral("Ärger"), false, date));
    got = canned.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "PATCH");
    // Neither text nor date was given, and both are left out of the body instead of being sent
    // empty, so the server keeps its values.
    EXPECT_EQ(got[0].body, R"({"automatischErledigt":true})");
    EXPECT_EQ(
        got[1].body,
        R"({"bemerkung":"Ärger","tsWiedervorlage":"2025-03-14 08:30:00.000","automatischErledigt":false})");
    // After a PATCH the client's request object is back at GET.
    EXPECT_EQ(rest.request().method, QByteArray("GET"));

    // Only the named status counts: 200 for a creation is a failure.
    canned.answer("POST", "/db/schule/wiedervorlage/neu", {200, "{}"});
    EXPECT_FALSE(rest.WiedervorlageNeuerEintrag(0, 0, 0, QStringLiteral("x"), date, false));
    // Status number and reason text both appear in the message.
    EXPECT_EQ(rest.FFehlerMeldungen.value(0),
              QStringLiteral("Fehler beim Eintrag in die Wiedervorlage: 200, OK"));
    canned.answer("POST", "/db/schule/zvq/import", {200, ""});
    // The import counts only 204 as success, so 200 fails here; with 204 it succeeds further down.
    EXPECT_FALSE(rest.ZVQImport(QStringLiteral("{}")));
    canned.answer("POST", "/db/schule/zvq/credentials/reset/3", {204, ""});
    // Cleared by hand, so the check after the reset concerns that call alone.
    rest.FFatalError = false;
    EXPECT_TRUE(rest.ResetLehrerKennwort(3));
    EXPECT_FALSE(rest.FFatalError);
    canned.clearReceived();
    canned.answer("POST", "/db/schule/zvq/import", {204, ""});
    // Umlauts and the final line break are included to show that an import text is passed on as
    // UTF-8 without entities or trimming.
    const QString text = QStringLiteral("{\"lehrer\":{\"id\":3},\"noten\":\"1+ äöü\"}\r\n");
    EXPECT_TRUE(rest.ZVQImport(text));
    ASSERT_EQ(canned.received().size(), 1u);
    EXPECT_EQ(canned.received()[0].body, text.toStdString()) << "sent unchanged";

    // The list: members as text or number, dates with and without time, a missing date empty.
    canned.answer("GET", "/db/schule/wiedervorlage/liste",
                  {200,
                   R"([{"id":"8","idBenutzer":2,"typPerson":0,"bemerkung":"a","tsAngelegt":"2025-01-02",)"
                   R"("tsWiedervorlage":"2025-02-03 10:11:12","automatischErledigt":true},)"
                   R"({"id":9,"automatischErledigt":"false","tsErledigt":null}])"});
    TDM_REST dm;
    ASSERT_TRUE(rest.BenutzerWiedervorlagedatenHolen(*dm.mtblWiedervorlage));
    db::MemTable &t = *dm.mtblWiedervorlage;
    ASSERT_EQ(t.recordCount(), 2);
    t.first();
    // The id came as the text "8" in this row and as a number in the next; both end up as
    // integers.
    EXPECT_EQ(t.fieldByName(QStringLiteral("id"))->asInteger(), 8);
    // A date without a time is read as midnight.
    EXPECT_EQ(clockText(t.fieldByName(QStringLiteral("tsAngelegt"))->asDateTime()),
              QStringLiteral("2025-01-02 00:00:00"));
    EXPECT_EQ(clockText(t.fieldByName(QStringLiteral("tsWiedervorlage"))->asDateTime()),
              QStringLiteral("2025-02-03 10:11:12"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("automatischErledigt"))->asInteger(), 1);
    t.next();
    EXPECT_TRUE(t.fieldByName(QStringLiteral("tsErledigt"))->isNull());
    // The text "false" counts like the JSON value and gives 0; the true of the first row gave 1.
    EXPECT_EQ(t.fieldByName(QStringLiteral("automatischErledigt"))->asInteger(), 0);
    canned.stop();
}
