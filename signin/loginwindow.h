#pragma once

// The login dialog: user name and password, optionally below the data-protection notice.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfmMtnUserPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMtnUserPassword(QWidget *parent = nullptr);
    ~TfmMtnUserPassword() override;

    QString Benutzer() const;
    void setBenutzer(const QString &name);
    QString Kennwort() const;
    void setKennwort(const QString &password);
    void setDatenschutzZeigen(bool show) { FDatenschutzZeigen = show; }
    bool DatenschutzZeigen() const { return FDatenschutzZeigen; }

    // Lays the dialog out as on showing (also without showing: tests, screenshots).
    void prepare();

    QWidget *layDatenschutz;
    QLabel *imgInfo;
    QLabel *txtDS;
    QWidget *layAnmeldung;
    QGroupBox *grbxAnmeldung;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FDatenschutzZeigen = false;
};
