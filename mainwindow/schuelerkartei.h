#pragma once

// The student card of the main window: the page control `Kartei` with its tabs, the header fields
// of "Individualdaten I" on the current student's row, the overview tab and the document tab. The
// card follows the current student through the central module's hooks; what it needs of the
// window and the signed-in user comes in through TKarteiUmgebung.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/util/schooltypes.h"
#include "mainwindow/karteiregeln.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeView;
class TDM1;
class TMtnUser;
class TTessilSettings;
class TFeldBinder;
class TSchuelerGesamtUebersichtGrid;

namespace mainwindow {

class TDokumentenBaum;
class TKarteiSeitenInhalt;

// What the card asks of the window, the user and the settings. An unset check means no right.
struct TKarteiUmgebung
{
    std::function<bool(int recht)> Darf;
    std::function<bool()> IsAdmin;
    // The administrator may everything; anyone else needs the right.
    bool Erlaubt(int recht) const { return (IsAdmin && IsAdmin()) || (Darf && Darf(recht)); }
    // The user is class teacher of the class.
    std::function<bool(qint64 klassenID)> IstKlassenlehrer;
    // The student list's controls are disabled (bulk work): the card does not follow.
    std::function<bool()> ListeDeaktiviert;
    std::function<void(int panel, const QString &text)> StatusText;
    // A message for the user (document folder refused, stored folder not written).
    std::function<void(const QString &text)> Meldung;
    // Whether the category filter in the list's slot selects the status; nothing while the list
    // uses the quick filter and its status list.
    std::function<std::optional<bool>(int status)> StatusImKategorieFilter;

    bool AutoIndividual = false;
    bool DokumentenVerwaltung = false;
    bool FotoImHauptfenster = false;
    QString DokumentenHauptverzeichnis;
    QString DokumentenDateimaske;

    // Hooks of the card pages and actions that come later; unset ones do nothing.
    // Editability of the control groups ("Vermerke", "Sprachenfolge", "Beschaeftigung").
    std::function<void(const std::map<QString, bool> &bearbeitbar)> BearbeitbarSetzen;
    // The current-term tab: its pages switched and the term adapted.
    std::function<void()> AktAbschnittSeitenUmschalten;
    std::function<void()> SchuelerAbschnittAnpassen;
    // Fills "tSFHR", "tsAbitur", "tsBKAbschluss" or "tsZP10".
    std::function<void(const QString &seite)> SeiteFuellen;
    // Frees the open assignment and certificate-remark windows.
    std::function<void()> SeitenfensterFreigeben;
};

// The environment from the signed-in user and the settings; a missing user gives no rights. The
// window adds its own callbacks (status bar, list state, messages, the hooks of later pages).
TKarteiUmgebung KarteiUmgebungAusSitzung(const TMtnUser *user, const TTessilSettings *settings);
// The card's own copy of the settings (individual page at each change, photo, document folders).
void KarteiEinstellungenAus(const TTessilSettings &settings, TKarteiUmgebung &u);

// The visibility of the individual-data group boxes for the school form (and of the photo box).
TLayoutZustand IndividualdatenLayoutRegeln(TSchulForm sf, bool fotoZeigen);

class TSchuelerKartei : public QWidget
{
    Q_OBJECT
public:
    explicit TSchuelerKartei(QWidget *parent = nullptr);
    ~TSchuelerKartei() override;

    // After the session start: binds the header to DM1's student rows, installs the card's hooks
    // in DM1, hands the overview grid to the overview object and adapts the individual-data
    // boxes to the own school.
    void Einrichten(const TKarteiUmgebung &umgebung);
    const TKarteiUmgebung &Umgebung() const { return m_umg; }
    // The settings mode was left: its changes act from now on, the photo box follows its switch.
    void EinstellungenUebernehmen(const TTessilSettings &settings);

    void SchuelerNameZeigen();
    void KarteiChange();
    void ResetStandardPage();
    void GesamtUebersichtAnpassen();
    void DokumentenVerwaltungZeigen(bool aktualisieren);
    void DokumentOeffnen();
    void IndividualdatenLayoutAnpassen(TSchulForm sf, bool fotoZeigen);
    // On a screen 1400 pixels wide or wider the further data take the career panel's width (unless
    // the photo stands beside them) and the fields of both, and of the special-needs group, fill
    // their groups; a narrower screen keeps the layout.
    void BreitenAnpassen(int bildschirmBreite, bool fotoZeigen);

    // The photo of the current student (a null picture clears it).
    void FotoSetzen(const QImage &bild);

    // The card's inputs from the current row, the student object, the own school and the user.
    TKarteiEingabe Eingabe() const;
    QString OffeneSeite() const;
    QWidget *Seite(const QString &name) const;

    QTabWidget *Kartei = nullptr;
    QScrollArea *scrlbxIndiv1 = nullptr, *scrlbxIndiv2 = nullptr;
    QGroupBox *gbSchuelerInfo = nullptr;
    QLabel *lblSchuelerInfo = nullptr;
    QWidget *pnlIndivL = nullptr, *pnlIndivR = nullptr, *pnlLaufbahn = nullptr;
    QGroupBox *gbxIndivIWeitere = nullptr;
    QLineEdit *edName = nullptr, *edVorname = nullptr, *edAusweiSNR = nullptr;
    QCheckBox *chbxAuskunft = nullptr;
    QLabel *lblAusweiSNR = nullptr, *lblSchulNrSchueler = nullptr;
    QComboBox *lubxExterneSchulNr = nullptr;
    QPushButton *btnAdrZusatz = nullptr;
    QGroupBox *grbxSchuelerFoto = nullptr;
    QLabel *imgSchuelerFoto = nullptr;
    QPushButton *btnFotoZeigen = nullptr;
    QGroupBox *pnlSchweRPunktR = nullptr, *layLSBKDaten = nullptr;
    QTabWidget *pgLD = nullptr;
    QWidget *grdAktHj = nullptr;
    QComboBox *cbxUebersichtSekStufe = nullptr, *cbxUebersichtNotePunkte = nullptr,
              *cbxUebersichtKursartLehrer = nullptr;
    TSchuelerGesamtUebersichtGrid *grdGesamtUebersicht = nullptr;
    QGroupBox *gbDokVerwaltungMain = nullptr, *gbDokVerwaltungTop = nullptr;
    QTreeView *tvDokumente = nullptr;
    // The registered contents of a page (its object name), in their order.
    QList<TKarteiSeitenInhalt *> Inhalte(const QString &seite) const;

    // The overview grid's context menu by name ("pumUebersichtSII", "pumUebersichtSI" or none).
    QString UebersichtKontextmenue;

private:
    void seitenAufbauen();
    QWidget *individual1Aufbauen();
    QWidget *aktHJAufbauen(QWidget *seite);
    void uebersichtAufbauen(QWidget *seite);
    void dokumenteAufbauen(QWidget *seite);
    void inhalteAufbauen();
    // Tells the contents on the open pages that they are shown.
    void inhalteZeigen();
    void hooksSetzen();
    void hooksLoesen();
    void schuelerNameZeigenIntern();
    bool darf(int recht) const;

    TKarteiUmgebung m_umg;
    TFeldBinder *m_felder = nullptr;
    TDokumentenBaum *m_baum = nullptr;
    // The central module the header is bound to and whose hooks lead here (a new session
    // brings a new one).
    QPointer<TDM1> m_felderDM, m_hookDM;
    bool m_imWechsel = false;
    bool m_ohneHauptverzeichnisGemeldet = false;
};

} // namespace mainwindow
