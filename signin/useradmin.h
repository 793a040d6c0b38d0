#pragma once

// What the user administration does, apart from its windows: accounts are created, edited and
// deleted through the administration server, initial passwords are generated, all teachers can
// be taken over as users, and the groups with their rights are edited on the school database.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TDMUserAdmin;

namespace db {
class Dataset;
}

namespace rest {
class TTessilRESTHandler;
}

// What the account dialog gives back.
struct TBenutzerAngaben
{
    int BenutzerTyp = -1; // 0 general person, 1 teacher
    qint64 Lehrer_ID = -1;
    QString Benutzername;
    QString Anzeigename;
    QString Benutzergruppen; // group IDs joined by ","
};

// An account made with a generated password, to hand out once.
struct TNeuesKonto
{
    QString Benutzername;
    QString Anzeigename;
    QString Kennwort;
};

struct TLehrerUebernahme
{
    QList<TNeuesKonto> Angelegt;
    QStringList Fehler; // one line per teacher that could not be taken over
    int Vorhanden = 0;  // teachers that already had an account
};

using TGruppenListe = QList<QPair<int, QString>>; // ID, Bezeichnung

class TBenutzerVerwaltung
{
public:
    // rest: the server client for the account calls (the program's one when null).
    explicit TBenutzerVerwaltung(TDMUserAdmin &dm, rest::TTessilRESTHandler *rest = nullptr);

    // The school's password rules for generated passwords.
    int MinLaenge = 8;
    int MinQualitaet = 3;

    // Every group by name (the group query opened, read and closed).
    TGruppenListe Gruppen();
    // The groups of one account.
    QList<int> GruppenDesBenutzers(int userId);
    // The built-in administrator, which is neither deleted nor edited here.
    static bool IstAdminKonto(const QString &loginName);
    // The first group whose name begins with "Lehrer" or "Lehrkräfte"; -1 when none.
    static int LehrerGruppe(const TGruppenListe &gruppen);

    // Reopens the account list, on the account with this ID when it is still there.
    void Aktualisieren(int userId = -1);

    // A new account with a generated password (given back to show once). False with Fehler().
    bool Anlegen(const TBenutzerAngaben &angaben, TNeuesKonto &konto);
    // Login name, display name (general persons) and groups; each failing step adds its
    // message and the next step still runs. True when every step went through.
    bool Bearbeiten(int userId, int typ, const QString &altLogin, const QString &altAnzeige,
                    const QList<int> &altGruppen, const TBenutzerAngaben &neu);
    bool Loeschen(int userId, const QString &loginName);
    // Every teacher of the teacher query without an account gets one in the group, each with a
    // generated password; failures are listed. zwischendurch runs after each teacher.
    TLehrerUebernahme AlleLehrkraefteUebernehmen(db::Dataset &lehrer, int gruppeId,
                                                 const std::function<void()> &zwischendurch = {});

    // Messages of the last operation, one block per failed call.
    const QStringList &Fehler() const { return m_fehler; }

private:
    rest::TTessilRESTHandler *handler() const;
    void fehlerMerken(const QString &vorspann = {});
    QString neuesKennwort(const QString &login);

    TDMUserAdmin &m_dm;
    rest::TTessilRESTHandler *m_rest;
    QStringList m_fehler;
};

// The group editor's work: the rights grid of the current group, its saving, the administrator
// mark, new and deleted groups. The group named "Administrator" that is an administrator group
// stays as it is.
class TBenutzergruppenEditor
{
public:
    // The competence catalogue: groups (id, bezeichnung) and rights (id, gruppe_id, bezeichnung).
    TBenutzergruppenEditor(TDMUserAdmin &dm, db::Dataset *kompetenzgruppen, db::Dataset *kompetenzen);
    ~TBenutzergruppenEditor();

    // Fills the rights grid, puts the editor's scroll handlers on the group query and opens it.
    bool Oeffnen();
    // Saves, gives the group query its own handlers back and closes the grid.
    void Schliessen();
    // The ticks of the current group.
    void Laden();
    // The changed ticks of the current group in one transaction. False with Fehler().
    bool Speichern();
    // "Admin-Gruppe" clicked: the mark and the ticks of the grid.
    void AdminGruppeGeklickt(bool an);
    bool NeueGruppe(const QString &bezeichnung);
    // Deletes the current group with its rights and memberships.
    bool GruppeLoeschen();

    bool IstAdminGruppe() const;
    // The administrator group named "Administrator": no other name, no deletion, no unmarking.
    bool IstGeschuetzt() const;
    bool RechteNurLesen() const { return m_rechteNurLesen; }
    const QString &Fehler() const { return m_fehler; }

    // After each load (the window sets its controls).
    std::function<void()> Geladen;
    // A failed save (the window shows it).
    std::function<void(const QString &)> FehlerMelden;

private:
    static bool geschuetzt(const QString &bezeichnung, int istAdmin);

    TDMUserAdmin &m_dm;
    db::Dataset *m_kompetenzgruppen;
    db::Dataset *m_kompetenzen;
    bool m_offen = false;
    bool m_rechteNurLesen = false;
    // Set while the editor posts the group row itself and reports a failure on its own.
    bool m_selbstSpeichern = false;
    QString m_fehler;
};
