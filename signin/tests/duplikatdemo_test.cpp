// The duplicate pairs of the vocational-college demo, as the duplicate window finds them.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "signin/duplikate.h"
#include "server/testsupport/demotemplate.h"

namespace {

using namespace ovrak;

// Builds a demo school in a temporary SQLite file, loads its duplicate candidates, merges the one
// that has a target and then checks that a demo of another school form marks no student as a
// duplicate. The steps build on each other: the schema has to exist before the demo data is
// written, the candidates are loaded before differences are determined, and the differences are
// determined before the merge.
bool schulDatei(db::Connection &c, const QString &pfad, QString *fehler)
{
    return test::createSqliteSchool(c, pfad, fehler);
}

TEST(DuplikatDemo, BerufskollegHatDreiPaare)
{
    QTemporaryDir dir;
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(schulDatei(c, dir.filePath(QStringLiteral("bk.sqlite")), &fehler)) << fehler.toStdString();
    DemoOptions o;
    o.students = 120;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = demo::SchoolForm::BK;
    ASSERT_TRUE(::test::writeDemoSchool(c, o, {}, &fehler)) << fehler.toStdString();

    // The school number is derived from the same options that wrote the data. Both catalogue
    // pointers are null and the hierarchy path is empty, so this run works without readable
    // catalogue texts.
    TDuplikatAbgleich d(
        &c, {QStringLiteral("%1").arg(demoSchulNr(o)), QStringLiteral("BK"), nullptr, nullptr, {}});
    ASSERT_TRUE(d.DuplikateLaden()) << d.Fehler().toStdString();
    ASSERT_EQ(d.mtDupl.size(), 3);
    int offen = 0, ohneKlasse = 0;
    for (int i = 0; i < d.mtDupl.size(); ++i) {
        const TDuplikatKandidat &k = d.mtDupl[i];
        if (k.Gefunden) {
            ++offen;
            continue;
        }
        // The target without a class exists under the same name.
        if (c.scalar(QStringLiteral("select count(*) from Schueler where Name=? and ID<>? and Duplikat='-'"),
                     {k.Name, k.ID_Dupl})
                .toInt() == 1)
            ++ohneKlasse;
    }
    EXPECT_EQ(offen, 1);
    EXPECT_EQ(ohneKlasse, 1);

    // The matched pair differs in address, class and grades, and merges.
    int paar = 0;
    // The later calls take a position in mtDupl, not a student ID, so the search keeps the index.
    while (!d.mtDupl[paar].Gefunden)
        ++paar;
    ASSERT_TRUE(d.AbweichungenErmitteln(paar));
    QStringList felder;
    for (const TAbweichung &a : d.mtAbw)
        felder << a.Feldname;
    for (const char *f : {"Status", "Strassenname", "Telefon", "Klassen_ID", "LD"})
        EXPECT_TRUE(felder.contains(QLatin1String(f))) << f << " in " << felder.join(',').toStdString();
    ASSERT_TRUE(d.AbgleichDurchfuehren(paar)) << d.Fehler().toStdString();
    EXPECT_EQ(d.mtDupl.size(), 2);

    // The other forms have none.
    db::Connection gy;
    ASSERT_TRUE(schulDatei(gy, dir.filePath(QStringLiteral("gy.sqlite")), &fehler));
    // Only the form changes; student count, year and section carry over from the first demo.
    o.schoolForm = demo::SchoolForm::GY;
    ASSERT_TRUE(::test::writeDemoSchool(gy, o, {}, &fehler)) << fehler.toStdString();
    EXPECT_EQ(gy.scalar(QStringLiteral("select count(*) from Schueler where Duplikat='+'")).toInt(), 0);
}

} // namespace
