#pragma once

// The rich-text editor of report scripts ("Richtext-Editor"): a formatted remark is edited before
// it is printed and handed back as RTF. Built from the pieces of the memo editor (ruler, find and
// replace, phrase file); with the paragraph and tab-stop dialogs.

#include <QDialog>
#include <QList>
#include <QUrl>

#include "ui/richedit.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace reports {

// Tab stops: units of the dialog, a position text read into points, and its text in a unit.
enum class TabEinheit { Inches, Centimeters, Millimeters, Points, Picas };
double TabEinheitFaktor(TabEinheit einheit); // points per unit
QString TabEinheitKuerzel(TabEinheit einheit);
// A number, optionally followed by a unit's abbreviation as its last two characters (otherwise
// the chosen unit applies); rounded to points. False with "This is not a valID tab stop.".
bool TabPositionLesen(const QString &text, TabEinheit einheit, int *punkte, QString *fehler);
QString TabPositionText(int punkte, TabEinheit einheit);

struct TabStopp
{
    int punkte = 0;
    int ausrichtung = 0; // left, center, right, decimal, bar
    int fuehrung = 0;    // none, dots, hyphens, underline, thick line, equal signs
    bool operator==(const TabStopp &o) const = default;
};
// Set: replaces the stop at an equal position or inserts one in sorted order.
void TabStoppSetzen(QList<TabStopp> &stopps, const TabStopp &stopp);

// Only these links of a remark are opened, and only after the user confirmed the target.
bool LinkErlaubt(const QUrl &url);

class TTabSForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTabSForm(QWidget *parent = nullptr);

    void SetStopps(const QList<TabStopp> &stopps);
    const QList<TabStopp> &Stopps() const { return FStopps; }
    TabEinheit Einheit() const;

    bool setzen();          // the edit field's position with the chosen alignment and leader
    void loeschen();        // the selected stop
    void alleLoeschen();

    QListWidget *lbxTabs;
    class QLineEdit *edPosition;
    QComboBox *cbxAusrichtung;
    QComboBox *cbxFuehrung;
    QComboBox *cbxEinheit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listeZeigen();
    QList<TabStopp> FStopps;
};

class TParagrAPhFormatForm : public QDialog
{
    Q_OBJECT
public:
    explicit TParagrAPhFormatForm(QWidget *parent = nullptr);

    QDoubleSpinBox *edLinks, *edRechts, *edErsteZeile, *edVor, *edNach, *edZeilenabstand;
    QComboBox *cbxAusrichtung; // Left, Right, Center
};

class TEditorMainForm : public QDialog
{
    Q_OBJECT
public:
    // The phrase file is the given name, or "Floskeln.txt", in the program folder.
    explicit TEditorMainForm(QWidget *parent = nullptr, const QString &phraseFileName = QString());
    ~TEditorMainForm() override;

    // The text handed in (RTF; other text is shown as it is); read: the content as RTF, empty
    // without any text.
    void SetRichText(const QString &text);
    QString RichText() const;
    // Set when the handed-in text could not be read as RTF and is shown as plain text.
    bool AlsTextGezeigt() const { return FAlsText; }

    QString FFileName = QStringLiteral("UnTitled");
    QString FFloskelFileName;
    ui::PhraseList FFloskeln;

    QTextEdit *Editor;
    RichEditRuler *Ruler;
    QMenuBar *MainMenu;
    QToolBar *SpeedBar, *FormatBar;
    QToolBar *ParagraphBar; // the format bar's second row, so that every button shows
    QFontComboBox *FontName;
    QComboBox *FontSize;
    QLabel *StatusPos, *StatusModified, *StatusNote;
    QAction *actNew, *actOpen, *actSave, *actSaveAs, *actSaveSelection, *actPrint, *actExit;
    QAction *actUndo, *actRedo, *actCut, *actCopy, *actPaste, *actPasteSpecial, *actSelectAll, *actFind,
        *actFindNext, *actReplace;
    QAction *actPicture, *actFont, *actParagraph, *actTabs, *actProtected, *actDisabled, *actHidden, *actAbout;
    QAction *actBold, *actItalic, *actUnderline, *actLeft, *actCenter, *actRight, *actJustify, *actSuper, *actSub,
        *actBullets;
    QMenu *ColorMenu, *BackgroundMenu;

    // The commands, callable without the window's menus.
    bool FragenSpeichern(); // "Save changes to %s?"; false: the command is abandoned
    bool Speichern();
    bool SpeichernAls();
    bool AuswahlSpeichern();
    bool DateiOeffnen(const QString &path);
    void Neu();
    bool Suchen(const QString &text);
    void Absatz();
    void Tabulatoren();
    void AttributUmschalten(int property, QAction *action);
    void FarbeSetzen(const QColor &color, bool background); // invalid: "Automatic"
    void Einfuegen(const QString &imagePath);
    // Dropped files: pictures are inserted, the names of all others are listed and refused.
    QStringList DateienEinfuegen(const QStringList &paths);
    void LinkOeffnen(const QUrl &url);
    void ZeichensatzSpeichern();

    void AuswahlZeigen();
    void StatusZeigen();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aktionenAnlegen();
    void formatSetzen(const QTextCharFormat &format);
    bool speichernNach(const QString &path, bool nurAuswahl);
    bool schliessenFragen(); // true when the window may close (with its result set)

    QString FRichtext;
    bool FUpdating = false;
    bool FProtectChanging = false;
    bool FAlsText = false;
    QString FSuchText;
};

// Edits a rich text in the editor window: the edited RTF with OK, the text handed in otherwise.
QString EditRichText(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);

} // namespace reports
