/*
 * Puts a term chooser on the ribbon's report page and passes the selected term to the report
 * explorer. Terms, school term, mode and explorer come through callbacks, which the constructor
 * presets. Filling is silent; a later change of the index reaches the explorer only in the two
 * report modes.
 */
#include "mainwindow/berichte/reportterminwahl.h"

#include <QPalette>
#include <QSignalBlocker>

#include "mainwindow/mainwindow.h"
#include "reports/explorer/tessilexplorer.h"
#include "ui/ribbon.h"

namespace mainwindow {

TReportJAComboBox::TReportJAComboBox(QWidget *parent) : QComboBox(parent) {}

// The hook runs before the list opens, so the look it resets already applies to the popup.
void TReportJAComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

TReportTerminWahl::TReportTerminWahl() : m_cbx(new TReportJAComboBox)
{
    m_cbx->setObjectName(QStringLiteral("cbxReportJA"));
    m_cbx->setMinimumWidth(130);
    m_cbx->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cbx->setToolTip(QStringLiteral("Lernabschnitt, für den die Reports gefüllt werden"));
    TermeLesen = reports::ReportTerme;
    SchulTerm = reports::ReportSchulTerm;
    Modus = [] { return ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED; };
    Explorer = reports::TessilExplorer;
    QObject::connect(m_cbx, &QComboBox::currentIndexChanged, m_cbx, [this](int) { cbxReportJAChange(); });
    m_cbx->OnDropDown = [this] { cbxReportJADropDown(); };
}

TReportTerminWahl::~TReportTerminWahl()
{
    // the combo box belongs to its parent once placed; it no longer calls this object
    if (m_cbx && !m_cbx->parent())
        delete m_cbx;
    else if (m_cbx) {
        // The combo box is both sender and context of the change connection, so cutting it from
        // itself removes the lambda that holds this object's pointer.
        QObject::disconnect(m_cbx, nullptr, m_cbx, nullptr);
        m_cbx->OnDropDown = {};
    }
}

void TReportTerminWahl::Fuellen()
{
    // Clearing, adding and selecting move the index; unblocked, each move would send a term to the
    // explorer.
    const QSignalBlocker block(m_cbx);
    m_cbx->clear();
    if (TermeLesen)
        for (const reports::TExplorerTerm &t : TermeLesen())
            m_cbx->addItem(t.text, t.id);
    // findData gives -1 for a term that is not in the list, which leaves the box without a
    // selection.
    m_cbx->setCurrentIndex(m_cbx->findData(SchulTerm ? SchulTerm() : 0));
}

void TReportTerminWahl::cbxReportJAChange()
{
    // Index -1 has no item data, and toInt() would turn that into term 0.
    const int index = m_cbx->currentIndex();
    if (index < 0 || !Modus)
        return;
    const TMainFormMode m = Modus();
    if (m != MODE_REPORT && m != MODE_REPORT_EXT)
        return;
    if (reports::TTessilExplorer *e = Explorer ? Explorer() : nullptr)
        e->SetSchuljahresabschnitts_ID(m_cbx->itemData(index).toInt());
}

void TReportTerminWahl::cbxReportJADropDown()
{
    QFont f = m_cbx->font();
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    m_cbx->setFont(f);
    // An empty style sheet and a default palette let the box inherit its look again.
    m_cbx->setStyleSheet(QString());
    m_cbx->setPalette(QPalette());
}

void ReportTerminWahlEinrichten(QWidget *hauptfenster)
{
    auto *fenster = qobject_cast<Tfrm_Hauptformular *>(hauptfenster);
    TRibbon *ribbon = fenster ? fenster->Ribbon() : nullptr;
    TRibbonPage *seite = ribbon ? ribbon->page(QStringLiteral("Reportverwaltung")) : nullptr;
    if (!seite)
        return;
    // one chooser per window, kept with the page
    static QPointer<QWidget> seiteMitWahl;
    static std::unique_ptr<TReportTerminWahl> wahl;
    // A new chooser is made for another page or when the combo box is gone; otherwise the existing
    // one is only refilled. Replacing it destroys the old chooser, whose placed combo box stays
    // with its parent.
    if (seiteMitWahl != seite || !wahl || !wahl->cbxReportJA()) {
        wahl = std::make_unique<TReportTerminWahl>();
        TRibbonGroup *gruppe = seite->group(QStringLiteral("Lernabschnitt"));
        if (!gruppe)
            gruppe = seite->addGroup(QStringLiteral("Lernabschnitt"));
        gruppe->addWidget(wahl->cbxReportJA());
        seiteMitWahl = seite;
    }
    wahl->Fuellen();
}

} // namespace mainwindow
