/*
 * Checks the search for pupils with missing entries, from the table of definitions to the dialog
 * that runs them. The definitions are first sifted into offered and refused ones for a school
 * form, and the dialog then works on that offer. It reaches the pupil list through its host's
 * callbacks, one to run a condition and one to restore the earlier filter. The tests play the host
 * on an SQLite school database.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "selection/fehlendeeintraege.h"
#include "selection/tests/schuldb.h"

namespace {

// The server's definitions: usable ones, one of another school form, and three that must not run.
void definitionen(db::MemTable &t)
{
    // The order of the fields is the order of the values in the rows below.
    for (const char *f : {"Schulform", "Beschreibung", "Feldname", "SQLText", "Tabellen", "Feldtyp"})
        t.addField(QString::fromLatin1(f), db::FieldType::String, 200);
    ASSERT_TRUE(t.loadRows({
        {"", "Geburtsort", "Geburtsort", "", "", "S"},
        {"GY-GE", "Konfession", "Religion_ID", "", "", "I"},
        {"", "Ohne Lernabschnitt", "",
         "AND not exists (select 1 from SchuelerLernabschnittsdaten L where "
         "L.Schueler_ID=Schueler.ID)",
         "SchuelerLernabschnittsdaten", ""},
        {"", "Boese Spalte", "Name; DROP TABLE Schueler", "", "", "S"},
        {"", "Zwei Anweisungen", "", "AND 1=1; DELETE FROM Schueler", "Schueler", ""},
        {"", "Fremde Tabelle", "", "AND exists (select 1 from Geheim)", "Geheim", ""},
    }));
}

TEST(FehlendeEintraege, OffersCheckedDefinitionsOfTheSchoolForm)
{
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    // "GY-GE" is a list of forms compared part by part: GY gets Konfession, while G does not,
    // although both parts begin with that letter.
    for (const auto &[sf, erwartet] :
         {std::pair{"GY", QStringList{"Geburtsort", "Konfession", "Ohne Lernabschnitt"}},
          std::pair{"G", QStringList{"Geburtsort", "Ohne Lernabschnitt"}}}) {
        db::MemTable t;
        definitionen(t);
        const selection::TFehlAngebot a =
            selection::FehlendeEintraegeAngebot(t, QString::fromLatin1(sf), db.con);
        QStringList namen;
        for (const auto &e : a.Eintraege)
            namen << e.Beschreibung;
        EXPECT_EQ(namen, erwartet) << sf;
        // Konfession is missing here for G as well: a definition of another school form is passed
        // over, not reported as refused.
        EXPECT_EQ(a.Abgelehnt, (QStringList{"Boese Spalte", "Zwei Anweisungen", "Fremde Tabelle"})) << sf;
    }
}

TEST(FehlendeEintraege, TestReplacesTheLastTestAndCancelRestores)
{
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    // Pupil 1 gets an empty text beside pupil 4's NULL, so the test covers both ways a field can
    // be empty.
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE Schueler SET Geburtsort='' WHERE ID=1")));
    db::MemTable t;
    definitionen(t);
    const selection::TFehlAngebot a = selection::FehlendeEintraegeAngebot(t, QStringLiteral("GY"), db.con);
    QList<qint64> liste;
    QString text;
    int wieder = 0;
    TFrm_FilterFehlEndeEintraege::Host h;
    // The earlier filter carries a bound value, which has to travel with its text when the dialog
    // adds its own condition.
    h.AlteBedingung =
        selection::SqlBedingung(QStringLiteral("Schueler.Geloescht=:G"), {{QStringLiteral("G"), "-"}});
    h.AlteBedingungText = QStringLiteral("Aktiv");
    h.Testen = [&](const selection::SqlBedingung &b, const QString &t) {
        liste = db.ids(b.text(), b.werte());
        text = t;
        return int(liste.size());
    };
    h.Wiederherstellen = [&] { ++wieder; };
    TFrm_FilterFehlEndeEintraege dlg(a, h);
    EXPECT_EQ(dlg.lblStatus->text(), QStringLiteral("Kein anderer Filter akiv"));
    dlg.cbxFeld->setCurrentText(QStringLiteral("Geburtsort"));
    EXPECT_EQ(dlg.Testen(), 2) << "empty text and NULL";
    EXPECT_EQ(liste, (QList<qint64>{1, 4}));
    EXPECT_EQ(text, QStringLiteral("Aktiv, Geburtsort ist leer"));
    EXPECT_TRUE(dlg.btnUebernehmen->isEnabled());
    dlg.cbxFeld->setCurrentText(QStringLiteral("Ohne Lernabschnitt"));
    // Had the birthplace condition stayed in force, no more than the two pupils found before could
    // appear here.
    EXPECT_EQ(dlg.Testen(), 4) << "only the second test";
    dlg.cbxFeld->setCurrentText(QStringLiteral("Konfession"));
    // With a religion set for every pupil nothing is missing, and a result of 0 must switch off
    // the button that the earlier hits had enabled.
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE Schueler SET Religion_ID=1")));
    EXPECT_EQ(dlg.Testen(), 0);
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());
    dlg.reject();
    EXPECT_EQ(wieder, 1);
    // It shares the host and so the counter with the first dialog; a count still at 1 shows that
    // this cancel did not call the host.
    TFrm_FilterFehlEndeEintraege ohneTest(a, h);
    ohneTest.reject();
    EXPECT_EQ(wieder, 1) << "cancelling without a test changes nothing";
}

} // namespace
