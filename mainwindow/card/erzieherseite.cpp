/*
 * Shows and edits a student's guardians and telephone numbers, each as a read-only grid with a
 * panel of detail fields. Einrichten() binds the grids to the data sets of the current student and
 * builds a panel anew when its data set has changed. Most fields are tied to the data through a
 * TFeldBinder; place, district and street are filled by erzZeigen() and written by their own
 * handlers. Those handlers follow one pattern: fetch the guardian object of AktSchueler, test
 * right 12, call Aktivieren(), then write the field. erzZeigen() afterwards brings the display
 * back in line with the data.
 */
#include "mainwindow/card/erzieherseite.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <tuple>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/weiteredaten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerpersonaldaten.h"
#include "students/schuelertelefon.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

// Shows only the named fields of the grid, in their order, with their titles; again whenever
// the model builds its columns anew (the data set opens after the page is made).
void spaltenZeigen(DataGrid *grid, const QList<QPair<QString, QString>> &spalten)
{
    // The column list is captured by copy, because the lambda runs again from model signals long
    // after the parameter is gone.
    const auto anwenden = [grid, spalten] {
        db::DatasetModel *m = grid->datasetModel();
        if (!m)
            return;
        // Everything is hidden first, so fields that are not in the list, keys for example, stay
        // out of sight even when the model brings new columns.
        for (int c = 0; c < m->columnCount(); ++c)
            grid->setColumnHidden(c, true);
        int ziel = 0;
        for (const auto &[feld, titel] : spalten) {
            const int c = m->columnForField(feld);
            if (c < 0)
                continue;
            grid->setColumnHidden(c, false);
            // moveSection() counts visual positions, while c is the model's column. With model
            // columns ID, ErzieherArt, ErzNamen, Icon (0 to 3), moving Icon from 3 to 0 pushes
            // ErzieherArt from 1 to 2; visualIndex(1) then gives 2, and the section moves on to 1.
            // Using c directly would move ID instead. ziel grows only for fields found, so a
            // missing field leaves no gap.
            const int sichtbar = grid->horizontalHeader()->visualIndex(c);
            grid->horizontalHeader()->moveSection(sichtbar, ziel++);
        }
    };
    // Titles are set by field name, not by column index, and once only, outside the part that is
    // repeated.
    for (const auto &[feld, titel] : spalten)
        grid->setColumnTitle(feld, titel);
    if (db::DatasetModel *m = grid->datasetModel()) {
        // The grid is the context object of both connections, so they end with it and the lambda
        // never uses a deleted grid.
        QObject::connect(m, &QAbstractItemModel::modelReset, grid, anwenden);
        QObject::connect(m, &QAbstractItemModel::columnsInserted, grid, anwenden);
    }
    // The signals report later changes only; a model that already has its columns needs this first
    // call.
    anwenden();
}

// The guardians' icon column: the window's first picture at the cell's top-left corner.
class IconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The index is ignored, so the same picture appears in each row, and the base class is not
        // called, so the field's text is not drawn. A window without an icon leaves the cell
        // empty.
        const QIcon icon = option.widget ? option.widget->window()->windowIcon() : QIcon();
        const QSize s = option.decorationSize.isValid() ? option.decorationSize : QSize(16, 16);
        if (!icon.isNull())
            p->drawPixmap(option.rect.topLeft(), icon.pixmap(s));
    }
};

QPushButton *knopf(const QString &text, const char *name, QWidget *parent, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

TSchuelerAbhaengigeDaten *erzObjekt()
{
    // Looked up again at each call instead of being kept, so a button always acts on the student
    // who is current at the click. Null without a student; callers have to test for it.
    return AktSchueler ? AktSchueler->ErzieherAdresse : nullptr;
}

} // namespace

void TOeffnerCombo::showPopup()
{
    // The hook can refuse by returning false; the list then stays closed. Without a hook the combo
    // opens like a plain one.
    if (vorOeffnen && !vorOeffnen(*this))
        return;
    QComboBox::showPopup();
}

void TOeffnerCombo::hidePopup()
{
    // The base class goes first, so the hook finds the list already closed and may change the
    // items.
    QComboBox::hidePopup();
    if (nachSchliessen)
        nachSchliessen(*this);
}

void TOeffnerCombo::AlsStrassenliste(std::function<QString()> ort,
                                     std::function<void(const QString &)> setzen)
{
    // The list is loaded at the moment of opening, not when the page is built, so it fits the
    // place the record has by then. This takes over the vorOeffnen hook; one set earlier is
    // replaced.
    vorOeffnen = [ort = std::move(ort)](TOeffnerCombo &c) {
        // Without a place, or without the REST module, the popup does not open and the old items
        // and text stay as they are.
        const QString name = ort();
        if (name.trimmed().isEmpty() || !rest::DM_REST)
            return false;
        QStringList strassen;
        rest::DM_REST->FilterStrassen(QStringLiteral("Ort=") + db::FilterExpression::quote(name), strassen);
        // clear() also empties the edit line, and filling an empty combo makes the first item
        // current. If "Am Markt" was typed and the list begins with "Ahornweg", the field would
        // show "Ahornweg"; putting the text back prevents that.
        const QString jetzt = c.currentText();
        c.clear();
        c.addItems(strassen);
        c.setEditText(jetzt);
        return true;
    };
    // activated comes only from a choice by the user, so clear() and addItems() above write
    // nothing. The index is turned into its text because a street is stored by name.
    connect(this, &QComboBox::activated, this, [this, setzen](int i) { setzen(itemText(i)); });
    // Covers streets typed by hand, on Return or when the focus leaves. It can report a street a
    // second time after a choice from the list, so the receiver must put up with an unchanged
    // value. lineEdit() is null on a combo that is not editable: call setEditable(true) before
    // this method.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this, setzen] { setzen(currentText()); });
}

TErzieherSeite::TErzieherSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlErzieher"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *gbErz = new QGroupBox(QStringLiteral("Erziehungsberechtigte"), this);
    gbErz->setObjectName(QStringLiteral("gbErzieher"));
    auto *el = new QVBoxLayout(gbErz);
    auto *leiste = new QHBoxLayout;
    btnErzHoch = knopf(QStringLiteral("▲"), "btnErzHoch", gbErz, QStringLiteral("Nach oben"));
    btnErzRunter = knopf(QStringLiteral("▼"), "btnErzRunter", gbErz, QStringLiteral("Nach unten"));
    btnAdressUebernahme = knopf(QStringLiteral("Schüleradresse übernehmen"), "btnAdressUebernahme", gbErz);
    grdErz = new DataGrid(gbErz);
    navErzAdr = new TKarteiNavigator("navErzAdr", grdErz, gbErz);
    // Set once here; the navigator is tied to the card later, by Binden() at the end of
    // Einrichten().
    navErzAdr->EinfuegeSpalte = QStringLiteral("ErzieherArt");
    leiste->addWidget(navErzAdr);
    leiste->addWidget(btnErzHoch);
    leiste->addWidget(btnErzRunter);
    leiste->addWidget(btnAdressUebernahme);
    leiste->addStretch(1);
    el->addLayout(leiste);
    grdErz->setObjectName(QStringLiteral("grdErz"));
    grdErz->setMinimumHeight(110);
    el->addWidget(grdErz, 1);
    // Only the empty panel is made here. Its fields need the data source and catalogues of DM1 and
    // come with erzDetailAufbauen().
    pnlErzDetail = new QWidget(gbErz);
    pnlErzDetail->setObjectName(QStringLiteral("pnlErzDetail"));
    el->addWidget(pnlErzDetail);
    lay->addWidget(gbErz, 3);

    auto *gbTel = new QGroupBox(QStringLiteral("Telefonnummern"), this);
    gbTel->setObjectName(QStringLiteral("gbTelefonnummern"));
    auto *tl = new QVBoxLayout(gbTel);
    auto *tleiste = new QHBoxLayout;
    btnTelHoch = knopf(QStringLiteral("▲"), "btnTelHoch", gbTel, QStringLiteral("Nach oben"));
    btnTelRunter = knopf(QStringLiteral("▼"), "btnTelRunter", gbTel, QStringLiteral("Nach unten"));
    btnTelNrZeigen = knopf(QStringLiteral("Telefonnummern zeigen"), "btnTelNrZeigen", gbTel);
    grdTelNr = new DataGrid(gbTel);
    navTelNr = new TKarteiNavigator("navTelNr", grdTelNr, gbTel);
    tleiste->addWidget(navTelNr);
    tleiste->addWidget(btnTelHoch);
    tleiste->addWidget(btnTelRunter);
    tleiste->addWidget(btnTelNrZeigen);
    tleiste->addStretch(1);
    tl->addLayout(tleiste);
    grdTelNr->setObjectName(QStringLiteral("grdTelNr"));
    grdTelNr->setMinimumHeight(90);
    tl->addWidget(grdTelNr, 1);
    pnlTelNrDetail = new QWidget(gbTel);
    pnlTelNrDetail->setObjectName(QStringLiteral("pnlTelNrDetail"));
    // Closed at first; a double click on a telephone row opens and closes it through
    // TelDetailUmschalten().
    pnlTelNrDetail->hide();
    tl->addWidget(pnlTelNrDetail);
    lay->addWidget(gbTel, 2);

    // up moves the row towards the preceding ones
    connect(btnErzHoch, &QPushButton::clicked, this, [] {
        if (erzObjekt())
            erzObjekt()->EinsRunter();
    });
    // The crossed pairing is the same in both grids: the down arrow calls EinsHoch(), the up arrow
    // EinsRunter(). Changing it in one place only would make the two grids move in opposite
    // directions.
    connect(btnErzRunter, &QPushButton::clicked, this, [] {
        if (erzObjekt())
            erzObjekt()->EinsHoch();
    });
    connect(btnTelHoch, &QPushButton::clicked, this, [] {
        if (AktSchueler && AktSchueler->TelefonNr)
            AktSchueler->TelefonNr->EinsRunter();
    });
    connect(btnTelRunter, &QPushButton::clicked, this, [] {
        if (AktSchueler && AktSchueler->TelefonNr)
            AktSchueler->TelefonNr->EinsHoch();
    });
    connect(btnAdressUebernahme, &QPushButton::clicked, this, [this] { AdresseUebernehmen(); });
    connect(btnTelNrZeigen, &QPushButton::clicked, this, [] {
        if (AktSchueler)
            AktSchueler->TelNrZeigen(true);
    });
    // The index the signal carries is dropped, so a double click on any cell of a row has the same
    // effect.
    connect(grdTelNr, &QAbstractItemView::doubleClicked, this, [this] { TelDetailUmschalten(); });

    // The entries of the person fields' pop-up, once for the rules: each field's copy follows them.
    mniErzZuPersGruppeHinzu = new QAction(QStringLiteral("Zu allgemeiner Personengruppe hinzufügen"), this);
    // These two actions are templates and never sit in a menu themselves. Enabling or hiding one
    // of them reaches all person fields, whose own actions are made by feldEintrag().
    mniErzZuPersGruppeHinzu->setObjectName(QStringLiteral("mniErzZuPersGruppeHinzu"));
    mniErzWiedervorlage = new QAction(QStringLiteral("Eintrag in Wiedervorlage machen"), this);
    mniErzWiedervorlage->setObjectName(QStringLiteral("mniErzWiedervorlage"));
}

QAction *TErzieherSeite::feldEintrag(QAction *vorlage, const char *name, QWidget *feld,
                                     std::function<void()> ausfuehren)
{
    // The field owns the copy, so it disappears with the field when the panel is rebuilt. The text
    // is taken over once; a later change of the template's text does not follow.
    auto *a = new QAction(vorlage->text(), feld);
    a->setObjectName(QString::fromLatin1(name));
    const auto folgen = [a, vorlage] {
        a->setEnabled(vorlage->isEnabled());
        a->setVisible(vorlage->isVisible());
    };
    // changed reports later changes only, so the present state has to be taken over once by hand.
    folgen();
    // The copy is the context object: once its field is deleted the connection ends too. With the
    // longer-lived page as context, the lambda would go on writing to a deleted action.
    connect(vorlage, &QAction::changed, a, folgen);
    connect(a, &QAction::triggered, this, std::move(ausfuehren));
    return a;
}

bool TErzieherSeite::ErzWiedervorlage()
{
    TSchuelerAbhaengigeDaten *o = erzObjekt();
    db::Dataset *erz = o ? o->Datenquelle() : nullptr;
    // id stays null for a closed or empty data set and for a missing field; the next test turns
    // all these cases, a row without a key and a missing right into false, before any dialog is
    // called.
    const db::Field *id = erz && erz->isActive() && !erz->isEmpty() ? erz->findField(QStringLiteral("ID")) : nullptr;
    if (!id || id->isNull() || !darf(12))
        return false;
    // kind 3: a guardian
    return StartDialogAufrufen(QStringLiteral("TFrm_EintragWiedervorlage"),
                               {{QStringLiteral("Typ"), 3}, {QStringLiteral("Personen_IDs"), id->asString()}});
}

TErzieherSeite::~TErzieherSeite() = default;

bool TErzieherSeite::darf(int recht) const
{
    // Before Einrichten() there is no card to ask, so every right counts as missing.
    if (!m_kartei)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    return u.Erlaubt(recht);
}

void TErzieherSeite::Einrichten(TSchuelerKartei &kartei)
{
    // Set before the early return, so darf() can answer even when there is no data module or
    // student yet.
    m_kartei = &kartei;
    if (!DM1 || !AktSchueler)
        return;
    db::Dataset *erz = erzObjekt() ? erzObjekt()->Datenquelle() : nullptr;
    db::Dataset *tel = AktSchueler->TelefonNr ? AktSchueler->TelefonNr->Datenquelle() : nullptr;
    // The data set pointer decides whether the guardian part is set up again. Repeated calls with
    // the same data set leave grid, columns and detail fields alone; the telephone part below is
    // decided separately in the same way.
    if (erz != m_erzDaten) {
        m_erzDaten = erz;
        grdErz->setDataset(erz);
        spaltenZeigen(grdErz, {{QStringLiteral("Icon"), QString()},
                               {QStringLiteral("ErzieherArt"), QStringLiteral("Art")},
                               {QStringLiteral("ErzNamen"), QStringLiteral("Namen")},
                               {QStringLiteral("ErzAdresse"), QStringLiteral("Adresse")},
                               {QStringLiteral("ErzEMail"), QStringLiteral("E-Mail")}});
        // The delegate goes by the model's column, so the moving of sections in spaltenZeigen()
        // does not affect it. Qt does not take ownership of a delegate set this way; the grid owns
        // it as its parent.
        if (db::DatasetModel *m = grdErz->datasetModel(); m && m->columnForField(QStringLiteral("Icon")) >= 0)
            grdErz->setItemDelegateForColumn(m->columnForField(QStringLiteral("Icon")),
                                             new IconDelegate(grdErz));
        // The grid only shows and selects rows; changes are made in the detail fields.
        grdErz->setReadOnly(true);
        erzDetailAufbauen();
    }
    if (tel != m_telDaten) {
        m_telDaten = tel;
        grdTelNr->setDataset(tel);
        DataGrid::ValueList arten;
        // The grid holds only the key of the kind of number; this list of key and text pairs from
        // the catalogue lets it show the name.
        for (const auto &[id, text] :
             TFeldBinder::werteAus(DM1->qryTelefonArt, QStringLiteral("ID"), QStringLiteral("Bezeichnung")))
            arten.append({id, text});
        grdTelNr->setValueList(QStringLiteral("TelefonArt_ID"), arten);
        spaltenZeigen(grdTelNr, {{QStringLiteral("TelefonArt_ID"), QStringLiteral("Art")},
                                 {QStringLiteral("Telefonnummer"), QStringLiteral("Nummer")},
                                 {QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung")}});
        grdTelNr->setReadOnly(true);
        telDetailAufbauen();
    }
    // Done at every call, outside the two comparisons, so the navigators follow the card even when
    // the data sets have stayed the same.
    navErzAdr->Binden(kartei);
    navTelNr->Binden(kartei);
}

void TErzieherSeite::erzDetailAufbauen()
{
    // Called again on a panel that is already filled, so the old content goes first, beginning
    // with the binder that refers to the fields.
    delete m_erz;
    // Direct children only: deeper widgets are deleted by their own parents, and a recursive list
    // would delete them a second time.
    qDeleteAll(pnlErzDetail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget holds one layout at a time. If the old one stayed, the new grid would not be
    // installed on the panel.
    delete pnlErzDetail->layout();
    m_erz = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchuelerErzAdr")), this);
    auto *raster = new QGridLayout(pnlErzDetail);
    raster->setContentsMargins(0, 0, 0, 0);
    // spalte counts pairs of label and field, not grid columns: spalte 0 uses the columns 0 and 1,
    // spalte 1 the columns 2 and 3.
    const auto feld = [&](const char *f, const char *name, int zeile, int spalte, const QString &label) {
        QLineEdit *e = m_erz->text(QString::fromLatin1(f), pnlErzDetail);
        e->setObjectName(QString::fromLatin1(name));
        raster->addWidget(new QLabel(label, pnlErzDetail), zeile, spalte * 2);
        raster->addWidget(e, zeile, spalte * 2 + 1);
        return e;
    };
    // the person fields carry the pop-up menu pumErz
    const auto personFeld = [&](const char *f, const char *name, int zeile, int spalte,
                                const QString &label) {
        QLineEdit *e = feld(f, name, zeile, spalte, label);
        e->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The field's name is what tells the two persons of a row apart: ErzZuGruppe() gets the
        // person's number from it. Renaming a field therefore affects the menu entry too. The name
        // is captured as a copy, not through the field.
        const QString n = e->objectName();
        e->addAction(feldEintrag(mniErzZuPersGruppeHinzu, "pmnuErzZuGruppe", e, [this, n] { ErzZuGruppe(n); }));
        e->addAction(feldEintrag(mniErzWiedervorlage, "pmnuErzWiedervorlage", e, [this] { ErzWiedervorlage(); }));
    };
    personFeld("Anrede1", "edAnrede1", 0, 0, QStringLiteral("Anrede 1:"));
    personFeld("Titel1", "edTitel1", 1, 0, QStringLiteral("Titel 1:"));
    personFeld("Vorname1", "edVorname1", 2, 0, QStringLiteral("Vorname 1:"));
    personFeld("Name1", "edName1", 3, 0, QStringLiteral("Name 1:"));
    personFeld("Anrede2", "edAnrede2", 0, 1, QStringLiteral("Anrede 2:"));
    personFeld("Titel2", "edTitel2", 1, 1, QStringLiteral("Titel 2:"));
    personFeld("Vorname2", "edVorname2", 2, 1, QStringLiteral("Vorname 2:"));
    personFeld("Name2", "edName2", 3, 1, QStringLiteral("Name 2:"));

    // place, district, street
    edOrtErz = new QComboBox(pnlErzDetail);
    // Place, district and street are not created through m_erz, since a choice here runs through
    // handlers with their own rights check. That is why erzZeigen() has to show them by hand.
    edOrtErz->setObjectName(QStringLiteral("edOrtErz"));
    btnErzOrtHinzu = knopf(QStringLiteral("+"), "btnErzOrtHinzu", pnlErzDetail, QStringLiteral("Neuer Ort"));
    btnErzOrtHinzu->setFixedWidth(28);
    auto *ortZeile = new QHBoxLayout;
    ortZeile->addWidget(edOrtErz, 1);
    ortZeile->addWidget(btnErzOrtHinzu);
    raster->addWidget(new QLabel(QStringLiteral("PLZ/Ort:"), pnlErzDetail), 4, 0);
    raster->addLayout(ortZeile, 4, 1);
    lcbxErzOrtsteil = new QComboBox(pnlErzDetail);
    lcbxErzOrtsteil->setObjectName(QStringLiteral("lcbxErzOrtsteil"));
    btnErzOrtsteilHinzu =
        knopf(QStringLiteral("+"), "btnErzOrtsteilHinzu", pnlErzDetail, QStringLiteral("Neuer Ortsteil"));
    btnErzOrtsteilHinzu->setFixedWidth(28);
    auto *teilZeile = new QHBoxLayout;
    teilZeile->addWidget(lcbxErzOrtsteil, 1);
    teilZeile->addWidget(btnErzOrtsteilHinzu);
    raster->addWidget(new QLabel(QStringLiteral("Ortsteil:"), pnlErzDetail), 4, 2);
    raster->addLayout(teilZeile, 4, 3);
    cbxErzStatkueStrasse = new TOeffnerCombo(pnlErzDetail);
    cbxErzStatkueStrasse->setObjectName(QStringLiteral("cbxErzStatkueStrasse"));
    // Needed before AlsStrassenliste() below, which uses the combo's edit line.
    cbxErzStatkueStrasse->setEditable(true);
    // A street typed by hand goes to the record only; without this Return would also add it to the
    // list.
    cbxErzStatkueStrasse->setInsertPolicy(QComboBox::NoInsert);
    raster->addWidget(new QLabel(QStringLiteral("Straße:"), pnlErzDetail), 5, 0);
    raster->addWidget(cbxErzStatkueStrasse, 5, 1);
    feld("ErzHausNr", "edErzHausNr", 5, 1, QStringLiteral("Haus-Nr.:"));
    // The two mail fields send their events through eventFilter() of the page, which answers a
    // double click.
    feld("ErzEMail", "edErzEMail", 6, 0, QStringLiteral("E-Mail 1:"))->installEventFilter(this);
    feld("ErzEmail2", "edErzEMail2", 6, 1, QStringLiteral("E-Mail 2:"))->installEventFilter(this);
    // the nationality of each person; the layout picks the list's text field
    db::Dataset *staaten = rest::DM_REST ? rest::DM_REST->mtblStaat : nullptr;
    // Missing settings count as "not set", so a text field is chosen in any case.
    const QString staatText = StaatAnzeigeFeld(TessilSettings && TessilSettings->FStaatAdjektiv);
    // Both persons use the same catalogue and the same key field; only the target field, the
    // object name, the column and the label differ.
    for (const auto &[f, name, spalte, label] :
         {std::tuple{"Erz1StaatKrz", "lcbxErz1StaatKrz", 0, "Staatsangeh. 1:"},
          std::tuple{"Erz2StaatKrz", "lcbxErz2StaatKrz", 1, "Staatsangeh. 2:"}}) {
        QComboBox *staat = m_erz->liste(QString::fromLatin1(f), staaten, QStringLiteral("codeDEStatis"), staatText,
                                        pnlErzDetail, QStringLiteral(" "));
        staat->setObjectName(QString::fromLatin1(name));
        raster->addWidget(new QLabel(QString::fromUtf8(label), pnlErzDetail), 7, spalte * 2);
        raster->addWidget(staat, 7, spalte * 2 + 1);
    }

    // The first function reads the place from the current row at each opening, so moving to
    // another guardian changes the streets offered. The second leaves the write, with its checks,
    // to StrasseSetzen().
    cbxErzStatkueStrasse->AlsStrassenliste(
        [this] {
            return erzObjekt() && erzObjekt()->Datenquelle()
                       ? erzObjekt()->Datenquelle()->fieldByName(QStringLiteral("OrtsName"))->asString()
                       : QString();
        },
        [this](const QString &strasse) { StrasseSetzen(strasse); });

    // Entry 0 is the blank one and means "no place". erzZeigen() falls back to it, and the loop
    // over the item texts starts at 1 to leave it blank.
    edOrtErz->addItem(QString(), QVariant());
    for (const auto &[id, text] :
         TFeldBinder::werteAus(DM1->qryOrt, QStringLiteral("ID"), QStringLiteral("PLZ")))
        edOrtErz->addItem(text, id);
    // the item texts: postcode and place
    if (DM1->qryOrt->isActive())
        for (int i = 1; i < edOrtErz->count(); ++i) {
            // The items hold just the postcode so far, and their data is the key. The name is
            // looked up by that key and appended: "50667" with the name "Köln" becomes "50667
            // Köln".
            const QVariant name = DM1->byKey(DM1->qryOrt, QStringLiteral("ID"), edOrtErz->itemData(i),
                                             QStringLiteral("Bezeichnung"));
            edOrtErz->setItemText(i, edOrtErz->itemText(i) + QLatin1Char(' ') + name.toString());
        }
    connect(edOrtErz, &QComboBox::activated, this, [this](int i) { OrtWaehlen(edOrtErz->itemData(i)); });
    connect(lcbxErzOrtsteil, &QComboBox::activated, this, [this](int i) {
        TSchuelerAbhaengigeDaten *o = erzObjekt();
        // Aktivieren() stands last, so the record is not touched when the object or the right is
        // missing.
        if (!o || !darf(12) || !o->Aktivieren())
            return;
        // The blank entry carries no key; it is written as NULL, which takes the district away,
        // and not as an empty text.
        const QVariant id = lcbxErzOrtsteil->itemData(i);
        o->Datenquelle()
            ->fieldByName(QStringLiteral("ErzOrtsteil_ID"))
            ->setValue(id.toString().isEmpty() ? QVariant() : id);
    });
    connect(btnErzOrtHinzu, &QPushButton::clicked, this, [this] {
        TBasisObjekt *orte = KatalogObjekt(QStringLiteral("OrtObjekt"));
        TSchuelerAbhaengigeDaten *o = erzObjekt();
        if (!orte || !o || !darf(12) || !o->Aktivieren())
            return;
        // An empty key means that no place was added, and the guardian keeps the old one.
        // Otherwise the key comes as text and is stored as a number, "42" as 42.
        const QString id = orte->NeuerWert();
        if (id.isEmpty())
            return;
        DM1->LookupListenAktualisieren(DM1->qryOrt);
        o->Datenquelle()->fieldByName(QStringLiteral("ErzOrt_ID"))->setValue(id.toLongLong());
        erzDetailAufbauen();
        erzZeigen();
    });
    connect(btnErzOrtsteilHinzu, &QPushButton::clicked, this, [this] {
        TBasisObjekt *teile = KatalogObjekt(QStringLiteral("OrtsteilObjekt"));
        TSchuelerAbhaengigeDaten *o = erzObjekt();
        if (!teile || !o || !darf(12) || !o->Aktivieren())
            return;
        const QString id = teile->NeuerWert();
        if (id.isEmpty())
            return;
        o->Datenquelle()->fieldByName(QStringLiteral("ErzOrtsteil_ID"))->setValue(id.toLongLong());
        erzZeigen();
    });
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchuelerErzAdr"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { erzZeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { erzZeigen(); });
    }
    // The new fields are empty until the binder fills them from the current row.
    m_erz->anzeigen();
}

void TErzieherSeite::telDetailAufbauen()
{
    // The same clearing as for the guardians, in the same order: binder, direct children, layout.
    delete m_tel;
    qDeleteAll(pnlTelNrDetail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete pnlTelNrDetail->layout();
    m_tel = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchuelerTelNr")), this);
    auto *form = new QFormLayout(pnlTelNrDetail);
    form->setContentsMargins(0, 0, 0, 0);
    // All four fields here are made by the binder, so this panel needs no handlers of its own and
    // nothing like erzZeigen().
    QComboBox *art = m_tel->liste(QStringLiteral("TelefonArt_ID"), DM1->qryTelefonArt, QStringLiteral("ID"),
                                  QStringLiteral("Bezeichnung"), pnlTelNrDetail, QStringLiteral(" "));
    art->setObjectName(QStringLiteral("lcbxTelefonArt"));
    QLineEdit *nummer = m_tel->text(QStringLiteral("Telefonnummer"), pnlTelNrDetail);
    nummer->setObjectName(QStringLiteral("edTelefonnummer"));
    QLineEdit *bem = m_tel->text(QStringLiteral("Bemerkung"), pnlTelNrDetail);
    bem->setObjectName(QStringLiteral("edTelBemerkung"));
    QCheckBox *gesperrt =
        m_tel->check(QStringLiteral("Gesperrt"), QStringLiteral("Gesperrt"), pnlTelNrDetail);
    gesperrt->setObjectName(QStringLiteral("chbxTelGesperrt"));
    form->addRow(QStringLiteral("Art:"), art);
    form->addRow(QStringLiteral("Nummer:"), nummer);
    form->addRow(QStringLiteral("Bemerkung:"), bem);
    form->addRow(QString(), gesperrt);
    m_tel->anzeigen();
}

bool TErzieherSeite::eventFilter(QObject *objekt, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Blank fields are passed over, so no mail window is asked for without an address.
        if (auto *e = qobject_cast<QLineEdit *>(objekt); e && !e->text().trimmed().isEmpty()) {
            // Without an open student row the key is 0; the address alone is still handed on.
            const qint64 id = DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty()
                                  ? DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt()
                                  : 0;
            MailDoppelklick(e->text().trimmed(), id, QStringLiteral("ErzieherMail_"));
        }
    }
    // The event is handed to the base class even after a mail call; it is not swallowed here.
    return TKarteiSeitenInhalt::eventFilter(objekt, event);
}

bool TErzieherSeite::MailDoppelklick(const QString &adresse, qint64 schuelerID, const QString &praefix)
{
    // nothing until the mail module registers its window
    QVariantMap args;
    args[QStringLiteral("Adresse")] = adresse;
    args[QStringLiteral("Schueler_ID")] = schuelerID;
    args[QStringLiteral("Praefix")] = praefix;
    // The mail window is called by its registered name and gets its input as named arguments, so
    // this page needs no header of it. The result is whatever that call returns.
    return StartDialogAufrufen(QString::fromLatin1(DlgEMailAnSchueler), args);
}

bool TErzieherSeite::ErzZuGruppe(const QString &controlName)
{
    TSchuelerAbhaengigeDaten *o = erzObjekt();
    db::Dataset *erz = o ? o->Datenquelle() : nullptr;
    // Each guardian row holds two persons, and the name of the clicked field says which one is
    // meant. 0 stands for no person and ends the method below.
    const int nr = personaldaten::PersonNummerAusControl(controlName);
    if (!erz || !erz->isActive() || erz->isEmpty() || nr == 0 || !EigeneSchuleObj || !DM1 ||
        !DM1->connection())
        return false;
    // The group is asked for only after all other conditions hold; a result of 0 or less ends the
    // method without a change.
    const int gruppe = EigeneSchuleObj->GruppeGewaehlt();
    if (gruppe <= 0)
        return false;
    // The person's data is taken out of the row as a value, and the callback works with what it is
    // handed, not with the data set.
    const personaldaten::TErzPerson person = personaldaten::ErzPersonAusZeile(*erz, nr);
    return personaldaten::ErzieherZuPersonengruppe(
        *DM1->connection(), gruppe, person,
        [](int id, int sortierung, int gruppeID, const personaldaten::TErzPerson &p) {
            // ErzieherZuPersonengruppe() supplies id, sort position and group; this callback does
            // the actual adding and returns its success. An error is shown here, and only if the
            // object has a text for it.
            const bool ok = EigeneSchuleObj->ZuGruppeHinzu(
                id, sortierung, gruppeID, p.Person_ID, p.nr, QStringLiteral("E"), p.Name, p.Vorname, p.PLZ,
                p.Ort, p.Strasse, p.HausNr, QString(), QString(), p.EMail, p.Anrede, p.Titel, QString());
            if (!ok && !EigeneSchuleObj->MessageText().isEmpty())
                util::MessageDialog(EigeneSchuleObj->MessageText(), util::mtError, util::mbOK);
            return ok;
        });
}

void TErzieherSeite::TelDetailUmschalten()
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the whole page is not shown, and the toggle would then always open.
    pnlTelNrDetail->setVisible(pnlTelNrDetail->isHidden());
}

void TErzieherSeite::ortsteileFuellen(bool gefiltert)
{
    lcbxErzOrtsteil->clear();
    // The blank entry comes before all tests, so the list offers "no district" even when catalogue
    // or guardian row is missing.
    lcbxErzOrtsteil->addItem(QString(), QVariant());
    db::Query *teile = DM1 ? DM1->qryOrtsteil : nullptr;
    db::Dataset *erz = m_erzDaten;
    if (!teile || !teile->isActive() || !erz || !erz->isActive() || erz->isEmpty())
        return;
    const QVariant ort = erz->fieldByName(QStringLiteral("ErzOrt_ID"))->value();
    const int idx = teile->fieldIndex(QStringLiteral("Ort_ID"));
    const int idID = teile->fieldIndex(QStringLiteral("ID"));
    const int idText = teile->fieldIndex(QStringLiteral("Bezeichnung"));
    // If one of the columns is missing from the catalogue, only the blank entry remains.
    if (idx < 0 || idID < 0 || idText < 0)
        return;
    // the districts of the guardian's place (a value comparison, no filter text built from data)
    for (int r = 0; r < teile->recordCount(); ++r)
        if (!gefiltert || teile->rowValue(r, idx) == ort)
            lcbxErzOrtsteil->addItem(teile->rowValue(r, idText).toString(), teile->rowValue(r, idID));
}

void TErzieherSeite::erzZeigen()
{
    // Signals and Zeigen() can arrive before the detail fields are built; there is nothing to show
    // then.
    if (!edOrtErz || !m_erzDaten)
        return;
    db::Dataset *erz = m_erzDaten;
    const bool zeile = erz->isActive() && !erz->isEmpty();
    const QVariant ort = zeile ? erz->fieldByName(QStringLiteral("ErzOrt_ID"))->value() : QVariant();
    // NULL selects the blank entry. A key that is not in the list gives -1 from findData() and
    // ends there too, so the place of the previous row never stays on display. setCurrentIndex()
    // does not emit activated, so showing a row writes nothing back.
    const int i = ort.isNull() ? 0 : edOrtErz->findData(ort);
    edOrtErz->setCurrentIndex(i < 0 ? 0 : i);
    // Must come after the row is known and before the district is looked for: the list is emptied
    // and filled for this row's place, and findData() finds only what is in it. With ErzOrt_ID 7
    // and districts of the places 7, 7 and 9 it holds three entries, the blank one and two
    // districts.
    ortsteileFuellen(true);
    const QVariant teil = zeile ? erz->fieldByName(QStringLiteral("ErzOrtsteil_ID"))->value() : QVariant();
    const int t = teil.isNull() ? 0 : lcbxErzOrtsteil->findData(teil);
    lcbxErzOrtsteil->setCurrentIndex(t < 0 ? 0 : t);
    // While the user is typing in the street field its text is left alone; a refresh from the data
    // source would otherwise overwrite the half-typed name.
    if (!cbxErzStatkueStrasse->lineEdit()->hasFocus())
        cbxErzStatkueStrasse->setEditText(
            zeile ? erz->fieldByName(QStringLiteral("ErzStrassenname"))->asString() : QString());
    // Without a guardian row there is nothing to write to, so the controls are disabled even for a
    // user with the right.
    const bool schreibbar = zeile && darf(12);
    for (QWidget *w :
         {static_cast<QWidget *>(edOrtErz), static_cast<QWidget *>(lcbxErzOrtsteil),
          static_cast<QWidget *>(cbxErzStatkueStrasse), static_cast<QWidget *>(btnAdressUebernahme),
          static_cast<QWidget *>(btnErzOrtHinzu), static_cast<QWidget *>(btnErzOrtsteilHinzu)})
        w->setEnabled(schreibbar);
}

void TErzieherSeite::Zeigen()
{
    // The binders exist only once Einrichten() has built their panels; erzZeigen() tests for
    // itself.
    if (m_erz)
        m_erz->anzeigen();
    if (m_tel)
        m_tel->anzeigen();
    erzZeigen();
}

bool TErzieherSeite::AdresseUebernehmen()
{
    TSchuelerAbhaengigeDaten *o = erzObjekt();
    // The right is tested before Aktivieren(), so a user without it never activates the record.
    if (!o || !DM1 || !darf(12) || !o->Aktivieren())
        return false;
    const bool ok = personaldaten::SchueleradresseUebernehmen(*DM1->qrySchueler, *o->Datenquelle());
    // Shown again whatever the result, since place, district and street do not come from the
    // binder.
    erzZeigen();
    return ok;
}

bool TErzieherSeite::OrtWaehlen(const QVariant &ortID)
{
    TSchuelerAbhaengigeDaten *o = erzObjekt();
    if (!o || !DM1 || !darf(12) || !o->Aktivieren())
        return false;
    // The blank entry of edOrtErz arrives as an invalid value; anything with an empty text is
    // turned into NULL, so the place is cleared.
    const QVariant id = ortID.toString().isEmpty() ? QVariant() : ortID;
    const bool ok = personaldaten::OrtGewaehlt(*o->Datenquelle(), *DM1->qryOrt, id, true, true,
                                               personaldaten::ErzieherOrtFelder());
    // Also refills the districts for the new place, and on failure sets the combo back to what the
    // record holds.
    erzZeigen();
    return ok;
}

bool TErzieherSeite::StrasseSetzen(const QString &strasse)
{
    TSchuelerAbhaengigeDaten *o = erzObjekt();
    if (!o || !o->Datenquelle() || o->Datenquelle()->isEmpty())
        return false;
    db::Field *f = o->Datenquelle()->fieldByName(QStringLiteral("ErzStrassenname"));
    const QString neu = strasse.trimmed();
    // Compared after trimming and before Aktivieren(): "Am Markt " against a stored "Am Markt"
    // ends here, so merely leaving the field, or the second report after a choice from the list,
    // does not activate the record.
    if (f->asString() == neu)
        return false;
    if (!darf(12) || !o->Aktivieren()) {
        // The write was refused, so the stored street is put back in place of the typed one,
        // unless the field still has the focus.
        erzZeigen();
        return false;
    }
    // An emptied field is stored as NULL, not as an empty text.
    return f->setValue(neu.isEmpty() ? QVariant() : QVariant(neu));
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsErzieher", 10, mainwindow::TErzieherSeite);
