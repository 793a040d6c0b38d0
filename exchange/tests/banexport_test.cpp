// The BAN file read back by Python's csv module: who is in it, the place of a student without one,
// the qualification codes, the date form, the ";" inside a value; rights; header only.
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/app/exportprogramm.h"
#include "exchange/banexport.h"
#include "exchange/banexportdialog.h"
#include "masterdata/tests/termfixtures.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace banexport_test {

// The rows as Python's csv module reads them (";", no quoting), and the raw bytes.
QList<QStringList> csvLesen(const QString &datei)
{
    // Python's csv module serves as an independent reader, so a mistake shared by the exporter and
    // a home-made parser can't hide. newline='' hands the line ends over unchanged, and json.dumps
    // escapes non-ASCII characters by default, so umlauts survive the pipe whatever the locale.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import csv, json, sys\n"
                 "with open(sys.argv[1], encoding='utf-8', newline='') as f:\n"
                 "    print(json.dumps(list(csv.reader(f, delimiter=';', quoting=csv.QUOTE_NONE))))\n"),
             datei});
    // EXPECT, not ASSERT, because the function returns a value: after a failure it carries on, the
    // output doesn't parse, and the caller gets an empty list.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> zeilen;
    for (const QJsonValue &z : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList felder;
        for (const QJsonValue &f : z.toArray())
            felder << f.toString();
        zeilen << felder;
    }
    return zeilen;
}

// Each test gets a fresh fixture: SetUp fills the school database with nine students, six of whom
// belong in the export for sja. The tests' expected counts and rows depend on exactly this set.
class BanExportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clears the places so that the Münster row inserted below is the only one.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from K_Ort")));
        // sja is the section being exported, anderer holds a single student who must not leak into
        // it, and leer has no students at all.
        sja = fx().term(2025, 1);
        anderer = fx().term(2024, 2);
        leer = fx().term(2023, 1);
        muenster = fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung"},
                               {"48143", QString::fromUtf8("Münster")});
        // name, first name, status, sex, place, leaving kind, section, BAN mark, qualification
        schueler("Adler", "Anna", 2, 4, muenster, "", sja, 1, "OPT-2");
        // Two ways of having no usable place: Berg's 0 is stored as NULL, while Cem's 9999 points
        // to no row. Both students must still be exported.
        schueler("Berg", "Ben", 2, 3, 0, "", sja, 1, "");
        schueler("Cem", "Can", 2, 5, 9999, "", sja, 1, "OPT-1");
        schueler("Dora", "Dunja", 2, 9, muenster, "", sja, 1, "OPT-3");
        schueler("Semi;kolon", "Sara", 2, 6, muenster, "", sja, 1, "OPT-2");
        // A qualification key the lookup doesn't know, together with leaving kind "K": the one row
        // whose code depends on the Berufskolleg switch.
        schueler("Hans", "Hugo", 2, 3, muenster, "K", sja, 1, "UNBEKANNT");
        // The last three each miss one condition and must stay out: Egon by status 8, Frieda by a
        // BAN mark of 0, Gustav by his section.
        schueler("Egon", "Ernst", 8, 3, muenster, "", sja, 1, "");
        schueler("Frieda", "Fee", 2, 4, muenster, "", sja, 0, "");
        schueler("Gustav", "Gerd", 2, 3, muenster, "", anderer, 1, "");
    }

    // Inserts the student and one section row linked by the new id. An ort of 0 and empty strings
    // for lsArt and abschluss become NULL. Jahr and Abschnitt are 2025 and 1 even for Gustav, so
    // only Schuljahresabschnitts_ID tells his row apart.
    void schueler(const char *name, const char *vorname, int status, int geschlecht, int ort,
                  const char *lsArt, int abschnitt, int ban, const char *abschluss)
    {
        const int id = fx().insert(QStringLiteral("Schueler"),
                                   {"Name", "Vorname", "Status", "Geschlecht", "Geburtsdatum", "Ort_ID",
                                    "Strassenname", "HausNr", "LSEntlassArt", "Geloescht"},
                                   {QString::fromUtf8(name), QString::fromUtf8(vorname), status, geschlecht,
                                    QDate(2008, 3, 5), ort ? QVariant(ort) : QVariant(),
                                    QStringLiteral("Ringstraße"), QStringLiteral("7a"),
                                    *lsArt ? QVariant(QString::fromLatin1(lsArt)) : QVariant(), "-"});
        fx().insert(QStringLiteral("SchuelerLernabschnittsdaten"),
                    {"Schueler_ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt", "WechselNr",
                     "meldungBAN", "Abschluss"},
                    {id, abschnitt, 2025, 1, 0, ban,
                     *abschluss ? QVariant(QString::fromLatin1(abschluss)) : QVariant()});
    }

    // Builds an exporter with a stubbed catalogue and rights check; recht = false gives one whose
    // user is refused.
    banexport::TBanExport export_(bool recht = true)
    {
        banexport::TBanExport b(&conn());
        // nullopt means "key not in the catalogue", which is different from a key found with some
        // value. OPT-2 yields "0G" so that the tests can see the leading zero dropped.
        b.AbgangsartB = [](const QString &krz) -> std::optional<QString> {
            static const QHash<QString, QString> optionen{{"OPT-1", "H"}, {"OPT-2", "0G"}, {"OPT-3", "ABC"}};
            if (optionen.contains(krz))
                return optionen.value(krz);
            return std::nullopt;
        };
        // Grants right number 42 alone, so an exporter asking for another number would be refused
        // and the tests would fail.
        b.Darf = [recht](int r) { return recht && r == 42; };
        return b;
    }

    QTemporaryDir dir;
    int sja = 0, anderer = 0, leer = 0, muenster = 0;
};

TEST_P(BanExportTest, ActiveMarkedStudentsWithTheirCodesReadBackByPython)
{
    // Both passes write to the same path, so the second also shows that an existing file is
    // replaced.
    for (const bool bk : {false, true}) {
        SCOPED_TRACE(bk ? "BK" : "allgemeinbildend");
        const QString datei = dir.filePath(QStringLiteral("BAN-Export.csv"));
        banexport::TBanExport b = export_();
        b.Berufskolleg = bk;
        ASSERT_TRUE(b.Exportieren(sja, datei)) << b.Fehler().toStdString();
        EXPECT_EQ(b.Anzahl(), 6);
        // Students whose values had to be altered are reported by name, in the altered form.
        EXPECT_EQ(b.Bereinigt(), QStringList{QStringLiteral("Semi kolon, Sara")});

        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray roh = f.readAll();
        EXPECT_FALSE(roh.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
        // Seven lines are the header plus six students. Equal counts of "\r\n" and "\n" prove that
        // no line ends in a bare line feed.
        EXPECT_EQ(roh.count("\r\n"), 7);
        EXPECT_EQ(roh.count('\n'), 7);

        const QString hausnr = QStringLiteral("7a"), str = QString::fromUtf8("Ringstraße"),
                      ms = QString::fromUtf8("Münster");
        // Rows are expected in name order, not insertion order: Hans was inserted after Semi;kolon
        // but comes before. The sex numbers 3, 4, 5 and 6 come out as m, w, d and o, and Dora's 9
        // as w. A missing place leaves two empty fields, so the columns don't shift.
        const QList<QStringList> erwartet{
            {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Wohnort", "PLZ", QString::fromUtf8("Straße"),
             "Hausnummer", "voraussichtlich erreichter Abschluss"},
            {"Adler", "Anna", "05.03.2008", "w", ms, "48143", str, hausnr, "G"},
            {"Berg", "Ben", "05.03.2008", "m", "", "", str, hausnr, "A"},
            {"Cem", "Can", "05.03.2008", "d", "", "", str, hausnr, "H"},
            {"Dora", "Dunja", "05.03.2008", "w", ms, "48143", str, hausnr, "ABC"},
            {"Hans", "Hugo", "05.03.2008", "m", ms, "48143", str, hausnr, bk ? "K" : "A"},
            {"Semi kolon", "Sara", "05.03.2008", "o", ms, "48143", str, hausnr, "G"},
        };
        // Without quoting, a ";" left in Sara's name would split her row into ten fields instead
        // of nine.
        EXPECT_EQ(csvLesen(datei), erwartet);
    }
}

TEST_P(BanExportTest, HeaderOnlyWithoutRightNothingAndAnOldFileStays)
{
    const QString datei = dir.filePath(QStringLiteral("ban.csv"));
    banexport::TBanExport b = export_();
    // A section without students is a success, not an error: the file is written with its nine
    // column titles.
    ASSERT_TRUE(b.Exportieren(leer, datei));
    EXPECT_EQ(b.Anzahl(), 0);
    EXPECT_EQ(csvLesen(datei).size(), 1);
    EXPECT_EQ(csvLesen(datei).value(0).size(), 9);

    // Puts known content in place of the export, so that any write by the refused runs below would
    // show.
    QFile alt(datei);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    alt.write("alt");
    alt.close();
    banexport::TBanExport ohne = export_(false);
    EXPECT_FALSE(ohne.Exportieren(sja, datei));
    EXPECT_FALSE(ohne.Fehler().isEmpty());
    banexport::TBanExport keinNutzer(&conn());
    EXPECT_FALSE(keinNutzer.Exportieren(sja, datei)) << "no rights check given: refused";
    // Here the right is granted and the target folder is missing, so the failure comes from the
    // file, not from the rights check.
    banexport::TBanExport ordnerFehlt = export_();
    EXPECT_FALSE(ordnerFehlt.Exportieren(sja, dir.filePath(QStringLiteral("fehlt/ban.csv"))));
    ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
    EXPECT_EQ(alt.readAll(), QByteArray("alt"));
}

// The dialog: the current section preselected, "Exportieren" only after an accepted name, the
// proposal each time, the closing message, and closing in every case (also without the right).
TEST_P(BanExportTest, DialogExportsAndClosesInEveryCase)
{
    QStringList meldungen, vorschlaege;
    QString antwort;
    // Answers the modal dialogs in place of a user: a file name request gets antwort, where an
    // empty string stands for cancel, and anything else gets OK. Message texts and file name
    // proposals are recorded for the checks below.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName) {
            vorschlaege << r.caption + u'|' + r.directory;
            return antwort;
        }
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << box->Msg();
        return int(ui::mrOk);
    });
    // A failed ASSERT leaves the test early, and the answerer refers to local variables. The guard
    // is declared after them, so it restores the previous answerer before they are destroyed.
    const auto zurueck = qScopeGuard([&] { ui::setModalAnswerer(vorher); });
    for (const bool recht : {true, false}) {
        SCOPED_TRACE(recht ? "mit Recht" : "ohne Recht");
        meldungen.clear();
        vorschlaege.clear();
        TBanDialogUmgebung u;
        u.abschnitte = [this] {
            return QList<QPair<int, QString>>{
                {sja, "2025/26 1"}, {anderer, "2024/25 2"}, {leer, "2023/24 1"}};
        };
        // The current section is the second entry, so a dialog that merely left the first one
        // selected would fail.
        u.aktAbschnitt = [this] { return anderer; };
        u.darf = [recht](int r) { return recht && r == 42; };
        u.berufskolleg = [] { return false; };
        u.abgangsartB = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        TFrm_ExportBAN d(&conn(), u);
        EXPECT_EQ(d.edSchuljahr->currentData().toInt(), anderer);
        // Switches to sja, the section with six students to export.
        d.edSchuljahr->setCurrentIndex(0);
        EXPECT_FALSE(d.btnExport->isEnabled());
        antwort.clear();
        EXPECT_FALSE(d.edFilenameDialog());
        EXPECT_FALSE(d.btnExport->isEnabled());
        const QString datei = dir.filePath(recht ? "a.csv" : "b.csv");
        antwort = datei;
        EXPECT_TRUE(d.edFilenameDialog());
        EXPECT_TRUE(d.btnExport->isEnabled());
        EXPECT_EQ(d.edFilename->text(), datei);
        // Cancelling discards the earlier choice for the button, so the name has to be accepted
        // again before the click further down.
        antwort.clear();
        EXPECT_FALSE(d.edFilenameDialog()) << "a cancel after a choice";
        EXPECT_FALSE(d.btnExport->isEnabled());
        antwort = datei;
        EXPECT_TRUE(d.edFilenameDialog());
        // One proposal per call. The first two are the bare name; once a.csv or b.csv was
        // accepted, the next ones keep its folder but return to BAN-Export.csv. The cancel in
        // between doesn't lose the folder.
        EXPECT_EQ(vorschlaege,
                  (QStringList{"Exportdatei festlegen|BAN-Export.csv", "Exportdatei festlegen|BAN-Export.csv",
                               "Exportdatei festlegen|" + dir.filePath("BAN-Export.csv"),
                               "Exportdatei festlegen|" + dir.filePath("BAN-Export.csv")}));
        // click() does nothing on a disabled button, so this relies on the name accepted just
        // before.
        d.btnExport->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(meldungen.size(), 1);
        if (recht) {
            EXPECT_TRUE(meldungen.at(0).startsWith("Fertig...Die Daten wurden in der Datei \"" +
                                                   QDir::toNativeSeparators(datei) + "\" gespeichert."))
                << meldungen.at(0).toStdString();
            EXPECT_TRUE(meldungen.at(0).contains("Semi kolon, Sara"));
            EXPECT_EQ(csvLesen(datei).size(), 7);
        } else {
            EXPECT_TRUE(meldungen.at(0).contains("Recht")) << meldungen.at(0).toStdString();
            // The two passes use different file names; otherwise the file from the permitted pass
            // would still be there.
            EXPECT_FALSE(QFile::exists(datei));
        }
    }
}

// tessil-exchange ban on the school file: the options from the catalogue folder (none of the
// fixture's keys is among them, so every code is "A").
TEST_P(BanExportTest, CommandLine)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the command line opens a school file";
    const QString datei = dir.filePath(QStringLiteral("cli.csv"));
    // Runs the program in-process and returns its exit code with both output streams joined. The
    // text streams buffer, so they are flushed before the strings are read.
    auto lauf = [&](const QStringList &args) {
        QString ausgabe, fe;
        QTextStream aus(&ausgabe), err(&fe);
        const int rc = ExchangeProgramm(
            QStringList{QStringLiteral("--db"), conn().params().database, QStringLiteral("ban")} + args, aus,
            err);
        aus.flush();
        err.flush();
        return std::pair{rc, ausgabe + fe};
    };
    const auto [rc, text] = lauf({"--abschnitt", QString::number(sja), "--ziel", datei});
    ASSERT_EQ(rc, 0) << text.toStdString();
    EXPECT_TRUE(text.contains("Semi kolon, Sara")) << text.toStdString();
    const QList<QStringList> zeilen = csvLesen(datei);
    ASSERT_EQ(zeilen.size(), 7);
    // Starts at 1 to skip the header; column 8 is the qualification code.
    for (int i = 1; i < zeilen.size(); ++i)
        EXPECT_EQ(zeilen.at(i).value(8), QStringLiteral("A")) << i;
    // A section that isn't a number and a missing section both end with exit code 1.
    EXPECT_EQ(lauf({"--abschnitt", "x", "--ziel", datei}).first, 1);
    EXPECT_EQ(lauf({"--ziel", datei}).first, 1);
}

TEST_P(BanExportTest, Screenshot)
{
    // Taken with one backend only, so that the MariaDB run doesn't produce the same picture again.
    if (uitest::screenshotDir().isEmpty() || GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    TBanDialogUmgebung u;
    u.abschnitte = [] {
        return QList<QPair<int, QString>>{
            {3, "2025/26 1. Halbjahr"}, {2, "2024/25 2. Halbjahr"}, {1, "2024/25 1. Halbjahr"}};
    };
    u.aktAbschnitt = [] { return 3; };
    TFrm_ExportBAN d(&conn(), u);
    // Fills the name and enables the button by hand, because the file name dialog that normally
    // does so isn't run here.
    d.edFilename->setText(QStringLiteral("/home/schule/BAN-Export.csv"));
    d.btnExport->setEnabled(true);
    uitest::shootWindow(&d, QStringLiteral("ban-export"));
}

TEST(BanAbschlusscode, Rule)
{
    // Covers the three possible answers: "X" is found with an empty value, a key starting with "O"
    // yields the rest of itself, and anything else is unknown.
    const banexport::TAbgangsartSuche op = [](const QString &k) -> std::optional<QString> {
        if (k == u"X")
            return QString();
        if (k.startsWith(u'O'))
            return k.mid(1);
        return std::nullopt;
    };
    struct Fall
    {
        const char *abschluss;
        bool bk;
        const char *ls;
        const char *code;
    };
    // "O0G" is looked up as "0G" and gives "G", even with bk and "K" set, so a found option wins
    // over the leaving kind. The unknown "NICHTDA" gives "K" with bk and "A" without; with no
    // leaving kind, bk also ends at "A". "X" stays empty: a found empty value doesn't fall back to
    // "A".
    for (const Fall &f :
         {Fall{"", false, "", "A"}, Fall{"O0G", false, "", "G"}, Fall{"OH", false, "", "H"},
          Fall{"OABC", false, "", "ABC"}, Fall{"NICHTDA", false, "K", "A"}, Fall{"NICHTDA", true, "K", "K"},
          Fall{"", true, "", "A"}, Fall{"O0G", true, "K", "G"}, Fall{"X", false, "", ""}})
        EXPECT_EQ(
            banexport::Abschlusscode(QString::fromLatin1(f.abschluss), op, f.bk, QString::fromLatin1(f.ls)),
            QString::fromLatin1(f.code))
            << f.abschluss << " " << f.bk;
}

// Runs each TEST_P above once per backend; the plain TEST for the code rule needs no database and
// runs once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, BanExportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace banexport_test
