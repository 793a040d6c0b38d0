#pragma once

// The record filter that report scripts put on a data set with SetFilterCondition: a small
// condition language ("Klasse = 5a; 5b", "Name = M*", "Status <> 2 and Geschlecht = 3",
// "Geburtsdatum > 01.01.2010") evaluated row by row without touching the data set's SQL.
// The condition is parsed once; its terms are bound to the columns of a row layout and then
// evaluated against rows. A term that cannot be evaluated is true, so a broken condition
// shows records rather than hiding them; what went wrong is reported, so that the run can name it.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace reports {

// How a column compares: text kinds by their text, date-time kinds as dates, all others as numbers.
enum class FilterFeldArt { Text, DatumZeit, Wert };

class TFilterBedingung
{
public:
    explicit TFilterBedingung(const QString &bedingung);

    const QString &Text() const { return m_text; }
    // Both " and " and " or ": not evaluated, every record passes.
    bool Gemischt() const { return m_gemischt; }

    // The column of a field name: index and kind; index -1 when the row has no such field.
    struct Spalte
    {
        int index = -1;
        FilterFeldArt art = FilterFeldArt::Text;
    };
    // Binds the terms to a row layout (again whenever the layout changes).
    void Binden(const std::function<Spalte(const QString &feld)> &spalte);

    // Evaluates the bound condition for one row; wert(index) is the value of a column. The
    // problems met on the way (terms evaluated true by an error) are added to probleme when given.
    template <class Wert> bool Pruefen(const Wert &wert, QStringList *probleme = nullptr) const
    {
        if (m_gemischt) {
            melden(probleme, gemischtText());
            return true;
        }
        if (m_oder) {
            for (const Term &t : m_terme)
                if (termPruefen(t, t.index >= 0 ? wert(t.index) : QVariant(), probleme))
                    return true;
            return false;
        }
        for (const Term &t : m_terme)
            if (!termPruefen(t, t.index >= 0 ? wert(t.index) : QVariant(), probleme))
                return false;
        return true;
    }

    // A date-time as the filter reads it: German short date with or without time, also ISO.
    static QDateTime DatumLesen(const QVariant &wert, bool *ok);

private:
    enum Operator { opGleich, opUngleich, opGroesser, opKleiner, opKeiner };
    struct Term
    {
        QString text;
        Operator op = opKeiner;
        QString feld;
        QString werteText;
        QStringList werte;
        bool sternVorn = false, sternHinten = false;
        QStringList muster; // the values with every star removed
        // bound
        int index = -1;
        FilterFeldArt art = FilterFeldArt::Text;
        bool ersterLesbar = false;
        double zahl = 0;
        QDateTime datum;
        QList<double> zahlen;        // per value; NaN when a value is no number
        QList<QDateTime> datumWerte; // per value; invalid when a value is no date
    };

    bool termPruefen(const Term &t, const QVariant &feldwert, QStringList *probleme) const;
    static void melden(QStringList *probleme, const QString &text);
    QString gemischtText() const;

    QString m_text;
    bool m_gemischt = false;
    bool m_oder = false;
    QList<Term> m_terme;
};

} // namespace reports
