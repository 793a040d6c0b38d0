/*
 * Checks the student list that SchuelerListeOeffnen opens in dm->qrySchueler: its calculated
 * fields, the commands it sends through the hooks, its writes back to the table and its handling
 * of a stored sort. A test first calls fill(), which inserts the school and opens the lookup
 * queries, then sets hooks or settings, and then calls openList(). Results are read through the
 * data set with F and S, or straight from the database through conn() where the stored value
 * matters. The StudentList tests run on SQLite and on MariaDB, while the last test builds the
 * program's own connection through the provider.
 */
#include <QDate>

#include "core/datamodule/studentlist.h"
#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/util/integerlist.h"

using namespace dm1test;

namespace {

// EXPECT records a missing field under its name but does not end the test, so null can come back.
// S copes with that; code that uses the result directly needs the field to exist.
db::Field *F(db::Dataset *d, const char *name)
{
    db::Field *f = d->findField(QString::fromLatin1(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

// A missing field reads as empty text here and would match an expected u"", but the failure
// recorded by F still fails the test.
QString S(db::Dataset *d, const char *name)
{
    db::Field *f = F(d, name);
    return f ? f->asString() : QString();
}

} // namespace

// Fixture for the tests that run once per database kind. fill() has to come before openList(),
// because the calculated fields draw on the lookup queries that fill() opens.
class StudentList : public DM1Test
{
protected:
    // A small school: one section, a place, a grade level, a trade class, a class, three students.
    void fill()
    {
        // Rows that others refer to by ID go in first, from school and section down to students,
        // so the order also holds where foreign keys are enforced.
        exec("INSERT INTO EigeneSchule (ID, SchulformKrz, BezAbschnitt1, BezAbschnitt2) VALUES (1, 'BK', "
             "'1. HJ', '2. HJ')");
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2023, 1)");
        // Two places, so that a test can change Ort_ID from 1 to 2 and see which name is taken
        // over.
        exec("INSERT INTO K_Ort (ID, Bezeichnung, PLZ, Kreis) VALUES (1, 'Münster', '48143', 'MS'), "
             "(2, 'Telgte', '48291', 'WAF')");
        exec("INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'evangelisch')");
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe, IstChronologisch) "
             "VALUES (1, '05', '05', 'SI', '+')");
        exec("INSERT INTO EigeneSchule_Fachklassen (ID, Kennung, Bezeichnung, Beschreibung_W, BKIndexTyp) "
             "VALUES "
             "(1, '10-123-45', 'Elektroniker', 'Elektronikerin', 'B')");
        exec("INSERT INTO Klassen (ID, Klasse, ASDKlasse, Schuljahresabschnitts_ID, AdrMerkmal, OrgFormKrz) "
             "VALUES "
             "(1, '5a', '05A', 1, 'A', 'V')");
        // The students differ on purpose. 1 has every lookup filled, 2 has no first name, place or
        // religion, and 3 has status 8 where the others have 2. The days of birth 17, 2 and 9 give
        // a sort by day the order 1, 3, 2, which differs from the order by ID.
        exec("INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, Ort_ID, Religion_ID, "
             "Schuljahresabschnitts_ID, Strassenname, HausNr, Geburtsdatum, ModifiziertAm, ModifiziertVon) "
             "VALUES "
             "(1, 'Muster', 'Anna', 4, 2, '-', 1, 1, 1, 'Ringstraße', '3', '2012-05-17', NULL, NULL), "
             "(2, 'Muster', NULL, 3, 2, '-', NULL, NULL, 1, NULL, NULL, '2011-11-02', NULL, NULL), "
             "(3, 'Beispiel', 'Bernd', 3, 8, '-', NULL, NULL, 1, NULL, NULL, '2010-01-09', NULL, NULL)");
        // Only student 1 gets a section row, so class, grade level and trade class stay empty for
        // the other two.
        exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
             "Klassen_ID, Jahrgang_ID, Fachklasse_ID, Wiederholung, OrgFormKrz) VALUES "
             "(10, 1, 1, 0, 1, 1, 1, '+', 'V')");
        // The queries are opened after the inserts, as rows added later would not be in what they
        // have read. A failed ASSERT leaves fill() only; the calling test goes on.
        for (TDMQuery *q :
             {dm->qryEigeneSchule, dm->qryOrt, dm->qryKonfession, dm->qryEigeneSchule_Jahrgaenge,
              dm->qryEigeneSchule_Fachklassen, dm->qryAlleKlassen, dm->qryKlassen, dm->qrySchule})
            ASSERT_TRUE(q->open()) << q->objectName().toStdString() << q->lastError().toStdString();
        // The organisation form comes from a table in memory, not from the SQL above: the 'V'
        // stored in the section is shown as "Vollzeit".
        rest::DM_REST->mtblOrgForm->loadRows({{QVariant(), QVariant(), 1, QStringLiteral("V"),
                                               QStringLiteral("V"), QStringLiteral("Vollzeit")}});
    }
    // On failure the error text is reported here and false is returned, so a test wraps the call
    // in ASSERT_TRUE to stop before it reads a closed list.
    bool openList(const QString &condition = {}, const QVariantMap &params = {})
    {
        QString error;
        const bool ok = SchuelerListeOeffnen(*dm, condition, params, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
};

TEST_P(StudentList, CalculatedFields)
{
    fill();
    // Answers for 5a alone; the name given here turns up inside NameKlasse below.
    dm->hooks.klassenLeitung = [](const QString &klasse) {
        return klasse == u"5a" ? QStringLiteral("Frau Lehmann") : QString();
    };
    ASSERT_TRUE(openList());
    db::Query *q = dm->qrySchueler;
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(S(q, "NachVorname"), u"Muster, Anna");
    EXPECT_EQ(S(q, "VorNachname"), u"Anna Muster");
    EXPECT_EQ(S(q, "Klasse"), u"5a"); // the class of the current section
    // Geschlecht 4 selects Beschreibung_W, hence "Elektronikerin" and not the "Elektroniker"
    // stored in Bezeichnung.
    EXPECT_EQ(S(q, "FachklasseText"), u"Elektronikerin");
    EXPECT_EQ(S(q, "FachKlasseKrz"), u"10-123-45");
    // The key is the Kennung without its first part: 10-123-45 becomes 123-45.
    EXPECT_EQ(S(q, "FachKlassenSchluessel"), u"123-45");
    EXPECT_EQ(S(q, "ASDJahrgang"), u"05");
    EXPECT_EQ(S(q, "SekStufe"), u"SI");
    EXPECT_EQ(S(q, "TSO"), u"A");
    EXPECT_EQ(S(q, "OrtsName"), u"Münster");
    EXPECT_EQ(S(q, "PLZ"), u"48143");
    EXPECT_EQ(S(q, "Kreis"), u"MS");
    EXPECT_EQ(S(q, "ReligionAbk"), u"evangelisch");
    EXPECT_EQ(S(q, "GeschlechtText"), u"w");
    EXPECT_EQ(S(q, "Strasse"), u"Ringstraße 3");
    EXPECT_EQ(S(q, "OrgFormText"), u"Vollzeit");
    // Put together from several sources: the name, "(wiederholt)" for the '+' in Wiederholung, the
    // class, the hook's answer and the text of the organisation form. Student 2 below has none of
    // these additions and is left with the bare name.
    EXPECT_EQ(S(q, "NameKlasse"),
              u"Anna Muster (wiederholt), 5a (Klassenleitung: Frau Lehmann), Organisationsform: Vollzeit");
    // ModifiziertAm and ModifiziertVon are NULL, yet the fixed words remain, which explains the
    // two blanks in the middle and the one at the end.
    EXPECT_EQ(S(q, "SchuelerInfo"), u"letzte Änderung:  durch ");
    EXPECT_EQ(S(q, "AEnderung"), u"");
    // Month and day are derived from Geburtsdatum, 2012-05-17 giving 5 and 17, so the month cannot
    // be written through the data set.
    EXPECT_TRUE(F(q, "Geburtsmonat")->isReadOnly());
    EXPECT_TRUE(F(q, "Name")->isRequired());
    EXPECT_EQ(F(q, "Geburtsmonat")->asInteger(), 5);
    EXPECT_EQ(F(q, "Geburtstag")->asInteger(), 17);
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(S(q, "VorNachname"), u"Muster"); // no trailing blank
    EXPECT_EQ(S(q, "NameKlasse"), u"Muster");
    EXPECT_EQ(S(q, "FachklasseText"), u"");
    EXPECT_EQ(S(q, "GeschlechtText"), u"m");
}

TEST_P(StudentList, MarkedStudentsComeFromTheGroupList)
{
    fill();
    // fill() stores no mark in the database, so a true IstMarkiert can only come from this list of
    // IDs. It holds 2, which makes student 2 marked and student 1 not.
    TIntegerList marked;
    marked.Add(2);
    dm->MarkierteSchueler = &marked;
    ASSERT_TRUE(openList());
    ASSERT_TRUE(dm->qrySchueler->locate(QStringLiteral("ID"), 2));
    EXPECT_TRUE(F(dm->qrySchueler, "IstMarkiert")->asBoolean());
    ASSERT_TRUE(dm->qrySchueler->locate(QStringLiteral("ID"), 1));
    EXPECT_FALSE(F(dm->qrySchueler, "IstMarkiert")->asBoolean());
}

TEST_P(StudentList, ReportCommandsCarryTheTextWithItsValuesAndClearTheListName)
{
    fill();
    // Copies of what the hook was given, kept so that order and content can be checked once the
    // list is open.
    struct Sent
    {
        int command;
        QString text;
        QVariantMap values;
    };
    QList<Sent> sent;
    dm->hooks.sendMessage = [&](int c, const QString &t, const QVariantMap &v) { sent.append({c, t, v}); };
    SchoolSettings().SchuelerListe = QStringLiteral("Meine Liste");
    // The apostrophe would end an SQL literal if the value were pasted into the statement. The
    // text therefore has to keep :N, with the value travelling beside it in the map.
    ASSERT_TRUE(
        openList(QStringLiteral("Schueler.Name=:N"), {{QStringLiteral("N"), QStringLiteral("O'Brien")}}));
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0].command, 3);
    // A message starts with its command number and a '$', followed by the content: "3$select ..."
    // for the statement and "21$Meine Liste" for the list name.
    EXPECT_TRUE(sent[0].text.startsWith(u"3$select "));
    EXPECT_TRUE(sent[0].text.contains(u"Schueler.Name=:N"));
    EXPECT_FALSE(sent[0].text.contains(u"O'Brien"));
    EXPECT_EQ(sent[0].values.value(QStringLiteral("N")).toString(), u"O'Brien");
    EXPECT_EQ(sent[1].command, 21);
    EXPECT_EQ(sent[1].text, u"21$Meine Liste");
    // The list name serves one opening. If it stayed set, the next list would be announced under
    // the same name.
    EXPECT_TRUE(SchoolSettings().SchuelerListe.isEmpty());
    // No student is called O'Brien; an empty result still counts as a successful opening and both
    // commands are sent.
    EXPECT_EQ(dm->qrySchueler->recordCount(), 0);
}

TEST_P(StudentList, TwoScrollsToOneStudentChangeTheStudentOnce)
{
    fill();
    QList<qint64> headers, details;
    QStringList sent;
    // Notes the student the data set stands on at the moment of the call, so a hook that ran
    // before the cursor had moved would show up as a wrong ID.
    dm->hooks.schuelerNameZeigen = [&] {
        headers.append(dm->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt());
    };
    dm->hooks.weitereDatenZeigen = [&](qint64 id) { details.append(id); };
    dm->hooks.sendMessage = [&](int c, const QString &t, const QVariantMap &) {
        if (c == 4)
            sent << t;
    };
    ASSERT_TRUE(openList());
    // Opening the list may already have called the hooks. Clearing the records leaves just the
    // effect of the two locates.
    headers.clear();
    details.clear();
    sent.clear();
    ASSERT_TRUE(dm->qrySchueler->locate(QStringLiteral("ID"), 2));
    ASSERT_TRUE(dm->qrySchueler->locate(QStringLiteral("ID"), 2));
    // The second locate stays on student 2, so header and command 4 appear once, while the further
    // data is asked for at both locates, giving 2, 2.
    EXPECT_EQ(headers, QList<qint64>({2}));
    EXPECT_EQ(sent, QStringList({QStringLiteral("4$2")}));
    EXPECT_EQ(details, QList<qint64>({2, 2}));
    // While controls are off (bulk work) nothing follows the cursor.
    dm->qrySchueler->disableControls();
    dm->qrySchueler->locate(QStringLiteral("ID"), 1);
    dm->qrySchueler->enableControls();
    // Still the one entry from before: the move to student 1 is not reported while controls are
    // off, nor made up for when they come back on.
    EXPECT_EQ(headers.size(), 1);
}

TEST_P(StudentList, PlaceOfBirthFollowsThePlaceForANewStudentOnly)
{
    fill();
    SchoolSettings().GeburtsortUebernehmen = true;
    ASSERT_TRUE(openList());
    db::Query *q = dm->qrySchueler;
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    // An existing student in edit: the place changes to Telgte, but the empty place of birth is
    // left alone even with the setting on.
    ASSERT_TRUE(q->edit());
    F(q, "Ort_ID")->setValue(2);
    EXPECT_TRUE(F(q, "Geburtsort")->isNull());
    ASSERT_TRUE(q->cancel());
    // The same change on an appended row does fill the place of birth, with the name of place 2.
    ASSERT_TRUE(q->append());
    F(q, "Ort_ID")->setValue(2);
    EXPECT_EQ(S(q, "Geburtsort"), u"Telgte");
    F(q, "Ort_ID")->setValue(1); // a place of birth once set stays
    EXPECT_EQ(S(q, "Geburtsort"), u"Telgte");
    ASSERT_TRUE(q->cancel());
    // With the setting off a new row is treated like an existing one, and Geburtsort stays NULL.
    SchoolSettings().GeburtsortUebernehmen = false;
    ASSERT_TRUE(q->append());
    F(q, "Ort_ID")->setValue(2);
    EXPECT_TRUE(F(q, "Geburtsort")->isNull());
    q->cancel();
}

TEST_P(StudentList, RoundTripThroughTheExplicitStatements)
{
    fill();
    ASSERT_TRUE(openList());
    db::Query *q = dm->qrySchueler;
    ASSERT_TRUE(q->append());
    // An ID outside the fixture's 1 to 3, so the row can be found again by a plain WHERE.
    F(q, "ID")->setValue(50);
    // The texts in this test carry apostrophe, umlauts, double quotes, semicolon and "--", which
    // would damage the statement or the value if they were not passed as parameters.
    F(q, "Name")->setValue(QStringLiteral("O'Neill-Ärgerlich"));
    F(q, "Vorname")->setValue(QStringLiteral("Jörg \"Jo\""));
    F(q, "Geschlecht")->setValue(3);
    F(q, "Status")->setValue(2);
    F(q, "Geloescht")->setValue(QStringLiteral("-"));
    F(q, "Schuljahresabschnitts_ID")->setValue(1);
    F(q, "Geburtsort")->setValue(QString()); // empty text is stored as NULL
    // A leap day, which must come back as the same date and not shifted by a day.
    F(q, "Geburtsdatum")->setValue(QDate(2012, 2, 29));
    F(q, "NeuZugewandert")->setValue(1);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The first post inserted the row; this second one goes through the update statement.
    ASSERT_TRUE(q->edit());
    F(q, "Zusatz")->setValue(QStringLiteral("a;b--c"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Read with a separate select, so the comparison is with what the database holds and not with
    // the data set's own buffer.
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("SELECT Name, Vorname, Geburtsort, Geburtsdatum, Zusatz, NeuZugewandert "
                                     "FROM Schueler WHERE ID=50"),
                      rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), u"O'Neill-Ärgerlich");
    EXPECT_EQ(rs.rows[0][1].toString(), u"Jörg \"Jo\"");
    EXPECT_TRUE(db::isNullValue(rs.rows[0][2]));
    EXPECT_EQ(rs.rows[0][3].toDate(), QDate(2012, 2, 29));
    EXPECT_EQ(rs.rows[0][4].toString(), u"a;b--c");
    EXPECT_EQ(rs.rows[0][5].toInt(), 1);
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 50));
    // Exercises the delete statement; the count then returns to the three students of the fixture.
    ASSERT_TRUE(q->remove()) << q->lastError().toStdString();
    EXPECT_EQ(conn().scalar(QString::fromLatin1(SchuelerAnzahlSQL)).toInt(), 3);
}

// Two desks on the same student: the other desk's statement runs between this card's read and
// its post, on a session of its own.
TEST_P(StudentList, WhatAnotherDeskSavedMeanwhileIsKeptOrNamed)
{
    // The members also choose the path through the loop. With posts true the merged row is
    // compared. With posts false, cancel checks the reset card, a name checks the second post, and
    // a null name stands for a row that is gone.
    struct Case
    {
        const char *what;
        const char *other; // the other desk's statement on student 1
        const char *field; // what this card changes
        const char *value;
        bool posts;                             // the first post goes through
        const char *message;                    // part of the refusal
        const char *name, *vorname, *geloescht; // stored afterwards
        bool cancel = false;                    // the refused card is cancelled instead of saved again
    };
    // Student 1 starts as Anna. A post is refused if both desks changed one field to different
    // values, as with Anne against Annika, or if the row was deleted. Different fields are merged,
    // and the same new value on both sides is no conflict.
    const Case cases[] = {
        {"different fields",
         "UPDATE Schueler SET Vorname = 'Anne', ModifiziertVon = 'Sekretariat' WHERE ID = 1", "Name", "Meier",
         true, "", "Meier", "Anne", "-"},
        {"the same field", "UPDATE Schueler SET Vorname = 'Anne' WHERE ID = 1", "Vorname", "Annika", false,
         "Vorname (jetzt \"Anne\")", "Muster", "Anne", "-"},
        {"the same field, cancelled", "UPDATE Schueler SET Vorname = 'Anne' WHERE ID = 1", "Vorname",
         "Annika", false, "Vorname (jetzt \"Anne\")", "Muster", "Anne", "-", true},
        {"the same value on both", "UPDATE Schueler SET Vorname = 'Annika' WHERE ID = 1", "Vorname", "Annika",
         true, "", "Muster", "Annika", "-"},
        {"deletion mark", "UPDATE Schueler SET Geloescht = '+', Gesperrt = '+' WHERE ID = 1", "Name", "Meier",
         true, "", "Meier", "Anna", "+"},
        {"deleted", "DELETE FROM Schueler WHERE ID = 1", "Name", "Meier", false, "nicht gefunden", nullptr,
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same data. Referring tables are emptied before the tables they
        // refer to, the reverse of the order in fill().
        for (const char *t :
             {"SchuelerLernabschnittsdaten", "Schueler", "Klassen", "EigeneSchule_Fachklassen",
              "EigeneSchule_Jahrgaenge", "K_Religion", "K_Ort", "Schuljahresabschnitte", "EigeneSchule"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        fill();
        // Stored before the list is read, so the stamp set below equals the value already loaded.
        // In the first case the other desk writes 'Sekretariat' meanwhile, and 'Admin' must still
        // win, so an unchanged stamp has to be written too.
        exec(QStringLiteral("UPDATE Schueler SET ModifiziertVon = 'Admin' WHERE ID = 1"));
        ASSERT_TRUE(openList());
        db::Query *q = dm->qrySchueler;
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        ASSERT_TRUE(q->edit());
        F(q, c.field)->setValue(QString::fromLatin1(c.value));
        // the card stamps its user also where the row carries the name already
        F(q, "ModifiziertVon")->setValue(QStringLiteral("Admin"));

        // Has to run after edit() and before post(); earlier it might be read as the card's
        // starting value, later there would be nothing to collide with.
        otherDesk(c.other);

        const bool posted = q->post();
        EXPECT_EQ(posted, c.posts) << q->lastError().toStdString();
        if (!posted) {
            EXPECT_TRUE(q->lastError().contains(QString::fromUtf8(c.message)))
                << q->lastError().toStdString();
            // The refusal must not throw away the user's input, so the data set remains in edit
            // and can be posted again or cancelled.
            EXPECT_EQ(q->state(), db::DatasetState::Edit); // the typed value waits
            if (c.cancel) {
                // the card then shows what is stored
                q->cancel();
                // Cancel goes back to Anne as now stored, not to the Anna that was read when the
                // list was opened.
                EXPECT_EQ(S(q, "Vorname"), QString::fromUtf8(c.vorname));
                // the list's name column too
                EXPECT_EQ(S(q, "NachVorname"), QStringLiteral("Muster, ") + QString::fromUtf8(c.vorname));
                EXPECT_EQ(
                    conn().scalar(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID = 1")).toString(),
                    QString::fromUtf8(c.vorname));
            } else if (c.name) {
                // posting again writes this card's value over the other one's, now knowingly
                EXPECT_EQ(
                    conn().scalar(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID = 1")).toString(),
                    QString::fromUtf8(c.vorname));
                // Works because the refusal has made the other desk's value known: Anne was still
                // stored just before, and Annika replaces it now.
                ASSERT_TRUE(q->post()) << q->lastError().toStdString();
                EXPECT_EQ(S(q, c.field), QString::fromLatin1(c.value));
                EXPECT_EQ(
                    conn().scalar(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID = 1")).toString(),
                    QString::fromLatin1(c.value));
            } else {
                // The row no longer exists, so there is nothing to post again; cancelling ends the
                // edit before the list is closed.
                q->cancel();
            }
            dm->qrySchueler->close();
            continue;
        }
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(
            QStringLiteral("SELECT Name, Vorname, Geloescht, ModifiziertVon FROM Schueler WHERE ID = 1"),
            rs));
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows[0][0].toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(rs.rows[0][1].toString(), QString::fromUtf8(c.vorname));
        EXPECT_EQ(rs.rows[0][2].toString(), QString::fromUtf8(c.geloescht));
        EXPECT_EQ(rs.rows[0][3].toString(), u"Admin"); // the card's own stamp
        // the card shows what is stored, the other desk's change included
        EXPECT_EQ(S(q, "Vorname"), QString::fromUtf8(c.vorname));
        EXPECT_EQ(S(q, "Geloescht"), QString::fromUtf8(c.geloescht));
        dm->qrySchueler->close();
    }
}

TEST_P(StudentList, TheStoredSortIsRewrittenOrRefused)
{
    struct Case
    {
        const char *stored;
        const char *orderBy; // nullptr: refused
    };
    // Accepted entries come out with their table name, an upper-case direction and ", " between
    // them. The calculated birthday fields become expressions on Geburtsdatum. Refused are
    // statements, subselects, comments, unknown names and an empty last entry, since the result is
    // meant for use as SQL text. The expected text is the same on both databases.
    const Case cases[] = {
        {"Klassen.Klasse,Schueler.Name,Schueler.Vorname", "Klassen.Klasse, Schueler.Name, Schueler.Vorname"},
        {"Name, Vorname DESC", "Schueler.Name, Schueler.Vorname DESC"},
        {"Klasse", "Klassen.Klasse"},
        {"Schueler.Geburtstag,Geburtsmonat desc",
         "DAY(Schueler.Geburtsdatum), MONTH(Schueler.Geburtsdatum) DESC"},
        {"Day(Schueler.Geburtsdatum)", "DAY(Schueler.Geburtsdatum)"},
        {"K_Ort.Bezeichnung asc", "K_Ort.Bezeichnung ASC"},
        {"Name; DELETE FROM Schueler", nullptr},
        {"(SELECT MAX(ID) FROM Schueler)", nullptr},
        {"Name -- Kommentar", nullptr},
        {"Name/*x*/", nullptr},
        {"Unbekannt", nullptr},
        {"K_Lehrer.Kuerzel", nullptr},
        {"Name,", nullptr},
    };
    for (const Case &c : cases) {
        QString orderBy;
        const bool ok = SchuelerSortierungPruefen(QString::fromUtf8(c.stored), conn(), orderBy);
        // Accepted or refused must match first; the rewritten text is compared for accepted
        // entries only.
        EXPECT_EQ(ok, c.orderBy != nullptr) << c.stored;
        if (ok && c.orderBy) {
            EXPECT_EQ(orderBy, QString::fromLatin1(c.orderBy)) << c.stored;
        }
    }
}

TEST_P(StudentList, ARefusedSortFallsBackToTheActiveStudentsAndResetsTheStoredSort)
{
    fill();
    QStringList saved;
    SchoolSettings().SchuelerSortierFelder = QStringLiteral("Name;DROP TABLE Schueler");
    SchoolSettings().SchuelerSortierungSpeichern = [&](const QString &f, const QString &t) {
        saved << f << t;
    };
    // The condition matches just student 3 with status 8. As the sort is refused, the condition is
    // dropped as well, and the two students with status 2 are listed.
    ASSERT_TRUE(openList(QStringLiteral("Schueler.Status=:S"), {{QStringLiteral("S"), 8}}));
    EXPECT_EQ(dm->qrySchueler->recordCount(), 2); // the active students, not the condition's
    // Exactly two strings means one call of the save hook, with the default sort as field names
    // and then as text for display.
    EXPECT_EQ(saved, QStringList({QStringLiteral("Klassen.Klasse,Schueler.Name,Schueler.Vorname"),
                                  QStringLiteral("Klasse, Name, Vorname")}));
    // Three students remain, so the DROP TABLE in the stored sort was not run.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 3);
    // An accepted sort orders the list.
    SchoolSettings().SchuelerSortierFelder = QStringLiteral("Geburtstag DESC");
    ASSERT_TRUE(openList());
    QList<int> ids;
    for (dm->qrySchueler->first(); !dm->qrySchueler->eof(); dm->qrySchueler->next())
        ids << F(dm->qrySchueler, "ID")->asInteger();
    EXPECT_EQ(ids, QList<int>({1, 3, 2})); // days 17, 9, 2
}

// Runs each TEST_P above once per kind; kindName supplies the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, StudentList, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);

// Through the provider's adjustment of the program's connection (birthday columns, order).
TEST(StudentListProvider, OpensOnTheProgramConnection)
{
    // The provider comes first because the data module created below takes its connection from it.
    createDmProvider();
    // A local of the whole test, so the folder with the database file is removed only after
    // destroyDmProvider() has run.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(test::createSqlite(dmProvider->conTessil, dir.filePath(QStringLiteral("s.sqlite"))));
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(dmProvider->conTessil, ovrak::SqlDialect::SQLite,
                                                            &error));
    dmProvider->TessilConnector()->DBProviderType = TConnectorProviderType::dbpSQLite;
    ASSERT_TRUE(dmProvider->conTessil.execute(QStringLiteral(
        "INSERT INTO Schueler (ID, Name, Vorname, Status, Geschlecht, Geloescht, Geburtsdatum) VALUES "
        "(1, 'Muster', 'Anna', 2, 4, '-', '2012-05-17'), (2, 'Abel', 'Ben', 2, 3, '-', '2011-03-02')")));
    // The settings are shared by the whole process. They are reset here against leftovers and
    // again at the end for the tests that follow.
    SchoolSettings() = TSchoolSettings{};
    SchoolSettings().SchuelerSortierFelder = QStringLiteral("Name");
    {
        TDM1 *dm = createDM1();
        ASSERT_EQ(dm->connection(), &dmProvider->conTessil);
        ASSERT_TRUE(SchuelerListeOeffnen(*dm, {}, {}, &error)) << error.toStdString();
        ASSERT_EQ(dm->qrySchueler->recordCount(), 2);
        // Sorted by name, Abel with ID 2 comes before Muster with ID 1; his birthday 2011-03-02
        // gives the month 3.
        EXPECT_EQ(dm->qrySchueler->fieldByName(QStringLiteral("Name"))->asString(), u"Abel");
        EXPECT_EQ(dm->qrySchueler->fieldByName(QStringLiteral("Geburtsmonat"))->asInteger(), 3);
        EXPECT_TRUE(dm->qrySchueler->fieldByName(QStringLiteral("Geburtstag"))->isReadOnly());
        // Freed while the provider still exists, as the module works on the provider's connection;
        // the global DM1 must be null afterwards.
        freeDM1();
    }
    EXPECT_EQ(DM1, nullptr);
    SchoolSettings() = TSchoolSettings{};
    destroyDmProvider();
}
