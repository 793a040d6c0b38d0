/*
 * Reads a catalogue table in a chosen order, fills in defaults before a row is stored, and lets
 * the user reorder, renumber and search the rows. A read builds its SELECT from the sort choice,
 * the visibility column and the extra condition; once the query is open, the field definitions are
 * applied to its columns. Moving a row shifts sort numbers between neighbours, then refreshes the
 * query and finds the row again by its ID. The sort choice is kept in the registry under the table
 * name and also decides whether the move buttons are enabled. Dialogs and editors run through the
 * catalogue host, which may be absent.
 */
#include "core/tableobjects/basisobjekt.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QObject>
#include <QVariant>
#include <exception>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/providertype.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/cataloghost.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "core/util/schoolfunctions.h"

using db::Field;

namespace {

// Trace of the catalogue reads, off unless "tessil.tableobjects.debug=true" is in QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcTableObjects, "tessil.tableobjects", QtInfoMsg)

const QString kID = QStringLiteral("ID");
const QString kSortierung = QStringLiteral("Sortierung");
const QString kSichtbar = QStringLiteral("Sichtbar");
const QString kGUID = QStringLiteral("GU_ID");
// Upper limit when renumbering, and also the number given to a row stored without one, which puts
// it at the end of the numbered order.
constexpr int kMaxSortierung = 32000;
// Limits how many rows Verschieben2() passes in one placement, as each of them is edited and
// posted singly.
constexpr int kMaxPlacedRows = 101;

// Written in lower case because object names are lowered before they are compared with these.
const char *const kMoveUp = "btnmoveup";
const char *const kMoveDown = "btnmovedown";
const char *const kMoveUp10 = "btnmoveup10";
const char *const kMoveDown10 = "btnmovedown10";

// Not owned. The destructor resets it, so ActiveCatalogObject() doesn't hand out a destroyed
// object.
TBasisObjekt *g_activeCatalog = nullptr;

bool isEmptyText(const Field *f)
{
    return f->isNull() || f->value().toString().isEmpty();
}

struct SortRow
{
    // A copy of one row's ID and of its value in the column being ordered, taken before any write,
    // so that the old numbers stay at hand while new ones are stored.
    qint64 id;
    qint64 number;
};

// The rows of the query in its current order, read without scrolling (no scroll events fire).
QList<SortRow> collectRows(db::Dataset &q, Field *number, int &current)
{
    QList<SortRow> rows;
    // Stays -1 when a column is missing or there are no rows; callers take that as "no current
    // row".
    current = -1;
    Field *id = q.findField(kID);
    if (!id || !number || q.isEmpty())
        return rows;
    const int n = q.recordCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        rows.append({q.rowValue(r, id->index()).toLongLong(), q.rowValue(r, number->index()).toLongLong()});
    current = q.currentRow();
    return rows;
}

} // namespace

// Receives the clicks of the move buttons of a form (the buttons live in the user interface).
class TBasisObjekt::ButtonRelay : public QObject
{
    Q_OBJECT
public:
    // Q_OBJECT inside a .cpp file needs the include of basisobjekt.moc at its end; without it the
    // slot has no meta-object code.
    explicit ButtonRelay(TBasisObjekt *owner) : m_owner(owner) {}
    // Kept so that the links to one panel can be cut while the relay itself lives on for the next
    // panel.
    QList<QMetaObject::Connection> connections;

public slots:
    void clicked()
    {
        if (QObject *s = sender())
            m_owner->moveButtonClicked(s->objectName().toLower());
    }

private:
    TBasisObjekt *m_owner;
};

TBasisObjekt::TBasisObjekt(db::Query *query) : TGrundObjekt(query)
{
    bindEvent(&db::Dataset::onNewRecord, &TBasisObjekt::DoNewRecord);
}

TBasisObjekt::~TBasisObjekt()
{
    // Pending edits are posted first, while the object is still whole. Virtual calls made here
    // reach this class's versions, not overrides in a derived class, whose part is already gone.
    postPendingOwnChanges();
    SortierArtSpeichern();
    if (m_relay) {
        for (const auto &c : std::as_const(m_relay->connections))
            QObject::disconnect(c);
    }
    if (g_activeCatalog == this)
        g_activeCatalog = nullptr;
}

TBasisObjekt *TBasisObjekt::ActiveCatalogObject()
{
    return g_activeCatalog;
}

// ---------------------------------------------------------------- sort choice

void TBasisObjekt::setTabellenname(const QString &name)
{
    TGrundObjekt::setTabellenname(name);
    // Replaces the current choice without calling OnSortingChanged; a table with no stored choice
    // starts with definition 0.
    m_sortierArt = util::RegReadCurrentInteger(name, 0);
}

void TBasisObjekt::SortierArtSpeichern()
{
    if (!Tabellenname().isEmpty())
        util::RegWriteCurrentInteger(Tabellenname(), m_sortierArt);
}

void TBasisObjekt::setSortierArt(int value)
{
    // The rows are not read again here: the new order takes effect with the next read, and
    // OnSortingChanged is the place to start one.
    m_sortierArt = value;
    updateButtons();
    if (OnSortingChanged)
        OnSortingChanged(this);
}

QString TBasisObjekt::SortierAusdruck() const
{
    // With two definitions, choices 0 and 1 use their own expressions, while 2 or -1 falls back to
    // the column Sortierung. So does a definition whose expression is empty.
    const int n = int(m_sortierFelder.size());
    QString expression;
    // Only the object's own definitions are used; any other choice reads in the numbered order.
    if (m_sortierArt >= 0 && m_sortierArt < n)
        expression = TSortDefinition::parse(m_sortierFelder[m_sortierArt]).expression;
    if (expression.isEmpty())
        expression = kSortierung;
    // A leading "$" is a marker and must not reach the statement. On MySQL it asks for a collation
    // that ignores case: "$Name" becomes "Name COLLATE utf8mb4_general_ci", elsewhere just "Name".
    if (expression.startsWith(QLatin1Char('$'))) {
        expression.remove(0, 1);
        db::Query *q = Datenquelle();
        if (q && GetDBFormat(q->connection()) == QLatin1String("MYSQL"))
            expression += QStringLiteral(" COLLATE utf8mb4_general_ci");
    }
    return expression;
}

bool TBasisObjekt::HasVisibility() const
{
    // Goes by the definition texts, not by the table, so it can answer before the query has been
    // opened. A match at the start is enough, since more text may follow the column name.
    for (const QString &d : m_felder)
        if (d.trimmed().startsWith(kSichtbar, Qt::CaseInsensitive))
            return true;
    return false;
}

QString TBasisObjekt::SelectSQLErzeugen(bool nurSichtbare) const
{
    // With a visibility column, nurSichtbare set and the extra condition "Art=:a", table T gives
    // "SELECT * FROM T WHERE Sichtbar='+' AND Art=:a", then "ORDER BY" on a new line. Without a
    // visibility column nurSichtbare has no effect.
    QString sql = QStringLiteral("SELECT * FROM ") + Tabellenname();
    if (HasVisibility() && nurSichtbare) {
        sql += QStringLiteral(" WHERE Sichtbar='+'");
        if (!Zusatzbedingung.isEmpty())
            sql += QStringLiteral(" AND ") + Zusatzbedingung;
    } else if (!Zusatzbedingung.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + Zusatzbedingung;
    }
    return sql + QLatin1Char('\n') + QStringLiteral("ORDER BY ") + SortierAusdruck();
}

// ---------------------------------------------------------------- reads

bool TBasisObjekt::readRows(bool nurSichtbare, bool showError)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    if (q->isActive()) {
        q->close();
        if (q->isActive()) // a pending edit could not be posted
            return false;
    }
    const QString sql = SelectSQLErzeugen(nurSichtbare);
    // Records the order this read uses; a later change of the sort choice doesn't show in
    // Sortierung() until the next read.
    m_sortierung = SortierAusdruck();
    qCDebug(lcTableObjects).noquote()
        << QStringLiteral("Öffne \"%1\", SQL-BeFehl: %2").arg(Tabellenname(), sql);
    q->setSql(sql);
    // The values are bound after setSql(), because the parameters belong to the statement just
    // set.
    for (auto it = ZusatzbedingungWerte.cbegin(); it != ZusatzbedingungWerte.cend(); ++it)
        q->setParam(it.key(), it.value());
    if (q->open() && q->lastError().isEmpty())
        return true;
    // The message and the kind of error are picked up before close(), so that closing cannot cost
    // them.
    const QString error = q->lastError();
    const bool verbindungWeg = q->lastDbError().isConnectionLoss();
    q->close();
    setLastMessage(error);
    if (showError)
        util::MessageDialog(sql + QStringLiteral(": ") + error, util::mtInformation, util::mbOK);
    else if (verbindungWeg)
        // the callers of a refresh show nothing: the catalogue would stand empty without a word
        util::MessageDialog(error, util::mtError, util::mbOK);
    return false;
}

bool TBasisObjekt::Lese_Sichtbare_Daten()
{
    // Falls back to the full read, which reports any error in a dialog; the visible read speaks up
    // only when the connection is lost.
    if (!HasVisibility())
        return Lese_Alle_Daten();
    return readRows(true, false);
}

bool TBasisObjekt::Lese_Alle_Daten()
{
    return readRows(false, true);
}

bool TBasisObjekt::LeseDaten(bool nurSichtbare)
{
    return nurSichtbare ? Lese_Sichtbare_Daten() : Lese_Alle_Daten();
}

// ---------------------------------------------------------------- events

void TBasisObjekt::DoNewRecord()
{
    db::Query *q = Datenquelle();
    if (Field *f = q ? q->findField(kSichtbar) : nullptr)
        f->setValue(QStringLiteral("+"));
}

void TBasisObjekt::DoBeforePost()
{
    // The base class goes first; the defaults below then fill what is still missing. Each column
    // is optional, and a table without it is simply passed over.
    TGrundObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    if (Field *f = q->findField(kSichtbar); f && isEmptyText(f))
        f->setValue(QStringLiteral("+"));
    if (Field *f = q->findField(kGUID); f && isEmptyText(f))
        f->setValue(NeueGUID());
    // Only null is replaced: a 0 that was entered stays, unlike the two text columns, where an
    // empty text counts as missing.
    if (Field *f = q->findField(kSortierung); f && f->isNull())
        f->setValue(kMaxSortierung);
}

void TBasisObjekt::DoAfterPost()
{
    TGrundObjekt::DoAfterPost();
}

void TBasisObjekt::DoAfterOpen()
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    for (const QString &text : std::as_const(m_felder)) {
        const TFeldDefinition d = TFeldDefinition::parse(text);
        Field *f = q->findField(d.name);
        // A definition that names a column the table lacks stops here with an exception, instead
        // of leaving a column silently without title and rules. Columns of the table without a
        // definition keep their settings.
        if (!f)
            throw db::DatasetError(QStringLiteral("Das Feld \"%1\" gibt es in der Tabelle \"%2\" nicht.")
                                       .arg(d.name, Tabellenname()));
        f->setDisplayLabel(d.title);
        f->setRequired(d.required);
        f->setVisible(d.visible);
    }
}

// ---------------------------------------------------------------- editor

void TBasisObjekt::Bearbeiten()
{
    // Both hooks run even without a host, so the rows are read again afterwards in either case.
    OnBeforeEdit();
    if (TCatalogHost *host = CatalogHost())
        host->runCatalogEditor(*this, TKatalogEditorModus::Bearbeiten, Name + QStringLiteral(" bearbeiten"));
    OnAfterEdit();
}

QString TBasisObjekt::NeuerWert()
{
    QString result;
    TCatalogHost *host = CatalogHost();
    if (host && host->runCatalogEditor(*this, TKatalogEditorModus::NeuEingeben,
                                       Name + QStringLiteral(" neu eingeben")))
        fieldText(IDFeld, result);
    // Must come after fieldText(): the new read moves the current row, and the value just entered
    // could no longer be taken from it. When the editor is cancelled, the result stays empty.
    Lese_Sichtbare_Daten();
    return result;
}

QString TBasisObjekt::NeuerTextWert()
{
    QString result;
    TCatalogHost *host = CatalogHost();
    if (host && host->runCatalogEditor(*this, TKatalogEditorModus::NeuEingeben,
                                       Name + QStringLiteral(" neu eingeben")))
        fieldText(QStringLiteral("Bezeichnung"), result);
    Lese_Sichtbare_Daten();
    return result;
}

QString TBasisObjekt::Auswaehlen()
{
    QString result;
    TCatalogHost *host = CatalogHost();
    if (host &&
        host->runCatalogEditor(*this, TKatalogEditorModus::Auswaehlen, Name + QStringLiteral(" auswählen")))
        fieldText(IDFeld, result);
    // Nothing is read again here, so the chosen row remains the current one.
    return result;
}

void TBasisObjekt::OnBeforeEdit()
{
    db::Query *q = Datenquelle();
    // A query that is already open keeps its rows and its filter; only a closed one is filled, and
    // then with the hidden rows too.
    if (q && !q->isActive())
        Lese_Alle_Daten();
}

void TBasisObjekt::OnAfterEdit()
{
    // The first index past the definitions, for example 2 when there are two, stands for the
    // numbered order. It is set without notification, just before the read that uses it.
    if (ErzwingeSortierung)
        m_sortierArt = int(m_sortierFelder.size());
    Lese_Sichtbare_Daten();
    if (LookupsRefreshAfterEdit)
        if (TCatalogHost *host = CatalogHost())
            host->refreshLookupLists(Datenquelle());
}

// ---------------------------------------------------------------- moving and renumbering

bool TBasisObjekt::askReorganise(const QString &column)
{
    // Agreeing here leads to a second question in Reorganisieren(), which warns that the numbers
    // will be overwritten. The answer is true whatever the user chose.
    if (util::MessageDialog(QStringLiteral("Daten müssen reorganisiert werden"), util::mtInformation,
                            util::mbOKCancel) == util::mrOk)
        Reorganisieren(column);
    return true;
}

bool TBasisObjekt::Reorganisieren(const QString &column)
{
    if (util::MessageDialog(
            QStringLiteral("Ihre Sortiernummerierung wird überschrieben! Wollen Sie das wirklich?"),
            util::mtConfirmation, util::mbYesNo) == util::mrNo)
        return false;
    db::Query *q = Datenquelle();
    Field *number = q ? q->findField(column) : nullptr;
    // Table and column are pasted into the statement: only names of this object's own query.
    if (!number || !IsSqlIdentifier(Tabellenname()) || !IsSqlIdentifier(column))
        return false;
    int current = -1;
    // The numbers follow the order in which the query shows the rows now, whatever sort choice
    // produced it.
    const QList<SortRow> rows = collectRows(*q, number, current);
    const qint64 currentId = current >= 0 ? rows[current].id : 0;
    const QString sql = QStringLiteral("UPDATE %1 SET %2=? WHERE ID=?").arg(Tabellenname(), column);
    q->disableControls();
    {
        // One transaction around the renumbering keeps it fast; each row still has its own statement.
        std::unique_ptr<db::Transaction> transaction;
        db::Connection *connection = q->connection();
        // Inside a transaction that is already running none is opened, and committing is left to
        // whoever began it.
        if (connection && !connection->inTransaction())
            transaction = std::make_unique<db::Transaction>(*connection);
        for (int i = 0; i < rows.size(); ++i) {
            // The first row gets 10, the second 20, and row 3200 reaches 32000; all rows after
            // that share 32000.
            const qint64 value = std::min<qint64>(qint64(i + 1) * 10, kMaxSortierung);
            execute(sql, {value, rows[i].id});
        }
        if (transaction)
            transaction->commit();
    }
    RefreshDatenQuelle();
    q->enableControls();
    // The refresh reads the rows anew, so the former current row is found by its ID and not by its
    // position.
    if (currentId)
        q->locate(kID, currentId);
    return true;
}

void TBasisObjekt::EinsHoch()
{
    move(1, +1, kSortierung);
}

void TBasisObjekt::EinsRunter()
{
    move(1, -1, kSortierung);
}

void TBasisObjekt::Hoch(int count, const QString &column)
{
    move(count, +1, column);
}

void TBasisObjekt::Runter(int count, const QString &column)
{
    move(count, -1, column);
}

void TBasisObjekt::move(int count, int direction, const QString &column)
{
    // The sign of count is dropped: Hoch(-3, column) moves like Hoch(3, column), since only the
    // direction argument decides where the row goes.
    count = std::abs(count);
    db::Query *q = Datenquelle();
    if (count == 0 || !q || !q->isActive())
        return;
    Field *number = q->findField(column);
    if (!number || !IsSqlIdentifier(Tabellenname()) || !IsSqlIdentifier(column))
        return;
    if (!ZustandPruefen())
        return;
    int current = -1;
    const QList<SortRow> rows = collectRows(*q, number, current);
    if (current < 0)
        return;
    // Table and column names can't be bound as parameters, which is why both had to pass
    // IsSqlIdentifier() above; the values are bound.
    const QString sql = QStringLiteral("update %1 set %2=? where ID=?").arg(Tabellenname(), column);
    const qint64 movedId = rows[current].id;
    // Each row passed takes the number carried so far and hands on its own. With A=10, B=20, C=30,
    // moving A by 2 gives B 10 and C 20, and A ends with 30. The set of numbers stays the same;
    // only their owners change.
    qint64 carried = rows[current].number;
    bool ended = false;
    int pos = current;
    for (int i = 0; i < count; ++i) {
        const int next = pos + direction;
        if (next < 0 || next >= rows.size()) // no further row: the move ends where it is
            break;
        pos = next;
        const qint64 reached = rows[pos].number;
        // Swapping two equal numbers would not change the order, so the move stops and renumbering
        // is offered.
        if (reached == carried) {
            ended = true;
            askReorganise(column);
            break;
        }
        execute(sql, {carried, rows[pos].id});
        carried = reached;
    }
    // Skipped after a stop: the rows may have just been renumbered, and the carried number from
    // before would overwrite the new one.
    if (!ended)
        execute(sql, {carried, movedId});
    RefreshDatenQuelle();
    q->locate(kID, movedId);
}

void TBasisObjekt::Verschieben2(const QString &column, qint64 movedID, qint64 targetID)
{
    db::Query *q = Datenquelle();
    if (movedID == targetID || !q || !q->isActive())
        return;
    Field *number = q->findField(column);
    if (!number)
        return;
    if (!ZustandPruefen())
        return;
    q->disableControls();
    const bool wasAutomatic = Automatic;
    // Stays set while the rows are posted and refreshed below, then gets its former value back.
    Automatic = true;

    int current = -1;
    const QList<SortRow> rows = collectRows(*q, number, current);
    int moved = -1, target = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == movedID)
            moved = i;
        if (rows[i].id == targetID)
            target = i;
    }
    // Unlike move(), this writes through the dataset by edit and post. A refused post is cancelled
    // so that the row doesn't stay in edit mode; a row that can't be found or edited is left out.
    auto setNumber = [&](qint64 id, qint64 value) {
        if (!q->locate(kID, id) || !q->edit())
            return;
        q->findField(column)->setValue(value);
        if (!q->post())
            q->cancel();
    };
    if (moved >= 0 && target >= 0) {
        // The direction comes from the numbers while the walk below goes by row index, so the rows
        // are expected in ascending order of this column.
        const int direction = rows[target].number < rows[moved].number ? -1 : +1;
        // With A=10, B=20, C=30, D=40, placing A before D ends the walk at C: B gets 10, C 20 and
        // A 30. Placing D before B walks upwards and includes B: C gets 40, B 30 and D 20.
        if (direction > 0)
            --target; // the row lands before the target
        // Equal when the row already stands directly before the target, so nothing is written.
        if (target != moved) {
            qint64 carried = rows[moved].number;
            bool stopped = false;
            int passed = 0;
            for (int pos = moved + direction; pos >= 0 && pos < rows.size(); pos += direction) {
                ++passed;
                if (rows[pos].number == carried) {
                    stopped = true;
                    askReorganise(column);
                    break;
                }
                setNumber(rows[pos].id, carried);
                carried = rows[pos].number;
                // Stops at the target or after 101 rows; in the latter case the moved row takes
                // the number of the last row passed and lands short of the target.
                if (pos == target || passed >= kMaxPlacedRows)
                    break;
            }
            if (!stopped)
                setNumber(movedID, carried);
        }
    }
    RefreshDatenQuelle();
    Automatic = wasAutomatic;
    q->enableControls();
    q->locate(kID, movedID);
}

// ---------------------------------------------------------------- search

bool TBasisObjekt::SearchByField(const QString &column)
{
    if (!column.isEmpty())
        return false;
    TCatalogHost *host = CatalogHost();
    QString term = m_lastSearch;
    if (!host || !host->inputQuery(QStringLiteral("Volltext suchen"),
                                   QStringLiteral("Bitte Suchbegriff eingeben"), term))
        return false;
    // Remembered only once the question is confirmed; it is the text offered the next time.
    m_lastSearch = term;
    return SucheText(term);
}

bool TBasisObjekt::SucheText(const QString &term)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return false;
    const QString wanted = term.toUpper();
    // Marks the row to return to when nothing is found, as the search moves the cursor of the
    // dataset itself.
    const db::Bookmark start = q->bookmark();
    QString column;
    // The rows are compared in memory; the term never reaches a statement.
    q->disableControls();
    if (!q->isEmpty()) {
        // The current row is searched first and the walk ends at the last one, without going on
        // from the top. Case is ignored, and an empty term matches at once because every text
        // contains it.
        while (column.isEmpty()) {
            for (int i = 0; i < q->fieldCount() && column.isEmpty(); ++i) {
                Field *f = q->field(i);
                const QString &name = f->fieldName();
                if (name.compare(kID, Qt::CaseInsensitive) == 0 ||
                    name.compare(kSichtbar, Qt::CaseInsensitive) == 0 ||
                    name.compare(kSortierung, Qt::CaseInsensitive) == 0)
                    continue;
                if (f->asString().toUpper().contains(wanted))
                    column = name;
            }
            if (!column.isEmpty())
                break;
            q->next();
            if (q->eof())
                break;
        }
    }
    if (column.isEmpty())
        q->gotoBookmark(start);
    q->enableControls();
    if (!column.isEmpty()) {
        if (TCatalogHost *host = CatalogHost())
            host->selectGridColumn(MainGrID, column);
        return true;
    }
    util::MessageDialog(QStringLiteral("Es wurde nichts gefunden."), util::mtInformation, util::mbOK);
    return false;
}

// ---------------------------------------------------------------- move buttons and the main window

bool TBasisObjekt::IsButtonsEnabled() const
{
    if (NURLesen())
        return false;
    const int n = int(m_sortierFelder.size());
    // Moving by hand makes sense only where the numbers decide the order: with a choice past the
    // definitions, or with a definition marked "benutzerdefiniert". With two definitions, choice 2
    // enables the buttons, while 0 and 1 depend on their text.
    if (m_sortierArt >= n)
        return true;
    if (m_sortierArt < 0)
        return false;
    return m_sortierFelder[m_sortierArt].contains(QLatin1String("benutzerdefiniert"), Qt::CaseInsensitive);
}

void TBasisObjekt::updateButtons()
{
    const bool on = IsButtonsEnabled();
    if (m_panel) {
        m_panel->setProperty("enabled", on);
        // The panel and buttons belong to the user interface and may be destroyed earlier; the
        // QPointer then reads null.
        for (const QPointer<QObject> &b : std::as_const(m_buttons))
            if (b)
                b->setProperty("enabled", on);
    }
    // The host's reorganise action serves the active catalogue, so other objects must not switch
    // it.
    if (g_activeCatalog == this)
        if (TCatalogHost *host = CatalogHost())
            host->setReorganiseEnabled(on);
}

void TBasisObjekt::setReorganisePanel(QObject *panel)
{
    // The old panel is let go first; otherwise its buttons would go on moving rows here. A null
    // panel therefore just detaches.
    if (m_relay) {
        for (const auto &c : std::as_const(m_relay->connections))
            QObject::disconnect(c);
        m_relay->connections.clear();
    }
    m_buttons.clear();
    m_panel = panel;
    if (panel) {
        if (!m_relay)
            m_relay = std::make_unique<ButtonRelay>(this);
        // Looks at direct children only; a button inside a nested container is not picked up.
        for (QObject *child : panel->children()) {
            const QString name = child->objectName().toLower();
            if (name != QLatin1String(kMoveUp) && name != QLatin1String(kMoveDown) &&
                name != QLatin1String(kMoveUp10) && name != QLatin1String(kMoveDown10))
                continue;
            m_buttons.append(child);
            // A button whose form handles the click itself says so with the property "ownClickHandler".
            const bool isButton = child->metaObject()->indexOfSignal("clicked()") >= 0;
            if (isButton && !child->property("ownClickHandler").toBool())
                m_relay->connections.append(
                    QObject::connect(child, SIGNAL(clicked()), m_relay.get(), SLOT(clicked())));
        }
    }
    updateButtons();
}

void TBasisObjekt::moveButtonClicked(const QString &name)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Called from a click: nothing may escape into the event loop.
    try {
        q->disableControls();
        // The names cross over: "up" on screen means towards the preceding rows, which is
        // EinsRunter() and Runter(), while EinsHoch() and Hoch() go towards the following ones.
        if (name == QLatin1String(kMoveUp))
            EinsRunter();
        else if (name == QLatin1String(kMoveUp10))
            Runter(10, kSortierung);
        else if (name == QLatin1String(kMoveDown))
            EinsHoch();
        else if (name == QLatin1String(kMoveDown10))
            Hoch(10, kSortierung);
        q->enableControls();
        // Called by hand once the controls are on again, so that whatever depends on the current
        // row sees where the move ended.
        if (q->afterScroll)
            q->afterScroll(*q);
    } catch (const std::exception &e) {
        qWarning() << "Verschieben:" << e.what();
    }
    if (TCatalogHost *host = CatalogHost())
        host->clearGridSelection(MainGrID);
}

void TBasisObjekt::SetActiveCatalogObject()
{
    TCatalogHost *host = CatalogHost();
    bool add = true, edit = true, remove = true, apply = true;
    if (NURLesen()) {
        add = edit = remove = apply = false;
    } else {
        // Removing needs both permissions, changing the number of rows and deleting; adding needs
        // only the first.
        if (!DarfAnzahlAEndern())
            add = remove = false;
        if (!DarfLoeschen())
            remove = false;
    }
    if (host) {
        // Everything is enabled first, which clears the limits of the catalogue active before; the
        // call below then sets those of this one.
        host->setEditActionsEnabled(true, true, true, true, true, true);
        host->fillCatalogsSorting(*this);
        host->setReorganiseEnabled(!NURLesen());
        host->setEditActionsEnabled(add, edit, remove, true, apply, true);
    }
    // Set last: until then updateButtons() doesn't touch the host on behalf of this object.
    g_activeCatalog = this;
}

void TBasisObjekt::UNregisterControls()
{
    // Takes the object off the form but keeps the relay for a later panel; the sort choice and the
    // active catalogue stay as they are.
    if (m_relay) {
        for (const auto &c : std::as_const(m_relay->connections))
            QObject::disconnect(c);
        m_relay->connections.clear();
    }
    m_panel = nullptr;
    m_buttons.clear();
    MainGrID = nullptr;
    if (TCatalogHost *host = CatalogHost())
        host->setEditActionsEnabled(true, true, true, true, true, true);
}

#include "basisobjekt.moc"
