#pragma once

// The class editor "Klassen und Versetzungstabelle bearbeiten": the classes of one term in a
// list with their order, a detail panel of the selected class, its class teachers, and the copy
// of class data to the students. The rules (statistics name, primary-school grade and letter,
// regulation filter, layout by school form) are functions a test runs without the window.

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/stammdateneditor.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class QToolBar;
class TFeldBinder;
class TSchulKlasse;

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

// --- rules

// The statistics name a new class gets from its name: capitals, at most 6 characters.
QString KlasseASDAusName(const QString &klasse);
// A primary school's statistics name: grade (first two characters) and letter (the third).
QPair<QString, QString> GSKlasseZerlegen(const QString &asdKlasse);
QString GSKlasseZusammensetzen(const QString &jahrgang, const QString &buchstabe);
QStringList GSJahrgaenge();      // "1E", "2E", "JU", "03", "04"
QStringList GSParallelitaeten(); // "A" .. "Z"

// The filter of the server's regulation list for a class; "" with a message when the class lacks
// its branch or grade level (the list then does not open). Values are quoted by the filter helper.
QString PruefOrdnungFilter(const QString &sgl, const QString &asdJahrgang, const QString &schulformKrz,
                           QString *meldung);

// What the panel shows by school form.
struct TKlassenLayout
{
    bool klassenart = true;
    bool fachklasse = false;
    bool orgForm = true;
    bool pruefOrdnung = true;
    bool tso = true;             // list column 2 (part site)
    bool statistikSpalte = true; // list column 3
    bool gsAuswahl = false;      // grade and letter instead of statistics name and grade level
    bool jahrgangSpalte = true;
    bool sommerSem = false;
    QString gliederungTitel = QStringLiteral("Schulgliederung");
    QString statistikTitel = QStringLiteral("Statistik-Bez.");
    QString ankreuzText = QStringLiteral("In dieser Klasse werden Ankreuzkompetenzen verwendet");
};
TKlassenLayout KlassenLayout(TSchulForm sf, int anzJgsJahr);

// A pick list that may refuse to open and takes its narrowing back when it closes.
class TKlassenAuswahl : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool()> VorOeffnen;
    std::function<void()> NachSchliessen;
    void showPopup() override;
    void hidePopup() override;
};

class TFrm_KlassenBearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_KlassenBearbeiten(QWidget *parent = nullptr);
    ~TFrm_KlassenBearbeiten() override;

    // Form events.
    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void FormDestroy();
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;
    void NurSichtbarSetzen(bool nurSichtbare) override;

    // The copy of class data to the active students of the current class.
    bool DatenAufSchuelerUebetragen();
    void AdjustComponents();

    void grdListGetCellParams(int row, int column, QStyleOptionViewItem &option);
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnExcelExportClick() { ExcelExport(); }
    void btnUpdateSchuelerdatenClick() { DatenAufSchuelerUebetragen(); }
    void mniCopyDataClick();
    void edKurzformExit();
    bool lcbxPruefOrdnungDropDown();
    void lcbxPruefOrdnungCloseUp();
    bool lcbxFachklasseDropDown();
    void lcbxFachklasseCloseUp();
    // False with "Falscher Eintrag" when the typed follow-up class is not in the list.
    bool lcbxFKlasseNotInList(const QString &text);
    void lcbxASDJahrgangKeyValueChanged();
    void lucbxSJAKeyValueChanged();
    void cbxGS_JahrgCloseUp();
    void cbxGS_ParallCloseUp();
    void dsKlassenDataChange();
    bool navLehrerBeforeAction();

    // Controls (named as the window names them).
    DataGrid *grdList, *grdLehrer;
    QPushButton *btnMoveUp, *btnMoveDown, *btnExcelExport, *btnUpdateSchuelerdaten;
    QAction *mniCopyData;
    QWidget *pnlDetails;
    QLineEdit *edKurzform, *edBezeichnung, *edASDKlasse;
    QComboBox *lcbxASDJahrgang, *lcbxSchulgliederung, *lcbxVKlasse, *lcbxOrgForm, *lcbxTSO, *lcbxKlassenart,
        *cbxGS_Jahrg, *cbxGS_Parall, *lucbxSJA;
    TKlassenAuswahl *lcbxPruefOrdnung, *lcbxFachklasse, *lcbxFKlasse;
    QCheckBox *chbxSichtbar, *chbxSommerSem, *chbxNotenGesperrt, *chbxAnkreuz;
    QLabel *lblSchulgliederung, *lblASDKlasse, *lblJahrgang, *lblFachklasse, *lblKlassenart, *lblOrgForm,
        *lblPruefOrdnung, *lblGS;
    QToolBar *navLehrer;
    bool ReihenfolgeGeaendert = false;

private:
    TSchulKlasse *klassen() const;
    db::Query *daten() const;
    void spaltenAufbauen();
    void detailsAnzeigen();
    void listenFuellen();
    void klassenlehrerLesen();
    QVariant wert(const char *feld) const;
    bool setzen(const char *feld, const QVariant &wert);
    int aktuellerAbschnitt() const;

    TKlassenLayout m_layout;
    std::unique_ptr<db::DataSource> m_quelle;
    TFeldBinder *m_binder = nullptr;
    std::unique_ptr<db::Query> m_jahrgaenge, m_folgeklassen, m_lehrer, m_lehrerListe, m_abschnitte;
    qint64 m_lehrerKlasse = -1;
    bool m_anzeigen = false;
};
