/*
 * Checks how remark texts are joined and how their placeholders are filled, first through plain
 * functions and then through runs that write to the database. A placeholder is a name between
 * dollar signs or a pair of forms between ampersands, and one that can't be resolved stays as
 * typed. The database cases create students, fill remark columns, run one operation on a call from
 * `aufruf` and read the columns back. The last case deletes notes and characteristics by a key
 * given as text, which may match only its own rows.
 */
#include <gtest/gtest.h>

#include "groups/ops/zeugnisbemerkungen.h"
#include "groups/tests/gruppenfixschule.h"

using groups::PlatzhalterText;

namespace {

TEST(Bemerkungen, KeepAndLineBreak)
{
    struct Fall
    {
        const char *alt, *neu;
        // `behalten` puts the old text before the new one; `umbruch` then parts them with "\r\n"
        // instead of a blank.
        bool behalten, umbruch;
        const char *ergebnis;
    };
    // The old text is trimmed and gets a full stop only if it lacks one, so "Gut" and " Gut. "
    // both give "Gut. Neu". An empty old text adds neither full stop nor line break, and without
    // `behalten` the line break has no effect.
    const Fall faelle[] = {
        {"Gut", "Neu", true, false, "Gut. Neu"},   {" Gut. ", "Neu", true, false, "Gut. Neu"},
        {"Gut", "Neu", true, true, "Gut.\r\nNeu"}, {"", "Neu", true, true, "Neu"},
        {"Gut", "Neu", false, true, "Neu"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(groups::BemerkungZusammensetzen(QString::fromUtf8(f.alt), QString::fromUtf8(f.neu),
                                                  f.behalten, f.umbruch),
                  QString::fromUtf8(f.ergebnis))
            << f.alt;
    EXPECT_EQ(groups::BemerkungsArten().size(), 6);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(groups::BemerkungsArten().at(5).spalte, "LELS");
}

TEST(Platzhalter, FieldsGenderGroupsAndSupportFocus)
{
    // An ordered list of name and value pairs; the position matters below, where the gender is
    // changed by index.
    const groups::TWertSatz schueler = {{QStringLiteral("Name"), QStringLiteral("Muster")},
                                        {QStringLiteral("Vorname"), QStringLiteral("Eva")},
                                        {QStringLiteral("Geschlecht"), 4},
                                        {QStringLiteral("Foerderschwerpunkt_ID"), 7},
                                        {QStringLiteral("Foerderschwerpunkt2_ID"), QVariant()}};
    // Student's first support focus 7 leads to the code "LB", which appears in the text as
    // "Lernen".
    const QHash<qint64, QString> fsp{{7, QStringLiteral("LB")}};
    struct Fall
    {
        const char *text, *ergebnis;
    };
    // Field names ignore case, and $NACHNAME$ takes its value from the field "Name". $FSP1$ must
    // be written in capitals, and $FSP2$ stays because its ID is null. In "& ohne & &Er%Sie&" the
    // first two ampersands enclose no "%", so they are left alone and the next pair is still
    // recognised.
    const Fall faelle[] = {
        {"$Vorname$ $NACHNAME$ arbeitet mit.", "Eva Muster arbeitet mit."},
        {"&Er%Sie& lernt.", "Sie lernt."},
        {"&Er-Sie%x& bleibt", "&Er-Sie%x& bleibt"}, // hyphen: no gender group
        {"Tom & Jerry", "Tom & Jerry"},             // a single ampersand
        {"& ohne & &Er%Sie&", "& ohne & Sie"},      // a stretch without "%" stays
        {"Schwerpunkt: $FSP1$ / $FSP2$", "Schwerpunkt: Lernen / $FSP2$"},
        {"$fsp1$", "$fsp1$"}, // case-sensitive
        {"$Unbekannt$", "$Unbekannt$"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(PlatzhalterText(QString::fromUtf8(f.text), schueler, QStringLiteral("ZeugnisBem"), fsp),
                  QString::fromUtf8(f.ergebnis))
            << f.text;
    groups::TWertSatz er = schueler;
    // Index 2 is the gender. The value 3 picks the form before the "%", where 4 picked the one
    // after it.
    er[2].second = 3;
    EXPECT_EQ(PlatzhalterText(QStringLiteral("&Er%Sie&"), er, {}, fsp), QStringLiteral("Er"));
}

class BemerkungenDb : public gruppenfix::GruppenSchule
{
};

TEST_P(BemerkungenDb, GroupRemarkWithPlaceholdersOnlyForPermittedStudents)
{
    const int a = schueler(QStringLiteral("Muster"));
    const int b = schueler(QStringLiteral("Other"));
    sql(QStringLiteral("update Schueler set Vorname='Eva', Geschlecht=4 where ID=?"), {a});
    sql(QStringLiteral(
            "update SchuelerLernabschnittsdaten set ZeugnisBem='Alt', ZeugnisDatum=? where Schueler_ID=?"),
        {QDate(2024, 1, 31), a});
    // Both kinds of quote must reach the column unchanged, and the date has to appear in the
    // German form 31.01.2024.
    const QString text =
        QStringLiteral("$Vorname$ hat &Er%Sie& Ziel erreicht; Zeugnis vom $ZeugnisDatum$ (it's \"ok\")");

    // The call is kept by reference, because its findings are read after the run.
    auto &ruf = aufruf({a, b}, QList<qint64>{a});
    // Kind 0 writes ZeugnisBem. The old "Alt" is kept and no line break is asked for, which gives
    // "Alt. Eva hat Sie Ziel erreicht" and so on. The text isn't empty, so no question function is
    // passed.
    groups::ZeugnisBemerkungenEintragen(ruf, 0, text, true, false, {});
    EXPECT_EQ(
        wert(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a})
            .toString(),
        QStringLiteral("Alt. Eva hat Sie Ziel erreicht; Zeugnis vom 31.01.2024 (it's \"ok\")"));
    EXPECT_TRUE(
        wert(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where Schueler_ID=?"), {b})
            .isNull());
    // The student without permission is left out but not silently: the findings name him or her.
    EXPECT_TRUE(ruf.lauf.befunde().join(QLatin1Char('\n')).contains(QStringLiteral("Other")));

    // a remark-row kind: the missing row is made; empty text with no to the question changes nothing
    groups::ZeugnisBemerkungenEintragen(aufruf({a}), 1, QStringLiteral("$Vorname$ arbeitet mit."), false,
                                        false, {});
    EXPECT_EQ(
        wert(QStringLiteral("select B.ASV from SchuelerLD_PSFachBem B, SchuelerLernabschnittsdaten A where "
                            "B.Abschnitt_ID=A.ID and A.Schueler_ID=?"),
             {a})
            .toString(),
        QStringLiteral("Eva arbeitet mit."));
    // Empty text means removal, and the function passed last is the question. With a no the remark
    // stays, so the value read next is not null.
    groups::ZeugnisBemerkungenEintragen(aufruf({a}), 1, QString(), false, false, [] { return false; });
    EXPECT_FALSE(
        wert(QStringLiteral("select B.ASV from SchuelerLD_PSFachBem B, SchuelerLernabschnittsdaten A where "
                            "B.Abschnitt_ID=A.ID and A.Schueler_ID=?"),
             {a})
            .isNull());
    // The same call answered with yes clears the remark; the check accepts a NULL as well as a
    // missing row.
    groups::ZeugnisBemerkungenEintragen(aufruf({a}), 1, QString(), false, false, [] { return true; });
    EXPECT_TRUE(
        wert(QStringLiteral("select B.ASV from SchuelerLD_PSFachBem B, SchuelerLernabschnittsdaten A where "
                            "B.Abschnitt_ID=A.ID and A.Schueler_ID=?"),
             {a})
            .isNull());
}

TEST_P(BemerkungenDb, SubjectRemarksAndSupportFocusOfTheSection)
{
    const int a = schueler(QStringLiteral("Muster"));
    sql(QStringLiteral("update Schueler set Vorname='Eva', Geschlecht=3 where ID=?"), {a});
    const int fsp = fx->insert(QStringLiteral("K_Foerderschwerpunkt"), {"Bezeichnung", "StatistikKrz"},
                               {QStringLiteral("Sprache"), QStringLiteral("SB")});
    // The support focus is stored on the section, not on the student, and $FSP1$ has to find it
    // there.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set Foerderschwerpunkt_ID=? where Schueler_ID=?"),
        {fsp, a});
    const int aid =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a}).toInt();
    const int l = leistung(aid, fach(QStringLiteral("D")), QStringLiteral("2"));
    // Gender 3 gives "Er". $ZeugnisDatum$ must stay as typed in this remark, while the other
    // placeholders around it are filled.
    sql(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
        {QStringLiteral("$Vorname$ liest, $ZeugnisDatum$ bleibt, &Er%Sie& übt"), l});
    sql(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID, BemerkungFSP) values (?, ?)"),
        {aid, QStringLiteral("Förderung: $FSP1$")});
    // One run covers both places: the subject remark in SchuelerLeistungsdaten and the support
    // remark in SchuelerLD_PSFachBem.
    groups::MemoInhaltErsetzen(aufruf({a}), sja.at(2), false);
    EXPECT_EQ(wert(QStringLiteral("select Lernentw from SchuelerLeistungsdaten where ID=?"), {l}).toString(),
              QStringLiteral("Eva liest, $ZeugnisDatum$ bleibt, Er übt"));
    EXPECT_EQ(
        wert(QStringLiteral("select BemerkungFSP from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {aid})
            .toString(),
        QStringLiteral("Förderung: Sprache"));
    // only known remark columns take part
    EXPECT_FALSE(groups::PlatzhalterErsetzen(con(), {}, {{1, QStringLiteral("x")}}, QStringLiteral("ID"),
                                             QStringLiteral("Name"), QStringLiteral("Schueler"), {})
                     .isEmpty());
}

TEST_P(BemerkungenDb, DeletingNotesAndCharacteristicsWithBoundKeys)
{
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    // Both students get the same two rows in each of three tables, so a deletion that reaches too
    // far shows up in the counts.
    for (const int s : {a, b}) {
        sql(QStringLiteral("insert into SchuelerVermerke (Schueler_ID, VermerkArt_ID) values (?, 3), (?, 4)"),
            {s, s});
        // The doubled quote is SQL spelling for one quote; the stored text is A'B.
        sql(QStringLiteral(
                "insert into SchuelerMerkmale (Schueler_ID, Kurztext) values (?, 'A''B'), (?, 'C')"),
            {s, s});
        sql(QStringLiteral(
                "insert into Schueler_ST_Merkmale (Schueler_ID, Merkmal_ID) values (?, 1), (?, 2)"),
            {s, s});
    }
    // Only Anna is permitted. Of her notes of kinds 3 and 4 one remains, and Bert keeps both of
    // his.
    groups::Execute_VermerkeLoeschen(aufruf({a, b}, QList<qint64>{a}), groups::TVMLoeschArt::laVermerk,
                                     QStringLiteral("3"));
    // The key is passed with its single quote and must match the stored A'B, leaving only the row
    // 'C'.
    groups::Execute_VermerkeLoeschen(aufruf({a}), groups::TVMLoeschArt::laMerkmal_Schule,
                                     QStringLiteral("A'B"));
    auto &boese = aufruf({a});
    // This key is not a plain number. It must delete nothing and leave exactly one finding.
    groups::Execute_VermerkeLoeschen(boese, groups::TVMLoeschArt::laMerkmal_ST, QStringLiteral("1 or 1=1"));
    EXPECT_EQ(boese.lauf.befunde().size(), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {a}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {b}), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerMerkmale where Schueler_ID=?"), {a}), 1);
    // Counted over both students: two rows each make 4, so no row was deleted.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler_ST_Merkmale")), 4);
}

// Runs each database case above on SQLite and on MariaDB, as the SQL has to give the same result
// on both.
INSTANTIATE_TEST_SUITE_P(Datenbanken, BemerkungenDb,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
