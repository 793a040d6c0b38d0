/*
 * Two dialogs around general addresses. The first gathers letter tab, grouping, typed parts and
 * check boxes into a TAdressSuche, lets AdressSucheSql() turn it into a statement and copies the
 * result into a plain table; the key of an address travels in the user role of the first column,
 * where Adresse_ID() picks it up again. The second shows the students of one address through a
 * query bound to a DataGrid and hands the marked links to AdressSchuelerUmhaengen(). Neither opens
 * further dialogs for addresses itself: the caller sets the std::function members for that, and an
 * unset one makes the action do nothing.
 */
#include "masterdata/adressesuchen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace {

// The values are the table's column numbers, so the header labels and the texts built in Suchen()
// must stand in this same order. spAnzahl has to stay last: it is the column count and the size of
// the text array.
enum Spalte { spArt, spName, spPLZ, spOrt, spAdresse, spBranche, spAnzahl };

QString asText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// The signals are connected at the very end on purpose. QTabBar reports a current tab as soon as
// its first tab is added, and a search at that point would reach for a table that does not exist
// yet.
TFrm_AdresseSuchen::TFrm_AdresseSuchen(db::Connection *c, QWidget *parent) : QDialog(parent), m_c(c)
{
    setObjectName(QStringLiteral("Frm_AdresseSuchen"));
    setWindowTitle(QStringLiteral("Allgemeine Adresse suchen"));
    auto *lay = new QVBoxLayout(this);
    tabBuchstaben = new QTabBar(this);
    tabBuchstaben->setObjectName(QStringLiteral("tabBuchstaben"));
    tabBuchstaben->setExpanding(false);
    tabBuchstaben->setUsesScrollButtons(true);
    // This tab must stay at index 0: Suche() reads index 0 as "no letter" and takes the text of
    // the other tabs as the letter itself.
    tabBuchstaben->addTab(QStringLiteral("A...Z"));
    for (const QString &b : AdressBuchstaben())
        tabBuchstaben->addTab(b);
    lay->addWidget(tabBuchstaben);

    auto *kopf = new QGridLayout;
    // A field takes two grid columns, label and edit, so spalte counts pairs: spalte 1 puts the
    // label in grid column 2 and the edit in column 3.
    const auto feld = [&](const char *name, const char *titel, int zeile, int spalte) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        kopf->addWidget(new QLabel(QString::fromUtf8(titel), this), zeile, spalte * 2);
        kopf->addWidget(e, zeile, spalte * 2 + 1);
        return e;
    };
    edName = feld("edName", "Name", 0, 0);
    edPLZ = feld("edPLZ", "PLZ", 1, 0);
    edStrasse = feld("edStrasse", "Straße", 2, 0);
    edBranche = feld("edBranche", "Branche", 0, 1);
    edZusatz1 = feld("edZusatz1", "Zusatz 1", 1, 1);
    edZusatz2 = feld("edZusatz2", "Zusatz 2", 2, 1);
    kopf->addWidget(new QLabel(QStringLiteral("Gruppierung"), this), 3, 0);
    cbGruppierung = new QComboBox(this);
    cbGruppierung->setObjectName(QStringLiteral("cbGruppierung"));
    // The third, empty grouping by a place column is not offered.
    cbGruppierung->addItems({QStringLiteral("Nach Name"), QStringLiteral("Nach Adresse (Straße)")});
    kopf->addWidget(cbGruppierung, 3, 1);
    auto *haken = new QGridLayout;
    // Two boxes share a row: number 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
    const auto box = [&](const char *name, const char *titel, int i) {
        auto *b = new QCheckBox(QString::fromUtf8(titel), this);
        b->setObjectName(QLatin1String(name));
        haken->addWidget(b, i / 2, i % 2);
        return b;
    };
    cbAusbildung = box("cbAusbildung", "Ausbildungsbetrieb", 0);
    cbPraktika = box("cbPraktika", "Bietet Praktikumsplätze", 1);
    cbMassnahme = box("cbMassnahme", "Maßnahmenträger", 2);
    cbBelehrung = box("cbBelehrung", "Belehrung nach Infektionsschutzges. notw.", 3);
    cbFuehrung = box("cbFuehrung", "Erweitertes Führungszeugnis notwendig", 4);
    kopf->addLayout(haken, 3, 2, 2, 2);
    btnSuchen = new QPushButton(QStringLiteral("Suchen"), this);
    btnSuchen->setObjectName(QStringLiteral("btnSuchen"));
    kopf->addWidget(btnSuchen, 4, 1);
    lay->addLayout(kopf);

    grdAdressen = new QTableWidget(0, spAnzahl, this);
    grdAdressen->setObjectName(QStringLiteral("grdAdressen"));
    grdAdressen->setHorizontalHeaderLabels({QStringLiteral("Art"), QStringLiteral("Name"),
                                            QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                            QStringLiteral("Adresse"), QStringLiteral("Branche")});
    grdAdressen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAdressen->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAdressen->setSelectionMode(QAbstractItemView::SingleSelection);
    grdAdressen->verticalHeader()->hide();
    grdAdressen->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdAdressen, 1);

    auto *knoepfe = new QHBoxLayout;
    btnNeueintrag = new QPushButton(QStringLiteral("Neueintrag"), this);
    btnNeueintrag->setObjectName(QStringLiteral("btnNeueintrag"));
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnNeueintrag);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnUebernehmen);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    resize(820, 560);

    // Clearing the name starts no search of its own, as the edits are not connected; the one
    // search follows below. Going back to "A...Z" leaves a typed name in force, and a name typed
    // after choosing a letter is searched together with that letter.
    connect(tabBuchstaben, &QTabBar::currentChanged, this, [this](int i) {
        // A letter replaces the typed name.
        if (i > 0)
            edName->clear();
        Suchen();
    });
    // activated comes from the user's choice and not from setting the index in code, so a caller
    // may preset the grouping without starting a search.
    connect(cbGruppierung, &QComboBox::activated, this, [this] { Suchen(); });
    connect(btnSuchen, &QPushButton::clicked, this, [this] { Suchen(); });
    connect(grdAdressen, &QTableWidget::cellDoubleClicked, this, [this] {
        if (Adresse_ID() > 0)
            accept();
    });
    // Unlike the double click this also accepts without a current row; the caller has to take an
    // Adresse_ID() of 0 as "nothing chosen".
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btnNeueintrag, &QPushButton::clicked, this, [this] { NeuEintrag(); });
}

TFrm_AdresseSuchen::~TFrm_AdresseSuchen() = default;

void TFrm_AdresseSuchen::setNeueingabeErlaubt(bool on)
{
    m_neueingabe = on;
    btnNeueintrag->setVisible(on);
}

// The first search waits until the dialog is shown, so a caller can preset fields before it. Later
// show events leave list and current row as they are.
void TFrm_AdresseSuchen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_gezeigt) {
        m_gezeigt = true;
        Suchen();
    }
}

TAdressSuche TFrm_AdresseSuchen::Suche() const
{
    TAdressSuche s;
    const int tab = tabBuchstaben->currentIndex();
    if (tab > 0)
        s.Buchstabe = tabBuchstaben->tabText(tab);
    s.NachStrasse = cbGruppierung->currentIndex() == 1;
    s.Name = edName->text().trimmed();
    s.PLZ = edPLZ->text().trimmed();
    s.Strasse = edStrasse->text().trimmed();
    s.Branche = edBranche->text().trimmed();
    s.Zusatz1 = edZusatz1->text().trimmed();
    s.Zusatz2 = edZusatz2->text().trimmed();
    s.Ausbildungsbetrieb = cbAusbildung->isChecked();
    s.Praktika = cbPraktika->isChecked();
    s.Massnahmentraeger = cbMassnahme->isChecked();
    s.BelehrungISG = cbBelehrung->isChecked();
    s.Fuehrungszeugnis = cbFuehrung->isChecked();
    return s;
}

// The table is emptied first, so a missing connection or a failed statement leaves no rows of an
// earlier search behind that could still be accepted.
bool TFrm_AdresseSuchen::Suchen()
{
    grdAdressen->setRowCount(0);
    if (!m_c)
        return false;
    QVariantList werte;
    const QString sql = AdressSucheSql(Suche(), werte);
    db::ResultSet rs;
    if (!m_c->select(sql, rs, werte))
        return false;
    // Kinds and places are read whole, once per search, instead of one lookup per address. If one
    // of these reads fails, the search still succeeds and the names concerned stay empty, because
    // QHash answers an unknown key with an empty text.
    QHash<qint64, QString> arten, plz, orte;
    db::ResultSet k;
    if (m_c->select(QStringLiteral("SELECT ID, Bezeichnung FROM K_Adressart"), k))
        for (const QVariantList &z : k.rows)
            arten.insert(z[0].toLongLong(), asText(z[1]));
    if (m_c->select(QStringLiteral("SELECT ID, PLZ, Bezeichnung FROM K_Ort"), k))
        for (const QVariantList &z : k.rows) {
            plz.insert(z[0].toLongLong(), asText(z[1]));
            orte.insert(z[0].toLongLong(), asText(z[2]));
        }
    // Columns are found by name, so their order in the statement does not matter; a column that is
    // not in the result counts as null and ends up as an empty text or key 0.
    const auto spalte = [&](const QVariantList &z, const char *name) {
        const int i = rs.indexOf(QLatin1String(name));
        return i < 0 ? QVariant() : z[i];
    };
    // The rows must exist before the cells are set: QTableWidget does not take an item outside its
    // current size.
    grdAdressen->setRowCount(int(rs.rows.size()));
    int r = 0;
    for (const QVariantList &z : rs.rows) {
        const qint64 ort = spalte(z, "AllgAdrOrt_ID").toLongLong();
        // One text per Spalte value, in that order. Trimming removes the joining blank when a part
        // is missing: street "Ring" without a number gives "Ring " and then "Ring".
        const QString texte[spAnzahl] = {
            arten.value(spalte(z, "AdressArt_ID").toLongLong()),
            AdressZeile1(asText(spalte(z, "AllgAdrName1")), asText(spalte(z, "AllgAdrName2"))),
            plz.value(ort),
            orte.value(ort),
            (asText(spalte(z, "AllgAdrStrassenname")) + QLatin1Char(' ') + asText(spalte(z, "AllgAdrHausNr")))
                .trimmed(),
            asText(spalte(z, "AllgAdrBranche"))};
        for (int c = 0; c < spAnzahl; ++c) {
            // The table owns the item once setItem() has taken it. The key goes on the first
            // column, the one Adresse_ID() and NeuEintrag() read.
            auto *item = new QTableWidgetItem(texte[c]);
            if (c == 0)
                item->setData(Qt::UserRole, spalte(z, "ID").toLongLong());
            grdAdressen->setItem(r, c, item);
        }
        ++r;
    }
    // With the first hit selected, "Übernehmen" has an address to answer without a further click.
    if (r > 0)
        grdAdressen->selectRow(0);
    grdAdressen->resizeColumnsToContents();
    return true;
}

// Reads from the table and not from the database, so it still answers after the dialog has been
// closed, as long as the object lives.
qint64 TFrm_AdresseSuchen::Adresse_ID() const
{
    const int r = grdAdressen->currentRow();
    QTableWidgetItem *i = r >= 0 ? grdAdressen->item(r, spArt) : nullptr;
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

QString TFrm_AdresseSuchen::AdressE1() const
{
    const int r = grdAdressen->currentRow();
    QTableWidgetItem *i = r >= 0 ? grdAdressen->item(r, spName) : nullptr;
    return i ? i->text() : QString();
}

// Put together from the cell texts. Checking one cell is enough, since Suchen() fills the whole
// row.
QString TFrm_AdresseSuchen::AdressE2() const
{
    const int r = grdAdressen->currentRow();
    if (r < 0 || !grdAdressen->item(r, spPLZ))
        return QString();
    return AdressZeile2(grdAdressen->item(r, spPLZ)->text(), grdAdressen->item(r, spOrt)->text(),
                        grdAdressen->item(r, spAdresse)->text(), QString());
}

// The search runs again even when no key came back. The key is compared as text with the stored
// number; if the current filter hides the new address, the first row stays selected.
void TFrm_AdresseSuchen::NeuEintrag()
{
    if (!m_neueingabe || !NeueAdresseEingeben)
        return;
    const QString neu = NeueAdresseEingeben();
    Suchen();
    // The new address becomes the current row when the list shows it.
    for (int r = 0; !neu.isEmpty() && r < grdAdressen->rowCount(); ++r)
        if (grdAdressen->item(r, spArt)->data(Qt::UserRole).toString() == neu)
            grdAdressen->selectRow(r);
}

// ---------------------------------------------------------------- students of an address

TFrm_AllgAdrSchueler::TFrm_AllgAdrSchueler(db::Connection *c, QWidget *parent)
    : QDialog(parent), m_c(c), m_q(std::make_unique<db::Query>(c))
{
    // The query exists from the start but stays closed until setAdress_ID() names an address or a
    // check box is switched.
    setObjectName(QStringLiteral("Frm_AllgAdrSchueler"));
    setWindowTitle(QStringLiteral("Schüler zu Adresse/Betrieb"));
    auto *lay = new QVBoxLayout(this);
    cbAlle =
        new QCheckBox(QStringLiteral("Alle Schüler zeigen (d.h. auch mit Status \"Abgänger\", \"Abschluss\" "
                                     "oder gelöscht)"),
                      this);
    cbAlle->setObjectName(QStringLiteral("cbAlle"));
    cbOffen = new QCheckBox(QStringLiteral("Nur Schüler mit offenem Vertragsende zeigen"), this);
    cbOffen->setObjectName(QStringLiteral("cbOffen"));
    lay->addWidget(cbAlle);
    lay->addWidget(cbOffen);
    grdSchueler = new DataGrid(this);
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    grdSchueler->setReadOnly(true);
    // Selecting whole rows matters for MarkierteZuweisen(): selectedRows() reports a row only when
    // it is selected over its full width.
    grdSchueler->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSchueler->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdSchueler->setRecordCountVisible(true);
    lay->addWidget(grdSchueler, 1);
    auto *knoepfe = new QHBoxLayout;
    btnZuweisen = new QPushButton(QStringLiteral("Markierte Schüler einer anderen Adresse zuweisen"), this);
    btnZuweisen->setObjectName(QStringLiteral("btnZuweisen"));
    btnExport = new QPushButton(QStringLiteral("Excel-Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(btnZuweisen);
    knoepfe->addWidget(btnExport);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnSchliessen);
    lay->addLayout(knoepfe);
    resize(640, 480);
    connect(cbAlle, &QCheckBox::toggled, this, [this] { Lesen(); });
    connect(cbOffen, &QCheckBox::toggled, this, [this] { Lesen(); });
    connect(btnZuweisen, &QPushButton::clicked, this, [this] { MarkierteZuweisen(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ExcelExport(); });
    connect(btnSchliessen, &QPushButton::clicked, this, [this] { accept(); });
}

// The query is a member and dies before the grid, which is a child widget deleted later by the
// base class. Without this line the grid would be left pointing at a destroyed query.
TFrm_AllgAdrSchueler::~TFrm_AllgAdrSchueler()
{
    grdSchueler->setDataset(nullptr);
}

void TFrm_AllgAdrSchueler::setAdress_ID(qint64 id)
{
    m_adresse = id;
    Lesen();
}

// The grid is detached while the statement is exchanged and gets the query back only after a
// successful open; on failure it stays empty. Value list, check box column and hidden key are set
// again after each reopening.
bool TFrm_AllgAdrSchueler::Lesen()
{
    grdSchueler->setDataset(nullptr);
    m_q->close();
    m_q->setSql(AdressSchuelerSql(cbAlle->isChecked(), cbOffen->isChecked()));
    m_q->setParamCheck(false);
    m_q->setPositionalParams({m_adresse});
    if (!m_q->open())
        return false;
    grdSchueler->setDataset(m_q.get());
    DataGrid::ValueList status;
    // The grid shows these texts in place of the stored numbers; 4, 5 and 7 have no entry here.
    for (int s : {0, 1, 2, 3, 6, 8, 9})
        status.append({QString::number(s), AdressSchuelerStatusText(s)});
    grdSchueler->setValueList(QStringLiteral("Status"), status);
    grdSchueler->setCheckBoxColumn(QStringLiteral("Geloescht"));
    grdSchueler->setColumnTitle(QStringLiteral("Geloescht"), QStringLiteral("Gelöscht"));
    // The key column is hidden but must stay in the query, as MarkierteZuweisen() takes the links
    // from it.
    const int id = m_q->fieldIndex(QStringLiteral("ID"));
    if (id >= 0)
        grdSchueler->setColumnHidden(id, true);
    return true;
}

// Gives up quietly without an open, filled list, without permission or without AdresseWaehlen. An
// unset DarfAendern counts as permission.
bool TFrm_AllgAdrSchueler::MarkierteZuweisen()
{
    if (!m_c || !m_q->isActive() || m_q->isEmpty() || (DarfAendern && !DarfAendern()) || !AdresseWaehlen)
        return false;
    const int idSpalte = m_q->fieldIndex(QStringLiteral("ID"));
    QList<qint64> links;
    // The grid's row number serves directly as the record number of the query. The keys are
    // collected before the search dialog opens, so the selection at the time of the click counts.
    for (const QModelIndex &i : grdSchueler->selectionModel()->selectedRows())
        links << m_q->rowValue(i.row(), idSpalte).toLongLong();
    if (links.isEmpty())
        links << m_q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
    const qint64 ziel = AdresseWaehlen();
    // 0 means that no address was chosen; nothing has been written up to here.
    if (ziel < 1)
        return false;
    QString fehler;
    if (!AdressSchuelerUmhaengen(*m_c, links, ziel, &fehler)) {
        ui::MessageDlg(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    // Links moved to another address no longer belong in this list, so it is read again before the
    // message appears.
    Lesen();
    ui::MessageDlg(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    return true;
}

void TFrm_AllgAdrSchueler::ExcelExport()
{
    // Takes the grid as Lesen() left it, so the two check boxes decide which students it holds.
    ui::ExportDataGridToExcelViewer(grdSchueler, QStringLiteral("0.000"),
                                    QStringLiteral("Schüler zu Adresse"), false, false, false, false);
}
