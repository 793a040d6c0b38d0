// Script functions of rich texts and layout: the font of a rich-text object applied to its whole
// text, lists put into a rich text at a placeholder, font name or size of a whole report, the
// width of a text in report units and the rich-text editor.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPicture>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "formula/parsererrors.h"
#include "platform/report/fontchange.h"
#include "platform/report/renderer.h"
#include "platform/report/template.h"
#include "platform/richtext/rtf.h"
#include "reports/richtexteditor.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript::richtextfunktionen {

// The string table's texts of the lists (the numbers' width format "%d.%d" is applied by
// nummerText, without a printf on item texts).
const QString AufzBulletStart = QStringLiteral(
    "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 %s\\par\r\n");
const QString AufzBulletItem = QStringLiteral("{\\pntext\\f2\\'B7\\tab}%s\\par\r\n");
const QString AufzBulletEnde = QStringLiteral("\\pard\\par\r\n");
const QString AufzNummerRest = QStringLiteral(" %s\\par\r\n");
const QString AufzNummerEnde = QStringLiteral("\\par\r\n");

// Fills the first "%s" of a string-table text; the item is not searched for further markers.
QString einsetzen(const QString &vorlage, const QString &wert)
{
    QString s = vorlage;
    const int i = s.indexOf(QLatin1String("%s"));
    if (i >= 0)
        s.replace(i, 2, wert);
    return s;
}

// "%2.2s" of a number: right-aligned to w characters and cut to w.
QString nummerText(int n, int w)
{
    return QString::number(n).rightJustified(w, QLatin1Char(' '), true);
}

// A list item goes into the rich text as text, never as control words.
QString eintrag(const QString &text)
{
    return richtext::escapeRtfText(text);
}

QString aufzaehlung(const QString &rtf, const QString &label, const QStringList &liste)
{
    if (liste.isEmpty())
        return rtf;
    const QString ul = QStringLiteral("<ul>") + label + QStringLiteral("</ul>");
    if (rtf.contains(ul, Qt::CaseInsensitive)) {
        QString text = einsetzen(AufzBulletStart, eintrag(liste.first()));
        for (int i = 1; i < liste.size(); ++i)
            text += einsetzen(AufzBulletItem, eintrag(liste.at(i)));
        text += AufzBulletEnde;
        return QString(rtf).replace(ul, text, Qt::CaseInsensitive);
    }
    const QString ol = QStringLiteral("<ol>") + label + QStringLiteral("</ol>");
    if (!rtf.contains(ol, Qt::CaseInsensitive))
        return rtf;
    const int w = int(QString::number(liste.size()).size());
    // "%" + the width format with w and w + "s." + the item tail: "%2.2s. %s\par" for 10 to 99 items
    QString text;
    for (int i = 0; i < liste.size(); ++i)
        text += nummerText(i + 1, w) + QLatin1Char('.') + einsetzen(AufzNummerRest, eintrag(liste.at(i)));
    text += AufzNummerEnde;
    return QString(rtf).replace(ol, text, Qt::CaseInsensitive);
}

// The font of a rich-text object with what our template format does not hold (colour,
// strike-out): those go into the text only.
struct Textschrift
{
    report::FontStyle schrift;
    QColor farbe;        // invalid: automatic
    bool gestrichen = false;
};

// The whole text in one font; paragraphs (and their list marks) stay.
QString textInSchrift(const QString &text, const Textschrift &s)
{
    QTextDocument doc;
    if (!richtext::looksLikeRtf(text) || !richtext::rtfToDocument(text, &doc))
        doc.setPlainText(text);
    QTextCharFormat f;
    f.setFontFamilies({s.schrift.family});
    f.setFontPointSize(s.schrift.pointSize);
    f.setFontWeight(s.schrift.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.schrift.italic);
    f.setFontUnderline(s.schrift.underline);
    f.setFontStrikeOut(s.gestrichen);
    if (s.farbe.isValid())
        f.setForeground(s.farbe);
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    c.setCharFormat(f);
    // the block's own char format carries the font of empty paragraphs
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        bc.setBlockCharFormat(f);
    }
    return richtext::documentToRtf(&doc);
}

// A TColor (blue-green-red); system colours and "default" (high byte set) mean automatic.
QColor farbeVon(qint32 tcolor)
{
    const quint32 v = quint32(tcolor);
    if (v & 0xFF000000u)
        return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool istLeer(const formula::Variant &v)
{
    return v.isNull() || v.isEmpty() || (v.isOrdinal() && v.toInt() == 0);
}

// The rich-text object of the argument; null for nil or an object that holds no rich text.
report::Component *richText(Aufruf &a, int i)
{
    if (istLeer(a.wert(i)))
        return nullptr;
    report::Component *c = a.komponente(i);
    return c && c->kind == report::ComponentKind::RichText ? c : nullptr;
}

void schriftAnwenden(report::Component &c, const Textschrift &s)
{
    // only the fixed text: a text from a field arrives when the object prints
    if (c.field.isEmpty())
        c.text = textInSchrift(c.text, s);
}

void schriftAendern(Aufruf &a, const report::FontChange &aenderung)
{
    const BerichtsTeil b = a.bericht(0);
    if (b.subreport && b.subreport->subreport)
        report::applyFontChange(*b.subreport->subreport, aenderung);
    else if (b.rumpf)
        report::applyFontChange(*b.rumpf, aenderung);
    else if (b.vorlage)
        report::applyFontChange(*b.vorlage, aenderung);
}

// Width in millimetres (the unit of our templates), measured at the resolution the report pages
// are laid out at and rounded to thousandths of a millimetre.
double textbreite(const QString &text, const report::FontStyle &s)
{
    const QFont f = report::makeFont(s);
    QPicture geraet;
    const double pixel = QFontMetricsF(f, &geraet).horizontalAdvance(text);
    const double dpi = geraet.logicalDpiX();
    return double(qRound64(pixel * 25400.0 / dpi)) / 1000.0;
}

const bool registriert = FunktionenRegistrieren({
    {"TRtfFormatTextFunction", "SetTextAttributes", Kategorie::KelvAllgemein,
     "procedure SetTextAttributes(aText: TppCustomRichText);",
     [](Aufruf &a) {
         report::Component *c = richText(a, 0);
         try {
             if (c)
                 schriftAnwenden(*c, {c->font, {}, false});
         } catch (...) { // as the function promises: the text stays as it was
         }
         return formula::Variant();
     }},
    {"TRtfAssignFontFunction", "AssignFont", Kategorie::KelvAllgemein,
     "procedure AssignFont(aText: TppCustomRichText; aFont: TFont);",
     [](Aufruf &a) {
         report::Component *c = richText(a, 0);
         if (c && !istLeer(a.wert(1)))
             c->font = *a.schrift(1);
         return formula::Variant();
     }},
    {"TRtfFormatiereTextFunction", "FormatRTF", Kategorie::KelvAllgemein,
     "procedure FormatRTF(aRichtext: TppcustomRichtext; aFontName: String; Groesse: Integer;Fett: Boolean; "
     "Kursiv: Boolean; Unterstrichen: Boolean; Gestrichen: Boolean; Farbe: TColor);",
     [](Aufruf &a) {
         report::Component *c = richText(a, 0);
         if (!c)
             return formula::Variant();
         c->font.family = a.text(1);
         c->font.pointSize = a.zahl(2);
         c->font.bold = a.wahr(3);
         c->font.italic = a.wahr(4);
         c->font.underline = a.wahr(5);
         try {
             schriftAnwenden(*c, {c->font, farbeVon(a.farbe(7)), a.wahr(6)});
         } catch (...) {
         }
         return formula::Variant();
     }},
    {"TInsertAufzaehlungFunction", "AufzaehlungRTF", Kategorie::KelvAllgemein,
     "function AufzaehlungRTF(aRichtext: String; const aLabel: String; aListe: TStrings): String;",
     [](Aufruf &a) { return formula::Variant(aufzaehlung(a.text(0), a.text(1), a.liste(2))); }},
    {"TSetNewFontFunction", "SetFont", Kategorie::KelvAllgemein,
     "procedure SetFont(aReport: TppReport; const aFontName: String);",
     [](Aufruf &a) {
         report::FontChange f;
         f.family = a.text(1);
         if (!f.family.isEmpty())
             schriftAendern(a, f);
         return formula::Variant();
     }},
    {"TSetNewFontSizeFunction", "IncFontSize", Kategorie::KelvAllgemein,
     "procedure IncFontSize(aReport: TppReport; const aIncrement: Integer);",
     [](Aufruf &a) {
         report::FontChange f;
         f.sizeDelta = a.zahl(1);
         schriftAendern(a, f);
         return formula::Variant();
     }},
    {"TEditRichtextFunction", "EditRichText", Kategorie::EingabeUndAuswahl,
     "function EditRichText(Const Default: String): String;",
     [](Aufruf &a) {
         return formula::Variant(reports::EditRichText(a.text(0), QString(), a.lauf().dialogParent));
     }},
    {"TEditRichtextFunction1", "EditRichTextEx", Kategorie::EingabeUndAuswahl,
     "function EditRichTextEx(const Default: String; const aCAPtion: String): String;",
     [](Aufruf &a) {
         return formula::Variant(reports::EditRichText(a.text(0), a.text(1), a.lauf().dialogParent));
     }},
    {"TCalcTextWIDthINrepOrtUnitSFunction", "Textbreite", Kategorie::Hilfsfunktionen,
     "function Textbreite(aRepOrt: TppRepOrt; const aText: string; aFont: TFont): double;",
     [](Aufruf &a) {
         a.bericht(0); // the report's unit is always millimetres; the handle is checked all the same
         return formula::Variant(textbreite(a.text(1), *a.schrift(2)));
     }},
});

} // namespace reports::skript::richtextfunktionen
