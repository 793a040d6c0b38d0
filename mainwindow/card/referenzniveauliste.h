#pragma once

// The reference-level column of the language sequence on "Laufbahninfo": while its cell is current
// the pick list holds the levels of the row's language; without a language the list does not
// open ("Bitte wählen Sie eine Sprache aus"); elsewhere it holds the levels of all languages.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class DataGrid;

namespace mainwindow {

inline const QString kSpracheWaehlen = QStringLiteral("Bitte wählen Sie eine Sprache aus");

class TReferenzniveauListe : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TReferenzniveauListe(QWidget *seite);
    void Einrichten(TSchuelerKartei &kartei) override;

    // The pick list for the grid's current cell; false (with the message when melden) when the
    // reference-level cell of a row without language is current.
    bool ListeSetzen(bool melden = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool niveauZelle() const;
    QPointer<DataGrid> m_grid;
};

} // namespace mainwindow
