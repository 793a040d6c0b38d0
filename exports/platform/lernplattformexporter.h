#pragma once

// The text files that learning platforms import to create their accounts and groups: for IServ a
// student file or a teacher file (each person with his or her lesson groups), for the Pellago LMS
// one user file with user names and groups, for School Data Sync the set of six files. Who is
// written: persons with consent to the platform, students of the chosen statuses and classes,
// teachers visible and marked for export; user names and initial passwords come from the stored
// credentials. The exporter only reads the school database.
//
// Initial passwords reach a file only when the sink is an encrypted archive; into a folder their
// column is written empty.

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

#include "exports/platform/lernplattformtypes.h"

class QProgressBar;
class TExportAblage;
class TUsernameGenerator;

namespace db {
class Connection;
struct ResultSet;
} // namespace db

enum TGruppenstil { gsFachKurs, gsKlasseStufe };

enum TExportGruppe { egSchueler = 0x1, egKlassenLehrer = 0x2, egAlleLehrer = 0x4 };
Q_DECLARE_FLAGS(TExportGruppen, TExportGruppe)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExportGruppen)

enum TIDModus { imNurID, imIDSchulnr, imIDGUID };

class TLernplattformExporter
{
public:
    explicit TLernplattformExporter(db::Connection &conTessil);
    ~TLernplattformExporter();
    TLernplattformExporter(const TLernplattformExporter &) = delete;
    TLernplattformExporter &operator=(const TLernplattformExporter &) = delete;

    QString KlassenIDListe;                    // Klassen.ID, comma-separated; empty: all classes
    QString StatusListe = QStringLiteral("2"); // Schueler.Status, comma-separated
    TUnterrichtsarten Unterrichtsarten;
    TExportGruppen ExportGruppen;
    QString Dateiname;   // IServ and LMS
    QString Verzeichnis; // School Data Sync
    int LernplattformID = 0;
    int SJA_ID = 0;
    bool FeldnamenExportieren = false;
    bool UTF8 = true; // IServ files; else Windows-1252
    QString LehrerSuffixPraefix;
    QProgressBar *ProgressBar = nullptr;
    TIDModus IDModus = imNurID;
    int Schulnr = 0;
    TGruppenstil Gruppenstil_1 = gsFachKurs;
    TGruppenstil Gruppenstil_2 = gsFachKurs; // set by the dialog, not consulted
    QString GruppeTeil3;
    QString GruppenTrenner;
    bool LehrerIdentNrNutzen = false;
    QChar Trennzeichen = QLatin1Char(';');
    bool KennwortAusgeben = false;
    bool SchulEmailVerwenden = false;
    bool DienstEmailVerwenden = false;

    // School Data Sync: the generator of the chosen platform, whose replacements the names pass.
    const TUsernameGenerator *UsernameGenerator = nullptr;
    // Where the files go; none: the folder of Dateiname or Verzeichnis. An archive sink is
    // written by its owner after the run.
    TExportAblage *Ablage = nullptr;

    TLernplattformArt LernplattformArt() const { return m_lernplattformArt; }
    // lpPellagoLMS also sets Trennzeichen to ";" and UTF8.
    void SetLernplattformArt(TLernplattformArt art);

    // True when a file with at least one person line was written (School Data Sync: when the
    // set was written). False without Fehler(): nobody to export (or lpMoodle); false with
    // Fehler(): the run stopped on a database or file error and wrote no file (School Data Sync:
    // the files written before the error stay).
    bool Exportieren();
    QString Fehler() const { return m_fehler; }
    // Person lines of the last run (School Data Sync: students and teachers).
    int Anzahl() const { return m_anzahl; }

    // The domain of the address written for a person without e-mail address.
    static QString BeispielDomain() { return QStringLiteral("example.com"); }

    // --- credentials (lernplattformexporter_zugang.cpp)
    // Removes the stored credentials of LernplattformID: of the students of StatusListe (and of
    // KlassenIDListe in their current term) and of every teacher. Present students and visible
    // teachers lose link and credential row; leavers, deleted students and hidden teachers lose
    // their consent row. One transaction per person; false with Fehler() when a query or a
    // person's change failed (the persons done before stay done).
    bool CredentialsLeeren();
    // Persons changed by the last CredentialsLeeren.
    int Geleert() const { return m_geleert; }

private:
    struct Lauf;
    // A lesson group: subject or course with class or grade level, in the order of Gruppenstil_1,
    // joined by GruppenTrenner, with the third part when there is one.
    QString Gruppenname(const QString &bez, const QString &zusatz) const;
    // The main rows of a pass (read-only, values bound).
    db::ResultSet SchuelerZeilen(const Lauf &l, bool iserv, bool geordnet) const;
    db::ResultSet LehrerZeilen(bool mitZugang) const;
    bool IServExport(Lauf &l);
    bool LmsExport(Lauf &l);
    bool SdsExport(Lauf &l);

    db::Connection &m_con;
    TLernplattformArt m_lernplattformArt = lpIServ;
    QString m_fehler;
    int m_anzahl = 0;
    int m_geleert = 0;
};
