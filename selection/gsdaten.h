#pragma once

// Primary-school transfer data of one student: ten single grades, three averages and the
// class teacher. TGSDatenDaten reads, creates and stores the row (right 12 asked where it
// writes, bound values, one transaction); the averages are a plain function.

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QCheckBox;
class QPushButton;

namespace db {
class Connection;
}

// Order of the grades: Sprachgebrauch, Lesen, Rechtschreiben, Sachunterricht, Mathematik,
// Englisch, Kunst/Textil, Musik, Sport, Religion.
inline constexpr int kGSFaecher = 10;
const std::array<const char *, kGSFaecher> &GSNotenFelder();

struct TGSDaten
{
    qint64 Schueler_ID = 0;
    std::array<std::optional<int>, kGSFaecher> Noten{};
    std::optional<double> Sprache, Einfach, Gewichtet;
    QString Anrede_Klassenlehrer, Nachname_Klassenlehrer, GS_Klasse, Bemerkungen;
    bool Geschwisterkind = false;
};

// Fills the three averages from the grades (two decimals, halves up; none without a grade).
void GSDurchschnitteBerechnen(TGSDaten &d);

class TGSDatenDaten
{
public:
    explicit TGSDatenDaten(db::Connection &c) : m_c(c) {}
    // Reads the row; with anlegen a missing row is inserted first.
    bool Lesen(qint64 schuelerId, TGSDaten &d, bool anlegen, QString *fehler = nullptr);
    // Computes the averages and stores the row; needs right 12.
    bool Speichern(TGSDaten &d, bool darf12, QString *fehler = nullptr);

private:
    db::Connection &m_c;
};

class TFrm_SchuelerGSDaten : public QDialog
{
    Q_OBJECT
public:
    TFrm_SchuelerGSDaten(TGSDatenDaten &daten, bool darf12, QWidget *parent = nullptr);

    bool setSchueler_ID(qint64 id, const QString &name, const QString &vorname);
    QLineEdit *NotenEdit(int i) const { return m_noten[size_t(i)]; }
    QLineEdit *DurchschnittEdit(int i) const { return m_schnitte[size_t(i)]; }
    QPushButton *BerechnenKnopf() const { return btnBerechnen; }
    const TGSDaten &Daten() const { return m_d; }

    void accept() override;

private:
    // false with the message when a grade is not one of 1 to 6
    bool uebernehmen();
    bool berechnenUndSpeichern();
    void zeigen();

    TGSDatenDaten &m_daten;
    bool m_darf12;
    TGSDaten m_d;
    std::array<QLineEdit *, kGSFaecher> m_noten{};
    std::array<QLineEdit *, 3> m_schnitte{};
    QComboBox *cbAnrede;
    QLineEdit *edtLehrer, *edtKlasse;
    QPlainTextEdit *memBemerkungen;
    QCheckBox *chkGeschwister;
    QPushButton *btnBerechnen;
};
