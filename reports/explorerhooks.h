#pragma once

// What the report explorer calls in other report windows (source viewer, options, data-source
// information, template mail). An action whose function is not set stays out of the explorer.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace reports {

struct TExplorerHooks
{
    // The source viewer on a file; editing: the viewer starts in edit mode.
    std::function<void(QWidget *owner, const QString &datei, bool bearbeiten)> quelltextZeigen;
    // The source viewer in edit mode on an unsaved new template (nothing written until saved).
    std::function<void(QWidget *owner, const QString &ordner, const QString &dateiname, const QString &text)>
        neuerReport;
    // The script listing of a template.
    std::function<void(QWidget *owner, const QString &datei)> codeZeigen;
    std::function<void(QWidget *owner)> optionenZeigen;
    std::function<void(QWidget *owner)> datenquellenInfoZeigen;
    // Template files sent by e-mail.
    std::function<void(QWidget *owner, const QStringList &dateien)> vorlagenMailen;
    // Opens a file with the desktop's program; the default is ui::ShellOpenFile.
    std::function<void(const QString &datei)> dateiOeffnen;
};

TExplorerHooks &ExplorerHooks();
void SetExplorerHooks(const TExplorerHooks &hooks);

} // namespace reports
