// Group 8: system functions. Automation objects do not exist here; memory functions work on checked blocks
// (MemoryBlocks), not on process memory.

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <cstring>
#include <random>

#include "formula/functions/builtins.h"
#include "formula/functions/memoryblocks.h"
#include "formula/functions/scriptmessages.h"
#include "formula/parsererrors.h"

namespace formula {

namespace {

// The slot is created on first use and not deleted, so it stays usable while other statics are
// being destroyed. Returning a reference lets setScriptMessageHandler replace the same object that
// showScriptMessage later tests.
ScriptMessageHandler &handlerSlot()
{
    static ScriptMessageHandler *h = new ScriptMessageHandler;
    return *h;
}

// Picks the lowest button bit between 1 and 2048, so 8 | 32 gives 8. A mask with none of these
// bits gives 4, the OK bit.
int firstButton(int buttons)
{
    for (int bit = 1; bit <= 2048; bit <<= 1)
        if (buttons & bit)
            return bit;
    return 4;
}

// Asks the user with a modal box and returns the bit of the clicked button, in the same coding
// that a custom handler has to return.
int defaultAnswer(const ScriptMessage &m)
{
    // A QMessageBox needs a QApplication. With a plain core application, or none at all, the cast
    // gives null and the first offered button becomes the answer without asking.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return firstButton(m.buttons);
    QMessageBox box;
    box.setWindowTitle(m.caption.isEmpty() ? QCoreApplication::applicationName() : m.caption);
    box.setText(m.text);
    switch (m.kind) {
    case ScriptMessage::Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case ScriptMessage::Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case ScriptMessage::Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case ScriptMessage::Kind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        break;
    }
    // Buttons are added in table order. Bits 8 and 16 share one label but stay distinct answers,
    // because the click is matched by button pointer and not by text.
    static const struct
    {
        int bit;
        const char *text;
        QMessageBox::ButtonRole role;
    } buttons[] = {{1, "Ja", QMessageBox::YesRole},
                   {2, "Nein", QMessageBox::NoRole},
                   {4, "OK", QMessageBox::AcceptRole},
                   {8, "Abbrechen", QMessageBox::RejectRole},
                   {16, "Abbrechen", QMessageBox::RejectRole},
                   {32, "Wiederholen", QMessageBox::AcceptRole},
                   {64, "Ignorieren", QMessageBox::AcceptRole},
                   {128, "Alle", QMessageBox::YesRole},
                   {256, "Alle Nein", QMessageBox::NoRole},
                   {512, "Alle Ja", QMessageBox::YesRole},
                   {1024, "Hilfe", QMessageBox::HelpRole},
                   {2048, "Schließen", QMessageBox::RejectRole}};
    std::vector<std::pair<QAbstractButton *, int>> made;
    for (const auto &b : buttons)
        if (m.buttons & b.bit)
            made.emplace_back(box.addButton(QString::fromUtf8(b.text), b.role), b.bit);
    // With no known bit in the mask, an OK button is added here and tied to bit 4, so that
    // clicking it still maps to an answer.
    if (made.empty())
        made.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), 4);
    box.exec();
    for (auto &[button, bit] : made)
        if (box.clickedButton() == button)
            return bit;
    // Reached when none of the added buttons counts as clicked. Cancel is preferred if it was
    // offered, so 4 | 8 gives 8.
    return (m.buttons & 8) ? 8 : firstButton(m.buttons);
}

} // namespace

// Replaces the handler for all later messages. Passing an empty handler brings back the built-in
// message box.
void setScriptMessageHandler(ScriptMessageHandler handler)
{
    handlerSlot() = std::move(handler);
}

int showScriptMessage(const ScriptMessage &message)
{
    // An installed handler takes over completely and its return value goes back unchanged. It must
    // therefore be a single button bit, since the callers compare it with single bits.
    if (handlerSlot())
        return handlerSlot()(message);
    return defaultAnswer(message);
}

namespace fn {

namespace {

// Narrows to the 32-bit integer that scripts work with; the qint64 parameter lets signed and
// unsigned 32-bit expressions share this helper.
Variant integer(qint64 v)
{
    return Variant(qint32(v));
}
Variant boolean(bool b)
{
    return typedResult(PT::Boolean, b ? 1 : 0);
}

[[noreturn]] void noAutomation()
{
    throw Exception(QStringLiteral("Automation objects are not available on this platform"));
}

// One generator serves fRandom and fRandomize. Until fRandomize reseeds it, each program run
// produces the same sequence.
std::mt19937 &rng()
{
    static std::mt19937 *g = new std::mt19937(0); // fixed start, like an unseeded classic generator
    return *g;
}

// The argument is read before the throw, so an exception from reading it would come first.
void fCreateComObject(const Call &c)
{
    (void)c.toStr(0);
    noAutomation();
}
void fCreateOleObject(const Call &c)
{
    (void)c.toStr(0);
    noAutomation();
}
// The argument is ignored, and the 0 returned here counts as success in fSucceeded.
void fCoInitialize(const Call &c)
{
    c.result(integer(0)); // S_OK: nothing to initialise
}
void fCoUnInitialize(const Call &) {}
// The top bit of a result code marks failure, so the sign of the 32-bit value is enough to decide.
void fSucceeded(const Call &c)
{
    c.result(boolean(c.toInt(0) >= 0));
}
void fFailed(const Call &c)
{
    c.result(boolean(c.toInt(0) < 0));
}
// Takes the low 16 bits: 0x80070005 gives 5.
void fResultCode(const Call &c)
{
    c.result(integer(quint32(c.toInt(0)) & 0xFFFF));
}
// Takes the 13 bits above the code: 0x80070005 gives 7. The unsigned cast keeps the sign from
// being shifted in.
void fResultFacility(const Call &c)
{
    c.result(integer((quint32(c.toInt(0)) >> 16) & 0x1FFF));
}
// The shift works on an unsigned value, so a failure gives 1; shifting the signed value would give
// -1.
void fResultSeverity(const Call &c)
{
    c.result(integer(quint32(c.toInt(0)) >> 31));
}
// Joins severity, facility and code at bits 31, 16 and 0. The parts are not masked, so a code
// above 0xFFFF would run into the facility bits. Severity 1, facility 7 and code 5 give
// 0x80070005, which the script sees as -2147024891.
void fMakeResult(const Call &c)
{
    quint32 r = (quint32(c.toInt(0)) << 31) | (quint32(c.toInt(1)) << 16) | quint32(c.toInt(2));
    c.result(integer(qint32(r)));
}
// Kind, caption and buttons keep the defaults of ScriptMessage, and the answer is dropped because
// the function has no result.
void fShowMessage(const Call &c)
{
    ScriptMessage m;
    m.text = c.toStr(0);
    showScriptMessage(m);
}
void fMessageBox(const Call &c)
{
    // The owner window handle is not used: scripts hold no window handles.
    ScriptMessage m;
    m.text = c.toStr(1);
    m.caption = c.toStr(2);
    quint32 flags = quint32(c.toInt(3));
    // The low four flag bits index this table: 0 is OK, 1 OK and Cancel, 2 Abort, Retry and
    // Ignore, 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and Cancel. Higher values fall back to
    // OK.
    static const int sets[] = {4, 4 | 8, 16 | 32 | 64, 1 | 2 | 8, 1 | 2, 32 | 8};
    m.buttons = sets[(flags & 0xF) < 6 ? (flags & 0xF) : 0];
    // The next four bits choose the icon. Flags 0x34 therefore show a warning with Yes and No.
    switch (flags & 0xF0) {
    case 0x10:
        m.kind = ScriptMessage::Kind::Error;
        break;
    case 0x20:
        m.kind = ScriptMessage::Kind::Confirmation;
        break;
    case 0x30:
        m.kind = ScriptMessage::Kind::Warning;
        break;
    default:
        m.kind = ScriptMessage::Kind::Information;
        break;
    }
    // The answer bit is translated to the Windows id. A bit that the chain doesn't name, which
    // includes bit 2, ends as 7.
    int bit = showScriptMessage(m);
    // IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7
    int id = bit == 4 ? 1 : bit == 8 ? 2 : bit == 16 ? 3 : bit == 32 ? 4 : bit == 64 ? 5 : bit == 1 ? 6 : 7;
    c.result(integer(id));
}
// Works like fMessageBox, but the script passes the button mask directly. The fourth declared
// argument is not read.
void fMessageDlg(const Call &c)
{
    ScriptMessage m;
    m.text = c.toStr(0);
    int kind = c.toInt(1);
    // Numbers 0 to 4 are cast straight to the enum, so the order of its values decides what a
    // script's number means.
    m.kind = kind >= 0 && kind <= 4 ? ScriptMessage::Kind(kind) : ScriptMessage::Kind::Custom;
    // Keeps the twelve bits that have a button. A mask such as 4096 becomes 0 and is then replaced
    // by OK.
    m.buttons = c.toInt(2) & 0xFFF;
    if (m.buttons == 0)
        m.buttons = 4;
    int bit = showScriptMessage(m);
    // Answer codes of the dialog: OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7, All 8,
    // NoToAll 9, YesToAll 10, Close 11; Help gives 0.
    static const std::pair<int, int> codes[] = {{1, 6},   {2, 7},    {4, 1},    {8, 2},
                                                {16, 3},  {32, 4},   {64, 5},   {128, 8},
                                                {256, 9}, {512, 10}, {1024, 0}, {2048, 11}};
    // Stays at Cancel when a handler returns something that is not one of the bits in the table.
    int code = 2;
    for (auto [b, r] : codes)
        if (b == bit)
            code = r;
    c.result(typedResult(PT::Word, code));
}
void fAllocMem(const Call &c)
{
    c.result(integer(MemoryBlocks::instance().alloc(c.toInt(0))));
}
// Compares n bytes of two blocks. A count of zero or less counts as equal, and the addresses are
// not looked up at all.
void fCompareMem(const Call &c)
{
    qint64 n = c.toInt(2);
    if (n <= 0) {
        c.result(boolean(true));
        return;
    }
    // Each address is resolved together with the length, because memcmp reads all n bytes from
    // both pointers.
    const char *a = MemoryBlocks::instance().span(c.toInt(0), n);
    const char *b = MemoryBlocks::instance().span(c.toInt(1), n);
    c.result(boolean(std::memcmp(a, b, size_t(n)) == 0));
}
void fReallocMem(const Call &c)
{
    qint32 address = c.toInt(0);
    // The block may move, so the new address is written back into the script's variable instead of
    // being returned.
    c.arg(0) = Variant(MemoryBlocks::instance().realloc(address, c.toInt(1)));
}
void fFreeMem(const Call &c)
{
    // Frees the block whatever size is given, and clears the variable that held its address.
    MemoryBlocks::instance().free(c.toInt(0));
    // After this, a second FreeMem on the same variable passes 0 instead of the old address.
    c.arg(0) = Variant(qint32(0));
}
// The arguments are address, count and value. The value is cut to one byte, so 256 writes 0 and -1
// writes 255.
void fFillChar(const Call &c)
{
    qint64 n = c.toInt(1);
    if (n <= 0)
        return;
    char *p = MemoryBlocks::instance().span(c.toInt(0), n);
    std::memset(p, c.toInt(2) & 0xFF, size_t(n));
}
// Gives a number from 0 to range - 1. A range of zero or less gives 0 and does not advance the
// generator.
void fRandom(const Call &c)
{
    qint32 range = c.toInt(0);
    if (range <= 0) {
        c.result(integer(0));
        return;
    }
    // Both ends of this distribution are inclusive, hence range - 1: a range of 6 gives 0 to 5.
    std::uniform_int_distribution<qint32> d(0, range - 1);
    c.result(integer(d(rng())));
}
void fRandomize(const Call &)
{
    rng().seed(std::mt19937::result_type(QDateTime::currentMSecsSinceEpoch()));
}

// Parameter list shared by the one-argument LongInt entries below. It has to be constructed before
// the first call of systemEntries, which copies it.
const std::vector<PT> L{PT::LongInt};

} // namespace

// The table is built on the first call, and the reference stays valid afterwards. Each row gives
// name, function, argument count, description and category, mostly followed by registration kind,
// parameter types and result type. The count must cover the highest argument index the function
// reads: fMessageBox reads index 3 and so needs 4. ReallocMem and FreeMem, which write to their
// first argument, leave the types out.
const std::vector<Entry> &systemEntries()
{
    static const std::vector<Entry> entries = {
        {"CreateComObject",
         fCreateComObject,
         1,
         "Instantiates a single instance of a COM object",
         Cat::System,
         Reg::Typed,
         {PT::String},
         PT::Variant},
        {"CreateOleObject",
         fCreateOleObject,
         1,
         "Instantiates a single instance of an Automation object",
         Cat::System,
         Reg::Typed,
         {PT::String},
         PT::Variant},
        {"CoInitialize", fCoInitialize, 1, "Initializes the OLE COM library", Cat::System, Reg::Typed, L,
         PT::LongInt},
        {"CoUnInitialize",
         fCoUnInitialize,
         0,
         "Closes the OLE COM library, freeing any allocated resources and forceing RPC connections to close",
         Cat::System,
         Reg::Typed,
         {PT::Void},
         PT::Void},
        {"Succeeded", fSucceeded, 1, "HResult facility function", Cat::System, Reg::Typed, L, PT::Boolean},
        {"Failed", fFailed, 1, "HResult facility function", Cat::System, Reg::Typed, L, PT::Boolean},
        {"ResultCode", fResultCode, 1, "HResult facility function", Cat::System, Reg::Typed, L, PT::Integer},
        {"ResultFacility", fResultFacility, 1, "HResult facility function", Cat::System, Reg::Typed, L,
         PT::Integer},
        {"ResultSeverity", fResultSeverity, 1, "HResult facility function", Cat::System, Reg::Typed, L,
         PT::Integer},
        {"MakeResult",
         fMakeResult,
         3,
         "HResult facility function",
         Cat::System,
         Reg::Typed,
         {PT::Integer, PT::Integer, PT::Integer},
         PT::LongInt},
        {"ShowMessage",
         fShowMessage,
         1,
         "Displays a message box with an OK button",
         Cat::System,
         Reg::Typed,
         {PT::String},
         PT::Void},
        {"MessageBox",
         fMessageBox,
         4,
         "Displays a message box using standard Windows API function",
         Cat::System,
         Reg::Typed,
         {PT::Integer, PT::String, PT::String, PT::LongInt},
         PT::Integer},
        {"MessageDlg",
         fMessageDlg,
         4,
         "Displays a message dialog using standard Delphi function",
         Cat::System,
         Reg::Typed,
         {PT::String, PT::Integer, PT::Integer, PT::LongInt},
         PT::Word},
        {"AllocMem",
         fAllocMem,
         1,
         "Allocates a memory block and initializes each byte to zero",
         Cat::System,
         Reg::Typed,
         {PT::Integer},
         PT::LongInt},
        {"CompareMem",
         fCompareMem,
         3,
         "Performs a binary comparison of two memory images",
         Cat::System,
         Reg::Typed,
         {PT::LongInt, PT::LongInt, PT::Integer},
         PT::Boolean},
        {"ReallocMem", fReallocMem, 2, "Reallocates a dynamic variable", Cat::System},
        {"FreeMem", fFreeMem, 2, "Disposes of a dynamic variable of a given size", Cat::System},
        {"FillChar",
         fFillChar,
         3,
         "Fills contiguous bytes with a specified value",
         Cat::System,
         Reg::Typed,
         {PT::LongInt, PT::Integer, PT::Byte},
         PT::Void},
        {"Random",
         fRandom,
         1,
         "Generates random numbers within a specified range",
         Cat::System,
         Reg::Typed,
         {PT::Integer},
         PT::Integer},
        {"Randomize",
         fRandomize,
         0,
         "Initializes the random number generator with a random value",
         Cat::System,
         Reg::Typed,
         {PT::Void},
         PT::Void},
    };
    return entries;
}

} // namespace fn
} // namespace formula
