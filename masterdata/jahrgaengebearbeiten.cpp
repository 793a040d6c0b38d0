/*
 * Lets the user edit the school's year groups in one grid, in a display order set by a column
 * table, with drop-down lists, move buttons and a check on the follow-up year. The rows belong to
 * the TJahrgang list handed to the editor; a separate query holds the visible years offered as
 * follow-up. FormShow reads the rows, adds two calculated code columns, filters the shared
 * statistics catalogue and builds the columns, which are built again after each model reset.
 * FormClose lifts that catalogue filter and lets go of the list, so the two belong together. The
 * free functions near the top hold rules that need no form.
 */
#include "masterdata/jahrgaengebearbeiten.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "ui/datagrid.h"

namespace {

// The grid's columns in their order: field, title, read-only.
struct JgSpalte
{
    // Looked up in the data set by name when the columns are built; an entry the data set lacks is
    // skipped and leaves no gap.
    const char *feld;
    const char *titel;
    bool nurLesen;
};
// The codes beside the chosen texts are columns of their own, read-only.
constexpr const char *kAsdKrz = "ASDJahrgangKrz";
constexpr const char *kSglKrz = "SGLKrz";
// The order here is the display order. Fields not named here are hidden, so a new table column
// stays out of sight until it gets an entry.
const JgSpalte kJgSpalten[] = {
    {kAsdKrz, "Statistik-\nkürzel", true},
    {"ASDJahrgang", "Statistikbezeichnung", false},
    {"InternKrz", "Schulinternes\nKürzel", false},
    {"SGL", "Gliederung (Klartext)", false},
    {kSglKrz, "Gliederung (Kürzel)", true},
    {"Spaltentitel", "Kurzbez.", false},
    {"SekStufe", "Sek.-Stufe", false},
    {"Restabschnitte", "Rest-\nabschnitte", false},
    {"Folgejahrgang_ID", "Folge-\njahrgang", false},
    {"IstChronologisch", "Chronolog.", false},
    {"Sichtbar", "Sichtbar", false},
    {"Sortierung", "Sortierung", false},
};

TSchulForm jgSchulform()
{
    // Without a school object sfG applies, so the level list holds just "Pr" and the column
    // IstChronologisch is hidden.
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

} // namespace

// ---------------------------------------------------------------- rules

QStringList JahrgangSekStufen(TSchulForm sf, int anzJgsJahr)
{
    // Tested before the school form, so two sections a year decide alone: sfG with 2 gets the
    // seven half-year levels, sfG with 1 gets just "Pr".
    if (anzJgsJahr == 2)
        return {QStringLiteral("SI"),     QStringLiteral("SII-1a"), QStringLiteral("SII-1b"),
                QStringLiteral("SII-2a"), QStringLiteral("SII-2b"), QStringLiteral("SII-3a"),
                QStringLiteral("SII-3b")};
    if (sf == sfBK || sf == sfSB)
        return {QStringLiteral("SII-BK"), QStringLiteral("SII-1"), QStringLiteral("SII-2"),
                QStringLiteral("SII-3"), QStringLiteral("SII-4")};
    if (sf == sfG)
        return {QStringLiteral("Pr")};
    // Reached by the school forms not named above, with any section count other than 2.
    return {QStringLiteral("Pr"), QStringLiteral("SI"), QStringLiteral("SII-1"), QStringLiteral("SII-2"),
            QStringLiteral("SII-3")};
}

bool JahrgangChronologischZeigen(TSchulForm sf)
{
    return sf == sfS;
}

// The condition leaves out the row's own year: 7 gives "ID<>7". An ID of 0 or below gives an empty
// text, which the drop-down takes as no filter.
QString FolgejahrgangFilter(qint64 eigeneId)
{
    return eigeneId > 0 ? QStringLiteral("ID<>%1").arg(eigeneId) : QString();
}

// Returns the message, or an empty text when the pair is allowed: 5 and 5 is refused, 5 and 6
// passes. 0 and 0 passes too, because a row without an ID and without a follow-up yields two
// zeros.
QString FolgejahrgangPruefen(qint64 eigeneId, qint64 folgeId)
{
    if (eigeneId > 0 && eigeneId == folgeId)
        return QStringLiteral(
            "Ein Jahrgang kann nicht sein eigener Folgejahrgang sein (Spalte \"Folgejahrgang\").");
    return {};
}

// ---------------------------------------------------------------- form

TFrm_JahrgaengeBearbeiten::TFrm_JahrgaengeBearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_JahrgaengeBearbeiten"), parent)
{
    setWindowTitle(QStringLiteral("Jahrgänge bearbeiten"));
    auto *lay = new QHBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *pfeile = new QVBoxLayout;
    // Each button gets layMain as its parent at once, since the column layout joins the main
    // layout only further down.
    const auto knopf = [&](const char *name, const QString &text, const QString &tipp) {
        auto *b = new QPushButton(text, layMain);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tipp);
        b->setFixedWidth(34);
        pfeile->addWidget(b);
        return b;
    };
    btnMoveUp10 = knopf("btnMoveUp10", QStringLiteral("⇈"), QStringLiteral("Um 10 Zeilen nach oben"));
    btnMoveUp = knopf("btnMoveUp", QStringLiteral("↑"), QStringLiteral("Eine Zeile nach oben"));
    btnMoveDown = knopf("btnMoveDown", QStringLiteral("↓"), QStringLiteral("Eine Zeile nach unten"));
    btnMoveDown10 = knopf("btnMoveDown10", QStringLiteral("⇊"), QStringLiteral("Um 10 Zeilen nach unten"));
    pfeile->addStretch(1);
    btnPrint = new QPushButton(QStringLiteral("Excel-Export"), layMain);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // In no layout and hidden; the export is reached through the action handled in
    // AktionAusfuehren.
    btnPrint->hide();
    grdJG = new DataGrid(layMain);
    grdJG->setObjectName(QStringLiteral("grdJG"));
    grdJG->setToggleOnClick(true);
    grdJG->setRecordCountVisible(true);
    grdJG->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &option) {
        grdJGGetCellParams(row, column, option);
    };
    // Other columns return with their values untouched. For the follow-up column the filter has to
    // be set first, because the offered values are read from the query as it is filtered at that
    // moment.
    grdJG->OnOpenDropDown = [this](int, int column, DataGrid::ValueList &werte) {
        db::Field *f = grdJG->fieldForColumn(column);
        if (!f || f->fieldName().compare(QLatin1String("Folgejahrgang_ID"), Qt::CaseInsensitive) != 0)
            return;
        grdJGColumns7OpenDropDownForm();
        werte = FolgejahrgaengeAngeboten();
    };
    // Runs for whichever column closes; it only lifts the filter on the follow-up query, so no
    // column test is needed.
    grdJG->OnCloseDropDown = [this](int) { grdJGColumns7CloseDropDownForm(); };
    lay->addLayout(pfeile);
    lay->addWidget(grdJG, 1);
    setHauptGrid(grdJG);
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });
    connect(btnMoveUp10, &QPushButton::clicked, this, [this] { btnMoveUp10Click(); });
    connect(btnMoveDown10, &QPushButton::clicked, this, [this] { btnMoveDown10Click(); });
}

TFrm_JahrgaengeBearbeiten::~TFrm_JahrgaengeBearbeiten()
{
    // Covers a form destroyed without FormClose: the catalogue table is not owned here and would
    // otherwise keep this form's filter.
    if (m_gezeigt)
        erlaubteJahrgaengeFiltern(false);
}

TJahrgang *TFrm_JahrgaengeBearbeiten::jahrgang() const
{
    // Null when no list is set or it is of another type, so callers test the result before use.
    return dynamic_cast<TJahrgang *>(Liste());
}

void TFrm_JahrgaengeBearbeiten::FormShow()
{
    TJahrgang *jg = jahrgang();
    if (!jg)
        return;
    db::Query *q = jg->Datenquelle();
    jg->MainGrID = grdJG;
    jg->setSortierArt(0);
    // Both code columns repeat the stored value of their neighbour, which itself shows plain text
    // through its value list. The handler captures nothing of the form, so it can stay on the
    // query after closing.
    q->onCalcFields = [](db::Dataset &d) {
        d.setCalcValue(d.fieldIndex(QLatin1String(kAsdKrz)),
                       d.calcRowValue(d.fieldIndex(QStringLiteral("ASDJahrgang"))));
        d.setCalcValue(d.fieldIndex(QLatin1String(kSglKrz)),
                       d.calcRowValue(d.fieldIndex(QStringLiteral("SGL"))));
    };
    // With the callback unset, only visible years are read.
    NurSichtbarSetzen(NurSichtbareEintraege ? NurSichtbareEintraege() : true);
    // A module query keeps the table's columns beside fields added to it.
    if (dynamic_cast<TDMQuery *>(q) &&
        (!q->findField(QLatin1String(kAsdKrz)) || !q->findField(QLatin1String(kSglKrz)))) {
        // The table's own fields first: calculated ones join them.
        if (!q->isActive() && !q->open())
            Fehler(q->lastError());
        q->close();
        // Each name is tested again, so a query that already has one of the two fields gets just
        // the missing one.
        for (const char *name : {kAsdKrz, kSglKrz})
            if (!q->findField(QLatin1String(name)))
                q->addField(QLatin1String(name), db::FieldType::String, 10, db::FieldKind::Calculated);
        if (!q->open())
            Fehler(q->lastError());
    }
    q->recalculate();
    grdJG->setDataset(q);
    // Every re-read makes new fields: titles, flags and lists again.
    connect(grdJG->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    // A query of its own, so filtering the follow-up choices never touches the rows in the grid.
    // It is kept for a later show and merely read again.
    if (!m_folge)
        m_folge = std::make_unique<db::Query>(q->connection());
    folgeListeLesen();
    // Must come before the columns are built, because the list of statistics codes is taken from
    // the filtered catalogue.
    erlaubteJahrgaengeFiltern(true);
    m_gezeigt = true;
    // The first build is called by hand, since the reset signal was connected only after the data
    // set was assigned.
    spaltenAufbauen();
    grdJG->setReadOnly(NurLesen());
    TStammdatenEditor::FormShow();
    if (q->isActive())
        q->first();
}

void TFrm_JahrgaengeBearbeiten::spaltenAufbauen()
{
    db::Dataset *q = grdJG->dataset();
    if (!q)
        return;
    const TSchulForm sf = jgSchulform();
    const int anzJgs = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    QHeaderView *h = grdJG->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const JgSpalte &s : kJgSpalten) {
        const QString name = QLatin1String(s.feld);
        const int spalte = q->fieldIndex(name);
        if (spalte < 0)
            continue;
        // Left out of the shown set, the column is hidden by the loop below.
        if (name == QLatin1String("IstChronologisch") && !JahrgangChronologischZeigen(sf))
            continue;
        grdJG->setColumnTitle(name, QString::fromUtf8(s.titel));
        q->field(spalte)->setReadOnly(s.nurLesen);
        gezeigt.insert(spalte);
        // Targets rise from 0, so columns already placed keep their position. Only fields that are
        // found use up a target: if the first is missing, the second goes to 0.
        h->moveSection(h->visualIndex(spalte), ziel++);
    }
    for (int c = 0; c < q->fieldCount(); ++c)
        grdJG->setColumnHidden(c, !gezeigt.contains(c));
    grdJG->setCheckBoxColumn(QStringLiteral("Sichtbar"));
    grdJG->setCheckBoxColumn(QStringLiteral("IstChronologisch"));

    DataGrid::ValueList stufen;
    for (const QString &s : JahrgangSekStufen(sf, anzJgs))
        stufen.append({s, s});
    grdJG->setValueList(QStringLiteral("SekStufe"), stufen);

    // The permitted statistics codes of the school form (the catalogue filtered at show).
    DataGrid::ValueList asd;
    if (db::MemTable *zul = rest::DM_REST ? rest::DM_REST->mtblASDZulJahrgaenge : nullptr) {
        const int krz = zul->fieldIndex(QStringLiteral("kuerzel"));
        const int text = zul->fieldIndex(QStringLiteral("text"));
        for (int r = 0; krz >= 0 && text >= 0 && r < zul->recordCount(); ++r)
            asd.append({zul->rowValue(r, krz).toString(), zul->rowValue(r, text).toString()});
    }
    // An empty catalogue leaves the column's present value list alone instead of clearing it.
    if (!asd.isEmpty())
        grdJG->setValueList(QStringLiteral("ASDJahrgang"), asd);

    DataGrid::ValueList sgl;
    if (SchulgliederungObj && SchulgliederungObj->Datenquelle() &&
        SchulgliederungObj->Datenquelle()->isActive()) {
        db::Query *g = SchulgliederungObj->Datenquelle();
        const int k = g->fieldIndex(QStringLiteral("SGL"));
        // The branch's plain text: its name where the list has one, else its official name.
        int b = g->fieldIndex(QStringLiteral("Bezeichnung"));
        if (b < 0)
            b = g->fieldIndex(QStringLiteral("Schulform"));
        for (int r = 0; k >= 0 && r < g->recordCount(); ++r) {
            const QString key = g->rowValue(r, k).toString();
            const QString text = b >= 0 ? g->rowValue(r, b).toString() : QString();
            // A branch without plain text appears under its code rather than as a blank line.
            sgl.append({key, text.isEmpty() ? key : text});
        }
    }
    if (!sgl.isEmpty())
        grdJG->setValueList(QStringLiteral("SGL"), sgl);
    folgeWerteSetzen();
}

void TFrm_JahrgaengeBearbeiten::folgeListeLesen()
{
    if (!m_folge)
        return;
    m_folge->close();
    // Only years marked "+" are read, so a stored follow-up that has been hidden has no entry in
    // the value list.
    m_folge->setSql(QStringLiteral("select ID, InternKrz, Sortierung, SGL from EigeneSchule_Jahrgaenge where "
                                   "Sichtbar='+' order by Sortierung"));
    if (!m_folge->open())
        Fehler(m_folge->lastError());
}

// Gives pairs of ID text and label from the rows the query currently lets through, so the same
// method serves the full list and the narrowed one.
QList<QPair<QString, QString>> TFrm_JahrgaengeBearbeiten::FolgejahrgaengeAngeboten() const
{
    QList<QPair<QString, QString>> werte;
    if (!m_folge || !m_folge->isActive())
        return werte;
    const int id = m_folge->fieldIndex(QStringLiteral("ID"));
    const int krz = m_folge->fieldIndex(QStringLiteral("InternKrz"));
    const int sgl = m_folge->fieldIndex(QStringLiteral("SGL"));
    for (int r = 0; r < m_folge->recordCount(); ++r) {
        const QString g = m_folge->rowValue(r, sgl).toString();
        // The label carries the branch if there is one: "05" with branch "R" becomes "05 (R)",
        // without a branch it stays "05".
        werte.append({m_folge->rowValue(r, id).toString(),
                      g.isEmpty() ? m_folge->rowValue(r, krz).toString()
                                  : QStringLiteral("%1 (%2)").arg(m_folge->rowValue(r, krz).toString(), g)});
    }
    return werte;
}

void TFrm_JahrgaengeBearbeiten::folgeWerteSetzen()
{
    // The whole list shows every row's follow-up; the drop-down narrows it per row.
    grdJGColumns7CloseDropDownForm();
    grdJG->setValueList(QStringLiteral("Folgejahrgang_ID"), FolgejahrgaengeAngeboten());
}

void TFrm_JahrgaengeBearbeiten::grdJGColumns7OpenDropDownForm()
{
    db::Dataset *q = grdJG->dataset();
    if (!m_folge || !m_folge->isActive() || !q)
        return;
    db::Field *id = q->findField(QStringLiteral("ID"));
    // A row being inserted, or one without an ID, cannot be its own follow-up yet, so it is
    // offered the whole list.
    const bool neu = q->state() == db::DatasetState::Insert || !id || id->isNull();
    const QString filter = neu ? QString() : FolgejahrgangFilter(id->value().toLongLong());
    if (filter.isEmpty()) {
        m_folge->setFiltered(false);
        return;
    }
    m_folge->setFilter(filter);
    m_folge->setFiltered(true);
}

void TFrm_JahrgaengeBearbeiten::grdJGColumns7CloseDropDownForm()
{
    if (m_folge && m_folge->isActive())
        m_folge->setFiltered(false);
}

void TFrm_JahrgaengeBearbeiten::grdJGGetCellParams(int row, int, QStyleOptionViewItem &option)
{
    db::Dataset *q = grdJG->dataset();
    const int sichtbar = q ? q->fieldIndex(QStringLiteral("Sichtbar")) : -1;
    // Only an exact "-" is shaded; a null or empty value keeps the normal background. The factor
    // 108 darkens slightly: a brightness of 240 becomes about 222.
    if (sichtbar >= 0 && q->rowValue(row, sichtbar).toString() == QLatin1String("-"))
        option.backgroundBrush = grdJG->horizontalHeader()->palette().color(QPalette::Window).darker(108);
}

void TFrm_JahrgaengeBearbeiten::erlaubteJahrgaengeFiltern(bool an)
{
    // This table is shared through the REST module, so the filter set here is seen by its other
    // users until it is switched off again.
    db::MemTable *zul = rest::DM_REST ? rest::DM_REST->mtblASDZulJahrgaenge : nullptr;
    if (!zul || !zul->isActive())
        return;
    // Switching off, a missing school object and a catalogue without the school form field end the
    // same way, with the whole catalogue showing.
    if (!an || !EigeneSchuleObj || !zul->findField(QStringLiteral("schulform"))) {
        zul->setFiltered(false);
        return;
    }
    // A filter the table cannot apply is dropped.
    if (zul->setFilter(QStringLiteral("schulform=") +
                       db::FilterExpression::quote(EigeneSchuleObj->SchulformKrz().trimmed())))
        zul->setFiltered(true);
    else
        zul->setFiltered(false);
}

void TFrm_JahrgaengeBearbeiten::Verschieben(TJahrgangVerschieben wohin)
{
    TJahrgang *jg = jahrgang();
    // Nothing moves in a read-only form, or while the list's own state check returns false.
    if (!jg || NurLesen() || !jg->ZustandPruefen())
        return;
    switch (wohin) {
    case TJahrgangVerschieben::Hoch1:
        jg->EinsRunter();
        break;
    case TJahrgangVerschieben::Runter1:
        jg->EinsHoch();
        break;
    case TJahrgangVerschieben::Hoch10:
        jg->Runter(10, QStringLiteral("Sortierung"));
        break;
    case TJahrgangVerschieben::Runter10:
        jg->Hoch(10, QStringLiteral("Sortierung"));
        break;
    }
    grdJG->clearSelection();
    // The follow-up choices are ordered by Sortierung, so they are read again after a move and
    // then handed to the grid.
    folgeListeLesen();
    folgeWerteSetzen();
}

bool TFrm_JahrgaengeBearbeiten::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    // The base class decides first; its refusal stands whatever the check below would say.
    if (!TStammdatenEditor::NavigatorBeforeAction(aktion))
        return false;
    if (aktion != TEditorNavAktion::Uebernehmen)
        return true;
    db::Dataset *q = grdJG->dataset();
    db::Field *id = q ? q->findField(QStringLiteral("ID")) : nullptr;
    db::Field *folge = q ? q->findField(QStringLiteral("Folgejahrgang_ID")) : nullptr;
    // Without both fields there is nothing to compare, so the store goes ahead.
    if (!id || !folge)
        return true;
    // A null ID or follow-up converts to 0, which lets a new row or one without a follow-up pass.
    const QString fehler = FolgejahrgangPruefen(id->value().toLongLong(), folge->value().toLongLong());
    if (fehler.isEmpty())
        return true;
    // The row stays in edit with what was typed.
    Fehler(fehler);
    return false;
}

bool TFrm_JahrgaengeBearbeiten::FormCloseQuery()
{
    // Only a row being typed is checked before it is stored: a read-only catalogue refuses every
    // store and would never close.
    const db::Dataset *q = grdJG->dataset();
    if (q && q->isActive() && q->state() != db::DatasetState::Browse &&
        !NavigatorBeforeAction(TEditorNavAktion::Uebernehmen))
        return false;
    return TStammdatenEditor::FormCloseQuery();
}

void TFrm_JahrgaengeBearbeiten::FormClose()
{
    erlaubteJahrgaengeFiltern(false);
    // Tells the destructor that the catalogue filter is already gone.
    m_gezeigt = false;
    TStammdatenEditor::FormClose();
    if (TJahrgang *jg = jahrgang()) {
        // The list is left with visible years only, even if hidden ones were shown here.
        jg->Lese_Sichtbare_Daten();
        // Cleared only while it still names this grid, so a grid set by someone else in the
        // meantime is kept.
        if (jg->MainGrID == grdJG)
            jg->MainGrID = nullptr;
    }
    grdJG->setDataset(nullptr);
    // Has to stay last, because jahrgang() above gets its object from this list.
    setListe(nullptr);
}

bool TFrm_JahrgaengeBearbeiten::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_Katalog_ExcelExport")) {
        btnPrintClick();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}

void TFrm_JahrgaengeBearbeiten::NurSichtbarSetzen(bool nurSichtbare)
{
    TJahrgang *jg = jahrgang();
    if (!jg)
        return;
    // While the state check returns false the rows are not read again, and the earlier selection
    // stays.
    if (!jg->ZustandPruefen())
        return;
    if (nurSichtbare)
        jg->Lese_Sichtbare_Daten();
    else
        jg->Lese_Alle_Daten();
    // With the query's filter off, the read just made alone decides which rows appear.
    if (db::Query *q = jg->Datenquelle())
        q->setFiltered(false);
}
