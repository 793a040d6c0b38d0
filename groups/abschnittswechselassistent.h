#pragma once

// What the term change wizard decides, without its window: the mode (term or school-year change),
// the concerned students, the texts, the five steps with their presets and the click cascade,
// and the runs behind "Fertigstellen" and "Weiter >". Showing the wizard finds or creates the
// target term with its base data, as step 2 would. A term change's steps run as one
// transaction; in a year change steps 1 and 2 are one, and the grid's writer with the school's
// move another.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "groups/abschnittswechselraster.h"

class TTessilVersetzer;

namespace db {
class Connection;
}

namespace groups {

// The engine of the open wizard (or of the interactive form's road), for code that needs it
// meanwhile; nullptr otherwise.
extern TTessilVersetzer *AktiverVersetzer;

struct TSchrittZustand
{
    bool aktiv = true;
    bool markiert = false;
    bool laeuft() const { return aktiv && markiert; }
};

class TAbschnittswechselAssistent
{
public:
    // Creates the engine on the connection; `gruppenprozess`: the wizard works on a selection.
    TAbschnittswechselAssistent(db::Connection *connection, bool gruppenprozess);
    ~TAbschnittswechselAssistent();
    TAbschnittswechselAssistent(const TAbschnittswechselAssistent &) = delete;
    TAbschnittswechselAssistent &operator=(const TAbschnittswechselAssistent &) = delete;

    TTessilVersetzer &Engine() const { return *m_engine; }
    TAbschnittswechselRaster &Raster() const { return *m_raster; }
    bool Bereit() const;

    bool FJahrNeu = false;
    bool FIstGruppenprozess = false;
    bool FDoTerminate = false;
    bool FNext_sja_vorh = false;
    bool FAlle_SuS_mit_Abschnitten = false;
    bool FAlle_SuS_Versetzt = false;
    bool FSchule_in_neuem_Schuljahr = false;

    // Steps 1 to 5 (index 0 to 4): chbx0..chbx4.
    std::array<TSchrittZustand, 5> Schritte;
    bool FaecherKopieren = false, KurseKopieren = false, KursartNichtUebernehmen = false;
    bool KursartOptionAktiv = false;

    QString Caption() const;
    QString Info;
    QString JahrVon, AbschnVon, JahrNach, AbschnNach;

    // The group selection's students (group process); the whole school when not a group process.
    QList<qint64> GruppenAuswahl;

    // Show: selection, texts and presets. Reads only.
    void Anzeigen();
    // A user's click on the step's check box (0..4) after it changed to `markiert`.
    void Klick(int schritt, bool markiert);
    // The page-1 button ("&Weiter >" or "&Fertigstellen"): some step checked and enabled.
    bool SeiteEinsKnopfAktiv() const;

    // --- the runs; messages and questions through the seams below
    // Term change: the steps, then "Fertig". False after a failure (nothing written).
    bool AbschnittswechselFertigstellen();
    enum class TWeiter { Fehler, Schliessen, SeiteZwei };
    // Year change, page 1: steps 1 and 2, then the grid (when step 3 or 4 is chosen).
    TWeiter SchuljahrWeiter();
    // Year change, page 2: the writer and step 5. False keeps the page open.
    bool SchuljahrFertigstellen();

    // OK/Cancel question: true for OK.
    std::function<bool(const QString &text)> frage;
    std::function<void(const QString &text)> information;
    std::function<void(const QString &caption, const QStringList &zeilen)> meldungen;
    // After step 5 ran (the window re-reads the school row).
    std::function<void()> schuleGewechselt;
    // After the base data of the target term changed (the window re-opens its class queries).
    std::function<void()> basisdatenGeaendert;

    // Year text "2024/25".
    static QString JahrText(int jahr);

private:
    void vorbelegen();
    void schrittVorbelegen(int schritt);
    void fertigMeldung(bool schritt5);
    QString auswahlIds() const;

    std::unique_ptr<TTessilVersetzer> m_engine;
    std::unique_ptr<TAbschnittswechselRaster> m_raster;
    QString m_bez1, m_bez2;
    int m_anzahlAbschnitte = 2;
};

} // namespace groups
