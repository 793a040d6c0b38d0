/*
 * Shows the teacher editor inside the main window, in place of whatever was the central widget.
 * The menu entry calls LehrerAnsichtOeffnen, which checks the session and builds a TLehrerAnsicht;
 * its tool bar sends record actions to the teacher query and the rest to the editor. The view
 * keeps the former central widget and watches the window's close event, so both the tool bar's
 * last action and closing the window go through schliessen(), which restores the old content once
 * the editor agrees.
 */
#include "mainwindow/lehrermenu.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/dml.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

// The values are indexes into arten in datensatzAktion, so both must keep the same order.
enum { kNeu, kBearbeiten, kLoeschen, kSpeichern, kAbbrechen };

} // namespace

TLehrerAnsicht::TLehrerAnsicht(QMainWindow &fenster) : QWidget(&fenster), m_fenster(fenster)
{
    setObjectName(QStringLiteral("pnlLehrkraefte"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_werkzeuge = new QToolBar(this);
    m_werkzeuge->setObjectName(QStringLiteral("tbLehrkraefte"));
    m_werkzeuge->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_werkzeuge);

    // With this as parent the editor is destroyed together with the view, after the destructor's
    // body has run.
    m_editor = new TFrm_LehrerBearbeiten(LehrerObjekt(), DML, this);
    // The editor's own window stays hidden; its list and pages are placed here.
    m_editor->hide();
    auto *teiler = new QSplitter(Qt::Horizontal, this);
    teiler->setObjectName(QStringLiteral("splLehrkraefte"));
    // addWidget makes the splitter the parent, so list and pages show although the editor they
    // came from is hidden.
    teiler->addWidget(m_editor->grdLehrer);
    teiler->addWidget(m_editor->pcDetails);
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 3);
    teiler->setSizes({260, 780});
    layout->addWidget(teiler, 1);
    auto *fortschritt = new QProgressBar(this);
    fortschritt->setObjectName(QStringLiteral("pbLehrkraefte"));
    fortschritt->hide();
    layout->addWidget(fortschritt);
    m_editor->Fortschritt = fortschritt;

    const auto aktion = [this](const QString &text, const QString &name, auto &&tun) {
        QAction *a = m_werkzeuge->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, tun);
        return a;
    };
    aktion(QStringLiteral("Neu"), QStringLiteral("Act_Datensatz_Neu"), [this] { datensatzAktion(kNeu); });
    aktion(QStringLiteral("Bearbeiten"), QStringLiteral("Act_Datensatz_Bearbeiten"),
           [this] { datensatzAktion(kBearbeiten); });
    aktion(QStringLiteral("Löschen"), QStringLiteral("Act_Datensatz_Loeschen"),
           [this] { datensatzAktion(kLoeschen); });
    aktion(QStringLiteral("Speichern"), QStringLiteral("Act_Datensatz_Speichern"),
           [this] { datensatzAktion(kSpeichern); });
    aktion(QStringLiteral("Abbrechen"), QStringLiteral("Act_Datensatz_Abbrechen"),
           [this] { datensatzAktion(kAbbrechen); });
    m_werkzeuge->addSeparator();
    aktion(QStringLiteral("Suchen"), QStringLiteral("Act_Lehrer_Suchen"), [this] { m_editor->Search(); });
    aktion(QStringLiteral("Stunden-Zusammenfassung"), QStringLiteral("Act_Lehrer_Stunden"),
           [this] { m_editor->RecalculateHours(); });
    aktion(QStringLiteral("Importieren..."), QStringLiteral("Act_Lehrer_DatenImportieren"),
           [this] { m_editor->ImpOrtData(); });
    aktion(QStringLiteral("Exportieren"), QStringLiteral("Act_Lehrer_Export"),
           [this] { m_editor->ExpOrtData(); });
    m_werkzeuge->addSeparator();
    aktion(QStringLiteral("Sichtbare Datensätze zeigen"), QStringLiteral("Act_Lehrer_Sichtbare"),
           [this] { filter(true, false); });
    aktion(QStringLiteral("Mit Statistik-Fehlern zeigen"), QStringLiteral("Act_Lehrer_StatistikFehler"),
           [this] { filter(false, true); });
    aktion(QStringLiteral("Alle zeigen"), QStringLiteral("Act_Lehrer_Alle"),
           [this] { filter(false, false); });
    m_werkzeuge->addSeparator();
    aktion(QStringLiteral("Schließen"), QStringLiteral("Act_Lehrer_Schliessen"), [this] { schliessen(); });

    // setCentralWidget deletes the widget it replaces, so the former one is taken out first and
    // kept hidden until schliessen() restores it.
    m_vorher = m_fenster.takeCentralWidget();
    if (m_vorher)
        m_vorher->hide();
    m_fenster.setCentralWidget(this);
    // The editor goes before the session's objects do.
    m_fenster.installEventFilter(this);
    m_editor->FormShow();
}

TLehrerAnsicht::~TLehrerAnsicht()
{
    // A window that goes without closing may have freed the session's teacher object first.
    if (LehrerObjekt() != m_editor->Logik().liste())
        m_editor->Loslassen();
}

QAction *TLehrerAnsicht::aktion(const QString &objectName) const
{
    for (QAction *a : m_werkzeuge->actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

// Runs one record action on the teacher query, provided the query is open and the editor's
// NavigatorBeforeAction consents. For kLoeschen the value 2 picks TLehrerNavAktion::Loeschen, and
// after that check the record is removed unless the query is empty.
void TLehrerAnsicht::datensatzAktion(int aktion)
{
    static const TLehrerNavAktion arten[] = {TLehrerNavAktion::Einfuegen, TLehrerNavAktion::Bearbeiten,
                                             TLehrerNavAktion::Loeschen, TLehrerNavAktion::Speichern,
                                             TLehrerNavAktion::Abbrechen};
    db::Query *q = m_editor->Logik().lehrer();
    if (!q || !q->isActive() || !m_editor->NavigatorBeforeAction(arten[aktion]))
        return;
    switch (aktion) {
    case kNeu:
        q->append();
        break;
    case kBearbeiten:
        q->edit();
        break;
    case kLoeschen:
        if (!q->isEmpty())
            q->remove();
        break;
    case kSpeichern:
        q->post();
        break;
    case kAbbrechen:
        q->cancel();
        break;
    }
}

// Called with (true, false) while both boxes already stand that way, it does nothing; coming from
// (false, true) it runs both handlers, the visibility one first. The handlers are called directly
// because setChecked does not emit clicked.
void TLehrerAnsicht::filter(bool sichtbare, bool fehler)
{
    // Set the boxes, then run their handlers as a click would.
    if (m_editor->cbxSichtbar->isChecked() != sichtbare) {
        m_editor->cbxSichtbar->setChecked(sichtbare);
        m_editor->cbxSichtbarClick();
    }
    if (m_editor->cbxStatistikFehler->isChecked() != fehler) {
        m_editor->cbxStatistikFehler->setChecked(fehler);
        m_editor->cbxStatistikFehlerClick();
    }
}

bool TLehrerAnsicht::schliessen()
{
    if (!m_editor->CanClose())
        return false;
    filter(true, false);
    m_editor->FormClose();
    // The view lives on until the event loop deletes it; a close event in between must not run
    // schliessen() a second time.
    m_fenster.removeEventFilter(this);
    if (m_fenster.centralWidget() == this) {
        m_fenster.takeCentralWidget();
        if (m_vorher) {
            m_fenster.setCentralWidget(m_vorher);
            m_vorher->show();
        }
    }
    hide();
    // The call may come from an action of the view's own tool bar, whose signal is still running,
    // so deletion has to wait.
    deleteLater();
    return true;
}

bool TLehrerAnsicht::eventFilter(QObject *watched, QEvent *event)
{
    // The && chain calls schliessen() only for a close event of the window. On refusal the ignored
    // event is also swallowed, so the window stays open; on success it travels on to the window.
    if (watched == &m_fenster && event->type() == QEvent::Close && !schliessen()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TLehrerAnsicht *LehrerAnsichtOeffnen(QMainWindow &fenster)
{
    // The view is a direct child of the window because it is its central widget. A closed one
    // awaiting deletion is hidden and is not handed out again.
    if (auto *offen = fenster.findChild<TLehrerAnsicht *>(QString(), Qt::FindDirectChildrenOnly);
        offen && offen->isVisible())
        return offen;
    TLehrer *lehrer = LehrerObjekt();
    if (!lehrer || !DML || !lehrer->Datenquelle()) {
        util::MessageDialog(
            QStringLiteral("Die Lehrkräfte können erst nach der Anmeldung bearbeitet werden."),
            util::mtInformation, util::mbOK);
        return nullptr;
    }
    try {
        // A failure here is only logged, and the view opens all the same.
        lehrer->Bearbeiten();
    } catch (const std::exception &e) {
        qWarning("Lehrkräfte: %s", e.what());
    }
    return new TLehrerAnsicht(fenster);
}

QAction *LehrerMenueEinrichten(QMainWindow &fenster)
{
    QAction *a = fenster.menuBar()->addAction(QStringLiteral("&Lehrkräfte"));
    a->setObjectName(QStringLiteral("mniLehrkraefte"));
    // The window is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(a, &QAction::triggered, &fenster, [&fenster] { LehrerAnsichtOeffnen(fenster); });
    return a;
}

} // namespace mainwindow
