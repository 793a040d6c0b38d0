// The shipped letters that ask the user while they are prepared (the parents' letter, the invitation
// to the consultation day, the support-plan letter), printed on the demo Gymnasium with the test
// answerer filling in their dialogs, and read back with pdftotext.

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportprinter.h"
#include "reports/schulberichtsdaten.h"
#include "reports/skript/eingabedialoge.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "reports/vorlagenoptionen.h"
#include "signin/settings.h"

#include "reports/skript/skriptlauf.h"

namespace skripteingabevorlagentest {

using namespace reports::skript;

// The script context of one run: the program's functions and objects for the template's scripts.
std::unique_ptr<Lauf> skriptLauf(report::Renderer &renderer, TdmReports *dm, TdmPipelines *pipelines)
{
    // Both callers keep the returned object in a local that lives until renderer.run() is over.
    // The data module and the pipelines may be null, as they are for the probe in
    // fehlendeFunktionen.
    auto lauf = std::make_unique<BerichtsLauf>(renderer);
    lauf->daten = dm;
    lauf->pipelines = pipelines;
    return lauf;
}

QString pdfText(const QString &pdf)
{
    // The "-" sends the text to standard output. simplified() folds line breaks and runs of blanks
    // into one blank, so an expected phrase is found even where the letter wraps. A failed start
    // or a timeout counts as a test failure, and the text then read simply lacks the phrases.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Answers the input dialogs as an office worker would; other dialogs are closed.
QVariant antworten(const ui::ModalRequest &r)
{
    // The answers given here come back as expected phrases in the tests below, so an answer and
    // its phrase have to be changed together.
    if (auto *d = qobject_cast<TfrmTexteingabe *>(r.dialog)) {
        d->Eingabe()->setText(QStringLiteral("die Mitarbeit im Unterricht"));
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmListenAuswahl *>(r.dialog)) {
        // findText gives -1 when the list has no such entry, and the box is then left without a
        // selection.
        d->Liste()->setCurrentIndex(d->Liste()->findText(QStringLiteral("Schulleitung")));
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmKalender *>(r.dialog)) {
        d->Kalender()->setSelectedDate(QDate(2027, 2, 18));
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmDatumUhrzeit *>(r.dialog)) {
        d->Datum()->setDate(QDate(2027, 2, 18));
        d->Beginn()->setTime(QTime(14, 0));
        d->Ende()->setTime(QTime(19, 0));
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmDatumWaehlen *>(r.dialog)) {
        // One dialog class serves both questions, and a null Zeit() marks the one that asks for a
        // date only. The two answers differ, so that a mix-up shows in the letter: 16.02.2027 with
        // 13:30 for the teachers' meeting, 10.02.2027 for the reply date, which prints as
        // "Mittwoch, 10. Februar 2027".
        if (d->Zeit()) {
            d->Datum()->setDate(QDate(2027, 2, 16));
            d->Zeit()->setTime(QTime(13, 30));
        } else {
            d->Datum()->setDate(QDate(2027, 2, 10));
        }
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmOptionsAuswahl *>(r.dialog)) {
        // Index 1 is the second button, so the question has to offer at least two options.
        d->Knoepfe().at(1)->setChecked(true);
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmMehrfachAuswahl *>(r.dialog)) {
        // Entries 0 and 2 are ticked and entry 1 is left alone, so the support-plan test can look
        // for chosen fields and also for one that must stay out. The list needs at least three
        // entries, since item() gives null beyond its end.
        d->Liste()->item(0)->setCheckState(Qt::Checked);
        d->Liste()->item(2)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    }
    if (auto *d = qobject_cast<TfrmTextEditor *>(r.dialog)) {
        d->Editor()->setPlainText(QStringLiteral("Wir treffen uns wieder nach den Osterferien."));
        return int(QDialog::Accepted);
    }
    // Rejecting an unknown dialog keeps the run from waiting for a user who is not there.
    return int(QDialog::Rejected);
}

// Fixture that shares one demo school among the tests, while connection, temporary directory and
// recorded messages are new for each test. A printing test first asks fehlendeFunktionen whether
// it can run at all, then gets the letter's text from drucken.
class SkriptEingabenVorlagen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(60, 11);
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_gy = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    static void TearDownTestSuite() { s_gy.reset(); }

    void SetUp() override
    {
        // This has to come before createTessilSettings(), because setPath does not affect
        // QSettings objects that already exist. The INI user settings then lie in the temporary
        // directory and not in those of the person running the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(s_gy->ok()) << qPrintable(s_gy->fehler());
        ASSERT_TRUE(s_gy->oeffnen(m_con));
        // Message boxes are recorded and answered with OK, so none of them blocks the run. The
        // lambda holds this, which is why TearDown takes the handler out before the fixture dies.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            m_meldungen << text;
            return util::mrOk;
        });
        createTessilSettings();
    }
    void TearDown() override
    {
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }

    // Whether template scripts reach the program's functions, and which the template needs are missing.
    static QString fehlendeFunktionen(std::initializer_list<const char *> namen)
    {
        // Two stages: the names are looked up in the registry first, then a small script is really
        // run. An empty result means that both went well; any other text becomes the reason for
        // skipping the test.
        QStringList fehlt;
        for (const char *n : namen)
            if (!FunktionSuchen(QString::fromLatin1(n)))
                fehlt << QString::fromLatin1(n);
        if (!fehlt.isEmpty())
            return QStringLiteral("Funktionen fehlen: ") + fehlt.join(QStringLiteral(", "));
        // The probe is a template with nothing but a global script, run without data module or
        // pipelines. Its question is rejected, as only reaching the function matters here and not
        // the answer.
        report::Template probe;
        probe.globalScript = QStringLiteral("X := StringInput(\"a\", \"b\")");
        reportstest::ScopedAnswerer a(
            [](const ui::ModalRequest &) { return QVariant(int(QDialog::Rejected)); });
        report::Renderer r(probe, QStringLiteral("Probe"));
        const auto lauf = skriptLauf(r, nullptr, nullptr);
        if (!r.run())
            return QStringLiteral("Vorlagenskripte erreichen die Programmfunktionen nicht: ") +
                   r.errorMessage();
        return {};
    }

    // Prints the template over the guardians of the first students with guardians.
    QString drucken(const char *name)
    {
        const QString pfad = QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
        report::Template tpl;
        QString f;
        EXPECT_TRUE(report::loadTemplateFile(pfad, tpl, &f)) << f.toStdString();
        db::ResultSet rs;
        // DISTINCT is needed because a student can have several guardian rows. Two students are
        // enough and keep the letter short.
        EXPECT_TRUE(m_con.select(QStringLiteral("SELECT DISTINCT Schueler_ID FROM SchuelerErzAdr "
                                                "ORDER BY Schueler_ID LIMIT 2"),
                                 rs));
        reports::SchuelerAuswahl auswahl;
        // The ids are kept twice, as numbers for the selection and as text for the SQL: students 3
        // and 7 would give "IN (3,7)".
        QStringList ids;
        for (const QVariantList &row : std::as_const(rs.rows)) {
            auswahl.ids << row.value(0).toInt();
            ids << QString::number(row.value(0).toInt());
        }
        EXPECT_FALSE(auswahl.ids.isEmpty());
        reports::SchulBerichtsdaten daten(&m_con);
        EXPECT_TRUE(daten.oeffnen(auswahl, &f)) << f.toStdString();
        // The locals from here on build on one another: pipelines refers to dm, the renderer gets
        // the pipelines, and lauf refers to all three. Their order of declaration makes them go
        // away in reverse, users first.
        TdmReports dm(&m_con);
        dm.Initialisieren();
        TdmPipelines pipelines(&dm);
        dm.WechselHandlerAnmelden(pipelines);
        daten.vertreten(pipelines);
        reports::ModulfelderErgaenzen(daten, dm);
        dm.SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.ID IN (%1)")
                              .arg(ids.join(QLatin1Char(','))));
        // The main pipeline is set before the query for the marked students is run, and the steps
        // that follow the module's guardians come after it.
        dm.SetMainPipeline(mplErzieher);
        EXPECT_TRUE(dm.AbfrageAufMarkierteSchueler(ids.join(QLatin1Char(','))));
        EXPECT_TRUE(daten.erzieherDesModulsFolgen(pipelines));
        dm.StellvertreterFolgen(*daten.pipelines().first(), pipelines, reports::VorlagenPipelines(tpl));
        // The options go into tpl before the renderer is made from it, so that the run sees them.
        reports::VorlagenOptionenAnwenden(tpl, dm);
        // The scripts ask while renderer.run() is working, so the answerer must be in place before
        // and stay until then.
        reportstest::ScopedAnswerer answerer(antworten);
        report::Renderer renderer(tpl, QString::fromUtf8(name));
        renderer.setTemplatePath(pfad);
        for (report::Pipeline *p : pipelines.AllPipelines())
            renderer.addPipeline(p);
        const auto lauf = skriptLauf(renderer, &dm, &pipelines);
        EXPECT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
        const QString pdf = m_dir.filePath(QStringLiteral("brief.pdf"));
        EXPECT_TRUE(report::writePdf(renderer.document(), pdf, &f)) << f.toStdString();
        // The screenshot script keeps the letters to look at them.
        if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty()) {
            const QString ziel =
                QDir(ordner).filePath(QFileInfo(pfad).completeBaseName() + QStringLiteral(".pdf"));
            // QFile::copy does not overwrite, so a letter from an earlier run has to go first.
            QFile::remove(ziel);
            QFile::copy(pdf, ziel);
        }
        return pdfText(pdf);
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_gy;
    QTemporaryDir m_dir;
    db::Connection m_con;
    QStringList m_meldungen;
};

TEST_F(SkriptEingabenVorlagen, TemplatesMatchTheSchema)
{
    for (const char *name :
         {"Elternbrief Gespräch.rtm", "Einladung Elternsprechtag.rtm", "Förderplan Elternbrief.rtm"}) {
        QProcess p;
        p.start(QStringLiteral("xmllint"),
                {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(TESSIL_REPORT_XSD),
                 QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name)});
        // A missing xmllint also ends here, because waitForFinished gives false when the program
        // did not start; the test then fails and is not skipped.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

TEST_F(SkriptEingabenVorlagen, ParentsLetterAsksAndPrints)
{
    const QString fehlt = fehlendeFunktionen({"ReplaceDefault", "Anrede", "StringInput", "SelectFromList",
                                              "PickDatum", "EditRichText", "ZeugnisParameter"});
    if (!fehlt.isEmpty())
        GTEST_SKIP() << fehlt.toStdString();
    const QString text = drucken("Elternbrief Gespräch.rtm");
    for (const char *s : {"Einladung zum Elterngespräch", "über die Mitarbeit im Unterricht von",
                          "den 18.02.2027 vor", "Schulleitung", "Sehr geehrte"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('$'))) << text.toStdString();
}

TEST_F(SkriptEingabenVorlagen, ConsultationDayInvitationAsksAndPrints)
{
    const QString fehlt = fehlendeFunktionen(
        {"ReadDateTime", "WaehleDatumUndZeit", "WaehleDatumStr", "SelectString", "SelectOption"});
    if (!fehlt.isEmpty())
        GTEST_SKIP() << fehlt.toStdString();
    const QString text = drucken("Einladung Elternsprechtag.rtm");
    for (const char *s : {"am 18.02.2027 von 14:00 bis 19:00 Uhr statt", "finden als Videogespräch statt",
                          "dauern jeweils 15 Minuten", "bis Mittwoch, 10. Februar 2027 im Sekretariat",
                          "Vorbesprechung der Lehrkräfte: 16.02.2027, 13:30 Uhr"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in " << text.toStdString();
}

TEST_F(SkriptEingabenVorlagen, SupportPlanLetterListsTheChosenFields)
{
    const QString fehlt = fehlendeFunktionen({"MehrFachAuswahl", "AufzaehlungRTF", "EditPlainText"});
    if (!fehlt.isEmpty())
        GTEST_SKIP() << fehlt.toStdString();
    const QString text = drucken("Förderplan Elternbrief.rtm");
    for (const char *s : {"folgende Schwerpunkte vereinbart", "Lesen", "Rechnen",
                          "Wir treffen uns wieder nach den Osterferien."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in " << text.toStdString();
    // The printed list must hold the ticked entries only, so this field name may not appear
    // anywhere in the letter.
    EXPECT_FALSE(text.contains(QStringLiteral("Konzentration"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Foerder"))) << text.toStdString();
}

} // namespace skripteingabevorlagentest
