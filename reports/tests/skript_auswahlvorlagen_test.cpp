// The shipped templates behind the report-data choices, printed on the demo Gymnasium: the
// learning-platform credentials by tessil-report, the teacher list in the program with its
// teacher dialog answered; the PDFs read back with pdftotext.

#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/reportprinter.h"
#include "reports/reportconnection.h"
#include "reports/schulberichtsdaten.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "reports/skript/skriptlauf.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "reports/vorlagenoptionen.h"
#include "ui/datagrid.h"

#include <QItemSelectionModel>

namespace skriptauswahlvorlagentest {

// Prints templates end to end and judges them by the text of the finished PDF. One demo school is
// built for the whole suite, while each test opens its own connection to it and writes into its
// own temporary folder. The first test runs the command-line program as a child process; the other
// two build data module, pipelines and renderer in the test itself, with a ScopedAnswerer in the
// place of the user. There the order counts: section ID first, then the template, then the
// pipelines into the renderer, then the run, and the PDF last.
QString vorlage(const char *name)
{
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

// The last argument sends the text to standard output, and -layout keeps the columns of a printed
// line apart with spaces, which the teacher test relies on. If pdftotext is missing or takes
// longer than a minute, the expectation fails and the text may be empty, so a check that something
// is absent proves nothing by itself.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

class SkriptAuswahlVorlagen : public ::testing::Test
{
protected:
    // A failed build is not reported here: SetUp asserts ok(), which stops each test with the
    // school's own error text.
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(120, 11);
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    // Releases the school at the end of the suite instead of leaving it to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() { s_schule.reset(); }
    void SetUp() override
    {
        // Each test has a fresh m_dir, so settings saved by one test do not reach the next.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
    }
    // Waits up to two minutes for the program to end. The returned pointer is the fixture's own
    // m_p: the caller must not delete it, and a second call replaces the exit code and output of
    // the first.
    QProcess *starten(const QStringList &argumente)
    {
        m_p.start(QStringLiteral(TESSIL_REPORT_EXE), argumente);
        EXPECT_TRUE(m_p.waitForFinished(120000));
        return &m_p;
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    QProcess m_p;
};

TEST_F(SkriptAuswahlVorlagen, ZugangsdatenDerGewaehltenLernplattform)
{
    db::ResultSet rs;
    // Looks for a platform that at least one student of status 2 is assigned to; the lowest
    // platform ID wins. That student's class goes to the program as well, so the printed class is
    // sure to hold somebody with an account on the platform.
    ASSERT_TRUE(con.select(QStringLiteral("SELECT L.ID, L.Bezeichnung, S.Klasse FROM Lernplattformen L, "
                                          "SchuelerLernplattform SL, Schueler S WHERE SL.LernplattformID=L.ID AND "
                                          "S.ID=SL.SchuelerID AND S.Status=2 ORDER BY L.ID LIMIT 1"),
                           rs));
    ASSERT_FALSE(rs.rows.isEmpty()) << "the demo school has no student on a learning platform";
    const int id = rs.rows[0].value(0).toInt();
    const QString plattform = rs.rows[0].value(1).toString();
    const QString klasse = rs.rows[0].value(2).toString();
    const QString pdf = m_dir.filePath(QStringLiteral("zugang.pdf"));
    QProcess *p = starten({vorlage("Lernplattform-Zugangsdaten.rtm"), QStringLiteral("--db"), s_schule->pfad(),
                           QStringLiteral("--klasse"), klasse, QStringLiteral("--pdf"), pdf,
                           QStringLiteral("--lernplattform"), QString::number(id)});
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Zugangsdaten zur Lernplattform")));
    // Only the ID was passed on the command line, so finding the name shows that it was looked up
    // in the school database.
    EXPECT_TRUE(text.contains(plattform)) << qPrintable(text);

    // without a platform nothing prints
    QProcess *ohne = starten({vorlage("Lernplattform-Zugangsdaten.rtm"), QStringLiteral("--db"), s_schule->pfad(),
                              QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("ohne.pdf"))});
    // From here p and ohne are the same process object, now holding the second run.
    EXPECT_NE(ohne->exitCode(), 0);
    // Both output channels are joined, so it does not matter on which of them the program names
    // the option it needs.
    EXPECT_TRUE(QString::fromUtf8(ohne->readAllStandardError() + ohne->readAllStandardOutput())
                    .contains(QStringLiteral("--lernplattform")));
}

// The teacher list runs LehrerAuswaehlen(True) from its global script: the two chosen teachers print.
TEST_F(SkriptAuswahlVorlagen, LehrerlisteDerGewaehltenLehrer)
{
    QString fehler;
    auto reportCon = OpenReportConnection(con, &fehler);
    ASSERT_TRUE(reportCon) << qPrintable(fehler);
    TdmReports dm(reportCon.get(), &con);
    dm.Initialisieren();
    dm.SetSJA_ID_Aktuell(con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt());
    report::Template tpl;
    QString detail;
    ASSERT_TRUE(report::loadTemplateFile(vorlage("Lehrerliste.rtm"), tpl, &fehler, &detail)) << qPrintable(fehler);
    TdmPipelines pipelines(&dm);
    // the school's own pipelines and the module's fields on them, as the printer gives every run
    reports::SchuelerAuswahl auswahl;
    // A selection of one student, the lowest ID of status 2. The teachers in the printout come
    // from the dialog and not from this selection.
    auswahl.ids << con.scalar(QStringLiteral("SELECT MIN(ID) FROM Schueler WHERE Status=2")).toInt();
    reports::SchulBerichtsdaten daten(&con);
    ASSERT_TRUE(daten.oeffnen(auswahl, &fehler)) << qPrintable(fehler);
    // The change handlers, the school's data and the module's fields are all in place before the
    // renderer collects the pipelines below.
    dm.WechselHandlerAnmelden(pipelines);
    daten.vertreten(pipelines);
    reports::ModulfelderErgaenzen(daten, dm);
    report::Renderer renderer(tpl, QStringLiteral("Lehrerliste"));
    for (report::Pipeline *p : pipelines.AllPipelines())
        renderer.addPipeline(p);
    // Ties the script run to the renderer. The data module and pipelines must be set before
    // renderer.run(), because the global script asks for the teachers during that call. Locals are
    // destroyed in reverse order, so lauf goes before the renderer it refers to.
    reports::skript::BerichtsLauf lauf(renderer);
    lauf.daten = &dm;
    lauf.pipelines = &pipelines;
    QStringList gewaehlt, andere;
    // Has to stay alive across renderer.run(), where the dialog request arrives. The lambda notes
    // the names from column 1, split into chosen and other teachers, for the comparison with the
    // PDF.
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<reports::skript::TfrmLehrerAuswahl *>(r.dialog);
        if (!d)
            return QDialog::Rejected;
        for (int i = 0; i < d->lvLehrer->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = d->lvLehrer->topLevelItem(i);
            // Rows count from 0, so this picks the second and fourth teacher. With only three
            // teachers just one would be chosen, and the size check after the run would report 1
            // instead of 2.
            if (i == 1 || i == 3) {
                item->setSelected(true);
                gewaehlt << item->text(1);
            } else {
                andere << item->text(1);
            }
        }
        // The dialog's own accept() checks the selection and sets up the teacher query, so the
        // answer carries no result code.
        d->accept();
        return QVariant();
    });
    ASSERT_TRUE(renderer.run()) << qPrintable(renderer.errorMessage());
    // Also proves that the dialog was really asked for; otherwise the loops below would have
    // nothing to compare.
    ASSERT_EQ(gewaehlt.size(), 2);
    const QString pdf = m_dir.filePath(QStringLiteral("lehrer.pdf"));
    ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &fehler)) << qPrintable(fehler);
    const QString text = pdfText(pdf);
    for (const QString &n : gewaehlt)
        EXPECT_TRUE(text.contains(n)) << qPrintable(n);
    for (const QString &n : andere) {
        // A teacher who shares a name with a chosen one is left out, since that name is rightly in
        // the text. The spaces keep a short name from being found inside a longer one, such as
        // Berg in Bergmann.
        if (!gewaehlt.contains(n))
            EXPECT_FALSE(text.contains(QStringLiteral(" ") + n + QStringLiteral(" "))) << qPrintable(n);
    }
}

// The shipped partial-grade list and support-measure sheet open their dialogs while the printer
// loads them; the answered choice prints.
TEST_F(SkriptAuswahlVorlagen, TeilleistungenUndFoerderempfehlungenMitIhrenDialogen)
{
    QString fehler;
    auto reportCon = OpenReportConnection(con, &fehler);
    ASSERT_TRUE(reportCon) << qPrintable(fehler);
    TdmReports dm(reportCon.get(), &con);
    dm.Initialisieren();
    const int abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    dm.SetSJA_ID_Aktuell(abschnitt);
    // Sets the students the reports work on: status 2, ordered by name.
    dm.SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status=2 ORDER BY Schueler.Name"));
    TdmZ zusatz(&dm);
    zusatz.SetConnection(reportCon.get());
    reports::skript::BerichtsdatenDialogeAnmelden();
    // The dialog hooks outlive the test unless they are removed. The guard does so even when an
    // ASSERT leaves the function early.
    const auto abmelden = qScopeGuard([] { reports::skript::BerichtsdatenDialogeAbmelden(); });

    QString fach, art, name;
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<reports::skript::TfrmTeilleistungsAuswahl *>(r.dialog)) {
            // one subject, every kind
            d->grdFaecher->clearSelection();
            // Selecting the cell in column 0 with the Rows flag takes the whole row. The selection
            // was cleared before, so exactly the first subject remains.
            d->grdFaecher->selectionModel()->select(d->grdFaecher->model()->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            fach = d->grdFaecher->model()->index(0, 1).data().toString();
            // The grid of kinds is left as loaded, with its rows selected, so the first kind must
            // appear in the printout.
            art = d->grdArten->model()->index(0, 1).data().toString();
            return QDialog::Accepted;
        }
        if (auto *d = qobject_cast<reports::skript::TfrmFoerderAuswahl *>(r.dialog)) {
            d->rbAlle->setChecked(true);
            // Making the row current is enough: the dialog takes the focused row when none is
            // ticked. The switch to all measures comes first because it changes the rows.
            d->grdFoerder->setCurrentIndex(d->grdFoerder->model()->index(0, 0));
            name = d->grdFoerder->model()->index(0, 0).data().toString();
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    });
    // Pipelines, printer and renderer are new for each template, while the data module and TdmZ
    // are shared. The umlaut in the second name needs this source to be stored as UTF-8, since
    // vorlage() decodes it that way.
    for (const char *name_ : {"Teilleistungsliste.rtm", "Förderempfehlungen.rtm"}) {
        SCOPED_TRACE(name_);
        TdmPipelines pipelines(&dm);
        reports::TRepOrtPrinter printer(&dm);
        printer.SetPipelines(&pipelines);
        ASSERT_TRUE(printer.LoadTemplate(vorlage(name_), &fehler)) << qPrintable(fehler);
        report::Renderer renderer(printer.RepOrt(), QString::fromUtf8(name_));
        for (report::Pipeline *p : pipelines.AllPipelines())
            renderer.addPipeline(p);
        ASSERT_TRUE(renderer.run()) << qPrintable(renderer.errorMessage());
        // Both passes write to the same file name, so the text is read before the next pass
        // replaces the file.
        const QString pdf = m_dir.filePath(QStringLiteral("ausgabe.pdf"));
        ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &fehler)) << qPrintable(fehler);
        const QString text = pdfText(pdf);
        if (QString::fromUtf8(name_).startsWith(QStringLiteral("Teil"))) {
            // An empty string is contained in any text, so the check below would pass without a
            // dialog ever having been answered.
            ASSERT_FALSE(fach.isEmpty());
            EXPECT_TRUE(text.contains(art)) << qPrintable(text);
            EXPECT_TRUE(text.contains(fach)) << qPrintable(text);
        } else {
            ASSERT_FALSE(name.isEmpty());
            EXPECT_TRUE(text.contains(name)) << qPrintable(text);
        }
    }
}

} // namespace skriptauswahlvorlagentest
