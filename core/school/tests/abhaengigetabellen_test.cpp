/*
 * Checks the lists that say which rows go when a student or teacher is deleted, and runs the
 * teacher deletion against a database on both backends. Two tests need no database: one compares
 * the lists with the schema column by column, the other checks their order. The fixture empties
 * the listed tables and builds teachers whose row numbers derive from their ID, so the tests can
 * count what is left. References elsewhere are released first, then the teacher's own rows go; a
 * savepoint per person limits a failure to that person.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "core/school/abhaengigetabellen.h"
#include "schoolfixture.h"
#include "server/schema/schemadescription.h"

namespace {

using school::TVerknuepfung;

enum class Person { Schueler, Lehrer, Abschnitt, Keine };

// Every spelling of a column that names a student, a teacher or a term row of either.
Person personSpalte(const QString &spalte)
{
    // Comparing the ending catches prefixed columns too: Betreuungslehrer_ID ends in Lehrer_ID
    // once case is ignored and counts as a teacher. Schuljahresabschnitts_ID has an s before the
    // underscore, so it matches none of the endings and is skipped.
    const auto endet = [&](const char *s) { return spalte.endsWith(QLatin1String(s), Qt::CaseInsensitive); };
    if (endet("Schueler_ID") || endet("SchuelerID"))
        return Person::Schueler;
    // Columns that name a teacher by role need their own ending here. A role column that matches
    // no ending falls through to Keine and escapes the schema check.
    if (endet("Lehrer_ID") || endet("LehrerID") || endet("Zusatzkraft_ID") || endet("AbteilungsLeiter_ID") ||
        endet("Sonderpaedagoge_ID"))
        return Person::Lehrer;
    if (endet("Abschnitt_ID") || endet("AbschnittID") || endet("Leistung_ID"))
        return Person::Abschnitt;
    return Person::Keine;
}

QString schluessel(const char *tabelle, const char *spalte)
{
    // The schema loop below builds its key the same way: table, dot, column, all in lower case.
    // The two forms must stay equal or the set lookups find nothing.
    return (QLatin1String(tabelle) + QLatin1Char('.') + QLatin1String(spalte)).toLower();
}

TEST(AbhaengigeTabellen, EveryLinkColumnOfTheSchemaIsDeletedClearedOrExplained)
{
    QSet<QString> schueler, lehrer, begruendet;
    for (const auto &t : school::SchuelerTabellen())
        schueler << schluessel(t.Tabelle, t.Spalte);
    for (const auto &t : school::LehrerTabellen())
        lehrer << schluessel(t.Tabelle, t.Spalte);
    for (const auto &v : school::LehrerVerweise())
        lehrer << schluessel(v.Tabelle, v.Spalte);
    for (const auto &n : school::NichtGeloeschteVerweise()) {
        EXPECT_GT(qstrlen(n.Grund), 10u) << n.Tabelle;
        begruendet << schluessel(n.Tabelle, n.Spalte);
    }
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    // Every listed column exists, so a rename in the schema shows here.
    for (const QSet<QString> *menge : {&schueler, &lehrer, &begruendet})
        for (const QString &s : *menge) {
            const QStringList teile = s.split(QLatin1Char('.'));
            const ovrak::SchemaTable *t = schema.table(teile[0]);
            ASSERT_NE(t, nullptr) << s.toStdString();
            EXPECT_NE(t->column(teile[1]), nullptr) << s.toStdString();
        }
    int gefunden = 0;
    for (const auto &t : schema.tables())
        for (const auto &c : t.columns) {
            const Person p = personSpalte(c.name);
            if (p == Person::Keine)
                continue;
            ++gefunden;
            const QString s = (t.name + QLatin1Char('.') + c.name).toLower();
            // A student column counts only if the student list has it, a teacher column only if
            // the teacher list or the references do. A term column may belong to either side, so
            // one of the two sets is enough. A written reason settles any of the three.
            const bool erfasst = begruendet.contains(s) || (p == Person::Schueler && schueler.contains(s)) ||
                                 (p == Person::Lehrer && lehrer.contains(s)) ||
                                 (p == Person::Abschnitt && (schueler.contains(s) || lehrer.contains(s)));
            EXPECT_TRUE(erfasst) << s.toStdString()
                                 << ": add it to the deletions or give the reason it stays";
        }
    // Without a lower bound the loop would also pass if the schema came back empty or the endings
    // matched nothing. At least 61 columns must have been examined.
    EXPECT_GT(gefunden, 60);
}

// A child such as LehrerFunktionen is tied to its teacher through the ID of the term row, so that
// row must still exist when the child is emptied. Each case names a list, a child and the parent
// that has to come later in it.
TEST(AbhaengigeTabellen, ChildrenComeBeforeTheirParents)
{
    const auto stelle = [](const QList<school::TAbhaengigeTabelle> &liste, const char *name) {
        for (int i = 0; i < liste.size(); ++i)
            if (qstrcmp(liste[i].Tabelle, name) == 0)
                return i;
        return -1;
    };
    const auto &s = school::SchuelerTabellen();
    const auto &l = school::LehrerTabellen();
    const struct
    {
        const QList<school::TAbhaengigeTabelle> &liste;
        const char *kind, *eltern;
    } faelle[] = {
        {s, "SchuelerEinzelleistungen", "SchuelerLeistungsdaten"},
        {s, "SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten"},
        {s, "SchuelerKAoADaten", "SchuelerLernabschnittsdaten"},
        {s, "SchuelerAbiFaecher", "SchuelerAbitur"},
        {s, "Personengruppen_Personen", "SchuelerErzAdr"},
        // The access rows are found through the platform rows.
        {s, "CredentialsLernplattformen", "SchuelerLernplattform"},
        {l, "LehrerAnrechnung", "LehrerAbschnittsdaten"},
        {l, "LehrerFunktionen", "LehrerAbschnittsdaten"},
        {l, "CredentialsLernplattformen", "LehrerLernplattform"},
    };
    for (const auto &f : faelle) {
        // An absent child gives -1, which is below every valid index and would satisfy the second
        // check, so it is ruled out first. An absent parent also gives -1 and makes the second
        // check fail.
        EXPECT_GE(stelle(f.liste, f.kind), 0) << f.kind;
        EXPECT_LT(stelle(f.liste, f.kind), stelle(f.liste, f.eltern)) << f.kind;
    }
}

class PersonenLoeschen : public SchoolDbTest
{
protected:
    void SetUp() override
    {
        SchoolDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be asked for before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto *liste : {&school::SchuelerTabellen(), &school::LehrerTabellen()})
            for (const auto &t : *liste)
                exec(QStringLiteral("delete from %1").arg(QLatin1String(t.Tabelle)));
        for (const auto &v : school::LehrerVerweise())
            exec(QStringLiteral("delete from %1").arg(QLatin1String(v.Tabelle)));
        exec(QStringLiteral("delete from Schueler"));
        // A trigger left by an interrupted run would refuse the deletion of teacher 2's photo, so
        // it is dropped before a test as well as after.
        conn().execute(QStringLiteral("drop trigger if exists personen_verweigert"));
    }
    void TearDown() override
    {
        if (!IsSkipped()) // a skipped set-up opened no database
            conn().execute(QStringLiteral("drop trigger if exists personen_verweigert"));
        SchoolDbTest::TearDown();
    }
    // A teacher with term data, a function, photo, platform access and references elsewhere.
    void lehrerMitDaten(int id)
    {
        // Fixed multiples keep the rows of two teachers apart: teacher 2 gets term row 20 and
        // access row 200. The count queries rely on this when they ask for ?*10 and ?*100.
        exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname) values (?, ?, ?)"),
             {id, QStringLiteral("L%1").arg(id), QStringLiteral("Lehrer %1").arg(id)});
        exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID) "
                            "values (?, ?, 1)"),
             {id * 10, id});
        exec(QStringLiteral("insert into LehrerFunktionen (Abschnitt_ID, Funktion_ID) values (?, 1)"),
             {id * 10});
        exec(QStringLiteral("insert into LehrerAnrechnung (Abschnitt_ID, Lehrer_ID, AnrechnungsgrundKrz) "
                            "values (?, ?, 'X')"),
             {id * 10, id});
        exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID) values (?)"), {id});
        exec(QStringLiteral("insert into CredentialsLernplattformen (ID, Benutzername) values (?, 'x')"),
             {id * 100});
        exec(QStringLiteral("insert into LehrerLernplattform (LehrerID, CredentialID, LernplattformID) "
                            "values (?, ?, 1)"),
             {id, id * 100});
        // The second row is a student with the teacher's number in the same group. It must
        // survive, so the deletion has to look at PersonArt as well as Person_ID.
        exec(QStringLiteral("insert into Personengruppen_Personen (Gruppe_ID, Person_ID, PersonArt) values "
                            "(1, ?, 'L'), (1, ?, 'S')"),
             {id, id});
        exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID) values (1, ?)"), {id});
        exec(QStringLiteral("insert into Schueler_AllgAdr (Schueler_ID, Adresse_ID, Betreuungslehrer_ID) "
                            "values (1, 1, ?)"),
             {id});
        exec(QStringLiteral("insert into Schulleitung (LehrerID, Funktionstext) values (?, 'Leitung')"),
             {id});
    }
    int rows(const QString &sql, qint64 id) { return count(sql, {id}); }
};

TEST_P(PersonenLoeschen, ATeachersRowsAndReferencesGoAndOnlyTheirs)
{
    lehrerMitDaten(1);
    lehrerMitDaten(2);
    QString fehler;
    {
        db::Transaction tx(conn());
        ASSERT_TRUE(school::LehrerVerweiseLoesen(conn(), 1, &fehler)) << fehler.toStdString();
        ASSERT_TRUE(school::LehrerDatenLoeschen(conn(), 1, {}, &fehler)) << fehler.toStdString();
        ASSERT_TRUE(tx.commit());
    }
    const char *proLehrer[] = {
        "select count(*) from LehrerAbschnittsdaten where Lehrer_ID=?",
        "select count(*) from LehrerFunktionen where Abschnitt_ID=?*10",
        "select count(*) from LehrerAnrechnung where Lehrer_ID=?",
        "select count(*) from LehrerFotos where Lehrer_ID=?",
        "select count(*) from CredentialsLernplattformen where ID=?*100",
        "select count(*) from LehrerLernplattform where LehrerID=?",
        "select count(*) from Personengruppen_Personen where Person_ID=? and PersonArt='L'",
        "select count(*) from KlassenLehrer where Lehrer_ID=?",
        "select count(*) from Schueler_AllgAdr where Betreuungslehrer_ID=?",
        "select count(*) from Schulleitung where LehrerID=?",
    };
    for (const char *sql : proLehrer) {
        EXPECT_EQ(rows(QLatin1String(sql), 1), 0) << sql;
        EXPECT_EQ(rows(QLatin1String(sql), 2), 1) << sql;
    }
    // A student of the same number in a person group is not the teacher.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Personengruppen_Personen where Person_ID=? and "
                                  "PersonArt='S'"),
                   1),
              1);
    // The address row stays; only its teacher goes.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Schueler_AllgAdr")), 2);
}

TEST_P(PersonenLoeschen, ASavepointUndoesOnlyThePersonThatFailed)
{
    lehrerMitDaten(1);
    lehrerMitDaten(2);
    // Both dialects make the deletion of teacher 2's photo fail while teacher 1 passes. In SQLite
    // raise(abort) takes back just the failing statement and keeps the transaction open, so
    // earlier deletions for teacher 2 come back through the savepoint alone.
    exec(isMariaDb() ? QStringLiteral("create trigger personen_verweigert before delete on LehrerFotos for "
                                      "each row begin if old.Lehrer_ID=2 then signal sqlstate '45000' set "
                                      "message_text='verweigert'; end if; end")
                     : QStringLiteral("create trigger personen_verweigert before delete on LehrerFotos when "
                                      "old.Lehrer_ID=2 begin select raise(abort, 'verweigert'); end"));
    QStringList fehlgeschlagen;
    {
        db::Transaction tx(conn());
        for (int id : {1, 2}) {
            // The savepoint lives for one pass of the loop. After success freigeben keeps the
            // deletions; after a failure it is not called, and that person's rows are restored
            // when sp goes out of scope.
            school::Sicherungspunkt sp(conn());
            ASSERT_TRUE(sp.isActive()) << conn().lastErrorText().toStdString();
            QString fehler;
            if (school::LehrerDatenLoeschen(conn(), id, {}, &fehler))
                sp.freigeben();
            else
                fehlgeschlagen << QString::number(id) + QLatin1Char(':') + fehler;
        }
        // The commit must still succeed after a refused person, or the deletion of teacher 1 would
        // be lost with it.
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_EQ(fehlgeschlagen.size(), 1);
    EXPECT_TRUE(fehlgeschlagen[0].startsWith(u"2:")) << fehlgeschlagen[0].toStdString();
    EXPECT_TRUE(fehlgeschlagen[0].contains(u"verweigert")) << fehlgeschlagen[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=?"), 1), 0);
    // Rows deleted before the refusal are back.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=?"), 2), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LehrerFunktionen where Abschnitt_ID=?"), 20), 1);
}

TEST_P(PersonenLoeschen, AChoiceOfTablesLeavesTheOthers)
{
    lehrerMitDaten(1);
    QString fehler;
    // The function picks the tables to handle, here LehrerFotos alone. LehrerAbschnittsdaten is in
    // the list too but is turned down, so its row stays.
    ASSERT_TRUE(school::LehrerDatenLoeschen(
        conn(), 1, [](const school::TAbhaengigeTabelle &t) { return qstrcmp(t.Tabelle, "LehrerFotos") == 0; },
        &fehler));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LehrerFotos where Lehrer_ID=?"), 1), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=?"), 1), 1);
    // No transaction was opened around the call, so none may be left open when it returns.
    EXPECT_FALSE(conn().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, PersonenLoeschen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
