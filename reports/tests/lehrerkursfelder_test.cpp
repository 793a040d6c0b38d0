// The calculated fields of the teacher and course queries of the report data module on a school
// database of either kind: names, age, catalogue texts, the current term's employment data that
// follows the teacher scroll, learning-platform credentials, the course's grade levels, teacher
// and term, and the course students' points and addresses.

#include <QDate>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"
#include "ui/tests/qtprint.h"

namespace lehrerkursfelder {

using dm1test::Kind;

// Appends one row to a catalogue table from just the columns a test cares about. Column names are
// matched without regard to case. Fields that are not named get an invalid QVariant, and a name
// the table does not have is dropped without a message, so a typing error only shows up later as
// an empty text.
void katalogZeile(db::MemTable *t, std::initializer_list<std::pair<const char *, QVariant>> werte)
{
    QVariantList row;
    for (int i = 0; i < t->fieldCount(); ++i) {
        // The row is positional and holds one value per data field. Skipping the other fields
        // without appending anything keeps the later values aligned with their columns.
        if (!t->field(i)->isDataField())
            continue;
        QVariant v;
        // There is no break, so if a name is given twice the last value wins.
        for (const auto &[name, wert] : werte)
            if (t->field(i)->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                v = wert;
        row.append(v);
    }
    // ASSERT_TRUE leaves only this helper. The caller carries on, although the failure is still
    // recorded for the running test.
    ASSERT_TRUE(t->appendRow(row)) << t->objectName().toStdString();
}

// Fixture that gives each test a seeded school database, fresh REST catalogues and settings, a
// report connection and an initialised data module. Message dialogs are diverted into a list, so
// tests can count them and nothing waits for a click.
class LehrerKursfelder : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        // Two outcomes without a database are kept apart: a null result with a reason skips the
        // test, a null result without one fails it.
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // The catalogue tables filled further down belong to this object, and CourseFields writes
        // to the settings, so both have to exist before the data module is used.
        rest::CreateDM_REST();
        createTessilSettings();
        // Term 12 is the current one and 11 the past one. Teacher 1 has full data, teacher 2 has
        // mostly NULL or empty columns, and teacher 3 is invisible. Some references lead nowhere
        // on purpose: course 33 names subject 9 and student 2 names religion 9, and neither gets a
        // row here. They check that an unknown id yields an empty text.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 2, 1, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2025, 1), (12, 2025, 2)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SGL, Sichtbar, Sortierung) "
            "VALUES (1, '10a', '10', 'GY', '+', 1), (2, 'EF', 'EF', 'GY', '+', 2), (3, 'alt', 'E3', 'GY', "
            "'-', 3)",
            "INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '12345', 'Kelvstadt')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Anrede, Titel, Amtsbezeichnung, "
            "Geschlecht, Geburtsdatum, StaatKrz, Ort_ID, Strassenname, HausNr, GrundZugang, GrundAbgang, "
            "Email, EmailDienstlich, Sichtbar) VALUES "
            "(1, 'AB', 'Abel', 'Anna', 'Frau', ' Dr. ', 'OStR', '4', '1980-02-29', '000', 1, 'Weg', '3', "
            "'NEU', 'XX', 'a@p.de', 'a@s.de', '+'), "
            "(2, 'CD', 'Cord', 'Carl', 'Herr', '', '', '3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "'c@p.de', 'c@s.de', '+'), "
            "(3, 'XX', 'Weg', 'Willi', 'Herr', '', '', '3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', "
            "'', '-')",
            // teacher 2 has a record of the past term only
            "INSERT INTO LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, "
            "Rechtsverhaeltnis, Beschaeftigungsart, Einsatzstatus, PflichtstdSoll, UnterrichtsStd, "
            "MehrleistungStd, EntlastungStd, AnrechnungStd, RestStd, StammschulNr) VALUES "
            "(501, 1, 12, 2025, 2, 'B', 'V', 'A', 25.5, 20, 1, 2, 1.5, 1, '654321'), "
            "(502, 2, 11, 2025, 1, 'A', 'T', 'A', 12, 12, 0, 0, 0, 0, NULL)",
            "INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Lernraum')",
            "INSERT INTO CredentialsLernplattformen (ID, Benutzername, Initialkennwort) VALUES "
            "(7, 'anna.abel', 'Geheim-7')",
            "INSERT INTO LehrerLernplattform (ID, LehrerID, LernplattformID, CredentialID) VALUES "
            "(1, 1, 1, 7), (2, 2, 1, NULL)",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar) VALUES "
            "(1, 'D', 'Deutsch', '+'), (2, 'M', 'Mathematik', '+')",
            "INSERT INTO Kurse (ID, KurzBez, ASDJahrgang, Jahrgaenge, Lehrer_ID, Fach_ID, "
            "Schuljahresabschnitts_ID) VALUES "
            "(31, 'D-GK1', '10', '1,3,2', 1, 1, 12), (32, 'M-LK1', 'Q1', '', 2, 2, 11), "
            "(33, 'M-ohne', 'EF', NULL, NULL, 9, 12)",
            "INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (31, 2, 1), (31, 3, 1)",
            "INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'katholisch')",
            "INSERT INTO K_Foerderschwerpunkt (ID, Bezeichnung) VALUES (1, 'Lernen'), (2, 'Sprache')",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar) VALUES (1, '10a', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Gesperrt, Ort_ID, Religion_ID, "
            "Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID, Strassenname, HausNr, "
            "Schuljahresabschnitts_ID) VALUES "
            "(1, 'Adam', 'Eva', 2, '-', '-', 1, 1, 1, 2, 'Hauptstr.', '5a', 12), "
            "(2, 'Berg', 'Bert', 2, '-', '-', 1, 9, NULL, NULL, ' ', NULL, 12)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "Jahrgang_ID, WechselNr) VALUES (101, 1, 12, 1, 1, 0), (102, 2, 12, 1, 1, 0)",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, NotenKrz) VALUES "
            "(1001, 101, 1, 31, '6'), (1002, 102, 1, 31, '2-')",
        };
        // A failed statement ends SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        // Only the codes NEU, B and V get a text. Teacher 1 also carries the leaving reason XX and
        // the deployment status A, which stay without a catalogue row so that their long texts can
        // be expected empty.
        katalogZeile(rest::DM_REST->mtblLehrerZugangsgrund, {{"kuerzel", "NEU"}, {"text", "Neueinstellung"}});
        katalogZeile(rest::DM_REST->mtblLehrerRechtsverhaeltnis, {{"schluessel", "B"}, {"text", "Beamter"}});
        katalogZeile(rest::DM_REST->mtblLehrerBeschaeftigungsart, {{"kuerzel", "V"}, {"text", "Vollzeit"}});
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // The handler captures this fixture object, so it must be removed before the object dies;
        // TearDown does that. Returning mrOk lets the calling code continue as if the user had
        // confirmed.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        // The module receives plain pointers to both connections, so they have to outlive it.
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // Matches the id of the only platform row inserted above.
        dm->LernplattformID = 1;
    }
    void TearDown() override
    {
        // The data module goes first, while the connections, settings and catalogues it works with
        // still exist.
        dm.reset();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
        rest::FreeDM_REST();
    }
    // Opens a query without parameters. Closing it first forces a new run of the statement, so
    // rows and settings changed since an earlier opening take effect. A failed opening is recorded
    // but does not stop the test; the query is returned either way.
    db::Query *offen(const char *name)
    {
        db::Query *q = dm->QueryByName(QString::fromLatin1(name));
        q->close();
        EXPECT_TRUE(q->open()) << q->lastError().toStdString();
        return q;
    }
    // Variant for queries with parameters, whose values are given by position. Callers read
    // records straight afterwards, so SetParamValues has to leave the query open. Unlike the other
    // variant it does not close the query first.
    db::Query *offen(const char *name, const QVariantList &werte)
    {
        db::Query *q = dm->QueryByName(QString::fromLatin1(name));
        EXPECT_TRUE(dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("DMR"), werte, true))
            << q->lastError().toStdString();
        return q;
    }
    // Reads a field as text. A missing field yields a marker instead of an empty string; otherwise
    // the many checks for an empty text would also pass when the field does not exist at all.
    static QString wert(db::Dataset *d, const char *feld)
    {
        const db::Field *f = d->findField(QString::fromLatin1(feld));
        return f ? f->asString() : QStringLiteral("<kein Feld>");
    }

    // Not owned: the fixture only borrows the pointer and TearDown leaves it alone.
    dm1test::SchoolDb *school = nullptr;
    // Declared before dm, so that even without TearDown the members' reverse destruction order
    // removes the module before its connection.
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList messages;
};

// Checks the calculated teacher fields first on a teacher with full data, then on one with hardly
// any. The second pass also shows that nothing of the first teacher remains after the scroll.
TEST_P(LehrerKursfelder, TeacherFieldsFollowTheScroll)
{
    // Selects the term whose employment record counts: 501 for teacher 1. Teacher 2 has only
    // record 502 of term 11 and therefore counts as having none.
    dm->SetSJA_ID_Aktuell(12);
    dm->ActiveDatasets() << QStringLiteral("qryLehrer");
    dm->DarfRecht = [](int) { return true; };
    // Inserted before the teacher query is opened. Teacher 2 gets no such row, which is why the
    // same field is expected empty there.
    ASSERT_TRUE(school->conn.execute(QStringLiteral(
        "INSERT INTO LehrerNotenmodulCredentials (Lehrer_ID, Initialkennwort) VALUES (1, 'zvq-1')")));
    db::Query *l = offen("qryLehrer");
    ASSERT_EQ(l->recordCount(), 2); // the invisible teacher is left out
    ASSERT_TRUE(l->locate(QStringLiteral("ID"), 1));
    // Has to follow each locate() before term data is read, because those fields belong to the
    // teacher the module was last told about.
    dm->LehrerWechsel();
    // Whole years are days divided by 365.25 and cut off. For this birthday, 2025-02-28 is 16436
    // days on, giving 44.999 and so 44; one day later 16437 days give 45.002 and so 45.
    const int alter = int(double(QDate(1980, 2, 29).daysTo(QDate::currentDate())) / 365.25);
    // The stored title ' Dr. ' has blanks on both sides, yet the composed names must contain
    // single spaces only. The state code 000 is expected back unchanged, while the codes XX and A,
    // which have no catalogue row, give empty texts.
    const struct
    {
        const char *feld, *soll;
    } anna[] = {
        {"GeschlechtText", "weiblich"},
        {"VornameName", "Dr. Anna Abel"},
        {"AmtsBezVoNameName", "OStR Dr. Anna Abel"},
        {"StaatLang", "000"},
        {"HatFoto", "-"},
        {"GrundZugangLang", "Neueinstellung"},
        {"GrundAbgangLang", ""},
        {"Ort", "Kelvstadt"},
        {"Ortsname", "Kelvstadt"},
        {"PLZ", "12345"},
        {"Strasse", "Weg 3"},
        {"Rechtsverhaeltnis", "B"},
        {"RechtsverhaeltnisLang", "Beamter"},
        {"Beschaeftigungsart", "V"},
        {"BeschaeftigungsartLang", "Vollzeit"},
        {"EinsatzstatusLang", ""},
        {"UnterrichtsStd", "20"},
        {"StammschulNr", "654321"},
        {"InitialkennwortZVQ", "zvq-1"},
        {"SchulFunktionLang", ""},
    };
    for (const auto &f : anna)
        EXPECT_EQ(wert(l, f.feld), QString::fromUtf8(f.soll)) << f.feld;
    EXPECT_EQ(l->fieldByName(QStringLiteral("Alter"))->asInteger(), alter);
    // Fractions are compared as numbers, so the check does not depend on how a decimal is written
    // as text.
    EXPECT_DOUBLE_EQ(l->fieldByName(QStringLiteral("PflichtstdSoll"))->asFloat(), 25.5);
    EXPECT_DOUBLE_EQ(l->fieldByName(QStringLiteral("AnrechnungStd"))->asFloat(), 1.5);

    // no record in the current term: empty texts and 0 hours; no title, no office
    ASSERT_TRUE(l->locate(QStringLiteral("ID"), 2));
    dm->LehrerWechsel();
    // With an empty title and office the composed names must not begin with a blank or contain a
    // double one.
    EXPECT_EQ(wert(l, "VornameName"), QStringLiteral("Carl Cord"));
    EXPECT_EQ(wert(l, "AmtsBezVoNameName"), QStringLiteral("Carl Cord"));
    EXPECT_EQ(wert(l, "GeschlechtText"), QStringLiteral("männlich"));
    EXPECT_EQ(wert(l, "Rechtsverhaeltnis"), QString());
    EXPECT_EQ(wert(l, "StammschulNr"), QString());
    EXPECT_EQ(wert(l, "InitialkennwortZVQ"), QString());
    // A missing birth date must give a null age; 0 would look like a real value.
    EXPECT_TRUE(l->fieldByName(QStringLiteral("Alter"))->isNull());
    // Record 502 holds 12 hours and teacher 1 has 25.5. A zero here shows that neither the past
    // term nor the previous teacher shines through.
    for (const char *f : {"PflichtstdSoll", "UnterrichtsStd", "RestStd"})
        EXPECT_EQ(l->fieldByName(QString::fromLatin1(f))->asFloat(), 0.0) << f;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    db::Query *lookup = offen("qryLehrerLookup");
    ASSERT_TRUE(lookup->locate(QStringLiteral("ID"), 1));
    // The lookup query works out this text from its own row; no LehrerWechsel() is called for it.
    EXPECT_EQ(wert(lookup, "GeschlechtText"), QStringLiteral("weiblich"));
}

// Credentials appear only if the query is registered as active and the right is granted. Not
// registered means empty fields in silence; registered without the right means empty fields and
// exactly one message.
TEST_P(LehrerKursfelder, PlatformCredentialsOnlyWithTheRight)
{
    const struct
    {
        bool registriert, darf;
        const char *name, *kennwort;
        int meldungen;
    } faelle[] = {
        {true, true, "anna.abel", "Geheim-7", 0},
        {false, true, "", "", 0},
        {true, false, "", "", 1},
    };
    for (const auto &f : faelle) {
        dm->ActiveDatasets().clear();
        if (f.registriert)
            dm->ActiveDatasets() << QStringLiteral("qryLehrerLernplattform");
        int gefragt = 0;
        dm->DarfRecht = [&f, &gefragt](int recht) {
            gefragt = recht;
            return f.darf;
        };
        messages.clear();
        // Called before every case together with clearing the list, so that a message from an
        // earlier case cannot influence the count of the next one.
        dm->ZugangsdatenMeldungZuruecksetzen();
        // The parameters are the same in every case and offen() with values does not close the
        // query. Closing it here makes the fields be calculated again under the new registration
        // and right.
        dm->QueryByName(QStringLiteral("qryLehrerLernplattform"))->close();
        db::Query *lp = offen("qryLehrerLernplattform", {1, 1});
        // The record itself is there in all three cases; a missing right empties the two fields
        // but does not remove the row.
        ASSERT_EQ(lp->recordCount(), 1);
        EXPECT_EQ(wert(lp, "Benutzername"), QString::fromLatin1(f.name));
        EXPECT_EQ(wert(lp, "Initialkennwort"), QString::fromLatin1(f.kennwort));
        EXPECT_EQ(messages.size(), f.meldungen);
        if (f.registriert) {
            // Pins the number of the right that is asked for. It is checked only for the
            // registered cases, because the unregistered one is not expected to ask.
            EXPECT_EQ(gefragt, 92);
        }
        // The message may say that access is denied but must not carry any part of the password,
        // which begins with this word.
        for (const QString &m : std::as_const(messages))
            EXPECT_FALSE(m.contains(u"Geheim"));
    }
    // a teacher without credentials: nothing to read, nothing to say
    dm->ActiveDatasets() << QStringLiteral("qryLehrerLernplattform");
    messages.clear();
    dm->ZugangsdatenMeldungZuruecksetzen();
    // The values are teacher and platform, in this order. Teacher 2 has a platform row whose
    // CredentialID is NULL, so one record comes back with an empty user name and no message.
    db::Query *lp = offen("qryLehrerLernplattform", {2, 1});
    ASSERT_EQ(lp->recordCount(), 1);
    EXPECT_EQ(wert(lp, "Benutzername"), QString());
    EXPECT_TRUE(messages.isEmpty());
}

// Covers the course query, its further teachers and its students, including references that lead
// nowhere.
TEST_P(LehrerKursfelder, CourseFields)
{
    TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen = true;
    db::Query *k = offen("qryKurse");
    // All three courses are expected, including 32 of the past term, so the query does not filter
    // by term.
    ASSERT_EQ(k->recordCount(), 3);
    // Course 31 lists the grade levels 1,3,2. Level 3 is hidden, which leaves 10a and EF. Courses
    // 32 (empty list) and 33 (NULL) both fall back to their own ASDJahrgang. LTitel is the raw
    // column, so its blanks stay, unlike in the composed teacher names.
    const struct
    {
        int id;
        const char *jahrgaenge, *fach, *krz, *name, *vorname, *titel, *anrede, *email;
    } faelle[] = {
        // the invisible grade level is skipped
        {31, "10a,EF", "D", "AB", "Abel", "Anna", " Dr. ", "Frau", "a@s.de"},
        // an empty list shows the course's grade level
        {32, "Q1", "M", "CD", "Cord", "Carl", "", "Herr", "c@s.de"},
        // no teacher, an unknown subject
        {33, "EF", "", "", "", "", "", "", ""},
    };
    for (const auto &f : faelle) {
        ASSERT_TRUE(k->locate(QStringLiteral("ID"), f.id));
        EXPECT_EQ(wert(k, "JahrgaengeText"), QString::fromUtf8(f.jahrgaenge)) << f.id;
        EXPECT_EQ(wert(k, "Fach"), QString::fromUtf8(f.fach)) << f.id;
        EXPECT_EQ(wert(k, "LName"), QString::fromUtf8(f.name)) << f.id;
        EXPECT_EQ(wert(k, "LVorname"), QString::fromUtf8(f.vorname)) << f.id;
        EXPECT_EQ(wert(k, "LTitel"), QString::fromUtf8(f.titel)) << f.id;
        EXPECT_EQ(wert(k, "LAnrede"), QString::fromUtf8(f.anrede)) << f.id;
        EXPECT_EQ(wert(k, "LEmail"), QString::fromUtf8(f.email)) << f.id;
    }
    // the private address without the setting
    TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen = false;
    k->recalculate();
    ASSERT_TRUE(k->locate(QStringLiteral("ID"), 31));
    EXPECT_EQ(wert(k, "LEmail"), QStringLiteral("a@p.de"));

    // further teachers, the invisible one without names
    db::Query *kl = offen("qryKursLehrer", {31});
    // Teacher 1 leads the course through the Kurse row and has no KursLehrer row, so only teachers
    // 2 and 3 are counted.
    ASSERT_EQ(kl->recordCount(), 2);
    ASSERT_TRUE(kl->locate(QStringLiteral("Lehrer_ID"), 2));
    EXPECT_EQ(wert(kl, "Kuerzel"), QStringLiteral("CD"));
    EXPECT_EQ(wert(kl, "Nachname"), QStringLiteral("Cord"));
    EXPECT_EQ(wert(kl, "Anrede"), QStringLiteral("Herr"));
    ASSERT_TRUE(kl->locate(QStringLiteral("Lehrer_ID"), 3));
    // The hidden teacher's row remains in the result, only its name fields are empty.
    EXPECT_EQ(wert(kl, "Kuerzel"), QString());

    // the course's students: 6 gives the points 00, 2- gives 10; unknown religion empty
    db::Query *ks = offen("qryKursSchueler", {31});
    ASSERT_EQ(ks->recordCount(), 2);
    // Points are compared as text because the leading zero of 00 matters. Student 2 has a street
    // of one blank and no house number, which must come out as an empty string and not as a blank.
    const struct
    {
        int id;
        const char *nameVorname, *punkte, *fsp, *fsp2, *religion, *strasse;
    } schueler[] = {
        {1, "Adam, Eva", "00", "Lernen", "Sprache", "katholisch", "Hauptstr. 5a"},
        {2, "Berg, Bert", "10", "", "", "", ""},
    };
    for (const auto &s : schueler) {
        ASSERT_TRUE(ks->locate(QStringLiteral("ID"), s.id));
        EXPECT_EQ(wert(ks, "NameVorname"), QString::fromUtf8(s.nameVorname));
        EXPECT_EQ(wert(ks, "NotenPunkte"), QString::fromUtf8(s.punkte));
        EXPECT_EQ(wert(ks, "Foerderschwerpunkt"), QString::fromUtf8(s.fsp));
        EXPECT_EQ(wert(ks, "Foerderschwerpunkt2"), QString::fromUtf8(s.fsp2));
        EXPECT_EQ(wert(ks, "ReligionAbk"), QString::fromUtf8(s.religion));
        // Both religion fields are expected to show the same catalogue text.
        EXPECT_EQ(wert(ks, "Konfession"), QString::fromUtf8(s.religion));
        EXPECT_EQ(wert(ks, "Strasse"), QString::fromUtf8(s.strasse));
        // the town of the statement's own join
        EXPECT_EQ(wert(ks, "PLZ"), QStringLiteral("12345"));
        EXPECT_EQ(wert(ks, "Ortsname"), QStringLiteral("Kelvstadt"));
        EXPECT_EQ(wert(ks, "OrtAbk"), QStringLiteral("Kelvstadt"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The catalogue texts of the term rows follow the teacher scroll; an unknown code leaves its
// text empty, and a grade-level teacher who is not visible gets no name fields.
TEST_P(LehrerKursfelder, TermRowQualificationAndGradeLevelTexts)
{
    // Record 501 belongs to teacher 1 in the current term, 502 to teacher 2 in the past one. The
    // credit reason ZZ, the function 9 and the recognition XX have no catalogue entry, which gives
    // the cases with an empty text.
    const QStringList rows = {
        "INSERT INTO LehrerAnrechnung (ID, Abschnitt_ID, Lehrer_ID, AnrechnungsgrundKrz, AnrechnungStd) "
        "VALUES (1, 501, 1, 'A1', 1.5), (2, 501, 1, 'ZZ', 1), (3, 502, 2, 'A1', 2)",
        "INSERT INTO LehrerEntlastung (ID, Abschnitt_ID, Lehrer_ID, EntlastungsgrundKrz, EntlastungStd) "
        "VALUES (1, 501, 1, 'E', 2)",
        "INSERT INTO LehrerMehrleistung (ID, Abschnitt_ID, Lehrer_ID, MehrleistungsgrundKrz, MehrleistungStd) "
        "VALUES (1, 501, 1, 'M', 1)",
        "INSERT INTO K_Schulfunktionen (ID, Bezeichnung) VALUES (4, 'Schulleitung')",
        "INSERT INTO LehrerFunktionen (ID, Abschnitt_ID, Funktion_ID) VALUES (1, 501, 4), (2, 501, 9)",
        "INSERT INTO LehrerLehramt (Lehrer_ID, LehramtKrz, LehramtAnerkennungKrz) VALUES (1, 'GY', 'AN')",
        "INSERT INTO LehrerLehramtFachr (Lehrer_ID, LehramtKrz, FachrKrz, FachrAnerkennungKrz) VALUES "
        "(1, 'GY', 'MA', 'AN')",
        "INSERT INTO LehrerLehramtLehrbef (Lehrer_ID, LehramtKrz, LehrbefKrz, LehrbefAnerkennungKrz) VALUES "
        "(1, 'GY', 'D', 'XX')",
        // grade level 1: taught by the visible AB and the hidden XX
        "UPDATE SchuelerLeistungsdaten SET Fachlehrer_ID=1 WHERE ID=1001",
        "UPDATE SchuelerLeistungsdaten SET Fachlehrer_ID=3 WHERE ID=1002",
    };
    for (const QString &sql : rows)
        ASSERT_TRUE(school->conn.execute(sql)) << sql.toStdString() << school->conn.lastErrorText().toStdString();
    using rest::TDM_REST;
    // Pointers to members name the tables independently of any object, because DM_REST is created
    // anew for each test. The code column is part of the table since it is kuerzel in one
    // catalogue and schluessel in the others.
    const struct
    {
        db::MemTable *TDM_REST::*tabelle;
        const char *spalte, *code, *text;
    } kataloge[] = {
        {&TDM_REST::mtblLehrerAnrechnungsgrund, "kuerzel", "A1", "Altersermäßigung"},
        {&TDM_REST::mtblLehrerMinderleistungsart, "schluessel", "E", "Entlastung Schulleitung"},
        {&TDM_REST::mtblLehrerMehrleistungsart, "schluessel", "M", "Mehrarbeit"},
        {&TDM_REST::mtblLehrerLehramt, "schluessel", "GY", "Lehramt an Gymnasien"},
        {&TDM_REST::mtblLehrerLehramtAnerkennung, "schluessel", "AN", "anerkannt"},
        {&TDM_REST::mtblLehrerFachrAnerkennung, "schluessel", "AN", "Fachrichtung anerkannt"},
        {&TDM_REST::mtblLehrerFachrichtung, "schluessel", "MA", "Mathematik"},
        {&TDM_REST::mtblLehrerLehrbefaehigung, "schluessel", "D", "Deutsch"},
    };
    for (const auto &k : kataloge)
        katalogZeile(rest::DM_REST->*k.tabelle, {{k.spalte, QString::fromLatin1(k.code)}, {"text", QString::fromUtf8(k.text)}});
    dm->SetSJA_ID_Aktuell(12);
    dm->DarfRecht = [](int) { return true; };
    // Registration comes before the teacher query is opened and scrolled. The test does not open
    // the dependent queries itself; it relies on the scroll to do so for the registered names.
    for (const char *name : {"qryLehrer", "qryLehrerAktuelleAbschnittsDaten", "qryLAANrechnung", "qryLAEntlastung",
                             "qryLAMehrleistung", "qryLAFunktionen", "qryLALehramt", "qryLALehramtFachr",
                             "qryLALehramtLehrbef"})
        dm->ActiveDatasets() << QString::fromLatin1(name);
    db::Query *l = offen("qryLehrer");
    ASSERT_TRUE(l->locate(QStringLiteral("ID"), 1));
    dm->LehrerWechsel();
    // Each line names a query, the column and value that select its row, then the field and the
    // text expected there.
    const struct
    {
        const char *query, *schluessel, *wert, *feld, *soll;
    } faelle[] = {
        {"qryLAANrechnung", "AnrechnungsgrundKrz", "A1", "AnrechnungsgrundLang", "Altersermäßigung"},
        {"qryLAANrechnung", "AnrechnungsgrundKrz", "ZZ", "AnrechnungsgrundLang", ""},
        {"qryLAEntlastung", "EntlastungsgrundKrz", "E", "EntlastungsgrundLang", "Entlastung Schulleitung"},
        {"qryLAMehrleistung", "MehrleistungsgrundKrz", "M", "MehrleistungsgrundLang", "Mehrarbeit"},
        {"qryLAFunktionen", "Funktion_ID", "4", "Funktion", "Schulleitung"},
        {"qryLAFunktionen", "Funktion_ID", "9", "Funktion", ""},
        {"qryLALehramt", "LehramtKrz", "GY", "LehramtLang", "Lehramt an Gymnasien"},
        {"qryLALehramt", "LehramtKrz", "GY", "LehramtAnerkennungLang", "anerkannt"},
        {"qryLALehramtFachr", "FachrKrz", "MA", "FachLang", "Mathematik"},
        {"qryLALehramtFachr", "FachrKrz", "MA", "FachAnerkennungLang", "Fachrichtung anerkannt"},
        {"qryLALehramtLehrbef", "LehrbefKrz", "D", "LehrbefLang", "Deutsch"},
        {"qryLALehramtLehrbef", "LehrbefKrz", "D", "LehrbefAnerkennungLang", ""},
    };
    for (const auto &f : faelle) {
        db::Query *q = dm->QueryByName(QString::fromLatin1(f.query));
        // Stops here if the scroll has not opened the query, since locating a row in a closed one
        // would only hide the real cause.
        ASSERT_TRUE(q->isActive()) << f.query << q->lastError().toStdString();
        ASSERT_TRUE(q->locate(QString::fromLatin1(f.schluessel), QString::fromLatin1(f.wert))) << f.query << f.wert;
        EXPECT_EQ(wert(q, f.feld), QString::fromUtf8(f.soll)) << f.query << " " << f.feld;
    }
    // the current term's row of the first teacher only: the other teacher's credit is not there
    EXPECT_EQ(dm->QueryByName(QStringLiteral("qryLAANrechnung"))->recordCount(), 2);

    offen("qryLehrerLookup");
    // The parameter is grade level 1, to which both students belong. Its teachers come from the
    // Fachlehrer_ID values set above, 1 and 3.
    db::Query *jl = offen("qryJahrgangsLehrer", {1});
    ASSERT_EQ(jl->recordCount(), 2);
    // The hidden teacher keeps the code XX, by which the row is found, but loses the other fields,
    // although a form of address is stored. The mail address expected for AB is the private one;
    // this test does not touch the setting for official addresses.
    const struct
    {
        const char *kuerzel, *anrede, *titel, *amt, *email;
    } lehrer[] = {
        {"AB", "Frau", " Dr. ", "OStR", "a@p.de"},
        {"XX", "", "", "", ""},
    };
    for (const auto &t : lehrer) {
        ASSERT_TRUE(jl->locate(QStringLiteral("Kuerzel"), QString::fromLatin1(t.kuerzel)));
        EXPECT_EQ(wert(jl, "Anrede"), QString::fromLatin1(t.anrede)) << t.kuerzel;
        EXPECT_EQ(wert(jl, "Titel"), QString::fromLatin1(t.titel)) << t.kuerzel;
        EXPECT_EQ(wert(jl, "Amtsbezeichnung"), QString::fromLatin1(t.amt)) << t.kuerzel;
        EXPECT_EQ(wert(jl, "EMail"), QString::fromLatin1(t.email)) << t.kuerzel;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Runs every test once per database kind. The kind reaches SetUp through GetParam(), so a kind
// that is not available is skipped there without affecting the other.
INSTANTIATE_TEST_SUITE_P(Kinds, LehrerKursfelder, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace lehrerkursfelder
