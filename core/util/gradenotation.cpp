/*
 * Translates grades between three spellings by walking one fixed table: note, points and words.
 * The lookups by note and by points scan from the top and stop at the first hit, so the order of
 * the rows decides the answer wherever a spelling occurs twice. The validity checks use the same
 * lookups and also accept the empty text. The two number readers and the deficit test stand apart
 * from the table and work on plain integers.
 */
#include "gradenotation.h"

#include <iterator>

namespace {

struct Row
{
    const char16_t *note;
    const char16_t *punkte;
    const char16_t *worte;
};

// The one-digit points come before their two-digit twins, so a search by note meets "9" for "3+"
// and never reaches "09". The twins let a search by points find either spelling. "--" is shared by
// several codes, so points alone don't identify those.
const Row kRows[] = {
    {u"1+", u"15", u"sehr gut"},
    {u"1", u"14", u"sehr gut"},
    {u"1-", u"13", u"sehr gut"},
    {u"2+", u"12", u"gut"},
    {u"2", u"11", u"gut"},
    {u"2-", u"10", u"gut"},
    {u"3+", u"9", u"befriedigend"},
    {u"3", u"8", u"befriedigend"},
    {u"3-", u"7", u"befriedigend"},
    {u"4+", u"6", u"ausreichend"},
    {u"4", u"5", u"ausreichend"},
    {u"4-", u"4", u"ausreichend"},
    {u"5+", u"3", u"mangelhaft"},
    {u"5", u"2", u"mangelhaft"},
    {u"5-", u"1", u"mangelhaft"},
    {u"6", u"0", u"ungenügend"},
    {u"3+", u"09", u"befriedigend"},
    {u"3", u"08", u"befriedigend"},
    {u"3-", u"07", u"befriedigend"},
    {u"4+", u"06", u"ausreichend"},
    {u"4", u"05", u"ausreichend"},
    {u"4-", u"04", u"ausreichend"},
    {u"5+", u"03", u"mangelhaft"},
    {u"5", u"02", u"mangelhaft"},
    {u"5-", u"01", u"mangelhaft"},
    {u"6", u"00", u"ungenügend"},
    {u"AT", u"AT", u"Attest"},
    {u"E1", u"E1", u"mit besonderem Erfolg teilgenommen"},
    {u"E2", u"E2", u"mit Erfolg teilgenommen"},
    {u"E3", u"E3", u"teilgenommen"},
    {u"T1", u"--", u"sehr rege teilgenommen"},
    {u"T2", u"--", u"rege teilgenommen"},
    {u"T3", u"--", u"teilgenommen"},
    {u"AM", u"--", u"(abgemeldet)"},
    {u"NB", u"--", u"(kann nicht beurteilt werden)"},
    {u"NT", u"--", u"(nicht teilgenommen)"},
    {u"NE", u"--", u"(nicht erteilt)"},
    {u"LM", u"--", u"(kein Unterricht wegen Lehrermangel)"},
};

// Compared in place: the table is walked for every grade a rule or a rebuild reads.
bool same(const QString &text, const char16_t *cell)
{
    // The whole text must match; blanks around it are not trimmed, so " 1" finds nothing.
    return text.compare(QStringView(cell), Qt::CaseInsensitive) == 0;
}

const Row *findByNote(const QString &note)
{
    for (const Row &row : kRows) {
        if (same(note, row.note)) {
            return &row;
        }
    }
    return nullptr;
}

const Row *findByPunkte(const QString &punkte)
{
    for (const Row &row : kRows) {
        if (same(punkte, row.punkte)) {
            return &row;
        }
    }
    return nullptr;
}

bool toDecimal(const QString &text, int &value)
{
    bool ok = false;
    const QString t = text.trimmed();
    // decimal only: no hexadecimal or other prefixes
    for (qsizetype i = 0; i < t.size(); ++i) {
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
        const QChar c = t.at(i);
        if (!(c.isDigit() && c.unicode() < 128) &&
            !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))) {
            return false;
        }
    }
    // Empty text, a lone sign or a number beyond int fails here through ok.
    value = t.toInt(&ok, 10);
    return ok;
}

} // namespace

QString PunkteZuNote(const QString &punkte)
{
    const Row *row = findByPunkte(punkte);
    return row ? QString::fromUtf16(row->note) : QString();
}

QString NoteZuPunkte(const QString &note)
{
    const Row *row = findByNote(note);
    if (!row) {
        return QStringLiteral("--");
    }
    QString punkte = QString::fromUtf16(row->punkte);
    // Brings the one-digit table form to two places: "3+" finds "9" and returns "09".
    if (punkte.size() == 1) {
        punkte.prepend(QLatin1Char('0'));
    }
    return punkte;
}

QString NoteZuWorten(const QString &note, bool mitTendenz)
{
    const Row *row = findByNote(note);
    if (!row) {
        return QString(20, QLatin1Char('-'));
    }
    QString worte = QString::fromUtf16(row->worte);
    if (mitTendenz) {
        // With the tendency, "2+" gives "gut (plus)" and "1-" gives "sehr gut (minus)".
        if (note.contains(QLatin1Char('+'))) {
            worte += QStringLiteral(" (plus)");
        } else if (note.contains(QLatin1Char('-'))) {
            worte += QStringLiteral(" (minus)");
        }
    }
    return worte;
}

bool IstGueltigePunktzahl(const QString &punkte)
{
    return punkte.isEmpty() || findByPunkte(punkte) != nullptr;
}

bool IstPunktwert(const QString &punkte)
{
    const Row *row = findByPunkte(punkte);
    if (!row) {
        return false;
    }
    // Tests the table's spelling rather than the caller's, so "at" is excluded like "AT".
    const QString p = QString::fromUtf16(row->punkte);
    return p != QLatin1String("AT") && p != QLatin1String("--");
}

bool IstGueltigeNote(const QString &note)
{
    return note.isEmpty() || findByNote(note) != nullptr;
}

int ZahlOderNull(const QString &text)
{
    int value = 0;
    return toDecimal(text, value) ? value : 0;
}

int ZahlOderMinusEins(const QString &text)
{
    int value = 0;
    return toDecimal(text, value) ? value : -1;
}

bool IstDefizit(int punkte)
{
    // The -1 that ZahlOderMinusEins gives for unreadable text falls outside the range; the 0 from
    // ZahlOderNull would count as a deficit.
    return punkte >= 0 && punkte <= 4;
}
