// The personal data of "Individualdaten I" and "II" on a real school database: a value typed or
// chosen in each input is stored in its column and shown again after a visit to another student.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/weiteredaten.h"
#include "mainwindow/schuelerkartei.h"
#include "students/tests/schuelertestsupport.h"

using namespace mainwindow;

namespace {

// Builds a primary school with small catalogues, the REST tables and a visible student card
// showing student 1. The tests drive the card's inputs by key presses, post the student list and
// read the column back by SQL, so the whole way from widget to database is covered.
class WeitereDaten : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        // QSettings::setPath does not reach QSettings objects that already exist, so the registry
        // is closed and redirected before the base class and the card can use it.
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone; without this
        // check the code below would go on with a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // a primary school shows every box of these pages
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Bezeichnung1, AnzahlAbschnitte, "
             "Schuljahresabschnitts_ID) VALUES (1, '123456', 'G', 'Grundschule', 2, 1)");
        // the primary school's grade level (its list holds only those)
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES (2, '04', "
             "'04', "
             "'Pr')");
        exec("INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'evangelisch'), (2, 'katholisch')");
        exec("INSERT INTO K_Sportbefreiung (ID, Bezeichnung) VALUES (1, 'ganzjährig')");
        exec("INSERT INTO K_Haltestelle (ID, Bezeichnung) VALUES (1, 'Bahnhof')");
        exec("INSERT INTO K_Kindergarten (ID, Bezeichnung) VALUES (1, 'Sonnenschein')");
        // Opened after the inserts above, so that the pick lists find their rows.
        for (TDMQuery *q :
             {dm->qryKonfession, dm->qrySpOrtbefreiung, dm->qryHaltesTelle, dm->qryKindergarten})
            ASSERT_TRUE(q->open()) << q->objectName().toStdString() << q->lastError().toStdString();
        // DM_REST has to exist before its tables are filled. The rows are given by position, so
        // their values must keep the field order of the table.
        rest::CreateDM_REST();
        ASSERT_TRUE(
            rest::DM_REST->mtblStaat->loadRows({{1, QStringLiteral("000"), QStringLiteral("Deutschland"),
                                                 QStringLiteral("deutsch"), QString(), 0, 0},
                                                {2, QStringLiteral("129"), QStringLiteral("Niederlande"),
                                                 QStringLiteral("niederländisch"), QString(), 0, 0}}));
        ASSERT_TRUE(rest::DM_REST->mtblVerkehrssprachen->loadRows(
            {{1, QStringLiteral("deu"), QStringLiteral("Deutsch"), QStringLiteral("de"), 0, 0},
             {2, QStringLiteral("nld"), QStringLiteral("Niederländisch"), QStringLiteral("nl"), 0, 0}}));
        ASSERT_TRUE(rest::DM_REST->mtblEinschulungsart->loadRows(
            {{1, QStringLiteral("01"), QStringLiteral("fristgerecht")},
             {2, QStringLiteral("02"), QStringLiteral("vorzeitig")}}));
        // Makes a one-row catalogue whose code serves as both schluessel and kuerzel: for "G" and
        // "Gymnasium" the list shows the text and the student's column receives "G".
        const auto katalog = [](db::MemTable *t, const char *kuerzel, const char *text) {
            // bezeichner, idHistorie, id, schluessel, kuerzel, text, gueltigVon, gueltigBis
            return t->loadRows({{QString(), 0, 1, QString::fromLatin1(kuerzel), QString::fromLatin1(kuerzel),
                                 QString::fromUtf8(text), 0, 0}});
        };
        ASSERT_TRUE(katalog(rest::DM_REST->mtblASDUebergangsempfehlungJg5, "G", "Gymnasium"));
        ASSERT_TRUE(katalog(rest::DM_REST->mtblASDDauerKindergartenbesuch, "3", "drei Jahre"));
        ASSERT_TRUE(rest::DM_REST->mtblASDErsteSchulformSI->loadRows(
            {{QStringLiteral("GY"), QStringLiteral("Gymnasium"), QStringLiteral("GY")}}));
        // The school object works on the EigeneSchule row inserted above and is read before the
        // student objects and the card are made.
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0");
        ASSERT_TRUE(dm->qryEigeneSchule_Jahrgaenge->open());
        // Rights 11 and 12 together make the inputs writable; with one of them missing the typing
        // tests would meet read-only fields.
        umgebung.Darf = [](int recht) { return recht == 11 || recht == 12; };
        // The card comes last, when queries, REST tables, school and student objects are ready,
        // and it must be shown because the tests check isVisible() and send keys.
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(1000, 700);
        karte->Einrichten(umgebung);
        karte->show();
        zeige(1);
    }
    void TearDown() override
    {
        // The card goes first, while the data modules and objects it was set up on still exist;
        // the base class, which set up the database, is closed last.
        karte.reset();
        rest::FreeDM_REST();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }
    // Moves the student list to the given ID and lets the card follow. Pending events are handled
    // before returning, so a test can look at the inputs straight away.
    void zeige(qint64 id)
    {
        listeAuf(id);
        karte->SchuelerNameZeigen();
        QApplication::processEvents();
    }
    void oeffne(const char *seite)
    {
        karte->Kartei->setCurrentWidget(karte->Seite(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }
    // Finds an input of the card by object name and widget type; the result is null if either does
    // not match, which is why the tests assert it before use.
    template <class W> W *control(const char *name)
    {
        return karte->findChild<W *>(QString::fromLatin1(name));
    }

    // A member rather than a local of SetUp: the folder is deleted with the object and has to last
    // until TearDown has finished.
    QTemporaryDir regDir;
    // Kept in the fixture so that a test can change the rights and set up a new card with them.
    TKarteiUmgebung umgebung;
    std::unique_ptr<TSchuelerKartei> karte;
};

// Steps through a pick list with the arrow keys, as a user does, until the text is shown.
bool waehle(QComboBox *c, const QString &text)
{
    // Home goes to the first entry, then Down is pressed until the text fits. For the third of
    // three entries that makes two presses. A text that is not in the list ends the loop after
    // count() presses and gives false.
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    for (int i = 0; i < c->count() && c->currentText() != text; ++i)
        QTest::keyClick(c, Qt::Key_Down);
    return c->currentText() == text;
}

// Runs one table row after another on student 1 of the same database. The values of earlier rows
// stay stored, so a row must not depend on an untouched record.
TEST_P(WeitereDaten, EachInputIsStoredInItsColumnAndShownAgain)
{
    // Decides how the value is entered and checked: typed into a line edit, picked from a combo
    // box, or a check box switched with the space bar.
    enum Art { Text, Liste, Haken };
    // eingabe is what the user enters or picks and stays empty for check boxes; gespeichert is
    // what the database must hold afterwards, which is often a key or another date format.
    struct Fall
    {
        const char *seite, *control;
        Art art;
        const char *eingabe, *spalte, *gespeichert;
    };
    // Shown and stored values differ on purpose: "Niederlande" is stored as "129" from mtblStaat,
    // "katholisch" as ID 2 from K_Religion, and grade level "04" as ID 2 from
    // EigeneSchule_Jahrgaenge. A new list row needs its catalogue entry in SetUp.
    const Fall faelle[] = {
        {"tsIndivIDual", "edZusatz", Text, "Anna Maria", "Zusatz", "Anna Maria"},
        {"tsIndivIDual", "edGeburtsdatum", Text, "03.04.2013", "Geburtsdatum", "2013-04-03"},
        {"tsIndivIDual", "edGeburtsort", Text, "Telgte", "Geburtsort", "Telgte"},
        {"tsIndivIDual", "edGeburtsname", Text, "Meier", "Geburtsname", "Meier"},
        {"tsIndivIDual", "lcbxGeschlecht", Liste, "divers", "Geschlecht", "5"},
        {"tsIndivIDual", "lcbxStaat", Liste, "Deutschland", "StaatKrz", "000"},
        {"tsIndivIDual", "lcbxStaat2", Liste, "Niederlande", "StaatKrz2", "129"},
        {"tsIndivIDual", "lcbxReligion", Liste, "katholisch", "Religion_ID", "2"},
        {"tsIndivIDual", "edReligionAbmeldung", Text, "01.02.2026", "Religionsabmeldung", "2026-02-01"},
        {"tsIndivIDual", "edReligionAnmeldung", Text, "1.3.2026", "Religionsanmeldung", "2026-03-01"},
        {"tsIndivIDual", "chbxKonfDruck", Haken, "", "KonfDruck", "+"},
        {"tsIndivIDual", "edAufnahmedatum", Text, "01.08.2025", "Aufnahmedatum", "2025-08-01"},
        {"tsIndivIDual", "edBeginnBildungsgang", Text, "02.08.2025", "BeginnBildungsgang", "2025-08-02"},
        {"tsIndivIDual", "lcbxSportbefreiung", Liste, "ganzjährig", "Sportbefreiung_ID", "1"},
        {"tsIndivIDual", "lcbxHaltestelle", Liste, "Bahnhof", "Haltestelle_ID", "1"},
        {"tsIndivIDual", "chbxSchulpflicht", Haken, "", "SchulpflichtErf", "+"},
        {"tsIndivIDual", "chbxAussiedler", Haken, "", "Aussiedler", "+"},
        {"tsIndivIDual", "chbxBafoeg", Haken, "", "Bafoeg", "+"},
        {"tsIndivIDual", "chbxMasernImpfnachweis", Haken, "", "MasernImpfnachweis", "+"},
        {"tsIndivIDual2", "lcbxGeburtsland", Liste, "Niederlande", "GeburtslandSchueler", "129"},
        {"tsIndivIDual2", "lcbxGeburtslandMutter", Liste, "Niederlande", "GeburtslandMutter", "129"},
        {"tsIndivIDual2", "lcbxGeburtslandVater", Liste, "Deutschland", "GeburtslandVater", "000"},
        {"tsIndivIDual2", "edJahrZuzug", Text, "2019", "JahrZuzug", "2019"},
        {"tsIndivIDual2", "lcbxVerkehrssprache", Liste, "Niederländisch", "VerkehrsspracheFamilie", "nld"},
        {"tsIndivIDual2", "cbxMigrationshintergrund", Liste, "Ja", "Migrationshintergrund", "+"},
        {"tsIndivIDual2", "lcbxDauerKindergarten", Liste, "drei Jahre", "DauerKindergartenbesuch", "3"},
        {"tsIndivIDual2", "lcbxKindergarten", Liste, "Sonnenschein", "Kindergarten_ID", "1"},
        {"tsIndivIDual2", "chbxVerpflichtungSprachfoerderkurs", Haken, "", "VerpflichtungSprachfoerderkurs",
         "+"},
        {"tsIndivIDual2", "chbxTeilnahmeSprachfoerderkurs", Haken, "", "TeilnahmeSprachfoerderkurs", "+"},
        {"tsIndivIDual2", "cbxEinschulungsartASD", Liste, "vorzeitig", "EinschulungsartASD", "02"},
        {"tsIndivIDual2", "edEinschulungsjahr", Text, "2019", "Einschulungsjahr", "2019"},
        {"tsIndivIDual2", "lucbxUebergangsempfehlungJG5", Liste, "Gymnasium", "Uebergangsempfehlung_JG5",
         "G"},
        {"tsIndivIDual2", "edEPJahre", Liste, "3", "EPJahre", "3"},
        {"tsIndivIDual2", "edJahrWechselSI", Text, "2023", "JahrWechsel_SI", "2023"},
        {"tsIndivIDual2", "lcbxErsteSchulformSI", Liste, "Gymnasium", "ErsteSchulform_SI", "GY"},
        {"tsIndivIDual2", "edJahrWechselSII", Text, "2029", "JahrWechsel_SII", "2029"},
        {"tsIndivIDual2", "chbxSchulbuchgeldBefreit", Haken, "", "SchulbuchgeldBefreit", "+"},
        {"tsSchulbesuch", "edLSSchulEntlassDatum", Text, "15.07.2022", "LSSchulEntlassDatum", "2022-07-15"},
        {"tsSchulbesuch", "edLSBemerkung", Text, "Umzug", "LSBemerkung", "Umzug"},
        {"tsSchulbesuch", "edEntlassdatum", Text, "30.06.2026", "Entlassdatum", "2026-06-30"},
        {"tsSchulbesuch", "lcbxEntlassjahrgang", Liste, "04", "Entlassjahrgang_ID", "2"},
        {"tsSchulbesuch", "edSchulwechseldatum", Text, "01.08.2026", "Schulwechseldatum", "2026-08-01"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.control);
        zeige(1);
        // The page has to be the current one, otherwise the input is not visible and cannot take
        // the focus.
        oeffne(f.seite);
        const QString eingabe = QString::fromUtf8(f.eingabe);
        if (f.art == Text) {
            auto *e = control<QLineEdit>(f.control);
            ASSERT_TRUE(e);
            ASSERT_TRUE(e->isVisible());
            e->setFocus();
            // With the old content selected, the first key replaces it; otherwise the new text
            // would be added to the stored one.
            e->selectAll();
            QTest::keyClicks(e, eingabe);
            QTest::keyClick(e, Qt::Key_Return);
        } else if (f.art == Liste) {
            auto *c = control<QComboBox>(f.control);
            ASSERT_TRUE(c);
            ASSERT_TRUE(c->isVisible());
            ASSERT_TRUE(waehle(c, eingabe));
        } else {
            auto *c = control<QCheckBox>(f.control);
            ASSERT_TRUE(c);
            ASSERT_TRUE(c->isVisible());
            c->setFocus();
            // Space toggles the box, so the expected "+" requires that it is not yet checked for
            // student 1.
            QTest::keyClick(c, Qt::Key_Space);
        }
        // The input changes the record of the list; post() writes it, and the select below then
        // reads the database and not the edited record.
        ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
        const QString sql =
            QStringLiteral("select %1 from Schueler where ID=1").arg(QString::fromLatin1(f.spalte));
        // Ten characters keep the date and drop a time that may follow it: "2013-04-03 00:00:00"
        // becomes "2013-04-03". Expected values may therefore not be longer than ten characters;
        // "Anna Maria" just fits.
        EXPECT_EQ(wert(sql).toString().left(10), QString::fromLatin1(f.gespeichert));

        // another student and back: the input shows the stored value
        zeige(2);
        // The detour over student 2 makes the card load the input anew, so the check does not
        // merely see the text that was typed.
        zeige(1);
        // Text is compared with the field's own display form, since the typed form may differ from
        // it, as with "1.3.2026"; lists and boxes are compared with what was chosen.
        if (f.art == Text)
            EXPECT_EQ(control<QLineEdit>(f.control)->text(), F(f.spalte)->displayText());
        else if (f.art == Liste)
            EXPECT_EQ(control<QComboBox>(f.control)->currentText(), eingabe);
        else
            EXPECT_TRUE(control<QCheckBox>(f.control)->isChecked());
    }
}

// Follows the order a user has to keep: reason, then leaving grade level, then the qualification,
// whose list depends on that grade level.
TEST_P(WeitereDaten, LeavingReasonAndQualificationOfTheLeavingGradeLevel)
{
    // The fourth value names the grade levels of a qualification between hyphens. "04" occurs in
    // "-04-05-06-" but not in "-09-10-", so OA is offered for it and HA is not.
    ASSERT_TRUE(rest::DM_REST->mtblASDAbgangsartenES->loadRows(
        {{QStringLiteral("HA"), QStringLiteral("Hauptschulabschluss"), QString(), QStringLiteral("-09-10-"),
          QString(), 1},
         {QStringLiteral("OA"), QStringLiteral("ohne Abschluss"), QString(), QStringLiteral("-04-05-06-"),
          QString(), 2}}));
    oeffne("tsSchulbesuch");
    auto *seite = karte->findChild<TEntlassungInhalt *>();
    ASSERT_TRUE(seite);
    // the reasons of the catalogue when the list opens
    exec("INSERT INTO K_EntlassGrund (ID, Bezeichnung, Sortierung) VALUES (1, 'Umzug', 1), (2, 'Wechsel', 2)");
    seite->cbxEntlassBem->showPopup();
    EXPECT_EQ(seite->cbxEntlassBem->count(), 2);
    seite->cbxEntlassBem->hidePopup();
    // typed reason
    seite->cbxEntlassBem->setFocus();
    seite->cbxEntlassBem->lineEdit()->selectAll();
    QTest::keyClicks(seite->cbxEntlassBem->lineEdit(), QStringLiteral("Umzug"));
    QTest::keyClick(seite->cbxEntlassBem->lineEdit(), Qt::Key_Return);
    // the qualifications need the leaving grade level first
    EXPECT_FALSE(seite->AbschlussListeFuellen());
    // The refusal is also told to the user; gefragt holds the messages that came up during the
    // test.
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Kein Entlassjahrgang definiert")));
    // Choosing the grade level is enough, no post() is needed before the list can be filled.
    ASSERT_TRUE(waehle(control<QComboBox>("lcbxEntlassjahrgang"), QStringLiteral("04")));
    ASSERT_TRUE(seite->AbschlussListeFuellen());
    QStringList angeboten;
    // Starts at 1, so entry 0 is left out of the comparison; the keys are read from the item data,
    // not from the shown text.
    for (int i = 1; i < seite->lcbxAbschluss->count(); ++i)
        angeboten << seite->lcbxAbschluss->itemData(i).toString();
    EXPECT_EQ(angeboten, QStringList{QStringLiteral("OA")});
    seite->lcbxAbschluss->setFocus();
    QTest::keyClick(seite->lcbxAbschluss, Qt::Key_Down);
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    // The reason is stored as its text, the qualification as its key.
    EXPECT_EQ(wert(QStringLiteral("select Entlassgrund from Schueler where ID=1")).toString(), u"Umzug");
    EXPECT_EQ(wert(QStringLiteral("select Entlassart from Schueler where ID=1")).toString(), u"OA");
    // Delete clears the stored key
    QTest::keyClick(seite->lcbxAbschluss, Qt::Key_Delete);
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    // The column must be NULL after clearing; an empty string would not pass.
    EXPECT_TRUE(wert(QStringLiteral("select Entlassart from Schueler where ID=1")).isNull());
}

// The 31st of February is typed over a valid date, and the birth date the student had before must
// still be in the database.
TEST_P(WeitereDaten, ImpossibleBirthDateIsNotStored)
{
    oeffne("tsIndivIDual");
    auto *e = control<QLineEdit>("edGeburtsdatum");
    ASSERT_TRUE(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("31.02.2014"));
    QTest::keyClick(e, Qt::Key_Return);
    // The result is not checked, because it does not matter here whether post() refuses or has
    // nothing to write; the stored date decides.
    liste()->post();
    EXPECT_EQ(wert(QStringLiteral("select Geburtsdatum from Schueler where ID=1")).toString().left(10),
              QStringLiteral("2014-05-17"));
}

// Typing into the card's student inputs stores only for those who may edit students (rights 11
// and 12 together, or the administrator); for the others the inputs only show.
TEST_P(WeitereDaten, OnlyThoseWhoMayEditStudentsChangeTheirDataByTyping)
{
    // speichert stands for two expectations at once: the input is writable, and the typed
    // character reaches the database.
    struct Fall
    {
        const char *name;
        std::function<bool(int)> darf;
        bool admin, speichert;
    };
    // The administrator is given no right at all, so that IsAdmin alone must open the inputs. The
    // last case has several rights, but without 12 they do not suffice.
    const Fall faelle[] = {
        {"Rechte 11 und 12", [](int r) { return r == 11 || r == 12; }, false, true},
        {"Administrator", [](int) { return false; }, true, true},
        {"nur Recht 11", [](int r) { return r == 11; }, false, false},
        {"Noten ohne 12", [](int r) { return r == 11 || r == 21 || r == 22; }, false, false},
    };
    struct Eingabe
    {
        const char *seite, *control, *spalte;
    };
    const Eingabe eingaben[] = {{"tsIndivIDual", "edName", "Name"},
                                {"tsIndivIDual", "edZusatz", "Zusatz"},
                                {"tsIndivIDual", "edHausNr", "HausNr"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        umgebung.Darf = f.darf;
        umgebung.IsAdmin = [admin = f.admin] { return admin; };
        // Rights are handed over in Einrichten(), so each case gets a card of its own. The new
        // card is built before the assignment destroys the old one.
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(1000, 700);
        karte->Einrichten(umgebung);
        karte->show();
        zeige(1);
        for (const Eingabe &e : eingaben) {
            SCOPED_TRACE(e.control);
            oeffne(e.seite);
            auto *edit = control<QLineEdit>(e.control);
            ASSERT_TRUE(edit);
            const QString sql = QStringLiteral("select %1 from Schueler where ID=1").arg(QLatin1String(e.spalte));
            // Read anew for each input, because the database is shared by the cases: a name to
            // which the first case added a 7 gets a second one in the administrator case.
            const QString vorher = wert(sql).toString();
            EXPECT_EQ(edit->isReadOnly(), !f.speichert);
            edit->setFocus();
            // End puts the cursor behind the text, so the 7 is appended and the value surely
            // differs if it is stored: "12" would become "127".
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QStringLiteral("7"));
            QTest::keyClick(edit, Qt::Key_Return);
            liste()->post();
            const QString nachher = wert(sql).toString();
            EXPECT_EQ(nachher != vorher, f.speichert) << vorher.toStdString() << " -> " << nachher.toStdString();
            // A record still being edited would carry its change into the next input or case, so
            // it is dropped here.
            if (liste()->state() != db::DatasetState::Browse)
                liste()->cancel();
        }
    }
}

// Runs each test of the fixture once on SQLite and once on MariaDB, with the kind in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, WeitereDaten, testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         dm1test::kindName);

} // namespace
