// Renders the catalogue editor in its three modal uses (edit, new entry, pick) to PNG files for a
// reviewer. Runs only when TESSIL_UI_SCREENSHOTS names the output folder
// (scripts/screenshots-catalogs.sh).

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/tableobjects/basisobjekt.h"
#include "ui/basislistebearbeiten.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Builds two small catalogues in SQLite and opens each modal use once. The answerer installed
// below stands in for the user: it takes the picture while the dialog exists and then ends it.
TEST(Screenshots, KatalogEditorInSeinenDreiVerwendungen)
{
    // Skips before any database or global handler is set up, so an ordinary test run pays nothing
    // for this test.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    dbtest::TestDatabase tdb(dbtest::Backend::SQLite);
    QString reason;
    ASSERT_TRUE(tdb.open(&reason)) << reason.toStdString();
    db::Connection &conn = tdb.conn;
    // Both helpers are created for the whole process but point to this test's local connection.
    // They are destroyed at the end, while tdb still exists.
    createTransactionHandler()->setConnection(&conn);
    createPrimaryKeyManager()->setConnection(&conn);

    ASSERT_TRUE(conn.execute(QStringLiteral(
        "CREATE TABLE K_Religion (ID INTEGER NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(30), "
        "StatistikKrz VARCHAR(10), ZeugnisBezeichnung VARCHAR(50), Sichtbar VARCHAR(1) DEFAULT '+', "
        "Aenderbar VARCHAR(1) DEFAULT '+', Sortierung INT)")));
    const QList<QStringList> religionen{{"evangelisch", "ER", "Evangelische Religionslehre"},
                                        {"katholisch", "KR", "Katholische Religionslehre"},
                                        {"islamisch", "IS", "Islamischer Religionsunterricht"},
                                        {"jüdisch", "JD", "Jüdische Religionslehre"},
                                        {"orthodox", "OR", "Orthodoxe Religionslehre"},
                                        {"alevitisch", "AL", "Alevitischer Religionsunterricht"},
                                        {"ohne Bekenntnis", "OB", ""},
                                        {"sonstige", "SO", ""}};
    // IDs run from 1 to 8 and Sortierung from 10 to 80. To show both states of the flag columns,
    // "alevitisch" (i = 5) is marked as not visible and the first two rows as not changeable.
    for (int i = 0; i < religionen.size(); ++i)
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Religion VALUES (?,?,?,?,?,?,?)"),
                                 {i + 1, religionen[i][0], religionen[i][1], religionen[i][2],
                                  i == 5 ? QStringLiteral("-") : QStringLiteral("+"),
                                  i < 2 ? QStringLiteral("-") : QStringLiteral("+"), (i + 1) * 10}));
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "CREATE TABLE K_Haltestelle (ID INTEGER NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(30), "
        "EntfernungSchule DOUBLE, Verkehrsmittel VARCHAR(1), Sichtbar VARCHAR(1) DEFAULT '+', Sortierung "
        "INT)")));
    const QStringList stops{"Marktplatz",  "Bahnhof Nord", "Am Stadtpark", "Schulzentrum",
                            "Lindenallee", "Friedhof",     "Rathaus",      "Gewerbegebiet Süd"};
    // Distances climb from 0.4 to 5.3 in steps of 0.7. Every third stop starting with the first
    // gets Z, the others B, so ID 4 "Schulzentrum" (i = 3) is a Z row.
    for (int i = 0; i < stops.size(); ++i)
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Haltestelle VALUES (?,?,?,?,'+',?)"),
                                 {i + 1, stops[i], 0.4 + 0.7 * i,
                                  i % 3 ? QStringLiteral("B") : QStringLiteral("Z"), (i + 1) * 10}));

    // The catalogue objects open their editor through this host. It is a local object, so it is
    // unregistered again before the test ends.
    TKatalogEditorHost host;
    SetCatalogHost(&host);
    TBasisObjekt religion;
    religion.Datenquelle()->setConnection(&conn);
    religion.Name = QStringLiteral("Religionen");
    // Each entry is one text split by semicolons, starting with the column name and its heading.
    // The column names must match the table created above.
    religion.Felder() = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"),
                         QStringLiteral("StatistikKrz;Statistikkürzel;-;+"),
                         QStringLiteral("ZeugnisBezeichnung;Zeugnisbezeichnung;-;+"),
                         QStringLiteral("Sichtbar;Sichtbar;-;+"),
                         QStringLiteral("Aenderbar;Änderbar;-;+;-"),
                         QStringLiteral("Sortierung;Sortierung;-;-")};
    religion.SortierFelder() = {QStringLiteral("Sortierung;Benutzerdefiniert"),
                                QStringLiteral("Bezeichnung;Alphabetisch")};
    religion.setTabellenname(QStringLiteral("K_Religion"));
    religion.IDFeld = QStringLiteral("ID");

    TBasisObjekt haltestelle;
    haltestelle.Datenquelle()->setConnection(&conn);
    haltestelle.Name = QStringLiteral("Haltestellen");
    // The last part of the Verkehrsmittel entry lists the stored letters with their display texts,
    // so a stored Z stands for "Zug".
    haltestelle.Felder() = {
        QStringLiteral("Bezeichnung;Bezeichnung;+;+"), QStringLiteral("EntfernungSchule;Entfernung (km);-;+"),
        QStringLiteral("Verkehrsmittel;Verkehrsmittel;-;+;+;$B=Bus$Z=Zug$S=Straßenbahn"),
        QStringLiteral("Sichtbar;Sichtbar;-;+"), QStringLiteral("Sortierung;Sortierung;-;-")};
    haltestelle.SortierFelder() = {QStringLiteral("Bezeichnung;Alphabetisch")};
    haltestelle.setTabellenname(QStringLiteral("K_Haltestelle"));
    haltestelle.IDFeld = QStringLiteral("ID");
    haltestelle.FrozenCols = 1;

    // Must be installed before the first dialog is opened. The form's mode tells which of the
    // three uses is running and so which picture is taken.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *form = qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog);
        // Any other dialog that might ask is answered with 0 and not photographed.
        if (!form)
            return 0;
        db::Query *q = form->Liste()->Datenquelle();
        if (form->Modus() == TKatalogEditorModus::Bearbeiten) {
            // Moves to "islamisch", an ordinary visible and changeable row, so the picture does
            // not show one of the specially marked ones.
            q->locate(QStringLiteral("ID"), 3);
            uitest::shootWindow(form, QStringLiteral("katalog-01-bearbeiten"));
        } else if (form->Modus() == TKatalogEditorModus::NeuEingeben) {
            // The values go straight into the current record, without an insert here: in this mode
            // the form is expected to have started the new one already.
            q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("buddhistisch"));
            q->fieldByName(QStringLiteral("StatistikKrz"))->setValue(QStringLiteral("BU"));
            uitest::shootWindow(form, QStringLiteral("katalog-02-neu-eingeben"));
            // Drops the half-filled record after the picture, so nothing is left pending when the
            // dialog ends.
            q->cancel();
        } else {
            q->locate(QStringLiteral("ID"), 4);
            uitest::shootWindow(form, QStringLiteral("katalog-03-auswaehlen"));
        }
        return 0;
    });
    // Each call comes back once the answerer has returned, so the three pictures are made one
    // after the other.
    religion.Bearbeiten();
    religion.NeuerWert();
    haltestelle.Auswaehlen();
    // The answerer and the host would otherwise outlive the local objects they depend on and be
    // met by the next test in this process.
    ui::setModalAnswerer({});
    SetCatalogHost(nullptr);
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
}

} // namespace
