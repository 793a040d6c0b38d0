/*
 * Exercises the class registry and the handle table behind script objects: member lookup along the
 * class chain, property writes, construction, error texts and handle lifetime. Objects are
 * addressed by 32-bit handles, so a case typically obtains a handle, then reads or writes members
 * through it. Member accesses go through one fixture helper, which builds the parser operation,
 * looks up the member by name and dispatches to the registry. A small hand-made class chain serves
 * the lookup and registration rules; other cases use the component registry with real widgets,
 * streams, datasets and bitmaps. ObjectTable and MemoryBlocks are shared instances that outlive a
 * single test.
 */
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include "formula/classes/scriptobjects.h"
#include "formula/classes/vclclasses.h"
#include "formula/functions/memoryblocks.h"
#include "formula/functions/scriptdataset.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

// Calls the three object-access functions as compiled member accesses do.
class ObjectAccess : public ::testing::Test
{
protected:
    // Selects the registry function that access() calls. Read covers method calls as well as
    // property reads.
    enum Access { Read, Write, Construct };
    // Not reset between calls, so after a failed check it may still hold the text of an earlier,
    // expected error.
    QString lastError;
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "last interpreter error: " << lastError.toStdString() << "\n";
    }

    // args is a non-const reference because the operation points at its elements: a member that
    // writes to a parameter changes the caller's vector, as Find does with its index.
    Variant access(TEPCustomRegClasses &reg, qint32 target, const char *member, std::vector<Variant> &args,
                   Access how = Read)
    {
        // op stores addresses of obj, result and the arguments, so it is valid only during this
        // call.
        Variant obj(target);
        TParserOperation op;
        op.ForObject = &obj;
        op.UndefFuncName = QString::fromLatin1(member);
        // The pointers hold only as long as the vector is not resized before the call returns.
        for (Variant &a : args)
            op.Args.push_back(&a);
        op.ArgCnt = int(args.size());
        // Starts as byte 0, so the returned value is defined even if the call stores nothing.
        Variant result = Variant::fromByte(0);
        op.Dest = &result;
        bool ctor = false;
        // The lookup knows the name but not the target. Several classes may register the same
        // name, so choosing by run-time class is left to the call below, as is the message for
        // unknown names, which contains the object's class.
        op.FoundAtIdx = reg.FindRegMember(op.UndefFuncName, ctor);
        try {
            if (how == Read)
                reg.ExecObjMethod(op);
            else if (how == Write)
                reg.SetObjProp(op);
            else
                reg.CreateObject(op);
        } catch (const Exception &e) {
            lastError = e.message(); // for failure messages of unexpected errors
            // Rethrows the same exception object, so the caller still sees its original type and
            // message.
            throw;
        }
        return result;
    }
    // Takes the arguments by value, so whatever the member writes back is lost. Use access() with
    // a vector of your own to see output parameters.
    Variant get(TEPCustomRegClasses &reg, qint32 target, const char *member, std::vector<Variant> args = {})
    {
        return access(reg, target, member, args);
    }
    // The value to assign comes last, after any index arguments: Pixels takes x, y and then the
    // colour.
    void set(TEPCustomRegClasses &reg, qint32 target, const char *member, std::vector<Variant> args)
    {
        access(reg, target, member, args, Write);
    }
    // The target here is a class handle, not an object handle; the result is the handle of the new
    // object. Passing another member name as ctor provokes the error for members that cannot
    // construct.
    qint32 create(TEPCustomRegClasses &reg, const char *cls, std::vector<Variant> args = {},
                  const char *ctor = "Create")
    {
        qint32 h = ObjectTable::instance().classHandle(reg.GetClass(QString::fromLatin1(cls)));
        return access(reg, h, ctor, args, Construct).toInt();
    }
    // Compares the whole text but not the exception class. Exceptions not derived from Exception
    // are not caught here and fail the test, so Boom passes only if the registry translates its
    // std::out_of_range.
    template <typename F> void expectMessage(F &&f, const QString &message)
    {
        try {
            f();
            ADD_FAILURE() << "no exception, expected " << message.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
};

// A registry with a small class chain A <- B <- C for lookup rules.
class ChainRegistry : public TEPCustomRegClasses
{
public:
    ChainRegistry()
    {
        // Parents come first: define() needs the parent's pointer, and RegisterClassType rejects a
        // parent name that is not registered yet.
        a = define("A", rtObject());
        b = define("B", a);
        c = define("C", b);
        // A names no parent here; its place below rtObject() comes from the RTClass record made
        // above.
        RegisterClassType("A", "", a);
        RegisterClassType("B", "A", b);
        RegisterClassType("C", "B", c);
        // The lambda keeps just the pointer, which is fine for string literals but would dangle
        // for a temporary string.
        auto says = [](const char *who) {
            return [who](TypedCall &) { return Variant(QString::fromLatin1(who)); };
        };
        // Who is registered for A and B but not for C, so a C object has to fall back to B.
        AddClassMethod("A", "Who", says("A"), nullptr, {typeVoid}, typeString, QString());
        AddClassMethod("B", "Who", says("B"), nullptr, {typeVoid}, typeString, QString());
        // The reader is the only accessor given, so a write ends in the "not writeable" message.
        AddClassProperty("A", "ReadOnly", says("r"), nullptr, nullptr, nullptr, {typeVoid}, typeString,
                         QString());
        // Takes exactly one integer index: Items[2] reads as 20, while two indexes are an argument
        // mismatch.
        AddClassProperty(
            "A", "Items", [](TypedCall &call) { return Variant(call.intArg(0) * 10); }, nullptr, nullptr,
            nullptr, {typeInteger}, typeInteger, QString());
        // Boom and Strict differ in the kind of exception: a standard one is replaced by the
        // generic message, a parser error keeps its own text.
        AddClassMethod(
            "A", "Boom", [](TypedCall &) -> Variant { throw std::out_of_range("index"); }, nullptr,
            {typeVoid}, typeVoid, QString());
        AddClassMethod(
            "A", "Strict", [](TypedCall &) -> Variant { throw EFuncParamsError("kept"); }, nullptr,
            {typeVoid}, typeVoid, QString());
    }
    const RTClass *a, *b, *c;

private:
    // make builds a plain QObject for each class, so A, B and C objects differ in their RTClass,
    // not in their Qt type. Ownership of the record passes to addRTClass; the returned pointer is
    // only borrowed.
    const RTClass *define(const char *name, const RTClass *parent)
    {
        auto rt = std::make_unique<RTClass>();
        rt->name = QString::fromLatin1(name);
        rt->parent = parent;
        rt->make = [] { return new QObject; };
        return addRTClass(std::move(rt));
    }
};

TEST_F(ObjectAccess, NearestRegisteredMemberWinsByRunTimeClass)
{
    ChainRegistry reg;
    // The three spellings of Who below also show that member names ignore case.
    qint32 ha = create(reg, "A"), hb = create(reg, "B"), hc = create(reg, "C");
    EXPECT_EQ(get(reg, ha, "Who").toString(), "A");
    EXPECT_EQ(get(reg, hb, "who").toString(), "B");
    EXPECT_EQ(get(reg, hc, "WHO").toString(), "B");
    // The constructor registered for TObject made objects of the classes named.
    EXPECT_EQ(get(reg, hc, "ClassName").toString(), "C");
    ObjectTable::instance().release(ha);
    ObjectTable::instance().release(hb);
    ObjectTable::instance().release(hc);
}

TEST_F(ObjectAccess, MessagesOfTheAccessFunctions)
{
    ChainRegistry reg;
    qint32 h = create(reg, "C");
    // The messages name the object's own class C, although the members are registered for A.
    expectMessage([&] { set(reg, h, "ReadOnly", {S("x")}); },
                  "The object property is not writeable: C.ReadOnly");
    expectMessage([&] { get(reg, h, "Items", {I(1), I(2)}); }, "Arguments mismatching C.Items");
    EXPECT_EQ(get(reg, h, "Items", {I(2)}).toInt(), 20);
    expectMessage([&] { get(reg, h, "Boom"); }, "Invalid object reference"); // native failure
    expectMessage([&] { get(reg, h, "Strict"); }, "kept");                   // parser errors pass unchanged
    expectMessage([&] { get(reg, h, "Nothing"); }, "Invalid object method: C.Nothing");
    expectMessage([&] { get(reg, 0, "Who"); }, "Invalid object reference");
    // Who exists, but it is no constructor, so construction rejects it.
    expectMessage([&] { create(reg, "C", {}, "Who"); }, "Invalid object method: C.Who");
    std::vector<Variant> none;
    // Handle 0 gives a class message here, whereas the read with handle 0 above gives the object
    // message.
    expectMessage([&] { access(reg, 0, "Create", none, Construct); }, "Invalid class reference");

    // A freed object's handle is stale, also for its members.
    get(reg, h, "Free");
    expectMessage([&] { get(reg, h, "Who"); }, "Invalid object reference");
    expectMessage([&] { get(reg, h, "Free"); }, "Invalid object reference");
}

TEST_F(ObjectAccess, RegistrationRules)
{
    ChainRegistry reg;
    int members = reg.RegMemberCount();
    // ChainRegistry does not add this class itself; the base registry already brings it along.
    expectMessage([&] { reg.RegisterClassType("Exception", "", nullptr); },
                  "Class already exists: Exception");
    expectMessage([&] { reg.RegisterClassType("X", "Nope", nullptr); }, "Parent class does not exist: Nope");
    expectMessage([&] { reg.AddClassMethod("Nope", "M", nullptr, nullptr, {typeVoid}, typeVoid, {}); },
                  "Class does not exist: Nope");
    // The clash check ignores case and applies per class: B could register its own Who, but a
    // second one for A is refused. The message shows the name as passed.
    expectMessage([&] { reg.AddClassMethod("A", "who", nullptr, nullptr, {typeVoid}, typeVoid, {}); },
                  "A class method with this name already exists: who");
    expectMessage([&] { reg.ClearClassMember("A", "Missing"); },
                  "A class method with this name does not exists: Missing");
    reg.UnregisterClassType("B"); // takes C and the members of both along
    EXPECT_EQ(reg.GetClass("C"), nullptr);
    // Below A the chain has a single member, B's Who, so the count drops by one. It also shows
    // that the refused registrations above added nothing.
    EXPECT_EQ(reg.RegMemberCount(), members - 1);
    EXPECT_NE(reg.GetClass("A"), nullptr);
}

TEST_F(ObjectAccess, ExceptionObjectsRoundTrip)
{
    TEPCustomRegClasses reg;
    qint32 h = create(reg, "EScriptException", {S("Note fehlt")});
    EXPECT_EQ(get(reg, h, "Message").toString(), "Note fehlt");
    set(reg, h, "Message", {S("Neu")});
    try {
        // The exception is raised with the current Message, so the text set afterwards counts, not
        // the one given to the constructor.
        reg.RaiseHandle(h);
        FAIL();
    } catch (const EScriptException &e) {
        EXPECT_EQ(e.message(), "Neu");
    }
    qint32 caught = reg.HandleOfException(EConvertError("bad"));
    // The script sees the class as "Exception", yet raising the handle again below throws
    // EConvertError: the C++ type survives the round trip.
    EXPECT_EQ(get(reg, caught, "ClassName").toString(), "Exception");
    EXPECT_EQ(get(reg, caught, "Message").toString(), "bad");
    EXPECT_THROW(reg.RaiseHandle(caught), EConvertError);
    EXPECT_THROW(reg.RaiseHandle(0), ESyntaxError);
    ObjectTable::instance().release(h);
    ObjectTable::instance().release(caught);
}

TEST_F(ObjectAccess, QtPropertiesAndNamedChildren)
{
    TEPVCLClasses reg;
    QWidget form;
    form.setObjectName("Form1");
    // The form owns the edit. Deleting the edit later is still fine, since a QObject removes
    // itself from its parent when destroyed.
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("edtName");
    edit->setText("Anna");
    Variant formRef;
    // "Self" resolves to the form passed in, which gets a handle without having been created by
    // the registry.
    ASSERT_TRUE(reg.ResolveComponent("Self", &form, formRef));
    qint32 f = formRef.toInt();
    qint32 e = get(reg, f, "EDTNAME").toInt(); // a child by name
    EXPECT_EQ(get(reg, e, "Text").toString(), "Anna");
    set(reg, e, "Text", {S("Berta")});
    EXPECT_EQ(edit->text(), "Berta");
    EXPECT_EQ(get(reg, e, "Enabled").toInt(), 1);
    EXPECT_TRUE(get(reg, e, "Font").isNull()); // a property kind scripts cannot hold
    EXPECT_EQ(get(reg, e, "Name").toString(), "edtName");
    // An edit control finds members registered for its ancestors.
    EXPECT_EQ(get(reg, e, "ClassName").toString(), "TEdit");
    get(reg, e, "SetFocus");
    EXPECT_EQ(get(reg, e, "GetTextBuf").toString(), "Berta");
    Variant classRef;
    // A registered class name resolves to a class handle, the kind of target a constructor call
    // needs.
    ASSERT_TRUE(reg.ResolveComponent("TStringList", &form, classRef));
    EXPECT_TRUE(ObjectTable::instance().isClass(classRef.toInt()));
    EXPECT_FALSE(reg.ResolveComponent("Unbekannt", &form, classRef));
    delete edit;
    // Deleting the widget directly in C++ makes its handle stale too, without release() or Free.
    expectMessage([&] { get(reg, e, "Text"); }, "Invalid object reference");
}

TEST_F(ObjectAccess, StringListFindWritesTheIndexBack)
{
    TEPVCLClasses reg;
    qint32 h = create(reg, "TStringList");
    set(reg, h, "Sorted", {I(1)});
    for (const char *s : {"Meier", "Adam", "Zander"})
        get(reg, h, "Add", {S(s)});
    // Sorted was switched on before the names were added, so they stand as Adam, Meier, Zander.
    EXPECT_EQ(get(reg, h, "Strings", {I(0)}).toString(), "Adam");
    // -1 is no valid index, so a changed value proves that Find wrote to the argument.
    std::vector<Variant> args{S("meier"), I(-1)};
    Variant found = access(reg, h, "Find", args);
    EXPECT_EQ(found.type(), VarType::Boolean);
    EXPECT_TRUE(found.toBool());
    // "meier" matches "Meier" at index 1 without regard to case.
    EXPECT_EQ(args[1].toInt(), 1);
    args = {S("Bauer"), I(-1)};
    EXPECT_FALSE(access(reg, h, "Find", args).toBool());
    // Bauer belongs between Adam at 0 and Meier at 1, so the insertion index is 1.
    EXPECT_EQ(args[1].toInt(), 1); // where it would go
    set(reg, h, "CommaText", {S("a,\"b c\",d")});
    // CommaText replaces the three names instead of appending, and the quotes keep "b c" together
    // as one entry.
    EXPECT_EQ(get(reg, h, "Count").toInt(), 3);
    EXPECT_EQ(get(reg, h, "Strings", {I(1)}).toString(), "b c");
    expectMessage([&] { get(reg, h, "Strings", {I(7)}); }, "Invalid object reference");
    get(reg, h, "Free");
}

TEST_F(ObjectAccess, DatasetRecordsAndStreams)
{
    TEPVCLClasses reg;
    auto *ds = new MemoryScriptDataset({"ID", "Name", "Note"});
    qint32 h = ObjectTable::instance().addObject(ds, nullptr, true);
    get(reg, h, "Open");
    get(reg, h, "AppendRecord", {I(1), S("Anna"), Variant::null()});
    EXPECT_EQ(get(reg, h, "RecordCount").toInt(), 1);
    // Field names ignore case as well.
    EXPECT_EQ(get(reg, h, "FieldValues", {S("name")}).toString(), "Anna");
    EXPECT_TRUE(get(reg, h, "FieldValues", {S("Note")}).isNull());
    ObjectTable::instance().release(h);

    qint32 s = create(reg, "TMemoryStream");
    // The block is passed to the script as a plain number; Write takes that number and a byte
    // count.
    qint32 block = MemoryBlocks::instance().alloc(8);
    get(reg, s, "Write", {I(block), I(8)});
    EXPECT_EQ(get(reg, s, "Position").toInt(), 8);
    // Origin 2 counts from the end: 8 - 3 = 5.
    EXPECT_EQ(get(reg, s, "Seek", {I(-3), I(2)}).toInt(), 5);
    set(reg, s, "Size", {I(2)});
    EXPECT_EQ(get(reg, s, "Size").toInt(), 2);
    // The position was 5, behind the new end, and is pulled back to 2.
    EXPECT_EQ(get(reg, s, "Position").toInt(), 2);
    expectMessage(
        [&] {
            get(reg, s, "Write", {I(block), I(9)});
        },
        "Invalid object reference"); // past the block
    get(reg, s, "Free");
}

TEST_F(ObjectAccess, StreamPositionsBeyondFourGigabytesShowTheirLowBits)
{
    TEPVCLClasses reg;
    QTemporaryDir tmp;
    std::vector<Variant> args{Variant(tmp.filePath("big.bin")), I(0xFFFF)};
    qint32 h = create(reg, "TFileStream", args);
    // Reaches the C++ object behind the handle, because a script's 32-bit integer cannot set a
    // position this large.
    auto *stream = qobject_cast<ScriptStream *>(ObjectTable::instance().object(h));
    ASSERT_NE(stream, nullptr);
    stream->setPosition((qint64(1) << 32) + 5); // sparse: nothing is written
    // 2^32 + 5 is 4294967301; its low 32 bits are 5.
    EXPECT_EQ(get(reg, h, "Position").toInt(), 5);
    set(reg, h, "Position", {I(-1)}); // sign-extended: before the start, so the start
    EXPECT_EQ(stream->position(), 0);
    get(reg, h, "Free");
}

TEST_F(ObjectAccess, WindowMembersWithoutDirectQtCounterpart)
{
    TEPVCLClasses reg;
    qint32 form = create(reg, "TForm", {I(0)});
    set(reg, form, "ClientWidth", {I(200)});
    get(reg, form, "ScaleBy", {I(3), I(2)});
    // ScaleBy multiplies by the first and divides by the second argument: 200 * 3 / 2 = 300. The
    // zero divisor below is therefore refused.
    EXPECT_EQ(get(reg, form, "ClientWidth").toInt(), 300);
    expectMessage([&] { get(reg, form, "ScaleBy", {I(1), I(0)}); }, "Invalid object reference");
    EXPECT_EQ(get(reg, form, "TileMode").toInt(), 0);
    set(reg, form, "TileMode", {I(1)});
    EXPECT_EQ(get(reg, form, "TileMode").toInt(), 1);
    EXPECT_EQ(get(reg, form, "Handle").toInt(), 0); // no raw window handles
    qint32 button = create(reg, "TButton", {I(form)});
    EXPECT_EQ(get(reg, form, "ControlCount").toInt(), 1);
    // An object already in the table is reported under its existing handle, so handles can be
    // compared as numbers.
    EXPECT_EQ(get(reg, button, "Parent").toInt(), form);
    get(reg, form, "Free"); // takes the button along
    expectMessage([&] { get(reg, button, "ClassName"); }, "Invalid object reference");
}

TEST_F(ObjectAccess, BookmarksLookupsAndParameters)
{
    TEPVCLClasses reg;
    auto *data = new MemoryScriptDataset({"ID", "Name"});
    for (int i = 1; i <= 4; ++i)
        data->addRow({I(i), Variant(QStringLiteral("N%1").arg(i))});
    qint32 h = ObjectTable::instance().addObject(data, nullptr, true);
    get(reg, h, "Open");
    get(reg, h, "MoveBy", {I(2)});
    // Open starts at record 1 and MoveBy(2) leads to record 3, which the bookmark remembers.
    qint32 mark = get(reg, h, "GetBookmark").toInt();
    EXPECT_EQ(get(reg, h, "Lookup", {S("ID"), I(4), S("Name")}).toString(), "N4");
    // A key without a match yields null, not an error.
    EXPECT_TRUE(get(reg, h, "Lookup", {S("ID"), I(9), S("Name")}).isNull());
    EXPECT_EQ(get(reg, h, "RecNo").toInt(), 3); // a lookup does not move
    get(reg, h, "First");
    get(reg, h, "GotoBookmark", {I(mark)});
    EXPECT_EQ(get(reg, h, "FieldValues", {S("ID")}).toInt(), 3);
    expectMessage([&] { get(reg, h, "GotoBookmark", {I(99)}); }, "Invalid object reference");
    // With no filter set, FindNext steps from record 3 to 4; the next call finds nothing, and
    // Found keeps that outcome.
    EXPECT_EQ(get(reg, h, "FindNext").toInt(), 1);
    EXPECT_EQ(get(reg, h, "FindNext").toInt(), 0); // past the last record
    EXPECT_EQ(get(reg, h, "Found").toInt(), 0);
    expectMessage([&] { set(reg, h, "Filtered", {I(1)}); }, "Invalid object reference");
    ObjectTable::instance().release(h);

    qint32 params = create(reg, "TParams");
    EXPECT_EQ(
        get(reg, params, "ParseSQL", {S("SELECT * FROM T WHERE ID = :id AND N = ':x' AND D = :d"), I(1)})
            .toString(),
        "SELECT * FROM T WHERE ID = ? AND N = ':x' AND D = ?");
    // id and d count; the ':x' inside quotes stays plain text.
    EXPECT_EQ(get(reg, params, "Count").toInt(), 2);
    qint32 p = get(reg, params, "ParamByName", {S("ID")}).toInt();
    set(reg, p, "AsInteger", {I(7)});
    EXPECT_EQ(get(reg, params, "ParamValues", {S("id")}).toInt(), 7);
    // Assigning a value through AsInteger is enough to mark the parameter as bound.
    EXPECT_EQ(get(reg, p, "Bound").toInt(), 1);
    expectMessage([&] { get(reg, params, "ParamByName", {S("nope")}); }, "Invalid object reference");
    get(reg, params, "Free");
    expectMessage([&] { get(reg, p, "AsInteger"); }, "Invalid object reference"); // went with its list
}

TEST_F(ObjectAccess, PicturesDrawAndTravelThroughClipboardBlocks)
{
    TEPVCLClasses reg;
    qint32 bmp = create(reg, "TBitmap");
    set(reg, bmp, "Width", {I(20)});
    set(reg, bmp, "Height", {I(10)});
    qint32 canvas = get(reg, bmp, "Canvas").toInt();
    set(reg, canvas, "Pixels", {I(3), I(4), I(0x0000FF)}); // red as $00BBGGRR
    EXPECT_EQ(get(reg, canvas, "Pixels", {I(3), I(4)}).toInt(), 0x0000FF);
    // x = 30 lies outside the 20 pixel width: reading there gives -1 and no error.
    EXPECT_EQ(get(reg, canvas, "Pixels", {I(30), I(4)}).toInt(), -1);
    EXPECT_EQ(get(reg, bmp, "Modified").toInt(), 1);

    qint32 picture = create(reg, "TPicture");
    get(reg, picture, "Assign", {I(bmp)});
    // Three output parameters, hence a vector of our own: the format comes back in out[0] and a
    // non-zero block number in out[1].
    std::vector<Variant> out{I(0), I(0), I(0)};
    access(reg, picture, "SaveToClipboardFormat", out);
    EXPECT_EQ(out[0].type(), VarType::Word);
    EXPECT_EQ(out[0].toInt(), 2);
    EXPECT_NE(out[1].toInt(), 0);
    qint32 copy = create(reg, "TBitmap");
    get(reg, copy, "LoadFromClipboardFormat", {out[0], out[1], out[2]});
    EXPECT_EQ(get(reg, copy, "Width").toInt(), 20);
    // The red pixel proves that the content made the trip, not just the size.
    EXPECT_EQ(get(reg, get(reg, copy, "Canvas").toInt(), "Pixels", {I(3), I(4)}).toInt(), 0x0000FF);
    expectMessage(
        [&] {
            get(reg, copy, "LoadFromClipboardFormat", {I(2), I(12345), I(0)});
        },
        "Invalid object reference"); // no block at that address
    expectMessage([&] { get(reg, bmp, "ScanLine", {I(0)}); }, "Invalid object reference");
    // The canvas handle came from the bitmap and is not freed on its own.
    for (qint32 h : {bmp, picture, copy})
        get(reg, h, "Free");
}

} // namespace

} // namespace formula::test
