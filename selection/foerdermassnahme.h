#pragma once

// "Fördermaßnahme für ...": one support measure of the student. TFoerdermassnahmeDaten reads and
// stores the row by its GU_ID (bound values, one transaction); whether the user may edit it is
// asked again where the write runs.

#include <QDate>
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace db {
class Connection;
}

inline constexpr int kFoerderMemos = 8;
// The memo columns: diagnosis (three), measure (three), responsibility of student and parents.
const std::array<const char *, kFoerderMemos> &FoerderMemoFelder();
inline constexpr int kFoerderDaten = 4;
// Zeitrahmen_von_Datum, Zeitrahmen_bis_Datum, Ueberpruefung_Datum, Naechstes_Beratungsgespraech
const std::array<const char *, kFoerderDaten> &FoerderDatumFelder();

struct TFoerdermassnahme
{
    QString GU_ID, Faecher;
    QDate DatumAngelegt;
    bool EingabeFertig = false, Abgeschlossen = false;
    std::array<QString, kFoerderMemos> Memos;
    std::array<QDate, kFoerderDaten> Daten;
    bool operator==(const TFoerdermassnahme &) const = default;
};

class TFoerdermassnahmeDaten
{
public:
    explicit TFoerdermassnahmeDaten(db::Connection &c) : m_c(c) {}
    bool Lesen(const QString &guid, TFoerdermassnahme &f, QString *fehler = nullptr);
    bool Speichern(const TFoerdermassnahme &f, bool darf, QString *fehler = nullptr);

private:
    db::Connection &m_c;
};

class TFrm_SchuelerFoerdermassnahme : public QDialog
{
    Q_OBJECT
public:
    TFrm_SchuelerFoerdermassnahme(TFoerdermassnahmeDaten &daten, QWidget *parent = nullptr);

    // Whether typing edits; the write asks DarfSpeichern again when set.
    void setAEndernErlaubt(bool an);
    bool AEndernErlaubt() const { return m_erlaubt; }
    std::function<bool()> DarfSpeichern;
    // The remark editor for a memo (group caption, text); the new text or nothing.
    std::function<std::optional<QString>(const QString &titel, const QString &text)> BemerkungBearbeiten;

    bool Oeffnen(const QString &guid, const QString &nachVorname);
    TFoerdermassnahme Werte() const;
    QPlainTextEdit *Memo(int i) const { return m_memos[size_t(i)]; }
    QLineEdit *DatumEdit(int i) const { return m_daten[size_t(i)]; }
    // Opens the remark editor on memo i as its double click does.
    void MemoBearbeiten(int i);

    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void zeigen(const TFoerdermassnahme &f);

    TFoerdermassnahmeDaten &m_daten_;
    bool m_erlaubt = false;
    QString m_nachVorname;
    TFoerdermassnahme m_alt;
    std::array<QPlainTextEdit *, kFoerderMemos> m_memos{};
    std::array<QString, kFoerderMemos> m_memoTitel;
    std::array<QLineEdit *, kFoerderDaten> m_daten{};
    QLineEdit *edtFaecher, *edtAngelegt;
    QCheckBox *chkFertig, *chkAbgeschlossen;
};
