#pragma once

// What a page does in answer to a data notice (a rule run over the new rows, fields shown again),
// held while a student change reads its data sets and done once when the change ends. A page
// that does the work meanwhile (the card shows it again) says so, and the held run is dropped.
// Outside a change the work is done at once, so an edit by the user shows without delay.

#include <QObject>
#include <QPointer>
#include <functional>

class TWechselArbeit
{
public:
    // A change from one student to the next; changes may nest, the outermost end does the work.
    class Klammer
    {
    public:
        Klammer();
        ~Klammer();
        Klammer(const Klammer &) = delete;
        Klammer &operator=(const Klammer &) = delete;
    };

    // Done at once outside a change; inside one held, once per owner and kind, until the end.
    static void tun(QObject *besitzer, const char *art, std::function<void()> arbeit);
    // The owner did the work of this kind: a held run is dropped.
    static void erledigt(const QObject *besitzer, const char *art);
    static bool laeuft();
};
