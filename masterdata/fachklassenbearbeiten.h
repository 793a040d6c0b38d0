#pragma once

// The vocational classes of a vocational college: the editor of the school's list (docked in the
// main window, or modal to pick a value: take-over mode), the dialog that picks branch and
// catalogue entry for a new row, and the search over the state's catalogue. The rules live in
// fachklassenregeln.h.

#include <QDialog>
#include <QString>
#include <memory>

#include "masterdata/fachklassenregeln.h"
#include "masterdata/stammdateneditor.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class TFeldBinder;

namespace db {
class DataSource;
class MemTable;
class Query;
} // namespace db

// "Suche Fachklasse": a search over the state's catalogue of vocational classes.
class TFrm_FachKlasseSuchen : public QDialog
{
    Q_OBJECT
public:
    // katalog: the state's catalogue (its filter is restored when the dialog goes).
    explicit TFrm_FachKlasseSuchen(db::MemTable *katalog, QWidget *parent = nullptr);
    ~TFrm_FachKlasseSuchen() override;

    int BK_Index() const { return m_bkIndex; }
    void setBK_Index(int v) { m_bkIndex = v; }
    int Geschlecht() const { return m_geschlecht; }
    void setGeschlecht(int v) { m_geschlecht = v; }
    QString FKS_AP() const;
    QString FachklKennung() const;
    QString FachklText() const;

    void FormShow();
    void actStArtExecute();
    void btnOKClick();

    QLineEdit *edSuche;
    QPushButton *btnSuchen, *btnOK, *btnAbbrechen;
    DataGrid *grd;

private:
    QString aktuell(const char *feld) const;
    db::MemTable *m_katalog;
    QString m_gemerkt;
    bool m_warGefiltert = false;
    bool m_warOhneGross = false;
    int m_bkIndex = 0;
    int m_geschlecht = 3;
};

// "Neue Fachklasse auswählen": branch and catalogue entry of a new row.
class TFrm_FachKlasseneu : public QDialog
{
    Q_OBJECT
public:
    TFrm_FachKlasseneu(db::Query *gliederungen, db::MemTable *katalog, QWidget *parent = nullptr);
    ~TFrm_FachKlasseneu() override;

    int BKIndex() const;
    QString SGL() const;
    QString FKS_AP() const { return m_fksAp; }
    void setFKS_AP(const QString &v) { m_fksAp = v; }

    void lcbxGliederungKeyValueChanged();
    // False with "Keine Gliederung definiert" when no branch is chosen (the list stays shut).
    bool _lcbFachKlasseBezDropDown();
    void btnLSFachKlasseClick();

    QComboBox *lcbxGliederung, *lcbFachKlasseBez;
    QPushButton *btnLSFachKlasse, *btnOK;

private:
    db::MemTable *m_katalog;
    QString m_fksAp;
};

class Tfrm_Fachklassen_Bearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit Tfrm_Fachklassen_Bearbeiten(QWidget *parent = nullptr);
    ~Tfrm_Fachklassen_Bearbeiten() override;

    bool UebernahmeAktiv = false;
    QString UebernahmeWert;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    void NurSichtbarSetzen(bool nurSichtbare) override;

    // Double-click on a column of the list: a one-character column (the visibility) flips.
    void grdListDblClick(int column);
    void rtxtLernfelderDblClick();
    void btnAcceptClick();
    void btnCloseClick();
    void pmuMarkClick();
    void pmuMoveToClick();
    // The navigator's insert: branch and catalogue entry asked, the row filled and posted.
    // False when cancelled or nothing was found.
    bool NeueFachklasse();
    void FormResize();

    // Closes the docked editor or the modal window it sits in.
    std::function<void(bool ok)> OnSchliessen;

    DataGrid *grdList;
    QWidget *pnlDetails;
    QTextEdit *rtxtLernfelder;
    QPushButton *btnAccept, *btnClose, *btnExcelExport;
    QMenu *pmuList;
    QAction *pmuMark, *pmuMoveTo, *pmuUp, *pmuDown, *pmuUp10, *pmuDown10;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    db::Query *daten() const;
    void spaltenAufbauen();
    void menueAnpassen();
    bool katalogeHolen();

    std::unique_ptr<db::DataSource> m_quelle;
    TFeldBinder *m_binder = nullptr;
    std::unique_ptr<db::Query> m_gliederungen;
    qint64 m_markiert = 0;
    QMetaObject::Connection m_reset;
};
