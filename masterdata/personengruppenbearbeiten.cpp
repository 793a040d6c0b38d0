/*
 * Editor for groups of persons: the groups on the left, the members of the current group in the
 * middle, the fields of the current member on the right. FormShow creates the member query once,
 * builds the bound fields and attaches the grids; from then on a record change in the group data
 * source leads to MitgliederLesen. m_gruppeGelesen holds the id of the group whose members were
 * last read, and setting it to -1 forces the next read. FormCloseQuery posts or drops open edits,
 * and FormClose detaches the data sets but keeps the member query for the next showing.
 */
#include "masterdata/personengruppenbearbeiten.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/mailuebergabe.h"
#include "masterdata/personengruppenregeln.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace {

// A null data set counts as not being edited, so callers can ask before FormShow has created the
// member query.
bool pgInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

// A missing data set or field reads as an empty string, which the callers treat like an empty
// entry.
QString pgWert(const db::Dataset *q, const char *feld)
{
    db::Field *f = q ? q->findField(QLatin1String(feld)) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

// Builds the panes and wires the actions without touching data. The two field panels stay empty
// until felderAufbauen, which needs the group query, and the handlers have to cope with a member
// query that does not exist yet.
TFrm_PersonenGruppen::TFrm_PersonenGruppen(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_PersonenGruppen"), parent)
{
    setWindowTitle(QStringLiteral("Personengruppen bearbeiten"));
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Horizontal, layMain);
    lay->addWidget(split, 1);

    auto *links = new QGroupBox(QStringLiteral("Alle Gruppen"), split);
    links->setObjectName(QStringLiteral("grpGruppen"));
    auto *ll = new QVBoxLayout(links);
    grdGruppen = new DataGrid(links);
    grdGruppen->setObjectName(QStringLiteral("grdGruppen"));
    grdGruppen->setRecordCountVisible(true);
    ll->addWidget(grdGruppen, 1);
    m_gruppenFelder = new QWidget(links);
    m_gruppenFelder->setObjectName(QStringLiteral("pnlGruppe"));
    ll->addWidget(m_gruppenFelder);
    setHauptGrid(grdGruppen);

    grpMitglieder = new QGroupBox(QStringLiteral("Mitglieder"), split);
    grpMitglieder->setObjectName(QStringLiteral("grpMitglieder"));
    auto *ml = new QVBoxLayout(grpMitglieder);
    auto *kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Sortierung nach"), grpMitglieder));
    cbSortierung = new QComboBox(grpMitglieder);
    cbSortierung->setObjectName(QStringLiteral("cbSortierung"));
    cbSortierung->addItems({QStringLiteral("Sortierung"), QStringLiteral("Name")});
    kopf->addWidget(cbSortierung);
    btnReorganisieren = new QPushButton(QStringLiteral("Sortierung reorganisieren"), grpMitglieder);
    btnReorganisieren->setObjectName(QStringLiteral("btnReorganisieren"));
    // Reorganising is offered only while the members are sorted by name; it turns the order shown
    // into the stored one.
    btnReorganisieren->hide();
    kopf->addWidget(btnReorganisieren);
    kopf->addStretch(1);
    ml->addLayout(kopf);
    navMitglieder = new QToolBar(grpMitglieder);
    navMitglieder->setObjectName(QStringLiteral("navMitglieder"));
    actNeu = navMitglieder->addAction(QStringLiteral("Neu"));
    actLoeschen = navMitglieder->addAction(QStringLiteral("Löschen"));
    actSpeichern = navMitglieder->addAction(QStringLiteral("Speichern"));
    actAbbrechen = navMitglieder->addAction(QStringLiteral("Abbrechen"));
    ml->addWidget(navMitglieder);
    grdMitglieder = new DataGrid(grpMitglieder);
    grdMitglieder->setObjectName(QStringLiteral("grdMitglieder"));
    // Members are edited in the panel on the right; the grid serves for choosing rows, also
    // several at once for a mail.
    grdMitglieder->setReadOnly(true);
    grdMitglieder->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMitglieder->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ml->addWidget(grdMitglieder, 1);

    auto *rechts = new QGroupBox(QStringLiteral("Angaben zur Person"), split);
    rechts->setObjectName(QStringLiteral("grpPerson"));
    auto *rl = new QVBoxLayout(rechts);
    m_mitgliedFelder = new QWidget(rechts);
    m_mitgliedFelder->setObjectName(QStringLiteral("pnlPerson"));
    rl->addWidget(m_mitgliedFelder);
    rl->addStretch(1);
    // The member list needs the room for its e-mail column.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setStretchFactor(2, 3);

    auto *menu = new QMenu(grdMitglieder);
    actMailSenden = menu->addAction(QStringLiteral("E-Mail an ausgewählte Personen senden"));
    actAlleAuswaehlen = menu->addAction(QStringLiteral("Alle auswählen"));
    actAuswahlAufheben = menu->addAction(QStringLiteral("Auswahl aufheben"));
    grdMitglieder->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position arrives in viewport coordinates, so it has to be mapped
    // through the viewport and not through the grid.
    connect(grdMitglieder, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(grdMitglieder->viewport()->mapToGlobal(p)); });
    connect(actMailSenden, &QAction::triggered, this, [this] { EMailSenden(); });
    connect(actAlleAuswaehlen, &QAction::triggered, this, [this] { AlleAuswaehlen(); });
    connect(actAuswahlAufheben, &QAction::triggered, this, [this] { AuswahlAufheben(); });
    connect(cbSortierung, &QComboBox::activated, this, [this] {
        btnReorganisieren->setVisible(MitgliederNachName());
        // The group stays the same when the order changes, so without the reset MitgliederLesen
        // would return early and keep the old order.
        m_gruppeGelesen = -1;
        MitgliederLesen();
    });
    connect(btnReorganisieren, &QPushButton::clicked, this, [this] { SortierungReorganisieren(); });
    // A double click on the e-mail column writes to that member.
    connect(grdMitglieder, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        db::Field *f = grdMitglieder->fieldForColumn(i.column());
        if (f && f->fieldName().compare(QLatin1String("PersonEmail"), Qt::CaseInsensitive) == 0 &&
            !f->asString().trimmed().isEmpty()) {
            // With the selection gone, EMailSenden falls back to the current member, so other
            // marked rows do not receive the mail.
            AuswahlAufheben();
            EMailSenden();
        }
    });
    connect(actNeu, &QAction::triggered, this, [this] {
        // mitgliederVorAktion comes first, because the new row takes its group from
        // m_gruppeGelesen and that has to be a stored group. The focus goes to the name, without
        // which the row cannot be posted.
        if (mitgliederVorAktion() && m_mitglieder->append())
            if (QWidget *w = m_mitgliedFelder->findChild<QWidget *>(QStringLiteral("edPersonName")))
                w->setFocus();
    });
    connect(actLoeschen, &QAction::triggered, this, [this] {
        // The check can post a pending group and re-read the members, so emptiness is tested after
        // it.
        if (!mitgliederVorAktion() || m_mitglieder->isEmpty())
            return;
        if (ui::MessageDlg(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
            ui::mrYes)
            return;
        if (!m_mitglieder->remove())
            meldeFehler(m_mitglieder->lastError());
    });
    connect(actSpeichern, &QAction::triggered, this, [this] {
        // Posts the member alone; a pending edit of the group is not touched here.
        if (!nurLesen() && pgInBearbeitung(m_mitglieder.get()) && !m_mitglieder->post())
            meldeFehler(m_mitglieder->lastError());
    });
    connect(actAbbrechen, &QAction::triggered, this, [this] {
        if (pgInBearbeitung(m_mitglieder.get()))
            m_mitglieder->cancel();
    });
}

// The member query is destroyed before the base class deletes the child grids, so the grids must
// let go of their data sets first.
TFrm_PersonenGruppen::~TFrm_PersonenGruppen()
{
    grdMitglieder->setDataset(nullptr);
    grdGruppen->setDataset(nullptr);
}

// An empty text shows nothing, so callers can pass on a last error without testing it.
void TFrm_PersonenGruppen::meldeFehler(const QString &text)
{
    if (!text.isEmpty())
        ui::MessageDlg(text, ui::mtError, ui::mbOK);
}

// Null as long as no list object is set; verbindung() and the actions rely on that check.
db::Query *TFrm_PersonenGruppen::gruppen() const
{
    return Liste() ? Liste()->Datenquelle() : nullptr;
}

db::Connection *TFrm_PersonenGruppen::verbindung() const
{
    db::Query *q = gruppen();
    return q ? q->connection() : nullptr;
}

// A missing callback counts as read-only. The right is asked anew on each call, not remembered
// from showing.
bool TFrm_PersonenGruppen::nurLesen() const
{
    return !DarfAendern || !DarfAendern();
}

// Index 1 is "Name" in the order in which the constructor fills the box, so the two places belong
// together.
bool TFrm_PersonenGruppen::MitgliederNachName() const
{
    return cbSortierung->currentIndex() == 1;
}

// setCurrentIndex does not emit activated, so the steps of that handler are repeated here.
void TFrm_PersonenGruppen::setMitgliederNachName(bool on)
{
    cbSortierung->setCurrentIndex(on ? 1 : 0);
    btnReorganisieren->setVisible(on);
    m_gruppeGelesen = -1;
    MitgliederLesen();
}

void TFrm_PersonenGruppen::felderAufbauen()
{
    // Runs its body once per form: a panel can take only one layout, and a second binder would
    // double the fields. The member query must exist by now, because the second data source is
    // built on it.
    if (felderGruppe || !gruppen())
        return;
    m_dsGruppe = new db::DataSource(gruppen(), this);
    felderGruppe = new TFeldBinder(m_dsGruppe, this);
    auto *gf = new QFormLayout(m_gruppenFelder);
    gf->setContentsMargins(0, 0, 0, 0);
    // The empty first entry lets a group without a kind be shown and chosen.
    TFeldBinder::Werte arten{{QString(), QString()}};
    for (const QString &a : PersonenGruppenArten())
        arten.append({a, a});
    gf->addRow(QStringLiteral("Gruppenart"),
               felderGruppe->auswahl(QStringLiteral("GruppenArt"), arten, m_gruppenFelder));
    gf->addRow(QStringLiteral("Zusatzinfo"),
               felderGruppe->text(QStringLiteral("Zusatzinfo"), m_gruppenFelder));
    gf->addRow(QStringLiteral("Sammel-Email"),
               felderGruppe->text(QStringLiteral("SammelEMail"), m_gruppenFelder));
    connect(m_dsGruppe, &db::DataSource::dataChanged, this, [this](db::Field *f) {
        // A signal that names a field leaves the member list alone. One without a field may mean
        // another group; MitgliederLesen finds out by comparing the id.
        if (!f)
            MitgliederLesen();
    });

    m_dsMitglied = new db::DataSource(m_mitglieder.get(), this);
    felderMitglied = new TFeldBinder(m_dsMitglied, this);
    auto *mf = new QFormLayout(m_mitgliedFelder);
    mf->setContentsMargins(0, 0, 0, 0);
    QWidget *p = m_mitgliedFelder;
    TFeldBinder::Werte personArten;
    // The stored value is the letter; PersonArtText supplies the text shown. mitgliederSpalten
    // uses the same four letters for the grid.
    for (const char *a : {"L", "S", "E", "A"})
        personArten.append({QLatin1String(a), PersonArtText(QLatin1String(a))});
    mf->addRow(QStringLiteral("Art"), felderMitglied->auswahl(QStringLiteral("PersonArt"), personArten, p));
    mf->addRow(QStringLiteral("Anrede"),
               felderMitglied->auswahl(QStringLiteral("PersonAnrede"),
                                       {{QString(), QString()},
                                        {QStringLiteral("Frau"), QStringLiteral("Frau")},
                                        {QStringLiteral("Herr"), QStringLiteral("Herr")}},
                                       p));
    mf->addRow(QStringLiteral("akad. Grad"), felderMitglied->text(QStringLiteral("PersonAkadGrad"), p));
    QLineEdit *name = felderMitglied->text(QStringLiteral("PersonName"), p);
    // The handler for a new member looks the field up by this name to set the focus.
    name->setObjectName(QStringLiteral("edPersonName"));
    mf->addRow(QStringLiteral("Name"), name);
    mf->addRow(QStringLiteral("Vorname"), felderMitglied->text(QStringLiteral("PersonVorname"), p));
    auto *strasse = new QWidget(p);
    auto *sl = new QHBoxLayout(strasse);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(felderMitglied->text(QStringLiteral("PersonStrassenname"), strasse), 3);
    sl->addWidget(felderMitglied->text(QStringLiteral("PersonHausNr"), strasse), 1);
    mf->addRow(QStringLiteral("Strasse, Hausnr."), strasse);
    auto *ort = new QWidget(p);
    auto *ol = new QHBoxLayout(ort);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->addWidget(felderMitglied->text(QStringLiteral("PersonPLZ"), ort), 1);
    ol->addWidget(felderMitglied->text(QStringLiteral("PersonOrt"), ort), 3);
    mf->addRow(QStringLiteral("PLZ, Ort"), ort);
    mf->addRow(QStringLiteral("Telefon-Nr."), felderMitglied->text(QStringLiteral("PersonTelefon"), p));
    mf->addRow(QStringLiteral("Mobil-Nr."), felderMitglied->text(QStringLiteral("PersonMobil"), p));
    mf->addRow(QStringLiteral("E-Mail"), felderMitglied->text(QStringLiteral("PersonEmail"), p));
    mf->addRow(QStringLiteral("Weitere Bemerkungen"), felderMitglied->text(QStringLiteral("Bemerkung"), p));
    mf->addRow(QStringLiteral("Zusatzinfo"), felderMitglied->text(QStringLiteral("Zusatzinfo"), p));
    mf->addRow(QStringLiteral("Sortierung"), felderMitglied->text(QStringLiteral("Sortierung"), p));
}

void TFrm_PersonenGruppen::gruppenSpalten()
{
    db::Dataset *q = grdGruppen->dataset();
    if (!q)
        return;
    // Everything but the name is hidden. FormShow connects this method to the model's reset, so
    // the choice of columns is applied again after a reload.
    const int name = q->fieldIndex(QStringLiteral("Gruppenname"));
    for (int c = 0; c < q->fieldCount(); ++c)
        grdGruppen->setColumnHidden(c, c != name);
    grdGruppen->setColumnTitle(QStringLiteral("Gruppenname"), QStringLiteral("Name der Gruppe"));
}

void TFrm_PersonenGruppen::mitgliederSpalten()
{
    db::Dataset *q = grdMitglieder->dataset();
    if (!q)
        return;
    struct S
    {
        const char *feld, *titel;
    };
    const S spalten[] = {
        {"PersonArt", "Art"},      {"PersonName", "Name"},           {"PersonVorname", "Vorname"},
        {"PersonEmail", "E-Mail"}, {"PersonTelefon", "Telefon-Nr."}, {"Sortierung", "Sortierung"}};
    QSet<int> gezeigt;
    QHeaderView *h = grdMitglieder->horizontalHeader();
    // Next visual position from the left. It advances only for fields that exist, so a missing one
    // leaves no gap.
    int ziel = 0;
    for (const S &s : spalten) {
        const int c = q->fieldIndex(QLatin1String(s.feld));
        if (c < 0)
            continue;
        grdMitglieder->setColumnTitle(QLatin1String(s.feld), QString::fromUtf8(s.titel));
        // moveSection works with visual positions, and each move shifts the others, so the current
        // one is asked anew. With the fields ID, PersonName, PersonArt, moving PersonArt from 2 to
        // 0 pushes PersonName to 2, from where it goes to 1; ID ends up last and is hidden below.
        h->moveSection(h->visualIndex(c), ziel++);
        gezeigt.insert(c);
    }
    for (int c = 0; c < q->fieldCount(); ++c)
        grdMitglieder->setColumnHidden(c, !gezeigt.contains(c));
    DataGrid::ValueList arten;
    for (const char *a : {"L", "S", "E", "A"})
        arten.append({QLatin1String(a), PersonArtText(QLatin1String(a))});
    grdMitglieder->setValueList(QStringLiteral("PersonArt"), arten);
}

// Reads the members of the current group into the grid. It can be called often, as repeated calls
// for the same group return at once. Without a group the query runs with id 0.
bool TFrm_PersonenGruppen::MitgliederLesen()
{
    db::Query *g = gruppen();
    if (!g || !m_mitglieder)
        return false;
    const qint64 id =
        g->isActive() && !g->isEmpty() ? g->fieldByName(QStringLiteral("ID"))->value().toLongLong() : 0;
    // A closed query is read again even for the same id, for instance after FormClose or a failed
    // open.
    if (id == m_gruppeGelesen && m_mitglieder->isActive())
        return true;
    // An open edit must be settled before the query is closed, and before m_gruppeGelesen changes:
    // beforePost takes the sort key of a new member from the group named there, which is still the
    // old one.
    if (pgInBearbeitung(m_mitglieder.get())) {
        // A member without surname cannot be kept.
        if (pgWert(m_mitglieder.get(), "PersonName").trimmed().isEmpty() || !m_mitglieder->post())
            m_mitglieder->cancel();
    }
    m_gruppeGelesen = id;
    m_mitglieder->close();
    m_mitglieder->setSql(PersonenGruppenMitgliederSql(MitgliederNachName()));
    m_mitglieder->setParam(QStringLiteral("ID"), id);
    const bool ok = m_mitglieder->open();
    if (!ok)
        meldeFehler(m_mitglieder->lastError());
    grpMitglieder->setTitle(QStringLiteral("Mitglieder der Gruppe \"%1\"").arg(pgWert(g, "Gruppenname")));
    return ok;
}

// Common gate for adding and deleting members: it needs the right to change, an open member query
// and a current group. A pending group is posted first, so that members refer to a stored row.
bool TFrm_PersonenGruppen::mitgliederVorAktion()
{
    if (nurLesen() || !m_mitglieder || !m_mitglieder->isActive())
        return false;
    db::Query *g = gruppen();
    if (pgInBearbeitung(g)) {
        if (!g->post()) {
            meldeFehler(g->lastError());
            return false;
        }
        // Posting may have given the group its id, so the members are read again under the id that
        // now holds.
        m_gruppeGelesen = -1;
        MitgliederLesen();
    }
    return g && !g->isEmpty();
}

void TFrm_PersonenGruppen::FormShow()
{
    TBasisObjekt *o = Liste();
    db::Query *g = gruppen();
    if (!o || !g)
        return;
    // Created on the first showing and reused later, so the two handlers are attached once.
    if (!m_mitglieder) {
        m_mitglieder = std::make_unique<db::Query>(g->connection());
        m_mitglieder->setUpdateTable(QStringLiteral("Personengruppen_Personen"));
        m_mitglieder->onNewRecord = [this](db::Dataset &d) {
            // The group comes from the last read and not from the current record, so the new row
            // fits the list the user sees.
            d.fieldByName(QStringLiteral("Gruppe_ID"))->setValue(m_gruppeGelesen);
            d.fieldByName(QStringLiteral("PersonArt"))->setValue(QStringLiteral("A"));
        };
        // The exception is what refuses a member without a surname; blanks alone do not count as a
        // name. The key and sort order are given to new rows only, so changed rows keep theirs.
        m_mitglieder->beforePost = [this](db::Dataset &d) {
            if (pgWert(&d, "PersonName").trimmed().isEmpty())
                throw db::DatasetError(QStringLiteral("Bitte einen Namen eingeben."));
            if (d.state() != db::DatasetState::Insert)
                return;
            db::Connection *c = verbindung();
            // The new ID is the highest one in the table plus 1: 41 gives 42, and an empty table
            // gives NULL and so 1. A sort key the user has typed in is kept.
            const QVariant max = c->scalar(QStringLiteral("SELECT MAX(ID) FROM Personengruppen_Personen"));
            // The group's highest member key, taken before this row has one.
            if (d.fieldByName(QStringLiteral("Sortierung"))->isNull())
                d.fieldByName(QStringLiteral("Sortierung"))
                    ->setValue(PersonenGruppenNeueSortierung(*c, m_gruppeGelesen));
            d.fieldByName(QStringLiteral("ID"))->setValue((max.isNull() ? 0 : max.toLongLong()) + 1);
        };
    }
    o->SetActiveCatalogObject();
    o->MainGrID = grdGruppen;
    o->setSortierArt(0);
    o->Lese_Alle_Daten();
    // Must follow the creation of the member query, to which the fields on the right are bound.
    felderAufbauen();
    grdGruppen->setDataset(g);
    // FormShow can run many times; without the disconnect a reset would call the column setup once
    // per showing.
    disconnect(m_reset);
    m_reset =
        connect(grdGruppen->model(), &QAbstractItemModel::modelReset, this, [this] { gruppenSpalten(); });
    gruppenSpalten();
    // The id may be left over from an earlier showing, so the members are read afresh.
    m_gruppeGelesen = -1;
    MitgliederLesen();
    grdMitglieder->setDataset(m_mitglieder.get());
    disconnect(m_mReset);
    m_mReset = connect(grdMitglieder->model(), &QAbstractItemModel::modelReset, this,
                       [this] { mitgliederSpalten(); });
    mitgliederSpalten();
    // Sets the controls for this showing. The actions that write ask nurLesen() again, so they do
    // not depend on the state of the buttons.
    const bool ro = nurLesen();
    grdGruppen->setReadOnly(ro);
    navMitglieder->setEnabled(!ro);
    btnReorganisieren->setEnabled(!ro);
    felderGruppe->setReadOnly(ro);
    felderMitglied->setReadOnly(ro);
    TStammdatenEditor::FormShow();
}

// Turns the order shown in the grid into the stored sort order, after a question to the user.
bool TFrm_PersonenGruppen::SortierungReorganisieren()
{
    db::Connection *c = verbindung();
    if (nurLesen() || !c || !m_mitglieder || !m_mitglieder->isActive())
        return false;
    if (ui::MessageDlg(QStringLiteral("Sortierung reorganisieren?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return false;
    // A pending member is posted first, so that its row has an ID and is part of the list below.
    if (pgInBearbeitung(m_mitglieder.get()) && !m_mitglieder->post()) {
        meldeFehler(m_mitglieder->lastError());
        return false;
    }
    // The ids are collected in row order, and that sequence is what the helper receives. When the
    // grid is sorted by name, the name order is passed on.
    QList<qint64> ids;
    const int id = m_mitglieder->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < m_mitglieder->recordCount(); ++r)
        ids << m_mitglieder->rowValue(r, id).toLongLong();
    QString fehler;
    const bool ok = PersonenGruppenSortierungReorganisieren(*c, ids, &fehler);
    if (!ok)
        meldeFehler(fehler);
    // Reads again after a failure too, so the grid shows what the database holds.
    m_gruppeGelesen = -1;
    MitgliederLesen();
    m_mitglieder->first();
    return ok;
}

// Covers the members of all groups, not just the current one, which is why the user is asked
// first. The result is false when the right is missing, the user declines or the matching fails.
bool TFrm_PersonenGruppen::DatenAbgleichen()
{
    db::Connection *c = verbindung();
    db::Query *g = gruppen();
    if (nurLesen() || !c || !g)
        return false;
    if (ui::MessageDlg(
            QStringLiteral("Es werden jetzt für alle Gruppen die Kontaktdaten (Adresse, E-Mail) mit den "
                           "entsprechenden Einträgen bei den Lehrer, Schülern und Erziehungsberechtigten "
                           "abgeglichen"),
            ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
        return false;
    // Posted beforehand, so the matching finds the last entry in the database and the later reload
    // has no open edit to settle.
    if (pgInBearbeitung(m_mitglieder.get()) && !m_mitglieder->post()) {
        meldeFehler(m_mitglieder->lastError());
        return false;
    }
    // The hourglass goes in every case.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // An unset callback counts as no, so the helper gets false.
    const TPersonenAbgleich e =
        PersonenGruppenDatenAbgleichen(*c, DienstlicheAdresse && DienstlicheAdresse());
    // Taken back before an error is shown, so the message box appears with the normal pointer.
    QGuiApplication::restoreOverrideCursor();
    if (!e.ok)
        meldeFehler(e.fehler);
    g->first();
    m_gruppeGelesen = -1;
    MitgliederLesen();
    return e.ok;
}

// Marked rows take precedence; without a mark the current member is meant. The addresses then go
// to the SMTP handler if that is switched on, as a plain link for a single address, or as a list
// to the mail program.
bool TFrm_PersonenGruppen::EMailSenden()
{
    if (!m_mitglieder || !m_mitglieder->isActive())
        return false;
    const int spalte = m_mitglieder->fieldIndex(QStringLiteral("PersonEmail"));
    QStringList markiert;
    // selectedRows reports rows that are marked in full, which the row selection set in the
    // constructor provides.
    for (const QModelIndex &i : grdMitglieder->selectionModel()->selectedRows())
        markiert << m_mitglieder->rowValue(i.row(), spalte).toString();
    // Marked rows without an address still count as a choice.
    if (!markiert.isEmpty() &&
        std::all_of(markiert.begin(), markiert.end(), [](const QString &a) { return a.trimmed().isEmpty(); }))
        markiert = {QString()};
    // The current member's address is handed over beside the marked ones, for the case that
    // nothing is marked. The list with one empty string keeps that case apart from marked rows
    // without an address.
    const QStringList adressen =
        PersonenGruppenMailAdressen(markiert, pgWert(m_mitglieder.get(), "PersonEmail"));
    if (adressen.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Keine E-Mail-Adressen gefunden"), ui::mtError, ui::mbOK);
        return false;
    }
    const bool bcc = BlindKopie && BlindKopie();
    // Both the switch and the handler must be there, otherwise the mail goes to the desktop
    // program. The handler gives no result, so true means handed over.
    if (SmtpVersand && SmtpVersand() && OnSmtpSenden) {
        OnSmtpSenden(adressen, bcc);
        return true;
    }
    if (adressen.size() == 1)
        return MailtoAufrufen(adressen.first());
    // The separator passed must be the one used for joining, because the list is split by it
    // again.
    return MAPIAdressenSenden(window(), adressen.join(QLatin1Char(';')), QLatin1Char(';'), bcc) ==
           kMapiErfolg;
}

void TFrm_PersonenGruppen::AlleAuswaehlen()
{
    grdMitglieder->selectAll();
}

void TFrm_PersonenGruppen::AuswahlAufheben()
{
    grdMitglieder->clearSelection();
}

// Settles open edits so that the form can close; false asks the caller to keep it open.
bool TFrm_PersonenGruppen::FormCloseQuery()
{
    db::Query *g = gruppen();
    if (pgInBearbeitung(g) && !g->post()) {
        // A group without its required name is dropped rather than kept open.
        g->cancel();
    }
    if (pgInBearbeitung(m_mitglieder.get())) {
        // A member without a surname could not be posted anyway and is dropped without a message.
        // One with a name that fails to post keeps the form open, so the entry is not lost.
        if (pgWert(m_mitglieder.get(), "PersonName").trimmed().isEmpty())
            m_mitglieder->cancel();
        else if (!m_mitglieder->post()) {
            meldeFehler(m_mitglieder->lastError());
            return false;
        }
    }
    return true;
}

void TFrm_PersonenGruppen::FormClose()
{
    TStammdatenEditor::FormClose();
    if (TBasisObjekt *o = Liste()) {
        o->UNregisterControls();
        // Cleared only if it still points to this grid; another form may have registered its own
        // in the meantime.
        if (o->MainGrID == grdGruppen)
            o->MainGrID = nullptr;
    }
    // The grid lets go of the query before it is closed. The query object stays, and the next
    // FormShow opens it again.
    grdMitglieder->setDataset(nullptr);
    if (m_mitglieder)
        m_mitglieder->close();
    grdGruppen->setDataset(nullptr);
}

bool TFrm_PersonenGruppen::AktionAusfuehren(const QString &aktion)
{
    // True tells that the action is known here, even if the user declined or the matching failed.
    // Other names go on to the base class.
    if (aktion == QLatin1String("Act_KatalogExt_PersGroups_DatenABGleich")) {
        DatenAbgleichen();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}
