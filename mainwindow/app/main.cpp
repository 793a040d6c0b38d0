// Tessil-Kelv 3: the school-administration client.

#include <QApplication>

#include "mainwindow/programstart.h"

// Creates the Qt application and returns ProgrammStart's result as exit code.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return mainwindow::ProgrammStart(app);
}
