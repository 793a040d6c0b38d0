#pragma once

// Shows the one-time password of a new database's first administrator: once, with copy, print
// and save (into a file only its owner may read). The password is changed at the first sign-in.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrm_ErsterAdministrator : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_ErsterAdministrator(QWidget *parent = nullptr);

    void setKennwort(const QString &kennwort);
    // Writes login name and password into the file, readable by its owner only; false on failure.
    bool speichernIn(const QString &datei);

    QLabel *lblInfo;
    QLineEdit *edBenutzer;
    QLineEdit *edKennwort;
    QPushButton *btnKopieren;
    QPushButton *btnDrucken;
    QPushButton *btnSpeichern;
    QPushButton *btnSchliessen;

private:
    void kopieren();
    void drucken();
    void speichern();
    QString text() const;
};
