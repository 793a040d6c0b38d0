#pragma once

// The run frame of every group operation: one transaction per student (a savepoint when the
// caller already holds a transaction, as the term change does), so that a failing statement takes
// back only its own student's changes and the run goes on; progress and cancelling between
// students; the closing list of the students that failed. Only one run at a time.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace groups {

struct TLaufFehler
{
    qint64 schuelerId = 0;
    QString name;
    QString meldung;
};

struct TLaufErgebnis
{
    int bearbeitet = 0;           // students whose changes stand
    QList<TLaufFehler> fehler;    // students rolled back, with the database's message
    bool abgebrochen = false;     // the user cancelled between two students
    bool zurueckgenommen = false; // ... inside one unit, whose changes all went back
    // The lines of the closing message list: first the operation's findings, then the failures.
    QStringList meldungsZeilen(const QStringList &befunde) const;
};

class TGruppenLauf
{
public:
    // Before each student: (done, total); false when the user cancelled ("Abbrechen").
    using Fortschritt = std::function<bool(int erledigt, int gesamt)>;
    // One student's work: the error text, empty when its changes may stand.
    using Schritt = std::function<QString(qint64 schuelerId)>;
    using Namen = std::function<QString(qint64 schuelerId)>;

    explicit TGruppenLauf(db::Connection &connection);
    ~TGruppenLauf();
    TGruppenLauf(const TGruppenLauf &) = delete;
    TGruppenLauf &operator=(const TGruppenLauf &) = delete;

    db::Connection &connection() const { return m_connection; }

    void setFortschritt(Fortschritt fortschritt) { m_fortschritt = std::move(fortschritt); }
    void setNamen(Namen namen) { m_namen = std::move(namen); }

    // Walks the students in order, each in its own transaction or savepoint.
    TLaufErgebnis ueberSchueler(const QList<qint64> &schuelerIds, const Schritt &schritt);
    // Operations that are one statement over all permitted students: one transaction for all; a
    // cancel during the work leaves none of its changes.
    TLaufErgebnis alsEinheit(const std::function<QString()> &arbeit);

    // Progress of a walk of its own (engines that keep their own transactions): (done, total);
    // false when the user cancelled. Inside alsEinheit a cancel takes back the whole unit.
    bool fortschritt(int erledigt, int gesamt);
    // The user cancelled during this run.
    bool abgebrochen() const { return m_abgebrochen; }

    // Findings of the operation (the Part's message lines), shown after the run.
    QStringList &befunde() { return m_befunde; }
    // Caption of the message list of the findings; empty: a plain information.
    QString &befundTitel() { return m_befundTitel; }

    // True while any run is in progress: the group window and its actions stay locked.
    static bool laeuft();
    // The main window's progress bar, used by runs that set no progress of their own.
    static void setStandardFortschritt(Fortschritt fortschritt);
    static Fortschritt standardFortschrittHolen();

private:
    bool beginne();
    bool beende(bool behalten);
    QString name(qint64 schuelerId) const;

    db::Connection &m_connection;
    Fortschritt m_fortschritt;
    Namen m_namen;
    QStringList m_befunde;
    QString m_befundTitel;
    bool m_savepoint = false;
    bool m_abgebrochen = false;
};

} // namespace groups
