#pragma once

// The group-action engine: the students the next action works on (all of the student list, the
// marked ones, or one), the marks and the temporary list, the rights test per student, what the
// student list holds as a whole, and the start of any of the 60 kinds through one kind table
// (nothing, a registered operation, a modal dialog or an embedded dialog). One engine exists
// from sign-in to the end of the program.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppeneigenschaften.h"
#include "groups/gruppenlauf.h"
#include "groups/laufwartefenster.h"
#include "students/markierteschueler.h"

class QWidget;
class QProgressBar;

namespace db {
class Connection;
class Query;
} // namespace db

namespace groups {

// What a kind does when it is started.
enum class TArtWirkung {
    Nichts,
    Gruppenfenster, // creates the group window
    Operation,      // a registered operation over the selection
    Modal,          // a registered dialog, shown modally and freed
    Eingebettet,    // a registered dialog whose panel goes into the group window
    Hauptdialog,    // a dialog of the main window's registry, by name
};

// Questions and choosers that come before a kind's operation.
// What runs before an operation; Optionen asks the options dialog named in the row's `dialog`.
enum class TArtVorlauf { Keiner, LoeschFrage, AbschnittUndFrage, Optionen };

struct TArtZeile
{
    TGruppenAktionsArt art;
    TArtWirkung wirkung;
    const char *dialog = nullptr; // dialog class (embedded, modal, main window's registry)
    const char *panel = nullptr;  // embedded: the panel taken ("layMain" unless said)
    TArtVorlauf vorlauf = TArtVorlauf::Keiner;
};

// The kind table, indexed by ordinal.
const std::array<TArtZeile, GruppenAktionsArtAnzahl> &ArtTabelle();
const TArtZeile &ArtZeile(TGruppenAktionsArt art);
// The dialogs freed by FreeObjects, in this order.
const QStringList &FreigabeReihenfolge();

// The query text of the student list and its bound values.
struct TListenAbfrage
{
    db::Connection *connection = nullptr;
    QString sql;
    QVariantMap werte;
};
// The selection query's SQL: the select list up to the first "Schueler.*" becomes the engine's
// column list. Empty when the text has no "Schueler.*".
QString AuswahlAbfrageText(const QString &listenText);

// One row of the selection query.
struct TAuswahlZeile
{
    qint64 ID = 0;
    QString Name, Vorname, Geloescht, Status;
    int Schuljahresabschnitts_ID = 0;
    int Jahrgang_ID = 0;
    QString ASDSchulgliederung, PruefOrdnung;
    int Fachklasse_ID = 0;
    bool fachklasseGesetzt = false;
    bool jahrgangGesetzt = false;
    int Klassen_ID = 0;
    QString Klasse;
};

class TGruppenAktion
{
public:
    TGruppenAktion();
    ~TGruppenAktion();
    TGruppenAktion(const TGruppenAktion &) = delete;
    TGruppenAktion &operator=(const TGruppenAktion &) = delete;

    // --- the selection
    void ListeFuellen();
    void ListeLeeren() { fSchuelerListe.clear(); }
    const QList<qint64> &SchuelerListe() const { return fSchuelerListe; }
    TMarkierteSchueler &SchuelerListeMarkiert() { return m_markiert; }
    TMarkierteSchueler &TempSchuelerListe() { return m_temp; }
    db::Query *Datenquelle() const { return FQrySuS_IDs.get(); }
    const QList<TAuswahlZeile> &AuswahlZeilen() const { return m_zeilen; }
    std::optional<TAuswahlZeile> Zeile(qint64 schuelerId) const;

    TAuswahlArt AuswahlArt = TAuswahlArt::aaAlle;
    TAktionsKlasse AktionsKlasse = TAktionsKlasse::akUnbekannt;
    qint64 Schueler_ID = 0;
    int Schuljahresabschnitts_ID = 0;
    QStringList DatenListe;
    bool UeberSchreiben = false;
    bool Loeschen = false;
    QString AuswahlTitel;
    bool KursFortschreibungsartIgnorieren = false;
    QStringList slMsg;
    QStringList FSpezialPlatzhalter;
    QStringList FSpezialPlatzhalterFelder;
    QPointer<QProgressBar> Progress;

    // --- marks and the temporary list
    void AddMarkiert(qint64 s_id);
    void DelMarkiert(qint64 s_id);
    void MarkierungenEntfernen(const QString &liste);
    void MarkierungenAktualisieren();
    void AddToTempList(qint64 s_id);
    void DelFromTempList(qint64 s_id);

    // --- rights per student (the selection query must be filled)
    bool StammdatenAendernErlaubt(qint64 schueler_id, int klassen_id = -1) const;
    bool LeistungsdatenAendernErlaubt(qint64 schueler_id, int klassen_id = -1) const;
    QString ErlaubteSchueler() const;
    QString ErlaubteSchuelerLD() const;
    QList<qint64> ErlaubteSchuelerIDs() const;
    QList<qint64> ErlaubteSchuelerLDIDs() const;

    // --- the student list as a whole
    void PrepareProcesses();
    const TGruppenEigenschaften &Eigenschaften() const { return m_eigenschaften; }
    const QStringList &SekStufen() const { return m_eigenschaften.SekStufen; }
    const QStringList &SekStufenFehlstd() const { return m_eigenschaften.SekStufenFehlstd; }
    const QStringList &Jahrgang_IDs() const { return m_eigenschaften.Jahrgang_IDs; }
    const QStringList &Fachklassen_IDs() const { return m_eigenschaften.Fachklassen_IDs; }
    const QStringList &Gliederungen() const { return m_eigenschaften.Gliederungen; }
    const QStringList &ASDJahrgaenge() const { return m_eigenschaften.ASDJahrgaenge; }
    const QStringList &Stati() const { return m_eigenschaften.Stati; }
    const QStringList &DelStati() const { return m_eigenschaften.DelStati; }
    bool IstASDJahrgang(const QString &asdjg) const;
    bool IstKAoAJahrgang() const;
    bool IstSekStufe(const QString &sek) const;
    bool IstGliederung(const QString &sgl) const;
    bool IstZP10Jahrgang() const;
    bool IstFHRJahrgang() const;
    bool IstAbiJahrgang() const;
    bool IstBKAbschluss() const;
    bool MitLoeschmarkierung() const;

    // --- starting kinds
    bool AuSFuehren(TGruppenAktionsArt fAktArt);
    void AktionAuSFuehren();
    void FreeObjects(TGruppenAktionsArt action_type);
    void FreeForm(const QString &klasse);
    void Done();
    bool DialogAnzeigen(TGruppenAktionsArt art);
    void DialogEinbetten(QWidget *panel);
    TGruppenAktionsArt CurrentAction() const { return FCurrentAktArt; }
    TGruppenAktionsArt PreviousAction() const { return FPreviousAktArt; }
    QWidget *ActiveLayout() const { return FActiveLayout; }
    QWidget *ActiveForm() const { return FActiveForm; }
    // The live dialog of that class, or nullptr.
    QWidget *Dialog(const QString &klasse) const;
    // Whether the kind can do anything here (its operation or dialog is registered).
    static bool ArtVerfuegbar(TGruppenAktionsArt art);

    // Runs the kind's registered operation over the selection as last built; the result stays
    // in LetztesErgebnis(). Refused (empty result, false) while another run is in progress.
    // An option WartefensterOption shows the wait window with that text while the run works.
    bool OperationAusfuehren(TGruppenAktionsArt art, const QVariantMap &optionen = {}, int abschnittId = 0);
    const TLaufErgebnis &LetztesErgebnis() const { return m_ergebnis; }
    const QStringList &LetzteMeldungen() const { return m_meldungen; }

    void KursSchuelerLoeschenMitLeistungsIDs(const QString &leistungs_ids);
    void KursSchuelerLoeschenMitSchuelerID(qint64 schueler_id, int sja_id);

    // The group window, once created.
    QWidget *Gruppenfenster() const { return m_fenster; }

    // --- seams (the defaults read the program's objects)
    std::function<TListenAbfrage()> listenQuelle;
    std::function<TSchulRahmen()> schulRahmen;
    std::function<TBenutzerRechte()> benutzerRechte;
    // Yes/No question: true for Yes.
    std::function<bool(const QString &text)> frage;
    // Information box (Done: "Fertig").
    std::function<void(const QString &text)> information;
    // The closing message list of an operation.
    std::function<void(const QString &caption, const QStringList &zeilen)> meldungenZeigen;
    // The term chooser: the chosen term, 0 when cancelled.
    std::function<int()> abschnittWaehlen;
    // The grade level's stage and ASD grade level by ID (not found: nothing).
    std::function<std::optional<std::pair<QString, QString>>(int jahrgangId)> jahrgangInfo;
    // Whether the school option locks the Abitur actions.
    std::function<bool()> abiGesperrt;

    TSchulRahmen Rahmen() const;
    TBenutzerRechte Rechte() const;
    db::Connection *Verbindung() const;

private:
    bool oeffneAuswahl();
    void aktiveFormSchliessen();
    bool vorlauf(const TArtZeile &zeile, QVariantMap &optionen, int &abschnitt);
    // The run's lines in the message list, under the run's own caption when it names one.
    void ergebnisZeigen(TGruppenAktionsArt art, const QString &titel = {});
    // After the hard delete: the students the run removed lose their marks.
    void geloeschteEntmarkieren(const QList<qint64> &auswahl);
    QString schuelerName(qint64 id) const;

    QList<qint64> fSchuelerListe;
    TMarkierteSchueler m_markiert;
    TMarkierteSchueler m_temp;
    std::unique_ptr<db::Query> FQrySuS_IDs;
    QList<TAuswahlZeile> m_zeilen;
    QHash<qint64, int> m_zeilenIndex;
    TGruppenEigenschaften m_eigenschaften;
    TGruppenAktionsArt FCurrentAktArt = TGruppenAktionsArt::gaNone;
    TGruppenAktionsArt FPreviousAktArt = TGruppenAktionsArt::gaNone;
    QPointer<QWidget> FActiveLayout;
    QPointer<QWidget> FActiveForm;
    QPointer<QWidget> m_fenster;
    std::map<QString, std::unique_ptr<QWidget>> m_dialoge; // by class
    QHash<QString, QPointer<QWidget>> m_panels;            // their embedded panels
    TLaufErgebnis m_ergebnis;
    QStringList m_meldungen;
};

// The one engine of the program (nullptr before sign-in and after the end).
extern TGruppenAktion *GruppenAktion;
void GruppenAktionErzeugen();
void GruppenAktionFreigeben();

} // namespace groups
