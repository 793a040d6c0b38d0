#pragma once

// "UVD.TXT einlesen": the path of the lesson-distribution file, the upper-stage course option and
// the run through TUVDImport. Closes after "Fertig" when nothing was collected, else shows the
// messages and stays open.

#include <QDialog>

#include "exchange/tessilimportdialog.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace db {
class Connection;
}

class TFrm_UVDImpOrt : public QDialog
{
public:
    TFrm_UVDImpOrt(db::Connection *con, TImportDialogUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrm_UVDImpOrt() override;

    void edUVDButtonClick();
    void btnOKClick();

    QLineEdit *edUVD;
    QToolButton *btnUVD;
    QCheckBox *chbxSekIIKurse;
    QPushButton *btnOK;
    QPushButton *btnSchliessen;
    QProgressBar *Progress;

private:
    db::Connection *FCon;
    TImportDialogUmgebung FUmgebung;
};
