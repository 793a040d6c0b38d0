/*
 * Holds back work while a change is under way and runs it when the outermost Klammer is destroyed.
 * Klammer objects count a shared depth up and down; tun() runs work at once at depth 0 and
 * otherwise stores it in a shared list. Depth and list are plain statics without a lock, so calls
 * belong on one thread.
 */
#include "core/datamodule/wechselarbeit.h"

#include <QDebug>
#include <QList>
#include <cstring>
#include <exception>

namespace {

struct Gehalten
{
    QPointer<QObject> besitzer;
    const QObject *schluessel; // the owner's address, still comparable once it is gone
    const char *art;
    std::function<void()> arbeit;
};

int &tiefe()
{
    static int t = 0;
    return t;
}

QList<Gehalten> &gehalten()
{
    static QList<Gehalten> g;
    return g;
}

bool gleich(const Gehalten &g, const QObject *besitzer, const char *art)
{
    return g.schluessel == besitzer && std::strcmp(g.art, art) == 0;
}

} // namespace

TWechselArbeit::Klammer::Klammer()
{
    ++tiefe();
}

TWechselArbeit::Klammer::~Klammer()
{
    if (--tiefe() > 0)
        return;
    // Work done here may start a change of its own; it finds the list empty.
    const QList<Gehalten> jetzt = std::exchange(gehalten(), {});
    for (const Gehalten &g : jetzt) {
        if (!g.besitzer)
            continue;
        // A destructor must not let an exception out, as that would end the program; catching per
        // entry also lets the remaining work run.
        try {
            g.arbeit();
        } catch (const std::exception &e) {
            qWarning() << "Schülerwechsel:" << e.what();
        } catch (...) {
            qWarning() << "Schülerwechsel: unbekannter Fehler";
        }
    }
}

void TWechselArbeit::tun(QObject *besitzer, const char *art, std::function<void()> arbeit)
{
    if (tiefe() == 0 || !besitzer) {
        arbeit();
        return;
    }
    for (Gehalten &g : gehalten())
        if (gleich(g, besitzer, art)) {
            // The newer work takes the older one's place in the order.
            g.arbeit = std::move(arbeit);
            return;
        }
    gehalten().append({besitzer, besitzer, art, std::move(arbeit)});
}

void TWechselArbeit::erledigt(const QObject *besitzer, const char *art)
{
    gehalten().removeIf([&](const Gehalten &g) { return gleich(g, besitzer, art); });
}

bool TWechselArbeit::laeuft()
{
    return tiefe() > 0;
}
