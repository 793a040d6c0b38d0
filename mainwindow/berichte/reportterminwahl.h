#pragma once

// The main window's report term chooser "cbxReportJA" on the ribbon page "Reportverwaltung": it
// lists the report data's terms, starts on the school's current term, and in the two report modes
// hands the chosen term to the open report explorer.

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <functional>

#include "mainwindow/modeswitcher.h"

namespace reports {
class TTessilExplorer;
struct TExplorerTerm;
} // namespace reports

class QWidget;

namespace mainwindow {

class TReportJAComboBox : public QComboBox
{
public:
    explicit TReportJAComboBox(QWidget *parent = nullptr);
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TReportTerminWahl
{
public:
    // The chooser goes to the caller's layout or ribbon group, which then owns it.
    TReportTerminWahl();
    ~TReportTerminWahl();
    TReportTerminWahl(const TReportTerminWahl &) = delete;
    TReportTerminWahl &operator=(const TReportTerminWahl &) = delete;

    TReportJAComboBox *cbxReportJA() const { return m_cbx; }

    // What the chooser asks of the program; the defaults read the report modules, the mode
    // switcher and the explorer. Tests replace them.
    std::function<QList<reports::TExplorerTerm>()> TermeLesen;
    std::function<int()> SchulTerm;
    std::function<TMainFormMode()> Modus;
    std::function<reports::TTessilExplorer *()> Explorer;

    // Lists the terms and selects the school's current term (without passing it on).
    void Fuellen();
    void cbxReportJAChange();
    void cbxReportJADropDown();

private:
    QPointer<TReportJAComboBox> m_cbx;
};

// Places the chooser on the main window's page "Reportverwaltung" once (nothing without that
// page) and fills it; called when the report modules start after sign-in.
void ReportTerminWahlEinrichten(QWidget *hauptfenster);

} // namespace mainwindow
