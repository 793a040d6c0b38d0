#pragma once

#include <QDialog>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Dataset;
}

// Pick one record (or several) from a table, with a search over chosen fields.
class TFrm_AuswahlAusListe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AuswahlAusListe(QWidget *parent = nullptr);
    ~TFrm_AuswahlAusListe() override;

    QWidget *pnlTop;
    QLabel *lblSuche;
    QLineEdit *edtSuche;
    QPushButton *btnSuche;
    DataGrid *Grid;
    QWidget *pnlBottom;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void setDataset(db::Dataset *dataset) { FDataset = dataset; }
    db::Dataset *dataset() const { return FDataset; }

    QString GrIDFields;
    QString GrIDTitles;
    QString SearchFields;
    int MaxHeight = 0;
    QChar Modus = QLatin1Char('B');
    bool MultiSelect = false;

    // Show handler: builds the columns, sizes and places the window, focuses the search.
    void Prepare();
    void btnSucheClick();
    // The filter expression of a search text ("" for an empty text).
    QString searchExpression(const QString &text) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList searchFieldList() const;
    db::Dataset *FDataset = nullptr;
};
