#pragma once

// The small option dialogs that group actions on subjects, grades and remarks ask first. They
// write nothing: the caller reads their properties after OK. Each registers for its callers (the
// group window's sequences by class, kind 51 through the engine).

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/util/schooltypes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace db {
class Connection;
}

namespace groups {

// "Fächer/Leistungsdaten holen": which grades to fetch.
class TFrm_NotenHolOptionen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_NotenHolOptionen(TSchulForm sf, QWidget *parent = nullptr);

    // "V", "K", "A", "F" for the buttons in order; the null character when none is chosen.
    QChar DieNotenart() const;
    bool VorhandeneLoeschen() const;
    // The letters of the grade kinds offered ("VKA"); the subjects-only button follows the school form.
    void setErlaubteNotenarten(const QString &arten);

    QRadioButton *rbVornoten, *rbKlausurnoten, *rbAbschlussnoten, *rbNurFaecher;
    QCheckBox *chbxLoeschen;
    QPushButton *btnOK;

private:
    TSchulForm m_sf;
};

// "Woher sollen die Daten geholt werden?"; -1 when cancelled, else 0 or 1.
class TFrm_GliederungDHolOptionen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GliederungDHolOptionen(QWidget *parent = nullptr);
    int HolOption() const;

    QRadioButton *rbAktuell, *rbAbitur;
    QPushButton *btnOK;
};
int GliederungDHolOptionWaehlen(QWidget *parent = nullptr);

// The setting MindestNoteAbgeschlFach, the preset limit grade of the next dialog (empty when unset).
QString MindestNoteEinstellung();

// Options of "Abgeschlossene Fächer holen".
class TFrm_ABGeschlFaecherOptionen : public QDialog
{
    Q_OBJECT
public:
    // `mindestNote`: the setting's default limit grade; anything but "1" .. "6" keeps "3".
    TFrm_ABGeschlFaecherOptionen(TSchulForm sf, const QString &mindestNote, QWidget *parent = nullptr);

    void setMessageText(const QString &text);
    bool FachBemerkungenUebernehmen() const;
    bool NurAktuelleGliederungUebernehmen() const;
    bool NurAktuelleFachKlasseUebernehmen() const;
    QString GrenzNote() const;

    QLabel *lblMeldung;
    QCheckBox *chbxFachBem, *chbxNurGliederung, *chbxNurFachklasse;
    QComboBox *cbxGrenzNote;
};

// The grade kinds offered by target table: display text and grade column.
QList<QPair<QString, QString>> AbschlussNotenarten(const QString &tabellenname, int jahrgang);

// "Abschlussnoten aus Teilleistungen ermitteln".
class TFrmBKAbschlussNotenAusTeilleistungen : public QDialog
{
    Q_OBJECT
public:
    TFrmBKAbschlussNotenAusTeilleistungen(db::Connection *c, const QString &tabellenname, int jahrgang,
                                          QWidget *parent = nullptr);

    QString Notenfeld() const;
    qint64 TeilleistungID() const;
    bool UeberSchreiben() const;

    QComboBox *cbxNotenart, *cbxTeilleistung;
    QCheckBox *chbxUeberschreiben;
    QPushButton *btnOK;

private:
    void freigeben();
};

// "Bemerkungs-Art auswählen".
class TFrm_Bemerkungsart : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Bemerkungsart(QWidget *parent = nullptr);
    int BemerkungsArt() const; // 0 .. 5
    bool InhaltErhalten() const;
    bool NeueZeile() const;

    QButtonGroup *rgArt;
    QCheckBox *chbxErhalten, *chbxNeueZeile;
};

// "Fächer ohne Noten suchen": whether only the subjects shown on the certificate are checked.
class TFrm_FaecherOhneNotenOptionen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FaecherOhneNotenOptionen(QWidget *parent = nullptr);
    bool NurZeugnisrelevant() const;

    QCheckBox *chbxNurZeugnisrelevant;
};

// "Auswählen": a check list filled from a read-only query or item by item.
class TFrmSelectFromCheckListbox : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSelectFromCheckListbox(QWidget *parent = nullptr);

    db::Connection *Connection = nullptr;
    QString DisplayFields;                        // comma-separated
    QString DisplayFormat = QStringLiteral("%s"); // one "%s" per display field
    QString IDField;
    int Columns = 2;
    // The query; it runs read-only, its text comes from the program.
    void setSQLText(const QString &sql) { m_sql = sql; }
    const QString &SQLText() const { return m_sql; }

    void AddItem(const QString &text); // ID 0
    void GetSelectedItems(QStringList &liste) const;
    QString SelectedIDs() const;
    // Fills the list (on show); false with the database's message when the query fails.
    bool Fuellen(QString *fehler = nullptr);
    void Suchen(const QString &text);
    void AlleSetzen(bool an);
    void AusgewaehlteSetzen(bool an);

    QListWidget *lstItems;
    QLineEdit *edSuchen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_sql;
    bool m_gefuellt = false;
};

} // namespace groups
