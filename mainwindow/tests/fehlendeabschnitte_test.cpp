// "Fehlende Abschnittsdaten anlegen" from the signed-in main window: the wait window with its own
// text while the run works, then the message, and the student's section of the current term is
// there again; a student whose section cannot be made is named instead of "nothing found".

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/messagelist.h"
#include "ui/waitwindow.h"

using namespace sessiontest;

namespace {

// The gap is made by hand in the database, the action is run as the menu would run it, and a timer
// watches for the wait window meanwhile, since that window is gone again when the action returns.
TEST(FehlendeAbschnitte, WaitWindowMessageAndTheNewSection)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    // one active student's section of the current term becomes a second one of the term
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // The common tail of two queries: the one that picks the student and the one that counts at
    // the end. It ends inside the where clause, so further conditions are appended with a leading
    // "and".
    const QString imTerm = QStringLiteral(
        "from SchuelerLernabschnittsdaten A, Schueler S, EigeneSchule E where A.Schueler_ID=S.ID and "
        "S.Status=2 and S.Geloescht='-' and S.Gesperrt='-' and S.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID "
        "and A.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID");
    // An aggregate without matching rows still returns one row holding NULL, so isValid() alone
    // would not notice that no student was found.
    const QVariant schueler = c.scalar(QStringLiteral("select min(S.ID) ") + imTerm + QStringLiteral(" and A.WechselNr=0"));
    ASSERT_TRUE(schueler.isValid() && !schueler.isNull());
    // The row is renumbered, not deleted. The student keeps a section of the term but has none
    // with WechselNr 0, which is the gap the run has to fill.
    ASSERT_TRUE(c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set WechselNr=1 where Schueler_ID=? and "
                                         "Schuljahresabschnitts_ID=(select Schuljahresabschnitts_ID from EigeneSchule)"),
                          {schueler}));

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TAktionsTabelle *t = anmeldung.fenster().Aktionen();
    ASSERT_NE(t, nullptr);
    QAction *a = t->Aktion(QStringLiteral("Act_Extras_AbschnittData_Create"));
    ASSERT_NE(a, nullptr);
    // the run lets events through after each student: the wait window is seen there
    QString warten;
    QTimer blick;
    // Only the first text is kept, because later ticks find warten already filled. The window may
    // be missing or hidden at a tick, so both are tested before its label is read.
    QObject::connect(&blick, &QTimer::timeout, [&] {
        if (TfmWait *w = ui::waitWindow(); w && w->isVisible() && warten.isEmpty())
            warten = w->Label1->text();
    });
    // With an interval of 0 the timer fires whenever events are processed, so it gets its turn
    // even in the short pauses between two students.
    blick.start(0);
    // Messages from the sign-in are dropped, so that the check below sees only those of the run.
    anmeldung.meldungen.clear();
    t->Ausfuehren(a);
    blick.stop();
    EXPECT_EQ(warten, QStringLiteral("Fehlende Abschnitte anlegen"));
    EXPECT_EQ(ui::waitWindow(), nullptr) << "closed before the message";
    EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Fehlende Abschnittsdaten angelegt")))
        << anmeldung.meldungen.join(u'|').toStdString();
    // Exactly one: 0 would mean nothing was made, 2 a duplicate. The renumbered row has WechselNr
    // 1 and does not count.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) ") + imTerm + QStringLiteral(" and A.WechselNr=0 and S.ID=?"),
                       {schueler})
                  .toInt(),
              1);
}

// Two students get the same gap and a trigger blocks the repair of one. This shows that the other
// is still completed and that the outcome appears in a message list.
TEST(FehlendeAbschnitte, AStudentThatFailsIsNamed)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet zwei;
    // Sorted by ID, so that row 0 is the student that succeeds and row 1 the one that fails.
    // Column 1 holds the name looked for in the list later.
    ASSERT_TRUE(c.select(QStringLiteral("select S.ID, S.Name from Schueler S, EigeneSchule E where S.Status=2 and "
                                        "S.Geloescht='-' and S.Gesperrt='-' and "
                                        "S.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID order by S.ID"),
                         zwei));
    ASSERT_GE(zwei.rows.size(), 2);
    const QVariant gut = zwei.rows.at(0).at(0), schlecht = zwei.rows.at(1).at(0);
    for (const QVariant &s : {gut, schlecht})
        ASSERT_TRUE(c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set WechselNr=1 where Schueler_ID=? "
                                             "and Schuljahresabschnitts_ID=(select Schuljahresabschnitts_ID from "
                                             "EigeneSchule)"),
                              {s}));
    // the database refuses the second student's new section
    ASSERT_TRUE(c.execute(QStringLiteral("create trigger abschnitt_verweigert before insert on "
                                         "SchuelerLernabschnittsdaten for each row begin if NEW.Schueler_ID=%1 "
                                         "and NEW.WechselNr=0 then signal sqlstate '45000' set message_text='verweigert'; "
                                         "end if; end")
                                         .arg(schlecht.toLongLong())))
        << c.lastErrorText().toStdString();

    DemoAnmeldung anmeldung(demo);
    QStringList liste;
    QString titel;
    // Title and lines are copied while the dialog exists, then it is accepted. For every other
    // dialog nullopt means that no answer is given here.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *l = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            titel = l->windowTitle();
            liste = l->lines();
            return int(QDialog::Accepted);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TAktionsTabelle *t = anmeldung.fenster().Aktionen();
    anmeldung.meldungen.clear();
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_Extras_AbschnittData_Create")));
    EXPECT_FALSE(anmeldung.meldungen.contains(QStringLiteral("Keine fehlenden Abschnittsdaten gefunden")));
    EXPECT_EQ(titel, QStringLiteral("Fehlende Abschnittsdaten anlegen"));
    // One line for the success and one for the student that failed, in this order.
    ASSERT_EQ(liste.size(), 2) << liste.join(u'|').toStdString();
    EXPECT_EQ(liste.at(0), QStringLiteral("Fehlende Abschnittsdaten angelegt"));
    EXPECT_TRUE(liste.at(1).startsWith(zwei.rows.at(1).at(1).toString())) << liste.at(1).toStdString();
    const QString zaehlen = QStringLiteral(
        "select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and WechselNr=0 and "
        "Schuljahresabschnitts_ID=(select Schuljahresabschnitts_ID from EigeneSchule)");
    // The refused insert must not take the other student's new section with it, so the counts are
    // 1 and 0.
    EXPECT_EQ(c.scalar(zaehlen, {gut}).toInt(), 1);
    EXPECT_EQ(c.scalar(zaehlen, {schlecht}).toInt(), 0);
}

} // namespace
