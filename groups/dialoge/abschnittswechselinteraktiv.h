#pragma once

// The interactive term change form of the main window's mode: the group selection's students in
// the check grid with the promotion engine's proposal; "Wechsel durchführen" writes the new
// sections, moves every written student and then the school, as one transaction.

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "groups/abschnittswechselraster.h"
#include "ui/datagrid.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTessilVersetzer;

namespace groups {

class TAbschnittswechselGrid;

// The examination regulations offered for a row: those of the row's current branch and new
// grade level ("***" also by school form), compared as data. Empty SGL: none (the caller says
// "Keine Schulgliederung definiert").
DataGrid::ValueList PruefungsordnungenFuer(const QString &sgl, const QString &asdJahrgangNeu,
                                           const QString &schulformKrz);

class TFrm_AbschnittsWechsel : public QWidget
{
    Q_OBJECT
public:
    // The engine belongs to the caller (the automatic term change's road).
    TFrm_AbschnittsWechsel(TTessilVersetzer &engine, QWidget *parent = nullptr);
    ~TFrm_AbschnittsWechsel() override;

    TAbschnittswechselRaster &Raster() const { return *m_raster; }
    void setMitFaechern(bool mit);
    void setDatumVon(const QDate &d);
    void setDatumBis(const QDate &d);

    bool fJahrNeu = false;
    bool FGesamteSchule = false;
    bool FAutoWechsel = false;
    QString FJahrgangFilter;
    // The group selection the grid shows.
    QList<qint64> Auswahl;

    // Fill the grid; the first activation after FGesamteSchule fills it again.
    void FormShow();
    void FormActivate();
    bool btnWechselClick();
    void btnAbbrechenClick();
    // The title-button copy of a column (field name) over the selected rows.
    void TitelKlick(const QString &feld);

    // After a successful change: the window re-reads the school and its lists.
    std::function<void()> abschnittGewechselt;
    // "Abbrechen" and after a change: back to the school's view.
    std::function<void()> schliessen;

    QCheckBox *chbxFaecherKopieren, *chbxKurseKopieren, *chbxKursartNichtUebernehmen,
        *chbxBenutzeKlassenDaten;
    QLineEdit *edJahrNeu, *edAbschnittNeu, *edNeuerAbschnittVon, *edNeuerAbschnittBis;
    QLineEdit *edJahrAlt, *edAbschnittAlt, *edEntlassdatum;
    QPushButton *btnHolen, *btnWechsel, *btnAbbrechen;
    QLabel *lblHinweis;
    TAbschnittswechselGrid *Grid = nullptr;

private:
    std::unique_ptr<TAbschnittswechselRaster> m_raster;
    TTessilVersetzer &m_engine;
};

} // namespace groups
