#pragma once

// The session start as its named steps, and the rules of those steps that a test drives
// without a window. The main window fills the steps; a step that belongs to a part of the
// program that does not exist yet does nothing.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/util/schooltypes.h"

class QWidget;
class TIntegerList;
class TTessilSettings;

namespace db {
class Connection;
}

namespace mainwindow {

// The names of the 33 steps, in their order.
QStringList SitzungsSchrittNamen();

// Steps that later parts of the program bring register themselves by name (at static
// initialisation); the main window adds them before its own. False for a name not in the list.
// A registered step gets the main window.
using TSitzungsSchritt = std::function<bool(QWidget *fenster)>;
bool SitzungsSchrittRegistrieren(const QString &name, TSitzungsSchritt step);
QHash<QString, TSitzungsSchritt> RegistrierteSitzungsSchritte();

// Runs steps in order; the first step that answers false (or raises) ends the run.
class TSitzungsStart
{
public:
    // Adds the step of that name; steps not added run as nothing.
    void setzen(const QString &name, std::function<bool()> step);
    bool ausfuehren();
    // Names of the steps run, in order (the failing one included).
    const QStringList &ausgefuehrt() const { return m_ausgefuehrt; }
    // The step that ended the run, and the message of an exception it raised.
    const QString &abbruchSchritt() const { return m_abbruch; }
    const QString &fehler() const { return m_fehler; }

private:
    QHash<QString, std::function<bool()>> m_steps;
    QStringList m_ausgefuehrt;
    QString m_abbruch;
    QString m_fehler;
};

// The stored page of the term tab ("LernAbschnittsseite"); the stored index 4 opens the first page.
int LernAbschnittsseite(int stored);

// "Schulpflicht autom. setzen zum Sj.-Ende" is offered from 15 May to 31 July, never at a WB school.
bool SchulpflichtAktionSichtbar(const QDate &today, TSchulForm sf);

// The school-year warning: with the setting on, when the school's current year and section lie
// before the year and section of today.
bool SchuljahrWarnungZeigen(bool warnen, int aktJahr, int aktAbschnitt, int abschnitteProJahr,
                            const QDate &today);

// True when EigeneSchule has a row.
bool SchuleVorhanden(db::Connection &connection);

// The certificate kinds that the card once stored as shown ("Halbjahreszeugnis (HJ)", " (HJ)",
// or cut to the column's five characters, " (JNV") get their code back ("HJ", "JNV"), all in one
// transaction. Answers the number of rows mended, -1 when
// the change failed (nothing is changed then and `fehler` says why).
int ZeugnisartenBereinigen(db::Connection &connection, QString *fehler = nullptr);
// The code in such a text, empty when the text is none of them.
QString ZeugnisartAusAnzeige(const QString &text);

// Warns (and answers true) when a grade level has no branch.
bool JahrgaengeOhneGliederungPruefen(db::Connection &connection);

// The stored marked students ("12,7") replace the list, in order. Entries that are not whole
// numbers are skipped and named in one message. An empty text leaves the list as it was.
// Answers the number of skipped entries.
int MarkierteSchuelerUebernehmen(const QString &stored, TIntegerList &list);

// The folders "GS-Zeugnisse" and "GS-Zeugnisse/Ausgabe" below the private folder, for the school
// forms G and S only. False when a folder could not be made.
bool GSZeugnisOrdnerAnlegen(TSchulForm sf, const QString &privateDir);

// The settings that core reads, taken from the settings store. (Kept apart from both the store and
// core's settings view: their headers cannot meet in one file.)
struct TSitzungsEinstellungen
{
    bool IstZentral = false;
    bool KAoA = false;
    bool GeburtsortUebernehmen = false;
    bool AutoIndividual = false;
    bool StaatAdjektiv = false;
    QString Nachbarorte; // ";"-separated
    int DropDownAnzahl = 0;
    qint32 StatistikFarbe = -1;
    bool SchuljahrWarnen = true;
    QString SortierFelder, SortierText;
    // Writes a reset sort back to the store.
    std::function<void(const QString &fields, const QString &text)> sortierungSpeichern;
};
TSitzungsEinstellungen EinstellungenAus(TTessilSettings &settings);
// Fills core's settings view.
void SchulEinstellungenUebernehmen(const TSitzungsEinstellungen &settings);
// Values of core's settings view that the window applies.
int DropDownAnzahl();
bool SchuljahrWarnenEingestellt();

// The status line after the load: the school, its current section and the number of listed students.
QString SchulStatusText();

} // namespace mainwindow
