#pragma once

// The subject catalogue editor "Unterrichtsfächer bearbeiten": every subject of the school in one
// grid with a details panel, its own sort orders, the filter bar, and from here the settings per
// branch, the global change and the partial-performance kinds. The rules live in
// faecherverwaltung.h; the form shows and forwards.

#include <QStringList>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"
#include "masterdata/faecherverwaltung.h"
#include "masterdata/stammdateneditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStyleOptionViewItem;
class TFeldBinder;
class TSchulFach;

namespace db {
class DataSource;
class Query;
} // namespace db

// The moves of the arrow column and the grid's pop-up menu.
enum class TFachVerschieben { Hoch1, Runter1, Hoch10, Runter10 };

class TFrm_FaecherBearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_FaecherBearbeiten(QWidget *parent = nullptr);
    ~TFrm_FaecherBearbeiten() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool AktionAusfuehren(const QString &aktion) override;
    void NurSichtbarSetzen(bool nurSichtbare) override;

    // The layout facts of the school (the own school's unless set before the show).
    TFaecherSchule Schule() const;
    void BedienelementeAnpassen();

    // The filter on the open subject query ("" switches it off).
    void Filtern(const QString &AFilterText);
    void btnFilternClick();
    void btnFilterAufhebenClick();
    void FilterEingabeGeaendert();

    void Verschieben(TFachVerschieben wohin);
    void btnReorganisierenClick();
    void mniZumVerschiebenClick();
    void mniAnPositionClick();
    qint64 fAltePosition = 0, fNeuePosition = 0;
    // What the last move called: the field passed ("" when nothing moved), old and new ID.
    QString LetzteVerschiebung;

    // Deletes the marked subjects that nothing refers to (also the main window's action).
    void MarkierteFaecherLoeschen();
    void btnDelClick() { MarkierteFaecherLoeschen(); }
    // "Basis-Fächerkatalog laden".
    void btnGSKatalogClick();
    void btnBasiskatalogLadenClick() { btnGSKatalogClick(); }
    // "Teilleistungen aus Vorlage einfügen" into the marked subjects.
    void mniTeilleistungenEinfuegenClick();
    void btnTeilleistungenClick();
    void btnGliederungEinstellungenClick();
    void mniFachGlobalAendernClick();
    // The close-up of "ASD-Bezeichnung" with the chosen official subject.
    void lcbxASDCloseUp(const QString &schluessel, const QString &text);
    void grdFaecherGetCellParams(int row, int column, QStyleOptionViewItem &option);

    // IDs of the marked rows.
    QList<qint64> MarkierteIDs() const;
    void MarkierungenAufheben();

    QStringList FTeilleistungen;
    // The school-form facts used instead of the own school's (tests, screenshots).
    std::optional<TFaecherSchule> SchuleVorgabe;

    DataGrid *grdFaecher;
    QWidget *pnlDetails, *pnlSonstige, *pnlFilter;
    QLineEdit *edFilterKrz;
    QComboBox *lcbxFilterGruppe, *lcbxASD;
    QPushButton *btnFiltern, *btnFilterAufheben, *btnReorganisieren, *btnExcelExport, *btnBasiskatalog;
    QPushButton *btnMoveUp, *btnMoveDown, *btnMoveUp10, *btnMoveDown10;
    QPushButton *btnTeilleistungen, *btnGliederungEinstellungen;
    QCheckBox *chbIstSchriftlich;
    QMenu *pmGrid;
    QAction *mniHoch1, *mniRunter1, *mniHoch10, *mniRunter10, *mniZumVerschieben, *mniAnPosition,
        *mniFachGlobalAendern, *mniLoeschen, *mniTeilleistungenEinfuegen;

private:
    TSchulFach *fach() const;
    db::Query *quelle() const;
    void spaltenAufbauen();
    void gruppenFuellen();
    qint64 aktuelleId() const;
    void neuLesen(qint64 aufId);

    TFeldBinder *m_binder = nullptr;
    std::unique_ptr<db::DataSource> m_quelle;
    bool m_filterAufbau = false;
    QMetaObject::Connection m_modelReset;
};
