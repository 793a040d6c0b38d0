#pragma once

// "KAoA-Merkmale eingeben": one career-orientation characteristic (category, characteristic,
// additional characteristic and, by the latter's option kind, a free text, occupational field,
// follow-up option or level-4 entry) for the group's students, for one student from the card, or
// an existing entry edited. The lists are keyed by the catalogue entries' IDs, so that a preset
// finds its entry whatever code the catalogue gives it.

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
class MemTable;
} // namespace db

namespace groups {

class TGruppenAktion;

enum class TKAoAOption { Keine, Anschlussoption, Freitext, FreitextBeruf, Berufsfeld, Ebene4 };
// The option kind of an additional characteristic (empty: none); nothing for an unknown value.
std::optional<TKAoAOption> KAoAOptionAus(const QString &optionsart);
// "Keine Option", "Anschlussoption", ...
QString KAoAOptionCaption(TKAoAOption option);

struct TKAoAEingabe
{
    int sja = 0;
    QString jahrgang;
    std::optional<QString> bemerkung; // nothing: NULL (the free text is not shown)
    int kategorie = 0, merkmal = 0, zusatzmerkmal = 0;
    int berufsfeld = 0, anschlussoption = 0, ebene4 = 0; // 0: NULL
};

// "Angaben unvollständig" without category, characteristic or additional characteristic.
QString KAoAPruefen(const TKAoAEingabe &e);
// Whether the option's further input is missing (the question before saving).
bool KAoAWeitereFehlen(TKAoAOption option, const TKAoAEingabe &e);

struct TKAoAErgebnis
{
    bool ok = false;
    int geschrieben = 0;
    bool ohneAbschnitt = false; // edit: the student has no section in the chosen term
    QString fehler;
};
// New rows for the students' main sections in the term (students without one get none), all in
// one transaction.
TKAoAErgebnis KAoAEinfuegen(db::Connection &c, const QList<qint64> &schueler, const TKAoAEingabe &e);
// Moves and changes an entry; without a section of its student in the term nothing is written.
TKAoAErgebnis KAoAAendern(db::Connection &c, qint64 id, const TKAoAEingabe &e);

class TFrm_KAoAMerkmaleEingeben : public QDialog
{
    Q_OBJECT
public:
    TFrm_KAoAMerkmaleEingeben(db::Connection *c, TGruppenAktion *engine = nullptr, QWidget *parent = nullptr);
    ~TFrm_KAoAMerkmaleEingeben() override;

    qint64 ID = 0;
    qint64 Schueler_ID = 0;

    QWidget *layMain;
    QComboBox *ledSchuljahr, *cbxJahrgang, *ledGliederung, *ledKategorie, *ledMerkmal, *ledZusatzmerkmal,
        *ledBerufsfeld, *ledAnschlussoption, *ledEbene4;
    QLabel *lblJahrgang, *lblGliederung, *lblZusatzmerkmal, *lblOption;
    QLineEdit *edFreitext;
    QPushButton *btnOK, *btnSchliessen;

    void AktuelleDatenSetzen(qint64 id, int sja_id, const QString &jg, const QString &gl, int kat_id,
                             int mm_id, int zm_id, int bf_id, int ao_id, int sbo_e4_id, const QString &ft);
    void JahrgangGewaehlt();
    void GliederungGewaehlt();
    void KategorieGewaehlt();
    void MerkmalGewaehlt();
    void ZusatzmerkmalGewaehlt();
    TKAoAEingabe Eingabe() const;
    void btnOKClick();
    Q_INVOKABLE void FormCloseQuery();
    // Rows written by the last save.
    int Geschrieben() const { return m_geschrieben; }

private:
    void optionenLeeren();
    void merkmalLeeren();
    void kategorieLeeren();
    void liste(QComboBox *box, db::MemTable *tabelle);
    QString bezeichner(db::MemTable *tabelle, int id) const;
    bool bk() const;

    db::Connection *m_c;
    TGruppenAktion *m_engine;
    TKAoAOption m_option = TKAoAOption::Keine;
    int m_geschrieben = 0;
};

} // namespace groups
