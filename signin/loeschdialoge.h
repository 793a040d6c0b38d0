#pragma once

// The two windows of the retention deletion: the yearly notice at sign-in and the dialog that
// lists what is due per retention period and runs the deletion. Both work on the shared checker.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Connection;
}

// What the windows need to create the shared checker.
struct TLoeschKontext
{
    QString DBFormat;
    int Schuljahr = 0;
    int UserID = 0;
    db::Connection *Connection = nullptr;
    // The document-management switch and main folder of the report options.
    bool DokumentenVerwaltung = false;
    QString DokumentenHauptverzeichnis;
};

// Creates the shared checker when it is missing.
void LoeschCheckerSicherstellen(const TLoeschKontext &k);

class TFrmLoeschHinweis : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLoeschHinweis(const TLoeschKontext &k, QWidget *parent = nullptr);
    ~TFrmLoeschHinweis() override;

    bool IsAdmin = false;
    bool DeAktivierenMoeglich = true;

    void FormShow();
    void chbxNichtMehrZeigenClick();
    void btnPruefenClick();

    QPlainTextEdit *Memo2 = nullptr;
    QCheckBox *chbxNichtMehrZeigen = nullptr;
    QPushButton *btnPruefen = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *lblMsg = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TLoeschKontext m_kontext;
};

class TFrmDatenLoeschen : public QDialog
{
    Q_OBJECT
public:
    // dokVerw: the document-folder options may be offered.
    TFrmDatenLoeschen(const TLoeschKontext &k, bool dokVerw, QWidget *parent = nullptr);
    ~TFrmDatenLoeschen() override;

    void FormShow();
    void btnDelClick();
    void btnNamenZeigenClick();

    QCheckBox *chbxS1 = nullptr, *chbxS5 = nullptr, *chbxL5 = nullptr, *chbxS10 = nullptr, *chbxS20 = nullptr;
    QCheckBox *chbxBasisDatenL = nullptr, *chbxBasisDatenS = nullptr, *chbxDok10 = nullptr,
              *chbxDok20 = nullptr;
    QListWidget *lbxS1 = nullptr, *lbxS5 = nullptr, *lbxL5 = nullptr, *lbxS10 = nullptr, *lbxS20 = nullptr;
    QPushButton *btnNamenZeigen = nullptr, *btnDel = nullptr, *Button1 = nullptr, *btnAbbrechen = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *lblMsg = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool FDokVerw;
    bool m_gezeigt = false;
};
