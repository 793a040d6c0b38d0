/*
 * Fills an SQLite school database and saves pictures of the selection dialogs as PNG files in the
 * folder named by an environment variable; without it both tests skip. The first test stores
 * filters through TFilter, reads them back and shows them in the dialogs for choosing, saving and
 * deleting. The second writes catalogue rows and a status table in memory, then passes pointers to
 * them to the category tree and Filter I, so the data has to be in place before those are built.
 * The expectations check the setup and the saving of each picture, not what it shows.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/db/query.h"
#include "selection/checkcombobox.h"
#include "selection/fehlendeeintraege.h"
#include "selection/filter.h"
#include "selection/filterdialoge.h"
#include "selection/filteri.h"
#include "selection/schuelerfilter.h"
#include "selection/schuelersuche.h"
#include "selection/sortierfelder.h"
#include "selection/tests/schuldb.h"

// Renders the stored-filter dialogs into the folder named by TESSIL_SELECTION_SCREENSHOTS.
TEST(Screenshots, GespeicherteFilterDialoge)
{
    const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS");
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_SELECTION_SCREENSHOTS to a folder to render the dialogs";
    QDir().mkpath(ordner);
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    // Class template deduction turns the literals into const char pointers, so the three pairs
    // have one type and can form a braced list. The third name contains two apostrophes, so
    // storing it depends on quotes in a value being handled.
    for (const auto &[name, beschreibung] : {std::pair{"Aktive 5er", "Klassen 5a bis 5d, Status aktiv"},
                                             std::pair{"Mit Erziehern", "nur mit Adresse"},
                                             std::pair{"O'Neill's Auswahl", "Name mit Apostroph"}}) {
        TGespeicherterFilter f;
        f.Name = QString::fromUtf8(name);
        f.Beschreibung = QString::fromUtf8(beschreibung);
        f.Bedingung = QStringLiteral("Schueler.Status=2");
        ASSERT_TRUE(TFilter::Speichern(db.con, f));
    }
    QList<TGespeicherterFilter> alle;
    // The list is read from the database instead of being collected from the objects above, so the
    // picture shows what was really stored.
    ASSERT_TRUE(TFilter::Alle(db.con, alle));
    TFrm_FilterAuswahl auswahl(alle);
    auswahl.show();
    EXPECT_TRUE(auswahl.grab().save(ordner + QStringLiteral("/filterauswahl.png")));
    // Mode 1 gives the picture for saving, mode 0 the one for deleting. fMode is set before
    // Vorbereiten(), and the texts are entered after it, so that nothing the preparation does to
    // the fields can replace them.
    for (const int modus : {1, 0}) {
        Tfrm_FilterSpeichern dlg(db.con);
        dlg.fMode = modus;
        dlg.Vorbereiten();
        if (modus == 1) {
            dlg.NameEdit()->setText(QStringLiteral("Neuer Filter"));
            dlg.BeschreibungEdit()->setText(QStringLiteral("aus Filter I"));
        }
        dlg.show();
        EXPECT_TRUE(dlg.grab().save(ordner + (modus == 1 ? QStringLiteral("/filterspeichern.png")
                                                         : QStringLiteral("/filterloeschen.png"))));
    }
}

namespace {

// A small school with catalogues, so the choosers show entries.
void katalogeSchreiben(db::Connection &c)
{
    // The sections come first because the class rows refer to section 2, and the marks A and B of
    // the classes are those of the two Teilstandorte rows. Each statement is a non-fatal
    // expectation: if one fails, its text and the database error are printed and the rest still
    // run.
    for (const char *sql : {
             "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)",
             "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID, AdrMerkmal) VALUES (1, '5a', 2, "
             "'A'), "
             "(2, '5b', 2, 'B'), (3, '6a', 2, 'A'), (4, '10c', 2, 'B')",
             "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, Sortierung) VALUES (1, '05', 1), (2, '06', "
             "2), "
             "(3, '10', 3)",
             "INSERT INTO EigeneSchule_Teilstandorte (AdrMerkmal, Kuerzel) VALUES ('A', 'Haupt'), ('B', "
             "'Anger')",
             "INSERT INTO K_Ort (ID, PLZ, Bezeichnung, Kreis) VALUES (1, '52062', 'Kelvstadt', 'KS'), "
             "(2, '52441', 'Linnich', 'DN')",
             "INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'evangelisch'), (2, 'katholisch'), "
             "(3, 'ohne Bekenntnis')",
             "INSERT INTO K_ErzieherArt (ID, Bezeichnung) VALUES (1, 'Mutter'), (2, 'Vater')",
             "INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Allgemein'), (2, 'Elterngespräch')",
             "INSERT INTO EigeneSchule_Faecher (ID, FachKrz) VALUES (1, 'D'), (2, 'M'), (3, 'E')",
             "INSERT INTO K_Lehrer (ID, Kuerzel) VALUES (1, 'MÜL'), (2, 'SCH')",
             "INSERT INTO K_Datenschutz (ID, Bezeichnung, Sortierung) VALUES (1, 'Foto auf der Homepage', "
             "1), "
             "(2, 'Name in der Zeitung', 2)",
             "INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Lernraum Kelv')",
         })
        EXPECT_TRUE(c.execute(QString::fromUtf8(sql))) << sql << c.lastErrorText().toStdString();
}

} // namespace

// Renders the category tree, every page of Filter I, the search, the sort fields and the
// missing-entries dialog.
TEST(Screenshots, AuswahlDialoge)
{
    const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS");
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_SELECTION_SCREENSHOTS to a folder to render the dialogs";
    QDir().mkpath(ordner);
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    katalogeSchreiben(db.con);
    db::MemTable status;
    status.addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
    status.addField(QStringLiteral("text"), db::FieldType::String, 40);
    ASSERT_TRUE(status.loadRows({{QStringLiteral("0"), QStringLiteral("Neuaufnahme")},
                                 {QStringLiteral("1"), QStringLiteral("Aufnahme Folgejahr")},
                                 {QStringLiteral("2"), QStringLiteral("Aktiv")},
                                 {QStringLiteral("6"), QStringLiteral("Extern")},
                                 {QStringLiteral("8"), QStringLiteral("Abschluss")},
                                 {QStringLiteral("9"), QStringLiteral("Abgänger")}}));

    // The category tree in its panel.
    {
        // Declared before the panel and the filter, so they are destroyed after the objects that
        // hold pointers to them.
        db::Query klassen, jahrgaenge, standorte;
        klassen.setConnection(&db.con);
        jahrgaenge.setConnection(&db.con);
        standorte.setConnection(&db.con);
        // The class names are sorted as text, not by year: 10c comes before 5a, 5b and 6a.
        klassen.setSql(QStringLiteral("select * from Klassen order by Klasse"));
        jahrgaenge.setSql(QStringLiteral("select * from EigeneSchule_Jahrgaenge order by Sortierung"));
        standorte.setSql(QStringLiteral("select * from EigeneSchule_Teilstandorte order by AdrMerkmal"));
        TSchuelerFilterQuellen q;
        q.Status = &status;
        q.Klassen = &klassen;
        // The same query serves as Klassen and AlleKlassen, so both have the same rows and also
        // share one cursor.
        q.AlleKlassen = &klassen;
        q.Jahrgaenge = &jahrgaenge;
        q.Standorte = &standorte;
        QWidget panel;
        panel.resize(280, 420);
        // The layout, the combo box and the tree have the panel as parent and are deleted with it.
        // The filter is declared after the panel and therefore goes first, while the tree it
        // points to still exists.
        auto *l = new QVBoxLayout(&panel);
        auto *box = new TComboBoxDis(&panel);
        auto *tree = new QTreeView(&panel);
        l->addWidget(box);
        l->addWidget(tree);
        TSchuelerFilter f(tree, q);
        f.setComboBox(box);
        // The tree has to be built before it can be expanded and before a category can be looked
        // up in it.
        f.RebuildTree();
        tree->expandAll();
        // Ticks the second entry. Without the null check and the row count, a missing category or
        // one with a single class would lead to a call on a null item.
        if (QStandardItem *k = f.Kategorie(QStringLiteral("Klasse")); k && k->rowCount() > 1)
            k->child(1, 0)->setCheckState(Qt::Checked);
        f.APply();
        panel.show();
        EXPECT_TRUE(panel.grab().save(ordner + QStringLiteral("/kategoriebaum.png")));
    }

    // Every page of Filter I, at a comprehensive school and at a vocational college.
    for (const TSchulForm sf : {sfGE, sfBK}) {
        TFrm_FilterI dlg;
        TFilterIHost h;
        // Grants whatever right is asked for, so a page that stays hidden is not hidden for lack
        // of a right.
        h.Darf = [](int) { return true; };
        h.SchulForm = sf;
        h.Verbindung = &db.con;
        h.Status = &status;
        // This is also the section id that the four classes from katalogeSchreiben() carry.
        h.AktAbschnitt = 2;
        h.KAoAZeigen = true;
        h.HatOberstufe = true;
        h.Notenskala = [] {
            return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
        };
        // The host holds the connection, the status table and the callbacks, so it is set before
        // the dialog is shown and FormShow() runs.
        dlg.setHost(h);
        dlg.resize(1280, 820);
        dlg.show();
        dlg.FormShow();
        // value() gives a null pointer for an unknown key, and the cast gives one for another
        // widget type; in both cases the tick is simply left out.
        if (auto *c = qobject_cast<TCheckComboBox *>(dlg.Kriterium.value(QStringLiteral("Schueler.Ort_ID"))))
            c->setAngehakt(0, true);
        // The index is chosen before the click because click() runs the connected slots at once,
        // and they find the boxes as they are at that moment. The same order holds for the grade
        // below, with 1 and 3 as the indexes of its lower and upper box.
        dlg.cbVermerkart->setCurrentIndex(1);
        dlg.btnVermerkUebernehmen->click();
        dlg.cbNoteFach->setCurrentIndex(1);
        dlg.cbNoteVon->setCurrentIndex(1);
        dlg.cbNoteBis->setCurrentIndex(3);
        dlg.btnNoteUebernehmen->click();
        TFrm_FilterI::NegationUmschalten(dlg.clbKonfession);
        for (int i = 0; i < dlg.pcFilter->count(); ++i) {
            // Pages hidden for the current school form get no picture.
            if (!dlg.pcFilter->isTabVisible(i))
                continue;
            dlg.pcFilter->setCurrentIndex(i);
            // The page's object name makes the file name unique within a school form: a page
            // called x gives filteri-ge-x.png in the first pass and filteri-bk-x.png in the
            // second. Two pages with the same object name would overwrite each other's picture.
            const QString datei = QStringLiteral("/filteri-%1-%2.png")
                                      .arg(sf == sfBK ? QStringLiteral("bk") : QStringLiteral("ge"),
                                           dlg.pcFilter->widget(i)->objectName());
            EXPECT_TRUE(dlg.grab().save(ordner + datei));
        }
    }

    {
        TFrm_SchuelerSuchen suche(db.con, nullptr);
        suche.resize(900, 500);
        suche.show();
        // The apostrophe sends a quote character through the search. The text is also the start of
        // O'Neill in another case, a name that sqlbedingung_test.cpp looks up in its SchulDb.
        suche.edName->setText(QStringLiteral("o'n"));
        EXPECT_TRUE(suche.grab().save(ordner + QStringLiteral("/schuelersuche.png")));
    }
    {
        Tfrm_SelectSortFields sort;
        // Neither a stored order nor the database is used here; the picture shows the standard
        // selection.
        sort.StandardWaehlen();
        sort.show();
        EXPECT_TRUE(sort.grab().save(ordner + QStringLiteral("/sortierfelder.png")));
    }
    {
        db::MemTable t;
        for (const char *f : {"Schulform", "Beschreibung", "Feldname", "SQLText", "Tabellen", "Feldtyp"})
            t.addField(QString::fromLatin1(f), db::FieldType::String, 200);
        ASSERT_TRUE(t.loadRows({{"", "Geburtsort", "Geburtsort", "", "", "S"},
                                {"", "Konfession", "Religion_ID", "", "", "I"},
                                {"", "Staatsangehörigkeit", "StaatKrz", "", "", "S"}}));
        // The offer is worked out from the field table, the school form GY and the database before
        // the dialog exists; the dialog is given the result.
        const selection::TFehlAngebot a =
            selection::FehlendeEintraegeAngebot(t, QStringLiteral("GY"), db.con);
        TFrm_FilterFehlEndeEintraege dlg(a, {});
        dlg.show();
        EXPECT_TRUE(dlg.grab().save(ordner + QStringLiteral("/fehlendeeintraege.png")));
    }
}
