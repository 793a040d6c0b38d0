#pragma once

// The filter language of data sets: comparisons (=, <>, <, <=, >, >=), like with % and _,
// in (...), is [not] null, and/or/not and parentheses. Field names are found without regard
// to case ([Name] for names with blanks); literals are 'text' (quotes doubled), numbers
// with "." and dates as 'yyyy-mm-dd' or 'dd.mm.yyyy', whatever the machine's locale.

#include <QString>
#include <QVariant>
#include <memory>

namespace db {

class Dataset;

class FilterExpression
{
public:
    ~FilterExpression();
    FilterExpression(const FilterExpression &) = delete;
    FilterExpression &operator=(const FilterExpression &) = delete;

    // Null with a German message in *error when the text does not parse or names an
    // unknown field.
    static std::unique_ptr<FilterExpression> compile(const QString &text, const Dataset &dataset,
                                                     bool caseInsensitive, QString *error);
    bool matches(const QVariantList &row) const;
    // A part "field = whole number" that every matching row must meet (the whole expression or
    // one side of an "and"), so that a data set can take the rows of that value from an index
    // instead of testing every row. False when the expression has none. *alone: the expression
    // is that comparison and nothing else.
    bool wholeNumberKey(int &field, qint64 &value, bool *alone = nullptr) const;

    // A text as a literal of this language ('O''Brien'): values put into a filter text go
    // through here so that they cannot change the expression.
    static QString quote(const QString &text);

    struct Node;

private:
    FilterExpression();
    std::unique_ptr<Node> m_root;
};

} // namespace db
