/*
 * Paints a group panel with caption bar, framed body and shadow, and keeps its contents margins in
 * step with those parts. Colours are resolved through color(), which picks the panel's own theme
 * or the one shared by all panels. The shared theme, style name and scale override live in a
 * single static state; a new style name is only stored and takes effect when a panel next paints
 * and calls followStyle. The shadow is a small prepared bitmap with the background colour baked
 * in, so it must be rebuilt whenever that colour, the width or the intensity changes.
 */
#include "ui/grayboxex.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {
// The activeName is what was requested and rememberedName is what theme was last derived from; a
// difference between them tells followStyle that there is work to do.
struct StyleState
{
    TGrayBoxTheme theme = GBT_CUSTOM;
    QString rememberedName;
    QString activeName;
    double scaleOverride = 0;
};

StyleState &styleState()
{
    static StyleState s;
    return s;
}

int nearest(double v)
{
    return int(std::nearbyint(v));
}

QColor themed(TGrayBoxTheme theme, TGrayBoxColorType slot, const QColor &own)
{
    // Rows follow TGrayBoxTheme and columns TGrayBoxColorType, both used directly as indices, so a
    // change to either enumeration must be matched here.
    static const QRgb table[6][6] = {
        // CaptionStroke, CaptionBody, CaptionFont, PanelStroke, PanelBody, Background
        {0, 0, 0, 0, 0, 0}, // custom: own colours
        {qRgb(192, 192, 192), qRgb(162, 162, 162), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(255, 255, 255),
         qRgb(243, 243, 243)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255),
         qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255),
         qRgb(255, 255, 255)},
        {qRgb(3, 147, 197), qRgb(36, 167, 213), qRgb(255, 255, 255), qRgb(3, 147, 197), 0,
         qRgb(227, 238, 253)},
        {qRgb(192, 192, 192), qRgb(162, 162, 162), qRgb(255, 255, 255), qRgb(192, 192, 192),
         qRgb(255, 255, 255), qRgb(227, 231, 234)},
    };
    // Luna defines no panel body colour; its table entry is only a filler and the panel's own
    // colour is used.
    if (theme == GBT_CUSTOM || (theme == GBT_LUNA && slot == GBCT_PanelBody))
        return own;
    return QColor(table[theme][slot]);
}

// Right and bottom are exclusive, so neighbouring rectangles can share an edge value: ltrb(0, 0,
// 10, 5) is 10 wide and 5 high.
QRect ltrb(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}
} // namespace

TGrayBoxEx::TGrayBoxEx(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(200, 100);
    rebuildShadow();
    updateMargins();
}

TGrayBoxEx::~TGrayBoxEx() = default;

// A positive override wins; otherwise the screen of the active window counts, then the primary
// screen, and 1.0 when there is none. 120 dots per inch give 1.25.
double TGrayBoxEx::scale()
{
    if (styleState().scaleOverride > 0)
        return styleState().scaleOverride;
    QScreen *screen = nullptr;
    if (QWidget *main = QApplication::activeWindow())
        screen = main->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0;
}

void TGrayBoxEx::setScaleOverride(double scale)
{
    styleState().scaleOverride = scale;
}

TGrayBoxTheme TGrayBoxEx::styleTheme()
{
    return styleState().theme;
}

void TGrayBoxEx::setActiveStyleName(const QString &name)
{
    styleState().activeName = name;
}

QString TGrayBoxEx::activeStyleName()
{
    return styleState().activeName;
}

QColor TGrayBoxEx::color(TGrayBoxColorType slot) const
{
    // FTheme matters only while FUseCustomTheme is set; otherwise the shared style theme decides.
    const TGrayBoxTheme theme = FUseCustomTheme ? FTheme : styleState().theme;
    QColor own;
    switch (slot) {
    case GBCT_CaptionStroke:
        own = FCaptionStrokeColor;
        break;
    case GBCT_CaptionBody:
        own = FCaptionColor;
        break;
    case GBCT_CaptionFont:
        own = FCaptionFontColor;
        break;
    case GBCT_PanelStroke:
        own = FPanelStrokeColor;
        break;
    case GBCT_PanelBody:
        own = FPanelColor;
        break;
    case GBCT_Background:
        own = FBackgroundColor;
        break;
    }
    return themed(theme, slot, own);
}

void TGrayBoxEx::setCaption(const QString &caption)
{
    FCaption = caption;
    update();
}

void TGrayBoxEx::setTheme(TGrayBoxTheme theme)
{
    FTheme = theme;
    // This stores the theme's body colour in FPanelColor, where it remains when the theme later
    // returns to GBT_CUSTOM.
    setPanelColor(color(GBCT_PanelBody));
    rebuildShadow();
    update();
}

void TGrayBoxEx::setUseCustomTheme(bool on)
{
    FUseCustomTheme = on;
    setPanelColor(color(GBCT_PanelBody));
    rebuildShadow();
    update();
}

void TGrayBoxEx::setCaptionHeight(int h)
{
    FCaptionHeight = h;
    updateMargins();
    update();
}

void TGrayBoxEx::setCaptionColor(const QColor &c)
{
    FCaptionColor = c;
    update();
}

void TGrayBoxEx::setCaptionStrokeWidth(int w)
{
    FCaptionStrokeWidth = w;
    update();
}

void TGrayBoxEx::setCaptionStrokeColor(const QColor &c)
{
    FCaptionStrokeColor = c;
    update();
}

void TGrayBoxEx::setCaptionLeftIndent(int i)
{
    FCaptionLeftIndent = i;
    update();
}

void TGrayBoxEx::setCaptionFontColor(const QColor &c)
{
    FCaptionFontColor = c;
    // Child widgets inherit the palette, so labels inside the panel take this text colour too
    // unless they set their own.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
    update();
}

void TGrayBoxEx::setCaptionBold(bool on)
{
    FCaptionBold = on;
    update();
}

void TGrayBoxEx::setPanelStrokeWidth(int w)
{
    FPanelStrokeWidth = w;
    updateMargins();
    update();
}

void TGrayBoxEx::setPanelStrokeColor(const QColor &c)
{
    FPanelStrokeColor = c;
    update();
}

void TGrayBoxEx::setPanelColor(const QColor &c)
{
    FPanelColor = c;
    // The body colour goes into the palette so that children that fill their background match the
    // panel.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    update();
}

void TGrayBoxEx::setBackgroundColor(const QColor &c)
{
    FBackgroundColor = c;
    // The shadow fades into the background colour, so the old bitmap would show a visible edge.
    rebuildShadow();
    update();
}

void TGrayBoxEx::setShadowWidth(int w)
{
    FShadowWidth = std::max(0, w);
    rebuildShadow();
    updateMargins();
    update();
}

void TGrayBoxEx::setShadowIntensity(int i)
{
    FShadowIntensity = std::clamp(i, 0, 255);
    rebuildShadow();
    update();
}

void TGrayBoxEx::setClientHeight(int value)
{
    const double s = scale();
    // The height is remembered in units of 96 dots per inch. At scale 1.25 a value of 100 is kept
    // as 80, and with the default sizes the panel becomes 1.25 * (24 + 80) + 8 + 1 = 139 pixels
    // high.
    FClientHeight = nearest(value / s);
    resize(width(), nearest(s * (FCaptionHeight + FClientHeight)) + FShadowWidth + FPanelStrokeWidth);
}

int TGrayBoxEx::DeltaHeight() const
{
    return nearest(scale() * FCaptionHeight) + FCaptionStrokeWidth + FShadowWidth;
}

void TGrayBoxEx::updateMargins()
{
    // Only the caption height is scaled; stroke and shadow widths are plain pixels. The right and
    // bottom margins include the shadow so that children stay inside the body.
    setContentsMargins(FPanelStrokeWidth, int(std::trunc(FCaptionHeight * scale())),
                       FPanelStrokeWidth + FShadowWidth, FPanelStrokeWidth + FShadowWidth);
}

void TGrayBoxEx::rebuildShadow()
{
    const int s = FShadowWidth;
    // The odd size gives the bitmap one exact centre pixel at (s, s), whose row and column serve
    // as the stretchable middle when painting.
    const int size = 2 * s + 1;
    FShadowBitmap = QImage(size, size, QImage::Format_ARGB32);
    FShadowBitmap.fill(Qt::transparent);
    // Without a shadow the bitmap stays a single transparent pixel, and the division by s below is
    // avoided.
    if (s == 0)
        return;
    const QColor bg = color(GBCT_Background);
    const float k = float(FShadowIntensity) / 255.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::sqrt(float((s - x) * (s - x) + (s - y) * (s - y))) / float(s);
            if (d > 1) {
                FShadowBitmap.setPixel(x, y, qRgb(bg.red(), bg.green(), bg.blue()));
                continue;
            }
            d = std::clamp(d, 0.0f, 1.0f);
            // The darkening is strongest in the centre and ends at the rim, where m is 1. With
            // intensity 80, k is about 0.314, so a background value of 240 becomes 164 in the
            // centre.
            const float m = 1 - (1 - d) * k;
            auto channel = [m](int v) { return int(std::trunc((float(v) / 255.0f) * m * 255.0f)); };
            FShadowBitmap.setPixel(x, y, qRgb(channel(bg.red()), channel(bg.green()), channel(bg.blue())));
        }
    }
}

void TGrayBoxEx::followStyle()
{
    StyleState &st = styleState();
    if (st.activeName.isEmpty()) {
        st.theme = GBT_CUSTOM;
        st.rememberedName.clear();
        return;
    }
    // The state is shared, so only the first panel to paint after a style change gets past this
    // point; paintEvent handles the others.
    if (st.activeName == st.rememberedName)
        return;
    // Names are compared without regard to case, and one that matches none of them leaves the
    // theme as it was.
    const QString n = st.activeName.toLower();
    if (n == QLatin1String("windows") || n == QLatin1String("mtn_windows") || n == QLatin1String("light") ||
        n == QLatin1String("mtn_light"))
        st.theme = GBT_WINDOWS;
    else if (n == QLatin1String("mtn_windows_white"))
        st.theme = GBT_WINDOWS_WHITE;
    else if (n == QLatin1String("mtn_windows_black"))
        st.theme = GBT_WINDOWS_BLACK;
    else if (n == QLatin1String("luna") || n == QLatin1String("mtn_luna"))
        st.theme = GBT_LUNA;
    else if (n == QLatin1String("silver") || n == QLatin1String("mtn_silver"))
        st.theme = GBT_SILVER;
    rebuildShadow();
    st.rememberedName = st.activeName;
}

void TGrayBoxEx::paintEvent(QPaintEvent *)
{
    followStyle();
    // The corner pixel lies outside the circle and therefore holds the exact background colour the
    // bitmap was built with, which reveals an outdated shadow.
    if (!FUseCustomTheme && FShadowBitmap.pixel(0, 0) != color(GBCT_Background).rgb() && FShadowWidth > 0)
        rebuildShadow(); // another panel saw the style change first
    QPainter p(this);
    const int W = width();
    const int H = height();
    const int s = FShadowWidth;
    const int c = nearest(scale() * FCaptionHeight);
    const int cs = FCaptionStrokeWidth;
    const int ps = FPanelStrokeWidth;

    // Around the panel (where the shadow fades out) the background colour shows.
    p.fillRect(rect(), color(GBCT_Background));
    if (cs > 0)
        p.fillRect(ltrb(0, 0, W - s, c), color(GBCT_CaptionStroke));
    // Filling the smaller body over the stroke rectangle leaves a frame cs pixels wide.
    p.fillRect(ltrb(cs, cs, W - cs - s, c - cs), color(GBCT_CaptionBody));
    if (!FCaption.isEmpty()) {
        QFont f = font();
        f.setBold(FCaptionBold);
        p.setFont(f);
        p.setPen(color(GBCT_CaptionFont));
        const QFontMetrics fm(f);
        const int y = (c - fm.height()) / 2;
        // drawText expects the baseline, so the ascent is added to the centred top edge.
        p.drawText(QPoint(FCaptionLeftIndent + cs, y + fm.ascent()), FCaption);
    }
    if (ps > 0)
        p.fillRect(ltrb(0, c, W - s, H - s), color(GBCT_PanelStroke));
    const QColor body = color(GBCT_PanelBody);
    // The body starts directly at c without a stroke of its own on top, as the caption bar borders
    // it there.
    p.fillRect(ltrb(ps, c, W - ps - s, H - ps - s), body);
    // Setting the palette triggers another paint, so without this comparison the panel would
    // repaint endlessly. It is needed when the style theme changes the body, since setPanelColor
    // is not called then.
    if (body != palette().color(QPalette::Window)) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, body);
        setPalette(pal);
    }
    if (s > 0 && FShadowIntensity > 0) {
        const QImage &t = FShadowBitmap;
        // Three corners are copied unscaled, and the two edges stretch one row or column from the
        // bitmap's middle. With s = 8 the bitmap is 17 pixels wide and the right side uses columns
        // 9 to 16; its upper left quarter is not drawn.
        p.drawImage(ltrb(W - s, 0, W, s), t, ltrb(s + 1, 0, 2 * s + 1, s));
        p.drawImage(ltrb(W - s, s, W, H - s), t, ltrb(s + 1, s, 2 * s + 1, s + 1));
        p.drawImage(ltrb(W - s, H - s, W, H), t, ltrb(s + 1, s + 1, 2 * s + 1, 2 * s + 1));
        p.drawImage(ltrb(s, H - s, W - s, H), t, ltrb(s, s + 1, s + 1, 2 * s + 1));
        p.drawImage(ltrb(0, H - s, s, H), t, ltrb(0, s + 1, s, 2 * s + 1));
    }
}

void TGrayBoxEx::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void TGrayBoxEx::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The margins hold pixels computed with the scale at the time of the last call, so they
        // are worked out again here.
        updateMargins();
        update();
    }
}
