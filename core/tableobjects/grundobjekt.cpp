/*
 * Hooks the rules of one database table into the events of its query. A post passes through
 * DoBeforePost, which checks, numbers and normalises the row, and then DoAfterPost, which returns
 * to a newly inserted one. A guard refuses an action through silentStop, which does not return, so
 * the code behind it runs only when the action may go on. Automatic marks program steps, which
 * pass the read-only, insert and delete guards. DoBeforeEdit has to run before DoBeforePost,
 * because the lock value it remembers is written back there. Leeren and AusgewaehlTeloeschen send
 * their own statements through the transaction handler instead.
 */
#include "core/tableobjects/grundobjekt.h"

#include <QStringList>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/tableobjects/katalogverwendung.h"
#include "core/util/messagedialog.h"

using db::Dataset;
using db::DatasetState;
using db::Field;

namespace {

const QString kID = QStringLiteral("ID");
const QString kSortierung = QStringLiteral("Sortierung");
const QString kSichtbar = QStringLiteral("Sichtbar");
const QString kAenderbar = QStringLiteral("Aenderbar");
const QString kNurLesenText = QStringLiteral("Datensatz kann nicht geändert werden");

// Blanks and control characters at both ends go, as the school offices' data always had it.
QString trimBlanks(const QString &s)
{
    // Cuts codes up to 0x20 only, so a non-breaking space (0xA0) stays, which QString::trimmed()
    // would remove. For a text of blanks alone, begin reaches end and the result is empty.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return begin == 0 && end == s.size() ? s : s.mid(begin, end - begin);
}

bool isStringType(db::FieldType type)
{
    return type == db::FieldType::String || type == db::FieldType::WideMemo;
}

QString valueText(const QVariant &v)
{
    return db::isNullValue(v) ? QString() : v.toString();
}

bool containsName(const QString &list, const QString &name)
{
    // Compares whole names, so "Name" is not found in "Vorname;Nachname".
    const QStringList names = list.split(QLatin1Char(';'));
    for (const QString &n : names)
        if (n.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The callable stored in a query event: dispatches to the object's virtual operation, and lets
// the destructor recognise (and remove) exactly the bindings it made.
struct TGrundObjekt::SlotCall
{
    TGrundObjekt *object;
    void (TGrundObjekt::*slot)();
    // Calling through a pointer to a virtual member dispatches on the object's real type, so a
    // binding to &TGrundObjekt::DoBeforePost still reaches an override in a derived class.
    void operator()(Dataset &) const { (object->*slot)(); }
};

struct TGrundObjekt::PostErrorCall
{
    TGrundObjekt *object;
    void operator()(Dataset &, const db::DbError &error, db::DataAction &action) const
    {
        object->DoOnPostError(error, action);
    }
};

TGrundObjekt::TGrundObjekt(db::Query *query)
{
    if (!query) {
        m_ownQuery = std::make_unique<db::Query>();
        query = m_ownQuery.get();
    }
    m_query = query;
    bindEvent(&Dataset::beforePost, &TGrundObjekt::DoBeforePost);
    bindEvent(&Dataset::afterPost, &TGrundObjekt::DoAfterPost);
    bindEvent(&Dataset::afterOpen, &TGrundObjekt::DoAfterOpen);
    bindEvent(&Dataset::beforeClose, &TGrundObjekt::DoBeforeClose);
    bindEvent(&Dataset::beforeInsert, &TGrundObjekt::DoBeforeInsert);
    bindEvent(&Dataset::beforeEdit, &TGrundObjekt::DoBeforeEdit);
    bindEvent(&Dataset::beforeDelete, &TGrundObjekt::DoBeforeDelete);
    bindEvent(&Dataset::afterDelete, &TGrundObjekt::DoAfterDelete);
    bindEvent(&Dataset::afterCancel, &TGrundObjekt::DoAfterCancel);
    m_query->onPostError = PostErrorCall{this};
}

// The order matters: pending changes are posted while the hooks are bound, then the hooks go, so
// the final close no longer calls into this object. Derived parts are already destroyed here, so
// the hooks reach this class's versions of the virtual operations. A derived class whose override
// must see the last post has to call postPendingOwnChanges in its own destructor. A borrowed query
// is neither posted nor closed.
TGrundObjekt::~TGrundObjekt()
{
    postPendingOwnChanges();
    unbindEvents();
    if (m_ownQuery)
        m_ownQuery->close();
}

void TGrundObjekt::postPendingOwnChanges()
{
    // Closing the own query posts what is pending; that must happen while the hooks still run.
    if (m_ownQuery && editing())
        m_ownQuery->post();
}

void TGrundObjekt::bindEvent(Dataset::Event Dataset::*event, void (TGrundObjekt::*slot)())
{
    if (m_query)
        (m_query.data()->*event) = SlotCall{this, slot};
}

void TGrundObjekt::unbindEvents()
{
    Dataset *q = m_query.data();
    if (!q)
        return;
    // Only what still points at this object goes; a later binding of someone else stays.
    for (Dataset::Event Dataset::*event :
         {&Dataset::beforeOpen, &Dataset::afterOpen, &Dataset::beforeClose, &Dataset::afterClose,
          &Dataset::beforeInsert, &Dataset::afterInsert, &Dataset::onNewRecord, &Dataset::beforeEdit,
          &Dataset::afterEdit, &Dataset::beforePost, &Dataset::afterPost, &Dataset::beforeCancel,
          &Dataset::afterCancel, &Dataset::beforeDelete, &Dataset::afterDelete, &Dataset::beforeScroll,
          &Dataset::afterScroll, &Dataset::onCalcFields}) {
        // target() gives null when the event holds another kind of callable, and the object
        // comparison spares a binding made by a second table object on the same query.
        const SlotCall *call = (q->*event).target<SlotCall>();
        if (call && call->object == this)
            (q->*event) = nullptr;
    }
    const PostErrorCall *call = q->onPostError.target<PostErrorCall>();
    if (call && call->object == this)
        q->onPostError = nullptr;
}

// ---------------------------------------------------------------- properties

void TGrundObjekt::setTabellenname(const QString &name)
{
    if (name != m_tabellenname)
        m_tabellenname = name;
}

// Deleting is allowed only while the number of rows may change. Switching this right on again does
// not bring back the delete right, so setDarfLoeschen(true) has to follow
// setDarfAnzahlAEndern(true).
void TGrundObjekt::setDarfAnzahlAEndern(bool on)
{
    m_darfAnzahlAendern = on;
    if (!on)
        m_darfLoeschen = false;
}

void TGrundObjekt::setDarfLoeschen(bool on)
{
    m_darfLoeschen = on && m_darfAnzahlAendern;
}

void TGrundObjekt::setNURLesen(bool on)
{
    // Switching read-only off restores neither of the two rights; the caller sets them again.
    m_nurLesen = on;
    if (on)
        setDarfAnzahlAEndern(false);
}

QString TGrundObjekt::MyCommandText() const
{
    return m_query ? m_query->sql() : QString();
}

void TGrundObjekt::setMyCommandText(const QString &sql)
{
    if (m_query)
        m_query->setSql(sql);
}

bool TGrundObjekt::Leer() const
{
    // A missing or closed query counts as empty too.
    return !m_query || !m_query->isActive() || m_query->isEmpty();
}

QString TGrundObjekt::EmptyFields() const
{
    return m_emptyFields.join(QStringLiteral(", "));
}

bool TGrundObjekt::editing() const
{
    return m_query && (m_query->state() == DatasetState::Edit || m_query->state() == DatasetState::Insert);
}

bool TGrundObjekt::fieldText(const QString &name, QString &out) const
{
    Field *f = m_query ? m_query->findField(name) : nullptr;
    if (!f)
        return false;
    // A NULL value yields an empty text and still returns true; false means only that the column
    // or the query is missing.
    out = valueText(f->value());
    return true;
}

// ---------------------------------------------------------------- keys and statements

qint64 TGrundObjekt::GetNeueID()
{
    TPrimaryKeyManager *manager = PrimaryKeyManager;
    if (!manager) {
        if (!m_ownKeyManager)
            m_ownKeyManager = std::make_unique<TPrimaryKeyManager>();
        manager = m_ownKeyManager.get();
    }
    // The connection is set before every number, because the shared manager may last have served a
    // table on another connection.
    manager->setConnection(m_query ? m_query->connection() : nullptr);
    return manager->GetNewID(m_tabellenname, kID);
}

TTransactionHandler *TGrundObjekt::executor()
{
    db::Connection *connection = m_query ? m_query->connection() : nullptr;
    // The program-wide handler when it works on this table's connection.
    if (TransactionHandler && TransactionHandler->Connection() == connection)
        return TransactionHandler;
    if (!m_ownExecutor)
        m_ownExecutor = std::make_unique<TTransactionHandler>();
    // The own handler outlives a single call, so it is pointed at the query's present connection
    // each time.
    m_ownExecutor->setConnection(connection);
    return m_ownExecutor.get();
}

bool TGrundObjekt::execute(const QString &sql, const QVariantList &params, qint64 *affected)
{
    TTransactionHandler *handler = executor();
    qint64 rows = 0;
    const bool ok = handler->DoExecute(sql, rows, params);
    // The row count is handed out even after a failure, so callers must go by the return value.
    if (affected)
        *affected = rows;
    if (!ok)
        m_lastMessage = handler->MessageText();
    return ok;
}

// ---------------------------------------------------------------- post pipeline

bool TGrundObjekt::RequiredFieldMissing()
{
    m_emptyFields.clear();
    db::Query *q = m_query;
    if (!q)
        return false;
    // Without "|" the list means that each named field is needed, and the query's own required
    // fields are added to it. "Name" with a required column Ort becomes "Name;Ort"; the addition
    // stays in RequiredFields, and containsName keeps later checks from adding it twice.
    if (!RequiredFields.contains(QLatin1Char('|'))) {
        for (int i = 0; i < q->fieldCount(); ++i) {
            Field *f = q->field(i);
            // The key is numbered by this pipeline (or the database) after the check.
            if (!f->isRequired() || f->isAutoIncrement() ||
                f->fieldName().compare(kID, Qt::CaseInsensitive) == 0)
                continue;
            if (containsName(RequiredFields, f->fieldName()))
                continue;
            if (!RequiredFields.isEmpty())
                RequiredFields += QLatin1Char(';');
            RequiredFields += f->fieldName();
        }
    }
    auto displayName = [](Field *f) {
        const QString label = f->displayLabel().trimmed();
        return label.isEmpty() ? f->fieldName() : label;
    };
    // Blanks only count as empty: the pipeline stores them as NULL.
    auto isEmpty = [](Field *f) { return trimBlanks(valueText(f->value())).isEmpty(); };

    // With "|" one filled field is enough: for "Telefon|Mobil" a number in Mobil ends the check
    // with false. The names go into m_emptyFields only after the loop has found all of them empty.
    // The query's own required fields are not added in this form.
    if (RequiredFields.contains(QLatin1Char('|'))) {
        QStringList names;
        for (const QString &n : RequiredFields.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            Field *f = q->findField(n.trimmed());
            if (!f)
                return !m_emptyFields.isEmpty();
            if (!isEmpty(f))
                return false;
            names.append(displayName(f));
        }
        m_emptyFields = names;
    } else {
        for (const QString &n : RequiredFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            Field *f = q->findField(n.trimmed());
            if (!f)
                break;
            if (isEmpty(f))
                m_emptyFields.append(displayName(f));
        }
    }
    return !m_emptyFields.isEmpty();
}

void TGrundObjekt::refuseWhenReadOnly()
{
    // Read-only holds for every caller, not only for the grid that shows it; program steps
    // (Automatic) pass, as they pass the insert and delete guards.
    if (!m_nurLesen || Automatic)
        return;
    util::MessageDialog(kNurLesenText, util::mtError, util::mbOK);
    // Cancelling before the stop leaves no pending edit behind that DoBeforeClose would try to
    // post again.
    if (m_query && editing())
        m_query->cancel();
    silentStop();
}

void TGrundObjekt::DoBeforePost()
{
    db::Query *q = m_query;
    if (!q)
        return;
    refuseWhenReadOnly();
    FStateBeforePost = q->state();

    // The post ends here whatever the answer is. "Yes" leaves the row in its edit or insert state
    // for completion, "No" cancels it, and AllowSilentCancel drops it without asking.
    if (RequiredFieldMissing()) {
        if (AllowSilentCancel) {
            q->cancel();
            silentStop();
        }
        const QString text = QStringLiteral("Die folgenden Angaben fehlen: %1").arg(EmptyFields()) +
                             QLatin1Char('\n') +
                             QStringLiteral("Wollen Sie die Angaben ergänzen (bei \"Nein\" wird der Vorgang "
                                            "abgebrochen)?");
        if (util::MessageDialog(text, util::mtInformation, util::mbYesNo) != util::mrYes)
            q->cancel();
        silentStop();
    }
    if (!editing())
        silentStop();

    // Cleared for each post, so that DoAfterPost does not take an edit for the insert before it.
    m_neuerDS = false;
    Field *idField = q->findField(kID);
    qint64 id = -1;
    if (idField) {
        bool ok = true;
        // A NULL key counts as 0 and gets a number below. -1 stands for a query without an ID
        // column or a key that is no number, and such a row skips the numbering.
        id = idField->isNull() ? 0 : idField->value().toLongLong(&ok);
        if (!ok)
            id = -1;
    }

    if (q->state() == DatasetState::Insert && id != -1) {
        m_neuerDS = true;
        if (!idField->isNull()) {
            m_neueID = id;
        } else {
            // Without a positive number the key stays NULL and the database assigns it.
            m_neueID = GetNeueID();
            if (m_neueID > 0)
                idField->setValue(m_neueID);
        }
        // A new row sorts by its key, capped at 32000: ID 57 gives 57, ID 40000 gives 32000.
        if (Field *sort = q->findField(kSortierung))
            sort->setValue(std::min<qint64>(m_neueID, 32000));
    } else if (!SperrFeld.isEmpty() && !m_sperrWert.isEmpty()) {
        // A row that is not changeable keeps its lock field.
        QString aenderbar;
        if (fieldText(kAenderbar, aenderbar) && aenderbar == QLatin1String("-")) {
            if (Field *lock = q->findField(SperrFeld))
                lock->setValue(m_sperrWert);
        }
    }

    // The column holds only "+" or "-" after this step; NULL or any other text becomes "+", so a
    // row counts as visible unless it is marked otherwise.
    if (Field *visible = q->findField(kSichtbar)) {
        const QString v = valueText(visible->value());
        if (v != QLatin1String("+") && v != QLatin1String("-"))
            visible->setValue(QStringLiteral("+"));
    }

    // Has to come before the comparison of old and new values: "Meier " becomes "Meier" again, so
    // an edit that only added a blank is recognised as unchanged. A text of blanks alone is stored
    // as NULL.
    for (int i = 0; i < q->fieldCount() && editing(); ++i) {
        Field *f = q->field(i);
        if (!f->isDataField() || f->isReadOnly() || !isStringType(f->dataType()) || f->isNull())
            continue;
        const QString text = f->value().toString();
        const QString trimmed = trimBlanks(text);
        if (trimmed.isEmpty())
            f->setValue(QVariant());
        else if (trimmed != text)
            f->setValue(trimmed);
    }

    m_modifiedFields.clear();
    if (UseModifiedFields) {
        if (q->state() == DatasetState::Edit) {
            for (int i = 0; i < q->fieldCount(); ++i) {
                Field *f = q->field(i);
                // valueText makes NULL and an empty text equal, so switching between the two is no
                // change.
                if (f->isDataField() && valueText(f->oldValue()) != valueText(f->value()))
                    m_modifiedFields += f->fieldName() + QLatin1Char(',');
            }
            // An edit without changes is cancelled before the stop, so no update is sent and the
            // row does not remain in edit state.
            if (m_modifiedFields.isEmpty()) {
                q->cancel();
                silentStop();
            }
        }
    }
}

void TGrundObjekt::DoAfterPost()
{
    db::Query *q = m_query;
    if (!q || !m_neuerDS)
        return;
    Field *idField = q->findField(kID);
    m_neuerDS = false;
    if (!idField)
        return;
    // The data set keeps the posted row current; a search over all rows is needed only when
    // another row became current meanwhile.
    const qint64 posted = m_neueID > 0 ? m_neueID : idField->asLargeInt();
    if (posted > 0 && idField->asLargeInt() != posted)
        q->locate(kID, posted);
}

void TGrundObjekt::DoBeforeClose()
{
    // A post that fails ends the close as well, so the pending row is not thrown away.
    if (editing() && !m_query->post())
        silentStop();
}

void TGrundObjekt::DoBeforeInsert()
{
    if (m_darfAnzahlAendern || Automatic)
        return;
    util::MessageDialog(QStringLiteral("Datensatz kann nicht hinzugefügt werden"), util::mtError, util::mbOK);
    silentStop();
}

void TGrundObjekt::DoBeforeEdit()
{
    refuseWhenReadOnly();
    // Cleared first, so that the lock value of a row edited earlier cannot be written into this
    // one.
    m_sperrWert.clear();
    if (!SperrFeld.isEmpty())
        fieldText(SperrFeld, m_sperrWert);
}

void TGrundObjekt::DoBeforeDelete()
{
    // Program steps skip the usage check as well as the lock, so their code must itself make sure
    // that nothing refers to the row.
    if (Automatic)
        return;
    QString aenderbar;
    const bool locked = fieldText(kAenderbar, aenderbar) && aenderbar == QLatin1String("-");
    if (locked || !m_darfAnzahlAendern) {
        util::MessageDialog(QStringLiteral("Datensatz kann nicht gelöscht werden"), util::mtError,
                            util::mbOK);
        silentStop();
    }
    // Without foreign keys an entry still referred to would leave its users pointing nowhere.
    db::Connection *con = m_query ? m_query->connection() : nullptr;
    const Field *id = m_query ? m_query->findField(kID) : nullptr;
    if (!con || !id)
        return;
    const QStringList verwendet = KatalogVerwendung(*con, m_tabellenname, id->value());
    if (verwendet.isEmpty())
        return;
    QString text = QStringLiteral("Der Datensatz wird noch verwendet (%1) und kann nicht gelöscht werden.")
                       .arg(verwendet.join(QStringLiteral(", ")));
    if (m_query->findField(kSichtbar))
        text += QStringLiteral(" Sie können ihn stattdessen über \"Sichtbar\" ausblenden.");
    util::MessageDialog(text, util::mtError, util::mbOK);
    silentStop();
}

void TGrundObjekt::DoAfterDelete() {}

void TGrundObjekt::DoAfterOpen() {}

void TGrundObjekt::DoAfterCancel() {}

void TGrundObjekt::DoOnPostError(const db::DbError &error, db::DataAction &action)
{
    db::Query *q = m_query;
    // A program step has nobody to correct the row, so it is cancelled and the post ends without a
    // message.
    if (Automatic) {
        if (q)
            q->cancel();
        action = db::DataAction::Abort;
        return;
    }
    QString text = error.message;
    if (text.isEmpty() && q)
        text = q->lastError();
    // A duplicate key is recognised by the error itself or by the start of its text. The message
    // naming the value also needs UniqueField to be set and present in the query; otherwise the
    // general one appears.
    const bool duplicate = error.isDuplicateKey() ||
                           text.startsWith(QLatin1String("#23000Duplicate entry"), Qt::CaseInsensitive);
    QString message;
    QString uniqueValue;
    if (!UniqueField.isEmpty() && duplicate && fieldText(UniqueField, uniqueValue)) {
        message = QStringLiteral("Der Wert \"%1\" (für \"%2\") konnte nicht gespeichert werden, vermutlich "
                                 "existiert schon ein solcher Datensatz")
                      .arg(uniqueValue, UniqueFieldDescr);
    } else {
        message = QStringLiteral("Ein Datensatz der Tabelle \"%1\" kann nicht abgespeichert werden. "
                                 "Fehlermeldung: \"%2\"")
                      .arg(m_tabellenname, text);
    }
    util::MessageDialog(message, util::mtError, util::mbOK);
    // The row stays in its edit or insert state: the user corrects it or cancels.
    action = db::DataAction::Abort;
}

// ---------------------------------------------------------------- operations

void TGrundObjekt::Loeschen()
{
    if (!m_darfLoeschen || !m_query)
        return;
    // The confirmation comes first; remove() then triggers DoBeforeDelete, which may still refuse
    // the row.
    if (util::MessageDialog(QStringLiteral("Datensatz löschen?"), util::mtConfirmation, util::mbOKAbort) ==
        util::mrOk)
        m_query->remove();
}

bool TGrundObjekt::ZustandPruefen()
{
    // In automatic mode the result is true although a pending edit has not been posted.
    if (Automatic || !editing())
        return true;
    return m_query->post();
}

bool TGrundObjekt::Aktivieren()
{
    if (!m_query)
        return false;
    if (m_query->isActive() && !editing())
        m_query->edit();
    // Tells whether the query is open, not whether it reached the edit state.
    return m_query->isActive();
}

bool TGrundObjekt::Leeren()
{
    m_lastMessage.clear();
    if (m_nurLesen && !Automatic) {
        m_lastMessage = kNurLesenText;
        return false;
    }
    // A table name cannot be bound as a parameter and goes into the statement text, so it must
    // pass as an identifier first.
    if (!IsSqlIdentifier(m_tabellenname)) {
        m_lastMessage = QStringLiteral("Der Tabellenname \"%1\" ist ungültig.").arg(m_tabellenname);
        return false;
    }
    return execute(QStringLiteral("DELETE FROM %1").arg(m_tabellenname), {});
}

bool TGrundObjekt::AusgewaehlTeloeschen(const QString &idList)
{
    m_lastMessage.clear();
    if (m_nurLesen && !Automatic) {
        m_lastMessage = kNurLesenText;
        return false;
    }
    // The IDs are bound one by one; a list that is not made of numbers deletes nothing.
    QVariantList ids;
    QStringList marks;
    bool valid = IsSqlIdentifier(m_tabellenname);
    // "4, 7,,9" gives the IDs 4, 7 and 9 and the marks "?,?,?"; "4,x,7" stops at "x" and no
    // statement runs. An empty list sends no statement either and counts as success.
    for (const QString &part : idList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const qint64 id = t.toLongLong(&ok);
        if (!ok) {
            valid = false;
            break;
        }
        ids.append(id);
        marks.append(QStringLiteral("?"));
    }
    bool ok = true;
    if (!valid) {
        m_lastMessage =
            QStringLiteral("Die Liste der zu löschenden Datensätze ist ungültig: \"%1\"").arg(idList);
        ok = false;
    } else if (!ids.isEmpty()) {
        ok = execute(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                         .arg(m_tabellenname, marks.join(QLatin1Char(','))),
                     ids);
    }
    // The query is reopened after a failure or an empty list too; the return value speaks only of
    // the deletion.
    RefreshDatenQuelle();
    return ok;
}

bool TGrundObjekt::RefreshDatenQuelle()
{
    return RefreshDatenQuelle(m_query);
}

bool TGrundObjekt::RefreshDatenQuelle(db::Dataset *dataset)
{
    if (!dataset)
        return false;
    // Closing a query bound to a table object runs DoBeforeClose, so a pending edit is posted
    // first; if that fails, the stop prevents the reopening.
    dataset->close();
    return dataset->open();
}
