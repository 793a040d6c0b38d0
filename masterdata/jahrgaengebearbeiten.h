#pragma once

// The grade-level editor "Jahrgänge bearbeiten": the school's grade levels in one grid with their
// statistics code, branch, stage, follow-up grade level and order. The promotion engine reads what
// is kept here, so a grade level may not follow itself and hidden ones are offered to nobody.

#include <QString>
#include <QStringList>
#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/stammdateneditor.h"

class QPushButton;
class QStyleOptionViewItem;
class TJahrgang;

namespace db {
class Query;
}

// The pick list of the stage ("Sek.-Stufe"): the first row that applies gives the list.
QStringList JahrgangSekStufen(TSchulForm sf, int anzJgsJahr);
// "Chronolog." is a column of special schools only.
bool JahrgangChronologischZeigen(TSchulForm sf);
// The filter of the follow-up list for a row: not the row itself ("" for a new row).
QString FolgejahrgangFilter(qint64 eigeneId);
// The message when a grade level names itself as follow-up ("" when it does not).
QString FolgejahrgangPruefen(qint64 eigeneId, qint64 folgeId);

// The four arrow buttons.
enum class TJahrgangVerschieben { Hoch1, Runter1, Hoch10, Runter10 };

class TFrm_JahrgaengeBearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_JahrgaengeBearbeiten(QWidget *parent = nullptr);
    ~TFrm_JahrgaengeBearbeiten() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;
    void NurSichtbarSetzen(bool nurSichtbare) override;

    void Verschieben(TJahrgangVerschieben wohin);
    void btnMoveUpClick() { Verschieben(TJahrgangVerschieben::Hoch1); }
    void btnMoveDownClick() { Verschieben(TJahrgangVerschieben::Runter1); }
    void btnMoveUp10Click() { Verschieben(TJahrgangVerschieben::Hoch10); }
    void btnMoveDown10Click() { Verschieben(TJahrgangVerschieben::Runter10); }
    // The spreadsheet export (its button is hidden; the main window's export runs it).
    QString btnPrintClick() { return ExcelExport(); }
    // The follow-up drop-down of the current row opens and closes.
    void grdJGColumns7OpenDropDownForm();
    void grdJGColumns7CloseDropDownForm();
    void grdJGGetCellParams(int row, int column, QStyleOptionViewItem &option);

    // The follow-up grade levels offered now (ID, "InternKrz (SGL)").
    QList<QPair<QString, QString>> FolgejahrgaengeAngeboten() const;

    DataGrid *grdJG;
    QPushButton *btnMoveUp, *btnMoveDown, *btnMoveUp10, *btnMoveDown10, *btnPrint;

private:
    TJahrgang *jahrgang() const;
    void spaltenAufbauen();
    void folgeListeLesen();
    void folgeWerteSetzen();
    void erlaubteJahrgaengeFiltern(bool an);

    std::unique_ptr<db::Query> m_folge;
    bool m_gezeigt = false;
};
