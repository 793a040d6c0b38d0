// The import dialog offscreen: the list follows the folder, the school-change rule, the address
// options, the date question, the refusals, an empty choice and an error that ends the run.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "exchange/tessilimportdialog.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimportdialog_test {

// Writes the lines as UTF-8 with a byte order mark and a CRLF after each line, the last included.
// With the default the file holds a heading and no data. The return type has to be void because
// ASSERT_TRUE returns from the function it stands in; a failure here ends the helper, not the
// calling test.
void datei(const QString &fn, const QStringList &zeilen = {QStringLiteral("Kopf")})
{
    // WriteOnly truncates, so a second call for the same name replaces the contents and gives the
    // file a modification time of now.
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << fn.toStdString();
    f.write("\xEF\xBB\xBF" + (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Sets the modification time the date question depends on. ReadWrite keeps the contents, where
// WriteOnly would empty the file; setFileTime needs the file open. Call it after datei(), since
// writing again resets the time.
void alter(const QString &fn, const QDateTime &zeit)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
}

// A base-data line of a student who is not in the school yet, in the term 2021/1.
QString basisZeile(const QString &name)
{
    // Fifty fields joined by 49 bars; those not set stay empty. Fields 18 and 19 name the term and
    // have to match one that SetUp creates.
    QStringList f(50);
    f[0] = name;
    f[1] = QStringLiteral("Nina");
    f[2] = QStringLiteral("05.03.2012");
    f[3] = QStringLiteral("w");
    f[4] = QStringLiteral("2");
    f[18] = QStringLiteral("2021");
    f[19] = QStringLiteral("1");
    return f.join(QLatin1Char('|'));
}

// Fixture that runs the dialog without a user: questions are answered from the fields below, and
// messages and callbacks are written to ablauf in the order they happen. Comparing ablauf as a
// whole therefore also checks the order and that nothing else was reported.
class ImportDialogTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        util::RegDone();
        // Keeps the remembered folder out of the user's real settings. setPath acts on QSettings
        // objects created after it, so it must come before the test's first registry access.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reg.path());
        for (int j = 2020; j <= 2021; ++j)
            for (int a = 1; a <= 2; ++a)
                sja << fx().term(j, a);
        // The loops append 2020/1, 2020/2, 2021/1, 2021/2, so index 2 is 2021/1, the term written
        // by basisZeile().
        akt = sja.at(2);
        fx().ownSchool("GY", akt);
        // Answers by kind of request: a folder choice gets ordnerAntwort, a message dialog is
        // logged and confirmed, and other dialogs are rejected so that none can block the run.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::Directory) {
                ablauf << QStringLiteral("Ordner: ") + r.caption;
                return ordnerAntwort;
            }
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                ablauf << m->Msg();
                // The date question is recognised by the start of its text; if the wording
                // changes, frageAntwort no longer reaches it and it is answered with OK like a
                // plain message.
                return m->Msg().startsWith(QStringLiteral("Die zu importierenden")) ? frageAntwort
                                                                                    : int(ui::mrOk);
            }
            return int(QDialog::Rejected);
        });
        // Logs a message list as one entry, title first and lines joined by a slash, for example
        // "Import-Fehler: vorher gemeldet".
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            ablauf << titel + QStringLiteral(": ") + zeilen.join(QLatin1Char('/'));
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture and are installed globally, so they must be gone
        // before it is destroyed.
        ui::setModalAnswerer({});
        util::SetMessageListHandler({});
        util::RegDone();
        termfix::TermDbTest::TearDown();
    }

    // Builds a dialog whose surroundings are fixture fields. The callbacks read rechte, gesperrt
    // and akt at the time of the call, so a test may change them after the dialog exists. FormShow
    // is called by hand because the dialog is never shown here; the dialog must not outlive the
    // fixture.
    std::unique_ptr<TFrm_TessilImport> dialog()
    {
        TImportDialogUmgebung u;
        u.darf = [this](int r) { return rechte.contains(r); };
        u.keineNeueingabe = [this] { return gesperrt; };
        u.schulnr = [] { return 123456; };
        u.aktAbschnitt = [this] { return akt; };
        u.schulform = [] { return QStringLiteral("GY"); };
        u.dbFormat = [this] { return isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"); };
        u.schuelerNeuLesen = [this] { ablauf << QStringLiteral("Liste neu"); };
        // The bool is formatted as a number, so "Kataloge neu 0" in the expectations means the
        // callback got false.
        u.katalogeNeuLesen = [this](bool kurse) { ablauf << QStringLiteral("Kataloge neu %1").arg(kurse); };
        u.progress = &balken;
        auto d = std::make_unique<TFrm_TessilImport>(&conn(), u);
        d->FormShow();
        return d;
    }
    // Reads the same registry value the tests write, empty as long as no folder has been
    // remembered.
    QString gemerkterOrdner() const
    {
        return util::RegReadString(util::RegRoot::CurrentUser, TFrm_TessilImport::RegistryPfad(),
                                   QStringLiteral("TessilImportVerz"));
    }
    int schueler(const QString &name)
    {
        return conn().scalar(QStringLiteral("select count(*) from Schueler where Name=?"), {name}).toInt();
    }
    // Collects the ticked texts in list order, so equality with AngezeigteEintraege() means that
    // each shown entry is ticked.
    static QStringList angehakt(const TFrm_TessilImport &d)
    {
        QStringList l;
        for (int i = 0; i < d.chlbxFiles->count(); ++i)
            if (d.chlbxFiles->item(i)->checkState() == Qt::Checked)
                l << d.chlbxFiles->item(i)->text();
        return l;
    }

    // GoogleTest creates a new fixture for each test, so settings and input folder start out empty
    // every time.
    QTemporaryDir reg, ein;
    QList<int> sja;
    int akt = 0;
    // The import needs right 41; the refusal test replaces it with 42 to be turned away.
    QList<int> rechte{41};
    bool gesperrt = false;
    // An empty string is what the folder choice returns when it is cancelled.
    QVariant ordnerAntwort = QString();
    int frageAntwort = ui::mrOk;
    QStringList ablauf;
    QProgressBar balken; // the main window's, hidden between runs
};

TEST_P(ImportDialogTest, OnlyBaseDataAndGuardiansPresent)
{
    // Four files, two entries expected: neither the Kopfnoten file nor the unknown name may show
    // up in the list.
    for (const char *n :
         {"SchuelerBasisdaten.dat", "SchuelerErzieher.dat", "SchuelerKopfnoten.dat", "fremd.dat"})
        datei(ein.filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(QDir(ein.path()).mkdir(QStringLiteral("Klassen.dat"))); // a folder, not a file
    // Has to be written before dialog(), because FormShow takes over the remembered folder and
    // fills the list from it.
    util::RegWriteString(util::RegRoot::CurrentUser, TFrm_TessilImport::RegistryPfad(),
                         QStringLiteral("TessilImportVerz"), ein.path());
    auto d = dialog();
    EXPECT_EQ(d->edInputDir->text(), ein.path());
    EXPECT_EQ(d->AngezeigteEintraege(), (QStringList{"Schüler: Basisdaten", "Schüler: Erzieher"}));
    EXPECT_EQ(angehakt(*d), d->AngezeigteEintraege());
    // isVisibleTo asks whether the box would be visible if the dialog were shown; isVisible would
    // be false here in any case.
    EXPECT_FALSE(d->grbxOptionen->isVisibleTo(d.get()));
    EXPECT_EQ(d->cbxImportOptions->currentText(), "\"Normaler\" Import");
    EXPECT_FALSE(d->chbxKeineNeuanlage->isChecked());
    EXPECT_FALSE(d->chbxKeineAenderung->isChecked());

    // A remembered folder that is gone leaves the edit as it is.
    util::RegWriteString(util::RegRoot::CurrentUser, TFrm_TessilImport::RegistryPfad(),
                         QStringLiteral("TessilImportVerz"), ein.filePath("weg"));
    EXPECT_TRUE(dialog()->edInputDir->text().isEmpty());
}

TEST_P(ImportDialogTest, SchoolChangeDisablesItsKindsAndNormalTicksAllAgain)
{
    // One file per table entry, so the list holds all of them and the lookups by text further down
    // find their item.
    for (const auto &e : TFrm_TessilImport::Eintraege())
        datei(ein.filePath(QString::fromLatin1(e.datei)));
    auto d = dialog();
    d->ListeAufbauen(ein.path());
    ASSERT_EQ(d->chlbxFiles->count(), TFrm_TessilImport::Eintraege().size());
    EXPECT_FALSE(d->AngezeigteEintraege().contains("Schüler: Kopfnoten"));
    // Unticked by hand first, to show that choosing the school change does not tick an allowed
    // entry again.
    d->Eintrag("Schüler: Erzieher")->setCheckState(Qt::Unchecked);

    d->cbxImportOptions->setCurrentIndex(1);
    for (const auto &e : TFrm_TessilImport::Eintraege()) {
        const QString text = QString::fromUtf8(e.text);
        const QListWidgetItem *item = d->Eintrag(text);
        // Ticked means allowed for a school change and not unticked by hand. Being enabled depends
        // on the first condition alone, so the guardians' entry is expected unticked but enabled.
        const bool erwartetAn = !e.ohneSchulwechsel && text != u"Schüler: Erzieher";
        EXPECT_EQ(item->checkState() == Qt::Checked, erwartetAn) << e.text;
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsEnabled), !e.ohneSchulwechsel) << e.text;
    }
    // The loop above compares the dialog with its own table and would not notice a wrong flag in
    // it; these names pin the table itself.
    for (const char *aus : {"Kurse", "Jahrgänge", "Fächer", "Klassen", "Schüler: Leistungsdaten"})
        EXPECT_FALSE(d->Eintrag(QString::fromUtf8(aus))->flags() & Qt::ItemIsEnabled) << aus;

    // Going back to the normal import ticks everything, including the entry unticked by hand.
    d->cbxImportOptions->setCurrentIndex(0);
    EXPECT_EQ(angehakt(*d), d->AngezeigteEintraege());
    for (int i = 0; i < d->chlbxFiles->count(); ++i)
        EXPECT_TRUE(d->chlbxFiles->item(i)->flags() & Qt::ItemIsEnabled);

    // The school-change rule is applied again to a rebuilt list; "Alle aus" takes disabled ones too.
    d->cbxImportOptions->setCurrentIndex(1);
    d->ListeAufbauen(ein.path());
    EXPECT_FALSE(d->Eintrag("Kurse")->flags() & Qt::ItemIsEnabled);
    d->cbxImportOptions->setCurrentIndex(0);
    d->AlleAus();
    EXPECT_TRUE(angehakt(*d).isEmpty());
}

TEST_P(ImportDialogTest, AddressOptionsStayVisibleOnceShown)
{
    // A second folder whose address file brings up the options, while ein has none.
    QTemporaryDir mit;
    datei(ein.filePath("SchuelerBasisdaten.dat"));
    datei(mit.filePath("SchuelerAdressen.dat"));
    auto d = dialog();
    d->ListeAufbauen(ein.path());
    EXPECT_FALSE(d->grbxOptionen->isVisibleTo(d.get()));
    d->ListeAufbauen(mit.path());
    EXPECT_TRUE(d->grbxOptionen->isVisibleTo(d.get()));
    EXPECT_EQ(d->AngezeigteEintraege(), QStringList{"Schüler: Weitere Adressen"});
    // The list is rebuilt without the address entry, yet the options stay.
    d->ListeAufbauen(ein.path());
    EXPECT_TRUE(d->grbxOptionen->isVisibleTo(d.get()));
    EXPECT_EQ(d->edTelNrStellen->value(), 10);
    EXPECT_EQ(d->edNameStellen->value(), 10);
    EXPECT_FALSE(d->chbxBrancheIdent->isChecked());
    // The spin box raises a value below its minimum to that minimum, so 3 becomes 5.
    d->edTelNrStellen->setValue(3);
    EXPECT_EQ(d->edTelNrStellen->value(), 5);
}

TEST_P(ImportDialogTest, FolderButtonRebuildsTheListAlsoWhenCancelled)
{
    QTemporaryDir anderer;
    datei(ein.filePath("Faecher.dat"));
    datei(anderer.filePath("Klassen.dat"));
    auto d = dialog();
    // Sets the text without building the list, so the entries checked below can come only from
    // OrdnerWaehlen().
    d->edInputDir->setText(ein.path());
    ordnerAntwort = anderer.path();
    d->OrdnerWaehlen();
    EXPECT_EQ(ablauf, QStringList{"Ordner: Import-Verzeichnis auswählen"});
    EXPECT_EQ(d->edInputDir->text(), anderer.path());
    EXPECT_EQ(d->AngezeigteEintraege(), QStringList{"Klassen"});
    // With the file gone, a list left untouched by the cancelled choice would still show
    // "Klassen"; an empty one proves it was rebuilt from the folder in the edit.
    QFile::remove(anderer.filePath("Klassen.dat"));
    ordnerAntwort = QString();
    d->OrdnerWaehlen();
    EXPECT_EQ(d->edInputDir->text(), anderer.path());
    EXPECT_TRUE(d->AngezeigteEintraege().isEmpty());
}

// Files written before today ask first; Cancel reads nothing but still remembers the folder and
// re-reads the catalogues. Files of today are read without a question.
TEST_P(ImportDialogTest, FilesOfYesterdayAskAndOfTodayDoNot)
{
    const QString fn = ein.filePath("SchuelerBasisdaten.dat");
    datei(fn, {QStringLiteral("Kopf"), basisZeile("Neumann")});
    // The same value sets the file time and builds the expected text. That text stops at seconds,
    // so a file system that drops milliseconds does no harm.
    const QDateTime gestern = QDateTime::currentDateTime().addDays(-1);
    alter(fn, gestern);
    auto d = dialog();
    // The trailing slash shows that the folder is remembered exactly as it stands in the edit.
    d->edInputDir->setText(ein.path() + "/");
    d->ListeAufbauen(ein.path());
    frageAntwort = ui::mrCancel;
    EXPECT_FALSE(d->Importieren());
    ASSERT_EQ(ablauf.size(), 2) << ablauf.join("\n").toStdString();
    EXPECT_EQ(ablauf.at(0),
              QStringLiteral(
                  "Die zu importierenden Dateien wurden am %1 erstellt. Änderungen an vorhandenen Daten, "
                  "die seitdem erfolgt sind, werden eventuell überschrieben!")
                  .arg(QLocale(QLocale::German).toString(gestern, "dd.MM.yyyy HH:mm:ss")));
    EXPECT_EQ(ablauf.at(1), "Kataloge neu 0");
    EXPECT_EQ(schueler("Neumann"), 0);
    EXPECT_EQ(gemerkterOrdner(), ein.path() + "/");

    ablauf.clear();
    frageAntwort = ui::mrOk;
    // The file still carries yesterday's time, so the question comes again, this time answered
    // with OK.
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Neumann"), 1);
    ASSERT_EQ(ablauf.size(), 4) << ablauf.join("\n").toStdString();
    EXPECT_TRUE(ablauf.at(0).startsWith("Die zu importierenden Dateien"));
    EXPECT_EQ(ablauf.mid(1),
              (QStringList{"Liste neu", "Fertig...Sie sollten jetzt Tessil-Kelv beenden und neu starten",
                           "Kataloge neu 0"}));

    ablauf.clear();
    // Writing the file anew dates it today, so alter() is not needed to avoid the question.
    datei(fn, {QStringLiteral("Kopf"), basisZeile("Heute")});
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Heute"), 1);
    EXPECT_FALSE(ablauf.join("\n").contains("Die zu importierenden")) << ablauf.join("\n").toStdString();
    EXPECT_TRUE(ablauf.contains("Fertig...Sie sollten jetzt Tessil-Kelv beenden und neu starten"));

    // With "Keine Schüler neu anlegen" a new student stays out and nothing asks for a restart.
    ablauf.clear();
    datei(fn, {QStringLiteral("Kopf"), basisZeile("Nie")});
    d->chbxKeineNeuanlage->setChecked(true);
    // Leaving the student out is no failure: the run returns true, but neither the student list is
    // read again nor the restart message shown.
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Nie"), 0);
    EXPECT_EQ(ablauf, QStringList{"Kataloge neu 0"});
}

TEST_P(ImportDialogTest, AllUntickedReadsNoFileAndShowsNoList)
{
    const QString fn = ein.filePath("SchuelerBasisdaten.dat");
    datei(fn, {QStringLiteral("Kopf"), basisZeile("Keiner"), QStringLiteral("kaputt|zeile")});
    // Old enough to trigger the date question; that it is missing from ablauf shows that unticked
    // files do not count for it.
    alter(fn, QDateTime::currentDateTime().addDays(-3));
    auto d = dialog();
    d->edInputDir->setText(ein.path());
    d->ListeAufbauen(ein.path());
    d->AlleAus();
    // An empty choice counts as a completed run, unlike an empty list, which is refused.
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Keiner"), 0);
    EXPECT_EQ(ablauf, QStringList{"Kataloge neu 0"});

    // Ticked, the broken line is listed under the dialog's caption, the good one read.
    ablauf.clear();
    // With the normal import selected this ticks all entries again, undoing AlleAus().
    d->ImportartGeaendert();
    frageAntwort = ui::mrOk;
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Keiner"), 1);
    ASSERT_GE(ablauf.size(), 2);
    // Entry 0 is the date question, since the file is still three days old; the list of errors
    // follows as entry 1.
    EXPECT_TRUE(ablauf.at(1).startsWith("Import-Fehler: ")) << ablauf.join("\n").toStdString();
    EXPECT_TRUE(ablauf.at(1).contains("Zeile 3")) << ablauf.at(1).toStdString();
}

// A long import shows its progress: the main window's bar counts the lines of the kind at hand
// and the label names the kind; both go when the import ends.
TEST_P(ImportDialogTest, TheMainBarAndTheLabelFollowTheKindAtHand)
{
    datei(ein.filePath("SchuelerBasisdaten.dat"),
          {QStringLiteral("Kopf"), basisZeile("Erste"), basisZeile("Zweite"), basisZeile("Dritte")});
    auto d = dialog();
    d->edInputDir->setText(ein.path());
    d->ListeAufbauen(ein.path());
    balken.hide();
    QStringList gesehen;
    // Records the state at each change, because bar and label are reset by the time Importieren()
    // returns. An entry reads value/maximum, visibility, label.
    QObject::connect(&balken, &QProgressBar::valueChanged, [&](int wert) {
        gesehen << QStringLiteral("%1/%2 %3 %4")
                       .arg(wert)
                       .arg(balken.maximum())
                       .arg(balken.isHidden() ? QStringLiteral("verborgen") : QStringLiteral("sichtbar"),
                            d->lblTabelle->text());
    });
    EXPECT_TRUE(d->Importieren());
    EXPECT_EQ(schueler("Dritte"), 1);
    // The maximum is 3 for four lines in the file, so the heading is not counted. The middle value
    // proves that the bar moves during the run and not just at its end.
    EXPECT_TRUE(gesehen.contains(QStringLiteral("2/3 sichtbar Schüler-Basisdaten")))
        << gesehen.join("\n").toStdString();
    EXPECT_TRUE(balken.isHidden());
    EXPECT_TRUE(d->lblTabelle->text().isEmpty());
}

// Nothing is read (and no folder remembered) when the folder, the list, the right or the lock of
// new admissions says no.
TEST_P(ImportDialogTest, RefusalsReadNothing)
{
    datei(ein.filePath("SchuelerBasisdaten.dat"), {QStringLiteral("Kopf"), basisZeile("Verboten")});
    QTemporaryDir leer;
    // One refusal: vorbereiten spoils a single condition of a dialog that is otherwise ready to
    // import, and meldung is the one message expected.
    struct Fall
    {
        const char *name;
        std::function<void(TFrm_TessilImport &)> vorbereiten;
        QString meldung;
    };
    const QList<Fall> faelle = {
        {"kein Ordner", [](TFrm_TessilImport &d) { d.edInputDir->clear(); }, "Falsches Ausgabeverzeichnis"},
        {"Ordner fehlt", [this](TFrm_TessilImport &d) { d.edInputDir->setText(ein.filePath("weg")); },
         "Falsches Ausgabeverzeichnis"},
        {"leere Liste",
         [&leer](TFrm_TessilImport &d) {
             // Edit and list both get the existing empty folder, so the folder check passes and
             // the empty list is what refuses.
             d.edInputDir->setText(leer.path());
             d.ListeAufbauen(leer.path());
         },
         "Keine zu importierenden Daten ausgewählt"},
        {"ohne Recht 41", [this](TFrm_TessilImport &) { rechte = {42}; },
         "Sie haben nicht das Recht, Daten zu importieren."},
        {"Neuaufnahme gesperrt", [this](TFrm_TessilImport &) { gesperrt = true; },
         "Zur Zeit ist kein Import möglich, da die Neuaufnahme von Schülern gesperrrt ist"},
    };
    for (const Fall &f : faelle) {
        // The cases share one fixture, with no SetUp between them, so what the previous case
        // changed has to be put back.
        rechte = {41};
        gesperrt = false;
        ablauf.clear();
        auto d = dialog();
        d->edInputDir->setText(ein.path());
        d->ListeAufbauen(ein.path());
        f.vorbereiten(*d);
        EXPECT_FALSE(d->Importieren()) << f.name;
        // A single entry also means that the catalogues were not read again, in contrast to a run
        // cancelled at the date question.
        EXPECT_EQ(ablauf, QStringList{f.meldung}) << f.name;
        EXPECT_EQ(schueler("Verboten"), 0) << f.name;
        EXPECT_TRUE(gemerkterOrdner().isEmpty()) << f.name;
    }
}

// An error that ends the run: the lines before it stay, the message list comes first, then the
// error; the folder is not remembered and the catalogues are not re-read.
TEST_P(ImportDialogTest, AnErrorThatEndsTheRunIsShownAfterTheList)
{
    const QString kind = QStringLiteral("SchuelerGSDaten.dat");
    // The reader for a file name is registered statically and so outlives this test; the old one
    // is kept to be put back.
    const TTessilImport::TDateiImport vorher = TTessilImport::DateiImport(kind);
    // Reports one message and then aborts, which gives both kinds of output whose order is checked
    // below.
    TTessilImport::DateiImportRegistrieren(kind, [](TTessilImport &imp, const QString &) {
        imp.MeldungHinzu(QStringLiteral("vorher gemeldet"));
        throw TImportAbbruch(QStringLiteral("Tabelle fehlt"));
    });
    datei(ein.filePath("SchuelerBasisdaten.dat"), {QStringLiteral("Kopf"), basisZeile("Frueher")});
    datei(ein.filePath(kind));
    auto d = dialog();
    d->edInputDir->setText(ein.path());
    d->ListeAufbauen(ein.path());
    EXPECT_FALSE(d->Importieren());
    // Put back directly after the run and before the checks; an ASSERT placed in between could
    // leave the throwing reader in place for later tests.
    TTessilImport::DateiImportRegistrieren(kind, vorher);
    EXPECT_EQ(schueler("Frueher"), 1);
    // The student list is read again and the restart message shown despite the error, because a
    // student had already been added.
    EXPECT_EQ(ablauf, (QStringList{"Import-Fehler: vorher gemeldet", "Liste neu",
                                   "Fertig...Sie sollten jetzt Tessil-Kelv beenden und neu starten",
                                   "Der Import wurde abgebrochen: Tabelle fehlt"}));
    EXPECT_TRUE(gemerkterOrdner().isEmpty());
    // The dialog must be usable again after the abort, so that the import can be repeated.
    EXPECT_TRUE(d->btnImport->isEnabled());
    EXPECT_TRUE(balken.isHidden());
    EXPECT_TRUE(d->lblTabelle->text().isEmpty());
}

// Renders the dialog over an export of the Gymnasium demo school for review when
// TESSIL_UI_SCREENSHOTS names a folder: the list filled, the address options shown, the
// school-change import chosen.
TEST_P(ImportDialogTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty() || isMariaDb())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set (rendered on SQLite only)";
    // Works on a database of its own in a temporary folder, not on the fixture's connection.
    QTemporaryDir demo;
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, demo.filePath("demo.sqlite"), &fehler) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    TTessilExport ex(&c);
    // Selects all kinds by casting the running number, which relies on the enum counting from 0
    // without gaps.
    for (int a = 0; a < kAnzahlDatenarten; ++a)
        ex.Datenarten.insert(TImportExportDatenart(a));
    ex.SQLAbfrage = {
        "select Schueler.* from Schueler where Schueler.Status=:St order by Schueler.Name, Schueler.ID",
        {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // Start and end are the same, so exactly one term is exported, the one set in EigeneSchule.
    ex.AbschnittIDvon = ex.AbschnittIDbis =
        c.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt();
    ex.Schulform = QStringLiteral("GY");
    const QString ordner = demo.filePath("export");
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    // An empty environment is enough here because the dialog is only drawn; neither FormShow nor
    // Importieren is called.
    TFrm_TessilImport dlg(&c, {});
    dlg.edInputDir->setText(ordner);
    dlg.ListeAufbauen(ordner);
    EXPECT_TRUE(dlg.grbxOptionen->isVisibleTo(&dlg));
    dlg.resize(900, 760);
    dlg.show();
    // Lets pending layout and paint events run, so that the picture shows the finished dialog.
    QApplication::processEvents();
    // save() returns false when it cannot write, so the folder named in the variable has to exist
    // already.
    EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath("tessilimport-normal.png")));
    dlg.cbxImportOptions->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath("tessilimport-schulwechsel.png")));
}

// Runs each test once per database; backendName supplies the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ImportDialogTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace tessilimportdialog_test
