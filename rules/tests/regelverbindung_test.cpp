#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/db/connection.h"
#include "rules/pruefungsalgorithmus.h"
#include "server/testsupport/testsupport.h"

using namespace rules;

namespace {

// The program's rule set lives on between sessions. A school opened later on the same connection
// object must be read as that school, not through what the rule set kept of the one before.
TEST(RegelVerbindung, ASessionOpenedLaterOnTheSameConnectionIsReadAfresh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db::Connection con;
    const auto schule = [&](const char *name, int gewichtung) {
        QString error;
        const QString datei = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(::test::createSqliteSchool(con, datei, &error)) << error.toStdString();
        EXPECT_TRUE(con.execute(
            QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, GewichtungFHR) VALUES (1, 'D', ?)"),
            {gewichtung}))
            << con.lastErrorText().toStdString();
        db::ConnectionParams p = con.params();
        p.options.remove(QStringLiteral("create"));
        return p;
    };
    const db::ConnectionParams zweite = schule("zweite.sqlite", 3);
    schule("erste.sqlite", 2);

    TPruefungsAlgorithmus *a = PruefungsAlgorithmusErzeugen(QStringLiteral("GY"), QString(), 1, &con, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GewichtungABVonFach(1), 2);

    ASSERT_TRUE(con.open(zweite)) << con.lastErrorText().toStdString();
    EXPECT_EQ(a->FConTessil, nullptr) << "the closed session is let go";
    a = PruefungsAlgorithmusErzeugen(QStringLiteral("GY"), QString(), 1, &con, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GewichtungABVonFach(1), 3);

    con.close();
    PruefungsAlgorithmusFreigeben();
}

} // namespace
