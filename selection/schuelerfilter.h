#pragma once

// The category tree beside the student list: one row per category (status, class, grade level,
// course and, by school, trade class, department, site and school branch) with a check box per
// catalogue entry, a search text per category in the second column, and the condition, table
// list and hints of what is checked. TComboBoxDis is the combo box that drops the tree's panel.

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "core/util/schooltypes.h"
#include "selection/sqlbedingung.h"

class QListWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TSchuelerFilter;

namespace db {
class Dataset;
}

// What one entry row stands for.
struct TDataObject
{
    db::Dataset *DataSet = nullptr;
    QString IDFieldName;
    int ID = 0;  // only when the key field is an integer field
    QString IDs; // the key as text, always
    QString Value;
};

// What the tree keeps for every row.
struct TFilterNodeData
{
    QString Caption;
    QString StaticText = QStringLiteral("(static text)");
    QString ExtraText;
    int Level = 0;
    TDataObject *DataObject = nullptr;
    quint8 ValueType = 1;
    QString Value;    // the committed search text of a category
    QString LiveText; // the search text while it is typed
    bool Changed = false;
};

class TCategoryInfo
{
public:
    TSchuelerFilter *FFilter = nullptr;
    QTreeView *Tree = nullptr;
    QStandardItem *Node = nullptr;
    db::Dataset *DataSet = nullptr;
    QString IDFieldName;
    QString ListFieldName;

    void FillValues();
};

// Where the categories come from; the main window fills it from the catalogues and table
// objects, a test from its own queries. Absent datasets leave their category out.
struct TSchuelerFilterQuellen
{
    db::Dataset *Status = nullptr;            // "schluessel", "text"
    db::Dataset *Klassen = nullptr;           // "ID", "Klasse"
    db::Dataset *Jahrgaenge = nullptr;        // "ID", "InternKrz"
    db::Dataset *Kurse = nullptr;             // "ID", "AnzeigeText"
    db::Dataset *Fachklassen = nullptr;       // "ID", "FKS_SGL_Bezeichnung"
    db::Dataset *Abteilungen = nullptr;       // "ID", "Bezeichnung"
    db::Dataset *Standorte = nullptr;         // "AdrMerkmal", "Kuerzel"
    db::Dataset *Schulgliederungen = nullptr; // "SGL", "Schulform2"
    // Every class of every term, ordered by ID (the widening of checked classes).
    db::Dataset *AlleKlassen = nullptr;
    TSchulForm SchulForm = sfG;
    bool ExterneWieAktive = false;
    // The class object to the current term's visible classes.
    std::function<void()> KlassenFiltern;
    std::function<void()> KlassenFilterAufheben;
    // The course object to the current term and these grade levels ("" all); called with
    // nothing to go back to the current term alone.
    std::function<void(const QString &jahrgangIDs)> KurseSetzen;
    std::function<void()> KurseZuruecksetzen;
    // The course names of the checked courses, the list the reports name.
    std::function<void(const QString &kursWerte)> SchuelerListeMerken;
};

class TSchuelerFilter : public QObject
{
    Q_OBJECT
public:
    explicit TSchuelerFilter(QTreeView *tree, TSchuelerFilterQuellen quellen = {}, QObject *parent = nullptr);
    ~TSchuelerFilter() override;

    void setQuellen(const TSchuelerFilterQuellen &quellen) { m_quellen = quellen; }
    const TSchuelerFilterQuellen &Quellen() const { return m_quellen; }

    void RebuildTree();
    void Refresh();
    void DeleteNodes();
    void Reset();
    void APply();

    const selection::SqlBedingung &FilterCondition() const { return FFilterCondition; }
    const QString &TableList() const { return FTablesList; }
    const QString &Hint() const { return FHint; }
    const QString &HintShort() const { return FHintShOrt; }

    void SetDefaultStatus();
    void Select_Status(int id);
    bool Is_Status_ID_Selected(int id) const;

    QString Get_Status_IDs() const;
    QString Get_Klasse_IDs() const;
    QString Get_Jahrgang_IDs() const;
    QString Get_Kurs_IDs() const;
    QString Get_Fachklasse_IDs() const;
    QString Get_Abteilung_IDs() const;
    QString Get_StandOrt_IDs() const;
    QString Get_SchulGlied_IDs() const;
    QString Get_Status_Values() const;
    QString Get_Klasse_Values() const;
    QString Get_Jahrgang_Values() const;
    QString Get_Kurs_Values() const;
    QString Get_FachKlasse_Values() const;
    QString Get_Abteilung_Values() const;
    QString Get_StandOrt_Values() const;
    QString Get_SchulGlied_Values() const;
    int Get_Fachklasse_ID() const;
    int Get_SchulGlied_ID() const;

    void Collapse(const QString &caption);
    void FillStatusInCheckList(QListWidget *liste, bool autoCheck);
    void FillKlassenListe(db::Dataset *klassen);
    void KurseFiltern();
    void DisableControls() { FDisabledControls = true; }
    void EnableControls() { FDisabledControls = false; }

    QTreeView *Tree() const { return FTree; }
    QComboBox *ComboBox() const { return FComboBox; }
    void setComboBox(QComboBox *box) { FComboBox = box; }
    QLineEdit *Editor() const { return FEditor; }
    void setEditor(QLineEdit *editor) { FEditor = editor; }
    // Fired with the tree after every effective check change.
    std::function<void(QObject *sender)> OnClick;

    // The category row by caption (case ignored); nullptr when absent.
    QStandardItem *Kategorie(const QString &caption) const;
    static TFilterNodeData *NodeData(QStandardItem *item);

    // The search text of a category typed and committed (what Enter in its editor does).
    void SuchtextUebernehmen(QStandardItem *kategorie, const QString &text, bool editedEvent);
    void LiveTextSetzen(QStandardItem *kategorie, const QString &text);

private:
    friend class TCategoryInfo;
    friend class TFilterTreeDelegate;

    QStandardItem *AddCategory(const QString &caption, db::Dataset *ds, const QString &idField,
                               const QString &listField);
    QStandardItem *AddItem(QStandardItem *kategorie, TDataObject *daten);
    void DeleteChildren(QStandardItem *kategorie);
    void setCheckedStumm(QStandardItem *item, bool checked);
    QList<TDataObject *> checked(QStandardItem *kategorie) const;
    QString ids(QStandardItem *kategorie, bool zitiert) const;
    QString values(QStandardItem *kategorie) const;
    void checkHandler(QStandardItem *item);
    void edited(QStandardItem *kategorie);
    void currentChanged(const QModelIndex &index);

    QTreeView *FTree = nullptr;
    std::unique_ptr<QStandardItemModel> m_model;
    std::vector<std::unique_ptr<TCategoryInfo>> FCategoryInfoList;
    QStandardItem *FFilterNodeStatus = nullptr, *FFilterNodeKlasse = nullptr, *FFilterNodeKurs = nullptr,
                  *FFilterNodeJahrG = nullptr, *FFilterNodeAbteilung = nullptr,
                  *FFilterNodeStandOrt = nullptr, *FFilterNodeSchulGlied = nullptr,
                  *FFilterNodeFachKlasse = nullptr;
    bool FDisabledControls = false;
    bool m_stumm = false; // check states set by the program, not by the user
    selection::SqlBedingung FFilterCondition;
    QString FTablesList = QStringLiteral("Schueler");
    QString FHint;
    QString FHintShOrt;
    QPointer<QComboBox> FComboBox;
    QPointer<QLineEdit> FEditor;
    QStringList FKlassen;
    QVariantList FKlassenIDs;
    TSchuelerFilterQuellen m_quellen;
};

// The combo box above the student list: shows the short hint and drops the tree's panel instead
// of its own list.
class TComboBoxDis : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBoxDis(QWidget *parent = nullptr);

    // Takes the place, size and tab order of another control (and replaces it in its layout).
    void CopyProperties(QWidget *other);
    QWidget *LinkedTree() const { return FTree; }
    void setLinkedTree(QWidget *tree);
    int DeltaX() const { return FDeltaX; }
    void setDeltaX(int dx) { FDeltaX = dx; }
    int DeltaY() const { return FDeltaY; }
    void setDeltaY(int dy) { FDeltaY = dy; }
    bool DroppedDown() const;
    // Toggles the linked panel below the box.
    void DropDown();
    void showPopup() override;

signals:
    // The panel was closed by the box.
    void closeUp();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> FTree;
    QPointer<QWidget> FForm;
    int FDeltaX = 0;
    int FDeltaY = 0;
};
