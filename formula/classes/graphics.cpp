// Fonts, brushes, pens, canvases and pictures for scripts, on QImage and QPainter. Scripts get no raw
// handles: handle properties read 0, clipboard data travels in script memory blocks as PNG bytes.

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "formula/classes/scriptobjects.h"
#include "formula/classes/vclclasses.h"
#include "formula/functions/memoryblocks.h"

namespace formula {

// Pen, brush or font: kept for Assign; drawing uses the canvas defaults.
class ScriptGdiObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// Backs TBitmap, TIcon and TMetafile alike; the script class name tells them apart, not the C++
// type. QImage shares its pixels on copy and separates them on the first write, so assigning image
// between graphics is cheap and later drawing on one leaves the other unchanged.
class ScriptGraphic : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QImage image;
    // Set by resize, by Assign on the graphic classes and by drawing through a canvas; cleared by
    // LoadFromFile of TGraphic. Scripts can also set it themselves.
    bool modified = false;
    bool transparent = false;
    // Width and height as set by scripts; the image exists once both are above 0.
    QSize size() const { return image.isNull() ? m_size : image.size(); }
    // Setting Width to 100 on a new graphic gives 100 x 0 and no image yet; setting Height to 50
    // then calls resize(100, 50) and creates it. Going back to 0 in either direction drops the
    // pixels, and a later positive size starts again from white.
    void resize(int w, int h)
    {
        // Negative values become 0 and large ones 16384, so a script cannot ask for an image
        // beyond 16384 x 16384.
        m_size = QSize(std::clamp(w, 0, 16384), std::clamp(h, 0, 16384));
        if (m_size.isEmpty()) {
            image = QImage();
        } else {
            // RGB32 is used whatever format the old image had, so resizing a monochrome bitmap
            // turns it back into a colour one. The fill is needed because a new QImage has
            // uninitialised pixels.
            QImage n(m_size, QImage::Format_RGB32);
            n.fill(Qt::white);
            // The old picture is kept unscaled at the top left: growing adds white at the right
            // and bottom, shrinking cuts there. The inner block ends the painter before n is
            // assigned to image.
            if (!image.isNull()) {
                QPainter p(&n);
                p.drawImage(0, 0, image);
            }
            image = n;
        }
        modified = true;
    }

private:
    QSize m_size;
};

// Works on the graphic that is its QObject parent, which also deletes it. A canvas made by a
// script with Create has no parent: it keeps its position and lock count, but drawing on it has no
// effect.
class ScriptCanvas : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The image drawn on: the graphic the canvas belongs to; none for a free canvas.
    QImage *target() const
    {
        // Looked up for every operation rather than stored, because resizing or loading can make
        // the image appear or vanish between two calls. Callers must handle null.
        auto *g = qobject_cast<ScriptGraphic *>(parent());
        return g && !g->image.isNull() ? &g->image : nullptr;
    }
    void touched() const
    {
        if (auto *g = qobject_cast<ScriptGraphic *>(parent()))
            g->modified = true;
    }
    // Where the next LineTo starts; moved by MoveTo, LineTo and TextOut. It lives here because the
    // painter is new for every drawing call and keeps nothing.
    QPoint pos;
    // A plain counter behind Lock, TryLock, UnLock and LockCount. The drawing methods do not look
    // at it.
    int locks = 0;
    int textFlags = 0;
};

class ScriptPicture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Created on first use as a child of the picture. QPointer turns null if the graphic is
    // deleted on its own, and the next access then makes a new one instead of using a dangling
    // pointer.
    QPointer<ScriptGraphic> graphic;
};

namespace {

const TEPFuncParamsType none{typeVoid}, L{typeLongInt}, S{typeString}, II{typeInteger, typeInteger};

// Result of methods without a value. It often stands last in a comma expression, so that a
// one-line lambda can do its work and still return a Variant.
Variant nothing()
{
    return {};
}

// Script booleans travel as the integers 1 and 0.
Variant boolVal(bool b)
{
    return Variant(qint32(b ? 1 : 0));
}

// Encodes in memory. An image that cannot be written, such as a null one, gives an empty array
// rather than an error, so callers that care must check the image first.
QByteArray imageBytes(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Reuses the canvas already attached to the graphic, so that repeated reads of the Canvas property
// reach the same object. With a new canvas per read, the position set by Canvas.MoveTo would be
// lost before Canvas.LineTo.
ScriptCanvas *canvasOf(ScriptGraphic *g)
{
    for (QObject *c : g->children())
        if (auto *cv = qobject_cast<ScriptCanvas *>(c))
            return cv;
    return new ScriptCanvas(g);
}

// Runs a drawing on the canvas's image; a free canvas has nothing to draw on.
template <typename F> void paint(ScriptCanvas *cv, F &&f)
{
    // f runs at once, before paint returns, so the lambdas passed in may capture the caller's
    // locals by reference. Without an image f is not called at all, and neither are side effects
    // inside it.
    QImage *img = cv->target();
    if (!img)
        return;
    // A fresh painter per call means that pen and brush start from black and white each time;
    // settings made inside f do not carry over. Opening it on an image shared through Assign
    // separates the pixels first.
    QPainter p(img);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    f(p);
    cv->touched();
}

} // namespace

void TEPVCLClasses::registerGraphics()
{
    for (const char *name : {"TFont", "TBrush", "TPen"}) {
        defineClass(QLatin1String(name), QStringLiteral("TObject"), [] { return new ScriptGdiObject; });
        AddClassConstructor(
            QLatin1String(name), QStringLiteral("Create"),
            [](TypedCall &c) {
                // The new object is listed under the class found for the script object of this
                // call, not under a fixed name. The other Create constructors below do the same.
                const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
                return objectRef(new ScriptGdiObject, cls, true);
            },
            none, typeLongInt, QString());
        AddClassMethod(
            QLatin1String(name), QStringLiteral("Assign"),
            [](TypedCall &c) { return scriptSelf<ScriptGdiObject>(c), objectArg(c.intArg(0)), nothing(); },
            nullptr, L, typeVoid, QString());
        addConstant(QLatin1String(name), QStringLiteral("Handle"), none, typeInteger, Variant(qint32(0)),
                    true);
    }
    addConstant(QStringLiteral("TFont"), QStringLiteral("PixelsPerInch"), none, typeInteger,
                Variant(qint32(96)), true);

    // Canvas.
    defineClass(QStringLiteral("TCanvas"), QStringLiteral("TObject"), [] { return new ScriptCanvas; },
                {QStringLiteral("formula::ScriptCanvas")});
    const QString tc = QStringLiteral("TCanvas");
    // Small helper without state. The handlers registered below outlive this function, so they
    // capture it and other locals by value; a reference capture in them would dangle once
    // registration is done.
    auto cv = [](const TypedCall &c) { return scriptSelf<ScriptCanvas>(c); };
    AddClassConstructor(
        tc, QStringLiteral("Create"),
        [](TypedCall &c) {
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            return objectRef(new ScriptCanvas, cls, true);
        },
        none, typeLongInt, QString());
    const TEPFuncParamsType I4{typeInteger, typeInteger, typeInteger, typeInteger};
    const TEPFuncParamsType I8{typeInteger, typeInteger, typeInteger, typeInteger,
                               typeInteger, typeInteger, typeInteger, typeInteger};
    // Registers one of three methods that differ in the final draw call. The outer lambda may
    // capture by reference because it runs during registration; the inner one is kept and copies
    // kind and cv.
    auto arcLike = [&](const char *name, int kind) {
        AddClassMethod(
            tc, QLatin1String(name),
            [=](TypedCall &c) {
                // A QRect built from two points includes both corners, while X2 and Y2 are taken
                // as exclusive, hence the -1. Arguments 0, 0, 10, 10 give corners (0, 0) and (9,
                // 9), a width of 10 and the centre (5, 5).
                QRect r(QPoint(c.intArg(0), c.intArg(1)), QPoint(c.intArg(2) - 1, c.intArg(3) - 1));
                QPointF center = QRectF(r).center();
                auto angle = [&](int x, int y) {
                    // The y difference is turned round because image rows grow downwards while Qt
                    // counts angles counter-clockwise from three o'clock. In the box above, (10,
                    // 5) gives 0 degrees and (5, 0) gives 90.
                    return std::atan2(center.y() - y, x - center.x()) * 180 / M_PI;
                };
                double a1 = angle(c.intArg(4), c.intArg(5)), a2 = angle(c.intArg(6), c.intArg(7));
                double span = a2 - a1;
                // atan2 stays within -180 to 180, so one added turn is enough to make the span
                // positive. From 0 to 90 the span is 90; from 90 to 0 it is -90 + 360 = 270. Equal
                // angles give 360, the full ellipse.
                if (span <= 0)
                    span += 360;
                paint(cv(c), [&](QPainter &p) {
                    // Qt takes angles in sixteenths of a degree, so a span of 90 becomes 1440.
                    const int start = int(a1 * 16), len = int(span * 16);
                    if (kind == 0)
                        p.drawArc(r, start, len);
                    else if (kind == 1)
                        p.drawChord(r, start, len);
                    else
                        p.drawPie(r, start, len);
                });
                return nothing();
            },
            nullptr, I8, typeVoid, QString());
    };
    arcLike("Arc", 0);
    arcLike("Chord", 1);
    arcLike("Pie", 2);
    AddClassMethod(
        tc, QStringLiteral("Draw"),
        [=](TypedCall &c) {
            // Takes graphics only: a picture object fails this cast and raises the error, so
            // scripts pass the graphic inside it. The check comes before painting and therefore
            // also applies on a canvas without an image.
            auto *g = qobject_cast<ScriptGraphic *>(objectArg(c.intArg(2)));
            if (!g)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            paint(cv(c), [&](QPainter &p) { p.drawImage(QPoint(c.intArg(0), c.intArg(1)), g->image); });
            return nothing();
        },
        nullptr, {typeInteger, typeInteger, typeLongInt}, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("Ellipse"),
        [=](TypedCall &c) {
            paint(cv(c), [&](QPainter &p) {
                // X2 and Y2 are exclusive here too, as in the arc methods.
                p.drawEllipse(
                    QRect(QPoint(c.intArg(0), c.intArg(1)), QPoint(c.intArg(2) - 1, c.intArg(3) - 1)));
            });
            return nothing();
        },
        nullptr, I4, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("Rectangle"),
        [=](TypedCall &c) {
            paint(cv(c), [&](QPainter &p) {
                p.drawRect(QRect(QPoint(c.intArg(0), c.intArg(1)), QPoint(c.intArg(2) - 1, c.intArg(3) - 1)));
            });
            return nothing();
        },
        nullptr, I4, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("RoundRect"),
        [=](TypedCall &c) {
            paint(cv(c), [&](QPainter &p) {
                // The last two arguments are the full width and height of the corner ellipse,
                // while drawRoundedRect wants radii, so they are halved: 20 becomes 10.0. Dividing
                // by 2.0 keeps the half of odd values.
                p.drawRoundedRect(
                    QRect(QPoint(c.intArg(0), c.intArg(1)), QPoint(c.intArg(2) - 1, c.intArg(3) - 1)),
                    c.intArg(4) / 2.0, c.intArg(5) / 2.0);
            });
            return nothing();
        },
        nullptr, {typeInteger, typeInteger, typeInteger, typeInteger, typeInteger, typeInteger}, typeVoid,
        QString());
    // FloodFill(X, Y, Color, FillStyle): fills the area of the colour at (X, Y) (style 1) or bounded by Color
    // (style 0) with white.
    AddClassMethod(
        tc, QStringLiteral("FloodFill"),
        [=](TypedCall &c) {
            ScriptCanvas *canvas = cv(c);
            QImage *img = canvas->target();
            const int x0 = c.intArg(0), y0 = c.intArg(1);
            if (!img || !img->rect().contains(x0, y0))
                return nothing();
            // Script colours hold red in the lowest byte and QRgb holds blue there, so the
            // channels are taken out one by one: $0000FF becomes pure red.
            const QRgb border =
                qRgb(c.intArg(2) & 0xFF, (c.intArg(2) >> 8) & 0xFF, (c.intArg(2) >> 16) & 0xFF);
            const bool surface = c.intArg(3) == 1;
            const QRgb start = img->pixel(x0, y0), fill = qRgb(255, 255, 255);
            // Pixels that already have the fill colour are left out. Without this test a painted
            // pixel could count as inside again, for instance in style 1 with a white start, and
            // the loop would go round for ever.
            auto inside = [&](int x, int y) {
                QRgb px = img->pixel(x, y);
                return px != fill && (surface ? px == start : px != border);
            };
            // An explicit stack instead of recursion, since a large area would need a call depth
            // as great as its pixel count.
            std::vector<QPoint> stack{{x0, y0}};
            while (!stack.empty()) {
                QPoint pt = stack.back();
                stack.pop_back();
                // Neighbours are pushed unchecked and tested here when taken off, so a point may
                // be outside the image or on the stack more than once. The bounds test must come
                // first because pixel() needs a valid position.
                if (!img->rect().contains(pt) || !inside(pt.x(), pt.y()))
                    continue;
                img->setPixel(pt, fill);
                stack.push_back({pt.x() + 1, pt.y()});
                stack.push_back({pt.x() - 1, pt.y()});
                stack.push_back({pt.x(), pt.y() + 1});
                stack.push_back({pt.x(), pt.y() - 1});
            }
            canvas->touched();
            return nothing();
        },
        nullptr, {typeInteger, typeInteger, typeLongInt, typeInteger}, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("MoveTo"),
        [=](TypedCall &c) { return cv(c)->pos = QPoint(c.intArg(0), c.intArg(1)), nothing(); }, nullptr, II,
        typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("LineTo"),
        [=](TypedCall &c) {
            ScriptCanvas *canvas = cv(c);
            QPoint to(c.intArg(0), c.intArg(1));
            // paint draws at once, so canvas->pos is still the old position here and must be
            // changed afterwards. The update stands outside the drawing lambda, so the position
            // moves even on a canvas without an image.
            paint(canvas, [&](QPainter &p) { p.drawLine(canvas->pos, to); });
            canvas->pos = to;
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("TextOut"),
        [=](TypedCall &c) {
            ScriptCanvas *canvas = cv(c);
            const QString text = c.stringArg(2);
            paint(canvas, [&](QPainter &p) {
                // drawText places the baseline at the given y, while the script gives the top of
                // the text, so the ascent is added: with an ascent of 12, Y = 20 puts the baseline
                // at 32. The position then moves to the end of the text, at the original Y.
                QFontMetrics fm(p.font());
                p.drawText(QPoint(c.intArg(0), c.intArg(1) + fm.ascent()), text);
                canvas->pos = QPoint(c.intArg(0) + fm.horizontalAdvance(text), c.intArg(1));
            });
            return nothing();
        },
        nullptr, {typeInteger, typeInteger, typeString}, typeVoid, QString());
    // Measured with the default font, so no image is needed. The text argument does not matter:
    // the result is the height of one line. The cv call resolves the canvas and its result is
    // dropped.
    AddClassMethod(
        tc, QStringLiteral("TextHeight"),
        [=](TypedCall &c) { return cv(c), Variant(qint32(QFontMetrics(QFont()).height())); }, nullptr, S,
        typeInteger, QString());
    AddClassMethod(
        tc, QStringLiteral("TextWidth"),
        [=](TypedCall &c) {
            return cv(c), Variant(qint32(QFontMetrics(QFont()).horizontalAdvance(c.stringArg(0))));
        },
        nullptr, S, typeInteger, QString());
    AddClassMethod(
        tc, QStringLiteral("Lock"), [=](TypedCall &c) { return ++cv(c)->locks, nothing(); }, nullptr, none,
        typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("UnLock"),
        [=](TypedCall &c) {
            ScriptCanvas *canvas = cv(c);
            // An UnLock without a matching Lock leaves the count at 0 instead of making it
            // negative.
            canvas->locks = std::max(0, canvas->locks - 1);
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    // Succeeds every time and adds one to the count, so it needs an UnLock just as Lock does.
    AddClassMethod(
        tc, QStringLiteral("TryLock"), [=](TypedCall &c) { return ++cv(c)->locks, boolVal(true); }, nullptr,
        none, typeBoolean, QString());
    AddClassMethod(
        tc, QStringLiteral("Refresh"), [=](TypedCall &c) { return cv(c), nothing(); }, nullptr, none,
        typeVoid, QString());
    addConstant(tc, QStringLiteral("Handle"), none, typeInteger, Variant(qint32(0)), true);
    AddClassProperty(
        tc, QStringLiteral("LockCount"), [=](TypedCall &c) { return Variant(qint32(cv(c)->locks)); }, nullptr,
        nullptr, nullptr, none, typeInteger, QString());
    addConstant(tc, QStringLiteral("CanvasOrientation"), none, typeInteger, Variant(qint32(0)), true);
    AddClassProperty(
        tc, QStringLiteral("TextFlags"), [=](TypedCall &c) { return Variant(qint32(cv(c)->textFlags)); },
        nullptr, [=](TypedCall &c) { return cv(c)->textFlags = c.intArg(0), nothing(); }, nullptr, none,
        typeLongInt, QString());
    // Pixels[X, Y] as a colour value $00BBGGRR; outside the image -1.
    AddClassProperty(
        tc, QStringLiteral("Pixels"),
        [=](TypedCall &c) {
            QImage *img = cv(c)->target();
            const int x = c.intArg(0), y = c.intArg(1);
            if (!img || !img->rect().contains(x, y))
                return Variant(qint32(-1));
            QRgb px = img->pixel(x, y);
            // Red goes to the lowest byte, the reverse of QRgb: red $11, green $22, blue $33 gives
            // $332211. The top byte stays 0, so a real pixel cannot be mistaken for -1.
            return Variant(qint32(qRed(px) | qGreen(px) << 8 | qBlue(px) << 16));
        },
        nullptr,
        [=](TypedCall &c) {
            ScriptCanvas *canvas = cv(c);
            QImage *img = canvas->target();
            // The two indexes come first and the new value follows them as argument 2.
            const int x = c.intArg(0), y = c.intArg(1), color = c.intArg(2);
            // Writes outside the image are ignored without an error and do not mark the graphic as
            // modified.
            if (img && img->rect().contains(x, y)) {
                img->setPixel(x, y, qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
                canvas->touched();
            }
            return nothing();
        },
        nullptr, II, typeLongInt, QString());

    // Graphics.
    defineClass(QStringLiteral("TGraphic"), QStringLiteral("TObject"), nullptr,
                {QStringLiteral("formula::ScriptGraphic")});
    // Common base of the three graphic classes: registered without a factory or a Create
    // constructor, it holds the file methods and the properties they share.
    const QString tg = QStringLiteral("TGraphic");
    auto gr = [](const TypedCall &c) { return scriptSelf<ScriptGraphic>(c); };
    AddClassMethod(
        tg, QStringLiteral("LoadFromFile"),
        [=](TypedCall &c) {
            ScriptGraphic *g = gr(c);
            // A failed load leaves the QImage null, so the previous picture is gone by the time
            // the exception reaches the script.
            if (!g->image.load(c.stringArg(0)))
                throw EScriptException(QStringLiteral("Cannot load picture \"%1\"").arg(c.stringArg(0)));
            g->modified = false;
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        tg, QStringLiteral("SaveToFile"),
        [=](TypedCall &c) {
            const QString name = c.stringArg(0);
            // The extension picks the format, so "Photo.PNG" is written as png; a name without one
            // is written as BMP. The array is kept in a variable because save receives a pointer
            // into it. An empty graphic cannot be saved and raises the error.
            const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
            if (!gr(c)->image.save(name, suffix.isEmpty() ? "BMP" : suffix.constData()))
                throw EScriptException(QStringLiteral("Cannot save picture \"%1\"").arg(name));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassProperty(
        tg, QStringLiteral("Empty"), [=](TypedCall &c) { return boolVal(gr(c)->image.isNull()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    AddClassProperty(
        tg, QStringLiteral("Height"), [=](TypedCall &c) { return Variant(qint32(gr(c)->size().height())); },
        nullptr,
        [=](TypedCall &c) {
            ScriptGraphic *g = gr(c);
            // The other dimension comes from size(), so a loaded image keeps its real width when
            // the height changes. The Width setter mirrors this.
            g->resize(g->size().width(), c.intArg(0));
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tg, QStringLiteral("Width"), [=](TypedCall &c) { return Variant(qint32(gr(c)->size().width())); },
        nullptr,
        [=](TypedCall &c) {
            ScriptGraphic *g = gr(c);
            g->resize(c.intArg(0), g->size().height());
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tg, QStringLiteral("Modified"), [=](TypedCall &c) { return boolVal(gr(c)->modified); }, nullptr,
        [=](TypedCall &c) { return gr(c)->modified = c.intArg(0) != 0, nothing(); }, nullptr, none,
        typeBoolean, QString());
    AddClassProperty(
        tg, QStringLiteral("Transparent"), [=](TypedCall &c) { return boolVal(gr(c)->transparent); }, nullptr,
        [=](TypedCall &c) { return gr(c)->transparent = c.intArg(0) != 0, nothing(); }, nullptr, none,
        typeBoolean, QString());
    addStoredProperty(tg, QStringLiteral("Palette"), typeInteger, Variant(qint32(0)));
    addStoredProperty(tg, QStringLiteral("PaletteModified"), typeBoolean, boolVal(false));

    // Clipboard formats: Format 2 (bitmap), Data a script memory block with the picture as PNG, Palette 0.
    auto saveClip = [](TParserOperation &op, const QImage &img) {
        QByteArray png = imageBytes(img, "PNG");
        // The block is not freed here; the script gets it through the second argument. If alloc
        // gives 0, the copy is skipped and the script receives 0 as Data.
        qint32 block = MemoryBlocks::instance().alloc(png.size());
        if (block)
            std::memcpy(MemoryBlocks::instance().span(block, png.size()), png.constData(),
                        size_t(png.size()));
        // The results go back through the call's own arguments, which is why the two
        // SaveToClipboardFormat methods are registered as raw methods on TParserOperation instead
        // of as typed ones.
        op.arg(0) = Variant::fromWord(2);
        op.arg(1) = Variant(block);
        op.arg(2) = Variant(qint32(0));
    };
    // Uses Data alone: the picture format is recognised from the bytes, and the Format and Palette
    // arguments are not looked at. If the bytes cannot be read, img is left empty and an exception
    // follows.
    auto loadClip = [](TypedCall &c, QImage &img) {
        const qint32 data = c.intArg(1);
        const qint64 n = MemoryBlocks::instance().bytesFrom(data);
        const char *p = MemoryBlocks::instance().span(data, n);
        if (!img.loadFromData(reinterpret_cast<const uchar *>(p), int(n)))
            throw EScriptException(QStringLiteral("Unsupported clipboard format"));
    };
    // Finds the graphic behind a raw call, where scriptSelf cannot be used because there is no
    // TypedCall. A picture answers with its graphic. The result can be null, for example when the
    // call's object is not an integer reference, so callers must test it.
    auto graphicOf = [](const TParserOperation &op) -> ScriptGraphic * {
        const Variant &t = *op.ForObject;
        auto *o = t.type() == VarType::Integer ? ObjectTable::instance().object(t.rawInt()) : nullptr;
        if (auto *pic = qobject_cast<ScriptPicture *>(o))
            return pic->graphic;
        return qobject_cast<ScriptGraphic *>(o);
    };

    for (const char *name : {"TBitmap", "TIcon", "TMetafile"}) {
        const QString cls = QLatin1String(name);
        defineClass(cls, tg, [] { return new ScriptGraphic; });
        AddClassConstructor(
            cls, QStringLiteral("Create"),
            [](TypedCall &c) {
                const RTClass *rt = ObjectTable::instance().classOf(c.scriptObject().toInt());
                return objectRef(new ScriptGraphic, rt, true);
            },
            none, typeLongInt, QString());
        AddClassMethod(
            cls, QStringLiteral("Assign"),
            [=](TypedCall &c) {
                QObject *src = objectArg(c.intArg(0));
                ScriptGraphic *g = gr(c);
                // Takes a graphic or a picture that already has one; anything else, including a
                // picture not used yet, raises the error. Assign of TPicture is more lenient and
                // empties the target instead.
                if (auto *sg = qobject_cast<ScriptGraphic *>(src))
                    g->image = sg->image;
                else if (auto *pic = qobject_cast<ScriptPicture *>(src); pic && pic->graphic)
                    g->image = pic->graphic->image;
                else
                    throw ESyntaxError(QStringLiteral("Invalid object reference"));
                g->modified = true;
                return nothing();
            },
            nullptr, L, typeVoid, QString());
        AddClassMethod(
            cls, QStringLiteral("LoadFromClipboardFormat"),
            [=](TypedCall &c) { return loadClip(c, gr(c)->image), nothing(); }, nullptr,
            {typeWord, typeInteger, typeInteger}, typeVoid, QString());
        AddClassRawMethod(
            cls, QStringLiteral("SaveToClipboardFormat"),
            [=](TParserOperation &op) {
                ScriptGraphic *g = graphicOf(op);
                if (!g)
                    throw ESyntaxError(QStringLiteral("Invalid object reference"));
                saveClip(op, g->image);
            },
            nullptr, 3, QString());
        AddClassMethod(
            cls, QStringLiteral("LoadFromStream"),
            [=](TypedCall &c) {
                auto *s = qobject_cast<ScriptStream *>(objectArg(c.intArg(0)));
                if (!s)
                    throw ESyntaxError(QStringLiteral("Invalid object reference"));
                // readAll starts at the stream's current position and takes everything to the end,
                // so data stored behind the picture is consumed as well.
                if (!gr(c)->image.loadFromData(s->device()->readAll()))
                    throw EScriptException(QStringLiteral("Unsupported picture format"));
                return nothing();
            },
            nullptr, L, typeVoid, QString());
        AddClassMethod(
            cls, QStringLiteral("SaveToStream"),
            [=](TypedCall &c) {
                auto *s = qobject_cast<ScriptStream *>(objectArg(c.intArg(0)));
                if (!s)
                    throw ESyntaxError(QStringLiteral("Invalid object reference"));
                // Icons are written as ICO, bitmaps and metafiles as BMP. An empty graphic encodes
                // to no bytes, so nothing is added to the stream.
                s->device()->write(imageBytes(gr(c)->image, cls == QLatin1String("TIcon") ? "ICO" : "BMP"));
                return nothing();
            },
            nullptr, L, typeVoid, QString());
        addConstant(cls, QStringLiteral("ReleaseHandle"), none, typeInteger, Variant(qint32(0)), false);
        addConstant(cls, QStringLiteral("Handle"), none, typeInteger, Variant(qint32(0)), true);
    }
    const QString bmp = QStringLiteral("TBitmap"), mf = QStringLiteral("TMetafile");
    // Registered as constants with an empty value: using them in a script gives no result and
    // leaves the picture as it is.
    for (const char *name : {"Dormant", "FreeImage"})
        addConstant(bmp, QLatin1String(name), none, typeVoid, Variant(), false);
    for (const char *name : {"ReleaseMaskHandle", "ReleasePalette"})
        addConstant(bmp, QLatin1String(name), none, typeInteger, Variant(qint32(0)), false);
    AddClassMethod(
        bmp, QStringLiteral("Mask"), [=](TypedCall &c) { return gr(c), nothing(); }, nullptr, L, typeVoid,
        QString());
    // Both raise the same error and differ in their parameters: the one ending in "Name" takes an
    // integer and a string, the other two integers.
    for (const char *name : {"LoadFromResourceName", "LoadFromResourceID"})
        AddClassMethod(
            bmp, QLatin1String(name),
            [](TypedCall &) -> Variant {
                throw EScriptException(QStringLiteral("Resources are not available"));
            },
            nullptr,
            QLatin1String(name).endsWith(QLatin1String("Name")) ? TEPFuncParamsType{typeInteger, typeString}
                                                                : II,
            typeVoid, QString());
    AddClassProperty(
        bmp, QStringLiteral("Canvas"), [=](TypedCall &c) { return objectRef(canvasOf(gr(c))); }, nullptr,
        nullptr, nullptr, none, typeLongInt, QString());
    AddClassProperty(
        bmp, QStringLiteral("Monochrome"),
        [=](TypedCall &c) { return boolVal(gr(c)->image.format() == QImage::Format_Mono); }, nullptr,
        [=](TypedCall &c) {
            // The flag is not stored but is the image's pixel format, so without an image the
            // setter does nothing and the getter says false. Going to one bit per pixel discards
            // the colours; setting it back to false changes the format but does not restore them.
            ScriptGraphic *g = gr(c);
            if (!g->image.isNull())
                g->image = g->image.convertToFormat(c.intArg(0) ? QImage::Format_Mono : QImage::Format_RGB32);
            return nothing();
        },
        nullptr, none, typeBoolean, QString());
    // ScanLine would hand out raw image memory; scripts do not get it.
    AddClassProperty(
        bmp, QStringLiteral("ScanLine"),
        [](TypedCall &) -> Variant { throw EScriptException(QStringLiteral("ScanLine is not available")); },
        nullptr, nullptr, nullptr, {typeInteger}, typeLongInt, QString());
    for (const char *name : {"HandleType", "MaskHandle", "PixelFormat", "TransparentMode"})
        addStoredProperty(bmp, QLatin1String(name), typeInteger, Variant(qint32(0)));
    addStoredProperty(bmp, QStringLiteral("IgnorePalette"), typeBoolean, boolVal(false));
    addStoredProperty(bmp, QStringLiteral("TransparentColor"), typeLongInt, Variant(qint32(0)));
    AddClassMethod(
        mf, QStringLiteral("Clear"), [=](TypedCall &c) { return gr(c)->image = QImage(), nothing(); },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        mf, QStringLiteral("SaveToFile"),
        [=](TypedCall &c) {
            // Unlike the TGraphic method of this name, it ignores the extension and writes PNG.
            if (!gr(c)->image.save(c.stringArg(0), "PNG"))
                throw EScriptException(QStringLiteral("Cannot save picture \"%1\"").arg(c.stringArg(0)));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    for (const char *name : {"CreatedBy", "Description"})
        addStoredProperty(mf, QLatin1String(name), typeString, Variant(QString()));
    addStoredProperty(mf, QStringLiteral("Enhanced"), typeBoolean, boolVal(true));
    addStoredProperty(mf, QStringLiteral("MMHeight"), typeInteger, Variant(qint32(0)));
    addStoredProperty(mf, QStringLiteral("MMWidth"), typeInteger, Variant(qint32(0)));
    addStoredProperty(mf, QStringLiteral("Inch"), typeWord, Variant(qint32(96)));

    // Picture: holds one graphic.
    defineClass(QStringLiteral("TPicture"), QStringLiteral("TObject"), [] { return new ScriptPicture; },
                {QStringLiteral("formula::ScriptPicture")});
    const QString tp = QStringLiteral("TPicture");
    auto pic = [](const TypedCall &c) { return scriptSelf<ScriptPicture>(c); };
    // Gives the picture's graphic and creates an empty one on first use, so even reading Width can
    // create it. The picture is its parent and deletes it. Code below goes through this helper to
    // reach its own graphic.
    auto ensure = [](ScriptPicture *p) {
        if (!p->graphic)
            p->graphic = new ScriptGraphic(p);
        return p->graphic.data();
    };
    AddClassConstructor(
        tp, QStringLiteral("Create"),
        [](TypedCall &c) {
            const RTClass *rt = ObjectTable::instance().classOf(c.scriptObject().toInt());
            return objectRef(new ScriptPicture, rt, true);
        },
        none, typeLongInt, QString());
    AddClassMethod(
        tp, QStringLiteral("Assign"),
        [=](TypedCall &c) {
            QObject *src = objectArg(c.intArg(0));
            ScriptGraphic *g = ensure(pic(c));
            // The image inside the existing graphic is replaced, not the graphic object, so a
            // reference the script got earlier from Bitmap or Graphic stays valid and shows the
            // new picture. A source that is neither graphic nor picture empties it.
            if (auto *sg = qobject_cast<ScriptGraphic *>(src))
                g->image = sg->image;
            else if (auto *sp = qobject_cast<ScriptPicture *>(src))
                g->image = sp->graphic ? sp->graphic->image : QImage();
            else
                g->image = QImage();
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("LoadFromFile"),
        [=](TypedCall &c) {
            if (!ensure(pic(c))->image.load(c.stringArg(0)))
                throw EScriptException(QStringLiteral("Cannot load picture \"%1\"").arg(c.stringArg(0)));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("SaveToFile"),
        [=](TypedCall &c) {
            const QString name = c.stringArg(0);
            const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
            if (!ensure(pic(c))->image.save(name, suffix.isEmpty() ? "BMP" : suffix.constData()))
                throw EScriptException(QStringLiteral("Cannot save picture \"%1\"").arg(name));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        tp, QStringLiteral("LoadFromClipboardFormat"),
        [=](TypedCall &c) { return loadClip(c, ensure(pic(c))->image), nothing(); }, nullptr,
        {typeWord, typeInteger, typeInteger}, typeVoid, QString());
    AddClassRawMethod(
        tp, QStringLiteral("SaveToClipboardFormat"),
        [=](TParserOperation &op) {
            // graphicOf does not serve here: it returns null for a picture without a graphic,
            // while this method needs the picture itself so that ensure can create one.
            const Variant &t = *op.ForObject;
            auto *p = qobject_cast<ScriptPicture *>(
                t.type() == VarType::Integer ? ObjectTable::instance().object(t.rawInt()) : nullptr);
            if (!p)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            saveClip(op, ensure(p)->image);
        },
        nullptr, 3, QString());
    AddClassProperty(
        tp, QStringLiteral("Height"),
        [=](TypedCall &c) { return Variant(qint32(ensure(pic(c))->image.height())); }, nullptr, nullptr,
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tp, QStringLiteral("Width"),
        [=](TypedCall &c) { return Variant(qint32(ensure(pic(c))->image.width())); }, nullptr, nullptr,
        nullptr, none, typeInteger, QString());
    // The order must match graphicProps below, since one index is used for both. The lookups have
    // to come after the classes were defined above.
    const RTClass *graphicClasses[] = {GetClass(bmp), GetClass(tg), GetClass(QStringLiteral("TIcon")),
                                       GetClass(mf)};
    const char *graphicProps[] = {"Bitmap", "Graphic", "Icon", "Metafile"};
    // All four properties give the same graphic object, and the pixels are not converted: Icon on
    // a loaded bitmap returns that bitmap under the class TIcon. Graphic, at index 1, passes no
    // class to objectRef.
    for (int i = 0; i < 4; ++i) {
        const RTClass *rt = graphicClasses[i];
        AddClassProperty(
            tp, QLatin1String(graphicProps[i]),
            [=](TypedCall &c) { return objectRef(ensure(pic(c)), i == 1 ? nullptr : rt); }, nullptr,
            [=](TypedCall &c) {
                // Assigning copies the picture into the existing graphic and does not take over
                // the source object, which stays independent. A value that is not a graphic clears
                // the picture.
                auto *src = qobject_cast<ScriptGraphic *>(objectArg(c.intArg(0)));
                ensure(pic(c))->image = src ? src->image : QImage();
                return nothing();
            },
            nullptr, none, typeLongInt, QString());
    }
}

} // namespace formula

#include "graphics.moc"
