#pragma once

// The password of an encrypted export archive, asked twice with hidden input. The password lives
// only as long as the run that needs it: it is never stored, logged or shown.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmArchivKennwort : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmArchivKennwort(QWidget *parent = nullptr);
    ~TFrmArchivKennwort() override;

    QLineEdit *edPW1 = nullptr;
    QLineEdit *edPW2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAbbrechen = nullptr;

    // The check of the OK button: both fields filled alike; otherwise the message and false.
    bool Pruefen();
    QString Kennwort() const;

    // Shows the dialog; true with the password when the user confirmed two equal, non-empty entries.
    static bool Abfragen(QWidget *parent, QString &kennwort);
};
