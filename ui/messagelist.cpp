/*
 * Builds a window that shows text lines in a read-only memo and can save and print them. The
 * memo's text is the only store of the lines: setLines and setFilename fill it, lines() splits it
 * again, and both saving and printing read through lines(). FFilename, set by setFilename and by a
 * successful save, supplies the start name and file type of the next save. Questions to the user
 * go through the ui::ask functions, so an installed answerer can reply instead of a dialog.
 */
#include "ui/messagelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextStream>
#include <QVBoxLayout>

#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {
// A size of 0 leaves the system font's own; if both are given, the pixel size wins because it is
// set last. The memo asks for pixels, printing for points, which keep their physical size at any
// printer resolution.
QFont fixedFont(int pointSize = 0, int pixelSize = 0)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}
} // namespace

TFrm_MessageList::TFrm_MessageList(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm_MessageList"));
    setWindowTitle(QStringLiteral("Fehlerliste"));
    QFont f = QApplication::font();
    f.setPixelSize(11);
    setFont(f);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(36);
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(5, 4, 5, 4);
    btnClose = new QPushButton(QStringLiteral("Schließen"), panel);
    btnSave = new QPushButton(QStringLiteral("Speichern"), panel);
    btnPrint = new QPushButton(QStringLiteral("Drucken"), panel);
    chbxZeilenumbruch = new QCheckBox(QStringLiteral("Zeilenumbruch"), panel);
    for (QPushButton *b : {btnClose, btnSave, btnPrint}) {
        // In a QDialog push buttons are auto-default, so Return would otherwise press one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addSpacing(15);
    bar->addWidget(chbxZeilenumbruch);
    bar->addStretch(1);
    outer->addWidget(panel);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFont(fixedFont(0, 11));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(Memo, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    // Ends with 1, the value of QDialog::Accepted, while Escape ends with 0.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnSave, &QPushButton::clicked, this, &TFrm_MessageList::btnSaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrm_MessageList::btnPrintClick);
    connect(chbxZeilenumbruch, &QCheckBox::toggled, this, &TFrm_MessageList::chbxZeilenumbruchClick);
    resize(688, 446);
}

TFrm_MessageList::~TFrm_MessageList() = default;

void TFrm_MessageList::setLines(const QStringList &lines)
{
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TFrm_MessageList::lines() const
{
    const QString text = Memo->toPlainText();
    // Splitting an empty text would give one empty line, so that case is caught and an empty memo
    // yields no lines. A text ending in a line break gives an empty last entry: "a\nb\n" splits
    // into three.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TFrm_MessageList::setFilename(const QString &fileName)
{
    // Remembered before the file is opened, so the name stays even when loading fails; the memo
    // then keeps its former text.
    FFilename = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    Memo->setPlainText(in.readAll());
    return true;
}

void TFrm_MessageList::btnSaveClick()
{
    QString filter = QStringLiteral("Text-Dateien (*.txt);;Alle Dateien (*.*)");
    QString suffix = QStringLiteral("txt");
    // The file type follows the current file: "import.log" gives the filter "*.log (*.log)" and
    // the suffix "log". Without a name or an extension, the text file defaults above hold.
    if (!FFilename.isEmpty()) {
        const QString ext = QFileInfo(FFilename).suffix();
        if (!ext.isEmpty()) {
            filter = QStringLiteral("*.%1 (*.%1)").arg(ext);
            suffix = ext;
        }
    }
    const QString name = ui::askSaveFileName(this, QStringLiteral("Speichern"), FFilename, filter, suffix);
    if (name.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // existing file survives a failed write.
    QSaveFile file(name);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        QTextStream out(&file);
        const QStringList all = lines();
        for (const QString &line : all)
            out << line << '\n';
        // The stream keeps its own buffer; without the flush, its last part would be missing when
        // commit() closes the file. commit() also reports earlier write errors.
        out.flush();
        ok = file.commit();
    }
    if (!ok) {
        ui::ErrorMessageBox(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(name));
        return;
    }
    // Only after success, so that the next save starts from a file that was really written.
    FFilename = name;
}

void TFrm_MessageList::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ui::askPrint(this, &printer))
        return;
    printLines(&printer);
}

void TFrm_MessageList::chbxZeilenumbruchClick()
{
    // Wrapped lines never exceed the width, so the horizontal bar has nothing to scroll and is
    // hidden.
    if (chbxZeilenumbruch->isChecked()) {
        Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

// Returns 0 when painting cannot start on the printer. An empty list still gives one page with its
// heading, thus 1.
int TFrm_MessageList::printLines(QPrinter *printer) const
{
    printer->setDocName(QStringLiteral("Tessil3"));
    QPainter p;
    if (!p.begin(printer))
        return 0;
    p.setFont(fixedFont(10));
    // Measured for the printer, whose resolution differs from the screen's; screen metrics would
    // give line heights far too small.
    const QFontMetrics fm(p.font(), printer);
    const int lineHeight = fm.height();
    // In the printer's default mode, painting starts at the corner of the printable area, so just
    // the width and height of this rectangle are used.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    int pageNo = 1;
    // Takes pageNo by reference, so each call prints the number current at that moment.
    auto header = [&] {
        p.drawText(QRect(0, 0, pageWidth, lineHeight), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Seite %1").arg(pageNo));
    };
    header();
    // The heading fills the first line height, and two more stay blank below it.
    int y = 3 * lineHeight;
    const int left = pageWidth / 12;
    for (const QString &line : lines()) {
        // The break comes only when another line has to be placed, so no blank page follows the
        // last line. With a line height of 100 and a page height of 1000, lines stand at 300 to
        // 900: seven per page, and the eighth opens page 2.
        if (y + lineHeight > pageHeight) {
            printer->newPage();
            ++pageNo;
            header();
            y = 3 * lineHeight;
        }
        // drawText takes the baseline here, hence the ascent added to the line's top.
        p.drawText(left, y + fm.ascent(), line);
        y += lineHeight;
    }
    p.end();
    return pageNo;
}
