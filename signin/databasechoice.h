#pragma once

// Choice of the school database from the connection files in "Connection-Files" of the group
// folder, and the prompt for the database root password.

#include <QDialog>
#include <QPixmap>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace signin {
// Picture number by the file's provider name: 3 SQLite, 2 MySQL, 1 MSSQL, 0 anything else.
int DatabaseKindPicture(const QString &providerName);
// The database kind as the status bar names it ("MariaDB/MySQL" for "MYSQL"); an unknown provider
// name as it stands.
QString DatabaseKindText(const QString &providerName);
// The 32x32 picture of that number (our own drawings of a database per kind).
QPixmap DatabaseKindPixmap(int picture);
// Names of the connection files of a folder ("*.CON", any case), without folder and extension.
QStringList ConnectionFileNames(const QString &conDir);
} // namespace signin

class Tfrm_DatenbankwahlSimple : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_DatenbankwahlSimple(QWidget *parent = nullptr);
    ~Tfrm_DatenbankwahlSimple() override;

    QString MainDir;  // group data folder
    QString DBName;   // preselected entry
    QString Con_File; // result

    // Lists the files again and selects DBName.
    void refill();
    // "Übernehmen": false (after the message) while nothing is chosen.
    bool takeOver();
    QString conDir() const;

    QListWidget *lbDatenbanken;
    QPushButton *btnUebernehmen;
    QPushButton *btnAbbrechen;
    QToolButton *btnRefresh;
    QStatusBar *StatusBar;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void entryClicked();
    void placeButtons();
    QWidget *pnlBottom;
};

class Tfrm_RootPW : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_RootPW(QWidget *parent = nullptr);
    QLineEdit *edKennwort;
    QPushButton *btnOK;
};

// Asks for the database root password; empty when cancelled.
QString RootKennwortAbfragen(QWidget *parent = nullptr);
