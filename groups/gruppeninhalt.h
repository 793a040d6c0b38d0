#pragma once

// The group window: never shown as a window of its own; its panel layGroupProcessMain goes into
// the main window's right pane. Each ribbon entry of group processing shows one tab's buttons
// in the scroll box on the left; the engine embeds the running action's dialog beside them.
// The buttons and their rules are data (gruppenknoepfe.h); the window applies them and runs
// the short sequences of its own buttons.

#include <QChar>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppenknoepfe.h"
#include "groups/gruppenlauf.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

namespace groups {

class TGruppenAktion;

class TFrm_GruppenInhalt : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_GruppenInhalt(TGruppenAktion &engine, QWidget *parent = nullptr);
    ~TFrm_GruppenInhalt() override;

    QWidget *layGroupProcessMain;
    QWidget *layGroupProcessLeft;
    QSplitter *Splitter1;
    QGroupBox *rgrpSel;
    QRadioButton *rbAlle;
    QRadioButton *rbMarkiert;
    QScrollArea *ScrollBoxMain;
    QWidget *ScrollInhalt;
    QLabel *lblGroupActionType;
    QTabWidget *pgctrlAllg;

    // --- seams; the defaults read the program's objects
    // The situation the button rules read.
    std::function<TKnopfLage()> lageQuelle;
    // (marked rows of the grid, students in the list).
    std::function<std::pair<int, int>()> markierungsZahlen;
    // Questions: the answer (ui::mrOk, mrCancel, mrYes, mrNo).
    std::function<int(const QString &text, int typ, int knoepfe)> frageQuelle;

    void FormCreate();
    void SchaltflaechenEinrichten();
    void SchaltflaechenFreigeben();
    void OnSchuelerChecked(bool flag = false);
    void rgrpSelClick();
    // The tab by name ("tsAllgemein"); its buttons go into the scroll box.
    void ActivateButtonSet(QWidget *ATab);
    void ActivateButtonSet(const QString &tabName);
    void MoveButtonSet(QWidget *ASrc, QWidget *ADst);

    QWidget *Tab(const QString &name) const;
    QPushButton *Knopf(const QString &name) const;
    QWidget *AktiverTab() const { return FLastActiveBtnControl; }
    // Buttons now in the scroll box, top to bottom.
    QList<QPushButton *> SichtbareKnoepfe() const;
    int rgrpSelIndex() const;
    void setRgrpSelIndex(int index);

    TGruppenAktion &Engine() { return m_engine; }
    TKnopfLage Lage() const;

    // --- what the buttons do (gruppenknoepfe.cpp)
    void starte(TGruppenAktionsArt art);
    void frei();
    void fuellen();
    bool bestaetigung(const QString &text); // Yes/No: Yes
    bool warnung(const QString &text);      // OK/Cancel: OK
    bool information(const QString &text);  // OK/Cancel: OK
    void hinweis(const QString &text);      // OK only
    bool hauptDialog(const QString &name, const QVariantMap &args = {});
    // A named function over the selection with its arguments; false when none is registered.
    bool funktion(const QString &name, const QVariantMap &optionen);
    // The term chooser: the chosen term, 0 when cancelled.
    int abschnittWaehlen();

    void FehlstundenSummenBerechnen();
    void AbgeschlosseneFaecherHolen();
    void BKLeistungsdatenHolen();
    void PruefungsSchrittAusfuehren(QChar modus);
    void VorlaeufigeAbschlussnoten();
    void AbiLeistungsdatenHolen();
    enum class TAbiSchritt { KurseMarkieren, Zulassung, Muendlich, Endergebnis };
    void AbiturSchleife(TAbiSchritt schritt);
    void AbiturJahrSetzen();
    void MahnungenAutomatischSetzen();

    // The students of the selection as last built whose grade data the user may change.
    QList<qint64> erlaubteLD() const;
    // The last sequence's result (tests, the message list).
    const TLaufErgebnis &LetztesErgebnis() const { return m_ergebnis; }

protected:
    bool eventFilter(QObject *objekt, QEvent *ereignis) override;

private:
    void knoepfeAnlegen();
    void platzPruefen();
    void breiteAnpassen();
    // Walks the students with the group lock held and progress; false when cancelled.
    bool schleife(const QList<qint64> &ids, const std::function<void(qint64)> &schritt);
    void ergebnisMelden(const QString &caption, const QStringList &zeilen);

    TGruppenAktion &m_engine;
    QPointer<QWidget> FLastActiveBtnControl;
    QPointer<QWidget> m_platz;
    QButtonGroup *m_auswahl = nullptr;
    TLaufErgebnis m_ergebnis;
};

// Creates the one group window for the engine (the engine's kind gaUnknown calls it).
QWidget *GruppenfensterErzeugen(TGruppenAktion &engine);

} // namespace groups
