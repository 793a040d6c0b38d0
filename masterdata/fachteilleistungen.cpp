/*
 * Assigns partial performances to a school subject, separately for each course kind, in the table
 * EigeneSchule_FachTeilleistungen. The list dialog shows what a subject has, deletes from it, and
 * copies marked rows to a template list of strings that can be pasted into a subject. The adding
 * dialog offers what is still free for a chosen course kind and inserts the marked entries. Both
 * dialogs write through TFachTeilleistungLogik and then run their query again, so the grid follows
 * the table. The subject's id has to be set before either dialog can query anything useful.
 */
#include "masterdata/fachteilleistungen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/faecherverwaltung.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// The school's course kinds (Kursart, InternBez).
DataGrid::ValueList kursarten(db::Connection &con)
{
    // Pairs of stored code and shown name. A kind without InternBez is shown by its code, and a
    // failed select gives an empty list without a message.
    DataGrid::ValueList werte;
    db::ResultSet rs;
    if (con.select(QStringLiteral("select Kursart, InternBez from EigeneSchule_Kursart order by Sortierung, "
                                  "Kursart"),
                   rs))
        for (const QVariantList &r : rs.rows) {
            const QString intern = r.value(1).toString();
            werte.append({r.value(0).toString(), intern.isEmpty() ? r.value(0).toString() : intern});
        }
    return werte;
}

QList<int> markierteZeilen(const DataGrid *grid)
{
    // The selection model does not promise row order, so the rows are sorted to make the results
    // follow the list from top to bottom.
    QList<int> zeilen;
    if (grid->selectionModel())
        for (const QModelIndex &i : grid->selectionModel()->selectedRows())
            zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end());
    return zeilen;
}

} // namespace

// ---------------------------------------------------------------- statements

QString TFachTeilleistungLogik::VorlageEintrag(const QString &kursart, qint64 teilleistungId)
{
    // Code first, then id, split by a bar: kind "A" with id 7 gives "A|7". The template list holds
    // these strings, and TeilleistungenEinfuegen receives them unchanged, so both sides depend on
    // this format.
    return QStringLiteral("%1|%2").arg(kursart).arg(teilleistungId);
}

bool TFachTeilleistungLogik::Loeschen(qint64 fachId, qint64 teilleistungId, const QString &kursart,
                                      QString *fehler)
{
    // All three columns are needed to hit one assignment: the same partial performance can belong
    // to the subject under several course kinds, and those rows must stay. The error text is
    // written only on failure and only if the caller passed a pointer.
    if (m_con.execute(QStringLiteral("delete from EigeneSchule_FachTeilleistungen where Fach_ID=? and "
                                     "Teilleistung_ID=? and Kursart=?"),
                      {fachId, teilleistungId, kursart}))
        return true;
    if (fehler)
        *fehler = m_con.lastErrorText();
    return false;
}

QStringList TFachTeilleistungLogik::AusKopiervorlageEinfuegen(qint64 fachId, const QStringList &vorlage)
{
    // The shared routine takes a list of subjects; here it gets just this one. It returns messages
    // for the user, and an empty list means there is nothing to report.
    TFaecherVerwaltung v(m_con);
    return v.TeilleistungenEinfuegen({fachId}, vorlage);
}

QString TFachTeilleistungLogik::Hinzufuegen(qint64 fachId, const QString &kursart,
                                            const QList<qint64> &teilleistungIds)
{
    // One transaction spans all inserts. The first failure returns before commit, so with ids 4, 5
    // and 6 and an error at 5, the insert of 4 is not committed and 6 is not tried. The returned
    // text is built before the destructor of t runs, so it still describes the failed insert. An
    // empty string means success.
    TFachTransaktion t(m_con);
    for (qint64 tl : teilleistungIds)
        if (!m_con.execute(
                QStringLiteral("insert into EigeneSchule_FachTeilleistungen (Fach_ID,Teilleistung_ID,"
                               "Kursart) values (?, ?, ?)"),
                {fachId, tl, kursart}))
            return m_con.lastError().isDuplicateKey()
                       ? QStringLiteral("Die Teilleistung ist dem Fach für diese Kursart bereits zugeordnet.")
                       : m_con.lastErrorText();
    return t.commit() ? QString() : m_con.lastErrorText();
}

// ---------------------------------------------------------------- list dialog

TFrmFachTeilleistungen::TFrmFachTeilleistungen(db::Connection &connection, QWidget *parent)
    : QDialog(parent), m_con(connection), m_liste(std::make_unique<db::Query>(&connection))
{
    setObjectName(QStringLiteral("FrmFachTeilleistungen"));
    resize(560, 420);
    auto *lay = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    btnEinfuegen = new QToolButton(this);
    btnEinfuegen->setObjectName(QStringLiteral("btnEinfuegen"));
    btnEinfuegen->setText(QStringLiteral("+"));
    btnEinfuegen->setToolTip(QStringLiteral("Einfügen"));
    btnLoeschen = new QToolButton(this);
    btnLoeschen->setObjectName(QStringLiteral("btnLoeschen"));
    btnLoeschen->setText(QStringLiteral("−"));
    btnLoeschen->setToolTip(QStringLiteral("Löschen"));
    btnAuswahlInVorlage = new QPushButton(QStringLiteral("Auswahl in Kopiervorlage"), this);
    btnAuswahlInVorlage->setObjectName(QStringLiteral("btnAuswahlInVorlage"));
    btnAusVorlageEinfuegen = new QPushButton(QStringLiteral("Aus Kopiervorlage einfügen"), this);
    btnAusVorlageEinfuegen->setObjectName(QStringLiteral("btnAusVorlageEinfuegen"));
    oben->addWidget(btnEinfuegen);
    oben->addWidget(btnLoeschen);
    oben->addSpacing(12);
    oben->addWidget(btnAuswahlInVorlage);
    oben->addWidget(btnAusVorlageEinfuegen);
    oben->addStretch(1);
    lay->addLayout(oben);
    grdTL = new DataGrid(this);
    grdTL->setObjectName(QStringLiteral("grdTL"));
    grdTL->setReadOnly(true);
    grdTL->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click toggles a row without a modifier key, so several rows can be marked for the
    // template.
    grdTL->setSelectionMode(QAbstractItemView::MultiSelection);
    // the kinds' names take the room the dialog gives them ("Mündliche Mi..." was cut off)
    grdTL->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdTL, 1);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    unten->addWidget(schliessen);
    lay->addLayout(unten);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnEinfuegen, &QToolButton::clicked, this, [this] { NavigatorEinfuegen(); });
    connect(btnLoeschen, &QToolButton::clicked, this, [this] { NavigatorLoeschen(); });
    connect(btnAuswahlInVorlage, &QPushButton::clicked, this, [this] { btnAuswahlInVorlageClick(); });
    connect(btnAusVorlageEinfuegen, &QPushButton::clicked, this, [this] { btnAusVorlageEinfuegenClick(); });
}

TFrmFachTeilleistungen::~TFrmFachTeilleistungen()
{
    // The query is a member and is destroyed before the base class deletes the child widgets. The
    // grid must let go of it first, or it would keep a pointer to a dead dataset.
    grdTL->setDataset(nullptr);
}

void TFrmFachTeilleistungen::setFach_ID(qint64 id)
{
    // Loads the list at once, so the grid is filled before the dialog is shown.
    m_fachId = id;
    ListeOeffnen();
}

void TFrmFachTeilleistungen::ListeOeffnen()
{
    // Runs on setting the subject and after every insert, delete or paste. The marks are dropped
    // first because row numbers from the old result would point to other entries in the new one.
    grdTL->clearSelection();
    m_liste->close();
    m_liste->setSql(
        QStringLiteral("select TL.ID, TL.Bezeichnung, FTL.Kursart from EigeneSchule_FachTeilleistungen "
                       "FTL, K_Einzelleistungen TL where FTL.Fach_ID=:Fach and TL.ID=FTL.Teilleistung_ID "
                       "order by FTL.Kursart, TL.Sortierung"));
    m_liste->setParam(QStringLiteral("Fach"), m_fachId);
    if (!m_liste->open()) {
        ui::MessageDialog(m_liste->lastError(), ui::mtError, ui::mbOK);
        return;
    }
    grdTL->setDataset(m_liste.get());
    // The id stays in the result although it is hidden: deleting and copying to the template read
    // it from there.
    grdTL->setColumnHidden(m_liste->fieldIndex(QStringLiteral("ID")), true);
    grdTL->setColumnTitle(QStringLiteral("Kursart"), QStringLiteral("Kursart"));
    grdTL->setColumnTitle(QStringLiteral("Bezeichnung"), QStringLiteral("Teilleistung"));
    grdTL->setValueList(QStringLiteral("Kursart"), kursarten(m_con));
    // Only the visual position changes; fieldIndex and rowValue still use the order of the select.
    // The current visual index is looked up because the column may have been moved by an earlier
    // call: once Kursart (column 2) stands in front, position 2 belongs to Bezeichnung.
    grdTL->horizontalHeader()->moveSection(
        grdTL->horizontalHeader()->visualIndex(m_liste->fieldIndex(QStringLiteral("Kursart"))), 0);
}

void TFrmFachTeilleistungen::FormShow()
{
    setWindowTitle(QStringLiteral("Teilleistungsarten zum Fach \"%1\"").arg(FFach));
    // Without a template list there is nowhere to copy to. Pasting also needs at least one entry
    // in it.
    btnAuswahlInVorlage->setEnabled(FTL_Auswahl != nullptr);
    btnAusVorlageEinfuegen->setEnabled(FTL_Auswahl && !FTL_Auswahl->isEmpty());
}

void TFrmFachTeilleistungen::showEvent(QShowEvent *event)
{
    // Title and buttons are set on each show, so FFach and FTL_Auswahl must be assigned before the
    // dialog is opened.
    FormShow();
    QDialog::showEvent(event);
}

void TFrmFachTeilleistungen::NavigatorEinfuegen()
{
    TFrm_FachTeilleistungNeu neu(m_con, this);
    neu.setWindowTitle(QStringLiteral("Teilleistungsarten definieren für Fach \"%1\"").arg(FFach));
    // Must come before execModal, since the adding dialog puts this id into its query and its
    // inserts.
    neu.setFach_ID(m_fachId);
    ui::execModal(&neu);
    // Reloads however the dialog was closed, because it writes on its own button and may have done
    // so several times.
    ListeOeffnen();
}

void TFrmFachTeilleistungen::NavigatorLoeschen()
{
    // Deletes the query's current record; the rows marked in the grid play no part here.
    if (!m_liste->isActive() || m_liste->isEmpty())
        return;
    QString fehler;
    TFachTeilleistungLogik l(m_con);
    if (!l.Loeschen(m_fachId, m_liste->findField(QStringLiteral("ID"))->value().toLongLong(),
                    m_liste->findField(QStringLiteral("Kursart"))->asString(), &fehler))
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    ListeOeffnen();
}

void TFrmFachTeilleistungen::btnAuswahlInVorlageClick()
{
    if (!FTL_Auswahl)
        return;
    const QList<int> zeilen = markierteZeilen(grdTL);
    if (zeilen.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte mindestens einen Eintrag markieren"), ui::mtInformation,
                          ui::mbOK);
        return;
    }
    // Emptied only after the check for marked rows, so a click without marks leaves the previous
    // template as it was. A successful copy replaces the template and does not add to it.
    FTL_Auswahl->clear();
    const int id = m_liste->fieldIndex(QStringLiteral("ID"));
    const int ka = m_liste->fieldIndex(QStringLiteral("Kursart"));
    for (int r : zeilen)
        *FTL_Auswahl << TFachTeilleistungLogik::VorlageEintrag(m_liste->rowValue(r, ka).toString(),
                                                               m_liste->rowValue(r, id).toLongLong());
    grdTL->clearSelection();
    btnAusVorlageEinfuegen->setEnabled(true);
}

void TFrmFachTeilleistungen::btnAusVorlageEinfuegenClick()
{
    if (!FTL_Auswahl || FTL_Auswahl->isEmpty())
        return;
    TFachTeilleistungLogik l(m_con);
    const QStringList meldungen = l.AusKopiervorlageEinfuegen(m_fachId, *FTL_Auswahl);
    // The list is refreshed before the messages appear, so the user reads them next to the new
    // state. The template keeps its entries and can be pasted again.
    ListeOeffnen();
    if (!meldungen.isEmpty())
        util::ShowMessageList(meldungen, QStringLiteral("Teilleistungen einfügen"));
}

// ---------------------------------------------------------------- adding dialog

TFrm_FachTeilleistungNeu::TFrm_FachTeilleistungNeu(db::Connection &connection, QWidget *parent)
    : QDialog(parent), m_con(connection), m_offen(std::make_unique<db::Query>(&connection))
{
    setObjectName(QStringLiteral("Frm_FachTeilleistungNeu"));
    resize(480, 420);
    auto *lay = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    oben->addWidget(new QLabel(QStringLiteral("Kursart:"), this));
    lcbxKursart = new QComboBox(this);
    lcbxKursart->setObjectName(QStringLiteral("lcbxKursart"));
    lcbxKursart->setMinimumContentsLength(20);
    // The combo box shows the name and carries the code as item data; the query and the insert use
    // the code.
    for (const auto &[k, t] : kursarten(connection))
        lcbxKursart->addItem(t, k);
    // Filling the box selects its first entry. Resetting it makes the user choose a kind, and
    // until then no query is open.
    lcbxKursart->setCurrentIndex(-1);
    oben->addWidget(lcbxKursart, 1);
    lay->addLayout(oben);
    grdTL = new DataGrid(this);
    grdTL->setObjectName(QStringLiteral("grdTL"));
    grdTL->setReadOnly(true);
    grdTL->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTL->setSelectionMode(QAbstractItemView::MultiSelection);
    // the kinds' names take the room the dialog gives them ("Mündliche Mi..." was cut off)
    grdTL->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdTL, 1);
    auto *unten = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("Alle auswählen"), this);
    btnKeine = new QPushButton(QStringLiteral("Auswahl aufheben"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    btnUebernehmen->setEnabled(false);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    unten->addWidget(btnAlle);
    unten->addWidget(btnKeine);
    unten->addStretch(1);
    unten->addWidget(btnUebernehmen);
    unten->addWidget(schliessen);
    lay->addLayout(unten);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    // activated fires for a choice by the user, even of the same entry, but not for
    // setCurrentIndex. Code that sets the kind itself has to call lcbxKursartCloseUp.
    connect(lcbxKursart, &QComboBox::activated, this, [this] { lcbxKursartCloseUp(); });
    connect(btnAlle, &QPushButton::clicked, this, [this] { btnAlleClick(); });
    connect(btnKeine, &QPushButton::clicked, this, [this] { btnKeineClick(); });
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { btnUebernehmenClick(); });
}

TFrm_FachTeilleistungNeu::~TFrm_FachTeilleistungNeu()
{
    // Same order of destruction as in the list dialog: the query goes before the grid.
    grdTL->setDataset(nullptr);
}

void TFrm_FachTeilleistungNeu::setFach_ID(qint64 id)
{
    // Only stores the id. A list already on offer is not reloaded, so this belongs before the
    // choice of a kind.
    m_fachId = id;
}

void TFrm_FachTeilleistungNeu::lcbxKursartCloseUp()
{
    // Offers the entries this subject does not yet have for the chosen kind. If id 7 is assigned
    // under kind "A", it is missing for "A" but still offered for "B".
    grdTL->clearSelection();
    m_offen->close();
    m_offen->setSql(
        QStringLiteral("select TL.ID, TL.Bezeichnung from K_Einzelleistungen TL where TL.ID not in "
                       "(select FTL.Teilleistung_ID from EigeneSchule_FachTeilleistungen FTL where "
                       "FTL.Fach_ID=:Fach and FTL.Kursart=:Kursart) order by TL.Sortierung"));
    m_offen->setParam(QStringLiteral("Fach"), m_fachId);
    m_offen->setParam(QStringLiteral("Kursart"), lcbxKursart->currentData().toString());
    if (!m_offen->open()) {
        ui::MessageDialog(m_offen->lastError(), ui::mtError, ui::mbOK);
        btnUebernehmen->setEnabled(false);
        return;
    }
    grdTL->setDataset(m_offen.get());
    grdTL->setColumnHidden(m_offen->fieldIndex(QStringLiteral("ID")), true);
    grdTL->setColumnTitle(QStringLiteral("Bezeichnung"), QStringLiteral("Teilleistung"));
    // With everything already assigned there is nothing to take over, so the button stays off.
    btnUebernehmen->setEnabled(!m_offen->isEmpty());
}

QList<QPair<qint64, QString>> TFrm_FachTeilleistungNeu::Angeboten() const
{
    QList<QPair<qint64, QString>> l;
    if (!m_offen->isActive())
        return l;
    // Columns 0 and 1 are ID and Bezeichnung by their place in the select above; markieren and
    // markierte rely on the same order.
    for (int r = 0; r < m_offen->recordCount(); ++r)
        l.append({m_offen->rowValue(r, 0).toLongLong(), m_offen->rowValue(r, 1).toString()});
    return l;
}

void TFrm_FachTeilleistungNeu::markieren(const QList<qint64> &ids)
{
    // Replaces the current marks. Ids that are not on offer are skipped silently, and whole rows
    // are selected because selectedRows reports only rows selected across all columns.
    grdTL->clearSelection();
    for (int r = 0; m_offen->isActive() && r < m_offen->recordCount(); ++r)
        if (ids.contains(m_offen->rowValue(r, 0).toLongLong()))
            grdTL->selectionModel()->select(grdTL->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<qint64> TFrm_FachTeilleistungNeu::markierte() const
{
    // Row numbers are valid only for the result now open, so this has to be read before the query
    // is reopened.
    QList<qint64> ids;
    for (int r : markierteZeilen(grdTL))
        ids << m_offen->rowValue(r, 0).toLongLong();
    return ids;
}

void TFrm_FachTeilleistungNeu::btnAlleClick()
{
    grdTL->selectAll();
}

void TFrm_FachTeilleistungNeu::btnKeineClick()
{
    grdTL->clearSelection();
}

void TFrm_FachTeilleistungNeu::btnUebernehmenClick()
{
    // The ids are taken first because the reload at the end clears the marks. It also runs after
    // an error, and entries that were added disappear from the offer while the dialog stays open
    // for another kind.
    const QList<qint64> ids = markierte();
    if (ids.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte mindestens eine Teilleistung markieren"), ui::mtInformation,
                          ui::mbOK);
        return;
    }
    TFachTeilleistungLogik l(m_con);
    const QString fehler = l.Hinzufuegen(m_fachId, lcbxKursart->currentData().toString(), ids);
    if (!fehler.isEmpty())
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    lcbxKursartCloseUp();
}
