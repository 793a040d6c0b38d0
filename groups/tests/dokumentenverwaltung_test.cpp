/*
 * Checks the tidying and the mask-based renaming of student document folders on a real directory
 * tree together with a school database. A test lays out files below the main folder, stores a
 * relative folder name in Schueler.Dokumentenverzeichnis and runs the operation. It then compares
 * the disk, the stored name and the findings collected by the run. The names are stored with
 * backslashes, while the files are created and looked up with slashes.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "groups/ops/dokumentenverwaltung.h"
#include "groups/tests/gruppenfixschule.h"

namespace {

// The main folder is a subfolder of the temporary directory, not the directory itself. This leaves
// room for siblings such as "draussen" and "sicherung", with which a test can see whether an
// operation stays inside the main folder.
class Dokumente : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the folder is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        haupt = tmp.filePath(QStringLiteral("dok"));
        ASSERT_TRUE(QDir().mkpath(haupt));
    }
    // Creates the parent folders first, because QFile does not create them. A failing ASSERT
    // leaves only this helper, not the calling test.
    void datei(const QString &relativ)
    {
        const QString p = haupt + QLatin1Char('/') + relativ;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(p).absolutePath()));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dokument");
    }
    bool da(const QString &relativ) const { return QFileInfo::exists(haupt + QLatin1Char('/') + relativ); }
    // Stores the folder name exactly as given and neither creates nor checks the folder, so names
    // like ".." can be set up as well.
    int mitOrdner(const QString &name, const QString &ordner)
    {
        const int s = schueler(name);
        con().execute(QStringLiteral("update Schueler set Dokumentenverzeichnis=? where ID=?"), {ordner, s});
        return s;
    }
    QTemporaryDir tmp;
    QString haupt;
};

// Each student stands for one case: a document in a subfolder stays, a tree of empty folders goes,
// names leading to or out of the main folder are refused with a finding, and an empty name is
// passed over silently.
TEST_P(Dokumente, TidyOnlyEmptyKeepsDocumentsInSubfoldersAndNeverLeavesTheMainFolder)
{
    datei(QStringLiteral("voll/unten/zeugnis.pdf"));
    QDir().mkpath(haupt + QStringLiteral("/leer/a/b"));
    datei(QStringLiteral("x.txt")); // a document of the main folder itself
    QDir().mkpath(tmp.filePath(QStringLiteral("draussen")));
    const int voll = mitOrdner(QStringLiteral("Voll"), QStringLiteral("voll"));
    const int leer = mitOrdner(QStringLiteral("Leer"), QStringLiteral("leer"));
    const int punkte = mitOrdner(QStringLiteral("Punkte"), QStringLiteral(".."));
    const int raus = mitOrdner(QStringLiteral("Raus"), QStringLiteral("..\\draussen"));
    const int punkt = mitOrdner(QStringLiteral("Punkt"), QStringLiteral("."));
    const int ohne = mitOrdner(QStringLiteral("Ohne"), QString());

    // With the last argument false nothing is deleted, even though this folder is empty; the same
    // folder goes in the next run, where it is true.
    auto &nicht = aufruf({leer});
    groups::DokumentenverwaltungAufraeumen(nicht, haupt, {}, true, false);
    EXPECT_TRUE(da(QStringLiteral("leer")));

    auto &ruf = aufruf({voll, leer, punkte, raus, punkt, ohne});
    const auto e = groups::DokumentenverwaltungAufraeumen(ruf, haupt, {}, true, true);
    EXPECT_TRUE(e.fehler.isEmpty());
    EXPECT_TRUE(da(QStringLiteral("voll/unten/zeugnis.pdf")));
    // "leer" holds a/b but no file at any depth, so it counts as empty.
    EXPECT_FALSE(da(QStringLiteral("leer")));
    // This file would be lost if the name "." were followed, since that is the main folder itself.
    EXPECT_TRUE(da(QStringLiteral("x.txt")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("draussen"))));
    EXPECT_EQ(ruf.lauf.befunde().size(), 3); // "..", "..\draussen", "."

    // with a backup folder: a copy first, then the folder goes
    const QString sicherung = tmp.filePath(QStringLiteral("sicherung"));
    // With the fourth argument false, folders holding documents are removed too. The backup folder
    // does not exist yet, and the copy keeps the relative path voll/unten/zeugnis.pdf.
    groups::DokumentenverwaltungAufraeumen(aufruf({voll}), haupt, sicherung, false, true);
    EXPECT_FALSE(da(QStringLiteral("voll")));
    EXPECT_TRUE(QFileInfo::exists(sicherung + QStringLiteral("/voll/unten/zeugnis.pdf")));
}

TEST_P(Dokumente, RenameAfterTheMaskMovesTheDocumentsAndStoresTheNameAsItIs)
{
    // The file is created under alt/name, while the database keeps the same folder as "alt\name";
    // the operation has to bring the two together.
    datei(QStringLiteral("alt\\name/brief.txt").replace(QLatin1Char('\\'), QLatin1Char('/')));
    const int s = mitOrdner(QStringLiteral("Mei\\er"), QStringLiteral("alt\\name"));
    // Surname and first name now carry a separator and "..", which would change the folder path if
    // they went into the mask unaltered.
    sql(QStringLiteral("update Schueler set Vorname='..' where ID=?"), {s});
    const QString maske = QStringLiteral("<kl>\\<nv>\\<d>");

    // one student: asked, "no" changes nothing
    groups::DokumentenverwaltungAktualisieren(aufruf({s}), haupt, maske,
                                              [](const QString &, const QString &) { return false; });
    EXPECT_TRUE(da(QStringLiteral("alt/name/brief.txt")));

    QStringList gefragt;
    const auto e = groups::DokumentenverwaltungAktualisieren(aufruf({s}), haupt, maske,
                                                             [&](const QString &alt, const QString &neu) {
                                                                 gefragt << alt << neu;
                                                                 return true;
                                                             });
    EXPECT_TRUE(e.fehler.isEmpty());
    // Each question adds the old and the new path, so two entries mean that the student was asked
    // about exactly once.
    ASSERT_EQ(gefragt.size(), 2) << lauf->befunde().join(QLatin1Char('\n')).toStdString();
    const QString gespeichert =
        wert(QStringLiteral("select Dokumentenverzeichnis from Schueler where ID=?"), {s}).toString();
    // <kl> gives "07a" and <nv> turns "Mei\er" and ".." into "Mei_er, __". The <d> part does not
    // appear in the stored name; the document lies directly in that folder.
    EXPECT_EQ(gespeichert,
              QStringLiteral("07a\\Mei_er, __")); // separators and ".." of the values made harmless
    EXPECT_TRUE(da(QStringLiteral("07a/Mei_er, __/brief.txt")));
    EXPECT_FALSE(da(QStringLiteral("alt/name")));

    // the same name again: left alone
    gefragt.clear();
    // The folder already has the name the mask gives, so the callback must not be reached. The
    // list was cleared first because it still held the two paths of the earlier question.
    groups::DokumentenverwaltungAktualisieren(aufruf({s}), haupt, maske,
                                              [&](const QString &a, const QString &) {
                                                  gefragt << a;
                                                  return true;
                                              });
    EXPECT_TRUE(gefragt.isEmpty());

    // an incomplete mask ends the action with its message
    auto &ruf = aufruf({s});
    // The placeholder lacks its closing bracket. The comparison covers the whole list, so this
    // message must be the only finding.
    groups::DokumentenverwaltungAktualisieren(ruf, haupt, QStringLiteral("<kl"), {});
    EXPECT_EQ(ruf.lauf.befunde(), QStringList{QStringLiteral("Unvollständige Dateimaske!")});
}

TEST(DokumentenOrdner, QuestionNamesBothPaths)
{
    EXPECT_EQ(groups::DokumentenOrdnerFrage(QStringLiteral("/d/alt"), QStringLiteral("/d/neu")),
              QStringLiteral("Dokumentenverzeichnis von \"/d/alt\" in \"/d/neu\" ändern?"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Dokumente,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
