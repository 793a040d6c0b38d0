#pragma once

// Assigning certificate templates ("Zeugnisvorlagen zuweisen"): which report template prints which
// certificate kind, grade level, kind of leaving, qualification and vocational class. The list
// shows the rows read-only, the panel edits the current one; the main window's navigator inserts
// and deletes. The filters of the qualification and vocational-class lists are functions a test
// runs without the window.

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/stammdateneditor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFeldBinder;
class TKlassenAuswahl;

namespace db {
class DataSource;
class Query;
} // namespace db

// The certificate kinds a school form offers, in their order: (code, "name (code)").
QList<QPair<QString, QString>> ZeugnisartenFuerSchulform(TSchulForm sf);
// The kinds of leaving with "<leer>" as -1.
QList<QPair<int, QString>> ZeugnisAbschlussArten();
// The filter of the regulation options for "Abschluss" (bildungsgang 'A') or "berufsbezogener
// Abschluss" ('B'); asdJahrgang and sgl of the chosen grade level ("" when none), poKrz the
// regulation of "Filter auf Prüfungsordnung". Values quoted by the filter helper; "" means no
// filter (the vocational list without a grade level).
QString ZeugnisAbschlussFilter(QChar bildungsgang, const QString &asdJahrgang, const QString &sgl, bool bk,
                               const QString &poKrz);
// The template path as the column keeps it: Windows clients share it, so with backslashes.
QString ReportvorlageSpeicherform(const QString &pfad);

class TFrm_ZeugnisvorlagenZuweisen : public TStammdatenEditor
{
    Q_OBJECT
public:
    // zrv: the assignment query (the student detail module's qryZRV); none: one of its own.
    explicit TFrm_ZeugnisvorlagenZuweisen(db::Query *zrv = nullptr, QWidget *parent = nullptr);
    ~TFrm_ZeugnisvorlagenZuweisen() override;

    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    db::Dataset *NavigatorQuelle() const override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;

    bool cbxAbschlussartDropDown();
    bool lcbxAbschlussDropDown();
    void lcbxAbschlussCloseUp();
    bool lcbxAbschlussBBDropDown();
    void lcbxAbschlussBBCloseUp();
    bool lcbxFachklasseDropDown();
    void lcbxFachklasseCloseUp();
    // The template file chosen in the report folder; false when cancelled.
    bool dlgSelFileButtonDown();

    // The report folder the file dialog starts in (the settings' when unset).
    QString ReportOrdner;

    DataGrid *grdList;
    QWidget *pnlDetails, *pnlBK;
    QLineEdit *edBeschreibung, *edGruppe, *edReportvorlage;
    QComboBox *lcbxJahrgang, *cbxAbschlussart, *cbxZeugnisart, *lcbxPOFilter;
    TKlassenAuswahl *lcbxAbschluss, *lcbxAbschlussBB, *lcbxFachklasse;
    QLabel *lblAbschluss;
    QPushButton *dlgSelFileButton;

private:
    db::Query *zrv() const { return m_zrv; }
    bool schreibbar() const;
    bool setzen(const char *feld, const QVariant &wert);
    void anzeigen();
    void jahrgangDaten(QString &asd, QString &sgl) const;
    bool optionenFiltern(QChar bildungsgang);

    db::Query *m_zrv;
    std::unique_ptr<db::Query> m_eigene, m_jahrgaenge;
    std::unique_ptr<db::DataSource> m_quelle;
    TFeldBinder *m_binder = nullptr;
    bool m_bk = false;
};
