#pragma once

// A catalogue object: a table object whose columns are described by definition texts, read in
// a chosen sort order (optionally only its visible rows), edited in the catalogue editor or the
// main window and ordered by hand through the sort number "Sortierung".

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/tableobjects/grundobjekt.h"

class QObject;

class TBasisObjekt : public TGrundObjekt
{
public:
    explicit TBasisObjekt(db::Query *query = nullptr);
    // Stores the sort choice, then the table object's clean-up.
    ~TBasisObjekt() override;

    // --- virtual operations in their fixed order (following those of TGrundObjekt)
    void setTabellenname(const QString &name) override; // then reads the stored sort choice
    virtual void SortierArtSpeichern();                 // stores the sort choice under the table name
    virtual void DoNewRecord();                         // a new row is visible
    void DoBeforePost() override;                       // pipeline, then Sichtbar, GU_ID, Sortierung
    void DoAfterPost() override;
    void DoAfterOpen() override;     // applies the field definitions
    virtual void Bearbeiten();       // the catalogue in the editor
    virtual QString NeuerWert();     // a new value, its IDFeld
    virtual QString NeuerTextWert(); // a new value, its Bezeichnung
    virtual QString Auswaehlen();    // pick a value, its IDFeld
    virtual bool Lese_Sichtbare_Daten();
    virtual bool Lese_Alle_Daten();
    virtual bool Reorganisieren(const QString &column); // renumbers 10, 20, ... (at most 32000)
    virtual void OnBeforeEdit();
    virtual void OnAfterEdit();

    // --- operations
    bool LeseDaten(bool nurSichtbare);
    // Moving the current row by places: EinsHoch/Hoch towards the following rows,
    // EinsRunter/Runter towards the preceding ones.
    void EinsHoch();
    void EinsRunter();
    void Hoch(int count, const QString &column);
    void Runter(int count, const QString &column);
    // Places the row with movedID directly before the row with targetID.
    void Verschieben2(const QString &column, qint64 movedID, qint64 targetID);
    // Full-text search from the current row; with a column name it does nothing.
    bool SearchByField(const QString &column = {});
    // The search itself for a given term (the question of SearchByField answered).
    bool SucheText(const QString &term);
    bool IsButtonsEnabled() const;
    void SetActiveCatalogObject();
    void UNregisterControls();
    static TBasisObjekt *ActiveCatalogObject();

    // The SELECT of a read and the ORDER BY expression of the current sort choice.
    QString SelectSQLErzeugen(bool nurSichtbare) const;
    QString SortierAusdruck() const;

    // --- properties
    QStringList &Felder() { return m_felder; }
    const QStringList &Felder() const { return m_felder; }
    QStringList &SortierFelder() { return m_sortierFelder; }
    const QStringList &SortierFelder() const { return m_sortierFelder; }
    int SortierArt() const { return m_sortierArt; }
    void setSortierArt(int value);
    const QString &Sortierung() const { return m_sortierung; }
    QString IDFeld;
    // Extra condition of every read; its values stand as ":Name" and are bound from
    // ZusatzbedingungWerte (name without colon), never pasted into the text.
    QString Zusatzbedingung;
    QVariantMap ZusatzbedingungWerte;
    // All rows of the table, for objects whose own query shows a filtered part.
    QPointer<db::Dataset> TotalDataset;
    QString SuchFeld;
    bool LookupsRefreshAfterEdit = false;
    std::function<void(TBasisObjekt *sender)> OnSortingChanged;
    QObject *ReorganisePanel() const { return m_panel; }
    void setReorganisePanel(QObject *panel);
    QPointer<QObject> MainGrID;
    int FrozenCols = 0;
    bool HasVisibility() const;
    const QString &LetzterSuchbegriff() const { return m_lastSearch; }

protected:
    // Sets the sort choice without notification (the editor's reset, ErzwingeSortierung).
    void setSortierArtDirect(int value) { m_sortierArt = value; }

private:
    class ButtonRelay;
    friend class ButtonRelay;
    void move(int count, int direction, const QString &column);
    bool askReorganise(const QString &column);
    bool readRows(bool nurSichtbare, bool showError);
    void updateButtons();
    void moveButtonClicked(const QString &name);

    QStringList m_felder;
    QStringList m_sortierFelder;
    int m_sortierArt = 0;
    QString m_sortierung;
    QPointer<QObject> m_panel;
    QList<QPointer<QObject>> m_buttons;
    std::unique_ptr<ButtonRelay> m_relay;
    QString m_lastSearch;
};
