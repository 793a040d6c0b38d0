// Prints the list of what a user can do in the main window: every action with its caption and
// place, and the reasons that may hide or disable it (the table the action census checks).

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>

#include "mainwindow/aktionszensus.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray text = mainwindow::ZensusListe().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
