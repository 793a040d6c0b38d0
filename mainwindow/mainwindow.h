#pragma once

// The main window: the student list on the left, the student card on the right, the ribbon above,
// and the mode switcher that docks every other view into the same two panes. The code is split by
// topic: mainwindow.cpp (creation, closing), hauptformular_sitzung.cpp (the session start),
// hauptformular_anzeige.cpp (first showing and settings), hauptformular_host.cpp (what the mode
// switcher, the student object and the message hub ask of the window, keys and panes).

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <memory>

#include "mainwindow/editorstart.h"
#include "mainwindow/modeswitcher.h"

class QAction;
class QComboBox;
class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QWidget;
class TGridColWidthHandler;
class TIconHandlerDB;
class TRibbon;
class TBasisObjekt;
class TSchuelerListe;
struct TSchuelerListeHost;

namespace mainwindow {
class TAuswahlen;
class TAktionsTabelle;
class TBackstageMenues;
class THauptformularAktionsHost;
class TKatalogLeiste;
class TNachrichtenHub;
class TRibbonSeiten;
class TSchuelerKartei;
class TPaneSteuerung;
} // namespace mainwindow

class Tfrm_Hauptformular : public QMainWindow, public TModusFensterHost
{
    Q_OBJECT
public:
    explicit Tfrm_Hauptformular(QWidget *parent = nullptr);
    ~Tfrm_Hauptformular() override;

    // The session start; true when the user is signed in and the settings are loaded.
    bool SitzungStarten();
    bool SitzungAktiv() const { return m_sitzungAktiv; }
    void FensterTitelSetzen();
    // The school-year warning (shown by the student card once it exists).
    // heute: the date the school year is compared with (tests give their own)
    void KorrektesSchuljahrPruefen(const QDate &heute = QDate::currentDate());
    bool SchuljahrWarnung() const { return m_schuljahrWarnung; }
    bool SchulpflichtAktionSichtbar() const { return m_schulpflichtAktionSichtbar; }
    int LernAbschnittsseite() const { return m_lernAbschnittsseite; }
    // The steps of the last session start, in order.
    const QStringList &AusgefuehrteSchritte() const { return m_ausgefuehrteSchritte; }
    // The start-up window, freed when the session start ends.
    void setSplash(QWidget *splash) { m_splash = splash; }
    // No session start on showing (screenshots and tests of the shell).
    void setAutoStart(bool on) { m_autoStart = on; }
    // Fills the status line after the sign-in.
    void showSignedInUser();

    // What the first showing does after a successful session start: the student list, the
    // classes of the next term, the card. False when the list could not be opened.
    bool FensterEinrichten();
    // A window larger than its monitor shrinks to 90 % of it at 20,20; one off screen comes back.
    static QRect FensterAnMonitorAnpassen(const QRect &fenster, const QRect &monitor);
    // Places the window with its frame (title bar included) at that outer rectangle, fitted to its
    // monitor.
    void FensterEinpassen(const QRect &rahmen);
    // The daily checks of the students (at start once a day; from the tools action always).
    void AutomatischeProzesseAusfuehren(bool beimStart);

    // --- the student list and card
    int ZeigeSchuelerListe();
    void ZeigeSchuelerSeite(bool neuLaden);
    void ResetStandardPage();
    QString AusgewaehlteSchueler();
    void SchuelerNameZeigen();
    // After the current term changed: the category tree takes the new term's classes and the
    // list is read again.
    void AbschnittGewechselt();
    void LayoutAnpassen();
    // The card's statistics-relevant fields in bold and in the colour of the user's settings.
    void StatistikFelderMarkieren();
    TSchuelerListe *SchuelerListe() const { return m_liste; }
    mainwindow::TSchuelerKartei *Kartei() const { return m_kartei; }
    TRibbon *Ribbon() const { return m_ribbon; }
    mainwindow::TAktionsTabelle *Aktionen() const { return m_aktionen.get(); }
    mainwindow::THauptformularAktionsHost *AktionsHost() const { return m_aktionsHost.get(); }

    // The remark editor for a field of the current term ("ASV", "ZeugnisBem" ...), when allowed;
    // pmnuEditorClick opens it for the memo with the focus.
    void ShowEditor(const QString &feldName);
    void pmnuEditorClick();
    // The editor for that remark memo; the memo shows the stored text afterwards.
    void EditorFuerMemo(QPlainTextEdit *memo);
    // The pop-up entries and double-clicks of the card that run the window's commands.
    void KartenBefehleEinrichten();

    // --- panes
    void HideRightSide();
    void ShowRibbon();
    void HIDeRibbon();
    void ShowBackstage();
    void HideBackstage() override;
    void ShowCatalogs();
    void HideCatalogs();

    // --- the mode switcher's window
    QWidget *Fenster() override { return this; }
    QString FensterName() const override;
    TGridColWidthHandler *Breitenhalter() override;
    int LinkeBreite() override;
    void setLinkeBreite(int breite) override;
    bool Darf(int recht) const override;
    bool IstAdmin() const override;
    TSchulForm Schulform() const override;
    void FilterAnsichtAnpassen() override;
    void OnAfterShowSETTINGS() override;
    void KatalogNavigatorAnpassen(db::Dataset *quelle, TNavigatorKnoepfe knoepfe) override;
    void ModusAufraeumen(TModusAufraeumen art) override;
    void Fehlermeldung(const QString &text) override;

    QAction *actProgrammBeenden;
    QAction *actAutomatischeProzesse;

    // --- the catalogue bar, quick access and card page check (hauptformular_katalog.cpp)
    QWidget *KatalogNavigator() const;
    db::Dataset *KatalogNavigatorQuelle() const;
    QComboBox *KatalogSortierung() const;
    // Fills the sort picker for a catalogue object (none: the current mode's).
    void KatalogSortierungFuellen(TBasisObjekt *objekt);
    // The student card may change its page: the duplicate check of a new student, then its edits.
    bool KarteiWechselErlaubt();

private:
    void KatalogLeisteAufbauen(QWidget *leiste, QHBoxLayout *layout);
    // The card's page check and the "Zurück" button.
    void KleineHandlerVerbinden();
    void SchnellzugriffBeiAnmeldung();
    mainwindow::TKatalogLeiste *m_katalogLeiste = nullptr;

signals:
    // The session could not start: the program ends.
    void sitzungFehlgeschlagen();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The window previews every key of its children (Enter, Escape, F2, F3 ...).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SchuelerHost;

    void FensterAufbauen();
    void RibbonFuellen();
    void NachrichtenEinrichten();
    void FormClose();
    // Maximised in the user's settings; place and size of the normal window beside the pane widths.
    void FensterZustandSpeichern();
    void FensterZustandLaden();
    void freeSplash();
    void freeDatenmodule();
    bool MarkierteSpeichernFragen();
    // True when the key was the window's.
    bool FormKeyDown(QKeyEvent *event);
    // A key let go: the course lists' reach falls back (0 with the quick filter, else 2).
    void FormKeyUp();
    // Hands the reach to the grade grid's course column.
    void KursReichweiteWeitergeben();
    TEditorKontext EditorKontext();

    bool m_sitzungAktiv = false;
    bool m_started = false;
    bool m_autoStart = true;
    bool m_closeWithoutSaving = false;
    bool m_closed = false;
    bool m_eigeneDatenmodule = false;
    bool m_eigenesDM2 = false;
    bool m_eigeneLehrerModule = false; // DML and DM_SDB, the teacher editor's data modules
    QWidget *m_splash = nullptr;
    // The user's marked students as stored; the list itself is group processing's.
    QString m_markierteSchueler;
    QLabel *m_statusInfo;
    QLabel *m_statusSortierung;
    QLabel *m_statusBedingung;
    QLabel *m_statusUser;
    QLabel *m_statusDb;
    QLabel *m_statusSchule;
    QList<QLabel *> m_schuljahrKontrollen; // warn when the school's year lies behind today's
    bool m_schuljahrWarnung = false;
    bool m_schulpflichtAktionSichtbar = false;
    int m_lernAbschnittsseite = 0;
    // The course lists across grade levels (0 to the row's level, 2 not limited).
    int m_kurseJGUebergreifend = 0; // course lists' reach by the key held (2 all, 1 "-1", 0 the row's)
    bool m_eingerichtet = false;
    QStringList m_ausgefuehrteSchritte;

    QSplitter *m_splitter = nullptr;
    QWidget *m_links = nullptr;
    QWidget *m_rechts = nullptr;
    TRibbon *m_ribbon = nullptr;
    std::unique_ptr<TIconHandlerDB> m_icons;
    std::unique_ptr<mainwindow::THauptformularAktionsHost> m_aktionsHost;
    std::unique_ptr<mainwindow::TAktionsTabelle> m_aktionen;
    std::unique_ptr<mainwindow::TRibbonSeiten> m_ribbonSeiten;
    TSchuelerListe *m_liste = nullptr;
    mainwindow::TSchuelerKartei *m_kartei = nullptr;
    std::unique_ptr<TGridColWidthHandler> m_breiten;
    std::unique_ptr<mainwindow::TNachrichtenHub> m_hub;
    std::unique_ptr<mainwindow::TPaneSteuerung> m_panes;
    std::unique_ptr<SchuelerHost> m_schuelerHost;

    // --- the backstage, the catalogue list, the tools page (hauptformular_backstage.cpp)
public:
    // After the sign-in: the menus "Verwaltung" and the catalogue list in their places, filled
    // and wired to the panes; again after a new sign-in, refilled.
    void BackstageEinrichten();
    mainwindow::TBackstageMenues *BackstageMenues() const;
    // Opens the backstage on the main entry of that caption (empty: the first).
    void BackstageOeffnen(const QString &hauptEintrag = QString());
    // As the ribbon page "Kataloge": the catalogue list on the left.
    void KatalogeOeffnen();
    // The tools page of an action: its explanation and a start button that runs it.
    void WerkzeugSeiteZeigen(QAction *aktion);
    // "Online-Supportprogramm starten" shows only while its program lies in the program folder.
    void OnlineSupportAnpassen();
    static bool OnlineSupportVorhanden(const QString &programmOrdner);

private:
    QAction *KatalogAktionErzeugen();
    QAction *EinstellungsAktionErzeugen();
    void BackstageLeeren();
    void backstageEintragKlicken();
    void backstageBreiteAnpassen();
    QPointer<mainwindow::TBackstageMenues> m_backstage;
    QString m_backstageEintrag;
    // --- selections, the list's pop-up commands, the report channel and the editing
    // permissions (hauptformular_auswahl.cpp)
public:
    // The ready-made selections of the "Auswahl" page (none before the window is set up).
    mainwindow::TAuswahlen *Auswahlen() const;
    // Locks or unlocks the students of the grid's selected rows (markierte) or the current one.
    void SchuelerSperren(bool sperren, bool markierte);
    int AusgewaehlteZeilenAnzahl() const;
    // Grade entry locked for the current student (school option or the student's own lock).
    bool SchuelerNotenGesperrt() const;

private:
    struct AuswahlTeile;
    void ListenHostErgaenzen(TSchuelerListeHost &host);
    void AuswahlEinrichten();
    void ListenBefehleEinrichten();
    void ListenMenueAnpassen();
    // "Alle markieren", its complement, "Markierung aufheben" and the saved student lists.
    void ListenMarkierungEinrichten(QMenu *menu);
    void SchuelerAbfrageMelden();
    // Shared so the type stays private to its source file.
    std::shared_ptr<AuswahlTeile> m_auswahl;
};
