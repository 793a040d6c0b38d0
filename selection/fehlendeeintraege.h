#pragma once

// "Auf fehlende Feldeinträge filtern": the server's definitions of examinable fields, checked
// before they are offered (the field a column of Schueler, the tables the student list's own,
// the fragment one expression), and the condition that narrows the list to the empty ones.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "selection/sqlbedingung.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace selection {

struct TFehlEintrag
{
    QString Beschreibung, Feldname, SQLText, Tabellen, Feldtyp;
};

struct TFehlAngebot
{
    QList<TFehlEintrag> Eintraege; // sorted by description
    QStringList Abgelehnt;         // descriptions of refused definitions
};

// The rows of the school form (own abbreviation), each checked against the school database.
TFehlAngebot FehlendeEintraegeAngebot(db::Dataset &tabelle, const QString &schulform,
                                      db::Connection &connection);
// The test's part of the condition.
SqlBedingung FehlEintragBedingung(const TFehlEintrag &e);

} // namespace selection

class TFrm_FilterFehlEndeEintraege : public QDialog
{
    Q_OBJECT
public:
    struct Host
    {
        // The list's filter when the dialog opened.
        selection::SqlBedingung AlteBedingung;
        QString AlteBedingungText;
        bool AndererFilterAktiv = false;
        // Sets condition and text (kind individual) and shows the list: the number of students.
        std::function<int(const selection::SqlBedingung &, const QString &text)> Testen;
        // Restores the remembered filter and shows the list.
        std::function<void()> Wiederherstellen;
    };

    TFrm_FilterFehlEndeEintraege(const selection::TFehlAngebot &angebot, Host host,
                                 QWidget *parent = nullptr);

    int Testen();
    void reject() override;

    QComboBox *cbxFeld = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnTesten = nullptr, *btnUebernehmen = nullptr, *btnAbbrechen = nullptr;

private:
    QList<selection::TFehlEintrag> m_eintraege;
    Host m_host;
    bool m_getestet = false;
};
