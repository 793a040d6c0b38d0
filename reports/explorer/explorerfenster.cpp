// The report windows the explorer opens: source viewer, script listing, report options, the
// data-source information and the template mail. Set once at program start.

#include <QDir>

#include "reports/explorerhooks.h"
#include "reports/pipeinfo.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmail.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "reports/reportoptionen.h"

namespace reports {
namespace {

[[maybe_unused]] const bool explorerFensterEingerichtet = [] {
    TExplorerHooks h = ExplorerHooks();
    h.quelltextZeigen = [](QWidget *owner, const QString &datei, bool bearbeiten) {
        QuelltextZeigen(owner, datei, bearbeiten);
    };
    h.neuerReport = [](QWidget *owner, const QString &ordner, const QString &dateiname, const QString &text) {
        NeuenQuelltextZeigen(owner, text, QDir(ordner).filePath(dateiname));
    };
    h.codeZeigen = [](QWidget *owner, const QString &datei) { RapCodeZeigen(owner, datei); };
    h.optionenZeigen = [](QWidget *owner) { ReportOptionenDialogZeigen(owner); };
    h.datenquellenInfoZeigen = [](QWidget *owner) { DatenquellenInfoZeigen(owner); };
    h.vorlagenMailen = [](QWidget *, const QStringList &dateien) {
        if (TRepOrtPrinter *p = RepOrtPrinter(); p && p->Mail())
            p->Mail()->SendRepOrtsByMail(dateien);
    };
    ExplorerHooks() = h;
    return true;
}();

} // namespace
} // namespace reports
