// tessil-masterdata: imports and exports of the school's master data without a window.
//
//   tessil-masterdata (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] <Befehl> ...
//   tessil-masterdata --hilfe
//
// The commands register themselves (masterdata/app/*_befehl.cpp); --hilfe lists them.

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "masterdata/app/befehl.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream aus(stdout);
    QTextStream err(stderr);
    aus.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList argumente = app.arguments();
    argumente.removeFirst();
    const int ergebnis = MasterdataProgramm(argumente, aus, err);
    aus.flush();
    err.flush();
    return ergebnis;
}
