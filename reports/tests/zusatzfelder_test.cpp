// Calculated fields of the guardians, departments, general addresses, companies with their
// students and contact persons, person-group members, primary-school transfer data and
// career-orientation entries on a real school database of either kind.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/felder_zusatz.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"

namespace zusatzfelder_test {

using dm1test::Kind;

// A QString rather than a plain literal, so that expressions such as "Weg" + CRLF + "Ort" in the
// tables of expected values concatenate as QString; two bare literals could not be added.
const QString CRLF = QStringLiteral("\r\n");

// Appends one row to an in-memory catalogue table from name/value pairs. The ASSERT inside only
// leaves this helper: a failed append marks the test as failed, but the calling test body runs on.
void katalogZeile(db::MemTable *t, std::initializer_list<std::pair<const char *, QVariant>> werte)
{
    QVariantList row;
    for (int i = 0; i < t->fieldCount(); ++i) {
        // The row carries values for data fields only, in field order, so a skipped field must not
        // take up a position or later values would shift into the wrong column.
        if (!t->field(i)->isDataField())
            continue;
        // A column that no pair names keeps this invalid variant. Names match without regard to
        // case, a name that fits no field is ignored silently, and with a repeated name the last
        // pair wins because the loop does not stop at a match.
        QVariant v;
        for (const auto &[name, wert] : werte)
            if (t->field(i)->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                v = wert;
        row.append(v);
    }
    ASSERT_TRUE(t->appendRow(row)) << t->objectName().toStdString();
}

// Fixture that runs each test once per database kind. It seeds a small school, builds the data
// modules on top of it and offers helpers that open a report query and turn its rows into texts,
// so the tests can compare calculated fields as plain strings.
class Zusatzfelder : public testing::TestWithParam<Kind>
{
protected:
    // The seed uses fixed IDs, so every run relies on sharedSchool handing out a database that
    // does not hold these rows yet. ASSERT, FAIL and GTEST_SKIP only return from this method,
    // which is why a derived SetUp has to check the outcome itself.
    void SetUp() override
    {
        // The settings are global; starting from default values keeps those of an earlier test out
        // of this one. TearDown resets them again for whatever runs next.
        SchoolSettings() = TSchoolSettings{};
        QString skip;
        // A null result has two meanings: with a text in skip the database kind is not available
        // here and the test is skipped, without a text it is a real failure.
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        rest::CreateDM_REST();
        dm1 = std::make_unique<TDM1>(&school->conn);
        // DM1 is a plain global pointer to the object that dm1 owns, so it is valid only as long
        // as dm1 is; TearDown clears it before it deletes the module.
        DM1 = dm1.get();
        createTessilSettings();
        // The school's current term is 12, with term 11 before and 13 after it. Only two term
        // names are stored, so term 13, the third of the year, has none. Adam is in 5a in term 12
        // but in 5b in terms 11 and 13, which exposes a field that reads the wrong term. Teacher n
        // heads department n, which holds class n, so a class ID alone picks a teacher's sex code.
        // The five students carry different enrolment, transfer and recommendation codes for the
        // primary-school test.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, "
            "Schuljahresabschnitts_ID, "
            "BezAbschnitt1, BezAbschnitt2, Land) VALUES (1, '123456', 'GY', 2, 12, '1. Hj', "
            "'2. Hj', '')",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2025, 1), (12, 2025, 2), "
            "(13, 2025, 3)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, Sichtbar) VALUES (1, '05', "
            "'05', "
            "'+')",
            "INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '12345', 'Kelvstadt'), (2, '54321', 'Dorf')",
            "INSERT INTO K_Ortsteil (ID, Bezeichnung, Ort_ID) VALUES (1, 'Nord', 1)",
            "INSERT INTO K_ErzieherArt (ID, Bezeichnung, Sichtbar) VALUES (1, 'Mutter', '+'), (2, 'Eltern', "
            "'+')",
            "INSERT INTO K_BeschaeftigungsArt (ID, Bezeichnung) VALUES (1, 'Ausbildungsvertrag')",
            "INSERT INTO K_Adressart (ID, Bezeichnung) VALUES (1, 'Betrieb')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Geschlecht, Sichtbar) VALUES "
            "(1, 'AB', 'Abel', 'Anna', '4', '+'), (2, 'CD', 'Cord', 'Carl', '3', '+'), "
            "(3, 'EF', 'Eck', 'Eli', '5', '+'), (4, 'GH', 'Gut', 'Gabi', '0', '+'), "
            "(5, 'IJ', 'Igel', 'Ira', '6', '+'), (6, 'KL', 'Kurz', 'Kai', '7', '+'), "
            "(7, 'MN', 'Mohn', 'Max', 'x', '+')",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar, Jahrgang_ID) VALUES (1, '5a', '+', 1), (2, '5b', "
            "'+', 1), "
            "(3, '5c', '+', 1), (4, '5d', '+', 1), (5, '5e', '+', 1), (6, '5f', '+', 1), (7, '5g', '+', 1)",
            "INSERT INTO EigeneSchule_Abteilungen (ID, Bezeichnung, AbteilungsLeiter_ID) VALUES "
            "(1, 'A1', 1), (2, 'A2', 2), (3, 'A3', 3), (4, 'A4', 4), (5, 'A5', 5), (6, 'A6', 6), (7, 'A7', "
            "7)",
            "INSERT INTO EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) VALUES (1, 1, 1), (2, 2, 2), "
            "(3, 3, 3), (4, 4, 4), (5, 5, 5), (6, 6, 6), (7, 7, 7)",
            "INSERT INTO K_Schule (ID, SchulNr, Name, KurzBez, Strassenname, HausNr, PLZ, Ort, Sichtbar) "
            "VALUES "
            "(1, '100001', 'Grundschule Ost', 'GS Ost', 'Ostweg', '1', '12345', 'Kelvstadt', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, "
            "Schuljahresabschnitts_ID, "
            "Ort_ID, StaatKrz, Strassenname, HausNr, LSSchulNr, EinschulungsartASD, LSVersetzung, "
            "Uebergangsempfehlung_JG5) VALUES "
            "(1, 'Adam', 'Eva', 4, 2, '-', 12, 1, '000', 'Hauptstr.', '5', '100001', '51', '12', 'Gy'), "
            "(2, 'Berg', 'Bert', 3, 2, '-', 12, 1, '000', 'Weg', '1', NULL, '52', '', 'gy'), "
            "(3, 'Dorn', 'Dana', 5, 2, '-', 12, 2, '000', NULL, NULL, '999999', '53', '00', 'H/R'), "
            "(4, 'Eck', 'Elli', 4, 2, '-', 12, 1, '000', 'Ring', '2', NULL, '99', '03', 'R/Gy'), "
            "(5, 'Fuchs', 'Finn', 3, 2, '-', 12, 1, '000', 'Ring', '4', NULL, NULL, '11', 'Ohne')",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "Jahrgang_ID, WechselNr, SemesterWertung) VALUES (101, 1, 12, 1, 1, 0, '+'), "
            "(102, 2, 12, 2, 1, 0, '+'), (103, 3, 12, 1, 1, 0, '+'), (104, 4, 12, 1, 1, 0, '+'), "
            "(105, 5, 12, 1, 1, 0, '+'), (111, 1, 11, 2, 1, 0, '+'), (113, 1, 13, 2, 1, 0, '+')",
        };
        // Runs in list order and stops at the first failing statement, printing it with the
        // database's error text, since later tests would only show confusing follow-up failures.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Answers every message dialog with OK, so no test waits for a user, and keeps the text
        // for later checks. The lambda holds this, so it must be removed before the fixture goes
        // away.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        // The report module works with raw pointers to both connections, so both have to exist
        // before it and outlive it.
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // The selection that the student-based queries start from. All five seeded students have
        // status 2, so it yields Adam, Berg, Dorn, Eck, Fuchs in this order, and the row indexes
        // in the tests count on it.
        dm->SetUserSQLText(QStringLiteral(
            "SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) ORDER BY Schueler.Name"));
    }
    // GoogleTest calls this even when SetUp was skipped or failed halfway, so each step must cope
    // with objects that were never created; resetting an empty unique_ptr does nothing.
    void TearDown() override
    {
        // The report module goes first because it uses the connections and the other modules. The
        // dialog handler is removed only afterwards, so a message raised during its destruction is
        // still caught.
        dm.reset();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
        DM1 = nullptr;
        dm1.reset();
        rest::FreeDM_REST();
        SchoolSettings() = TSchoolSettings{};
    }
    // Runs one extra seed statement. A failure is recorded with statement and error text but does
    // not end the test; the result is returned for callers that want to stop.
    bool exec(const QString &sql)
    {
        const bool ok = school->conn.execute(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << school->conn.lastErrorText().toStdString();
        return ok;
    }
    // Looks up a report query by name, fills its parameters in the given order and leaves it open
    // for reading. On failure the query is still returned; zeilen then gives an empty list, and
    // the size check in the test stops it there.
    db::Query *offen(const char *name, const QVariantList &werte)
    {
        db::Query *q = dm->QueryByName(QString::fromLatin1(name));
        EXPECT_TRUE(dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("DMR"), werte, true))
            << name << " " << q->lastError().toStdString();
        return q;
    }
    // The rows of a query as field texts, the rows in the query's order.
    static QList<QHash<QString, QString>> zeilen(db::Dataset *d)
    {
        // Keys are the field names in lower case, matching the lookup in feld. If two fields share
        // a name, the later one replaces the earlier.
        QList<QHash<QString, QString>> out;
        // A query that failed to open gives no rows instead of being walked, so the caller's check
        // on the row count reports the problem.
        if (!d->isActive())
            return out;
        // Calculated fields belong to the current record, so their texts are copied while the
        // cursor stands on it. Afterwards the dataset is at its end, and whoever reads it directly
        // must position it again.
        for (d->first(); !d->eof(); d->next()) {
            QHash<QString, QString> z;
            for (int i = 0; i < d->fieldCount(); ++i)
                z.insert(d->field(i)->fieldName().toLower(), d->field(i)->asString());
            out << z;
        }
        return out;
    }
    // Returns a marker instead of an empty text when the query has no such field. An expected ""
    // therefore proves that the field exists and is empty, and a misspelt name cannot pass
    // unnoticed.
    static QString feld(const QHash<QString, QString> &zeile, const char *name)
    {
        const QString key = QString::fromLatin1(name).toLower();
        return zeile.contains(key) ? zeile.value(key) : QStringLiteral("<fehlt>");
    }

    // Borrowed from sharedSchool and not deleted here; null when the test was skipped or no
    // database was found.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<db::Connection> report;
    // Declared after the report connection, so that even without TearDown it would be destroyed
    // before the connection it uses.
    std::unique_ptr<TdmReports> dm;
    // Texts of the dialogs raised during the test. Checking that it is empty shows that no query
    // reported an error on the way, even if the compared fields happen to be right.
    QStringList messages;
};

// All four guardian entries belong to student 1 and differ in salutation, title, number of persons
// and address, so each row drives another branch of the salutation and address fields.
TEST_P(Zusatzfelder, GuardianSalutationsAndAddressBlock)
{
    exec(
        "INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Sortierung, ErzieherArt_ID, Anrede1, Titel1, Name1, "
        "Vorname1, Anrede2, Titel2, Name2, Vorname2, ErzStrassenname, ErzHausNr, ErzHausnrZusatz, "
        "ErzAdrZusatz, "
        "ErzOrt_ID, ErzOrtsteil_ID) VALUES "
        "(1, 1, 1, 1, 'Frau', 'Dr.', 'Adam', 'Eva', NULL, NULL, NULL, NULL, 'Hauptstr.', '5', NULL, NULL, 1, "
        "1), "
        "(2, 1, 2, 2, 'Herr', NULL, 'Berg', 'Max', 'Frau', 'Prof.', 'Berg', 'Mia', 'Weg', '1', 'a', 'c/o "
        "Oma', "
        "1, NULL), "
        "(3, 1, 3, 2, 'Eltern', NULL, 'Kurz', 'Ute', NULL, NULL, 'Lang', 'Tom', 'Gasse', '2', NULL, NULL, 2, "
        "NULL), "
        "(4, 1, 4, NULL, 'Herr', NULL, 'Ohm', 'Olaf', 'Herr', NULL, 'Ohm', NULL, NULL, NULL, NULL, NULL, "
        "NULL, "
        "NULL)");
    const auto z = zeilen(offen("qrySchErzAdr", {1}));
    ASSERT_EQ(z.size(), 4);
    // Rows are zero-based: row 1 is the entry with Sortierung 2. Texts are compared exactly,
    // blanks included. The street joins street, number and addition: "Weg", "1" and "a" give "Weg
    // 1 a", without the addition the separator stays as in "Hauptstr. 5 ", and with all three
    // missing a single blank remains.
    const struct
    {
        int zeile;
        const char *feld;
        QString erwartet;
    } faelle[] = {
        // one person with a title; no house-number addition leaves one blank at the end
        {0, "FormaleAnrede", "Sehr geehrte Frau Dr. Adam,"},
        {0, "FormaleAnrede2", "Sehr geehrte Frau Dr. Adam,"},
        {0, "BriefAnrede", "Frau Dr. Eva Adam"},
        {0, "VornamenUndName", "Dr. Eva Adam"},
        {0, "ErzStrasse", "Hauptstr. 5 "},
        {0, "BriefAdresse", "Frau Dr. Eva Adam" + CRLF + "Hauptstr. 5 " + CRLF + "12345 Kelvstadt"},
        {0, "ErzPLZOrt", "12345 Kelvstadt"},
        {0, "PLZ", "12345"},
        {0, "ErzPLZ", "12345"},
        {0, "Ortsname", "Kelvstadt"},
        {0, "ErzOrtsteil", "Nord"},
        {0, "Bezeichnung", "Mutter"},
        {0, "ErzIchOderWir", "ich"},
        {0, "ErzMeinOderUnser", "mein"},
        {0, "ErzE_M", "e"},
        // two persons with the same surname, an address addition
        {1, "VornamenUndName", "Max und Prof. Mia Berg"},
        {1, "FormaleAnrede", "Sehr geehrter Herr Berg, sehr geehrte Frau Prof. Berg,"},
        {1, "FormaleAnrede2", "Sehr geehrter Herr Berg," + CRLF + "sehr geehrte Frau Prof. Berg,"},
        {1, "BriefAnrede", "Herrn Max Berg, Frau Prof. Mia Berg"},
        {1, "BriefAdresse",
         "Herrn Max Berg" + CRLF + "Frau Prof. Mia Berg" + CRLF + "c/o Oma" + CRLF + "Weg 1 a" + CRLF +
             "12345 Kelvstadt"},
        {1, "ErzIchOderWir", "wir"},
        {1, "ErzMeinOderUnser", "unser"},
        {1, "ErzE_M", "en"},
        // neither "Herr" nor "Frau": the general salutation; different surnames
        {2, "FormaleAnrede", "Sehr geehrte Dame, sehr geehrter Herr,"},
        {2, "FormaleAnrede2", ""},
        {2, "BriefAnrede", "Frau/Herrn Ute Kurz, Frau/Herr Tom Lang"},
        {2, "VornamenUndName", "Ute Kurz und Tom Lang"},
        {2, "BriefAdresse",
         "Frau/Herrn Ute Kurz" + CRLF + "Frau/Herrn Tom Lang" + CRLF + "Gasse 2 " + CRLF + "54321 Dorf"},
        // a second surname without first name: one person in the words
        {3, "FormaleAnrede", "Sehr geehrter Herr Ohm, sehr geehrter Herr Ohm,"},
        {3, "ErzIchOderWir", "ich"},
        {3, "ErzStrasse", " "},
        {3, "Bezeichnung", ""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(feld(z[f.zeile], f.feld), f.erwartet) << f.zeile << " " << f.feld;
}

// Each class leads through its department to one head, and the head's stored code picks the word:
// '4' gives the female form, '3' the male one, '5' and '6' the form with the asterisk, '0' the one
// with the slash, and '7' an empty text.
TEST_P(Zusatzfelder, DepartmentHeadWordBySexCode)
{
    const struct
    {
        int klasse;
        const char *erwartet;
    } faelle[] = {
        {1, "Abteilungsleiterin"},   {2, "Abteilungsleiter"},    {3, "Abteilungsleiter*in"},
        {4, "Abteilungsleiter/-in"}, {5, "Abteilungsleiter*in"}, {6, ""},
        {7, "Abteilungsleiter/-in"}, // not a number: as 0
    };
    for (const auto &f : faelle) {
        const auto z = zeilen(offen("qrySchuelerAbteilung", {f.klasse}));
        ASSERT_EQ(z.size(), 1) << f.klasse;
        EXPECT_EQ(feld(z[0], "AbteilungsLeiterMW"), QString::fromUtf8(f.erwartet)) << f.klasse;
    }
}

// Adds companies to the basic school: address 1 is complete and linked to Adam and Berg, address 2
// has neither town nor street and no student. Tests of this fixture form a suite of their own.
class ZusatzfelderBetriebe : public Zusatzfelder
{
protected:
    void SetUp() override
    {
        Zusatzfelder::SetUp();
        // A skip or fatal failure in the base method only returned from there. Without this check
        // the inserts below would run against a missing or half-filled school, with school
        // possibly null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The stored postcode 'alt' is deliberately different from that of the linked town: the
        // tests expect "12345", so the field has to come from the town catalogue and not from the
        // address's own column.
        exec("INSERT INTO K_AllgAdresse (ID, AdressArt_ID, AllgAdrName1, AllgAdrStrassenname, AllgAdrHausNr, "
             "AllgAdrOrt_ID, AllgOrtsteil_ID, AllgAdrPLZ, Sortierung) VALUES "
             "(1, 1, 'Tischlerei Holz', 'Sägeweg', '7', 1, 1, 'alt', 1), "
             "(2, NULL, 'Ohne Ort', NULL, NULL, NULL, NULL, NULL, 2)");
        exec("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name, Vorname, Telefon, EMail, Abteilung) "
             "VALUES (1, 1, 'Span', 'Sina', '0123', 'sina@holz.de', 'Ausbildung')");
        // Adam's link has contract type, contact person and supervising teacher 2 (Cord); Berg's
        // link to the same company has none of them, which covers the empty side of every lookup.
        exec("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Vertragsart_ID, Ansprechpartner_ID, "
             "Betreuungslehrer_ID, Sortierung) VALUES (1, 1, 1, 1, 1, 2, 1), (2, 2, 1, NULL, NULL, NULL, 1)");
    }
};

TEST_P(ZusatzfelderBetriebe, GeneralAddressesAndCompaniesOfTheSelection)
{
    // This query ignores the student selection, so the address without students is listed too. Its
    // missing street and number give an empty text, without a leftover separator.
    const auto alle = zeilen(offen("qryAllgemeineAdressen", {}));
    ASSERT_EQ(alle.size(), 2);
    EXPECT_EQ(feld(alle[0], "OrtsName"), "Kelvstadt");
    EXPECT_EQ(feld(alle[0], "AllgAdrPLZ"), "12345");
    EXPECT_EQ(feld(alle[0], "AllgAdrOrtsteil"), "Nord");
    EXPECT_EQ(feld(alle[0], "AllgAdrStrasse"), QString::fromUtf8("Sägeweg 7"));
    EXPECT_EQ(feld(alle[1], "OrtsName"), "");
    EXPECT_EQ(feld(alle[1], "AllgAdrStrasse"), "");

    // Here the companies come from the selected students. Two of them are linked to address 1, yet
    // it is expected once, and address 2 drops out because nobody is linked to it.
    db::Query *betriebe = dm->QueryByName(QStringLiteral("qryBetriebeDerAuswahl"));
    ASSERT_TRUE(betriebe->open()) << betriebe->lastError().toStdString();
    const auto b = zeilen(betriebe);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(feld(b[0], "AllgAdrStrasse"), QString::fromUtf8("Sägeweg 7"));
    EXPECT_EQ(feld(b[0], "OrtsName"), "Kelvstadt");
    EXPECT_EQ(feld(b[0], "AllgAdrPLZ"), "12345");

    // The same company joined with its students gives one row per link, so two.
    db::Query *mitSchuelern = dm->QueryByName(QStringLiteral("qryAllgAdresseUndSchueler"));
    ASSERT_TRUE(mitSchuelern->open()) << mitSchuelern->lastError().toStdString();
    const auto m = zeilen(mitSchuelern);
    ASSERT_EQ(m.size(), 2);
    // Only values that hold for both rows are checked, so the test does not depend on the order of
    // the students.
    for (const auto &z : m) {
        // plain column names on both databases
        EXPECT_EQ(feld(z, "Name").isEmpty(), false);
        EXPECT_EQ(feld(z, "Ort"), "Kelvstadt");
        EXPECT_EQ(feld(z, "AllgAdrAdressArt"), "Betrieb");
        EXPECT_EQ(feld(z, "AllgAdrStrasse"), QString::fromUtf8("Sägeweg 7"));
    }
}

TEST_P(ZusatzfelderBetriebe, StudentsOfTheCompanyWithContactPerson)
{
    db::Query *q = dm->QueryByName(QStringLiteral("qrySchuelerZuAktBetrieb"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    const auto z = zeilen(q);
    ASSERT_EQ(z.size(), 2);
    // Row 0 is Adam with every lookup filled, row 1 is Berg with a link that leaves them null.
    // Null keys must give empty texts, not the values of the row before.
    const struct
    {
        int zeile;
        const char *feld;
        const char *erwartet;
    } faelle[] = {
        {0, "VornameName", "Eva Adam"},
        {0, "NameVorname", "Adam, Eva"},
        {0, "PLZ_Ort", "12345 Kelvstadt"},
        {0, "Strasse", "Hauptstr. 5"},
        {0, "VertragsArt", "Ausbildungsvertrag"},
        {0, "AnsprechpartnerName", "Span"},
        {0, "AnsprechpartnerVorname", "Sina"},
        {0, "AnsprechpartnerTelefon", "0123"},
        {0, "AnsprechpartnerEmail", "sina@holz.de"},
        {0, "AnsprechpartnerAbteilung", "Ausbildung"},
        {0, "BetreuungsLehrer_Name", "Cord"},
        {0, "BetreuungsLehrer_Vorname", "Carl"},
        {0, "FachKlasse", ""},
        // without contact person the contact fields stay empty
        {1, "NameVorname", "Berg, Bert"},
        {1, "AnsprechpartnerName", ""},
        {1, "AnsprechpartnerTelefon", ""},
        {1, "VertragsArt", ""},
        {1, "BetreuungsLehrer_Name", ""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(feld(z[f.zeile], f.feld), QString::fromUtf8(f.erwartet)) << f.zeile << " " << f.feld;

    // The same students reached through the company's address ID instead; the contact and contract
    // fields must give the same results on this route.
    const auto a = zeilen(offen("qrySchuelerZurAdresse", {1}));
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(feld(a[0], "AnsprechpartnerName"), "Span");
    EXPECT_EQ(feld(a[0], "AnsprechpartnerVorname"), "Sina");
    EXPECT_EQ(feld(a[0], "VertragsArt"), "Ausbildungsvertrag");
    EXPECT_EQ(feld(a[0], "Strasse"), "Hauptstr. 5");
    EXPECT_EQ(feld(a[1], "AnsprechpartnerName"), "");
    // Berg's null keys must not lead to a failing lookup statement, which would show up here as a
    // message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ZusatzfelderBetriebe, StudentAddressesAndTheContactPersonScroll)
{
    // Seen from the student: the parameter is student 1, and the row combines the link's own data
    // with those of the company, its town and the supervising teacher.
    const auto z = zeilen(offen("qrySchuelerAdr", {1}));
    ASSERT_EQ(z.size(), 1);
    EXPECT_EQ(feld(z[0], "AllgAdrPLZ"), "12345");
    EXPECT_EQ(feld(z[0], "Ortsname"), "Kelvstadt");
    EXPECT_EQ(feld(z[0], "VertragsArt"), "Ausbildungsvertrag");
    EXPECT_EQ(feld(z[0], "BetreuungsLehrer_Name"), "Cord");
    EXPECT_EQ(feld(z[0], "BetreuungsLehrer_Vorname"), "Carl");
    EXPECT_EQ(feld(z[0], "AllgAdrAdressArt"), "Betrieb");
    EXPECT_EQ(feld(z[0], "AllgAdrStrasse"), QString::fromUtf8("Sägeweg 7"));

    // the scroll loads the contact person only while the template uses it
    TdmPipelines pl(dm.get());
    db::Query *ap = dm->QueryByName(QStringLiteral("qryAllgAdrAnsprechpartner"));
    report::Pipeline *adressen = pl.PipelineByName(QStringLiteral("SchuelerAdressen"));
    ASSERT_TRUE(adressen);
    // Moving to the first record fires the scroll. The contact query is not listed among the
    // active datasets yet, so it has to stay closed.
    ASSERT_TRUE(adressen->first());
    EXPECT_FALSE(ap->isActive());
    // Listing the query's object name is the switch that marks it as used. It takes effect at the
    // next scroll, hence the second call of first below.
    dm->ActiveDatasets().append(ap->objectName());
    ASSERT_TRUE(adressen->first());
    ASSERT_TRUE(ap->isActive());
    ASSERT_EQ(ap->recordCount(), 1);
    EXPECT_EQ(ap->fieldByName(QStringLiteral("Name"))->asString(), "Span");

    // a company address without contact person finds none, without a broken statement
    offen("qrySchuelerAdr", {2});
    // Berg's link has a null contact ID. The query is still listed as active, so the scroll does
    // run it and must end with zero rows and no message.
    ASSERT_TRUE(adressen->first());
    EXPECT_EQ(ap->recordCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(Zusatzfelder, PersonGroupMembers)
{
    // Guardian 7 belongs to student 2. The two IDs differ on purpose: taking the guardian's ID for
    // a student's would find nobody, since there is no student 7.
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Sortierung, Name1) VALUES (7, 2, 1, 'Berg')");
    exec("INSERT INTO Personengruppen (ID, Gruppenname) VALUES (1, 'Elternrat')");
    // What Person_ID refers to depends on PersonArt: 'S' means a student, 'E' a guardian entry.
    // The 'L' member also has ID 1, but must not pick up the class of student 1.
    exec("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, PersonName, "
         "PersonVorname, "
         "PersonPLZ, PersonOrt, PersonStrassenname, PersonHausNr, PersonAnrede) VALUES "
         "(1, 1, 1, 'S', 'Adam', 'Eva', '12345', 'Kelvstadt', 'Hauptstr.', '5', 'Frau'), "
         "(2, 1, NULL, 'S', 'Bach', 'Ben', '12345', 'Kelvstadt', NULL, NULL, 'Herr'), "
         "(3, 1, 7, 'E', 'Berg', 'Max', '12345', 'Kelvstadt', 'Weg', '1', 'Herr'), "
         "(4, 1, 1, 'L', 'Cord', 'Carla', '54321', 'Dorf', 'Ring', '3', NULL)");
    const auto z = zeilen(offen("qryPersonengruppen_Personen", {1}));
    ASSERT_EQ(z.size(), 4);
    // Blanks and line breaks count: the name line keeps its double blanks, a missing salutation
    // leaves them at the start, and a missing street still takes up its own empty line in the
    // address block.
    const struct
    {
        int zeile;
        const char *feld;
        QString erwartet;
    } faelle[] = {
        {0, "PersonKlasse", "5a"},
        {0, "PersonStrasse", "Hauptstr. 5"},
        {0, "BriefAnrede", "Sehr geehrte Frau Adam,"},
        {0, "BriefAdresse", "Frau  Eva  Adam" + CRLF + "Hauptstr. 5" + CRLF + "12345 Kelvstadt"},
        // a student member without person ID has no class
        {1, "PersonKlasse", ""},
        {1, "BriefAnrede", "Sehr geehrter Herr Bach,"},
        {1, "BriefAdresse", "Herrn  Ben  Bach" + CRLF + CRLF + "12345 Kelvstadt"},
        // a guardian member: the class of the guardian's student
        {2, "PersonKlasse", "5b"},
        // another member without salutation
        {3, "PersonKlasse", ""},
        {3, "BriefAnrede", "Sehr geehrte Frau Cord,"},
        {3, "BriefAdresse", "  Carla  Cord" + CRLF + "Ring 3" + CRLF + "54321 Dorf"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(feld(z[f.zeile], f.feld), f.erwartet) << f.zeile << " " << f.feld;

    // the class comes from the additional report data once it answers
    reports::PersonKlasseQuelleSetzen(
        *dm, [](QChar art, int id) { return QStringLiteral("%1%2").arg(art).arg(id); });
    // Closing first forces the rows to be read and calculated again with the new source. That
    // source answers with kind and ID, so "S1" and "E7" show exactly which arguments the field
    // passes on.
    dm->QueryByName(QStringLiteral("qryPersonengruppen_Personen"))->close();
    const auto wieder = zeilen(offen("qryPersonengruppen_Personen", {1}));
    ASSERT_EQ(wieder.size(), 4);
    EXPECT_EQ(feld(wieder[0], "PersonKlasse"), "S1");
    EXPECT_EQ(feld(wieder[2], "PersonKlasse"), "E7");

    // The additional report data module answers through its stored class queries: of the
    // student's terms (2025/1 5b, 2025/2 5a, 2025/3 5b) the school's current one counts.
    const auto mitModul = [&] {
        // Reopens the query each time, so the class is computed with whatever source is in place
        // at that moment.
        dm->QueryByName(QStringLiteral("qryPersonengruppen_Personen"))->close();
        return zeilen(offen("qryPersonengruppen_Personen", {1}));
    };
    {
        // While this object lives it answers for the class in place of the lambda set above; the
        // block ends its life before the last check.
        TdmZ zusatz(dm.get());
        auto z2 = mitModul();
        ASSERT_EQ(z2.size(), 4);
        EXPECT_EQ(feld(z2[0], "PersonKlasse"), "5a");
        EXPECT_EQ(feld(z2[1], "PersonKlasse"), "");
        EXPECT_EQ(feld(z2[2], "PersonKlasse"), "5b");
        EXPECT_EQ(feld(z2[3], "PersonKlasse"), "");
        // the statement of the store is the one asked
        dm->ReportSQLHolder().SetSQL(QStringLiteral("dmZ"), QStringLiteral("qryKlasseZuSchueler"),
                                     QStringLiteral("select K.Klasse from Klassen K where K.ID=$+2"), QStringLiteral("I"));
        z2 = mitModul();
        EXPECT_EQ(feld(z2[0], "PersonKlasse"), "5c");
    }
    // without the module the fields read the current term themselves again
    EXPECT_EQ(feld(mitModul()[0], "PersonKlasse"), "5a");
}

TEST_P(Zusatzfelder, PrimarySchoolTransferCodesInWords)
{
    // Only the first four students get a record, so the query's row count also shows that a
    // selected student without one is left out.
    exec("INSERT INTO SchuelerGSDaten (Schueler_ID, Durchschnittsnote_Einfach) VALUES (1, 1.5), (2, 2.0), "
         "(3, 2.5), (4, 3.0)");
    db::Query *q = dm->QueryByName(QStringLiteral("qrySchuelerGSDaten"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    const auto z = zeilen(q);
    // Fuchs has no primary-school record and is not listed
    ASSERT_EQ(z.size(), 4);
    // The codes come from the seed: enrolment '51', '52' and '53' have words while '99' has none;
    // transfer '12', '00' and '03' have words while an empty code stays empty. Dorn's previous
    // school number 999999 is not in the catalogue, so its short name is empty, just as for Berg,
    // who has no number.
    const struct
    {
        int zeile;
        const char *feld;
        const char *erwartet;
    } faelle[] = {
        {0, "NameVorname", "Adam, Eva"},
        {0, "GS_KurzName", "GS Ost"},
        {0, "GS_PLZ", "12345"},
        {0, "GS_Ort", "Kelvstadt"},
        {0, "GS_Strasse", "Ostweg 1"},
        {0, "PLZOrt", "12345 Kelvstadt"},
        {0, "Strasse", "Hauptstr. 5"},
        {0, "EinschulungsArtText", "normal"},
        {0, "GS_VersetzungText", "vorversetzt"},
        {0, "UebergangsempFehlungText", "Gymnasium"},
        {1, "EinschulungsArtText", "vorzeitig"},
        {1, "GS_VersetzungText", ""},
        {1, "UebergangsempFehlungText", ""}, // "gy": the codes compare exactly
        {1, "GS_KurzName", ""},
        {2, "EinschulungsArtText", "zurückgesTellt"},
        {2, "GS_VersetzungText", "nicht versetzt"},
        {2, "UebergangsempFehlungText", "Hauptschule / Realschule (eingeschränkt)"},
        {2, "GS_KurzName", ""},
        {2, "Strasse", ""},
        {2, "PLZOrt", "54321 Dorf"},
        {3, "EinschulungsArtText", ""},
        {3, "GS_VersetzungText", "freiwillige Wiederholung"},
        {3, "UebergangsempFehlungText", "Realschule / Gymnasium (eingeschränkt)"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(feld(z[f.zeile], f.feld), QString::fromUtf8(f.erwartet)) << f.zeile << " " << f.feld;

    // the main window's values stay bound in the students' sub-select
    q->close();
    dm->SetUserSQLText(
        QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Name=? OR Schueler.Name=? "
                       "ORDER BY Schueler.Name"));
    // The values belong to the two placeholders in order and are set before the query is reopened.
    // Eck and Fuchs are selected, but Fuchs has no primary-school record, so one row remains.
    dm->SetUserSQLValues({QStringLiteral("Eck"), QStringLiteral("Fuchs")});
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    const auto gebunden = zeilen(q);
    ASSERT_EQ(gebunden.size(), 1);
    EXPECT_EQ(feld(gebunden[0], "UebergangsempFehlungText"),
              QString::fromUtf8("Realschule / Gymnasium (eingeschränkt)"));
}

TEST_P(Zusatzfelder, CareerOrientationEntries)
{
    // These catalogues live in memory in the REST module, which SetUp creates and TearDown frees,
    // so the rows added here do not reach other tests.
    db::MemTable *kat = rest::DM_REST->mtblKAoAKategorie;
    db::MemTable *merkmal = rest::DM_REST->mtblKAoAMerkmal;
    db::MemTable *zusatz = rest::DM_REST->mtblKAoAZusatzmerkmal;
    katalogZeile(kat, {{"id", 1}, {"text", "Berufsfelderkundung"}, {"schluessel", "SBO 5"}});
    katalogZeile(merkmal, {{"id", 2}, {"text", "Betriebserkundung"}, {"schluessel", "SBO 5.1"}});
    katalogZeile(zusatz, {{"id", 3}, {"text", "eintägig"}, {"schluessel", "SBO 5.1.1"}});
    // Abschnitt_ID points to Adam's learning-section records, not to the school terms: 111, 101
    // and 113 stand for terms 11, 12 and 13. Category 9 is missing from the catalogue.
    exec("INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, KategorieID, MerkmalID, ZusatzmerkmalID) VALUES "
         "(1, 111, 1, 2, 3), (2, 101, 1, 2, NULL), (3, 113, 9, NULL, NULL)");
    const auto z = zeilen(offen("qrySchuelerKAoADaten", {1}));
    ASSERT_EQ(z.size(), 3);
    // The year 2025 is shown as "2025/26", followed by the school's name for the section: section
    // 1 gives "2025/26 1. Hj". The details join feature and additional feature with a colon, which
    // is dropped when the second is missing.
    const struct
    {
        int zeile;
        const char *feld;
        const char *erwartet;
    } faelle[] = {
        {0, "KategorieText", "Berufsfelderkundung"},
        {0, "Kategorie", "SBO 5"},
        {0, "Merkmal", "SBO 5.1"},
        {0, "ZusatzmerkmalText", "eintägig"},
        {0, "Detailangaben", "Betriebserkundung: eintägig"},
        {0, "JahrAbschnitt", "2025/26 1. Hj"},
        // without an additional feature the details are the feature
        {1, "Detailangaben", "Betriebserkundung"},
        {1, "JahrAbschnitt", "2025/26 2. Hj"},
        // section 3: the school year and an empty section name; unknown keys stay empty
        {2, "JahrAbschnitt", "2025/26 "},
        {2, "KategorieText", ""},
        {2, "Detailangaben", ""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(feld(z[f.zeile], f.feld), QString::fromUtf8(f.erwartet)) << f.zeile << " " << f.feld;
}

// Value-parameterised tests run only once instantiated. The last argument turns the database kind
// into a readable part of the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Zusatzfelder, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);
// The derived fixture is a separate suite, so the line above does not cover its tests; in turn,
// the base fixture's tests are not repeated here.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ZusatzfelderBetriebe, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace zusatzfelder_test
