// The record dialogs as the program registers them, on the demo school: the card's choosers run
// through the test answerer and answer their callers.

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "selection/ansprechpartner.h"
#include "selection/detaildialoge.h"
#include "selection/frmtessileditorneu.h"
#include "selection/klassenauswahl.h"
#include "ui/modalhook.h"

using namespace sessiontest;

namespace {

TEST(DatensatzDialoge, RegisteredUnderTheNamesTheirCallersUse)
{
    for (const char *name : {"TFrm_KlassenAuswahl", "TFrm_WeitereAdressAngabe", "TFrm_ZeugnisBem",
                             "TFrm_ZertifikateZuweisen", "TFrmFachFehlStunden", "TFrm_AnsprechpArtner"})
        EXPECT_TRUE(mainwindow::StartDialogRegistriert(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(EditorVerfuegbar());
}

TEST(DatensatzDialoge, ChoosersAnswerTheirCallersOnTheDemoSchool)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    ovrak::DemoOptions options;
    options.students = 40;
    if (!demo.aufbauen(options, &error, &skipped)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();

    // the answerer picks the second class, types an address line and accepts
    QStringList klassen;
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *k = qobject_cast<TFrm_KlassenAuswahl *>(r.dialog)) {
            for (int i = 0; i < k->KlassenListe()->count(); ++i)
                klassen << k->KlassenListe()->item(i)->text();
            k->KlassenListe()->setCurrentRow(1);
            k->accept();
            return k->result();
        }
        if (auto *w = qobject_cast<TFrm_WeitereAdressAngabe *>(r.dialog)) {
            w->setZusatzAngabe(QStringLiteral("Hinterhaus"));
            return int(QDialog::Accepted);
        }
        if (auto *e = qobject_cast<TFrm_TessilEditorNeu *>(r.dialog)) {
            e->FloskelUebernehmen(0);
            e->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    mainwindow::TDialogErgebnis ergebnis(new QVariantMap);
    EXPECT_TRUE(
        mainwindow::StartDialogAufrufen(QString::fromLatin1(mainwindow::DlgKlassenAuswahl),
                                        {{QStringLiteral("MitCheckboxen"), true},
                                         {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}));
    ASSERT_GE(klassen.size(), 2);
    const qint64 klasse = ergebnis->value(QStringLiteral("Klassen_ID")).toLongLong();
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("select Klasse from Klassen where ID=?"), {klasse}).toString(),
              klassen[1]);
    EXPECT_TRUE(ergebnis->value(QStringLiteral("InLS")).toBool());

    mainwindow::TDialogErgebnis zusatz(new QVariantMap);
    EXPECT_TRUE(mainwindow::StartDialogAufrufen(
        QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe),
        {{QStringLiteral("Text"), QString()}, {QStringLiteral("Ergebnis"), QVariant::fromValue(zusatz)}}));
    EXPECT_EQ(zusatz->value(QStringLiteral("Text")).toString(), QStringLiteral("Hinterhaus"));

    // the remark editor through the launch's interface, on the demo phrases
    std::unique_ptr<IBemerkungsEditor> editor = EditorErzeugen(QString::fromLatin1(REMARK_EDITOR), nullptr);
    ASSERT_TRUE(editor);
    db::Query floskeln(&c), gruppen(&c);
    floskeln.setSql(QStringLiteral("select F.*, FG.Bezeichnung, FG.Farbe from Floskeln F, Floskelgruppen FG "
                                   "where FG.Kuerzel=F.FloskelGruppe order by F.Kuerzel"));
    gruppen.setSql(QStringLiteral("select * from Floskelgruppen order by Kuerzel"));
    ASSERT_TRUE(floskeln.open() && gruppen.open());
    TEditorAuftrag a;
    a.FloskelObergruppe = QStringLiteral("ALLG");
    a.DatenquelleFloskeln = &floskeln;
    a.DatenquelleFloskelGruppe = &gruppen;
    a.Text = QStringLiteral("Bisher.");
    a.SchuelerName = QStringLiteral("Berg");
    a.SchuelerVorName = QStringLiteral("Anna");
    a.SchuelerGeschlecht = QStringLiteral("4");
    const std::optional<QStringList> zeilen = editor->Bearbeiten(a);
    ASSERT_TRUE(zeilen);
    // the text kept and the first demo phrase taken over
    const QString text = zeilen->join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Bisher.")) && text.contains(QStringLiteral("Fortschritte")))
        << text.toStdString();
    ui::setModalAnswerer(vorher);
}

} // namespace
