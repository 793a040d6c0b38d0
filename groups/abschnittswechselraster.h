#pragma once

// The check grid of a term or school-year change and the writer of the new learning sections:
// one row per student with the promotion engine's proposal (new class, grade level, mark), the
// bulk edit of selected rows, the consistency check and the writer. The wizard's page "Daten
// prüfen" and the interactive term change form both drive this class; the interactive form's
// differences are its mode.
//
// The writer runs as one transaction: a failing statement takes the whole change back and names
// the row, the error and the statement. Rows that lack data are only listed.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TTessilVersetzer;

namespace db {
class Connection;
class MemTable;
} // namespace db

namespace groups {

enum class TRasterModus {
    Assistent, // page 2 of the term change wizard
    Interaktiv // the interactive term change form
};

struct TRasterOptionen
{
    bool FaecherKopieren = false;               // "Fächer ohne Kurseintrag übertragen"
    bool KurseKopieren = false;                 // "Fächer mit Kurseintrag übertragen"
    bool KursartNichtUebernehmen = false;       // course data dropped when the course kind changes
    bool BenutzeKlassenDaten = true;            // bulk edit: branch and grade level from the class
    bool FaecherKopierenNurWennLeer = true;     // copy only into a section without subjects
    QDate NeuerAbschnittVon, NeuerAbschnittBis; // "Beginn", "Ende"
    QDate Entlassdatum;                         // "Entlassdatum (bei Abschluss)"
};

// The choices of the bulk-edit dialog.
struct TAngabenSchuljahreswechsel
{
    QString VersVermerk; // empty: not chosen
    int NeueKlasse_ID = 0;
    int Neue_JG_ID = -1;
    bool gewaehlt() const { return !VersVermerk.isEmpty() || NeueKlasse_ID > 0 || Neue_JG_ID > 0; }
};

class TAbschnittswechselRaster
{
public:
    TAbschnittswechselRaster(TTessilVersetzer &engine, TRasterModus modus);
    ~TAbschnittswechselRaster();
    TAbschnittswechselRaster(const TAbschnittswechselRaster &) = delete;
    TAbschnittswechselRaster &operator=(const TAbschnittswechselRaster &) = delete;

    TRasterModus Modus() const { return m_modus; }
    TTessilVersetzer &Engine() const { return m_engine; }
    db::Connection *Connection() const;

    // The grid rows (fields as in the grid's data model).
    db::MemTable &Raster() const { return *m_raster; }
    // Lookup lists of the grid: current classes, the target term's classes, grade levels.
    db::MemTable &KlassenAlt() const { return *m_klassenAlt; }
    db::MemTable &KlassenNeu() const { return *m_klassenNeu; }
    db::MemTable &Jahrgaenge() const { return *m_jahrgaenge; }

    TRasterOptionen Optionen;
    // School-year mode. The interactive form decides it again at each fill.
    bool FJahrNeu = false;
    bool FAuto = false;
    int FCount = 0;
    QString FSchuelerIDS;
    // The selection the grid is limited to (wizard: only with MitAuswahl; interactive: always).
    QList<qint64> Auswahl;
    bool MitAuswahl = false;

    // The school form's code as the engine reads it ("SB" as "BK").
    QString Schulform() const;
    // Whether the course-kind option applies (H, GE, SK, GM, PS).
    bool KursartOptionMoeglich() const;
    // School-year mode by the school's terms: last term of the year, or two grade levels a year.
    bool SchuljahreswechselNachSchule() const;

    // The master-data right per student and current class; unset: the group engine's test.
    std::function<bool(qint64 schuelerId, int klassenId)> darfAendern;
    // Asked when the consistency check found rows without a mark: true goes on.
    std::function<bool(const QStringList &zeilen)> trotzInkonsistenzFortfahren;
    // A user edit of a row was posted (the interactive form enables its button).
    std::function<void()> benutzerGeaendert;
    // Progress of the loops (position, maximum).
    std::function<void(int position, int maximum)> fortschritt;
    // Compulsory-schooling check of the student object (leavers or not, the students' IDs);
    // runs outside the change's transaction. Unset: skipped.
    std::function<void(bool fuerAbgaenger, const QString &ids)> schulpflichtPruefen;

    bool SchuelerdatenHolen();
    // The engine's proposal for the student into the current row (which must be in edit or insert).
    void FolgedatenUebernehmen(int schuelerId);
    // Bulk edit of the given rows (record numbers from 1).
    void AusgewaehlteDatenAendern(const QList<int> &zeilen, const TAngabenSchuljahreswechsel &angaben);
    // Rows without a mark, as "Name: Versetzungsvermerk fehlt" (school-year mode only).
    QStringList KonsistenzPruefen();
    // Writes the new sections and, when asked, moves the students; `danach` runs in the same
    // transaction (the school's move). False when the consistency check was declined (nothing
    // written) or a statement failed (everything rolled back; Fehlerzeilen() tells).
    bool AbschnittswechselDurchfuehren(bool SchuelerUebertragen,
                                       const std::function<bool(QString &fehler)> &danach = {});
    // After the writer: rows without a new section, and after a failure the failing statement.
    const QStringList &Fehlerzeilen() const { return m_fehlerzeilen; }
    bool Fehlgeschlagen() const { return m_fehlgeschlagen; }
    // The statistics code of a grade level (empty when unknown).
    QString ASDJahrgangVon(int jahrgangId) const;
    // The row of the current grid record after a user edit: ASDJahrgangNeu follows the grade level.
    void NachBenutzerAenderung();
    // Copies the value of a column of the first row into the other rows (the title-button copy).
    void SpalteKopieren(const QString &feld, const QList<int> &zeilen);

private:
    struct Zeile;
    bool lookupsLesen();
    bool zeileSchreiben(const Zeile &z, bool uebertragen, QString &fehler, QString &sql);

    TTessilVersetzer &m_engine;
    TRasterModus m_modus;
    std::unique_ptr<db::MemTable> m_raster, m_klassenAlt, m_klassenNeu, m_jahrgaenge;
    QStringList m_fehlerzeilen;
    bool m_fehlgeschlagen = false;
    int m_anzahlAbschnitte = 2;
    QString m_schulformKrz;
};

} // namespace groups
