#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/util/messagedialog.h"
#include "selection/filteri.h"
#include "selection/tests/schuldb.h"
#include "ui/choicewidgets.h"

namespace {

// The dialog on a real school file: the host runs the tested condition as the list would.
class FilterIDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        QString grund;
        ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
        ASSERT_TRUE(db.con.execute(
            QStringLiteral("INSERT INTO K_ErzieherArt (ID, Bezeichnung) VALUES (3, 'Mutter')")));
        ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzieherArt_ID=3")));
        status.addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
        status.addField(QStringLiteral("text"), db::FieldType::String, 40);
        ASSERT_TRUE(status.loadRows({{QStringLiteral("0"), QStringLiteral("Neuaufnahme")},
                                     {QStringLiteral("2"), QStringLiteral("Aktiv")},
                                     {QStringLiteral("8"), QStringLiteral("Abschluss")}}));
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::DefaultMessageDialogResult(util::mbOK);
        });
        TFilterIHost h;
        h.Darf = [](int recht) { return recht == 11; };
        h.Verbindung = &db.con;
        h.Status = &status;
        h.Testen = [this](const selection::SqlBedingung &b, const QString &text) {
            gefunden = db.ids(b.text(), b.werte());
            bedingungsText = text;
            return int(gefunden.size());
        };
        h.StandardFilter = [this] { ++standard; };
        h.ListenSQL = [] { return QStringLiteral("select * from Schueler where Name='O''Neill'"); };
        h.DateiWaehlen = [this] { return ablage.filePath(QStringLiteral("filter")); };
        dlg.setHost(h);
        dlg.resize(1000, 560);
        dlg.show();
        dlg.FormShow();
    }
    void TearDown() override { util::SetMessageDialogHandler({}); }

    selection::test::SchulDb db;
    db::MemTable status;
    TFrm_FilterI dlg;
    QStringList meldungen;
    QList<qint64> gefunden;
    QString bedingungsText;
    int standard = 0;
    QTemporaryDir ablage;
};

TEST_F(FilterIDialog, TestShowsTheNumberAndEnablesTheButtons)
{
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());
    EXPECT_EQ(dlg.Testen(), 2);
    EXPECT_EQ(gefunden, (QList<qint64>{1, 2}));
    EXPECT_EQ(bedingungsText, QStringLiteral("Individueller Filter"));
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Test erfolgreich...2 Schüler gefunden")});
    for (QPushButton *b : {dlg.btnUebernehmen, dlg.btnSpeichern, dlg.btnSQLSpeichern})
        EXPECT_TRUE(b->isEnabled());

    // Nothing found: the buttons go off and no success is claimed.
    meldungen.clear();
    dlg.edGeburtsort->setText(QStringLiteral("Nirgendwo"));
    dlg.edFilterName->setText(QStringLiteral("Aus Nirgendwo"));
    EXPECT_EQ(dlg.Testen(), 0);
    EXPECT_EQ(bedingungsText, QStringLiteral("Aus Nirgendwo"));
    EXPECT_TRUE(meldungen.isEmpty());
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());

    dlg.edGeburtsort->setText(QStringLiteral("St. John'"));
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));
}

TEST_F(FilterIDialog, DoubleClickNegatesAndEmptyConditionsAreRefused)
{
    QTest::mouseDClick(dlg.clbStatus->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(TFrm_FilterI::Negiert(dlg.clbStatus));
    EXPECT_EQ(dlg.Testen(), 2);
    EXPECT_EQ(gefunden, (QList<qint64>{3, 4})) << "not active, not deleted";
    TFrm_FilterI::NegationUmschalten(dlg.clbStatus);
    EXPECT_FALSE(dlg.clbStatus->font().bold());

    dlg.cbErzieherArt->setCurrentIndex(1);
    EXPECT_EQ(dlg.Testen(), 1);
    EXPECT_EQ(gefunden, (QList<qint64>{2}));

    dlg.chbxGanzeAbfrageNegieren->setChecked(true);
    EXPECT_EQ(dlg.Testen(), 4);

    meldungen.clear();
    for (int i = 0; i < dlg.clbStatus->count(); ++i)
        dlg.clbStatus->item(i)->setCheckState(Qt::Unchecked);
    dlg.cbErzieherArt->setCurrentIndex(0);
    QTest::mouseClick(dlg.ynGeloescht->btnX, Qt::LeftButton);
    EXPECT_EQ(dlg.Testen(), -1);
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Keine Filterbedingung definiert")});

    meldungen.clear();
    dlg.edGeburtVon->setText(QStringLiteral("31.02.2010"));
    EXPECT_EQ(dlg.Testen(), -1);
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().contains(QStringLiteral("kein gültiges Datum")));
}

TEST_F(FilterIDialog, ResetByTheUserReturnsToTheStandardFilterAndSqlGoesToAFile)
{
    dlg.Testen();
    dlg.SQLInDateiSpeichern();
    QFile f(ablage.filePath(QStringLiteral("filter.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("select * from Schueler where Name='O''Neill'"));

    dlg.spEPJahre->setValue(2);
    TFrm_FilterI::NegationUmschalten(dlg.cbGeschlecht);
    dlg.Zuruecksetzen();
    EXPECT_EQ(standard, 0) << "a reset by the program keeps the list";
    EXPECT_EQ(dlg.spEPJahre->value(), 0);
    EXPECT_FALSE(TFrm_FilterI::Negiert(dlg.cbGeschlecht));
    EXPECT_FALSE(dlg.btnUebernehmen->isEnabled());
    QTest::mouseClick(dlg.btnZuruecksetzen, Qt::LeftButton);
    EXPECT_EQ(standard, 1);

    if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
        QDir().mkpath(ordner);
        TFrm_FilterI::NegationUmschalten(dlg.clbKonfession);
        dlg.edGeburtsort->setText(QStringLiteral("Lindau"));
        EXPECT_TRUE(dlg.grab().save(ordner + QStringLiteral("/filteri.png")));
    }
}

} // namespace
