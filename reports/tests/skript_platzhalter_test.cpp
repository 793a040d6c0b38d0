// The standard placeholders of the report scripts over a real school database of either kind:
// ReplaceDefault, ReplaceStandardVar and ReplaceText against the report data module's student and
// guardian queries.

#include <QDate>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "formula/parsererrors.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/platzhalter.h"
#include "reports/skript/skriptfunktionen.h"
#include "signin/settings.h"

namespace skriptplatzhaltertest {

using dm1test::Kind;
using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;

// Fixture that runs against one real school database per parameter. It owns the report connection
// and both data modules but borrows the school, and it installs several program-wide objects that
// TearDown has to take away again.
class SkriptPlatzhalter : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // The settings are program-wide, so they are put back to their defaults before and after
        // the test; otherwise values set by one test would reach the next.
        SchoolSettings() = TSchoolSettings{};
        QString skip;
        // A null school with a text in skip skips the test, and one without a reason fails it.
        // Both macros return from SetUp, so the lines below can rely on school.
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        rest::CreateDM_REST();
        dm1 = std::make_unique<TDM1>(&school->conn);
        DM1 = dm1.get();
        createTessilSettings();
        // The limit of 16 lies between the two ages used below, so student 1 (15) is addressed
        // informally and student 2 (19) formally.
        TessilSettings->setSieAlter(16);
        // Birthdays are counted back from today, which keeps the ages at 15 and 19 on whatever day
        // the test runs.
        const QDate heute = QDate::currentDate();
        const QString jung = heute.addYears(-15).toString(Qt::ISODate);
        const QString alt = heute.addYears(-19).toString(Qt::ISODate);
        // Student 1 has sex code 4, a full address and two guardians. Student 2 has code 3, a
        // place with a postcode but an empty name, and one guardian. Student 3 has code 5 and
        // neither address, class nor guardian, which gives the empty cases.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, Schuljahresabschnitts_ID) "
            "VALUES (1, '123456', 'GY', 2, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (12, 2025, 2)",
            "INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '12345', 'Kelvstadt'), (2, '54321', '')",
            QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Geburtsdatum, Status, Geloescht, "
                           "Schuljahresabschnitts_ID, Ort_ID, Strassenname, HausNr, Klasse) VALUES "
                           "(1, 'Adam', 'Eva', 4, '%1', 2, '-', 12, 1, 'Hauptstr.', '5', '7b'), "
                           "(2, 'Berg', 'Bert', 3, '%2', 2, '-', 12, 2, 'Weg', '1', 'Q1'), "
                           "(3, 'Dorn', 'Dana', 5, '%1', 2, '-', 12, NULL, NULL, NULL, NULL)")
                .arg(jung, alt),
            "INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Anrede1, Vorname1, Name1, Anrede2, Titel2, Vorname2, "
            "Name2, ErzStrassenname, ErzHausNr, ErzOrt_ID, Sortierung) VALUES "
            "(10, 1, 'Frau', 'Maria', 'Adam', 'Herr', 'Dr.', 'Paul', 'Adam', 'Hauptstr.', '5', 1, 1), "
            "(20, 2, 'Herr', 'Otto', 'Berg', NULL, NULL, NULL, NULL, 'Weg', '1', 2, 1)",
        };
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql)) << sql.toStdString() << school->conn.lastErrorText().toStdString();
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Answers message dialogs with OK and keeps their text, so a run does not stop for input
        // and a test can check that none came up. The lambda holds this, so it must be removed
        // before the fixture goes.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.Name, Schueler.Vorname"));
        // A plain pointer: dm stays the owner, and the script functions reach the student and
        // guardian queries through it.
        lauf.daten = dm.get();
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: dm was built on the report connection and the school
        // connection, so it goes while both are still there.
        dm.reset();
        FachEigenschaftenFreigeben();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
        // The global pointer is cleared before its object is destroyed, so at no time does it
        // point to a freed TDM1.
        DM1 = nullptr;
        dm1.reset();
        rest::FreeDM_REST();
        SchoolSettings() = TSchoolSettings{};
    }

    // The letter of one student, with the guardians of that student.
    void schueler(int id)
    {
        ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QString::number(id)));
        ASSERT_TRUE(dm->qrySchueler()->isActive()) << dm->qrySchueler()->lastError().toStdString();
        ASSERT_EQ(dm->qrySchueler()->recordCount(), 1);
        // as a run's student move does for a template that uses the guardians
        if (dm->IsActiveDataset(dm->qrySchErzAdr()))
            dm->SchuelerWechsel();
    }
    // Calls a registered function's body directly, without the formula parser. The name must be
    // registered, because the result of the lookup is used unchecked. The arguments are taken by
    // value, so the caller's values stay as they were.
    QString rufe(const char *name, std::vector<formula::Variant> werte)
    {
        Aufruf a(lauf, werte);
        return FunktionSuchen(QString::fromLatin1(name))->koerper(a).toString();
    }
    // Returns the message of an exception of type E, or a marker text if the call succeeded. An
    // exception of another type passes through and fails the test in the framework.
    template <class E>
    QString fehler(const char *name, std::vector<formula::Variant> werte)
    {
        try {
            rufe(name, std::move(werte));
        } catch (const E &e) {
            return e.message();
        }
        return QStringLiteral("<kein Fehler>");
    }
    // Reads the literal as UTF-8, which the umlauts, the dash and the euro sign in the test texts
    // need.
    static formula::Variant T(const char *s) { return formula::Variant(QString::fromUtf8(s)); }
    // A missing field is reported as a failure but yields an empty string, so the remaining
    // comparisons still run.
    QString feld(db::Query *q, const char *name)
    {
        const db::Field *f = q->findField(QString::fromLatin1(name));
        EXPECT_TRUE(f) << name;
        return f ? f->asString() : QString();
    }

    // Shared between tests and not owned here.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    reports::skript::Lauf lauf;
    QStringList meldungen;
};

// The entries have the form name=number, and the number equals the position in the list: the entry
// at index 9 ends in "=9", and the last of the 15 in "=14".
TEST_P(SkriptPlatzhalter, TabelleDerFuenfzehn)
{
    const QStringList t = reports::skript::StandardPlatzhalter();
    ASSERT_EQ(t.size(), 15);
    EXPECT_EQ(t.first(), QStringLiteral("$_Name$=0"));
    EXPECT_EQ(t[9], QStringLiteral("$_PLZ_Ort$=9"));
    EXPECT_EQ(t.last(), QStringLiteral("$_ERZ_PLZ_Ort$=14"));
}

// Every placeholder in both forms and other capitals, read from the fields of the current student
// and guardian; the gender alternatives by the student's sex code.
TEST_P(SkriptPlatzhalter, ReplaceDefaultErsetztAlleUndWaehltDieGeschlechtsform)
{
    schueler(1);
    db::Query *s = dm->qrySchueler();
    db::Query *e = dm->qrySchErzAdr();
    // the guardian query opens on the first call
    ASSERT_FALSE(e->isActive());
    // "Hauptstr. 5" is 11 characters long. The comparison stops there because the field may carry
    // more after it; the full value is compared further down.
    EXPECT_EQ(rufe("ReplaceDefault", {T("$_ERZ_Strasse$")}).left(11), QStringLiteral("Hauptstr. 5"));
    ASSERT_TRUE(e->isActive()) << e->lastError().toStdString();
    dm->DatasetOeffnen(e);
    // Values that the database computes are read from the query itself, the others are written
    // out. The entry for "$_ERZ_Strasse$" is empty because its value is filled in inside the loop.
    const struct
    {
        const char *platzhalter;
        QString wert;
    } faelle[] = {
        {"$_Name$", "Adam"},
        {"$_Vorname$", "Eva"},
        {"$_Name_Vorname$", feld(s, "NameVorname")},
        {"$_Vorname_Name$", "Eva Adam"},
        {"$_Anrede$", feld(s, "Anrede")},
        {"$_ER_ODER_SIE$", "Sie"},
        {"$_SOHN_ODER_TOCHTER$", "Tochter"},
        {"$_ADRESSAnrede$", feld(s, "AdressAnrede")},
        {"$_Strasse$", feld(s, "Strasse")},
        {"$_PLZ_Ort$", "12345 Kelvstadt"},
        {"$_Klasse$", "7b"},
        {"$_ERZ_ADRESSAnrede$", "Frau Maria Adam, Herrn Dr. Paul Adam"},
        {"$_ERZ_FORMALEAnrede$", "Sehr geehrte Frau Adam, sehr geehrter Herr Dr. Adam,"},
        {"$_ERZ_VornameN_UND_Name$", "Maria und Dr. Paul Adam"},
        {"$_ERZ_Strasse$", QString()},
        {"$_ERZ_PLZ_Ort$", "12345 Kelvstadt"},
    };
    ASSERT_FALSE(e->isEmpty());
    EXPECT_TRUE(feld(s, "Strasse").startsWith(QLatin1String("Hauptstr. 5")));
    const QString erzStrasse = feld(e, "ErzStrasse");
    EXPECT_TRUE(erzStrasse.startsWith(QLatin1String("Hauptstr. 5")));
    for (const auto &f : faelle) {
        const QString mit = QString::fromUtf8(f.platzhalter);
        // Removing the character at index 1 drops the underscore, so "$_Name$" becomes "$Name$".
        // With the lower-case and upper-case variants that makes four spellings of a placeholder.
        const QString ohne = QString(mit).remove(1, 1);
        const QString erwartet = mit == QLatin1String("$_ERZ_Strasse$") ? erzStrasse : f.wert;
        for (const QString &form : {mit, mit.toLower(), ohne, ohne.toUpper()}) {
            // The angle brackets show that the text next to the placeholder is left alone and that
            // no blank is added or lost.
            EXPECT_EQ(rufe("ReplaceDefault", {formula::Variant(QLatin1Char('<') + form + QLatin1Char('>'))}),
                      QLatin1Char('<') + erwartet + QLatin1Char('>'))
                << qPrintable(form);
        }
    }
    // a letter: everything at once, the alternatives last, unknown placeholders left
    EXPECT_EQ(rufe("ReplaceDefault", {T("$_ERZ_FORMALEAnrede$\r\n&Ihr Sohn%Ihre Tochter& $Vorname$ ($_Klasse$) "
                                        "hat $_unbekannt$ &gefehlt&.")}),
              QStringLiteral("Sehr geehrte Frau Adam, sehr geehrter Herr Dr. Adam,\r\nIhre Tochter Eva (7b) hat "
                             "$_unbekannt$ &gefehlt&."));
    schueler(2);
    // Sex code 3 takes the first alternative. The place has no name, so "54321" keeps its
    // separating blank, and the bar behind it makes that blank visible.
    EXPECT_EQ(rufe("ReplaceDefault", {T("&Ihr Sohn%Ihre Tochter& $_name$, $_PLZ_Ort$|$_ERZ_PLZ_Ort$|")}),
              QStringLiteral("Ihr Sohn Berg, 54321 |54321 |"));
    // diverse: the third variant, and none where the group has fewer
    schueler(3);
    // Code 5 picks "er/sie" from the first group and nothing from the second, which has two
    // variants. The three blanks are the two between the groups and the one that "$_PLZ_Ort$"
    // leaves when postcode and place are empty. "$_ERZ_Name$" is no known placeholder and stays.
    EXPECT_EQ(rufe("ReplaceDefault", {T("&er%sie%er/sie& &er%sie& $_PLZ_Ort$|$_ERZ_Name$")}),
              QStringLiteral("er/sie   |$_ERZ_Name$"));
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'|'));
}

TEST_P(SkriptPlatzhalter, ReplaceStandardVarErsetztNurDenEinenAusDerTabelle)
{
    schueler(1);
    // Holds the wanted name in two capitalisations plus three things that must survive: the form
    // without underscore, another placeholder and a group of alternatives.
    const formula::Variant text = T("$_Name$, $_name$, $Name$, $_Vorname$ &er%sie&");
    for (const char *name : {"$_Name$", "$_NAME$", "$_name$"})
        EXPECT_EQ(rufe("ReplaceStandardVar", {text, T(name)}),
                  QStringLiteral("Adam, Adam, $Name$, $_Vorname$ &er%sie&"))
            << name;
    EXPECT_EQ(rufe("ReplaceStandardVar", {T("An $_ERZ_PLZ_Ort$"), T("$_erz_plz_ort$")}),
              QStringLiteral("An 12345 Kelvstadt"));
    // "$_Klasse$" is no entry of the table, nor are names without the "$" frame: the script stops
    for (const char *name : {"$_Klasse$", "Name", "$Name$", "", "0"}) {
        // The message quotes an empty text: a name that is not found yields no number, and
        // converting that empty text raises the error. The name "0" fails as well, so a position
        // cannot be given in place of a name.
        EXPECT_EQ(fehler<formula::EConvertError>("ReplaceStandardVar", {T("$_Klasse$ $_Name$"), T(name)}),
                  QStringLiteral("'' is not a valid integer value"))
            << name;
    }
    EXPECT_EQ(rufe("ReplaceDefault", {T("$_Klasse$")}), QStringLiteral("7b"));
}

TEST_P(SkriptPlatzhalter, ReplaceTextInTextUndRichText)
{
    // Contains the word once with an RTF escape and once with a plain umlaut. The search works on
    // the raw text, so the escaped one is not found.
    const char *rtf = "{\\rtf1\\ansi Der Sch\\'fcler SCHÜLER}";
    const struct
    {
        const char *quelle, *such, *ersatz, *erwartet;
    } faelle[] = {
        {rtf, "Schüler", "Schülerin", "{\\rtf1\\ansi Der Sch\\'fcler Schülerin}"},
        {"{\\RTF1 Preis: X}", "x", "5 €", "{\\RTF1 Preis: 5 \\u8364?}"},
        {"{\\rtf1 a – b}", "b", "c–d", "{\\rtf1 a – c\\u8211?d}"},
        {"Preis: X", "x", "5 €", "Preis: 5 €"},
        {"xaXbx", "x", "", "ab"},
        {"abc", "", "z", "abc"},
        {"Mehr als Text", "TEXT", "Worte", "Mehr als Worte"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(rufe("ReplaceText", {T(f.quelle), T(f.such), T(f.ersatz)}), QString::fromUtf8(f.erwartet))
            << f.quelle << " / " << f.such;
}

// With empty search and replacement: the sex of the current student, and the formal address from
// the age set in the settings.
TEST_P(SkriptPlatzhalter, ReplaceTextLoestGeschlechtUndAlterAuf)
{
    const formula::Variant text = T("&Er%Sie& <hast du|haben Sie>");
    schueler(1); // female, 15
    EXPECT_EQ(rufe("ReplaceText", {text, T(""), T("")}), QStringLiteral("Sie hast du"));
    schueler(2); // male, 19
    EXPECT_EQ(rufe("ReplaceText", {text, T(""), T("")}), QStringLiteral("Er haben Sie"));
    // Raising the limit to 20 makes the 19-year-old informal again, so the setting is read at the
    // call and not remembered from the earlier ones.
    TessilSettings->setSieAlter(20);
    EXPECT_EQ(rufe("ReplaceText", {text, T(""), T("")}), QStringLiteral("Er hast du"));
}

TEST_P(SkriptPlatzhalter, OhneBerichtsdatenEndetDasSkriptMitMeldung)
{
    // Only the run loses its data; dm itself stays alive until TearDown.
    lauf.daten = nullptr;
    EXPECT_EQ(fehler<formula::EConvertError>("ReplaceDefault", {T("$_Name$")}),
              QStringLiteral("ReplaceDefault: Die Berichtsdaten sind nicht verfügbar."));
    EXPECT_EQ(fehler<formula::EConvertError>("ReplaceText", {T("a"), T(""), T("")}),
              QStringLiteral("ReplaceText: Die Berichtsdaten sind nicht verfügbar."));
    // replacing needs no data
    EXPECT_EQ(rufe("ReplaceText", {T("a"), T("A"), T("b")}), QStringLiteral("b"));
}

// A student query that cannot be opened reports the database's error to the script.
TEST_P(SkriptPlatzhalter, AbfrageFehlerErreichtDasSkript)
{
    // The query is closed and pointed at a table that does not exist, so the error arises when the
    // script function opens it.
    dm->qrySchueler()->close();
    dm->qrySchueler()->setSql(QStringLiteral("SELECT * FROM GibtEsNicht"));
    // Catches the base class, and below only a non-empty message is required, because SQLite and
    // MariaDB word the error differently.
    const QString meldung = fehler<formula::Exception>("ReplaceDefault", {T("$_Name$")});
    EXPECT_NE(meldung, QStringLiteral("<kein Fehler>"));
    EXPECT_FALSE(meldung.isEmpty());
}

// Runs the tests above once per database kind; where SetUp gets a reason for a missing database,
// that kind is skipped.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SkriptPlatzhalter, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace skriptplatzhaltertest
