// The rules of the personal-data, guardian and school-career pages on a real school database:
// place and postcode, the origin school form, the status check, the guardian's address from the
// student, the school catalogue's filter, the previous-school list and the change of class.

#include <QDate>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "students/schuelerpersonaldaten.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;
using namespace personaldaten;

// Shared ground for the tests below, which run once per database kind. Student 1 is opened
// beforehand, and the tests then call the page rules directly on the datasets behind the student,
// his guardians and his previous schools. Changes made by exec go past these datasets, so a test
// has to load or refresh them before it calls a rule.
class Personaldaten : public SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        // A skip or fatal failure in the base class leaves only the base SetUp, not this one.
        // Without the check, listeAuf would run although the preparation had not finished.
        if (IsSkipped() || HasFatalFailure())
            return;
        listeAuf(1);
    }
    db::Query *erz() { return AktSchueler->ErzieherAdresse->Datenquelle(); }
    db::Query *abg() { return AktSchueler->ABGaenge->Datenquelle(); }
    // Returns nothing because ASSERT_TRUE needs a void function. A failure here ends this helper,
    // while the calling test goes on.
    void abgaengeLaden()
    {
        AktSchueler->ABGaenge->Lese_Daten(1);
        ASSERT_TRUE(abg()->isActive()) << abg()->lastError().toStdString();
    }
    // Shows NULL as a text of its own, so that a cleared field can be told from an empty string.
    QString S(const char *feld) { return F(feld)->isNull() ? QStringLiteral("<null>") : F(feld)->asString(); }
};

TEST_P(Personaldaten, PlaceAndPostcodeStayConsistent)
{
    // The shown postcode follows the place; both go together or not at all.
    struct Fall
    {
        const char *name;
        // Three conditions that must hold together: the record is being edited, the control has
        // the focus and the user has right 12. The first three cases switch off one of them each
        // and expect the stored pair 1 and 48143.
        bool bearbeiten, fokus, recht;
        // A null value clears place and postcode together. An ID that qryOrt does not hold, such
        // as 99, is no choice and leaves both as they were.
        QVariant ort;
        bool geschrieben;
        const char *ortDanach, *plzDanach;
    };
    const Fall faelle[] = {
        {"not being edited", false, true, true, 2, false, "1", "48143"},
        {"no focus", true, false, true, 2, false, "1", "48143"},
        {"no right 12", true, true, false, 2, false, "1", "48143"},
        {"place chosen", true, true, true, 2, true, "2", "48291"},
        {"place cleared", true, true, true, QVariant(), true, "<null>", "<null>"},
        {"unknown place", true, true, true, 99, false, "1", "48143"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Drops what the previous case wrote, so that each one starts from the stored place again
        // and the first one finds the record outside editing.
        liste()->cancel();
        if (f.bearbeiten) {
            ASSERT_TRUE(liste()->edit());
        }
        EXPECT_EQ(OrtGewaehlt(*liste(), *dm->qryOrt, f.ort, f.fokus, f.recht), f.geschrieben);
        EXPECT_EQ(S("Ort_ID"), QString::fromLatin1(f.ortDanach));
        EXPECT_EQ(S("PLZ"), QString::fromLatin1(f.plzDanach));
    }
    liste()->cancel();
    // the guardian's place writes his own fields, and the save keeps them
    exec("INSERT INTO SchuelerErzAdr (Schueler_ID, ErzieherArt_ID, Name1, Sortierung) VALUES (1, 1, "
         "'Muster', 1)");
    AktSchueler->ErzieherAdresse->Lese_Daten(1);
    ASSERT_TRUE(erz()->edit());
    // The field names passed last turn the same rule onto the guardian's columns, ErzOrt_ID and
    // ErzPLZ, instead of the student's.
    ASSERT_TRUE(OrtGewaehlt(*erz(), *dm->qryOrt, 1, true, true, ErzieherOrtFelder()));
    ASSERT_TRUE(erz()->post()) << erz()->lastError().toStdString();
    // The helper returns the number the query selects; the 1 is therefore the ID of the place,
    // read back from the database after the save, and not a count of rows.
    EXPECT_EQ(anzahl(QStringLiteral("select ErzOrt_ID from SchuelerErzAdr where Schueler_ID=1")), 1);
    EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzPLZ"))->asString(), QStringLiteral("48143"));
}

TEST_P(Personaldaten, OriginSchoolFormReadsSKAsSE)
{
    // Stands for the list of valid origin forms. SK is not in it and has to be read as SE, which
    // is; H has no counterpart at all, so its SIM field becomes NULL.
    db::MemTable herkunft;
    herkunft.addField(QStringLiteral("kuerzel"), db::FieldType::String, 5);
    ASSERT_TRUE(herkunft.loadRows({{QStringLiteral("SE")}, {QStringLiteral("BK")}, {QStringLiteral("GY")}}));
    struct Fall
    {
        const char *form, *sim;
        bool bk;
    };
    const Fall faelle[] = {
        {"SK", "SE", false}, {"BK", "BK", true}, {"H", "<null>", false}, {"", "<null>", false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.form);
        liste()->cancel();
        ASSERT_TRUE(liste()->edit());
        // The filler value makes the outcome visible: a field that still shows XX was not written,
        // and one that shows NULL was cleared on purpose.
        F("LSSchulform")->setValue(QStringLiteral("XX"));
        F("LSSchulformSIM")->setValue(QStringLiteral("XX"));
        // Starts as the opposite of the expected answer, so the check passes only if the function
        // really sets the flag.
        bool bk = !f.bk;
        ASSERT_TRUE(LSSchulformGeaendert(*liste(), QString::fromLatin1(f.form), true, true, &herkunft, &bk));
        EXPECT_EQ(S("LSSchulformSIM"), QString::fromLatin1(f.sim));
        EXPECT_EQ(bk, f.bk);
    }
    // a school chosen from the catalogue brings its form; one without a form keeps the stored one
    struct Wahl
    {
        // The school's number is stored in any case, but the two form fields follow only if the
        // school has a form. For 100002, which has none, both keep XX; for 100001 the form SK goes
        // in with SE beside it.
        const char *nr, *form, *lsForm, *sim;
    };
    const Wahl wahlen[] = {
        {"100001", "SK", "SK", "SE"}, {"100002", "", "XX", "XX"}, {"100003", "H", "H", "<null>"}};
    for (const Wahl &w : wahlen) {
        SCOPED_TRACE(w.nr);
        liste()->cancel();
        ASSERT_TRUE(liste()->edit());
        F("LSSchulform")->setValue(QStringLiteral("XX"));
        F("LSSchulformSIM")->setValue(QStringLiteral("XX"));
        ASSERT_TRUE(
            LSSchuleGewaehlt(*liste(), QString::fromLatin1(w.nr), QString::fromLatin1(w.form), &herkunft));
        EXPECT_EQ(S("LSSchulNr"), QString::fromLatin1(w.nr));
        EXPECT_EQ(S("LSSchulform"), QString::fromLatin1(w.lsForm));
        EXPECT_EQ(S("LSSchulformSIM"), QString::fromLatin1(w.sim));
    }
    // without right 12 or with the stored key nothing changes
    liste()->cancel();
    EXPECT_FALSE(LSSchulformGeaendert(*liste(), QStringLiteral("SK"), true, false, &herkunft));
    // The record was not being edited before the call, so a refusal must also not have opened it
    // for editing.
    EXPECT_EQ(liste()->state(), db::DatasetState::Browse);
}

TEST_P(Personaldaten, StatusOutsideTheSelectionIsRestored)
{
    struct Fall
    {
        const char *name;
        // In the order of the braces: whether the check is switched off, whether the quick filter
        // is in use, the statuses that filter lets through, and the student filter as a function.
        // With the check on, status 6 stays if the filter in use accepts it; without a filter to
        // ask, it counts as outside the selection.
        TStatusAuswahl auswahl;
        bool bleibt;
    };
    const Fall faelle[] = {
        {"quick filter without the status", {false, true, {2}, {}}, false},
        {"quick filter with the status", {false, true, {2, 6}, {}}, true},
        {"student filter", {false, false, {}, [](int s) { return s == 6; }}, true},
        {"no filter to ask", {false, false, {}, {}}, false},
        {"check switched off", {true, false, {}, {}}, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        liste()->cancel();
        gefragt.clear();
        ASSERT_TRUE(liste()->edit());
        F("Status")->setValue(6);
        // The 2 is the status to go back to. When 6 is not accepted, the function shows one
        // message and puts 2 into the field, leaving the record unsaved.
        EXPECT_EQ(StatusPruefen(*liste(), 2, f.auswahl), f.bleibt);
        EXPECT_EQ(F("Status")->asInteger(), f.bleibt ? 6 : 2);
        EXPECT_EQ(gefragt.size(), f.bleibt ? 0 : 1);
        if (!f.bleibt) {
            EXPECT_EQ(gefragt.first(), kStatusNichtInAuswahl);
        }
    }
    liste()->cancel();
    EXPECT_EQ(anzahl(QStringLiteral("select Status from Schueler where ID=1")), 2); // nothing saved
}

TEST_P(Personaldaten, StudentAddressIntoGuardianKeepsHisDistrictWhenEmpty)
{
    exec("INSERT INTO K_Ortsteil (ID, Bezeichnung, Ort_ID) VALUES (7, 'Hiltrup', 1), (8, 'Gievenbeck', 1)");
    // The guardian starts with place 2, district 8 and another street, so that a value taken from
    // the student can be told from one that stayed.
    exec("INSERT INTO SchuelerErzAdr (Schueler_ID, ErzieherArt_ID, Name1, ErzOrt_ID, ErzOrtsteil_ID, "
         "ErzStrassenname, Sortierung) VALUES (1, 1, 'Muster', 2, 8, 'Alter Weg', 1)");
    // The two rounds differ only in the student's district: NULL first, then 7. NULL must not wipe
    // out the guardian's 8, whereas 7 replaces it; place, street, house number and postcode are
    // taken over in both rounds.
    for (const QVariant &ortsteil : {QVariant(), QVariant(7)}) {
        SCOPED_TRACE(ortsteil.isNull() ? "student without district" : "student with district");
        exec("UPDATE Schueler SET Ortsteil_ID=?, PLZ='48143', HausNrZusatz='a' WHERE ID=1", {ortsteil});
        listeAuf(1);
        // The UPDATE above went straight to the database, so the open record has to be read again
        // before its address is copied.
        liste()->refreshRecord();
        AktSchueler->ErzieherAdresse->Lese_Daten(1);
        erz()->cancel();
        ASSERT_TRUE(SchueleradresseUebernehmen(*liste(), *erz()));
        EXPECT_EQ(erz()->state(), db::DatasetState::Edit); // nothing posted
        EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzOrtsteil_ID"))->asInteger(),
                  ortsteil.isNull() ? 8 : 7);
        EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzOrt_ID"))->asInteger(), 1);
        EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzStrassenname"))->asString(),
                  QStringLiteral("Ringstraße"));
        EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzHausNr"))->asString(), QStringLiteral("3"));
        EXPECT_EQ(erz()->fieldByName(QStringLiteral("ErzPLZ"))->asString(), QStringLiteral("48143"));
        // The copied address is thrown away, so the second round and the final query find the
        // guardian's row as it was inserted.
        erz()->cancel();
    }
    EXPECT_EQ(wert(QStringLiteral("select ErzStrassenname from SchuelerErzAdr")).toString(),
              QStringLiteral("Alter Weg"));
}

TEST_P(Personaldaten, SchoolCatalogueFilterQuotesTheFormAndTakesSchoolsWithout)
{
    // Four schools cover the four possibilities: the wanted form, NULL, an empty text and another
    // form. The filter for GY must keep the first three and drop the last, which gives the count
    // of 3 below.
    exec("INSERT INTO K_Schule (ID, SchulNr, Name, SchulformKrz) VALUES (1, '100001', 'Gym', 'GY'), "
         "(2, '100002', 'Ohne', NULL), (3, '100003', 'Leer', ''), (4, '100004', 'Real', 'R')");
    ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
    EXPECT_EQ(SchulKatalogFilter(QStringLiteral(" GY ")),
              QStringLiteral("SchulformKrz='GY' or SchulformKrz is null or SchulformKrz=''"));
    // A form that is not known gives no filter text. The second entry begins with a known form but
    // is judged as a whole, so nothing of it ends up in a filter.
    for (const char *unbekannt : {"XY", "GY' or 1=1 or SchulformKrz='", ""})
        EXPECT_TRUE(SchulKatalogFilter(QString::fromLatin1(unbekannt)).isEmpty()) << unbekannt;
    dm->qrySchule->setFilter(SchulKatalogFilter(QStringLiteral("GY")));
    dm->qrySchule->setFiltered(true);
    EXPECT_EQ(dm->qrySchule->recordCount(), 3);
    dm->qrySchule->setFiltered(false);
}

TEST_P(Personaldaten, PreviousSchoolCataloguesAreNarrowedByFormAndGradeLevel)
{
    struct Fall
    {
        TLSKatalog art;
        const char *form, *jahrgang;
        bool erlaubt;
        // Either a filter or a message comes back. An empty filter with erlaubt set means that the
        // catalogue is shown in full, as for Jahrgang without a form.
        const char *filter, *fehler;
    };
    // AbschlussEh needs both form and grade level and asks for the form first. Blanks around a
    // form are cut off, and a quote inside one is doubled, so G'X becomes 'G''X'. Where a column
    // holds several values, the separators are part of the pattern: '%-10-%' finds 10 as a whole
    // entry.
    const Fall faelle[] = {
        {TLSKatalog::Jahrgang, "GY ", "", true, "schulform='GY'", ""},
        {TLSKatalog::Jahrgang, "", "", true, "", ""},
        {TLSKatalog::Versetzung, "R", "", true, "schulform='R'", ""},
        {TLSKatalog::AbschlussEh, "", "10", false, "", "Keine zuletzt besuchte Schulform definiert"},
        {TLSKatalog::AbschlussEh, "R", "", false, "", "Kein Entlassjahrgang definiert"},
        {TLSKatalog::AbschlussEh, "R", "10", true, "schulform='R' and jahrgaenge like '%-10-%'", ""},
        {TLSKatalog::HerkunftsSF, "H", "", true, "schulformen like '%\"H\"%'", ""},
        {TLSKatalog::Versetzung, "G'X", "", true, "schulform='G''X'", ""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << int(f.art) << " " << f.form << " " << f.jahrgang);
        const TKatalogFilter k =
            LSKatalogFilter(f.art, QString::fromLatin1(f.form), QString::fromLatin1(f.jahrgang));
        EXPECT_EQ(k.erlaubt, f.erlaubt);
        EXPECT_EQ(k.filter, QString::fromLatin1(f.filter));
        EXPECT_EQ(k.fehler, QString::fromLatin1(f.fehler));
    }
    // the filter works on the server's list of leaving kinds
    db::MemTable arten;
    arten.addField(QStringLiteral("kuerzel"), db::FieldType::String, 2);
    arten.addField(QStringLiteral("schulform"), db::FieldType::String, 2);
    arten.addField(QStringLiteral("jahrgaenge"), db::FieldType::String, 100);
    ASSERT_TRUE(arten.loadRows({{QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("-09-10-")},
                                {QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("-05-")},
                                {QStringLiteral("C"), QStringLiteral("H"), QStringLiteral("-10-")}}));
    arten.setFilter(
        LSKatalogFilter(TLSKatalog::AbschlussEh, QStringLiteral("R"), QStringLiteral("10")).filter);
    arten.setFiltered(true);
    // Only A is left: its form is R and its levels -09-10- contain -10-. B fails on the level and
    // C on the form.
    EXPECT_EQ(arten.recordCount(), 1);
}

TEST_P(Personaldaten, LastSchoolIntoTheList)
{
    exec("INSERT INTO K_Schule (ID, SchulNr, KurzBez, Name, SchulformKrz, Strassenname, HausNr, PLZ, Ort) "
         "VALUES "
         "(1, '100001', 'GS Mitte', 'Grundschule Mitte', 'G', 'Marktweg', '1', '48143', 'Münster')");
    struct Fall
    {
        const char *name;
        // A primary school may go into the list without a leaving date. For another school the
        // missing date ends the call with its own message, before the question is put.
        bool grundschule;
        QVariant datum;
        int antwort;
        bool geschrieben;
        const char *meldung;
    };
    const Fall faelle[] = {
        {"primary school without date", true, QVariant(), schuelertest::Ja, true, "Angaben der zuletzt"},
        {"other school without date", false, QVariant(), schuelertest::Ja, false,
         "Angaben zur Entlassung unv"},
        {"other school, declined", false, QDate(2025, 7, 31), schuelertest::Nein, false,
         "Angaben der zuletzt"},
        {"other school with date", false, QDate(2025, 7, 31), schuelertest::Ja, true, "Angaben der zuletzt"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Takes away the row a previous case may have written, so that the count at the end is 0
        // or 1 for this case alone.
        exec("DELETE FROM SchuelerAbgaenge");
        // LSVersetzung gets two characters on purpose: the list's column takes one, and the check
        // after the loop expects the 12 to arrive as 1.
        exec("UPDATE Schueler SET LSSchulNr='100001', LSSchulform='G', LSVersetzung='12', "
             "LSSchulEntlassDatum=? "
             "WHERE ID=1",
             {f.datum});
        listeAuf(1);
        liste()->refreshRecord();
        abgaengeLaden();
        gefragt.clear();
        antworten = {{kLSFrage, f.antwort}};
        EXPECT_EQ(LetzteSchuleInListe(conn(), *AktSchueler, *abg(), f.grundschule), f.geschrieben);
        // One entry in either case: the question whether to copy, or the message about the missing
        // date. Both together would mean that the user was asked although the answer could not be
        // carried out.
        ASSERT_EQ(gefragt.size(), 1);
        EXPECT_TRUE(gefragt.first().startsWith(QString::fromLatin1(f.meldung)))
            << gefragt.first().toStdString();
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbgaenge where Schueler_ID=1")),
                  f.geschrieben ? 1 : 0);
    }
    // Reads the row left by the last case, the one that was agreed to with a date. Name and
    // address come from the school catalogue, found by the number 100001, and the address is put
    // together from street, house number, postcode and town.
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select AbgangsSchulNr, AbgangsSchule, AbgangsSchuleAnschr, "
                                             "LSVersetzung, FuerSIMExport from SchuelerAbgaenge"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("100001"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("GS Mitte"));
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("Marktweg 1, 48143 Münster"));
    EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("1")); // the column's size holds
    EXPECT_EQ(rs.rows[0][4].toString(), QStringLiteral("+"));
}

TEST_P(Personaldaten, ChangeWithinTheSchoolNeedsBothRightsAndALeavingDateForTheListCopy)
{
    exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Bezeichnung1, AnzahlAbschnitte, "
         "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 'Gymnasium', 2, 1)");
    struct Fall
    {
        const char *name;
        QSet<int> rechte;
        // The first value is the chosen class, with 0 for none, and the third asks for the copy
        // into the list of previous schools. That copy is what makes the leaving date necessary.
        TKlassenWahl wahl;
        QVariant entlassdatum;
        bool gewechselt;
        // With nullptr the change must be refused without a message, as when no class was chosen.
        const char *meldung;
        int zeilen;
    };
    const Fall faelle[] = {
        {"without right 12", {11}, {1, true, false}, QVariant(), false, "Sie haben nicht das Recht", 0},
        {"without right 11", {12}, {1, true, false}, QVariant(), false, "Sie haben nicht das Recht", 0},
        {"no class chosen", {11, 12}, {0, true, true}, QDate(2026, 7, 1), false, nullptr, 0},
        {"list copy without leaving date",
         {11, 12},
         {1, true, true},
         QVariant(),
         false,
         "Entlassdatum fehlt",
         0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        exec("UPDATE Schueler SET Entlassdatum=? WHERE ID=1", {f.entlassdatum});
        listeAuf(1);
        liste()->refreshRecord();
        abgaengeLaden();
        gefragt.clear();
        const QSet<int> rechte = f.rechte;
        EXPECT_EQ(
            WechselInnerhalbSchule(
                conn(), *AktSchueler, *abg(), f.wahl, [rechte](int r) { return rechte.contains(r); }, false),
            f.gewechselt);
        if (f.meldung) {
            ASSERT_EQ(gefragt.size(), 1);
            EXPECT_TRUE(gefragt.first().startsWith(QString::fromLatin1(f.meldung)))
                << gefragt.first().toStdString();
        } else {
            EXPECT_TRUE(gefragt.isEmpty());
        }
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbgaenge")), f.zeilen);
        // The table holds refusals only, so the class in the term record must still be 2 after
        // each case. A refusal that had already moved the student would show up here.
        EXPECT_EQ(anzahl(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where ID=10")),
                  2);
    }
    // the own school's leaving goes into the list when the date is there
    exec("UPDATE Schueler SET Entlassdatum='2026-07-01', Entlassgrund='Umzug' WHERE ID=1");
    listeAuf(1);
    liste()->refreshRecord();
    abgaengeLaden();
    // Calls the list copy on its own, now that the leaving date is set. School number and name
    // come from the EigeneSchule row inserted at the start, and the reason for leaving goes into
    // BemerkungIntern.
    EXPECT_TRUE(EntlassungInAbgangslisteUebernehmen(conn(), *AktSchueler, *abg()));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral(
            "select AbgangsSchulNr, AbgangsSchule, BemerkungIntern, LSJahrgang from SchuelerAbgaenge"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("123456"));
    EXPECT_EQ(rs.rows[0][1].toString().trimmed(), QStringLiteral("Gymnasium"));
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("Umzug"));
}

TEST_P(Personaldaten, GuardianIntoPersonGroupTakesKeyFromKeyManager)
{
    // The digit at the end of the control's name says which of the two persons in a guardian row
    // is meant. A name without one gives 0, and ErzPersonAusZeile carries that 0 on as "no
    // person".
    EXPECT_EQ(PersonNummerAusControl(QStringLiteral("edName1")), 1);
    EXPECT_EQ(PersonNummerAusControl(QStringLiteral("edVorname2")), 2);
    EXPECT_EQ(PersonNummerAusControl(QStringLiteral("edAnrede")), 0);
    exec("INSERT INTO SchuelerErzAdr (Schueler_ID, ErzieherArt_ID, Name1, Name2, ErzEMail, Sortierung) "
         "VALUES (1, 1, 'Muster', 'Meier', 'a@b.de', 1)");
    AktSchueler->ErzieherAdresse->Lese_Daten(1);
    const TErzPerson p2 = ErzPersonAusZeile(*erz(), 2);
    EXPECT_EQ(p2.Name, QStringLiteral("Meier"));
    EXPECT_EQ(p2.EMail, QStringLiteral("a@b.de")); // no own address: the first one
    EXPECT_EQ(ErzPersonAusZeile(*erz(), 0).nr, 0);
    // a row whose ID is far above the others: "highest + 1" would be right here, the key manager
    // gives a key no other row holds either way
    exec("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, Sortierung) "
         "VALUES (500, 3, 1, 'S', 40)");
    int gegebeneID = 0, gegebeneSortierung = 0;
    // The callback receives the new key and sort number before the entry is complete, which lets
    // the test look at both without reading the table.
    ASSERT_TRUE(ErzieherZuPersonengruppe(conn(), 3, p2, [&](int id, int sortierung, int, const TErzPerson &) {
        gegebeneID = id;
        gegebeneSortierung = sortierung;
        return true;
    }));
    EXPECT_GT(gegebeneID, 500);
    // The sort number does follow the highest one: the row inserted above has 40, so the new
    // person gets 41.
    EXPECT_EQ(gegebeneSortierung, 41);
    // Person 0 is refused by the function itself, since the callback here would agree to anything.
    EXPECT_FALSE(ErzieherZuPersonengruppe(conn(), 3, ErzPersonAusZeile(*erz(), 0),
                                          [](int, int, int, const TErzPerson &) { return true; }));
}

// Runs the whole set of tests once on SQLite and once on MariaDB, with the kind as part of the
// test's name. Without this line the TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Kinds, Personaldaten, testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         dm1test::kindName);
