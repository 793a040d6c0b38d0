/*
 * Checks how TGridFieldSelector turns stored strings of the form position;title;width;description
 * into grid columns and back. GfsWindow gives each test a grid and a settings key; store() seeds
 * the key, selector() registers the fields and builds the columns, and shown() reads the result
 * from the header. A selector writes the choice when it is destroyed, so its lifetime decides when
 * the key changes. The chooser tests tick entries through a modal answerer while Execute is
 * running. Later tests cover the field file in the group folder and the main list's own columns.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "screenshottesting.h"
#include "ui/datagrid.h"
#include "ui/felderwaehlen.h"
#include "ui/gridfieldselector.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"

using GfsValues = QList<QPair<QString, QString>>;

namespace {

// A window with the list grid over the fields A..E (width 60 each), its own key per test.
struct GfsWindow
{
    QWidget form;
    DataGrid *grid;
    QStandardItemModel model;
    QString key;

    explicit GfsWindow(const QStringList &fields = {"A", "B", "C", "D", "E"})
    {
        // Counts windows, not tests, so the cases of one table-driven test do not read each
        // other's stored choice either.
        static int counter = 0;
        key = QStringLiteral("SOFTWARE\\Tessil3000\\GfsTest%1").arg(++counter);
        form.setObjectName(QStringLiteral("frmTest"));
        form.resize(700, 300);
        grid = new DataGrid(&form);
        grid->setObjectName(QStringLiteral("grdSchueler"));
        model.setColumnCount(int(fields.size()));
        for (int c = 0; c < fields.size(); ++c)
            model.setHeaderData(c, Qt::Horizontal, fields.at(c), ui::FieldNameRole);
        grid->setModel(&model);
        // Widths can be set only now, because the header has no sections before the model is
        // attached.
        for (int c = 0; c < fields.size(); ++c)
            grid->setColumnWidth(c, 60);
    }

    std::unique_ptr<TGridFieldSelector> selector(bool useDefault, bool withFields = true)
    {
        // The selector works on this window's grid, so it has to be freed before the window. Tests
        // keep that order by declaring it after the window.
        auto s = std::make_unique<TGridFieldSelector>(grid, key, useDefault);
        if (withFields) {
            // Z is offered for selection but has no column in the grid, which is the case of a
            // field without data.
            for (const char *f : {"A", "B", "C", "D", "E", "Z"})
                s->AddField(QString::fromLatin1(f), QStringLiteral("Titel ") + QLatin1String(f),
                            QStringLiteral("Beschr ") + QLatin1String(f), 80);
            // Comes after all fields are registered, since stored entries for unknown fields are
            // skipped.
            s->CreateGridColumns();
        }
        return s;
    }

    // Shown columns in display order as "field:width".
    QString shown() const
    {
        QStringList out;
        const QHeaderView *h = grid->horizontalHeader();
        // Walks the display positions and translates each to its model column. Moving a column
        // changes only the header, so a walk over the model would miss the new order.
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c))
                out << QStringLiteral("%1:%2").arg(ui::columnFieldName(grid, c)).arg(h->sectionSize(c));
        }
        return out.join(QLatin1Char(','));
    }

    void store(const GfsValues &values) const
    {
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->beginGroup(util::RegGroupPath(*s, key));
        for (const auto &v : values)
            s->setValue(v.first, v.second);
        s->endGroup();
        // Writes the values out before a selector opens its own settings object on the same key.
        s->sync();
    }

    GfsValues stored() const
    {
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->beginGroup(util::RegGroupPath(*s, key));
        GfsValues out;
        // Covers all grids under the key, so tests can also see that entries of another grid were
        // left alone.
        for (const QString &k : s->childKeys())
            out.append({k, s->value(k).toString()});
        s->endGroup();
        return out;
    }
};

// One stored choice and the columns it must produce, in the format of shown(). MIN in expected
// stands for the smallest width the header permits.
struct GfsStoredCase
{
    const char *name;
    GfsValues values;
    bool useDefault;
    const char *expected;
};

} // namespace

TEST(GridFieldSelector, ReadsStoredChoice)
{
    // The number of entries sets the number of slots. In the first case five entries give slots 0
    // to 4, and position 40 lands in slot 4. In the second, A and B both claim slot 0 and B
    // replaces A. A semicolon in a title makes five parts of "0;Na;me;81;x", and only three or
    // four are accepted. An entry that cannot be used is dropped alone, but a position that is no
    // number drops the whole choice.
    const GfsStoredCase cases[] = {
        {"position beyond the end goes to the last slot",
         {{"grdSchueler.A", "40;Titel A;81;x"},
          {"grdSchueler.B", "0;Titel B;82;x"},
          {"grdSchueler.C", "1;Titel C;83;x"},
          {"grdSchueler.D", "2;Titel D;84;x"},
          {"grdSchueler.E", "3;Titel E;85;x"}},
         false,
         "B:82,C:83,D:84,E:85,A:81"},
        {"same position: the later one wins, the empty slot shows nothing",
         {{"grdSchueler.A", "0;Titel A;81;x"},
          {"grdSchueler.B", "0;Titel B;82;x"},
          {"grdSchueler.C", "1;T;83;x"}},
         false,
         "B:82,C:83"},
        {"title with a semicolon is unreadable",
         {{"grdSchueler.A", "0;Na;me;81;x"}, {"grdSchueler.B", "1;Titel B;82;x"}},
         false,
         "B:82"},
        {"the grid's own columns make up for a missing one",
         {{"grdSchueler.A", "0;Na;me;81;x"}, {"grdSchueler.B", "1;Titel B;82;x"}},
         true,
         "B:82,A:60,C:60,D:60,E:60"},
        {"a position that is no number discards the stored choice",
         {{"grdSchueler.A", "x;Titel A;81;x"}, {"grdSchueler.B", "0;Titel B;82;x"}},
         false,
         "A:60,B:60,C:60,D:60,E:60"},
        {"three parts are enough, bad widths become 100, small ones 16",
         {{"grdSchueler.A", "0;Titel A;abc"},
          {"grdSchueler.B", "1;Titel B;7;x"},
          {"grdSchueler.C", "2;T;90"}},
         false,
         "A:100,B:MIN,C:90"},
        {"unknown fields, fields without data and other grids are skipped",
         {{"grdSchueler.Q", "0;Q;81;x"},
          {"grdSchueler.Z", "1;Z;82;x"},
          {"grdSchueler.D", "2;Titel D;84;x"},
          {"grdAndere.A", "3;Titel A;85;x"}},
         false,
         "D:84"},
        {"other part counts are skipped",
         {{"grdSchueler.A", "0;A"}, {"grdSchueler.B", "1;Titel B;77;x"}},
         false,
         "B:77"},
    };
    for (const GfsStoredCase &c : cases) {
        SCOPED_TRACE(c.name);
        GfsWindow w;
        // Must come before the selector, which reads the key while it builds the columns.
        w.store(c.values);
        // Kept alive until the grid has been read, because freeing it writes to the key.
        auto sel = w.selector(c.useDefault);
        // 16 at least, or the header's own minimum where the style asks for more.
        const int min = std::max(16, w.grid->horizontalHeader()->minimumSectionSize());
        // B's stored 7 is below the minimum, so the replaced number depends on the style in use.
        EXPECT_EQ(w.shown(),
                  QString::fromLatin1(c.expected).replace(QStringLiteral("MIN"), QString::number(min)));
    }
}

TEST(GridFieldSelector, StoredChoiceRoundTrip)
{
    GfsWindow w;
    {
        auto sel = w.selector(false);
        EXPECT_EQ(w.shown(), QStringLiteral("A:60,B:60,C:60,D:60,E:60"));
        w.grid->horizontalHeader()->hideSection(0);
        // The header now runs D, A, B, C, E with A hidden.
        w.grid->horizontalHeader()->moveSection(3, 0); // D first
        // Takes the model column, which is still 3 for D although D is displayed first.
        w.grid->setColumnWidth(3, 123);
    }
    // Positions count visible columns only: D is 0 and B is 1, as the hidden A in between takes no
    // number and gets no entry. Titles and descriptions come from AddField, not from the grid.
    const GfsValues expected = {{"grdSchueler.B", "1;Titel B;60;Beschr B"},
                                {"grdSchueler.C", "2;Titel C;60;Beschr C"},
                                {"grdSchueler.D", "0;Titel D;123;Beschr D"},
                                {"grdSchueler.E", "3;Titel E;60;Beschr E"}};
    EXPECT_EQ(w.stored(), expected);
    auto again = w.selector(false);
    EXPECT_EQ(w.shown(), QStringLiteral("D:123,B:60,C:60,E:60"));
    // The title is set on the model column, so D's stays at column 3 wherever it is displayed.
    EXPECT_EQ(w.model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Titel D"));
}

TEST(GridFieldSelector, ResetDeletesStoredChoiceAndShowsDefaults)
{
    GfsWindow w;
    // Has to happen before the selector is created, as the columns visible at that moment become
    // the defaults.
    w.grid->horizontalHeader()->hideSection(4); // E is not one of the grid's own columns
    w.store({{"grdSchueler.C", "0;Titel C;90;x"},
             {"grdSchueler.E", "1;Titel E;91;x"},
             {"grdAndere.A", "0;A;5;x"}});
    {
        auto sel = w.selector(false);
        EXPECT_EQ(w.shown(), QStringLiteral("C:90,E:91"));
        sel->DeleteGridColumnInfo();
        // Only entries with this grid's name in front are deleted; the other grid shares the key
        // and keeps its own.
        EXPECT_EQ(w.stored(), (GfsValues{{"grdAndere.A", "0;A;5;x"}}));
        // Back to the columns and the width of 60 from before the stored choice. E was shown by
        // that choice alone and disappears again.
        EXPECT_EQ(w.shown(), QStringLiteral("A:60,B:60,C:60,D:60"));
    }
    // Freed after the reset: the old choice does not come back.
    auto again = w.selector(false);
    EXPECT_EQ(w.shown(), QStringLiteral("A:60,B:60,C:60,D:60"));
}

namespace {
// One visit to the chooser: what is ticked and unticked, the object name of the button pressed,
// the result of Execute and the columns afterwards.
struct GfsExecuteCase
{
    const char *name;
    QStringList tick;   // descriptions ticked in the dialog
    QStringList untick; // descriptions unticked
    const char *button;
    bool result;
    const char *expected;
};
} // namespace

TEST(GridFieldSelector, ChooserDialog)
{
    // A new choice follows the order in which the fields were registered, so C, A plus B becomes
    // A, B, C. Fields chosen before keep their widths of 70 and 90, while a newly ticked one
    // starts at 100. Confirming with nothing ticked counts as no change and returns false, like
    // cancelling. Z is accepted and returns true, yet adds no column.
    const GfsExecuteCase cases[] = {
        {"ticking follows the selectable order", {"Beschr B"}, {}, "btnOK", true, "A:70,B:100,C:90"},
        {"nothing ticked keeps the choice", {}, {"Beschr A", "Beschr C"}, "btnOK", false, "C:90,A:70"},
        {"cancel keeps the choice", {"Beschr E"}, {"Beschr A"}, "btnAbbrechen", false, "C:90,A:70"},
        {"a field without data is chosen but shows no column",
         {"Beschr Z"},
         {"Beschr A"},
         "btnOK",
         true,
         "C:90"},
    };
    for (const GfsExecuteCase &c : cases) {
        SCOPED_TRACE(c.name);
        GfsWindow w;
        w.store({{"grdSchueler.C", "0;Titel C;90;x"}, {"grdSchueler.A", "1;Titel A;70;x"}});
        auto sel = w.selector(false);
        ASSERT_EQ(w.shown(), QStringLiteral("C:90,A:70"));
        QString caption;
        int height = 0;
        int expectedHeight = 0;
        QStringList initiallyTicked;
        // Runs inside Execute while the dialog is alive, so everything needed later is copied into
        // locals here.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *d = qobject_cast<TFrm_FelderWaehlen *>(r.dialog);
            if (!d)
                return {};
            caption = r.caption;
            height = d->height();
            // One row for each of the six registered fields, Z included, plus the frame of the
            // list above and below.
            expectedHeight = 6 * d->ItemHeight() + 2 * d->chlbxFelder->frameWidth() + 33 + 5;
            // Read before the loop below changes any tick, so it shows what the dialog opened
            // with.
            for (const char *f : {"A", "B", "C", "D", "E", "Z"})
                if (d->ItemIsChecked(QStringLiteral("Beschr ") + QLatin1String(f)))
                    initiallyTicked << QString::fromLatin1(f);
            for (int i = 0; i < d->chlbxFelder->count(); ++i) {
                QListWidgetItem *item = d->chlbxFelder->item(i);
                if (c.tick.contains(item->text()))
                    item->setCheckState(Qt::Checked);
                if (c.untick.contains(item->text()))
                    item->setCheckState(Qt::Unchecked);
            }
            // The real button ends the dialog. The answer returned is the same empty one in each
            // case, so the result of Execute comes from the click.
            d->findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
            return {};
        });
        QMenu menu;
        // Only the text is checked here; Execute is called directly, and MenuEntryOpensChooser
        // covers the way through the menu.
        QAction *entry = ui::AddFieldSelectorMenuEntry(&menu, sel.get(), &w.form);
        EXPECT_EQ(entry->text(), QStringLiteral("Felder auswählen …"));
        EXPECT_EQ(sel->Execute(&w.form), c.result);
        // The answerer holds references to locals of this loop pass and must not outlive them.
        ui::setModalAnswerer({});
        EXPECT_EQ(caption, QStringLiteral("Felder auswählen"));
        EXPECT_EQ(height, expectedHeight);
        EXPECT_EQ(initiallyTicked, (QStringList{"A", "C"}));
        EXPECT_EQ(w.shown().toStdString(), c.expected);
    }
}

TEST(GridFieldSelector, MenuEntryOpensChooser)
{
    GfsWindow w;
    auto sel = w.selector(false);
    int asked = 0;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // Counts only the chooser, so another dialog popping up would not satisfy the test.
        asked += qobject_cast<TFrm_FelderWaehlen *>(r.dialog) ? 1 : 0;
        return 2;
    });
    QMenu menu;
    // trigger() runs the connected code before it returns, so the answerer can be removed right
    // after it.
    ui::AddFieldSelectorMenuEntry(&menu, sel.get())->trigger();
    ui::setModalAnswerer({});
    EXPECT_EQ(asked, 1);
}

TEST(GridFieldSelector, CheckListRoundTrip)
{
    GfsWindow w;
    w.store({{"grdSchueler.D", "0;Titel D;90;x"}});
    auto sel = w.selector(false);
    QListWidget list;
    sel->ToCheckListBox(&list);
    // All six registered fields are listed, including Z without a column. They keep the order of
    // registration, so D is item 3.
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    list.item(0)->setCheckState(Qt::Checked);
    // Takes over the ticks only; the grid changes with CreateGridColumns. A is new and gets 100, D
    // keeps its stored 90.
    sel->FromCheckListBox(&list);
    sel->CreateGridColumns();
    EXPECT_EQ(w.shown(), QStringLiteral("A:100,D:90"));
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(Qt::Unchecked);
    // A list without any tick is ignored and the previous choice stays, as in the dialog.
    sel->FromCheckListBox(&list);
    sel->CreateGridColumns();
    EXPECT_EQ(w.shown(), QStringLiteral("A:100,D:90"));
}

namespace {
// One field file, or none, and the list it leads to. fields holds the expected names joined by
// commas, or "23" when only the size of the built-in list is checked.
struct GfsFileCase
{
    const char *name;
    QByteArray content; // written only when exists is set
    bool exists;
    bool primary;
    const char *fields;
    const char *firstDescr;
};
} // namespace

TEST(GridFieldSelector, GroupFolderFieldFile)
{
    // A usable line has name, title, description and a numeric width. In the first case PLZ fails
    // on the width x and Ort on its missing fourth part, leaving Klasse and NachVorname. Its \xfc
    // is a single-byte ü and must come out as UTF-8, while the second file is UTF-8 already. The
    // literals are split after \x9f because the following e would otherwise be read as part of the
    // hex escape.
    const GfsFileCase cases[] = {
        {"the file replaces the built-in list",
         "Klasse;Kl.;Klasse der Sch\xfcler;40\r\nPLZ;PLZ;Postleitzahl;x\r\nOrt;Ort;Wohnort\r\n"
         "NachVorname;Name;Voller Name;150\r\n\r\n",
         true, false, "Klasse,NachVorname", "Klasse der Sch\xc3\xbcler"},
        {"a file in UTF-8",
         "Ort;Ort;Stra\xc3\x9f"
         "e;50\n",
         true, false, "Ort",
         "Stra\xc3\x9f"
         "e"},
        {"no file: the built-in fields", "", false, false, "23", "Name"},
        {"a primary school calls the name the child's", "", false, true, "23", "Name des Kindes"},
        {"a file without one usable line", "Ort;Ort;Wohnort;breit\n", true, false, "23", "Name"},
    };
    for (const GfsFileCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("gruppe"));
        {
            QFile ini(dir.filePath(QStringLiteral("ADMIN.INI")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            // The selector finds the group folder through this entry, so the path is written anew
            // for each temporary folder.
            ini.write("[Administration]\r\nGroupDir=" + dir.filePath(QStringLiteral("gruppe")).toUtf8() +
                      "\r\n");
        }
        // Makes the temporary folder count as the program folder, where ADMIN.INI is looked up. It
        // must be in place before the first call that asks for the field file.
        util::SetExeDirOverride(dir.path() + QLatin1Char('/'));
        // The spelling matters on file systems that distinguish case.
        const QString file = dir.filePath(QStringLiteral("gruppe/GrIDFields.txt"));
        // Compares absolute paths, so a different way of writing the same path does not fail the
        // test.
        EXPECT_EQ(QFileInfo(TGridFieldSelector::GroupFieldFile()).absoluteFilePath(),
                  QFileInfo(file).absoluteFilePath());
        if (c.exists) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        GfsWindow w({"NachVorname", "Klasse", "Ort"});
        auto sel = ui::CreateMainGridFieldSelector(w.grid, QStringLiteral("frmTest"), c.primary);
        // The field file has been read by now, so the override can go before the checks.
        util::SetExeDirOverride(QString());
        EXPECT_EQ(sel->RegKey(), QStringLiteral("SOFTWARE\\Tessil3000\\frmTest"));
        const QString fields = sel->AvailableFieldNames().join(QLatin1Char(','));
        if (QByteArray(c.fields) == "23")
            EXPECT_EQ(sel->AvailableFieldNames().size(), 23);
        else
            EXPECT_EQ(fields.toStdString(), c.fields);
        EXPECT_EQ(sel->AvailableFieldDescr().value(0), QString::fromUtf8(c.firstDescr));
        // Names the file whenever it exists, even in the last case, where no line is usable and
        // the built-in fields apply.
        EXPECT_EQ(sel->Filename(), c.exists ? file : QString());
        // Freed by hand because the destructor writes the key. Removing the key first would bring
        // it straight back.
        sel.reset();
        // Each case has written the main window's key; leave none for the next.
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->remove(util::RegGroupPath(*s, TGridFieldSelector::MainWindowRegKey(QStringLiteral("frmTest"))));
    }
}

// The student list's own columns come back at the end of a stored choice that lacks them.
TEST(GridFieldSelector, MainListKeepsItsOwnColumns)
{
    QTemporaryDir dir; // no field file in its group folder
    util::SetExeDirOverride(dir.path() + QLatin1Char('/'));
    // Declared before the form, so the grid that uses the table is destroyed first.
    db::MemTable table;
    for (const char *f : {"NachVorname", "Klasse", "OrtsName"})
        table.addField(QString::fromLatin1(f), db::FieldType::String, 40);
    table.loadRows({{QStringLiteral("Klein, Anna"), QStringLiteral("5a"), QStringLiteral("Kelvstadt")}});
    QWidget form;
    auto *grid = new DataGrid(&form);
    grid->setObjectName(QStringLiteral("grdSchueler"));
    grid->setDataset(&table);
    // Puts the header into its design state: two visible columns of 126 and 65, and OrtsName
    // hidden and so not one of the list's own.
    const auto design = [grid] {
        grid->horizontalHeader()->showSection(0);
        grid->horizontalHeader()->showSection(1);
        grid->setColumnWidth(0, 126);
        grid->setColumnWidth(1, 65);
        grid->horizontalHeader()->hideSection(2);
    };
    design();
    const QString key = TGridFieldSelector::MainWindowRegKey(QStringLiteral("frmMainTest"));
    // A stored choice with OrtsName alone; the two own columns are missing from it.
    util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("grdSchueler.OrtsName"),
                         QStringLiteral("0;Ort;90;Ortsname"));
    // The first pass reads the entry seeded above. Its selector is freed at the end of the pass
    // and writes the completed choice, which the second pass must read back without adding the own
    // columns twice.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        design();
        auto sel = ui::CreateMainGridFieldSelector(grid, QStringLiteral("frmMainTest"), false);
        // The stored field comes first, and the missing own columns follow in their grid order.
        EXPECT_EQ(sel->CurrentFieldNames(), (QStringList{"OrtsName", "NachVorname", "Klasse"}));
        const QHeaderView *h = grid->horizontalHeader();
        // Model column 2 is displayed first with its stored width, while the own columns keep
        // their design widths.
        EXPECT_EQ(h->visualIndex(2), 0);
        EXPECT_EQ(h->sectionSize(2), 90);
        EXPECT_EQ(h->sectionSize(0), 126);
        EXPECT_EQ(h->sectionSize(1), 65);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ort"));
    }
    // The override is global and would send later tests to a folder that is deleted with dir.
    util::SetExeDirOverride(QString());
}

TEST(Screenshots, FelderWaehlen)
{
    // Rendering needs a target folder, so an ordinary run skips this test.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    GfsWindow w({"NachVorname", "Klasse"});
    TGridFieldSelector sel(w.grid, QString(), true);
    sel.AddMainWindowFields(false);
    TFrm_FelderWaehlen dlg;
    // Fills the dialog by hand, without Execute, so no modal loop is needed to take the picture.
    // Names and descriptions are parallel lists, and the ticks come from the current choice.
    for (int i = 0; i < sel.AvailableFieldNames().size(); ++i)
        dlg.AddItem(sel.AvailableFieldDescr().at(i),
                    sel.CurrentFieldNames().contains(sel.AvailableFieldNames().at(i)));
    // Only after the items are in, because the height depends on their number.
    dlg.FitHeight();
    uitest::shootWindow(&dlg, QStringLiteral("16-felder-auswaehlen"));
}
