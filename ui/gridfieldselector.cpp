/*
 * Lets a user choose which fields a grid shows and keeps that choice in the per-user settings. Two
 * sets of parallel lists carry the state: the current fields with their widths, and the selectable
 * fields with title and description. The constructor notes the grid's own columns and reads the
 * stored choice; selectable fields are registered after that, and CreateGridColumns must then run
 * again, since it shows only fields found in the current list, the selectable list and the model.
 * The dialog and the check list replace the current list. Store takes order and widths from the
 * live header, so columns the user dragged are kept as they stand.
 */
#include "ui/gridfieldselector.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QStringDecoder>
#include <QTableView>

#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "ui/datagrid.h"
#include "ui/felderwaehlen.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"

namespace {

// Gives the first match regardless of case, or -1. Field names from settings, file and model are
// compared this way, so their spelling may differ.
int gfsIndexOf(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Value names of this grid in the current group of settings.
QStringList gfsOwnValueNames(QSettings &s, const QString &prefix)
{
    QStringList names;
    // The prefix ends in a dot, so the values of grid "Grid1" do not take in those of "Grid10".
    for (const QString &key : s.childKeys())
        if (key.startsWith(prefix, Qt::CaseInsensitive))
            names << key;
    return names;
}

// A stored value, also when a hand-edited store holds commas that the INI reader split.
QString gfsValueText(const QVariant &v)
{
    // toString on a list of several parts gives an empty string, so the parts are joined again
    // with the commas the split removed.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// A file that cannot be opened gives an empty text, which setFilename treats like a file without
// lines.
QString gfsReadText(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // The group folder is shared with older clients that wrote ANSI files.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is turned into a QString, so the error check has to
    // come after this assignment. A lone byte 0xFC, for example, is invalid UTF-8 and makes the
    // whole text be read as Latin-1, where it is "ü".
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

TGridFieldSelector::TGridFieldSelector(QTableView *grd, const QString &regKey, bool useDefault)
    : FGrid(grd), FRegKey(regKey), FContext(std::make_unique<QObject>())
{
    if (grd) {
        FGridName = grd->objectName();
        if (grd->model()) {
            // Walks the header in visual order and skips hidden columns, so the defaults mirror
            // what the user sees. This must happen before CreateGridColumns changes the header.
            const QHeaderView *h = grd->horizontalHeader();
            for (int v = 0; v < h->count(); ++v) {
                const int c = h->logicalIndex(v);
                if (h->isSectionHidden(c))
                    continue;
                FDefaultFieldNames << ui::columnFieldName(grd, c);
                FDefaultFieldWidths << QString::number(h->sectionSize(c));
            }
        }
    }
    if (!FRegKey.isEmpty())
        readStoredChoice();
    // Gaps left by readStoredChoice have empty names and do not count. If no real name was read,
    // the grid's own columns are used even without useDefault.
    bool anyRead = false;
    for (const QString &n : std::as_const(FCurrentFieldNames))
        anyRead = anyRead || !n.isEmpty();
    if (useDefault || !anyRead)
        appendGridColumns();
    // No field is selectable yet, so on a grid with a model this hides every column. They appear
    // once fields are registered and CreateGridColumns is called again.
    CreateGridColumns();
}

TGridFieldSelector::~TGridFieldSelector()
{
    // The grid may be gone by now; Store then works from the lists instead of the header.
    Store();
}

QString TGridFieldSelector::MainWindowRegKey(const QString &windowName)
{
    return QStringLiteral("SOFTWARE\\Tessil3000\\") + windowName;
}

QString TGridFieldSelector::GroupFieldFile()
{
    const QString dir = util::GetGroupDir();
    // QDir matches name filters without regard to case by default. When nothing is found, the path
    // with the usual spelling is returned, so callers must still check that the file exists.
    const QString name = QStringLiteral("GrIDFields.txt");
    // Written by Windows clients too, so the spelling on disk may differ.
    const QStringList found = QDir(dir).entryList({name}, QDir::Files);
    return QDir(dir).filePath(found.isEmpty() ? name : found.first());
}

void TGridFieldSelector::readStoredChoice()
{
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, FRegKey));
    const QString prefix = FGridName + QLatin1Char('.');
    const QStringList names = gfsOwnValueNames(*s, prefix);
    // One empty slot per stored value is made first, because the values arrive in key order and
    // each is then put at its own position. Slots that stay empty are skipped later.
    for (int i = 0; i < names.size(); ++i) {
        FCurrentFieldNames << QString();
        FCurrentFieldWidths << QStringLiteral("100");
    }
    for (const QString &name : names) {
        const QStringList parts = gfsValueText(s->value(name)).split(QLatin1Char(';'));
        // Position, title and width are required, the description is optional. A semicolon inside
        // a title changes the count or shifts the parts.
        if (parts.size() != 3 && parts.size() != 4)
            continue;
        bool ok = false;
        int pos = parts.at(0).trimmed().toInt(&ok);
        // Both lists are emptied together and the loop left at once, so nothing indexes into them
        // afterwards. The constructor then falls back to the grid's own columns.
        if (!ok || pos < 0) {
            // A broken position makes the whole stored order doubtful.
            FCurrentFieldNames.clear();
            FCurrentFieldWidths.clear();
            break;
        }
        // Keeps the index inside the prepared slots: with three values, position 5 lands in slot
        // 2. If two values reach the same slot, the one read later stays.
        pos = std::min(pos, int(FCurrentFieldNames.size()) - 1);
        FCurrentFieldNames[pos] = name.mid(prefix.size());
        FCurrentFieldWidths[pos] = parts.at(2).trimmed();
    }
    s->endGroup();
}

// Fields already in the stored choice keep their place and width; only the missing ones go to the
// end, with the width the grid had at construction.
void TGridFieldSelector::appendGridColumns()
{
    for (int i = 0; i < FDefaultFieldNames.size(); ++i) {
        if (FDefaultFieldNames.at(i).isEmpty() ||
            gfsIndexOf(FCurrentFieldNames, FDefaultFieldNames.at(i)) >= 0)
            continue;
        FCurrentFieldNames << FDefaultFieldNames.at(i);
        FCurrentFieldWidths << FDefaultFieldWidths.at(i);
    }
}

void TGridFieldSelector::AddField(const QString &fName, const QString &fTitle, const QString &fDescr,
                                  int fWidth)
{
    Q_UNUSED(fWidth)
    const int i = availableIndex(fName);
    // Names, titles and descriptions share one index and must grow together. A known field keeps
    // its first spelling, which is also the one Store uses for the value name.
    if (i < 0) {
        FAvailableFieldNames << fName;
        FAvailableFieldTitles << fTitle;
        FAvailableFieldDescr << fDescr;
    } else {
        FAvailableFieldTitles[i] = fTitle;
        FAvailableFieldDescr[i] = fDescr;
    }
}

// Only the selectable list changes here; the grid follows at the next CreateGridColumns.
void TGridFieldSelector::setFilename(const QString &fileName)
{
    FFilename = fileName;
    if (!QFile::exists(fileName))
        return;
    QStringList lines = gfsReadText(fileName).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Trailing blank lines are dropped first, so a file of nothing but blank lines counts as empty
    // and leaves the present list alone.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    // Cleared before any line is checked, so a file with only bad lines leaves no selectable
    // field. CreateMainGridFieldSelector tests for that case.
    FAvailableFieldNames.clear();
    FAvailableFieldTitles.clear();
    FAvailableFieldDescr.clear();
    for (const QString &line : std::as_const(lines)) {
        const QStringList parts = line.split(QLatin1Char(';'));
        // "Klasse;Klasse;Klasse;75" is taken; "Klasse;Klasse;75" has three parts and is skipped,
        // as is a line whose last part is no number.
        if (parts.size() != 4 || parts.at(0).trimmed().isEmpty())
            continue;
        bool ok = false;
        const int width = parts.at(3).trimmed().toInt(&ok);
        if (!ok)
            continue;
        AddField(parts.at(0).trimmed(), parts.at(1), parts.at(2), width);
    }
}

int TGridFieldSelector::availableIndex(const QString &fieldName) const
{
    return gfsIndexOf(FAvailableFieldNames, fieldName);
}

// Returns the logical column, which stays the same when the user drags columns about. -1 also
// covers a grid or model that no longer exists.
int TGridFieldSelector::modelColumn(const QString &fieldName) const
{
    if (!FGrid || !FGrid->model())
        return -1;
    for (int c = 0; c < FGrid->model()->columnCount(); ++c)
        if (ui::columnFieldName(FGrid, c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TGridFieldSelector::CreateGridColumns()
{
    if (!FGrid || !FGrid->model())
        return;
    QHeaderView *h = FGrid->horizontalHeader();
    QList<int> shown;
    for (int i = 0; i < FCurrentFieldNames.size(); ++i) {
        const QString &name = FCurrentFieldNames.at(i);
        const int a = name.isEmpty() ? -1 : availableIndex(name);
        const int c = a < 0 ? -1 : modelColumn(name);
        // Fields the data set does not deliver have no column to show.
        if (c < 0 || shown.contains(c))
            continue;
        shown << c;
        bool ok = false;
        // Widths are kept as text and checked only here: anything that is no number becomes 100,
        // and very small ones are raised to 16.
        int width = FCurrentFieldWidths.value(i).trimmed().toInt(&ok);
        if (!ok)
            width = 100;
        width = std::max(width, 16);
        const QString title = FAvailableFieldTitles.at(a);
        // A DataGrid with a dataset model takes the title by field name. Other models get it
        // through setHeaderData, and only if the header carries a field name for that column.
        if (auto *dg = qobject_cast<DataGrid *>(FGrid.data()); dg && dg->datasetModel())
            dg->setColumnTitle(name, title);
        else if (FGrid->model()->headerData(c, Qt::Horizontal, ui::FieldNameRole).isValid())
            FGrid->model()->setHeaderData(c, Qt::Horizontal, title, Qt::DisplayRole);
        h->setSectionHidden(c, false);
        // Shown columns fill the visual places from the left: the third one goes to index 2. It
        // comes from further right, so those already placed do not move.
        h->moveSection(h->visualIndex(c), int(shown.size()) - 1);
        h->resizeSection(c, width);
    }
    // Everything not placed above is hidden, so an empty choice leaves no visible column.
    for (int c = 0; c < h->count(); ++c)
        if (!shown.contains(c))
            h->setSectionHidden(c, true);
}

// Dragging a column edge changes only the header. Without this step, the next CreateGridColumns
// would put the old widths back. The order is not taken over, only the widths.
void TGridFieldSelector::syncWidthsFromGrid()
{
    if (!FGrid || !FGrid->model())
        return;
    const QHeaderView *h = FGrid->horizontalHeader();
    for (int i = 0; i < FCurrentFieldNames.size(); ++i) {
        const int c = FCurrentFieldNames.at(i).isEmpty() ? -1 : modelColumn(FCurrentFieldNames.at(i));
        // A hidden section reports size 0, which must not overwrite the remembered width.
        if (c >= 0 && !h->isSectionHidden(c))
            FCurrentFieldWidths[i] = QString::number(h->sectionSize(c));
    }
}

// The new order is that of the selectable list, not of the earlier choice. With A, B, C selectable
// and C (80), A (120) chosen, ticking all three gives A 120, B 100, C 80. The new lists are built
// aside because the old ones are still searched for widths.
void TGridFieldSelector::rebuildFromTicked(const QList<bool> &ticked)
{
    QStringList names;
    QStringList widths;
    for (int i = 0; i < FAvailableFieldNames.size(); ++i) {
        if (!ticked.value(i))
            continue;
        const int prior = gfsIndexOf(FCurrentFieldNames, FAvailableFieldNames.at(i));
        names << FAvailableFieldNames.at(i);
        widths << (prior >= 0 ? FCurrentFieldWidths.at(prior) : QStringLiteral("100"));
    }
    FCurrentFieldNames = names;
    FCurrentFieldWidths = widths;
}

bool TGridFieldSelector::Execute(QWidget *parent)
{
    syncWidthsFromGrid();
    TFrm_FelderWaehlen dlg(parent ? parent : FGrid.data());
    // Rows are added in the order of the selectable list, so row i of the dialog belongs to field
    // i when the ticks are read back.
    for (int i = 0; i < FAvailableFieldNames.size(); ++i)
        dlg.AddItem(FAvailableFieldDescr.at(i),
                    gfsIndexOf(FCurrentFieldNames, FAvailableFieldNames.at(i)) >= 0);
    dlg.FitHeight();
    // OK with nothing ticked counts as a cancel: the choice stays and the result is false.
    const bool ok = ui::execModal(&dlg) == 1 && dlg.AnyChecked();
    if (ok) {
        QList<bool> ticked;
        // By position: two fields may share a description.
        for (int i = 0; i < dlg.chlbxFelder->count(); ++i)
            ticked << (dlg.chlbxFelder->item(i)->checkState() == Qt::Checked);
        rebuildFromTicked(ticked);
    }
    CreateGridColumns();
    return ok;
}

void TGridFieldSelector::ToCheckListBox(QListWidget *list) const
{
    for (int i = 0; i < FAvailableFieldNames.size(); ++i) {
        // The list given as parent takes the item in and owns it. Rows already in the list are not
        // removed, so a second call adds the fields again.
        auto *item = new QListWidgetItem(FAvailableFieldDescr.at(i), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(gfsIndexOf(FCurrentFieldNames, FAvailableFieldNames.at(i)) >= 0 ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }
}

// Changes the lists only. The caller must run CreateGridColumns afterwards, because Store reads a
// live grid's header and would otherwise write the former columns.
void TGridFieldSelector::FromCheckListBox(const QListWidget *list)
{
    syncWidthsFromGrid();
    QList<bool> ticked;
    for (int i = 0; i < FAvailableFieldNames.size(); ++i) {
        bool on = false;
        // Rows are matched by description, so the list may be sorted. Fields sharing a description
        // all take the state of the first such row, and a field without a row counts as not
        // ticked.
        for (int k = 0; k < list->count(); ++k)
            if (list->item(k)->text() == FAvailableFieldDescr.at(i)) {
                on = list->item(k)->checkState() == Qt::Checked;
                break;
            }
        ticked << on;
    }
    // As in the dialog: an empty choice would leave the list without columns.
    if (ticked.contains(true))
        rebuildFromTicked(ticked);
}

void TGridFieldSelector::DeleteGridColumnInfo()
{
    if (!FRegKey.isEmpty()) {
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->beginGroup(util::RegGroupPath(*s, FRegKey));
        // The names are gathered before the first removal, so deleting does not disturb the loop.
        // Values of other grids under the same key remain.
        for (const QString &name : gfsOwnValueNames(*s, FGridName + QLatin1Char('.')))
            s->remove(name);
        s->endGroup();
        s->sync();
    }
    // Back to the grid's own columns, so that storing later writes no old choice again.
    FCurrentFieldNames = FDefaultFieldNames;
    FCurrentFieldWidths = FDefaultFieldWidths;
    // Of the grid's own columns, only those that are also selectable become visible.
    CreateGridColumns();
}

void TGridFieldSelector::Store()
{
    if (FRegKey.isEmpty())
        return;
    QStringList names;
    QStringList widths;
    QList<int> positions;
    // The header is preferred to the lists since it knows widths and order the user changed by
    // mouse.
    if (FGrid && FGrid->model()) {
        const QHeaderView *h = FGrid->horizontalHeader();
        int pos = 0;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c))
                continue;
            const QString name = ui::columnFieldName(FGrid, c);
            if (availableIndex(name) >= 0) {
                names << name;
                widths << QString::number(h->sectionSize(c));
                positions << pos;
            }
            // Counts each visible column, also one that is not selectable and so not stored.
            // Visible A, X, B with X not selectable gives positions 0 and 2; on reading, two
            // values make two slots and 2 is brought down to 1.
            ++pos;
        }
    } else {
        for (int i = 0; i < FCurrentFieldNames.size(); ++i)
            if (!FCurrentFieldNames.at(i).isEmpty() && availableIndex(FCurrentFieldNames.at(i)) >= 0) {
                positions << int(names.size());
                names << FCurrentFieldNames.at(i);
                widths << FCurrentFieldWidths.at(i);
            }
    }
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, FRegKey));
    const QString prefix = FGridName + QLatin1Char('.');
    // Old values go first. A field no longer shown would otherwise keep its value and return with
    // the next read.
    for (const QString &name : gfsOwnValueNames(*s, prefix))
        s->remove(name);
    for (int i = 0; i < names.size(); ++i) {
        // Never -1 here, as both branches above let only selectable names through.
        const int a = availableIndex(names.at(i));
        bool ok = false;
        const int width = widths.at(i).toInt(&ok);
        // Field NachVorname in first place, 150 wide, is written as "0;Name;150;Name".
        // readStoredChoice relies on this order of parts.
        s->setValue(prefix + FAvailableFieldNames.at(a), QStringLiteral("%1;%2;%3;%4")
                                                             .arg(positions.at(i))
                                                             .arg(FAvailableFieldTitles.at(a))
                                                             .arg(ok ? width : 100)
                                                             .arg(FAvailableFieldDescr.at(a)));
    }
    s->endGroup();
    s->sync();
}

void TGridFieldSelector::AddMainWindowFields(bool primarySchool, bool vocational)
{
    struct Row
    {
        const char *name;
        const char *title;
        const char *descr;
        int width;
        bool vocationalOnly = false;
    };
    // The row order matters: it is the order in the dialog and, after a new choice, that of the
    // columns. Rows without a fifth entry are offered to all schools.
    static const Row rows[] = {
        {"NachVorname", "Name", "Name", 150},
        {"Zusatz", "Alle Vornamen", "Alle Vornamen", 150},
        {"StatusText", "Status", "Status", 75},
        {"Klasse", "Klasse", "Klasse", 75},
        {"TSO", "Teilstandort", "Teilstandort", 75},
        {"Geburtsdatum", "Geb.-Datum", "Geburtsdatum", 75},
        {"GeschlechtText", "Geschl.", "Geschlecht", 50},
        {"ASDSchulgliederung", "Schulgl.", "Schulgliederung", 65, true},
        {"FachKlasseKrz", "Fachkl.", "Fachklasse", 65, true},
        {"FachKlassenSchluessel", "Fachkl.", "Fachklassenschlüssel", 65, true},
        {"InternJahrgang", "Jahrg.", "Jahrgang", 65},
        {"StaatAbk", "Staatsangeh.", "Staatsangehörigkeit", 100},
        {"ReligionAbk", "Konfession", "Konfession", 75},
        {"OrtsName", "Ort", "Ortsname", 100},
        {"Ortsteil", "Ortsteil", "Ortsteil", 100},
        {"PLZ", "PLZ", "Postleitzahl", 50},
        {"Strasse", "Straße", "Straße", 100},
        {"Telefon", "Tel.-Nr.", "Telefon-Nummer", 100},
        {"Fax", "Mobil-Nr.", "Mobil-Nummer", 100},
        {"EMail", "E-Mail (privat)", "E-Mail (privat)", 100},
        {"SchulEMail", "E-Mail (Schule)", "E-Mail (Schule)", 100},
        {"FoerderschwerpunktText", "Haupt-Förderschwerp.", "Haupt-Förderschwerpunkt", 100},
        {"Foerderschwerpunkt2Text", "weiterer Förderschwerp.", "weiterer Förderschwerpunkt", 100},
    };
    for (const Row &r : rows) {
        if (r.vocationalOnly && !vocational)
            continue;
        QString descr = QString::fromUtf8(r.descr);
        // Only the description in the chooser changes for primary schools; the column title stays
        // "Name".
        if (primarySchool && qstrcmp(r.name, "NachVorname") == 0)
            descr = QStringLiteral("Name des Kindes");
        AddField(QString::fromUtf8(r.name), QString::fromUtf8(r.title), descr, r.width);
    }
}

namespace ui {

QAction *AddFieldSelectorMenuEntry(QMenu *menu, TGridFieldSelector *selector, QWidget *dialogParent)
{
    QAction *a = menu->addAction(QStringLiteral("Felder auswählen …"));
    a->setObjectName(QStringLiteral("actFelderWaehlen"));
    // The chooser's context object ends the connection when the chooser goes, so the captured raw
    // pointer is not used after that. The dialog parent is held weakly; if it is gone, Execute
    // uses the grid as parent.
    QObject::connect(a, &QAction::triggered, selector->Context(),
                     [selector, parent = QPointer<QWidget>(dialogParent)] { selector->Execute(parent); });
    return a;
}

// The grid needs its model beforehand, because the constructor reads the default columns from it.
// The caller must keep the returned object: letting it go stores the choice and ends its menu
// connection.
std::unique_ptr<TGridFieldSelector> CreateMainGridFieldSelector(QTableView *grid, const QString &windowName,
                                                                bool primarySchool, bool vocational)
{
    auto sel =
        std::make_unique<TGridFieldSelector>(grid, TGridFieldSelector::MainWindowRegKey(windowName), true);
    const QString file = TGridFieldSelector::GroupFieldFile();
    if (QFile::exists(file))
        sel->setFilename(file);
    // A field file without one usable line would leave the list without any column.
    if (sel->AvailableFieldNames().isEmpty())
        sel->AddMainWindowFields(primarySchool, vocational);
    // Needed although the constructor already made this call, since only now are there selectable
    // fields to show.
    sel->CreateGridColumns();
    return sel;
}

} // namespace ui
