#pragma once

// The report explorer as the form of the two report modes: the user's report folder in one, the
// standard report folder in the other; leaving either stores the explorer's remembered values.

#include <memory>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

namespace reports {
class TTessilExplorer;
}

namespace mainwindow {

class TReportExplorerFormular : public TModusFormular, public TAktionsEmpfaenger
{
public:
    explicit TReportExplorerFormular(const TModusKontext &kontext);
    ~TReportExplorerFormular() override;
    QWidget *Formular() override;
    void Einrichten(const TModusKontext &kontext) override;
    void FormShow() override;
    void ModusVerlassen(TMainFormMode mode) override;
    bool Schliessen(QString *grund) override;
    bool AktionAusfuehren(const QString &aktion) override;
    reports::TTessilExplorer *Explorer() const { return m_explorer.get(); }

private:
    std::unique_ptr<reports::TTessilExplorer> m_explorer;
};

} // namespace mainwindow
