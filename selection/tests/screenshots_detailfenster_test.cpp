// Renders the detail record dialogs and overview windows on the demo Gesamtschule and the demo
// Berufskolleg into the folder named by TESSIL_DETAIL_DIALOG_SCREENSHOTS. The demo rows the
// dialogs show are checked on the way, so a missing demo addition shows as a failure.

#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "students/dm2.h"
#include "selection/abgangdetails.h"
#include "selection/faecherliste.h"
#include "selection/foerdermassnahme.h"
#include "selection/gsdaten.h"
#include "selection/kleinefenster.h"
#include "selection/zuweisungen.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "students/schuelergesamtuebersicht.h"
#include "ui/stringgrid.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Keeps a school together with its own temporary directory, so two of them can exist side by side
// although both use the file name demo.sqlite. The directory is declared first and so outlives the
// connection.
struct DemoSchule
{
    QTemporaryDir dir;
    db::Connection c;
    // Creates the tables and then writes the demo data; if the first step fails the second is
    // skipped and fehler carries the reason.
    bool anlegen(ovrak::demo::SchoolForm form, QString *fehler)
    {
        ovrak::DemoOptions options;
        options.students = 120;
        options.schoolYear = 2025;
        options.section = 2;
        options.schoolForm = form;
        return test::createSqliteSchool(c, dir.filePath(QStringLiteral("demo.sqlite")), fehler) &&
               ::test::writeDemoSchool(c, options, ::test::demoAccounts(), fehler);
    }
};

// Uses one Gesamtschule for most windows and a Berufskolleg for the last. Rows are looked up in
// the demo data instead of being assumed by ID. A failed ASSERT ends the run, so the windows after
// it are not rendered.
TEST(Screenshots, DetailWindowsOnTheDemoSchools)
{
    const QString ordner = qEnvironmentVariable("TESSIL_DETAIL_DIALOG_SCREENSHOTS");
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_DETAIL_DIALOG_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(ordner);
    // A picture that cannot be saved is reported with its file name, but the test goes on to the
    // next window.
    const auto speichern = [&](QWidget &w, const char *datei) {
        w.show();
        EXPECT_TRUE(w.grab().save(ordner + QLatin1Char('/') + QString::fromLatin1(datei))) << datei;
    };
    DemoSchule ge;
    QString fehler;
    ASSERT_TRUE(ge.anlegen(ovrak::demo::SchoolForm::GE, &fehler)) << fehler.toStdString();

    // previous school of a demo student, with the catalogue's leaving kinds for its grade level
    const QVariant abgang = ge.c.scalar(QStringLiteral("select min(ID) from SchuelerAbgaenge"));
    // min over an empty table still returns one row holding NULL, so the null check is the one
    // that notices missing demo rows.
    ASSERT_TRUE(abgang.isValid() && !abgang.isNull()) << "the demo school has previous schools";
    // The data object is handed to the dialog and declared before it, so it is destroyed after it;
    // the pairs below follow the same order.
    TAbgangDetailsDaten abgDaten(ge.c);
    TForm_ABGangDetails abg(abgDaten, true);
    ASSERT_TRUE(abg.Oeffnen(abgang.toLongLong()));
    speichern(abg, "abgangdetails.png");

    // primary-school data of a grade-5 student
    const QVariant gs = ge.c.scalar(QStringLiteral("select min(Schueler_ID) from SchuelerGSDaten"));
    ASSERT_TRUE(gs.isValid() && !gs.isNull());
    TGSDatenDaten gsDaten(ge.c);
    TFrm_SchuelerGSDaten gsDlg(gsDaten, true);
    ASSERT_TRUE(gsDlg.setSchueler_ID(gs.toLongLong(), QStringLiteral("Berg"), QStringLiteral("Anna")));
    // The button is pressed before the picture is taken, so that the picture shows the state after
    // the calculation.
    gsDlg.BerechnenKnopf()->click();
    speichern(gsDlg, "grundschuldaten.png");

    // a support measure
    const QVariant guid = ge.c.scalar(QStringLiteral("select min(GU_ID) from SchuelerFoerderempfehlungen"));
    // Unlike the other lookups this one is optional: without a support measure the picture is left
    // out and the test does not fail.
    if (guid.isValid() && !guid.isNull()) {
        TFoerdermassnahmeDaten fDaten(ge.c);
        TFrm_SchuelerFoerdermassnahme f(fDaten);
        f.setAEndernErlaubt(true);
        ASSERT_TRUE(f.Oeffnen(guid.toString(), QStringLiteral("Berg, Anna")));
        speichern(f, "foerdermassnahme.png");
    }

    // the section's assignments
    const QVariant abschnitt = ge.c.scalar(QStringLiteral("select min(Abschnitt_ID) from SchuelerZuweisungen"));
    ASSERT_TRUE(abschnitt.isValid() && !abschnitt.isNull()) << "the demo Gesamtschule has assignments";
    // Finds the student to whom the section belongs, because the section query below is opened by
    // student and not by section.
    const qint64 schueler =
        ge.c.scalar(QStringLiteral("select Schueler_ID from SchuelerLernabschnittsdaten where ID=?"), {abschnitt})
            .toLongLong();
    // The assignments dialog works on queries of the shared data modules, so these are created for
    // this part only and freed in reverse order afterwards.
    rest::CreateDM_REST();
    createDM1(&ge.c);
    createDM2(&ge.c);
    TDMQuery *la = DM2->qrySchuelerLernabschnitte;
    // The parameter has to be set before the query is opened. locate then moves to the section
    // found above, which is known to have assignments.
    la->setParam(QStringLiteral("SID"), schueler);
    ASSERT_TRUE(la->open() && la->locate(QStringLiteral("ID"), abschnitt));
    {
        // Takes a query that belongs to DM2 by reference, so the block has to end before freeDM2
        // is called.
        TZuweisungenDaten zDaten(ge.c, *DM2->qrySchuelerZuweisungen);
        TFrm_Zuweisungen z(zDaten);
        z.Zeigen(QStringLiteral("Berg, Anna"), true);
        EXPECT_GE(z.Gitter()->rowCount(), 1);
        speichern(z, "zuweisungen.png");
    }
    freeDM2();
    freeDM1();
    rest::FreeDM_REST();

    TFrm_FaecherListe fl;
    // The callback names a group by its number, for example 3 becomes "Gruppe 3".
    ASSERT_TRUE(fl.Fuellen(ge.c, [](int k) { return QStringLiteral("Gruppe %1").arg(k); }));
    speichern(fl, "faecherliste.png");

    TFrm_AbiErgebnisKontrolle abi;
    // Each string is one line with its fields separated by semicolons, the first holding the
    // headings. The last has a single field, so the window also has to cope with a line shorter
    // than the headings.
    abi.ErgebnisZeigen({QStringLiteral("Bedingung;Erfüllt;Wert"), QStringLiteral("Block I;Ja;412"),
                        QStringLiteral("Defizite;Nein;9"), QStringLiteral("Block II")});
    speichern(abi, "abiergebnis.png");

    // A table in memory takes the place of a query. The values of each row follow the order in
    // which the fields were added, and the points are text like the other two columns.
    db::MemTable noten;
    noten.addField(QStringLiteral("kuerzel"), db::FieldType::String, 2);
    noten.addField(QStringLiteral("punkte"), db::FieldType::String, 2);
    noten.addField(QStringLiteral("text"), db::FieldType::String, 60);
    noten.loadRows({{QStringLiteral("1+"), QStringLiteral("15"), QStringLiteral("sehr gut plus")},
                    {QStringLiteral("1"), QStringLiteral("14"), QStringLiteral("sehr gut")},
                    {QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("gut")},
                    {QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("ungenügend")}});
    TFrm_Notenliste nl;
    nl.Fuellen(&noten);
    speichern(nl, "notenliste.png");

    // The options keep their defaults; the school form passed with them matches the Gesamtschule
    // used so far.
    TUebersichtOptionen opt;
    TFm_UebersichtOptionen uo(opt, sfGE);
    speichern(uo, "uebersichtoptionen.png");

    TFrm_SchulanSchrift sa({QStringLiteral("Städtische Gesamtschule am Park"), QStringLiteral("12345"),
                            QStringLiteral("Lindau"), QStringLiteral("Parkstraße 12"), QStringLiteral("0123 45678"),
                            QStringLiteral("0123 45679"), QStringLiteral("sekretariat@ge.example"),
                            QStringLiteral("Frau Dr. Kern")});
    speichern(sa, "schulanschrift.png");

    // next year's plan at the vocational college
    DemoSchule bk;
    ASSERT_TRUE(bk.anlegen(ovrak::demo::SchoolForm::BK, &fehler)) << fehler.toStdString();
    db::ResultSet rs;
    // The columns are read by position further down: 0 and 1 are this year's status and class, 2
    // and 3 next year's. The condition ensures that column 2 is filled, and the sorting makes the
    // first row the same on every run.
    ASSERT_TRUE(bk.c.select(QStringLiteral("select Status, Fachklasse_ID, StatusNSJ, FachklasseNSJ_ID from Schueler "
                                           "where StatusNSJ is not null order by ID"),
                            rs));
    ASSERT_FALSE(rs.rows.isEmpty()) << "the demo Berufskolleg has next-year plans";
    db::ResultSet fk;
    ASSERT_TRUE(bk.c.select(QStringLiteral("select ID, Kennung, BKIndexTyp, Bezeichnung from EigeneSchule_Fachklassen"),
                            fk));
    QList<TFachklasseEintrag> klassen;
    // section counts from 0 and includes both ends, so only the second and third part of the
    // identifier are kept: "A-B-C-D" would become "B-C".
    for (const QVariantList &r : fk.rows)
        klassen.append({r[0].toLongLong(), r[1].toString().section(u'-', 1, 2), r[2].toString(), r[3].toString()});
    TFrm_NSJ_BK nsj({{2, QStringLiteral("Aktiv")}, {8, QStringLiteral("Abschluss")}}, klassen);
    TNSJWerte w;
    w.Status = rs.rows[0][0].toInt();
    w.StatusNSJ = rs.rows[0][2].toInt();
    // A NULL would convert to 0 and look like a real ID, so the field keeps its default when there
    // is no class. The same holds for next year's class below.
    if (!rs.rows[0][1].isNull())
        w.Fachklasse_ID = rs.rows[0][1].toLongLong();
    if (!rs.rows[0][3].isNull())
        w.FachklasseNSJ_ID = rs.rows[0][3].toLongLong();
    // The values are set after the constructor has received the status and class lists from which
    // the dialog offers its choices.
    nsj.setWerte(w);
    speichern(nsj, "naechstesschuljahr.png");
}

} // namespace
