#pragma once

// tessil-exchange: exchange files from a school database without a window.
//
//   tessil-exchange export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) --ziel <Ordner>
//       [--kinds all|<Art>,<Art>...] [--von <Abschnitt-ID>] [--bis <Abschnitt-ID>] [--schulwechsel]
//       [--klasse-anhaengen] [--nur-sichtbar] [--ansi] [--xlsx <Datei>] [--schueler aktiv|<ID>,<ID>...]
//   tessil-exchange (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] import --ordner <Ordner>
//       [--kinds all|<Art>,<Art>...] [--schulwechsel [--abschnitt <Abschnitt-ID>]] [--keine-neuanlage]
//       [--keine-aenderung] [--telefon-stellen <n>] [--name-stellen <n>] [--branche-ident]
//       [--kataloge <Ordner> | --server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>
//        [--kennwort-datei <Datei>]]
//   tessil-exchange (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] aufnahmen <Datei>
//       [--kataloge <Ordner>]
//   tessil-exchange (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] zp10 <Datei>

#include <QStringList>
#include <QTextStream>

// Returns the exit code: 0 done, 1 refused or failed.
int ExchangeProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err);
