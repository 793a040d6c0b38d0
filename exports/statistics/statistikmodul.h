#pragma once

// The hand-over to the state statistics module: the statistics folder and a fresh copy of the
// template, the school number, the connection texts and the module's modes. The module is reached
// through the proxy of platform/statistics (the stand-in on this system).

#include <QString>

// Statistics modes the module understands.
inline constexpr int StatistikModusGesamtpruefung = 4;
inline constexpr int StatistikModusFehlerprotokoll = 6;

// The statistics folder of the current setting (group or private folder), with a trailing "/".
QString StatistikOrdner();
// The template beside the program.
QString StatistikVorlage();

// Prepares the folder and (unless kept) the database and connects the module; true when the
// module took all settings. `vorlageKopieren` false keeps the database as it is (the error log
// only reads).
bool StatistikModulVerbinden(bool fragen, bool vorlageKopieren = true);
void StatistikModulFreigeben();
bool StatistikModulVerbunden();
// Runs a mode, connecting first when needed; false (and no "Fertig") without a connection.
bool StatistikModulAufrufen(int modus);
QString StatistikModulVersion();
// Connects anew and shows the module's error log.
bool StatistikModulStarten();

// Settings of the hand-over.
bool StatistikNachfragen();
bool PrivatesStatistikVerzeichnis();
bool StatistikExportieren();
// The wait text of a mode ("" for none).
QString StatistikModusWartetext(int modus);
