/*
 * Stateless helpers for lists kept as one delimited string: they search, extend, split and join
 * such texts and cut pieces out of them. The search and the duplicate test share one matcher,
 * which treats the ends of the list like delimiters, so a list with one entry needs no special
 * case. An empty marker or an index out of range gives an empty string and no error.
 */
#include "rules/prognoselisten.h"

#include <iterator>

namespace rules::prognose {

namespace {

constexpr char16_t kKandidaten[] = {u';', u',', u'|', u'\t'};

// One pass over the text instead of one count per candidate; ties go to the earlier candidate.
QChar haeufigstesTrennzeichen(const QString &text)
{
    qsizetype anz[std::size(kKandidaten)] = {};
    for (const QChar c : text)
        for (size_t k = 0; k < std::size(kKandidaten); ++k)
            if (c.unicode() == kKandidaten[k])
                ++anz[k];
    size_t best = 0;
    for (size_t k = 1; k < std::size(kKandidaten); ++k)
        if (anz[k] > anz[best])
            best = k;
    return QChar(kKandidaten[best]);
}

// `token` stands between two delimiters or the list's ends: the same as searching delimiter, token
// and delimiter in the list framed by the delimiter, without building either text.
bool zwischenTrennern(QStringView token, const QString &liste, QChar t, Qt::CaseSensitivity cs)
{
    const qsizetype n = liste.size(), len = token.size();
    for (qsizetype p = 0; p + len <= n; ++p) {
        // Both borders are tested before the compare, so "M" is not found in "MU,D": at p = 0 the
        // next character is U and not the comma.
        if ((p > 0 && liste.at(p - 1) != t) || (p + len < n && liste.at(p + len) != t))
            continue;
        if (QStringView(liste).mid(p, len).compare(token, cs) == 0)
            return true;
    }
    return false;
}

} // namespace

QString TrennzeichenErmitteln(const QString &text)
{
    return QString(haeufigstesTrennzeichen(text));
}

bool IstTokenInListe(const QString &token, const QString &liste, const QString &trenner, bool mitGross)
{
    const Qt::CaseSensitivity cs = mitGross ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A tab trims to nothing as well but is a real delimiter, so it is exempt from detection.
    const bool erkennen = trenner.trimmed().isEmpty() && trenner != QLatin1String("\t");
    const QChar t = erkennen ? haeufigstesTrennzeichen(liste) : trenner.size() == 1 ? trenner.at(0) : QChar();
    // a letter as delimiter would compare without case too; longer ones may overlap the token
    if (!t.isNull() && t.unicode() < 128 && !t.isLetter())
        return zwischenTrennern(token, liste, t, cs);
    return (trenner + liste + trenner).contains(trenner + token + trenner, cs);
}

void AnhaengenAn(QString &a, const QString &b, const QString &trenner, bool eindeutig, bool trimmen)
{
    QStringView neu(b);
    if (trimmen) {
        if (!a.isEmpty() && (a.front().isSpace() || a.back().isSpace())) {
            a = a.trimmed();
        }
        neu = neu.trimmed();
    }
    // An empty side gets no delimiter. b itself is reused when trimming removed nothing, which the
    // equal length proves.
    if (a.isEmpty() || neu.isEmpty()) {
        a = a + (neu.size() == b.size() ? b : neu.toString());
        return;
    }
    // Entries are told apart by the delimiter found in a, not by trenner, and case is ignored:
    // with a = "D,M" and neu = "m" nothing is added.
    if (eindeutig && zwischenTrennern(neu, a, haeufigstesTrennzeichen(a), Qt::CaseInsensitive)) {
        return;
    }
    a += trenner;
    a += neu;
}

QString AnhaengenMitTrenner(QString a, QString b, const QString &trenner, bool eindeutig, bool trimmen)
{
    AnhaengenAn(a, b, trenner, eindeutig, trimmen);
    return a;
}

QString Token(int n, const QString &trenner, const QString &text)
{
    // n counts from 1: Token(2, ",", "D,E,M") gives E. A blank delimiter, even a space or a tab,
    // gives an empty string.
    if (n <= 0 || text.trimmed().isEmpty() || trenner.trimmed().isEmpty()) {
        return QString();
    }
    const QStringList teile = text.split(trenner);
    return n <= teile.size() ? teile.at(n - 1) : QString();
}

QString TextVor(const QString &teil, const QString &text)
{
    const qsizetype p = teil.isEmpty() ? -1 : text.indexOf(teil);
    return p < 0 ? QString() : text.left(p);
}

QString TextNach(const QString &teil, const QString &text)
{
    const qsizetype p = teil.isEmpty() ? -1 : text.indexOf(teil);
    return p < 0 ? QString() : text.mid(p + teil.size());
}

QString TextZwischen(const QString &a, const QString &b, const QString &text)
{
    const qsizetype p = a.isEmpty() ? -1 : text.indexOf(a);
    if (p < 0 || b.isEmpty()) {
        return QString();
    }
    // Searching behind the first marker lets a and b be equal: "|" twice in "x|y|z" gives p = 1, q
    // = 3 and a middle of 3 - 1 - 1 = 1 character, y.
    const qsizetype q = text.indexOf(b, p + a.size());
    return q < 0 ? QString() : text.mid(p + a.size(), q - p - a.size());
}

void TextTeilen(const QString &trenner, const QString &text, QStringList &liste)
{
    liste.clear();
    if (text.isEmpty()) {
        return;
    }
    if (trenner.isEmpty()) {
        liste << text;
        return;
    }
    liste = text.split(trenner);
    // One trailing delimiter ends the list instead of opening an empty entry: "D,E," gives two
    // entries, "D,E,," three.
    if (liste.size() > 1 && liste.last().isEmpty()) {
        liste.removeLast();
    }
}

QString ListeVerbinden(const QString &trenner, const QStringList &liste)
{
    return trenner.isEmpty() ? QString() : liste.join(trenner);
}

} // namespace rules::prognose
