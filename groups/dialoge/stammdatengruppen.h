#pragma once

// Group actions on the students' master data: a company or general address for every student,
// ID-card numbers from the school's number range, deleting one remark kind or characteristic,
// and tidying the document folders. Each operation writes in one transaction per run, for the
// students whose master data the user may change.

#include <QDate>
#include <QDialog>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

#include "groups/gruppenoperationen.h"

class QCheckBox;
class QComboBox;
class TDatumFeld;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace groups {

class TGruppenAktion;

// What the address search hands back ("Adresse_ID", "AdressE1", ...).
using TAdressErgebnis = QSharedPointer<QVariantMap>;

// Options: "Adresse_ID", and optional "Vertragsart_ID", "Vertragsbeginn", "Vertragsende"
// (yyyy-MM-dd), "Praktikum" (bool), "Ansprechpartner_ID", "Betreuungslehrer_ID". A student who
// has a row for the address keeps it.
TLaufErgebnis BetriebZuweisen(TGruppenAufruf &aufruf);

// Options: "beginn" (the range start), "wiederverwenden", "loeschen" (the group's numbers go
// first, for the permitted students). The run ends at the first student not permitted.
TLaufErgebnis AusweisnummernGenerieren(TGruppenAufruf &aufruf);
// The next free number from `kandidat` on, compared as text with the used numbers.
qint64 NaechsteAusweisnummer(qint64 kandidat, const QStringList &benutzt);

// Options: "art" ("Vermerk" or "Merkmal"), "schluessel" (the remark kind's ID or the
// characteristic's short text). All students or none.
TLaufErgebnis VermerkeMerkmaleLoeschen(TGruppenAufruf &aufruf);

class TFrm_GruppenBetrieb : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GruppenBetrieb(TGruppenAktion *engine, QWidget *parent = nullptr);

    QLineEdit *edAdresse;
    QPushButton *btnAuswahl;
    QComboBox *cbAnsprechpartner, *cbLehrer, *cbBeschaeftigungsart;
    QCheckBox *chbxBeginn, *chbxEnde, *chbxPraktikum;
    TDatumFeld *edVertragsbeginn, *edVertragsende;
    QPushButton *btnOK;
    qint64 FAdr_ID = 0;

    // Takes the address (as the search's OK does): name shown, contacts listed, OK enabled.
    void AdresseSetzen(qint64 adresseId);
    void btnAuswahlClick();
    QVariantMap Optionen() const;
    void btnOKClick();

private:
    TGruppenAktion *m_engine;
};

class TFrm_AusweisNummern : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AusweisNummern(TGruppenAktion *engine, QWidget *parent = nullptr);

    QCheckBox *chbxLoeschen, *chbxWiederverwenden;
    void btnStartClick();

private:
    TGruppenAktion *m_engine;
};

class TFrm_VermerkeMerkmaleLoeschen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_VermerkeMerkmaleLoeschen(TGruppenAktion *engine, QWidget *parent = nullptr);

    QRadioButton *rbVermerk, *rbMerkmal;
    QComboBox *cbEintrag;
    QPushButton *btnOK;
    void btnOKClick();

private:
    void listeFuellen();
    TGruppenAktion *m_engine;
};

class TFrm_DokVerwLeeren : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_DokVerwLeeren(TGruppenAktion *engine, QWidget *parent = nullptr);

    QCheckBox *chbxNurLeere, *chbxSicherung;
    QLineEdit *edSicherung;
    QPushButton *btnVerzeichnis, *btnOK;
    void btnOKClick();

private:
    void zustand();
    TGruppenAktion *m_engine;
};

} // namespace groups
