// The general addresses as the program wires them, on a real SQLite school file: both editors
// dock as modes, the address search answers the card through "Ergebnis" and group processing
// through its shared map, and the address object's "neu eingeben" hands the new key back.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSharedPointer>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/card/allgadrbefehle.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/adressesuchen.h"
#include "masterdata/allgadressenbearbeiten.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"

namespace {

// Each test gets a new school file holding one town and one address in it. The transaction handler
// and the key manager are shared objects outside the fixture, so SetUp points them at this
// connection and TearDown destroys them while the connection still exists.
class AdressenAnbindung : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString fehler;
        ASSERT_TRUE(test::createSqliteSchool(conn, dir.filePath(QStringLiteral("schule.sqlite")), &fehler))
            << fehler.toStdString();
        createTransactionHandler()->setConnection(&conn);
        createPrimaryKeyManager()->setConnection(&conn);
        // The town comes first because the address below refers to it with AllgAdrOrt_ID 1.
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '44135', 'Dortstadt'); ")));
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO K_AllgAdresse (ID, AllgAdrName1, AllgAdrName2, AllgAdrStrassenname, AllgAdrHausNr, "
            "AllgAdrOrt_ID) VALUES (1, 'Kelvtec', 'GmbH', 'Ringstraße', '4', 1)")));
    }
    void TearDown() override
    {
        // The tests' lambdas capture local variables by reference, and those are gone once the
        // test body has ended.
        ui::setModalAnswerer({});
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
    }

    // Declared before conn, so the connection is destroyed first and the folder with its file is
    // removed afterwards.
    QTemporaryDir dir;
    db::Connection conn;
};

TEST_F(AdressenAnbindung, SearchAnswersCardAndGroupProcessing)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("Tfrm_AllgAdressen_Bearbeiten")));
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_PersonenGruppen")));
    // The hook is filled by the program's registration, not by this test; the second test calls
    // it.
    ASSERT_TRUE(KatalogHooks().allgAdressenBearbeiten);
    const QString name = QString::fromLatin1(mainwindow::DlgAdresseSuchen);
    ASSERT_TRUE(mainwindow::StartDialogRegistriert(name));
    bool neueintrag = false;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *s = qobject_cast<TFrm_AdresseSuchen *>(r.dialog)) {
            // isHidden reports the button's own setting. isVisible would also be false whenever
            // the dialog itself isn't on screen.
            neueintrag = !s->btnNeueintrag->isHidden();
            // The search runs without criteria being entered; the school has a single address, so
            // accepting the dialog can only return ID 1.
            s->Suchen();
            return int(QDialog::Accepted);
        }
        return QVariant();
    });
    // The card's way.
    mainwindow::TDialogErgebnis karte(new QVariantMap);
    // The QVariant holds a copy of the shared pointer, not of the map, so what the dialog writes
    // can be read through karte afterwards.
    ASSERT_TRUE(
        mainwindow::StartDialogAufrufen(name, {{QStringLiteral("Ergebnis"), QVariant::fromValue(karte)}}));
    EXPECT_EQ(karte->value(QStringLiteral("Adresse_ID")).toLongLong(), 1);
    EXPECT_TRUE(neueintrag);
    // Group processing's way: the same shared map, without "Neueintrag" when asked so.
    auto gruppen = QSharedPointer<QVariantMap>::create();
    // neueintrag is still true from the first call, so finding it false below shows that the
    // dialog opened again and hid the button this time.
    ASSERT_TRUE(
        mainwindow::StartDialogAufrufen(name, {{QStringLiteral("Ergebnis"), QVariant::fromValue(gruppen)},
                                               {QStringLiteral("NeueingabeErlaubt"), false}}));
    // The first line joins both name fields, Kelvtec and GmbH; the second is put together from
    // postcode, town, street and house number.
    EXPECT_EQ(gruppen->value(QStringLiteral("AdressE1")).toString(), QStringLiteral("Kelvtec GmbH"));
    EXPECT_EQ(gruppen->value(QStringLiteral("AdressE2")).toString(),
              QStringLiteral("44135 Dortstadt Ringstraße 4"));
    EXPECT_FALSE(neueintrag);
}

TEST_F(AdressenAnbindung, NewAddressThroughTheObjectHandsItsKeyBack)
{
    db::Query q(&conn);
    q.setSql(QStringLiteral("SELECT * FROM K_AllgAdresse"));
    TBasisObjekt objekt(&q);
    objekt.Name = QStringLiteral("Allgemeine Adressen");
    objekt.setTabellenname(QStringLiteral("K_AllgAdresse"));
    QString titel;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (!r.dialog)
            return QVariant();
        titel = r.dialog->windowTitle();
        auto *e = r.dialog->findChild<Tfrm_AllgAdressen_Bearbeiten *>();
        // By the time the dialog opens, the object must already have put the query into insert
        // mode. If it hasn't, the dialog is rejected and no address is entered.
        if (!e || q.state() != db::DatasetState::Insert)
            return int(QDialog::Rejected);
        q.fieldByName(QStringLiteral("AllgAdrName1"))->setValue(QStringLiteral("Neubau KG"));
        // Takes over the entry before the dialog closes; setting the field alone only changes the
        // record being edited.
        e->Uebernehmen();
        return int(QDialog::Accepted);
    });
    const QString id = KatalogHooks().allgAdressenBearbeiten(
        objekt, int(TKatalogEditorModus::NeuEingeben), 0, QStringLiteral("Allgemeine Adressen neu eingeben"));
    EXPECT_EQ(titel, QStringLiteral("Allgemeine Adressen neu eingeben"));
    ASSERT_FALSE(id.isEmpty());
    // Reading the row over the connection with the returned key shows that it was stored and that
    // the key belongs to it.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT AllgAdrName1 FROM K_AllgAdresse WHERE ID = ?"), {id}).toString(),
        QStringLiteral("Neubau KG"));
}

} // namespace
