/*
 * Gives the docked master-data editors their common behaviour. A table object set from outside
 * decides on write access and on closing, while a grid handed over by the derived class carries
 * column widths, stretching and export. Showing an editor loads its widths and closing it stores
 * them. Both pointers may be null; the answers are then read-only, closable, no data set and no
 * file.
 */
#include "masterdata/stammdateneditor.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "core/tableobjects/basisobjekt.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"

TStammdatenEditor::TStammdatenEditor(const QString &formName, QWidget *parent)
    : QWidget(parent), layMain(new QWidget(this)), m_formName(formName)
{
    setObjectName(formName);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(layMain);
}

TStammdatenEditor::~TStammdatenEditor() = default;

bool TStammdatenEditor::NurLesen() const
{
    return !m_liste || m_liste->NURLesen();
}

db::Dataset *TStammdatenEditor::NavigatorQuelle() const
{
    return m_liste ? m_liste->Datenquelle() : nullptr;
}

// Cancelling stays possible on a read-only catalogue because it only gives up an edit. An editor
// without a table object counts as read-only too, so Einfuegen is stopped there as well.
bool TStammdatenEditor::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    // Nothing changes a read-only catalogue, whatever the navigator shows.
    return NurLesen() ? aktion == TEditorNavAktion::Abbrechen : true;
}

void TStammdatenEditor::FormShow()
{
    BreitenLaden();
}

bool TStammdatenEditor::FormCloseQuery()
{
    return !m_liste || m_liste->ZustandPruefen();
}

void TStammdatenEditor::FormClose()
{
    BreitenSpeichern();
}

bool TStammdatenEditor::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_Katalog_ExcelExport")) {
        ExcelExport();
        return true;
    }
    if (aktion == QLatin1String("Act_Katalog_AutoBreite")) {
        setAutoWidth(!m_autoWidth);
        return true;
    }
    if (aktion == QLatin1String("Act_Katalog_NurSichtbar")) {
        // Without the callback the override receives true. The base version ignores the value, yet
        // the action still counts as known.
        NurSichtbarSetzen(NurSichtbareEintraege ? NurSichtbareEintraege() : true);
        return true;
    }
    return false;
}

void TStammdatenEditor::NurSichtbarSetzen(bool) {}

void TStammdatenEditor::setAutoWidth(bool on)
{
    // Stored before the callback runs, so a listener that asks AutoWidth() gets the new state.
    m_autoWidth = on;
    if (m_grid)
        m_grid->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch
                                                            : QHeaderView::Interactive);
    if (OnAutoWidthChanged)
        OnAutoWidthChanged(on);
}

QString TStammdatenEditor::ExcelExport()
{
    if (!m_grid)
        return {};
    const QString datei = ui::ExportDataGridToExcelViewer(
        m_grid, QStringLiteral("0.000"), m_liste ? m_liste->Name : QString(), false, false, false, false);
    if (datei.isEmpty())
        return datei;
    // A set callback replaces the automatic start altogether; FAutoStartExcel is then not
    // consulted.
    if (OnExportOeffnen)
        OnExportOeffnen(datei);
    else if (TessilSettings && TessilSettings->FAutoStartExcel)
        ui::ShellOpenFile(datei);
    return datei;
}

void TStammdatenEditor::setHauptGrid(DataGrid *grid)
{
    m_grid = grid;
}

void TStammdatenEditor::BreitenLaden()
{
    // Created on first use and then shared by loading and saving. Under automatic width the stored
    // widths are not applied.
    if (!m_breiten)
        m_breiten = std::make_unique<TGridColWidthHandler>(util::RegLayoutKey());
    // Nothing stored for the user yet: the columns fit their contents.
    if (m_grid && !m_autoWidth && !m_grid->loadColumnWidths(*m_breiten))
        m_grid->resizeColumnsToContents();
}

void TStammdatenEditor::BreitenSpeichern()
{
    if (!m_grid)
        return;
    if (!m_breiten)
        m_breiten = std::make_unique<TGridColWidthHandler>(util::RegLayoutKey());
    m_grid->saveColumnWidths(*m_breiten);
    m_breiten->SaveAll();
}

void TStammdatenEditor::Fehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}
