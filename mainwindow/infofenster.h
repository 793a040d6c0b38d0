#pragma once

// The start-up window shown while the program starts, and the about box of the help menu.

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;

namespace mainwindow {

// The date of the program file in the short German form; empty when the file cannot be found.
QString KompilierDatum(const QString &programmDatei = {});

class TFrm_Info : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_Info(QWidget *parent = nullptr);
    QLabel *lblVersion = nullptr;
    QLabel *lblCompiled = nullptr;
};

class TFrm_MortaneInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_MortaneInfo(QWidget *parent = nullptr);
    QLabel *lblVersion = nullptr;
};

} // namespace mainwindow
