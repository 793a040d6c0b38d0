// The general-address windows offscreen on a real SQLite school database: the editor follows the
// current address with its contacts, filters through the place catalogue, refuses to delete an
// address with students and deletes one without them together with its contacts, hands a new
// address's key back and fills the keys on closing; the search dialog's result and the students
// dialog's move; screenshots when TESSIL_UI_SCREENSHOTS names a folder.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "masterdata/adressesuchen.h"
#include "masterdata/allgadressenbearbeiten.h"
#include "schultestsupport.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Fixture with three addresses, their contacts and two students, and an editor built on query and
// objekt. Message boxes take their answers from the queue antworten and leave their text in boxen;
// the address search is answered by choosing its last letter tab. SetUp does not show the editor,
// so each test can set the address or the hand-over mode before FormShow().
class AdressenFensterTest : public schultest::SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // ASSERT leaves SetUp at once, so nothing is written when the database did not open.
        ASSERT_TRUE(oeffnen(false));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, "
                                                "'44135', 'Dortstadt'), (2, '50667', 'Kolstadt')")));
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO K_Adressart (ID, Bezeichnung) VALUES (1, 'Betrieb')")));
        // Müller Bau lies in place 1, Ölwerk Nord and Zander in place 2. Zander is the only name
        // under Z, which the search dialog relies on.
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO K_AllgAdresse (ID, AdressArt_ID, AllgAdrName1, AllgAdrStrassenname, AllgAdrHausNr, "
            "AllgAdrOrt_ID, AllgAdrBranche, Sichtbar, Sortierung) VALUES (1, 1, 'Müller Bau', 'Hauptstraße', "
            "'1', 1, "
            "'Bau', '+', 1), (2, 1, 'Ölwerk Nord', 'Überweg', '2', 2, 'Energie', '+', 2), (3, 1, 'Zander', "
            "'Amselweg', '3', 2, 'Handel', '+', 3)")));
        // One contact for address 1, two for address 2 and none for address 3, so a wrong link
        // between the two datasets shows up in the names.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name) "
                                                "VALUES (10, 1, 'Kranz'), (11, 2, 'Lind'), "
                                                "(12, 2, 'Mohn')")));
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (1, "
                           "'10A', 1)")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, "
                                                "Schuljahresabschnitts_ID) VALUES (5, 'Alt', "
                                                "'Ada', 2, '-', 1), (6, 'Berg', 'Bo', 2, '-', 1)")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                                "Schuljahresabschnitts_ID, Klassen_ID) VALUES "
                                                "(1, 5, 1, 1), (2, 6, 1, 1)")));
        // Both students hang on address 1 with contact 10. That makes address 1 the one that
        // cannot be deleted, while address 2 is free.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, "
                                                "Ansprechpartner_ID, Ausbilder) VALUES (100, 5, "
                                                "1, 10, 'Herr Kranz'), (101, 6, 1, 10, 'Herr Kranz')")));
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                boxen << m->Msg();
                // A question no test has prepared for is answered with No, so it cannot set off a
                // delete by itself.
                if (antworten.empty())
                    return int(ui::mrNo);
                const int a = antworten.front();
                antworten.pop_front();
                return a;
            }
            if (auto *s = qobject_cast<TFrm_AdresseSuchen *>(r.dialog)) {
                // Leaves Zander as the result, so an accepted search gives address 3.
                s->tabBuchstaben->setCurrentIndex(s->tabBuchstaben->count() - 1); // "Z"
                return int(QDialog::Accepted);
            }
            return QVariant();
        });
        query = std::make_unique<db::Query>(&conn);
        query->setSql(QStringLiteral("SELECT * FROM K_AllgAdresse"));
        objekt = std::make_unique<TBasisObjekt>(query.get());
        objekt->Name = QStringLiteral("Allgemeine Adressen");
        objekt->setTabellenname(QStringLiteral("K_AllgAdresse"));
        objekt->SortierFelder() = QStringList{QStringLiteral("AllgAdrName1;Name")};
        editor = std::make_unique<Tfrm_AllgAdressen_Bearbeiten>();
        editor->setListe(objekt.get());
        editor->resize(1100, 640);
    }
    void TearDown() override
    {
        // The reverse of the order of creation: the editor uses objekt, objekt holds a pointer to
        // query, and query works on the connection of the base class.
        editor.reset();
        objekt.reset();
        query.reset();
        SchulDbTest::TearDown();
    }
    // Gives an empty list when the editor has no contact dataset, and otherwise the names in the
    // dataset's own order.
    QStringList kontakte()
    {
        QStringList l;
        db::Query *ap = editor->Ansprechpartner();
        for (int r = 0; ap && r < ap->recordCount(); ++r)
            l << ap->rowValue(r, ap->fieldIndex(QStringLiteral("Name"))).toString();
        return l;
    }

    // Declared in the order of dependence, so that destruction in reverse order would also be
    // correct.
    std::unique_ptr<db::Query> query;
    std::unique_ptr<TBasisObjekt> objekt;
    std::unique_ptr<Tfrm_AllgAdressen_Bearbeiten> editor;
    QStringList boxen;
};

TEST_F(AdressenFensterTest, ContactsFollowFilterAndDelete)
{
    // Given before FormShow(), which then positions on address 2 and not on the first row.
    editor->setAdresse_ID(2);
    editor->FormShow();
    EXPECT_EQ(query->recordCount(), 3);
    EXPECT_EQ(editor->AktuelleAdresse(), 2) << "positioned on the address given";
    EXPECT_EQ(kontakte(), (QStringList{"Lind", "Mohn"}));
    // Only the address moves here; the contacts must follow without a further call.
    query->first();
    EXPECT_EQ(kontakte(), QStringList{"Kranz"});

    // The filter through the place catalogue and the street name; "*" in a name.
    editor->edFPLZ->setText(QStringLiteral("506"));
    // "506" fits 50667 and not 44135, so the two addresses of place 2 remain.
    editor->FilterSuchen();
    EXPECT_EQ(query->recordCount(), 2);
    editor->edFPLZ->clear();
    // The star stands for "ler B" in "Müller Bau".
    editor->edFName->setText(QStringLiteral("Mül*au"));
    editor->FilterSuchen();
    EXPECT_EQ(query->recordCount(), 1);
    editor->edFName->clear();
    // Searching with empty fields lifts the filter; otherwise address 2 would not be among the
    // rows located below.
    editor->FilterSuchen();

    // Linked students stop the delete; "Schüler zeigen" is offered.
    query->locate(QStringLiteral("ID"), 1);
    int gezeigt = 0;
    editor->OnSchuelerZeigen = [&](qint64 a) { gezeigt = int(a); };
    // The answer to the offer to show the students, not to a delete: it leads to OnSchuelerZeigen
    // with key 1, and the address stays.
    antworten = {ui::mrYes};
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    ASSERT_FALSE(boxen.isEmpty());
    EXPECT_TRUE(boxen.last().contains(QStringLiteral("2 Schüler"))) << boxen.last().toStdString();
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID = 1")), 1);

    // Without students: the address and its contacts, after the question.
    query->locate(QStringLiteral("ID"), 2);
    antworten = {ui::mrNo};
    editor->NavigatorBeforeAction(TEditorNavAktion::Loeschen);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID = 2")), 1)
        << "No deletes nothing";
    antworten = {ui::mrYes};
    // False is returned after a successful delete too, just as after a refusal, because the editor
    // has handled the action itself. Only the counts in the tables tell the two apart.
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID = 2")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner WHERE Adresse_ID = 2")), 0);
    EXPECT_EQ(query->recordCount(), 2);

    ASSERT_TRUE(editor->FormCloseQuery());
    editor->FormClose();
    // The rows were inserted without a GU_ID, so closing must have filled it for addresses and
    // contacts alike.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_AllgAdresse WHERE GU_ID IS NULL")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner WHERE GU_ID IS NULL")), 0);
    // The filter must not stay behind on objekt, which outlives the form.
    EXPECT_TRUE(objekt->Zusatzbedingung.isEmpty());
}

// While open, the district list offers the districts of the address's place (and the stored one);
// the one chosen is written, and the closed list holds every district again.
TEST_F(AdressenFensterTest, DistrictListFollowsThePlace)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Ortsteil (ID, Bezeichnung, Ort_ID) VALUES (1, "
                                            "'Innenstadt', 1), (2, 'Hafen', 1), (3, 'Altstadt', 2)")));
    // On purpose a district of place 2 on an address in place 1: the list has to keep a stored
    // value that does not belong to the place.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE K_AllgAdresse SET AllgOrtsteil_ID = 3 WHERE ID = 1")));
    editor->setAdresse_ID(1);
    editor->FormShow();
    // The click below needs a window that is shown and has handled its events.
    editor->show();
    QApplication::processEvents();
    auto *teil = editor->findChild<QComboBox *>(QStringLiteral("lcbOrtsteil"));
    ASSERT_TRUE(teil);
    const auto texte = [teil] {
        QStringList l;
        for (int i = 0; i < teil->count(); ++i)
            l << teil->itemText(i);
        return l;
    };
    EXPECT_EQ(teil->currentText(), QStringLiteral("Altstadt"))
        << "a district of another place keeps its name";
    EXPECT_EQ(texte(), (QStringList{"", "Altstadt", "Hafen", "Innenstadt"}));

    // Opening narrows the list to Hafen and Innenstadt, the districts of place 1, and puts the
    // stored Altstadt behind them. All three districts still appear, so the changed order is what
    // shows the difference.
    QTest::mouseClick(teil, Qt::LeftButton);
    EXPECT_EQ(texte(), (QStringList{"", "Hafen", "Innenstadt", "Altstadt"}));
    EXPECT_EQ(teil->currentText(), QStringLiteral("Altstadt"));
    // Looked up while the list is open, because positions differ: Hafen is at 1 here and at 2 in
    // the closed list.
    const int hafen = teil->findText(QStringLiteral("Hafen"));
    teil->setCurrentIndex(hafen);
    // setCurrentIndex() does not send activated, which Qt keeps for a choice by the user, so the
    // test sends it itself.
    emit teil->activated(hafen);
    teil->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(texte(), (QStringList{"", "Altstadt", "Hafen", "Innenstadt"}));
    EXPECT_EQ(teil->currentText(), QStringLiteral("Hafen"));
    EXPECT_EQ(query->fieldByName(QStringLiteral("AllgOrtsteil_ID"))->asString(), QStringLiteral("2"));
}

TEST_F(AdressenFensterTest, NewEntryHandsItsKeyBackWithAContact)
{
    bool uebernommen = false;
    // Has to precede FormShow(), which in this mode starts with a new row.
    editor->setUebernahmeAktiv(true);
    editor->OnUebernommen = [&] { uebernommen = true; };
    editor->FormShow();
    ASSERT_EQ(query->state(), db::DatasetState::Insert);
    // isHidden() asks for the button's own state. isVisible() would be false here in any case,
    // because the window is never shown.
    EXPECT_FALSE(editor->btnUebernehmen->isHidden());
    query->fieldByName(QStringLiteral("AllgAdrName1"))->setValue(QStringLiteral("Neubau KG"));
    // A contact first posts the address, which then owns it.
    editor->actApNeu->trigger();
    ASSERT_EQ(editor->Ansprechpartner()->state(), db::DatasetState::Insert);
    editor->Ansprechpartner()->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
    editor->actApSpeichern->trigger();
    ASSERT_TRUE(editor->Uebernehmen());
    EXPECT_TRUE(uebernommen);
    // The key comes back as text and is used both to find the address and to check that the
    // contact belongs to it.
    const QString id = editor->UebernahmeWert();
    EXPECT_EQ(wert(QStringLiteral("SELECT AllgAdrName1 FROM K_AllgAdresse WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Neubau KG"));
    EXPECT_EQ(
        wert(QStringLiteral("SELECT Adresse_ID FROM AllgAdrAnsprechpartner WHERE Name = 'Neu'")).toString(),
        id);

    // Comes after the checks because it changes the filter box and the current row. Without a
    // folder the block is skipped.
    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        editor->grpFilter->setChecked(true);
        query->locate(QStringLiteral("ID"), 1);
        uitest::shootWindow(editor.get(), QStringLiteral("allgadressen"));
    }
}

TEST_F(AdressenFensterTest, SearchDialogAndStudentsMovedToAnotherAddress)
{
    TFrm_AdresseSuchen suche(&conn);
    ASSERT_TRUE(suche.Suchen());
    EXPECT_EQ(suche.grdAdressen->rowCount(), 3);
    suche.tabBuchstaben->setCurrentIndex(suche.tabBuchstaben->count() - 1);
    // ASSERT, because the calls below read the result row. Zander gives key 3 and the second line
    // "50667 Kolstadt Amselweg 3", made up of postcode, place, street and number.
    ASSERT_EQ(suche.grdAdressen->rowCount(), 1) << "tab Z";
    EXPECT_EQ(suche.Adresse_ID(), 3);
    EXPECT_EQ(suche.AdressE1(), QStringLiteral("Zander"));
    EXPECT_EQ(suche.AdressE2(), QStringLiteral("50667 Kolstadt Amselweg 3"));
    suche.edPLZ->setText(QStringLiteral("44135"));
    // Leaves the letter Z, which would exclude the only address with postcode 44135, Müller Bau.
    suche.tabBuchstaben->setCurrentIndex(0);
    EXPECT_EQ(suche.grdAdressen->rowCount(), 1);
    EXPECT_EQ(suche.grdAdressen->item(0, 2)->text(), QStringLiteral("44135"));
    suche.setNeueingabeErlaubt(false);
    EXPECT_TRUE(suche.btnNeueintrag->isHidden());

    TFrm_AllgAdrSchueler dlg(&conn);
    // The students dialog gets its target through this callback. execModal() ends in the answerer
    // of SetUp, which picks tab Z and accepts, so the result is 3; a cancelled search would give
    // 0.
    dlg.AdresseWaehlen = [&] {
        TFrm_AdresseSuchen s(&conn);
        return ui::execModal(&s) == QDialog::Accepted ? s.Adresse_ID() : qint64(0);
    };
    dlg.setAdress_ID(1);
    ASSERT_EQ(dlg.grdSchueler->dataset()->recordCount(), 2);
    dlg.grdSchueler->selectAll();
    ASSERT_TRUE(dlg.MarkierteZuweisen());
    EXPECT_EQ(boxen.last(), QStringLiteral("Fertig"));
    // Contact 10 belongs to address 1, so the move must clear the contact and Ausbilder along with
    // changing the address. Both rows have to meet all three conditions.
    EXPECT_EQ(
        anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler_AllgAdr WHERE Adresse_ID = 3 AND Ausbilder IS "
                              "NULL AND Ansprechpartner_ID IS NULL")),
        2);
    // The dialog still stands on address 1, which has no students left.
    EXPECT_EQ(dlg.grdSchueler->dataset()->recordCount(), 0);
    dlg.DarfAendern = [] { return false; };
    dlg.setAdress_ID(3);
    EXPECT_FALSE(dlg.MarkierteZuweisen()) << "refused where it runs";

    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        uitest::shootWindow(&dlg, QStringLiteral("allgadrschueler"));
        // Undoes the postcode and the ban on new entries set above, and searches again so that the
        // picture shows the full list.
        suche.edPLZ->clear();
        suche.setNeueingabeErlaubt(true);
        suche.Suchen();
        uitest::shootWindow(&suche, QStringLiteral("adressesuchen"));
    }
}

} // namespace
