#pragma once

#include <QDialog>
#include <QPointer>
#include <QList>
#include <QPair>

class QAction;
class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTextEdit;
class QToolBar;
class RichEditRuler;

namespace ui {

using PhraseList = QList<QPair<QString, QString>>;

// The phrase file `name` of the folder, found without regard to case (the name itself when none).
QString FindPhraseFile(const QString &folder, const QString &name);
// "name=phrase" lines; UTF-8, or the Windows code page of older files.
PhraseList LoadPhrases(const QString &file);
// Enter in a phrase editor: the text from the line start to the caret, when it begins with "#",
// is looked up (without regard to case) and replaced by its phrase; an unknown name shows
// "Bemerkung %1 nicht gefunden". The caret ends after the text with nothing selected.
void ExpandPhraseAtCaret(QTextEdit *editor, const PhraseList &phrases);
// Find from after the selection (or the start) to the end; selects the hit, or shows the
// not-found text ("%1": the searched text) unless quiet.
bool FindInEditor(QTextEdit *editor, const QString &text, bool wholeWord, bool matchCase, bool quiet,
                  const QString &notFound);
// Replaces the next hit (or, with `all`, every hit up to the end); returns the number replaced.
int ReplaceInEditor(QTextEdit *editor, const QString &text, const QString &replacement, bool wholeWord,
                    bool matchCase, bool all, const QString &notFound);

// The find or replace dialog of the editors.
class RichEditSearchDialog : public QDialog
{
public:
    RichEditSearchDialog(QWidget *parent, bool replace);
    QLineEdit *findEdit = nullptr;
    QLineEdit *replaceEdit = nullptr;
    QCheckBox *wholeWord = nullptr;
    QCheckBox *matchCase = nullptr;
    QCheckBox *all = nullptr;
};

} // namespace ui

// The rich-text editor window for memo fields ("Text bearbeiten"): RTF in and out, formatting,
// find and replace, printing, files, and phrase keys ("#key" + Enter) from the phrase file.
class TfrmRichEdit : public QDialog
{
    Q_OBJECT
public:
    // The phrase file is the program folder plus `phraseFileName` ("floskeln.txt" when empty).
    explicit TfrmRichEdit(QWidget *parent = nullptr, const QString &phraseFileName = QString());
    ~TfrmRichEdit() override;

    QTextEdit *Editor;
    QMenuBar *MainMenu;
    QToolBar *ToolBar;   // exit, clipboard, undo, print
    QToolBar *FormatBar; // font, size, colour, styles, alignment, lists: a second row, so that
                         // every button shows at the window's default width
    RichEditRuler *Ruler;
    QFontComboBox *FontName;
    QLineEdit *FontSize;
    QLabel *StatusLine;
    QLabel *StatusModified;
    QLabel *StatusChars;
    QAction *actExit, *actCut, *actCopy, *actPaste, *actUndo, *actPrint;
    QAction *actColor, *actBold, *actItalic, *actUnderline, *actLeft, *actCenter, *actRight, *actBullets,
        *actNumbers;
    QAction *actOpen, *actSave, *actEndAccept, *actAbort, *actFind, *actReplace, *actFindNext;

    QString RichText() const;
    void setRichText(const QString &text);
    QString PlainText();

    const ui::PhraseList &phrases() const { return FPhrases; }
    QString phraseFile() const { return FPhraseFile; }

    // Find from after the selection (or the start) to the end; selects the hit or reports it.
    bool findText(const QString &text, bool wholeWord, bool matchCase, bool quiet = false);
    // Replaces the next hit (or, with `all`, every hit up to the end); returns the number replaced.
    int replaceText(const QString &text, const QString &replacement, bool wholeWord, bool matchCase,
                    bool all);
    void findNext();
    // Expands the phrase key before the caret; true when Enter may go on as usual.
    bool expandPhrase();
    void endAndAccept();
    void updateStatus();
    void syncToolbar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void applyMargins();
    void applyCharFormat(const class QTextCharFormat &format);
    void openSearchDialog(bool replace);
    void loadPhrases();
    void restorePlacement();
    void savePlacement();

    QString FPhraseFile;
    ui::PhraseList FPhrases;
    QString FLoadedRtf; // the text as set, given back while unchanged
    bool FHasLoaded = false;
    bool FUpdating = false;
    enum class LastSearch { None, Find, Replace } FLastSearch = LastSearch::None;
    QString FSearchText;
    QString FReplaceText;
    bool FWholeWord = false;
    bool FMatchCase = false;
    bool FReplaceAll = false;
};

// The ruler above the editor with the first-line, left and right indent markers.
class RichEditRuler : public QWidget
{
    Q_OBJECT
public:
    explicit RichEditRuler(QWidget *parent = nullptr);
    // Paragraph indents in points; the markers follow them.
    void setIndents(double first, double left, double right);
    int firstMarker() const;
    int leftMarker() const;
    int rightMarker() const;
    // While a marker is dragged, a guide line runs down this widget (the editor's text area) at
    // the marker's position, so the new indent can be lined up with the text.
    void setGuideTarget(QWidget *target);
    // The guide line while dragging (null otherwise).
    QWidget *guideLine() const;

signals:
    // A marker was dragged and let go: the new indents in points (first, left relative to first,
    // right), each kept within its bounds.
    void indentsDragged(double first, double left, double right);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int FDragging = -1; // 0 first, 1 left, 2 right marker
    int FDragX = 0;
    void moveGuide();
    QPointer<QWidget> FGuideTarget;
    QPointer<QWidget> FGuide;
    double FFirst = 0;
    double FLeft = 0;
    double FRight = 0;
};
