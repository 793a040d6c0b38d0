#pragma once

// The windows of the statistics run: the small run dialog with label, progress and cancel, the
// options with the student counts and the file choice, and the help dialog of the statistics menu.

#include <QDialog>
#include <QPointer>

#include "exports/statistics/sdbexport.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFrm_SchuelerZahlenStatistik : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SchuelerZahlenStatistik(QWidget *parent = nullptr);

    void setZeilen(const QStringList &zeilen);
    // Enables or disables the four file boxes and their label together.
    void setDateienAuswaehlen(bool an);
    void setAbiturSichtbar(bool sichtbar);
    // The modes of the ticked files: 21, 8, 7, 20 in this order, ";"-joined.
    QString Export_Modi() const;

    QPlainTextEdit *memo;
    QLabel *lblDateien;
    QCheckBox *cbSIM, *cbUVD, *cbLID, *cbABI;
    QPushButton *btnOK, *btnAbbrechen;
};

class TFrm_SDB_ExpOrt : public QDialog, public TSDBFortschritt
{
    Q_OBJECT
public:
    // Connects the statistics module (and so copies the template outside test mode).
    explicit TFrm_SDB_ExpOrt(QWidget *parent = nullptr);
    ~TFrm_SDB_ExpOrt() override;

    // The whole run: the export (when asked) and the module's modes.
    void Aufrufen(bool exportieren, int modus);
    bool CanStArt() const { return FCanStArt; }

    void Meldung(const QString &text) override;
    void Maximum(int maximum) override;
    void Schritt() override;
    void Ereignisse() override;
    void Fehlerliste(const QStringList &zeilen) override;

    QLabel *lblMsg;
    QProgressBar *ProgressBar1;
    QPushButton *btnCancel;

    // Tests: the options dialog as it is about to be shown.
    static void setOptionenHaken(std::function<void(TFrm_SchuelerZahlenStatistik *)> haken);

protected:
    void changeEvent(QEvent *event) override;

private:
    QString DatenBereitstellen(int modus);
    void btnCancelClick();

    bool FCanStArt = false;
    TSDB_ExpOrt *m_exp = nullptr;
};

class TFrm_StatistikDLLsRegistrieren : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_StatistikDLLsRegistrieren(QWidget *parent = nullptr);

    QLabel *lblHilfe;
    QCheckBox *chbxMeldungen;
    QPushButton *btNreg;
    QLabel *lblDiagnose;
};
