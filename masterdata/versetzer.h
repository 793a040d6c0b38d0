#pragma once

// The promotion engine: moves the school from its current term into the next one. It finds or
// creates the target term and fills it with the school's data, gives every student to be moved a
// learning section there with follow-up class, grade level and carried-over attributes, copies the
// subjects, and finally moves the students and the school. Whether the change crosses into the
// next grade level is fixed when the engine is made.
//
// Every public operation is one transaction of its own, or joins the one that is open; the first
// failure rolls it back (MessageText tells the step, the student and the database's message).

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace db {
class Connection;
}
class TFachKopierer;

enum TSchuelerSuchModus { smOhneLernabschnitt, smNochNichtVersetzt };

class TTessilVersetzer
{
public:
    explicit TTessilVersetzer(db::Connection *connection);
    ~TTessilVersetzer();
    TTessilVersetzer(const TTessilVersetzer &) = delete;
    TTessilVersetzer &operator=(const TTessilVersetzer &) = delete;

    // False when the school row or the grade levels could not be read (MessageText).
    bool Bereit() const { return m_bereit; }

    db::Connection *Connection() const { return m_con; }

    int SJA_ID() const { return m_sjaId; }
    int SchuljahrAktuell() const { return m_jahrAkt; }
    int AbschnittAktuell() const { return m_abschnittAkt; }
    int SchuljahrNeu() const { return m_jahrNeu; }
    int AbschnittNeu() const { return m_abschnittNeu; }
    int SJA_ID_Neu() const { return m_sjaIdNeu; }
    int AnzahlAbschnitte() const { return 2; }
    int AnzJGS_Jahr() const { return m_anzJgsJahr; }
    bool Jahrgangswechsel() const { return m_jahrgangswechsel; }
    // The school-form code with "SB" as "BK", "SG" as "GY" and "SR" as "R".
    const QString &Schulform() const { return m_schulform; }

    bool AutoSpeichern = false; // default: not Jahrgangswechsel
    bool FaecherKopieren = false;
    bool KurseKopieren = false;
    bool KurseNichtUebernehmenBeiZuweisungswechsel = false;
    bool BenutzeKlassenDaten = false; // kept for the wizard

    // Advanced by the batch operations: position and maximum.
    std::function<void(int position, int maximum)> ProgressBar;
    // Shows a failure (the command prints it, a window shows a box); MessageText holds it anyway.
    std::function<void(const QString &message)> Meldung;

    // Comma-separated student IDs restricting every selection; empty: all students. An entry that
    // is not a whole number is refused: false, MessageText, and the selection stays as it was.
    bool setSchuelerAuswahl_IDs(const QString &ids);
    const QString &SchuelerAuswahl_IDs() const { return m_auswahlText; }

    const QStringList &Schueler_IDs() const { return m_schuelerIds; }

    // Loads the student and computes the follow-up values (writes them with AutoSpeichern).
    bool setSchueler_ID(int schuelerId);
    // The proposal as if the student's current section carried this promotion mark (a bulk
    // edit's mark); the stored section stays as it is. Writes nothing, whatever AutoSpeichern says.
    bool VorschlagFuerVermerk(int schuelerId, const QString &vermerk);
    int Schueler_ID() const { return m_schuelerId; }

    QString VersetzungKrz;
    int FolgeKlasse_ID = 0;
    int FolgeJahrgang_ID = 0;
    int FolgeFachklasse_ID = 0;
    QString FolgeJahrgang;
    QString FolgeASDJahrgang;
    QString FolgeGliederung;
    QString FolgeOrgForm;
    QString FolgeKlassenart;
    QString FolgePrfOrdnung;
    int FolgeStatus = 0; // 8: the current student leaves
    int SchulBesuchsJahre = 0;

    // The within-year step for the student loaded last: same-named class, same grade level (at a
    // vocational school a student in his last term leaves). Writes with AutoSpeichern.
    bool AbschnittFortschreiben();

    bool NaechsteSchuljahresabschnittsID_Vorhanden();
    // The lookup that never creates: true when the target term exists and has visible classes
    // (then SJA_ID_Neu is set); otherwise nothing is set and nothing is written.
    bool NaechsteSchuljahresabschnittsID_Suchen();
    bool AktuelleFolgeklassePruefen();
    bool Schueler_IDs_Ermitteln(TSchuelerSuchModus modus, bool NurPruefen);
    bool NeueAbschnitteAnlegen();
    bool SchuelerInNeuenAbschnittUebertragen();
    bool SchuleInNeuenAbschnittUebertragen();

    // The steps of one term change, run in this order as one transaction.
    struct Schritte
    {
        bool folgeklassenPruefen = true;
        bool zielabschnitt = true;
        bool neueAbschnitte = true;
        bool schuelerUebertragen = true;
        bool schuleUebertragen = true;
    };
    bool Ausfuehren(const Schritte &schritte);

    const QString &MessageText() const { return m_message; }

    // The copy used for subjects; made from the installed factory on first use.
    TFachKopierer *FachKopierer();

private:
    struct Private;
    class Vorgang;
    friend class Vorgang;

    bool lesen();
    bool zielKlassenLesen();
    bool schuelerLaden(int schuelerId);
    bool jahrgangswechselErmitteln();
    bool abschnittFortschreiben();
    bool abgaengerSpeichern();
    bool neuenLernabschnittSpeichern(bool wiederholung);
    void folgewerteLeeren();
    void abgaenger();
    bool fehler(const QString &schritt, const QString &datenbank);
    void nachRollback();
    void zielVergessen();
    // Runs a statement prepared once per engine; false with the message after a failure.
    bool ausfuehren(const QString &sql, const QVariantList &params);
    void fortschritt(int position, int maximum);
    bool zielSicherstellen();

    db::Connection *m_con = nullptr;
    std::unique_ptr<Private> d;
    bool m_bereit = false;
    int m_sjaId = 0, m_jahrAkt = 0, m_abschnittAkt = 0, m_jahrNeu = 0, m_abschnittNeu = 0, m_sjaIdNeu = 0;
    int m_anzJgsJahr = 0;
    bool m_jahrgangswechsel = false;
    QString m_schulform;
    QString m_auswahlText;
    QVector<int> m_auswahl;
    QStringList m_schuelerIds;
    int m_schuelerId = 0;
    QString m_vermerkVorgabe;
    bool m_mitVorgabe = false;
    QString m_message;
    QString m_bereitFehler;
};
