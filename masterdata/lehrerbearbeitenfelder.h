#pragma once

// Edit controls of the teacher editor bound to a field of a data source: they show the current
// record and write a changed value into it, putting the data set into edit first (as long as
// the control is not read-only and the data set may be changed).

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace db {
class Dataset;
class DataSource;
class Field;
} // namespace db

class TFeldBinder : public QObject
{
    Q_OBJECT
public:
    using Werte = QList<QPair<QString, QString>>; // stored, shown

    explicit TFeldBinder(db::DataSource *quelle, QObject *parent = nullptr);
    ~TFeldBinder() override;

    QLineEdit *text(const QString &feld, QWidget *parent);
    // A date as the office types it (digits and dots), stored as the column's date.
    QLineEdit *datum(const QString &feld, QWidget *parent);
    // "+" ticked, "-" not (or the given pair).
    QCheckBox *check(const QString &feld, const QString &caption, QWidget *parent,
                     const QVariant &an = QStringLiteral("+"), const QVariant &aus = QStringLiteral("-"));
    QComboBox *auswahl(const QString &feld, const Werte &werte, QWidget *parent);
    // A pick list from a data set: the key field stored, the shown field shown; optionally a
    // first entry for NULL or empty text.
    QComboBox *liste(const QString &feld, db::Dataset *daten, const QString &schluessel,
                     const QString &anzeige, QWidget *parent, const QString &leerText = QString());
    static Werte werteAus(db::Dataset *daten, const QString &schluessel, const QString &anzeige);

    // Controls bound to the field (for rights and tests).
    QWidget *control(const QString &feld) const;
    // The bound fields in binding order, and where they live.
    QStringList felder() const;
    db::DataSource *quelle() const;
    void setReadOnly(bool on);
    void setReadOnly(const QString &feld, bool on);
    // The control only shows its field, whatever the rights.
    void nurAnzeige(QWidget *control);
    // Shows the current record again.
    void anzeigen();
    // A data set closed between two records (a card closes a student's details before it moves
    // on and opens the next student's right after) leaves the controls standing as they are: the
    // record it shows after the close is shown once, by the next anzeigen() (the page showing
    // itself after the change) or else once the event loop runs again.
    void setStehenLassen(bool an) { m_stehenLassen = an; }
    // True while the controls are being filled from the record (their change signals are not
    // the user's).
    bool liest() const { return m_lesend; }

signals:
    // The controls show the current record.
    void angezeigt();

private:
    struct Bindung
    {
        QString feld;
        QPointer<QWidget> w;
        bool readOnly = false;
        std::function<void()> lesen;
        bool fest = false;
    };
    db::Field *feld(const QString &name) const;
    QLineEdit *binden(QLineEdit *e, const QString &name);
    bool schreiben(const QString &feld, const QVariant &wert, QString *fehler = nullptr);
    void eingabeAbweisen(QLineEdit *e, const QString &meldung);
    void beschriften(const Bindung &b);
    void zustand(Bindung &b);
    // What the shown controls depend on besides the values.
    struct Stand
    {
        const db::Dataset *daten = nullptr;
        bool aktiv = false;
        int zustand = -1; // the data set's state
        bool nurLesen = false;
        int zeile = -1;
        bool operator==(const Stand &) const = default;
    };
    Stand stand() const;
    // A notice of the data source (feld: one field changed): the record shown, or put off after a close.
    void folgen(bool feld);

    QPointer<db::DataSource> m_quelle;
    QList<Bindung> m_bindungen;
    bool m_lesend = false;
    std::optional<Stand> m_gezeigt; // as of the last showing
    bool m_stehenLassen = false;
    bool m_aufgeschoben = false; // closed (and maybe opened again) since the last showing
};
