/*
 * Gives each test a freshly emptied database with base rows, plus a wired set of student, section,
 * grade and remark objects. SetUp works in dependency order: database, shared program objects,
 * terms and master data, the school object, the queries, and last the detail objects with their
 * links. TearDown takes this apart so that objects go before the queries they were built on. Tests
 * then add rows with the helpers, where a student's id feeds a section and a section's id feeds a
 * grade.
 */
#pragma once

// A small school for the section, grade and language tests: three terms (2023/1, 2023/2 and the
// current 2024/1), the grade levels of a Gymnasium, classes, subjects and students, on a real
// SQLite file or the MariaDB test server. The detail objects stand on the queries of the student
// detail module and are owned by a student object on the student table, as in the program.

#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "masterdata/tests/termfixtures.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerleistung.h"
#include "students/schuelerlernabschnitt.h"

namespace abschnittfix {

// SetUp empties these tables one by one in list order, the builder's own term tables first. A
// table that a new test writes to has to be listed in one of the two places, or its rows survive
// into the next test.
inline QStringList tabellen()
{
    QStringList t = termfix::termTables();
    t << "SchuelerEinzelleistungen"
      << "SchuelerFehlstunden"
      << "SchuelerAnkreuzfloskeln"
      << "SchuelerFoerderempfehlungen"
      << "SchuelerZuweisungen"
      << "SchuelerSprachenfolge"
      << "SchuelerSprachpruefungen"
      << "SchuelerVermerke"
      << "SchuelerErzAdr"
      << "Personengruppen_Personen"
      << "EigeneSchule_Faecher"
      << "K_ErzieherArt";
    return t;
}

class StudentDetailTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        // A null result has two meanings: with a text in skip the backend is passed over,
        // otherwise the test fails with error. Both macros return from SetUp at once, so nothing
        // below runs without a database.
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        for (const QString &table : tabellen())
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(table)))
                << table.toStdString() << ": " << conn().lastErrorText().toStdString();
        fx = std::make_unique<termfix::Builder>(conn());
        createTransactionHandler()->setConnection(&conn());
        createTessilSettings()->FSJA_ID = 0;
        createSJA_Verwalter();
        // The handler stands in for the dialogs: it records each text in meldungen and replies
        // with antwort, which a test can change beforehand. It captures this, so TearDown has to
        // remove it before the fixture dies.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return antwort;
        });

        // Indexes follow time: sja[0] is 2023/1, sja[1] is 2023/2 and sja[2] is 2024/1, the term
        // that the school, the classes and new students are given.
        sja = {fx->term(2023, 1), fx->term(2023, 2), fx->term(2024, 1)};
        fx->linkTerms();
        SJA_Verwalter->setConnection(&conn());
        fx->ownSchool(QStringLiteral("GY"), sja[2]);
        // Maps a level's short name to its id. QMap::value yields 0 for an unknown name, so a
        // misspelt level shows up as id 0 and not as an error here.
        jg = fx->gradeLevels(termfix::Form::GY);
        klasse07 = fx->klasse(sja[2], {QStringLiteral("07a"), jg.value("07")});
        klasse07b = fx->klasse(sja[2], {QStringLiteral("07b"), jg.value("07")});
        klasseQ1 = fx->klasse(sja[2], {QStringLiteral("Q1"), jg.value("Q1")});
        fachD = fach(QStringLiteral("D"), 10, 110);
        fachM = fach(QStringLiteral("M"), 20, 120);

        schulQuery = std::make_unique<db::Query>(&conn());
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        EigeneSchuleObj->Lese_Daten(true);

        // Has to come before the detail objects, which are built on query pointers taken from DM2.
        createDM2(&conn());
        DM2->LernAbschnittSQL(0);
        schuelerQuery = std::make_unique<db::Query>(&conn());
        schuelerQuery->setSql(QStringLiteral("select * from Schueler order by ID"));
        schuelerQuery->setUpdateTable(QStringLiteral("Schueler"));
        schueler = std::make_unique<TSchueler>(schuelerQuery.get());

        leistung = std::make_unique<TSchuelerLeistung>(DM2->qrySchuelerLeistungen);
        leistung->setTabellenname(QStringLiteral("SchuelerLeistungsdaten"));
        // The link fields form the chain student, section, grade: grades and remarks hang on a
        // section through Abschnitt_ID, the section on a student through Schueler_ID.
        leistung->LinkFeld = QStringLiteral("Abschnitt_ID");
        bemerkung = std::make_unique<TSchuelerLeistungsBemerkung>(DM2->qrySchuelerLeistungsBem);
        bemerkung->setTabellenname(QStringLiteral("SchuelerLD_PSFachBem"));
        bemerkung->LinkFeld = QStringLiteral("Abschnitt_ID");
        abschnitt = std::make_unique<TSchuelerLernAbschnitt>(DM2->qrySchuelerLernabschnitte);
        abschnitt->setTabellenname(QStringLiteral("SchuelerLernabschnittsdaten"));
        abschnitt->LinkFeld = QStringLiteral("Schueler_ID");
        abschnitt->setLeistung(leistung.get());
        abschnitt->setLeistungsBemerkung(bemerkung.get());
        // Links run both ways, Parent upwards and the student's members downwards. All are raw
        // pointers; the unique_ptr fields of the fixture keep the ownership.
        abschnitt->Parent = schueler.get();
        leistung->Parent = abschnitt.get();
        bemerkung->Parent = abschnitt.get();
        schueler->LernAbschnitt = abschnitt.get();
        schueler->Leistungen = leistung.get();
        schueler->LeistungsBemerkungen = bemerkung.get();
        // The grade right is the card pages' business here.
        TSchuelerLeistung::setLeistungsRecht(
            [](TSchuelerLeistung &, TSchuelerLeistung::Aenderung) { return true; });
    }

    void TearDown() override
    {
        // The right check is set on the class, not on one object, so it would outlast this test if
        // it were not cleared.
        TSchuelerLeistung::setLeistungsRecht({});
        // googletest calls TearDown even when SetUp skipped or failed, so these steps can meet
        // objects that were never made; reset on an empty pointer does nothing. The detail objects
        // go before freeDM2 because they were built on its queries.
        abschnitt.reset();
        leistung.reset();
        bemerkung.reset();
        schueler.reset();
        schuelerQuery.reset();
        freeDM2();
        // Deleted before schulQuery, the query it was constructed with.
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        schulQuery.reset();
        destroySJA_Verwalter();
        destroyTessilSettings();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
    }

    // Runs once after the last test of the suite; between tests only the delete loop in SetUp
    // clears up.
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &conn() { return m_db->conn; }

    // The long name is derived from the short one: fach("D", 10, 110) stores "Fach D" with sort
    // values 10 and 110. The result serves as Fach_ID in note().
    int fach(const QString &krz, int sort, int sortS2)
    {
        return fx->insert(QStringLiteral("EigeneSchule_Faecher"),
                          {"FachKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "Sichtbar"},
                          {krz, QStringLiteral("Fach ") + krz, sort, sortS2, "+", "+"});
    }

    // A student of the current term in the class; the student list then stands on him.
    int neuerSchueler(const QString &name, int klassenId, const QString &klasse, int jahrgangId,
                      const QString &gesperrt = QStringLiteral("-"))
    {
        const int id = fx->schueler(name, sja[2], klasse, jahrgangId);
        Q_UNUSED(klassenId);
        // The lock flag is written before the list is reopened, so the list reads it. EXPECT is
        // used because ASSERT needs a function returning void.
        EXPECT_TRUE(
            conn().execute(QStringLiteral("update Schueler set Gesperrt=? where ID=?"), {gesperrt, id}));
        schuelerZeigen(id);
        return id;
    }
    // Closing and reopening makes rows added since the last open visible. A failed ASSERT leaves
    // only this helper; the calling test carries on.
    void schuelerZeigen(int id)
    {
        schuelerQuery->close();
        ASSERT_TRUE(schuelerQuery->open()) << schuelerQuery->lastError().toStdString();
        ASSERT_TRUE(schuelerQuery->locate(QStringLiteral("ID"), id));
    }
    // Adds the row only; the student list and the section object are not re-read.
    int abschnittAnlegen(int schuelerId, int sjaId, int klassenId, int jahrgangId, int wechselNr = 0)
    {
        termfix::Builder::SectionDef s;
        s.schuelerId = schuelerId;
        s.sjaId = sjaId;
        s.klassenId = klassenId;
        s.jahrgangId = jahrgangId;
        s.wechselNr = wechselNr;
        return fx->section(s);
    }
    // Without kurs an invalid QVariant is passed for Kurs_ID, meaning a grade without a course.
    int note(int abschnittId, int fachId, const QString &noten, const QVariant &kurs = {})
    {
        return fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                          {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kurs_ID", "Hochrechnung"},
                          {abschnittId, fachId, noten, kurs, 0});
    }
    int zahl(const QString &sql, const QVariantList &params = {}) { return fx->count(sql, params); }

    std::unique_ptr<termfix::Builder> fx;
    QList<int> sja;
    QMap<QString, int> jg;
    int klasse07 = 0, klasse07b = 0, klasseQ1 = 0, fachD = 0, fachM = 0;
    QStringList meldungen;
    int antwort = util::mrYes;

    std::unique_ptr<db::Query> schulQuery, schuelerQuery;
    std::unique_ptr<TSchueler> schueler;
    std::unique_ptr<TSchuelerLeistung> leistung;
    std::unique_ptr<TSchuelerLeistungsBemerkung> bemerkung;
    std::unique_ptr<TSchuelerLernAbschnitt> abschnitt;

private:
    // Not owned here; conn() dereferences it, so it is usable only once SetUp has obtained a
    // database.
    dbtest::TestDatabase *m_db = nullptr;
};

} // namespace abschnittfix
