#pragma once

// The two output dialogs: device and student set for reports on students or guardians
// (TSelgrpDlg), and the short device choice for every other report (TfrmAusgabeDlg).

#include <QDialog>
#include <QList>
#include <QString>

#include "reports/druckoptionen.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace reports {

// One device item: its text and the code that decides the result.
struct AusgabeEintrag
{
    QString text;
    int code = 0;
    bool operator==(const AusgabeEintrag &o) const { return text == o.text && code == o.code; }
};

// True for the devices the dialogs know; any other name is a device stored in the template.
bool IstStandardGeraet(const QString &device);

// The item list of TSelgrpDlg for the given flags, in its fixed order.
QList<AusgabeEintrag> SelgrpEintraege(bool mitArchivierung, bool zeugnisArchivierung, bool normaleMail,
                                      bool serienmail, bool nonStdDevice, const QString &device);
// The item preselected for the device (index into the list).
int SelgrpVorauswahl(const QList<AusgabeEintrag> &items, const QString &device, bool nonStdDevice);
// Device and archive flags for a chosen item code.
void SelgrpErgebnis(int code, TDruckOptionen &options);

QList<AusgabeEintrag> AusgabeDlgEintraege(bool normaleMail, bool serienmail);
// -1: nothing preselected ("OK" stays disabled until the user chooses).
int AusgabeDlgVorauswahl(const QList<AusgabeEintrag> &items, const QString &device);
void AusgabeDlgErgebnis(int code, TDruckOptionen &options);

class TSelgrpDlg : public QDialog
{
    Q_OBJECT

public:
    TSelgrpDlg(bool mitArchivierung, bool zeugnisArchivierung, bool normaleMail, bool serienmail,
               QWidget *parent = nullptr);

    void SetDruckOptionen(const TDruckOptionen &options);
    const TDruckOptionen &DruckOptionen() const { return FDruckOptionen; }
    // The options as the current choice makes them.
    TDruckOptionen Ergebnis() const;

    const QList<AusgabeEintrag> &Eintraege() const { return FEintraege; }
    int GewaehltesGeraet() const; // index of the chosen device item, -1 none
    void GeraetWaehlen(int index);
    int GewaehlteGruppe() const;
    void GruppeWaehlen(int index);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void listeAufbauen();

    bool FMitArchivierung;
    bool FZeugnisArchivierung;
    bool FNormaleMail;
    bool FSerienmail;
    bool FNonStdDevice = false;
    TDruckOptionen FDruckOptionen;
    QList<AusgabeEintrag> FEintraege;

    QGroupBox *m_geraetBox = nullptr;
    QVBoxLayout *m_geraetLayout = nullptr;
    QButtonGroup *m_geraete = nullptr;
    QGroupBox *m_gruppeBox = nullptr;
    QButtonGroup *m_gruppen = nullptr;
};

class TfrmAusgabeDlg : public QDialog
{
    Q_OBJECT

public:
    TfrmAusgabeDlg(bool normaleMail, bool serienmail, QWidget *parent = nullptr);

    void SetDruckOptionen(const TDruckOptionen &options);
    const TDruckOptionen &DruckOptionen() const { return FDruckOptionen; }
    TDruckOptionen Ergebnis() const;

    const QList<AusgabeEintrag> &Eintraege() const { return FEintraege; }
    int GewaehltesGeraet() const;
    void GeraetWaehlen(int index);
    bool OkAktiv() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FNormaleMail;
    bool FSerienmail;
    TDruckOptionen FDruckOptionen;
    QList<AusgabeEintrag> FEintraege;

    QVBoxLayout *m_geraetLayout = nullptr;
    QButtonGroup *m_geraete = nullptr;
    QPushButton *m_ok = nullptr;
};

// Asks device and student set; on OK the options take the dialog's choice and true is returned.
// Serial e-mail is offered only together with single e-mail.
bool AusgabeGeraetUndGruppeWaehlen(bool mitArchivierung, bool zeugnisArchivierung, bool mitEMail,
                                   TDruckOptionen &options, bool mitSerienEMail, QWidget *parent = nullptr);
bool AusgabeGeraetWaehlen(TDruckOptionen &options, bool mitSerienEMail, bool mitEMail,
                          QWidget *parent = nullptr);

} // namespace reports
