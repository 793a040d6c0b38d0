/*
 * Keeps a workbook in memory as sheets of typed cells, converts it to and from .xlsx and writes
 * single sheets as semicolon-separated text. The write methods and the loader both fill FSheets,
 * and the savers and displayText read from it. Loading gathers the sheet list, part names, shared
 * strings and date styles first, because cells refer to them only by id or index, and then
 * replaces the sheets. An out-of-range sheet index throws from vector::at in the write methods and
 * in saveCsv, while cell and displayText treat it as an absent cell.
 */
#include "ui/spreadsheet.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <cmath>

#include <xlsxwriter.h>
#include <zip.h>

#include "ui/msgdialog.h"

namespace {

// Day zero of the serial dates. Excel counts a 29 February 1900 that never existed, so starting at
// 30 December 1899 makes the serials from 1 March 1900 onwards come out right: 45292 is 1 January
// 2024. UTC keeps daylight saving out of the addition in fromSerial.
const QDateTime &excelEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

// Whole days are the integer part and the time of day is the fraction: 45292.5 gives 1 January
// 2024, 12:00.
QDateTime fromSerial(double serial)
{
    // Rounding to whole milliseconds absorbs the binary error of the fraction; cutting it off
    // could turn 12:00:00 into 11:59:59.999.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    QDateTime dt = excelEpoch().addMSecs(ms);
    // Rebuilt from date and time without the UTC mark, so the clock reading stays as stored and is
    // not shifted to the local zone.
    return QDateTime(dt.date(), dt.time());
}

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside: a;b becomes "a;b" in quotes, and 5" becomes "5""".
QString csvField(const QString &text)
{
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        QString t = text;
        t.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    return text;
}

// Zero-based (row, column) of a reference such as "AB12".
bool parseRef(const QString &ref, int &row, int &col)
{
    // The letters are digits from 1 to 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, so the
    // column is 27 and the row 11. On failure row and col may hold leftovers, so the caller has to
    // reset them.
    int i = 0;
    col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    col -= 1;
    return ok && row >= 0 && col >= 0;
}

// Decides whether a number is to be read as a date, since .xlsx stores both as plain numbers. The
// built-in date and time formats are known by id alone and need no code; other ids are judged by
// the letters in their code.
bool isDateFormat(int numFmtId, const QString &code)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return true;
    if (code.isEmpty())
        return false;
    QString c = code;
    // Drop quoted text and bracketed parts ([Red], [$-407]) before looking for date letters.
    c.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]")));
    // An "m" alone is not enough; it counts after an hour or before a second. "dd.mm.yyyy" and
    // "mm:ss" match, "0.00" does not, and "[Red]0.00" does not either because its "d" went with
    // the brackets.
    return c.contains(QRegularExpression(QStringLiteral("[dDyY]|[hH].*[mM]|[mM].*[sS]")));
}

// Read-only access to an archive held in memory, closed by the destructor.
class ZipReader
{
public:
    explicit ZipReader(const QByteArray &data) : bytes(data)
    {
        zip_error_t err;
        zip_error_init(&err);
        // The 0 leaves the buffer owned by the caller and libzip reads it in place, so `bytes`
        // must stay unchanged for as long as the archive is open.
        zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
        if (src) {
            archive = zip_open_from_source(src, ZIP_RDONLY, &err);
            // A successful open hands the source over to the archive; only after a failed one must
            // it be freed here.
            if (!archive)
                zip_source_free(src);
        }
        zip_error_fini(&err);
    }
    ~ZipReader()
    {
        if (archive)
            zip_discard(archive);
    }
    bool isOpen() const { return archive != nullptr; }
    // Gives the whole unpacked entry, or an empty array when the archive is not open or has no
    // such entry. The loader relies on this: an optional part that is absent simply parses to
    // nothing.
    QByteArray read(const QString &name) const
    {
        QByteArray out;
        if (!archive)
            return out;
        zip_file_t *f = zip_fopen(archive, name.toUtf8().constData(), 0);
        if (!f)
            return out;
        char buf[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
        return out;
    }

private:
    QByteArray bytes;
    zip_t *archive = nullptr;
};

} // namespace

SpreadsheetWorkbook::SpreadsheetWorkbook()
{
    clear();
}

// Leaves one sheet rather than none, so that index 0 is valid after construction and after every
// clear.
void SpreadsheetWorkbook::clear()
{
    FSheets.clear();
    // the program's own name rather than the English default
    addSheet(ui::applicationTitle());
}

// The reference points into a vector, so the next addSheet or clear may invalidate it; keep the
// index instead.
SpreadsheetWorkbook::Sheet &SpreadsheetWorkbook::addSheet(const QString &name)
{
    FSheets.push_back(Sheet{name, {}});
    return FSheets.back();
}

void SpreadsheetWorkbook::writeText(int sheetIndex, int row, int col, const QString &text, bool bold)
{
    // Creates the cell if needed, otherwise overwrites it. The kind decides how value is read
    // later, so both must be set together.
    Cell &c = sheet(sheetIndex).cells[{row, col}];
    c.kind = Text;
    c.value = text;
    c.bold = bold;
}

void SpreadsheetWorkbook::writeInteger(int sheetIndex, int row, int col, qlonglong value)
{
    Cell &c = sheet(sheetIndex).cells[{row, col}];
    c.kind = Integer;
    c.value = value;
}

void SpreadsheetWorkbook::writeNumber(int sheetIndex, int row, int col, double value,
                                      const QString &numberFormat)
{
    Cell &c = sheet(sheetIndex).cells[{row, col}];
    c.kind = Number;
    c.value = value;
    c.numberFormat = numberFormat;
}

void SpreadsheetWorkbook::writeDateTime(int sheetIndex, int row, int col, const QDateTime &value)
{
    Cell &c = sheet(sheetIndex).cells[{row, col}];
    c.kind = DateTime;
    c.value = value;
}

// Null for a bad sheet index, an absent cell and an Empty one alike. The pointer leads into the
// sheet's map and must not be kept across clear or a load.
const SpreadsheetWorkbook::Cell *SpreadsheetWorkbook::cell(int sheetIndex, int row, int col) const
{
    if (sheetIndex < 0 || sheetIndex >= sheetCount())
        return nullptr;
    const auto &cells = sheet(sheetIndex).cells;
    const auto it = cells.find({row, col});
    return it == cells.end() || it->second.kind == Empty ? nullptr : &it->second;
}

QString SpreadsheetWorkbook::displayText(int sheetIndex, int row, int col) const
{
    const Cell *c = cell(sheetIndex, row, col);
    if (!c)
        return QString();
    // As a sheet shows a number in its standard format: "," as decimal mark, no thousands mark.
    QLocale de(QLocale::German);
    de.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (c->kind) {
    case Text:
        return c->value.toString().trimmed();
    case Integer:
        return QString::number(c->value.toLongLong());
    case Number:
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3. The cell's
        // numberFormat plays no part here, only in the savers.
        return de.toString(c->value.toDouble(), 'g', 15);
    case DateTime: {
        const QDateTime dt = c->value.toDateTime();
        return dt.time() == QTime(0, 0) ? de.toString(dt.date(), QStringLiteral("dd.MM.yyyy"))
                                        : de.toString(dt, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case Empty:
        break;
    }
    return QString();
}

// The reverse of the letter part of parseRef. There is no zero digit, hence the n - 1 in each
// step: column 27 starts with n = 28, gives B, continues with n = 1, gives A, and ends as "AB".
QString SpreadsheetWorkbook::columnLetters(int col)
{
    QString s;
    int n = col + 1;
    while (n > 0) {
        const int rem = (n - 1) % 26;
        s.prepend(QChar('A' + rem));
        n = (n - 1) / 26;
    }
    return s;
}

bool SpreadsheetWorkbook::saveXlsx(const QString &fileName, QString *error) const
{
    // libxlsxwriter writes the file itself; write beside the target and move it in place.
    const QString temp = fileName + QStringLiteral(".tmp-xlsx");
    QFile::remove(temp);
    lxw_workbook *wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden.").arg(fileName);
        return false;
    }
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    // One format object for each distinct format text, shared by its cells. The formats belong to
    // the workbook and are released with it.
    QHash<QString, lxw_format *> numberFormats;

    for (const Sheet &s : FSheets) {
        // Excel allows at most 31 characters in a sheet name and none of those replaced below.
        // Each is replaced one for one, so the length stays within the limit.
        QString name = s.name.left(31);
        name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.toUtf8().constData());
        // The library refuses a name already in use, which can also arise from the shortening
        // above; the sheet then gets a default name and its cells are still written.
        if (!ws)
            ws = workbook_add_worksheet(wb, nullptr);
        for (const auto &[pos, c] : s.cells) {
            const auto row = lxw_row_t(pos.first);
            const auto col = lxw_col_t(pos.second);
            switch (c.kind) {
            case Text:
                worksheet_write_string(ws, row, col, c.value.toString().toUtf8().constData(),
                                       c.bold ? bold : nullptr);
                break;
            case Integer:
                worksheet_write_number(ws, row, col, double(c.value.toLongLong()), c.bold ? bold : nullptr);
                break;
            case Number: {
                lxw_format *f = nullptr;
                if (!c.numberFormat.isEmpty()) {
                    f = numberFormats.value(c.numberFormat);
                    if (!f) {
                        f = workbook_add_format(wb);
                        format_set_num_format(f, c.numberFormat.toUtf8().constData());
                        numberFormats.insert(c.numberFormat, f);
                    }
                }
                worksheet_write_number(ws, row, col, c.value.toDouble(), f);
                break;
            }
            // Stored as a number with a date format, which isDateFormat recognises on loading.
            // Midnight gets the format without a time, as in displayText.
            case DateTime: {
                const QDateTime dt = c.value.toDateTime();
                lxw_datetime d{dt.date().year(),   dt.date().month(),
                               dt.date().day(),    dt.time().hour(),
                               dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
                worksheet_write_datetime(ws, row, col, &d,
                                         dt.time() == QTime(0, 0) ? dateFormat : dateTimeFormat);
                break;
            }
            case Empty:
                break;
            }
        }
    }
    // Only this call writes the file. It also frees the workbook and its formats, even on failure,
    // so none of them may be used afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden (%2).")
                         .arg(fileName, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first; this is reached
    // only once the new file is completely written.
    QFile::remove(fileName);
    if (!QFile::rename(temp, fileName)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(fileName);
        return false;
    }
    return true;
}

bool SpreadsheetWorkbook::saveCsv(const QString &fileName, int sheetIndex, QString *error) const
{
    // QSaveFile replaces the target only on commit, so leaving earlier keeps an existing file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden.").arg(fileName);
        return false;
    }
    // The bounds of the used cells. Gaps inside them become empty fields so that columns line up;
    // with no used cell both stay -1 and only the byte-order mark is written.
    int lastRow = -1;
    int lastCol = -1;
    for (const auto &[pos, c] : sheet(sheetIndex).cells) {
        if (c.kind == Empty)
            continue;
        lastRow = std::max(lastRow, pos.first);
        lastCol = std::max(lastCol, pos.second);
    }
    QByteArray out("\xEF\xBB\xBF");
    const QLocale de(QLocale::German);
    for (int r = 0; r <= lastRow; ++r) {
        QStringList fields;
        for (int c = 0; c <= lastCol; ++c) {
            const Cell *cellPtr = cell(sheetIndex, r, c);
            QString text;
            if (cellPtr && cellPtr->kind == Number) {
                const QString fmt = cellPtr->numberFormat;
                // The decimals are the characters after "0.": "0.000" gives 5 - 0 - 2 = 3, so 1.5
                // is written as 1,500. Everything after the point is counted, so the format should
                // end with its decimal digits.
                const int dot = fmt.indexOf(QLatin1String("0."));
                text = dot >= 0 ? de.toString(cellPtr->value.toDouble(), 'f', int(fmt.size() - dot - 2))
                                : de.toString(cellPtr->value.toDouble(), 'g', 15);
                // The German locale groups thousands with a dot; without this 1234.5 in "0.00"
                // would read 1.234,50 instead of 1234,50.
                text.remove(de.groupSeparator());
            } else {
                text = displayText(sheetIndex, r, c);
            }
            fields << csvField(text);
        }
        out += fields.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    file.write(out);
    // Also fails when the write before it failed, so that result needs no check of its own.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(fileName);
        return false;
    }
    return true;
}

bool SpreadsheetWorkbook::loadXlsx(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden").arg(fileName);
        return false;
    }
    return loadXlsx(f.readAll(), error);
}

// The sheets held so far stay untouched when this returns false; they are dropped only after the
// archive has proved to contain a workbook.
bool SpreadsheetWorkbook::loadXlsx(const QByteArray &data, QString *error)
{
    const ZipReader zip(data);
    const QByteArray workbookXml = zip.read(QStringLiteral("xl/workbook.xml"));
    if (!zip.isOpen() || workbookXml.isEmpty()) {
        if (error)
            *error = QStringLiteral("Die Datei ist keine Excel-Arbeitsmappe.");
        return false;
    }
    // Sheet names and relationship ids, then the relationship targets.
    QList<QPair<QString, QString>> sheetRefs;
    {
        QXmlStreamReader x(workbookXml);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                sheetRefs << qMakePair(
                    x.attributes().value(QLatin1String("name")).toString(),
                    x.attributes()
                        .value(QLatin1String(
                                   "http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                               QLatin1String("id"))
                        .toString());
        }
    }
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                // Targets are relative to xl/ unless they start with a slash, and archive entries
                // have no leading slash: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml"
                // name the same entry.
                if (target.startsWith(QLatin1Char('/')))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
    }
    QStringList shared;
    {
        // Cells refer to these texts by position, so each "si" must add exactly one entry, even an
        // empty one. Formatted text is split into several "t" runs, which are joined.
        QXmlStreamReader x(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    // Which cell styles show dates.
    QList<bool> styleIsDate;
    {
        QHash<int, QString> customFormats;
        QXmlStreamReader x(zip.read(QStringLiteral("xl/styles.xml")));
        // Cells index the "xf" entries of cellXfs only. Other style lists hold "xf" elements too,
        // and counting those would shift the indexes. The custom formats come earlier in the part,
        // so their codes are known by now.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                customFormats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                styleIsDate << isDateFormat(id, customFormats.value(id));
            }
        }
    }

    FSheets.clear();
    for (const auto &[name, rid] : sheetRefs) {
        addSheet(name);
        const int si = sheetCount() - 1;
        QXmlStreamReader x(zip.read(targets.value(rid)));
        int row = -1;
        int col = -1;
        QString type;
        int style = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("c")) {
                // Without a usable reference the position is set to -1, and the row checks below
                // then skip the cell's value instead of storing it in a wrong place.
                if (!parseRef(x.attributes().value(QLatin1String("r")).toString(), row, col))
                    row = col = -1;
                type = x.attributes().value(QLatin1String("t")).toString();
                style = x.attributes().value(QLatin1String("s")).toInt();
            } else if (x.name() == QLatin1String("v") && row >= 0) {
                const QString v = x.readElementText();
                // "s" is an index into the shared strings, "str" a formula's text result, "e" an
                // error text and "b" a 0 or 1. The rest is taken as a number, whose style tells
                // whether it is a date.
                if (type == QLatin1String("s")) {
                    writeText(si, row, col, shared.value(v.toInt()));
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    writeText(si, row, col, v);
                } else if (type == QLatin1String("b")) {
                    writeInteger(si, row, col, v.toLongLong());
                } else {
                    const double d = v.toDouble();
                    if (style < styleIsDate.size() && styleIsDate.at(style))
                        writeDateTime(si, row, col, fromSerial(d));
                    else if (d == std::floor(d) && std::fabs(d) < 1e15)
                        writeInteger(si, row, col, qlonglong(d));
                    else
                        writeNumber(si, row, col, d);
                }
            } else if (x.name() == QLatin1String("is") && row >= 0) {
                // Text stored in the cell itself, possibly in several runs. The atEnd test ends
                // the loop when the XML breaks off before the closing tag.
                QString text;
                while (!(x.isEndElement() && x.name() == QLatin1String("is")) && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == QLatin1String("t"))
                        text += x.readElementText();
                }
                writeText(si, row, col, text);
            }
        }
    }
    // A workbook that lists no sheets still leaves one, as after clear.
    if (FSheets.empty())
        clear();
    return true;
}
