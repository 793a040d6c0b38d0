// The group grids on a demo school (MariaDB through the server, as the program opens it): the
// grade grid of the largest class of a Gymnasium, the Abitur grid of its final year, and the
// written examination grid of a Berufskolleg, rendered offscreen for review (TESSIL_UI_SCREENSHOTS
// names the folder; skipped otherwise).

#include <QApplication>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/gruppenpruefungen.h"
#include "groups/grids/nmfdaten.h"
#include "groups/grids/pruefungsdaten.h"
#include "groups/tests/gittertest.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

QList<qint64> ids(db::Connection &c, const QString &sql)
{
    QList<qint64> out;
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs)) << c.lastErrorText().toStdString();
    for (const QVariantList &r : std::as_const(rs.rows))
        out << r.at(0).toLongLong();
    return out;
}

TEST(Screenshots, GroupGridsOnTheDemoSchool)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    ASSERT_NE(gittertest::NotenKatalog(), nullptr);
    using ovrak::demo::SchoolForm;
    for (SchoolForm sf : {SchoolForm::GY, SchoolForm::BK}) {
        const QString kuerzel = ovrak::demo::schoolFormName(sf);
        DemoSitzung demo;
        QString error;
        bool skipped = false;
        ovrak::DemoOptions options;
        options.students = 300;
        options.schoolForm = sf;
        if (!demo.aufbauen(options, &error, &skipped)) {
            if (skipped)
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
            FAIL() << error.toStdString();
        }
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        const int term =
            c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
        if (sf == SchoolForm::GY) {
            const QVariant klasse =
                c.scalar(QStringLiteral(
                             "select A.Klassen_ID from SchuelerLernabschnittsdaten A where "
                             "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 group by A.Klassen_ID order by "
                             "count(*) desc, A.Klassen_ID"),
                         {term});
            auto daten = std::make_unique<groups::TGruppenNMFDaten>(c);
            daten->Schueler_IDs = ids(
                c, QStringLiteral("select Schueler_ID from SchuelerLernabschnittsdaten where Klassen_ID=%1")
                       .arg(klasse.toInt()));
            daten->Schuljahresabschnitts_ID = term;
            daten->leistungsdatenErlaubt = [](qint64, int) { return true; };
            daten->inKursLehrerListe = [](qint64) { return false; };
            groups::TFrm_GruppenNMF nmf(std::move(daten), true);
            ASSERT_TRUE(nmf.DatenLaden());
            EXPECT_GT(nmf.Daten().mtblNMF().recordCount(), 0);
            nmf.resize(1100, 640);
            uitest::shootWindow(&nmf, QStringLiteral("gruppengitter-%1-nmf").arg(kuerzel));

            auto abi = std::make_unique<groups::TGruppenAbiNotenDaten>(c);
            abi->Schueler_IDs = ids(c, QStringLiteral("select Schueler_ID from SchuelerAbitur"));
            abi->leistungsdatenErlaubt = [](qint64) { return true; };
            groups::TFrm_GruppenAbiNoten f(std::move(abi));
            ASSERT_TRUE(f.Laden());
            f.resize(1000, 600);
            uitest::shootWindow(&f, QStringLiteral("gruppengitter-%1-abinoten").arg(kuerzel));
        } else {
            auto zp = std::make_unique<groups::TGruppenZP10NotenDaten>(c, true);
            zp->Schueler_IDs = ids(c, QStringLiteral("select distinct Schueler_ID from SchuelerBKFaecher"));
            zp->leistungsdatenErlaubt = [](qint64, int) { return true; };
            groups::TFrm_GruppenZP10Noten f(std::move(zp));
            ASSERT_TRUE(f.Laden());
            f.resize(800, 600);
            uitest::shootWindow(&f, QStringLiteral("gruppengitter-%1-schriftlich").arg(kuerzel));
        }
    }
}

} // namespace
