/*
 * Drives two assignment dialogs on a fixture school, one that adds partial-grade rows to grade
 * rows and one that writes course kinds per subject, and renders these and several option dialogs
 * as pictures. A test creates grade rows, hands the dialog a context made of the selection and the
 * permitted students, sets the controls and calls the dialog's handlers directly. It then counts
 * rows in the database. Message boxes never wait for a user: the answerer installed in SetUp
 * closes them and keeps their texts for comparison. The parameterised tests run on SQLite and
 * MariaDB; the registration test needs no database.
 */
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "groups/dialoge/optionsdialoge.h"
#include "groups/dialoge/zuweisungsdialoge.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

using namespace groups;

// Reduces the catalogues to a known content, three partial-grade kinds and two course kinds, so
// that the tests can rely on fixed grid rows and combo box positions.
class ZuweisungDb : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        gruppenfix::GruppenSchule::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"K_Einzelleistungen", "EigeneSchule_Kursart"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The size is read before the new ID is appended, so Klausur, Test and Referat get the
        // sort numbers 1, 2 and 3 and their IDs stand at arten positions 0, 1 and 2.
        for (const char *k : {"Klausur", "Test", "Referat"})
            arten << fx->insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"},
                                {QString::fromLatin1(k), arten.size() + 1});
        for (const char *k : {"G", "E"})
            fx->insert(QStringLiteral("EigeneSchule_Kursart"), {"Kursart", "InternBez", "Sichtbar"},
                       {QString::fromLatin1(k), QStringLiteral("%1-Kurs").arg(QLatin1String(k)), "+"});
        mathe = fach(QStringLiteral("M"));
        deutsch = fach(QStringLiteral("D"));
        // Message boxes are recorded and answered with OK; every other modal request is cancelled.
        // The previous answerer is kept for TearDown.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                texte << box->Msg();
                return int(ui::mrOk);
            }
            return int(ui::mrCancel);
        });
    }
    void TearDown() override
    {
        // The answerer holds this fixture's address, so it has to be replaced before the fixture
        // is gone.
        ui::setModalAnswerer(vorher);
        gruppenfix::GruppenSchule::TearDown();
    }
    // The first list is the selection, the second the students whose grades may be changed. Tests
    // leave a student out of the second list to check that no rows are written for him.
    TGruppenKontext kontext(const QList<qint64> &auswahl, const QList<qint64> &ld)
    {
        return gridtest::Kontext(con(), auswahl, ld, sja.at(2), sfGE);
    }
    // Number of partial grades attached to one grade row.
    int tl(qint64 leistung)
    {
        return anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"),
                      {leistung});
    }
    // A student can have several term rows; the current one is the row whose term ID equals the
    // one stored with the student. Rows made for other terms are therefore not found here.
    int aktAbschnitt(int sid)
    {
        return wert(QStringLiteral(
                        "select A.ID from SchuelerLernabschnittsdaten A, Schueler S where S.ID=? and "
                        "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID"),
                    {sid})
            .toInt();
    }

    QList<int> arten;
    int mathe = 0, deutsch = 0;
    // Collects over the whole test, so a test clears it before checking that a later step stays
    // silent.
    QStringList texte;
    ui::ModalAnswerer vorher;
};

// Seven grade rows differ in subject, course kind and student so that each condition of the
// assignment has a row that must stay empty. With mathematics and G chosen, only mG1, mG2 and bG
// may end up with two partial grades.
TEST_P(ZuweisungDb, PartialGradeKindsByCourseKindOnceOnlyForPermittedStudents)
{
    const int anna = schueler(QStringLiteral("Anna"));
    const int ben = schueler(QStringLiteral("Ben"));
    const int carl = schueler(QStringLiteral("Carl"));
    const int aA = aktAbschnitt(anna);
    const int mG1 = leistung(aA, mathe, {}, QStringLiteral("G"));
    const int mG2 = leistung(aA, mathe, {}, QStringLiteral("G")); // two rows of one subject and kind
    const int mE = leistung(aA, mathe, {}, QStringLiteral("E"));
    const int mOhne = leistung(aA, mathe, {});
    const int dG = leistung(aA, deutsch, {}, QStringLiteral("G"));
    const int bG = leistung(aktAbschnitt(ben), mathe, {}, QStringLiteral("G"));
    const int cG = leistung(aktAbschnitt(carl), mathe, {}, QStringLiteral("G"));
    // Anna's G row already has "Test"
    fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "Art_ID"}, {mG1, arten.at(1)});

    TFrm_TeilleistungsartenIndiv dlg(kontext({anna, ben, carl}, {anna, ben}));
    ASSERT_TRUE(dlg.findChild<QWidget *>(QStringLiteral("layMain")));
    dlg.FormShow();
    // One row for each kind inserted in SetUp.
    EXPECT_EQ(dlg.grdTeilleistung->rowCount(), 3);
    EXPECT_EQ(dlg.cbxFach->findText(QStringLiteral("M")), dlg.cbxFach->findData(mathe));
    // messages first: no kind, then no subject
    dlg.btnOKClick();
    dlg.grdTeilleistung->selectRow(0);
    // This has to add to the first marked row, not replace it: GewaehlteArten is expected to
    // return both kinds below.
    dlg.grdTeilleistung->selectRow(1);
    dlg.btnOKClick();
    EXPECT_EQ(texte, QStringList({QStringLiteral("Bitte mindestens eine Teilleistung markieren."),
                                  QStringLiteral("Bitte wählen Sie ein Fach aus.")}));
    // The one row is the "Test" entry inserted beforehand, so neither refused click has written
    // anything.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 1);

    dlg.cbxFach->setCurrentIndex(dlg.cbxFach->findData(mathe));
    dlg.FachGewaehlt();
    // Anna and Ben have three G rows and one E row in mathematics, which gives two entries. The
    // row without a course kind adds none.
    ASSERT_EQ(dlg.cbxKursart->count(), 2);
    dlg.cbxKursart->setCurrentIndex(dlg.cbxKursart->findData(QStringLiteral("G")));
    EXPECT_EQ(dlg.GewaehlteArten(), QList<qint64>({arten.at(0), arten.at(1)}));
    texte.clear();
    dlg.btnOKClick();
    dlg.btnOKClick(); // twice: nothing more
    EXPECT_TRUE(texte.isEmpty()) << texte.join(QLatin1Char('|')).toStdString();
    // Already had "Test", so only "Klausur" was added: 1 + 1 = 2. The second click would have made
    // it more if existing kinds were not left out.
    EXPECT_EQ(tl(mG1), 2);
    EXPECT_EQ(tl(mG2), 2);
    EXPECT_EQ(tl(mE), 0);
    EXPECT_EQ(tl(mOhne), 0);
    EXPECT_EQ(tl(dG), 0);
    EXPECT_EQ(tl(bG), 2);
    EXPECT_EQ(tl(cG), 0); // no grade right
    // no course kind: only the row without one
    dlg.cbxKursart->setCurrentIndex(-1);
    dlg.btnOKClick();
    EXPECT_EQ(tl(mOhne), 2);
    EXPECT_EQ(tl(mE), 0);
}

// The course kinds follow the selection as it is when the subject is chosen, not as it was when
// the dialog opened.
TEST_P(ZuweisungDb, CourseKindsOfTheSelectionAsItIsNow)
{
    const int anna = schueler(QStringLiteral("Anna"));
    const int ben = schueler(QStringLiteral("Ben"));
    leistung(aktAbschnitt(anna), mathe, {}, QStringLiteral("G"));
    leistung(aktAbschnitt(ben), mathe, {}, QStringLiteral("E"));
    QList<qint64> jetzt{anna};
    TGruppenKontext k = kontext({anna}, {anna, ben});
    // The callback reads the local list by reference, so the test can change the selection while
    // the dialog is open. The list is declared before the dialog and so outlives it.
    k.aktuelleAuswahl = [&jetzt] { return jetzt; };
    TFrm_TeilleistungsartenIndiv dlg(k);
    dlg.FormShow();
    dlg.cbxFach->setCurrentIndex(dlg.cbxFach->findData(mathe));
    dlg.FachGewaehlt();
    // Ben may be graded too, but he is not selected, so his E is not offered.
    ASSERT_EQ(dlg.cbxKursart->count(), 1);
    EXPECT_EQ(dlg.cbxKursart->itemData(0).toString(), QStringLiteral("G"));
    jetzt = {ben}; // the user marked another student
    dlg.FachGewaehlt();
    ASSERT_EQ(dlg.cbxKursart->count(), 1);
    EXPECT_EQ(dlg.cbxKursart->itemData(0).toString(), QStringLiteral("E"));
    jetzt.clear(); // nobody left: no course kinds
    dlg.FachGewaehlt();
    EXPECT_EQ(dlg.cbxKursart->count(), 0);
}

// Nothing stands in the way of Anna's row itself. Her count of 0 shows that a run with one failing
// student leaves no rows for the others either.
TEST_P(ZuweisungDb, FailingInsertTakesBackTheWholeRun)
{
    const int anna = schueler(QStringLiteral("Anna"));
    const int ben = schueler(QStringLiteral("Ben"));
    const int aM = leistung(aktAbschnitt(anna), mathe, {}, QStringLiteral("G"));
    const int bM = leistung(aktAbschnitt(ben), mathe, {}, QStringLiteral("G"));
    TFrm_TeilleistungsartenIndiv dlg(kontext({anna, ben}, {anna, ben}));
    QStringList meldungen;
    // This failure is reported through the context's callback and not through a message box, so it
    // is collected separately from texte.
    dlg.Kontext().meldungen = [&](const QString &, const QStringList &z) { meldungen << z; };
    dlg.FormShow();
    dlg.cbxFach->setCurrentIndex(dlg.cbxFach->findData(mathe));
    dlg.FachGewaehlt();
    dlg.cbxKursart->setCurrentIndex(dlg.cbxKursart->findData(QStringLiteral("G")));
    dlg.grdTeilleistung->selectRow(2);
    {
        // Makes writing a partial grade for Ben's row fail. The block limits the refusal to the
        // one click.
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerEinzelleistungen"),
                                       QStringLiteral("Leistung_ID"), bM);
        dlg.btnOKClick();
    }
    EXPECT_EQ(tl(aM), 0);
    EXPECT_EQ(tl(bM), 0);
    ASSERT_EQ(meldungen.size(), 1);
    // The report has to name the student whose row failed.
    EXPECT_TRUE(meldungen.first().contains(QStringLiteral("Ben"))) << meldungen.first().toStdString();
}

// The first run creates one row per permitted student, the second with another course kind changes
// these rows, so the count stays at 2.
TEST_P(ZuweisungDb, CourseKindAssignmentUpdatesInsteadOfDoubling)
{
    const int anna = schueler(QStringLiteral("Anna"));
    const int ben = schueler(QStringLiteral("Ben"));
    const int carl = schueler(QStringLiteral("Carl"));
    for (int s : {anna, ben, carl})
        leistung(aktAbschnitt(s), mathe, {});
    const int alt = abschnitt(anna, 1, QStringLiteral("07")); // another term stays untouched
    TFrm_GruppenZuweisung dlg(kontext({anna, ben, carl}, {anna, ben}));
    EXPECT_EQ(dlg.cbxKursart->currentIndex(), -1);
    // The course kind table holds only G and E after SetUp, so this third entry comes on top of
    // the table's rows.
    EXPECT_EQ(dlg.cbxKursart->itemData(2).toString(), QStringLiteral("FFU"));
    dlg.btnZuweisenClick();
    EXPECT_EQ(texte, QStringList({QStringLiteral("Kein Fach ausgewählt")}));
    dlg.cbxFach->setCurrentIndex(dlg.cbxFach->findData(mathe));
    dlg.btnZuweisenClick(); // nothing chosen: NULL
    auto zeilen = [&] {
        return anzahl(QStringLiteral("select count(*) from SchuelerZuweisungen where Fach_ID=?"), {mathe});
    };
    // Anna and Ben; Carl is selected but not permitted.
    EXPECT_EQ(zeilen(), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerZuweisungen where Kursart is null")), 2);
    dlg.cbxKursart->setCurrentIndex(1);
    dlg.btnZuweisenClick();
    EXPECT_EQ(zeilen(), 2);
    EXPECT_EQ(wert(QStringLiteral("select Kursart from SchuelerZuweisungen where Abschnitt_ID=?"),
                   {aktAbschnitt(ben)})
                  .toString(),
              QStringLiteral("E"));
    // Neither Carl's current term nor Anna's other term may get a row.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerZuweisungen where Abschnitt_ID in (?,?)"),
                     {aktAbschnitt(carl), alt}),
              0);
    // The bar is back at its start once the run is over.
    EXPECT_EQ(dlg.ProgressBar->value(), 0);

    // nobody with the grade right: nothing written, nothing said
    sql(QStringLiteral("delete from SchuelerZuweisungen"));
    texte.clear();
    TFrm_GruppenZuweisung keiner(kontext({anna, ben}, {}));
    keiner.cbxFach->setCurrentIndex(keiner.cbxFach->findData(mathe));
    keiner.btnZuweisenClick();
    EXPECT_EQ(zeilen(), 0);
    EXPECT_TRUE(texte.isEmpty());
}

// The windows of these group actions and the option dialogs, on the fixture school.
TEST_P(ZuweisungDb, Screenshots)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (mariadb())
        GTEST_SKIP() << "one picture is enough";
    const int anna = schueler(QStringLiteral("Anna"));
    leistung(aktAbschnitt(anna), mathe, {}, QStringLiteral("G"));
    leistung(aktAbschnitt(anna), deutsch, {}, QStringLiteral("E"));
    // Hides the fixture's counting function tl() within this test.
    TFrm_TeilleistungsartenIndiv tl(kontext({anna}, {anna}));
    tl.FormShow();
    tl.cbxFach->setCurrentIndex(tl.cbxFach->findData(mathe));
    tl.FachGewaehlt();
    tl.cbxKursart->setCurrentIndex(0);
    tl.grdTeilleistung->selectRow(1);
    tl.resize(420, 360);
    uitest::shootWindow(&tl, QStringLiteral("gruppen-teilleistungsarten-indiv"));
    TFrm_GruppenZuweisung zw(kontext({anna}, {anna}));
    zw.cbxFach->setCurrentIndex(1);
    zw.cbxKursart->setCurrentIndex(2);
    uitest::shootWindow(&zw, QStringLiteral("gruppen-zuweisung"));
    TFrm_NotenHolOptionen noten(sfGE);
    noten.rbKlausurnoten->setChecked(true);
    uitest::shootWindow(&noten, QStringLiteral("optionen-notenhol"));
    TFrm_GliederungDHolOptionen gl;
    uitest::shootWindow(&gl, QStringLiteral("optionen-gliederung-d"));
    TFrm_ABGeschlFaecherOptionen abg(sfBK, QStringLiteral("4"));
    abg.setMessageText(QStringLiteral("Abgeschlossene Fächer holen und dem aktuellen Abschnitt zuordnen?"));
    uitest::shootWindow(&abg, QStringLiteral("optionen-abgeschlossene-faecher"));
    TFrmBKAbschlussNotenAusTeilleistungen bk(&con(), QStringLiteral("SchuelerBKFaecher"), 0);
    bk.cbxNotenart->setCurrentIndex(2);
    bk.cbxTeilleistung->setCurrentIndex(1);
    uitest::shootWindow(&bk, QStringLiteral("optionen-bk-abschlussnoten"));
    TFrm_Bemerkungsart bem;
    uitest::shootWindow(&bem, QStringLiteral("optionen-bemerkungsart"));
    TFrmSelectFromCheckListbox liste;
    liste.setWindowTitle(QStringLiteral("Teilleistungsarten auswählen"));
    liste.Columns = 1;
    // Connection, query and field names have to be set before Fuellen, which builds the list from
    // them.
    liste.Connection = &con();
    liste.setSQLText(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen order by Sortierung"));
    liste.IDField = QStringLiteral("ID");
    liste.DisplayFields = QStringLiteral("Bezeichnung");
    ASSERT_TRUE(liste.Fuellen());
    ASSERT_EQ(liste.lstItems->count(), 3);
    liste.lstItems->item(0)->setCheckState(Qt::Checked);
    // The query sorts by Sortierung, so the first item is "Klausur"; with a single tick the result
    // is just its ID as text.
    EXPECT_EQ(liste.SelectedIDs(), QString::number(arten.at(0)));
    uitest::shootWindow(&liste, QStringLiteral("optionen-checkliste"));
}

// Only looks up the table of dialogs by action kind, hence a plain test without the database
// fixture.
TEST(ZuweisungsDialoge, RegisteredByKind)
{
    EXPECT_NE(GruppenDialog(TGruppenAktionsArt::gaTeilleistungsArtenIndivZuw), nullptr);
    EXPECT_NE(GruppenDialog(TGruppenAktionsArt::gaZuweisung), nullptr);
}

// Runs each parameterised test once per backend and puts the backend into the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ZuweisungDb,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
