/*
 * Edits the school's timetables in a main grid, with the subjects of the current timetable in a
 * detail panel below it. The rows belong to the TStundentafel object and its subject list, while
 * four queries of the window supply the pick lists and have to be read before the columns are
 * built. FormShow binds grids and callbacks to that object; FormClose undoes this and lets the
 * object go. A model reset rebuilds the columns. The subject navigator and the pasting of subjects
 * first save a pending timetable through ZustandPruefen, since subject rows need a stored parent.
 */
#include "masterdata/stundentafelbearbeiten.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/schulfach.h"
#include "signin/settings.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"

namespace {

// Without a school object the window behaves as for sfG.
TSchulForm stdTafelSchulform()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// A null query counts as not being edited, so the query of an absent subject list can be passed in
// directly.
bool stdTafelInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

void stdTafelMeldung(const QString &text, ui::MsgDlgType art)
{
    // An empty text: the table object has shown the failure already.
    if (!text.isEmpty())
        ui::MessageDlg(text, art, ui::mbOK);
}

// Builds key and label pairs for a pick list. text receives the row number, not the key, so a
// caller can join several columns into one label. A null or closed query gives an empty list.
DataGrid::ValueList stdTafelWerte(db::Query *q, int schluessel, const std::function<QString(int)> &text)
{
    DataGrid::ValueList werte;
    for (int r = 0; q && q->isActive() && r < q->recordCount(); ++r)
        werte.append({q->rowValue(r, schluessel).toString(), text(r)});
    return werte;
}

} // namespace

TFrm_Stundentafel::TFrm_Stundentafel(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_Stundentafel"), parent)
{
    setWindowTitle(QStringLiteral("Stundentafeln bearbeiten"));
    auto *lay = new QHBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *pfeile = new QVBoxLayout;
    btnMoveUp = new QPushButton(QStringLiteral("↑"), layMain);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveUp->setFixedWidth(34);
    btnMoveDown = new QPushButton(QStringLiteral("↓"), layMain);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    btnMoveDown->setFixedWidth(34);
    pfeile->addWidget(btnMoveUp);
    pfeile->addWidget(btnMoveDown);
    pfeile->addStretch(1);
    lay->addLayout(pfeile);

    auto *mitte = new QVBoxLayout;
    grdStundentafel = new DataGrid(layMain);
    grdStundentafel->setObjectName(QStringLiteral("grdStundentafel"));
    grdStundentafel->setRecordCountVisible(true);
    mitte->addWidget(grdStundentafel, 1);
    lay->addLayout(mitte, 1);
    // Makes this the grid whose widths, automatic width and export the base class handles. The
    // subject grid is outside that and has its own export button.
    setHauptGrid(grdStundentafel);

    auto *knoepfe = new QVBoxLayout;
    btnExcelExport = new QPushButton(QStringLiteral("Excel-Export"), layMain);
    btnExcelExport->setObjectName(QStringLiteral("btnExcelExport"));
    btnStandard = new QPushButton(QStringLiteral("Standard-Stundentafeln anlegen"), layMain);
    btnStandard->setObjectName(QStringLiteral("btnStandard"));
    knoepfe->addWidget(btnExcelExport);
    knoepfe->addWidget(btnStandard);
    knoepfe->addStretch(1);
    lay->addLayout(knoepfe);

    pmuTafel = new QMenu(grdStundentafel);
    mniFaecherKopieren = pmuTafel->addAction(QStringLiteral("Fächer kopieren"));
    mniFaecherEinfuegen = pmuTafel->addAction(QStringLiteral("Fächer einfügen"));
    // Stays disabled until a copy has put a timetable into fVorlage_ID.
    mniFaecherEinfuegen->setEnabled(false);
    grdStundentafel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdStundentafel, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!NurLesen())
            pmuTafel->popup(grdStundentafel->viewport()->mapToGlobal(p));
    });

    // The subjects of a timetable, in its detail panel.
    auto *panel = new QWidget(grdStundentafel);
    panel->setObjectName(QStringLiteral("pnlFaecher"));
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(24, 2, 2, 2);
    auto *kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Zugehörige Fächer"), panel));
    navFaecher = new QToolBar(panel);
    navFaecher->setObjectName(QStringLiteral("navFaecher"));
    kopf->addWidget(navFaecher);
    btnFaecherExport = new QPushButton(QStringLiteral("Excel-Export"), panel);
    btnFaecherExport->setObjectName(QStringLiteral("btnFaecherExport"));
    btnNeuSortieren = new QPushButton(QStringLiteral("Neu sortieren"), panel);
    btnNeuSortieren->setObjectName(QStringLiteral("btnNeuSortieren"));
    kopf->addWidget(btnFaecherExport);
    kopf->addWidget(btnNeuSortieren);
    kopf->addStretch(1);
    pl->addLayout(kopf);
    grdFaecher = new DataGrid(panel);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    grdFaecher->setMinimumHeight(180);
    pl->addWidget(grdFaecher);
    grdStundentafel->setRowDetailPanel(panel);
    // The subject rows belong to a saved timetable.
    grdStundentafel->OnRowDetailPanelShow = [this](int) {
        TStundentafel *t = tafel();
        return t && t->ZustandPruefen();
    };
    // Posts a subject row that is still being edited before the panel goes. If the row cannot be
    // saved, the failure is shown and the answer is false.
    grdStundentafel->OnRowDetailPanelHide = [this](int) {
        TStdTafel_Fach *f = faecher();
        db::Query *q = f ? f->Datenquelle() : nullptr;
        if (stdTafelInBearbeitung(q) && !q->post()) {
            stdTafelMeldung(q->lastError(), ui::mtError);
            return false;
        }
        return true;
    };

    // Wraps each navigator button in the same checks. The query is looked up at every click,
    // because the table object is set only after this constructor has run and is dropped again by
    // FormClose.
    const auto nav = [this](const QString &text, auto &&tun) {
        QAction *a = navFaecher->addAction(text);
        connect(a, &QAction::triggered, this, [this, tun] {
            TStundentafel *t = tafel();
            TStdTafel_Fach *f = faecher();
            db::Query *q = f ? f->Datenquelle() : nullptr;
            // A pending edit of the timetable is saved first.
            if (!t || !q || NurLesen() || !t->ZustandPruefen())
                return;
            tun(q);
        });
    };
    nav(QStringLiteral("Neu"), [](db::Query *q) { q->append(); });
    nav(QStringLiteral("Löschen"), [](db::Query *q) {
        if (!q->isEmpty() && !q->remove())
            stdTafelMeldung(q->lastError(), ui::mtError);
    });
    nav(QStringLiteral("Bearbeiten"), [](db::Query *q) {
        if (!q->isEmpty())
            q->edit();
    });
    nav(QStringLiteral("Speichern"), [](db::Query *q) {
        // Outside Edit and Insert there is nothing to post, so the button then does nothing.
        if (stdTafelInBearbeitung(q) && !q->post())
            stdTafelMeldung(q->lastError(), ui::mtError);
    });
    nav(QStringLiteral("Abbrechen"), [](db::Query *q) {
        if (stdTafelInBearbeitung(q))
            q->cancel();
    });

    // Only the Fachklasse_ID column gets a list made at opening time, because its choices depend
    // on the division in the current row. For other columns the list passed in is left as it is.
    grdStundentafel->OnOpenDropDown = [this](int, int column, DataGrid::ValueList &werte) {
        db::Field *f = grdStundentafel->fieldForColumn(column);
        if (f && f->fieldName().compare(QLatin1String("Fachklasse_ID"), Qt::CaseInsensitive) == 0)
            lcbxFachklasseDropDown(werte);
    };
    grdStundentafel->OnCloseDropDown = [this](int column) {
        db::Field *f = grdStundentafel->fieldForColumn(column);
        if (f && f->fieldName().compare(QLatin1String("Fachklasse_ID"), Qt::CaseInsensitive) == 0)
            lcbxFachklasseCloseUp();
    };
    grdFaecher->OnOpenDropDown = [this](int, int column, DataGrid::ValueList &werte) {
        db::Field *f = grdFaecher->fieldForColumn(column);
        if (f && f->fieldName().compare(QLatin1String("Fach_ID"), Qt::CaseInsensitive) == 0)
            werte = FaecherAngeboten();
    };
    // The subject column in the subject's colour.
    grdFaecher->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &option) {
        db::Field *f = grdFaecher->fieldForColumn(column);
        if (!f || f->fieldName().compare(QLatin1String("Fach_ID"), Qt::CaseInsensitive) != 0 ||
            !m_faecherListe)
            return;
        // The subject's colour is that of its subject group.
        const QVariant fach = grdFaecher->dataset()->rowValue(row, column);
        const QVariant gruppe =
            m_faecherListe->lookup(QStringLiteral("ID"), fach, QStringLiteral("Zeugnisdatenquelle_ID"));
        db::MemTable *gruppen = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
        // The colour is found in two steps, from subject to group and from group to fg_farbe. A
        // missing or closed group table or a subject without a group gives 0, which leaves the
        // normal background.
        const int farbe =
            gruppen && gruppen->isActive() && !gruppe.isNull()
                ? gruppen->lookup(QStringLiteral("id"), gruppe, QStringLiteral("fg_farbe")).toInt()
                : 0;
        // Red sits in the lowest byte, then green, then blue: 255 is pure red and 65280 (255 *
        // 256) is pure green.
        if (farbe > 0)
            option.backgroundBrush = QColor(farbe & 0xff, (farbe >> 8) & 0xff, (farbe >> 16) & 0xff);
    };

    connect(btnMoveUp, &QPushButton::clicked, this, [this] {
        if (TStundentafel *t = tafel(); t && !NurLesen() && t->IsButtonsEnabled() && t->ZustandPruefen())
            t->EinsRunter();
    });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] {
        if (TStundentafel *t = tafel(); t && !NurLesen() && t->IsButtonsEnabled() && t->ZustandPruefen())
            t->EinsHoch();
    });
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { btnExcelExportClick(); });
    connect(btnFaecherExport, &QPushButton::clicked, this, [this] { btnFaecherExportClick(); });
    connect(btnNeuSortieren, &QPushButton::clicked, this, [this] { btnNeuSortierenClick(); });
    connect(btnStandard, &QPushButton::clicked, this, [this] { StandardStundentafelnAnlegen(); });
    connect(mniFaecherKopieren, &QAction::triggered, this, [this] { mniFaecherKopierenClick(); });
    connect(mniFaecherEinfuegen, &QAction::triggered, this, [this] { mniFaecherEinfuegenClick(); });
}

TFrm_Stundentafel::~TFrm_Stundentafel() = default;

// Null when no object is set and also when the object is of another type, so callers have to test
// the result.
TStundentafel *TFrm_Stundentafel::tafel() const
{
    return dynamic_cast<TStundentafel *>(Liste());
}

TStdTafel_Fach *TFrm_Stundentafel::faecher() const
{
    TStundentafel *t = tafel();
    return t ? t->FaecherListe() : nullptr;
}

db::Connection *TFrm_Stundentafel::verbindung() const
{
    TStundentafel *t = tafel();
    return t && t->Datenquelle() ? t->Datenquelle()->connection() : nullptr;
}

// Reads a field of the current timetable row. With no object, no row or no such field the result
// is an invalid QVariant, which converts to 0 or an empty text; callers therefore test IDs with ">
// 0".
QVariant TFrm_Stundentafel::tafelWert(const char *feld) const
{
    TStundentafel *t = tafel();
    db::Query *q = t ? t->Datenquelle() : nullptr;
    db::Field *f = q && !q->isEmpty() ? q->findField(QLatin1String(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

bool TFrm_Stundentafel::hatJahrgang() const
{
    return tafelWert("Jahrgang_ID").toLongLong() > 0;
}

// Looks up the SekStufe of the current row's year in the database. The result is empty when the
// row has no year or there is no connection.
QString TFrm_Stundentafel::sekStufe() const
{
    const qint64 jg = tafelWert("Jahrgang_ID").toLongLong();
    db::Connection *c = verbindung();
    if (jg <= 0 || !c)
        return {};
    return c->scalar(QStringLiteral("select SekStufe from EigeneSchule_Jahrgaenge where ID=?"), {jg})
        .toString();
}

void TFrm_Stundentafel::listenLesen()
{
    db::Connection *c = verbindung();
    if (!c)
        return;
    // Each query object is created once and reopened on later calls, so it picks up changed
    // catalogues. A failed read is reported and the remaining lists are still read.
    const auto lesen = [c, this](std::unique_ptr<db::Query> &q, const QString &sql) {
        if (!q)
            q = std::make_unique<db::Query>(c);
        q->close();
        q->setSql(sql);
        if (!q->open())
            Fehler(q->lastError());
    };
    lesen(m_gliederungen,
          QStringLiteral("select SGL, Schulform from EigeneSchule_Schulformen order by Sortierung, SGL"));
    lesen(m_jahrgaenge,
          QStringLiteral("select ID, InternKrz, SekStufe from EigeneSchule_Jahrgaenge order by Sortierung"));
    // The column order matters: rows are read by number, with 1 for FKS, 2 for AP and 3 for
    // Bezeichnung.
    lesen(m_fachklassen,
          QStringLiteral("select ID, FKS, AP, Bezeichnung, BKIndexTyp from EigeneSchule_Fachklassen "
                         "order by Sortierung, FKS, AP"));
    // FaecherAngeboten addresses Sortierung as column 2 and SortierungS2 as column 3, so new
    // columns belong at the end. The order by FachKrz is what it falls back on.
    lesen(m_faecherListe,
          QStringLiteral("select ID, FachKrz, Sortierung, SortierungS2, Zeugnisdatenquelle_ID from "
                         "EigeneSchule_Faecher order by FachKrz"));
}

void TFrm_Stundentafel::FormShow()
{
    TStundentafel *t = tafel();
    if (!t)
        return;
    if (TSchulFach *f = FachObjekt())
        f->FSchuelerSortierArt = 0;
    t->SetActiveCatalogObject();
    t->MainGrID = grdStundentafel;
    t->setSortierArt(0);
    // The sort order decides whether the Sortierung column and the arrow buttons are usable, so
    // each change adjusts them.
    t->OnSortingChanged = [this](TBasisObjekt *) { LookupFelderAnpassen(); };
    t->Lese_Alle_Daten();
    // The pick lists must be there before the columns are built, since spaltenAufbauen takes the
    // number of divisions and the labels from them.
    listenLesen();
    grdStundentafel->setDataset(t->Datenquelle());
    // FormShow can run repeatedly; without the disconnect each showing would add another handler
    // and the columns would be rebuilt several times per reset.
    disconnect(m_tafelReset);
    m_tafelReset = connect(grdStundentafel->model(), &QAbstractItemModel::modelReset, this,
                           [this] { spaltenAufbauen(); });
    // The reset caused by setDataset came before the connect, so the first build is done by hand.
    spaltenAufbauen();
    if (TStdTafel_Fach *f = faecher()) {
        grdFaecher->setDataset(f->Datenquelle());
        disconnect(m_faecherReset);
        m_faecherReset = connect(grdFaecher->model(), &QAbstractItemModel::modelReset, this,
                                 [this] { faecherSpaltenAufbauen(); });
        faecherSpaltenAufbauen();
    }
    const bool nurLesen = NurLesen();
    grdStundentafel->setReadOnly(nurLesen);
    grdFaecher->setReadOnly(nurLesen);
    navFaecher->setEnabled(!nurLesen);
    btnStandard->setEnabled(!nurLesen);
    btnNeuSortieren->setEnabled(!nurLesen);
    const TSchulForm sf = stdTafelSchulform();
    btnStandard->setVisible(sf == sfG || sf == sfS);
    // The base class loads the column widths, so it runs only after the columns have been
    // arranged.
    TStammdatenEditor::FormShow();
    if (t->Datenquelle()->isActive())
        t->Datenquelle()->first();
    // The subjects of the current timetable stay in view below the list: nothing else opens them.
    grdStundentafel->showRowDetailPanel();
}

void TFrm_Stundentafel::spaltenAufbauen()
{
    db::Dataset *q = grdStundentafel->dataset();
    if (!q)
        return;
    // Which columns appear depends on the school form and on how many divisions exist. A list that
    // has not been read counts as 0 divisions.
    m_spalten = StundentafelSpalten(stdTafelSchulform(), m_gliederungen ? m_gliederungen->recordCount() : 0);
    struct Spalte
    {
        const char *feld;
        bool zeigen;
        QString titel;
    } spalten[] = {
        {"SGL", m_spalten.gliederung, m_spalten.gliederungTitel},
        {"Jahrgang_ID", m_spalten.jahrgang, QStringLiteral("Jahrgang")},
        {"Fachklasse_ID", m_spalten.fachklasse, QStringLiteral("Fachklasse")},
        {"Bezeichnung", m_spalten.bezeichnung, QStringLiteral("Bezeichnung")},
        {"Sichtbar", true, QStringLiteral("Sichtbar")},
        {"Sortierung", true, QStringLiteral("Sortierung")},
    };
    QHeaderView *h = grdStundentafel->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const Spalte &s : spalten) {
        const int c = q->fieldIndex(QLatin1String(s.feld));
        // A field missing from the data set is skipped without using up a position: ziel advances
        // only for fields that were found. A field that exists but is not to be shown still takes
        // its place in the order.
        if (c < 0)
            continue;
        grdStundentafel->setColumnTitle(QLatin1String(s.feld), s.titel);
        h->moveSection(h->visualIndex(c), ziel++);
        if (s.zeigen)
            gezeigt.insert(c);
    }
    // Works from the set of wanted columns, so any field not named in the table above is hidden,
    // including one added to the query later.
    for (int c = 0; c < q->fieldCount(); ++c)
        grdStundentafel->setColumnHidden(c, !gezeigt.contains(c));
    grdStundentafel->setCheckBoxColumn(QStringLiteral("Sichtbar"));
    grdStundentafel->setValueList(QStringLiteral("SGL"),
                                  stdTafelWerte(m_gliederungen.get(), 0, [this](int r) {
                                      return m_gliederungen->rowValue(r, 0).toString();
                                  }));
    grdStundentafel->setValueList(QStringLiteral("Jahrgang_ID"),
                                  stdTafelWerte(m_jahrgaenge.get(), 0, [this](int r) {
                                      return m_jahrgaenge->rowValue(r, 1).toString();
                                  }));
    // The cell shows only FKS and AP; the name is added in the list that lcbxFachklasseDropDown
    // builds on opening.
    grdStundentafel->setValueList(QStringLiteral("Fachklasse_ID"),
                                  stdTafelWerte(m_fachklassen.get(), 0, [this](int r) {
                                      return m_fachklassen->rowValue(r, 1).toString() +
                                             QStringLiteral(" – ") + m_fachklassen->rowValue(r, 2).toString();
                                  }));
    // Comes last because the loop above has just shown Sortierung and hidden the lookup columns,
    // and this call sets both according to sort order and school form.
    LookupFelderAnpassen();
}

void TFrm_Stundentafel::faecherSpaltenAufbauen()
{
    db::Dataset *q = grdFaecher->dataset();
    if (!q)
        return;
    const QStringList zeigen{"Fach_ID", "KursartAllg", "WochenStd", "EpochenUnterricht"};
    QHeaderView *h = grdFaecher->horizontalHeader();
    int ziel = 0;
    for (const QString &feld : zeigen) {
        const int c = q->fieldIndex(feld);
        if (c >= 0)
            h->moveSection(h->visualIndex(c), ziel++);
    }
    // The comparison ignores case, so a different spelling of a field name in the database does
    // not hide its column.
    for (int c = 0; c < q->fieldCount(); ++c)
        grdFaecher->setColumnHidden(c, !zeigen.contains(q->field(c)->fieldName(), Qt::CaseInsensitive));
    grdFaecher->setColumnTitle(QStringLiteral("Fach_ID"), QStringLiteral("Fach"));
    // the question for a missing subject names it as the column does, not as "Fach_ID"
    if (db::Field *fach = q->findField(QStringLiteral("Fach_ID"));
        fach && fach->displayLabel() == fach->fieldName())
        fach->setDisplayLabel(QStringLiteral("Fach"));
    grdFaecher->setColumnTitle(QStringLiteral("KursartAllg"), QStringLiteral("Kursart"));
    grdFaecher->setColumnTitle(QStringLiteral("WochenStd"), QStringLiteral("WochenStd"));
    grdFaecher->setColumnTitle(QStringLiteral("EpochenUnterricht"), QStringLiteral("Epochen-\nUnterricht"));
    grdFaecher->setCheckBoxColumn(QStringLiteral("EpochenUnterricht"));
    grdFaecher->setValueList(QStringLiteral("Fach_ID"), stdTafelWerte(m_faecherListe.get(), 0, [this](int r) {
                                 return m_faecherListe->rowValue(r, 1).toString();
                             }));
    // The course kinds come from a table in memory that may be absent or closed. In that case, or
    // without a "kuerzel" field or any rows, no new pick list is set. Key and label are the same
    // text.
    if (db::MemTable *k = rest::DM_REST ? rest::DM_REST->mtblASDZulKursarten : nullptr; k && k->isActive()) {
        const int krz = k->fieldIndex(QStringLiteral("kuerzel"));
        DataGrid::ValueList kursarten;
        for (int r = 0; krz >= 0 && r < k->recordCount(); ++r)
            kursarten.append({k->rowValue(r, krz).toString(), k->rowValue(r, krz).toString()});
        if (!kursarten.isEmpty())
            grdFaecher->setValueList(QStringLiteral("KursartAllg"), kursarten);
    }
}

// Matches columns and arrow buttons to the current sort order and user rights. It runs after every
// column build and whenever the table object reports a new sorting.
void TFrm_Stundentafel::LookupFelderAnpassen()
{
    TStundentafel *t = tafel();
    db::Query *q = t ? t->Datenquelle() : nullptr;
    if (!q)
        return;
    const int sort = q->fieldIndex(QStringLiteral("Sortierung"));
    if (sort >= 0)
        grdStundentafel->setColumnHidden(sort, !t->IsButtonsEnabled());
    // Moving a row needs both an order that allows it and write access; the Sortierung column
    // above depends on the order alone and so stays visible to read-only users.
    const bool verschieben = t->IsButtonsEnabled() && !NurLesen();
    btnMoveUp->setEnabled(verschieben);
    btnMoveDown->setEnabled(verschieben);
    const TStundentafelLookups l = StundentafelLookups(stdTafelSchulform());
    // The lookup fields exist only in some data sets as far as this loop cares: a name that is not
    // found is passed over.
    for (const auto &[name, zeigen] :
         {std::pair{"JahrgangLookup", l.jahrgang}, std::pair{"SGL_Lookup", l.gliederung},
          std::pair{"FachklasseLookup", l.fachklasse}})
        if (const int c = q->fieldIndex(QLatin1String(name)); c >= 0)
            grdStundentafel->setColumnHidden(c, !zeigen);
}

bool TFrm_Stundentafel::lcbxFachklasseDropDown(DataGrid::ValueList &werte)
{
    // Emptied first, so that each early return below offers nothing instead of choices from
    // another division.
    werte.clear();
    const QString filter = StundentafelFachklassenFilter(tafelWert("SGL").toString());
    if (filter.isEmpty()) {
        stdTafelMeldung(QStringLiteral("Bitte wählen Sie erst eine Gliederung aus"), ui::mtInformation);
        return false;
    }
    // Remembered so that lcbxFachklasseCloseUp can tell a new choice from a list that was closed
    // unchanged.
    m_letzteFachklasse = tafelWert("Fachklasse_ID").toLongLong();
    if (!m_fachklassen || !m_fachklassen->isActive() || !m_fachklassen->setFilter(filter))
        return false;
    m_fachklassen->setFiltered(true);
    for (int r = 0; r < m_fachklassen->recordCount(); ++r)
        werte.append({m_fachklassen->rowValue(r, 0).toString(), fachklasseText(r)});
    // The filter may be on only while the rows are collected. The same query feeds the column's
    // labels and the lookup on closing, and both would miss the classes of other divisions.
    m_fachklassen->setFiltered(false);
    return true;
}

void TFrm_Stundentafel::lcbxFachklasseCloseUp()
{
    TStundentafel *t = tafel();
    db::Query *q = t ? t->Datenquelle() : nullptr;
    const qint64 fk = tafelWert("Fachklasse_ID").toLongLong();
    // Only a different, valid class goes further. Otherwise merely opening and closing the list
    // would overwrite a Bezeichnung typed by the user.
    if (!q || fk <= 0 || fk == m_letzteFachklasse || !m_fachklassen)
        return;
    m_letzteFachklasse = fk;
    const QString bez =
        m_fachklassen->lookup(QStringLiteral("ID"), fk, QStringLiteral("Bezeichnung")).toString();
    // A field can be set only in an editing state, so a row that is merely being browsed is opened
    // for editing first. If that is refused, the Bezeichnung stays as it was.
    if (q->state() == db::DatasetState::Browse && !q->edit())
        return;
    if (db::Field *f = q->findField(QStringLiteral("Bezeichnung")))
        f->setValue(StundentafelBezeichnungAusFachklasse(bez));
}

QString TFrm_Stundentafel::fachklasseText(int r) const
{
    // Shown as key "FKS-AP" and name.
    return m_fachklassen->rowValue(r, 1).toString() + QLatin1Char('-') +
           m_fachklassen->rowValue(r, 2).toString() + QStringLiteral(" – ") +
           m_fachklassen->rowValue(r, 3).toString();
}

// Offers the subjects in the order that suits the current timetable's school form and year. The
// rows themselves are not re-read; only the finished list of pairs is sorted.
DataGrid::ValueList TFrm_Stundentafel::FaecherAngeboten()
{
    const int art = StundentafelFachSortierung(stdTafelSchulform(), hatJahrgang(), sekStufe());
    TSchulFach *fo = FachObjekt();
    // A negative value means no particular order, so the subject object then keeps the one it has.
    if (art >= 0 && fo)
        fo->SortierungNeu(art);
    DataGrid::ValueList werte = stdTafelWerte(
        m_faecherListe.get(), 0, [this](int r) { return m_faecherListe->rowValue(r, 1).toString(); });
    // The order of the subject object: upper-school order (3) or lower-school order (2).
    const int spalte = art == 3 ? 3 : art == 2 ? 2 : -1;
    // Sort kind 3 ranks by column 3 and kind 2 by column 2. With any other kind the list stays in
    // the order of the query, by FachKrz.
    if (spalte >= 0 && m_faecherListe) {
        QHash<QString, int> rang;
        for (int r = 0; r < m_faecherListe->recordCount(); ++r)
            rang.insert(m_faecherListe->rowValue(r, 0).toString(),
                        m_faecherListe->rowValue(r, spalte).toInt());
        // Being stable, the sort keeps subjects of equal rank in FachKrz order: BI, D and E with
        // the ranks 5, 2 and 2 come out as D, E, BI.
        std::stable_sort(werte.begin(), werte.end(), [&rang](const auto &a, const auto &b) {
            return rang.value(a.first) < rang.value(b.first);
        });
    }
    return werte;
}

// Needed after work done directly on the connection, which the subject list does not notice by
// itself.
void TFrm_Stundentafel::faecherNeuLesen()
{
    if (TStdTafel_Fach *f = faecher())
        f->Lese_Alle_Daten();
}

void TFrm_Stundentafel::btnNeuSortierenClick()
{
    const int id = tafelWert("ID").toInt();
    db::Connection *c = verbindung();
    if (!c || id <= 0 || NurLesen())
        return;
    QString fehler;
    if (!StundentafelNeuSortieren(*c, id, StundentafelSortierFeld(stdTafelSchulform(), sekStufe()), fehler))
        stdTafelMeldung(fehler, ui::mtError);
    // Also done after a failure, so that the grid shows what is really stored.
    faecherNeuLesen();
}

void TFrm_Stundentafel::mniFaecherKopierenClick()
{
    const int id = tafelWert("ID").toInt();
    if (id <= 0)
        return;
    // Only the ID is kept, not the subjects. Pasting reads them from the database, so changes
    // saved to the template after copying are included.
    fVorlage_ID = id;
    mniFaecherEinfuegen->setEnabled(true);
    stdTafelMeldung(QStringLiteral("In Vorlage übernommen"), ui::mtInformation);
}

void TFrm_Stundentafel::mniFaecherEinfuegenClick()
{
    TStundentafel *t = tafel();
    db::Connection *c = verbindung();
    const int ziel = tafelWert("ID").toInt();
    // ZustandPruefen stands last because it may save the pending row; it should run only once
    // everything else permits the paste.
    if (!t || !c || ziel <= 0 || fVorlage_ID <= 0 || NurLesen() || !t->ZustandPruefen())
        return;
    if (ziel == fVorlage_ID) {
        stdTafelMeldung(QStringLiteral("Die Stundentafel kann nicht auf sich selbst kopiert werden"),
                        ui::mtError);
        return;
    }
    // No input reaches the grid while the rows are being written, so the current timetable cannot
    // change under the copy.
    grdStundentafel->setEnabled(false);
    const TStundentafelKopie k = StundentafelFaecherEinfuegen(*c, fVorlage_ID, ziel);
    grdStundentafel->setEnabled(true);
    faecherNeuLesen();
    if (!k.ok) {
        stdTafelMeldung(k.fehler, ui::mtError);
        return;
    }
    stdTafelMeldung(QStringLiteral("Fertig"), ui::mtInformation);
}

void TFrm_Stundentafel::StandardStundentafelnAnlegen()
{
    TStundentafel *t = tafel();
    db::Connection *c = verbindung();
    const TSchulForm sf = stdTafelSchulform();
    // The school form is checked again although the button is hidden for other forms, because
    // AktionAusfuehren also leads here by action name.
    if (!t || !c || NurLesen() || (sf != sfG && sf != sfS) || !t->ZustandPruefen())
        return;
    if (ui::MessageDlg(QStringLiteral("Standard-Stundentafeln jetzt anlegen?"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    TStandardStundentafeln std(*c);
    const TStandardStundentafelErgebnis e = std.Anlegen();
    // Only Angelegt reaches the reload below; the other two results report and leave the grid as
    // it is.
    switch (e.art) {
    case TStandardStundentafelErgebnis::AlleVorhanden:
        stdTafelMeldung(QStringLiteral("Es sind schon Stundentafeln für alle Jahrgänge vorhanden"),
                        ui::mtInformation);
        return;
    case TStandardStundentafelErgebnis::Fehler:
        stdTafelMeldung(QStringLiteral("Die Standard-Stundentafeln wurden nicht angelegt:\n") + e.fehler,
                        ui::mtError);
        return;
    case TStandardStundentafelErgebnis::Angelegt:
        break;
    }
    // Read before the timetables, since a model reset during the reload rebuilds the columns from
    // these lists.
    listenLesen();
    t->Lese_Alle_Daten();
    if (t->Datenquelle()->isActive())
        t->Datenquelle()->first();
}

// Exports the subject grid under the same rule as the base class: OnExportOeffnen takes
// precedence, otherwise the settings decide. An empty result means that no file was written and
// nothing is opened.
QString TFrm_Stundentafel::btnFaecherExportClick()
{
    const QString datei =
        ui::ExportDataGridToExcelViewer(grdFaecher, QStringLiteral("0.000"),
                                        QStringLiteral("Stundentafel-Fächer"), false, false, false, false);
    if (!datei.isEmpty()) {
        if (OnExportOeffnen)
            OnExportOeffnen(datei);
        else if (TessilSettings && TessilSettings->FAutoStartExcel)
            ui::ShellOpenFile(datei);
    }
    return datei;
}

void TFrm_Stundentafel::NurSichtbarSetzen(bool)
{
    // Visible and hidden timetables are edited alike.
}

bool TFrm_Stundentafel::AktionAusfuehren(const QString &aktion)
{
    // The one action of this editor is handled here; other names go to the base class, which
    // answers false for those it does not know.
    if (aktion == QLatin1String("Act_Katalog_StdTafel_Standard")) {
        StandardStundentafelnAnlegen();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}

// Saves from the inside out: first the subject row, then the timetable through ZustandPruefen.
// Either one failing keeps the editor open. Without a table object there is nothing to save.
bool TFrm_Stundentafel::FormCloseQuery()
{
    TStundentafel *t = tafel();
    if (!t)
        return true;
    TStdTafel_Fach *f = faecher();
    db::Query *fq = f ? f->Datenquelle() : nullptr;
    if (stdTafelInBearbeitung(fq) && !fq->post()) {
        stdTafelMeldung(fq->lastError(), ui::mtError);
        return false;
    }
    return t->ZustandPruefen();
}

void TFrm_Stundentafel::FormClose()
{
    // Widths are stored first, while the grid still has its columns.
    TStammdatenEditor::FormClose();
    // Hidden while the subject query is still bound, because hiding may post a pending subject
    // row.
    grdStundentafel->hideRowDetailPanel();
    grdFaecher->setDataset(nullptr);
    grdStundentafel->setDataset(nullptr);
    if (TStundentafel *t = tafel()) {
        // The table object can outlive this showing, so the callback, which holds this window, is
        // removed from it.
        t->OnSortingChanged = {};
        t->UNregisterControls();
        // Cleared only if it still points here; another window may have entered its own grid
        // since.
        if (t->MainGrID == grdStundentafel)
            t->MainGrID = nullptr;
        if (t->Datenquelle())
            t->Datenquelle()->close();
    }
    // Has to be last: tafel() reads this pointer, and the release above needs it.
    setListe(nullptr);
}
