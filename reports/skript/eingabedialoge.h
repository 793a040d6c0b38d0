#pragma once

// The input and selection dialogs that template scripts open while a report is prepared: a line of
// text, a plain text, one or several items of a list, a date, a date with times. Each function
// shows its dialog modally (through ui::execModal, so tests answer it) and returns what the script
// receives.

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QTime>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace reports::skript {

// The result of a dialog's Abort button (distinct from closing the window).
constexpr int EingabeAbgebrochen = 3;

// Splits an option list with FirstToken/NextToken; the first item stays as it is unless alleTrimmen,
// the others are trimmed; the first empty item ends the list.
QStringList OptionenTeilen(const QString &liste, QChar trenner, bool alleTrimmen);

class TfrmTexteingabe : public QDialog
{
    Q_OBJECT
public:
    TfrmTexteingabe(const QString &prompt, const QString &vorgabe, QWidget *parent = nullptr);
    QLineEdit *Eingabe() const { return m_eingabe; }
    QPushButton *Abbrechen() const { return m_abbrechen; }

private:
    QLineEdit *m_eingabe;
    QPushButton *m_abbrechen;
};

class TfrmTextEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmTextEditor(const QString &vorgabe, QWidget *parent = nullptr);
    QPlainTextEdit *Editor() const { return m_editor; }

private:
    QPlainTextEdit *m_editor;
};

class TfrmListenAuswahl : public QDialog
{
    Q_OBJECT
public:
    TfrmListenAuswahl(const QString &prompt, const QStringList &optionen, const QString &vorgabe,
                      QWidget *parent = nullptr);
    QComboBox *Liste() const { return m_liste; }
    QLabel *Prompt() const { return m_prompt; }

private:
    QLabel *m_prompt;
    QComboBox *m_liste;
};

class TfrmOptionsAuswahl : public QDialog
{
    Q_OBJECT
public:
    // skaliert: the size of SelectString (scaled by the screen's resolution); else that of SelectOption.
    TfrmOptionsAuswahl(const QString &prompt, const QStringList &optionen, bool skaliert,
                       QWidget *parent = nullptr);
    QList<QRadioButton *> Knoepfe() const { return m_knoepfe; }
    int Gewaehlt() const; // position from 0; -1 when none
    QGroupBox *Gruppe() const { return m_gruppe; }

private:
    QGroupBox *m_gruppe;
    QList<QRadioButton *> m_knoepfe;
};

class TfrmMehrfachAuswahl : public QDialog
{
    Q_OBJECT
public:
    TfrmMehrfachAuswahl(const QString &prompt, const QStringList &optionen, QWidget *parent = nullptr);
    QListWidget *Liste() const { return m_liste; }
    void AlleSetzen(bool an);
    QList<int> Markiert() const; // positions from 0, in list order

private:
    QListWidget *m_liste;
};

class TfrmKalender : public QDialog
{
    Q_OBJECT
public:
    TfrmKalender(const QString &caption, const QDate &start, QWidget *parent = nullptr);
    QCalendarWidget *Kalender() const { return m_kalender; }

private:
    QCalendarWidget *m_kalender;
};

// "Datum wählen": a date in the long format and, when asked, a time; only OK.
class TfrmDatumWaehlen : public QDialog
{
    Q_OBJECT
public:
    TfrmDatumWaehlen(const QString &hinweis, bool mitZeit, QWidget *parent = nullptr);
    QDateEdit *Datum() const { return m_datum; }
    QTimeEdit *Zeit() const { return m_zeit; }

private:
    QDateEdit *m_datum;
    QTimeEdit *m_zeit = nullptr;
};

// "Datum & Uhrzeit": date, start and (for an interval) end time, and what the next call restores.
class TfrmDatumUhrzeit : public QDialog
{
    Q_OBJECT
public:
    TfrmDatumUhrzeit(const QString &prompt, bool intervall, QWidget *parent = nullptr);
    QDateEdit *Datum() const { return m_datum; }
    QTimeEdit *Beginn() const { return m_beginn; }
    QTimeEdit *Ende() const { return m_ende; }
    QCheckBox *DatumMerken() const { return m_datumMerken; }
    QCheckBox *UhrzeitMerken() const { return m_zeitMerken; }
    QPushButton *Abbrechen() const { return m_abbrechen; }

private:
    QDateEdit *m_datum;
    QTimeEdit *m_beginn;
    QTimeEdit *m_ende;
    QCheckBox *m_datumMerken;
    QCheckBox *m_zeitMerken;
    QPushButton *m_abbrechen;
};

// The registry key of ReadDateTime's remembered values.
QString DatumLesenSchluessel();

// The functions behind the script entries. owner is the run's dialog parent (may be null).
QString StringInputDialog(QWidget *owner, const QString &prompt, const QString &vorgabe);
QString EditPlainTextDialog(QWidget *owner, const QString &vorgabe);
QString SelectFromListDialog(QWidget *owner, const QString &caption, const QString &liste,
                             const QString &vorgabe, QChar trenner);
QString SelectStringDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner);
int SelectOptionDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner);
QStringList MehrFachAuswahlDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner);
QString MehrFachAuswahlExDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner);
QString PickDatumDialog(QWidget *owner, const QString &caption, const QString &datum);
bool WaehleDatumUndZeitDialog(QWidget *owner, const QString &hinweis, QDate &datum, QTime &zeit);
QString WaehleDatumStrDialog(QWidget *owner, const QString &hinweis, bool langFormat);
bool ReadDateTimeDialog(QWidget *owner, const QString &prompt, bool intervall, QDate &datum, QTime &beginn,
                        QTime &ende);
QString SelectFontDialog(QWidget *owner, const QString &vorgabe);

} // namespace reports::skript
