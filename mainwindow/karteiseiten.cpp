/*
 * Keeps one process-wide, mutex-guarded list of page factories; registering appends, removing
 * drops all entries of a page, and readers get a sorted copy.
 */
#include "mainwindow/karteiseiten.h"

#include <QMutex>
#include <algorithm>

namespace mainwindow {

namespace {

struct Register
{
    QMutex mutex;
    std::vector<TKarteiSeitenEintrag> eintraege;
};

Register &reg()
{
    // Built on first use, so registrations made during static initialisation work in whatever
    // order the modules start.
    static Register r;
    return r;
}

} // namespace

bool KarteiSeitenInhaltRegistrieren(const QString &seite, int reihenfolge, TKarteiSeitenFabrik fabrik)
{
    QMutexLocker lock(&reg().mutex);
    reg().eintraege.push_back({seite, reihenfolge, std::move(fabrik)});
    return true;
}

void KarteiSeitenInhaltAbmelden(const QString &seite)
{
    QMutexLocker lock(&reg().mutex);
    auto &v = reg().eintraege;
    v.erase(
        std::remove_if(v.begin(), v.end(), [&](const TKarteiSeitenEintrag &e) { return e.seite == seite; }),
        v.end());
}

std::vector<TKarteiSeitenEintrag> KarteiSeitenInhalte()
{
    QMutexLocker lock(&reg().mutex);
    std::vector<TKarteiSeitenEintrag> v = reg().eintraege;
    // Contents with the same page and order number keep their order of registration.
    std::stable_sort(v.begin(), v.end(), [](const TKarteiSeitenEintrag &a, const TKarteiSeitenEintrag &b) {
        return a.seite != b.seite ? a.seite < b.seite : a.reihenfolge < b.reihenfolge;
    });
    return v;
}

} // namespace mainwindow
