/*
 * Shows a small window of buttons whose clicks hand a template file to a registered print
 * function. That function and the window are kept in two function-local statics; the window is
 * created on first request and then shown and hidden until PrintButtonsFreigeben deletes it. A
 * click runs from geklickt through SchnellzugriffNummer, which takes the number from the button's
 * object name, to Ausfuehren, which checks the template and calls the printer. The settings are
 * fetched through Optionen at each showing and click, so no copy of them is kept here.
 */
#include "signin/printbuttons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/util/registry.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace {

TSchnellzugriffDrucker &drucker()
{
    // Built on first use, so a module may register its printer without regard to the order in
    // which static objects are set up.
    static TSchnellzugriffDrucker d;
    return d;
}

QPointer<TFrmPrintButtons> &fenster()
{
    // The QPointer turns null by itself when the window is deleted elsewhere, and
    // PrintButtonsZeigen then creates a new one.
    static QPointer<TFrmPrintButtons> f;
    return f;
}

// The buttons' glyph: a small printed page.
QIcon Glyphe()
{
    QPixmap bild(16, 16);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setPen(QColor(43, 87, 154));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 13);
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(5, y, 11, y);
    return QIcon(bild);
}

const QString kPlatzSchluessel = QStringLiteral("Software\\Tessil3000\\FrmPrintButtons");

// The stored place when the window lies on a screen there, else none.
std::optional<QPoint> gespeicherterPlatz(const QSize &groesse)
{
    bool okX = false, okY = false;
    const int x =
        util::RegReadString(util::RegRoot::CurrentUser, kPlatzSchluessel, QStringLiteral("Left")).toInt(&okX);
    const int y =
        util::RegReadString(util::RegRoot::CurrentUser, kPlatzSchluessel, QStringLiteral("Top")).toInt(&okY);
    // Both coordinates must be whole numbers; an empty text fails toInt and counts as no stored
    // place.
    if (!okX || !okY)
        return std::nullopt;
    // The whole window has to fit on one screen, so a place on a monitor since removed, or one
    // partly outside, is dropped.
    for (const QScreen *s : QGuiApplication::screens())
        if (s->availableGeometry().contains(QRect(QPoint(x, y), groesse)))
            return QPoint(x, y);
    return std::nullopt;
}

QWidget *sichtbaresHauptfenster()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_Hauptformular") && w->isVisible())
            return w;
    return nullptr;
}

const TReportQuickAccess &Optionen()
{
    // Stands in while the settings object does not exist, so callers get a valid reference before
    // its creation and after its end.
    static const TReportQuickAccess leer;
    return TessilSettings ? TessilSettings->FReportQuickAccess : leer;
}

} // namespace

void SchnellzugriffDruckerRegistrieren(TSchnellzugriffDrucker d)
{
    drucker() = std::move(d);
    // Without a printer the buttons would do nothing, so an open window is hidden at once.
    if (!drucker() && fenster())
        fenster()->hide();
}

bool SchnellzugriffVerfuegbar()
{
    return bool(drucker());
}

QString SchnellzugriffDatei(const QString &vorlage, const QString &standardReportDir)
{
    QString v = vorlage;
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "sub\a.x" comes back as "sub/a.x", whereas "a.x" with the folder "C:\R" becomes
    // "C:/R/Schnellzugriff/a.x".
    if (v.contains(QLatin1Char('/')))
        return v;
    QString dir = standardReportDir;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("Schnellzugriff/") + v;
}

int SchnellzugriffNummer(const QString &knopfName)
{
    static const QRegularExpression muster(QStringLiteral("^AdvGlowButton(\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = muster.match(knopfName);
    if (!m.hasMatch())
        return 0;
    // Digits too large for an int give 0 and fail the range test as "AdvGlowButton0" and
    // "AdvGlowButton11" do.
    const int n = m.captured(1).toInt();
    return n >= 1 && n <= TFrmPrintButtons::kAnzahl ? n : 0;
}

TFrmPrintButtons::TFrmPrintButtons(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmPrintButtons"));
    setWindowTitle(QStringLiteral("Report-Schnellzugriff"));
    setWindowIcon(Glyphe());
    setFixedSize(205, 292);
    auto *titel = new QLabel(QStringLiteral("Report-Schnellzugriff"), this);
    titel->setObjectName(QStringLiteral("lblTitel"));
    titel->setGeometry(0, 0, 205, 30);
    titel->setAlignment(Qt::AlignCenter);
    titel->setStyleSheet(QStringLiteral("background: rgb(43,87,154); color: white; font-weight: bold;"));
    for (int i = 0; i < kAnzahl; ++i) {
        auto *k = new QPushButton(this);
        // Object names count from 1 and the array from 0. SchnellzugriffNummer parses this name,
        // so the two must change together.
        k->setObjectName(QStringLiteral("AdvGlowButton%1").arg(i + 1));
        // The last button starts at 35 + 9 * 25 = 260 and ends at 285, within the fixed height of
        // 292.
        k->setGeometry(2, 35 + i * 25, 200, 25);
        connect(k, &QPushButton::clicked, this, &TFrmPrintButtons::geklickt);
        m_knoepfe[i] = k;
    }
}

QPushButton *TFrmPrintButtons::Knopf(int nummer) const
{
    return nummer >= 1 && nummer <= kAnzahl ? m_knoepfe[nummer - 1] : nullptr;
}

void TFrmPrintButtons::Aktualisieren(const TReportQuickAccess &optionen)
{
    for (int i = 0; i < kAnzahl; ++i) {
        QPushButton *k = m_knoepfe[i];
        const QString caption = optionen.Captions.value(i);
        const bool belegt = !caption.isEmpty();
        k->setText(belegt ? caption : QStringLiteral("<nicht belegt>"));
        k->setIcon(belegt ? Glyphe() : QIcon());
        k->setEnabled(belegt);
    }
}

void TFrmPrintButtons::Ausfuehren(int nummer, const TReportQuickAccess &optionen,
                                  const QString &standardReportDir)
{
    const int index = nummer - 1;
    // Also catches the 0 that SchnellzugriffNummer gives for an unknown name, as it leads to index
    // -1.
    if (index < 0 || index >= kAnzahl)
        return;
    const QString caption = optionen.Captions.value(index);
    const QString vorlage = optionen.Templates.value(index);
    if (caption.isEmpty() || vorlage.isEmpty())
        return;
    const QString datei = SchnellzugriffDatei(vorlage, standardReportDir);
    if (!QFileInfo(datei).isFile()) {
        ui::ErrorMessageBox(
            QStringLiteral("Die Vorlage \"%1\" wurde nicht gefunden").arg(QDir::toNativeSeparators(datei)));
        return;
    }
    // The printer may have been removed while the window existed, and calling an empty
    // std::function would throw.
    if (drucker())
        drucker()(datei);
}

void TFrmPrintButtons::showEvent(QShowEvent *event)
{
    Aktualisieren(Optionen());
    QWidget::showEvent(event);
}

void TFrmPrintButtons::hideEvent(QHideEvent *event)
{
    // x() and y() include the window frame, as move() does, so the stored place can be restored
    // unchanged.
    util::RegWriteString(util::RegRoot::CurrentUser, kPlatzSchluessel, QStringLiteral("Left"),
                         QString::number(x()));
    util::RegWriteString(util::RegRoot::CurrentUser, kPlatzSchluessel, QStringLiteral("Top"),
                         QString::number(y()));
    QWidget::hideEvent(event);
}

QPoint SchnellzugriffStartPlatz(const QRect &hauptfenster, const QSize &groesse, const QRect &bildschirm)
{
    constexpr int rand = 16, ribbon = 160;
    // A main window at 0,0 with 1920 by 1080 pixels has right() 1919; for a width of 205 this
    // gives x = 1919 - 16 - 205 = 1698 and y = 160.
    QPoint p(hauptfenster.right() - rand - groesse.width(), hauptfenster.top() + ribbon);
    if (!bildschirm.isEmpty()) {
        // The inner max keeps the upper bound from falling below the lower one when the window is
        // larger than the screen; std::clamp is undefined for such bounds.
        p.setX(std::clamp(p.x(), bildschirm.left(),
                          std::max(bildschirm.left(), bildschirm.right() - groesse.width())));
        p.setY(std::clamp(p.y(), bildschirm.top(),
                          std::max(bildschirm.top(), bildschirm.bottom() - groesse.height())));
    }
    return p;
}

void TFrmPrintButtons::geklickt()
{
    // sender() is set only while a signal is being delivered; a direct call gives an empty name,
    // number 0 and no printing.
    const int nummer = SchnellzugriffNummer(sender() ? sender()->objectName() : QString());
    Ausfuehren(nummer, Optionen(), TessilSettings ? TessilSettings->StandardReportDir() : QString());
}

void PrintButtonsZeigen(QWidget *hauptfenster)
{
    if (!SchnellzugriffVerfuegbar())
        return;
    if (!fenster()) {
        // The window has no parent, so nothing else deletes it with the main window;
        // PrintButtonsFreigeben does that. The place is chosen here once, and later calls leave
        // the window where the user put it.
        fenster() = new TFrmPrintButtons;
        TFrmPrintButtons *f = fenster();
        if (const std::optional<QPoint> platz = gespeicherterPlatz(f->size()))
            f->move(*platz);
        else if (QWidget *h = hauptfenster ? hauptfenster->window() : sichtbaresHauptfenster())
            f->move(SchnellzugriffStartPlatz(h->frameGeometry(), f->frameGeometry().size(),
                                             h->screen() ? h->screen()->availableGeometry() : QRect()));
    }
    TFrmPrintButtons *f = fenster();
    // Changing the flag of a visible window hides it, so show() has to come afterwards.
    f->setWindowFlag(Qt::WindowStaysOnTopHint, Optionen().AlwaysOnTop);
    f->show();
    f->raise();
}

void PrintButtonsBeiAnmeldung(QWidget *hauptfenster)
{
    if (Optionen().Allow)
        PrintButtonsZeigen(hauptfenster);
}

void PrintButtonsAktualisieren()
{
    if (fenster())
        fenster()->Aktualisieren(Optionen());
}

TFrmPrintButtons *PrintButtons()
{
    return fenster();
}

void PrintButtonsFreigeben()
{
    // a shown window keeps its place for the next start
    if (fenster())
        fenster()->hide();
    // The hiding has to come first: once the destructor has reached QWidget, the hideEvent
    // override that stores the place no longer runs.
    delete fenster().data();
    fenster() = nullptr;
}
