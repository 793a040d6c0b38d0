#pragma once

// The page "Abitur" of the student card: the Abitur subject grid `grdAbitur` with its colours,
// footers, keys and double click, the fields of the student's Abitur row, and the commands that
// hand the student to the upper-school examination engine. Every grade write re-tests the
// user's grade right and the lock at the moment it runs.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStyleOptionViewItem;
class QWidget;
class TFeldBinder;
class TSchuelerAbitur;
class TSchuelerAbiFaecher;

namespace db {
class Dataset;
class Field;
} // namespace db

namespace upperschool {
class TAbitur;
}

namespace mainwindow {

struct TKarteiUmgebung;

// The group engine's project-course topic for the students in "Schueler_ID" registers under this name.
inline constexpr const char *GruppeThemaProjektkurs = "TGruppenAktion.ThemaProjektkurs";

// The card's user may change the grades of a student's term: the grade rule (administrator or
// right 23; else the school's current term, right 22 and class teacher) and no lock.
bool KarteiNotenAenderbar(const TKarteiUmgebung &u, int schuljahresabschnitt, int klasse,
                          const QString &notenGesperrt);

class TAbiturSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TAbiturSeite(QWidget *seite);
    ~TAbiturSeite() override;

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override { AbiturSeiteAnpassen(); }

    void AbiturSeiteAnpassen();
    void AbiturAnzeigeAktualisieren();
    void MuendlichePruefungenFestlegen(bool Loeschen, bool Meldung);

    // The user may change the current student's grades and grade entry is not locked (asked
    // afresh each time).
    bool Bearbeitbar() const;
    bool Laeuft() const { return m_laeuft; }

    // --- the grid
    void Doppelklick();
    // Delete key on the selected cell; true when a field was cleared.
    bool EntfernenTaste();
    // A value typed into the exam columns; always handled (nothing reaches the row directly).
    void PruefErgebnisEingabe(const QVariant &wert);
    void MdlPruefFolgeEingabe(const QVariant &wert);
    void MdlPruefErgebnisEingabe(const QVariant &wert);
    // The footer sums as shown ("Zulassung", "Zwischenstand", "AbiErgebnis").
    QString FussText(const QString &feld);

    // --- commands
    void LeistungsdatenHolen();
    void KurseMarkieren();
    void ZulassungBerechnen();
    void MdlPruefungenFestlegen();
    void GesamtergebnisBerechnen();
    void InAbiZeugnis(bool zeigen);
    void LegendeZeigen();
    void FehlstundenAktualisieren();
    void ProjektkursHinweis();
    // "Freiw. Rücktritt": after the question the admission becomes "R" (withdrawn).
    bool FreiwilligerRuecktritt();
    // The kind of the special learning achievement chosen ("K", "P", "E"): another one than the
    // record's resets the Abitur results; the same one changes nothing.
    void BLLArtGewaehlt(const QString &art);
    // "Thema ermitteln": the topic from the project course's remark, then the row read again.
    void ProjektkursThemaErmitteln();

    DataGrid *grdAbitur = nullptr;
    QCheckBox *chbxAbiFehlerIgnorieren = nullptr, *chbxAbiAuto = nullptr;
    QComboBox *cbxAbiZugelassen = nullptr;
    QPushButton *btnInfoPJK_Thema = nullptr, *btnPJKThema = nullptr, *btnFehlstundenAktualisieren = nullptr,
                *btnFreiwRuecktritt = nullptr;
    QWidget *layAbiLinks = nullptr;
    QGroupBox *gbAbiFaecher = nullptr, *gbAbiOptionen = nullptr, *gbAbiPJK = nullptr, *gbAbiBLL = nullptr,
              *gbAbiWeitere = nullptr, *gbAbiFehlstunden = nullptr, *gbAbiAuswertung = nullptr;
    QAction *Act_ABI_LD_Holen = nullptr, *Act_ABI_Kurse_Markieren = nullptr, *Act_ABI_Zulassung_Berechnen = nullptr,
            *Act_ABI_MdlPruefungen_Festlegen = nullptr, *Act_ABI_Gesamtergebnis_Berechnen = nullptr,
            *Act_Abi_FachInAbiZeugnis = nullptr, *Act_Abi_FachNichtInAbiZeugnis = nullptr, *mniAbiInfo = nullptr;
    QMenu *pumAbitur = nullptr;
    // The figures the red marking applies to, by field name.
    QMap<QString, QWidget *> Markierbar;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    class Lauf;
    db::Dataset *faecher() const;
    db::Dataset *abiturZeile() const;
    TSchuelerAbitur *abitur() const;
    TSchuelerAbiFaecher *abiFaecher() const;
    upperschool::TAbitur *motor() const;
    qint64 schuelerID() const;
    QString schuelerText(const char *feld) const;
    bool altePO() const;
    // Refused with a message when the user may not change the grades now.
    bool schreibenErlaubt() const;
    // A run of the engine: refused while one runs; the commands are off until it ends.
    bool laufBeginnen();
    void laufBeenden();
    void aktionenFreigeben();
    // The bound fields of the Abitur row, built on the central module's data source.
    void felderAufbauen();
    void spaltenEinrichten();
    void zellStil(int row, int column, QStyleOptionViewItem &option) const;
    bool eingabe(int row, int column, const QVariant &wert);
    void fussZeileBerechnen();
    void zeilenNeuLesen(qint64 aufID);
    void abiturNeuLesen();
    // The current subject row posted (an edit of the grid); false when that failed.
    bool zeilePosten();
    // False, with a message, when the student has no examination regulation to admit him by.
    bool zulassungMoeglich();
    bool spalteNurLesen(const QString &feld) const;
    bool zeileAendern(const QString &feld, const QVariant &wert, qint64 id);

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr;
    bool m_anzeigeFaellig = false; // a box changed while the fields were filled
    QPointer<QObject> m_felderDM; // the central module the fields are bound to
    QString m_bllArtGelesen; // BLL_Art as the shown record stores it
    QWidget *m_bllPunkte = nullptr, *m_bllThema = nullptr, *m_lblBllPunkte = nullptr, *m_lblBllThema = nullptr,
            *m_fs2 = nullptr;
    QLabel *lblFussZulassung = nullptr, *lblFussZwischenstand = nullptr, *lblFussAbiErgebnis = nullptr;
    QMap<QString, QString> m_fuss;
    bool m_fussFaellig = false; // new rows not yet summed
    bool m_laeuft = false;
    bool m_bearbeitbar = false;
    int m_spalten = -1;
    // The columns the cell colours read (upper-case name, column), found once per model reset.
    mutable QList<QPair<QString, int>> m_stilSpalten;
    mutable bool m_stilSpaltenGelesen = false;
    // what the half-year titles were last applied for
    struct TitelStand
    {
        int schulform = -1;
        int abiturArt = -1;
        const QObject *modell = nullptr;
        bool operator==(const TitelStand &) const = default;
    };
    std::optional<TitelStand> m_titelStand;
};

} // namespace mainwindow
