// Saved student lists on a real school database of either kind: who sees which list, adding and
// removing members, and deleting lists.

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "masterdata/schuelerlisten.h"
#include "masterdata/tests/katalogtestsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

using katalogtest::KatalogTest;
using masterdata::TFrm_SchuelerListen_Bearbeiten;
using masterdata::TFrm_SchuelerListeWaehlen;
using masterdata::TSchuelerListe;

// Runs each test on both databases with four students, four lists and one TSchuelerListe. The user
// is simulated through als(), so a test can change login, administrator status and rights at will
// without signing in.
class SchuelerListenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here. Without this check the inserts below would run without a usable
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lists and their members are cleared first because the tests rely on fixed IDs and
        // exact counts.
        exec(QStringLiteral("delete from SchuelerListe"));
        exec(QStringLiteral("delete from SchuelerListe_Inhalt"));
        // The section ID that eigeneSchule returns ties class, students and their section data
        // together. The editor shows members by their class in the current section, so another ID
        // here would leave its grid empty.
        const int sja = eigeneSchule(QStringLiteral("GY"));
        exec(QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values (1, '5a', ?)"),
             {sja});
        const char *namen[][2] = {{"Adler", "Anna"}, {"Berg", "Ben"}, {"Clausen", "Clara"}, {"Dorn", "Dana"}};
        for (int i = 1; i <= 4; ++i) {
            exec(QStringLiteral("insert into Schueler (ID, Name, Vorname, Status, Geloescht, "
                                "Schuljahresabschnitts_ID) values (?, ?, ?, 2, '-', ?)"),
                 {i, QString::fromUtf8(namen[i - 1][0]), QString::fromUtf8(namen[i - 1][1]), sja});
            // Student 4 has no class in the current section: not shown as a member.
            exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                "Schuljahresabschnitts_ID, Klassen_ID) values (?, ?, ?, ?)"),
                 {i, i, sja, i == 4 ? QVariant() : QVariant(1)});
        }
        // (ID, name, maker, private)
        const std::tuple<int, const char *, const char *, const char *> listen[] = {
            {1, "Theater-AG", "Meier", "+"},
            {2, "Chor", "Meier", "-"},
            {3, "Förderkurs", "Admin", "+"},
            {4, "Fahrt Berlin", "Admin", "-"}};
        // Two makers with one private ("+") and one public ("-") list each. This gives the four
        // combinations that the chooser and delete tests need.
        for (const auto &[id, bez, erz, privat] : listen)
            exec(QStringLiteral(
                     "insert into SchuelerListe (ID, Bezeichnung, Erzeuger, Privat) values (?, ?, ?, ?)"),
                 {id, QString::fromUtf8(bez), QString::fromUtf8(erz), QString::fromUtf8(privat)});
        // Pairs of list and student: list 2 has all four students, list 1 has student 1, and lists
        // 3 and 4 start empty.
        for (const auto &[l, s] :
             {std::pair{2, 1}, std::pair{2, 2}, std::pair{2, 3}, std::pair{2, 4}, std::pair{1, 1}})
            exec(QStringLiteral("insert into SchuelerListe_Inhalt (Liste_ID, Schueler_ID) values (?, ?)"),
                 {l, s});

        katalogtest::Definition d;
        d.name = QStringLiteral("Schülergruppen");
        d.tabelle = QStringLiteral("SchuelerListe");
        d.sortierFelder = {QStringLiteral("Bezeichnung;Bezeichnung")};
        d.required = QStringLiteral("Bezeichnung");
        liste = objekt<TSchuelerListe>(d);
        // The members get a query of their own, separate from the one behind the lists, so that
        // both can be open at the same time in the editor.
        inhalt = std::make_unique<db::Query>(&conn());
        liste->setInhalt(inhalt.get());
        als(QStringLiteral("Admin"), true);
    }

    // Replaces the three callbacks through which the list asks about the user. The values are
    // captured by copy, so they outlive the call. Rights not named in rechte count as missing.
    void als(const QString &login, bool admin, QList<int> rechte = {})
    {
        liste->LoginName = [login] { return login; };
        liste->IstAdministrator = [admin] { return admin; };
        liste->HatRecht = [rechte](int r) { return rechte.contains(r); };
    }

    // Runs the chooser; the answer picks the list with that name (empty: cancel).
    int waehlen(const QString &name, QStringList *angeboten = nullptr)
    {
        // The lambda captures the arguments by reference, so it may only be installed while this
        // function runs. That is why the previous answerer is put back before returning.
        const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<TFrm_SchuelerListeWaehlen *>(r.dialog);
            EXPECT_TRUE(dlg);
            if (!dlg)
                return QDialog::Rejected;
            db::Dataset *q = dlg->grd->dataset();
            // The offered rows are read while the dialog is open, each as "name/maker". Afterwards
            // it is too late, since the chooser test expects the list query to be closed again.
            if (angeboten)
                for (q->first(); !q->eof(); q->next())
                    *angeboten << q->fieldByName(QStringLiteral("Bezeichnung"))->asString() +
                                      QLatin1Char('/') +
                                      q->fieldByName(QStringLiteral("Erzeuger"))->asString();
            if (name.isEmpty())
                return QDialog::Rejected;
            // Types the first three letters in lower case, so "Fahrt Berlin" is searched as "fah".
            // The list found becomes the current row, and its ID is what Ausgewaehlt returns on
            // accept.
            dlg->edS->setText(name.left(3).toLower());
            return QDialog::Accepted;
        });
        const int id = liste->Ausgewaehlt();
        ui::setModalAnswerer(vorher);
        return id;
    }

    // Reads the members straight from the table, past the class condition of the editor. Student 4
    // therefore appears here although the editor's grid does not show the row.
    QList<int> mitglieder(int listeID)
    {
        QList<int> ids;
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral(
                "select Schueler_ID from SchuelerListe_Inhalt where Liste_ID=? order by Schueler_ID"),
            rs, {listeID}));
        for (const auto &r : rs.rows)
            ids << r.at(0).toInt();
        return ids;
    }

    TSchuelerListe *liste = nullptr;
    std::unique_ptr<db::Query> inhalt;
};

TEST_P(SchuelerListenTest, ChooserOffersOwnAndPublicListsOnlyAlsoToAdministrators)
{
    // Expected offers for each login, sorted by name. The administrator does not get "Theater-AG",
    // because it is private and made by someone else. A user without own lists gets the two public
    // ones.
    const struct
    {
        const char *login;
        bool admin;
        QStringList angeboten;
    } faelle[] = {
        {"Admin", true, {"Chor/Meier", "Fahrt Berlin/Admin", "Förderkurs/Admin"}},
        {"Meier", false, {"Chor/Meier", "Fahrt Berlin/Admin", "Theater-AG/Meier"}},
        {"Schulz", false, {"Chor/Meier", "Fahrt Berlin/Admin"}},
    };
    for (const auto &f : faelle) {
        als(QString::fromUtf8(f.login), f.admin);
        QStringList angeboten;
        // Cancelling returns 0, and the two checks below make sure that the query is closed and
        // the visibility condition removed. A condition left behind would also narrow the next
        // view of the lists.
        EXPECT_EQ(waehlen(QString(), &angeboten), 0);
        EXPECT_EQ(angeboten, f.angeboten) << f.login;
        EXPECT_FALSE(liste->Datenquelle()->isActive());
        EXPECT_TRUE(liste->Zusatzbedingung.isEmpty());
    }
    als(QStringLiteral("Schulz"), false);
    EXPECT_EQ(waehlen(QStringLiteral("Fahrt Berlin")), 4);
    EXPECT_EQ(liste->Bezeichnung(), QStringLiteral("Fahrt Berlin"));
    // A login name that tries to widen the condition stays a value.
    als(QStringLiteral("x' OR '1'='1"), false);
    QStringList angeboten;
    waehlen(QString(), &angeboten);
    // The two public lists, the same as for a user who owns nothing. Had the quote ended the value
    // in the SQL, the private lists would have been offered as well.
    EXPECT_EQ(angeboten.size(), 2);
}

TEST_P(SchuelerListenTest, AddAndRemoveMembersAtomically)
{
    EXPECT_TRUE(liste->Hinzufuegen(4, QList<qint64>{1, 2}));
    EXPECT_TRUE(liste->Hinzufuegen(4, 2)); // already a member: no second row, no failure
    EXPECT_EQ(mitglieder(4), (QList<int>{1, 2}));
    EXPECT_TRUE(liste->InhaltLoeschen(2, QList<qint64>{1, 3}));
    EXPECT_EQ(mitglieder(2), (QList<int>{2, 4}));

    // A failing delete in the middle leaves every member in place.
    loeschSperre(QStringLiteral("SchuelerListe_Inhalt"));
    // The delete lock makes the removal fail. It must be lifted before the test goes on, and the
    // unchanged members 2 and 4 show that nothing was half removed.
    EXPECT_FALSE(liste->InhaltLoeschen(2, QList<qint64>{2, 4}));
    loeschSperreAufheben();
    EXPECT_EQ(mitglieder(2), (QList<int>{2, 4}));
}

TEST_P(SchuelerListenTest, EditorShowsMembersWithClassAndRemovesMarkedOrCurrent)
{
    // Right 12 is granted here and withheld in WithoutRightTheEditorIsReadOnly, where the same
    // window allows no change.
    als(QStringLiteral("Meier"), false, {12});
    liste->OnBeforeEdit();
    TFrm_SchuelerListen_Bearbeiten editor(*liste);
    editor.FormShow();
    // Moving to list 2 is enough to fill the editor: the name, the member query and the count
    // label all follow the current list.
    ASSERT_TRUE(liste->Datenquelle()->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(editor.edBez->text(), QStringLiteral("Chor"));
    ASSERT_TRUE(inhalt->isActive());
    EXPECT_EQ(inhalt->recordCount(), 3); // Dorn has no class this section
    EXPECT_EQ(editor.lblAnzahl->text(), QStringLiteral("Anzahl: 3"));
    EXPECT_TRUE(editor.btnDEl->isEnabled());

    // One marked row: only the current member goes.
    ASSERT_TRUE(inhalt->setRecNo(2)); // Berg
    editor.grdListeInhalt->selectRow(1);
    editor.btnDElClick();
    EXPECT_EQ(mitglieder(2), (QList<int>{1, 3, 4}));
    EXPECT_EQ(editor.lblAnzahl->text(), QStringLiteral("Anzahl: 2"));

    // Two marked rows: both go.
    editor.grdListeInhalt->selectionModel()->clearSelection();
    // The flag Select adds to the selection without replacing it, so after both calls rows 0 and 1
    // are marked. These are students 1 and 3. Student 4 is not displayed and therefore stays in
    // the list.
    editor.grdListeInhalt->selectionModel()->select(editor.grdListeInhalt->model()->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor.grdListeInhalt->selectionModel()->select(editor.grdListeInhalt->model()->index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor.btnDElClick();
    EXPECT_EQ(mitglieder(2), (QList<int>{4}));
    editor.FormClose();
    liste->OnAfterEdit();
    EXPECT_FALSE(liste->InhaltZeigenAktiv());
}

TEST_P(SchuelerListenTest, WithoutRightTheEditorIsReadOnly)
{
    als(QStringLiteral("Schulz"), false);
    liste->OnBeforeEdit();
    TFrm_SchuelerListen_Bearbeiten editor(*liste);
    editor.FormShow();
    EXPECT_TRUE(editor.edBez->isReadOnly());
    EXPECT_FALSE(editor.btnDEl->isEnabled());
    // Calls the handler directly, past the disabled button. The handler must refuse by itself, so
    // all four members are still there.
    editor.btnDElClick();
    EXPECT_EQ(mitglieder(2), (QList<int>{1, 2, 3, 4}));
    editor.FormClose();
    liste->OnAfterEdit();
}

TEST_P(SchuelerListenTest, NewListIsPrivateAndBelongsToTheUser)
{
    als(QStringLiteral("Meier"), false, {12});
    liste->OnBeforeEdit();
    db::Query *q = liste->Datenquelle();
    // append already fills in the defaults: private, and the current login as maker. Only the name
    // is left to enter, which the definition marks as required before post.
    ASSERT_TRUE(q->append());
    EXPECT_EQ(q->fieldByName(QStringLiteral("Privat"))->asString(), QStringLiteral("+"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Erzeuger"))->asString(), QStringLiteral("Meier"));
    q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    liste->OnAfterEdit();
    EXPECT_EQ(
        wert(QStringLiteral("select Erzeuger from SchuelerListe where Bezeichnung='Neue Gruppe'")).toString(),
        QStringLiteral("Meier"));
}

// The delete goes through the query itself and not through a button, so the refusal must sit at
// the dataset. The three cases run on the same data, and each uses a different list.
TEST_P(SchuelerListenTest, DeletingAnotherUsersListIsRefusedWhereverTheDeleteComesFrom)
{
    const struct
    {
        const char *login;
        bool admin;
        int listeID;
        bool geloescht;
    } faelle[] = {
        {"Schulz", false, 4, false}, // public list of another user
        {"Meier", false, 2, true},   // own list, with its members
        {"Admin", true, 1, true},    // administrators delete any list they see
    };
    for (const auto &f : faelle) {
        // Messages are cleared for each case, so that exactly one message can be expected for the
        // refused delete.
        meldungen.clear();
        als(QString::fromUtf8(f.login), f.admin);
        liste->OnBeforeEdit();
        db::Query *q = liste->Datenquelle();
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), f.listeID)) << f.login;
        const int vorher = mitglieder(f.listeID).size();
        q->remove();
        liste->OnAfterEdit();
        const bool da =
            wert(QStringLiteral("select count(*) from SchuelerListe where ID=?"), {f.listeID}).toInt() == 1;
        EXPECT_EQ(!da, f.geloescht) << f.login;
        EXPECT_EQ(mitglieder(f.listeID).size(), f.geloescht ? 0 : vorher) << f.login;
        if (!f.geloescht) {
            ASSERT_EQ(meldungen.size(), 1u);
            EXPECT_EQ(meldungen[0].text,
                      QStringLiteral("Diese Schülergruppe kann von Ihnen nicht gelöscht werden"));
        }
    }
}

TEST_P(SchuelerListenTest, Screenshots)
{
    // The pictures are taken on SQLite and only if a folder is set; otherwise the test is skipped.
    if (uitest::screenshotDir().isEmpty() || isMariaDb())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    als(QStringLiteral("Meier"), false, {12});
    liste->OnBeforeEdit();
    {
        // The inner block destroys the editor before OnAfterEdit ends the editing of the list it
        // refers to.
        TFrm_SchuelerListen_Bearbeiten editor(*liste);
        editor.FormShow();
        liste->Datenquelle()->locate(QStringLiteral("ID"), 2);
        uitest::shootWindow(&editor, QStringLiteral("masterdata-schuelerlisten-bearbeiten"));
        editor.FormClose();
    }
    liste->OnAfterEdit();
    // The visibility condition has to be set before the data is read, otherwise the chooser would
    // show private lists of other users. SichtbarkeitAufheben takes it back at the end.
    liste->SichtbarkeitSetzen();
    liste->Lese_Alle_Daten();
    TFrm_SchuelerListeWaehlen dlg(liste->Datenquelle());
    uitest::shootWindow(&dlg, QStringLiteral("masterdata-schuelerlisten-waehlen"));
    // The dialog lives until the end of the test, so its grid is detached before the query is
    // closed under it.
    dlg.grd->setDataset(nullptr);
    liste->Datenquelle()->close();
    liste->SichtbarkeitAufheben();
}

INSTANTIATE_TEST_SUITE_P(Backends, SchuelerListenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
