#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "exchange/app/exportprogramm.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream aus(stdout);
    QTextStream err(stderr);
    aus.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList argumente = app.arguments();
    argumente.removeFirst();
    const int ergebnis = ExchangeProgramm(argumente, aus, err);
    aus.flush();
    err.flush();
    return ergebnis;
}
