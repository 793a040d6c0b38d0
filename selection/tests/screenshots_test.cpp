#include <QDir>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "selection/filter.h"
#include "selection/filterdialoge.h"
#include "selection/tests/schuldb.h"

// Renders the stored-filter dialogs into the folder named by TESSIL_SELECTION_SCREENSHOTS.
TEST(Screenshots, GespeicherteFilterDialoge)
{
    const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS");
    if (ordner.isEmpty())
        GTEST_SKIP() << "set TESSIL_SELECTION_SCREENSHOTS to a folder to render the dialogs";
    QDir().mkpath(ordner);
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    for (const auto &[name, beschreibung] : {std::pair{"Aktive 5er", "Klassen 5a bis 5d, Status aktiv"},
                                             std::pair{"Mit Erziehern", "nur mit Adresse"},
                                             std::pair{"O'Neill's Auswahl", "Name mit Apostroph"}}) {
        TGespeicherterFilter f;
        f.Name = QString::fromUtf8(name);
        f.Beschreibung = QString::fromUtf8(beschreibung);
        f.Bedingung = QStringLiteral("Schueler.Status=2");
        ASSERT_TRUE(TFilter::Speichern(db.con, f));
    }
    QList<TGespeicherterFilter> alle;
    ASSERT_TRUE(TFilter::Alle(db.con, alle));
    TFrm_FilterAuswahl auswahl(alle);
    auswahl.show();
    EXPECT_TRUE(auswahl.grab().save(ordner + QStringLiteral("/filterauswahl.png")));
    for (const int modus : {1, 0}) {
        Tfrm_FilterSpeichern dlg(db.con);
        dlg.fMode = modus;
        dlg.Vorbereiten();
        if (modus == 1) {
            dlg.NameEdit()->setText(QStringLiteral("Neuer Filter"));
            dlg.BeschreibungEdit()->setText(QStringLiteral("aus Filter I"));
        }
        dlg.show();
        EXPECT_TRUE(dlg.grab().save(ordner + (modus == 1 ? QStringLiteral("/filterspeichern.png")
                                                         : QStringLiteral("/filterloeschen.png"))));
    }
}
