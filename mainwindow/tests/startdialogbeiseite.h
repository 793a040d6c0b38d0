#pragma once

// Sets the program's own start dialog of a name aside while a test puts a stand-in there, and puts
// it back when the test ends, however it ends: a dialog left out would be missing for every test
// that runs after it in the same program.

#include <QString>

#include "mainwindow/startprozesse.h"

class StartDialogBeiseite
{
public:
    explicit StartDialogBeiseite(const QString &name)
        : m_name(name), m_programm(mainwindow::StartDialogHolen(name))
    {
        mainwindow::StartDialogEntfernen(name);
    }
    explicit StartDialogBeiseite(const char *name) : StartDialogBeiseite(QString::fromLatin1(name)) {}
    ~StartDialogBeiseite()
    {
        mainwindow::StartDialogEntfernen(m_name);
        if (m_programm)
            mainwindow::StartDialogRegistrieren(m_name, m_programm);
    }
    StartDialogBeiseite(const StartDialogBeiseite &) = delete;
    StartDialogBeiseite &operator=(const StartDialogBeiseite &) = delete;

private:
    QString m_name;
    mainwindow::TStartDialog m_programm;
};
