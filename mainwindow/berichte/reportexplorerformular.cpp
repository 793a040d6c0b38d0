/*
 * Hosts the report explorer as a mode form. The constructor gives the explorer its rights check
 * and the window width, Einrichten sets editing rights and folder for the mode, and showing,
 * leaving and actions are passed on to it.
 */
#include "mainwindow/berichte/reportexplorerformular.h"

#include "reports/explorer/tessilexplorer.h"
#include "reports/reportmodul.h"
#include "signin/mtnuser.h"

namespace mainwindow {

namespace {

// Without a signed-in user every right is refused; an administrator passes without a look at the
// single right.
bool darf(int recht)
{
    return MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(recht));
}

} // namespace

TReportExplorerFormular::TReportExplorerFormular(const TModusKontext &kontext)
    : m_explorer(std::make_unique<reports::TTessilExplorer>())
{
    m_explorer->RechtPruefen = darf;
    QWidget *fenster = kontext.fenster;
    // Captures the window pointer by value, so the callback does not depend on the context
    // outliving the constructor.
    m_explorer->HauptfensterBreite = [fenster] { return fenster ? fenster->width() : 0; };
}

TReportExplorerFormular::~TReportExplorerFormular() = default;

QWidget *TReportExplorerFormular::Formular()
{
    return m_explorer.get();
}

void TReportExplorerFormular::Einrichten(const TModusKontext &kontext)
{
    reports::ReportUmgebungInitialisieren();
    reports::ReportSchuelerAbfrageSetzen();
    m_explorer->SetDarfAEndern(darf(33));
    m_explorer->SetRepOrtsLoeschen(darf(34));
    const reports::TReportProgramm &p = reports::ReportProgramm();
    const auto &quelle = kontext.mode == MODE_REPORT_EXT ? p.StandardReportDir : p.ReportDir;
    const QString top = quelle ? quelle() : QString();
    // An empty folder or the one already shown leaves the explorer's tree as it is, so entering
    // the same mode again does not set it anew.
    if (!top.isEmpty() && top != m_explorer->Topdir())
        m_explorer->SetTopdir(top);
}

void TReportExplorerFormular::FormShow()
{
    m_explorer->FormShow();
}

void TReportExplorerFormular::ModusVerlassen(TMainFormMode mode)
{
    Q_UNUSED(mode);
    m_explorer->Save();
}

bool TReportExplorerFormular::Schliessen(QString *grund)
{
    Q_UNUSED(grund);
    return true;
}

bool TReportExplorerFormular::AktionAusfuehren(const QString &aktion)
{
    return m_explorer->AktionAusfuehren(aktion);
}

TESSIL_MODUS_FORMULAR(TFrm_ReportExplorer, TReportExplorerFormular);

} // namespace mainwindow
