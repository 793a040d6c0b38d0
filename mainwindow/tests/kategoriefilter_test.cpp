/*
 * Drives the real main window on a freshly built demo school and compares the student list with
 * the category filter tree and the database. Each test answers modal dialogs through a hook,
 * starts the session, turns SchnellfilterTessil2 off and only then calls FensterEinrichten, so the
 * setting is in place when the window is set up. The first test follows the list through checked
 * classes, reset, sorting, searching and the individual filter; the second changes the school's
 * term; the third assigns a status from the card. Teardown has a fixed order: close the window,
 * destroy the data module provider, leave the inner block, then remove the dialog handlers.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/school/eigeneschule.h"
#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "selection/filteri.h"
#include "selection/schuelersuche.h"
#include "selection/sortierfelder.h"
#include "signin/loginwindow.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

// Reads the IDs the list holds now, row by row from the shared student dataset. They are sorted so
// that a comparison with ids() is about which students are shown and not about their order.
QList<qint64> listenIDs()
{
    QList<qint64> ids;
    db::Query *q = DM1->qrySchueler;
    const int f = q->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < q->recordCount(); ++r)
        ids << q->rowValue(r, f).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives the first column of a query as sorted numbers, read over the test's own connection. A
// failing select is recorded as a test failure but does not stop the caller, which then goes on
// with the rows that are there.
QList<qint64> ids(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    QList<qint64> out;
    EXPECT_TRUE(c.select(sql, rs, werte)) << c.lastErrorText().toStdString();
    for (const auto &r : rs.rows)
        out << r.value(0).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

// With the quick filter turned off, the category tree sits in the list's slot: checking a class
// and closing the panel narrows the list to that class's active students.
TEST(KategorieFilter, CheckingAClassNarrowsTheListOnTheDemoSchool)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 60;
    DEMO_AUFBAUEN(demo, options);
    // A connection beside the program's own: the expected students are asked from the database
    // directly and not from the list under test.
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();

    QStringList messages;
    // Answers the modal dialogs of the session start. Message texts are collected so that a failed
    // start can print its reason; the login form gets the demo account; any other dialog is
    // rejected. The lambda holds references to locals of this test, so it must be taken out again
    // before they go.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ui::installDialogHandlers();
    {
        // The inner block makes the window and the modules end before the dialog handlers are
        // removed, so a dialog raised while they are torn down still finds its answerer.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        // The test runs the two start steps itself, which leaves a gap between them for changing a
        // setting.
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << messages.join(u'|').toStdString();
        // Checked only after the session start and before the next line dereferences it.
        ASSERT_TRUE(TessilSettings);
        TessilSettings->FPrivateSettings.SchnellfilterTessil2 = false;
        ASSERT_TRUE(fenster.FensterEinrichten()) << messages.join(u'|').toStdString();
        QApplication::processEvents();

        TSchuelerListe *liste = fenster.SchuelerListe();
        TKategorieFilterPanel *panel = liste->KategorieFilter();
        ASSERT_TRUE(panel);
        TSchuelerFilter *filter = panel->Filter();
        EXPECT_TRUE(liste->pnlSchuelerFilter->isVisible());
        EXPECT_FALSE(liste->pnlSchuelerFilterS2->isVisible());
        EXPECT_FALSE(panel->BaumSichtbar());
        // The standard selection is status 2 alone, which is why the list is compared with the
        // active, undeleted students below.
        EXPECT_EQ(filter->Get_Status_IDs(), QStringLiteral("2"));
        EXPECT_FALSE(panel->cbFilter->currentText().isEmpty());
        // The box has to describe the selection in words: a raw SQL condition with quoted values
        // would be caught by the apostrophe.
        EXPECT_FALSE(panel->cbFilter->currentText().contains(u'\''));
        // This set is the yardstick for the rest of the test: the list must come back to it after
        // the reset and again when the individual filter has no entry.
        const QList<qint64> aktive =
            ids(c, QStringLiteral("select ID from Schueler where Status=2 and Geloescht='-'"));
        EXPECT_EQ(listenIDs(), aktive);

        // A click on the box toggles the panel: this one opens the tree, the next one closes it
        // and applies what is checked.
        QTest::mouseClick(panel->cbFilter, Qt::LeftButton);
        ASSERT_TRUE(panel->BaumSichtbar());
        QStandardItem *klassen = filter->Kategorie(QStringLiteral("Klasse"));
        ASSERT_TRUE(klassen);
        ASSERT_GT(klassen->rowCount(), 0);
        QStandardItem *klasse = klassen->child(0, 0);
        // The tree item leads to its data object through NodeData; the ID is kept for the query
        // that works out the expected students.
        const int klasseID = TSchuelerFilter::NodeData(klasse)->DataObject->ID;
        klasse->setCheckState(Qt::Checked);
        EXPECT_TRUE(liste->btnStArtSearch->isEnabled());
        // Pictures are written only when the environment variable names a folder. The folder is
        // created here, and the second picture further down relies on that.
        if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
            QDir().mkpath(ordner);
            panel->FilterTree2->expand(klassen->index());
            QApplication::processEvents();
            EXPECT_TRUE(fenster.grab().save(ordner + QStringLiteral("/kategoriefilter.png")));
        }

        // Closing the panel by the box applies the selection.
        QTest::mouseClick(panel->cbFilter, Qt::LeftButton);
        EXPECT_FALSE(panel->BaumSichtbar());
        EXPECT_EQ(AktSchueler->FilterTyp(), ftSimple);
        // The class is matched by its name, taken from the checked ID, so class rows of the same
        // name in other terms count as well. For each student only the section of the student's
        // own current term with WechselNr=0 is looked at, which keeps earlier terms from adding
        // students.
        const QList<qint64> inKlasse = ids(
            c,
            QStringLiteral("select S.ID from Schueler S join SchuelerLernabschnittsdaten L on "
                           "L.Schueler_ID=S.ID and L.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                           "L.WechselNr=0 join Klassen K on K.ID=L.Klassen_ID where S.Status=2 and "
                           "S.Geloescht='-' and K.Klasse=(select Klasse from Klassen where ID=?)"),
            {klasseID});
        // With an empty class the next comparison would also hold for a list that had merely lost
        // its rows.
        ASSERT_FALSE(inKlasse.isEmpty());
        EXPECT_EQ(listenIDs(), inKlasse);
        EXPECT_TRUE(panel->cbFilter->currentText().contains(klasse->text()));

        // Back to the standard filter.
        filter->Reset();
        EXPECT_TRUE(panel->IstStandard());
        // The reset changes the selection in the tree; the search button's handler is called to
        // bring the list in line with it.
        liste->btnStArtSearchClick();
        EXPECT_EQ(AktSchueler->FilterTyp(), ftStandard);
        EXPECT_EQ(listenIDs(), aktive);
        // "Sortieren": the chosen order is stored and the list read in it.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            // This answerer replaces the one for the login: from here on message boxes are
            // rejected and their texts are no longer collected.
            auto *sort = qobject_cast<Tfrm_SelectSortFields *>(r.dialog);
            if (!sort)
                return int(QDialog::Rejected);
            sort->StandardWaehlen();
            // Rows count from 0, so row 1 of the standard order Klasse, Name, Vorname is the name.
            // Made descending, it gives "Schueler.Name desc" in the stored fields and "Name
            // (abst.)" in the stored text, with the other two unchanged.
            sort->lbRechts->setCurrentRow(1);
            sort->Absteigend(true);
            return int(QDialog::Accepted);
        });
        QAction *sortieren = fenster.Aktionen()->Aktion(QStringLiteral("Act_SchuelerEd_Sort"));
        ASSERT_TRUE(sortieren);
        // The dialog is answered inside trigger(), so the settings can be checked right after it.
        sortieren->trigger();
        EXPECT_EQ(SchoolSettings().SchuelerSortierFelder,
                  QStringLiteral("Klassen.Klasse,Schueler.Name desc,Schueler.Vorname"));
        EXPECT_EQ(SchoolSettings().SchuelerSortierText, QStringLiteral("Klasse, Name (abst.), Vorname"));
        // The list reads in that order (the database's collation decides the letters).
        EXPECT_TRUE(DM1->qrySchueler->sql().contains(QRegularExpression(QStringLiteral(
            R"(ORDER BY Klassen\.Klasse,Schueler\.Name( COLLATE \w+)? DESC,Schueler\.Vorname)"))))
            << DM1->qrySchueler->sql().toStdString();

        // "Suchen": the chosen student becomes the list's current row.
        const qint64 gesucht = aktive.last();
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *suche = qobject_cast<TFrm_SchuelerSuchen *>(r.dialog);
            if (!suche)
                return int(QDialog::Rejected);
            suche->edID->setText(QString::number(gesucht));
            // The search must find exactly one student. On any other count the dialog is rejected,
            // the list keeps its row and the check on AktuelleID below reports it. The ID looked
            // for is the highest active one, as the list of IDs is sorted.
            if (suche->Suchen() != 1)
                return int(QDialog::Rejected);
            suche->Uebernehmen();
            return int(QDialog::Accepted);
        });
        QAction *suchen = fenster.Aktionen()->Aktion(QStringLiteral("Act_SchuelerEd_Search"));
        ASSERT_TRUE(suchen);
        suchen->trigger();
        EXPECT_EQ(liste->AktuelleID(), gesucht);

        // The individual filter is the form of its mode: its test sets the list's condition.
        ASSERT_TRUE(ModusVerfuegbar(MODE_FILTER_1));
        ModeSwitcher()->setMode(MODE_FILTER_1);
        QApplication::processEvents();
        // The form is looked up only after the mode switch and a round of events, as it is the
        // switch that brings it up.
        auto *filterI = fenster.findChild<TFrm_FilterI *>();
        ASSERT_TRUE(filterI);
        EXPECT_TRUE(filterI->isVisible());
        filterI->edGeburtsort->setText(QStringLiteral("X"));
        // Testen gives the number of matches and also sets the list. No student of the demo school
        // is expected to have the birthplace "X", so the count is 0 and the list is empty. With
        // the field cleared, both come back to all active students.
        EXPECT_EQ(filterI->Testen(), 0);
        EXPECT_EQ(AktSchueler->FilterTyp(), ftIndivIDual);
        EXPECT_TRUE(listenIDs().isEmpty());
        filterI->edGeburtsort->clear();
        EXPECT_EQ(filterI->Testen(), aktive.size());
        EXPECT_EQ(listenIDs(), aktive);
        if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
            EXPECT_TRUE(fenster.grab().save(ordner + QStringLiteral("/filteri-hauptfenster.png")));
        }
        // The answerer now in force accepts only the search form, so a question raised by close()
        // would be answered with Rejected.
        TessilSettings->FCloseWithConfirmIndividual = false;
        fenster.close();
        // The provider goes after the window is closed but while the window object still exists;
        // the object itself ends with the block.
        destroyDmProvider();
    }
    ui::removeDialogHandlers();
    // Drops the last lambda, which refers to locals of this test.
    ui::setModalAnswerer({});
}

// A term change: the tree shows the classes of the new term, the old term's are gone.
TEST(KategorieFilter, TermChangeRebuildsTheClassList)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // The same answers as in the first test, but without collecting the message texts.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            return int(ui::mrOk);
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ui::installDialogHandlers();
    {
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten());
        TessilSettings->FPrivateSettings.SchnellfilterTessil2 = false;
        ASSERT_TRUE(fenster.FensterEinrichten());
        TKategorieFilterPanel *panel = fenster.SchuelerListe()->KategorieFilter();
        ASSERT_TRUE(panel);
        // The category item is fetched anew on every call, because the term change rebuilds the
        // tree and an item kept from before could be gone. A missing category gives an empty list.
        // The names are sorted so that the tree's own order plays no part.
        auto klassenImBaum = [&] {
            QStringList namen;
            QStandardItem *k = panel->Filter()->Kategorie(QStringLiteral("Klasse"));
            for (int i = 0; k && i < k->rowCount(); ++i)
                namen << k->child(i, 0)->text();
            namen.sort();
            return namen;
        };
        ASSERT_FALSE(klassenImBaum().isEmpty());
        // Makes sure that the class name the test is about to add is not there already.
        EXPECT_FALSE(klassenImBaum().contains(QStringLiteral("NEU1")));

        // The term change: a new term with its own classes becomes the current one.
        const int neu = c.scalar(QStringLiteral("select max(ID)+1 from Schuljahresabschnitte")).toInt();
        // IDs are assigned by hand, one above the highest in use: if that is 12, NEU1 gets 13 and
        // NEU2 gets 14.
        const int klasse = c.scalar(QStringLiteral("select max(ID)+1 from Klassen")).toInt();
        ASSERT_TRUE(c.execute(
            QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?, 2040, 1)"),
            {neu}));
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID, Sichtbar, "
                                     "Sortierung) values (?, 'NEU1', ?, '+', 1), (?, 'NEU2', ?, '+', 2)"),
                      {klasse, neu, klasse + 1, neu}));
        // The term and its classes exist before the school is pointed at them.
        ASSERT_TRUE(c.execute(QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"), {neu}));
        // The change was made over the test's connection, so the school object has to read its row
        // again. Only then does the window learn of the change; the other way round it would
        // rebuild for the old term.
        EigeneSchuleObj->Lese_Daten(true);
        ASSERT_EQ(EigeneSchuleObj->AktAbschnittID(), neu);
        fenster.AbschnittGewechselt();
        // Comparing the whole list also proves that no class of the old term is left.
        EXPECT_EQ(klassenImBaum(), (QStringList{QStringLiteral("NEU1"), QStringLiteral("NEU2")}));
        EXPECT_TRUE(panel->IstStandard());
        EXPECT_FALSE(panel->BaumSichtbar());

        TessilSettings->FCloseWithConfirmIndividual = false;
        fenster.close();
        destroyDmProvider();
    }
    ui::removeDialogHandlers();
    ui::setModalAnswerer({});
}

// With the category filter, a status chosen on the card must be one the tree selects: the quick
// filter's status list beside it is not what the list shows.
TEST(KategorieFilter, AStatusChosenOnTheCardMustBeSelectedInTheTree)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    QStringList meldungen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            meldungen << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ui::installDialogHandlers();
    {
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten());
        TessilSettings->FPrivateSettings.SchnellfilterTessil2 = false;
        // Set before the window is set up; with this flag off, the test expects a status outside
        // the selection to be refused.
        TessilSettings->FStatusWechselOhneFilterung = false;
        ASSERT_TRUE(fenster.FensterEinrichten());
        QApplication::processEvents();
        TKategorieFilterPanel *panel = fenster.SchuelerListe()->KategorieFilter();
        ASSERT_TRUE(panel);
        auto *status = fenster.findChild<QComboBox *>(QStringLiteral("lcbxStatus"));
        ASSERT_TRUE(status && status->isEnabled());
        // The position in the box of the entry whose data is status 6, not the status itself;
        // findData gives -1 when there is none, which the next line catches.
        const int extern_ = status->findData(6);
        ASSERT_GE(extern_, 0);
        // Chooses the entry as a user would and returns the status the dataset then holds.
        // QComboBox does not emit activated when the index is set from code, so the signal is sent
        // by hand. Messages are cleared first, so that those found afterwards belong to this
        // choice.
        const auto waehlen = [&] {
            meldungen.clear();
            status->setCurrentIndex(extern_);
            emit status->activated(extern_);
            return DM1->qrySchueler->fieldByName(QStringLiteral("Status"))->asInteger();
        };
        // only "Aktiv" is checked in the tree
        EXPECT_EQ(waehlen(), 2);
        // The refused choice leaves the field at 2 and gives exactly this one message.
        EXPECT_EQ(meldungen, QStringList{QStringLiteral(
                                 "Der Status, den Sie zuweisen wollen, muss in den aktuellen Auswahlkriterien "
                                 "enthalten sein.")});
        // The node for status 6 is found by the ID of its data object, so neither its caption nor
        // its position matters.
        QStandardItem *stati = panel->Filter()->Kategorie(QStringLiteral("Status"));
        ASSERT_TRUE(stati);
        for (int i = 0; i < stati->rowCount(); ++i)
            if (TSchuelerFilter::NodeData(stati->child(i, 0))->DataObject->ID == 6)
                stati->child(i, 0)->setCheckState(Qt::Checked);
        // Shows that the check mark has reached the filter before the same choice is tried again.
        ASSERT_TRUE(panel->Filter()->Is_Status_ID_Selected(6));
        EXPECT_EQ(waehlen(), 6);
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
        // The accepted status is only a pending edit; it is dropped so that no unsaved change is
        // open when the window closes.
        DM1->qrySchueler->cancel();

        TessilSettings->FCloseWithConfirmIndividual = false;
        fenster.close();
        destroyDmProvider();
    }
    ui::removeDialogHandlers();
    ui::setModalAnswerer({});
}

} // namespace
