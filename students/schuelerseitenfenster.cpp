/*
 * Builds three small tool windows with data about the current student, and the TSchueler
 * operations that create, fill, hide and delete them. A show operation creates its window on first
 * use, asks seitenfensterBereit whether it may appear, then lets seitenfensterZeigen read name and
 * ID from the student query and hand the ID to setSchueler_ID. That method opens the window's
 * queries through their ID parameter and lays out the grid columns again. Tag is the shared state
 * that decides whether a window follows the student. The group window owns its two queries, while
 * the other two work on queries of DM1.
 */
#include "students/schuelerseitenfenster.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/viewerform.h"

namespace {

// Shows only the named fields, in this order and with these titles; again after every reopen,
// since the model rebuilds its columns.
void seitenSpalten(DataGrid *grid, const QList<std::pair<QString, QString>> &spalten)
{
    db::DatasetModel *m = grid->datasetModel();
    if (!m)
        return;
    QHeaderView *kopf = grid->horizontalHeader();
    // Everything is hidden first, so a field that is not named in spalten stays out of sight.
    for (int c = 0; c < m->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    int ziel = 0;
    for (const auto &[feld, titel] : spalten) {
        // An unknown field is skipped without advancing ziel, so it leaves no gap in the order.
        const int c = m->columnForField(feld);
        if (c < 0)
            continue;
        if (!titel.isEmpty())
            grid->setColumnTitle(feld, titel);
        grid->setColumnHidden(c, false);
        // moveSection takes visual positions, but c is a logical index, and each move shifts the
        // others. With five columns and wanted fields at 4 and 1, the order becomes 4,0,1,2,3;
        // column 1 now stands at visual 2 and moves to 1, giving 4,1,0,2,3.
        kopf->moveSection(kopf->visualIndex(c), ziel++);
        // Takes back a Stretch left by an earlier call; a stretched section cannot be resized by
        // code, so this must precede the fit to contents.
        kopf->setSectionResizeMode(c, QHeaderView::Interactive);
        grid->resizeColumnToContents(c);
    }
    // The last shown column takes the rest of the width.
    if (ziel > 0)
        kopf->setSectionResizeMode(kopf->logicalIndex(ziel - 1), QHeaderView::Stretch);
}

// Common set-up for the grids here: display only, selected by whole rows and without row headers.
DataGrid *seitenGrid(QWidget *parent)
{
    auto *g = new DataGrid(parent);
    g->setAllowedOperations(0);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// The parameter is set between close and open, so that the open fetches the rows of the new
// student. q must not be null. Other parameters are not touched and have to survive the close.
void seitenNeuOeffnen(db::Query *q, qint64 id)
{
    q->close();
    q->setParam(QStringLiteral("ID"), id);
    q->open();
}

} // namespace

// Tells for which student a query was last set, so that the notes and phone windows can skip a
// needless reopen.
qint64 SeitenfensterSchuelerID(const db::Query *query)
{
    return query ? query->param(QStringLiteral("ID")).toLongLong() : 0;
}

TSeitenfenster::TSeitenfenster(const QString &placementKey, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_placementKey(placementKey)
{
}

void TSeitenfenster::platzierungLaden(const QSize &standard)
{
    // Set first, so the standard size holds when there is no data module or no stored placement.
    resize(standard);
    if (!DM1)
        return;
    const TDM1::Placement p = DM1->PlatzierungLesen(m_placementKey);
    if (!p.valid)
        return;
    move(p.geometry.topLeft());
    // A stored width or height of 0 restores only the position and keeps the standard size.
    if (p.geometry.width() > 0 && p.geometry.height() > 0)
        resize(p.geometry.size());
}

void TSeitenfenster::savePlacement()
{
    if (!DM1)
        return;
    TDM1::Placement p;
    // pos() includes the window frame and size() does not, just as move() and resize() expect them
    // when loading. Mixing in geometry() would shift the window by its frame at each reopening.
    p.geometry = QRect(pos(), size());
    p.valid = true;
    DM1->PlatzierungSchreiben(m_placementKey, p);
}

// The Schließen button of the notes window comes here too, through close(). A plain hide() does
// not, so it neither changes Tag nor stores the place.
void TSeitenfenster::closeEvent(QCloseEvent *event)
{
    // Closed by the user: a change of student does not bring it back.
    Tag = 2;
    savePlacement();
    QWidget::closeEvent(event);
}

TFrm_SchuelerGruppen::TFrm_SchuelerGruppen(db::Connection *connection, const QString &login, QWidget *parent)
    : TSeitenfenster(QStringLiteral("Frm_SchuelerGruppen\\"), parent),
      m_qrySG(std::make_unique<db::Query>(connection)), m_qryPG(std::make_unique<db::Query>(connection))
{
    setWindowTitle(QStringLiteral("Gruppenzugehörigkeit"));
    // Public lists and the user's own; the login is bound.
    m_qrySG->setSql(
        QStringLiteral("select SL.Bezeichnung from SchuelerListe SL where SL.ID in (select LI.Liste_ID from "
                       "SchuelerListe_Inhalt LI where LI.Schueler_ID=:ID) and (SL.Privat=:Oeffentlich or "
                       "SL.Erzeuger=:Login) "
                       "order by SL.Bezeichnung"));
    // Set once for the window's life; only ID changes with the student. A list whose Privat is "-"
    // shows for every login, another one only when its Erzeuger equals the login.
    m_qrySG->setParam(QStringLiteral("Oeffentlich"), QStringLiteral("-"));
    m_qrySG->setParam(QStringLiteral("Login"), login);
    m_qryPG->setSql(QStringLiteral(
        "select PG.Gruppenname from Personengruppen PG where PG.ID in (select GP.Gruppe_ID from "
        "Personengruppen_Personen GP where GP.Person_ID=:ID and GP.PersonArt=:Art) order by PG.Gruppenname"));
    // Person_ID is matched together with PersonArt, so a membership of another kind under the same
    // number does not appear.
    m_qryPG->setParam(QStringLiteral("Art"), QStringLiteral("S"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *oben = new QWidget(split);
    auto *lo = new QVBoxLayout(oben);
    lo->setContentsMargins(0, 0, 0, 0);
    lblSG = new QLabel(QStringLiteral("Zugehörigkeit zu Schülergruppen"), oben);
    grdSG = seitenGrid(oben);
    grdSG->setDataset(m_qrySG.get());
    lo->addWidget(lblSG);
    lo->addWidget(grdSG);
    auto *unten = new QWidget(split);
    auto *lu = new QVBoxLayout(unten);
    lu->setContentsMargins(0, 0, 0, 0);
    lblPG = new QLabel(QStringLiteral("Zugehörigkeit zu Personengruppen"), unten);
    grdPG = seitenGrid(unten);
    grdPG->setDataset(m_qryPG.get());
    lu->addWidget(lblPG);
    lu->addWidget(grdPG);
    lay->addWidget(split);
    StatusBar = new QStatusBar(this);
    lay->addWidget(StatusBar);
    platzierungLaden(QSize(360, 400));
}

// The query members are destroyed before QWidget deletes the child grids, so the grids must let go
// of them here or they would point to freed queries.
TFrm_SchuelerGruppen::~TFrm_SchuelerGruppen()
{
    grdSG->setDataset(nullptr);
    grdPG->setDataset(nullptr);
}

// Reopens both queries even for an unchanged ID, so changed memberships appear at the next show.
// The columns come last because opening rebuilds them.
void TFrm_SchuelerGruppen::setSchueler_ID(qint64 id)
{
    seitenNeuOeffnen(m_qrySG.get(), id);
    seitenNeuOeffnen(m_qryPG.get(), id);
    seitenSpalten(grdSG, {{QStringLiteral("Bezeichnung"), QStringLiteral("Schülergruppe")}});
    seitenSpalten(grdPG, {{QStringLiteral("Gruppenname"), QStringLiteral("Personengruppe")}});
}

TFrm_SchuelerVermerke::TFrm_SchuelerVermerke(db::Query *vermerke, QWidget *parent)
    : TSeitenfenster(QStringLiteral("Frm_SchuelerVermerke\\"), parent), m_query(vermerke)
{
    setWindowTitle(QStringLiteral("Vermerke"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    grdVermerke = seitenGrid(this);
    grdVermerke->setDataset(m_query);
    memVermerk = new QPlainTextEdit(this);
    memVermerk->setReadOnly(true);
    memVermerk->setPlaceholderText(QStringLiteral("Vermerk-Text"));
    memVermerk->setMaximumHeight(90);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    connect(btnSchliessen, &QPushButton::clicked, this, &QWidget::close);
    lay->addWidget(grdVermerke, 1);
    lay->addWidget(new QLabel(QStringLiteral("Vermerk-Text"), this));
    lay->addWidget(memVermerk);
    auto *knopf = new QHBoxLayout;
    knopf->addStretch();
    knopf->addWidget(btnSchliessen);
    lay->addLayout(knopf);
    // Needs the model that setDataset provides, so it stands after that call. The row number is
    // ignored, since the text is read from the query's current record.
    if (db::DatasetModel *m = grdVermerke->datasetModel())
        connect(m, &db::DatasetModel::currentRowChanged, this, [this](int) { detailAktualisieren(); });
    platzierungLaden(QSize(540, 360));
}

void TFrm_SchuelerVermerke::setSchueler_ID(qint64 id)
{
    if (!m_query)
        return;
    // If the query is already open for this student, its rows and current record are kept: opened
    // for 17, a call with 17 changes nothing, one with 18 reopens.
    if (!m_query->isActive() || SeitenfensterSchuelerID(m_query) != id)
        seitenNeuOeffnen(m_query, id);
    seitenSpalten(grdVermerke, {{QStringLiteral("VermerkArt"), QStringLiteral("Vermerkart")},
                                {QStringLiteral("Datum"), QString()},
                                {QStringLiteral("Bemerkung"), QStringLiteral("Vermerk-Text")}});
    // Called directly, so the text fits the new student even if no row change is signalled.
    detailAktualisieren();
}

void TFrm_SchuelerVermerke::detailAktualisieren()
{
    // The field is read only with an open query and a current row; otherwise the null pointer
    // empties the text box.
    db::Field *f = m_query && m_query->isActive() && !m_query->isEmpty()
                       ? m_query->findField(QStringLiteral("Bemerkung"))
                       : nullptr;
    memVermerk->setPlainText(f ? f->asString() : QString());
}

TFrmSchuelerTelefon::TFrmSchuelerTelefon(db::Query *telefone, QWidget *parent)
    : TSeitenfenster(QStringLiteral("FrmSchuelerTelefon\\"), parent), m_query(telefone)
{
    setWindowTitle(QStringLiteral("Telefon-Nummern"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *form = new QFormLayout;
    edFestnetz = new QLineEdit(this);
    edFestnetz->setReadOnly(true);
    edMobil = new QLineEdit(this);
    edMobil->setReadOnly(true);
    form->addRow(QStringLiteral("Festnetz"), edFestnetz);
    form->addRow(QStringLiteral("Mobil oder Fax"), edMobil);
    lay->addLayout(form);
    grdTelefon = seitenGrid(this);
    grdTelefon->setDataset(m_query);
    lay->addWidget(grdTelefon, 1);
    platzierungLaden(QSize(480, 300));
}

void TFrmSchuelerTelefon::setSchueler_ID(qint64 id)
{
    if (!m_query)
        return;
    if (!m_query->isActive() || SeitenfensterSchuelerID(m_query) != id)
        seitenNeuOeffnen(m_query, id);
    // The kind's name from the catalogue, read fresh: the office may have added kinds.
    DataGrid::ValueList arten;
    // Without a connection, or when the select fails, the list stays empty and still replaces the
    // previous one below.
    if (db::Connection *c = m_query->connection()) {
        db::ResultSet rs;
        if (c->select(QStringLiteral("SELECT ID, Bezeichnung FROM K_TelefonArt ORDER BY Bezeichnung"), rs,
                      QVariantList{}))
            for (const QVariantList &z : rs.rows)
                arten << qMakePair(z.value(0).toString(), z.value(1).toString());
    }
    // Pairs hold the stored ID first and the name to show second. Set before the columns are laid
    // out, so their widths are measured with the list in place.
    grdTelefon->setValueList(QStringLiteral("TelefonArt_ID"), arten);
    seitenSpalten(grdTelefon, {{QStringLiteral("Telefonnummer"), QStringLiteral("Nummer")},
                               {QStringLiteral("TelefonArt_ID"), QStringLiteral("Ansprechpartner")},
                               {QStringLiteral("Bemerkung"), QString()}});
}

void TFrmSchuelerTelefon::setFestnetzMobil(const QString &telefon, const QString &fax)
{
    // These come from the student row and not from the phone query, so they are shown even if that
    // query is missing.
    edFestnetz->setText(telefon);
    edMobil->setText(fax);
}

// --- the show operations of the student object

namespace {

// Shows the window for the current list row; the focus stays where it was.
template <class Fenster, class Setzen>
void seitenfensterZeigen(TSchueler &s, Fenster *fenster, const QString &titel, Setzen &&setzen)
{
    // Taken before anything is shown, because show() can move the focus to the new window.
    QWidget *fokus = QApplication::focusWidget();
    fenster->Tag = 1;
    db::Query *q = s.Datenquelle();
    QString name;
    qint64 id = 0;
    // Without a current student the title ends without a name and the window is filled for ID 0.
    if (q && q->isActive() && !q->isEmpty()) {
        if (db::Field *f = q->findField(QStringLiteral("VorNachname")))
            name = f->asString();
        id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    }
    fenster->setWindowTitle(titel + name);
    setzen(id);
    fenster->show();
    // A focus that was already inside the side window is left alone.
    if (fokus && fokus != fenster && !fenster->isAncestorOf(fokus))
        fokus->setFocus();
}

// Steps 1 and 2 of every show operation: false when the window stays as it is.
template <class Fenster> bool seitenfensterBereit(Fenster *fenster, bool erzwingen)
{
    // Only Tag 2 without erzwingen stops the show. With erzwingen a closed window passes, and
    // seitenfensterZeigen sets its Tag back to 1.
    if (fenster->Tag == 2 && !erzwingen) {
        if (fenster->isVisible())
            fenster->hide();
        return false;
    }
    return true;
}

} // namespace

void TSchueler::GruppenZeigen(bool erzwingen)
{
    // Connection and login are taken once, at creation; a later change of Bearbeiter does not
    // reach an existing window.
    if (!GruppenForm) {
        db::Query *q = Datenquelle();
        GruppenForm = new TFrm_SchuelerGruppen(q ? q->connection() : nullptr, Bearbeiter);
    }
    if (!seitenfensterBereit(GruppenForm.data(), erzwingen))
        return;
    TFrm_SchuelerGruppen *f = GruppenForm;
    seitenfensterZeigen(*this, f, QStringLiteral("Gruppenzugehörigkeit von "),
                        [f](qint64 id) { f->setSchueler_ID(id); });
}

void TSchueler::VermerkeZeigen(bool erzwingen)
{
    if (!VermerkeForm) {
        // The window shows a query of the data module, so without DM1 none is created and the call
        // does nothing.
        if (!DM1)
            return;
        VermerkeForm = new TFrm_SchuelerVermerke(DM1->qrySchuelerVermerke);
    }
    if (!seitenfensterBereit(VermerkeForm.data(), erzwingen))
        return;
    TFrm_SchuelerVermerke *f = VermerkeForm;
    seitenfensterZeigen(*this, f, QStringLiteral("Vermerke von "), [f](qint64 id) { f->setSchueler_ID(id); });
}

void TSchueler::TelNrZeigen(bool erzwingen)
{
    if (!TelefonForm) {
        if (!DM1)
            return;
        TelefonForm = new TFrmSchuelerTelefon(DM1->qrySchuelerTelNr);
    }
    if (!seitenfensterBereit(TelefonForm.data(), erzwingen))
        return;
    TFrmSchuelerTelefon *f = TelefonForm;
    // Read from the current row now and captured by value, so the callback does not depend on the
    // row later.
    const QString telefon = rowText(QStringLiteral("Telefon")), fax = rowText(QStringLiteral("Fax"));
    seitenfensterZeigen(*this, f, QStringLiteral("Telefon-Nummern von "), [f, telefon, fax](qint64 id) {
        f->setFestnetzMobil(telefon, fax);
        f->setSchueler_ID(id);
    });
}

// Only windows that already exist follow the student; passing false leaves those closed by the
// user closed.
void TSchueler::SeitenfensterNachziehen()
{
    if (GruppenForm)
        GruppenZeigen(false);
    if (VermerkeForm)
        VermerkeZeigen(false);
    if (TelefonForm)
        TelNrZeigen(false);
}

void TSchueler::SeitenfensterFreigeben()
{
    // Deleting null does nothing, so windows that were never opened need no check. Deletion does
    // not run closeEvent, so no placement is stored here.
    delete GruppenForm.data();
    delete VermerkeForm.data();
    delete TelefonForm.data();
    delete ViewerForm.data();
}
