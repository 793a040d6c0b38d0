// The admission and class-10 files the demo set-up writes, imported through the main window's two
// actions into the demo school they were written for (a real SQLite file).

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "mainwindow/datenaustausch.h"
#include "mainwindow/einzeldateiimporte.h"
#include "server/demo/aufnahmedemo.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace einzeldateiimporte_test {

using namespace mainwindow;

// Each modal question in order; the file dialogs answer `datei`. With `bilder` set, every window
// is saved there as "<bild>-<n>.png".
struct Fragen
{
    // The texts and captions in the order they appeared, and the lines of the last message list
    // shown.
    QStringList gefragt, liste;
    QString datei, bilder, bild;
    // The answerer that was active before, put back by the destructor.
    ui::ModalAnswerer vorher;
    Fragen()
    {
        // The lambda holds this, so the object must stay where it was created for as long as the
        // answerer is installed.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            // Taken before the question is recorded, so the number in the file name is the count
            // of questions that came earlier. Requests without a dialog object give no picture.
            if (r.dialog && !bilder.isEmpty()) {
                r.dialog->resize(r.dialog->sizeHint().expandedTo(QSize(700, 320)));
                r.dialog->grab().save(
                    QDir(bilder).filePath(QStringLiteral("%1-%2.png").arg(bild).arg(gefragt.size())));
            }
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                gefragt << box->Msg();
                return int(ui::mrOk);
            }
            if (auto *l = qobject_cast<TFrm_MessageList *>(r.dialog)) {
                gefragt << l->windowTitle();
                liste = l->lines();
                return int(QDialog::Accepted);
            }
            // What is neither a message box nor a message list is treated as a file dialog: its
            // caption is noted and the prepared path returned.
            gefragt << r.caption;
            return datei;
        });
    }
    ~Fragen() { ui::setModalAnswerer(vorher); }
};

// Writes the demo school, has both files generated from it, and imports them in turn. The expected
// numbers are counted from the files' own lines, so they stay right when the demo data changes.
TEST(EinzeldateiImporte, DemoFilesThroughTheirActions)
{
    EinzeldateiImporteRegistrieren();
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, d.filePath(QStringLiteral("demo.sqlite")), &fehler))
        << fehler.toStdString();
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    QStringList dateien;
    ASSERT_TRUE(ovrak::demo::writeOutsideImportFiles(c, d.path(), &dateien, &fehler)) << fehler.toStdString();
    // The order matters from here on: index 0 is the admission file and index 1 the ZP10 file.
    ASSERT_EQ(dateien.size(), 2);
    const QString schulnr = c.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toString();
    EXPECT_EQ(QFileInfo(dateien.at(0)).fileName(), QStringLiteral("Aufnahmen_%1.txt").arg(schulnr));
    EXPECT_EQ(QFileInfo(dateien.at(1)).fileName(), QStringLiteral("ZP10_%1.txt").arg(schulnr));

    // UTF-8 without byte-order mark, with umlauts in capitals.
    QFile af(dateien.at(0));
    ASSERT_TRUE(af.open(QIODevice::ReadOnly));
    const QByteArray bytes = af.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The decoder remembers invalid sequences, so hasError() after decoding tells whether the
    // whole file was valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[ÄÖÜ]")))) << text.toStdString();
    // One line is the header and does not count: four non-empty lines mean three admissions.
    const int aufnahmen = int(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()) - 1;
    ASSERT_GE(aufnahmen, 3);

    // The state's list of schools as the server delivers it, for the school not yet in K_Schule.
    const bool eigenesModul = !rest::DM_REST;
    // The REST module is global. It is created only if none exists, and the guard frees it only in
    // that case, even when an ASSERT ends the test early.
    if (eigenesModul)
        rest::CreateDM_REST();
    const auto frei = qScopeGuard([eigenesModul] {
        if (eigenesModul)
            rest::FreeDM_REST();
    });
    QFile liste(QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/lists/schule_allgemein_schulen.json"));
    ASSERT_TRUE(liste.open(QIODevice::ReadOnly));
    // The in-memory table has to be open before rows can be filled into it.
    rest::DM_REST->mtblKelvSchulen->open();
    ASSERT_TRUE(
        rest::TTessilRESTHandler::FillFromJsonArray(*rest::DM_REST->mtblKelvSchulen, liste.readAll()));

    // What the two actions need to know about the program's state; the school number and the
    // current section are read from the demo school itself.
    TDatenaustauschHost h;
    h.con = &c;
    h.DBFormat = QStringLiteral("SQLITE");
    h.Schulnr = schulnr.toInt();
    h.AktAbschnittID = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    h.SchulformKrz = QStringLiteral("GY");
    {
        // The inner block ends the life of this answerer before the next one is installed, so each
        // restores the right predecessor.
        Fragen f;
        f.datei = dateien.at(0);
        AufnahmebestaetigungenImportieren(h);
        EXPECT_EQ(f.gefragt, (QStringList{"Aufnahmebestätigungs-Datei öffnen", "Fertig"}))
            << f.liste.join('\n').toStdString();
    }
    // A student counts only if the confirmation, the new school and the date were all written, and
    // there must be as many of them as admission lines.
    EXPECT_EQ(c.scalar(QStringLiteral(
                           "select count(*) from Schueler where WechselBestaetigt='+' and SchulwechselNr is "
                           "not null and Schulwechseldatum is not null"))
                  .toInt(),
              aufnahmen);
    // Exactly one row: the school was added from the list, and not once per student who moves
    // there.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from K_Schule where SchulNr='100023'")).toInt(), 1);

    QFile zf(dateien.at(1));
    ASSERT_TRUE(zf.open(QIODevice::ReadOnly));
    const QStringList zeilen =
        QString::fromUtf8(zf.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(zeilen.size(), 4);
    {
        Fragen f;
        f.datei = dateien.at(1);
        ZP10Importieren(h);
        // Only the file selection may appear. Any further window would raise the count, and its
        // lines are printed with the failure.
        EXPECT_EQ(f.gefragt.size(), 1) << f.liste.join('\n').toStdString();
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from SchuelerZP10")).toInt(), zeilen.size() - 1);
    // A line with seven semicolons has eight fields, and these are the lines expected to give a
    // row with MdlPruefung set to "+". Counting starts at the second line to leave out the header.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from SchuelerZP10 where MdlPruefung='+'")).toInt(),
              int(std::count_if(zeilen.cbegin() + 1, zeilen.cend(),
                                [](const QString &z) { return z.count(';') == 7; })));
    // The first line's final grade is now the grade row's grade.
    const QStringList f = zeilen.at(1).split(QLatin1Char(';'));
    // Fields 0 and 1 are the surname and first name, 3 the subject and 4 the final grade. The
    // current section and WechselNr=0 narrow the join to the grade row that the import should have
    // changed.
    EXPECT_EQ(
        c.scalar(QStringLiteral(
                     "select L.NotenKrz from SchuelerLeistungsdaten L join SchuelerLernabschnittsdaten A "
                     "on A.ID=L.Abschnitt_ID join Schueler S on S.ID=A.Schueler_ID join "
                     "EigeneSchule_Faecher F on F.ID=L.Fach_ID where S.Name=? and S.Vorname=? and "
                     "F.FachKrz=? and A.Schuljahresabschnitts_ID=? and A.WechselNr=0"),
                 {f.at(0), f.at(1), f.at(3), h.AktAbschnittID})
            .toString(),
        f.at(4));
}

// The windows the two actions show, over the demo's files with a few faulty lines added (rendered
// when TESSIL_UI_SCREENSHOTS names a folder).
TEST(EinzeldateiImporte, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    EinzeldateiImporteRegistrieren();
    QTemporaryDir d;
    db::Connection c;
    QString fehler;
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    ASSERT_TRUE(test::createSqliteSchool(c, d.filePath(QStringLiteral("demo.sqlite")), &fehler) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    QStringList dateien;
    ASSERT_TRUE(ovrak::demo::writeOutsideImportFiles(c, d.path(), &dateien, &fehler)) << fehler.toStdString();
    ASSERT_EQ(dateien.size(), 2);
    // An ASSERT inside a lambda leaves only the lambda, so the test would go on with the file
    // unchanged if opening failed.
    const auto anhaengen = [](const QString &fn, const QByteArray &zeilen) {
        QFile f(fn);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(zeilen);
    };
    // Added lines must keep the format of their file: fields separated by "|" here and by ";" in
    // the ZP10 file, each line closed with CR LF.
    anhaengen(dateien.at(0),
              "Nie|Mand|01.01.2008|100023|01.08.2025\r\nZweig|Zora|02.02.2008|98123|01.08.2025\r\n");
    anhaengen(dateien.at(1), "Nie;Mand;01.01.2008;D;2;2;2\r\n");
    // The handlers are global, so the guard takes them away again on every way out of the test.
    ui::installDialogHandlers();
    const auto weg = qScopeGuard([] { ui::removeDialogHandlers(); });
    TDatenaustauschHost h;
    h.con = &c;
    h.DBFormat = QStringLiteral("SQLITE");
    h.Schulnr = c.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toInt();
    h.AktAbschnittID = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    h.SchulformKrz = QStringLiteral("GY");
    QDir().mkpath(ziel);
    // A new Fragen for each action starts the picture numbers and the message lines afresh.
    for (int i = 0; i < 2; ++i) {
        Fragen f;
        f.bilder = ziel;
        f.bild = i == 0 ? QStringLiteral("aufnahmebestaetigungen") : QStringLiteral("zp10");
        f.datei = dateien.at(i);
        if (i == 0)
            AufnahmebestaetigungenImportieren(h);
        else
            ZP10Importieren(h);
        // The added lines must lead to messages; an empty list would mean that the window to be
        // pictured never appeared.
        EXPECT_FALSE(f.liste.isEmpty());
    }
}

} // namespace einzeldateiimporte_test
