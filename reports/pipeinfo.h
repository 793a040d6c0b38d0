#pragma once

// The data-source information: which pipelines the reports offer, how they hang together and
// which fields each has; the field list goes to a spreadsheet, the overview to the printer.

#include <QDialog>
#include <QList>
#include <QString>

#include "reports/dmpipelines.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;
class TJvStringGrid;

namespace report {
struct RenderedDocument;
}

namespace reports {

// One node of the source tree in visiting order: the source's index in the list (-1 for the
// root "Datenquellen") and the index of its parent node (-1 for the root).
struct TPipeBaumKnoten
{
    int Quelle = -1;
    int Eltern = -1;
};

// The tree: the root, below it the sources without master, then each source whose master names
// a placed node (without regard to case) below that node, its own details at once. A source
// whose master is not in the list never appears.
QList<TPipeBaumKnoten> PipeInfoBaum(const QList<TPipelineNode> &quellen);

// Renders the built-in overview of the sources (pipelines "Datenquellen", "Feldliste",
// "TessilRep"). False with *error when the run fails.
bool DatenquellenUebersichtRendern(const QList<TPipelineNode> &quellen, const QList<TFieldNode> &felder,
                                   report::RenderedDocument &document, QString *error);

// The values of "TessilRep".
QString TessilRepName();
QString TessilRepStand();
QString TessilRepCopyRight();

class TfrmPipeInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmPipeInfo(TdmPipelines &pipelines, QWidget *parent = nullptr);
    ~TfrmPipeInfo() override;

    QTreeWidget *TreeView = nullptr;
    TJvStringGrid *Grid = nullptr;
    QLabel *lblFelder = nullptr; // "  Feldbeschreibung" / " Datenquelle: ..."
    QLabel *lblGesamt = nullptr; // "Insgesamt %d Felder in %d Datenquellen."
    QPushButton *btnExcel = nullptr;
    QPushButton *btnDrucken = nullptr;
    QPushButton *btnSchliessen = nullptr;
    QSplitter *Splitter = nullptr;

    // Selecting a node: the field list of its source (the root changes nothing).
    void KnotenGewaehlt(QTreeWidgetItem *item);
    void ExcelExport();
    void Drucken();
    int BaumBreite() const;
    void done(int result) override;

private:
    TdmPipelines &m_pipelines;
};

// Sets PipeInfoAktiv of the report data module while the dialog is open (cleared whatever
// happens) and shows it modally.
void DatenquellenInfoZeigen(QWidget *parent);
// The same on given modules (tests, other callers).
void DatenquellenInfoZeigen(QWidget *parent, TdmPipelines &pipelines, TdmReports *dm);

} // namespace reports
