#pragma once

// The Abitur subject rows of the current student (SchuelerAbiFaecher): one row per subject with the
// points of each half-year, the course marks, the written/oral kind, the Abitur subject number and
// the exam columns. The object rebuilds the rows from the student's upper-school grades, labels the
// half-year columns for the student's regulation, and fills the result columns (admission values,
// intermediate result, oral exams, final result) from the server's rule texts.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "students/schuelerabhaengigedaten.h"

namespace db {
class Connection;
class ReadBracket;
class Statement;
struct ResultSet;
} // namespace db

// What a group run of rebuilds keeps from one student to the next: its statements prepared and
// the grade-level catalogue read once. Kept only between begin and end of the run; let go at its
// end, when the connection closes and with the object. Outside a run nothing is kept.
class TAbiGruppenlauf
{
public:
    TAbiGruppenlauf() = default;
    ~TAbiGruppenlauf();
    TAbiGruppenlauf(const TAbiGruppenlauf &) = delete;
    TAbiGruppenlauf &operator=(const TAbiGruppenlauf &) = delete;

    void beginnen();
    void beenden();
    bool aktiv() const { return m_aktiv; }
    // Runs the kept statement; false outside a run or when it failed (the caller then runs the
    // statement the ordinary way, which reports the error).
    bool ausfuehren(db::Connection &c, const QString &sql, const QVariantList &werte);
    bool lesen(db::Connection &c, const QString &sql, const QVariantList &werte, db::ResultSet &rs);
    // The kept statement, prepared on first use; nullptr outside a run or when it cannot be prepared.
    db::Statement *anweisung(db::Connection &c, const QString &sql);

    // The grade-level catalogue rows of this run (read by the first rebuild).
    QList<QVariantList> jahrgaenge;
    bool jahrgaengeGelesen = false;

private:
    void freigeben();

    bool m_aktiv = false;
    db::Connection *m_c = nullptr;
    int m_hook = 0;
    std::unordered_map<QString, std::unique_ptr<db::Statement>> m_anweisungen;
};

// One upper-school subject met during the rebuild.
struct TSIIFach
{
    qint64 Fach_ID = 0;
    QString FachKrz;
};

// One subject of the rebuild's working table. Half-years by index: 0 "11_1", 1 "11_2", 2 "12_1",
// 3 "12_2", 4 "13_1", 5 "13_2"; H and W exist for the last four only (index 2 to 5).
struct TAbiArbeitsZeile
{
    int LfdNr = 0;
    qint64 Fach_ID = 0;
    QString P[6], S[6];
    QVariant H[6], W[6];
    int FSortierung = 0;
    QString FachKrz, StatistikKrz, KursartAllg, AbiFach;
    QVariant Kurs_ID, Fachlehrer_ID;
    QString Unterrichtssprache, IstSprache;
    int Del = 0;
};

// What the subject rows need of their Abitur object; the Abitur object fills it when it wires
// itself to the subject object. Unset members fall back to the student object.
struct TAbiFaecherAbitur
{
    // The regulation key in use.
    std::function<QString()> pruefOrdnung;
    // Whether warnings are shown (the Abitur object's fShowMsg).
    std::function<bool()> meldungenZeigen;
    // Reloads the Abitur row after the subject rows were rebuilt for a student without rows.
    std::function<void(qint64 schuelerID)> abiturNeuLesen;
};

class TSchuelerAbiFaecher : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerAbiFaecher(db::Query *query);
    ~TSchuelerAbiFaecher() override;

    // --- rows
    // Loads the rows of the student; builds the Abitur grade levels first, rebuilds the rows when
    // the student has none and sets the column captions.
    void Lese_Daten(qint64 s_id) override;
    // Rebuilds the rows from the student's upper-school grades; nothing when the key is empty.
    // False when nothing was rebuilt (key empty, too few grade levels, a read failed).
    bool Aktualisiere_Daten(qint64 s_id, const QString &PrfOrdnung);
    // Deletes the current row and closes the rows (the window asks first).
    void Loeschen() override;
    bool AlleZeilenLoeschen(qint64 schuelerID);

    // --- Abitur grade levels and captions
    // Fills slAbiJG from the grade-level catalogue; false (with the message) when there are too few.
    // A bracket the catalogue was read in ends before the message.
    bool AbiJahrgaengeErmitteln(qint64 schuelerID, db::ReadBracket *lesen = nullptr);
    // The captions of P12_1 ... P13_2 for the regulation and the Abitur grade levels (field name ->
    // caption); SpaltenTitelSetzen applies them to the query's fields.
    QHash<QString, QString> SpaltenTitel() const;
    void SpaltenTitelSetzen();

    // --- working table of the rebuild
    void DoppelteFaecherZusammenfassen();
    void WBJahrgang11Ergaenzen();
    // The working table (filled and emptied by the rebuild; the two steps above work on it).
    std::vector<TAbiArbeitsZeile> mdAF;

    // --- sums, marks and access
    void PunktSummeFuerFachBerechnen(qint64 id, int &punktsumme, double &Durchschnitt);
    bool PunktSummeFuerFachSpeichern(qint64 id, int punktsumme, double Durchschnitt);
    void ZugriffSetzen(bool fAutoReadOnly, bool fPrfReadOnly);
    void InZeugnisZeigen(const QString &pn, bool fShow);

    // --- results
    bool ZulassungswerteBerechnen(qint64 s_id, const QString &PrfOrdnung);
    void DefiziteZaehlen();
    bool PruefungsergebnisseVollstaendig();
    bool HatBesondereLernleistung(qint64 schuelerID);
    bool ZwischenstandFaecherBerechnen(qint64 s_id, const QString &PrfOrdnung);
    void MuendlichePruefungenFestlegen(double gesamt);
    void BestehenspruefungenSetzen();
    void MdlPruefungenAuswirkungenTesten(bool nur_MAP);
    bool EndstandBerechnen(qint64 s_id, const QString &PrfOrdnung);

    // The message of the last rule that failed or yielded no number (empty: none); the stage that
    // met it ended with false and showed it.
    const QString &RegelFehler() const { return m_regelFehler; }

    // --- fields
    bool fAutoCheck = false;
    int fAnzRelGrdKurse = 0;
    QString fPrfOrdnung;
    QStringList slAbiJG; // "ID;SekStufe;Spaltentitel" per Abitur grade level
    std::vector<TSIIFach> fSIIFaecher;
    bool fGruppenProzess = false;
    qint64 fActID = -1;
    quint8 fAnzZulLK = 0, fAnzZulGK = 0, fAnzDefLK = 0, fAnzDefGK = 0;
    bool fBLL = false;
    // Deficits counted by the last rebuild (written to SchuelerAbitur as Defizite_I, LK_Defizite_I).
    int fDefizite = 0, fLKDefizite = 0;

    TAbiFaecherAbitur Abitur;
    TAbiGruppenlauf Gruppenlauf;

private:
    db::Connection *verbindung() const;
    // The rows of the loaded student, read afresh.
    QList<QVariantMap> zeilenLesen() const;
    // Closes and reopens the rows, staying on the row with the ID (0: the first).
    void zeilenNeuOeffnen(qint64 aufID = 0);
    // The regulation key from the Abitur object, else from the student's current section.
    QString pruefOrdnungErmitteln(qint64 schuelerID) const;
    bool meldungenErlaubt() const;
    // The rule text of the first row of the regulation with the family (empty: any), the group
    // (empty: any) and the key; false when there is none.
    bool regelSuchen(const QString &bedingung, const QString &abiFach, const QString &krz,
                     QString &text) const;
    // Evaluates the rule text with the arguments; false (message shown, RegelFehler set) when the
    // rule fails or yields no number.
    bool regelRechnen(const QString &text, const QString &krz, const std::vector<double> &argumente,
                      double &wert);
    bool regelnHolen();
    // Errors met inside a stage's transaction wait until it has ended.
    void fehlerMelden(const QString &text);
    void offeneMeldungenZeigen();
    bool ausfuehren(const QString &sql, const QVariantList &werte);
    bool zulassungIntern(qint64 s_id, const QString &PrfOrdnung);
    bool zwischenstandIntern(qint64 s_id, const QString &PrfOrdnung);
    bool muendlicheIntern(double gesamt);
    bool bestehenIntern();
    bool endstandIntern(qint64 s_id, const QString &PrfOrdnung);
    bool auswirkungenIntern(bool nur_MAP, bool &frage, qint64 &frageID);

    // What the Abitur grade levels are picked from, and the last picks (students of both
    // examination regulations alternate in a list).
    struct TJahrgangsWahl
    {
        QList<QVariantList> zeilen; // the grade-level catalogue
        QStringList gewaehlt;
        bool g9 = false, nachSekStufe = false, bk = false;
        QString gliederung;
        bool operator==(const TJahrgangsWahl &) const = default;
    };
    void jahrgaengeWaehlen(const TJahrgangsWahl &wahl);
    QList<std::pair<TJahrgangsWahl, QStringList>> m_jahrgangsWahlen;
    // The field titles as last made (field name, title) and what they were made from.
    QList<std::pair<QString, QString>> m_spaltenTitel;
    std::optional<std::tuple<QStringList, bool, int>> m_spaltenTitelGrund;
    static constexpr qsizetype kJahrgangsWahlen = 4;

    bool m_autoReadOnly = true, m_prfReadOnly = true;
    QString m_regelFehler;
    QStringList m_offeneMeldungen;
};
