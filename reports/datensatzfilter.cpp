/*
 * Parses a script's filter condition once, binds its terms to the columns of a data set and then
 * tests row after row. The constructor splits the text into terms, Binden looks up the columns and
 * reads the comparison values in the column's kind, and termPruefen judges one value. TdmReports
 * keeps the parsed condition per data set and binds it again when text or fields change. Problems
 * met on the way are collected once each as notes, which stay until FilterHinweiseLeeren drops
 * them together with the parsed conditions.
 */
#include "reports/datensatzfilter.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "reports/dmreports.h"

namespace reports {

namespace datensatzfilter_detail {

// Null gives an empty text, so a null field and an empty one compare alike. Booleans are spelled
// "True" and "False" here, since QVariant would write them in small letters.
QString feldText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// A number written with a German decimal comma or a point.
bool zahlLesen(const QString &text, double &zahl)
{
    // "2,5" and "2.5" both give 2.5. Thousands marks are not understood: "1.234,5" turns into
    // "1.234.5" and is no number.
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    zahl = t.toDouble(&ok);
    return ok;
}

// Numeric variants are taken directly and booleans as 1 or 0; other types go through their text,
// so a number stored as text still compares as a number.
bool zahlAusWert(const QVariant &v, double &zahl)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        zahl = v.toDouble();
        return true;
    case QMetaType::Bool:
        zahl = v.toBool() ? 1 : 0;
        return true;
    default:
        return zahlLesen(v.toString(), zahl);
    }
}

// Takes the clock time as written and labels it UTC, without converting. Column values and
// comparison values both pass through here, so their order does not depend on the machine's time
// zone or on daylight saving.
QDateTime utc(const QDate &d, const QTime &t)
{
    return QDateTime(d, t, Qt::UTC);
}

} // namespace datensatzfilter_detail

using namespace datensatzfilter_detail;

// Date and date-time variants are used directly, everything else is read from its text. *ok is
// false, and the result invalid, when no format fits or when a time part is present but
// unreadable. A date without a time means midnight, so "Datum > 01.01.2010" also accepts 8:00 on
// that day.
QDateTime TFilterBedingung::DatumLesen(const QVariant &wert, bool *ok)
{
    *ok = true;
    switch (wert.metaType().id()) {
    case QMetaType::QDate:
        if (wert.toDate().isValid())
            return utc(wert.toDate(), QTime(0, 0));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = wert.toDateTime();
        if (dt.isValid())
            return utc(dt.date(), dt.time());
        break;
    }
    default: {
        const QString t = wert.toString().trimmed();
        static const char *const datumsformate[] = {"d.M.yyyy", "d.M.yy", "yyyy-MM-dd"};
        static const char *const zeitformate[] = {"H:mm:ss", "H:mm", "HH:mm:ss.zzz"};
        // The first blank or "T" separates date and time, which covers "1.8.2010 7:30" as well as
        // "2010-08-01T07:30".
        const qsizetype trenner = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
        const QString datumTeil = trenner < 0 ? t : t.left(trenner);
        const QString zeitTeil = trenner < 0 ? QString() : t.mid(trenner + 1).trimmed();
        for (const char *df : datumsformate) {
            QDate d = QDate::fromString(datumTeil, QLatin1String(df));
            if (!d.isValid())
                continue;
            // Qt reads a two-digit year into the 1900s. Years before 1950 are moved up by a
            // century: "1.8.10" gives 1910 and then 2010, while "1.8.75" stays 1975.
            if (QLatin1String(df) == QLatin1String("d.M.yy") && d.year() < 1950)
                d = d.addYears(100);
            if (zeitTeil.isEmpty())
                return utc(d, QTime(0, 0));
            for (const char *zf : zeitformate) {
                const QTime z = QTime::fromString(zeitTeil, QLatin1String(zf));
                if (z.isValid())
                    return utc(d, z);
            }
        }
        break;
    }
    }
    *ok = false;
    return {};
}

TFilterBedingung::TFilterBedingung(const QString &bedingung) : m_text(bedingung)
{
    QString c = bedingung.trimmed();
    // Each operator and connective is reduced to one character, so that splitting and searching
    // below need single characters only. The blanks around "or" and "and" are part of the search,
    // which keeps a word such as "Nordstadt" whole. m_text keeps the original wording, because
    // FilterDatensatz compares it to notice a changed condition.
    c.replace(QStringLiteral("<>"), QStringLiteral("~"));
    c.replace(QStringLiteral(" or "), QStringLiteral("|"), Qt::CaseInsensitive);
    c.replace(QStringLiteral(" and "), QStringLiteral("&"), Qt::CaseInsensitive);
    const bool und = c.contains(QLatin1Char('&'));
    m_oder = c.contains(QLatin1Char('|'));
    // There is no precedence between the two connectives. A mixed condition gets no terms, and
    // Pruefen lets its rows pass with a note.
    if (und && m_oder) {
        m_gemischt = true;
        return;
    }
    const QStringList teile = c.split(m_oder ? QLatin1Char('|') : QLatin1Char('&'));
    static const QChar zeichen[] = {QLatin1Char('='), QLatin1Char('~'), QLatin1Char('>'), QLatin1Char('<')};
    for (const QString &teil : teile) {
        Term t;
        t.text = teil.trimmed();
        qsizetype pos = -1;
        // The loop index is cast to Operator, so the order of zeichen must match the first four
        // values of that enum. If none of the characters occurs, op stays opKeiner and the term
        // later counts as true.
        for (int i = 0; i < 4 && pos < 0; ++i) {
            pos = teil.indexOf(zeichen[i]);
            if (pos >= 0)
                t.op = Operator(i);
        }
        if (pos >= 0) {
            t.feld = teil.left(pos).trimmed();
            QString w = teil.mid(pos + 1).trimmed();
            w.remove(QLatin1Char('"'));
            w.remove(QLatin1Char('\''));
            w.replace(QStringLiteral(" ;"), QStringLiteral(";"));
            w.replace(QStringLiteral("; "), QStringLiteral(";"));
            w = w.trimmed();
            t.werteText = w;
            // The stars are judged on the whole value text and then hold for every pattern. "M*;
            // K*" becomes "M*;K*", ends with a star and yields the patterns "M" and "K", both
            // tested as beginnings.
            t.sternVorn = w.startsWith(QLatin1Char('*'));
            t.sternHinten = w.endsWith(QLatin1Char('*'));
            // An empty value leaves the list empty instead of holding one empty entry; that is how
            // "Name =" comes to ask for empty texts.
            if (!w.isEmpty())
                for (const QString &einzeln : w.split(QLatin1Char(';')))
                    t.werte << einzeln.trimmed();
            for (QString m : std::as_const(t.werte))
                t.muster << m.remove(QLatin1Char('*'));
        }
        m_terme << t;
    }
}

// Reads the comparison values here so that the rows need no parsing. The results of an earlier
// binding are cleared first, because the same condition is bound again when the field layout
// changes.
void TFilterBedingung::Binden(const std::function<Spalte(const QString &)> &spalte)
{
    for (Term &t : m_terme) {
        t.index = -1;
        if (t.op == opKeiner)
            continue;
        const Spalte s = spalte(t.feld);
        t.index = s.index;
        t.art = s.art;
        t.zahlen.clear();
        t.datumWerte.clear();
        t.ersterLesbar = false;
        if (t.index < 0 || t.art == FilterFeldArt::Text)
            continue;
        // An unreadable value still gets an entry, an invalid date or a NaN, so that zahlen or
        // datumWerte keeps the same positions as werte. termPruefen relies on that when it uses
        // one index for both lists.
        for (const QString &w : std::as_const(t.werte)) {
            if (t.art == FilterFeldArt::DatumZeit) {
                bool ok = false;
                const QDateTime d = DatumLesen(w, &ok);
                t.datumWerte << (ok ? d : QDateTime());
            } else {
                double z = 0;
                t.zahlen << (zahlLesen(w, z) ? z : std::numeric_limits<double>::quiet_NaN());
            }
        }
        if (t.art == FilterFeldArt::DatumZeit) {
            // The first value decides whether the term can be evaluated at all, and it is the one
            // used by ">" and "<". Later unreadable values are compared as text.
            t.ersterLesbar = !t.datumWerte.isEmpty() && t.datumWerte.first().isValid();
            t.datum = t.ersterLesbar ? t.datumWerte.first() : QDateTime();
        } else {
            t.ersterLesbar = !t.zahlen.isEmpty() && !std::isnan(t.zahlen.first());
            t.zahl = t.ersterLesbar ? t.zahlen.first() : 0;
        }
    }
}

// Without a list nothing is recorded. A text already in the list is not added again.
void TFilterBedingung::melden(QStringList *probleme, const QString &text)
{
    if (probleme && !probleme->contains(text))
        probleme->append(text);
}

QString TFilterBedingung::gemischtText() const
{
    return QStringLiteral("„und“ und „oder“ zusammen werden nicht ausgewertet");
}

// Judges one term against one column value. Whatever prevents a real comparison adds a note and
// returns true; with "or" such a term therefore lets the row pass, with "and" it leaves the
// decision to the other terms. Text columns are handled first, then dates, and what remains is
// compared as numbers.
bool TFilterBedingung::termPruefen(const Term &t, const QVariant &v, QStringList *probleme) const
{
    if (t.op == opKeiner) {
        melden(probleme, QStringLiteral("„%1“ enthält keinen Vergleich").arg(t.text));
        return true;
    }
    if (t.index < 0) {
        melden(probleme, QStringLiteral("das Feld „%1“ gibt es nicht").arg(t.feld));
        return true;
    }
    if (t.art == FilterFeldArt::Text) {
        const QString feld = feldText(v);
        switch (t.op) {
        case opGleich:
            if (t.sternVorn || t.sternHinten) {
                // One matching pattern is enough. A star at both ends searches anywhere in the
                // text, one in front compares the end, one behind compares the beginning.
                for (const QString &m : t.muster) {
                    const bool treffer = t.sternVorn && t.sternHinten ? feld.contains(m, Qt::CaseInsensitive)
                                         : t.sternVorn                ? feld.endsWith(m, Qt::CaseInsensitive)
                                                       : feld.startsWith(m, Qt::CaseInsensitive);
                    if (treffer)
                        return true;
                }
                return false;
            }
            if (t.werte.isEmpty())
                return feld.isEmpty();
            for (const QString &w : t.werte)
                if (feld.compare(w, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        case opUngleich:
            if (t.werte.isEmpty())
                return !feld.isEmpty();
            for (const QString &w : t.werte)
                if (feld.compare(w, Qt::CaseInsensitive) == 0)
                    return false;
            return true;
        // Greater and less use the first value only and, unlike the equality tests, distinguish
        // capital and small letters.
        default:
            if (t.werte.isEmpty()) {
                melden(probleme, QStringLiteral("„%1“ hat keinen Vergleichswert").arg(t.text));
                return true;
            }
            const int c = feld.compare(t.werte.first(), Qt::CaseSensitive);
            return t.op == opGroesser ? c > 0 : c < 0;
        }
    }
    if (!t.ersterLesbar) {
        melden(
            probleme,
            QStringLiteral("der Wert „%1“ ist für das Feld „%2“ nicht lesbar").arg(t.werte.value(0), t.feld));
        return true;
    }
    const bool leer = v.isNull() || !v.isValid();
    if (t.art == FilterFeldArt::DatumZeit) {
        bool ok = true;
        // an empty date counts as the earliest one
        const QDateTime f = leer ? QDateTime() : DatumLesen(v, &ok);
        if (!ok) {
            melden(probleme,
                   QStringLiteral("der Inhalt „%1“ des Feldes „%2“ ist kein Datum").arg(feldText(v), t.feld));
            return true;
        }
        // Returns -1, 0 or 1. An empty field lies before every valid date, so it passes "<" and
        // fails ">".
        auto vergleich = [&](const QDateTime &w) {
            if (!f.isValid())
                return w.isValid() ? -1 : 0;
            return f < w ? -1 : (f > w ? 1 : 0);
        };
        if (t.op == opGleich || t.op == opUngleich) {
            bool gefunden = false;
            // A readable value is compared as a date and never equals an empty field; an
            // unreadable one is compared with the field's text. The loop stops at the first hit,
            // and "<>" is the plain reverse of the result.
            for (qsizetype i = 0; i < t.werte.size() && !gefunden; ++i)
                gefunden = t.datumWerte[i].isValid()
                               ? !leer && vergleich(t.datumWerte[i]) == 0
                               : feldText(v).compare(t.werte[i], Qt::CaseInsensitive) == 0;
            return t.op == opGleich ? gefunden : !gefunden;
        }
        const int c = vergleich(t.datum);
        return t.op == opGroesser ? c > 0 : c < 0;
    }
    // An empty number counts as 0 for ">" and "<" but equals no number. With an empty field
    // "Punkte < 5" is true, "Punkte = 0" is false and "Punkte <> 0" is true.
    double f = 0;
    if (!leer && !zahlAusWert(v, f)) {
        melden(probleme,
               QStringLiteral("der Inhalt „%1“ des Feldes „%2“ ist keine Zahl").arg(feldText(v), t.feld));
        return true;
    }
    if (t.op == opGleich || t.op == opUngleich) {
        bool gefunden = false;
        for (qsizetype i = 0; i < t.werte.size() && !gefunden; ++i)
            gefunden = !std::isnan(t.zahlen[i]) ? !leer && f == t.zahlen[i]
                                                : feldText(v).compare(t.werte[i], Qt::CaseInsensitive) == 0;
        return t.op == opGleich ? gefunden : !gefunden;
    }
    return t.op == opGroesser ? f > t.zahl : f < t.zahl;
}

} // namespace reports

// ---- the report data module's filter event

namespace reports {

// What the filter event remembers between rows: the parsed condition per data set, the notes, and
// a shortcut to the entry used last. The data sets are keys by address and are not owned.
struct TDatensatzFilterSpeicher
{
    struct Eintrag
    {
        std::unique_ptr<TFilterBedingung> bedingung;
        // Number of fields and first field at the last binding. Together they reveal a rebuilt
        // field list; -1 matches no data set and so forces a new binding.
        int felder = -1;
        const db::Field *erstes = nullptr;
    };
    std::unordered_map<const db::Dataset *, Eintrag> eintraege;
    QStringList hinweise;
    // The last data set filtered, while neither the condition list nor its fields changed: the
    // rows of one filtering skip the lookup.
    const db::Dataset *letzterDatensatz = nullptr;
    quint64 stand = 0;
    // Points into the map, whose elements keep their address when others are added. It is set
    // together with letzterDatensatz and may be used only when that matches.
    Eintrag *letzter = nullptr;
    QString letzteBedingung;
    QString letzterName;
};

namespace datensatzfilter_detail {

// Booleans and numeric types share the kind Wert, since zahlAusWert turns a boolean into 1 or 0.
// Memos count as text.
FilterFeldArt feldArt(db::FieldType typ)
{
    switch (typ) {
    case db::FieldType::String:
    case db::FieldType::WideMemo:
    case db::FieldType::Unknown:
        return FilterFeldArt::Text;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        return FilterFeldArt::DatumZeit;
    default:
        return FilterFeldArt::Wert;
    }
}

} // namespace datensatzfilter_detail

} // namespace reports

// Called for a row with the answer in accept, which is left untouched when no condition names the
// data set. The first part is the fast path for further rows of the same filtering; below it the
// condition is looked up, parsed and bound as far as needed.
void TdmReports::FilterDatensatz(db::Dataset &d, bool &accept)
{
    using namespace reports;
    // The shortcut holds while data set, m_filterStand, field count and first field are unchanged.
    // m_filterStand has to change with every change of FFilterConditions, or the rows would still
    // be tested against the old condition.
    if (TDatensatzFilterSpeicher *sp = m_datensatzFilter.get();
        sp && sp->letzterDatensatz == &d && sp->stand == m_filterStand &&
        sp->letzter->felder == d.fieldCount() &&
        sp->letzter->erstes == (d.fieldCount() ? d.field(0) : nullptr)) {
        QStringList probleme;
        accept = sp->letzter->bedingung->Pruefen([&d](int i) { return d.field(i)->value(); }, &probleme);
        if (!probleme.isEmpty())
            filterHinweiseMerken(sp->letzterName, sp->letzteBedingung, probleme);
        return;
    }
    const QString name = d.objectName();
    const QString *eintrag = nullptr;
    // An entry reads "name#condition". The "#" must follow the name directly, so a data set
    // "qryKurs" does not pick up an entry beginning "qryKurse#". Case is ignored and the first
    // matching entry counts.
    for (const QString &e : std::as_const(FFilterConditions))
        if (e.size() > name.size() && e.at(name.size()) == QLatin1Char('#') &&
            e.startsWith(name, Qt::CaseInsensitive)) {
            eintrag = &e;
            break;
        }
    if (!eintrag)
        return;
    if (!m_datensatzFilter)
        m_datensatzFilter = std::make_shared<TDatensatzFilterSpeicher>();
    TDatensatzFilterSpeicher::Eintrag &e = m_datensatzFilter->eintraege[&d];
    const QStringView text = QStringView(*eintrag).mid(name.size() + 1);
    // A new text means a new parse. Setting felder to -1 makes the check below bind the fresh
    // terms, which have no columns yet.
    if (!e.bedingung || e.bedingung->Text() != text) {
        e.bedingung = std::make_unique<TFilterBedingung>(text.toString());
        e.felder = -1;
    }
    const db::Field *erstes = d.fieldCount() ? d.field(0) : nullptr;
    if (e.felder != d.fieldCount() || e.erstes != erstes) {
        e.bedingung->Binden([&d](const QString &feld) {
            TFilterBedingung::Spalte s;
            if (const db::Field *f = d.findField(feld)) {
                s.index = f->index();
                s.art = datensatzfilter_detail::feldArt(f->dataType());
            }
            return s;
        });
        e.felder = d.fieldCount();
        e.erstes = erstes;
    }
    // The shortcut is stored only after parsing and binding are finished, so the fast path never
    // meets an unbound condition.
    TDatensatzFilterSpeicher &sp = *m_datensatzFilter;
    sp.letzterDatensatz = &d;
    sp.stand = m_filterStand;
    sp.letzter = &e;
    sp.letzteBedingung = text.toString();
    sp.letzterName = name;
    QStringList probleme;
    accept = e.bedingung->Pruefen([&d](int i) { return d.field(i)->value(); }, &probleme);
    if (!probleme.isEmpty())
        filterHinweiseMerken(name, sp.letzteBedingung, probleme);
}

// Expects the store to exist; both calls come after it has been created. A note is kept once
// however many rows cause it.
void TdmReports::filterHinweiseMerken(const QString &name, const QString &bedingung,
                                      const QStringList &probleme)
{
    for (const QString &p : probleme) {
        const QString hinweis = QStringLiteral("%1: „%2“ – %3").arg(name, bedingung, p);
        if (!m_datensatzFilter->hinweise.contains(hinweis))
            m_datensatzFilter->hinweise.append(hinweis);
    }
}

QStringList TdmReports::FilterHinweise() const
{
    return m_datensatzFilter ? m_datensatzFilter->hinweise : QStringList();
}

void TdmReports::FilterHinweiseLeeren()
{
    // Dropping the store removes notes, parsed conditions and the shortcut in one go, so no
    // pointer into the map is left over. The next filtered row builds it anew.
    m_datensatzFilter.reset();
}
