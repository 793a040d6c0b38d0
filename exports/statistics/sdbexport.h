#pragma once

// The statistics export: copies the school, subject, teacher, course and student data of the
// current term into the statistics database, table by table, each table in one transaction.
// Headless: label, progress and cancel go through TSDBFortschritt (the run dialog shows them,
// the command line prints them); the count question goes through a function the caller sets.

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
class Statement;
struct ResultSet;
} // namespace db

class TSDBFortschritt
{
public:
    virtual ~TSDBFortschritt() = default;
    // The label of the run ("" empties it).
    virtual void Meldung(const QString &text) { Q_UNUSED(text); }
    // Progress back to 0 with a new maximum; one step.
    virtual void Maximum(int maximum) { Q_UNUSED(maximum); }
    virtual void Schritt() {}
    // Lets the window handle what is pending (a click on "Abbrechen" lands here).
    virtual void Ereignisse() {}
    // The error lines at the end of the run ("Export-Fehler").
    virtual void Fehlerliste(const QStringList &zeilen);
};

// The student counts and the file choice: the memo lines, whether files may be chosen and
// whether "ABI.TXT" is offered; the modes of the ticked files ("21;8", empty for none) on OK,
// nothing on cancel.
using TSDBZahlenFrage =
    std::function<std::optional<QString>(const QStringList &zeilen, bool dateiwahl, bool abitur)>;

class TSDB_ExpOrt
{
public:
    TSDB_ExpOrt(db::Connection *schulDB, const QString &schulformKrz, int sjaID, int schulNr,
                db::Connection *conSDB);
    ~TSDB_ExpOrt();
    TSDB_ExpOrt(const TSDB_ExpOrt &) = delete;
    TSDB_ExpOrt &operator=(const TSDB_ExpOrt &) = delete;

    // The whole export; the modes to run, empty when nothing was exported or on cancel.
    QString ExpOrtieren(int modus);
    QString SchuelerZahlenOK(bool dateiwahl);
    void AbOrt();
    bool AbOrted() const { return m_abOrted; }

    // --- row writer
    void SDBFeldHinzu(const QString &name, const QString &wert, QChar typ);
    void SDBFeldHinzu(const QString &name, const QVariant &wert, QChar typ);
    void SDBZeileSchreiben(db::Connection *con, const QString &tabelle);
    void SDBTabelleStarten(const QString &titel, int anzahl);

    // --- tables
    void SchuleFuellen();
    QString HaeufigsteRefPaed();
    void FaecherFuellen();
    void LehrerFuellen();
    void KurseFuellen();
    void SchuelerFuellen();
    void LeistungsdatenFuellen(qint64 schuelerID);
    void AbiturdatenFuellen(qint64 schuelerID);
    void VersionSchreiben();

    // A student feature row counts today: from empty or not after today, to empty or not before.
    static bool MerkmalGueltig(const QVariant &datumVon, const QVariant &datumBis, const QDate &heute);

    // The memo lines of the counts (A active of this term, B leavers of the previous year,
    // C active students of another term).
    static QStringList ZahlenZeilen(int schuljahr, int a, int b, int c);
    // The modes of the ticked files, in the order 21, 8, 7, 20.
    static QString ModiAusDateien(bool sim, bool uvd, bool lid, bool abi);

    // --- state of the run
    int SchulNr = 0;
    QString SchulNrText;
    int SJA_ID = 0;
    int Schuljahr = 0;
    int Abschnitt = 0;
    QString AlleSJA_IDs_LSJ;
    QList<qint64> AlleSJA_IDs_LSJListe;
    int LetzteSJA_ID_LSJ = 0;
    QString SchulformKrz;
    QString DBFormat = QStringLiteral("MYSQL");
    QStringList MSGLst;
    bool MitLeistungsDaten = false;
    bool MitLehrerdaten = false;
    bool MitSchuelerdaten = false;
    bool HatSII = false;
    bool HatAbitur = true;
    QStringList LDS_Modi;
    // The reform-pedagogy codes of the server catalogue in its order (read from it when empty).
    QStringList RefPaedKatalog;
    // The module's version text for the version row; the program's file version.
    QString ModulVersion;
    QString ProgrammVersion;
    // Why the run ended early (a failing read of the school database), else empty.
    QString Abbruchgrund;

    TSDBFortschritt *Fortschritt = nullptr;
    TSDBZahlenFrage ZahlenFrage;

private:
    // The lookup lists and catalogue codes of the student step (sdbexport_schueler.cpp).
    struct SchuelerListen;
    std::shared_ptr<SchuelerListen> m_listen;

    struct Lesefehler
    {
        QString text;
    };
    db::ResultSet lesen(const QString &sql, const QVariantList &werte = {});
    void direkt(const QString &sql, const QVariantList &werte);
    void tabelleBeginnen();
    void tabelleBeenden();
    void meldung(const QString &text);
    void maximum(int n);
    void schritt();
    void ereignisse();

    db::Connection *m_schulDB;
    db::Connection *m_sdb;
    QString m_tabelle; // the table being filled, for messages
    QStringList m_felder;
    QVariantList m_werte;
    QHash<QString, std::shared_ptr<db::Statement>> m_anweisungen;
    // The school reads of the student step, prepared once for the run (see lesen).
    QHash<QString, std::shared_ptr<db::Statement>> m_lesen;
    bool m_leseCache = false;
    bool m_abOrted = false;
    bool m_transaktion = false;
};

// The value of a type letter as it is bound: S text, I and N integers, F a real number from a
// decimal text with "," or "."; a text that is no number stays a text.
QVariant SDBWert(const QString &wert, QChar typ);
// "DD.MM.YYYY" of a date value, empty for none.
QString SDBDatum(const QVariant &wert);
