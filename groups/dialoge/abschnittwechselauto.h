#pragma once

// The road into the interactive term change: asks whether the school moves from its term into
// the next one, with the new sections' start and end and whether subjects go along.

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace groups {

class TFrm_AbschnittwechselAuto : public QDialog
{
    Q_OBJECT
public:
    // von/nach: "2025/26 2. Halbjahr" and the like.
    TFrm_AbschnittwechselAuto(const QString &von, const QString &nach, QWidget *parent = nullptr);

    bool MitFaechern() const;
    QDate DatumVon() const;
    QDate DatumBis() const;

    QLabel *lblFrage;
    QLineEdit *edBeginn, *edEnde;
    QCheckBox *chbxFaecher;

private:
    void btnOKClick();
};

} // namespace groups
