/*
 * Holds the process-wide list of script functions and family states, and the handles through which
 * scripts name objects of a run. Static initialisers fill the list; the start module later makes
 * the states and each run reads the entries. A run wraps an object in a tagged QObject, puts it
 * into the shared object table and remembers the handle for release. During a call, Aufruf turns
 * handles back into objects and rejects those of another kind.
 */
#include "reports/skript/skriptfunktionen.h"

#include <QObject>

#include "formula/classes/objecttable.h"
#include "formula/parsererrors.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "reports/dmpipelines.h"

namespace reports::skript {

namespace skriptregister {

// The entries and state pairs only grow; freeing the family states runs their functions but leaves
// the pairs in place.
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

// What a handle of a run stands for; the table owns it, the run releases it at its end.
class SkriptObjekt : public QObject
{
public:
    // The tag decides which one of the fields below is filled; the others keep their defaults.
    // Test it before reading a field, as objektVon does.
    enum class Art { Pipeline, Komponente, Bericht, Liste };
    explicit SkriptObjekt(Art a) : art(a) {}
    Art art;
    report::Pipeline *pipeline = nullptr;
    report::Component *komponente = nullptr;
    BerichtsTeil bericht;
    QStringList liste;
};

// The strict lookup: a value that is no ordinal, an unknown handle, a foreign object in the table
// or another kind all end in the same exception. The dynamic_cast is needed because the table
// stores plain objects of other classes too.
const SkriptObjekt *objektVon(const formula::Variant &wert, SkriptObjekt::Art art)
{
    bool zahl = wert.isOrdinal();
    if (!zahl)
        ungueltigesObjekt();
    const auto *o = dynamic_cast<const SkriptObjekt *>(formula::ObjectTable::instance().object(wert.toInt()));
    if (!o || o->art != art)
        ungueltigesObjekt();
    return o;
}

// The lenient lookup behind ArtVon: it answers null where objektVon throws, so callers can ask
// about a value that may just as well be a text or a number.
const SkriptObjekt *objektOderNichts(const formula::Variant &wert)
{
    if (!wert.isOrdinal())
        return nullptr;
    return dynamic_cast<const SkriptObjekt *>(formula::ObjectTable::instance().object(wert.toInt()));
}

// Recording the handle in the run's list is what lets ~Lauf release it; a handle added to the
// table without this would outlive its run.
qint32 veroeffentlichen(std::vector<qint32> &handles, SkriptObjekt *o)
{
    const qint32 h = formula::ObjectTable::instance().addObject(o, nullptr, true);
    handles.push_back(h);
    return h;
}

} // namespace skriptregister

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

ObjektArt ArtVon(const formula::Variant &wert)
{
    const skriptregister::SkriptObjekt *o = skriptregister::objektOderNichts(wert);
    if (!o)
        return ObjektArt::Keins;
    switch (o->art) {
    case skriptregister::SkriptObjekt::Art::Pipeline:
        return ObjektArt::Pipeline;
    case skriptregister::SkriptObjekt::Art::Komponente:
        return ObjektArt::Komponente;
    case skriptregister::SkriptObjekt::Art::Bericht:
        return ObjektArt::Bericht;
    case skriptregister::SkriptObjekt::Art::Liste:
        return ObjektArt::Liste;
    }
    return ObjektArt::Keins;
}

QStringList ListenZeilen(const formula::Variant &wert)
{
    return skriptregister::objektVon(wert, skriptregister::SkriptObjekt::Art::Liste)->liste;
}

Lauf::Lauf() : m_anker(std::make_shared<Lauf *>(this)) {}

// Clears the anchor before releasing the handles. Closures hold the shared cell, not a copy of the
// run's address, so all of them see null from here on.
Lauf::~Lauf()
{
    *m_anker = nullptr;
    auto &tabelle = formula::ObjectTable::instance();
    for (qint32 h : m_handles)
        tabelle.release(h);
}

qint32 Lauf::pipelineVeroeffentlichen(report::Pipeline *pipeline)
{
    auto *o = new skriptregister::SkriptObjekt(skriptregister::SkriptObjekt::Art::Pipeline);
    o->pipeline = pipeline;
    return skriptregister::veroeffentlichen(m_handles, o);
}

qint32 Lauf::komponenteVeroeffentlichen(report::Component *komponente)
{
    auto *o = new skriptregister::SkriptObjekt(skriptregister::SkriptObjekt::Art::Komponente);
    o->komponente = komponente;
    return skriptregister::veroeffentlichen(m_handles, o);
}

qint32 Lauf::berichtVeroeffentlichen(const BerichtsTeil &bericht)
{
    auto *o = new skriptregister::SkriptObjekt(skriptregister::SkriptObjekt::Art::Bericht);
    o->bericht = bericht;
    return skriptregister::veroeffentlichen(m_handles, o);
}

// Copies the lines into the new object, so later changes to the caller's list do not reach the
// script. Each call makes a fresh handle, which lasts until the run ends.
qint32 Lauf::listeUebergeben(const QStringList &zeilen)
{
    auto *o = new skriptregister::SkriptObjekt(skriptregister::SkriptObjekt::Art::Liste);
    o->liste = zeilen;
    return skriptregister::veroeffentlichen(m_handles, o);
}

// Keeps references to the run and the vector, so both must outlive this object.
Aufruf::Aufruf(Lauf &lauf, std::vector<formula::Variant> &werte, const Signatur *signatur)
    : m_lauf(lauf), m_werte(werte), m_signatur(signatur)
{
}

// The range check for the typed readers, which all come through here. With two arguments the
// indexes 0 and 1 are valid; -1 and 2 throw.
const formula::Variant &Aufruf::wert(int i) const
{
    if (i < 0 || i >= anzahl())
        throw formula::ERangeError(QStringLiteral("Parameterindex %1 außerhalb des gültigen Bereichs").arg(i));
    return m_werte[size_t(i)];
}

QString Aufruf::text(int i) const
{
    // A parameter declared as a list still holds its handle here and is joined now; one declared
    // as text was already joined by the bridge.
    const formula::Variant &w = wert(i);
    if (ArtVon(w) == ObjektArt::Liste)
        return ListenZeilen(w).join(QStringLiteral("\r\n"));
    return w.toString();
}

QStringList Aufruf::liste(int i) const
{
    return skriptregister::objektVon(wert(i), skriptregister::SkriptObjekt::Art::Liste)->liste;
}

report::Pipeline *Aufruf::pipeline(int i) const
{
    return skriptregister::objektVon(wert(i), skriptregister::SkriptObjekt::Art::Pipeline)->pipeline;
}

// Looks in two places: a pipeline that carries a data set itself answers directly, any other is
// looked up in the run's pipelines when the run has them. If neither gives one, the error names
// the pipeline.
db::Dataset *Aufruf::datenmenge(int i) const
{
    report::Pipeline *p = pipeline(i);
    if (auto *d = dynamic_cast<report::DatasetPipeline *>(p))
        return d->dataset();
    if (m_lauf.pipelines) {
        if (db::Dataset *d = m_lauf.pipelines->DatasetOf(p))
            return d;
    }
    throw formula::EConvertError(
        QStringLiteral("Die Datenquelle \"%1\" hat keine Datenmenge.").arg(p ? p->userName() : QString()));
}

report::Component *Aufruf::komponente(int i) const
{
    return skriptregister::objektVon(wert(i), skriptregister::SkriptObjekt::Art::Komponente)->komponente;
}

report::FontStyle *Aufruf::schrift(int i) const
{
    // A font parameter takes a component and means its font.
    return &komponente(i)->font;
}

BerichtsTeil Aufruf::bericht(int i) const
{
    return skriptregister::objektVon(wert(i), skriptregister::SkriptObjekt::Art::Bericht)->bericht;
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

// Reads the day number as a double: 1.5 means noon on 31.12.1899.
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

void Aufruf::setzen(int i, const formula::Variant &v)
{
    // Called only for its range check, which must come before the unchecked index below. The new
    // value reaches the script only if the signature marks the parameter "var".
    wert(i);
    m_werte[size_t(i)] = v;
}

// May reallocate the vector, so pointers from FunktionSuchen and references to entries hold only
// until the next registration.
bool FunktionenRegistrieren(std::initializer_list<Funktion> funktionen)
{
    auto &r = skriptregister::registerInstanz().funktionen;
    r.insert(r.end(), funktionen.begin(), funktionen.end());
    return true;
}

// Either function may be null and is then skipped. The order between source files depends on
// static initialisation, so a state should not rely on one from another file.
bool FamilienZustandRegistrieren(void (*anlegen)(), void (*freigeben)())
{
    skriptregister::registerInstanz().zustaende.emplace_back(anlegen, freigeben);
    return true;
}

void FamilienZustaendeAnlegen()
{
    for (const auto &[anlegen, freigeben] : skriptregister::registerInstanz().zustaende) {
        if (anlegen)
            anlegen();
    }
}

void FamilienZustaendeFreigeben()
{
    // Walks backwards so that a state is freed before those made ahead of it: made as A, B, freed
    // as B, A.
    const auto &z = skriptregister::registerInstanz().zustaende;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        if (it->second)
            it->second();
    }
}

const std::vector<Funktion> &Funktionen()
{
    return skriptregister::registerInstanz().funktionen;
}

// A linear search; if two entries share a name, the one registered first is returned.
const Funktion *FunktionSuchen(const QString &name)
{
    for (const Funktion &f : Funktionen()) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace reports::skript
