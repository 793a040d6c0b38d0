/*
 * Checks that the graph of student objects gets the right tables, links and owners, that its
 * objects touch the rows of the right student, and that parser and rule buffer live from program
 * start to program end. Apart from the first test, the tests run on SchuelerTest, whose SetUp
 * fills a small school and creates the graph, so AktSchueler is ready in the body. They change
 * rows by SQL, open the list with listeAuf, work through an object's query and read the tables
 * back. An open query keeps the rows it has read, so raw changes mostly precede listeAuf.
 */
#include "core/db/field.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/variant.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelertelefon.h"
#include "students/tests/schuelertestsupport.h"

using namespace schuelertest;

TEST(SchuelerProgramm, OneParserOnTheRestrictedRegistryAndTheRuleBufferLiveUntilProgramEnd)
{
    SchuelerProgrammStart();
    formula::TExParser *parser = SchuelerParser();
    ASSERT_NE(parser, nullptr);
    ASSERT_NE(parser->RegFuncs(), nullptr);
    EXPECT_EQ(parser->RegFuncs()->profile(), formula::TEPRegFuncs::Profile::Restricted);
    EXPECT_EQ(parser->RegFuncs()->RegClasses(), nullptr);
    // %0 takes the first value of the list given to F: 4 > 3 holds, so the result is 1.
    parser->SetExpr(QStringLiteral("IIF(%0 > 3, 1, 0)"));
    EXPECT_EQ(parser->F({formula::Variant(qint32(4))}).toInt(), 1);
    // The entry is a marker: a second start that made the buffer anew would lose it, and the size
    // below would be 0 instead of 1.
    Regelpuffer() << QStringLiteral("Regel");
    SchuelerProgrammStart(); // once only
    EXPECT_EQ(SchuelerParser(), parser);
    EXPECT_EQ(Regelpuffer().size(), 1);
    // From here on the local parser pointer must not be used; the checks ask the global accessors
    // again.
    SchuelerProgrammEnde();
    EXPECT_EQ(SchuelerParser(), nullptr);
    EXPECT_TRUE(Regelpuffer().isEmpty());
    EXPECT_EQ(AktSchueler, nullptr);
    EXPECT_TRUE(SchuelerStandardBeschreibung().isEmpty());
}

namespace {

// A registered class for one kind, with the wiring of its object.
class ProbeVermerk : public TSchuelerAbhaengigeDaten
{
public:
    using TSchuelerAbhaengigeDaten::TSchuelerAbhaengigeDaten;
    // Set by the wiring function of the registration further down; it stays null if that function
    // never ran.
    TSchuelerAbhaengigeDaten *verbunden = nullptr;
};

} // namespace

// Adds nothing to SchuelerTest but a suite name of its own, to which the database kinds are bound
// at the end.
class SchuelerGraph : public SchuelerTest
{
};

TEST_P(SchuelerGraph, TheGraphHasItsTablesLinksOwnersAndNoExaminationObjectsUntilRegistered)
{
    const struct
    {
        // pflicht lists the required fields separated by "|". besitzer is empty for no owner,
        // "Schueler" for AktSchueler, or the key of another object in the graph.
        const char *art, *tabelle, *link, *pflicht, *besitzer;
    } faelle[] = {
        {"Merkmale", "SchuelerMerkmale", "Schueler_ID", "Kurztext", "Schueler"},
        {"ErzieherAdresse", "SchuelerErzAdr", "Schueler_ID", "Name1|Name2", "Schueler"},
        {"TelefonNr", "SchuelerTelefone", "Schueler_ID", "Telefonnummer", "Schueler"},
        {"LernplattformDaten", "SchuelerLernplattform", "SchuelerID", "", ""},
        {"SprachpruefungenHSU", "SchuelerSprachpruefungen", "Schueler_ID", "Sprache", "Schueler"},
        {"Leistungen", "SchuelerLeistungsdaten", "Abschnitt_ID", "Fach_ID", "LernAbschnitt"},
        {"Foerdermassnahmen", "SchuelerFoerderempfehlungen", "Abschnitt_ID", "", "LernAbschnitt"},
        {"LernAbschnitt", "SchuelerLernabschnittsdaten", "Schueler_ID", "", "Schueler"},
    };
    const TSchuelerObjektGraph &g = SchuelerObjekte();
    for (const auto &f : faelle) {
        TSchuelerAbhaengigeDaten *o = g.value(QString::fromLatin1(f.art));
        ASSERT_NE(o, nullptr) << f.art;
        EXPECT_EQ(o->Tabellenname(), QString::fromLatin1(f.tabelle)) << f.art;
        EXPECT_EQ(o->LinkFeld, QString::fromLatin1(f.link)) << f.art;
        EXPECT_EQ(o->RequiredFields, QString::fromLatin1(f.pflicht)) << f.art;
        const QString besitzer = QString::fromLatin1(f.besitzer);
        // Ownership can be two levels deep: the Parent of "Leistungen" is the object
        // "LernAbschnitt", whose own Parent is AktSchueler.
        if (besitzer.isEmpty())
            EXPECT_EQ(o->Parent, nullptr) << f.art;
        else if (besitzer == u"Schueler")
            EXPECT_EQ(o->Parent, AktSchueler) << f.art;
        else
            EXPECT_EQ(o->Parent, g.value(besitzer)) << f.art;
    }
    EXPECT_NE(dynamic_cast<TSchuelerTelefon *>(g.value(QStringLiteral("TelefonNr"))), nullptr);
    EXPECT_EQ(AktSchueler->TelefonNr, g.value(QStringLiteral("TelefonNr")));
    // Asks contains and not value, since a null entry under such a key would look the same as no
    // entry.
    for (const char *art : {"FHR", "FHRFaecher", "Abitur", "AbiFaecher", "BKAbschluss", "BKFaecher", "ZP10"})
        EXPECT_FALSE(g.contains(QString::fromLatin1(art))) << art;
    EXPECT_EQ(AktSchueler->Abitur, nullptr);
    EXPECT_EQ(AktSchueler->Tabellenname(), QStringLiteral("Schueler"));

    // A registered class is made for its kind and wired once the graph stands.
    const TSchuelerObjektArt *vorher = SchuelerObjektArt(QStringLiteral("Vermerk"));
    // A copy by value, because registering the same kind again may change what the pointer refers
    // to. Without an earlier registration an empty entry is kept.
    const TSchuelerObjektArt gesichert = vorher ? *vorher : TSchuelerObjektArt{};
    SchuelerObjektRegistrieren(QStringLiteral("Vermerk"),
                               {[](db::Query *q) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
                                    return std::make_unique<ProbeVermerk>(q);
                                },
                                [](TSchuelerAbhaengigeDaten &o, const TSchuelerObjektGraph &graph) {
                                    // The cast holds because the maker of this same registration
                                    // created the object. The wiring gets the whole graph, so it
                                    // can look up LernAbschnitt whichever of the two was made
                                    // first.
                                    static_cast<ProbeVermerk &>(o).verbunden =
                                        graph.value(QStringLiteral("LernAbschnitt"));
                                },
                                {}});
    // The fixture has already built a graph; only a new build picks up the changed registration,
    // so AktSchueler is read again after it.
    SchuelerObjekteErzeugen();
    auto *probe = dynamic_cast<ProbeVermerk *>(AktSchueler->Vermerk);
    // Put back before the first ASSERT, which would leave the test on failure and keep the probe
    // class registered for later tests.
    SchuelerObjektRegistrieren(QStringLiteral("Vermerk"), gesichert);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->verbunden, AktSchueler->LernAbschnitt);
    EXPECT_EQ(probe->Parent, AktSchueler);
}

TEST_P(SchuelerGraph, NewRowsGetTheLoadedOwnerAndTheirInitValues)
{
    listeAuf(1);
    // Making the details visible comes before the query is used; the check for an active query
    // below relies on it.
    AktSchueler->setSichtbareDetails({sdLaufbahninfo});
    TSchuelerAbhaengigeDaten *hsu = AktSchueler->SprachpruefungenHSU;
    db::Query *q = hsu->Datenquelle();
    ASSERT_TRUE(q->isActive()) << q->lastError().toStdString();
    ASSERT_TRUE(q->append());
    // Only the language is set by hand. The owner and the two flags read back below have to come
    // from the object.
    q->fieldByName(QStringLiteral("Sprache"))->setValue(QStringLiteral("TR"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("SELECT Schueler_ID, IstHSUPruefung, "
                       "KannBelegungAlsFortgefuehrteSpracheErlauben FROM SchuelerSprachpruefungen"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
    EXPECT_EQ(rs.rows[0][1].toInt(), 1);
    EXPECT_EQ(rs.rows[0][2].toInt(), 0);

    // A link value the caller set stays; an init value that is no number writes 0.
    hsu->InitVals = QStringLiteral("x;0");
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Sprache"))->setValue(QStringLiteral("PL"));
    // The list still stands on student 1, so an owner filled in without looking at the field would
    // turn this 2 into 1.
    q->fieldByName(QStringLiteral("Schueler_ID"))->setValue(2);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Both rules in one count: a row moved to student 1, or one with the flag left at 1, gives 0.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerSprachpruefungen WHERE Schueler_ID=2 AND "
                                    "IstHSUPruefung=0")),
              1);
}

TEST_P(SchuelerGraph, AlleDesSchuelersLoeschenDeletesTheRowsOfTheGivenStudent)
{
    exec("INSERT INTO SchuelerMerkmale (ID, Schueler_ID, Kurztext) VALUES (1, 1, 'A'), (2, 2, 'B')");
    listeAuf(1);
    // The list stands on student 1 while 2 is passed, so the deletion must follow the argument and
    // not the shown student.
    ASSERT_TRUE(AktSchueler->Merkmale->AlleDesSchuelersLoeschen(2));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerMerkmale WHERE Schueler_ID=2")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerMerkmale WHERE Schueler_ID=1")), 1);
}

TEST_P(SchuelerGraph, PhoneRowsAreFilledFromTheStudentAndAChangedRowOffersItsNumberToTheStudent)
{
    exec("UPDATE Schueler SET Telefon='0171 555', Fax='0251 9' WHERE ID=2");
    // Must be set before the list is opened, because the phone rows are made when the student is
    // shown. SetUp creates the settings anew, so the value does not reach the next test.
    TessilSettings->FTelNrErgaenzen = true;
    listeAuf(2);
    AktSchueler->setSichtbareDetails({sdErzAdressen});
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("SELECT TelefonArt_ID, Telefonnummer FROM SchuelerTelefone WHERE "
                                     "Schueler_ID=2 ORDER BY TelefonArt_ID"),
                      rs));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toInt(), 2); // Mobilnummer
    EXPECT_EQ(rs.rows[0][1].toString(), u"0171 555");
    EXPECT_EQ(rs.rows[1][0].toInt(), 3); // Fax-Nummer

    // Same digits as the student's fax: the changed number goes into the fax field on Yes.
    antworten = {{QStringLiteral("Soll die geänderte Nummer auch bei den Stammdaten"), Ja}};
    db::Query *tel = AktSchueler->TelefonNr->Datenquelle();
    // The fax row holds "0251 9", equal to the student's Fax and unlike Telefon "0171 555". So the
    // new number goes to Fax alone.
    ASSERT_TRUE(tel->locate(QStringLiteral("TelefonArt_ID"), 3));
    ASSERT_TRUE(tel->edit());
    tel->fieldByName(QStringLiteral("Telefonnummer"))->setValue(QStringLiteral("0251 77"));
    ASSERT_TRUE(tel->post()) << tel->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT Fax FROM Schueler WHERE ID=2")).toString(), u"0251 77");
    EXPECT_EQ(wert(QStringLiteral("SELECT Telefon FROM Schueler WHERE ID=2")).toString(), u"0171 555");
    EXPECT_FALSE(AktSchueler->Automatic);

    // Rows made from a student's phone without a fax ask nothing and leave the fax empty.
    exec("UPDATE Schueler SET Telefon='0171 666', Fax=NULL WHERE ID=1");
    // Drops the question asked for student 2, so the check below sees just what showing student 1
    // causes.
    gefragt.clear();
    // Yes stays the prepared answer on purpose: if the question did come, the fax would be written
    // and the NULL check would fail too.
    antworten = {{QStringLiteral("Soll die geänderte Nummer auch bei den Stammdaten"), Ja}};
    listeAuf(1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Schueler_ID=1")), 1);
    EXPECT_TRUE(wert(QStringLiteral("SELECT Fax FROM Schueler WHERE ID=1")).isNull());
    EXPECT_FALSE(gefragt.contains(QStringLiteral("Soll die geänderte Nummer auch bei den Stammdaten "
                                                 "aktualisiert werden?")));
    EXPECT_FALSE(AktSchueler->Automatic);

    // A locked student only shows: no rows are made for it.
    exec("UPDATE Schueler SET Telefon='0251 1' WHERE ID=4");
    // Student 4 has a phone number and the filling is still switched on, so the lock alone keeps
    // the row from being made.
    listeAuf(4);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Schueler_ID=4")), 0);
    EXPECT_FALSE(
        gefragt.contains(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt")));
}

// Rows a group run removed behind the card (remarks, features, the photo flag): showing the same
// student again keeps the open queries, the renewed display reads them anew.
TEST_P(SchuelerGraph, TheRenewedDisplayReadsTheRowsOfTheSameStudentAgain)
{
    // The row of student 2 is there so that a count of 1 also shows the query is limited to
    // student 1.
    exec("INSERT INTO SchuelerMerkmale (ID, Schueler_ID, Kurztext) VALUES (11, 1, 'A'), (12, 2, 'B')");
    exec("INSERT INTO SchuelerVermerke (ID, Schueler_ID, Bemerkung) VALUES (21, 1, 'V')");
    exec("UPDATE Schueler SET FotoVorhanden='+' WHERE ID=1");
    listeAuf(1);
    AktSchueler->setSichtbareDetails({sdIndivIDual2, sdVermerke});
    db::Query *merkmale = AktSchueler->Merkmale->Datenquelle();
    db::Query *vermerke = AktSchueler->Vermerk->Datenquelle();
    ASSERT_EQ(merkmale->recordCount(), 1);
    ASSERT_EQ(vermerke->recordCount(), 1);
    // These statements bypass the open queries, which therefore go on holding the deleted rows.
    exec("DELETE FROM SchuelerMerkmale WHERE Schueler_ID=1");
    exec("DELETE FROM SchuelerVermerke WHERE Schueler_ID=1");
    exec("UPDATE Schueler SET FotoVorhanden='-' WHERE ID=1");
    AktSchueler->WeitereDatenZeigen(1);
    EXPECT_EQ(vermerke->recordCount(), 1); // still the rows as first read
    AktSchueler->AnzeigeErneuern();
    EXPECT_EQ(merkmale->recordCount(), 0);
    EXPECT_EQ(vermerke->recordCount(), 0);
    // The list row itself is read again as well, and the list must still stand on the same student
    // afterwards.
    EXPECT_EQ(F("FotoVorhanden")->asString(), u"-");
    EXPECT_EQ(F("ID")->asInteger(), 1);
    EXPECT_EQ(AktSchueler->ID, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SchuelerGraph, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
