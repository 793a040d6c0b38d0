// The check grid and its writer on small school databases of both kinds: the proposal per
// student, the bulk edit, the consistency check, the year change written as one transaction
// (repeaters, leavers, the E3 rule, an existing target section, a refused insert), the class
// kind taken from the new class and the interactive form's differences.

#include "core/db/memtable.h"
#include "groups/abschnittswechselraster.h"
#include "groups/tests/gruppentrigger.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/termfixtures.h"
#include "masterdata/versetzer.h"

namespace {

using groups::TAbschnittswechselRaster;
using groups::TRasterModus;
using termfix::Form;

class RasterTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"SchuelerZuweisungen", "EigeneSchule_Faecher", "SchuelerListe_Inhalt"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        createKursPruefer()->Reset();
    }
    void TearDown() override { JahrgangTesterFreigeben(); }

    // Terms 2024/1, 2024/2, 2025/1; the school stands in 2024/`abschnitt`.
    void schule(Form form, const QString &krz, int abschnitt)
    {
        const int t1 = fx().term(2024, 1), t2 = fx().term(2024, 2), t3 = fx().term(2025, 1);
        fx().linkTerms();
        alt = abschnitt == 1 ? t1 : t2;
        neu = abschnitt == 1 ? t2 : t3;
        fx().ownSchool(krz, alt);
        jg = fx().gradeLevels(form);
    }
    void klasse(const QString &name, const QString &jahrgang, const QString &fklasse, bool imZiel = true)
    {
        kl[name] = fx().klasse(alt, {name, jg.value(jahrgang), fklasse});
        if (imZiel)
            zk[name] = fx().klasse(neu, {name, jg.value(jahrgang), fklasse});
    }
    int schueler(const QString &name, const QString &klasse, const QString &jahrgang, const QString &mark,
                 int besuchsjahre = 0)
    {
        const int id = fx().schueler(name, alt, klasse, jg.value(jahrgang));
        termfix::Builder::SectionDef s;
        s.schuelerId = id;
        s.sjaId = alt;
        s.klassenId = kl.value(klasse);
        s.jahrgangId = jg.value(jahrgang);
        s.versetzungKrz = mark;
        s.schulbesuchsjahre = besuchsjahre;
        abschnitt[id] = fx().section(s);
        return id;
    }
    std::unique_ptr<TAbschnittswechselRaster> raster(TTessilVersetzer &engine, TRasterModus modus)
    {
        auto r = std::make_unique<TAbschnittswechselRaster>(engine, modus);
        r->darfAendern = [](qint64, int) { return true; };
        r->trotzInkonsistenzFortfahren = [](const QStringList &) { return true; };
        return r;
    }
    // The grid row of a student as "mark/new class/new grade level".
    QString zeile(TAbschnittswechselRaster &r, int schuelerId)
    {
        db::MemTable &t = r.Raster();
        if (!t.locate(QStringLiteral("Schueler_ID"), schuelerId))
            return QStringLiteral("fehlt");
        return QStringLiteral("%1/%2/%3")
            .arg(t.fieldByName("VersetzungKrz")->asString(), t.fieldByName("KlasseNeu")->asString(),
                 t.fieldByName("JahrgangNeu")->asString());
    }
    int rowOf(TAbschnittswechselRaster &r, int schuelerId)
    {
        db::MemTable &t = r.Raster();
        return t.locate(QStringLiteral("Schueler_ID"), schuelerId) ? t.recNo() : 0;
    }
    QString wert(const QString &sql, const QVariantList &params)
    {
        return conn().scalar(sql, params).toString();
    }
    int anzahl(const QString &sql, const QVariantList &params = {}) { return fx().count(sql, params); }
    // Everything the writer may touch, to see that a failed run left nothing.
    QString stand()
    {
        QStringList teile;
        for (const char *sql :
             {"select count(*) from SchuelerLernabschnittsdaten", "select count(*) from SchuelerLD_PSFachBem",
              "select count(*) from SchuelerLeistungsdaten", "select count(*) from SchuelerListe_Inhalt",
              "select sum(Status) + sum(Schuljahresabschnitts_ID) from Schueler",
              "select count(*) from SchuelerLernabschnittsdaten where VersetzungKrz='A' or "
              "SemesterWertung='-'"})
            teile << conn().scalar(QString::fromLatin1(sql)).toString();
        return teile.join(QLatin1Char('/'));
    }
    int fach()
    {
        return fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                           {"FachKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "Sichtbar"},
                           {"D", "Deutsch", 1, 1, "+", "+"});
    }

    int alt = 0, neu = 0;
    QMap<QString, int> jg, kl, zk;
    QMap<int, int> abschnitt;
};

// A year change at a Gymnasium through the grid: promoted, repeater, leaver and a changed mark.
TEST_P(RasterTest, YearChangeWritesTheProposalAsOneChange)
{
    schule(Form::GY, QStringLiteral("GY"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    klasse("05x", "05", "");
    const int versetzt = schueler("Versetzt", "05a", "05", "V", 1);
    const int wiederholer = schueler("Wiederholer", "05a", "05", "N", 1);
    const int abgaenger = schueler("Abgaenger", "05x", "05", "V", 1);
    const int umgestellt = schueler("Umgestellt", "05a", "05", "V", 1);
    const int d = fach();
    for (int s : {versetzt, wiederholer})
        fx().insert(QStringLiteral("SchuelerLeistungsdaten"), {"Abschnitt_ID", "Fach_ID"}, {abschnitt[s], d});
    fx().insert(QStringLiteral("SchuelerListe_Inhalt"), {"Liste_ID", "Schueler_ID"}, {1, abgaenger});
    // The class kind comes from the new class, not from some other class of the term.
    ASSERT_TRUE(conn().execute("update Klassen set Klassenart=? where ID=?", {"GA", zk["05a"]}));
    ASSERT_TRUE(conn().execute("update Klassen set Klassenart=? where ID<>?", {"XX", zk["05a"]}));
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set OrgFormKrz=?", {"T"}));

    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.Bereit()) << engine.MessageText().toStdString();
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    r->Optionen.FaecherKopieren = true;
    r->Optionen.Entlassdatum = QDate(2025, 7, 1);
    ASSERT_TRUE(r->SchuelerdatenHolen());
    EXPECT_EQ(r->FCount, 4);
    EXPECT_EQ(zeile(*r, versetzt), "V/06a/06");
    EXPECT_EQ(zeile(*r, wiederholer), "N/05a/05");
    EXPECT_EQ(zeile(*r, abgaenger), "A//");
    EXPECT_EQ(zeile(*r, umgestellt), "V/06a/06");
    EXPECT_TRUE(r->KonsistenzPruefen().isEmpty());

    // The bulk edit's mark stays in the row and the class and grade level follow it.
    r->AusgewaehlteDatenAendern({rowOf(*r, umgestellt)}, {QStringLiteral("N"), 0, -1});
    EXPECT_EQ(zeile(*r, umgestellt), "N/05a/05");

    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(true)) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_TRUE(r->Fehlerzeilen().isEmpty()) << r->Fehlerzeilen().join('\n').toStdString();

    const QString neuerAbschnitt = QStringLiteral(
        "select %1 from SchuelerLernabschnittsdaten where Schueler_ID=? and Schuljahresabschnitts_ID=?");
    // Promoted: new class and grade level, one more school year, the class kind of the new class
    // and the organisation form of the row; its subject copied and a remark row.
    EXPECT_EQ(wert(neuerAbschnitt.arg("Klassen_ID"), {versetzt, neu}).toInt(), zk["06a"]);
    EXPECT_EQ(wert(neuerAbschnitt.arg("Jahrgang_ID"), {versetzt, neu}).toInt(), jg["06"]);
    EXPECT_EQ(wert(neuerAbschnitt.arg("Schulbesuchsjahre"), {versetzt, neu}), "2");
    EXPECT_EQ(wert(neuerAbschnitt.arg("Wiederholung"), {versetzt, neu}), "-");
    EXPECT_EQ(wert(neuerAbschnitt.arg("Klassenart"), {versetzt, neu}), "XX");
    EXPECT_EQ(wert(neuerAbschnitt.arg("OrgFormKrz"), {versetzt, neu}), "T");
    const int neuId = wert(neuerAbschnitt.arg("ID"), {versetzt, neu}).toInt();
    EXPECT_EQ(anzahl("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?", {neuId}), 1);
    EXPECT_EQ(anzahl("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?", {neuId}), 1);
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {versetzt}).toInt(), neu);
    // Repeater: "+", the old sections no longer count, no subjects.
    EXPECT_EQ(wert(neuerAbschnitt.arg("Wiederholung"), {wiederholer, neu}), "+");
    EXPECT_EQ(wert(neuerAbschnitt.arg("Klassenart"), {wiederholer, neu}), "GA");
    EXPECT_EQ(
        wert("select SemesterWertung from SchuelerLernabschnittsdaten where ID=?", {abschnitt[wiederholer]}),
        "-");
    const int wId = wert(neuerAbschnitt.arg("ID"), {wiederholer, neu}).toInt();
    EXPECT_EQ(anzahl("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?", {wId}), 0);
    // Leaver: "A" in the current section, status 8 with the leaving date, out of the saved lists.
    EXPECT_EQ(
        wert("select VersetzungKrz from SchuelerLernabschnittsdaten where ID=?", {abschnitt[abgaenger]}),
        "A");
    EXPECT_EQ(wert("select Status from Schueler where ID=?", {abgaenger}), "8");
    EXPECT_EQ(conn().scalar("select Entlassdatum from Schueler where ID=?", {abgaenger}).toDate(),
              QDate(2025, 7, 1));
    EXPECT_EQ(anzahl("select count(*) from SchuelerListe_Inhalt where Schueler_ID=?", {abgaenger}), 0);
    EXPECT_EQ(anzahl(neuerAbschnitt.arg("count(*)"), {abgaenger, neu}), 0);
    // The changed mark went back into the current section.
    EXPECT_EQ(
        wert("select VersetzungKrz from SchuelerLernabschnittsdaten where ID=?", {abschnitt[umgestellt]}),
        "N");
    EXPECT_EQ(wert(neuerAbschnitt.arg("Jahrgang_ID"), {umgestellt, neu}).toInt(), jg["05"]);

    // A second run updates what is there and adds nothing.
    const QString vorher = stand();
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(false));
    EXPECT_EQ(stand(), vorher);
}

// An existing target section is updated, not doubled, and gets no second remark row.
TEST_P(RasterTest, ExistingTargetSectionIsUpdated)
{
    schule(Form::GY, QStringLiteral("GY"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int s = schueler("Vorhanden", "05a", "05", "V", 1);
    termfix::Builder::SectionDef d;
    d.schuelerId = s;
    d.sjaId = neu;
    d.klassenId = zk["05a"];
    d.jahrgangId = jg["05"];
    const int vorhanden = fx().section(d);
    fx().insert(QStringLiteral("SchuelerLD_PSFachBem"), {"Abschnitt_ID"}, {vorhanden});

    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    ASSERT_TRUE(r->SchuelerdatenHolen());
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(false));
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=?",
                     {s, neu}),
              1);
    EXPECT_EQ(wert("select Klassen_ID from SchuelerLernabschnittsdaten where ID=?", {vorhanden}).toInt(),
              zk["06a"]);
    EXPECT_EQ(anzahl("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?", {vorhanden}), 1);
    // Without moving, the student stays in the old term.
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {s}).toInt(), alt);
}

// The E3 rule at a primary school: the school-visit years stay and the move sets EPJahre 3.
TEST_P(RasterTest, EntryPhaseThirdYearKeepsTheSchoolYears)
{
    schule(Form::G, QStringLiteral("G"), 2);
    klasse("E2a", "E2", "E2a");
    const int s = schueler("Eingang", "E2a", "E2", "BE", 2);
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    ASSERT_TRUE(r->SchuelerdatenHolen());
    EXPECT_EQ(zeile(*r, s), "BE/E2a/E3");
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(true)) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_EQ(wert("select Schulbesuchsjahre from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                   "Schuljahresabschnitts_ID=?",
                   {s, neu}),
              "2");
    EXPECT_EQ(wert("select EPJahre from Schueler where ID=?", {s}), "3");
}

// A refused insert takes the whole change back; the message names the row and the statement.
TEST_P(RasterTest, FailingStatementLeavesNothingOfTheChange)
{
    schule(Form::GY, QStringLiteral("GY"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    klasse("05x", "05", "");
    schueler("Erster", "05a", "05", "V");
    const int abg = schueler("Abgang", "05x", "05", "V");
    const int zweiter = schueler("Zweiter", "05a", "05", "V");
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    ASSERT_TRUE(r->SchuelerdatenHolen());
    const QString vorher = stand();
    {
        gruppenfix::TVerweigerung nein(conn(), QStringLiteral("SchuelerLernabschnittsdaten"),
                                       QStringLiteral("Schueler_ID"), zweiter);
        EXPECT_FALSE(r->AbschnittswechselDurchfuehren(true));
    }
    EXPECT_TRUE(r->Fehlgeschlagen());
    ASSERT_EQ(r->Fehlerzeilen().size(), 1);
    EXPECT_TRUE(r->Fehlerzeilen().first().startsWith("Zweiter, Test: "))
        << r->Fehlerzeilen().first().toStdString();
    EXPECT_TRUE(r->Fehlerzeilen().first().contains("insert into SchuelerLernabschnittsdaten"));
    EXPECT_EQ(stand(), vorher);
    EXPECT_EQ(wert("select Status from Schueler where ID=?", {abg}), "2");
    // The rerun starts clean.
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(true)) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_EQ(
        anzahl("select count(*) from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=?", {neu}),
        2);
}

// The compulsory-schooling updates belong to the change: a failure later in the run takes them back.
TEST_P(RasterTest, CompulsorySchoolingUpdatesRollBackWithTheChange)
{
    schule(Form::GY, QStringLiteral("GY"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    klasse("05x", "05", "");
    const int abg = schueler("Abgang", "05x", "05", "A");
    const int zweiter = schueler("Zweiter", "05a", "05", "V");
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set SchulpflichtErf='-'")));
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    QStringList laeufe;
    r->schulpflichtPruefen = [&](bool fuerAbgaenger, const QString &) {
        laeufe << QStringLiteral("%1:%2").arg(fuerAbgaenger ? "abgaenger" : "alle",
                                              conn().inTransaction() ? "in" : "aussen");
        EXPECT_TRUE(conn().execute(QStringLiteral("update Schueler set SchulpflichtErf='+' where ID=?"),
                                   {fuerAbgaenger ? abg : zweiter}));
    };
    ASSERT_TRUE(r->SchuelerdatenHolen());
    {
        gruppenfix::TVerweigerung nein(conn(), QStringLiteral("SchuelerLernabschnittsdaten"),
                                       QStringLiteral("Schueler_ID"), zweiter);
        EXPECT_FALSE(r->AbschnittswechselDurchfuehren(true));
    }
    EXPECT_EQ(laeufe, QStringList{QStringLiteral("abgaenger:in")});
    EXPECT_EQ(wert("select SchulpflichtErf from Schueler where ID=?", {abg}), "-");
    laeufe.clear();
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(true)) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_EQ(laeufe, (QStringList{QStringLiteral("abgaenger:in"), QStringLiteral("alle:in")}));
    EXPECT_EQ(wert("select SchulpflichtErf from Schueler where ID=?", {abg}), "+");
    EXPECT_EQ(wert("select SchulpflichtErf from Schueler where ID=?", {zweiter}), "+");
}

// Rows without a mark: declining writes nothing; a student the user may not change is not listed.
TEST_P(RasterTest, DeclinedConsistencyCheckAndRefusedStudents)
{
    schule(Form::GY, QStringLiteral("GY"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int s1 = schueler("Ohne", "05a", "05", "V");
    const int s2 = schueler("Gesperrt", "05a", "05", "V");
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    r->darfAendern = [s2](qint64 id, int) { return id != s2; };
    QStringList gefragt;
    r->trotzInkonsistenzFortfahren = [&gefragt](const QStringList &z) {
        gefragt = z;
        return false;
    };
    ASSERT_TRUE(r->SchuelerdatenHolen());
    EXPECT_EQ(r->Raster().recordCount(), 1);
    EXPECT_EQ(rowOf(*r, s2), 0);
    ASSERT_TRUE(r->Raster().locate("Schueler_ID", s1));
    ASSERT_TRUE(r->Raster().edit());
    r->Raster().fieldByName("VersetzungKrz")->clear();
    ASSERT_TRUE(r->Raster().post());
    const QString vorher = stand();
    EXPECT_FALSE(r->AbschnittswechselDurchfuehren(true));
    EXPECT_FALSE(r->Fehlgeschlagen());
    EXPECT_EQ(gefragt, QStringList{"Ohne, Test: Versetzungsvermerk fehlt"});
    EXPECT_EQ(stand(), vorher);
}

// The interactive form within the school year: no proposal, rows left empty are listed, a row
// filled in is written, moves its student and gets the follow-up class its new class names.
TEST_P(RasterTest, InteractiveTermChangeWithinTheYear)
{
    schule(Form::GY, QStringLiteral("GY"), 1);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int leer = schueler("Leer", "05a", "05", "");
    const int gefuellt = schueler("Gefuellt", "05a", "05", "");
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Interaktiv);
    r->Auswahl = {leer, gefuellt};
    ASSERT_TRUE(r->SchuelerdatenHolen());
    EXPECT_FALSE(r->FJahrNeu);
    EXPECT_EQ(zeile(*r, leer), "//");
    EXPECT_EQ(zeile(*r, gefuellt), "//");
    ASSERT_TRUE(r->Raster().locate("Schueler_ID", gefuellt));
    ASSERT_TRUE(r->Raster().edit());
    r->Raster().fieldByName("Klasseneu_ID")->setValue(zk["05a"]);
    r->Raster().fieldByName("Jahrgang_ID_Neu")->setValue(jg["05"]);
    r->NachBenutzerAenderung();
    ASSERT_TRUE(r->Raster().post());
    // The title-button copy: the first selected row's value into the others.
    r->SpalteKopieren(QStringLiteral("Klasseneu_ID"), {rowOf(*r, gefuellt), rowOf(*r, leer)});
    EXPECT_EQ(zeile(*r, leer), "/05a/");

    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(false)) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_EQ(
        r->Fehlerzeilen(),
        QStringList{"Leer, Test: Folgeklasse oder Folgejahrgang fehlt oder falscher Versetzungsvermerk"});
    EXPECT_EQ(wert("select Folgeklasse_ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                   "Schuljahresabschnitts_ID=?",
                   {gefuellt, neu})
                  .toInt(),
              zk["06a"]);
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {gefuellt}).toInt(), neu);
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {leer}).toInt(), alt);
}

// A whole school's selection is longer than an SQLite file takes bound values (999): the grid and
// the engine's selection still read and move exactly the selected students.
TEST_P(RasterTest, SelectionLongerThanTheBoundValueLimit)
{
    schule(Form::GY, QStringLiteral("GY"), 1);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int drin = schueler("Drin", "05a", "05", "");
    const int draussen = schueler("Draussen", "05a", "05", "");
    QList<qint64> lang{drin};
    QStringList text{QString::number(drin)};
    for (int i = 0; i < 1200; ++i) {
        lang << 500000 + i; // no such students
        text << QString::number(500000 + i);
    }
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    ASSERT_TRUE(engine.setSchuelerAuswahl_IDs(text.join(u',')));
    auto r = raster(engine, TRasterModus::Interaktiv);
    r->Auswahl = lang;
    ASSERT_TRUE(r->SchuelerdatenHolen()) << r->Fehlerzeilen().join('\n').toStdString();
    EXPECT_EQ(r->Raster().recordCount(), 1);
    EXPECT_TRUE(r->Raster().locate("Schueler_ID", drin));
    EXPECT_FALSE(r->Raster().locate("Schueler_ID", draussen));
}

// At a school whose course kinds follow the assignments: the copied subject takes the assigned
// kind, and without course data its teachers go as well (the ID columns too).
TEST_P(RasterTest, AssignedCourseKindDropsTheCourseTeachers)
{
    schule(Form::GY, QStringLiteral("H"), 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int s = schueler("Kurs", "05a", "05", "V");
    const int d = fach();
    const int lehrer = fx().lehrer(QStringLiteral("LEH"));
    fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                {"Abschnitt_ID", "Fach_ID", "Kursart", "Fachlehrer_ID"}, {abschnitt[s], d, "GK", lehrer});
    fx().insert(QStringLiteral("SchuelerZuweisungen"), {"Abschnitt_ID", "Fach_ID", "Kursart"},
                {abschnitt[s], d, "E"});
    TTessilVersetzer engine(&conn());
    ASSERT_TRUE(engine.NaechsteSchuljahresabschnittsID_Vorhanden());
    auto r = raster(engine, TRasterModus::Assistent);
    r->FJahrNeu = true;
    ASSERT_TRUE(r->SchuelerdatenHolen());
    EXPECT_TRUE(r->KursartOptionMoeglich());
    r->Optionen.FaecherKopieren = true;
    r->Optionen.KursartNichtUebernehmen = true;
    ASSERT_TRUE(r->AbschnittswechselDurchfuehren(true)) << r->Fehlerzeilen().join('\n').toStdString();
    const int neuId = wert("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "Schuljahresabschnitts_ID=?",
                           {s, neu})
                          .toInt();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        "select Kursart, Fachlehrer_ID from SchuelerLeistungsdaten where Abschnitt_ID=?", rs, {neuId}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), "E");
    EXPECT_TRUE(rs.rows.at(0).at(1).isNull());
}

INSTANTIATE_TEST_SUITE_P(Backends, RasterTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
