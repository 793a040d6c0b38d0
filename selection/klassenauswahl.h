#pragma once

// Two small choosers of the student card: the class a student changes into within the school
// ("Klasse auswählen") and the extra address line beside the house number.

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

struct TKlassenEintrag
{
    qint64 ID = 0;
    QString Klasse;
};

class TFrm_KlassenAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_KlassenAuswahl(QWidget *parent = nullptr);

    // The title line; an empty one keeps the default.
    void setTitel(const QString &titel);
    // The classes of the current section.
    void setKlassen(const QList<TKlassenEintrag> &klassen);
    // The panel with the two take-over boxes (the school-internal change only).
    void setMitCheckboxen(bool mit);

    qint64 DieKlassen_ID() const;
    bool InLS() const;
    bool InAbgListe() const;

    QListWidget *KlassenListe() const { return lstKlassen; }
    QCheckBox *InLSBox() const { return chkInLS; }
    QCheckBox *InAbgListeBox() const { return chkInAbgListe; }
    QLabel *TitelZeile() const { return lblTitel; }

    void accept() override;

private:
    QLabel *lblTitel = nullptr;
    QListWidget *lstKlassen = nullptr;
    QWidget *pnlCheckboxen = nullptr;
    QCheckBox *chkInLS = nullptr, *chkInAbgListe = nullptr;
};

class TFrm_WeitereAdressAngabe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_WeitereAdressAngabe(QWidget *parent = nullptr);

    QString ZusatzAngabe() const;
    void setZusatzAngabe(const QString &text); // cut to the field's 30 characters
    void setZusatzAngabeText(const QString &label);

    QLineEdit *Eingabe() const { return edtZusatz; }
    QLabel *Beschriftung() const { return lblZusatz; }

private:
    QLabel *lblZusatz = nullptr;
    QLineEdit *edtZusatz = nullptr;
};
