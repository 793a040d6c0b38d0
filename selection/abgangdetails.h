#pragma once

// "Details zum Abschluss/Abgang": one row of a student's previous schools and qualifications.
// TAbgangDetailsDaten reads and stores the row (right 12 asked where it writes, one transaction,
// bound values); the take-over of a school number and the catalogue filters are plain functions.

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLineEdit;

namespace db {
class Connection;
class Dataset;
} // namespace db

struct TAbgangZeile
{
    qint64 ID = 0;
    QString AbgangsSchulform, AbgangsSchulNr, AbgangsSchule, AbgangsSchuleAnschr, LSSGL;
    QDate LSBeginnDatum, LSSchulEntlassDatum;
    QString LSBeginnJahrgang, LSJahrgang, AbgangsBeschreibung, BemerkungIntern;
    bool operator==(const TAbgangZeile &) const = default;
};

struct TSchulKatalogEintrag
{
    QString SchulNr, KurzBez, SchulformKrz, Strassenname, HausNr, PLZ, Ort;
};

// The school forms of the origin box: key and text.
const QList<std::pair<QString, QString>> &AbgangsSchulformen();

// Street and house number, ", ", postcode and place (no street: the text begins with ", ").
QString AbgangSchulAnschrift(const TSchulKatalogEintrag &s);
// A chosen school number fills school form, name and address.
void SchulNrUebernehmen(TAbgangZeile &z, const TSchulKatalogEintrag &s);

// Filter texts for the server catalogues; false with the message when the drop-down stays shut.
bool JahrgangsFilter(const QString &schulform, QString *filter, QString *meldung);
bool AbgangsartFilter(const QString &schulform, const QString &lsJahrgang, QString *filter, QString *meldung);

class TAbgangDetailsDaten
{
public:
    explicit TAbgangDetailsDaten(db::Connection &c) : m_c(c) {}

    bool Lesen(qint64 id, TAbgangZeile &z, QString *fehler = nullptr);
    // Needs right 12 (darf12), asked here again.
    bool Speichern(const TAbgangZeile &z, bool darf12, QString *fehler = nullptr);
    // The school catalogue (K_Schule) by school number.
    QList<TSchulKatalogEintrag> Schulen(QString *fehler = nullptr);

private:
    db::Connection &m_c;
};

// A drop-down whose list is built when it opens (and may refuse to open).
class TOeffnenBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool()> VorOeffnen;
    std::function<void()> NachSchliessen;
    void showPopup() override;
    void hidePopup() override;
};

class TForm_ABGangDetails : public QDialog
{
    Q_OBJECT
public:
    TForm_ABGangDetails(TAbgangDetailsDaten &daten, bool bearbeitbar, QWidget *parent = nullptr);

    bool Oeffnen(qint64 id);
    // Catalogues from the server module (tests hand in their own).
    db::Dataset *ZulJahrgaenge = nullptr;
    db::Dataset *Abgangsarten = nullptr;
    db::Dataset *Gliederungen = nullptr;
    std::function<void(const QString &)> GliederungenFiltern;

    TAbgangZeile Zeile() const;
    bool Geaendert() const { return Zeile() != m_alt; }
    bool Gespeichert() const { return m_gespeichert; }

    QComboBox *SchulformBox() const { return cbSchulform; }
    TOeffnenBox *SchulNrBox() const { return cbSchulNr; }
    TOeffnenBox *JahrgangVonBox() const { return cbJgVon; }
    TOeffnenBox *JahrgangBisBox() const { return cbJgBis; }
    TOeffnenBox *AbschlussBox() const { return cbAbschluss; }
    TOeffnenBox *GliederungBox() const { return cbGliederung; }
    QLineEdit *SchuleEdit() const { return edtSchule; }
    QLineEdit *AnschriftEdit() const { return edtAnschrift; }

    void done(int r) override;

private:
    void zeigen(const TAbgangZeile &z);
    void schulNrGewaehlt(int index);
    bool listeFuellen(TOeffnenBox *box, db::Dataset *tabelle, const QString &filter, const QString &feld,
                      const QStringList &anzeige);

    TAbgangDetailsDaten &m_daten;
    bool m_bearbeitbar;
    bool m_gespeichert = false;
    TAbgangZeile m_alt;
    QList<TSchulKatalogEintrag> m_schulen;
    QComboBox *cbSchulform;
    TOeffnenBox *cbSchulNr, *cbGliederung, *cbJgVon, *cbJgBis, *cbAbschluss;
    QLineEdit *edtSchule, *edtAnschrift, *edtBeginn, *edtEnde, *edtBemerkung;
};
