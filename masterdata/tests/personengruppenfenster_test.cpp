// The person-group window offscreen on a real SQLite school database: the members follow the
// chosen group in either order, renumbering in the shown order, a new member's keys, the contact
// refresh after its confirmation, mail to the marked members with an address, and a user without
// right 12 or 75 who changes nothing; a screenshot when TESSIL_UI_SCREENSHOTS names a folder.

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QToolBar>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "masterdata/personengruppenbearbeiten.h"
#include "schultestsupport.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Builds the window on a small fixed database: the group query feeds the TBasisObjekt, which is
// handed to the window as its list. Rights, SMTP availability and sending are callbacks, so the
// tests steer them through darf and read the result in gesendet. Message boxes are recorded in
// boxen and answered from antworten.
class PersonenGruppenFensterTest : public schultest::SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        ASSERT_TRUE(oeffnen(false));
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '44135', "
                                        "'Dortstadt')")));
        // Teacher and student both have ID 7. The refresh can find the right person only by using
        // PersonArt together with Person_ID.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Strassenname, "
                                                "HausNr, Ort_ID, EMailDienstlich) VALUES (7, "
                                                "'LEH', 'Lehr', 'Lindenweg', '3', 1, 'dienst@l.de')")));
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO Schueler (ID, Name, Vorname, Strassenname, Ort_ID, Fax) VALUES (7, 'Schuel', 'Sam', "
            "'Birkenallee', 1, '0151-7')")));
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO Personengruppen (ID, Gruppenname, Gruppenart) VALUES (1, 'Schulkonferenz', "
            "'Schulkonferenz'), (2, 'Leitung', 'Schulleitung')")));
        // Order by sort value (2, 3, 1), by name (3, 1, 2) and by key (1, 2, 3) all differ for
        // group 1, so a wrong order cannot pass. Member 1 has no address.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, "
                                                "Person_ID, PersonArt, PersonName, PersonVorname, "
                                                "PersonEmail, Sortierung) VALUES (1, 1, 7, 'L', 'Lehr', "
                                                "'Lea', NULL, 3), (2, 1, 7, 'S', 'Schuel', 'Sam', "
                                                "'sam@s.de', 1), (3, 1, NULL, 'A', 'Anders', 'Ann', "
                                                "'ann@a.de', 2), (4, 2, NULL, 'A', 'Boss', 'Bea', "
                                                "'bea@b.de', 1)")));
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                boxen << m->Msg();
                // A question the test did not plan for is answered with Cancel. A test must
                // therefore queue its answers, in the order of the questions, before the call that
                // asks.
                if (antworten.empty())
                    return int(ui::mrCancel);
                const int a = antworten.front();
                antworten.pop_front();
                return a;
            }
            return QVariant();
        });
        // Query, object and window are linked by plain pointers, so they are created in this
        // order.
        query = std::make_unique<db::Query>(&conn);
        query->setSql(QStringLiteral("select * from Personengruppen order by Gruppenname"));
        objekt = std::make_unique<TBasisObjekt>(query.get());
        objekt->Name = QStringLiteral("Personengruppen");
        objekt->setTabellenname(QStringLiteral("Personengruppen"));
        objekt->SortierFelder() = QStringList{QStringLiteral("Gruppenname;Name der Gruppe")};
        fenster = std::make_unique<TFrm_PersonenGruppen>();
        fenster->setListe(objekt.get());
        // Reads darf at each call, so a test can still change it after SetUp.
        fenster->DarfAendern = [this] { return darf; };
        fenster->SmtpVersand = [] { return true; };
        fenster->DienstlicheAdresse = [] { return true; };
        // Stands in for the actual sending and keeps the recipients of the last mail.
        fenster->OnSmtpSenden = [this](const QStringList &a, bool) { gesendet = a; };
        fenster->resize(1200, 560);
    }
    void TearDown() override
    {
        // Reverse order of creation: the window goes before the object it shows, and the query
        // before the base class cleans up.
        fenster.reset();
        objekt.reset();
        query.reset();
        SchulDbTest::TearDown();
    }
    QStringList namen()
    {
        // Reads the rows by index in their current order, which is what the order checks compare.
        QStringList l;
        db::Query *m = fenster->Mitglieder();
        for (int r = 0; r < m->recordCount(); ++r)
            l << m->rowValue(r, m->fieldIndex(QStringLiteral("PersonName"))).toString();
        return l;
    }

    bool darf = true;
    QStringList boxen, gesendet;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<TBasisObjekt> objekt;
    std::unique_ptr<TFrm_PersonenGruppen> fenster;
};

TEST_F(PersonenGruppenFensterTest, MembersOrderRefreshAndMail)
{
    fenster->FormShow();
    // "Leitung" sorts before "Schulkonferenz", so group 1 has to be chosen explicitly. Moving the
    // group query is enough; the members follow without a call to the window.
    ASSERT_TRUE(query->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(namen(), (QStringList{"Schuel", "Anders", "Lehr"})) << "by sort value at the start";
    EXPECT_EQ(fenster->grpMitglieder->title(), QStringLiteral("Mitglieder der Gruppe \"Schulkonferenz\""));
    fenster->setMitgliederNachName(true);
    EXPECT_EQ(namen(), (QStringList{"Anders", "Lehr", "Schuel"}));
    EXPECT_FALSE(fenster->btnReorganisieren->isHidden());
    antworten = {ui::mrYes};
    ASSERT_TRUE(fenster->SortierungReorganisieren());
    // Renumbering goes in steps of ten along the shown name order: Anders 10, Lehr 20, Schuel 30.
    // Member 2 is Schuel.
    EXPECT_EQ(wert(QStringLiteral("SELECT Sortierung FROM Personengruppen_Personen WHERE ID = 2")).toInt(),
              30);
    query->locate(QStringLiteral("ID"), 2);
    EXPECT_EQ(namen(), QStringList{"Boss"});
    query->locate(QStringLiteral("ID"), 1);

    // A new member: key and sort value from the member keys, the group's key.
    fenster->actNeu->trigger();
    db::Query *m = fenster->Mitglieder();
    ASSERT_EQ(m->state(), db::DatasetState::Insert);
    m->fieldByName(QStringLiteral("PersonName"))->setValue(QStringLiteral("Neu"));
    fenster->actSpeichern->trigger();
    // Group 1, key 5 as one above the highest key 4, and sort value 4, which puts the new member
    // ahead of the renumbered 10, 20 and 30.
    EXPECT_EQ(wert(QStringLiteral(
                       "SELECT Gruppe_ID || '/' || ID || '/' || Sortierung FROM Personengruppen_Personen "
                       "WHERE PersonName = 'Neu'"))
                  .toString(),
              QStringLiteral("1/5/4"));

    // The refresh asks first; Cancel writes nothing.
    EXPECT_TRUE(fenster->AktionAusfuehren(QStringLiteral("Act_KatalogExt_PersGroups_DatenABGleich")));
    // antworten is empty again at this point, so the question is answered with Cancel.
    EXPECT_TRUE(wert(QStringLiteral("SELECT PersonStrassenname FROM Personengruppen_Personen WHERE ID = 1"))
                    .isNull());
    antworten = {ui::mrOk};
    ASSERT_TRUE(fenster->DatenAbgleichen());
    // The teacher's service address is used because DienstlicheAdresse returns true.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT PersonEmail FROM Personengruppen_Personen WHERE ID = 1")).toString(),
        QStringLiteral("dienst@l.de"));
    // A student's mobile number comes from the Fax column.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT PersonMobil FROM Personengruppen_Personen WHERE ID = 2")).toString(),
        QStringLiteral("0151-7"));

    // Three marked, one without address: the two others.
    query->locate(QStringLiteral("ID"), 1);
    // By sort value the rows are now Neu (4), Anders (10), Lehr (20) and Schuel (30). Rows 0, 1
    // and 3 get marked, and Neu is the one without an address.
    fenster->setMitgliederNachName(false);
    fenster->grdMitglieder->selectRow(0);
    // selectRow replaces the selection, so the further rows are added through the selection model.
    fenster->grdMitglieder->selectionModel()->select(fenster->grdMitglieder->model()->index(1, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fenster->grdMitglieder->selectionModel()->select(fenster->grdMitglieder->model()->index(3, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(fenster->EMailSenden());
    EXPECT_EQ(gesendet.size(), 2);
    EXPECT_TRUE(gesendet.contains(QStringLiteral("ann@a.de")));

    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        fenster->setWindowTitle(QStringLiteral("Personengruppen bearbeiten"));
        uitest::shootWindow(fenster.get(), QStringLiteral("personengruppen"));
    }
    ASSERT_TRUE(fenster->FormCloseQuery());
    fenster->FormClose();
}

TEST_F(PersonenGruppenFensterTest, WithoutTheRightsNothingChanges)
{
    // Set before FormShow, since the controls are checked right after it.
    darf = false;
    fenster->FormShow();
    EXPECT_FALSE(fenster->navMitglieder->isEnabled());
    EXPECT_FALSE(fenster->btnReorganisieren->isEnabled());
    // Both questions would be agreed to if they were asked. Nothing changing is thus due to the
    // missing right and not to a Cancel.
    antworten = {ui::mrOk, ui::mrYes};
    EXPECT_FALSE(fenster->DatenAbgleichen());
    EXPECT_FALSE(fenster->SortierungReorganisieren());
    fenster->actNeu->trigger();
    // Still in Browse: the action did not start an insert, so there is no half-entered member to
    // save or discard.
    EXPECT_EQ(fenster->Mitglieder()->state(), db::DatasetState::Browse);
    EXPECT_TRUE(boxen.isEmpty()) << "refused before any question";
    EXPECT_TRUE(wert(QStringLiteral("SELECT PersonStrassenname FROM Personengruppen_Personen WHERE ID = 1"))
                    .isNull());
}

} // namespace
