// The credential run and the clearing of stored credentials on a small school of both database
// kinds: who gets a credential, a second run that stores nothing, a credential without password
// replaced, the class choice of clearing, names with "'" and "\" stored unchanged, a key taken by a
// second client retried, missing rights, and the command line.

#include <QTemporaryDir>
#include <QTextStream>

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/platform/zugangsdaten.h"
#include "exports/tests/plattformschule.h"

namespace zugangsdatentest {

using namespace plattformschule;

class Zugangsdaten : public Schule
{
protected:
    void SetUp() override
    {
        // The rights are granted for every test here; a test about missing rights replaces the
        // function itself.
        Schule::SetUp();
        SetZugangsdatenRechtePruefung([] { return true; });
    }
    void TearDown() override { SetZugangsdatenRechtePruefung({}); }

    // Makes a generator for one platform: first the platform is set, then its credentials are
    // fetched. The replacements are a small fixed table, so no server is needed. EXPECT is used
    // because the ASSERT macros cannot stand in a function that returns a value.
    std::unique_ptr<TUsernameGenerator> generator(int plattform = 1)
    {
        auto g = std::make_unique<TUsernameGenerator>(
            123456, &c(), QStringLiteral("SQLITE"),
            std::vector<TUnicodeErsetzung>{{QStringLiteral("Ä"), QStringLiteral("Ae")},
                                           {QStringLiteral("Ç"), QStringLiteral("C")}});
        EXPECT_TRUE(g->SetLernplattformID(plattform)) << g->Fehler().toStdString();
        EXPECT_TRUE(g->CredentialsHolen()) << g->Fehler().toStdString();
        return g;
    }
    // One run with a fresh generator; the number of new credentials.
    int lauf(const QString &status = QStringLiteral("2"), const QString &klassen = {}, int plattform = 1)
    {
        // A fresh generator knows only what the database holds, so a second run cannot profit from
        // what the first one remembered.
        auto g = generator(plattform);
        TZugangsdatenLauf l(c(), *g);
        l.StatusListe = status;
        // An empty list stands for all classes.
        l.KlassenIDListe = klassen;
        EXPECT_TRUE(l.CredentialsErzeugen(plattform)) << l.Fehler().toStdString();
        // Fehler() tells why a run failed, Meldungen() collects messages apart from that, so both
        // are checked.
        EXPECT_TRUE(l.Meldungen().isEmpty()) << l.Meldungen().join(QLatin1Char('\n')).toStdString();
        return l.Neu();
    }
};

TEST_P(Zugangsdaten, WhoGetsCredentialsAndASecondRunStoresNothing)
{
    // Two teachers and five students. Status 0 adds S8, which a run with status 2 alone leaves
    // out.
    EXPECT_EQ(lauf(QStringLiteral("2,0")), 7);
    // Visible teachers with consent (also the one not marked for export); students not deleted,
    // of the statuses, with consent; the class changer once; the leaver's consent row is gone.
    EXPECT_EQ(mitZugang(1), (QStringList{"L1", "L2", "S1", "S2", "S3", "S7", "S8"}));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 7);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernplattform where SchuelerID=4 and "
                                    "LernplattformID=1")),
              0);
    // A run for platform 1 must not touch the links of platform 2.
    EXPECT_TRUE(mitZugang(2).isEmpty());
    // Lower-case user names, passwords of the configured length.
    db::ResultSet rs;
    ASSERT_TRUE(c().select(
        QStringLiteral("select C.Benutzername, C.Initialkennwort from CredentialsLernplattformen C "
                       "join SchuelerLernplattform P on P.CredentialID=C.ID where P.SchuelerID=2"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    // The student is "Jo Änn Çelik": only the first of the first names is used, "Ç" becomes "C"
    // through the replacement table, and the result is put in lower case.
    EXPECT_EQ(rs.rows.first().value(0).toString(), QStringLiteral("jo.celik"));
    EXPECT_EQ(rs.rows.first().value(1).toString().size(), 8);

    // Everyone has a complete credential by now, so nothing is new and the number of rows stays at
    // 7.
    EXPECT_EQ(lauf(QStringLiteral("2,0")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 7);
}

TEST_P(Zugangsdaten, CredentialWithoutPasswordIsReplacedAndTheOldRowStays)
{
    // The link exists but the password is NULL, which has to count as having no credential.
    ins(QStringLiteral(
        "insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, Initialkennwort) "
        "values (50, 1, 'anna.berg', NULL)"));
    ins(QStringLiteral(
        "update SchuelerLernplattform set CredentialID=50 where SchuelerID=1 and LernplattformID=1"));
    EXPECT_EQ(lauf(QStringLiteral("2"), QStringLiteral("1")), 5); // 5a: Anna, Ali, Wim; two teachers
    const qint64 neu =
        wert(QStringLiteral("select CredentialID from SchuelerLernplattform where SchuelerID=1 and "
                            "LernplattformID=1"))
            .toLongLong();
    // A new key is greater than the largest one in the table, so a greater ID proves a new row and
    // not an update of row 50.
    EXPECT_GT(neu, 50);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen where ID=50")), 1);
    EXPECT_EQ(mitZugang(1), (QStringList{"L1", "L2", "S1", "S3", "S7"}));
}

TEST_P(Zugangsdaten, ClearingTakesTheChosenClassButEveryTeacher)
{
    // Status 8 adds nobody here: the six are L1, L2, S1, S2, S3 and S7.
    ASSERT_EQ(lauf(QStringLiteral("2,8")), 6);
    // A leaver and a hidden teacher with a credential from earlier times.
    ins(QStringLiteral(
        "insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, Initialkennwort) "
        "values (90, 1, 'ab.geht', 'x'), (91, 1, 'lea.lehrer3', 'y')"));
    ins(QStringLiteral("insert into SchuelerLernplattform (ID, SchuelerID, LernplattformID, CredentialID, "
                       "EinwilligungNutzung) values (41, 4, 1, 90, 1)"));
    ins(QStringLiteral("insert into LehrerLernplattform (ID, LehrerID, LernplattformID, CredentialID, "
                       "EinwilligungNutzung) values (31, 3, 1, 91, 1)"));
    // Six from the run and the two added by hand make 8.
    const int vorher = anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen"));

    // Clearing is done by the exporter and not by the credential run, with the same kind of status
    // and class lists.
    TLernplattformExporter e(c());
    e.LernplattformID = 1;
    e.StatusListe = QStringLiteral("2,8");
    e.KlassenIDListe = QStringLiteral("1"); // 5a
    ASSERT_TRUE(e.CredentialsLeeren()) << e.Fehler().toStdString();
    // 5a students and the visible teachers lose link and row; the 6b student keeps hers; the
    // leaver and the hidden teacher lose the consent row, their credential rows stay.
    EXPECT_EQ(mitZugang(1), (QStringList{"S2"}));
    // Five persons in the choice (S1, S3, S7, L1, L2) and the two whose consent row is removed.
    EXPECT_EQ(e.Geleert(), 7);
    // Only the five rows of the chosen persons are deleted, so 8 - 5 leaves 3: the one of S2 and
    // the rows 90 and 91.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), vorher - 5);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen where ID in (90, 91)")),
              2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernplattform where SchuelerID=4 and "
                                    "LernplattformID=1")),
              0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from LehrerLernplattform where LehrerID=3 and "
                                    "LernplattformID=1")),
              0);
    // Made anew afterwards: the cleared persons get new credentials.
    EXPECT_EQ(lauf(QStringLiteral("2,8")), 5);
}

TEST_P(Zugangsdaten, NamesWithQuoteAndBackslashAreStoredUnchanged)
{
    auto g = generator();
    TZugangsdatenLauf l(c(), *g);
    // Behind the C++ escapes the name is o'brien\x and the password K'w\1". A quote ends a text in
    // SQL, and MariaDB by default also reads a backslash as an escape, so such values survive only
    // if they are not pasted into the statement as they are.
    const QString name = QStringLiteral("o'brien\\x");
    const QString kennwort = QStringLiteral("K'w\\1\"");
    // The password comes before the user name. Both are QString, so the compiler would not notice
    // a swap.
    ASSERT_TRUE(l.CredentialSpeichern(QLatin1Char('S'), 1, kennwort, name, 1))
        << l.Meldungen().join(QLatin1Char('\n')).toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(c().select(
        QStringLiteral("select C.Benutzername, C.Initialkennwort from CredentialsLernplattformen C "
                       "join SchuelerLernplattform P on P.CredentialID=C.ID where P.SchuelerID=1 "
                       "and P.LernplattformID=1"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.first().value(0).toString(), name);
    EXPECT_EQ(rs.rows.first().value(1).toString(), kennwort);

    // Through the generator: a separator "\" and a suffix with "'".
    ins(QStringLiteral("update Lernplattformen set BenutzernameSuffixLehrer=?, Konfiguration=? where ID=1"),
        {QStringLiteral("@o'hara.test"),
         QStringLiteral(
             "{\"Namensfolge\":\"NV\",\"ZeichenVorname\":20,\"ZeichenNachname\":30,\"TrennzeichenName\":"
             "\"\\\\\",\"MaximaleLaengeBenutzername\":100,\"KennwortLaenge\":8}")});
    // In the options above four backslashes in the C++ text are two in the JSON and one in the
    // separator.
    lauf();
    // "NV" puts the last name first: lehrer1, the backslash, lea, and then the suffix with its
    // quote.
    EXPECT_EQ(wert(QStringLiteral(
                       "select C.Benutzername from CredentialsLernplattformen C join LehrerLernplattform P "
                       "on P.CredentialID=C.ID where P.LehrerID=1 and P.LernplattformID=1"))
                  .toString(),
              QStringLiteral("lehrer1\\lea@o'hara.test"));
}

TEST_P(Zugangsdaten, KeyTakenByAnotherClientIsTakenOnceMore)
{
    // A second connection to the same database plays the other client, so the conflict over the
    // key is a real one in the database.
    db::Connection zweiter;
    ASSERT_TRUE(zweiter.open(c().params())) << zweiter.lastErrorText().toStdString();
    auto g = generator();
    TZugangsdatenLauf l(c(), *g);
    int aufrufe = 0;
    // Called with the key that was picked and before the row is inserted, which is the moment when
    // another client can get in between.
    l.NachSchluessel = [&](qint64 id) {
        // The other client inserts under the same key first, once.
        if (aufrufe++ == 0) {
            ASSERT_TRUE(
                zweiter.execute(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, "
                                               "Benutzername, Initialkennwort) values (?, 2, 'fremd', 'x')"),
                                {id}))
                << zweiter.lastErrorText().toStdString();
        }
    };
    ASSERT_TRUE(l.CredentialSpeichern(QLatin1Char('L'), 1, QStringLiteral("Kw1"), QStringLiteral("lea.l"), 1))
        << l.Meldungen().join(QLatin1Char('\n')).toStdString();
    // One call for the key that was lost and one for the key that worked.
    EXPECT_EQ(aufrufe, 2);
    const qint64 id =
        wert(QStringLiteral(
                 "select CredentialID from LehrerLernplattform where LehrerID=1 and LernplattformID=1"))
            .toLongLong();
    // The link has to lead to the teacher's own row. If the lost key had been kept, the name here
    // would be "fremd".
    EXPECT_EQ(wert(QStringLiteral("select Benutzername from CredentialsLernplattformen where ID=?"), {id})
                  .toString(),
              QStringLiteral("lea.l"));
    // The retry must not overwrite or delete the row of the other client.
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen where Benutzername='fremd'")),
        1);
}

TEST_P(Zugangsdaten, WithoutRightsNothingIsMade)
{
    // Replaces the function that SetUp installed and that grants everything.
    SetZugangsdatenRechtePruefung([] { return false; });
    auto g = generator();
    TZugangsdatenLauf l(c(), *g);
    // The run as a whole fails with the text about the missing right; it does not report success
    // with 0 new credentials.
    EXPECT_FALSE(l.CredentialsErzeugen(1));
    EXPECT_EQ(l.Fehler(), ZugangsdatenKeinRechtText());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 0);
    // No signed-in user: no right.
    SetZugangsdatenRechtePruefung({});
    // With no function installed the answer is no, so the tests have to grant the right explicitly
    // in SetUp.
    EXPECT_FALSE(ZugangsdatenRechte());
}

TEST_P(Zugangsdaten, Befehlszeile)
{
    if (GetParam() == dbtest::Backend::MariaDB)
        GTEST_SKIP() << "the command line opens school files";
    // Output and errors go to texts in memory, so that both can be searched afterwards.
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    const QStringList db{QStringLiteral("--db"), c().params().database};
    EXPECT_EQ(ExportProgramm(db + QStringList{"zugangsdaten", "--klassen", "6b"}, aus, err), 0)
        << errText.toStdString();
    // Student 2 of class 6b and the two teachers, who are included whatever class is given.
    EXPECT_TRUE(ausText.contains(QStringLiteral("3 Zugangsdaten erzeugt"))) << ausText.toStdString();
    EXPECT_EQ(mitZugang(1), (QStringList{"L1", "L2", "S2"}));
    // School Data Sync with its settings saved to the platform; then clearing and anew.
    EXPECT_EQ(ExportProgramm(db + QStringList{"zugangsdaten", "--art", "sds", "--namensfolge", "NV",
                                              "--trennzeichen", "_", "--kennwort-laenge", "12",
                                              "--suffix-schueler", "@s.test"},
                             aus, err),
              0)
        << errText.toStdString();
    EXPECT_EQ(wert(QStringLiteral(
                       "select C.Benutzername from CredentialsLernplattformen C join SchuelerLernplattform "
                       "P on P.CredentialID=C.ID where P.SchuelerID=1 and P.LernplattformID=2"))
                  .toString(),
              QStringLiteral("berg_anna@s.test"));
    EXPECT_TRUE(wert(QStringLiteral("select Konfiguration from Lernplattformen where ID=2"))
                    .toString()
                    .contains(QStringLiteral("\"KennwortLaenge\":12")));
    // Emptied because the first run already printed "3 Zugangsdaten erzeugt", which would satisfy
    // the check below.
    ausText.clear();
    EXPECT_EQ(
        ExportProgramm(db + QStringList{"zugangsdaten", "--ueberschreiben", "--klassen", "6b"}, aus, err), 0);
    EXPECT_TRUE(ausText.contains(QStringLiteral("3 Zugangsdaten entfernt"))) << ausText.toStdString();
    EXPECT_TRUE(ausText.contains(QStringLiteral("3 Zugangsdaten erzeugt"))) << ausText.toStdString();
    // No password ever reaches the output.
    db::ResultSet rs;
    c().select(QStringLiteral("select Initialkennwort from CredentialsLernplattformen"), rs);
    // An empty text is contained in any text, so this check also fails for a row without a
    // password.
    for (const QVariantList &r : std::as_const(rs.rows))
        EXPECT_FALSE(ausText.contains(r.value(0).toString()) || errText.contains(r.value(0).toString()));
    // An unknown kind of platform ends with exit code 1.
    EXPECT_EQ(ExportProgramm(db + QStringList{"zugangsdaten", "--art", "moodle"}, aus, err), 1);
    // An unknown class is an error too. If it were dropped, the list would be empty and the run
    // would cover all classes.
    EXPECT_EQ(ExportProgramm(db + QStringList{"zugangsdaten", "--klassen", "9z"}, aus, err), 1);
}

// Both database kinds run the same tests, as key conflicts and the quoting of texts depend on the
// database.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Zugangsdaten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB), backendName);

} // namespace zugangsdatentest
