// The exchange import in the program: the Gymnasium demo signed in through ovrak-server; the
// action docks the dialog on the folder of the last export, a school-change import brings a
// student, and leaving the mode reads the student list anew. The subject checker follows the
// setting from the first showing and after the options.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "exchange/fachpruefer.h"
#include "exchange/tessilimportdialog.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/backstagemenu.h"
#include "signin/settings.h"
#include "ui/ribbon.h"

namespace tessilimportmodus_test {

using sessiontest::DemoAnmeldung;
using sessiontest::DemoSitzung;

TEST(TessilImportModus, FormIsRegisteredAndItsActionAvailable)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_TessilImport")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_IMPORT_SCHNITTSTELLE));
    const mainwindow::TAktionsZeile *z =
        mainwindow::AktionsZeile(QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Import"));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));
    // Without a database or a signed-in user the form still builds and shows.
    TModusKontext k;
    k.mode = MODE_IMPORT_SCHNITTSTELLE;
    std::unique_ptr<TModusFormular> f = ModusFormularFabrik(QStringLiteral("TFrm_TessilImport"))(k);
    ASSERT_NE(f, nullptr);
    f->FormShow();
    EXPECT_NE(f->Panel(QStringLiteral("layMain")), nullptr);
}

int listenZeilen()
{
    int n = 0;
    for (bool ok = DM1->qrySchueler->first(); ok && !DM1->qrySchueler->eof(); ok = DM1->qrySchueler->next())
        ++n;
    return n;
}

TEST(TessilImportModus, SchoolChangeImportAndTheListAfterLeavingTheMode)
{
    DemoSitzung demo;
    ovrak::DemoOptions o;
    o.students = 30;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    DEMO_AUFBAUEN(demo, o);
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    db::Connection *c = DM1->connection();

    // The subject checker got the session's connection and the setting, and follows the options.
    ASSERT_TRUE(TessilSettings);
    EXPECT_EQ(FachPruefer()->Connection(), c);
    EXPECT_EQ(FachPruefer()->DoppelEintragVermeiden, TessilSettings->FDoppelteFaecherVermeiden);
    TessilSettings->FDoppelteFaecherVermeiden = !TessilSettings->FDoppelteFaecherVermeiden;
    anmeldung.fenster().OnAfterShowSETTINGS();
    EXPECT_EQ(FachPruefer()->DoppelEintragVermeiden, TessilSettings->FDoppelteFaecherVermeiden);

    // A school-change file with one student; the export dialog remembered its folder.
    QTemporaryDir ordner;
    QStringList felder(50);
    felder[0] = QStringLiteral("Wechsler");
    felder[1] = QStringLiteral("Wanda");
    felder[2] = QStringLiteral("07.07.2013");
    felder[3] = QStringLiteral("w");
    QFile f(ordner.filePath(QStringLiteral("SchuelerBasisdaten.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBFNachname|Vorname\r\n" + felder.join(QLatin1Char('|')).toUtf8() + "\r\n");
    f.close();
    util::RegWriteString(util::RegRoot::CurrentUser, TFrm_TessilImport::RegistryPfad(),
                         QStringLiteral("TessilImportVerz"), ordner.path());

    auto *aktion = anmeldung.fenster().findChild<QAction *>(
        QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Import"));
    ASSERT_TRUE(aktion);

    // Locked new admissions refuse the mode.
    TessilSettings->FKeineNeueingabe = true;
    aktion->trigger();
    TessilSettings->FKeineNeueingabe = false;
    EXPECT_NE(ModeSwitcher()->Mode(), MODE_IMPORT_SCHNITTSTELLE);
    ASSERT_FALSE(anmeldung.meldungen.isEmpty());
    EXPECT_EQ(anmeldung.meldungen.last(),
              "Zur Zeit ist kein Import möglich, da die Neuaufnahme von Schülern gesperrrt ist");

    // Backstage "Import" -> "Import - Schnittstelle Tessil-Kelv".
    mainwindow::TBackstageMenues *menues = anmeldung.fenster().BackstageMenues();
    ASSERT_TRUE(menues);
    anmeldung.fenster().Ribbon()->setActivePage(QStringLiteral("Verwaltung"));
    QApplication::processEvents();
    TBackstageMenu *haupt = menues->HauptMenu();
    const int i = haupt->IndexOf(QStringLiteral("Import"));
    ASSERT_GE(i, 0);
    haupt->setItemCurrent(haupt->Items()[i]);
    haupt->OnItemClick(haupt->Items()[i]);
    QApplication::processEvents();
    TBackStageMenuItem *eintrag = nullptr;
    for (int j = 0; j < menues->UnterMenu()->Items().Count(); ++j)
        if (menues->UnterMenu()->Items()[j]->Anzeigetext() == u"Import - Schnittstelle Tessil-Kelv")
            eintrag = menues->UnterMenu()->Items()[j];
    ASSERT_TRUE(eintrag);
    EXPECT_TRUE(eintrag->Enabled());
    // A click on an entry with an action runs the action.
    ASSERT_EQ(eintrag->Action(), aktion);
    eintrag->Action()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_IMPORT_SCHNITTSTELLE);
    TModusFormular *modus = ModeSwitcher()->Formular(QStringLiteral("TFrm_TessilImport"));
    ASSERT_TRUE(modus);
    auto *dlg = dynamic_cast<TFrm_TessilImport *>(modus->Formular());
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->layMain->isVisible());
    EXPECT_EQ(dlg->edInputDir->text(), ordner.path());
    EXPECT_EQ(dlg->AngezeigteEintraege(), QStringList{"Schüler: Basisdaten"});

    dlg->cbxImportOptions->setCurrentIndex(1);
    anmeldung.meldungen.clear();
    ASSERT_TRUE(dlg->Importieren()) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(
        anmeldung.meldungen.contains("Fertig...Sie sollten jetzt Tessil-Kelv beenden und neu starten"))
        << anmeldung.meldungen.join(u'|').toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        c->select(QStringLiteral("select Status, Schuljahresabschnitts_ID, ID from Schueler where Name=?"),
                  rs, {QStringLiteral("Wechsler")}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 0);
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), EigeneSchuleObj->AktAbschnittID());

    // A student written meanwhile by another client shows once the mode is left.
    const int vorher = listenZeilen();
    ASSERT_TRUE(c->execute(QStringLiteral("update Schueler set Status=2, Geloescht='-' where ID=?"),
                           {rs.rows.at(0).at(2)}));
    EXPECT_EQ(listenZeilen(), vorher);
    ModeSwitcher()->setMode(MODE_Schueler);
    EXPECT_EQ(ModeSwitcher()->Formular(QStringLiteral("TFrm_TessilImport")), nullptr);
    EXPECT_EQ(listenZeilen(), vorher + 1);
}

} // namespace tessilimportmodus_test
