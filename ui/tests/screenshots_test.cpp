// Renders every window of this library to PNG files for a reviewer. Runs only when the
// environment variable TESSIL_UI_SCREENSHOTS names the output folder (scripts/ui-screenshots.sh).

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "ui/auswahlausliste.h"
#include "ui/choicewidgets.h"
#include "ui/datagrid.h"
#include "ui/folderdialogs.h"
#include "ui/grayboxex.h"
#include "ui/messagelist.h"
#include "ui/msgdialog.h"
#include "ui/richedit.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"
#include "ui/stringgridsorter.h"
#include "ui/tests/screenshottesting.h"
#include "ui/timedmessage.h"
#include "ui/viewerform.h"
#include "ui/waitwindow.h"
#include "ui/xls4viewer.h"

namespace {

// Paints a simple portrait, head and shoulders over a gradient, so the photo viewer shot needs no
// image file on disk.
QImage samplePhoto()
{
    QImage img(240, 300, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 300);
    g.setColorAt(0, QColor(120, 170, 220));
    g.setColorAt(1, QColor(230, 220, 200));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(240, 200, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 120), 60, 75);
    p.setBrush(QColor(60, 90, 150));
    // The rectangle runs from y 210 to 330, past the image height of 300, so its rounded lower
    // corners are cut off and the shoulders end flat at the edge.
    p.drawRoundedRect(30, 210, 180, 120, 40, 40);
    return img;
}

// A block builds a window, fills it with fixed data, hands it to shootWindow and lets its locals
// go at the closing brace. The only check is that the PNG could be saved; the look is left to
// whoever views it. A failed save is an EXPECT, so the later windows are still rendered.
TEST(Screenshots, RenderEachWindow)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    // QImage::save does not create folders, so without this a missing one would fail every shot.
    // mkpath also makes missing parents and succeeds when the folder already exists.
    QDir().mkpath(uitest::screenshotDir());

    {
        TMtnFrmMsgDialog box;
        box.setWindowTitle(ui::applicationTitle());
        box.Init(QStringLiteral(
                     "Die Daten des Schülers wurden geändert. Sollen die Änderungen gespeichert werden?"),
                 QString(), ui::mtConfirmation, ui::mbYesNoCancel, {}, false);
        uitest::shootWindow(&box, QStringLiteral("01-meldung-ja-nein-abbrechen"));
    }
    {
        TMtnFrmMsgDialog box;
        box.setWindowTitle(ui::applicationTitle());
        QString text =
            QStringLiteral("Beim Speichern ist ein Fehler aufgetreten: Der Datensatz wurde inzwischen von "
                           "einem anderen Benutzer geändert. ");
        box.Init(text + text + text,
                 QStringLiteral("Bitte laden Sie die Daten neu und wiederholen Sie die Eingabe."),
                 ui::mtError, ui::mbOK, {QStringLiteral("Details anzeigen")}, false);
        uitest::shootWindow(&box, QStringLiteral("02-meldung-fehler-mit-bestaetigung"));
    }
    {
        TfMsgDlg dlg;
        dlg.Msg = QStringLiteral("Fertig");
        dlg.AType = tmtInformation;
        dlg.Seconds = 3;
        uitest::shootWindow(&dlg, QStringLiteral("03-selbstschliessende-meldung"));
    }
    {
        ui::ShowWaitWindowEx(QStringLiteral("Fotos"), QStringLiteral("Fotos neu skalieren"), true);
        ui::WaitProgressStart(10);
        for (int i = 0; i < 4; ++i)
            ui::WaitProgressStep();
        ui::waitWindow()->setWindowTitle(QStringLiteral("Bitte warten"));
        uitest::shootWindow(ui::waitWindow(), QStringLiteral("04-wartefenster"));
        // The wait window is reached through ui functions and is not a local of this block, so the
        // closing brace would not remove it; it has to be closed here.
        ui::CloseWaitWindow();
    }
    {
        TFrm_MessageList list;
        QStringList lines;
        // The first argument is padded to three places, so the numbers line up: i = 1 gives "  1:
        // Schüler Nr. 1001" and i = 30 gives " 30: Schüler Nr. 1030".
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("%1: Schüler Nr. %2 – Geburtsdatum fehlt, Klasse 7b, Abschnitt 2026/27.1")
                         .arg(i, 3)
                         .arg(1000 + i);
        list.setLines(lines);
        uitest::shootWindow(&list, QStringLiteral("05-fehlerliste"));
    }
    {
        TJvStringGrid grid;
        grid.setWindowTitle(QStringLiteral("Zeichenkettentabelle"));
        grid.setColCount(4);
        grid.setRowCount(6);
        const QStringList titles{"", "Name", "Geburtsdatum", "Punkte"};
        for (int c = 0; c < 4; ++c)
            grid.setCells(c, 0, titles.at(c));
        const QStringList names{"Özdemir", "Müller", "Albers", "Ährens", "Zander"};
        for (int r = 1; r < 6; ++r) {
            grid.setCells(0, r, QString::number(r));
            grid.setCells(1, r, names.at(r - 1));
            // Gives 11.01.2010 for r = 1 up to 15.05.2010 for r = 5. The zero before the month is
            // fixed text, so the pattern holds only while r has one digit.
            grid.setCells(2, r, QStringLiteral("%1.0%2.2010").arg(10 + r).arg(r));
            grid.setCells(3, r, QString::number(r * 3));
        }
        // Sorts on column 1, the names, once all rows are filled. They went in unordered and two
        // start with an umlaut, so the picture shows where Ä and Ö are placed.
        ui::SortStringGrid(&grid, 1, QStringLiteral("C"));
        grid.setColumnWidth(0, 30);
        grid.setColumnWidth(1, 120);
        grid.setColumnWidth(2, 110);
        grid.resize(360, 180);
        uitest::shootWindow(&grid, QStringLiteral("06-stringgrid-sortiert"));
    }
    {
        TFrm_XLS4Viewer viewer;
        viewer.setMode(QLatin1Char('S'));
        // A reference to the viewer's own workbook, so the writes below need no copying back;
        // listSheets then brings them into the tabs and the grid and must follow the last write.
        SpreadsheetWorkbook &wb = viewer.workbook();
        const QStringList titles{"Name", "Vorname", "Klasse", "Schnitt", "Geburtsdatum"};
        for (int c = 0; c < titles.size(); ++c)
            wb.writeText(0, 0, c, titles.at(c), true);
        const QStringList names{"Müller", "Özdemir", "Schäfer", "Kowalski"};
        for (int r = 0; r < names.size(); ++r) {
            wb.writeText(0, r + 1, 0, names.at(r));
            wb.writeText(0, r + 1, 1, QStringLiteral("Jörg"));
            wb.writeText(0, r + 1, 2, QStringLiteral("7b"));
            wb.writeNumber(0, r + 1, 3, 2.25 + r * 0.4, QStringLiteral("0.000"));
            wb.writeDateTime(0, r + 1, 4, QDateTime(QDate(2012, r + 2, 14), QTime(0, 0)));
        }
        wb.addSheet(QStringLiteral("Tabelle2"));
        viewer.listSheets();
        uitest::shootWindow(&viewer, QStringLiteral("07-vorschau"));
    }
    {
        // Declared before the dialog and so destroyed after it: the folders exist for as long as
        // the dialog can look at them.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Zeugnisse/2026"));
        QDir(dir.path()).mkpath(QStringLiteral("Listen"));
        TFrm_SelectDirectory dlg;
        dlg.setRootDirectory(dir.path());
        dlg.setDirectory(dir.filePath(QStringLiteral("Zeugnisse")));
        // Lets events queued by setting the directory run before the shot. processEvents returns
        // once nothing is pending, so this is a number of passes and not a fixed waiting time.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        uitest::shootWindow(&dlg, QStringLiteral("08-verzeichnis-auswaehlen"));
    }
    {
        TfrmFilemask dlg;
        dlg.setDateimaske(QStringLiteral("<sj>\\<kl>\\<nv>_<d>"));
        uitest::shootWindow(&dlg, QStringLiteral("09-dateimaske"));
    }
    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("Gruppenfelder"));
        form.resize(520, 200);
        form.setAutoFillBackground(true);
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, QColor(240, 240, 240));
        form.setPalette(pal);
        auto *a = new TGrayBoxEx(&form);
        a->setCaption(QStringLiteral("Allgemein"));
        a->setGeometry(10, 10, 240, 170);
        auto *la = new QVBoxLayout(a);
        la->addWidget(new QCheckBox(QStringLiteral("Schülerfoto anzeigen"), a));
        la->addWidget(new QCheckBox(QStringLiteral("Rasterlinien"), a));
        auto *yn = new TYesNoPanel(a);
        yn->setIsDefined(true);
        yn->setIsChecked(true);
        la->addWidget(yn);
        auto *b = new TGrayBoxEx(&form);
        b->setCaption(QStringLiteral("Luna"));
        b->setTheme(GBT_LUNA);
        b->setGeometry(265, 10, 240, 170);
        auto *lb = new QVBoxLayout(b);
        lb->addWidget(new QLabel(QStringLiteral("Gruppe im Luna-Thema"), b));
        uitest::shootWindow(&form, QStringLiteral("10-gruppenfeld-und-janein"));
    }
    {
        TViewerForm viewer;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        samplePhoto().save(&buffer, "PNG");
        viewer.setStream(bytes);
        viewer.setAllowModify(true);
        viewer.setWindowTitle(QStringLiteral("Jörg Müller"));
        viewer.show();
        viewer.chbxTools->setChecked(true);
        // click() runs the same handlers as a user's click but does nothing on a disabled button,
        // so a change to the steps above can silently cost the rotated view.
        viewer.btnRotate->click();
        uitest::shootWindow(&viewer, QStringLiteral("11-fotobetrachter"));
    }
    {
        TfrmRichEdit edit;
        QTextCursor c(edit.Editor->document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontPointSize(12);
        c.insertText(QStringLiteral("Lernfeld 3: Werkstücke herstellen"), bold);
        c.insertBlock();
        // The empty format is needed because insertText without one goes on with the format at the
        // cursor, here the bold 12 point heading.
        c.insertText(QStringLiteral("Die Schülerinnen und Schüler planen und fertigen Bauteile."),
                     QTextCharFormat());
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        c.insertBlock();
        // createList turns the paragraph holding the cursor into the first item, so a new block is
        // begun before it. The insertBlock that follows carries the list on and gives the second
        // item.
        c.createList(lf);
        c.insertText(QStringLiteral("Zeichnungen lesen"));
        c.insertBlock();
        c.insertText(QStringLiteral("Werkstoffe auswählen"));
        edit.updateStatus();
        uitest::shootWindow(&edit, QStringLiteral("12-texteditor"));
    }
    {
        TFrm_AnkreuzListe list;
        list.setWindowTitle(QStringLiteral("Klassen hinzufügen"));
        const QStringList classes{"5a", "5b", "6a", "6b", "7a", "7b", "8a"};
        for (int i = 0; i < classes.size(); ++i)
            list.EintragAnlegen(i + 1, classes.at(i));
        list.EintragAnkreuzen(2, QString());
        // The entries are numbered from 1, so 0 belongs to none of them and only the text can
        // identify the entry here. "7A" differs in case from the "7a" added above.
        list.EintragAnkreuzen(0, QStringLiteral("7A"));
        list.resize(260, 300);
        uitest::shootWindow(&list, QStringLiteral("13-ankreuzliste"));
    }
    // Both tables live outside the blocks because the last two windows share schueler. Its lookup
    // field is given the address of klassen, so klassen is declared first and destroyed last.
    db::MemTable klassen;
    klassen.addField(QStringLiteral("ID"), db::FieldType::Integer);
    klassen.addField(QStringLiteral("Klasse"), db::FieldType::String, 10);
    klassen.loadRows({{1, QStringLiteral("5a")}, {2, QStringLiteral("6b")}, {3, QStringLiteral("7c")}});
    db::MemTable schueler;
    schueler.addField(QStringLiteral("Name"), db::FieldType::String, 30);
    schueler.addField(QStringLiteral("Vorname"), db::FieldType::String, 20);
    schueler.addField(QStringLiteral("Aktiv"), db::FieldType::String, 1);
    schueler.addField(QStringLiteral("Klasse_ID"), db::FieldType::Integer)->setVisible(false);
    // Follows Klasse_ID to ID in klassen and takes Klasse from the row found: Kowalski has 1 and
    // so gets 5a. The key field is hidden, yet the lookup depends on it.
    schueler.addLookupField(QStringLiteral("Klasse"), db::FieldType::String, 10, QStringLiteral("Klasse_ID"),
                            &klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
    schueler.addField(QStringLiteral("Geburtsdatum"), db::FieldType::Date);
    // A row has five values for six fields, because the lookup field is derived and takes none:
    // the fifth value goes to Geburtsdatum.
    schueler.loadRows(
        {{QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("+"), 1, QDate(2013, 4, 2)},
         {QStringLiteral("Özdemir"), QStringLiteral("Ayşe"), QStringLiteral("+"), 2, QDate(2012, 9, 30)},
         {QStringLiteral("Schäfer"), QStringLiteral("Lena"), QStringLiteral("-"), 3, QDate(2011, 1, 15)},
         {QStringLiteral("Kowalski"), QStringLiteral("Piotr"), QStringLiteral("+"), 1, QDate(2013, 12, 24)}});
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmSchuelerListe"));
        window.setWindowTitle(QStringLiteral("Schülerliste"));
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new DataGrid(&window);
        layout->addWidget(grid);
        grid->setDataset(&schueler);
        grid->setCheckBoxColumn(QStringLiteral("Aktiv"));
        grid->setFilterRowVisible(true);
        grid->setSearchPanelVisible(true);
        // Tints rows whose Aktiv is "-", here only Schäfer's. schueler is captured by reference
        // and outlives the grid, which goes with window at the end of this block.
        grid->OnGetCellParams = [&schueler](int row, int, QStyleOptionViewItem &option) {
            if (schueler.rowValue(row, schueler.fieldIndex(QStringLiteral("Aktiv"))).toString() ==
                QLatin1String("-"))
                option.backgroundBrush = QColor(255, 225, 225);
        };
        window.resize(620, 260);
        uitest::shootWindow(&window, QStringLiteral("14-datengitter"));
    }
    {
        TFrm_AuswahlAusListe dlg;
        dlg.setWindowTitle(QStringLiteral("Schüler auswählen"));
        dlg.setDataset(&schueler);
        dlg.GrIDFields = QStringLiteral("Name;Vorname;Klasse");
        dlg.GrIDTitles = QStringLiteral("Name;Vorname;Klasse");
        dlg.SearchFields = QStringLiteral("Name;Vorname");
        uitest::shootWindow(&dlg, QStringLiteral("15-auswahl-aus-liste"));
        dlg.done(2);
    }
}

} // namespace
