#pragma once

// The promotion and qualification engine: loads each student's term and subjects, selects the
// regulation options of the student's regulation from the catalogue module, hands each option
// to the rule set of the school form (TeilPruefOrdAusfuehren), writes promotion mark,
// qualification, leaving kind and the result text, and collects the messages of the run.
// Second run of the engine: the final grades of the central examination of grade level 10.

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "rules/pruefschuelerdaten.h"
#include "rules/pruefwriter.h"

namespace db {
class Connection;
}

namespace rest {
class TDM_REST;
}

namespace rules {

// Progress of a run, per student; a window attaches its progress bar through this.
class TFortschritt
{
public:
    virtual ~TFortschritt() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void weiter() = 0;
    // True once the user cancelled the run: the students not yet begun stay as they are.
    virtual bool abgebrochen() const = 0;
};

// One regulation option chosen for the student.
struct TOption
{
    QString Krz, Name, Art, Bildungsgang, Abgangsart_B;
    int Reihenfolge = 0;
};

class TPruefungsAlgorithmus : public TPruefSchuelerDaten
{
public:
    static const QString Disclaimer;
    static const QString Trennlinie; // 72 "="
    static const QString Caption;    // of the message list

    // The connection is not owned. rest: the catalogue module (the program's DM_REST when null).
    explicit TPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest = nullptr);
    ~TPruefungsAlgorithmus() override;

    // Runs the check for the comma-separated IDs. False when refused because a run is under
    // way (Ergebnis then holds the refusal); otherwise Ergebnis is returned empty.
    bool Ausfuehren(bool Leeren, const QString &SchuelerIDs, QString &Ergebnis, bool VonBKAbschluss = false);
    // Final grades of the central examination; Modus "M", "A" or "U" (anything else only loads).
    bool AusfuehrenZP10(bool Leeren, const QString &SchuelerIDs, QString &Ergebnis, QChar Modus);
    // True when mode "M" would clear oral grades already entered for examinations that the rule
    // set (not the student) chose; the caller asks before running it.
    bool MuendlicheNotenWuerdenGeloescht(const QString &SchuelerIDs);
    bool Laeuft() const { return m_laeuft; }
    // One mode of the final-grade run on the loaded subjects of the current student.
    void ZP10ModusAusfuehren(QChar Modus) { zp10Modus(Modus); }

    // The rule set: called once per selected option.
    virtual void TeilPruefOrdAusfuehren(QString &Ergebnis);

    // --- steps, public for the table tests ----------------------------------------------------
    void SchuelerLaden(bool VonBKAbschluss);
    bool OptionenWaehlen();
    void PruefOrdnungAusfuehren(QString &Ergebnis);
    // The options OptionenWaehlen chose, in the order they run.
    const std::vector<TOption> &GewaehlteOptionen() const { return m_optionen; }

    // --- writing -------------------------------------------------------------------------------
    void VersetzungSchreiben(const QString &Krz);
    void AbschlussSchreiben(int Art, const QString &Entlassart);
    void EntlassartSchreiben(const QString &Entlassart);
    void DurchschnittSchreiben(const QString &Spalte, const QString &TextSpalte, QString &Text, double Wert);
    void DSNoteSchreiben(double Wert);
    bool IstPrognose() const;
    // One changing statement of the current student ("?" placeholders); after the first
    // failure of a student the rest of its statements are skipped and it is rolled back.
    bool Schreiben(const QString &sql, const QVariantList &params);

    // --- messages ------------------------------------------------------------------------------
    void MeldungHinzu(const QString &Text) override;
    void ErgebnisSchreiben();
    void MeldungenSammeln();
    void MeldungenZeigen();
    void MeldungenLeeren();
    const QStringList &Meldungen() const { return slMsgGes; }

    // Shows the messages of a run (caption "Ergebnisse des Prüfungsalgorithmus"). Without a viewer
    // of its own the program's message list is used (the ui installs TFrm_MessageList for it at
    // program start); the command line sets one that prints.
    using MeldungenAnzeige = std::function<void(const QStringList &lines, const QString &caption)>;
    static void setMeldungenAnzeige(MeldungenAnzeige anzeige);
    static const MeldungenAnzeige &meldungenAnzeige();

    // --- properties ----------------------------------------------------------------------------
    TFortschritt *ProgressBar() const { return fProgress; }
    void setProgressBar(TFortschritt *p) { fProgress = p; }
    const QString &BK_Modus() const { return FBK_Modus; }
    void setBK_Modus(const QString &v) { FBK_Modus = v; }
    bool BK_Aktiv() const { return FBK_Aktiv; }
    void setBK_Aktiv(bool v) { FBK_Aktiv = v; }
    int SJA_ID() const { return FSJA_ID; }
    void setSJA_ID(int v) { FSJA_ID = v; }
    int AnzahlAbschnitte() const { return FAnzahlAbschnitte; }
    void setAnzahlAbschnitte(int v) { FAnzahlAbschnitte = v; }
    int DauerUnterrichtseinheit() const { return FDauerUnterrichtseinheit; }
    void setDauerUnterrichtseinheit(int v) { FDauerUnterrichtseinheit = v; }
    const QString &Schulform() const { return m_schulformFabrik; }
    void setSchulform(const QString &v);
    const QString &DBFormat() const { return FDBFormat; }
    const QString &PruefungsOrdnung() const { return fPruefOrdnung; }
    const QString &SchuelerName() const { return fSchuelerName; }
    const QString &Jahrgang() const { return FJahrgang; }
    const QString &PruefungsArt() const { return FPruefungsArt; }
    void setVerbindung(db::Connection *Verbindung);

    // The writer of the changing statements; the engine's own SQL writer when none is set.
    void setWriter(TPruefWriter *writer);
    TPruefWriter &Writer();

protected:
    TFortschritt *fProgress = nullptr;

    // Brackets the statements of one student (Ausfuehren, AusfuehrenZP10).
    void schuelerBeginnen();
    void schuelerBeenden();
    static QStringList idsZerlegen(const QString &SchuelerIDs);
    // Marks a run as going while it lives, so a second start is refused.
    struct TLaufSperre
    {
        bool &flag;
        explicit TLaufSperre(bool &f) : flag(f) { flag = true; }
        ~TLaufSperre() { flag = false; }
    };
    // What every run does before its first student; gives the IDs to run.
    QStringList LaufVorbereiten(bool Leeren, const QString &SchuelerIDs);
    // Steps the progress and reads one ID; an invalid one is listed and gives false.
    bool NaechsteSchuelerID(const QString &text, int *id);
    // The user cancelled before the next student: the run's messages say so.
    bool LaufAbgebrochen();

private:
    void abschlussHierarchieLaden();
    void verbindungLoesen();
    void zp10Modus(QChar Modus);
    void zp10Muendlich();
    void zp10Abschluss();
    void zp10Uebertragen();
    void zwischendurch();

    QString m_schulformFabrik; // the school form the factory set last
    std::unique_ptr<TSqlPruefWriter> m_sqlWriter;
    int m_schliessHaken = -1; // close hook on FConTessil
    TPruefWriter *m_writer = nullptr;
    bool m_schreibfehler = false;
    QString m_schreibfehlerText;
    int m_abschnittSJA = -1;
    std::vector<TOption> m_optionen;
    // Options chosen during a run, by regulation, branch, grade level and kind: the students of a
    // class choose the same.
    struct TOptionenAuswahl
    {
        std::vector<TOption> optionen;
        QList<QVariantList> zeilen;
    };
    QHash<QString, TOptionenAuswahl> m_optionenAuswahl;
    // The key of each vocational class read during a run (its students share it; a run never writes it).
    QHash<int, QString> m_fachklassen;
    qint64 m_datumSekunde = -1;
    QString m_datumText;
    bool m_laeuft = false;
};

// Makes a vocational rule set; the vocational rules register one.
using BKPruefungsAlgorithmusErzeuger =
    std::function<std::unique_ptr<TPruefungsAlgorithmus>(db::Connection *)>;
void BKPruefungsAlgorithmusRegistrieren(BKPruefungsAlgorithmusErzeuger erzeuger);

// A new engine for the school form: the general rule set, or the registered vocational one for
// "BK", "SB" and "WB" (null while none is registered). "V" with number "13" is stored as "GE".
std::unique_ptr<TPruefungsAlgorithmus> PruefungsAlgorithmusNeu(const QString &SchulformKrz,
                                                               const QString &SchulformNr,
                                                               db::Connection *Verbindung,
                                                               rest::TDM_REST *rest = nullptr);

// The program's one engine: made on the first call and kept (its rule set stays); school form,
// term, sections per year, lesson length and connection are applied on every call. Null for a
// vocational school form while no vocational rule set is registered.
TPruefungsAlgorithmus *PruefungsAlgorithmusErzeugen(const QString &SchulformKrz, const QString &SchulformNr,
                                                    int SJA_ID, db::Connection *Verbindung,
                                                    int AnzahlAbschnitte, int DauerUnterrichtseinheit = 45);
TPruefungsAlgorithmus *PruefungsAlgorithmus();
void PruefungsAlgorithmusFreigeben();

} // namespace rules
