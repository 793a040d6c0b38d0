/*
 * Splits an address line at its last blank or full stop, after the spacing has been evened out so
 * that the house number is one piece. A single object in a function-local slot serves all callers;
 * it is created on request, and a request after the release creates a new one.
 */
#include "masterdata/strassenverwalter.h"

#include <memory>

#include "core/util/startmodules.h"
#include "core/util/textfunctions.h"

namespace {

std::unique_ptr<TStrassenVerwalter> &strassenVerwalterSlot()
{
    static std::unique_ptr<TStrassenVerwalter> instance;
    return instance;
}

} // namespace

TESSIL_START_MODULE(
    "Unit_Strassen", [] { StrassenVerwalter(); }, StrassenVerwalterFreigeben);

TStrassenVerwalter *StrassenVerwalter()
{
    auto &slot = strassenVerwalterSlot();
    if (!slot)
        slot = std::make_unique<TStrassenVerwalter>();
    return slot.get();
}

void StrassenVerwalterFreigeben()
{
    strassenVerwalterSlot().reset();
}

void TStrassenVerwalter::StrasseHausnrTrennen(const QString &zeile, QString &strasse, QString &hausNr) const
{
    strasse.clear();
    hausNr.clear();
    QString s = zeile;
    // "12 - 14" becomes "12-14".
    s.replace(QStringLiteral(" -"), QStringLiteral("-"));
    s.replace(QStringLiteral("- "), QStringLiteral("-"));
    s = SqueezeBlanks(s);
    if (s.isEmpty())
        return;

    // "Hauptstr.12": a blank goes behind the abbreviation.
    const qsizetype p = s.toLower().indexOf(QLatin1String("str.")); // 0-based
    // "Hauptstr.12" has the abbreviation at 5 and a "1" at 9, so it becomes "Hauptstr. 12". An
    // abbreviation at the very end gets no blank.
    if (p >= 0 && p + 4 < s.size() && s.at(p + 4) != QLatin1Char(' ')) {
        qsizetype i = s.indexOf(QLatin1String("str."));
        if (i >= 0)
            s.replace(i, 4, QStringLiteral("str. "));
        i = s.indexOf(QLatin1String("Str."));
        if (i >= 0)
            s.replace(i, 4, QStringLiteral("Str. "));
    }

    qsizetype lastDigit = -1;
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (s.at(i).isDigit()) {
            lastDigit = i;
            break;
        }
    if (lastDigit < 0) {
        strasse = s.trimmed();
        return;
    }
    // "12 a" becomes "12a"; only blanks behind the last digit go, other characters stay.
    if (lastDigit + 1 > s.size() - 5) {
        // Reached when at most four characters follow the last digit. "Hauptstr. 12 a" has two,
        // and " a" becomes "a"; a longer ending keeps its blanks.
        QString tail = s.mid(lastDigit + 1);
        tail.remove(QLatin1Char(' '));
        s = s.left(lastDigit + 1) + tail;
    }
    qsizetype cut = -1;
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (s.at(i) == QLatin1Char(' ') || s.at(i) == QLatin1Char('.')) {
            cut = i;
            break;
        }
    if (cut < 0)
        return;
    // For "Hauptstr. 12a" the cut is at 9: the street is "Hauptstr." and the remaining " 12a" is
    // trimmed to "12a".
    strasse = s.left(cut).trimmed();
    QString rest = s;
    const qsizetype at = rest.indexOf(strasse);
    if (at >= 0)
        rest.remove(at, strasse.size());
    hausNr = rest.trimmed();
}
