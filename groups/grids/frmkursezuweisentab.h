#pragma once

// "Kurse tabellarisch zuweisen": the course matrix in a table view (four header rows, three
// student columns), the settings and save areas, the cell click, hover and drag rules and the
// menu of the grid. The logic is TKursMatrix.

#include <QAbstractTableModel>
#include <QDialog>
#include <QPersistentModelIndex>

#include "groups/grids/kursmatrix.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

namespace groups {

// The matrix as the grid shows it: rows 0-3 and columns 0-2 are the headers.
class TKursMatrixModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TKursMatrixModel(TKursMatrix &matrix, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void neuAnzeigen();
    void zelleGeaendert(int zeile, int spalte);
    static bool istSchuelerZelle(const QModelIndex &i)
    {
        return i.isValid() && i.row() >= 4 && i.column() >= 3;
    }

private:
    TKursMatrix &m;
};

// The chooser of a school course kind: the internal name, empty when cancelled.
class TFrm_KursartAuswahl : public QDialog
{
    Q_OBJECT
public:
    TFrm_KursartAuswahl(const QList<TSchulKursart> &arten, QWidget *parent = nullptr);
    QString Gewaehlt() const;
    QComboBox *lucbxKursart;
};

class TFrm_KurseZuweisenTab : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_KurseZuweisenTab(TGruppenKontext kontext, QWidget *parent = nullptr);
    TKursMatrix &Matrix() { return m_matrix; }
    TKursMatrixModel &Model() { return *m_model; }

    QComboBox *ledSchuljahr, *cbxSort, *cbxFach, *cbxKursart, *lucbxFachgruppe, *chbxFachVorhanden;
    QCheckBox *chbxDelFach;
    QPushButton *btnGetIt, *btnCancel, *btnOK;
    QWidget *pnlFilter;
    QTableView *grdKurse;
    QMenu *pumKursart;
    bool DoppelEintragVermeiden = false;

public slots:
    void FormShow();
    void TabelleAufbauen();
    bool ZuweisungenSpeichern();
    // Toggles a cell of the grid (rows and columns as the grid counts them).
    bool ZelleUmschalten(int zeile, int spalte);
    void KursartWaehlenClick();
    void KursBeiAllenClick();
    void SpalteUnsichtbarClick();
    void BreiteAllerSpaltenClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    void fragenUndSpeichern();
    void spaltenBreiten();

    TKursMatrix m_matrix;
    TKursMatrixModel *m_model;
    int FColWidth = 0;
    bool m_navigiert = false;
    bool m_ziehen = false;
    QPersistentModelIndex m_letzteZelle;
};

} // namespace groups
