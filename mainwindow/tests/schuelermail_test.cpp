/*
 * Checks how mail recipients are gathered from the school database and handed to the desktop. The
 * parameterised fixture fills the same linked rows into either backend; one test reads address and
 * ID lists straight from TSchuelerMailListen, another reaches them through the popup menu's
 * actions. Two further tests do without the database: one feeds MailVersenden and
 * KarteiTelefonWaehlen by hand, the other edits the account dialog. Dialogs and URLs end in hooks
 * that record them, and each test puts the previous hook back at its end because the hooks refer
 * to its local variables.
 */
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "core/db/tests/dbtestsupport.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelermail.h"
#include "platform/mail/desktopmail.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "signin/emailsettings.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Students 1 and 2 with guardians, companies, supervisors and teachers, on either kind of database.
class SchuelerMail : public ::testing::TestWithParam<dbtest::Backend>
{
protected:
    // A backend that cannot be opened skips the test instead of failing it. Several rows exist
    // only to be left out of a result, so a change here also changes the lists expected further
    // down.
    void SetUp() override
    {
        QString reason;
        if (!db.open(&reason))
            GTEST_SKIP() << reason.toStdString();
        QString error;
        const auto dialect =
            GetParam() == dbtest::Backend::MariaDB ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite;
        ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(db.conn, dialect, &error))
            << error.toStdString();
        // ASSERT_TRUE leaves only this lambda, so the inserts after a failed one still run and
        // report their own SQL. The recorded fatal failure then keeps the test body from running.
        auto run = [this](const char *sql, const QVariantList &p) {
            ASSERT_TRUE(db.conn.execute(QString::fromUtf8(sql), p))
                << sql << db.conn.lastErrorText().toStdString();
        };
        // Student 1 has both addresses, student 2 only the school one and student 3 none. That
        // covers the preferred address, the fallback to the other one and the student who drops
        // out of the list.
        const char *schueler =
            "insert into Schueler (ID, Name, Vorname, Email, SchulEmail, Schuljahresabschnitts_ID) "
            "values (?, ?, ?, ?, ?, ?)";
        run(schueler, {1, QStringLiteral("Müller"), QStringLiteral("Anna"),
                       QStringLiteral("anna@privat.test"), QStringLiteral("anna@schule.test"), 7});
        run(schueler, {2, QStringLiteral("Schmidt"), QStringLiteral("Ben"), QString(),
                       QStringLiteral("ben@schule.test"), 7});
        run(schueler, {3, QStringLiteral("Yilmaz"), QStringLiteral("Cem"), QString(), QString(), 7});
        const char *erz = "insert into SchuelerErzAdr (ID, Schueler_ID, ErzEMail, ErzEmail2, ErzAnschreiben) "
                          "values (?, ?, ?, ?, ?)";
        run(erz,
            {1, 1, QStringLiteral("mutter@x.test"), QStringLiteral("vater@x.test"), QStringLiteral("+")});
        run(erz, {2, 2, QStringLiteral("oma@x.test"), QString(), QStringLiteral("-")});
        run(erz, {3, 2, QString(), QStringLiteral("opa@x.test"), QStringLiteral("+")});
        const char *adr = "insert into K_AllgAdresse (ID, AllgAdrEmail) values (?, ?)";
        run(adr, {10, QStringLiteral("betrieb-alt@x.test")});
        run(adr, {11, QString()});
        run(adr, {12, QStringLiteral("werkstatt@x.test")});
        const char *ap = "insert into AllgAdrAnsprechpartner (ID, Adresse_ID, EMail) values (?, ?, ?)";
        run(ap, {20, 10, QStringLiteral("meister@x.test")});
        const char *sa =
            "insert into Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID, Sortierung) "
            "values (?, ?, ?, ?, ?)";
        run(sa, {30, 1, 10, 20, 1});
        run(sa, {31, 1, 11, QVariant(), 2}); // highest Sortierung without e-mail
        run(sa, {32, 2, 12, 20, 1});
        const char *lehrer = "insert into K_Lehrer (ID, Kuerzel, EMail, EMailDienstlich) values (?, ?, ?, ?)";
        // The three teachers have both addresses, only the private one, and none. Teacher 102 is
        // therefore found through the lessons but adds nothing to the list.
        run(lehrer, {100, QStringLiteral("ABC"), QStringLiteral("abc@privat.test"),
                     QStringLiteral("abc@dienst.test")});
        run(lehrer, {101, QStringLiteral("DEF"), QStringLiteral("DEF@privat.test"), QString()});
        run(lehrer, {102, QStringLiteral("GHI"), QString(), QString()});
        run("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr) "
            "values (?, ?, ?, ?)",
            {50, 1, 7, 0});
        const char *leist =
            "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fachlehrer_ID, Zusatzkraft_ID, Kurs_ID) "
            "values (?, ?, ?, ?, ?)";
        // Teacher 100 is reached by lesson 60 and by course 70, teacher 101 by lesson 61 and by
        // course 71, yet each may appear once only. Teacher 999 has no row in K_Lehrer and must
        // not disturb the result.
        run(leist, {60, 50, 100, QVariant(), 70});
        run(leist, {61, 50, 101, 102, QVariant()});
        run(leist, {62, 50, 999, QVariant(), 71});
        run("insert into KursLehrer (Kurs_ID, Lehrer_ID) values (?, ?)", {70, 100}); // teaches and leads
        run("insert into KursLehrer (Kurs_ID, Lehrer_ID) values (?, ?)", {71, 101});
    }

    // Built anew for each test from its parameter, before SetUp opens it, so no test sees rows of
    // another.
    dbtest::TestDatabase db{GetParam()};
};

TEST_P(SchuelerMail, RecipientAndIdListsOfTheListCommands)
{
    // Both flags are flipped between the two objects: schulMail is expected to prefer school
    // addresses for students and private ones for teachers, privat the private ones for students
    // and the official ones for teachers.
    TSchuelerMailListen schulMail(db.conn, true, false);
    TSchuelerMailListen privat(db.conn, false, true);
    // The queries run while the array is being filled, before the first check. IDs holds student
    // IDs, for teachers too: Lehrer(1) gives two addresses but the single ID 1. A list without
    // hits keeps its Praefix and leaves Fehler empty.
    struct Case
    {
        const char *name;
        TMailEmpfaengerListe got;
        QStringList adressen, ids;
        QString praefix;
    };
    const Case cases[] = {
        {"students, school address first",
         schulMail.Schueler({1, 2, 3}),
         {QStringLiteral("anna@schule.test"), QStringLiteral("ben@schule.test")},
         {QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("SchuelerMail_")},
        {"students, private address first",
         privat.Schueler({1, 2}),
         {QStringLiteral("anna@privat.test"), QStringLiteral("ben@schule.test")},
         {QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("SchuelerMail_")},
        {"guardians: two addresses give the ID twice",
         schulMail.Erzieher({1, 2}),
         {QStringLiteral("mutter@x.test"), QStringLiteral("vater@x.test"), QStringLiteral("opa@x.test")},
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("ErzieherMail_")},
        {"companies: the highest Sortierung only",
         schulMail.Betriebe({1, 2}),
         {QStringLiteral("werkstatt@x.test")},
         {QStringLiteral("2")},
         QStringLiteral("BetriebSMail_")},
        // the row without supervisor does not join, so the lower row names student 1's supervisor
        {"supervisors",
         schulMail.Betreuer({1, 2}),
         {QStringLiteral("meister@x.test"), QStringLiteral("meister@x.test")},
         {QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("AusbilderMail_")},
        {"teachers once each, private address",
         schulMail.Lehrer(1),
         {QStringLiteral("abc@privat.test"), QStringLiteral("DEF@privat.test")},
         {QStringLiteral("1")},
         QStringLiteral("LehrerMail_")},
        {"teachers, official address where there is one",
         privat.Lehrer(1),
         {QStringLiteral("abc@dienst.test"), QStringLiteral("DEF@privat.test")},
         {QStringLiteral("1")},
         QStringLiteral("LehrerMail_")},
        {"no teachers", schulMail.Lehrer(3), {}, {}, QStringLiteral("LehrerMail_")},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.got.Fehler.isEmpty()) << c.name << c.got.Fehler.toStdString();
        EXPECT_EQ(c.got.Adressen, c.adressen) << c.name;
        EXPECT_EQ(c.got.IDs, c.ids) << c.name;
        EXPECT_EQ(c.got.Praefix, c.praefix) << c.name;
    }
}

TEST_P(SchuelerMail, PopupEntriesOfTheStudentList)
{
    createTessilSettings();
    createMtnUser();
    createSkrivoWrapper();
    // Without SMTP the mail leaves as a mailto URL through the opener hook below, and without BCC
    // the addresses stand in its recipient part.
    TessilSettings->FEmailDaten.SMTPMail = false;
    TessilSettings->FEmailDaten.UseBCC = false;
    MtnUser->EMailDaten().Adresse = QStringLiteral("buero@schule.test");
    QStringList messages;
    // Takes the user's place: the text of a message box is kept for the comparison at the end, and
    // every dialog is answered with OK.
    auto prevAnswerer = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            messages << box->Msg();
        return int(ui::mrOk);
    });
    QList<QUrl> opened;
    auto prevOpener = mail::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    QList<qint64> markiert;
    QMenu menu;
    // The menu gets functions, not values. The first one reads markiert by reference, so an
    // assignment to it counts from the next trigger on.
    SchuelerMailMenueEinrichten(
        &menu, {[&] { return markiert; }, [] { return qint64(1); }, [this] { return &db.conn; }});
    // Actions are found by object name, so renaming one breaks the test at the assertion, which
    // also keeps a null pointer from being triggered.
    auto trigger = [&menu](const char *name) {
        QAction *a = menu.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    trigger("mniSuSEMailErzieher"); // none marked: the current student
    markiert = {2, 3};
    trigger("mniSuSEMailSchueler");
    // Students 2 and 3 are still marked, and the teacher list works for a single student only. The
    // expected result is a message and no URL.
    trigger("actEMailSchuelerLehrer");
    markiert = {3};
    trigger("mniSuSEMailBetriebe");
    // Four triggers give two URLs and two messages. The size is asserted first because the lines
    // below index into the list.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("mailto:mutter@x.test,vater@x.test"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("mailto:ben@schule.test"));
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("Diese Funktion kann nur für einen einzelnen Schüler verwendet weden"),
                     QStringLiteral("Keine E-Mail-Adressen gefunden")}));
    mail::setUrlOpener(prevOpener);
    ui::setModalAnswerer(prevAnswerer);
    destroySkrivoWrapper();
    destroyMtnUser();
    destroyTessilSettings();
}

// Runs the database tests once per backend. The names returned here become the last part of the
// test name and have to be unique.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SchuelerMail,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const auto &info) {
                             return info.param == dbtest::Backend::SQLite ? "SQLite" : "MariaDB";
                         });

TEST(SchuelerMailVersenden, EmptyListInvalidAddressAndDesktopRoute)
{
    createTessilSettings();
    createMtnUser();
    createSkrivoWrapper();
    TessilSettings->FEmailDaten.SMTPMail = false;
    // Goes in front of the number dialled below: "251 / 12-34" loses its blanks, slash and hyphen
    // and becomes 2511234, with the prefix 02511234.
    TessilSettings->FTelVorwahl = QStringLiteral("0");
    MtnUser->EMailDaten().Adresse = QStringLiteral("buero@schule.test");
    QStringList messages;
    auto prevAnswerer = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            messages << box->Msg();
        return int(ui::mrOk);
    });
    QList<QUrl> opened;
    auto prevOpener = mail::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });

    TMailEmpfaengerListe leer;
    EXPECT_FALSE(MailVersenden(leer, false));
    TMailEmpfaengerListe boese;
    // The second entry would smuggle a bcc field into the mailto URL. One such address refuses the
    // whole list, including the well-formed first one, and the message has to name it.
    boese.Adressen = {QStringLiteral("a@x.test"), QStringLiteral("b@x.test?bcc=c@y.test")};
    EXPECT_FALSE(MailVersenden(boese, false));
    TMailEmpfaengerListe gut;
    gut.Adressen = {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")};
    gut.IDs = {QStringLiteral("1"), QStringLiteral("2")};
    // With true as the second argument both addresses are expected in the bcc field and the
    // recipient part stays empty.
    EXPECT_TRUE(MailVersenden(gut, true));
    EXPECT_TRUE(KarteiTelefonWaehlen(QStringLiteral("251 / 12-34")));
    // Two refusals, two messages: the successful mail and the call must stay silent.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Keine E-Mail-Adressen gefunden"));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("b@x.test?bcc=c@y.test")));
    ASSERT_EQ(opened.size(), 2);
    // Compared fully encoded, so that the escaping of "@" as %40 and "," as %2C is part of the
    // check.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("mailto:?bcc=a%40x.test%2Cb%40x.test"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("tel:02511234"));

    mail::setUrlOpener(prevOpener);
    ui::setModalAnswerer(prevAnswerer);
    destroySkrivoWrapper();
    destroyMtnUser();
    destroyTessilSettings();
}

} // namespace

namespace {

TEST(SchuelerMailOptionen, AccountButtonOfTheOptionsOpensTheEmailSettings)
{
    ASSERT_TRUE(optionen::EmailKontoDialogRegistriert());
    // Set inside the hook. Without it the test could pass with the checks in the hook never having
    // run.
    bool gesehen = false;
    auto prev = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TFrm_EmailSettings *>(r.dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        gesehen = true;
        EXPECT_EQ(dlg->EMail_Address(), QStringLiteral("alt@schule.test"));
        // Follows from LoginNoetig being false in the data passed in.
        EXPECT_FALSE(dlg->edSMTP_User->isEnabled());
        QTest::keyClicks(dlg->edEMail, QStringLiteral("x"));
        return int(QDialog::Accepted);
    });
    optionen::TEmailKontoDaten d;
    d.Absendername = QStringLiteral("Büro");
    d.Absenderadresse = QStringLiteral("alt@schule.test");
    d.LoginNoetig = false;
    d.SmtpFelderZeigen = true;
    EXPECT_TRUE(EmailKontoDialogZeigen(nullptr, d));
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(d.Absenderadresse, QStringLiteral("alt@schule.testx"));
    ui::setModalAnswerer(prev);
}

} // namespace
