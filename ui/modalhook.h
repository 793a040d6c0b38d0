#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

namespace ui {

// What a window of this library is about to ask modally. Tests install an answerer so that no
// test ever waits on a modal window; the program runs with none installed and shows real dialogs.
struct ModalRequest
{
    enum Kind {
        Dialog,       // a QDialog about to run exec(); answer: int result (or invalid: run it)
        SaveFileName, // answer: QString (empty: cancelled)
        OpenFileName, // answer: QString (empty: cancelled)
        OpenFileNames, // answer: QStringList (empty: cancelled)
        Directory,    // answer: QString (empty: cancelled)
        Text,         // an input line; answer: QString, invalid QVariant: cancelled
        Print,        // a print dialog; answer: bool
        Color,        // a colour dialog; answer: QColor (invalid: cancelled)
        PlainMessage, // the plain error box; answer ignored
    };
    Kind kind = Dialog;
    QDialog *dialog = nullptr; // Dialog only
    QString caption;
    QString text;      // message or prompt
    QString directory; // start file or folder
    QString filter;
    QVariant value; // start value (Text, Color)
};

using ModalAnswerer = std::function<QVariant(const ModalRequest &)>;

// Installs the answerer (empty function: none); returns the one installed before.
ModalAnswerer setModalAnswerer(ModalAnswerer answerer);
bool hasModalAnswerer();

// Every modal showing of this library runs through these.
int execModal(QDialog *dialog);
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                        const QString &defaultSuffix = QString());
QString askOpenFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
// Several existing files, in the order chosen.
QStringList askOpenFileNames(QWidget *parent, const QString &caption, const QString &start,
                             const QString &filter);
QString askExistingDirectory(QWidget *parent, const QString &caption, const QString &start);
bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
bool askPrint(QWidget *parent, QPrinter *printer);
QVariant askColor(QWidget *parent, const QVariant &start);
// The platform's plain error box with OK (a few infrastructure functions report through it).
void plainErrorBox(const QString &text);

} // namespace ui
