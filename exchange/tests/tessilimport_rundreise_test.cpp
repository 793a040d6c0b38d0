// Round trip over two copies of the Gymnasium demo school (SQLite files): base and extra data
// exported from the first are imported into the second after its students were removed.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

namespace {

bool demoSchule(db::Connection &c, const QString &pfad)
{
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    QString fehler;
    if (test::createSqliteSchool(c, pfad, &fehler) && ovrak::writeDemoSchool(c, o, ovrak::demoAccounts(), &fehler))
        return true;
    ADD_FAILURE() << fehler.toStdString();
    return false;
}

// The compared columns of every active student, keyed by name, first name and birth date.
QMap<QString, QStringList> stand(db::Connection &c)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(
        QStringLiteral(
            "select S.Name, S.Vorname, date(S.Geburtsdatum), S.Geschlecht, S.Status, S.Strassenname, S.HausNr, "
            "O.PLZ, O.Bezeichnung, R.Bezeichnung, date(S.Aufnahmedatum), S.Geburtsort, S.Telefon, S.EMail, "
            "S.SchulEmail, K.Klasse, J.InternKrz, A.WechselNr, A.ASDJahrgang, "
            "(select count(*) from SchuelerDatenschutz D where D.Schueler_ID=S.ID) "
            "from Schueler S left join K_Ort O on O.ID=S.Ort_ID left join K_Religion R on R.ID=S.Religion_ID "
            "left join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
            "left join Klassen K on K.ID=A.Klassen_ID left join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID "
            "where S.Status=2"),
        rs))
        << c.lastErrorText().toStdString();
    QMap<QString, QStringList> m;
    for (const auto &r : rs.rows) {
        QStringList werte;
        for (const QVariant &v : r)
            werte << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        m.insert(werte.mid(0, 3).join(QLatin1Char(';')), werte);
    }
    return m;
}

TEST(ImportRundreise, DemoBaseAndExtraDataComeBackEqual)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection quelle, ziel;
    ASSERT_TRUE(demoSchule(quelle, d.filePath(QStringLiteral("quelle.sqlite"))));
    ASSERT_TRUE(demoSchule(ziel, d.filePath(QStringLiteral("ziel.sqlite"))));
    const int akt = quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieSchuelerBasisdaten, ieSchuelerZusatzdaten};
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by "
                                    "Schueler.Name, Schueler.ID"),
                     {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    for (const char *t : {"SchuelerDatenschutz", "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten", "Schueler"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    const QMap<QString, QStringList> erwartet = stand(quelle);
    ASSERT_GT(erwartet.size(), 20);

    auto importieren = [&] {
        TTessilImport imp(&ziel, QStringLiteral("SQLITE"));
        imp.SJAbschnitt_ID = akt;
        imp.Schulform = QStringLiteral("GY");
        imp.DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Zusatzdaten")};
        imp.Importieren(ordner);
        return imp.Meldungen();
    };
    const QStringList meldungen = importieren();
    // Nationalities and languages need the server catalogues, which this test does not load.
    for (const QString &m : meldungen)
        EXPECT_TRUE(m.contains(QStringLiteral("Nationaliät")) || m.contains(QStringLiteral("Verkehrssprache")))
            << m.toStdString();
    const QMap<QString, QStringList> erster = stand(ziel);
    const int privacy = quelle.scalar(QStringLiteral("select count(*) from K_Datenschutz")).toInt();
    ASSERT_EQ(erster.keys(), erwartet.keys());
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it) {
        QStringList soll = it.value();
        // A new student gets one privacy row per item, each "-".
        soll.last() = QString::number(privacy);
        EXPECT_EQ(erster.value(it.key()), soll) << it.key().toStdString();
    }
    // New students: "-" for the migration flag and a GUID of their own.
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from Schueler where Migrationshintergrund<>'-' or "
                                         "GU_ID is null"))
                  .toInt(),
              0);
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(distinct GU_ID) from Schueler")).toInt(), erwartet.size());


    // A second import of the same folder changes nothing.
    importieren();
    EXPECT_EQ(stand(ziel), erster);
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from Schueler")).toInt(), erwartet.size());
}

} // namespace
