/*
 * Checks that column widths and other per-window values survive a trip through
 * TGridColWidthHandler, and that grid helpers, program starts and message boxes behave. Window
 * supplies a real grid over named fields. One handler takes the values in and writes them when it
 * is destroyed, and a second one on the same root reads them back, so the inner braces in the
 * tests are part of the sequence. Where a dialog would wait for a user, setModalAnswerer answers
 * instead; the answerer outlives the statement that sets it and has to be cleared before the test
 * ends.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "qtprint.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace ui;

namespace {

const QString kRoot = QStringLiteral("SOFTWARE\\Tessil3000");

// A window with one data grid over the given fields.
struct Window
{
    QWidget form;
    // Owned by form as its child, so nothing deletes it here. The model is destroyed before the
    // form because it is declared after it.
    DataGrid *grid;
    QStandardItemModel model;

    Window(const QString &formName, const QString &gridName, const QStringList &fields)
    {
        form.setObjectName(formName);
        form.resize(900, 400);
        grid = new DataGrid(&form);
        grid->setObjectName(gridName);
        // The width of 800 is the basis for the expected 800 / 4 in LimitsAndScaling.
        grid->setGeometry(0, 0, 800, 300);
        // The columns must exist first, because QStandardItemModel refuses header data for a
        // section outside its range.
        model.setColumnCount(int(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            // Field name and title differ on purpose, so a lookup by one cannot succeed through
            // the other.
            model.setHeaderData(c, Qt::Horizontal, fields.at(c), FieldNameRole);
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("Titel ") + fields.at(c), Qt::DisplayRole);
        }
        grid->setModel(&model);
    }
    void widths(const QList<int> &w)
    {
        for (int c = 0; c < w.size(); ++c)
            grid->setColumnWidth(c, w.at(c));
    }
    QList<int> widths() const
    {
        QList<int> w;
        for (int c = 0; c < model.columnCount(); ++c)
            w << grid->columnWidth(c);
        return w;
    }
};

// Each test uses its own root so that tests of one process do not see each other's values.
QString rootFor(const char *name)
{
    // rootFor("Limits") gives SOFTWARE\Tessil3000\Limits; LimitsAndScaling writes to the same
    // place with forward slashes.
    return kRoot + QStringLiteral("\\") + QString::fromLatin1(name);
}

TEST(GridColWidths, KeptWidthsReachTheStoreAndComeBack)
{
    const QString root = rootFor("RoundTrip");
    {
        TGridColWidthHandler keeper(root);
        Window w(QStringLiteral("frmKlassen"), QStringLiteral("grdKlassen"),
                 {"Klasse", "Jahrgang", "Lehrer"});
        w.widths({120, 75, 210});
        keeper.SaveGridWidthsInList(&w.form);
    } // freed: written
    // A second handler and a fresh window, so the widths have to come from the store and not from
    // the first handler's list.
    TGridColWidthHandler keeper(root);
    Window w(QStringLiteral("frmKlassen"), QStringLiteral("grdKlassen"), {"Klasse", "Jahrgang", "Lehrer"});
    keeper.LoadGridWidths(&w.form);
    EXPECT_EQ(w.widths(), (QList<int>{120, 75, 210}));
    EXPECT_EQ(w.grid->allowedOperations(), DataGrid::AllowUpdate);
    EXPECT_TRUE(w.grid->horizontalHeader()->font().bold());
}

TEST(GridColWidths, LimitsAndScaling)
{
    const QString root = rootFor("Limits");
    {
        // Fills the store directly, past the handler, to get values that saving a grid would not
        // produce. The QSettings object ends with the block, which writes the values out before
        // the handler reads.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessil3000"),
                    QStringLiteral("Registry"));
        s.beginGroup(QStringLiteral("SOFTWARE/Tessil3000/Limits/frmA"));
        // The value name is the grid name, an underscore and the field name, inside a group named
        // after the window.
        s.setValue(QStringLiteral("grd_Name"), 30);
        s.setValue(QStringLiteral("grd_Ort"), 2500);
        s.setValue(QStringLiteral("grd_PLZ"), 100);
        s.endGroup();
    }
    TGridColWidthHandler keeper(root);
    Window w(QStringLiteral("frmA"), QStringLiteral("grd"), {"Name", "Ort", "PLZ"});
    EXPECT_TRUE(keeper.LoadGridWidthsForGrid(w.grid, QStringLiteral("frmA"), QString()));
    // 30 is raised to the minimum of 40, 2500 is cut to a quarter of the grid's 800, which is 200,
    // and 100 lies between the limits and stays.
    EXPECT_EQ(w.widths(), (QList<int>{40, 800 / 4, 100}));

    TGridColWidthHandler hiDpi(root);
    // Stored widths count for 96 pixels per inch, so 100 becomes 100 * 144 / 96 = 150.
    hiDpi.setPixelsPerInch(144);
    Window w2(QStringLiteral("frmA"), QStringLiteral("grd"), {"Name", "Ort", "PLZ"});
    EXPECT_TRUE(hiDpi.LoadGridWidthsForGrid(w2.grid, QStringLiteral("frmA"), QString()));
    EXPECT_EQ(w2.grid->columnWidth(2), 150);
    // Saving reverses the scaling: 150 on screen goes back into the list as 100. Without that,
    // widths would grow with each load and save.
    hiDpi.SaveGridWidthsForGridInList(w2.grid, QStringLiteral("frmA"), QString());
    const int i = hiDpi.PropertyIndex(QStringLiteral("frmA"), QStringLiteral("grd_PLZ"));
    // Must stop the test here, since a negative index cast to size_t would read far outside the
    // list.
    ASSERT_GE(i, 0);
    EXPECT_EQ(hiDpi.properties()[size_t(i)].PropertyValue, QStringLiteral("100"));
    // Values loaded from the list scale too.
    Window w3(QStringLiteral("frmA"), QStringLiteral("grd"), {"Name", "Ort", "PLZ"});
    EXPECT_TRUE(hiDpi.LoadGridWidthsForGridFromList(QStringLiteral("frmA"), w3.grid, QString()));
    EXPECT_EQ(w3.grid->columnWidth(2), 150);
}

TEST(GridColWidths, NewColumnWithoutStoredValue)
{
    const QString root = rootFor("NewColumn");
    {
        TGridColWidthHandler keeper(root);
        Window w(QStringLiteral("frmB"), QStringLiteral("grd"), {"A", "B"});
        w.widths({111, 122});
        keeper.SaveGridWidthsInList(&w.form);
    }
    TGridColWidthHandler keeper(root);
    // The new field sits between the two stored ones, which shows what happens to the columns
    // behind it.
    Window w(QStringLiteral("frmB"), QStringLiteral("grd"), {"A", "Neu", "B"});
    w.widths({70, 71, 72});
    EXPECT_FALSE(keeper.LoadGridWidthsForGrid(w.grid, QStringLiteral("frmB"), QString()));
    // Loading stops at the first column without a stored value and returns false. A gets its 111,
    // Neu keeps 71, and B keeps 72 although 122 is stored for it.
    EXPECT_EQ(w.widths(), (QList<int>{111, 71, 72}));
    // A window with nothing stored keeps the widths it has.
    Window none(QStringLiteral("frmUnbekannt"), QStringLiteral("grd"), {"A"});
    none.widths({66});
    EXPECT_FALSE(keeper.LoadGridWidthsForGrid(none.grid, QStringLiteral("frmUnbekannt"), QString()));
    EXPECT_EQ(none.widths(), (QList<int>{66}));
}

TEST(GridColWidths, TwoWindowsWithEqualGridNamesKeepTheirOwnWidths)
{
    const QString root = rootFor("TwoWindows");
    {
        TGridColWidthHandler keeper(root);
        Window a(QStringLiteral("frmLehrer"), QStringLiteral("grdListe"), {"Name"});
        Window b(QStringLiteral("frmSchueler"), QStringLiteral("grdListe"), {"Name"});
        a.widths({140});
        b.widths({260});
        // Grid and field names are equal in both windows, so only the form name keeps 140 and 260
        // apart.
        keeper.SaveGridWidthsInList(&a.form);
        keeper.SaveGridWidthsInList(&b.form);
    }
    TGridColWidthHandler keeper(root);
    Window a(QStringLiteral("frmLehrer"), QStringLiteral("grdListe"), {"Name"});
    Window b(QStringLiteral("frmSchueler"), QStringLiteral("grdListe"), {"Name"});
    keeper.LoadGridWidths(&a.form);
    keeper.LoadGridWidths(&b.form);
    EXPECT_EQ(a.widths(), (QList<int>{140}));
    EXPECT_EQ(b.widths(), (QList<int>{260}));
}

TEST(GridColWidths, OtherValues)
{
    const QString root = rootFor("Values");
    {
        TGridColWidthHandler keeper(root);
        keeper.setPixelsPerInch(120);
        // Nothing is stored yet, so the default is used and scaled: 200 * 120 / 96 = 250.
        EXPECT_EQ(keeper.GetPropertyValue("frmX", "Splitter", "200", true, TPropertyHolder::ftInteger),
                  "250");
        // The lookup above left the property behind together with its scale flag.
        EXPECT_TRUE(keeper.GetPropertyDoScale("frmX", "Splitter"));
        keeper.SetPropertyValue("frmX", "Ansicht", "Liste", false, TPropertyHolder::ftString);
        keeper.SetPropertyValue("frmX", "Hoehe", "333", false, TPropertyHolder::ftInteger);
    }
    TGridColWidthHandler keeper(root);
    EXPECT_EQ(keeper.LoadPropertyValue("frmX", "Ansicht", TPropertyHolder::ftString), "Liste");
    EXPECT_EQ(keeper.LoadPropertyValue("frmX", "Hoehe", TPropertyHolder::ftInteger), "333");
    // With scaling off the default comes back unchanged.
    EXPECT_EQ(keeper.GetPropertyValue("frmX", "Fehlt", "7", false, TPropertyHolder::ftInteger), "7");
    EXPECT_FALSE(keeper.GetPropertyDoScale("frmY", "Fehlt"));
}

TEST(GridHelpers, ColumnLookupsAndLines)
{
    Window w(QStringLiteral("frmC"), QStringLiteral("grd"), {"Name", "Vorname"});
    // Field names are compared without regard to case.
    EXPECT_EQ(GetColumnIndexByFieldName(w.grid, "vorname"), 1);
    // An unknown field yields 0, the same index as the first column.
    EXPECT_EQ(GetColumnIndexByFieldName(w.grid, "Fehlt"), 0);
    EXPECT_EQ(GetColumnIndexByTitle(w.grid, "Titel Vorname"), 1);
    // Qt's own grid draws both directions at once, so showGrid is on only when column and row
    // lines are both wanted.
    SetGridLines(&w.form, true, false);
    EXPECT_TRUE(w.grid->colLines());
    EXPECT_FALSE(w.grid->rowLines());
    EXPECT_FALSE(w.grid->showGrid());
    SetGridLines(&w.form, true, true);
    EXPECT_TRUE(w.grid->showGrid());
    TGridColWidthHandler::AutoSetColWidths(w.grid);
    EXPECT_GE(w.grid->columnWidth(0), 50);
}

TEST(GridHelpers, RunProgramPassesArgumentsWithoutAShell)
{
    QTemporaryDir dir;
    // Folder and script names both contain a space, so a path split at spaces would not start.
    QDir(dir.path()).mkdir(QStringLiteral("mein programm"));
    const QString script = dir.filePath(QStringLiteral("mein programm/zeige args.sh"));
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes one line per argument received, which makes the splitting of the command line
        // visible. It appends, so both runs below end up in one file.
        QTextStream(&f) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << out << "'; done\n";
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The quoted part must arrive as one argument, and the semicolon as plain text. A shell would
    // end the command there and run touch.
    const QString params = QStringLiteral("eins \"zwei drei\" ; touch \"%1\"").arg(dir.filePath("gehackt"));
    // The output is read right after these calls, so they may return only once the script has
    // ended.
    EXPECT_TRUE(RunProgram(script, params, true));
    EXPECT_TRUE(RunProgram(QLatin1Char('"') + script + QLatin1Char('"'), QStringLiteral("vier"), true));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("eins\nzwei drei\n;\ntouch\n%1\nvier\n").arg(dir.filePath("gehackt")));
    // The file would exist only if something had executed the touch.
    EXPECT_FALSE(QFile::exists(dir.filePath("gehackt")));

    QStringList messages;
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        messages << r.text;
        return {};
    });
    EXPECT_FALSE(RunProgram(dir.filePath("gibt es nicht"), QString(), true));
    ShellOpenFile(dir.filePath("fehlt.pdf"));
    // The answerer refers to the local messages list and must be gone before that list is.
    setModalAnswerer({});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0), QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden")
                                  .arg(dir.filePath("gibt es nicht")));
    EXPECT_EQ(messages.at(1),
              QStringLiteral("Die Datei \"%1\" wurde nicht gefunden").arg(dir.filePath("fehlt.pdf")));
}

TEST(DialogHandlers, CoreMessagesShowTheRealBox)
{
    // Connects the core's MessageDialog with the real dialog class; the answerer then sees that
    // dialog.
    installDialogHandlers();
    QString seen;
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        // With any other dialog class seen stays empty and the last check fails.
        if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            seen = d->Msg();
        return mrNo;
    });
    EXPECT_EQ(util::MessageDialog(QStringLiteral("Wirklich?"), util::mtConfirmation, util::mbYesNo),
              util::mrNo);
    setModalAnswerer({});
    // Undoes the installation, which would otherwise carry over into later tests of the process.
    removeDialogHandlers();
    EXPECT_EQ(seen, QStringLiteral("Wirklich?"));
}

} // namespace
