/*
 * Exercises the bulk actions on partial grades, and the transfer of partial grades into exam
 * columns, directly on a test database and checks the tables after the calls. The fixture supplies
 * one student with two subjects and the ID of his section; each test adds grade rows by SQL, calls
 * the action with the object from aufruf and reads the outcome back by query. Later checks in a
 * test build on the rows earlier calls left, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "groups/ops/teilleistungsaktionen.h"
#include "groups/tests/gruppenfixschule.h"

namespace {

class Teilleistungen : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp returns from that function alone, so both
        // states are checked here before the database is used.
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m = fach(QStringLiteral("M"));
        d = fach(QStringLiteral("D"));
        a = schueler(QStringLiteral("Anna"), QStringLiteral("10"));
        aid = wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a})
                  .toInt();
    }
    int m = 0, d = 0, a = 0, aid = 0;
};

TEST_P(Teilleistungen, TemplatesTwiceAddNothingAndRowsWithoutCourseKindGetNone)
{
    const int lm = leistung(aid, m, QStringLiteral("3"), QStringLiteral("E"));
    leistung(aid, d, QStringLiteral("3"));
    // The grade row lm is subject M with kind E, so templates 1 and 2 fit it and 3 (kind G) does
    // not. D has a template too, but its grade row carries no course kind.
    sql(QStringLiteral(
            "insert into EigeneSchule_FachTeilleistungen (Fach_ID, Kursart, Teilleistung_ID) values (?, 'E', "
            "1), (?, 'E', 2), (?, 'G', 3), (?, 'E', 1)"),
        {m, m, m, d});
    // Type 2 already exists with a grade: the two runs may add type 1 once, giving 2 rows, and
    // must leave this grade alone.
    sql(QStringLiteral(
            "insert into SchuelerEinzelleistungen (Leistung_ID, Art_ID, NotenKrz) values (?, 2, '1')"),
        {lm});
    for (int i = 0; i < 2; ++i)
        groups::TeilleistungsArtenAusVorlage(aufruf({a}), sja.at(2));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 2);
    EXPECT_EQ(wert(QStringLiteral("select NotenKrz from SchuelerEinzelleistungen where Art_ID=2")).toString(),
              QStringLiteral("1"));

    // cancelling the term chooser ends it without the warning; no to the warning deletes nothing
    QStringList warnungen;
    // Records each warning and answers no, so the list shows whether the question was reached.
    const auto warnung = [&](const QString &w) {
        warnungen << w;
        return false;
    };
    groups::TeilleistungenLoeschen(
        aufruf({a}), [] { return std::optional<qint64>(); }, warnung);
    EXPECT_TRUE(warnungen.isEmpty());
    groups::TeilleistungenLoeschen(
        aufruf({a}), [this] { return std::optional<qint64>(sja.at(2)); }, warnung);
    EXPECT_EQ(warnungen.size(), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 2);

    // deleting needs the grade right too
    groups::TeilleistungenLoeschenFuerAbschnitt(aufruf({a}, QList<qint64>{}), sja.at(2));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 2);
    groups::TeilleistungenLoeschenFuerAbschnitt(aufruf({a}), sja.at(2));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
}

TEST_P(Teilleistungen, ExamGradesFromPartialGradesKeepFilledColumnsAndRefuseUnknownColumns)
{
    const int lm = leistung(aid, m, QStringLiteral("3"));
    const int ld = leistung(aid, d, QStringLiteral("3"));
    // M gets partial grade 2 against an empty exam column, D gets 4 against an exam grade of 5.
    sql(QStringLiteral(
            "insert into SchuelerEinzelleistungen (Leistung_ID, Art_ID, NotenKrz) values (?, 7, '2'), (?, 7, "
            "'4')"),
        {lm, ld});
    sql(QStringLiteral("insert into SchuelerZP10 (Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, "
                       "NoteSchriftlich) values "
                       "(?, ?, ?, NULL), (?, ?, ?, '5')"),
        {a, m, sja.at(2), a, d, sja.at(2)});
    const QString note = QStringLiteral("select NoteSchriftlich from SchuelerZP10 where Fach_ID=?");
    // With false as the last argument a filled column is kept: M goes from NULL to 2, D stays 5.
    // With true, below, D becomes 4.
    groups::ZP10NotenAusTeilleistungen(aufruf({a}), sja.at(2), 10, QStringLiteral("NoteSchriftlich"), 7,
                                       false);
    EXPECT_EQ(wert(note, {m}).toString(), QStringLiteral("2"));
    EXPECT_EQ(wert(note, {d}).toString(), QStringLiteral("5"));
    groups::ZP10NotenAusTeilleistungen(aufruf({a}), sja.at(2), 10, QStringLiteral("NoteSchriftlich"), 7,
                                       true);
    EXPECT_EQ(wert(note, {d}).toString(), QStringLiteral("4"));

    // Held by reference because the findings are read from the same object after the call.
    auto &ruf = aufruf({a});
    // The column argument is a piece of an assignment, not a column name. The call must end in one
    // finding, with D still at 4.
    groups::BKAbschlussNotenAusTeilleistungen(ruf, sja.at(2), QStringLiteral("SchuelerZP10"),
                                              QStringLiteral("NoteSchriftlich=NULL, Vornote"), 7, true);
    EXPECT_EQ(ruf.lauf.befunde().size(), 1);
    EXPECT_EQ(wert(note, {d}).toString(), QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Teilleistungen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
