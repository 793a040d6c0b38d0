#pragma once

// "Angaben für Ankreuzzeugnisse": the statements of tick-box certificates per subject and grade
// level on the query of the tick-box table object, with move buttons, deletion together with the
// students' ticks and the spreadsheet exchange, and below them the texts of the five levels and
// the name of the free certificate section. The rules live in TAnkreuzFloskelnLogik.

#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/ankreuzfloskeln.h"
#include "masterdata/stammdateneditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
class Query;
} // namespace db

class TFrm_AnkreuzFloskeln : public TStammdatenEditor
{
    Q_OBJECT
public:
    TFrm_AnkreuzFloskeln(db::Connection *connection, TSchulForm sf, QWidget *parent = nullptr);
    ~TFrm_AnkreuzFloskeln() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;

    void FilterAnwenden();
    // Moves the current statement; steps -1, +1, -10, +10.
    void DatensatzVerschieben(int schritte);
    void ExportAnkreuzFloskeln();
    void ImportAnkreuzFloskeln();
    qint64 FachKey() const;
    // The chosen branch code; empty for "<Alle Gliederungen>" or without the choice.
    QString Gliederung() const;

    QComboBox *cbxFach, *cbxJahrgang, *cbxGliederung;
    QLabel *lblGliederung;
    QCheckBox *chbxNurAktive;
    QPushButton *btnHoch, *btnRunter, *btnHoch10, *btnRunter10, *btnExport, *btnImport;
    QLineEdit *edtStufe[5], *edtSonst;
    DataGrid *grdFloskeln;

private:
    db::Query *query() const;
    QList<qint64> ids() const;
    void neueZeile();
    void datenSpeichern();

    db::Connection *m_c;
    TSchulForm m_sf;
    std::unique_ptr<TAnkreuzFloskelnLogik> m_logik;
    QList<TAnkreuzFach> m_faecher;
    qint64 m_datenId = 0;
};
