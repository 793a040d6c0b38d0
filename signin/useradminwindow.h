#pragma once

// The windows of the user administration: the user window that the main window docks in its
// mode, the account dialog and the group editor. They show and forward; the work is done by
// TBenutzerVerwaltung and TBenutzergruppenEditor.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "signin/useradmin.h"

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TDMUserAdmin;

namespace db {
class Dataset;
class Query;
} // namespace db

// The account dialog "Neue Person anlegen" / "Person bearbeiten".
class TFrmNewUser : public QDialog
{
    Q_OBJECT
public:
    // lehrer: the teachers to choose from (ID, Kuerzel, Nachname, Vorname).
    TFrmNewUser(const TGruppenListe &gruppen, db::Dataset *lehrer, QWidget *parent = nullptr);
    ~TFrmNewUser() override;

    int FBenutzertyp = -1; // -1: new account
    QString FBenutzername;
    QString FAnzeigename;
    int FIstAdmin = 0;

    // The groups ticked on showing (editing).
    void GruppenAnkreuzen(const QList<int> &ids);
    // Sets the controls from the fields (the show handler).
    void FormShow();
    // The checks of OK; false after "Unzureichende Angaben".
    bool Pruefen();

    QString Benutzername() const;
    QString Anzeigename() const;
    QString Benutzergruppen() const;
    int BenutzerTyp() const;
    qint64 Lehrer_ID() const;
    int IstAdmin() const;
    TBenutzerAngaben Angaben() const;

    QComboBox *cbArt;
    QWidget *pnlAllgemein;
    QLineEdit *edAnzeigename;
    QWidget *pnlLehrer;
    QComboBox *cbLehrer;
    QLineEdit *edBenutzername;
    QListWidget *clbGruppen;
    QCheckBox *chbxAdmin;
    QPushButton *btnOK;
    QPushButton *btnAbbrechen;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void artGewaehlt(int index);
    void lehrerGewaehlt(int index);
    bool m_gezeigt = false;
};

// The group editor "Benutzergruppen bearbeiten".
class TfrmUserGroups : public QDialog
{
    Q_OBJECT
public:
    TfrmUserGroups(TDMUserAdmin &dm, db::Dataset *kompetenzgruppen, db::Dataset *kompetenzen,
                   QWidget *parent = nullptr);
    ~TfrmUserGroups() override;

    void FormShow();
    void FormClose();
    void NeueGruppe();
    void GruppeLoeschen();
    TBenutzergruppenEditor &Editor() { return m_editor; }

    DataGrid *grdGruppen;
    QPushButton *btnGruppeLoeschen;
    QPushButton *btnNeueGruppe;
    QGroupBox *gbEigenschaften;
    QLabel *lblGruppe;
    QLineEdit *edBezeichnung;
    QCheckBox *chbxAdmin;
    DataGrid *grdRechte;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void steuerelementeSetzen();
    TDMUserAdmin &m_dm;
    TBenutzergruppenEditor m_editor;
    bool m_offen = false;
};

// The user window "Benutzer-Verwaltung für Tessil-Kelv".
class TFrmUserAdmin : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmUserAdmin(TDMUserAdmin &dm, QWidget *parent = nullptr);
    ~TFrmUserAdmin() override;

    // What the window works with; unset: the program's server client, a teacher query of its
    // own and the competence catalogue of the program's server data.
    void setRESTHandler(rest::TTessilRESTHandler *handler);
    db::Dataset *Lehrer = nullptr;
    db::Dataset *Kompetenzgruppen = nullptr;
    db::Dataset *Kompetenzen = nullptr;
    // Whether the signed-in user is an administrator; every action asks again before it runs.
    std::function<bool()> IstAdministrator;
    // The hidden "Zurück" (the main window leaves the mode).
    std::function<void()> Zurueck;

    void FormShow();
    void FormClose();
    void NachDemScrollen();

    void NeuenBenutzerAnlegen();
    void BenutzerBearbeiten();
    void BenutzerLoeschen();
    void KennwortAendern();
    void AlleLehrkraefteUebernehmen();
    void BenutzergruppenBearbeiten();
    // Fills the group check list (all items only display).
    void GruppenFuellen();

    TBenutzerVerwaltung &Verwaltung() { return *m_verwaltung; }

    DataGrid *grdBenutzer;
    QLabel *lblHinweis;
    QMenu *pmBenutzer;
    QAction *actKennwortAendern;
    QAction *actBenutzerLoeschen;
    QAction *actBenutzerBearbeiten;
    QAction *actNeuerBenutzer;
    QPushButton *btnGruppen;
    QPushButton *btnLehrkraefte;
    QPushButton *btnZurueck;
    QLineEdit *edBenutzername;
    QLineEdit *edAnzeigename;
    QListWidget *clbGruppen;
    QCheckBox *chbxLogins;
    DataGrid *grdLogins;

private:
    db::Dataset *lehrer();
    void kompetenzenBereitstellen();
    QList<int> angekreuzteGruppen() const;
    void fehlerZeigen(const QStringList &bloecke);
    int aktuelleId() const;
    bool darf();

    TDMUserAdmin &m_dm;
    std::unique_ptr<TBenutzerVerwaltung> m_verwaltung;
    std::unique_ptr<db::Query> m_eigeneLehrer;
    TGruppenListe m_gruppen;
};
