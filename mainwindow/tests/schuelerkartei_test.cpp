// The student card on a real SQLite school: tabs and header follow the student on the central
// student list, the grade grid survives a failing adaptation, and the document tab works on a
// real folder.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/dokumentenordner.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/mtnuser.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/tests/screenshottesting.h"

using namespace mainwindow;

namespace {

// Gives each test a school, the student objects and a shown card. A test changes rechte directly,
// because Darf looks into that set at each call, but calls reconfigure() after changing umgebung.
// It then moves through the students with zeige() and through the pages with oeffne().
class SchuelerKarteiTest : public schuelertest::SchuelerTest
{
protected:
    // Order matters: settings path, base fixture, school data, student objects, overview, and the
    // card last, because it works on all of them.
    void SetUp() override
    {
        util::RegDone(); // column widths of the overview go to this test's store
        // Set before the base fixture starts, so settings in the user's own folder are neither
        // read nor changed by the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // The base fixture can skip or fail, and a return from its SetUp doesn't end this one.
        // Without the check the statements below would run without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Adds the grade levels used by the tests: 2 and 3 belong to the upper school, 4 is grade
        // 10 of the lower secondary level.
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES "
             "(2, 'EF', 'EF', 'SII-1'), (3, 'Q1', 'Q1', 'SII-2'), (4, '10', '10', 'SI')");
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, "
             "Schuljahresabschnitts_ID) "
             "VALUES (1, '123456', 'GY', 2, 1)");
        exec("UPDATE Klassen SET Klasse='Q1' WHERE ID=2");
        // Opened after the inserts, so the rows just added are in the dataset.
        ASSERT_TRUE(dm->qryEigeneSchule_Jahrgaenge->open())
            << dm->qryEigeneSchule_Jahrgaenge->lastError().toStdString();
        exec("INSERT INTO K_Schule (ID, SchulNr, Name) VALUES (1, '654321', 'Realschule Telgte')");
        // Student 3 comes from this external school; the test of the central hooks expects the
        // school's name on the card.
        exec("UPDATE Schueler SET ExterneSchulNr='654321' WHERE ID=3");
        ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
        schulform(QStringLiteral("GY"));
        createSchuelerGesamtUebersicht();
        // Captures the fixture and not a copy of the set, so a test can assign rechte without
        // setting up the card again.
        umgebung.Darf = [this](int recht) { return rechte.contains(recht); };
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(900, 620);
        karte->Einrichten(umgebung);
        karte->show();
        QApplication::processEvents();
    }
    // Undoes SetUp in reverse. GoogleTest also calls this after a skipped SetUp, when there is no
    // card yet; reset() on an empty pointer and delete on a null one do nothing.
    void TearDown() override
    {
        // The card goes first, while the overview and the student objects it displays still exist.
        karte.reset();
        freeSchuelerGesamtUebersicht();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        // schulform() deletes the object before it makes a new one, so a pointer left over here
        // would be deleted twice in the next test.
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }

    // The own school's form; the student objects follow it (exam objects only where the form has them).
    void schulform(const QString &krz)
    {
        exec(QStringLiteral("UPDATE EigeneSchule SET SchulformKrz='%1'").arg(krz));
        delete EigeneSchuleObj; // it keeps the form it read first
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        // The student objects are made anew, so the two settings below must follow each time the
        // form changes.
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0"); // every student of the fixture
    }
    // Moves the central list to the student and then tells the card explicitly, as a caller would
    // that wants a full refresh.
    void zeige(qint64 id)
    {
        listeAuf(id);
        karte->SchuelerNameZeigen();
    }
    // Tells whether the page is offered in the tab bar, not whether it is the open one.
    bool tab(const char *name)
    {
        return karte->Kartei->isTabVisible(karte->Kartei->indexOf(karte->Seite(QString::fromLatin1(name))));
    }
    // Goes through the tab widget, so the card's handling of a page change runs. Opening the page
    // that is already current changes nothing, which is why several loops return to the first page
    // at the end of a pass.
    void oeffne(const char *name)
    {
        karte->Kartei->setCurrentWidget(karte->Seite(QString::fromLatin1(name)));
    }
    void reconfigure() { karte->Einrichten(umgebung); }

    // Deleted with the fixture, and the settings written by the test go with it.
    QTemporaryDir regDir;
    // The rights most tests need. The table of tab cases shows their effect: either of them is
    // enough for the current-term tab, but the grade overview needs 21.
    QSet<int> rechte{11, 21};
    TKarteiUmgebung umgebung;
    // The test owns the card. A test that gives it a parent widget must take it out again before
    // that parent is destroyed.
    std::unique_ptr<TSchuelerKartei> karte;
};

// Checks how school form, grade level, status, term and rights together decide which tabs are
// offered.
TEST_P(SchuelerKarteiTest, TabsFollowTheStudent)
{
    // A plain detail object stands in for the ZP10 data where the school form has them; the
    // program's class comes back at the end, for the tests that follow.
    const TSchuelerObjektArt *vorhanden = SchuelerObjektArt(QStringLiteral("ZP10"));
    // Copied before the registration below, so the guard can put the former entry back.
    const TSchuelerObjektArt vorher = vorhanden ? *vorhanden : TSchuelerObjektArt{};
    // A guard instead of a last statement, because a failing ASSERT leaves the function early and
    // the registry is shared with the other tests.
    const auto zurueck =
        qScopeGuard([vorher] { SchuelerObjektRegistrieren(QStringLiteral("ZP10"), vorher); });
    TSchuelerObjektArt zp10;
    zp10.erzeugen = [](db::Query *q) { return std::make_unique<TSchuelerAbhaengigeDaten>(q); };
    SchuelerObjektRegistrieren(QStringLiteral("ZP10"), zp10);
    // One student situation and the tabs it should lead to. bk has a default, so only rows for a
    // vocational college need to name it.
    struct Fall
    {
        const char *schulform;
        int jahrgangId;
        int status;
        int abschnitt;
        QSet<int> rechte;
        bool aktHJ, uebersicht, abitur, fhr, zp10;
        bool bk = false;
    };
    // Neighbouring rows often differ in one input, which shows its effect: in grade 10 the ZP10
    // tab is there in term 2 and gone in term 1, and status 1 takes it away even in term 2.
    const Fall faelle[] = {
        {"GY", 3, 2, 1, {11, 21}, true, true, true, true, true},      // Q1 (ZP10 in the upper school)
        {"GY", 3, 1, 1, {11, 21}, true, false, false, false, false},  // status 1: no overview
        {"GY", 2, 2, 1, {11, 21}, true, true, false, false, true},    // EF: no Abitur yet
        {"GY", 3, 2, 1, {11}, true, false, false, false, false},      // no grade right
        {"GY", 3, 2, 1, {}, false, false, false, false, false},       // no rights at all
        {"R", 4, 2, 2, {21}, true, true, false, false, true},         // grade 10, last term
        {"R", 4, 2, 1, {21}, true, true, false, false, false},        // grade 10, first term
        {"R", 4, 1, 2, {21}, true, false, false, false, false},       // status 1 hides ZP10 too
        {"BK", 4, 2, 1, {21}, true, true, false, false, false, true}, // vocational exam
        {"BK", 4, 2, 1, {11}, true, false, false, false, false, false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.schulform << " JG " << f.jahrgangId << " status " << f.status
                                        << " term " << f.abschnitt);
        // Comes first, because it builds the student objects for this form; the detail objects the
        // tabs depend on are made there.
        schulform(QString::fromLatin1(f.schulform));
        rechte = f.rechte;
        // Row 10 is the current section of student 1, who is shown below.
        exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=%1 WHERE ID=10")
                 .arg(f.jahrgangId));
        exec(QStringLiteral("UPDATE Schueler SET Status=%1 WHERE ID=1").arg(f.status));
        exec(QStringLiteral("UPDATE Schuljahresabschnitte SET Abschnitt=%1 WHERE ID=1").arg(f.abschnitt));
        // The card is refreshed only after all four values are in the database, so it never adapts
        // to a mixed state.
        zeige(1);
        ASSERT_EQ(EigeneSchuleObj->SchulformKrz(), QString::fromLatin1(f.schulform));
        EXPECT_EQ(tab("tsAktHJ"), f.aktHJ);
        EXPECT_EQ(tab("tsGesamtUebersicht"), f.uebersicht);
        EXPECT_EQ(tab("tsAbitur"), f.abitur);
        EXPECT_EQ(tab("tSFHR"), f.fhr);
        EXPECT_EQ(tab("tsZP10"), f.zp10);
        EXPECT_EQ(tab("tsBKAbschluss"), f.bk);
        // This tab stays hidden in all the cases of the table.
        EXPECT_FALSE(tab("tsBWDaten"));
    }
    zp10.erzeugen = [](db::Query *) { return std::unique_ptr<TSchuelerAbhaengigeDaten>(); };
    SchuelerObjektRegistrieren(QStringLiteral("ZP10"), zp10);
}

// A page can be open that the next student doesn't have. The card must then leave it for the first
// page and drop the details it had loaded.
TEST_P(SchuelerKarteiTest, QualificationTabOfAStudentWithoutItFallsBack)
{
    // Anna in Q1, Ben in EF. Leaving the Abitur tab needs no right 11; the FHR tab goes
    // through the normal reset of the first tab, which does.
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=3 WHERE ID=10");
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=2 WHERE Schueler_ID=2");
    struct Fall
    {
        const char *tab;
        QSet<int> rechte;
        const char *danach;
    };
    const Fall faelle[] = {{"tsAbitur", {21}, "tsIndivIDual"},
                           {"tsAbitur", {11, 21}, "tsIndivIDual"},
                           {"tSFHR", {11, 21}, "tsIndivIDual"}};
    // Each pass starts with Anna, so that the tab is offered again and can be opened.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.tab);
        rechte = f.rechte;
        zeige(1);
        oeffne(f.tab);
        ASSERT_EQ(karte->OffeneSeite(), QString::fromLatin1(f.tab));
        // Makes sure details were loaded at all; otherwise the empty set after the change of
        // student would prove nothing.
        EXPECT_FALSE(AktSchueler->SichtbareDetails().isEmpty());
        // Ben is in the EF and has neither tab, so this step alone has to move the card to another
        // page.
        zeige(2);
        EXPECT_EQ(karte->OffeneSeite(), QString::fromLatin1(f.danach));
        EXPECT_TRUE(AktSchueler->SichtbareDetails().isEmpty()); // no details loaded
    }
}

// The card hides the grade grid while it adapts to a student. The test stops that work halfway
// with an exception and checks that the grid ends up as the page and the rights demand, not simply
// hidden.
TEST_P(SchuelerKarteiTest, GradeGridVisibilityAfterAFailingAdaptation)
{
    struct Fall
    {
        QSet<int> rechte;
        const char *tab;
        bool wirft;
        bool autoIndividual; // the card leaves the current-term tab on its way
        bool sichtbar;
    };
    // The grid is expected only with right 21, on the current-term tab, and if the card doesn't
    // move on to the first page by itself. Whether the step throws makes no difference to the
    // result.
    const Fall faelle[] = {
        {{11, 21}, "tsAktHJ", true, false, true},  {{11, 21}, "tsAktHJ", false, false, true},
        {{11}, "tsAktHJ", true, false, false},     {{11, 21}, "tsIndivIDual", true, false, false},
        {{11, 21}, "tsAktHJ", false, true, false}, {{11, 21}, "tsAktHJ", true, true, false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.tab << " wirft " << f.wirft << " auto " << f.autoIndividual);
        rechte = f.rechte;
        bool waehrendVersteckt = false;
        // This hook is called in the middle of the adaptation, which makes it the place to look at
        // the grid and to break off. It is assigned again in each pass because it refers to the
        // variables of that pass.
        umgebung.BearbeitbarSetzen = [&](const std::map<QString, bool> &) {
            waehrendVersteckt = karte->grdAktHj->isHidden();
            if (f.wirft)
                throw std::runtime_error("Abbruch mitten in der Anpassung");
        };
        umgebung.AutoIndividual = f.autoIndividual;
        reconfigure();
        oeffne(f.tab);
        // Starts from the opposite of the expected state. If the card did nothing, the last check
        // would fail.
        karte->grdAktHj->setVisible(!f.sichtbar);
        zeige(1);
        EXPECT_TRUE(waehrendVersteckt);
        // isHidden looks at the grid's own flag. isVisible would also be false merely because
        // another page is open.
        EXPECT_EQ(!karte->grdAktHj->isHidden(), f.sichtbar);
    }
}

// Writes the fields that drive the header into the student's row and checks colours, captions and
// which of two pairs of fields is shown.
TEST_P(SchuelerKarteiTest, HeaderFieldsFollowTheRow)
{
    struct Fall
    {
        int status;
        const char *keineAuskunft;
        const char *hausNrZusatz;
        const char *foto;
        QColor auskunftText, nameGrund, vornameGrund;
        bool extern_;
        const char *adrZusatz;
    };
    // Supplies the default colours, so the expectations fit the desktop theme the test runs under.
    const QPalette std;
    // With "+" in KeineAuskunft the caption and both name fields turn red; otherwise only the
    // surname has its yellow ground. Status 6 swaps the pass number for the number of the external
    // school. An addition to the house number turns the button's "..." into a bold "!".
    const Fall faelle[] = {
        {2, "+", "a", "+", QColor(Qt::red), QColor(255, 43, 43), QColor(255, 43, 43), false, "!"},
        {2, "-", nullptr, "-", std.color(QPalette::WindowText), QColor(255, 255, 128),
         std.color(QPalette::Base), false, "..."},
        {6, nullptr, "", "-", std.color(QPalette::WindowText), QColor(255, 255, 128),
         std.color(QPalette::Base), true, "..."},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << "status " << f.status << " Auskunft "
                                        << (f.keineAuskunft ? f.keineAuskunft : "NULL"));
        // A null pointer in the table is bound as NULL and "" as an empty text, so both forms of
        // "no value" are covered.
        ASSERT_TRUE(conn().execute(
            QStringLiteral("UPDATE Schueler SET Status=?, KeineAuskunft=?, HausNrZusatz=?, FotoVorhanden=? "
                           "WHERE ID=1"),
            {f.status, f.keineAuskunft ? QVariant(QString::fromLatin1(f.keineAuskunft)) : QVariant(),
             f.hausNrZusatz ? QVariant(QString::fromLatin1(f.hausNrZusatz)) : QVariant(),
             QString::fromLatin1(f.foto)}));
        zeige(1);
        EXPECT_EQ(karte->edName->text(), QStringLiteral("Muster"));
        EXPECT_EQ(karte->edVorname->text(), QStringLiteral("Anna"));
        // The pointer is tested first, because the third row has no text to look at.
        EXPECT_EQ(karte->chbxAuskunft->isChecked(), f.keineAuskunft && *f.keineAuskunft == '+');
        EXPECT_EQ(karte->chbxAuskunft->palette().color(QPalette::WindowText), f.auskunftText);
        EXPECT_EQ(karte->edName->palette().color(QPalette::Base), f.nameGrund);
        EXPECT_EQ(karte->edVorname->palette().color(QPalette::Base), f.vornameGrund);
        EXPECT_EQ(karte->lubxExterneSchulNr->isHidden(), !f.extern_);
        EXPECT_EQ(karte->lblSchulNrSchueler->isHidden(), !f.extern_);
        EXPECT_EQ(karte->edAusweiSNR->isHidden(), f.extern_);
        EXPECT_EQ(karte->lblAusweiSNR->isHidden(), f.extern_);
        EXPECT_EQ(karte->btnAdrZusatz->text(), QString::fromLatin1(f.adrZusatz));
        EXPECT_EQ(karte->btnAdrZusatz->font().bold(), *f.adrZusatz == '!');
        EXPECT_EQ(karte->btnFotoZeigen->isEnabled(), *f.foto == '+');
    }
}

// The yellow surname stands for a card that wasn't touched, the red one for a card that took over
// the new student. Two reasons to hold still are tried one after the other: a disabled list and a
// hidden card.
TEST_P(SchuelerKarteiTest, HiddenWindowOrDisabledListLeavesTheCardAlone)
{
    zeige(1);
    EXPECT_EQ(karte->edName->palette().color(QPalette::Base), QColor(255, 255, 128));
    exec("UPDATE Schueler SET KeineAuskunft='+' WHERE ID=2");
    // The hook refers to this variable, so switching it later takes effect without another
    // reconfigure().
    bool deaktiviert = true;
    umgebung.ListeDeaktiviert = [&] { return deaktiviert; };
    reconfigure();
    // Ben now has the "+" that would turn the field red, so a field that is still yellow shows the
    // card ignored the move.
    zeige(2);
    EXPECT_EQ(karte->edName->palette().color(QPalette::Base), QColor(255, 255, 128));
    deaktiviert = false;
    // The list is enabled again here, so the hidden card is the only reason left.
    karte->hide();
    karte->SchuelerNameZeigen();
    EXPECT_EQ(karte->edName->palette().color(QPalette::Base), QColor(255, 255, 128));
    karte->show();
    karte->SchuelerNameZeigen();
    // With both obstacles gone, the same call brings the card up to date.
    EXPECT_EQ(karte->edName->palette().color(QPalette::Base), QColor(255, 43, 43));
}

// Follows the document folder of a student through its cases: stored, built from the mask, student
// marked as deleted, and a path that leads out of the main folder. Afterwards it opens documents
// from the tree.
TEST_P(SchuelerKarteiTest, DocumentTab)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Dokumente");
    // Only the folder from the first case exists beforehand; any other must have been made by the
    // card.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Alt, Anna")));
    umgebung.DokumentenVerwaltung = true;
    umgebung.DokumentenHauptverzeichnis = root;
    // In the source the backslash is doubled, so the mask is <nv> followed by one backslash. For
    // Anna Muster it leads to the folder "Muster, Anna".
    umgebung.DokumentenDateimaske = QStringLiteral("<nv>\\");
    QStringList meldungen;
    umgebung.Meldung = [&](const QString &t) { meldungen << t; };
    reconfigure();

    struct Fall
    {
        qint64 id;
        const char *gespeichert; // stored folder before
        const char *geloescht;
        bool hinweis;
        const char *wurzel; // tree root below the main folder; empty: no tree
        const char *danach; // stored folder afterwards
    };
    // The second case builds on the first: with the stored name set to NULL, the mask decides, and
    // the new name is written back. For the deleted student the name is stored, but no folder is
    // made and no tree appears. The last path stays as stored, and a message is given.
    const Fall faelle[] = {
        {1, "Alt, Anna", "-", true, "Alt, Anna", "Alt, Anna"},    // stored folder wins, notice
        {1, nullptr, "-", false, "Muster, Anna", "Muster, Anna"}, // mask's folder made and stored
        {2, nullptr, "+", false, "", "Abel, Ben"},                // deleted: stored, not created
        {2, "..\\..\\etc", "-", false, "", "..\\..\\etc"},        // outside the root: refused
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.id << " " << (f.gespeichert ? f.gespeichert : "NULL"));
        meldungen.clear();
        // Written straight to the table before the student is shown, so each case starts from its
        // own stored folder.
        ASSERT_TRUE(conn().execute(QStringLiteral("UPDATE Schueler SET Dokumentenverzeichnis=?, Geloescht=? "
                                                  "WHERE ID=?"),
                                   {f.gespeichert ? QVariant(QString::fromLatin1(f.gespeichert)) : QVariant(),
                                    QString::fromLatin1(f.geloescht), f.id}));
        zeige(f.id);
        oeffne("tsDokuVerw");
        ASSERT_NE(karte->tvDokumente, nullptr);
        // isVisibleTo asks whether the box would be seen if the card were shown, including the
        // widgets between the two.
        EXPECT_EQ(karte->gbDokVerwaltungTop->isVisibleTo(karte.get()), f.hinweis);
        EXPECT_EQ(karte->gbDokVerwaltungMain->title(), QStringLiteral("Verzeichnisstruktur"));
        const QString wurzel = QString::fromUtf8(f.wurzel);
        // An empty root in the table means that the tree must not be shown, so there is no root
        // index to compare.
        EXPECT_EQ(!karte->tvDokumente->isHidden(), !wurzel.isEmpty());
        if (!wurzel.isEmpty()) {
            const auto *model = static_cast<QFileSystemModel *>(karte->tvDokumente->model());
            EXPECT_EQ(model->filePath(karte->tvDokumente->rootIndex()), root + QLatin1Char('/') + wurzel);
        }
        // The name is checked twice: here in the table and then in the current record of the open
        // dataset. If only one were updated, the two would disagree about the folder.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT Dokumentenverzeichnis FROM Schueler WHERE ID=?"), {f.id})
                      .toString(),
                  QString::fromUtf8(f.danach));
        EXPECT_EQ(dm->qrySchueler->findField(QStringLiteral("Dokumentenverzeichnis"))->asString(),
                  QString::fromUtf8(f.danach));
        // Only the path in the last case begins with a dot, and only that case may produce a
        // message.
        const bool draussen = f.gespeichert && *f.gespeichert == '.';
        EXPECT_EQ(meldungen.isEmpty(), !draussen);
        // Leaves the page, so that opening it in the next pass is a real change of tab.
        oeffne("tsIndivIDual");
    }
    // opening: a file with an extension in the shown folder, never a folder
    QFile datei(root + QStringLiteral("/Muster, Anna/Zeugnis.pdf"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    QList<QUrl> geoeffnet;
    // Replaces the opener, so the test records the address instead of starting a program. The
    // opener is static and is therefore put back before the next assertion that could leave the
    // test.
    TDokumentenBaum::setOeffner([&](const QUrl &u) {
        geoeffnet << u;
        return true;
    });
    zeige(1);
    oeffne("tsDokuVerw");
    auto *model = static_cast<QFileSystemModel *>(karte->tvDokumente->model());
    // The folder itself is chosen first; opening it must do nothing, which is why a single address
    // is expected in the end.
    karte->tvDokumente->setCurrentIndex(model->index(root + QStringLiteral("/Muster, Anna")));
    karte->DokumentOeffnen();
    karte->tvDokumente->setCurrentIndex(model->index(datei.fileName()));
    karte->DokumentOeffnen();
    TDokumentenBaum::setOeffner({});
    ASSERT_EQ(geoeffnet.size(), 1);
    // The address is compared with the canonical path, because the temporary folder may itself be
    // reached through a symbolic link.
    EXPECT_EQ(geoeffnet.first().toLocalFile(), QFileInfo(datei.fileName()).canonicalFilePath());

    // The final look at the disk: no folder for the deleted student, and nothing beside the main
    // folder from the path with the two dots.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Abel, Ben")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Muster, Anna")).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/etc")));
}

// Without an absolute main folder the card must not make or store anything, or the result would
// depend on the directory the program was started in.
TEST_P(SchuelerKarteiTest, DocumentTabWithoutMainFolderCreatesNothing)
{
    QTemporaryDir arbeit;
    const QString vorher = QDir::currentPath();
    // The working directory is an empty temporary folder, so a folder made from a relative path
    // would show up there.
    ASSERT_TRUE(QDir::setCurrent(arbeit.path()));
    umgebung.DokumentenVerwaltung = true;
    umgebung.DokumentenDateimaske = QStringLiteral("<nv>\\");
    QStringList meldungen;
    umgebung.Meldung = [&](const QString &t) { meldungen << t; };
    // Empty, blanks only, and two relative paths, one of them with a backslash. All of them must
    // be treated as no main folder.
    for (const char *haupt : {"", "  ", "Dokumente", "Dokumente\\Schule"}) {
        SCOPED_TRACE(haupt);
        umgebung.DokumentenHauptverzeichnis = QString::fromLatin1(haupt);
        reconfigure();
        zeige(1);
        oeffne("tsDokuVerw");
        EXPECT_TRUE(karte->tvDokumente->isHidden());
        // The name isn't stored either, so the mask can still decide once a proper main folder is
        // set.
        EXPECT_TRUE(
            conn().scalar(QStringLiteral("SELECT Dokumentenverzeichnis FROM Schueler WHERE ID=1")).isNull());
        oeffne("tsIndivIDual");
    }
    EXPECT_EQ(meldungen.size(), 1); // told once, not on every student
    EXPECT_TRUE(QDir(arbeit.path()).isEmpty());
    // This is the path that an empty main folder, a slash and the student's folder would add up
    // to.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Muster, Anna")));
    // Put back before the temporary folder is removed at the end of the function.
    QDir::setCurrent(vorher);
}

// Builds the card's environment from the session's settings and user, first with no user at all
// and then with one who isn't signed in.
TEST_P(SchuelerKarteiTest, EnvironmentFromTheSession)
{
    TessilSettings->FAutoIndividual = true;
    TessilSettings->FFotoOptionen.InHauptfensterZeigen = true;
    TessilSettings->FReportOptionen.DokumentenVerwaltung = true;
    TessilSettings->FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis = QStringLiteral("/srv/dokumente");
    const TKarteiUmgebung u = KarteiUmgebungAusSitzung(nullptr, TessilSettings);
    EXPECT_TRUE(u.AutoIndividual);
    EXPECT_TRUE(u.FotoImHauptfenster);
    EXPECT_TRUE(u.DokumentenVerwaltung);
    EXPECT_EQ(u.DokumentenHauptverzeichnis, QStringLiteral("/srv/dokumente"));
    // no user: no rights, nobody's class teacher
    EXPECT_FALSE(u.Darf);
    // An empty std::function must be tested before use, because calling it throws.
    EXPECT_FALSE(u.IsAdmin);
    EXPECT_FALSE(u.IstKlassenlehrer);
    // The card must read a missing Darf as "no right": even the document tab, which the settings
    // switch on, stays hidden.
    umgebung = u;
    reconfigure();
    zeige(1);
    EXPECT_FALSE(tab("tsAktHJ"));
    EXPECT_FALSE(tab("tsDokuVerw"));

    // a user who is not signed in has no rights either
    TMtnUser niemand;
    umgebung = KarteiUmgebungAusSitzung(&niemand, TessilSettings);
    // Here the functions do exist, unlike before, but they answer no to every question asked
    // below.
    ASSERT_TRUE(umgebung.Darf);
    EXPECT_FALSE(umgebung.Darf(21));
    EXPECT_FALSE(umgebung.IstKlassenlehrer(2));
    reconfigure();
    zeige(1);
    EXPECT_FALSE(tab("tsAktHJ"));
    EXPECT_FALSE(tab("tsGesamtUebersicht"));
}

// The photo keeps its proportions, is reduced to fit and is never enlarged here. 600 by 800 is
// scaled by 0.2 to 120 by 160; 800 by 400 is limited by its width, scaled by 0.15 to 120 by 60; 60
// by 80 stays as it is.
TEST_P(SchuelerKarteiTest, PhotoFitsTheBox)
{
    struct Fall
    {
        QSize bild, gezeigt;
    };
    for (const Fall &f :
         {Fall{{600, 800}, {120, 160}}, Fall{{800, 400}, {120, 60}}, Fall{{60, 80}, {60, 80}}}) {
        QImage bild(f.bild, QImage::Format_RGB32);
        bild.fill(Qt::darkCyan);
        karte->FotoSetzen(bild);
        EXPECT_EQ(karte->imgSchuelerFoto->pixmap().size(), f.gezeigt);
    }
    // A null image removes the previous photo.
    karte->FotoSetzen(QImage());
    EXPECT_TRUE(karte->imgSchuelerFoto->pixmap().isNull());
}

// Checks the layout rules first as plain data, without the card, and then that the card applies
// the setting for the photo.
TEST_P(SchuelerKarteiTest, IndividualDataBoxesFollowTheSchoolForm)
{
    struct Fall
    {
        TSchulForm sf;
        bool vorschule, grundschule, sekI, bk;
        const char *grundschulTitel;
    };
    const Fall faelle[] = {{sfG, true, true, true, false, nullptr},
                           {sfGY, false, true, true, false, nullptr},
                           {sfWB, false, true, false, false, "Schulbesuch"},
                           {sfBK, false, false, false, true, nullptr},
                           {sfBF, false, false, false, false, nullptr}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(static_cast<int>(f.sf));
        // The rules come back as a map from widget name to state. at() throws for a missing name,
        // so a renamed box fails the test instead of passing unseen.
        const TLayoutZustand z = IndividualdatenLayoutRegeln(f.sf, false);
        EXPECT_EQ(z.at(QStringLiteral("gbVorSchuleentwicklung")).visible, f.vorschule);
        EXPECT_EQ(z.at(QStringLiteral("gBGrundschulbesuch")).visible, f.grundschule);
        EXPECT_EQ(z.at(QStringLiteral("gbSekundarstufeI")).visible, f.sekI);
        EXPECT_EQ(z.at(QStringLiteral("gbBerufskolleg")).visible, f.bk);
        const auto titel = z.at(QStringLiteral("gBGrundschulbesuch")).caption;
        // The title is optional: without a value the rules don't give the box a title of their
        // own. Only sfWB has one here.
        EXPECT_EQ(titel.has_value(), f.grundschulTitel != nullptr);
        // The entry for this inner field exists for sfWB alone, so its presence in the map is
        // checked and not its value.
        EXPECT_EQ(z.count(QStringLiteral("gBGrundschulbesuch.edEPJahre")), f.sf == sfWB ? 1u : 0u);
    }
    // set up after the session start: the photo box follows the setting
    for (bool foto : {true, false}) {
        umgebung.FotoImHauptfenster = foto;
        reconfigure();
        EXPECT_EQ(karte->grbxSchuelerFoto->isHidden(), !foto);
    }
    // on the card: the photo box with the setting, the info box always hidden at first
    for (bool foto : {true, false}) {
        // The layout can also be applied directly, without setting up the card again; the photo
        // box must obey the argument in both directions.
        karte->IndividualdatenLayoutAnpassen(sfGY, foto);
        EXPECT_EQ(karte->grbxSchuelerFoto->isHidden(), !foto);
        EXPECT_TRUE(karte->gbSchuelerInfo->isHidden());
        EXPECT_EQ(karte->scrlbxIndiv1->verticalScrollBar()->value(), 0);
    }
}

// A page content that counts what the card tells it.
class ZaehlInhalt : public TKarteiSeitenInhalt
{
public:
    using TKarteiSeitenInhalt::TKarteiSeitenInhalt;
    // The card itself isn't needed for counting, so the parameter has no name.
    void Einrichten(TSchuelerKartei &) override { ++eingerichtet; }
    void Zeigen() override { ++gezeigt; }
    // Public, so the tests can compare them directly; both begin at zero with each new card.
    int eingerichtet = 0, gezeigt = 0;
};

// Contents for a page are registered by name with a function that builds them. The card must build
// each one once, set it up once, and tell it to show only when its page is really open.
TEST_P(SchuelerKarteiTest, RegisteredPageContentsAreBuiltAndToldWhenShown)
{
    // the program's own contents of these pages come back afterwards
    std::vector<TKarteiSeitenEintrag> eigene;
    // Keeps the entries already registered for the two pages, because the test takes them off
    // together with its own at the end.
    for (const TKarteiSeitenEintrag &e : KarteiSeitenInhalte())
        if (e.seite == QLatin1String("tsVermerke") || e.seite == QLatin1String("tsAbschlussBerechnung"))
            eigene.push_back(e);
    // The content gets the page as its parent widget and is deleted with it.
    KarteiSeitenInhaltRegistrieren(QStringLiteral("tsVermerke"), 0,
                                   [](QWidget *seite) { return new ZaehlInhalt(seite); });
    // a sub-page of the current-term tabs
    KarteiSeitenInhaltRegistrieren(QStringLiteral("tsAbschlussBerechnung"), 0,
                                   [](QWidget *seite) { return new ZaehlInhalt(seite); });
    // Holds a copy of the kept entries and runs at every exit. Taking a name off comes first, so
    // the test's content is gone before the former entries are registered again.
    const auto abmelden = qScopeGuard([eigene] {
        KarteiSeitenInhaltAbmelden(QStringLiteral("tsVermerke"));
        KarteiSeitenInhaltAbmelden(QStringLiteral("tsAbschlussBerechnung"));
        for (const TKarteiSeitenEintrag &e : eigene)
            KarteiSeitenInhaltRegistrieren(e.seite, e.reihenfolge, e.fabrik);
    });
    // The card from SetUp was set up before the registration, so a new one is needed. The
    // assignment destroys the old card before Einrichten runs on the new one, so the old
    // destructor can't clear the hooks that the new card sets.
    karte = std::make_unique<TSchuelerKartei>();
    karte->resize(900, 620);
    karte->Einrichten(umgebung);
    karte->show();
    // Looks for the counting content of a page and returns it only if there is exactly one, so a
    // content built twice is noticed as well.
    const auto zaehler = [&](const char *seite) -> ZaehlInhalt * {
        ZaehlInhalt *z = nullptr;
        int anzahl = 0;
        for (TKarteiSeitenInhalt *i : karte->Inhalte(QString::fromLatin1(seite)))
            if (auto *t = dynamic_cast<ZaehlInhalt *>(i)) {
                z = t;
                ++anzahl;
            }
        return anzahl == 1 ? z : nullptr;
    };
    auto *vermerke = zaehler("tsVermerke");
    auto *berechnung = zaehler("tsAbschlussBerechnung");
    ASSERT_NE(vermerke, nullptr);
    ASSERT_NE(berechnung, nullptr);
    EXPECT_EQ(vermerke->parentWidget(), karte->Seite(QStringLiteral("tsVermerke")));
    EXPECT_EQ(vermerke->eingerichtet, 1);
    EXPECT_EQ(berechnung->eingerichtet, 1);

    zeige(1); // the first page is open: neither content is shown
    EXPECT_EQ(vermerke->gezeigt, 0);
    oeffne("tsVermerke");
    EXPECT_EQ(vermerke->gezeigt, 1);
    const int vorher = vermerke->gezeigt;
    zeige(2); // a new student on the open page
    // Only "more than before" is asked for, since one change of student may refresh the page more
    // than once.
    EXPECT_GT(vermerke->gezeigt, vorher);

    const int gezeigtAufVermerke = vermerke->gezeigt;
    oeffne("tsAktHJ");
    // Opening the outer tab isn't enough for a content on a sub-page; it waits until its own tab
    // is current.
    EXPECT_EQ(berechnung->gezeigt, 0); // its tab is not the current one of the term tabs
    // The sub-page sits in the inner tab widget, so oeffne(), which works on the outer one, can't
    // open it.
    karte->pgLD->setCurrentWidget(karte->findChild<QWidget *>(QStringLiteral("tsAbschlussBerechnung")));
    EXPECT_EQ(berechnung->gezeigt, 1);
    // The page that was left isn't told again while others are shown.
    EXPECT_EQ(vermerke->gezeigt, gezeigtAufVermerke);
}

// A content that also notes the student it was shown for.
class SchuelerZaehlInhalt : public ZaehlInhalt
{
public:
    using ZaehlInhalt::ZaehlInhalt;
    void Zeigen() override
    {
        ZaehlInhalt::Zeigen();
        // Reads the global object at the moment of showing, because a change of school form
        // replaces it.
        schueler = AktSchueler ? AktSchueler->ID : 0;
    }
    // Stays 0 until the content is shown for the first time.
    qint64 schueler = 0;
};

// A hidden tab must cost nothing when the student changes, but must show the right student as soon
// as it is opened.
TEST_P(SchuelerKarteiTest, HiddenTabDoesNoShowWorkAndShowsTheStudentWhenOpened)
{
    std::vector<TKarteiSeitenEintrag> eigene;
    for (const TKarteiSeitenEintrag &e : KarteiSeitenInhalte())
        if (e.seite == QLatin1String("tsBKAbschluss"))
            eigene.push_back(e);
    KarteiSeitenInhaltRegistrieren(QStringLiteral("tsBKAbschluss"), 0,
                                   [](QWidget *seite) { return new SchuelerZaehlInhalt(seite); });
    // As in the test before: the test's content is taken off and the program's entries are put
    // back, even after a failed assertion.
    const auto abmelden = qScopeGuard([eigene] {
        KarteiSeitenInhaltAbmelden(QStringLiteral("tsBKAbschluss"));
        for (const TKarteiSeitenEintrag &e : eigene)
            KarteiSeitenInhaltRegistrieren(e.seite, e.reihenfolge, e.fabrik);
    });
    // A new card is needed here too, since contents are built for the registration that exists at
    // setup.
    karte = std::make_unique<TSchuelerKartei>();
    karte->resize(900, 620);
    karte->Einrichten(umgebung);
    karte->show();
    SchuelerZaehlInhalt *bk = nullptr;
    for (TKarteiSeitenInhalt *i : karte->Inhalte(QStringLiteral("tsBKAbschluss")))
        if (auto *z = dynamic_cast<SchuelerZaehlInhalt *>(i))
            bk = z;
    // The pointer is used in all the checks below, so the test can't go on without it.
    ASSERT_NE(bk, nullptr);

    // a Gymnasium has no vocational exam: its tab is out of the bar, on every page open
    oeffne("tsAktHJ");
    zeige(1);
    zeige(2);
    oeffne("tsIndivIDual");
    zeige(1);
    ASSERT_FALSE(tab("tsBKAbschluss"));
    // Several changes of page and student have passed by now, and none of them reached the
    // content.
    EXPECT_EQ(bk->gezeigt, 0);

    // Form, right 21 and grade level 4 together are the combination for which the table of tab
    // cases expects the vocational exam.
    schulform(QStringLiteral("BK"));
    rechte = {21};
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=4 WHERE ID=10");
    zeige(1);
    ASSERT_TRUE(tab("tsBKAbschluss"));
    EXPECT_EQ(bk->gezeigt, 0); // shown in the bar, not open
    oeffne("tsBKAbschluss");
    EXPECT_EQ(bk->gezeigt, 1);
    // The content wasn't told about the student when the tab appeared, so the right ID shows that
    // it read the current student on opening.
    EXPECT_EQ(bk->schueler, 1);
}

// Walks through the card's own list of pages, so a page added to it later is checked as well.
TEST_P(SchuelerKarteiTest, TabChangeSetsTheDetailKind)
{
    zeige(1);
    for (const TKarteiSeite &s : KarteiSeiten()) {
        // Only pages that stand for one kind of detail count, and only if this student has the
        // tab.
        if (s.art != TKarteiDetail::Detail || !tab(s.name.toLatin1().constData()))
            continue;
        SCOPED_TRACE(s.name.toStdString());
        karte->Kartei->setCurrentWidget(karte->Seite(s.name));
        // The set must hold exactly this kind, so the details of the page before have to be gone.
        EXPECT_EQ(AktSchueler->SichtbareDetails(), TSchuelerDetails({s.detail}));
    }
    oeffne("tsIndivIDual");
    // The first page needs no details and must empty the set.
    EXPECT_TRUE(AktSchueler->SichtbareDetails().isEmpty());
}

// Puts the card into a window with the actions and hooks of the real one, then checks what each
// page change moves, switches and calls.
TEST_P(SchuelerKarteiTest, TabChangeMovesTheInfoBoxAndSwitchesActions)
{
    // the card inside a window that holds the actions of the tab change
    QWidget fenster;
    auto *lay = new QVBoxLayout(&fenster);
    // a docked form of the same window with a field of the same name stays untouched
    auto *fremd = new QLineEdit(&fenster);
    // A search by name over the whole window would find this field as well; its colour is compared
    // at the end.
    fremd->setObjectName(QStringLiteral("edName"));
    lay->addWidget(fremd);
    // The window becomes the parent and would delete the card with its children. The last line of
    // the test undoes this, because the card belongs to the fixture's unique_ptr.
    karte->setParent(&fenster);
    lay->addWidget(karte.get());
    QList<QAction *> aktionen;
    for (const char *n :
         {"Act_DokVerwAktualisieren", "Act_ZeugnisAbs_Bemerkungen", "Act_ZeugnisAbs_Zertifikate"}) {
        auto *a = new QAction(QString::fromLatin1(n), &fenster);
        // The object name identifies the action; the text given to the constructor is only its
        // label.
        a->setObjectName(QString::fromLatin1(n));
        fenster.addAction(a);
        aktionen << a;
    }
    fenster.show();
    umgebung.FotoImHauptfenster = true;
    umgebung.DokumentenVerwaltung = true;
    int freigegeben = 0;
    umgebung.SeitenfensterFreigeben = [&] { ++freigegeben; };
    QStringList abschnittSchritte;
    // Notes the state of the grid as well as the call, because the pages are to be switched while
    // the grid is hidden.
    umgebung.AktAbschnittSeitenUmschalten = [&] {
        abschnittSchritte << (karte->grdAktHj->isHidden() ? "Seiten (Gitter versteckt)" : "Seiten");
    };
    umgebung.SchuelerAbschnittAnpassen = [&] { abschnittSchritte << QStringLiteral("Abschnitt"); };
    // Follows after all hooks are in place, so the card is set up with the complete environment.
    reconfigure();
    zeige(1);

    struct Fall
    {
        const char *tab;
        const char *infoIn; // scroll box holding the info box afterwards
        bool dokAktion, bemAktion;
    };
    // The order of the rows counts: the box moves to the second page's panel and must stay there
    // on the two pages that don't show it, until the first page takes it back.
    const Fall faelle[] = {{"tsIndivIDual2", "pnlIndiv2", false, false},
                           {"tsDokuVerw", "pnlIndiv2", true, false},
                           {"tsAktHJ", "pnlIndiv2", false, true},
                           {"tsIndivIDual", "pnlIndiv1", false, false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.tab);
        const int vorher = freigegeben;
        oeffne(f.tab);
        EXPECT_GT(freigegeben, vorher);
        EXPECT_EQ(karte->gbSchuelerInfo->parentWidget()->objectName(), QString::fromLatin1(f.infoIn));
        // The first action belongs to the document tab and the second to the current-term tab, so
        // each is visible in one row only.
        EXPECT_EQ(aktionen[0]->isVisible(), f.dokAktion);
        EXPECT_EQ(aktionen[1]->isVisible(), f.bemAktion);
        EXPECT_FALSE(aktionen[2]->isVisible()); // certificates only at vocational schools
    }
    EXPECT_EQ(karte->edName->palette().color(QPalette::Base), QColor(255, 255, 128));
    // The field outside the card keeps the default colour although it has the same name, so the
    // card colours only its own.
    EXPECT_EQ(fremd->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
    // The exact list proves the order and the number: pages first with the grid hidden, then the
    // section, and each once, although four pages were opened.
    EXPECT_EQ(abschnittSchritte,
              QStringList({QStringLiteral("Seiten (Gitter versteckt)"), QStringLiteral("Abschnitt")}));
    // The grid was hidden only for the switch and is back afterwards.
    EXPECT_FALSE(karte->grdAktHj->isHidden());
    // Takes the card out before the local window is destroyed; otherwise the window and the
    // unique_ptr would both delete it.
    karte->setParent(nullptr);
}

// Covers what a change of student reports to the outside: the status text, the question for the
// class teacher and the fields that may be edited. It also checks the automatic return to the
// first page.
TEST_P(SchuelerKarteiTest, StatusBarClassTeacherAndAutoIndividual)
{
    exec("UPDATE Schueler SET Status=2 WHERE ID=3");
    rechte = {11, 21};
    QMap<int, QString> panels;
    umgebung.StatusText = [&](int panel, const QString &text) { panels[panel] = text; };
    QList<qint64> gefragt;
    // The user teaches class 2, which is Anna's class, and not class 1, which is Ben's. The
    // classes asked about are noted too, so a right answer for the wrong class would be seen.
    umgebung.IstKlassenlehrer = [&](qint64 klasse) {
        gefragt << klasse;
        return klasse == 2;
    };
    std::map<QString, bool> bearbeitbar;
    // Keeps the last map the card handed over, which the checks below read by field name.
    umgebung.BearbeitbarSetzen = [&](const std::map<QString, bool> &b) { bearbeitbar = b; };
    umgebung.AutoIndividual = true;
    reconfigure();

    struct Fall
    {
        qint64 id;
        qint64 klasse;
        bool verantwortlich;
    };
    for (const Fall &f : {Fall{1, 2, true}, Fall{2, 1, false}}) {
        SCOPED_TRACE(f.id);
        // Another page is opened first, so that ending up on the first page can only come from
        // AutoIndividual.
        oeffne("tsVermerke");
        // Setting up the card or opening the page may already have asked, so the list is emptied
        // just before the step under test.
        gefragt.clear();
        zeige(f.id);
        EXPECT_EQ(karte->OffeneSeite(), QStringLiteral("tsIndivIDual"));
        EXPECT_TRUE(panels.value(0).startsWith(QStringLiteral("letzte Änderung")))
            << panels.value(0).toStdString();
        EXPECT_TRUE(gefragt.contains(f.klasse));
        EXPECT_EQ(bearbeitbar[QStringLiteral("Vermerke")], f.verantwortlich);
        EXPECT_EQ(bearbeitbar[QStringLiteral("Sprachenfolge")], f.verantwortlich);
    }
    // an administrator is responsible for every student
    umgebung.IsAdmin = [] { return true; };
    reconfigure();
    // The same student was refused above, and the class teacher hook is unchanged, so the
    // difference comes from IsAdmin alone.
    zeige(2);
    EXPECT_TRUE(bearbeitbar[QStringLiteral("Vermerke")]);
}

// Here listeAuf() is used without the explicit call in zeige(), which proves that the hooks in the
// central module reach the card.
TEST_P(SchuelerKarteiTest, CentralModuleDrivesTheCardWhileItLives)
{
    // moving on the list alone adapts the card
    listeAuf(3);
    EXPECT_FALSE(karte->lubxExterneSchulNr->isHidden());
    // The number in the student's row is shown as a name, which comes from the school catalogue
    // filled in SetUp.
    EXPECT_EQ(karte->lubxExterneSchulNr->currentText(), QStringLiteral("Realschule Telgte"));
    EXPECT_EQ(karte->edName->text(), QStringLiteral("Zander"));
    listeAuf(1);
    EXPECT_TRUE(karte->lubxExterneSchulNr->isHidden());
    EXPECT_EQ(karte->edName->text(), QStringLiteral("Muster"));
    karte->Einrichten(umgebung); // again: still one binding and the same hooks
    listeAuf(3);
    // Setting up twice must not build the fields a second time.
    EXPECT_EQ(karte->pnlIndivL->findChildren<QLineEdit *>(QStringLiteral("edName")).size(), 1);
    // The hooks would call a card that no longer exists, so its destructor has to remove them.
    karte.reset();
    EXPECT_FALSE(dm->hooks.schuelerNameZeigen);
    EXPECT_FALSE(dm->hooks.gesamtUebersichtAnpassen);
    listeAuf(1); // nothing left to call
}

// Checks that grade level and chosen stage together decide what the overview shows, and that it is
// filled again for the next student while the tab stays open.
TEST_P(SchuelerKarteiTest, OverviewFollowsTheStudent)
{
    // Gives Anna a second, earlier section in the EF, so there is something the choice of stage
    // can leave out.
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2)");
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (20, 1, 2, 0, 0, 1, 2)");
    struct Fall
    {
        int jahrgangId;
        int stufenwahl; // index chosen before
        bool stufeSichtbar, notePunkteSichtbar;
        TSekStufe stufe;
        const char *menue;
        int abschnitte; // Sek I alone leaves out the EF section
    };
    // In Q1 the stage can be chosen: index 0 shows both sections and index 2 only the upper
    // school, to which both belong. In grade level 1 the box is hidden and the choice of index 2
    // is overruled, so the EF section drops out and one remains.
    const Fall faelle[] = {{3, 0, true, false, stAlle, "pumUebersichtSII", 2},
                           {3, 2, true, true, stS2, "pumUebersichtSII", 2},
                           {1, 2, false, false, stS1, "pumUebersichtSI", 1}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << "JG " << f.jahrgangId << " Wahl " << f.stufenwahl);
        exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=%1 WHERE ID=10")
                 .arg(f.jahrgangId));
        // Chosen before the student is shown, so the card meets the old choice when it adapts to
        // the new grade level.
        karte->cbxUebersichtSekStufe->setCurrentIndex(f.stufenwahl);
        zeige(1);
        oeffne("tsGesamtUebersicht");
        EXPECT_EQ(!karte->cbxUebersichtSekStufe->isHidden(), f.stufeSichtbar);
        EXPECT_EQ(!karte->cbxUebersichtNotePunkte->isHidden(), f.notePunkteSichtbar);
        EXPECT_EQ(SchuelerGesamtUebersicht->Optionen().SekStufe, f.stufe);
        EXPECT_EQ(karte->UebersichtKontextmenue, QString::fromLatin1(f.menue));
        EXPECT_EQ(SchuelerGesamtUebersicht->FS_ID(), 1);
        EXPECT_EQ(SchuelerGesamtUebersicht->Abschnitte().size(), f.abschnitte);
        // the next student on the open tab: the overview is filled again
        zeige(2);
        // No page was opened in between; the change of student alone has refilled the overview.
        EXPECT_EQ(SchuelerGesamtUebersicht->FS_ID(), 2);
        // Returns to the first page, so that the next pass opens the overview again and doesn't
        // just stay on it.
        oeffne("tsIndivIDual");
    }
}

// Renders the card for review (TESSIL_UI_SCREENSHOTS names the folder; skipped otherwise).
TEST_P(SchuelerKarteiTest, Screenshots)
{
    // Comes before any data is changed, so a normal test run ends here.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    exec("UPDATE Schueler SET KeineAuskunft='+', HausNrZusatz='a', FotoVorhanden='-' WHERE ID=1");
    exec("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=3 WHERE ID=10");
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2)");
    exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung, AufZeugnis, Sichtbar) "
         "VALUES "
         "(1, 'D', 'Deutsch', 1, '+', '+'), (2, 'M', 'Mathematik', 2, '+', '+')");
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (20, 1, 2, 0, 0, 1, 2)");
    // The earlier section gets marks and the current one gets points, so the overview has both
    // kinds to show.
    exec("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, Hochrechnung) VALUES "
         "(20, 1, '2', 0), (20, 2, '3', 0), (10, 1, '08', 0), (10, 2, '11', 0)");
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/Muster, Anna/Zeugnisse")));
    // The folder and this file are made under the name the mask yields, so the tree has something
    // to display.
    QFile brief(tmp.path() + QStringLiteral("/Muster, Anna/Anmeldung.pdf"));
    ASSERT_TRUE(brief.open(QIODevice::WriteOnly));
    brief.write("%PDF-1.4\n");
    brief.close();
    umgebung.FotoImHauptfenster = true;
    umgebung.DokumentenVerwaltung = true;
    umgebung.DokumentenHauptverzeichnis = tmp.path();
    umgebung.DokumentenDateimaske = QStringLiteral("<nv>\\");
    reconfigure();
    karte->IndividualdatenLayoutAnpassen(sfGY, true);
    karte->setWindowTitle(QStringLiteral("Schülerkartei"));
    // A drawn placeholder for the portrait, larger than the box, so the picture also shows the
    // scaling.
    QImage foto(300, 400, QImage::Format_RGB32);
    foto.fill(QColor(180, 200, 220));
    {
        // The painter lives only in this block, because painting has to end before the image is
        // passed on.
        QPainter p(&foto);
        p.setBrush(QColor(90, 110, 140));
        p.drawEllipse(100, 80, 100, 120);
        p.drawRoundedRect(60, 220, 180, 200, 60, 60);
    }
    karte->FotoSetzen(foto);
    zeige(1);
    // One picture for each of these pages; the page name becomes part of the picture's name.
    for (const char *seite : {"tsIndivIDual", "tsAktHJ", "tsGesamtUebersicht", "tsDokuVerw"}) {
        oeffne(seite);
        uitest::shootWindow(karte.get(), QStringLiteral("schuelerkartei-") + QString::fromLatin1(seite));
    }
    // an external student: the home school's number in place of the pass number
    exec("UPDATE Schueler SET Status=6, KeineAuskunft='-', ExterneSchulNr='654321' WHERE ID=1");
    oeffne("tsIndivIDual");
    // The row was changed behind the card's back, so the student has to be shown again before the
    // last picture.
    zeige(1);
    uitest::shootWindow(karte.get(), QStringLiteral("schuelerkartei-extern"));
}

// Each TEST_P above runs once with SQLite and once with MariaDB; the base fixture sets up the
// matching school.
INSTANTIATE_TEST_SUITE_P(Kinds, SchuelerKarteiTest,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace
