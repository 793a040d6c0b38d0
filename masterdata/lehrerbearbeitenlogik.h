#pragma once

// What the teacher editor does, without its window: the rights of the pages and buttons, the
// term rows of the teachers, the record change, the checks before a record action, the search,
// the statistics-error filter, the hour sums, the home school, the photo and the contact links.
// Every action that changes data asks its right again where it runs.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class TDML;
class TDM_SDB;
class TLehrer;

namespace db {
class Query;
}

// What the signed-in user may see and change in the teacher editor.
struct TLehrerRechte
{
    bool funktionenKatalog = false; // any of 94, 95, 92: the school-functions catalogue is opened
    bool schulSeiten = false;       // 94 or 95: "Schulbezogene Daten" and "Zeitabhängige Daten"
    bool stunden = false;           // 95: term data, hours, qualifications, teaching, home school
    bool foto = false;              // 92: photo buttons, initial passwords, editable list
    bool personengruppe = false;    // 92 or 75
    bool loeschen = false;          // 93
    bool einwilligungen = false;    // 16 with the display setting
    static TLehrerRechte berechnen(const std::function<bool(int)> &darf, bool dsgvoZeigen);
};

enum class TLehrerNavAktion { Einfuegen, Bearbeiten, Loeschen, Speichern, Abbrechen, Aktualisieren };

enum class TFehlerFilterErgebnis { Gefiltert, KeinePruefung, KeineFehler };

class TLehrerBearbeitenLogik
{
public:
    TLehrerBearbeitenLogik(TLehrer *liste, TDML *dml);
    ~TLehrerBearbeitenLogik();

    TLehrer *liste() const { return m_liste; }
    db::Query *lehrer() const;
    qint64 lehrerId() const;
    TLehrerRechte rechte() const;

    // The signed-in user's rights (fail closed); the display setting for consents.
    std::function<bool(int)> darf;
    bool dsgvoZeigen = false;

    // Showing: term rows from the previous term, the statistics flag of new teachers.
    void anzeigen();
    // The teacher has no term row at all: one for the current term is made.
    bool abschnittSicherstellen();
    // The current teacher's term rows (on the current term's row), photo and qualifications.
    void detailsNeuLaden();
    // The consent and learning-platform rows of the current teacher.
    void einwilligungenNeuLaden();
    // The checks of a record action; false: the action is abandoned.
    bool navigatorBeforeAction(TLehrerNavAktion aktion, int markierte);

    // The search field of a sort position (0-based); false when there is none.
    bool suchFeld(int sortPos, QString &feld, QString &titel) const;
    // Asks for a text and locates it as a prefix of the sort choice's field (any case); the
    // messages of a failed search.
    bool suchen(int sortPos, const QString &sortText);

    // Hour sums of the current teacher in the term of the current term row.
    bool stundenNeuBerechnen();
    // Hour sums of every teacher with abbreviation and name for the current term; the number
    // of teachers done, -1 without the right or when a row being edited could not be saved.
    int alleStundenBerechnen(const std::function<void(int schritt, int anzahl)> &fortschritt = {});
    // The term row's home school becomes the own school.
    bool eigeneSchuleSetzen();
    // Asks, then deletes the current teacher's photo.
    bool fotoLoeschen();
    // The photo query's text as an image; false when there is none or it does not decode.
    bool fotoHolen(QImage &bild) const;
    static bool fotoDekodieren(const QString &base64, QImage &bild);

    // Statistics-error filter: the teacher list shows only teachers with open errors.
    TFehlerFilterErgebnis fehlerFilterSetzen(TDM_SDB *sdb, const QString &schulNr,
                                             const QString &ignorierDatei = QString());
    // Ends the filter; the teacher query gets its former SQL back.
    void fehlerFilterAufheben();
    bool fehlerFilterAktiv() const { return !FSQL.isEmpty(); }
    QString FSQL;
    // The file of ignored error codes; the group folder's when empty.
    QString Ignorierdatei;

    // The contact links; empty when nothing fit remains.
    static QUrl mailUrl(const QString &adresse);
    static QUrl telefonUrl(const QString &vorwahl, const QString &nummer);

private:
    bool recht(int r) const;
    void abschnitteOeffnen(qint64 sjaId);
    // Posts the term and hour rows being edited; false (with the reason shown) when one is refused.
    bool stundenZeilenSpeichern();

    TLehrer *m_liste;
    QPointer<TDML> m_dml;
    QStringList m_ignorierteCodes;
};
