#pragma once

// The choice of a school-year section, newest first; opens on the school's current one.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TFrm_AbschnittWaehlen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AbschnittWaehlen(QWidget *parent = nullptr);

    // The chosen section's ID (0: none) and the text shown for it.
    int SJA_ID() const;
    QString SJA_Text() const;

    QLabel *lblJahr;
    QComboBox *edJahr;
    QPushButton *btnOK;
    QPushButton *btnAbbrechen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void listeFuellen();
};
