#include "reports/skript/skriptfunktionen.h"

#include "formula/parsererrors.h"

namespace reports::skript {

namespace {

struct Register
{
    std::vector<Funktion> funktionen;
    std::vector<std::pair<void (*)(), void (*)()>> zustaende;
};

Register &registerInstanz()
{
    // Made on first use, so that registrations from any static initialiser find it.
    static Register r;
    return r;
}

[[noreturn]] void ungueltigesObjekt()
{
    throw formula::EConvertError(QStringLiteral("Invalid object reference"));
}

} // namespace

QString KategorieText(Kategorie kategorie)
{
    switch (kategorie) {
    case Kategorie::KelvAllgemein:
        return QStringLiteral("Kelv-Allgemein");
    case Kategorie::KelvTessil:
        return QStringLiteral("Kelv-Tessil");
    case Kategorie::EingabeUndAuswahl:
        return QStringLiteral("Eingabe und Auswahl");
    case Kategorie::Hilfsfunktionen:
        return QStringLiteral("Hilfsfunktionen");
    case Kategorie::Datenquellen:
        return QStringLiteral("Funktionen für Datenquellen");
    }
    return {};
}

qint32 Lauf::listeUebergeben(const QStringList &)
{
    ungueltigesObjekt();
}

Aufruf::Aufruf(Lauf &lauf, std::vector<formula::Variant> &werte, const Signatur *signatur)
    : m_lauf(lauf), m_werte(werte), m_signatur(signatur)
{
}

const formula::Variant &Aufruf::wert(int i) const
{
    if (i < 0 || i >= anzahl())
        throw formula::ERangeError(QStringLiteral("Parameterindex %1 außerhalb des gültigen Bereichs").arg(i));
    return m_werte[size_t(i)];
}

QString Aufruf::text(int i) const
{
    return wert(i).toString();
}

qint32 Aufruf::zahl(int i) const
{
    return wert(i).toInt();
}

bool Aufruf::wahr(int i) const
{
    return wert(i).toBool();
}

QChar Aufruf::zeichen(int i) const
{
    const QString s = wert(i).toString();
    return s.isEmpty() ? QChar() : s.at(0);
}

double Aufruf::datum(int i) const
{
    return wert(i).toDouble();
}

double Aufruf::gleitzahl(int i) const
{
    return wert(i).toDouble();
}

qint32 Aufruf::farbe(int i) const
{
    return wert(i).toInt();
}

QStringList Aufruf::liste(int) const
{
    ungueltigesObjekt();
}

report::Pipeline *Aufruf::pipeline(int) const
{
    ungueltigesObjekt();
}

db::Dataset *Aufruf::datenmenge(int) const
{
    ungueltigesObjekt();
}

report::Component *Aufruf::komponente(int) const
{
    ungueltigesObjekt();
}

report::FontStyle *Aufruf::schrift(int) const
{
    ungueltigesObjekt();
}

BerichtsTeil Aufruf::bericht(int) const
{
    ungueltigesObjekt();
}

void Aufruf::setzen(int i, const formula::Variant &v)
{
    wert(i);
    m_werte[size_t(i)] = v;
}

bool FunktionenRegistrieren(std::initializer_list<Funktion> funktionen)
{
    auto &r = registerInstanz().funktionen;
    r.insert(r.end(), funktionen.begin(), funktionen.end());
    return true;
}

bool FamilienZustandRegistrieren(void (*anlegen)(), void (*freigeben)())
{
    registerInstanz().zustaende.emplace_back(anlegen, freigeben);
    return true;
}

const std::vector<Funktion> &Funktionen()
{
    return registerInstanz().funktionen;
}

const Funktion *FunktionSuchen(const QString &name)
{
    for (const Funktion &f : Funktionen()) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace reports::skript
