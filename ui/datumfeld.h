#pragma once

// A date field as the office types into it: "01.10.2026", "1.10.26" or "01102026", German whatever
// the machine's locale, empty for no date. Only digits and dots go in; the date counts once the
// text is a whole, possible date.

#include <QDate>
#include <QLineEdit>

class TDatumFeld : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDatumFeld(QWidget *parent = nullptr);

    // The typed date; null while the text is empty or no whole date.
    QDate date() const;
    void setDate(const QDate &date);
    // True for the empty text and for a whole, possible date.
    bool istGueltig() const;
    // The German message for the text as it stands; empty when it is valid.
    QString fehlertext() const;

signals:
    // The typed date changed (a null date when the text no longer is one).
    void dateChanged(const QDate &date);

private:
    QDate m_date;
};
