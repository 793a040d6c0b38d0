/*
 * Drives double-clicks on card fields through TKarteiDoppelklicks and checks what reaches the mail
 * or telephone side. One test lets the default handlers run as far as a recording URL opener,
 * another replaces them with lambdas and compares their arguments with a table. The remaining two
 * check the blind copy rule on its own and the mail hand-over called by its registered name.
 * DesktopUmgebung swaps global objects and hooks for its lifetime, so it has to outlive the clicks
 * or calls it records.
 */
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/card/karteidoppelklicks.h"
#include "mainwindow/schuelermail.h"
#include "mainwindow/startprozesse.h"
#include "platform/mail/desktopmail.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/modalhook.h"

namespace {

using mainwindow::TKarteiDoppelklicks;

// A card-like area with the named fields, one nested a level deeper as on a real page.
struct Bereich
{
    // Owns the page and, through it, every field, so the pointers returned by feld() are valid
    // only as long as this Bereich.
    QWidget root;
    QWidget *seite = new QWidget(&root);
    QLineEdit *feld(const char *name, const QString &text)
    {
        auto *e = new QLineEdit(seite);
        e->setObjectName(QString::fromLatin1(name));
        e->setText(text);
        seite->layout()->addWidget(e);
        return e;
    }
    Bereich()
    {
        // feld() adds to seite->layout() without a check, so the layout has to exist before the
        // first field is made.
        new QVBoxLayout(seite);
        root.resize(300, 400);
    }
};

// The settings, user and mail wrapper the hand-over reads; the desktop opener records.
struct DesktopUmgebung
{
    QList<QUrl> geoeffnet;
    QStringList meldungen;
    mail::UrlOpener alterOpener;
    ui::ModalAnswerer alterAntworter;
    DesktopUmgebung()
    {
        createTessilSettings();
        createMtnUser();
        createSkrivoWrapper();
        // With SMTP off the mail goes to the desktop's mail program, which is what brings it to
        // the recording opener.
        TessilSettings->FEmailDaten.SMTPMail = false;
        // Put in front of the dialled digits: "251 / 12-34" becomes 2511234 and then tel:02511234.
        TessilSettings->FTelVorwahl = QStringLiteral("0");
        MtnUser->EMailDaten().Adresse = QStringLiteral("buero@schule.test");
        // Records the URL and reports success, so no real mail or telephone program starts. The
        // lambda holds this object's address and must not stay installed after it is gone.
        alterOpener = mail::setUrlOpener([this](const QUrl &u) {
            geoeffnet << u;
            return true;
        });
        // Notes the name of a dialog and answers it with 1 at once, so an unexpected one shows up
        // in meldungen instead of blocking the test.
        alterAntworter = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            meldungen << r.dialog->objectName();
            return 1;
        });
    }
    ~DesktopUmgebung()
    {
        // Both hooks are put back before the lists they write to are destroyed; the global objects
        // then go in reverse order of creation.
        ui::setModalAnswerer(alterAntworter);
        mail::setUrlOpener(alterOpener);
        destroySkrivoWrapper();
        destroyMtnUser();
        destroyTessilSettings();
    }
};

TEST(KarteiDoppelklicks, EMailAndTelephoneFieldsHandOverToTheDesktop)
{
    DesktopUmgebung umgebung;
    Bereich b;
    // The surrounding spaces are deliberate: the expected mailto URL has none.
    QLineEdit *email = b.feld("edEMail", QStringLiteral(" anna.mueller@privat.test "));
    QLineEdit *schulEmail = b.feld("edSchulEMail", QString());
    QLineEdit *telefon = b.feld("edTelefon", QStringLiteral("251 / 12-34"));
    QLineEdit *fax = b.feld("edFax", QStringLiteral("javascript:alert(1)"));
    QLineEdit *fremd = b.feld("edName", QStringLiteral("kein@mail.test"));
    TKarteiDoppelklicks d;
    d.aktuellerSchueler = [] { return qint64(42); };
    d.Beobachten(&b.root);
    b.root.show();

    QTest::mouseDClick(email, Qt::LeftButton);
    QTest::mouseDClick(telefon, Qt::LeftButton);
    QTest::mouseDClick(fremd, Qt::LeftButton);
    // an empty e-mail field still opens the mail program, with no recipient
    QTest::mouseDClick(schulEmail, Qt::LeftButton);
    // Four double-clicks but three URLs: edName is not a watched name, although its text looks
    // like an address. The entries follow the click order: mail, telephone, empty school mail.
    ASSERT_EQ(umgebung.geoeffnet.size(), 3);
    EXPECT_EQ(umgebung.geoeffnet[0].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:anna.mueller@privat.test"));
    EXPECT_EQ(umgebung.geoeffnet[1].toString(), QStringLiteral("tel:02511234"));
    EXPECT_EQ(umgebung.geoeffnet[2].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(umgebung.geoeffnet[2].path().isEmpty());
    EXPECT_TRUE(umgebung.meldungen.isEmpty());

    // Stored text is reduced to digits, so no other scheme can be opened.
    QTest::mouseDClick(fax, Qt::LeftButton);
    ASSERT_EQ(umgebung.geoeffnet.size(), 4);
    // Of "javascript:alert(1)" only the digit 1 is left, and the prefix 0 makes it 01.
    EXPECT_EQ(umgebung.geoeffnet[3].toString(), QStringLiteral("tel:01"));
}

TEST(KarteiDoppelklicks, FieldsOfEachKindReachTheirHandlerWithPrefixAndStudent)
{
    Bereich b;
    for (const mainwindow::TKarteiDoppelklickFeld &f : mainwindow::KarteiDoppelklickFelder())
        b.feld(f.objektName, QStringLiteral("x%1").arg(QLatin1String(f.objektName)));
    // a field of the same name outside the watched area is left alone
    QWidget draussen;
    // Has a watched name but hangs under draussen, not under b.root, so its double-click must add
    // no call.
    auto *fremdesFeld = new QLineEdit(&draussen);
    fremdesFeld->setObjectName(QStringLiteral("edEMail"));

    struct Aufruf
    {
        QString was;
        QStringList adressen;
        qint64 id = 0;
        QString praefix;
        bool schulMail = false;
    };
    // Both handlers write to this one list, which keeps the order of calls across mail and
    // telephone.
    QList<Aufruf> aufrufe;
    TKarteiDoppelklicks d;
    d.aktuellerSchueler = [] { return qint64(7); };
    d.emailSenden = [&](const QStringList &a, qint64 id, const QString &p, bool schulMail) {
        aufrufe.append({QStringLiteral("mail"), a, id, p, schulMail});
        return true;
    };
    d.telefonWaehlen = [&](const QString &n) {
        aufrufe.append({QStringLiteral("tel"), {n}, 0, QString(), false});
        return true;
    };
    d.Beobachten(&b.root);
    b.root.show();
    draussen.show();
    // The clicks follow the order in which the fields were created, that of
    // KarteiDoppelklickFelder(). The results are compared by position, so a new entry there needs
    // its row in erwartet at the same place.
    for (QLineEdit *e : b.seite->findChildren<QLineEdit *>())
        QTest::mouseDClick(e, Qt::LeftButton);
    QTest::mouseDClick(fremdesFeld, Qt::LeftButton);

    const struct
    {
        const char *feld;
        const char *was;
        const char *praefix;
        bool schulMail; // the school address, which may go as blind copy
    } erwartet[] = {
        {"edEMail", "mail", "SchuelerMail_", false},
        {"edSchulEMail", "mail", "SchuelerMail_", true},
        {"edAllAdrEMail", "mail", "BetriebSMail_", false},
        {"edTelefon", "tel", "", false},
        {"edFax", "tel", "", false},
        {"edAllAdrTelefon1", "tel", "", false},
        {"edAllAdrTelefon2", "tel", "", false},
    };
    // Stops here on a different count, since the loop below indexes erwartet by the position in
    // aufrufe.
    ASSERT_EQ(aufrufe.size(), int(std::size(erwartet)));
    for (int i = 0; i < aufrufe.size(); ++i) {
        SCOPED_TRACE(erwartet[i].feld);
        EXPECT_EQ(aufrufe[i].was, QLatin1String(erwartet[i].was));
        // Each field was filled with "x" and its own name, so edFax must deliver "xedFax"; a text
        // taken from another field would be noticed.
        EXPECT_EQ(aufrufe[i].adressen, QStringList{QStringLiteral("x") + QLatin1String(erwartet[i].feld)});
        EXPECT_EQ(aufrufe[i].praefix, QLatin1String(erwartet[i].praefix));
        EXPECT_EQ(aufrufe[i].schulMail, erwartet[i].schulMail);
        // The telephone handler is passed no student, so its records keep the 0 set in the lambda;
        // mail calls carry the 7 from aktuellerSchueler.
        EXPECT_EQ(aufrufe[i].id, aufrufe[i].was == QLatin1String("mail") ? 7 : 0);
    }
}

// Blind copies only for the school address handed to the desktop's mail program, as the setting says.
TEST(KarteiDoppelklicks, SchoolAddressTakesTheBlindCopySettingOnlyForTheDesktopMailProgram)
{
    // Only the first row gives a blind copy: school address, no SMTP, setting on. Each other row
    // breaks at least one of these conditions.
    const struct
    {
        bool schulMail, smtp, useBCC, bcc;
    } faelle[] = {{true, false, true, true},   {true, false, false, false}, {true, true, true, false},
                  {false, false, true, false}, {false, true, true, false}};
    for (const auto &f : faelle)
        EXPECT_EQ(KarteiMailBCC(f.schulMail, f.smtp, f.useBCC), f.bcc)
            << f.schulMail << f.smtp << f.useBCC;
}

TEST(KarteiDoppelklicks, GuardianPageReachesTheMailHandOverByName)
{
    DesktopUmgebung umgebung;
    // The dialog is looked up by its text name, so a renamed or dropped registration ends the test
    // here, before the call.
    ASSERT_TRUE(mainwindow::StartDialogRegistriert(QStringLiteral("EMailAnSchuelerZeigen")));
    QVariantMap args;
    // The arguments travel as a map, so these keys have to match the spelling the registered
    // function reads.
    args[QStringLiteral("Adresse")] = QStringLiteral("mutter@familie.test");
    args[QStringLiteral("Schueler_ID")] = 3;
    args[QStringLiteral("Praefix")] = QStringLiteral("ErzieherMail_");
    EXPECT_TRUE(mainwindow::StartDialogAufrufen(QStringLiteral("EMailAnSchuelerZeigen"), args));
    ASSERT_EQ(umgebung.geoeffnet.size(), 1);
    EXPECT_EQ(umgebung.geoeffnet[0].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:mutter@familie.test"));
}

} // namespace
