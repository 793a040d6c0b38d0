#pragma once

// Group processing in the main window: the group window as the form of the mode for calling
// group processes, the opening of group processing from the ribbon (with the question for large
// selections), "Prozess ausführen", the ribbon entries "Abitur" and "BK-Abschluss", the marks of
// the student grid, the main progress bar with "Abbrechen" and the main window's direct commands.

#include <QString>

class QWidget;
class Tfrm_Hauptformular;

namespace mainwindow::gruppen {

// Once the main window stands: progress bar, ribbon entries, grid marks, direct commands.
void HauptfensterAnbinden(QWidget *fenster);
// Opens group processing with the tab's class from the window's list and card; false when the
// user said No or an edit check failed.
bool GruppenprozessOeffnen(int aktionsKlasse, Tfrm_Hauptformular &fenster);
// Shows the tab's buttons ("tsAllgemein", ...).
void KnopfSatzZeigen(const QString &knopfSatz);
// The grid's selected rows changed.
void MarkierungGeaendert();

} // namespace mainwindow::gruppen
