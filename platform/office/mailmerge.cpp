/*
 * Fills a .docx template with records and writes the results one after another into a single
 * document. Laden() reads the whole zip into memory and lets zerlegen() cut word/document.xml into
 * head, body pieces, section properties and tail. Erzeugen() repeats the pieces for each record,
 * puts values where merge fields stood and writes all entries to a new file. It leaves the parsed
 * pieces in Impl unchanged, so one Laden() can serve several outputs. Fields outside the main
 * document, such as those in headers and footers, stay as the template has them.
 */
#include "platform/office/mailmerge.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <vector>

#include <zip.h>

namespace office {

namespace mailmerge_detail {

const QLatin1String kDocument("word/document.xml");
const QLatin1String kSettings("word/settings.xml");

// One file inside the zip: its path in the archive and its unpacked bytes.
struct Eintrag
{
    QString name;
    QByteArray daten;
};

// Appends the entries in archive order. On failure the vector may already hold those read before
// the bad one, so it counts only when the result is true.
bool zipLesen(const QString &pfad, std::vector<Eintrag> &eintraege, QString &fehler)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(pfad).constData(), ZIP_RDONLY, &code);
    if (!za) {
        fehler = QStringLiteral("Die Vorlage \"%1\" ist kein Word-Dokument (.docx).").arg(pfad);
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            // Closes the archive without writing; nothing was changed, so this also serves as the
            // normal close below.
            zip_discard(za);
            fehler = QStringLiteral("Die Vorlage \"%1\" kann nicht gelesen werden.").arg(pfad);
            return false;
        }
        Eintrag e;
        e.name = QString::fromUtf8(st.name);
        e.daten.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        // An entry that cannot be opened counts as -1 bytes read, so the size comparison below
        // covers both open and read errors.
        const zip_int64_t gelesen = f ? zip_fread(f, e.daten.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        if (gelesen != zip_int64_t(st.size)) {
            zip_discard(za);
            fehler = QStringLiteral("Die Vorlage \"%1\" kann nicht gelesen werden.").arg(pfad);
            return false;
        }
        eintraege.push_back(std::move(e));
    }
    zip_discard(za);
    return true;
}

bool zipSchreiben(const QString &pfad, const std::vector<Eintrag> &eintraege, QString &fehler)
{
    int code = 0;
    // ZIP_TRUNCATE drops the contents of an existing file, so no old entries mix with the new
    // ones.
    zip_t *za = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        fehler = QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(pfad);
        return false;
    }
    for (const Eintrag &e : eintraege) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close(), so the entries must stay alive and unchanged until then.
        zip_source_t *src = zip_source_buffer(za, e.daten.constData(), zip_uint64_t(e.daten.size()), 0);
        if (!src ||
            zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source belongs to the archive only after a successful zip_file_add(); until then
            // it has to be freed here.
            if (src)
                zip_source_free(src);
            // The message must be fetched before zip_discard(), which releases the archive and its
            // error state.
            fehler = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(pfad, QString::fromLocal8Bit(zip_strerror(za)));
            zip_discard(za);
            return false;
        }
    }
    // libzip writes into a temporary file and renames it at close: no half document is left.
    if (zip_close(za) != 0) {
        fehler = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(pfad, QString::fromLocal8Bit(zip_strerror(za)));
        // A failed zip_close() leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        return false;
    }
    return true;
}

void textEscapen(QStringView s, QString &aus)
{
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            aus += QLatin1String("&amp;");
            break;
        case '<':
            aus += QLatin1String("&lt;");
            break;
        case '>':
            aus += QLatin1String("&gt;");
            break;
        default:
            // Characters XML 1.0 does not allow would make the document unreadable.
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            aus += c;
        }
    }
}

// Tabs and line breaks are written as character references because an XML parser turns raw ones in
// attribute values into blanks. A ">" is allowed there and stays.
void attributEscapen(QStringView s, QString &aus)
{
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            aus += QLatin1String("&amp;");
            break;
        case '<':
            aus += QLatin1String("&lt;");
            break;
        case '"':
            aus += QLatin1String("&quot;");
            break;
        case '\n':
            aus += QLatin1String("&#10;");
            break;
        case '\r':
            aus += QLatin1String("&#13;");
            break;
        case '\t':
            aus += QLatin1String("&#9;");
            break;
        default:
            aus += c;
        }
    }
}

// The current token as XML text (namespace processing on, prefixes kept as written).
void tokenSchreiben(const QXmlStreamReader &r, QString &aus)
{
    switch (r.tokenType()) {
    case QXmlStreamReader::StartDocument:
        // A fixed declaration replaces the template's own, since Erzeugen() always stores the
        // document as UTF-8.
        aus += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
        break;
    case QXmlStreamReader::StartElement: {
        aus += u'<';
        aus += r.qualifiedName();
        // With namespace processing on, the reader reports xmlns declarations apart from the
        // attributes. Without this loop the prefixes in the output would be undeclared.
        for (const QXmlStreamNamespaceDeclaration &ns : r.namespaceDeclarations()) {
            aus += ns.prefix().isEmpty() ? QLatin1String(" xmlns") : QLatin1String(" xmlns:");
            aus += ns.prefix();
            aus += QLatin1String("=\"");
            attributEscapen(ns.namespaceUri(), aus);
            aus += u'"';
        }
        for (const QXmlStreamAttribute &a : r.attributes()) {
            aus += u' ';
            aus += a.qualifiedName();
            aus += QLatin1String("=\"");
            attributEscapen(a.value(), aus);
            aus += u'"';
        }
        // The reader reports an empty element as a start and an end, so "<w:tab/>" comes out as
        // "<w:tab></w:tab>", which means the same in XML.
        aus += u'>';
        break;
    }
    case QXmlStreamReader::EndElement:
        aus += QLatin1String("</");
        aus += r.qualifiedName();
        aus += u'>';
        break;
    case QXmlStreamReader::Characters:
        textEscapen(r.text(), aus);
        break;
    case QXmlStreamReader::Comment:
        aus += QLatin1String("<!--");
        aus += r.text();
        aus += QLatin1String("-->");
        break;
    case QXmlStreamReader::ProcessingInstruction:
        aus += QLatin1String("<?");
        aus += r.processingInstructionTarget();
        aus += u' ';
        aus += r.processingInstructionData();
        aus += QLatin1String("?>");
        break;
    default:
        break;
    }
}

// The field name of a MERGEFIELD instruction; empty for any other field.
QString mergeFeldName(const QString &instr)
{
    // Group 1 takes a quoted name with blanks, group 2 a bare one that ends at a blank or
    // backslash: MERGEFIELD "Zip Code" \* MERGEFORMAT gives Zip Code, and MERGEFIELD Ort \* Upper
    // gives Ort.
    static const QRegularExpression re(QStringLiteral("^\\s*MERGEFIELD\\s+(?:\"([^\"]*)\"|([^\\s\\\\]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(instr);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

// A piece of the body: fixed XML, or a merge field with the run properties of its result.
struct Teil
{
    QString xml;
    // Index into Impl::felder, or -1 for fixed XML.
    int feld = -1;
};

} // namespace mailmerge_detail

using namespace mailmerge_detail;

struct TSerienbriefVorlage::Impl
{
    std::vector<Eintrag> eintraege;
    QString kopf;            // everything up to and including the body's start tag
    std::vector<Teil> teile; // the body without its own section properties
    QString sectPr;          // the body's section properties (last child of the body)
    QString fuss;            // from the body's end tag on
    QStringList felder;      // as written in the template, first appearance
    QStringList unbekannt;
    QString fehler;

    // Names that differ only in case share one index, so "Ort" and "ORT" are one field, listed as
    // first written.
    int feldIndex(const QString &name)
    {
        for (int i = 0; i < felder.size(); ++i)
            if (felder.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        felder << name;
        return int(felder.size()) - 1;
    }

    bool zerlegen(const QByteArray &xml);
};

// Reads the XML token by token in three phases: before, inside and after the body. Inside the
// body, runs and simple fields are taken as whole elements, because only a complete run shows
// whether it belongs to a field; the other tokens are copied one at a time. Fixed XML gathers in
// literal and becomes a piece as soon as a merge field or the end of the body follows.
bool TSerienbriefVorlage::Impl::zerlegen(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QString *ziel = &kopf;
    QString literal;
    auto literalAbschliessen = [&] {
        // Keeps empty pieces out when two fields stand side by side.
        if (!literal.isEmpty()) {
            teile.push_back(Teil{literal, -1});
            literal.clear();
        }
    };
    auto feldSetzen = [&](const QString &name, const QString &rPr) {
        // The fixed XML before the field must become a piece first, or the order of the body would
        // change.
        literalAbschliessen();
        // The run properties ride in the part's xml; the value follows them.
        teile.push_back(Teil{rPr, feldIndex(name)});
    };

    int tiefe = 0;
    int bodyTiefe = -1;
    bool imBody = false, nachBody = false;

    // A complex field being read: its runs, nesting depth, instruction text, first run's properties.
    bool imFeld = false;
    int feldTiefe = 0;
    QString feldPuffer, feldInstr, feldRPr;

    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            break;
        if (!imBody) {
            if (r.isStartElement())
                ++tiefe;
            if (r.isEndElement())
                --tiefe;
            tokenSchreiben(r, nachBody ? fuss : kopf);
            if (r.isStartElement() && r.qualifiedName() == QLatin1String("w:body") && !nachBody) {
                imBody = true;
                // The depth that direct children of the body see before they are counted
                // themselves: with w:document at 1 and w:body at 2, it is 2.
                bodyTiefe = tiefe;
                ziel = &literal;
            }
            continue;
        }
        if (r.isEndElement() && r.qualifiedName() == QLatin1String("w:body")) {
            if (imFeld) {
                // An unfinished field goes back into the fixed XML, so none of the template's
                // content is lost.
                literal += feldPuffer;
                imFeld = false;
            }
            literalAbschliessen();
            imBody = false;
            nachBody = true;
            --tiefe;
            tokenSchreiben(r, fuss);
            continue;
        }
        if (r.isStartElement()) {
            const QStringView name = r.qualifiedName();
            // Bookmarks would repeat with every copy.
            if (name == QLatin1String("w:bookmarkStart") || name == QLatin1String("w:bookmarkEnd")) {
                // Reads up to the matching end tag, so the depth counter needs no change.
                r.skipCurrentElement();
                continue;
            }
            // Only a direct child of the body is the final section. A w:sectPr inside a paragraph
            // ends an earlier section and stays in the fixed XML.
            if (tiefe == bodyTiefe && name == QLatin1String("w:sectPr")) {
                QString s;
                tokenSchreiben(r, s);
                int d = 1;
                // atEnd() is also true after a parse error, so broken XML cannot keep this loop
                // running; the check after the main loop reports the error.
                while (d > 0 && !r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement())
                        ++d;
                    else if (r.isEndElement())
                        --d;
                    tokenSchreiben(r, s);
                }
                sectPr = s;
                continue;
            }
            if (name == QLatin1String("w:fldSimple") || name == QLatin1String("w:r")) {
                const bool simple = name == QLatin1String("w:fldSimple");
                // Only w:fldSimple carries its instruction in this attribute. For a complex field
                // it is spread over w:instrText elements in the runs.
                const QString instr = r.attributes().value(QLatin1String("w:instr")).toString();
                QString s, rPr, instrText, fldChar;
                tokenSchreiben(r, s);
                int d = 1;
                bool inRPr = false, inInstr = false;
                while (d > 0 && !r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement()) {
                        ++d;
                        // Only the first w:rPr is collected. For a simple field that is the
                        // formatting of the first formatted run in its result.
                        if (r.qualifiedName() == QLatin1String("w:rPr") && rPr.isEmpty())
                            inRPr = true;
                        if (r.qualifiedName() == QLatin1String("w:instrText"))
                            inInstr = true;
                        if (r.qualifiedName() == QLatin1String("w:fldChar"))
                            fldChar = r.attributes().value(QLatin1String("w:fldCharType")).toString();
                        if (r.qualifiedName() == QLatin1String("w:bookmarkStart") ||
                            r.qualifiedName() == QLatin1String("w:bookmarkEnd")) {
                            r.skipCurrentElement();
                            // The start tag was counted above, but skipCurrentElement() has
                            // consumed the end tag, so the count is taken back here.
                            --d;
                            continue;
                        }
                    } else if (r.isEndElement()) {
                        --d;
                    } else if (r.isCharacters() && inInstr) {
                        instrText += r.text();
                    }
                    // The flag is set before the start tag is written and cleared after the end
                    // tag, so rPr holds the complete element with both tags.
                    if (inRPr)
                        tokenSchreiben(r, rPr);
                    tokenSchreiben(r, s);
                    if (r.isEndElement()) {
                        if (r.qualifiedName() == QLatin1String("w:rPr"))
                            inRPr = false;
                        if (r.qualifiedName() == QLatin1String("w:instrText"))
                            inInstr = false;
                    }
                }
                if (simple) {
                    const QString feld = mergeFeldName(instr);
                    // Inside a complex field a simple one is just part of the outer field's
                    // content and shares its fate.
                    if (imFeld)
                        feldPuffer += s;
                    else if (feld.isEmpty())
                        literal += s;
                    else
                        feldSetzen(feld, rPr);
                    continue;
                }
                // A run: plain, or part of a complex field.
                if (!imFeld) {
                    // A complex field is a series of runs: "begin", the instruction, "separate",
                    // the shown result and "end". From here on everything is buffered until it is
                    // known whether this is a merge field.
                    if (fldChar == QLatin1String("begin")) {
                        imFeld = true;
                        feldTiefe = 1;
                        feldPuffer = s;
                        feldInstr.clear();
                        feldRPr = rPr;
                    } else {
                        literal += s;
                    }
                    continue;
                }
                feldPuffer += s;
                // Fields can be nested. Only instruction text at depth 1 belongs to the outer
                // field, so an IF field with a MERGEFIELD inside is judged as IF and kept whole.
                // The text may be split over several runs and is joined piece by piece.
                if (fldChar == QLatin1String("begin"))
                    ++feldTiefe;
                else if (fldChar == QLatin1String("end"))
                    --feldTiefe;
                else if (feldTiefe == 1)
                    feldInstr += instrText;
                if (feldTiefe == 0) {
                    imFeld = false;
                    const QString feld = mergeFeldName(feldInstr);
                    // Another kind of field, such as a page number, returns unchanged to the fixed
                    // XML. For a merge field the buffer is dropped, with the old result in it, and
                    // only the formatting of its first run is kept.
                    if (feld.isEmpty())
                        literal += feldPuffer;
                    else
                        feldSetzen(feld, feldRPr);
                }
                continue;
            }
        }
        // A field that runs over the end of its paragraph is left as the template has it.
        if (imFeld && r.isEndElement() && r.qualifiedName() == QLatin1String("w:p")) {
            // The buffer must go out before the paragraph's end tag, which is written below. Later
            // runs of this field then count as plain runs.
            literal += feldPuffer;
            imFeld = false;
        }
        if (r.isStartElement())
            ++tiefe;
        if (r.isEndElement())
            --tiefe;
        tokenSchreiben(r, imFeld ? feldPuffer : *ziel);
    }
    if (r.hasError()) {
        fehler = QStringLiteral("Das Dokument der Vorlage ist fehlerhaft: %1").arg(r.errorString());
        return false;
    }
    if (!nachBody) {
        fehler = QStringLiteral("Das Dokument der Vorlage hat keinen Textkörper.");
        return false;
    }
    return true;
}

TSerienbriefVorlage::TSerienbriefVorlage() : d(std::make_unique<Impl>()) {}
TSerienbriefVorlage::~TSerienbriefVorlage() = default;

bool TSerienbriefVorlage::Laden(const QString &vorlage)
{
    // A fresh Impl drops the pieces, field names and messages of a template loaded before.
    d = std::make_unique<Impl>();
    if (!QFileInfo(vorlage).isFile()) {
        d->fehler = QStringLiteral("Die Vorlage \"%1\" wurde nicht gefunden.").arg(vorlage);
        return false;
    }
    if (!zipLesen(vorlage, d->eintraege, d->fehler))
        return false;
    for (const Eintrag &e : d->eintraege)
        if (e.name == kDocument)
            return d->zerlegen(e.daten);
    d->fehler = QStringLiteral("Die Vorlage \"%1\" ist kein Word-Dokument (.docx).").arg(vorlage);
    return false;
}

QStringList TSerienbriefVorlage::Feldnamen() const
{
    return d->felder;
}

QStringList TSerienbriefVorlage::UnbekannteFelder() const
{
    return d->unbekannt;
}

QString TSerienbriefVorlage::Fehler() const
{
    return d->fehler;
}

// Fields without a matching column do not make this fail: they are listed in unbekannt and filled
// with empty text.
bool TSerienbriefVorlage::Erzeugen(const TSerienbriefDaten &daten, const QString &ziel)
{
    d->fehler.clear();
    d->unbekannt.clear();
    if (d->kopf.isEmpty()) {
        d->fehler = QStringLiteral("Es ist keine Vorlage geladen.");
        return false;
    }
    // Template field -> column.
    std::vector<int> spalte(size_t(d->felder.size()), -1);
    for (int i = 0; i < d->felder.size(); ++i) {
        // Column names are trimmed and compared without regard to case. If two columns have the
        // same name, the first one wins.
        for (int c = 0; c < daten.Felder.size(); ++c)
            if (daten.Felder.at(c).trimmed().compare(d->felder.at(i), Qt::CaseInsensitive) == 0) {
                spalte[size_t(i)] = c;
                break;
            }
        if (spalte[size_t(i)] < 0)
            d->unbekannt << d->felder.at(i);
    }
    // The copies between records end their section with the template's page setup, on a new page.
    static const QRegularExpression typ(QStringLiteral("<w:type [^>]*>(</w:type>)?"));
    QString trenner = d->sectPr.isEmpty() ? QStringLiteral("<w:sectPr></w:sectPr>") : d->sectPr;
    trenner.remove(typ);
    // Word ends a section with the last paragraph that carries its w:sectPr, so the properties are
    // wrapped in an empty paragraph.
    trenner = QStringLiteral("<w:p><w:pPr>") + trenner + QStringLiteral("</w:pPr></w:p>");

    QString xml;
    // The 4096 characters per record are just an estimate that saves reallocations; longer records
    // still fit.
    xml.reserve(d->kopf.size() + d->fuss.size() + d->sectPr.size() +
                qsizetype(daten.Datensaetze.size()) * 4096);
    xml += d->kopf;
    for (int n = 0; n < daten.Datensaetze.size(); ++n) {
        const QStringList &satz = daten.Datensaetze.at(n);
        // Goes between records only: three records get two separators, and the body's own section
        // properties close the third. Without records the body holds nothing but those properties.
        if (n > 0)
            xml += trenner;
        for (const Teil &t : d->teile) {
            if (t.feld < 0) {
                xml += t.xml;
                continue;
            }
            const int c = spalte[size_t(t.feld)];
            // A record may have fewer values than there are columns; the missing ones count as
            // empty.
            const QString wert = c >= 0 && c < satz.size() ? satz.at(c) : QString();
            xml += QLatin1String("<w:r>");
            // The run properties have to be the first child of the run, ahead of any text.
            xml += t.xml;
            qsizetype start = 0;
            bool erste = true;
            // Writes one w:t per line with a w:br between them, as Word does not show a raw line
            // feed as a break. "A\r\nB" gives the text A, a break and the text B. An empty value
            // passes through once and gives an empty w:t.
            while (true) {
                qsizetype ende = wert.indexOf(u'\n', start);
                const qsizetype bis = ende < 0 ? wert.size() : ende;
                QStringView zeile = QStringView(wert).mid(start, bis - start);
                if (zeile.endsWith(u'\r'))
                    zeile.chop(1);
                if (!erste)
                    xml += QLatin1String("<w:br/>");
                erste = false;
                // Without xml:space="preserve" Word would drop blanks at the start and end of the
                // value.
                xml += QLatin1String("<w:t xml:space=\"preserve\">");
                textEscapen(zeile, xml);
                xml += QLatin1String("</w:t>");
                if (ende < 0)
                    break;
                start = ende + 1;
            }
            xml += QLatin1String("</w:r>");
        }
    }
    xml += d->sectPr;
    xml += d->fuss;

    // Works on a copy so that the loaded template stays as it was. QByteArray shares its data, so
    // unchanged entries are not duplicated in memory.
    std::vector<Eintrag> aus = d->eintraege;
    // The settings are edited as raw text, so both the self-closing form and the one with content
    // can occur. The lazy ".*?" stops at the first end tag, and the option lets the match run over
    // line breaks.
    static const QRegularExpression mm(QStringLiteral("<w:mailMerge\\b(?:[^>]*/>|.*?</w:mailMerge>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    for (Eintrag &e : aus) {
        if (e.name == kDocument)
            e.daten = xml.toUtf8();
        else if (e.name == kSettings)
            // The result is a finished document, no longer bound to a data source.
            e.daten = QString::fromUtf8(e.daten).remove(mm).toUtf8();
    }
    // aus lives until this call returns, as libzip reads the buffers only while closing the file.
    return zipSchreiben(ziel, aus, d->fehler);
}

bool SerienbriefErzeugen(const QString &vorlage, const TSerienbriefDaten &daten, const QString &ziel,
                         QString *fehler)
{
    TSerienbriefVorlage v;
    // Erzeugen() runs only after a successful Laden(), so Fehler() belongs to the step that
    // failed. The list of unknown fields is lost with v; callers who need it must use the class
    // itself.
    const bool ok = v.Laden(vorlage) && v.Erzeugen(daten, ziel);
    if (!ok && fehler)
        *fehler = v.Fehler();
    return ok;
}

} // namespace office
