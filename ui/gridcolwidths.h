#pragma once

#include <QString>
#include <memory>
#include <vector>

class QSettings;
class QTableView;
class QWidget;

// One value kept by the column-width keeper.
struct TPropertyHolder
{
    enum FieldType { ftString, ftInteger };
    QString FormName;
    QString PropertyName;
    QString PropertyValue;
    bool DoScale = false;
    FieldType FieldType_ = ftInteger;
};

// Keeps the users' grid column widths (and a few other per-window values) in memory while the
// program runs and writes them to the per-user store when it is freed. Widths are kept at
// 96 dots per inch and scaled to the screen when applied. Values are keyed by window and name,
// so that two windows with equally named grids keep their own widths.
class TGridColWidthHandler
{
public:
    explicit TGridColWidthHandler(const QString &root);
    ~TGridColWidthHandler();
    TGridColWidthHandler(const TGridColWidthHandler &) = delete;
    TGridColWidthHandler &operator=(const TGridColWidthHandler &) = delete;

    int PixelsPerInch() const { return FPixelsPerInch; }
    void setPixelsPerInch(int ppi) { FPixelsPerInch = ppi > 0 ? ppi : 96; }

    void SaveGridWidthsForGridInList(const QTableView *grid, const QString &formName,
                                     const QString &catalogName);
    void SaveGridWidthsInList(const QWidget *form);
    bool LoadGridWidthsForGrid(QTableView *grid, const QString &formName, const QString &catalogName);
    void LoadGridWidths(QWidget *form);
    bool LoadGridWidthsForGridFromList(const QString &formName, QTableView *grid, const QString &catalogName);

    void SetPropertyValue(const QString &formName, const QString &propertyName, const QString &value,
                          bool doScale, TPropertyHolder::FieldType fieldType);
    QString GetPropertyValue(const QString &formName, const QString &propertyName,
                             const QString &defaultValue, bool doScale, TPropertyHolder::FieldType fieldType);
    QString LoadPropertyValue(const QString &formName, const QString &propertyName,
                              TPropertyHolder::FieldType fieldType);
    bool GetPropertyDoScale(const QString &formName, const QString &propertyName) const;
    int PropertyIndex(const QString &formName, const QString &propertyName) const;
    void SaveAll();

    static void AutoSetColWidths(QTableView *grid);
    // The value name of a column: grid name + catalogue name + "_" + field name.
    static QString valueName(const QTableView *grid, const QString &catalogName, int column);
    const std::vector<TPropertyHolder> &properties() const { return FProperties; }

private:
    int limitWidth(const QTableView *grid, int width) const;
    int toScreen(int width96) const;
    int to96(int width) const;
    QString windowGroup(const QString &formName);

    std::unique_ptr<QSettings> FReg;
    bool FMainKeyExists = false;
    QString FRoot;
    int FPixelsPerInch = 96;
    std::vector<TPropertyHolder> FProperties;
};
