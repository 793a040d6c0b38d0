/*
 * Provides a window for editing formatted text, with its ruler, its search dialog and the phrase
 * and search functions it calls. Text comes in through setRichText or the open action, which hand
 * RTF to rtfToDocument and anything else to the editor as plain text, and goes out through
 * RichText. Caret and selection changes run syncToolbar, which copies the format at the caret to
 * the buttons and the ruler; FUpdating is set meanwhile, so that the button handlers do not write
 * it back into the text. The search and phrase functions work on a QTextEdit passed in, and the
 * window keeps the last search settings for findNext.
 */
#include "ui/richedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextStream>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/rtf.h"

namespace {
// restorePlacement and savePlacement both build their settings group from this key, so changing it
// orphans the window positions users have already stored.
const QString kPlacementKey = QStringLiteral("Software\\tessil2000\\reporting\\RTFEDIT");

} // namespace

namespace ui {

// One dialog serves both searching and replacing. replaceEdit and all are created only when
// replace is true, so a caller must not touch them otherwise. The grid rows are fixed: rows 1 and
// 4 belong to replacing and simply stay empty in a plain search.
RichEditSearchDialog::RichEditSearchDialog(QWidget *parent, bool replace) : QDialog(parent)
{
    setWindowTitle(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Suchen nach:"), this), 0, 0);
    findEdit = new QLineEdit(this);
    grid->addWidget(findEdit, 0, 1);
    if (replace) {
        grid->addWidget(new QLabel(QStringLiteral("Ersetzen durch:"), this), 1, 0);
        replaceEdit = new QLineEdit(this);
        grid->addWidget(replaceEdit, 1, 1);
        all = new QCheckBox(QStringLiteral("Alle ersetzen"), this);
        grid->addWidget(all, 4, 0, 1, 2);
    }
    wholeWord = new QCheckBox(QStringLiteral("Nur ganzes Wort suchen"), this);
    matchCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), this);
    grid->addWidget(wholeWord, 2, 0, 1, 2);
    grid->addWidget(matchCase, 3, 0, 1, 2);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // The results are plain numbers, 1 for going ahead and 2 for cancelling; openSearchDialog acts
    // on 1 alone.
    connect(box, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { done(2); });
    grid->addWidget(box, 5, 0, 1, 2);
}

// Finds a file whatever the case of its name, which matters on file systems that tell
// "Floskeln.txt" from "floskeln.txt". Without a match the path is built from the name as given, so
// the result may name a file that does not exist; LoadPhrases then returns an empty list.
QString FindPhraseFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(name);
}

// Reads one phrase per line in the form name=text. A file that cannot be opened gives an empty
// list without a message, which switches phrase expansion off.
PhraseList LoadPhrases(const QString &file)
{
    PhraseList phrases;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return phrases;
    const QByteArray bytes = f.readAll();
    // Bytes that are not valid UTF-8 decode to the replacement character, and that serves as the
    // test for the encoding.
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes); // an older file in the Windows code page
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        const int eq = int(l.indexOf(QLatin1Char('=')));
        // The first equals sign divides the line, so the text may hold more of them: "#a=b=c"
        // gives the name "#a" and the text "b=c". Lines without the sign (-1) or with nothing
        // before it (0) are skipped. The name keeps its leading #, because ExpandPhraseAtCaret
        // compares it with the typed text including that sign.
        if (eq <= 0)
            continue;
        phrases << qMakePair(l.left(eq), l.mid(eq + 1));
    }
    return phrases;
}

// Replaces a phrase name typed at the start of a paragraph with its text. Everything from the
// paragraph's start to the caret has to be the name, so "#abc" expands but "see #abc" does not.
// The comparison ignores case, and of two entries with the same name the first one wins.
void ExpandPhraseAtCaret(QTextEdit *editor, const PhraseList &phrases)
{
    if (phrases.isEmpty())
        return;
    QTextCursor c = editor->textCursor();
    c.clearSelection();
    const int caret = c.position();
    const int lineStart = c.block().position();
    // Both positions count from the start of the document, so their difference is the caret's
    // offset in the paragraph: with the paragraph at 20 and the caret at 24, the first 4
    // characters are taken.
    const QString before = c.block().text().left(caret - lineStart);
    if (before.isEmpty() || !before.startsWith(QLatin1Char('#')))
        return;
    QString value;
    bool found = false;
    for (const auto &[name, text] : phrases) {
        if (name.compare(before, Qt::CaseInsensitive) == 0) {
            value = text;
            found = true;
            break;
        }
    }
    // The found flag keeps an unknown name apart from a known one with an empty text: the first is
    // reported, the second leaves the typed name standing without a message.
    if (!found) {
        ui::MessageDialog(QStringLiteral("Bemerkung %1 nicht gefunden").arg(before), ui::mtError, ui::mbOK, 0);
        editor->setTextCursor(c);
        return;
    }
    if (value.isEmpty())
        return;
    // The phrase file holds one phrase per line, so line breaks inside a phrase are written as #10
    // there. They are converted only here, at insertion, and insertText starts a new paragraph at
    // each.
    value.replace(QLatin1String("#10"), QLatin1String("\n"));
    // Selects from the paragraph's start to the old caret, so that insertText overwrites the typed
    // name and text behind the caret stays.
    c.setPosition(lineStart);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    c.insertText(value);
    editor->setTextCursor(c); // caret directly after the phrase, nothing selected
}

} // namespace ui

namespace {

QTextDocument::FindFlags flagsFor(bool wholeWord, bool matchCase)
{
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    return flags;
}
} // namespace

namespace ui {

// Searches forward from the end of the selection, or from the top of the document when nothing is
// selected; a bare caret position does not count. Since a hit is left selected, repeated calls
// walk through the text: in "ab ab" the first call for "ab" selects 0 to 2, the second starts at 2
// and selects 3 to 5. notFound is a pattern whose %1 takes the searched text.
bool FindInEditor(QTextEdit *Editor, const QString &text, bool wholeWord, bool matchCase, bool quiet,
                  const QString &notFound)
{
    QTextCursor c = Editor->textCursor();
    const int start = c.hasSelection() ? c.selectionEnd() : 0;
    const QTextCursor hit = Editor->document()->find(text, start, flagsFor(wholeWord, matchCase));
    if (text.isEmpty() || hit.isNull()) {
        if (!quiet)
            ui::MessageDialog(notFound.arg(text), ui::mtError, ui::mbOK,
                              0);
        // Dropping the selection makes the next call start at the top again, so a search that ran
        // off the end wraps round on the following try. An empty search text ends here too.
        c.clearSelection();
        Editor->setTextCursor(c);
        return false;
    }
    Editor->setFocus();
    Editor->setTextCursor(hit);
    return true;
}

// Replaces the next match, or with all every match from the starting point to the end of the text,
// and returns how many were replaced. The start is chosen as in FindInEditor, so matches before
// the end of a selection are left alone. An empty search text returns 0 without a message.
int ReplaceInEditor(QTextEdit *Editor, const QString &text, const QString &replacement, bool wholeWord,
                    bool matchCase, bool all, const QString &notFound)
{
    if (text.isEmpty())
        return 0;
    QTextDocument *doc = Editor->document();
    const QTextDocument::FindFlags flags = flagsFor(wholeWord, matchCase);
    QTextCursor c = Editor->textCursor();
    int from = c.hasSelection() ? c.selectionEnd() : 0;
    int count = 0;
    QTextCursor edit(doc);
    // The edit block belongs to the document, not to this cursor, so the replacements made through
    // other cursors in the loop are undone together in a single step.
    edit.beginEditBlock();
    while (true) {
        const QTextCursor hit = doc->find(text, from, flags);
        if (hit.isNull())
            break;
        // The hit cursor has the match selected; inserting overwrites it and leaves the position
        // behind the new text. Replacing "a" by "aa" in "aa" thus goes on at 2 and then at 4,
        // where it ends with "aaaa" and a count of 2.
        QTextCursor r = hit;
        r.insertText(replacement);
        ++count;
        // Go on after the inserted text, never back to the start: a replacement that contains
        // the searched text cannot run without end, and the search stops at the end of the text.
        from = r.position();
        Editor->setTextCursor(r);
        if (!all)
            break;
    }
    // Closed before the message below, so no edit block stays open while the user is reading it.
    edit.endEditBlock();
    if (count == 0)
        ui::MessageDialog(notFound.arg(text), ui::mtError, ui::mbOK, 0);
    return count;
}

} // namespace ui

RichEditRuler::RichEditRuler(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(22);
}

// Takes the indents in points. The marker methods turn them into pixels at 4/3 pixels per point,
// and mouseReleaseEvent turns them back; a change to one side needs the matching change to the
// other.
void RichEditRuler::setIndents(double first, double left, double right)
{
    FFirst = first;
    FLeft = left;
    FRight = right;
    update();
}

// The 2 added pixels are the ruler's zero point: an indent of 12 points lies at 16 + 2 = 18.
int RichEditRuler::firstMarker() const
{
    return int(std::trunc(FFirst * 4.0 / 3.0)) + 2;
}

// The left indent is drawn relative to the first-line indent, so this marker moves along when
// FFirst changes. With a first indent of 12 and a left indent of 24 it lies at 36 * 4/3 + 2 = 50.
int RichEditRuler::leftMarker() const
{
    return int(std::trunc((FLeft + FFirst) * 4.0 / 3.0)) + 2;
}

// Measured from the right edge, so it shifts with the widget's width. On a ruler 640 wide an
// indent of 0 gives 640 - 8 - 6 = 626.
int RichEditRuler::rightMarker() const
{
    return width() - int(std::trunc((FRight + 6) * 4.0 / 3.0)) - 6;
}

void RichEditRuler::setGuideTarget(QWidget *target)
{
    FGuideTarget = target;
}

// Gives the guide line only while a marker is being dragged and the line is shown, otherwise null.
QWidget *RichEditRuler::guideLine() const
{
    return FDragging >= 0 && FGuide && !FGuide->isHidden() ? FGuide.data() : nullptr;
}

// Brings the guide line over the target into step with the drag state: hidden when FDragging is
// negative, otherwise placed at FDragX. Callers therefore set both fields first. Without a target
// it does nothing.
void RichEditRuler::moveGuide()
{
    if (!FGuideTarget)
        return;
    if (FDragging < 0) {
        if (FGuide)
            FGuide->hide();
        return;
    }
    if (!FGuide) {
        // Created on the first drag and reused afterwards; as a child of the target it is drawn
        // over the text and deleted with the target. It lets mouse events through, so it never
        // blocks the text beneath it.
        FGuide = new QWidget(FGuideTarget);
        FGuide->setObjectName(QStringLiteral("RulerGuide"));
        FGuide->setAttribute(Qt::WA_TransparentForMouseEvents);
        FGuide->setAutoFillBackground(true);
        QPalette pal = FGuide->palette();
        // The automatic background fill paints with the Window colour, so giving that role the
        // text colour turns the one-pixel widget into a visible line.
        pal.setColor(QPalette::Window, palette().color(QPalette::WindowText));
        FGuide->setPalette(pal);
    }
    // FDragX is in ruler coordinates. Going through global coordinates keeps the line under the
    // mouse even when the target starts at another x than the ruler.
    const int x = FGuideTarget->mapFromGlobal(mapToGlobal(QPoint(FDragX, 0))).x();
    FGuide->setGeometry(x, 0, 1, FGuideTarget->height());
    FGuide->show();
    FGuide->raise();
}

// Picks the marker within 5 pixels of the mouse; FDragging is then 0 for the first line, 1 for
// left, 2 for right, and -1 when none is near.
void RichEditRuler::mousePressEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const int markers[] = {firstMarker(), leftMarker(), rightMarker()};
    FDragging = -1;
    for (int i = 0; i < 3; ++i) {
        // The loop runs on after a match, so a later marker wins where several overlap: with first
        // and left indent both 0 the two lie at 2, and a press there takes the left one.
        if (std::abs(markers[i] - x) <= 5)
            FDragging = i;
    }
    FDragX = x;
    moveGuide();
    update();
}

void RichEditRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (FDragging >= 0) {
        // The mouse can leave the ruler during a drag, so the position is held between 0 and width
        // - 1.
        FDragX = std::clamp(int(event->position().x()), 0, width() - 1);
        moveGuide();
        update();
    }
}

// Ends the drag: turns the pixel position back into points, shows the new indents and emits them.
// Until then the indents stay unchanged and only the dragged line moves.
void RichEditRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (FDragging < 0)
        return;
    const int x = std::clamp(int(event->position().x()), 0, width() - 1);
    // Reverses the marker formulas: x 50 gives 36 points, which less a first indent of 12 is a
    // left indent of 24. For the right marker on a ruler 640 wide, x 626 gives 8 * 3/4 - 6 = 0.
    const double points = (x - 2) * 3.0 / 4.0;
    double first = FFirst, left = FLeft, right = FRight;
    if (FDragging == 0)
        first = std::max(0.0, points);
    else if (FDragging == 1)
        left = std::max(-first, points - first);
    else
        right = std::max(0.0, (width() - 6 - x) * 3.0 / 4.0 - 6);
    // Has to be reset before moveGuide, which hides the line only when no drag is running.
    FDragging = -1;
    moveGuide();
    setIndents(first, left, right);
    emit indentsDragged(first, left, right);
}

void RichEditRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    // A tick every 8 pixels, with a taller one at every 64.
    for (int x = 0; x < width(); x += 8)
        p.drawLine(x, height() - (x % 64 == 0 ? 8 : 4), x, height() - 1);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Button));
    // Draws a triangle 8 pixels wide and 6 high: pointing down from the top edge for the
    // first-line indent, pointing up from the bottom edge for the other two.
    auto marker = [&](int x, bool top) {
        const QPolygon tri = top ? QPolygon({QPoint(x - 4, 0), QPoint(x + 4, 0), QPoint(x, 6)})
                                 : QPolygon({QPoint(x - 4, height() - 1), QPoint(x + 4, height() - 1),
                                             QPoint(x, height() - 7)});
        p.drawPolygon(tri);
    };
    marker(firstMarker(), true);
    marker(leftMarker(), false);
    marker(rightMarker(), false);
    if (FDragging >= 0) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawLine(FDragX, 0, FDragX, height() - 1);
    }
}

// The order matters: createActions puts FontName and FontSize on the format bar and connects to
// Editor, so these must exist before it, while the connections after it need the actions it makes.
// syncToolbar and updateStatus run last to give the controls their first state.
TfrmRichEdit::TfrmRichEdit(QWidget *parent, const QString &phraseFileName) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmRichEdit"));
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    ToolBar = new QToolBar(this);
    layout->addWidget(ToolBar);
    FormatBar = new QToolBar(this);
    layout->addWidget(FormatBar);
    Ruler = new RichEditRuler(this);
    layout->addWidget(Ruler);
    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    // Lets eventFilter see Enter before the editor handles it.
    Editor->installEventFilter(this);
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(10);
    Editor->document()->setDefaultFont(base);
    applyMargins();
    layout->addWidget(Editor, 1);
    // The viewport is the text area without frame and scroll bars, so the guide line covers just
    // the text.
    Ruler->setGuideTarget(Editor->viewport());
    auto *status = new QStatusBar(this);
    StatusLine = new QLabel(status);
    StatusModified = new QLabel(status);
    StatusChars = new QLabel(status);
    status->addWidget(StatusLine, 1);
    status->addWidget(StatusModified, 1);
    status->addWidget(StatusChars, 2);
    status->setSizeGripEnabled(false);
    layout->addWidget(status);

    FontName = new QFontComboBox(this);
    FontName->setToolTip(QStringLiteral("Schriftart|Schrift wählen"));
    FontName->setCurrentFont(QFont(QStringLiteral("Arial")));
    FontName->setMaximumWidth(150);
    FontSize = new QLineEdit(QStringLiteral("10"), this);
    FontSize->setFixedWidth(40);
    createActions();

    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TfrmRichEdit::syncToolbar);
    connect(Editor, &QTextEdit::selectionChanged, this, &TfrmRichEdit::syncToolbar);
    connect(Editor, &QTextEdit::textChanged, this, &TfrmRichEdit::updateStatus);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &TfrmRichEdit::updateStatus);
    connect(Editor, &QTextEdit::copyAvailable, actCut, &QAction::setEnabled);
    connect(Editor, &QTextEdit::copyAvailable, actCopy, &QAction::setEnabled);
    connect(Editor, &QTextEdit::undoAvailable, actUndo, &QAction::setEnabled);
    // The signals connected above report changes only, so the state of an empty editor has to be
    // set by hand.
    actCut->setEnabled(false);
    actCopy->setEnabled(false);
    actUndo->setEnabled(false);

    FPhraseFile = ui::FindPhraseFile(util::GetExeDir(),
                                     phraseFileName.isEmpty() ? QStringLiteral("floskeln.txt") : phraseFileName);
    loadPhrases();
    resize(640, 480);
    // Comes after resize, so 640 by 480 holds only when no placement has been stored.
    restorePlacement();
    syncToolbar();
    updateStatus();
}

TfrmRichEdit::~TfrmRichEdit() = default;

// Makes the actions, puts them on the bars and menus and connects them. Needs Editor, the bars,
// MainMenu, FontName and FontSize to exist already.
void TfrmRichEdit::createActions()
{
    // Adding the action to the window itself keeps its shortcut working even if it sits on no bar
    // or menu.
    auto make = [this](const QString &text, const QKeySequence &key = {}, bool checkable = false) {
        auto *a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setCheckable(checkable);
        addAction(a);
        return a;
    };
    actExit = make(QStringLiteral("Sichern und beenden"));
    actCut = make(QStringLiteral("Ausschneiden"), QKeySequence(QStringLiteral("Ctrl+X")));
    actCopy = make(QStringLiteral("Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")));
    actPaste = make(QStringLiteral("Einfügen"), QKeySequence(QStringLiteral("Ctrl+V")));
    actUndo = make(QStringLiteral("Rückgängig"), QKeySequence(QStringLiteral("Ctrl+Z")));
    actPrint = make(QStringLiteral("Drucken"), QKeySequence(QStringLiteral("Ctrl+P")));
    actColor = make(QStringLiteral("Textfarbe wählen"));
    actBold = make(QStringLiteral("Fett"), {}, true);
    actItalic = make(QStringLiteral("Italic"), {}, true);
    actUnderline = make(QStringLiteral("Unterstrichen"), {}, true);
    actLeft = make(QStringLiteral("Linksbündig"), {}, true);
    actCenter = make(QStringLiteral("Zentriert"), {}, true);
    actRight = make(QStringLiteral("Rechtsbündig"), {}, true);
    actBullets = make(QStringLiteral("Aufzählung"), {}, true);
    actNumbers = make(QStringLiteral("numerische Aufzählung"), {}, true);
    actOpen = make(QStringLiteral("Öffnen..."), QKeySequence(QStringLiteral("Ctrl+O")));
    actSave = make(QStringLiteral("&Sichern"), QKeySequence(QStringLiteral("Ctrl+S")));
    actEndAccept = make(QStringLiteral("E&nde und übernehmen"), QKeySequence(QStringLiteral("Alt+X")));
    actAbort = make(QStringLiteral("Abbruch"));
    actFind = make(QStringLiteral("Suchen..."), QKeySequence(QStringLiteral("Ctrl+F")));
    actReplace = make(QStringLiteral("Ersetzen..."), QKeySequence(QStringLiteral("Ctrl+R")));
    actFindNext = make(QStringLiteral("Weitersuchen"), QKeySequence(QStringLiteral("Ctrl+W")));

    // The toolbar shows short signs; menus and tips keep the full names.
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FormatBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<QAction *, const char *> signs[] = {
        {actExit, "Sichern ✓"}, {actCut, "✂"},       {actCopy, "Kopie"},  {actPaste, "Einf."},
        {actUndo, "↶"},         {actPrint, "Druck"}, {actColor, "Farbe"}, {actBold, "F"},
        {actItalic, "K"},       {actUnderline, "U"}, {actLeft, "⇤"},      {actCenter, "↔"},
        {actRight, "⇥"},        {actBullets, "•"},   {actNumbers, "1."}};
    for (const auto &[action, sign] : signs)
        action->setIconText(QString::fromUtf8(sign));
    ToolBar->addAction(actExit);
    ToolBar->addSeparator();
    for (QAction *a : {actCut, actCopy, actPaste, actUndo, actPrint})
        ToolBar->addAction(a);
    FormatBar->addWidget(FontName);
    FormatBar->addWidget(FontSize);
    FormatBar->addSeparator();
    FormatBar->addAction(actColor);
    FormatBar->addSeparator();
    for (QAction *a : {actBold, actItalic, actUnderline})
        FormatBar->addAction(a);
    FormatBar->addSeparator();
    for (QAction *a : {actLeft, actCenter, actRight})
        FormatBar->addAction(a);
    FormatBar->addSeparator();
    for (QAction *a : {actBullets, actNumbers})
        FormatBar->addAction(a);
    for (QAction *a : {actBold, actItalic, actUnderline, actLeft, actCenter, actRight, actBullets, actNumbers,
                       actColor, actExit})
        a->setToolTip(a->text());

    QMenu *file = MainMenu->addMenu(QStringLiteral("Datei"));
    file->addAction(actOpen);
    file->addAction(actSave);
    file->addAction(actPrint);
    file->addSeparator();
    file->addAction(actEndAccept);
    file->addAction(actAbort);
    QMenu *edit = MainMenu->addMenu(QStringLiteral("Bearbeiten"));
    edit->addAction(actCopy);
    edit->addAction(actCut);
    edit->addAction(actPaste);
    edit->addSeparator();
    edit->addAction(actFind);
    edit->addAction(actReplace);
    edit->addAction(actFindNext);

    connect(actExit, &QAction::triggered, this, [this] { done(1); });
    connect(actCut, &QAction::triggered, Editor, &QTextEdit::cut);
    connect(actCopy, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(actPaste, &QAction::triggered, Editor, &QTextEdit::paste);
    connect(actUndo, &QAction::triggered, Editor, &QTextEdit::undo);
    connect(actPrint, &QAction::triggered, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString());
        if (ui::askPrint(this, &printer))
            Editor->document()->print(&printer);
    });
    // An invalid result from askColor leaves the colour as it is.
    connect(actColor, &QAction::triggered, this, [this] {
        const QVariant c = ui::askColor(this, Editor->textColor());
        if (c.isValid()) {
            QTextCharFormat f;
            f.setForeground(c.value<QColor>());
            applyCharFormat(f);
        }
    });
    // toggled also fires when syncToolbar sets the check mark. The FUpdating test in
    // applyCharFormat stops that echo, which would otherwise give a partly bold selection a single
    // weight.
    connect(actBold, &QAction::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        applyCharFormat(f);
    });
    connect(actItalic, &QAction::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        applyCharFormat(f);
    });
    connect(actUnderline, &QAction::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        applyCharFormat(f);
    });
    // Choosing a font also applies the size field and the three style buttons, so the text matches
    // what the bar shows. A size that is not a positive whole number is left out of the format and
    // the old size stays.
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        bool ok = false;
        const int size = FontSize->text().trimmed().toInt(&ok);
        if (ok && size > 0)
            f.setFontPointSize(size);
        f.setFontWeight(actBold->isChecked() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(actItalic->isChecked());
        f.setFontUnderline(actUnderline->isChecked());
        applyCharFormat(f);
    });
    // The three alignment buttons are not in a group. Reading the paragraph back through
    // syncToolbar unchecks the other two, and checks a button again that was clicked while already
    // on.
    auto align = [this](Qt::Alignment a) {
        if (FUpdating)
            return;
        Editor->setAlignment(a);
        syncToolbar();
    };
    connect(actLeft, &QAction::triggered, this, [align] { align(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(actCenter, &QAction::triggered, this, [align] { align(Qt::AlignHCenter); });
    connect(actRight, &QAction::triggered, this, [align] { align(Qt::AlignRight | Qt::AlignAbsolute); });
    // Switching on puts the selected paragraphs into a new list; switching off takes out only the
    // caret's paragraph. Changing from bullets to numbers makes the new list first; syncToolbar
    // then unchecks the bullets button under FUpdating, so its handler does not remove the list
    // just made.
    auto list = [this](QTextListFormat::Style style, bool on) {
        if (FUpdating)
            return;
        QTextCursor c = Editor->textCursor();
        if (on) {
            QTextListFormat lf;
            lf.setStyle(style);
            c.createList(lf);
        } else if (QTextList *l = c.currentList()) {
            l->remove(c.block());
            // A paragraph taken out of a list keeps an indent, so it is set back to 0 to line up
            // with normal text.
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
        syncToolbar();
    };
    connect(actBullets, &QAction::toggled, this, [list](bool on) { list(QTextListFormat::ListDisc, on); });
    connect(actNumbers, &QAction::toggled, this, [list](bool on) { list(QTextListFormat::ListDecimal, on); });
    connect(actOpen, &QAction::triggered, this, [this] {
        const QString name =
            ui::askOpenFileName(this, QStringLiteral("Öffnen"), QString(),
                                QStringLiteral("Rich-Text (*.rtf);;Text (*.txt);;Alle Dateien (*)"));
        if (name.isEmpty())
            return;
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            ui::ErrorMessageBox(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(name));
            return;
        }
        const QByteArray bytes = f.readAll();
        const QString text =
            bytes.startsWith("{\\rtf") ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        // Without this RichText could hand back the text given to setRichText earlier instead of
        // the opened file.
        FHasLoaded = false;
        if (ui::looksLikeRtf(text))
            ui::rtfToDocument(text, Editor->document());
        else
            Editor->setPlainText(text);
        // Opening a file counts as a change by the user. The flag is set after the content, since
        // setPlainText clears it.
        Editor->document()->setModified(true);
    });
    connect(actSave, &QAction::triggered, this, [this] {
        const QString name = ui::askSaveFileName(this, QStringLiteral("Sichern"), QString(),
                                                 QStringLiteral("Rich-Text (*.rtf)"), QStringLiteral("rtf"));
        if (name.isEmpty())
            return;
        // QSaveFile replaces the target only on commit, so a failed open or write leaves an
        // existing file as it was.
        QSaveFile f(name);
        // RTF is 7-bit text: non-ASCII characters are escaped by the writer.
        if (!f.open(QIODevice::WriteOnly) || f.write(RichText().toLatin1()) < 0 || !f.commit())
            ui::ErrorMessageBox(
                QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(name));
    });
    connect(actEndAccept, &QAction::triggered, this, &TfrmRichEdit::endAndAccept);
    connect(actAbort, &QAction::triggered, this, [this] { done(3); });
    connect(actFind, &QAction::triggered, this, [this] { openSearchDialog(false); });
    connect(actReplace, &QAction::triggered, this, [this] { openSearchDialog(true); });
    connect(actFindNext, &QAction::triggered, this, &TfrmRichEdit::findNext);
}

// Reads the root frame's format, changes the four margins and sets it again, so its other
// properties are kept.
void TfrmRichEdit::applyMargins()
{
    // Text runs 6 pixels from the left and right edges.
    QTextFrameFormat frame = Editor->document()->rootFrame()->frameFormat();
    frame.setLeftMargin(6);
    frame.setRightMargin(6);
    frame.setTopMargin(0);
    frame.setBottomMargin(0);
    Editor->document()->rootFrame()->setFrameFormat(frame);
}

// Merges only the properties set in the format, so a bold change leaves colour and font alone. It
// works on the selection, or without one on what is typed next.
void TfrmRichEdit::applyCharFormat(const QTextCharFormat &format)
{
    if (FUpdating)
        return;
    Editor->mergeCurrentCharFormat(format);
}

QString TfrmRichEdit::RichText() const
{
    // Text that was only shown goes back exactly as it came, with whatever RTF it held.
    if (FHasLoaded && !Editor->document()->isModified())
        return FLoadedRtf;
    return ui::documentToRtf(Editor->document());
}

// Loads a text as the unchanged starting state and keeps the original string for RichText to
// return.
void TfrmRichEdit::setRichText(const QString &text)
{
    if (ui::looksLikeRtf(text))
        ui::rtfToDocument(text, Editor->document());
    else
        Editor->setPlainText(text);
    FLoadedRtf = text;
    FHasLoaded = true;
    // The margins are set after loading and before the modified flag is cleared. Clearing it
    // earlier could leave the untouched text marked as changed, and RichText would then write new
    // RTF instead of returning the original.
    applyMargins();
    Editor->document()->setModified(false);
    syncToolbar();
    updateStatus();
}

// More than a getter: it also stops the editor from accepting rich text, so later pastes arrive as
// plain text.
QString TfrmRichEdit::PlainText()
{
    Editor->setAcceptRichText(false);
    return Editor->toPlainText();
}

void TfrmRichEdit::loadPhrases()
{
    FPhrases = ui::LoadPhrases(FPhraseFile);
}

// Returns true whether or not a phrase was expanded.
bool TfrmRichEdit::expandPhrase()
{
    ui::ExpandPhraseAtCaret(Editor, FPhrases);
    return true;
}

// The phrase is inserted before the key reaches the editor, so the line break of Enter lands
// behind the expanded text. With an empty phrase list a line starting with # is left alone and no
// message appears.
bool TfrmRichEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !FPhrases.isEmpty())
            expandPhrase(); // Enter itself goes on as usual
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmRichEdit::findText(const QString &text, bool wholeWord, bool matchCase, bool quiet)
{
    return ui::FindInEditor(Editor, text, wholeWord, matchCase, quiet, QStringLiteral("Text \"%1\" nicht gefunden"));
}

int TfrmRichEdit::replaceText(const QString &text, const QString &replacement, bool wholeWord, bool matchCase,
                              bool all)
{
    return ui::ReplaceInEditor(Editor, text, replacement, wholeWord, matchCase, all,
                               QStringLiteral("Text \"%1\" nicht gefunden"));
}

// Fills the dialog from the last settings and runs the search once it is confirmed. On any result
// but 1 the stored settings and FLastSearch stay, so findNext still repeats the earlier search.
void TfrmRichEdit::openSearchDialog(bool replace)
{
    ui::RichEditSearchDialog dlg(this, replace);
    dlg.findEdit->setText(FSearchText);
    dlg.wholeWord->setChecked(FWholeWord);
    dlg.matchCase->setChecked(FMatchCase);
    if (replace) {
        dlg.replaceEdit->setText(FReplaceText);
        dlg.all->setChecked(FReplaceAll);
    }
    if (ui::execModal(&dlg) != 1)
        return;
    FSearchText = dlg.findEdit->text();
    FWholeWord = dlg.wholeWord->isChecked();
    FMatchCase = dlg.matchCase->isChecked();
    if (replace) {
        FReplaceText = dlg.replaceEdit->text();
        FReplaceAll = dlg.all->isChecked();
        FLastSearch = LastSearch::Replace;
        replaceText(FSearchText, FReplaceText, FWholeWord, FMatchCase, FReplaceAll);
    } else {
        FLastSearch = LastSearch::Find;
        findText(FSearchText, FWholeWord, FMatchCase);
    }
}

// Repeats the last confirmed search without asking. After a replacement it replaces again, with
// FReplaceAll as last set; before any search it opens the search dialog.
void TfrmRichEdit::findNext()
{
    switch (FLastSearch) {
    case LastSearch::None:
        openSearchDialog(false);
        break;
    case LastSearch::Find:
        findText(FSearchText, FWholeWord, FMatchCase);
        break;
    case LastSearch::Replace:
        replaceText(FSearchText, FReplaceText, FWholeWord, FMatchCase, FReplaceAll);
        break;
    }
}

// Each answer closes the window, and the result tells them apart: 1 for yes, the same as actExit
// gives, otherwise mrNo or mrCancel.
void TfrmRichEdit::endAndAccept()
{
    const int answer =
        ui::MessageDialog(QStringLiteral("Änderungen übernehmen?"), ui::mtConfirmation, ui::mbYesNoCancel, 0);
    if (answer == ui::mrYes)
        done(1);
    else if (answer == ui::mrNo)
        done(ui::mrNo);
    else
        done(ui::mrCancel);
}

// Shows the format at the caret in the bars and the ruler. FUpdating must stay set until the last
// control has been changed, because setChecked and setCurrentFont trigger the handlers that format
// the text.
void TfrmRichEdit::syncToolbar()
{
    FUpdating = true;
    const QTextCursor c = Editor->textCursor();
    const QTextCharFormat f = c.charFormat();
    const QTextBlockFormat bf = c.blockFormat();
    actBold->setChecked(f.fontWeight() >= QFont::Bold);
    actItalic->setChecked(f.fontItalic());
    actUnderline->setChecked(f.fontUnderline());
    const QTextList *list = c.currentList();
    actBullets->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
    actNumbers->setChecked(list && list->format().style() == QTextListFormat::ListDecimal);
    // Text without a size or family of its own uses the document's default font, so that is shown
    // instead. The field holds whole numbers: 10.5 appears as 11.
    const double size =
        f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setText(QString::number(qRound(size)));
    const QString family =
        f.fontFamilies().toStringList().value(0, Editor->document()->defaultFont().family());
    FontName->setCurrentFont(QFont(family));
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    actCenter->setChecked(a & Qt::AlignHCenter);
    actRight->setChecked(a & Qt::AlignRight);
    // Left means neither centred nor right, so justified text shows as left too.
    actLeft->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    // Indent markers (indents in points, 4/3 pixels each).
    Ruler->setIndents(bf.textIndent(), bf.leftMargin(), bf.rightMargin());
    FUpdating = false;
    updateStatus();
}

// The line number counts paragraphs, so a wrapped paragraph is one line. The character count adds
// up the paragraph texts without the breaks between them: "ab" and "cd" in two paragraphs give 4.
void TfrmRichEdit::updateStatus()
{
    const QTextCursor c = Editor->textCursor();
    StatusLine->setText(
        QString::asprintf("Zeile: %3d   Spalte: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    StatusModified->setText(Editor->document()->isModified() ? QStringLiteral("Geändert") : QString());
    int chars = 0;
    for (QTextBlock b = Editor->document()->begin(); b.isValid(); b = b.next())
        chars += int(b.text().size());
    StatusChars->setText(QStringLiteral("Text bearbeiten (%1 Zeichen)").arg(chars));
    actSave->setEnabled(!Editor->document()->isEmpty());
    // The clipboard is looked at only when this runs, that is after an edit, a caret move or a
    // change of the modified flag.
    actPaste->setEnabled(Editor->canPaste());
}

// Reads the geometry that savePlacement stores under the same group and value name. Without a
// stored value the window keeps the size from the constructor.
void TfrmRichEdit::restorePlacement()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, kPlacementKey));
    const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
    settings->endGroup();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void TfrmRichEdit::savePlacement()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, kPlacementKey));
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->endGroup();
}

void TfrmRichEdit::closeEvent(QCloseEvent *event)
{
    // Stored before the base class handles the event, because that hides the dialog.
    savePlacement();
    QDialog::closeEvent(event);
}
