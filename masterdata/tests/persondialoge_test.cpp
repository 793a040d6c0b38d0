// The dialogs on lists of persons: resubmissions created on the in-process ovrak-server over
// HTTPS (today and yesterday, refusals collected in one window, the students' master-data right),
// the learning-platform consents and the teachers' consent update on a real school database.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "masterdata/eintragwiedervorlage.h"
#include "masterdata/lernplattformeinwilligung.h"
#include "schultestsupport.h"
#include "students/markierteschueler.h"

namespace {

using schultest::ServerListen;

// Every TEST_P runs twice, on SQLite (false) and MariaDB (true). Each test opens its school
// database through the base class, while the HTTPS server is shared by the whole suite. Server
// entries therefore pile up from test to test, and tests must compare neueEintraege(), not
// eintraege().
class PersonDialogTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Started once per suite, not per test; the reset afterwards ends the server at a defined
    // point instead of during static destruction.
    static void SetUpTestSuite() { s_server = std::make_unique<ServerListen>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        SchulDbTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // server that is not ready.
        ASSERT_TRUE(s_server->bereit()) << s_server->fehler().toStdString();
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        // Each call of the handler adds one element, so listen.size() is the number of list
        // windows and zeilen holds the lines of one window.
        util::SetMessageListHandler([this](const QStringList &lines, const QString &caption) {
            listen.push_back({caption, lines});
        });
        // Entries of earlier tests stay on the shared server: remember how many there were.
        vorher = eintraege().size();
    }

    // The server's entries of the signed-in user, in order, as "kind:person:remark".
    QStringList eintraege()
    {
        db::MemTable &t = *s_server->tabellen().mtblWiedervorlage;
        if (t.isActive())
            t.emptyTable(); // the loader appends
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a list.
        EXPECT_TRUE(s_server->client().BenutzerWiedervorlagedatenHolen(t));
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(t.fieldByName(QStringLiteral("typPerson"))->asInteger())
                       .arg(t.fieldByName(QStringLiteral("idPerson"))->asLargeInt())
                       .arg(t.fieldByName(QStringLiteral("bemerkung"))->asString());
        return out;
    }
    // Relies on new entries coming after the old ones: with 3 entries before the test and 1
    // written by it, mid(3) returns just the new one.
    QStringList neueEintraege() { return eintraege().mid(vorher); }

    // A student with a main section in class klasse of the student's current term.
    void schueler(qint64 id, int klasse, int status = 2, const char *geloescht = "-")
    {
        // Student and section both get term 3, which makes the section the one of the current
        // term. The defaults, status 2 and Geloescht "-", describe an active student. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, "
                                                "Schuljahresabschnitts_ID) VALUES (?, ?, 'Eva', ?, ?, 3)"),
                                 {id, QStringLiteral("Name%1").arg(id), status, QLatin1String(geloescht)}))
            << conn.lastErrorText().toStdString();
        // The section key is the student's ID plus 1000, so student 21 gets section 1021. A test
        // that inserts sections of its own has to keep clear of these keys.
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                        "Schuljahresabschnitts_ID, Klassen_ID, WechselNr) VALUES (?, ?, 3, "
                                        "?, 0)"),
                         {id + 1000, id, klasse}))
            << conn.lastErrorText().toStdString();
    }
    // Short name and surname are derived from the ID, for example L41 and Lehrer41, so distinct
    // IDs give distinct teachers.
    void lehrer(qint64 id, const char *sichtbar = "+")
    {
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Sichtbar) VALUES (?, ?, ?, ?)"),
            {id, QStringLiteral("L%1").arg(id), QStringLiteral("Lehrer%1").arg(id),
             QLatin1String(sichtbar)}));
    }

    struct Liste
    {
        QString caption;
        QStringList zeilen;
    };
    std::vector<Liste> listen;
    // Number of entries the server held before the test; set at the end of SetUp and used as the
    // offset in neueEintraege().
    qsizetype vorher = 0;
    static std::unique_ptr<ServerListen> s_server;
};

std::unique_ptr<ServerListen> PersonDialogTest::s_server;

TEST_P(PersonDialogTest, ResubmissionDialogStartsAWeekAheadWithNoGroupFirst)
{
    // Inserted as 4, 2 but expected as 2, 4 below, so the order in the box is not the order of
    // insertion.
    ASSERT_TRUE(conn.execute(
        QStringLiteral("INSERT INTO Benutzergruppen (ID, Bezeichnung) VALUES (4, 'Sekretariat'), "
                       "(2, 'Klassenleitungen')")));
    TFrm_EintragWiedervorlage dlg(&conn);
    // Set after construction and without effect on the preset date: the expected value is a week
    // from the real current day, so the constructor has already filled the date box.
    dlg.Heute = QDate(2026, 3, 2);
    EXPECT_EQ(dlg.dtpDatum->date(), QDate::currentDate().addDays(7));
    ASSERT_EQ(dlg.cbxBenutzergruppe->count(), 3);
    EXPECT_EQ(dlg.cbxBenutzergruppe->currentText(), QStringLiteral("<keine>"));
    // The entry "<keine>" carries 0 as its data, so "no group" can be read from the box like any
    // group ID.
    EXPECT_EQ(dlg.cbxBenutzergruppe->itemData(0).toLongLong(), 0);
    EXPECT_EQ(dlg.cbxBenutzergruppe->itemText(1), QStringLiteral("Klassenleitungen"));
    EXPECT_EQ(dlg.cbxBenutzergruppe->itemData(2).toLongLong(), 4);
}

// Today is allowed, yesterday and an empty remark are refused before the server is asked.
TEST_P(PersonDialogTest, ResubmissionDatedTodayAcceptedYesterdayRefused)
{
    const QDate heute = QDate::currentDate();
    // One accepted case and two that each break a single rule. The last has a valid date and a
    // remark of three blanks, which must count as empty.
    struct Fall
    {
        QString bemerkung;
        QDate datum;
        bool angenommen;
    } faelle[] = {{QStringLiteral("Heute"), heute, true},
                  {QStringLiteral("Gestern"), heute.addDays(-1), false},
                  {QStringLiteral("   "), heute.addDays(3), false}};
    for (const Fall &f : faelle) {
        // Messages add up over the loop. Without clearing, the third case could pass on the
        // message of the second.
        meldungen.clear();
        TFrm_EintragWiedervorlage dlg(&conn);
        dlg.RESTHandler = &s_server->client();
        // The kind goes to the server as a number: teachers appear as 1 in the expected entries,
        // students as 2.
        dlg.FTyp = wvLehrer;
        dlg.FPersonen_IDs = QStringLiteral("7");
        dlg.edtBemerkung->setText(f.bemerkung);
        dlg.dtpDatum->setDate(f.datum);
        dlg.Button1Click();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, f.angenommen) << f.bemerkung.toStdString();
        EXPECT_EQ(meldungEnthaelt(QStringLiteral("Falsche oder fehlende Angaben")), !f.angenommen);
    }
    // Only the accepted case left an entry, so the two refusals wrote nothing to the server.
    EXPECT_EQ(neueEintraege(), QStringList{QStringLiteral("1:7:Heute")});
}

// Three teachers, two of whom the server refuses: three calls, one window with two messages.
TEST_P(PersonDialogTest, ThreeTeachersTwoRefusalsOneWindow)
{
    TFrm_EintragWiedervorlage dlg(&conn);
    dlg.RESTHandler = &s_server->client();
    dlg.FTyp = wvLehrer;
    // IDs beyond the server's integer range are refused by it.
    dlg.FPersonen_IDs = QStringLiteral("5,3000000000,4000000000");
    dlg.edtBemerkung->setText(QStringLiteral("Fortbildung nachweisen"));
    dlg.chbxNichtLoeschen->setChecked(true);
    dlg.Button1Click();
    // Accepted despite two refusals: with several persons the dialog still closes, and the
    // failures are shown together in one window.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].caption, QStringLiteral("Fehlermeldungen"));
    ASSERT_EQ(listen[0].zeilen.size(), 2);
    EXPECT_TRUE(
        listen[0].zeilen[0].startsWith(QStringLiteral("Fehler beim Eintrag in die Wiedervorlage: 400")))
        << listen[0].zeilen[0].toStdString();
    // The valid ID 5 is entered although the other two calls fail; one refusal does not undo or
    // stop the rest.
    EXPECT_EQ(neueEintraege(), QStringList{QStringLiteral("1:5:Fortbildung nachweisen")});
    // neueEintraege() has just reloaded this table, so its last row is the entry made above.
    // Reading it before that call would show older data.
    db::MemTable &t = *s_server->tabellen().mtblWiedervorlage;
    t.last();
    // The ticked "Nicht löschen" box arrives inverted: ticked means automatischErledigt 0.
    EXPECT_EQ(t.fieldByName(QStringLiteral("automatischErledigt"))->asInteger(), 0);
}

// Students need the master-data right in their class: one refused student keeps the dialog open;
// of several, the refused one gets a message instead of an entry.
TEST_P(PersonDialogTest, StudentsNeedTheMasterDataRightOfTheirClass)
{
    // Student 21 is in class 5 and student 22 in class 6, while the user is class teacher of 5
    // only. One is allowed and the other refused by the same rule.
    schueler(21, 5);
    schueler(22, 6);
    TBenutzerRechte klassenlehrer;
    klassenlehrer.Angemeldet = true;
    klassenlehrer.KlassenlehrerVon = {5};
    // Ignores the person and decides by class alone, so the result depends on the dialog passing
    // the right class. The rights are captured by reference and must outlive both dialogs.
    auto recht = [&](qint64, int klasse) { return StammdatenAendernErlaubt(klassenlehrer, klasse); };

    TFrm_EintragWiedervorlage einer(&conn);
    einer.RESTHandler = &s_server->client();
    einer.StammdatenErlaubt = recht;
    einer.FTyp = wvSchueler;
    einer.FPersonen_IDs = QStringLiteral("22");
    // For a single student the caller supplies the class. The second dialog below gets none, and
    // 21 still passes, which is possible only if the dialog finds class 5 itself.
    einer.FKlassen_ID = 6;
    einer.edtBemerkung->setText(QStringLiteral("Attest"));
    einer.Button1Click();
    // A refused single student is reported in a message box and the dialog does not close as
    // accepted, unlike the case with several students.
    EXPECT_NE(einer.result(), QDialog::Accepted);
    EXPECT_TRUE(meldungEnthaelt(QStringLiteral("Sie haben für diesen Vorgang keine Berechtigung")));
    EXPECT_TRUE(neueEintraege().isEmpty());

    TFrm_EintragWiedervorlage mehrere(&conn);
    mehrere.RESTHandler = &s_server->client();
    mehrere.StammdatenErlaubt = recht;
    mehrere.FTyp = wvSchueler;
    mehrere.FPersonen_IDs = QStringLiteral("21,22");
    mehrere.edtBemerkung->setText(QStringLiteral("Attest"));
    mehrere.Button1Click();
    EXPECT_EQ(mehrere.result(), QDialog::Accepted);
    // One window in total: the refusal of the single student above did not go through the list
    // handler.
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].zeilen, QStringList{QStringLiteral("Sie haben keine Berechtigung für den Vorgang")});
    EXPECT_EQ(neueEintraege(), QStringList{QStringLiteral("2:21:Attest")});
}

// A projection section stored in the term (by an older version) carries no class: the class
// teacher's right follows the real section.
TEST_P(PersonDialogTest, TheClassOfAStudentIsThatOfItsRealSection)
{
    // Inserted by hand, because schueler() would add a section of its own with key 1023, which is
    // used below.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, "
                                            "Schuljahresabschnitts_ID) VALUES (23, 'Projektion', 'Eva', 2, "
                                            "'-', 3)")));
    // The projection has the lower key and no class. A lookup that simply took the first section
    // of the term would find no class here.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                    "Schuljahresabschnitts_ID, Hochrechnung) VALUES (1022, 23, 3, 7)")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                            "Schuljahresabschnitts_ID, Klassen_ID, WechselNr, Hochrechnung) "
                                            "VALUES (1023, 23, 3, 5, 0, 0)")));
    EXPECT_EQ(SchuelerKlasse(conn, 23), 5);
}

// Needs no database: the rule works on the rights record and a class ID alone.
TEST(StammdatenRecht, AdministratorsRight12OrClassTeacher)
{
    TBenutzerRechte niemand;
    TBenutzerRechte admin;
    admin.Angemeldet = admin.IstAdmin = true;
    TBenutzerRechte recht12;
    recht12.Angemeldet = true;
    recht12.Rechte = {12};
    TBenutzerRechte kl;
    kl.Angemeldet = true;
    kl.KlassenlehrerVon = {5};
    EXPECT_FALSE(StammdatenAendernErlaubt(niemand, 5));
    // An administrator is allowed even with class 0, that is, without a class.
    EXPECT_TRUE(StammdatenAendernErlaubt(admin, 0));
    // Right 12 is not bound to a class; 9 is not among the user's own classes, as there are none.
    EXPECT_TRUE(StammdatenAendernErlaubt(recht12, 9));
    EXPECT_TRUE(StammdatenAendernErlaubt(kl, 5));
    EXPECT_FALSE(StammdatenAendernErlaubt(kl, 6));
    // A class teacher's right covers the listed classes only, so class 0 never matches and a
    // student without a class stays closed to them.
    EXPECT_FALSE(StammdatenAendernErlaubt(kl, 0));
}

// Only "Einwilligung Nutzung" set: existing rows change that flag alone, missing rows come with
// it 1 and the others 0; pressing OK twice writes the same again and the dialog stays open.
TEST_P(PersonDialogTest, LearningPlatformOnlyTheChosenFlagChanges)
{
    // "Alpha" has the higher key 8 and is inserted last, yet it is expected as first entry: the
    // box is sorted by name.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (3, 'Moodle'), "
                                    "(8, 'Alpha')")));
    lehrer(1);
    lehrer(2);
    // Teacher 1 has a row whose other flags and credential are all set, so any of them being reset
    // would show. Teacher 2 has no row and covers the insert.
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO LehrerLernplattform (LehrerID, LernplattformID, CredentialID, EinwilligungAbgefragt, "
        "EinwilligungNutzung, EinwilligungVideokonferenz, EinwilligungAudiokonferenz) VALUES (1, 3, 77, 1, "
        "0, 1, "
        "1)")));
    TFrm_GruppenLernplattform dlg;
    dlg.FConnection = &conn;
    dlg.FGruppenart = QLatin1Char('L');
    dlg.FPersonenIDs = {QStringLiteral("1"), QStringLiteral("2")};
    // 0 means no platform is preselected: the first one is shown and the flags stay at "Nicht
    // ändern".
    dlg.FLernplattformID = 0;
    dlg.DarfSchreiben = [] { return true; };
    // Connection, persons and platform must be set before this call, which fills the boxes and the
    // initial choice from them.
    dlg.Vorbereiten();
    EXPECT_EQ(dlg.cbxLernplattform->currentText(), QStringLiteral("Alpha")) << "the first platform";
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.cbxAbgefragt->currentText(), QStringLiteral("Nicht ändern"));
    // Found by ID, since the position of a platform depends on its name.
    dlg.cbxLernplattform->setCurrentIndex(dlg.cbxLernplattform->findData(3));
    dlg.cbxNutzung->setCurrentIndex(dlg.cbxNutzung->findData(1));
    // The second pass runs against rows that now exist for both teachers. It would reveal a
    // duplicate row for teacher 2 or a flag that flips back.
    for (int i = 0; i < 2; ++i) {
        dlg.btnOKClick();
        // Back at 0 after the run, so the next OK starts with an empty bar.
        EXPECT_EQ(dlg.ProgressBar->value(), 0);
        db::ResultSet rs;
        ASSERT_TRUE(conn.select(QStringLiteral("SELECT LehrerID, CredentialID, EinwilligungAbgefragt, "
                                               "EinwilligungNutzung, EinwilligungVideokonferenz, "
                                               "EinwilligungAudiokonferenz FROM LehrerLernplattform WHERE "
                                               "LernplattformID = 3 ORDER BY LehrerID"),
                                rs));
        ASSERT_EQ(rs.rows.size(), 2);
        QStringList zeilen;
        for (const QVariantList &z : rs.rows) {
            QStringList w;
            // NULL is spelled out, so a missing credential cannot be mistaken for an empty or zero
            // value in the comparison.
            for (const QVariant &v : z)
                w << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            zeilen << w.join(QLatin1Char(' '));
        }
        // Row 1 was "77 1 0 1 1" and only Nutzung became 1. Row 2 is new: no credential, Nutzung 1
        // and 0 for the three flags left at "Nicht ändern".
        EXPECT_EQ(zeilen, (QStringList{QStringLiteral("1 77 1 1 1 1"), QStringLiteral("2 NULL 0 1 0 0")}));
    }
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    // Everything "Nicht ändern": an existing row stays as it is.
    TLernplattformEinwilligungen schreiber(conn);
    // A default-constructed choice leaves all flags unchanged.
    EXPECT_EQ(schreiber.Schreiben(QLatin1Char('L'), {1}, 3, TLernplattformWahl{}), 0);
}

// "Alle" writes active students (status 2, not 6, not deleted) and visible teachers only; a
// preselected platform sets "abgefragt" and "Nutzung" to "Ja".
TEST_P(PersonDialogTest, AllCoversActiveStudentsAndVisibleTeachers)
{
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (3, 'Moodle'), "
                                    "(8, 'Alpha')")));
    // Only 31 meets all conditions: 32 fails on status 6 and 33 on the deletion mark. Of the
    // teachers only 41 is visible.
    schueler(31, 5, 2);
    schueler(32, 5, 6);
    schueler(33, 5, 2, "+");
    lehrer(41, "+");
    lehrer(42, "-");
    TFrm_GruppenLernplattform dlg;
    dlg.FConnection = &conn;
    // Takes the place of a person list: neither group kind nor IDs are set, and one OK covers
    // students and teachers alike.
    dlg.FAlle = true;
    dlg.FLernplattformID = 3;
    dlg.DarfSchreiben = [] { return true; };
    dlg.Vorbereiten();
    EXPECT_EQ(dlg.cbxLernplattform->currentData().toLongLong(), 3);
    EXPECT_EQ(dlg.cbxAbgefragt->currentText(), QStringLiteral("Ja"));
    EXPECT_EQ(dlg.cbxNutzung->currentText(), QStringLiteral("Ja"));
    EXPECT_EQ(dlg.cbxVideo->currentText(), QStringLiteral("Nicht ändern"));
    dlg.btnOKClick();
    EXPECT_EQ(
        anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernplattform WHERE LernplattformID = 3 AND "
                              "EinwilligungNutzung = 1")),
        1);
    // The count above shows that there is one matching row; this shows that it belongs to the
    // right student.
    EXPECT_EQ(wert(QStringLiteral("SELECT SchuelerID FROM SchuelerLernplattform")).toLongLong(), 31);
    EXPECT_EQ(wert(QStringLiteral("SELECT LehrerID FROM LehrerLernplattform")).toLongLong(), 41);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM LehrerLernplattform")), 1);

    // Without the consent right nothing is written.
    TFrm_GruppenLernplattform ohne;
    // DarfSchreiben stays unset, and that counts as no permission. Teacher 42 has no row yet, so a
    // write would raise the count to 2.
    ohne.FConnection = &conn;
    ohne.FGruppenart = QLatin1Char('L');
    ohne.FPersonenIDs = {QStringLiteral("42")};
    ohne.btnOKClick();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM LehrerLernplattform")), 1);
    EXPECT_TRUE(meldungEnthaelt(QStringLiteral("keine Berechtigung")));
}

TEST_P(PersonDialogTest, TeacherConsentUpdateChangesOnlyChosenFlagsOfExistingRows)
{
    lehrer(1);
    lehrer(2);
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO K_Datenschutz (ID, Bezeichnung, PersonArt, Sortierung) "
                                    "VALUES (6, 'Foto auf der Homepage', 'L', 1)")));
    // Only teacher 1 gets a row; teacher 2 is passed to every call below to show that none is
    // created for them.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO LehrerDatenschutz (LehrerID, DatenschutzID, Abgefragt, "
                                    "Status) VALUES (1, 6, 0, 0)")));
    // Reads the whole table, not just teacher 1, so an unwanted extra row would show up too.
    auto zeilen = [&] {
        db::ResultSet rs;
        EXPECT_TRUE(
            conn.select(QStringLiteral("SELECT LehrerID, Abgefragt, Status FROM LehrerDatenschutz ORDER "
                                       "BY LehrerID"),
                        rs));
        QStringList out;
        for (const QVariantList &z : rs.rows)
            out << QStringLiteral("%1 %2 %3").arg(z[0].toInt()).arg(z[1].toInt()).arg(z[2].toInt());
        return out;
    };
    // With both flags unchanged there is nothing to write, and the result is false.
    EXPECT_FALSE(LehrerEinwilligungenSetzen(conn, {1, 2}, 6, kNichtAendern, kNichtAendern));
    EXPECT_EQ(zeilen(), QStringList{QStringLiteral("1 0 0")});
    EXPECT_TRUE(LehrerEinwilligungenSetzen(conn, {1, 2}, 6, 1, kNichtAendern));
    EXPECT_EQ(zeilen(), QStringList{QStringLiteral("1 1 0")});
    // 0 is a real value and clears Abgefragt; only kNichtAendern leaves a flag alone. The row goes
    // from "1 1 0" to "1 0 1".
    EXPECT_TRUE(LehrerEinwilligungenSetzen(conn, {1, 2}, 6, 0, 1));
    EXPECT_EQ(zeilen(), QStringList{QStringLiteral("1 0 1")}) << "teacher 2 stays without a row";

    // The dialog offers the kinds of the list; OK waits for a choice, both flags start unchanged.
    db::Query kinds(&conn);
    kinds.setSql(QStringLiteral("SELECT ID, Bezeichnung FROM K_Datenschutz ORDER BY Sortierung"));
    TFrm_AuswahlLehrerEinwilligung dlg(&kinds);
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.Abgefragt(), kNichtAendern);
    EXPECT_EQ(dlg.Zustimmung(), kNichtAendern);
    // Picking the first entry is a change that enables OK, so the box must start without a
    // selection and not on entry 0.
    dlg.cbxEinwilligung->setCurrentIndex(0);
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.DatenschutzID(), 6);
}

// The generator replaces the index in the test name, giving names that end in /SQLite or /MariaDB.
// GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Datenbanken, PersonDialogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace
