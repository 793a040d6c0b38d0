/*
 * Edits the general addresses: the list on the left, the fields of the current address and its
 * contacts on the right. The addresses come from the query of the catalogue object behind Liste(),
 * which outlives a showing of this editor and is therefore set up in FormShow() and put back in
 * FormClose(); the contacts have a query of their own, m_ap. When the current address changes, the
 * data source signals it and ansprechpartnerLesen() follows, with m_apFuer remembering whose
 * contacts are loaded. A pending address is posted before work on its contacts, because they need
 * its key.
 */
#include "masterdata/allgadressenbearbeiten.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/school/schooldbfunctions.h"
#include "core/tableobjects/basisobjekt.h"
#include "masterdata/adressesuchen.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// A null dataset counts as not being edited, so callers may pass a query that has not been created
// yet.
bool aeInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

struct ListenSpalte
{
    const char *feld;
    const char *titel;
};
// The order here is the order of the columns in the list, and fields not named here are hidden.
// The first two share a title because spaltenAufbauen() shows one or the other.
const ListenSpalte kListe[] = {
    {"AllgAdrName", "Name"},  {"AllgAdrName1", "Name"},     {"AllgAdrAdresse", "Anschrift"},
    {"Sichtbar", "Sichtbar"}, {"Sortierung", "Sortierung"},
};

} // namespace

// Builds the widgets without touching data: fields and queries need the connection of the
// catalogue object and follow in FormShow().
Tfrm_AllgAdressen_Bearbeiten::Tfrm_AllgAdressen_Bearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("Tfrm_AllgAdressen_Bearbeiten"), parent)
{
    setWindowTitle(QStringLiteral("Allgemeine Adressen bearbeiten"));
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(4, 4, 4, 4);

    // Filter, collapsed at first: the title box opens and closes it.
    grpFilter = new QGroupBox(QStringLiteral("Filter (zum Ein-/Ausklappen anklicken)"), layMain);
    grpFilter->setObjectName(QStringLiteral("grpFilter"));
    grpFilter->setCheckable(true);
    grpFilter->setChecked(false);
    auto *fl = new QVBoxLayout(grpFilter);
    pnlFilter = new QWidget(grpFilter);
    auto *fg = new QGridLayout(pnlFilter);
    fg->setContentsMargins(0, 0, 0, 0);
    // s counts pairs of label and edit: s = 1 means grid columns 2 and 3.
    const auto fEdit = [&](const char *name, const char *titel, int z, int s) {
        auto *e = new QLineEdit(pnlFilter);
        e->setObjectName(QLatin1String(name));
        fg->addWidget(new QLabel(QString::fromUtf8(titel), pnlFilter), z, s * 2);
        fg->addWidget(e, z, s * 2 + 1);
        return e;
    };
    edFName = fEdit("edFName", "Name", 0, 0);
    edFPLZ = fEdit("edFPLZ", "PLZ", 1, 0);
    edFStrasse = fEdit("edFStrasse", "Straße", 2, 0);
    edFBranche = fEdit("edFBranche", "Branche", 0, 1);
    edFZusatz1 = fEdit("edFZusatz1", "Zusatz 1", 1, 1);
    edFZusatz2 = fEdit("edFZusatz2", "Zusatz 2", 2, 1);
    // Here s is the grid column itself, not a pair as in fEdit: the box spans two columns, so 0
    // and 2 are the values that line up with the edits above.
    const auto fBox = [&](const char *name, const char *titel, int z, int s) {
        auto *b = new QCheckBox(QString::fromUtf8(titel), pnlFilter);
        b->setObjectName(QLatin1String(name));
        fg->addWidget(b, z, s, 1, 2);
        return b;
    };
    cbFAusbildung = fBox("cbFAusbildung", "Ausbildungsbetrieb", 3, 0);
    cbFPraktika = fBox("cbFPraktika", "Bietet Praktikumsplätze", 3, 2);
    cbFMassnahme = fBox("cbFMassnahme", "Maßnahmenträger", 4, 0);
    cbFBelehrung = fBox("cbFBelehrung", "Belehrung nach Infektionsschutzges. notw.", 4, 2);
    cbFFuehrung = fBox("cbFFuehrung", "Erweitertes Führungszeugnis notwendig", 5, 0);
    btnSuchen = new QPushButton(QStringLiteral("Suchen"), pnlFilter);
    btnSuchen->setObjectName(QStringLiteral("btnSuchen"));
    fg->addWidget(btnSuchen, 5, 3);
    fl->addWidget(pnlFilter);
    // The box was unchecked before the toggled signal was connected, so the panel has to be hidden
    // by hand once. Collapsing it later neither empties the fields nor lifts a filter that was
    // already applied.
    pnlFilter->setVisible(false);
    lay->addWidget(grpFilter);
    connect(grpFilter, &QGroupBox::toggled, pnlFilter, &QWidget::setVisible);
    connect(btnSuchen, &QPushButton::clicked, this, [this] { FilterSuchen(); });

    auto *split = new QSplitter(Qt::Horizontal, layMain);
    lay->addWidget(split, 1);
    grdListe = new DataGrid(split);
    grdListe->setObjectName(QStringLiteral("grdListe"));
    grdListe->setSearchPanelVisible(true);
    grdListe->setRecordCountVisible(true);
    grdListe->setMinimumWidth(260);
    setHauptGrid(grdListe);

    auto *rechts = new QWidget(split);
    auto *rl = new QVBoxLayout(rechts);
    rl->setContentsMargins(0, 0, 0, 0);
    m_felderPanel = new QWidget(rechts);
    m_felderPanel->setObjectName(QStringLiteral("pnlFelder"));
    rl->addWidget(m_felderPanel);
    auto *apBox = new QGroupBox(QStringLiteral("Ansprechpartner"), rechts);
    apBox->setObjectName(QStringLiteral("grpAnsprechpartner"));
    auto *al = new QVBoxLayout(apBox);
    navAnsprechpartner = new QToolBar(apBox);
    navAnsprechpartner->setObjectName(QStringLiteral("navAnsprechpartner"));
    actApNeu = navAnsprechpartner->addAction(QStringLiteral("Neu"));
    actApLoeschen = navAnsprechpartner->addAction(QStringLiteral("Löschen"));
    actApSpeichern = navAnsprechpartner->addAction(QStringLiteral("Speichern"));
    actApAbbrechen = navAnsprechpartner->addAction(QStringLiteral("Abbrechen"));
    al->addWidget(navAnsprechpartner);
    grdAnsprechpartner = new DataGrid(apBox);
    grdAnsprechpartner->setObjectName(QStringLiteral("grdAnsprechpartner"));
    grdAnsprechpartner->setMinimumHeight(110);
    al->addWidget(grdAnsprechpartner);
    rl->addWidget(apBox, 1);
    auto *knoepfe = new QHBoxLayout;
    btnSchuelerZeigen = new QPushButton(QStringLiteral("Schüler zeigen"), rechts);
    btnSchuelerZeigen->setObjectName(QStringLiteral("btnSchuelerZeigen"));
    btnExport = new QPushButton(QStringLiteral("Excel-Export"), rechts);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), rechts);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    // FormShow() decides whether the button appears; it belongs to the mode in which an address is
    // handed back to a caller.
    btnUebernehmen->hide();
    knoepfe->addWidget(btnSchuelerZeigen);
    knoepfe->addWidget(btnExport);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnUebernehmen);
    rl->addLayout(knoepfe);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    // Moving by marking, offered while the object's move buttons are.
    auto *menu = new QMenu(grdListe);
    actZumVerschieben = menu->addAction(QStringLiteral("Zum Verschieben auswählen"));
    actAnPosition = menu->addAction(QStringLiteral("An aktuelle Position setzen"));
    // Stays off until ZumVerschiebenAuswaehlen() has marked an address.
    actAnPosition->setEnabled(false);
    grdListe->setContextMenuPolicy(Qt::CustomContextMenu);
    // The conditions are checked at each click, as the move buttons and the read-only state can
    // change while the editor is open. The point arrives in coordinates of the viewport, hence the
    // mapping through it.
    connect(grdListe, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        if (Liste() && Liste()->IsButtonsEnabled() && !NurLesen())
            menu->popup(grdListe->viewport()->mapToGlobal(p));
    });
    connect(actZumVerschieben, &QAction::triggered, this, [this] { ZumVerschiebenAuswaehlen(); });
    connect(actAnPosition, &QAction::triggered, this, [this] { AnAktuellePositionSetzen(); });

    // A double click on the one-character flag column toggles it.
    connect(grdListe, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        db::Field *f = grdListe->fieldForColumn(i.column());
        db::Query *q = adressen();
        if (!f || !q || NurLesen() ||
            f->fieldName().compare(QLatin1String("Sichtbar"), Qt::CaseInsensitive) != 0)
            return;
        // A record already being edited is not opened again; the flag then joins the pending
        // changes and is posted together with them.
        if (q->state() == db::DatasetState::Browse && !q->edit())
            return;
        // Whatever is not "+", an empty value included, turns into "+".
        f->setValue(f->asString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+"));
        if (!q->post())
            meldeFehler(q->lastError());
    });

    // The key and the address of the new contact are not set here but in beforePost, when the
    // record is written.
    connect(actApNeu, &QAction::triggered, this, [this] {
        if (ansprechpartnerVorAktion() && m_ap->append())
            grdAnsprechpartner->setFocus();
    });
    connect(actApLoeschen, &QAction::triggered, this, [this] {
        if (!ansprechpartnerVorAktion() || m_ap->isEmpty())
            return;
        if (ui::MessageDlg(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
            ui::mrYes)
            return;
        db::Connection *c = verbindung();
        const QVariant id = m_ap->fieldByName(QStringLiteral("ID"))->value();
        // The students' links to the contact go with it.
        db::Transaction t(*c);
        // The link rows of the students stay; just their reference to the contact becomes null,
        // and that before the contact itself goes. Both statements share one transaction, and the
        // commit is reached only when both have worked.
        if (!c->execute(QStringLiteral("UPDATE Schueler_AllgAdr SET Ansprechpartner_ID = NULL WHERE "
                                       "Ansprechpartner_ID = ?"),
                        {id}) ||
            !c->execute(QStringLiteral("DELETE FROM AllgAdrAnsprechpartner WHERE ID = ?"), {id}) ||
            !t.commit()) {
            meldeFehler(QStringLiteral("Der Ansprechpartner konnte nicht gelöscht werden: ") +
                        c->lastErrorText());
            return;
        }
        // -1 matches no address, so the next call cannot take the contacts for already loaded and
        // really reads them again.
        m_apFuer = -1;
        ansprechpartnerLesen();
    });
    // Saving a contact first posts a pending address. That step may reread the contacts, which is
    // why the editing state is checked after it.
    connect(actApSpeichern, &QAction::triggered, this, [this] {
        if (ansprechpartnerVorAktion() && aeInBearbeitung(m_ap.get()) && !m_ap->post())
            meldeFehler(m_ap->lastError());
    });
    // Needs no preparation, unlike the other actions: cancelling a contact must not force the
    // address to be posted.
    connect(actApAbbrechen, &QAction::triggered, this, [this] {
        if (aeInBearbeitung(m_ap.get()))
            m_ap->cancel();
    });
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { Uebernehmen(); });
    connect(btnSchuelerZeigen, &QPushButton::clicked, this, [this] { SchuelerZeigen(); });
    connect(btnExport, &QPushButton::clicked, this,
            [this] { AktionAusfuehren(QStringLiteral("Act_Katalog_ExcelExport")); });
}

// m_ap is destroyed with the members, before the base class deletes the grids, so both grids have
// to let go of their queries here.
Tfrm_AllgAdressen_Bearbeiten::~Tfrm_AllgAdressen_Bearbeiten()
{
    grdAnsprechpartner->setDataset(nullptr);
    grdListe->setDataset(nullptr);
}

// Static and silent on an empty text, so callers can pass on an error text without checking it.
void Tfrm_AllgAdressen_Bearbeiten::meldeFehler(const QString &text)
{
    if (!text.isEmpty())
        ui::MessageDlg(text, ui::mtError, ui::mbOK);
}

// Asked anew at each call and not stored. It is null as long as there is no catalogue object, and
// callers have to expect that.
db::Query *Tfrm_AllgAdressen_Bearbeiten::adressen() const
{
    return Liste() ? Liste()->Datenquelle() : nullptr;
}

db::Connection *Tfrm_AllgAdressen_Bearbeiten::verbindung() const
{
    db::Query *q = adressen();
    return q ? q->connection() : nullptr;
}

db::Dataset *Tfrm_AllgAdressen_Bearbeiten::NavigatorQuelle() const
{
    return adressen();
}

// 0 stands for "no address": no object, a closed or empty list, or a new record whose key is still
// null. Callers test for a value above 0.
qint64 Tfrm_AllgAdressen_Bearbeiten::AktuelleAdresse() const
{
    db::Query *q = adressen();
    if (!q || !q->isActive() || q->isEmpty())
        return 0;
    return q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
}

namespace {

// While the district list is open it offers only the districts of the address's place; closed, it
// holds them all again, so a stored district of another place still shows its name.
class OrtsteilFilter : public QObject
{
public:
    // The combo box is the parent and owns the filter. The query is just pointed to and must stay
    // with the editor as long as the list can be opened.
    OrtsteilFilter(QComboBox *liste, db::Query *teile, std::function<QString()> ort)
        : QObject(liste), m_liste(liste), m_teile(teile), m_ort(std::move(ort))
    {
        liste->installEventFilter(this);
        // The drop-down is a window of its own; its Hide event tells that the list has closed,
        // which the combo box itself does not report to this filter.
        liste->view()->window()->installEventFilter(this);
    }

    // A filter sees the event before the combo box does, so the entries are already reduced when
    // the list opens. Returning false lets the combo box handle the event as usual.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_liste && (e->type() == QEvent::MouseButtonPress || oeffnet(e)))
            fuellen(true);
        else if (o != m_liste && e->type() == QEvent::Hide)
            // after the choice has been written: the list answers with the filtered entries first
            QTimer::singleShot(0, this, [this] { fuellen(false); });
        return false;
    }

private:
    // The keys that open the list: F4, and the up or down arrow together with Alt. Arrows without
    // Alt leave the entries alone.
    static bool oeffnet(QEvent *e)
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        return k->key() == Qt::Key_F4 ||
               ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier));
    }

    // Rebuilds the entries around the chosen key. That key is remembered by value, since its index
    // differs between the reduced and the full list.
    void fuellen(bool nurOrt)
    {
        // Entries must not be exchanged while the list is open, for example on a second mouse
        // press.
        if (!m_teile->isActive() || m_liste->view()->isVisible())
            return;
        const QString aktuell = m_liste->currentData().toString();
        const QString ort = m_ort();
        const int id = m_teile->fieldIndex(QStringLiteral("ID"));
        const int bez = m_teile->fieldIndex(QStringLiteral("Bezeichnung"));
        const int ortId = m_teile->fieldIndex(QStringLiteral("Ort_ID"));
        // clear() and setCurrentIndex() would otherwise signal changes of the choice, though the
        // user has chosen nothing.
        const QSignalBlocker still(m_liste);
        m_liste->clear();
        // The empty entry comes first and stands for "no district"; it is offered in both the
        // reduced and the full list.
        m_liste->addItem(QString(), QString());
        QString aktuellName = aktuell;
        // The loop also looks at districts it does not offer, to learn the name of the current
        // one. Without a place, ort is empty and just districts without a place match.
        for (int r = 0; r < m_teile->recordCount(); ++r) {
            const QString schluessel = m_teile->rowValue(r, id).toString();
            if (schluessel == aktuell)
                aktuellName = m_teile->rowValue(r, bez).toString();
            if (!nurOrt || m_teile->rowValue(r, ortId).toString() == ort)
                m_liste->addItem(m_teile->rowValue(r, bez).toString(), schluessel);
        }
        // Keeps a stored district of another place. With key 12 of place 3 stored and the address
        // now in place 5, the loop skips 12 but has noted its name; findData() gives -1 and the
        // entry is added at the end. If the query does not know the key, the key itself is shown.
        int i = m_liste->findData(aktuell);
        if (i < 0 && !aktuell.isEmpty()) {
            m_liste->addItem(aktuellName, aktuell);
            i = m_liste->count() - 1;
        }
        m_liste->setCurrentIndex(i);
    }

    QComboBox *m_liste;
    db::Query *m_teile;
    std::function<QString()> m_ort;
};

} // namespace

// Runs at each FormShow() but builds just once, as felder is set from then on. Without a
// connection it does nothing and tries again at the next showing.
void Tfrm_AllgAdressen_Bearbeiten::felderAufbauen()
{
    db::Connection *c = verbindung();
    if (felder || !c)
        return;
    m_orte = std::make_unique<db::Query>(c);
    m_orte->setSql(QStringLiteral("SELECT ID, PLZ, Bezeichnung FROM K_Ort ORDER BY PLZ, Bezeichnung"));
    m_orte->open();
    m_arten = std::make_unique<db::Query>(c);
    m_arten->setSql(
        QStringLiteral("SELECT ID, Bezeichnung FROM K_Adressart ORDER BY Sortierung, Bezeichnung"));
    m_arten->open();
    // Everything on the panel hangs on this one data source, which follows the current record of
    // the address query.
    m_dsAdresse = new db::DataSource(adressen(), this);
    felder = new TFeldBinder(m_dsAdresse, this);
    auto *fl = new QGridLayout(m_felderPanel);
    fl->setContentsMargins(0, 0, 0, 0);
    int z = 0;
    // Only a call with spalte 1 moves on to the next row, so the left field has to come before its
    // right neighbour: "Adressart" takes columns 0 and 1 of row 0, "Branche" columns 2 and 3, then
    // z is 1. A left field without a neighbour needs its own ++z.
    const auto zeile = [&](const char *titel, QWidget *w, int spalte = 0) {
        fl->addWidget(new QLabel(QString::fromUtf8(titel), m_felderPanel), z, spalte * 2);
        fl->addWidget(w, z, spalte * 2 + 1);
        if (spalte == 1)
            ++z;
    };
    QWidget *p = m_felderPanel;
    auto *art = felder->liste(QStringLiteral("AdressArt_ID"), m_arten.get(), QStringLiteral("ID"),
                              QStringLiteral("Bezeichnung"), p, QString());
    art->setObjectName(QStringLiteral("lcbAdressArt"));
    zeile("Adressart", art);
    zeile("Branche", felder->text(QStringLiteral("AllgAdrBranche"), p), 1);
    zeile("Name", felder->text(QStringLiteral("AllgAdrName1"), p));
    zeile("Namensergänzung", felder->text(QStringLiteral("AllgAdrName2"), p), 1);
    zeile("Straße", felder->text(QStringLiteral("AllgAdrStrassenname"), p));
    zeile("Hausnr.", felder->text(QStringLiteral("AllgAdrHausNr"), p), 1);
    // Postcode and place are two views of the same place key.
    auto *plz = felder->liste(QStringLiteral("AllgAdrOrt_ID"), m_orte.get(), QStringLiteral("ID"),
                              QStringLiteral("PLZ"), p, QString());
    plz->setObjectName(QStringLiteral("lcbPLZ"));
    auto *ort = felder->liste(QStringLiteral("AllgAdrOrt_ID"), m_orte.get(), QStringLiteral("ID"),
                              QStringLiteral("Bezeichnung"), p, QString());
    ort->setObjectName(QStringLiteral("lcbOrt"));
    zeile("PLZ", plz);
    zeile("Ort", ort, 1);
    m_ortsteile = std::make_unique<db::Query>(c);
    m_ortsteile->setSql(
        QStringLiteral("SELECT ID, Bezeichnung, Ort_ID FROM K_Ortsteil ORDER BY Bezeichnung"));
    m_ortsteile->open();
    auto *teil = felder->liste(QStringLiteral("AllgOrtsteil_ID"), m_ortsteile.get(), QStringLiteral("ID"),
                               QStringLiteral("Bezeichnung"), p, QString(QLatin1String("")));
    teil->setObjectName(QStringLiteral("lcbOrtsteil"));
    // The place is asked for when the list opens, through the field's current value, so a place
    // just chosen and not yet saved already counts. The object is owned by the list, hence no
    // pointer is kept.
    new OrtsteilFilter(teil, m_ortsteile.get(), [this] {
        db::Field *f = adressen() ? adressen()->findField(QStringLiteral("AllgAdrOrt_ID")) : nullptr;
        return f ? f->asString() : QString();
    });
    zeile("Ortsteil", teil);
    ++z;
    zeile("1. Telefon", felder->text(QStringLiteral("AllgAdrTelefon1"), p));
    zeile("2. Telefon", felder->text(QStringLiteral("AllgAdrTelefon2"), p), 1);
    zeile("Fax", felder->text(QStringLiteral("AllgAdrFax"), p));
    zeile("E-Mail", felder->text(QStringLiteral("AllgAdrEmail"), p), 1);
    zeile("Zusatz 1", felder->text(QStringLiteral("AllgAdrZusatz1"), p));
    zeile("Zusatz 2", felder->text(QStringLiteral("AllgAdrZusatz2"), p), 1);
    zeile("Bemerkungen", felder->text(QStringLiteral("AllgAdrBemerkungen"), p));
    ++z;
    const char *const flags[][2] = {{"AllgAdrAusbildungsBetrieb", "Ausbildungsbetrieb"},
                                    {"AllgAdrBietetPraktika", "Bietet Praktikumsplätze"},
                                    {"Massnahmentraeger", "Maßnahmenträger"},
                                    {"BelehrungISG", "Belehrung nach Infektionsschutzges. notw."},
                                    {"ErwFuehrungszeugnis", "Erweitertes Führungszeugnis notwendig"}};
    int i = 0;
    // Two boxes to a row, each two columns wide: number 3 goes to row z + 1, column 2.
    for (const auto &f : flags) {
        fl->addWidget(felder->check(QLatin1String(f[0]), QString::fromUtf8(f[1]), p), z + i / 2, (i % 2) * 2,
                      1, 2);
        ++i;
    }
    // Followed rows: the contacts of the current address.
    connect(m_dsAdresse, &db::DataSource::dataChanged, this, [this](db::Field *f) {
        if (!f)
            ansprechpartnerLesen();
    });
}

// Called at the first showing and after each reset of the model, so it must give the same result
// however often it runs.
void Tfrm_AllgAdressen_Bearbeiten::spaltenAufbauen()
{
    db::Dataset *q = grdListe->dataset();
    if (!q)
        return;
    QSet<int> gezeigt;
    QHeaderView *h = grdListe->horizontalHeader();
    int ziel = 0;
    // The calculated name with its supplement, else the stored one.
    const bool nameBerechnet = q->fieldIndex(QStringLiteral("AllgAdrName")) >= 0;
    for (const ListenSpalte &s : kListe) {
        const int c = q->fieldIndex(QLatin1String(s.feld));
        if (c < 0 || (nameBerechnet && QLatin1String(s.feld) == QLatin1String("AllgAdrName1")))
            continue;
        grdListe->setColumnTitle(QLatin1String(s.feld), QString::fromUtf8(s.titel));
        // The visual index has to be asked for each time, as earlier moves have shifted it. With
        // the fields ID, AllgAdrAdresse, AllgAdrName the name moves from 2 to 0, which pushes the
        // address from 1 to 2; it is then moved from there to 1.
        h->moveSection(h->visualIndex(c), ziel++);
        gezeigt.insert(c);
    }
    // Sets the state of each column both ways, so a listed column that was hidden before appears
    // again.
    for (int c = 0; c < q->fieldCount(); ++c)
        grdListe->setColumnHidden(c, !gezeigt.contains(c));
    grdListe->setCheckBoxColumn(QStringLiteral("Sichtbar"));
}

// Loads the contacts of the current address and does nothing if they are loaded already. Whoever
// has changed the data behind its back sets m_apFuer to -1 first.
void Tfrm_AllgAdressen_Bearbeiten::ansprechpartnerLesen()
{
    // The data source is connected in felderAufbauen(), before FormShow() creates m_ap, so a
    // signal can arrive too early.
    if (!m_ap)
        return;
    const qint64 id = AktuelleAdresse();
    if (id == m_apFuer && m_ap->isActive())
        return;
    // Closing the query would drop a contact in editing, so it is posted first. If that fails, the
    // error is shown and the edit given up; otherwise the contacts could not follow the address.
    if (aeInBearbeitung(m_ap.get()) && !m_ap->post()) {
        meldeFehler(m_ap->lastError());
        m_ap->cancel();
    }
    // Set before the open is known to have worked. That does no harm: after a failed open the
    // query is not active, and the check above lets the next call try again.
    m_apFuer = id;
    m_ap->close();
    m_ap->setParam(QStringLiteral("ID"), id);
    if (!m_ap->open())
        meldeFehler(m_ap->lastError());
    // A column the query does not have gives -1 and is passed over.
    const int adr = m_ap->fieldIndex(QStringLiteral("Adresse_ID"));
    const int key = m_ap->fieldIndex(QStringLiteral("ID"));
    const int guid = m_ap->fieldIndex(QStringLiteral("GU_ID"));
    for (int c : {adr, key, guid})
        if (c >= 0)
            grdAnsprechpartner->setColumnHidden(c, true);
}

// The common gate for adding, deleting and saving contacts. False means the action must not go on;
// if a post failed, the user has already been told.
bool Tfrm_AllgAdressen_Bearbeiten::ansprechpartnerVorAktion()
{
    if (NurLesen() || !m_ap || !m_ap->isActive())
        return false;
    // The address first: a new one needs its key before it can have contacts.
    db::Query *q = adressen();
    if (aeInBearbeitung(q)) {
        if (!q->post()) {
            meldeFehler(q->lastError());
            return false;
        }
        // A new address may have received its key just now, so the contacts are matched to it
        // before the action touches them.
        ansprechpartnerLesen();
    }
    return AktuelleAdresse() > 0;
}

// The order matters: the object reads its data, then the fields are bound to its query, then the
// grid gets it, and only after that are the contacts read for the current address.
void Tfrm_AllgAdressen_Bearbeiten::FormShow()
{
    TBasisObjekt *o = Liste();
    db::Query *q = adressen();
    if (!o || !q)
        return;
    o->SetActiveCatalogObject();
    o->MainGrID = grdListe;
    o->setSortierArt(0);
    // FormClose() goes back to the reduced reading with Lese_Sichtbare_Daten().
    o->Lese_Alle_Daten();
    felderAufbauen();
    grdListe->setDataset(q);
    // The editor can be shown more than once; without this a second showing would add a second
    // connection and lay out the columns twice per reset.
    disconnect(m_reset);
    m_reset =
        connect(grdListe->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    // The connection above catches later resets; the first layout is done directly.
    spaltenAufbauen();

    if (!m_ap) {
        m_ap = std::make_unique<db::Query>(q->connection());
        m_ap->setSql(
            QStringLiteral("select * from AllgAdrAnsprechpartner where Adresse_ID=:ID order by Name"));
        m_ap->setUpdateTable(QStringLiteral("AllgAdrAnsprechpartner"));
        // Gives a new contact its keys at the moment of writing, so one that is cancelled uses up
        // no number. Changes to an existing contact pass untouched.
        m_ap->beforePost = [this](db::Dataset &d) {
            if (d.state() != db::DatasetState::Insert)
                return;
            QString fehler;
            const qint64 id = GetNextID(verbindung(), QStringLiteral("AllgAdrAnsprechpartner"),
                                        QStringLiteral("ID"), &fehler);
            // 0 means that no key could be had; the exception keeps the record from being written
            // with it.
            if (id == 0)
                throw db::DatasetError(fehler);
            d.fieldByName(QStringLiteral("ID"))->setValue(id);
            // Takes the address current at the time of the post, which is why the address must
            // have its own key by then.
            d.fieldByName(QStringLiteral("Adresse_ID"))->setValue(AktuelleAdresse());
        };
    }
    m_apFuer = -1;
    // Moves to the address the caller asked for before the contacts are read, so they are read for
    // the right one.
    if (FAdresse_ID > 0)
        q->locate(QStringLiteral("ID"), FAdresse_ID);
    ansprechpartnerLesen();
    grdAnsprechpartner->setDataset(m_ap.get());
    ansprechpartnerLesen();

    const bool nurLesen = NurLesen();
    // Read-only for everybody: addresses are changed in the fields on the right, the flag by
    // double click.
    grdListe->setReadOnly(true);
    grdAnsprechpartner->setReadOnly(nurLesen);
    navAnsprechpartner->setEnabled(!nurLesen);
    if (felder)
        felder->setReadOnly(nurLesen);
    btnUebernehmen->setVisible(m_uebernahmeAktiv);
    TStammdatenEditor::FormShow();
    // In this mode the editor is opened to enter an address, so it starts with a new record and
    // the cursor in its first field.
    if (m_uebernahmeAktiv && !nurLesen && q->append()) {
        if (QWidget *art = m_felderPanel->findChild<QWidget *>(QStringLiteral("lcbAdressArt")))
            art->setFocus();
    }
}

// The answer tells the base class whether to carry out the navigator's action itself.
bool Tfrm_AllgAdressen_Bearbeiten::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    if (aktion == TEditorNavAktion::Loeschen) {
        AdresseLoeschen();
        // The editor deletes itself, with the contacts, in one go.
        return false;
    }
    if (aktion == TEditorNavAktion::Einfuegen)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWidget *art = m_felderPanel->findChild<QWidget *>(QStringLiteral("lcbAdressArt")))
                    art->setFocus();
            },
            Qt::QueuedConnection);
    // In read-only mode just cancelling is let through.
    return !NurLesen() || aktion == TEditorNavAktion::Abbrechen;
}

// Deletes the current address after asking, provided no student is linked to it; true only when it
// is gone. A new record without a key ends at the first check.
bool Tfrm_AllgAdressen_Bearbeiten::AdresseLoeschen()
{
    db::Query *q = adressen();
    db::Connection *c = verbindung();
    const qint64 id = AktuelleAdresse();
    if (!q || !c || id < 1 || NurLesen())
        return false;
    if (aeInBearbeitung(q))
        q->cancel();
    // Linked students rule out the deletion. Even if the user moves them in the dialog offered
    // here, this call still answers false, and the deletion has to be started again.
    const int n = AdresseVerknuepfteSchueler(*c, id);
    if (n > 0) {
        if (ui::MessageDlg(
                QStringLiteral("Der Adresse sind noch %1 Schüler zugeordnet; sie kann nicht gelöscht "
                               "werden. Schüler zeigen, um sie einer anderen Adresse zuzuweisen?")
                    .arg(n),
                ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
            SchuelerZeigen();
        return false;
    }
    if (ui::MessageDlg(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    QString fehler;
    // The leading :: is needed: inside the class the plain name finds this method and not the free
    // function that does the deleting.
    if (!::AdresseLoeschen(*c, id, nullptr, &fehler)) {
        meldeFehler(fehler);
        return false;
    }
    const int zeile = q->recNo();
    Liste()->Lese_Alle_Daten();
    // Stays near the old place after rereading. If record 10 of 10 was deleted, 9 are left and
    // qMin(10, 9) leads to the new last one.
    q->setRecNo(qMin(zeile, q->recordCount()));
    m_apFuer = -1;
    ansprechpartnerLesen();
    return true;
}

// Reads the fields whether the filter box is open or collapsed.
TAdressFilter Tfrm_AllgAdressen_Bearbeiten::Filter() const
{
    TAdressFilter f;
    f.Name = edFName->text().trimmed();
    f.PLZ = edFPLZ->text().trimmed();
    f.Strasse = edFStrasse->text().trimmed();
    f.Branche = edFBranche->text().trimmed();
    f.Zusatz1 = edFZusatz1->text().trimmed();
    f.Zusatz2 = edFZusatz2->text().trimmed();
    f.Ausbildungsbetrieb = cbFAusbildung->isChecked();
    f.Praktika = cbFPraktika->isChecked();
    f.Massnahmentraeger = cbFMassnahme->isChecked();
    f.BelehrungISG = cbFBelehrung->isChecked();
    f.Fuehrungszeugnis = cbFFuehrung->isChecked();
    return f;
}

// Reads the list again under the condition made from the filter fields. If a pending address
// cannot be posted, the list stays as it is, so the input is not lost.
void Tfrm_AllgAdressen_Bearbeiten::FilterSuchen()
{
    TBasisObjekt *o = Liste();
    db::Query *q = adressen();
    if (!o || !q)
        return;
    if (aeInBearbeitung(q) && !q->post()) {
        meldeFehler(q->lastError());
        return;
    }
    QVariantMap werte;
    // Condition and values belong together and must both be set before the reading. They stay in
    // the object, also for later rereads such as after a deletion, until FormClose() clears them.
    o->Zusatzbedingung = AdressFilterBedingung(Filter(), werte);
    o->ZusatzbedingungWerte = werte;
    o->Lese_Alle_Daten();
    m_apFuer = -1;
    ansprechpartnerLesen();
}

// Hands the key of the current address to the caller, as text. Pending changes are posted first,
// so the address really exists by then; false means nothing was handed over.
bool Tfrm_AllgAdressen_Bearbeiten::Uebernehmen()
{
    db::Query *q = adressen();
    if (!q || !Liste())
        return false;
    if (aeInBearbeitung(q) && !q->post()) {
        meldeFehler(q->lastError());
        return false;
    }
    const QString feld = Liste()->IDFeld.isEmpty() ? QStringLiteral("ID") : Liste()->IDFeld;
    db::Field *f = q->findField(feld);
    if (!f || q->isEmpty())
        return false;
    // Set before the callback, which can then already read the value.
    fUebernahmeWert = f->asString();
    if (OnUebernommen)
        OnUebernommen();
    return true;
}

void Tfrm_AllgAdressen_Bearbeiten::SchuelerZeigen()
{
    const qint64 id = AktuelleAdresse();
    if (id < 1)
        return;
    // A handler set from outside replaces the built-in dialog completely.
    if (OnSchuelerZeigen) {
        OnSchuelerZeigen(id);
        return;
    }
    // Both dialogs live on the stack and run modally, so the lambdas cannot outlive the editor
    // they point to. A cancelled search answers 0, which MarkierteZuweisen() takes as "no target".
    TFrm_AllgAdrSchueler dlg(verbindung(), window());
    dlg.DarfAendern = [this] { return !NurLesen(); };
    dlg.AdresseWaehlen = [this] {
        TFrm_AdresseSuchen suche(verbindung(), window());
        suche.setNeueingabeErlaubt(false);
        return ui::execModal(&suche) == QDialog::Accepted ? suche.Adresse_ID() : qint64(0);
    };
    // Reads the students, so the list is filled when the dialog appears.
    dlg.setAdress_ID(id);
    ui::execModal(&dlg);
}

// Despite its name fAltePosition holds the key of the address, not a row number, so the mark still
// fits after the list has been reread or sorted.
void Tfrm_AllgAdressen_Bearbeiten::ZumVerschiebenAuswaehlen()
{
    fAltePosition = AktuelleAdresse();
    actAnPosition->setEnabled(fAltePosition > 0);
}

void Tfrm_AllgAdressen_Bearbeiten::AnAktuellePositionSetzen()
{
    fNeuePosition = AktuelleAdresse();
    if (Liste() && fAltePosition > 0 && fNeuePosition > 0 && !NurLesen()) {
        try {
            Liste()->Verschieben2(QStringLiteral("Sortierung"), fAltePosition, fNeuePosition);
        } catch (const std::exception &) {
            // the object has reported the failed move
        }
    }
    // The mark is used up whether or not the move worked; the next move needs a new one.
    actAnPosition->setEnabled(false);
}

bool Tfrm_AllgAdressen_Bearbeiten::FormCloseQuery()
{
    // The address comes before the contacts, since a new contact takes over its key. The first
    // post that fails is reported and keeps the editor open.
    for (db::Dataset *q : {static_cast<db::Dataset *>(adressen()), static_cast<db::Dataset *>(m_ap.get())})
        if (aeInBearbeitung(q) && !q->post()) {
            meldeFehler(q->lastError());
            return false;
        }
    return true;
}

// Gives the catalogue object back without the traces of this editor: its grid, the filter
// condition with its values and the dataset filter.
void Tfrm_AllgAdressen_Bearbeiten::FormClose()
{
    TStammdatenEditor::FormClose();
    if (TBasisObjekt *o = Liste()) {
        o->UNregisterControls();
        // Released only if it is still this grid, so the entry of another editor is not wiped out.
        if (o->MainGrID == grdListe)
            o->MainGrID = nullptr;
        o->Zusatzbedingung.clear();
        o->ZusatzbedingungWerte.clear();
        if (db::Query *q = o->Datenquelle())
            q->setFiltered(false);
        // Must follow the clearing above; the reading would otherwise still run under the editor's
        // filter.
        o->Lese_Sichtbare_Daten();
    }
    // Comes after the rereading because a change of the current address can make
    // ansprechpartnerLesen() open the contacts again.
    grdAnsprechpartner->setDataset(nullptr);
    if (m_ap)
        m_ap->close();
    if (db::Connection *c = verbindung()) {
        GUIDsFuellen(*c, QStringLiteral("AllgAdrAnsprechpartner"));
        GUIDsFuellen(*c, QStringLiteral("K_AllgAdresse"));
    }
    grdListe->setDataset(nullptr);
}

bool Tfrm_AllgAdressen_Bearbeiten::AktionAusfuehren(const QString &aktion)
{
    // Adds nothing of its own; btnExport sends its action through here to the base class.
    return TStammdatenEditor::AktionAusfuehren(aktion);
}
