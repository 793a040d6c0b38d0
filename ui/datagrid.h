#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTableView>

// The program's data grid: a table view with check-box columns, kept column widths,
// configurable grid lines and the operations a window allows through it.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    enum Operation { AllowInsert = 0x1, AllowUpdate = 0x2, AllowDelete = 0x4, AllowAppend = 0x8 };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    int allowedOperations() const { return FAllowedOperations; }
    void setAllowedOperations(int operations) { FAllowedOperations = operations; }

    // Check-box columns by field name; keyList holds the stored values, the first one meaning "ticked".
    void setCheckBoxColumn(const QString &fieldName,
                           const QStringList &keyList = {QStringLiteral("+"), QStringLiteral("-")});
    void clearCheckBoxColumn(const QString &fieldName);
    bool isCheckBoxColumn(int column) const;
    QStringList checkBoxKeyList(int column) const;
    bool hasCheckBoxColumns() const;

    // Lookup columns export the text they show.
    void setLookupColumn(const QString &fieldName, bool on = true);
    bool isLookupColumn(int column) const;

    void setGridLines(bool colLines, bool rowLines);
    bool colLines() const { return FColLines; }
    bool rowLines() const { return FRowLines; }

    bool isReadOnly() const { return FReadOnly; }
    void setReadOnly(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int FAllowedOperations = AllowInsert | AllowUpdate | AllowDelete | AllowAppend;
    bool FColLines = true;
    bool FRowLines = true;
    bool FReadOnly = false;
    QHash<QString, QStringList> FCheckBoxColumns; // lower-case field name -> key list
    QSet<QString> FLookupColumns;                 // lower-case field names
};

namespace ui {
// Paints only column or only row lines (QTableView draws both or none).
void paintPartialGridLines(QTableView *view, bool colLines, bool rowLines);
} // namespace ui
