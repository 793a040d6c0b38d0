#pragma once

// tessil-exchange: exchange files from a school database without a window.
//
//   tessil-exchange export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) --ziel <Ordner>
//       [--kinds all|<Art>,<Art>...] [--von <Abschnitt-ID>] [--bis <Abschnitt-ID>] [--schulwechsel]
//       [--klasse-anhaengen] [--nur-sichtbar] [--ansi] [--xlsx <Datei>] [--schueler aktiv|<ID>,<ID>...]

#include <QStringList>
#include <QTextStream>

// Returns the exit code: 0 done, 1 refused or failed.
int ExchangeProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err);
