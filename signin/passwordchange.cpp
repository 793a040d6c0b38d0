/*
 * Lets a user type a new password twice and accepts it once a chain of checks has passed. Showing
 * the dialog runs prepare, which decides from FOldPW_Hash whether the old password is demanded;
 * Validate later reads that decision from the enabled state of the old field. The hash therefore
 * has to be set before the dialog is shown. Typing in the first new field updates the strength
 * display, while OK leads through accept to Validate.
 */
#include "signin/passwordchange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "signin/passwordhash.h"
#include "core/util/passwordquality.h"
#include "ui/msgdialog.h"

TFrmPasswordChange::TFrmPasswordChange(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kennwort eingeben"));
    setObjectName(QStringLiteral("FrmPasswordChange"));
    auto *grid = new QGridLayout;
    // The three fields share the limit of 20 characters, so FMinLength has to stay at or below 20
    // to be reachable.
    auto makeEdit = [this] {
        auto *e = new QLineEdit(this);
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    lblOldPW = new QLabel(QStringLiteral("Altes Kennwort"), this);
    edOldPW = makeEdit();
    edNewPW1 = makeEdit();
    edNewPW2 = makeEdit();
    grid->addWidget(lblOldPW, 0, 0);
    grid->addWidget(edOldPW, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Neues Kennwort"), this), 1, 0);
    grid->addWidget(edNewPW1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Neues Kennwort wiederholen"), this), 2, 0);
    grid->addWidget(edNewPW2, 2, 1);

    pnlBtm = new QWidget(this);
    auto *qual = new QHBoxLayout(pnlBtm);
    qual->addWidget(new QLabel(QStringLiteral("Sicherheitsstufe"), pnlBtm));
    lblQual = new QLabel(pnlBtm);
    qual->addWidget(lblQual);
    qual->addStretch();
    pnlBtm->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The grid and the button row were created without a parent; addLayout hands them to this
    // layout, which belongs to the dialog.
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    main->addWidget(pnlBtm);

    // OK goes to the override, so the dialog cannot be accepted by it without Validate; Cancel
    // skips the checks.
    connect(btnOK, &QPushButton::clicked, this, &TFrmPasswordChange::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edNewPW1, &QLineEdit::textChanged, this, &TFrmPasswordChange::newPasswordChanged);
}

TFrmPasswordChange::~TFrmPasswordChange() = default;

void TFrmPasswordChange::setOldPW_Hash(const QString &hash)
{
    FOldPW_Hash = hash;
}

void TFrmPasswordChange::newPasswordChanged()
{
    const QString text = edNewPW1->text();
    pnlBtm->setVisible(!text.isEmpty());
    // The text is trimmed as in Validate, so the level shown is the level judged later.
    if (!text.isEmpty())
        lblQual->setText(QStringLiteral("%1 von 4").arg(PasswordQuality(text.trimmed(), FMinLength)));
}

void TFrmPasswordChange::prepare()
{
    // Without a stored hash there is nothing to compare with, so the old field is disabled, which
    // also makes Validate skip its check.
    const bool withOld = !FOldPW_Hash.isEmpty();
    lblOldPW->setEnabled(withOld);
    edOldPW->setEnabled(withOld);
    if (withOld) {
        edOldPW->setFocus();
    } else {
        edNewPW1->setFocus();
        btnOK->setEnabled(true);
    }
}

void TFrmPasswordChange::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

void TFrmPasswordChange::accept()
{
    if (Validate())
        QDialog::accept();
}

bool TFrmPasswordChange::Validate()
{
    // Returns false in each case, so a check can show its message, set the focus and leave
    // Validate in one statement.
    auto fail = [](const QString &msg, QLineEdit *focus) {
        ui::MessageDialog(msg, ui::mtError, ui::mbOK);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (edOldPW->isEnabled()) {
        if (!signin::BcryptCheck(edOldPW->text(), FOldPW_Hash)) {
            // Tells the caller that the old password was the reason; the next run of Validate sets
            // it anew.
            FOldPWErr = true;
            return fail(QStringLiteral("Das alte Kennwort ist falsch"), edOldPW);
        }
        FOldPWErr = false;
    } else {
        FOldPWErr = false;
    }
    // Blanks at both ends neither count nor differ: " abc123 " has six characters and equals
    // "abc123".
    const QString pw1 = edNewPW1->text().trimmed();
    const QString pw2 = edNewPW2->text().trimmed();
    // An empty password is never accepted, also with no minimum length.
    if (pw1.isEmpty() && pw2.isEmpty())
        return fail(QStringLiteral("Geben Sie bitte ein Kennwort ein"), edNewPW1);
    if (pw1.size() < FMinLength)
        return fail(QStringLiteral("Das Kennwort muss mindestens %1 Zeichen lang sein.").arg(FMinLength),
                    edNewPW1);
    if (pw1.compare(pw2, FIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
        return fail(QStringLiteral("Die beiden Kennworte sind nicht identisch."), edNewPW1);
    const int q = PasswordQuality(pw1, FMinLength);
    // With FMinQual 0 the level is advice: 0 or 1 leads to a question the user may answer with
    // yes. With FMinQual 3, level 2 is refused outright.
    const int threshold = FMinQual != 0 ? FMinQual : 2;
    if (q < threshold) {
        if (FMinQual != 0)
            return fail(QStringLiteral("Das Kennwort ist nicht sicher (Stufe %1 von 4), es muss mindestens "
                                       "Stufe %2 haben.")
                            .arg(q)
                            .arg(threshold),
                        edNewPW1);
        if (ui::MessageDialog(
                QStringLiteral(
                    "Das Kennwort ist nicht sicher (Stufe %1 von 4), wollen Sie es trotzdem verwenden?")
                    .arg(q),
                ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
            edNewPW1->setFocus();
            return false;
        }
    }
    // The names matter only when a minimum level is demanded; with FMinQual 0 this test is
    // skipped.
    if (FMinQual > 0 && PasswordContainsNames(pw1, FUsername, FLoginName))
        return fail(
            QStringLiteral("Das Kennwort enthält den Anmeldenamen oder Teile des vollständigen Namens"),
            edNewPW1);
    return true;
}
