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

// Each test runs on a new fixture object, so directory and message list start empty. Messages are
// collected in meldungen and answered with their default button, so no test waits for a click.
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
    // The handler set in SetUp holds this fixture's this pointer, so it must be gone before the
    // fixture is destroyed.
    void TearDown() override { util::SetMessageDialogHandler({}); }

    // The fixture: rows of (school, kind, ID, code, done).
    QString statistikDatei(const QList<std::tuple<QString, QString, QVariant, QString, int>> &rows)
    {
        // The name is fixed and the table is created without "if not exists", so call this at most
        // once per test.
        const QString path = dir.filePath(QStringLiteral("StatistikDB.sqlite"));
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = path;
        p.options.insert(QStringLiteral("create"), true);
        EXPECT_TRUE(c.open(p));
        // ID has no declared type, so SQLite keeps integers and text as they are given. SATZART
        // compares without regard to case, which lets "LeistungsDaten" rows match
        // "Leistungsdaten".
        EXPECT_TRUE(c.execute(
            QStringLiteral("create table VW_PLAUSIFEHLER (SCHUL_NR text, SATZART text collate nocase, ID, "
                           "FEHLER text, ERLEDIGT varchar(1), FEHLERTEXT text)")));
        // A zero for done is written as NULL, not as "0"; a 1 becomes the text "1" through the
        // column's text affinity.
        for (const auto &[schule, art, id, code, erledigt] : rows)
            EXPECT_TRUE(
                c.execute(QStringLiteral("insert into VW_PLAUSIFEHLER values (?, ?, ?, ?, ?, 'Text')"),
                          {schule, art, id, code, erledigt ? QVariant(erledigt) : QVariant()}));
        return path;
    }
    QString datei(const QString &name, const QByteArray &inhalt)
    {
        // Opening for writing truncates, so a second call with the same name replaces the content.
        // The file is flushed and closed when f goes out of scope on return.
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
    // "ERROR" keeps a check that could not run apart from an empty string, which means that no
    // open errors are left.
    EXPECT_EQ(PlausiFehlerIDsHolen(sdb.conSDB, QStringLiteral("187240"), QStringLiteral("Lehrkraft")),
              QStringLiteral("ERROR"));
    // A file without the error table neither.
    TDM_SDB leer;
    {
        // The inner block ends this writing connection before leer opens the same file.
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
    // As a list, a failed check looks like one without IDs, so a caller who needs the difference
    // must look at the string first.
    EXPECT_TRUE(PlausiFehlerIDListe(QStringLiteral("ERROR")).isEmpty());
}

TEST_F(DmSdbTest, OpenErrorsLessIgnoredCodes)
{
    const QString sn = QStringLiteral("187240");
    const QString lk = QStringLiteral("Lehrkraft");
    TDM_SDB sdb;
    // Without ignored codes, teachers 5 and 3 remain: 5 has two open rows but is named once, 9 is
    // done and 8 belongs to another school. The result "5,3" is not in numeric order.
    ASSERT_TRUE(sdb.Verbinden(statistikDatei({
        {sn, lk, 5, QStringLiteral("L100"), 0},
        {sn, lk, 5, QStringLiteral("L200"), 0},
        {sn, lk, 3, QStringLiteral("L200"), 0},
        {sn, lk, 9, QStringLiteral("L300"), 1}, // done
        {sn, QStringLiteral("Schueler"), 4, QStringLiteral("S1"), 0},
        {sn, QStringLiteral("LeistungsDaten"), 6, QStringLiteral("S2"), 0},
        {sn, QStringLiteral("LeistungsDaten"), 6, QStringLiteral("S3"), 0},
        {sn, QStringLiteral("LeistungsDaten"), 6, QStringLiteral("S4"), 0},
        {QStringLiteral("999999"), lk, 8, QStringLiteral("L100"), 0},
        {sn, lk, QStringLiteral("7 or 1=1"), QStringLiteral("L100"), 0}, // no integer: never an ID
    })));
    struct Fall
    {
        const char *name;
        // Empty bytes stand for a missing file, not for an existing empty one.
        QByteArray ignorieren;
        QString ids;
        // The warning is expected as soon as an ignore file was read, even if its codes match no
        // row.
        bool warnung;
        QStringList codes;
    };
    // An ID drops out only when all its open codes are ignored: with L200 ignored, 3 goes, but 5
    // stays because of L100; with both ignored the result is empty. A final line break adds no
    // further code. The byte C4 alone is not valid UTF-8 and is read as Windows-1252, giving the
    // same "LÄ" as the UTF-8 case.
    const Fall faelle[] = {
        {"no ignore file", {}, QStringLiteral("5,3"), false, {}},
        {"one code", "L200\n", QStringLiteral("5"), true, {QStringLiteral("L200")}},
        {"repeats once, every line one code",
         "L100\r\nL100\r\nL200\r\n",
         QString(),
         true,
         {QStringLiteral("L100"), QStringLiteral("L200")}},
        {"a line with separators is one code",
         "L100; L200,",
         QStringLiteral("5,3"),
         true,
         {QStringLiteral("L100; L200,")}},
        {"the empty line is a code too",
         "L200\n\nL300",
         QStringLiteral("5"),
         true,
         {QStringLiteral("L200"), QString(""), QStringLiteral("L300")}},
        {"hostile lines are ordinary codes",
         "L200\nx') or 1=1 --\nL100' OR 'x'='x\n",
         QStringLiteral("5"),
         true,
         {QStringLiteral("L200"), QStringLiteral("x') or 1=1 --"), QStringLiteral("L100' OR 'x'='x")}},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBFL\xC3\x84\n",
         QStringLiteral("5,3"),
         true,
         {QStringLiteral("LÄ")}},
        {"Windows-1252", "L\xC4\n", QStringLiteral("5,3"), true, {QStringLiteral("LÄ")}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const QString ign = f.ignorieren.isEmpty()
                                ? dir.filePath(QStringLiteral("fehlt.txt"))
                                : datei(QStringLiteral("LDSLehrerFehlerIgnorieren.txt"), f.ignorieren);
        // Both outputs are new in each round, so nothing from the case before can satisfy the
        // checks.
        QString warnung;
        QStringList ignoriert;
        EXPECT_EQ(PlausiFehlerIDsHolen(sdb.conSDB, sn, lk, &warnung, ign, &ignoriert), f.ids);
        EXPECT_EQ(!warnung.isEmpty(), f.warnung);
        if (f.warnung)
            EXPECT_EQ(warnung,
                      QStringLiteral("Die Fehleranzeige ist um die Einträge aus \"%1\" reduziert").arg(ign));
        EXPECT_EQ(ignoriert, f.codes);
    }
    // Students: both record kinds, each student once; the teachers' file does not reach them.
    datei(QStringLiteral("LDSLehrerFehlerIgnorieren.txt"), "S1\n");
    // Asking for "Schueler" also covers the performance rows: 4 comes from S1, and 6 comes once
    // from S2, S3 and S4.
    EXPECT_EQ(PlausiFehlerIDsHolen(sdb.conSDB, sn, QStringLiteral("Schueler"), nullptr,
                                   dir.filePath(QStringLiteral("keine.txt"))),
              QStringLiteral("4,6"));
    // Either student kind leads to the same pair, in fixed spelling whatever the case of the
    // input.
    EXPECT_EQ(PlausiSatzarten(QStringLiteral("LEISTUNGSDATEN")),
              (QStringList{QStringLiteral("Schueler"), QStringLiteral("Leistungsdaten")}));
    EXPECT_EQ(PlausiSatzarten(QStringLiteral("Lehrkraft")), QStringList{QStringLiteral("Lehrkraft")});
    EXPECT_TRUE(PlausiIgnorierDatei(QStringLiteral("Leistungsdaten"))
                    .endsWith(QStringLiteral("/LDSSchuelerFehlerIgnorieren.txt")));
    EXPECT_TRUE(PlausiIgnorierDatei(QStringLiteral("Lehrkraft"))
                    .endsWith(QStringLiteral("/LDSLehrerFehlerIgnorieren.txt")));
    // Without a place for the warning it is shown.
    meldungen.clear();
    datei(QStringLiteral("LDSLehrerFehlerIgnorieren.txt"), "L200");
    PlausiFehlerIDsHolen(sdb.conSDB, sn, lk, nullptr,
                         dir.filePath(QStringLiteral("LDSLehrerFehlerIgnorieren.txt")));
    EXPECT_EQ(meldungen.size(), 1);
    // Spaces around a number are accepted, entries that are no number are dropped, and the order
    // is kept.
    EXPECT_EQ(PlausiFehlerIDListe(QStringLiteral("3,5, 12,x")), (QList<qint64>{3, 5, 12}));

    // The teacher's errors.
    sdb.qrySDBFehlerL->setParam(QStringLiteral("SNR"), sn);
    sdb.qrySDBFehlerL->setParam(QStringLiteral("ID"), 5);
    ASSERT_TRUE(sdb.qrySDBFehlerL->open()) << sdb.qrySDBFehlerL->lastError().toStdString();
    // Teacher 5 has L100 and L200; the query shows both, although L200 was ignored in the ID check
    // just before.
    EXPECT_EQ(sdb.qrySDBFehlerL->recordCount(), 2);
    sdb.qrySDBFehlerL->close();

    // Done errors of the school and kinds go; others stay.
    ASSERT_TRUE(ErledigtePlausiFehlerLoeschen(sdb.conSDB, sn, {lk, QStringLiteral("Schueler")}));
    // Ten rows were written, and only the L300 row of teacher 9 was done.
    EXPECT_EQ(sdb.conSDB->scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER")).toInt(), 9);
    EXPECT_EQ(sdb.conSDB->scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where ID=9")).toInt(),
              0);
}

TEST_F(DmSdbTest, ErrorWindowListsTheTeachersErrors)
{
    const QString sn = QStringLiteral("187240");
    TDM_SDB sdb;
    const QString pfad = statistikDatei({{sn, QStringLiteral("Lehrkraft"), 5, QStringLiteral("L100"), 0},
                                         {sn, QStringLiteral("Lehrkraft"), 5, QStringLiteral("L150"), 0},
                                         {sn, QStringLiteral("Lehrkraft"), 6, QStringLiteral("L200"), 0}});
    ASSERT_TRUE(sdb.Verbinden(pfad));
    // The window works on sdb through a pointer, so it is declared after it and destroyed before
    // it.
    TFrm_StatistikFehler frm(&sdb);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Statistikfehler"));
    ASSERT_TRUE(frm.LehrerZeigen(sn, 5, QStringLiteral("Müller, Anna")));
    EXPECT_EQ(frm.lblName->text(), QStringLiteral("Müller, Anna"));
    ASSERT_NE(frm.grdF->dataset(), nullptr);
    db::Dataset *d = frm.grdF->dataset();
    EXPECT_EQ(d->recordCount(), 2);
    EXPECT_TRUE(d->fieldByName(QStringLiteral("FEHLER"))->isReadOnly());
    // A tick is stored as "1" on its own row when the row is left, an untick as "0".
    const auto erledigt = [&](const char *code) {
        return sdb.conSDB->scalar(QStringLiteral("select ERLEDIGT from VW_PLAUSIFEHLER where FEHLER=?"),
                                  {QString::fromLatin1(code)});
    };
    // Row to edit, value to set, and what both rows must hold afterwards. The steps build on each
    // other: the third unticks L100 while L150 keeps its tick from the second.
    struct Schritt
    {
        int zeile;
        const char *wert;
        const char *l100, *l150;
    };
    for (const Schritt &st :
         {Schritt{0, "1", "1", ""}, Schritt{1, "1", "1", "1"}, Schritt{0, "0", "0", "1"}}) {
        d->first();
        for (int i = 0; i < st.zeile; ++i)
            d->next();
        ASSERT_TRUE(d->edit());
        ASSERT_TRUE(d->fieldByName(QStringLiteral("ERLEDIGT"))->setAsString(QString::fromLatin1(st.wert)));
        // Moving to another row is what stores the edit; from the last row the way out is back to
        // the first.
        if (st.zeile == 0)
            d->next();
        else
            d->first();
        EXPECT_EQ(erledigt("L100").toString(), QString::fromLatin1(st.l100));
        EXPECT_EQ(erledigt("L150").toString(), QString::fromLatin1(st.l150));
    }
    // Teacher 6 was never shown, so this row must still be untouched.
    EXPECT_TRUE(erledigt("L200").isNull());
    // The ticked error goes, the unticked stays.
    ASSERT_TRUE(ErledigtePlausiFehlerLoeschen(sdb.conSDB, sn, {QStringLiteral("Lehrkraft")}));
    EXPECT_EQ(
        sdb.conSDB->scalar(QStringLiteral("select group_concat(FEHLER) from VW_PLAUSIFEHLER")).toString(),
        QStringLiteral("L100,L200"));
    // Without a statistics file the window shows nothing.
    TDM_SDB ohne;
    // The window is built before the connection attempt, so its constructor must manage without an
    // open database.
    TFrm_StatistikFehler leer(&ohne);
    ohne.Verbinden(dir.filePath(QStringLiteral("gibtesnicht.sqlite")));
    EXPECT_FALSE(leer.LehrerZeigen(sn, 5, QStringLiteral("Müller, Anna")));
    EXPECT_EQ(leer.grdF->dataset(), nullptr);
}

} // namespace
