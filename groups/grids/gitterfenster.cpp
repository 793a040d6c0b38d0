#include "groups/grids/gitterfenster.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/util/messagedialog.h"
#include "groups/grids/gitterhilfen.h"
#include "ui/datagrid.h"

namespace groups {

TGitterFenster::TGitterFenster(QWidget *parent) : QDialog(parent)
{
    auto *lay = new QVBoxLayout(this);
    m_oben = new QVBoxLayout;
    lay->addLayout(m_oben);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grd"));
    m_grid->setAllowedOperations(DataGrid::AllowUpdate);
    m_grid->installEventFilter(this);
    // Column widths from the first rows: measuring every cell of a class costs more than the load.
    m_grid->horizontalHeader()->setResizeContentsPrecision(30);
    lay->addWidget(m_grid, 1);
    m_hinweis = new QLabel(this);
    m_hinweis->setObjectName(QStringLiteral("lblHinweis"));
    lay->addWidget(m_hinweis);
    auto *unten = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->hide();
    unten->addWidget(m_progress, 1);
    unten->addStretch();
    m_ok = new QPushButton(QStringLiteral("In Datenbank übernehmen"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_abbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    for (QPushButton *b : {m_ok, m_abbrechen}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setAutoDefault(false);
        unten->addWidget(b);
    }
    m_ok->setEnabled(false);
    lay->addLayout(unten);
    gitter::Gitterlinien(this);
    resize(980, 640);
}

TGitterFenster::~TGitterFenster() = default;

int TGitterFenster::Frage(const QString &text, int typ, int knoepfe)
{
    return util::MessageDialog(text, typ, knoepfe);
}

void TGitterFenster::Fehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}

void TGitterFenster::setDataset(db::Dataset *ds)
{
    m_grid->setDataset(ds);
}

void TGitterFenster::gitterAbbauen()
{
    delete m_grid;
    m_grid = nullptr;
}

bool TGitterFenster::fortschritt(int erledigt, int gesamt)
{
    const bool fertig = erledigt >= gesamt;
    if (erledigt == 0 || !m_seitEreignissen.isValid())
        m_seitEreignissen.start();
    // Clicks and the bar's painting are taken in now and then: a short load need not wait for them.
    const bool ereignisse = !fertig && m_seitEreignissen.elapsed() >= 50;
    // The bar comes with the first events taken in: a shorter run is over before it could be seen,
    // and showing and hiding it would lay the window out twice for nothing.
    if (fertig) {
        m_progress->hide();
    } else if (ereignisse || !m_progress->isHidden()) {
        // It repaints on every new value: it moves in steps of a hundredth.
        const int schritt = std::max(gesamt / 100, 1);
        if (ereignisse || erledigt % schritt == 0) {
            m_progress->setMaximum(std::max(gesamt, 1));
            m_progress->setValue(erledigt);
            m_progress->show();
        }
    }
    if (ereignisse) {
        QCoreApplication::processEvents();
        m_seitEreignissen.start();
    }
    return !m_abbruch;
}

bool TGitterFenster::offeneEingabeBuchen()
{
    m_grid->commitPendingEditor();
    db::Dataset *ds = m_grid->dataset();
    return !ds || ds->checkBrowseMode();
}

bool TGitterFenster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // Enter goes to the next row, as in the grade lists on paper.
            if (!offeneEingabeBuchen())
                return true;
            const QModelIndex cur = m_grid->currentIndex();
            const int zeile = cur.isValid() ? cur.row() + 1 : 0;
            if (m_grid->model() && zeile < m_grid->model()->rowCount())
                m_grid->setCurrentIndex(m_grid->model()->index(zeile, std::max(cur.column(), 0)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TGitterFenster::speichernUeber(const std::function<bool(QString *)> &speichern,
                                    const std::function<bool()> &buchen)
{
    if (!(buchen ? buchen() : offeneEingabeBuchen()))
        return false;
    QString fehler;
    if (!speichern(&fehler)) {
        Fehler(fehler);
        return false;
    }
    m_ok->setEnabled(false);
    return true;
}

void TGitterFenster::uebernehmenSchliesst(std::function<bool()> speichern)
{
    connect(m_ok, &QPushButton::clicked, this, [this, speichern = std::move(speichern)] {
        if (!speichern())
            return;
        m_ohneFrage = true;
        accept();
    });
}

void TGitterFenster::neuAnzeigen(db::Dataset *ds)
{
    m_ok->setEnabled(false);
    setDataset(nullptr);
    setDataset(ds);
    m_grid->resizeColumnsToContents();
}

void TGitterFenster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_geladen || !m_lader)
        return;
    m_geladen = true;
    QTimer::singleShot(0, this, [this] {
        if (m_lader)
            m_lader();
    });
}

void TGitterFenster::closeEvent(QCloseEvent *event)
{
    if (!schliessenErlaubt()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::reject();
}

void TGitterFenster::reject()
{
    // Escape asks like the close box.
    if (schliessenErlaubt())
        QDialog::reject();
}

void TGitterFenster::done(int r)
{
    // Each header that hides lays the hidden grid out again, measuring the row numbers anew; a
    // shown grid is laid out on its show.
    const QSignalBlocker spalten(m_grid ? m_grid->horizontalHeader() : nullptr);
    const QSignalBlocker zeilen(m_grid ? m_grid->verticalHeader() : nullptr);
    QDialog::done(r);
}

} // namespace groups
