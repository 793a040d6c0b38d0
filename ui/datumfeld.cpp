/*
 * A line edit that accepts only German date text and keeps the date it stands for. Typing and
 * setDate both change the text, and the textChanged handler alone derives the stored date from it.
 * Validity and error message are parsed afresh from the text.
 */
#include "ui/datumfeld.h"

#include <QValidator>

#include "core/util/germanformat.h"

namespace {

class DatumValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        QDate d;
        if (util::ParseGermanDate(input, &d))
            return Acceptable;
        return util::IsPartialGermanDate(input) ? Intermediate : Invalid;
    }
};

} // namespace

TDatumFeld::TDatumFeld(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new DatumValidator(this));
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        QDate d;
        if (!util::ParseGermanDate(text, &d))
            d = QDate();
        // Another spelling of the same date, such as "1.10.26" set over "01.10.2026", sends no
        // signal.
        if (d != m_date) {
            m_date = d;
            emit dateChanged(d);
        }
    });
}

QDate TDatumFeld::date() const
{
    return m_date;
}

void TDatumFeld::setDate(const QDate &date)
{
    setText(util::GermanDateText(date));
}

bool TDatumFeld::istGueltig() const
{
    QDate d;
    return util::ParseGermanDate(text(), &d);
}

QString TDatumFeld::fehlertext() const
{
    QDate d;
    QString error;
    util::ParseGermanDate(text(), &d, &error);
    return error;
}
