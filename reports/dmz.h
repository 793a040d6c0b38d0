#pragma once

// The additional report data module: what one parameterised query cannot deliver. Partial grades
// of chosen subjects and kinds for all students of a report, the support measures chosen for
// printing, the tick-box competences of a term, a student's yearly overview with up to four
// sections side by side, and the teachers who have a photo. Its statements are the store's
// entries of module "dmZ" (shared with the report data module); it only reads.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "reports/zusatzreportdaten.h"

class TdmReports;

namespace db {
class Connection;
class DataSource;
class MemTable;
class Query;
} // namespace db

namespace reports {

// What a choice dialog of the module is given: the report's term and its students' ID statement
// with the values of its "?".
struct TZusatzAuswahlFrage
{
    int SJA_ID = 0;
    QString SchuelerIDSQLText;
    QVariantList SchuelerIDWerte;
    db::Connection *Verbindung = nullptr; // the report connection the dialog reads on
};

// A choice dialog: true when confirmed; fills one text per list it chooses (subjects and kinds as
// comma-separated IDs; support measures as quoted, comma-separated GUIDs).
using TZusatzAuswahl = std::function<bool(const TZusatzAuswahlFrage &frage, QStringList &listen)>;

inline const QString AuswahlTeilleistungen = QStringLiteral("Fächer und Teilleistungsarten auswählen");
inline const QString AuswahlFoerdermassnahmen = QStringLiteral("Fördermaßnahme für Druckausgabe wählen");

// The dialogs register under their caption; an empty function removes one. While none is
// registered, the step that needs it ends with "Die Auswahl … ist nicht verfügbar".
void ZusatzAuswahlAnmelden(const QString &caption, TZusatzAuswahl dialog);
bool ZusatzAuswahlVorhanden(const QString &caption);

// A tick-box phrase "Kategorie: Text" split: the part before the first ":" (when not empty) is
// the sub-category, the text runs to the second ":" and is trimmed; a phrase without ":" keeps
// the sub-category of the row before, one that starts with ":" keeps its text and has none.
struct TAnkreuzText
{
    QString text;
    QString unterKategorie;
};
TAnkreuzText AnkreuzTextTeilen(const QString &floskel, const QString &vorherigeKategorie);

} // namespace reports

class TdmZ : public QObject, public reports::TZusatzReportdaten
{
    Q_OBJECT
public:
    // Binds itself to the report data module (its additional data and tick-box step) until freed.
    explicit TdmZ(TdmReports *dm, QObject *parent = nullptr);
    ~TdmZ() override;

    db::Connection *Connection() const { return FConnection; }
    // Each query is closed when open, gets the connection and opens again when it was open.
    void SetConnection(db::Connection *connection);
    // The class of a person-group member through qryKlasseZuSchueler ('S', a student ID) or
    // qryKlasseZuErzieher ('E', a guardian record ID); empty for others and unknown IDs.
    QString PersonKlasse(QChar art, int personId);

    db::Query *QueryByName(const QString &name) const;
    db::MemTable *MemTableByName(const QString &name) const;
    db::DataSource *DatenquelleNachName(const QString &name) const override;
    db::Query *FqryFW() const { return m_fw.get(); }

    // A: false stops the report run (cancelled, nothing chosen, refused list: see LetzteMeldung).
    bool TeileistungsDatenquellenErzeugen();
    // B: the partial grades of the current row of mtTL_SF.
    void TL_SF_Wechsel();
    // C: as A, for the support measures.
    bool FoerderEmpFehlungenAuswaehlen();
    // D: -1 working and social behaviour, -2 other, else the subject.
    void AnkreuzFloskelnHolen(int fachId) override;
    // E and F.
    void SchuelerJahresuebersichtHolen(int schuelerId, int jahr, const QString &sjaIds) override;
    void SchuelerJahresuebersichtWechsel();
    void LehrerMitFotosErmitTeln() override;
    bool LehrerHatFoto(int lehrerId) override;

    bool IstRegistriert(const QString &datenmenge) const override;
    void LernabschnittSetzen(int laId) override;
    void AnkreuzEinstellungenOeffnen() override;
    bool HauptpipelineVorbereiten(const QString &hauptpipeline, QString *meldung) override;

    // The message of the last step that failed (empty for a cancelled choice).
    QString LetzteMeldung() const { return m_meldung; }

    QStringList slLehrerMitFotos;
    QStringList FSchueler_TLArt_IDs;

private:
    bool melden(const QString &text);
    bool auswahlFragen(const QString &caption, QStringList &listen);
    // Closes the query, gives it the statement and its bound values and opens it; false with the
    // database's message.
    bool abfrageOeffnen(db::Query *q, const QString &sql, const QVariantList &werte);
    bool workQuery(const QString &sql, const QVariantList &werte);
    void schuelerIdAuswahl(QString &sql, QVariantList &werte) const;
    static QString punkte(const QString &note);

    TdmReports *m_dm;
    db::Connection *FConnection = nullptr;
    std::map<QString, std::unique_ptr<db::Query>> m_queries;     // lower-case name
    std::map<QString, std::unique_ptr<db::MemTable>> m_tables;   // lower-case name
    std::map<QString, std::unique_ptr<db::DataSource>> m_sources; // lower-case name
    std::unique_ptr<db::Query> m_fw;
    QString m_meldung;
    QHash<int, QString> m_klassen; // qryAlleKlassen while the support measures are read
};
