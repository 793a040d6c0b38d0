/*
 * Checks the group actions for company addresses, ID card numbers, remarks and characteristics,
 * together with the dialogs that collect their options. An action gets a call object from aufruf()
 * with the group, the permitted students and a map of options; it writes to the database and
 * returns its errors and a count, and the tests then read the tables back. The window test sets
 * fields and looks at which buttons and boxes are enabled, since that is where an incomplete
 * choice is held back. The fixture tests share one company created in SetUp and run on both
 * databases.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "groups/dialoge/stammdatengruppen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"

namespace {

// Counts up from the candidate, which may itself be the answer, to the first number whose text is
// not in use. From 1001 with 1000, 1001 and 1002 used it passes two numbers and gives 1003; with
// nothing used it gives the candidate 5.
TEST(Ausweisnummern, NextFreeNumberComparedAsText)
{
    struct Fall
    {
        qint64 kandidat;
        QStringList benutzt;
        qint64 erwartet;
    };
    const Fall faelle[] = {
        {1000, {"1000", "1002"}, 1001},
        {1001, {"1000", "1001", "1002"}, 1003},
        {1001, {"01001"}, 1001}, // a leading zero is another text
        {5, {}, 5},
    };
    for (const Fall &f : faelle) {
        QStringList b = f.benutzt;
        // The used numbers are handed over in text order, in which 01001 comes before 1000.
        // Sorting them by value would give another order.
        std::sort(b.begin(), b.end());
        EXPECT_EQ(groups::NaechsteAusweisnummer(f.kandidat, b), f.erwartet) << f.kandidat;
    }
    // Guards the link from the kind of action to its dialog; on a null the output names the kind
    // by its number.
    for (auto art : {groups::TGruppenAktionsArt::gaBetriebAdresseZuweisen,
                     groups::TGruppenAktionsArt::gaAusweisnummernGenerieren,
                     groups::TGruppenAktionsArt::gaVermerkeMerkmaleLoeschen,
                     groups::TGruppenAktionsArt::gaDokumentenverwaltungAufraeumen})
        EXPECT_NE(groups::GruppenDialog(art), nullptr) << int(art);
}

class Stammdatengruppen : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here. Otherwise the deletes would run without the school they need.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Entries left in these tables would change the counts and shift list positions, such as
        // the remark kind that the window test expects at index 1.
        for (const char *t : {"Schueler_AllgAdr", "K_AllgAdresse", "AllgAdrAnsprechpartner", "K_Vermerkart",
                              "EigeneSchule_Merkmale"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        adresse = fx->insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"},
                             {QStringLiteral("Tischlerei Holz")});
    }
    // A null number comes back as an empty text, which the tests take as "has none".
    QString nummer(qint64 sid)
    {
        return wert(QStringLiteral("select Ausweisnummer from Schueler where ID=?"), {sid}).toString();
    }
    int adressZeilen(qint64 sid)
    {
        return anzahl(QStringLiteral("select count(*) from Schueler_AllgAdr where Schueler_ID=?"), {sid});
    }
    int adresse = 0;
};

// The same company twice: rows only for students without one; the new row shares the student's
// highest position; the values are bound; a student not permitted gets nothing.
TEST_P(Stammdatengruppen, CompanyOnceForEachPermittedStudent)
{
    const int a = schueler(QStringLiteral("A"));
    const int b = schueler(QStringLiteral("B"));
    const int fremd = schueler(QStringLiteral("Fremd"));
    const int andere =
        fx->insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"}, {QStringLiteral("Bäcker")});
    // B already has another company at position 4. That does not count as having this one, so B
    // gets a second row, and it takes 4 again and not 5. A has no rows and starts at 0.
    fx->insert(QStringLiteral("Schueler_AllgAdr"), {"Schueler_ID", "Adresse_ID", "Sortierung"},
               {b, andere, 4});
    // Taken by reference, because the options are set on the call object afterwards and have to
    // reach the action with it.
    auto &auf = aufruf({a, b, fremd}, QList<qint64>{a, b});
    // End and kind of the contract are left out on purpose: they have to arrive as null and not as
    // an empty text or 0, which the query below asks for.
    auf.optionen = {{QStringLiteral("Adresse_ID"), adresse},
                    {QStringLiteral("Vertragsbeginn"), QStringLiteral("2024-08-01")},
                    {QStringLiteral("Praktikum"), true}};
    auto e = groups::BetriebZuweisen(auf);
    ASSERT_TRUE(e.fehler.isEmpty()) << e.fehler.first().meldung.toStdString();
    EXPECT_EQ(e.bearbeitet, 2);
    // Rows that were never committed would still be counted by this same connection, so the counts
    // below could not show a transaction left open.
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(adressZeilen(a), 1);
    EXPECT_EQ(adressZeilen(b), 2);
    EXPECT_EQ(adressZeilen(fremd), 0);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from Schueler_AllgAdr where Schueler_ID=? and Adresse_ID=? "
                              "and Sortierung=4 and Praktikum='+' and AllgAdrAnschreiben='+' and "
                              "Vertragsende is null and Vertragsart_ID is null"),
               {b, adresse}),
        1);
    EXPECT_EQ(
        wert(QStringLiteral("select Sortierung from Schueler_AllgAdr where Schueler_ID=?"), {a}).toInt(), 0);
    EXPECT_EQ(lauf->befunde().size(), 1); // the student not permitted
    e = groups::BetriebZuweisen(aufruf({a, b}));
    EXPECT_EQ(e.bearbeitet, 0);
    EXPECT_EQ(adressZeilen(b), 2);
}

// A refused insert for the second student leaves the first one's row unwritten too.
TEST_P(Stammdatengruppen, CompanyAllOrNothing)
{
    const int a = schueler(QStringLiteral("A"));
    const int b = schueler(QStringLiteral("B"));
    // The database refuses rows for B for as long as this object lives. A has no such obstacle, so
    // A's missing row at the end can only come from the two being written as one.
    gruppenfix::TVerweigerung nein(con(), QStringLiteral("Schueler_AllgAdr"), QStringLiteral("Schueler_ID"),
                                   b);
    auto &auf = aufruf({a, b});
    auf.optionen = {{QStringLiteral("Adresse_ID"), adresse}};
    const auto e = groups::BetriebZuweisen(auf);
    ASSERT_EQ(e.fehler.size(), 1);
    // The message is expected to hold the student's name, so that the user can see who stopped the
    // whole group.
    EXPECT_TRUE(e.fehler.first().meldung.contains(QStringLiteral("B")))
        << e.fehler.first().meldung.toStdString();
    EXPECT_EQ(adressZeilen(a), 0);
}

// Range start 1000 with "1000" and "1002" used: 1001, 1003, 1004; "01001" blocks nothing; a
// student with a number keeps it; the run ends at the first student not permitted.
TEST_P(Stammdatengruppen, IdCardNumbersFromTheRange)
{
    const int alt1 = schueler(QStringLiteral("Alt1"));
    const int alt2 = schueler(QStringLiteral("Alt2"));
    const int hat = schueler(QStringLiteral("Hat"));
    const int s1 = schueler(QStringLiteral("S1"));
    const int s2 = schueler(QStringLiteral("S2"));
    const int s3 = schueler(QStringLiteral("S3"));
    const int fremd = schueler(QStringLiteral("Fremd"));
    const int danach = schueler(QStringLiteral("Danach"));
    // Alt1 and Alt2 are not in the group handed over below, yet their numbers count as used: the
    // search covers students outside the group as well.
    sql(QStringLiteral("update Schueler set Ausweisnummer=? where ID=?"), {QStringLiteral("1000"), alt1});
    sql(QStringLiteral("update Schueler set Ausweisnummer=? where ID=?"), {QStringLiteral("1002"), alt2});
    sql(QStringLiteral("update Schueler set Ausweisnummer=? where ID=?"), {QStringLiteral("01001"), hat});
    // The order of the group matters. Danach is permitted but stands behind Fremd, and so shows
    // that the run stops there and does not just skip one student.
    auto &auf = aufruf({s1, hat, s2, s3, fremd, danach}, QList<qint64>{s1, hat, s2, s3, danach});
    auf.optionen = {{QStringLiteral("beginn"), 1000}};
    const auto e = groups::AusweisnummernGenerieren(auf);
    ASSERT_TRUE(e.fehler.isEmpty());
    // Counts S1, S2 and S3. Hat is passed over and uses up no number: S2 gets 1003 right after
    // 1001 because 1002 belongs to Alt2.
    EXPECT_EQ(e.bearbeitet, 3);
    EXPECT_EQ(nummer(s1), QStringLiteral("1001"));
    EXPECT_EQ(nummer(hat), QStringLiteral("01001"));
    EXPECT_EQ(nummer(s2), QStringLiteral("1003"));
    EXPECT_EQ(nummer(s3), QStringLiteral("1004"));
    EXPECT_TRUE(nummer(fremd).isEmpty());
    EXPECT_TRUE(nummer(danach).isEmpty());
}

// Reuse: numbers of leavers and deleted students count as free; deleting first clears only the
// permitted students' numbers.
TEST_P(Stammdatengruppen, IdCardNumbersReuseAndDelete)
{
    const int abgang = schueler(QStringLiteral("Abgang"));
    const int geloescht = schueler(QStringLiteral("Geloescht"));
    const int aktiv = schueler(QStringLiteral("Aktiv"));
    const int s1 = schueler(QStringLiteral("S1"));
    const int fremd = schueler(QStringLiteral("Fremd"));
    sql(QStringLiteral("update Schueler set Ausweisnummer='1', Status=9 where ID=?"), {abgang});
    sql(QStringLiteral("update Schueler set Ausweisnummer='2', Geloescht='+' where ID=?"), {geloescht});
    sql(QStringLiteral("update Schueler set Ausweisnummer='3', Geloescht='-', Status=2 where ID=?"), {aktiv});
    // S1 and Fremd share the number 7, so what happens to it differs only by the permission.
    sql(QStringLiteral("update Schueler set Ausweisnummer='7' where ID in (?,?)"), {s1, fremd});
    auto &auf = aufruf({s1, fremd}, QList<qint64>{s1});
    // The start is 1, the leaver's number. Without the reuse 1, 2 and 3 would all count as taken
    // and S1 would get 4.
    auf.optionen = {{QStringLiteral("beginn"), 1},
                    {QStringLiteral("wiederverwenden"), true},
                    {QStringLiteral("loeschen"), true}};
    groups::AusweisnummernGenerieren(auf);
    // A student who has a number keeps it, so S1 can only get the 1 because the 7 was cleared
    // before the numbers were given out.
    EXPECT_EQ(nummer(s1), QStringLiteral("1"));
    EXPECT_EQ(nummer(fremd), QStringLiteral("7"));
    EXPECT_EQ(nummer(aktiv), QStringLiteral("3"));
}

// A remark kind goes by its ID, a characteristic by its short text; other kinds and other
// students stay.
TEST_P(Stammdatengruppen, RemarksAndCharacteristicsDeleted)
{
    const int a = schueler(QStringLiteral("A"));
    const int b = schueler(QStringLiteral("B"));
    const int art1 = fx->insert(QStringLiteral("K_Vermerkart"), {"Bezeichnung"}, {QStringLiteral("Lob")});
    const int art2 = fx->insert(QStringLiteral("K_Vermerkart"), {"Bezeichnung"}, {QStringLiteral("Tadel")});
    // Each student gets both kinds of each sort, so that a deletion reaching too many kinds shows
    // up as well as one reaching too many students.
    for (int s : {a, b})
        for (int art : {art1, art2})
            fx->insert(QStringLiteral("SchuelerVermerke"), {"Schueler_ID", "VermerkArt_ID"}, {s, art});
    for (int s : {a, b})
        for (const char *m : {"GTS", "BLI"})
            fx->insert(QStringLiteral("SchuelerMerkmale"), {"Schueler_ID", "Kurztext"},
                       {s, QString::fromLatin1(m)});
    auto &auf = aufruf({a});
    // The key schluessel holds a number for Vermerk and a text for Merkmal, so the value of art
    // decides which column it is compared with.
    auf.optionen = {{QStringLiteral("art"), QStringLiteral("Vermerk")}, {QStringLiteral("schluessel"), art1}};
    ASSERT_TRUE(groups::VermerkeMerkmaleLoeschen(auf).fehler.isEmpty());
    auto &auf2 = aufruf({a});
    auf2.optionen = {{QStringLiteral("art"), QStringLiteral("Merkmal")},
                     {QStringLiteral("schluessel"), "GTS"}};
    ASSERT_TRUE(groups::VermerkeMerkmaleLoeschen(auf2).fehler.isEmpty());
    EXPECT_FALSE(con().inTransaction()); // committed, not left open
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {a}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {b}), 2);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerMerkmale where Schueler_ID=? and Kurztext='BLI'"),
               {a}),
        1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerMerkmale where Schueler_ID=?"), {a}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerMerkmale where Schueler_ID=?"), {b}), 2);
}

// The windows: the company's OK waits for an address; the deletion's OK follows its entry and a
// changed choice clears it; the backup needs the folder clean-up of every folder.
TEST_P(Stammdatengruppen, WindowStates)
{
    fx->insert(QStringLiteral("K_Vermerkart"), {"Bezeichnung"}, {QStringLiteral("Lob")});
    fx->insert(QStringLiteral("EigeneSchule_Merkmale"), {"Kurztext", "Langtext"},
               {QStringLiteral("GTS"), QStringLiteral("Ganztag")});
    fx->insert(QStringLiteral("AllgAdrAnsprechpartner"), {"Adresse_ID", "Name"},
               {adresse, QStringLiteral("Meier")});
    groups::TGruppenAktion engine;
    // The dialogs fill their lists through this callback, so it is set before the first one is
    // built. The query holds just a pointer to the connection, which belongs to the fixture and
    // outlives the engine.
    engine.listenQuelle = [this] {
        groups::TListenAbfrage q;
        q.connection = &con();
        return q;
    };
    TBenutzerRechte rechte;
    rechte.Angemeldet = true;
    // Captured by reference, so that a dialog built after the change to IstAdmin further down sees
    // the new value; a copy would go on giving the first answer.
    engine.benutzerRechte = [&rechte] { return rechte; };

    groups::TFrm_GruppenBetrieb betrieb(&engine);
    EXPECT_FALSE(betrieb.btnOK->isEnabled());
    EXPECT_FALSE(betrieb.cbAnsprechpartner->isEnabled());
    betrieb.AdresseSetzen(adresse);
    EXPECT_TRUE(betrieb.btnOK->isEnabled());
    EXPECT_EQ(betrieb.edAdresse->text(), QStringLiteral("Tischlerei Holz"));
    // The only contact stands at index 1, so the list begins with an entry of its own that is no
    // contact.
    EXPECT_EQ(betrieb.cbAnsprechpartner->findText(QStringLiteral("Meier")), 1);
    EXPECT_EQ(betrieb.Optionen().value(QStringLiteral("Adresse_ID")).toInt(), adresse);

    groups::TFrm_VermerkeMerkmaleLoeschen loeschen(&engine);
    EXPECT_TRUE(loeschen.rbVermerk->isChecked());
    EXPECT_FALSE(loeschen.btnOK->isEnabled());
    // Index 1 is the first stored entry; as long as it is not picked, OK stays off.
    loeschen.cbEintrag->setCurrentIndex(1);
    EXPECT_TRUE(loeschen.btnOK->isEnabled());
    // The two kinds have different keys. If the old choice stayed valid after the switch, OK would
    // pass a remark's ID on as the short text of a characteristic.
    loeschen.rbMerkmal->setChecked(true);
    EXPECT_FALSE(loeschen.btnOK->isEnabled());
    loeschen.cbEintrag->setCurrentIndex(1);
    EXPECT_EQ(loeschen.cbEintrag->currentData().toString(), QStringLiteral("GTS"));
    EXPECT_TRUE(loeschen.btnOK->isEnabled());

    groups::TFrm_DokVerwLeeren dok(&engine);
    EXPECT_TRUE(dok.chbxNurLeere->isChecked());
    EXPECT_FALSE(dok.chbxSicherung->isEnabled());
    dok.chbxNurLeere->setChecked(false);
    dok.chbxSicherung->setChecked(true);
    EXPECT_TRUE(dok.edSicherung->isEnabled());
    // Going back to empty folders only has to undo the backup as well: its box is unticked and its
    // path locked, so no setting of the wider clean-up stays behind.
    dok.chbxNurLeere->setChecked(true);
    EXPECT_FALSE(dok.chbxSicherung->isChecked());
    EXPECT_FALSE(dok.edSicherung->isEnabled());

    // Deleting the numbers first is the administrator's.
    EXPECT_FALSE(groups::TFrm_AusweisNummern(&engine).chbxLoeschen->isEnabled());
    // Each check builds a new dialog, because the box is set from the rights as they are at that
    // time.
    rechte.IstAdmin = true;
    EXPECT_TRUE(groups::TFrm_AusweisNummern(&engine).chbxLoeschen->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Stammdatengruppen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
