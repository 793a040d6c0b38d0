// Text, number and school-year functions of the report scripts.

#include "reports/skript/texte.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "core/util/gradenotation.h"
#include "core/util/inifile.h"
#include "core/util/textfunctions.h"
#include "core/util/tokens.h"
#include "formula/parsererrors.h"
#include "reports/quelltextviewer.h"
#include "reports/skript/skriptfunktionen.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports::skript::texte {

// Lives for the program run; made at start or on first use (tests without a program start).
std::unique_ptr<QStringList> notenTexte;

// Creates the list with the six default lines when there is none, so it can be called before
// notenListeAnlegen and again after notenListeFreigeben. A list loaded from a file is gone after
// the release: the next call starts from the defaults. The reference is valid only until that
// release.
QStringList &notenListe()
{
    if (!notenTexte) {
        notenTexte = std::make_unique<QStringList>(QStringList{
            QStringLiteral("1=sehr gut"), QStringLiteral("2=gut"), QStringLiteral("3=befriedigend"),
            QStringLiteral("4=ausreichend"), QStringLiteral("5=mangelhaft"), QStringLiteral("6=ungenügend")});
    }
    return *notenTexte;
}

void notenListeAnlegen()
{
    notenListe();
}

void notenListeFreigeben()
{
    notenTexte.reset();
}

const char16_t *const langeTage[] = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                                     u"Donnerstag", u"Freitag", u"Samstag"};
const char16_t *const kurzeTage[] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};

// Days count from 1 = Sonntag to 7 = Samstag, so tag 2 reads namen[1], "Montag". This differs from
// Qt's dayOfWeek(), where Monday is 1. Both name tables need seven entries in this order, because
// only tag is checked, not the length of namen.
QString tagName(qint32 tag, const char16_t *const *namen)
{
    if (tag < 1 || tag > 7)
        throw formula::ERangeError(QStringLiteral("Range check error"));
    return QString::fromUtf16(namen[tag - 1]);
}

// Steps 1 and 2 of the school-year text: "2008/ 9" (the following year with a blank on the left).
QString schuljahrRoh(qint32 jahr, qint32 abschnitt)
{
    // Widened before adding 1, so the largest qint32 year does not overflow. 1999 gives 2000 % 100
    // = 0, which the width of 2 turns into "1999/ 0".
    const qint64 folgejahr = (qint64(jahr) + 1) % 100;
    QString s = QString::number(jahr) + QLatin1Char('/') + QStringLiteral("%1").arg(folgejahr, 2, 10, QLatin1Char(' '));
    if (abschnitt > 0)
        s += QLatin1Char('.') + QString::number(abschnitt);
    return s;
}

[[noreturn]] void ungueltigesFormat(const QString &format)
{
    // concatenated, not arg(): the template's text may hold "%1"
    throw formula::EConvertError(QStringLiteral("Ungültiges Format: ") + format);
}

// Width and precision beyond this cannot be meant for a school year and would only make huge texts.
constexpr int GroessteBreite = 1000;

// Reads digits at pos; -1 when there are none, ungueltigesFormat when the number is too large.
int zahlLesen(const QString &format, qsizetype &pos)
{
    int wert = -1;
    // Compares with '0' to '9' instead of using isDigit(), which also accepts digits of other
    // scripts; the subtraction below would give wrong values for those.
    while (pos < format.size() && format[pos] >= QLatin1Char('0') && format[pos] <= QLatin1Char('9')) {
        wert = (wert < 0 ? 0 : wert) * 10 + (format[pos].unicode() - '0');
        // Checked after each digit, so wert never gets above 10009 and cannot overflow, however
        // long the run of digits is.
        if (wert > GroessteBreite)
            ungueltigesFormat(format);
        ++pos;
    }
    return wert;
}

// Walks the format once, copies plain characters and replaces each placeholder with one of the
// three numbers. With {2008, 9, 1}, "%d/%.2d" gives "2008/09": the first placeholder takes
// werte[0], the second werte[1] padded to two digits. Numbers that no placeholder asks for are
// dropped without an error.
QString ganzzahlFormatieren(const QString &format, const qint32 (&werte)[3])
{
    QString out;
    out.reserve(format.size() + 16);
    int naechster = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i++];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // "%[index:][-][width][.precision]d"
        qsizetype p = i;
        // Leading digits are an index only when a colon follows, so they are read through the copy
        // p. In "%1:d" i moves past the colon; in "%4d" i stays where it is, index goes back to -1
        // and the same 4 is read again as the width.
        int index = zahlLesen(format, p);
        if (index >= 0 && p < format.size() && format[p] == QLatin1Char(':')) {
            i = p + 1;
        } else {
            index = -1;
        }
        bool links = false;
        if (i < format.size() && format[i] == QLatin1Char('-')) {
            links = true;
            ++i;
        }
        const int breite = zahlLesen(format, i);
        int genauigkeit = -1;
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            // A point without digits counts as precision 0, because zahlLesen returns -1 there.
            genauigkeit = std::max(0, zahlLesen(format, i));
        }
        // Also catches a format that ends inside a placeholder, such as a single "%" at the end.
        if (i >= format.size() || (format[i] != QLatin1Char('d') && format[i] != QLatin1Char('D')))
            ungueltigesFormat(format);
        ++i;
        const int welcher = index >= 0 ? index : naechster;
        if (welcher >= 3)
            ungueltigesFormat(format);
        // An explicit index also moves the running position: after "%1:d" a plain "%d" takes
        // werte[2], and one more plain "%d" throws.
        naechster = welcher + 1;
        const qint64 wert = werte[welcher];
        // The sign is taken off first so that the zeros of the precision go between sign and
        // digits: -5 with precision 3 becomes "-005". Negating as qint64 also works for the
        // smallest qint32.
        QString ziffern = QString::number(wert < 0 ? -wert : wert);
        if (genauigkeit > ziffern.size())
            ziffern = QString(genauigkeit - ziffern.size(), QLatin1Char('0')) + ziffern;
        if (wert < 0)
            ziffern.prepend(QLatin1Char('-'));
        // The width counts the sign and the zeros, and it pads but never cuts: "%6.2d" with 9
        // gives four blanks and "09".
        if (breite > ziffern.size()) {
            const QString fuellung(breite - ziffern.size(), QLatin1Char(' '));
            ziffern = links ? ziffern + fuellung : fuellung + ziffern;
        }
        out += ziffern;
    }
    return out;
}

// Both lists agree up to "09" and differ only after it. JahrgangsListeText counts by position, so
// the entries must stay in ascending order and without blanks around the commas.
const QString OberstufenJahrgaenge = QStringLiteral("01,02,03,04,05,06,07,08,09,EF,Q1,Q2");
const QString Jahrgaenge = QStringLiteral("01,02,03,04,05,06,07,08,09,10,11,12,13");

// Registers the script functions while the program's static objects are set up; the constant
// exists to make that call run. The text and number indexes in each entry must follow the
// parameter order in its declaration string. GeschlechtToString returns the first form for 3 and
// the second for every other number.
const bool registriert = FunktionenRegistrieren({
    {"TZensurKlartextFunction", "ZensurToStr", Kategorie::KelvAllgemein,
     "function ZensurToStr(aZensur: String): String;",
     [](Aufruf &a) { return formula::Variant(NoteZuWorten(a.text(0), false)); }},
    {"TReplaceTextExfunction", "ReplaceTextEx", Kategorie::KelvAllgemein,
     "function ReplaceTextEx(aSourceText, aSearchText, aReplaceText: String): String;",
     [](Aufruf &a) {
         QString text = a.text(0);
         const QString such = a.text(1);
         // With an empty search text QString::replace would insert the replacement around every
         // character, so the source is returned unchanged instead.
         if (!such.isEmpty())
             text.replace(such, a.text(2), Qt::CaseSensitive);
         return formula::Variant(std::move(text));
     }},
    {"TLongDayNameSFunction", "LongDayNames", Kategorie::KelvAllgemein,
     "function LongDayNames(aTag: Integer): String;",
     [](Aufruf &a) { return formula::Variant(tagName(a.zahl(0), langeTage)); }},
    {"TShOrtDayNameSFunction", "ShortDayNames", Kategorie::KelvAllgemein,
     "function ShortDayNames(aTag: Integer): String;",
     [](Aufruf &a) { return formula::Variant(tagName(a.zahl(0), kurzeTage)); }},
    {"TAnredeFunction", "Anrede", Kategorie::KelvAllgemein,
     "function Anrede(aAnrede1,aTitel1,aName1,aAnrede2,aTitel2,aName2: String): String;",
     [](Aufruf &a) {
         return formula::Variant(ui::AnredeBilden(a.text(0), a.text(1), a.text(2), a.text(3), a.text(4), a.text(5)));
     }},
    {"TZahlwOrtFunction", "Zahlwort", Kategorie::KelvAllgemein, "function Zahlwort(aZahl: String): String;",
     [](Aufruf &a) { return formula::Variant(ZahlwortText(a.text(0))); }},
    {"TSchuljahrFunction", "SchuljahrToStr", Kategorie::KelvAllgemein,
     "function SchuljahrToStr(aJahr, aAbschnitt: integer): String;",
     [](Aufruf &a) { return formula::Variant(SchuljahrZuText(a.zahl(0), a.zahl(1))); }},
    {"TSchuljahrFunctionEx", "SchuljahrToStrEx", Kategorie::KelvAllgemein,
     "function SchuljahrToStrEx(aJahr, aAbschnitt: integer; Format: String; AbschnittVorn: Boolean): String;",
     [](Aufruf &a) {
         return formula::Variant(SchuljahrFormatiert(a.zahl(0), a.zahl(1), a.text(2), a.wahr(3)));
     }},
    {"TRtfToPlaintextFunction", "RtfToPlaintext", Kategorie::KelvAllgemein,
     "function RtfToPlaintext(ArtfText: String): String;",
     [](Aufruf &a) {
         const QString rtf = a.text(0);
         return formula::Variant(rtf.isEmpty() ? QString() : RtfToPlainText(rtf));
     }},
    {"TGeschlechtToStringFunction", "GeschlechtToString", Kategorie::KelvAllgemein,
     "function GeschlechtToString(aGeschlecht: integer; aMaennl_Form, aWeibl_Form: String): String;",
     [](Aufruf &a) { return formula::Variant(a.zahl(0) == 3 ? a.text(1) : a.text(2)); }},
    {"TAnzahlElementeFunction", "AnzahlElemente", Kategorie::KelvAllgemein,
     "function AnzahlElemente(text, trennzeichen: string): integer;",
     [](Aufruf &a) { return formula::Variant(qint32(TokenCount(a.text(0), a.text(1)))); }},
    {"TEinzelElementFunction", "EinzelElement", Kategorie::KelvAllgemein,
     "function EinzelElement(text, trennzeichen: string; position: integer ): string;",
     [](Aufruf &a) { return formula::Variant(GetToken(a.text(0), a.text(1), a.zahl(2))); }},
    {"TSetNotenListeFunction", "LoadNotenListe", Kategorie::KelvAllgemein,
     "procedure LoadNotenliste(aFileName: String);",
     [](Aufruf &a) {
         // The bool result is dropped, so a script is not told when the file is missing; the
         // previous list then stays in force.
         NotenTexteLaden(a.text(0));
         return formula::Variant();
     }},
    {"TJahrgangsIntervallFunction", "JahrgangsListe", Kategorie::KelvTessil,
     "function JahrgangsListe(Const aEndJG: String; const aDiff: Integer): String;",
     [](Aufruf &a) { return formula::Variant(JahrgangsListeText(a.text(0), a.zahl(1))); }},
    {"TSetNotenListePromptFunction", "SelectNotenListe", Kategorie::EingabeUndAuswahl, "procedure SelectNotenliste;",
     [](Aufruf &a) {
         const QString datei =
             ui::askOpenFileName(a.lauf().dialogParent, QStringLiteral("Öffnen"), QStringLiteral("*.ndf"),
                                 QtDateifilter(QStringLiteral("Notendefinitionsdateien|*.ndf|Alle Dateien|*.*")));
         // An empty name means that no file was chosen; the current list is kept.
         if (!datei.isEmpty())
             NotenTexteLaden(datei);
         return formula::Variant();
     }},
    {"TQuotedStrFunction", "QuotedStr", Kategorie::Hilfsfunktionen, "function QuotedStr(Const Value: String): String;",
     [](Aufruf &a) {
         QString text = a.text(0);
         // Inner quotes are doubled before the outer ones are added, otherwise the outer ones
         // would be doubled too: O'Neil becomes 'O''Neil'.
         text.replace(QLatin1Char('\''), QStringLiteral("''"));
         return formula::Variant(QLatin1Char('\'') + text + QLatin1Char('\''));
     }},
});

const bool zustand = FamilienZustandRegistrieren(&notenListeAnlegen, &notenListeFreigeben);

} // namespace reports::skript::texte

namespace reports::skript {

// Returns a copy, so a caller's changes do not reach the list the scripts use.
QStringList NotenTexte()
{
    return texte::notenListe();
}

// Collects the new lines first and replaces the whole list in one step; nothing is merged with the
// old entries. If the section yields no values, the list ends up empty and the result is still
// true.
bool NotenTexteLaden(const QString &datei)
{
    if (datei.isEmpty() || !QFileInfo(datei).isFile())
        return false;
    const util::IniFile ini(datei);
    QStringList zeilen;
    for (const auto &[schluessel, wert] : ini.sectionValues(QStringLiteral("NoteN")))
        zeilen << schluessel + QLatin1Char('=') + wert;
    texte::notenListe() = zeilen;
    return true;
}

QString ZahlwortText(const QString &zahl)
{
    static const char16_t *const worte[] = {u" Null", u" Eins",   u" Zwei", u" Drei", u" Vier",
                                            u" Fünf", u" Sechs", u" Sieben", u" Acht", u" Neun"};
    const QChar trenner = LocaleDecimalSeparator();
    QString text = zahl;
    // Comma and point both become the locale's separator, so "2,5" and "2.5" read the same
    // whatever the locale is.
    text.replace(QLatin1Char(','), trenner).replace(QLatin1Char('.'), trenner);
    // A whole number gets a decimal part: "12" becomes " Eins Zwei Komma Null".
    if (!text.contains(trenner))
        text += trenner + QStringLiteral("0");
    QString out;
    // Signs, blanks and letters match neither branch and are left out. Each word brings its own
    // leading blank, so the result starts with one.
    for (const QChar c : std::as_const(text)) {
        if (c == trenner)
            out += QStringLiteral(" Komma");
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += QString::fromUtf16(worte[c.unicode() - '0']);
    }
    return out;
}

QString SchuljahrZuText(int jahr, int abschnitt)
{
    QString s = texte::schuljahrRoh(jahr, abschnitt);
    // The only blank schuljahrRoh can produce is the padding of the following year, so replacing
    // all blanks turns "2008/ 9.1" into "2008/09.1" and touches nothing else.
    s.replace(QLatin1Char(' '), QLatin1Char('0'));
    return s;
}

// An empty format returns the raw text with its blank, "2008/ 9", not the zero-filled one of
// SchuljahrZuText. With a format, the section is passed on even when it is 0.
QString SchuljahrFormatiert(int jahr, int abschnitt, const QString &format, bool abschnittVorn)
{
    if (format.isEmpty())
        return texte::schuljahrRoh(jahr, abschnitt);
    const qint32 folgejahr = qint32((qint64(jahr) + 1) % 100);
    // The order decides what a placeholder without an index receives. With abschnittVorn, "%d.
    // %d/%.2d" for 2008 and section 1 gives "1. 2008/09"; without it the section comes last.
    const qint32 vorn[3] = {abschnitt, jahr, folgejahr};
    const qint32 hinten[3] = {jahr, folgejahr, abschnitt};
    return texte::ganzzahlFormatieren(format, abschnittVorn ? vorn : hinten);
}

QString JahrgangsListeText(const QString &endJG, int diff)
{
    // the substring test distinguishes capitals, the item test does not
    const bool oberstufe = !endJG.isEmpty() && texte::OberstufenJahrgaenge.contains(endJG, Qt::CaseSensitive);
    // "10" to "13" do not occur in the upper-school text and so select the numeric list. "1" does
    // occur in it as part of "01", but then equals no item, and the result is empty.
    const QStringList liste = (oberstufe ? texte::OberstufenJahrgaenge : texte::Jahrgaenge).split(QLatin1Char(','));
    qsizetype ende = -1;
    for (qsizetype k = 0; k < liste.size() && ende < 0; ++k) {
        if (liste[k].compare(endJG, Qt::CaseInsensitive) == 0)
            ende = k;
    }
    // Tested before the range check, so an unknown level or a negative diff gives an empty text
    // and never an exception.
    if (ende < 0 || diff < 0)
        return {};
    // "11" with diff 3 is found at position 10 and starts at 7, giving "08,09,10,11". "02" with
    // diff 3 gives 1 - 3 = -2 and throws.
    const qint64 anfang = qint64(ende) - diff;
    if (anfang < 0)
        throw formula::ERangeError(QStringLiteral("List index out of bounds (%1)").arg(anfang));
    return liste.mid(anfang, ende - anfang + 1).join(QLatin1Char(','));
}

} // namespace reports::skript
