// The entries of the teacher list on marked teachers without a window: the teachers worked on, the
// mail addresses, the grade-module passwords reset by the in-process ovrak-server over HTTPS and
// read back from its school database, the password mails, the owner-only password list and the
// walk that always returns to the current teacher.

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehreraktionen.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

// One name serves the create request, the handler's FSchema and the registry lookup in SetUp. The
// three have to agree, or the server would write the passwords into one schema while the tests
// read another.
constexpr const char *kLaSchema = "lehreraktionen";

// Resets travel through rest to a running server, while c opens the same school database directly.
// A test can therefore compare what TLehrerAktionen reports with what was really stored, instead
// of trusting the server's answer. Each test gets its own server and its own four teachers, so
// passwords made in one test can't show up in the next.
class LehrerAktionenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and the test body is then not run, so the steps
        // below may rely on the ones before them: the server runs, the schema exists, the client
        // is set up, and then the database is opened and filled.
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post(
            QStringLiteral("/api/schema/root/create/%1").arg(QLatin1String(kLaSchema)).toStdString(),
            R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // The client has to know the test server's own certificate before the first password
        // reset, because no public authority vouches for it and the HTTPS connection would be
        // refused.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        rest.FSchema = QString::fromLatin1(kLaSchema);
        rest.SetUserData(QStringLiteral("root"), server.rootPassword());
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(QString::fromLatin1(kLaSchema), &entry));
        ASSERT_TRUE(server.server().databases().open(entry, c));
        ASSERT_TRUE(c.execute(
            QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (3, '12345', 'Kelvstadt')")));
        // Each row stands for one case: 7 is visible with both addresses and a place, 8 is hidden,
        // 9 is visible with a private address alone and an empty salutation, 10 is visible without
        // an address. A bare QVariant() is stored as NULL. The expectations below are counted from
        // this table, so changing a row changes several tests.
        const QVariantList lehrer[] = {
            {7, "MUE", "Müller", "Jan", "Herr", "+", "jan@privat.test", "mueller@schule.test", 3},
            {8, "SCH", "Schmidt", "Eva", "Frau", "-", "eva@privat.test", "schmidt@schule.test", QVariant()},
            {9, "KRA", "Krause", "Kim", "", "+", "kim@privat.test", QVariant(), QVariant()},
            {10, "OHN", "Ohne", "Ole", "Herr", "+", QVariant(), QVariant(), QVariant()}};
        for (const QVariantList &l : lehrer)
            ASSERT_TRUE(c.execute(
                QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Anrede, "
                               "Sichtbar, Email, EMailDienstlich, Ort_ID) VALUES (?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                l))
                << c.lastErrorText().toStdString();
        // The object reaches the server and the stored password through these two callbacks.
        // MailSenden stays unset here, which is the state of a program that can't send mail
        // itself; the mail test sets it.
        aktionen = std::make_unique<TLehrerAktionen>(c);
        aktionen->KennwortZuruecksetzen = [this](qint64 id) { return rest.ResetLehrerKennwort(id); };
        aktionen->KennwortLesen = [this](qint64 id) {
            return c
                .scalar(QStringLiteral(
                            "SELECT Initialkennwort FROM LehrerNotenmodulCredentials WHERE Lehrer_ID = ?"),
                        {id})
                .toString();
        };
    }

    // A teacher without a stored password yields an empty string, which is how the tests see that
    // a hidden teacher was left alone. The value is read anew on each call, so after a second
    // reset it is the newer password.
    QString kennwort(qint64 id)
    {
        return c
            .scalar(
                QStringLiteral("SELECT Initialkennwort FROM LehrerNotenmodulCredentials WHERE Lehrer_ID = ?"),
                {id})
            .toString();
    }

    // Members are destroyed from the bottom up: first the actions whose callbacks use rest and c,
    // then the connection, the client and at last the server. Keep this order when adding members.
    test::TestServer server;
    rest::TTessilRESTHandler rest;
    db::Connection c;
    std::unique_ptr<TLehrerAktionen> aktionen;
};

TEST_F(LehrerAktionenTest, MailAddressesOfMarkedOrCurrentTeachers)
{
    // Marks win over the current teacher and keep their order: marks 9 and 7 with current teacher
    // 8 give 9, 7. Without marks the current teacher stands alone, and a current ID of 0 means
    // there is none.
    EXPECT_EQ(TLehrerAktionen::IDs({}, 8), QList<qint64>{8});
    EXPECT_EQ(TLehrerAktionen::IDs({9, 7}, 8), (QList<qint64>{9, 7}));
    EXPECT_TRUE(TLehrerAktionen::IDs({}, 0).isEmpty());
    // No row has the ID 99, so five IDs give four teachers. The size is asserted first because the
    // checks below index into the list, where position 0 is teacher 7 and position 2 is teacher 9.
    const QList<TLehrerDaten> alle = aktionen->Lesen({7, 8, 9, 10, 99});
    ASSERT_EQ(alle.size(), 4);
    EXPECT_EQ(alle[0].Ort, QStringLiteral("Kelvstadt"));
    EXPECT_EQ(alle[0].PLZ, QStringLiteral("12345"));
    // The flag markiert says that the teachers came from marks, and then hidden ones drop out.
    // MailAdressen doesn't fall back to the other kind of address: with official addresses wanted,
    // teacher 9 is missing although he has a private one. KennwortAdresse below does fall back.
    struct Fall
    {
        QList<qint64> ids;
        bool markiert, dienstlich;
        QStringList erwartet;
    } faelle[] = {
        {{8}, false, true, {"schmidt@schule.test"}}, // the current teacher, even hidden
        {{7, 8, 9, 10}, true, true, {"mueller@schule.test"}},
        {{7, 8, 9, 10}, true, false, {"jan@privat.test", "kim@privat.test"}},
        {{10}, false, false, {}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TLehrerAktionen::MailAdressen(aktionen->Lesen(f.ids), f.markiert, f.dienstlich),
                  f.erwartet);
    // Only a private address: it is used even when the official one is preferred.
    EXPECT_EQ(TLehrerAktionen::KennwortAdresse(alle[2], true), QStringLiteral("kim@privat.test"));
    EXPECT_EQ(TLehrerAktionen::KennwortAdresse(alle[0], false), QStringLiteral("jan@privat.test"));
    EXPECT_EQ(TLehrerAktionen::KennwortAdresse(alle[0], true), QStringLiteral("mueller@schule.test"));
}

// Without sending: visible marked teachers get a new password from the server, listed with code
// and name; hidden ones get none; a teacher the server does not know is skipped.
TEST_F(LehrerAktionenTest, PasswordsListedForVisibleMarkedTeachers)
{
    // The first flag asks for mails, the second prefers the official address. Of the three
    // teachers, 7 and 9 are visible, hence two passwords.
    const TLehrerAktionen::TKennwortErgebnis e = aktionen->Kennworte(aktionen->Lesen({7, 8, 9}), false, true);
    EXPECT_EQ(e.erzeugt, 2);
    EXPECT_EQ(e.titel, QStringLiteral("Liste der Lehrkäfte und Initialkennworte"));
    ASSERT_EQ(kennwort(7).size(), 10);
    // Every teacher takes two entries, the text and an empty line, so two teachers make four. The
    // expected text is built from the stored password, so a listed password that differs from the
    // database fails here.
    EXPECT_EQ(e.zeilen, (QStringList{QStringLiteral("MUE (Müller, Jan): ") + kennwort(7), QString(),
                                     QStringLiteral("KRA (Krause, Kim): ") + kennwort(9), QString()}));
    EXPECT_TRUE(kennwort(8).isEmpty()) << "hidden teachers get no password";

    // Mails go only through the program's own sending; without it the passwords are listed.
    const TLehrerAktionen::TKennwortErgebnis ohneSmtp = aktionen->Kennworte(aktionen->Lesen({7}), true, true);
    // Sending was asked for, but no MailSenden is set, so the result falls back to the list. It
    // has to show the password of this second reset, not the one from above.
    EXPECT_EQ(ohneSmtp.titel, QStringLiteral("Liste der Lehrkäfte und Initialkennworte"));
    EXPECT_TRUE(ohneSmtp.zeilen.value(0).endsWith(kennwort(7)));
}

TEST_F(LehrerAktionenTest, PasswordMailsAndTheAddressesThatFailed)
{
    struct Mail
    {
        QString an, betreff, text;
    };
    QList<Mail> gesendet;
    // The callback's result decides where an address ends up: false puts it into the list of
    // failures. Refused mails are not recorded, so gesendet holds just the accepted ones.
    aktionen->MailSenden = [&](const QString &an, const QString &betreff, const QString &text) {
        if (an.startsWith(QLatin1String("kim")))
            return false; // the mail server refuses this one
        gesendet << Mail{an, betreff, text};
        return true;
    };
    // 7 official address, 8 hidden, 9 only private (refused), 10 no address (skipped), 99 unknown.
    TLehrerDaten unbekannt;
    // This teacher is built by hand because Lesen would leave out an ID without a row. The
    // callback would accept his mail, but there is no password to send, so his address has to
    // appear among the failures without a mail having gone out.
    unbekannt.ID = 99;
    unbekannt.EMail = QStringLiteral("wer@privat.test");
    QList<TLehrerDaten> lehrer = aktionen->Lesen({7, 8, 9, 10});
    lehrer << unbekannt;
    const TLehrerAktionen::TKennwortErgebnis e = aktionen->Kennworte(lehrer, true, true);
    ASSERT_EQ(gesendet.size(), 1);
    EXPECT_EQ(gesendet[0].an, QStringLiteral("mueller@schule.test"));
    EXPECT_EQ(gesendet[0].betreff, QStringLiteral("Kennwort für Notenmodul"));
    EXPECT_EQ(
        gesendet[0].text,
        QStringLiteral("Sehr geehrter Herr Müller,\r\nhiermit erhalten Sie Ihr Initialkennwort für das "
                       "Notenmodul. Es lautet\r\n\r\n") +
            kennwort(7) +
            QStringLiteral("\r\n\r\nBitte beachten Sie, dass Sie das Kennwort beim Start des Notenmoduls "
                           "ändern müssen."));
    EXPECT_EQ(e.titel, QStringLiteral("An die folgenden Adressen konnte keine E-Mail verschickt werden"));
    EXPECT_EQ(e.zeilen, (QStringList{QStringLiteral("kim@privat.test"), QStringLiteral("wer@privat.test")}));
    // A search for an empty string always succeeds, so this check also needs a stored password for
    // teacher 9: it was reset although his mail was refused.
    for (const QString &z : e.zeilen)
        EXPECT_FALSE(z.contains(kennwort(9))) << "no password in the list of failed mails";

    gesendet.clear();
    const TLehrerAktionen::TKennwortErgebnis alleRaus = aktionen->Kennworte(aktionen->Lesen({7}), true, true);
    EXPECT_TRUE(alleRaus.zeilen.isEmpty());
    EXPECT_TRUE(alleRaus.titel.isEmpty()) << "every mail went out: no window";
    // Teacher 9 has an empty salutation, so the letter opens neutrally instead of with "Sehr
    // geehrter Herr".
    EXPECT_TRUE(TLehrerAktionen::KennwortText(aktionen->Lesen({9}).first(), QStringLiteral("x"))
                    .startsWith(QStringLiteral("Guten Tag,\r\n")));
}

TEST_F(LehrerAktionenTest, SavedPasswordListIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString neu = dir.filePath(QStringLiteral("kennworte.txt"));
    const QString alt = dir.filePath(QStringLiteral("alt.txt"));
    QFile f(alt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vorher");
    f.close();
    // The mode is set explicitly so that the umask of the test run doesn't decide it. An existing
    // file keeps its mode when it is merely opened for writing, so this file shows that saving
    // tightens 0644 to 0600 as well as creating new files that way.
    ASSERT_EQ(::chmod(alt.toLocal8Bit().constData(), 0644), 0);
    for (const QString &datei : {neu, alt}) {
        ASSERT_TRUE(KennwortListeSpeichern(datei, {QStringLiteral("MUE (Müller, Jan): geheim")}));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(datei.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << datei.toStdString();
        QFile r(datei);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        // Compared byte for byte: the entry ends in CR LF, the umlaut is UTF-8, and nothing of the
        // earlier content "vorher" remains.
        EXPECT_EQ(r.readAll(), QByteArray("MUE (Müller, Jan): geheim\r\n"));
    }
}

// The walk turns the controls off and the object automatic, and at its end the cursor is back on
// the teacher that was current, also when the work moved it and stopped early.
TEST_F(LehrerAktionenTest, WalkReturnsToTheCurrentTeacher)
{
    db::Query q(&c);
    q.setSql(QStringLiteral("SELECT * FROM K_Lehrer ORDER BY ID"));
    ASSERT_TRUE(q.open());
    TLehrer lehrer(&q);
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), 9));
    // The walk object lives inside the lambda, so leaving it early still runs the destructor. The
    // cursor goes from teacher 9 to the first row, teacher 7, and must stand on 9 again before the
    // checks below.
    auto arbeit = [&]() -> bool {
        TLehrerLauf lauf(&lehrer);
        EXPECT_TRUE(q.controlsDisabled());
        EXPECT_TRUE(lehrer.Automatic);
        q.first();
        return false; // stops in the middle
    };
    EXPECT_FALSE(arbeit());
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID"))->asInteger(), 9);
    EXPECT_FALSE(q.controlsDisabled());
    EXPECT_FALSE(lehrer.Automatic);
}

TEST_F(LehrerAktionenTest, PersonGroupRowsWithTheNextSortNumber)
{
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Personengruppen (ID, Gruppenname) VALUES (4, 'Kollegium')")));
    // The highest sort number in group 4 is 5, so the new rows must get 6 and 7.
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, "
                                 "Sortierung) VALUES (1, 4, 3, 'S', 5)")));
    QStringList zeilen;
    // ZurGruppe hands out sort number, teacher and address, and the callback stores the row and
    // reports success. The row IDs 17 and 19 keep clear of the existing row 1.
    const int n = aktionen->ZurGruppe(
        4, aktionen->Lesen({7, 9}), true, [&](int sortierung, const TLehrerDaten &l, const QString &email) {
            zeilen << QStringLiteral("%1 %2 %3 %4 %5").arg(sortierung).arg(l.ID).arg(email, l.PLZ, l.Ort);
            return c.execute(QStringLiteral("INSERT INTO Personengruppen_Personen (ID, "
                                            "Gruppe_ID, Person_ID, PersonArt, "
                                            "Sortierung) VALUES (?, 4, ?, 'L', ?)"),
                             {10 + l.ID, l.ID, sortierung});
        });
    EXPECT_EQ(n, 2);
    // Teacher 9 has neither an official address nor a place, so three empty values follow his ID:
    // the private address doesn't step in here.
    EXPECT_EQ(zeilen, (QStringList{QStringLiteral("6 7 mueller@schule.test 12345 Kelvstadt"),
                                   QStringLiteral("7 9   ")}));
    // Group 0 means no group: the count is 0 although this callback would accept each teacher.
    EXPECT_EQ(aktionen->ZurGruppe(0, aktionen->Lesen({7}), true,
                                  [](int, const TLehrerDaten &, const QString &) { return true; }),
              0);
}

} // namespace
