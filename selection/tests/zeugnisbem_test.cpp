// The certificate-remark window follows the section list and shows the column its caption names.

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "selection/tests/schuldb.h"
#include "selection/zeugnisbem.h"

namespace {

class ZeugnisBemFenster : public selection::test::SchulDbTest
{
};

// Runs once per database kind listed at the bottom. The window is driven purely through the
// dataset cursor and Aktualisieren, so the expectations after each step prove which of the two
// made the texts change.
TEST_P(ZeugnisBemFenster, FollowsTheSectionListAndRereads)
{
    // Section 10 has a text in each field checked below, while section 11 leaves ZeugnisBem and
    // AUE NULL. That contrast shows whether old text is cleared on a move.
    for (const char *sql :
         {"INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
          "ZeugnisBem) VALUES (10, 1, 1, 0, 'Versetzt.'), (11, 1, 2, 0, NULL)",
          "INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV, LELS, AUE) VALUES "
          "(1, 10, 'Arbeitet ruhig.', 'Leistungsstand gut', 'Schulsanitäterin'), (2, 11, 'Zuverlässig.', "
          "NULL, NULL)"})
        ASSERT_TRUE(db.con.execute(QString::fromUtf8(sql))) << db.con.lastErrorText().toStdString();
    db::Query abschnitte(&db.con);
    // Ordering by ID puts section 10 first, which the first block of expectations relies on.
    abschnitte.setSql(
        QStringLiteral("select * from SchuelerLernabschnittsdaten where Schueler_ID=1 order by ID"));
    ASSERT_TRUE(abschnitte.open());

    TFrm_ZeugnisBem f;
    f.NachVorname = [] { return QStringLiteral("Becker, Anna"); };
    f.show();
    f.Verbinden(&db.con, &abschnitte);
    EXPECT_EQ(f.Name()->text(), QStringLiteral("Becker, Anna"));
    EXPECT_EQ(f.ZeugnisBemerkungen()->toPlainText(), QStringLiteral("Versetzt."));
    EXPECT_EQ(f.ArbeitsSozialverhalten()->toPlainText(), QStringLiteral("Arbeitet ruhig."));
    EXPECT_EQ(f.Engagement()->toPlainText(), QStringLiteral("Schulsanitäterin"));
    EXPECT_TRUE(f.ZeugnisBemerkungen()->isReadOnly() && f.Engagement()->isReadOnly());

    // Moving the cursor is the whole trigger here; no method of the window is called. NULL columns
    // must give empty text instead of keeping "Versetzt." and "Schulsanitäterin".
    abschnitte.next();
    EXPECT_EQ(f.ZeugnisBemerkungen()->toPlainText(), QString());
    EXPECT_EQ(f.ArbeitsSozialverhalten()->toPlainText(), QStringLiteral("Zuverlässig."));
    EXPECT_EQ(f.Engagement()->toPlainText(), QString());

    // a text written elsewhere shows after Aktualisieren
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE SchuelerLD_PSFachBem SET AUE=? WHERE Abschnitt_ID=?"),
                               {QStringLiteral("Streitschlichter"), 11}));
    // The cursor still stands on section 11, the row just updated, so the new text can come only
    // from rereading.
    f.Aktualisieren();
    EXPECT_EQ(f.Engagement()->toPlainText(), QStringLiteral("Streitschlichter"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, ZeugnisBemFenster,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
