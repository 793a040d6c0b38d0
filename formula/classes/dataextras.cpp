// Members of the data-set classes beyond navigation and fields: bookmarks (the record number), lookups, data
// sources, collections and parameter lists.

#include "formula/classes/scriptobjects.h"
#include "formula/classes/vclclasses.h"

namespace formula {

// A collection item: its collection is its Qt parent; its value is kept for parameters.
class ScriptCollectionItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Overwritten by ScriptCollection::add() with the collection's next number; an item made
    // without a collection keeps 0.
    int id = 0;
    QString displayName;
    // Null until something is assigned, so a new parameter reports IsNull as true and its numeric
    // properties read as 0.
    Variant value = Variant::null();
    // The number a script passes when it creates the parameter. It is stored and copied along by
    // Assign, but no code below acts on it.
    int paramType = 0;
    // Becomes true whenever a value is written through one of the As... properties, ParamValues,
    // AssignField or AssignFieldValue; a script can also set it directly through Bound.
    bool bound = false;
};

// An item of a parameter list.
class ScriptParam : public ScriptCollectionItem
{
    Q_OBJECT
public:
    using ScriptCollectionItem::ScriptCollectionItem;
};

// Keeps no item list of its own: membership is the Qt parent link and the order is the order of
// the Qt children. Adding, moving and removing items is therefore done with setParent() or delete,
// and destroying the collection destroys the items still in it.
class ScriptCollection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Only counts up, also after items are deleted: with items 0, 1 and 2, deleting 2 and adding
    // again gives 3. An ID is thus not a position and is not handed out twice by the same
    // collection.
    int nextId = 0;
    // Decides in add() whether new items are ScriptParam or plain items; existing items are not
    // converted.
    bool params = false; // a parameter list
    // Builds a new list on every call by filtering the children. Since the result is a snapshot, a
    // caller can delete or re-parent items while walking it, but a list kept across such a change
    // no longer matches the collection.
    QList<ScriptCollectionItem *> items() const
    {
        QList<ScriptCollectionItem *> out;
        for (QObject *o : children())
            if (auto *i = qobject_cast<ScriptCollectionItem *>(o))
                out << i;
        return out;
    }
    // Zero-based access: with three items 0 to 2 are valid, while -1 and 3 raise ERangeError, as
    // does every index on an empty collection. The returned item still belongs to the collection.
    ScriptCollectionItem *at(int i) const
    {
        const auto all = items();
        if (i < 0 || i >= all.size())
            throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
        return all[i];
    }
    ScriptCollectionItem *add()
    {
        // Passing this as parent is what puts the item into the collection, at the end, and makes
        // the collection its owner.
        ScriptCollectionItem *item = params ? new ScriptParam(this) : new ScriptCollectionItem(this);
        item->id = nextId++;
        return item;
    }
};

namespace {

const TEPFuncParamsType none{typeVoid}, L{typeLongInt}, I{typeInteger}, S{typeString};

// Result of members declared typeVoid. The lambdas use it as the right side of a comma expression,
// so the call on the left runs first and the statement still returns a Variant.
Variant nothing()
{
    return {};
}

// Gives Booleans to scripts as the integers 1 and 0; the typeBoolean in the registration is what
// declares them as Boolean.
Variant boolVal(bool b)
{
    return Variant(qint32(b ? 1 : 0));
}

// Also serves as a check: members with nothing to do still call it, so that a stale target or one
// of another class raises instead of passing silently.
ScriptDataset *ds(const TypedCall &c)
{
    return scriptSelf<ScriptDataset>(c);
}

// Moves the cursor to a record number counted from 1. The range is tested before anything moves,
// so a bad number leaves the cursor where it was, and in an empty data set every number is
// refused. For record 4 the cursor goes to the first record and then 3 further.
void gotoRecord(ScriptDataset *set, int recNo)
{
    if (recNo < 1 || recNo > set->recordCount())
        throw EScriptException(QStringLiteral("Record not found"));
    set->first();
    set->moveBy(recNo - 1);
}

// Turns the key argument of Lookup into one value per key field. A one-dimensional array is
// spread, so an array of 7 and "A" gives two values; everything else, including an array of more
// dimensions, is passed on as a single value.
QList<Variant> valueList(const Variant &v)
{
    QList<Variant> values;
    if (v.isArray() && v.array()->bounds.size() == 1)
        for (const Variant &x : v.array()->items)
            values << x;
    else
        values << v;
    return values;
}

// Splits a semicolon-separated name list and keeps its order: "ID; Name;" gives "ID" and "Name",
// because the blank after the separator is trimmed and the empty part at the end is dropped.
QStringList fieldList(const QString &text)
{
    QStringList out;
    for (const QString &f : text.split(';', Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}

// Has no fields of its own. The linked data set is found in the dynamic property
// "tessilScript_DataSet", which Edit, IsLinkedTo and State read below.
class ScriptDataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// Wraps an item without handing over ownership, because an item in a collection is deleted by its
// Qt parent. A null item gives handle 0.
Variant itemRef(ScriptCollectionItem *it)
{
    return objectRef(it);
}

} // namespace

// Adds members to classes that must already be registered: the results of GetClass for the data
// source, collection and parameter classes are used directly further down. The member functions
// are lambdas without a function object, hence the nullptr arguments, and they find their target
// through the call itself.
void TEPVCLClasses::registerDataExtras()
{
    const QString d = QStringLiteral("TDataset");
    // Bookmarks are record numbers here.
    AddClassMethod(
        d, QStringLiteral("GetBookmark"), [](TypedCall &c) { return Variant(qint32(ds(c)->recNo())); },
        nullptr, none, typeLongInt, QString());
    // A bookmark names a position, not a particular record: after a record before it is removed,
    // the same number leads to the record that moved up. Numbers outside 1 to the record count
    // raise "Record not found".
    AddClassMethod(
        d, QStringLiteral("GotoBookmark"),
        [](TypedCall &c) { return gotoRecord(ds(c), c.intArg(0)), nothing(); }, nullptr, L, typeVoid,
        QString());
    // Tests the same range as gotoRecord but without moving the cursor, so a script can ask first
    // and avoid the exception. In an empty data set the answer is false for every number.
    AddClassMethod(
        d, QStringLiteral("BookmarkValid"),
        [](TypedCall &c) { return boolVal(c.intArg(0) >= 1 && c.intArg(0) <= ds(c)->recordCount()); },
        nullptr, L, typeBoolean, QString());
    AddClassMethod(
        d, QStringLiteral("CompareBookmarks"),
        [](TypedCall &c) {
            // Called only for its check of the target; the comparison itself needs just the two
            // numbers.
            ds(c);
            int a = c.intArg(0), b = c.intArg(1);
            // Gives the sign of the order: bookmarks 3 and 5 give -1, 5 and 3 give 1, equal ones
            // 0.
            return Variant(qint32(a < b ? -1 : a > b ? 1 : 0));
        },
        nullptr, {typeLongInt, typeLongInt}, typeInteger, QString());
    // A bookmark is a plain number that holds no memory, so there is nothing to release beyond
    // checking the target.
    AddClassMethod(
        d, QStringLiteral("FreeBookmark"), [](TypedCall &c) { return ds(c), nothing(); }, nullptr, L,
        typeVoid, QString());
    // Reading gives the current record number and assigning one moves the cursor, with the same
    // range check as GotoBookmark.
    AddClassProperty(
        d, QStringLiteral("Bookmark"), [](TypedCall &c) { return Variant(qint32(ds(c)->recNo())); }, nullptr,
        [](TypedCall &c) { return gotoRecord(ds(c), c.intArg(0)), nothing(); }, nullptr, none, typeLongInt,
        QString());
    // Lookup(KeyFields, KeyValues, ResultFields): the values of the first matching record, the cursor stays.
    AddClassMethod(
        d, QStringLiteral("Lookup"),
        [](TypedCall &c) {
            ScriptDataset *set = ds(c);
            // Remembered before locate() moves the cursor to the match.
            const int at = set->recNo();
            Variant result = Variant::null();
            // Without a match the result stays null and the step back is skipped, so this relies
            // on locate() leaving the cursor in place when it finds nothing.
            if (set->locate(fieldList(c.stringArg(0)), valueList(c.valueArg(1)), 0)) {
                const QStringList fields = fieldList(c.stringArg(2));
                if (fields.size() == 1) {
                    // A single result field gives its bare value, not an array with one element.
                    result = set->fieldValue(fields[0]);
                } else {
                    // Several fields give a zero-based array in the order they were named:
                    // "Name;City" has bounds 0 to 1, with Name at 0.
                    result = Variant::createArray(VarType::Variant, {{0, int(fields.size()) - 1}});
                    for (int i = 0; i < fields.size(); ++i)
                        result.array()->items[size_t(i)] = set->fieldValue(fields[i]);
                }
                // Must come after the field values are read, since those belong to the record the
                // cursor is on. Without a current record before the search there is no place to
                // return to, and gotoRecord would raise for a number below 1.
                if (at >= 1)
                    gotoRecord(set, at);
            }
            return result;
        },
        nullptr, {typeString, typeVariant, typeString}, typeVariant, QString());
    AddClassMethod(
        d, QStringLiteral("CreateBlobStream"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Blob streams are not available"));
        },
        nullptr, {typeLongInt, typeInteger}, typeLongInt, QString());
    // These calls are accepted and change nothing, but ds(c) still rejects a wrong target.
    for (const char *name : {"CursorPosChanged", "UpdateCursorPos", "UpdateRecord"})
        AddClassMethod(
            d, QLatin1String(name), [](TypedCall &c) { return ds(c), nothing(); }, nullptr, none, typeVoid,
            QString());
    // No master-detail links between script data sets: the lists stay as they are.
    AddClassMethod(
        d, QStringLiteral("GetDetailDatasets"), [](TypedCall &c) { return ds(c), nothing(); }, nullptr, L,
        typeVoid, QString());
    AddClassMethod(
        d, QStringLiteral("GetDetailLinkFields"), [](TypedCall &c) { return ds(c), nothing(); }, nullptr,
        {typeLongInt, typeLongInt}, typeVoid, QString());
    AddClassMethod(
        d, QStringLiteral("GetFieldList"),
        [](TypedCall &c) {
            ScriptDataset *set = ds(c);
            // objectArg gives null for handle 0 and raises for a stale one; the cast gives null
            // for an object of another class. The test below therefore covers both a missing and a
            // wrong list.
            auto *list = qobject_cast<ScriptList *>(objectArg(c.intArg(0)));
            if (!list)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // Handles are appended behind what the list already holds, in the order of the names;
            // the list is not emptied first.
            for (const QString &f : fieldList(c.stringArg(1)))
                list->items.append(objectRef(ScriptField::of(set, f)).toInt());
            return nothing();
        },
        nullptr, {typeLongInt, typeString}, typeVoid, QString());
    AddClassMethod(
        d, QStringLiteral("IsLinkedTo"), [](TypedCall &c) { return ds(c), boolVal(false); }, nullptr, L,
        typeBoolean, QString());
    AddClassMethod(
        d, QStringLiteral("IsSequenced"), [](TypedCall &c) { return ds(c), boolVal(true); }, nullptr, none,
        typeBoolean, QString());
    AddClassMethod(
        d, QStringLiteral("Resync"), [](TypedCall &c) { return ds(c), Variant(qint32(0)); }, nullptr, none,
        typeInteger, QString());
    AddClassMethod(
        d, QStringLiteral("UpdateStatus"), [](TypedCall &c) { return ds(c), Variant(qint32(0)); }, nullptr,
        none, typeInteger, QString());
    // Handle 0 means no object, so scripts can compare these with nil.
    for (const char *name : {"AggFields", "DataSource"})
        addConstant(d, QLatin1String(name), none, typeLongInt, Variant(qint32(0)), true);
    addConstant(d, QStringLiteral("DefaultFields"), none, typeBoolean, boolVal(true), true);
    addConstant(d, QStringLiteral("RecordSize"), none, typeWord, Variant(qint32(0)), true);
    addStoredProperty(d, QStringLiteral("FilterOptions"), typeByte, Variant(qint32(0)));
    addStoredProperty(d, QStringLiteral("DatasetField"), typeLongInt, Variant(qint32(0)));
    addStoredProperty(d, QStringLiteral("BlockReadSize"), typeInteger, Variant(qint32(0)));
    addStoredProperty(d, QStringLiteral("ObjectView"), typeBoolean, boolVal(false));
    addStoredProperty(d, QStringLiteral("SparseArrays"), typeBoolean, boolVal(false));
    addStoredProperty(d, QStringLiteral("AutoCalcFields"), typeBoolean, boolVal(true));
    // Setting a filter text does not raise; only switching Filtered on does.
    addStoredProperty(d, QStringLiteral("Filter"), typeString, Variant(QString()));
    // Script data sets cannot filter: switching a filter on fails instead of silently showing every record.
    AddClassProperty(
        d, QStringLiteral("Filtered"), [](TypedCall &c) { return ds(c), boolVal(false); }, nullptr,
        [](TypedCall &c) -> Variant {
            // Comes first so that a bad target is reported as such, before the message about
            // filtering.
            ds(c);
            // Writing False is accepted because it matches the state the getter reports.
            if (c.intArg(0) != 0)
                throw EScriptException(QStringLiteral("Filtering is not available for this data set"));
            return nothing();
        },
        nullptr, none, typeBoolean, QString());
    // Read from a dynamic property of the data set; as long as that property has not been set, the
    // empty QVariant converts to false.
    AddClassProperty(
        d, QStringLiteral("Found"),
        [](TypedCall &c) { return boolVal(ds(c)->property("tessilScript_Found").toBool()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());

    // Remaining field members: values before and after an edit are the current value here.
    const QString tf = QStringLiteral("TField");
    // Captured by value in the lambdas below. The registry keeps them after this function has
    // returned, so a reference to this local would dangle.
    auto fld = [](const TypedCall &c) { return scriptSelf<ScriptField>(c); };
    AddClassConstructor(
        tf, QStringLiteral("Create"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Fields are created by their data set"));
        },
        L, typeLongInt, QString());
    AddClassMethod(
        tf, QStringLiteral("Assign"),
        [=](TypedCall &c) {
            // The source has to be a field as well: handle 0 and objects of other classes end in
            // the error below.
            auto *from = qobject_cast<ScriptField *>(objectArg(c.intArg(0)));
            if (!from)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // Goes through setValue, the same way as a script assigning NewValue, rather than
            // touching the record directly.
            fld(c)->setValue(from->value());
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    for (const char *name : {"FocusControl", "RefreshLookupList"})
        AddClassMethod(
            tf, QLatin1String(name), [=](TypedCall &c) { return fld(c), nothing(); }, nullptr, none, typeVoid,
            QString());
    AddClassMethod(
        tf, QStringLiteral("SetFieldType"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("The field type cannot be changed"));
        },
        nullptr, I, typeVoid, QString());
    AddClassProperty(
        tf, QStringLiteral("NewValue"), [=](TypedCall &c) { return fld(c)->value(); }, nullptr,
        [=](TypedCall &c) { return fld(c)->setValue(c.valueArg(0)), nothing(); }, nullptr, none, typeVariant,
        QString());
    // No setter, so both are read-only. As there is one value only, OldValue returns 5 right after
    // a script has stored 5 through NewValue.
    for (const char *name : {"OldValue", "CurValue"})
        AddClassProperty(
            tf, QLatin1String(name), [=](TypedCall &c) { return fld(c)->value(); }, nullptr, nullptr, nullptr,
            none, typeVariant, QString());
    addStoredProperty(tf, QStringLiteral("EditMask"), typeString, Variant(QString()));
    // Measures the value's text form in characters, not the storage size: the integer 125 gives 3.
    AddClassProperty(
        tf, QStringLiteral("DataSize"),
        [=](TypedCall &c) { return Variant(qint32(fld(c)->value().toString().size())); }, nullptr, nullptr,
        nullptr, none, typeInteger, QString());
    // Field type codes of the value kinds: 1 string, 3 integer, 5 Boolean, 6 float, 7 currency, 11 date-time.
    AddClassProperty(
        tf, QStringLiteral("DataType"),
        [=](TypedCall &c) {
            // The type is taken from the value in the current record, not from a field definition,
            // so the same field can report different codes on different records.
            const Variant v = fld(c)->value();
            // Stays 0 for each kind of value that the switch does not list.
            int code = 0;
            switch (v.type()) {
            case VarType::String:
                code = 1;
                break;
            case VarType::Integer:
            case VarType::SmallInt:
            case VarType::Byte:
            case VarType::Word:
            case VarType::ShortInt:
                code = 3;
                break;
            case VarType::Boolean:
                code = 5;
                break;
            case VarType::Double:
            case VarType::Single:
                code = 6;
                break;
            case VarType::Currency:
                code = 7;
                break;
            case VarType::Date:
                code = 11;
                break;
            default:
                break;
            }
            return Variant(qint32(code));
        },
        nullptr, nullptr, nullptr, none, typeByte, QString());
    addConstant(tf, QStringLiteral("IsIndexField"), none, typeBoolean, boolVal(false), true);
    addConstant(tf, QStringLiteral("LookupList"), none, typeLongInt, Variant(qint32(0)), true);
    addConstant(tf, QStringLiteral("Offset"), none, typeInteger, Variant(qint32(0)), true);
    addStoredProperty(tf, QStringLiteral("ParentField"), typeLongInt, Variant(qint32(0)));
    addStoredProperty(tf, QStringLiteral("Size"), typeInteger, Variant(qint32(0)));

    // Object fields have no sub-fields here.
    const QString of = QStringLiteral("TObjectField");
    AddClassConstructor(
        of, QStringLiteral("Create"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Fields are created by their data set"));
        },
        L, typeLongInt, QString());
    addConstant(of, QStringLiteral("FieldCount"), none, typeInteger, Variant(qint32(0)), true);
    addConstant(of, QStringLiteral("Fields"), none, typeLongInt, Variant(qint32(0)), true);
    // With no sub-fields there is no valid index, so reading and writing both raise the range
    // error, naming the index the script used.
    AddClassProperty(
        of, QStringLiteral("FieldValues"),
        [](TypedCall &c) -> Variant {
            throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(c.intArg(0)));
        },
        nullptr,
        [](TypedCall &c) -> Variant {
            throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(c.intArg(0)));
        },
        nullptr, I, typeVariant, QString());
    addConstant(of, QStringLiteral("UnNamed"), none, typeBoolean, boolVal(true), true);
    const QString dsf = QStringLiteral("TDatasetField");
    AddClassConstructor(
        dsf, QStringLiteral("Create"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Fields are created by their data set"));
        },
        L, typeLongInt, QString());
    addConstant(dsf, QStringLiteral("NestedDataset"), none, typeLongInt, Variant(qint32(0)), true);

    // Data sources: a link to a data set that scripts can hold.
    // The run-time classes are this registry's own; the makers of these classes are set here, where their Qt
    // objects are defined.
    const_cast<RTClass *>(GetClass(QStringLiteral("TDataSource")))->make = [] {
        return new ScriptDataSource;
    };
    const QString src = QStringLiteral("TDataSource");
    AddClassMethod(
        src, QStringLiteral("Edit"),
        [](TypedCall &c) {
            // An unset link converts to a null pointer, which the cast passes on; Edit then does
            // nothing instead of raising.
            auto *set = qobject_cast<ScriptDataset *>(
                requireObject(c.scriptObject().toInt())->property("tessilScript_DataSet").value<QObject *>());
            if (set)
                set->edit();
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        src, QStringLiteral("IsLinkedTo"),
        [](TypedCall &c) {
            QObject *set =
                requireObject(c.scriptObject().toInt())->property("tessilScript_DataSet").value<QObject *>();
            // The null test is needed because objectArg returns null for handle 0: without it, an
            // unlinked source would claim to be linked to nothing. It also means that the argument
            // is not looked up when the source has no link.
            return boolVal(set && set == objectArg(c.intArg(0)));
        },
        nullptr, L, typeBoolean, QString());
    AddClassProperty(
        src, QStringLiteral("State"),
        [](TypedCall &c) {
            auto *set = qobject_cast<ScriptDataset *>(
                requireObject(c.scriptObject().toInt())->property("tessilScript_DataSet").value<QObject *>());
            // Without a linked data set the state is 0; otherwise it is the data set's own state.
            return Variant(qint32(set ? set->state() : 0));
        },
        nullptr, nullptr, nullptr, none, typeInteger, QString());

    // Collections and parameters.
    auto setMake = [&](const char *name, std::function<QObject *()> make, const char *qtClass) {
        // Gives an already registered run-time class its maker and, when a Qt class name is
        // passed, ties that name to it in the object table.
        auto *rt = const_cast<RTClass *>(GetClass(QLatin1String(name)));
        rt->make = std::move(make);
        // One Qt class should lead to one run-time class. TCollection and TParams are both built
        // on ScriptCollection, so only TCollection registers the name and TParams passes null. The
        // name is added before registerClass, so the table receives a completed entry.
        if (qtClass) {
            rt->qtClasses << QLatin1String(qtClass);
            ObjectTable::instance().registerClass(rt);
        }
    };
    // Both kinds of collection are the same Qt class and differ only in the flag. The result has
    // no parent; ownership is settled by the caller.
    auto newCollection = [](bool params) {
        auto *col = new ScriptCollection;
        col->params = params;
        return col;
    };
    setMake(
        "TCollection", [=] { return newCollection(false); }, "formula::ScriptCollection");
    setMake(
        "TParams", [=] { return newCollection(true); }, nullptr);
    setMake(
        "TCollectionItem", [] { return new ScriptCollectionItem; }, "formula::ScriptCollectionItem");
    setMake(
        "TParam", [] { return new ScriptParam; }, "formula::ScriptParam");
    // Accepts parameter lists as well, since they are ScriptCollection objects too.
    auto coll = [](const TypedCall &c) { return scriptSelf<ScriptCollection>(c); };
    // Used for TParam members as well: ScriptParam derives from ScriptCollectionItem, so the cast
    // inside scriptSelf succeeds for both.
    auto item = [](const TypedCall &c) { return scriptSelf<ScriptCollectionItem>(c); };
    const QString tc = QStringLiteral("TCollection"), ti = QStringLiteral("TCollectionItem");
    AddClassConstructor(
        tc, QStringLiteral("Create"),
        [=](TypedCall &c) {
            // In a constructor call the target stands for the class to create. Passing that class
            // on gives the new handle the class the script named, also when that is a descendant.
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // Marked as owned because the new collection has no Qt parent that would delete it.
            return objectRef(newCollection(false), cls, true);
        },
        L, typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("Add"), [=](TypedCall &c) { return itemRef(coll(c)->add()); }, nullptr, none,
        typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("Insert"),
        [=](TypedCall &c) {
            ScriptCollection *col = coll(c);
            // Added at the end first, so the item gets the next free ID whatever its position will
            // be.
            ScriptCollectionItem *it = col->add();
            // Qt keeps children in creation order; an insert moves the new item to its place.
            QList<ScriptCollectionItem *> all = col->items();
            // The list already contains the new item, so it has at least one entry and the upper
            // limit is never below 0. With three old items an index of 9 becomes 3, which leaves
            // the new item at the end; a negative index becomes 0.
            int at = std::clamp(c.intArg(0), 0, int(all.size()) - 1);
            for (int i = at; i < all.size() - 1; ++i) {
                // Everything from the wanted place up to the new item is moved behind it, one by
                // one. Inserting N at 1 into A, B, C starts as A, B, C, N; moving B gives A, C, N,
                // B and moving C gives A, N, B, C. The detour over a null parent is necessary,
                // because setting the parent an object already has does not change its place.
                all[i]->setParent(nullptr);
                all[i]->setParent(col);
            }
            (void)it;
            return itemRef(it);
        },
        nullptr, I, typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("Assign"),
        [=](TypedCall &c) {
            ScriptCollection *dst = coll(c);
            auto *from = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            if (!from)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            qDeleteAll(dst->items());
            for (ScriptCollectionItem *s : from->items()) {
                // add() decides the item's class and ID, so the copies follow the target: they are
                // ScriptParam objects in a parameter list and get new IDs, while name, value, type
                // and bound mark come from the source.
                ScriptCollectionItem *n = dst->add();
                n->displayName = s->displayName;
                n->value = s->value;
                n->paramType = s->paramType;
                n->bound = s->bound;
            }
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    for (const char *name : {"BeginUpdate", "EndUpdate"})
        AddClassMethod(
            tc, QLatin1String(name), [=](TypedCall &c) { return coll(c), nothing(); }, nullptr, none,
            typeVoid, QString());
    // Deletes from a snapshot, as each destructor takes its item out of the live child list. The
    // ID counter is not reset, so items added later continue the numbering.
    AddClassMethod(
        tc, QStringLiteral("Clear"), [=](TypedCall &c) { return qDeleteAll(coll(c)->items()), nothing(); },
        nullptr, none, typeVoid, QString());
    // The index is checked by at() before anything is deleted; the item's destructor then removes
    // it from the collection, and the items behind it move up by one.
    AddClassMethod(
        tc, QStringLiteral("Delete"),
        [=](TypedCall &c) { return delete coll(c)->at(c.intArg(0)), nothing(); }, nullptr, I, typeVoid,
        QString());
    // Searches by ID, not by position: after the first of the items 0, 1 and 2 is deleted, ID 1 is
    // found at index 0. The first match wins and 0 means none. An item moved in from another
    // collection keeps its old ID, so an ID can occur twice.
    AddClassMethod(
        tc, QStringLiteral("FindItemID"),
        [=](TypedCall &c) {
            for (ScriptCollectionItem *it : coll(c)->items())
                if (it->id == c.intArg(0))
                    return itemRef(it);
            return Variant(qint32(0));
        },
        nullptr, I, typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("GetNamePath"), [=](TypedCall &c) { return Variant(coll(c)->objectName()); },
        nullptr, none, typeString, QString());
    AddClassProperty(
        tc, QStringLiteral("Count"), [=](TypedCall &c) { return Variant(qint32(coll(c)->items().size())); },
        nullptr, nullptr, nullptr, none, typeInteger, QString());
    addConstant(tc, QStringLiteral("ItemClass"), none, typeLongInt, Variant(qint32(0)), true);
    // Runs through at(), so an index outside 0 to Count - 1 raises a range error instead of giving
    // handle 0.
    AddClassProperty(
        tc, QStringLiteral("Items"), [=](TypedCall &c) { return itemRef(coll(c)->at(c.intArg(0))); }, nullptr,
        nullptr, nullptr, I, typeLongInt, QString());

    AddClassConstructor(
        ti, QStringLiteral("Create"),
        [](TypedCall &c) {
            // Handle 0 or an object that is not a collection gives null, and the item is then
            // created on its own.
            auto *col = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            auto *it = col ? col->add() : new ScriptCollectionItem;
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // The handle owns the item only when there is no collection; otherwise the Qt parent
            // is the owner and the item must not have a second one.
            return objectRef(it, cls, col == nullptr);
        },
        L, typeLongInt, QString());
    AddClassMethod(
        ti, QStringLiteral("GetNamePath"), [=](TypedCall &c) { return Variant(item(c)->displayName); },
        nullptr, none, typeString, QString());
    AddClassProperty(
        ti, QStringLiteral("DisplayName"), [=](TypedCall &c) { return Variant(item(c)->displayName); },
        nullptr, [=](TypedCall &c) { return item(c)->displayName = c.stringArg(0), nothing(); }, nullptr,
        none, typeString, QString());
    AddClassProperty(
        ti, QStringLiteral("Collection"), [=](TypedCall &c) { return objectRef(item(c)->parent()); }, nullptr,
        [=](TypedCall &c) {
            auto *col = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            // Joining another collection puts the item at its end and removes it from the previous
            // one; its ID stays. A null collection detaches it.
            item(c)->setParent(col);
            return nothing();
        },
        nullptr, none, typeLongInt, QString());
    AddClassProperty(
        ti, QStringLiteral("ID"), [=](TypedCall &c) { return Variant(qint32(item(c)->id)); }, nullptr,
        nullptr, nullptr, none, typeInteger, QString());
    AddClassProperty(
        ti, QStringLiteral("Index"),
        [=](TypedCall &c) {
            ScriptCollectionItem *it = item(c);
            auto *col = qobject_cast<ScriptCollection *>(it->parent());
            // Worked out from the current order on each read, so it changes when items before it
            // are inserted or deleted; -1 means the item is in no collection.
            return Variant(qint32(col ? col->items().indexOf(it) : -1));
        },
        nullptr, [](TypedCall &) { return nothing(); }, nullptr, none, typeInteger, QString());

    // Parameters: a named value in a parameter list.
    const QString tp = QStringLiteral("TParam"), tps = QStringLiteral("TParams");
    AddClassConstructor(
        tp, QStringLiteral("Create"),
        [](TypedCall &c) {
            auto *col = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            // In a collection, add() picks the item class from the collection's flag; an item on
            // its own is made as ScriptParam directly.
            ScriptCollectionItem *it = col ? col->add() : new ScriptParam;
            it->paramType = c.intArg(1);
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // The class comes from the call, not from the Qt object, and ownership follows the
            // same rule as for TCollectionItem: owned only without a collection.
            return objectRef(it, cls, col == nullptr);
        },
        {typeLongInt, typeInteger}, typeLongInt, QString());
    AddClassConstructor(
        tps, QStringLiteral("Create"),
        [=](TypedCall &c) {
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // The class has to be passed along here, as the Qt class name ScriptCollection is tied
            // to TCollection. The true flag makes add() create ScriptParam items.
            return objectRef(newCollection(true), cls, true);
        },
        none, typeLongInt, QString());
    // Registers one typed view on a parameter's value. All such properties share the single stored
    // Variant: read converts it on the way out, and write builds the Variant that replaces it. The
    // stored type is therefore that of the last write, and a value written through AsInteger can
    // be read through AsString.
    auto paramProp = [&](const char *name, TEPTypesType type, std::function<Variant(const Variant &)> read,
                         std::function<Variant(TypedCall &)> write) {
        AddClassProperty(
            tp, QLatin1String(name), [=](TypedCall &c) { return read(item(c)->value); }, nullptr,
            [=](TypedCall &c) {
                ScriptCollectionItem *it = item(c);
                // The conversion runs before anything is changed, so if it raises, the old value
                // and the bound mark remain.
                it->value = write(c);
                it->bound = true;
                return nothing();
            },
            nullptr, none, type, QString());
    };
    auto text = [](const Variant &v) { return Variant(v.toString()); };
    auto textIn = [](TypedCall &c) { return Variant(c.stringArg(0)); };
    for (const char *name : {"AsString", "AsMemo", "Text"})
        paramProp(name, typeString, text, textIn);
    // A null value is answered with 0 before any conversion is tried; the float, Boolean, currency
    // and date readers below treat null the same way.
    auto intOut = [](const Variant &v) { return Variant(v.isNull() ? 0 : v.toInt()); };
    paramProp("AsInteger", typeLongInt, intOut, [](TypedCall &c) { return Variant(c.intArg(0)); });
    // The value is cut to 16 bits with sign, so 40000 is stored as -25536. Reading uses the common
    // integer reader.
    paramProp("AsSmallInt", typeLongInt, intOut,
              [](TypedCall &c) { return Variant::fromSmallInt(qint16(c.intArg(0))); });
    // Cut to 16 bits without sign: 70000 is stored as 4464 and -1 as 65535.
    paramProp("AsWord", typeLongInt, intOut,
              [](TypedCall &c) { return Variant::fromWord(quint16(c.intArg(0))); });
    paramProp(
        "AsFloat", typeDouble, [](const Variant &v) { return Variant(v.isNull() ? 0.0 : v.toDouble()); },
        [](TypedCall &c) { return Variant(c.floatArg(0)); });
    // Any number other than 0 is stored as true; null reads as false.
    paramProp(
        "AsBoolean", typeBoolean, [](const Variant &v) { return Variant(!v.isNull() && v.toBool()); },
        [](TypedCall &c) { return Variant(c.intArg(0) != 0); });
    // Uses the raw currency form in both directions, so these helpers add no floating-point step
    // of their own.
    auto curr = [](const Variant &v) {
        return v.isNull() ? Variant::fromCurrency(0) : Variant::fromCurrencyRaw(v.toCurrencyRaw());
    };
    auto currIn = [](TypedCall &c) { return Variant::fromCurrencyRaw(c.valueArg(0).toCurrencyRaw()); };
    paramProp("AsCurrency", typeParserType, curr, currIn);
    // Stored as currency like AsCurrency, and so limited to the precision of that type.
    paramProp("AsBCD", typeParserType, curr, currIn);
    auto date = [](const Variant &v) {
        return v.isNull() ? Variant::fromDate(0) : Variant::fromDate(v.toDate());
    };
    // Takes the date as a day number with the time as its fraction. The three names below share
    // this code and none of them cuts a part off: 45000.5 written through AsDate keeps its half
    // day.
    auto dateIn = [](TypedCall &c) { return Variant::fromDate(c.valueArg(0).toDouble()); };
    for (const char *name : {"AsDate", "AsDateTime", "AsTime"})
        paramProp(name, typeParserType, date, dateIn);
    addStoredProperty(tp, QStringLiteral("NativeStr"), typeString, Variant(QString()));
    AddClassProperty(
        tp, QStringLiteral("AsBlob"), [](TypedCall &) { return Variant(qint32(0)); }, nullptr, nullptr,
        nullptr, none, typeLongInt, QString());
    // Lets a script set or drop the mark by itself; the value is not touched.
    AddClassProperty(
        tp, QStringLiteral("Bound"), [=](TypedCall &c) { return boolVal(item(c)->bound); }, nullptr,
        [=](TypedCall &c) { return item(c)->bound = c.intArg(0) != 0, nothing(); }, nullptr, none,
        typeBoolean, QString());
    AddClassProperty(
        tp, QStringLiteral("IsNull"), [=](TypedCall &c) { return boolVal(item(c)->value.isNull()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    // Resets the value alone; name, type and bound mark stay as they are.
    AddClassMethod(
        tp, QStringLiteral("Clear"),
        [=](TypedCall &c) { return item(c)->value = Variant::null(), nothing(); }, nullptr, none, typeVoid,
        QString());
    AddClassMethod(
        tp, QStringLiteral("Assign"),
        [=](TypedCall &c) {
            // Cast to the base class, so a plain collection item is accepted as a source too. ID
            // and position are not taken over.
            auto *from = qobject_cast<ScriptCollectionItem *>(objectArg(c.intArg(0)));
            if (!from)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            ScriptCollectionItem *it = item(c);
            it->displayName = from->displayName;
            it->value = from->value;
            it->paramType = from->paramType;
            it->bound = from->bound;
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("AssignField"),
        [=](TypedCall &c) {
            auto *f = qobject_cast<ScriptField *>(objectArg(c.intArg(0)));
            if (!f)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            ScriptCollectionItem *it = item(c);
            // Renames the parameter after the field, so later lookups by name in the list have to
            // use the field's name. AssignFieldValue below leaves the name alone.
            it->displayName = f->fieldName();
            it->value = f->value();
            it->bound = true;
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("AssignFieldValue"),
        [=](TypedCall &c) {
            auto *f = qobject_cast<ScriptField *>(objectArg(c.intArg(0)));
            if (!f)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            ScriptCollectionItem *it = item(c);
            // The value comes from the second argument; the field is only checked to be one and
            // its own value is not read.
            it->value = c.valueArg(1);
            it->bound = true;
            return nothing();
        },
        nullptr, {typeLongInt, typeVariant}, typeVoid, QString());
    // Raw data transfer to and from memory is not offered for parameters.
    for (const char *name : {"GetData", "SetData"})
        AddClassMethod(
            tp, QLatin1String(name),
            [](TypedCall &) -> Variant {
                throw EScriptException(QStringLiteral("Parameter data transfer is not available"));
            },
            nullptr, L, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("SetBlobData"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Parameter data transfer is not available"));
        },
        nullptr, {typeLongInt, typeInteger}, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("LoadFromFile"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Parameter data transfer is not available"));
        },
        nullptr, {typeString, typeInteger}, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("LoadFromStream"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Parameter data transfer is not available"));
        },
        nullptr, {typeLongInt, typeInteger}, typeVoid, QString());
    // Length of the value's text form in characters, as with DataSize of a field.
    AddClassMethod(
        tp, QStringLiteral("GetDataSize"),
        [=](TypedCall &c) { return Variant(qint32(item(c)->value.toString().size())); }, nullptr, none,
        typeInteger, QString());

    auto params = [](const TypedCall &c) { return scriptSelf<ScriptCollection>(c); };
    // Compares names without regard to case and returns the first match in list order, or null.
    // Callers choose what a miss means: FindParam gives 0, AssignValues skips, ParamByName and
    // ParamValues raise.
    auto findParam = [](ScriptCollection *col, const QString &name) -> ScriptCollectionItem * {
        for (ScriptCollectionItem *it : col->items())
            if (it->displayName.compare(name, Qt::CaseInsensitive) == 0)
                return it;
        return nullptr;
    };
    AddClassMethod(
        tps, QStringLiteral("CreateParam"),
        [=](TypedCall &c) {
            // The name is not checked against the list, so creating the same name twice gives two
            // parameters, of which lookups by name find the first.
            ScriptCollectionItem *it = params(c)->add();
            it->displayName = c.stringArg(1);
            it->paramType = c.intArg(2);
            return itemRef(it);
        },
        nullptr, {typeInteger, typeString, typeInteger}, typeLongInt, QString());
    AddClassMethod(
        tps, QStringLiteral("FindParam"),
        [=](TypedCall &c) {
            ScriptCollectionItem *it = findParam(params(c), c.stringArg(0));
            // Gives handle 0 for an unknown name, for scripts that want to test; ParamByName is
            // the variant that raises.
            return it ? itemRef(it) : Variant(qint32(0));
        },
        nullptr, S, typeLongInt, QString());
    AddClassMethod(
        tps, QStringLiteral("ParamByName"),
        [=](TypedCall &c) {
            ScriptCollectionItem *it = findParam(params(c), c.stringArg(0));
            if (!it)
                throw EScriptException(QStringLiteral("Parameter '%1' not found").arg(c.stringArg(0)));
            return itemRef(it);
        },
        nullptr, S, typeLongInt, QString());
    AddClassMethod(
        tps, QStringLiteral("AddParam"),
        [=](TypedCall &c) {
            // Handle 0 and objects of other classes are ignored. An accepted item leaves its
            // former collection, goes to the end of this list and keeps its ID.
            if (auto *it = qobject_cast<ScriptCollectionItem *>(objectArg(c.intArg(0))))
                it->setParent(params(c));
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tps, QStringLiteral("RemoveParam"),
        [=](TypedCall &c) {
            auto *it = qobject_cast<ScriptCollectionItem *>(objectArg(c.intArg(0)));
            // The parent test keeps a call on one list from taking a parameter out of another. The
            // item is detached, not deleted, so a handle the script still holds goes on referring
            // to it.
            if (it && it->parent() == params(c))
                it->setParent(nullptr);
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tps, QStringLiteral("AssignValues"),
        [=](TypedCall &c) {
            auto *from = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            if (!from)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // Matches by name, not by position. With A and B in the source and B and C here, only
            // B changes: A has no counterpart and is skipped, and C keeps its value. Parameter
            // types are not copied.
            for (ScriptCollectionItem *s : from->items())
                if (ScriptCollectionItem *it = findParam(params(c), s->displayName)) {
                    it->value = s->value;
                    it->bound = s->bound;
                }
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tps, QStringLiteral("GetParamList"),
        [=](TypedCall &c) {
            auto *list = qobject_cast<ScriptList *>(objectArg(c.intArg(0)));
            if (!list)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // Handles are appended in the order of the names. An unknown name raises at its turn,
            // with the handles found before it already in the list.
            for (const QString &n : fieldList(c.stringArg(1))) {
                ScriptCollectionItem *it = findParam(params(c), n);
                if (!it)
                    throw EScriptException(QStringLiteral("Parameter '%1' not found").arg(n));
                list->items.append(itemRef(it).toInt());
            }
            return nothing();
        },
        nullptr, {typeLongInt, typeString}, typeVoid, QString());
    AddClassMethod(
        tps, QStringLiteral("IsEqual"),
        [=](TypedCall &c) {
            // Something that is not a collection counts as different and gives False, where the
            // Assign methods raise.
            auto *other = qobject_cast<ScriptCollection *>(objectArg(c.intArg(0)));
            if (!other)
                return boolVal(false);
            const auto a = params(c)->items(), b = other->items();
            if (a.size() != b.size())
                return boolVal(false);
            // Compares position by position, so the same parameters in another order are not
            // equal. Names are compared without case; type and bound mark play no part.
            for (int i = 0; i < a.size(); ++i)
                if (a[i]->displayName.compare(b[i]->displayName, Qt::CaseInsensitive) != 0 ||
                    !a[i]->value.sameAs(b[i]->value))
                    return boolVal(false);
            return boolVal(true);
        },
        nullptr, L, typeBoolean, QString());
    // ParseSQL(SQL, DoCreate): the text with each ":name" replaced by "?", creating the parameters when
    // asked.
    AddClassMethod(
        tps, QStringLiteral("ParseSQL"),
        [=](TypedCall &c) {
            const QString sql = c.stringArg(0);
            const bool create = c.intArg(1) != 0;
            QString out;
            // Holds the quote character of the literal being read; the null character means the
            // position is outside quotes.
            QChar quote;
            for (int i = 0; i < sql.size(); ++i) {
                QChar ch = sql[i];
                if (!quote.isNull()) {
                    // Only the character that opened the literal closes it, so a double quote
                    // within single quotes is plain text. A doubled quote closes and at once
                    // reopens the literal, which leaves the text intact: 'it''s :x' is copied
                    // unchanged.
                    if (ch == quote)
                        quote = QChar();
                    out += ch;
                } else if (ch == '\'' || ch == '"') {
                    quote = ch;
                    out += ch;
                } else if (ch == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_') &&
                           (i == 0 || sql[i - 1] != ':')) {
                    // Reached only for a colon that is followed by a letter or underscore and not
                    // preceded by another colon. "10:30" and both colons of "a::int" are therefore
                    // copied as they are.
                    int j = i + 1;
                    while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                        ++j;
                    // The search ignores case, so ":ID" and ":id" create one parameter, although
                    // each place in the text gets its own question mark.
                    if (create && !findParam(params(c), sql.mid(i + 1, j - i - 1)))
                        params(c)->add()->displayName = sql.mid(i + 1, j - i - 1);
                    out += '?';
                    // The loop adds 1, so this continues at the first character after the name. In
                    // "a=:id," the colon is at 2 and j stops at 5; the name is the 2 characters
                    // from 3, and the next pass reads the comma.
                    i = j - 1;
                } else {
                    out += ch;
                }
            }
            return Variant(out);
        },
        nullptr, {typeString, typeBoolean}, typeString, QString());
    AddClassProperty(
        tps, QStringLiteral("Items"), [=](TypedCall &c) { return itemRef(params(c)->at(c.intArg(0))); },
        nullptr, nullptr, nullptr, I, typeLongInt, QString());
    AddClassProperty(
        tps, QStringLiteral("ParamValues"),
        [=](TypedCall &c) {
            ScriptCollectionItem *it = findParam(params(c), c.stringArg(0));
            if (!it)
                throw EScriptException(QStringLiteral("Parameter '%1' not found").arg(c.stringArg(0)));
            return it->value;
        },
        nullptr,
        [=](TypedCall &c) {
            // Writing does not create a parameter: an unknown name raises just as it does on
            // reading.
            ScriptCollectionItem *it = findParam(params(c), c.stringArg(0));
            if (!it)
                throw EScriptException(QStringLiteral("Parameter '%1' not found").arg(c.stringArg(0)));
            // The name used as index is argument 0, which puts the new value at 1; setters of
            // properties without an index find it at 0.
            it->value = c.valueArg(1);
            it->bound = true;
            return nothing();
        },
        nullptr, S, typeVariant, QString());
}

} // namespace formula

#include "dataextras.moc"
