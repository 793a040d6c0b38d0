/*
 * Tests the operations that change whole student records: deleting, marking, locking, leaving,
 * duplicating and the checks run over many students. The first two tests need no database; they
 * compare the list of dependent tables with the schema description and try the schooling rule on
 * plain numbers. The others use the fixture, which opens the list on a student with listeAuf,
 * calls the operation through AktSchueler or the list, and then reads the tables again with
 * separate SQL. Messages to the user collect in gefragt, so a test that looks at them clears it
 * first.
 */
#include <QDate>
#include <QSet>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "server/schema/schemadescription.h"
#include "students/tests/schuelertestsupport.h"

using namespace schuelertest;

namespace {

using V = TSchueler::TVerknuepfung;

// The column names by which the schema check recognises a link to a student, compared without
// regard to case. A new table that names its link differently would not be noticed by that check.
bool istSchuelerSpalte(const QString &spalte)
{
    return spalte.compare(u"Schueler_ID", Qt::CaseInsensitive) == 0 ||
           spalte.compare(u"SchuelerID", Qt::CaseInsensitive) == 0 ||
           spalte.compare(u"TessilSchueler_ID", Qt::CaseInsensitive) == 0;
}

} // namespace

TEST(AbhaengigeTabellen, EveryTableWithAStudentColumnIsDeletedWithTheStudent)
{
    // Only tables linked directly by the student's id go in, in small letters, because the schema
    // may spell a name in another case.
    QSet<QString> erfasst;
    for (const auto &t : TSchueler::AbhaengigeTabellen()) {
        const ovrak::SchemaTable *tabelle =
            ovrak::SchemaDescription::schoolDatabase().table(QLatin1String(t.Tabelle));
        // Has to stop the test, since the next line reads through the pointer.
        ASSERT_NE(tabelle, nullptr) << t.Tabelle;
        EXPECT_NE(tabelle->column(QLatin1String(t.Spalte)), nullptr) << t.Tabelle << "." << t.Spalte;
        if (t.Art == V::Schueler)
            erfasst << QString::fromLatin1(t.Tabelle).toLower();
    }
    // Now the other way round, from the schema to the list: a table that is added to the schema
    // with a student column but not to the list fails here, before its rows can be left behind by
    // a deletion.
    for (const auto &t : ovrak::SchemaDescription::schoolDatabase().tables())
        for (const auto &c : t.columns)
            if (istSchuelerSpalte(c.name)) {
                EXPECT_TRUE(erfasst.contains(t.name.toLower())) << t.name.toStdString();
            }
    // Children before their parents.
    const auto &liste = TSchueler::AbhaengigeTabellen();
    // Gives the position of a table's first entry, because the order of the list is the order of
    // the deletes.
    auto stelle = [&](const char *name) {
        for (int i = 0; i < liste.size(); ++i)
            if (qstrcmp(liste[i].Tabelle, name) == 0)
                return i;
        return -1;
    };
    // Some children know only their parent's id, not the student's. Grades hang on Abschnitt_ID,
    // for example, so once the section is gone nothing leads from the student to them any more.
    const std::pair<const char *, const char *> kindEltern[] = {
        {"SchuelerEinzelleistungen", "SchuelerLeistungsdaten"},
        {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten"},
        {"SchuelerAbiFaecher", "SchuelerAbitur"},
        {"SchuelerFHRFaecher", "SchuelerFHR"},
        {"SchuelerBKFaecher", "SchuelerBKAbschluss"},
        {"Personengruppen_Personen", "SchuelerErzAdr"},
    };
    for (const auto &[kind, eltern] : kindEltern)
        EXPECT_LT(stelle(kind), stelle(eltern)) << kind;
}

TEST(Schulpflicht, FulfilledByYearsOrByTheLeavingGradeLevel)
{
    // By years, schooling is fulfilled when the school year less ten, or nine with gy8, reaches
    // the enrolment year, moved up by one for a third entry year. With 2024 - 10 = 2014, enrolment
    // in 2014 passes, and with three entry years 2014 misses 2015. A leaver in 2023 counts as
    // 2024. For enrolment before 1996 the years no longer matter: grade level 10 is needed, or 09
    // with gy8, and only leavers can fulfil it.
    const struct
    {
        bool abgaenger;
        int schuljahr, einschulung, ep;
        bool gy8;
        const char *jahrgang;
        bool erfuellt;
    } faelle[] = {
        {false, 2024, 2014, 0, false, "08", true},  // 0 counts as 2: 2014 >= 2014
        {false, 2024, 2014, 3, false, "08", false}, // 2014 < 2015
        {false, 2024, 2014, 1, false, "08", true},
        {false, 2023, 2014, 2, true, "08", true}, // nine years
        {false, 2023, 2014, 2, false, "08", false},
        {true, 2023, 2014, 2, false, "08", true},   // a leaver counts the current year
        {true, 2024, 1995, 2, false, "10", true},   // before 1996 the grade level decides
        {false, 2024, 1995, 2, false, "10", false}, // and only for leavers
        {true, 2024, 0, 2, true, "09", true},
        {true, 2024, 1995, 2, false, "09", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(TSchueler::SchulpflichtErfuellt(f.abgaenger, f.schuljahr, f.einschulung, f.ep, f.gy8,
                                                  QLatin1String(f.jahrgang)),
                  f.erfuellt)
            << f.schuljahr << " " << f.einschulung << " " << f.ep << " " << f.abgaenger;
}

// Fills the dependent tables for a student and counts them again, and looks after the trigger with
// which single tests make a statement fail.
class Satzoperationen : public SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A trigger left by an interrupted test would refuse deletes or inserts in this one.
        triggerWeg();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skipped or failed SetUp, so the drop is tried
        // only when shared is set. It comes before the base's TearDown because it still needs the
        // connection.
        if (shared)
            triggerWeg();
        SchuelerTest::TearDown();
    }
    void triggerWeg() { conn().execute(QStringLiteral("DROP TRIGGER IF EXISTS satzop_verweigert")); }

    // A row of the table linked by the column, the other required columns filled by type.
    void zeile(const char *tabelle, const char *spalte, const QVariant &wert, QVariantMap extra = {})
    {
        const ovrak::SchemaTable *t =
            ovrak::SchemaDescription::schoolDatabase().table(QLatin1String(tabelle));
        ASSERT_NE(t, nullptr);
        // The link value goes into the same map as the extras and replaces an extra of the same
        // name, so the loop has one place to look up given values.
        extra.insert(QLatin1String(spalte), wert);
        QStringList spalten, fragen;
        QVariantList werte;
        for (const auto &c : t->columns) {
            QVariant v;
            for (auto it = extra.cbegin(); it != extra.cend(); ++it)
                if (it.key().compare(c.name, Qt::CaseInsensitive) == 0)
                    v = it.value();
            const bool schluessel = t->key.contains(c.name, Qt::CaseInsensitive);
            // The database assigns a row id key itself, so the column is left out. Other key
            // columns need a value from here.
            if (!v.isValid() && schluessel && t->hasRowIdKey())
                continue;
            // Columns that may be NULL or have a default are left out as well. Key columns are
            // filled in any case, since a combined key may not be marked as required.
            if (!v.isValid() && (schluessel || (c.notNull && !c.hasDefault))) {
                switch (c.type) {
                case ovrak::ColumnType::Integer:
                case ovrak::ColumnType::Number:
                    // The counter gives each number a new value, from 1001 on, so that generated
                    // keys neither repeat nor meet the small ids the tests choose.
                    v = ++m_zaehler;
                    break;
                case ovrak::ColumnType::Date:
                case ovrak::ColumnType::DateTime:
                    v = QDate(2020, 1, 1);
                    break;
                case ovrak::ColumnType::Flag:
                    v = QStringLiteral("-");
                    break;
                default:
                    v = QStringLiteral("E");
                    break;
                }
            }
            if (!v.isValid())
                continue;
            spalten << c.name;
            fragen << QStringLiteral("?");
            werte << v;
        }
        // Only table and column names from the schema are put into the text; the values are bound.
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(QLatin1String(tabelle), spalten.join(u','), fragen.join(u',')),
             werte);
    }
    // One row per dependent table for the student with its section, grade and guardian.
    void zeilenFuer(qint64 schueler, qint64 abschnitt, qint64 leistung, qint64 erzieher)
    {
        // Grade and guardian come first and with fixed ids, because rows written in the loop refer
        // to them. The section itself is already part of the test data.
        zeile("SchuelerLeistungsdaten", "Abschnitt_ID", abschnitt, {{QStringLiteral("ID"), leistung}});
        zeile("SchuelerErzAdr", "Schueler_ID", schueler, {{QStringLiteral("ID"), erzieher}});
        for (const auto &t : TSchueler::AbhaengigeTabellen()) {
            const QString name = QLatin1String(t.Tabelle);
            // These three exist already; a second row would go beyond the one planned for each
            // table.
            if (name == u"SchuelerLernabschnittsdaten" || name == u"SchuelerLeistungsdaten" ||
                name == u"SchuelerErzAdr")
                continue;
            // The kind of link decides which id belongs in the column: that of the student, the
            // section, the grade or the guardian, or a key derived from the student.
            switch (t.Art) {
            case V::Schueler:
                zeile(t.Tabelle, t.Spalte, schueler);
                break;
            case V::Abschnitt:
                zeile(t.Tabelle, t.Spalte, abschnitt);
                break;
            case V::Leistung:
                zeile(t.Tabelle, t.Spalte, leistung);
                break;
            case V::ErzieherPerson:
                // Guardians and students share such a table, and their ids may be equal, so
                // PersonArt has to be set along with the id.
                zeile(t.Tabelle, t.Spalte, erzieher, {{QStringLiteral("PersonArt"), QStringLiteral("E")}});
                break;
            case V::SchuelerPerson:
                zeile(t.Tabelle, t.Spalte, schueler, {{QStringLiteral("PersonArt"), QStringLiteral("S")}});
                break;
            case V::SchuelerGuid:
                // These rows are linked through GU_ID, so the student must carry the same value
                // before a deletion can find them.
                exec(QStringLiteral("UPDATE Schueler SET GU_ID=? WHERE ID=?"), {guid(schueler), schueler});
                zeile(t.Tabelle, t.Spalte, guid(schueler));
                break;
            case V::SchuelerZugang:
                // Named by the student's platform row below.
                zeile(t.Tabelle, t.Spalte, zugang(schueler));
                break;
            // Links to teachers have no counterpart in a student's data.
            case V::Lehrer:
            case V::LehrerAbschnitt:
            case V::LehrerPerson:
            case V::LehrerZugang:
                break;
            }
        }
        // Done after the loop, when the platform row exists wherever its table stands in the list.
        // Until then its CredentialID does not point to the access row written above.
        exec(QStringLiteral("UPDATE SchuelerLernplattform SET CredentialID=? WHERE SchuelerID=?"),
             {zugang(schueler), schueler});
    }
    static QString guid(qint64 schueler) { return QStringLiteral("{satzop-%1}").arg(schueler); }
    // Lies far above the counter's values, 90001 for student 1, so that a generated number does
    // not pass for an access.
    static qint64 zugang(qint64 schueler) { return 90000 + schueler; }
    // Rows of the student in all dependent tables and the student table.
    int zeilenDes(qint64 schueler, qint64 abschnitt, qint64 leistung, qint64 erzieher)
    {
        // Counts by the known ids and not by joins from the student, so rows that a deletion left
        // without their parent are still found.
        int n = anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=?"), {schueler});
        for (const auto &t : TSchueler::AbhaengigeTabellen()) {
            QVariant wert = schueler;
            QString zusatz;
            switch (t.Art) {
            case V::Schueler:
                break;
            case V::Abschnitt:
                wert = abschnitt;
                break;
            case V::Leistung:
                wert = leistung;
                break;
            case V::ErzieherPerson:
                wert = erzieher;
                // Without this a student with the same number as the guardian would be counted
                // too.
                zusatz = QStringLiteral(" AND PersonArt='E'");
                break;
            case V::SchuelerPerson:
                zusatz = QStringLiteral(" AND PersonArt='S'");
                break;
            case V::SchuelerGuid:
                wert = guid(schueler);
                break;
            case V::SchuelerZugang:
                wert = zugang(schueler);
                break;
            case V::Lehrer:
            case V::LehrerAbschnitt:
            case V::LehrerPerson:
            case V::LehrerZugang:
                break;
            }
            n += anzahl(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?%3")
                            .arg(QLatin1String(t.Tabelle), QLatin1String(t.Spalte), zusatz),
                        {wert});
        }
        return n;
    }

    int m_zaehler = 1000;
};

TEST_P(Satzoperationen, TotalDeletionRemovesEveryRowOrNothing)
{
    struct Rows
    {
        qint64 schueler, abschnitt, leistung, erzieher;
    };
    // Student, section, grade and guardian of three students. The first is deleted, the second
    // refuses deletion, and the third must keep its rows in both cases.
    const Rows alle[] = {{1, 10, 100, 50}, {2, 11, 101, 51}, {3, 13, 103, 53}};
    for (const Rows &r : alle)
        zeilenFuer(r.schueler, r.abschnitt, r.leistung, r.erzieher);
    auto zaehlen = [&](const Rows &r) { return zeilenDes(r.schueler, r.abschnitt, r.leistung, r.erzieher); };
    int vorher[3];
    for (int i = 0; i < 3; ++i)
        vorher[i] = zaehlen(alle[i]);
    // One row for each table plus the student itself makes more than the number of tables. Were
    // some tables empty from the start, a count of 0 after the deletion would prove little.
    ASSERT_GT(vorher[0], int(TSchueler::AbhaengigeTabellen().size()));
    const struct
    {
        int ziel;
        bool verweigert;
    } faelle[] = {{0, false}, {1, true}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.ziel);
        if (f.verweigert) {
            // A delete late in the order is refused: all earlier ones go back.
            exec(
                GetParam() == Kind::SQLite
                    ? QStringLiteral("CREATE TRIGGER satzop_verweigert BEFORE DELETE ON SchuelerErzAdr BEGIN "
                                     "SELECT RAISE(ABORT, 'verweigert'); END")
                    : QStringLiteral("CREATE TRIGGER satzop_verweigert BEFORE DELETE ON SchuelerErzAdr FOR "
                                     "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='verweigert'"));
        }
        gefragt.clear();
        listeAuf(alle[f.ziel].schueler);
        // Switches remove() from marking the student to deleting all rows. Both flags are set back
        // at once, so that the rest of the test does not run with them.
        AktSchueler->LoescheTotal = true;
        AktSchueler->Automatic = true;
        // remove() reports false even when the total deletion succeeded, so success shows only in
        // the row counts, in locate() and in the absence of the message.
        EXPECT_FALSE(liste()->remove());
        AktSchueler->LoescheTotal = false;
        AktSchueler->Automatic = false;
        EXPECT_FALSE(conn().inTransaction());
        // Either 0 or the full earlier count: anything between would mean that the transaction was
        // kept in part.
        EXPECT_EQ(zaehlen(alle[f.ziel]), f.verweigert ? vorher[f.ziel] : 0);
        EXPECT_EQ(zaehlen(alle[2]), vorher[2]);
        EXPECT_EQ(liste()->locate(QStringLiteral("ID"), alle[f.ziel].schueler), f.verweigert);
        EXPECT_EQ(gefragt.join(u'|').contains(u"Der Schüler konnte nicht gelöscht werden"), f.verweigert);
    }
}

TEST_P(Satzoperationen, WithoutGuardiansTheGuardianRowsStay)
{
    zeilenFuer(1, 10, 100, 50);
    listeAuf(1);
    // With false the guardians stay, and so do the telephone numbers, while photos and sections
    // go. The function therefore does not simply leave out one table.
    ASSERT_TRUE(AktSchueler->AbhaengigeTabellenLoeschen(1, false));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerErzAdr WHERE Schueler_ID=1")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Schueler_ID=1")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFotos WHERE Schueler_ID=1")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=1")),
              0);
}

TEST_P(Satzoperationen, DeletingOnlyMarksAndALockedStudentStaysUnchanged)
{
    const struct
    {
        qint64 id;
        const char *geloescht;
    } faelle[] = {{1, "+"}, {4, "-"}};
    // Without LoescheTotal the row stays and Geloescht becomes "+". Student 4 is locked: the lock
    // test answers with a message and the mark is not set.
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.id);
        gefragt.clear();
        listeAuf(f.id);
        EXPECT_FALSE(liste()->remove());
        EXPECT_EQ(wert(QStringLiteral("SELECT Geloescht FROM Schueler WHERE ID=?"), {f.id}).toString(),
                  QLatin1String(f.geloescht));
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=?"), {f.id}), 1);
        EXPECT_EQ(gefragt.contains(QStringLiteral("Die Bearbeitung dieses Schülers ist nicht möglich")),
                  f.id == 4);
    }
}

TEST_P(Satzoperationen, ListsAreLeftAndTheMarkAlsoLocks)
{
    const struct
    {
        bool vermerk;
        const char *geloescht;
    } faelle[] = {{false, "-"}, {true, "+"}};
    for (const auto &f : faelle) {
        // Both rounds need the same start, since the first takes two students off the list and the
        // second would find only one left.
        exec("DELETE FROM SchuelerListe_Inhalt");
        exec("UPDATE Schueler SET Geloescht='-', Gesperrt='-' WHERE ID IN (1,2,3)");
        exec("INSERT INTO SchuelerListe_Inhalt (Liste_ID, Schueler_ID) VALUES (1, 1), (1, 2), (1, 3)");
        listeAuf(1);
        ASSERT_TRUE(AktSchueler->AusListenLoeschen(QStringLiteral("1, 3"), f.vermerk));
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerListe_Inhalt")), 1);
        // One expected value serves both columns, because the mark also locks: with vermerk false
        // both stay "-", with true both become "+".
        for (qint64 id : {1, 3}) {
            EXPECT_EQ(wert(QStringLiteral("SELECT Geloescht FROM Schueler WHERE ID=?"), {id}).toString(),
                      QLatin1String(f.geloescht));
            EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=?"), {id}).toString(),
                      QLatin1String(f.geloescht));
        }
        // Student 2 was not named, so he is the one row left on the list and stays unlocked.
        EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=2")).toString(), u"-");
    }
    // Anything but numbers is refused before a statement runs.
    EXPECT_FALSE(AktSchueler->AusListenLoeschen(QStringLiteral("2) OR (1=1"), true));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerListe_Inhalt")), 1);
}

TEST_P(Satzoperationen, LockAndUnlock)
{
    listeAuf(1);
    ASSERT_TRUE(AktSchueler->Sperren());
    EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=1")).toString(), u"+");
    // Locked already: the lock test refuses the edit.
    gefragt.clear();
    EXPECT_FALSE(AktSchueler->Sperren());
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Die Bearbeitung dieses Schülers ist nicht möglich")));
    // Unlocking has to get past the lock test that refused the call above, or a locked student
    // could never be opened again.
    ASSERT_TRUE(AktSchueler->EntSperren());
    EXPECT_EQ(wert(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=1")).toString(), u"-");
}

TEST_P(Satzoperationen, LeavingSetsOnlyTheGivenColumns)
{
    // Gina (4) has no section: her leaving grade level stays.
    exec("UPDATE Schueler SET Entlassjahrgang_ID=7, Entlassgrund='alt', Entlassart='AA', Status=2");
    // Status -1 and empty texts mean "leave as it is": the first case keeps 2, AA and alt. The
    // grade level is still moved from 7 to 1, taken from the section and not from an argument. The
    // reason with the quote must come back letter for letter, which works only if it is bound as a
    // value.
    const struct
    {
        qint64 id;
        int status;
        const char *art, *grund;
        QDate datum;
        int jahrgang, statusDanach;
        const char *artDanach, *grundDanach;
    } faelle[] = {
        {1, -1, "", "", QDate(), 1, 2, "AA", "alt"},
        {4, 9, "0B", "Umzug", QDate(2026, 7, 1), 7, 9, "0B", "Umzug"},
        {2, 8, "", "Wegzug'; --", QDate(), 1, 8, "AA", "Wegzug'; --"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.id);
        listeAuf(f.id);
        ASSERT_TRUE(AktSchueler->AusSchulen(f.id, f.status, QString::fromUtf8(f.art),
                                            QString::fromUtf8(f.grund), f.datum));
        EXPECT_EQ(anzahl(QStringLiteral("SELECT Entlassjahrgang_ID FROM Schueler WHERE ID=?"), {f.id}),
                  f.jahrgang);
        EXPECT_EQ(anzahl(QStringLiteral("SELECT Status FROM Schueler WHERE ID=?"), {f.id}), f.statusDanach);
        EXPECT_EQ(wert(QStringLiteral("SELECT Entlassart FROM Schueler WHERE ID=?"), {f.id}).toString(),
                  QString::fromUtf8(f.artDanach));
        EXPECT_EQ(wert(QStringLiteral("SELECT Entlassgrund FROM Schueler WHERE ID=?"), {f.id}).toString(),
                  QString::fromUtf8(f.grundDanach));
        EXPECT_EQ(wert(QStringLiteral("SELECT Entlassdatum FROM Schueler WHERE ID=?"), {f.id}).toDate(),
                  f.datum);
    }
    // Five students had 7; the two with a section who left now have 1, so three remain. A missing
    // condition on the id would lower this number.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE Entlassjahrgang_ID=7")), 3);
}

TEST_P(Satzoperationen, DuplicateCopiesTheStudentInOneStep)
{
    // The source gets two guardians, one telephone number and two addresses. The copy is expected
    // to have all of these but the address with id 1.
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Name1) VALUES (60, 1, 'Muster'), (61, 1, 'Vater')");
    exec("INSERT INTO SchuelerTelefone (Schueler_ID, TelefonArt_ID, Telefonnummer) VALUES (1, 1, '0251 1')");
    exec("INSERT INTO Schueler_AllgAdr (Schueler_ID, Adresse_ID, Sortierung) VALUES (1, 1, 1), (1, 2, 5)");
    // Without the mark, or with it at status 0 or 1, the term stays, and the source's section
    // there is not copied.
    const struct
    {
        bool markiert;
        int status;
        const char *duplikat;
    } faelle[] = {{false, 2, "-"}, {true, 0, "+"}, {true, 1, "+"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.status);
        exec("UPDATE Schueler SET Status=? WHERE ID=1", {f.status});
        // The list stands on student 2 while student 1 is copied, so the source must come from the
        // argument and not from the current row.
        listeAuf(2);
        const qint64 neu = AktSchueler->Duplizieren(1, f.markiert);
        // Ids 1 to 5 are taken by the test data, and 0 means that duplicating failed.
        ASSERT_GT(neu, 5);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(wert(QStringLiteral("SELECT Name FROM Schueler WHERE ID=?"), {neu}).toString(), u"Muster");
        // The copy starts at status 0, whatever the source had in this round.
        EXPECT_EQ(anzahl(QStringLiteral("SELECT Status FROM Schueler WHERE ID=?"), {neu}), 0);
        EXPECT_EQ(anzahl(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM Schueler WHERE ID=?"), {neu}),
                  1);
        EXPECT_EQ(wert(QStringLiteral("SELECT Duplikat FROM Schueler WHERE ID=?"), {neu}).toString(),
                  QLatin1String(f.duplikat));
        // The GU_ID identifies one student, so the copy needs its own.
        EXPECT_NE(wert(QStringLiteral("SELECT GU_ID FROM Schueler WHERE ID=?"), {neu}),
                  wert(QStringLiteral("SELECT GU_ID FROM Schueler WHERE ID=1")));
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerErzAdr WHERE Schueler_ID=?"), {neu}),
                  2);
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Schueler_ID=?"), {neu}),
                  1);
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler_AllgAdr WHERE Schueler_ID=?"), {neu}),
                  1);
        EXPECT_EQ(
            anzahl(QStringLiteral("SELECT Adresse_ID FROM Schueler_AllgAdr WHERE Schueler_ID=?"), {neu}), 2);
        EXPECT_EQ(
            anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=?"),
                   {neu}),
            0);
    }
    // A failing step leaves nothing behind.
    const int vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler"));
    // The refusal comes at the telephone numbers, a dependent table that needs the id of the new
    // student, so there is already something to take back.
    exec(GetParam() == Kind::SQLite
             ? QStringLiteral("CREATE TRIGGER satzop_verweigert BEFORE INSERT ON SchuelerTelefone BEGIN "
                              "SELECT RAISE(ABORT, 'verweigert'); END")
             : QStringLiteral("CREATE TRIGGER satzop_verweigert BEFORE INSERT ON SchuelerTelefone FOR "
                              "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='verweigert'"));
    EXPECT_EQ(AktSchueler->Duplizieren(1, false), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler")), vorher);
    // Two guardians of the source plus two for each of the three copies made above; the failed
    // fourth copy must not add to these 8.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerErzAdr")), 8);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(Satzoperationen, AdultsOfStatusZeroToTwoAreMarked)
{
    // Anna turns 18 on the day, Ben a day later; Carl (external), Willi (deleted) are older.
    exec("UPDATE Schueler SET Geburtsdatum='2008-12-16' WHERE ID=1");
    exec("UPDATE Schueler SET Geburtsdatum='2008-12-17' WHERE ID=2");
    exec("UPDATE Schueler SET Geburtsdatum='2000-01-01' WHERE ID IN (3, 5)");
    listeAuf(1);
    // The birthday itself counts: 16 December 2008 plus 18 years is the day given, so student 1 is
    // marked and student 2, one day younger, is not. The result is the number of students marked.
    EXPECT_EQ(AktSchueler->TesteVolljaehrig(QDate(2026, 12, 16)), 1);
    const struct
    {
        qint64 id;
        const char *volljaehrig;
        int erzieher;
    } faelle[] = {{1, "+", 1}, {2, "-", 0}, {3, "-", 0}, {5, "-", 0}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(wert(QStringLiteral("SELECT Volljaehrig FROM Schueler WHERE ID=?"), {f.id}).toString(),
                  QLatin1String(f.volljaehrig));
        // Marking also gives the student one guardian row of kind 4. The others must have none,
        // which shows that both steps use the same selection.
        EXPECT_EQ(anzahl(QStringLiteral(
                             "SELECT COUNT(*) FROM SchuelerErzAdr WHERE Schueler_ID=? AND ErzieherArt_ID=4"),
                         {f.id}),
                  f.erzieher);
    }
    // Marked once: the next run finds no one.
    EXPECT_EQ(AktSchueler->TesteVolljaehrig(QDate(2026, 12, 16)), 0);
}

TEST_P(Satzoperationen, CompulsorySchoolingIsSetForTheFulfilledOnes)
{
    // School year 2026, ten years: enrolled 2016 with two entry years fulfils, 2017 not.
    exec("INSERT INTO EigeneSchule (SchulNr, Bezeichnung1, SchulformKrz, Schuljahresabschnitts_ID) VALUES "
         "('123456', 'Testschule', 'RS', 1)");
    exec("UPDATE Schueler SET SchulpflichtErf='-', EPJahre=2");
    exec("UPDATE Schueler SET Einschulungsjahr=2016 WHERE ID IN (1, 3)");
    exec("UPDATE Schueler SET Einschulungsjahr=2017 WHERE ID=2");
    // The manager of the school terms and the school object are globals that the check relies on,
    // so both are set up before it runs.
    createSJA_Verwalter()->setConnection(&conn());
    db::Query schule(&conn());
    EigeneSchuleObj = new TEigeneSchule(&schule);
    EigeneSchuleObj->Lese_Daten(true);
    // Clears the globals even when an assertion leaves the test early. It is declared after schule
    // and so destroyed before it, while the query the school object was given still exists.
    struct Aufraeumen
    {
        ~Aufraeumen()
        {
            delete EigeneSchuleObj;
            EigeneSchuleObj = nullptr;
            destroySJA_Verwalter();
        }
    } aufraeumen;
    listeAuf(1);
    const struct
    {
        const char *ids;
        int gesetzt;
        const char *erf1, *erf2, *erf3;
    } faelle[] = {{"2", 0, "-", "-", "-"}, {"", 2, "+", "-", "+"}, {"", 0, "+", "-", "+"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.ids);
        EXPECT_EQ(AktSchueler->SchulpflichtPruefen(false, QLatin1String(f.ids), true), f.gesetzt);
        int i = 0;
        // The ids are 1 to 3 in the order of the expected values, hence the increment inside the
        // call.
        for (const char *erf : {f.erf1, f.erf2, f.erf3})
            EXPECT_EQ(
                wert(QStringLiteral("SELECT SchulpflichtErf FROM Schueler WHERE ID=?"), {++i}).toString(),
                QLatin1String(erf))
                << i;
    }
}

TEST_P(Satzoperationen, ActiveStudentsInAnotherTermAreListed)
{
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2026, 2)");
    exec("INSERT INTO EigeneSchule (SchulNr, Bezeichnung1, SchulformKrz, Schuljahresabschnitts_ID) VALUES "
         "('123456', 'Testschule', 'RS', 2)");
    // Carl is external, so only Anna and Ben (term 1) count; Ben's change section is not his class.
    db::Query schule(&conn());
    EigeneSchuleObj = new TEigeneSchule(&schule);
    EigeneSchuleObj->Lese_Daten(true);
    // The school object is global and must not outlive the local query it was created with.
    struct Aufraeumen
    {
        ~Aufraeumen()
        {
            delete EigeneSchuleObj;
            EigeneSchuleObj = nullptr;
        }
    } aufraeumen;
    listeAuf(1);
    gefragt.clear();
    const QStringList zeilen = AktSchueler->FalschesSchuljahrPruefen();
    // A heading comes first, then one line for each student, ordered by name: Abel (2) stands
    // before Muster (1) although his id is higher.
    EXPECT_EQ(
        zeilen,
        (QStringList{QStringLiteral("Bei folgenden aktiven Schülern ist ein Schuljahr eingetragen, das "
                                    "von dem der Schule abweicht"),
                     QStringLiteral("Abel, Ben, Klasse 5a"), QStringLiteral("Muster, Anna, Klasse 5b")}));
    // The lines are shown to the user in a single message, not one for each student.
    EXPECT_EQ(gefragt.size(), 1);
    exec("UPDATE EigeneSchule SET Schuljahresabschnitts_ID=1");
    // The object keeps what it read before, so the changed term has to be read again before the
    // second check.
    EigeneSchuleObj->Lese_Daten(true);
    gefragt.clear();
    // With nothing to report even the heading is left out, and no message appears.
    EXPECT_TRUE(AktSchueler->FalschesSchuljahrPruefen().isEmpty());
    EXPECT_TRUE(gefragt.isEmpty());
}

// Each test of the fixture runs once on each database; where the trigger syntax differs, the test
// asks GetParam().
INSTANTIATE_TEST_SUITE_P(Kinds, Satzoperationen, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
