#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QWidget;

// "Felder auswählen": a check list of field descriptions with OK (result 1) and Abbrechen (result 2).
// OK with nothing ticked closes the dialog as cancelled.
class TFrm_FelderWaehlen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FelderWaehlen(QWidget *parent = nullptr);
    ~TFrm_FelderWaehlen() override;

    void AddItem(const QString &aname, bool isChecked);
    // Whether the first item with that text is ticked.
    bool ItemIsChecked(const QString &aname) const;
    bool AnyChecked() const;
    // Client height for the items: items × item height + button panel + 5.
    void FitHeight();
    int ItemHeight() const { return FItemHeight; }

    QListWidget *chlbxFelder;
    QWidget *Panel1;
    QPushButton *btnOK;
    QPushButton *btnAbbrechen;

private:
    int FItemHeight = 13;
};
