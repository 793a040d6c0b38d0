#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <vector>

#include "core/util/tokens.h"
#include "upperschool/kurztexte.h"
#include "upperschool/textmerker.h"

namespace upperschool {

// The course checks and the marking split the same few lists again and again: the splits are kept.
inline TTextMerker<QStringList, 251> &gemerkteZerlegungen()
{
    thread_local TTextMerker<QStringList, 251> zerlegt;
    return zerlegt;
}

// One text per entry of the lists split anew: the same few subject codes come back in every
// student's lists, so an entry shares the buffer of the last one of its spelling instead of being
// made anew, and the subject table's questions find it by that buffer.
inline QString gemeinsamerEintrag(QStringView e)
{
    thread_local std::array<QString, 127> eintraege;
    unsigned h = 0;
    for (const QChar c : e)
        h = h * 31u + c.unicode();
    QString &platz = eintraege[h % eintraege.size()];
    if (!gleich(platz, e))
        platz = e.toString();
    return platz;
}

// The entries of a ";"-list of subjects; an empty list has none (split would give one empty entry).
// Const, so that looping over it never copies the kept split.
inline const QStringList listenEintraege(const QString &liste)
{
    if (liste.isEmpty())
        return {};
    if (const QStringList *e = gemerkteZerlegungen().finden(liste))
        return *e;
    const QStringView l(liste);
    // An empty entry is left to split, whose empty text it is.
    if (l.startsWith(QLatin1Char(';')) || l.endsWith(QLatin1Char(';')) || l.contains(QLatin1String(";;")))
        return gemerkteZerlegungen().merken(liste, liste.split(QLatin1Char(';')));
    QStringList eintraege;
    eintraege.reserve(l.count(QLatin1Char(';')) + 1);
    for (qsizetype ab = 0;;) {
        const qsizetype bis = l.indexOf(QLatin1Char(';'), ab);
        eintraege.append(gemeinsamerEintrag(l.sliced(ab, (bis < 0 ? l.size() : bis) - ab)));
        if (bis < 0)
            break;
        ab = bis + 1;
    }
    return gemerkteZerlegungen().merken(liste, std::move(eintraege));
}

// UnionOfLists, kept per pair of list texts: the rules and the marking unite the same few lists at
// every check, and a kept union's split is then kept as well. A slot holds copies of both texts, so
// that neither buffer can change or be reused while it names them; texts without a buffer of their
// own are united anew, empty ones all count as the one empty list.
inline QString vereinigteListen(const QString &a, const QString &b)
{
    const auto eigen = [](const QString &s) { return s.isEmpty() || s.data_ptr().isMutable(); };
    if (!eigen(a) || !eigen(b))
        return UnionOfLists(a, b);
    struct Platz
    {
        QString a, b, vereinigt;
        bool belegt = false;
    };
    thread_local std::array<Platz, 61> plaetze;
    const auto gleicherText = [](const QString &gemerkt, const QString &s) {
        return gemerkt.size() == s.size() && (s.isEmpty() || gemerkt.constData() == s.constData());
    };
    const quintptr pa = a.isEmpty() ? 0 : quintptr(a.constData()) >> 4;
    const quintptr pb = b.isEmpty() ? 0 : quintptr(b.constData()) >> 4;
    Platz &p = plaetze[(pa * 31 + pb) % plaetze.size()];
    if (p.belegt && gleicherText(p.a, a) && gleicherText(p.b, b))
        return p.vereinigt;
    p.a = a;
    p.b = b;
    p.vereinigt = UnionOfLists(a, b);
    p.belegt = true;
    return p.vereinigt;
}

// Builds a ";"-list from empty as AddToList does, keeping its entries on the way, and hands them in
// as the list's split when done: the entries share the texts they were given (the rows' own), which
// the subject table then finds without a search.
class TListenAufbau
{
public:
    void hinzu(const QString &eintrag)
    {
        if (!m_vollstaendig || mehrereEintraege(eintrag)) { // several entries at once: as AddToList
            AddToList(m_liste, eintrag);
            m_vollstaendig = false;
            return;
        }
        if (m_liste.isEmpty()) {
            if (!eintrag.isEmpty()) { // an empty entry stays out of an empty list
                m_liste = eintrag;
                m_eintraege = {eintrag};
            }
            return;
        }
        // The same row's text comes again (a course kind per half-year): its buffer answers first.
        for (const QString &e : std::as_const(m_eintraege))
            if ((e.constData() == eintrag.constData() && e.size() == eintrag.size()) || gleich(e, eintrag))
                return;
        if (m_eintraege.size() == 1) { // a second entry: room for a list of a few more at once
            m_liste.reserve(8 * (m_liste.size() + 1));
            m_eintraege.reserve(8);
        }
        m_liste += QLatin1Char(';');
        m_liste += eintrag;
        m_eintraege.append(eintrag);
    }

    // The list into ziel; its split kept for listenEintraege. The builder starts empty again.
    void fertig(QString &ziel)
    {
        ziel = std::move(m_liste);
        if (m_vollstaendig && !ziel.isEmpty())
            gemerkteZerlegungen().merken(ziel, std::move(m_eintraege));
        *this = TListenAufbau();
    }

private:
    // Whether the text holds a ";": looked for inline, an entry has a few letters.
    static bool mehrereEintraege(QStringView eintrag)
    {
        for (const QChar c : eintrag)
            if (c == QLatin1Char(';'))
                return true;
        return false;
    }
    QString m_liste;
    QStringList m_eintraege;
    bool m_vollstaendig = true;
};

// Whether the list has an entry equal to fach ignoring case, without splitting it. The entries are
// found and compared inline: the rules and the marking ask it per row and step, and the tokenizer's
// search and Qt's comparison are library calls per entry.
inline bool hatEintragOhneGross(QStringView liste, QStringView fach)
{
    if (liste.isEmpty())
        return false;
    const char16_t *const anfang = liste.utf16();
    const char16_t *const ende = anfang + liste.size();
    for (const char16_t *ab = anfang;;) {
        const char16_t *bis = ab;
        while (bis != ende && *bis != u';')
            ++bis;
        if (gleichOhneGross(QStringView(ab, bis), fach))
            return true;
        if (bis == ende)
            return false;
        ab = bis + 1;
    }
}

// A ";"-list as the positions of its entries in a TEintragsTabelle, in the list's order.
using TEintragsListe = QVarLengthArray<quint16, 24>;

// The distinct entry texts of one student's lists: the marking unites, subtracts and searches the
// same few lists at every node of its search, and positions compare where texts are split and
// compared. Each operation gives, position for entry, what its text form in tokens.h gives: order,
// duplicates and the empty entry as there.
class TEintragsTabelle
{
public:
    TEintragsTabelle() { m_kopf.fill(-1); }
    void leeren()
    {
        m_texte.clear();
        m_naechster.clear();
        m_kopf.fill(-1);
        m_leer = -1;
    }
    int anzahl() const { return int(m_texte.size()); }
    const QString &text(int e) const { return m_texte[size_t(e)]; }

    // The position of an entry's text, taken up where new. Found by a small hash of its length and
    // ends: a marking takes up a few dozen entries, each asked for again in several lists.
    int position(const QString &eintrag)
    {
        const size_t h = streuwert(eintrag);
        for (int i = m_kopf[h]; i >= 0; i = m_naechster[size_t(i)])
            if (gleicherText(m_texte[size_t(i)], eintrag))
                return i;
        const int e = int(m_texte.size());
        m_texte.push_back(eintrag);
        m_naechster.push_back(m_kopf[h]);
        m_kopf[h] = e;
        if (eintrag.isEmpty())
            m_leer = e;
        return e;
    }
    // The entries of a list as listenEintraege splits it.
    TEintragsListe aufnehmen(const QString &liste)
    {
        TEintragsListe l;
        for (const QString &e : listenEintraege(liste))
            l.append(quint16(position(e)));
        return l;
    }
    // The list's text, as the text forms would have built it.
    QString alsText(const TEintragsListe &l) const
    {
        // One entry is its own text, as appending it to the null text gives; more in one allocation.
        if (l.size() <= 1)
            return l.isEmpty() ? QString() : text(l[0]);
        qsizetype laenge = l.size() - 1;
        for (const quint16 e : l)
            laenge += text(e).size();
        QString t(laenge, Qt::Uninitialized);
        QChar *ziel = t.data();
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (i > 0)
                *ziel++ = QLatin1Char(';');
            const QString &e = text(l[i]);
            ziel = std::copy_n(e.constData(), e.size(), ziel);
        }
        return t;
    }

    // IsInList of one entry; the empty entry is in the empty list, as the text search finds it.
    bool enthalten(int e, const TEintragsListe &l) const
    {
        if (l.isEmpty())
            return e == m_leer;
        for (const quint16 x : l)
            if (x == e)
                return true;
        return false;
    }
    // hatEintragOhneGross.
    bool enthaltenOhneGross(int e, const TEintragsListe &l) const
    {
        for (const quint16 x : l)
            if (x == e || gleichOhneGross(text(x), text(e)))
                return true;
        return false;
    }
    // AddToList of one entry: an empty entry stays out of an empty list.
    void hinzu(TEintragsListe &l, int e) const
    {
        if (!enthalten(e, l))
            l.append(quint16(e));
    }
    // UnionOfLists.
    TEintragsListe vereinigt(const TEintragsListe &a, const TEintragsListe &b) const
    {
        TEintragsListe v;
        for (const quint16 e : a)
            hinzu(v, e);
        for (const quint16 e : b)
            hinzu(v, e);
        return v;
    }
    // ListWithout.
    TEintragsListe ohne(const TEintragsListe &a, const TEintragsListe &b) const
    {
        if (b.isEmpty())
            return a;
        TEintragsListe v;
        for (const quint16 e : a)
            if (!enthalten(e, b))
                hinzu(v, e);
        return v;
    }
    // IntersectionOfLists.
    TEintragsListe schnitt(const TEintragsListe &a, const TEintragsListe &b) const
    {
        TEintragsListe v;
        for (const quint16 e : a)
            if (enthalten(e, b))
                hinzu(v, e);
        return v;
    }

private:
    static size_t streuwert(QStringView t)
    {
        return t.isEmpty() ? 0 : (size_t(t.size()) * 31u + t.front().unicode() + t.back().unicode() * 7u) % 64u;
    }
    std::vector<QString> m_texte;
    std::vector<int> m_naechster; // per entry: the one before it of the same hash, -1 where none
    std::array<int, 64> m_kopf;   // per hash: its newest entry, -1 where none
    int m_leer = -1;              // the empty entry's position, -1 while there is none
};

} // namespace upperschool
