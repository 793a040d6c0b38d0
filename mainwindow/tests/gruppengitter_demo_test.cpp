// The group grids on a demo school (MariaDB through the server, as the program opens it): at a
// Gymnasium, signed in as the program signs in, the grade grid and the Abitur grid of a Q2 class
// through the group window's buttons; the written examination grid of a Berufskolleg. Rendered
// offscreen for review (TESSIL_UI_SCREENSHOTS names the folder; skipped otherwise).

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/gruppenpruefungen.h"
#include "groups/grids/nmfdaten.h"
#include "groups/grids/pruefungsdaten.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppeninhalt.h"
#include "groups/tests/gittertest.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "students/abschnittwaehlendialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;
using mainwindow::TAktionsTabelle;

namespace {

// Photographs three group grids on a demo school and checks that they load data. At the Gymnasium
// the program is signed in, the student list is filtered to one Q2 class and two buttons open the
// grids; as these are modal, loading, checks and pictures happen inside the dialog handler while
// the click is still running. At the Berufskolleg there is no sign-in: the grid is built directly
// on a database connection, with its student IDs collected by the helper below.
QList<qint64> ids(db::Connection &c, const QString &sql)
{
    QList<qint64> out;
    db::ResultSet rs;
    // A failed query is recorded as a test failure, but the list still comes back, empty.
    EXPECT_TRUE(c.select(sql, rs)) << c.lastErrorText().toStdString();
    for (const QVariantList &r : std::as_const(rs.rows))
        out << r.at(0).toLongLong();
    return out;
}

TEST(Screenshots, GroupGridsOnTheDemoSchool)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    using ovrak::demo::SchoolForm;
    // The two school forms share only the building of the school and the connection c; after that
    // each takes its own branch.
    for (SchoolForm sf : {SchoolForm::GY, SchoolForm::BK}) {
        const QString kuerzel = ovrak::demo::schoolFormName(sf);
        DemoSitzung demo;
        QString error;
        ovrak::DemoOptions options;
        options.students = 300;
        options.schoolForm = sf;
        DEMO_AUFBAUEN(demo, options);
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        if (sf == SchoolForm::GY) {
            // Signed in as the office: the grade grid of a Q2 class (points, course kinds, the
            // term in the caption) and the Abitur grid of its students, through their buttons.
            const QString q2 =
                c.scalar(QStringLiteral("SELECT MIN(K.Klasse) FROM Klassen K, EigeneSchule E, "
                                        "EigeneSchule_Jahrgaenge J, SchuelerLernabschnittsdaten A WHERE "
                                        "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND "
                                        "J.ID=K.Jahrgang_ID AND A.Klassen_ID=K.ID AND J.ASDJahrgang='Q2'"))
                    .toString();
            // MIN without a matching class gives NULL, hence an empty string, and an empty name
            // would not narrow the list to a class.
            ASSERT_FALSE(q2.isEmpty());
            DemoAnmeldung anmeldung(demo, QSize(1100, 700));
            QStringList gezeigt;
            // Has to be in place before the buttons are clicked. Each grid it handles adds its
            // short name to gezeigt, which the end of the branch compares.
            anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
                if (qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog))
                    return int(QDialog::Accepted); // the current term
                if (auto *nmf = qobject_cast<groups::TFrm_GruppenNMF *>(r.dialog)) {
                    EXPECT_TRUE(nmf->DatenLaden());
                    const db::MemTable &t = nmf->Daten().mtblNMF();
                    EXPECT_GT(t.recordCount(), 0);
                    EXPECT_TRUE(nmf->PunkteAnzeige()) << "the upper stage enters points";
                    // The caption must go on after "Schuljahr "; ending there would mean that the
                    // term was not filled in.
                    EXPECT_FALSE(nmf->windowTitle().endsWith(QStringLiteral("Schuljahr ")))
                        << nmf->windowTitle().toStdString();
                    bool kursart = false;
                    // Stops at the first row with a course kind; one is enough, as rows without
                    // one are allowed.
                    for (int z = 0; z < t.recordCount() && !kursart; ++z)
                        kursart = !t.rowValue(z, t.fieldIndex(QStringLiteral("KursartInternBez")))
                                       .toString()
                                       .isEmpty();
                    EXPECT_TRUE(kursart) << "no course kind shown";
                    nmf->resize(1100, 640);
                    uitest::shootWindow(nmf, QStringLiteral("gruppengitter-%1-nmf").arg(kuerzel));
                    gezeigt << QStringLiteral("nmf");
                    // Closes the grid as if cancelled, so that the click returns and the next
                    // button can be tried.
                    return int(QDialog::Rejected);
                }
                if (auto *abi = qobject_cast<groups::TFrm_GruppenAbiNoten *>(r.dialog)) {
                    // The grid is loaded here and not left to the dialog, so that the picture
                    // shows its rows.
                    EXPECT_TRUE(abi->Laden());
                    abi->resize(1000, 600);
                    uitest::shootWindow(abi, QStringLiteral("gruppengitter-%1-abinoten").arg(kuerzel));
                    gezeigt << QStringLiteral("abi");
                    return int(QDialog::Rejected);
                }
                return std::nullopt;
            };
            ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
            TSchuelerListe *liste = anmeldung.fenster().SchuelerListe();
            liste->ledAuswKlasse->setCurrentText(q2);
            // The grids take their students from this list, so the class must be searched before
            // the group window is opened.
            liste->btnStArtSearchClick();
            QApplication::processEvents();
            TAktionsTabelle *aktionen = anmeldung.fenster().Aktionen();
            // Each button is paired with the ribbon page that holds it; the order is the one
            // expected in gezeigt afterwards.
            for (const auto &[seite, knopf] : {std::pair{"Act_GroupProcesses_Noten", "btnNMF"},
                                               std::pair{"Act_GroupProcesses_Abitur", "btnAbiErgebnisse"}}) {
                aktionen->Ausfuehren(aktionen->Aktion(QString::fromLatin1(seite)));
                QApplication::processEvents();
                auto *f =
                    groups::GruppenAktion
                        ? qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster())
                        : nullptr;
                ASSERT_NE(f, nullptr) << seite;
                QPushButton *b = f->Knopf(QString::fromLatin1(knopf));
                ASSERT_NE(b, nullptr) << knopf;
                ASSERT_TRUE(b->isEnabled()) << knopf;
                // Returns only after the handler has answered the dialogs, so gezeigt already has
                // its entry when the loop goes on.
                b->click();
                QApplication::processEvents();
            }
            // Compares the whole list: a grid that did not open, opened twice or came in the wrong
            // order fails here, and the collected messages help to tell why.
            EXPECT_EQ(gezeigt, (QStringList{QStringLiteral("nmf"), QStringLiteral("abi")}))
                << anmeldung.meldungen.join(u'|').toStdString();
        } else {
            // Checked before the grid is built, so that a missing grade catalogue ends the test
            // here.
            ASSERT_NE(gittertest::NotenKatalog(), nullptr);
            auto zp = std::make_unique<groups::TGruppenZP10NotenDaten>(c, true);
            // A student has one row per subject in this table; distinct lists him once.
            zp->Schueler_IDs = ids(c, QStringLiteral("select distinct Schueler_ID from SchuelerBKFaecher"));
            // Nobody is signed in here whose rights could be asked, so every student is allowed.
            zp->leistungsdatenErlaubt = [](qint64, int) { return true; };
            // The form takes ownership and zp is empty afterwards, so the student IDs and the
            // permission must be set before this line.
            groups::TFrm_GruppenZP10Noten f(std::move(zp));
            ASSERT_TRUE(f.Laden());
            f.resize(800, 600);
            uitest::shootWindow(&f, QStringLiteral("gruppengitter-%1-schriftlich").arg(kuerzel));
        }
    }
}

} // namespace
