#pragma once

// The main window shell: registry set-up at creation, the session start on first showing
// (sign-in, server checks, settings), the close question and the log-off at closing.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QWidget;

class Tfrm_Hauptformular : public QMainWindow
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
    void KorrektesSchuljahrPruefen();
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

    QAction *actKennwortAendern;
    QAction *actAktiveBenutzer;
    QAction *actBenutzerverwaltung;
    QAction *actProgrammBeenden;

signals:
    // The session could not start: the program ends.
    void sitzungFehlgeschlagen();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    void freeSplash();
    void freeDatenmodule();

    bool m_sitzungAktiv = false;
    bool m_started = false;
    bool m_autoStart = true;
    bool m_closeWithoutSaving = false;
    bool m_closed = false;
    bool m_eigeneDatenmodule = false;
    bool m_eigenesDM2 = false;
    QWidget *m_splash = nullptr;
    // The user's marked students as stored; the list itself is group processing's.
    QString m_markierteSchueler;
    QPointer<QMenu> m_katalogMenue;
    QLabel *m_statusUser;
    QLabel *m_statusDb;
    QLabel *m_statusSchule;
    bool m_schuljahrWarnung = false;
    bool m_schulpflichtAktionSichtbar = false;
    int m_lernAbschnittsseite = 0;
    QStringList m_ausgefuehrteSchritte;
};
