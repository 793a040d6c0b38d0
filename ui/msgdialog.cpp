/*
 * Shows the program's message boxes, returns the chosen button as a number, and adds some text
 * helpers for years, salutations and file names. MessageDialog and MessageDialogConfirmation end
 * in MessageDialogEx; MessageDlg takes its own way, only to set another title. Both ways create a
 * TMtnFrmMsgDialog, store the content with Init and pass the box to execModal. Init lays out
 * nothing: showEvent calls prepare(), where Adjust() fills the labels, places the buttons and
 * works out the height. Until then the standard buttons are hidden.
 */
#include "ui/msgdialog.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/modalhook.h"

namespace {
// Pixels that depend on each other: the white panels start at 50 and are 645 - 58 = 587 wide,
// which is the label's 571 with 8 on either side. The heights of message and confirmation are
// minimums; Adjust() lets panel and label grow by the same amount.
constexpr int kClientWidth = 645;
constexpr int kMessagePanelHeight = 52;
constexpr int kConfirmationPanelHeight = 51;
constexpr int kButtonPanelHeight = 47;
constexpr int kLabelWidth = 571;
constexpr int kMsgLabelHeight = 28;
constexpr int kConfLabelHeight = 27;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 25;

QFont dialogFont()
{
    QFont f = QApplication::font();
    // A size in pixels keeps the text in step with the fixed pixel geometry, whatever the screen's
    // resolution.
    f.setPixelSize(11);
    return f;
}

// Texts written for Windows break lines with "\r\n" (some with "\n\r"): one break each, or the
// label shows an extra line the box is not sized for.
QString shownText(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString s = text;
    // The pairs go first. Replacing single "\r" earlier would turn "a\r\nb" into two breaks
    // instead of one.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Height the text needs when wrapped to the label's width; 0 for an empty text.
int neededHeight(const QLabel *label, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(label->font());
    // The 100 is no limit, as the returned rectangle grows with the text. The width counts, so the
    // label must have its final width before this call.
    return fm.boundingRect(QRect(0, 0, label->width(), 100), Qt::TextWordWrap, text).height();
}

QWidget *whitePanel(QWidget *parent)
{
    auto *w = new QWidget(parent);
    // A plain child widget does not paint its background by itself; without this the white of the
    // palette would not show.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}
} // namespace

namespace ui {

QString applicationTitle()
{
    return QStringLiteral("Tessil-Kelv 3");
}

int MessageDialogEx(const QString &msg, const QString &confirmation, MsgDlgType dlgType,
                    MsgDlgButtons buttons, const QStringList &extButtons, bool extButtonsFirst)
{
    TMtnFrmMsgDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(applicationTitle());
    dlg.Init(msg, confirmation, dlgType, buttons, extButtons, extButtonsFirst);
    return execModal(&dlg);
}

int MessageDialogConfirmation(const QString &msg, const QString &confirmation, MsgDlgType dlgType,
                              MsgDlgButtons buttons)
{
    return MessageDialogEx(msg, confirmation, dlgType, buttons, {}, false);
}

int MessageDialog(const QString &msg, MsgDlgType dlgType, MsgDlgButtons buttons, int /*helpCtx*/)
{
    return MessageDialogConfirmation(msg, QString(), dlgType, buttons);
}

QString MessageDlgCaption(MsgDlgType dlgType)
{
    switch (dlgType) {
    case mtWarning:
        return QStringLiteral("Warnung");
    case mtError:
        return QStringLiteral("Fehler");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Bestätigung");
    // Has no caption of its own and falls to the program title below.
    case mtCustom:
        break;
    }
    return applicationTitle();
}

// Differs from MessageDialog only in the title, which names the kind of message instead of the
// program.
int MessageDlg(const QString &msg, MsgDlgType dlgType, MsgDlgButtons buttons, int /*helpCtx*/)
{
    TMtnFrmMsgDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(MessageDlgCaption(dlgType));
    dlg.Init(msg, QString(), dlgType, buttons, {}, false);
    return execModal(&dlg);
}

namespace {
// Shows an arrow over the box and restores whatever the caller had, also on failure.
struct ArrowCursorScope
{
    // Qt stacks override cursors, so a wait cursor set by the caller lies below this one and
    // returns when it is taken off.
    ArrowCursorScope() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursorScope() { QApplication::restoreOverrideCursor(); }
};
} // namespace

bool AskYesNo(const QString &msg)
{
    ArrowCursorScope cursor;
    // Anything but Ja counts as no: Escape presses Nein, and the close box ends with mrCancel.
    return MessageDialog(msg, mtConfirmation, mbYesNo, 0) == mrYes;
}

void ErrorMessageBox(const QString &msg)
{
    ArrowCursorScope cursor;
    MessageDialog(msg, mtError, mbOK, 0);
}

QString SchuljahrAlsText(int jahr, int abschnitt)
{
    // The second year has two digits: 2008 gives "2008/ 9" and 1999 gives "1999/ 0", since 2000 %
    // 100 is 0. The replace further down turns the padding blank into a zero, so the results are
    // "2008/09" and "1999/00".
    QString s = QStringLiteral("%1/%2").arg(jahr).arg((jahr + 1) % 100, 2, 10, QLatin1Char(' '));
    // A section of 0 or less is left out; 2009 with section 2 gives "2009/10.2".
    if (abschnitt > 0)
        s += QLatin1Char('.') + QString::number(abschnitt);
    s.replace(QLatin1Char(' '), QLatin1Char('0'));
    return s;
}

namespace {
QString personWords(const QString &anrede, const QString &titel, const QString &name, bool first)
{
    // Matches within the text, so "Herrn" counts as "Herr" too. With neither form, only title and
    // name remain, as in "Dr. Meier".
    QStringList words;
    if (anrede.contains(QLatin1String("Herr")))
        words << (first ? QStringLiteral("Sehr geehrter Herr") : QStringLiteral("sehr geehrter Herr"));
    else if (anrede.contains(QLatin1String("Frau")))
        words << (first ? QStringLiteral("Sehr geehrte Frau") : QStringLiteral("sehr geehrte Frau"));
    if (!titel.isEmpty())
        words << titel;
    words << name;
    return words.join(QLatin1Char(' '));
}
} // namespace

QString AnredeBilden(const QString &anrede1, const QString &titel1, const QString &name1,
                     const QString &anrede2, const QString &titel2, const QString &name2)
{
    // "Herrn", "Dr.", "Meier" and "Frau", "", "Meier" give "Sehr geehrter Herr Dr. Meier, sehr
    // geehrte Frau Meier,". The second person is added only when name2 is filled; anrede2 and
    // titel2 alone have no effect.
    QString s = personWords(anrede1, titel1, name1, true);
    if (!name2.isEmpty())
        s += QStringLiteral(", ") + personWords(anrede2, titel2, name2, false);
    return s + QLatin1Char(',');
}

// Replaces each character that Windows forbids in names by an underscore, so the length stays the
// same: "10/11: Plan?" becomes "10_11_ Plan_". Pass a bare name, not a path, since separators and
// the drive colon are replaced as well.
QString MakeValidFileName(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        switch (c.unicode()) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return s;
}

} // namespace ui

// Creates the fixed widgets once; Adjust() later only fills, moves and hides them.
// CustomizeWindowHint switches off the default title bar elements, so just the title and the close
// box named here are requested.
TMtnFrmMsgDialog::TMtnFrmMsgDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TMtnFrmMsgDialog"));
    setFont(dialogFont());
    setModal(true);

    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    imgPicture = new QLabel(pnlMessage);
    imgPicture->setGeometry(10, 12, 32, 32);
    pnlMsg = whitePanel(pnlMessage);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without this QLabel would guess the format, and a message containing something like "<b>"
    // could be taken for markup.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMsg->setGeometry(8, 8, kLabelWidth, kMsgLabelHeight);

    pnlConfirmation = new QWidget(this);
    pnlConfirmation->setObjectName(QStringLiteral("pnlConfirmation"));
    img2 = new QLabel(pnlConfirmation);
    img2->setGeometry(10, 12, 32, 32);
    // This icon is the same for every box, so it is set once; the one beside the message depends
    // on the type and is set in Adjust().
    img2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    pnlConf = whitePanel(pnlConfirmation);
    lblConfirmation = new QLabel(pnlConf);
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setWordWrap(true);
    lblConfirmation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblConfirmation->setTextFormat(Qt::PlainText);
    lblConfirmation->setGeometry(8, 8, kLabelWidth, kConfLabelHeight);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    // Creation order gives the tab order OK, Nein, Ja, Abbrechen.
    btnOK = makeButton(QStringLiteral("OK"), ui::mrOk);
    btnNein = makeButton(QStringLiteral("Nein"), ui::mrNo);
    btnJa = makeButton(QStringLiteral("Ja"), ui::mrYes);
    btnCancel = makeButton(QStringLiteral("Abbrechen"), ui::mrCancel);
    // Abort has the same caption as Cancel but its own result.
    btnAbort = makeButton(QStringLiteral("Abbrechen"), ui::mrAbort);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnNein->setObjectName(QStringLiteral("btnNein"));
    btnJa->setObjectName(QStringLiteral("btnJa"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
}

TMtnFrmMsgDialog::~TMtnFrmMsgDialog() = default;

QPushButton *TMtnFrmMsgDialog::makeButton(const QString &caption, int result)
{
    auto *b = new QPushButton(caption, pnlButtons);
    // Return is handled in keyPressEvent, which presses the focused button; a default button of
    // Qt's own would interfere with that.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->resize(kButtonWidth, kButtonHeight);
    // Hidden explicitly, because isHidden() is how the rest of the class tells which buttons are
    // in use.
    b->hide();
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
}

void TMtnFrmMsgDialog::Init(const QString &msg, const QString &confirmation, ui::MsgDlgType dlgType,
                            ui::MsgDlgButtons buttons, const QStringList &extButtons, bool extButtonsFirst)
{
    FMsg = msg;
    FConfirmation = confirmation;
    FDlgType = dlgType;
    FButtons = buttons;
    FExtButtons = extButtons;
    FExtButtonsFirst = extButtonsFirst;
}

void TMtnFrmMsgDialog::setMsg(const QString &msg)
{
    FMsg = msg;
    // The label changes at once, but its size and the panel's follow only with the next Adjust().
    lblMsg->setText(shownText(msg));
}

// Lays out the whole box from the values stored by Init and returns the client height it needs. It
// may run repeatedly, as each showing calls it.
int TMtnFrmMsgDialog::Adjust()
{
    // The extra buttons are built anew in each run, so pointers to them do not outlast the next
    // Adjust(). qDeleteAll leaves the dead pointers in the list, hence the clear.
    qDeleteAll(extButtonWidgets);
    extButtonWidgets.clear();

    // Shared by both lambdas below, so the second group continues where the first ended. Ja and
    // Nein alone stand at 50 and 50 + 92 + 4 = 146.
    int left = 50;
    const int top = 12;
    auto placeStandard = [&] {
        // The order on screen from left to right, with Ja before Nein, unlike the creation order
        // that sets the tab order.
        const std::pair<QPushButton *, ui::MsgDlgButton> order[] = {{btnOK, ui::mbOK},
                                                                    {btnJa, ui::mbYes},
                                                                    {btnNein, ui::mbNo},
                                                                    {btnCancel, ui::mbCancel},
                                                                    {btnAbort, ui::mbAbort}};
        for (const auto &[button, bit] : order) {
            const bool visible = (FButtons & bit) != 0;
            button->setVisible(visible);
            if (visible) {
                button->move(left, top);
                left += button->width() + 4;
            }
        }
    };
    auto placeExtra = [&] {
        const QFontMetrics fm(font());
        for (int i = 0; i < FExtButtons.size(); ++i) {
            auto *b = new QPushButton(FExtButtons.at(i), pnlButtons);
            b->setAutoDefault(false);
            const int textWidth = fm.horizontalAdvance(FExtButtons.at(i));
            // Wide captions get 4 pixels on each side: a text of 100 makes a button of 108, while
            // texts up to 84 keep the standard 92.
            b->setGeometry(left, top, std::max(kButtonWidth, textWidth + 8), kButtonHeight);
            // The result encodes the position: callers get the index into extButtons by
            // subtracting mrExtFirst. It is copied into the lambda because i changes with the
            // loop.
            const int result = ui::mrExtFirst + i;
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            b->show();
            left += b->width() + 4;
            extButtonWidgets << b;
        }
    };
    if (FExtButtonsFirst) {
        placeExtra();
        placeStandard();
    } else {
        placeStandard();
        placeExtra();
    }
    // Tab order: the standard buttons in creation order, then the extra ones.
    QWidget *prev = btnAbort;
    for (QPushButton *b : extButtonWidgets) {
        setTabOrder(prev, b);
        prev = b;
    }

    // Confirmations and custom boxes also get the information icon here; the question mark belongs
    // to the confirmation panel.
    const bool problem = FDlgType == ui::mtWarning || FDlgType == ui::mtError;
    imgPicture->setPixmap(style()
                              ->standardIcon(FDlgType == ui::mtError ? QStyle::SP_MessageBoxCritical
                                             : problem               ? QStyle::SP_MessageBoxWarning
                                                                     : QStyle::SP_MessageBoxInformation)
                              .pixmap(32, 32));

    // Both totals grow with each panel shown: two short texts give 52 + 51 + 47 = 150, a message
    // alone 99.
    int height = kButtonPanelHeight;
    int y = 0;
    auto layoutPanel = [&](QWidget *panel, QWidget *white, QLabel *label, const QString &text,
                           int designPanel, int designLabel) {
        // A hidden panel adds nothing to y, so the next one moves up into its place.
        if (text.isEmpty()) {
            panel->hide();
            return;
        }
        const QString shown = shownText(text);
        label->setText(shown);
        // Sets the width that neededHeight() reads and takes back a height left from an earlier
        // run with a longer text.
        label->resize(kLabelWidth, designLabel);
        int panelHeight = designPanel;
        const int needed = neededHeight(label, shown);
        // A message needing 55 pixels instead of 28 makes its panel 52 + 27 = 79 high. Shorter
        // texts keep the design height.
        if (needed > designLabel) {
            panelHeight += needed - designLabel;
            label->resize(kLabelWidth, needed);
        }
        panel->setGeometry(0, y, kClientWidth, panelHeight);
        white->setGeometry(50, 8, kClientWidth - 58, panelHeight - 8);
        panel->show();
        y += panelHeight;
        height += panelHeight;
    };
    // The order of these calls is the order on screen, since each places its panel at the current
    // y; the buttons follow below.
    layoutPanel(pnlMessage, pnlMsg, lblMsg, FMsg, kMessagePanelHeight, kMsgLabelHeight);
    layoutPanel(pnlConfirmation, pnlConf, lblConfirmation, FConfirmation, kConfirmationPanelHeight,
                kConfLabelHeight);
    pnlButtons->setGeometry(0, y, kClientWidth, kButtonPanelHeight);
    return height;
}

void TMtnFrmMsgDialog::prepare()
{
    // Adjust() has to run first, because initialFocusButton() picks from the buttons it has left
    // visible.
    setFixedSize(kClientWidth, Adjust());
    if (QPushButton *b = initialFocusButton())
        b->setFocus(Qt::OtherFocusReason);
}

QList<QPushButton *> TMtnFrmMsgDialog::visibleButtons() const
{
    QList<QPushButton *> list;
    // isHidden() rather than isVisible(): the latter is false for every child as long as the box
    // itself is not on screen.
    for (QPushButton *b : pnlButtons->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (!b->isHidden())
            list << b;
    // findChildren follows the order of creation; sorting by x gives the order the user sees.
    std::sort(list.begin(), list.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    return list;
}

QPushButton *TMtnFrmMsgDialog::initialFocusButton() const
{
    // Nein stands before Ja, so pressing Return at once on a yes/no question answers no. Extra
    // buttons get the focus only when no standard button is shown.
    for (QPushButton *b : {btnOK, btnNein, btnJa, btnCancel, btnAbort})
        if (!b->isHidden())
            return b;
    return extButtonWidgets.isEmpty() ? nullptr : extButtonWidgets.constFirst();
}

bool TMtnFrmMsgDialog::messagePanelVisible() const
{
    return !pnlMessage->isHidden();
}

bool TMtnFrmMsgDialog::confirmationPanelVisible() const
{
    return !pnlConfirmation->isHidden();
}

void TMtnFrmMsgDialog::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, so the box has its final size and focus when
    // it appears.
    prepare();
    QDialog::showEvent(event);
    raise();
}

void TMtnFrmMsgDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Nein goes before Abbrechen. With neither these nor Abort shown, Escape does nothing: the
        // event is accepted here and does not reach QDialog, which would close the box.
        if (!btnNein->isHidden())
            btnNein->click();
        else if (!btnCancel->isHidden())
            btnCancel->click();
        else if (!btnAbort->isHidden())
            btnAbort->click();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Presses only buttons of the button row. If the focus is elsewhere, Return is swallowed
        // and the box stays open.
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()); b && b->parentWidget() == pnlButtons)
            b->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// QDialog's close handling ends up here; the base version would finish with 0 instead of a
// button's result.
void TMtnFrmMsgDialog::reject()
{
    // The close box answers "Abbrechen" whatever buttons are shown.
    done(ui::mrCancel);
}
