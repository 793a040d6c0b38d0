/*
 * Provides a small toolbar that inserts, deletes, saves and cancels rows in the data set behind a
 * grid. The commands ask the grid for its data set at the moment they run, while the button helper
 * follows a data source of its own that Binden sets up. Binden therefore has to be called again
 * whenever the grid gets another data set. It also stores the card, without which deleting is
 * refused.
 */
#include "mainwindow/card/karteinavigator.h"

#include <QAction>

#include "core/db/dataset.h"
#include "core/db/datasource.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/navigatorbuttons.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"

namespace mainwindow {

TKarteiNavigator::TKarteiNavigator(const char *name, DataGrid *gitter, QWidget *parent)
    : QToolBar(parent), m_gitter(gitter), m_knoepfe(std::make_unique<TDBNavigatorButtons>())
{
    // Toolbar and actions get object names because the layout and editing rules find them by name.
    setObjectName(QString::fromLatin1(name));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto knopf = [this](QAction *&a, const char *n, const QString &text, const QString &tipp) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(n));
        a->setToolTip(tipp);
        addAction(a);
    };
    knopf(actEinfuegen, "Einfuegen", QStringLiteral("+"), QStringLiteral("Datensatz einfügen"));
    knopf(actLoeschen, "Loeschen", QStringLiteral("−"), QStringLiteral("Datensatz löschen"));
    knopf(actSpeichern, "Speichern", QStringLiteral("✓"), QStringLiteral("Speichern"));
    knopf(actAbbrechen, "Abbrechen", QStringLiteral("✗"), QStringLiteral("Abbrechen"));
    m_knoepfe->btnInsert = actEinfuegen;
    m_knoepfe->btnDelete = actLoeschen;
    m_knoepfe->btnPost = actSpeichern;
    m_knoepfe->btnCancel = actAbbrechen;
    connect(actEinfuegen, &QAction::triggered, this, [this] { Einfuegen(); });
    connect(actLoeschen, &QAction::triggered, this, [this] { Loeschen(); });
    connect(actSpeichern, &QAction::triggered, this, [this] { Speichern(); });
    connect(actAbbrechen, &QAction::triggered, this, [this] { Abbrechen(); });
}

TKarteiNavigator::~TKarteiNavigator()
{
    // The buttons let go of the source here, while it still exists: as a child of this toolbar it
    // is destroyed later, in the base class.
    m_knoepfe->setDatasource(nullptr);
}

void NavigatorKnoepfeBinden(TDBNavigatorButtons &knoepfe, QPointer<db::DataSource> &quelle,
                            db::Dataset *daten, QObject *eltern)
{
    // Binding the same data set again keeps the existing source, so repeated calls cost nothing.
    if (quelle && quelle->dataset() == daten)
        return;
    // The order matters: detach first, then delete, or the buttons would still point at a
    // destroyed source. Deleting also clears the QPointer, and without a data set the buttons stay
    // detached.
    knoepfe.setDatasource(nullptr);
    delete quelle;
    quelle = daten ? new db::DataSource(daten, eltern) : nullptr;
    knoepfe.setDatasource(quelle);
}

void TKarteiNavigator::Binden(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    NavigatorKnoepfeBinden(*m_knoepfe, m_quelle, m_gitter ? m_gitter->dataset() : nullptr, this);
}

namespace {

// A closed data set counts as none, so the commands need only one test for null.
db::Dataset *knDaten(DataGrid *gitter)
{
    db::Dataset *d = gitter ? gitter->dataset() : nullptr;
    return d && d->state() != db::DatasetState::Inactive ? d : nullptr;
}

bool knDarf(const TSchuelerKartei *kartei, int recht)
{
    if (!kartei)
        return false;
    const TKarteiUmgebung &u = kartei->Umgebung();
    return u.Erlaubt(recht);
}

} // namespace

// A row still being edited is saved first; if that fails, no new row is started and the user stays
// on the old one. True means that the new row is open, not that it is stored.
bool TKarteiNavigator::Einfuegen()
{
    db::Dataset *d = knDaten(m_gitter);
    if (!d || !isEnabled())
        return false;
    if (d->state() != db::DatasetState::Browse && !d->post())
        return false;
    if (!d->append())
        return false;
    // the new row is typed into from its grid
    m_gitter->setFocus();
    const int zeile = m_gitter->currentIndex().row();
    // Without a current row zeile is -1 and the loop does not run. Field names are compared
    // regardless of case.
    for (int c = 0; !EinfuegeSpalte.isEmpty() && zeile >= 0 && c < m_gitter->model()->columnCount(); ++c)
        if (ui::columnFieldName(m_gitter, c).compare(EinfuegeSpalte, Qt::CaseInsensitive) == 0)
            m_gitter->setCurrentIndex(m_gitter->model()->index(zeile, c));
    return true;
}

// Right 13 is checked here as well as the enabled state, so the command is refused even when a
// caller bypasses the button.
bool TKarteiNavigator::Loeschen()
{
    db::Dataset *d = knDaten(m_gitter);
    if (!d || d->isEmpty() || !isEnabled() || !knDarf(m_kartei, 13))
        return false;
    if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    if (d->state() != db::DatasetState::Browse)
        d->cancel();
    return d->remove();
}

// False also means that there was nothing to save, so it is not by itself a sign of an error.
bool TKarteiNavigator::Speichern()
{
    db::Dataset *d = knDaten(m_gitter);
    if (!d || d->state() == db::DatasetState::Browse)
        return false;
    if (d->post())
        return true;
    // a post the user stopped himself (the question for missing entries) has said everything
    if (!d->lastOperationAborted() && !d->lastError().isEmpty())
        ui::MessageDialog(d->lastError(), ui::mtError, ui::mbOK);
    return false;
}

void TKarteiNavigator::Abbrechen()
{
    if (db::Dataset *d = knDaten(m_gitter); d && d->state() != db::DatasetState::Browse)
        d->cancel();
}

} // namespace mainwindow
