/*
 * Builds a two-column tree of student categories with checkable entries and turns the checked
 * entries into a filter condition, table list and hints. RebuildTree() creates the category rows,
 * and FillValues() then reads one data set per category and hands each entry to AddItem(). A
 * user's check passes through the model's dataChanged signal to checkHandler() and on to OnClick;
 * the condition itself changes only when APply() is called. Two flags keep program changes quiet:
 * m_stumm drops the signal before the handler, FDisabledControls makes the handler return. A
 * search text typed in the second column marks matching entries in bold, and Enter checks them.
 * The combo box at the end shows the short hint and toggles a linked panel instead of its own
 * list.
 */
#include "selection/schuelerfilter.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "selection/kategoriebedingung.h"

namespace {

// Item role holding the address of the node's own data; NodeData() reads it back, so callers need
// no cast to the node class.
constexpr int kNodeRolle = Qt::UserRole + 41;

// A row of the tree with its data; the entry rows own their data object.
class TFilterNode : public QStandardItem
{
public:
    // The stored address of daten stays valid for as long as the node lives. DataObject is always
    // replaced by the object owned here, whatever the passed data contained.
    explicit TFilterNode(TFilterNodeData d, std::unique_ptr<TDataObject> obj = {}) : m_obj(std::move(obj))
    {
        daten = std::move(d);
        daten.DataObject = m_obj.get();
        setText(daten.Caption);
        setEditable(false);
        setData(QVariant::fromValue(static_cast<void *>(&daten)), kNodeRolle);
    }

    // Fonts and colour are worked out on each request instead of being stored: a category with a
    // committed search text is underlined and dark red, an entry matching the text being typed is
    // bold. Code that changes those texts must therefore call geaendert(), or the view keeps the
    // old look.
    QVariant data(int role) const override
    {
        if (role == Qt::FontRole || role == Qt::ForegroundRole) {
            const bool kategorie = daten.Level == 0;
            if (kategorie && !daten.Value.isEmpty())
                return role == Qt::FontRole ? QVariant(unterstrichen()) : QVariant(QColor(128, 0, 0));
            if (!kategorie && role == Qt::FontRole && passtZuLiveText())
                return fett();
        }
        // The caption lives in daten alone, so the base class never holds a second copy that could
        // differ.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return daten.Caption;
        return QStandardItem::data(role);
    }

    void setData(const QVariant &value, int role) override
    {
        // New text of the row: its caption.
        if (role == Qt::EditRole || role == Qt::DisplayRole) {
            daten.Caption = value.toString();
            // This signal carries no roles, so the filter's check on CheckStateRole ignores it and
            // a new caption never counts as a click.
            emitDataChanged();
            return;
        }
        QStandardItem::setData(value, role);
    }

    // Asks the view to repaint after daten was changed directly. Like a caption change it names no
    // role and does not reach checkHandler().
    void geaendert() { emitDataChanged(); }

    TFilterNodeData daten;

private:
    static QFont unterstrichen()
    {
        QFont f = QApplication::font();
        f.setUnderline(true);
        return f;
    }
    static QFont fett()
    {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
    }
    bool passtZuLiveText() const;

    // Owner of the entry's data; daten.DataObject is just a view of it. Null for category rows.
    std::unique_ptr<TDataObject> m_obj;
};

// Blanks and commas separate the words of a search text.
QStringList suchWorte(const QString &text)
{
    // Compiled once and reused, since the bold test splits the text again for each entry asked for
    // its font. Example: "fi21, it" gives "FI21" and "IT"; blanks or commas alone give an empty
    // list.
    static const QRegularExpression trenner(QStringLiteral("[ ,]+"));
    return text.toUpper().split(trenner, Qt::SkipEmptyParts);
}

// One word found anywhere in the caption is enough, and case is ignored because both sides are
// upper case. An empty word list matches nothing: "FI21" matches {"FI", "KA"} but not {}.
bool enthaeltWort(const QString &caption, const QStringList &worte)
{
    const QString gross = caption.toUpper();
    for (const QString &w : worte)
        if (gross.contains(w))
            return true;
    return false;
}

bool TFilterNode::passtZuLiveText() const
{
    // The cast holds because entry rows are attached to category nodes, which are of this class
    // too. A node without a parent counts as no match.
    auto *eltern = static_cast<TFilterNode *>(parent());
    if (!eltern || eltern->daten.LiveText.isEmpty())
        return false;
    return enthaeltWort(daten.Caption, suchWorte(eltern->daten.LiveText));
}

bool istGanzzahl(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace

// The second column's editor: the category's search text, committed by Enter.
class TFilterTreeDelegate : public QStyledItemDelegate
{
public:
    TFilterTreeDelegate(TSchuelerFilter *filter, QObject *parent)
        : QStyledItemDelegate(parent), m_filter(filter)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // The old editor is forgotten first, so that a refused edit on an entry row does not leave
        // the filter pointing at it.
        m_filter->setEditor(nullptr);
        QStandardItem *kat = kategorie(index);
        if (!kat)
            return nullptr;
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setText(TSchuelerFilter::NodeData(kat)->Value);
        // textEdited fires for typing only, not for setText(), so filling in the committed text
        // above does not touch the live text. The editor as context ends the connection when it is
        // destroyed.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [f = m_filter, kat](const QString &t) { f->LiveTextSetzen(kat, t); });
        m_filter->setEditor(edit);
        return edit;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // From the middle of the caption column to the right edge of the edited column.
        auto *view = m_filter->Tree();
        QRect r = option.rect;
        const int links = view ? view->visualRect(index.siblingAtColumn(0)).left() : r.left();
        r.setLeft(links + (r.left() - links) / 2 + view->columnWidth(0) / 2);
        editor->setGeometry(r);
    }

    // Left empty on purpose: createEditor() has already put in the category's text. The default
    // would write the second-column item's own text, which is never filled, over what is being
    // typed.
    void setEditorData(QWidget *, const QModelIndex &) const override {}

    // The view ends the edit otherwise (a click elsewhere): committed, without the edited event.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The text goes to the category's data, not into the model's second column. Check states
        // stay as they are; only Enter re-checks the entries.
        if (QStandardItem *kat = kategorie(index))
            m_filter->SuchtextUebernehmen(kat, static_cast<QLineEdit *>(editor)->text(), false);
    }

    // Takes Enter, Escape and plain Up/Down before the base class does; returning true stops its
    // own handling of these keys. Other keys and events go on to it.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            QTreeView *view = m_filter->Tree();
            const QModelIndex index = view->currentIndex();
            QStandardItem *kat = kategorie(index);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (kat)
                    m_filter->SuchtextUebernehmen(kat, edit->text(), true);
                emit closeEditor(edit, NoHint);
                return true;
            case Qt::Key_Escape:
                // Puts the committed text back as the live text, so the bold marks follow it again
                // instead of the abandoned input.
                if (kat)
                    m_filter->LiveTextSetzen(kat, TSchuelerFilter::NodeData(kat)->Value);
                emit closeEditor(edit, RevertModelCache);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (k->modifiers() == Qt::NoModifier) {
                    // Up and Down leave without committing. The row to go to is looked up from
                    // column 0 of the row that was edited; making it current runs
                    // currentChanged(), which opens the next editor if that row is a category.
                    emit closeEditor(edit, RevertModelCache);
                    const QModelIndex ziel = k->key() == Qt::Key_Up
                                                 ? view->indexAbove(index.siblingAtColumn(0))
                                                 : view->indexBelow(index.siblingAtColumn(0));
                    view->setFocus();
                    if (ziel.isValid())
                        view->setCurrentIndex(ziel);
                    return true;
                }
                break;
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QStandardItem *kategorie(const QModelIndex &index) const
    {
        // Only top-level rows are categories. Either column leads to the item in column 0, which
        // carries the data.
        if (!index.isValid() || index.parent().isValid())
            return nullptr;
        auto *model = static_cast<const QStandardItemModel *>(index.model());
        return model->item(index.row(), 0);
    }

    TSchuelerFilter *m_filter;
};

// --- TCategoryInfo

void TCategoryInfo::FillValues()
{
    // A category without a data set keeps its row but gets no entries.
    if (!Node || !DataSet)
        return;
    db::Dataset *ds = DataSet;
    ds->disableControls();
    // Switches the data set's controls on again on each way out, including the early returns when
    // opening fails or a field is absent.
    struct Wieder
    {
        db::Dataset *d;
        ~Wieder() { d->enableControls(); }
    } wieder{ds};
    if (!ds->isActive()) {
        ds->close();
        if (!ds->open())
            return;
    }
    db::Field *id = ds->findField(IDFieldName);
    db::Field *liste = ds->findField(ListFieldName);
    // The trade classes' combined caption is a calculated field of the main window's query.
    if (!liste)
        liste = ds->findField(QStringLiteral("Bezeichnung"));
    db::Field *sichtbar = ds->findField(QStringLiteral("Sichtbar"));
    if (!id || !liste)
        return;
    for (bool ok = ds->first(); ok && !ds->eof(); ok = ds->next()) {
        // The visibility mark counts only if the data set has such a field; then just the rows
        // with "+" become entries.
        if (sichtbar && sichtbar->asString() != QStringLiteral("+"))
            continue;
        auto obj = std::make_unique<TDataObject>();
        obj->DataSet = ds;
        obj->IDFieldName = IDFieldName;
        // Both forms of the key are kept because some categories are queried by number and others
        // by text. A text key "2" gives ID 2 and IDs "2"; a text key "A1" gives ID 0 and IDs "A1".
        obj->IDs = id->asString();
        // The server's catalogues carry their number keys as text ("2"): read as numbers too.
        if (istGanzzahl(id->dataType()))
            obj->ID = id->asInteger();
        else if (bool zahl = false; obj->ID = obj->IDs.trimmed().toInt(&zahl), !zahl)
            obj->ID = 0;
        obj->Value = liste->asString();
        // Ownership passes to AddItem(), which wraps the pointer at once.
        FFilter->AddItem(Node, obj.release());
    }
}

// --- TSchuelerFilter

TSchuelerFilter::TSchuelerFilter(QTreeView *tree, TSchuelerFilterQuellen quellen, QObject *parent)
    : QObject(parent), FTree(tree), m_model(std::make_unique<QStandardItemModel>()),
      m_quellen(std::move(quellen))
{
    m_model->setColumnCount(2);
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("Filter")});
    FTree->setModel(m_model.get());
    // The view does not take ownership of a delegate, so the tree is made its parent.
    FTree->setItemDelegateForColumn(1, new TFilterTreeDelegate(this, FTree));
    FTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The last column must not stretch: column 0 takes the free width and the search column stays
    // a 10 pixel strip.
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTree->header()->resizeSection(1, 10);
    FTree->setHeaderHidden(true);
    connect(m_model.get(), &QStandardItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &, const QList<int> &roles) {
                // Repaints and caption changes come without the check role, and changes made by
                // the program run with m_stumm set; what remains is the user's click on a check
                // box.
                if (m_stumm || !roles.contains(Qt::CheckStateRole))
                    return;
                checkHandler(m_model->itemFromIndex(tl));
            });
    // Must come after setModel(), which creates the selection model. Giving the tree another model
    // later would cut this connection off.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) { currentChanged(i); });
}

TSchuelerFilter::~TSchuelerFilter()
{
    // The model dies with this object, so the tree lets go of it first, unless it already shows
    // another one. FTree is a plain pointer: the tree has to exist still at this point.
    if (FTree && FTree->model() == m_model.get())
        FTree->setModel(nullptr);
}

TFilterNodeData *TSchuelerFilter::NodeData(QStandardItem *item)
{
    // Also gives nullptr for the plain items of the second column, which never got this role. The
    // pointer is valid until the row is removed.
    return item ? static_cast<TFilterNodeData *>(item->data(kNodeRolle).value<void *>()) : nullptr;
}

QStandardItem *TSchuelerFilter::Kategorie(const QString &caption) const
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (QStandardItem *k = m_model->item(r, 0); k && k->text().compare(caption, Qt::CaseInsensitive) == 0)
            return k;
    return nullptr;
}

QStandardItem *TSchuelerFilter::AddCategory(const QString &caption, db::Dataset *ds, const QString &idField,
                                            const QString &listField)
{
    // Adds the row and remembers where its entries come from, but reads nothing; FillValues() does
    // that later. The model owns both items, and the info's Node is a plain pointer that is valid
    // until DeleteNodes().
    TFilterNodeData d;
    d.Caption = caption;
    auto *node = new TFilterNode(d);
    auto *suche = new QStandardItem;
    suche->setEditable(true);
    m_model->appendRow({node, suche});
    auto info = std::make_unique<TCategoryInfo>();
    info->FFilter = this;
    info->Tree = FTree;
    info->Node = node;
    info->DataSet = ds;
    info->IDFieldName = idField;
    info->ListFieldName = listField;
    FCategoryInfoList.push_back(std::move(info));
    return node;
}

QStandardItem *TSchuelerFilter::AddItem(QStandardItem *kategorie, TDataObject *daten)
{
    // Taken into ownership before anything else, so the object is freed even if a later step
    // throws.
    std::unique_ptr<TDataObject> obj(daten);
    TFilterNodeData d;
    d.Caption = obj->Value;
    d.Level = 1;
    auto *node = new TFilterNode(d, std::move(obj));
    node->setCheckable(true);
    // The old value is put back rather than false, so a caller that is already silent stays silent
    // after this call. The same pattern recurs below.
    const bool vorher = m_stumm;
    m_stumm = true;
    node->setCheckState(Qt::Unchecked);
    auto *leer = new QStandardItem;
    leer->setEditable(false);
    kategorie->appendRow({node, leer});
    m_stumm = vorher;
    return node;
}

void TSchuelerFilter::DeleteChildren(QStandardItem *kategorie)
{
    // Removing the rows destroys the nodes and with them their data objects; pointers obtained
    // earlier from checked() or NodeData() must not be used afterwards.
    if (!kategorie)
        return;
    const bool vorher = m_stumm;
    m_stumm = true;
    kategorie->removeRows(0, kategorie->rowCount());
    m_stumm = vorher;
}

void TSchuelerFilter::DeleteNodes()
{
    for (auto &info : FCategoryInfoList)
        DeleteChildren(info->Node);
    const bool vorher = m_stumm;
    m_stumm = true;
    m_model->removeRows(0, m_model->rowCount());
    m_stumm = vorher;
    // These must be null, not merely overwritten by the next RebuildTree(), because some
    // categories are added only under conditions. With null, checked() returns an empty list for
    // an absent category.
    FFilterNodeStatus = FFilterNodeKlasse = FFilterNodeKurs = FFilterNodeJahrG = nullptr;
    FFilterNodeAbteilung = FFilterNodeStandOrt = FFilterNodeSchulGlied = FFilterNodeFachKlasse = nullptr;
    FCategoryInfoList.clear();
}

namespace {

// Opens the data set if needed; an absent one or one that will not open counts as 0 rows.
int zeilenAnzahl(db::Dataset *ds)
{
    if (!ds)
        return 0;
    if (!ds->isActive() && !ds->open())
        return 0;
    return ds->recordCount();
}

} // namespace

void TSchuelerFilter::RebuildTree()
{
    // A tree that is itself hidden is left untouched, old rows included. isHidden() ignores the
    // parents, so a closed panel around the tree does not prevent the rebuild.
    if (FTree->isHidden())
        return;
    DeleteNodes();
    FTree->setUpdatesEnabled(false);
    struct Wieder
    {
        QTreeView *t;
        ~Wieder() { t->setUpdatesEnabled(true); }
    } wieder{FTree};

    const TSchuelerFilterQuellen &q = m_quellen;
    // For these two school forms the trade class and department rows are added whatever their data
    // sets contain.
    const bool bk = q.SchulForm == sfBK || q.SchulForm == sfSB;
    FFilterNodeStatus =
        AddCategory(QStringLiteral("Status"), q.Status, QStringLiteral("schluessel"), QStringLiteral("text"));
    FFilterNodeKlasse =
        AddCategory(QStringLiteral("Klasse"), q.Klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
    FFilterNodeJahrG = AddCategory(QStringLiteral("Jahrgang"), q.Jahrgaenge, QStringLiteral("ID"),
                                   QStringLiteral("InternKrz"));
    FFilterNodeKurs =
        AddCategory(QStringLiteral("Kurs"), q.Kurse, QStringLiteral("ID"), QStringLiteral("AnzeigeText"));
    if (bk)
        FFilterNodeFachKlasse = AddCategory(QStringLiteral("Fachklasse"), q.Fachklassen, QStringLiteral("ID"),
                                            QStringLiteral("FKS_SGL_Bezeichnung"));
    // For other school forms the department data set is only looked at, not opened: it must
    // already be active and have rows.
    if (bk || (q.Abteilungen && q.Abteilungen->isActive() && q.Abteilungen->recordCount() > 0))
        FFilterNodeAbteilung = AddCategory(QStringLiteral("Abteilung"), q.Abteilungen, QStringLiteral("ID"),
                                           QStringLiteral("Bezeichnung"));
    // One site or branch leaves nothing to choose: with 1 row the category is left out, with 2 it
    // appears.
    if (zeilenAnzahl(q.Standorte) > 1)
        FFilterNodeStandOrt = AddCategory(QStringLiteral("Standort"), q.Standorte,
                                          QStringLiteral("AdrMerkmal"), QStringLiteral("Kuerzel"));
    if (zeilenAnzahl(q.Schulgliederungen) > 1)
        FFilterNodeSchulGlied = AddCategory(QStringLiteral("Schulgliederung"), q.Schulgliederungen,
                                            QStringLiteral("SGL"), QStringLiteral("Schulform2"));

    // The restriction has to be in place before the entries are read and is lifted after the loop,
    // so the class entries come from the restricted data set.
    if (q.KlassenFiltern)
        q.KlassenFiltern();
    // Classes created since the start (a term change) must widen too: the lists are read anew.
    if (q.AlleKlassen)
        FillKlassenListe(q.AlleKlassen);
    for (auto &info : FCategoryInfoList)
        info->FillValues();
    if (q.KlassenFilterAufheben)
        q.KlassenFilterAufheben();

    FTree->expand(FFilterNodeStatus->index());
    FTree->collapse(FFilterNodeKlasse->index());
    // Comes last because it works on the status entries, which exist only after the fill.
    SetDefaultStatus();
}

void TSchuelerFilter::Refresh()
{
    // The flag is a plain switch, not a counter: EnableControls() ends the quiet state even if an
    // outer caller had set it too.
    DisableControls();
    RebuildTree();
    EnableControls();
}

void TSchuelerFilter::setCheckedStumm(QStandardItem *item, bool checked)
{
    // The signal still goes out and the view repaints; just the filter's own reaction is held
    // back.
    const bool vorher = m_stumm;
    m_stumm = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_stumm = vorher;
}

void TSchuelerFilter::SetDefaultStatus()
{
    // Sets each status entry, so earlier choices are replaced: ID 2 is checked, ID 6 only with
    // ExterneWieAktive, the rest are unchecked.
    if (!FFilterNodeStatus)
        return;
    for (int r = 0; r < FFilterNodeStatus->rowCount(); ++r) {
        QStandardItem *c = FFilterNodeStatus->child(r, 0);
        const TDataObject *o = NodeData(c)->DataObject;
        setCheckedStumm(c, o->ID == 2 || (o->ID == 6 && m_quellen.ExterneWieAktive));
    }
}

void TSchuelerFilter::Select_Status(int id)
{
    // Adds one status to those already checked, without calling OnClick. An unknown ID changes
    // nothing.
    if (!FFilterNodeStatus)
        return;
    for (int r = 0; r < FFilterNodeStatus->rowCount(); ++r)
        if (QStandardItem *c = FFilterNodeStatus->child(r, 0); NodeData(c)->DataObject->ID == id) {
            setCheckedStumm(c, true);
            return;
        }
}

bool TSchuelerFilter::Is_Status_ID_Selected(int id) const
{
    for (const TDataObject *o : checked(FFilterNodeStatus))
        if (o->ID == id)
            return true;
    return false;
}

QList<TDataObject *> TSchuelerFilter::checked(QStandardItem *kategorie) const
{
    // Results come in row order and still belong to their rows. A null category, meaning one not
    // in the tree, gives an empty list.
    QList<TDataObject *> out;
    if (!kategorie)
        return out;
    for (int r = 0; r < kategorie->rowCount(); ++r)
        if (QStandardItem *c = kategorie->child(r, 0); c->checkState() == Qt::Checked)
            out << NodeData(c)->DataObject;
    return out;
}

// Comma list for the getters: IDs 3 and 7 give "3,7"; quoted, the text keys A and B give
// "'A','B'". Nothing checked gives an empty string.
QString TSchuelerFilter::ids(QStandardItem *kategorie, bool zitiert) const
{
    QStringList l;
    for (const TDataObject *o : checked(kategorie))
        l << (zitiert ? u'\'' + o->IDs + u'\'' : QString::number(o->ID));
    return l.join(u',');
}

QString TSchuelerFilter::values(QStandardItem *kategorie) const
{
    // Always quoted and joined with comma and blank: 'FI21', 'FI22'.
    QStringList l;
    for (const TDataObject *o : checked(kategorie))
        l << u'\'' + o->Value + u'\'';
    return l.join(QStringLiteral(", "));
}

QString TSchuelerFilter::Get_Status_IDs() const
{
    return ids(FFilterNodeStatus, false);
}
QString TSchuelerFilter::Get_Klasse_IDs() const
{
    return ids(FFilterNodeKlasse, false);
}
QString TSchuelerFilter::Get_Jahrgang_IDs() const
{
    return ids(FFilterNodeJahrG, false);
}
QString TSchuelerFilter::Get_Kurs_IDs() const
{
    return ids(FFilterNodeKurs, false);
}
QString TSchuelerFilter::Get_Fachklasse_IDs() const
{
    return ids(FFilterNodeFachKlasse, false);
}
QString TSchuelerFilter::Get_Abteilung_IDs() const
{
    // Department, site and school branch use the quoted text key, the categories above the number.
    // APply() makes the same split, so a change here must be made there too.
    return ids(FFilterNodeAbteilung, true);
}
QString TSchuelerFilter::Get_StandOrt_IDs() const
{
    return ids(FFilterNodeStandOrt, true);
}
QString TSchuelerFilter::Get_SchulGlied_IDs() const
{
    return ids(FFilterNodeSchulGlied, true);
}
QString TSchuelerFilter::Get_Status_Values() const
{
    return values(FFilterNodeStatus);
}
QString TSchuelerFilter::Get_Klasse_Values() const
{
    return values(FFilterNodeKlasse);
}
QString TSchuelerFilter::Get_Jahrgang_Values() const
{
    return values(FFilterNodeJahrG);
}
QString TSchuelerFilter::Get_Kurs_Values() const
{
    return values(FFilterNodeKurs);
}
QString TSchuelerFilter::Get_FachKlasse_Values() const
{
    return values(FFilterNodeFachKlasse);
}
QString TSchuelerFilter::Get_Abteilung_Values() const
{
    return values(FFilterNodeAbteilung);
}
QString TSchuelerFilter::Get_StandOrt_Values() const
{
    return values(FFilterNodeStandOrt);
}
QString TSchuelerFilter::Get_SchulGlied_Values() const
{
    return values(FFilterNodeSchulGlied);
}

int TSchuelerFilter::Get_Fachklasse_ID() const
{
    // With several entries checked the topmost one counts; 0 means none is checked.
    const auto l = checked(FFilterNodeFachKlasse);
    return l.isEmpty() ? 0 : l.first()->ID;
}

int TSchuelerFilter::Get_SchulGlied_ID() const
{
    // The number is the key text read as an integer, so a checked branch whose key is not a number
    // also gives 0.
    const auto l = checked(FFilterNodeSchulGlied);
    return l.isEmpty() ? 0 : l.first()->ID;
}

void TSchuelerFilter::APply()
{
    using selection::TKategorieWahl;
    // Collects the checked entries of each category and has KategorieBedingungBauen() build the
    // results from them. A changed check does not call this by itself; until the next call the
    // getters return the previous condition, tables and hints.
    TKategorieWahl w;
    // Keys and captions are appended together, so the same position in both lists means the same
    // entry. The last argument chooses the text key instead of the number.
    auto sammeln = [this](QStandardItem *kat, QVariantList &ids, QStringList &werte, bool text) {
        for (const TDataObject *o : checked(kat)) {
            ids << (text ? QVariant(o->IDs) : QVariant(o->ID));
            werte << o->Value;
        }
    };
    sammeln(FFilterNodeStatus, w.StatusIDs, w.StatusWerte, false);
    sammeln(FFilterNodeKlasse, w.KlasseIDs, w.KlasseWerte, false);
    sammeln(FFilterNodeJahrG, w.JahrgangIDs, w.JahrgangWerte, false);
    sammeln(FFilterNodeKurs, w.KursIDs, w.KursWerte, false);
    sammeln(FFilterNodeFachKlasse, w.FachklasseIDs, w.FachklasseWerte, false);
    sammeln(FFilterNodeAbteilung, w.AbteilungIDs, w.AbteilungWerte, true);
    sammeln(FFilterNodeStandOrt, w.StandOrtIDs, w.StandOrtWerte, true);
    sammeln(FFilterNodeSchulGlied, w.SchulGliedIDs, w.SchulGliedWerte, true);
    // The full class lists from FillKlassenListe(), not the checked ones; they are as recent as
    // the last call of that method.
    w.KlassenIDs = FKlassenIDs;
    w.Klassen = FKlassen;
    const selection::TKategorieErgebnis e = selection::KategorieBedingungBauen(w);
    FFilterCondition = e.FilterCondition;
    FTablesList = e.TableList;
    FHint = e.Hint;
    FHintShOrt = e.KurzHint;
    // The box holds a single item, the short hint, purely for display. The guarded pointer turns
    // null if the box has been destroyed.
    if (FComboBox) {
        FComboBox->clear();
        FComboBox->addItem(FHintShOrt);
        FComboBox->setCurrentIndex(0);
    }
}

void TSchuelerFilter::Collapse(const QString &caption)
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (QStandardItem *k = m_model->item(r, 0); k->text().compare(caption, Qt::CaseInsensitive) == 0) {
            // Inner rows are collapsed first, then the category. There is no early exit, so each
            // category with this caption is treated.
            for (int c = 0; c < k->rowCount(); ++c)
                FTree->collapse(k->child(c, 0)->index());
            FTree->collapse(k->index());
        }
}

void TSchuelerFilter::FillStatusInCheckList(QListWidget *liste, bool autoCheck)
{
    liste->clear();
    db::Dataset *ds = m_quellen.Status;
    // Reads the status data set itself, so the list can be filled without the tree; autoCheck then
    // copies the checks from the tree's status entries.
    if (!ds || (!ds->isActive() && !ds->open()))
        return;
    ds->disableControls();
    db::Field *k = ds->findField(QStringLiteral("schluessel"));
    db::Field *t = ds->findField(QStringLiteral("text"));
    for (bool ok = ds->first(); k && t && ok && !ds->eof(); ok = ds->next()) {
        auto *item = new QListWidgetItem(t->asString(), liste);
        const int id = k->asString().trimmed().toInt();
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(autoCheck && Is_Status_ID_Selected(id) ? Qt::Checked : Qt::Unchecked);
    }
    // Leaves the data set on its first row instead of at the end, before the controls are switched
    // on again.
    ds->first();
    ds->enableControls();
}

void TSchuelerFilter::FillKlassenListe(db::Dataset *klassen)
{
    FKlassen.clear();
    FKlassenIDs.clear();
    if (!klassen || (!klassen->isActive() && !klassen->open()))
        return;
    // The filter is remembered and taken off so that the lists see the classes it would hide, then
    // set again at the end. RebuildTree() relies on this, as it calls here while its class
    // restriction is active.
    const QString filter = klassen->isFiltered() ? klassen->filter() : QString();
    if (klassen->isFiltered())
        klassen->setFiltered(false);
    db::Field *name = klassen->findField(QStringLiteral("Klasse"));
    db::Field *id = klassen->findField(QStringLiteral("ID"));
    for (bool ok = klassen->first(); name && id && ok && !klassen->eof(); ok = klassen->next()) {
        // Both lists grow together: position i in each is the same class.
        FKlassen << name->asString();
        FKlassenIDs << id->asInteger();
    }
    klassen->first();
    if (!filter.isEmpty()) {
        klassen->setFilter(filter);
        klassen->setFiltered(true);
    }
}

void TSchuelerFilter::KurseFiltern()
{
    // Rebuilds the course entries for the checked grade levels; with none checked the text is
    // empty. Checks on courses are lost, because their rows are deleted and created anew.
    const QString jg = Get_Jahrgang_IDs();
    DeleteChildren(FFilterNodeKurs);
    // On leaving, repainting is switched on and the course restriction is undone, but only after
    // the entries have been read under it.
    struct Wieder
    {
        TSchuelerFilter *f;
        ~Wieder()
        {
            f->FTree->setUpdatesEnabled(true);
            if (f->m_quellen.KurseZuruecksetzen)
                f->m_quellen.KurseZuruecksetzen();
        }
    } wieder{this};
    if (m_quellen.KurseSetzen)
        m_quellen.KurseSetzen(jg);
    FTree->setUpdatesEnabled(false);
    for (auto &info : FCategoryInfoList)
        if (info->Node && info->Node->text().compare(QStringLiteral("Kurs"), Qt::CaseInsensitive) == 0) {
            info->FillValues();
            break;
        }
}

void TSchuelerFilter::checkHandler(QStandardItem *item)
{
    if (FDisabledControls)
        return;
    // At least one status is meant to stay checked: when the user clears the last one, the default
    // returns before anyone is told of the change.
    if (checked(FFilterNodeStatus).isEmpty()) {
        DisableControls();
        SetDefaultStatus();
        EnableControls();
    }
    // The item may be null, as when Reset() calls. The course names are passed on before OnClick,
    // so its handler already finds them up to date.
    if (item && item->parent() && item->parent() == FFilterNodeKurs && m_quellen.SchuelerListeMerken)
        m_quellen.SchuelerListeMerken(Get_Kurs_Values());
    if (OnClick)
        OnClick(FTree);
}

void TSchuelerFilter::Reset()
{
    // Clears search texts and checks while the handler is off, then reports once at the end. That
    // last call must follow EnableControls(), or it would return without reaching OnClick.
    DisableControls();
    for (auto &info : FCategoryInfoList) {
        if (!info->Node)
            continue;
        TFilterNodeData *d = NodeData(info->Node);
        d->Value.clear();
        d->LiveText.clear();
        static_cast<TFilterNode *>(info->Node)->geaendert();
        for (int r = 0; r < info->Node->rowCount(); ++r)
            setCheckedStumm(info->Node->child(r, 0), false);
    }
    SetDefaultStatus();
    if (FEditor)
        FEditor->clear();
    EnableControls();
    // Entry fonts depend on the category's live text, and no signal was sent for entries whose
    // check did not change, so the whole view is repainted.
    FTree->viewport()->update();
    checkHandler(nullptr);
}

void TSchuelerFilter::LiveTextSetzen(QStandardItem *kategorie, const QString &text)
{
    TFilterNodeData *d = NodeData(kategorie);
    if (!d)
        return;
    // Only the category's text changes here, but the bold look belongs to its entries, so each of
    // them is told to repaint. Check states are not touched.
    d->LiveText = text;
    for (int r = 0; r < kategorie->rowCount(); ++r)
        static_cast<TFilterNode *>(kategorie->child(r, 0))->geaendert();
}

void TSchuelerFilter::SuchtextUebernehmen(QStandardItem *kategorie, const QString &text, bool editedEvent)
{
    TFilterNodeData *d = NodeData(kategorie);
    if (!d)
        return;
    LiveTextSetzen(kategorie, text);
    // An unchanged text ends here, so pressing Enter again on the same text keeps checks the user
    // has since altered by hand.
    if (text == d->Value)
        return;
    d->Value = text;
    d->Changed = true;
    static_cast<TFilterNode *>(kategorie)->geaendert();
    if (editedEvent)
        edited(kategorie);
}

void TSchuelerFilter::edited(QStandardItem *kategorie)
{
    // The search replaces the checks instead of adding to them: "fi, it" checks FI21 and IT1 and
    // unchecks KA3, and an empty text unchecks all entries. If that empties the status category,
    // checkHandler() restores its default.
    const QStringList worte = suchWorte(NodeData(kategorie)->Value);
    FTree->setUpdatesEnabled(false);
    for (int r = 0; r < kategorie->rowCount(); ++r) {
        QStandardItem *c = kategorie->child(r, 0);
        setCheckedStumm(c, enthaeltWort(NodeData(c)->Caption, worte));
    }
    FTree->setUpdatesEnabled(true);
    // One report for the whole category instead of one per row.
    checkHandler(kategorie);
}

void TSchuelerFilter::currentChanged(const QModelIndex &index)
{
    // A category row made current opens its search text.
    if (!index.isValid() || index.parent().isValid() || !FTree->isVisible())
        return;
    // The editor belongs to column 1, so column 0 is only passed through; the nested call has done
    // the work by the time this one returns.
    if (index.column() == 0) {
        FTree->setCurrentIndex(index.siblingAtColumn(1)); // comes back here for column 1
        return;
    }
    // An editor that is still open is kept rather than starting a second edit.
    if (!FEditor || !FEditor->isVisible())
        FTree->edit(index);
}

// --- TComboBoxDis

TComboBoxDis::TComboBoxDis(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void TComboBoxDis::CopyProperties(QWidget *other)
{
    if (!other)
        return;
    QWidget *eltern = other->parentWidget();
    // Changing the parent hides a widget and can move it, so geometry follows this call and
    // visibility is set at the very end.
    setParent(eltern);
    setGeometry(other->geometry());
    setSizePolicy(other->sizePolicy());
    setMinimumSize(other->minimumSize());
    setMaximumSize(other->maximumSize());
    setFocusPolicy(other->focusPolicy());
    if (auto *box = qobject_cast<QComboBox *>(other))
        setStyleSheet(box->styleSheet());
    // replaceWidget() hands back the old control's layout item, which the caller must delete. The
    // control itself stays alive.
    if (eltern && eltern->layout())
        delete eltern->layout()->replaceWidget(other, this);
    QWidget::setTabOrder(other, this);
    FForm = other->window();
    // Copies the control's own hidden flag, which is meaningful even while the window is not yet
    // shown.
    setVisible(!other->isHidden());
}

void TComboBoxDis::setLinkedTree(QWidget *tree)
{
    FTree = tree;
    // Starts closed, so that the first DropDown() opens the panel.
    if (tree)
        tree->hide();
}

bool TComboBoxDis::DroppedDown() const
{
    // True only if the panel is really on screen, parents included, whereas DropDown() goes by the
    // panel's own hidden flag.
    return FTree && FTree->isVisible();
}

void TComboBoxDis::DropDown()
{
    if (!FTree)
        return;
    // closeUp is sent only when this toggle closes the panel, not when other code hides it.
    const bool offen = !FTree->isHidden();
    FTree->setVisible(!offen);
    if (offen) {
        emit closeUp();
        return;
    }
    // Just below the box, shifted by DeltaX, in the panel's parent's coordinates.
    QWidget *bezug = FTree->parentWidget();
    // Goes by way of the window, since box and panel may have different parents; both must be in
    // the same window. Example: the box's lower left corner at (10, 44) and the parent at (0, 30)
    // in the window give (10, 14); FDeltaX 5 makes it (15, 14). FDeltaY counts twice.
    const QPoint unten = bezug ? mapTo(bezug->window(), QPoint(0, height())) : QPoint(0, height());
    const QPoint ziel = bezug ? bezug->mapFrom(bezug->window(), unten) + QPoint(FDeltaX, 2 * FDeltaY) : unten;
    FTree->move(ziel);
    // A panel at least as wide as the box keeps its size; a narrower one gets the box's width and
    // a height of 500.
    if (FTree->width() < width())
        FTree->resize(width(), 500);
    FTree->raise();
}

void TComboBoxDis::showPopup()
{
    // The base class is not called, so the box's own list does not open when Qt asks for the
    // popup.
    DropDown();
}

void TComboBoxDis::mousePressEvent(QMouseEvent *event)
{
    // The base class is left out because it would call showPopup() as well, and the second toggle
    // would close the panel again.
    if (event->button() == Qt::LeftButton)
        DropDown();
    event->accept();
}

void TComboBoxDis::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second of two quick presses as a double click; toggling here too makes it
    // count like any other press.
    if (event->button() == Qt::LeftButton)
        DropDown();
    event->accept();
}
