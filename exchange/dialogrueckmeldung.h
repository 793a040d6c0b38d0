#pragma once

// The exporter's progress in a dialog: the main window's progress bar, the dialog's table label,
// and a repaint after every row.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "exchange/tessilexport.h"

class TDialogRueckmeldung : public TExportRueckmeldung
{
public:
    QProgressBar *progress = nullptr;
    QLabel *label = nullptr;
    // The bar (the main window's, hidden between runs) shows while a file has lines to go.
    bool balkenZeigen = false;
    void Fortschritt(int position, int maximum) override
    {
        if (!progress)
            return;
        if (maximum > 0 || position == 0)
            progress->setMaximum(maximum);
        progress->setValue(position);
        if (balkenZeigen)
            progress->setVisible(maximum > 0);
    }
    void Anzeige(const QString &text) override
    {
        if (label) {
            label->setText(text);
            label->repaint();
        }
    }
    void Verarbeiten() override { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    bool MitMaximum() const override { return progress != nullptr; }
};
