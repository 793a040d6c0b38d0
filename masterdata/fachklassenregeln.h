#pragma once

// The rules of the vocational-class editor that need no window: the search of the state's
// catalogue, the name by sex, and the row of a new vocational class taken from the catalogue.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// The typed text as a quoted LIKE pattern: without "*" or "?" it is wrapped in "*"; "*" becomes
// "%", "?" becomes "_".
QString FachklasseSuchmuster(const QString &text);
// The catalogue filter of a search. bkIndex < 0: names only, joined to the remembered filter
// (an empty text gives the remembered filter back); otherwise name or key, and the branch index
// when it is positive. False when there is nothing to search for (no text and no index).
bool FachklasseSuchfilter(const QString &text, int bkIndex, const QString &gemerkt, QString &filter);
// The name of a catalogue row for a sex: 3 male, 4 female, otherwise the neutral one.
QString FachklasseText(int geschlecht, const QString &bezeichnung, const QString &bezeichnungM,
                       const QString &bezeichnungW);

// A row of the state's catalogue of vocational classes.
struct TFachklasseKatalogZeile
{
    int bkindex = 0;
    QString schluessel, schluessel2, bezeichnung, bezeichnungW;
    QString ebene[3];
};
// The fields of a new vocational class (field, value) in the order they are set. dqr gives the
// qualification level of branch and key (invalid: none), ebene the name of a level's code ("":
// none).
using TFachklasseFelder = QList<QPair<QString, QVariant>>;
TFachklasseFelder
FachklasseAusKatalog(const TFachklasseKatalogZeile &k, const QString &sgl,
                     const std::function<QVariant(const QString &sgl, const QString &fks)> &dqr,
                     const std::function<QString(int ebene, const QString &kuerzel)> &ebene);
