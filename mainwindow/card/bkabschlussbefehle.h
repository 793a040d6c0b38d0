#pragma once

// The commands of the page "BK-Abschluss" on the current student of the list: they hand the
// student to the promotion engine or to the student's vocational exam objects and re-read what was
// written. Every command that writes grades tests the user's right and the grade lock again
// against the stored rows; the page's enabling is not relied on. Usable without a window.

#include <QString>
#include <functional>

namespace rules {
class TPruefungsAlgorithmus;
}

namespace mainwindow {

// The current student as the commands read it (from the student list).
struct TBKSchueler
{
    qint64 ID = 0;
    QString Gliederung; // ASDSchulgliederung
    QString Jahrgang;   // ASDJahrgang
};

// Whether the signed-in user may change the stored student's grades now: the school's lock and
// the lock of the student's class, then the grade rule for the student's current term row.
bool BKNotenAenderungErlaubt(qint64 schuelerID);

class TBKAbschlussBefehle
{
public:
    // The page adapts itself after admission and the final result.
    std::function<void()> SeiteAnpassen;
    // Re-reads the student list, goes back to the student and shows the page.
    std::function<void(qint64 schuelerID)> ListeNeuLesen;
    // The page's actions are disabled while a command runs (true) and enabled after (false).
    std::function<void(bool laeuft)> Sperren;

    void AbschlussBerechnen();
    void ZulassungPruefen();
    void MuendlPruefungenFestlegen();
    void AbschlussNotenInLeistungsDaten();
    void LeistungsDatenHolen();
    void VorlAbschlussNotenBerechnen();
    void AlleFaecherLoeschen();

    bool Laeuft() const { return m_laeuft; }
    static TBKSchueler AktuellerSchueler();

private:
    // The student when the user may change his grades, else ID 0 (with the message shown).
    TBKSchueler schuelerMitRecht() const;
    rules::TPruefungsAlgorithmus *engine() const;
    void bkLauf(const QString &modus, bool anpassen);
    void leistungenNeuLesen(qint64 schuelerID) const;
    bool m_laeuft = false;
};

} // namespace mainwindow
