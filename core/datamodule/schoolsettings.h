#pragma once

// The settings of the signed-in user and the school that the data modules read. The
// session start fills them from the sign-in settings; core never reads the settings
// store itself.

#include <QColor>
#include <QString>
#include <functional>

struct TSchoolAnzeigeOptionen
{
    bool KAoA = false; // career-orientation pages and columns shown
};

struct TSchoolSettings
{
    bool IstZentral = false;
    TSchoolAnzeigeOptionen AnzeigeOptionen;
    bool GeburtsortUebernehmen = false; // new students take the place name as place of birth
    bool AutoIndividual = false;        // the student card jumps to the individual-data page
    bool StaatAdjektiv = false;         // nationality as adjective instead of the state's name
    QString SchuelerListe;              // list name handed to the report channel once
    QString Nachbarorte;
    int DropDownAnzahl = 0;
    QColor StatistikFarbe = QColor(Qt::blue);
    bool FSchuljahrWarnen = true;

    // Stored student-list sort ("SchuelerSortierFelder"), e.g. "Klassen.Klasse,Schueler.Name".
    QString SchuelerSortierFelder;
    // Its caption for the user ("Klasse, Name, Vorname").
    QString SchuelerSortierText;
    // Writes a changed sort back to the user's settings; unset: the change stays in memory.
    std::function<void(const QString &fields, const QString &text)> SchuelerSortierungSpeichern;
};

// The one settings view of the process; tests assign a fresh value.
TSchoolSettings &SchoolSettings();
