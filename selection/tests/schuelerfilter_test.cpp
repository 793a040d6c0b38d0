/*
 * Drives the student filter tree and its drop-down box on a small SQLite school and checks which
 * students the filter leaves. The fixture fills the tables and hands a status table and four
 * queries to the filter through q; filter() then builds the tree from them. The tests tick entries
 * or type a search text, call APply, and run the program's own list statement with the resulting
 * condition. Clicks are counted on the way, to tell the user's changes from the program's. The box
 * is tested by itself with a plain panel.
 */
#include <QLineEdit>
#include <QStandardItem>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "selection/schuelerfilter.h"
#include "selection/tests/schuldb.h"

namespace {

using selection::test::Art;

// A school of two terms: 5a exists in both (3 and 12), 5b and 6a only in the second; the
// status catalogue as the server sends it (number keys as text).
class SchuelerFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString grund;
        ASSERT_TRUE(db.anlegen(Art::SQLite, &grund)) << grund.toStdString();
        // The students come with the test database; only their term is set here. Student 1 stays
        // in term 1 in class 3, the others are in term 2, with 2 and 5 in class 12. So 5a of term
        // 2 and 5a of term 1 have different students.
        for (const char *sql :
             {"INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)",
              "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID, AdrMerkmal) VALUES (3, '5a', 1, "
              "'A'), "
              "(12, '5a', 2, 'A'), (13, '5b', 2, 'B'), (14, '6a', 2, 'B')",
              "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz) VALUES (1, '05'), (2, '06')",
              "UPDATE Schueler SET Schuljahresabschnitts_ID = CASE WHEN ID=1 THEN 1 ELSE 2 END",
              "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
              "WechselNr, "
              "Klassen_ID, Jahrgang_ID) VALUES (1, 1, 1, 0, 3, 1), (2, 2, 2, 0, 12, 1), (3, 3, 2, 0, 13, 1), "
              "(4, 4, 2, 0, 14, 2), (5, 5, 2, 0, 12, 1)"})
            ASSERT_TRUE(db.con.execute(QString::fromUtf8(sql)))
                << sql << db.con.lastErrorText().toStdString();

        // The fields have to exist before loadRows, which fills them by position.
        status.addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
        status.addField(QStringLiteral("text"), db::FieldType::String, 40);
        ASSERT_TRUE(status.loadRows({{QStringLiteral("0"), QStringLiteral("Neuaufnahme")},
                                     {QStringLiteral("2"), QStringLiteral("Aktiv")},
                                     {QStringLiteral("6"), QStringLiteral("Extern")},
                                     {QStringLiteral("8"), QStringLiteral("Abschluss")}}));
        // Two views of the classes: this one offers those of term 2 for the tree, alleKlassen
        // knows both terms, so that a ticked class can be widened to those of the same name.
        klassen.setSql(
            QStringLiteral("select * from Klassen where Schuljahresabschnitts_ID=2 order by Klasse"));
        alleKlassen.setSql(QStringLiteral("select * from Klassen order by ID"));
        jahrgaenge.setSql(QStringLiteral("select * from EigeneSchule_Jahrgaenge order by ID"));
        standorte.setSql(QStringLiteral("select * from EigeneSchule_Teilstandorte order by AdrMerkmal"));

        q.Status = &status;
        q.Klassen = &klassen;
        q.AlleKlassen = &alleKlassen;
        q.Jahrgaenge = &jahrgaenge;
        q.Standorte = &standorte;
        fenster.resize(300, 400);
        auto *l = new QVBoxLayout(&fenster);
        tree = new QTreeView(&fenster);
        l->addWidget(tree);
    }

    // The click counter is connected before the tree is built, so a click fired by the default
    // checks during the build would be counted.
    std::unique_ptr<TSchuelerFilter> filter()
    {
        auto f = std::make_unique<TSchuelerFilter>(tree, q);
        f->OnClick = [this](QObject *) { ++klicks; };
        f->RebuildTree();
        return f;
    }

    // Searches the direct children of the category by their shown text. An unknown category skips
    // the loop and ends in the same failure as an unknown entry.
    QStandardItem *eintrag(TSchuelerFilter &f, const QString &kategorie, const QString &text)
    {
        QStandardItem *k = f.Kategorie(kategorie);
        for (int r = 0; k && r < k->rowCount(); ++r)
            if (k->child(r, 0)->text() == text)
                return k->child(r, 0);
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    // The student IDs of the list statement with the filter's condition.
    QList<qint64> liste(const TSchuelerFilter &f)
    {
        // The condition is passed on in two parts, the text with placeholders and the values for
        // them. The statement is then adapted to SQLite before it runs.
        const TSchuelerListeSQL s =
            SchuelerListeSQL(db.con, f.FilterCondition().text(), f.FilterCondition().werte(), {});
        db::ResultSet rs;
        QList<qint64> ids;
        if (!db.con.select(SchuelerListeSQLiteAnpassen(s.sql), rs, s.params)) {
            ADD_FAILURE() << db.con.lastErrorText().toStdString();
            return ids;
        }
        const int spalte = rs.indexOf(QStringLiteral("ID"));
        for (const auto &r : rs.rows)
            ids << r.value(spalte).toLongLong();
        // Sorted by ID, so the tests do not depend on the order of the list.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Opens the category's search text as a click does and types into it.
    QLineEdit *tippen(TSchuelerFilter &f, const QString &kategorie, const QString &text)
    {
        // Making the category current is enough to open its editor. The tests that use this show
        // the window first.
        tree->setCurrentIndex(f.Kategorie(kategorie)->index());
        auto *edit = f.Editor();
        if (!edit) {
            ADD_FAILURE() << "no editor opened";
            return nullptr;
        }
        // The old text is selected so that the typed one replaces it. An empty text sends no key
        // at all, so the caller has to clear the field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }

    // The queries keep a pointer to db.con, so db must stay declared before them: members are
    // destroyed in reverse order.
    selection::test::SchulDb db;
    db::MemTable status;
    db::Query klassen{&db.con}, alleKlassen{&db.con}, jahrgaenge{&db.con}, standorte{&db.con};
    TSchuelerFilterQuellen q;
    QWidget fenster;
    // Owned by fenster as its parent widget.
    QTreeView *tree = nullptr;
    int klicks = 0;
};

TEST_F(SchuelerFilterTest, BuildsTheCategoriesWithTheDefaultStatus)
{
    // Makes status 6 part of the default beside 2. It has to be set before filter() passes q on.
    q.ExterneWieAktive = true;
    auto f = filter();
    QStringList kategorien;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        kategorien << tree->model()->index(r, 0).data().toString();
    // One site or none: no site category; a general school: no trade classes.
    EXPECT_EQ(kategorien, (QStringList{"Status", "Klasse", "Jahrgang", "Kurs"}));
    // 5a, 5b and 6a of term 2; the 5a of term 1 is not listed a second time.
    EXPECT_EQ(f->Kategorie(QStringLiteral("Klasse"))->rowCount(), 3);
    EXPECT_EQ(f->Get_Status_IDs(), QStringLiteral("2,6"));
    EXPECT_EQ(f->Get_Status_Values(), QStringLiteral("'Aktiv', 'Extern'"));
    EXPECT_TRUE(f->Is_Status_ID_Selected(6));
    EXPECT_FALSE(f->Is_Status_ID_Selected(0));
    f->Select_Status(0);
    // The ID is added to the defaults, and the result follows the order of the catalogue, not the
    // order of selection.
    EXPECT_EQ(f->Get_Status_IDs(), QStringLiteral("0,2,6"));
    EXPECT_EQ(klicks, 0) << "the program's own checks fire no click";
}

// What is checked narrows the list through the list's own statement; a class of this term
// also finds the students of the class of the same name in the earlier term.
TEST_F(SchuelerFilterTest, CheckedEntriesNarrowTheStudentList)
{
    QComboBox box;
    auto f = filter();
    f->setComboBox(&box);
    f->APply();
    // With nothing ticked by hand, the default status Aktiv alone leaves students 1 and 2.
    EXPECT_EQ(liste(*f), (QList<qint64>{1, 2}));
    EXPECT_EQ(box.currentText(), QStringLiteral("Aktiv"));

    eintrag(*f, QStringLiteral("Status"), QStringLiteral("Neuaufnahme"))->setCheckState(Qt::Checked);
    eintrag(*f, QStringLiteral("Klasse"), QStringLiteral("5a"))->setCheckState(Qt::Checked);
    // Each tick set from outside the filter counts as one click.
    EXPECT_EQ(klicks, 2);
    f->APply();
    // The reported ID is just the ticked class 12, yet student 1 of class 3 is found below,
    // because the condition covers both classes named 5a.
    EXPECT_EQ(f->Get_Klasse_IDs(), QStringLiteral("12"));
    EXPECT_EQ(liste(*f), (QList<qint64>{1, 2}));
    EXPECT_EQ(f->Hint(), QStringLiteral("Status - 'Neuaufnahme', 'Aktiv'\r\nKlasse - '5a'"));
    EXPECT_EQ(box.currentText(), QStringLiteral("Neuaufnahme, Aktiv, 5a"));

    eintrag(*f, QStringLiteral("Klasse"), QStringLiteral("5b"))->setCheckState(Qt::Checked);
    f->APply();
    EXPECT_EQ(liste(*f), (QList<qint64>{1, 2, 3}));
    // Only placeholders reach the statement.
    EXPECT_FALSE(f->FilterCondition().text().contains(u'\''));

    // Reset clears the classes and returns the status to its default, so the first list comes
    // back.
    f->Reset();
    f->APply();
    EXPECT_EQ(f->Get_Klasse_IDs(), QString());
    EXPECT_EQ(liste(*f), (QList<qint64>{1, 2}));
}

TEST_F(SchuelerFilterTest, UncheckingTheLastStatusRestoresTheDefault)
{
    auto f = filter();
    QStandardItem *aktiv = eintrag(*f, QStringLiteral("Status"), QStringLiteral("Aktiv"));
    aktiv->setCheckState(Qt::Unchecked);
    // The filter never stays without a status: the default is ticked again at once. That second
    // change is the program's own, so one click is counted, not two.
    EXPECT_EQ(aktiv->checkState(), Qt::Checked);
    EXPECT_EQ(f->Get_Status_IDs(), QStringLiteral("2"));
    EXPECT_EQ(klicks, 1);
}

// A class created after the filter was made (a term change) widens like the others once the
// tree is rebuilt, so the list shows what the hint names.
TEST_F(SchuelerFilterTest, ClassesCreatedLaterWidenAfterARebuild)
{
    auto f = filter();
    ASSERT_TRUE(db.con.execute(QStringLiteral(
        "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (20, '7c', 2), (21, '7c', 1)")));
    // Student 1 moves to class 21, the 7c of term 1. The tree offers only class 20, so the student
    // can be found solely through the shared name.
    ASSERT_TRUE(db.con.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Klassen_ID = 21 WHERE ID = 1")));
    // Both queries are closed so that the rebuild reads the new classes.
    klassen.close();
    alleKlassen.close();
    f->RebuildTree();
    eintrag(*f, QStringLiteral("Klasse"), QStringLiteral("7c"))->setCheckState(Qt::Checked);
    f->APply();
    EXPECT_EQ(liste(*f), (QList<qint64>{1}));
}

TEST_F(SchuelerFilterTest, TypedWordsCheckTheMatchingClasses)
{
    fenster.show();
    auto f = filter();
    // The blank separates two search words, and case does not matter: "5A" finds 5a and "6" finds
    // 6a.
    QLineEdit *edit = tippen(*f, QStringLiteral("Klasse"), QStringLiteral("5A 6"));
    ASSERT_TRUE(edit);
    // While typing, nothing is checked yet.
    EXPECT_EQ(f->Get_Klasse_IDs(), QString());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f->Get_Klasse_Values(), QStringLiteral("'5a', '6a'"));
    // Return ticks two classes but reports them as one click.
    EXPECT_EQ(klicks, 1);
    QStandardItem *kat = f->Kategorie(QStringLiteral("Klasse"));
    // The text is kept with the category, which is underlined while a search is set; the found
    // entries become bold.
    EXPECT_EQ(TSchuelerFilter::NodeData(kat)->Value, QStringLiteral("5A 6"));
    EXPECT_TRUE(kat->data(Qt::FontRole).value<QFont>().underline());
    EXPECT_TRUE(eintrag(*f, QStringLiteral("Klasse"), QStringLiteral("6a"))
                    ->data(Qt::FontRole)
                    .value<QFont>()
                    .bold());

    // Escape keeps the committed text and the checks.
    edit = tippen(*f, QStringLiteral("Klasse"), QStringLiteral("5b"));
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(TSchuelerFilter::NodeData(kat)->Value, QStringLiteral("5A 6"));
    EXPECT_EQ(f->Get_Klasse_Values(), QStringLiteral("'5a', '6a'"));

    // An empty text unchecks the whole category.
    edit = tippen(*f, QStringLiteral("Klasse"), QString());
    ASSERT_TRUE(edit);
    // Needed because typing an empty text leaves the old one selected but still in place.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f->Get_Klasse_IDs(), QString());
}

TEST_F(SchuelerFilterTest, ComboBoxTogglesThePanel)
{
    fenster.show();
    QWidget panel(&fenster);
    panel.resize(100, 50);
    // Box and panel share the parent fenster, so their positions can be compared directly.
    TComboBoxDis box(&fenster);
    box.setGeometry(10, 10, 200, 24);
    box.show();
    box.setDeltaX(16);
    box.setLinkedTree(&panel);
    EXPECT_FALSE(box.DroppedDown());
    int zu = 0;
    QObject::connect(&box, &TComboBoxDis::closeUp, [&] { ++zu; });
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.DroppedDown());
    // Narrower than the box: the box's width and 500 high, below the box.
    EXPECT_EQ(panel.size(), QSize(200, 500));
    // x is the box's 10 plus the DeltaX of 16, y is its 10 plus its height of 24.
    EXPECT_EQ(panel.pos(), QPoint(26, 34));
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.DroppedDown());
    // closeUp is sent once, for the closing click, and not for the opening one.
    EXPECT_EQ(zu, 1);
    // A wider panel keeps its size.
    panel.resize(400, 300);
    box.showPopup();
    EXPECT_EQ(panel.size(), QSize(400, 300));
}

} // namespace
