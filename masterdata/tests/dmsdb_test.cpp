// The statistics stand-in: open errors of teachers from a fixture file the test writes, the
// ignore file parsed into codes, and the removal of done errors.

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/dmsdb.h"
#include "masterdata/statistikfehler.h"
#include "ui/datagrid.h"

namespace {

class DmSdbTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen << text;
            return util::DefaultMessageDialogResult(buttons);
        });
    }
    void TearDown() override { util::SetMessageDialogHandler({}); }

    // The fixture: rows of (school, kind, ID, code, done).
    QString statistikDatei(const QList<std::tuple<QString, QString, QVariant, QString, int>> &rows)
    {
        const QString path = dir.filePath(QStringLiteral("StatistikDB.sqlite"));
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = path;
        p.options.insert(QStringLiteral("create"), true);
        EXPECT_TRUE(c.open(p));
        EXPECT_TRUE(c.execute(QStringLiteral("create table VW_PLAUSIFEHLER (SCHUL_NR text, SATZART text, ID, "
                                             "FEHLER text, ERLEDIGT integer, FEHLERTEXT text)")));
        for (const auto &[schule, art, id, code, erledigt] : rows)
            EXPECT_TRUE(
                c.execute(QStringLiteral("insert into VW_PLAUSIFEHLER values (?, ?, ?, ?, ?, 'Text')"),
                          {schule, art, id, code, erledigt}));
        return path;
    }
    QString datei(const QString &name, const QByteArray &inhalt)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return f.fileName();
    }

    QTemporaryDir dir;
    QStringList meldungen;
};

TEST_F(DmSdbTest, NoCompleteCheckReadsAsError)
{
    TDM_SDB sdb;
    // A missing file is not created.
    EXPECT_FALSE(sdb.Verbinden(dir.filePath(QStringLiteral("StatistikDB.sqlite"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("StatistikDB.sqlite"))));
    EXPECT_EQ(PlausiFehlerIDsHolen(sdb.conSDB, QStringLiteral("187240"), QStringLiteral("Lehrkraft")),
              QStringLiteral("ERROR"));
    // A file without the error table neither.
    TDM_SDB leer;
    {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("leer.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(c.execute(QStringLiteral("create table andere (x integer)")));
    }
    ASSERT_TRUE(leer.Verbinden(dir.filePath(QStringLiteral("leer.sqlite"))));
    EXPECT_EQ(PlausiFehlerIDsHolen(leer.conSDB, QStringLiteral("187240"), QStringLiteral("Lehrkraft")),
              QStringLiteral("ERROR"));
    EXPECT_TRUE(PlausiFehlerIDListe(QStringLiteral("ERROR")).isEmpty());
}

TEST_F(DmSdbTest, OpenErrorsLessIgnoredCodes)
{
    const QString sn = QStringLiteral("187240");
    const QString lk = QStringLiteral("Lehrkraft");
    TDM_SDB sdb;
    ASSERT_TRUE(sdb.Verbinden(statistikDatei({
        {sn, lk, 5, QStringLiteral("L100"), 0},
        {sn, lk, 5, QStringLiteral("L200"), 0},
        {sn, lk, 3, QStringLiteral("L200"), 0},
        {sn, lk, 9, QStringLiteral("L300"), 1}, // done
        {sn, QStringLiteral("Schueler"), 4, QStringLiteral("S1"), 0},
        {QStringLiteral("999999"), lk, 8, QStringLiteral("L100"), 0},
        {sn, lk, QStringLiteral("7 or 1=1"), QStringLiteral("L100"), 0}, // no integer: never an ID
    })));
    struct Fall
    {
        const char *name;
        QByteArray ignorieren;
        QString ids;
        bool warnung;
        QStringList verworfen;
    };
    const Fall faelle[] = {
        {"no ignore file", {}, QStringLiteral("3,5"), false, {}},
        {"one code", "L200\n", QStringLiteral("5"), true, {}},
        {"both codes, separated in several ways", "L100; L200,\r\n", QString(), true, {}},
        {"hostile entries are skipped and named",
         "L200\n') or 1=1 --\nL100' OR 'x'='x\n",
         QStringLiteral("5"),
         true,
         {QStringLiteral("')"), QStringLiteral("--"), QStringLiteral("L100'"), QStringLiteral("'x'='x")}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const QString ign = f.ignorieren.isEmpty()
                                ? dir.filePath(QStringLiteral("fehlt.txt"))
                                : datei(QStringLiteral("LDSLehrerFehlerIgnorieren.txt"), f.ignorieren);
        QString warnung;
        EXPECT_EQ(PlausiFehlerIDsHolen(sdb.conSDB, sn, lk, &warnung, ign), f.ids);
        EXPECT_EQ(!warnung.isEmpty(), f.warnung);
        if (f.warnung) {
            EXPECT_TRUE(warnung.startsWith(
                QStringLiteral("Die Fehleranzeige ist um die Einträge aus \"%1\" reduziert").arg(ign)));
        }
        const TPlausiIgnorierliste liste = PlausiIgnorierlisteLesen(ign);
        for (const QString &v : f.verworfen) {
            EXPECT_TRUE(liste.verworfen.contains(v)) << v.toStdString();
            EXPECT_TRUE(warnung.contains(v)) << v.toStdString();
        }
    }
    // Without a place for the warning it is shown.
    meldungen.clear();
    datei(QStringLiteral("LDSLehrerFehlerIgnorieren.txt"), "L200");
    PlausiFehlerIDsHolen(sdb.conSDB, sn, lk, nullptr,
                         dir.filePath(QStringLiteral("LDSLehrerFehlerIgnorieren.txt")));
    EXPECT_EQ(meldungen.size(), 1);
    EXPECT_EQ(PlausiFehlerIDListe(QStringLiteral("3,5, 12,x")), (QList<qint64>{3, 5, 12}));

    // The teacher's errors.
    sdb.qrySDBFehlerL->setParam(QStringLiteral("SNR"), sn);
    sdb.qrySDBFehlerL->setParam(QStringLiteral("ID"), 5);
    ASSERT_TRUE(sdb.qrySDBFehlerL->open()) << sdb.qrySDBFehlerL->lastError().toStdString();
    EXPECT_EQ(sdb.qrySDBFehlerL->recordCount(), 2);
    sdb.qrySDBFehlerL->close();

    // Done errors of the school and kinds go; others stay.
    ASSERT_TRUE(ErledigtePlausiFehlerLoeschen(sdb.conSDB, sn, {lk, QStringLiteral("Schueler")}));
    EXPECT_EQ(sdb.conSDB->scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER")).toInt(), 6);
    EXPECT_EQ(sdb.conSDB->scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where ID=9")).toInt(),
              0);
}

TEST_F(DmSdbTest, ErrorWindowListsTheTeachersErrors)
{
    const QString sn = QStringLiteral("187240");
    TDM_SDB sdb;
    const QString pfad = statistikDatei({{sn, QStringLiteral("Lehrkraft"), 5, QStringLiteral("L100"), 0},
                                         {sn, QStringLiteral("Lehrkraft"), 6, QStringLiteral("L200"), 0}});
    ASSERT_TRUE(sdb.Verbinden(pfad));
    TFrm_StatistikFehler frm(&sdb);
    ASSERT_TRUE(frm.LehrerZeigen(sn, 5, QStringLiteral("Müller, Anna")));
    EXPECT_EQ(frm.lblName->text(), QStringLiteral("Müller, Anna"));
    ASSERT_NE(frm.grdFehler->dataset(), nullptr);
    EXPECT_EQ(frm.grdFehler->dataset()->recordCount(), 1);
    // Without a statistics file the window shows nothing.
    TDM_SDB ohne;
    TFrm_StatistikFehler leer(&ohne);
    ohne.Verbinden(dir.filePath(QStringLiteral("gibtesnicht.sqlite")));
    EXPECT_FALSE(leer.LehrerZeigen(sn, 5, QStringLiteral("Müller, Anna")));
    EXPECT_EQ(leer.grdFehler->dataset(), nullptr);
}

} // namespace
