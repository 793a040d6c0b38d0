// The quick selection beside the student list of the signed-in main window on a demo vocational
// college: the classes it offers and the vocational classes its open list holds.

#include <QApplication>
#include <QComboBox>
#include <QListView>

#include <gtest/gtest.h>

#include <set>

#include "core/db/connection.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"

using namespace sessiontest;

namespace {

// Hands back the first row of a query, or an empty list when there is none. A failing query is
// only recorded as a test failure here, so callers check the size before they use at().
QVariantList ersteZeile(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs, werte)) << c.lastErrorText().toStdString();
    return rs.rows.isEmpty() ? QVariantList() : rs.rows.first();
}

// Collects the first column as a set, so the order of the rows and repeated IDs don't matter when
// two results are compared.
std::set<qint64> idsAus(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    std::set<qint64> out;
    EXPECT_TRUE(c.select(sql, rs, werte)) << c.lastErrorText().toStdString();
    for (const QVariantList &r : rs.rows)
        out.insert(r.value(0).toLongLong());
    return out;
}

// A hidden class is not offered; with a class chosen, the open list of vocational classes holds
// those of its students, and all of them again once closed.
TEST(Schnellauswahl, OffersVisibleClassesAndTheVocationalClassesOfTheChosenClass)
{
    DemoSitzung demo;
    QString fehler;
    bool ohneServer = false;
    ovrak::DemoOptions options;
    options.students = 60;
    options.schoolForm = ovrak::demo::SchoolForm::BK;
    // The flag keeps two outcomes apart: without a test server the test is skipped, while a demo
    // school that can't be built is a real failure.
    if (!demo.aufbauen(options, &fehler, &ohneServer)) {
        if (ohneServer)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << fehler.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &fehler)) << fehler.toStdString();
    // Put into the statements below through arg(); real values are bound to the question marks
    // instead.
    const QString aktuell = QStringLiteral("(select Schuljahresabschnitts_ID from EigeneSchule)");
    // the class whose students have the fewest vocational classes, and another one hidden
    const QVariantList klasse =
        ersteZeile(c, QStringLiteral("select k.ID, k.Klasse from Klassen k join SchuelerLernabschnittsdaten a on "
                                   "a.Klassen_ID=k.ID where k.Schuljahresabschnitts_ID=%1 and a.Fachklasse_ID is "
                                   "not null group by k.ID, k.Klasse order by count(distinct a.Fachklasse_ID), k.ID")
                        .arg(aktuell));
    ASSERT_EQ(klasse.size(), 2) << c.lastErrorText().toStdString();
    const QVariantList versteckt = ersteZeile(c,
        QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=%1 and ID<>? order by ID")
            .arg(aktuell),
        {klasse.at(0)});
    ASSERT_EQ(versteckt.size(), 2);
    // The class is hidden before the sign-in further down, so the window is built on the changed
    // flag.
    ASSERT_TRUE(c.execute(QStringLiteral("update Klassen set Sichtbar='-' where ID=?"), {versteckt.at(0)}));
    const std::set<qint64> derKlasse =
        idsAus(c, QStringLiteral("select distinct Fachklasse_ID from SchuelerLernabschnittsdaten where Klassen_ID=? "
                                 "and Fachklasse_ID is not null"),
               {klasse.at(0)});
    const std::set<qint64> alle = idsAus(c, QStringLiteral("select ID from EigeneSchule_Fachklassen"));
    // Were both sets equal, the filtered list and the full list would look the same and the checks
    // on the popup would prove nothing.
    ASSERT_LT(derKlasse.size(), alle.size()) << "the demo college has more vocational classes than one class";

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    TSchuelerListe *liste = anmeldung.fenster().SchuelerListe();
    ASSERT_TRUE(liste);
    QComboBox *klassen = liste->ledAuswKlasse;
    EXPECT_GE(klassen->findText(klasse.at(1).toString()), 0);
    // findText gives -1 for a text that isn't in the list.
    EXPECT_LT(klassen->findText(versteckt.at(1).toString()), 0);

    QComboBox *fachklassen = liste->lcbxAuswFachkl;
    // isRowHidden belongs to QListView, not to the general item view that view() returns.
    auto *ansicht = qobject_cast<QListView *>(fachklassen->view());
    ASSERT_TRUE(ansicht);
    // Reads the list afresh on each call. It starts at row 1, leaving row 0 out of the comparison,
    // and passes over hidden rows, which still count in count().
    const auto gezeigt = [&] {
        std::set<qint64> r;
        for (int i = 1; i < fachklassen->count(); ++i)
            if (!ansicht->isRowHidden(i))
                r.insert(fachklassen->itemData(i).toLongLong());
        return r;
    };
    ASSERT_EQ(gezeigt(), alle);
    // This only changes the text of the edit field; the filter is checked once the popup of the
    // other box is open.
    klassen->setEditText(klasse.at(1).toString());
    fachklassen->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(gezeigt(), derKlasse);
    fachklassen->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(gezeigt(), alle);
}

} // namespace
