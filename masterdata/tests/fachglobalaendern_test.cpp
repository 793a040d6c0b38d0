// The global subject change on a real school database of either kind: all six tables change
// together, a failure in the last one (a test-only trigger) leaves all six as they were, and the
// dialog asks before it runs and only for a user with the right.

#include <QComboBox>
#include <QDialog>

#include "katalogtestsupport.h"
#include "masterdata/fachglobalaendern.h"
#include "masterdata/masterdatahooks.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::KatalogTest;

// Exercises the replacement of one subject by another, first through TFachGlobalAenderung directly
// and then through its dialog. SetUp walks the table list from Schritte(), so the test rows follow
// the same steps as the change itself, and it installs handlers that decide about rights, answer
// message dialogs and collect what was shown. Tests compare the text from stand() or a row count
// before and after. TearDown takes the handlers out again before the base fixture goes.
class FachGlobalAendernTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"SchuelerLeistungsdaten", "Kurse", "SchuelerFHRFaecher", "SchuelerAbiFaecher",
                              "SchuelerBKFaecher", "SchuelerZP10"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // A trigger left behind by an interrupted run would make later updates of SchuelerZP10
        // fail.
        exec(QStringLiteral("drop trigger if exists zp10_test_sperre"));
        exec(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung) values (1, 'PH', 'Physik'), "
            "(2, 'NW', 'Naturwissenschaften'), (3, 'D', 'Deutsch')"));
        // Two rows of the source and one of another subject in each table.
        int id = 1;
        // The id runs on across the tables: 1 to 3 in the first, 4 to 6 in the second. As stand()
        // sorts by ID, the subjects of each table read 1,1,3 at the start.
        for (const TFachGlobalSchritt &s : TFachGlobalAenderung::Schritte()) {
            const QString t = QLatin1String(s.tabelle);
            for (int fach : {1, 1, 3}) {
                if (s.mitKrz)
                    exec(QStringLiteral("insert into %1 (ID, Fach_ID, FachKrz) values (?, ?, ?)").arg(t),
                         {id++, fach, fach == 1 ? QStringLiteral("PH") : QStringLiteral("D")});
                else
                    exec(QStringLiteral("insert into %1 (ID, Fach_ID) values (?, ?)").arg(t), {id++, fach});
            }
        }
        // Right 23 alone can be refused, all others are granted. The field is read at each call,
        // so a test can change it while the dialog exists.
        MasterdataHooks().darf = [this](int recht) { return recht != 23 || recht23; };
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->Msg();
                // Without a queued answer a message counts as confirmed with OK. Tests queue an
                // answer just where the choice matters.
                if (antwortenDlg.empty())
                    return int(ui::mrOk);
                const int a = antwortenDlg.front();
                antwortenDlg.pop_front();
                return a;
            }
            return QVariant();
        });
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            listen << titel + QLatin1Char(':') + zeilen.join(QLatin1Char('|'));
        });
    }
    void TearDown() override
    {
        // The trigger is stored in the database and would outlive the test's connection, so it is
        // dropped here even when the test failed.
        if (!IsSkipped())
            conn().execute(QStringLiteral("drop trigger if exists zp10_test_sperre"));
        // Both handlers capture this fixture and must be gone before it is destroyed.
        ui::setModalAnswerer(vorher);
        util::SetMessageListHandler({});
        MasterdataHooks().darf = nullptr;
        KatalogTest::TearDown();
    }
    // "table:ID/Krz,..." over the six tables.
    QString stand()
    {
        QStringList teile;
        for (const TFachGlobalSchritt &s : TFachGlobalAenderung::Schritte()) {
            db::ResultSet rs;
            // The abbreviation is read just for tables that carry one. The others would fail on an
            // unknown column FachKrz.
            conn().select(
                QStringLiteral("select Fach_ID%1 from %2 order by ID")
                    .arg(s.mitKrz ? QStringLiteral(", FachKrz") : QString(), QLatin1String(s.tabelle)),
                rs);
            QStringList werte;
            // Rows with an abbreviation become "2/NW", the others "2". Subjects 2, 2 and 3 thus
            // read "2/NW,2/NW,3/D" or "2,2,3".
            for (const QVariantList &r : rs.rows)
                werte << (s.mitKrz ? r.at(0).toString() + QLatin1Char('/') + r.at(1).toString()
                                   : r.at(0).toString());
            // The label of the step is used, not the table name, so SchuelerLeistungsdaten appears
            // as "LeistungsDaten".
            teile << QLatin1String(s.label) + QLatin1Char(':') + werte.join(QLatin1Char(','));
        }
        return teile.join(QLatin1Char(' '));
    }

    ui::ModalAnswerer vorher;
    std::deque<int> antwortenDlg;
    QStringList dialoge, listen;
    bool recht23 = true;
};

TEST_P(FachGlobalAendernTest, ReplacesInAllSixTables)
{
    TFachGlobalAenderung a(conn());
    QStringList angekuendigt;
    ASSERT_TRUE(a.FachGlobalAendern(1, 2, [&](const QString &l) { angekuendigt << l; }))
        << a.Fehler().toStdString();
    // The callback hears of the tables in the order of the steps. SchuelerZP10 comes last, which
    // the rollback test below depends on.
    EXPECT_EQ(angekuendigt, (QStringList{"LeistungsDaten", "Kurse", "SchuelerFHRFaecher",
                                         "SchuelerAbiFaecher", "SchuelerBKFaecher", "SchuelerZP10"}));
    EXPECT_EQ(stand(), QStringLiteral("LeistungsDaten:2,2,3 Kurse:2,2,3 SchuelerFHRFaecher:2/NW,2/NW,3/D "
                                      "SchuelerAbiFaecher:2/NW,2/NW,3/D SchuelerBKFaecher:2/NW,2/NW,3/D "
                                      "SchuelerZP10:2,2,3"));
    // The log counts changed rows: two of the three rows in the table belonged to subject 1.
    EXPECT_EQ(a.Protokoll().first(), QStringLiteral("LeistungsDaten: 2"));
    // The replaced subject stays in the catalogue.
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Faecher")), 3);
}

TEST_P(FachGlobalAendernTest, FailureInTheLastTableRollsBackAllSix)
{
    // Each database needs its own syntax to make an update fail with a chosen text. The trigger
    // fires at the sixth step, when the other five tables have already been changed inside the
    // transaction.
    if (isMariaDb())
        exec(QStringLiteral("create trigger zp10_test_sperre before update on SchuelerZP10 for each row "
                            "signal sqlstate '45000' set message_text = 'ZP10 gesperrt'"));
    else
        exec(QStringLiteral("create trigger zp10_test_sperre before update on SchuelerZP10 begin "
                            "select raise(abort, 'ZP10 gesperrt'); end"));
    // This local text hides the fixture's field of the same name. TearDown still restores the
    // handler from the field.
    const QString vorher = stand();
    TFachGlobalAenderung a(conn());
    EXPECT_FALSE(a.FachGlobalAendern(1, 2));
    // The message starts with the step that failed and carries the database's own text after it.
    EXPECT_TRUE(a.Fehler().startsWith(QStringLiteral("Fehler bei SchuelerZP10: ")))
        << a.Fehler().toStdString();
    EXPECT_TRUE(a.Fehler().contains(QStringLiteral("ZP10 gesperrt"))) << a.Fehler().toStdString();
    EXPECT_EQ(stand(), vorher);
}

TEST_P(FachGlobalAendernTest, SameSubjectChangesOnlyTheAbbreviations)
{
    // Source and target are the same below, so the IDs stay. The two rows with "ALT" must come
    // back as "PH", which shows that the abbreviation is taken from the catalogue and not from the
    // old row.
    exec(QStringLiteral("update SchuelerAbiFaecher set FachKrz='ALT' where Fach_ID=1"));
    TFachGlobalAenderung a(conn());
    ASSERT_TRUE(a.FachGlobalAendern(1, 1));
    EXPECT_EQ(stand(), QStringLiteral("LeistungsDaten:1,1,3 Kurse:1,1,3 SchuelerFHRFaecher:1/PH,1/PH,3/D "
                                      "SchuelerAbiFaecher:1/PH,1/PH,3/D SchuelerBKFaecher:1/PH,1/PH,3/D "
                                      "SchuelerZP10:1,1,3"));
    // A target that does not exist changes nothing.
    EXPECT_FALSE(a.FachGlobalAendern(1, 99));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where Fach_ID=1")).toInt(), 2);
}

TEST_P(FachGlobalAendernTest, DialogAsksAndChecksTheRight)
{
    TFrm_FachGlobalAEndern dlg(conn());
    // The source subject has to be set before FormShow, after which the source box stands on it.
    dlg.FQuellFach_ID = 1;
    dlg.FormShow();
    EXPECT_EQ(dlg.lcbxQuelle->currentData().toInt(), 1);
    // No target is chosen yet, so the click ends in the message and not in a question.
    dlg.btnOKClick();
    EXPECT_EQ(dialoge, (QStringList{"Angaben unvollständig"}));

    dlg.lcbxZiel->setCurrentIndex(dlg.lcbxZiel->findData(2));
    // The "no" must leave the dialog open: its result stays 0 and the two courses keep subject 1.
    antwortenDlg = {ui::mrNo};
    dlg.btnOKClick();
    EXPECT_EQ(dialoge.last(), QStringLiteral("\"PH\" nun global in \"NW\" ändern?"));
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where Fach_ID=1")).toInt(), 2);

    // Without right 23 nothing runs, whatever the button showed.
    recht23 = false;
    // A "yes" stands ready, so a question would have been agreed to. If the count still does not
    // move, the missing right stopped the change.
    antwortenDlg = {ui::mrYes};
    dlg.btnOKClick();
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where Fach_ID=1")).toInt(), 2);
    recht23 = true;
    // Assigning the queue anew also discards the "yes" that may be left over from the refused
    // attempt.
    antwortenDlg = {ui::mrYes};
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where Fach_ID=2")).toInt(), 2);
    // A change that succeeds brings up no message list.
    EXPECT_TRUE(listen.isEmpty());
}

KATALOG_BACKENDS(FachGlobalAendernTest);

} // namespace
