// Renders the source viewer (reading, editing, a refused text), both tabs of the report options,
// the data-source information and the three choice dialogs to PNG files for review.

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/query.h"
#include "reports/auswahldialoge.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/pipeinfo.h"
#include "reports/quelltextviewer.h"
#include "reports/reportconnection.h"
#include "reports/reportoptionen.h"
#include "reports/vorlagenpruefung.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

// The pictures are meant to be looked at. The assertions only make sure that the template loads
// and can be read, not that a window looks right.
TEST(Screenshots, SourceViewerAndOptions)
{
    // Rendering happens only on request through the environment variable, so an ordinary run skips
    // this test and writes no pictures.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    const QString vorlage = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Klassenliste mit Klassenleitung.rtm");

    reports::TfrmLister lesen;
    ASSERT_TRUE(lesen.DateiLaden(vorlage));
    // This only permits editing. The window stays in reading mode until BearbeitenUmschalten() is
    // called, as it is for the second window, so the two pictures show both modes of the same
    // template.
    lesen.setBearbeitenErlaubt(true);
    lesen.resize(980, 560);
    uitest::shootWindow(&lesen, QStringLiteral("quelltext-lesen"));

    reports::TfrmLister bearbeiten;
    ASSERT_TRUE(bearbeiten.DateiLaden(vorlage));
    bearbeiten.setBearbeitenErlaubt(true);
    bearbeiten.BearbeitenUmschalten();
    bearbeiten.resize(980, 560);
    // Blocks count from 0, so 15 is the sixteenth line. toggleBookmark() marks the line of the
    // caret, which is why the caret is moved before each call. It ends on the fifth line, where
    // the picture shows it.
    QTextCursor c(bearbeiten.Editor->document()->findBlockByNumber(15));
    bearbeiten.Editor->setTextCursor(c);
    bearbeiten.Editor->toggleBookmark(1);
    c = QTextCursor(bearbeiten.Editor->document()->findBlockByNumber(4));
    bearbeiten.Editor->setTextCursor(c);
    bearbeiten.Editor->toggleBookmark(2);
    uitest::shootWindow(&bearbeiten, QStringLiteral("quelltext-bearbeiten"));

    // The refusal of a broken edit as the program shows it.
    QFile f(vorlage);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the text in memory is broken. The template was opened for reading and stays as it is on
    // disk.
    const QByteArray kaputt = f.readAll().replace("</band>", "</bnd>");
    TMtnFrmMsgDialog meldung;
    // The text comes from the real check of the broken template, so the picture shows the wording
    // and position a user would get.
    meldung.Init(QStringLiteral("Die Vorlage wurde nicht gespeichert:\n") +
                     reports::VorlagenFehlerText(reports::VorlagenTextPruefen(kaputt, {})),
                 QString(), ui::mtError, ui::mbOK, {}, false);
    meldung.setWindowTitle(ui::applicationTitle());
    uitest::shootWindow(&meldung, QStringLiteral("quelltext-pruefungsfehler"));

    reports::TfrmOptionDlg optionen;
    uitest::shootWindow(&optionen, QStringLiteral("reportoptionen-allgemein"));
    optionen.PageControl->setCurrentIndex(1);
    uitest::shootWindow(&optionen, QStringLiteral("reportoptionen-extras"));
}

TEST(Screenshots, DataSourcesAndChoiceDialogs)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QString skip;
    dm1test::SchoolDb *school = dm1test::sharedSchool(dm1test::Kind::SQLite, &skip);
    ASSERT_TRUE(school);
    // Four classes share term 12, but only 31 and 33 have a teacher, so the class list can show
    // entries with and without one. The link rows come after the classes and teachers they refer
    // to. The statements contain umlauts and therefore must be converted from UTF-8.
    for (const char *sql : {
             "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
             "Schuljahresabschnitts_ID) VALUES (1, '123456', 'SG', 2, 1, 12)",
             "INSERT INTO Klassen (ID, Klasse, Sichtbar, Schuljahresabschnitts_ID) VALUES "
             "(31, '5a', '+', 12), (32, '5b', '+', 12), (33, '6a', '+', 12), (34, '6b', '+', 12)",
             "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname) VALUES (7, 'MUE', 'Müller'), (8, 'SCH', "
             "'Schmitz')",
             "INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (31, 7, 1), (33, 8, 1)",
             "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, Sichtbar) VALUES "
             "(41, '05', '+'), (42, '06', '+'), (43, '07', '+'), (44, 'EF', '+')",
             "INSERT INTO Personengruppen (ID, Gruppenname, Zusatzinfo) VALUES "
             "(51, 'Elternbeirat', ''), (52, 'Förderverein', ''), (53, 'Schulkonferenz', '')",
         })
        ASSERT_TRUE(school->conn.execute(QString::fromUtf8(sql)))
            << school->conn.lastErrorText().toStdString();
    QString error;
    auto reportCon = OpenReportConnection(school->conn, &error);
    ASSERT_TRUE(reportCon) << error.toStdString();
    TdmReports dm(reportCon.get(), &school->conn);
    dm.Initialisieren();
    // The same term as the classes inserted above. With a different one the class list would have
    // nothing of theirs to show.
    dm.SetSJA_ID_Aktuell(12);
    TdmPipelines pl(&dm);

    {
        reports::TfrmPipeInfo info(pl);
        QTreeWidgetItem *s =
            info.TreeView->findItems(QStringLiteral("Schueler"), Qt::MatchExactly | Qt::MatchRecursive)
                .value(0);
        ASSERT_TRUE(s);
        // Opened so that the detail sources below Schueler are visible in the picture.
        s->setExpanded(true);
        info.TreeView->setCurrentItem(s);
        uitest::shootWindow(&info, QStringLiteral("datenquellen-info"));
    }

    // One query and one entry list serve the three dialogs in turn. Each dialog takes its entries
    // through Fuellen() before the next load uses the list again.
    db::Query q(reportCon.get());
    q.setObjectName(QStringLiteral("qryVersetzung"));
    reports::TfrmKlassenSel klassen;
    QList<reports::TAuswahlEintrag> eintraege;
    QStringList felder;
    ASSERT_TRUE(reports::auswahl::KlassenLaden(q, dm, eintraege, felder));
    // The field names must be in the box before one is selected, because setCurrentText() on a box
    // that is not editable picks only an existing entry.
    klassen.ComboBox1->addItems(felder);
    klassen.ComboBox1->setCurrentText(QStringLiteral("Klasse"));
    klassen.Fuellen(eintraege);
    // Ticks just the second class, so the picture shows checked and unchecked entries side by
    // side.
    klassen.Liste()->item(1)->setCheckState(Qt::Checked);
    uitest::shootWindow(&klassen, QStringLiteral("auswahl-klassen"));

    reports::TfrmJahrgangSel jahrgaenge;
    ASSERT_TRUE(reports::auswahl::JahrgaengeLaden(q, eintraege));
    jahrgaenge.Fuellen(eintraege);
    jahrgaenge.btnAlleClick();
    uitest::shootWindow(&jahrgaenge, QStringLiteral("auswahl-jahrgaenge"));

    reports::TfrmPersonenGruppe gruppen;
    ASSERT_TRUE(reports::auswahl::PersonengruppenLaden(q, eintraege));
    gruppen.Fuellen(eintraege);
    uitest::shootWindow(&gruppen, QStringLiteral("auswahl-personengruppen"));
}

} // namespace
