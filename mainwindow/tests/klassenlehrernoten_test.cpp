// The class teacher's grade entry as the program offers it, signed in on a demo school over
// HTTPS: the own class in the student list, "Noten, Zeugnisvorbereitung" → "Noten, Mahnungen und
// Fehlstunden eingeben", a grade and absences entered and saved; the rows shown are the own
// class's only, and the database holds what was entered.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/nmfdaten.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppeninhalt.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "students/abschnittwaehlendialog.h"

using namespace sessiontest;
using namespace mainwindow;

namespace {

// The dialogs are worked through inside a hook while the button's click is still running. The hook
// leaves its findings in locals, which are checked after the click has returned.
TEST(KlassenlehrerNoten, GradeGridOfTheOwnClassSaves)
{
    DemoSitzung demo;
    // The account is set before the school is built and the session started, as both take it from
    // this object.
    demo.login = QStringLiteral("Klassenlehrer");
    demo.istAdmin = false;
    QString error;
    ovrak::DemoOptions options;
    options.students = 200;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // the class the account leads in the current term
    db::ResultSet rs;
    // Follows the login name to its credentials, user, teacher and class, limited to the school's
    // current term. Ordering by ID makes the first row a stable choice if the account leads
    // several classes.
    ASSERT_TRUE(
        c.select(QStringLiteral("SELECT K.ID, K.Klasse FROM Klassen K, KlassenLehrer KL, Benutzer B, "
                                "Credentials C, EigeneSchule E WHERE KL.Klassen_ID=K.ID AND "
                                "KL.Lehrer_ID=B.Lehrer_ID AND B.CredentialID=C.ID AND "
                                "C.Benutzername=? AND "
                                "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID ORDER BY K.ID"),
                 rs, {demo.login}));
    ASSERT_FALSE(rs.rows.isEmpty()) << "the class-teacher account leads no class";
    const QString klasse = rs.rows.first().at(1).toString();
    // the grades of the class may be entered
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Klassen SET NotenGesperrt='-' WHERE ID=?"),
                          {rs.rows.first().at(0)}));

    DemoAnmeldung anmeldung(demo);
    QStringList klassen;
    qint64 leistung = 0;
    QString note;
    bool gespeichert = false;
    int zeilen = 0;
    // Plays the user in the dialogs this test knows. For every other dialog it returns nullopt,
    // meaning that it has no answer of its own.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog))
            return int(QDialog::Accepted); // the current term
        auto *nmf = qobject_cast<groups::TFrm_GruppenNMF *>(r.dialog);
        if (!nmf)
            return std::nullopt;
        EXPECT_TRUE(nmf->DatenLaden());
        db::MemTable &t = nmf->Daten().mtblNMF();
        zeilen = t.recordCount();
        for (bool ok = t.first(); ok && !t.eof(); ok = t.next())
            klassen << t.fieldByName(QStringLiteral("Klasse"))->asString();
        // the first row whose grade may be entered gets another grade of its stage and 6 hours
        for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
            // A row marked "+" is closed for entry and is passed over.
            if (t.fieldByName(QStringLiteral("Locked"))->asString() == QLatin1String("+"))
                continue;
            const QString alt = t.fieldByName(QStringLiteral("Note"))->asString();
            // Takes the first offered grade that is neither empty nor the present one: with "",
            // "2" and "3" on offer and "2" in the row, that is "3". If the row offers nothing
            // else, the next row is tried.
            for (const auto &[wert, gezeigt] : nmf->NotenAuswahl(t.currentRow()))
                if (wert != alt && !wert.isEmpty()) {
                    note = wert;
                    break;
                }
            if (note.isEmpty())
                continue;
            // Kept so that the very same record can be read back from the database at the end.
            leistung = t.fieldByName(QStringLiteral("Leistung_ID"))->asLargeInt();
            EXPECT_TRUE(t.edit());
            t.fieldByName(QStringLiteral("Note"))->setValue(note);
            // The two absence values differ, so a mix-up of the columns would show when they are
            // read back.
            t.fieldByName(QStringLiteral("FehlStd"))->setValue(6);
            t.fieldByName(QStringLiteral("uFehlStd"))->setValue(2);
            // Posting puts the row into the memory table only; DatenSpeichern below carries it to
            // the database.
            EXPECT_TRUE(t.post()) << t.lastError().toStdString();
            break;
        }
        EXPECT_TRUE(nmf->btnUebernehmen()->isEnabled());
        gespeichert = nmf->DatenSpeichern();
        return int(gespeichert ? QDialog::Accepted : QDialog::Rejected);
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TSchuelerListe *liste = fenster.SchuelerListe();
    // Narrows the list to the own class first, since the grade dialog is opened for the students
    // listed.
    liste->ledAuswKlasse->setCurrentText(klasse);
    liste->btnStArtSearchClick();
    QApplication::processEvents();

    TAktionsTabelle *t = fenster.Aktionen();
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Noten")));
    QApplication::processEvents();
    // GruppenAktion may be null if the action opened nothing; the assertion below then prints the
    // collected messages in place of a crash.
    auto *f = groups::GruppenAktion
                  ? qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster())
                  : nullptr;
    ASSERT_NE(f, nullptr) << anmeldung.meldungen.join(u'|').toStdString();
    QPushButton *b = f->Knopf(QStringLiteral("btnNMF"));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(f->SichtbareKnoepfe().contains(b));
    ASSERT_TRUE(b->isEnabled()) << "the class teacher has right 22";
    // The grade dialog is answered by the hook within this call, so the results stand when it
    // returns.
    b->click();
    QApplication::processEvents();

    // Comes first because zero rows, or a dialog that did not appear, would make the later checks
    // meaningless.
    ASSERT_GT(zeilen, 0) << anmeldung.meldungen.join(u'|').toStdString();
    // One entry per row was collected. Once repeats are removed, equality with the single own
    // class means that no row came from another one.
    klassen.removeDuplicates();
    EXPECT_EQ(klassen, QStringList{klasse});
    ASSERT_GT(leistung, 0) << "no row with a grade to change";
    EXPECT_TRUE(gespeichert) << anmeldung.meldungen.join(u'|').toStdString();
    // Read over the test's own connection, so only what was really written counts, not what the
    // grid still holds.
    db::ResultSet gelesen;
    ASSERT_TRUE(
        c.select(QStringLiteral("SELECT NotenKrz, FehlStd, uFehlStd FROM SchuelerLeistungsdaten WHERE ID=?"),
                 gelesen, {leistung}));
    ASSERT_EQ(gelesen.rows.size(), 1);
    EXPECT_EQ(gelesen.rows.first().at(0).toString(), note);
    EXPECT_EQ(gelesen.rows.first().at(1).toInt(), 6);
    EXPECT_EQ(gelesen.rows.first().at(2).toInt(), 2);
    EXPECT_TRUE(anmeldung.meldungen.filter(QStringLiteral("nicht gespeichert")).isEmpty())
        << anmeldung.meldungen.join(u'|').toStdString();
}

} // namespace
