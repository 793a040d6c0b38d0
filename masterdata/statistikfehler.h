#pragma once

// The window listing the plausibility errors of one person from the statistics stand-in.

#include <QDialog>

class DataGrid;
class QLabel;
class TDM_SDB;

class TFrm_StatistikFehler : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_StatistikFehler(TDM_SDB *sdb, QWidget *parent = nullptr);
    ~TFrm_StatistikFehler() override;

    // Reads the teacher's errors into the list and names him; false when the statistics file
    // cannot be read.
    bool LehrerZeigen(const QString &schulNr, qint64 lehrerId, const QString &name);

    QLabel *lblName;
    DataGrid *grdFehler;

private:
    TDM_SDB *m_sdb;
};
