#pragma once

// "Zeugniszuordnung": certificate templates assigned to classes, grade levels and half-years, the
// texts the certificates need, and (mode 'D') the production of the selected rows. The settings and
// rows live in the settings' ini store; Speichern hands them on (to the administration server).

#include <QDialog>
#include <QHash>
#include <functional>

#include "exports/certificates/gszeugnisdaten.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Connection;
class MemTable;
} // namespace db
namespace util {
class IniFile;
}

class TFrm_ZeugnisZuordnung : public QDialog
{
public:
    TFrm_ZeugnisZuordnung(db::Connection &con, util::IniFile &memini, QWidget *parent = nullptr);
    ~TFrm_ZeugnisZuordnung() override;

    char Modus = 'Z'; // 'Z' assignment, 'D' production
    QString SchulNr;  // the settings' school number; the school row's when empty
    QHash<QString, QString> VersVermerke;
    // Rights as the signed-in user has them; none when unset.
    std::function<bool(int recht)> Darf;
    // Called after OK stored the ini store's sections; false is shown as a message.
    std::function<bool()> Speichern;

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void grdZColumns3EditButtonClick();
    void mdZBeforePost();
    void mdZAfteRPost();

    // For tests and the screenshot script.
    db::MemTable *Tabelle() const { return mdZ; }
    DataGrid *Gitter() const { return grdZ; }
    QLineEdit *Ausgabeverzeichnis() const { return edVerzeichnis; }
    QComboBox *FormatAuswahl() const { return cbFormat; }
    QPushButton *OkKnopf() const { return btnOK; }
    QStringList Protokoll() const { return FProtokoll; }
    // Rows of the grid in grid order.
    QList<TGSZeugnisZuordnung> Zeilen(bool nurAusgewaehlte = false) const;
    void ZeileAnhaengen(const TGSZeugnisZuordnung &z, bool ausgewaehlt = false);

protected:
    void done(int r) override;

private:
    void FormClose(bool ok);
    TGSZeugnisEinstellungen EinstellungenAusFeldern() const;
    void sortieren();

    db::Connection &FCon;
    util::IniFile &FIni;
    db::MemTable *mdZ = nullptr;
    DataGrid *grdZ = nullptr;
    QLineEdit *edSchulleiter = nullptr, *edWiederBeginn = nullptr, *edVerzeichnis = nullptr;
    QPlainTextEdit *memElternsprechTag = nullptr;
    QComboBox *cbFormatKL = nullptr, *cbFormat = nullptr;
    QCheckBox *chkJahrgang = nullptr;
    QLabel *lblWarten = nullptr;
    QProgressBar *pbFortschritt = nullptr;
    QPushButton *btnOK = nullptr, *btnVorlage = nullptr;
    QList<TGSZeugnisZuordnung> FAndereHalbjahre; // stored rows mode 'D' does not show
    QStringList FProtokoll;
    int FAktAbschnitt = 0;
};
