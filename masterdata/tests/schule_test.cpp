// The school catalogue in its two views and the school choice over the state's list, which
// comes from ovrak-server over HTTPS; the rows land in a real school database.

#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/inifile.h"
#include "masterdata/schulauswahl.h"
#include "schultestsupport.h"
#include "signin/adminini.h"
#include "ui/auswahlausliste.h"

using schultest::ServerListen;

namespace {

// Collects the SchulNr of each row in the present order. With a filter on, recordCount counts the
// filtered rows, so the result is what the filter lets through.
QStringList schulNrSpalte(db::Dataset &t)
{
    QStringList out;
    const int i = t.fieldIndex(QStringLiteral("SchulNr"));
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.rowValue(row, i).toString();
    return out;
}

// ---------------------------------------------------------------- the school choice

class SchulAuswahlTest : public ::testing::Test
{
protected:
    // The server is started once for the whole suite and shared by its tests, and
    // TearDownTestSuite stops it. The tables it fills are shared too, which is why SetUp loads the
    // list again for each test.
    static void SetUpTestSuite() { s_server = std::make_unique<ServerListen>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->bereit()) << s_server->fehler().toStdString();
        ASSERT_TRUE(s_server->schulenLaden()) << s_server->client().FFehlerMeldungen.join("|").toStdString();
        liste = s_server->tabellen().mtblKelvSchulen;
        // Guards the tests below: a short or empty list would let the sort and filter checks pass
        // without proving much.
        ASSERT_GT(liste->recordCount(), 1000) << "the state's list holds a few thousand schools";
    }

    static std::unique_ptr<ServerListen> s_server;
    // Points into the tables of s_server and is not owned here.
    db::MemTable *liste = nullptr;
};

std::unique_ptr<ServerListen> SchulAuswahlTest::s_server;

TEST_F(SchulAuswahlTest, DialogFetchesTheListAndOrdersItByTheChosenSort)
{
    // SetUp has just filled the table. Closing it first makes sure that the rows counted below
    // come from ListeHolen.
    s_server->tabellen().mtblKelvSchulen->close();
    Tfrm_SchulAuswahl dlg(liste, false);
    ASSERT_TRUE(dlg.ListeHolen());
    EXPECT_GT(liste->recordCount(), 1000);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Schule aus Kelv-Katalog auswählen"));
    EXPECT_FALSE(dlg.btnFilterAktivieren->isEnabled());
    EXPECT_FALSE(dlg.btnFilterZuruecksetzen->isEnabled());

    struct Fall
    {
        int sortierung;
        const char *feld;
    };
    // German ordering without regard to case, so that umlauts and capitals are judged as the list
    // sorts them. A plain string comparison would report rows as wrong that are in order.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const Fall &f : {Fall{0, "SchulNr"}, Fall{1, "ABez1"}, Fall{2, "Ort"}, Fall{3, "PLZ"}}) {
        dlg.Auswahl().Sortieren(f.sortierung);
        const int i = liste->fieldIndex(QLatin1String(f.feld));
        const int nr = liste->fieldIndex(QStringLiteral("SchulNr"));
        // Compares each row with the one before it, hence the start at 1. Equal values, such as
        // many schools in one place, must be ordered by school number, which makes the order
        // unambiguous.
        for (int row = 1; row < liste->recordCount(); ++row) {
            const QString a = liste->rowValue(row - 1, i).toString();
            const QString b = liste->rowValue(row, i).toString();
            const int c = collator.compare(a, b);
            ASSERT_TRUE(c < 0 || (c == 0 && liste->rowValue(row - 1, nr).toString() <
                                                liste->rowValue(row, nr).toString()))
                << f.feld << " row " << row;
        }
    }
}

TEST_F(SchulAuswahlTest, RecordFilterByTextAndSchoolForm)
{
    TSchulAuswahlListe auswahl(liste);
    const int gymnasium = 12; // "Gymnasium", key 20
    // The school form is addressed by its position in the list. Checking the key first keeps a
    // changed list from silently testing another form.
    ASSERT_EQ(TSchulAuswahlListe::Schulformen().at(gymnasium).second, QStringLiteral("20"));

    // Sets both conditions, applies them and returns the numbers left. An index of -1 means no
    // condition on the school form. Each call replaces the conditions of the call before.
    auto gefiltert = [&](const QString &text, int form) {
        auswahl.setFilterText(text);
        auswahl.setSchulformIndex(form);
        auswahl.FilterAktivieren();
        return schulNrSpalte(*liste);
    };
    const QStringList gross = gefiltert(QStringLiteral("KELVSTADT"), -1);
    EXPECT_FALSE(gross.isEmpty());
    EXPECT_EQ(gefiltert(QStringLiteral("kelvstadt"), -1), gross);
    EXPECT_LT(gross.size(), liste->recordCount() + 1);
    // A text made of asterisks alone finds nothing, even together with a school form. An empty
    // text is different: it sets no condition, so the form alone decides further down. Asterisks
    // around a text do no harm, as "*100023*" shows.
    EXPECT_TRUE(gefiltert(QStringLiteral("***"), -1).isEmpty());
    EXPECT_TRUE(gefiltert(QStringLiteral("*"), gymnasium).isEmpty());
    EXPECT_EQ(gefiltert(QStringLiteral("*100023*"), -1), QStringList{QStringLiteral("100023")});

    const QStringList gymnasien = gefiltert(QString(), gymnasium);
    EXPECT_TRUE(gymnasien.contains(QStringLiteral("100023")));
    const int sf = liste->fieldIndex(QStringLiteral("SF"));
    for (int row = 0; row < liste->recordCount(); ++row)
        EXPECT_EQ(liste->rowValue(row, sf).toString(), QStringLiteral("20"));
    // Text and school form must both match, so the result is smaller than that of the form alone
    // and still holds 100023.
    const QStringList gymnasienInKelvstadt = gefiltert(QStringLiteral("Kelvstadt"), gymnasium);
    EXPECT_LT(gymnasienInKelvstadt.size(), gymnasien.size());
    EXPECT_TRUE(gymnasienInKelvstadt.contains(QStringLiteral("100023")));

    auswahl.FilterZuruecksetzen();
    EXPECT_TRUE(auswahl.FilterText().isEmpty());
    EXPECT_EQ(auswahl.SchulformIndex(), -1);
    EXPECT_FALSE(liste->isFiltered());
    EXPECT_FALSE(auswahl.AktivierenMoeglich());
}

TEST_F(SchulAuswahlTest, FilterButtonsFollowTheInput)
{
    Tfrm_SchulAuswahl dlg(liste, false);
    dlg.ListeHolen();
    dlg.edtFilter->setText(QStringLiteral("park"));
    EXPECT_TRUE(dlg.btnFilterAktivieren->isEnabled());
    // Applying the filter disables the button until the input changes again. Choosing a school
    // form below is such a change and enables it once more, although the first filter is still on.
    dlg.btnFilterAktivieren->click();
    EXPECT_FALSE(dlg.btnFilterAktivieren->isEnabled());
    EXPECT_TRUE(dlg.btnFilterZuruecksetzen->isEnabled());
    EXPECT_TRUE(liste->isFiltered());
    EXPECT_LT(liste->recordCount(), 1000);
    dlg.cbSchulform->setCurrentIndex(1);
    EXPECT_TRUE(dlg.btnFilterAktivieren->isEnabled());
    dlg.btnFilterZuruecksetzen->click();
    EXPECT_TRUE(dlg.edtFilter->text().isEmpty());
    // The first entry of the combo box means no school form. TSchulAuswahlListe expresses the same
    // state as index -1.
    EXPECT_EQ(dlg.cbSchulform->currentIndex(), 0);
    EXPECT_FALSE(liste->isFiltered());
    EXPECT_FALSE(dlg.btnFilterAktivieren->isEnabled());
}

TEST_F(SchulAuswahlTest, TakeOverReturnsTheCurrentSchoolOrTheMarksInTheirOrder)
{
    Tfrm_SchulAuswahl dlg(liste, false);
    dlg.ListeHolen();
    // Nothing is marked in this dialog, so taking over returns the school of the current row.
    ASSERT_TRUE(liste->locate(QStringLiteral("SchulNr"), QStringLiteral("100023")));
    dlg.btnUebernehmenClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FSchulNrListe(), QStringList{QStringLiteral("100023")});

    Tfrm_SchulAuswahl dlg2(liste, false);
    dlg2.ListeHolen();
    // The marks are set out of numerical order, and one is taken back. The result keeps the order
    // of marking, 100035 before 100023, and the removed school leaves no gap.
    ASSERT_TRUE(dlg2.Markieren(QStringLiteral("100035")));
    ASSERT_TRUE(dlg2.Markieren(QStringLiteral("100011")));
    ASSERT_TRUE(dlg2.Markieren(QStringLiteral("100023")));
    dlg2.Markieren(QStringLiteral("100011"), false);
    dlg2.GridDblClick(); // fills the list, stays open
    EXPECT_EQ(dlg2.FSchulNrListe(), (QStringList{"100035", "100023"}));
    EXPECT_TRUE(dlg2.Markierte().size() == 2);
    dlg2.btnUebernehmenClick();
    EXPECT_EQ(dlg2.FSchulNrListe(), (QStringList{"100035", "100023"}));
    // Closing clears the marks and the filter.
    EXPECT_TRUE(dlg2.Markierte().isEmpty());
    EXPECT_FALSE(liste->isFiltered());
}

TEST_F(SchulAuswahlTest, SearchBySchoolNumberFillsTheDetails)
{
    TSchulAuswahlListe auswahl(liste);
    // The search by number is tried on the list sorted by that same number.
    auswahl.Sortieren(TSchulAuswahlListe::nachSchulNr);
    ASSERT_TRUE(auswahl.SucheSchulNr(QStringLiteral("100011")));
    const TSchulAuswahlDaten &e = auswahl.Ergebnis;
    EXPECT_EQ(e.fSchulNr, QStringLiteral("100011"));
    EXPECT_EQ(e.fBez1, QStringLiteral("Städtische Grundschule am Park"));
    // Keys are text and keep their leading zero: "02" must not become 2. The street still includes
    // the house number here; the two are split when a school is inserted.
    EXPECT_EQ(e.fSchulformNr, QStringLiteral("02"));
    EXPECT_EQ(e.fStrasse, QStringLiteral("Parkstraße 3"));
    EXPECT_EQ(e.fTelNr, QStringLiteral("0231-555011"));
    EXPECT_EQ(e.fFaxNr, QStringLiteral("0231-556011"));
    EXPECT_EQ(e.fGanztags, QStringLiteral("+"));
    EXPECT_EQ(e.fTraegerArt, QStringLiteral("01"));
    EXPECT_EQ(e.fTraegerNr, QStringLiteral("900000"));

    // An unknown number leaves the list where it stood and fills from that row.
    ASSERT_TRUE(auswahl.SucheSchulNr(QStringLiteral("100023")));
    // The return value alone tells that nothing was found. Ergebnis is filled all the same, here
    // with 100023 from the search before, so a caller must check the result before using the data.
    EXPECT_FALSE(auswahl.SucheSchulNr(QStringLiteral("999999")));
    EXPECT_EQ(auswahl.Ergebnis.fSchulNr, QStringLiteral("100023"));
    EXPECT_EQ(liste->fieldByName(QStringLiteral("SchulNr"))->asString(), QStringLiteral("100023"));
}

// ---------------------------------------------------------------- the school catalogue

class SchuleTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<ServerListen>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    // Each test gets its own database and TSchule, while the state's list comes from the shared
    // server. The query has to exist before TSchule, which works on it.
    void SetUp() override
    {
        SchulDbTest::SetUp();
        ASSERT_TRUE(s_server->bereit()) << s_server->fehler().toStdString();
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(s_server->schulenLaden());
        query = std::make_unique<db::Query>(&conn);
        schule = std::make_unique<TSchule>(query.get());
        schultest::schuleEinrichten(*schule);
        schule->KelvSchulen = s_server->tabellen().mtblKelvSchulen;
        schule->Schulformen = s_server->tabellen().mtblSchulformen;
        herkunft = s_server->tabellen().mtblASDHerkunftsSchulnummern;
        // Replaces the table's content with one known row, so the test of schools outside the
        // state can pick the first row and know its name.
        herkunft->close();
        ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(
            *herkunft, R"([{"id":1,"schulnummer":1,"bezeichnung":"Schule in einem anderen Land"}])"))
            << "fields";
        schule->HerkunftsSchulnummern = herkunft;
    }

    // Takes things down in reverse order: TSchule uses the query and the query uses the
    // connection, so each goes before what it depends on.
    void TearDown() override
    {
        schule.reset();
        query.reset();
        SchulDbTest::TearDown();
    }

    // The answer to the school choice: these schools marked, then "Übernehmen"; none: "Abbrechen".
    void waehle(const QStringList &nummern, bool abbrechen = false)
    {
        // Number list and flag are captured by copy, because the answerer stays installed after
        // this function returns and runs when the dialog opens.
        ui::setModalAnswerer([nummern, abbrechen](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<Tfrm_SchulAuswahl *>(r.dialog);
            if (!dlg)
                return QDialog::Rejected;
            if (abbrechen)
                return QDialog::Rejected;
            for (const QString &nr : nummern)
                dlg->Markieren(nr);
            // The click itself ends the dialog as accepted and fills the chosen numbers, so no
            // result code is returned afterwards.
            dlg->btnUebernehmenClick();
            return QVariant();
        });
    }

    static std::unique_ptr<ServerListen> s_server;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<TSchule> schule;
    db::MemTable *herkunft = nullptr;
};

std::unique_ptr<ServerListen> SchuleTest::s_server;

TEST_P(SchuleTest, NewSchoolsOfTheStateComeFromTheChoice)
{
    struct Fall
    {
        QStringList marks;
        bool abbrechen;
        int zeilen;
    };
    // The second case runs on the rows of the first. Cancelling adds nothing, so the count stays
    // at 3 although 100047 was named.
    for (const Fall &f : {Fall{{"100011", "100023", "100035"}, false, 3}, Fall{{"100047"}, true, 3}}) {
        schule->NichtKelv = false;
        // OnBeforeEdit creates the school choice when NichtKelv is false, and OnAfterEdit removes
        // it again. The loop goes through this twice to show that it can be repeated.
        schule->OnBeforeEdit();
        ASSERT_NE(schule->Auswahl(), nullptr);
        waehle(f.marks, f.abbrechen);
        // append serves as the trigger: it opens the choice, the chosen schools are inserted as
        // rows of their own, and the appended row is dropped. That is why it reports success and
        // the query is back in Browse.
        ASSERT_TRUE(query->append());
        EXPECT_EQ(query->state(), db::DatasetState::Browse);
        EXPECT_EQ(anzahl("select count(*) from K_Schule"), f.zeilen);
        EXPECT_EQ(query->recordCount(), f.zeilen) << "the query was read again, without a row of its own";
        schule->OnAfterEdit();
        EXPECT_EQ(schule->Auswahl(), nullptr);
    }
    EXPECT_EQ(wert("select Name from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("Städtisches Gymnasium an der Mühle"));
    EXPECT_EQ(wert("select Schulnr_SIM from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("100023"));
    // The state's list gives the school form as key 20; the table stores the short form "GY" for
    // it.
    EXPECT_EQ(wert("select SchulformKrz from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("GY"));
    EXPECT_EQ(wert("select Strassenname from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("Mühlenweg"));
    EXPECT_EQ(wert("select HausNr from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("12"));
    EXPECT_EQ(wert("select Telefon from K_Schule where SchulNr=?", {"100023"}).toString(),
              QStringLiteral("0231-555023"));
}

TEST_P(SchuleTest, SchoolOutsideTheStateIsNumberedFromItsKey)
{
    // An existing row with ID 56 makes the next key predictable. The new school gets ID 57 and the
    // number 200000 + 57 = 200057.
    conn.execute(QStringLiteral("insert into K_Schule (ID, SchulNr, Name) values (56, '200056', 'Alt')"));
    schule->NichtKelv = true;
    schule->OnBeforeEdit();
    EXPECT_EQ(schule->Auswahl(), nullptr);
    // Outside the state a plain pick list takes the place of the school choice. The answerer moves
    // to the first row of the source table and accepts, which is what a user's click would do.
    ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TFrm_AuswahlAusListe *>(r.dialog);
        if (!dlg)
            return QDialog::Rejected;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Schule außerhalb Kelv auswählen"));
        herkunft->first();
        return QDialog::Accepted;
    });
    ASSERT_TRUE(query->append());
    EXPECT_EQ(anzahl("select count(*) from K_Schule"), 2);
    EXPECT_EQ(wert("select SchulNr from K_Schule where ID=57").toString(), QStringLiteral("200057"));
    EXPECT_EQ(wert("select Name from K_Schule where ID=57").toString(),
              QStringLiteral("Schule in einem anderen Land"));

    // Cancel in the pick list drops the new row.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return QDialog::Rejected; });
    // Even a cancelled append returns true. The return value does not tell whether a school was
    // added, so state and row count are checked.
    ASSERT_TRUE(query->append());
    EXPECT_EQ(query->state(), db::DatasetState::Browse);
    EXPECT_EQ(anzahl("select count(*) from K_Schule"), 2);
    schule->OnAfterEdit();
}

TEST_P(SchuleTest, MailAddressOfASchoolOfTheStateFromTheConfiguredDomain)
{
    struct Fall
    {
        const char *domain;
        const char *eingabe;
        const char *erwartet;
    };
    int nr = 100900;
    // With a domain set, an empty address is built from number and domain. An address typed in is
    // kept, and without a domain the field stays empty.
    for (const Fall &f :
         {Fall{"schule.kelv.de", "", "100900@schule.kelv.de"},
          Fall{"schule.kelv.de", "sekretariat@example.org", "sekretariat@example.org"}, Fall{"", "", ""}}) {
        schule->SchulMailDomain = QString::fromLatin1(f.domain);
        schule->NichtKelv = false;
        schule->AutoInsert = true; // a row typed in the grid, no choice
        schule->Lese_Alle_Daten();
        ASSERT_TRUE(query->append());
        // The test sets SchulNr_SIM and later finds the row by SchulNr, so saving must carry the
        // number over.
        query->fieldByName(QStringLiteral("SchulNr_SIM"))->setValue(QString::number(nr));
        query->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Testschule"));
        query->fieldByName(QStringLiteral("EMail"))->setValue(QString::fromLatin1(f.eingabe));
        ASSERT_TRUE(query->post()) << query->lastError().toStdString() << meldungen.size()
                                   << (meldungen.empty() ? std::string()
                                                         : meldungen.back().text.toStdString());
        // coalesce treats NULL and an empty text alike, since the third case only asks that no
        // address was made up.
        EXPECT_EQ(wert("select coalesce(EMail, '') from K_Schule where SchulNr=?", {QString::number(nr)})
                      .toString(),
                  QString::fromLatin1(f.erwartet));
        EXPECT_EQ(wert("select Schulnr_SIM from K_Schule where SchulNr=?", {QString::number(nr)}).toString(),
                  QString::number(nr));
        // The rows of earlier cases stay in the table, so each case needs a number of its own to
        // find its row.
        ++nr;
    }
}

TEST_P(SchuleTest, InsertCutsTheNameAndLeavesEmptyValuesOut)
{
    TSchulAuswahlDaten d;
    d.fSchulNr = QStringLiteral("100777");
    // The parts are joined with blanks to 60 + 1 + 30 + 1 + 30 = 122 characters and cut to 100.
    // All of A and B and 8 of the C remain. The short name is cut from 50 to 40.
    d.fBez1 = QString(60, QLatin1Char('A'));
    d.fBez2 = QString(30, QLatin1Char('B'));
    d.fBez3 = QString(30, QLatin1Char('C'));
    d.fKurzBez = QString(50, QLatin1Char('K'));
    d.fStrasse = QStringLiteral("Am Markt 12a");
    // A single dash counts as no number and is stored as NULL. The same goes for a school form key
    // without an entry: the school is inserted, with its short form left NULL.
    d.fTelNr = QStringLiteral("-");
    d.fSchulformNr = QStringLiteral("77"); // no such school form
    ASSERT_TRUE(schule->SchuleEinfuegen(d, true));
    EXPECT_EQ(wert("select Name from K_Schule where SchulNr='100777'").toString(),
              (QString(60, 'A') + ' ' + QString(30, 'B') + ' ' + QString(30, 'C')).left(100));
    EXPECT_EQ(wert("select KurzBez from K_Schule where SchulNr='100777'").toString(), QString(40, 'K'));
    EXPECT_TRUE(wert("select Telefon from K_Schule where SchulNr='100777'").isNull());
    EXPECT_TRUE(wert("select SchulformKrz from K_Schule where SchulNr='100777'").isNull());
    EXPECT_EQ(wert("select HausNr from K_Schule where SchulNr='100777'").toString(), QStringLiteral("12a"));
}

TEST_P(SchuleTest, NewValueInsertsOnlyTheFirstChosenSchool)
{
    schule->Lese_Alle_Daten();
    // Two schools are marked, but NeuerWert gives back one value. It takes the first mark, and the
    // second school must not reach the table either.
    waehle({"100011", "100023"});
    EXPECT_EQ(schule->NeuerWert(), QStringLiteral("100011"));
    EXPECT_FALSE(schule->AutoInsert);
    EXPECT_EQ(anzahl("select count(*) from K_Schule"), 1);
    EXPECT_EQ(query->recordCount(), 1);
    waehle({}, true);
    // A cancelled choice returns an empty text and leaves the row of the first call alone.
    EXPECT_EQ(schule->NeuerWert(), QString());
    EXPECT_EQ(anzahl("select count(*) from K_Schule"), 1);
}

// Another client takes the next key between reading it and the insert.
class SchuleMitNebenbuhler : public TSchule
{
public:
    using TSchule::TSchule;
    // Has to be set before inserting while kollisionen is above zero. The connection belongs to
    // the test and must outlive this object.
    db::Connection *anderer = nullptr;
    int kollisionen = 1;

protected:
    // Takes the key as usual, lets the other client insert a row with it, and then returns the key
    // that is now in use. The insert that follows must therefore hit a duplicate. For ID 57 the
    // rival row gets the number 100957, which keeps it apart from the school being inserted.
    qint64 NeueSchulID() override
    {
        const qint64 id = TSchule::NeueSchulID();
        if (kollisionen-- > 0)
            anderer->execute(QStringLiteral("insert into K_Schule (ID, SchulNr, Name) values (?, ?, ?)"),
                             {id, QStringLiteral("100%1").arg(900 + id), QStringLiteral("Nebenbuhler")});
        return id;
    }
};

TEST_P(SchuleTest, DuplicateKeyTakesAFreshKeyOnce)
{
    db::Connection anderer;
    ASSERT_TRUE(zweiterClient(anderer));
    struct Fall
    {
        int kollisionen;
        bool ok;
    };
    int nr = 100500;
    // One collision is overcome by a second key. With two, the second key is taken as well and the
    // insert gives up, so there is no third attempt. A message appears in the failing case and not
    // in the other.
    for (const Fall &f : {Fall{1, true}, Fall{2, false}}) {
        // A new object for each case starts with its own collision counter and needs the same
        // setup as the fixture's TSchule.
        SchuleMitNebenbuhler o(query.get());
        schultest::schuleEinrichten(o);
        o.anderer = &anderer;
        o.kollisionen = f.kollisionen;
        TSchulAuswahlDaten d;
        d.fSchulNr = QString::number(nr++);
        d.fBez1 = QStringLiteral("Schule");
        meldungen.clear();
        EXPECT_EQ(o.SchuleEinfuegen(d, true), f.ok);
        EXPECT_EQ(anzahl("select count(*) from K_Schule where SchulNr=?", {d.fSchulNr}), f.ok ? 1 : 0);
        EXPECT_EQ(meldungen.empty(), f.ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, SchuleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

TEST(SchulMailDomain, ReadFromTheAdministratorIni)
{
    QTemporaryDir dir;
    {
        // The file is saved and the object gone before the reader opens it, so the value is really
        // read from disk.
        util::IniFile ini(dir.filePath("Admin.ini"));
        // The blank and the "@" in front are there on purpose. The reader must remove both,
        // because the mail address is put together with an "@" of its own.
        ini.writeString(QStringLiteral("EMail"), QStringLiteral("SchulMailDomain"),
                        QStringLiteral(" @schule.kelv.de"));
        ASSERT_TRUE(ini.save());
    }
    TAdminIniReader reader;
    // Before Connect names a folder there is no domain, and the reader answers with an empty text.
    EXPECT_TRUE(reader.SchulMailDomain().isEmpty());
    reader.Connect(dir.path());
    EXPECT_EQ(reader.SchulMailDomain(), QStringLiteral("schule.kelv.de"));
}

} // namespace
