#pragma once

// Asks for a date and whether it is meant exactly or as the first day.

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;

class TfrmDatumWahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatumWahl(QWidget *parent = nullptr);

    QDate Datum() const;
    // 0: exactly that date, 1: from that date on.
    int DatumsArt() const;

    QDateEdit *edDatum;
    QComboBox *cbxDatumsArt;
};
