// The text export as a user meets it: the demo Gymnasium signed in through ovrak-server, the action
// "Exportieren" docks the dialog with the server's kinds and fields; fields and the certificate
// columns of three subjects are chosen and written to a text file and a workbook (read back by
// Python's csv module and openpyxl); a demo template is loaded through "Vorlage laden".

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "exchange/textexport/textexportdialog.h"
#include "exchange/textexport/textexportvorlagendialog.h"
#include "exchange/textexport/zeugnistab.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/duallist.h"
#include "ui/messagelist.h"

namespace textexportrundgangtest {

using sessiontest::DemoAnmeldung;
using sessiontest::DemoSitzung;

// The rows of a file read by Python: a text file by the csv module, a workbook by openpyxl.
QList<QStringList> dateiLesen(const QString &datei)
{
    // The file extension picks the reader. Both branches yield rows of strings: an empty workbook
    // cell becomes '' as in the text file, so the two results can be compared cell by cell. The
    // utf-8-sig codec drops a byte order mark that would otherwise stick to the first heading.
    const QString skript = QStringLiteral(
        "import csv, json, sys\n"
        "p = sys.argv[1]\n"
        "if p.endswith('.xlsx'):\n"
        "    import openpyxl\n"
        "    ws = openpyxl.load_workbook(p)['Datenexport']\n"
        "    rows = [['' if c is None else str(c) for c in r] for r in ws.iter_rows(values_only=True)]\n"
        "else:\n"
        "    with open(p, encoding='utf-8-sig', newline='') as f:\n"
        "        rows = list(csv.reader(f, delimiter=';', quotechar='\"'))\n"
        "print(json.dumps(rows))\n");
    QProcess p;
    // With -c, Python puts "-c" itself into sys.argv[0], so the file name arrives as sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), skript, datei});
    // These checks don't stop the function: after a timeout or a script error the output parses to
    // an empty list, and the caller's check of the row count then ends the test.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> z;
    for (const QJsonValue &zeile : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList l;
        for (const QJsonValue &w : zeile.toArray())
            l << w.toString();
        z << l;
    }
    return z;
}

// Saves a picture only if the environment variable names a folder; otherwise the test runs the
// same without writing one.
void bild(QWidget &w, const char *name)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(ziel).filePath(QString::fromLatin1(name))));
}

TEST(TextExportRundgang, DemoGymnasiumFelderZeugnisdatenUndVorlage)
{
    DemoSitzung demo;
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    DEMO_AUFBAUEN(demo, o);
    DemoAnmeldung anmeldung(demo, QSize(1400, 900));
    QString vorlage = QString::fromUtf8("Adressliste Schüler");
    QStringList fenster;
    // Set before starten() so that it can answer windows from the sign-in onwards. It captures by
    // reference, so clearing fenster later also affects what it records.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        fenster << r.caption;
        if (auto *v = qobject_cast<TFrm_TextExportVorlagen *>(r.dialog)) {
            EXPECT_TRUE(v->qryTextExpVorlagen()->locate(QStringLiteral("VorlageName"), vorlage));
            v->btnUebernehmen->click();
            // An empty QVariant is still an answer, unlike nullopt, which says that this handler
            // doesn't deal with the window.
            return QVariant();
        }
        if (auto *l = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            // The title joins the messages, so an unexpected list during an export breaks the
            // exact comparison with "Fertig" and shows up in the failure text.
            anmeldung.meldungen << l->windowTitle();
            return int(QDialog::Accepted);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();

    auto *aktion = anmeldung.fenster().findChild<QAction *>(QStringLiteral("Act_DatenAust_ExportInTextExcel_Export"));
    ASSERT_TRUE(aktion);
    aktion->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_EXPORT_TEXT);
    TModusFormular *f = ModeSwitcher()->Formular(QStringLiteral("TFrm_TextExpOrt"));
    ASSERT_TRUE(f);
    auto *d = dynamic_cast<TFrm_TextExpOrt *>(f->Formular());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->layMain->isVisible());
    EXPECT_EQ(d->ledDatenart->currentText(), QString::fromUtf8("Schüler"));
    EXPECT_GE(d->ledDatenart->count(), 5);
    EXPECT_GE(d->dlExpOrt->Verfuegbar().size(), 20);
    EXPECT_GT(d->grdSchueler->rowCount(), 50);

    const QStringList felder{"Nachname", "Vorname", "Geburtsdatum", "Klasse", "PLZ", "Wohnort"};
    // The order of choosing matters: the heading row is later compared with this same list.
    for (const QString &feld : felder)
        d->dlExpOrt->Waehlen(feld);
    EXPECT_EQ(d->dlExpOrt->Auswahl(), felder);
    bild(anmeldung.fenster(), "textexport-rundgang-felder.png");

    // tab "Zeugnisdaten": three subjects, grade and course kind, the conference date
    d->pcSeiten->setCurrentIndex(1);
    QApplication::processEvents();
    TZeugnisTab *z = d->tsZeugnis;
    z->chbxExpOrtZeugnisDaten->click();
    QApplication::processEvents();
    ASSERT_TRUE(z->chbxExpOrtZeugnisDaten->isChecked());
    ASSERT_GE(z->chlbxFaecher->count(), 3);
    // Start from no subject, so that exactly the three ticked below count towards the expected
    // number of columns.
    z->AlleSetzen(false);
    QStringList faecher;
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem *it = z->chlbxFaecher->item(i);
        it->setCheckState(Qt::Checked);
        // Setting the check state is not a click, so the click handler is called here directly.
        z->chlbxFaecherClickCheck(it);
        faecher << it->text();
    }
    z->dlExpFaecher->Waehlen(QStringLiteral("Note"));
    z->dlExpFaecher->Waehlen(QStringLiteral("Kursart"));
    z->dlExpAbschnitt->Waehlen(QStringLiteral("Konferenzdatum"));
    EXPECT_TRUE(z->ZeugnisModusAktiv());
    bild(anmeldung.fenster(), "textexport-rundgang-zeugnisdaten.png");

    const QList<QStringList> *text = nullptr;
    QList<QStringList> gelesen[2];
    const char *const dateien[] = {"private/rundgang.txt", "private/rundgang.xlsx"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(dateien[i]);
        d->edExpOrtFile->setText(demo.root.filePath(QString::fromLatin1(dateien[i])));
        // The flag is true only for the second pass, the workbook.
        d->edExpOrtFileAfterDialog(i == 1);
        // Earlier messages must go first, because the list is compared as a whole with the single
        // "Fertig".
        anmeldung.meldungen.clear();
        ASSERT_TRUE(d->btnStArtClick()) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(anmeldung.meldungen, QStringList{"Fertig"});
        gelesen[i] = dateiLesen(demo.root.filePath(QString::fromLatin1(dateien[i])));
        // One row for each student in the grid plus the heading row.
        ASSERT_EQ(gelesen[i].size(), d->grdSchueler->rowCount() + 1);
        const QStringList &kopf = gelesen[i].at(0);
        // 6 chosen fields + 1 conference date + 3 subjects with 2 columns each = 13 columns.
        ASSERT_EQ(kopf.size(), felder.size() + 1 + 3 * 2) << kopf.join(u'|').toStdString();
        EXPECT_EQ(kopf.mid(0, felder.size()), felder);
        EXPECT_EQ(kopf.at(felder.size()), "Konferenzdatum");
        // "Note" was chosen before "Kursart", yet a grade column is expected last, so the order of
        // choosing doesn't decide this one.
        EXPECT_TRUE(kopf.last().endsWith("_Note")) << kopf.last().toStdString();
        for (const QStringList &zeile : gelesen[i])
            EXPECT_EQ(zeile.size(), kopf.size()) << zeile.join(u'|').toStdString();
    }
    text = &gelesen[0];
    EXPECT_EQ(gelesen[1], *text) << "the workbook carries the text file's values";

    // "Vorlage laden": the demo's address list replaces fields and switches the certificate columns off
    fenster.clear();
    // The handler above answers the template window by locating the name held in vorlage and
    // clicking its button.
    d->btnLoadTemplateClick();
    EXPECT_EQ(fenster.value(0), QString::fromUtf8("Vorlage für Text-ExpOrt laden"));
    const QStringList vorlagenFelder{"Nachname", "Vorname", "Geburtsdatum", "Klasse",
                                     "Straße",   "Hausnummer", "PLZ",      "Wohnort"};
    EXPECT_EQ(d->dlExpOrt->Auswahl(), vorlagenFelder);
    EXPECT_FALSE(z->chbxExpOrtZeugnisDaten->isChecked());
    d->pcSeiten->setCurrentIndex(0);
    d->edExpOrtFile->setText(demo.root.filePath(QStringLiteral("private/vorlage.txt")));
    d->edExpOrtFileAfterDialog();
    anmeldung.meldungen.clear();
    ASSERT_TRUE(d->btnStArtClick()) << anmeldung.meldungen.join(u'|').toStdString();
    const QList<QStringList> v = dateiLesen(demo.root.filePath(QStringLiteral("private/vorlage.txt")));
    ASSERT_EQ(v.size(), d->grdSchueler->rowCount() + 1);
    EXPECT_EQ(v.at(0), vorlagenFelder);
    // Row 0 is the heading. Both field lists begin with Nachname, Vorname and Geburtsdatum, so
    // these three cells identify the student in either file.
    for (int i = 1; i < v.size(); ++i)
        EXPECT_EQ(v.at(i).mid(0, 3), text->at(i).mid(0, 3)) << "same students in the same order";
    // Leaves the export mode while the session still exists; d and z point into its form and must
    // not be used after this.
    ModeSwitcher()->setMode(MODE_UNDEFINED);
}

} // namespace textexportrundgangtest
