#pragma once

// The teacher file of the state's school statistics ("Lehrer.txt"): fixed-column records, the
// record type in the first two characters. TLehrerImport reads it and creates or updates the
// teachers, their current-term row, qualifications and current-term hour rows, all in one
// transaction: a failing statement leaves the database as it was and names the line.
//
// Decisions beyond the file's rules: the hour unit is decided before anything is written (minutes
// when the first 01 record says so or any compulsory-hours value of the file is above 45); a
// two-digit birth year is taken in the century that makes the teacher at least 16 today; a field
// that is no number is reported with its line and left unchanged; every distinct 62 code of a
// teacher is its own qualification row, and the teacher's 63 and 64 records are stored under each
// of them; teacher keys match without regard to case in every record type.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

// One field of a record: 1-based position, length; every field but the sex code is trimmed.
struct TLehrerSatzFeld
{
    const char *name;
    int von;
    int laenge;
    bool trimmen = true;
};

// One record type: its code, the caption of its phase and its fields. The hour records also name
// their table with its reason and hours columns.
struct TLehrerSatzArt
{
    const char *art;
    const char *titel;
    std::vector<TLehrerSatzFeld> felder;
    const char *tabelle = nullptr;
    const char *grundSpalte = nullptr;
    const char *stundenSpalte = nullptr;
};

// The eight record types in the order the import works through them.
const std::vector<TLehrerSatzArt> &LehrerSatzArten();
const TLehrerSatzArt *LehrerSatzArt(const QString &art);
const TLehrerSatzArt *LehrerSatzArt(QStringView art);

// One record of the file: its line number (1-based) and its fields in the order of its type.
// A list, not a hash per record: a file of thousands of teachers is read in one go.
struct TLehrerSatz
{
    int zeile = 0;
    const TLehrerSatzArt *art = nullptr;
    QStringList werte;
    // The field by name; empty when the record type has no such field.
    QString wert(const char *name) const;
};

// Counts per record type and the lines that were skipped or only partly taken, with the reason.
struct TLehrerImportBericht
{
    struct Zaehler
    {
        int neu = 0, geaendert = 0, beibehalten = 0, uebersprungen = 0;
    };
    QHash<QString, Zaehler> proArt; // by record type
    QStringList hinweise;           // "Zeile 12 (SatzArt 61): ..."
    QString einheit;                // how the hour unit was decided
    // The report as lines for the dialog and the command line.
    QStringList Zeilen() const;
};

class TLehrerImport
{
public:
    explicit TLehrerImport(db::Connection *connection);

    // "Existierende Daten nicht verändern": existing rows keep their values, nothing is deleted.
    bool FBehalten = false;
    // Hour values of the file are minutes (decided by Importieren before writing).
    bool FMinuten = false;
    // The school number for a new term row; read from EigeneSchule when empty.
    QString StammschulNr;
    // The day the age check of the birth year counts from.
    QDate Heute = QDate::currentDate();
    // Phase caption and progress; an empty caption and 0 at the end.
    std::function<void(const QString &titel, int position, int maximum)> OnFortschritt;

    // Reads the file (Windows-1252 unless a byte-order mark says otherwise) into the lists.
    bool DateiLesen(const QString &dateiName);
    // Sorts lines into the lists by record type, in file order; other lines are ignored.
    void ZeilenSetzen(const QStringList &zeilen);
    const QList<TLehrerSatz> &Liste(const QString &art) const;
    bool HatLehrer() const { return !Liste(QStringLiteral("61")).isEmpty(); }

    // Phases 1 to 6 in one transaction (its own, unless the caller holds one open). False with
    // Fehler() when the file holds no teachers or a statement failed; nothing is then written.
    bool Importieren();
    const QString &Fehler() const { return m_fehler; }
    const TLehrerImportBericht &Bericht() const { return m_bericht; }

    // The birth date of day, month and two-digit year; invalid when the fields make no date.
    static QDate Geburtsdatum(const QString &tag, const QString &monat, const QString &jahr,
                              const QDate &heute);
    // A number of the file after the shared clean-up; false when it is none.
    static bool Zahl(const QString &text, double &wert);

private:
    struct Laeufer;
    friend struct Laeufer;

    db::Connection *m_connection;
    QHash<QString, QList<TLehrerSatz>> m_listen;
    QString m_fehler;
    TLehrerImportBericht m_bericht;
};
