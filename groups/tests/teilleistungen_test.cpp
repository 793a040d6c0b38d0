/*
 * Checks the grid for partial grades of a group: loading, editing and saving its rows, and the
 * dialog that chooses class or course, subject, kind, date and teacher. The data class fills the
 * table mdTL either from such options or, in filter mode, from a list of students with a subject
 * and a kind. Changes go through edit and post and are marked in FModified; Speichern writes them
 * to the database. SetUp builds one course with Anna, who has a stored partial grade, and Bert,
 * who has none, so updating and inserting can be told apart.
 */
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "groups/grids/gruppenteilleistungen.h"
#include "groups/grids/teilleistungendaten.h"
#include "groups/tests/gittertest.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "ui/datumfeld.h"
#include "ui/tests/screenshottesting.h"

namespace {

using groups::TGruppenTeilleistungenDaten;
using groups::TTLOptionen;
namespace tl = groups::teilleistung;

class GitterTeilleistungen : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // Nothing below can run without the school that the base builds.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare the kinds by number and the teachers of the course by name, so these
        // tables may hold only what is added here.
        for (const char *t : {"K_Einzelleistungen", "KursLehrer", "EigeneSchule_Kursart"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        m = fach(QStringLiteral("M"));
        lehrerA = fx->lehrer(QStringLiteral("AAA"));
        lehrerB = fx->lehrer(QStringLiteral("BBB"));
        lehrerC = fx->lehrer(QStringLiteral("CCC"));
        klassenarbeit = fx->insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"},
                                   {"Klassenarbeit", 1});
        mitarbeit =
            fx->insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"}, {"Mitarbeit", 2});
        anna = schueler(QStringLiteral("Anna"));
        bert = schueler(QStringLiteral("Bert"));
        // The course names CCC, who is also Bert's additional teacher but teaches the subject in
        // neither row. Subject teacher, additional teacher and course teacher can thus be tested
        // apart.
        kurs = fx->insert(QStringLiteral("Kurse"),
                          {"Schuljahresabschnitts_ID", "KurzBez", "Fach_ID", "LehrerKrz"},
                          {sja.at(2), "M-GK1", m, "CCC"});
        la = zeile(anna, lehrerA, QVariant());
        lb = zeile(bert, lehrerB, lehrerC);
        // Dated 1 October and given by AAA, while the options below say 15 November and BBB. A
        // kept value can so be told from one taken from the options.
        tlAnna = fx->insert(QStringLiteral("SchuelerEinzelleistungen"),
                            {"Leistung_ID", "Art_ID", "NotenKrz", "Datum", "Lehrer_ID"},
                            {la, klassenarbeit, "2", QDate(2024, 10, 1), lehrerA});
        daten = std::make_unique<TGruppenTeilleistungenDaten>(con(), sja.at(2));
        // With this right the rows are not limited to the teacher signed in; the test of that
        // limit switches it off again.
        daten->Recht23 = true;
        // These options are complete. Tests that need a gap copy them and spoil the copy.
        opt.TL_Klasse_ID = klasse(2, QStringLiteral("07"));
        opt.TL_Fach_ID = m;
        opt.TL_Art_ID = klassenarbeit;
        opt.TL_Datum = QDate(2024, 11, 15);
        opt.TL_Lehrer_ID = lehrerB;
        opt.TL_Bemerkung = QStringLiteral("Bruchrechnung");
    }
    // Finds the section by the student alone, so it counts on the student having just one.
    int zeile(int s, int fachlehrer, const QVariant &zusatz)
    {
        const int a =
            wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {s})
                .toInt();
        return fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                          {"Abschnitt_ID", "Fach_ID", "Fachlehrer_ID", "Zusatzkraft_ID", "Kurs_ID"},
                          {a, m, fachlehrer, zusatz, kurs});
    }
    // Refers to the current record of mdTL, so what it gives depends on the last gehe().
    db::Field *f(const char *name) { return daten->mdTL().fieldByName(QLatin1String(name)); }
    // Names appear in the grid as "Anna, Test", hence the suffix. It returns false if there is no
    // such record and is asserted before f() is used.
    bool gehe(const QString &name)
    {
        return daten->mdTL().locate(QStringLiteral("NameVorname"), name + QStringLiteral(", Test"));
    }
    int tlAnzahl() { return anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")); }

    int m = 0, lehrerA = 0, lehrerB = 0, lehrerC = 0, klassenarbeit = 0, mitarbeit = 0, anna = 0, bert = 0,
        kurs = 0;
    int la = 0, lb = 0, tlAnna = 0;
    TTLOptionen opt;
    // Held by pointer because the window tests move it into the form. After that it is empty, and
    // f() and gehe() must not be called any more.
    std::unique_ptr<TGruppenTeilleistungenDaten> daten;
};

TEST_P(GitterTeilleistungen, OptionListsAndChecks)
{
    QStringList krz;
    for (const auto &e : tl::LehrerFuerKlasseFach(con(), sja.at(2), opt.TL_Klasse_ID, m))
        krz << e.krz;
    EXPECT_EQ(krz, (QStringList{"AAA", "BBB", "CCC"})); // the additional teacher too, each once
    krz.clear();
    // KursLehrer was emptied in SetUp, so the course's own LehrerKrz is the only source left.
    for (const auto &e : tl::LehrerFuerKurs(con(), kurs))
        krz << e.krz;
    EXPECT_EQ(krz, QStringList{"CCC"});
    EXPECT_EQ(tl::LehrerFuerKurs(con(), kurs).first().text, QStringLiteral("Lehrer CCC, Test"));
    ASSERT_EQ(tl::FaecherDerKlasse(con(), sja.at(2), opt.TL_Klasse_ID).size(), 1);
    EXPECT_EQ(tl::FaecherMitKursen(con()).size(), 1);
    EXPECT_EQ(tl::Arten(con()).size(), 2);

    struct Fall
    {
        const char *name;
        std::function<void(TTLOptionen &)> aendern;
        const char *meldung;
    };
    // Each case spoils a copy of the complete options, so the message can be traced to the change.
    // Both 0 and -1 count as not chosen. With kurs set the course is asked for, and SetUp never
    // gave one.
    const Fall faelle[] = {
        {"complete", [](TTLOptionen &) {}, ""},
        {"no class", [](TTLOptionen &o) { o.TL_Klasse_ID = 0; }, "Keine Klasse ausgewählt"},
        {"no subject", [](TTLOptionen &o) { o.TL_Fach_ID = -1; }, "Kein Fach ausgewählt"},
        {"course without course", [](TTLOptionen &o) { o.kurs = true; }, "Kein Kurs ausgewählt"},
        {"no kind", [](TTLOptionen &o) { o.TL_Art_ID = 0; }, "Keine Art der Teilleistung ausgewählt"},
        {"no date", [](TTLOptionen &o) { o.TL_Datum = QDate(); }, "Kein Datum ausgewählt"},
        {"no teacher", [](TTLOptionen &o) { o.TL_Lehrer_ID = -1; }, "Keine Lehrkraft ausgewählt"},
        {"first failure wins", [](TTLOptionen &o) { o.TL_Art_ID = 0, o.TL_Lehrer_ID = -1; },
         "Keine Art der Teilleistung ausgewählt"},
    };
    for (const Fall &fall : faelle) {
        TTLOptionen o = opt;
        fall.aendern(o);
        EXPECT_EQ(tl::OptionenPruefen(o), QString::fromUtf8(fall.meldung)) << fall.name;
    }
}

TEST_P(GitterTeilleistungen, IndividualModeUpdatesTheExistingOneAndInsertsTheNewOne)
{
    // Each student of the class gets one record. Where a partial grade of this kind is stored it
    // shows those values, so Anna has 2 and 1 October; otherwise it is filled from the options, as
    // with Bert's remark.
    ASSERT_TRUE(daten->AuswahlLaden(opt));
    ASSERT_EQ(daten->mdTL().recordCount(), 2);
    ASSERT_TRUE(gehe(QStringLiteral("Anna")));
    EXPECT_EQ(f("TL_ID")->asInteger(), tlAnna);
    EXPECT_EQ(f("NotenKrz")->asString(), QStringLiteral("2"));
    EXPECT_EQ(f("Datum")->value().toDate(), QDate(2024, 10, 1));
    EXPECT_TRUE(f("Bemerkung")->isNull()); // the existing one has none
    ASSERT_TRUE(gehe(QStringLiteral("Bert")));
    EXPECT_EQ(f("Bemerkung")->asString(), QStringLiteral("Bruchrechnung"));
    // A value is set between edit and post. The grade is checked in post, and only a post that
    // succeeds sets FModified.
    ASSERT_TRUE(daten->mdTL().edit());
    f("NotenKrz")->setValue(QStringLiteral("3-"));
    ASSERT_TRUE(daten->mdTL().post());
    EXPECT_TRUE(daten->FModified);
    QString fehler;
    ASSERT_TRUE(daten->Speichern(&fehler)) << fehler.toStdString();
    EXPECT_EQ(tlAnzahl(), 2);
    db::ResultSet rs;
    ASSERT_TRUE(con().select(QStringLiteral("select Art_ID, NotenKrz, Lehrer_ID, Bemerkung, Datum from "
                                            "SchuelerEinzelleistungen where Leistung_ID=?"),
                             rs, {lb}));
    ASSERT_EQ(rs.rows.size(), 1);
    // Only the grade was typed; kind, teacher, remark and date of the new row come from the
    // options.
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), klassenarbeit);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("3-"));
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), lehrerB);
    EXPECT_EQ(rs.rows.at(0).at(3).toString(), QStringLiteral("Bruchrechnung"));
    EXPECT_EQ(rs.rows.at(0).at(4).toDate(), QDate(2024, 11, 15));
    // Anna's row: updated with the chosen teacher, not doubled
    EXPECT_EQ(
        wert(QStringLiteral("select Lehrer_ID from SchuelerEinzelleistungen where ID=?"), {tlAnna}).toInt(),
        lehrerB);
    // a second save updates, it does not insert again
    ASSERT_TRUE(daten->Speichern(&fehler)) << fehler.toStdString();
    // For the count to stay at 2, the second save has to recognise Bert's row as stored, although
    // his record was loaded without one.
    EXPECT_EQ(tlAnzahl(), 2);
}

TEST_P(GitterTeilleistungen, ClearedGradeOfAnExistingOneIsWrittenAsNull)
{
    ASSERT_TRUE(daten->AuswahlLaden(opt));
    ASSERT_TRUE(gehe(QStringLiteral("Anna")));
    ASSERT_TRUE(daten->mdTL().edit());
    // An empty variant and not an empty text, since the column has to become null.
    f("NotenKrz")->setValue(QVariant());
    ASSERT_TRUE(daten->mdTL().post());
    ASSERT_TRUE(daten->Speichern());
    // The row itself stays: clearing the grade does not delete the partial grade.
    EXPECT_TRUE(
        wert(QStringLiteral("select NotenKrz from SchuelerEinzelleistungen where ID=?"), {tlAnna}).isNull());
    EXPECT_EQ(tlAnzahl(), 1); // Bert without grade: nothing
}

TEST_P(GitterTeilleistungen, WrongGradeKeepsTheRecordInEdit)
{
    ASSERT_TRUE(daten->AuswahlLaden(opt));
    ASSERT_TRUE(gehe(QStringLiteral("Bert")));
    ASSERT_TRUE(daten->mdTL().edit());
    f("NotenKrz")->setValue(QStringLiteral("7"));
    meldungen.clear();
    // A refused post leaves the record open so that the value can be corrected, and as nothing was
    // taken over, FModified must stay false.
    EXPECT_FALSE(daten->mdTL().post());
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Falsche Note")});
    EXPECT_EQ(daten->mdTL().state(), db::DatasetState::Edit);
    EXPECT_FALSE(daten->FModified);
}

TEST_P(GitterTeilleistungen, RowsOnlyForTheirTeachers)
{
    struct Fall
    {
        const char *name;
        bool recht23, kursModus;
        std::function<qint64()> lehrer;
        QStringList namen;
    };
    const Fall faelle[] = {
        {"right 23", true, false, [] { return 0; }, {"Anna, Test", "Bert, Test"}},
        {"no teacher ID", false, false, [] { return 0; }, {}},
        {"subject teacher", false, false, [this] { return lehrerA; }, {"Anna, Test"}},
        {"additional teacher", false, false, [this] { return lehrerC; }, {"Bert, Test"}},
        {"course teacher",
         false,
         true,
         [this] { return lehrerA + lehrerB + lehrerC; },
         {"Anna, Test", "Bert, Test"}},
    };
    // DDD teaches neither row and is not the teacher named in the course. The entry in KursLehrer
    // is the only link, and in course mode it is enough for both rows.
    const int fremd = fx->lehrer(QStringLiteral("DDD"));
    sql(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID) values (?, ?)"), {kurs, fremd});
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Right and teacher have to be set before loading, because they decide which rows come
        // into the table.
        daten->Recht23 = fall.recht23;
        daten->Lehrer_ID = fall.kursModus ? fremd : fall.lehrer();
        TTLOptionen o = opt;
        o.kurs = fall.kursModus;
        // Set in every case; whether the class or the course counts is decided by kurs.
        o.TL_Kurs_ID = kurs;
        ASSERT_TRUE(daten->AuswahlLaden(o));
        QStringList namen;
        for (int r = 0; r < daten->mdTL().recordCount(); ++r)
            namen << daten->mdTL().rowValue(r, 1).toString();
        EXPECT_EQ(namen, fall.namen);
        // the same rule in the filter mode
        if (!fall.kursModus) {
            // Filter mode shows stored partial grades only, and Anna has the only one. The count
            // is therefore 1 if the teacher may see her row and otherwise 0, even for CCC, who may
            // see Bert's.
            daten->IndividuellerModus = false;
            daten->Schueler_IDs = {anna, bert};
            ASSERT_TRUE(daten->FilterLaden(m, klassenarbeit));
            EXPECT_EQ(daten->mdTL().recordCount(), namen.contains(QStringLiteral("Anna, Test")) ? 1 : 0);
            // The same data object serves all cases, and the next one loads through the options
            // again.
            daten->IndividuellerModus = true;
        }
    }
}

TEST_P(GitterTeilleistungen, FilterModeAndTheDateTool)
{
    // Without a stored partial grade Bert would not appear in filter mode. This one has neither
    // date nor grade, which leaves something for the date tool to fill.
    const int tlBert = fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "Art_ID"},
                                  {lb, klassenarbeit});
    daten->IndividuellerModus = false;
    daten->Schueler_IDs = {anna, bert};
    ASSERT_EQ(daten->FilterFaecher().size(), 1);
    ASSERT_EQ(daten->FilterArten().size(), 1);
    EXPECT_EQ(daten->FilterArten().first().krz, QStringLiteral("Klassenarbeit"));
    ASSERT_TRUE(daten->FilterLaden(m, klassenarbeit));
    ASSERT_EQ(daten->mdTL().recordCount(), 2);
    // With false only empty dates are filled, with true all are overwritten: Anna keeps 1 October
    // here and gets 3 December at the end.
    daten->DatumUebernehmen(QDate(2024, 12, 2), false);
    ASSERT_TRUE(gehe(QStringLiteral("Anna")));
    EXPECT_EQ(f("Datum")->value().toDate(), QDate(2024, 10, 1)); // kept
    ASSERT_TRUE(gehe(QStringLiteral("Bert")));
    EXPECT_EQ(f("Datum")->value().toDate(), QDate(2024, 12, 2));
    EXPECT_TRUE(daten->FModified);
    ASSERT_TRUE(daten->mdTL().edit());
    f("NotenKrz")->setValue(QStringLiteral("1"));
    ASSERT_TRUE(daten->mdTL().post());
    // the additional teacher signed in gives the grade
    daten->Lehrer_ID = lehrerC;
    // The teacher was set after the grade had been posted and still ends up in the row, so it is
    // applied on saving and not on posting.
    ASSERT_TRUE(daten->Speichern());
    EXPECT_EQ(
        wert(QStringLiteral("select Lehrer_ID from SchuelerEinzelleistungen where ID=?"), {tlBert}).toInt(),
        lehrerC);
    EXPECT_EQ(
        wert(QStringLiteral("select NotenKrz from SchuelerEinzelleistungen where ID=?"), {tlBert}).toString(),
        QStringLiteral("1"));
    daten->DatumUebernehmen(QDate(2024, 12, 3), true);
    ASSERT_TRUE(gehe(QStringLiteral("Anna")));
    EXPECT_EQ(f("Datum")->value().toDate(), QDate(2024, 12, 3));
}

TEST_P(GitterTeilleistungen, AFailingStatementWritesNothing)
{
    ASSERT_TRUE(daten->AuswahlLaden(opt));
    // Bert's record will be inserted and Anna's updated, so the save mixes both kinds of
    // statement.
    ASSERT_TRUE(gehe(QStringLiteral("Bert")));
    ASSERT_TRUE(daten->mdTL().edit());
    f("NotenKrz")->setValue(QStringLiteral("4"));
    ASSERT_TRUE(daten->mdTL().post());
    ASSERT_TRUE(gehe(QStringLiteral("Anna")));
    ASSERT_TRUE(daten->mdTL().edit());
    f("NotenKrz")->setValue(QStringLiteral("1"));
    ASSERT_TRUE(daten->mdTL().post());
    QString fehler;
    {
        // The refusal covers only rows for Bert's lb and ends with this block, so the reads after
        // it find a normal table.
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerEinzelleistungen"),
                                       QStringLiteral("Leistung_ID"), lb);
        EXPECT_FALSE(daten->Speichern(&fehler));
    }
    EXPECT_TRUE(fehler.contains(QStringLiteral("Bert, Test"))) << fehler.toStdString();
    // Anna's change alone would have been accepted. Her old grade 2 shows that the records are
    // saved together or not at all.
    EXPECT_EQ(
        wert(QStringLiteral("select NotenKrz from SchuelerEinzelleistungen where ID=?"), {tlAnna}).toString(),
        QStringLiteral("2"));
    EXPECT_EQ(tlAnzahl(), 1);
    // The changes still count as unsaved, so the user can save again once the cause is gone.
    EXPECT_TRUE(daten->FModified);
}

TEST_P(GitterTeilleistungen, OptionsDialogChoosesTheOnlyTeacherAndChecksOnOk)
{
    // Bert's row only: one teacher besides the additional one is gone
    sql(QStringLiteral("update SchuelerLeistungsdaten set Zusatzkraft_ID=NULL, Fachlehrer_ID=? where ID=?"),
        {lehrerA, lb});
    groups::TFrm_GruppenTeilleistungOptionen dlg(con(), sja.at(2));
    // The boxes build on one another: the class opens the subjects, and class and subject together
    // give the teachers. The choices below have to keep this order.
    EXPECT_FALSE(dlg.grpKurs->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.cbFach->isEnabled());
    dlg.cbKlasse->setCurrentIndex(dlg.cbKlasse->findData(opt.TL_Klasse_ID));
    ASSERT_TRUE(dlg.cbFach->isEnabled());
    ASSERT_EQ(dlg.cbFach->count(), 1);
    dlg.cbFach->setCurrentIndex(0);
    // After the update both rows have AAA and no additional teacher, which leaves a single entry.
    EXPECT_EQ(dlg.cbLehrer->currentData().toInt(), lehrerA); // the only one, chosen
    meldungen.clear();
    // A failed check shows its message and does not close the dialog, so the result stays at
    // Rejected, the value a QDialog starts with.
    dlg.accept();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Keine Art der Teilleistung ausgewählt")});
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    dlg.cbArt->setCurrentIndex(0);
    // "Kurs" without a subject: no course list, OK names the course
    dlg.rbKurs->setChecked(true);
    EXPECT_TRUE(dlg.grpKurs->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.cbKurs->isEnabled());
    meldungen.clear();
    // The subject picked under "Klasse" does not count for "Kurs". This call gives the first
    // message and the OK after it the second, both in the same list.
    EXPECT_FALSE(dlg.LehrerlisteOeffnen());
    dlg.accept();
    EXPECT_EQ(meldungen, (QStringList{QStringLiteral("Bitte wählen Sie ein Fach und einen Kurs aus"),
                                      QStringLiteral("Kein Kurs ausgewählt")}));
    // back to "Klasse": its choices count again
    dlg.rbKlasse->setChecked(true);
    EXPECT_FALSE(dlg.grpKurs->isVisibleTo(&dlg));
    const TTLOptionen o = dlg.Optionen();
    EXPECT_FALSE(o.kurs);
    // Only the active side is read: the subject comes from the class boxes, and the course stays
    // at -1 for not chosen.
    EXPECT_EQ(o.TL_Fach_ID, m);
    EXPECT_EQ(o.TL_Kurs_ID, -1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The date of the new partial grades is read as the office types it; a text that is no date is
// refused on OK.
TEST_P(GitterTeilleistungen, OptionsDateAsTyped)
{
    groups::TFrm_GruppenTeilleistungOptionen dlg(con(), sja.at(2));
    dlg.cbKlasse->setCurrentIndex(dlg.cbKlasse->findData(opt.TL_Klasse_ID));
    dlg.cbFach->setCurrentIndex(0);
    dlg.cbArt->setCurrentIndex(0);
    // Without a choice the index is -1 and is raised to 0; a teacher the dialog has already chosen
    // is kept.
    dlg.cbLehrer->setCurrentIndex(std::max(dlg.cbLehrer->currentIndex(), 0));
    const struct
    {
        // A null datum marks a text that has to be refused. "3.4." lacks the year; "3.4.12" is
        // read with the day first and the year in this century, as 3 April 2012. The refused text
        // has to come first, because the one dialog serves both cases and its result stays at
        // Accepted once it has been accepted.
        const char *getippt, *datum;
    } faelle[] = {{"3.4.", nullptr}, {"3.4.12", "2012-04-03"}};
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.getippt);
        // The field starts with a valid date, as OK passes in the test above without one being
        // typed, so it is emptied first.
        dlg.edDatum->clear();
        QTest::keyClicks(dlg.edDatum, QLatin1String(c.getippt));
        meldungen.clear();
        dlg.accept();
        if (c.datum) {
            EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
            EXPECT_EQ(dlg.Optionen().TL_Datum.toString(Qt::ISODate), QLatin1String(c.datum));
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(meldungen, QStringList{QStringLiteral("Kein Datum ausgewählt")});
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        }
    }
}

// The date beside the filter shows whole.
TEST_P(GitterTeilleistungen, GridsDateFieldShowsTheWholeDate)
{
    groups::TFrm_GruppenTeilleistungen f(std::move(daten));
    // Takes the place of the options dialog, which would wait for a user.
    f.optionenWaehlen = [this] { return std::optional<TTLOptionen>(opt); };
    ASSERT_TRUE(f.AuswahlLaden());
    // As narrow as the main window leaves it beside the group page.
    f.resize(560, 420);
    f.show();
    // The layout gives the field its final width only when events are handled, so measuring right
    // after show() would be too early.
    QApplication::processEvents();
    // An empty field would need almost no width and let both comparisons pass without proving
    // anything.
    ASSERT_FALSE(f.edDatum->text().isEmpty());
    const int text = f.edDatum->fontMetrics().horizontalAdvance(f.edDatum->text()) + 8;
    EXPECT_GE(f.edDatum->width(), text);
    // what the filter row's layout keeps however narrow the window gets
    EXPECT_GE(std::max(f.edDatum->minimumWidth(), f.edDatum->minimumSizeHint().width()), text);
    f.close();
}

TEST_P(GitterTeilleistungen, GridClosesWhenTheOptionsAreCancelled)
{
    groups::TFrm_GruppenTeilleistungen f(std::move(daten));
    // An empty optional stands for options that were cancelled.
    f.optionenWaehlen = [] { return std::optional<TTLOptionen>(); };
    f.show();
    // The window may close itself only once events are handled. Three rounds are the limit, so a
    // window that stays open fails the check and does not hang the test.
    for (int i = 0; i < 3 && f.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_P(GitterTeilleistungen, Screenshots)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (mariadb())
        GTEST_SKIP() << "one picture is enough";
    // Loading goes by the IDs, as the other tests show; these texts are set so that the picture
    // has its captions.
    opt.TL_Fach = QStringLiteral("M");
    opt.TL_Klasse = QStringLiteral("07a");
    opt.TL_ArtText = QStringLiteral("Klassenarbeit");
    opt.TL_Lehrer = QStringLiteral("Lehrer BBB, Test (BBB)");
    groups::TFrm_GruppenTeilleistungen f(std::move(daten));
    f.optionenWaehlen = [this] { return std::optional<TTLOptionen>(opt); };
    ASSERT_TRUE(f.AuswahlLaden());
    f.resize(760, 420);
    uitest::shootWindow(&f, QStringLiteral("gruppen-teilleistungen"));
    groups::TFrm_GruppenTeilleistungOptionen dlg(con(), sja.at(2));
    dlg.cbKlasse->setCurrentIndex(0);
    dlg.cbFach->setCurrentIndex(0);
    uitest::shootWindow(&dlg, QStringLiteral("gruppen-teilleistung-optionen"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, GitterTeilleistungen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
