#pragma once

// The rules of the remark editor without its window: the phrase filter, the filter lists, the
// gender and name placeholders, the "#" abbreviation and the counter. Texts are handled as the
// editor holds them, with "\n" line breaks.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
}

namespace selection {

struct TFloskel
{
    QString Kuerzel, Floskeltext, Floskelgruppe, Floskelfach, Floskeljahrgang, Floskelniveau;
    int Farbe = 0;
};

struct TFloskelGruppe
{
    QString Kuerzel, Bezeichnung, Hauptgruppe;
};

// Rows of the phrase and phrase-group queries (an inactive or missing data set gives none).
QList<TFloskel> FloskelnLesen(db::Dataset *ds);
QList<TFloskelGruppe> FloskelGruppenLesen(db::Dataset *ds);
struct TFachZeile
{
    QString FachKrz, Bezeichnung;
    int MaxBemZeichen = 0;      // 0: no limit
    bool MaxBemBekannt = false; // the data source has the column
};
QList<TFachZeile> FaecherLesen(db::Dataset *ds);
// The distinct ASDJahrgang values of the grade levels in their order.
QStringList JahrgaengeLesen(db::Dataset *ds);

// Primary schools keep the first two grade levels as "E1"/"E2".
QString GrundschulJahrgang(const QString &jahrgang, bool istGrundschule);
// The grade-level filter: an empty first entry, then each distinct level ("EP" left out at
// primary schools).
QStringList JahrgangsFilter(const QStringList &asdJahrgaenge, bool istGrundschule);

// The groups offered for a main group: those of the main group and of "ALLG".
QList<TFloskelGruppe> GruppenFuerObergruppe(const QList<TFloskelGruppe> &alle, const QString &obergruppe);
// Index in the offered groups of the first one of the main group itself, -1 for "<Kein Filter>".
int StartGruppe(const QList<TFloskelGruppe> &angeboten, const QString &obergruppe);

struct TFloskelFilter
{
    QStringList Gruppen;      // accepted group keys
    bool FachFilter = false;  // the subject drop-down is visible
    QString Fach;             // its value ("" : none)
    QString Jahrgang, Niveau; // "" : no filter
};
bool FloskelSichtbar(const TFloskel &f, const TFloskelFilter &filter);
// Indexes of the phrases shown, in their order.
QList<int> FloskelnFiltern(const QList<TFloskel> &floskeln, const TFloskelFilter &filter);
// The level list of the first filter run: distinct levels (sorted) of the shown phrases of the subject.
QStringList NiveausFuerFach(const QList<TFloskel> &floskeln, const QList<int> &gezeigt, const QString &fach);

// What a group's main group shows.
struct TGruppenLayout
{
    bool FachAuswahl = false, SpalteFach = false, SpalteJahrgang = true, SpalteNiveau = true;
};
TGruppenLayout LayoutFuerHauptgruppe(const QString &hauptgruppe);

// The gender key as a number (0 when empty or not a number).
int GeschlechtSchluessel(const QString &geschlecht);
// "&a%b&" placeholders by gender key; the trimmed text. Other "&...&" stay as they are.
QString GeschlechtPlatzhalterErsetzen(const QString &text, int geschlecht);
// "$Vorname$", "$Name$", "$Nachname$": every n-th occurrence (from the first) the value, the
// others the pronoun; then the pronoun capitalised at a sentence or line start. n <= 0: unchanged.
QString NamenPlatzhalterErsetzen(const QString &text, int n, const QString &vorname, const QString &name,
                                 int geschlecht);

// The "#" token that ends at the caret; empty when there is no "#" before the caret.
struct TKuerzel
{
    int Anfang = -1;
    QString Token;
};
TKuerzel KuerzelVorCaret(const QString &text, int caret);
// Index of the phrase with that abbreviation, -1 when none.
int FloskelZuKuerzel(const QList<TFloskel> &floskeln, const QString &kuerzel);

// A phrase as inserted by double click: one blank before it.
QString FloskelEinfuegeText(const QString &floskeltext);
// Inserts behind the selection end, trims; *caret becomes the position behind the insertion.
QString FloskelEinfuegen(const QString &text, int selectionEnde, const QString &einfuegen, int *caret);
// Replaces the token that ends at the caret (not an earlier one with the same letters).
QString KuerzelErsetzen(const QString &text, const TKuerzel &kuerzel, const QString &floskeltext);

// Characters as stored (a line break counts as CR LF).
int ZeichenAnzahl(const QString &text);
QString ZaehlerText(int zeichen, int maxZeichen);
bool ZaehlerUeberschritten(int zeichen, int maxZeichen);

// The per-user name frequency.
inline constexpr const char *REG_NAME_HAEUFIGKEIT = "FloskelnNameErsetzenHaeufigkeit";

} // namespace selection
