#pragma once

// The department editor "Klassengruppen/Abteilungen bearbeiten": the departments of one term with
// their head, room and contacts, and under each row the classes that belong to it. Classes are
// added through a tick list of the term's classes; a link is removed only by deleting it.

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "masterdata/stammdateneditor.h"
#include "ui/datagrid.h"

class QComboBox;
class QToolBar;
class QAction;
class TAbteilung;
class TAbteilung_Klassen;

namespace db {
class Query;
}

// The class IDs of a tick-list answer ("3|7|9") that are not linked yet, in their order, each
// once; anything that is no number is left out.
QList<int> NeueAbteilungsKlassen(const QString &ausgewaehlt, const QSet<int> &verknuepft);

class TFrm_AbteilungenBearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_AbteilungenBearbeiten(QWidget *parent = nullptr);
    ~TFrm_AbteilungenBearbeiten() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool AktionAusfuehren(const QString &aktion) override;

    // The section chosen in "Zu betrachtender Abschnitt" (0: none).
    int Abschnitt() const;
    void setAbschnitt(int sjaId);
    void lcbxAbschnittChange();

    // Insert on the class navigator: the tick list of the term's classes, then the new links.
    void KlassenHinzufuegen();
    // The detail panel of a row opens or closes; false keeps it as it was.
    bool grdAbteilungenRowDetailPanelShow();
    bool grdAbteilungenRowDetailPanelHide();

    // The heads offered in the drop-down: visible teaching staff.
    DataGrid::ValueList LeiterAngeboten() const;
    // The classes offered to the department now (ID, name), in the class list's order.
    QList<QPair<int, QString>> KlassenAngeboten() const;

    // The main window greys out its "Excel-Export" and "Reorganisieren" while the editor is open
    // (false) and lights them again on closing (true).
    std::function<void(bool frei)> OnHauptAktionenFreigeben;

    QComboBox *lcbxAbschnitt;
    DataGrid *grdAbteilungen;
    DataGrid *grdKlassen;
    QToolBar *navKlassen;
    QAction *actKlasseNeu, *actKlasseLoeschen, *actKlasseSpeichern, *actKlasseAbbrechen;

private:
    TAbteilung *abteilung() const;
    TAbteilung_Klassen *klassenListe() const;
    void abschnitteLesen();
    void lehrerLesen();
    DataGrid::ValueList lehrerListe(bool nurLehrkraefte) const;
    void spaltenAufbauen();
    void klassenSpaltenAufbauen();
    void klassenFiltern(int sjaId, bool nurSichtbare);
    bool klassenNavigatorVorAktion();
    static void meldeFehler(const QString &text);

    std::unique_ptr<db::Query> m_abschnitte;
    std::unique_ptr<db::Query> m_lehrer;
    bool m_aufbau = false;
    QMetaObject::Connection m_abtReset, m_klassenReset;
};
