#pragma once

// The term fields of the current-term page: the term navigator, grade level, vocational class,
// exam regulation, next class, leaving qualification with its kind and the certificate kind, the
// absence sum with its limit, the term commands and the sub-page of tick-box competences. The
// lists narrow to what fits the term before they open; the rules are in students/abschnittsfelder.

#include <QComboBox>
#include <QPointer>
#include <functional>

#include "mainwindow/karteiseiten.h"

class QAction;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolBar;
class TFeldBinder;

namespace db {
class Dataset;
class Field;
} // namespace db

namespace mainwindow {

// A pick list that may refuse to open and that takes its narrowing back when it closes.
class TAbschnittListe : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool()> VorOeffnen;
    std::function<void()> NachSchliessen;
    void showPopup() override;
    void hidePopup() override;
};

// The warning before the absence sums are computed from the subject rows or the absence records.
QString FehlstundenSummenFrage(bool ausFehlzeiten);

// After a run that wrote the student's row and his terms (the promotion check, the Abitur result):
// the student, his terms and the shown term's grades read again, each back on the row it showed, so
// that a later edit of the card does not write the old values over the run's.
void SchuelerUndAbschnitteNeuLesen(qint64 schuelerID);

class TAktAbschnittFelder : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TAktAbschnittFelder(QWidget *seite);
    ~TAktAbschnittFelder() override;

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The term row's fields shown again and the page adapted to the term.
    void SchuelerAbschnittAnpassen();

    // Commands (also reached from the buttons and menus of the page).
    bool AbschnittLoeschen();
    bool AbschnittSpeichern();
    // The shown term into edit, where the user may change it.
    bool AbschnittBearbeiten();
    void MahndatumEingeben();
    void FaecherSortieren();
    void KompetenzenHolen();
    void KompetenzenAlleLoeschen();
    void KompetenzenFachLoeschen();
    void SprungNachOben();
    // The class chosen for the term: with right 12 the term row takes the class's data.
    bool KlasseGewaehlt(qint64 klassenID);
    // The re-examination subject chosen in its list: refused and cleared when the subject allows
    // none.
    bool lcbxNachprFachAktHJSISIIClick();
    // The absence sums of the shown term from the subject rows (false; the absence records where
    // the school counts by them) or from the absence records (true), written into the term row
    // after the warning was answered OK.
    bool FehlstundenSummeBerechnen(bool ausFehlzeiten);
    // The admin moves the term row to another school-year section; refused when the student has a
    // row there already.
    bool SchuljahrGewaehlt(qint64 schuljahresabschnittsID);

    TAbschnittListe *cbxKlasse = nullptr, *lcbxJahrgangAkt = nullptr, *lcbxFachKlasseAkt = nullptr,
                    *lcbxPruefungsordnungAkt = nullptr, *lcbxFolgeklasseAktHJSISII = nullptr,
                    *lcbxAbschlussAktHJSISII = nullptr, *lcbxNachprFachAktHJSISII = nullptr;
    QComboBox *cbxAbschlArtAktHJSISII = nullptr, *cbxZeugnisart = nullptr;
    TAbschnittListe *lcbxKlassenart = nullptr, *lcbxAbschlussBAktHJSISII = nullptr,
                    *lcbxFolgeklasseAktHJPr = nullptr, *lucbxSchuljahr = nullptr;
    QComboBox *cbxGesamtNoteGS = nullptr, *cbxGesamtNoteNW = nullptr;
    QCheckBox *chbxAbschlIstPrognose = nullptr;
    QLineEdit *edNPFaecher = nullptr;
    // the last promotion and qualification check of the term, on its own tab below
    QPlainTextEdit *memPruefAlgoErgebnis = nullptr;
    QPushButton *btnFehlStd = nullptr, *btnFehlStundenSummeAuSFehlzeiten = nullptr;
    QWidget *pnlGesamtnoten = nullptr, *layAktAllg_BK = nullptr;
    QLineEdit *edSumFehlStd = nullptr, *edSumFehlStdU = nullptr, *edFehlstundenGrenzwert = nullptr;
    QLabel *lblAbschnitt = nullptr, *lblUeberFehlStundenGrenze = nullptr, *lblNoteneingabeGesperrt = nullptr;
    QToolBar *navAbschnitt = nullptr;
    QAction *actZurueck = nullptr, *actVor = nullptr, *actEinfuegen = nullptr, *actLoeschen = nullptr,
            *actSpeichern = nullptr, *actAbbrechen = nullptr, *actBearbeiten = nullptr;
    QAction *Act_Extras_Facher_Sort = nullptr, *Act_ZeugnisAbs_Zertifikate = nullptr,
            *Act_ZeugnisAbs_Bemerkungen = nullptr, *actSprungNachOben = nullptr,
            *mniMahnDatum = nullptr;
    QAction *Act_ZeugnisAbs_Nachpruefungen = nullptr, *Act_ZeugnisAbs_Versetzungs_SpielModus = nullptr,
            *Act_ZeugnisAbs_Versetzungs = nullptr;
    // the competence sub-page
    QPointer<QWidget> tsAnkreuzzeugnisse;
    QTableWidget *grsAKF_Faecher = nullptr, *grdAKF = nullptr;
    QLabel *lblKompStufen = nullptr;
    QAction *Act_AnkrKomp_Holen = nullptr, *Act_AnkrKomp_AlleLoeschen = nullptr,
            *Act_AnkrKomp_EinzelfachLoeschen = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Dataset *abschnitte() const;
    void NachpruefungenZeigen();
    // "Versetzungs-/Abschluss-Berechnung" for the current student (versetzungsberechnung.cpp).
    void VersetzungsBerechnung();
    db::Field *feld(const char *name) const;
    QVariant wert(const char *name) const;
    bool setzen(const char *name, const QVariant &wert);
    QString asdJahrgang() const;
    bool abschnittBearbeitbar() const;
    void listenFuellen();
    // the school-year sections, as the term picker shows them
    QList<QPair<QVariant, QString>> schuljahre() const;
    void anzeigen();
    void kompetenzListeFuellen();
    void kompetenzDetailFuellen();
    bool m_fuelltDetail = false;
    void detailsSetzen();
    void abschlussGewaehlt();
    void nachpruefFaecherFuellen();

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_binder = nullptr;
    QWidget *m_abschlussSek = nullptr, *m_abschlussPr = nullptr; // the degree boxes by level
    QPointer<QRadioButton> m_rbNoten;
    bool m_zeigt = false;
    int m_ldSeite = 0;
};

} // namespace mainwindow
