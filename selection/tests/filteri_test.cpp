/*
 * Drives the individual filter dialog the way a user does: criteria are set in its widgets, Testen
 * builds one condition from them, and the host runs it on an SQLite school database and returns
 * the number of hits. Testen returns -1 when it refuses the input, and then the host is not asked.
 * The fixture records the ids found, the filter's text, the messages and the calls for the
 * standard filter. Tests that need other rights, terms or school forms change the host copy, hand
 * it over with setHost and call FormShow again. The checked combo box used for lists of values is
 * tested at the end on its own.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/util/messagedialog.h"
#include "selection/checkcombobox.h"
#include "selection/filteri.h"
#include "selection/tests/schuldb.h"
#include "ui/choicewidgets.h"

namespace {

// The dialog on a real school file: the host runs the tested condition as the list would.
class FilterIDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        QString grund;
        ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
        ASSERT_TRUE(db.con.execute(
            QStringLiteral("INSERT INTO K_ErzieherArt (ID, Bezeichnung) VALUES (3, 'Mutter')")));
        // Gives the guardian records the kind inserted above, so that choosing "Mutter" in the
        // dialog can find their pupil.
        ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzieherArt_ID=3")));
        status.addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
        status.addField(QStringLiteral("text"), db::FieldType::String, 40);
        ASSERT_TRUE(status.loadRows({{QStringLiteral("0"), QStringLiteral("Neuaufnahme")},
                                     {QStringLiteral("2"), QStringLiteral("Aktiv")},
                                     {QStringLiteral("8"), QStringLiteral("Abschluss")}}));
        // Answers each message as if OK had been pressed, so no box blocks the test. The handler
        // is global and captures the fixture, hence its removal in TearDown.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::DefaultMessageDialogResult(util::mbOK);
        });
        TFilterIHost h;
        // Only right 11 is granted here; tests of further pages replace this function.
        h.Darf = [](int recht) { return recht == 11; };
        h.Verbindung = &db.con;
        h.Status = &status;
        // Text and bound values go to the database together, and the number of ids becomes the
        // result of Testen.
        h.Testen = [this](const selection::SqlBedingung &b, const QString &text) {
            gefunden = db.ids(b.text(), b.werte());
            bedingungsText = text;
            return int(gefunden.size());
        };
        h.StandardFilter = [this] { ++standard; };
        h.ListenSQL = [] { return QStringLiteral("select * from Schueler where Name='O''Neill'"); };
        // The path has no extension; the dialog adds ".sql" itself, as the test that reads the
        // file shows.
        h.DateiWaehlen = [this] { return ablage.filePath(QStringLiteral("filter")); };
        // Kept so that a test can change single entries and pass the whole host to the dialog
        // again.
        host = h;
        dlg.setHost(h);
        dlg.resize(1000, 560);
        dlg.show();
        dlg.FormShow();
    }
    void TearDown() override { util::SetMessageDialogHandler({}); }

    selection::test::SchulDb db;
    db::MemTable status;
    TFilterIHost host;
    // Declared after the database and the status table, so it is destroyed before them; the host
    // it holds points to both.
    TFrm_FilterI dlg;
    QStringList meldungen;
    QList<qint64> gefunden;
    QString bedingungsText;
    int standard = 0;
    QTemporaryDir ablage;
};

TEST_F(FilterIDialog, TestShowsTheNumberAndEnablesTheButtons)
{
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());
    // The dialog opens with criteria already set, active and not deleted, which is why an
    // untouched dialog finds pupils 1 and 2.
    EXPECT_EQ(dlg.Testen(), 2);
    EXPECT_EQ(gefunden, (QList<qint64>{1, 2}));
    EXPECT_EQ(bedingungsText, QStringLiteral("Individueller Filter"));
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Test erfolgreich...2 Schüler gefunden")});
    for (QPushButton *b : {dlg.btnUebernehmen, dlg.btnSpeichern, dlg.btnSQLSpeichern})
        EXPECT_TRUE(b->isEnabled());

    // Nothing found: the buttons go off and no success is claimed.
    meldungen.clear();
    // The earlier hits had enabled the buttons, so this also shows that a later test without hits
    // takes them back.
    dlg.edGeburtsort->setText(QStringLiteral("Nirgendwo"));
    dlg.edFilterName->setText(QStringLiteral("Aus Nirgendwo"));
    EXPECT_EQ(dlg.Testen(), 0);
    EXPECT_EQ(bedingungsText, QStringLiteral("Aus Nirgendwo"));
    EXPECT_TRUE(meldungen.isEmpty());
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());

    // The apostrophe has to reach the database as part of the value; it must not end a string in
    // the condition.
    dlg.edGeburtsort->setText(QStringLiteral("St. John'"));
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));
}

TEST_F(FilterIDialog, DoubleClickNegatesAndEmptyConditionsAreRefused)
{
    // The point lies inside the viewport, where a double click toggles the negation of the whole
    // list. A bold font marks the negated state.
    QTest::mouseDClick(dlg.clbStatus->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(TFrm_FilterI::Negiert(dlg.clbStatus));
    EXPECT_EQ(dlg.Testen(), 2);
    EXPECT_EQ(gefunden, (QList<qint64>{3, 4})) << "not active, not deleted";
    TFrm_FilterI::NegationUmschalten(dlg.clbStatus);
    EXPECT_FALSE(dlg.clbStatus->font().bold());

    // Index 0 is the empty choice, so 1 is "Mutter". Of the active pupils only number 2 has a
    // guardian record.
    dlg.cbErzieherArt->setCurrentIndex(1);
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));

    // Negates everything, including the condition that the pupil is not deleted: of five pupils
    // all but number 2 remain, which makes 4. If that condition were kept outside the negation,
    // the count would be 3.
    dlg.chbxGanzeAbfrageNegieren->setChecked(true);
    EXPECT_EQ(dlg.Testen(), 4);

    // The criteria are now removed one after the other while the overall negation stays checked. A
    // negation with nothing to negate is refused with a message and must not find everybody.
    meldungen.clear();
    for (int i = 0; i < dlg.clbStatus->count(); ++i)
        dlg.clbStatus->item(i)->setCheckState(Qt::Unchecked);
    dlg.cbErzieherArt->setCurrentIndex(0);
    QTest::mouseClick(dlg.ynGeloescht->btnX, Qt::LeftButton);
    EXPECT_EQ(dlg.Testen(), -1);
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Keine Filterbedingung definiert")});

    meldungen.clear();
    // A date that does not exist stops the test with its own message, even though it is now the
    // only criterion entered.
    dlg.edGeburtVon->setText(QStringLiteral("31.02.2010"));
    EXPECT_EQ(dlg.Testen(), -1);
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().contains(QStringLiteral("kein gültiges Datum")));
}

// The date ranges read a date as the office types it anywhere else.
TEST_F(FilterIDialog, DateRangesTakeTheShortFormsOfADate)
{
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE Schueler SET Geburtsdatum='2012-03-04' WHERE ID=1")));
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE Schueler SET Geburtsdatum='2010-05-06' WHERE ID=2")));
    // The first three rows are the same range in three spellings, and "12" is read as 2012. The
    // fourth has no upper end and so finds the birthdays of 2010 and 2012. In the last one the
    // short form is understood, but 31 February is refused.
    const struct
    {
        const char *von, *bis;
        int anzahl;
        QList<qint64> ids;
    } faelle[] = {
        {"01.01.2012", "31.12.2012", 1, {1}}, {"1.1.12", "31.12.12", 1, {1}}, {"010112", "311212", 1, {1}},
        {"1.1.2010", "", 2, {1, 2}},          {"31.02.12", "", -1, {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.von);
        meldungen.clear();
        // A refused test does not reach the host, so without this the ids of the previous row
        // would still be here.
        gefunden.clear();
        dlg.edGeburtVon->setText(QString::fromLatin1(f.von));
        dlg.edGeburtBis->setText(QString::fromLatin1(f.bis));
        EXPECT_EQ(dlg.Testen(), f.anzahl);
        EXPECT_EQ(gefunden, f.ids);
        // One message either way: the number found or the complaint about the date.
        ASSERT_EQ(meldungen.size(), 1);
        EXPECT_EQ(meldungen.first().contains(QStringLiteral("kein gültiges Datum")), f.anzahl < 0)
            << meldungen.first().toStdString();
    }
}

TEST_F(FilterIDialog, ResetByTheUserReturnsToTheStandardFilterAndSqlGoesToAFile)
{
    dlg.Testen();
    dlg.SQLInDateiSpeichern();
    QFile f(ablage.filePath(QStringLiteral("filter.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the list's complete statement as the host supplies it, not just the tested
    // condition.
    EXPECT_EQ(f.readAll(), QByteArray("select * from Schueler where Name='O''Neill'"));

    dlg.spEPJahre->setValue(2);
    TFrm_FilterI::NegationUmschalten(dlg.cbGeschlecht);
    // Called directly, the reset empties the criteria and switches the buttons off but does not
    // call the host. The click on the button below does the same and also asks for the standard
    // filter, so the counter goes to 1 there.
    dlg.Zuruecksetzen();
    EXPECT_EQ(standard, 0) << "a reset by the program keeps the list";
    EXPECT_EQ(dlg.spEPJahre->value(), 0);
    EXPECT_FALSE(TFrm_FilterI::Negiert(dlg.cbGeschlecht));
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());
    QTest::mouseClick(dlg.btnZuruecksetzen, Qt::LeftButton);
    EXPECT_EQ(standard, 1);

    // Saves a picture of the dialog for looking at, only when the variable names a folder; a
    // normal run leaves this out.
    if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
        QDir().mkpath(ordner);
        TFrm_FilterI::NegationUmschalten(dlg.clbKonfession);
        dlg.edGeburtsort->setText(QStringLiteral("Lindau"));
        EXPECT_TRUE(dlg.grab().save(ordner + QStringLiteral("/filteri.png")));
    }
}

// The other pages: pending take-overs join their lists, the remark list negates by double click,
// section criteria need a section, grade rows and consents narrow the list.
TEST_F(FilterIDialog, OtherPagesReadTheirCriteria)
{
    // Pupils 1 and 2 both get a record in term 2, with grade 2 and grade 5 in D. The remark and
    // the consent belong to pupil 2 alone, so each criterion below can tell the two active pupils
    // apart.
    for (const char *sql : {
             "INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Info')",
             "INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Bemerkung) VALUES (1, 2, 1, 'x')",
             "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)",
             "INSERT INTO EigeneSchule_Faecher (ID, FachKrz) VALUES (5, 'D')",
             "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID) VALUES "
             "(11, 1, 2), (12, 2, 2)",
             "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz) VALUES (1, 11, 5, "
             "'2'), "
             "(2, 12, 5, '5')",
             "INSERT INTO K_Datenschutz (ID, Bezeichnung) VALUES (1, 'Foto')",
             "INSERT INTO SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status, Abgefragt) VALUES (2, 1, "
             "'+', 1)",
         })
        ASSERT_TRUE(db.con.execute(QString::fromUtf8(sql))) << sql;
    // The section page needs right 21 in addition; without it the grade and section criteria could
    // not be reached.
    host.Darf = [](int recht) { return recht == 11 || recht == 21; };
    host.AktAbschnitt = 2;
    host.Notenskala = [] {
        return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    };
    dlg.setHost(host);
    dlg.FormShow();
    EXPECT_FALSE(dlg.pcFilter->isTabVisible(dlg.pcFilter->indexOf(dlg.tsBerufskolleg)));
    EXPECT_TRUE(dlg.pcFilter->isTabVisible(dlg.pcFilter->indexOf(dlg.tsLernabschnitt)));
    // The chooser starts on the host's current term; its label is made of year 2025 and section 2.
    EXPECT_EQ(dlg.cbAbschnitt->currentText(), QStringLiteral("2025/26, 2. Abschnitt"));

    // A current-section criterion without its term.
    auto *jahre = qobject_cast<QSpinBox *>(
        dlg.Kriterium.value(QStringLiteral("SchuelerLernabschnittsdaten.Schulbesuchsjahre")));
    ASSERT_TRUE(jahre);
    jahre->setValue(3);
    EXPECT_EQ(dlg.Testen(), -1);
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Bitte wählen Sie im Bereich \"Daten des aktuellen oder zuletzt "
                                         "besuchten Abschnittes \" ein Schuljahr aus")});
    // The years of attendance must go back to 0, or the tests that follow would be refused for the
    // same reason.
    dlg.Zuruecksetzen();
    EXPECT_EQ(jahre->value(), 0);

    // The remark kind still in its chooser joins the list at the test.
    meldungen.clear();
    dlg.cbVermerkart->setCurrentIndex(1);
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));
    ASSERT_EQ(dlg.lbVermerkarten->count(), 1);
    // isHidden is asked instead of isVisible because a widget on a page that is not in front is
    // never visible in Qt, whatever its own state.
    EXPECT_TRUE(dlg.gbVermerkBeziehung->isHidden());
    QTest::mouseDClick(dlg.lbVermerkarten->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(TFrm_FilterI::Negiert(dlg.lbVermerkarten));
    EXPECT_FALSE(dlg.gbVermerkBeziehung->isHidden());
    // Empties the chooser so that the next test has no pending kind to take over.
    dlg.cbVermerkart->setCurrentIndex(0);
    // The negated list asks for pupils without this remark; of the active pupils 1 and 2 that
    // leaves number 1.
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{1}));
    dlg.Zuruecksetzen();
    EXPECT_EQ(dlg.lbVermerkarten->count(), 0);
    EXPECT_FALSE(TFrm_FilterI::Negiert(dlg.lbVermerkarten));

    // A grade row of the chosen section; negated with exactly one row.
    dlg.cbNoteFach->setCurrentIndex(dlg.cbNoteFach->findText(QStringLiteral("D")));
    // The bounds are entered the wrong way round, from 3 to 1, and still work as a range: grade 2
    // of pupil 1 lies inside, grade 5 of pupil 2 outside.
    dlg.cbNoteVon->setCurrentIndex(dlg.cbNoteVon->findText(QStringLiteral("3")));
    dlg.cbNoteBis->setCurrentIndex(dlg.cbNoteBis->findText(QStringLiteral("1")));
    QTest::mouseClick(dlg.btnNoteUebernehmen, Qt::LeftButton);
    ASSERT_EQ(dlg.grdFaecher->rowCount(), 1);
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{1}));
    dlg.chbxNotenNegieren->setChecked(true);
    EXPECT_TRUE(dlg.chbxNotenNegieren->isChecked());
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));
    // The choosers still hold their values, so a second click adds a second row. From then on the
    // negation box does not stay checked.
    QTest::mouseClick(dlg.btnNoteUebernehmen, Qt::LeftButton);
    dlg.chbxNotenNegieren->setChecked(true);
    EXPECT_FALSE(dlg.chbxNotenNegieren->isChecked()) << "two rows cannot be negated";
    dlg.Zuruecksetzen();
    EXPECT_EQ(dlg.grdFaecher->rowCount(), 0);

    // A consent row.
    ASSERT_EQ(dlg.grdDatenschutz->rowCount(), 1);
    // The answer is chosen in a combo box placed in the table cell, so it is fetched as a cell
    // widget and not as an item.
    auto *zustimmung = qobject_cast<QComboBox *>(dlg.grdDatenschutz->cellWidget(0, 2));
    ASSERT_TRUE(zustimmung);
    // "Ja" corresponds to the '+' stored for pupil 2.
    zustimmung->setCurrentIndex(zustimmung->findText(QStringLiteral("Ja")));
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));
}

} // namespace

namespace {

// Checked combo boxes: a key on the closed box opens the list, Enter there toggles the current
// entry and keeps the list open, Delete unchecks everything.
// The section's change flag is named after the school form.
TEST_F(FilterIDialog, ChangeWithinTheYearIsNamedBySchoolForm)
{
    // Grants every right, so the labels depend on the school form alone.
    host.Darf = [](int) { return true; };
    // The label is found through the form layout from its field. An empty string comes back if the
    // layout or label is missing, so the comparison fails instead of the test crashing.
    const auto beschriftung = [this] {
        auto *f = qobject_cast<QFormLayout *>(dlg.ynRuecktritt->parentWidget()->layout());
        auto *l = f ? qobject_cast<QLabel *>(f->labelForField(dlg.ynRuecktritt)) : nullptr;
        return l ? l->text() : QString();
    };
    const auto abschluss = [this] {
        QWidget *art = dlg.Kriterium.value(QStringLiteral("Schueler.LSEntlassArt"));
        auto *f = art ? qobject_cast<QFormLayout *>(art->parentWidget()->layout()) : nullptr;
        auto *l = f ? qobject_cast<QLabel *>(f->labelForField(art)) : nullptr;
        return l ? l->text() : QString();
    };
    struct Fall
    {
        TSchulForm sf;
        const char *wechsel, *abschluss;
    };
    // The two labels do not follow the same grouping: WB shares the wording for the degree with BK
    // and SB, but the wording for the change with GY.
    for (const Fall &fall :
         {Fall{sfBK, "Wechsel innerhalb der Schule", "Höchster allgemeinbildender Abschluss"},
          Fall{sfSB, "Wechsel innerhalb der Schule", "Höchster allgemeinbildender Abschluss"},
          Fall{sfWB, "Rücktritt im Schuljahr", "Höchster allgemeinbildender Abschluss"},
          Fall{sfGY, "Rücktritt im Schuljahr", "Art des Abschlusses"}}) {
        host.SchulForm = fall.sf;
        // The same dialog is used for all forms, so each FormShow must also replace labels set for
        // the form before.
        dlg.setHost(host);
        dlg.FormShow();
        EXPECT_EQ(beschriftung(), QString::fromUtf8(fall.wechsel)) << int(fall.sf);
        EXPECT_EQ(abschluss(), QString::fromUtf8(fall.abschluss)) << int(fall.sf);
    }
}

// "akt. Abschnitt" puts the school's current term into the current-section criteria.
TEST_F(FilterIDialog, CurrentTermButtonTakesTheSchoolsTerm)
{
    ASSERT_TRUE(db.con.execute(QStringLiteral(
        "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)")));
    host.AktAbschnitt = 2;
    dlg.setHost(host);
    dlg.FormShow();
    auto *sja =
        qobject_cast<QComboBox *>(dlg.Kriterium.value(QStringLiteral("Schueler.Schuljahresabschnitts_ID")));
    ASSERT_TRUE(sja && dlg.btnAktAbschnitt);
    EXPECT_EQ(dlg.btnAktAbschnitt->toolTip(), QStringLiteral("aktuellen Abschnitt der Schule übernehmen"));
    // The current term is not preset here, so the value checked after the click comes from the
    // button.
    EXPECT_TRUE(sja->currentText().isEmpty());
    dlg.btnAktAbschnitt->click();
    // Reads the data stored with the entry, so the check does not hang on how the term is worded.
    EXPECT_EQ(sja->currentData(Qt::UserRole + 1).toInt(), 2) << sja->currentText().toStdString();
}

TEST(CheckComboBox, KeysToggleAndClear)
{
    TCheckComboBox box;
    box.addEintrag(QStringLiteral("5a"), 1);
    box.addEintrag(QStringLiteral("5b"), 2);
    // An entry without a key is reported by its text, which keeps it distinguishable in the list
    // of checked keys.
    box.addEintrag(QStringLiteral("Ohne Schlüssel"), QVariant());
    box.show();
    // The first key press only opens the list; no entry is checked by it.
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_TRUE(box.view()->isVisible());
    box.view()->setCurrentIndex(box.model()->index(1, 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_TRUE(box.view()->isVisible()) << "the list stays open";
    // Return and Enter are different keys in Qt, so each is tried on its own row.
    box.view()->setCurrentIndex(box.model()->index(2, 0));
    QTest::keyClick(box.view(), Qt::Key_Enter);
    EXPECT_EQ(box.angehakt(), (QVariantList{2, QStringLiteral("Ohne Schlüssel")}));
    EXPECT_EQ(box.angehakteTexte(), (QStringList{QStringLiteral("5b"), QStringLiteral("Ohne Schlüssel")}));
    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_EQ(box.angehakt(), QVariantList{2});
    QTest::keyClick(box.view(), Qt::Key_Delete);
    EXPECT_TRUE(box.angehakt().isEmpty());
    // Checked by code and then closed, to show that Delete also clears on the closed box and not
    // just in the open list.
    box.setAngehakt(0, true);
    box.hidePopup();
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_TRUE(box.angehakt().isEmpty());
}

// The click that opens the list ends over the entry beneath the box; only a click in the list
// itself checks an entry.
TEST(CheckComboBox, TheReleaseOfTheOpeningClickChecksNothing)
{
    TCheckComboBox box;
    for (const char *k : {"5a", "5b", "5c"})
        box.addEintrag(QString::fromLatin1(k), QString::fromLatin1(k));
    box.show();
    // The clicks below are aimed at positions in the list, so the window must really be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mousePress(&box, Qt::LeftButton);
    ASSERT_TRUE(box.view()->isVisible());
    QWidget *liste = box.view()->viewport();
    const QPoint zweite = box.view()->visualRect(box.model()->index(1, 0)).center();
    // Press and release are sent separately because in real use the list opens between them and
    // receives the release. If that release counted as a click, opening the box would check the
    // entry under the mouse.
    QTest::mouseRelease(liste, Qt::LeftButton, {}, zweite);
    EXPECT_TRUE(box.angehakt().isEmpty());
    EXPECT_TRUE(box.view()->isVisible());
    // On the entry's text and on its check box alike one click checks it.
    const QRect r = box.view()->visualRect(box.model()->index(1, 0));
    // The first point lies near the right edge, beyond the check box, the second on the check box
    // itself. A second click at the same point must uncheck, which would fail if one click were
    // handled twice.
    for (const QPoint &p : {QPoint(r.right() - 4, r.center().y()), QPoint(r.left() + 8, r.center().y())}) {
        QTest::mouseClick(liste, Qt::LeftButton, {}, p);
        EXPECT_EQ(box.angehakt(), QVariantList{QStringLiteral("5b")}) << p.x();
        EXPECT_TRUE(box.view()->isVisible()) << "the list stays open";
        QTest::mouseClick(liste, Qt::LeftButton, {}, p);
        EXPECT_TRUE(box.angehakt().isEmpty()) << p.x();
    }
    // Checks the entry once more so that Escape has something to preserve: it closes the list and
    // discards nothing.
    QTest::mouseClick(liste, Qt::LeftButton, {}, zweite);
    QTest::keyClick(box.view(), Qt::Key_Escape);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.angehakt(), QVariantList{QStringLiteral("5b")});
}

} // namespace
