// The windows of the user administration, offscreen through the test answerer, against
// ovrak-server over HTTPS on a SQLite school: the context menu's "Admin" protection, the account
// dialog's checks, the password shown once, all teachers into the message list, the group editor
// with its protected group. With TESSIL_UI_SCREENSHOTS set every window is saved as a picture.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"
#include "signin/dmuseradmin.h"
#include "signin/passwordhash.h"
#include "signin/useradminwindow.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// SetUp() uses this twice: hashed in the Admin's credentials row and in plain form for the REST
// handler. Both must agree, or the server would refuse the requests made as Admin.
const QString kFensterAdminKennwort = QStringLiteral("Admin-Kennwort-1");

// Returns at once when the environment variable is unset or empty, so a normal run writes no
// files. Otherwise the directory is created if needed and the picture is named after `name`, so a
// name used twice overwrites the earlier picture.
void bild(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A window that was not shown yet is shown first, so that its layout is done before grab().
    // The attribute is cleared beforehand because it would keep show() from putting the window on
    // the screen.
    if (!w->isVisible()) {
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
        w->show();
    }
    w->grab().save(QDir(dir).filePath(QStringLiteral("benutzerverwaltung-%1.png").arg(QLatin1String(name))));
}

// Message boxes are collected and answered Yes (questions) or OK; other dialogs go to `weiter`.
struct Antworten
{
    // The answerer captures `this`, so the object has to stay where it was created. Each test
    // declares one before it triggers anything that could open a dialog, since there is nobody to
    // close a real one.
    Antworten()
    {
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << box->Msg();
                // The last character decides: "Soll ... gelöscht werden?" gets Yes and the action
                // goes on, while a plain notice gets OK.
                return int(box->Msg().endsWith(u'?') ? ui::mrYes : ui::mrOk);
            }
            // Without a `weiter` handler a dialog is rejected, as if the user had cancelled it.
            return weiter ? weiter(r) : QVariant(int(QDialog::Rejected));
        });
    }
    // Takes the answerer away again, as its lambda would otherwise point to a destroyed object in
    // the next test.
    ~Antworten() { ui::setModalAnswerer({}); }
    // The message texts in the order they appeared. Tests clear the list before a step whose
    // messages they compare exactly.
    QStringList meldungen;
    std::function<QVariant(const ui::ModalRequest &)> weiter;
};

// Each test gets its own server, school and window. The window works through REST for accounts,
// while `c` reads the same database directly, so a test can check what was really stored and not
// just what the window shows.
class UserAdminWindow : public ::testing::Test
{
protected:
    // The order matters: the server must run before the school can be created, the school must be
    // registered before it can be opened, and the rows must exist before FormShow() fills the
    // window.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post("/api/schema/root/create/schule1",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find("schule1", &entry));
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // The account is spread over three tables. The Benutzer row comes last and points to the
        // two rows before it through CredentialID 1 and Allgemein_ID 1; Typ 0 is the kind with a
        // display name of its own instead of a teacher.
        ASSERT_TRUE(
            c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?)",
                      {ovrak::hashPassword(kFensterAdminKennwort, 4)}));
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Administrator')"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
        // Group 1 is the protected one. "Lehrkräfte" has a beginning that LehrerGruppe()
        // recognises, which the run over all teachers needs to find its target group.
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (1, 'Administrator', 1), "
            "(2, 'Verwaltung', 0), (3, 'Lehrkräfte', 0)"));
        ASSERT_TRUE(
            c.execute("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (1, 1)"));
        // Teachers 11 and 12 can get accounts. Teacher 13 has an empty abbreviation on purpose, so
        // the run over all teachers has one failure to report.
        ASSERT_TRUE(
            c.execute("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (11, 'MUE', 'Müller', "
                      "'Jana'), (12, 'SCH', 'Schmidt', 'Ole'), (13, '', 'Ohne', 'Kürzel')"));
        rest.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server.server().port());
        rest.FSchema = QStringLiteral("schule1");
        // The connection is checked against the test server's own certificate, so that file has to
        // be made known before the first request.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.SetUserData(QStringLiteral("Admin"), kFensterAdminKennwort);
        dm = std::make_unique<TDMUserAdmin>(&c);
        form = std::make_unique<TFrmUserAdmin>(*dm);
        form->setRESTHandler(&rest);
        // The lambda reads the member at the time of the call, so a test can take the
        // administrator right away after SetUp() has finished.
        form->IstAdministrator = [this] { return administrator; };
        form->resize(900, 520);
        form->FormShow();
    }
    // The window goes first because it holds references to the data module and the REST handler,
    // which are still alive here.
    void TearDown() override { form.reset(); }

    // Moves the account list to a login name, regardless of case, and with it the row the window's
    // actions work on. Returns false if there is no such account, so callers assert on it.
    bool gehe(const QString &login)
    {
        return dm->qryBenutzer->locate("Benutzername", login, int(db::LocateOption::CaseInsensitive));
    }
    QString hashOf(const QString &login)
    {
        // Reads the hash through the view on the direct connection, past the window and its
        // datasets.
        return c.scalar("SELECT PasswordHash FROM V_BenutzerDetails WHERE Benutzername = ?", {login})
            .toString();
    }

    // The competence catalogue the group editor offers, as the server's lists give it.
    void kompetenzen(db::MemTable &kg, db::MemTable &ko, const QList<QVariantList> &gruppen,
                     const QList<QVariantList> &rechte)
    {
        // The field order fixes the order of the values in the rows: id and name for a group, id,
        // group id and name for a right.
        kg.addField("id", db::FieldType::Integer);
        kg.addField("bezeichnung", db::FieldType::String, 75);
        ko.addField("id", db::FieldType::Integer);
        ko.addField("gruppe_id", db::FieldType::Integer);
        ko.addField("bezeichnung", db::FieldType::String, 75);
        // A failed assertion leaves only this helper, not the calling test. The window then keeps
        // its former pointers, since they are set last.
        ASSERT_TRUE(kg.loadRows(gruppen));
        ASSERT_TRUE(ko.loadRows(rechte));
        // The window only gets the addresses. The tables belong to the test and have to live as
        // long as the group editor is in use.
        form->Kompetenzgruppen = &kg;
        form->Kompetenzen = &ko;
    }

    test::TestServer server;
    // Members are destroyed in reverse order, so the data module goes before the connection it was
    // built on, and the connection before the server.
    db::Connection c;
    rest::TTessilRESTHandler rest;
    std::unique_ptr<TDMUserAdmin> dm;
    std::unique_ptr<TFrmUserAdmin> form;
    bool administrator = true;
};

// Creates an account through the dialog, compares the password shown with the stored hash, and
// then checks both deletions: refused for Admin, carried out for the new account.
TEST_F(UserAdminWindow, NewAccountShowsItsPasswordOnceAndTheAdminRowIsProtected)
{
    Antworten a;
    QString titel;
    a.weiter = [&titel](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TFrmNewUser *>(r.dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        titel = dlg->windowTitle();
        // Index 0 is the general kind, which needs a display name; index 1 would be a teacher.
        dlg->cbArt->setCurrentIndex(0);
        dlg->edAnzeigename->setText(QStringLiteral("Frau Sommer"));
        dlg->edBenutzername->setText(QStringLiteral("Sekretariat"));
        dlg->clbGruppen->item(1)->setCheckState(Qt::Checked); // Lehrkräfte (sorted by name)
        bild(dlg, "kontodialog");
        // Pruefen() decides as the OK button would. If it refused, its own message would land in
        // `meldungen` and the password search below would fail.
        return dlg->Pruefen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // Dialog and message box are answered inside this call, so the results can be checked right
    // after it.
    form->actNeuerBenutzer->trigger();
    EXPECT_EQ(titel, QStringLiteral("Neue Person anlegen"));
    ASSERT_EQ(a.meldungen.size(), 1);
    // The capture takes everything up to the next white space after the label, which is the
    // password as the user reads it.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Anfangskennwort: (\\S+)")).match(a.meldungen.first());
    ASSERT_TRUE(m.hasMatch()) << a.meldungen.first().toStdString();
    // Proves that the password shown is the one the server stored, not just that some text
    // appeared.
    EXPECT_TRUE(signin::BcryptCheck(m.captured(1), hashOf(QStringLiteral("Sekretariat"))));
    EXPECT_EQ(form->edBenutzername->text(), QStringLiteral("Sekretariat"))
        << "the list stands on the new account";
    // Sorted by name the groups are Administrator, Lehrkräfte, Verwaltung, so item 1 is the group
    // ticked in the dialog.
    EXPECT_EQ(form->clbGruppen->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(form->clbGruppen->item(1)->flags(), Qt::NoItemFlags) << "the group list only shows";
    EXPECT_TRUE(form->actBenutzerLoeschen->isEnabled());
    EXPECT_TRUE(form->actBenutzerBearbeiten->isEnabled());
    form->chbxLogins->setChecked(true);
    bild(form.get(), "benutzerfenster");

    // Written in capitals to show that the account is found whatever the case.
    ASSERT_TRUE(gehe(QStringLiteral("ADMIN")));
    EXPECT_FALSE(form->actBenutzerLoeschen->isEnabled());
    EXPECT_FALSE(form->actBenutzerBearbeiten->isEnabled());
    // Only deleting and editing are closed for Admin; a new password must stay possible.
    EXPECT_TRUE(form->actKennwortAendern->isEnabled());
    a.meldungen.clear();
    // Called directly, because trigger() does nothing on a disabled action. This reaches the check
    // inside the method itself.
    form->BenutzerLoeschen();
    EXPECT_EQ(a.meldungen, QStringList{QStringLiteral("Der Benutzer \"Admin\" kann nicht gelöscht werden!")});
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer WHERE ID = 1").toInt(), 1);

    ASSERT_TRUE(gehe(QStringLiteral("Sekretariat")));
    a.meldungen.clear();
    form->BenutzerLoeschen();
    // The text ends with a question mark, so the answerer says Yes and the deletion really runs.
    EXPECT_EQ(a.meldungen.value(0), QStringLiteral("Soll \"Sekretariat (Frau Sommer)\" gelöscht werden?"));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_BenutzerDetails WHERE Benutzername = 'Sekretariat'").toInt(),
              0);
}

// Runs the dialog's check through a table of cases, each on a fresh dialog, and then opens the
// dialog once for an existing administrator account.
TEST_F(UserAdminWindow, AccountDialogRefusesIncompleteEntries)
{
    Antworten a;
    const TGruppenListe gruppen{{2, QStringLiteral("Verwaltung")}, {5, QStringLiteral("Admins")}};
    db::Query lehrer(&c);
    // The order by ID makes combo index 1 teacher 12 with the abbreviation SCH, which the last
    // case relies on.
    lehrer.setSql("select * from K_Lehrer order by ID");
    ASSERT_TRUE(lehrer.open());
    const struct
    {
        const char *what;
        // An index of -1 means that nothing is chosen in the combo box.
        int art, lehrer;
        const char *anzeige, *login;
        bool gruppe, ok;
    } faelle[] = {
        {"no kind", -1, -1, "X", "x", true, false},
        {"general without display name", 0, -1, "", "x", true, false},
        {"teacher not chosen", 1, -1, "", "x", true, false},
        {"no login name", 0, -1, "X", " ", true, false},
        {"no group", 0, -1, "X", "x", false, false},
        {"general complete", 0, -1, "X", "x", true, true},
        {"teacher complete", 1, 1, "", "", true, true},
    };
    for (const auto &f : faelle) {
        // A new dialog for each case, so no entry of the previous case can make an incomplete one
        // pass.
        TFrmNewUser dlg(gruppen, &lehrer);
        dlg.FormShow();
        dlg.cbArt->setCurrentIndex(f.art);
        dlg.cbLehrer->setCurrentIndex(f.lehrer);
        dlg.edAnzeigename->setText(QString::fromUtf8(f.anzeige));
        // With a teacher chosen, the login name is left as the dialog filled it in. Setting the
        // empty text of the table here would hide that it comes from the abbreviation.
        if (f.lehrer < 0)
            dlg.edBenutzername->setText(QString::fromUtf8(f.login));
        dlg.clbGruppen->item(0)->setCheckState(f.gruppe ? Qt::Checked : Qt::Unchecked);
        a.meldungen.clear();
        EXPECT_EQ(dlg.Pruefen(), f.ok) << f.what;
        // The whole list is compared: a refusal gives exactly one message, a complete entry none.
        EXPECT_EQ(a.meldungen, f.ok ? QStringList() : QStringList{QStringLiteral("Unzureichende Angaben")})
            << f.what;
        if (f.lehrer >= 0) {
            EXPECT_EQ(dlg.Benutzername(), QStringLiteral("SCH")) << "the teacher's abbreviation";
            EXPECT_EQ(dlg.Lehrer_ID(), 12);
        }
    }
    // Editing "Admin…": the login name stays, the administrator groups are always kept.
    TFrmNewUser dlg(gruppen, nullptr);
    // The account's data is set before FormShow(), and no teacher list is passed because kind 0
    // has no teacher.
    dlg.FBenutzertyp = 0;
    dlg.FBenutzername = QStringLiteral("admin2");
    dlg.FAnzeigename = QStringLiteral("Zweiter");
    dlg.GruppenAnkreuzen({2});
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Person bearbeiten"));
    EXPECT_FALSE(dlg.cbArt->isEnabled());
    EXPECT_FALSE(dlg.edBenutzername->isEnabled());
    EXPECT_TRUE(dlg.chbxAdmin->isChecked());
    // Only group 2 was ticked; group 5, "Admins", is added by the dialog. The ids come as
    // comma-separated text, the form idsAusText() reads.
    EXPECT_EQ(dlg.Benutzergruppen(), QStringLiteral("2,5"));
}

// Teachers 11 and 12 get accounts in the first run and teacher 13 is reported. The second run must
// find both accounts and create nothing.
TEST_F(UserAdminWindow, AllTeachersListTheirPasswordsAndFailuresAndTheSecondRunFindsNobody)
{
    Antworten a;
    QStringList liste;
    a.weiter = [&liste](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            // Still empty means this is the first run, the one worth a picture.
            if (liste.isEmpty()) {
                m->resize(760, 360);
                bild(m, "lehrkraefte");
            }
            // Replaced, not appended, so after the second click only the lines of the second run
            // remain.
            liste = m->lines();
        }
        return int(QDialog::Accepted);
    };
    form->btnLehrkraefte->click();
    EXPECT_EQ(a.meldungen.value(0),
              QStringLiteral(
                  "Es werden jetzt alle Lehrkräfte als Benutzer eingetragen und der Gruppe \"Lehrkräfte\" "
                  "zugewiesen"));
    const QString text = liste.join('\n');
    for (const char *k : {"MUE", "SCH"}) {
        // The multiline option lets ^ and $ match at each line, so the password found stands in
        // the same line as the abbreviation. For MUE the pattern begins with "^MUE ".
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^%1 .*Kennwort: (\\S+)$").arg(QLatin1String(k)),
                               QRegularExpression::MultilineOption)
                .match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_TRUE(signin::BcryptCheck(m.captured(1), hashOf(QString::fromLatin1(k)))) << k;
    }
    // First name "Kürzel" and last name "Ohne" give "Kürzel Ohne", and the empty abbreviation
    // leaves the empty parentheses.
    EXPECT_TRUE(text.contains(QStringLiteral("Nicht übernommen:\nKürzel Ohne (): kein Kürzel")));
    bild(form.get(), "benutzerfenster-lehrkraefte");
    form->btnLehrkraefte->click();
    EXPECT_EQ(liste.filter(QStringLiteral("Kennwort:")).size(), 0) << "nobody twice";
    EXPECT_EQ(liste.value(0), QStringLiteral("Es wurden keine neuen Benutzerkonten angelegt."));
    // Two accounts of the teacher kind, MUE and SCH, although the button was clicked twice.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer WHERE Typ = 1").toInt(), 2);
}

// Visits the protected and an ordinary group inside the editor, notes what is enabled for each,
// and then adds a group from there.
TEST_F(UserAdminWindow, GroupEditorLocksTheAdministratorGroup)
{
    db::MemTable kg, ko;
    kompetenzen(kg, ko, {{1, "Schülerdaten"}, {2, "Berichte"}},
                {{11, 1, "Ansehen"}, {12, 1, "Ändern"}, {21, 2, "Drucken"}});
    Antworten a;
    // The states are noted in the answerer and checked after the editor has closed, because a
    // fatal assertion cannot be used in a lambda that returns a value.
    struct Zustand
    {
        bool loeschen, admin, name, rechteNurLesen, angehakt;
    };
    QList<Zustand> zustaende;
    a.weiter = [&](const ui::ModalRequest &r) -> QVariant {
        // The prompt for the new group's name comes while the editor is still being answered: the
        // click further down leads back into this same lambda.
        if (r.kind == ui::ModalRequest::Text)
            return QStringLiteral("Sekretariat");
        auto *g = qobject_cast<TfrmUserGroups *>(r.dialog);
        if (!g)
            return int(QDialog::Rejected);
        // The dialog is answered instead of run, so its preparation has to be called by hand.
        g->FormShow();
        for (const char *name : {"Administrator", "Verwaltung"}) {
            // Moving the shared group query is enough; the editor follows through the scroll
            // handlers set in Oeffnen().
            dm->qryBenutzergruppen->locate("Bezeichnung", name);
            zustaende << Zustand{g->btnGruppeLoeschen->isEnabled(), g->chbxAdmin->isEnabled(),
                                 g->edBezeichnung->isEnabled(), g->grdRechte->isReadOnly(),
                                 g->chbxAdmin->isChecked()};
            g->resize(820, 420);
            bild(g, name == QLatin1String("Verwaltung") ? "gruppen" : "gruppen-administrator");
        }
        g->btnNeueGruppe->click();
        return int(QDialog::Accepted);
    };
    form->btnGruppen->click();
    // Guards the index accesses below: one entry for each of the two groups, the protected one
    // first.
    ASSERT_EQ(zustaende.size(), 2);
    EXPECT_FALSE(zustaende[0].loeschen);
    EXPECT_FALSE(zustaende[0].admin);
    EXPECT_FALSE(zustaende[0].name);
    EXPECT_TRUE(zustaende[0].rechteNurLesen);
    EXPECT_TRUE(zustaende[0].angehakt);
    EXPECT_TRUE(zustaende[1].loeschen && zustaende[1].admin && zustaende[1].name);
    EXPECT_FALSE(zustaende[1].rechteNurLesen);
    // Three groups from SetUp() plus the new "Sekretariat".
    EXPECT_EQ(form->clbGruppen->count(), 4) << "the new group is in the user window's list";
    EXPECT_EQ(dm->qryBenutzer->recNo(), 1);
    // The handler captures the editor, so one left behind would call into a destroyed object at
    // the next move.
    EXPECT_FALSE(dm->qryBenutzergruppen->beforeScroll) << "the editor's handlers are gone";
}

// The rights grid shows each right's name whole, also the long ones of the server's catalogue,
// and the editor still fits a screen of 1366 pixels.
TEST_F(UserAdminWindow, GroupEditorShowsTheRightsNamesWhole)
{
    db::MemTable kg, ko;
    kompetenzen(kg, ko, {{1, "Schülerdaten"}, {2, "Leistungsdaten"}, {6, "Lehrerdaten"}},
                {{11, 1, "Individualdaten ansehen"},
                 {22, 2, "Leistungsdaten der eigenen Klassen ändern"},
                 {16, 6, "Einwilligungen der Lehrkräfte bearbeiten"}});
    Antworten a;
    // Without this flag the test would also pass if the editor never opened, because the checks
    // stand in its answerer.
    bool gesehen = false;
    a.weiter = [&](const ui::ModalRequest &r) -> QVariant {
        auto *g = qobject_cast<TfrmUserGroups *>(r.dialog);
        if (!g)
            return int(QDialog::Rejected);
        g->FormShow();
        gesehen = true;
        const QFontMetrics fm(g->grdRechte->font());
        db::MemTable *t = dm->mtKompGrid;
        for (const char *feld : {"KG_Bezeichnung", "KO_Bezeichnung"}) {
            // The field index is also the column index in the grid.
            const int spalte = t->fieldIndex(QString::fromLatin1(feld));
            for (int row = 0; row < t->recordCount(); ++row) {
                const QString text = t->rowValue(row, spalte).toString();
                // The column has to hold the text in the grid's own font plus 8 pixels to spare,
                // checked for every row.
                EXPECT_GE(g->grdRechte->columnWidth(spalte), fm.horizontalAdvance(text) + 8)
                    << text.toStdString();
            }
        }
        EXPECT_LE(g->width(), 1366);
        bild(g, "gruppen-lange-namen");
        return int(QDialog::Accepted);
    };
    form->btnGruppen->click();
    EXPECT_TRUE(gesehen);
}

// In the right pane of a 1366 pixel main window the login history shows both times whole.
TEST_F(UserAdminWindow, LoginHistoryShowsBothTimesWhole)
{
    ASSERT_TRUE(c.execute("INSERT INTO Logins (LI_UserID, LI_LoginTime, LI_LogoffTime) VALUES "
                          "(1, '2026-12-21 10:20:26', '2026-12-21 12:41:07')"));
    form->resize(750, 560);
    // Shown for real, because the widths measured below come from the finished layout.
    form->show();
    ASSERT_TRUE(gehe(QStringLiteral("Admin")));
    form->chbxLogins->setChecked(true);
    // Lets pending layout and resize events run before anything is measured.
    QApplication::processEvents();
    DataGrid *g = form->grdLogins;
    ASSERT_EQ(dm->qryLogins->recordCount(), 1);
    int spalten = 0;
    for (const char *feld : {"LI_LoginTime", "LI_LogoffTime"}) {
        const int spalte = dm->qryLogins->fieldIndex(QString::fromLatin1(feld));
        // Taken from the model, as the grid displays it; the stored value may be formatted
        // differently and have another width.
        const QString text = g->model()->index(0, spalte).data().toString();
        EXPECT_FALSE(text.isEmpty()) << feld;
        EXPECT_GE(g->columnWidth(spalte), g->fontMetrics().horizontalAdvance(text) + 8) << feld;
        spalten += g->columnWidth(spalte);
    }
    EXPECT_GE(g->viewport()->width(), spalten) << "no column runs out of the pane";
    bild(form.get(), "login-historie");
}

// Tries six ways into the user administration without the administrator right. Each must end in
// the same message before any dialog opens.
TEST_F(UserAdminWindow, NothingRunsWithoutAnAdministrator)
{
    Antworten a;
    int dialoge = 0;
    a.weiter = [&dialoge](const ui::ModalRequest &) -> QVariant {
        ++dialoge;
        return int(QDialog::Accepted);
    };
    administrator = false;
    ASSERT_TRUE(gehe(QStringLiteral("Admin")));
    // Editing and deleting are called as methods, since their actions are disabled on the Admin
    // row and triggering them would test nothing.
    const std::function<void()> aktionen[] = {
        [this] { form->actNeuerBenutzer->trigger(); }, [this] { form->BenutzerBearbeiten(); },
        [this] { form->BenutzerLoeschen(); },          [this] { form->actKennwortAendern->trigger(); },
        [this] { form->btnLehrkraefte->click(); },     [this] { form->btnGruppen->click(); },
    };
    for (const auto &aktion : aktionen)
        aktion();
    EXPECT_EQ(dialoge, 0);
    // Exactly one message for each of the six attempts, and no other text among them.
    EXPECT_EQ(a.meldungen,
              QStringList(6, QStringLiteral("Die Benutzerverwaltung ist nur Administratoren erlaubt.")));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer").toInt(), 1);
}

} // namespace
