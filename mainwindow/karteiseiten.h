#pragma once

// The contents of the student card's pages come from the modules that build them: each registers
// a factory under the object name of its page (a tab of `Kartei` or of the current-term tabs
// `pgLD`). The card creates the contents when it is built, hands itself over after the session
// start and tells a content when its page is shown for the current student.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace mainwindow {

class TSchuelerKartei;

class TKarteiSeitenInhalt : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // After the session start: bind to the central module and the student object.
    virtual void Einrichten(TSchuelerKartei &kartei) { (void)kartei; }
    // The page is open and the current student is new, or the page has just been opened (the
    // central module may announce one student more than once).
    virtual void Zeigen() {}
};

using TKarteiSeitenFabrik = std::function<TKarteiSeitenInhalt *(QWidget *seite)>;

struct TKarteiSeitenEintrag
{
    QString seite;
    int reihenfolge = 0; // several contents of one page: smaller first
    TKarteiSeitenFabrik fabrik;
};

// Registers a content of a page; true, for use at static initialisation.
bool KarteiSeitenInhaltRegistrieren(const QString &seite, int reihenfolge, TKarteiSeitenFabrik fabrik);
// Removes every content of a page (tests).
void KarteiSeitenInhaltAbmelden(const QString &seite);
// The registered contents, ordered by page and order.
std::vector<TKarteiSeitenEintrag> KarteiSeitenInhalte();

#define TESSIL_KARTEI_SEITE_CAT2(a, b) a##b
#define TESSIL_KARTEI_SEITE_CAT(a, b) TESSIL_KARTEI_SEITE_CAT2(a, b)
#define TESSIL_KARTEI_SEITE(Seite, Reihenfolge, Klasse)                                                      \
    [[maybe_unused]] static const bool TESSIL_KARTEI_SEITE_CAT(tessilKarteiSeite_, __COUNTER__) =            \
        ::mainwindow::KarteiSeitenInhaltRegistrieren(                                                        \
            QStringLiteral(Seite), Reihenfolge,                                                              \
            [](QWidget *seite) -> ::mainwindow::TKarteiSeitenInhalt * { return new Klasse(seite); })

} // namespace mainwindow
