/*
 * Builds a fixed-size login dialog from hand-placed widgets and hands the entered name and
 * password to its caller through plain getters. The constructor creates the widgets for both
 * layouts, and prepare picks one of them from FDatenschutzZeigen: the login box below a notice, or
 * the login box alone. showEvent runs prepare on each showing, so the flag and a preset user name
 * must be set before the dialog is shown. OK and Abbrechen only end the dialog with accept or
 * reject; checking the credentials is left to the caller.
 */
#include "signin/loginwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "core/db/provider.h"

namespace {
constexpr int kClientWidth = 535;
// Only the starting height of the notice area: prepare replaces it with the measured height of the
// text. The login area below keeps its height in both steps.
constexpr int kNoticeHeight = 61;
constexpr int kLoginHeight = 151;
constexpr int kGroupWidth = 241;
constexpr int kGroupHeight = 136;
constexpr int kMarginLeft = 5, kMarginTop = 5, kMarginRight = 10, kMarginBottom = 5;
} // namespace

TfmMtnUserPassword::TfmMtnUserPassword(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Anmeldung"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("fmMtnUserPassword"));

    layDatenschutz = new QWidget(this);
    layDatenschutz->setGeometry(0, 0, kClientWidth, kNoticeHeight);
    imgInfo = new QLabel(layDatenschutz);
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    imgInfo->setGeometry(8, 8, 32, 32);
    txtDS = new QLabel(layDatenschutz);
    txtDS->setWordWrap(true);
    txtDS->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    layAnmeldung = new QWidget(this);
    layAnmeldung->setGeometry(0, kNoticeHeight, kClientWidth, kLoginHeight);
    grbxAnmeldung = new QGroupBox(layAnmeldung);
    grbxAnmeldung->setGeometry(10, 8, kGroupWidth, kGroupHeight);

    auto *lblUser = new QLabel(QStringLiteral("Benutzer-Name:"), grbxAnmeldung);
    lblUser->setGeometry(10, 10, 221, 16);
    edUser = new QLineEdit(grbxAnmeldung);
    edUser->setObjectName(QStringLiteral("edUser"));
    edUser->setGeometry(10, 28, 221, 22);
    lblUser->setBuddy(edUser);
    auto *lblPw = new QLabel(QStringLiteral("Kennwort:"), grbxAnmeldung);
    lblPw->setGeometry(10, 56, 221, 16);
    edPassword = new QLineEdit(grbxAnmeldung);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setGeometry(10, 74, 221, 22);
    lblPw->setBuddy(edPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), grbxAnmeldung);
    btnOK->setDefault(true);
    btnOK->setGeometry(40, 104, 80, 25);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), grbxAnmeldung);
    btnCancel->setGeometry(126, 104, 80, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(kClientWidth, kNoticeHeight + kLoginHeight);
}

TfmMtnUserPassword::~TfmMtnUserPassword() = default;

QString TfmMtnUserPassword::Benutzer() const
{
    return edUser->text();
}

void TfmMtnUserPassword::setBenutzer(const QString &name)
{
    edUser->setText(name);
}

QString TfmMtnUserPassword::Kennwort() const
{
    return edPassword->text();
}

void TfmMtnUserPassword::setKennwort(const QString &password)
{
    edPassword->setText(password);
}

// Can run repeatedly: each branch sets parent, position, visibility and dialog size again, so the
// flag may change between two showings.
void TfmMtnUserPassword::prepare()
{
    if (FDatenschutzZeigen) {
        grbxAnmeldung->setParent(layAnmeldung);
        grbxAnmeldung->move(10, 8);
        layDatenschutz->show();
        layAnmeldung->show();
        txtDS->setText(QString::fromUtf8(DatenschutzHinweisText));
        // The icon ends at x = 8 + 32 = 40, so the text gets 535 - 40 - 5 - 10 = 480 pixels. The
        // height is then asked for exactly this width, which works because word wrap is on.
        const int textWidth = kClientWidth - 40 - kMarginLeft - kMarginRight;
        txtDS->setFixedWidth(textWidth);
        const int textHeight = txtDS->heightForWidth(textWidth);
        txtDS->setGeometry(40 + kMarginLeft, kMarginTop, textWidth, textHeight);
        // A text 90 pixels high gives a notice of 90 + 5 + 5 = 100, and the dialog becomes 100 +
        // 151 = 251 pixels high.
        const int noticeHeight = textHeight + kMarginTop + kMarginBottom;
        layDatenschutz->setGeometry(0, 0, kClientWidth, noticeHeight);
        layAnmeldung->setGeometry(0, noticeHeight, kClientWidth, kLoginHeight);
        setFixedSize(kClientWidth, noticeHeight + kLoginHeight);
    } else {
        // The box moves out of layAnmeldung because that container is hidden below and would hide
        // the box with it. Changing the parent can leave a widget hidden, hence the explicit show.
        // The dialog shrinks to 261 x 156, the box plus 10 pixels on each side.
        grbxAnmeldung->setParent(this);
        grbxAnmeldung->move(10, 10);
        grbxAnmeldung->show();
        layDatenschutz->hide();
        layAnmeldung->hide();
        setFixedSize(grbxAnmeldung->width() + 20, grbxAnmeldung->height() + 20);
    }
    // With a preset user name only the password is left to type, so the focus goes there.
    if (!edUser->text().isEmpty())
        edPassword->setFocus();
    else
        edUser->setFocus();
}

void TfmMtnUserPassword::showEvent(QShowEvent *event)
{
    // Must come before the centring, which uses the final size from rect().
    prepare();
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
