// The student list of the main window on the demo school: quick filter, row marks, the
// navigator's insert, delete and refresh, and the picture of the pane.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/school/sjaverwalter.h"
#include "core/util/integerlist.h"
#include "core/util/registry.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/demovorlage.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace {

// The database a test's school lives on. SQLite gets a copy of a template file, MariaDB a schema
// written anew for the test; a missing MariaDB server leads to a skip, not to a failure.
enum class Backend { SQLite, MariaDB };

// The status bar as the student object writes it.
struct StatusLeiste : TSchuelerHost
{
    // The last text written per panel number. The tests read panel 1 for the sort order and panel
    // 2 for the filter condition; a panel nobody wrote to reads as an empty string.
    QMap<int, QString> panels;
    void panelText(int panel, const QString &text) override { panels[panel] = text; }
    bool infoLeisteSichtbar() override { return true; }
};

// Builds the school, the global data modules and the student list for one test and takes them down
// again. DM1, DM2, AktSchueler, EigeneSchuleObj and the marks are process-wide, so two of these
// fixtures cannot be alive at the same time, and whatever aufbauen creates has to be undone in
// TearDown.
class SchuelerListeBasis : public testing::Test
{
protected:
    // Returns false in two cases the caller must tell apart: with skip set when no MariaDB server
    // is there, and with skip unset after a failure has already been recorded. The globals come
    // first, then the student objects that work on them, then the list that shows the students.
    bool aufbauen(Backend backend)
    {
        // the program's admission chooser steps aside: each test decides whether one is there
        m_aufnahmejahr = mainwindow::StartDialogHolen(QString::fromLatin1(DlgAufnahmejahr));
        // The handler was saved just before, so that TearDown can register it again for later
        // tests in the same process.
        mainwindow::StartDialogEntfernen(QString::fromLatin1(DlgAufnahmejahr));
        QString error;
        if (backend == Backend::SQLite) {
            // The test works on its own copy in the temporary directory. Tests rename, delete and
            // even move tables, and the template has to stay as it is for the next one.
            const QString vorlage = mainwindowtest::DemoVorlageSqlite(60);
            const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
            // The order of the conditions matters: an empty template path stops before the copy,
            // and a failed copy stops before the connection is opened.
            if (vorlage.isEmpty() || !QFile::copy(vorlage, datei) || !test::createSqlite(conn, datei)) {
                ADD_FAILURE() << "no SQLite school";
                return false;
            }
        } else {
            if (!maria.available()) {
                skip = true;
                return false;
            }
            // The same 60 students as the SQLite template is asked for, so the tests that run on
            // both databases meet a list long enough for their row numbers.
            ovrak::DemoOptions options;
            options.students = 60;
            options.schoolYear = 2025;
            options.section = 2;
            // The school is written only after the schema exists and conn is connected to it.
            // Either step can fail, so the message carries the error texts of both.
            if (!maria.createSchool(conn) ||
                !::test::writeDemoSchool(conn, options, ::test::demoAccounts(), &error)) {
                ADD_FAILURE() << maria.error().toStdString() << error.toStdString();
                return false;
            }
        }
        util::RegDone();
        // QSettings::setPath affects only settings objects created afterwards, so the redirection
        // into the temporary directory has to come before the list and its column widths touch the
        // settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("registry")));
        SchoolSettings() = TSchoolSettings{};
        rest::CreateDM_REST();
        // Fills a table of rest::DM_REST, so it must follow CreateDM_REST. It also has to precede
        // the list, whose status check boxes are built from this catalogue.
        statusKatalog({0, 1, 2, 3, 6, 8, 9});
        DM1 = new TDM1(&conn);
        DM2 = new TDM2(&conn);
        createTessilSettings();
        // The three managers get the same connection as DM1 and DM2, so keys, transactions and the
        // tests' own SQL all see one database state.
        createTransactionHandler()->setConnection(&conn);
        createPrimaryKeyManager()->setConnection(&conn);
        createSJA_Verwalter()->setConnection(&conn);
        // The lookup queries are opened before anything reads them; TEigeneSchule below takes its
        // data from qryEigeneSchule. The first query that fails ends the set-up and is reported by
        // its object name.
        for (TDMQuery *q :
             {DM1->qryEigeneSchule, DM1->qryEigeneSchule_SF, DM1->qryOrt, DM1->qryOrtsteil,
              DM1->qryKonfession, DM1->qryEigeneSchule_Jahrgaenge, DM1->qryEigeneSchule_Fachklassen,
              DM1->qryAlleKlassen, DM1->qryKlassen, DM1->qrySchule, DM1->qryTelefonArt})
            if (!q->open()) {
                ADD_FAILURE() << q->objectName().toStdString() << q->lastError().toStdString();
                return false;
            }
        EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        // DM1 points at the same global list that markierteIDs reads, so the program and the tests
        // look at one set of marks. It is emptied because it outlives a single test.
        DM1->MarkierteSchueler = &MarkierteSchueler();
        MarkierteSchueler().Clear();
        SetSchuelerHost(&leiste);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");

        ui::installDialogHandlers();
        // No message box waits for a user: each modal request is noted in meldungen and answered
        // with antwort. The lambda reads antwort when it is called, so a test can change the
        // answer between two actions.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
            meldungen << (box ? box->Msg() : r.text);
            return antwort;
        });

        liste = std::make_unique<TSchuelerListe>();
        TSchuelerListeHost host;
        // The host functions capture this and read the fixture's members at the moment of the
        // call. A test therefore changes rights, date or administrator state by assigning the
        // member, without setting the host again.
        host.Darf = [this](int recht) { return rechte.contains(recht); };
        host.Heute = [this] { return heute; };
        host.FilterMarkiertFreigeben = [this](bool an) { filterMarkiert = an; };
        host.IsAdmin = [this] { return admin; };
        host.PapierkorbZeigen = [this] { ++papierkorb; };
        host.NameFokussieren = [this] { ++nameFokus; };
        liste->setHost(host);
        liste->resize(760, 900);
        liste->show();
        TSchuelerListeEinrichtung e;
        e.SchulForm = sfGY;
        e.FensterName = QStringLiteral("frmSchuelerListeTest");
        e.AktSchuljahr = EigeneSchuleObj->AktSchuljahr();
        e.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        // From here on the list is filled, and the tests start from its standard selection of
        // active students.
        liste->Einrichten(AktSchueler, e);
        // Lets pending layout events run, since haken and the cell clicks compute their positions
        // from the real geometry of the grid.
        QApplication::processEvents();
        return true;
    }

    // gtest calls this also after a failed or skipped SetUp, so it can meet a half-built fixture
    // in which liste is empty and DM1 or DM2 is null; reset and delete accept that. The objects go
    // roughly in the reverse order of aufbauen.
    void TearDown() override
    {
        // The list goes first: it works on AktSchueler and the data modules, and its host
        // functions point into this fixture.
        liste.reset();
        // Removes a dialog the test itself registered. Such a lambda may capture local variables
        // of a test body that has already ended, so it must not stay registered.
        mainwindow::StartDialogEntfernen(QString::fromLatin1(DlgAufnahmejahr));
        // Empty when no dialog was registered before the test; then there is nothing to restore.
        if (m_aufnahmejahr)
            mainwindow::StartDialogRegistrieren(QString::fromLatin1(DlgAufnahmejahr), m_aufnahmejahr);
        ui::setModalAnswerer({});
        ui::removeDialogHandlers();
        SchuelerObjekteFreigeben();
        SetSchuelerHost(nullptr);
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        destroySJA_Verwalter();
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
        destroyTessilSettings();
        delete DM2;
        DM2 = nullptr;
        delete DM1;
        DM1 = nullptr;
        rest::FreeDM_REST();
        MarkierteSchueler().Clear();
        // The settings and the registry state are global as well, and are reset so that the next
        // test begins with default values.
        SchoolSettings() = TSchoolSettings{};
        util::RegDone();
    }

    // Replaces the status catalogue with the given numbers. Status 6, for example, becomes a row
    // with 7 in the third column, "6" in the next two and "Extern" as its text. A number without
    // an entry in texte would get an empty text.
    static void statusKatalog(const QList<int> &nummern)
    {
        static const QMap<int, const char *> texte{{0, "Neuaufnahme"}, {1, "Warteliste"}, {2, "Aktiv"},
                                                   {3, "Beurlaubt"},   {6, "Extern"},     {8, "Abschluss"},
                                                   {9, "Abgang"}};
        QList<QVariantList> zeilen;
        for (int n : nummern)
            zeilen.append({QStringLiteral("SchuelerStatus"), QVariant(), n + 1, QString::number(n),
                           QString::number(n), QString::fromUtf8(texte.value(n)), QVariant(), QVariant()});
        // Emptied first, so a second call replaces the catalogue: after {2, 6, 8} there are three
        // rows, not ten.
        rest::DM_REST->mtblSchuelerStatus->emptyTable();
        rest::DM_REST->mtblSchuelerStatus->loadRows(zeilen);
    }

    // Fetched from AktSchueler on each call, so the helpers below may be used only between
    // SchuelerObjekteErzeugen and SchuelerObjekteFreigeben.
    db::Dataset *q() { return AktSchueler->Datenquelle(); }
    // Takes a row index of the list as it stands now. After a rebuild the same index can be
    // another student, so tests that rebuild keep the ID and not the row.
    qint64 id(int zeile) { return q()->rowValue(zeile, q()->fieldIndex(QStringLiteral("ID"))).toLongLong(); }
    QString wert(int zeile, const char *feld)
    {
        return q()->rowValue(zeile, q()->fieldIndex(QString::fromLatin1(feld))).toString();
    }
    // The student of the current row, in contrast to id(), which is given a row.
    qint64 aktuelleID() { return q()->fieldByName(QStringLiteral("ID"))->asLargeInt(); }
    // Serves for counts and for min(ID) alike. A minimum over no rows is NULL, which toInt turns
    // into 0, so a result of 0 there means that no such row exists.
    int anzahl(const QString &sql, const QVariantList &params = {})
    {
        return conn.scalar(sql, params).toInt();
    }
    // A set, because the comparison with sqlIDs is about who is listed; the sort order of the list
    // plays no part.
    QSet<qint64> listenIDs()
    {
        QSet<qint64> ids;
        for (int r = 0; r < q()->recordCount(); ++r)
            ids.insert(id(r));
        return ids;
    }
    // The expected students, read from the database past the list. A failing statement marks the
    // test as failed and yields an empty set.
    QSet<qint64> sqlIDs(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(sql, rs, params)) << conn.lastErrorText().toStdString();
        QSet<qint64> ids;
        for (const QVariantList &row : rs.rows)
            ids.insert(row.value(0).toLongLong());
        return ids;
    }
    // Ticks exactly the given status numbers and clears the others. The number comes from the
    // item's user data, not from its text. The list itself changes only once the search button's
    // action runs.
    void stati(const QList<int> &angehakt)
    {
        for (int i = 0; i < liste->clbxStatusAusw->count(); ++i) {
            QListWidgetItem *item = liste->clbxStatusAusw->item(i);
            item->setCheckState(angehakt.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                    : Qt::Unchecked);
        }
    }
    // A click on the row's check box in the row header.
    void haken(int zeile)
    {
        QHeaderView *kopf = liste->grdSchueler->verticalHeader();
        // The middle of the row in viewport coordinates: a row that starts at 40 and is 20 high is
        // clicked at 50. The row must be in view, which the window height of 900 provides for the
        // low row numbers used here.
        const int y = kopf->sectionViewportPosition(zeile) + kopf->sectionSize(zeile) / 2;
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, QPoint(kopf->width() / 2, y));
    }
    // Asks the grid's selection, which is how a mark is shown. markierteIDs asks the global list
    // behind it, and the tests check that the two agree.
    bool markiert(int zeile)
    {
        return liste->grdSchueler->selectionModel()->isRowSelected(zeile, QModelIndex());
    }
    QList<qint64> markierteIDs()
    {
        QList<qint64> ids;
        for (int i = 0; i < MarkierteSchueler().Count(); ++i)
            ids << MarkierteSchueler()[i];
        return ids;
    }

    // Members are destroyed in reverse order, so the directory declared first is removed last,
    // after the connection to the database file in it is gone. For the same reason maria stands
    // before conn.
    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
    bool skip = false;
    StatusLeiste leiste;
    std::unique_ptr<TSchuelerListe> liste;
    QStringList meldungen;
    // Yes is the default answer; a test that needs a refusal sets mrNo before the action.
    int antwort = ui::mrYes;
    // As the tests below show, 11 and 12 together allow inserting, 13 deleting and 62 editing.
    QSet<int> rechte{11, 12, 13, 62};
    QDate heute{2026, 3, 10};
    // The last value the list passed to FilterMarkiertFreigeben: true while there are marked
    // students to filter by.
    bool filterMarkiert = false;
    bool admin = false;
    // Counts the calls to show the recycle bin, so a test can tell one call from none or several.
    int papierkorb = 0;
    int nameFokus = 0;
    mainwindow::TStartDialog m_aufnahmejahr;
};

// The list's data on both kinds of database.
class SchuelerListeDaten : public SchuelerListeBasis, public testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override
    {
        if (!aufbauen(GetParam())) {
            // The skip macro returns from SetUp, so FAIL below is reached only when the set-up
            // really broke.
            if (skip)
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
            FAIL() << "school not set up";
        }
    }
};

class SchuelerListe : public SchuelerListeBasis
{
protected:
    // The tests of this class need no server. The fatal assertion keeps the test body from running
    // on a list that was not built.
    void SetUp() override { ASSERT_TRUE(aufbauen(Backend::SQLite)); }
};

// Compares the list with SQL run past it, first in its initial state, then for each quick filter,
// then for a course. The last filter case returns to the active students without a class, and the
// course part relies on that state.
TEST_P(SchuelerListeDaten, ShowsTheActiveStudentsAndRebuildsFromTheQuickFilter)
{
    EXPECT_EQ(listenIDs(),
              sqlIDs(QStringLiteral("select ID from Schueler where Status=2 and Geloescht='-'")));
    // Guards the comparison above, which two empty sets would also pass.
    EXPECT_GT(q()->recordCount(), 20);
    EXPECT_EQ(leiste.panels.value(2), QStringLiteral("Bedingung: Aktiv"));
    EXPECT_TRUE(leiste.panels.value(1).startsWith(QStringLiteral("Sortierung: ")));
    // Green stands for the standard selection of active students, and the search button stays
    // disabled until the filter differs from what is shown.
    EXPECT_EQ(liste->Lampe(), TFilterLampe::Gruen);
    EXPECT_FALSE(liste->btnStArtSearch->isEnabled());

    // A class of the active list, and the rows of that class in it.
    const QString klasse = wert(0, "Klasse");
    // Collected now, while the list holds all active students. It is the expected result of the
    // class case, which has no SQL of its own.
    QSet<qint64> inKlasse;
    for (int r = 0; r < q()->recordCount(); ++r)
        if (wert(r, "Klasse") == klasse)
            inKlasse.insert(id(r));
    ASSERT_FALSE(klasse.isEmpty());

    struct Fall
    {
        QList<int> stati;
        QString klasse;
        QString sql; // empty: the rows of the class
        QString text;
        TFilterLampe lampe;
    };
    // The lamp is green only for status 2 without a class; the third case has the same status but
    // a class, and so turns it yellow. Each case differs from the one before, otherwise the search
    // button would not become enabled.
    const Fall faelle[] = {
        {{2, 6},
         {},
         QStringLiteral("select ID from Schueler where Status in (2,6) and Geloescht='-'"),
         QStringLiteral("Aktiv,Extern"),
         TFilterLampe::Gelb},
        {{0, 8, 9},
         {},
         QStringLiteral("select ID from Schueler where Status in (0,8,9) and Geloescht='-'"),
         QStringLiteral("Neuaufnahme,Abschluss,Abgang"),
         TFilterLampe::Gelb},
        {{2}, klasse, {}, QStringLiteral("Aktiv, Klasse=") + klasse, TFilterLampe::Gelb},
        {{2},
         {},
         QStringLiteral("select ID from Schueler where Status=2 and Geloescht='-'"),
         QStringLiteral("Aktiv"),
         TFilterLampe::Gruen},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.text.toStdString());
        stati(f.stati);
        liste->ledAuswKlasse->setEditText(f.klasse);
        EXPECT_TRUE(liste->btnStArtSearch->isEnabled());
        // A real click reaches the button only while it is enabled, so this also covers the state
        // checked just before.
        QTest::mouseClick(liste->btnStArtSearch, Qt::LeftButton);
        EXPECT_FALSE(liste->btnStArtSearch->isEnabled());
        EXPECT_EQ(listenIDs(), f.sql.isEmpty() ? inKlasse : sqlIDs(f.sql));
        EXPECT_EQ(AktSchueler->BedingungText(), f.text);
        EXPECT_EQ(leiste.panels.value(2), QStringLiteral("Bedingung: ") + f.text);
        EXPECT_EQ(liste->Lampe(), f.lampe);
        // isVisibleTo asks whether the image would show if the list did, which keeps the check
        // independent of the state of the window itself.
        EXPECT_TRUE(liste->imgFilterG->isVisibleTo(liste.get()) == (f.lampe == TFilterLampe::Gruen));
        EXPECT_TRUE(liste->imgFilterY->isVisibleTo(liste.get()) == (f.lampe == TFilterLampe::Gelb));
    }

    // A course of the current term: its members among the active students.
    ASSERT_GT(liste->lcbxAuswKurs->count(), 1) << "the demo school has courses";
    // Entry 1 is chosen, hence the check for more than one entry. Status 2 and the empty class are
    // still set from the last case, so the condition text reads "Aktiv, Kurs=" and the name.
    liste->lcbxAuswKurs->setCurrentIndex(1);
    const QString kurs = liste->lcbxAuswKurs->currentData().toString();
    liste->btnStArtSearchClick();
    const QSet<qint64> mitglieder =
        sqlIDs(QStringLiteral(
                   "select s.ID from Schueler s where s.Status=2 and s.Geloescht='-' and exists (select 1 "
                   "from Kurs_Schueler ks where ks.Kurs_ID=? and ks.Schueler_ID=s.ID)"),
               {kurs.toLongLong()});
    EXPECT_FALSE(mitglieder.isEmpty());
    EXPECT_EQ(listenIDs(), mitglieder);
    EXPECT_EQ(AktSchueler->BedingungText(),
              QStringLiteral("Aktiv, Kurs=") + liste->lcbxAuswKurs->currentText());
}

// Three passes over the same school: answering no, lacking right 13, and finally yes with the
// right. The first two must change nothing in the database, which is why the third can still find
// its students.
TEST_P(SchuelerListeDaten, DeletingMarkedStudentsMarksExactlyThoseAndUnmarksThem)
{
    struct Fall
    {
        int antwort;
        bool recht;
        bool geloescht;
    };
    const Fall faelle[] = {{ui::mrNo, true, false}, {ui::mrYes, false, false}, {ui::mrYes, true, true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.antwort << " " << f.recht);
        // The rights are those of the signed-in user when the list is built.
        rechte = f.recht ? QSet<int>{13} : QSet<int>{};
        // Without this the clicks below would take the marks off again, because the passes that
        // delete nothing leave rows 1, 4 and 6 ticked. The rebuild brings the grid in line with
        // the emptied list.
        MarkierteSchueler().Clear();
        liste->ZeigeSchuelerListe();
        const int vorher = anzahl(QStringLiteral("select count(*) from Schueler where Geloescht='+'"));
        haken(1);
        haken(4);
        haken(6);
        // The IDs are noted before the deletion, since the row numbers shift once the three
        // students leave the list.
        const QList<qint64> drei{id(1), id(4), id(6)};
        ASSERT_EQ(markierteIDs(), drei);
        // Makes an unmarked student the current one. The check further down that he keeps "-"
        // shows that the deletion follows the marks and not the current row.
        q()->locate(QStringLiteral("ID"), id(9));
        const qint64 aktuell = aktuelleID();
        antwort = f.antwort;
        meldungen.clear();
        liste->actSchuelerDelete->trigger();
        // With the right there is one question, without it none at all.
        EXPECT_EQ(meldungen.size(), f.recht ? 1 : 0);
        if (f.recht) {
            EXPECT_TRUE(meldungen.value(0).startsWith(
                QStringLiteral("Löschmarkierung für markierte Schüler setzen?\n")));
        }
        const int nachher = anzahl(QStringLiteral("select count(*) from Schueler where Geloescht='+'"));
        // The difference of the totals shows that no fourth student was touched, which the check
        // of the three alone would not.
        EXPECT_EQ(nachher - vorher, f.geloescht ? 3 : 0);
        for (qint64 i : drei) {
            EXPECT_EQ(
                conn.scalar(QStringLiteral("select Geloescht from Schueler where ID=?"), {i}).toString(),
                f.geloescht ? QStringLiteral("+") : QStringLiteral("-"));
            EXPECT_EQ(listenIDs().contains(i), !f.geloescht);
        }
        EXPECT_EQ(
            conn.scalar(QStringLiteral("select Geloescht from Schueler where ID=?"), {aktuell}).toString(),
            QStringLiteral("-"));
        // Deleted students lose their marks, and with the last mark the filter for marked students
        // is withdrawn. After a refusal both stay as they were.
        EXPECT_EQ(markierteIDs(), f.geloescht ? QList<qint64>{} : drei);
        EXPECT_EQ(filterMarkiert, !f.geloescht);
    }
}

INSTANTIATE_TEST_SUITE_P(Beide, SchuelerListeDaten, testing::Values(Backend::SQLite, Backend::MariaDB),
                         [](const testing::TestParamInfo<Backend> &i) {
                             // Gives test names ending in /SQLite and /MariaDB instead of /0 and
                             // /1. gtest allows letters, digits and underscores here.
                             return i.param == Backend::SQLite ? "SQLite" : "MariaDB";
                         });

// Follows two students, a and b, by ID through clicks, a refused insert and several rebuilds. a is
// unticked early, so from then on b is the one mark that has to survive.
TEST_F(SchuelerListe, MarksFollowTheRowCheckBoxesAndSurviveARebuild)
{
    const qint64 a = id(2), b = id(5);
    haken(2);
    haken(5);
    EXPECT_EQ(markierteIDs(), (QList<qint64>{a, b}));
    EXPECT_TRUE(filterMarkiert);
    EXPECT_EQ(aktuelleID(), b) << "the ticked row becomes the current student";
    // A click on a cell moves the list and leaves the marks alone.
    DataGrid *g = liste->grdSchueler;
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // grid widget.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(7, 0)).center());
    EXPECT_EQ(aktuelleID(), id(7));
    EXPECT_EQ(markierteIDs(), (QList<qint64>{a, b}));
    EXPECT_FALSE(markiert(7));
    haken(2);
    EXPECT_EQ(markierteIDs(), (QList<qint64>{b}));
    EXPECT_FALSE(markiert(2));
    // A new row that cannot be saved keeps the list on it: ticking another row changes nothing.
    // The new admissions the demo holds are listed beside it, so the other row exists.
    liste->actSchuelerInsert->trigger();
    ASSERT_EQ(q()->state(), db::DatasetState::Insert);
    const int neueZeile = q()->currentRow();
    ASSERT_GE(q()->recordCount(), 2);
    // The position of the new row is not assumed: if it is row 0 the test ticks row 1, otherwise
    // row 0. Two rows are needed for that.
    const int andere = neueZeile == 0 ? 1 : 0;
    // With a first name alone the row lacks its required name, so leaving it means a save that is
    // refused.
    q()->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Ohne Nachname"));
    meldungen.clear();
    haken(andere);
    EXPECT_EQ(q()->state(), db::DatasetState::Insert);
    EXPECT_EQ(q()->currentRow(), neueZeile);
    EXPECT_FALSE(markiert(andere));
    EXPECT_EQ(markierteIDs(), (QList<qint64>{b}));
    // Asked once, although the view and the data set both leave the row.
    ASSERT_EQ(meldungen.size(), 1) << meldungen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(meldungen.first().startsWith(QStringLiteral("Die folgenden Angaben fehlen: Name\n")));
    // Ends the refused insert, because a rebuild would otherwise try to save the row again. The
    // insert also moved the quick filter to new admissions, so the statuses are set anew below.
    q()->cancel();

    // A rebuild with more statuses moves the rows; the mark stays with its student.
    stati({2, 6});
    liste->btnStArtSearchClick();
    // Stays -1 if b is not listed at all, which the assertion after the loop turns into a failure.
    int zeileB = -1;
    for (int r = 0; r < q()->recordCount(); ++r) {
        EXPECT_EQ(markiert(r), id(r) == b) << r;
        if (id(r) == b)
            zeileB = r;
    }
    ASSERT_GE(zeileB, 0);
    // A student outside the list keeps his mark.
    stati({0});
    liste->btnStArtSearchClick();
    // b is an active student and cannot appear under status 0. His mark lives in the global list,
    // so it needs no row, and it shows again when he returns.
    EXPECT_FALSE(listenIDs().contains(b));
    EXPECT_EQ(markierteIDs(), (QList<qint64>{b}));
    stati({2});
    liste->btnStArtSearchClick();
    EXPECT_EQ(markierteIDs(), (QList<qint64>{b}));
    // One selected row, b's: neither a, unticked above, nor the row of the refused click came back
    // with the rebuild.
    EXPECT_EQ(int(liste->grdSchueler->selectionModel()->selectedRows().size()), 1);
}

// Without marks the result is the current student. Ticking rows 9, 3, 5 gives the IDs of rows 3,
// 5, 9: the order of the list counts, not that of the clicks. The last row ticked stays the
// current one.
TEST_F(SchuelerListe, SelectedStudentsAreTheCurrentOneOrTheMarkedInListOrder)
{
    q()->locate(QStringLiteral("ID"), id(7));
    EXPECT_EQ(liste->AusgewaehlteSchueler(), QString::number(id(7)));
    haken(9);
    haken(3);
    haken(5);
    const QString erwartet = QStringLiteral("%1,%2,%3").arg(id(3)).arg(id(5)).arg(id(9));
    EXPECT_EQ(liste->AusgewaehlteSchueler(), erwartet);
    EXPECT_EQ(aktuelleID(), id(5)) << "the list stays on its student";
    EXPECT_EQ(markierteIDs().size(), 3);
}

// First without an admission dialog, where the presets apply silently, then with a registered one
// that is cancelled, accepted and finally no longer asked.
TEST_F(SchuelerListe, InsertTakesThePresetsOrTheAdmissionDialog)
{
    // The lowest grade entry with code 05; 0 would mean the school has none, and the March case
    // could not be checked.
    const int jg05 =
        anzahl(QStringLiteral("select min(ID) from EigeneSchule_Jahrgaenge where ASDJahrgang='05'"));
    ASSERT_GT(jg05, 0);
    struct Fall
    {
        QDate tag;
        TAufnahmeArt art;
        int jahrgang;
        int abschnitt;
    };
    // The presets depend on the date: 10 March gives the next section and grade 05, 3 November the
    // current section and no grade, shown as -1.
    const Fall faelle[] = {
        {QDate(2026, 3, 10), aaNaechsterAbschnitt, jg05, EigeneSchuleObj->NextAbschnittID()},
        {QDate(2025, 11, 3), aaAktuellerAbschnitt, -1, EigeneSchuleObj->AktAbschnittID()},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.tag.toString(Qt::ISODate).toStdString());
        // Cleared for each case, because data kept from the previous insert would be taken instead
        // of fresh presets.
        AktSchueler->NeuaufnahmeDaten = TAufnahmedaten{};
        heute = f.tag;
        meldungen.clear();
        liste->actSchuelerInsert->trigger();
        EXPECT_EQ(q()->state(), db::DatasetState::Insert);
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
        const TAufnahmedaten &d = AktSchueler->NeuaufnahmeDaten;
        EXPECT_EQ(d.Aufnahmeart, f.art);
        EXPECT_EQ(d.Jahrgang_ID, f.jahrgang);
        EXPECT_EQ(d.ASDJahrgang, f.jahrgang > 0 ? QStringLiteral("05") : QString());
        EXPECT_EQ(d.SJA_ID, f.abschnitt);
        EXPECT_EQ(d.Jahr, SJA_Verwalter->JahrAusSJA_ID(f.abschnitt));
        // The section code is preset only when the school has exactly one.
        EXPECT_EQ(d.Gliederung,
                  anzahl(QStringLiteral("select count(*) from EigeneSchule_Schulformen")) == 1
                      ? conn.scalar(QStringLiteral("select SGL from EigeneSchule_Schulformen")).toString()
                      : QString());
        q()->cancel();
        // New admissions are now in the list.
        QList<int> angehakt;
        for (const TStatusEintrag &s : liste->SchnellfilterAuswahl().Stati)
            if (s.Angehakt)
                angehakt << s.Nummer;
        // Inserting switched the quick filter from status 2 to 0 and 1, and cancelling the row
        // does not switch it back.
        EXPECT_EQ(angehakt, (QList<int>{0, 1}));
    }

    // A registered dialog gets the presets; cancelling it stops the insert, OK stores its choice.
    QVariantMap gesehen;
    bool annehmen = false;
    // The lambda writes its choice into the result map even when it returns false. The cancelled
    // pass thus proves that the list ignores the map unless the dialog was accepted: Aufnahmeart
    // stays aaUnbestimmt there.
    mainwindow::StartDialogRegistrieren(QString::fromLatin1(DlgAufnahmejahr), [&](const QVariantMap &args) {
        gesehen = args;
        if (auto *ergebnis = args.value(QStringLiteral("Ergebnis")).value<QVariantMap *>()) {
            ergebnis->insert(QStringLiteral("Aufnahmeart"), int(aaUebernaechsterAbschnitt));
            ergebnis->insert(QStringLiteral("Merken"), true);
        }
        return annehmen;
    });
    // Back to the March date, as the loop ended in November; the dialog is expected to receive the
    // next section and grade 05.
    heute = QDate(2026, 3, 10);
    AktSchueler->NeuaufnahmeDaten = TAufnahmedaten{};
    liste->actSchuelerInsert->trigger();
    EXPECT_EQ(q()->state(), db::DatasetState::Browse);
    EXPECT_EQ(gesehen.value(QStringLiteral("Aufnahmeart")).toInt(), int(aaNaechsterAbschnitt));
    EXPECT_EQ(gesehen.value(QStringLiteral("Jahrgang_ID")).toInt(), jg05);
    EXPECT_EQ(AktSchueler->NeuaufnahmeDaten.Aufnahmeart, aaUnbestimmt);
    EXPECT_TRUE(liste->FSchuljahrNachfragen);
    // The lambda holds annehmen by reference, so the registered dialog now accepts without being
    // registered again.
    annehmen = true;
    liste->actSchuelerInsert->trigger();
    EXPECT_EQ(q()->state(), db::DatasetState::Insert);
    EXPECT_EQ(AktSchueler->NeuaufnahmeDaten.Aufnahmeart, aaUebernaechsterAbschnitt);
    EXPECT_EQ(AktSchueler->NeuaufnahmeDaten.SJA_ID, EigeneSchuleObj->NextNextAbschnittID());
    // The accepted result carried Merken as true, and this switches the question off. After the
    // cancelled pass above it was still on.
    EXPECT_FALSE(liste->FSchuljahrNachfragen);
    q()->cancel();
    // The kept choice is not asked again.
    gesehen.clear();
    liste->actSchuelerInsert->trigger();
    EXPECT_TRUE(gesehen.isEmpty());
    EXPECT_EQ(q()->state(), db::DatasetState::Insert);
    q()->cancel();
}

TEST_F(SchuelerListe, InsertWithoutNewAdmissionsInTheSelectionIsRefused)
{
    // A status catalogue without new admissions: the selection can never hold a new student.
    statusKatalog({2, 6, 8});
    // The set-up is repeated because the status boxes are filled from the catalogue there;
    // changing the catalogue alone would leave status 0 on offer.
    liste->Einrichten(AktSchueler, TSchuelerListeEinrichtung{
                                       sfGY, QStringLiteral("frmSchuelerListeTest"), nullptr, false, false,
                                       EigeneSchuleObj->AktSchuljahr(), EigeneSchuleObj->AktAbschnittID()});
    const int zeilen = q()->recordCount();
    meldungen.clear();
    // Tried in two ways, by the navigator's check directly and by the action. Each refusal brings
    // its own message, which makes the two expected below.
    EXPECT_FALSE(liste->navSchuelerBeforeAction(TSchuelerNavAktion::Insert));
    liste->actSchuelerInsert->trigger();
    EXPECT_EQ(q()->state(), db::DatasetState::Browse);
    EXPECT_EQ(q()->recordCount(), zeilen);
    ASSERT_EQ(meldungen.size(), 2);
    EXPECT_EQ(meldungen[0],
              QStringLiteral("Neueingaben sind nur möglich, wenn in der aktuellen\nSchülerauswahl die "
                             "Option \"Neuaufnahme\" enthalten ist"));
}

TEST_F(SchuelerListe, RefreshKeepsTheCurrentStudentAndReadsHisRowAgain)
{
    const qint64 wer = id(11);
    haken(3);
    q()->locate(QStringLiteral("ID"), wer);
    // Written past the data set, so the new name can appear in the list only if the refresh really
    // reads the row again.
    ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Name=? where ID=?"),
                             {QStringLiteral("Neuname"), wer}));
    // False does not mean a refusal here: the checks below show that the refresh has been done by
    // the time the call returns.
    EXPECT_FALSE(liste->navSchuelerBeforeAction(TSchuelerNavAktion::Refresh));
    EXPECT_EQ(aktuelleID(), wer);
    EXPECT_EQ(q()->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Neuname"));
    EXPECT_TRUE(markiert(3));
}

TEST_F(SchuelerListe, KeysMoveTheListByRowsAndPages)
{
    struct Fall
    {
        Qt::Key taste;
        int von, nach;
    };
    // A page is ten rows: 2 goes to 12 and 14 to 4. From row 3 a page up would be -7 and stops at
    // 0.
    const Fall faelle[] = {{Qt::Key_PageDown, 2, 12},
                           {Qt::Key_PageUp, 14, 4},
                           {Qt::Key_PageUp, 3, 0},
                           {Qt::Key_Down, 5, 6},
                           {Qt::Key_Up, 5, 4}};
    for (const Fall &f : faelle) {
        // Each case sets its own starting row, so none depends on where the previous key led.
        q()->locate(QStringLiteral("ID"), id(f.von));
        QTest::keyClick(liste->grdSchueler, f.taste);
        EXPECT_EQ(q()->currentRow(), f.nach) << f.taste;
    }
}

// The result is the number of rows, so an empty list would give 0; a negative number is what tells
// a failure from it. The table is renamed back before the second call, which then opens normally.
TEST_F(SchuelerListe, AListThatCannotOpenGivesANegativeResult)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("alter table Schueler rename to SchuelerWeg")));
    meldungen.clear();
    EXPECT_LT(liste->ZeigeSchuelerListe(), 0);
    EXPECT_FALSE(meldungen.isEmpty());
    ASSERT_TRUE(conn.execute(QStringLiteral("alter table SchuelerWeg rename to Schueler")));
    EXPECT_GT(liste->ZeigeSchuelerListe(), 0);
}

TEST_F(SchuelerListe, ColumnsFollowTheChooserForTheSchoolForm)
{
    DataGrid *g = liste->grdSchueler;
    QStringList sichtbar;
    // v is the position on screen, c the column in the model. Going through the header this way
    // lists the titles in the order the user sees, without the hidden ones.
    for (int v = 0; v < g->model()->columnCount(); ++v) {
        const int c = g->horizontalHeader()->logicalIndex(v);
        if (!g->isColumnHidden(c))
            sichtbar << g->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(sichtbar.mid(0, 4), (QStringList{QStringLiteral("Name"), QStringLiteral("Alle Vornamen"),
                                               QStringLiteral("Status"), QStringLiteral("Klasse")}));
    EXPECT_FALSE(sichtbar.contains(QStringLiteral("Schulgl.")))
        << "vocational columns only at a Berufskolleg";
    // In this mode selecting a row leaves the others selected, which the marks rely on.
    EXPECT_EQ(g->selectionMode(), QAbstractItemView::MultiSelection);
    // The quick-filter rows of a Gymnasium: no trade class.
    EXPECT_FALSE(liste->lcbxAuswFachkl->isVisibleTo(liste.get()));
    EXPECT_TRUE(liste->ledAuswKlasse->isVisibleTo(liste.get()));
    EXPECT_TRUE(liste->lcbxAuswKurs->isVisibleTo(liste.get()));
    EXPECT_FALSE(liste->pnlSchuelerFilter->isVisibleTo(liste.get()));
    // The chooser is in the grid's menu once, also after a second set-up.
    liste->Einrichten(AktSchueler, TSchuelerListeEinrichtung{
                                       sfGY, QStringLiteral("frmSchuelerListeTest"), nullptr, true, false,
                                       EigeneSchuleObj->AktSchuljahr(), EigeneSchuleObj->AktAbschnittID()});
    QStringList eintraege;
    for (QAction *a : liste->mnuSchueler->actions())
        eintraege << a->text();
    EXPECT_EQ(eintraege, QStringList{QStringLiteral("Felder auswählen …")});
}

TEST_F(SchuelerListe, AFoundStudentIsBroughtIntoTheSelection)
{
    // Becomes 0 when the school has no such student, and the loop then passes over that case.
    const qint64 extern_ =
        anzahl(QStringLiteral("select min(ID) from Schueler where Status=6 and Geloescht='-'"));
    const qint64 neu =
        anzahl(QStringLiteral("select min(ID) from Schueler where Status=0 and Geloescht='-'"));
    const qint64 weg = id(4);
    ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Geloescht='+' where ID=?"), {weg}));
    struct Fall
    {
        qint64 id;
        int status;
        QString geloescht;
        bool papierkorb;
    };
    const Fall faelle[] = {{extern_, 6, QStringLiteral("-"), false},
                           {neu, 0, QStringLiteral("-"), false},
                           {weg, 2, QStringLiteral("+"), true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.id);
        if (f.id <= 0)
            continue;
        papierkorb = 0;
        // Starts each case with a filter the student does not fit, active students of class 5a, so
        // he can be shown only if the filter is changed for him or the recycle bin opens.
        stati({2});
        liste->ledAuswKlasse->setEditText(QStringLiteral("5a"));
        liste->btnStArtSearchClick();
        liste->SchuelerInAuswahlZeigen(f.id, f.status, f.geloescht);
        EXPECT_EQ(papierkorb, f.papierkorb ? 1 : 0);
        QList<int> angehakt;
        for (const TStatusEintrag &e : liste->SchnellfilterAuswahl().Stati)
            if (e.Angehakt)
                angehakt << e.Nummer;
        if (f.papierkorb) {
            // The quick filter stays as it was; the recycle bin shows the student.
            EXPECT_EQ(angehakt, QList<int>{2});
            EXPECT_EQ(liste->ledAuswKlasse->currentText(), QStringLiteral("5a"));
        } else {
            // For a student who is not deleted the filter is reduced to his own status and the
            // class is cleared, since either could hide him.
            EXPECT_EQ(angehakt, QList<int>{f.status});
            EXPECT_TRUE(liste->ledAuswKlasse->currentText().isEmpty());
            EXPECT_TRUE(listenIDs().contains(f.id));
            EXPECT_EQ(aktuelleID(), f.id);
        }
    }
}

TEST_F(SchuelerListe, EditingNeedsRight62OrTheAdministrator)
{
    struct Fall
    {
        bool admin;
        QSet<int> rechte;
        bool bearbeiten;
    };
    const Fall faelle[] = {
        {false, {}, false}, {false, {13, 12}, false}, {false, {62}, true}, {true, {}, true}};
    for (const Fall &f : faelle) {
        // The list is not set up again between the cases, so the check has to ask for the rights
        // at the moment of the edit.
        admin = f.admin;
        rechte = f.rechte;
        liste->actSchuelerBearbeitenExecute();
        EXPECT_EQ(q()->state() == db::DatasetState::Edit, f.bearbeiten) << f.admin << " " << f.rechte.size();
        q()->cancel();
        // The navigator's edit goes the same way.
        liste->actSchuelerEdit->trigger();
        EXPECT_EQ(q()->state() == db::DatasetState::Edit, f.bearbeiten);
        q()->cancel();
    }
}

TEST_F(SchuelerListe, ANewStudentOfAnExistingNameIsCancelledWhenTheUserSaysNo)
{
    // Taken from a student already in the list, so the new row is sure to have a namesake.
    const QString name = wert(3, "Name"), vorname = wert(3, "Vorname");
    struct Fall
    {
        int antwort;
        bool weiter;
    };
    // The second row comes right after the cancelled first one: it is checked again.
    for (const Fall f : {Fall{ui::mrNo, false}, Fall{ui::mrYes, true}}) {
        liste->actSchuelerInsert->trigger();
        ASSERT_EQ(q()->state(), db::DatasetState::Insert);
        EXPECT_GT(nameFokus, 0);
        AktSchueler->PruefeName = true;
        q()->fieldByName(QStringLiteral("Name"))->setValue(name);
        q()->fieldByName(QStringLiteral("Vorname"))->setValue(vorname);
        antwort = f.antwort;
        meldungen.clear();
        // No cancels the new row and returns false, which leaves the data set browsing. Yes
        // returns true and the row stays open for input.
        EXPECT_EQ(liste->DoppelteNeuaufnahmePruefen(), f.weiter);
        EXPECT_EQ(meldungen.size(), 1);
        EXPECT_EQ(q()->state(), f.weiter ? db::DatasetState::Insert : db::DatasetState::Browse);
        if (f.weiter) {
            // Asked once per new row.
            EXPECT_TRUE(liste->DoppelteNeuaufnahmePruefen());
            EXPECT_EQ(meldungen.size(), 1);
            q()->cancel();
        }
    }
    // Outside an insert nothing is checked.
    meldungen.clear();
    EXPECT_TRUE(liste->DoppelteNeuaufnahmePruefen());
    EXPECT_TRUE(meldungen.isEmpty());
}

TEST_F(SchuelerListe, TheStatusPaneTakesItsStoredWidth)
{
    TGridColWidthHandler breiten(QStringLiteral("Software\\Tessil3000"));
    // Stored under the same window name that is passed as FensterName below; with another name the
    // list would not find the width.
    breiten.SetPropertyValue(QStringLiteral("frmSchuelerListeTest"),
                             QStringLiteral("TableWidth_StatusFilter"), QStringLiteral("180"), true,
                             TPropertyHolder::ftInteger);
    TSchuelerListeEinrichtung e;
    e.SchulForm = sfGY;
    e.FensterName = QStringLiteral("frmSchuelerListeTest");
    e.Breiten = &breiten;
    e.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
    liste->Einrichten(AktSchueler, e);
    QApplication::processEvents();
    // Scaled to the screen and back: a pixel of rounding.
    EXPECT_NEAR(liste->pnlViewTopLeft->width(), 180, 2);
}

TEST_F(SchuelerListe, NavigatorButtonsFollowTheListState)
{
    // The order in the list is insert, delete, edit, post, cancel, refresh, and the two expected
    // patterns below follow it.
    auto knoepfe = [&] {
        return QList<bool>{liste->actSchuelerInsert->isEnabled(), liste->actSchuelerDelete->isEnabled(),
                           liste->actSchuelerEdit->isEnabled(),   liste->actSchuelerPost->isEnabled(),
                           liste->actSchuelerCancel->isEnabled(), liste->actSchuelerRefresh->isEnabled()};
    };
    // Browsing and editing exclude each other: post and cancel are enabled exactly when the other
    // four are not. An insert gives the same pattern as an edit.
    const QList<bool> blaettern{true, true, true, false, false, true};
    const QList<bool> bearbeiten{false, false, false, true, true, false};
    EXPECT_EQ(knoepfe(), blaettern);
    admin = true;
    liste->actSchuelerEdit->trigger();
    EXPECT_EQ(knoepfe(), bearbeiten);
    liste->actSchuelerCancel->trigger();
    EXPECT_EQ(q()->state(), db::DatasetState::Browse);
    EXPECT_EQ(knoepfe(), blaettern);
    liste->actSchuelerInsert->trigger();
    EXPECT_EQ(knoepfe(), bearbeiten);
    liste->actSchuelerCancel->trigger();
    EXPECT_EQ(knoepfe(), blaettern);
}

// Without the right a button is off, and the Insert key is refused with a message: a new row
// could not be filled in without rights 11 and 12, and an enabled button that does nothing
// leaves the user guessing.
TEST_F(SchuelerListe, NavigatorButtonsFollowTheRights)
{
    struct Fall
    {
        bool admin;
        QSet<int> rechte;
        bool einfuegen, loeschen, bearbeiten;
    };
    // Inserting needs 11 and 12 together: 11 alone or 12 with 13 is not enough. The administrator
    // may do everything without a single right.
    const Fall faelle[] = {
        {false, {11, 21, 31}, false, false, false},
        {false, {11, 12}, true, false, false},
        {false, {12, 13}, false, true, false},
        {false, {62}, false, false, true},
        {true, {}, true, true, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.admin << " " << f.rechte.size() << " rights");
        admin = f.admin;
        rechte = f.rechte;
        // The buttons take their state from the rights during set-up, so each case sets the list
        // up again.
        liste->Einrichten(AktSchueler,
                          TSchuelerListeEinrichtung{sfGY, QStringLiteral("frmSchuelerListeTest"), nullptr,
                                                    false, false, EigeneSchuleObj->AktSchuljahr(),
                                                    EigeneSchuleObj->AktAbschnittID()});
        EXPECT_EQ(liste->actSchuelerInsert->isEnabled(), f.einfuegen);
        EXPECT_EQ(liste->actSchuelerDelete->isEnabled(), f.loeschen);
        EXPECT_EQ(liste->actSchuelerEdit->isEnabled(), f.bearbeiten);
        EXPECT_TRUE(liste->actSchuelerRefresh->isEnabled());
        meldungen.clear();
        // The key goes to the grid and not to the button, so it can arrive while the button is
        // disabled; that is where the message comes from.
        QTest::keyClick(liste->grdSchueler, Qt::Key_Insert);
        EXPECT_EQ(q()->state(), f.einfuegen ? db::DatasetState::Insert : db::DatasetState::Browse);
        if (f.einfuegen)
            q()->cancel();
        else
            EXPECT_EQ(meldungen,
                      QStringList{QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")});
    }
}

TEST_F(SchuelerListe, SpecialFilterKindsShowTheirStudentsWithARedLamp)
{
    const qint64 a = id(3), b = id(8);
    struct Fall
    {
        TFilterTyp typ;
        QString ids;
        QSet<qint64> erwartet;
        QString text;
    };
    // The first case names b before a, which does not matter as the results are compared as sets.
    // In the second, the text would match every student if it were put into the condition as it
    // stands; the expected result is an empty list, as for an empty text.
    const Fall faelle[] = {
        {ftStatistikFehler,
         QStringLiteral("%1,%2").arg(b).arg(a),
         {a, b},
         QStringLiteral("Mit Statistik-Fehlern")},
        // Anything but IDs from the statistics database shows nobody.
        {ftStatistikFehler,
         QStringLiteral("%1) or (1=1").arg(a),
         {},
         QStringLiteral("Mit Statistik-Fehlern")},
        {ftStatistikFehler, QString(), {}, QStringLiteral("Mit Statistik-Fehlern")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.ids.toStdString());
        AktSchueler->setFilterTyp(f.typ);
        AktSchueler->StatistikFehlerIDs = f.ids;
        // The return value is the number of rows shown: 2, 0 and 0 for the three cases.
        EXPECT_EQ(liste->ZeigeSchuelerListe(), int(f.erwartet.size()));
        EXPECT_EQ(listenIDs(), f.erwartet);
        EXPECT_EQ(AktSchueler->BedingungText(), f.text);
        EXPECT_EQ(liste->Lampe(), TFilterLampe::Rot);
        EXPECT_TRUE(liste->imgFilterR->isVisibleTo(liste.get()));
        EXPECT_EQ(liste->lblFilterMarker->text(), f.text);
        EXPECT_FALSE(liste->pnlSchuelerFilterS2->isVisibleTo(liste.get()));
    }
    // The 60 students of the demo school are the active ones that are not deleted; those with
    // another status or a deletion mark come on top.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler")),
              60 + anzahl(QStringLiteral("select count(*) from Schueler "
                                         "where Status<>2 or Geloescht<>'-'")));
    // An individual filter keeps its own condition and values.
    AktSchueler->setFilterTyp(ftIndivIDual);
    // The condition names its value :eigen, and BedingungWerte supplies it under the same name
    // without the colon.
    AktSchueler->Bedingung = QStringLiteral("Schueler.ID=:eigen");
    AktSchueler->BedingungWerte = {{QStringLiteral("eigen"), a}};
    AktSchueler->setBedingungText(QStringLiteral("Eigener Filter"));
    EXPECT_EQ(liste->ZeigeSchuelerListe(), 1);
    EXPECT_EQ(listenIDs(), QSet<qint64>{a});
    EXPECT_EQ(liste->Lampe(), TFilterLampe::Rot);
    EXPECT_EQ(liste->lblFilterMarker->text(), QStringLiteral("Eigener Filter"));
    // Back to the standard filter: the quick filter shows again.
    AktSchueler->setFilterTyp(ftStandard);
    // The filter type alone does not change what is shown; the rebuild brings back the lamp and
    // the quick filter.
    liste->ZeigeSchuelerListe();
    EXPECT_EQ(liste->Lampe(), TFilterLampe::Gruen);
    EXPECT_TRUE(liste->pnlSchuelerFilterS2->isVisibleTo(liste.get()));
    EXPECT_FALSE(liste->imgFilterR->isVisibleTo(liste.get()));
}

// A stored filter the database refuses: the list shows the active students, and so do its lamp
// and its quick filter, not the red lamp with the refused filter's name.
TEST_F(SchuelerListe, ARefusedIndividualFilterLeavesTheStandardListWithItsGreenLamp)
{
    AktSchueler->setFilterTyp(ftIndivIDual);
    // There is no column of that name, so the database rejects the query when the list is opened.
    AktSchueler->Bedingung = QStringLiteral("Schueler.Nme=1");
    AktSchueler->BedingungWerte.clear();
    AktSchueler->setBedingungText(QStringLiteral("Falsches SQL"));
    // The refusal does not end in a negative result: the list falls back to the standard filter,
    // returns its 60 active students and resets the filter type as well.
    EXPECT_EQ(liste->ZeigeSchuelerListe(), 60);
    EXPECT_EQ(AktSchueler->FilterTyp(), ftStandard);
    EXPECT_EQ(liste->Lampe(), TFilterLampe::Gruen);
    EXPECT_FALSE(liste->pnlFilterMarker->isVisibleTo(liste.get()));
    EXPECT_EQ(liste->lblFilterMarker->text(), QString());
    EXPECT_TRUE(liste->pnlSchuelerFilterS2->isVisibleTo(liste.get()));
}

TEST_F(SchuelerListe, APendingEditIsSavedBeforeTheListIsRebuilt)
{
    admin = true;
    struct Fall
    {
        QString name;
        bool gespeichert;
    };
    // The first name can be saved, so the rebuild goes ahead. The second is empty, which the save
    // refuses, and the rebuild must not happen.
    for (const Fall &f : {Fall{QStringLiteral("Neumann"), true}, Fall{QString(), false}}) {
        SCOPED_TRACE(f.name.toStdString());
        const qint64 wer = id(6);
        // Read before the edit, because the refused case expects the old name to be still in the
        // database.
        const QString vorher =
            conn.scalar(QStringLiteral("select Name from Schueler where ID=?"), {wer}).toString();
        q()->locate(QStringLiteral("ID"), wer);
        liste->actSchuelerBearbeitenExecute();
        ASSERT_EQ(q()->state(), db::DatasetState::Edit);
        q()->fieldByName(QStringLiteral("Name"))->setValue(f.name);
        stati({2, 6});
        meldungen.clear();
        liste->btnStArtSearchClick();
        EXPECT_EQ(conn.scalar(QStringLiteral("select Name from Schueler where ID=?"), {wer}).toString(),
                  f.gespeichert ? f.name : vorher);
        if (f.gespeichert) {
            EXPECT_EQ(q()->state(), db::DatasetState::Browse);
            EXPECT_EQ(liste->Lampe(), TFilterLampe::Gelb);
        } else {
            // The refused save leaves the edit and the old list.
            EXPECT_FALSE(meldungen.isEmpty());
            EXPECT_NE(q()->state(), db::DatasetState::Browse);
            EXPECT_EQ(liste->Lampe(), TFilterLampe::Gruen);
            // Without cancelling, the rebuild below would run into the same refused save again.
            q()->cancel();
        }
        // Returns to the active students, so the second pass starts with the green lamp that it
        // expects to keep.
        stati({2});
        liste->btnStArtSearchClick();
    }
}

// The pane for review (TESSIL_UI_SCREENSHOTS names the folder); skipped in the normal run.
TEST_F(SchuelerListe, Screenshots)
{
    const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    // Two statuses give the yellow lamp, and the current row 3 is not one of the three marked
    // ones, so the picture shows marks and current row apart.
    stati({2, 6});
    liste->btnStArtSearchClick();
    haken(1);
    haken(2);
    haken(5);
    q()->locate(QStringLiteral("ID"), id(3));
    QApplication::processEvents();
    // Saving does not create folders, so the named folder must exist or the test fails.
    EXPECT_TRUE(liste->grab().save(QDir(out).filePath(QStringLiteral("mainwindow-schuelerliste.png"))));
    // The second picture shows the red lamp, with the quick filter giving way to the name of the
    // special filter.
    AktSchueler->setFilterTyp(ftStatistikFehler);
    AktSchueler->StatistikFehlerIDs = QStringLiteral("%1,%2").arg(id(4)).arg(id(7));
    liste->ZeigeSchuelerListe();
    QApplication::processEvents();
    EXPECT_TRUE(liste->grab().save(
        QDir(out).filePath(QStringLiteral("mainwindow-schuelerliste-statistikfehler.png"))));
}

} // namespace
