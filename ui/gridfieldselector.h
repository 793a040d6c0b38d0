#pragma once

// The column chooser of a data grid: which fields the grid shows, in which order and widths,
// kept per user in the registry store under one key (one value per shown column, named grid
// name + "." + field name, holding "position;title;width;description").

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QListWidget;
class QMenu;
class QAction;
class QTableView;
class QWidget;

class TGridFieldSelector
{
public:
    // Reads the stored choice under regKey (empty: nothing is read or stored); with useDefault the
    // grid's own visible columns missing from the stored choice are appended. Builds the columns.
    TGridFieldSelector(QTableView *grd, const QString &regKey, bool useDefault);
    // Stores the choice when a key is set.
    ~TGridFieldSelector();
    TGridFieldSelector(const TGridFieldSelector &) = delete;
    TGridFieldSelector &operator=(const TGridFieldSelector &) = delete;

    // A new field is appended to the selectable ones; a known one gets the new title and description.
    void AddField(const QString &fName, const QString &fTitle, const QString &fDescr, int fWidth = 100);
    // Reads the selectable fields from a "name;title;description;width" file; a file with at least one
    // line replaces the selectable list. Bad lines are skipped.
    void setFilename(const QString &fileName);
    QString Filename() const { return FFilename; }

    // The chooser dialog; true when confirmed with OK. The columns are rebuilt in any case.
    bool Execute(QWidget *parent = nullptr);
    // Shows the chosen fields that are selectable and present in the grid's model, in order.
    void CreateGridColumns();
    void ToCheckListBox(QListWidget *list) const;
    // Takes the choice back from such a list (nothing ticked keeps the choice).
    void FromCheckListBox(const QListWidget *list);
    // Deletes the stored choice of this grid and goes back to the grid's own columns.
    void DeleteGridColumnInfo();
    // Writes the current choice to the store now (the destructor does so too).
    void Store();

    QStringList CurrentFieldNames() const { return FCurrentFieldNames; }
    QStringList CurrentFieldWidths() const { return FCurrentFieldWidths; }
    QStringList AvailableFieldNames() const { return FAvailableFieldNames; }
    QStringList AvailableFieldTitles() const { return FAvailableFieldTitles; }
    QStringList AvailableFieldDescr() const { return FAvailableFieldDescr; }
    QString RegKey() const { return FRegKey; }
    // Lives as long as the chooser: connections to it end with the chooser.
    QObject *Context() const { return FContext.get(); }

    // The main window's key for its window name: "SOFTWARE\Tessil3000\" + name.
    static QString MainWindowRegKey(const QString &windowName);
    // "GrIDFields.txt" in the group data folder.
    static QString GroupFieldFile();
    // The built-in selectable fields of the student list; the school-branch and trade-class
    // fields only where vocational is set (vocational colleges).
    void AddMainWindowFields(bool primarySchool, bool vocational = true);

private:
    QString gridName() const;
    void readStoredChoice();
    void appendGridColumns();
    int modelColumn(const QString &fieldName) const;
    int availableIndex(const QString &fieldName) const;
    void rebuildFromTicked(const QList<bool> &ticked);
    void syncWidthsFromGrid();

    QPointer<QTableView> FGrid;
    QString FGridName;
    QString FRegKey;
    QStringList FCurrentFieldNames;
    QStringList FCurrentFieldWidths;
    QStringList FDefaultFieldNames; // the grid's own visible columns when the chooser was made
    QStringList FDefaultFieldWidths;
    QStringList FAvailableFieldNames;
    QStringList FAvailableFieldTitles;
    QStringList FAvailableFieldDescr;
    QString FFilename;
    std::unique_ptr<QObject> FContext;
};

namespace ui {
// Adds the chooser's entry ("Felder auswählen …") to a grid's menu; it runs Execute.
QAction *AddFieldSelectorMenuEntry(QMenu *menu, TGridFieldSelector *selector,
                                   QWidget *dialogParent = nullptr);
// The student list's chooser: key of the window, the group folder's field file when it exists,
// else the built-in fields; columns built.
std::unique_ptr<TGridFieldSelector> CreateMainGridFieldSelector(QTableView *grid, const QString &windowName,
                                                                bool primarySchool, bool vocational = true);
} // namespace ui
