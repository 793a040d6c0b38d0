#pragma once

// "Floskeln verwalten": the phrase library in a filtered grid with colour-marked groups, defaults
// for new rows, generated codes, assignments to the marked phrases, deletion of what the filter
// shows, and the exchange files; with the group editor "Floskelgruppen" and the pick dialog the
// assignments use. The rules and statements live in TFloskeln.

#include <QDialog>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/floskeln.h"
#include "masterdata/stammdateneditor.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace db {
class Connection;
class Dataset;
class MemTable;
class Query;
} // namespace db

// Windows colour numbers (blue, green, red from high to low) and Qt colours.
int FarbeAlsZahl(const QColor &farbe);
QColor FarbeAusZahl(int zahl);

// Picks one value of a data set: one box over the list field, OK once something is chosen.
class TFrmSelectIDFromList : public QDialog
{
    Q_OBJECT
public:
    TFrmSelectIDFromList(const QString &caption, const QString &label, const QString &keyField,
                         const QString &listField, db::Dataset *daten, QWidget *parent = nullptr);
    QComboBox *cbxAuswahl;
    QPushButton *btnOK, *btnCancel;
    QString Wert() const;
};

// The chosen key as text, "" on Cancel.
QString IDAusListeWaehlen(QWidget *owner, const QString &caption, const QString &label,
                          const QString &keyField, const QString &listField, db::Dataset *daten);

class TFrmFloskelgruppen : public QDialog
{
    Q_OBJECT
public:
    TFrmFloskelgruppen(db::Query *gruppen, TSchulForm sf, QWidget *parent = nullptr);
    DataGrid *grdGruppen;
    QPushButton *btnFarbe, *btnSchliessen;
    // The colour of the current group through the colour dialog, posted at once.
    void FarbeWaehlen();
    void done(int r) override;

private:
    db::Query *m_gruppen;
};

class TFrm_FloskelnVerwalten : public TStammdatenEditor
{
    Q_OBJECT
public:
    TFrm_FloskelnVerwalten(db::Connection *connection, TSchulForm sf, QWidget *parent = nullptr);
    ~TFrm_FloskelnVerwalten() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    db::Dataset *NavigatorQuelle() const override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;

    void DeleteAll();
    void ShowGroups();
    void FloskelnImport();
    void FloskelnExport();
    // The four assignment commands of the pop-up menu on the marked phrases (or the current one).
    void Zuweisen(TFloskelSpalte spalte);

    // The filter: a group ("" for all) empties the three other choices; then it is applied.
    void GruppeWaehlen(const QString &gruppe);
    void FilterAnwenden();
    QString FCond() const { return m_bedingung.sql; }
    const TFloskelBedingung &Bedingung() const { return m_bedingung; }
    // The phrases the marks (or the current row) name, as (code, group).
    QList<QPair<QString, QString>> MarkierteFloskeln() const;

    // Whether the user is an administrator (unset: the signed-in user).
    std::function<bool()> IstAdmin;

    QComboBox *cbxGruppe, *cbxFach, *cbxNiveau, *cbxJahrgang;
    QLabel *lblFach;
    QPushButton *btnAlleLoeschen, *btnGruppen, *btnImport, *btnExport;
    DataGrid *grdFloskeln;
    QMenu *pmFloskeln;
    QAction *mniGruppe, *mniFach, *mniJahrgang, *mniNiveau;
    db::Query *qryFloskeln() const { return m_qry.get(); }
    db::Query *qryGruppen() const { return m_gruppen.get(); }

private:
    void gruppenFuellen();
    void listenFuellen();
    void spaltenAufbauen();
    void neuLesen();
    void aufNeueZeile(db::Dataset &d);
    void vorDemSpeichern(db::Dataset &d);
    void berichtZeigen(const TFloskelBericht &b, const QString &titel);
    QString fachWahl() const;

    db::Connection *m_c;
    TSchulForm m_sf;
    std::unique_ptr<TFloskeln> m_floskeln;
    std::unique_ptr<db::Query> m_qry, m_gruppen;
    std::unique_ptr<db::MemTable> m_faecher, m_jahrgaenge;
    TFloskelBedingung m_bedingung;
    QString m_hauptgruppe;
    bool m_fuellen = false;
};
