#pragma once

// The fixed message table of the course-choice rules: one set of rows for the evening
// schools and colleges ("WB"), one for Gymnasium and Gesamtschule. The rules report codes;
// text, group and sort number come from here.

#include <QHash>
#include <QString>
#include <vector>

namespace upperschool {

struct TFarelMessageRec
{
    QString ID;     // rule code
    QString Text;   // message shown
    QString Gruppe; // "B", "S" (errors) or "I" (information)
    int Sort = 0;
};

using TFarelMessages = std::vector<TFarelMessageRec>;

class TFarelMessenger
{
public:
    TFarelMessenger() = default;

    // Refills the table: "WB" gets the evening-school rows, any other value those of GY/GE.
    void setSchulform(const QString &schulform);
    const QString &Schulform() const { return FSchulform; }

    // Exact, case-sensitive lookup from the first row.
    bool GetMessageText(const QString &code, QString &text, QString &gruppe, int &sort) const;

    const TFarelMessages &Messages() const { return FMessages; }

private:
    void add(const char *literal);

    TFarelMessages FMessages;
    QHash<QString, int> m_erste; // code -> first row, asked for every rule a student breaks
    QString FSchulform;
};

// The one program-wide instance, made and freed by the start-up sequence.
extern TFarelMessenger *FarelMessenger;
TFarelMessenger *createFarelMessenger();
void destroyFarelMessenger();

} // namespace upperschool
