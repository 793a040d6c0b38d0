// Members of the window, application and screen classes that have no direct Qt counterpart: they keep their
// value, give the neutral answer (no raw window handles, no docking, no MDI) or do the nearest Qt thing.

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "formula/classes/scriptobjects.h"
#include "formula/classes/vclclasses.h"
#include "formula/functions/scriptmessages.h"

namespace formula {

namespace {

// Parameter list for members without arguments: one typeVoid entry, not an empty list.
const TEPFuncParamsType none{typeVoid};

// Lets a lambda chain a void Qt call and a Variant result in one return expression, as in "return
// call(), nothing()".
Variant nothing()
{
    return {};
}

// Booleans reach scripts as a 32-bit 1 or 0, the same form addStoredProperty reads them back in.
Variant boolVal(bool b)
{
    return Variant(qint32(b ? 1 : 0));
}

// Turns the object the member was called on into a widget. The isWidgetType test must come before
// the static_cast, because the handle may name a QObject that is no widget; such an object raises
// a script error.
QWidget *self(const TypedCall &c)
{
    QObject *o = requireObject(c.scriptObject().toInt());
    if (!o->isWidgetType())
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    return static_cast<QWidget *>(o);
}

// Like self(), but for a handle passed as an argument. A null object comes back as null and is
// left to the caller, while an object that is not a widget is an error.
QWidget *widgetArg(qint32 handle)
{
    QObject *o = objectArg(handle);
    if (o && !o->isWidgetType())
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    return static_cast<QWidget *>(o);
}

// Picks the first QMainWindow among the top-level widgets. Qt promises no order for that list, so
// with several main windows the choice is open. The result is null when there is no main window or
// the application object is not a QApplication, so callers must test it.
QWidget *mainWindow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    for (QWidget *w : app->topLevelWidgets())
        if (w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

// Windows that scripts see as forms. Popup menus are top-level widgets too and are left out, but
// hidden windows stay in. Both the form count and the indexed access use this list, so a filter
// changed here changes both alike.
QList<QWidget *> topLevels()
{
    QList<QWidget *> out;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : app->topLevelWidgets())
            if (w->isWindow() && !w->inherits("QMenu"))
                out << w;
    return out;
}

// Being noreturn, it can be the whole body of a lambda declared to return a Variant, with no
// return statement after it.
[[noreturn]] void indexError(int i)
{
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

} // namespace

void TEPVCLClasses::addStoredProperty(const QString &cls, const QString &name, TEPTypesType type,
                                      const Variant &initial)
{
    // The value lives on the object as a dynamic property, so it goes with the object.
    const QByteArray key = "tessilScript_" + name.toLatin1();
    // The lambdas copy the key, type and initial value, because they are called long after this
    // function has returned. Capturing by reference would leave them with dead parameters.
    AddClassProperty(
        cls, name,
        [=](TypedCall &c) {
            // An invalid QVariant means that no script has written the property on this object
            // yet, so the registered initial value answers. Nothing is stored by reading.
            QVariant v = requireObject(c.scriptObject().toInt())->property(key.constData());
            if (!v.isValid())
                return initial;
            // Only two forms are kept: text for typeString and a 32-bit integer for every other
            // type, booleans included. The setter below makes the same split, and the two must
            // stay in step.
            return type == typeString ? Variant(v.toString()) : Variant(qint32(v.toInt()));
        },
        nullptr,
        [=](TypedCall &c) {
            QObject *o = requireObject(c.scriptObject().toInt());
            if (type == typeString)
                o->setProperty(key.constData(), c.stringArg(0));
            else
                o->setProperty(key.constData(), c.intArg(0));
            return nothing();
        },
        nullptr, none, type, QString());
}

// Registers a member that gives the same value on each call. With property set it becomes a
// property without a setter, so scripts can only read it; otherwise it becomes a method. The args
// list is only declared to the registry: the values passed are never read, so an indexed constant
// answers the same for any index.
void TEPVCLClasses::addConstant(const QString &cls, const QString &name, const TEPFuncParamsType &args,
                                TEPTypesType type, const Variant &value, bool property)
{
    TTypedFunc get = [value](TypedCall &c) {
        // The object is looked up only for its check: a bad object reference must fail here too,
        // although the answer does not depend on the object.
        requireObject(c.scriptObject().toInt());
        return value;
    };
    if (property)
        AddClassProperty(cls, name, get, nullptr, nullptr, nullptr, args, type, QString());
    else
        AddClassMethod(cls, name, get, nullptr, args, type, QString());
}

void TEPVCLClasses::registerControlExtras()
{
    const QString ctl = QStringLiteral("TControl"), win = QStringLiteral("TWinControl"),
                  frm = QStringLiteral("TForm");
    const TEPFuncParamsType L{typeLongInt}, II{typeInteger, typeInteger};
    addConstant(ctl, QStringLiteral("Dragging"), none, typeBoolean, boolVal(false), false);
    // Hands the flags back unchanged; no right-to-left bits are added.
    AddClassMethod(
        ctl, QStringLiteral("DrawTextBiDiModeFlags"), [](TypedCall &c) { return Variant(c.intArg(0)); },
        nullptr, L, typeLongInt, QString());
    addConstant(ctl, QStringLiteral("DrawTextBiDiModeFlagsReadingOnly"), none, typeLongInt,
                Variant(qint32(0)), false);
    // The name is used only for registration. Both members run the same test on the widget's own
    // layout direction, not on the application's.
    for (const char *name : {"UseRightToLeftReading", "UseRightToLeftScrollBar"})
        AddClassMethod(
            ctl, QLatin1String(name),
            [](TypedCall &c) { return boolVal(self(c)->layoutDirection() == Qt::RightToLeft); }, nullptr,
            none, typeBoolean, QString());
    // No window messages here: Perform and Broadcast answer 0.
    addConstant(ctl, QStringLiteral("Perform"), {typeInteger, typeInteger, typeLongInt}, typeLongInt,
                Variant(qint32(0)), false);
    addConstant(win, QStringLiteral("Broadcast"), {typeInteger, typeInteger, typeLongInt}, typeLongInt,
                Variant(qint32(0)), false);
    // Callable so that scripts using them still run, but without any effect on the Qt layout.
    for (const char *name : {"DisableAlign", "EnableAlign", "HandleNeeded"})
        addConstant(win, QLatin1String(name), none, typeVoid, Variant(), false);
    // updateGeometry only notifies the layout that manages this widget; it does not move the
    // children itself.
    AddClassMethod(
        win, QStringLiteral("Realign"), [](TypedCall &c) { return self(c)->updateGeometry(), nothing(); },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("FlipChildren"),
        [](TypedCall &c) {
            QWidget *w = self(c);
            for (QObject *o : w->children())
                if (o->isWidgetType()) {
                    auto *child = static_cast<QWidget *>(o);
                    // Mirrors the child within the parent's width and keeps its size and y. In a
                    // parent 200 wide, a child at x 10 with width 50 moves to 200 - 10 - 50 = 140,
                    // and a second flip brings it back to 10. Only direct children move, and the
                    // declared boolean argument is not read.
                    child->move(w->width() - child->x() - child->width(), child->y());
                }
            return nothing();
        },
        nullptr, {typeBoolean}, typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("GetTabOrderList"),
        [](TypedCall &c) {
            // The cast gives null for a null object as well as for one of another class, so a
            // single test covers both.
            auto *list = qobject_cast<ScriptList *>(objectArg(c.intArg(0)));
            if (!list)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            QWidget *w = self(c);
            // Qt's focus chain is a ring through the whole window, so the walk ends when it comes
            // back to w. The ancestor test keeps descendants at any depth and drops widgets
            // outside w. Handles are appended in tab order after whatever the list already holds.
            for (QWidget *next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
                if (w->isAncestorOf(next))
                    list->items.append(objectRef(next).toInt());
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("InsertControl"),
        [](TypedCall &c) {
            // The new parent also takes over ownership: Qt deletes the child together with it. A
            // null handle does nothing.
            if (QWidget *child = widgetArg(c.intArg(0)))
                child->setParent(self(c));
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("RemoveControl"),
        [](TypedCall &c) {
            QWidget *child = widgetArg(c.intArg(0));
            // Acts only if this widget really is the direct parent, so a wrong pairing is ignored
            // instead of tearing the child out of another container. Afterwards the child has no
            // parent, and the former one no longer deletes it.
            if (child && child->parentWidget() == self(c))
                child->setParent(nullptr);
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("ScaleBy"),
        [](TypedCall &c) {
            int m = c.intArg(0), d = c.intArg(1);
            // Must be tested before the division below, since integer division by zero is
            // undefined in C++ and could end the whole program instead of the script.
            if (d == 0)
                throw EDivByZero(QStringLiteral("Division by zero"));
            QWidget *w = self(c);
            // Multiplying first keeps the fraction: a width of 150 scaled by 3 / 2 gives 450 / 2 =
            // 225, while 3 / 2 worked out first would be 1 and change nothing. The result is cut
            // to whole pixels. Only this widget is resized, not its children or fonts.
            w->resize(w->width() * m / d, w->height() * m / d);
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    // QWidget::scroll moves the child widgets along with the painted contents; positive values go
    // right and down.
    AddClassMethod(
        win, QStringLiteral("ScrollBy"),
        [](TypedCall &c) { return self(c)->scroll(c.intArg(0), c.intArg(1)), nothing(); }, nullptr, II,
        typeVoid, QString());
    AddClassMethod(
        win, QStringLiteral("SetBounds"),
        [](TypedCall &c) {
            // The arguments are left, top, width and height in that order. Qt still holds the size
            // within the widget's minimum and maximum.
            return self(c)->setGeometry(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3)), nothing();
        },
        nullptr, {typeInteger, typeInteger, typeInteger, typeInteger}, typeVoid, QString());
    for (const char *name : {"DockClientCount", "VisibleDockClientCount"})
        addConstant(win, QLatin1String(name), none, typeInteger, Variant(qint32(0)), true);
    // DockClientCount is fixed at 0, so there is no valid index and each read raises the range
    // error.
    AddClassProperty(
        win, QStringLiteral("DockClients"), [](TypedCall &c) -> Variant { indexError(c.intArg(0)); }, nullptr,
        nullptr, nullptr, {typeInteger}, typeLongInt, QString());
    // Scripts get no raw window handles.
    addConstant(win, QStringLiteral("Handle"), none, typeInteger, Variant(qint32(0)), true);
    // Both values are only remembered for the script; setting them does not touch the Qt widget.
    addStoredProperty(win, QStringLiteral("ParentWindow"), typeInteger, Variant(qint32(0)));
    addStoredProperty(win, QStringLiteral("DoubleBuffered"), typeBoolean, boolVal(false));

    // Takes the focus away only if the given widget has it. The second, boolean argument is
    // declared for the call's signature but not read.
    AddClassMethod(
        frm, QStringLiteral("DefocusControl"),
        [](TypedCall &c) {
            if (QWidget *w = widgetArg(c.intArg(0)))
                w->clearFocus();
            return nothing();
        },
        nullptr, {typeLongInt, typeBoolean}, typeVoid, QString());
    // In a window that is not active, Qt remembers the request and gives the focus once the window
    // becomes active.
    AddClassMethod(
        frm, QStringLiteral("FocusControl"),
        [](TypedCall &c) {
            if (QWidget *w = widgetArg(c.intArg(0)))
                w->setFocus();
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    // Raises a script error, unlike the MDI calls below, which return without doing anything.
    AddClassMethod(
        frm, QStringLiteral("Print"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Printing a form is not available"));
        },
        nullptr, none, typeVoid, QString());
    // No MDI windows here.
    for (const char *name : {"ArrangeIcons", "Cascade", "Next", "Previous", "Tile"})
        addConstant(frm, QLatin1String(name), none, typeVoid, Variant(), false);
    for (const char *name : {"ActiveOleControl", "OleFormObject"})
        addStoredProperty(frm, QLatin1String(name), typeLongInt, Variant(qint32(0)));
    for (const char *name : {"Canvas", "ActiveMDIChild"})
        addConstant(frm, QLatin1String(name), none, typeLongInt, Variant(qint32(0)), true);
    for (const char *name : {"FormState", "ClientHandle", "MDIChildCount"})
        addConstant(frm, QLatin1String(name), none, typeInteger, Variant(qint32(0)), true);
    // Matches MDIChildCount, which is 0: no index is valid. If a real count is ever given, this
    // getter must change with it.
    AddClassProperty(
        frm, QStringLiteral("MDIChildren"), [](TypedCall &c) -> Variant { indexError(c.intArg(0)); }, nullptr,
        nullptr, nullptr, {typeInteger}, typeLongInt, QString());
    addStoredProperty(frm, QStringLiteral("TileMode"), typeInteger, Variant(qint32(0)));
}

void TEPVCLClasses::registerApplicationExtras()
{
    const QString app = QStringLiteral("TApplication"), scr = QStringLiteral("TScreen");
    // Registers an application method that acts on the main window and does nothing when there is
    // none. The window is looked up at call time, since it need not exist yet at registration. The
    // inner lambda copies f because it outlives this loop of registrations; the outer one may
    // capture by reference, as it is used only inside this function.
    auto onMain = [&](const char *name, std::function<void(QWidget *)> f) {
        AddClassMethod(
            app, QLatin1String(name),
            [f](TypedCall &) {
                if (QWidget *w = mainWindow())
                    f(w);
                return nothing();
            },
            nullptr, none, typeVoid, QString());
    };
    onMain("BringToFront", [](QWidget *w) { w->raise(); });
    onMain("Minimize", [](QWidget *w) { w->showMinimized(); });
    // showNormal also ends a maximized or full-screen state, not just a minimized one.
    onMain("Restore", [](QWidget *w) { w->showNormal(); });
    for (const char *name : {"NormalizeAllTopMosts", "NormalizeTopMosts", "RestoreTopMosts"})
        addConstant(app, QLatin1String(name), none, typeVoid, Variant(), false);
    // Handles the events that are pending and returns without waiting for new ones. Event handlers
    // therefore run in the middle of the script's call and may change or close windows the script
    // is using.
    AddClassMethod(
        app, QStringLiteral("HandleMessage"),
        [](TypedCall &) { return QCoreApplication::processEvents(), nothing(); }, nullptr, none, typeVoid,
        QString());
    // Serves both HandleException and ShowException. The handle must belong to an ExceptionObject;
    // its text is shown as an error message, and the exception is not raised again, so the script
    // goes on.
    auto showException = [](TypedCall &c) {
        auto *e = qobject_cast<ExceptionObject *>(objectArg(c.intArg(0)));
        if (!e)
            throw ESyntaxError(QStringLiteral("Invalid object reference"));
        ScriptMessage m;
        m.kind = ScriptMessage::Kind::Error;
        m.text = e->Message();
        showScriptMessage(m);
        return nothing();
    };
    AddClassMethod(app, QStringLiteral("HandleException"), showException, nullptr, {typeLongInt}, typeVoid,
                   QString());
    AddClassMethod(app, QStringLiteral("ShowException"), showException, nullptr, {typeLongInt}, typeVoid,
                   QString());
    // No help system for scripts.
    addConstant(app, QStringLiteral("HelpCommand"), {typeInteger, typeLongInt}, typeBoolean, boolVal(false),
                false);
    addConstant(app, QStringLiteral("HelpContext"), {typeInteger}, typeBoolean, boolVal(false), false);
    addConstant(app, QStringLiteral("HelpJump"), {typeString}, typeBoolean, boolVal(false), false);
    // Only asks the event loop to end; the running script continues with its next statement.
    AddClassMethod(
        app, QStringLiteral("Terminate"), [](TypedCall &) { return QCoreApplication::quit(), nothing(); },
        nullptr, none, typeVoid, QString());
    for (const char *name :
         {"IsRightToLeft", "UseRightToLeftAlignment", "UseRightToLeftReading", "UseRightToLeftScrollBar"})
        AddClassMethod(
            app, QLatin1String(name), [](TypedCall &) { return boolVal(QGuiApplication::isRightToLeft()); },
            nullptr, none, typeBoolean, QString());
    AddClassProperty(
        app, QStringLiteral("Active"),
        [](TypedCall &) { return boolVal(QGuiApplication::applicationState() == Qt::ApplicationActive); },
        nullptr, nullptr, nullptr, none, typeBoolean, QString());
    AddClassProperty(
        app, QStringLiteral("Terminated"),
        [](TypedCall &) { return boolVal(QCoreApplication::closingDown()); }, nullptr, nullptr, nullptr, none,
        typeBoolean, QString());
    for (const char *name : {"HelpFile", "Hint", "BiDiKeyboard", "NonBiDiKeyboard"})
        addStoredProperty(app, QLatin1String(name), typeString, Variant(QString()));
    // Reads the very property that the HelpFile setter writes, so the literal must match the key
    // built in addStoredProperty. Before the first write the QVariant is invalid and toString
    // gives an empty string, the same as HelpFile's own initial value.
    AddClassProperty(
        app, QStringLiteral("CurrentHelpFile"),
        [](TypedCall &c) {
            return Variant(
                requireObject(c.scriptObject().toInt())->property("tessilScript_HelpFile").toString());
        },
        nullptr, nullptr, nullptr, none, typeString, QString());
    addConstant(app, QStringLiteral("Handle"), none, typeInteger, Variant(qint32(0)), true);
    addConstant(app, QStringLiteral("Icon"), none, typeLongInt, Variant(qint32(0)), true);
    const std::pair<const char *, int> ints[] = {{"HintColor", 0xFFFFE1},
                                                 {"HintHidePause", 2500},
                                                 {"HintPause", 500},
                                                 {"HintShortPause", 50},
                                                 {"BiDiMode", 0}};
    for (auto [name, initial] : ints)
        addStoredProperty(app, QLatin1String(name),
                          name == std::string("HintColor") ? typeLongInt : typeInteger,
                          Variant(qint32(initial)));
    for (const char *name : {"HintShortCuts", "ShowHint", "ShowMainForm"})
        addStoredProperty(app, QLatin1String(name), typeBoolean, boolVal(true));

    for (const char *name : {"DisableAlign", "EnableAlign", "ReAlign", "ResetFonts"})
        addConstant(scr, QLatin1String(name), none, typeVoid, Variant(), false);
    AddClassProperty(
        scr, QStringLiteral("ActiveControl"),
        [](TypedCall &) { return objectRef(QApplication::focusWidget()); }, nullptr, nullptr, nullptr, none,
        typeLongInt, QString());
    for (const char *name : {"ActiveCustomForm", "ActiveForm"})
        AddClassProperty(
            scr, QLatin1String(name), [](TypedCall &) { return objectRef(QApplication::activeWindow()); },
            nullptr, nullptr, nullptr, none, typeLongInt, QString());
    // Counts the same list that Forms indexes, so valid indexes run from 0 to this value less one,
    // as long as no window is opened or closed in between.
    AddClassProperty(
        scr, QStringLiteral("CustomFormCount"),
        [](TypedCall &) { return Variant(qint32(topLevels().size())); }, nullptr, nullptr, nullptr, none,
        typeInteger, QString());
    for (const char *name : {"CustomForms", "Forms"})
        AddClassProperty(
            scr, QLatin1String(name),
            [](TypedCall &c) {
                // The list is fetched anew for each access, so the same index can name another
                // window after one has closed. With three windows, 0 to 2 are valid, while -1 and
                // 3 raise the range error.
                const auto forms = topLevels();
                int i = c.intArg(0);
                if (i < 0 || i >= forms.size())
                    indexError(i);
                return objectRef(forms[i]);
            },
            nullptr, nullptr, nullptr, {typeInteger}, typeLongInt, QString());
    // Kept as a value only; the mouse pointer on screen does not change.
    addStoredProperty(scr, QStringLiteral("Cursor"), typeSmallInt, Variant(qint32(0)));
    addConstant(scr, QStringLiteral("Cursors"), {typeInteger}, typeInteger, Variant(qint32(0)), true);
    AddClassProperty(
        scr, QStringLiteral("DataModules"), [](TypedCall &c) -> Variant { indexError(c.intArg(0)); }, nullptr,
        nullptr, nullptr, {typeInteger}, typeLongInt, QString());
    addConstant(scr, QStringLiteral("DataModuleCount"), none, typeInteger, Variant(qint32(0)), true);
    // Measures the whole virtual desktop, not one screen: two screens 1920 wide placed side by
    // side give a width of 3840. Without a screen the answer is 0. It captures nothing, so the
    // getters below can hold their own copy.
    auto geometry = [](bool height) {
        QScreen *s = QGuiApplication::primaryScreen();
        return Variant(
            qint32(s ? (height ? s->virtualGeometry().height() : s->virtualGeometry().width()) : 0));
    };
    AddClassProperty(
        scr, QStringLiteral("DesktopHeight"), [=](TypedCall &) { return geometry(true); }, nullptr, nullptr,
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        scr, QStringLiteral("DesktopWidth"), [=](TypedCall &) { return geometry(false); }, nullptr, nullptr,
        nullptr, none, typeInteger, QString());
    for (const char *name : {"IconFont", "HintFont", "MenuFont", "Fonts", "Imes"})
        addConstant(scr, QLatin1String(name), none, typeLongInt, Variant(qint32(0)), true);
    addConstant(scr, QStringLiteral("DefaultIme"), none, typeString, Variant(QString()), true);
    addConstant(scr, QStringLiteral("DefaultKbLayout"), none, typeInteger, Variant(qint32(0)), true);
    AddClassProperty(
        scr, QStringLiteral("PixelsPerInch"),
        [](TypedCall &) {
            QScreen *s = QGuiApplication::primaryScreen();
            // Qt gives the density as a fraction, so it is rounded: 143.9 becomes 144. The
            // fallback of 96 keeps scripts that divide by this value from dividing by zero when
            // there is no screen.
            return Variant(qint32(s ? qRound(s->logicalDotsPerInch()) : 96));
        },
        nullptr, nullptr, nullptr, none, typeInteger, QString());
}

} // namespace formula
