/*
 * Checks how a set of filter criteria becomes one SQL condition, both as text and by the students
 * it selects. The first test compares conditions with literal SQL and makes sure that their bound
 * form holds no typed value. A smaller test covers grade ranges and the check for a missing
 * section. The fixture then fills a school database on SQLite or MariaDB, puts conditions into a
 * student query and compares the returned IDs, ending with one query that combines a broad set of
 * criteria. Table rows start from a fresh criteria object, so they do not influence each other.
 */
#include <functional>

#include <gtest/gtest.h>

#include "selection/filteribauer.h"
#include "selection/tests/schuldb.h"

using selection::SqlBedingung;
using selection::TFilterIKriterien;
using selection::TFilterINotenZeile;
using selection::TJaNein;

namespace {

// text does not own its characters. Some rows point into std::string objects of the test, which
// therefore have to outlive the table.
struct Fall
{
    const char *name;
    std::function<void(TFilterIKriterien &)> setzen;
    const char *text; // as stored (literals), empty: no condition
};

// Only apostrophes of the fixed ESCAPE clauses may stand in the text: every value is bound.
void erwarteGebunden(const SqlBedingung &b, const char *name)
{
    // One ESCAPE '!' clause brings two apostrophes, so a text with two LIKE conditions may hold
    // exactly four. Any further apostrophe means that a literal got into the text instead of being
    // bound.
    const qsizetype escapes = b.text().count(QStringLiteral("ESCAPE '!'"));
    EXPECT_EQ(b.text().count(u'\''), 2 * escapes) << name << ": " << b.text().toStdString();
    // The reverse check: a bound value whose name does not occur in the text would be a leftover
    // of a condition that was not written.
    for (auto it = b.werte().cbegin(); it != b.werte().cend(); ++it)
        EXPECT_TRUE(b.text().contains(u':' + it.key())) << name << ": " << it.key().toStdString();
}

TEST(FilterIKriterien, EachCriterionGivesItsFragment)
{
    // The scale runs from best to worst, and grade ranges are cut out of it by position. The steps
    // with plus and minus are entries of their own, so a range can start or end at them.
    const QStringList skala{QStringLiteral("1+"), QStringLiteral("1"), QStringLiteral("1-"),
                            QStringLiteral("2+"), QStringLiteral("2"), QStringLiteral("2-"),
                            QStringLiteral("3"),  QStringLiteral("4"), QStringLiteral("5")};
    // Section rows call this first. The ID 7 shows up in the expected frame as
    // LAD.Schuljahresabschnitts_ID=7, and the scale is what turns two grade ends into a list.
    auto abschnitt = [&](TFilterIKriterien &k) {
        k.Abschnitt.Abschnitt = 7;
        k.Abschnitt.Notenskala = skala;
    };
    // Frame shared by the section criteria: they are joined inside one EXISTS and so must hold for
    // the same section row. Rows marked as Hochrechnung are left out, while NULL counts as not
    // marked. Each expected text below fills %1 with its own conditions.
    const QString lad = QStringLiteral("EXISTS(SELECT LAD.ID FROM SchuelerLernabschnittsdaten LAD WHERE "
                                       "LAD.Schueler_ID=Schueler.ID AND LAD.Schuljahresabschnitts_ID=7 AND "
                                       "(LAD.Hochrechnung=0 OR LAD.Hochrechnung IS NULL) AND %1)");
    // Expected for two rows of the table. On the scale above, 1- is at index 2 and 2 at index 4,
    // so the range consists of 1-, 2+ and 2, listed in scale order.
    const std::string note1 =
        lad.arg(QStringLiteral("( EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE "
                               "L1.Abschnitt_ID=LAD.ID AND L1.Fach_ID=5 AND L1.NotenKrz IN "
                               "('1-','2+','2')))"))
            .toStdString();
    // The first subject row has no grade and only asks for the subject. The second starts at 4
    // without an end, so it runs to the end of the scale and gives 4 and 5. The double blank
    // before the second EXISTS is part of the compared text.
    const std::string zweiOder =
        lad.arg(QStringLiteral(
                    "( EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE L1.Abschnitt_ID=LAD.ID "
                    "AND L1.Fach_ID=5) or  EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE "
                    "L1.Abschnitt_ID=LAD.ID AND L1.Kursart='LK' AND L1.NotenKrz IN ('4','5')))"))
            .toStdString();
    // A range with only its far end starts at the best grade: up to 1 gives 1+ and 1. Without a
    // subject the grade may stem from any subject.
    const std::string negiertEins =
        lad.arg(QStringLiteral("( NOT EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE "
                               "L1.Abschnitt_ID=LAD.ID AND L1.NotenKrz IN ('1+','1')))"))
            .toStdString();
    // Two rows joined by and use two separate EXISTS, because a single grade row cannot have
    // subject 5 and subject 6 at once.
    const std::string zweiUnd =
        lad.arg(QStringLiteral(
                    "( EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE L1.Abschnitt_ID=LAD.ID "
                    "AND L1.Fach_ID=5) and  EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE "
                    "L1.Abschnitt_ID=LAD.ID AND L1.Fach_ID=6))"))
            .toStdString();
    const std::string aueMitWiederholung =
        lad.arg(QStringLiteral(
                    "LAD.Wiederholung='+' AND EXISTS( SELECT LADM.ID FROM SchuelerLD_PSFachBem LADM "
                    "WHERE LADM.Abschnitt_ID=LAD.ID AND LADM.LELS is not null)"))
            .toStdString();
    // Open ends are filled in: from 5 becomes 5 to 100000, and up to 3 becomes 1 to 3. As the
    // lower end is 1 and not 0, a student with 0 unexcused hours lies outside that range and
    // matches its negation. The last condition applies the same rule to the hours above the limit,
    // so up to 4 means 1 to 4.
    const std::string fehl =
        lad.arg(
               QStringLiteral("LAD.SumFehlStd BETWEEN 5 and 100000 AND not( LAD.SumFehlStdU BETWEEN 1 and 3) "
                              "AND NOT (LAD.SumFehlStd - LAD.FehlstundenGrenzwert between 1 and 4)"))
            .toStdString();
    // The flags are not stored alike. Ruecktritt is read from a WechselNr that is neither NULL nor
    // 0, MeldungBAN from the number 1, and Foerdermassnahme from whether a row exists in another
    // table. A negated class list keeps sections without a class.
    const std::string abschnittListen =
        lad.arg(QStringLiteral(
                    "(LAD.Klassen_ID NOT IN (3,4) OR LAD.Klassen_ID IS NULL) AND "
                    "(LAD.VersetzungKrz in ('V','NV') or (LAD.VersetzungKrz is null) or "
                    "(LAD.VersetzungKrz='')) AND LAD.AbschlussArt=2 AND (LAD.WechselNr is not null "
                    "and LAD.WechselNr<>0) AND LAD.meldungBAN=1 AND not exists (select "
                    "FM.Abschnitt_ID from SchuelerFoerderempfehlungen FM where FM.Abschnitt_ID=LAD.ID)"))
            .toStdString();
    // Negating the subject also accepts an assignment without a subject. Both conditions stand in
    // one EXISTS, so they must hold for the same assignment row.
    const std::string zuweisung =
        lad.arg(QStringLiteral(
                    "EXISTS( SELECT SZW.Fach_ID from SchuelerZuweisungen SZW where SZW.Abschnitt_ID=LAD.ID "
                    "and ( SZW.Fach_ID<>9 or SZW.Fach_ID is null) and SZW.Kursart='E')"))
            .toStdString();

    // The expected texts show values as literals for readability. The loop below also checks the
    // bound form of the same condition.
    const Fall faelle[] = {
        {"nothing", [](TFilterIKriterien &) {}, ""},
        {"EP-Jahre", [](TFilterIKriterien &k) { k.EPJahre = 2; }, "Schueler.EPJahre=2"},
        {"Zuzugsjahr range",
         [](TFilterIKriterien &k) {
             // Two given ends become one BETWEEN, which includes both years. The next row shows
             // that a single end becomes a plain comparison.
             k.ZuzugVon = 2015;
             k.ZuzugBis = 2018;
         },
         "Schueler.JahrZuzug BETWEEN 2015 AND 2018"},
        {"Zuzugsjahr to only", [](TFilterIKriterien &k) { k.ZuzugBis = 2018; }, "Schueler.JahrZuzug<=2018"},
        {"Einschulungsjahr from only",
         [](TFilterIKriterien &k) {
             // The map key is the column itself, and 0 marks an open end, so {2019, 0} gives
             // >=2019.
             k.Bereiche.insert(QStringLiteral("Schueler.Einschulungsjahr"), {2019, 0});
         },
         "Schueler.Einschulungsjahr>=2019"},
        {"places by name without row", [](TFilterIKriterien &k) { k.OrtNamenIDs = {-1}; },
         "Schueler.Ort_ID IN (-1)"},
        {"places by name negated",
         [](TFilterIKriterien &k) {
             // Negating a list keeps students without a place. NOT IN alone would drop them,
             // because a comparison with NULL is not true.
             k.OrtNamenIDs = {1, 2};
             k.OrtNamenNegiert = true;
         },
         "(Schueler.Ort_ID NOT IN (1,2) OR Schueler.Ort_ID IS NULL)"},
        {"gender divers", [](TFilterIKriterien &k) { k.Geschlecht = 5; }, "Schueler.Geschlecht=5"},
        {"home school adds status 6",
         [](TFilterIKriterien &k) {
             // A home school number widens the chosen status list: 2 alone becomes 2 and 6. The
             // status condition thus depends on another criterion.
             k.Status = {2};
             k.Werte.insert(QStringLiteral("Schueler.ExterneSchulNr"), QStringLiteral("123456"));
         },
         "Schueler.Status IN (2,6) AND Schueler.ExterneSchulNr='123456'"},
        {"second nationality negated",
         [](TFilterIKriterien &k) {
             // The negation is kept in a separate set under the same column key. If the two keys
             // differed, the list would be applied without negation.
             k.Listen.insert(QStringLiteral("Schueler.StaatKrz2"), {QStringLiteral("000")});
             k.Negiert.insert(QStringLiteral("Schueler.StaatKrz2"));
         },
         "(Schueler.StaatKrz2 NOT IN ('000') OR Schueler.StaatKrz2 IS NULL)"},
        {"registration date from only negated",
         [](TFilterIKriterien &k) {
             // An invalid QDate marks the open end. The opposite of from 1 August 2024 is before
             // that day, and students without a date are included.
             k.Daten.insert(QStringLiteral("Schueler.Anmeldedatum"), {QDate(2024, 8, 1), QDate()});
             k.Negiert.insert(QStringLiteral("Schueler.Anmeldedatum"));
         },
         "(Schueler.Anmeldedatum<'2024-08-01' or Schueler.Anmeldedatum IS NULL)"},
        {"yes/no panels in their order",
         [](TFilterIKriterien &k) {
             // The order of insertion does not matter: FotoVorhanden goes in first and comes out
             // after Aussiedler. NeuZugewandert has a field of its own and is compared with 0
             // instead of '-'.
             k.JaNein.insert(QStringLiteral("Schueler.FotoVorhanden"), TJaNein::Nein);
             k.JaNein.insert(QStringLiteral("Schueler.Aussiedler"), TJaNein::Ja);
             k.NeuZugewandert = TJaNein::Nein;
         },
         "Schueler.Aussiedler='+' AND Schueler.FotoVorhanden='-' AND Schueler.NeuZugewandert=0"},
        {"vocational training choice negated",
         [](TFilterIKriterien &k) {
             // Index 1 stands for '-'. This negation has no NULL branch, so students without an
             // entry do not match.
             k.Auswahl.insert(QStringLiteral("Schueler.HatBerufsausbildung"), 1);
             k.Negiert.insert(QStringLiteral("Schueler.HatBerufsausbildung"));
         },
         "Schueler.HatBerufsausbildung<>'-'"},
        {"support focus present: no",
         [](TFilterIKriterien &k) {
             // Presence is tested with is null, so this criterion binds no value.
             k.Vorhanden.insert(QStringLiteral("SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID"),
                                TJaNein::Nein);
         },
         "SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID is null"},
        {"site negated",
         [](TFilterIKriterien &k) {
             // The site belongs to the class, not to the student. The subselect is tied to the
             // school year section of the student's row, so classes of other sections do not
             // count.
             k.Teilstandort = QStringLiteral("B");
             k.TeilstandortNegiert = true;
         },
         "SchuelerLernabschnittsdaten.Klassen_ID not in (select Klassen.ID from Klassen where "
         "Klassen.AdrMerkmal='B' "
         "and Klassen.Schuljahresabschnitts_ID=SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID)"},
        {"support focus each with its negation",
         [](TFilterIKriterien &k) {
             // Each of the two fields has its own negation. Only the second is negated here, and
             // only that one gets the NULL branch.
             k.Foerderschwerpunkt = 3;
             k.Foerderschwerpunkt2 = 4;
             k.Foerderschwerpunkt2Negiert = true;
         },
         "SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID=3 AND "
         "(SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID<>4 "
         "OR SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID IS NULL)"},
        {"support focus without assignment",
         [](TFilterIKriterien &k) {
             // Ignoring the assignment means that either value may stand in either column, which
             // gives two times two comparisons joined by or. FoerderschwerpunktNegiert has no
             // effect in this mode.
             k.Foerderschwerpunkt = 3;
             k.Foerderschwerpunkt2 = 4;
             k.FoerderschwerpunktNegiert = true;
             k.FoerderZuordnungIgnorieren = true;
         },
         "(SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID=3 or "
         "SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID=3 "
         "or SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID=4 or "
         "SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID=4)"},
        {"last school's transfer", [](TFilterIKriterien &k) { k.LSVersetzung = QStringLiteral("V"); },
         "Schueler.LSVersetzung='V'"},
        {"section classes",
         [](TFilterIKriterien &k) {
             // These keys name columns of the section table and not of Schueler, so the condition
             // only runs in a query that joins that table, as the fixture's ids() does.
             k.Listen.insert(QStringLiteral("SchuelerLernabschnittsdaten.ASDSchulgliederung"),
                             {QStringLiteral("A01")});
             k.Bereiche.insert(QStringLiteral("SchuelerLernabschnittsdaten.Schulbesuchsjahre"), {3, 5});
         },
         "SchuelerLernabschnittsdaten.ASDSchulgliederung IN ('A01') AND "
         "SchuelerLernabschnittsdaten.Schulbesuchsjahre "
         "BETWEEN 3 AND 5"},
        {"guardians negated",
         [](TFilterIKriterien &k) {
             // The negation sits inside the EXISTS. A student with guardians of kind 2 and kind 3
             // matches through the second row, whereas a student without any guardian row does not
             // match.
             k.ErzieherArt = 2;
             k.ErzieherArtNegiert = true;
         },
         "EXISTS (SELECT SchuelerErzAdr.ID FROM SchuelerErzAdr WHERE (SchuelerErzAdr.ErzieherArt_ID<>2 OR "
         "SchuelerErzAdr.ErzieherArt_ID is null) AND SchuelerErzAdr.Schueler_ID=Schueler.ID)"},
        {"remarks UND with text",
         [](TFilterIKriterien &k) {
             // Without Oder each kind gets its own exists, and the text is repeated in both. A
             // student needs a remark of kind 1 and another of kind 2, each containing the text.
             k.Vermerke.Arten = {1, 2};
             k.Vermerke.Oder = false;
             k.Vermerke.Text = QStringLiteral("O'K");
         },
         "exists (select SchuelerVermerke.ID from SchuelerVermerke where "
         "SchuelerVermerke.Schueler_ID=Schueler.ID and "
         "SchuelerVermerke.VermerkArt_ID=1 and SchuelerVermerke.Bemerkung like '%O''K%' ESCAPE '!') and "
         "exists "
         "(select SchuelerVermerke.ID from SchuelerVermerke where SchuelerVermerke.Schueler_ID=Schueler.ID "
         "and "
         "SchuelerVermerke.VermerkArt_ID=2 and SchuelerVermerke.Bemerkung like '%O''K%' ESCAPE '!')"},
        {"remarks ODER negated with dates",
         [](TFilterIKriterien &k) {
             // The negation covers the kinds only. The dates go into a second exists that stays
             // positive, so a student must have no remark of kind 1 but some remark dated in 2025.
             k.Vermerke.Arten = {1};
             k.Vermerke.Negiert = true;
             k.Vermerke.Von = QDate(2025, 1, 1);
             k.Vermerke.Bis = QDate(2025, 12, 31);
         },
         "not exists (select SchuelerVermerke.ID from SchuelerVermerke where "
         "SchuelerVermerke.Schueler_ID=Schueler.ID "
         "and SchuelerVermerke.VermerkArt_ID in (1) ) and exists (select SchuelerVermerke.ID from "
         "SchuelerVermerke "
         "where SchuelerVermerke.Schueler_ID=Schueler.ID and SchuelerVermerke.Datum>='2025-01-01' AND "
         "SchuelerVermerke.Datum<='2025-12-31')"},
        {"language sequence",
         [](TFilterIKriterien &k) {
             // Fields left unset, such as the starting year here, add no condition. The negated
             // order number also accepts entries without a number.
             k.Sprachenfolge.Sprache = QStringLiteral("F");
             k.Sprachenfolge.Reihenfolge = 2;
             k.Sprachenfolge.ReihenfolgeNegiert = true;
             k.Sprachenfolge.JahrgangBis = QStringLiteral("EF");
         },
         "EXISTS (SELECT SchuelerSprachenfolge.ID FROM SchuelerSprachenfolge WHERE "
         "SchuelerSprachenfolge.Schueler_ID=Schueler.ID AND SchuelerSprachenfolge.Sprache='F' AND "
         "(SchuelerSprachenfolge.ReihenfolgeNr<>2 OR SchuelerSprachenfolge.ReihenfolgeNr IS NULL) AND "
         "SchuelerSprachenfolge.ASDJahrgangBis='EF')"},
        {"further addresses",
         [](TFilterIKriterien &k) {
             // Both IDs are tested inside one EXISTS, so the same address row has to carry address
             // 4 and supervisor 9.
             k.AdresseID = 4;
             k.BetreuungslehrerID = 9;
         },
         "EXISTS (SELECT Schueler_AllgAdr.ID FROM Schueler_AllgAdr WHERE "
         "Schueler_AllgAdr.Schueler_ID=Schueler.ID AND "
         "Schueler_AllgAdr.Adresse_ID=4 AND Schueler_AllgAdr.Betreuungslehrer_ID=9)"},
        {"grade range from worse to better",
         [&](TFilterIKriterien &k) {
             // In a subject row the first value is the subject, the second the Kursart, and the
             // last two are the ends of the grade range. A 0 or an empty value leaves that field
             // out.
             abschnitt(k);
             k.Abschnitt.Noten = {
                 TFilterINotenZeile{5, {}, 0, {}, QStringLiteral("2"), QStringLiteral("1-")}};
         },
         note1.c_str()},
        {"grade range from better to worse",
         [&](TFilterIKriterien &k) {
             // The ends are swapped compared with the previous row, and the expected text is the
             // same: the order in which they are entered does not matter.
             abschnitt(k);
             k.Abschnitt.Noten = {
                 TFilterINotenZeile{5, {}, 0, {}, QStringLiteral("1-"), QStringLiteral("2")}};
         },
         note1.c_str()},
        {"two subject rows ODER, open grade range",
         [&](TFilterIKriterien &k) {
             abschnitt(k);
             k.Abschnitt.Noten = {
                 TFilterINotenZeile{5, {}, 0, {}, {}, {}},
                 TFilterINotenZeile{0, QStringLiteral("LK"), 0, {}, QStringLiteral("4"), {}}};
             k.Abschnitt.NotenOder = true;
         },
         zweiOder.c_str()},
        {"one row negated, grade to only",
         [&](TFilterIKriterien &k) {
             // A single row is negated with NOT EXISTS. A student whose section holds no grades at
             // all therefore matches as well, as long as the section itself exists.
             abschnitt(k);
             k.Abschnitt.Noten = {TFilterINotenZeile{0, {}, 0, {}, {}, QStringLiteral("1")}};
             k.Abschnitt.NotenNegieren = true;
         },
         negiertEins.c_str()},
        {"negation with two rows drops",
         [&](TFilterIKriterien &k) {
             // Negation only works with exactly one subject row. With two it is ignored, and the
             // rows are joined by and because NotenOder is not set.
             abschnitt(k);
             k.Abschnitt.Noten = {TFilterINotenZeile{5, {}, 0, {}, {}, {}},
                                  TFilterINotenZeile{6, {}, 0, {}, {}, {}}};
             k.Abschnitt.NotenNegieren = true;
         },
         zweiUnd.c_str()},
        {"AUE alone adds nothing",
         [&](TFilterIKriterien &k) {
             // AUE does not build the section frame by itself, so without another section
             // criterion the whole condition stays empty.
             abschnitt(k);
             k.Abschnitt.AUE = TJaNein::Ja;
         },
         ""},
        {"AUE with a section criterion",
         [&](TFilterIKriterien &k) {
             // Wiederholung opens the frame, and AUE then joins it as a further condition on the
             // same section.
             abschnitt(k);
             k.Abschnitt.AUE = TJaNein::Ja;
             k.Abschnitt.Wiederholung = TJaNein::Ja;
         },
         aueMitWiederholung.c_str()},
        {"absences",
         [&](TFilterIKriterien &k) {
             abschnitt(k);
             k.Abschnitt.FehlVon = 5;
             k.Abschnitt.FehlUBis = 3;
             k.Abschnitt.FehlUNegiert = true;
             k.Abschnitt.AbwBis = 4;
             k.Abschnitt.AbwNegiert = true;
         },
         fehl.c_str()},
        {"section lists and flags",
         [&](TFilterIKriterien &k) {
             // VersetzungLeer adds both NULL and the empty string to the list V and NV, so either
             // form of an empty entry matches.
             abschnitt(k);
             k.Abschnitt.Klassen = {3, 4};
             k.Abschnitt.KlassenNegiert = true;
             k.Abschnitt.Versetzungsvermerke = {QStringLiteral("V"), QStringLiteral("NV")};
             k.Abschnitt.VersetzungLeer = true;
             k.Abschnitt.Abschlussart = 2;
             k.Abschnitt.Ruecktritt = TJaNein::Ja;
             k.Abschnitt.MeldungBAN = TJaNein::Ja;
             k.Abschnitt.Foerdermassnahme = TJaNein::Nein;
         },
         abschnittListen.c_str()},
        {"assignments only where the school form shows them",
         [&](TFilterIKriterien &k) {
             // MitZuweisung lets the assignment criteria through. The next row sets a subject
             // without it and expects no condition.
             abschnitt(k);
             k.Abschnitt.ZuweisungFach = 9;
             k.Abschnitt.ZuweisungFachNegiert = true;
             k.Abschnitt.ZuweisungKursart = QStringLiteral("E");
             k.Abschnitt.MitZuweisung = true;
         },
         zuweisung.c_str()},
        {"assignments hidden",
         [&](TFilterIKriterien &k) {
             abschnitt(k);
             k.Abschnitt.ZuweisungFach = 9;
         },
         ""},
        {"Abitur undetermined, oral exams without writing",
         [](TFilterIKriterien &k) {
             // The value 2 means undetermined. For the admission that covers NULL and the empty
             // string, for the result only NULL. COALESCE reads a NULL exam field as '-', so not
             // exists is also met by subjects without an entry. The section comes from
             // AbiturAbschnitt and not from k.Abschnitt.
             k.AbiturAbschnitt = 7;
             k.Abitur.Zulassung = 2;
             k.Abitur.Bestanden = 2;
             k.Abitur.Muendlich = TJaNein::Nein;
         },
         "EXISTS( SELECT ABI.ID FROM SchuelerAbitur ABI WHERE ABI.Schuljahresabschnitts_ID=7 AND "
         "ABI.Schueler_ID=Schueler.ID AND (ABI.Zugelassen IS NULL or ABI.Zugelassen='') AND "
         "ABI.PruefungBestanden IS "
         "NULL AND NOT EXISTS ( SELECT ABIF.ID FROM SchuelerAbiFaecher ABIF WHERE "
         "ABIF.Schueler_ID=Schueler.ID AND "
         "(COALESCE(ABIF.MdlFreiwPruefung,'-')='+' OR COALESCE(ABIF.MdlBestPruefung,'-')='+') ))"},
        {"career orientation school year alone", [](TFilterIKriterien &k) { k.KAoA.Schuljahr = 7; },
         "EXISTS (SELECT KAOA.ID FROM SchuelerKAoADaten KAOA, SchuelerLernabschnittsdaten LAD1 WHERE "
         "LAD1.Schueler_ID=Schueler.ID AND KAOA.Abschnitt_ID=LAD1.ID AND LAD1.Schuljahresabschnitts_ID=7)"},
        {"career orientation negated",
         [](TFilterIKriterien &k) {
             // The negation stands before the whole EXISTS, so students without any such data
             // match too. The criteria inside apply to one data row together.
             k.KAoA.Jahrgang = QStringLiteral("08");
             k.KAoA.Kategorie = 12;
             k.KAoA.Freitext = QStringLiteral("Bäcker");
             k.KAoA.Negiert = true;
         },
         "not EXISTS (SELECT KAOA.ID FROM SchuelerKAoADaten KAOA, SchuelerLernabschnittsdaten LAD1 WHERE "
         "LAD1.Schueler_ID=Schueler.ID AND KAOA.Abschnitt_ID=LAD1.ID AND KAOA.Jahrgang='08' and "
         "KAOA.KategorieID=12 "
         "and KAOA.Bemerkung LIKE '%Bäcker%' ESCAPE '!')"},
        {"consent no, queried ignored",
         [](TFilterIKriterien &k) {
             // An entry holds an ID, the consent and whether it was queried, with -1 for not
             // chosen. The first entry chooses nothing and adds no condition. In the second, 0
             // becomes '-'.
             k.Datenschutz = {{1, -1, -1}, {2, 0, -1}};
         },
         "exists (select SDS.Schueler_ID from SchuelerDatenschutz SDS where SDS.Schueler_ID=Schueler.ID and "
         "SDS.Datenschutz_ID=2 and SDS.Status='-')"},
        {"learning platform",
         [](TFilterIKriterien &k) {
             // Built like the consent entries, but these columns hold numbers, so 1 and 0 are
             // compared as they are.
             k.Lernplattformen = {{3, 1, 0}};
         },
         "exists (select SLP.SchuelerID from SchuelerLernplattform SLP where SLP.SchuelerID=Schueler.ID and "
         "SLP.LernplattformID=3 and SLP.EinwilligungNutzung=1 and SLP.EinwilligungAbgefragt=0)"},
        {"whole query negated",
         [](TFilterIKriterien &k) {
             // One pair of brackets encloses the joined criteria. Without it the negation would
             // reach the first condition only.
             k.EPJahre = 1;
             k.KAoA.Schuljahr = 7;
             k.GanzeAbfrageNegieren = true;
         },
         "not (Schueler.EPJahre=1 AND EXISTS (SELECT KAOA.ID FROM SchuelerKAoADaten KAOA, "
         "SchuelerLernabschnittsdaten LAD1 WHERE LAD1.Schueler_ID=Schueler.ID AND KAOA.Abschnitt_ID=LAD1.ID "
         "AND "
         "LAD1.Schuljahresabschnitts_ID=7))"},
    };
    for (const Fall &f : faelle) {
        TFilterIKriterien k;
        // Switched off before the row's lambda runs, so that the expected texts need not repeat
        // the default Geloescht condition.
        k.Geloescht = TJaNein::Undefiniert;
        f.setzen(k);
        const SqlBedingung b = selection::FilterIBedingung(k);
        EXPECT_EQ(b.alsSqlText(dbpSQLite).toStdString(), std::string(f.text)) << f.name;
        // The literal comparison above cannot show whether values were bound, hence this second
        // check on the same condition.
        erwarteGebunden(b, f.name);
    }
}

TEST(FilterIKriterien, GradeScaleAndMissingSection)
{
    const QStringList skala{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4")};
    // The result follows the scale and not the order of the arguments: from 3 to 2 gives 2 and 3.
    EXPECT_EQ(selection::NotenBereich(skala, QStringLiteral("3"), QStringLiteral("2")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    // Without a second grade the range runs to the worst end of the scale, here 3 and 4.
    EXPECT_EQ(selection::NotenBereich(skala, QStringLiteral("3"), {}),
              (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // A code the scale lacks stands for itself only.
    EXPECT_EQ(selection::NotenBereich(skala, QStringLiteral("E1"), QStringLiteral("2")),
              (QStringList{QStringLiteral("E1"), QStringLiteral("2")}));

    TFilterIKriterien k;
    EXPECT_FALSE(selection::AbschnittFehlt(k));
    // A criterion on a section column needs to know which section is meant. The range {0, 4} has
    // only an upper end, and that is enough to require one.
    k.Bereiche.insert(QStringLiteral("SchuelerLernabschnittsdaten.Schulbesuchsjahre"), {0, 4});
    EXPECT_TRUE(selection::AbschnittFehlt(k));
    // A value for the student's current section settles the question, because section columns are
    // joined through it.
    k.Werte.insert(QStringLiteral("Schueler.Schuljahresabschnitts_ID"), 1);
    EXPECT_FALSE(selection::AbschnittFehlt(k));
}

// Adds places, classes, sections, grades and further data to the students that SchulDb creates.
// The test expectations depend on these rows, so changing one means checking the expected IDs
// again.
class FilterIKriterienDb : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
        // Only students 1, 2 and 3 get a section, with the IDs 11, 12 and 13 that the grade and
        // career rows refer to. Students 4 and 5 stay without one and show how criteria treat
        // missing data.
        const char *zeilen[] = {
            "INSERT INTO K_Ort (ID, PLZ, Bezeichnung, Kreis) VALUES (1, '88131', 'Lindau', 'LI'), "
            "(2, '88132', 'Lindau', 'LI'), (3, '10115', 'Berlin', 'B')",
            "UPDATE Schueler SET Ort_ID=2, JahrZuzug=2016, EPJahre=2, Schuljahresabschnitts_ID=1 WHERE ID=1",
            "UPDATE Schueler SET Ort_ID=3, JahrZuzug=2019, Schuljahresabschnitts_ID=1 WHERE ID=2",
            "UPDATE Schueler SET Ort_ID=1, Schuljahresabschnitts_ID=1 WHERE ID=3",
            "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID, AdrMerkmal) VALUES (1, '5a', 1, "
            "'A'), "
            "(2, '5b', 1, 'B')",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "WechselNr, "
            "SumFehlStd, Wiederholung, Schulbesuchsjahre) VALUES (11, 1, 1, 1, 0, 12, '+', 4), "
            "(12, 2, 1, 2, 0, 2, '-', 6), (13, 3, 1, 2, 0, 0, '-', 5)",
            "INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, LELS) VALUES (1, 11, 'Schülervertretung')",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart) VALUES "
            "(1, 11, 5, '2', 'GK'), (2, 12, 6, '4', 'LK'), (3, 13, 5, '5', 'GK')",
            "INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Bemerkung, Datum) VALUES "
            "(1, 2, 1, 'Fehlt oft, sagt O''Neill', '2025-03-01'), (2, 1, 2, 'Lob', '2025-05-01')",
            "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, ASDJahrgangVon) "
            "VALUES "
            "(1, 2, 'F', 2, '06'), (2, 1, 'E', 1, '05')",
            "INSERT INTO SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status, Abgefragt) VALUES (1, 1, "
            "'-', 1), "
            "(2, 1, '+', 1)",
            "INSERT INTO SchuelerLernplattform (SchuelerID, LernplattformID, EinwilligungNutzung, "
            "EinwilligungAbgefragt) VALUES (2, 1, 1, 1)",
            "INSERT INTO SchuelerAbitur (ID, Schueler_ID, Schuljahresabschnitts_ID, Zugelassen) VALUES "
            "(1, 1, 1, '+'), (2, 2, 1, NULL)",
            "INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, MdlFreiwPruefung) VALUES (1, 1, '+'), (2, 2, "
            "NULL)",
            "INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, Jahrgang, KategorieID, Bemerkung) VALUES "
            "(1, 11, '08', 12, 'Praktikum 100% beim Bäcker')",
        };
        // A failed statement ends SetUp at once, and the test body does not run on half-filled
        // tables.
        for (const char *z : zeilen)
            ASSERT_TRUE(db.con.execute(QString::fromUtf8(z)))
                << z << ": " << db.con.lastErrorText().toStdString();
    }

    // The student list's join of the current section.
    QList<qint64> ids(const SqlBedingung &b)
    {
        // The LEFT JOIN keeps students 4 and 5, whose section columns are then NULL. The condition
        // follows directly after WHERE, so it must not be empty. Sorting by ID makes the
        // comparison with the expected lists possible.
        db::ResultSet rs;
        QList<qint64> out;
        const QString sql =
            QStringLiteral("SELECT Schueler.ID FROM Schueler LEFT JOIN SchuelerLernabschnittsdaten ON "
                           "(SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID AND "
                           "SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID="
                           "Schueler.Schuljahresabschnitts_ID AND SchuelerLernabschnittsdaten.WechselNr=0) "
                           "WHERE ") +
            b.text() + QStringLiteral(" ORDER BY Schueler.ID");
        // ASSERT macros need a function returning void, so the failure is recorded by hand. It
        // also keeps a broken query from passing as an empty result in cases that expect nobody.
        if (!db.con.select(sql, rs, b.werte())) {
            ADD_FAILURE() << sql.toStdString() << ": " << db.con.lastErrorText().toStdString();
            return out;
        }
        for (const auto &row : rs.rows)
            out << row.value(0).toLongLong();
        return out;
    }

    selection::test::SchulDb db;
};

TEST_P(FilterIKriterienDb, CriteriaSelectTheExpectedStudents)
{
    // ids has to be in ascending order, because the lists are compared element by element.
    struct DbFall
    {
        const char *name;
        std::function<void(TFilterIKriterien &)> setzen;
        QList<qint64> ids;
    };
    const QStringList skala{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    const DbFall faelle[] = {
        {"all", [](TFilterIKriterien &) {}, {1, 2, 3, 4, 5}},
        {"places by name take every ID",
         [&](TFilterIKriterien &k) {
             // Lindau has two rows with different postcodes, IDs 1 and 2. Student 3 lives in the
             // first and student 1 in the second, so taking one ID only would lose a student.
             k.OrtNamenIDs = selection::OrtIDsZuNamen(db.con, {QStringLiteral("Lindau")});
         },
         {1, 3}},
        {"places by unknown name",
         [&](TFilterIKriterien &k) {
             // An unknown name must select nobody. An empty ID list would instead drop the
             // criterion and select everyone, and the name's apostrophe must not disturb the
             // lookup.
             k.OrtNamenIDs = selection::OrtIDsZuNamen(db.con, {QStringLiteral("X'Y")});
         },
         {}},
        {"district", [](TFilterIKriterien &k) { k.Kreis = QStringLiteral("LI"); }, {1, 3}},
        {"Zuzugsjahr", [](TFilterIKriterien &k) { k.ZuzugBis = 2018; }, {1}},
        {"EP-Jahre", [](TFilterIKriterien &k) { k.EPJahre = 2; }, {1}},
        {"site", [](TFilterIKriterien &k) { k.Teilstandort = QStringLiteral("B"); }, {2, 3}},
        {"attendance years",
         [](TFilterIKriterien &k) {
             // Students 1, 2 and 3 have 4, 6 and 5 years, so 5 to 6 selects students 2 and 3.
             k.Bereiche.insert(QStringLiteral("SchuelerLernabschnittsdaten.Schulbesuchsjahre"), {5, 6});
         },
         {2, 3}},
        {"remark text with apostrophe",
         [](TFilterIKriterien &k) { k.Vermerke.Text = QStringLiteral("O'Neill"); },
         {2}},
        {"remark kinds negated",
         [](TFilterIKriterien &k) {
             // Only student 2 has a remark of kind 1. Student 1 has one of kind 2, the others have
             // none, and all of them match the negation.
             k.Vermerke.Arten = {1};
             k.Vermerke.Negiert = true;
         },
         {1, 3, 4, 5}},
        {"language order",
         [](TFilterIKriterien &k) {
             k.Sprachenfolge.Sprache = QStringLiteral("F");
             k.Sprachenfolge.Reihenfolge = 2;
         },
         {2}},
        {"grades from worse to better",
         [&](TFilterIKriterien &k) {
             // From 4 to 2 covers 2, 3 and 4. The stored grades are 2, 4 and 5 for students 1, 2
             // and 3, so student 3 drops out.
             k.Abschnitt.Abschnitt = 1;
             k.Abschnitt.Notenskala = skala;
             k.Abschnitt.Noten = {TFilterINotenZeile{0, {}, 0, {}, QStringLiteral("4"), QStringLiteral("2")}};
         },
         {1, 2}},
        {"two subject rows ODER",
         [&](TFilterIKriterien &k) {
             // The first row wants subject 5 with grade 5 or worse, which student 3 has, while
             // student 1 has a 2 there. The second row only wants subject 6, which student 2 has.
             k.Abschnitt.Abschnitt = 1;
             k.Abschnitt.Notenskala = skala;
             k.Abschnitt.Noten = {TFilterINotenZeile{5, {}, 0, {}, QStringLiteral("5"), {}},
                                  TFilterINotenZeile{6, {}, 0, {}, {}, {}}};
             k.Abschnitt.NotenOder = true;
         },
         {2, 3}},
        {"AUE with absences",
         [](TFilterIKriterien &k) {
             // Students 1 and 2 both have absences, 12 and 2 hours, but only section 11 has an
             // entry in LELS.
             k.Abschnitt.Abschnitt = 1;
             k.Abschnitt.AUE = TJaNein::Ja;
             k.Abschnitt.FehlVon = 1;
         },
         {1}},
        {"no repeat",
         [](TFilterIKriterien &k) {
             // Student 1 is marked '+'. Students 4 and 5 do not count as no repeat, since they
             // have no section in which the criterion could hold.
             k.Abschnitt.Abschnitt = 1;
             k.Abschnitt.Wiederholung = TJaNein::Nein;
         },
         {2, 3}},
        {"Abitur admitted undetermined",
         [](TFilterIKriterien &k) {
             // Student 2 has an Abitur row with NULL as admission. Students without such a row are
             // not undetermined, because the EXISTS needs one.
             k.AbiturAbschnitt = 1;
             k.Abitur.Zulassung = 2;
         },
         {2}},
        {"oral exams set",
         [](TFilterIKriterien &k) {
             k.AbiturAbschnitt = 1;
             k.Abitur.Muendlich = TJaNein::Ja;
         },
         {1}},
        {"oral exams not set",
         [](TFilterIKriterien &k) {
             // Student 2's exam field is NULL and counts as not set. Students 3 to 5 have no
             // Abitur row and so do not match.
             k.AbiturAbschnitt = 1;
             k.Abitur.Muendlich = TJaNein::Nein;
         },
         {2}},
        {"career orientation text with percent",
         [](TFilterIKriterien &k) {
             // The percent sign must be found as a character in the stored remark, which contains
             // 100% followed by more text.
             k.KAoA.Freitext = QStringLiteral("100%");
             k.KAoA.Jahrgang = QStringLiteral("08");
         },
         {1}},
        {"career orientation school year alone", [](TFilterIKriterien &k) { k.KAoA.Schuljahr = 1; }, {1}},
        {"consent no",
         [](TFilterIKriterien &k) {
             // Student 1 has '-' stored. Students without a consent row do not count as having
             // refused.
             k.Datenschutz = {{1, 0, -1}};
         },
         {1}},
        {"learning platform",
         [](TFilterIKriterien &k) {
             k.Lernplattformen = {{1, 1, -1}};
         },
         {2}},
        {"whole query negated",
         [](TFilterIKriterien &k) {
             // Only student 1 has career data, attached to section 11, so the negation returns the
             // other four.
             k.KAoA.Schuljahr = 1;
             k.GanzeAbfrageNegieren = true;
         },
         {2, 3, 4, 5}},
    };
    for (const DbFall &f : faelle) {
        TFilterIKriterien k;
        // With the default setting deleted students would be missing, and the lists below expect
        // all five where nothing restricts them.
        k.Geloescht = TJaNein::Undefiniert;
        f.setzen(k);
        const SqlBedingung b = selection::FilterIBedingung(k);
        // An empty condition would leave WHERE without an expression, so a condition that is true
        // for each student takes its place.
        EXPECT_EQ(ids(b.isEmpty() ? SqlBedingung(QStringLiteral("1=1")) : b), f.ids) << f.name;
    }
}

// Every criterion chosen at once still forms one statement both databases run.
TEST_P(FilterIKriterienDb, EveryCriterionAtOnceRuns)
{
    TFilterIKriterien k;
    const QDate d(2020, 1, 1);
    // Walking through the criteria table picks up a new entry of a known kind without a change
    // here. The value only has to be one that produces a condition, as the data need not match it.
    for (const selection::TKriteriumDef &def : selection::FilterIKriterienTabelle()) {
        const QString s = QLatin1String(def.schluessel);
        switch (def.art) {
        case selection::TKriteriumArt::Liste:
            k.Listen.insert(s, {1});
            break;
        case selection::TKriteriumArt::Datum:
            k.Daten.insert(s, {d, d});
            break;
        case selection::TKriteriumArt::JaNein:
            k.JaNein.insert(s, TJaNein::Ja);
            break;
        case selection::TKriteriumArt::Wert:
            k.Werte.insert(s, QStringLiteral("1"));
            break;
        case selection::TKriteriumArt::Bereich:
            k.Bereiche.insert(s, {1, 2});
            break;
        case selection::TKriteriumArt::Auswahl:
            // Index 0 is a real choice. With -1 the criterion would be left out and not be tested.
            k.Auswahl.insert(s, 0);
            break;
        case selection::TKriteriumArt::Vorhanden:
            k.Vorhanden.insert(s, TJaNein::Ja);
            break;
        // These have no shared map to fill, so criteria with fields of their own are set by hand
        // after the loop.
        case selection::TKriteriumArt::Eigen:
            break;
        }
    }
    k.Status = {2};
    k.Geschlecht = 3;
    k.OrtNamenIDs = {1};
    k.Geburtsort = QStringLiteral("L");
    k.Kreis = QStringLiteral("LI");
    k.Teilstandort = QStringLiteral("A");
    k.Foerderschwerpunkt = 1;
    k.LSVersetzung = QStringLiteral("V");
    k.ErzieherArt = 1;
    k.Vermerke.Arten = {1};
    k.Vermerke.Text = QStringLiteral("x");
    // Filled by position, like the Abitur and KAoA groups below, so the values depend on the order
    // in which the fields are declared.
    k.Sprachenfolge = {QStringLiteral("E"), QStringLiteral("05"), QStringLiteral("09"), 1};
    k.AdresseID = 1;
    k.VertragsartID = 1;
    k.Abschnitt.Abschnitt = 1;
    // Without this switch the two assignment criteria below would not reach the statement.
    k.Abschnitt.MitZuweisung = true;
    k.Abschnitt.ZuweisungFach = 1;
    k.Abschnitt.ZuweisungKursart = QStringLiteral("G");
    k.Abschnitt.Jahrgaenge = {1};
    k.Abschnitt.Versetzungsvermerke = {QStringLiteral("V")};
    k.Abschnitt.FehlVon = 1;
    k.Abschnitt.AbwBis = 2;
    // The loop writes through pointers into k, so each listed flag is set to no and adds its
    // condition.
    for (TJaNein *j : {&k.Abschnitt.Mahnung, &k.Abschnitt.Nachpruefung, &k.Abschnitt.OhneLeistungsdaten,
                       &k.Abschnitt.Ruecktritt, &k.Abschnitt.ZeugnisBem, &k.Abschnitt.AUE, &k.Abschnitt.ASV,
                       &k.Abschnitt.Prognose, &k.Abschnitt.MeldungBAN, &k.Abschnitt.Foerdermassnahme})
        *j = TJaNein::Nein;
    k.Abschnitt.Abschlussart = 1;
    k.Abschnitt.Abschluss = QStringLiteral("HA9");
    k.Abschnitt.Zeugnisart = QStringLiteral("HJ");
    k.Abschnitt.Schwerpunkt = 1;
    k.Abschnitt.Notenskala = {QStringLiteral("1"), QStringLiteral("2")};
    // One row with each of its fields filled, so that the subject condition appears in its longest
    // form.
    k.Abschnitt.Noten = {
        TFilterINotenZeile{1, QStringLiteral("GK"), 1, 1, QStringLiteral("1"), QStringLiteral("2")}};
    k.AbiturAbschnitt = 1;
    k.Abitur = {0, 0, TJaNein::Ja};
    k.KAoA = {1, QStringLiteral("08"), QStringLiteral("t"), 1, 1, 1, 1, 1, 1, false};
    k.Datenschutz = {{1, 1, 1}};
    k.Lernplattformen = {{1, 1, 1}};
    // Without the negation the expected result would be empty. A NULL comparison alone would leave
    // not (...) NULL and drop the student, but an EXISTS without a row is plainly false. Students
    // 4 and 5, for example, have no Abitur row, so the negation is true for them.
    k.GanzeAbfrageNegieren = true;
    const SqlBedingung b = selection::FilterIBedingung(k);
    // Negated as a whole, nobody matches every criterion: all five students.
    EXPECT_EQ(ids(b), (QList<qint64>{1, 2, 3, 4, 5}));
}

// Both tests of the fixture run once on each database, because the two differ in details such as
// the treatment of backslashes.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FilterIKriterienDb,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
