/*
 * Puts one replaceable function in front of the modal dialogs of this library. Each function that
 * would show a dialog checks for an installed answerer: if there is one, it describes the question
 * in a ModalRequest and converts the QVariant that comes back; if not, it runs the real Qt dialog.
 * An invalid QVariant converts to an empty string, an empty list or false, which callers read as
 * cancelled; execModal and askText test for it themselves. The answerer sits in a single slot
 * shared by the whole process and is not locked.
 */
#include "ui/modalhook.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {
// Returned by reference, so setModalAnswerer can exchange the content through it.
ModalAnswerer &answererSlot()
{
    static ModalAnswerer answerer;
    return answerer;
}

QVariant ask(const ModalRequest &request)
{
    return answererSlot() ? answererSlot()(request) : QVariant();
}
} // namespace

ModalAnswerer setModalAnswerer(ModalAnswerer answerer)
{
    // The old answerer is moved out and handed back, so a caller can put it back later and
    // installations can be nested. The slot is assigned right afterwards, as a moved-from
    // std::function has no defined content.
    ModalAnswerer previous = std::move(answererSlot());
    answererSlot() = std::move(answerer);
    return previous;
}

bool hasModalAnswerer()
{
    return static_cast<bool>(answererSlot());
}

int execModal(QDialog *dialog)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::Dialog;
        r.dialog = dialog;
        r.caption = dialog->windowTitle();
        const QVariant answer = ask(r);
        // A valid answer replaces exec() altogether. setResult only stores the number, so that
        // dialog->result() agrees with the returned value; it emits no accepted or finished
        // signal. With an invalid answer, a fresh dialog that nobody has driven reports 0, that is
        // Rejected.
        if (answer.isValid()) {
            const int result = answer.toInt();
            dialog->setResult(result);
            return result;
        }
        // No answer: the answerer has driven the dialog itself (done() called) or wants its result.
        return dialog->result();
    }
    return dialog->exec();
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                        const QString &defaultSuffix)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::SaveFileName;
        r.caption = caption;
        r.directory = start;
        r.filter = filter;
        // The default suffix travels in value. The answer is returned as it comes, without the
        // suffix being added.
        r.value = defaultSuffix;
        return ask(r).toString();
    }
    QFileDialog dlg(parent, caption, start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before an existing file is chosen, so callers need no question of
    // their own.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Added to a typed name that has no suffix: with "txt", "liste" becomes "liste.txt".
    if (!defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString askOpenFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::OpenFileName;
        r.caption = caption;
        r.directory = start;
        r.filter = filter;
        return ask(r).toString();
    }
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QStringList askOpenFileNames(QWidget *parent, const QString &caption, const QString &start,
                             const QString &filter)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::OpenFileNames;
        r.caption = caption;
        r.directory = start;
        r.filter = filter;
        QStringList names = ask(r).toStringList();
        // An answer holding one empty string converts to a list with one empty entry. Removing it
        // leaves the empty list that stands for cancelled.
        names.removeAll(QString());
        return names;
    }
    return QFileDialog::getOpenFileNames(parent, caption, start, filter);
}

QString askExistingDirectory(QWidget *parent, const QString &caption, const QString &start)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::Directory;
        r.caption = caption;
        r.directory = start;
        return ask(r).toString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::Text;
        r.caption = caption;
        r.text = prompt;
        r.value = value;
        const QVariant answer = ask(r);
        // Validity decides, not the text: a valid empty string is an accepted empty input, while
        // an invalid answer is a cancel and leaves value as it was.
        if (!answer.isValid())
            return false;
        value = answer.toString();
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

// The request does not carry the printer, so with an answerer the printer keeps the settings it
// came with; the real dialog writes the user's choice into it.
bool askPrint(QWidget *parent, QPrinter *printer)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::Print;
        return ask(r).toBool();
    }
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

QVariant askColor(QWidget *parent, const QVariant &start)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::Color;
        r.value = start;
        return ask(r);
    }
    // A cancelled dialog returns an invalid QColor. It is turned into an invalid QVariant, because
    // a QVariant holding an invalid colour would itself count as valid.
    const QColor c = QColorDialog::getColor(start.value<QColor>(), parent);
    return c.isValid() ? QVariant(c) : QVariant();
}

void plainErrorBox(const QString &text)
{
    if (hasModalAnswerer()) {
        ModalRequest r;
        r.kind = ModalRequest::PlainMessage;
        r.caption = QApplication::applicationDisplayName();
        r.text = text;
        ask(r);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace ui
