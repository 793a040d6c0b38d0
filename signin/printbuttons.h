#pragma once

// The report quick access: a small floating tool window with up to ten buttons, each bound by the
// user's settings to one report template; a click prints that template for the current student.
// Printing belongs to the report module, which registers its printer; until then the window
// stays hidden and its menu entry with it.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

struct TReportQuickAccess;
class QLabel;
class QPushButton;

// Prints a template file for the current student (output-device question on, screen preselected).
using TSchnellzugriffDrucker = std::function<void(const QString &vorlage)>;
// Registers (empty: removes) the printer of the report module.
void SchnellzugriffDruckerRegistrieren(TSchnellzugriffDrucker drucker);
bool SchnellzugriffVerfuegbar();

// The file of a template: a name without folder lies in "Schnellzugriff" below the standard
// report folder; one with a folder is used as it is (stored "\" read as "/").
QString SchnellzugriffDatei(const QString &vorlage, const QString &standardReportDir);
// The number of a button "AdvGlowButton<n>" (any case), 0 for another name.
int SchnellzugriffNummer(const QString &knopfName);

// Where the window first appears: at the right edge of the main window, below its ribbon, so that
// the student list on the left stays free; kept on the screen.
QPoint SchnellzugriffStartPlatz(const QRect &hauptfenster, const QSize &groesse, const QRect &bildschirm);

class TFrmPrintButtons : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnzahl = 10;

    explicit TFrmPrintButtons(QWidget *parent = nullptr);

    // Captions, glyphs and enabled states from the settings.
    void Aktualisieren(const TReportQuickAccess &optionen);
    // A click on button number (1..10): prints, or shows "Die Vorlage ... wurde nicht gefunden".
    void Ausfuehren(int nummer, const TReportQuickAccess &optionen, const QString &standardReportDir);
    QPushButton *Knopf(int nummer) const;

protected:
    void showEvent(QShowEvent *event) override;
    // The place is kept in the registry when the window is hidden (closing only hides it).
    void hideEvent(QHideEvent *event) override;

private:
    void geklickt();
    QPushButton *m_knoepfe[kAnzahl] = {};
};

// Creates the window on first use (stay-on-top as the settings say) at its stored place, or at the
// start place beside the main window (the one given, the window of the action that asks; else the
// visible one), and shows it; nothing while no report printer is registered.
void PrintButtonsZeigen(QWidget *hauptfenster = nullptr);
// At sign-in: shows the window when the settings allow the quick access.
void PrintButtonsBeiAnmeldung(QWidget *hauptfenster = nullptr);
// Refreshes the buttons when the window exists (after the settings changed).
void PrintButtonsAktualisieren();
// The window while it exists (tests); PrintButtonsFreigeben ends it at program end.
TFrmPrintButtons *PrintButtons();
void PrintButtonsFreigeben();
