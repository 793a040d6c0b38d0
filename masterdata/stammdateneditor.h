#pragma once

// What every master-data editor that the main window docks shares: its table object and its
// read-only state, the main grid with the column widths kept per user, automatic column widths
// mirrored in the main window's "Autobreite", the spreadsheet export of the grid, and the main
// window's actions and record navigator forwarded to it. The editors derive from it; the main
// window sees only this class.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class TBasisObjekt;
class TGridColWidthHandler;

namespace db {
class Dataset;
}

// The record actions of the main window's catalogue navigator, in its order.
enum class TEditorNavAktion { Einfuegen, Bearbeiten, Loeschen, Uebernehmen, Abbrechen };

class TStammdatenEditor : public QWidget
{
    Q_OBJECT
public:
    // formName names the window for the stored column widths.
    explicit TStammdatenEditor(const QString &formName, QWidget *parent = nullptr);
    ~TStammdatenEditor() override;

    TBasisObjekt *Liste() const { return m_liste; }
    void setListe(TBasisObjekt *liste) { m_liste = liste; }
    // The table object is read-only for the user (no object: read-only too).
    bool NurLesen() const;

    // The data set the main window's navigator works on while the editor is shown.
    virtual db::Dataset *NavigatorQuelle() const;
    // Called before a record action of the navigator; false stops the action.
    virtual bool NavigatorBeforeAction(TEditorNavAktion aktion);

    virtual void FormShow();
    // False keeps the editor open (a pending row that cannot be saved).
    virtual bool FormCloseQuery();
    virtual void FormClose();

    // A main-window action forwarded by name ("Act_Katalog_ExcelExport", "Act_Katalog_NurSichtbar",
    // "Act_Katalog_AutoBreite" ...); true when the editor knows it.
    virtual bool AktionAusfuehren(const QString &aktion);
    // The visible-only switch of the catalogues (the editors that follow it override).
    virtual void NurSichtbarSetzen(bool nurSichtbare);

    bool AutoWidth() const { return m_autoWidth; }
    void setAutoWidth(bool on);
    // The main window checks its "Autobreite" action to match.
    std::function<void(bool on)> OnAutoWidthChanged;
    // The state the main window's visible-only switch stands on (unset: visible only).
    std::function<bool()> NurSichtbareEintraege;

    // The grid to a spreadsheet through the preview; the saved file, "" when none.
    QString ExcelExport();
    // Starts the spreadsheet program on a saved export (unset: the settings decide).
    std::function<void(const QString &datei)> OnExportOeffnen;

    DataGrid *HauptGrid() const { return m_grid; }
    // The panel that the main window docks into its right pane.
    QWidget *layMain;

protected:
    void setHauptGrid(DataGrid *grid);
    void BreitenLaden();
    void BreitenSpeichern();
    // Shows a database failure with the program-wide box.
    static void Fehler(const QString &text);

private:
    QString m_formName;
    TBasisObjekt *m_liste = nullptr;
    DataGrid *m_grid = nullptr; // a child of the editor
    bool m_autoWidth = false;
    std::unique_ptr<TGridColWidthHandler> m_breiten;
};
