/*
 * Checks how a student's document folder is derived from a mask or a stored value, created on disk
 * and shown in a tree. Most tests build a TDokumentenOrdner from the main folder and a mask, call
 * Ermitteln with a student, and compare the returned paths, the database column and the real
 * directory tree. The student reaches Ermitteln as a struct, so a test that wants a stored folder
 * sets it there, and in the column too when it reads the column back. Refused cases must leave the
 * disk untouched, which is shown by listing the temp folder before and after. The last test drives
 * TDokumentenBaum alone, with a replacement opener that only records.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "mainwindow/dokumentenordner.h"

using namespace mainwindow;

namespace {

// A real SQLite file with the student's column and a main folder inside a temp folder, so
// that anything written beside the main folder shows up too.
class DokumentenOrdner : public testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests may rely on the temp
    // folder, the main folder and the table being there.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/Dokumentenverwaltung");
        ASSERT_TRUE(QDir().mkpath(root));
        QString skip;
        ASSERT_TRUE(db.open(&skip)) << skip.toStdString();
        ASSERT_TRUE(db.conn.execute(
            QStringLiteral("CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Dokumentenverzeichnis TEXT)")));
        // The folder column stays NULL, which is the state of a student whose folder has not been
        // worked out yet.
        ASSERT_TRUE(db.conn.execute(QStringLiteral("INSERT INTO Schueler (ID) VALUES (1)")));
    }

    // ID 1 is the row that SetUp inserts. Dokumentenverzeichnis is left empty, so the mask decides
    // unless a test fills it in afterwards.
    TDokumentenSchueler schueler(const QString &name, const QString &vorname, const QString &klasse) const
    {
        TDokumentenSchueler s;
        s.ID = 1;
        s.Name = name;
        s.Vorname = vorname;
        s.Klasse = klasse;
        s.Jahrgang = QStringLiteral("05");
        s.Geburtsdatum = QDate(2014, 3, 9);
        s.Status = 2;
        return s;
    }

    // Reads the column straight from the database, so it shows what was really stored and not what
    // the result claims.
    QVariant gespeichert()
    {
        return db.conn.scalar(QStringLiteral("SELECT Dokumentenverzeichnis FROM Schueler WHERE ID=1"));
    }

    // Everything below the temp folder, relative to it.
    QStringList alles() const
    {
        // Hidden entries are included because a name with a leading dot would otherwise go
        // unnoticed. Sorting makes two listings comparable, as QDirIterator promises no order.
        QStringList l;
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            l << QDir(tmp.path()).relativeFilePath(it.next());
        l.sort();
        return l;
    }

    QTemporaryDir tmp;
    QString root;
    dbtest::TestDatabase db{dbtest::Backend::SQLite};
};

TEST_F(DokumentenOrdner, MaskGivesFolderStoresItWithBackslashesAndCreatesPath)
{
    struct Fall
    {
        const char *maske;
        const char *name;
        const char *klasse;
        const char *ordner; // relative to the main folder
        // The full path below the main folder: the student's folder plus the mask levels that
        // follow it.
        const char *pfad;
        // The column's content, relative to the main folder and with backslashes whatever the
        // platform.
        const char *gespeichert;
    };
    // The student's folder ends at the level holding the name, and the last mask part is the file
    // name and makes no folder. For class 5a and Weiß, the second mask gives the folder "5a/Weiß,
    // Anna" and the path "5a/Weiß, Anna/Zeugnisse". In "a/../../b" the three slashes and four dots
    // each become an underscore, giving "a", seven underscores and "b".
    const Fall faelle[] = {
        {"<nvgd>\\<f>_<d>", "Müller", "5a", "Müller, Anna, 09_03_2014", "Müller, Anna, 09_03_2014",
         "Müller, Anna, 09_03_2014"},
        {"<kl>\\<nv>\\Zeugnisse\\<f>", "Weiß", "5a", "5a/Weiß, Anna", "5a/Weiß, Anna/Zeugnisse",
         "5a\\Weiß, Anna"},
        // hostile values become plain folder names below the main folder
        {"<kl>\\<nv>\\", "..", "..", "__/__, Anna", "__/__, Anna", "__\\__, Anna"},
        {"<kl>\\<nv>\\", "/etc", "a/../../b", "a_______b/_etc, Anna", "a_______b/_etc, Anna",
         "a_______b\\_etc, Anna"},
        {"<kl>\\<nv>\\", ".profil", "..\\5a", "___5a/_profil, Anna", "___5a/_profil, Anna",
         "___5a\\_profil, Anna"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.maske + std::string(" ") + f.name);
        // Emptied for each case, so the value read back below can only come from this call.
        ASSERT_TRUE(db.conn.execute(QStringLiteral("UPDATE Schueler SET Dokumentenverzeichnis=NULL")));
        const TDokumentenOrdner ordner(root, QString::fromUtf8(f.maske));
        const auto r = ordner.Ermitteln(
            db.conn, schueler(QString::fromUtf8(f.name), QStringLiteral("Anna"), QString::fromUtf8(f.klasse)),
            QStringLiteral("1"), QStringLiteral("2026"));
        ASSERT_TRUE(r.ok) << r.Meldung.toStdString();
        EXPECT_EQ(r.Ordner, root + QLatin1Char('/') + QString::fromUtf8(f.ordner));
        EXPECT_EQ(r.Pfad, root + QLatin1Char('/') + QString::fromUtf8(f.pfad));
        EXPECT_FALSE(r.HinweisZeigen);
        EXPECT_TRUE(r.Gespeichert);
        EXPECT_TRUE(r.Angelegt);
        EXPECT_TRUE(QFileInfo(r.Pfad).isDir());
        EXPECT_EQ(gespeichert().toString(), QString::fromUtf8(f.gespeichert));
    }
    // Runs after all cases and looks at the whole temp folder, so a folder created next to the
    // main one by one of the ".." values would show up here.
    for (const QString &e : alles())
        EXPECT_TRUE(e.startsWith(QStringLiteral("Dokumentenverwaltung"))) << e.toStdString();
}

// A folder already stored takes precedence over the mask's, but only if it is a plain path below
// the main folder; otherwise the call fails with a message and creates nothing.
TEST_F(DokumentenOrdner, StoredFolderWinsOrIsRefused)
{
    struct Fall
    {
        const char *gespeichert;
        const char *ordner; // empty: refused
    };
    // Both slash directions and a trailing separator are accepted. The last case, "a\..\b", would
    // resolve to "b" inside the main folder and is refused all the same, so a ".." level is not
    // simply resolved away.
    const Fall faelle[] = {
        {"Alt\\Müller", "Alt/Müller"},
        {"Alt/Ordner\\", "Alt/Ordner"},
        {"..", ""},
        {"..\\..\\etc", ""},
        {"/etc", ""},
        {"\\\\server\\freigabe", ""},
        {"C:\\Dokumente", ""},
        {"a/../../b", ""},
        {"a\\..\\b", ""},
    };
    const TDokumentenOrdner ordner(root, QStringLiteral("<nv>\\Zeugnisse\\<f>"));
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        const QStringList vorher = alles();
        ASSERT_TRUE(db.conn.execute(QStringLiteral("UPDATE Schueler SET Dokumentenverzeichnis=?"),
                                    {QString::fromUtf8(f.gespeichert)}));
        // The struct gets the same value as the column, since Ermitteln is handed the student and
        // the column is checked separately.
        auto s = schueler(QStringLiteral("Müller"), QStringLiteral("Anna"), QStringLiteral("5a"));
        s.Dokumentenverzeichnis = QString::fromUtf8(f.gespeichert);
        const auto r = ordner.Ermitteln(db.conn, s, QStringLiteral("1"), QStringLiteral("2026"));
        EXPECT_EQ(gespeichert().toString(), QString::fromUtf8(f.gespeichert)); // never rewritten
        if (*f.ordner == 0) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.Meldung.contains(QStringLiteral("außerhalb"))) << r.Meldung.toStdString();
            EXPECT_EQ(alles(), vorher);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.Meldung.toStdString();
        EXPECT_EQ(r.Ordner, root + QLatin1Char('/') + QString::fromUtf8(f.ordner));
        // The stored folder replaces only the student's part of the mask; the level "Zeugnisse"
        // behind it is still appended.
        EXPECT_EQ(r.Pfad, r.Ordner + QStringLiteral("/Zeugnisse"));
        // The mask alone would have given "Müller, Anna". The stored folder differs from it, and
        // that difference is what raises the hint.
        EXPECT_EQ(r.ErwarteterOrdner, root + QStringLiteral("/Müller, Anna"));
        EXPECT_TRUE(r.HinweisZeigen);
        EXPECT_TRUE(QFileInfo(r.Pfad).isDir());
    }
}

TEST_F(DokumentenOrdner, LinkOutOfTheRootAndInactiveStudentsCreateNothing)
{
    const QString aussen = tmp.path() + QStringLiteral("/aussen");
    ASSERT_TRUE(QDir().mkpath(aussen));
    // The stored text "Link\Müller" looks harmless, as it has no ".." and is not absolute. Only
    // resolving the link shows that it leads out of the main folder.
    ASSERT_TRUE(QFile::link(aussen, root + QStringLiteral("/Link")));
    const TDokumentenOrdner ordner(root, QStringLiteral("<nv>\\Neu\\"));
    auto s = schueler(QStringLiteral("Müller"), QStringLiteral("Anna"), QStringLiteral("5a"));
    s.Dokumentenverzeichnis = QStringLiteral("Link\\Müller");
    auto r = ordner.Ermitteln(db.conn, s, QStringLiteral("1"), QStringLiteral("2026"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(QDir(aussen).isEmpty());

    // A deleted or a left student: the folder is worked out and stored, but not created.
    for (auto [status, geloescht] : {std::pair{2, true}, std::pair{8, false}}) {
        // Cleared so that the mask decides again and the link from above plays no part.
        s.Dokumentenverzeichnis.clear();
        s.Status = status;
        s.Geloescht = geloescht;
        r = ordner.Ermitteln(db.conn, s, QStringLiteral("1"), QStringLiteral("2026"));
        ASSERT_TRUE(r.ok) << r.Meldung.toStdString();
        EXPECT_FALSE(r.Angelegt);
        EXPECT_FALSE(QFileInfo::exists(r.Pfad));
    }

    // A mask that climbs out itself is refused like a stored folder.
    const QStringList vorher = alles();
    // For this student the mask would give "../Müller, Anna", a folder beside the main one.
    const TDokumentenOrdner hinaus(root, QStringLiteral("..\\<nv>\\"));
    r = hinaus.Ermitteln(db.conn, s, QStringLiteral("1"), QStringLiteral("2026"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Meldung.contains(QStringLiteral("außerhalb"))) << r.Meldung.toStdString();
    EXPECT_EQ(alles(), vorher);

    // A mask without the name key is the user's message, nothing else happens.
    const TDokumentenOrdner falsch(root, QStringLiteral("<kl>\\<f>"));
    r = falsch.Ermitteln(db.conn, s, QStringLiteral("1"), QStringLiteral("2026"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Meldung, QStringLiteral("Unvollständige Dateimaske!"));
}

TEST_F(DokumentenOrdner, TreeOpensFilesWithExtensionInsideItsFolderOnly)
{
    const QString ordner = root + QStringLiteral("/Müller, Anna");
    ASSERT_TRUE(QDir().mkpath(ordner + QStringLiteral("/Unterordner")));
    for (const QString &name : {QStringLiteral("Zeugnis.pdf"), QStringLiteral("OhneEndung")}) {
        QFile f(ordner + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile fremd(tmp.path() + QStringLiteral("/fremd.pdf"));
    // The foreign file really exists, so the refusal below cannot be put down to a missing file.
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));

    QList<QUrl> geoeffnet;
    // The opener is set on the class and captures a local list by reference, so it must be taken
    // away again before this test ends. The checks up to that point use EXPECT, which does not
    // leave the function early.
    TDokumentenBaum::setOeffner([&](const QUrl &u) {
        geoeffnet << u;
        return true;
    });
    QTreeView view;
    TDokumentenBaum baum(&view);
    baum.WurzelSetzen(ordner);
    EXPECT_EQ(view.rootIndex(), baum.model()->index(ordner));

    EXPECT_TRUE(baum.DokumentOeffnen(baum.model()->index(ordner + QStringLiteral("/Zeugnis.pdf"))));
    EXPECT_FALSE(baum.DokumentOeffnen(baum.model()->index(ordner + QStringLiteral("/OhneEndung"))));
    EXPECT_FALSE(baum.DokumentOeffnen(baum.model()->index(ordner + QStringLiteral("/Unterordner"))));
    // Two levels up from the student's folder is the temp folder, so this path names the existing
    // fremd.pdf.
    EXPECT_FALSE(baum.DokumentOeffnen(ordner + QStringLiteral("/../../fremd.pdf")));
    TDokumentenBaum::setOeffner({});
    ASSERT_EQ(geoeffnet.size(), 1);
    // Compared with the canonical path because the temp folder itself may be reached through a
    // link on some platforms.
    EXPECT_EQ(geoeffnet.first().toLocalFile(),
              QFileInfo(ordner + QStringLiteral("/Zeugnis.pdf")).canonicalFilePath());
}

} // namespace
