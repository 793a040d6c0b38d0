// The record dialogs as the program registers them, on the demo school: the card's choosers run
// through the test answerer and answer their callers.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSharedPointer>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "selection/ansprechpartner.h"
#include "selection/detaildialoge.h"
#include "selection/frmtessileditorneu.h"
#include "selection/klassenauswahl.h"
#include "selection/wiedervorlage.h"
#include "ui/modalhook.h"

using namespace sessiontest;

namespace {

// The names are written out as literals, so a dialog registered under another spelling fails here
// even if a shared constant was changed along with it. The loop uses EXPECT and prints the name,
// so one run lists each missing dialog and does not stop at the first.
TEST(DatensatzDialoge, RegisteredUnderTheNamesTheirCallersUse)
{
    for (const char *name : {"TFrm_KlassenAuswahl", "TFrm_WeitereAdressAngabe", "TFrm_ZeugnisBem",
                             "TFrm_ZertifikateZuweisen", "TFrmFachFehlStunden", "TFrm_AnsprechpArtner"})
        EXPECT_TRUE(mainwindow::StartDialogRegistriert(QString::fromLatin1(name))) << name;
    // The remark editor has its own check, because it is obtained through EditorErzeugen and not
    // through the start dialog registry.
    EXPECT_TRUE(EditorVerfuegbar());
}

TEST(DatensatzDialoge, ChoosersAnswerTheirCallersOnTheDemoSchool)
{
    // Declared before the sign-in, so that on leaving the test the signed-in program is destroyed
    // first and its demo school after it.
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();

    // the answerer picks the second class, types an address line and accepts
    QStringList klassen;
    // Installed after starten() has returned, because it replaces the answerer that was in place
    // until then. That one is kept in vorher and goes back in as the last step. The branches tell
    // the dialogs apart by class, and a dialog that matches none of them is answered with
    // Rejected.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *k = qobject_cast<TFrm_KlassenAuswahl *>(r.dialog)) {
            for (int i = 0; i < k->KlassenListe()->count(); ++i)
                klassen << k->KlassenListe()->item(i)->text();
            // Rows count from 0, so row 1 is the second class, the one klassen[1] holds after the
            // loop above. The answer is read back from the dialog after accept(), so it reports
            // what accept() really left as the result.
            k->KlassenListe()->setCurrentRow(1);
            k->accept();
            return k->result();
        }
        if (auto *w = qobject_cast<TFrm_WeitereAdressAngabe *>(r.dialog)) {
            // Here the text is set and Accepted returned without calling accept(), so the caller
            // has to fetch the line from the dialog after the answer.
            w->setZusatzAngabe(QStringLiteral("Hinterhaus"));
            return int(QDialog::Accepted);
        }
        if (auto *e = qobject_cast<TFrm_TessilEditorNeu *>(r.dialog)) {
            // Takes over the phrase at index 0. Its wording is what the check for "Fortschritte"
            // at the end of this test looks for.
            e->FloskelUebernehmen(0);
            e->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // The arguments carry a shared pointer to the map, not the map's content. The dialog's side
    // therefore writes into the same map that is read here after the call.
    mainwindow::TDialogErgebnis ergebnis(new QVariantMap);
    EXPECT_TRUE(
        mainwindow::StartDialogAufrufen(QString::fromLatin1(mainwindow::DlgKlassenAuswahl),
                                        {{QStringLiteral("MitCheckboxen"), true},
                                         {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}));
    // klassen was filled by the answerer during the call. Two entries are needed before klassen[1]
    // may be read below.
    ASSERT_GE(klassen.size(), 2);
    // A missing key would give 0 here, and the comparison with the class name below would then
    // fail.
    const qint64 klasse = ergebnis->value(QStringLiteral("Klassen_ID")).toLongLong();
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // Looks the returned ID up in the table and compares it with the text of the chosen row, which
    // proves that the list's text and the ID belong to the same class.
    EXPECT_EQ(c.scalar(QStringLiteral("select Klasse from Klassen where ID=?"), {klasse}).toString(),
              klassen[1]);
    // The answerer changes nothing that concerns InLS, so true is the value the chooser reports
    // when the user leaves it alone.
    EXPECT_TRUE(ergebnis->value(QStringLiteral("InLS")).toBool());

    // A fresh map, so nothing from the class chooser can be mistaken for this answer. The dialog
    // starts with an empty text, which leaves the answerer as the source of "Hinterhaus".
    mainwindow::TDialogErgebnis zusatz(new QVariantMap);
    EXPECT_TRUE(mainwindow::StartDialogAufrufen(
        QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe),
        {{QStringLiteral("Text"), QString()}, {QStringLiteral("Ergebnis"), QVariant::fromValue(zusatz)}}));
    EXPECT_EQ(zusatz->value(QStringLiteral("Text")).toString(), QStringLiteral("Hinterhaus"));

    // the remark editor through the launch's interface, on the demo phrases
    std::unique_ptr<IBemerkungsEditor> editor = EditorErzeugen(QString::fromLatin1(REMARK_EDITOR), nullptr);
    ASSERT_TRUE(editor);
    // Both queries work on c, which is declared earlier and so outlives them.
    db::Query floskeln(&c), gruppen(&c);
    // The inner join drops phrases whose group does not exist. Sorting by Kuerzel keeps the order
    // of the phrases independent of how the rows are stored.
    floskeln.setSql(QStringLiteral("select F.*, FG.Bezeichnung, FG.Farbe from Floskeln F, Floskelgruppen FG "
                                   "where FG.Kuerzel=F.FloskelGruppe order by F.Kuerzel"));
    gruppen.setSql(QStringLiteral("select * from Floskelgruppen order by Kuerzel"));
    ASSERT_TRUE(floskeln.open() && gruppen.open());
    TEditorAuftrag a;
    a.FloskelObergruppe = QStringLiteral("ALLG");
    // The job holds plain pointers to the two local queries, so they have to stay alive until
    // Bearbeiten has returned.
    a.DatenquelleFloskeln = &floskeln;
    a.DatenquelleFloskelGruppe = &gruppen;
    a.Text = QStringLiteral("Bisher.");
    a.SchuelerName = QStringLiteral("Berg");
    a.SchuelerVorName = QStringLiteral("Anna");
    a.SchuelerGeschlecht = QStringLiteral("4");
    // The editor dialog opens inside this call and is served by the third branch of the answerer.
    // The result is optional, so it must be checked before its lines are read.
    const std::optional<QStringList> zeilen = editor->Bearbeiten(a);
    ASSERT_TRUE(zeilen);
    // the text kept and the first demo phrase taken over
    const QString text = zeilen->join(u'\n');
    // Searches the joined lines, so it does not matter on which line the editor puts the old text
    // and the phrase.
    EXPECT_TRUE(text.contains(QStringLiteral("Bisher.")) && text.contains(QStringLiteral("Fortschritte")))
        << text.toStdString();
    ui::setModalAnswerer(vorher);
}

// The registration hands the main window's width keeper to the resubmission list, so a width
// changed in one opening is there in the next.
TEST(DatensatzDialoge, ResubmissionListKeepsItsWidthsInTheMainWindowsKeeper)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    // Without this check two null pointers would pass the comparison of the keepers below.
    ASSERT_NE(anmeldung.fenster().Breitenhalter(), nullptr);

    QList<TGridColWidthHandler *> halter;
    QList<int> gesehen;
    int gesetzt = 0;
    // Returning nullopt leaves a request unanswered by this handler, so it touches no dialog but
    // the resubmission list.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        auto *w = qobject_cast<TFrm_Wiedervorlage *>(r.dialog);
        if (!w)
            return std::nullopt;
        halter << w->Breiten;
        // The width is read before it is changed. The first entry is therefore the starting width,
        // the second what the next opening found.
        gesehen << w->grdWiedervorlage->columnWidth(1);
        // 0 marks the first opening. With a starting width of 100, gesetzt becomes 141, and the
        // second opening has to show 141 without setting anything itself.
        if (!gesetzt) {
            gesetzt = gesehen.first() + 41;
            w->grdWiedervorlage->setColumnWidth(1, gesetzt);
        }
        w->accept();
        return int(QDialog::Accepted);
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(mainwindow::StartDialogAufrufen(QString::fromLatin1(mainwindow::DlgWiedervorlage)));
    // Compares the whole list, which checks two things at once: the dialog was answered exactly
    // twice, and both times it held the main window's own keeper.
    EXPECT_EQ(halter, (QList<TGridColWidthHandler *>{anmeldung.fenster().Breitenhalter(),
                                                     anmeldung.fenster().Breitenhalter()}));
    ASSERT_EQ(gesehen.size(), 2);
    EXPECT_EQ(gesehen.at(1), gesetzt);
}

// The record dialogs as a new user reaches them in the signed-in program on the demo Gymnasium:
// each opens from its command, on a student it suits, and shows the demo's rows. With
// TESSIL_RECORD_DIALOG_SCREENSHOTS set, each dialog is also saved there as "rundgang-<class>.png".
TEST(DatensatzDialoge, EachDialogOpensFromItsCommandWithTheDemoRows)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 60;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    ASSERT_TRUE(kartei);

    const QString ordner = qEnvironmentVariable("TESSIL_RECORD_DIALOG_SCREENSHOTS");
    // A class that is absent never opened, and -1 means it opened without a list or without a
    // model. Hence contains() below proves the opening, while a value above 0 also proves rows.
    QMap<QString, int> zeilen; // dialog class -> rows of its first list
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (!r.dialog)
            return std::nullopt;
        const QString klasse = QString::fromLatin1(r.dialog->metaObject()->className());
        const QAbstractItemView *liste = r.dialog->findChild<QAbstractItemView *>();
        zeilen[klasse] = liste && liste->model() ? liste->model()->rowCount() : -1;
        if (!ordner.isEmpty()) {
            QDir().mkpath(ordner);
            // Grows the dialog to at least 900 by 500 and never shrinks it: 700 by 600 becomes 900
            // by 600.
            r.dialog->resize(r.dialog->size().expandedTo(QSize(900, 500)));
            r.dialog->grab().save(QDir(ordner).filePath(QStringLiteral("rundgang-%1.png").arg(klasse)));
        }
        return int(QDialog::Rejected);
    };
    // Expects a statement with one placeholder, filled with the current term's ID, and the
    // student's ID in the first column. No row gives 0, which fails the expectation and skips
    // locate(). EXPECT is used because ASSERT cannot return from a lambda with a bool result.
    // Events are processed so that queued updates of the card run before the caller goes on.
    const auto schuelerWaehlen = [&](const QString &sql) {
        const qint64 id = c.scalar(sql, {EigeneSchuleObj->AktAbschnittID()}).toLongLong();
        EXPECT_GT(id, 0) << sql.toStdString();
        const bool da = id > 0 && DM1->qrySchueler->locate(QStringLiteral("ID"), id);
        QApplication::processEvents();
        return da;
    };
    // Brings the page to the front as a user would before using its buttons. A missing page gives
    // null, which the callers assert on.
    const auto seite = [&](const char *name) {
        QWidget *s = kartei->Seite(QString::fromLatin1(name));
        if (s)
            kartei->Kartei->setCurrentWidget(s);
        QApplication::processEvents();
        return s;
    };

    // "Wiedervorlage zeigen" from the main window's actions
    mainwindow::TAktionsTabelle *aktionen = anmeldung.fenster().Aktionen();
    ASSERT_TRUE(aktionen);
    QAction *wiedervorlage = aktionen->Aktion(QStringLiteral("Act_SchuelerEd_Notice"));
    // The command must also be visible, since running a hidden one would not show that a user can
    // reach it.
    ASSERT_TRUE(wiedervorlage && wiedervorlage->isVisible());
    aktionen->Ausfuehren(wiedervorlage);
    EXPECT_TRUE(zeilen.contains(QStringLiteral("TFrm_Wiedervorlage")));

    // re-examinations on the term page of the student with the demo's filled re-examination
    ASSERT_TRUE(schuelerWaehlen(QStringLiteral("select A.Schueler_ID from SchuelerLernabschnittsdaten A where "
                                               "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and "
                                               "A.NPV_Fach_ID is not null order by A.ID")));
    // Same conditions and order as the choice of the student above, so its first row is the term
    // row of that student and gives the expected Abschnitt_ID.
    const qint64 gefuellt = c.scalar(QStringLiteral("select A.ID from SchuelerLernabschnittsdaten A where "
                                                    "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and "
                                                    "A.NPV_Fach_ID is not null order by A.ID"),
                                     {EigeneSchuleObj->AktAbschnittID()})
                                .toLongLong();
    // The registered start function is fetched first, because the wrapper below takes its place
    // under the same name. The wrapper notes the Abschnitt_ID it receives and passes the call on,
    // so the real dialog still opens.
    const mainwindow::TStartDialog nachpruefungen = mainwindow::StartDialogHolen(QStringLiteral("TFrm_Nachpruefungen"));
    qint64 erhalten = 0;
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrm_Nachpruefungen"), [&](const QVariantMap &a) {
        erhalten = a.value(QStringLiteral("Abschnitt_ID")).toLongLong();
        return nachpruefungen(a);
    });
    ASSERT_TRUE(seite("tsAktHJ"));
    mainwindow::TAktAbschnittFelder *felder = nullptr;
    // The page can hold several contents, so the one with the term fields is found by its class.
    for (mainwindow::TKarteiSeitenInhalt *i : kartei->Inhalte(QStringLiteral("tsAktHJ")))
        if (auto *f = qobject_cast<mainwindow::TAktAbschnittFelder *>(i))
            felder = f;
    ASSERT_TRUE(felder && felder->Act_ZeugnisAbs_Nachpruefungen);
    felder->Zeigen();
    felder->Act_ZeugnisAbs_Nachpruefungen->trigger();
    // Put back right after the trigger and before the expectations, since the wrapper refers to
    // local variables of this test.
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrm_Nachpruefungen"), nachpruefungen);
    EXPECT_TRUE(zeilen.contains(QStringLiteral("TFrm_Nachpruefungen")));
    EXPECT_EQ(erhalten, gefuellt) << "the term page hands over the current term's row";

    // the sibling search of a demo sibling: the family is listed
    ASSERT_TRUE(schuelerWaehlen(QStringLiteral(
        "select S.ID from Schueler S where S.Status=2 and S.Schuljahresabschnitts_ID=? and exists (select 1 from "
        "Schueler G where G.ID<>S.ID and G.Name=S.Name and G.Strassenname=S.Strassenname and G.HausNr=S.HausNr "
        "and G.Ort_ID=S.Ort_ID) order by S.ID")));
    ASSERT_TRUE(seite("tsIndivIDual"));
    QAction *geschwister = kartei->findChild<QAction *>(QStringLiteral("actGeschwisterSuchen"));
    ASSERT_TRUE(geschwister);
    // A disabled action ignores trigger(), so the check below also fails if the command is not
    // enabled for this student.
    geschwister->trigger();
    // A dialog that never opened gives 0 and one without a list -1, so both fail. The student was
    // chosen because another one shares name, street, house number and place, so at least one row
    // is due.
    EXPECT_GT(zeilen.value(QStringLiteral("TFrm_GeschwisterSuchen"), 0), 0) << "the demo family";

    // primary-school data from the school-visit page of a grade-5 student
    ASSERT_TRUE(schuelerWaehlen(QStringLiteral(
        "select A.Schueler_ID from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on "
        "J.ID=A.Jahrgang_ID where A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and J.ASDJahrgang='05' "
        "order by A.ID")));
    ASSERT_TRUE(seite("tsSchulbesuch"));
    auto *gsDaten = kartei->findChild<QPushButton *>(QStringLiteral("btnGSDaten"));
    ASSERT_TRUE(gsDaten);
    // click() does nothing on a disabled button, so the dialog appears only if the page enables it
    // for this grade-5 student.
    gsDaten->click();
    EXPECT_TRUE(zeilen.contains(QStringLiteral("TFrm_SchuelerGSDaten")));
}

} // namespace
