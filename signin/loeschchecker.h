#pragma once

// Deletion of personal data whose retention periods have run out: students who left 5, 10 or
// 20 years ago, teachers who left 5 years ago, and students who only carried the deletion mark
// or stayed new admissions or on the waiting list in an earlier school year. A fixed list of 40
// rules counts what is due per table and period; a deletion run removes, for each person
// concerned, all due rows of that person at once (a savepoint per person inside one transaction
// per run), so a failure leaves that person complete, is listed, and the run goes on.

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace db {
class Connection;
}

namespace school {
struct TAbhaengigeTabelle;
}

// Retention periods in years that one run covers (1, 5, 10, 20).
using TJahreZurueck = QSet<int>;

struct TTessilLoeschInfo
{
    QString AnzeigeText;
    // Count statement (one column cnt) and selection of the rows' keys; "$$$" stands for the
    // selection of the persons concerned, "?" before it for the values in Werte.
    QString SQLSelect;
    QString SQLDelete;
    QString DatenTyp; // "S" students, "L" teachers
    int Anzahl = 0;   // rows found by the last check
    int JahreZurueck = 0;
    bool StammDaten = false;
    QString IDentFeld;
    QString Tabellenname;
    QVariantList Werte;
    // Person-group rules: whose membership ("S", "E", "L").
    QString PersonArt;
    // Persons handled for this rule by the last run.
    int Erledigt = 0;
};

class TTessilLoeschChecker
{
public:
    TTessilLoeschChecker(const QString &db_fmt, int sjr, int User_ID, db::Connection *acon);
    ~TTessilLoeschChecker();
    TTessilLoeschChecker(const TTessilLoeschChecker &) = delete;
    TTessilLoeschChecker &operator=(const TTessilLoeschChecker &) = delete;

    // Counts every rule; true when any found rows.
    bool IsSomethingToDelete();
    // Adds "text (count)" of every due rule of the kind and period; checks first when none ran.
    void LoeschInfosHolen(const QString &Daten_Typ, int Jahre_zurueck, QStringList &infos);
    // One run over the kind and the periods; false when a person could not be deleted (see
    // Fehler) or the run could not be written.
    bool DatenLoeschen(const QString &Daten_Typ, const TJahreZurueck &Jahre_zurueck, bool stammDaten_behalten,
                       bool dok_verw);
    // Names of students and teachers who left 5 or more years ago.
    void NamenHolen(QStringList &slNamen);

    bool PruefeObLoeschHinweisZeigen();
    bool LoeschHinweisDeAktivieren();
    bool LoeschDatumSetzen();
    bool NeuInitialisieren();

    const QList<TTessilLoeschInfo> &LoeschInfos() const { return m_infos; }
    bool Checkdone() const { return m_checkdone; }
    int Schuljahr() const { return m_schuljahr; }
    int User_ID() const { return m_userID; }
    const QString &DBFormat() const { return m_dbFormat; }
    static const QStringList &SchuelerFelder();
    static const QStringList &LehrerFelder();

    // The document-management main folder (from the report options).
    void setDokumentenHauptverzeichnis(const QString &v) { m_dokHaupt = v; }
    // The folder of a stored Dokumentenverzeichnis when it lies strictly inside the main folder;
    // otherwise empty with the reason.
    static QString DokumentenOrdner(const QString &haupt, const QString &gespeichert,
                                    QString *grund = nullptr);

    // Progress: the persons of a run, the rules of a check.
    void setProgressBar(QProgressBar *p);
    void setMSGLabel(QLabel *l);
    QProgressBar *ProgressBar() const;
    QLabel *MSGLabel() const;
    // Called with (position, maximum, text) besides the bar and label.
    std::function<void(int, int, const QString &)> Fortschritt;
    // Stops a run before the next person; persons done so far stay deleted.
    void Abbrechen() { m_abbrechen = true; }
    bool Abgebrochen() const { return m_abgebrochen; }

    // "Name (ID): message" of persons not deleted and folders skipped by the last run.
    const QStringList &Fehler() const { return m_fehler; }
    // Persons completed by the last run.
    int Erledigt() const { return m_erledigt; }

    // Today for the notice and the run dates (tests set it).
    void setHeute(const QDate &d) { m_heute = d; }
    QDate Heute() const;

private:
    struct TAuswahl
    {
        QString sql;
        QVariantList werte;
    };
    void RegelnAnlegen();
    void RegelHinzufuegen(const QString &text, const QString &typ, int jahre, bool stamm,
                          const QString &tabelle, const QString &feld, const QString &ausgewaehlt,
                          const QString &gezaehlt, const QString &zeilen, const QString &personArt = {});
    TAuswahl AbschnittVorJahrBedingung(int n) const;
    TAuswahl SchuelerAuswahl(int n) const;
    TAuswahl LehrerAuswahl(int n) const;
    TAuswahl DokumentenAuswahl(int n) const;
    TAuswahl Einsetzen(const QString &text, const TTessilLoeschInfo &info) const;
    QList<qint64> IDsHolen(const TAuswahl &a);
    bool RegelDeckt(const TTessilLoeschInfo &r, const school::TAbhaengigeTabelle &t) const;
    bool StammdatenLeeren(const QString &typ, qint64 id);
    QString PersonName(const QString &typ, qint64 id);
    void melden(int pos, int max, const QString &text);
    bool Verwaltung(const QString &sql, const QVariantList &werte);

    QString m_dbFormat;
    int m_schuljahr;
    int m_userID;
    db::Connection *m_connection;
    QList<TTessilLoeschInfo> m_infos;
    bool m_checkdone = false;
    bool m_sonderfall = false;
    QString m_dokHaupt;
    QPointer<QProgressBar> m_progress;
    QPointer<QLabel> m_label;
    bool m_abbrechen = false;
    bool m_abgebrochen = false;
    QStringList m_fehler;
    int m_erledigt = 0;
    QDate m_heute;
    QString m_leerenSchueler, m_leerenLehrer;
};

// The one checker shared by the sign-in step and the two windows; created by whoever needs it
// first and freed by the opener that finishes.
extern TTessilLoeschChecker *LoeschChecker;
TTessilLoeschChecker *LoeschCheckerAnlegen(const QString &db_fmt, int sjr, int User_ID, db::Connection *acon);
void LoeschCheckerFreigeben();
