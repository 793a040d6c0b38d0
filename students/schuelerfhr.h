#pragma once

// The school part of the technical-college qualification of the current student: the one
// SchuelerFHR row (relevant half-years, totals, decision, points and grade) and the subject rows
// of SchuelerFHRFaecher (points, course kind, projection flag and mark per half-year). The subject
// rows are rebuilt from the upper-school grades; the result comes from the server's FHR rule texts.
//
// Every operation that writes is one transaction. A failure (also a rule that yields no number)
// leaves nothing written and no row in edit: the rows are read again.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/connection.h"
#include "students/schuelerabhaengigedaten.h"

class TSchuelerFHRFaecher;

// One subject row as the result computation counts it: mark, points and course kind per half-year,
// by mark-column number 1..8 (TSchuelerFHR::RelevanzSpalte).
struct TFHRFachStand
{
    qint64 ID = 0;
    bool projektfach = false; // a subject with the statistics key "PX"
    std::array<QString, 8> R, P, K;
};

// A section of the student as one read of all his sections gives it.
struct TFHRAbschnitt
{
    qint64 ID = 0;
    qint64 abschnittID = 0; // Schuljahresabschnitts_ID
    QVariant wechselNr, pruefOrdnung, gliederung, semesterWertung, wiederholung;
    QVariant dsNote, abschluss, abschlussArt;
    bool mitTermin = false; // the term exists: jahr and abschnitt hold its year and number
    QVariant jahr, abschnitt;
    QVariant sekStufe;
    bool inStufen = false; // a grade level of the qualification phase, as the database compares
};

// What the student's rows held when they were read: writes that would store the same are left out.
struct TFHRGespeichert
{
    QVariant durchschnitt, durchschnittText; // Schueler.DurchschnittsnoteFHR, DSN_FHR_Text
    std::vector<TFHRAbschnitt> abschnitte;
    // The FHR qualification key of the regulation option, when the caller looked it up (empty:
    // no option).
    std::optional<QString> abschlussKrz;
};

// What the average and the qualification need of the student: his current term, grade level and
// the main section's regulation.
struct TFHRSchuelerdaten
{
    qint64 abschnittID = 0;
    qint64 jahrgangID = 0;
    QString asdJahrgang;
    QString pruefOrdnung;
    std::optional<TFHRGespeichert> gespeichert;
};

// A stored value and the one to store hold the same: writing it would change nothing (integers by
// value, texts exactly; any other pair counts as different).
bool FHRWertGleich(const QVariant &gespeichert, const QVariant &neu);

// The marks and general course kind a rebuild gives a subject row.
struct TFHRAufbauZeile
{
    std::array<QVariant, 8> R; // by mark-column number - 1
    QVariant KursartAllg;
};

// The result columns of the FHR row for one set of marked courses, and the average it gives.
struct TFHRErgebnis
{
    int AnzRelGK = 0, AnzRelLK = 0, AnzRelOK = 0, AnzDefGK = 0, AnzDefLK = 0, AnzDefOK = 0;
    int SummeGK = 0, SummeLK = 0, SummenOK = 0;
    bool erreicht = false;
    QVariant Note, GesamtPunktzahl; // NULL when not reached
    double durchschnitt = 0;        // 0 when not reached
    // Column and value, for the row's UPDATE.
    std::vector<std::pair<QString, QVariant>> Spalten() const;
};

class TSchuelerFHR : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerFHR(db::Query *query);
    ~TSchuelerFHR() override;

    // Opens the student's row; a student without one gets it, filled from his sections. Then the
    // subject rows.
    void Lese_Daten(qint64 id) override;

    // Rebuild for a regulation (nothing when the key is empty); with alle also the subject rows.
    bool DatenAktualisieren(qint64 s_id, const QString &prfOrdnung, bool alle);
    // The result computation; nothing when the key is empty. False when it stopped (message shown).
    bool ErgebnisBerechnen(qint64 s_id, const QString &prfOrdnung);
    // The same computation on rows held in memory: nothing is read or written. The rows get the
    // marks the count changes ("D" to "+", the "D" of the best course where the regulation has one).
    // nullopt when it stopped (message shown).
    std::optional<TFHRErgebnis> ErgebnisRechnen(qint64 s_id, const QString &prfOrdnung,
                                                std::vector<TFHRFachStand> &zeilen);
    // The average grade of a result computed so, into the student and his current section.
    bool DurchschnittSpeichern(qint64 s_id, const TFHRSchuelerdaten &s, double x);
    // Enters the FHR as the student's qualification (with fAutoAbschluss); false when a statement
    // failed (inside a caller's transaction the caller rolls back).
    bool AbschlussEintragen(qint64 s_id, const TFHRSchuelerdaten &s);
    // The student's data from the database.
    TFHRSchuelerdaten SchuelerdatenLesen(qint64 s_id) const;
    // The student with every section (ordered by year, term number and ID), in one statement.
    static bool AbschnitteLesen(db::Connection &c, qint64 s_id, QVariantList &schueler,
                                std::vector<TFHRAbschnitt> &abschnitte);
    // What the rebuild clears and enters into the FHR row (lower-case column names), applied to the
    // row in memory as DatenAktualisieren stores it. False when the row cannot be handled in memory
    // (the student is locked or a user's edit is pending): then DatenAktualisieren is the way.
    bool NeuEintragenImSpeicher(const std::vector<TFHRAbschnitt> &abschnitte, QHash<QString, QVariant> &zeile);
    // The FHR row's columns a run writes: half-years (year, weighting, number) and results.
    static const QStringList &ZeilenSpalten();
    // 'T' also clears the half-years, 'A' makes them positive again, other characters the results only.
    bool DatenZuruecksetzen(QChar modus);
    // Year, weighting and section number of each upper-school section into the half-year columns.
    bool HalbjahreEintragen();

    // --- relevance (which two half-years count); fP1/fP2 are points columns ("PSII_2_1" ...)
    bool RelevanzSetzen(const QString &fP1, const QString &fP2);
    bool RelevanzZurueck();
    bool RelevanzGesetzt() const;
    bool FaecherMarkierungenEntfernen();
    // Subject rows and FHR row of the student.
    bool AlleZeilenLoeschen(qint64 schuelerID);

    // Writes the average grade into the student (and the current section); the text written.
    QString DurchschnittSchreiben(double x);

    // The mark column of a half-year by number 1..8 ("RSII_2_1", "RSII_2_1_W", ...); else `vorher`.
    static QString RelevanzSpalte(int n, const QString &vorher = {});
    // The average grade as text with a decimal comma whatever the process locale ("2,3", "1,0").
    static QString DurchschnittText(double x);

    bool fShowMsg = true;
    bool fAutoAbschluss = true;
    // While set (by a run over students), ErgebnisRechnen keeps the rule texts it found there.
    QHash<QString, QStringList> *fRegelTexte = nullptr;
    QString fPrfOrdnung;
    TSchuelerFHRFaecher *fFHRFaecher = nullptr;

private:
    // ordnungGesetzt: fPrfOrdnung is the caller's, not looked up.
    bool lesen(qint64 id, bool mitFaechern = true, bool ordnungGesetzt = false);
    bool zuruecksetzen(QChar modus);
    bool halbjahreEintragen();
    // Results and half-years cleared and the half-years entered anew, in one statement.
    bool neuEintragen(qint64 s_id);
    bool ergebnis(qint64 s_id);
    std::optional<TFHRErgebnis> rechnen(qint64 s_id, std::vector<TFHRFachStand> &zeilen);
    bool durchschnittSchreiben(qint64 id, const TFHRSchuelerdaten &s, double x, QString *text);
    friend class TSchuelerFHRFaecher;
};

class TSchuelerFHRFaecher : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerFHRFaecher(db::Query *query);
    ~TSchuelerFHRFaecher() override;

    // Locked students' rows cannot be changed (except while a student is deleted).
    void VorBearbeitung() override;
    void DoBeforeDelete() override;
    // Reopens for another student; a student without rows gets them rebuilt.
    void Lese_Daten(qint64 id) override;

    // Rebuilds the subject rows from the upper-school grades (nothing when the key is empty).
    bool Aktualisiere_Daten(qint64 s_id, const QString &prfOrdnung);
    // The rebuild for a run, on the student's stored rows as read (in the data set's order): when
    // it would store the same subjects with the same values apart from the marks and the general
    // course kind, nothing is written and `aufbau` gets those per stored row; otherwise the rows are
    // rebuilt (`neuAufgebaut`) and the data set shows them.
    bool NeuAufbauenWennGeaendert(qint64 s_id, const QString &prfOrdnung, const db::ResultSet &gespeichert,
                                  std::vector<TFHRAufbauZeile> &aufbau, bool &neuAufgebaut);
    // Deletes the current row.
    void Loeschen() override;
    bool AlleZeilenLoeschen(qint64 schuelerID);

    bool RelevanzSetzen(const QString &fP1, const QString &fP2);
    // The user toggled a points cell (fP a points column) of the current row.
    bool RelevanzAktivieren(const QString &fP, const QString &vorgabe = {});
    // pn one of the shown columns "CPSII_2_1" ...: on the certificate ("-") or not ("/").
    bool InZeugnisZeigen(const QString &pn, bool fShow);
    // Counts the marked courses into the sums below.
    bool ErgebnisBerechnen(qint64 s_id, const QString &prford);
    bool RelevanzLoeschen();
    QString RelevanzSpalte(int n) const { return TSchuelerFHR::RelevanzSpalte(n); }

    QString fPrfOrdnung;
    int fSumGK = 0, fSumLK = 0, fAnzGK = 0, fAnzLK = 0, fDefLK = 0, fDefGK = 0;
    // Doubled points of the project course for the basic-course sum; 0 or -1 when none.
    int FPX_Zusatz = 0;

private:
    TSchuelerFHR *fhr() const;
    bool lesen(qint64 id);
    bool neuAufbauen(qint64 s_id, int &neu, const db::ResultSet *noten = nullptr);
    bool notenLesen(qint64 s_id, db::ResultSet &noten);
    bool zustandVorNeuenZeilen(int neu);
    bool relevanzSetzen(const QString &fP1, const QString &fP2);
    bool zaehlen(qint64 s_id);
    bool markierungenSetzen();
    friend class TSchuelerFHR;
};
