#pragma once

// The window listing the plausibility errors of one person from the statistics database; each
// error can be ticked as done (stored as "1", unticked "0") and is posted when the grid leaves
// the row. The callers delete the ticked errors when their filter ends.

#include <QDialog>

class DataGrid;
class QLabel;
class TDM_SDB;

namespace db {
class Query;
}

class TFrm_StatistikFehler : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_StatistikFehler(TDM_SDB *sdb, QWidget *parent = nullptr);
    ~TFrm_StatistikFehler() override;

    // Reads the teacher's errors into the list and names him; false when the statistics file
    // cannot be read.
    bool LehrerZeigen(const QString &schulNr, qint64 lehrerId, const QString &name);
    // Shows the errors of an opened error query (the student side's) under the name.
    void FehlerZeigen(db::Query *fehler, const QString &name);
    // Posts a pending tick.
    void Uebernehmen();

    QLabel *lblName;
    DataGrid *grdF;

private:
    void spaltenEinrichten(db::Query *q);
    TDM_SDB *m_sdb;
    db::Query *m_query = nullptr;
};
