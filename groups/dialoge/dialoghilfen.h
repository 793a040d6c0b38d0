#pragma once

// Small helpers of the group dialogs: drop-down lists filled from the school database or a
// catalogue table, with an empty first entry where an empty choice means "unchanged".

#include <QComboBox>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QCheckBox;
class TDatumFeld;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace groups::dialoghilfe {

// A drop-down that narrows its list before it opens (false: stays closed) and widens it after.
class TOeffnenBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<bool()> VorOeffnen;
    std::function<void()> NachSchliessen;
    void showPopup() override
    {
        if (!VorOeffnen || VorOeffnen())
            QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (NachSchliessen)
            NachSchliessen();
    }
};

// Key in the first column, the other columns joined by " - " as the text.
void ListeAusSql(QComboBox *box, db::Connection *c, const QString &sql, const QVariantList &werte = {},
                 bool leerEintrag = true);
// Key and shown field of a catalogue table (nothing when the table or a field is missing).
void ListeAusTabelle(QComboBox *box, db::Dataset *tabelle, const QString &schluessel, const QString &anzeige,
                     bool leerEintrag = true);
// Fixed entries: text and value alike.
void ListeAusTexten(QComboBox *box, const QStringList &texte, bool leerEintrag = true);
// The chosen key; invalid for the empty entry.
QVariant Schluessel(const QComboBox *box);
// Chooses the entry with that key (the empty one when none has it).
void SchluesselSetzen(QComboBox *box, const QVariant &schluessel);

// A date that counts only while its switch is on: a field the office types into ("3.4.12"), preset
// to today and enabled with the switch. The row holds both; the switch and the field are named.
QWidget *SchalterDatum(QWidget *parent, const char *feldName, const char *schalterName, QCheckBox *&schalter,
                       TDatumFeld *&feld);
// The date while the switch is on; null otherwise.
QDate SchalterDatumWert(const QCheckBox *schalter, const TDatumFeld *feld);
// The German message for a switched-on field whose text is no whole date ("Entlassdatum: ..."); empty
// when the date may be used.
QString SchalterDatumFehler(const QCheckBox *schalter, const TDatumFeld *feld, const QString &bezeichnung);

} // namespace groups::dialoghilfe
