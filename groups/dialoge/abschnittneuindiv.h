#pragma once

// "Abschnitt anlegen": one main learning section in a chosen term for every selected student who
// has none there yet, with class, grade level, branch and the other section data entered by hand.
// The group action opens it for the selection, the student card's term navigator for the current
// student alone. All sections of one "Übernehmen" are written together or not at all.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "groups/dialoge/dialoghilfen.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace db {
class Connection;
}

namespace groups {

struct TAbschnittNeuAngaben
{
    int Schuljahresabschnitts_ID = 0;
    int Klassen_ID = 0;
    int Jahrgang_ID = 0;
    QString ASDSchulgliederung;
    QString PruefOrdnung;
    int Foerderschwerpunkt_ID = 0;
    bool Schwerbehinderung = false;
    QString OrgFormKrz;
    QString Klassenart;
    QString RefPaed;
    int Fachklasse_ID = 0;
    bool fachklasseNoetig = false; // the trade-class panel is shown (vocational schools)
};

// "Angaben unvollständig" when term, grade level or a needed trade class is missing; else empty.
QString AbschnittNeuPruefen(const TAbschnittNeuAngaben &a);

// What a chosen class brings into the fields.
struct TKlassenVorgaben
{
    int Jahrgang_ID = 0;
    QString ASDSchulgliederung, PruefOrdnung, OrgFormKrz, Klassenart;
    int Fachklasse_ID = 0;
    QString FachklasseBezeichnung;
};
std::optional<TKlassenVorgaben> KlassenVorgabenLesen(db::Connection &c, int klassenId);

struct TAbschnittNeuErgebnis
{
    bool ok = false;
    int angelegt = 0;
    int vorhanden = 0;  // students who had a main section in the term already
    int verweigert = 0; // students the user may not change
    QString fehler;     // the database's message when nothing was written
};

// Creates the missing main sections in one transaction (a savepoint inside a caller's one); a
// failure leaves none of them. Class kind and organisation form come from the fields, else from
// the chosen class itself.
TAbschnittNeuErgebnis AbschnittAnlegen(db::Connection &c, const TAbschnittNeuAngaben &a,
                                       const QList<qint64> &schueler,
                                       const std::function<bool(qint64)> &erlaubt);

class TFrm_AbschnittNeuIndiv : public QDialog
{
    Q_OBJECT
public:
    TFrm_AbschnittNeuIndiv(db::Connection *c, QList<qint64> schueler, std::function<bool(qint64)> erlaubt,
                           QWidget *parent = nullptr);

    QComboBox *ledSchuljahr, *ledKlasse, *ledASDJahrgang, *ledSGL, *ledFoerderschweRPunkt, *ledOrgform,
        *ledKlassenart, *ledRefPaed;
    dialoghilfe::TOeffnenBox *ledPruefOrdnung, *lcbxFachKlasse;
    QCheckBox *chbxSchwerstbehinderung;
    QLabel *edFachKlasse;
    QWidget *pnlFachklasse, *pnlRefPaed;

    TAbschnittNeuAngaben Angaben() const;
    bool AbschnittAnlegen();
    void btnOKClick();
    void SchuljahrGewaehlt();
    void KlasseGewaehlt();
    // Before the drop-downs open: false when the list stays closed.
    bool PruefOrdnungenFiltern();
    void FachklassenFiltern();
    const TAbschnittNeuErgebnis &Ergebnis() const { return m_ergebnis; }

private:
    db::Connection *m_c;
    QList<qint64> m_schueler;
    std::function<bool(qint64)> m_erlaubt;
    TAbschnittNeuErgebnis m_ergebnis;
};

} // namespace groups
