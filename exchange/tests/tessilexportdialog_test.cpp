// The export dialog offscreen: show handler, section handling, kind boxes, folder checks, the
// deletion scope, rights and the folder remembered for the import dialog.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "exchange/tessilexportdialog.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Runs the export dialog against a small test school whose surroundings (terms, students, school
// form, rights) are supplied as callbacks instead of by a main window. SetUp fills the database,
// redirects the user settings and installs an answerer that closes every modal and collects
// message texts in meldungen. A test then gets a dialog from dialog(), sets its widgets directly,
// calls ExportStarten and checks the files in aus, the messages and the database. The rights and
// the current term are read from the fixture at each callback, so a test can change them while a
// dialog exists. A larger demo school serves the full export and the screenshots.
class ExportDialogTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the fixture is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        util::RegDone();
        // setPath affects only QSettings objects created afterwards, so it must run before a
        // dialog reads or stores its folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reg.path());
        for (int j = 2020; j <= 2021; ++j)
            for (int a = 1; a <= 2; ++a)
                sja << fx().term(j, a);
        // The list runs 2020.1, 2020.2, 2021.1, 2021.2, so index 2 is the first term of 2021.
        // Terms exist on both sides of it, which the range tests need.
        akt = sja.at(2);
        fx().ownSchool("GY", akt);
        fx().klasse(akt, {"5a"});
        fx().schueler("Adler", akt, "5a", 0);
        // No test can block on a message box: each modal is answered with 1, the value of
        // QDialog::Accepted. Only TMtnFrmMsgDialog boxes leave their text in meldungen.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << m->Msg();
            return 1;
        });
    }
    void TearDown() override
    {
        // The installed answerer refers to the fixture or to a test's locals, so it must not
        // outlive the test.
        ui::setModalAnswerer({});
        util::RegDone();
        termfix::TermDbTest::TearDown();
    }
    // The arguments are captured by value because the callbacks are still called after this
    // function has returned; akt and rechte go through the fixture instead and stay live.
    std::unique_ptr<TFrm_TessilExport> dialog(bool sii = true, bool si = true, QString form = "GY")
    {
        TExportDialogUmgebung u;
        const TSQLMitWerten liste{"select Schueler.* from Schueler where Schueler.Geloescht=:G order by "
                                  "Schueler.Name, Schueler.ID",
                                  {{"G", "-"}}};
        u.schuelerAbfrage = [liste] { return liste; };
        u.schuelerZeilen = [] { return QList<QPair<QString, QString>>{{"Adler, Test", "5a"}}; };
        u.abschnitte = [this] {
            return QList<QPair<int, QString>>{
                {sja[0], "2020/21.1"}, {sja[1], "2020/21.2"}, {sja[2], "2021/22.1"}, {sja[3], "2021/22.2"}};
        };
        u.aktAbschnitt = [this] { return akt; };
        u.hatSI = [si] { return si; };
        u.hatSII = [sii] { return sii; };
        u.schulform = [form] { return form; };
        u.schulnr = [] { return 123456; };
        u.darf = [this](int r) { return rechte.contains(r); };
        auto d = std::make_unique<TFrm_TessilExport>(&conn(), u);
        // The dialog is never shown here, so its show handler is called by hand.
        d->FormShow();
        return d;
    }

    // reg holds the redirected settings and aus receives the exported files; both folders vanish
    // with the fixture, so no remembered folder leaks into the next test.
    QTemporaryDir reg, aus;
    // IDs of the terms in chronological order; an index here is also the index in the dialog's two
    // term boxes.
    QList<int> sja;
    int akt = 0;
    // Right 42 is what the export itself needs. Right 12 is left out, so the box for initial
    // passwords stays disabled.
    QList<int> rechte{42};
    QStringList meldungen;
};

TEST_P(ExportDialogTest, ShowHandlerSetsSectionsBoxesAndCaptions)
{
    auto d = dialog(false, true, "GY");
    EXPECT_EQ(d->edJahrVon->currentData().toInt(), akt);
    EXPECT_EQ(d->edJahrBis->currentData().toInt(), akt);
    EXPECT_TRUE(d->chbxUTF8->isChecked());
    EXPECT_TRUE(d->chbxDelExisting->isChecked());
    // isVisible would be false for every child of an unshown dialog; isVisibleTo tells whether the
    // box would appear once the dialog is shown.
    EXPECT_FALSE(d->Box(ieSchuelerAbitur)->isVisibleTo(d.get()));
    EXPECT_TRUE(d->Box(ieSchuelerGSDaten)->isVisibleTo(d.get()));
    // the primary-school box takes the Abitur box's place at the end of its column
    EXPECT_EQ(d->RechteZeile(ieSchuelerGSDaten), 21);
    EXPECT_EQ(d->Box(ieBetriebe)->text(), "Weitere Adressen/Betriebe");
    EXPECT_EQ(d->Box(ieSchuelerBetriebe)->text(), "Schüler: Weitere Adressen/Betriebe");
    // initial passwords: unticked and not offered without right 12
    EXPECT_FALSE(d->Box(ieSchuelerLernplattformen)->isChecked());
    EXPECT_FALSE(d->Box(ieSchuelerLernplattformen)->isEnabled());
    // Each entry pairs a check box with the data kinds it exports, so a new box changes this
    // number.
    EXPECT_EQ(d->Datenboxen.size(), 32);

    auto bk = dialog(true, false, "BK");
    EXPECT_EQ(bk->Box(ieBetriebe)->text(), "Betriebe");
    EXPECT_TRUE(bk->Box(ieSchuelerAbitur)->isVisibleTo(bk.get()));
    EXPECT_FALSE(bk->Box(ieSchuelerGSDaten)->isVisibleTo(bk.get()));
    // With the Abitur box visible, the primary-school box keeps row 8 and row 21 belongs to
    // Abitur; in the GY dialog above, row 21 went to the primary-school box.
    EXPECT_EQ(bk->RechteZeile(ieSchuelerGSDaten), 8);
    EXPECT_EQ(bk->RechteZeile(ieSchuelerAbitur), 21);
}

TEST_P(ExportDialogTest, CurrentSectionBoxPinsAndDisablesTheRange)
{
    auto d = dialog();
    // Index 0 is 2020/21.1 while the current term is at index 2, so the check below passes only if
    // ticking the box really moves the selection.
    d->edJahrVon->setCurrentIndex(0);
    d->chbxAktAbschnitt->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called directly.
    d->ChbxClick();
    EXPECT_EQ(d->edJahrVon->currentData().toInt(), akt);
    EXPECT_FALSE(d->edJahrVon->isEnabled());
    EXPECT_FALSE(d->edJahrBis->isEnabled());
    d->chbxAktAbschnitt->setChecked(false);
    d->ChbxClick();
    EXPECT_TRUE(d->edJahrVon->isEnabled());
}

TEST_P(ExportDialogTest, OnlyClassesAfterAllOffAndABackwardRange)
{
    const int sid = conn().scalar("select ID from Schueler").toInt();
    const int ab = fx().section({sid, akt});
    // Gives RefPaed a value so that the check after the export can see it reset to null, although
    // only the classes are exported.
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set RefPaed='-' where ID=?", {ab}));
    auto d = dialog();
    // The trailing slash must be gone from the remembered folder, which is compared with the plain
    // path below.
    d->edOutputDir->setText(aus.path() + "/");
    d->AlleAus();
    for (const auto &b : d->Datenboxen)
        EXPECT_FALSE(b.first->isChecked());
    d->Box(ieKlassen)->setChecked(true);
    // From index 3 back to index 1: the exporter is expected to take the terms in between as well
    // and to list them in ascending order, sja[1], sja[2], sja[3].
    d->edJahrVon->setCurrentIndex(3);
    d->edJahrBis->setCurrentIndex(1);
    ASSERT_TRUE(d->ExportStarten()) << meldungen.join("\n").toStdString();
    EXPECT_EQ(QDir(aus.path()).entryList(QDir::Files), QStringList{"Klassen.dat"});
    EXPECT_EQ(d->Exporter().AbschnittListe(), (QList<int>{sja[1], sja[2], sja[3]}));
    EXPECT_TRUE(meldungen.last().contains("Fertig"));
    EXPECT_TRUE(conn().scalar("select RefPaed from SchuelerLernabschnittsdaten where ID=?", {ab}).isNull());
    // the import dialog opens on the same folder
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, TFrm_TessilExport::RegistryPfad(),
                                  "TessilImportVerz"),
              aus.path());
    // A second dialog takes its folder from the stored setting, since nothing else links it to the
    // first.
    auto neu = dialog();
    EXPECT_EQ(neu->edOutputDir->text(), aus.path());
}

TEST_P(ExportDialogTest, WrongFolderNoRightAndTheDeletionScope)
{
    // Three cases for the deletion: a .dat file whose name is not part of the exchange format, one
    // whose name is, and a file of another type. Only Faecher.dat may disappear.
    QFile fremd(aus.filePath("fremd.dat")), alt(aus.filePath("Faecher.dat")), txt(aus.filePath("notiz.txt"));
    for (QFile *f : {&fremd, &alt, &txt}) {
        ASSERT_TRUE(f->open(QIODevice::WriteOnly));
        f->close();
    }
    auto d = dialog();
    d->AlleAus();
    d->Box(ieKlassen)->setChecked(true);
    d->edOutputDir->setText(aus.filePath("fehlt"));
    EXPECT_FALSE(d->ExportStarten());
    EXPECT_TRUE(meldungen.last().contains("Falsches Ausgabeverzeichnis"));
    // A refused export must not have deleted anything, so the folder check has to come before the
    // deletion.
    EXPECT_TRUE(QFile::exists(alt.fileName()));

    d->edOutputDir->setText(aus.path());
    // The same dialog sees the change because darf looks into rechte at each call.
    rechte.clear();
    EXPECT_FALSE(d->ExportStarten());
    EXPECT_TRUE(QFile::exists(alt.fileName()));
    EXPECT_FALSE(QFile::exists(aus.filePath("Klassen.dat")));

    rechte = {42};
    ASSERT_TRUE(d->ExportStarten());
    // Faecher.dat goes although only the classes are ticked: the scope is the format's file names,
    // not the kinds chosen for this run.
    EXPECT_FALSE(QFile::exists(alt.fileName()));
    EXPECT_TRUE(QFile::exists(fremd.fileName()));
    EXPECT_TRUE(QFile::exists(txt.fileName()));
    EXPECT_TRUE(meldungen.last().contains("nur Dateien des Austauschformats"));
}

// A file that cannot be saved (a folder stands at its place) is shown as an error before the
// closing notice; the other files are written.
TEST_P(ExportDialogTest, AFileThatCannotBeSavedIsAnError)
{
    QList<QPair<QString, QString>> boxen; // title, text
    // Replaces the fixture's answerer for this test, so meldungen stays empty and the title is
    // recorded too, which tells the error from the closing notice.
    ui::setModalAnswerer([&boxen](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            boxen.append({m->windowTitle(), m->Msg()});
        return 1;
    });
    // A folder with the target's name makes opening the file for writing fail on any platform,
    // whatever the user's permissions.
    ASSERT_TRUE(QDir(aus.path()).mkdir("Klassen.dat"));
    auto d = dialog();
    d->edOutputDir->setText(aus.path());
    d->AlleAus();
    d->Box(ieKlassen)->setChecked(true);
    // A second kind shows that the run goes on after the failed file.
    d->Box(ieJahrgaenge)->setChecked(true);
    d->ExportStarten();
    // Fatal on purpose, because the lines below index both entries.
    ASSERT_EQ(boxen.size(), 2);
    EXPECT_EQ(boxen[0].first, "Fehler");
    EXPECT_TRUE(boxen[0].second.contains("Klassen.dat") &&
                boxen[0].second.contains("konnte nicht gespeichert werden"))
        << boxen[0].second.toStdString();
    EXPECT_TRUE(boxen[1].second.startsWith("Fertig")) << boxen[1].second.toStdString();
    EXPECT_TRUE(QFileInfo(aus.filePath("Jahrgaenge.dat")).isFile());
}

// A demo school in a new SQLite file and the dialog's surroundings over it, as the main window
// fills them: the active students, the terms, the school's form, rights 42 and 12.
struct DemoSchule
{
    // Declared before the connection, so the connection is destroyed first and the database file
    // is closed before its folder is removed.
    QTemporaryDir d;
    db::Connection c;
    ovrak::DemoOptions o;
    // The callbacks hold a pointer to this object, so it must neither move nor be destroyed while
    // a dialog uses them.
    TExportDialogUmgebung u;

    bool anlegen(ovrak::demo::SchoolForm form, const QString &kuerzel, bool sii)
    {
        o.students = 60;
        o.schoolForm = form;
        QString error;
        if (!test::createSqliteSchool(c, d.filePath("demo.sqlite"), &error) ||
            !::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error)) {
            // The ASSERT macros need a void function, so the failure is recorded here and the
            // caller stops on the false result.
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        const TSQLMitWerten liste{"select Schueler.* from Schueler where Schueler.Status=:St order by "
                                  "Schueler.Name, Schueler.Vorname, Schueler.ID",
                                  {{"St", 2}}};
        u.schuelerAbfrage = [liste] { return liste; };
        u.schuelerZeilen = [this] {
            db::ResultSet rs;
            // Same filter and order as the query above, so that the displayed rows match the
            // students exported; change both together.
            c.select("select Name, Vorname, Klasse from Schueler where Status=2 order by Name, Vorname, ID", rs);
            QList<QPair<QString, QString>> l;
            for (const QVariantList &r : rs.rows)
                l.append({r.at(0).toString() + ", " + r.at(1).toString(), r.at(2).toString()});
            return l;
        };
        u.abschnitte = [this] {
            db::ResultSet rs;
            c.select("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, Abschnitt", rs);
            QList<QPair<int, QString>> l;
            for (const QVariantList &r : rs.rows)
                l.append({r.at(0).toInt(), QStringLiteral("%1/%2.%3")
                                               .arg(r.at(1).toInt())
                                               .arg((r.at(1).toInt() + 1) % 100, 2, 10, QLatin1Char('0'))
                                               .arg(r.at(2).toInt())});
            return l;
        };
        u.aktAbschnitt = [this] { return c.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt(); };
        u.hatSI = [] { return true; };
        u.hatSII = [sii] { return sii; };
        u.schulform = [kuerzel] { return kuerzel; };
        u.schulnr = [this] { return ovrak::demoSchulNr(o); };
        u.darf = [](int r) { return r == 42 || r == 12; };
        return true;
    }
};

// As a new user would: the demo's students with every kind into a new folder; the files are
// UTF-8 with their umlauts, and only the platform files are owner-only.
TEST_P(ExportDialogTest, DemoStudentsWithEveryKindIntoANewFolder)
{
    DemoSchule s;
    ASSERT_TRUE(s.anlegen(ovrak::demo::SchoolForm::GY, "GY", true));
    TFrm_TessilExport dlg(&s.c, s.u);
    dlg.FormShow();
    for (const auto &b : dlg.Datenboxen)
        b.first->setChecked(true);
    // A fresh folder, so the listing below contains only what this run wrote.
    const QString ordner = aus.filePath("neu");
    ASSERT_TRUE(QDir().mkpath(ordner));
    dlg.edOutputDir->setText(ordner);
    ASSERT_TRUE(dlg.ExportStarten()) << meldungen.join("\n").toStdString();
    EXPECT_TRUE(meldungen.last().startsWith("Fertig")) << meldungen.last().toStdString();
    EXPECT_TRUE(meldungen.last().contains("Initialkennwörter"));
    // every file of every ticked box's kinds
    QStringList erwartet;
    for (const auto &b : dlg.Datenboxen)
        for (TImportExportDatenart a : b.second)
            for (const TAustauschDatei &d : DatenartInfo(a).dateien)
                erwartet << d.datei;
    // A file may belong to several kinds, but the folder lists it once.
    erwartet.removeDuplicates();
    // Case-insensitive like the directory listing; otherwise equal sets could compare as
    // different.
    erwartet.sort(Qt::CaseInsensitive);
    EXPECT_EQ(QDir(ordner).entryList({"*.dat"}, QDir::Files, QDir::Name | QDir::IgnoreCase), erwartet);
    QFile f(QDir(ordner).filePath("SchuelerBasisdaten.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    ASSERT_TRUE(b.startsWith("\xEF\xBB\xBF"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The three bytes of the byte order mark are skipped before decoding; hasError then reports
    // any invalid UTF-8 sequence in the rest.
    const QString text = utf8(b.mid(3));
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(text.startsWith("Nachname|Vorname|Geburtsdatum|Geschlecht|Status|PLZ|Ort|Straße|"));
    // The header line plus one line for each of the 60 students gives at least 61 line ends.
    EXPECT_GT(text.count("\r\n"), 60);
    // In Qt's permission flags, 0x0070 covers the group and 0x0007 everyone else, so none of their
    // bits may be set.
    EXPECT_EQ(QFile::permissions(QDir(ordner).filePath("SchuelerLernplattformen.dat")) & 0x0077, 0);
}

// Renders the dialog over the Gymnasium and Realschule demo schools for review when
// TESSIL_UI_SCREENSHOTS names a folder.
TEST_P(ExportDialogTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    for (const auto &[name, form, kuerzel, sii] :
         {std::tuple{"gymnasium", ovrak::demo::SchoolForm::GY, "GY", true},
          std::tuple{"realschule", ovrak::demo::SchoolForm::R, "R", false}}) {
        DemoSchule s;
        ASSERT_TRUE(s.anlegen(form, kuerzel, sii));
        TFrm_TessilExport dlg(&s.c, s.u);
        dlg.FormShow();
        // Only a text for the picture; no export is started here.
        dlg.edOutputDir->setText("/home/schule/export");
        dlg.resize(1000, 820);
        dlg.show();
        // Lets pending layout and paint events run before the dialog is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath(QStringLiteral("tessilexport-%1.png").arg(name))));
    }
}

// The parameterised tests run only through this instantiation, here with SQLite as the single
// backend.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ExportDialogTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace
