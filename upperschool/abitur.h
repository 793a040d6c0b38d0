#pragma once

// The facade of the upper-school examination for one student at a time: loads the student's
// upper-school record into the course-choice checker, runs the check, the course marking, the
// admission, the oral examinations and the final result, and writes the results back into the
// Abitur tables. Each operation runs for one student in one transaction; the marking with the
// admission that follows it as one user action shares one.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "upperschool/abisprachenfolge.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/zeilenupdate.h"

namespace db {
class Connection;
class StatementCache;
} // namespace db

namespace rest {
class TDM_REST;
}

namespace upperschool {

bool IstG8Pruefungsordnung(const QString &po);
bool IstG9Pruefungsordnung(const QString &po);
QString WBGliederungAusPruefungsordnung(const QString &po);
// The columns of SchuelerAbiFaecher the driver reads, as the select list of its subject read.
QString AbiFaecherSpalten();

// One row of SchuelerAbiFaecher as the driver reads it; half-year suffixes 11_1 .. 13_2 at 1 .. 6.
struct TAbiFachZeile
{
    int ID = 0;
    int Fach_ID = 0;
    QString AbiFach;
    QString KursartAllg;
    std::array<QString, 7> P; // points texts
    std::array<QString, 7> S; // written/oral letters
    std::array<QString, 7> R; // counted marks (3 .. 6)
    std::array<int, 7> W{};   // weekly hours (3 .. 6)
    QString R_FA;
    QString P_FA;
    QVariant AbiPruefErgebnis;
    QVariant MdlPruefErgebnis;
};

struct TFachInfo
{
    int ID = 0;
    QString StatistikKrz, FachKrz, Bezeichnung, IstSprache, Unterichtssprache, ZeugnisBez, Aufgabenfeld;
    int Leitfach_ID = 0, Leitfach2_ID = 0;
    int E1_WZE = 0, E2_WZE = 0, Q_WZE = 0;
    QString Fachgruppe; // of the statistics key, from the driver's subject groups
};

class TAbitur
{
public:
    // fachgruppen: statistics key of an admitted subject = its subject group (FslFG).
    TAbitur(db::Connection *connection, const QMap<QString, QString> &fachgruppen);
    ~TAbitur();
    TAbitur(const TAbitur &) = delete;
    TAbitur &operator=(const TAbitur &) = delete;

    // Statistics key = subject group for every admitted subject of the server catalogue.
    static QMap<QString, QString> FachgruppenAusKatalog(rest::TDM_REST &dm);

    void SetzeSchulDaten(const QString &sfrm, double dauer);
    const QString &Schulform() const { return FSchulform; }

    // Loads the student; false (and a message) when the student cannot be read.
    bool setSchueler_ID(int id);
    int Schueler_ID() const { return FS_ID; }
    bool Ist_G8G9() const;
    const QString &PruefOrdnung() const { return FPruefOrdnung; }
    const QString &SchuelerName() const { return FSchuelerName; }
    const QString &Bilingual() const { return FBilingual; }
    // Changes through it count as a change of the student for the checker's next load.
    TAbiSprachenfolge &AbiSprachenfolge()
    {
        ++m_ladeStand;
        return FAbiSprachenfolge;
    }

    TAbiturBelegPruefer &DerAbiPruefer() { return *AbiPruefer; }
    // The checker whose computations the operations use (the course marking brings its own).
    void setPruefer(std::unique_ptr<TAbiturBelegPruefer> pruefer);

    // --- operations
    bool KurseMarkieren();
    void ZulassungPruefen(bool gruppe);
    // The marking and, when it took its marks and weiter (if given) agrees, the admission as one
    // user action (the Abitur page's "Kurse algorithmisch markieren"): the student's Abitur row and
    // subject rows are written and committed once for both. An admission that fails or does not run
    // leaves the marking's result stored exactly as the marking alone stores it. Returns what the
    // marking returns. weiter runs between the two (a check, a message), not an operation of the driver.
    bool KurseMarkierenUndZulassungPruefen(bool gruppe, const std::function<bool()> &weiter = {});
    bool MuendlichePruefungen(bool loeschen);
    bool EndergebnisBerechnen();
    void AktuelleKurszahlErmitTeln(int s_ID);
    // The course-choice check alone, writing nothing (command line).
    bool BelegungPruefen();

    bool BelegungSFehlerIgnorieren() const { return FBelegungSFehlerIgnorieren; }
    void setBelegungSFehlerIgnorieren(bool on) { FBelegungSFehlerIgnorieren = on; }
    bool ZeigeMeldungen() const { return FZeigeMeldungen; }
    void setZeigeMeldungen(bool on) { FZeigeMeldungen = on; }

    // --- group processing: one run at a time
    bool GruppenlaufBeginnen();
    void GruppenlaufBeenden();
    bool GruppenlaufAktiv() const { return m_gruppenlauf; }
    bool Laeuft() const { return m_laeuft; }

    // --- messages
    void MeldungHinzu(const QString &zeile);
    void MeldungsKopfSchreiben();
    void MeldungenZeigen();
    void MeldungenLeeren() { FslMsg.clear(); }
    const QStringList &Meldungen() const { return FslMsg; }

    // Shows the collected lines (ui installs the message-list window).
    using MeldungsAnzeige = std::function<void(const QStringList &zeilen, const QString &titel)>;
    static void setMeldungsAnzeige(MeldungsAnzeige anzeige);
    static const QString kMeldungsTitel;

    // Asks before entered examination results are cleared; none installed: they are kept. The
    // instance's question (command line, tests) comes before the program-wide one (ui).
    using Rueckfrage = std::function<bool(const QString &frage)>;
    void setRueckfrage(Rueckfrage frage) { m_rueckfrage = std::move(frage); }
    static void setStandardRueckfrage(Rueckfrage frage);

    const std::vector<TAbiFachZeile> &AbiFaecher() const { return m_abiFaecher; }

private:
    // behalten: the load is kept for the operation that follows (the admission after the marking).
    bool SchuelerdatenLaden(bool behalten = false);
    bool abiFaecherLesen();
    bool faecherLesen();
    const TFachInfo *fach(int id);
    QString KursartAusAbschnitt(const TAbiFachZeile &z, int n) const;
    // The branch of the current section if the earlier rated sections carry it too, else "-".
    QString BilingualerZweigErmitteln(const QString &aktuellerZweig, int jahr, int abschnitt);
    bool aktuellenAbschnittLesen();
    bool ergebnisseBehalten();
    bool fragen(const QString &frage) const;
    void AbiturdatenZuruecksetzen(bool mitMarken, bool ergebnisseLoeschen);
    void FachZulassungSchreiben();
    void ZwischenstandSchreiben();
    void AbiErgebnisSchreiben();
    void EndergebnisSchreiben();

    // Statement runner of one operation: the first failure stops further writes.
    bool ausfuehren(const QString &sql, const QVariantList &params);
    bool ausfuehren(const TZeilenUpdate::Anweisung &anweisung, const QVariantList &params);
    bool schreibenBeginnen();
    bool beginnen();
    bool beenden(bool schreiben);
    bool aenderungenSchreiben();
    void nichtVerfuegbar();

    QString FSchulform;
    std::unique_ptr<TAbiturBelegPruefer> AbiPruefer;
    QMap<QString, QString> FslFG;
    QMap<int, QString> FslReli;
    db::Connection *FCon = nullptr;
    // The same few statements run for every student: prepared once while the driver lives.
    std::unique_ptr<db::StatementCache> m_anweisungen;
    int FS_ID = 0;
    int m_schuelerAbschnitt = 0;
    QString FReli_Krz;
    QString FBLL_Art = QStringLiteral("K");
    int FBLL_Punkte = 0;
    bool FS2_SekI_Manuell = false;
    QString FSchuelerName;
    QString FPruefOrdnung;
    TAbiSprachenfolge FAbiSprachenfolge;
    QString FBilingual = QStringLiteral("-");
    QStringList FslMsg;
    bool FHeaderDone = false, FNameDone = false;
    bool FBelegungSFehlerIgnorieren = false;
    bool FZeigeMeldungen = true;
    QString FFA_Fach;
    int FFA_Punkte = 0;
    int FSJA_ID = 0;
    double m_dauer = 45;
    // Vocational college: admission refused by the course-choice errors of this student's marking.
    bool FKeineZulassung_BK = false;
    int m_keineZulassungSchueler = 0;

    std::vector<TAbiFachZeile> m_abiFaecher;
    // The rows above are what the database holds: read by setSchueler_ID (which the callers run
    // right before an operation), kept by the operations that change them the same way in
    // memory (marking, admission); any other operation, a rollback or a failed write reads anew.
    bool m_abiFaecherAktuell = false;
    bool m_schreibtAuchZeilen = false;
    QHash<int, TFachInfo> m_faecher;
    bool m_faecherGelesen = false;

    // Every change of what loading the checker reads besides the subject rows (the student, the
    // subject catalogue, the school form, the checker) counts this up. The checker's last load is
    // taken up again while the count and the subject rows (marks aside) are as they were then.
    quint64 m_ladeStand = 0;
    quint64 m_geladenBeiStand = 0;
    // Counts every change of the subject rows in memory but their marks (a read, results cleared):
    // the admission takes up the load while it stands as the load found it.
    quint64 m_zeilenStand = 0;
    quint64 m_geladenBeiZeilen = 0;
    size_t m_geladeneZeilen = 0;
    std::optional<TGeladenerSchueler> m_geladen;
    bool geladenenSchuelerHerstellen();

    bool m_laeuft = false;
    bool m_gruppenlauf = false;
    int m_gruppenAntwort = -1; // -1 not asked in this run, 0 keep, 1 clear
    // the answer of a marking for the admission that follows it in one action, as above
    int m_aktionsAntwort = -1;
    int m_aktionsAntwortFuer = 0;
    Rueckfrage m_rueckfrage;
    // The operation's changes of the student's Abitur row and subject rows, written in one
    // statement each when it ends well; dropped when it does not.
    TZeilenUpdate m_abiturAenderung{QStringLiteral("SchuelerAbitur")};
    TZeilenUpdate m_faecherAenderung{QStringLiteral("SchuelerAbiFaecher")};
    // Their statements, kept by form for the connection.
    std::shared_ptr<TZeilenAnweisungen> m_zeilenAnweisungen;
    bool m_schreibfehler = false;
    bool m_eigeneTransaktion = true;
    // Marking and admission as one action: the marking's changes wait for the admission's write;
    // the copies are what the marking alone stores, written should the admission fail.
    bool m_zulassungFolgt = false;
    bool m_zulassungDerAktion = false;
    bool m_beginnAusstehend = false;
    bool m_geschriebenInOperation = false;
    bool m_markierungAusstehend = false;
    int m_markierungFuer = 0;
    TZeilenUpdate m_markierungAbitur{QStringLiteral("SchuelerAbitur")};
    TZeilenUpdate m_markierungFaecher{QStringLiteral("SchuelerAbiFaecher")};
    struct Meldungsstand
    {
        QStringList zeilen;
        bool kopf = false, name = false;
    } m_meldungenDerMarkierung;
    // Writes the waiting marking in a transaction of its own; true when none waits.
    bool markierungSchreiben();
    QString m_schreibfehlerText;
};

// The one program-wide instance: made by the first AbiturErzeugen, freed by the shut-down.
extern TAbitur *Abitur;
// The first call fixes school form and lesson length; later calls change nothing. The subject
// groups come from the server catalogue (rest::DM_REST) unless given.
TAbitur *AbiturErzeugen(db::Connection *connection, db::Connection *zweite, const QString &schulform,
                        double dauer);
TAbitur *AbiturErzeugen(db::Connection *connection, const QString &schulform, double dauer,
                        const QMap<QString, QString> &fachgruppen);
void AbiturFreigeben();

} // namespace upperschool
