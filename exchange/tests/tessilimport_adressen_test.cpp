// Outside addresses, contacts, the students' links and the person groups on a real school
// database (SQLite file and the MariaDB test server), read through the importer's order.

#include <gtest/gtest.h>

#include "exchange/tests/einzelimportfixture.h"

namespace tessilimport_adressen_test {

using einzelimport::schreiben;

// Field k of a line of n fields set from the pairs, the rest empty.
QString zeile(int n, const QList<QPair<int, QString>> &felder)
{
    // Creates n empty fields. The numbers k count from 1 and have to lie between 1 and n: zeile(4,
    // {{1, "a"}, {3, "b"}}) gives "a||b|", that is four fields with three separators.
    QStringList f(n);
    for (const auto &[k, w] : felder)
        f[k - 1] = w;
    return f.join(QLatin1Char('|'));
}

// Each test puts rows into the database, writes the .dat files into the fixture's directory, runs
// the importer and compares the tables as text. The tests repeat the run in a loop with the same
// expectations, which shows that a second import neither duplicates nor alters rows.
class AdressenImport : public einzelimport::EinzelImportTest
{
protected:
    QStringList tabellen() const override
    {
        return {"K_AllgAdresse", "AllgAdrAnsprechpartner", "Schueler_AllgAdr",         "K_Adressart",
                "K_Ort",         "Personengruppen",        "Personengruppen_Personen", "SchuelerErzAdr"};
    }
    // Works on the fixture's current importer; a test that wants a run without what an earlier one
    // remembered calls neuerImport() first.
    void importieren(const QStringList &arten)
    {
        imp->DateiListe = arten;
        imp->Importieren(dir.path());
    }
    // Rows stay in the order the statement delivers, so statements with several rows need an
    // "order by". NULL is written as "-", the same text as a stored "-", while an empty string
    // stays empty.
    QStringList zeilen(const QString &sql, const QVariantList &p = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs, p)) << conn().lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("-") : v.toString());
            l << w.join(QLatin1Char('|'));
        }
        return l;
    }
};

// An address is found by its external ID, else by the exporting database's ID: through the
// addresses of this run's "Adressen.dat", or a local row of that ID with the line's name. Contacts
// carry no name and need the run's addresses; a second run changes nothing.
TEST_P(AdressenImport, AddressesAndContactsByTheirIDs)
{
    // Row x can be found by its external ID 77, row y only by its own ID together with its name.
    const int x = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1", "ExtID"}, {"Alt GmbH", 77});
    const int y = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"}, {"Bäckerei Korn"});
    const QString sx = QString::number(x), sy = QString::number(y);
    // Field 13 is the exporting database's ID, field 14 the external one. "Neu GmbH" takes over
    // row x through 77, although its name differs. "Bäckerei Korn" matches row y by ID and name.
    // "Andere AG" carries the ID of x but another name, so it becomes a new row, as does "Ganz
    // Neu". The empty line is passed over without a message.
    schreiben(
        pfad("Adressen.dat"),
        {"Adress-Art|Name1|Name2|Straße|PLZ|Ort|Tel1|Tel2|Fax|E-Mail|Branche|Bemerkungen|Tessil-ID|Externe "
         "ID",
         "Betrieb|Neu GmbH|Zweig|Hauptstr. 5|12345|Musterstadt|0251 1|0251 2|0251 3|a@b.de|Bau|Bem|500|77",
         zeile(14, {{2, "Bäckerei Korn"}, {7, "0251 44"}, {13, sy}}), zeile(14, {{2, "Andere AG"}, {13, sx}}),
         "", zeile(14, {{2, "Ganz Neu"}, {13, "901"}})});
    // Field 8 names the address by the exporting database's ID, field 9 by the external ID. "Ext"
    // has 1 and 77 and lands at row x, so the external ID decides. "Fremd" points to 999999, which
    // no address line carries, and is dropped without a message.
    schreiben(pfad("Ansprechpartner.dat"),
              {"Name|Vorname|Anrede|Titel|Telefon|E-Mail|Abteilung|Tessil-Adress-ID|externe Adress-ID",
               "Meier|Max|Herr|Dr.|0251 9|m@x.de|Einkauf|901|", "Kunz|Karl|Herr||||Verkauf|" + sy + "|",
               "Lang|Lea|Frau||||Verkauf|" + sx + "|", "Fremd|Fritz||||||999999|", "Ext|Erna||||||1|77"});
    // Both passes use the same importer object here, unlike the loops of the other tests.
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        importieren({QStringLiteral("Adressen"), QStringLiteral("Ansprechpartner")});
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
        const QStringList adressen = zeilen(QStringLiteral(
            "select A.AllgAdrName1, A.AllgAdrName2, A.AllgAdrStrassenname, A.AllgAdrHausNr, O.PLZ, "
            "A.AllgAdrTelefon1, "
            "A.AllgAdrFax, A.AllgAdrBranche, A.ExtID, R.Bezeichnung, A.AllgAdrAusbildungsBetrieb, "
            "A.AllgAdrBietetPraktika, A.BelehrungISG, A.ErwFuehrungszeugnis, A.GU_ID is null from "
            "K_AllgAdresse A "
            "left join K_Ort O on O.ID=A.AllgAdrOrt_ID left join K_Adressart R on R.ID=A.AdressArt_ID order "
            "by A.ID"));
        // The last column tells updated rows from new ones: the two inserted by the test still
        // have no GU_ID (1), the two made by the import have one (0). New rows also get "+" as
        // training company, while the existing rows' flags stay as they were.
        EXPECT_EQ(
            adressen,
            (QStringList{"Neu GmbH|Zweig|Hauptstr.|5|12345|0251 1|0251 3|Bau|77|Betrieb|-|-|-|-|1",
                         "Bäckerei Korn|-|-|-|-|0251 44|-|-|-|-|-|-|-|-|1",
                         "Andere AG|-|-|-|-|-|-|-|-|-|+|-|-|-|0", "Ganz Neu|-|-|-|-|-|-|-|-|-|+|-|-|-|0"}));
        const QStringList ids = zeilen(QStringLiteral("select ID from K_AllgAdresse order by ID"));
        // Has to be fatal, because ids.at(2) and ids.at(3) below need four rows.
        ASSERT_EQ(ids.size(), 4);
        // "Lang" belongs to the address that took the exporting database's ID of "Alt GmbH", not to that row.
        EXPECT_EQ(zeilen(QStringLiteral(
                      "select Name, Adresse_ID, Abteilung from AllgAdrAnsprechpartner order by Name")),
                  (QStringList{"Ext|" + sx + "|-", "Kunz|" + sy + "|Verkauf",
                               "Lang|" + ids.at(2) + "|Verkauf", "Meier|" + ids.at(3) + "|Einkauf"}));
    }
    // The looked-up column is one of the two the callers name; any other finds nothing.
    EXPECT_EQ(imp->AdresseSuchen(QStringLiteral("ExtID"), 77), x);
    // A hit returns the row's ID, a miss -1.
    EXPECT_EQ(imp->AdresseSuchen(QStringLiteral("ID"), y), y);
    EXPECT_EQ(imp->AdresseSuchen(QStringLiteral("AllgAdrName1"), QStringLiteral("Neu GmbH")), -1);
    // Placed into a condition as it stands, this text would match every row; the result -1 shows
    // that it is not taken as a column.
    EXPECT_EQ(imp->AdresseSuchen(QStringLiteral("ID=ID or 1"), 1), -1);
    // A new run without the addresses' file: a bare ID names no address for a contact.
    neuerImport();
    // Row y still exists and field 8 holds its ID, but a contact line has no company name to
    // confirm the match. Adressen.dat still lies in the directory and is not read, as it is not in
    // the list.
    schreiben(pfad("Ansprechpartner.dat"), {"Kopf", "Neu|Nina||||||" + sy + "|"});
    importieren({QStringLiteral("Ansprechpartner")});
    // The four contacts are Ext, Kunz, Lang and Meier from the runs above; "Neu" was not added.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from AllgAdrAnsprechpartner")), 4);
}

// The files allow contact names and departments of 50 characters, the columns hold 30: both kinds
// cut them to the column, without a message, and a second run finds the contact again.
TEST_P(AdressenImport, LongContactNamesCutToTheColumn)
{
    // The external ID 5 lets both files reach this row, so neither has to create an address.
    const int y = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1", "ExtID"}, {"Bäckerei Korn", 5});
    const QString lang = QStringLiteral("Müller-Lüdenscheidt-Hohenzollern von Ährental"); // 46
    const QString abteilung = QStringLiteral("Ausbildung und Personalentwicklung Nord"); // 39
    // Both files name the address by its external ID.
    schreiben(pfad("Ansprechpartner.dat"), {"Kopf", lang + "|Max|Herr||||" + abteilung + "||5"});
    // Fields 1 to 3 are empty, so no student is involved. The added "x" lies beyond the cut, which
    // makes the surname equal to the first file's after shortening; only the given name "Mia"
    // keeps the two contacts apart.
    schreiben(pfad("SchuelerAdressen.dat"),
              {"Kopf", zeile(27, {{5, "Bäckerei Korn"}, {13, lang + "x"}, {14, "Mia"}, {18, abteilung}, {27, "5"}})});
    // Thirty characters leave "Müller-Lüdenscheidt-Hohenzolle" and "Ausbildung und
    // Personalentwick".
    const QString kurz = lang.left(30).trimmed(), abtKurz = abteilung.left(30).trimmed();
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        // With a new importer the second run has to recognise the contacts by their shortened
        // names in the table. A search with the full name would miss them and add two more rows.
        neuerImport();
        importieren({QStringLiteral("Ansprechpartner"), QStringLiteral("Schüler: Weitere Adressen")});
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(zeilen(QStringLiteral("select Name, Vorname, Abteilung, Adresse_ID from AllgAdrAnsprechpartner "
                                        "order by ID")),
                  (QStringList{kurz + "|Max|" + abtKurz + "|" + QString::number(y),
                               kurz + "|Mia|" + abtKurz + "|" + QString::number(y)}));
    }
}

// The students' addresses: a line without student makes company and contact, two lines of one new
// company make it once, a vocational school's link without start begins on 1 August, and a second
// run leaves one link per student and address.
TEST_P(AdressenImport, StudentAddressesAndLinks)
{
    const int a =
        schueler(QStringLiteral("Übel"), QStringLiteral("Änne"), QStringLiteral("2008-02-01"), k10a);
    const int b = schueler(QStringLiteral("Berg"), QStringLiteral("Bea"), QStringLiteral("2008-04-03"), k10b);
    // Fields 5 to 12 describe the company, 13 to 18 the contact, 21 to 25 further company data.
    // "Weg 1" is expected back as street "Weg" and number "1".
    const QList<QPair<int, QString>> eins = {
        {5, "Firma Eins"}, {6, "Zweig"},   {7, "Weg 1"}, {8, "12345"}, {9, "Stadt"},    {10, "0251 111"},
        {12, "e@f.de"},    {13, "Boss"},   {14, "Bea"},  {15, "Frau"}, {18, "Leitung"}, {21, "0251 3"},
        {22, "Bemerkung"}, {23, "Handel"}, {24, "Z1"},   {25, "Z2"}};
    // Takes the list by value, so "eins" and "zwei" stay unchanged and can be used for several
    // lines. Name, given name and birth date go into fields 1 to 3.
    auto mitSchueler = [](QList<QPair<int, QString>> f, const char *n, const char *v, const char *g) {
        f << QPair<int, QString>{1, n} << QPair<int, QString>{2, v} << QPair<int, QString>{3, g};
        return f;
    };
    // Has no contact fields, so links to this company are expected without a contact.
    const QList<QPair<int, QString>> zwei = {
        {4, "Praktikum"}, {5, "Firma Zwei"}, {8, "48000"}, {10, "0251 222"}};
    schreiben(
        pfad("SchuelerAdressen.dat"),
        {"Kopf", zeile(27, eins), zeile(27, mitSchueler(eins, "Übel#10a", "Änne", "01.02.2008")),
         zeile(20, mitSchueler(zwei, "Berg", "Bea", "03.04.2008")
                       << QPair<int, QString>{19, "01.08.2024"} << QPair<int, QString>{20, "31.07.2027"}),
         zeile(20, mitSchueler(zwei, "Übel", "Änne", "01.02.2008")),
         zeile(20, {{1, "Übel"}, {2, "Änne"}, {3, "01.02.2008"}}),
         zeile(20, {{1, "Nie"}, {2, "Mand"}, {3, "01.01.2008"}, {5, "X"}}), zeile(21, {{5, "Firma Drei"}})});
    imp->Schulform = QStringLiteral("BK");
    // The expected start depends on the day the test runs: 1 August of the current calendar year,
    // in the ISO form that date() returns.
    const QString august = QDate(QDate::currentDate().year(), 8, 1).toString(Qt::ISODate);
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        neuerImport();
        // Set again after neuerImport(), since the start date filled in for a missing one depends
        // on the school form of the importer that runs.
        imp->Schulform = QStringLiteral("BK");
        importieren({QStringLiteral("Schüler: Weitere Adressen")});
        // The same three messages are expected in both runs. Where a line names a student, the
        // name stands in the brackets. The 21 in the last message equals the number of fields made
        // by zeile(21, ...).
        EXPECT_EQ(imp->Meldungen(),
                  (QStringList{
                      "Adressen (z.B. Betriebe) (für Übel, Änne): Fehlender Firmenname in Zeile 6",
                      "Adressen (z.B. Betriebe) (für Nie, Mand): Zeile 7, Schüler/-in wurde nicht gefunden",
                      "Adressen (z.B. Betriebe) : Falsche Anzahl von Trennzeichen (21) in Zeile 8"}));
        // Exactly two companies: neither "X" of the unknown student nor "Firma Drei" of the
        // refused line leaves an address behind. "Praktikum" from field 4 arrives as text in
        // AllgAdrAdressArt.
        EXPECT_EQ(
            zeilen(QStringLiteral(
                "select A.AllgAdrName1, A.AllgAdrName2, A.AllgAdrStrassenname, A.AllgAdrHausNr, "
                "A.AllgAdrTelefon1, "
                "A.AllgAdrEmail, A.AllgAdrFax, A.AllgAdrBemerkungen, A.AllgAdrBranche, A.AllgAdrZusatz1, "
                "A.AllgAdrZusatz2, A.AllgAdrAdressArt, A.Sortierung, A.AllgAdrAusbildungsBetrieb, O.PLZ "
                "from K_AllgAdresse A left join K_Ort O on O.ID=A.AllgAdrOrt_ID order by A.ID")),
            (QStringList{
                "Firma Eins|Zweig|Weg|1|0251 111|e@f.de|0251 3|Bemerkung|Handel|Z1|Z2|-|32000|+|12345",
                "Firma Zwei|-|-|-|0251 222|-|-|-|-|-|-|Praktikum|32000|+|48000"}));
        EXPECT_EQ(
            zeilen(QStringLiteral("select Name, Vorname, Anrede, Abteilung from AllgAdrAnsprechpartner")),
            QStringList{"Boss|Bea|Frau|Leitung"});
        EXPECT_EQ(
            zeilen(QStringLiteral(
                "select L.Schueler_ID, A.AllgAdrName1, date(L.Vertragsbeginn), date(L.Vertragsende), P.Name, "
                "L.Praktikum, L.Sortierung from Schueler_AllgAdr L join K_AllgAdresse A on A.ID=L.Adresse_ID "
                "left join AllgAdrAnsprechpartner P on P.ID=L.Ansprechpartner_ID order by L.Schueler_ID, "
                "A.ID")),
            (QStringList{QStringLiteral("%1|Firma Eins|%2|-|Boss|-|10").arg(a).arg(august),
                         QStringLiteral("%1|Firma Zwei|%2|-|-|-|10").arg(a).arg(august),
                         QStringLiteral("%1|Firma Zwei|2024-08-01|2027-07-31|-|-|10").arg(b)}));
    }
}

// Groups by their exact name, members by the group's name in any case; kinds L and E linked when
// the name names one person, students never (the file has no birth date); a second run changes
// nothing.
TEST_P(AdressenImport, PersonGroupsAndMembers)
{
    // This row has to be updated, not doubled: its kind "alt" becomes "AG" and its export mark "-"
    // becomes "+".
    fx().insert(QStringLiteral("Personengruppen"), {"Gruppenname", "Gruppenart", "XMLExport"},
                {"Chor", "alt", "-"});
    const int lang = fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname", "Vorname", "Sichtbar"},
                                 {"LA", "Lang", "Lea", "+"});
    // Two teachers of the same name make "Kurz, Kai" ambiguous, so that member has to stay without
    // a link.
    for (const char *k : {"KU1", "KU2"})
        fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname", "Vorname", "Sichtbar"},
                    {k, "Kurz", "Kai", "+"});
    const int uebel =
        schueler(QStringLiteral("Übel"), QStringLiteral("Änne"), QStringLiteral("2008-02-01"), k10a);
    // The father is the first person of the guardian row (Name1, Vorname1), which decides the
    // person number expected below.
    const int vater = fx().insert(QStringLiteral("SchuelerErzAdr"), {"Schueler_ID", "Name1", "Vorname1"},
                                  {uebel, "Vater", "Volker"});
    // "Chor" meets the existing group, "chor" differs in case and becomes a group of its own. Both
    // "J" and "ja" count as yes and are stored as "+".
    schreiben(pfad("Personengruppen.dat"), {"Gruppenname|Zusatzinfo|Sammel-Email|Gruppenart|XMLExport",
                                            "Chor|Sopran|chor@s.de|AG|J", "chor|||AG|ja", "Elternrat||||"});
    schreiben(pfad("Personengruppen_Personen.dat"),
              {"Kopf", zeile(17, {{1, "ELTERNRAT"}, {2, "L"}, {3, "Lang"}, {4, "Lea"}, {17, "3"}}),
               zeile(17, {{1, "Elternrat"}, {2, "l"}, {3, "Kurz"}, {4, "Kai"}, {12, "0251 5"}}),
               zeile(17, {{1, "Elternrat"}, {2, "E"}, {3, "Vater"}, {4, "Volker"}, {5, "3"}, {6, "Herr"}}),
               zeile(17, {{1, "Elternrat"}, {2, "S"}, {3, "Übel"}, {4, "Änne"}}),
               zeile(17, {{1, "Elternrat"}, {2, "X"}, {3, "Frei"}, {4, "Fred"}, {17, "abc"}}),
               zeile(17, {{1, "Elternrat"}, {2, "S"}, {3, "Ohne"}}),
               zeile(4, {{1, "Gibtsnicht"}, {2, "L"}, {3, "Lang"}, {4, "Lea"}})});
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        neuerImport();
        importieren({QStringLiteral("Personengruppen")});
        // Only the unknown group is reported; the member "Ohne" without given name is left out
        // silently.
        EXPECT_EQ(
            imp->Meldungen(),
            QStringList{
                "Personengruppen_Personen : Die Personengruppe \"Gibtsnicht\" in Zeile 8 existiert nicht"});
        // Ordered by ID, the group that was there before comes first and the new ones follow in
        // the order of the file.
        EXPECT_EQ(
            zeilen(QStringLiteral("select Gruppenname, Zusatzinfo, SammelEMail, Gruppenart, XMLExport from "
                                  "Personengruppen order by ID")),
            (QStringList{"Chor|Sopran|chor@s.de|AG|+", "chor|-|-|AG|+", "Elternrat|-|-|-|-"}));
        // "l" is stored as "L". "Vater" has number 3 in the file but gets 1, the position where
        // the name was found in the guardian row. The order value "abc" ends up as 1, while an
        // empty one stays unset. "Kurz" and "Übel" have no Person_ID.
        EXPECT_EQ(zeilen(QStringLiteral(
                             "select P.PersonName, P.PersonArt, P.Person_ID, P.PersonNr, P.PersonAnrede, "
                             "P.PersonTelefon, P.Sortierung from Personengruppen_Personen P join "
                             "Personengruppen G on G.ID=P.Gruppe_ID where G.Gruppenname=? order by P.ID"),
                         {"Elternrat"}),
                  (QStringList{QStringLiteral("Lang|L|%1|-|-|-|3").arg(lang), "Kurz|L|-|-|-|0251 5|-",
                               QStringLiteral("Vater|E|%1|1|Herr|-|-").arg(vater), "Übel|S|-|-|-|-|-",
                               "Frei|X|-|-|-|-|1"}));
    }
}

// Runs every test of the fixture once per backend and takes the test names from backendName.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AdressenImport,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace tessilimport_adressen_test
