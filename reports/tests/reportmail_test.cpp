// Reports by e-mail over a demo school file and an SMTP sink on loopback: the serial group table,
// the mail dialog step, one mail with the whole report, serial mails with one PDF per group value,
// the queue's edge cases and what is left of the attachments. PDFs are read back with pdftotext.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "platform/report/templatexml.h"
#include "platform/tests/mimeread.h"
#include "platform/tests/smtpsink.h"
#include "reports/dmreports.h"
#include "reports/maildlg.h"
#include "reports/reportmail.h"
#include "reports/reportmodul.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "signin/emailsettings.h"
#include "signin/mailtext.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/messagelist.h"
#include "ui/msgdialog.h"

namespace reportmailtest {

using namespace reports;

// Returns the text of a PDF, or an empty string if pdftotext could not be run. The tool ends each
// page with a form feed, so counting '\f' in the result counts pages. The file name is fixed, so
// each call overwrites the PDF of the call before.
QString pdfText(const QByteArray &pdf, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("gelesen.pdf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    // The last "-" sends the text to standard output, where it is read without a second file.
    // -layout keeps words of one printed line together.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds the attachment by its content and not by its headers: the first decoded part that starts
// with the PDF signature. A mail without one gives an empty array.
QByteArray pdfOf(const testsmtp::ReceivedMail &m)
{
    for (const QByteArray &part : testsmtp::decodedParts(m.data)) {
        if (part.startsWith("%PDF"))
            return part;
    }
    return {};
}

// The address field follows from the pipeline together with the break field, and upper or lower
// case does not matter. An empty result means that the group cannot address mails: students
// grouped by ID have an address field, students grouped by Name have none.
TEST(ReportMail, SerialGroupTable)
{
    struct Fall
    {
        const char *pipeline, *breakField;
        bool dienstlich;
        const char *feld;
    };
    const Fall faelle[] = {
        {"Schueler", "ID", false, "StandardEMail"},      {"schueler", "id", false, "StandardEMail"},
        {"Schueler", "Klasse", false, "KlassenLehrerEMail"}, {"Schueler", "LSSchulNr", false, "LSEMail"},
        {"Schueler", "SchulwechselNr", false, "ZSEMail"}, {"Schueler", "Name", false, ""},
        {"Erzieher", "ID", false, "ErzEMail"},           {"Erzieher", "Schueler_ID", false, ""},
        {"plLehrer", "Kuerzel", false, "Email"},         {"plLehrer", "ID", true, "EMailDienstlich"},
        {"Kurse", "KurzBez", true, "LEmail"},            {"Klassen", "ID", false, ""},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(SerienMailFeld(QLatin1String(f.pipeline), QLatin1String(f.breakField), f.dienstlich),
                  QLatin1String(f.feld))
            << f.pipeline << "/" << f.breakField;

    // the search runs from the last group to the first and needs the e-mail file option
    TReportMail m;
    // The three groups carry the e-mail file option. Seen from the end, Name has no address field
    // and is passed over, so ID at index 1 is found. Once its option is off, the search goes on to
    // Klasse at index 0.
    report::Template tpl;
    tpl.body.pipeline = QStringLiteral("Schueler");
    tpl.body.groups = {{QStringLiteral("K"), QStringLiteral("Klasse"), false, false, true},
                       {QStringLiteral("S"), QStringLiteral("ID"), false, false, true},
                       {QStringLiteral("N"), QStringLiteral("Name"), false, false, true}};
    EXPECT_TRUE(m.CheckGroupEMail(tpl));
    EXPECT_EQ(m.FMailGroupIndex, 1);
    EXPECT_EQ(m.EmailFeldname(), QStringLiteral("StandardEMail"));
    tpl.body.groups[1].emailFile = false;
    EXPECT_TRUE(m.CheckGroupEMail(tpl));
    EXPECT_EQ(m.FMailGroupIndex, 0);
    tpl.body.groups[0].newFile = true;
    // The reset has to clear the found index as well as the flags in the template. Otherwise the
    // CheckGroupEMail call below would find the Klasse group again.
    m.ResetGroupEMail(tpl, true);
    EXPECT_EQ(m.FMailGroupIndex, -1);
    EXPECT_TRUE(m.EmailFeldname().isEmpty());
    EXPECT_FALSE(tpl.body.groups[0].emailFile || tpl.body.groups[0].newFile);
    EXPECT_FALSE(m.CheckGroupEMail(tpl));
}

// The first line of the text file is the subject and the following lines are the body. Reading
// again on the same object replaces both, so nothing of the defaults may remain after the second
// call.
TEST(ReportMail, MailTextFileAndQueueRules)
{
    QTemporaryDir dir;
    TReportMail m;
    m.MailTextLesen(dir.path()); // no file: the defaults
    EXPECT_EQ(m.FMailSubject, QStringLiteral("Tessil-Reports"));
    EXPECT_EQ(m.FMailBody, (QStringList{QStringLiteral("Hallo,"),
                                        QStringLiteral("Als Anlage sende ich Ihnen die gewünschten Reports.")}));
    QFile f(dir.filePath(QStringLiteral("ReportMailText.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Elternbrief\nSehr geehrte Eltern,\nanbei unser Brief.\n");
    f.close();
    m.MailTextLesen(dir.path());
    EXPECT_EQ(m.FMailSubject, QStringLiteral("Elternbrief"));
    EXPECT_EQ(m.FMailBody, (QStringList{QStringLiteral("Sehr geehrte Eltern,"), QStringLiteral("anbei unser Brief.")}));

    // equal attachment and recipient: one job; a second address of the same attachment: a second job
    m.AuftragHinzufuegen(QStringLiteral("/a/Mailanhang X (1).pdf"), QStringLiteral("a@eltern.test"));
    m.AuftragHinzufuegen(QStringLiteral("/a/Mailanhang X (1).pdf"), QStringLiteral("a@eltern.test"));
    m.AuftragHinzufuegen(QStringLiteral("/a/Mailanhang X (1).pdf"), QStringLiteral("b@eltern.test"));
    // Three calls leave two jobs, because a job counts as a duplicate only if both attachment and
    // recipient are equal. Jobs are stored in one packed form and have to be read with
    // MailAuftragLesen, which must return a path with blanks and brackets intact.
    ASSERT_EQ(m.FMailData.size(), 2);
    const MailAuftrag a = MailAuftragLesen(m.FMailData[1]);
    EXPECT_EQ(a.anhang, QStringLiteral("/a/Mailanhang X (1).pdf"));
    EXPECT_EQ(a.empfaenger, QStringLiteral("b@eltern.test"));

    // the attachment folder is the owner's alone
    m.PrivatOrdner = [&] { return dir.path(); };
    // The folder is placed below whatever PrivatOrdner returns, here the temporary directory, and
    // is there with its permissions set when the call returns.
    const QString ordner = m.AnhangOrdner();
    EXPECT_TRUE(ordner.endsWith(QStringLiteral("/Tessil-Mailanhaenge")));
    EXPECT_EQ(QFileInfo(ordner).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                   QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

// Runs the printer with its real dialogs but without a user. A test sets geraet, empfaenger or
// absender and calls PrintRepOrt; the dialogs this opens arrive in antworten(), which answers from
// those fields and records what it saw. The mails then go over SMTP to the sink, where the test
// reads them. The demo file is shared by the suite, while connection, sink and temporary folder
// belong to one test.
class ReportMailDruck : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(reportstest::DemoOptionen(40, 5));
    }
    static void TearDownTestSuite() { s_schule.reset(); }
    static QString datei() { return s_schule->pfad(); }

    // Globals left by an earlier test are released or reset before they are filled again, and
    // wrapper, settings and user must exist before their data are set. After a failed ASSERT in
    // here GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        createSkrivoWrapper();
        createTessilSettings();
        createMtnUser();
        TSchulEmailDaten &s = TessilSettings->FEmailDaten;
        s.SMTPMail = true;
        s.SMTPServer = QStringLiteral("127.0.0.1");
        // The sink is a member and so already exists here, which makes its port known before the
        // first mail.
        s.SMTPPort = sink.port();
        s.SMTP_Login = false;
        MtnUser->EMailDaten().Adresse = QStringLiteral("sekretariat@schule.test");

        ReportModuleFreigeben();
        DruckOptionen() = TDruckOptionen();
        ReportProgramm() = TReportProgramm();
        // The callback reads aktuell when it is called, so it may be installed before the student
        // is chosen at the end of SetUp.
        ReportProgramm().AktuellerSchueler = [this] { return aktuell; };
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::mrOk;
        });
        answerer = std::make_unique<reportstest::ScopedAnswerer>(
            [this](const ui::ModalRequest &r) { return antworten(r); });
        // The three connections are the same one, so whatever a test changes through con is what
        // the reports read.
        ReportModuleErzeugen(&con, &con, &con);
        ASSERT_TRUE(RepOrtPrinter());
        ASSERT_TRUE(RepOrtPrinter()->Mail());
        mail = RepOrtPrinter()->Mail();
        mail->PrivatOrdner = [this] { return m_dir.path(); };
        // Pauses are recorded instead of waited for. Ten mails at four seconds would otherwise
        // hold up a test for 40 seconds.
        mail->Pause = [this](int ms, int, int) { pausen << ms; };
        mail->FehlerlisteZeigen = [this](const QStringList &z) { liste = z; };

        db::ResultSet rs;
        ASSERT_TRUE(con.select(QStringLiteral("SELECT ID FROM Schueler WHERE Status=2 ORDER BY ID"), rs));
        // The serial mail test takes four students, so more than three are needed. Sorting by ID
        // gives the tests a fixed order to compare mails against.
        ASSERT_GT(rs.rows.size(), 3);
        for (const QVariantList &r : rs.rows)
            ids << r[0].toInt();
        aktuell = ids[0];
    }
    // The report modules go first, while connection, settings and user still exist. The callbacks
    // and handlers hold a pointer to this fixture, so they have to be removed before it is
    // destroyed.
    void TearDown() override
    {
        ReportModuleFreigeben();
        ReportProgramm() = TReportProgramm();
        answerer.reset();
        util::SetMessageDialogHandler({});
        destroyMtnUser();
        destroyTessilSettings();
        destroySkrivoWrapper();
    }

    // Stands in for the user. The dialog type decides the answer, and the specific types must be
    // tested first, because the end of the function treats whatever is left as the print dialog if
    // it has a btnOK and as the preview if it has not.
    QVariant antworten(const ui::ModalRequest &r)
    {
        if (r.kind == ui::ModalRequest::PlainMessage) {
            meldungen << r.text;
            return {};
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            meldungen << box->Msg();
            return int(ui::mrOk);
        }
        // The attachments and the offered text are noted before anything is entered, so the tests
        // see what the program filled in. prepare() has to run before the text is read.
        if (auto *m = qobject_cast<TFrm_MailText *>(r.dialog)) {
            verfasst = m->Attachments();
            m->prepare();
            nachrichten << m->MailText();
            m->setSendTo(QStringLiteral("kollegium@schule.test"));
            m->btnSendenClick();
            return int(m->result());
        }
        if (auto *e = qobject_cast<TFrm_EmailSettings *>(r.dialog)) {
            // The flag is set even if the dialog is then cancelled, so a test can tell "asked and
            // refused" from "not asked". An empty absender plays the user who cancels.
            einstellungenGefragt = true;
            if (absender.isEmpty())
                return int(QDialog::Rejected);
            // typed, so that the dialog counts it as a change
            QKeyEvent taste(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(e->edEMail, &taste);
            e->setEMail_Name(QStringLiteral("Fachlehrer"));
            e->setEMail_Address(absender);
            return int(QDialog::Accepted);
        }
        if (auto *m = qobject_cast<TfrmMailDlg *>(r.dialog)) {
            serienDialog = m->SerienMail();
            nachrichten << m->Nachricht();
            // Accepting without pressing the send button leaves the dialog without a recipient.
            // This is how a test reaches the "Keine Empfängeradresse" message.
            if (!empfaenger.has_value())
                return int(QDialog::Accepted); // accepted without a recipient
            m->SetEmpfaenger(*empfaenger);
            m->SetBetreff(QStringLiteral("Bescheinigungen"));
            m->btnSenden->click();
            return int(m->result());
        }
        if (auto *l = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            liste = l->lines();
            return int(QDialog::Accepted);
        }
        auto *ok = r.dialog->findChild<QPushButton *>(QStringLiteral("btnOK"));
        if (!ok)
            return int(QDialog::Rejected); // the preview
        // Cleared for each print dialog, so angeboten describes the latest one. If the text in
        // geraet is not offered, no device is clicked and OK takes the preset one; the tests
        // therefore also check angeboten.
        angeboten.clear();
        for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>()) {
            angeboten << b->text();
            if (b->text() == geraet || b->text() == QStringLiteral("die ganze Gruppe"))
                b->click();
        }
        ok->click();
        return {};
    }

    // A template over the students, one page per student, grouped on ID with the e-mail file option.
    QString vorlage(bool mitSerie)
    {
        report::Template tpl;
        EXPECT_TRUE(report::loadTemplateFile(QStringLiteral(TESSIL_REPORT_TEMPLATES "/Schulbescheinigung.rtm"), tpl));
        // Serial mail takes both settings, the one of the template and the one of the group, so
        // they are switched together.
        tpl.email.enabled = mitSerie;
        tpl.body.groups[0].emailFile = mitSerie;
        // The two kinds get different file names, so one test can hold both at once. A second call
        // with the same argument overwrites its file.
        const QString path = m_dir.filePath(mitSerie ? QStringLiteral("Brief.rtm") : QStringLiteral("Bescheinigung.rtm"));
        EXPECT_TRUE(report::saveTemplateFile(path, tpl));
        return path;
    }

    // Code 3 as the main window sends it: these students.
    void schuelerMelden(const QList<int> &auswahl)
    {
        // The IDs travel as bound values, not as text in the statement. Two students give "IN
        // (:P0,:P1)" with P0 and P1 in werte.
        QStringList marker;
        QVariantMap werte;
        for (int i = 0; i < auswahl.size(); ++i) {
            marker << QStringLiteral(":P%1").arg(i);
            werte.insert(QStringLiteral("P%1").arg(i), auswahl[i]);
        }
        ReportNachrichtVerarbeiten(
            3, QStringLiteral("3$SELECT Schueler.* FROM Schueler WHERE Schueler.ID IN (%1) ORDER BY Schueler.ID")
                   .arg(marker.join(QLatin1Char(','))),
            werte);
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    testsmtp::SmtpSink sink;
    TReportMail *mail = nullptr;
    QList<int> ids;
    int aktuell = 0;
    // The caption of the device button to click in the print dialog, compared letter by letter.
    QString geraet;
    // Without a value the mail dialog is accepted with no recipient entered.
    std::optional<QString> empfaenger = QStringLiteral("eltern@schule.test");
    bool serienDialog = false;
    QStringList angeboten, meldungen, liste;
    QString verfasst; // the compose window's attachments
    QStringList nachrichten; // the texts the mail dialogs and the compose window offered
    QString absender;        // typed into the e-mail settings when they are asked for
    bool einstellungenGefragt = false;
    QList<int> pausen;
    // Declared last and therefore destroyed first, so its callback cannot outlive the members it
    // writes to.
    std::unique_ptr<reportstest::ScopedAnswerer> answerer;
};

TEST_F(ReportMailDruck, WholeReportInOneMail)
{
    schuelerMelden(ids.mid(0, 3));
    geraet = QStringLiteral("als E-Mail versenden");
    ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true))
        << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(angeboten.contains(QStringLiteral("als E-Mail versenden")));
    EXPECT_FALSE(angeboten.contains(QStringLiteral("als Serien-E-Mail versenden")));
    EXPECT_FALSE(serienDialog);
    ASSERT_EQ(sink.mails.size(), 1) << meldungen.join(u'|').toStdString() << liste.join(u'|').toStdString();
    EXPECT_EQ(sink.mails[0].recipients, QList<QByteArray>{"<eltern@schule.test>"});
    EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(sink.mails[0].data, "Subject")),
              QStringLiteral("Bescheinigungen"));
    const QString text = pdfText(pdfOf(sink.mails[0]), m_dir.path());
    // One page per student: three selected students give three form feeds, all inside the single
    // mail.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Schulbescheinigung")), 3);
    EXPECT_EQ(pausen, QList<int>{TReportMail::PauseMs});
    // sent by SMTP: the attachment is gone at once
    EXPECT_TRUE(QDir(mail->AnhangOrdner()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(mail->FMailData.isEmpty());
}

TEST_F(ReportMailDruck, NoRecipientGivenStopsTheOutput)
{
    schuelerMelden(ids.mid(0, 1));
    geraet = QStringLiteral("als E-Mail versenden");
    empfaenger.reset();
    // The missing recipient has to show in the return value as well as in the message, so that a
    // caller knows that nothing went out.
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true));
    EXPECT_TRUE(meldungen.contains(QStringLiteral("Keine Empfängeradresse angegeben!")))
        << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(sink.mails.isEmpty());
}

// Serial mails per student; two students of the same name each get their own page.
TEST_F(ReportMailDruck, SerialMailsOnePdfPerStudent)
{
    // The four students cover four outcomes. s0 and s1 share the name "Gleich, Kim" and differ by
    // ID, s2 is refused by the server, and s3 has a text that is no address.
    const QList<int> auswahl = ids.mid(0, 4);
    for (int i = 0; i < auswahl.size(); ++i)
        ASSERT_TRUE(con.execute(QStringLiteral("UPDATE Schueler SET Name=?, Vorname=?, Email=?, SchulEmail=NULL WHERE ID=?"),
                                {i < 2 ? QStringLiteral("Gleich") : QStringLiteral("Anders%1").arg(i),
                                 QStringLiteral("Kim"), QStringLiteral("s%1@schule.test").arg(i), auswahl[i]}));
    // one address the server refuses, one that is no address
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE Schueler SET Email='kein Name' WHERE ID=?"), {auswahl[3]}));
    // The sink compares the address as it stands in the SMTP command, including the angle
    // brackets.
    sink.refused << "<s2@schule.test>";
    schuelerMelden(auswahl);
    geraet = QStringLiteral("als Serien-E-Mail versenden");
    ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(vorlage(true), aktuell, QString(), true))
        << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(angeboten.contains(QStringLiteral("als Serien-E-Mail versenden")));
    EXPECT_TRUE(serienDialog);
    ASSERT_EQ(sink.mails.size(), 2) << liste.join(u'|').toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sink.mails[i].recipients, QList<QByteArray>{QByteArray("<s") + QByteArray::number(i) + "@schule.test>"});
        const QString text = pdfText(pdfOf(sink.mails[i]), m_dir.path());
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("Gleich, Kim"))) << text.toStdString();
        const QString name = testsmtp::decodeWords(testsmtp::headerValue(sink.mails[i].data, "Content-Type"));
        Q_UNUSED(name);
        // The ID in brackets ends the file name. It keeps the PDFs of the two students of the same
        // name apart, where the second would otherwise replace the first.
        EXPECT_TRUE(sink.mails[i].data.contains(QByteArray::number(auswahl[i]) + ").pdf"));
    }
    // both unsent mails are listed with their reason; the mails sent took three pauses
    ASSERT_EQ(liste.size(), 3) << liste.join(u'|').toStdString();
    EXPECT_TRUE(liste[1].startsWith(QStringLiteral("s2@schule.test"))) << liste[1].toStdString();
    EXPECT_TRUE(liste[2].contains(QStringLiteral("Ungültige Empfängeradresse"))) << liste[2].toStdString();
    // Four jobs but three pauses: one of the two failing jobs goes without a pause.
    EXPECT_EQ(pausen.size(), 3);
    // the sent attachments are gone, the refused one waits for the program end
    EXPECT_EQ(QDir(mail->AnhangOrdner()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(mail->FMailData.isEmpty());
}

// Templates from the explorer: by SMTP through the compose window, else handed to the desktop's
// mail program; subject and text from "ReportMailText.txt", the templates themselves stay.
TEST_F(ReportMailDruck, TemplatesByMail)
{
    const QStringList dateien{vorlage(false), vorlage(true)};
    QFile text(m_dir.filePath(QStringLiteral("ReportMailText.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Vorlagen\nHier die zwei Vorlagen.\n");
    text.close();
    // SetUp has already created the mail object, so the text file written just now has to be read
    // explicitly.
    mail->MailTextLesen(m_dir.path());

    ASSERT_TRUE(mail->SendRepOrtsByMail(dateien)) << meldungen.join(u'|').toStdString();
    EXPECT_EQ(verfasst, dateien.join(u';'));
    ASSERT_EQ(sink.mails.size(), 1);
    EXPECT_TRUE(sink.mails[0].recipients.contains("<kollegium@schule.test>"));
    EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(sink.mails[0].data, "Subject")), QStringLiteral("Vorlagen"));
    int vorlagen = 0;
    bool textGefunden = false;
    for (const QByteArray &teil : testsmtp::decodedParts(sink.mails[0].data)) {
        // Templates are XML files, so the parts that begin with an XML declaration are the
        // attached templates.
        vorlagen += teil.startsWith("<?xml") ? 1 : 0;
        textGefunden = textGefunden || QString::fromUtf8(teil).contains(QStringLiteral("Hier die zwei Vorlagen."));
    }
    EXPECT_EQ(vorlagen, 2);
    EXPECT_TRUE(textGefunden);

    std::optional<TDesktopMail> desktop;
    // Catches the mail meant for the desktop's mail program. Returning true reports it as handed
    // over.
    TSkrivoWrapper::setDesktopMailHandler([&](const TDesktopMail &m, QString *) {
        desktop = m;
        return true;
    });
    TessilSettings->FEmailDaten.SMTPMail = false;
    // The result is kept so that the handler can be removed before the ASSERT, which may leave the
    // function. The handler refers to the local variable desktop and must not remain installed
    // after it.
    const bool ok = mail->SendRepOrtsByMail(dateien);
    TSkrivoWrapper::setDesktopMailHandler({});
    ASSERT_TRUE(ok);
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(desktop->Attachments, dateien);
    EXPECT_EQ(desktop->Subject, QStringLiteral("Vorlagen"));
    EXPECT_EQ(desktop->Sender, QStringLiteral("sekretariat@schule.test"));
    // Unlike the SMTP way, no compose window asked for a recipient, so the list goes to the mail
    // program empty.
    EXPECT_TRUE(desktop->Recipients.isEmpty());
    EXPECT_EQ(sink.mails.size(), 1);
    // Generated attachments are deleted once sent, but these are the user's own templates and must
    // still exist after both ways of sending.
    for (const QString &d : dateien)
        EXPECT_TRUE(QFileInfo::exists(d)) << d.toStdString();

    EXPECT_FALSE(mail->SendRepOrtsByMail({}));
}

// The dialog shows the remembered text with the user's signature; sending keeps the text, and the
// next dialog and the compose window do not add the signature a second time.
TEST_F(ReportMailDruck, SignatureOnceInEveryFollowingMail)
{
    MtnUser->EMailDaten().Signatur = {QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("Ihr Sekretariat")};
    schuelerMelden(ids.mid(0, 1));
    geraet = QStringLiteral("als E-Mail versenden");
    // The second run is the one that matters: its dialog starts from the text the first run
    // remembered, where a signature stored along with it would show up twice.
    for (int lauf = 0; lauf < 2; ++lauf)
        ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true))
            << meldungen.join(u'|').toStdString();
    ASSERT_TRUE(mail->SendRepOrtsByMail({vorlage(false)})) << meldungen.join(u'|').toStdString();
    // Two texts come from the mail dialog of the two print runs, the third from the compose
    // window.
    ASSERT_EQ(nachrichten.size(), 3);
    for (const QString &n : std::as_const(nachrichten)) {
        EXPECT_EQ(n.count(QStringLiteral("Ihr Sekretariat")), 1) << n.toStdString();
        EXPECT_TRUE(n.startsWith(QStringLiteral("Hallo,"))) << n.toStdString();
    }
    ASSERT_EQ(sink.mails.size(), 3);
    for (const testsmtp::ReceivedMail &m : std::as_const(sink.mails)) {
        // Counted over the decoded parts of a mail together, so a second copy in another part
        // would be noticed too.
        int signaturen = 0;
        for (const QByteArray &teil : testsmtp::decodedParts(m.data))
            signaturen += QString::fromUtf8(teil).count(QStringLiteral("Ihr Sekretariat"));
        EXPECT_EQ(signaturen, 1);
    }
}

// Right after the sign-in the user's mail data are not read yet: the first report mail gets them
// (here: the user types them, the server having none) instead of going out without a sender.
TEST_F(ReportMailDruck, FirstMailOfTheRunFetchesTheSender)
{
    // With absender still empty the settings dialog is cancelled. The output has to stop there,
    // before the mail dialog opens.
    MtnUser->EMailDaten().Adresse.clear();
    schuelerMelden(ids.mid(0, 1));
    geraet = QStringLiteral("als E-Mail versenden");
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true));
    EXPECT_TRUE(einstellungenGefragt);
    EXPECT_TRUE(nachrichten.isEmpty()) << "no mail dialog without a sender";
    EXPECT_TRUE(sink.mails.isEmpty());

    einstellungenGefragt = false;
    absender = QStringLiteral("fachlehrer@schule.test");
    ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true))
        << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(einstellungenGefragt);
    ASSERT_EQ(sink.mails.size(), 1) << liste.join(u'|').toStdString();
    // This is the envelope sender of the SMTP dialogue, so the typed address was used for the
    // sending itself.
    EXPECT_EQ(sink.mails[0].from, QByteArray("<fachlehrer@schule.test>"));

    // known now: not asked again
    einstellungenGefragt = false;
    // The address typed in the run before must have been kept in the user's data. The sink then
    // holds two mails, one from each successful run.
    ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(vorlage(false), aktuell, QString(), true));
    EXPECT_FALSE(einstellungenGefragt);
    EXPECT_EQ(sink.mails.size(), 2);
}

TEST_F(ReportMailDruck, PrinterWithoutTheModuleOffersNoMail)
{
    // The printer takes its mail module while it is constructed, so the setting is emptied just
    // for that one line and put back at once. Otherwise printers created by later tests would lack
    // mail too.
    const auto alt = TRepOrtPrinter::MailModulSetzen({});
    TRepOrtPrinter ohne(dmReports());
    TRepOrtPrinter::MailModulSetzen(alt);
    EXPECT_EQ(ohne.Mail(), nullptr);
    schuelerMelden(ids.mid(0, 1));
    geraet = QStringLiteral("erst Vorschau");
    // The template has serial mail switched on, so the missing buttons below are due to the
    // missing module and not to the template. The preview is closed by antworten().
    ohne.PrintRepOrt(vorlage(true), aktuell, QString(), true);
    EXPECT_TRUE(angeboten.contains(QStringLiteral("erst Vorschau")));
    EXPECT_FALSE(angeboten.contains(QStringLiteral("als E-Mail versenden")));
    EXPECT_FALSE(angeboten.contains(QStringLiteral("als Serien-E-Mail versenden")));
}

// The guardians' branch: both addresses of a row, names in the order the row allows, the row's ID.
TEST_F(ReportMailDruck, GuardianFilesAndRecipients)
{
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT ID FROM SchuelerErzAdr ORDER BY ID"), rs));
    ASSERT_GE(rs.rows.size(), 2);
    const int e1 = rs.rows[0][0].toInt(), e2 = rs.rows[1][0].toInt();
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=?, ErzEmail2=?, Vorname1='Eva', "
                                           "Name1='Muster', Vorname2='Jan', Name2='Muster' WHERE ID=?"),
                            {QStringLiteral("eva@eltern.test"), QStringLiteral("jan@eltern.test"), e1}));
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=?, ErzEmail2=NULL, Vorname1=NULL, "
                                           "Name1=NULL, Vorname2='Ole', Name2='Berg' WHERE ID=?"),
                            {QStringLiteral("ole@eltern.test"), e2}));
    // Set by hand, because no template is searched for a mail group here.
    mail->SetEmailFeldname(QStringLiteral("ErzEMail"));
    struct Fall
    {
        int id;
        QString datei;
        QStringList an;
    };
    // The first row has two people and two addresses, so one file is queued twice. In the second
    // row the first person is empty, so the name must start with the second one and without "und".
    const QList<Fall> faelle{
        {e1, QStringLiteral("Mailanhang Eva Muster und Jan Muster (%1).pdf").arg(e1),
         {QStringLiteral("eva@eltern.test"), QStringLiteral("jan@eltern.test")}},
        {e2, QStringLiteral("Mailanhang Ole Berg (%1).pdf").arg(e2), {QStringLiteral("ole@eltern.test")}},
    };
    for (const Fall &f : faelle) {
        mail->FMailData.clear();
        SerienGruppe g;
        g.mainPipeline = mplErzieher;
        // Returns nothing but the row's ID. The names and addresses in the result therefore have
        // to be read from the database through con.
        g.wert = [&f](const QString &feld) { return feld == QLatin1String("ID") ? QVariant(f.id) : QVariant(); };
        // Goes in as the suggested name and comes back as the full path of the attachment, which
        // the queued jobs must carry as well.
        QString text = QStringLiteral("Vorschlag");
        mail->SerienDatei(g, dmReports(), &con, text);
        EXPECT_EQ(QFileInfo(text).fileName(), f.datei);
        QStringList an;
        for (const QString &e : std::as_const(mail->FMailData)) {
            EXPECT_EQ(MailAuftragLesen(e).anhang, text);
            an << MailAuftragLesen(e).empfaenger;
        }
        EXPECT_EQ(an, f.an);
    }
}

// The queue: a missing attachment is reported and skipped, the others go out; ten mails ask for
// ten pauses of four seconds.
TEST_F(ReportMailDruck, QueueWithMissingAttachmentAndPauses)
{
    const QString ordner = mail->AnhangOrdner();
    for (int i = 0; i < 10; ++i) {
        const QString anhang = QDir(ordner).filePath(QStringLiteral("Mailanhang %1.pdf").arg(i));
        // Job 4 gets no file, so with the extra job after the loop eleven jobs lead to ten mails
        // and ten pauses.
        if (i != 4) {
            QFile f(anhang);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 x");
        }
        mail->AuftragHinzufuegen(anhang, QStringLiteral("n%1@schule.test").arg(i));
    }
    mail->AuftragHinzufuegen(QDir(ordner).filePath(QStringLiteral("Mailanhang 10.pdf")), QStringLiteral("n10@schule.test"));
    // The file appears after its job was queued. What counts is that it exists when Versenden
    // runs. Opening it for writing is enough to create it, even empty.
    QFile(QDir(ordner).filePath(QStringLiteral("Mailanhang 10.pdf"))).open(QIODevice::WriteOnly);
    mail->Versenden();
    EXPECT_EQ(sink.mails.size(), 10);
    EXPECT_EQ(pausen, QList<int>(10, 4000));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_EQ(meldungen[0], QStringLiteral("Anhang \"%1\" nicht gefunden").arg(QDir(ordner).filePath(QStringLiteral("Mailanhang 4.pdf"))));
    // The skipped job leaves the queue but is kept in this list with its recipient, so it can
    // still be reported.
    ASSERT_EQ(mail->FNichtGesendet.size(), 1);
    EXPECT_EQ(mail->FNichtGesendet[0].empfaenger, QStringLiteral("n4@schule.test"));
    EXPECT_TRUE(mail->FMailData.isEmpty());
    EXPECT_TRUE(QDir(ordner).entryList(QDir::Files).isEmpty());
}

// The shipped guardian letter: one PDF per guardian row, a mail to each of its addresses.
TEST_F(ReportMailDruck, GuardianLetterThroughThePrinter)
{
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT E.ID FROM SchuelerErzAdr E WHERE E.Schueler_ID=? ORDER BY E.ID"), rs,
                           {ids[0]}));
    ASSERT_GE(rs.rows.size(), 1);
    const int e1 = rs.rows[0][0].toInt();
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=?, ErzEmail2=? WHERE ID=?"),
                            {QStringLiteral("mutter@eltern.test"), QStringLiteral("vater@eltern.test"), e1}));
    // Takes the addresses from the other guardian rows, including further ones of the same
    // student, so the two mails can only come from row e1.
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=NULL, ErzEmail2=NULL WHERE ID<>?"), {e1}));
    schuelerMelden(ids.mid(0, 1));
    geraet = QStringLiteral("als Serien-E-Mail versenden");
    const QString brief = m_dir.filePath(QStringLiteral("Elternbrief.rtm"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_REPORT_TEMPLATES "/Elternbrief.rtm"), brief));
    ASSERT_TRUE(RepOrtPrinter()->PrintRepOrt(brief, ids[0], QString(), true)) << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(serienDialog);
    ASSERT_EQ(sink.mails.size(), 2) << meldungen.join(u'|').toStdString() << liste.join(u'|').toStdString();
    EXPECT_EQ(sink.mails[0].recipients, QList<QByteArray>{"<mutter@eltern.test>"});
    EXPECT_EQ(sink.mails[1].recipients, QList<QByteArray>{"<vater@eltern.test>"});
    // One PDF is made for the row and sent to both addresses, so the bytes must be equal.
    EXPECT_EQ(pdfOf(sink.mails[0]), pdfOf(sink.mails[1]));
    EXPECT_TRUE(pdfText(pdfOf(sink.mails[0]), m_dir.path()).contains(QStringLiteral("Elternbrief")));
    EXPECT_EQ(pausen.size(), 2);
    // The attachment is shared by two jobs. It must outlast the first mail and be gone after the
    // second.
    EXPECT_TRUE(QDir(mail->AnhangOrdner()).entryList(QDir::Files).isEmpty());
}

// tessil-report sends as the program does, through the SMTP server it is given.
TEST_F(ReportMailDruck, CommandLineDevices)
{
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT E.ID, E.Schueler_ID FROM SchuelerErzAdr E JOIN Schueler S ON "
                                          "S.ID=E.Schueler_ID WHERE S.Status=2 ORDER BY E.Schueler_ID, E.ID"),
                           rs));
    ASSERT_GE(rs.rows.size(), 2);
    // Takes the student of the first row and collects the guardians of that student in ID order,
    // the order in which the mails are expected below.
    const int schueler = rs.rows[0][1].toInt();
    QList<int> erzieher;
    for (const QVariantList &r : rs.rows) {
        if (r[1].toInt() == schueler)
            erzieher << r[0].toInt();
    }
    for (int id : erzieher)
        ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=?, ErzEmail2=NULL WHERE ID=?"),
                                {QStringLiteral("e%1@eltern.test").arg(id), id}));
    // Starts the program as its own process on the demo file, returns its exit code and replaces
    // ausgabe with what it printed. The common options come first, the arguments of the call last.
    auto lauf = [&](const QStringList &args, QString *ausgabe) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and documents folder point to the temporary directory, so the run leaves the real
        // ones of the user alone.
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_dir.path());
        p.setProcessEnvironment(env);
        // Error output is merged in, because the last check looks for a message without caring
        // which stream carried it.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QEventLoop loop; // the sink answers on this thread's event loop
        // Connected before the start, so the end of a very short run cannot be missed.
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        p.start(QStringLiteral(TESSIL_REPORT_EXE),
                QStringList{QStringLiteral("render"), QStringLiteral("--db"), datei(), QStringLiteral("--smtp-server"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("--smtp-port"), QString::number(sink.port()),
                            QStringLiteral("--absender"), QStringLiteral("sekretariat@schule.test"),
                            QStringLiteral("--pause-ms"), QStringLiteral("0"), QStringLiteral("--schueler"),
                            QString::number(schueler)} +
                    args);
        loop.exec();
        *ausgabe = QString::fromUtf8(p.readAll());
        return p.exitCode();
    };
    QString aus;
    const QString brief = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Elternbrief.rtm");
    EXPECT_EQ(lauf({brief, QStringLiteral("--geraet"), QStringLiteral("Serien-E-Mail"), QStringLiteral("--betreff"),
                    QStringLiteral("Elternabend")},
                   &aus),
              0)
        << aus.toStdString();
    ASSERT_EQ(sink.mails.size(), erzieher.size()) << aus.toStdString();
    for (int i = 0; i < erzieher.size(); ++i) {
        EXPECT_EQ(sink.mails[i].recipients,
                  QList<QByteArray>{QStringLiteral("<e%1@eltern.test>").arg(erzieher[i]).toUtf8()});
        EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(sink.mails[i].data, "Subject")),
                  QStringLiteral("Elternabend"));
        EXPECT_EQ(pdfText(pdfOf(sink.mails[i]), m_dir.path()).count(QLatin1Char('\f')), 1);
    }
    // Emptied so that the mail of the next run is counted from zero.
    sink.mails.clear();
    EXPECT_EQ(lauf({QStringLiteral(TESSIL_REPORT_TEMPLATES "/Schulbescheinigung.rtm"), QStringLiteral("--geraet"),
                    QStringLiteral("E-Mail"), QStringLiteral("--an"), QStringLiteral("buero@schule.test")},
                   &aus),
              0)
        << aus.toStdString();
    ASSERT_EQ(sink.mails.size(), 1);
    EXPECT_TRUE(pdfText(pdfOf(sink.mails[0]), m_dir.path()).contains(QStringLiteral("Schulbescheinigung")));
    // without a recipient nothing goes out
    EXPECT_NE(lauf({QStringLiteral(TESSIL_REPORT_TEMPLATES "/Schulbescheinigung.rtm"), QStringLiteral("--geraet"),
                    QStringLiteral("E-Mail")},
                   &aus),
              0);
    EXPECT_TRUE(aus.contains(QStringLiteral("Keine Empfängeradresse angegeben!"))) << aus.toStdString();
    // Still the one mail of the run before; the failed run added none.
    EXPECT_EQ(sink.mails.size(), 1);
}

} // namespace reportmailtest
