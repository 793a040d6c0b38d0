#pragma once

// "Stundentafel zuweisen": picks a timetable template that fits the selection and its subjects;
// the choice goes into the engine's DatenListe, UeberSchreiben and Loeschen.

#include <QDialog>
#include <QStringList>

#include "groups/grids/stundentafelwahl.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

namespace groups {

class TFrm_StundentafelWaehlen : public QDialog
{
    Q_OBJECT
public:
    // The selection's vocational classes, branches and grade levels decide the filter.
    TFrm_StundentafelWaehlen(db::Connection *con, TSchulForm sf, const QStringList &fachklassen_IDs,
                             const QStringList &gliederungen, const QStringList &jahrgang_IDs,
                             const QString &auswahlTitel, QWidget *parent = nullptr);

    void setNurAuswahl(bool nurAuswahl);
    // Reads the templates; asks "Nichts gefunden" when none fits.
    void FormShow();

    QStringList DatenListe;
    bool UeberSchreiben = false;
    bool Loeschen = false;

    QGroupBox *gbTafeln;
    QTreeWidget *grdST;
    QCheckBox *chbxStdTafelAktualisieren, *chbxFaecherLoeschen;
    QPushButton *btnStdTafelOK, *btnStdTafelAbOrt;

public slots:
    void btnStdTafelOKClick();

private:
    void tafelnLesen(bool mitBedingung);
    void faecherLesen(QTreeWidgetItem *tafel);

    db::Connection *m_con;
    TStdTafelFilter m_filter;
    QString m_titel;
};

} // namespace groups
