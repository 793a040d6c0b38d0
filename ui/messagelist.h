#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStatusBar;

// The shared message-list window ("Fehlerliste"): read-only lines in a fixed-pitch font,
// with word wrap, saving to a text file and printing.
class TFrm_MessageList : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_MessageList(QWidget *parent = nullptr);
    ~TFrm_MessageList() override;

    QPushButton *btnClose;
    QPushButton *btnSave;
    QPushButton *btnPrint;
    QCheckBox *chbxZeilenumbruch;
    QPlainTextEdit *Memo;
    QStatusBar *StatusBar1;

    void setLines(const QStringList &lines);
    QStringList lines() const;

    // Loads the memo from the file and remembers the name.
    bool setFilename(const QString &fileName);
    QString filename() const { return FFilename; }

    void btnSaveClick();
    void btnPrintClick();
    void chbxZeilenumbruchClick();

    // Prints the lines on the printer; returns the number of pages.
    int printLines(QPrinter *printer) const;

private:
    QString FFilename;
};
