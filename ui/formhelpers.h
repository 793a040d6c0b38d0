#pragma once

#include <QRect>
#include <QString>

class QColor;
class QImage;
class QPrinter;
class QWidget;

namespace ui {

// Qt scales every window to the screen; this marks the form as scaled (kept for the callers).
void ScaleFormToScreen(QWidget *form);
bool isScaledToScreen(const QWidget *form);

void SetLabelScaleFactor(double factor);
double LabelScaleFactor();
// pixels x label scale factor, rounded half to even (negated before the factor is set).
int ScaleLabelValue(int pixels);
// Labels of the form that are not laid out and whose "Tag" property is 0 grow by the factor (rounded up).
void ScaleLabelHeights(QWidget *form);

int CountVisibleChildControls(const QWidget *mainWindow, const QWidget *panel);
// Height the visible children of `parent` need: aligned children (in the parent's layout or with an
// "Align" property) add their height plus, with "AlignWithMargins", the "MarginTop"/"MarginBottom"
// properties; other children raise the total to their bottom edge.
int GetChildControlsHeight(const QWidget *form, const QWidget *parent);

// Prints an image of the form (or of the screen rectangle when any number is not 0);
// true when the print dialog was confirmed.
bool PrintFormImage(QWidget *form, int left = 0, int top = 0, int width = 0, int height = 0);
// Lays the image out on a landscape page (5 % margins, scaled to fit, centred) and prints it;
// returns the target rectangle in printer pixels.
QRect printImage(QPrinter *printer, const QImage &image, const QString &title);
// Where an image of the given size goes on a page of the given size.
QRect imageRectOnPage(const QSize &page, const QSize &image);

void UseSystemFormBorders();
void ApplyFormBorderStyle(bool systemBorders, bool refresh);
bool systemFormBorders();

// Settings-driven helpers that forms call when they are shown (the caller passes the settings,
// ui reads no settings of its own).
// With a count of 7 or more, every lookup drop-down (combo box) of the form shows that many rows;
// below 7 nothing changes.
void LookupDropDownAnzahlSetzen(QWidget *form, int dropDownAnzahl);
// Labels, check boxes and grid column titles in bold; those with a "Tag" property other than 0 or a
// caption ending in "*" (the fields of the official statistics) also in the colour, whatever the style.
// Without alleFett only those marked ones change: a form laid out to its plain captions (the
// student card) keeps its widths.
void StatistikFelderMarkieren(QWidget *form, const QColor &statistikFarbe, bool alleFett = true);

// Sets the widget's style sheet only when it differs: a style sheet restyles the widget and all its
// children, which costs more than a whole repaint when a page marks fields on every student change.
void StilSetzen(QWidget *w, const QString &styleSheet);

} // namespace ui
