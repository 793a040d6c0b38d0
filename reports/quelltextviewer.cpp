/*
 * Shows a report template as XML, or the script code drawn from one, in a window where it can be
 * edited, checked, previewed and saved. The entry functions at the end create the window, fill it
 * and run it modally. The window joins an editor with line numbers, bookmarks and completion, a
 * highlighter, and an outline tree rebuilt after a pause in typing. The kind of text decides on
 * highlighting, saving and the buttons offered. Completion entries travel as texts split by bars,
 * which the list's painter and the inserting code both take apart.
 */
#include "reports/quelltextviewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QDesktopServices>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "formula/functionregistry.h"
#include "platform/report/dynamicsubreport.h"
#include "platform/report/pipeline.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dynamischersubreport.h"
#include "reports/dmreports.h"
#include "reports/druckoptionen.h"
#include "reports/explorerhooks.h"
#include "reports/reportoptionen.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/vorlagenpruefung.h"
#include "signin/mtnuser.h"
#include "ui/modalhook.h"

namespace reports {

namespace {

void listerFehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}

const QString PlatzSchluessel = QStringLiteral("Software\\Tessil3000\\Reporting_Neu\\Quelltext\\");
const QString VorlagenFilter = QStringLiteral("Report-Dateien|*.rtm|Alle Dateien|*.*");
const QString CodeFilter = QStringLiteral("Code-Quelltext|*.rAP|Alle Dateien|*.*");
constexpr int RechteVorlagenAendern = 33;

// Band and component snippets: name, description, text.
const struct
{
    // Serves as the key by which Snippet() finds the text again. It has to be ASCII, because the
    // list is built from it as UTF-8 but compared as Latin-1, and free of the bar that separates
    // the parts of an entry.
    const char *name;
    const char *beschreibung;
    const char *text;
} Snippets[] = {
    {"band detail", "Detailband", "<band kind=\"detail\" height=\"6\">\n</band>"},
    {"band kopf", "Seitenkopf", "<band kind=\"pageHeader\" height=\"20\">\n</band>"},
    {"band fuss", "Seitenfuß", "<band kind=\"pageFooter\" height=\"8\">\n</band>"},
    {"band gruppe", "Gruppenkopf", "<band kind=\"groupHeader\" group=\"0\" height=\"8\">\n</band>"},
    {"text", "Festtext",
     "<component kind=\"label\" name=\"\" x=\"0\" y=\"0\" width=\"40\" "
     "height=\"5\"><text></text></component>"},
    {"feld", "Datenfeld",
     "<component kind=\"dataField\" name=\"\" pipeline=\"\" field=\"\" x=\"0\" y=\"0\" width=\"40\" "
     "height=\"5\"/>"},
    {"memo", "Mehrzeiliger Text",
     "<component kind=\"memo\" name=\"\" field=\"\" x=\"0\" y=\"0\" width=\"80\" height=\"10\" "
     "stretch=\"true\"/>"},
    {"linie", "Linie", "<component kind=\"line\" name=\"\" x=\"0\" y=\"0\" width=\"180\" height=\"0.5\"/>"},
    {"seite", "Seitenzahl",
     "<component kind=\"pageNumber\" name=\"\" x=\"160\" y=\"0\" width=\"20\" height=\"5\"/>"},
    {"unterbericht", "Unterbericht",
     "<component kind=\"subreport\" name=\"\" x=\"0\" y=\"0\" width=\"180\" height=\"10\">\n  <body "
     "pipeline=\"\">\n  </body>\n</component>"},
};

QString kategorieText(formula::TFuncCategory c)
{
    switch (c) {
    case formula::fct_Arithm:
        return QStringLiteral("Arithmetik");
    case formula::fct_Aggregate:
        return QStringLiteral("Aggregat");
    case formula::fct_ExpLog:
        return QStringLiteral("Exp/Log");
    case formula::fct_Logical:
        return QStringLiteral("Logik");
    case formula::fct_Date:
        return QStringLiteral("Datum");
    case formula::fct_Trigonom:
        return QStringLiteral("Trigonometrie");
    case formula::fct_DBFunc:
        return QStringLiteral("Datenbank");
    case formula::fct_String:
        return QStringLiteral("Text");
    case formula::fct_Convert:
        return QStringLiteral("Umwandlung");
    case formula::fct_File:
        return QStringLiteral("Datei");
    case formula::fct_System:
        return QStringLiteral("System");
    default:
        return QStringLiteral("Sonstige");
    }
}

// Draws the entries: names with their image, name and right-aligned kind; snippets with the
// description at the left and the name in bold at the right.
class EintragDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // An entry reads name|kind|image, with a declaration as an optional fourth part. An empty
        // third part marks a snippet: "linie|Linie|" draws "Linie" at the left and "linie" in bold
        // at the right. A declaration may itself contain bars, so its pieces are joined again
        // further down.
        const QStringList teile = index.data(Qt::DisplayRole).toString().split(QLatin1Char('|'));
        p->save();
        if (option.state & QStyle::State_Selected) {
            p->fillRect(option.rect, option.palette.highlight());
            p->setPen(option.palette.highlightedText().color());
        }
        QRect r = option.rect.adjusted(2, 0, -6, 0);
        const bool snippet = teile.value(2).isEmpty();
        if (snippet) {
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, teile.value(1));
            QFont f = p->font();
            f.setBold(true);
            p->setFont(f);
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, teile.value(0));
        } else {
            static const QColor farben[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                            QColor(0x8e, 0x24, 0xaa)};
            // The image numbers 1 to 3 pick the colours of pipeline, field and function. A part
            // that is no number gives 0 and is clamped to 1.
            const int bild = std::clamp(teile.value(2).toInt(), 1, 3) - 1;
            const int h = r.height() - 6;
            p->setBrush(farben[bild]);
            p->setPen(Qt::NoPen);
            p->drawRoundedRect(QRect(r.left(), r.top() + 3, h, h), 2, 2);
            p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                            : option.palette.text().color());
            // A function of the program shows its declaration in place of the bare name.
            const QString links = teile.size() > 3 ? teile.mid(3).join(QLatin1Char('|')) : teile.value(0);
            p->drawText(r.adjusted(h + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, links);
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, teile.value(1).trimmed());
        }
        p->restore();
    }
};

// Does no drawing of its own: it passes paint events to the editor, since the block geometry
// needed for the numbers is only open to a subclass of QPlainTextEdit.
class Gutter : public QWidget
{
public:
    explicit Gutter(TListerEditor *editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return QSize(m_editor->gutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintGutter(event); }

private:
    TListerEditor *m_editor;
};

bool darfVorlagenAendern()
{
    return MtnUser && MtnUser->Darf(RechteVorlagenAendern);
}

// Falls back to the top-level window of the active widget, so that a dialog opened without a
// parent still lies over the window in use; null when no window of the program is active.
QWidget *besitzer(QWidget *parent)
{
    if (parent)
        return parent;
    if (QWidget *w = QApplication::activeWindow())
        return w->window();
    return nullptr;
}

} // namespace

// Takes the filter as pairs of description and pattern: "Report-Dateien|*.rtm|Alle Dateien|*.*"
// becomes "Report-Dateien (*.rtm);;Alle Dateien (*)". A description left without a pattern at the
// end is dropped. Qt separates several patterns by blanks, not semicolons.
QString QtDateifilter(const QString &windowsFilter)
{
    const QStringList teile = windowsFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < teile.size(); i += 2) {
        QString muster = teile[i + 1];
        muster.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        muster.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(teile[i], muster);
    }
    return out.join(QStringLiteral(";;"));
}

// Builds the completion list in a fixed order: pipelines with image 1, fields with 2, functions
// with 3, snippets without an image. Without a pipeline module the first two groups are left out
// and the rest is still offered.
QStringList VervollstaendigungsEintraege(TdmPipelines *pipelines)
{
    QStringList out;
    if (pipelines) {
        pipelines->CreatePipelineList();
        QHash<int, QString> namen;
        for (const TPipelineNode &p : pipelines->Pipelines()) {
            namen.insert(p.ID, p.Name);
            out << QStringLiteral("%1|Pipeline|1").arg(p.Name);
        }
        // The kind of a field is its pipeline's name, found by ID through namen; the blank in
        // front of it is trimmed off when drawn. The two-argument arg() fills both places at once,
        // so a percent sign in a name is not taken for a placeholder.
        for (const TFieldNode &f : pipelines->Fields())
            out << QStringLiteral("%1| %2|2").arg(f.FieldName, namen.value(f.PipeID));
    }
    formula::TEPRegFuncs funcs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    QStringList funktionen;
    for (int i = 0; i < funcs.RegFuncs().Count(); ++i) {
        const formula::TFuncObj *f = funcs.RegFuncs().At(i);
        // Functions also found in the program's own table are skipped here, because the loop below
        // adds them with their declaration; otherwise they would be listed twice.
        if (f->FuncCategory == formula::fct_Internal || skript::FunktionSuchen(f->FuncName()))
            continue;
        funktionen << QStringLiteral("%1|%2|3").arg(f->FuncName(), kategorieText(f->FuncCategory));
    }
    // The program's own functions under their category, with the declaration they are called by.
    for (const skript::Funktion &f : skript::Funktionen())
        funktionen << QStringLiteral("%1|%2|3|%3")
                          .arg(QString::fromUtf8(f.name), skript::KategorieText(f.kategorie),
                               QString::fromUtf8(f.signatur));
    // By category, then name.
    std::sort(funktionen.begin(), funktionen.end(), [](const QString &a, const QString &b) {
        const QString ka = a.section(QLatin1Char('|'), 1, 1);
        const QString kb = b.section(QLatin1Char('|'), 1, 1);
        // Whole entries are compared, which begin with the name, so names decide within a
        // category. Category texts are compared with regard to case, names without.
        return ka != kb ? ka < kb : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    out << funktionen;
    for (const auto &s : Snippets)
        out << QStringLiteral("%1|%2|").arg(QString::fromUtf8(s.name), QString::fromUtf8(s.beschreibung));
    return out;
}

// An empty result tells the caller that the entry is no snippet, as for "Name|Pipeline|1";
// "text|Festtext|" has an empty third part and yields the label component.
QString Snippet(const QString &eintrag)
{
    const QStringList teile = eintrag.split(QLatin1Char('|'));
    if (teile.size() < 3 || !teile[2].isEmpty())
        return QString();
    for (const auto &s : Snippets) {
        if (teile[0] == QLatin1String(s.name))
            return QString::fromUtf8(s.text);
    }
    return QString();
}

// --- editor

TListerEditor::TListerEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    std::fill(std::begin(m_bookmarks), std::end(m_bookmarks), -1);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    setFont(f);
    m_gutter = new Gutter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
    // dy is non-zero when the text was scrolled: the gutter then moves by the same amount.
    // Otherwise only the changed strip is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    setViewportMargins(gutterWidth(), 0, 0, 0);

    m_completion = new QListWidget(this);
    // The popup has the keyboard while it is open. The editor therefore watches it through the
    // event filter to catch the accepting and closing keys.
    m_completion->setWindowFlags(Qt::Popup);
    m_completion->setObjectName(QStringLiteral("Vervollstaendigung"));
    m_completion->setItemDelegate(new EintragDelegate(m_completion));
    m_completion->setMinimumWidth(360);
    m_completion->installEventFilter(this);
    connect(m_completion, &QListWidget::itemActivated, this, [this] { acceptCompletion(); });
}

TListerEditor::~TListerEditor() = default;

int TListerEditor::gutterWidth() const
{
    const int ziffern = int(QString::number(std::max(1, blockCount())).size());
    return 20 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, ziffern) + 6;
}

void TListerEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    m_gutter->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
}

// Walks down from the first visible block until a line starts below the area to repaint. Tops and
// bottoms are viewport coordinates, each line starting where the one before ended. Block numbers
// count from 0, the drawn numbers from 1.
void TListerEditor::paintGutter(QPaintEvent *event)
{
    QPainter p(m_gutter);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int h = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(0, top, m_gutter->width() - 4, h, Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
            for (int n = 0; n < 10; ++n) {
                if (m_bookmarks[n] != block.blockNumber())
                    continue;
                const QRect mark(2, top + 1, h - 2, h - 2);
                p.setBrush(QColor(0x1e, 0x88, 0xe5));
                p.setPen(Qt::NoPen);
                p.drawEllipse(mark);
                p.setPen(Qt::white);
                QFont f = p.font();
                f.setPointSizeF(f.pointSizeF() * 0.75);
                p.setFont(f);
                p.drawText(mark, Qt::AlignCenter, QString::number(n));
                p.setFont(font());
            }
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

// line is a block number from 0, or -1 to clear the bookmark. Digits outside 0 to 9 are ignored,
// and a line beyond the text is caught later by gotoBookmark.
void TListerEditor::setBookmark(int number, int line)
{
    if (number < 0 || number > 9)
        return;
    m_bookmarks[number] = line;
    m_gutter->update();
}

int TListerEditor::bookmarkLine(int number) const
{
    return number >= 0 && number <= 9 ? m_bookmarks[number] : -1;
}

// A second call on the same line removes the bookmark; on another line it moves there, since each
// digit holds one line.
void TListerEditor::toggleBookmark(int number)
{
    const int line = textCursor().blockNumber();
    setBookmark(number, bookmarkLine(number) == line ? -1 : line);
}

bool TListerEditor::gotoBookmark(int number)
{
    const int line = bookmarkLine(number);
    const QTextBlock block = document()->findBlockByNumber(line);
    if (line < 0 || !block.isValid())
        return false;
    QTextCursor c(block);
    setTextCursor(c);
    centerCursor();
    return true;
}

// The match is tied to the end of the text before the caret: after "field=Na" it is "Na", after a
// blank it is empty. Umlauts are listed because the other ranges cover ASCII letters only.
// acceptCompletion replaces exactly as many characters as this returns.
QString TListerEditor::wordBeforeCaret() const
{
    QTextCursor c = textCursor();
    const QString zeile = c.block().text().left(c.positionInBlock());
    static const QRegularExpression wort(QStringLiteral("[A-Za-z0-9_ÄÖÜäöüß]*$"));
    return wort.match(zeile).captured(0);
}

// Offers the entries that begin with the word before the caret, without regard to case; an empty
// word offers the whole list. When nothing matches, the popup is not opened and the keyboard stays
// in the editor.
void TListerEditor::showCompletion()
{
    if (isReadOnly())
        return;
    const QString anfang = wordBeforeCaret();
    m_completion->clear();
    for (const QString &e : std::as_const(Eintraege)) {
        if (!anfang.isEmpty() && !e.startsWith(anfang, Qt::CaseInsensitive))
            continue;
        m_completion->addItem(e);
        if (e.count(QLatin1Char('|')) > 2)
            m_completion->item(m_completion->count() - 1)->setToolTip(e.section(QLatin1Char('|'), 3));
    }
    if (m_completion->count() == 0)
        return;
    m_completion->setCurrentRow(0);
    const QRect r = cursorRect();
    m_completion->move(viewport()->mapToGlobal(r.bottomLeft()) + QPoint(gutterWidth(), 0));
    m_completion->resize(std::clamp(m_completion->sizeHintForColumn(0) + 40, 360, 760), 220);
    m_completion->show();
    m_completion->setFocus();
}

// Selects the typed word leftwards and inserts over it, so "sch" with the entry
// "Schueler|Pipeline|1" becomes "Schueler". A snippet goes in with its whole text instead of its
// name. Without a current item the popup is just closed.
void TListerEditor::acceptCompletion()
{
    QListWidgetItem *item = m_completion->currentItem();
    m_completion->hide();
    setFocus();
    if (!item)
        return;
    const QString eintrag = item->text();
    const QString snippet = Snippet(eintrag);
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(wordBeforeCaret().size()));
    c.insertText(snippet.isEmpty() ? eintrag.section(QLatin1Char('|'), 0, 0) : snippet);
    setTextCursor(c);
}

// The accepting keys are swallowed here; passed on, Return could activate the item in the list as
// well and insert it a second time. Escape closes the popup without changing the text.
bool TListerEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_completion && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
            acceptCompletion();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            m_completion->hide();
            setFocus();
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

// Ctrl+Space opens the completion, Ctrl with a digit goes to a bookmark and Ctrl+Shift with a
// digit sets or clears it. Digits without Ctrl reach the editor as text. For shifted digits the
// scan codes 10 to 19 stand for the keys 1 to 9 and 0: 10 gives 1, 18 gives 9, and 19 gives 10 %
// 10 = 0.
void TListerEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if ((mods & Qt::ControlModifier) && key == Qt::Key_Space) {
        showCompletion();
        return;
    }
    // With Shift the digit keys send their shifted characters on most layouts: take the scan code.
    int ziffer = -1;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        ziffer = key - Qt::Key_0;
    else if ((mods & Qt::ShiftModifier) && event->nativeScanCode() >= 10 && event->nativeScanCode() <= 19)
        ziffer = (int(event->nativeScanCode()) - 9) % 10;
    if (ziffer >= 0 && (mods & Qt::ControlModifier)) {
        if (mods & Qt::ShiftModifier)
            toggleBookmark(ziffer);
        else
            gotoBookmark(ziffer);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- highlighting

TListerHighlighter::TListerHighlighter(QTextDocument *document, bool script)
    : QSyntaxHighlighter(document), m_script(script)
{
}

// Applies the rules in sequence, and a later rule overwrites the format of an earlier one. That is
// why values come after key words and comments last: a "for" inside quotes keeps the colour of the
// value, and a comment covers whatever it contains.
void TListerHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat tag, attribut, wert, kommentar, schluessel, zahl;
    tag.setForeground(QColor(0x1a, 0x23, 0x7e));
    tag.setFontWeight(QFont::Bold);
    attribut.setForeground(QColor(0x6a, 0x1b, 0x9a));
    wert.setForeground(QColor(0xb7, 0x1c, 0x1c));
    kommentar.setForeground(QColor(0x61, 0x61, 0x61));
    kommentar.setFontItalic(true);
    schluessel.setForeground(QColor(0x0d, 0x47, 0xa1));
    schluessel.setFontWeight(QFont::Bold);
    zahl.setForeground(QColor(0x00, 0x69, 0x5c));

    auto regel = [&](const QString &muster, const QTextCharFormat &format, int gruppe = 0) {
        const QRegularExpression re(muster, QRegularExpression::CaseInsensitiveOption);
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart(gruppe)), int(m.capturedLength(gruppe)), format);
        }
    };
    const QString schluesselwoerter = QStringLiteral(
        "\\b(begin|end|if|then|else|var|procedure|function|while|do|for|to|downto|repeat|until|and|or|not|"
        "div|mod|result|true|false|case|of|exit)\\b");
    if (m_script) {
        regel(schluesselwoerter, schluessel);
        regel(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"), zahl);
        regel(QStringLiteral("'[^']*'"), wert);
        regel(QStringLiteral("//.*$|\\{[^}]*\\}"), kommentar);
        return;
    }
    // Script text between the tags (event and global scripts) gets the script's key words.
    regel(QStringLiteral(">([^<]*)<|^([^<>]+)$"), QTextCharFormat());
    regel(schluesselwoerter, schluessel);
    regel(QStringLiteral("</?[A-Za-z_][\\w.-]*|/?>|<\\?xml|\\?>"), tag);
    regel(QStringLiteral("\\s([A-Za-z_][\\w.-]*)="), attribut, 1);
    regel(QStringLiteral("\"[^\"]*\""), wert);
    regel(QStringLiteral("&[a-z#0-9]+;"), zahl);
    // Comments over several lines: state 1 while inside one.
    setCurrentBlockState(0);
    // For the lines "a <!-- b" and "c --> d" the first is coloured from position 2 and ends in
    // state 1. The second starts at 0, finds the end at 2, colours the 5 characters up to and
    // including the arrow and searches on from there. Qt highlights the next line again when a
    // line's state changes, so an opened comment spreads downwards by itself.
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QStringLiteral("<!--")));
    while (start >= 0) {
        const int ende = int(text.indexOf(QStringLiteral("-->"), start));
        if (ende < 0) {
            setCurrentBlockState(1);
            setFormat(start, int(text.size()) - start, kommentar);
            break;
        }
        setFormat(start, ende + 3 - start, kommentar);
        start = int(text.indexOf(QStringLiteral("<!--"), ende + 3));
    }
}

// --- the window

TfrmLister::TfrmLister(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLister"));
    setWindowTitle(QStringLiteral("Reportquelltext"));
    auto *layout = new QVBoxLayout(this);
    auto *teiler = new QSplitter(this);
    Berichtsbaum = new QTreeWidget(teiler);
    Berichtsbaum->setObjectName(QStringLiteral("Berichtsbaum"));
    Berichtsbaum->setHeaderLabel(QStringLiteral("Berichtsbaum"));
    Berichtsbaum->hide();
    Editor = new TListerEditor(teiler);
    Editor->setReadOnly(true);
    teiler->addWidget(Berichtsbaum);
    teiler->addWidget(Editor);
    teiler->setStretchFactor(1, 1);
    teiler->setSizes({240, 620});
    layout->addWidget(teiler, 1);
    lblStatus = new QLabel(this);
    layout->addWidget(lblStatus);
    auto *knoepfe = new QHBoxLayout;
    btnSpeichern = new QPushButton(QStringLiteral("Speichern"), this);
    btnEnde = new QPushButton(QStringLiteral("Ende"), this);
    btnBearbeiten = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    btnVorschau = new QPushButton(QStringLiteral("Vorschau"), this);
    btnUnterbericht = new QPushButton(QStringLiteral("Unterbericht speichern als ..."), this);
    btnReferenz = new QPushButton(QStringLiteral("Funktionsreferenz"), this);
    knoepfe->addStretch(1);
    for (QPushButton *b : {btnBearbeiten, btnSpeichern, btnVorschau, btnUnterbericht, btnReferenz, btnEnde}) {
        b->setAutoDefault(false);
        knoepfe->addWidget(b);
    }
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);
    btnSpeichern->setEnabled(false);

    connect(btnBearbeiten, &QPushButton::clicked, this, &TfrmLister::BearbeitenUmschalten);
    connect(btnSpeichern, &QPushButton::clicked, this, [this] { Speichern(); });
    connect(btnEnde, &QPushButton::clicked, this, &QDialog::close);
    connect(btnVorschau, &QPushButton::clicked, this, &TfrmLister::Vorschau);
    connect(btnUnterbericht, &QPushButton::clicked, this, [this] { UnterberichtSpeichern(); });
    connect(btnReferenz, &QPushButton::clicked, this, &TfrmLister::FunktionsReferenzOeffnen);
    // Each change of the text restarts the 400 ms timer, so the tree is rebuilt once typing pauses
    // and not at every key.
    auto *baumTakt = new QTimer(this);
    baumTakt->setSingleShot(true);
    baumTakt->setInterval(400);
    connect(baumTakt, &QTimer::timeout, this, &TfrmLister::BerichtsbaumAktualisieren);
    connect(Editor, &QPlainTextEdit::textChanged, baumTakt, qOverload<>(&QTimer::start));
    connect(Berichtsbaum, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // Tree items store line numbers from 1, blocks count from 0. The text may have changed
        // since the tree was built, hence the check of the block.
        const QTextBlock b = Editor->document()->findBlockByNumber(item->data(0, Qt::UserRole).toInt() - 1);
        if (b.isValid()) {
            Editor->setTextCursor(QTextCursor(b));
            Editor->setFocus();
        }
    });
    connect(Editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = Editor->textCursor();
        lblStatus->setText(QStringLiteral("Zeile %1, Spalte %2%3")
                               .arg(c.blockNumber() + 1)
                               .arg(c.positionInBlock() + 1)
                               .arg(Editor->isReadOnly() ? QStringLiteral("   (nur lesen)") : QString()));
    });

    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The entries work on the position under the mouse, not on the editor's caret. exec()
        // returns after a choice or a dismissal, and the menu is then released through the event
        // loop.
        QMenu *menu = KontextMenueErzeugen(Editor->cursorForPosition(pos).position());
        menu->exec(Editor->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    });

    auto *suchen = new QAction(this);
    suchen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(suchen, &QAction::triggered, this, &TfrmLister::Suchen);
    addAction(suchen);
    auto *weiter = new QAction(this);
    weiter->setShortcut(QKeySequence(Qt::Key_F3));
    connect(weiter, &QAction::triggered, this, [this] { Weitersuchen(); });
    addAction(weiter);

    resize(860, 640);
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, PlatzSchluessel));
    const QByteArray geometry =
        settings->value(util::RegValueName(*settings, QStringLiteral("Geometry"))).toByteArray();
    settings->endGroup();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

TfrmLister::~TfrmLister() = default;

void TfrmLister::platzSpeichern()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, PlatzSchluessel));
    settings->setValue(util::RegValueName(*settings, QStringLiteral("Geometry")), saveGeometry());
    settings->endGroup();
}

// Shows the file as a template; false, after a message, when it is missing or cannot be read. The
// old highlighter is deleted before the new one is made, so that two do not format the same
// document, and the text counts as unmodified after loading.
bool TfrmLister::DateiLaden(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        listerFehler(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden!"));
        return false;
    }
    FArt = Vorlage;
    FFileName = path;
    DefaultSuffix = QStringLiteral("rtm");
    Filter = QtDateifilter(VorlagenFilter);
    setWindowTitle(QStringLiteral("Report-Quelltext von '%1'").arg(QFileInfo(path).fileName()));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        listerFehler(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, f.errorString()));
        return false;
    }
    QByteArray bytes = f.readAll();
    // A file written elsewhere may carry a binary header before the XML.
    bytes = bytes.mid(report::templateStreamOffset(bytes.left(report::kTemplateHeaderSize)));
    delete m_highlighter;
    m_highlighter = new TListerHighlighter(Editor->document(), false);
    Editor->setPlainText(QString::fromUtf8(bytes));
    Editor->document()->setModified(false);
    btnVorschau->setVisible(true);
    btnUnterbericht->setVisible(true);
    return true;
}

void TfrmLister::TextZeigen(const QString &text, const QString &dateiName)
{
    FArt = Vorlage;
    FFileName = dateiName;
    DefaultSuffix = QStringLiteral("rtm");
    Filter = QtDateifilter(VorlagenFilter);
    setWindowTitle(QStringLiteral("Report-Quelltext von '%1'").arg(QFileInfo(dateiName).fileName()));
    delete m_highlighter;
    m_highlighter = new TListerHighlighter(Editor->document(), false);
    Editor->setPlainText(text);
    // Not saved yet: closing asks.
    Editor->document()->setModified(true);
}

// The listing gets a name of its own next to the template: "Zeugnis.rtm" leads to "Zeugnis.rAP",
// and of "a.b.rtm" only the last suffix is replaced. Preview and subreport export need template
// XML and are hidden.
void TfrmLister::ListingZeigen(const QString &templatePath, const QStringList &zeilen)
{
    FArt = Listing;
    const QFileInfo fi(templatePath);
    FFileName = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".rAP"));
    DefaultSuffix = QStringLiteral("rAP");
    Filter = QtDateifilter(CodeFilter);
    setWindowTitle(QStringLiteral("RAP-Code von '%1'").arg(fi.fileName()));
    delete m_highlighter;
    m_highlighter = new TListerHighlighter(Editor->document(), true);
    Editor->setPlainText(zeilen.join(QLatin1Char('\n')));
    Editor->document()->setModified(false);
    btnVorschau->setVisible(false);
    btnUnterbericht->setVisible(false);
}

void TfrmLister::setBearbeitenErlaubt(bool on)
{
    m_bearbeitenErlaubt = on;
    btnBearbeiten->setVisible(on);
    if (!on) {
        Editor->setReadOnly(true);
        btnSpeichern->setEnabled(false);
    }
}

// Toggles between reading and editing; nothing happens without the right. The completion entries
// are fetched at the first switch to editing, and only for templates, because building them has
// the pipeline list created.
void TfrmLister::BearbeitenUmschalten()
{
    if (!m_bearbeitenErlaubt)
        return;
    Editor->setReadOnly(!Editor->isReadOnly());
    btnSpeichern->setEnabled(!Editor->isReadOnly());
    if (!Editor->isReadOnly() && Editor->Eintraege.isEmpty() && FArt == Vorlage)
        Editor->Eintraege = VervollstaendigungsEintraege(dmPipelines());
    Editor->setFocus();
    // The caret has not moved, but the status line shows the read-only note and is written by this
    // signal's handler.
    emit Editor->cursorPositionChanged();
}

// Template text going to a template file is checked while saving, and errors leave the file name
// and the modified mark untouched. Listings, and names that isTemplateFile() does not accept, are
// written as plain text without that check.
bool TfrmLister::schreiben(const QString &path)
{
    const QByteArray text = Editor->toPlainText().toUtf8();
    if (FArt == Vorlage && report::isTemplateFile(path)) {
        QList<TVorlagenFehler> fehler;
        if (!VorlagenTextSpeichern(path, text, BekanntePipelines(), &fehler)) {
            listerFehler(QStringLiteral("Die Vorlage wurde nicht gespeichert:\n") +
                         VorlagenFehlerText(fehler));
            if (!fehler.isEmpty() && fehler.first().Zeile > 0) {
                const QTextBlock b = Editor->document()->findBlockByNumber(fehler.first().Zeile - 1);
                QTextCursor c(b);
                // Zeile and Spalte count from 1. A block's length includes its line end, so for
                // "abc" it is 4 and the column is held between 0 and 3; a reported column 9 puts
                // the caret behind the c.
                c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                               std::clamp(fehler.first().Spalte - 1, 0, int(b.length()) - 1));
                Editor->setTextCursor(c);
            }
            return false;
        }
    } else {
        QString error;
        if (!TextSicherSpeichern(path, text, &error)) {
            listerFehler(error);
            return false;
        }
    }
    FFileName = path;
    Editor->document()->setModified(false);
    return true;
}

// Asks for the name every time, with the current one suggested. False also covers a cancelled
// dialog and a failed write, which schliessenErlaubt uses to keep the window open.
bool TfrmLister::Speichern()
{
    if (Editor->isReadOnly())
        return false;
    const QString ziel =
        ui::askSaveFileName(this, QStringLiteral("Speichern unter"), FFileName, Filter, DefaultSuffix);
    if (ziel.isEmpty())
        return false;
    return schreiben(ziel);
}

void TfrmLister::Suchen()
{
    QString text = m_suchText;
    if (!ui::askText(this, QStringLiteral("Suchen"), QStringLiteral("Suchen nach:"), text) || text.isEmpty())
        return;
    m_suchText = text;
    Weitersuchen();
}

// Searches from the caret to the end, then once more from the start, so a hit before the caret is
// found as well. When both fail, the caret is left at the start of the text.
bool TfrmLister::Weitersuchen()
{
    if (m_suchText.isEmpty())
        return false;
    if (Editor->find(m_suchText))
        return true;
    // From the top once more.
    QTextCursor c = Editor->textCursor();
    c.movePosition(QTextCursor::Start);
    Editor->setTextCursor(c);
    if (Editor->find(m_suchText))
        return true;
    listerFehler(QStringLiteral("\"%1\" wurde nicht gefunden.").arg(m_suchText));
    return false;
}

// Previews what the editor holds, saved or not. The text is checked first, then written to a
// temporary folder under its own file name, because the printer takes a path. The folder and the
// file are removed when this method ends.
void TfrmLister::Vorschau()
{
    const QByteArray text = Editor->toPlainText().toUtf8();
    const QList<TVorlagenFehler> fehler = VorlagenTextPruefen(text, BekanntePipelines());
    if (!fehler.isEmpty()) {
        listerFehler(QStringLiteral("Die Vorlage lässt sich nicht anzeigen:\n") + VorlagenFehlerText(fehler));
        return;
    }
    report::Template tpl;
    report::readTemplate(text, tpl);
    TRepOrtPrinter *printer = RepOrtPrinter();
    TdmReports *dm = dmReports();
    if (!printer || !dm) {
        listerFehler(QStringLiteral("Die Berichtsdaten sind nicht geladen."));
        return;
    }
    // The main pipeline decides which records the preview shows.
    const QString haupt = tpl.body.pipeline;
    if (haupt.compare(QLatin1String("Schueler"), Qt::CaseInsensitive) == 0) {
        dm->SetMainPipeline(mplSchueler);
        dm->AbfrageAufAuswahl();
    } else if (haupt.compare(QLatin1String("Erzieher"), Qt::CaseInsensitive) == 0) {
        dm->SetMainPipeline(mplErzieher);
        dm->AbfrageAufAuswahl();
    } else if (haupt.compare(QLatin1String("Klassen"), Qt::CaseInsensitive) == 0) {
        dm->SetMainPipeline(mplKlassen);
    }
    tpl.device = QStringLiteral("Screen");
    QTemporaryDir dir;
    const QString datei =
        dir.filePath(QFileInfo(FFileName).fileName().isEmpty() ? QStringLiteral("Vorschau.rtm")
                                                               : QFileInfo(FFileName).fileName());
    QString error;
    if (!dir.isValid() || !report::saveTemplateFile(datei, tpl, &error)) {
        listerFehler(error.isEmpty() ? QStringLiteral("Kein Platz für die Vorschau.") : error);
        return;
    }
    // A run without asking takes the device of the print options, which the last run chose: the
    // preview shows on screen and leaves that choice to the next run.
    TDruckOptionen &optionen = DruckOptionen();
    // optionen refers to the shared options, so a copy is needed to put them back. No return lies
    // between the change and the restoring.
    const TDruckOptionen vorher = optionen;
    optionen.AusgabeGeraet = QStringLiteral("Screen");
    optionen.InDokverw = false;
    optionen.InZeugnisDir = false;
    printer->PrintRepOrt(datei, 0, QStringLiteral("Screen"), false);
    optionen = vorher;
}

// Saves the subreport around the caret as a template of its own and leaves the editor's text as it
// is. It finds the element by text search, has an XML reader confirm that it is well formed and
// supply its name, and cuts out the body as it stands, so the formatting survives.
bool TfrmLister::UnterberichtSpeichern()
{
    const QString text = Editor->toPlainText();
    const int caret = Editor->textCursor().position();
    // The innermost subreport element around the caret.
    static const QRegularExpression start(QStringLiteral("<component\\b[^>]*\\bkind=\"subreport\"[^>]*>"));
    qsizetype von = -1;
    qsizetype bis = -1;
    // Starts come in text order, so among the elements that enclose the caret the last one found
    // is the innermost.
    for (auto it = start.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > caret)
            break;
        // Its end: the matching </component>, nested components counted.
        int tiefe = 0;
        static const QRegularExpression teil(QStringLiteral("<component\\b[^>]*?(/?)>|</component>"));
        qsizetype ende = -1;
        // Opening tags add one, closing tags take one, self-closed tags count nothing. A subreport
        // holding a self-closed line and a second subreport runs 1, 1, 2, 1, 0, and the element
        // ends where 0 is reached.
        for (auto t = teil.globalMatch(text, m.capturedStart()); t.hasNext();) {
            const auto tm = t.next();
            if (tm.captured(0).startsWith(QLatin1String("</"))) {
                if (--tiefe == 0) {
                    ende = tm.capturedEnd();
                    break;
                }
            } else if (tm.captured(1).isEmpty()) {
                ++tiefe;
            }
        }
        if (ende > caret) {
            von = m.capturedStart();
            bis = ende;
        }
    }
    if (von < 0) {
        listerFehler(QStringLiteral("Die Einfügemarke steht in keinem Unterbericht."));
        return false;
    }
    QXmlStreamReader xml(text.mid(von, bis - von));
    QString body;
    QString name;
    int tiefe = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (tiefe == 0)
                name = xml.attributes().value(QStringLiteral("name")).toString();
            ++tiefe;
        }
        if (xml.isEndElement())
            --tiefe;
    }
    const qsizetype bodyVon = text.indexOf(QStringLiteral("<body"), von);
    // Nested subreports have bodies too. The first opening and the last closing tag within the
    // element belong to the outer one.
    const qsizetype bodyBis = text.lastIndexOf(QStringLiteral("</body>"), bis);
    if (xml.hasError() || bodyVon < 0 || bodyBis < bodyVon || bodyBis > bis) {
        listerFehler(QStringLiteral("Der Unterbericht ist unvollständig."));
        return false;
    }
    body = text.mid(bodyVon, bodyBis + 7 - bodyVon);
    const QString eigenerName =
        (name.isEmpty() ? QStringLiteral("Unterbericht") : name) + QStringLiteral(".rtm");
    const QString ziel = ui::askSaveFileName(this, QStringLiteral("Unterbericht speichern als"),
                                             QFileInfo(FFileName).dir().filePath(eigenerName),
                                             QtDateifilter(VorlagenFilter), QStringLiteral("rtm"));
    if (ziel.isEmpty())
        return false;
    // The two-argument arg() replaces both places in one pass, so a "%1" or "%2" inside the body
    // stays as it is.
    const QString vorlage =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<template version=\"1\" fileName=\"%1\" device=\"Screen\">\n  %2\n"
                       "</template>\n")
            .arg(QFileInfo(ziel).fileName().toHtmlEscaped(), body);
    QList<TVorlagenFehler> fehler;
    if (!VorlagenTextSpeichern(ziel, vorlage.toUtf8(), BekanntePipelines(), &fehler)) {
        listerFehler(QStringLiteral("Der Unterbericht wurde nicht gespeichert:\n") +
                     VorlagenFehlerText(fehler));
        return false;
    }
    return true;
}

// Read-only text closes without a question even when marked as modified. After Yes the window
// closes only if saving succeeded; No drops the changes, Cancel stays.
bool TfrmLister::schliessenErlaubt()
{
    if (!Editor->document()->isModified() || Editor->isReadOnly())
        return true;
    const int antwort = util::MessageDialog(QStringLiteral("Der Text wurde verändert. Jetzt speichern?"),
                                            util::mtConfirmation, util::mbYesNo | util::mbCancel);
    if (antwort == util::mrCancel)
        return false;
    if (antwort == util::mrYes)
        return Speichern();
    return true;
}

// The question comes before the event is accepted, and ignoring the event keeps the window open.
// The window's size and place are stored only for a close that goes through.
void TfrmLister::closeEvent(QCloseEvent *event)
{
    if (!schliessenErlaubt()) {
        event->ignore();
        return;
    }
    platzSpeichern();
    event->accept();
    // QDialog's own handler would call reject() and ask a second time.
    QDialog::reject();
}

void TfrmLister::reject()
{
    if (!schliessenErlaubt())
        return;
    platzSpeichern();
    QDialog::reject();
}

void TfrmLister::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    BerichtsbaumAktualisieren();
    Editor->setFocus();
}

// Takes the address from the user's settings, or the built-in one when none is stored. Only https
// is accepted; another scheme gives an invalid QUrl, on which the caller does nothing.
QUrl FunktionsReferenzAdresse()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, QStringLiteral("Software\\Tessil3000\\Reporting_Neu")));
    const QString wert =
        settings->value(util::RegValueName(*settings, QStringLiteral("ReferenzAdresse"))).toString().trimmed();
    settings->endGroup();
    const QUrl url(wert.isEmpty() ? QStringLiteral("https://tessil.kelv.de/hilfe/reportfunktionen") : wert);
    return url.scheme() == QLatin1String("https") ? url : QUrl();
}

void TfrmLister::FunktionsReferenzOeffnen()
{
    const QUrl url = FunktionsReferenzAdresse();
    if (!url.isValid())
        return;
    if (ExplorerHooks().dateiOeffnen)
        ExplorerHooks().dateiOeffnen(url.toString());
    else
        QDesktopServices::openUrl(url);
}

namespace {
// A static inside the function exists from its first use, so entries can be registered from static
// initialisers whatever the order in which files are initialised.
QList<std::pair<QString, TListerKontextEintraege>> &kontextEintraege()
{
    static QList<std::pair<QString, TListerKontextEintraege>> liste;
    return liste;
}
} // namespace

// Removing first makes a name unique: registering it again replaces the old entries and moves them
// to the end of the menu.
void ListerKontextEintraegeRegistrieren(const QString &name, TListerKontextEintraege eintraege)
{
    ListerKontextEintraegeEntfernen(name);
    kontextEintraege().append({name, std::move(eintraege)});
}

void ListerKontextEintraegeEntfernen(const QString &name)
{
    kontextEintraege().removeIf([&name](const auto &e) { return e.first == name; });
}

// The caller has to delete the menu. caret is a position in the document and is passed to each
// registered function, which may add entries for a template; listings keep the standard menu.
QMenu *TfrmLister::KontextMenueErzeugen(int caret)
{
    QMenu *menu = Editor->createStandardContextMenu();
    // The flags are handed over because setParent() without them would clear the popup flag and
    // turn the menu into an embedded child.
    menu->setParent(this, menu->windowFlags());
    if (FArt == Vorlage) {
        for (const auto &[name, eintraege] : std::as_const(kontextEintraege()))
            eintraege(*menu, *this, caret);
    }
    return menu;
}

// Lists the elements in document order with their depth. In the skeleton of VorlagenGeruest the
// root gives nothing, page and body get depth 0, the first band "band (pageHeader)" depth 1 and
// its label "Titel (label)" depth 2. On broken XML, as while typing, the reader stops and the part
// read so far is returned; 5000 entries are the limit.
QList<GliederungsEintrag> VorlagenGliederung(const QString &xml)
{
    QList<GliederungsEintrag> out;
    QXmlStreamReader r(xml);
    int tiefe = -1; // the root element is the tree itself
    int inhalt = 0;  // inside a content element
    QString band;    // kind of the last band
    while (!r.atEnd() && out.size() < 5000) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++tiefe;
            // Everything inside a text element is content and not structure. The depth has been
            // raised before the skip, so that the matching end tag brings both counters back.
            if (inhalt > 0 || r.name() == QLatin1String("text")) {
                ++inhalt;
                continue;
            }
            if (tiefe == 0)
                continue;
            const QXmlStreamAttributes a = r.attributes();
            // a named element by its name (the tree stays narrow), else by its element name
            const QString art = a.value(QLatin1String("kind")).toString();
            const QString name = a.value(QLatin1String("name")).toString();
            if (r.name() == QLatin1String("band"))
                band = art;
            QString text = name.isEmpty() ? r.name().toString() : name;
            if (art == report::TmyDynamicLoadingSubRepOrt::kindName())
                // its caption, as the kind of band and the file make it
                text += QStringLiteral(" (%1)").arg(report::TmyDynamicLoadingSubRepOrt::caption(
                    report::subreportTypeOf(BandArtAusXml(band)), a.value(QLatin1String("fileName")).toString()));
            else if (!art.isEmpty())
                text += QStringLiteral(" (%1)").arg(art);
            out.append({text, int(r.lineNumber()), tiefe - 1});
        } else if (t == QXmlStreamReader::EndElement) {
            --tiefe;
            if (inhalt > 0)
                --inhalt;
        }
    }
    return out;
}

void TfrmLister::BerichtsbaumAktualisieren()
{
    const bool zeigen = FArt == Vorlage && ReportLaufOptionen().BerichtsbaumAnzeigen;
    Berichtsbaum->setVisible(zeigen);
    if (!zeigen)
        return;
    Berichtsbaum->clear();
    QList<QTreeWidgetItem *> eltern;
    for (const GliederungsEintrag &e : VorlagenGliederung(Editor->toPlainText())) {
        // eltern holds the path down to the last item. For the depths 0, 1, 2, 1 the path has
        // three items before the last entry and is cut to one, so the entry hangs below the item
        // of depth 0.
        while (eltern.size() > e.tiefe)
            eltern.removeLast();
        auto *item = eltern.isEmpty() ? new QTreeWidgetItem(Berichtsbaum) : new QTreeWidgetItem(eltern.last());
        item->setText(0, e.text);
        item->setData(0, Qt::UserRole, e.zeile);
        eltern.append(item);
    }
    Berichtsbaum->expandAll();
}

// --- entry functions

void QuelltextZeigen(QWidget *parent, const QString &datei, bool bearbeiten)
{
    TfrmLister dlg(besitzer(parent));
    if (!dlg.DateiLaden(datei))
        return;
    // Templates are changed only with the right to change them (checked here, not just at the button).
    const bool darf = darfVorlagenAendern();
    // Has to come before the switch to editing, which does nothing without the right. A new window
    // starts read-only, so one toggle makes it editable.
    dlg.setBearbeitenErlaubt(darf);
    if (bearbeiten && darf)
        dlg.BearbeitenUmschalten();
    ui::execModal(&dlg);
}

// The sizes fit together: 210 wide less margins of 20 and 10 leaves 180, the width of the title.
// The file name is escaped because it stands in an XML attribute.
QString VorlagenGeruest(const QString &dateiName)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<template version=\"1\" fileName=\"%1\" device=\"Screen\">\n"
               "  <page width=\"210\" height=\"297\" left=\"20\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
               "  <body pipeline=\"Schueler\">\n"
               "    <band kind=\"pageHeader\" height=\"12\">\n"
               "      <component kind=\"label\" name=\"Titel\" x=\"0\" y=\"0\" width=\"180\" height=\"8\" "
               "fontSize=\"14\" bold=\"true\"><text>Neuer Report</text></component>\n"
               "    </band>\n"
               "    <band kind=\"detail\" height=\"6\">\n"
               "      <component kind=\"dataField\" name=\"Name\" field=\"Name\" x=\"0\" y=\"0.5\" "
               "width=\"60\" "
               "height=\"5\"/>\n"
               "      <component kind=\"dataField\" name=\"Vorname\" field=\"Vorname\" x=\"60\" y=\"0.5\" "
               "width=\"60\" height=\"5\"/>\n"
               "    </band>\n"
               "  </body>\n"
               "</template>\n")
        .arg(QFileInfo(dateiName).fileName().toHtmlEscaped());
}

// The text is marked as modified and the editor switched to editing; both are needed for the
// question on closing, which read-only text skips.
void NeuenQuelltextZeigen(QWidget *parent, const QString &text, const QString &dateiName)
{
    if (!darfVorlagenAendern()) {
        listerFehler(QStringLiteral("Sie haben nicht das Recht, Vorlagen zu ändern."));
        return;
    }
    TfrmLister dlg(besitzer(parent));
    dlg.TextZeigen(text, dateiName);
    dlg.BearbeitenUmschalten();
    ui::execModal(&dlg);
}

void CodeZeigen(QWidget *parent, const QString &templatePath, const QStringList &zeilen)
{
    TfrmLister dlg(besitzer(parent));
    dlg.ListingZeigen(templatePath, zeilen);
    ui::execModal(&dlg);
}

// Shows the code of a template without opening its XML. The more detailed text is preferred when
// loading fails, and a template without code gives a notice instead of an empty window.
void RapCodeZeigen(QWidget *parent, const QString &templatePath)
{
    report::Template tpl;
    QString error;
    QString detail;
    if (!report::loadTemplateFile(templatePath, tpl, &error, &detail)) {
        listerFehler(QStringLiteral("Fehler beim holen des Code-Modules: ") +
                     (detail.isEmpty() ? error : detail));
        return;
    }
    const QStringList zeilen = SkriptListe(tpl, QFileInfo(templatePath).completeBaseName());
    if (zeilen.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keinen RAP-Code im Report gefunden."), util::mtInformation,
                            util::mbOK);
        return;
    }
    CodeZeigen(parent, templatePath, zeilen);
}

} // namespace reports
