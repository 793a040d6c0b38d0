#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeView;

// The program's folder picker: a folder tree under a root, a button to create a folder and
// an optional choice between the school folder and the private folder.
class TFrm_SelectDirectory : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SelectDirectory(QWidget *parent = nullptr);
    ~TFrm_SelectDirectory() override;

    QComboBox *cbxDirectoryType;
    QLabel *lblDir;
    QTreeView *tvDir;
    QPushButton *bntNewDir;
    QPushButton *Button1;
    QPushButton *Button2;

    void setRootDirectory(const QString &folder);
    QString rootDirectory() const { return FRoot; }
    void setRootDirectoryText(const QString &) {}
    void setDirectory(const QString &folder);
    QString Directory() const;
    // The folders behind the kind choice (school folder, private folder).
    void setKindFolders(const QString &schoolFolder, const QString &privateFolder);

    // Asks for a name and creates the folder below the selected one; false when nothing was created.
    bool bntNewDirClick();
    bool createSubFolder(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void kindChanged(int index);
    QFileSystemModel *FModel;
    QString FRoot;
    QString FSchoolFolder;
    QString FPrivateFolder;
};

// The file-name mask dialog: features dragged into a folder part and a file-name part.
class TfrmFilemask : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilemask(QWidget *parent = nullptr);
    ~TfrmFilemask() override;

    QPlainTextEdit *Memo1;
    QListWidget *DirListbox = nullptr;
    QListWidget *SrcListbox = nullptr;
    QListWidget *FileListbox = nullptr;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QLineEdit *Edit1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString Dateimaske() const;
    void setDateimaske(const QString &mask);

    // The feature list as key=label lines.
    static const QList<QPair<QString, QString>> &maskItems();
    static QString keyOfLabel(const QString &label);

    // What a drop does: false when the target refuses the item.
    bool moveItem(QListWidget *source, int row, QListWidget *target);
    bool acceptsDrop(QListWidget *source, QListWidget *target, const QString &key) const;
    void moveSelected(QListWidget *list, int delta);
    QString buildMask() const;
    QStringList labels(const QListWidget *list) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFromMask(const QString &mask);
    int FDragItem = -1;
    QString FDragName;
    QListWidget *FDragSource = nullptr;
    QPoint FDragStart;
};

namespace ui {
bool BrowseForFolder(const QString &title, const QString &okLabel, QString &folder);
bool SelectDirectoryDialog(const QString &root, const QString &rootCaption, QString &folder, int kindIndex);
QString FileMaskDialog(const QString &mask);
} // namespace ui
