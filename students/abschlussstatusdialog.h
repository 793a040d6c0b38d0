#pragma once

// The choice of a new status when a leaving date is entered at a vocational school.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TFrm_AbschlussStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AbschlussStatus(QWidget *parent = nullptr);

    // -1 "keine Änderung", 8 "Abschluss", 9 "ABGänger", 0 when no item is selected.
    int NeuerStatus() const;

    QGroupBox *rgRPStatus;
    QButtonGroup *rgRPStatusButtons;
    QPushButton *btnOK;
};

// Shows the dialog modally with the caption and returns its NeuerStatus.
int NeuenStatusErfragen(const QString &caption);
