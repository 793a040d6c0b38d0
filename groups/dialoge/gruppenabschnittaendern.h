#pragma once

// "Konferenz- und Zeugnis-Datum setzen": the conference and certificate dates of one term's main
// sections for the selection. The operation runs student by student through the run frame
// (options "abschnitt", "konferenzdatum", "zeugnisdatum" as yyyy-MM-dd); the window asks for them.

#include <QDate>
#include <QDialog>

#include "groups/gruppenoperationen.h"

class QComboBox;
class TDatumFeld;
class QCheckBox;
class QProgressBar;
class QWidget;

namespace groups {

class TGruppenAktion;

// "Fehlerhafte Datumsangaben" when neither date is given; else empty.
QString AbschnittsDatenPruefen(const QDate &konferenz, const QDate &zeugnis);
TLaufErgebnis Execute_AbschnittAEndern(TGruppenAufruf &aufruf);

class TFrm_GruppenAbschnittAEndern : public QDialog
{
    Q_OBJECT
public:
    TFrm_GruppenAbschnittAEndern(TGruppenAktion *engine, QWidget *parent = nullptr);

    QComboBox *ledJahr;
    QCheckBox *chbxKonfDatum, *chbxZeugnisDatum;
    TDatumFeld *edKonfDatum, *edZeugnisDatum;
    QProgressBar *ProgressBar;
    QWidget *pnlErgebnis;

    QDate KonferenzDatum() const;
    QDate ZeugnisDatum() const;
    void btnOKClick();

private:
    TGruppenAktion *m_engine;
};

} // namespace groups
