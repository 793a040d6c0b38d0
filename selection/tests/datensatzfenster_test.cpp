// The record dialogs of the student card on a real school database: previous-school details,
// primary-school averages, assignments (one row per subject), the subject overview and the
// Abitur check grid, support measures, the next-year plan and the overview options.

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "selection/abgangdetails.h"
#include "selection/faecherliste.h"
#include "selection/foerdermassnahme.h"
#include "selection/gsdaten.h"
#include "selection/kleinefenster.h"
#include "selection/tests/schuldb.h"
#include "selection/zuweisungen.h"
#include "students/dm2.h"
#include "students/schuelergesamtuebersicht.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"
#include "ui/xls4viewer.h"

namespace {

using selection::test::Art;

// Answers every message with the given button and keeps the texts.
struct DsAntworten
{
    // The answer is fixed for the object's lifetime, so a test that needs another button creates
    // another object.
    explicit DsAntworten(int antwort = ui::mrOk)
    {
        // The lambda holds a pointer to this object, so the object must stay where it is. The
        // previous answerer is kept, which lets nested objects undo each other in reverse order.
        vorher = ui::setModalAnswerer([this, antwort](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << box->Msg();
                return antwort;
            }
            // Dialogs that are not message boxes are accepted and leave no text behind.
            return int(QDialog::Accepted);
        });
    }
    // Restoring here also covers a test that leaves early through a failed ASSERT.
    ~DsAntworten() { ui::setModalAnswerer(vorher); }
    QStringList meldungen;
    ui::ModalAnswerer vorher;
};

// ------------------------------------------------------------------ previous school

TEST(AbgangDetails, CatalogueFiltersAndAddress)
{
    // Each case expects either a filter or a message. G needs a grade level and is refused without
    // one, while BK and SB are filtered by school form alone. A quote in the value is doubled: 0'9
    // becomes 0''9.
    struct Fall
    {
        const char *schulform, *jahrgang;
        const char *filter; // nullptr: refused
        const char *meldung;
    } faelle[] = {
        {"G", "", nullptr, "Kein Abgangsjahrgang definiert"},
        {"G", "04", "(schulform='G') and (jahrgaenge like '%-04-%')", ""},
        {"BK", "", "schulform='BK'", ""},
        {"SB", "", "schulform='SB'", ""},
        {"H", "0'9", "(schulform='H') and (jahrgaenge like '%-0''9-%')", ""},
    };
    for (const Fall &f : faelle) {
        QString filter, meldung;
        const bool ok = AbgangsartFilter(QString::fromLatin1(f.schulform), QString::fromLatin1(f.jahrgang),
                                         &filter, &meldung);
        EXPECT_EQ(ok, f.filter != nullptr) << f.schulform << f.jahrgang;
        // One comparison serves both outcomes, taking the filter on success and the message on
        // refusal.
        EXPECT_EQ(ok ? filter : meldung, QString::fromLatin1(f.filter ? f.filter : f.meldung));
    }
    QString filter, meldung;
    // Without a school form there is nothing to filter the grade levels by, so this is refused
    // too.
    EXPECT_FALSE(JahrgangsFilter(QString(), &filter, &meldung));
    EXPECT_EQ(meldung, QStringLiteral("Keine Schulform ausgewählt"));

    // the primary school's leaving kinds for grade level 04
    db::MemTable arten;
    arten.addField(QStringLiteral("kuerzel"), db::FieldType::String, 2);
    arten.addField(QStringLiteral("bezeichnung"), db::FieldType::String, 250);
    arten.addField(QStringLiteral("schulform"), db::FieldType::String, 2);
    arten.addField(QStringLiteral("jahrgaenge"), db::FieldType::String, 100);
    // Only row A meets both halves of the filter: B lacks -04-, C belongs to another school form,
    // and D has 14 instead of 04.
    arten.loadRows({{QStringLiteral("A"), QStringLiteral("Übergang nach Klasse 4"), QStringLiteral("G"),
                     QStringLiteral("-03-04-")},
                    {QStringLiteral("B"), QStringLiteral("Abgang aus 2"), QStringLiteral("G"), QStringLiteral("-02-")},
                    {QStringLiteral("C"), QStringLiteral("Hauptschule 04"), QStringLiteral("H"),
                     QStringLiteral("-04-")},
                    {QStringLiteral("D"), QStringLiteral("Stufe 14"), QStringLiteral("G"), QStringLiteral("-14-")}});
    ASSERT_TRUE(AbgangsartFilter(QStringLiteral("G"), QStringLiteral("04"), &filter, &meldung));
    // Setting the expression does not yet apply it; setFiltered switches it on. After that
    // recordCount and rowValue see just the matching rows.
    ASSERT_TRUE(arten.setFilter(filter));
    arten.setFiltered(true);
    ASSERT_EQ(arten.recordCount(), 1);
    EXPECT_EQ(arten.rowValue(0, 0).toString(), QStringLiteral("A"));

    // With neither street nor house number the address still begins with the comma, as the
    // expected text shows.
    TSchulKatalogEintrag ohneStrasse{QStringLiteral("123456"), QStringLiteral("GS Am Bach"), QStringLiteral("G"),
                                     QString(), QString(), QStringLiteral("12345"), QStringLiteral("Lindau")};
    EXPECT_EQ(AbgangSchulAnschrift(ohneStrasse), QStringLiteral(", 12345 Lindau"));
    ohneStrasse.Strassenname = QStringLiteral("Bachweg");
    // The trailing blank is there on purpose: it must not end up before the comma of the address.
    ohneStrasse.HausNr = QStringLiteral("3a ");
    TAbgangZeile z;
    // Taking over a catalogue entry fills the school's name, form and composed address in the row
    // together.
    SchulNrUebernehmen(z, ohneStrasse);
    EXPECT_EQ(z.AbgangsSchuleAnschr, QStringLiteral("Bachweg 3a, 12345 Lindau"));
    EXPECT_EQ(z.AbgangsSchulform, QStringLiteral("G"));
    EXPECT_EQ(z.AbgangsSchule, QStringLiteral("GS Am Bach"));
}

// The student module on the test school, its section list on one student.
struct SchuelerModul
{
    // The modules are global, so one object of this type may exist at a time, and the connection
    // has to outlive it. The section query needs its student parameter before it is opened.
    SchuelerModul(db::Connection &c, qint64 schueler)
    {
        rest::CreateDM_REST();
        createDM1(&c);
        createDM2(&c);
        DM2->qrySchuelerLernabschnitte->setParam(QStringLiteral("SID"), schueler);
        // A constructor cannot use ASSERT, so a failed open is only recorded and the test goes on.
        EXPECT_TRUE(DM2->qrySchuelerLernabschnitte->open());
    }
    ~SchuelerModul()
    {
        // Taken down in the reverse order of creation, so that the later modules go before those
        // they were built after.
        freeDM2();
        freeDM1();
        rest::FreeDM_REST();
    }
};

// Adds two short helpers for SQL to the school database, so that tests can check stored values
// without going through the classes under test.
class Datensaetze : public selection::test::SchulDbTest
{
protected:
    // A failed ASSERT here ends this helper and not the calling test, so later failures may follow
    // from the first one reported.
    void ausfuehren(const QString &sql, const QVariantList &p = {})
    {
        ASSERT_TRUE(db.con.execute(sql, p)) << sql.toStdString() << ": " << db.con.lastErrorText().toStdString();
    }
    // Callers use isNull() on the result to show that a column was not written.
    QVariant wert(const QString &sql, const QVariantList &p = {}) { return db.con.scalar(sql, p); }
};

// Goes from a refused write through an invalid date to a successful save, and looks into the table
// after each step to see what really arrived there.
TEST_P(Datensaetze, PreviousSchoolSavedOnlyWithRightAndValidDates)
{
    ausfuehren(QStringLiteral("INSERT INTO SchuelerAbgaenge (ID, Schueler_ID, AbgangsSchulform, LSJahrgang) "
                              "VALUES (11, 1, 'G', '04')"));
    ausfuehren(QStringLiteral("INSERT INTO K_Schule (ID, SchulNr, KurzBez, SchulformKrz, PLZ, Ort) VALUES "
                              "(1, '100200', 'GS O''Hara', 'G', '12345', 'Lindau')"));
    TAbgangDetailsDaten daten(db.con);
    TAbgangZeile z;
    ASSERT_TRUE(daten.Lesen(11, z));
    z.BemerkungIntern = QStringLiteral("Umzug");
    QString fehler;
    // The data class checks the right itself, so a caller without it cannot write even when no
    // window is involved.
    EXPECT_FALSE(daten.Speichern(z, false, &fehler));
    EXPECT_TRUE(wert(QStringLiteral("select BemerkungIntern from SchuelerAbgaenge where ID=11")).isNull());

    // Answers Yes to each message box from here on, so that closing the dialog goes on to the
    // save.
    DsAntworten ja(ui::mrYes);
    TForm_ABGangDetails dlg(daten, true);
    ASSERT_TRUE(dlg.Oeffnen(11));
    // the school number taken over by the user
    dlg.SchulNrBox()->showPopup();
    dlg.SchulNrBox()->hidePopup();
    ASSERT_GE(dlg.SchulNrBox()->count(), 1);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal is
    // sent by hand to set off the takeover.
    emit dlg.SchulNrBox()->activated(0);
    EXPECT_EQ(dlg.SchuleEdit()->text(), QStringLiteral("GS O'Hara"));
    EXPECT_EQ(dlg.AnschriftEdit()->text(), QStringLiteral(", 12345 Lindau"));
    auto *beginn = dlg.findChild<QLineEdit *>(QStringLiteral("edtBeginn"));
    beginn->setText(QStringLiteral("31.02.2020"));
    dlg.show();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "a date that does not exist keeps the dialog open";
    // The complaint is the second message, after one that was answered with Yes. value() gives an
    // empty string if it is missing, where an index would go out of range.
    EXPECT_EQ(ja.meldungen.value(1), QStringLiteral("Beginn des Schulbesuches: \"31.02.2020\" ist kein gültiges Datum."));
    // The school chosen earlier is still missing in the table: one invalid date holds back the
    // whole record, not just its own field.
    EXPECT_TRUE(wert(QStringLiteral("select AbgangsSchule from SchuelerAbgaenge where ID=11")).isNull());
    beginn->setText(QStringLiteral("01.08.2016"));
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.Gespeichert());
    EXPECT_EQ(wert(QStringLiteral("select AbgangsSchule from SchuelerAbgaenge where ID=11")).toString(),
              QStringLiteral("GS O'Hara"));
    EXPECT_EQ(wert(QStringLiteral("select AbgangsSchulNr from SchuelerAbgaenge where ID=11")).toString(),
              QStringLiteral("100200"));
    // Read back through the data class to show that the typed German date was stored as a real
    // date.
    TAbgangZeile gelesen;
    ASSERT_TRUE(daten.Lesen(11, gelesen));
    EXPECT_EQ(gelesen.LSBeginnDatum, QDate(2016, 8, 1));
}

// The drop-downs depend on each other: grade levels need a school form, and leaving kinds need a
// grade level as well. Each is asked for too early first and must then explain what is missing.
TEST_P(Datensaetze, PreviousSchoolDropDownsFollowTheSchoolForm)
{
    ausfuehren(QStringLiteral("INSERT INTO SchuelerAbgaenge (ID, Schueler_ID) VALUES (12, 1)"));
    db::MemTable jahrgaenge;
    jahrgaenge.addField(QStringLiteral("schluessel"), db::FieldType::String, 2);
    jahrgaenge.addField(QStringLiteral("schulform"), db::FieldType::String, 2);
    jahrgaenge.loadRows({{QStringLiteral("03"), QStringLiteral("G")},
                         {QStringLiteral("04"), QStringLiteral("G")},
                         {QStringLiteral("05"), QStringLiteral("GY")}});
    TAbgangDetailsDaten daten(db.con);
    TForm_ABGangDetails dlg(daten, true);
    // The dialog gets a pointer to a table owned by the test, which is declared earlier and so
    // outlives it. It is set before the dialog is opened.
    dlg.ZulJahrgaenge = &jahrgaenge;
    ASSERT_TRUE(dlg.Oeffnen(12));
    DsAntworten ok;
    // No school form is chosen yet, so opening the list brings a message and leaves the list
    // empty.
    dlg.JahrgangBisBox()->showPopup();
    EXPECT_EQ(ok.meldungen, QStringList{QStringLiteral("Keine Schulform ausgewählt")});
    EXPECT_EQ(dlg.JahrgangBisBox()->count(), 0);
    // The entry is looked up by its stored key, so neither the caption nor the order of the list
    // matters.
    dlg.SchulformBox()->setCurrentIndex(dlg.SchulformBox()->findData(QStringLiteral("G")));
    // The school form is now known but the grade level is not, so the refusal names the next
    // missing value.
    dlg.AbschlussBox()->showPopup();
    EXPECT_EQ(ok.meldungen.value(1), QStringLiteral("Kein Abgangsjahrgang definiert"));
    dlg.JahrgangBisBox()->showPopup();
    dlg.JahrgangBisBox()->hidePopup();
    // 03 and 04 belong to G, while 05 belongs to GY and is filtered out.
    ASSERT_EQ(dlg.JahrgangBisBox()->count(), 2);
    EXPECT_EQ(dlg.JahrgangBisBox()->itemText(1), QStringLiteral("04"));
    EXPECT_FALSE(jahrgaenge.isFiltered()) << "the filter lasts only while the list is built";
    EXPECT_EQ(dlg.Zeile().LSJahrgang, QString()) << "opening the list chooses nothing";
}

// ------------------------------------------------------------------ primary-school data

TEST(GSDaten, Averages)
{
    // Grades are given by index, and an average without a single matching grade has to be empty,
    // not zero.
    struct Fall
    {
        // With grade 1 at index 4 and grade 3 at index 7 the plain average is 4/2 = 2.0, while the
        // weighted one is (2*1+3)/3 = 1.67, since index 4 counts twice. Neither index is a
        // language, so that average stays empty.
        std::vector<std::pair<int, int>> noten; // index, grade
        std::optional<double> sprache, einfach, gewichtet;
    } faelle[] = {
        {{{0, 2}, {1, 3}, {2, 1}}, 2.0, 2.0, 2.0},
        {{{4, 1}, {7, 3}}, std::nullopt, 2.0, 1.67},
        {{{9, 6}}, std::nullopt, 6.0, std::nullopt}, // Religion counts only in the plain average
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{{0, 1}, {1, 2}, {2, 2}}, 1.67, 1.67, 1.67},
    };
    for (const Fall &f : faelle) {
        TGSDaten d;
        d.Gewichtet = 9.0; // stale values are replaced or cleared
        for (const auto &[i, n] : f.noten)
            d.Noten[size_t(i)] = n;
        GSDurchschnitteBerechnen(d);
        // Comparing for equality works because the results are rounded to two places: 5/3 has to
        // come out as 1.67.
        EXPECT_EQ(d.Sprache, f.sprache);
        EXPECT_EQ(d.Einfach, f.einfach);
        EXPECT_EQ(d.Gewichtet, f.gewichtet);
    }
}

TEST_P(Datensaetze, PrimarySchoolDataCreatedAndStoredWithRight12)
{
    TGSDatenDaten daten(db.con);
    {
        // read-only: no row is created
        TFrm_SchuelerGSDaten dlg(daten, false);
        // Opening without the right must work for a student who has no row yet and must not create
        // one.
        ASSERT_TRUE(dlg.setSchueler_ID(2, QStringLiteral("O'Neill"), QStringLiteral("Liam")));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Grundschuldaten für \"O'Neill, Liam\" bearbeiten"));
        EXPECT_FALSE(dlg.BerechnenKnopf()->isEnabled());
        EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerGSDaten")).toInt(), 0);
        TGSDaten d = dlg.Daten();
        QString fehler;
        // The data class refuses the write as well, and the count below shows that no row was
        // inserted on the way.
        EXPECT_FALSE(daten.Speichern(d, false, &fehler));
        EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerGSDaten")).toInt(), 0);
    }
    DsAntworten ok;
    TFrm_SchuelerGSDaten dlg(daten, true);
    // With the right, opening alone creates the student's row, before anything is typed or
    // confirmed.
    ASSERT_TRUE(dlg.setSchueler_ID(2, QStringLiteral("O'Neill"), QStringLiteral("Liam")));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerGSDaten where Schueler_ID=2")).toInt(), 1);
    dlg.NotenEdit(4)->setText(QStringLiteral("1"));
    // 7 lies outside the grades 1 to 6, while the other field holds a valid 1. One bad value must
    // hold back both.
    dlg.NotenEdit(7)->setText(QStringLiteral("7"));
    dlg.show();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ok.meldungen, QStringList{QStringLiteral("Musik: \"7\" ist keine Note von 1 bis 6.")});
    // The valid mathematics grade was not stored either, so the check covers all fields before the
    // write begins.
    EXPECT_TRUE(wert(QStringLiteral("select Note_Mathematik from SchuelerGSDaten where Schueler_ID=2")).isNull());
    dlg.NotenEdit(7)->setText(QStringLiteral("3"));
    // Calculating also saves: the values below are already in the table although the dialog was
    // not accepted again. The window shows a decimal comma while the database holds the number.
    dlg.BerechnenKnopf()->click();
    EXPECT_EQ(dlg.DurchschnittEdit(2)->text(), QStringLiteral("1,67"));
    EXPECT_DOUBLE_EQ(
        wert(QStringLiteral("select Durchschnittsnote_Gewichtet from SchuelerGSDaten where Schueler_ID=2")).toDouble(),
        1.67);
    EXPECT_DOUBLE_EQ(
        wert(QStringLiteral("select Durchschnittsnote_Einfach from SchuelerGSDaten where Schueler_ID=2")).toDouble(),
        2.0);
    // Neither of the two grades is for a language, so this average is stored as NULL.
    EXPECT_TRUE(
        wert(QStringLiteral("select Durchschnittsnote_Sprache from SchuelerGSDaten where Schueler_ID=2")).isNull());
}

// ------------------------------------------------------------------ assignments

TEST_P(Datensaetze, TakingOverSubjectsAddsOnlyMissingRows)
{
    ausfuehren(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung, Sichtbar) "
                              "VALUES (1, 'M', 'Mathematik', 1, '+'), (2, 'E', 'Englisch', 2, '+'), "
                              "(3, 'D', 'Deutsch', 3, '+')"));
    ausfuehren(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID) VALUES (50, 1)"));
    // Three subjects with different kinds of course, of which subject 2 gets an assignment of its
    // own below.
    ausfuehren(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kursart, Sortierung) "
                              "VALUES (1, 50, 1, 'E', 1), (2, 50, 2, 'G', 2), (3, 50, 3, 'PUK', 3)"));
    ausfuehren(QStringLiteral("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) VALUES (50, 2, 'FFU')"));
    SchuelerModul modul(db.con, 1);
    TDMQuery *zeilen = DM2->qrySchuelerZuweisungen;
    TZuweisungenDaten daten(db.con, *zeilen);
    // The section is not passed in; it comes from the student module's current row.
    EXPECT_EQ(daten.Abschnitt(), 50);
    QString fehler;
    // -1 means refused, which keeps it apart from 0 for nothing left to add.
    EXPECT_EQ(daten.VorhandeneFaecherUebernehmen(false, &fehler), -1) << "without the grade right";
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerZuweisungen")).toInt(), 1);
    // Just subject 1 is added: subject 2 already has a row, and subject 3, whose kind is PUK, is
    // not taken over.
    EXPECT_EQ(daten.VorhandeneFaecherUebernehmen(true, &fehler), 1) << fehler.toStdString();
    EXPECT_EQ(daten.VorhandeneFaecherUebernehmen(true, &fehler), 0) << "a second press adds nothing";
    EXPECT_EQ(zeilen->recordCount(), 2) << "the card's rows show what the window wrote";
    const QList<TZuweisung> rows = daten.Lesen();
    ASSERT_EQ(rows.size(), 2);
    // The rows come in the subjects' sort order, M before E, although the row for E was inserted
    // first.
    EXPECT_EQ(rows[0].FachKrz, QStringLiteral("M"));
    EXPECT_EQ(rows[0].Kursart, QStringLiteral("E"));
    EXPECT_EQ(rows[1].Kursart, QStringLiteral("FFU")) << "an existing row keeps its kind";
    // the database itself refuses a second row per subject
    EXPECT_FALSE(db.con.execute(
        QStringLiteral("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) VALUES (50, 1, 'G')")));
    // The kind is checked even though the right is given, and the message repeats the rejected
    // value.
    EXPECT_FALSE(daten.Setzen(1, QStringLiteral("X"), true, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Kursart: \"X\" ist keine der möglichen Kursarten."));
    // This kind is valid, so the refusal can only come from the missing right.
    EXPECT_FALSE(daten.Setzen(1, QStringLiteral("EGSN"), false, &fehler));
    // Subject 1 already has a row, which is changed in place. For subject 3 the same call further
    // down inserts a new one.
    ASSERT_TRUE(daten.Setzen(1, QStringLiteral("EGSN"), true, &fehler)) << fehler.toStdString();
    EXPECT_EQ(wert(QStringLiteral("select Kursart from SchuelerZuweisungen where Abschnitt_ID=50 and Fach_ID=1"))
                  .toString(),
              QStringLiteral("EGSN"));
    ASSERT_TRUE(daten.Setzen(3, QStringLiteral("FUF"), true, &fehler)) << "a new row: " << fehler.toStdString();
    ASSERT_TRUE(daten.Loeschen(3, true, &fehler)) << fehler.toStdString();
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerZuweisungen where Fach_ID=3")).toInt(), 0);
    // One row was added and one deleted, so the card's query has to be back at two.
    EXPECT_EQ(zeilen->recordCount(), 2);

    TFrm_Zuweisungen dlg(daten);
    // Without the right the rows are still listed, but the takeover button is disabled.
    dlg.Zeigen(QStringLiteral("Becker, Anna"), false);
    EXPECT_EQ(dlg.Gitter()->rowCount(), 2);
    EXPECT_FALSE(dlg.UebernehmenKnopf()->isEnabled());
}

// The window stays open while the card moves to another section. It has to show that section's
// rows and give up a right that was granted for the previous one.
TEST_P(Datensaetze, AssignmentWindowFollowsTheSectionChosenOnTheCard)
{
    ausfuehren(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Sortierung) VALUES (1, 'M', 1)"));
    ausfuehren(QStringLiteral("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (71, 2030, 1), "
                              "(72, 2030, 2)"));
    // The student gets two sections in one year, and just section 61 has an assignment, so the row
    // count tells which of them is shown.
    ausfuehren(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID) "
                              "VALUES (61, 1, 71), (62, 1, 72)"));
    ausfuehren(QStringLiteral("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) VALUES (61, 1, 'G')"));
    SchuelerModul modul(db.con, 1);
    TDMQuery *la = DM2->qrySchuelerLernabschnitte;
    // The card is put on section 62 before the window opens, so the window starts out empty but
    // with the takeover allowed.
    ASSERT_TRUE(la->locate(QStringLiteral("ID"), 62));
    TZuweisungenDaten daten(db.con, *DM2->qrySchuelerZuweisungen);
    TFrm_Zuweisungen dlg(daten);
    dlg.Zeigen(QStringLiteral("Becker, Anna"), true);
    dlg.show();
    EXPECT_EQ(dlg.Gitter()->rowCount(), 0);
    EXPECT_TRUE(dlg.UebernehmenKnopf()->isEnabled());
    ASSERT_TRUE(la->locate(QStringLiteral("ID"), 61));
    // qWaitFor handles events while it waits, so an update that arrives through the event loop is
    // seen as well. It returns as soon as the row appears, after 5 seconds at the latest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.Gitter()->rowCount() == 1; }, 5000));
    EXPECT_FALSE(dlg.UebernehmenKnopf()->isEnabled()) << "the right was given for the other section";
}

// ------------------------------------------------------------------ subject overview

TEST_P(Datensaetze, SubjectOverviewRowsAndExport)
{
    // D has a group key and branch rows, M has neither, and X is marked as not visible and must be
    // missing from the result.
    ausfuehren(QStringLiteral(
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar, Zeugnisdatenquelle_ID, ZeugnisBez, "
        "Gewichtung, IstSchriftlich, BasisFach, SortierungS2) VALUES "
        "(1, 'D', 'Deutsch', '+', 3, 'Deutsch', 2, '+', '-', 10), (2, 'M', 'Mathematik', '+', 0, NULL, 1, NULL, "
        "'+', 20), (3, 'X', 'Versteckt', '-', 0, NULL, 1, NULL, NULL, 30)"));
    ausfuehren(QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, Bezeichnung) VALUES (7, 'Kaufleute')"));
    // Fachklasse_ID 0 stands for the branch's basic setting and is shown as such, while 7 is
    // replaced by the name Kaufleute.
    ausfuehren(QStringLiteral(
        "INSERT INTO Fach_Gliederungen (Fach_ID, Gliederung, Fachklasse_ID, Faechergruppe, GymOSFach, Sortierung) "
        "VALUES (1, 'A01', 0, '3', '+', 5), (1, 'A01', 7, NULL, '-', 6)"));
    QList<QStringList> zeilen;
    QString fehler;
    // The caller supplies the function that turns a group key into a name. Here 3 becomes Sprachen
    // and another key gives an empty text.
    ASSERT_TRUE(FaecherEigenschaftenZeilen(
        db.con, [](int k) { return k == 3 ? QStringLiteral("Sprachen") : QString(); }, zeilen, &fehler))
        << fehler.toStdString();
    ASSERT_EQ(zeilen.size(), 2 + 3 + 1) << "two header rows, D with two branch rows, M alone";
    EXPECT_EQ(zeilen[0][5], QStringLiteral("Gewichtung"));
    EXPECT_EQ(zeilen[1][5], QStringLiteral("allg.-bild."));
    EXPECT_EQ(zeilen[1][9], QStringLiteral("gymn. Oberst."));
    // The row for the subject itself is marked as its basic setting and has no branch. A plus in
    // the table is shown as Ja and a minus as Nein.
    EXPECT_EQ(zeilen[2], (QStringList{"D (Deutsch)", "Fach-Grundeinstellung", "", "Sprachen", "Deutsch", "", "2",
                                      "Ja", "Nein", "Nein", "10"}));
    EXPECT_EQ(zeilen[3][2], QStringLiteral("GrundeinsTellung der Gliederung"));
    // The branch row names its group through its own key '3', using the same function as the
    // subject row.
    EXPECT_EQ(zeilen[3][3], QStringLiteral("Sprachen"));
    EXPECT_EQ(zeilen[3][9], QStringLiteral("Ja"));
    EXPECT_EQ(zeilen[4][2], QStringLiteral("Kaufleute"));
    EXPECT_EQ(zeilen[5][0], QStringLiteral("M (Mathematik)"));
    EXPECT_EQ(zeilen[5][9], QStringLiteral("Ja"));

    TFrm_FaecherListe dlg;
    ASSERT_TRUE(dlg.Fuellen(db.con, {}));
    EXPECT_EQ(dlg.Gitter()->FixedRows(), 2);
    // The first column has a fixed width, while the others may grow and are only checked against a
    // lower bound.
    EXPECT_EQ(dlg.Gitter()->columnWidth(0), 150);
    EXPECT_GE(dlg.Gitter()->columnWidth(1), 60);
    EXPECT_GE(dlg.Gitter()->columnWidth(7), 75);
    // The exported file is read by a separate library, so a mistake shared by writer and reader
    // cannot hide. Where that library is missing, the test is skipped here, after the checks on
    // rows and grid have run.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) !=
        0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("faecher.xlsx"));
    SpreadsheetWorkbook wb;
    // The workbook is filled from the grid rather than from the rows above, so this also checks
    // what the window holds.
    ui::fillWorkbookFromStringGrid(wb, dlg.Gitter(), QStringLiteral("0.0"), true);
    ASSERT_TRUE(wb.saveXlsx(datei));
    QProcess p;
    // Spreadsheet cells count from 1, so F2 is row index 1 and column index 5, and C4 is row index
    // 3 and column index 2. Both header rows are therefore part of the export.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws['A1'].value, ws['F2'].value, ws['A3'].value, ws['G3'].value, ws['C4'].value, sep='|')"),
             datei});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral("Fach|allg.-bild.|D (Deutsch)|2|GrundeinsTellung der Gliederung"));
}

TEST(AbiErgebnisKontrolle, FirstLineGivesTheColumns)
{
    TFrm_AbiErgebnisKontrolle dlg;
    // The initial row count is kept because an empty result must not touch the grid, neither now
    // nor after it has been filled.
    const int leer = dlg.Gitter()->RowCount();
    dlg.ErgebnisZeigen({});
    EXPECT_EQ(dlg.Gitter()->RowCount(), leer);
    // The first line has three parts and so sets three columns. The fourth part of the second line
    // is dropped, and the single part of the third is filled up with empty cells.
    dlg.ErgebnisZeigen({QStringLiteral("Fach;Note;Punkte"), QStringLiteral("D;2;11;zu viel"), QStringLiteral("M")});
    EXPECT_EQ(dlg.Gitter()->ColCount(), 3);
    EXPECT_EQ(dlg.Gitter()->RowCount(), 3);
    EXPECT_EQ(dlg.Gitter()->FixedRows(), 1);
    EXPECT_EQ(dlg.Gitter()->Rows(1), (QStringList{"D", "2", "11"}));
    EXPECT_EQ(dlg.Gitter()->Rows(2), (QStringList{"M", "", ""}));
    dlg.ErgebnisZeigen({});
    EXPECT_EQ(dlg.Gitter()->RowCount(), 3) << "no line changes nothing";
}

// ------------------------------------------------------------------ support measure

TEST_P(Datensaetze, SupportMeasureMemoFromEditorAndSaveRule)
{
    ausfuehren(QStringLiteral("INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, Faecher, "
                              "Inhaltl_Prozessbez_Komp, Abgeschlossen) VALUES ('g-1', 50, 'D', 'alt', '-')"));
    TFoerdermassnahmeDaten daten(db.con);
    TFrm_SchuelerFoerdermassnahme dlg(daten);
    // Changes are switched on explicitly; the second dialog below leaves this out and is
    // read-only.
    dlg.setAEndernErlaubt(true);
    bool darf = false;
    // The flag is captured by reference, so the test can change the rule while the dialog is open.
    dlg.DarfSpeichern = [&darf] { return darf; };
    QString antwort;
    QString titel;
    // Returns whatever antwort holds at that moment and keeps the title, which shows for which
    // field the editor was called.
    dlg.BemerkungBearbeiten = [&](const QString &t, const QString &) -> std::optional<QString> {
        titel = t;
        return antwort;
    };
    ASSERT_TRUE(dlg.Oeffnen(QStringLiteral("g-1"), QStringLiteral("Becker, Anna")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fördermaßnahme für \"Becker, Anna\""));
    // Nothing but blanks counts as an empty text.
    antwort = QStringLiteral("   ");
    dlg.MemoBearbeiten(0);
    EXPECT_EQ(dlg.Memo(0)->toPlainText(), QStringLiteral("alt")) << "an emptied text leaves the field";
    antwort = QStringLiteral(" Anna liest sicher. ");
    // The outer blanks of the returned text are removed before it goes into the field.
    dlg.MemoBearbeiten(3);
    EXPECT_EQ(titel, QStringLiteral("Maßnahme"));
    EXPECT_EQ(dlg.Memo(3)->toPlainText(), QStringLiteral("Anna liest sicher."));
    DsAntworten ja(ui::mrYes);
    dlg.show();
    // Closing was answered with Yes, but the rule says no. The dialog stays open with the text
    // still in it, and the table is unchanged.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "the rule refused the write";
    EXPECT_TRUE(wert(QStringLiteral("select Massn_Inhaltl_Prozessbez_Komp from SchuelerFoerderempfehlungen"))
                    .isNull());
    darf = true;
    dlg.DatumEdit(2)->setText(QStringLiteral("30.06.2026"));
    // The same call now saves and closes, because the flag has changed in between.
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(wert(QStringLiteral("select Massn_Inhaltl_Prozessbez_Komp from SchuelerFoerderempfehlungen"))
                  .toString(),
              QStringLiteral("Anna liest sicher."));
    TFoerdermassnahme f;
    ASSERT_TRUE(daten.Lesen(QStringLiteral("g-1"), f));
    // The date typed into field 2 comes back at the same index.
    EXPECT_EQ(f.Daten[2], QDate(2026, 6, 30));

    TFrm_SchuelerFoerdermassnahme nurLesen(daten);
    ASSERT_TRUE(nurLesen.Oeffnen(QStringLiteral("g-1"), QStringLiteral("Becker, Anna")));
    EXPECT_EQ(nurLesen.windowTitle(), QStringLiteral("Fördermaßnahme für \"Becker, Anna\" (keine Änderung erlaubt)"));
    EXPECT_TRUE(nurLesen.Memo(0)->isReadOnly());
}

// Only the tests on this fixture run once per database kind; the plain tests of the file need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Datensaetze, testing::Values(Art::SQLite, Art::MariaDB),
                         selection::test::artName);

// ------------------------------------------------------------------ small windows

TEST(NaechstesSchuljahr, TakeOverAndClear)
{
    // The dialog gets its status list and class list from the caller, so no database is needed
    // here.
    TFrm_NSJ_BK dlg({{2, QStringLiteral("Aktiv")}, {8, QStringLiteral("Abschluss")}},
                    {{4, QStringLiteral("10-01"), QStringLiteral("A"), QStringLiteral("Kaufleute")}});
    TNSJWerte w;
    w.Status = 2;
    w.Fachklasse_ID = 4;
    dlg.setWerte(w);
    // Setting the current values must not fill those for the next year, which stay empty until
    // they are taken over.
    EXPECT_FALSE(dlg.Werte().StatusNSJ);
    dlg.AktuelleUebernehmen();
    EXPECT_EQ(dlg.Werte().StatusNSJ, 2);
    EXPECT_EQ(dlg.Werte().FachklasseNSJ_ID, 4);
    EXPECT_EQ(dlg.FachklassenName(), QStringLiteral("Kaufleute"));
    // Clearing empties the next year's values, and the displayed class name goes with them.
    dlg.Loeschen();
    EXPECT_FALSE(dlg.Werte().StatusNSJ);
    EXPECT_FALSE(dlg.Werte().FachklasseNSJ_ID);
    EXPECT_EQ(dlg.FachklassenName(), QString());
}

// The options are written back on OK, on Cancel and on closing by the title bar, so Cancel does
// not discard changes here.
TEST(UebersichtOptionen, StoredHoweverTheWindowCloses)
{
    // The school form decides which boxes are offered: the course kind for sfGY, the branch for
    // sfBK and neither for sfBF. Each case also closes the window in a different way.
    struct Fall
    {
        TSchulForm sf;
        bool kursartSichtbar, gliederungSichtbar;
        int art; // 0 OK, 1 Cancel, 2 title-bar close
    } faelle[] = {{sfGY, true, false, 2}, {sfBK, false, true, 1}, {sfBF, false, false, 0}};
    for (const Fall &f : faelle) {
        TUebersichtOptionen opt;
        opt.OhneQuartalsnoten = false;
        // The dialog works on the caller's options, so these have to outlive it.
        TFm_UebersichtOptionen dlg(opt, f.sf);
        // The window is not shown yet, so isVisible() would be false for both boxes. isHidden()
        // tells whether the box itself was hidden.
        EXPECT_EQ(!dlg.Box("chkNachKursartUnterscheiden")->isHidden(), f.kursartSichtbar);
        EXPECT_EQ(!dlg.Box("chkNurAktuelleGliederung")->isHidden(), f.gliederungSichtbar);
        dlg.show();
        dlg.Box("chkErsteSpalteFixieren")->setChecked(false);
        // This box is hidden in two of the three cases, and its value still has to reach the
        // options.
        dlg.Box("chkNurAktuelleGliederung")->setChecked(true);
        if (f.art == 0)
            dlg.accept();
        else if (f.art == 1)
            dlg.reject();
        else
            dlg.close();
        EXPECT_FALSE(opt.ErsteSpalteFixieren);
        EXPECT_TRUE(opt.NurAktuelleGliederung);
        EXPECT_FALSE(opt.OhneQuartalsnoten) << "written back unchanged";
    }
}

TEST(SchulanSchrift, DoubleClicksHandOnTheFields)
{
    // The fax number is left empty so that a double click without content can be tried.
    TFrm_SchulanSchrift dlg({QStringLiteral("GS Am Bach"), QStringLiteral("12345"), QStringLiteral("Lindau"),
                             QStringLiteral("Bachweg 3"), QStringLiteral("0123 4567"), QString(),
                             QStringLiteral("info@gs.example"), QStringLiteral("Frau Kern")});
    QStringList gewaehlt, mails;
    // The callbacks collect what they are given, so the test neither dials nor opens a mail
    // program.
    dlg.Waehlen = [&](const QString &n) { gewaehlt << n; };
    dlg.EMailOeffnen = [&](const QString &a) { mails << a; };
    QMouseEvent doppel(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    // sendEvent delivers at once, so the results can be checked without running the event loop.
    // The same event object is used for all three fields.
    QCoreApplication::sendEvent(dlg.Feld("edtTelefon"), &doppel);
    QCoreApplication::sendEvent(dlg.Feld("edtEMail"), &doppel);
    // An empty field hands on nothing, so the list of dialled numbers below still has its single
    // entry.
    QCoreApplication::sendEvent(dlg.Feld("edtFax"), &doppel);
    EXPECT_EQ(gewaehlt, QStringList{QStringLiteral("0123 4567")});
    EXPECT_EQ(mails, QStringList{QStringLiteral("info@gs.example")});
    EXPECT_TRUE(dlg.Feld("edtName")->isReadOnly());
}

} // namespace
