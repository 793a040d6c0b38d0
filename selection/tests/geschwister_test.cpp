// Siblings on a real school database: exact comparisons with bound values, the status condition,
// the empty hint and the status chooser.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "selection/tests/qstringdruck.h"

#include "core/db/memtable.h"
#include "selection/geschwister.h"
#include "selection/tests/schuldb.h"

namespace {

using selection::test::Art;
using selection::test::SchulDbTest;

// Seeds a school database in which pupil 100 has one active sibling, 101. Each other O'Brien row
// misses by one point (status, deletion mark, house number or place), so a wrong result shows
// which condition broke.
class Geschwister : public SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts would still run without a usable database.
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(db.con.execute(
            QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (7, '12345', 'Kelvstadt')")));
        ASSERT_TRUE(db.con.execute(QStringLiteral(
            "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (50, '7b', 9)")));
        // ID, Name, Vorname, Strasse, HausNr, Ort, Status, Geloescht
        const QList<QVariantList> rows{
            {100, "O'Brien", "Mia", "Am Bach", "3a", 7, 2, "-"},
            {101, "O'Brien", "Noah", "Am Bach", "3a", 7, 2, "-"},
            {102, "O'Brien", "Ida", "Am Bach", "3a", 7, 9, "-"},   // left school
            {103, "O'Brien", "Tom", "Am Bach", "3a", 7, 2, "+"},   // deleted
            {104, "O'Brien", "Eva", "Am Bach", "3", 7, 2, "-"},    // other house
            {105, "O'Brien", "Leo", "Am Bach", "3a", 8, 2, "-"},   // other place
            {106, "Kurz", "Ute", "Weg", QVariant(), 7, 2, "-"},    // no house number
            {107, "Kurz", "Udo", "Weg", QVariant(), 7, 2, "-"},
            {108, "Kurz", "Uwe", "Weg", "", 7, 77, "-"},           // status from the catalogue
        };
        // Each row supplies eight bound values and the appended birth date is the ninth. Term 9 is
        // fixed in the statement and matches the term of class 50.
        for (const QVariantList &r : rows)
            ASSERT_TRUE(db.con.execute(
                QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Strassenname, HausNr, Ort_ID, Status, "
                               "Geloescht, Schuljahresabschnitts_ID, Geburtsdatum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 9, ?)"),
                r + QVariantList{QDate(2012, 5, 4)}))
                << db.con.lastErrorText().toStdString();
        // Only pupil 101 gets a class, which is why the window test can expect "7b" in the row for
        // Noah.
        ASSERT_TRUE(db.con.execute(QStringLiteral(
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID) "
            "VALUES (900, 101, 9, 50)")));
        katalog.addField(QStringLiteral("schluessel"), db::FieldType::Integer);
        katalog.addField(QStringLiteral("text"), db::FieldType::String, 50);
        ASSERT_TRUE(katalog.open());
        // Statuses 6 and 9 are left out on purpose of this list, yet the tests expect a text for
        // both, so those texts cannot come from the catalogue.
        for (const auto &[k, t] : QList<QPair<int, QString>>{{0, "Neuaufnahme"}, {2, "Aktiv"}, {77, "Gastschüler"}}) {
            katalog.append();
            katalog.fieldByName(QStringLiteral("schluessel"))->setValue(k);
            katalog.fieldByName(QStringLiteral("text"))->setValue(t);
            katalog.post();
        }
    }

    // Reads the template for one pupil, searches with it and returns "first name/status text" in
    // the order the search delivers, so callers check the order too. It uses EXPECT because the
    // fatal ASSERT macros need a function returning void.
    QStringList namen(qint64 id, bool auchNichtAktive)
    {
        TGeschwisterVorlage v;
        EXPECT_TRUE(GeschwisterVorlageLesen(db.con, id, v));
        QList<TGeschwister> out;
        QString fehler;
        EXPECT_TRUE(GeschwisterSuchen(db.con, v, auchNichtAktive, &katalog, out, &fehler)) << fehler.toStdString();
        QStringList n;
        for (const TGeschwister &g : out)
            n << g.Vorname + QLatin1Char('/') + g.StatusText;
        return n;
    }

    db::MemTable katalog;
};

TEST_P(Geschwister, ExactAddressAndStatus)
{
    struct Fall
    {
        qint64 id;
        bool alle;
        QStringList erwartet;
    };
    // With all statuses, Ida (102) comes before Noah (101), so the result is not in ID order.
    // Pupil 100 is missing from both lists, as a search must not return its own starting pupil.
    // Case 104 shows that house number "3" does not match "3a".
    const QList<Fall> faelle{
        {100, false, {"Noah/Aktiv"}},
        {100, true, {"Ida/Abgang", "Noah/Aktiv"}}, // never the deleted one
        {104, true, {}},
        {106, true, {}}, // NULL house number: no match, not even with another NULL
        {108, true, {}}, // empty house number does not meet the NULL ones
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(namen(f.id, f.alle), f.erwartet) << f.id << (f.alle ? " all" : " active");
}

TEST_P(Geschwister, WindowShowsClassStreetAndTheEmptyHint)
{
    TGeschwisterVorlage v;
    ASSERT_TRUE(GeschwisterVorlageLesen(db.con, 100, v));
    TFrm_GeschwisterSuchen dlg(db.con, v, &katalog);
    // The single row is Noah: the window starts without the inactive pupils, so Ida with status 9
    // is not there yet.
    ASSERT_EQ(dlg.grdGeschwister->rowCount(), 1);
    EXPECT_EQ(dlg.grdGeschwister->item(0, 3)->text(), QStringLiteral("7b"));
    EXPECT_EQ(dlg.grdGeschwister->item(0, 5)->text(), QStringLiteral("Am Bach 3a"));
    EXPECT_EQ(dlg.grdGeschwister->item(0, 6)->text(), QStringLiteral("12345"));
    // The dialog is never shown, so isVisible would be false in either case. isVisibleTo asks
    // whether the label would appear once its parent does.
    EXPECT_FALSE(dlg.lblKeine->isVisibleTo(&dlg));
    // Ticking the box must refill the table within this call, as no event loop runs before the
    // next check. Ida joins Noah, giving two rows.
    dlg.chbxNichtAktive->setChecked(true);
    EXPECT_EQ(dlg.grdGeschwister->rowCount(), 2);

    ASSERT_TRUE(GeschwisterVorlageLesen(db.con, 104, v));
    TFrm_GeschwisterSuchen keine(db.con, v, &katalog);
    EXPECT_EQ(keine.grdGeschwister->rowCount(), 0);
    EXPECT_TRUE(keine.lblKeine->isVisibleTo(&keine));
}

TEST_P(Geschwister, CatalogueTextForOtherStatuses)
{
    // Three sources of a result: 77 is found in the catalogue, 6 has a text without a catalogue
    // row, and 55 is known nowhere and gives an empty string.
    EXPECT_EQ(GeschwisterStatusText(77, &katalog), QStringLiteral("Gastschüler"));
    EXPECT_EQ(GeschwisterStatusText(6, &katalog), QStringLiteral("Extern"));
    EXPECT_EQ(GeschwisterStatusText(55, &katalog), QString());
}

TEST_P(Geschwister, StatusChooserTicksActiveAndJoinsKeys)
{
    TFrm_GeschwisterStatus dlg(StatusEintraege(&katalog));
    EXPECT_EQ(dlg.GeschwisterStatus(), QStringLiteral("2"));
    // Item 2 (key 77) is ticked before item 0 (key 0), yet the keys come back as "0,2,77": the
    // list order counts, not the order of ticking.
    dlg.lstStatus->item(2)->setCheckState(Qt::Checked);
    dlg.lstStatus->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dlg.GeschwisterStatus(), QStringLiteral("0,2,77"));
    for (int i = 0; i < dlg.lstStatus->count(); ++i)
        dlg.lstStatus->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dlg.GeschwisterStatus(), QString());
}

// Every test above runs once per database kind, and artName supplies the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Geschwister, testing::Values(Art::SQLite, Art::MariaDB),
                         selection::test::artName);

} // namespace
