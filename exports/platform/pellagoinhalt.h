#pragma once

// The content of the Pellago sync document: the school data, the identifiers, the persons,
// the groups and the memberships of the current term, written step by step into a TIMS_Writer,
// and the encrypted archive that takes the document from memory. Headless: the export dialog
// and the command-line program set the options and call DokumentSchreiben and Speichern.
//
// Every value reaches the database as a bound parameter. A row query that cannot be read gives
// no rows and a line in Probleme (so that the question before saving covers it); a failing
// per-item look-up ends the run with the database message.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "exports/platform/imswriter.h"
#include "exports/platform/jahrgangverwalter.h"

namespace db {
class Connection;
class ResultSet;
} // namespace db

// What the loading of the school data takes from the server's lists. Both return false when
// the entry is missing or the list could not be loaded.
struct TPellagoSchullisten
{
    // school number -> authority number and short name
    std::function<bool(const QString &schulnr, QString &traegerNr, QString &kurzBez)> Schule;
    // authority number -> full name, short name, kind, district key
    std::function<bool(const QString &traegerNr, QString &abez1, QString &kurzBez, QString &art,
                       QString &regSchl)>
        Schultraeger;
};

struct TPellagoSchulDaten
{
    int Schuljahr = 0;
    int Abschnitt = 0;
    qint64 SJA_ID = 0;
    QString SchulnameLang;
    QString SchulnameKrz = QStringLiteral("Eigene Schule");
    int AnzahlAbschnitte = 2;
    QString AbschnittName = QStringLiteral("Halbjahr");
    int AnzJGS_Jahr = 0;
    QString SchulformNr;
    QString SchultraegerNr;
    QString SchultraegerLang;
    QString SchultraegerKrz;
    QString SchultraegerArt;
    QString Kreisnr;
    QString BezAbschnitt1;
    QString BezAbschnitt2;
};

// The main student list as the source of the students: its condition (without WHERE) with the
// values bound to it; an empty condition means the whole list.
struct TPellagoAuswahl
{
    QString Bedingung;
    QVariantMap Werte;
};

class TPellagoExport
{
public:
    explicit TPellagoExport(db::Connection &conn);
    ~TPellagoExport();
    TPellagoExport(const TPellagoExport &) = delete;
    TPellagoExport &operator=(const TPellagoExport &) = delete;

    // --- set by the caller
    int Schulnr = 0;
    QString TessilVersion;
    QString Namespace;            // the platform vendor's namespace URI; empty: none
    bool AktAuswahl = true;       // students of the main list
    TPellagoAuswahl Auswahl;      // the main list when AktAuswahl
    bool Externe = true;          // status 6 as well
    bool Beurlaubt = true;        // status 3 as well
    bool SLDaten = true;          // only students and teachers
    bool PersonenGruppen = false; // only person groups with a mail distribution address
    // Set after SchulDatenLesen; the dialog's pick lists may change the year and section.
    TPellagoSchulDaten Schule;
    std::function<QDateTime()> Uhr; // protocol, header and file name; default: now

    // Progress: step label, maximum (0 resets), one item done (the dialog lets the window
    // process its messages there), and one protocol line.
    std::function<void(const QString &)> SchrittAnzeige;
    std::function<void(int)> FortschrittMaximum;
    std::function<void()> FortschrittWeiter;
    std::function<void(const QString &)> ProtokollZeile;
    // Sees every look-up of a run with its values (to measure the run against the bare statements).
    std::function<void(const QString &sql, const QVariantList &werte)> AbfrageBeobachter;

    // --- school data and clean-up (when the dialog is shown)
    // False with the message when the own school's row cannot be read.
    bool SchulDatenLesen(const TPellagoSchullisten &listen, QString *fehler = nullptr);
    // Deletes person-group members whose person record is gone, in one transaction.
    bool PersonengruppenBereinigen(QString *fehler = nullptr);

    // --- a run
    QString StatusListe() const; // "2", ",6", ",3" as shown in the protocol
    // The protocol's start lines (the list is emptied first), its end line, and the line of a
    // run the user broke off.
    void ProtokollStart();
    void ProtokollEnde();
    void ProtokollAbbruch();
    // Builds the whole document in memory; false with the message when a per-item look-up
    // failed (the document is then incomplete and must not be saved).
    bool DokumentSchreiben(QString *fehler = nullptr);
    // "Tessil_Pellago_Export_<Schulnr>_<yyyyMMdd_HHmm>.zip" in the folder (a trailing
    // delimiter does not matter).
    QString ArchivName(const QString &ordner) const;
    // A folder as given (backslashes too), without trailing delimiter.
    static QString OrdnerNormal(const QString &ordner);
    // Puts the document, under the name of its XML file, AES-256 encrypted into the archive;
    // nothing plain lies on disk. Adds the protocol lines of success or failure and empties
    // the writer.
    bool Speichern(const QString &ordner, const QString &kennwort, QString *archiv = nullptr,
                   QString *fehler = nullptr);

    const QStringList &Probleme() const { return m_probleme; }
    const QStringList &Protokoll() const { return m_protokoll; }
    TIMS_Writer &Writer() { return m_writer; }

    // --- the content steps, in the document's order
    void SchuelerSchreiben();
    void LehrerSchreiben();
    void BetriebeSchreiben();
    void AusbilderSchreiben();
    void OrganisationSchreiben();
    void KlassenSchreiben();
    void KurseSchreiben();
    void BereicheSchreiben();
    void FaecherSchreiben();
    void PersonengruppenSchreiben();
    void LehrerBeziehungen();
    void SchuelerBeziehungen();
    void BetriebeBeziehungen();
    void AusbilderBeziehungen();
    void BereichBeziehungen();
    void FachBeziehungen();
    void KursBeziehungen();
    void PersonengruppenBeziehungen();

    // --- identifiers and helpers
    QString PersonIDText(const QString &kind, qint64 id) const;
    qint64 FruehesterKurs(qint64 kursID, qint64 fachID, const QString &kurzBez, const QString &kursartAllg);
    qint64 Klassenlehrer(qint64 klassenID, int reihenfolge);
    void FachlehrerDerKlasse(qint64 klassenID, QList<qint64> &menge);
    static QString IDNamePart(const QString &text);
    // The main student list's joins and condition under another select list, ordered by name.
    // On SQLite the birthday forms of a condition are adjusted as the list itself does.
    static QString AuswahlSQL(const QString &selectListe, const QString &bedingung, bool sqlite);
    static bool EMailFalsch(const QString &adresse);
    static QString GuidOhneKlammern(const QString &text);

    QString JahrText() const;         // 2024/25
    QString TerminSchluessel() const; // 20241
    QString TerminTitel() const;      // Schuljahr 2024/25 - 1. Halbjahr
    QString TerminID() const;         // ID-T-S-K
    QString SchulID() const;          // ID-T-S

    struct TKlasse
    {
        QString Klasse;
        qint64 ID = 0;
    };
    struct TKurs
    {
        qint64 ID = 0;
        qint64 Fruehester = 0;
    };
    const QList<TKlasse> &KlassenListe() const { return m_klassen; }
    const QList<TKurs> &KursListe() const { return m_kurse; }

private:
    static QString feldText(const QVariantList &r, int i) { return r.value(i).toString(); }
    struct Fehler
    {
        QString text;
    };
    // A row query: no rows and a problem line naming the step when it fails.
    bool zeilen(const QString &sql, const QVariantList &werte, db::ResultSet &rs);
    // A per-item look-up: throws Fehler when it fails.
    void nachschlagen(const QString &sql, const QVariantList &werte, db::ResultSet &rs);
    void schritt(const QString &label, int anzahl);
    void weiter();
    void schrittEnde();
    void protokoll(const QString &zeile);
    QString statusMarken() const;
    QVariantList statusWerte() const;
    void mitglied(const QString &gruppe, const QString &memberID);
    void gruppe(const QString &id, const QString &parent, const QString &level, const QString &levelType,
                const QString &kurz, const QString &lang, const QString &grade = QString(),
                const QStringList &tags = {}, const QStringList &werte = {});
    void problemEMail(const QString &prefix, const QString &name, const QString &vorname,
                      const QString &adresse);
    QString gruppenMitgliedID(const QString &gruppenart, const QString &gruppenname) const;
    QList<qint64> kursSchueler(qint64 sjaID, qint64 kursID);
    TJahrgangVerwalter &jahrgaenge();

    db::Connection &m_conn;
    TIMS_Writer m_writer;
    TJahrgangVerwalter m_eigeneJahrgaenge; // when the program's instance does not exist
    QList<int> m_status;
    QString m_schritt;
    QStringList m_probleme;
    QSet<QString> m_problemSchritte;
    QStringList m_protokoll;
    QHash<qint64, QPair<QString, QString>> m_jahrgangKrz; // ID -> InternKrz, ASDJahrgang

    QList<qint64> m_schuelerIDs;
    QStringList m_schuelerTexte;
    QHash<qint64, QString> m_schuelerText;
    QList<qint64> m_lehrerIDs;
    QStringList m_lehrerTexte;
    QHash<qint64, QString> m_lehrerText;
    QList<qint64> m_betriebe;
    QList<qint64> m_ausbilder;
    QList<TKlasse> m_klassen;
    QList<TKurs> m_kurse;
    QList<qint64> m_bereiche;
    QList<qint64> m_faecher;
    QList<qint64> m_personengruppen;
    bool m_klassenlehrerGeladen = false;
    QHash<qint64, QList<QPair<int, qint64>>> m_klassenlehrer; // class -> (position, teacher)
};

namespace rest {
class TTessilRESTHandler;
class TDM_REST;
} // namespace rest

// The school and authority look-ups on the server's lists, fetched into the catalogue module's
// tables mtblKelvSchulen and mtblSchultraeger (closed after use).
TPellagoSchullisten PellagoSchullistenVomServer(rest::TTessilRESTHandler *client, rest::TDM_REST *tabellen);
