// tessil-export: exports of school data without a window.
//
//   tessil-export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) <Befehl> ...
//   tessil-export --hilfe
//
// The commands register themselves (exports/app/*_befehl.cpp); --hilfe lists them.

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "exports/exportbefehl.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream aus(stdout);
    QTextStream err(stderr);
    aus.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList argumente = app.arguments();
    argumente.removeFirst();
    const int ergebnis = ExportProgramm(argumente, aus, err);
    aus.flush();
    err.flush();
    return ergebnis;
}
