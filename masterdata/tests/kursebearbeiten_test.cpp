// The course editor on a real school database of either kind: the filter by section and grade
// level, the calculated columns, a new course through the navigator, deleting with the choice of
// what goes, grade levels and continuation kind of marked courses, copy and paste between
// sections, and a read-only course list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "katalogtestsupport.h"
#include "masterdata/kurs.h"
#include "masterdata/kursdialoge.h"
#include "masterdata/kursebearbeiten.h"
#include "masterdata/kurseregeln.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

using katalogtest::KatalogTest;

// Three plain tests call the rule functions and two of the dialogs without a database; the
// parameterised tests drive a TFrm_Kurse that works on a TKurs, which in turn works on m_query.
// The fixture empties and refills the tables, then a test inserts courses with kurs(), opens the
// editor with zeigen() and acts on it. Results are read in two ways: gezeigt() walks the editor's
// own query, zeilen() and anzahl() ask the tables. Dialogs are answered by a lambda handed to
// ui::setModalAnswerer, message boxes through the lists antworten and meldungen. Editor, course
// object and query must be released in that order.
TEST(KurseRegeln, FilterArgumentSortOrdersAndCaptions)
{
    // Grade level 0 stands for no filter and gives "$" whatever the flag says. With a grade level
    // the flag puts "$" in front, so 5 becomes "5" or "$5".
    struct Fall
    {
        qint64 jg;
        bool ohne;
        const char *arg;
    } faelle[] = {{0, false, "$"}, {0, true, "$"}, {5, false, "5"}, {5, true, "$5"}};
    for (const Fall &f : faelle)
        EXPECT_EQ(KurseJahrgangArgument(f.jg, f.ohne), QLatin1String(f.arg)) << f.jg << f.ohne;
    // The loop runs over the whole list, so an added sort order is expected to refuse renumbering
    // unless it sits at index 1.
    for (int i = 0; i < KurseSortierungen().size(); ++i)
        EXPECT_EQ(KurseNeuSortierenFrei(i), i == 1) << i;
    EXPECT_EQ(KurseTitel(sfG), QStringLiteral("LernGruppen/Kurse bearbeiten"));
    EXPECT_EQ(NeuerKursTitel(sfG), QStringLiteral("Neue Lerngruppe anlegen"));
    EXPECT_EQ(NeuerKursBezeichnung(sfG), QStringLiteral("Lerngruppe"));
    EXPECT_EQ(NeuerKursTitel(sfGY), QStringLiteral("Neuen Kurs anlegen"));
    // The count decides the wording: with 2 courses the name passed in is ignored, with 1 it
    // appears in quotes.
    EXPECT_EQ(KursJahrgaengeTitel(2, "M-GK1"), QStringLiteral("Jahrgänge für ausgewählte Kurse"));
    EXPECT_EQ(KursJahrgaengeTitel(1, "M-GK1"), QStringLiteral("Jahrgänge für Kurs \"M-GK1\""));
    // A single grade level is used when the list is empty, a stored list is taken as it is, and
    // with neither nothing is preselected.
    EXPECT_EQ(KursJahrgaengePreselect("", 6), QStringLiteral("6"));
    EXPECT_EQ(KursJahrgaengePreselect("5,6", 0), QStringLiteral("5,6"));
    EXPECT_EQ(KursJahrgaengePreselect("", 0), QString());
    // The flags are joined with "or", so a single permission left on in read-only mode fails the
    // check.
    const TKurseFreigaben lesen = KurseFreigaben(true);
    EXPECT_FALSE(lesen.kopieren || lesen.loeschen || lesen.jahrgaenge || lesen.bearbeiten);
    // The ID comes back through the reference. "12a" must fail as a whole instead of being read as
    // 12.
    qint64 id = 0;
    EXPECT_TRUE(KurseAbschnittGueltig("12", id));
    EXPECT_EQ(id, 12);
    EXPECT_FALSE(KurseAbschnittGueltig("", id));
    EXPECT_FALSE(KurseAbschnittGueltig("12a", id));
}

TEST(KurseRegeln, SeveralGradeLevelsShowOnlyVisibleOnesInListOrder)
{
    const QList<QPair<qint64, QString>> sichtbar{{5, "EF"}, {6, "Q1"}};
    // The leading and trailing commas give no empty entries, and the stored order counts, not the
    // order of the visible list: 6 stands before 5, so Q1 comes before EF.
    EXPECT_EQ(KursAlleJahrgaenge(",6,7,5,", 0, sichtbar), QStringLiteral("Q1,EF")); // 7 is hidden
    // A set single grade level gives an empty text even when the list is filled; the text is meant
    // for courses without one.
    EXPECT_EQ(KursAlleJahrgaenge("6", 6, sichtbar), QString());
    EXPECT_EQ(KursAlleJahrgaenge("", 5, sichtbar), QString());
    // A list whose grade levels are all hidden ends up empty.
    EXPECT_EQ(KursAlleJahrgaenge("7", 0, sichtbar), QString());
}

TEST(KurseRegeln, DeleteDialogTickRules)
{
    // LoeschArt() adds up the ticks: 1 for the course, 2 for the link, 4 for the subject rows. The
    // start value 3 is course plus link, and 6 below is subject rows plus link.
    TFrm_KurseLoeschen dlg;
    // start: the course and the link ticked, the link fixed
    EXPECT_EQ(dlg.LoeschArt(), 3);
    EXPECT_FALSE(dlg.chbZuordnung->isEnabled());
    dlg.chbKurs->click(); // unticking the course frees the link
    EXPECT_EQ(dlg.LoeschArt(), 2);
    EXPECT_TRUE(dlg.chbZuordnung->isEnabled());
    dlg.chbZuordnung->click();
    EXPECT_EQ(dlg.LoeschArt(), 0);
    dlg.chbFach->click(); // the subject rows tick and fix the link
    EXPECT_EQ(dlg.LoeschArt(), 6);
    EXPECT_FALSE(dlg.chbZuordnung->isEnabled());
    dlg.chbFach->click(); // unticked again with the course unticked: the link is free
    EXPECT_EQ(dlg.LoeschArt(), 2);
    EXPECT_TRUE(dlg.chbZuordnung->isEnabled());
    // The link is still ticked from before, so ticking the course gives 3 again. The two clicks
    // that follow go through 7 and back to 3.
    dlg.chbKurs->click();
    dlg.chbFach->click();
    dlg.chbFach->click(); // the course still ticked: the link stays fixed
    EXPECT_EQ(dlg.LoeschArt(), 3);
    EXPECT_FALSE(dlg.chbZuordnung->isEnabled());

    // Without a choice the kind is a null character and OK stays disabled, so the dialog cannot be
    // confirmed empty. The second button stands for 'D'.
    TFrm_Fortschreibungsart art;
    EXPECT_FALSE(art.btnOK->isEnabled());
    EXPECT_TRUE(art.Fortschreibungsart().isNull());
    art.rbArten.at(1)->click();
    EXPECT_TRUE(art.btnOK->isEnabled());
    EXPECT_EQ(art.Fortschreibungsart(), QLatin1Char('D'));
}

// Gives each test two sections, two visible grade levels and one hidden, two subjects, two
// teachers and two course kinds, but no courses; a test adds those before it opens the editor.
class KurseEditorTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base class returns from that function alone, so it has to
        // be asked for here. Otherwise the statements below would run without a usable database.
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests insert fixed IDs and count whole tables, so a row already there would clash
        // with them or be counted too.
        for (const char *t : {"Kurse", "KursLehrer", "KursKombinationen", "SchuelerLeistungsdaten",
                              "K_Schule", "EigeneSchule_KursartAllg"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        sja = eigeneSchule(QStringLiteral("GY"), 2026, 1);
        // The database assigns this ID, so it is read back by year and section number. sja2 is the
        // other section for the filter and paste tests.
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2026, 2)"));
        sja2 = wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=2026 and Abschnitt=2"))
                   .toInt();
        jahrgaenge({{5, "EF"}, {6, "Q1"}, {7, "Q2"}});
        // Hidden grade level 7 is what the calculated column must leave out and the new course
        // dialog must not offer.
        exec(QStringLiteral("update EigeneSchule_Jahrgaenge set Sichtbar='-' where ID=7"));
        exec(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar) values (1, 'D', "
            "'Deutsch', '+'), (2, 'M', 'Mathematik', '+')"));
        exec(QStringLiteral(
            "insert into K_Lehrer (ID, Kuerzel, Nachname, Sichtbar) values (8, 'MUE', 'Müller', "
            "'+'), (9, 'SCH', 'Schmidt', '+')"));
        exec(QStringLiteral(
            "insert into EigeneSchule_KursartAllg (ID, KursartAllg, Bezeichnung) values (1, 'GK', "
            "'Grundkurs'), (2, 'LK', 'Leistungskurs')"));
        m_query = std::make_unique<TDMQuery>(&conn());
        m_query->setSql(QStringLiteral("select * from Kurse"));
        m_query->setUpdateTable(QStringLiteral("Kurse"));
        m_kurs = std::make_unique<TKurs>(m_query.get());
        m_kurs->Name = QStringLiteral("Kurse");
        m_kurs->setTabellenname(QStringLiteral("Kurse"));
        // Each entry holds the sort columns before the semicolon and the captions after it. The
        // section comes first without a caption of its own. The position matters: Sortieren() and
        // KurseNeuSortierenFrei() take it as index, and index 1 is the one that allows
        // renumbering.
        m_kurs->SortierFelder() = {
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,KurzBez;Jahrgang,Kurs-Bezeichnung"),
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,Sortierung;Jahrgang,Sortierung"),
            QStringLiteral(
                "Schuljahresabschnitts_ID,Jahrgaenge,KurzBez,ASDJahrgang;Jahrgänge,Kurs-Bezeichnung"),
            QStringLiteral(
                "Schuljahresabschnitts_ID,Jahrgaenge,Sortierung,ASDJahrgang;Jahrgänge,Sortierung")};
        m_kurs->RequiredFields = QStringLiteral("KurzBez");
        m_kurs->IDFeld = QStringLiteral("ID");
    }
    // The answerer goes first because its lambda refers to local variables of a test that has
    // already ended. FormClose() still works with the course object, so editor, course object and
    // query go in that order. A test may have released the editor itself, hence the check.
    void TearDown() override
    {
        ui::setModalAnswerer({});
        if (editor)
            editor->FormClose();
        editor.reset();
        m_kurs.reset();
        m_query.reset();
        KatalogTest::TearDown();
    }
    // Inserts a course with subject 2, kind GK, 3 hours and continuation kind K; the ID also
    // serves as Sortierung. An empty list is stored as NULL, as are a grade level or teacher
    // passed as {}. ASDJahrgang is not filled.
    void kurs(int id, int abschnitt, QVariant jg, const QString &jahrgaenge, const QString &name,
              QVariant lehrer = {})
    {
        exec(QStringLiteral(
                 "insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID, Jahrgang_ID, Jahrgaenge, "
                 "Fach_ID, KursartAllg, Lehrer_ID, WochenStd, Sortierung, Fortschreibungsart) values (?, "
                 "?, ?, ?, ?, 2, 'GK', ?, 3, ?, 'K')"),
             {id, name, abschnitt, jg, jahrgaenge.isEmpty() ? QVariant() : QVariant(jahrgaenge), lehrer, id});
    }
    // The list must be set before FormShow(), which fills the form from it. Courses have to be in
    // the table by then, or a test must call Neuladen().
    void zeigen()
    {
        editor = std::make_unique<TFrm_Kurse>();
        editor->setListe(m_kurs.get());
        editor->FormShow();
    }
    // Runs the query that feeds the grid to its end, so the current row is lost; a test that needs
    // a certain course must locate it again afterwards. The values are sorted, so this says
    // nothing about the order on screen.
    QStringList gezeigt(const char *feld = "KurzBez")
    {
        QStringList out;
        db::Query *q = m_query.get();
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QLatin1String(feld))->asString();
        out.sort();
        return out;
    }
    // Turns each row into one text such as "11|NULL", which keeps a database null apart from an
    // empty string. Needs an "order by" in the statement when several rows are compared.
    QStringList zeilen(const QString &sql)
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs)) << conn().lastErrorText().toStdString();
        QStringList out;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QStringList teile;
            for (const QVariant &v : r)
                teile << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << teile.join(QLatin1Char('|'));
        }
        return out;
    }
    // Drops earlier marks, then selects the rows whose ID is wanted. The row number in the query
    // is used as the row number in the grid, so both must show the same records in the same order.
    void markieren(const QList<qint64> &ids)
    {
        editor->grdKurse->clearSelection();
        const int idSpalte = m_query->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < m_query->recordCount(); ++r)
            if (ids.contains(m_query->rowValue(r, idSpalte).toLongLong()))
                editor->grdKurse->selectRow(r);
    }
    // The messages so far, oldest first; last() is therefore the newest one.
    QStringList texte()
    {
        QStringList t;
        for (const auto &m : meldungen)
            t << m.text;
        return t;
    }

    int sja = 0, sja2 = 0;
    // Members are destroyed in reverse order, so even without TearDown() the editor would go
    // before the course object and that before the query.
    std::unique_ptr<TDMQuery> m_query;
    std::unique_ptr<TKurs> m_kurs;
    std::unique_ptr<TFrm_Kurse> editor;
};

TEST_P(KurseEditorTest, FilterBySectionAndGradeLevelWithCalculatedColumns)
{
    // One course per case: a single grade level, a list with the hidden level 7, no grade level,
    // and one in the other section.
    kurs(1, sja, 5, {}, "D-EF");
    kurs(2, sja, {}, "6,7,5", "AG");
    kurs(3, sja, {}, {}, "Chor");
    kurs(4, sja2, 5, {}, "D-EF-2");
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 8, 1), (2, 9, 1)"));
    zeigen();
    EXPECT_EQ(editor->AbschnittID(), sja);
    EXPECT_EQ(gezeigt(), (QStringList{"AG", "Chor", "D-EF"}));
    // "mehrere Jahrgänge" skips the hidden grade level; the extra teachers are counted
    ASSERT_TRUE(m_query->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(m_query->fieldByName(QStringLiteral("AlleJahrgaenge"))->asString(), QStringLiteral("Q1,EF"));
    EXPECT_EQ(m_query->fieldByName(QStringLiteral("AnzZusatzLehrer"))->asInteger(), 2);

    // a grade level without and with the courses that have none
    editor->setJahrgangID(6);
    editor->chbOhneJahrgang->setChecked(false);
    editor->Neuladen();
    EXPECT_EQ(gezeigt(), (QStringList{"AG"}));
    EXPECT_TRUE(editor->btnFilterAus->isEnabled());
    // click() sends the signal of a user's click, which setChecked() does not; the list must
    // change here without a call to Neuladen().
    editor->chbOhneJahrgang->click();
    EXPECT_EQ(gezeigt(), (QStringList{"AG", "Chor"}));
    // Switching the filter off drops grade level 6 and leaves the box ticked, so D-EF is back
    // beside the other two.
    editor->btnFilterAus->click();
    EXPECT_FALSE(editor->btnFilterAus->isEnabled());
    EXPECT_TRUE(editor->chbOhneJahrgang->isChecked());
    EXPECT_EQ(gezeigt(), (QStringList{"AG", "Chor", "D-EF"}));

    editor->setAbschnittID(sja2);
    editor->Neuladen();
    EXPECT_EQ(gezeigt(), (QStringList{"D-EF-2"}));

    // only "Jahrgang, Sortierung" renumbers from the editor
    editor->Sortieren(1);
    EXPECT_TRUE(editor->btnNeuSortieren->isEnabled());
    editor->Sortieren(2);
    EXPECT_FALSE(editor->btnNeuSortieren->isEnabled());

    // closing hands the course object its own calculation and the current section back
    editor->FormClose();
    editor.reset();
    EXPECT_EQ(gezeigt(), (QStringList{"AG", "D-EF"}));
}

// Beside the subjects' 400 px wide left pane (the mode before keeps it) on a 1366 px screen the
// editor's rows wrap instead of running out of the pane.
TEST_P(KurseEditorTest, FitsBesideTheWideLeftPane)
{
    kurs(1, sja, 5, {}, "D-EF");
    zeigen();
    // 956 px remain for the editor. The minimum width must fit in them first, or the rows could
    // not wrap far enough.
    const int rechts = 1366 - 400 - 10;
    EXPECT_LE(editor->layMain->minimumSizeHint().width(), rechts);
    editor->layMain->resize(rechts, 600);
    // The positions are valid only after the layout has run, which takes the show and the pending
    // events.
    editor->layMain->show();
    QApplication::processEvents();
    for (QWidget *w :
         {static_cast<QWidget *>(editor->cbxSortierung), static_cast<QWidget *>(editor->chbOhneJahrgang),
          static_cast<QWidget *>(editor->btnExcelExport), static_cast<QWidget *>(editor->btnKopieren)}) {
        // The controls may sit in nested panes, so their corner is converted to the coordinates of
        // layMain before the right edges are compared.
        const QRect r(w->mapTo(editor->layMain, QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), rechts) << w->objectName().toStdString();
    }
    editor->layMain->hide();
}

TEST_P(KurseEditorTest, NewCourseFromTheNavigatorWithItsChecks)
{
    zeigen();
    int gezeigteDialoge = 0;
    QString fehlerImDialog;
    // Runs while NavigatorBeforeAction() waits for the dialog and plays the user's part. A dialog
    // of another type is rejected and not counted, so it would show up in gezeigteDialoge.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TFrm_NeuerKurs *>(r.dialog);
        if (!dlg)
            return QDialog::Rejected;
        ++gezeigteDialoge;
        EXPECT_EQ(dlg->Schuljahresabschnitts_ID(), sja);
        // the visible grade levels, unticked
        EXPECT_EQ(dlg->chbJahrgaenge.size(), 2);
        // The handler is called directly. A result of 0 means the dialog was not accepted, so
        // filling in the fields and pressing OK again still works.
        dlg->btnOKClick(); // no name: refused, the dialog stays
        EXPECT_EQ(dlg->result(), 0);
        dlg->edKurzBez->setText(QStringLiteral("M-GK1"));
        dlg->setFach_ID(2);
        // Looked up by the stored code and not by the caption; a code not in the list would leave
        // the box without a choice.
        dlg->lucbxKursart->setCurrentIndex(dlg->lucbxKursart->findData(QStringLiteral("GK")));
        dlg->setLehrer(QStringLiteral("9"));
        dlg->edWochenStd->setValue(3);
        dlg->chbJahrgaenge.at(0)->setChecked(true);
        dlg->btnOKClick();
        return dlg->result();
    });
    // False although the course was created: the editor has done the insert itself, and the caller
    // has nothing left to do.
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    EXPECT_EQ(gezeigteDialoge, 1);
    EXPECT_EQ(texte(), QStringList{"Bitte geben Sie eine Kursbezeichnung ein"});
    // One ticked box fills Jahrgang_ID and ASDJahrgang and leaves the list null. K and + were not
    // entered in the dialog, so they are the values a new course starts with.
    EXPECT_EQ(zeilen(QStringLiteral("select KurzBez, Jahrgang_ID, ASDJahrgang, Jahrgaenge, Lehrer_ID, "
                                    "Fortschreibungsart, Sichtbar from Kurse")),
              QStringList{"M-GK1|5|EF|NULL|9|K|+"});
    // the grid stands on the new course
    EXPECT_EQ(m_query->fieldByName(QStringLiteral("KurzBez"))->asString(), QStringLiteral("M-GK1"));

    // the same name for the same grade level asks; No keeps the dialog open and writes nothing
    meldungen.clear();
    // The answers are used up in the order of the questions, so they depend on the teacher warning
    // coming before the duplicate question.
    antworten = {util::mrOk, util::mrNo}; // the teacher warning, then the duplicate question
    TFrm_NeuerKurs dlg(&conn(), sfGY);
    dlg.setSchuljahresabschnitts_ID(sja);
    // With grade levels given, the dialog offers just these and ticks them: one box here instead
    // of two.
    dlg.setJahrgang_IDs(QStringLiteral("5"));
    EXPECT_EQ(dlg.chbJahrgaenge.size(), 1);
    EXPECT_TRUE(dlg.chbJahrgaenge.at(0)->isChecked());
    dlg.edKurzBez->setText(QStringLiteral("M-GK1"));
    dlg.setFach_ID(2);
    dlg.lucbxKursart->setCurrentIndex(dlg.lucbxKursart->findData(QStringLiteral("GK")));
    dlg.edWochenStd->setValue(3);
    dlg.btnOKClick();
    EXPECT_EQ(texte(),
              (QStringList{"Sie haben keine Lehrkraft ausgewählt",
                           "Ein Kurs mit der Bezeichnung \"M-GK1\" existiert schon für die ausgewählten "
                           "Jahrgänge...Trotzdem übernehmen?"}));
    // The ID stays 0 as long as nothing was saved, which is how a caller tells a new course from a
    // cancelled one.
    EXPECT_EQ(dlg.NeuerKurs_ID(), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 1);
    // two grade levels go into the list
    TFrm_NeuerKurs zwei(&conn(), sfG);
    EXPECT_EQ(zwei.windowTitle(), QStringLiteral("Neue Lerngruppe anlegen"));
    zwei.setSchuljahresabschnitts_ID(sja);
    // Both visible levels are ticked. More than one goes into Jahrgaenge as "5,6" and leaves
    // Jahrgang_ID null.
    for (QCheckBox *c : zwei.chbJahrgaenge)
        c->setChecked(true);
    zwei.edKurzBez->setText(QStringLiteral("AG"));
    zwei.setFach_ID(1);
    zwei.lucbxKursart->setCurrentIndex(zwei.lucbxKursart->findData(QStringLiteral("GK")));
    zwei.setLehrer(QStringLiteral("8"));
    zwei.edWochenStd->setValue(2);
    zwei.btnOKClick();
    ASSERT_GT(zwei.NeuerKurs_ID(), 0);
    EXPECT_EQ(zeilen(QStringLiteral("select Jahrgang_ID, Jahrgaenge from Kurse where KurzBez='AG'")),
              QStringList{"NULL|5,6"});
}

TEST_P(KurseEditorTest, DeletingKeepsOrRemovesWhatTheChoiceSays)
{
    kurs(1, sja, 5, {}, "A");
    kurs(2, sja, 5, {}, "B");
    kurs(3, sja, 5, {}, "C");
    // Courses 2 and 3 have a teacher each and a combination between them, and each of the three
    // courses has one student row.
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 8, 1), (3, 8, 1)"));
    exec(QStringLiteral("insert into KursKombinationen (Kurs1_ID, Kurs2_ID) values (2, 3)"));
    exec(QStringLiteral(
        "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID) values (11, 1, "
        "2, 1), (12, 1, 2, 2), (13, 1, 2, 3)"));
    zeigen();
    int loeschArtStart = -1;
    // Captured by reference, so the same answerer serves both halves: 1 unticks the course and
    // leaves LoeschArt 2, 0 accepts the start value 3.
    int nurZuordnung = 1;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TFrm_KurseLoeschen *>(r.dialog);
        if (!dlg)
            return QDialog::Rejected;
        // Read before the click, so that it holds what the dialog opened with.
        loeschArtStart = dlg->LoeschArt();
        if (nurZuordnung)
            dlg->chbKurs->click(); // leaves "Zuweisung zum Kurs bei den Schülerdaten"
        return QDialog::Accepted;
    });
    // the navigator with only the link: the students' row loses it, the course stays
    ASSERT_TRUE(m_query->locate(QStringLiteral("ID"), 1));
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    EXPECT_EQ(loeschArtStart, 3);
    EXPECT_EQ(zeilen(QStringLiteral("select ID, Kurs_ID from SchuelerLeistungsdaten order by ID")),
              (QStringList{"11|NULL", "12|2", "13|3"}));
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 3);

    // nothing marked
    editor->grdKurse->clearSelection();
    editor->MarkierteKurseLoeschen();
    EXPECT_EQ(texte().last(), QStringLiteral("Keine Kurse markiert"));
    // two marked courses go with their teachers and combinations; the students keep their rows
    nurZuordnung = 0;
    markieren({2, 3});
    // Marked courses are confirmed by a question besides the dialog; this Yes answers it.
    antworten = {util::mrYes};
    editor->MarkierteKurseLoeschen();
    EXPECT_EQ(texte().last(), QStringLiteral("Markierte Kurse löschen?"));
    EXPECT_EQ(zeilen(QStringLiteral("select ID from Kurse")), QStringList{"1"});
    EXPECT_EQ(anzahl(QStringLiteral("KursLehrer")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("KursKombinationen")), 0);
    // The choice 3 lacks the 4 for the subject rows, so rows 12 and 13 stay and lose just their
    // Kurs_ID.
    EXPECT_EQ(zeilen(QStringLiteral("select ID, Kurs_ID from SchuelerLeistungsdaten order by ID")),
              (QStringList{"11|NULL", "12|NULL", "13|NULL"}));
    EXPECT_EQ(gezeigt(), QStringList{"A"});
    EXPECT_TRUE(editor->MarkierteIDs().isEmpty());
}

TEST_P(KurseEditorTest, GradeLevelsAndContinuationKindOfMarkedCourses)
{
    kurs(1, sja, 5, {}, "A");
    kurs(2, sja, {}, "5,6", "B");
    kurs(3, sja, 6, {}, "C");
    zeigen();
    QString titel, vorauswahl;
    QString ticken = QStringLiteral("6");
    // The title and the preselection are read before the new ticks are set. Both dialogs are
    // served here because one test opens them in turn; the fourth button of the second one stores
    // 'N'.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *dlg = qobject_cast<TFrm_KursJahrgaenge *>(r.dialog)) {
            titel = dlg->windowTitle();
            vorauswahl = dlg->Jahrgang_IDs();
            dlg->setJahrgang_IDs(ticken);
            return QDialog::Accepted;
        }
        if (auto *dlg = qobject_cast<TFrm_Fortschreibungsart *>(r.dialog)) {
            dlg->rbArten.at(3)->click();
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    });
    // Without marks the current record counts, so the title names course B and its stored list
    // "5,6" is preselected.
    ASSERT_TRUE(m_query->locate(QStringLiteral("ID"), 2));
    editor->grdKurse->clearSelection();
    editor->JahrgaengeClick();
    EXPECT_EQ(titel, QStringLiteral("Jahrgänge für Kurs \"B\""));
    EXPECT_EQ(vorauswahl, QStringLiteral("5,6"));
    // Going from two levels to one moves the value over: Jahrgang_ID and ASDJahrgang are filled
    // and the list becomes null.
    EXPECT_EQ(zeilen(QStringLiteral("select Jahrgang_ID, ASDJahrgang, Jahrgaenge from Kurse where ID=2")),
              QStringList{"6|Q1|NULL"});
    // The change reloads the list, yet the cursor must still stand on the course just edited.
    EXPECT_EQ(m_query->fieldByName(QStringLiteral("ID"))->asInteger(), 2);

    // Two marks give the general title, and both courses lose their single level for the list.
    // Course 2 is not marked and keeps 6.
    markieren({1, 3});
    ticken = QStringLiteral("5,6");
    editor->JahrgaengeClick();
    EXPECT_EQ(titel, QStringLiteral("Jahrgänge für ausgewählte Kurse"));
    EXPECT_EQ(zeilen(QStringLiteral("select ID, Jahrgang_ID, Jahrgaenge from Kurse order by ID")),
              (QStringList{"1|NULL|5,6", "2|6|NULL", "3|NULL|5,6"}));

    markieren({1, 2});
    editor->FortschreibungsartClick();
    EXPECT_EQ(zeilen(QStringLiteral("select ID, Fortschreibungsart from Kurse order by ID")),
              (QStringList{"1|N", "2|N", "3|K"}));
}

TEST_P(KurseEditorTest, CopiedCoursesPasteIntoAnotherSection)
{
    kurs(1, sja, 5, {}, "A", 8);
    kurs(2, sja, {}, "5,6", "B");
    kurs(3, sja, 6, {}, "C");
    zeigen();
    // Nothing has been copied yet, so there is nothing to paste.
    EXPECT_FALSE(editor->btnEinfuegen->isEnabled());
    markieren({1, 2});
    editor->KurseKopierenClick();
    EXPECT_EQ(texte().last(), QStringLiteral("Kurse in Zwischenspeicher übernommen"));
    // The source section is remembered at copying, since the editor moves on to another one before
    // the paste.
    EXPECT_EQ(editor->FSJA_ID_von, sja);
    EXPECT_TRUE(editor->btnEinfuegen->isEnabled());
    EXPECT_TRUE(editor->MarkierteIDs().isEmpty());
    editor->setAbschnittID(sja2);
    editor->Neuladen();
    editor->KurseEinfuegenClick();
    EXPECT_EQ(texte().last(), QStringLiteral("Kurse eingefügt"));
    // One copy serves one paste: the button is off again and the courses must be copied anew.
    EXPECT_FALSE(editor->btnEinfuegen->isEnabled());
    // Single level, list and teacher 8 arrive unchanged in the new section, and an empty teacher
    // stays null.
    EXPECT_EQ(
        zeilen(QStringLiteral("select KurzBez, Jahrgang_ID, Jahrgaenge, Lehrer_ID, Fortschreibungsart from "
                              "Kurse where Schuljahresabschnitts_ID=%1 order by KurzBez")
                   .arg(sja2)),
        (QStringList{"A|5|NULL|8|K", "B|NULL|5,6|NULL|K"}));
    EXPECT_EQ(gezeigt(), (QStringList{"A", "B"}));

    // no section chosen
    editor->cbxAbschnitt->setCurrentIndex(-1);
    editor->KurseKopierenClick();
    EXPECT_EQ(texte().last(), QStringLiteral("Falsche Angaben"));
}

TEST_P(KurseEditorTest, ReadOnlyCourseListOffersNoChanges)
{
    kurs(1, sja, 5, {}, "A");
    // Set before the editor opens, because the buttons are checked straight after FormShow().
    m_kurs->setNURLesen(true);
    zeigen();
    for (QPushButton *b :
         {editor->btnKopieren, editor->btnLoeschen, editor->btnJahrgaenge, editor->btnNeuSortieren})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(editor->grdKurse->isReadOnly());
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    // the handlers check again
    markieren({1});
    // A Yes lies ready, so the confirmation cannot be what keeps the course; the marked row must
    // survive because of the read-only check.
    antworten = {util::mrYes};
    editor->MarkierteKurseLoeschen();
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 1);
}

KATALOG_BACKENDS(KurseEditorTest);

} // namespace
