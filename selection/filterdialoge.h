#pragma once

// The chooser of a stored filter and the dialog that saves or deletes one.

#include <QDialog>
#include <QList>

#include "selection/filter.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QGroupBox;

// "Vorhandenen Filter auswählen"
class TFrm_FilterAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FilterAuswahl(const QList<TGespeicherterFilter> &filter, QWidget *parent = nullptr);
    // Index into the list, -1 without a choice.
    int Gewaehlt() const;
    QTableWidget *Raster() const { return m_raster; }
    QPushButton *UebernehmenKnopf() const { return m_uebernehmen; }

private:
    QTableWidget *m_raster;
    QPushButton *m_uebernehmen;
};

// "Filterdefinition speichern" (fMode 1) or "Filterdefinition bearbeiten" (fMode 0: delete).
class Tfrm_FilterSpeichern : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_FilterSpeichern(db::Connection &connection, QWidget *parent = nullptr);

    int fMode = 1;
    QString fSQLText, fKlartext, fArt, fSQLTabellen;

    // Reads the stored filters and sets the captions for the mode; call after setting the fields.
    void Vorbereiten();
    // "Übernehmen": saves (closes on success) or deletes after the question.
    void Uebernehmen();
    // A double click on the grid: saves like the button, or deletes and stays open.
    void RasterDoppelklick();
    // The row stored in save mode.
    const TGespeicherterFilter &Gespeichert() const { return m_gespeichert; }

    QTableWidget *Raster() const { return m_raster; }
    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *BeschreibungEdit() const { return m_beschreibung; }
    QPushButton *UebernehmenKnopf() const { return m_uebernehmen; }

private:
    void rasterFuellen();
    void zeileZeigen();
    bool loeschen();

    db::Connection &m_connection;
    QList<TGespeicherterFilter> m_filter;
    TGespeicherterFilter m_gespeichert;
    QTableWidget *m_raster;
    QGroupBox *m_neu;
    QLineEdit *m_name;
    QLineEdit *m_beschreibung;
    QPushButton *m_uebernehmen;
};
