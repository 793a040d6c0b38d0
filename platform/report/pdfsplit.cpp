/*
 * Reads the plain cross-reference table of a finished PDF, loads its objects by number, and checks
 * that the page counts of the parts add up to its page list. For each part it then follows the
 * object references from the part's own pages, renumbers what it reached, and writes a complete
 * small PDF with its own info, catalogue, page tree and cross-reference table. Object text is
 * searched and patched as raw bytes, not parsed. An input that does not fit makes splitPdf return
 * false, and results reach the caller's list only after the last part is built.
 */
#include "platform/report/pdfsplit.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <cctype>

namespace report {

namespace {

// Head and stream together are all bytes between "n 0 obj" and "endobj", so writing one after the
// other gives the object back unchanged.
struct PdfObject
{
    QByteArray head;   // the object's text up to its stream (or all of it)
    QByteArray stream; // "stream ... endstream" with its data, empty without
};

bool isDelimiter(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']' || c == '<' ||
           c == '>' || c == '(' || c == ')';
}

// The "n 0 R" references of an object's text, with their positions.
struct Reference
{
    // The range runs from the first digit to one past the R, so replacing it swaps the whole
    // reference.
    qsizetype start = 0, end = 0;
    int object = 0;
};

// Finds each R that ends a word and reads backwards from it. In "/Pages 3 0 R" the R is at 11 and
// the digit at 7, giving start 7, end 12, object 3. Only generation 0 matches. The results are in
// ascending order and do not overlap, which the copy loop in splitPdf relies on.
QList<Reference> references(const QByteArray &text)
{
    QList<Reference> out;
    const qsizetype n = text.size();
    // The shortest reference, "1 0 R", has its R at index 4.
    for (qsizetype i = 4; i < n; ++i) {
        if (text.at(i) != 'R' || (i + 1 < n && !isDelimiter(text.at(i + 1))))
            continue;
        // backwards: " 0 " then digits
        qsizetype p = i - 1;
        if (p < 0 || text.at(p) != ' ')
            continue;
        --p;
        if (p < 0 || text.at(p) != '0')
            continue;
        --p;
        if (p < 0 || text.at(p) != ' ')
            continue;
        qsizetype e = p;
        while (p > 0 && std::isdigit(static_cast<unsigned char>(text.at(p - 1))))
            --p;
        if (p == e || (p > 0 && !isDelimiter(text.at(p - 1))))
            continue;
        bool ok = false;
        const int number = text.mid(p, e - p).toInt(&ok);
        if (ok)
            out.append({p, i + 1, number});
    }
    return out;
}

// A text string as UTF-16 with byte-order mark, the way the writer writes its titles.
QByteArray pdfText(const QString &text)
{
    QByteArray out = "(\xfe\xff";
    for (const QChar c : text) {
        // Escaping works on single bytes, not characters: U+0128 becomes 01 28, and 28 is an
        // opening bracket that would otherwise unbalance the string.
        for (const char b : {char(c.unicode() >> 8), char(c.unicode() & 0xff)}) {
            if (b == '(' || b == ')' || b == '\\')
                out += '\\';
            out += b;
        }
    }
    return out + ')';
}

// Object number of the reference right behind the key, or -1. It may start at most two bytes after
// the key, so that a reference belonging to a later entry is not taken for this one.
int refAfter(const QByteArray &head, const QByteArray &key)
{
    const qsizetype k = head.indexOf(key);
    if (k < 0)
        return -1;
    const QList<Reference> refs = references(head.mid(k + key.size(), 24));
    return refs.isEmpty() || refs.first().start > 2 ? -1 : refs.first().object;
}

bool isPage(const QByteArray &head)
{
    // The text searched for is 11 characters long, so an s at t + 11 means a /Pages node.
    const qsizetype t = head.indexOf("/Type /Page");
    return t >= 0 && (t + 11 >= head.size() || head.at(t + 11) != 's');
}

} // namespace

bool splitPdf(const QByteArray &pdf, QList<PdfPart> &parts, const QString &author, const QString &creator)
{
    // the cross-reference table
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0)
        return false;
    bool ok = false;
    // The table must lie before the startxref that points to it.
    const qsizetype xref = pdf.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= sx || !pdf.mid(xref, 4).startsWith("xref"))
        return false;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0)
        return false;
    const QList<QByteArray> lines = pdf.mid(xref, trailer - xref).split('\n');
    if (lines.size() < 2)
        return false;
    // Only a single section starting at object 0 is accepted, because entries are found by object
    // number below.
    const QList<QByteArray> section = lines.at(1).trimmed().split(' ');
    if (section.size() != 2 || section.at(0) != "0")
        return false;
    const int count = section.at(1).toInt(&ok);
    if (!ok || lines.size() < count + 2)
        return false;
    QHash<int, PdfObject> objects;
    for (int i = 1; i < count; ++i) {
        const QByteArray line = lines.at(i + 2); // after "xref" and the section line
        // An entry is a 10-digit offset, a space, 5 digits, a space and the type letter, which
        // puts the letter at index 17. Free entries are skipped; a reference to one fails later,
        // when the object is missing.
        if (line.size() < 18 || line.at(17) != 'n')
            continue;
        const qsizetype at = line.left(10).toLongLong(&ok);
        if (!ok)
            return false;
        const QByteArray start = QByteArray::number(i) + " 0 obj";
        if (pdf.mid(at, start.size()) != start)
            return false;
        const qsizetype bodyStart = at + start.size();
        const qsizetype end = pdf.indexOf("endobj", bodyStart);
        if (end < 0)
            return false;
        PdfObject o;
        // a stream's data may hold anything: only the dictionary before it is read
        const qsizetype s = pdf.indexOf("stream", bodyStart);
        // The search for "stream" can run on into a later object, hence the check that it starts
        // before this object's end.
        const qsizetype streamEnd = s < 0 ? -1 : pdf.lastIndexOf("endstream", end);
        if (s >= 0 && s < end && streamEnd > s) {
            o.head = pdf.mid(bodyStart, s - bodyStart);
            o.stream = pdf.mid(s, end - s);
        } else {
            o.head = pdf.mid(bodyStart, end - bodyStart);
        }
        objects.insert(i, o);
    }

    // the page list
    const qsizetype t = pdf.indexOf("/Root", trailer);
    const int root = t < 0 ? -1 : refAfter(pdf.mid(t, 32), "/Root");
    const int pagesObj = objects.contains(root) ? refAfter(objects.value(root).head, "/Pages") : -1;
    if (!objects.contains(pagesObj))
        return false;
    const QByteArray pagesHead = objects.value(pagesObj).head;
    const qsizetype kids = pagesHead.indexOf("/Kids");
    const qsizetype kidsEnd = kids < 0 ? -1 : pagesHead.indexOf(']', kids);
    if (kidsEnd < 0)
        return false;
    QList<int> pageList;
    // Kids are taken as pages without a look at them here; a nested tree is refused below, when a
    // node with /Type /Pages is reached.
    for (const Reference &r : references(pagesHead.mid(kids, kidsEnd - kids)))
        pageList.append(r.object);
    int wanted = 0;
    for (const PdfPart &p : parts)
        wanted += p.pages;
    if (wanted != pageList.size())
        return false;

    QList<QByteArray> out;
    int first = 0;
    for (const PdfPart &part : std::as_const(parts)) {
        // every object the part's pages reach, the page tree's parent left out
        const QSet<int> ownPages(pageList.begin() + first, pageList.begin() + first + part.pages);
        QList<int> order;
        QSet<int> seen;
        // The list grows while it is walked. It starts with the pages, so these get the lowest
        // numbers: two pages become 4 and 5, and what they use follows from 6.
        QList<int> todo(pageList.begin() + first, pageList.begin() + first + part.pages);
        for (int k = 0; k < todo.size(); ++k) {
            const int n = todo.at(k);
            if (seen.contains(n))
                continue;
            if (!objects.contains(n))
                return false;
            seen.insert(n);
            order.append(n);
            const QByteArray &head = objects[n].head;
            if (isPage(head) && !ownPages.contains(n))
                return false; // a link to another part's page
            if (head.contains("/Type /Pages"))
                return false;
            for (const Reference &r : references(head)) {
                // A page's reference to its parent would pull in the pages of all parts. It is not
                // followed, only mapped to the new page tree, object 3.
                if (r.object == pagesObj)
                    continue;
                todo.append(r.object);
            }
        }
        QHash<int, int> number; // old -> new; 1 info, 2 catalogue, 3 page tree
        number.insert(pagesObj, 3);
        int next = 4;
        for (int n : std::as_const(order))
            number.insert(n, next++);

        QByteArray doc;
        doc.reserve(1 << 16);
        doc += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        QList<qsizetype> offsets(next, 0);
        // The header above is 9 + 6 bytes, so object 1 starts at 15 and its table entry reads
        // "0000000015 00000 n".
        offsets[1] = doc.size();
        doc += "1 0 obj\n<<\n/Title " + pdfText(part.title) + "\n/Author " + pdfText(author) + "\n/Creator " +
               pdfText(creator) + "\n>>\nendobj\n";
        offsets[2] = doc.size();
        doc += "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n";
        offsets[3] = doc.size();
        doc += "3 0 obj\n<<\n/Type /Pages\n/Kids\n[\n";
        for (int k = first; k < first + part.pages; ++k)
            doc += QByteArray::number(number.value(pageList.at(k))) + " 0 R\n";
        doc += "]\n/Count " + QByteArray::number(part.pages) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
        for (int n : std::as_const(order)) {
            const PdfObject &o = objects[n];
            offsets[number.value(n)] = doc.size();
            doc += QByteArray::number(number.value(n)) + " 0 obj";
            qsizetype from = 0;
            // Copies the text between references and puts the new number in each gap. Every object
            // named here was visited above or is the page tree, so the lookup finds a number.
            // Stream bytes are copied as they are.
            for (const Reference &r : references(o.head)) {
                doc += QByteArrayView(o.head).sliced(from, r.start - from);
                doc += QByteArray::number(number.value(r.object)) + " 0 R";
                from = r.end;
            }
            doc += QByteArrayView(o.head).sliced(from);
            doc += o.stream;
            doc += "endobj\n";
        }
        const qsizetype xrefAt = doc.size();
        doc += "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
        // Each entry must be exactly 20 bytes, which the space before the line break completes.
        for (int n = 1; n < next; ++n)
            doc += QByteArray::number(offsets.at(n)).rightJustified(10, '0') + " 00000 n \n";
        doc += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
               QByteArray::number(xrefAt) + "\n%%EOF\n";
        out.append(doc);
        first += part.pages;
    }
    for (int i = 0; i < parts.size(); ++i)
        parts[i].data = out.at(i);
    return true;
}

} // namespace report
