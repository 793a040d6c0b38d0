#pragma once

#include <QDialog>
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

    const QList<QPair<QString, QString>> &phrases() const { return FPhrases; }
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
    QList<QPair<QString, QString>> FPhrases;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double FFirst = 0;
    double FLeft = 0;
    double FRight = 0;
};
