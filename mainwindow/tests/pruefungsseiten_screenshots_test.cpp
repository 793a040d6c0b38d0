// Renders the card's "FHR" page of a Q2 student of the demo Gymnasium (after the computation, with
// one and with two grade levels per school year) and the "ZP 10" page of a grade-10 student of the
// demo Gesamtschule after the final grades were computed (TESSIL_UI_SCREENSHOTS names the folder;
// skipped otherwise).

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/fhrseite.h"
#include "mainwindow/card/zp10seite.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

qint64 erster(DemoSitzung &demo, const char *bedingung)
{
    db::Connection c;
    QString error;
    if (!demo.oeffnen(c, &error))
        return 0;
    return c
        .scalar(
            QStringLiteral("SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                           "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                           "A.WechselNr=0 JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE "
                           "S.Status=2 AND S.Geloescht='-' AND ") +
            QString::fromLatin1(bedingung))
        .toLongLong();
}

template <class T> T *seiteOeffnen(Tfrm_Hauptformular &fenster, const char *name)
{
    auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
    QWidget *seite = kartei ? kartei->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    if (!seite)
        return nullptr;
    kartei->setCurrentWidget(seite);
    QApplication::processEvents();
    return seite->findChild<T *>();
}

TEST(Screenshots, FHRAndZP10Pages)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    for (const auto form : {ovrak::demo::SchoolForm::GY, ovrak::demo::SchoolForm::GE}) {
        const bool gy = form == ovrak::demo::SchoolForm::GY;
        DemoSitzung demo;
        ovrak::DemoOptions options;
        options.students = 400;
        options.schoolForm = form;
        // the card shows the ZP 10 page in the last section of grade 10
        if (!gy)
            options.section = 2;
        DEMO_AUFBAUEN(demo, options);
        const qint64 id =
            gy ? erster(demo, "J.ASDJahrgang='Q2'")
               : erster(demo, "J.ASDJahrgang='10' AND EXISTS (SELECT 1 FROM SchuelerZP10 Z WHERE "
                              "Z.Schueler_ID=S.ID)");
        ASSERT_GT(id, 0);
        DemoAnmeldung anmeldung(demo);
        anmeldung.meldungAntwort = [](const QString &) { return int(ui::mrOk); };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
        QApplication::processEvents();
        if (gy) {
            auto *s = seiteOeffnen<mainwindow::TFHRSeite>(fenster, "tSFHR");
            ASSERT_NE(s, nullptr);
            s->AlgorithmusStarten();
            QApplication::processEvents();
            uitest::shootWindow(&fenster, QStringLiteral("fhr-ein-jahrgang"));
            // the same student at a school that passes two grade levels per year
            ASSERT_TRUE(DM1->connection()->execute(QStringLiteral("UPDATE EigeneSchule SET AnzJGS_Jahr=2")));
            EigeneSchuleObj->Lese_Daten(true);
            s->FHRSeiteAnpassen();
            QApplication::processEvents();
            uitest::shootWindow(&fenster, QStringLiteral("fhr-zwei-jahrgaenge"));
        } else {
            auto *s = seiteOeffnen<mainwindow::TZP10Seite>(fenster, "tsZP10");
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Tag(), 10);
            s->AbschlussnotenErmitteln();
            QApplication::processEvents();
            uitest::shootWindow(&fenster, QStringLiteral("zp10"));
        }
    }
}

} // namespace
