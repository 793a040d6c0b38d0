#pragma once

// The check grid as both term change forms show it: the columns of the grid rows with their
// lookups, multi-selection, and the popup "Daten bei ausgewählten Schülern ändern" / "Alle
// auswählen" for a school-year change.

#include <QList>
#include <QWidget>

#include "groups/abschnittswechselraster.h"

class DataGrid;
class QMenu;

namespace groups {

// The progress of a term change's loops in the main window's progress bar. The window keeps
// painting meanwhile, but takes no input, so that no second action starts inside the run.
void AbschnittswechselFortschritt(int position, int maximum);

class TAbschnittswechselGrid : public QWidget
{
    Q_OBJECT
public:
    TAbschnittswechselGrid(TAbschnittswechselRaster &raster, QWidget *parent = nullptr);

    DataGrid *Grid() const { return m_grid; }
    // Columns by school form and mode: branches and trade class only at vocational schools, the
    // mark column when `mitVermerk`, the support focus when its catalogue has rows.
    void SpaltenEinrichten(bool mitVermerk);
    // The popup menu only in a school-year change.
    void PopupAktiv(bool an);
    // Record numbers (from 1) of the selected rows, in grid order.
    QList<int> AusgewaehlteZeilen() const;
    // The bulk edit of the selected rows (runs only when at least one is selected).
    void AusgewaehlteDatenAendern();
    void AlleAuswaehlen();
    QMenu *Popup() const { return m_popup; }

private:
    TAbschnittswechselRaster &m_raster;
    DataGrid *m_grid;
    QMenu *m_popup;
    bool m_popupAn = false;
};

} // namespace groups
