#pragma once

// Root of the table objects: one object per database table, owning or borrowing one query
// on the school connection. It binds itself to the events of that query and decides what
// happens around every post, insert and delete: required fields, new keys, trimmed texts,
// dropped unchanged edits, locked rows and readable database errors.
//
// The virtual operations below are the contract for the derived objects of the other
// subsystems; they are declared in their fixed order and reached from the query's events,
// so an override in a derived class is what the query calls.

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/query.h"

class QProgressBar;
class TTransactionHandler;
class TPrimaryKeyManager;

namespace db {
class Field;
struct DbError;
} // namespace db

class TGrundObjekt
{
public:
    // Constructor (with a query the object borrows it; without one it creates and owns its own).
    explicit TGrundObjekt(db::Query *query = nullptr);
    // Destructor: releases an own query; unbinds from a borrowed one every event it bound.
    virtual ~TGrundObjekt();
    TGrundObjekt(const TGrundObjekt &) = delete;
    TGrundObjekt &operator=(const TGrundObjekt &) = delete;

    // --- virtual operations in their fixed order
    virtual qint64 GetNeueID();                        // next key of the table, -1: the database assigns it
    virtual void setTabellenname(const QString &name); // writes the table name
    virtual void DoBeforePost();                       // the post pipeline
    virtual void DoAfterPost();                        // after an insert: back to the new row
    virtual void DoBeforeClose();                      // posts a pending edit or insert
    virtual void DoBeforeInsert();                     // insert guard
    virtual void DoBeforeEdit();                       // remembers the lock field's value
    virtual void DoBeforeDelete();                     // delete guard
    virtual void DoAfterDelete();                      // for derived classes
    virtual void DoAfterOpen();                        // for derived classes
    virtual void Loeschen();                           // asks, then deletes the current row
    virtual bool ZustandPruefen();                     // posts a pending edit or insert
    virtual bool Aktivieren();                         // puts the open query into edit state
    virtual bool Leeren();                             // deletes every row of the table

    // Handlers bound to the query that are not meant to be overridden.
    void DoAfterCancel();
    void DoOnPostError(const db::DbError &error, db::DataAction &action);

    // --- further operations
    // True when a required field is empty; their names are then in EmptyFields().
    bool RequiredFieldMissing();
    // Deletes the rows whose ID stands in a comma-separated list, then reopens the query.
    bool AusgewaehlTeloeschen(const QString &idList);
    bool RefreshDatenQuelle();
    static bool RefreshDatenQuelle(db::Dataset *dataset);

    // --- properties
    db::Query *Datenquelle() const { return m_query; }
    QString Name;
    const QString &Tabellenname() const { return m_tabellenname; }
    QString LinkFeld;
    QString SperrFeld;
    bool DarfAnzahlAEndern() const { return m_darfAnzahlAendern; }
    void setDarfAnzahlAEndern(bool on);
    bool DarfLoeschen() const { return m_darfLoeschen; }
    void setDarfLoeschen(bool on);
    bool NURLesen() const { return m_nurLesen; }
    void setNURLesen(bool on);
    bool Automatic = false;
    bool IsAdmin = false;
    bool ShowErrors = false;
    bool ErzwingeSortierung = false;
    QPointer<QProgressBar> ProgressBar;
    QString InitFelder;
    QString InitVals;
    QString RequiredFields;
    QString UniqueField;
    QString UniqueFieldDescr;
    bool UseModifiedFields = true;
    bool AllowSilentCancel = false;
    qint64 NeueID() const { return m_neueID; }
    bool NeuerDS() const { return m_neuerDS; }
    QString MyCommandText() const;
    void setMyCommandText(const QString &sql);
    bool Leer() const;

    // Names of the empty required fields of the last check, joined with ", ".
    QString EmptyFields() const;
    // Columns changed by the current edit, each followed by ",".
    const QString &ModifiedFields() const { return m_modifiedFields; }
    // Message of the last failed statement of Leeren, AusgewaehlTeloeschen and the moves.
    const QString &LastMessage() const { return m_lastMessage; }

protected:
    // Query state at the start of the last DoBeforePost (edit or insert).
    db::DatasetState FStateBeforePost = db::DatasetState::Inactive;

    // Binds one query event to a virtual operation; the destructor unbinds it again.
    void bindEvent(db::Dataset::Event db::Dataset::*event, void (TGrundObjekt::*slot)());
    template <class Derived> void bindEvent(db::Dataset::Event db::Dataset::*event, void (Derived::*slot)())
    {
        bindEvent(event, static_cast<void (TGrundObjekt::*)()>(slot));
    }

    // Runs a changing statement on the query's connection through the transaction handler.
    bool execute(const QString &sql, const QVariantList &params, qint64 *affected = nullptr);
    TTransactionHandler *executor();
    // Value of a column of the current row as text; false when the query lacks the column.
    bool fieldText(const QString &name, QString &out) const;
    // True while the query edits or inserts.
    bool editing() const;
    // An object that owns its query posts a pending edit or insert before it goes.
    void postPendingOwnChanges();
    void setLastMessage(const QString &message) { m_lastMessage = message; }
    // Ends the action of the caller without a message.
    [[noreturn]] static void silentStop() { db::Dataset::abort(); }

private:
    // A read-only object refuses edits and posts: message, the edit cancelled, the action ended.
    void refuseWhenReadOnly();
    struct SlotCall;
    struct PostErrorCall;
    void unbindEvents();

    QPointer<db::Query> m_query;
    std::unique_ptr<db::Query> m_ownQuery;
    std::unique_ptr<TTransactionHandler> m_ownExecutor;
    std::unique_ptr<TPrimaryKeyManager> m_ownKeyManager;
    QString m_tabellenname;
    bool m_darfAnzahlAendern = true;
    bool m_darfLoeschen = true;
    bool m_nurLesen = false;
    qint64 m_neueID = 0;
    bool m_neuerDS = false;
    QString m_sperrWert;
    QStringList m_emptyFields;
    QString m_modifiedFields;
    QString m_lastMessage;
};
