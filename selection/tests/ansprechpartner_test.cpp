// A contact person of a company address: right 82 asked where it is stored, no row without a
// name, a key taken meanwhile by another client retried once, GUIDs filled.

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "selection/ansprechpartner.h"
#include "selection/tests/schuldb.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Each test starts with exactly one contact, ID 7 at address 3, inserted without a GU_ID. The
// tests rely on that: 7 is the key that collides, and its empty GU_ID shows whether a save has
// filled in missing GUIDs.
class Ansprechpartner : public selection::test::SchulDbTest
{
protected:
    void SetUp() override
    {
        selection::test::SchulDbTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            db.con.execute(QStringLiteral("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name, EMail) "
                                          "VALUES (7, 3, 'Krämer', 'kraemer@example.org')")))
            << db.con.lastErrorText().toStdString();
    }
    int anzahl()
    {
        return db.con.scalar(QStringLiteral("select count(*) from AllgAdrAnsprechpartner")).toInt();
    }
};

// The first key offered belongs to the fixture row, so the insert must fail once and succeed with
// 8. The test then checks that the caller's object received the key that was finally used.
TEST_P(Ansprechpartner, NewRowRetriesATakenKeyOnce)
{
    TAnsprechpartnerDaten daten(db.con);
    QList<qint64> schluessel{7, 8}; // 7 was taken by another client meanwhile
    // takeFirst needs a non-empty list, so the two entries also cap the attempts: a third request
    // for a key would break the test.
    daten.NeueID = [&] { return schluessel.takeFirst(); };
    TAnsprechpartner ap;
    ap.Adresse_ID = 3;
    // The apostrophe checks that the name reaches the database unchanged.
    ap.Name = QStringLiteral("O'Brien");
    ap.EMail = QStringLiteral("obrien@example.org");
    QString fehler;
    ASSERT_EQ(daten.Speichern(ap, true, &fehler), TApErgebnis::Gespeichert) << fehler.toStdString();
    EXPECT_EQ(ap.ID, 8);
    db::ResultSet rs;
    ASSERT_TRUE(db.con.select(
        QStringLiteral("select Adresse_ID, Name, GU_ID from AllgAdrAnsprechpartner where ID=8"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 3);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("O'Brien"));
    EXPECT_FALSE(rs.rows[0][2].toString().isEmpty());
    // Row 7 was not the one saved, yet it has a GU_ID now: a successful save also fills rows that
    // had none.
    EXPECT_FALSE(db.con.scalar(QStringLiteral("select GU_ID from AllgAdrAnsprechpartner where ID=7"))
                     .toString()
                     .isEmpty());
}

// Runs each refusal against the same table and checks after each that the row count and the empty
// GU_ID of row 7 are unchanged, so one case cannot affect the next.
TEST_P(Ansprechpartner, RefusalsWriteNothing)
{
    TAnsprechpartnerDaten daten(db.con);
    // The first two cases offer the free key 9, so their refusal cannot come from a collision. The
    // name of two spaces shows that blanks do not count as a name.
    struct Fall
    {
        const char *name;
        bool darf82;
        QList<qint64> schluessel;
        TApErgebnis erwartet;
    } faelle[] = {
        {"Neu", false, {9}, TApErgebnis::KeinRecht},
        {"  ", true, {9}, TApErgebnis::OhneName},
        {"Neu", true, {7, 7}, TApErgebnis::Fehler}, // the second key is taken too
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // A copy, because the key supplier empties the list while the case itself is const.
        QList<qint64> schluessel = f.schluessel;
        daten.NeueID = [&] { return schluessel.takeFirst(); };
        TAnsprechpartner ap;
        ap.Adresse_ID = 3;
        ap.Name = QString::fromLatin1(f.name);
        QString fehler;
        EXPECT_EQ(daten.Speichern(ap, f.darf82, &fehler), f.erwartet);
        EXPECT_EQ(anzahl(), 1);
        EXPECT_TRUE(
            db.con.scalar(QStringLiteral("select GU_ID from AllgAdrAnsprechpartner where ID=7")).isNull());
    }
    // an edit without the right leaves the row alone
    TAnsprechpartner ap;
    // The row is read first so that the name is the only difference when the save is refused.
    ASSERT_TRUE(daten.Lesen(7, ap));
    ap.Name = QStringLiteral("Anders");
    EXPECT_EQ(daten.Speichern(ap, false), TApErgebnis::KeinRecht);
    EXPECT_EQ(db.con.scalar(QStringLiteral("select Name from AllgAdrAnsprechpartner where ID=7")).toString(),
              QStringLiteral("Krämer"));
}

TEST_P(Ansprechpartner, DialogEditsAndHandsTheAddressToTheMailProgram)
{
    TAnsprechpartnerDaten daten(db.con);
    TFrm_AnsprechpArtner dlg(daten, true);
    QStringList mails;
    // Replaces the step that opens the mail program, so the double click just records the address
    // it would have passed on.
    dlg.EMailOeffnen = [&](const QString &a) { mails << a; };
    ASSERT_TRUE(dlg.setAP_ID(7));
    dlg.show();
    EXPECT_EQ(dlg.Feld("Name")->text(), QStringLiteral("Krämer"));
    QTest::mouseDClick(dlg.Feld("EMail"), Qt::LeftButton);
    EXPECT_EQ(mails, QStringList{QStringLiteral("kraemer@example.org")});
    dlg.Feld("Abteilung")->setText(QStringLiteral("Ausbildung"));
    // Accepting is what stores the edit; the query afterwards reads the table directly, not the
    // dialog's fields.
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(
        db.con.scalar(QStringLiteral("select Abteilung from AllgAdrAnsprechpartner where ID=7")).toString(),
        QStringLiteral("Ausbildung"));

    // read only without right 82
    TFrm_AnsprechpArtner lesend(daten, false);
    // The contact is loaded as before; only the false passed to the constructor makes the field
    // read-only.
    ASSERT_TRUE(lesend.setAP_ID(7));
    EXPECT_TRUE(lesend.Feld("Name")->isReadOnly());
}

// Runs each test once on SQLite and once on MariaDB, with artName supplying the test name suffix.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Ansprechpartner,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
