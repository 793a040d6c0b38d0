#pragma once

#include <QImage>
#include <QWidget>

enum TGrayBoxTheme { GBT_CUSTOM, GBT_WINDOWS, GBT_WINDOWS_WHITE, GBT_WINDOWS_BLACK, GBT_LUNA, GBT_SILVER };
enum TGrayBoxColorType {
    GBCT_CaptionStroke,
    GBCT_CaptionBody,
    GBCT_CaptionFont,
    GBCT_PanelStroke,
    GBCT_PanelBody,
    GBCT_Background
};

// The program's group panel: a coloured caption bar, a framed body and a soft shadow along
// the right and bottom edges. Children are laid out inside the body (contents margins).
class TGrayBoxEx : public QWidget
{
    Q_OBJECT
public:
    explicit TGrayBoxEx(QWidget *parent = nullptr);
    ~TGrayBoxEx() override;

    QString Caption() const { return FCaption; }
    void setCaption(const QString &caption);
    TGrayBoxTheme Theme() const { return FTheme; }
    void setTheme(TGrayBoxTheme theme);
    bool UseCustomTheme() const { return FUseCustomTheme; }
    void setUseCustomTheme(bool on);
    int CaptionHeight() const { return FCaptionHeight; }
    void setCaptionHeight(int h);
    QColor CaptionColor() const { return FCaptionColor; }
    void setCaptionColor(const QColor &c);
    int CaptionStrokeWidth() const { return FCaptionStrokeWidth; }
    void setCaptionStrokeWidth(int w);
    QColor CaptionStrokeColor() const { return FCaptionStrokeColor; }
    void setCaptionStrokeColor(const QColor &c);
    int CaptionLeftIndent() const { return FCaptionLeftIndent; }
    void setCaptionLeftIndent(int i);
    QColor CaptionFontColor() const { return FCaptionFontColor; }
    void setCaptionFontColor(const QColor &c);
    bool CaptionBold() const { return FCaptionBold; }
    void setCaptionBold(bool on);
    int PanelStrokeWidth() const { return FPanelStrokeWidth; }
    void setPanelStrokeWidth(int w);
    QColor PanelStrokeColor() const { return FPanelStrokeColor; }
    void setPanelStrokeColor(const QColor &c);
    QColor PanelColor() const { return FPanelColor; }
    void setPanelColor(const QColor &c);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void setBackgroundColor(const QColor &c);
    int ShadowWidth() const { return FShadowWidth; }
    void setShadowWidth(int w);
    int ShadowIntensity() const { return FShadowIntensity; }
    void setShadowIntensity(int i);

    void setClientHeight(int value);
    int remembered96ClientHeight() const { return FClientHeight; }
    int DeltaHeight() const;
    const QImage &ShadowBitmap() const { return FShadowBitmap; }

    QColor color(TGrayBoxColorType slot) const;
    // The theme that follows the application style (shared by all panels).
    static TGrayBoxTheme styleTheme();
    // The name of the active application style ("" for none); panels follow it when asked to.
    static void setActiveStyleName(const QString &name);
    static QString activeStyleName();
    // Screen scale (dots per inch / 96); tests may fix it (0 restores the screen's).
    static void setScaleOverride(double scale);
    static double scale();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildShadow();
    void followStyle();
    void updateMargins();

    int FCaptionHeight = 24;
    int FCaptionStrokeWidth = 1;
    QColor FCaptionColor{160, 160, 160};
    int FPanelStrokeWidth = 1;
    int FCaptionLeftIndent = 8;
    QColor FCaptionStrokeColor{128, 128, 128};
    int FShadowWidth = 8;
    int FShadowIntensity = 80;
    QImage FShadowBitmap;
    QColor FBackgroundColor{240, 240, 240};
    QColor FPanelStrokeColor{128, 128, 128};
    TGrayBoxTheme FTheme = GBT_CUSTOM;
    bool FUseCustomTheme = true;
    QColor FPanelColor{Qt::white};
    QColor FCaptionFontColor{Qt::black};
    bool FCaptionBold = true;
    int FClientHeight = 0;
    QString FCaption;
};
