// The choice dialogs of the pipelines "Klassen", "Jahrgaenge" and "Personengruppen", opened as a
// report run opens these pipelines, on a real school database of both kinds; the test answerer
// marks items and presses the buttons.

#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/auswahldialoge.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/tests/scopedanswerer.h"

namespace {

using dm1test::Kind;

// Fixture that runs each test on a school database of the kind given as parameter. The objects
// build on one another: the pipelines hold the data module, which holds the report connection,
// which is opened from the school's connection. The answerer's view of the last choice dialog is
// kept in shownItems and shownCaption for the test to compare.
class AuswahlDialogeTest : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // Sends user settings in ini format to the temporary folder, so the window placement
        // stored by the dialogs does not touch the real settings. QSettings applies the path only
        // to objects created afterwards, so this comes first.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.filePath("user"));
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            // A reason in skip means that this kind of database is not available here and the test
            // is skipped; no database and no reason is a failure.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // The rows are chosen to tell the filters apart. Class 6c is not visible and 7x belongs to
        // section 13, so only 5a and 5b may be offered in section 12. Only 5a has a teacher, which
        // gives it a different label. Grade level E1 is marked as not visible too, yet the tests
        // expect it in the grade level list.
        for (const char *sql : {
                 "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
                 "Schuljahresabschnitts_ID) VALUES (1, '123456', 'SG', 2, 1, 12)",
                 "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (12, 2025, 2), (13, 2026, "
                 "1)",
                 "INSERT INTO Klassen (ID, Klasse, Sichtbar, Schuljahresabschnitts_ID) VALUES "
                 "(31, '5a', '+', 12), (32, '5b', '+', 12), (33, '6c', '-', 12), (34, '7x', '+', 13)",
                 "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname) VALUES (7, 'MUE', 'Müller')",
                 "INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (31, 7, 1)",
                 "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, Sichtbar) VALUES "
                 "(41, '05', '+'), (42, '06', '+'), (43, 'E1', '-')",
                 "INSERT INTO Personengruppen (ID, Gruppenname, Zusatzinfo) VALUES "
                 "(51, 'Elternbeirat', ''), (52, 'Förderverein', '')",
             })
            ASSERT_TRUE(school->conn.execute(QString::fromUtf8(sql)))
                << school->conn.lastErrorText().toStdString();
        QString error;
        reportCon = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(reportCon) << error.toStdString();
        // Collects the messages instead of opening a box that would block the run; the tests then
        // expect the list to be empty.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(reportCon.get(), &school->conn);
        dm->Initialisieren();
        // Has to name the section of the inserted classes 31 to 33, or the class choice would have
        // nothing to offer.
        dm->SetSJA_ID_Aktuell(12);
        pl = std::make_unique<TdmPipelines>(dm.get());
    }
    void TearDown() override
    {
        // Pipelines go before the data module they point to. GoogleTest calls TearDown after a
        // skipped or failed SetUp as well; resetting an empty pointer does nothing then.
        pl.reset();
        dm.reset();
        // The handler captures this fixture and must not outlive it.
        util::SetMessageDialogHandler({});
    }

    // Opens the pipeline with the answerer driving its dialog; the values of field, in order.
    QStringList oeffnen(const QString &pipeline, const QString &field,
                        const std::function<int(reports::TAuswahlDialog &)> &drive, bool *opened = nullptr)
    {
        QStringList captions;
        reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<reports::TAuswahlDialog *>(r.dialog);
            if (!dlg)
                return QVariant();
            // The list is recorded before drive changes anything, as text and ID, for example "5a
            // (MUE)=31". If no choice dialog opens, the entries of the previous call remain.
            shownItems.clear();
            for (int i = 0; i < dlg->Liste()->count(); ++i)
                shownItems << QStringLiteral("%1=%2")
                                  .arg(dlg->Liste()->item(i)->text())
                                  .arg(dlg->Liste()->item(i)->data(Qt::UserRole).toInt());
            shownCaption = dlg->windowTitle();
            // The number returned by drive serves as the dialog's result, so a test decides
            // between OK and abort without pressing a button.
            return drive(*dlg);
        });
        report::Pipeline *p = pl->PipelineByName(pipeline);
        EXPECT_TRUE(p);
        if (!p)
            return {};
        // The dialog appears while the pipeline opens, so it has to be closed beforehand for the
        // choice to be asked again.
        p->close();
        const bool ok = p->open();
        // An aborted run and a run without rows both give an empty list; only this flag tells them
        // apart.
        if (opened)
            *opened = ok;
        QStringList out;
        if (!ok)
            return out;
        for (p->first(); !p->eof(); p->next())
            out << p->value(field).toString();
        p->close();
        return out;
    }

    // Compares the whole label: "5a" would not match "5a (MUE)". A text that is not found is
    // passed over silently, and existing marks are not removed.
    static void markiere(reports::TAuswahlDialog &dlg, const QStringList &texte)
    {
        for (int i = 0; i < dlg.Liste()->count(); ++i) {
            if (texte.contains(dlg.Liste()->item(i)->text()))
                dlg.Liste()->item(i)->setCheckState(Qt::Checked);
        }
    }

    QTemporaryDir settingsDir;
    // Borrowed from the test support, unlike the connection and the two modules below, which the
    // fixture owns. Those are declared in the order of their dependence, so they are also
    // destroyed in reverse.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> reportCon;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<TdmPipelines> pl;
    QStringList messages;
    QStringList shownItems;
    QString shownCaption;
};

TEST_P(AuswahlDialogeTest, ClassChoice)
{
    // For classes, an abort does not stop the run: the marks are dropped and both visible classes
    // are printed, just as with OK and no mark.
    const struct
    {
        const char *what;
        QStringList mark;
        QString sortField;
        int result;
        QStringList printed;
    } cases[] = {
        // OK without a mark is a cancel: every visible class of the section.
        {"ok without mark", {}, "Klasse", QDialog::Accepted, {"5a", "5b"}},
        {"abort", {"5a (MUE)"}, "Klasse", QDialog::Rejected, {"5a", "5b"}},
        {"one class", {"5b"}, "Klasse", QDialog::Accepted, {"5b"}},
        {"sorted by ID descending is no field: Klasse",
         {"5a (MUE)", "5b"},
         "ID desc; DELETE FROM Klassen",
         QDialog::Accepted,
         {"5a", "5b"}},
        {"another listed sort field", {"5a (MUE)", "5b"}, "Sortierung", QDialog::Accepted, {"5a", "5b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList printed =
            oeffnen(QStringLiteral("Klassen"), QStringLiteral("Klasse"), [&](reports::TAuswahlDialog &dlg) {
                // The cast relies on the pipeline "Klassen" opening exactly this dialog; it gives
                // access to the sort field box.
                auto &k = static_cast<reports::TfrmKlassenSel &>(dlg);
                EXPECT_EQ(k.ComboBox1->currentText(), QStringLiteral("Klasse"));
                EXPECT_GE(k.ComboBox1->findText(QStringLiteral("Sichtbar")), 0);
                markiere(dlg, c.mark);
                // A combo box that is not editable ignores a text missing from its list. Only as
                // an editable one can it carry the foreign sort text into the dialog's result.
                k.ComboBox1->setEditable(true);
                k.ComboBox1->setCurrentText(c.sortField);
                return c.result;
            });
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(shownCaption, QStringLiteral("Klassen auswählen"));
        // The class without a teacher shows its name alone; the IDs are the class IDs.
        EXPECT_EQ(shownItems, QStringList({"5a (MUE)=31", "5b=32"}));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The statement binds its values: the sort field never reaches the text unchecked.
    EXPECT_TRUE(school->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Klassen")).toInt() == 4);
}

TEST_P(AuswahlDialogeTest, GradeLevelAndPersonGroupChoice)
{
    // The two pipelines treat the same answers differently. Without a mark, grade levels print all
    // three rows and person groups none; after an abort, grade levels still open with all rows,
    // while the person group pipeline refuses to open.
    const struct
    {
        const char *pipeline;
        const char *field;
        QStringList mark;
        int result;
        bool opened;
        QStringList printed;
    } cases[] = {
        {"Jahrgaenge", "InternKrz", {}, QDialog::Accepted, true, {"05", "06", "E1"}},
        {"Jahrgaenge", "InternKrz", {"06", "E1"}, QDialog::Accepted, true, {"06", "E1"}},
        {"Jahrgaenge", "InternKrz", {"06"}, QDialog::Rejected, true, {"05", "06", "E1"}},
        // No group marked: OK all the same, nothing printed.
        {"Personengruppen", "Gruppenname", {}, QDialog::Accepted, true, {}},
        {"Personengruppen", "Gruppenname", {"Förderverein"}, QDialog::Accepted, true, {"Förderverein"}},
        // Abort stops the run.
        {"Personengruppen", "Gruppenname", {"Förderverein"}, QDialog::Rejected, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pipeline) + " " + c.mark.join(',').toStdString());
        bool opened = false;
        const QStringList printed = oeffnen(
            QString::fromLatin1(c.pipeline), QString::fromLatin1(c.field),
            [&](reports::TAuswahlDialog &dlg) {
                markiere(dlg, c.mark);
                return c.result;
            },
            &opened);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(printed, c.printed);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_P(AuswahlDialogeTest, AllButtonTogglesAndPlacementIsKeptCaseInsensitive)
{
    // The list holds functions instead of dialogs, so each dialog is created in its own pass and
    // destroyed before the next one.
    for (auto make : std::initializer_list<std::function<reports::TAuswahlDialog *()>>{
             [] { return new reports::TfrmKlassenSel; }, [] { return new reports::TfrmJahrgangSel; },
             [] { return new reports::TfrmPersonenGruppe; }}) {
        std::unique_ptr<reports::TAuswahlDialog> dlg(make());
        dlg->Fuellen({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
        // The first click marks everything and turns the label into "&Keine", the second removes
        // the marks and restores "&Alle". The label thus names what the next click will do.
        dlg->btnAlle->click();
        EXPECT_EQ(dlg->MarkierteIDs(), QList<int>({1, 2}));
        EXPECT_EQ(dlg->btnAlle->text(), QStringLiteral("&Keine"));
        dlg->btnAlle->click();
        EXPECT_TRUE(dlg->MarkierteIDs().isEmpty());
        EXPECT_EQ(dlg->btnAlle->text(), QStringLiteral("&Alle"));
        dlg->resize(333, 444);
        // Closing through done is what stores the placement, and it does so after an abort too.
        dlg->done(QDialog::Rejected);
    }
    // Stored below the key in the spelling given.
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    // The key comparison is case-sensitive, so the spelling "RepOrting" has to match exactly.
    const QStringList keys = settings->allKeys();
    for (const char *sub : {"KlassenAuswahl", "JahrgangsAuswahl", "PersonenAuswahl"})
        EXPECT_TRUE(keys.contains(QStringLiteral("Software/Tessil2000/RepOrting/%1/Geometry").arg(sub)))
            << keys.join(' ').toStdString();
}

// The shipped lists on the three pipelines ask for their choice and print only what was marked.
TEST_P(AuswahlDialogeTest, ShippedListsPrintTheChoice)
{
    // The shown texts hold the list's heading and the marked entry, the hidden ones what was
    // offered but not marked.
    const struct
    {
        const char *vorlage;
        QStringList mark;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {"Klassenauswahl.rtm", {"5b"}, {"Gewählte Klassen", "5b"}, {"5a"}},
        {"Jahrgangsauswahl.rtm", {"E1"}, {"Gewählte Jahrgänge", "E1"}, {"05", "06"}},
        {"Personengruppenauswahl.rtm",
         {"Elternbeirat"},
         {"Gewählte Personengruppen", "Elternbeirat"},
         {"Förderverein"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vorlage);
        report::Template tpl;
        QString error;
        ASSERT_TRUE(report::loadTemplateFile(
            QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(c.vorlage), tpl, &error))
            << error.toStdString();
        // Counts the choice dialogs of one run. Exactly one is expected, although the pipelines of
        // all three dialogs are registered with the renderer: those the template does not use must
        // not ask.
        int gefragt = 0;
        reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<reports::TAuswahlDialog *>(r.dialog);
            if (!dlg)
                return QVariant();
            ++gefragt;
            markiere(*dlg, c.mark);
            return QDialog::Accepted;
        });
        report::Renderer renderer(tpl, QString::fromUtf8(c.vorlage));
        for (report::Pipeline *p : pl->AllPipelines())
            renderer.addPipeline(p);
        ASSERT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
        EXPECT_EQ(gefragt, 1);
        const QString pdf = settingsDir.filePath(QStringLiteral("liste.pdf"));
        ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &error)) << error.toStdString();
        QProcess text;
        // Needs the pdftotext program; if it cannot be started, the wait below returns false and
        // the test stops. The final "-" sends the text to standard output, and "-layout" keeps the
        // columns apart by spaces.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(-1));
        // Splits at line ends and at two or more spaces, so a heading with a single space such as
        // "Gewählte Klassen" stays one piece.
        const QStringList woerter = QString::fromUtf8(text.readAllStandardOutput())
                                        .split(QRegularExpression(QStringLiteral("\\s{2,}|\\n")));
        const QString seite = woerter.join(QLatin1Char('|'));
        for (const QString &s : c.shown)
            EXPECT_TRUE(seite.contains(s)) << s.toStdString() << " in " << seite.toStdString();
        // Hidden texts are compared with whole pieces, not searched within the page: "05" could
        // also be part of a printed date or another number and would then count as found.
        for (const QString &s : c.hidden)
            EXPECT_FALSE(woerter.contains(s)) << s.toStdString() << " in " << seite.toStdString();
    }
}

// Runs the tests above once per database kind, with the kind in the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, AuswahlDialogeTest, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace
