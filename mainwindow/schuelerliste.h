#pragma once

// The student list on the left of the main window: the quick filter over the list, the grid
// of the central student query with its row check boxes as the program's marked students, and
// the student navigator. The window places it and lends it what it needs of itself through
// TSchuelerListeHost; the list logic (filter, marks, insert presets, delete) lives here.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "mainwindow/schnellfilter.h"
#include "students/markierteschueler.h"

class DataGrid;
class QAction;
class QComboBox;
class QItemSelection;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class TGridColWidthHandler;
class TGridFieldSelector;
class TKategorieFilterPanel;
class TSchueler;
struct TSchuelerFilterQuellen;

namespace db {
class DataSource;
}

// What the list needs of the window; unset entries do nothing. Rights fail closed: without
// Darf and IsAdmin no right is granted.
struct TSchuelerListeHost
{
    std::function<void()> ResetStandardPage;
    std::function<void()> SchuelerNameZeigen;
    std::function<void()> NameFokussieren;
    std::function<void()> PapierkorbZeigen;
    std::function<void()> FotoVerbergen;
    // "Filter auf markierte Schüler" is enabled exactly when students are marked.
    std::function<void(bool)> FilterMarkiertFreigeben;
    // Group processing hears of changed marks.
    std::function<void()> MarksChanged;
    std::function<bool(int recht)> Darf;
    std::function<bool()> IsAdmin;
    // Today (the admission presets depend on the month); unset: the current date.
    std::function<QDate()> Heute;
    // After every rebuild of the list (the report module hears of the new statement).
    std::function<void()> ListeNeuGelesen;
    // The window's key state for the course field (2 every course, 1 "-1", 0 the chosen levels).
    std::function<int()> SchnellfilterTaste;
};

// What the list is set up with after the session start.
struct TSchuelerListeEinrichtung
{
    TSchulForm SchulForm = sfG;
    // Name of the window under which widths and the column choice are kept.
    QString FensterName = QStringLiteral("frm_Hauptformular");
    TGridColWidthHandler *Breiten = nullptr;
    // The settings allow grid layouts: the column chooser is made.
    bool GridLayouts = true;
    bool ExterneWieAktive = false;
    int AktSchuljahr = 0;
    int AktAbschnittID = 0;
};

// The dialog "Aufnahmejahr festlegen" registers under this name in the start-dialog registry.
// It gets the presets ("Aufnahmeart", "Jahrgang_ID", "Klasse_ID", "Gliederung") and, under
// "Ergebnis", a QVariantMap* to fill with the chosen ones and "Merken" (keep the choice).
inline constexpr const char *DlgAufnahmejahr = "TFrm_Aufnahmejahr";

// The navigator's buttons.
enum class TSchuelerNavAktion { Insert, Delete, Edit, Post, Cancel, Refresh };

class TSchuelerListe : public QWidget
{
    Q_OBJECT
public:
    explicit TSchuelerListe(QWidget *parent = nullptr);
    ~TSchuelerListe() override;

    void setHost(const TSchuelerListeHost &host) { m_host = host; }
    // After the session start: status catalogue, lookups, grid over the student query, columns.
    void Einrichten(TSchueler *schueler, const TSchuelerListeEinrichtung &einrichtung);

    // Rebuilds the list from the quick filter; the result of reopening (negative on failure).
    int ZeigeSchuelerListe();
    // The grid's column chooser (none before Einrichten).
    TGridFieldSelector *Feldauswahl() const { return m_felder.get(); }
    // IDs of the marked rows in list order joined by ",", or the current student's ID alone.
    QString AusgewaehlteSchueler();
    // The IDs of the grid's selected rows in grid order (empty when none is selected); reading
    // them never moves the list.
    QList<qint32> AusgewaehlteZeilen() const { return markierteZeilenIDs(); }
    // The current student's ID (0 for an empty list).
    qint64 AktuelleID() const { return aktuelleID(); }
    // Ticks the rows of the marked students again (after something cleared the grid's selection).
    void MarkierungenZeigen() { markenWiederherstellen(); }
    // "Alle markieren" (alle) or "Komplement zur Markierung": every row of the list marked, or its
    // mark turned over; marks of students outside the list stay. The list then stands on its
    // first row.
    void SchuelerMarkieren(bool alle);
    // "Markierung aufheben": no student marked, in the list or outside it.
    void MarkierungAufheben();
    // The corner above the marks: every row marked when none is, otherwise no mark left.
    void MarkenEckeKlicken();
    // The course field's courses as the window's keys reach (filled when it opens).
    void KursListeFuellen();
    // The pick lists of classes, grade levels, courses and the rest read again (a class renamed or
    // added in its editor).
    void AuswahlListenFuellen() { lookupsFuellen(); }
    // An admission kind is remembered for new students (the next insert does not ask).
    bool AufnahmeArtGemerkt() const;
    void SchuelerInAuswahlZeigen(qint64 id, int status, const QString &geloescht);
    void NeuaufnahmeAuswahlSicherstellen();
    bool NeuaufnahmeInAuswahl();
    void SchnellfilterAuswahlLeeren();
    void SucheFreigeben();
    void btnStArtSearchClick();
    void clbxStatusAuswClickCheck();
    // True when the navigator's own action may run.
    bool navSchuelerBeforeAction(TSchuelerNavAktion aktion);
    void grdSchuelerSelectedRowsItemChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void actSchuelerBearbeitenExecute();
    // False when the insert was cancelled (the triggering event then stops).
    bool DoppelteNeuaufnahmePruefen();
    // True when the key was handled here.
    bool grdSchuelerKeyDown(QKeyEvent *event);

    // The marked students (the program-wide list).
    TMarkierteSchueler &Markierte() { return m_marken; }
    // Asks for the admission year at every insert (FSchuljahrNachfragen).
    bool FSchuljahrNachfragen = true;

    // The category filter in the slot instead of the quick filter (setting "SchnellfilterTessil2"
    // off); the list then filters by the checked categories.
    void KategorieFilterEinrichten(const TSchuelerFilterQuellen &quellen);
    TKategorieFilterPanel *KategorieFilter() const { return m_kategorie.get(); }

    // The open list of vocational classes: with one class chosen beside, those of its students.
    void FachklassenEingrenzen(bool offen);

    // The choices of the quick-filter pane as it shows them, and setting them.
    TSchnellfilterAuswahl SchnellfilterAuswahl() const;
    void setSchnellfilterAuswahl(const TSchnellfilterAuswahl &auswahl);
    TFilterLampe Lampe() const { return m_lampe; }

    DataGrid *grdSchueler = nullptr;
    QWidget *pnlSchuelerFilterS2 = nullptr;
    QWidget *pnlViewTopLeft = nullptr;
    QListWidget *clbxStatusAusw = nullptr;
    QComboBox *ledAuswKlasse = nullptr, *lcbxAuswJG = nullptr, *lcbxAuswKurs = nullptr,
              *lcbxAuswSGL = nullptr, *lcbxAuswFachkl = nullptr, *lcbxAuswAbteilung = nullptr,
              *lcbxAuswStandort = nullptr;
    QPushButton *btnStArtSearch = nullptr;
    QSplitter *spltSchuelerFilterS2 = nullptr;
    QLabel *imgFilterG = nullptr, *imgFilterY = nullptr, *imgFilterR = nullptr;
    QWidget *pnlFilterMarker = nullptr;
    QLabel *lblFilterMarker = nullptr;
    QWidget *pnlSchuelerFilter = nullptr;
    QToolBar *navSchueler = nullptr;
    // The grid's pop-up menu; the column chooser's entry is in it, the list commands join later.
    QMenu *mnuSchueler = nullptr;
    QAction *actSchuelerInsert = nullptr, *actSchuelerDelete = nullptr, *actSchuelerEdit = nullptr,
            *actSchuelerPost = nullptr, *actSchuelerCancel = nullptr, *actSchuelerRefresh = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    void lookupsFuellen();
    void standardSpalten(bool grundschule, bool berufskolleg);
    void lookupZeileZeigen(QComboBox *box, bool sichtbar);
    void lampeSetzen(TFilterLampe lampe);
    void statusListeHoehe();
    void markenWiederherstellen();
    void markenMelden();
    qint64 aktuelleID() const;
    // The students of the rows (0 for a row without one), the ID column found once.
    QList<qint32> zeilenIDs(const QList<int> &zeilen) const;
    QList<qint32> markierteZeilenIDs() const;
    void navAusfuehren(TSchuelerNavAktion aktion);
    void navigatorAnpassen();
    bool aufnahmeVorbereiten();
    void breiteSpeichern();
    bool darf(int recht) const;
    bool aufnahmenErlaubt() const;
    QDate heute() const;

    TSchuelerListeHost m_host;
    TSchuelerListeEinrichtung m_einrichtung;
    TSchueler *m_schueler = nullptr;
    TMarkierteSchueler m_marken;
    QList<TJahrgangEintrag> m_jahrgaenge;
    // The school's section code when it has exactly one (admission preset).
    QString m_einzigeGliederung;
    std::unique_ptr<TGridFieldSelector> m_felder;
    QAction *m_felderAktion = nullptr;
    std::unique_ptr<db::DataSource> m_quelle;
    std::unique_ptr<TKategorieFilterPanel> m_kategorie;
    TFilterLampe m_lampe = TFilterLampe::Keine;
    QList<QWidget *> m_lookupZeilen;
    // Set while code changes the grid's selection (rebuild, restoring marks).
    bool m_markenSetzen = false;
};
