/*
 * Checks the student object and its helper functions, first the pure ones on strings and dates,
 * then the rest against a database, once on SQLite and once on MariaDB. A database case usually
 * seeds rows with exec, puts the list on a student with listeAuf, edits through liste() and F, and
 * reads the tables back with wert, anzahl or a select, so it sees what was stored and not only
 * what the object holds. Questions to the user are answered from antworten, which has to be filled
 * before the call that asks, and are collected in gefragt. Cases that install a host or hand over
 * a local query must take it back before they end, because the code under test keeps the pointer.
 */
#include <QDate>

#include "core/datamodule/studentlist.h"
#include "core/db/field.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerhost.h"
#include "students/schuelertelefon.h"
#include "students/tests/schuelertestsupport.h"

using namespace schuelertest;

// ---------------------------------------------------------------- pure parts

TEST(SchuelerSortierung, EntriesAreRewrittenIntoListTerms)
{
    // The rewriting works entry by entry between the commas: the blank after a comma is dropped, "
    // desc" stays with its entry, and a birthday or birth month becomes an expression on
    // Geburtsdatum. Terms that are already qualified pass through unchanged, so running it on its
    // own output is harmless.
    const struct
    {
        const char *gespeichert, *erwartet;
    } faelle[] = {
        {"Klasse, Name", "Klassen.Klasse,Schueler.Name"},
        {"Geburtstag desc", "Day(Schueler.Geburtsdatum) desc"},
        {"Schueler.Geburtsmonat,Vorname", "Month(Schueler.Geburtsdatum),Schueler.Vorname"},
        {"Klassen.Klasse desc, K_Ort.Bezeichnung", "Klassen.Klasse desc,K_Ort.Bezeichnung"},
        // Only the column itself names the class, not a longer name that begins with it.
        {"Schueler.Klassenart", "Schueler.Klassenart"},
    };
    // The input is streamed into the message because EXPECT goes on after a failure, and without
    // it nobody could tell which row of the table failed.
    for (const auto &f : faelle)
        EXPECT_EQ(SchuelerSortierungUmschreiben(QString::fromUtf8(f.gespeichert)),
                  QString::fromUtf8(f.erwartet))
            << f.gespeichert;
}

// The limit is the latest birth date that counts as adult on the given day: a student is of age
// when the birth date is not later than it. Eighteen years before 29 February 2024 there is no
// leap day, so the limit falls back to 28 February 2006.
TEST(Volljaehrigkeit, LimitIsEighteenYearsEarlierWithLeapDayAsTwentyEighth)
{
    const struct
    {
        QDate heute, grenze;
    } faelle[] = {
        {QDate(2026, 12, 16), QDate(2008, 12, 16)},
        {QDate(2024, 2, 29), QDate(2006, 2, 28)},
        {QDate(2025, 3, 1), QDate(2007, 3, 1)},
        {QDate(2026, 2, 28), QDate(2008, 2, 28)},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(VolljaehrigkeitsGrenze(f.heute), f.grenze) << f.heute.toString(Qt::ISODate).toStdString();
    // Born on 29 February 2008: adult from 1 March 2026 (no 29 February that year).
    EXPECT_GT(QDate(2008, 2, 29), VolljaehrigkeitsGrenze(QDate(2026, 2, 28)));
    // The limit for 1 March 2026 is 1 March 2008, and 29 February lies before it. One day earlier
    // the limit was 28 February 2008, which the birth date still exceeded.
    EXPECT_LE(QDate(2008, 2, 29), VolljaehrigkeitsGrenze(QDate(2026, 3, 1)));
}

TEST(Datumspruefung, EachLaterDateBeforeAnEarlierOneGivesALine)
{
    // Default-constructed dates are null. The position in the array decides which date is meant,
    // so the indexes used below must keep matching the order DatumsKonflikte expects.
    QDate d[8];
    // A null date takes part in no comparison, so eight of them give an empty text and not a list
    // of conflicts.
    EXPECT_EQ(TSchueler::DatumsKonflikte(d), QString());
    d[0] = QDate(2014, 5, 17); // Geburtsdatum
    d[3] = QDate(2013, 8, 1);  // Aufnahmedatum
    // Every conflict ends in "\n\r", the last one too; the caller can append the text to a heading
    // without adding separators.
    EXPECT_EQ(TSchueler::DatumsKonflikte(d), QStringLiteral("Aufnahmedatum < Geburtsdatum\n\r"));
    d[1] = QDate(2012, 1, 1); // Einschulungsjahr
    d[6] = QDate(2020, 7, 1); // Entlassdatum, after all others
    // Only pairs in the wrong order give a line. 2012 lies before the birth in 2014 and is
    // reported, but the admission of 2013 is later than 2012, so that pair stays silent. The lines
    // follow the array order, index 1 before index 3.
    EXPECT_EQ(TSchueler::DatumsKonflikte(d),
              QStringLiteral("Einschulungsjahr < Geburtsdatum\n\rAufnahmedatum < Geburtsdatum\n\r"));
}

// ---------------------------------------------------------------- on both databases

class Schueler : public SchuelerTest
{
};

// A missing class sorts first in ascending order on both databases, which is why Gina Gesperrt
// leads when the class is the first key. By birthday descending the days run 17, 3, 2, hence
// Muster, Gesperrt, Abel.
TEST_P(Schueler, SortOrderIsRewrittenStoredBackOrReplacedByTheDefault)
{
    // Gina has no class; birthdays on the 17th (Anna), 2nd (Ben) and 3rd (Gina).
    const struct
    {
        // The stored text is compared literally. The last two rows expect the same three keys but
        // differ in the blanks after the commas, so the two expected strings can't be merged into
        // one.
        const char *gespeichert, *gespeichertDanach, *namen;
    } faelle[] = {
        {"Klasse, Name", "Klassen.Klasse,Schueler.Name", "Gesperrt Abel Muster"},
        {"Geburtstag desc", "Day(Schueler.Geburtsdatum) desc", "Muster Gesperrt Abel"},
        {"Name desc", "Schueler.Name desc", "Muster Gesperrt Abel"},
        {"Unbekannt", "Klassen.Klasse,Schueler.Name,Schueler.Vorname", "Gesperrt Abel Muster"},
        {"", "Klassen.Klasse, Schueler.Name, Schueler.Vorname", "Gesperrt Abel Muster"},
    };
    for (const auto &f : faelle) {
        // The setting is input and output at once: Lese_Daten writes the rewritten order back into
        // it. It has to be set anew in each pass, or a case would start from the result of the one
        // before.
        SchoolSettings().SchuelerSortierFelder = QString::fromUtf8(f.gespeichert);
        EXPECT_EQ(AktSchueler->Lese_Daten(), 3) << f.gespeichert;
        EXPECT_EQ(SchoolSettings().SchuelerSortierFelder, QString::fromUtf8(f.gespeichertDanach))
            << f.gespeichert;
        QStringList namen;
        // The loop tests the result of first() and next() as well as eof(), so an empty list
        // yields no names and a failed move ends the walk.
        for (bool ok = liste()->first(); ok && !liste()->eof(); ok = liste()->next())
            namen << F("Name")->asString();
        EXPECT_EQ(namen.join(QLatin1Char(' ')), QString::fromUtf8(f.namen)) << f.gespeichert;
    }
}

// The list comes in the order the database itself gives the joined rows for the sort keys, with
// its collation (case, umlauts) and its place for missing classes, first names and birthdays. The
// keys leave no two rows equal on either database (the order of equal rows is the server's).
TEST_P(Schueler, ListOrderIsTheDatabasesOwnForTheSortKeys)
{
    // Inserted out of key order: four spellings of one name in 5a, two students without a class.
    exec("INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, Gesperrt, Volljaehrig, "
         "Schuljahresabschnitts_ID, Geburtsdatum) VALUES "
         "(19, 'müller', 'Tom', 3, 2, '-', '-', '-', 1, '2013-05-17'), "
         "(16, 'Müller', 'Uwe', 3, 2, '-', '-', '-', 1, '2013-05-17'), "
         "(18, 'Muller', 'Vera', 4, 2, '-', '-', '-', 1, '2014-05-02'), "
         "(17, 'MÜLLER', 'Wim', 3, 2, '-', '-', '-', 1, NULL), "
         "(21, 'Abel', NULL, 4, 2, '-', '-', '-', 1, '2013-11-02'), "
         "(20, 'abel', 'Zoe', 4, 2, '-', '-', '-', 1, NULL)");
    // Students 20 and 21 get no section row, so their class comes out null in a left join. The
    // other four join class 1 with WechselNr 0, the value the reference statement below joins on.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (24, 19, 1, 0, 0, 1, 1), (23, 16, 1, 0, 0, 1, 1), "
         "(22, 18, 1, 0, NULL, 1, 1), (25, 17, 1, 0, 0, 1, 1)");
    const struct
    {
        const char *gespeichert, *bedingung;
    } faelle[] = {
        {"", ""},
        {"Name desc, Vorname desc", ""},
        {"Vorname, Klasse desc", ""},
        {"Geburtstag desc, Geburtsmonat, Vorname", ""},
        {"Klasse, Name, Vorname", "Schueler.Name like :name"},
    };
    for (const auto &f : faelle) {
        // Order, condition and values are all inputs of Lese_Daten and must be in place before it
        // runs. The values are cleared so that a name bound in one pass doesn't linger in the
        // next.
        SchoolSettings().SchuelerSortierFelder = QString::fromUtf8(f.gespeichert);
        AktSchueler->Bedingung = QString::fromUtf8(f.bedingung);
        AktSchueler->BedingungWerte.clear();
        // This tests the first character, that is, whether a condition was given at all. The value
        // is bound only then, because only that condition holds the placeholder :name.
        if (*f.bedingung)
            AktSchueler->BedingungWerte.insert(QStringLiteral("name"), QStringLiteral("M%"));
        // An empty list would equal an empty reference result and prove nothing, so at least one
        // row is required here.
        ASSERT_GT(AktSchueler->Lese_Daten(), 0) << f.gespeichert;
        // This local variable hides the fixture's method of the same name, so the loop below has
        // to reach the method through this->.
        QList<int> liste;
        for (bool ok = this->liste()->first(); ok && !this->liste()->eof(); ok = this->liste()->next())
            liste << F("ID")->asInteger();

        QString orderBy;
        // The check turns the setting, as Lese_Daten left it, into the ORDER BY text for this
        // connection. It therefore has to follow the reading.
        ASSERT_TRUE(SchuelerSortierungPruefen(SchoolSettings().SchuelerSortierFelder, conn(), orderBy));
        // WechselNr=0 stands in the join and not in the WHERE part: there it would drop the
        // students without a section, whose WechselNr is null. The condition is taken after
        // Lese_Daten, which puts the standard condition in place of an empty one; without that the
        // brackets would stay empty and the statement would not parse.
        QString sql = QStringLiteral("SELECT Schueler.ID FROM Schueler LEFT JOIN SchuelerLernabschnittsdaten ON "
                                     "SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID AND "
                                     "SchuelerLernabschnittsdaten.WechselNr=0 LEFT JOIN Klassen ON "
                                     "Klassen.ID=SchuelerLernabschnittsdaten.Klassen_ID WHERE (") +
                      AktSchueler->Bedingung + QStringLiteral(") ORDER BY ") + orderBy;
        // SQLite takes the statement only in its adapted form, MariaDB runs it as built. The
        // adaptation comes last because it works on the complete text including ORDER BY.
        if (conn().kind() == db::DriverKind::SQLite)
            sql = SchuelerListeSQLiteAnpassen(sql);
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(sql, rs, AktSchueler->AbfrageWerte())) << sql.toStdString();
        QList<int> erwartet;
        for (const QVariantList &r : rs.rows)
            erwartet << r.value(0).toInt();
        // Both lists are compared unsorted, since the sequence itself is what counts here.
        EXPECT_EQ(liste, erwartet) << f.gespeichert;
    }
}

TEST_P(Schueler, AFailingConditionFallsBackToTheActiveStudents)
{
    // The column doesn't exist, so the failure comes from the database while the statement is
    // prepared or run, not from a check of the text.
    AktSchueler->Bedingung = QStringLiteral("Schueler.GibtEsNicht=:x");
    AktSchueler->BedingungWerte = {{QStringLiteral("x"), 1}};
    AktSchueler->setBedingungText(QStringLiteral("Kaputt"));
    AktSchueler->setFilterTyp(ftIndivIDual);
    EXPECT_EQ(AktSchueler->Lese_Daten(), 3); // status 2, not deleted (Gina has no section)
    // Condition, text and filter type have to go back together. If one of them stayed behind, the
    // list would show the active students under the label of the failed condition.
    EXPECT_EQ(AktSchueler->Bedingung, AktSchueler->StandardBedingung());
    EXPECT_EQ(AktSchueler->BedingungText(), QStringLiteral("Aktiv"));
    // The list is the standard list again, and the message says so in German beside the
    // database's own words.
    EXPECT_EQ(AktSchueler->FilterTyp(), ftStandard);
    // One message only: reading the active students after the failure must not ask or report a
    // second time.
    ASSERT_EQ(gefragt.size(), 1);
    EXPECT_TRUE(gefragt.first().startsWith(
        QStringLiteral("Die Schülerliste konnte mit der Bedingung \"Kaputt\" nicht gelesen werden. Es werden "
                       "die aktiven Schüler gezeigt.\n\n")))
        << gefragt.first().toStdString();
    EXPECT_TRUE(gefragt.first().contains(QStringLiteral("GibtEsNicht"))) << gefragt.first().toStdString();
}

// A reader of the same students (the exchange export) runs the list's statement or its simple
// form with the values bound to the list, also after the fall-back replaced the condition.
TEST_P(Schueler, ListStatementsWithTheirValuesGiveTheListsStudentsAgain)
{
    const struct
    {
        const char *bedingung, *wert;
    } faelle[] = {
        {"Schueler.Name=:name", "Abel"},
        {"Schueler.GibtEsNicht=:name", "Abel"}, // falls back to the active students
    };
    for (const auto &f : faelle) {
        AktSchueler->Bedingung = QString::fromLatin1(f.bedingung);
        AktSchueler->BedingungWerte = {{QStringLiteral("name"), QString::fromLatin1(f.wert)}};
        ASSERT_GT(AktSchueler->Lese_Daten(), 0) << f.bedingung;
        // The expected IDs come from ID_Liste, filled by the same reading. They are sorted because
        // the simple statement is compared by its set of students, not by their order.
        QList<int> erwartet;
        for (int i = 0; i < AktSchueler->ID_Liste.Count(); ++i)
            erwartet << AktSchueler->ID_Liste[i];
        std::sort(erwartet.begin(), erwartet.end());
        // The text handed to other readers must be the one the list really ran, also after the
        // fall-back, when the condition set above is no longer in force.
        EXPECT_EQ(AktSchueler->MyCommandText(), liste()->sql()) << f.bedingung;
        // The simple form goes through the SQLite adaptation on both databases here, so its result
        // has to be a statement MariaDB accepts as well.
        for (const QString &sql :
             {AktSchueler->MyCommandText(), SchuelerListeSQLiteAnpassen(AktSchueler->AbfrageTextEinFach())}) {
            db::ResultSet rs;
            // AbfrageWerte is called after Lese_Daten so that the values belong to the condition
            // now in force. Values of the replaced condition would not fit its placeholders.
            ASSERT_TRUE(conn().select(sql, rs, AktSchueler->AbfrageWerte())) << sql.toStdString();
            QList<int> ids;
            // The ID column is looked up by name, as the two statements need not select their
            // columns in the same order.
            for (const QVariantList &r : rs.rows)
                ids << r.value(rs.indexOf(QStringLiteral("ID"))).toInt();
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids, erwartet) << sql.toStdString();
        }
    }
}

TEST_P(Schueler, ConditionValuesAreBoundAndExternalStudentsCountAsActiveOnRequest)
{
    AktSchueler->Bedingung = QStringLiteral("Schueler.Name=:name");
    // Pasted into the text, this value would give Schueler.Name='Abel' OR '1'='1' and match every
    // student. Bound as a value it is one unusual name that nobody has, so the count is 0.
    AktSchueler->BedingungWerte = {{QStringLiteral("name"), QStringLiteral("Abel' OR '1'='1")}};
    EXPECT_EQ(AktSchueler->Lese_Daten(), 0);

    TessilSettings->FExterneWieAktive = true;
    // With no condition set, Lese_Daten builds the standard one from the settings. The flag is
    // therefore set first, and the count rises from 3 to 4 because student 3 joins in.
    AktSchueler->Bedingung.clear();
    EXPECT_EQ(AktSchueler->Lese_Daten(), 4);
    EXPECT_EQ(AktSchueler->BedingungText(), QStringLiteral("Aktiv oder extern"));
    // Each student once, also Ben with his class-change section and Gina without any.
    QList<int> ids;
    for (int i = 0; i < AktSchueler->ID_Liste.Count(); ++i)
        ids << AktSchueler->ID_Liste[i];
    std::sort(ids.begin(), ids.end());
    // A list is compared and not a set, so a student doubled by a join over several sections would
    // show up as a fifth entry.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4}));
    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 4));
    EXPECT_TRUE(F("Klasse")->isNull());
    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(F("Klasse")->asString(), QStringLiteral("5a"));
    // The simple form leaves out the computed birth month, so a reader that needs it has to use
    // the full statement.
    EXPECT_FALSE(AktSchueler->AbfrageTextEinFach().contains(QStringLiteral("Geburtsmonat")));
}

TEST_P(Schueler, DetailsFollowTheVisibleKindsAndAreNotReloadedForTheSameStudent)
{
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Name1) VALUES (1, 1, 1, 'Muster'), "
         "(2, 1, 2, 'Muster')");
    exec("INSERT INTO SchuelerMerkmale (ID, Schueler_ID, Kurztext) VALUES (1, 1, 'X')");
    listeAuf(1);
    // Setting the visible kinds loads the details of the current student at once, so the list must
    // already stand on student 1.
    AktSchueler->setSichtbareDetails({sdErzAdressen});
    db::Query *erz = AktSchueler->ErzieherAdresse->Datenquelle();
    ASSERT_TRUE(erz->isActive());
    EXPECT_EQ(erz->recordCount(), 2);
    // The phone numbers are opened along with the guardian addresses although only sdErzAdressen
    // was asked for. The remarks were not asked for and stay closed.
    EXPECT_TRUE(AktSchueler->TelefonNr->Datenquelle()->isActive());
    EXPECT_FALSE(AktSchueler->Merkmale->Datenquelle()->isActive());
    // The cursor serves as the probe: it is moved to row 2 of 2, and reopening the query would put
    // it back on row 1. Staying on 2 shows that DetailsLaden left the query alone.
    erz->last();
    AktSchueler->DetailsLaden();
    EXPECT_EQ(erz->recNo(), 2); // not reopened
    // A kind that becomes visible later is loaded at that moment, for the student the list already
    // shows.
    AktSchueler->setSichtbareDetails({sdIndivIDual2});
    EXPECT_EQ(AktSchueler->Merkmale->Datenquelle()->recordCount(), 1);
}

TEST_P(Schueler, ALockedStudentRefusesDetailEditsWithItsMessage)
{
    // Student 4 is the locked one. The refusal works at two places with two texts: append on a
    // detail query returns false with one, edit on the list itself with the other.
    listeAuf(4);
    AktSchueler->setSichtbareDetails({sdIndivIDual2});
    db::Query *m = AktSchueler->Merkmale->Datenquelle();
    EXPECT_FALSE(m->append());
    EXPECT_TRUE(
        gefragt.contains(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt")));
    EXPECT_FALSE(liste()->edit());
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Die Bearbeitung dieses Schülers ist nicht möglich")));
}

TEST_P(Schueler, ADetailRowGetsItsLinkAndStampsTheStudentWhenTheListMoves)
{
    listeAuf(1);
    AktSchueler->setSichtbareDetails({sdIndivIDual2});
    db::Query *m = AktSchueler->Merkmale->Datenquelle();
    ASSERT_TRUE(m->append());
    // Only the text is set. The link to the student is filled in by the detail object, and the
    // count for Schueler_ID=1 below proves that it reached the table.
    m->fieldByName(QStringLiteral("Kurztext"))->setValue(QStringLiteral("Z"));
    ASSERT_TRUE(m->post()) << m->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerMerkmale WHERE Schueler_ID=1")), 1);
    // BearbAkt remembers that a detail of the current student was changed. The stamp on the
    // student row is not written with the detail but when the list leaves the student.
    EXPECT_TRUE(AktSchueler->BearbAkt);
    liste()->locate(QStringLiteral("ID"), 2);
    EXPECT_FALSE(AktSchueler->BearbAkt);
    // Read for student 1 while the list already stands on 2: the stamp must go to the student that
    // was left, not to the one arrived at.
    EXPECT_EQ(wert(QStringLiteral("SELECT ModifiziertVon FROM Schueler WHERE ID=1")).toString(), u"Tester");
    EXPECT_FALSE(wert(QStringLiteral("SELECT ModifiziertAm FROM Schueler WHERE ID=1")).isNull());
    // Reloaded for the next student.
    EXPECT_EQ(m->param(QStringLiteral("ID")).toInt(), 2);
    EXPECT_TRUE(m->isEmpty());
}

TEST_P(Schueler, SavingStampsTheEditorAndTrimsTheName)
{
    listeAuf(2);
    ASSERT_TRUE(liste()->edit());
    // Blanks are cut at both ends before storing. The stamp is written by the same post, unlike
    // for a detail row, where it waits for the list to move.
    F("Name")->setValue(QStringLiteral("  Abel "));
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT Name FROM Schueler WHERE ID=2")).toString(), u"Abel");
    EXPECT_EQ(wert(QStringLiteral("SELECT ModifiziertVon FROM Schueler WHERE ID=2")).toString(), u"Tester");
}

TEST_P(Schueler, AStudentComingOfAgeGetsOneGuardianRowOfTheAdultKind)
{
    const QDate heute = QDate::currentDate();
    const QDate grenze = VolljaehrigkeitsGrenze(heute);
    // Student 2 is born exactly on the limit and counts as adult, student 1 one day later and does
    // not. If today were 16 December 2026, the two dates would be 16 and 17 December 2008.
    exec(QStringLiteral("UPDATE Schueler SET Geburtsdatum=? WHERE ID=2"), {grenze});
    exec(QStringLiteral("UPDATE Schueler SET Geburtsdatum=? WHERE ID=1"), {grenze.addDays(1)});
    // The second round saves students whose state is already settled. It must not add a second
    // guardian row for student 2, which the count of 1 below checks.
    for (int runde = 0; runde < 2; ++runde) {
        for (qint64 id : {2, 1}) {
            listeAuf(id);
            ASSERT_TRUE(liste()->edit());
            // The added blank marks the row as changed, so that post has something to save and its
            // checks run. It doesn't survive: the guardian row below holds "Ben" without it.
            F("Vorname")->setValue(F("Vorname")->asString() + QStringLiteral(" "));
            ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
        }
    }
    EXPECT_EQ(wert(QStringLiteral("SELECT Volljaehrig FROM Schueler WHERE ID=2")).toString(), u"+");
    EXPECT_EQ(wert(QStringLiteral("SELECT Volljaehrig FROM Schueler WHERE ID=1")).toString(), u"-");
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerErzAdr WHERE Schueler_ID=2")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerErzAdr WHERE Schueler_ID=1")), 0);
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("SELECT ErzieherArt_ID, Anrede1, Name1, Vorname1, ErzAnschreiben "
                                     "FROM SchuelerErzAdr WHERE Schueler_ID=2"),
                      rs));
    ASSERT_EQ(rs.rows.size(), 1);
    // Kind 3 goes together with the salutation "Herr"; it is one of the two adult kinds, 3 and 4,
    // whose absence is tested next.
    EXPECT_EQ(rs.rows[0][0].toInt(), 3);
    EXPECT_EQ(rs.rows[0][1].toString(), u"Herr");
    EXPECT_EQ(rs.rows[0][2].toString(), u"Abel");
    EXPECT_EQ(rs.rows[0][3].toString(), u"Ben");
    EXPECT_EQ(rs.rows[0][4].toString(), u"+");
}

TEST_P(Schueler, AMissingAdultKindIsReportedAfterTheSave)
{
    // Both adult kinds are removed, so the lookup fails whatever the sex of the student.
    exec("DELETE FROM K_ErzieherArt WHERE ID IN (3, 4)");
    exec(QStringLiteral("UPDATE Schueler SET Geburtsdatum=? WHERE ID=2"), {QDate(2000, 1, 1)});
    listeAuf(2);
    ASSERT_TRUE(liste()->edit());
    // The second name ends up in the guardian row too: "Ben" and "Maria" are joined to "Ben Maria"
    // there, with one blank between them.
    F("Zusatz")->setValue(QStringLiteral("Maria"));
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(gefragt,
              QStringList{QStringLiteral("Die Erzieherart \"Schüler ist volljährig\" oder \"Schülerin ist "
                                         "volljährig\" wurde nicht gefunden.")});
    // The message must wait until the transaction is closed. A dialog left open inside it would
    // hold the database locks for as long as the user takes to answer.
    EXPECT_FALSE(frageInTransaktion);
    // Without a kind the row is found by the first names.
    EXPECT_EQ(wert(QStringLiteral("SELECT Vorname1 FROM SchuelerErzAdr WHERE Schueler_ID=2")).toString(),
              u"Ben Maria");
}

TEST_P(Schueler, TheDateCheckAsksAbortOrIgnore)
{
    TessilSettings->FDateCheck = true;
    const struct
    {
        int antwort;
        bool gespeichert;
    } faelle[] = {{Abbrechen, false}, {Ignorieren, true}};
    for (const auto &f : faelle) {
        antworten = {{QStringLiteral("Es traten die folgenden Inkonsistenzen"), f.antwort}};
        // The record is emptied in each pass because the question is asked again each time and the
        // size is compared with 1.
        gefragt.clear();
        listeAuf(1);
        ASSERT_TRUE(liste()->edit());
        // 1 August 2010 lies before Anna's birth on 17 May 2014, so exactly one conflict line
        // follows the heading.
        F("Aufnahmedatum")->setValue(QDate(2010, 8, 1));
        // On abort post returns false and the row stays in edit mode with its entries, so the date
        // can be corrected. On ignore the row is stored despite the conflict.
        EXPECT_EQ(liste()->post(), f.gespeichert);
        ASSERT_EQ(gefragt.size(), 1);
        EXPECT_EQ(gefragt[0],
                  QStringLiteral("Es traten die folgenden Inkonsistenzen bei Datumsangaben auf\n\r"
                                 "Aufnahmedatum < Geburtsdatum\n\r"));
        EXPECT_EQ(liste()->state(), f.gespeichert ? db::DatasetState::Browse : db::DatasetState::Edit);
        // After the abort the row is still being edited; the change has to be dropped before the
        // next pass positions the list again.
        liste()->cancel();
    }
}

TEST_P(Schueler, ANewAddressGoesToTheGuardiansAtTheSameOldAddressOnly)
{
    // Only row 1 fits on every count. Row 2 differs from the old address in the house number
    // alone, and row 3 has the same address but belongs to student 2.
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Name1, ErzStrassenname, ErzHausNr, "
         "ErzOrt_ID) "
         "VALUES (1, 1, 1, 'Mutter', 'Ringstraße', '3', 1), (2, 1, 2, 'Vater', 'Ringstraße', '5', 1), "
         "(3, 2, 2, 'Fremd', 'Ringstraße', '3', 1)");
    antworten = {{QStringLiteral("Sollen die geänderten Adressangaben"), Ja}};
    listeAuf(1);
    ASSERT_TRUE(liste()->edit());
    F("Strassenname")->setValue(QStringLiteral("Hauptstraße"));
    F("HausNr")->setValue(QStringLiteral("7"));
    F("Ort_ID")->setValue(2);
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    // Joins street, house number and town ID into one text for comparison. The ID must exist,
    // since the first row is read without a check.
    const auto adresse = [this](int id) {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("SELECT ErzStrassenname, ErzHausNr, ErzOrt_ID FROM SchuelerErzAdr WHERE ID=?"), rs,
            {id});
        return QStringLiteral("%1 %2 %3")
            .arg(rs.rows[0][0].toString(), rs.rows[0][1].toString(), rs.rows[0][2].toString());
    };
    EXPECT_EQ(adresse(1), QStringLiteral("Hauptstraße 7 2"));
    EXPECT_EQ(adresse(2), QStringLiteral("Ringstraße 5 1"));
    EXPECT_EQ(adresse(3), QStringLiteral("Ringstraße 3 1"));
    EXPECT_FALSE(frageInTransaktion);
}

TEST_P(Schueler, ChangedOrNewNumbersGoToThePhoneRows)
{
    // Row 1 holds the student's old number and is to be overwritten; row 2 is another number of
    // the same student and must stay as it is.
    exec("INSERT INTO SchuelerTelefone (ID, Schueler_ID, TelefonArt_ID, Telefonnummer) VALUES (1, 1, 1, "
         "'0251 123'), "
         "(2, 1, 2, '0171 9')");
    antworten = {{QStringLiteral("Soll die geänderte Nummer"), Ja}};
    listeAuf(1);
    ASSERT_TRUE(liste()->edit());
    F("Telefon")->setValue(QStringLiteral("0251 999"));
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    // value(0) gives an empty string when nothing was asked, so a missing question fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(gefragt.value(0), QStringLiteral("Soll die geänderte Nummer auch in der Liste der zusätzlichen "
                                               "Telefonnummern aktualisiert werden?"));
    EXPECT_EQ(wert(QStringLiteral("SELECT Telefonnummer FROM SchuelerTelefone WHERE ID=1")).toString(),
              u"0251 999");
    EXPECT_EQ(wert(QStringLiteral("SELECT Telefonnummer FROM SchuelerTelefone WHERE ID=2")).toString(),
              u"0171 9");

    // Emptied so that index 0 below is the question asked for student 2 and not the earlier one.
    gefragt.clear();
    // Student 2 has no phone rows yet, so the offer is to insert and not to update, with a wording
    // of its own. The answer set above serves both, as it matches on the common beginning.
    listeAuf(2);
    ASSERT_TRUE(liste()->edit());
    F("Telefon")->setValue(QStringLiteral("02504 55"));
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(
        gefragt.value(0),
        QStringLiteral(
            "Soll die geänderte Nummer auch in die Liste der zusätzlichen Telefonnummern eingefügt werden?"));
    db::ResultSet rs;
    conn().select(
        QStringLiteral("SELECT TelefonArt_ID, Telefonnummer FROM SchuelerTelefone WHERE Schueler_ID=2"), rs);
    ASSERT_EQ(rs.rows.size(), 1);
    // An inserted number gets phone kind 1.
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
    EXPECT_EQ(rs.rows[0][1].toString(), u"02504 55");
}

TEST_P(Schueler, AChangedNumberIsOfferedOnlyWhenTheListHoldsTheOldOne)
{
    // The old number is in the table, but under student 2; student 1 has only a different one. The
    // search must be limited to the student's own rows.
    exec("INSERT INTO SchuelerTelefone (ID, Schueler_ID, TelefonArt_ID, Telefonnummer) VALUES (1, 1, 2, "
         "'0171 9'), (2, 2, 1, '0251 123')");
    // A yes is prepared although no question is expected: if one were asked, it would show in
    // gefragt and the change would really be carried out.
    antworten = {{QStringLiteral("Soll die geänderte Nummer"), Ja}};
    listeAuf(1);
    ASSERT_TRUE(liste()->edit());
    F("Telefon")->setValue(QStringLiteral("0251 999"));
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_TRUE(gefragt.isEmpty()) << gefragt.join(u'|').toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Telefonnummer='0251 123'")),
              1);
}

TEST_P(Schueler, ARefusedStudentRowLeavesGuardiansAndPhonesUnchanged)
{
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Name1, ErzStrassenname, ErzHausNr, "
         "ErzOrt_ID) "
         "VALUES (1, 1, 1, 'Mutter', 'Ringstraße', '3', 1)");
    exec("INSERT INTO SchuelerTelefone (ID, Schueler_ID, TelefonArt_ID, Telefonnummer) VALUES (1, 1, 1, "
         "'0251 123')");
    // A test-only trigger refuses the student row.
    if (GetParam() == Kind::SQLite)
        exec("CREATE TRIGGER schueler_verweigert BEFORE UPDATE ON Schueler WHEN NEW.Name='Fehler' "
             "BEGIN SELECT RAISE(ABORT, 'verweigert'); END");
    else
        exec("CREATE TRIGGER schueler_verweigert BEFORE UPDATE ON Schueler FOR EACH ROW BEGIN "
             "IF NEW.Name='Fehler' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='verweigert'; END IF; END");
    // Both questions are answered with yes, so guardians and phones are due to be written. Only
    // then does it mean something that they stay unchanged.
    antworten = {{QStringLiteral("Sollen die geänderten Adressangaben"), Ja},
                 {QStringLiteral("Soll die geänderte Nummer"), Ja}};
    listeAuf(1);
    ASSERT_TRUE(liste()->edit());
    F("Name")->setValue(QStringLiteral("Fehler"));
    F("Strassenname")->setValue(QStringLiteral("Hauptstraße"));
    F("Telefon")->setValue(QStringLiteral("0251 999"));
    // The result is kept and the trigger dropped before the checks, so that no failing assertion
    // after the save can return while the trigger still exists.
    const bool gespeichert = liste()->post();
    exec("DROP TRIGGER schueler_verweigert");
    EXPECT_FALSE(gespeichert);
    EXPECT_EQ(liste()->state(), db::DatasetState::Edit);
    // Student row, guardians and phones share one transaction; a refused student row has to roll
    // all of it back and leave none open.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(wert(QStringLiteral("SELECT ErzStrassenname FROM SchuelerErzAdr WHERE ID=1")).toString(),
              u"Ringstraße");
    EXPECT_EQ(wert(QStringLiteral("SELECT Telefonnummer FROM SchuelerTelefone WHERE ID=1")).toString(),
              u"0251 123");
    EXPECT_EQ(wert(QStringLiteral("SELECT Name FROM Schueler WHERE ID=1")).toString(), u"Muster");
    // The next attempt without the refusal writes everything.
    F("Name")->setValue(QStringLiteral("Muster"));
    // Street and phone number are still in the edited row from the first attempt, only the name
    // was set back. The trigger is gone by now, and the answers are still in place for the
    // questions.
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT ErzStrassenname FROM SchuelerErzAdr WHERE ID=1")).toString(),
              u"Hauptstraße");
    EXPECT_EQ(wert(QStringLiteral("SELECT Telefonnummer FROM SchuelerTelefone WHERE ID=1")).toString(),
              u"0251 999");
}

TEST_P(Schueler, TheSameNameCheckListsTheStudentsFound)
{
    // The second Anna Muster carries the deletion mark and has no birth date. She is counted all
    // the same, and the message shows both facts.
    exec("INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Geburtsdatum) VALUES "
         "(6, 'Muster', 'Anna', 2, '+', NULL)");
    antworten = {{QStringLiteral("\"Muster, Anna\""), Nein}};
    listeAuf(1);
    ASSERT_TRUE(liste()->append());
    F("Name")->setValue(QStringLiteral("Muster"));
    F("Vorname")->setValue(QStringLiteral("Anna"));
    // The start value differs from the expected 0, so the check below shows that the call itself
    // set the ID.
    qint64 id = -1;
    // With the answer "Nein" to going on anyway, the call returns true, which tells the caller
    // that the name counts as taken.
    EXPECT_TRUE(AktSchueler->ExistiertSchon(id));
    EXPECT_EQ(id, 0);
    ASSERT_EQ(gefragt.size(), 1);
    const QString erwartet1 =
        QStringLiteral("\"Muster, Anna\" existiert bereits 2 mal: \n\r- Geburtsdatum 17.05.2014"
                       "\n\r- ohne Geburtsdatum (mit Löschmarkierung)\n\rTrotzdem fortfahren?");
    const QString erwartet2 =
        QStringLiteral("\"Muster, Anna\" existiert bereits 2 mal: \n\r- ohne Geburtsdatum (mit "
                       "Löschmarkierung)\n\r- Geburtsdatum 17.05.2014\n\rTrotzdem fortfahren?");
    // The order of the two students found is not fixed, so either sequence of the lines is
    // accepted, but nothing else in the text may differ.
    EXPECT_TRUE(gefragt[0] == erwartet1 || gefragt[0] == erwartet2) << gefragt[0].toStdString();
    // Once per student.
    EXPECT_FALSE(AktSchueler->ExistiertSchon(id));
    liste()->cancel();
}

TEST_P(Schueler, ANewStudentGetsItsFirstSectionWithItsRemarkRow)
{
    listeAuf(1);
    // Class and year for the first section come from NeuaufnahmeDaten and not from fields of the
    // student row, so they must be filled before post creates the section.
    AktSchueler->NeuaufnahmeDaten.Klasse_ID = 1;
    AktSchueler->NeuaufnahmeDaten.Jahrgang_ID = 1;
    ASSERT_TRUE(liste()->append());
    F("Name")->setValue(QStringLiteral("Neu"));
    F("Vorname")->setValue(QStringLiteral("Nina"));
    F("Status")->setValue(2);
    F("Schuljahresabschnitts_ID")->setValue(1);
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    const qint64 id = wert(QStringLiteral("SELECT ID FROM Schueler WHERE Name='Neu'")).toLongLong();
    ASSERT_GT(id, 0) << gefragt.join(QLatin1Char('|')).toStdString();
    // The key is assigned on saving; the list row must carry it afterwards, or later edits and
    // details would miss the new student.
    EXPECT_EQ(F("ID")->asLargeInt(), id);
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("SELECT ID, Klassen_ID, Jahrgang_ID, WechselNr FROM "
                                             "SchuelerLernabschnittsdaten WHERE Schueler_ID=?"),
                              rs, {id}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][1].toInt(), 1);
    EXPECT_EQ(rs.rows[0][2].toInt(), 1);
    // WechselNr 0 makes this the section through which the list finds the student's class.
    EXPECT_EQ(rs.rows[0][3].toInt(), 0);
    // The remark row hangs on the section and not on the student, so the section's ID from the row
    // just read is bound here.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"),
                     {rs.rows[0][0]}),
              1);
    // The new-row defaults.
    EXPECT_EQ(wert(QStringLiteral("SELECT StaatKrz FROM Schueler WHERE ID=?"), {id}).toString(), u"000");
    EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=?"), {id}).toString(), u"-");
    EXPECT_FALSE(conn().inTransaction());
}

// The base-data template: a new student takes the remembered values until it is cleared.
TEST_P(Schueler, ANewStudentTakesTheBaseDataTemplate)
{
    // These values are what the template will hold. BeginnBildungsgang is null so that the case of
    // an unfilled date is covered too.
    exec("UPDATE Schueler SET Ort_ID=2, Status=2, Aufnahmedatum='2024-08-01', BeginnBildungsgang=NULL, "
         "StaatKrz='100', EinschulungsartASD='1', Einschulungsjahr=2019 WHERE ID=1");
    listeAuf(1);
    // The template is taken from the student the list stands on, so the list has to be on student
    // 1 at this moment.
    AktSchueler->BasisDatenSetzen(true);
    ASSERT_TRUE(AktSchueler->BasisDaten.Gesetzt);
    struct Fall
    {
        bool vorlage;
        // An empty QVariant stands for a null field: converted it gives 0, an invalid date or an
        // empty string, just as the value of a null field does.
        QVariant ort, status, aufnahme, staat, einschulungsart, einschulungsjahr;
    };
    // The order of the two cases matters. The second expects status 2 without a template, and that
    // value is left over from the student saved in the first.
    const Fall faelle[] = {
        {true, 2, 2, QDate(2024, 8, 1), QStringLiteral("100"), QStringLiteral("1"), 2019},
        {false, QVariant(), 2, QVariant(), QStringLiteral("000"), QVariant(), QVariant()},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        if (!f.vorlage)
            AktSchueler->BasisDatenSetzen(false);
        EXPECT_EQ(AktSchueler->BasisDaten.Gesetzt, f.vorlage);
        ASSERT_TRUE(liste()->append());
        EXPECT_EQ(F("Ort_ID")->value().toInt(), f.ort.toInt());
        // Without the template the status is that of the last new student.
        EXPECT_EQ(F("Status")->value().toInt(), f.status.toInt());
        EXPECT_EQ(F("Aufnahmedatum")->value().toDate(), f.aufnahme.toDate());
        EXPECT_TRUE(F("BeginnBildungsgang")->isNull()) << "an empty date does not count";
        EXPECT_EQ(F("StaatKrz")->asString(), f.staat.toString());
        EXPECT_EQ(F("EinschulungsartASD")->asString(), f.einschulungsart.toString());
        EXPECT_EQ(F("Einschulungsjahr")->value().toInt(), f.einschulungsjahr.toInt());
        F("Name")->setValue(QStringLiteral("Vorlage"));
        // The two new students differ in the first name only, which lets the select below find the
        // right one.
        F("Vorname")->setValue(f.vorlage ? QStringLiteral("Mit") : QStringLiteral("Ohne"));
        ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
        EXPECT_EQ(wert(QStringLiteral("SELECT Ort_ID FROM Schueler WHERE Name='Vorlage' AND Vorname=?"),
                       {F("Vorname")->asString()})
                      .toInt(),
                  f.ort.toInt());
    }
}

TEST_P(Schueler, DeletingMarksTheStudentAndTakesItOffTheSavedLists)
{
    exec("INSERT INTO SchuelerListe (ID, Bezeichnung) VALUES (1, 'Liste')");
    exec("INSERT INTO SchuelerListe_Inhalt (Liste_ID, Schueler_ID) VALUES (1, 1), (1, 2)");
    listeAuf(1);
    // The row is not removed but marked as deleted and locked in one step, so it can still be read
    // below. The entries in saved lists are really deleted, for this student only.
    ASSERT_TRUE(AktSchueler->Loeschen(true));
    EXPECT_EQ(wert(QStringLiteral("SELECT Geloescht FROM Schueler WHERE ID=1")).toString(), u"+");
    EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=1")).toString(), u"+");
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerListe_Inhalt WHERE Schueler_ID=1")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerListe_Inhalt WHERE Schueler_ID=2")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(Schueler, WithoutAHostCourseMembershipsOfGradeRowsGoInOneBoundStatement)
{
    // Of these rows 100 links section 10 to course 7, 101 has no course, and 102 links another
    // section to the same course but is not among the IDs passed.
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID) VALUES (100, 10, 1, 7), "
         "(101, 10, 2, NULL), (102, 11, 1, 7)");
    exec("INSERT INTO Kurs_Schueler (Kurs_ID, Schueler_ID) VALUES (7, 1), (7, 2), (8, 1)");
    TIntegerList ids;
    ids.Add(100);
    ids.Add(101);
    ASSERT_TRUE(SchuelerHost().kursSchuelerLoeschenMitLeistungsIDs(conn(), ids));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("SELECT Kurs_ID, Schueler_ID FROM Kurs_Schueler ORDER BY Kurs_ID, Schueler_ID"), rs));
    // Only the pair (7, 1) goes. (7, 2) belongs to another student, and (8, 1) is a course that
    // none of the given grade rows names, so both must remain.
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0], (QVariantList{7, 2}));
    EXPECT_EQ(rs.rows[1], (QVariantList{8, 1}));
}

namespace {

// Records what the student code tells its host instead of showing it. What is not overridden keeps
// the behaviour of the base class.
struct ProbeHost : TSchuelerHost
{
    void statistikFehlerZeigen(db::Query *fehler, const QString &name) override
    {
        // The parameter hides the member of the same name, hence this->. The codes are copied out
        // at once, because the query belongs to the caller and may be reopened for the next
        // student.
        this->name = name;
        codes.clear();
        for (bool ok = fehler->first(); ok && !fehler->eof(); ok = fehler->next())
            codes << fehler->fieldByName(QStringLiteral("FEHLER"))->asString();
    }
    void statistikFehlerSchliessen() override { ++geschlossen; }
    void panelText(int panel, const QString &text) override { panels[panel] = text; }
    bool infoLeisteSichtbar() override { return true; }
    void filterMarkiertAus() override { ++filterAus; }
    QString name;
    QStringList codes;
    int geschlossen = 0, filterAus = 0;
    // Holds the last text for each panel. Asking for a panel that was never set gives an empty
    // text, so a missing call shows up as a failed comparison.
    std::map<int, QString> panels;
};

} // namespace

TEST_P(Schueler, StatisticsErrorsOfTheStudentLeaveOutTheIgnoredCodes)
{
    // A temporary table exists for this connection only and needs no change to the schema. The
    // student code must therefore read it over the same connection.
    exec("CREATE TEMPORARY TABLE VW_PLAUSIFEHLER (SCHUL_NR varchar(10), SATZART varchar(20), ID integer, "
         "FEHLER varchar(40))");
    // For student 1 the rows A1, B2, C3 and D4 come into question. A1 and B2 are on the ignore
    // list, D4 has a record type that isn't used, and the second C3 belongs to student 2, so a
    // single C3 remains.
    exec("INSERT INTO VW_PLAUSIFEHLER VALUES ('0', 'Schueler', 1, 'A1'), ('0', 'LeistungsDaten', 1, 'B2'), "
         "('0', 'Schueler', 1, 'C3'), ('0', 'Schueler', 2, 'C3'), ('0', 'Anderes', 1, 'D4')");
    ProbeHost host;
    // The host is a local object and only its address is passed on, so it must be unset again
    // before the test returns.
    SetSchuelerHost(&host);
    db::Query fehler(&conn());
    AktSchueler->StatistikFehlerDatenquelle = &fehler;
    // Entries may come with or without quotes and with blanks around them. The last one contains
    // quotes itself; it must count as an ordinary code that matches nothing and leave C3 in the
    // result.
    AktSchueler->StatistikFehlerIgnorieren = QStringLiteral("'A1', B2,x' OR '1'='1");
    // The filter type is set before the list is positioned, because the errors are fetched when a
    // student becomes current.
    AktSchueler->setFilterTyp(ftStatistikFehler);
    listeAuf(1);
    EXPECT_EQ(host.codes, QStringList{QStringLiteral("C3")});
    EXPECT_EQ(host.name, QStringLiteral("Muster, Anna"));
    EXPECT_EQ(host.panels[2], QStringLiteral("Bedingung: Aktiv"));
    EXPECT_TRUE(host.panels[1].startsWith(QStringLiteral("Sortierung: ")));
    AktSchueler->setFilterTyp(ftStandard);
    EXPECT_EQ(host.filterAus, 2); // every kind but the individual filter
    liste()->locate(QStringLiteral("ID"), 2);
    EXPECT_GE(host.geschlossen, 1);
    // The query is a local variable of this test; the pointer has to be cleared before it goes out
    // of scope.
    AktSchueler->StatistikFehlerDatenquelle = nullptr;
    SetSchuelerHost(nullptr);
    // SQLite has no DROP TEMPORARY TABLE. On MariaDB the word limits the statement to temporary
    // tables, so a permanent one of that name could not be hit.
    exec(GetParam() == Kind::SQLite ? "DROP TABLE VW_PLAUSIFEHLER" : "DROP TEMPORARY TABLE VW_PLAUSIFEHLER");
}

// The status bar names the condition of the main window's list; a student object of a run, which
// opens a list of its own, leaves it alone.
TEST_P(Schueler, OnlyTheListObjectTellsItsConditionInTheStatusBar)
{
    ProbeHost host;
    SetSchuelerHost(&host);
    AktSchueler->Bedingung = QStringLiteral("Schueler.Geloescht='+'");
    AktSchueler->setBedingungText(QStringLiteral("Gelöscht"));
    ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    EXPECT_EQ(host.panels[2], QStringLiteral("Bedingung: Gelöscht"));
    {
        db::Query q(&conn());
        // No student has the ID -1, so the query opens with its columns but without a row.
        q.setSql(QStringLiteral("select * from Schueler where ID=-1"));
        TSchueler helfer(&q);
        // Set before open, because opening is the moment at which the object could report its
        // condition.
        helfer.Automatic = true;
        ASSERT_TRUE(q.open());
    }
    EXPECT_EQ(host.panels[2], QStringLiteral("Bedingung: Gelöscht"));
    // The host is unset before it goes out of scope. The helper object was already destroyed at
    // the end of the inner block, before the query it works on.
    SetSchuelerHost(nullptr);
}

// Runs each TEST_P above once per database; the plain TEST cases are not affected. kindName
// supplies the suffix of the test name, which googletest requires to be unique and free of special
// characters.
INSTANTIATE_TEST_SUITE_P(Kinds, Schueler, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
