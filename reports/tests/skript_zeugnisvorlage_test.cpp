// The certificate with its own grade words and font ("Zeugnis mit eigenen Notenworten.rtm"): its
// script asks for a grade-definition file and a font, and prints the grade words and school year of
// the report functions. Printed through the report printer on the demo Gymnasium as the explorer
// prints it; the PDF read back with pdftotext and pdffonts.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "platform/report/previewwindow.h"
#include "reports/druckoptionen.h"
#include "reports/explorer/zeichensatzwahl.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/skript/texte.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "signin/settings.h"

namespace skriptzeugnisvorlagetest {

using namespace reports;

// The same bare name serves for the shipped file and for its copy in "Standard"; only the folder
// in front differs.
const QString kVorlage = QStringLiteral("Zeugnis mit eigenen Notenworten.rtm");
const QString kNoten = QStringLiteral("Notenworte.ndf");

// TESSIL_REPORT_TEMPLATES has to be a string literal set by the build: QStringLiteral joins it
// with "/" at compile time, so a QString could not stand there.
QString mitgeliefert(const QString &name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + name;
}

// Runs a command-line tool and gives back its standard output as UTF-8. Neither the exit code nor
// standard error is looked at. A tool that cannot be started, or that needs more than 60 seconds,
// records a failure, but the function still returns what it could read, so the caller's checks run
// on a possibly empty text.
QString ausgabe(const QString &programm, const QStringList &argumente)
{
    QProcess p;
    p.start(programm, argumente);
    EXPECT_TRUE(p.waitForFinished(60000)) << programm.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The grade-text list as the program starts with it.
void notenlisteZuruecksetzen()
{
    // The loader takes a file name, so the list goes through a temporary file. The name words live
    // outside the fixture and would otherwise carry over into the next test.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("start.ndf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two hex escapes are the UTF-8 bytes of "ü". The second one ends at the "g" because that
    // is no hex digit; a following letter from a to f would be read as part of the escape.
    f.write("[Noten]\n1=sehr gut\n2=gut\n3=befriedigend\n4=ausreichend\n5=mangelhaft\n6=ungen\xc3\xbcgend\n");
    // Closing writes the buffered bytes out before the loader opens the file by its name.
    f.close();
    ASSERT_TRUE(skript::NotenTexteLaden(f.fileName()));
}

TEST(SkriptZeugnisvorlageDateien, VorlageGueltigUndNotendateiLesbar)
{
    QProcess p;
    // xmllint ends with 0 only if the template is well-formed and fits the schema; --noout keeps
    // it from printing the document.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        QStringLiteral(TESSIL_REPORT_XSD), mitgeliefert(kVorlage)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(skript::NotenTexteLaden(mitgeliefert(kNoten)));
    // The list is copied and the start list restored before the comparisons, so a failing
    // comparison cannot leave the nine entries behind. Index 5 is the sixth line of the grade
    // file, and value() gives an empty text instead of crashing when the list is too short.
    const QStringList noten = skript::NotenTexte();
    notenlisteZuruecksetzen();
    EXPECT_EQ(noten.size(), 9);
    EXPECT_EQ(noten.value(5), QStringLiteral("6=ungenügend"));
    EXPECT_EQ(noten.value(6), QStringLiteral("E1=mit besonderem Erfolg teilgenommen"));
}

// The folders of the report management with the shipped certificate and grade file in "Standard",
// the printer made as at the program's start.
class SkriptZeugnisvorlage : public ::testing::Test
{
protected:
    // The demo school is built once for the suite because it is shared; each test opens its own
    // connection to it in SetUp.
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(reportstest::DemoOptionen(30, 11));
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    // A skip or a failed assertion leaves this method at once, and gtest still calls TearDown.
    // What TearDown releases may therefore never have been made.
    void SetUp() override
    {
        // the font functions come with the input dialogs and the rich-text functions
        for (const char *name : {"SelectFont", "SetFont"}) {
            if (!skript::FunktionSuchen(QString::fromLatin1(name)))
                GTEST_SKIP() << name << " ist noch nicht registriert";
        }
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        berichte = m_dir.filePath(QStringLiteral("Tessil-Reports"));
        standard = QDir(berichte).filePath(QStringLiteral("Standard"));
        ASSERT_TRUE(QDir().mkpath(standard));
        vorlage = QDir(standard).filePath(kVorlage);
        noten = QDir(standard).filePath(kNoten);
        ASSERT_TRUE(QFile::copy(mitgeliefert(kVorlage), vorlage));
        ASSERT_TRUE(QFile::copy(mitgeliefert(kNoten), noten));
        // The settings object must exist before the two folders can be set on it.
        createTessilSettings();
        TessilSettings->setReportDir(berichte);
        TessilSettings->setStandardReportDir(standard);
        ReportModuleFreigeben();
        DruckOptionen() = TDruckOptionen();
        ReportProgramm() = TReportProgramm();
        // These functions read the members when they are called, not now. That is why
        // AktuellerSchueler may be installed here although the student's ID is only found at the
        // end of SetUp.
        ReportProgramm().StandardReportDir = [this] { return standard; };
        ReportProgramm().ReportDir = [this] { return berichte; };
        ReportProgramm().AktuellerSchueler = [this] { return aktuell; };
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::mrOk;
        });
        answerer = std::make_unique<reportstest::ScopedAnswerer>(
            [this](const ui::ModalRequest &r) { return antworten(r); });
        ReportModuleErzeugen(&con, &con, &con);
        ASSERT_TRUE(RepOrtPrinter());
        // a student of the current term with grades
        aktuell = con.scalar(QStringLiteral(
                                 "SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON "
                                 "LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                                 "JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=LA.ID WHERE S.Status=2 AND "
                                 "LD.NotenKrz IS NOT NULL AND LD.NotenKrz<>''"))
                      .toInt();
        ASSERT_GT(aktuell, 0);
    }
    // The functions and handlers installed in SetUp hold a pointer to this fixture, so they are
    // replaced before it is destroyed. The grade list comes last because the certificate's script
    // has changed it.
    void TearDown() override
    {
        ReportModuleFreigeben();
        ReportProgramm() = TReportProgramm();
        answerer.reset();
        util::SetMessageDialogHandler({});
        if (TessilSettings)
            destroyTessilSettings();
        notenlisteZuruecksetzen();
    }

    // Answers one modal request as a user would and notes what was asked. Special windows are
    // tested before the general dialog branch, since that one would only look for buttons in them.
    QVariant antworten(const ui::ModalRequest &r)
    {
        if (r.kind == ui::ModalRequest::PlainMessage) {
            meldungen << r.text;
            return {};
        }
        // Read at the moment of the request, so the test has to set the PDF path before it prints.
        if (r.kind == ui::ModalRequest::SaveFileName)
            return pdf;
        if (r.kind == ui::ModalRequest::OpenFileName) {
            gefragt << QStringLiteral("Datei|") + r.directory + QLatin1Char('|') + r.filter;
            return noten;
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        // Saving from the preview asks for a file name, which comes back into this method as a
        // SaveFileName request. The preview is then closed as rejected, so nothing goes to a
        // printer.
        if (auto *p = qobject_cast<report::PreviewWindow *>(r.dialog)) {
            p->saveAsPdf();
            return int(QDialog::Rejected);
        }
        if (auto *schrift = qobject_cast<TfrmZeichensatzWahl *>(r.dialog)) {
            // the template's default offered, and taken
            gefragt << schrift->windowTitle() + QLatin1Char('|') + schrift->Zeichensatz();
            schrift->SetZeichensatz(QStringLiteral("DejaVu Serif"));
            return int(QDialog::Accepted);
        }
        // The preview choice has to be clicked before btnOK, because OK takes over the options as
        // they stand then.
        for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == QStringLiteral("erst Vorschau"))
                b->click();
        }
        if (auto *ok = r.dialog->findChild<QPushButton *>(QStringLiteral("btnOK")))
            ok->click();
        return {};
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    QString berichte, standard, vorlage, noten, pdf;
    int aktuell = 0;
    QStringList meldungen, gefragt;
    std::unique_ptr<reportstest::ScopedAnswerer> answerer;
};

TEST_F(SkriptZeugnisvorlage, DruecktNotenworteSchuljahrUndGewaehlteSchrift)
{
    // The selection keeps :Status and :Geloescht as named parameters; their values 2 and "-"
    // travel beside the text.
    ReportNachrichtVerarbeiten(
        3,
        QStringLiteral("3$SELECT Schueler.* FROM Schueler WHERE Schueler.ID IS NOT NULL AND "
                       "(Schueler.Status=:Status AND Schueler.Geloescht=:Geloescht) ORDER BY "
                       "Schueler.Name, Schueler.Vorname"),
        {{QStringLiteral("Status"), 2}, {QStringLiteral("Geloescht"), QStringLiteral("-")}});
    pdf = m_dir.filePath(QStringLiteral("zeugnis.pdf"));
    ASSERT_TRUE(RepOrtPrinter()->ReportDruckenImOrdner(vorlage, aktuell, QString()))
        << qPrintable(meldungen.join(u'|'));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << qPrintable(meldungen.join(u'|'));

    // the file dialog with the grade-definition filter, then the font dialog (again for each further
    // rendering of the preview); the list replaced
    ASSERT_GE(gefragt.size(), 2) << qPrintable(gefragt.join(u'\n'));
    EXPECT_EQ(gefragt[0], QStringLiteral("Datei|*.ndf|Notendefinitionsdateien (*.ndf);;Alle Dateien (*)"));
    EXPECT_EQ(gefragt[1], QStringLiteral("Zeichensatz wählen|DejaVu Serif"));
    EXPECT_TRUE(skript::NotenTexte().contains(QStringLiteral("E1=mit besonderem Erfolg teilgenommen")));

    const QString text = ausgabe(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT S.Vorname, S.Name, S.Geschlecht, SJA.Jahr FROM Schueler S JOIN "
                                          "Schuljahresabschnitte SJA ON SJA.ID=S.Schuljahresabschnitts_ID "
                                          "WHERE S.ID=?"),
                           rs, {aktuell}));
    ASSERT_EQ(rs.rows.size(), 1);
    const QVariantList schueler = rs.rows[0];
    // The columns follow the SELECT: 0 first name, 1 surname, 2 sex, 3 year. The value 3 in column
    // 2 leads to "für den Schüler", another value to "für die Schülerin".
    EXPECT_TRUE(text.contains(schueler[0].toString() + QLatin1Char(' ') + schueler[1].toString())) << qPrintable(text);
    EXPECT_TRUE(text.contains(schueler[2].toInt() == 3 ? QStringLiteral("für den Schüler")
                                                       : QStringLiteral("für die Schülerin")));
    EXPECT_TRUE(text.contains(skript::SchuljahrZuText(schueler[3].toInt(), 0))) << qPrintable(text);
    // This result set hides the fixture's path of the same name, which is no longer needed once
    // the file dialog has been answered.
    db::ResultSet noten;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT LD.NotenKrz FROM SchuelerLeistungsdaten LD JOIN "
                                          "SchuelerLernabschnittsdaten LA ON LA.ID=LD.Abschnitt_ID JOIN Schueler S ON "
                                          "S.ID=LA.Schueler_ID AND "
                                          "S.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID "
                                          "WHERE S.ID=? AND LD.NotenKrz<>''"),
                           noten, {aktuell}));
    ASSERT_FALSE(noten.rows.isEmpty());
    // NoteZuWorten reads the list the script has loaded, so expected and printed words come from
    // the same grade file. This must run before TearDown puts the start list back.
    for (const QVariantList &zeile : noten.rows)
        EXPECT_TRUE(text.contains(NoteZuWorten(zeile[0].toString(), false))) << qPrintable(zeile[0].toString());

    // every text in the chosen font
    const QString schriften = ausgabe(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(schriften.contains(QStringLiteral("DejaVuSerif"))) << qPrintable(schriften);
    // An empty output would pass this check on its own; the check before it makes sure that fonts
    // were listed at all.
    EXPECT_FALSE(schriften.contains(QStringLiteral("DejaVuSans"))) << qPrintable(schriften);
}

} // namespace skriptzeugnisvorlagetest
