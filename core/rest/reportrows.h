#pragma once

// The rows of a report data answer (a JSON array of flat objects) as a memory table takes them:
// one value per data field, each already of the field's type.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariantList>
#include <map>
#include <string>
#include <vector>

#include "core/db/dataset.h"

namespace rest {

class ReportRowReader
{
public:
    // The data fields of the table, each filled from the member of its name.
    explicit ReportRowReader(const db::Dataset &table);

    // Rows in the order of the data fields; objects without any value give no row, and an answer
    // that is no JSON array gives none.
    QList<QVariantList> read(const QByteArray &json);

    // The answer read straight from its text, members matched by their bytes and values typed as
    // they are read. False (rows left empty) where it takes the general reader: escapes, nested
    // values, elements other than objects, a member twice, or text that is no valid JSON.
    bool readFlat(QByteArrayView json, QList<QVariantList> &rows);
    // Through the JSON document, for every answer.
    QList<QVariantList> readGeneral(const QByteArray &json);

private:
    struct Member
    {
        const db::Field *field;
        QByteArray key;
        bool date;
    };

    class Scanner;
    QVariant textValue(const Member &m, QByteArrayView bytes, bool ascii);
    QVariant stored(const Member &m, QVariant &&value) const;
    QVariant dateValue(const Member &m, QByteArrayView bytes, const QString &text);

    std::vector<Member> m_members;
    bool m_flatKeys = true; // every name plain ASCII, so that its bytes are its JSON key
    // Dates repeat across rows; each local date-time costs a look at the time zone.
    std::map<std::string, QVariant, std::less<>> m_dates;
};

} // namespace rest
