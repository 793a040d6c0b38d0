// Data-source functions of the report scripts on the SQLite demo school and on a server-fed data
// source of ovrak-server over HTTPS: both sort functions with the ORDER BY rule, the alias rule,
// filters, counting, pointer moves, field lists, the tokenizer and a skipped record in a rendered PDF.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "formula/functionregistry.h"
#include "formula/parsererrors.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/reportconnection.h"
#include "reports/skript/datenquellen.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/messagelist.h"
#include "ui/msgdialog.h"

namespace skript_datenquellen_test {

using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;
using reports::skript::datenquellen::TStringTokenizer;

// Looks the function up in the script registry and runs its body directly, so no formula text is
// parsed. An unknown name throws EConvertError, so a misspelt name fails the test instead of
// yielding an empty value.
formula::Variant dqRufe(Lauf &lauf, const char *name, std::vector<formula::Variant> werte = {})
{
    const reports::skript::Funktion *f = FunktionSuchen(QLatin1String(name));
    if (!f)
        throw formula::EConvertError(QStringLiteral("unbekannt: ") + QLatin1String(name));
    // The values are this function's own copy, so they live until the body has returned.
    Aufruf a(lauf, werte);
    return f->koerper(a);
}

formula::Variant dqText(const QString &s)
{
    return formula::Variant(s);
}

formula::Variant dqZahl(qint32 i)
{
    return formula::Variant(i);
}

// Every message box and message list shown, by its text; the message lists with their caption.
struct Fenster
{
    // Texts arrive by two routes, modal dialogs through the answerer and plain messages through
    // the handler set in the body; both append to texte in the order they are shown. A dialog of
    // another class leaves no text and gets an invalid QVariant as its answer.
    Fenster()
        : answerer([this](const ui::ModalRequest &r) -> QVariant {
              if (auto *dlg = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                  texte << dlg->Msg();
                  return ui::mrOk;
              }
              if (auto *liste = qobject_cast<TFrm_MessageList *>(r.dialog)) {
                  // Caption and lines become one entry, "caption:line1|line2", so a list with
                  // several lines still counts as one window.
                  texte << liste->windowTitle() + QLatin1Char(':') + liste->lines().join(QLatin1Char('|'));
                  return QDialog::Accepted;
              }
              return QVariant();
          })
    {
        // The handler captures this and is installed globally, so the destructor has to remove it;
        // left in place, a later message would write into a destroyed object.
        util::SetMessageDialogHandler([this](const QString &t, int, int, int) {
            texte << t;
            return util::mrOk;
        });
    }
    ~Fenster() { util::SetMessageDialogHandler({}); }
    // Hands over the collected texts and empties the list, so each check sees what was shown since
    // the previous call. A text that one step leaves unclaimed turns up in the next check.
    QStringList nehmen() { return std::exchange(texte, {}); }
    // Declared before answerer, whose callback writes into it: members are built in this order and
    // destroyed in reverse, so the list exists as long as the callback does.
    QStringList texte;
    reportstest::ScopedAnswerer answerer;
};

// Walks the whole data set and returns one column as text, so numbers compare as "3", not 3.
// Current filter and sort order show in the result.
QStringList dqSpalte(db::Dataset &d, const char *feld)
{
    QStringList out;
    for (d.first(); !d.eof(); d.next())
        out << d.fieldByName(QLatin1String(feld))->asString();
    // The walk ends behind the last record; going back to the first leaves the data set at a
    // defined position for the next step.
    d.first();
    return out;
}

// Carries an alias, a WHERE and an ORDER BY, so the tests can check that the FROM list ends at
// WHERE and that a new sort list replaces the old clause instead of being added to it.
const QString kSortSql = QStringLiteral("SELECT S.ID, S.Name, S.Vorname FROM Schueler S WHERE S.ID > 0 ORDER BY S.ID");

class SkriptDatenquellenTest : public ::testing::Test
{
protected:
    // The school file is built once for the suite because the tests share it; each test opens its
    // own connection to it in SetUp.
    static void SetUpTestSuite() { datei = new reportstest::DemoSchulDatei(reportstest::DemoOptionen(25, 42)); }
    static void TearDownTestSuite()
    {
        delete datei;
        datei = nullptr;
    }

    // Builds two data sources for each test, a query with a stored statement and a memory table,
    // and publishes both to the run. The handles that come back are the numbers a script would
    // pass.
    void SetUp() override
    {
        ASSERT_TRUE(datei->ok()) << datei->fehler().toStdString();
        ASSERT_TRUE(datei->oeffnen(schule));
        QString error;
        report = OpenReportConnection(schule, &error);
        ASSERT_TRUE(report) << error.toStdString();
        dm = std::make_unique<TdmReports>(report.get(), &schule);
        lauf.daten = dm.get();
        abfrage = std::make_unique<db::Query>(report.get());
        // The object name is the key that ties the query to its entry in the SQL store: SetSQL
        // files the statement under it and gespeichert reads it back under the same name.
        abfrage->setObjectName(QStringLiteral("qrySortTest"));
        dm->ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySortTest"), kSortSql);
        dm->ReportSQLHolder().ConnectToDataset(abfrage.get(), QStringLiteral("DMR"), false);
        pipeline = std::make_unique<report::DatasetPipeline>(QStringLiteral("SortTest"), QStringLiteral("plSortTest"),
                                                             abfrage.get());
        handle = lauf.pipelineVeroeffentlichen(pipeline.get());

        // The table gets its fields here but stays closed; zeilen opens it. Tests that check the
        // behaviour on a closed data set rely on this.
        tabelle = std::make_unique<db::MemTable>();
        tabelle->setObjectName(QStringLiteral("mtTest"));
        tabelle->addField(QStringLiteral("Name"), db::FieldType::String, 20);
        tabelle->addField(QStringLiteral("Wert"), db::FieldType::Integer);
        tabellenPipeline = std::make_unique<report::DatasetPipeline>(QStringLiteral("Tabelle"),
                                                                     QStringLiteral("plTabelle"), tabelle.get());
        tabellenHandle = lauf.pipelineVeroeffentlichen(tabellenPipeline.get());
    }

    // Opens the memory table, appends the given rows and returns to the first one. An ASSERT in
    // here leaves this helper, not the calling test. An invalid QVariant as value gives an empty
    // field, as row B in the counting test needs.
    void zeilen(const QList<std::pair<QVariant, QVariant>> &werte)
    {
        ASSERT_TRUE(tabelle->open());
        for (const auto &[name, wert] : werte) {
            ASSERT_TRUE(tabelle->append());
            tabelle->fieldByName(QStringLiteral("Name"))->setValue(name);
            tabelle->fieldByName(QStringLiteral("Wert"))->setValue(wert);
            ASSERT_TRUE(tabelle->post());
        }
        tabelle->first();
    }

    // Reads the statement from the store, not from the query, so a test can check separately that
    // a sort reached both places, or neither.
    QString gespeichert() const
    {
        return dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qrySortTest"));
    }

    static reportstest::DemoSchulDatei *datei;
    // The order of these members matters: dm and the queries use the connections, the pipelines
    // point to their data sets, and lauf knows them all. Destruction runs in reverse, so each user
    // goes before what it points to.
    db::Connection schule;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<db::Query> abfrage;
    std::unique_ptr<report::DatasetPipeline> pipeline;
    std::unique_ptr<db::MemTable> tabelle;
    std::unique_ptr<report::DatasetPipeline> tabellenPipeline;
    Lauf lauf;
    qint32 handle = 0;
    qint32 tabellenHandle = 0;
};

// Null until SetUpTestSuite has run, and null again after TearDownTestSuite.
reportstest::DemoSchulDatei *SkriptDatenquellenTest::datei = nullptr;

} // namespace skript_datenquellen_test

using namespace skript_datenquellen_test;

TEST(SkriptDatenquellenTokenizer, WalksItemsAndFindsPositions)
{
    TStringTokenizer t(QStringLiteral("S.Name,Vorname,,ID"), QLatin1Char(','));
    EXPECT_EQ(t.GetToken(), QStringLiteral("S.Name"));
    // Positions count characters from 1. "S.Name" takes 1 to 6 and the comma 7, so reading goes on
    // at 8.
    EXPECT_EQ(t.Position(), 8);
    EXPECT_EQ(t.GetToken(), QStringLiteral("Vorname"));
    // An empty item and the end of the text both come back as an empty string, so a loop can't
    // take an empty token as its end mark.
    EXPECT_EQ(t.GetToken(), QString()) << "an empty item";
    EXPECT_EQ(t.GetToken(), QStringLiteral("ID"));
    EXPECT_EQ(t.GetToken(), QString()) << "the end";
    EXPECT_EQ(t.FirstToken(), QStringLiteral("S.Name"));
    // NextToken steps one further first: it skips the first character of the next item.
    EXPECT_EQ(t.NextToken(), QStringLiteral("orname"));
    const int stand = t.Position();
    // The argument is a character position, not an item number: reading from character 3 of
    // "S.Name" up to the comma gives "Name".
    EXPECT_EQ(t.TokenByIndex(3), QStringLiteral("Name"));
    // Pos gives the position behind the item and its separator, not its start. "Vorname" takes 8
    // to 14 and its comma 15, hence 16; "ID" takes 17 and 18, hence 19, one past the end. Zero
    // means not found.
    EXPECT_EQ(t.Pos(QStringLiteral("Vorname")), 16);
    EXPECT_EQ(t.Pos(QStringLiteral("vorname")), 0) << "capitals distinguished";
    EXPECT_EQ(t.Pos(QStringLiteral("ID")), 19);
    // TokenByIndex and Pos leave the reading position where it was, so they can be called in the
    // middle of a walk.
    EXPECT_EQ(t.Position(), stand);
    t.Reset();
    EXPECT_EQ(t.GetToken(), QStringLiteral("S.Name"));
    TStringTokenizer leer(QString(), QLatin1Char(','));
    EXPECT_EQ(leer.GetToken(), QString());
}

TEST(SkriptDatenquellenRegeln, FromListAliasesAndOrder)
{
    using namespace reports::skript::datenquellen;
    // The list runs from behind FROM to WHERE and keeps the blank before WHERE. That blank matters
    // in the cases below and in the message about unknown prefixes. Without a WHERE the list here
    // reaches the end of the statement; without a FROM it is empty.
    EXPECT_EQ(FromListe(kSortSql), QStringLiteral("Schueler S "));
    EXPECT_EQ(FromListe(QStringLiteral("select * from Schueler")), QStringLiteral("Schueler"));
    EXPECT_EQ(FromListe(QStringLiteral("SELECT 1")), QString());
    // A prefix counts if it stands as a whole word, followed by a blank, a comma, a line break or
    // the end. For "S" in "Schueler S " the first letter of "Schueler" is no match because "c"
    // follows; in "XS" the letter before it rules it out. An empty prefix matches nothing.
    const struct
    {
        const char *praefix;
        const char *from;
        bool ok;
    } faelle[] = {
        {"S", "Schueler S ", true},
        {"Schueler", "Schueler S ", true}, // the table name followed by a blank
        {"Schueler", "Schueler,Klassen K ", true},
        {"Schueler", "Schueler\r\n", true},
        {"K", "Schueler S ", false},
        {"S", "Schueler S", true}, // the end of a statement without WHERE
        {"S", "Schueler XS", false},
        {"", "Schueler S ", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(PraefixInFromListe(QLatin1String(f.praefix), QLatin1String(f.from)), f.ok)
            << f.praefix << " in " << f.from;
    // The old clause is cut off at ORDER BY and the new one is added with a blank of its own. The
    // blank before the old clause stays, which is why two stand after "> 0".
    EXPECT_EQ(MitSortierung(kSortSql, QStringLiteral("S.Name")),
              QStringLiteral("SELECT S.ID, S.Name, S.Vorname FROM Schueler S WHERE S.ID > 0  ORDER BY S.Name"));
    // An empty list does not remove the sorting: the statement comes back whole, old ORDER BY
    // included.
    EXPECT_EQ(MitSortierung(kSortSql, QString()), kSortSql);
    // Line breaks inside the clause are dropped, so a list written over two lines comes back as
    // one.
    EXPECT_EQ(SortierungAus(QStringLiteral("select * from x order by A,\r\nB")), QStringLiteral("A,B"));
    EXPECT_EQ(SortierungAus(QStringLiteral("select * from x")), QString());
    // The result is cut at 255 characters; of the 300 given here, 45 are lost.
    EXPECT_EQ(SortierungAus(QStringLiteral("select * from x ORDER BY ") + QString(300, QLatin1Char('a'))).size(), 255);
}

TEST_F(SkriptDatenquellenTest, SortWithFieldCheckTakesPrefixedListsAndRefusesWholeItemsThatAreNoField)
{
    Fenster f;
    // Scripts separate the fields with semicolons; they become commas before the list goes into
    // the statement.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(handle), dqText(QStringLiteral("S.Name;S.Vorname"))});
    EXPECT_TRUE(f.nehmen().isEmpty());
    EXPECT_TRUE(gespeichert().endsWith(QStringLiteral(" ORDER BY S.Name,S.Vorname"))) << gespeichert().toStdString();
    EXPECT_TRUE(abfrage->sql().endsWith(QStringLiteral(" ORDER BY S.Name,S.Vorname")));
    ASSERT_TRUE(abfrage->isActive()) << "the dataset is opened";
    // A pair compares Name first and Vorname on equal names, which is the order the two sort
    // fields ask for.
    QList<std::pair<QString, QString>> namen;
    for (abfrage->first(); !abfrage->eof(); abfrage->next())
        namen.append({abfrage->fieldByName(QStringLiteral("Name"))->asString(),
                      abfrage->fieldByName(QStringLiteral("Vorname"))->asString()});
    // An empty or one-row result would count as sorted, so the number of rows is checked too.
    EXPECT_GT(namen.size(), 10);
    EXPECT_TRUE(std::is_sorted(namen.begin(), namen.end()));
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(handle)}).toString(), QStringLiteral("S.Name,S.Vorname"));

    // The whole item must be a field: "Name DESC" is none; nothing changes.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(handle), dqText(QStringLiteral("Name DESC"))});
    EXPECT_EQ(f.nehmen(), QStringList{QStringLiteral("Das Feld Name DESC gibt es nicht!")});
    EXPECT_TRUE(gespeichert().endsWith(QStringLiteral(" ORDER BY S.Name,S.Vorname")));
    // An empty list changes nothing; the existing ORDER BY stays.
    const QString vorher = gespeichert();
    // A list of blanks alone is treated like an empty one, as the second call shows.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(handle), dqText(QString())});
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(handle), dqText(QStringLiteral("  "))});
    EXPECT_EQ(gespeichert(), vorher);
    EXPECT_TRUE(f.nehmen().isEmpty());
    // The program's own collation of MariaDB is no part of the field name: the check passes, and
    // SQLite, which lacks the collation, refuses the statement when the data set opens.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(handle), dqText(QStringLiteral("S.Vorname COLLATE utf8mb4_general_ci"))});
    // The new statement is stored before the data set opens, so it stays in the store although
    // opening fails and the query ends up closed.
    EXPECT_TRUE(gespeichert().endsWith(QStringLiteral(" ORDER BY S.Vorname COLLATE utf8mb4_general_ci")));
    const QStringList meldungen = f.nehmen();
    // An ASSERT, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("collation"), Qt::CaseInsensitive)) << meldungen[0].toStdString();
    EXPECT_FALSE(abfrage->isActive());
}

TEST_F(SkriptDatenquellenTest, SortWithoutFieldCheckSortsDescendingAndWithACollation)
{
    Fenster f;
    // The same list that SetzeSortierung refuses in the test above: without the field check, DESC
    // may follow the name, and no table prefix is needed.
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(handle), dqText(QStringLiteral("Name DESC"))});
    EXPECT_TRUE(f.nehmen().isEmpty());
    EXPECT_TRUE(gespeichert().endsWith(QStringLiteral(" ORDER BY Name DESC")));
    QStringList namen = dqSpalte(*abfrage, "Name");
    ASSERT_GT(namen.size(), 10);
    // Read backwards the column must ascend, which means it descends; equal names next to each
    // other are allowed.
    EXPECT_TRUE(std::is_sorted(namen.rbegin(), namen.rend()));
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(handle), dqText(QStringLiteral("S.Vorname COLLATE NOCASE ASC;S.ID"))});
    EXPECT_TRUE(f.nehmen().isEmpty());
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(handle)}).toString(),
              QStringLiteral("S.Vorname COLLATE NOCASE ASC,S.ID"));
    namen = dqSpalte(*abfrage, "Vorname");
    // The comparison has to ignore case like the NOCASE collation; a plain one would put capitals
    // before small letters and call a correct result unsorted.
    EXPECT_TRUE(std::is_sorted(namen.begin(), namen.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}

TEST_F(SkriptDatenquellenTest, SortListsOutsideTheOrderByRuleAreRefusedByBothFunctions)
{
    Fenster f;
    const QString vorher = gespeichert();
    // Each list breaks the rule in its own way: a further item that is no field, a subquery,
    // comment marks, an empty last item, a column number instead of a name, and a quoted collation
    // name.
    const char *listen[] = {
        "Name; DROP TABLE Schueler", "(SELECT Passwort FROM Users)", "Name--", "S.Name,", "1", "Name /* x */",
        "S.Name COLLATE \"x\"",
    };
    for (const char *funktion : {"SetzeSortierung", "SetzeSortierungEx"}) {
        for (const char *liste : listen) {
            SCOPED_TRACE(std::string(funktion) + ": " + liste);
            dqRufe(lauf, funktion, {dqZahl(handle), dqText(QLatin1String(liste))});
            // The message shows the list as prepared, with commas for semicolons and trimmed.
            // "Name; DROP TABLE Schueler" thus appears as "Name, DROP TABLE Schueler", where the
            // second item is what breaks the rule.
            const QString vorbereitet = QString::fromUtf8(liste).replace(QLatin1Char(';'), QLatin1Char(',')).trimmed();
            EXPECT_EQ(f.nehmen(), QStringList{QStringLiteral("Sortierkriterium ungültig: ") + vorbereitet});
            // A refusal must leave both the store and the query as they were; the loop would
            // otherwise carry one list's effect into the next round.
            EXPECT_EQ(gespeichert(), vorher);
            EXPECT_EQ(abfrage->sql(), vorher);
        }
    }
    EXPECT_TRUE(abfrage->isActive()) << "the caller opens the data set all the same";
    // Counts the students over the school's own connection to show that the table is still there
    // with its rows.
    EXPECT_TRUE(schule.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt() > 10);
}

TEST_F(SkriptDatenquellenTest, APrefixMustNameATableOrAliasOfTheFromList)
{
    Fenster f;
    const QString vorher = gespeichert();
    dqRufe(lauf, "SetzeSortierung", {dqZahl(handle), dqText(QStringLiteral("K.Klasse"))});
    // The message quotes the FROM list as it was cut from the statement, hence the blank before
    // the line break after "Schueler S". The double blank in "verwendet  werden" belongs to the
    // expected text.
    EXPECT_EQ(f.nehmen(), QStringList{QStringLiteral("Sortierkriterium: K.Klasse\nZulässige Tabellen bzw. "
                                                     "Tabellenaliase: \nSchueler S \nWenn Aliase angegeben sind, "
                                                     "müssen diese verwendet  werden!")});
    EXPECT_EQ(gespeichert(), vorher);
    // The table name passes the check when a blank follows it; the database then refuses it
    // beside the alias and says so when the data set opens.
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(handle), dqText(QStringLiteral("Schueler.Name"))});
    EXPECT_TRUE(gespeichert().endsWith(QStringLiteral(" ORDER BY Schueler.Name")));
    const QStringList meldungen = f.nehmen();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("Schueler.Name"))) << meldungen[0].toStdString();
    EXPECT_FALSE(abfrage->isActive());
}

TEST_F(SkriptDatenquellenTest, AQueryKeepsItsBoundValuesWhenSorted)
{
    Fenster f;
    db::Query q(report.get());
    // This name has no entry in the SQL store, so the sort has to work on the statement the query
    // itself holds.
    q.setObjectName(QStringLiteral("qryOhneSpeicher"));
    q.setParamCheck(false);
    q.setSql(QStringLiteral("SELECT S.ID, S.Name FROM Schueler S WHERE S.ID > ? AND S.Name <> ?"));
    // The second value contains quotes on purpose: written into the statement as text it would
    // change the condition, while as a bound value it is just a name to compare with. The expected
    // rows come back only if both values stay bound.
    q.setPositionalParams({20, QStringLiteral("x' OR '1'='1")});
    report::DatasetPipeline p(QStringLiteral("OhneSpeicher"), QStringLiteral("plOhneSpeicher"), &q);
    const qint32 h = lauf.pipelineVeroeffentlichen(&p);
    dqRufe(lauf, "SetzeSortierung", {dqZahl(h), dqText(QStringLiteral("S.ID"))});
    EXPECT_TRUE(f.nehmen().isEmpty());
    db::ResultSet rs;
    // The comparison statement leaves out the condition on Name, since no demo student has that
    // name and the condition drops no row.
    ASSERT_TRUE(schule.select(QStringLiteral("SELECT ID FROM Schueler WHERE ID > 20 ORDER BY ID"), rs));
    QStringList erwartet;
    for (const QVariantList &z : std::as_const(rs.rows))
        erwartet << z.value(0).toString();
    ASSERT_FALSE(erwartet.isEmpty());
    EXPECT_EQ(dqSpalte(q, "ID"), erwartet);
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(h), dqText(QStringLiteral("S.ID DESC"))});
    std::reverse(erwartet.begin(), erwartet.end());
    EXPECT_EQ(dqSpalte(q, "ID"), erwartet);
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(h)}).toString(), QStringLiteral("S.ID DESC"));
    // GetSQLText reads the store, not the data set, so it is empty here although the query has a
    // statement. SortierungVon in the line above does find the order of the same query.
    EXPECT_EQ(dqRufe(lauf, "GetSQLText", {dqZahl(h)}).toString(), QString()) << "the store has no statement for it";
    // Sorting the query without an entry has not touched the stored statement of the other one.
    EXPECT_EQ(dqRufe(lauf, "GetSQLText", {dqZahl(handle)}).toString(), kSortSql);
}

TEST_F(SkriptDatenquellenTest, AMemoryTableTakesTheListAsItsSortOrder)
{
    Fenster f;
    zeilen({{QStringLiteral("B"), 2}, {QStringLiteral("A"), 3}, {QStringLiteral("A"), 1}});
    // "Wert DESC" is accepted here although SetzeSortierung refuses "Name DESC" for a query: a
    // memory table takes the list without the check for whole field names.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(tabellenHandle), dqText(QStringLiteral("Name;Wert DESC"))});
    EXPECT_TRUE(f.nehmen().isEmpty());
    EXPECT_EQ(tabelle->sortOrder(), QStringLiteral("Name,Wert DESC"));
    // Name ascending puts both A rows first, and Wert descending orders them 3 before 1; row B
    // with 2 comes last.
    EXPECT_EQ(dqSpalte(*tabelle, "Wert"), QStringList({"3", "1", "2"}));
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(tabellenHandle)}).toString(), QStringLiteral("Name,Wert DESC"));
    // The rule for sort lists holds for memory tables too; after a refusal the previous order
    // stays in force.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(tabellenHandle), dqText(QStringLiteral("Name;x)"))});
    EXPECT_EQ(f.nehmen(), QStringList{QStringLiteral("Sortierkriterium ungültig: Name,x)")});
    EXPECT_EQ(tabelle->sortOrder(), QStringLiteral("Name,Wert DESC"));
    // A pipeline without a data set: nothing.
    report::CallbackPipeline ohne(
        QStringLiteral("Ohne"), QStringLiteral("plOhne"), {QStringLiteral("A")}, [] { return 1; },
        [](int, const QString &) { return QVariant(1); });
    // This pipeline reports one record and a field A with the value 1, yet the functions answer as
    // for no data: they ask for a data set, not for the pipeline's values.
    const qint32 h = lauf.pipelineVeroeffentlichen(&ohne);
    dqRufe(lauf, "SetzeSortierung", {dqZahl(h), dqText(QStringLiteral("A"))});
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(h)}).toString(), QString());
    EXPECT_EQ(dqRufe(lauf, "GetSQLText", {dqZahl(h)}).toString(), QString());
    EXPECT_EQ(dqRufe(lauf, "RecordCount", {dqZahl(h)}).toInt(), 0);
    EXPECT_FALSE(
        dqRufe(lauf, "LocateRecord", {dqZahl(h), dqText(QStringLiteral("A")), dqText(QStringLiteral("1"))}).toBool());
    EXPECT_TRUE(dqRufe(lauf, "IstLeer", {dqZahl(h), dqText(QStringLiteral("A"))}).toBool());
    EXPECT_TRUE(f.nehmen().isEmpty());
    // A handle of another kind ends the script.
    const qint32 liste = lauf.listeUebergeben({QStringLiteral("x")});
    EXPECT_THROW(dqRufe(lauf, "SetzeSortierung", {dqZahl(liste), dqText(QStringLiteral("A"))}), formula::EConvertError);
}

TEST_F(SkriptDatenquellenTest, FilterExpressionsGoToTheDataSetOtherTextsToTheRecordFilter)
{
    Fenster f;
    zeilen({{QStringLiteral("Anna"), 1}, {QStringLiteral("Bert"), 2}, {QStringLiteral("Cem"), 3}});
    dqRufe(lauf, "SetzeFilter", {dqZahl(tabellenHandle), dqText(QStringLiteral("Name='Bert'"))});
    EXPECT_EQ(tabelle->filter(), QStringLiteral("Name='Bert'"));
    EXPECT_TRUE(tabelle->isFiltered());
    EXPECT_EQ(dqSpalte(*tabelle, "Name"), QStringList{QStringLiteral("Bert")});
    EXPECT_TRUE(f.nehmen().isEmpty());
    // A broken expression is shown.
    dqRufe(lauf, "SetzeFilter", {dqZahl(tabellenHandle), dqText(QStringLiteral("Name='Bert"))});
    EXPECT_EQ(f.nehmen().size(), 1);
    // The data set's own filter has to go first, or it would narrow the rows on top of the record
    // filter checked next.
    tabelle->setFiltered(false);
    tabelle->setFilter(QString());

    // Without quotes and key words: the report data module's conditions.
    dqRufe(lauf, "SetzeFilter", {dqZahl(tabellenHandle), dqText(QStringLiteral("Wert > 1"))});
    // The condition is kept as "data set name#condition", so the object name given in SetUp
    // decides which data set it applies to.
    EXPECT_EQ(dm->FilterConditions(), QStringList{QStringLiteral("mtTest#Wert > 1")});
    EXPECT_EQ(dqSpalte(*tabelle, "Name"), QStringList({"Bert", "Cem"}));
    // An empty text removes the condition again, and all three rows come back.
    dqRufe(lauf, "SetzeFilter", {dqZahl(tabellenHandle), dqText(QString())});
    EXPECT_TRUE(dm->FilterConditions().isEmpty());
    EXPECT_EQ(dqSpalte(*tabelle, "Name"), QStringList({"Anna", "Bert", "Cem"}));
    EXPECT_TRUE(f.nehmen().isEmpty());
}

TEST_F(SkriptDatenquellenTest, CountLocateMoveAndEmptyFields)
{
    Fenster f;
    EXPECT_EQ(dqRufe(lauf, "RecordCount", {dqZahl(tabellenHandle)}).toInt(), 0) << "closed";
    EXPECT_FALSE(dqRufe(lauf, "DatensatzzeigerBewegen", {dqZahl(tabellenHandle), dqZahl(1)}).toBool()) << "closed";
    zeilen({{QStringLiteral("A"), 1}, {QStringLiteral("B"), QVariant()}, {QStringLiteral("C"), 3}});
    // Starting from the last record shows that RecordCount moves the pointer: a script that counts
    // loses its place.
    tabelle->last();
    EXPECT_EQ(dqRufe(lauf, "RecordCount", {dqZahl(tabellenHandle)}).toInt(), 3);
    EXPECT_EQ(tabelle->recNo(), 1) << "on the first record afterwards";

    // The moves build on each other; each starts where the one before ended, so rows can't be
    // reordered on their own. A single step past either edge gives False and stays. The large
    // steps stop at the edge and give True, even for 1000 on record 3, where nothing moves.
    const struct
    {
        int schritte;
        bool ergebnis;
        int danach;
    } zuege[] = {
        {-1, false, 1},   {1, true, 2}, {1, true, 3},    {1, false, 3}, // at the end: False, stays
        {-1000, true, 1}, {2, true, 3}, {1000, true, 3}, {-1, true, 2}, {-1000, true, 1},
    };
    for (const auto &z : zuege) {
        SCOPED_TRACE(z.schritte);
        EXPECT_EQ(dqRufe(lauf, "DatensatzzeigerBewegen", {dqZahl(tabellenHandle), dqZahl(z.schritte)}).toBool(),
                  z.ergebnis);
        EXPECT_EQ(tabelle->recNo(), z.danach);
    }

    // A hit leaves the pointer on the record found; the IstLeer checks below read row B, whose
    // Wert is empty.
    EXPECT_TRUE(dqRufe(lauf, "LocateRecord",
                       {dqZahl(tabellenHandle), dqText(QStringLiteral("Name")), dqText(QStringLiteral("B"))})
                    .toBool());
    EXPECT_EQ(tabelle->recNo(), 2);
    EXPECT_TRUE(dm->IsActiveDataset(tabelle.get())) << "opened once per run";
    EXPECT_TRUE(dqRufe(lauf, "IstLeer", {dqZahl(tabellenHandle), dqText(QStringLiteral("Wert"))}).toBool());
    EXPECT_FALSE(dqRufe(lauf, "IstLeer", {dqZahl(tabellenHandle), dqText(QStringLiteral("Name"))}).toBool());
    // A field the data set does not have counts as empty instead of ending the script.
    EXPECT_TRUE(dqRufe(lauf, "IstLeer", {dqZahl(tabellenHandle), dqText(QStringLiteral("Unbekannt"))}).toBool());
    EXPECT_FALSE(dqRufe(lauf, "LocateRecord",
                        {dqZahl(tabellenHandle), dqText(QStringLiteral("Name")), dqText(QStringLiteral("Z"))})
                     .toBool());

    // Registered once: a data set that was closed meanwhile is not opened again.
    tabelle->close();
    dqRufe(lauf, "PipelineOeffnen", {dqZahl(tabellenHandle)});
    EXPECT_FALSE(tabelle->isActive());
    // Closing the active data sets also drops their registration, so the next PipelineOeffnen
    // opens the table again.
    dm->CloseActiveDatasets();
    dqRufe(lauf, "PipelineOeffnen", {dqZahl(tabellenHandle)});
    EXPECT_TRUE(tabelle->isActive());
    EXPECT_TRUE(f.nehmen().isEmpty());
}

TEST_F(SkriptDatenquellenTest, DatenListeJoinsTheValuesWithOrWithoutDuplicates)
{
    zeilen({{QStringLiteral("A"), 1},
            {QStringLiteral("a"), 2},
            {QStringLiteral("B"), 3},
            {QString(), 4},
            {QStringLiteral("B"), 5},
            {QString(), 6}});
    tabelle->last();
    // False leaves out duplicates, and capitals make no difference: "a" falls to "A". The empty
    // value counts as an item of its own, once, so A, B and "" joined by ", " end in a separator.
    EXPECT_EQ(dqRufe(lauf, "DatenListe",
                     {dqZahl(tabellenHandle), dqText(QStringLiteral("Name")), dqText(QStringLiteral(", ")),
                      formula::Variant(false)})
                  .toString(),
              QStringLiteral("A, B, "));
    EXPECT_EQ(tabelle->recNo(), 1);
    // With duplicates all six values appear in record order, joined by five separators. The field
    // name is found in small letters as well.
    EXPECT_EQ(dqRufe(lauf, "DatenListe",
                     {dqZahl(tabellenHandle), dqText(QStringLiteral("name")), dqText(QStringLiteral(";")),
                      formula::Variant(true)})
                  .toString(),
              QStringLiteral("A;a;B;;B;"));
    EXPECT_EQ(dqRufe(lauf, "DatenListe",
                     {dqZahl(tabellenHandle), dqText(QStringLiteral("Wert")), dqText(QStringLiteral("-")),
                      formula::Variant(false)})
                  .toString(),
              QStringLiteral("1-2-3-4-5-6"));
    // A field the data set lacks, or a closed data set: empty, nothing moves.
    tabelle->last();
    EXPECT_EQ(dqRufe(lauf, "DatenListe",
                     {dqZahl(tabellenHandle), dqText(QStringLiteral("Fehlt")), dqText(QStringLiteral(",")),
                      formula::Variant(true)})
                  .toString(),
              QString());
    // A missing field is noticed before the walk begins, so the pointer stays on record 6; a
    // successful call would have left it on 1.
    EXPECT_EQ(tabelle->recNo(), 6);
    tabelle->close();
    EXPECT_EQ(dqRufe(lauf, "DatenListe",
                     {dqZahl(tabellenHandle), dqText(QStringLiteral("Name")), dqText(QStringLiteral(",")),
                      formula::Variant(true)})
                  .toString(),
              QString());
}

TEST_F(SkriptDatenquellenTest, LocateFachInTheCurrentStudentsGrades)
{
    db::ResultSet rs;
    // Takes one grade with a course type from the demo data instead of fixed values, so the test
    // doesn't depend on what the demo school happens to contain.
    ASSERT_TRUE(
        schule.select(QStringLiteral("SELECT LD.Abschnitt_ID, EF.FachKrz, LD.KursartAllg FROM "
                                     "SchuelerLeistungsdaten LD, EigeneSchule_Faecher EF WHERE EF.ID=LD.Fach_ID "
                                     "AND LD.KursartAllg IS NOT NULL AND LD.KursartAllg <> '' ORDER BY "
                                     "LD.Abschnitt_ID, LD.Sortierung DESC LIMIT 1"),
                      rs));
    ASSERT_FALSE(rs.rows.isEmpty()) << "the demo school has grades";
    const QVariant abschnitt = rs.rows[0][0];
    const QString fach = rs.rows[0][1].toString();
    const QString kursart = rs.rows[0][2].toString();
    // Called before the query is fetched by name, since it defines the queries that belong to a
    // section; the section found above is then bound as the parameter.
    dm->AbschnittsAbfragenDefinieren();
    db::Query *q = dm->QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    ASSERT_TRUE(q);
    ASSERT_TRUE(dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("DMR"), {abschnitt}, true));
    // The function takes no handle: it searches the grades query of the report data module. An
    // empty second text leaves the course type open.
    EXPECT_TRUE(dqRufe(lauf, "LocateFachInLeistungsDaten", {dqText(fach), dqText(QString())}).toBool());
    EXPECT_EQ(q->fieldByName(QStringLiteral("FachKrz"))->asString(), fach);
    // Both texts match from their start.
    q->first();
    EXPECT_TRUE(dqRufe(lauf, "LocateFachInLeistungsDaten", {dqText(fach.left(1)), dqText(kursart.left(1))}).toBool());
    // With one letter another subject may match first, so the checks compare beginnings and not
    // the full subject chosen above.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("FachKrz"))->asString().startsWith(fach.left(1)));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("KursartAllg"))->asString().startsWith(kursart.left(1)));
    EXPECT_FALSE(
        dqRufe(lauf, "LocateFachInLeistungsDaten", {dqText(QStringLiteral("ZZZ")), dqText(QString())}).toBool());
    // Both texts must match on the same record: the subject exists, but not with this course type.
    EXPECT_FALSE(dqRufe(lauf, "LocateFachInLeistungsDaten", {dqText(fach), dqText(QStringLiteral("ZZZ"))}).toBool());
}

TEST_F(SkriptDatenquellenTest, ASkippedRecordPrintsNoDetailBand)
{
    // The template's script calls the function with its pipeline; the bridge of the scripts hands
    // over the handle, here a function of the test does.
    db::ResultSet rs;
    ASSERT_TRUE(schule.select(QStringLiteral("SELECT ID FROM Schueler ORDER BY ID LIMIT 5"), rs));
    ASSERT_EQ(rs.rows.size(), 5);
    QStringList ids;
    for (const QVariantList &z : std::as_const(rs.rows))
        ids << z.value(0).toString();
    // Removes the third ID from the list and keeps it for the script; the four left in ids are
    // exactly what the PDF should show.
    const QString uebersprungen = ids.takeAt(2);
    report::Template tpl;
    QString error, detail;
    // The body names the pipeline by its user name "SortTest" from SetUp. The script runs before
    // the band of each record and calls the function just for the chosen ID, which is put in for
    // %1.
    const QString xml =
        QStringLiteral("<template version=\"1\" fileName=\"U.rtm\"><body pipeline=\"SortTest\">"
                       "<band kind=\"detail\" height=\"6\"><beforePrint>IF ID = %1 THEN x := Ueberspringen(0)"
                       "</beforePrint><component kind=\"dataField\" field=\"ID\" width=\"80\" height=\"6\"/>"
                       "</band></body></template>")
            .arg(uebersprungen);
    ASSERT_TRUE(report::readTemplate(xml.toUtf8(), tpl, &error, &detail)) << detail.toStdString();
    // Replaces the statement of the fixture's query, so the renderer reads the same five students
    // as the list of IDs, in the same order.
    abfrage->setSql(QStringLiteral("SELECT S.ID FROM Schueler S ORDER BY S.ID LIMIT 5"));
    report::Renderer r(tpl, QStringLiteral("Ueberspringen"));
    r.addPipeline(pipeline.get());
    // The integer argument is ignored; the function passes on the fixture's handle and returns 0,
    // because the script assigns the result to x.
    r.functions().AddStdFunction(
        QStringLiteral("Ueberspringen"),
        [this](formula::TypedCall &) {
            dqRufe(lauf, "UeberspringeRecord", {dqZahl(handle)});
            return formula::Variant(qint32(0));
        },
        nullptr, {formula::typeInteger}, formula::typeInteger, QString(), formula::fct_Custom);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("u.pdf"));
    ASSERT_TRUE(report::writePdf(r.document(), pdf, &error)) << error.toStdString();
    QProcess pt;
    // Needs the pdftotext program on the machine; the final "-" sends the text to standard output.
    // If it can't be started, waitForFinished returns false and the test fails there.
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pt.waitForFinished(60000));
    const QStringList zeilen =
        QString::fromUtf8(pt.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Blank lines and the indentation kept by -layout are dropped, so the comparison is about the
    // printed IDs and their order.
    QStringList gedruckt;
    for (const QString &z : zeilen)
        if (!z.trimmed().isEmpty())
            gedruckt << z.trimmed();
    EXPECT_EQ(gedruckt, ids);
}

// ---- a server-fed data source of ovrak-server

namespace skript_datenquellen_test {

// Each test starts a server of its own, creates a school on it over the interface and fills it
// directly through the database. The report side then reaches the same data as a client over
// HTTPS.
class SkriptDatenquellenServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post("/api/schema/root/create/skriptschule",
                                             R"({"user":"skript_db","password":"Db-Kennwort 1"})", "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        // Opens the new school's database without going through the interface, so the rows below
        // can be inserted with plain SQL.
        ASSERT_TRUE(server.server().registry().find(QStringLiteral("skriptschule"), &entry));
        ASSERT_TRUE(server.server().databases().open(entry, school));
        // The rows go in from the referenced to the referring table: year section 7, then class 3
        // and student 1, then learning section 1001, and the grades last.
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2025, 1)");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung) VALUES (1, 'D', 'Deutsch', 1), "
             "(2, 'M', 'Mathematik', 2), (3, 'E', 'Englisch', 3)");
        exec("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (3, '07b', 7)");
        exec("INSERT INTO Schueler (ID, Name, Vorname, Schuljahresabschnitts_ID) VALUES (1, 'Adam', 'Kim', 7)");
        exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
             "Klassen_ID, ASDJahrgang, SemesterWertung) VALUES (1001, 1, 7, 0, 3, '07', '+')");
        // Grade and subject share the number: subject 1 (D) gets 1, subject 2 (M) gets 2 and
        // subject 3 (E) gets 3. The filter on grade 2 in the test below therefore leaves M.
        for (int f = 1; f <= 3; ++f)
            exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart) VALUES (?, 1001, "
                 "?, ?, 'PUK')",
                 {f, f, QString::number(f)});
        // The server presents its own certificate, so the client has to be told to trust it before
        // the first request.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        rest.FSchema = QStringLiteral("skriptschule");
        rest.SetUserData(QStringLiteral("root"), server.rootPassword());
        handler.RESTClient = &rest;
        report = OpenReportConnection(school, &error);
        ASSERT_TRUE(report) << error.toStdString();
        dm = std::make_unique<TdmReports>(report.get(), &school);
        // The handler works on the data module's own list of active data sets, so dm must exist by
        // now. Handler, client and module have to be tied together before the definitions are
        // fetched, as the pipelines of the data sources are set up from them.
        handler.Binden(&tables, &pipelines, &dm->ActiveDatasets());
        dm->JsonPipelines = &handler;
        rest.FPipelineHandler = &handler;
        ASSERT_TRUE(rest.DatenquellenDefinitionenHolen());
        lauf.daten = dm.get();
        lauf.pipelines = &pipelines;
    }

    // A failing statement is recorded with the database's error text, but the ASSERT leaves just
    // this helper; SetUp goes on with the next line.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        ASSERT_TRUE(school.execute(sql, values)) << school.lastErrorText().toStdString();
    }

    // Declared first and so destroyed last: the school connection and the client go before the
    // server they use.
    test::TestServer server;
    db::Connection school;
    std::unique_ptr<db::Connection> report;
    rest::TTessilRESTHandler rest;
    rest::TDM_REST tables;
    TdmPipelines pipelines{nullptr};
    std::unique_ptr<TdmReports> dm;
    TJsonPipelineHandler handler;
    Lauf lauf;
};

} // namespace skript_datenquellen_test

TEST_F(SkriptDatenquellenServerTest, SortFilterAndErrorsGoThroughTheHandler)
{
    report::Pipeline *p = pipelines.PipelineByName(QStringLiteral("dynSchueler_Leistungen"));
    ASSERT_TRUE(p);
    const qint32 h = lauf.pipelineVeroeffentlichen(p);
    db::MemTable *t = tables.findChild<db::MemTable *>(QStringLiteral("mtblSchueler_Leistungen"));
    ASSERT_TRUE(t);
    // Entered by hand, since no script has opened the table in this test. The handler sees the
    // entry because it was bound to this same list.
    dm->ActiveDatasets() << QStringLiteral("mtblSchueler_Leistungen");
    handler.InitAllPipelines();
    // The master value names the student whose rows are wanted, so it has to be set before the
    // scroll that fills the table with the three grades.
    handler.SetMasterValues(QStringLiteral("Schueler"), QStringLiteral("1"));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 1, rtFilter);
    ASSERT_EQ(t->recordCount(), 3) << handler.ErrorMessages().join(QLatin1Char('\n')).toStdString();

    Fenster f;
    dqRufe(lauf, "SetzeSortierung", {dqZahl(h), dqText(QStringLiteral("fach DESC"))});
    // For a server-fed source the handler keeps the sort order under the pipeline's user name;
    // descending by subject gives M, E, D.
    EXPECT_EQ(handler.GetSortOrder(p->userName()), QStringLiteral("fach DESC"));
    EXPECT_EQ(dqRufe(lauf, "SortierungVon", {dqZahl(h)}).toString(), QStringLiteral("fach DESC"));
    EXPECT_EQ(dqSpalte(*t, "fach"), QStringList({"M", "E", "D"}));
    dqRufe(lauf, "SetzeSortierungEx", {dqZahl(h), dqText(QStringLiteral("fach; note)"))});
    // Trimming affects the ends of the whole list, so the blank after the separator stays in the
    // message.
    EXPECT_EQ(f.nehmen(), QStringList{QStringLiteral("Sortierkriterium ungültig: fach, note)")});
    EXPECT_EQ(handler.GetSortOrder(p->userName()), QStringLiteral("fach DESC"));

    dqRufe(lauf, "SetzeFilter", {dqZahl(h), dqText(QStringLiteral("note='2'"))});
    // Although the text contains quotes, it goes to the handler as a user filter and not straight
    // to the table, unlike with a plain memory table.
    EXPECT_EQ(handler.GetUserFilter(p->userName()), QStringLiteral("note='2'"));
    EXPECT_EQ(dqSpalte(*t, "fach"), QStringList{QStringLiteral("M")});
    EXPECT_TRUE(dqRufe(lauf, "IstLeer", {dqZahl(h), dqText(QStringLiteral("unbekannt"))}).toBool());
    EXPECT_FALSE(dqRufe(lauf, "IstLeer", {dqZahl(h), dqText(QStringLiteral("fach"))}).toBool());
    // Counts the rows the filter lets through, one of three.
    EXPECT_EQ(dqRufe(lauf, "RecordCount", {dqZahl(h)}).toInt(), 1);

    // Nothing to show: no window. A field the table lacks lands in the handler's list, shown once.
    dqRufe(lauf, "JsonFehlerZeigen");
    EXPECT_TRUE(f.nehmen().isEmpty());
    // The unknown field opens no window at this point; the error waits in the handler until
    // JsonFehlerZeigen shows the list.
    dqRufe(lauf, "SetzeSortierung", {dqZahl(h), dqText(QStringLiteral("gibtsnicht"))});
    dqRufe(lauf, "JsonFehlerZeigen");
    const QStringList gezeigt = f.nehmen();
    ASSERT_EQ(gezeigt.size(), 1);
    EXPECT_TRUE(gezeigt[0].startsWith(QStringLiteral("Fehlermeldungen der dyn. Datenquellen (JSON):")));
    EXPECT_TRUE(gezeigt[0].contains(QStringLiteral("gibtsnicht")));
    handler.FehlerNachDemLaufZeigen();
    EXPECT_TRUE(f.nehmen().isEmpty()) << "the errors count as shown";
}
