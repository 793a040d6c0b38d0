/*
 * Gives the student object a way to reach the main window without knowing its class: texts go to
 * the status bar, while the photo and the overview go to the student card. SchuelerHost is nested
 * in the window and so may use its private members.
 */
#pragma once

// What the main window's source files share beyond its header.

#include <QImage>
#include <QLabel>
#include <QStatusBar>

#include "mainwindow/aktionshost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ribbonseiten.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/panesteuerung.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "students/schuelerhost.h"
#include "ui/gridcolwidths.h"
#include "ui/iconhandler.h"

// The student object's calls into the window.
struct Tfrm_Hauptformular::SchuelerHost : TSchuelerHost
{
    explicit SchuelerHost(Tfrm_Hauptformular &w) : fenster(w) {}
    void panelText(int panel, const QString &text) override
    {
        // Panels 0 to 2 are served; any other number is ignored.
        if (panel == 0)
            fenster.m_statusInfo->setText(text);
        else if (panel == 1)
            fenster.m_statusSortierung->setText(text);
        else if (panel == 2)
            fenster.m_statusBedingung->setText(text);
    }
    bool infoLeisteSichtbar() override { return fenster.statusBar()->isVisible(); }
    void hauptfensterFoto(const QImage &bild) override
    {
        if (fenster.m_kartei)
            fenster.m_kartei->FotoSetzen(bild);
    }
    void gesamtUebersichtLaden(qint64) override
    {
        if (fenster.m_kartei)
            fenster.m_kartei->GesamtUebersichtAnpassen();
    }
    // A plain reference, so the host must not outlive its window; the window owns it through
    // m_schuelerHost.
    Tfrm_Hauptformular &fenster;
};

