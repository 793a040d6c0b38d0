#pragma once

// Saved student lists: named lists of students that a user keeps to call up again as the
// student list's filter. A list belongs to its maker and is private ('+') or visible to all ('-').
// TSchuelerListe manages lists and members on the central queries; the chooser picks one list,
// the editor renames, deletes and thins them out.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/tableobjects/basisobjekt.h"

class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
}

namespace masterdata {

class TLoeschTransaktion;

class TSchuelerListe : public TBasisObjekt
{
public:
    explicit TSchuelerListe(db::Query *query = nullptr);
    ~TSchuelerListe() override;

    // Shows the chooser over the lists the user may use; the chosen list's ID (0: cancelled).
    int Ausgewaehlt();
    bool Hinzufuegen(qint64 l_ID, qint64 s_ID);
    // Adds several students in one transaction: all or none.
    bool Hinzufuegen(qint64 l_ID, const QList<qint64> &s_IDs);
    bool InhaltLoeschen(qint64 l_ID, qint64 s_ID);
    // Removes several members in one transaction: all or none.
    bool InhaltLoeschen(qint64 l_ID, const QList<qint64> &s_IDs);
    void InhaltZeigen();
    void Bearbeiten() override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    virtual void VorDemLoeschen();
    virtual void InhaltAktualisieren();
    virtual void NeuAnlegen();

    void DoNewRecord() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

    // The name of the list chosen last.
    const QString &Bezeichnung() const { return fBezeichnung; }
    // The members of the current list (Liste_ID, Schueler_ID, Name, Vorname, Geburtsdatum, Klasse).
    db::Query *Inhalt() const { return fQryInhalt; }
    void setInhalt(db::Query *query) { fQryInhalt = query; }
    bool InhaltZeigenAktiv() const { return fInhaltZeigen; }

    // The signed-in user as the lists see him (tests set stand-ins; default: the program's user).
    std::function<QString()> LoginName;
    std::function<bool()> IstAdministrator;
    std::function<bool(int)> HatRecht;

    // The condition of the lists a user may use: his own and the public ones.
    void SichtbarkeitSetzen();
    void SichtbarkeitAufheben();

private:
    db::Query *fQryInhalt = nullptr;
    bool fInhaltZeigen = false;
    QString fBezeichnung;
    bool m_inhaltVorbereitet = false;
    std::shared_ptr<TLoeschTransaktion> m_loeschTransaktion;
};

// The chooser "Schülergruppe auswählen".
class TFrm_SchuelerListeWaehlen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SchuelerListeWaehlen(db::Query *listen, QWidget *parent = nullptr);
    ~TFrm_SchuelerListeWaehlen() override;
    // Moves to the first list whose name begins with the text (empty: the first list).
    void edSChange(const QString &text);

    QLineEdit *edS = nullptr;
    DataGrid *grd = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAbbrechen = nullptr;

private:
    db::Query *m_listen;
};

// The editor "Schülergruppen bearbeiten".
class TFrm_SchuelerListen_Bearbeiten : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SchuelerListen_Bearbeiten(TSchuelerListe &liste, QWidget *parent = nullptr);
    ~TFrm_SchuelerListen_Bearbeiten() override;

    // Editing allowed for administrators and users with right 12; else read-only.
    void RechteSetzen();
    // "Markierte Schüler aus Gruppe entfernen".
    void btnDElClick();
    // The navigator's insert: a new list, the focus in its name.
    void NeueListe();
    void FormShow();
    void FormClose();
    // The content the main window docks (the whole editor).
    QWidget *layMain = nullptr;

    DataGrid *grdSchuelerListen = nullptr;
    QLineEdit *edBez = nullptr;
    QCheckBox *chbxPrivat = nullptr;
    DataGrid *grdListeInhalt = nullptr;
    QLabel *lblAnzahl = nullptr;
    QPushButton *btnDEl = nullptr;

private:
    void anzeigen();
    void anzahlZeigen();
    TSchuelerListe &m_liste;
    bool m_rechtAktiv = false;
    db::DataSource *m_quelle = nullptr;
};

// The one instance among the session's catalogue objects.
TSchuelerListe *SchuelerListeObjekt();

} // namespace masterdata
