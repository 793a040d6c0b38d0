/*
 * Provides the steps behind editing a remark with prepared phrases. Phrases, groups, subjects and
 * grade levels are read from data sets into plain lists, and the filters then pick what to offer.
 * Chosen text has its gender and name placeholders replaced and goes in at the caret or in place
 * of a typed "#" shortcut. The functions keep nothing between calls. Filter results are indexes
 * into the phrase list, so they hold only while that list stays unchanged.
 */
#include "selection/bemerkungseditor.h"

#include <QSet>
#include <QVariant>
#include <algorithm>
#include <functional>

#include "core/db/dataset.h"
#include "core/db/field.h"

namespace selection {

namespace {

// Reads the rows without moving the cursor of a shared query; a closed one is opened for the
// read and closed again. Answers which of the fields the data set has.
QList<bool> zeilenLesen(db::Dataset *ds, const QStringList &felder,
                        const std::function<void(const QVariantList &)> &f)
{
    QList<bool> gefunden(felder.size(), false);
    if (!ds)
        return gefunden;
    const bool warOffen = ds->isActive();
    // If opening fails, the callback never runs and each field is reported as not found.
    if (!warOffen && !ds->open())
        return gefunden;
    QList<int> idx;
    for (const QString &n : felder)
        idx << ds->fieldIndex(n);
    for (int i = 0; i < idx.size(); ++i)
        gefunden[i] = idx[i] >= 0;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QVariantList werte;
        // A missing column yields an invalid value instead of a shorter list, so the callbacks can
        // index all their fields without checking.
        for (int i : idx)
            werte << (i < 0 ? QVariant() : ds->rowValue(r, i));
        f(werte);
    }
    // Only a data set that was opened here is closed; one that was already open stays open for its
    // other users.
    if (!warOffen)
        ds->close();
    return gefunden;
}

QString text(const QVariant &v)
{
    return db::isNullValue(v) ? QString() : v.toString();
}

// Characters allowed between two "&" marks. Digits, full stops and line breaks are not among them,
// so a stray "&" doesn't swallow the following sentences.
bool platzhalterZeichen(QChar c)
{
    static const QString umlaute = QStringLiteral(" %,ÄÖÜäöüß");
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || umlaute.contains(c);
}

} // namespace

QList<TFloskel> FloskelnLesen(db::Dataset *ds)
{
    QList<TFloskel> rows;
    zeilenLesen(ds,
                {QStringLiteral("Kuerzel"), QStringLiteral("Floskeltext"), QStringLiteral("FloskelGruppe"),
                 QStringLiteral("Floskelfach"), QStringLiteral("Floskeljahrgang"),
                 QStringLiteral("Floskelniveau"), QStringLiteral("Farbe")},
                [&](const QVariantList &w) {
                    // The indexes follow the order of the field names above, so both must be
                    // changed together. A null colour becomes 0.
                    rows.append({text(w[0]), text(w[1]), text(w[2]), text(w[3]), text(w[4]), text(w[5]),
                                 w[6].toInt()});
                });
    return rows;
}

QList<TFloskelGruppe> FloskelGruppenLesen(db::Dataset *ds)
{
    QList<TFloskelGruppe> rows;
    zeilenLesen(ds, {QStringLiteral("Kuerzel"), QStringLiteral("Bezeichnung"), QStringLiteral("Hauptgruppe")},
                [&](const QVariantList &w) {
                    rows.append({text(w[0]), text(w[1]), text(w[2])});
                });
    return rows;
}

// The column flag is set in a second pass, because zeilenLesen answers which fields exist only
// after all rows have been delivered.
QList<TFachZeile> FaecherLesen(db::Dataset *ds)
{
    QList<TFachZeile> rows;
    const QList<bool> gefunden = zeilenLesen(
        ds, {QStringLiteral("FachKrz"), QStringLiteral("Bezeichnung"), QStringLiteral("MaxBemZeichen")},
        [&](const QVariantList &w) {
            rows.append({text(w[0]), text(w[1]), w[2].toInt(), false});
        });
    // a subject list without the column leaves the caller's limit alone
    for (TFachZeile &r : rows)
        r.MaxBemBekannt = gefunden[2];
    return rows;
}

QStringList JahrgaengeLesen(db::Dataset *ds)
{
    QStringList rows;
    zeilenLesen(ds, {QStringLiteral("ASDJahrgang")}, [&](const QVariantList &w) { rows << text(w[0]); });
    return rows;
}

// At primary schools 01 and 1E both become E1, and 02 and 2E become E2; other values pass
// unchanged.
QString GrundschulJahrgang(const QString &jahrgang, bool istGrundschule)
{
    if (!istGrundschule)
        return jahrgang;
    if (jahrgang == QLatin1String("01") || jahrgang == QLatin1String("1E"))
        return QStringLiteral("E1");
    if (jahrgang == QLatin1String("02") || jahrgang == QLatin1String("2E"))
        return QStringLiteral("E2");
    return jahrgang;
}

QStringList JahrgangsFilter(const QStringList &asdJahrgaenge, bool istGrundschule)
{
    // The leading blank entry stands for no restriction, as FloskelSichtbar ignores an empty grade
    // level.
    QStringList liste{QString()};
    for (const QString &jg : asdJahrgaenge) {
        if (jg.isEmpty() || (istGrundschule && jg == QLatin1String("EP")))
            continue;
        const QString eintrag = GrundschulJahrgang(jg, istGrundschule);
        // Several grade levels may map to one entry: 01, 1E, EP, 03 at a primary school give
        // blank, E1, 03.
        if (!liste.contains(eintrag))
            liste << eintrag;
    }
    return liste;
}

// Groups under ALLG are offered with every main group. The order of the input is kept.
QList<TFloskelGruppe> GruppenFuerObergruppe(const QList<TFloskelGruppe> &alle, const QString &obergruppe)
{
    QList<TFloskelGruppe> liste;
    for (const TFloskelGruppe &g : alle)
        if (g.Hauptgruppe.compare(obergruppe, Qt::CaseInsensitive) == 0 ||
            g.Hauptgruppe.compare(QLatin1String("ALLG"), Qt::CaseInsensitive) == 0)
            liste << g;
    return liste;
}

// Prefers a group of the main group itself over the general ones offered beside it; -1 if there is
// none.
int StartGruppe(const QList<TFloskelGruppe> &angeboten, const QString &obergruppe)
{
    for (int i = 0; i < angeboten.size(); ++i)
        if (angeboten[i].Hauptgruppe.compare(obergruppe, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool FloskelSichtbar(const TFloskel &f, const TFloskelFilter &filter)
{
    // With no group selected nothing is visible.
    if (!filter.Gruppen.contains(f.Floskelgruppe))
        return false;
    // The subject test is strict: a phrase without a subject is hidden. For grade level and Niveau
    // below, a phrase without a value fits any filter.
    if (filter.FachFilter && !filter.Fach.isEmpty() && f.Floskelfach != filter.Fach)
        return false;
    if (!filter.Jahrgang.isEmpty() && !f.Floskeljahrgang.isEmpty() && f.Floskeljahrgang != filter.Jahrgang)
        return false;
    if (!filter.Niveau.isEmpty() && !f.Floskelniveau.isEmpty() && f.Floskelniveau != filter.Niveau)
        return false;
    return true;
}

QList<int> FloskelnFiltern(const QList<TFloskel> &floskeln, const TFloskelFilter &filter)
{
    QList<int> gezeigt;
    for (int i = 0; i < floskeln.size(); ++i)
        if (FloskelSichtbar(floskeln[i], filter))
            gezeigt << i;
    return gezeigt;
}

// The indexes in gezeigt must come from the same phrase list. The result is sorted and free of
// duplicates.
QStringList NiveausFuerFach(const QList<TFloskel> &floskeln, const QList<int> &gezeigt, const QString &fach)
{
    QStringList niveaus;
    for (int i : gezeigt) {
        const TFloskel &f = floskeln[i];
        if (f.Floskelfach.compare(fach, Qt::CaseInsensitive) == 0 && !f.Floskelniveau.isEmpty() &&
            !niveaus.contains(f.Floskelniveau))
            niveaus << f.Floskelniveau;
    }
    niveaus.sort();
    return niveaus;
}

// Main groups other than these two keep the defaults of TGruppenLayout. FÖRD differs from FACH in
// having no Niveau column.
TGruppenLayout LayoutFuerHauptgruppe(const QString &hauptgruppe)
{
    TGruppenLayout l;
    if (hauptgruppe.compare(QLatin1String("FACH"), Qt::CaseInsensitive) == 0) {
        l.FachAuswahl = l.SpalteFach = l.SpalteJahrgang = l.SpalteNiveau = true;
    } else if (hauptgruppe.compare(QStringLiteral("FÖRD"), Qt::CaseInsensitive) == 0) {
        l.FachAuswahl = l.SpalteFach = l.SpalteJahrgang = true;
        l.SpalteNiveau = false;
    }
    return l;
}

// Text that is not a number gives 0, for which the placeholder functions find neither a matching
// piece nor a pronoun.
int GeschlechtSchluessel(const QString &geschlecht)
{
    bool ok = false;
    const int k = geschlecht.trimmed().toInt(&ok);
    return ok ? k : 0;
}

// Replaces "&...%...&" by the piece that belongs to the key, counted from 3: "&Der%Die&" gives
// "Der" for 3 and "Die" for 4. A key without a piece removes the placeholder.
QString GeschlechtPlatzhalterErsetzen(const QString &eingabe, int geschlecht)
{
    QString t = eingabe.trimmed();
    int i = 0;
    while (i < t.size()) {
        if (t[i] != u'&') {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < t.size() && platzhalterZeichen(t[j]))
            ++j;
        // Reaching the end means that no further "&" follows, so nothing is left to replace.
        if (j >= t.size())
            break;
        if (t[j] != u'&') {
            i = j + 1; // any other character ends the attempt
            continue;
        }
        const QString innen = t.mid(i + 1, j - i - 1);
        if (!innen.contains(u'%')) {
            i = j; // left as it is; its closing "&" may open the next one
            continue;
        }
        const QStringList teile = innen.split(u'%');
        const int stueck = geschlecht - 3;
        const QString wert = (stueck >= 0 && stueck < teile.size()) ? teile[stueck] : QString();
        // Replaces all identical placeholders in the text at once, not just the one at i.
        t.replace(t.mid(i, j - i + 1), wert);
        // Skips the inserted text so that it is not searched for placeholders again.
        i += int(wert.size());
    }
    return t;
}

// Puts in the name at the first and then every n-th occurrence, with a pronoun in between. For n =
// 3 that is the name at 1, 4 and 7. Each placeholder is counted by itself. With n of 0 or less the
// text comes back unchanged, not even trimmed.
QString NamenPlatzhalterErsetzen(const QString &eingabe, int n, const QString &vorname, const QString &name,
                                 int geschlecht)
{
    if (n <= 0)
        return eingabe;
    QString t = eingabe.trimmed();
    const QString pronomen = geschlecht == 3   ? QStringLiteral("er")
                             : geschlecht == 4 ? QStringLiteral("sie")
                                               : QString();
    const std::pair<QString, QString> platzhalter[] = {{QStringLiteral("$Vorname$"), vorname},
                                                       {QStringLiteral("$Name$"), name},
                                                       {QStringLiteral("$Nachname$"), name}};
    for (const auto &[p, wert] : platzhalter) {
        // Without a value the placeholder stays visible in the text.
        if (wert.isEmpty())
            continue;
        const qsizetype k = t.count(p, Qt::CaseSensitive);
        for (qsizetype i = 1; i <= k; ++i) {
            const qsizetype pos = t.indexOf(p, 0, Qt::CaseInsensitive);
            if (pos < 0)
                break;
            // n == 1 needs its own test, since i % 1 is 0 and never 1. Keys without a pronoun get
            // the name each time.
            const bool nameEinsetzen = n == 1 || i % n == 1 || pronomen.isEmpty();
            t.replace(pos, p.size(), nameEinsetzen ? wert : pronomen);
        }
    }
    // The trailing blank limits the match to the whole word, so "erst" after a full stop is left
    // alone.
    const QString klein = geschlecht == 4 ? QStringLiteral("sie ") : QStringLiteral("er ");
    const QString gross = geschlecht == 4 ? QStringLiteral("Sie ") : QStringLiteral("Er ");
    for (const QString &satzEnde : {QStringLiteral("."), QStringLiteral("!")}) {
        t.replace(satzEnde + QLatin1Char(' ') + klein, satzEnde + QLatin1Char(' ') + gross);
        // Also adds the missing blank: ".er " becomes ". Er ".
        t.replace(satzEnde + klein, satzEnde + QLatin1Char(' ') + gross);
    }
    t.replace(QLatin1Char('\n') + klein, QLatin1Char('\n') + gross);
    return t;
}

// The token runs from the last "#" before the caret up to the caret and includes the "#". For
// "Text #ab" with the caret at 8, Anfang is 5 and Token is "#ab". Blanks don't end it.
TKuerzel KuerzelVorCaret(const QString &text, int caret)
{
    TKuerzel k;
    if (caret <= 0 || caret > text.size())
        return k;
    const qsizetype raute = text.lastIndexOf(u'#', caret - 1);
    if (raute < 0)
        return k;
    k.Anfang = int(raute);
    k.Token = text.mid(raute, caret - raute);
    return k;
}

// Compares exactly, including case; the first of several equal shortcuts wins.
int FloskelZuKuerzel(const QList<TFloskel> &floskeln, const QString &kuerzel)
{
    for (int i = 0; i < floskeln.size(); ++i)
        if (floskeln[i].Kuerzel == kuerzel)
            return i;
    return -1;
}

// The leading blank separates the phrase from the text before it; FloskelEinfuegen trims it away
// when the phrase starts the text.
QString FloskelEinfuegeText(const QString &floskeltext)
{
    QString t = floskeltext;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QLatin1Char(' ') + t;
}

// Inserts after the selection without replacing it, then trims the whole text. The caret is set
// behind the phrase and moved back by the blanks lost in front: " Gut" put into an empty text
// gives "Gut" and caret 0 + 4 - 1 = 3.
QString FloskelEinfuegen(const QString &text, int selectionEnde, const QString &einfuegen, int *caret)
{
    const int pos = std::clamp(selectionEnde, 0, int(text.size()));
    const QString neu = text.left(pos) + einfuegen + text.mid(pos);
    const QString getrimmt = neu.trimmed();
    int vorne = 0;
    while (vorne < neu.size() && neu[vorne].isSpace())
        ++vorne;
    // The limit matters when trimming also removed blanks at the end of the phrase.
    if (caret)
        *caret = std::clamp(pos + int(einfuegen.size()) - vorne, 0, int(getrimmt.size()));
    return getrimmt;
}

// The shortcut must have been found in this same text, as its position is used unchecked apart
// from the sign. No blank is added, since the phrase takes the place of the "#".
QString KuerzelErsetzen(const QString &text, const TKuerzel &kuerzel, const QString &floskeltext)
{
    if (kuerzel.Anfang < 0)
        return text;
    QString t = floskeltext;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString neu = text;
    neu.replace(kuerzel.Anfang, kuerzel.Token.size(), t);
    return neu;
}

// Counts each line break as two characters, however it is stored: "a\nb" gives 3 + 1 - 0 = 4 and
// "a\r\nb" gives 4 + 1 - 1 = 4.
int ZeichenAnzahl(const QString &text)
{
    return int(text.size() + text.count(u'\n') - text.count(QStringLiteral("\r\n")));
}

QString ZaehlerText(int zeichen, int maxZeichen)
{
    // A maximum of 0 or less means there is no limit, here as in ZaehlerUeberschritten.
    if (maxZeichen > 0)
        return QStringLiteral("%1 Zeichen (von max. %2)").arg(zeichen).arg(maxZeichen);
    return QStringLiteral("%1 Zeichen").arg(zeichen);
}

bool ZaehlerUeberschritten(int zeichen, int maxZeichen)
{
    // Exactly the maximum is still allowed.
    return maxZeichen > 0 && zeichen > maxZeichen;
}

} // namespace selection
