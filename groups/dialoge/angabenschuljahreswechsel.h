#pragma once

// "Angaben zum Schuljahreswechsel": the bulk edit's choices of mark, new class and new grade
// level for the selected rows of the check grid.

#include <QDialog>

#include "groups/abschnittswechselraster.h"

class QComboBox;

namespace groups {

class TFrm_AngabenSchuljahreswechsel : public QDialog
{
    Q_OBJECT
public:
    // The lists come from the grid's lookups (target classes, grade levels) and the marks.
    TFrm_AngabenSchuljahreswechsel(TAbschnittswechselRaster &raster, QWidget *parent = nullptr);

    QString VersVermerk() const;
    int NeueKlasse_ID() const;
    int Neue_JG_ID() const;
    TAngabenSchuljahreswechsel Angaben() const { return {VersVermerk(), NeueKlasse_ID(), Neue_JG_ID()}; }

    QComboBox *cbVersVermerk, *cbNeueKlasse, *cbNeuerJahrgang;

private:
    void btnOKClick();
};

// The promotion marks (key, text): the server's catalogue, else the usual marks.
QList<QPair<QString, QString>> Versetzungsvermerke();

} // namespace groups
