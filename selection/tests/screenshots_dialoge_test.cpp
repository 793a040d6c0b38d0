// Renders the record dialogs on the demo Gymnasium into the folder named by
// TESSIL_RECORD_DIALOG_SCREENSHOTS.

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "selection/frmtessileditorneu.h"
#include "selection/klassenauswahl.h"
#include "selection/zeugnisbem.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Runs one SELECT on c and returns the query on the heap, so that the raw pointers later taken
// with get() stay valid while the unique_ptr lives. A statement that can't be opened is a
// non-fatal expectation: the test output shows the error text, but the caller still receives the
// query object and goes on.
std::unique_ptr<db::Query> abfrage(db::Connection &c, const char *sql)
{
    auto q = std::make_unique<db::Query>(&c);
    q->setSql(QString::fromUtf8(sql));
    EXPECT_TRUE(q->open()) << q->lastError().toStdString();
    return q;
}

TEST(Screenshots, RecordDialogsOnTheDemoGymnasium)
{
    const QString ordner = qEnvironmentVariable("TESSIL_RECORD_DIALOG_SCREENSHOTS");
    // The test skips here, before a folder or a database has been created.
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_RECORD_DIALOG_SCREENSHOTS to a folder to render the dialogs";
    QDir().mkpath(ordner);
    // Declared before the connection, so the connection is destroyed first and the folder with its
    // SQLite file only afterwards.
    QTemporaryDir dir;
    db::Connection c;
    QString fehler;
    ovrak::DemoOptions options;
    options.students = 120;
    options.schoolYear = 2025;
    options.section = 2;
    // The && keeps the demo data from being written when creating the school has failed, so fehler
    // still holds the message of the step that went wrong.
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("demo.sqlite")), &fehler) &&
                ::test::writeDemoSchool(c, options, ::test::demoAccounts(), &fehler))
        << fehler.toStdString();

    // The join puts the group's Bezeichnung and Farbe on each phrase row. As an inner join it
    // drops a phrase whose FloskelGruppe has no row in Floskelgruppen.
    auto floskeln = abfrage(c, "select F.*, FG.Bezeichnung, FG.Farbe from Floskeln F, Floskelgruppen FG "
                               "where FG.Kuerzel=F.FloskelGruppe order by F.Kuerzel");
    auto gruppen = abfrage(c, "select * from Floskelgruppen order by Kuerzel");
    auto faecher = abfrage(c, "select * from EigeneSchule_Faecher order by FachKrz");
    auto jahrgaenge = abfrage(c, "select * from EigeneSchule_Jahrgaenge order by Sortierung");
    auto schuelerin = abfrage(c, "select Name, Vorname, Geschlecht from Schueler where Geschlecht=4 and "
                                 "Status=2 order by ID");
    // Has to be fatal: the lambda below reads name fields from the current row of this query, and
    // nothing moves it, so all the editors show the same student.
    ASSERT_FALSE(schuelerin->isEmpty());

    // Builds a new editor for each picture. Data sources, context, limit and text are set first,
    // then Vorbereiten() works on them, then the window is shown and grabbed. The editor receives
    // raw pointers to queries that outlive it, since it is destroyed at the end of each call.
    const auto editor = [&](const QString &datei, const QString &obergruppe, const QString &fach,
                            const QString &text, bool gesperrt) {
        TFrm_TessilEditorNeu e;
        e.setWindowTitle(schuelerin->fieldByName(QStringLiteral("Vorname"))->asString() + QLatin1Char(' ') +
                         schuelerin->fieldByName(QStringLiteral("Name"))->asString() +
                         QStringLiteral(": Zeugnisbemerkung"));
        e.DatenquelleFloskeln = floskeln.get();
        e.DatenquelleFloskelGruppe = gruppen.get();
        e.DatenquelleFaecher = faecher.get();
        e.DatenquelleJahrgaenge = jahrgaenge.get();
        e.FloskelObergruppe = obergruppe;
        e.Fach = fach;
        e.Jahrgang = obergruppe == QLatin1String("FACH") ? QStringLiteral("05") : QStringLiteral("07");
        e.MaxZeichen = 120;
        e.Gesperrt = gesperrt;
        e.SchuelerName = schuelerin->fieldByName(QStringLiteral("Name"))->asString();
        e.SchuelerVorName = schuelerin->fieldByName(QStringLiteral("Vorname"))->asString();
        e.SchuelerGeschlecht = QStringLiteral("4");
        e.setzeText(text);
        e.Vorbereiten();
        e.show();
        // Row 0 exists only if the phrase grid is not empty, and a locked editor is pictured
        // without taking over a phrase.
        if (!gesperrt && e.FloskelGitter()->rowCount() > 0) {
            e.Memo()->moveCursor(QTextCursor::End);
            e.FloskelUebernehmen(0);
        }
        EXPECT_TRUE(e.grab().save(ordner + QLatin1Char('/') + datei));
    };
    // The three calls vary the input: a text with $Vorname$ and an &still%aufmerksam& choice, an
    // empty text for subject D, and a locked editor with plain text.
    editor(QStringLiteral("bemerkungseditor-zeugnis.png"), QStringLiteral("ZB"), QString(),
           QStringLiteral("$Vorname$ hat regelmäßig am Unterricht teilgenommen. $Vorname$ arbeitet "
                          "&still%aufmerksam& mit."),
           false);
    editor(QStringLiteral("bemerkungseditor-fach.png"), QStringLiteral("FACH"), QStringLiteral("D"),
           QString(), false);
    editor(QStringLiteral("bemerkungseditor-gesperrt.png"), QStringLiteral("ASV"), QString(),
           QStringLiteral("Sie arbeitet stets zuverlässig."), true);

    // Year 2025 and section 2 have to match the options given to writeDemoSchool, or the list
    // stays empty and the assertion below ends the test.
    auto klassen = abfrage(c, "select K.ID, K.Klasse from Klassen K, Schuljahresabschnitte A where "
                              "A.ID=K.Schuljahresabschnitts_ID and A.Jahr=2025 and A.Abschnitt=2 "
                              "order by K.Klasse");
    QList<TKlassenEintrag> liste;
    for (klassen->first(); !klassen->eof(); klassen->next())
        liste.append({klassen->fieldByName(QStringLiteral("ID"))->asLargeInt(),
                      klassen->fieldByName(QStringLiteral("Klasse"))->asString()});
    ASSERT_FALSE(liste.isEmpty());
    // The first pass leaves the title untouched and has no check boxes, the second sets a title
    // and switches them on. Each pass uses a new dialog and its own file name.
    for (const bool mit : {false, true}) {
        TFrm_KlassenAuswahl k;
        if (mit)
            k.setTitel(QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler wechselt"));
        k.setKlassen(liste);
        k.setMitCheckboxen(mit);
        k.KlassenListe()->setCurrentRow(1);
        k.show();
        EXPECT_TRUE(k.grab().save(ordner + (mit ? QStringLiteral("/klassenauswahl-wechsel.png")
                                                : QStringLiteral("/klassenauswahl.png"))));
    }
    // the certificate remarks of one section of a demo student
    auto abschnitte = abfrage(c, "select * from SchuelerLernabschnittsdaten where WechselNr=0 order by ID");
    ASSERT_FALSE(abschnitte->isEmpty());
    // The id is taken out once and used as key in the three statements below, so the remark and
    // the subject remarks belong to the same section.
    const QVariant abschnitt = abschnitte->fieldByName(QStringLiteral("ID"))->value();
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ZeugnisBem=? WHERE ID=?"),
                  {QStringLiteral("Sie hat im Schulsanitätsdienst mitgewirkt.\r\nVersetzt."), abschnitt}));
    // Rows the demo school may already have for this section are removed first, so the row
    // inserted next is its only one.
    ASSERT_TRUE(
        c.execute(QStringLiteral("DELETE FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"), {abschnitt}));
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV, AUE) VALUES "
                                 "(?, ?, ?, ?)"),
                  {900001, abschnitt, QStringLiteral("Sie arbeitet zuverlässig und hilfsbereit mit."),
                   QStringLiteral("Mitglied der Schülervertretung")}));
    TFrm_ZeugnisBem z;
    // The name comes from a callback with a fixed result, so the name it supplies doesn't depend
    // on which student owns the section.
    z.NachVorname = [] { return QStringLiteral("Berg, Anna"); };
    z.show();
    z.Verbinden(&c, abschnitte.get());
    EXPECT_TRUE(z.grab().save(ordner + QStringLiteral("/zeugnisbem.png")));

    TFrm_WeitereAdressAngabe w;
    w.setWindowTitle(QStringLiteral("Berg, Anna"));
    w.setZusatzAngabe(QStringLiteral("Hinterhaus, 2. Etage"));
    w.show();
    EXPECT_TRUE(w.grab().save(ordner + QStringLiteral("/weitereadressangabe.png")));
}

} // namespace
