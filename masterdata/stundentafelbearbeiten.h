#pragma once

// The timetable editor "Stundentafeln bearbeiten": the timetables in one grid and, in a panel
// under each row, its subjects with course kind and weekly hours. Subjects are copied from one
// timetable into another; a primary school gets its standard timetables in one step. The rules
// live in stundentafelregeln.h.

#include <QString>
#include <memory>

#include "masterdata/stammdateneditor.h"
#include "masterdata/stundentafelregeln.h"
#include "ui/datagrid.h"

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class TStundentafel;
class TStdTafel_Fach;

namespace db {
class Query;
}

class TFrm_Stundentafel : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_Stundentafel(QWidget *parent = nullptr);
    ~TFrm_Stundentafel() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool AktionAusfuehren(const QString &aktion) override;
    void NurSichtbarSetzen(bool nurSichtbare) override;

    // On every change of the sort order: which lookup fields and the order column show.
    void LookupFelderAnpassen();
    // The vocational classes offered for the current timetable; a timetable without branch gets
    // the information and nothing opens (false).
    bool lcbxFachklasseDropDown(DataGrid::ValueList &werte);
    // A vocational class was chosen: its name becomes the timetable's name.
    void lcbxFachklasseCloseUp();
    // Sets the subject object's order before the subject list opens; the subjects offered.
    DataGrid::ValueList FaecherAngeboten();

    void btnNeuSortierenClick();
    void mniFaecherKopierenClick();
    void mniFaecherEinfuegenClick();
    void StandardStundentafelnAnlegen();
    QString btnExcelExportClick() { return ExcelExport(); }
    QString btnFaecherExportClick();

    int fVorlage_ID = 0;
    const TStundentafelSpalten &Spalten() const { return m_spalten; }

    DataGrid *grdStundentafel;
    DataGrid *grdFaecher;
    QToolBar *navFaecher;
    QPushButton *btnMoveUp, *btnMoveDown, *btnExcelExport, *btnStandard, *btnFaecherExport, *btnNeuSortieren;
    QAction *mniFaecherKopieren, *mniFaecherEinfuegen;
    QMenu *pmuTafel;

private:
    TStundentafel *tafel() const;
    TStdTafel_Fach *faecher() const;
    db::Connection *verbindung() const;
    void spaltenAufbauen();
    void faecherSpaltenAufbauen();
    void listenLesen();
    QString sekStufe() const;
    bool hatJahrgang() const;
    QVariant tafelWert(const char *feld) const;
    void faecherNeuLesen();
    QString fachklasseText(int row) const;

    TStundentafelSpalten m_spalten;
    std::unique_ptr<db::Query> m_gliederungen, m_jahrgaenge, m_fachklassen, m_faecherListe;
    qint64 m_letzteFachklasse = 0;
    QMetaObject::Connection m_tafelReset, m_faecherReset;
};
