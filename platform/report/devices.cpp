/*
 * Sends a rendered document to a preview, a printer, a PDF file or PNG files. A request names a
 * device, which is looked up in a table that starts with these four and can be extended or changed
 * by registration. The printer, PDF and PNG paths draw each page through the same playback routine
 * and differ in the paint target, its resolution and how the result is stored. For several PDF
 * files there is a batch path that renders once and splits the result, with rendering file by file
 * as the fallback.
 */
#include "platform/report/devices.h"

#include <QBuffer>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cctype>

#include "platform/report/pdfsplit.h"
#include "platform/report/playback.h"

namespace report {

namespace {

// Margins are zero so that page coordinates start at the paper's edge. A page without a valid size
// counts as A4. A page of 297 x 210 mm becomes the size 210 x 297 with landscape orientation;
// passing the wide size together with landscape would describe the turn twice.
QPageLayout layoutFor(const RenderedPage &page)
{
    const QSizeF mm = page.sizeMm.isValid() ? page.sizeMm : QSizeF(210, 297);
    const QPageLayout::Orientation orientation =
        mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The page size is given portrait; the orientation turns it.
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// A PDF string stands in parentheses, so parentheses and backslashes in the text need a backslash
// before them: A(b) becomes (A\(b\)).
QByteArray pdfLiteral(const QString &text)
{
    QByteArray out = "(";
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

// QPdfWriter of our Qt has no author setter: the entry goes into the info dictionary, and the
// cross-reference offsets behind it move by the inserted length.
bool addPdfAuthor(QByteArray &pdf, const QString &author)
{
    // The way to the info dictionary leads from the last trailer over its /Info reference to the
    // object number, then to that object's opening <<. Each failed step returns false with pdf
    // untouched, since it is assigned only at the very end.
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    const qsizetype infoKey = trailer < 0 ? -1 : pdf.indexOf("/Info", trailer);
    if (infoKey < 0)
        return false;
    qsizetype p = infoKey + 5;
    while (p < pdf.size() && pdf.at(p) == ' ')
        ++p;
    qsizetype numEnd = p;
    while (numEnd < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf.at(numEnd))))
        ++numEnd;
    const QByteArray objNo = pdf.mid(p, numEnd - p);
    if (objNo.isEmpty())
        return false;
    // The leading line break keeps a search for object 2 from matching inside "12 0 obj".
    qsizetype obj = pdf.indexOf("\n" + objNo + " 0 obj");
    if (obj < 0)
        return false;
    const qsizetype dict = pdf.indexOf("<<", obj);
    if (dict < 0 || dict > trailer)
        return false;
    const qsizetype insertAt = dict + 2;
    const QByteArray entry = "\n/Author " + pdfLiteral(author);
    const qsizetype delta = entry.size();

    // The line break before xref keeps the search from matching inside "startxref".
    const qsizetype xref = pdf.lastIndexOf("\nxref");
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // The code below relies on this order: insertion point, cross-reference table, startxref. Only
    // then does the table itself move by delta as well.
    if (xref < insertAt || startxref < xref)
        return false;
    // Entries "oooooooooo ggggg n \n" keep their width, so only their digits change.
    QList<QByteArray> lines = pdf.mid(xref + 1, trailer - xref - 1).split('\n');
    for (QByteArray &line : lines) {
        // Without its line break an entry has the offset in columns 0 to 9 and the type in column
        // 17. Subsection headers and free entries fail this test and stay as they are.
        if (line.size() >= 18 && (line.at(17) == 'n') && line.at(10) == ' ') {
            bool ok = false;
            const qlonglong offset = line.left(10).toLongLong(&ok);
            if (!ok)
                return false;
            // Only objects behind the insertion move. With insertAt 1000 and delta 20, offset 1500
            // becomes 0000001520 while 900 stays. The info object itself starts before the
            // insertion and keeps its offset.
            if (offset >= insertAt)
                line.replace(0, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
        }
    }
    QByteArray tail = pdf.mid(startxref);
    // 9 is the length of "startxref"; the number after it is the byte offset of the table.
    qsizetype s = 9;
    while (s < tail.size() && std::isspace(static_cast<unsigned char>(tail.at(s))))
        ++s;
    qsizetype e = s;
    while (e < tail.size() && std::isdigit(static_cast<unsigned char>(tail.at(e))))
        ++e;
    bool ok = false;
    const qlonglong xrefOffset = tail.mid(s, e - s).toLongLong(&ok);
    if (!ok)
        return false;
    // This number has no fixed width, so it may gain a digit; nothing behind it is addressed by
    // offset.
    tail.replace(s, e - s, QByteArray::number(xrefOffset + delta));

    // The head is cut before the table, and insertAt lies inside it, so the position found in the
    // old bytes still holds here.
    QByteArray out = pdf.left(xref + 1);
    out.insert(insertAt, entry);
    out += lines.join('\n');
    out += pdf.mid(trailer, startxref - trailer);
    out += tail;
    pdf = out;
    return true;
}

// QSaveFile writes to a temporary file and puts it in place only on commit. A failed open, a short
// write or a failed commit leaves an existing target as it was.
bool saveAtomically(const QString &filePath, const QByteArray &data, QString *error)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(filePath), file.errorString());
        return false;
    }
    return true;
}

struct DeviceEntry
{
    QString name;
    OutputFunction output;
};

// The built-in devices are entered on first use, before any registration can reach the table. A
// registration under one of their names replaces the built-in output.
QList<DeviceEntry> &deviceTable()
{
    static QList<DeviceEntry> table = [] {
        QList<DeviceEntry> t;
        t.append({QStringLiteral("Screen"),
                  [](const RenderedDocument &doc, const OutputContext &ctx, QString *error) {
                      if (!ctx.showPreview) {
                          if (error)
                              *error = QStringLiteral("Keine Vorschau verfügbar.");
                          return false;
                      }
                      ctx.showPreview(doc);
                      return true;
                  }});
        t.append(
            {QStringLiteral("Printer"),
             [](const RenderedDocument &doc, const OutputContext &ctx, QString *error) {
                 QPrinter printer(QPrinter::HighResolution);
                 if (!ctx.printerName.isEmpty()) {
                     if (!availablePrinters().contains(ctx.printerName)) {
                         if (error)
                             *error =
                                 QStringLiteral("Der Drucker %1 ist nicht vorhanden.").arg(ctx.printerName);
                         return false;
                     }
                     printer.setPrinterName(ctx.printerName);
                 }
                 printer.setDocName(doc.title);
                 printer.setCopyCount(qMax(1, ctx.copies));
                 // A bound of 0 or less means open: 4 and 0 in a document of ten pages print 4 to
                 // 10, 0 and 3 print 1 to 3. With both open no range is set.
                 if (ctx.fromPage > 0 || ctx.toPage > 0) {
                     printer.setPrintRange(QPrinter::PageRange);
                     printer.setFromTo(qMax(1, ctx.fromPage), ctx.toPage > 0 ? ctx.toPage : doc.pageCount());
                 }
                 // Asked after the settings are made, so the callback receives them on the printer
                 // and can change them; printDocument reads range and copies back from the
                 // printer.
                 if (ctx.askPrint && !ctx.askPrint(&printer))
                     return true; // the user cancelled: nothing printed, nothing failed
                 return printDocument(doc, printer, error);
             }});
        t.append({QStringLiteral("PDF"), [](const RenderedDocument &doc, const OutputContext &ctx,
                                            QString *error) { return writePdf(doc, ctx.fileName, error); }});
        t.append({QStringLiteral("PNG"),
                  [](const RenderedDocument &doc, const OutputContext &ctx, QString *error) {
                      // writePngPages reports failure only through its text, so a local string is
                      // needed to detect one even when the caller passes no error pointer.
                      QString err;
                      writePngPages(doc, ctx.fileName, ctx.pngDpi, &err);
                      if (error)
                          *error = err;
                      return err.isEmpty();
                  }});
        return t;
    }();
    return table;
}

// The pointer leads into the table and holds only until the table is changed.
const DeviceEntry *findDevice(const QString &name)
{
    for (const DeviceEntry &d : deviceTable())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

} // namespace

QImage pageImage(const RenderedPage &page, double dpi)
{
    const QSizeF mm = page.sizeMm.isValid() ? page.sizeMm : QSizeF(210, 297);
    // Millimetres to pixels over 25.4 mm per inch: A4 at 300 dpi gives 2480 x 3508. The metadata
    // below holds dots per metre, here 11811.
    QImage img(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage has undefined content, so the paper colour must be filled in before drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    playPage(p, page, dpi);
    return img;
}

namespace {

// Renders the document in memory. An empty result means failure, with the reason in *error. A
// missing author entry does not count as failure: the PDF is then returned without it.
QByteArray pdfData(const RenderedDocument &doc, QString *error, bool withAuthor = true)
{
    QByteArray data;
    {
        // The inner block ends the writer and the buffer before data is patched below.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(doc.title);
        writer.setCreator(QString::fromLatin1(kPdfAuthor));
        writer.setResolution(1200);
        // The first page exists as soon as the painter begins, so its layout must be set before
        // that. Later layouts are set before newPage, which applies them.
        if (!doc.isEmpty())
            writer.setPageLayout(layoutFor(doc.pages.constFirst()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("Die PDF-Ausgabe konnte nicht begonnen werden.");
            return {};
        }
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(doc.pages.at(i)));
                writer.newPage();
            }
            playPage(painter, doc.pages.at(i), writer.resolution());
        }
        painter.end();
    }
    if (withAuthor)
        addPdfAuthor(data, QString::fromLatin1(kPdfAuthor));
    return data;
}

} // namespace

bool writePdf(const RenderedDocument &doc, const QString &filePath, QString *error)
{
    if (filePath.isEmpty()) {
        if (error)
            *error = QStringLiteral("Kein Dateiname für die PDF-Ausgabe angegeben.");
        return false;
    }
    // Rendering is complete before the target is touched, so a failed rendering leaves an existing
    // file alone.
    const QByteArray data = pdfData(doc, error);
    if (data.isEmpty())
        return false;
    return saveAtomically(filePath, data, error);
}

bool writePdfFiles(const QList<PdfFile> &files, QString *error)
{
    // Checked for all files up front, so an empty path in the list stops the run before the first
    // file is written.
    for (const PdfFile &f : files) {
        if (f.path.isEmpty()) {
            if (error)
                *error = QStringLiteral("Kein Dateiname für die PDF-Ausgabe angegeben.");
            return false;
        }
    }
    // All files as one PDF, cut apart afterwards: the fonts are subset and embedded once for the
    // run instead of once per file, which is most of a short letter's cost.
    QList<QByteArray> data;
    // Cutting apart pays only for two or more files, and each needs at least one page to form a
    // part. One document without pages sends the whole list to single rendering.
    bool allHavePages = files.size() > 1;
    for (const PdfFile &f : files)
        allHavePages = allHavePages && !f.document->isEmpty();
    if (allHavePages) {
        RenderedDocument all;
        QList<PdfPart> parts;
        for (const PdfFile &f : files) {
            all.pages += f.document->pages;
            // The parts follow the order of the files and of the joined pages: documents of 2 and
            // 3 pages give one PDF of 5 pages, cut after page 2.
            parts.append({f.document->pageCount(), f.document->title, {}});
        }
        QString e;
        // Left without an author here because splitPdf is given the author for the parts.
        const QByteArray whole = pdfData(all, &e, false);
        if (!whole.isEmpty() &&
            splitPdf(whole, parts, QString::fromLatin1(kPdfAuthor), QString::fromLatin1(kPdfAuthor))) {
            for (const PdfPart &p : std::as_const(parts))
                data.append(p.data);
        }
    }
    for (int i = 0; i < files.size(); ++i) {
        const PdfFile &f = files.at(i);
        QString e;
        // data is either empty or holds one entry per file. When joining was not possible or
        // failed, each file is rendered alone here; the error text of the joined attempt is
        // dropped.
        const QByteArray bytes = i < data.size() ? data.at(i) : pdfData(*f.document, &e);
        bool ok = !bytes.isEmpty();
        if (ok) {
            // short-lived mail attachments: renamed into place, not synced to the disk
            const QString tmp = f.path + QStringLiteral(".part");
            QFile out(tmp);
            ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
            out.close();
            QFile::remove(f.path);
            ok = ok && QFile::rename(tmp, f.path);
            if (!ok) {
                QFile::remove(tmp);
                e = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(f.path));
            }
        }
        if (!ok) {
            if (error)
                *error = e;
            // Stops at the first failure; files written before it remain.
            return false;
        }
    }
    return true;
}

// Returns the files actually written, so after a failure the list holds the pages saved before it.
// A document without pages gives an empty list and no error.
QStringList writePngPages(const RenderedDocument &doc, const QString &filePath, int dpi, QString *error)
{
    QStringList written;
    if (filePath.isEmpty()) {
        if (error)
            *error = QStringLiteral("Kein Dateiname für die Bildausgabe angegeben.");
        return written;
    }
    QString base = filePath;
    // The extension is taken off so the page number can go before it: brief.PNG with two pages
    // gives brief_1.png and brief_2.png, with one page brief.png.
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QString name = doc.pageCount() == 1
                                 ? base + QLatin1String(".png")
                                 : QStringLiteral("%1_%2.png").arg(base, QString::number(i + 1));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory first, so a page that cannot be encoded leaves no file.
        if (!pageImage(doc.pages.at(i), dpi).save(&buffer, "PNG")) {
            if (error)
                *error = QStringLiteral("Die Seite %1 konnte nicht als Bild gespeichert werden.").arg(i + 1);
            return written;
        }
        if (!saveAtomically(name, data, error))
            return written;
        written.append(name);
    }
    return written;
}

bool printDocument(const RenderedDocument &doc, QPrinter &printer, QString *error)
{
    if (doc.isEmpty())
        return true;
    int from = 1;
    int to = doc.pageCount();
    // In any other range mode the whole document is printed. The end is limited to the last page:
    // 3 to 9 of five pages prints 3 to 5.
    if (printer.printRange() == QPrinter::PageRange) {
        from = qMax(1, printer.fromPage());
        to = printer.toPage() > 0 ? qMin(printer.toPage(), doc.pageCount()) : doc.pageCount();
    }
    // Also guards the page access below: 7 to 9 of five pages gives 7 to 5 and ends here instead
    // of reading past the list.
    if (from > to) {
        if (error)
            *error = QStringLiteral("Der Seitenbereich %1 bis %2 enthält keine Seite.").arg(from).arg(to);
        return false;
    }
    // Only native output needs a real printer; a QPrinter that writes to a PDF file does not.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
        if (error)
            *error = QStringLiteral("Es ist kein Drucker eingerichtet.");
        return false;
    }
    // Drivers that cannot copy get the copies from us, each one whole.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    // Puts the origin at the paper's edge instead of the printable area, matching the zero margins
    // of layoutFor.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(doc.pages.at(from - 1)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error =
                QStringLiteral("Der Drucker %1 konnte nicht angesprochen werden.").arg(printer.printerName());
        return false;
    }
    // begin has already opened the first sheet. Every later page needs newPage, including the
    // first page of a further copy: two copies of three pages come out as 1 2 3 1 2 3.
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (int i = from - 1; i < to; ++i) {
            if (!first) {
                printer.setPageLayout(layoutFor(doc.pages.at(i)));
                printer.newPage();
            }
            first = false;
            playPage(painter, doc.pages.at(i), printer.resolution());
        }
    }
    painter.end();
    return true;
}

QStringList availablePrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

// Names are compared without regard to case. A known name keeps its place and spelling in the
// table and gets only the new output function.
void registerDevice(const QString &name, OutputFunction output)
{
    for (DeviceEntry &d : deviceTable()) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            d.output = std::move(output);
            return;
        }
    }
    deviceTable().append({name, std::move(output)});
}

bool hasDevice(const QString &name)
{
    return findDevice(name) != nullptr;
}

QStringList deviceNames()
{
    QStringList names;
    for (const DeviceEntry &d : deviceTable())
        names.append(d.name);
    return names;
}

bool outputDocument(const QString &deviceName, const RenderedDocument &doc, const OutputContext &context,
                    QString *error)
{
    const DeviceEntry *device = findDevice(deviceName);
    if (!device) {
        if (error)
            *error = QStringLiteral("Ausgabeformat nicht unterstützt: %1").arg(deviceName);
        return false;
    }
    // The device's own result is passed on. True need not mean that something was printed: a
    // cancelled print request also returns true.
    return device->output(doc, context, error);
}

} // namespace report
