#pragma once

// The generic catalogue editor: one catalogue object in an editable grid whose columns follow
// the object's field definitions. Modal for editing, entering a new value and picking one; a
// single shared instance lends its content to the main window's catalogue modes.

#include <QDialog>
#include <functional>

#include "core/tableobjects/cataloghost.h"

class DataGrid;
class QAction;
class QMenu;
class QPushButton;
class QStyleOptionViewItem;
class QWidget;
class TBasisObjekt;
class TGridColWidthHandler;

// What the program lends the editor: the user's grid lines and spreadsheet start (read each time
// they are needed, as the settings come with the sign-in), the width keeper and the main window's
// check box that limits a catalogue to its visible rows. Empty functions: lines on, no start.
struct TKatalogEditorUmgebung
{
    std::function<bool()> RowLines;
    std::function<bool()> ColLines;
    std::function<bool()> AutoStartExcel;
    TGridColWidthHandler *ColWidths = nullptr;
    std::function<void(bool visible)> ShowVisibleItemsBox;
    std::function<void()> TickVisibleItemsBox; // ticks it when it is not
};

class Tfrm_BasisListe_Bearbeiten : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_BasisListe_Bearbeiten(QWidget *parent = nullptr);
    ~Tfrm_BasisListe_Bearbeiten() override;

    static void setUmgebung(const TKatalogEditorUmgebung &umgebung);
    static const TKatalogEditorUmgebung &umgebung();
    // The shared instance of the main window's catalogue modes, made on first use.
    static Tfrm_BasisListe_Bearbeiten *embedded();
    static void releaseEmbedded();

    TBasisObjekt *Liste() const { return FListe; }
    void setListe(TBasisObjekt *liste);
    TKatalogEditorModus Modus() const { return FModus; }
    void setModus(TKatalogEditorModus modus) { FModus = modus; }

    // Builds the grid for the object (the steps before the editor shows).
    void Anzeigen();
    // The close question: posts a pending edit; false (the editor stays) when that fails.
    bool FormCloseQuery();
    // The key text of the current row ("" without IDFeld) and its Bezeichnung.
    QString UebernahmeWert();
    QString UebernahmeTextWert();

    // Spreadsheet export of the grid's rows (the main window's export action).
    void ExportToExcel();

    // Embedded use: the content (arrows and grid) that the mode switcher places in the main window,
    // and taking it back into this form.
    QWidget *Content() const { return pnlContent; }
    void ContentZurueckholen();
    // The mode switcher lets the object prepare its data each time a catalogue mode opens.
    void OnBeforeEdit();

    // Moves by the context menu.
    void ZumVerschiebenAuswaehlen();
    void AnAktuellePositionSetzen();
    qint64 VerschiebeID() const { return FVerschiebeID; }

    // Double click on a cell: toggles a one-character field between "+" and "-".
    void grdListDblClick();
    void grdListTitleClick();

    QWidget *pnlContent;
    QWidget *pnlArrows;
    QPushButton *btnMoveUp;
    QPushButton *btnMoveUp10;
    QPushButton *btnMoveDown;
    QPushButton *btnMoveDown10;
    DataGrid *grdList;
    QPushButton *btnAccept;
    QPushButton *btnClose;
    QMenu *pmGrid;
    QAction *actUp1;
    QAction *actDown1;
    QAction *actUp10;
    QAction *actDown10;
    QAction *actSelectForMove;
    QAction *actPlaceAtCurrent;

public slots:
    void done(int result) override;

private:
    void buildColumns();
    void computeWidths();
    void updateContextMenu();
    void cellParams(int row, int column, QStyleOptionViewItem &option) const;
    void releaseObject();
    bool isLengthOneColumn(int column) const;

    TBasisObjekt *FListe = nullptr;
    TKatalogEditorModus FModus = TKatalogEditorModus::Bearbeiten;
    qint64 FVerschiebeID = 0;
    bool FAutoWidths = false;
    bool FEmbedded = false;
};
