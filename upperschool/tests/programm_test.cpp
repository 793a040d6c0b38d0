// tessil-upperschool over a school database, and the driver's message list in the window.

#include <QProcess>
#include <functional>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/meldungsanzeige.h"
#include "upperschool/tests/gymnasiumdaten.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// TESSIL_BINARY_DIR has to be a string literal defined by the build, since the compiler joins it
// with the path behind it. The tests that start the program therefore need it built under that
// directory first.
QString tessilUpperschool()
{
    return QStringLiteral(TESSIL_BINARY_DIR "/upperschool/tessil-upperschool");
}

} // namespace

// Runs the real program as a child process over a database file filled here, and judges it by exit
// code and printed text alone. Adler is the student without errors; Biber, created with true, is
// the one the program must report for missing German courses.
TEST(TessilUpperschool, BelegungDerOberstufe)
{
    Schuldatenbank db;
    QString grund;
    ASSERT_TRUE(db.anlegen(false, &grund)) << qPrintable(grund);
    db.schule(QStringLiteral("GY"));
    gymnasiumFaecher(db);
    gymnasiumSchueler(db, 10, QStringLiteral("Adler"));
    gymnasiumSchueler(db, 11, QStringLiteral("Biber"), true);
    // Student 12 is in the current term but under APO-SI, so the run without IDs has to leave him
    // out. The size check of 2 further down fails if he shows up as a third block.
    db.sql("insert into Schueler (ID, Name, Vorname, Schuljahresabschnitts_ID) values (12, 'Unterstufe', "
           "'U', 2)");
    db.sql(
        "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, PruefOrdnung, "
        "WechselNr) values (122, 12, 2, 'APO-SI', 0)");
    // The child process opens the same SQLite file by its path, so this process gives up its
    // connection first. From here on db serves only for datei() and for keeping the temporary
    // directory alive.
    db.con.close();
    // The directory is deleted with this object, so it has to stay in scope until the last of the
    // three runs has ended.
    QTemporaryDir kataloge;
    ASSERT_TRUE(katalogeSchreiben(kataloge.path()));

    QProcess p;
    p.start(tessilUpperschool(), {QStringLiteral("belegung"), QStringLiteral("--db"), db.datei(),
                         QStringLiteral("--kataloge"), kataloge.path()});
    // The wait ends after 60 seconds at the latest. It returns false on a timeout and also when
    // the program could not be started, and the test then stops instead of checking empty output.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromUtf8(p.readAllStandardError()));
    // Students are separated by a blank line, so each part is one student's block. The fatal size
    // check after the split protects the accesses to teile[0] and teile[1].
    const QStringList teile = out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(teile.size(), 2) << qPrintable(out);
    EXPECT_TRUE(teile[0].startsWith(QStringLiteral("Adler, Test (ID 10)")));
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Keine Belegungsfehler")));
    // The two leading spaces belong to the expected text: message lines are indented below the
    // student's heading, in the form code, kind in brackets, text.
    EXPECT_TRUE(teile[0].contains(QStringLiteral("  NW_FS_13 [I] Es liegt ein naturwissenschaftlicher")));
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Fächerlisten: W1_1=D W1_2=E;F")));
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Anrechenbare Kurse: 40")));
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Ergebnis: zulässig")));
    EXPECT_TRUE(teile[1].startsWith(QStringLiteral("Biber, Test (ID 11)")));
    EXPECT_TRUE(
        teile[1].contains(QStringLiteral("  D_10 [B] Deutsch muss von EF.1 bis Q2.2 belegt werden.")));
    // The line break inside the expected text pins the order: the German error comes directly
    // below its heading. The check on D_10 before it covers the separate line with code and kind.
    EXPECT_TRUE(teile[1].contains(QStringLiteral("Belegungsfehler:\n  Deutsch muss")));
    EXPECT_TRUE(teile[1].contains(QStringLiteral("Ergebnis: nicht zulässig")));

    // Given IDs only; a wrong argument is refused with a German message.
    p.start(tessilUpperschool(), {QStringLiteral("belegung"), QStringLiteral("--db"), db.datei(),
                         QStringLiteral("--kataloge"), kataloge.path(), QStringLiteral("11")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The heading of each student holds "(ID " once, as in "Biber, Test (ID 11)", so a count of 1
    // means that Adler was left out when only 11 was given.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("(ID ")), 1);
    p.start(tessilUpperschool(), {QStringLiteral("belegung"), QStringLiteral("--db"), db.datei(),
                         QStringLiteral("--kataloge"), kataloge.path(), QStringLiteral("elf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("keine Schüler-ID")));
}

// Drives the engine inside the test process, so that the list window can be inspected while it is
// open. The answerer takes a copy of its lines and title, and the checks run on these copies after
// everything has been taken down.
TEST(AbiturMeldungsanzeige, ZeigtDieMeldungslisteImFenster)
{
    Schuldatenbank db;
    QString grund;
    ASSERT_TRUE(db.anlegen(false, &grund)) << qPrintable(grund);
    db.schule(QStringLiteral("GY"));
    gymnasiumFaecher(db);
    gymnasiumSchueler(db, 11, QStringLiteral("Biber"), true);
    QMap<QString, QString> gruppen;
    for (const auto &[stat, gruppe] : fachgruppenDerTests())
        gruppen.insert(stat, gruppe);

    QStringList zeilen;
    QString titel;
    // Stands in for the user: it is called when a dialog would run modally, and its return value
    // ends that dialog. It writes to zeilen and titel by reference, so it has to be replaced
    // before these locals go out of scope.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // Other dialogs fail the cast and are answered too, but leave the captured lines
        // untouched.
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            zeilen = w->lines();
            titel = w->windowTitle();
        }
        return 1;
    });
    AbiturMeldungsanzeigeEinrichten();
    createFarelMessenger();
    // The engine works on db.con by pointer, so AbiturFreigeben() has to run while db still
    // exists.
    TAbitur *a = AbiturErzeugen(&db.con, QStringLiteral("GY"), 45, gruppen);
    a->setSchueler_ID(11);
    // Biber's missing German courses make the marking fail, and that failure is what brings up the
    // list checked below.
    EXPECT_FALSE(a->KurseMarkieren());
    AbiturMeldungsanzeigeEntfernen();
    ui::setModalAnswerer({});
    AbiturFreigeben();
    destroyFarelMessenger();

    EXPECT_EQ(titel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    ASSERT_GE(zeilen.size(), 9);
    // The notice fills entries 0 to 3 and comes before anything about the student. mid() returns a
    // shorter list when there are too few lines, so a mismatch is reported as a failed comparison.
    EXPECT_EQ(zeilen.mid(0, 4),
              (QStringList{"Wichtiger Hinweis:",
                           "Über die Gesamtqualifikation und damit über die Abiturzulassung entscheidet",
                           "ausschließlich der zentrale Abiturausschuss (ZAA).",
                           "Dieses Programm liefert nur einen Vorschlag für die Beratung des ZAA."}));
    // Entries 4 to 7 are a blank line, the name, a rule of 72 equals signs and the exam
    // regulation.
    EXPECT_EQ(zeilen.mid(4, 4), (QStringList{"", "Biber, Test", QString(72, QLatin1Char('=')),
                                             "Prüfungsordnung: APO-GOSt(C)10/G9"}));
    EXPECT_EQ(zeilen.at(8), QStringLiteral("Belegungsfehler:"));
    EXPECT_EQ(zeilen.at(9), QStringLiteral("Deutsch muss von EF.1 bis Q2.2 belegt werden."));
}

// Biber of a Gymnasium with exam points entered by the statement; one run of the engine whose
// questions take the answer, each a confirmation with Yes and No. The questions asked.
static QStringList mitRueckfrage(Schuldatenbank &db, const char *punkte, int antwort,
                                 const std::function<void(TAbitur &)> &lauf)
{
    QString grund;
    // A fatal ASSERT needs a function returning void, and this one returns the questions. A failed
    // setup is therefore recorded, and the run goes on.
    EXPECT_TRUE(db.anlegen(false, &grund)) << qPrintable(grund);
    db.schule(QStringLiteral("GY"));
    gymnasiumFaecher(db);
    gymnasiumSchueler(db, 11, QStringLiteral("Biber"));
    // Runs after the student has been created, because an update would find no rows before that.
    db.sql(punkte);
    QStringList fragen;
    // Replaces the message box: it records the text, checks that it is a Yes/No confirmation and
    // returns the chosen button as the user's answer. It holds references to fragen and antwort,
    // so it must be removed before this function returns.
    util::SetMessageDialogHandler([&](const QString &text, int typ, int knoepfe, int) {
        fragen << text;
        EXPECT_EQ(typ, util::mtConfirmation);
        EXPECT_EQ(knoepfe, util::mbYesNo);
        return antwort;
    });
    // Any modal dialog of the run is answered at once, so the test never waits for a user.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return 1; });
    AbiturMeldungsanzeigeEinrichten();
    TAbitur *a = AbiturErzeugen(&db.con, QStringLiteral("GY"), 45, {});
    a->setSchueler_ID(11);
    a->setBelegungSFehlerIgnorieren(true);
    lauf(*a);
    AbiturMeldungsanzeigeEntfernen();
    ui::setModalAnswerer({});
    util::SetMessageDialogHandler({});
    AbiturFreigeben();
    return fragen;
}

TEST(AbiturMeldungsanzeige, RueckfrageUeberDasMeldungsfenster)
{
    Schuldatenbank db;
    // The statement puts 12 points on every exam row of the student, yet only one question may
    // come, since it concerns the student and not the single subject.
    const QStringList fragen = mitRueckfrage(
        db, "update SchuelerAbiFaecher set AbiPruefErgebnis=12 where Schueler_ID=11", util::mrYes,
        [](TAbitur &a) { a.KurseMarkieren(); }); // "Ja" deletes the results with the new marking
    EXPECT_EQ(db.wert("select count(*) from SchuelerAbiFaecher where AbiPruefErgebnis=12").toInt(), 0);
    ASSERT_EQ(fragen.size(), 1);
    EXPECT_TRUE(fragen.first().startsWith(QStringLiteral("Für Biber, Test sind bereits Ergebnisse")));
}

// Marking and the admission after it are one action for the user: the question whether entered
// results go comes once, and its answer holds for both.
TEST(AbiturMeldungsanzeige, MarkierungMitZulassungFragtEinmal)
{
    struct Fall
    {
        int antwort;
        int behalten; // rows that keep their exam points afterwards
    } faelle[] = {{util::mrNo, 1}, {util::mrYes, 0}};
    // Each case gets a fresh database, because the answer Yes deletes the very points that the
    // other case counts.
    for (const Fall &c : faelle) {
        SCOPED_TRACE(c.antwort);
        Schuldatenbank db;
        bool markiert = false;
        // Only the row with AbiFach '1' gets 12 points, so the count afterwards is 1 when the
        // answer was No and 0 when it was Yes.
        const QStringList fragen = mitRueckfrage(
            db, "update SchuelerAbiFaecher set AbiPruefErgebnis=12 where Schueler_ID=11 and AbiFach='1'",
            c.antwort, [&markiert](TAbitur &a) { markiert = a.KurseMarkierenUndZulassungPruefen(false); });
        EXPECT_TRUE(markiert);
        EXPECT_EQ(fragen.size(), 1) << fragen.join(u'|').toStdString();
        EXPECT_EQ(db.wert("select count(*) from SchuelerAbiFaecher where AbiPruefErgebnis=12").toInt(),
                  c.behalten);
        // Shows that the admission step ran after the marking. Its outcome doesn't matter here;
        // only a null fails.
        EXPECT_FALSE(db.wert("select Zugelassen from SchuelerAbitur where Schueler_ID=11").isNull());
    }
}

TEST(TessilUpperschool, BelegungAmWeiterbildungskolleg)
{
    Schuldatenbank db;
    QString grund;
    ASSERT_TRUE(db.anlegen(false, &grund)) << qPrintable(grund);
    db.schule(QStringLiteral("WB"), 45);
    int fid = 0;
    // The IDs follow the list order: D=1, E=2, F=3, M=4, GW=5, BI=6, PH=7, KU=8. The abiFach()
    // calls below use these numbers directly, so reordering the list would change the students'
    // subjects. IDs 2 and 3 are marked as languages.
    for (const char *k : {"D", "E", "F", "M", "GW", "BI", "PH", "KU"}) {
        ++fid;
        db.fach(fid, QString::fromLatin1(k), QString::fromLatin1(k), fid == 2 || fid == 3);
    }
    for (const auto &[id, name, ohneDeutsch] :
         {std::tuple{50, "Kolleg", false}, std::tuple{51, "Lücke", true}}) {
        db.schueler(id, QString::fromUtf8(name), QStringLiteral("APO-WBK10-KL"));
        db.sql("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, ReihenfolgeNr) "
               "values "
               "(?, ?, 'E', '05', '1'), (?, ?, 'F', '11', 'N')",
               {id * 10, id, id * 10 + 1, id});
        // The only difference between the two students apart from ID and name. The final "-"
        // becomes NULL in P13_2, so Lücke has no German course in the last term and must get D_10.
        db.abiFach(id, 1, "LK", ohneDeutsch ? "10 10 10 10 10 -" : "10 10 10 10 10 10", "S S S S S S", "1");
        db.abiFach(id, 2, "LK", "10 10 10 10 10 10", "S S S S S S", "2");
        const int f = db.abiFach(id, 3, "GK", "10 10 10 10 10 10", "S S S S S S");
        db.abiFach(id, 4, "GK", "10 10 10 10 10 10", "S S S S S S", "3");
        const int gw = db.abiFach(id, 5, "GK", "10 10 10 10 10 10", "S S S S S M", "4");
        const int bi = db.abiFach(id, 6, "GK", "10 10 10 10 - -", "M M M M - -");
        const int ph = db.abiFach(id, 7, "GK", "10 10 10 10 10 10", "M M M M M M");
        const int ku = db.abiFach(id, 8, "GK", "10 10 10 10 10 10", "M M M M M M");
        // abiFach() doesn't fill the W columns, so they are set afterwards through the row IDs it
        // returned.
        db.sql("update SchuelerAbiFaecher set W12_1=4, W12_2=4, W13_1=4, W13_2=4 where ID in (?, ?, ?, ?)",
               {f, gw, ph, ku});
        // BI ends after 12_2, so the two W13 columns stay unset.
        db.sql("update SchuelerAbiFaecher set W12_1=3, W12_2=3 where ID=?", {bi});
    }
    db.con.close();
    QTemporaryDir kataloge;
    ASSERT_TRUE(katalogeSchreiben(kataloge.path()));
    QProcess p;
    p.start(tessilUpperschool(), {QStringLiteral("belegung"), QStringLiteral("--db"), db.datei(),
                         QStringLiteral("--kataloge"), kataloge.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList teile = out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(teile.size(), 2) << qPrintable(out);
    EXPECT_TRUE(teile[0].startsWith(QStringLiteral("Kolleg, Test (ID 50)")));
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Keine Belegungsfehler"))) << qPrintable(teile[0]);
    // 30 matches the courses entered for 12_1 to 13_2: seven subjects with four terms each and BI
    // with two, 28 + 2.
    EXPECT_TRUE(teile[0].contains(QStringLiteral("Anrechenbare Kurse: 30")));
    EXPECT_TRUE(teile[1].startsWith(QStringLiteral("Lücke, Test (ID 51)")));
    EXPECT_TRUE(
        teile[1].contains(QStringLiteral("  D_10 [B] Deutsch muss von EF.1 bis Q2.2 belegt werden.")));
    EXPECT_TRUE(teile[1].contains(QStringLiteral("Ergebnis: nicht zulässig")));
}
