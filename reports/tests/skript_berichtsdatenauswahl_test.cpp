// The report-data choices on the demo Gymnasium: courses, learning platform, teachers, subjects
// with kinds of partial grade and support measures, each dialog driven by the test answerer; the
// printer's and the additional data module's hooks reaching them.

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "formula/parsererrors.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/reportconnection.h"
#include "reports/reportprinter.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "reports/wechselhandler.h"
#include "ui/datagrid.h"

namespace skriptberichtsdatenauswahltest {

namespace rs = reports::skript;

// Tests the selection dialogs in three ways: built and driven directly, opened by the functions
// that show them, and reached through the hooks of the printer, the additional data module and the
// script function. The tests share one demo school file with two added office members, but each
// opens its own connections and data module on it. SetUp makes the school's section current and
// collects message boxes in meldungen; TearDown takes back the handlers and hooks that apply to
// the whole process. Expected values come largely from direct queries on con, to be compared with
// what the dialogs show or leave in the report queries.
class SkriptBerichtsdatenauswahl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ovrak::DemoOptions o = reportstest::DemoOptionen(200, 5);
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(o);
        // Leaves the inserts out when there is no school. SetUp then fails each test with the
        // reason.
        if (!s_schule->ok())
            return;
        // This connection ends with the function, before a test opens its own. Of the two people
        // added below only SEK1 has Statistik '-', which makes it the single hit in the office
        // filter test.
        db::Connection c;
        s_schule->oeffnen(c);
        // one member of the office who is not counted in the statistics, one who is
        c.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar, Statistik, "
                                 "PersonTyp) VALUES (9001, 'SEK1', 'Sommer', 'Sina', '+', '-', 'Sekretariat'), "
                                 "(9002, 'SEK2', 'Winter', 'Wim', '+', '+', 'Sekretariat')"));
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        // The dialogs keep sizes and choices in the user settings. With a fresh folder for each
        // test, one test's choice cannot change another's starting state.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        QString fehler;
        reportCon = OpenReportConnection(con, &fehler);
        ASSERT_TRUE(reportCon) << qPrintable(fehler);
        // The module gets the report connection for its queries and the school connection beside
        // it; both must outlive it.
        dm = std::make_unique<TdmReports>(reportCon.get(), &con);
        dm->Initialisieren();
        abschnitt = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        // A missing section would read as 0, and comparisons of two empty lists would then pass
        // without testing anything.
        ASSERT_GT(abschnitt, 0);
        dm->SetSJA_ID_Aktuell(abschnitt);
        // Records the text instead of showing a box and answers OK, so no test waits for a click.
        // The lambda holds this fixture, so TearDown must remove it before the fixture is gone.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::mrOk;
        });
    }
    void TearDown() override
    {
        util::SetMessageDialogHandler({});
        // Runs after each test, whether or not it registered the hooks, so a test that expects
        // them to be absent does not depend on the order of the tests.
        rs::BerichtsdatenDialogeAbmelden();
        // The data module goes while the two connections it points to still exist.
        dm.reset();
    }
    // A failing statement is recorded as a test failure but does not stop the test. Callers that
    // need rows assert on the result themselves.
    QList<QVariantList> zeilen(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet r;
        EXPECT_TRUE(con.select(sql, r, werte)) << qPrintable(con.lastErrorText());
        return r.rows;
    }
    // Takes the first column of each row as a number, in the order of the statement. NULL becomes
    // 0.
    QList<int> ids(const QString &sql, const QVariantList &werte = {})
    {
        QList<int> out;
        for (const QVariantList &z : zeilen(sql, werte))
            out << z.value(0).toInt();
        return out;
    }
    // Adds a row to the selection without clearing it first: calls with 0 and then 1 leave both
    // rows selected. Callers that want a single row clear the grid before.
    static void zeileWaehlen(DataGrid *g, int row)
    {
        g->selectionModel()->select(g->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // One file for the whole suite. What a test writes into it would be seen by the tests after
    // it.
    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    // Declared before dm, which keeps a plain pointer to it; members are destroyed in reverse
    // order.
    std::unique_ptr<db::Connection> reportCon;
    std::unique_ptr<TdmReports> dm;
    int abschnitt = 0;
    // Message texts in the order they came up, filled by the handler from SetUp.
    QStringList meldungen;
};

TEST_F(SkriptBerichtsdatenauswahl, KurseOkOhneAuswahlBleibtOffenDannZweiKurse)
{
    // The grid must offer exactly as many courses as are visible in the current section; at least
    // two are needed for the choice below.
    const QList<int> sichtbar =
        ids(QStringLiteral("SELECT ID FROM Kurse WHERE Sichtbar='+' AND Schuljahresabschnitts_ID=?"), {abschnitt});
    ASSERT_GE(sichtbar.size(), 2);
    QList<int> gewaehlt;
    int zeilenImGitter = -1;
    bool offenNachLeeremOk = false;
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<rs::TfrmKursauswahl *>(r.dialog);
        EXPECT_TRUE(d);
        EXPECT_EQ(r.caption, QStringLiteral("Kurse auswählen"));
        zeilenImGitter = d->grdKurse->model()->rowCount();
        // First try with nothing ticked: accept() must refuse, give its message and leave the
        // result unaccepted. The second try below, with two rows, goes through on the same dialog.
        d->accept();
        offenNachLeeremOk = d->result() != QDialog::Accepted;
        zeileWaehlen(d->grdKurse, 0);
        zeileWaehlen(d->grdKurse, 1);
        // Read before the final accept(), in the order in which the dialog lists the IDs in its
        // statement.
        gewaehlt = d->GewaehlteIDs();
        d->cbTeilnehmerNachKlasse->setChecked(true);
        d->accept();
        return QVariant();
    });
    const QString sql = rs::KursauswahlZeigen(*dm);
    EXPECT_EQ(zeilenImGitter, sichtbar.size());
    EXPECT_TRUE(offenNachLeeremOk);
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Es wurden keine Kurse ausgewählt")});
    ASSERT_EQ(gewaehlt.size(), 2);
    // With courses 12 and 15 the list is "12,15", and the statement must end with K.ID IN (12,15)
    // and the fixed order by section, subject and course.
    const QString liste = QStringLiteral("%1,%2").arg(gewaehlt[0]).arg(gewaehlt[1]);
    EXPECT_TRUE(
        sql.endsWith(QStringLiteral(" WHERE K.ID IN (%1) ORDER BY J.InternKrz, F.FachKrz,K.KurzBez").arg(liste)))
        << qPrintable(sql);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT K.*, F.FachKrz as Fach, SJA.Jahr")));
    // the statement runs and gives the two courses
    db::ResultSet r;
    ASSERT_TRUE(reportCon->select(sql, r)) << qPrintable(reportCon->lastErrorText());
    EXPECT_EQ(r.rows.size(), 2);
    // the course students ordered by class, the overview over the two courses; neither opened
    const QString schueler = dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qryKursSchueler"));
    // The ticked box puts the class first in the order of the course students.
    EXPECT_TRUE(schueler.endsWith(QStringLiteral(".Klasse, S.Status, S.Name, S.Vorname"))) << qPrintable(schueler);
    const QString uebersicht =
        dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qryKursUebersicht"));
    EXPECT_TRUE(uebersicht.contains(QStringLiteral("KU.ID IN (%1)").arg(liste)));
    // Choosing courses only replaces the statements of these two queries. They stay closed, and
    // are opened below to show that the new text runs on the database.
    EXPECT_FALSE(dm->QueryByName(QStringLiteral("qryKursUebersicht"))->isActive());
    db::Query *ks = dm->QueryByName(QStringLiteral("qryKursSchueler"));
    EXPECT_FALSE(ks->isActive());
    // The course ID is the single parameter of the course students, and the last argument has the
    // query opened at once.
    ASSERT_TRUE(dm->ReportSQLHolder().SetParamValues(ks, QStringLiteral("DMR"), {gewaehlt[0]}, true));
    EXPECT_TRUE(ks->isActive());
    db::Query *ue = dm->QueryByName(QStringLiteral("qryKursUebersicht"));
    ASSERT_TRUE(ue->open()) << qPrintable(ue->lastError());
    // the choice of order is kept for the user
    const rs::TfrmKursauswahl wieder;
    EXPECT_TRUE(wieder.cbTeilnehmerNachKlasse->isChecked());
}

TEST_F(SkriptBerichtsdatenauswahl, KurseAbbrechenStopptDenDruck)
{
    // The second call below goes through the hook; the first one shows the dialog directly.
    rs::BerichtsdatenDialogeAnmelden();
    int gefragt = 0;
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &) -> QVariant {
        ++gefragt;
        return QDialog::Rejected;
    });
    // An empty statement tells the caller that the user cancelled.
    EXPECT_EQ(rs::KursauswahlZeigen(*dm), QString());
    QString fehler;
    EXPECT_FALSE(reports::KurseFuerVorlageWaehlen(*dm, &fehler));
    // False with an empty text means cancelled, as opposed to a failure with something to report.
    // The printer test further down relies on the same distinction.
    EXPECT_EQ(fehler, QString());
    // One question for each of the two routes. The count must stay at 2 when the information
    // window is active.
    EXPECT_EQ(gefragt, 2);
    // the data-source information window asks nothing
    dm->PipeInfoAktiv = true;
    EXPECT_EQ(rs::KursauswahlZeigen(*dm), QString());
    EXPECT_EQ(gefragt, 2);
}

TEST_F(SkriptBerichtsdatenauswahl, KursgitterSortiertFiltertUndSucht)
{
    rs::TfrmKursauswahl d;
    // The dialog is filled and used without being shown modally, so no answerer is needed.
    ASSERT_TRUE(d.Laden(*dm));
    DataGrid *g = d.grdKurse;
    EXPECT_TRUE(g->rowCheckBoxes());
    EXPECT_TRUE(g->searchPanelVisible());
    EXPECT_TRUE(g->filterRowVisible());
    const int kurs = 7; // KurzBez
    zeileWaehlen(g, 0);
    // The IDs are compared again after sorting: the selection must follow the course and not stay
    // on row 0, where another course may now stand.
    const QList<int> vorher = d.GewaehlteIDs();
    // True sorts descending. The expected order is made by sorting a copy of the displayed names
    // with std::greater, which compares the plain character codes.
    g->sortByTitle(kurs, true);
    QStringList namen;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        namen << g->model()->index(r, kurs).data(Qt::EditRole).toString();
    QStringList absteigend = namen;
    std::sort(absteigend.begin(), absteigend.end(), std::greater<QString>());
    EXPECT_EQ(namen, absteigend);
    EXPECT_EQ(d.GewaehlteIDs(), vorher);
    // The filter text is taken from the first row, so a subject that occurs is searched for. The
    // rows left must contain it anywhere, in upper or lower case.
    const QString fach = g->model()->index(0, 2).data(Qt::EditRole).toString();
    g->setFilterText(2, fach);
    for (int r = 0; r < g->model()->rowCount(); ++r)
        EXPECT_TRUE(g->model()->index(r, 2).data(Qt::EditRole).toString().contains(fach, Qt::CaseInsensitive));
}

TEST_F(SkriptBerichtsdatenauswahl, LernplattformWaehlen)
{
    // Ordered by name like the choice box, so the last row here belongs to the last entry picked
    // in the dialog.
    const auto plattformen = zeilen(QStringLiteral("SELECT ID, Bezeichnung FROM Lernplattformen ORDER BY Bezeichnung"));
    ASSERT_FALSE(plattformen.isEmpty());
    rs::BerichtsdatenDialogeAnmelden();
    // Starts as true, so the later check fails if the dialog was never opened.
    bool okAnfangs = true;
    QStringList angeboten;
    {
        // The inner block ends this answerer before the cancelling one below is set up.
        const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
            auto *d = qobject_cast<rs::TfrmLernplattformAuswahl *>(r.dialog);
            EXPECT_EQ(r.caption, QStringLiteral("Lernplattform auswählen"));
            // Nothing is chosen at first, so OK must be locked; it opens as soon as an entry is
            // picked.
            okAnfangs = d->btnOk->isEnabled();
            for (int i = 0; i < d->cbLernplattform->count(); ++i)
                angeboten << d->cbLernplattform->itemText(i);
            d->cbLernplattform->setCurrentIndex(d->cbLernplattform->count() - 1);
            EXPECT_TRUE(d->btnOk->isEnabled());
            return QDialog::Accepted;
        });
        QString fehler;
        EXPECT_TRUE(rs::LernplattformFuerVorlageWaehlen(*dm, &fehler));
    }
    EXPECT_FALSE(okAnfangs);
    EXPECT_EQ(angeboten.size(), plattformen.size());
    // The hook stores the chosen platform in the data module, where the report queries find it.
    EXPECT_EQ(dm->LernplattformID, plattformen.last().value(0).toInt());
    const reportstest::ScopedAnswerer abbruch([](const ui::ModalRequest &) { return QVariant(QDialog::Rejected); });
    // -1 stands for no platform chosen, which sets a cancel apart from an ID.
    EXPECT_EQ(rs::LernplattformAuswaehlen(*dm), -1);
    QString fehler;
    EXPECT_FALSE(rs::LernplattformFuerVorlageWaehlen(*dm, &fehler));
    EXPECT_EQ(fehler, QString());
    EXPECT_TRUE(rs::VorlageBrauchtLernplattform({QStringLiteral("qrySchuelerLernplattform")}));
    // The query name is matched without regard to case.
    EXPECT_TRUE(rs::VorlageBrauchtLernplattform({QStringLiteral("QRYLEHRERLERNPLATTFORM")}));
    EXPECT_FALSE(rs::VorlageBrauchtLernplattform({QStringLiteral("qrySchueler")}));
}

TEST_F(SkriptBerichtsdatenauswahl, LehrerFilterNurAndereSekretariat)
{
    rs::TfrmLehrerAuswahl d(*dm);
    // The constructor already fills the list, without filter, so this is the count of visible
    // teachers and staff that Reset() has to bring back.
    const int alle = d.lvLehrer->topLevelItemCount();
    EXPECT_EQ(alle, zeilen(QStringLiteral("SELECT ID FROM K_Lehrer WHERE Sichtbar='+'")).size());
    // Both boxes count from 0 for no restriction. Index 2 means not in the statistics here and
    // office staff below; Abfrage() turns the pair into a filter on the lookup query and refills
    // the list.
    d.cbStatistik->setCurrentIndex(2);
    d.cbArt->setCurrentIndex(2);
    d.Abfrage();
    EXPECT_EQ(dm->QueryByName(QStringLiteral("qryLehrerLookup"))->filter(),
              QStringLiteral("Statistik='-' AND PersonTyp='Sekretariat'"));
    ASSERT_EQ(d.lvLehrer->topLevelItemCount(), 1);
    EXPECT_EQ(d.lvLehrer->topLevelItem(0)->text(0), QStringLiteral("SEK1"));
    EXPECT_EQ(d.lvLehrer->topLevelItem(0)->text(3), QStringLiteral("Sekretariat"));
    d.Reset();
    EXPECT_EQ(d.lvLehrer->topLevelItemCount(), alle);
    EXPECT_EQ(d.cbStatistik->currentText(), QStringLiteral("alle"));
    EXPECT_EQ(d.cbArt->currentText(), QStringLiteral("<Alle>"));
    // Index 0 adds no condition, and AND appears only when both boxes restrict. For example, 2 and
    // 3 give Statistik='-' AND PersonTyp='MITARBEIT', while 0 and 0 give an empty filter.
    const struct
    {
        int statistik, art;
        const char *filter;
    } faelle[] = {{0, 0, ""},
                  {1, 0, "Statistik='+'"},
                  {0, 1, "PersonTyp='LEHRKRAFT'"},
                  {2, 3, "Statistik='-' AND PersonTyp='MITARBEIT'"},
                  {1, 4, "Statistik='+' AND PersonTyp='SONSTIGE'"}};
    for (const auto &f : faelle)
        EXPECT_EQ(rs::LehrerFilter(f.statistik, f.art), QString::fromLatin1(f.filter));
}

TEST_F(SkriptBerichtsdatenauswahl, LehrerAlleKeinerZaehlerUndOk)
{
    rs::TfrmLehrerAuswahl d(*dm);
    const int n = d.lvLehrer->topLevelItemCount();
    // The test selects the items 0 and 2 further down, so three entries are needed.
    ASSERT_GE(n, 3);
    EXPECT_EQ(d.lblAnzahl->text(), QStringLiteral("0 ausgewählt"));
    // The button works as a switch: it selects the whole list and then offers the opposite, and
    // the second click takes both back. The counter follows the selection each time.
    d.btnAlle->click();
    EXPECT_EQ(d.lblAnzahl->text(), QStringLiteral("%1 ausgewählt").arg(n));
    EXPECT_EQ(d.btnAlle->text(), QStringLiteral("&Keiner"));
    d.btnAlle->click();
    EXPECT_EQ(d.lblAnzahl->text(), QStringLiteral("0 ausgewählt"));
    EXPECT_EQ(d.btnAlle->text(), QStringLiteral("&Alle"));
    // With nothing selected the dialog must stay open, so the same object can be used for the
    // successful try below.
    d.accept();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Es wurden keine Lehrer ausgewählt")});
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.lvLehrer->topLevelItem(0)->setSelected(true);
    d.lvLehrer->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(d.lblAnzahl->text(), QStringLiteral("2 ausgewählt"));
    // Index 1 sorts by surname, which shows up as ORDER BY Nachname in the statement checked
    // below.
    d.cbSortierung->setCurrentIndex(1);
    const QList<int> gewaehlt = d.GewaehlteIDs();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qryLehrer")),
              QStringLiteral("SELECT * FROM K_Lehrer WHERE Sichtbar='+' AND ID IN (%1,%2) ORDER BY Nachname")
                  .arg(gewaehlt[0])
                  .arg(gewaehlt[1]));
    db::Query *q = dm->QueryByName(QStringLiteral("qryLehrer"));
    // Unlike the course queries, the teacher query is opened by accept() itself, here with exactly
    // the two chosen records.
    ASSERT_TRUE(q->isActive());
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(rs::LehrerSortierung(2), QStringLiteral("Geschlecht desc, Nachname"));
    EXPECT_EQ(rs::LehrerSortierung(3), QStringLiteral("PersonTyp, Nachname"));
    // every order of the list opens on the school database
    for (int i = 0; i < 4; ++i) {
        db::ResultSet r;
        EXPECT_TRUE(reportCon->select(
            QStringLiteral("SELECT * FROM K_Lehrer WHERE Sichtbar='+' ORDER BY %1").arg(rs::LehrerSortierung(i)), r))
            << i;
    }
}

TEST_F(SkriptBerichtsdatenauswahl, LehrerDialogBehaeltGroesseUndPlatz)
{
    {
        // The block destroys the first dialog before the second is built, so size and place can
        // only come from the stored settings. It is closed by reject(), which shows that
        // cancelling saves them too.
        rs::TfrmLehrerAuswahl d(*dm);
        d.resize(640, 430);
        d.move(33, 44);
        d.reject();
    }
    rs::TfrmLehrerAuswahl wieder(*dm);
    EXPECT_EQ(wieder.size(), QSize(640, 430));
    EXPECT_EQ(wieder.pos(), QPoint(33, 44));
}

TEST_F(SkriptBerichtsdatenauswahl, LehrerAuswaehlenFalschSetztNurZurueck)
{
    // A narrowed statement is put in place first, otherwise the return to the full list could not
    // be seen.
    dm->ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qryLehrer"),
                                 QStringLiteral("SELECT * FROM K_Lehrer WHERE ID IN (1)"));
    int gefragt = 0;
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &) -> QVariant {
        ++gefragt;
        return QDialog::Rejected;
    });
    // The arguments of the script call: a single False.
    std::vector<formula::Variant> w{formula::Variant(false)};
    rs::Lauf lauf;
    lauf.daten = dm.get();
    rs::Aufruf a(lauf, w);
    // Looked up in lower case, so the search must not depend on the spelling used in the script.
    const auto *f = rs::FunktionSuchen(QStringLiteral("lehrerauswaehlen"));
    ASSERT_TRUE(f);
    EXPECT_STREQ(f->klasse, "TLehrerAuswahlFunction");
    EXPECT_EQ(f->kategorie, rs::Kategorie::KelvTessil);
    f->koerper(a);
    // False only resets: qryLehrer gets back the statement for all visible teachers and is opened,
    // with no dialog.
    EXPECT_EQ(gefragt, 0);
    EXPECT_EQ(dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qryLehrer")),
              QStringLiteral("SELECT * FROM K_Lehrer WHERE Sichtbar='+'"));
    db::Query *q = dm->QueryByName(QStringLiteral("qryLehrer"));
    ASSERT_TRUE(q->isActive());
    EXPECT_EQ(q->recordCount(), zeilen(QStringLiteral("SELECT ID FROM K_Lehrer WHERE Sichtbar='+'")).size());
    // with True the dialog follows; its Abort clears the lookup filter
    std::vector<formula::Variant> w2{formula::Variant(true)};
    rs::Aufruf b(lauf, w2);
    // A leftover filter is set by hand, so the empty filter after the cancelled dialog proves that
    // it was cleared and was not empty from the start.
    dm->QueryByName(QStringLiteral("qryLehrerLookup"))->setFilter(QStringLiteral("Statistik='+'"));
    f->koerper(b);
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(dm->QueryByName(QStringLiteral("qryLehrerLookup"))->filter(), QString());
    // A run without a data module has no teacher query to reset. The function must then raise the
    // formula error and not use the null pointer, even when called with False.
    rs::Lauf ohne;
    rs::Aufruf c(ohne, w);
    EXPECT_THROW(f->koerper(c), formula::EConvertError);
}

TEST_F(SkriptBerichtsdatenauswahl, FaecherUndTeilleistungsartenAlleGewaehlt)
{
    reports::TZusatzAuswahlFrage frage;
    frage.SJA_ID = abschnitt;
    // The students are given as a statement with a placeholder and its values, not as a list of
    // IDs.
    frage.SchuelerIDSQLText = QStringLiteral("select ID from Schueler where Status=?");
    frage.SchuelerIDWerte = {2};
    rs::TfrmTeilleistungsAuswahl d;
    QString fehler;
    ASSERT_TRUE(d.Laden(*reportCon, frage, &fehler)) << qPrintable(fehler);
    // Builds the expected list independently: subjects with at least one partial grade in the
    // current section, for students of status 2 and records with WechselNr 0, ordered by subject
    // code as in the grid.
    const QList<int> faecher = ids(
        QStringLiteral("select F.ID from EigeneSchule_Faecher F where F.ID in (select L.Fach_ID from "
                       "SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, SchuelerEinzelleistungen T where "
                       "L.Abschnitt_ID=A.ID and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and A.Schueler_ID in "
                       "(select ID from Schueler where Status=2) and T.Leistung_ID=L.ID) order by F.FachKrz"),
        {abschnitt});
    ASSERT_FALSE(faecher.isEmpty());
    QStringList erwartet;
    for (int id : faecher)
        erwartet << QString::number(id);
    // After loading, all subjects are selected, so the IDs come out as one list with commas;
    // subjects 4 and 9 would give "4,9".
    EXPECT_EQ(d.Faecher_IDs(), erwartet.join(QLatin1Char(',')));
    EXPECT_FALSE(d.TeilleistungsArten_IDs().isEmpty());
    // The full selection is cleared first, because zeileWaehlen only adds.
    d.grdFaecher->clearSelection();
    zeileWaehlen(d.grdFaecher, 0);
    EXPECT_EQ(d.Faecher_IDs(), erwartet.first());

    // the additional data module reaches the dialog through its hook
    rs::BerichtsdatenDialogeAnmelden();
    TdmZ z(dm.get());
    z.SetConnection(reportCon.get());
    int gefragt = 0;
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
        ++gefragt;
        EXPECT_EQ(r.caption, QStringLiteral("Fächer und Teilleistungsarten auswählen"));
        return QDialog::Rejected;
    });
    // Cancelling must stop the creation of the data sources, yet leave no message, since the user
    // chose to stop.
    EXPECT_FALSE(z.TeileistungsDatenquellenErzeugen());
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(z.LetzteMeldung(), QString());
}

TEST_F(SkriptBerichtsdatenauswahl, FoerdermassnahmeFokussiertOhneHaken)
{
    // Reads the measures of all sections. The count for the current one is taken in the loop
    // below, so both settings of the dialog can be checked against one query.
    const auto foerder = zeilen(QStringLiteral(
        "select FE.GU_ID, FE.Abgeschlossen, A.Schuljahresabschnitts_ID, S.ID from SchuelerFoerderempfehlungen FE, "
        "SchuelerLernabschnittsdaten A, Schueler S where FE.Abschnitt_ID=A.ID and A.Schueler_ID=S.ID"));
    ASSERT_FALSE(foerder.isEmpty());
    QStringList schueler;
    int imAbschnitt = 0;
    for (const QVariantList &z : foerder) {
        schueler << z.value(3).toString();
        imAbschnitt += z.value(2).toInt() == abschnitt ? 1 : 0;
    }
    reports::TZusatzAuswahlFrage frage;
    frage.SJA_ID = abschnitt;
    // A student with several measures appears more than once in this list, which makes no
    // difference inside IN.
    frage.SchuelerIDSQLText = QStringLiteral("select ID from Schueler where ID in (%1)").arg(schueler.join(','));
    rs::TfrmFoerderAuswahl d;
    ASSERT_TRUE(d.Laden(*reportCon, frage));
    // The dialog starts with the measures of the current section; rbAlle widens it to all
    // sections.
    EXPECT_EQ(d.mtFoerder->recordCount(), imAbschnitt);
    d.rbAlle->setChecked(true);
    ASSERT_EQ(d.mtFoerder->recordCount(), foerder.size());
    // the second row focused, none ticked: that row's GUID in quotes
    d.grdFoerder->setCurrentIndex(d.grdFoerder->model()->index(foerder.size() > 1 ? 1 : 0, 0));
    // Setting the current cell may also select its row. Clearing the selection leaves the focus
    // alone, which is the case to be tested.
    d.grdFoerder->clearSelection();
    const QString guid = d.grdFoerder->model()->index(foerder.size() > 1 ? 1 : 0, 3).data(Qt::EditRole).toString();
    // The quotes belong to the result, as the GUIDs are text and the list goes into a statement.
    EXPECT_EQ(d.GUIDListe(), QLatin1Char('\'') + guid + QLatin1Char('\''));
    // ticked rows win
    zeileWaehlen(d.grdFoerder, 0);
    const QString erste = d.grdFoerder->model()->index(0, 3).data(Qt::EditRole).toString();
    EXPECT_EQ(d.GUIDListe(), QLatin1Char('\'') + erste + QLatin1Char('\''));
    // closed measures in the button colour
    for (int r = 0; r < d.grdFoerder->model()->rowCount(); ++r) {
        QStyleOptionViewItem o;
        // The colour handler is called directly with an empty style option, so nothing has to be
        // painted. Column 6 holds '+' for a closed measure, and the check works in both
        // directions: open ones must not get the colour.
        d.grdFoerder->OnGetCellParams(r, 0, o);
        const bool zu = d.grdFoerder->model()->index(r, 6).data(Qt::EditRole).toString() == QLatin1String("+");
        EXPECT_EQ(o.backgroundBrush == d.palette().button(), zu);
    }
    // an empty selection gives an empty list
    reports::TZusatzAuswahlFrage leer = frage;
    // A condition that is never true gives no students. Loading must still succeed, since no
    // measures is not an error.
    leer.SchuelerIDSQLText = QStringLiteral("select ID from Schueler where 1=0");
    rs::TfrmFoerderAuswahl d2;
    ASSERT_TRUE(d2.Laden(*reportCon, leer));
    EXPECT_EQ(d2.GUIDListe(), QString());
}

// The shipped course list reaches the course dialog while the printer loads it; a cancel stops the
// load without a message.
TEST_F(SkriptBerichtsdatenauswahl, DruckerLaedtKurslisteMitDerKurswahl)
{
    rs::BerichtsdatenDialogeAnmelden();
    reports::TRepOrtPrinter drucker(dm.get());
    const QString kursliste = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Kursliste.rtm");
    QList<int> gewaehlt;
    {
        const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
            auto *d = qobject_cast<rs::TfrmKursauswahl *>(r.dialog);
            EXPECT_TRUE(d);
            if (!d)
                return QDialog::Rejected;
            // Rows 1 and 2 are taken rather than the first, so a load that just kept the first
            // course would be noticed.
            zeileWaehlen(d->grdKurse, 1);
            zeileWaehlen(d->grdKurse, 2);
            gewaehlt = d->GewaehlteIDs();
            return QDialog::Accepted;
        });
        QString fehler;
        ASSERT_TRUE(drucker.LoadTemplate(kursliste, &fehler)) << qPrintable(fehler);
    }
    db::Query *kurse = dm->QueryByName(QStringLiteral("qryKurse"));
    // A successful load leaves the course query open, with the choice already applied.
    ASSERT_TRUE(kurse->isActive());
    QList<int> geladen;
    for (kurse->first(); !kurse->eof(); kurse->next())
        geladen << kurse->fieldByName(QStringLiteral("ID"))->asInteger();
    // The query has its own order and the grid another, so both lists are sorted before they are
    // compared.
    std::sort(geladen.begin(), geladen.end());
    std::sort(gewaehlt.begin(), gewaehlt.end());
    EXPECT_EQ(geladen, gewaehlt);

    const reportstest::ScopedAnswerer abbruch([](const ui::ModalRequest &) { return QVariant(QDialog::Rejected); });
    // Filled with a dummy text to show that a cancelled load empties the message and does not
    // merely leave it untouched.
    QString fehler = QStringLiteral("x");
    EXPECT_FALSE(drucker.LoadTemplate(kursliste, &fehler));
    EXPECT_EQ(fehler, QString());
}

// The platform credentials ask for the platform while the printer loads them.
TEST_F(SkriptBerichtsdatenauswahl, DruckerFragtNachDerLernplattform)
{
    reports::TRepOrtPrinter drucker(dm.get());
    TdmPipelines pipelines(dm.get());
    drucker.SetPipelines(&pipelines);
    const QString vorlage = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Lernplattform-Zugangsdaten.rtm");
    QString fehler;
    // No hooks are registered yet, so the printer has nobody to ask for the platform and must fail
    // with a message. This is the opposite of a cancel, which leaves the text empty.
    EXPECT_FALSE(drucker.LoadTemplate(vorlage, &fehler));
    EXPECT_TRUE(fehler.endsWith(QStringLiteral("Die Auswahl der Lernplattform ist nicht verfügbar.")))
        << qPrintable(fehler);
    rs::BerichtsdatenDialogeAnmelden();
    const int id = con.scalar(QStringLiteral("SELECT MIN(ID) FROM Lernplattformen")).toInt();
    const reportstest::ScopedAnswerer antwort([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<rs::TfrmLernplattformAuswahl *>(r.dialog);
        // The entries carry the platform ID as their data, so the entry is found by ID whatever
        // its place in the list.
        d->cbLernplattform->setCurrentIndex(d->cbLernplattform->findData(id));
        return QDialog::Accepted;
    });
    // The same printer and pipelines are used again, so the failed attempt before must not have
    // left them unusable.
    ASSERT_TRUE(drucker.LoadTemplate(vorlage, &fehler)) << qPrintable(fehler);
    EXPECT_EQ(dm->LernplattformID, id);
}

} // namespace skriptberichtsdatenauswahltest
