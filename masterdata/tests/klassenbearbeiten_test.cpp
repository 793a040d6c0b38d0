// The class editor and the copy of class data to the students, on a real school database of
// either kind: statistics names, primary-school grade and letter, the regulation list's filter
// and refusals, the layout by school form, and the copy written all or nothing into the main
// sections of active students only, guarded by right 12.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/tableobjects/katalogklassen.h"
#include "editortestsupport.h"
#include "katalogtestsupport.h"
#include "masterdata/klassenbearbeiten.h"
#include "masterdata/klassendatenuebertragen.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulklasse.h"
#include "ui/datagrid.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

TEST(KlassenRegeln, StatisticsNameGradeAndLetter)
{
    // The name is trimmed, put in capitals and cut to six characters: "Jahrgang7a" becomes
    // "JAHRGA", while "5a-neu" has exactly six and stays whole.
    const std::pair<const char *, const char *> namen[] = {
        {"5a-neu", "5A-NEU"}, {"Jahrgang7a", "JAHRGA"}, {" 6b ", "6B"}, {"", ""}};
    for (const auto &[name, asd] : namen)
        EXPECT_EQ(KlasseASDAusName(QString::fromUtf8(name)), QString::fromUtf8(asd)) << name;
    // The first two characters are the grade and the rest is the letter. So "1E" is a grade
    // without a letter, although it ends in one.
    EXPECT_EQ(GSKlasseZerlegen(QStringLiteral("03B")), (QPair<QString, QString>{"03", "B"}));
    EXPECT_EQ(GSKlasseZerlegen(QStringLiteral("1E")), (QPair<QString, QString>{"1E", ""}));
    EXPECT_EQ(GSKlasseZusammensetzen(QStringLiteral("04"), QStringLiteral("B")), QStringLiteral("04B"));
    // Both parts are trimmed before they are joined, so padded values do not put blanks into the
    // name.
    EXPECT_EQ(GSKlasseZusammensetzen(QStringLiteral("JU "), QStringLiteral(" C")), QStringLiteral("JUC"));
    EXPECT_EQ(GSParallelitaeten().size(), 26);
}

TEST(KlassenRegeln, RegulationFilterNeedsBranchAndGradeLevel)
{
    // In each case either the filter or the message is empty: a missing branch or grade level
    // gives no filter but a reason. The hyphens in the patterns make a value match as a whole list
    // entry, so '%-05-%' finds "-05-06-" but not "-105-". The branch "***" additionally limits the
    // list to the school form passed in, here GY.
    struct Case
    {
        const char *sgl, *jg;
        const char *filter;
        const char *meldung;
    } cases[] = {
        {"", "05", "", "Keine Schulgliederung definiert"},
        {"A01", "", "", "Kein Jahrgang definiert"},
        {"A01", "05", "PO_SGL LIKE '%-A01-%' AND PO_Jahrgaenge LIKE '%-05-%'", ""},
        {"***", "05", "PO_Schulform='GY' and PO_SGL LIKE '%-***-%' AND PO_Jahrgaenge LIKE '%-05-%'", ""},
        {"A'1", "05", "PO_SGL LIKE '%-A''1-%' AND PO_Jahrgaenge LIKE '%-05-%'", ""}, // quoted, not pasted
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a message from an earlier one cannot make a later comparison
        // pass or fail.
        QString meldung;
        EXPECT_EQ(PruefOrdnungFilter(QString::fromUtf8(c.sgl), QString::fromUtf8(c.jg), QStringLiteral("GY"),
                                     &meldung),
                  QString::fromUtf8(c.filter));
        EXPECT_EQ(meldung, QString::fromUtf8(c.meldung));
    }
}

TEST(KlassenRegeln, LayoutBySchoolForm)
{
    // The second column matters for the summer term: GY has it with 2 but not with 1, while BF
    // does not have it even with 2. BF also has its own title for the branch and no regulation.
    struct Case
    {
        TSchulForm sf;
        int anzJgs;
        bool klassenart, fachklasse, pruefOrdnung, gs, sommerSem;
        const char *gliederung;
    } cases[] = {
        {sfGY, 1, true, false, true, false, false, "Schulgliederung"},
        {sfGY, 2, true, false, true, false, true, "Schulgliederung"},
        {sfWB, 2, false, false, true, false, true, "Schulgliederung"},
        {sfBK, 1, false, true, true, false, false, "Schulgliederung"},
        {sfSB, 1, false, true, true, false, false, "Schulgliederung"},
        {sfBF, 2, false, false, false, false, false, "Lehrgang"},
        {sfG, 1, true, false, true, true, false, "Schulgliederung"},
    };
    for (const Case &c : cases) {
        const TKlassenLayout l = KlassenLayout(c.sf, c.anzJgs);
        // The school form is printed as a number on failure to show which row of the table broke.
        EXPECT_EQ(l.klassenart, c.klassenart) << int(c.sf);
        EXPECT_EQ(l.fachklasse, c.fachklasse) << int(c.sf);
        EXPECT_EQ(l.pruefOrdnung, c.pruefOrdnung) << int(c.sf);
        EXPECT_EQ(l.gsAuswahl, c.gs) << int(c.sf);
        EXPECT_EQ(l.sommerSem, c.sommerSem) << int(c.sf);
        EXPECT_EQ(l.gliederungTitel, QString::fromUtf8(c.gliederung));
    }
    // Primary school has a title of its own because its statistics name is edited as grade and
    // letter.
    EXPECT_EQ(KlassenLayout(sfG, 1).statistikTitel, QStringLiteral("Jahrg./Parallelität"));
    EXPECT_EQ(KlassenLayout(sfG, 1).ankreuzText,
              QStringLiteral("In dieser Klasse werden Ankreuzzeugnisse verwendet"));
    EXPECT_FALSE(KlassenLayout(sfBF, 1).tso);
}

TEST(KlassenRegeln, AssignmentsInTheirOrderTextsOnlyWhenFilled)
{
    // The empty string and the null value are there to be left out: they must not overwrite what a
    // student's section holds.
    const QVariantMap klasse{{"PruefOrdnung", "APO-SI"},
                             {"ASDSchulformNr", ""},
                             {"Fachklasse_ID", QVariant()},
                             {"OrgFormKrz", "G"},
                             {"Klassenart", "RK"}};
    // A QSet has no defined order, so the order checked below can only come from
    // KlassenDatenZuweisungen itself.
    const QSet<int> alle{kdoFolgeklasse,  kdoKlassenart, kdoGliederung,
                         kdoPruefOrdnung, kdoOrgForm,    kdoFachklasse};
    QStringList spalten;
    for (const TKlassenZuweisung &z : KlassenDatenZuweisungen(klasse, alle, 12))
        spalten << z.spalte;
    // Six items were asked for and four remain: the branch is read from the empty ASDSchulformNr
    // and Fachklasse_ID is null. The follow-up class comes from the third argument, the ID 12, not
    // from the map.
    EXPECT_EQ(spalten, (QStringList{"PruefOrdnung", "OrgFormKrz", "Klassenart", "Folgeklasse_ID"}));
    // The follow-up class only when FKlasse names a class of the term.
    spalten.clear();
    for (const TKlassenZuweisung &z : KlassenDatenZuweisungen(klasse, {kdoFolgeklasse}, QVariant()))
        spalten << z.spalte;
    EXPECT_TRUE(spalten.isEmpty());
    QList<int> nummern;
    // These numbers return in the selection dialog as check box names, such as chbx40. The two
    // lists differ in 30, offered here only for GY, and 70, offered only for BK.
    for (const TKlassenDatenAngebot &a : KlassenDatenAngebote(sfBK, false))
        nummern << a.nummer;
    EXPECT_EQ(nummern, (QList<int>{25, 40, 50, 60, 70}));
    nummern.clear();
    for (const TKlassenDatenAngebot &a : KlassenDatenAngebote(sfGY, true))
        nummern << a.nummer;
    EXPECT_EQ(nummern, (QList<int>{25, 30, 40, 50, 60}));
}

// Adds to KatalogTest what the class editor needs around it: rights taken from a list, an
// automatic answer to the selection dialog and a small school. A test calls schule() first, then
// zeigen() if it needs the window.
class KlassenBearbeitenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // The base SetUp may have returned early without a database, which does not stop this
        // function.
        if (IsSkipped() || HasFatalFailure())
            return;
        rest::CreateDM_REST();
        // The list is looked up at each call, so a test can change rechte halfway and the next
        // check sees it.
        MasterdataHooks().darf = [this](int recht) { return rechte.contains(recht); };
        // Stands in for the user at the selection dialog: notes its title and check boxes, unticks
        // those named in abwaehlen and accepts. Other dialogs get an empty QVariant.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_KlassenDatenAuswahl *>(r.dialog)) {
                auswahlTitel = d->windowTitle();
                // The names are appended, so after several dialogs in one test the list holds the
                // boxes of all of them.
                for (QCheckBox *b : d->findChildren<QCheckBox *>())
                    angeboten << b->objectName();
                // The boxes have to be unticked before done(), so that the accepted dialog already
                // carries the changed choice.
                for (const QString &n : std::as_const(abwaehlen))
                    if (auto *b = d->findChild<QCheckBox *>(n))
                        b->setChecked(false);
                d->done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        // The window works on the class object and its query, which the base class destroys, so it
        // has to go first.
        editor.reset();
        // The answerer and the hooks hold lambdas that capture this fixture or a test's local
        // variables; they must not outlive them.
        ui::setModalAnswerer({});
        MasterdataHooks() = {};
        KatalogTest::TearDown();
        rest::FreeDM_REST();
    }
    // The school of a form in term sja with classes 5a (follow-up 6a) and 6a, and the students:
    // 1 active with a main and a second section, 2 active, 3 external (status 6).
    void schule(const QString &sf)
    {
        sja = eigeneSchule(sf);
        // The follow-up class is stored by name: '6a' leads to ID 2 for class 1, while 'ZZ' of
        // class 2 names no class. The NULL columns of class 2 leave it with nothing to copy.
        exec(QStringLiteral(
                 "insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse, ASDKlasse, FKlasse, "
                 "PruefOrdnung, ASDSchulformNr, OrgFormKrz, Klassenart, Sichtbar, Sortierung) values "
                 "(1, ?, '5a', '05A', '6a', 'APO-SI', 'A01', 'G', 'RK', '+', 1), "
                 "(2, ?, '6a', '06A', 'ZZ', NULL, NULL, NULL, NULL, '+', 2)"),
             {sja, sja});
        for (int s : {1, 2, 3})
            exec(QStringLiteral("insert into Schueler (ID, Name, Status) values (?, 'S', ?)"),
                 {s, s == 3 ? 6 : 2});
        // Section ID, student ID and WechselNr; 0 marks the main section of the term. Sections 11
        // and 12 belong to the same student and differ only in that number.
        const int abschnitte[][3] = {{11, 1, 0}, {12, 1, 1}, {21, 2, 0}, {31, 3, 0}};
        // Every section starts in class 1 with only the regulation 'ALT' filled, so an untouched
        // one reads "ALT||||" in abschnitt().
        for (const auto &a : abschnitte)
            exec(QStringLiteral(
                     "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                     "Klassen_ID, WechselNr, PruefOrdnung) values (?, ?, ?, 1, ?, 'ALT')"),
                 {a[0], a[1], sja, a[2]});
    }
    // Joins the five columns that a copy can change, with null as empty text, e.g.
    // "APO-SI|A01|G|RK|2". A missing row gives an empty string without bars, so it matches none of
    // the expected values.
    QString abschnitt(int id)
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select PruefOrdnung, ASDSchulgliederung, OrgFormKrz, Klassenart, Folgeklasse_ID "
                           "from SchuelerLernabschnittsdaten where ID=?"),
            rs, {id});
        QStringList w;
        for (const QVariant &v : rs.rows.value(0))
            w << v.toString();
        return w.join(QLatin1Char('|'));
    }
    TSchulKlasse *klassenObjekt()
    {
        Definition d;
        d.name = QStringLiteral("Versetzungstabelle");
        d.tabelle = QStringLiteral("Klassen");
        d.sortierFelder = {QStringLiteral("Sortierung;Benutzerdefiniert"),
                           QStringLiteral("Klasse;Interne Bezeichnung")};
        d.required = QStringLiteral("Klasse");
        // The global name is what KlassenObjekt() returns afterwards; aufKlasse() and the tests
        // reach the same object through it.
        TSchulKlasse *k = objekt<TSchulKlasse>(d, QStringLiteral("KlassenObjekt"));
        // EXPECT instead of ASSERT, because gtest's fatal assertions can only stand in functions
        // returning void.
        EXPECT_TRUE(k->Lese_Alle_Daten());
        EXPECT_TRUE(KatalogObjektEinrichten(QStringLiteral("TSchulKlasse"), *k));
        return k;
    }
    // Needs schule() first. The list is set before FormShow(), which is called directly in place
    // of a real show event.
    TFrm_KlassenBearbeiten *zeigen()
    {
        TSchulKlasse *k = klassenObjekt();
        editor = std::make_unique<TFrm_KlassenBearbeiten>();
        editor->setListe(k);
        editor->resize(1100, 600);
        editor->FormShow();
        return editor.get();
    }
    // Moves the current row of the dataset that the window is bound to, as a click in the list
    // would; false if there is no such ID.
    bool aufKlasse(int id) { return KlassenObjekt()->Datenquelle()->locate(QStringLiteral("ID"), id); }

    int sja = 0;
    // Right 12 guards the copy to the students. Tests that withdraw it leave 62 in place, so the
    // refusal comes from the missing 12 alone.
    QList<int> rechte{12, 62};
    // The first list is input for the dialog's answer, the second records what the dialog showed.
    QStringList abwaehlen, angeboten;
    QString auswahlTitel;
    std::unique_ptr<TFrm_KlassenBearbeiten> editor;
    QTemporaryDir dir;
};

TEST_P(KlassenBearbeitenTest, CopyWritesOnlyActiveStudentsMainSections)
{
    schule(QStringLiteral("GY"));
    TKlassenDatenUebertragung u(conn());
    ASSERT_TRUE(u.Uebertragen(1, {kdoFolgeklasse, kdoGliederung, kdoPruefOrdnung, kdoOrgForm, kdoKlassenart}))
        << u.Fehler().toStdString();
    // The count is of sections written: 11 and 21, the main sections of the two active students.
    EXPECT_EQ(u.Geaendert(), 2);
    // The trailing 2 is the ID of class 6a, found through the name in FKlasse.
    for (int id : {11, 21})
        EXPECT_EQ(abschnitt(id), QStringLiteral("APO-SI|A01|G|RK|2")) << id;
    // The second section of a term and the external student's section stay as they were.
    for (int id : {12, 31})
        EXPECT_EQ(abschnitt(id), QStringLiteral("ALT||||")) << id;
}

TEST_P(KlassenBearbeitenTest, FollowUpNamingNoClassChangesNothing)
{
    schule(QStringLiteral("GY"));
    // Puts an active student's main section into class 6a. Without it no section would qualify,
    // and a count of 0 would prove nothing.
    exec(QStringLiteral("update SchuelerLernabschnittsdaten set Klassen_ID=2 where ID=21"));
    TKlassenDatenUebertragung u(conn());
    // Class 6a names "ZZ", which is no class of the term; it has nothing else to copy.
    ASSERT_TRUE(u.Uebertragen(2, {kdoFolgeklasse, kdoGliederung, kdoPruefOrdnung}));
    // Having nothing to write counts as success, not as an error.
    EXPECT_EQ(u.Geaendert(), 0);
    EXPECT_EQ(abschnitt(21), QStringLiteral("ALT||||"));
}

TEST_P(KlassenBearbeitenTest, CopyNeedsRight12AndIsRolledBackAsAWhole)
{
    schule(QStringLiteral("GY"));
    TKlassenDatenUebertragung u(conn());
    // The rights are checked when the copy runs, not when the object is made, so the same object
    // serves both halves of the test.
    rechte = {62};
    EXPECT_FALSE(u.Uebertragen(1, {kdoPruefOrdnung}));
    EXPECT_FALSE(u.Fehler().isEmpty());
    EXPECT_EQ(abschnitt(11), QStringLiteral("ALT||||"));

    rechte = {12};
    // The second student's section refuses the change: the first keeps its old value too.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_sperre before update on SchuelerLernabschnittsdaten for each row "
            "begin if new.ID = 21 then signal sqlstate '45000' set message_text='gesperrt'; end if; "
            "end"));
    else
        exec(QStringLiteral(
            "create trigger test_sperre before update on SchuelerLernabschnittsdaten when new.ID = 21 "
            "begin select raise(abort, 'gesperrt'); end"));
    // The trigger lets section 11 through and refuses 21, so if 11 is written first, only a
    // rollback can bring back its old value.
    EXPECT_FALSE(u.Uebertragen(1, {kdoPruefOrdnung, kdoOrgForm}));
    EXPECT_TRUE(u.Fehler().contains(QStringLiteral("gesperrt"))) << u.Fehler().toStdString();
    // The database is shared and SetUp does not drop this trigger, so it would disturb the tests
    // that follow.
    exec(QStringLiteral("drop trigger test_sperre"));
    for (int id : {11, 21})
        EXPECT_EQ(abschnitt(id), QStringLiteral("ALT||||")) << id;
}

TEST_P(KlassenBearbeitenTest, WindowCopyOffersOptionsAsksAndWrites)
{
    schule(QStringLiteral("GY"));
    TFrm_KlassenBearbeiten *w = zeigen();
    ASSERT_TRUE(aufKlasse(1));
    // isVisibleTo() asks whether the button would be visible if the window were, so the check does
    // not depend on the window being on screen.
    EXPECT_TRUE(w->btnUpdateSchuelerdaten->isVisibleTo(w));
    // The box for the branch; its column must stay empty in the result below.
    abwaehlen = {QStringLiteral("chbx40")};
    // the student list and card are read again once sections changed, not on a refusal
    int gelesen = 0;
    MasterdataHooks().schuelerListeNeuLesen = [&] { ++gelesen; };
    // Refuses the confirmation. The dialog itself is accepted by the answerer, so this answer
    // alone stops the copy.
    antworten = {util::mrNo};
    EXPECT_FALSE(w->DatenAufSchuelerUebetragen());
    EXPECT_EQ(abschnitt(11), QStringLiteral("ALT||||"));
    EXPECT_EQ(gelesen, 0);
    antworten = {util::mrYes};
    ASSERT_TRUE(w->DatenAufSchuelerUebetragen());
    EXPECT_EQ(gelesen, 1);
    EXPECT_EQ(auswahlTitel, QStringLiteral("Angaben von Klassen \"5a\" auf Schüler übertragen"));
    EXPECT_TRUE(angeboten.contains(QStringLiteral("chbx30")));
    // The number 70 belongs to the list for BK, and this school is a GY.
    EXPECT_FALSE(angeboten.contains(QStringLiteral("chbx70")));
    // Klassenart is offered but not preset; Gliederung was unticked.
    EXPECT_EQ(abschnitt(11), QStringLiteral("APO-SI||G||2"));
    EXPECT_TRUE(meldungen.back().text.contains(QStringLiteral("überschrieben")));
    // Without right 12 the button is hidden and the action refused.
    rechte = {62};
    // The button's visibility is set again in FormShow(), so a changed right shows only after this
    // call.
    w->FormShow();
    EXPECT_FALSE(w->btnUpdateSchuelerdaten->isVisibleTo(w));
    // The action checks the right itself and does not rely on the button being hidden.
    EXPECT_FALSE(w->DatenAufSchuelerUebetragen());
}

TEST_P(KlassenBearbeitenTest, ClassTeachersFollowTheCurrentClass)
{
    schule(QStringLiteral("GY"));
    exec(QStringLiteral(
        "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values (1, 'MU', 'Muster', 'Max'), "
        "(2, 'AB', 'Abel', 'Anna')"));
    // Each class gets the teacher with its own ID, so the teacher's ID shown can be compared
    // directly with the class ID.
    exec(QStringLiteral(
        "insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1), (2, 2, 1)"));
    TFrm_KlassenBearbeiten *w = zeigen();
    // Gives -1 unless exactly one teacher is listed, so rows left over from another class fail the
    // test as well.
    const auto lehrer = [w] {
        db::Dataset *d = w->grdLehrer->dataset();
        return d && d->recordCount() == 1 ? d->fieldByName(QStringLiteral("Lehrer_ID"))->value().toInt() : -1;
    };
    // The first class is shown with its teacher at once, the other after the row changes.
    ASSERT_EQ(wert(QStringLiteral("select count(*) from KlassenLehrer")).toInt(), 2);
    // Compared with whichever class is current after opening, so the test assumes no particular
    // first row.
    EXPECT_EQ(lehrer(), KlassenObjekt()->Datenquelle()->fieldByName(QStringLiteral("ID"))->value().toInt());
    ASSERT_TRUE(aufKlasse(2));
    EXPECT_EQ(lehrer(), 2);
    ASSERT_TRUE(aufKlasse(1));
    EXPECT_EQ(lehrer(), 1);
}

// The class teachers' names stand whole in their column ("Schmidt, Car..." had been cut off at the
// grid's default width).
TEST_P(KlassenBearbeitenTest, ClassTeachersNamesStandWhole)
{
    schule(QStringLiteral("GY"));
    exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values (1, 'SM', "
                        "'Schäfer-Müllenbach', 'Stefanie Alexandra')"));
    exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1)"));
    TFrm_KlassenBearbeiten *w = zeigen();
    db::Dataset *d = w->grdLehrer->dataset();
    ASSERT_TRUE(d && d->recordCount() == 1);
    // The field holds the teacher's ID but the column shows the name; the field index serves as
    // the column number.
    const int spalte = d->fieldIndex(QStringLiteral("Lehrer_ID"));
    ASSERT_GE(spalte, 0);
    // Measured in the grid's own font, so the check holds whatever font the machine has. The width
    // must exceed the text, not merely equal it.
    EXPECT_GT(w->grdLehrer->columnWidth(spalte), w->grdLehrer->fontMetrics().horizontalAdvance(QStringLiteral(
                                                     "Schäfer-Müllenbach, Stefanie Alexandra")));
}

TEST_P(KlassenBearbeitenTest, NewClassGetsItsStatisticsNameAndUnknownFollowUpIsRefused)
{
    schule(QStringLiteral("GY"));
    TFrm_KlassenBearbeiten *w = zeigen();
    db::Query *q = KlassenObjekt()->Datenquelle();
    ASSERT_TRUE(q->append());
    w->edKurzform->setText(QStringLiteral("5a-neu"));
    // setText() does not emit editingFinished, so the signal is sent by hand as if the user had
    // left the field.
    emit w->edKurzform->editingFinished();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ASDKlasse"))->asString(), QStringLiteral("5A-NEU"));
    // Discards the appended row, so that moving to class 1 does not meet an unfinished record.
    q->cancel();
    ASSERT_TRUE(aufKlasse(1));
    // "9z" is no class of the term and is refused with a message; "6a" exists and is accepted
    // below.
    EXPECT_FALSE(w->lcbxFKlasseNotInList(QStringLiteral("9z")));
    EXPECT_EQ(meldungen.back().text, QStringLiteral("Falscher Eintrag"));
    EXPECT_TRUE(w->lcbxFKlasseNotInList(QStringLiteral("6a")));
}

TEST_P(KlassenBearbeitenTest, RegulationListNeedsGradeLevel)
{
    schule(QStringLiteral("GY"));
    TFrm_KlassenBearbeiten *w = zeigen();
    rest::DM_REST->mtblPruefOrdnungen->open();
    ASSERT_TRUE(aufKlasse(1));
    // Class 1 has the branch A01 but schule() sets no grade level, so the second of the two checks
    // in PruefOrdnungFilter gives the message.
    EXPECT_FALSE(w->lcbxPruefOrdnungDropDown());
    EXPECT_EQ(meldungen.back().text, QStringLiteral("Kein Jahrgang definiert"));
}

TEST_P(KlassenBearbeitenTest, PrimarySchoolGradeAndLetter)
{
    schule(QStringLiteral("G"));
    // Changed before zeigen(), since the class object reads its rows there.
    exec(QStringLiteral("update Klassen set ASDKlasse='03B' where ID=1"));
    TFrm_KlassenBearbeiten *w = zeigen();
    ASSERT_TRUE(aufKlasse(1));
    EXPECT_TRUE(w->cbxGS_Jahrg->isVisibleTo(w));
    // A primary school edits the statistics name through the two lists, so the plain field is
    // hidden.
    EXPECT_FALSE(w->edASDKlasse->isVisibleTo(w));
    EXPECT_EQ(w->cbxGS_Jahrg->currentText(), QStringLiteral("03"));
    EXPECT_EQ(w->cbxGS_Parall->currentText(), QStringLiteral("B"));
    w->cbxGS_Jahrg->setCurrentIndex(w->cbxGS_Jahrg->findText(QStringLiteral("04")));
    // Setting the index in code does not close a popup, so the handler is called directly.
    w->cbxGS_JahrgCloseUp();
    db::Query *q = KlassenObjekt()->Datenquelle();
    EXPECT_EQ(q->state(), db::DatasetState::Edit);
    // Only the grade was chosen; the letter B is kept, and "04" and "B" are joined again. So far
    // the change is only in the dataset being edited.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ASDKlasse"))->asString(), QStringLiteral("04B"));
    // Closing posts the pending edit, which is why the database is asked only afterwards.
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(wert(QStringLiteral("select ASDKlasse from Klassen where ID=1")).toString(),
              QStringLiteral("04B"));
    EXPECT_EQ(w->chbxAnkreuz->text(), QStringLiteral("In dieser Klasse werden Ankreuzzeugnisse verwendet"));
}

TEST_P(KlassenBearbeitenTest, ExportReadBack)
{
    if (!editortest::openpyxlDa())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    schule(QStringLiteral("GY"));
    TFrm_KlassenBearbeiten *w = zeigen();
    // With no row selected, the export is expected to hold the heading and both classes, three
    // lines in all.
    w->grdList->clearSelection();
    const QStringList zeilen = editortest::exportLesen(*w, dir.filePath(QStringLiteral("klassen.xlsx")));
    ASSERT_EQ(zeilen.size(), 3) << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(zeilen.at(0).startsWith(QStringLiteral("Interne Bez.|")));
    EXPECT_TRUE(zeilen.at(1).startsWith(QStringLiteral("5a|"))) << zeilen.at(1).toStdString();
    // The bars on both sides make this match a whole cell, here the follow-up class of 5a.
    EXPECT_TRUE(zeilen.at(1).contains(QStringLiteral("|6a|")));
    EXPECT_TRUE(zeilen.at(2).startsWith(QStringLiteral("6a|")));
}

// Applies to the TEST_P tests of this fixture; the KlassenRegeln tests need no database and run
// once.
KATALOG_BACKENDS(KlassenBearbeitenTest);

} // namespace
