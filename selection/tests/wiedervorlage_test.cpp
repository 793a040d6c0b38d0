// The resubmission list against the in-process ovrak-server over HTTPS: housekeeping on opening,
// the date filter, marking done and deleting with a failure in the middle, through the window
// with the test answerer.

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "selection/tests/qstringdruck.h"
#include "selection/wiedervorlage.h"
#include "server/ovrakserver.h"
#include "server/routecontext.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/gridcolwidths.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/xls4viewer.h"

namespace {

// The create call, the REST handler, the registry lookup and the path of the stored file all have
// to use this one name.
constexpr const char *kSchema = "wvschule";

// Gives each test its own running server with a new schema and two ways in: the REST handler, as
// the window uses it, and a direct database connection. The helpers below also read and change the
// server's stored file, so a test can compare what the window shows with what is kept.
class Wiedervorlage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The schema has to exist before the registry can find it and before the handler can work
        // with it.
        auto res = server.rootClient()->Post(std::string("/api/schema/root/create/") + kSchema,
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // The client has to accept the test server's certificate before its first HTTPS request.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        rest.FSchema = QString::fromLatin1(kSchema);
        rest.SetUserData(QStringLiteral("root"), server.rootPassword());
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(QString::fromLatin1(kSchema), &entry));
        ASSERT_TRUE(server.server().databases().open(entry, con));
        // Student 17 is the person that entries of type 2 refer to in the tests; the name is
        // expected as "Öz, Can".
        ASSERT_TRUE(
            con.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname) VALUES (17, 'Öz', 'Can')")));
        dm.SetConnection(&con);
        // Read once, so the due dates from neu() and the Heute passed to a window are the same day
        // even if midnight passes during the test.
        heute = QDate::currentDate();
    }

    // Creates an entry through the REST interface, due tageZurueck days before today: 8 lies eight
    // days back, -1 is tomorrow. It then reloads the list and returns the highest id in it, which
    // is the new entry as long as ids rise, or 0 if the list is empty. The reload also replaces
    // the contents of the shared table in dm.
    qint64 neu(int tageZurueck, const QTime &zeit, bool automatisch, const QString &text, int typ = 0,
               int person = 0)
    {
        EXPECT_TRUE(rest.WiedervorlageNeuerEintrag(
            typ, person, 0, text, QDateTime(heute.addDays(-tageZurueck), zeit), automatisch));
        TWiedervorlageListe l(*dm.mtblWiedervorlage, rest);
        l.Laden();
        qint64 id = 0;
        for (int r = 0; r < dm.mtblWiedervorlage->recordCount(); ++r)
            id = std::max(
                id, dm.mtblWiedervorlage->rowValue(r, dm.mtblWiedervorlage->fieldIndex("id")).toLongLong());
        return id;
    }

    // The stored entries by remark: "done at|by" or "offen".
    QMap<QString, QString> stand()
    {
        // Reads the server's file directly and not through the handler, so the result doesn't
        // depend on the client's table.
        QFile f(ovrak::resubmissionFile(server.dataFolder(), QString::fromLatin1(kSchema)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QMap<QString, QString> out;
        for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array()) {
            const QJsonObject o = v.toObject();
            // The remark is the key, so entries with equal remarks would collapse into one; each
            // test gives its entries different remarks. Only a JSON null counts as open, and a
            // missing tsErledigt would come out as "|0".
            out.insert(o.value("bemerkung").toString(),
                       o.value("tsErledigt").isNull()
                           ? QStringLiteral("offen")
                           : o.value("tsErledigt").toString() + "|" +
                                 QString::number(o.value("idBenutzerErledigt").toInt()));
        }
        return out;
    }

    // Sets a stored entry's completion as if someone else had closed it long ago.
    void frueherErledigt(const QString &bemerkung)
    {
        // The file is changed behind the running server, so the tests that call this depend on the
        // server reading it again afterwards.
        QFile f(ovrak::resubmissionFile(server.dataFolder(), QString::fromLatin1(kSchema)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
        f.close();
        for (int i = 0; i < a.size(); ++i) {
            QJsonObject o = a[i].toObject();
            if (o.value("bemerkung").toString() == bemerkung) {
                o["tsErledigt"] = "2020-01-02 03:04:05";
                o["idBenutzerErledigt"] = 99;
                // o is a copy of the array element, so the change is lost unless it is written
                // back.
                a[i] = o;
            }
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(a).toJson());
    }

    // Declared first and so destroyed last, after the handler and the connection that work with
    // it.
    test::TestServer server;
    rest::TTessilRESTHandler rest;
    rest::TDM_REST dm;
    db::Connection con;
    QDate heute;
};

TEST(WiedervorlageFilter, AnyTimeOfTheDayCounts)
{
    const QDate d(2025, 3, 14);
    struct Fall
    {
        QDateTime faellig;
        // An empty QVariant stands for an entry that is still open.
        QVariant erledigt;
        bool nurOffen, sichtbar;
    };
    // The limit is the whole day: 23:59:59 on the 14th is visible, midnight at the start of the
    // 15th is not. The last two cases are the same finished entry, which is hidden only while open
    // ones alone are wanted.
    const QList<Fall> faelle{
        {QDateTime(d, QTime(0, 0)), QVariant(), true, true},
        {QDateTime(d, QTime(23, 59, 59)), QVariant(), true, true},
        {QDateTime(d.addDays(1), QTime(0, 0)), QVariant(), true, false},
        {QDateTime(d.addDays(-3), QTime(9, 0)), QDateTime(d, QTime(8, 0)), true, false},
        {QDateTime(d.addDays(-3), QTime(9, 0)), QDateTime(d, QTime(8, 0)), false, true},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TWiedervorlageListe::Sichtbar(f.faellig, f.erledigt, d, f.nurOffen), f.sichtbar)
            << f.faellig.toString(Qt::ISODate).toStdString();
}

TEST_F(Wiedervorlage, HousekeepingMarksOldOpenOnesAndDeletesExpiredAutomaticOnes)
{
    // With limits of 7 and 14 days, the entry 8 days old is marked done and the one 6 days old
    // stays open. At 15 days the automatic entry is deleted, while the one entered by hand is only
    // marked. The entry of 10 days is already closed and must keep its date and user.
    neu(8, QTime(10, 0), false, QStringLiteral("acht"));
    neu(15, QTime(10, 0), true, QStringLiteral("fuenfzehn auto"));
    neu(15, QTime(10, 0), false, QStringLiteral("fuenfzehn behalten"));
    neu(6, QTime(10, 0), true, QStringLiteral("sechs"));
    neu(10, QTime(10, 0), false, QStringLiteral("schon erledigt"));
    frueherErledigt(QStringLiteral("schon erledigt"));
    neu(0, QTime(23, 30), true, QStringLiteral("heute"), 2, 17);
    neu(-1, QTime(0, 0), true, QStringLiteral("morgen"));

    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    ASSERT_TRUE(liste.Laden());
    EXPECT_TRUE(liste.Aufraeumen(heute, 7, 14));
    const QMap<QString, QString> s = stand();
    EXPECT_FALSE(s.contains(QStringLiteral("fuenfzehn auto")));
    EXPECT_NE(s.value(QStringLiteral("acht")), QStringLiteral("offen"));
    EXPECT_NE(s.value(QStringLiteral("fuenfzehn behalten")), QStringLiteral("offen"));
    EXPECT_EQ(s.value(QStringLiteral("sechs")), QStringLiteral("offen"));
    EXPECT_EQ(s.value(QStringLiteral("schon erledigt")), QStringLiteral("2020-01-02 03:04:05|99"))
        << "who closed it and when stays";
    // Seven entries were created and one was deleted.
    EXPECT_EQ(dm.mtblWiedervorlage->recordCount(), 6) << "reloaded after the calls";

    // a second opening marks the old ones again, done ones included; nothing stored changes
    EXPECT_TRUE(liste.Aufraeumen(heute, 7, 14));
    EXPECT_EQ(stand(), s);
}

TEST_F(Wiedervorlage, HousekeepingMarksDoneOnesAgainAndAReloadFollows)
{
    // At 9 days this entry is past the limit of 7 and counts as old although it is closed; the one
    // of 3 days is left alone.
    neu(9, QTime(10, 0), false, QStringLiteral("erledigt"));
    frueherErledigt(QStringLiteral("erledigt"));
    neu(3, QTime(10, 0), false, QStringLiteral("jung"));
    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    ASSERT_TRUE(liste.Laden());
    EXPECT_TRUE(liste.Aufraeumen(heute, 7, 14)) << "an old entry is marked done even when it is done";
    EXPECT_EQ(stand().value(QStringLiteral("erledigt")), QStringLiteral("2020-01-02 03:04:05|99"));
    EXPECT_EQ(stand().value(QStringLiteral("jung")), QStringLiteral("offen"));
}

TEST_F(Wiedervorlage, AnEditTheServerRefusesIsReportedAndNotKept)
{
    neu(0, QTime(9, 0), true, QStringLiteral("alt"));
    QStringList meldungen;
    // Records the text of each message box and answers it with OK, so no dialog waits for a user.
    // The lambda refers to the local list, which is why the previous answerer has to be put back
    // before the test ends.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << box->Msg();
        return int(ui::mrOk);
    });
    // This is the one test that edits cells in the grid, and the data module gets the handler for
    // it; the pointer is cleared again at the end.
    dm.FRESTHandler = &rest;
    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    TFrm_Wiedervorlage dlg(liste, 7, 14, false);
    dlg.Heute = heute;
    dlg.Oeffnen();
    ASSERT_EQ(dlg.grdWiedervorlage->rowCount(), 1);

    // a saved edit reaches the server and shows nothing
    dlg.grdWiedervorlage->item(0, 5)->setText(QStringLiteral("neu"));
    // Column 5 is the remark. Changing the item's text is enough to save it, and the save is
    // finished when setText() returns, so the stored file can be checked right away.
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join('\n').toStdString();
    EXPECT_TRUE(stand().contains(QStringLiteral("neu")));

    // an emptied remark is emptied on the server as well
    dlg.grdWiedervorlage->item(0, 5)->setText(QString());
    EXPECT_TRUE(stand().contains(QString())) << stand().keys().join('|').toStdString();
    EXPECT_FALSE(stand().contains(QStringLiteral("neu")));
    // Gives the entry a known text again, which the failed save further down has to fall back to.
    dlg.grdWiedervorlage->item(0, 5)->setText(QStringLiteral("neu"));
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join('\n').toStdString();

    // gone on the server meanwhile: the save fails, says so, and the grid shows the loaded text
    ASSERT_TRUE(rest.WiedervorlageEintragLoeschen(dlg.ZeilenIds().at(0)));
    dlg.grdWiedervorlage->item(0, 5)->setText(QStringLiteral("verloren"));
    // Fatal, because the next check reads the first message.
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(
        meldungen.at(0).startsWith(QStringLiteral("Fehler beim Speichern der Wiedervorlagedaten: 404")))
        << meldungen.at(0).toStdString();
    EXPECT_EQ(dlg.grdWiedervorlage->item(0, 5)->text(), QStringLiteral("neu"));
    // A refused save must not leave the table in edit mode with the rejected text pending.
    EXPECT_NE(dm.mtblWiedervorlage->state(), db::DatasetState::Edit);
    dm.FRESTHandler = nullptr;
    ui::setModalAnswerer(vorher);
}

TEST_F(Wiedervorlage, WindowFiltersMarksDoneAndDeletesUntilTheFirstFailure)
{
    // Due today late in the evening, tomorrow at midnight, yesterday and the day before: three are
    // due by today and one is not.
    neu(0, QTime(23, 30), true, QStringLiteral("heute"), 2, 17);
    neu(-1, QTime(0, 0), true, QStringLiteral("morgen"));
    neu(1, QTime(8, 0), true, QStringLiteral("gestern"));
    neu(2, QTime(8, 0), true, QStringLiteral("vorgestern"));

    QStringList meldungen;
    // The answerer holds this by reference, so assigning mrYes further down changes the reply for
    // the later question. Dialogs other than message boxes are rejected.
    int antwort = ui::mrNo;
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            meldungen << box->Msg();
            return antwort;
        }
        return int(QDialog::Rejected);
    });
    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    liste.Namen = &con; // one read per person kind
    TFrm_Wiedervorlage dlg(liste, 7, 14, false);
    dlg.Heute = heute;
    dlg.Oeffnen();
    EXPECT_EQ(dlg.grdWiedervorlage->rowCount(), 4) << "no filter before the first refresh";
    EXPECT_FALSE(dlg.btnAktualisieren->isEnabled());
    // Setting both values causes at least one real change whatever the box showed before, and
    // leaves it on open entries only. The change is what enables the refresh button.
    dlg.chbxNurUnerledigte->setChecked(false);
    dlg.chbxNurUnerledigte->setChecked(true);
    EXPECT_TRUE(dlg.btnAktualisieren->isEnabled());
    dlg.AnsichtAktualisieren();
    ASSERT_EQ(dlg.grdWiedervorlage->rowCount(), 3) << "tomorrow is not due";
    QStringList namen;
    for (int r = 0; r < 3; ++r)
        namen << dlg.grdWiedervorlage->item(r, 1)->text();
    // The names are collected first because the test doesn't rely on the row in which the
    // student's entry stands.
    EXPECT_TRUE(namen.contains(QStringLiteral("Öz, Can")));

    // done by double click in "Erledigt am": gone from the open ones
    dlg.ErledigtSetzen(0);
    EXPECT_EQ(dlg.grdWiedervorlage->rowCount(), 2);
    EXPECT_TRUE(meldungen.isEmpty());

    // declining changes nothing and shows nothing more
    dlg.grdWiedervorlage->selectAll();
    dlg.EintragLoeschen();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Ausgewählte Datensätze löschen?")});
    // Still four: the finished entry has left the view but not the server.
    EXPECT_EQ(stand().size(), 4);

    // three deletions, the second already gone on the server
    meldungen.clear();
    // Showing finished entries and moving the end date past tomorrow brings all four entries back
    // into the grid.
    dlg.chbxNurUnerledigte->setChecked(false);
    dlg.dtpBis->setDate(heute.addDays(5));
    dlg.AnsichtAktualisieren();
    ASSERT_EQ(dlg.grdWiedervorlage->rowCount(), 4);
    // Taken before anything is deleted, because the rows move afterwards. Position r in this list
    // belongs to row r of the selection below.
    const QList<qint64> ids = dlg.ZeilenIds();
    ASSERT_TRUE(rest.WiedervorlageEintragLoeschen(ids.at(1)));
    antwort = ui::mrYes;
    dlg.grdWiedervorlage->clearSelection();
    // Select adds to the current selection, so the loop builds up rows 0 to 2; the fourth row is
    // never selected.
    for (int r = 0; r < 3; ++r)
        dlg.grdWiedervorlage->selectionModel()->select(dlg.grdWiedervorlage->model()->index(r, 0),
                                                       QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
    dlg.EintragLoeschen();
    // One message is the question, the other the error for the second entry. The first entry is
    // gone by then, the third was selected but not reached, and the fourth was not selected.
    ASSERT_EQ(meldungen.size(), 2);
    EXPECT_TRUE(
        meldungen.at(1).startsWith(QStringLiteral("Fehler beim Löschen eines Wiedervorlageeintrages: 404")))
        << meldungen.at(1).toStdString();
    const QList<qint64> uebrig = dlg.ZeilenIds();
    EXPECT_FALSE(uebrig.contains(ids.at(0)));
    EXPECT_TRUE(uebrig.contains(ids.at(2)));
    EXPECT_TRUE(uebrig.contains(ids.at(3)));
    EXPECT_TRUE(dlg.btnLoeschen->isEnabled());
    ui::setModalAnswerer(vorher);
}

TEST_F(Wiedervorlage, GridWidthsGoToTheKeeperOnClosingAndComeBackFromTheStore)
{
    neu(0, QTime(9, 0), true, QStringLiteral("Breiten"));
    // Both keepers use the same key, so the second one finds what the first has written.
    const QString root = QStringLiteral("Software\\Tessil3000\\WiedervorlageBreiten");
    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    int breite = 0;
    {
        // Declared before the dialog, so it outlives it: reject() hands over the widths, the
        // dialog is destroyed, and only then does the keeper write.
        TGridColWidthHandler halter(root);
        TFrm_Wiedervorlage dlg(liste, 7, 14, false);
        dlg.Breiten = &halter;
        dlg.Oeffnen();
        // differs from whatever an earlier run left in the store
        breite = dlg.grdWiedervorlage->columnWidth(1) + 55;
        dlg.grdWiedervorlage->setColumnWidth(1, breite);
        dlg.reject();
    } // the keeper writes the store as it goes
    // A new keeper holds nothing from the first one, so the width it gives the second window has
    // to come from the store.
    TGridColWidthHandler halter(root);
    TFrm_Wiedervorlage dlg(liste, 7, 14, false);
    dlg.Breiten = &halter;
    dlg.Oeffnen();
    EXPECT_EQ(dlg.grdWiedervorlage->columnWidth(1), breite);
    EXPECT_EQ(halter.GetPropertyValue(QStringLiteral("TFrm_Wiedervorlage"),
                                      QStringLiteral("grdWiedervorlage_NameUndVorname"), QString(), true,
                                      TPropertyHolder::ftInteger),
              QString::number(breite))
        << "kept under the column's field name, not its caption";
}

TEST_F(Wiedervorlage, ExportIsReadBackByASpreadsheetReader)
{
    neu(0, QTime(9, 0), true, QStringLiteral("Zeugnis \"nachreichen\""), 2, 17);
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("wiedervorlage.xlsx"));
    // Saves the workbook while the viewer still exists, because Exportieren() opens it as a modal
    // dialog and this is the moment the test can reach it. The viewer is then closed by the
    // Rejected answer.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog))
            EXPECT_TRUE(v->workbook().saveXlsx(datei));
        return int(QDialog::Rejected);
    });
    TWiedervorlageListe liste(*dm.mtblWiedervorlage, rest);
    TFrm_Wiedervorlage dlg(liste, 7, 14, false);
    dlg.Oeffnen();
    dlg.Exportieren();
    ui::setModalAnswerer(vorher);
    QProcess py;
    // Uses a reader that shares no code with the export. It needs python3 at this path with
    // openpyxl installed, prints the first six columns of each row joined by |, and writes an
    // empty cell as nothing.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else "
                             "str(v) for v in r[:6]))"),
              datei});
    // Also false if the interpreter can't be started.
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList zeilen =
        QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // The heading and one entry. If the script fails without output, splitting the empty text
    // gives one line, so the check stops here and prints the script's error.
    ASSERT_EQ(zeilen.size(), 2) << py.readAllStandardError().toStdString();
    EXPECT_EQ(zeilen.at(0), QStringLiteral("Art|Name|Angelegt von|Angelegt am|Wiedervorlage am|Bemerkung"));
    // Only the start and the end of the row are compared, because the columns between hold the
    // user and times that change with each run.
    EXPECT_TRUE(zeilen.at(1).startsWith(QStringLiteral("Schüler/Schülerin|Öz, Can|")));
    EXPECT_TRUE(zeilen.at(1).endsWith(QStringLiteral("|Zeugnis \"nachreichen\"")))
        << zeilen.at(1).toStdString();
}

} // namespace
